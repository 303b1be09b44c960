// The catalogue at 100 000 products with 3 media each, each listed on two stores with the
// stores' addresses of its photos: each operation through AppDatabase beside the same SQL run
// directly on the sqlite3 C API in this process. The ratio counter of
// each Tessivane benchmark is its time over the raw one.
#include "BenchTiming.h"
#include "CatalogueFill.h"
#include "core/BlockingWait.h"
#include "core/platform/FileKeyStore.h"
#include "data/AppDatabase.h"
#include "data/RecordIds.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <chrono>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>
#include <string>

using namespace tessivane;

namespace {

// The fill SQL and nextSku both count to this number. The SQL spells out its 100000, so a change
// here must be made there too, or nextSku would draw SKUs that no row has.
constexpr int kProducts = 100000;
constexpr int kPage = 20;

struct Catalogue {
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> db;
    sqlite3* raw = nullptr;

    Catalogue() {
        const QString path = dir.filePath("tessivane.db");
        db = blockingWait(AppDatabase::create(
            path, std::make_shared<FileKeyStore>(dir.filePath("credentials.key"))));
        sqlite3_open(path.toUtf8().constData(), &raw);
        const std::string fill = std::string("BEGIN;") + bench::kFillProducts + bench::kFillMedia +
                                 bench::kFillListings + "COMMIT;";
        sqlite3_exec(raw, fill.c_str(), nullptr, nullptr, nullptr);
    }
    ~Catalogue() { sqlite3_close(raw); }
};

// Built on the first call and shared by all benchmarks of this process. That first call pays for
// the whole fill, so it has to happen outside a timed loop.
Catalogue& catalogue() {
    static Catalogue c;
    return c;
}

// Mean seconds by benchmark name ("sku", "reload" and so on). The name is the only link between
// the two sides, so a pair must use the same one.
std::map<std::string, double>& rawTimes() {
    static std::map<std::string, double> times;
    return times;
}

// Times the raw loop and keeps its mean for the matching Tessivane benchmark.
template <typename F> void timeRaw(benchmark::State& state, const std::string& name, F body) {
    // The library may call a benchmark several times while it looks for an iteration count. Each
    // call overwrites the entry, so the last one stays.
    rawTimes()[name] = bench::secondsPerRun(state, body);
}

// Runs `body` (a coroutine step) once per iteration inside one event loop and reports the
// ratio to the raw benchmark of the same name.
template <typename F> void timeTessivane(benchmark::State& state, const std::string& name, F body) {
    const auto start = std::chrono::steady_clock::now();
    // The lambda captures by reference and is a temporary. It lives until the end of this full
    // expression, so the captures stay valid while blockingWait runs the coroutine. One wait
    // encloses the whole loop, which spreads the cost of entering and leaving it over all
    // iterations.
    blockingWait([&]() -> QCoro::Task<> {
        for (auto _ : state) {
            auto step = body();
            co_await step;
        }
    }());
    const double seconds = bench::secondsPerIteration(state, start);
    // Operator [] inserts 0 for a name that has not been timed, for instance when a filter leaves
    // out the raw benchmark. The ratio is then omitted and there is no division by zero.
    const double raw = rawTimes()[name];
    if (raw > 0) {
        state.counters["ratio"] = seconds / raw;
    }
}

// What a hand-written binding keeps of a row: each column by position, in the Qt type the
// record uses (text as QString, REAL as double, INTEGER as 64-bit).
struct RawRow {
    std::vector<QString> texts;
    std::vector<double> reals;
    std::vector<qint64> integers;
};

// Reads the row the statement stands on, without stepping it. Values are sorted by the storage
// type SQLite reports for each one, so an index in a list is not the column number.
RawRow readRow(sqlite3_stmt* stmt) {
    RawRow row;
    for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
        switch (sqlite3_column_type(stmt, i)) {
        case SQLITE_TEXT:
            // fromUtf8 copies the text, which is needed because SQLite's pointer is only valid
            // until the next step or finalize.
            row.texts.push_back(
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                                  sqlite3_column_bytes(stmt, i)));
            break;
        case SQLITE_FLOAT:
            row.reals.push_back(sqlite3_column_double(stmt, i));
            break;
        // Takes NULL as well as INTEGER: sqlite3_column_int64 gives 0 for NULL, so the NULL
        // store_connection_id of a filled product becomes a 0 here.
        default:
            row.integers.push_back(sqlite3_column_int64(stmt, i));
        }
    }
    return row;
}

// Runs one SQL text with text bindings and returns every row.
std::vector<RawRow> rawQuery(const char* sql, std::initializer_list<std::string> bindings) {
    sqlite3_stmt* stmt = nullptr;
    // The statement is prepared and finalized on every call, so the raw times include compiling
    // the SQL. The length -1 reads the text up to its terminating zero.
    sqlite3_prepare_v2(catalogue().raw, sql, -1, &stmt, nullptr);
    // SQLite numbers its parameters from 1, not 0.
    int slot = 1;
    for (const auto& b : bindings) {
        sqlite3_bind_text(stmt, slot++, b.c_str(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
    }
    std::vector<RawRow> rows;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        rows.push_back(readRow(stmt));
    }
    sqlite3_finalize(stmt);
    // Most callers drop the result. This keeps the compiler from removing the work that built it.
    benchmark::DoNotOptimize(rows);
    return rows;
}

// Shared by the raw and the Tessivane lookup, so the second carries on in the sequence where the
// first stopped.
int skuNumber = 0;
std::string nextSku() {
    // Jumps through the catalogue so that neighbouring lookups hit distant rows: counter 0 gives
    // SKU-1, 1 gives SKU-7920, and 13 gives 102947 % 100000 + 1, SKU-2948. The added 1 matches the
    // fill, which starts at 1.
    return "SKU-" + std::to_string(1 + (skuNumber++ * 7919) % kProducts);
}

void Raw_FindBySku(benchmark::State& state) {
    timeRaw(state, "sku", [] {
        rawQuery("SELECT * FROM products WHERE sku = ? ORDER BY updated_at DESC LIMIT 1",
                 {nextSku()});
    });
}

void Tessivane_FindBySku(benchmark::State& state) {
    timeTessivane(state, "sku", []() -> QCoro::Task<> {
        auto finding = catalogue().db->findProductBySku(QString::fromStdString(nextSku()));
        auto found = co_await finding;
        benchmark::DoNotOptimize(found);
    });
}

// The list's first page and the thumbnails of its rows, as a reload reads them.
QCoro::Task<QMap<QString, std::optional<QString>>> firstPageWithThumbnails(AppDatabase& db) {
    auto listing = db.listProducts(std::nullopt, {.limit = kPage, .offset = 0});
    const auto products = co_await listing;
    // Asks for the thumbnails of all rows in one call, where the raw side runs one query per
    // product.
    auto looking = db.thumbPathsFor(idsOf(products));
    co_return co_await looking;
}

// Runs 22 statements per iteration: the count, the page, and one thumbnail query for each of its
// 20 rows.
void Raw_ListReload(benchmark::State& state) {
    timeRaw(state, "reload", [] {
        rawQuery("SELECT COUNT(*) AS c FROM products", {});
        std::vector<std::string> ids;
        sqlite3_stmt* page = nullptr;
        sqlite3_prepare_v2(catalogue().raw,
                           "SELECT * FROM products ORDER BY updated_at DESC LIMIT ? OFFSET ?", -1,
                           &page, nullptr);
        sqlite3_bind_int(page, 1, kPage);
        sqlite3_bind_int(page, 2, 0);
        std::vector<RawRow> rows;
        while (sqlite3_step(page) == SQLITE_ROW) {
            rows.push_back(readRow(page));
            // Column 0 of SELECT * is taken as the id. The text is copied before the next step
            // invalidates it.
            ids.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(page, 0)));
        }
        sqlite3_finalize(page);
        for (const auto& id : ids) {
            rawQuery("SELECT local_path FROM media WHERE product_id = ? AND type IN ('photo', "
                     "'tryon') ORDER BY sort_order ASC LIMIT 1",
                     {id});
        }
    });
}

// Awaits the count before it starts the page, so the steps run one after another as on the raw
// side.
void Tessivane_ListReload(benchmark::State& state) {
    timeTessivane(state, "reload", []() -> QCoro::Task<> {
        AppDatabase& db = *catalogue().db;
        auto counting = db.countProducts(std::nullopt, std::nullopt);
        const qint64 total = co_await counting;
        auto showing = firstPageWithThumbnails(db);
        const auto thumbs = co_await showing;
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(thumbs);
    });
}

// The ids of every product, newest change first, as the list reads them.
std::vector<std::string> rawFilteredIds() {
    sqlite3_stmt* all = nullptr;
    sqlite3_prepare_v2(catalogue().raw,
                       "SELECT id FROM products ORDER BY updated_at DESC, rowid DESC", -1, &all,
                       nullptr);
    std::vector<std::string> every;
    while (sqlite3_step(all) == SQLITE_ROW) {
        every.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(all, 0)));
    }
    sqlite3_finalize(all);
    return every;
}

// The first page's rows by their ids and each one's thumbnail; gives the ids as an SQL list.
std::string rawPageWithThumbnails(const std::vector<std::string>& every) {
    std::string in;
    for (int i = 0; i < kPage; ++i) {
        in += (i > 0 ? ",'" : "'") + every[std::size_t(i)] + "'";
    }
    rawQuery(("SELECT * FROM products WHERE id IN (" + in + ")").c_str(), {});
    for (int i = 0; i < kPage; ++i) {
        rawQuery("SELECT local_path FROM media WHERE product_id = ? AND type IN ('photo', "
                 "'tryon') ORDER BY sort_order ASC LIMIT 1",
                 {every[std::size_t(i)]});
    }
    return in;
}

// The product list's reload: the ids of everything filtered (their number is the total; they
// serve selection, export and publish), the page read by its ids, and its thumbnails.
void Raw_ListReloadWithIds(benchmark::State& state) {
    timeRaw(state, "reload+ids", [] {
        const std::vector<std::string> every = rawFilteredIds();
        rawPageWithThumbnails(every);
        benchmark::DoNotOptimize(every);
    });
}

// The list's first page as its reload reads it: the ids of everything filtered, then the page
// by its ids.
struct FirstPage {
    QStringList ids;
    QList<LocalProduct> rows;
};

QCoro::Task<FirstPage> readFirstPage(AppDatabase& db) {
    auto listingIds = db.listProductIds(std::nullopt, std::nullopt);
    const QStringList ids = co_await listingIds;
    auto reading = db.productsByIds(ids.mid(0, kPage));
    const QList<LocalProduct> rows = co_await reading;
    co_return FirstPage{.ids = ids, .rows = rows};
}

void Tessivane_ListReloadWithIds(benchmark::State& state) {
    timeTessivane(state, "reload+ids", []() -> QCoro::Task<> {
        AppDatabase& db = *catalogue().db;
        auto reading = readFirstPage(db);
        const FirstPage page = co_await reading;
        auto thumbing = db.thumbPathsFor(idsOf(page.rows));
        const auto thumbs = co_await thumbing;
        benchmark::DoNotOptimize(page.ids.size());
        benchmark::DoNotOptimize(thumbs);
    });
}

// The same reload with the page's listings and their media addresses, as the list shows them.
void Raw_ListReloadWithListings(benchmark::State& state) {
    timeRaw(state, "reload+listings", [] {
        const std::vector<std::string> every = rawFilteredIds();
        const std::string in = rawPageWithThumbnails(every);
        const std::vector<RawRow> listings =
            rawQuery(("SELECT * FROM listings WHERE product_id IN (" + in +
                      ") ORDER BY updated_at DESC, store_connection_id ASC")
                         .c_str(),
                     {});
        for (const RawRow& listing : listings) {
            rawQuery("SELECT media_id, remote_url FROM listing_media WHERE product_id = ? AND "
                     "store_connection_id = ?",
                     {listing.texts[0].toStdString(), listing.texts[1].toStdString()});
        }
        benchmark::DoNotOptimize(every);
    });
}

void Tessivane_ListReloadWithListings(benchmark::State& state) {
    timeTessivane(state, "reload+listings", []() -> QCoro::Task<> {
        AppDatabase& db = *catalogue().db;
        auto reading = readFirstPage(db);
        const FirstPage page = co_await reading;
        auto thumbing = db.thumbPathsFor(idsOf(page.rows));
        const auto thumbs = co_await thumbing;
        auto readingListings = db.listingsForProducts(idsOf(page.rows));
        const auto listings = co_await readingListings;
        if (listings.size() != kPage) {
            throw std::runtime_error("a page without its listings");
        }
        benchmark::DoNotOptimize(thumbs);
        benchmark::DoNotOptimize(listings);
    });
}

// LIKE ignores ASCII case, so the pattern finds "Product 4242 jacket" and no other title. The
// leading % rules out an index search by prefix, so every title has to be examined.
void Raw_TitleSearch(benchmark::State& state) {
    timeRaw(state, "search", [] {
        rawQuery("SELECT * FROM products WHERE (title LIKE ? OR sku LIKE ?) ORDER BY updated_at "
                 "DESC",
                 {"%t 4242 JACK%", "%t 4242 JACK%"});
    });
}

void Tessivane_TitleSearch(benchmark::State& state) {
    timeTessivane(state, "search", []() -> QCoro::Task<> {
        auto searching = catalogue().db->listProducts(QStringLiteral("t 4242 JACK"));
        auto found = co_await searching;
        benchmark::DoNotOptimize(found);
    });
}

void Raw_ListAll(benchmark::State& state) {
    timeRaw(state, "all", [] { rawQuery("SELECT * FROM products ORDER BY updated_at DESC", {}); });
}

void Tessivane_ListAll(benchmark::State& state) {
    timeTessivane(state, "all", []() -> QCoro::Task<> {
        auto listing = catalogue().db->listProducts(std::nullopt);
        auto all = co_await listing;
        benchmark::DoNotOptimize(all);
    });
}

} // namespace

// The catalogue is filled before the first measurement.
BENCHMARK(Raw_FindBySku)
    ->Setup([](const benchmark::State&) { catalogue(); })
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(Tessivane_FindBySku)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(Raw_ListReload)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(Tessivane_ListReload)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(Raw_ListReloadWithIds)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Tessivane_ListReloadWithIds)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Raw_ListReloadWithListings)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Tessivane_ListReloadWithListings)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Raw_TitleSearch)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(Tessivane_TitleSearch)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(Raw_ListAll)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(Tessivane_ListAll)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
