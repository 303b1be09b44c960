// A shop server named by the operator, and a desk moved onto it from the command line: the
// address read strictly, its connection string quoted and TLS-bound, this computer's
// catalogue copied into the server's empty database once, then used there, the password shown
// nowhere and stored only protected.
#include "data/CatalogueServer.h"

#include "cli/DbCommand.h"
#include "cli/InfoCommand.h"
#include "cli/ProductsCommand.h"
#include "data/AppDatabase.h"
#include "postgres/ShopStore.h"
#include "providers/DatabaseProviders.h"
#include "support/Await.h"
#include "support/CliRun.h"
#include "support/PostgresServer.h"
#include "support/TemporaryHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::test;

TEST(CatalogueServerAddress, ReadStrictlyQuotedAndBoundToTls) {
    const std::optional<CatalogueServer> remote =
        CatalogueServer::fromUri("postgresql://desk:s3cr%27t@shop.example:6543/catalogue");
    ASSERT_TRUE(remote.has_value());
    EXPECT_EQ(remote->password, "s3cr't");
    EXPECT_EQ(remote->conninfo(),
              "host='shop.example' port=6543 dbname='catalogue' user='desk' sslmode=require "
              "connect_timeout=10 password='s3cr\\'t'");
    EXPECT_EQ(remote->shown(), "postgresql://desk@shop.example:6543/catalogue");
    const std::optional<CatalogueServer> checked = CatalogueServer::fromUri(
        "postgresql://desk@10.0.0.5/catalogue?sslrootcert=/etc/shop/ca.pem");
    ASSERT_TRUE(checked.has_value());
    EXPECT_EQ(checked->conninfo(),
              "host='10.0.0.5' port=5432 dbname='catalogue' user='desk' sslmode=verify-full "
              "connect_timeout=10 sslrootcert='/etc/shop/ca.pem'");
    EXPECT_TRUE(CatalogueServer::fromUri("postgresql://desk@127.0.0.1/c")->loopback());
    EXPECT_TRUE(
        CatalogueServer::fromUri("postgresql://desk@localhost/c")->conninfo().contains("prefer"));
    for (const char* refused :
         {"mysql://desk@host/c", "postgresql://host/c", "postgresql://desk@host/",
          "postgresql://desk@host:99999/c", "postgresql://desk@host/a/b", "not an address"}) {
        EXPECT_FALSE(CatalogueServer::fromUri(refused).has_value()) << refused;
    }
}

TEST(CatalogueServerAddress, TheDeskMovesOntoTheServerWithItsCatalogue) {
    QString why;
    PostgresServer* server = PostgresServer::shared(&why);
    if (server == nullptr) {
        GTEST_SKIP() << why.toStdString();
    }
    TemporaryHome home;
    const QString conninfo = server->createDatabase();
    const QString uri = server->uriOf(conninfo);
    ASSERT_EQ(runCli(runProductsCommand, {"add", "--sku", "SKU-9", "--title", "Wool coat",
                                          "--price", "40", "--location", "B002"})
                  .code,
              0);
    // A store whose login the file keeps with this computer's key.
    const StoreConnection store = shopStore();
    {
        auto file = await(AppDatabase::create(defaultDatabasePath(),
                                              AppDatabase::systemKeyStore(defaultDatabasePath())));
        await(file->insertStore(store));
    }
    qputenv("TESSIVANE_DB_PASSWORD", PostgresServer::password);
    // On the server each SKU is one product's: a desk whose products share one is told which.
    const CliRun twin = runCli(runProductsCommand,
                               {"add", "--sku", "SKU-9", "--title", "Wool coat", "--price", "40"});
    ASSERT_EQ(twin.code, 0);
    const CliRun shared = runCli(runDbCommand, {"copy-to-server", uri});
    EXPECT_EQ(shared.code, 1);
    EXPECT_NE(shared.err.find("share a SKU (SKU-9)"), std::string::npos) << shared.err;
    const std::string twinId = twin.out.substr(0, twin.out.find('\n'));
    ASSERT_EQ(runCli(runProductsCommand, {"delete", QString::fromStdString(twinId)}).code, 0);
    const CliRun copied = runCli(runDbCommand, {"copy-to-server", uri});
    ASSERT_EQ(copied.code, 0) << copied.err;
    EXPECT_NE(copied.out.find("products: 1"), std::string::npos) << copied.out;
    // On the server the login is the server key's: any desk on it reads it.
    {
        auto onServer = await(AppDatabase::create(conninfo, AppDatabase::systemKeyStore(conninfo)));
        EXPECT_EQ(await(onServer->getStore("s1")), store);
    }
    const CliRun again = runCli(runDbCommand, {"copy-to-server", uri});
    EXPECT_EQ(again.code, 1);
    EXPECT_NE(again.err.find("holds a catalogue already"), std::string::npos) << again.err;

    // A media folder the desks cannot reach is refused before anything is chosen.
    const CliRun unreachable =
        runCli(runDbCommand, {"use-server", uri, "--media-folder", home.filePath("no-such")});
    EXPECT_EQ(unreachable.code, 1);
    EXPECT_NE(unreachable.err.find("cannot be reached"), std::string::npos) << unreachable.err;
    const CliRun chosen = runCli(runDbCommand, {"use-server", uri});
    qunsetenv("TESSIVANE_DB_PASSWORD");
    ASSERT_EQ(chosen.code, 0) << chosen.err;
    EXPECT_EQ(runCli(runDbCommand, {}).out, uri.toStdString() + "\n");
    // A product added now is the server's; the desk's file keeps what it had.
    ASSERT_EQ(runCli(runProductsCommand,
                     {"add", "--sku", "SKU-10", "--title", "Linen shirt", "--price", "15"})
                  .code,
              0);
    const CliRun taken = runCli(
        runProductsCommand, {"add", "--sku", "SKU-10", "--title", "Linen shirt", "--price", "15"});
    EXPECT_EQ(taken.code, 1);
    EXPECT_NE(taken.err.find("Another product already has this SKU"), std::string::npos)
        << taken.err;
    const CliRun listed = runCli(runProductsCommand, {"list"});
    EXPECT_NE(listed.out.find("SKU-9"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("SKU-10"), std::string::npos) << listed.out;
    // The copied product and the one added since are counted by the server.
    EXPECT_NE(listed.out.find("· 2 total"), std::string::npos) << listed.out;
    const CliRun info = runCli(runInfoCommand, {});
    EXPECT_NE(info.out.find("database:       " + uri.toStdString()), std::string::npos) << info.out;

    const QString folder = QFileInfo(defaultDatabasePath()).absolutePath();
    QFile stored(QDir(folder).filePath("catalogue-server.json"));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QByteArray choice = stored.readAll();
    EXPECT_TRUE(choice.contains("tvenc1:"));
    for (const std::string& text : {copied.out + copied.err, chosen.out + chosen.err, listed.out,
                                    info.out, choice.toStdString()}) {
        EXPECT_EQ(text.find(PostgresServer::password), std::string::npos) << text;
    }

    ASSERT_EQ(runCli(runDbCommand, {"use-this-computer"}).code, 0);
    const CliRun local = runCli(runProductsCommand, {"list"});
    EXPECT_NE(local.out.find("SKU-9"), std::string::npos);
    EXPECT_EQ(local.out.find("SKU-10"), std::string::npos) << local.out;
}
