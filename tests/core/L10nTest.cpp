/*
 * Checks text lookup from both ends: L10n, which picks a table from a language code and fills
 * placeholders, and MessageTables behind it, whose key sets are compared across languages. The
 * last test goes the other way: it walks the source tree on disk and looks up the key literals it
 * finds, so a key used in code but absent from the English table fails here. The tests read the
 * one shared MessageTables instance and change nothing in it.
 */
#include "core/L10n.h"

#include "core/MessageTables.h"
#include "support/QtPrinters.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace tessivane;
using Table = MessageTables::Table;

TEST(L10n, TableChoiceAndFallbacks) {
    // An unlisted code ("fr"), an empty one and the upper-case "EN" all give Chinese, so the match
    // is case-sensitive. "es-MX" gets Spanish, but its step.1 comes out in English because the
    // Spanish table has no step keys. A key found nowhere comes back as itself.
    const std::vector<std::tuple<QString, QString, QString>> cases{
        {"en", "nav.products", "Products"},
        {"es", "nav.products", "Productos"},
        {"es-MX", "nav.products", "Productos"},
        {"cn", "nav.products", QString::fromUtf8("商品")},
        {"fr", "nav.products", QString::fromUtf8("商品")},
        {"", "nav.logout", QString::fromUtf8("退出登录")},
        {"EN", "nav.about", QString::fromUtf8("关于")},
        {"es-MX", "step.1", "1: Photo"},
        {"en", "no.such_key", "no.such_key"},
        {"es", "no.such_key", "no.such_key"},
        {"cn", "no.such_key", "no.such_key"},
    };
    for (const auto& [lang, key, expected] : cases) {
        EXPECT_EQ(L10n(lang).t(key), expected) << lang.toStdString() << " " << key.toStdString();
    }
}

TEST(L10n, PlaceholdersAreFilledInTheCallersOrder) {
    const L10n en("en");
    EXPECT_EQ(en.t("log.weight_applied", {{"weight", "1.25"}, {"unit", "lb"}}),
              "Weight applied 1.25 lb");
    // With no values given, the placeholders stay in the text as written.
    EXPECT_EQ(en.t("log.weight_applied"), "Weight applied {weight} {unit}");
    // A value that contains a later entry's braced name is replaced too; an earlier one is not.
    EXPECT_EQ(en.t("log.weight_applied", {{"weight", "{unit}"}, {"unit", "kg"}}),
              "Weight applied kg kg");
    // Filling unit first gives "{weight} {weight}", and the later weight entry then turns both
    // into 2.
    EXPECT_EQ(en.t("log.weight_applied", {{"unit", "{weight}"}, {"weight", "2"}}),
              "Weight applied 2 2");
    EXPECT_EQ(en.t("log.weight_applied", {{"unit", "kg"}}), "Weight applied {weight} kg");
    EXPECT_EQ(en.t("log.export_snack", {{"path", "/tmp/x.csv"}}), "Exported\n/tmp/x.csv");
}

TEST(MessageTables, KeySetsOfTheThreeLanguages) {
    const auto& tables = MessageTables::instance();
    const QStringList english = tables.keys(Table::english);
    // Adding or removing an English key changes this number, and the Chinese list must match it in
    // order as well as content.
    EXPECT_EQ(english.size(), 554);
    EXPECT_EQ(tables.keys(Table::chinese), english);
    QStringList withoutSteps = english;
    withoutSteps.removeIf([](const QString& k) { return k.startsWith("step."); });
    EXPECT_EQ(english.size() - withoutSteps.size(), 7);
    // Spanish lacks exactly the seven step keys; any other gap would show up here.
    EXPECT_EQ(tables.keys(Table::spanish), withoutSteps);
    for (Table t : {Table::english, Table::spanish, Table::chinese}) {
        EXPECT_EQ(tables.lookup(t, "app.name"), "Tessivane");
    }
}

TEST(MessageTables, EveryKeyTheCodeLooksUpExists) {
    const auto& tables = MessageTables::instance();
    // An area is the part before the first dot, as "nav" in "nav.products". It tells message keys
    // from other dotted literals in the sources.
    QSet<QString> areas;
    for (const QString& key : tables.keys(Table::english)) {
        areas.insert(key.section('.', 0, 0));
    }
    // Literal keys in the sources; a literal ending in "." is the prefix of a composed key.
    // File names ("products.csv") are no keys.
    const QRegularExpression literal("\"([a-z]+(?:\\.[a-z0-9_]+)+)\"");
    const QRegularExpression fileName("\\.(json|csv|zip)$");
    QDirIterator it(TESSIVANE_SOURCE_DIR, {"*.cpp", "*.h"}, QDir::Files,
                    QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        QFile file(it.next());
        ++files;
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        for (const auto& match : literal.globalMatch(text)) {
            const QString key = match.captured(1);
            if (!areas.contains(key.section('.', 0, 0)) || fileName.match(key).hasMatch()) {
                continue;
            }
            EXPECT_TRUE(tables.lookup(Table::english, key).has_value())
                << key.toStdString() << " in " << file.fileName().toStdString();
        }
    }
    // A wrong source folder would yield no files and let the loop pass without checking anything,
    // so a minimum is required.
    EXPECT_GT(files, 50);
}
