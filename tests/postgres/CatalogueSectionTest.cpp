// Settings → Catalogue as the operator uses it: a field left empty or a port that is not one is
// refused naming it; a shop server that answers is chosen (and shown, without its password);
// "This computer" chooses the file again.
#include "features/settings/CatalogueSection.h"

#include "controllers/auth/LoginController.h"
#include "controllers/settings/CatalogueController.h"
#include "data/AppDatabase.h"
#include "data/CatalogueChoice.h"
#include "providers/DatabaseProviders.h"
#include "providers/L10nProvider.h"
#include "providers/Registry.h"
#include "support/Await.h"
#include "support/PostgresServer.h"
#include "support/TemporaryHome.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::test;

// The steps build on one another: a single section is used throughout and typed text stays in its
// fields, so each attempt differs from the last only by what is retyped or pressed before it.
TEST(CatalogueSection, AShopServerIsChosenOnceItAnswers) {
    QString why;
    PostgresServer* server = PostgresServer::shared(&why);
    // Without a server to talk to, the test is skipped with the reason left in why, not failed.
    if (server == nullptr) {
        GTEST_SKIP() << why.toStdString();
    }
    TemporaryHome home;
    // Keeps only the database name from the connection string: "host=h dbname=abc user=u" is cut
    // to "abc user=u", then to "abc".
    const QString database =
        server->createDatabase().section(QStringLiteral("dbname="), 1).section(' ', 0, 0);
    Registry registry;
    // The language is fixed because the expectations below compare English text.
    registry.overrideWith(l10nProvider, [](Ref&) { return L10n("en"); });
    CatalogueSection section(registry);
    section.show();
    QSignalSpy notices(&section.controller(), &CatalogueController::notice);
    // The catalogue in use arrives through the event loop, so reading the label before this wait
    // could find it still unfilled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !section.controller().inUse().isEmpty(); }));
    EXPECT_EQ(section.findChild<QLabel*>("catalogueInUse")->text(),
              "In use: " + defaultDatabasePath());
    EXPECT_FALSE(section.findChild<QLineEdit*>("catalogueHost")->isVisibleTo(&section));

    section.findChild<QPushButton*>("catalogueShopServer")->click();
    // Clearing first lets a later call replace the earlier text; keyClicks alone would add to it.
    const auto type = [&](const char* name, const QString& text) {
        auto* edit = section.findChild<QLineEdit*>(name);
        edit->clear();
        QTest::keyClicks(edit, text);
    };
    type("catalogueHost", "127.0.0.1");
    type("cataloguePort", "54x");
    type("catalogueUser", PostgresServer::user);
    type("cataloguePassword", PostgresServer::password);
    // The count is taken before the click, so a notice emitted during the click itself also ends
    // the wait. An older notice can't be mistaken for the new answer.
    const auto use = [&] {
        const qsizetype before = notices.size();
        section.findChild<QPushButton*>("useCatalogue")->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return notices.size() > before; }, 20000));
        return notices.last().at(0).toString();
    };
    // Two things are wrong here, the empty database and the port "54x"; the empty field is the one
    // reported first.
    EXPECT_EQ(use(), "Enter the shop server's Database");
    type("catalogueDatabase", database);
    EXPECT_EQ(use(), "The port must be a number from 1 to 65535");
    type("cataloguePort", QString::number(server->port()));
    // The port is now valid, so the attempt gets as far as the folder, which has not been created
    // yet.
    type("catalogueMediaFolder", home.filePath("missing"));
    EXPECT_TRUE(
        use().startsWith("The media folder " + home.filePath("missing") + " cannot be reached"));
    QDir().mkpath(home.filePath("shared"));
    type("catalogueMediaFolder", home.filePath("shared"));
    EXPECT_EQ(use(), "Chosen: Tessivane opens this catalogue when it starts again");
    EXPECT_EQ(await(chosenCatalogueHere()).mediaFolder, home.filePath("shared"));
    // The whole string is compared, so a password anywhere in the label would fail the test.
    const QString shown = QStringLiteral("postgresql://%1@127.0.0.1:%2/%3")
                              .arg(PostgresServer::user)
                              .arg(server->port())
                              .arg(database);
    EXPECT_EQ(section.findChild<QLabel*>("catalogueInUse")->text(), "In use: " + shown);
    EXPECT_EQ(await(chosenCatalogueHere()).shown, shown);
    // Read again, the section shows the chosen media folder.
    CatalogueSection again(registry);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !again.controller().inUse().isEmpty(); }));
    EXPECT_EQ(again.findChild<QLineEdit*>("catalogueMediaFolder")->text(), home.filePath("shared"));

    // The server fields still hold their text, so the button pressed decides the choice. The
    // notice is the same for both kinds, and only the stored choice tells them apart.
    section.findChild<QPushButton*>("catalogueThisComputer")->click();
    EXPECT_EQ(use(), "Chosen: Tessivane opens this catalogue when it starts again");
    EXPECT_EQ(await(chosenCatalogueHere()).shown, defaultDatabasePath());
}

// A chosen server that does not answer: signing in says so, and offers this computer's
// catalogue, after which the operator signs in there without starting again.
TEST(CatalogueSection, AServerThatDoesNotAnswerLeavesAWayBackAtSignIn) {
    TemporaryHome home;
    const QString folder = QFileInfo(defaultDatabasePath()).absolutePath();
    // The choice is stored directly, since the section takes only a server that answers. Port 1 is
    // within the valid range, but nothing is expected to listen there.
    await(chooseServer(folder, AppDatabase::systemKeyStore(defaultDatabasePath()),
                       {.host = "127.0.0.1", .port = 1, .database = "nowhere", .user = "desk"},
                       {}));
    Registry registry;
    registry.overrideWith(l10nProvider, [](Ref&) { return L10n("en"); });
    LoginController login(registry);
    await(login.submit("desk@shop.example", "secret123", ""));
    EXPECT_TRUE(login.errorText().startsWith("The catalogue's server said: connection to server"))
        << login.errorText().toStdString();
    // Connection errors from libpq can span several lines, while the sign-in text must stay on
    // one.
    EXPECT_FALSE(login.errorText().contains('\n'));
    ASSERT_TRUE(login.serverFailed());
    login.useThisComputer();
    EXPECT_FALSE(login.serverFailed());
    EXPECT_EQ(await(chosenCatalogueHere()).shown, defaultDatabasePath());
    // The same controller and registry carry on after the switch, which shows that no restart is
    // needed. This time the submission also passes a name.
    login.toggleMode();
    await(login.submit("desk@shop.example", "secret123", "Desk"));
    EXPECT_TRUE(login.errorText().isEmpty()) << login.errorText().toStdString();
}
