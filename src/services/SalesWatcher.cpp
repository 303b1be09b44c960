/*
 * Runs the store syncs one run at a time and sets the timer for the next. syncNow starts _run, or
 * during a run sets _again, which makes _run go through the stores once more before it finishes
 * and schedules.
 */
#include "services/SalesWatcher.h"

#include "data/AppDatabase.h"

#include <QPointer>

namespace tessivane {

SalesWatcher::SalesWatcher(AppDatabase& db, std::shared_ptr<Scheduler> scheduler,
                           ConnectorFactory connectors, QObject* parent)
    : QObject(parent)
    , _db(db)
    , _scheduler(std::move(scheduler))
    , _sync(db, std::move(connectors)) {}

void SalesWatcher::start(int minutes) {
    _minutes = std::max(0, minutes);
    syncNow();
}

void SalesWatcher::setInterval(int minutes) {
    _minutes = std::max(0, minutes);
    // During a run storing the number is enough, since _run schedules with it at its end.
    if (!_running) {
        _schedule();
    }
}

void SalesWatcher::syncNow() {
    if (_running) {
        _again = true;
        return;
    }
    auto running = _run();
}

void SalesWatcher::_schedule() {
    // Raised before the check for 0, so a timer set earlier finds another number and does nothing
    // even when timed runs are switched off.
    const int generation = ++_generation;
    if (_minutes <= 0) {
        return;
    }
    _scheduler->after(std::chrono::minutes(_minutes), this, [this, generation] {
        if (generation == _generation) {
            syncNow();
        }
    });
}

QCoro::Task<> SalesWatcher::_run() {
    // Turns null if the watcher is destroyed during an await; the coroutine then leaves without
    // touching its members.
    const QPointer<SalesWatcher> self(this);
    _running = true;
    emit syncStarted();
    do {
        // Cleared before the pass, so a request that arrives during it is kept.
        _again = false;
        // On a server's catalogue one desk reads the stores' sales.
        auto leading = _db.takeRole(QStringLiteral("sales-sync"));
        const bool led = co_await leading;
        if (!self) {
            co_return;
        }
        QList<StoreConnection> stores;
        // Without the role the store list stays empty, but the run still ends normally and
        // schedules the next, which asks for the role again.
        if (led) {
            auto listing = _db.listStores();
            stores = co_await listing;
            if (!self) {
                co_return;
            }
        }
        for (const StoreConnection& store : stores) {
            if (!self) {
                co_return;
            }
            auto syncing = _sync.syncStore(store);
            const SalesReport report = co_await syncing;
            if (!self) {
                co_return;
            }
            emit storeSynced(report);
        }
    } while (self && _again);
    if (!self) {
        co_return;
    }
    _running = false;
    emit syncFinished();
    _schedule();
}

} // namespace tessivane
