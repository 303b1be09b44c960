/*
 * Drives the activity log panel against a real log taken from a registry, checking order, colours,
 * clearing, export and line height. Entries go in through the log, and the panel shows them by way
 * of its controller. The buttons are found by object name and clicked, and their effect is read
 * back from the log as well as from the list.
 */
#include "features/workstation/widgets/LogPanel.h"

#include "controllers/workstation/ActivityLogController.h"
#include "providers/L10nProvider.h"
#include "providers/LogProviders.h"
#include "providers/Registry.h"
#include "support/QtPrinters.h"

#include <QCoreApplication>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <gtest/gtest.h>

using namespace tessivane;

TEST(LogPanel, ShowsEntriesNewestFirstClearsAndExports) {
    Registry registry;
    registry.overrideWith(l10nProvider, [](Ref&) { return L10n("en"); });
    const auto log = registry.read(appLogProvider);
    log->info("first");
    log->error("broken");
    ActivityLogController controller(registry);
    LogPanel panel(&controller);
    ASSERT_EQ(panel.list()->count(), 2);
    EXPECT_TRUE(panel.list()->item(0)->text().endsWith("ERROR  broken"));
    EXPECT_EQ(panel.list()->item(0)->foreground().color().name(), "#ff8a80");
    EXPECT_EQ(panel.list()->item(1)->foreground().color().name(), "#cfd8dc");

    panel.findChild<QPushButton*>("clear")->click();
    // Clearing leaves one entry, because the clear itself is logged afterwards.
    ASSERT_EQ(log->entries().size(), 1);
    EXPECT_EQ(log->entries().front().message, "Log cleared");
    EXPECT_EQ(panel.list()->count(), 1);

    panel.findChild<QPushButton*>("export")->click();
    // The export finishes later, so the event loop runs for up to 100 × 5 ms until its entry
    // arrives.
    for (int i = 0; i < 100 && log->entries().size() < 2; ++i) {
        QTest::qWait(5);
    }
    ASSERT_EQ(log->entries().size(), 2);
    const QString line = log->entries().front().message;
    EXPECT_TRUE(line.startsWith("Log exported: ")) << line.toStdString();
    // The prefix "Log exported: " is 14 characters long; the rest is the path.
    EXPECT_TRUE(QFile::exists(line.mid(14)));
}

TEST(LogPanel, LinesAreSpacedAtOneAndAThirdTheirSize) {
    Registry registry;
    registry.overrideWith(l10nProvider, [](Ref&) { return L10n("en"); });
    const auto log = registry.read(appLogProvider);
    log->info(QString("long entry ").repeated(30));
    log->info("short");
    ActivityLogController controller(registry);
    LogPanel panel(&controller);
    panel.resize(500, 400);
    panel.show();
    QCoreApplication::processEvents();
    // 12 px text: 16.2 px a line.
    EXPECT_EQ(panel.list()->visualItemRect(panel.list()->item(0)).height(), 17);
    const int wrapped = panel.list()->visualItemRect(panel.list()->item(1)).height();
    // The row height is rounded up once for the whole text, not per line: two lines take 32.4, so
    // 33, and 33 / 16.2 rounds back to 2.
    const double lines = std::round(wrapped / 16.2);
    EXPECT_GE(lines, 2);
    EXPECT_EQ(wrapped, static_cast<int>(std::ceil(lines * 16.2)));
}
