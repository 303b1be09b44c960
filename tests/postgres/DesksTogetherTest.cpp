// Four desks on one shop server, each a tessivane-cli in a loop of its own, adding the same SKUs
// and editing the same products at once: each SKU is one product's, every edit either lands on
// the version it read or is reported as overtaken (none is lost), and every stored product has
// its photo, in the database and on its desk's disk.
#include "data/postgres/PostgresDatabase.h"
#include "postgres/DeskProcess.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::test;

namespace {

// How many SKUs each desk adds and edits (TESSIVANE_DESK_PRODUCTS; the benchmarks run 1000).
int productsPerDesk() {
    bool ok = false;
    const int given = qEnvironmentVariableIntValue("TESSIVANE_DESK_PRODUCTS", &ok);
    return ok && given > 0 ? given : 100;
}

// One desk's loop: add SKU-i with a photo, read its version, edit it over that version; a line
// per outcome ("add SKU-i ok|taken", "edit SKU-i ok <version> <title>|conflict|<other>").
const char* const kDeskLoop = R"sh(
for i in $(seq 1 "$COUNT"); do
  sku="SKU-$i"
  "$CLI" products add --sku "$sku" --title "Desk $DESK adds $i" --price 10 --photo "$PHOTO" \
      >/dev/null 2>add.err
  status=$?
  if [ $status -eq 0 ]; then
    echo "add $sku ok"
  elif grep -q "Another product already has this SKU" add.err; then
    echo "add $sku taken"
  else
    echo "add $sku failed (exit $status) $(cat add.err)"
  fi
  "$CLI" products show "$sku" --json >show.out 2>show.err
  shown=$?
  version=$(sed -n 's/.*"version": *\([0-9]*\).*/\1/p' show.out)
  title="Desk $DESK edits $i"
  out=$("$CLI" products edit "$sku" --version "$version" --title "$title" 2>edit.err)
  status=$?
  if [ $status -eq 0 ]; then
    echo "edit $sku ok ${out#* } $title"
  elif grep -q "changed on another desk" edit.err; then
    echo "edit $sku conflict"
  else
    echo "edit $sku failed on desk $DESK (exit $status, version '$version'; the read ended" \
      "$shown, said '$(cat show.out)' '$(cat show.err)') $(cat edit.err)"
  fi
done
)sh";

} // namespace

TEST(DesksTogether, FourDesksAddAndEditTheSameSkusWithoutLosingAnEdit) {
    QString why;
    PostgresServer* server = PostgresServer::shared(&why);
    if (server == nullptr) {
        GTEST_SKIP() << why.toStdString();
    }
    const QString conninfo = server->createDatabase();
    const int count = productsPerDesk();
    constexpr int desks = 4;

    // The folder the desks share for their media, as a network folder mounted on each.
    QTemporaryDir media;
    std::vector<std::unique_ptr<DeskProcess>> homes;
    std::vector<std::unique_ptr<QProcess>> loops;
    for (int desk = 1; desk <= desks; ++desk) {
        homes.push_back(std::make_unique<DeskProcess>(*server, conninfo, media.path()));
        ASSERT_TRUE(homes.back()->failure().isEmpty()) << homes.back()->failure().toStdString();
        loops.push_back(std::make_unique<QProcess>());
    }
    for (int desk = 1; desk <= desks; ++desk) {
        QProcessEnvironment loop;
        loop.insert("DESK", QString::number(desk));
        loop.insert("COUNT", QString::number(count));
        homes[size_t(desk - 1)]->start(*loops[size_t(desk - 1)], kDeskLoop, loop);
    }

    QHash<QString, int> added;
    QHash<QString, QList<std::pair<qint64, QString>>> edits;
    int conflicts = 0;
    for (auto& loop : loops) {
        ASSERT_TRUE(loop->waitForFinished(600'000));
        ASSERT_EQ(loop->exitCode(), 0) << loop->readAllStandardError().toStdString();
        for (const QString& line : QString::fromUtf8(loop->readAllStandardOutput()).split('\n')) {
            const QStringList words = line.split(' ');
            if (words.size() < 3) {
                continue;
            }
            ASSERT_NE(words[2], "failed") << line.toStdString() << "\n"
                                          << loop->readAllStandardError().toStdString();
            if (words[0] == "add" && words[2] == "ok") {
                ++added[words[1]];
            } else if (words[0] == "edit" && words[2] == "ok") {
                edits[words[1]].append({words[3].toLongLong(), words.mid(4).join(' ')});
            } else if (words[0] == "edit") {
                ++conflicts;
            }
        }
    }

    PostgresDatabase db(conninfo);
    EXPECT_EQ(added.size(), count);
    for (auto it = added.cbegin(); it != added.cend(); ++it) {
        EXPECT_EQ(it.value(), 1) << it.key().toStdString();
    }
    auto shared = db.prepare("SELECT COUNT(*) FROM (SELECT sku FROM products GROUP BY sku "
                             "HAVING COUNT(*) > 1) AS twice");
    ASSERT_TRUE(shared->step());
    EXPECT_EQ(shared->valueAt(0).toInt(), 0);

    // Every edit that went through made a version of its own, the last of which is stored;
    // every other was reported.
    int landed = 0;
    auto rows = db.prepare("SELECT sku, version, title FROM products");
    while (rows->step()) {
        const QString sku = rows->valueAt(0).toString();
        QList<std::pair<qint64, QString>> made = edits.value(sku);
        std::sort(made.begin(), made.end());
        QSet<qint64> versions;
        for (const auto& edit : made) {
            versions << edit.first;
        }
        EXPECT_EQ(versions.size(), made.size()) << sku.toStdString();
        EXPECT_EQ(rows->valueAt(1).toLongLong(), 1 + made.size()) << sku.toStdString();
        if (!made.isEmpty()) {
            EXPECT_EQ(rows->valueAt(2).toString(), made.last().second) << sku.toStdString();
        }
        landed += int(made.size());
    }
    EXPECT_EQ(landed + conflicts, desks * count);
    EXPECT_GE(landed, count);

    auto rowsOfMedia = db.prepare("SELECT p.sku, m.local_path FROM products p LEFT JOIN media m "
                                  "ON m.product_id = p.id");
    int photos = 0;
    while (rowsOfMedia->step()) {
        ++photos;
        // Stored by its place in the shared folder, where it is.
        const QString stored = rowsOfMedia->valueAt(1).toString();
        EXPECT_TRUE(stored.startsWith("photos/")) << stored.toStdString();
        EXPECT_TRUE(QFile::exists(QDir(media.path()).filePath(stored)))
            << rowsOfMedia->valueAt(0).toString().toStdString();
    }
    EXPECT_EQ(photos, count);
    std::cout << "desks: " << desks << " × " << count << " SKUs, " << landed << " edits landed, "
              << conflicts << " reported as overtaken\n";
}
