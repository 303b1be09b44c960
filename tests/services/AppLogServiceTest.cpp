/*
 * Checks the in-memory log: its size limit and change signal, the text of one line, and the CSV
 * form. The formatting tests build entries with fixed times, while the export test goes through a
 * live service and reads the written file back.
 */
#include "services/AppLogService.h"

#include "support/Await.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::test;

namespace {

// Uses EXPECT because a GoogleTest ASSERT can only return from a void function.
QString readFile(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
}

} // namespace

TEST(AppLog, KeepsTheNewest500AndNotifiesEveryChange) {
    AppLogService log;
    QSignalSpy changes(&log, &AppLogService::changed);
    // One more than the limit, so "1" is pushed out and the list runs from "501" in front to "2"
    // at the back.
    for (int i = 1; i <= 501; ++i) {
        log.info(QString::number(i));
    }
    ASSERT_EQ(log.entries().size(), 500);
    EXPECT_EQ(log.entries().front().message, "501");
    EXPECT_EQ(log.entries().back().message, "2");
    EXPECT_EQ(changes.size(), 501);

    log.clear();
    EXPECT_TRUE(log.entries().isEmpty());
    EXPECT_EQ(changes.size(), 502);
}

TEST(AppLog, DisplayLine) {
    // The 120 milliseconds are dropped from the display line but kept in the CSV.
    const QDateTime at(QDate(2026, 3, 4), QTime(7, 5, 9, 120));
    EXPECT_EQ((AppLogEntry{at, AppLogLevel::info, "Saved"}).line(), "[07:05:09] INFO  Saved");
    EXPECT_EQ((AppLogEntry{at, AppLogLevel::warn, "Hm"}).line(), "[07:05:09] WARN  Hm");
    EXPECT_EQ((AppLogEntry{at, AppLogLevel::error, "No"}).line(), "[07:05:09] ERROR  No");
}

TEST(AppLog, CsvIsOldestFirstWithQuotesDoubled) {
    const QDateTime first(QDate(2026, 3, 4), QTime(7, 5, 9, 120));
    const QDateTime second(QDate(2026, 3, 4), QTime(17, 0, 0, 0));
    // Passed in the order the log holds them; the CSV turns them round. The line break in the
    // message stays inside its quotes.
    const QList<AppLogEntry> newestFirst{
        {second, AppLogLevel::error, "Said \"no\"\nthen left"},
        {first, AppLogLevel::info, "Café, ready"},
    };
    EXPECT_EQ(QString::fromUtf8(AppLogService::csvOf(newestFirst)),
              "time,level,message\n"
              "2026-03-04T07:05:09.120,info,\"Café, ready\"\n"
              "2026-03-04T17:00:00.000,error,\"Said \"\"no\"\"\nthen left\"\n");
    EXPECT_EQ(AppLogService::csvOf({}), "time,level,message\n");
}

TEST(AppLog, ExportWritesIntoTheLogsFolder) {
    AppLogService log;
    log.info("before");
    // Removes "before", so only the later entry may reach the file.
    log.clear();
    log.info("Log cleared");
    const QString path = await(log.exportCsv());
    EXPECT_TRUE(QFileInfo(path).isAbsolute());
    EXPECT_EQ(QFileInfo(path).dir().dirName(), "logs");
    EXPECT_TRUE(QRegularExpression("^tessivane_\\d{13}\\.csv$")
                    .match(QFileInfo(path).fileName())
                    .hasMatch());
    const QStringList lines = readFile(path).split('\n');
    // The header, one record, and the empty text after the final line break.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[1].endsWith(",info,\"Log cleared\""));
    EXPECT_EQ(lines[2], "");
}
