/*
 * Implements two libzip sources as heap objects whose run() answers libzip's commands. The target
 * gathers written bytes in memory and passes them on to an unbuffered file in large blocks; the
 * reader fetches large blocks and hands them out in the smaller pieces libzip asks for. A failing
 * command stores its reason in the object's error, which libzip fetches with ZIP_SOURCE_ERROR.
 * Once a source exists, libzip's FREE command deletes the object behind it.
 */
#include "services/ZipFileSources.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#endif
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#endif

namespace tessivane {

namespace {

constexpr qint64 kStep = 1024 * 1024;
// Writeback is started for every this much written.
constexpr qint64 kWritebackStep = 16 * kStep;

// Stores the libzip code with the current errno and returns the -1 that marks a failed command.
// Call it right after the failure, before another call can change errno.
zip_int64_t fill(zip_error_t* error, int zipError) {
    zip_error_set(error, zipError, errno);
    return -1;
}

// The bits in valid tell libzip which fields to use, so an invalid date simply leaves the time
// unset. A buffer too small for the structure is refused with -1.
zip_int64_t statOf(void* data, zip_uint64_t len, qint64 size, const QDateTime& modified) {
    if (len < sizeof(zip_stat_t)) {
        return -1;
    }
    auto* stat = static_cast<zip_stat_t*>(data);
    zip_stat_init(stat);
    stat->valid = ZIP_STAT_SIZE;
    stat->size = zip_uint64_t(size);
    if (modified.isValid()) {
        stat->valid |= ZIP_STAT_MTIME;
        stat->mtime = time_t(modified.toSecsSinceEpoch());
    }
    return sizeof(zip_stat_t);
}

// The write position libzip sees is file.pos() plus the size of pending, because bytes wait in
// pending until flush() writes them.
struct ArchiveTarget {
    QString path;
    QFile file;
    QByteArray pending;
    // The end of what was written so far (seeks back rewrite headers inside it).
    qint64 extent = 0;
    // File offset up to which writeback has already been requested.
    qint64 writebackFrom = 0;
    // Must go through zip_error_init before any command runs; archiveFileTarget() does that and
    // the destructor releases it.
    zip_error_t error;

    ~ArchiveTarget() { zip_error_fini(&error); }

    // Writes pending at the current file position and clears it only after a complete write. On
    // failure errno is set, ready for fill().
    bool flush() {
        if (!pending.isEmpty()) {
            if (file.write(pending) != pending.size()) {
                // A short write may leave errno at 0; EIO then gives the recorded error a reason.
                errno = errno != 0 ? errno : EIO;
                return false;
            }
            pending.clear();
            // Rewriting 30 bytes at offset 0 of a 5 MiB archive leaves the position at 30, while
            // the extent must stay at 5 MiB.
            extent = std::max(extent, file.pos());
        }
#ifdef Q_OS_LINUX
        const qint64 end = file.pos();
        // After a seek back, end lies below writebackFrom, so the difference is negative and
        // nothing is started. The call only starts the writing and does not make the data durable;
        // that is left to the fsync at commit.
        if (end - writebackFrom >= kWritebackStep) {
            ::sync_file_range(file.handle(), writebackFrom, end - writebackFrom,
                              SYNC_FILE_RANGE_WRITE);
            writebackFrom = end;
        }
#endif
        return true;
    }

    zip_int64_t run(void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
        switch (cmd) {
        case ZIP_SOURCE_SUPPORTS:
            // The bitmap tells libzip which commands it may send; -1 ends the argument list.
            return zip_source_make_command_bitmap(
                ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                ZIP_SOURCE_SUPPORTS, ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_COMMIT_WRITE,
                ZIP_SOURCE_REMOVE, ZIP_SOURCE_ROLLBACK_WRITE, ZIP_SOURCE_SEEK_WRITE,
                ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_WRITE, -1);
        case ZIP_SOURCE_STAT:
            // An empty archive to start from: nothing is ever read back.
            return statOf(data, len, 0, QDateTime());
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&error, data, len);
        case ZIP_SOURCE_BEGIN_WRITE:
            file.setFileName(path);
            pending.reserve(kStep + 64 * 1024);
            extent = 0;
            writebackFrom = 0;
            // Unbuffered, because pending already gathers the bytes and the sync at commit would
            // miss any that QFile still held back.
            return file.open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered)
                       ? 0
                       : fill(&error, ZIP_ER_OPEN);
        case ZIP_SOURCE_WRITE:
            pending.append(static_cast<const char*>(data), qsizetype(len));
            // Starting empty, chunks of 8 KiB reach 1 MiB at the 128th append, which triggers the
            // write. Earlier chunks are reported as written while still in memory, so a disk error
            // can surface in a later command.
            if (pending.size() >= kStep && !flush()) {
                return fill(&error, ZIP_ER_WRITE);
            }
            return zip_int64_t(len);
        case ZIP_SOURCE_SEEK_WRITE: {
            // The pending bytes belong at the current position and must reach the file before it
            // moves. This also brings extent up to date for offsets counted from the end.
            if (!flush()) {
                return fill(&error, ZIP_ER_WRITE);
            }
            // Checks the target against extent and fills error itself when it is out of range,
            // hence the plain -1 below.
            const zip_int64_t to = zip_source_seek_compute_offset(
                zip_uint64_t(file.pos()), zip_uint64_t(extent), data, len, &error);
            return to < 0 ? -1 : (file.seek(to) ? 0 : fill(&error, ZIP_ER_SEEK));
        }
        case ZIP_SOURCE_TELL_WRITE:
            // Includes the bytes still waiting in pending, which libzip already counts as written.
            return file.pos() + pending.size();
        case ZIP_SOURCE_COMMIT_WRITE: {
            // The order matters: the sync covers only bytes already handed to the system, and it
            // needs the handle that close() gives up.
            if (!flush()) {
                return fill(&error, ZIP_ER_WRITE);
            }
#ifdef Q_OS_WIN
            if (!FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(file.handle())))) {
                return fill(&error, ZIP_ER_WRITE);
            }
#else
            if (::fsync(file.handle()) != 0) {
                return fill(&error, ZIP_ER_WRITE);
            }
#endif
            file.close();
            return 0;
        }
        case ZIP_SOURCE_ROLLBACK_WRITE:
            // Closed before removal, since Windows does not normally delete an open file. Pending
            // bytes are not written out.
            file.close();
            QFile::remove(path);
            return 0;
        case ZIP_SOURCE_REMOVE:
            QFile::remove(path);
            return 0;
        case ZIP_SOURCE_FREE:
            // The object ends here, so it must have been made with new, and no member may be
            // touched afterwards.
            delete this;
            return 0;
        default:
            // Opening, reading and seeking the (empty) archive read nothing.
            return 0;
        }
    }
};

struct LargeStepReader {
    QString path;
    QFile file;
    QByteArray chunk;
    // The bytes of chunk from offset up to filled are read but not yet handed out; when the two
    // are equal, the next READ fetches a new block.
    qsizetype offset = 0;
    qsizetype filled = 0;
    zip_error_t error;

    ~LargeStepReader() { zip_error_fini(&error); }

    zip_int64_t run(void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
        switch (cmd) {
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ,
                                                  ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        case ZIP_SOURCE_OPEN:
            file.setFileName(path);
            chunk.resize(kStep);
            // Drops leftovers of an earlier pass, so a reopened source starts at the beginning of
            // the file.
            offset = filled = 0;
            return file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)
                       ? 0
                       : fill(&error, ZIP_ER_OPEN);
        case ZIP_SOURCE_READ: {
            if (offset == filled) {
                // At the end of the file this yields 0, so filled and taken become 0 as well,
                // which libzip understands as the end of the data.
                const qint64 read = file.read(chunk.data(), kStep);
                if (read < 0) {
                    return fill(&error, ZIP_ER_READ);
                }
                offset = 0;
                filled = qsizetype(read);
            }
            // One answer does not span two blocks: with 3 KiB left and 8 KiB asked for, 3 KiB are
            // returned and the next READ continues in a new block.
            const qsizetype taken = std::min(qsizetype(len), filled - offset);
            std::memcpy(data, chunk.constData() + offset, std::size_t(taken));
            offset += taken;
            return taken;
        }
        case ZIP_SOURCE_CLOSE:
            file.close();
            chunk = QByteArray();
            return 0;
        case ZIP_SOURCE_STAT: {
            // Looks at the path and not at the open file, so it also answers before OPEN and after
            // CLOSE.
            const QFileInfo info(path);
            if (!info.isFile()) {
                // isFile() reports no errno of its own, so one is set for fill() to record.
                errno = ENOENT;
                return fill(&error, ZIP_ER_READ);
            }
            return statOf(data, len, info.size(), info.lastModified());
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&error, data, len);
        case ZIP_SOURCE_FREE:
            delete this;
            return 0;
        default:
            // Commands outside the bitmap are refused here, whereas ArchiveTarget answers them
            // with 0.
            zip_error_set(&error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }
};

// libzip takes a plain function and an untyped pointer. The cast is unchecked, so Source must be
// the very type of the object registered with it.
template <typename Source>
zip_int64_t dispatch(void* userdata, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    return static_cast<Source*>(userdata)->run(data, len, cmd);
}

} // namespace

zip_source_t* archiveFileTarget(const QString& path, zip_error_t* error) {
    auto* target = new ArchiveTarget();
    target->path = path;
    zip_error_init(&target->error);
    zip_source_t* source = zip_source_function_create(dispatch<ArchiveTarget>, target, error);
    // Without a source no FREE command will ever arrive, so the object is deleted here; after
    // success only libzip may delete it.
    if (source == nullptr) {
        delete target;
    }
    return source;
}

zip_source_t* largeStepFileSource(zip_t* archive, const QString& path) {
    auto* reader = new LargeStepReader();
    reader->path = path;
    zip_error_init(&reader->error);
    // A failure is recorded in the archive's own error, and the caller gets null.
    zip_source_t* source = zip_source_function(archive, dispatch<LargeStepReader>, reader);
    if (source == nullptr) {
        delete reader;
    }
    return source;
}

} // namespace tessivane
