// The catalogue on a PostgreSQL server the test run starts itself: the SQL written for SQLite
// in PostgreSQL's words, the one schema description made on the server, and the sales' row
// functions run there as they run on SQLite; a wrong password is a clear failure that never
// repeats it.
#include "core/AppError.h"
#include "core/FormatApiError.h"
#include "core/L10n.h"
#include "data/AppDatabase.h"
#include "data/DatabaseSchema.h"
#include "data/Listing.h"
#include "data/LocalProduct.h"
#include "data/SaleQuestionRows.h"
#include "data/SaleRows.h"
#include "data/postgres/PostgresDatabase.h"
#include "data/postgres/PostgresDialect.h"
#include "data/postgres/PostgresError.h"
#include "support/PostgresServer.h"
#include "support/TestDatabase.h"

#include <QDateTime>
#include <QTest>

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::test;

// Each row pairs a statement worded for SQLite with the exact text PostgreSQL should get.
// Placeholders are numbered from left to right, while ?1 keeps its own number and a repeated :id
// reuses $1. MAX and MIN become GREATEST and LEAST only with several arguments; MAX(version) stays
// an aggregate. Quoted text such as 'sold?' and the cast x::text must pass untouched.
TEST(PostgresDialect, ParametersAndScalarsInPostgresWords) {
    const struct {
        const char* sqlite;
        const char* postgres;
    } cases[] = {
        {"SELECT * FROM t WHERE a = ? AND b = ?", "SELECT * FROM t WHERE a = $1 AND b = $2"},
        {"WHERE s = ?1 AND j.s = ?1 LIMIT ?2", "WHERE s = $1 AND j.s = $1 LIMIT $2"},
        {"VALUES (:id, :name, :id)", "VALUES ($1, $2, $1)"},
        {"SET c = MAX(c, excluded.c), n = MIN(a, (b))",
         "SET c = GREATEST(c, excluded.c), n = LEAST(a, (b))"},
        {"SELECT MAX(version), COUNT(*) FROM v", "SELECT MAX(version), COUNT(*) FROM v"},
        {"WHERE state = 'sold?' AND note = ':x'", "WHERE state = 'sold?' AND note = ':x'"},
        {"SELECT x::text, ?", "SELECT x::text, $1"},
        {"ORDER BY updated_at DESC, rowid DESC", "ORDER BY updated_at DESC, ctid DESC"},
        {"WHERE (title LIKE ? OR sku LIKE ?) AND unlike = 1",
         "WHERE (title ILIKE $1 OR sku ILIKE $2) AND unlike = 1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(postgresQuery(c.sqlite).sql, c.postgres) << c.sqlite;
    }
    // Three placeholders give two names, in the order of their numbers: $1 is id, $2 is name, and
    // the second :id adds nothing.
    EXPECT_EQ(postgresQuery("VALUES (:id, :name, :id)").names, (QStringList{"id", "name"}));
    // Types are replaced as whole words, so INTEGERS stays. WITHOUT ROWID is dropped, and the
    // space before it remains in front of the semicolon.
    EXPECT_EQ(postgresSchema("id INTEGER PRIMARY KEY AUTOINCREMENT, n INTEGER, p REAL, b BLOB, "
                             "ok INTEGERS) WITHOUT ROWID;"),
              "id BIGSERIAL PRIMARY KEY, n BIGINT, p DOUBLE PRECISION, b BYTEA, ok INTEGERS) ;");
}

namespace {

class PostgresCatalogue : public ::testing::Test {
protected:
    // GTEST_SKIP returns from SetUp, so the lines below never use a null server, and the test body
    // does not run. Each test asks for a database of its own, which lets one drop an index or
    // change the stored version without disturbing the others.
    void SetUp() override {
        QString why;
        server = PostgresServer::shared(&why);
        if (server == nullptr) {
            GTEST_SKIP() << why.toStdString();
        }
        address = server->createDatabase();
        db = std::make_unique<PostgresDatabase>(address);
        migrateToCurrentSchema(*db, AppDatabase::schemaVersion);
    }
    // The same column list goes to insertSql and to bindRecord, which keeps placeholders and bound
    // values in step.
    void insert(const LocalProduct& product) {
        bindRecord(*db->prepare(insertSql(QStringLiteral("INSERT"), QStringLiteral("products"),
                                          LocalProduct::columns())),
                   LocalProduct::columns(), product)
            .run();
    }
    // Puts the product on a store as already listed. The remote id is derived from the store, so
    // store "w" gives "r-w".
    void list(const QString& productId, const QString& store) {
        const Listing listing{.productId = productId,
                              .storeConnectionId = store,
                              .remoteId = QStringLiteral("r-") + store,
                              .status = ListingStatus::listed,
                              .updatedAt = 1};
        bindRecord(*db->prepare(insertSql(QStringLiteral("INSERT"), QStringLiteral("listings"),
                                          Listing::columns())),
                   Listing::columns(), listing)
            .run();
    }
    // Reads the first column of the first row as a number. No row gives -1, which cannot be
    // confused with a real count of 0.
    qint64 count(const QString& sql) {
        auto row = db->prepare(sql);
        return row->step() ? row->valueAt(0).toLongLong() : -1;
    }

    // Borrowed from PostgresServer::shared; the fixture never deletes it.
    PostgresServer* server = nullptr;
    QString address;
    std::unique_ptr<PostgresDatabase> db;
};

StoreOrder order(const QString& id, StoreOrder::State state, qint64 updatedAt,
                 QList<OrderLine> lines) {
    return {.id = id,
            .number = QStringLiteral("#") + id,
            .state = state,
            .updatedAt = updatedAt,
            .lines = std::move(lines)};
}

} // namespace

TEST_F(PostgresCatalogue, TheOneSchemaIsMadeOnTheServerAndANewerOneIsRefused) {
    EXPECT_EQ(db->userVersion(), AppDatabase::schemaVersion);
    // The list has thirteen names, so 13 means that each table exists in the public schema. Other
    // tables there would not change the count.
    EXPECT_EQ(count("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = "
                    "'public' AND table_name IN ('store_connections', 'products', 'media', "
                    "'publish_log', 'local_users', 'listings', 'listing_media', 'publish_jobs', "
                    "'sales', 'sales_sync', 'sales_checks', 'seen_orders', 'sale_questions')"),
              13);
    // Made again: nothing changes.
    migrateToCurrentSchema(*db, AppDatabase::schemaVersion);
    EXPECT_EQ(db->userVersion(), AppDatabase::schemaVersion);
    // A version above the supported one stands for a catalogue written by a newer program.
    db->setUserVersion(AppDatabase::schemaVersion + 2);
    try {
        migrateToCurrentSchema(*db, AppDatabase::schemaVersion);
        ADD_FAILURE() << "a newer catalogue was opened";
    } catch (const AppError& error) {
        // The found version comes first, then the supported one: if schemaVersion were 9, the code
        // would be catalogue_too_new:11:9.
        EXPECT_EQ(error.code(), QStringLiteral("catalogue_too_new:%1:%2")
                                    .arg(AppDatabase::schemaVersion + 2)
                                    .arg(AppDatabase::schemaVersion));
    }
}

// Follows sales through the row functions in order: a plain sale, the same order again, a SKU that
// two products share, the answer to its question, and then picking. Later counts depend on the
// earlier steps.
TEST_F(PostgresCatalogue, SalesRecordedOnTheServerAsOnTheDesk) {
    LocalProduct tote = makeProduct("tote", "TOTE-1", 1, "Tote");
    // With a single piece in stock, one sale uses it up. The sold status and the 'end' job checked
    // below rest on this.
    tote.stock = 1;
    tote.locationCode = "A002";
    insert(tote);
    // The order will come from "w", which leaves "s" as the other store still offering the tote.
    list("tote", "w");
    list("tote", "s");
    // On the server a SKU is one product's...
    LocalProduct twin = makeProduct("twin-1", "TWIN", 1, "Twin");
    insert(twin);
    // Only the id changes, so it must be the shared SKU that gets the second insert refused.
    twin.id = "twin-2";
    try {
        insert(twin);
        ADD_FAILURE() << "a second product of one SKU was stored";
    } catch (const AppError& error) {
        EXPECT_EQ(error.code(), "sku_taken");
    }
    // ...while a desk's file may hold several, whose sales ask: those queries run here too.
    db->exec(QStringLiteral("DROP INDEX ") + QLatin1String(uniqueSkuIndex));
    // The insert refused above now succeeds, leaving twin-1 and twin-2 under the SKU TWIN.
    insert(twin);
    // Runs recordOrderIn inside a transaction, as an order from store "w" at time 1000. The effect
    // is declared outside the inner lambda so that it can be returned after the transaction ends.
    const auto record = [&](const StoreOrder& o) {
        OrderEffect effect;
        db->transaction([&] { effect = recordOrderIn(*db, "w", o, 1000); });
        return effect;
    };
    const OrderEffect sold = record(order("1", StoreOrder::State::sold, 10, {{"TOTE-1", 1}}));
    ASSERT_EQ(sold.sold.size(), 1);
    EXPECT_GT(sold.sold[0].sale.id, 0);
    EXPECT_EQ(sold.sold[0].product.status, ProductStatus::sold);
    EXPECT_EQ(sold.sold[0].otherStores, QStringList{"s"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM publish_jobs WHERE action = 'end'"), 1);
    // The same id and update time again: the order is recognised instead of selling the tote
    // twice.
    EXPECT_TRUE(record(order("1", StoreOrder::State::sold, 10, {{"TOTE-1", 1}})).seenBefore);

    // TWIN fits two products, so the SKU is reported as ambiguous and one question is stored with
    // both as candidates.
    const OrderEffect asked = record(order("2", StoreOrder::State::sold, 20, {{"TWIN", 1}}));
    EXPECT_EQ(asked.ambiguousSkus, QStringList{"TWIN"});
    const QList<SaleQuestion> questions = saleQuestionsIn(*db);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0].candidates.size(), 2);
    std::optional<OrderEffect::Sold> answered;
    // The answer names one candidate, and the sale is then made for that product.
    db->transaction([&] { answered = answerSaleQuestionIn(*db, questions[0].id, "twin-2", 2000); });
    ASSERT_TRUE(answered.has_value());
    EXPECT_EQ(answered->product.id, "twin-2");

    QList<PickItem> picks = pickListIn(*db);
    // One entry is the tote from order 1, the other the twin settled by the answer.
    ASSERT_EQ(picks.size(), 2);
    EXPECT_EQ(picks[0].product.id, "twin-2"); // no shelf sorts first
    PickOutcome picked;
    // Picking goes by the SKU, not the product id. The tote leaves the list and the twin remains.
    db->transaction([&] { picked = pickIn(*db, "TOTE-1", std::nullopt, 3000); });
    EXPECT_EQ(picked.kind, PickOutcome::Kind::picked);
    EXPECT_EQ(pickListIn(*db).size(), 1);

    db->transaction([&] { advanceSalesCursorIn(*db, "w", 500, 0, 4000); });
    // An older position arrives after a newer one: 400 must not replace 500.
    db->transaction([&] { advanceSalesCursorIn(*db, "w", 400, 0, 5000); });
    EXPECT_EQ(salesCursorIn(*db, "w"), 500); // never back
    db->transaction([&] { markCheckedIn(*db, "s", "tote", 6000); });
    EXPECT_EQ(count("SELECT checked_at FROM sales_checks WHERE product_id = 'tote'"), 6000);
}

TEST_F(PostgresCatalogue, AWrongPasswordIsRefusedWithoutRepeatingIt) {
    const QString wrong = QStringLiteral("not-the-pass-91");
    try {
        PostgresDatabase refused(server->conninfo(QStringLiteral("postgres"), wrong));
        ADD_FAILURE() << "signed in";
    } catch (const PostgresError& error) {
        const QString shown = formatApiError(error, L10n("en"));
        // The server's own reason has to reach the reader, so hiding the password must not hide
        // the whole message.
        EXPECT_TRUE(shown.contains("password authentication failed")) << shown.toStdString();
        EXPECT_FALSE(shown.contains(wrong));
    }
}

// The server drops the desk's connection (a restart, a cut cable): the call that meets it
// fails, the next connects again, listens again and holds its role again.
TEST_F(PostgresCatalogue, ALostConnectionComesBackAtTheNextCall) {
    // A second connection to the same database plays another desk: it cuts the first one off,
    // saves, tells of changes and competes for the role.
    PostgresDatabase other(address);
    EXPECT_TRUE(db->takeRole("sales-sync"));
    EXPECT_TRUE(db->changedElsewhere().isEmpty());
    // The backend's process id names this session. It is used to end the session, and later to
    // show that a new one took its place.
    const qint64 backend = count("SELECT pg_backend_pid()");
    other.exec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(backend));
    // Saved and told while this desk is away: its next listen after the reconnect names it.
    LocalProduct saved = makeProduct("p8", "SKU-8", QDateTime::currentMSecsSinceEpoch());
    // The row is stored as well as told, because PostgreSQL keeps no notification for a session
    // that is not listening. The notice alone could not bring p8 to the desk.
    bindRecord(*other.prepare(insertSql(QStringLiteral("INSERT"), QStringLiteral("products"),
                                        LocalProduct::columns())),
               LocalProduct::columns(), saved)
        .run();
    other.tellChanged({"p8"});
    // The first call meets the dead connection and must report it; only the following call
    // connects again. These two checks cannot change places.
    EXPECT_THROW(count("SELECT 1"), PostgresError);
    EXPECT_EQ(count("SELECT 1"), 1);
    EXPECT_NE(count("SELECT pg_backend_pid()"), backend);
    // Nothing here calls takeRole on db a second time, so the refusal shows that reconnecting took
    // the role back.
    EXPECT_FALSE(other.takeRole("sales-sync"));
    EXPECT_EQ(db->changedElsewhere(), QStringList{"p8"});
    // No product p9 is stored, so this one can only be heard through a live notification on the
    // new connection.
    other.tellChanged({"p9"});
    QStringList heard;
    // A notification arrives in its own time, so this asks up to 40 times, 25 ms apart, about a
    // second in all, and stops at the first answer.
    for (int turn = 0; turn < 40 && heard.isEmpty(); ++turn) {
        heard = db->changedElsewhere();
        QTest::qWait(25);
    }
    EXPECT_EQ(heard, QStringList{"p9"});
}
