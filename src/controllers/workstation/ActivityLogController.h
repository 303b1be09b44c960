#pragma once

#include "core/L10n.h"
#include "services/AppLogService.h"

#include <QCoroTask>
#include <QObject>

#include <memory>

namespace tessivane {

class Registry;

// What the "Data log" card does, without its widgets: the application log's entries newest
// first, clearing it (with a line saying so) and exporting it as CSV.
class ActivityLogController : public QObject {
    Q_OBJECT
public:
    explicit ActivityLogController(Registry& registry, QObject* parent = nullptr);

    L10n l10n() const;
    const QList<AppLogEntry>& entries() const { return _log->entries(); }
    void clear();
    // Writes the log to a file and says where in the log; `exported` follows on success, a
    // failure is a log line.
    void exportLog();

signals:
    // Entries were added or cleared.
    void changed();
    void languageChanged();
    void exported(const QString& path);

private:
    QCoro::Task<> _export();

    Registry& _registry;
    std::shared_ptr<AppLogService> _log;
};

} // namespace tessivane
