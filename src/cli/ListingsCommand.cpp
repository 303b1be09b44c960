#include "cli/ListingsCommand.h"

#include "cli/CliArguments.h"
#include "cli/CliSession.h"
#include "cli/Usage.h"
#include "connectors/BuildConnector.h"
#include "core/FormatApiError.h"
#include "core/Json.h"
#include "services/CatalogService.h"
#include "services/PublishSummary.h"

#include <QDateTime>

#include <ostream>

namespace tessivane {

namespace {

QCoro::Task<int> list(CliSession& session, const CliArguments& parsed, bool json, std::ostream& out,
                      std::ostream& err) {
    const L10n& l10n = session.l10n();
    std::optional<QString> productId;
    if (parsed.options.contains(QStringLiteral("--product"))) {
        const QString name = parsed.options.value(QStringLiteral("--product"));
        auto finding = session.findProduct(name);
        const std::optional<LocalProduct> product = co_await finding;
        if (!product) {
            err << name.toStdString() << ": "
                << formatApiError(QStringLiteral("product_not_found"), l10n).toStdString() << '\n';
            co_return 2;
        }
        productId = product->id;
    }
    std::optional<QString> storeId;
    if (parsed.options.contains(QStringLiteral("--store"))) {
        const QString name = parsed.options.value(QStringLiteral("--store"));
        auto finding = session.findStore(name);
        const std::optional<StoreConnection> store = co_await finding;
        if (!store) {
            err << name.toStdString() << ": "
                << formatApiError(QStringLiteral("store_not_found"), l10n).toStdString() << '\n';
            co_return 2;
        }
        storeId = store->id;
    }
    auto listing = session.db().listListings(productId, storeId);
    const QList<Listing> listings = co_await listing;
    QStringList ids;
    for (const Listing& l : listings) {
        ids << l.productId;
    }
    auto readingNames = session.rowNames(ids);
    const RowNames names = co_await readingNames;
    Json rows = Json::array();
    for (const Listing& l : listings) {
        const LocalProduct product = names.product(l.productId);
        const QString store = names.store(l.storeConnectionId);
        if (json) {
            Json media = Json::object();
            for (auto it = l.mediaUrls.cbegin(); it != l.mediaUrls.cend(); ++it) {
                media[it.key().toStdString()] = it.value();
            }
            rows.push_back({{"product_id", l.productId},
                            {"sku", product.sku},
                            {"title", product.title},
                            {"store_id", l.storeConnectionId},
                            {"store", store},
                            {"status", nameOf(l.status)},
                            {"remote_id", l.remoteId},
                            {"last_error", l.lastError},
                            {"updated_at", l.updatedAt},
                            {"media", media}});
            continue;
        }
        out << store.toStdString() << "  " << nameOf(l.status).toStdString() << "  "
            << (l.remoteId.isEmpty() ? "-" : l.remoteId.toStdString()) << "  "
            << (product.sku.isEmpty() ? "-" : product.sku.toStdString()) << "  "
            << product.title.toStdString();
        if (!l.lastError.isEmpty()) {
            out << "  (" << formatApiError(l.lastError, l10n).toStdString() << ')';
        }
        out << '\n';
    }
    if (json) {
        out << rows.dump(2) << '\n';
    } else if (listings.isEmpty()) {
        out << "no listings\n";
    }
    co_return 0;
}

QCoro::Task<int> end(CliSession& session, const CliArguments& parsed, std::ostream& out,
                     std::ostream& err) {
    const L10n& l10n = session.l10n();
    auto findingProduct = session.findProduct(parsed.positional.value(1));
    const std::optional<LocalProduct> product = co_await findingProduct;
    if (!product) {
        err << formatApiError(QStringLiteral("product_not_found"), l10n).toStdString() << '\n';
        co_return 2;
    }
    auto findingStore = session.findStore(parsed.options.value(QStringLiteral("--store")));
    const std::optional<StoreConnection> store = co_await findingStore;
    if (!store) {
        err << formatApiError(QStringLiteral("store_not_found"), l10n).toStdString() << '\n';
        co_return 2;
    }
    CatalogService catalog(session.db(), buildConnector);
    auto ending = catalog.endListings(product->id, {store->id});
    const QList<StorePublish> parts = co_await ending;
    const StorePublish& part = parts.first();
    if (!part.result.success) {
        err << storeOutcome(part, l10n).toStdString() << '\n';
        co_return 1;
    }
    out << store->label.toStdString() << ": ended\n";
    co_return 0;
}

} // namespace

QCoro::Task<int> runListingsCommand(QStringList args, std::ostream& out, std::ostream& err) {
    const bool json = args.removeAll(QStringLiteral("--json")) > 0;
    const auto parsed =
        CliArguments::parse(args, {QStringLiteral("--product"), QStringLiteral("--store")});
    const bool ending = parsed && parsed->positional.value(0) == QLatin1String("end");
    const bool listing = parsed && parsed->positional.isEmpty();
    if (!parsed || (!ending && !listing) ||
        (ending &&
         (parsed->positional.size() != 2 || !parsed->options.contains(QStringLiteral("--store")) ||
          parsed->options.contains(QStringLiteral("--product")) || json))) {
        printUsage(err);
        co_return 2;
    }
    auto opening = CliSession::open();
    const std::unique_ptr<CliSession> session = co_await opening;
    try {
        if (ending) {
            auto running = end(*session, *parsed, out, err);
            co_return co_await running;
        }
        auto running = list(*session, *parsed, json, out, err);
        co_return co_await running;
    } catch (const std::exception& error) {
        err << "tessivane-cli: " << formatApiError(error, session->l10n()).toStdString() << '\n';
    }
    co_return 1;
}

} // namespace tessivane
