#pragma once

#include "data/LocalMedia.h"
#include "data/LocalProduct.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

namespace tessivane {

class AppDatabase;

// How far an export is: files and bytes written so far of the whole.
struct ExportProgress {
    int files = 0;
    int totalFiles = 0;
    qint64 bytes = 0;
    qint64 totalBytes = 0;
};

// What goes into a catalogue archive: each product's media under
// "media/<id>/photos|videos/NN.ext" (missing or unreadable files left out) and "products.csv"
// (UTF-8 with a byte-order mark, 22 columns) after them.
struct CatalogArchivePlan {
    struct Entry {
        QString name;
        QString sourcePath;
        qint64 size = 0;
    };
    QList<Entry> media;
    QByteArray csv;

    // Products in the archive's order with their media grouped by product id, each group in
    // sort order.
    static CatalogArchivePlan make(const QList<LocalProduct>& products,
                                   const QMap<QString, QList<LocalMedia>>& media);
};

// One CSV cell of text: in double quotes, inner quotes doubled.
QString csvEscape(const QString& text);

// Writes the catalogue archive with libzip: streamed from the media files into a temporary
// file in `folder` and renamed to `fileName` (replacing a file of that name) only when
// complete, so a failed or cancelled export leaves nothing under the final name. Media that
// are compressed already (JPEG, PNG, MP4, WebM, MOV) are stored, everything else deflated.
// Runs on the calling thread (call it off the window's); `progress` is called as bytes are
// written; `cancelled` is read throughout. Returns the archive's path; fails with
// "export_cancelled" or "zip_write_failed:<libzip's text>".
QString writeCatalogArchive(const CatalogArchivePlan& plan, const QString& folder,
                            const QString& fileName,
                            const std::function<void(const ExportProgress&)>& progress,
                            const std::shared_ptr<std::atomic_bool>& cancelled);

// "tessivane-products-yyyyMMdd-HHmmss.zip" for the local time now.
QString catalogArchiveName();

// The whole export of the products with these ids (in that order) into `folder`: their
// records and media read from the catalogue, the plan made and the archive written off the
// calling thread (`progress` is called on that worker thread). Fails with "export_none" when
// no product remains.
QCoro::Task<QString> exportCatalog(AppDatabase& db, QStringList ids, QString folder,
                                   std::function<void(const ExportProgress&)> progress,
                                   std::shared_ptr<std::atomic_bool> cancelled);

} // namespace tessivane
