#include "data/LocalMedia.h"

#include "data/RowFields.h"
#include "data/sqlite/SqliteStatement.h"

namespace tessivane {

namespace {

using namespace rowfields;

template <typename Row> LocalMedia mediaFrom(const Row& row) {
    return LocalMedia{
        .id = requireString(row, "id"),
        .productId = requireString(row, "product_id"),
        .type = requireString(row, "type"),
        .localPath = requireString(row, "local_path"),
        .remoteUrl = stringOr(row, "remote_url", QString()),
        .sortOrder = intOr(row, "sort_order", 0),
    };
}

} // namespace

LocalMedia LocalMedia::fromMap(const QVariantMap& map) {
    return mediaFrom(MapRow(map));
}

LocalMedia LocalMedia::fromRow(const SqliteStatement& row) {
    return mediaFrom(row);
}

QVariantMap LocalMedia::toMap() const {
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("product_id"), productId},
        {QStringLiteral("type"), type},
        {QStringLiteral("local_path"), localPath},
        {QStringLiteral("remote_url"), remoteUrl},
        {QStringLiteral("sort_order"), sortOrder},
    };
}

} // namespace tessivane
