#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

namespace tessivane {

enum class AppLogLevel { info, warn, error };

// One activity-log entry; the message is already localised.
struct AppLogEntry {
    QDateTime time;
    AppLogLevel level = AppLogLevel::info;
    QString message;

    // "[HH:mm:ss] INFO  message".
    QString line() const;
};

// The in-memory activity log of this run: newest first, never more than 500 entries.
// `changed` is emitted after every change.
class AppLogService : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype maxEntries = 500;

    void info(const QString& message);
    void error(const QString& message);
    // `error` when `isError`, otherwise `info` (for signals that carry the level as a flag).
    void write(const QString& message, bool isError);
    const QList<AppLogEntry>& entries() const { return _entries; }
    void clear();
    // Writes the entries, oldest first, to "logs/tessivane_<epoch ms>.csv" in the
    // application-support folder and returns the file's absolute path.
    QCoro::Task<QString> exportCsv();

    // The CSV text of the given entries (newest first, as `entries` holds them).
    static QByteArray csvOf(const QList<AppLogEntry>& entries);

signals:
    void changed();

private:
    void _add(AppLogLevel level, const QString& message);

    QList<AppLogEntry> _entries;
};

} // namespace tessivane
