// publishMany of products with three photos each against a MARVU marketplace on loopback,
// beside the bare HTTP exchanges the same publish needs (per product the SKU look-up, three
// presigns and uploads, the category list and the create): once through QNetworkAccessManager, the
// network layer the program stands on (`ratio`), once through cpp-httplib on one kept-alive
// connection, the floor of this machine (`ratio_floor`). The RSS counter is how much the process
// grew over the batch, which must not depend on the number of products.
#include "BenchTiming.h"
#include "LoopbackShop.h"
#include "core/BlockingWait.h"
#include "services/PublishService.h"

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <string>

using namespace tessivane;
using namespace tessivane::test;
using bench::kPhotos;
using bench::residentMegabytes;
using bench::shop;

namespace {

// Wall-clock means left by the raw benchmarks for the ratios; 0 means not measured. Each raw run
// overwrites its value, whatever its product count.
double qnamSecondsPerProduct = 0;
double httplibSecondsPerProduct = 0;

const char* kPresignBody = R"({"filename":"photo.jpg","filetype":"image/jpeg"})";

// The same requests through bare QNetworkAccessManager, one after another.
void Raw_QnamRoundTrips(benchmark::State& state) {
    const int products = static_cast<int>(state.range(0));
    qnamSecondsPerProduct =
        bench::secondsPerRun(state, [&] { bench::bareQnamPublishes(products); }) / products;
}

// The same requests through cpp-httplib on one kept-alive connection.
void Raw_HttplibRoundTrips(benchmark::State& state) {
    const QUrl base(shop().market.baseUrl());
    httplib::Client client(base.host().toStdString(), base.port());
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    const httplib::Headers auth{{"User-Cookie", FakeMarketplace::tokenFor("seller@shop.example")}};
    const std::string jpeg = shop().jpeg.toStdString();
    const int products = static_cast<int>(state.range(0));
    httplibSecondsPerProduct =
        bench::secondsPerRun(
            state,
            [&] {
                for (int i = 0; i < products; ++i) {
                    client.Get("/wp-json/marvu/v1/products/by-sku?sku=RAW-" + std::to_string(i),
                               auth);
                    std::string images;
                    for (int m = 0; m < kPhotos; ++m) {
                        const auto presign = client.Post("/wp-json/marvu/v1/s3/presigned-url", auth,
                                                         kPresignBody, "application/json");
                        const auto urls = nlohmann::json::parse(presign->body);
                        const QUrl upload(
                            QString::fromStdString(urls["upload_url"].get<std::string>()));
                        client.Put((upload.path() + "?" + upload.query()).toStdString(), jpeg,
                                   "image/jpeg");
                        images += R"({"src":")" + urls["file_url"].get<std::string>() + R"("},)";
                    }
                    client.Get("/wp-json/marvu/v1/categories");
                    images.pop_back();
                    client.Post("/wp-json/marvu/v1/products", auth,
                                R"({"name":"Jacket","status":"draft","images":[)" + images + "]}",
                                "application/json");
                }
            }) /
        products;
}

void Tessivane_PublishMany(benchmark::State& state) {
    const int products = static_cast<int>(state.range(0));
    double seconds = 0;
    double grown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QStringList ids = shop().products(products);
        const double before = residentMegabytes();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        PublishService publisher(*shop().db);
        const BatchPublishResult batch =
            blockingWait(publisher.publishMany(ids, false, L10n("en"), {}, {QStringLiteral("S")}));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        grown = std::max(grown, residentMegabytes() - before);
        if (batch.successCount() != products) {
            state.SkipWithError("a publish failed");
        }
    }
    const double perProduct = seconds / static_cast<double>(state.iterations()) / products;
    state.counters["ms_per_product"] = perProduct * 1000;
    state.counters["ratio"] = qnamSecondsPerProduct > 0 ? perProduct / qnamSecondsPerProduct : 0;
    state.counters["ratio_floor"] =
        httplibSecondsPerProduct > 0 ? perProduct / httplibSecondsPerProduct : 0;
    state.counters["rss_growth_mb"] = grown;
}

double singlySecondsPerProduct = 0;

// Seconds per product of publishing `count` fresh products to `stores` with one publishMany per
// entry of `actions` (each a list of stores).
double publishSeconds(benchmark::State& state, int count, const std::vector<QStringList>& actions) {
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QStringList ids = shop().products(count);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        PublishService publisher(*shop().db);
        for (const QStringList& stores : actions) {
            const BatchPublishResult batch =
                blockingWait(publisher.publishMany(ids, false, L10n("en"), {}, stores));
            if (batch.successCount() != count) {
                state.SkipWithError("a publish failed");
            }
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    return seconds / static_cast<double>(state.iterations()) / count;
}

// The same products to each of three stores, one store at a time.
void Tessivane_PublishThreeTimesSingly(benchmark::State& state) {
    singlySecondsPerProduct =
        publishSeconds(state, static_cast<int>(state.range(0)), {{"S"}, {"S2"}, {"S3"}});
    state.counters["ms_per_product"] = singlySecondsPerProduct * 1000;
}

// Three stores in one action: at most 1.2 times the three single publishes (`ratio`).
void Tessivane_PublishToThreeStores(benchmark::State& state) {
    const double perProduct =
        publishSeconds(state, static_cast<int>(state.range(0)), {{"S", "S2", "S3"}});
    state.counters["ms_per_product"] = perProduct * 1000;
    state.counters["ratio"] =
        singlySecondsPerProduct > 0 ? perProduct / singlySecondsPerProduct : 0;
}

} // namespace

BENCHMARK(Tessivane_PublishThreeTimesSingly)
    ->Arg(30)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Tessivane_PublishToThreeStores)
    ->Arg(30)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Raw_QnamRoundTrips)->Arg(50)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(Raw_HttplibRoundTrips)->Arg(50)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(Tessivane_PublishMany)
    ->Arg(50)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Raw_QnamRoundTrips)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Raw_HttplibRoundTrips)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Tessivane_PublishMany)
    ->Arg(200)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
