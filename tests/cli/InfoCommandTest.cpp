/*
 * Runs the info command in process against a catalogue in a temporary home and checks its exit
 * code, both output texts and the file it leaves behind. The tests and the command find that file
 * through the same defaultDatabasePath(), so the home has to be in place before either asks for
 * it. One test starts with no file, one plants an old schema by hand, and one passes an argument
 * the command refuses.
 */
#include "cli/InfoCommand.h"

#include "providers/DatabaseProviders.h"
#include "support/CliRun.h"
#include "support/RawSqlite.h"
#include "support/TemporaryHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace tessivane;
using namespace tessivane::test;

namespace {

CliRun info(const QStringList& args) {
    return runCli(runInfoCommand, args);
}

class InfoCommand : public ::testing::Test {
protected:
    // Qt's test locations below a home folder of the test's own stand in for the operator's
    // data folder, so tests running side by side never share it.
    void SetUp() override { ASSERT_TRUE(home.isValid()); }

    // googletest builds a new fixture object for each test, so a catalogue made by one test is not
    // there for the next.
    TemporaryHome home;
};

} // namespace

TEST_F(InfoCommand, CreatesAFreshCatalogueAndReportsItAsJson) {
    const CliRun run = info({"--json"});
    ASSERT_EQ(run.code, 0) << run.err;
    // parse throws on anything but JSON, so a stray line on standard output fails the test here.
    const auto doc = nlohmann::json::parse(run.out);
    EXPECT_EQ(doc["schema_version"], 8);
    EXPECT_EQ(doc["database"], defaultDatabasePath().toStdString());
    EXPECT_EQ(doc["tables"].size(), 13u);
    EXPECT_EQ(doc["tables"]["publish_jobs"], 0);
    EXPECT_EQ(doc["tables"]["listings"], 0);
    EXPECT_EQ(doc["tables"]["products"], 0);
    EXPECT_TRUE(QFile::exists(defaultDatabasePath()));
}

TEST_F(InfoCommand, UpgradesAVersionOneFileAndCountsItsRows) {
    // SQLite creates a missing file but not the folder around it.
    QDir().mkpath(QFileInfo(defaultDatabasePath()).absolutePath());
    {
        // The block ends this connection's life before the command opens the same file.
        RawSqlite raw(defaultDatabasePath());
        raw.exec(
            "CREATE TABLE store_connections (id TEXT PRIMARY KEY, platform TEXT NOT NULL, "
            "label TEXT, base_url TEXT NOT NULL, credentials_json TEXT NOT NULL, "
            "created_at INTEGER NOT NULL);"
            "CREATE TABLE products (id TEXT PRIMARY KEY, store_connection_id TEXT, sku TEXT, "
            "title TEXT, description TEXT, price REAL, msrp REAL, weight REAL, weight_unit TEXT, "
            "category TEXT, brand TEXT, size TEXT, color TEXT, stock INTEGER, status TEXT, "
            "remote_id TEXT, last_error TEXT, created_at INTEGER, updated_at INTEGER);"
            "CREATE TABLE media (id TEXT PRIMARY KEY, product_id TEXT NOT NULL, "
            "type TEXT NOT NULL, local_path TEXT NOT NULL, remote_url TEXT, sort_order INTEGER);"
            "CREATE TABLE publish_log (id INTEGER PRIMARY KEY AUTOINCREMENT, product_id TEXT, "
            "success INTEGER, message TEXT, created_at INTEGER);"
            "INSERT INTO products (id, sku, title, created_at, updated_at) "
            "VALUES ('a','S1','T',1,1), ('b','S2','T',1,1);"
            "PRAGMA user_version = 1;");
    }
    const CliRun run = info({});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("schema version: 8"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("products: 2"), std::string::npos) << run.out;
    // The planted schema has no local_users table, so this line can appear only once the upgrade
    // has created it.
    EXPECT_NE(run.out.find("local_users: 0"), std::string::npos) << run.out;
}

TEST_F(InfoCommand, UnknownArgumentsPrintUsageAndExitTwo) {
    const CliRun run = info({"--verbose"});
    EXPECT_EQ(run.code, 2);
    EXPECT_TRUE(run.out.empty());
    EXPECT_NE(run.err.find("usage: tessivane-cli"), std::string::npos);
}
