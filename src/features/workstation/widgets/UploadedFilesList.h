#pragma once

#include "core/L10n.h"
#include "data/LocalMedia.h"

#include <QList>
#include <QWidget>

class QVBoxLayout;

namespace tessivane {

// The media of the current product, one line each: a video or image icon, the name (the
// remote address, else the file name) underlined to open it, and a "×" to remove it. Without
// media, "No uploaded files" in italics.
class UploadedFilesList : public QWidget {
    Q_OBJECT
public:
    explicit UploadedFilesList(QWidget* parent = nullptr);

    void setMedia(const QList<LocalMedia>& media, const L10n& l10n);
    // The names as shown, in order.
    QStringList names() const;

signals:
    void openRequested(const tessivane::LocalMedia& medium);
    void removeRequested(const QString& mediaId);

private:
    QVBoxLayout* _lines;
    QList<LocalMedia> _media;
    QString _emptyText;
};

} // namespace tessivane
