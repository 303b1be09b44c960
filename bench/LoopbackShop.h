#pragma once

// What the publishing benchmarks share: a catalogue with three MARVU marketplaces of the test
// suite on loopback, products to send to them, and the bare HTTP exchanges of one product's
// publish, the yardstick of the program's own sending.
#include "data/AppDatabase.h"
#include "support/FakeMarketplace.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace tessivane::bench {

// The photos of each product.
constexpr int kPhotos = 3;

// The process's resident set, in megabytes.
double residentMegabytes();

struct LoopbackShop {
    test::FakeMarketplace market;
    // Two more marketplaces, for publishing to three stores at once ("S", "S2", "S3").
    test::FakeMarketplace second;
    test::FakeMarketplace third;
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> db;
    QByteArray jpeg;

    LoopbackShop();
    // `count` fresh products, each with `photos` photos that have not been sent yet.
    QStringList products(int count, int photos = kPhotos);
    // The path of the photo every product shows.
    QString photoPath() const;
};

LoopbackShop& shop();

// The requests of publishing `products` products of kPhotos photos to the first marketplace (per
// product the SKU look-up, the presigns and uploads, the category list and the create), one after
// another through bare QNetworkAccessManager.
void bareQnamPublishes(int products);

} // namespace tessivane::bench
