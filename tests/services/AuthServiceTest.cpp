/*
 * Tests accounts from registration to sign-out against a test database, plus the password hashes
 * beneath them. The fixture hands its database to a registry and reaches the service through it,
 * so service and session state are wired by providers. Rows are read straight from the database to
 * confirm what the service stored. The session itself lies in LocalPrefs, outside the database.
 */
#include "core/LocalPrefs.h"
#include "core/PasswordHash.h"
#include "providers/AuthProviders.h"
#include "providers/DatabaseProviders.h"
#include "providers/Registry.h"
#include "services/AuthException.h"
#include "support/Await.h"
#include "support/RegistryOverrides.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::test;

namespace {

class Accounts : public ::testing::Test {
protected:
    // LocalPrefs is one shared instance, so a session left by an earlier test would otherwise meet
    // a database that lacks its user. The database override is set here, before auth() first reads
    // the service.
    void SetUp() override {
        useDatabase(registry, &t.db());
        for (const char* key : {"tessivane_session_user_id", "tessivane_token", "tessivane_user"}) {
            LocalPrefs::instance().remove(key);
        }
    }

    AuthService& auth() { return *registry.read(authServiceProvider); }

    // Gives the refusal code of a task, or "no error" if it succeeds, so a missing refusal shows
    // up as a plain mismatch. Exceptions of other types pass through and fail the test.
    QString codeOf(QCoro::Task<AuthUser>&& task) {
        try {
            await(std::move(task));
        } catch (const AuthException& e) {
            return e.code();
        }
        return "no error";
    }

    // Declared before the registry so that it is destroyed after it.
    TestDatabase t;
    Registry registry;
};

} // namespace

TEST_F(Accounts, RegisterNormalisesAndSignsIn) {
    // The address is trimmed and lowercased, and a blank name is replaced by the part before the
    // @, here "ops".
    const AuthUser user = await(auth().registerUser("  Ops@Shop.Example ", "secret1", "  "));
    EXPECT_EQ(user.email, "ops@shop.example");
    const auto row = await(t.db().getLocalUserByEmail("ops@shop.example"));
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->name, "ops");
    EXPECT_EQ(row->createdAt, row->updatedAt);
    EXPECT_TRUE(row->passwordHash.startsWith("$argon2id$"));
    // No login call was made: registering alone sets the current user.
    EXPECT_EQ(await(registry.future(authUserProvider)), user);

    await(auth().logout());
    EXPECT_EQ(await(auth().getCurrentUser()), std::nullopt);
    EXPECT_EQ(await(auth().login("OPS@shop.EXAMPLE", "secret1")).email, "ops@shop.example");
}

TEST_F(Accounts, RefusalsCarryTheirCodes) {
    // Unlike the address, the password is kept with its outer spaces: "pass word" is refused
    // below, while " pass word " signs in.
    await(auth().registerUser("a@b.c", " pass word ", "Ann"));
    EXPECT_EQ(codeOf(auth().registerUser("A@B.C", "another1", "")), "email_already_registered");
    EXPECT_EQ(codeOf(auth().registerUser("x@y.z", "12345", "")),
              "email and password (min 6) required");
    EXPECT_EQ(codeOf(auth().registerUser("  ", "123456", "")),
              "email and password (min 6) required");
    EXPECT_EQ(codeOf(auth().login("a@b.c", "")), "email and password (min 6) required");
    EXPECT_EQ(codeOf(auth().login("a@b.c", "pass word")), "invalid_credentials");
    // An unknown address gives the same code as a wrong password. Five characters are no obstacle
    // here, as the minimum of six is applied when registering.
    EXPECT_EQ(codeOf(auth().login("nobody@b.c", "12345")), "invalid_credentials");
    EXPECT_EQ(await(auth().login("a@b.c", " pass word ")).email, "a@b.c");
    // The refused second registration did not touch the stored name.
    EXPECT_EQ((await(t.db().getLocalUserByEmail("a@b.c")))->name, "Ann");
}

TEST_F(Accounts, OlderHashesVerifyAndAreUpgradedAtSignIn) {
    const QString legacy = PasswordHash::legacyHash("hunter22");
    // The part before the $ is the salt: 24 Base64 characters with two of padding stand for 16
    // bytes.
    EXPECT_TRUE(legacy.section('$', 0, 0).endsWith("=="));
    EXPECT_EQ(legacy.section('$', 0, 0).size(), 24);
    await(t.db().insertLocalUser({.id = "u-old",
                                  .email = "old@shop.example",
                                  .passwordHash = legacy,
                                  .name = "Old",
                                  .createdAt = 1,
                                  .updatedAt = 1}));
    EXPECT_EQ(codeOf(auth().login("old@shop.example", "hunter2")), "invalid_credentials");
    // A failed sign-in must leave the old hash as it was; only a password that verifies may
    // replace it.
    EXPECT_EQ(await(t.db().getLocalUserById("u-old"))->passwordHash, legacy);

    EXPECT_EQ(await(auth().login("old@shop.example", "hunter22")).email, "old@shop.example");
    const QString upgraded = await(t.db().getLocalUserById("u-old"))->passwordHash;
    EXPECT_TRUE(upgraded.startsWith("$argon2id$"));
    EXPECT_TRUE(PasswordHash::verify("hunter22", upgraded));
    // This sign-in goes through the upgraded hash.
    EXPECT_EQ(await(auth().login("old@shop.example", "hunter22")).email, "old@shop.example");
}

TEST(PasswordHashRules, SaltedFormsAndMalformedStrings) {
    const QString a = PasswordHash::hash("same");
    const QString b = PasswordHash::hash("same");
    // Each hash has its own salt, so equal passwords give different strings and can be checked
    // only through verify.
    EXPECT_NE(a, b);
    EXPECT_TRUE(PasswordHash::verify("same", a));
    EXPECT_TRUE(PasswordHash::verify("same", b));
    EXPECT_FALSE(PasswordHash::verify("Same", a));
    // salt "abc": SHA-256 of "abc\npw" in hex.
    const QString legacy = PasswordHash::legacyHash("abc", "pw");
    EXPECT_EQ(legacy, "abc$71bb6fccada52bd3da68bc51c86c95b06d8fa32124949a4c05b53ad03e77aec4");
    EXPECT_TRUE(PasswordHash::verify("pw", legacy));
    // Upper case alters the salt as well as the digest. The next lines add a third part, drop the
    // salt, and pass no hash at all; each must yield false and not throw.
    EXPECT_FALSE(PasswordHash::verify("pw", legacy.toUpper()));
    EXPECT_FALSE(PasswordHash::verify("pw", legacy + "$x"));
    EXPECT_FALSE(PasswordHash::verify("pw", legacy.section('$', 1)));
    EXPECT_FALSE(PasswordHash::verify("pw", ""));
}

TEST_F(Accounts, SessionOfAVanishedAccountIsDroppedAndLegacyKeysCleared) {
    LocalPrefs::instance().write("tessivane_token", "old-cloud");
    LocalPrefs::instance().write("tessivane_user", "{}");
    // Names a user that the new database does not hold, so the lookup finds nothing and the
    // session key has to go as well.
    LocalPrefs::instance().write("tessivane_session_user_id", "gone");
    EXPECT_EQ(await(auth().getCurrentUser()), std::nullopt);
    for (const char* key : {"tessivane_session_user_id", "tessivane_token", "tessivane_user"}) {
        EXPECT_EQ(LocalPrefs::instance().read(key), std::nullopt) << key;
    }
}
