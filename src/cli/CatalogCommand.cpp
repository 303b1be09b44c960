/*
 * Carries out the catalog commands of the command line: list, show, export, sold, relist and
 * delete. runCatalogCommand checks the action, its arguments and the filter before it opens a
 * session, then awaits one coroutine for the action, or deletes in place. The session is shared by
 * reference and gives the database and the translations. Results go to `out`, refusals and
 * progress to `err`. The exit code is 2 for wrong usage, 1 for a refusal or a caught exception and
 * 0 when the work is done.
 */
#include "cli/CatalogCommand.h"

#include "cli/CliArguments.h"
#include "cli/CliSession.h"
#include "cli/Usage.h"
#include "controllers/products/ProductListController.h"
#include "core/DateFilter.h"
#include "core/ExportDirectory.h"
#include "core/FormatApiError.h"
#include "core/Json.h"
#include "services/CatalogExport.h"
#include "services/SalesSync.h"

#include <QDateTime>

#include <cstdio>
#include <iomanip>
#include <mutex>
#include <ostream>
#include <unistd.h>

namespace tessivane {

namespace {

// A part without a value sets no limit. That differs from having no Filter at all, which
// runCatalogCommand answers with the usage text.
struct Filter {
    std::optional<QString> query;
    std::optional<qint64> updatedAfter;
};

// The search and date options; none when --since names no filter.
std::optional<Filter> filterFrom(const CliArguments& parsed) {
    // Trimmed first, so a search of blanks alone counts as no search.
    const QString search = parsed.options.value(QStringLiteral("--search")).trimmed();
    // A missing --since stands for "all"; only a name that dateFilterFromName does not know leaves
    // this empty.
    const auto since =
        dateFilterFromName(parsed.options.value(QStringLiteral("--since"), QStringLiteral("all")));
    if (!since) {
        return std::nullopt;
    }
    // The clock is read once here, so the count and the page in `list` work with the same time
    // limit.
    return Filter{search.isEmpty() ? std::nullopt : std::optional(search),
                  updatedAfterMs(*since, QDateTime::currentDateTime())};
}

// Both `list` and `show` build on this object, so a key changed here changes the JSON of both.
// "updated_at" is in milliseconds since the epoch.
Json productJson(const LocalProduct& product) {
    return Json{{"id", product.id},
                {"sku", product.sku},
                {"location", product.locationCode},
                {"title", product.title},
                {"description", product.description},
                {"price", product.price},
                {"msrp", product.msrp},
                {"weight", product.weight},
                {"weight_unit", product.weightUnit},
                {"stock", product.stock},
                {"category", product.category},
                {"brand", product.brand},
                {"size", product.size},
                {"color", product.color},
                {"status", nameOf(product.status)},
                {"remote_id", product.remoteId},
                {"updated_at", product.updatedAt},
                {"version", product.version}};
}

// One call of arg() with all the texts replaces the markers in a single pass, so a title that
// contains "%1" is printed as it is. Chained calls would fill such a marker with a later value. An
// empty SKU becomes "-" so that the column is never blank.
QString line(const LocalProduct& product) {
    return QStringLiteral("%1  %2  %3  %4  %5  %6")
        .arg(product.id, product.sku.isEmpty() ? QStringLiteral("-") : product.sku,
             nameOf(product.status), QString::number(product.price, 'f', 2),
             QDateTime::fromMSecsSinceEpoch(product.updatedAt).toString("MM-dd HH:mm"),
             product.title);
}

QCoro::Task<int> list(CliSession& session, const CliArguments& parsed, const Filter& filter,
                      bool json, std::ostream& out, std::ostream& err) {
    bool ok = true;
    // Text that is not a whole number clears `ok`, and 0 or a negative page is refused too, which
    // keeps the offset below from being negative.
    const qint64 page =
        parsed.options.value(QStringLiteral("--page"), QStringLiteral("1")).toLongLong(&ok);
    if (!ok || page < 1) {
        printUsage(err);
        co_return 2;
    }
    auto counting = session.db().countProducts(filter.query, filter.updatedAfter);
    const qint64 total = co_await counting;
    const qint64 pages = ProductListController::pageCountFor(total);
    // A page past the end shows the last one: with --page 9 and 3 pages, `shown` is 3 and the
    // offset skips two full pages.
    const qint64 shown = std::min(page, pages);
    auto listing = session.db().listProducts(
        filter.query, {.limit = ProductListController::pageSize,
                       .offset = (shown - 1) * ProductListController::pageSize,
                       .updatedAfterMs = filter.updatedAfter});
    const QList<LocalProduct> products = co_await listing;
    if (json) {
        // Must start as an array: a default Json is null, and an empty result would then print
        // null instead of [].
        Json rows = Json::array();
        for (const LocalProduct& product : products) {
            rows.push_back(productJson(product));
        }
        // "page" is the page really shown, which can be lower than the one asked for.
        out << Json{{"page", shown}, {"pages", pages}, {"total", total}, {"products", rows}}.dump(2)
            << '\n';
        co_return 0;
    }
    for (const LocalProduct& product : products) {
        out << line(product).toStdString() << '\n';
    }
    out << session.l10n()
               .t(QStringLiteral("products.page_info"),
                  {{QStringLiteral("page"), QString::number(shown)},
                   {QStringLiteral("pages"), QString::number(pages)},
                   {QStringLiteral("total"), QString::number(total)}})
               .toStdString()
        << '\n';
    co_return 0;
}

// The full JSON description is built for both forms of output; the text form then prints its plain
// fields from it, so a new key in productJson appears in both.
QCoro::Task<int> show(CliSession& session, const QString& idOrSku, bool json, std::ostream& out,
                      std::ostream& err) {
    auto finding = session.findProduct(idOrSku);
    const auto product = co_await finding;
    if (!product) {
        err << "tessivane-cli: "
            << formatApiError(QStringLiteral("product_not_found"), session.l10n()).toStdString()
            << '\n';
        co_return 1;
    }
    auto listing = session.db().listMedia(product->id);
    const QList<LocalMedia> media = co_await listing;
    Json described = productJson(*product);
    // An explicit array again, so a product without media gives [] here, as one without listings
    // does below.
    Json files = Json::array();
    for (const LocalMedia& medium : media) {
        files.push_back({{"type", medium.type},
                         {"local_path", medium.localPath},
                         {"remote_url", medium.remoteUrl},
                         {"sort_order", medium.sortOrder}});
    }
    described["media"] = files;
    auto readingListings = session.db().listListings(product->id);
    const QList<Listing> listings = co_await readingListings;
    Json stores = Json::array();
    for (const Listing& l : listings) {
        stores.push_back({{"store_id", l.storeConnectionId},
                          {"status", nameOf(l.status)},
                          {"remote_id", l.remoteId},
                          {"last_error", l.lastError}});
    }
    described["listings"] = stores;
    if (json) {
        out << described.dump(2) << '\n';
        co_return 0;
    }
    // Media and listings are arrays and get lines of their own below. The width holds for one
    // output only, so it is set again for each key. Twelve columns and a space put the values in
    // column 14, where the 13 characters of "media" and "listing" with their padding put theirs.
    for (auto it = described.begin(); it != described.end(); ++it) {
        if (it.key() != "media" && it.key() != "listings") {
            out << std::left << std::setw(12) << it.key() << ' '
                << jsonText(it.value()).toStdString() << '\n';
        }
    }
    for (const LocalMedia& medium : media) {
        out << "media        " << medium.type.toStdString() << ' ' << medium.localPath.toStdString()
            << (medium.remoteUrl.isEmpty() ? "" : "  " + medium.remoteUrl.toStdString()) << '\n';
    }
    // The last error of a listing is given in the JSON form only.
    for (const Listing& l : listings) {
        out << "listing      " << l.storeConnectionId.toStdString() << ' '
            << nameOf(l.status).toStdString()
            << (l.remoteId.isEmpty() ? "" : "  " + l.remoteId.toStdString()) << '\n';
    }
    co_return 0;
}

// The filter and the --id options narrow the export together: a product must pass both to be in
// it.
QCoro::Task<int> exportArchive(CliSession& session, const CliArguments& parsed,
                               const Filter& filter, std::ostream& out, std::ostream& err) {
    auto listing = session.db().listProductIds(filter.query, filter.updatedAfter);
    QStringList ids = co_await listing;
    const QStringList chosen = parsed.lists.value(QStringLiteral("--id"));
    if (!chosen.isEmpty()) {
        // Ids are only taken away here, so the order of the listing is kept and an unknown id is
        // passed over. If the filter gives A, B and C and the operator names C and X, only C is
        // exported.
        ids.removeIf([&](const QString& id) { return !chosen.contains(id); });
    }
    // Reached both when the filter matches nothing and when none of the named ids passed it; no
    // folder has been resolved yet.
    if (ids.isEmpty()) {
        err << "tessivane-cli: "
            << formatApiError(QStringLiteral("export_none"), session.l10n()).toStdString() << '\n';
        co_return 1;
    }
    const QString folder = parsed.options.contains(QStringLiteral("--out"))
                               ? parsed.options.value(QStringLiteral("--out"))
                               : resolveExportDirectory();
    // Progress redraws one line, which makes sense on a terminal only; a redirected `err` is
    // spared the carriage returns.
    const bool terminal = isatty(fileno(stderr)) != 0;
    // A mutex cannot be copied, but a callback may be. Held by shared pointer, one mutex serves
    // every copy of the callback and lives as long as the last of them.
    auto mutex = std::make_shared<std::mutex>();
    auto exporting = exportCatalog(
        session.db(), ids, folder,
        [terminal, mutex, &err](const ExportProgress& progress) {
            if (terminal) {
                const std::lock_guard lock(*mutex);
                // "\r" goes back to the start of the line, and the flush is needed because no line
                // end follows. The division rounds down, so 5242879 bytes show as 4 MB.
                err << "\r" << progress.files << "/" << progress.totalFiles << " files, "
                    << progress.bytes / (1024 * 1024) << "/" << progress.totalBytes / (1024 * 1024)
                    << " MB" << std::flush;
            }
        },
        std::make_shared<std::atomic_bool>(false));
    const QString path = co_await exporting;
    // Ends the progress line, so that the next text does not run on behind it.
    if (terminal) {
        err << '\n';
    }
    out << session.l10n()
               .t(QStringLiteral("products.exported_n"),
                  {{QStringLiteral("n"), QString::number(ids.size())}})
               .toStdString()
        << ": " << path.toStdString() << '\n';
    co_return 0;
}

// Says on `err` why nothing was done to the product the operator named.
int refuse(std::ostream& err, const QString& idOrSku, const QString& code, const L10n& l10n) {
    // The code is returned so that a caller can print and leave in one co_return; namedProduct
    // drops it and reports the failure through its empty result.
    err << idOrSku.toStdString() << ": " << formatApiError(code, l10n).toStdString() << '\n';
    return 1;
}

// The product the operator named; none after saying so on `err`.
QCoro::Task<std::optional<LocalProduct>> namedProduct(CliSession& session, QString idOrSku,
                                                      std::ostream& err) {
    // `idOrSku` is taken by value, so this coroutine keeps its own copy while it waits.
    auto finding = session.findProduct(idOrSku);
    std::optional<LocalProduct> product = co_await finding;
    if (!product) {
        refuse(err, idOrSku, QStringLiteral("product_not_found"), session.l10n());
    }
    co_return product;
}

// The stores' labels, joined for a sentence.
QCoro::Task<QString> storeList(CliSession& session, QStringList ids) {
    auto readingNames = session.rowNames({});
    const RowNames names = co_await readingNames;
    QStringList labels;
    for (const QString& id : ids) {
        labels << names.store(id);
    }
    // No ids give an empty text, which `relist` relies on to choose its sentence.
    co_return labels.join(QStringLiteral(", "));
}

// The lookup only turns the operator's text into a product id. Whether a piece can still be sold
// is left to recordDeskSale, whose empty result becomes the refusal.
QCoro::Task<int> soldHere(CliSession& session, QString idOrSku, std::ostream& out,
                          std::ostream& err) {
    const L10n& l10n = session.l10n();
    auto finding = namedProduct(session, idOrSku, err);
    const std::optional<LocalProduct> product = co_await finding;
    if (!product) {
        co_return 1;
    }
    auto selling = session.db().recordDeskSale(product->id);
    const std::optional<OrderEffect::Sold> sold = co_await selling;
    if (!sold) {
        co_return refuse(err, idOrSku, QStringLiteral("nothing_left_to_sell"), l10n);
    }
    out << saleNotice(*sold, QString(), l10n).toStdString() << '\n';
    // Without other stores the notice stands alone, and the store names are not read.
    if (!sold->otherStores.isEmpty()) {
        auto naming = storeList(session, sold->otherStores);
        const QString stores = co_await naming;
        // The status comes from the product in the sale's result, not from the one looked up
        // before it: sold means the other listings are ending, any other status that they are
        // being updated.
        out << l10n.t(sold->product.status == ProductStatus::sold
                          ? QStringLiteral("sold_here.ending")
                          : QStringLiteral("sold_here.updating"),
                      {{QStringLiteral("stores"), stores}})
                   .toStdString()
            << '\n';
    }
    co_return 0;
}

// Works like soldHere: look up, change, then report from the result of the change, so the stock
// printed is the one after relisting.
QCoro::Task<int> relist(CliSession& session, QString idOrSku, std::ostream& out,
                        std::ostream& err) {
    const L10n& l10n = session.l10n();
    auto finding = namedProduct(session, idOrSku, err);
    const std::optional<LocalProduct> product = co_await finding;
    if (!product) {
        co_return 1;
    }
    auto relisting = session.db().relist(product->id);
    const std::optional<Relisted> relisted = co_await relisting;
    if (!relisted) {
        co_return refuse(err, idOrSku, QStringLiteral("nothing_to_relist"), l10n);
    }
    auto naming = storeList(session, relisted->stores);
    const QString stores = co_await naming;
    // Both sentences get the same values; the stock is given even when there is no store to name.
    out << l10n.t(stores.isEmpty() ? QStringLiteral("relist.no_listings")
                                   : QStringLiteral("relist.done"),
                  {{QStringLiteral("stock"), QString::number(relisted->product.stock)},
                   {QStringLiteral("stores"), stores}})
               .toStdString()
        << '\n';
    co_return 0;
}

} // namespace

QCoro::Task<int> runCatalogCommand(QStringList args, std::ostream& out, std::ostream& err) {
    // Taken out before parsing, since the parser is not told of this switch. `args` is a copy, so
    // the caller's list stays whole.
    const bool json = args.removeAll(QStringLiteral("--json")) > 0;
    // Options are parsed alike for every action, and one that an action does not read has no
    // effect. --id is the only one collected as a list.
    const auto parsed = CliArguments::parse(args,
                                            {QStringLiteral("--search"), QStringLiteral("--since"),
                                             QStringLiteral("--page"), QStringLiteral("--out")},
                                            {QStringLiteral("--id")});
    // If parsing failed the action stays empty, which matches no known action and so leads to the
    // usage text.
    const QString action =
        parsed && !parsed->positional.isEmpty() ? parsed->positional.front() : QString();
    const auto filter = parsed ? filterFrom(*parsed) : std::nullopt;
    const qsizetype positional = parsed ? parsed->positional.size() : 0;
    // The count includes the action itself: "list" is 1 and "show X" is 2. The code below reads
    // positional[1] without a further check and depends on this.
    const bool known = (action == QLatin1String("list") && positional == 1) ||
                       (action == QLatin1String("export") && positional == 1) ||
                       ((action == QLatin1String("show") || action == QLatin1String("delete") ||
                         action == QLatin1String("sold") || action == QLatin1String("relist")) &&
                        positional == 2);
    // A bad --since is refused here for every action, even for those that use no filter.
    if (!known || !filter) {
        printUsage(err);
        co_return 2;
    }
    auto opening = CliSession::open();
    // The session belongs to this coroutine, and so do the parsed options and the filter. The
    // actions hold references to them, so each action must be awaited to its end before this one
    // returns.
    const std::unique_ptr<CliSession> session = co_await opening;
    try {
        if (action == QLatin1String("list")) {
            auto listing = list(*session, *parsed, *filter, json, out, err);
            // The co_await has to stay inside the try: it is where an exception from the action is
            // thrown again and reaches the catch below. Returning the task without awaiting it
            // would bypass that.
            co_return co_await listing;
        }
        if (action == QLatin1String("show")) {
            auto showing = show(*session, parsed->positional[1], json, out, err);
            co_return co_await showing;
        }
        if (action == QLatin1String("relist")) {
            auto relisting = relist(*session, parsed->positional[1], out, err);
            co_return co_await relisting;
        }
        if (action == QLatin1String("sold")) {
            auto selling = soldHere(*session, parsed->positional[1], out, err);
            co_return co_await selling;
        }
        if (action == QLatin1String("export")) {
            auto exporting = exportArchive(*session, *parsed, *filter, out, err);
            co_return co_await exporting;
        }
        // What remains is "delete". It passes the argument to getProduct and deleteProduct
        // directly, not through the findProduct lookup that show, sold and relist use.
        auto finding = session->db().getProduct(parsed->positional[1]);
        if (!co_await finding) {
            err << "tessivane-cli: "
                << formatApiError(QStringLiteral("product_not_found"), session->l10n())
                       .toStdString()
                << '\n';
            co_return 1;
        }
        // Runs only once the product is known to exist, so the message below is not printed for a
        // mistyped id.
        auto deleting = session->db().deleteProduct(parsed->positional[1]);
        co_await deleting;
        out << session->l10n().t(QStringLiteral("products.deleted")).toStdString() << '\n';
        co_return 0;
    } catch (const std::exception& error) {
        err << "tessivane-cli: " << formatApiError(error, session->l10n()).toStdString() << '\n';
    }
    // Reached only after the catch, as every branch in the try returns its own code.
    co_return 1;
}

} // namespace tessivane
