/*
 * Checks how store credentials, the key that seals them and local users behave in a catalogue kept
 * in an SQLite file. The tests write through the catalogue's coroutines and wait with await, while
 * RawSqlite reaches into the same file, so what lies on disk can be compared with what the
 * catalogue returns. The cipher and the key stores are also driven directly, and SlowKeyStore
 * holds the key back to show what happens to statements issued before it arrives. The last test
 * uses AppDatabase::open, which keeps one instance for later calls, unlike AppDatabase::create.
 */
#include "core/AppError.h"
#include "core/SettledSignal.h"
#include "core/platform/FileKeyStore.h"
#include "core/platform/SystemKeyStore.h"
#include "data/CredentialCipher.h"
#include "data/sqlite/SqliteError.h"
#include "support/Await.h"
#include "support/RawSqlite.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::test;

namespace {

StoreConnection store(const QString& id, qint64 createdAt, const QString& credentials) {
    return {.id = id,
            .platform = StorePlatform::woocommerce,
            .label = "Shop " + id,
            .baseUrl = "https://shop.example",
            .credentialsJson = credentials,
            .createdAt = createdAt};
}

const QString kSecret = R"({"consumer_key":"ck_live","consumer_secret":"cs_very_secret"})";

// A key store that answers only when told, like a locked system key store.
class SlowKeyStore : public KeyStore {
public:
    // A Qt signal is not remembered: an answer() sent before this coroutine waits is lost, and the
    // caller stays suspended.
    QCoro::Task<QByteArray> loadOrCreateKey() override {
        auto answering = qCoro(&_answer, &SettledSignal::settled);
        co_await answering;
        // The key has 32 bytes, the same length the file and system key stores return in the tests
        // below.
        co_return QByteArray(32, 'k');
    }
    void answer() { emit _answer.settled(); }

private:
    SettledSignal _answer;
};

} // namespace

TEST(Stores, CredentialsAreEncryptedAtRestAndReadBackPlain) {
    TestDatabase t;
    await(t.db().insertStore(store("s1", 1, kSecret)));
    await(t.db().insertStore(store("s2", 2, R"({"access_token":"shpat_x"})")));

    // Reading the column past the catalogue shows the stored text itself; getStore would hand back
    // the decrypted one.
    const QString raw = RawSqlite(t.path())
                            .scalar("SELECT credentials_json FROM store_connections WHERE id='s1'")
                            .toString();
    EXPECT_FALSE(raw.contains("cs_very_secret"));
    // A stored value opening with a brace would be JSON left as it was, even if the secret inside
    // it had been altered.
    EXPECT_FALSE(raw.trimmed().startsWith('{'));

    EXPECT_EQ(await(t.db().getStore("s1"))->credentialsJson, kSecret);
    const auto stores = await(t.db().listStores());
    ASSERT_EQ(stores.size(), 2);
    // s2 was created at 2 and s1 at 1, so the list runs from newest to oldest.
    EXPECT_EQ(stores[0].id, "s2");
    EXPECT_EQ(stores[1].credentialsJson, kSecret);
    EXPECT_FALSE(await(t.db().getStore("nope")).has_value());

    // A fresh connection with the same key file reads them too.
    EXPECT_EQ(await(t.open()->getStore("s1"))->credentialsJson, kSecret);

    // The id must be unique: a second s1 is refused instead of replacing the first.
    EXPECT_THROW(await(t.db().insertStore(store("s1", 3, kSecret))), SqliteError);
    await(t.db().deleteStore("s1"));
    // Two stores less the deleted one leave one, so the refused insert added no row.
    EXPECT_EQ(await(t.db().listStores()).size(), 1);
}

TEST(Stores, LegacyPlainJsonStillOpensAndUndecryptableValuesFailClearly) {
    TestDatabase t;
    // The raw INSERT below needs the store_connections table, so the catalogue is opened first.
    t.db();
    RawSqlite(t.path()).exec(
        "INSERT INTO store_connections VALUES ('legacy','shopify',NULL,'https://a','  "
        "{\"access_token\":\"t\"}',1);"
        "INSERT INTO store_connections VALUES ('junk','shopify','J','https://a','tvenc1:AAAA',2);");
    // The two leading spaces must neither hide the JSON from the check for plain values nor be
    // trimmed from the result.
    EXPECT_EQ(await(t.db().getStore("legacy"))->credentialsJson, "  {\"access_token\":\"t\"}");
    try {
        await(t.db().getStore("junk"));
        // FAIL leaves the test at once, so a value that wrongly opens cannot pass by skipping the
        // catch.
        FAIL() << "junk decrypted";
    } catch (const AppError& error) {
        EXPECT_EQ(error.code(), "credentials_undecryptable");
    }
}

TEST(Stores, ValuesProtectedWithAnotherKeyDoNotDecrypt) {
    QByteArray keyA(32, 'a');
    QByteArray keyB(32, 'b');
    const CredentialCipher a(keyA);
    const CredentialCipher b(keyB);
    const QString sealed = a.protectCredentials(kSecret);
    EXPECT_NE(sealed, a.protectCredentials(kSecret)); // fresh nonce every time
    EXPECT_EQ(a.unprotectCredentials(sealed), kSecret);
    // In turn: a value sealed with the other key, the same value cut short by four characters, the
    // prefix followed by characters that are not base64, and text without the prefix.
    for (const QString& bad :
         {sealed, sealed.left(sealed.size() - 4), QString("tvenc1:!!"), QString("plain text")}) {
        EXPECT_THROW(b.unprotectCredentials(bad), AppError) << bad.toStdString();
    }
}

TEST(Stores, KeyFileIsPrivateToTheUserAndStable) {
    TestDatabase t;
    FileKeyStore keys(t.keyPath());
    const QByteArray first = await(keys.loadOrCreateKey());
    EXPECT_EQ(first.size(), 32);
    // The second call must read the key back; a new key would make credentials sealed with the
    // first unreadable.
    EXPECT_EQ(await(keys.loadOrCreateKey()), first);
#ifndef Q_OS_WIN
    // Windows has no such bits: the file is private as the user's profile folder is.
    EXPECT_EQ(QFile::permissions(t.keyPath()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                                 QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
#endif
}

// The Credential Manager keeps the key on Windows; without a session bus (as here) Linux keeps it
// in the file.
TEST(Stores, TheSystemKeyStoreGivesTheSameKeyAgain) {
    TestDatabase t;
    // A random service name keeps this run from meeting an entry that another run left in the
    // system's store.
    const QString service = QStringLiteral("Tessivane-test-") + QUuid::createUuid().toString();
    const QByteArray first = await(SystemKeyStore(service, t.keyPath()).loadOrCreateKey());
    EXPECT_EQ(first.size(), 32);
    // This is a second key store object, so the equal key comes from storage and not from the
    // first object's memory.
    EXPECT_EQ(await(SystemKeyStore(service, t.keyPath()).loadOrCreateKey()), first);
#ifdef Q_OS_WIN
    EXPECT_FALSE(QFile::exists(t.keyPath()));
#else
    EXPECT_TRUE(QFile::exists(t.keyPath()));
#endif
}

TEST(LocalUsers, LookupIsExactAndDuplicatesFail) {
    TestDatabase t;
    const LocalUserRow row{.id = "u1",
                           .email = "ops@shop.example",
                           .passwordHash = "h",
                           .name = "Ops",
                           .createdAt = 1,
                           .updatedAt = 2};
    await(t.db().insertLocalUser(row));
    EXPECT_EQ(await(t.db().getLocalUserByEmail("ops@shop.example")), row);
    // The lookup respects case: capitals in the address find nobody.
    EXPECT_FALSE(await(t.db().getLocalUserByEmail("OPS@shop.example")).has_value());
    EXPECT_EQ(await(t.db().getLocalUserById("u1")), row);
    EXPECT_FALSE(await(t.db().getLocalUserById("u2")).has_value());

    // With a new id the clash can come from the email alone.
    LocalUserRow sameEmail = row;
    sameEmail.id = "u2";
    EXPECT_THROW(await(t.db().insertLocalUser(sameEmail)), AppError);
}

TEST(Stores, StatementsRunInTheOrderIssuedWhileTheKeyIsAwaited) {
    TestDatabase t;
    auto keys = std::make_shared<SlowKeyStore>();
    auto db = await(AppDatabase::create(t.path(), keys));
    // Both statements are issued before the key exists. If the delete overtook the waiting insert,
    // it would find nothing to remove and s1 would still be listed at the end.
    auto inserting = db->insertStore(store("s1", 1, kSecret));
    auto deleting = db->deleteStore("s1");
    keys->answer();
    await(std::move(inserting));
    await(std::move(deleting));
    EXPECT_TRUE(await(db->listStores()).isEmpty());

    // A catalogue closed while the key store is silent fails what waits for it.
    auto silentKeys = std::make_shared<SlowKeyStore>();
    auto silent = await(AppDatabase::create(t.path(), silentKeys));
    auto waiting = silent->insertStore(store("s2", 2, kSecret));
    // Destroying the catalogue has to end the suspended insert with an error, or its caller would
    // wait forever.
    silent.reset();
    try {
        await(std::move(waiting));
        // ADD_FAILURE does not return, so the late answer below is still tried.
        ADD_FAILURE() << "the insert did not fail";
    } catch (const AppError& error) {
        EXPECT_EQ(error.code(), "credential_key_unavailable");
    }
    silentKeys->answer(); // too late: changes nothing
    // Anything the late answer queued runs here, inside this test, and not during a later one.
    QCoreApplication::processEvents();
}

TEST(SharedDatabase, AFailedOpenIsTriedAgainAndLaterOpensShareTheFirstInstance) {
    TestDatabase a;
    TestDatabase b;
    QTemporaryDir blocked;
    QFile file(blocked.filePath("file"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The path treats a regular file as a folder, so no database can be created there. The failure
    // must not be kept, or the next open would fail too.
    EXPECT_ANY_THROW(await(AppDatabase::open(blocked.filePath("file/tessivane.db"))));

    AppDatabase* first = await(AppDatabase::open(a.path()));
    AppDatabase* second = await(AppDatabase::open(b.path()));
    EXPECT_EQ(first, second);
    // The second path is ignored once an instance exists: both callers work on the first file.
    EXPECT_EQ(second->path(), a.path());
}
