#pragma once

#include "core/Scheduler.h"
#include "services/SalesSync.h"

#include <QCoroTask>
#include <QObject>

#include <memory>

namespace tessivane {

class AppDatabase;

// Keeps the catalogue's sales true while the program runs: a sync of every store at start, then
// every few minutes, and whenever asked. One run at a time; asked during a run, it runs once
// more afterwards.
class SalesWatcher : public QObject {
    Q_OBJECT

public:
    SalesWatcher(AppDatabase& db, std::shared_ptr<Scheduler> scheduler,
                 ConnectorFactory connectors = buildConnector, QObject* parent = nullptr);

    // Syncs now, then every `minutes` after each run ends (0: only when asked).
    void start(int minutes);
    // A new interval, counted from now (0 stops the timed runs).
    void setInterval(int minutes);
    // Syncs every store now, or once more after the run under way.
    void syncNow();
    bool syncing() const { return _running; }

signals:
    void syncStarted();
    // One store's sync ended, with what it found.
    void storeSynced(const tessivane::SalesReport& report);
    void syncFinished();

private:
    QCoro::Task<> _run();
    // The next timed run, after the interval; an earlier one is forgotten.
    void _schedule();

    AppDatabase& _db;
    std::shared_ptr<Scheduler> _scheduler;
    SalesSync _sync;
    int _minutes = 0;
    bool _running = false;
    bool _again = false;
    // Counts the timed runs asked for, so only the newest one runs.
    int _generation = 0;
};

} // namespace tessivane
