/*
 * Holds the process-wide media folder behind a mutex and converts file paths to and from their
 * form relative to it. Stored relative paths follow the current root, so changing it makes them
 * resolve under the new folder.
 */
#include "core/MediaRoot.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

namespace tessivane {

namespace {

// Read from the database thread too.
QMutex& guard() {
    static QMutex mutex;
    return mutex;
}

QString& chosen() {
    static QString folder;
    return folder;
}

} // namespace

QString mediaRoot() {
    // The result is copied while the lock is held. The mutex is not recursive, so code holding it
    // must not call mediaRoot.
    const QMutexLocker locked(&guard());
    return chosen().isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                              : chosen();
}

void setMediaRoot(const QString& folder) {
    const QMutexLocker locked(&guard());
    chosen() = folder.isEmpty() ? QString() : QDir::cleanPath(QDir(folder).absolutePath());
}

bool mediaRootReachable() {
    return mediaFolderReachable(mediaRoot());
}

bool mediaFolderReachable(const QString& folder) {
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable();
}

QString storedMediaPath(const QString& path) {
    if (path.isEmpty() || QFileInfo(path).isRelative()) {
        return path;
    }
    const QString root = mediaRoot();
    // With root "/data", "/data/photos/a.jpg" gives "photos/a.jpg", while "/other/a.jpg" gives
    // "../other/a.jpg" and is returned unchanged.
    const QString relative = QDir(root).relativeFilePath(QDir::cleanPath(path));
    // Only what lies under the folder is stored by its place in it.
    if (relative.startsWith(QLatin1String("..")) || QFileInfo(relative).isAbsolute()) {
        return path;
    }
    return QDir::fromNativeSeparators(relative);
}

QString resolvedMediaPath(const QString& stored) {
    if (stored.isEmpty() || !QFileInfo(stored).isRelative()) {
        return stored;
    }
    return QDir::cleanPath(QDir(mediaRoot()).filePath(stored));
}

} // namespace tessivane
