// What a kill leaves on a shop server: the server itself killed in the middle of bringing an
// older catalogue up to date comes back with the older catalogue whole (and the next open
// finishes the upgrade); a desk killed in the middle of its saves leaves only whole products,
// each with its photo.
#include "data/AppDatabase.h"
#include "data/DatabaseSchema.h"
#include "data/postgres/PostgresDatabase.h"
#include "postgres/DeskProcess.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>
#include <thread>

using namespace tessivane;
using namespace tessivane::test;

namespace {

qint64 number(PostgresDatabase& db, const QString& sql) {
    auto row = db.prepare(sql, false);
    return row->step() ? row->valueAt(0).toLongLong() : -1;
}

// A catalogue as version 6 of the program left it: no sale questions, no product versions, none
// of what the server keeps of its own.
void makeVersionSix(PostgresDatabase& db, int products) {
    migrateToCurrentSchema(db, AppDatabase::schemaVersion);
    db.exec(QStringLiteral(
        "DROP TRIGGER products_added ON products; DROP TRIGGER products_removed ON products; "
        "DROP FUNCTION tessivane_count_products(); DROP TABLE product_count; "
        "DROP INDEX idx_products_sku_unique; DROP TABLE sale_questions; "
        "ALTER TABLE products DROP COLUMN version"));
    db.exec(QStringLiteral("INSERT INTO products (id, sku, title, created_at, updated_at) "
                           "SELECT 'p' || g, 'SKU-' || g, 'Item ' || g, g, g "
                           "FROM generate_series(1, %1) AS g")
                .arg(products));
    db.setUserVersion(6);
}

} // namespace

TEST(ServerKills, TheServerKilledMidUpgradeComesBackWithTheOlderCatalogueWhole) {
    QString why;
    PostgresServer* server = PostgresServer::shared(&why);
    if (server == nullptr) {
        GTEST_SKIP() << why.toStdString();
    }
    const QString address = server->createDatabase();
    constexpr int products = 2000;
    {
        PostgresDatabase old(address);
        makeVersionSix(old, products);
    }
    // Another connection holds the products table, so the upgrade stops in its middle: its new
    // table made, the products' new column waiting; the server is killed there.
    PostgresDatabase holder(address);
    holder.exec(QStringLiteral("BEGIN; LOCK TABLE products IN ACCESS EXCLUSIVE MODE"));
    std::thread upgrading([&address] {
        try {
            PostgresDatabase db(address);
            migrateToCurrentSchema(db, AppDatabase::schemaVersion);
        } catch (const std::exception&) {
            // The server went away under it, as it was meant to.
        }
    });
    {
        PostgresDatabase watch(address);
        for (int turn = 0;
             turn < 500 && number(watch, QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity "
                                                        "WHERE wait_event_type = 'Lock'")) == 0;
             ++turn) {
            QThread::msleep(10);
        }
        ASSERT_EQ(number(watch, QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE "
                                               "wait_event_type = 'Lock'")),
                  1);
    }
    server->crash();
    upgrading.join();
    server->restart();

    PostgresDatabase after(address);
    EXPECT_EQ(after.userVersion(), 6);
    EXPECT_EQ(number(after, QStringLiteral("SELECT COUNT(*) FROM products")), products);
    EXPECT_EQ(number(after, QStringLiteral("SELECT COUNT(*) FROM information_schema.tables "
                                           "WHERE table_name = 'sale_questions'")),
              0);
    migrateToCurrentSchema(after, AppDatabase::schemaVersion);
    EXPECT_EQ(after.userVersion(), AppDatabase::schemaVersion);
    EXPECT_EQ(after.productCount(), products);
    EXPECT_EQ(number(after, QStringLiteral("SELECT MIN(version) FROM products")), 1);
}

TEST(ServerKills, ADeskKilledMidSaveLeavesOnlyWholeProducts) {
    QString why;
    PostgresServer* server = PostgresServer::shared(&why);
    if (server == nullptr) {
        GTEST_SKIP() << why.toStdString();
    }
    const QString conninfo = server->createDatabase();
    QTemporaryDir media;
    const DeskProcess desk(*server, conninfo, media.path());
    ASSERT_TRUE(desk.failure().isEmpty()) << desk.failure().toStdString();

    // Desks killed again and again, each at a moment of its own in its run of saves.
    PostgresDatabase db(conninfo);
    for (int kill = 0; kill < 5; ++kill) {
        QProcess saving;
        desk.start(saving, QStringLiteral("for i in $(seq 1 1000); do \"$CLI\" products add "
                                          "--sku K%1-$i --title \"Item $i\" --price 5 "
                                          "--photo \"$PHOTO\" >/dev/null || exit 1; done")
                               .arg(kill));
        ASSERT_TRUE(saving.waitForStarted());
        const qint64 before = number(db, QStringLiteral("SELECT COUNT(*) FROM products"));
        for (int turn = 0; turn < 500 && number(db, QStringLiteral("SELECT COUNT(*) FROM "
                                                                   "products")) < before + 2 + kill;
             ++turn) {
            QThread::msleep(10);
        }
        QThread::msleep(static_cast<unsigned long>(7 * kill));
        QProcess::execute(QStringLiteral("pkill"), {QStringLiteral("-KILL"), QStringLiteral("-P"),
                                                    QString::number(saving.processId())});
        saving.kill();
        saving.waitForFinished();
    }
    EXPECT_GT(number(db, QStringLiteral("SELECT COUNT(*) FROM products")), 5);
    EXPECT_EQ(number(db, QStringLiteral("SELECT COUNT(*) FROM products p WHERE NOT EXISTS "
                                        "(SELECT 1 FROM media m WHERE m.product_id = p.id)")),
              0);
    EXPECT_EQ(number(db, QStringLiteral("SELECT COUNT(*) FROM media m WHERE NOT EXISTS "
                                        "(SELECT 1 FROM products p WHERE p.id = m.product_id)")),
              0);
    EXPECT_EQ(db.productCount(), number(db, QStringLiteral("SELECT COUNT(*) FROM products")));
    auto paths = db.prepare(QStringLiteral("SELECT local_path FROM media"), false);
    while (paths->step()) {
        EXPECT_TRUE(QFile::exists(QDir(media.path()).filePath(paths->valueAt(0).toString())));
    }
}
