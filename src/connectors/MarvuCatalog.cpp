/*
 * Turns flat lists of categories and brands into display names and paths such as "Jewelry >
 * Rings". Categories are indexed by id, then pathFrom climbs from one to its root through the
 * parent ids.
 */
#include "connectors/MarvuCatalog.h"

namespace tessivane::marvu_catalog {

namespace {

// Bounds the climb, so categories that name each other as parents end after 12 names instead of
// looping.
constexpr int kMaxDepth = 12;

void appendOnce(QStringList& list, const QString& text) {
    if (!text.isEmpty() && !list.contains(text)) {
        list.append(text);
    }
}

} // namespace

QString decodeAmpersands(QString name) {
    return name.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

QString decodeEntities(QString name) {
    return name.replace(QLatin1String("&amp;"), QLatin1String("&"))
        .replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"));
}

// Gives nothing for a missing member or for text that is not a whole number.
std::optional<qint64> integerMember(const Json& object, const char* member) {
    const auto text = jsonMemberText(object, member);
    if (!text) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text->trimmed().toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// Entries without a usable id are left out, and a repeated id keeps the last entry.
QHash<qint64, Json> indexCategories(const QList<Json>& categories) {
    QHash<qint64, Json> index;
    for (const Json& category : categories) {
        if (const auto id = integerMember(category, "id")) {
            index.insert(*id, category);
        }
    }
    return index;
}

// Prepending puts the root first. The caller picks the decoding of names.
QString pathFrom(const Json& start, const QHash<qint64, Json>& index,
                 QString (*decode)(QString name)) {
    QStringList names;
    Json current = start;
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        names.prepend(decode(jsonMemberText(current, "name").value_or(QString())));
        // A missing or unreadable parent counts as 0, a root.
        const qint64 parent = integerMember(current, "parent").value_or(0);
        if (parent == 0 || !index.contains(parent)) {
            break;
        }
        current = index.value(parent);
    }
    // Nameless levels vanish instead of leaving an empty step.
    names.removeAll(QString());
    return names.join(QStringLiteral(" > "));
}

QString categoryPathForId(const QList<Json>& categories, qint64 id) {
    const QHash<qint64, Json> index = indexCategories(categories);
    if (!index.contains(id)) {
        return {};
    }
    return pathFrom(index.value(id), index, decodeAmpersands);
}

QStringList categoryPaths(const QList<Json>& categories) {
    const QHash<qint64, Json> index = indexCategories(categories);
    QStringList paths;
    for (const Json& category : categories) {
        // Starts from the entry itself, so a category without an id still gets a path; input order
        // is kept.
        appendOnce(paths, pathFrom(category, index, decodeEntities));
    }
    return paths;
}

QStringList brandNames(const QList<Json>& brands) {
    QStringList names;
    for (const Json& brand : brands) {
        appendOnce(names, decodeEntities(jsonMemberText(brand, "name").value_or(QString())));
    }
    return names;
}

} // namespace tessivane::marvu_catalog
