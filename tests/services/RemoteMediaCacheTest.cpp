#include "services/RemoteMediaCache.h"

#include "support/Await.h"
#include "support/FakeMarketplace.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::test;

TEST(RemoteMediaCache, TheExtensionComesFromThePathAndNeverNamesAFolder) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://cdn.example/p/shoe.jpeg", ".jpeg"},
        {"https://cdn.example/p/shoe.JPG?X-Amz-Signature=abc.def", ".JPG"},
        {"https://cdn.example/p/shoe.image", ".bin"},
        {"https://cdn.example/p/shoe", ".bin"},
        {"https://cdn.example/p/shoe.", ".bin"},
        {"https://cdn.example/p/shoe.j%5Cg", ".bin"},
        {"https://cdn.example/p/shoe.a b", ".bin"},
    };
    for (const auto& [url, extension] : cases) {
        EXPECT_EQ(remoteMediaExtension(url), extension) << url;
    }
}

TEST(RemoteMediaCache, CopiesTheFileOrGivesNothing) {
    FakeMarketplace market;
    const std::string url = market.addObject("a/shoe.jpeg", "image/jpeg", "JPEG");
    QTemporaryDir dir;
    const QString folder = dir.filePath("remote_cache");
    const auto path = await(cacheRemoteMedia(QString::fromStdString(url), "sku-photo-0", folder));
    ASSERT_TRUE(path);
    EXPECT_EQ(QFileInfo(*path).absolutePath(), QDir(folder).absolutePath());
    EXPECT_TRUE(QFileInfo(*path).fileName().startsWith("sku-photo-0-"));
    QFile file(*path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "JPEG");

    EXPECT_FALSE(await(cacheRemoteMedia(market.baseUrl() + "/files/missing.jpg", "x", folder)));
    EXPECT_FALSE(await(cacheRemoteMedia("ftp://host/a.jpg", "x", folder)));
    EXPECT_FALSE(await(cacheRemoteMedia("/etc/passwd", "x", folder)));
    // Nothing half-written stays behind.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1);
}
