// Two desks copy the same SKU at once on one server: both number the copy A1-1, the other desk
// saves it first, and this desk's copy takes the next number instead of failing or sharing it.
#include "core/platform/FileKeyStore.h"
#include "data/postgres/PostgresDatabase.h"
#include "features/WorkstationFixture.h"
#include "support/PostgresServer.h"

#include <QTemporaryDir>

#include <thread>

using namespace tessivane;
using namespace tessivane::test;

namespace {

// The workstation of the fixture, on a catalogue of the test server.
class ServerWorkstation : public Workstation {
protected:
    void SetUp() override {
        Workstation::SetUp();
        QString why;
        server = PostgresServer::shared(&why);
        if (server == nullptr) {
            GTEST_SKIP() << why.toStdString();
        }
        address = server->createDatabase();
        catalogue = await(AppDatabase::create(
            address, std::make_shared<FileKeyStore>(keys.filePath("credentials.key"))));
        useDatabase(registry, catalogue.get());
    }
    void TearDown() override {
        Workstation::TearDown();
        catalogue.reset();
    }

    PostgresServer* server = nullptr;
    QTemporaryDir keys;
    QString address;
    std::unique_ptr<AppDatabase> catalogue;
};

qint64 waitingOnALock(PostgresDatabase& db) {
    auto row =
        db.prepare("SELECT COUNT(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock'", false);
    return row->step() ? row->valueAt(0).toLongLong() : 0;
}

} // namespace

TEST_F(ServerWorkstation, ACopyWhoseNumberAnotherDeskSavedFirstTakesTheNext) {
    await(catalogue->upsertProduct(makeProduct("p-1", "A1", 1000, "Lamp")));
    open();
    typeSku("A1");
    ASSERT_TRUE(ws().skuConflictHeld());
    ASSERT_EQ(ws().skuAction(), SkuExistAction::copy);
    ws().onPhoto(photo);
    ws().setStoreIds({});
    type(screen->form()->scanField(), "C3");
    ws().applyScaleWeight(1);
    choose("categoryChoice", "Others");

    // The other desk is saving its copy A1-1: not yet committed, so this desk numbers A1-1 too,
    // and its save waits on the other desk's; the other desk then commits.
    PostgresDatabase other(address);
    other.exec("BEGIN");
    LocalProduct theirs = makeProduct("p-other", "A1-1", 2000, "Their lamp");
    bindRecord(*other.prepare(insertSql("INSERT", "products", LocalProduct::columns())),
               LocalProduct::columns(), theirs)
        .run();
    std::thread committing([&] {
        PostgresDatabase watch(address);
        for (int turn = 0; turn < 1000 && waitingOnALock(watch) == 0; ++turn) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        other.exec("COMMIT");
    });
    submit();
    committing.join();

    EXPECT_TRUE(logged("Copied as new product SKU=A1-1"));
    EXPECT_TRUE(logged("Copied as new product SKU=A1-2"));
    QStringList skus;
    for (const LocalProduct& p : await(catalogue->listProducts(std::nullopt))) {
        skus << p.sku;
    }
    skus.sort();
    EXPECT_EQ(skus, (QStringList{"A1", "A1-1", "A1-2"}));
}
