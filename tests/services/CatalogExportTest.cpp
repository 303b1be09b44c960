/*
 * Writes catalogue archives to temporary folders and checks them from outside, with Python's zip
 * and CSV readers or by their first bytes. Each test first makes a CatalogArchivePlan from
 * products and their media, then passes it to writeCatalogArchive with a folder, a name, a
 * progress callback and a shared cancel flag. The tests also cover what is left in the folder
 * after success, cancellation and failure.
 */
#include "services/CatalogExport.h"

#include "core/AppError.h"
#include "core/FormatApiError.h"
#include "core/L10n.h"
#include "support/HostTools.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <limits>

using namespace tessivane;
using namespace tessivane::test;

namespace {

// Creates parent folders as needed and returns the path, so a call can stand inside a media table.
// The file is closed, and so flushed, when the function returns.
QString writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

LocalMedia medium(const QString& id, const QString& product, const QString& type,
                  const QString& path, const QString& url, qint64 order) {
    return {.id = id,
            .productId = product,
            .type = type,
            .localPath = path,
            .remoteUrl = url,
            .sortOrder = order};
}

// The archive as Python's zipfile and csv modules read it: every entry with its compression
// and permission bits, and the CSV's records.
QJsonObject readBack(const QString& archive) {
    // The upper 16 bits of external_attr hold the Unix mode. Decoding with utf-8-sig removes the
    // byte order mark from the rows, so it is reported separately from the raw bytes. The empty
    // newline setting keeps line breaks inside quoted fields unchanged.
    const char* script = R"(
import csv, io, json, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
raw = z.read('products.csv')
rows = list(csv.reader(io.StringIO(raw.decode('utf-8-sig'), newline='')))
print(json.dumps({
  'entries': [[i.filename, i.compress_type, (i.external_attr >> 16) & 0o777, i.file_size]
              for i in z.infolist()],
  'bom': raw[:3].hex(), 'crlf': b'\r' in raw, 'rows': rows}))
)";
    QProcess python;
    // With -c, the archive path becomes sys.argv[1] of the script.
    python.start("python3", {"-c", script, archive});
    python.waitForFinished(30000);
    // If Python fails or prints nothing, this is an empty object, and the expectations on its
    // members fail.
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

} // namespace

TEST(CatalogExport, MediaAndTheCsvReadBackWithCommonTools) {
    TESSIVANE_REQUIRE_TOOL("python3");
    QTemporaryDir dir;
    const QString photos = dir.filePath("files");
    // The title holds quotes and a line break, and two of the numbers are not finite, to try the
    // CSV where it is most easily broken.
    LocalProduct first = makeProduct("p-1", "SKU-1", 1714571112345, "Say \"hi\"\nsecond line");
    first.price = 12.5;
    first.weight = std::numeric_limits<double>::quiet_NaN();
    first.msrp = std::numeric_limits<double>::infinity();
    LocalProduct second = makeProduct("p-2", "SKU-2", 1000, "Plain");
    // Medium "a" names a file that does not exist and "e" has only a remote address, so neither
    // can supply bytes for the archive. "c" has no extension, and "f" is a photo by type but a
    // text file by name.
    const QMap<QString, QList<LocalMedia>> media{
        {"p-1",
         {medium("a", "p-1", "photo", photos + "/missing.jpg", "", 0),
          medium("b", "p-1", "photo", writeFile(photos + "/b.JPG", "B"), "https://x/b.jpg", 1),
          medium("c", "p-1", "tryon", writeFile(photos + "/c", "C"), "", 2),
          medium("d", "p-1", "video", writeFile(photos + "/d.mp4", QByteArray(5000, 'v')),
                 "https://x/d.mp4", 3),
          medium("e", "p-1", "photo", "", "https://x/e.jpg", 4)}},
        {"p-2", {medium("f", "p-2", "photo", writeFile(photos + "/notes.txt", "text"), "", 0)}},
    };
    const CatalogArchivePlan plan = CatalogArchivePlan::make({first, second}, media);
    QList<ExportProgress> seen;
    const QString path = writeCatalogArchive(
        plan, dir.path(), "out.zip", [&](const ExportProgress& p) { seen.append(p); },
        std::make_shared<std::atomic_bool>(false));
    EXPECT_EQ(path, dir.filePath("out.zip"));
    EXPECT_FALSE(seen.isEmpty());
    // Four media files and the CSV.
    EXPECT_EQ(seen.last().files, 5);
    EXPECT_EQ(seen.last().bytes, seen.last().totalBytes);

    const QJsonObject archive = readBack(path);
    const QJsonArray entries = archive["entries"].toArray();
    QStringList names;
    for (const auto& entry : entries) {
        names.append(entry.toArray()[0].toString());
        EXPECT_EQ(entry.toArray()[2].toInt(), 0644);
    }
    // Numbering skips media without a file, so "b" becomes 01 although "a" comes before it. Photos
    // and try-on pictures share one sequence, extensions keep their case, and a file without one
    // gets .bin. The CSV is written last.
    EXPECT_EQ(names,
              QStringList({"media/p-1/photos/01.JPG", "media/p-1/photos/02.bin",
                           "media/p-1/videos/01.mp4", "media/p-2/photos/01.txt", "products.csv"}));
    // Already compressed media are stored (0), the rest deflated (8).
    EXPECT_EQ(entries[0].toArray()[1].toInt(), 0);
    EXPECT_EQ(entries[2].toArray()[1].toInt(), 0);
    // This entry has the type photo, like the stored 01.JPG, yet is deflated: the type alone does
    // not decide.
    EXPECT_EQ(entries[3].toArray()[1].toInt(), 8);
    EXPECT_EQ(entries[4].toArray()[1].toInt(), 8);
    EXPECT_EQ(archive["bom"].toString(), "efbbbf");
    // Records end in a bare line feed.
    EXPECT_FALSE(archive["crlf"].toBool());

    const QJsonArray rows = archive["rows"].toArray();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].toArray().size(), 22);
    const QJsonArray row = rows[1].toArray();
    ASSERT_EQ(row.size(), 22);
    EXPECT_EQ(row[3].toString(), "Say \"hi\"\nsecond line");
    // Prices get two decimals; values that are not finite are written as words.
    EXPECT_EQ(row[5].toString(), "12.50");
    EXPECT_EQ(row[6].toString(), "Infinity");
    EXPECT_EQ(row[7].toString(), "NaN");
    EXPECT_EQ(row[14].toString(), "ready");
    // The expected text is computed in local time, as the export does it, so the test holds in any
    // time zone.
    EXPECT_EQ(row[15].toString(),
              QDateTime::fromMSecsSinceEpoch(1714571112345).toString("yyyy-MM-ddTHH:mm:ss.zzz"));
    // Counts cover only what is in the archive: "b" and "c" as photos, "d" as the video.
    EXPECT_EQ(row[16].toString(), "2");
    EXPECT_EQ(row[17].toString(), "1");
    EXPECT_EQ(row[18].toString(), "media/p-1/photos/01.JPG|media/p-1/photos/02.bin");
    // The address of "e" is absent because that medium has no local file, and "c" has no address
    // to list.
    EXPECT_EQ(row[20].toString(), "https://x/b.jpg");
    EXPECT_EQ(row[21].toString(), "https://x/d.mp4");
    // A medium of another kind is in the archive but in no list.
    EXPECT_EQ(rows[2].toArray()[16].toString(), "1");
}

// Folder and file names beyond any 8-bit code page (Windows keeps names in UTF-16).
TEST(CatalogExport, TheArchiveLandsUnderANameInAnyScript) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral(u"Exportación 文件 Ωmega"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The photo lies in the export folder itself, which is why the listing at the end shows two
    // names.
    const QString photo = writeFile(folder + QStringLiteral(u"/фото.jpg"), "JPEG");
    const CatalogArchivePlan plan =
        CatalogArchivePlan::make({makeProduct("p-1", "SKU-1", 1000, "Plain")},
                                 {{"p-1", {medium("a", "p-1", "photo", photo, "", 0)}}});
    const QString name = QStringLiteral(u"catálogo-目录.zip");
    const QString path = writeCatalogArchive(
        plan, folder, name, [](const ExportProgress&) {},
        std::make_shared<std::atomic_bool>(false));
    EXPECT_EQ(path, QDir(folder).filePath(name));
    QFile archive(path);
    ASSERT_TRUE(archive.open(QIODevice::ReadOnly));
    // These four bytes open the header of the first entry in a ZIP file.
    EXPECT_EQ(archive.read(4), QByteArray("PK\x03\x04"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
              QStringList({name, QStringLiteral(u"фото.jpg")}));
}

TEST(CatalogExport, ACancelledOrFailedExportLeavesNoArchive) {
    QTemporaryDir dir;
    const QString video = writeFile(dir.filePath("v.mp4"), QByteArray(1 << 20, 'v'));
    LocalProduct product = makeProduct("p-1", "S", 1);
    const CatalogArchivePlan plan =
        CatalogArchivePlan::make({product}, {{"p-1", {medium("v", "p-1", "video", video, "", 0)}}});
    writeFile(dir.filePath("old.zip"), "previous export");

    // Set before the call, so the export is cancelled from the start and no second thread is
    // needed.
    auto cancelled = std::make_shared<std::atomic_bool>(true);
    try {
        // The progress callback may be empty; the successful export at the end passes none either.
        writeCatalogArchive(plan, dir.path(), "old.zip", {}, cancelled);
        FAIL() << "no cancellation";
    } catch (const AppError& error) {
        EXPECT_EQ(error.code(), "export_cancelled");
    }
    QFile old(dir.filePath("old.zip"));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "previous export");
    old.close(); // Windows replaces no file that is open
    // Hidden files are included, so a partly written temporary file would show up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({"old.zip", "v.mp4"}));

    QString shown;
    try {
        // The missing folder is not created, and the failure arrives as an AppError.
        writeCatalogArchive(plan, dir.filePath("no/such/folder"), "x.zip", {},
                            std::make_shared<std::atomic_bool>(false));
    } catch (const AppError& error) {
        shown = formatApiError(error, L10n("en"));
    }
    // Only the beginning is compared, because the reason that follows can differ between systems.
    EXPECT_TRUE(shown.startsWith("The ZIP archive could not be written: ")) << shown.toStdString();

    // A finished export replaces the older file of the same name.
    writeCatalogArchive(plan, dir.path(), "old.zip", {}, std::make_shared<std::atomic_bool>(false));
    // Opening the same path again reads the new file, which now begins with the ZIP signature and
    // not the earlier text.
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_TRUE(old.readAll().startsWith("PK\x03\x04"));
}
