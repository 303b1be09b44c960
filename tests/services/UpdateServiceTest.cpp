/*
 * Takes UpdateService through its whole course, from comparing versions and asking for an update
 * to downloading, verifying and starting the installer. Local HTTP servers play the cloud and the
 * download site, a temporary folder is the cache, and the launcher, scheduler and exit are
 * replaced by objects that record what was asked of them. An offer leads to a file path through
 * _destFile; downloads write there and leave a record in LocalPrefs once the digest matches.
 * AppConfig and LocalPrefs are shared by the whole process, so the fixture sets them up before a
 * test and puts the AppConfig values back afterwards.
 */
#include "services/UpdateService.h"

#include "core/AppConfig.h"
#include "core/AppError.h"
#include "core/LocalPrefs.h"
#include "services/VersionOrder.h"
#include "support/Await.h"
#include "support/HostTools.h"
#include "support/InstallerSite.h"
#include "support/ManualScheduler.h"
#include "support/RecordingLauncher.h"
#include "support/StaticFileServer.h"
#include "support/TestHttpServer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <mutex>

using namespace tessivane;
using namespace tessivane::test;

namespace {

const QString kSkipped = QStringLiteral("tessivane_update_skipped_version");
const QString kMeta = QStringLiteral("tessivane_update_cache_meta");

// A file that cannot be opened reads as empty, so a missing file and an empty one look the same to
// the caller.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed ASSERT leaves just this helper, not the calling test, which runs on with the failure
// recorded.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

class Updates : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cache.isValid());
        // TearDown restores these by position, so the order here and there must stay the same.
        saved = {AppConfig::version, AppConfig::cloudApiBaseUrl, AppConfig::vendorSiteUrl};
        AppConfig::version = "2.3.0";
        // A skipped version or a cache record from an earlier test would change what is offered or
        // downloaded.
        LocalPrefs::instance().remove(kSkipped);
        LocalPrefs::instance().remove(kMeta);
    }
    void TearDown() override {
        AppConfig::version = saved[0];
        AppConfig::cloudApiBaseUrl = saved[1];
        AppConfig::vendorSiteUrl = saved[2];
    }

    // The service is built on the first call and reused, so the platform counts on that call
    // alone: a test for another platform must name it before anything else asks for the service.
    UpdateService& service(const QString& platform = "windows") {
        if (!_service) {
            _service = std::make_unique<UpdateService>(
                UpdateService::Environment{.launcher = launcher,
                                           .scheduler = scheduler,
                                           .exit = [this](int code) { exits.push_back(code); },
                                           .cacheDir = cache.path(),
                                           .platform = platform});
        }
        return *_service;
    }

    // The digest is taken from the payload given here, not from what a site serves. Passing other
    // bytes than the site's makes an offer that must fail verification. Neither a minimum version
    // nor the force flag is set.
    AppUpdateInfo offer(const QString& latest, const QString& url, const QByteArray& payload) {
        AppUpdateInfo info;
        info.updateAvailable = true;
        info.latest = latest;
        info.url = url;
        info.sha256 = sha256Of(payload);
        return info;
    }

    QTemporaryDir cache;
    std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::vector<int> exits;
    QStringList saved;

private:
    // Declared last and therefore destroyed first, while the cache folder and the exits list that
    // its exit callback writes to still exist.
    std::unique_ptr<UpdateService> _service;
};

} // namespace

TEST(UpdateVersions, CompareSemverReadsNumbersOnly) {
    // Missing or non-numeric parts count as 0, so 1.2 equals v1.2.0 and 1.2.3-beta equals 1.2.3.
    // Digits after a dash or plus do count: 1.2.3-1 is newer than 1.2.3, and +7 is older than +10
    // because parts compare as numbers, not as text.
    const struct {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"v1.2.0", "1.2", 0},        {"1.10.0", "1.9.9", 1},  {"1.2.3", "1.2.3.1", -1},
        {"1.2.x", "1.2.0", 0},       {"1.2.3-1", "1.2.3", 1}, {"1.2.3-beta", "1.2.3", 0},
        {"v1.10", "1.9", 1},         {"V2", "1.99.99", 1},    {"", "0.0", 0},
        {"1.2.3+7", "1.2.3+10", -1}, {"2.0", "10.0", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compareVersions(c.a, c.b), c.expected) << c.a << " vs " << c.b;
        // Swapping the sides must flip the sign, which catches a comparison that treats a shorter
        // version differently on the left and on the right.
        EXPECT_EQ(compareVersions(c.b, c.a), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST(UpdateVersions, TheManifestIsReadMemberByMember) {
    const AppUpdateInfo full = AppUpdateInfo::fromJson(Json::parse(R"({
        "ok": true, "platform": "windows", "update_available": true, "latest": "2.4.0",
        "current": "2.3.0", "url": "/files/setup.exe", "sha256": "  ABCDEF01  ", "force": false,
        "min_supported": "2.0.0", "notes": "Faster labels"})"));
    EXPECT_TRUE(full.updateAvailable);
    EXPECT_EQ(full.latest, "2.4.0");
    EXPECT_EQ(full.current, QString("2.3.0"));
    EXPECT_EQ(full.url, "/files/setup.exe");
    // The digest is trimmed and put in lower case, so it can be compared directly with a computed
    // one.
    EXPECT_EQ(full.sha256, QString("abcdef01"));
    EXPECT_EQ(full.minSupported, QString("2.0.0"));
    EXPECT_EQ(full.notes, "Faster labels");
    EXPECT_FALSE(full.isForced());

    // A flag counts when it is a JSON boolean, so the text "true" leaves it off. A number given
    // for the version is taken as text, and a blank digest is the same as none.
    const AppUpdateInfo sparse = AppUpdateInfo::fromJson(Json::parse(
        R"({"update_available": "true", "force": "true", "latest": 3, "sha256": " "})"));
    EXPECT_FALSE(sparse.updateAvailable);
    EXPECT_FALSE(sparse.force);
    EXPECT_EQ(sparse.latest, "3");
    EXPECT_EQ(sparse.current, std::nullopt);
    EXPECT_EQ(sparse.url, "");
    EXPECT_EQ(sparse.sha256, std::nullopt);
    EXPECT_EQ(sparse.minSupported, std::nullopt);

    // With no current version in the manifest, the program's own is measured against the minimum:
    // 1.9.5 is below 2.0.0 and forces the update, while a minimum of 1.9.5 does not. A current
    // version in the manifest takes precedence, and a blank one forces nothing.
    AppConfig::version = "1.9.5";
    const struct {
        const char* json;
        bool forced;
    } forcing[] = {
        {R"({"force": true})", true},
        {R"({"force": "true"})", false},
        {R"({"min_supported": "2.0.0"})", true},
        {R"({"min_supported": "2.0.0", "current": "2.0.0"})", false},
        {R"({"min_supported": "  "})", false},
        {R"({"min_supported": "2.0.0", "current": " "})", false},
        {R"({"min_supported": "1.9.5"})", false},
    };
    for (const auto& c : forcing) {
        EXPECT_EQ(AppUpdateInfo::fromJson(Json::parse(c.json)).isForced(), c.forced) << c.json;
    }
}

TEST_F(Updates, ASkippedVersionIsNotOfferedAgainUnlessForced) {
    UpdateService& updates = service();
    AppUpdateInfo info = offer("2.4.0", "/files/setup.exe", "x");
    EXPECT_TRUE(updates.shouldPrompt(info));
    updates.skipVersion("2.4.0");
    EXPECT_EQ(updates.getSkippedVersion(), QString("2.4.0"));
    EXPECT_FALSE(updates.shouldPrompt(info));
    // Skipping covers one exact version: 2.4.1 is offered although 2.4.0 was turned down.
    EXPECT_TRUE(updates.shouldPrompt(offer("2.4.1", "/files/setup.exe", "x")));

    // The offer names no current version, so 1.9.5 is compared with the minimum of 2.0.0. That
    // makes the update forced, and a forced one overrides the skip.
    AppConfig::version = "1.9.5";
    info.minSupported = "2.0.0";
    EXPECT_TRUE(updates.shouldPrompt(info));
    updates.clearSkippedVersion();
    EXPECT_EQ(updates.getSkippedVersion(), std::nullopt);

    // Without an address there is nothing to install, so even this still forced offer stays
    // silent.
    info.url.clear();
    EXPECT_FALSE(updates.shouldPrompt(info));
    info = offer("2.4.0", "/x.exe", "x");
    info.updateAvailable = false;
    EXPECT_FALSE(updates.shouldPrompt(info));
}

TEST_F(Updates, TheCheckAsksForThisPlatformAndVersionAndSwallowsFailures) {
    TestHttpServer cloud;
    std::mutex mutex;
    std::vector<std::string> queries;
    std::string accept;
    std::string answer;
    int status = 200;
    cloud.server().Get(
        "/api/v1/site/app/update", [&](const httplib::Request& req, httplib::Response& res) {
            // The handler runs on a server thread while the test changes the answer, so both sides
            // take the lock.
            std::lock_guard lock(mutex);
            std::string query;
            // A parameter that was not sent is noted as a dash, which tells it apart from one sent
            // with an empty value.
            for (const char* name : {"platform", "current", "locale"}) {
                query += std::string(name) + "=" +
                         (req.has_param(name) ? req.get_param_value(name) : "-") + ";";
            }
            queries.push_back(query);
            accept = req.get_header_value("Accept");
            res.status = status;
            res.set_content(answer, "application/json");
        });
    AppConfig::cloudApiBaseUrl = cloud.baseUrl();
    UpdateService& updates = service("linux");

    answer = R"({"ok": true, "update_available": true, "latest": "2.4.0", "url": "/s.AppImage"})";
    const auto info = await(updates.checkForUpdate("es-MX"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->latest, "2.4.0");
    EXPECT_EQ(queries.back(), "platform=linux;current=2.3.0;locale=es-MX;");
    EXPECT_EQ(accept, "application/json");
    // An empty locale is left out of the query altogether.
    ASSERT_TRUE(await(updates.checkForUpdate("")));
    EXPECT_EQ(queries.back(), "platform=linux;current=2.3.0;locale=-;");

    // Each of these ends as no update rather than an error: a refusal by the service, an empty
    // body, JSON that is no object, a body that is no JSON, and an error status even though its
    // body announces an update.
    const struct {
        const char* body;
        int status;
    } nothing[] = {
        {R"({"ok": false, "update_available": true})", 200},
        {"", 200},
        {"[1, 2]", 200},
        {"<html>", 200},
        {R"({"update_available": true})", 503},
    };
    for (const auto& c : nothing) {
        {
            std::lock_guard lock(mutex);
            answer = c.body;
            status = c.status;
        }
        EXPECT_EQ(await(updates.checkForUpdate("en")), std::nullopt) << c.body;
    }
    // Nothing is expected to listen on port 1, so this covers a connection that fails before there
    // is any answer.
    AppConfig::cloudApiBaseUrl = "http://127.0.0.1:1";
    EXPECT_EQ(await(updates.checkForUpdate("en")), std::nullopt);
}

TEST_F(Updates, InstallerAddressesAndFileNames) {
    AppConfig::vendorSiteUrl = "https://www.tessivane.example//";
    // Relative addresses join the vendor site with exactly one slash, whatever the site address
    // ends in; absolute ones are just trimmed. The file is named after the version and the last
    // part of the path. Where that part is empty or has no extension, as in latest/ or
    // download?id=7, a fixed name is used.
    const struct {
        const char* url;
        const char* resolved;
        const char* file;
    } cases[] = {
        {"/dl/setup.exe", "https://www.tessivane.example/dl/setup.exe", "2.4.0_setup.exe"},
        {"dl/setup.exe", "https://www.tessivane.example/dl/setup.exe", "2.4.0_setup.exe"},
        {"  https://cdn.example/a/Tessivane.AppImage ", "https://cdn.example/a/Tessivane.AppImage",
         "2.4.0_Tessivane.AppImage"},
        {"https://cdn.example/latest/", "https://cdn.example/latest/",
         "2.4.0_tessivane-update.exe"},
        {"https://cdn.example/download?id=7", "https://cdn.example/download?id=7",
         "2.4.0_tessivane-update.exe"},
    };
    UpdateService& updates = service();
    for (const auto& c : cases) {
        EXPECT_EQ(UpdateService::resolveDownloadUri(c.url), c.resolved) << c.url;
        EXPECT_EQ(updates._destFile(offer("2.4.0", c.url, "")), QDir(cache.path()).filePath(c.file))
            << c.url;
    }
    // A version text from the network never leads the file out of the cache folder.
    const QString escaped = updates._destFile(offer("../../etc/x", "/setup.exe", ""));
    // Comparing the parent folder is enough: had the dots or slashes of the version survived, the
    // file would lie in some other folder.
    EXPECT_EQ(QFileInfo(escaped).absolutePath(), QFileInfo(cache.path()).absoluteFilePath());
}

TEST_F(Updates, AnInterruptedDownloadResumesWhereItBrokeOff) {
    InstallerSite site(randomBytes(400 * 1024));
    // 40 % of 409600 bytes is 163840, the size the partial file must have and the offset the
    // second request must ask for.
    const qint64 cut = site.data.size() * 4 / 10;
    UpdateService& updates = service();
    const AppUpdateInfo info = offer("2.4.0", site.url("setup.exe"), site.data);
    const QString dest = updates._destFile(info);

    // The line goes quiet at 40 % and the operator gives up (the dialog closes).
    site.holdAfter(cut);
    auto token = std::make_shared<HttpCancelToken>();
    // The cancel comes from inside the progress callback, once all bytes before the cut have been
    // reported, so the partial file has a known length.
    EXPECT_THROW(await(updates.downloadInstaller(info, token,
                                                 [&](qint64 received, qint64) {
                                                     if (received >= cut) {
                                                         token->cancel();
                                                     }
                                                 })),
                 HttpError);
    site.release();
    // Cancelling keeps the bytes already received but writes no cache record, since a record would
    // present the file as a finished installer.
    EXPECT_EQ(QFileInfo(dest).size(), cut);
    EXPECT_EQ(LocalPrefs::instance().read(kMeta), std::nullopt);

    std::vector<double> fractions;
    const QString file =
        await(updates.downloadInstaller(info, nullptr, [&](qint64 received, qint64 total) {
            fractions.push_back(double(received) / double(total));
        }));
    EXPECT_EQ(file, dest);
    EXPECT_EQ(readAll(file), site.data);
    // The first request carried no range; the second starts at byte 163840, so nothing is fetched
    // twice.
    EXPECT_EQ(site.ranges, (std::vector<std::string>{"", "bytes=" + std::to_string(cut) + "-"}));
    ASSERT_FALSE(fractions.empty());
    // Progress counts the bytes already on disk, so the resumed download starts at 0.4 or above
    // instead of dropping back to 0.
    EXPECT_GE(fractions.front(), 0.4);
    EXPECT_DOUBLE_EQ(fractions.back(), 1.0);
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
    // The record is compared as exact text, so the order of its members and the spacing matter as
    // well as the values.
    EXPECT_EQ(LocalPrefs::instance().read(kMeta),
              QString(R"({"version":"2.4.0","url":"%1","sha256":"%2","path":"%3","size":%4})")
                  .arg(info.url, *info.sha256, dest)
                  .arg(site.data.size()));

    // Once complete it comes from the cache, without a request.
    const int gets = site.getCount();
    EXPECT_EQ(await(updates.getCachedInstaller(info)), dest);
    EXPECT_EQ(await(updates.downloadInstaller(info, nullptr, {})), dest);
    EXPECT_EQ(site.getCount(), gets);
}

TEST_F(Updates, AConnectionThatBreaksOffLeavesOnlyATruePrefix) {
    InstallerSite site(randomBytes(300 * 1024));
    UpdateService& updates = service();
    const AppUpdateInfo info = offer("2.4.0", site.url("setup.exe"), site.data);
    const QString dest = updates._destFile(info);
    // However Qt ends a broken-off answer (an error, a silent resend, or a short "success"),
    // the download fails and the partial file stays a prefix of the installer, or resuming
    // would build a wrong file.
    for (int attempt = 0; attempt < 8; ++attempt) {
        QFile::remove(dest);
        site.breakAt = site.data.size() * 4 / 10;
        EXPECT_THROW(await(updates.downloadInstaller(info, nullptr, {})), HttpError)
            << "attempt " << attempt;
        const QByteArray partial = readAll(dest);
        // An empty or missing partial passes too, as the empty start of the data. What must not
        // appear is a byte that differs from the installer's at the same place.
        EXPECT_EQ(partial, site.data.left(partial.size())) << "attempt " << attempt;
        EXPECT_EQ(readAll(await(updates.downloadInstaller(info, nullptr, {}))), site.data);
        LocalPrefs::instance().remove(kMeta);
    }
}

TEST_F(Updates, ACheckOfTheCacheLeavesAnInstallerBeingWrittenAlone) {
    InstallerSite site(randomBytes(400 * 1024));
    const qint64 cut = site.data.size() / 2;
    UpdateService& updates = service();
    const AppUpdateInfo info = offer("2.4.0", site.url("setup.exe"), site.data);
    const QString dest = await(updates.downloadInstaller(info, nullptr, {}));
    // The cached installer was damaged: the next download replaces it, and half-way through
    // the dialog asks the cache again.
    ASSERT_TRUE(QFile::resize(dest, 1000));
    site.holdAfter(cut);
    // The check can be created only once the download is half-way, hence the optional. The
    // callback may run many times, and the test for an existing check keeps it to a single start.
    std::optional<QCoro::Task<std::optional<QString>>> check;
    auto downloading = updates.downloadInstaller(info, nullptr, [&](qint64 received, qint64) {
        if (received >= cut && !check) {
            check.emplace(updates.getCachedInstaller(info));
        }
    });
    // The task began when it was created and moves on while this wait runs the event loop. The
    // site holds the rest back, so the download cannot finish before the check is made.
    ASSERT_TRUE(QTest::qWaitFor([&] { return check.has_value(); }, 20000));
    // The unfinished file is reported as not cached. Deleting it here would pull it away from the
    // download, which must still end with the complete data below.
    EXPECT_EQ(await(std::move(*check)), std::nullopt);
    site.release();
    EXPECT_EQ(readAll(await(std::move(downloading))), site.data);
}

TEST_F(Updates, AServerThatIgnoresTheRangeGetsTheFileRewrittenFromTheStart) {
    // Python's own file server: it answers every request with the whole file.
    TESSIVANE_REQUIRE_TOOL("python3");
    QTemporaryDir web;
    const QByteArray payload = randomBytes(300 * 1024);
    writeFile(QDir(web.path()).filePath("setup.exe"), payload);
    StaticFileServer site(web.path());
    ASSERT_TRUE(site.isRunning());
    UpdateService& updates = service();
    const AppUpdateInfo info = offer("2.4.0", site.baseUrl() + "/setup.exe", payload);
    // A partial file that does not even match: appended to, it could never verify.
    writeFile(updates._destFile(info), QByteArray(1000, 'z'));

    std::vector<double> fractions;
    const QString file =
        await(updates.downloadInstaller(info, nullptr, [&](qint64 received, qint64 total) {
            fractions.push_back(double(received) / double(total));
        }));
    EXPECT_EQ(readAll(file), payload);
    ASSERT_FALSE(fractions.empty());
    // The 1000 discarded bytes must leave the count when the file is restarted; otherwise the last
    // fraction would be 308200 / 307200, a little over 1.
    EXPECT_DOUBLE_EQ(fractions.back(), 1.0);
}

TEST_F(Updates, APartialFileLongerThanTheInstallerOrARefusedRangeStartsOver) {
    InstallerSite site(randomBytes(100 * 1024));
    UpdateService& updates = service();
    // Longer than the size the server announces: no prefix of it, so it goes first.
    const AppUpdateInfo first = offer("2.4.0", site.url("setup.exe"), site.data);
    // 153600 bytes against an installer of 102400: the announced size alone shows that the file
    // cannot be resumed.
    writeFile(updates._destFile(first), QByteArray(150 * 1024, 'z'));
    EXPECT_EQ(readAll(await(updates.downloadInstaller(first, nullptr, {}))), site.data);
    // The oversized file was dropped before the request, which therefore asked for no range.
    EXPECT_EQ(site.ranges, std::vector<std::string>{""});

    // Without a size the server's 416 for the range tells it; once more from the start.
    site.headFails = true;
    // Another version means another file name, so the installer completed above is not found in
    // the cache.
    const AppUpdateInfo second = offer("2.5.0", site.url("setup.exe"), site.data);
    writeFile(updates._destFile(second), QByteArray(150 * 1024, 'z'));
    EXPECT_EQ(readAll(await(updates.downloadInstaller(second, nullptr, {}))), site.data);
    // The list goes on from the first download: then comes the range from 153600, which the server
    // refuses, and one more request for the whole file.
    EXPECT_EQ(site.ranges, (std::vector<std::string>{"", "bytes=153600-", ""}));
}

TEST_F(Updates, AFileThatFailsItsDigestIsDeleted) {
    InstallerSite site(randomBytes(64 * 1024));
    UpdateService& updates = service();
    AppUpdateInfo info = offer("2.4.0", site.url("setup.exe"), site.data);
    const QString dest = updates._destFile(info);

    // Complete in size but not in content: fetched again from the start.
    QByteArray tampered = site.data;
    // XOR with a value other than zero is certain to change the byte, while the length stays
    // right, so only the digest can reveal the damage.
    tampered[100] = char(tampered[100] ^ 0x5A);
    writeFile(dest, tampered);
    EXPECT_EQ(readAll(await(updates.downloadInstaller(info, nullptr, {}))), site.data);
    // A range starting at the end of a full-sized file would fetch nothing, so the single request
    // asks for the whole installer.
    EXPECT_EQ(site.ranges, std::vector<std::string>{""});

    // The manifest's digest does not match what the server sends, or there is none at all.
    LocalPrefs::instance().remove(kMeta);
    // A missing digest is treated like a wrong one: the download fails with the same code, and
    // neither the file nor a cache record remains.
    for (const std::optional<QString>& digest :
         {std::optional<QString>(sha256Of("other")), std::optional<QString>()}) {
        info.sha256 = digest;
        QFile::remove(dest);
        try {
            (void)await(updates.downloadInstaller(info, nullptr, {}));
            ADD_FAILURE() << "an installer without a matching digest was accepted";
        } catch (const AppError& error) {
            EXPECT_EQ(error.code(), "sha256_mismatch");
        }
        EXPECT_FALSE(QFile::exists(dest));
        EXPECT_EQ(LocalPrefs::instance().read(kMeta), std::nullopt);
    }
}

TEST_F(Updates, AnErrorAnswerNeverReachesThePartialFile) {
    InstallerSite site(randomBytes(1000));
    UpdateService& updates = service();
    // The digest plays no part here, since the 404 is turned down by its status before any content
    // counts.
    const AppUpdateInfo info = offer("2.4.0", site.http.baseUrl() + "/missing/setup.exe", "x");
    writeFile(updates._destFile(info), "partial");
    try {
        (void)await(updates.downloadInstaller(info, nullptr, {}));
        ADD_FAILURE() << "a 404 was taken for an installer";
    } catch (const HttpError& error) {
        EXPECT_EQ(error.status(), 404);
    }
    // Writing the error page into the file would spoil it for a later resume, so its bytes must be
    // untouched.
    EXPECT_EQ(readAll(updates._destFile(info)), "partial");
}

TEST_F(Updates, PrefetchDownloadsOncePerInstallerAndANewerOneSupersedesIt) {
    InstallerSite site(randomBytes(200 * 1024));
    UpdateService& updates = service();
    std::vector<std::optional<double>> stream;
    QObject::connect(&updates, &UpdateService::prefetchProgressStream,
                     [&](std::optional<double> fraction) { stream.push_back(fraction); });

    const AppUpdateInfo older = offer("2.4.0", site.url("old.exe"), site.data);
    const AppUpdateInfo newer = offer("2.4.1", site.url("new.exe"), site.data);
    // All four calls are made before the test waits for any. The second asks for the same
    // installer as the first, the third supersedes both with a newer one, and the plain download
    // of that newer one shares the transfer already under way.
    auto first = updates.prefetch(older);
    auto again = updates.prefetch(older);
    auto newest = updates.prefetch(newer);
    auto waiting = updates.downloadInstaller(newer, nullptr, {});
    // Being superseded is no error for those who wait on the older installer: they receive none.
    EXPECT_EQ(await(std::move(first)), std::nullopt);
    EXPECT_EQ(await(std::move(again)), std::nullopt);
    const auto file = await(std::move(newest));
    ASSERT_TRUE(file);
    EXPECT_EQ(await(std::move(waiting)), *file);
    EXPECT_EQ(readAll(*file), site.data);
    // One request serves both callers for the newer installer, and the older one never got as far
    // as fetching its file.
    EXPECT_EQ(site.getCount(), 1);
    EXPECT_FALSE(QFile::exists(updates._destFile(older)));

    // At least two empty values come before any fraction, and the finished download sends 1.0,
    // which makes three the minimum.
    ASSERT_GE(stream.size(), 3u);
    EXPECT_EQ(stream[0], std::nullopt);
    EXPECT_EQ(stream[1], std::nullopt);
    EXPECT_EQ(stream.back(), 1.0);
    EXPECT_EQ(updates.lastPrefetchProgress(), 1.0);

    // Nothing to fetch answers none at once.
    EXPECT_EQ(await(updates.prefetch(AppUpdateInfo{})), std::nullopt);
}

TEST_F(Updates, AFailedPrefetchSendsNone) {
    InstallerSite site(randomBytes(1000));
    UpdateService& updates = service();
    std::vector<std::optional<double>> stream;
    QObject::connect(&updates, &UpdateService::prefetchProgressStream,
                     [&](std::optional<double> fraction) { stream.push_back(fraction); });
    // The digest belongs to other bytes than the site sends. Where downloadInstaller throws,
    // prefetch answers none, and the progress goes back to none so that no half-filled bar is left
    // behind.
    EXPECT_EQ(await(updates.prefetch(offer("2.4.0", site.url("setup.exe"), "not it"))),
              std::nullopt);
    ASSERT_FALSE(stream.empty());
    EXPECT_EQ(stream.back(), std::nullopt);
    EXPECT_EQ(updates.lastPrefetchProgress(), std::nullopt);
}

TEST_F(Updates, OnlyAVerifiedInstallerIsStartedAndTheProgramThenEnds) {
    InstallerSite site(randomBytes(4096));
    UpdateService& updates = service();
    // The file has to come from a real download, because one that was merely placed in the folder
    // is refused further down.
    const QString file = await(
        updates.downloadInstaller(offer("2.4.0", site.url("setup.exe"), site.data), nullptr, {}));

    launcher->succeeds = false;
    try {
        await(updates.installAndRestart(file));
        ADD_FAILURE() << "a refused start passed";
    } catch (const AppError& error) {
        EXPECT_EQ(error.code(), "installer_start_failed");
    }
    // A start that failed must not schedule the exit, or the program would close with no installer
    // running.
    EXPECT_TRUE(scheduler->pending.empty());

    launcher->succeeds = true;
    await(updates.installAndRestart(file));
    // The launcher notes refused attempts too, so the second step is the successful one.
    ASSERT_EQ(launcher->steps.size(), 2u);
    EXPECT_EQ(launcher->steps.back(), installerLaunchStep(file, "windows"));
    ASSERT_EQ(scheduler->pending.size(), 1u);
    EXPECT_EQ(scheduler->pending[0].delay, std::chrono::milliseconds(400));
    // The exit waits for the 400 ms timer, and running the scheduler by hand shows that the
    // program does not end before it.
    EXPECT_TRUE(exits.empty());
    scheduler->runAll();
    EXPECT_EQ(exits, std::vector<int>{0});

    // Changed after it was verified: it is not run.
    writeFile(file, "MZ tampered");
    EXPECT_THROW(await(updates.installAndRestart(file)), AppError);
    // The proper content is put back first, so the next refusal is due to the path alone:
    // other.exe was never downloaded.
    writeFile(file, site.data);
    EXPECT_THROW(await(updates.installAndRestart(QDir(cache.path()).filePath("other.exe"))),
                 AppError);
    // Still the two steps from before, so neither refused file reached the launcher.
    EXPECT_EQ(launcher->steps.size(), 2u);
}

TEST(UpdateLaunch, EachPlatformStartsTheInstallerItsOwnWay) {
    using Kind = LaunchStep::Kind;
    const QStringList silent{"/VERYSILENT", "/SUPPRESSMSGBOXES", "/NORESTART", "/CLOSEAPPLICATIONS",
                             "/FORCECLOSEAPPLICATIONS"};
    // The platform matters as well as the extension: an .exe is run silently on Windows, even when
    // written .EXE, but handed to the desktop on Linux. An AppImage is made executable before it
    // runs, since a downloaded file lacks that permission.
    const struct {
        const char* file;
        const char* platform;
        LaunchStep step;
    } cases[] = {
        {"C:/t/2.4.0_Setup.EXE",
         "windows",
         {.program = "C:/t/2.4.0_Setup.EXE", .arguments = silent}},

        {"/tmp/t/2.4.0_Tessivane.AppImage",
         "linux",
         {.program = "/tmp/t/2.4.0_Tessivane.AppImage", .makeExecutable = true}},
        {"/tmp/t/2.4.0_tessivane.deb",
         "linux",
         {.kind = Kind::openWithDesktop, .target = "/tmp/t/2.4.0_tessivane.deb"}},
        {"/tmp/t/2.4.0_setup.exe",
         "linux",
         {.kind = Kind::openWithDesktop, .target = "/tmp/t/2.4.0_setup.exe"}},
        {"/tmp/t/2.4.0_Tessivane.dmg",
         "macos",
         {.kind = Kind::openWithDesktop, .target = "/tmp/t/2.4.0_Tessivane.dmg"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(installerLaunchStep(c.file, c.platform), c.step) << c.file;
    }
    // The start command of cmd takes a first quoted argument as the window title, so the address
    // has to come after an argument that fills that place.
    EXPECT_EQ(webOpenStep("https://www.tessivane.example", "windows"),
              (LaunchStep{.kind = Kind::runAndWait,
                          .program = "cmd",
                          .arguments = {"/c", "start", "", "https://www.tessivane.example"}}));

    // cmd reads its own command line: its metacharacters in a file's name are made plain (an
    // argument with a space is quoted, which does the same); what cmd would read even quoted,
    // or what is no file at all, goes to the desktop instead.
    QTemporaryDir dir;
    // The files must really exist, because a path with no file behind it is not passed to cmd.
    const auto made = [&](const QString& name) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return file.fileName();
    };
    const QString msi = made("2.4.0_setup.msi");
    const QString amp = made("a&calc.mp4");
    const QString spaced = made("a & b (1).mp4");
    const QString percent = made("a%PATH%.mp4");
    const auto cmd = [](const QString& argument, Kind kind) {
        return LaunchStep{
            .kind = kind, .program = "cmd", .arguments = {"/c", "start", "", argument}};
    };
    EXPECT_EQ(installerLaunchStep(msi, "windows"), cmd(msi, Kind::startDetached));
    // A caret makes the ampersand plain. Without it cmd would end the command at "a" and run
    // calc.mp4 as a second one.
    EXPECT_EQ(webOpenStep(amp, "windows"), cmd(dir.filePath("a^&calc.mp4"), Kind::runAndWait));
    // This name has spaces and is therefore quoted when the command line is built; inside quotes a
    // caret would be kept as part of the name, so none is added.
    EXPECT_EQ(webOpenStep(spaced, "windows"), cmd(spaced, Kind::runAndWait));
    EXPECT_EQ(webOpenStep("https://x.example/?a=1&b=2", "windows"),
              cmd("https://x.example/?a=1^&b=2", Kind::runAndWait));
    // Percent signs are expanded by cmd even between quotes, so a%PATH%.mp4 cannot be passed to it
    // unchanged. The others name no existing file as a plain path, and file addresses are not
    // treated like web ones.
    for (const QString& other : {percent, dir.filePath("missing.mp4"), QString("C:/t/x&y.msi"),
                                 QString("file:///etc/passwd")}) {
        EXPECT_EQ(webOpenStep(other, "windows"),
                  (LaunchStep{.kind = Kind::openWithDesktop, .target = other}))
            << other.toStdString();
    }
    // Outside cmd nothing needs escaping, so on Linux the address goes to the desktop as it is.
    EXPECT_EQ(
        webOpenStep("https://www.tessivane.example", "linux"),
        (LaunchStep{.kind = Kind::openWithDesktop, .target = "https://www.tessivane.example"}));
}
