#pragma once

#include "connectors/BuildConnector.h"
#include "core/L10n.h"
#include "core/Scheduler.h"
#include "data/PublishJob.h"
#include "data/StoreConnection.h"

#include <QCoroTask>
#include <QLockFile>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tessivane {

class AppDatabase;

// What the queue did with one product on one store.
struct QueueEvent {
    enum class Kind {
        // Waiting its turn (queued anew, or waiting for another attempt at `nextAttemptAt`).
        waiting,
        sending,
        listed,
        ended,
        // Given up: the store refused it, or it kept failing for a day; Retry sends it again.
        failed,
        // The store refused the login: its jobs wait until it is mended.
        paused,
    };
    Kind kind = Kind::waiting;
    qint64 jobId = 0;
    QString productId;
    // The product's title (its SKU, its id, when it has none).
    QString productLabel;
    QString storeId;
    QString storeLabel;
    // The store's id of the listing (listed), or the error or warning in the store's words.
    QString remoteId = {};
    QString message = {};
    qint64 nextAttemptAt = 0;
};

// How long the queue waits, and for what.
struct QueueTiming {
    std::chrono::milliseconds firstRetry{std::chrono::seconds(15)};
    std::chrono::milliseconds longestRetry{std::chrono::minutes(30)};
    std::chrono::milliseconds giveUpAfter{std::chrono::hours(24)};
    // How often the catalogue is read again for jobs another program queued, and a worker
    // that does not send asks again whether it may.
    std::chrono::milliseconds poll{std::chrono::seconds(10)};
};

// Sends the catalogue's publish jobs (AppDatabase's `publish_jobs`): one at a time per store,
// stores side by side, each store's in the order they were made, each product as it stands when
// its turn comes. A store that fails for a moment (5xx, 429, a timeout, no connection) is tried
// again after a growing wait with jitter, or the wait it asked for (Retry-After), for a day; a
// refusal of what was sent fails the job at once; a refused login pauses that store.
//
// One worker sends a catalogue's jobs: the one holding the lock file beside it (the window, or
// a `queue run` of the command line); another waits for the lock. The lock of a worker that
// stopped, crashed or was killed goes with its process, and the next worker takes up the jobs
// it was sending; a create always asks the store for the SKU first, so a job sent twice lists
// once.
class PublishQueue : public QObject {
    Q_OBJECT
public:
    using Timing = QueueTiming;
    // Milliseconds since the epoch.
    using Clock = std::function<qint64()>;
    // A number in [0, 1) for the jitter of the waits.
    using Jitter = std::function<double()>;

    PublishQueue(AppDatabase& db, std::shared_ptr<Scheduler> scheduler, L10n l10n,
                 ConnectorFactory connectors = buildConnector, Clock clock = {},
                 Timing timing = QueueTiming(), Jitter jitter = {}, QObject* parent = nullptr);
    ~PublishQueue() override;

    // Takes the catalogue's sending role (the lock file beside a catalogue file, the server's
    // "publish-queue" role; else it keeps asking), takes up the jobs a stopped worker was
    // sending, then works whenever jobs are due.
    void start();
    // start(), and whether it has the role now.
    QCoro::Task<bool> startAndLead();
    // Whether this worker holds the lock and sends.
    bool sending() const { return _locked; }
    // Jobs were queued or asked for again.
    void wake();
    // The stores whose login was refused, with the store's words.
    const QMap<QString, QString>& pausedStores() const { return _paused; }
    // Sends a paused store's jobs again.
    void resume(const QString& storeId);
    // Failed or waiting jobs go out again now, a paused store's with them; gives how many.
    QCoro::Task<qint64> retry(QList<qint64> jobIds);
    // Removes jobs that wait or failed (one on its way finishes); gives how many.
    QCoro::Task<qint64> cancel(QList<qint64> jobIds);
    // Completes when no job can go out any more: none waits (or waits for a later attempt) on a
    // store that is not paused, none is on its way.
    QCoro::Task<> untilEmpty();

    // The wait before attempt `attempts` + 1 (attempts counted from 1), jitter included.
    std::chrono::milliseconds retryWait(qint64 attempts) const;

signals:
    // What happened to one job (sending, listed, waiting, failed, paused).
    void jobEvent(const tessivane::QueueEvent& event);
    // Jobs were retried or cancelled.
    void jobsChanged(const QStringList& productIds);
    // The queue may have become empty (untilEmpty's signal).
    void settled();
    // A server's queue asked for the sending role and has its answer (sending() says which).
    void roleAnswered();

private:
    QCoro::Task<bool> _lead();
    QCoro::Task<> _takeUp();
    QCoro::Task<> _pump();
    // The connector a store's run sends through, built again when the stored connection changes.
    struct StoreSession {
        std::optional<StoreConnection> store;
        std::shared_ptr<StoreConnector> connector;
    };
    QCoro::Task<> _runStore(QString storeId);
    // Sends one claimed job and settles it; whether the store's run goes on.
    QCoro::Task<bool> _send(PublishJob job, StoreSession& session);
    void _poll();
    // A poll's turn: the jobs due are sent, unless another desk took the sending role meanwhile
    // (this desk then waits for it as at start).
    QCoro::Task<> _tick();
    void _wakeAfter(qint64 at);
    void _emit(QueueEvent::Kind kind, const PublishJob& job, const QString& product,
               const QString& store, QString remoteId, QString message, qint64 next = 0);

    AppDatabase& _db;
    std::shared_ptr<Scheduler> _scheduler;
    L10n _l10n;
    ConnectorFactory _connectors;
    Clock _clock;
    Timing _timing;
    Jitter _jitter;
    std::unique_ptr<QLockFile> _lock;
    bool _locked = false;
    // Asking the server for the sending role, whose answer untilEmpty waits for.
    bool _askingRole = false;
    bool _started = false;
    bool _pumping = false;
    bool _pumpAgain = false;
    // Stores whose run is on its way.
    QSet<QString> _running;
    QMap<QString, QString> _paused;
    // The earliest wake-up already asked of the scheduler.
    std::optional<qint64> _wakeAt;
};

} // namespace tessivane
