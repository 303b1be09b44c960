/*
 * Sets up one catalogue database with three loopback marketplaces and a sample photo, and sends
 * bare HTTP publishes to the first marketplace for comparison. The fixture is built once, on the
 * first call to the accessor, and every later caller shares its database, temporary folder and
 * photo bytes. Products are added to that database on request, while the bare exchanges skip it
 * and take only the marketplace's address and the photo bytes from the fixture.
 */
#include "LoopbackShop.h"

#include "core/BlockingWait.h"
#include "core/platform/FileKeyStore.h"

#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUuid>

#include <fstream>
#include <string>

namespace tessivane::bench {

using test::FakeMarketplace;

// The second number in statm is the resident page count, converted here at 4096 bytes a page:
// 25600 pages give 100 MB. If the file can't be read, the result is 0.
double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * 4096 / (1024 * 1024);
}

LoopbackShop::LoopbackShop() {
    db = blockingWait(
        AppDatabase::create(dir.filePath("tessivane.db"),
                            std::make_shared<FileKeyStore>(dir.filePath("credentials.key"))));
    const std::string token = FakeMarketplace::tokenFor("seller@shop.example");
    for (const auto& [id, store] :
         {std::pair{"S", &market}, std::pair{"S2", &second}, std::pair{"S3", &third}}) {
        store->setLean(true);
        // The name matches the category that products() gives each product.
        store->categories = R"([{"id":3,"name":"Jackets","parent":0}])"_json;
        blockingWait(db->insertStore(
            {.id = id,
             .platform = StorePlatform::marvu,
             .label = id,
             .baseUrl = store->baseUrl(),
             .credentialsJson = QString::fromStdString(
                 R"({"username":"seller@shop.example","password":"pa55word!","token":")" + token +
                 R"("})"),
             .createdAt = 1}));
    }
    QImage image(768, 1024, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    // The photo is written, closed so that its buffered bytes reach the disk, then read back. That
    // way jpeg holds exactly the bytes of the file the product media point to.
    QFile file(photoPath());
    file.open(QIODevice::WriteOnly);
    image.save(&file, "JPG", 90);
    file.close();
    QFile read(photoPath());
    read.open(QIODevice::ReadOnly);
    jpeg = read.readAll();
}

QString LoopbackShop::photoPath() const {
    return dir.filePath("photo.jpg");
}

// Each call adds new rows under fresh UUIDs, so products from earlier calls stay in the database.
// The ids come back in creation order.
QStringList LoopbackShop::products(int count, int photos) {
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
        for (int m = 0; m < photos; ++m) {
            // The media id is the product id followed by the photo's index, which keeps it
            // distinct across products sharing one file. The index is also the sort order.
            media.append({id + QString::number(m), id, "photo", photoPath(), {}, m});
        }
        blockingWait(db->replaceMediaForProduct(id, media));
        ids << id;
    }
    return ids;
}

LoopbackShop& shop() {
    static LoopbackShop s;
    return s;
}

void bareQnamPublishes(int products) {
    static const QByteArray presignBody = R"({"filename":"photo.jpg","filetype":"image/jpeg"})";
    QNetworkAccessManager manager;
    const QString base = shop().market.baseUrl();
    const QByteArray token =
        QByteArray::fromStdString(FakeMarketplace::tokenFor("seller@shop.example"));
    // Sends one request and spins a local event loop until the reply finishes, so requests never
    // overlap.
    const auto exchange = [&](const QByteArray& method, const QUrl& url, const QByteArray& body,
                              const QByteArray& type, bool auth) {
        QNetworkRequest request(url);
        if (!type.isEmpty()) {
            request.setRawHeader("Content-Type", type);
        }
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
    // With three photos a product costs nine requests: one look-up, three presigns, three uploads,
    // the category list and the create.
    for (int i = 0; i < products; ++i) {
        exchange("GET",
                 QUrl(base + "/wp-json/marvu/v1/products/by-sku?sku=RAW-" + QString::number(i)), {},
                 {}, true);
        QByteArray images;
        for (int m = 0; m < kPhotos; ++m) {
            const auto urls = nlohmann::json::parse(
                exchange("POST", QUrl(base + "/wp-json/marvu/v1/s3/presigned-url"), presignBody,
                         "application/json", true)
                    .toStdString());
            exchange("PUT", QUrl(QString::fromStdString(urls["upload_url"].get<std::string>())),
                     shop().jpeg, "image/jpeg", false);
            // upload_url receives the bytes, while file_url is what the product refers to.
            images += R"({"src":")" + QByteArray::fromStdString(urls["file_url"]) + R"("},)";
        }
        exchange("GET", QUrl(base + "/wp-json/marvu/v1/categories"), {}, {}, false);
        // Drops the comma left after the last image, which would make the JSON array invalid.
        images.chop(1);
        exchange("POST", QUrl(base + "/wp-json/marvu/v1/products"),
                 R"({"name":"Jacket","status":"draft","images":[)" + images + "]}",
                 "application/json", true);
    }
}

} // namespace tessivane::bench
