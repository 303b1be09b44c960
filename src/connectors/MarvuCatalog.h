#pragma once

#include "core/Json.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tessivane {

// The marketplace's catalogue lists as the workstation reads them.
namespace marvu_catalog {

// "&amp;" decoded, and nothing else (the SKU match's names).
QString decodeAmpersands(QString name);

// "&amp;", "&lt;" and "&gt;" decoded, in that order.
QString decodeEntities(QString name);

// A member read as text and parsed as an integer; none when absent or unparsable.
std::optional<qint64> integerMember(const Json& object, const char* member);

// The categories by their "id" parsed as an integer (entries without one are left out).
QHash<qint64, Json> indexCategories(const QList<Json>& categories);

// The path from `start` up its parents, at most 12 names, root first, joined by " > "; each
// name passes through `decode`. The walk stops at parent 0 or at a parent not in the index.
QString pathFrom(const Json& start, const QHash<qint64, Json>& index,
                 QString (*decode)(QString name));

// The path of the category with that id, names with only "&amp;" decoded; "" when the id is
// not in the index.
QString categoryPathForId(const QList<Json>& categories, qint64 id);

// Every category's path with the names fully decoded; non-empty, without duplicates.
QStringList categoryPaths(const QList<Json>& categories);

// Each entry's "name", decoded; non-empty, without duplicates.
QStringList brandNames(const QList<Json>& brands);

} // namespace marvu_catalog

} // namespace tessivane
