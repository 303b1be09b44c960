/*
 * Exercises the choice of an export folder from an ordered list: the first candidate that can be
 * created and written to wins, and an AppError is thrown when none can.
 */
#include "core/ExportDirectory.h"

#include "core/AppError.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessivane;

namespace {

// Counts probe files left below root. The leading dot hides the name on Unix, so QDir::Hidden is
// needed to find it.
int probesUnder(const QString& root) {
    int count = 0;
    QDirIterator it(root, {".tessivane_write_probe"}, QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++count;
    }
    return count;
}

} // namespace

TEST(ExportDirectory, SkipsUnwritableAndUnavailableCandidates) {
    QTemporaryDir root;
    // A regular file where Downloads should be: no folder can be made there, even as root.
    QFile blocker(root.filePath("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString downloads = root.filePath("blocked/Downloads");
    const QString documents = root.filePath("home/Documents");

    // The first candidate fails, so the second wins and is created together with its missing
    // parent "home".
    EXPECT_EQ(resolveExportDirectory({downloads, documents, root.filePath("support")}), documents);
    EXPECT_TRUE(QDir(documents).exists());
    EXPECT_EQ(resolveExportDirectory({QString(), documents}), documents);
    EXPECT_EQ(probesUnder(root.path()), 0);
}

TEST(ExportDirectory, FailsWithTheLastErrorWhenNothingIsWritable) {
    QTemporaryDir root;
    QFile blocker(root.filePath("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    try {
        resolveExportDirectory({root.filePath("blocked/a"), QString()});
        FAIL() << "a folder below a file was accepted";
    } catch (const AppError& error) {
        // The code has a fixed prefix followed by the reason a candidate was turned down.
        EXPECT_TRUE(error.code().startsWith("no writable export directory: cannot create "))
            << error.code().toStdString();
    }
    EXPECT_FALSE(resolveExportDirectory().isEmpty());
}
