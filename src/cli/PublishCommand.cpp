/*
 * Publishes products to named stores at once, or queues them for later with --queue. Store names
 * and then product names are resolved through the session, and the resulting ids go to
 * CatalogService, which does the sending or queueing. An unknown store ends the command before
 * anything goes out. A direct run shows progress as it happens, then walks the batch result for
 * the outcomes, and its failed and skipped counts decide the exit code.
 */
#include "cli/PublishCommand.h"

#include "cli/CliArguments.h"
#include "cli/CliSession.h"
#include "cli/Usage.h"
#include "core/FormatApiError.h"
#include "services/CatalogService.h"
#include "services/PublishSummary.h"

#include <ostream>

namespace tessivane {

QCoro::Task<int> runPublishCommand(QStringList args, std::ostream& out, std::ostream& err) {
    // The two flags are taken out before parsing, since the parser is only told of --store. They
    // may stand anywhere, and a repeat changes nothing.
    const bool includeVideo = args.removeAll(QStringLiteral("--video")) > 0;
    const bool queued = args.removeAll(QStringLiteral("--queue")) > 0;
    const auto parsed = CliArguments::parse(args, {}, {QStringLiteral("--store")});
    const QStringList storeNames =
        parsed ? parsed->lists.value(QStringLiteral("--store")) : QStringList();
    if (!parsed || parsed->positional.isEmpty() || storeNames.isEmpty()) {
        printUsage(err);
        co_return 2;
    }
    auto opening = CliSession::open();
    const std::unique_ptr<CliSession> session = co_await opening;
    // Belongs to the session, which is declared outside the try so that the handler can still use
    // it.
    const L10n& l10n = session->l10n();
    try {
        QStringList storeIds;
        // Every store must be found before the products are looked at, so one wrong name among
        // several stops the whole command with exit 2.
        for (const QString& name : storeNames) {
            auto finding = session->findStore(name);
            const std::optional<StoreConnection> store = co_await finding;
            if (!store) {
                err << name.toStdString() << ": "
                    << formatApiError(QStringLiteral("store_not_found"), l10n).toStdString()
                    << '\n';
                co_return 2;
            }
            storeIds << store->id;
        }
        // Ids and SKUs both name products; what names none is reported as not found.
        QStringList ids;
        for (const QString& name : parsed->positional) {
            auto looking = session->findProduct(name);
            const std::optional<LocalProduct> product = co_await looking;
            // Queueing stops at the first unknown product, before any job is made. A direct run
            // lets the name through in place of an id: with one good SKU and one wrong, the good
            // one is still sent and the wrong one shows up in the result.
            if (!product && queued) {
                err << name.toStdString() << ": "
                    << formatApiError(QStringLiteral("product_not_found"), l10n).toStdString()
                    << '\n';
                co_return 2;
            }
            ids << (product ? product->id : name);
        }
        if (queued) {
            CatalogService catalog(session->db());
            auto queueing = catalog.queueMany(ids, includeVideo, storeIds);
            const qint64 jobs = co_await queueing;
            out << "queued " << jobs << " jobs\n";
            co_return 0;
        }
        CatalogService catalog(session->db(), buildConnector, [&err](const QString& warning) {
            err << warning.toStdString() << '\n';
        });
        auto publishing = catalog.publishMany(
            ids, includeVideo, l10n,
            [&out](int index, int total, const QString& label) {
                // The index counts from 0, so the first of three prints "[1/3]"; a call with index
                // equal to total prints nothing. The flush shows the line while the store is still
                // at work.
                if (index < total) {
                    out << '[' << index + 1 << '/' << total << "] " << label.toStdString() << '\n'
                        << std::flush;
                }
            },
            storeIds);
        const BatchPublishResult batch = co_await publishing;
        for (const BatchPublishItemResult& item : batch.items) {
            // Each store's outcome, or why the product was not sent at all.
            if (item.stores.isEmpty() || item.skipped) {
                // A skipped product is reported here even if it has store results; one with no
                // results that was not skipped is reported as failed.
                err << item.label.toStdString() << ": " << (item.skipped ? "skipped, " : "failed, ")
                    << formatApiError(item.message.value_or(QString()), l10n).toStdString() << '\n';
                continue;
            }
            // Successes go to stdout and failures to stderr, so one product can write to both.
            for (const StorePublish& part : item.stores) {
                (part.result.success ? out : err) << item.label.toStdString() << ": "
                                                  << storeOutcome(part, l10n).toStdString() << '\n';
            }
        }
        out << "published " << batch.successCount() << ", failed " << batch.failedCount()
            << ", skipped " << batch.skippedCount() << '\n';
        // A skip counts against the run: 3 published, 0 failed and 1 skipped exits 1.
        co_return batch.failedCount() == 0 && batch.skippedCount() == 0 ? 0 : 1;
    } catch (const std::exception& error) {
        err << "tessivane-cli: " << formatApiError(error, l10n).toStdString() << '\n';
    }
    co_return 1;
}

} // namespace tessivane
