/*
 * Publishes a list of products to one store and reports on each that did not go through. The store
 * is resolved first, then each name is turned into a product id, and the ids go to CatalogService
 * in one batch. Progress and the final counts go to out, warnings and item problems to err. The
 * exit code is 2 for bad arguments or an unknown store, 1 when something failed or was skipped,
 * and 0 otherwise.
 */
#include "cli/PublishCommand.h"

#include "cli/CliArguments.h"
#include "cli/CliSession.h"
#include "cli/Usage.h"
#include "core/FormatApiError.h"
#include "services/CatalogService.h"

#include <ostream>

namespace tessivane {

QCoro::Task<int> runPublishCommand(QStringList args, std::ostream& out, std::ostream& err) {
    // This flag takes no value, so it has to be removed before parsing; the parser would reject it
    // as an unlisted option.
    const bool includeVideo = args.removeAll(QStringLiteral("--video")) > 0;
    const auto parsed = CliArguments::parse(args, {QStringLiteral("--store")});
    if (!parsed || parsed->positional.isEmpty() ||
        !parsed->options.contains(QStringLiteral("--store"))) {
        printUsage(err);
        co_return 2;
    }
    auto opening = CliSession::open();
    // The session must outlive the catalogue service below, which is built on its database.
    const std::unique_ptr<CliSession> session = co_await opening;
    const L10n& l10n = session->l10n();
    try {
        auto finding = session->findStore(parsed->options.value(QStringLiteral("--store")));
        const std::optional<StoreConnection> store = co_await finding;
        // An unknown store ends here with 2, whereas a label shared by several stores throws and
        // ends in the handler with 1.
        if (!store) {
            err << formatApiError(QStringLiteral("store_not_found"), l10n).toStdString() << '\n';
            co_return 2;
        }
        // Ids and SKUs both name products; what names none is reported as not found.
        QStringList ids;
        for (const QString& name : parsed->positional) {
            auto looking = session->findProduct(name);
            const std::optional<LocalProduct> product = co_await looking;
            // A name that matches nothing is passed on unchanged, so it keeps its place in the
            // batch and the other products are still attempted.
            ids << (product ? product->id : name);
        }
        CatalogService catalog(session->db(), buildConnector, [&err](const QString& warning) {
            err << warning.toStdString() << '\n';
        });
        auto publishing = catalog.publishMany(
            ids, includeVideo, l10n,
            [&out](int index, int total, const QString& label) {
                // The index counts from 0, so the first of three prints as [1/3]. A call with
                // index equal to total names no further item and prints nothing.
                if (index < total) {
                    out << '[' << index + 1 << '/' << total << "] " << label.toStdString() << '\n'
                        << std::flush;
                }
            },
            store->id);
        const BatchPublishResult batch = co_await publishing;
        for (const BatchPublishItemResult& item : batch.items) {
            // The skipped flag is tested apart from success, so an item carrying it is listed
            // either way and worded as skipped, not failed.
            if (!item.success || item.skipped) {
                err << item.label.toStdString() << ": " << (item.skipped ? "skipped, " : "failed, ")
                    << formatApiError(item.message.value_or(QString()), l10n).toStdString() << '\n';
            }
        }
        out << "published " << batch.successCount() << ", failed " << batch.failedCount()
            << ", skipped " << batch.skippedCount() << '\n';
        // Skipped items count against success too: four published and one skipped still gives 1.
        co_return batch.failedCount() == 0 && batch.skippedCount() == 0 ? 0 : 1;
    } catch (const std::exception& error) {
        err << "tessivane-cli: " << formatApiError(error, l10n).toStdString() << '\n';
    }
    co_return 1;
}

} // namespace tessivane
