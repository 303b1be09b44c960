// The catalogue at 100 000 products with 3 media each, once in the desk's SQLite file and once
// on a PostgreSQL server on the loopback address (started for the run, as the tests start it):
// the product list's reload (as its controller reads it) and a SKU look-up through AppDatabase
// on each, the server's time over the file's as the ratio; and the publish queue's claims with
// four desks claiming one server's jobs at once, in jobs a second; and how soon a product saved
// on one desk is announced on another.
#include "BenchTiming.h"
#include "CatalogueFill.h"
#include "core/BlockingWait.h"
#include "core/platform/FileKeyStore.h"
#include "data/AppDatabase.h"
#include "data/postgres/PostgresDatabase.h"
#include "data/sqlite/SqliteDatabase.h"
#include "services/CatalogService.h"
#include "services/CatalogueListener.h"
#include "support/PostgresServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <stdexcept>

using namespace tessivane;
using namespace tessivane::test;

namespace {

constexpr int kProducts = 100000; // as kFillProducts makes
constexpr int kPage = 20;
constexpr int kJobs = 2000;
constexpr int kDesks = 4;

struct Catalogues {
    QTemporaryDir dir;
    PostgresServer* server = nullptr;
    QString address;
    std::unique_ptr<AppDatabase> file;
    std::unique_ptr<AppDatabase> onServer;

    Catalogues() {
        QString why;
        server = PostgresServer::shared(&why);
        if (server == nullptr) {
            throw std::runtime_error(why.toStdString());
        }
        address = server->createDatabase();
        const auto keys = [this] {
            return std::make_shared<FileKeyStore>(dir.filePath("credentials.key"));
        };
        file = blockingWait(AppDatabase::create(dir.filePath("tessivane.db"), keys()));
        onServer = blockingWait(AppDatabase::create(address, keys()));
        // Filled through connections of their own, as another program would.
        const QString fill =
            QString::fromUtf8(bench::kFillProducts) + QString::fromUtf8(bench::kFillMedia);
        SqliteDatabase(dir.filePath("tessivane.db")).exec(fill);
        PostgresDatabase filling(address);
        filling.exec(fill);
        // As the server's own vacuum leaves a table that was filled.
        filling.exec(QStringLiteral("VACUUM ANALYZE"));
    }
};

Catalogues& catalogues() {
    static Catalogues made;
    return made;
}

// The product list's reload, as its controller reads it: every filtered id (the total), the
// first page by its ids, then the page's thumbnails, listings and jobs and the stores at once.
QCoro::Task<> reload(AppDatabase& db) {
    auto listingIds = db.listProductIds(std::nullopt, std::nullopt, ListingFilter::any);
    const QStringList ids = co_await listingIds;
    auto listing = db.productsByIds(ids.mid(0, kPage));
    const QList<LocalProduct> page = co_await listing;
    QStringList pageIds;
    for (const LocalProduct& p : page) {
        pageIds << p.id;
    }
    auto thumbing = db.thumbPathsFor(pageIds);
    auto readingListings = db.listingsForProducts(pageIds);
    auto readingJobs = db.jobsForProducts(pageIds);
    auto readingStores = db.listStores();
    const auto thumbs = co_await thumbing;
    const auto listings = co_await readingListings;
    const auto jobs = co_await readingJobs;
    const auto stores = co_await readingStores;
    benchmark::DoNotOptimize(thumbs);
    benchmark::DoNotOptimize(listings);
    benchmark::DoNotOptimize(jobs);
    benchmark::DoNotOptimize(stores);
}

int next = 0;
QCoro::Task<> lookUp(AppDatabase& db) {
    next = next % kProducts + 7919;
    auto finding = db.findProductBySku(QStringLiteral("SKU-%1").arg(next % kProducts + 1));
    const auto found = co_await finding;
    benchmark::DoNotOptimize(found);
}

// Each engine's mean seconds per call, by name, for the ratio.
std::map<std::string, double>& seconds() {
    static std::map<std::string, double> kept;
    return kept;
}

template <typename F>
void timeOn(benchmark::State& state, const std::string& name, bool server, F operation) {
    Catalogues& c = catalogues();
    AppDatabase& db = server ? *c.onServer : *c.file;
    const double each = bench::secondsPerRun(state, [&] { blockingWait(operation(db)); });
    seconds()[name + (server ? "/server" : "/file")] = each;
    if (server && seconds().count(name + "/file") != 0) {
        state.counters["ratio"] = each / seconds()[name + "/file"];
    }
}

void File_ListReload(benchmark::State& state) {
    timeOn(state, "reload", false, reload);
}
void Server_ListReload(benchmark::State& state) {
    timeOn(state, "reload", true, reload);
}
void File_FindBySku(benchmark::State& state) {
    timeOn(state, "sku", false, lookUp);
}
void Server_FindBySku(benchmark::State& state) {
    timeOn(state, "sku", true, lookUp);
}

// Four desks claim and settle one server's jobs at once until none is left.
void Server_ClaimThroughput(benchmark::State& state) {
    Catalogues& c = catalogues();
    std::vector<std::unique_ptr<AppDatabase>> desks;
    for (int i = 0; i < kDesks; ++i) {
        desks.push_back(blockingWait(AppDatabase::create(
            c.address, std::make_shared<FileKeyStore>(c.dir.filePath("credentials.key")))));
    }
    double spent = 0;
    for (auto _ : state) {
        QList<PublishJob> jobs;
        for (int i = 0; i < kJobs; ++i) {
            jobs.append({.productId = QStringLiteral("p%1").arg(i + 1), .storeConnectionId = "s"});
        }
        blockingWait(c.onServer->enqueueJobs(jobs));
        const auto start = std::chrono::steady_clock::now();
        const auto work = [](AppDatabase& desk) -> QCoro::Task<int> {
            int claimed = 0;
            for (;;) {
                auto claiming = desk.claimNextJob("s", 1);
                const std::optional<PublishJob> job = co_await claiming;
                if (!job) {
                    co_return claimed;
                }
                auto settling = desk.settleJob(*job, {.kind = JobOutcome::Kind::done}, 2);
                co_await settling;
                ++claimed;
            }
        };
        std::vector<QCoro::Task<int>> running;
        for (const auto& desk : desks) {
            running.push_back(work(*desk));
        }
        int total = 0;
        for (auto& task : running) {
            total += blockingWait(std::move(task));
        }
        spent += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (total != kJobs) {
            state.SkipWithError("a job was claimed twice or not at all");
        }
    }
    state.counters["jobs_per_s"] =
        static_cast<double>(kJobs) * static_cast<double>(state.iterations()) / spent;
}

// A product one desk saves, until the other desk's catalogue service announces it (its ear on
// the server listens every 250 ms); the other desk's list then reloads (Server_ListReload).
void Server_SeenOnAnotherDesk(benchmark::State& state) {
    Catalogues& c = catalogues();
    auto other = blockingWait(AppDatabase::create(
        c.address, std::make_shared<FileKeyStore>(c.dir.filePath("credentials.key"))));
    CatalogService mine(*c.onServer);
    CatalogService theirs(*other);
    CatalogueListener ears(*other, theirs, std::make_shared<TimerScheduler>());
    ears.start();
    int heard = 0;
    QObject::connect(&theirs, &CatalogService::catalogChanged, [&heard] { ++heard; });
    int saved = 0;
    double slowest = 0;
    for (auto _ : state) {
        LocalProduct product;
        product.id = QStringLiteral("seen-%1").arg(++saved);
        product.sku = product.id;
        product.title = QStringLiteral("Seen elsewhere");
        product.price = 10;
        const int before = heard;
        QElapsedTimer clock;
        clock.start();
        blockingWait(mine.save(ProductDraft::of(product, {}), SavePolicy::replaceWithDraft));
        while (heard == before && clock.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        slowest = std::max(slowest, double(clock.nsecsElapsed()) / 1e6);
        if (heard == before) {
            state.SkipWithError("the other desk never heard of the product");
            break;
        }
    }
    state.counters["slowest_ms"] = slowest;
}

} // namespace

BENCHMARK(Server_SeenOnAnotherDesk)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(File_ListReload)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Server_ListReload)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(File_FindBySku)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(Server_FindBySku)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(Server_ClaimThroughput)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
