// publishMany of products with three photos each against a MARVU marketplace on loopback,
// beside the bare HTTP exchanges the same publish needs (per product the SKU look-up, three
// presigns and uploads, the category list and the create): once through QNetworkAccessManager, the
// network layer the program stands on (`ratio`), once through cpp-httplib on one kept-alive
// connection, the floor of this machine (`ratio_floor`). The RSS counter is how much the process
// grew over the batch, which must not depend on the number of products.
#include "BenchTiming.h"
#include "core/BlockingWait.h"
#include "core/platform/FileKeyStore.h"
#include "data/AppDatabase.h"
#include "services/PublishService.h"
#include "support/FakeMarketplace.h"

#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>
#include <fstream>
#include <httplib.h>
#include <memory>
#include <string>

using namespace tessivane;
using namespace tessivane::test;

namespace {

constexpr int kPhotos = 3;

double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * 4096 / (1024 * 1024);
}

struct Shop {
    FakeMarketplace market;
    // Two more marketplaces, for publishing to three stores at once.
    FakeMarketplace second;
    FakeMarketplace third;
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> db;
    QByteArray jpeg;

    Shop() {
        db = blockingWait(
            AppDatabase::create(dir.filePath("tessivane.db"),
                                std::make_shared<FileKeyStore>(dir.filePath("credentials.key"))));
        const std::string token = FakeMarketplace::tokenFor("seller@shop.example");
        for (const auto& [id, store] :
             {std::pair{"S", &market}, std::pair{"S2", &second}, std::pair{"S3", &third}}) {
            store->setLean(true);
            store->categories = R"([{"id":3,"name":"Jackets","parent":0}])"_json;
            blockingWait(db->insertStore(
                {.id = id,
                 .platform = StorePlatform::marvu,
                 .label = id,
                 .baseUrl = store->baseUrl(),
                 .credentialsJson = QString::fromStdString(
                     R"({"username":"seller@shop.example","password":"pa55word!","token":")" +
                     token + R"("})"),
                 .createdAt = 1}));
        }
        QImage image(768, 1024, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QFile file(dir.filePath("photo.jpg"));
        file.open(QIODevice::WriteOnly);
        image.save(&file, "JPG", 90);
        file.close();
        QFile read(dir.filePath("photo.jpg"));
        read.open(QIODevice::ReadOnly);
        jpeg = read.readAll();
    }

    // `count` fresh products, each with three photos that have not been sent yet.
    QStringList products(int count) {
        QStringList ids;
        for (int i = 0; i < count; ++i) {
            const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            LocalProduct p;
            p.id = id;
            p.sku = "SKU-" + id.left(8);
            p.title = "Jacket " + QString::number(i);
            p.category = "Jackets";
            p.price = 20;
            p.status = ProductStatus::ready;
            p.createdAt = p.updatedAt = 1;
            blockingWait(db->upsertProduct(p));
            QList<LocalMedia> media;
            for (int m = 0; m < kPhotos; ++m) {
                media.append(
                    {id + QString::number(m), id, "photo", dir.filePath("photo.jpg"), {}, m});
            }
            blockingWait(db->replaceMediaForProduct(id, media));
            ids << id;
        }
        return ids;
    }
};

Shop& shop() {
    static Shop s;
    return s;
}

double qnamSecondsPerProduct = 0;
double httplibSecondsPerProduct = 0;

const char* kPresignBody = R"({"filename":"photo.jpg","filetype":"image/jpeg"})";

// The same requests through bare QNetworkAccessManager, one after another.
void Raw_QnamRoundTrips(benchmark::State& state) {
    QNetworkAccessManager manager;
    const QString base = shop().market.baseUrl();
    const QByteArray token =
        QByteArray::fromStdString(FakeMarketplace::tokenFor("seller@shop.example"));
    const auto exchange = [&](const QByteArray& method, const QUrl& url, const QByteArray& body,
                              const QByteArray& type, bool auth) {
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, type);
        if (auth) {
            request.setRawHeader("User-Cookie", token);
        }
        QNetworkReply* reply = manager.sendCustomRequest(request, method, body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const QByteArray answer = reply->readAll();
        reply->deleteLater();
        return answer;
    };
    const int products = static_cast<int>(state.range(0));
    qnamSecondsPerProduct =
        bench::secondsPerRun(
            state,
            [&] {
                for (int i = 0; i < products; ++i) {
                    exchange("GET",
                             QUrl(base + "/wp-json/marvu/v1/products/by-sku?sku=RAW-" +
                                  QString::number(i)),
                             {}, {}, true);
                    QByteArray images;
                    for (int m = 0; m < kPhotos; ++m) {
                        const auto urls = nlohmann::json::parse(
                            exchange("POST", QUrl(base + "/wp-json/marvu/v1/s3/presigned-url"),
                                     kPresignBody, "application/json", true)
                                .toStdString());
                        exchange(
                            "PUT",
                            QUrl(QString::fromStdString(urls["upload_url"].get<std::string>())),
                            shop().jpeg, "image/jpeg", false);
                        images +=
                            R"({"src":")" + QByteArray::fromStdString(urls["file_url"]) + R"("},)";
                    }
                    exchange("GET", QUrl(base + "/wp-json/marvu/v1/categories"), {}, {}, false);
                    images.chop(1);
                    exchange("POST", QUrl(base + "/wp-json/marvu/v1/products"),
                             R"({"name":"Jacket","status":"draft","images":[)" + images + "]}",
                             "application/json", true);
                }
            }) /
        products;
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
