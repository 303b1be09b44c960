/*
 * Runs the update command against two local servers: one answers the manifest request, the other
 * serves the installer that the manifest points to. The fixture redirects the temporary folder,
 * the app version and the cloud address, which are process-wide, and puts them back afterwards. A
 * test calls announce() first, because the manifest is empty until then, and then checks the exit
 * code, the output and the file on disk.
 */
#include "cli/UpdateCommand.h"

#include "core/AppConfig.h"
#include "core/LocalPrefs.h"
#include "core/PreferenceStore.h"
#include "core/platform/PlatformName.h"
#include "support/CliRun.h"
#include "support/InstallerSite.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace tessivane;
using namespace tessivane::test;

namespace {

class UpdateCommand : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.isValid());
        for (const char* name : kTempVariables) {
            // Saved in the order of kTempVariables, since TearDown() pairs the two by index.
            savedTemp.append(qgetenv(name));
            qputenv(name, QFile::encodeName(QDir::toNativeSeparators(temp.path())));
        }
        saved = {AppConfig::version, AppConfig::cloudApiBaseUrl};
        AppConfig::version = "2.3.0";
        AppConfig::cloudApiBaseUrl = cloud.baseUrl();
        openPreferenceStore()->clear();
        // A skipped version or cached download left by an earlier test would change what the
        // command reports.
        LocalPrefs::instance().remove("tessivane_update_skipped_version");
        LocalPrefs::instance().remove("tessivane_update_cache_meta");
        cloud.server().Get("/api/v1/site/app/update",
                           [this](const httplib::Request& req, httplib::Response& res) {
                               // cpp-httplib calls handlers on its own threads, while announce()
                               // writes the manifest from the test's thread, so both take the
                               // mutex.
                               std::lock_guard lock(mutex);
                               platform = req.get_param_value("platform");
                               res.set_content(manifest, "application/json");
                           });
    }
    void TearDown() override {
        for (qsizetype i = 0; i < savedTemp.size(); ++i) {
            // qgetenv() gives a null array for a variable that was not set. Writing that back
            // would leave it set but empty, so it is unset instead.
            if (savedTemp[i].isNull()) {
                qunsetenv(kTempVariables[i]);
            } else {
                qputenv(kTempVariables[i], savedTemp[i]);
            }
        }
        AppConfig::version = saved[0];
        AppConfig::cloudApiBaseUrl = saved[1];
    }
    // Offers 2.4.0 to an installed 2.3.0. The digest is a parameter so that a test can announce
    // one that does not fit the served bytes.
    void announce(const QString& digest) {
        std::lock_guard lock(mutex);
        manifest = QStringLiteral(R"({"ok": true, "update_available": true, "latest": "2.4.0",
                                      "current": "2.3.0", "url": "%1", "sha256": "%2",
                                      "force": false, "min_supported": "2.0.0"})")
                       .arg(site.url("Tessivane-2.4.0.AppImage"), digest)
                       .toStdString();
    }

    // 48 * 1024 is 49152 bytes, the total that the download test expects in the progress text.
    InstallerSite site{randomBytes(48 * 1024)};
    TestHttpServer cloud;
    std::mutex mutex;
    std::string manifest;
    std::string platform;
    QTemporaryDir temp;
    // Where QDir::tempPath() looks: TMPDIR on Unix, TMP then TEMP on Windows.
    static constexpr const char* kTempVariables[3] = {"TMPDIR", "TMP", "TEMP"};
    QList<QByteArray> savedTemp;
    QStringList saved;
};

} // namespace

TEST_F(UpdateCommand, CheckShowsTheManifestAndWhetherItWouldBeOffered) {
    announce(sha256Of(site.data));
    CliRun run = runCli(runUpdateCommand, {"check", "--json"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(platform, platformName().toStdString());
    const auto doc = nlohmann::json::parse(run.out);
    EXPECT_EQ(doc["manifest"]["latest"], "2.4.0");
    EXPECT_EQ(doc["manifest"]["min_supported"], "2.0.0");
    EXPECT_EQ(doc["forced"], false);
    // 2.4.0 is newer than the installed 2.3.0 and was not skipped, so it would be offered. It is
    // not forced, as the manifest does not ask for that and 2.3.0 is above the minimum 2.0.0.
    EXPECT_EQ(doc["would_prompt"], true);
    EXPECT_EQ(doc["installer_url"], site.url("Tessivane-2.4.0.AppImage").toStdString());

    // Skipping 2.4.0 turns off the prompt alone: the check still succeeds and still shows the
    // version.
    LocalPrefs::instance().write("tessivane_update_skipped_version", "2.4.0");
    run = runCli(runUpdateCommand, {"check"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("latest:       2.4.0\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("would prompt: no\n"), std::string::npos) << run.out;

    // Nothing is expected to listen on port 1, so the request fails at once and the check ends
    // with code 1. The unknown subcommand below gives 2 instead.
    AppConfig::cloudApiBaseUrl = "http://127.0.0.1:1";
    run = runCli(runUpdateCommand, {"check"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, "tessivane-cli: Could not check for updates\n");
    EXPECT_EQ(runCli(runUpdateCommand, {"install"}).code, 2);
}

TEST_F(UpdateCommand, DownloadVerifiesTheInstallerAndNeverStartsIt) {
    announce(sha256Of(site.data));
    CliRun run = runCli(runUpdateCommand, {"download"});
    ASSERT_EQ(run.code, 0) << run.err;
    const QString expected =
        QDir(temp.path()).filePath("tessivane_updates/2.4.0_Tessivane-2.4.0.AppImage");
    EXPECT_NE(run.out.find("downloading 100% (49152 of 49152 bytes)"), std::string::npos);
    // The path is the last line of the output, so a script can pick it up from there.
    EXPECT_TRUE(run.out.ends_with("\n" + expected.toStdString() + "\n")) << run.out;
    QFile file(expected);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), site.data);
    EXPECT_FALSE(file.permissions() & QFileDevice::ExeOwner);
    file.close(); // Windows deletes no file that is open

    // Clears the cache entry and the file of the first run, so that the second cannot be satisfied
    // by an installer that already passed.
    LocalPrefs::instance().remove("tessivane_update_cache_meta");
    QFile::remove(expected);
    announce(sha256Of("something else"));
    run = runCli(runUpdateCommand, {"download"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, "tessivane-cli: The installer did not match its checksum and was deleted\n");
    EXPECT_FALSE(QFile::exists(expected));
}
