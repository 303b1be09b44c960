// The stores and the vendor cloud this machine lacks, for walking the workstation by hand: a
// MARVU marketplace with a small catalogue and one product already listed, a WooCommerce site,
// and the cloud's image recognition. Lines typed on its input are a buyer's doings at the stores
// ("order SKU [pieces]" and "cancel ID" / "refund ID" on the site, "buy SKU [pieces]" on the
// marketplace). Runs until interrupted.

#include "support/FakeCloud.h"
#include "support/FakeMarketplace.h"
#include "support/FakeWooCommerce.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <iostream>
#include <sstream>
#include <thread>

using namespace tessivane::test;

namespace {

// Draws the listed product's picture in memory and returns it as JPEG bytes, so the program needs
// no image file beside it. The circle is centred, (384, 512) being half of 768 by 1024, and its
// radius of 250 keeps it inside both edges.
std::string demoPhoto() {
    QImage image(768, 1024, QImage::Format_RGB32);
    image.fill(QColor(0xE3, 0xF2, 0xFD));
    QPainter painter(&image);
    painter.setBrush(QColor(0x21, 0x96, 0xF3));
    painter.drawEllipse(QPoint(384, 512), 250, 250);
    // The painter has to let go of the image before the image is encoded below.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes.toStdString();
}

// Fills the marketplace with its lists first and the product last, since the product refers to
// them by number or by name: category 11 is "Shoes" under 10, brand 5 is the first one added, and
// its size and colour repeat entries of the lists above.
void seed(FakeMarketplace& market) {
    using Json = FakeStore::Json;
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
    // Stored before the product, whose image entry needs the address this returns.
    const std::string photo = market.addObject("demo/mv-100.jpg", "image/jpeg", demoPhoto());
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

// One line a person typed, done at the stores; what it did is printed.
void act(const std::string& line, FakeMarketplace& market, FakeWooCommerce& site) {
    std::istringstream words(line);
    std::string verb;
    std::string what;
    long long pieces = 1;
    words >> verb >> what;
    // A missing or unreadable count means one piece. The reset is needed because a failed read of
    // a word stores 0: "order MV-100 two" would otherwise ask for 0 pieces, while "order MV-100 3"
    // keeps its 3.
    if (!(words >> pieces)) {
        pieces = 1;
    }
    if (verb == "order" && !what.empty()) {
        const long long id = site.orders().place({{what, pieces}});
        std::cout << "site order " << id << " placed: " << pieces << " x " << what << std::endl;
    } else if ((verb == "cancel" || verb == "refund") && !what.empty()) {
        // std::stoll throws when the word does not start with a number or is too large; the
        // reading loop in main() catches that, and no status is changed.
        site.orders().setStatus(std::stoll(what), verb == "cancel" ? "cancelled" : "refunded");
        std::cout << "site order " << what << ' ' << verb << "ed" << std::endl;
    } else if (verb == "buy" && !what.empty()) {
        // The buyer types a SKU but buy() takes the product's id, so the products are searched for
        // it. One without a "sku" compares as empty and cannot match, as the typed word is not
        // empty here.
        for (const auto& [id, product] : market.products()) {
            if (product.value("sku", std::string()) == what) {
                market.buy(id, static_cast<int>(pieces));
                std::cout << "marketplace: " << pieces << " x " << what << " bought" << std::endl;
                // Stops at the first match, which also keeps the "no product" line below from
                // being printed.
                return;
            }
        }
        std::cout << "marketplace: no product " << what << std::endl;
    } else if (!verb.empty()) {
        // Reached by an unknown verb and by a known one without its second word; a blank line
        // prints nothing.
        std::cout << "order SKU [pieces] | cancel ID | refund ID | buy SKU [pieces]" << std::endl;
    }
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
    const QCommandLineOption siteOption(QStringLiteral("site-port"),
                                        QStringLiteral("WooCommerce site port (default 8445)."),
                                        QStringLiteral("port"), QStringLiteral("8445"));
    options.addOption(portOption);
    options.addOption(cloudOption);
    options.addOption(siteOption);
    // Ends the program by itself after --help or an unknown option, so no fake is started then.
    options.process(app);
    try {
        // Text that is not a number turns into port 0 here, as toInt() does not report the
        // failure.
        FakeMarketplace market({}, options.value(portOption).toInt());
        seed(market);
        FakeWooCommerce site({}, options.value(siteOption).toInt());
        site.addTerm("categories", "Bags");
        FakeCloud cloud(options.value(cloudOption).toInt());
        // The answer names things the marketplace was seeded with: "Bags" lies under "Clothing &
        // Apparel", and "Northwind & Co" is a brand there. The ampersands are plain here, while
        // the seeded names carry them as "&amp;".
        cloud.setRecognition({{"judgement", "Canvas tote bag\nGood condition, light wear"},
                              {"desc", "Canvas tote bag with leather handles"},
                              {"category", "Clothing & Apparel > Bags"},
                              {"brand", "Northwind & Co"}});
        std::cout << "marketplace  " << market.baseUrl().toStdString()
                  << "  (seller@shop.example / pa55word!; SKU MV-100 is listed)\n"
                  << "woocommerce  " << site.baseUrl().toStdString() << "  (key "
                  << FakeWooCommerce::key << ", secret " << FakeWooCommerce::secret
                  << ", media login " << FakeWooCommerce::wpUser << " / "
                  << FakeWooCommerce::appPassword << ")\n"
                  << "cloud        " << cloud.baseUrl().toStdString()
                  << "  (start tessivane with TESSIVANE_CLOUD_API_URL set to it)\n"
                  << "Type \"order SKU\" to sell on the site, \"buy SKU\" on the marketplace; "
                     "Ctrl+C stops them all."
                  << std::endl;
        // The fakes lock their own state: a line is done on this thread as it comes.
        std::thread([&market, &site] {
            // Reading blocks, so it has a thread of its own, detached because nothing could wake
            // it to be joined. It borrows market and site from main()'s frame, which stay alive
            // while the event loop below runs. At the end of the input the loop ends and the fakes
            // go on serving.
            std::string line;
            while (std::getline(std::cin, line)) {
                try {
                    act(line, market, site);
                } catch (const std::exception&) {
                    // Caught for each line, so one bad line does not stop the next from being
                    // read; an exception leaving the thread would end the whole process.
                    std::cout << "not an order id: " << line << std::endl;
                }
            }
        }).detach();
        // Keeps the fakes alive: they are locals of this block and are destroyed once it is left.
        return QCoreApplication::exec();
    } catch (const std::exception& error) {
        std::cerr << "tessivane-fake-peers: " << error.what() << '\n';
        return 1;
    }
}
