/*
 * Keeps the run's activity log in memory and exports it as CSV. info, write and error all go
 * through _add, which stamps the time, puts the entry in front and trims the tail. exportCsv
 * leaves the list as it is: it gets the text from csvOf and saves it to a file.
 */
#include "services/AppLogService.h"

#include "core/AppError.h"

#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>

namespace tessivane {

namespace {

QString labelOf(AppLogLevel level) {
    switch (level) {
    case AppLogLevel::warn:
        return QStringLiteral("WARN");
    case AppLogLevel::error:
        return QStringLiteral("ERROR");
    case AppLogLevel::info:
        // Leaves the switch for the return below, which also covers a value outside the named
        // levels.
        break;
    }
    return QStringLiteral("INFO");
}

QString nameOf(AppLogLevel level) {
    return labelOf(level).toLower();
}

} // namespace

QString AppLogEntry::line() const {
    return QLatin1Char('[') + time.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("] ") +
           labelOf(level) + QStringLiteral("  ") + message;
}

void AppLogService::info(const QString& message) {
    _add(AppLogLevel::info, message);
}

void AppLogService::write(const QString& message, bool isError) {
    _add(isError ? AppLogLevel::error : AppLogLevel::info, message);
}

void AppLogService::error(const QString& message) {
    _add(AppLogLevel::error, message);
}

void AppLogService::_add(AppLogLevel level, const QString& message) {
    _entries.prepend({QDateTime::currentDateTime(), level, message});
    // With 500 entries held, the prepend makes 501 and the resize cuts the last one, which is the
    // oldest.
    if (_entries.size() > maxEntries) {
        _entries.resize(maxEntries);
    }
    emit changed();
}

void AppLogService::clear() {
    _entries.clear();
    emit changed();
}

QByteArray AppLogService::csvOf(const QList<AppLogEntry>& entries) {
    QString text = QStringLiteral("time,level,message\n");
    // The list is newest first, so the reverse walk puts the oldest row on top. The message is
    // quoted and its inner quotes are doubled: 5" box becomes "5"" box". Commas and line breaks in
    // it therefore stay within one field.
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        // Qt keeps milliseconds, so the microsecond part is always zero and never written.
        text += it->time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char(',') +
                nameOf(it->level) + QStringLiteral(",\"") +
                QString(it->message).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                QStringLiteral("\"\n");
    }
    return text.toUtf8();
}

QCoro::Task<QString> AppLogService::exportCsv() {
    const QByteArray csv = csvOf(_entries);
    const QDir logs(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                    QStringLiteral("/logs"));
    // mkpath also succeeds when the folder already exists, so later exports pass here too.
    if (!QDir().mkpath(logs.path())) {
        throw AppError(QStringLiteral("cannot create ") + logs.path());
    }
    const QString path = logs.absoluteFilePath(
        QStringLiteral("tessivane_%1.csv").arg(QDateTime::currentMSecsSinceEpoch()));
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and puts it under the final name only at commit, so a
    // failed or short write leaves no partial CSV there.
    if (!file.open(QIODevice::WriteOnly) || file.write(csv) != csv.size() || !file.commit()) {
        throw AppError(file.errorString());
    }
    co_return path;
}

} // namespace tessivane
