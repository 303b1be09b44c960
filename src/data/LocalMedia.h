#pragma once

#include "data/RecordColumns.h"

#include <QList>
#include <QString>
#include <QVariantMap>

namespace tessivane {

// One row of `media`: a photo, video or try-on file of a product.
struct LocalMedia {
    QString id;
    QString productId;
    QString type;
    QString localPath;
    QString remoteUrl;
    qint64 sortOrder = 0;

    // The columns of `media`, in table order.
    static const Columns<LocalMedia>& columns();
    static LocalMedia fromMap(const QVariantMap& map);
    static LocalMedia fromRow(const SqlStatement& row);
    QVariantMap toMap() const;

    // A photo or a try-on picture.
    bool isImage() const {
        return type == QLatin1String("photo") || type == QLatin1String("tryon");
    }
    bool isVideo() const { return type == QLatin1String("video"); }

    bool operator==(const LocalMedia&) const = default;
};

// How many of the files cannot be read here (a media folder that is away, a file removed).
qsizetype unreadableFiles(const QList<LocalMedia>& media);

} // namespace tessivane

// Made of Qt strings and plain values only, so lists may move it with memmove.
Q_DECLARE_TYPEINFO(tessivane::LocalMedia, Q_RELOCATABLE_TYPE);
