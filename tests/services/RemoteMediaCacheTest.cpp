/*
 * Exercises the download of remote pictures into a cache folder, using local servers that answer
 * well, too large or too slowly. A call gives the path of a finished file or an empty result, and
 * a failed one must leave no file behind, so the tests check both the result and the folder.
 */
#include "services/RemoteMediaCache.h"

#include "support/Await.h"
#include "support/FakeMarketplace.h"
#include "support/TestHttpServer.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace tessivane;
using namespace tessivane::test;
using namespace std::chrono_literals;

namespace {

// Used where the download must fail for some reason other than its size or duration.
const DownloadLimits kAny = DownloadLimits::picture();

} // namespace

TEST(RemoteMediaCache, TheExtensionComesFromThePathAndNeverNamesAFolder) {
    // Only the path counts: the dot in "abc.def" belongs to the query and must not yield ".def".
    // Case is kept, and an ending that does not qualify becomes ".bin". "%5C" is an encoded
    // backslash, a folder separator on Windows, so it must not reach the file name.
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
    const auto path = await(cacheRemoteMedia(QString::fromStdString(url), "sku-photo-0", folder,
                                             DownloadLimits::picture()));
    ASSERT_TRUE(path);
    EXPECT_EQ(QFileInfo(*path).absolutePath(), QDir(folder).absolutePath());
    // The caller's name is only a prefix; the cache adds a further part after the hyphen.
    EXPECT_TRUE(QFileInfo(*path).fileName().startsWith("sku-photo-0-"));
    QFile file(*path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "JPEG");

    EXPECT_FALSE(
        await(cacheRemoteMedia(market.baseUrl() + "/files/missing.jpg", "x", folder, kAny)));
    // Addresses that are not HTTP are refused, including a plain local path.
    EXPECT_FALSE(await(cacheRemoteMedia("ftp://host/a.jpg", "x", folder, kAny)));
    EXPECT_FALSE(await(cacheRemoteMedia("/etc/passwd", "x", folder, kAny)));
    // Nothing half-written stays behind.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1);
}

TEST(RemoteMediaCache, AnAnswerBeyondItsLimitsLeavesNothing) {
    TestHttpServer server;
    // Announced too large; brought too large without announcing it; trickling for ever.
    server.server().Get("/announced", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(5000, 'a'), "image/jpeg");
    });
    server.server().Get("/chunked", [](const httplib::Request&, httplib::Response& res) {
        // The provider never marks the end, so the stream goes on until the client hangs up. The
        // limit of 4000 bytes is passed with the fifth chunk.
        res.set_chunked_content_provider("image/jpeg", [](size_t, httplib::DataSink& sink) {
            const std::string chunk(1000, 'c');
            return sink.write(chunk.data(), chunk.size());
        });
    });
    server.server().Get("/trickle", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("image/jpeg", [](size_t, httplib::DataSink& sink) {
            // One byte every 20 ms makes about 15 bytes in 300 ms, far below the size limit, so
            // only the deadline can end this download.
            std::this_thread::sleep_for(20ms);
            return sink.write("t", 1);
        });
    });
    QTemporaryDir dir;
    const QString folder = dir.filePath("remote_cache");
    const DownloadLimits small{.maxBytes = 4000, .deadline = 300ms};
    for (const char* path : {"/announced", "/chunked", "/trickle"}) {
        EXPECT_FALSE(await(cacheRemoteMedia(server.baseUrl() + path, "x", folder, small))) << path;
    }
    // Hidden files are listed too, so a partial file under a dotted name would also be noticed.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 0);
    // Within the limits the same server is fine.
    EXPECT_TRUE(await(cacheRemoteMedia(server.baseUrl() + "/announced", "x", folder,
                                       {.maxBytes = 5000, .deadline = 5s})));
}
