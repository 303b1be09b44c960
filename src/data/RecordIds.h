#pragma once

#include <QList>
#include <QStringList>

namespace tessivane {

// The ids of records (products, media, stores) in list order.
template <typename Record> QStringList idsOf(const QList<Record>& records) {
    QStringList ids;
    ids.reserve(records.size());
    for (const Record& record : records) {
        ids << record.id;
    }
    return ids;
}

} // namespace tessivane
