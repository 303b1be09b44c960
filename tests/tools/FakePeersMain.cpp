// The stores and the vendor cloud this machine lacks, for walking the workstation by hand: a
// MARVU marketplace with a small catalogue and one product already listed, and the cloud's
// image recognition. Runs until interrupted.

#include "support/FakeCloud.h"
#include "support/FakeMarketplace.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <iostream>

using namespace tessivane::test;

namespace {

// Draws a blue disc on a pale ground and returns it as JPEG bytes. Only shapes are drawn, no text,
// because fonts need a QGuiApplication and this program has just a QCoreApplication.
std::string demoPhoto() {
    QImage image(768, 1024, QImage::Format_RGB32);
    image.fill(QColor(0xE3, 0xF2, 0xFD));
    QPainter painter(&image);
    painter.setBrush(QColor(0x21, 0x96, 0xF3));
    painter.drawEllipse(QPoint(384, 512), 250, 250);
    // Painting has to end before the image is saved.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes.toStdString();
}

// Fills the marketplace so that its parts refer to one another: the product's category 11, brand
// 5, size and color all appear in the lists set up first.
void seed(FakeMarketplace& market) {
    using Json = FakeStore::Json;
    // A parent of 0 marks a top category, so 11, 12 and 13 sit under 10. Names carry "&amp;" as
    // HTML text does, which lets a walk through the program show whether they are decoded.
    market.categories = Json::array({
        {{"id", 10}, {"name", "Clothing &amp; Apparel"}, {"parent", 0}},
        {{"id", 11}, {"name", "Shoes"}, {"parent", 10}},
        {{"id", 12}, {"name", "Vintage Jackets"}, {"parent", 10}},
        {{"id", 13}, {"name", "Bags"}, {"parent", 10}},
        {{"id", 20}, {"name", "Home &amp; Garden"}, {"parent", 0}},
    });
    market.sizes = Json::array({{{"name", "EU 42"}}, {{"name", "EU 43"}}});
    market.colors = Json::array({{{"name", "Forest Green"}}, {{"name", "Sand"}}});
    market.addBrand(5, "Northwind &amp; Co");
    market.addBrand(6, "Adidas");
    // Stored before the product, because the string returned here becomes the address of the
    // product's image.
    const std::string photo = market.addObject("demo/mv-100.jpg", "image/jpeg", demoPhoto());
    // Prices, weight and stock are given as strings, while the category and brand are numeric ids.
    market.addProduct("MV-100", {{"name", "Trail runner shoe"},
                                 {"short_description", "Light trail shoe, barely worn"},
                                 {"regular_price", "59.9"},
                                 {"sale_price", "44.5"},
                                 {"weight", "32"},
                                 {"stock_quantity", "3"},
                                 {"location_code", "B014"},
                                 {"size", "EU 42"},
                                 {"color", "Forest Green"},
                                 {"categories", Json::array({11})},
                                 {"brand", 5},
                                 {"images", Json::array({{{"src", photo}}})}});
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser options;
    options.setApplicationDescription(
        QStringLiteral("A fake MARVU marketplace and vendor cloud on the loopback address."));
    options.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Marketplace port (default 8443)."),
                                        QStringLiteral("port"), QStringLiteral("8443"));
    const QCommandLineOption cloudOption(QStringLiteral("cloud-port"),
                                         QStringLiteral("Cloud port (default 8444)."),
                                         QStringLiteral("port"), QStringLiteral("8444"));
    options.addOption(portOption);
    options.addOption(cloudOption);
    // Handles --help and unknown options by ending the program here, before either server is made.
    options.process(app);
    try {
        // Both servers are locals of this block, so they live until the event loop returns.
        FakeMarketplace market({}, options.value(portOption).toInt());
        seed(market);
        FakeCloud cloud(options.value(cloudOption).toInt());
        // The category and brand use a plain "&" where the marketplace's lists have "&amp;", so
        // they match only after decoding. The path "Clothing & Apparel > Bags" corresponds to
        // category 13 under 10. The judgement holds two lines, a title and a condition.
        cloud.setRecognition({{"judgement", "Canvas tote bag\nGood condition, light wear"},
                              {"desc", "Canvas tote bag with leather handles"},
                              {"category", "Clothing & Apparel > Bags"},
                              {"brand", "Northwind & Co"}});
        // Printed after both servers are made, so the addresses shown are the ones in use; the
        // closing endl flushes them before the loop starts.
        std::cout << "marketplace  " << market.baseUrl().toStdString()
                  << "  (seller@shop.example / pa55word!; SKU MV-100 is listed)\n"
                  << "cloud        " << cloud.baseUrl().toStdString()
                  << "  (start tessivane with TESSIVANE_CLOUD_API_URL set to it)\n"
                  << "Ctrl+C stops both." << std::endl;
        return QCoreApplication::exec();
    } catch (const std::exception& error) {
        // An exception during setup ends here with a message and exit code 1 instead of an abort.
        std::cerr << "tessivane-fake-peers: " << error.what() << '\n';
        return 1;
    }
}
