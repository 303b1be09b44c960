/*
 * Sets up stores through the panel's form and controller against fake shops and a test database,
 * and checks that a store is kept only once its credentials have passed a live test. Each test
 * picks a platform, types into the shared fields and calls save(), which returns the notice; the
 * database is then read directly to see what was stored. The same four fields serve every platform
 * here, so text typed for one is still there for the next unless it is cleared.
 */
#include "features/stores/StoreSetupPanel.h"

#include "controllers/stores/StoreSetupController.h"
#include "core/AppConfig.h"
#include "providers/L10nProvider.h"
#include "providers/Registry.h"
#include "support/Await.h"
#include "support/FakeMarketplace.h"
#include "support/FakeWooCommerce.h"
#include "support/RegistryOverrides.h"
#include "support/TestDatabase.h"
#include "theme/WsActionButton.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::test;

namespace {

class StoreSetup : public ::testing::Test {
protected:
    void SetUp() override {
        // A process-wide setting, pointed at the fake before the panel is made and put back in
        // TearDown, so that other tests don't inherit the address of a server that is gone.
        AppConfig::marketplaceDefaultSite = market.baseUrl();
        useDatabase(registry, &t.db());
        registry.overrideWith(l10nProvider, [](Ref&) { return L10n("en"); });
        panel = std::make_unique<StoreSetupPanel>(registry);
        // Waits for the first read of the still empty list, so that it can't finish in the middle
        // of a test.
        await(stores().reloadStores());
    }
    void TearDown() override { AppConfig::marketplaceDefaultSite = "https://marvu.example"; }

    StoreSetupController& stores() { return panel->controller(); }
    void type(const char* name, const QString& text) {
        panel->findChild<QLineEdit*>(name)->setText(text);
    }
    // Fills the form as typed, saves, and answers the red or plain notice.
    std::pair<bool, QString> save() {
        std::pair<bool, QString> notice;
        auto connection = QObject::connect(&stores(), &StoreSetupController::notice,
                                           [&](const QString& text, bool isError) {
                                               notice = {isError, text};
                                           });
        // Calls the controller directly and waits for its task, where a click would return at
        // once. When the await is over the test, the save and the notice are all done.
        await(stores().testAndSave({panel->findChild<QLineEdit*>("displayName")->text(),
                                    panel->findChild<QLineEdit*>("baseUrl")->text(),
                                    panel->findChild<QLineEdit*>("key")->text(),
                                    panel->findChild<QLineEdit*>("secret")->text()}));
        QObject::disconnect(connection);
        return notice;
    }
    QStringList labels() {
        QStringList shown;
        for (auto* label : panel->findChildren<QLabel*>("storeLabel")) {
            shown << label->text();
        }
        return shown;
    }

    FakeMarketplace market;
    TestDatabase t;
    Registry registry;
    // Last in the fixture and so destroyed first, ahead of the registry and the database it works
    // on.
    std::unique_ptr<StoreSetupPanel> panel;
};

} // namespace

TEST_F(StoreSetup, MarvuStoresAreSavedOnlyAfterSignInAndTest) {
    panel->findChild<QPushButton*>("platform_marvu")->click();
    EXPECT_EQ(stores().platform(), StorePlatform::marvu);
    // The seller types no address for this platform; the saved store gets the configured default
    // site, as checked further down.
    EXPECT_TRUE(panel->findChild<QLineEdit*>("baseUrl")->isHidden());

    type("key", "seller@shop.example");
    // With the password missing the save stops at the form, before a single request goes out.
    EXPECT_EQ(save(), std::make_pair(true, QString("Enter MARVU seller username and password")));
    EXPECT_TRUE(market.requests().empty());

    // Here the sign-in itself succeeds, but the account is a customer and not a seller, so nothing
    // is stored.
    market.setCapabilities(std::vector<std::string>{"customer"});
    type("secret", "pa55word!");
    EXPECT_EQ(save(), std::make_pair(true, QString("Something went wrong: not_vendor")));
    EXPECT_TRUE(await(t.db().listStores()).isEmpty());

    market.setCapabilities(std::vector<std::string>{"seller"});
    // Nothing is typed again: the refused attempt left the form filled, and only the account's
    // capability has changed.
    EXPECT_EQ(save(), std::make_pair(false, QString("Store saved")));
    // A successful save empties the secret, so it has to be typed again for the second store.
    EXPECT_TRUE(panel->findChild<QLineEdit*>("secret")->text().isEmpty());
    type("key", "seller@shop.example");
    type("secret", "pa55word!");
    // The same account saved twice gives two stores with different ids, not an update of the
    // first. Both are labelled MARVU because no display name was typed.
    save();
    const auto saved = await(t.db().listStores());
    ASSERT_EQ(saved.size(), 2);
    EXPECT_NE(saved[0].id, saved[1].id);
    EXPECT_EQ(labels(), (QStringList{"MARVU", "MARVU"}));
    EXPECT_EQ(saved[0].baseUrl, market.baseUrl());
    // What is kept includes the token that the sign-in returned for this user.
    EXPECT_TRUE(saved[0].credentialsJson.contains(
        QString::fromStdString(FakeMarketplace::tokenFor("seller@shop.example"))));

    EXPECT_EQ(panel->findChildren<QToolButton*>("deleteStore").size(), 2);
    // Deleting goes by id, so the twin with the same label stays, both in the database and in the
    // list.
    await(stores().deleteStore(saved[0].id));
    EXPECT_EQ(await(t.db().listStores()).size(), 1);
    EXPECT_EQ(labels().size(), 1);
}

TEST_F(StoreSetup, AFailedTestStoresNothing) {
    // WooCommerce offers the optional WordPress fields for photo uploads; Shopify does not, and
    // asks for an app's client ID and secret unless the operator has a fixed access token.
    EXPECT_FALSE(panel->findChild<QLineEdit*>("wpAppPassword")->isHidden());
    EXPECT_EQ(panel->findChild<QLineEdit*>("wpAppPassword")->echoMode(), QLineEdit::Password);
    // The panel is never shown, so isVisible would be false for every widget in it. isVisibleTo
    // and isHidden tell whether the widget itself has been hidden.
    EXPECT_FALSE(panel->findChild<QPushButton*>("shopifyAppCredentials")->isVisibleTo(panel.get()));
    panel->findChild<QPushButton*>("platform_shopify")->click();
    EXPECT_TRUE(panel->findChild<QLineEdit*>("wpAppPassword")->isHidden());
    EXPECT_TRUE(panel->findChild<QPushButton*>("shopifyAppCredentials")->isChecked());
    EXPECT_EQ(panel->findChild<QLineEdit*>("key")->accessibleName(), "Client ID");
    EXPECT_EQ(panel->findChild<QLineEdit*>("secret")->accessibleName(), "Client secret");
    type("baseUrl", "my-shop.myshopify.com");
    type("key", "app-id");
    // The address and the client ID are filled in; the missing secret alone is enough to refuse.
    EXPECT_EQ(save(), std::make_pair(true, QString("Enter the app's client ID and client secret")));
    panel->findChild<QLineEdit*>("baseUrl")->clear();
    // A fixed token needs no client ID, so the key field goes away and the secret field takes the
    // token under another name.
    panel->findChild<QPushButton*>("shopifyAccessToken")->click();
    EXPECT_TRUE(panel->findChild<QLineEdit*>("key")->isHidden());
    EXPECT_EQ(panel->findChild<QLineEdit*>("secret")->accessibleName(), "Admin API access token");
    panel->findChild<QLineEdit*>("key")->clear();
    panel->findChild<QPushButton*>("platform_woocommerce")->click();
    type("displayName", "My shop");
    type("key", "ck");
    type("secret", "cs");
    // The address was cleared above and not typed again. Only the start of the notice is compared,
    // since the rest is the error's own text.
    const auto [isError, text] = save();
    EXPECT_TRUE(isError);
    EXPECT_TRUE(text.startsWith("Something went wrong: ")) << text.toStdString();
    EXPECT_TRUE(await(t.db().listStores()).isEmpty());
    // The failure must also end the busy state, or the button would keep its testing text and no
    // retry could start.
    EXPECT_FALSE(stores().testing());
    EXPECT_EQ(panel->findChild<WsActionButton*>("testSave")->text(), "Test & save");
    EXPECT_EQ(panel->findChild<QLineEdit*>("key")->text(), "ck"); // the form stays
}

TEST_F(StoreSetup, AWooCommerceKeyThatCanOnlyReadIsRefusedNamingThePermission) {
    FakeWooCommerce site;
    site.setKeyPermissions("read");
    panel->findChild<QPushButton*>("platform_woocommerce")->click();
    type("baseUrl", site.baseUrl());
    type("key", FakeWooCommerce::key);
    type("secret", FakeWooCommerce::secret);
    // The site's own message is kept in brackets behind the advice, so the user sees both the cure
    // and the cause.
    EXPECT_EQ(save(), std::make_pair(true, QString("Something went wrong: The WooCommerce key can "
                                                   "only read; create a key with Read/Write "
                                                   "permission (The API key provided does not "
                                                   "have write permissions.)")));
    EXPECT_TRUE(await(t.db().listStores()).isEmpty());
    // Proving write access changed nothing at the site.
    EXPECT_TRUE(site.products().empty());
    // The refused save left the form as it was, so the same key passes once the site allows it to
    // write.
    site.setKeyPermissions("read_write");
    EXPECT_TRUE(save().second.startsWith("Store saved"));
}

TEST_F(StoreSetup, TheListReadsTheCatalogueAgainWhenItOpens) {
    // Added by the command line while the window runs.
    await(t.db().insertStore(market.sellerStore("cli-store", "From the command line")));
    // SetUp's panel read the list before this store was inserted. A second panel on the same
    // registry must read the database afresh to find it.
    StoreSetupPanel reopened(registry);
    await(reopened.controller().reloadStores());
    ASSERT_EQ(reopened.controller().stores().size(), 1);
    EXPECT_EQ(reopened.controller().stores().front().label, "From the command line");
}
