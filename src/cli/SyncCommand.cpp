/*
 * Carries a sync run from its arguments to its exit code. Once the arguments parse, it opens a
 * session, takes the sales role and only then builds the list of stores, which one SalesSync works
 * through one after another. Each report is either printed at once as text or gathered into a JSON
 * array that is printed at the end. Wrong arguments and an unknown store give 2, a role held
 * elsewhere or a report with an error gives 1, and exceptions pass to the caller.
 */
#include "cli/SyncCommand.h"

#include "cli/CliArguments.h"
#include "cli/CliSession.h"
#include "cli/Usage.h"
#include "core/FormatApiError.h"
#include "core/Json.h"
#include "services/SalesSync.h"

#include <ostream>

namespace tessivane {

namespace {

// The same nine keys stand in each report; "error" is null when the store's report carries none.
Json jsonOf(const SalesReport& report, const L10n& l10n) {
    Json sold = Json::array();
    for (const OrderEffect::Sold& s : report.sold) {
        sold.push_back({{"product_id", s.product.id},
                        {"sku", s.product.sku},
                        {"title", s.product.title},
                        {"order", s.sale.orderNumber},
                        {"quantity", s.sale.quantity},
                        {"stock_left", s.product.stock},
                        {"sold_out", s.product.status == ProductStatus::sold},
                        {"location", s.product.locationCode},
                        {"other_stores", s.otherStores}});
    }
    Json cancelled = Json::array();
    for (const Sale& sale : report.cancelled) {
        cancelled.push_back({{"product_id", sale.productId}, {"order", sale.orderNumber}});
    }
    return {{"store_id", report.store.id},
            {"store", report.store.label},
            {"orders_read", report.ordersRead},
            {"sold", sold},
            {"cancelled", cancelled},
            {"unknown_skus", report.unknownSkus},
            {"ambiguous_skus", report.ambiguousSkus},
            {"problems", report.problems},
            {"error", report.error ? Json(formatApiError(*report.error, l10n)) : Json()}};
}

} // namespace

QCoro::Task<int> runSyncCommand(QStringList args, std::ostream& out, std::ostream& err) {
    // Taken out before parsing, since the parser is told of --store alone; the flag may therefore
    // stand anywhere and be repeated.
    const bool json = args.removeAll(QStringLiteral("--json")) > 0;
    const auto parsed = CliArguments::parse(args, {QStringLiteral("--store")});
    if (!parsed || !parsed->positional.isEmpty()) {
        printUsage(err);
        co_return 2;
    }
    auto opening = CliSession::open();
    const std::unique_ptr<CliSession> session = co_await opening;
    const L10n& l10n = session->l10n();
    // On a server's catalogue one desk reads the stores' sales at a time.
    auto leading = session->db().takeRole(QStringLiteral("sales-sync"));
    // The role comes before any store is listed or read, so a run that does not get it ends
    // without touching sales.
    if (!co_await leading) {
        err << formatApiError(QStringLiteral("sales_sync_elsewhere"), l10n).toStdString() << '\n';
        co_return 1;
    }
    QList<StoreConnection> stores;
    if (parsed->options.contains(QStringLiteral("--store"))) {
        const QString name = parsed->options.value(QStringLiteral("--store"));
        auto finding = session->findStore(name);
        const std::optional<StoreConnection> store = co_await finding;
        if (!store) {
            err << name.toStdString() << ": "
                << formatApiError(QStringLiteral("store_not_found"), l10n).toStdString() << '\n';
            co_return 2;
        }
        stores << *store;
    } else {
        auto listing = session->db().listStores();
        stores = co_await listing;
    }
    SalesSync sync(session->db());
    Json reports = Json::array();
    bool failed = false;
    for (const StoreConnection& store : std::as_const(stores)) {
        auto syncing = sync.syncStore(store);
        const SalesReport report = co_await syncing;
        // One store's error does not stop the others: if the second of three fails, all three are
        // still reported and the exit code is 1.
        failed = failed || report.error.has_value();
        if (json) {
            reports.push_back(jsonOf(report, l10n));
        } else {
            for (const QString& line : reportLines(report, l10n)) {
                out << line.toStdString() << '\n';
            }
        }
    }
    if (json) {
        // With no stores this still prints an empty array, so the output stays valid JSON, and the
        // exit code is 0.
        out << reports.dump(2) << '\n';
    }
    co_return failed ? 1 : 0;
}

} // namespace tessivane
