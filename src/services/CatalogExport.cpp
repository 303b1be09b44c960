/*
 * Exports products and their media as one zip archive with a CSV table. exportCatalog reads the
 * records from the database, then hands copies to a worker thread, where CatalogArchivePlan::make
 * builds the CSV text and the list of media files and writeCatalogArchive packs them. libzip does
 * the real reading and writing inside zip_close, so the plan, the progress function and the cancel
 * flag must all stay alive until that call returns. The archive grows under a temporary name and
 * gets its final one by a rename at the end.
 */
#include "services/CatalogExport.h"

#include "core/AppError.h"
#include "core/Background.h"
#include "data/AppDatabase.h"
#include "data/ProductFields.h"
#include "data/RecordIds.h"
#include "services/ZipFileSources.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cmath>
#include <filesystem>
#include <zip.h>

namespace tessivane {

namespace {

// Suffixes are in lower case, so a look-up must lower its own first. Deflating such files again
// would cost time and save next to nothing.
const QSet<QString> kCompressedAlready{
    QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("gif"),
    QStringLiteral("webp"), QStringLiteral("heic"), QStringLiteral("mp4"), QStringLiteral("m4v"),
    QStringLiteral("mov"),  QStringLiteral("webm"),
};

// QString::number ignores the user's locale, so the decimal sign is a point and cannot split an
// unquoted CSV cell: 2.5 with three decimals gives 2.500.
QString decimal(double value, int decimals) {
    if (std::isnan(value)) {
        return QStringLiteral("NaN");
    }
    if (std::isinf(value)) {
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    }
    return QString::number(value, 'f', decimals);
}

// The columns of products.csv: the product's own first, the field table's where they have
// always stood, and any field the table gained later at the end.
QStringList csvColumns() {
    QStringList columns{
        QStringLiteral("id"),         QStringLiteral("sku"),         QStringLiteral("location"),
        QStringLiteral("title"),      QStringLiteral("description"), QStringLiteral("price"),
        QStringLiteral("msrp"),       QStringLiteral("weight"),      QStringLiteral("weight_unit"),
        QStringLiteral("stock"),      QStringLiteral("category"),    QStringLiteral("brand"),
        QStringLiteral("size"),       QStringLiteral("color"),       QStringLiteral("status"),
        QStringLiteral("updated_at"), QStringLiteral("photo_count"), QStringLiteral("video_count"),
        QStringLiteral("photos"),     QStringLiteral("videos"),      QStringLiteral("photo_urls"),
        QStringLiteral("video_urls")};
    // A field whose column is already listed keeps its fixed place; only unlisted ones are
    // appended, so existing column positions do not shift.
    for (const ProductField& row : productFields()) {
        if (!columns.contains(QLatin1String(row.csvColumn))) {
            columns << QString::fromLatin1(row.csvColumn);
        }
    }
    return columns;
}

// Null means the column is not in the field table; make then takes the cell from its own map.
const ProductField* fieldOfColumn(const QString& column) {
    for (const ProductField& row : productFields()) {
        if (column == QLatin1String(row.csvColumn)) {
            return &row;
        }
    }
    return nullptr;
}

// A field's cell: texts quoted, amounts with two decimals, whole numbers plain.
QString fieldCell(const LocalProduct& product, const ProductField& row) {
    // The variant holds a pointer to a member of LocalProduct, and the member's type picks the
    // format at compile time: a double of 19.9 becomes 19.90, an integer 7 stays 7.
    return std::visit(
        [&](auto member) {
            const auto& value = product.*member;
            using Value = MemberValue<decltype(member)>;
            if constexpr (std::is_same_v<Value, QString>) {
                return csvEscape(value);
            } else if constexpr (std::is_same_v<Value, double>) {
                return decimal(value, 2);
            } else {
                return QString::number(value);
            }
        },
        row.member);
}

// The list is joined before it is quoted, so it fills a single cell; an empty list gives a pair of
// quotes.
QString joined(const QStringList& list) {
    return csvEscape(list.join(QLatin1Char('|')));
}

// Passed to libzip's callbacks as a plain pointer. It owns nothing it points to, so it and its
// targets must outlive zip_close.
struct ZipState {
    const CatalogArchivePlan* plan = nullptr;
    qint64 totalBytes = 0;
    const std::function<void(const ExportProgress&)>* progress = nullptr;
    const std::shared_ptr<std::atomic_bool>* cancelled = nullptr;
};

// libzip reports only a fraction, so the file count is derived from the sizes in archive order.
// With media of 100 and 300 bytes and a CSV of 100, a fraction of 0.5 means 250 bytes: the first
// file fits, the running sum of 400 does not, and the report says 1 of 3 files.
void onProgress(zip_t*, double fraction, void* data) {
    const auto* state = static_cast<const ZipState*>(data);
    if (!*state->progress) {
        return;
    }
    ExportProgress now{.files = 0,
                       .totalFiles = int(state->plan->media.size()) + 1,
                       .bytes = qint64(fraction * double(state->totalBytes)),
                       .totalBytes = state->totalBytes};
    qint64 written = 0;
    for (const CatalogArchivePlan::Entry& entry : state->plan->media) {
        written += entry.size;
        if (written > now.bytes) {
            break;
        }
        ++now.files;
    }
    // The CSV is not among the media, so the loop can never count it; only the end of the run
    // brings the count to the total.
    if (fraction >= 1.0) {
        now.files = now.totalFiles;
        now.bytes = state->totalBytes;
    }
    (*state->progress)(now);
}

int onCancel(zip_t*, void* data) {
    const auto* state = static_cast<const ZipState*>(data);
    // A null flag means that the export cannot be cancelled. Returning 1 makes libzip stop, and
    // zip_close then fails.
    return *state->cancelled && (*state->cancelled)->load() ? 1 : 0;
}

// The reason must be copied out of libzip beforehand, because discarding the archive frees the
// text zip_strerror returned. The archive is null when opening it failed.
[[noreturn]] void fail(zip_t* archive, const QString& partPath, const QString& reason) {
    if (archive != nullptr) {
        zip_discard(archive);
    }
    QFile::remove(partPath);
    throw AppError(QStringLiteral("zip_write_failed:") + reason);
}

// Adds one entry; false (with the archive's error) when libzip refuses it.
bool addEntry(zip_t* archive, const QString& name, zip_source_t* source, bool store) {
    if (source == nullptr) {
        return false;
    }
    const zip_int64_t index = zip_file_add(archive, name.toUtf8().constData(), source,
                                           ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    // libzip takes over the source only when the entry is added; after a refusal it still belongs
    // to this function and must be freed here.
    if (index < 0) {
        zip_source_free(source);
        return false;
    }
    const auto entry = zip_uint64_t(index);
    // The upper 16 bits of the attributes carry the Unix mode, here a regular file with
    // permissions 644, so that unpacking on Unix gives readable files.
    return zip_set_file_compression(archive, entry, store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0) ==
               0 &&
           zip_file_set_external_attributes(archive, entry, 0, ZIP_OPSYS_UNIX,
                                            zip_uint32_t(0100644) << 16) == 0;
}

} // namespace

// With the quotes around it, a text may hold commas and line breaks: 5" pipe, red becomes "5""
// pipe, red".
QString csvEscape(const QString& text) {
    QString escaped = text;
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

CatalogArchivePlan CatalogArchivePlan::make(const QList<LocalProduct>& products,
                                            const QMap<QString, QList<LocalMedia>>& media) {
    CatalogArchivePlan plan;
    const QStringList columns = csvColumns();
    // The header and every row are built from the same column list, which keeps them aligned. The
    // leading mark lets spreadsheet programs recognise UTF-8.
    QString csv = QStringLiteral("\uFEFF") + columns.join(QLatin1Char(',')) + QLatin1Char('\n');
    for (const LocalProduct& product : products) {
        int photoNumber = 1;
        int videoNumber = 1;
        QStringList photos;
        QStringList videos;
        QStringList photoUrls;
        QStringList videoUrls;
        for (const LocalMedia& medium : media.value(product.id)) {
            const QFileInfo file(medium.localPath);
            if (medium.localPath.isEmpty() || !file.isFile()) {
                continue;
            }
            const bool video = medium.isVideo();
            // Photos and videos are numbered separately, and a missing file has been skipped
            // before it could use up a number.
            const int number = video ? videoNumber++ : photoNumber++;
            const QString suffix = file.suffix();
            // Numbers are padded to two digits but not cut: 3 gives 03 and 100 stays 100.
            const QString name =
                QStringLiteral("media/%1/%2/%3%4")
                    .arg(product.id, video ? "videos" : "photos")
                    .arg(number, 2, 10, QLatin1Char('0'))
                    .arg(suffix.isEmpty() ? QStringLiteral(".bin") : QLatin1Char('.') + suffix);
            QFile readable(medium.localPath);
            if (!readable.open(QIODevice::ReadOnly)) {
                continue;
            }
            // The size serves the progress figures only; the content is read from the source path
            // while the archive is written.
            plan.media.append({name, medium.localPath, file.size()});
            if (video) {
                videos.append(name);
                // Addresses are listed only where present, so this list can be shorter than the
                // list of names and the two do not match by position.
                if (!medium.remoteUrl.isEmpty()) {
                    videoUrls.append(medium.remoteUrl);
                }
            } else if (medium.isImage()) {
                photos.append(name);
                if (!medium.remoteUrl.isEmpty()) {
                    photoUrls.append(medium.remoteUrl);
                }
            }
        }
        // Cells for the columns outside the field table. Numbers and the local time go unquoted,
        // since they contain no comma.
        const QMap<QString, QString> own{
            {QStringLiteral("id"), csvEscape(product.id)},
            {QStringLiteral("weight"), decimal(product.weight, 3)},
            {QStringLiteral("weight_unit"), csvEscape(product.weightUnit)},
            {QStringLiteral("status"), csvEscape(nameOf(product.status))},
            {QStringLiteral("updated_at"),
             QDateTime::fromMSecsSinceEpoch(product.updatedAt)
                 .toLocalTime()
                 .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))},
            {QStringLiteral("photo_count"), QString::number(photos.size())},
            {QStringLiteral("video_count"), QString::number(videos.size())},
            {QStringLiteral("photos"), joined(photos)},
            {QStringLiteral("videos"), joined(videos)},
            {QStringLiteral("photo_urls"), joined(photoUrls)},
            {QStringLiteral("video_urls"), joined(videoUrls)},
        };
        QStringList cells;
        for (const QString& column : columns) {
            const ProductField* field = fieldOfColumn(column);
            // The field table wins over the map, and a column found in neither gives an empty
            // cell, so each row has as many cells as the header.
            cells << (field != nullptr ? fieldCell(product, *field) : own.value(column));
        }
        csv += cells.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    plan.csv = csv.toUtf8();
    return plan;
}

QString writeCatalogArchive(const CatalogArchivePlan& plan, const QString& folder,
                            const QString& fileName,
                            const std::function<void(const ExportProgress&)>& progress,
                            const std::shared_ptr<std::atomic_bool>& cancelled) {
    QString finalPath = QDir(folder).filePath(fileName);
    // The temporary file lies in the target folder so that the final rename stays within one file
    // system.
    const QString partPath = QDir(folder).filePath(QLatin1Char('.') + fileName + ".part");
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = archiveFileTarget(partPath, &error);
    zip_t* archive = target != nullptr
                         ? zip_open_from_source(target, ZIP_CREATE | ZIP_TRUNCATE, &error)
                         : nullptr;
    if (archive == nullptr) {
        // A failed open leaves the target with the caller, so it is freed here. The error text is
        // copied before zip_error_fini releases it.
        if (target != nullptr) {
            zip_source_free(target);
        }
        const QString reason = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        fail(nullptr, partPath, reason);
    }
    zip_error_fini(&error);
    ZipState state{.plan = &plan,
                   .totalBytes = plan.csv.size(),
                   .progress = &progress,
                   .cancelled = &cancelled};
    for (const CatalogArchivePlan::Entry& entry : plan.media) {
        state.totalBytes += entry.size;
        zip_source_t* source = largeStepFileSource(archive, entry.sourcePath);
        const bool store =
            kCompressedAlready.contains(QFileInfo(entry.sourcePath).suffix().toLower());
        if (!addEntry(archive, entry.name, source, store)) {
            fail(archive, partPath, QString::fromUtf8(zip_strerror(archive)));
        }
    }
    // The final 0 tells libzip not to free the buffer: the bytes remain the plan's and must not
    // change before zip_close. Adding the CSV last puts it after the media.
    zip_source_t* csv =
        zip_source_buffer(archive, plan.csv.constData(), zip_uint64_t(plan.csv.size()), 0);
    if (!addEntry(archive, QStringLiteral("products.csv"), csv, false)) {
        fail(archive, partPath, QString::fromUtf8(zip_strerror(archive)));
    }
    // Both callbacks must be registered before zip_close, which does the writing. The step of
    // 0.001 limits progress to about a thousand reports, and the null arguments leave the state on
    // this stack for libzip not to free.
    zip_register_progress_callback_with_state(archive, 0.001, onProgress, nullptr, &state);
    zip_register_cancel_callback_with_state(archive, onCancel, nullptr, &state);
    // After a failed close the archive still exists, so its text is read first and then it is
    // discarded. Any failure while the flag is set is reported as a cancellation.
    if (zip_close(archive) != 0) {
        const bool wasCancelled = cancelled && cancelled->load();
        const QString reason = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
        QFile::remove(partPath);
        throw AppError(wasCancelled ? QStringLiteral("export_cancelled")
                                    : QStringLiteral("zip_write_failed:") + reason);
    }
    // A successful close has freed the archive, so only the temporary file is left to clean up.
    // The error-code form of rename does not throw on a failed rename, which leaves room for that
    // removal.
    std::error_code renameError;
    // Paths from UTF-16: the system's own wide names on Windows, UTF-8 elsewhere.
    std::filesystem::rename(std::filesystem::path(partPath.toStdU16String()),
                            std::filesystem::path(finalPath.toStdU16String()), renameError);
    if (renameError) {
        QFile::remove(partPath);
        throw AppError(QStringLiteral("zip_write_failed:") +
                       QString::fromStdString(renameError.message()));
    }
    return finalPath;
}

// The database is held by reference and must outlive both reads; the worker gets copies and never
// touches it.
QCoro::Task<QString> exportCatalog(AppDatabase& db, QStringList ids, QString folder,
                                   std::function<void(const ExportProgress&)> progress,
                                   std::shared_ptr<std::atomic_bool> cancelled) {
    auto reading = db.productsByIds(ids);
    const QList<LocalProduct> products = co_await reading;
    if (products.isEmpty()) {
        throw AppError(QStringLiteral("export_none"));
    }
    auto listing = db.listMediaForProducts(idsOf(products));
    const QMap<QString, QList<LocalMedia>> media = co_await listing;
    const QString fileName = catalogArchiveName();
    auto writing = runInBackground([products, media, folder, fileName, progress, cancelled] {
        return writeCatalogArchive(CatalogArchivePlan::make(products, media), folder, fileName,
                                   progress, cancelled);
    });
    co_return co_await writing;
}

QString catalogArchiveName() {
    // The time has no colons, which Windows forbids in file names.
    return QStringLiteral("tessivane-products-") +
           QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")) +
           QStringLiteral(".zip");
}

} // namespace tessivane
