// The sales sync on loopback: reading the orders of a WooCommerce site 100 a page and recording
// their sales beside the bare requests of the same pages through QNetworkAccessManager (`ratio`,
// at most 1.5); and how much the process grows over syncs of 1 000 and 10 000 orders after a
// warm-up (`rss_growth_mb`, which must not grow with the number of orders).
#include "LoopbackShop.h"
#include "core/BlockingWait.h"
#include "core/platform/FileKeyStore.h"
#include "data/AppDatabase.h"
#include "services/SalesSync.h"
#include "support/FakeWooCommerce.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

using namespace tessivane;

namespace {

// A site whose orders each sell one piece of one catalogue product.
test::FakeWooCommerce& site() {
    static test::FakeWooCommerce s;
    static const bool lean = [] {
        s.setLean(true);
        return true;
    }();
    benchmark::DoNotOptimize(lean);
    return s;
}

// Orders "SALE-0" … placed so far.
int& placed() {
    static int count = 0;
    return count;
}

void placeOrders(int count) {
    for (; placed() < count; ++placed()) {
        site().orders().place({{"SALE-" + std::to_string(placed()), 1}});
    }
}

// A fresh catalogue with the site and a product of stock 1 for each of the first `count` orders.
struct Catalogue {
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> db;
    StoreConnection store;

    explicit Catalogue(int count) {
        db = blockingWait(
            AppDatabase::create(dir.filePath("tessivane.db"),
                                std::make_shared<FileKeyStore>(dir.filePath("credentials.key"))));
        store = {.id = "w",
                 .platform = StorePlatform::woocommerce,
                 .label = "Site",
                 .baseUrl = site().baseUrl(),
                 .credentialsJson =
                     QString(R"({"consumer_key":"%1","consumer_secret":"%2"})")
                         .arg(test::FakeWooCommerce::key, test::FakeWooCommerce::secret),
                 .createdAt = 1};
        blockingWait(db->insertStore(store));
        for (int i = 0; i < count; ++i) {
            LocalProduct p{.id = QStringLiteral("p%1").arg(i),
                           .sku = QStringLiteral("SALE-%1").arg(i),
                           .title = QStringLiteral("Item")};
            blockingWait(db->upsertProduct(p));
        }
    }

    SalesReport sync() const { return blockingWait(SalesSync(*db).syncStore(store)); }
};

// The requests of reading every page of orders, one after another, bodies read and dropped.
void barePages(int orders) {
    QNetworkAccessManager manager;
    const int pages = (orders + 99) / 100;
    for (int page = 1; page <= pages; ++page) {
        QUrl url(site().baseUrl() + "/wp-json/wc/v3/orders");
        QUrlQuery query;
        query.addQueryItem("consumer_key", test::FakeWooCommerce::key);
        query.addQueryItem("consumer_secret", test::FakeWooCommerce::secret);
        query.addQueryItem("modified_after", "1969-12-31T23:55:00");
        query.addQueryItem("dates_are_gmt", "true");
        query.addQueryItem("per_page", "100");
        query.addQueryItem("page", QString::number(page));
        query.addQueryItem("orderby", "id");
        query.addQueryItem("order", "asc");
        url.setQuery(query);
        QNetworkReply* reply = manager.get(QNetworkRequest(url));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        benchmark::DoNotOptimize(reply->readAll());
        reply->deleteLater();
    }
}

void Sales_SyncBesideBareRequests(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    placeOrders(count);
    std::chrono::duration<double> bare{0};
    std::chrono::duration<double> synced{0};
    for (auto _ : state) {
        state.PauseTiming();
        const Catalogue catalogue(count);
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        barePages(count);
        bare += std::chrono::steady_clock::now() - start;
        start = std::chrono::steady_clock::now();
        const SalesReport report = catalogue.sync();
        synced += std::chrono::steady_clock::now() - start;
        if (report.sold.size() != count) {
            state.SkipWithError("a sale was not recorded");
        }
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["bare_ms"] = bare.count() / runs * 1000;
    state.counters["sync_ms"] = synced.count() / runs * 1000;
    state.counters["ratio"] = synced.count() / bare.count();
}

void Sales_Memory(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    placeOrders(count);
    // What is made once (connections, caches) is made first.
    static const bool warm = [] {
        placeOrders(100);
        return Catalogue(100).sync().sold.size() == 100;
    }();
    benchmark::DoNotOptimize(warm);
    double grown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const Catalogue catalogue(count);
        const double before = bench::residentMegabytes();
        state.ResumeTiming();
        const SalesReport report = catalogue.sync();
        grown = std::max(grown, bench::residentMegabytes() - before);
        benchmark::DoNotOptimize(report);
    }
    state.counters["rss_growth_mb"] = grown;
}

} // namespace

BENCHMARK(Sales_SyncBesideBareRequests)
    ->Arg(10000)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Sales_Memory)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Sales_Memory)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
