/*
 * Sends the publishing jobs held in the database, one at a time for each store and with several
 * stores side by side, as long as this worker holds the sending role. Once _lead has won the role,
 * _takeUp reclaims interrupted jobs and starts the polling; each wake runs _pump, which starts a
 * _runStore for every store that is due, and that claims jobs and hands them to _send. _locked,
 * _running and _paused decide what may start. The coroutines can outlive the queue, so after a
 * co_await they test a QPointer before touching members.
 */
#include "services/PublishQueue.h"

#include "connectors/SharedConnector.h"
#include "core/LogCategories.h"
#include "data/AppDatabase.h"
#include "services/PublishService.h"

#include <QCoroSignal>
#include <QDateTime>
#include <QPointer>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace tessivane {

namespace {

// Wall time rather than a steady clock, because it is compared with job times that are kept in the
// database.
qint64 wallClock() {
    return QDateTime::currentMSecsSinceEpoch();
}

double randomJitter() {
    return QRandomGenerator::global()->generateDouble();
}

// A title of nothing but spaces counts as none; the id is the last resort, so that the operator
// has something to go by.
QString labelOf(const LocalProduct& product) {
    if (!product.title.trimmed().isEmpty()) {
        return product.title;
    }
    return product.sku.isEmpty() ? product.id : product.sku;
}

} // namespace

// An empty clock or jitter falls back to the real one, so a caller can pass its own to make times
// predictable.
PublishQueue::PublishQueue(AppDatabase& db, std::shared_ptr<Scheduler> scheduler, L10n l10n,
                           ConnectorFactory connectors, Clock clock, Timing timing, Jitter jitter,
                           QObject* parent)
    : QObject(parent)
    , _db(db)
    , _scheduler(std::move(scheduler))
    , _l10n(std::move(l10n))
    , _connectors(std::move(connectors))
    , _clock(clock ? std::move(clock) : Clock(wallClock))
    , _timing(timing)
    , _jitter(jitter ? std::move(jitter) : Jitter(randomJitter)) {}

std::chrono::milliseconds PublishQueue::retryWait(qint64 attempts) const {
    // 15 s, 30 s, 1 min, … up to half an hour, each between 0.8 and 1.2 times that.
    const double doubled = static_cast<double>(_timing.firstRetry.count()) *
                           std::pow(2.0, static_cast<double>(std::max<qint64>(0, attempts - 1)));
    // The cap comes before the jitter, so a wait capped at 30 minutes still spreads between 24 and
    // 36.
    const double capped = std::min(doubled, static_cast<double>(_timing.longestRetry.count()));
    return std::chrono::milliseconds(std::llround(capped * (0.8 + 0.4 * _jitter())));
}

PublishQueue::~PublishQueue() = default;

void PublishQueue::start() {
    // A QCoro task runs at once up to its first suspension and goes on after the task object is
    // dropped, so nothing here waits for it.
    auto starting = startAndLead();
}

QCoro::Task<bool> PublishQueue::startAndLead() {
    // Only the first call starts anything. A later one gets the present state, which is still
    // false while the role is being asked for.
    if (_started) {
        co_return _locked;
    }
    _started = true;
    // A catalogue in a local file is guarded by a lock file beside it, one on a server by a role.
    // An in-memory one has no second worker to guard against, so it leads straight away.
    if (!_db.onServer() && _db.path() != QLatin1String(":memory:")) {
        _lock = std::make_unique<QLockFile>(_db.path() + QStringLiteral(".sending"));
        // A worker keeps its lock as long as it runs; only a lock whose process is gone is
        // stale.
        _lock->setStaleLockTime(0);
    }
    auto leading = _lead();
    co_return co_await leading;
}

QCoro::Task<bool> PublishQueue::_lead() {
    const QPointer<PublishQueue> self(this);
    bool led = true;
    if (_lock) {
        // A timeout of 0 keeps the event loop from blocking; a lock held elsewhere is asked for
        // again after the poll interval.
        led = _lock->tryLock(0);
    } else if (_db.onServer()) {
        _askingRole = true;
        try {
            auto asking = _db.takeRole(QStringLiteral("publish-queue"));
            led = co_await asking;
        } catch (const std::exception& error) {
            qCWarning(lcPublish) << "queue could not ask for the sending role:" << error.what();
            // Failing to ask counts as a refusal, so the retry below covers both.
            led = false;
        }
        if (!self) {
            co_return false;
        }
        _askingRole = false;
        // Sending from here on, before untilEmpty hears the answer.
        _locked = led;
        emit roleAnswered();
    }
    if (!led) {
        qCDebug(lcPublish) << "another worker sends the catalogue's jobs";
        // The result tells only about this attempt. A later one that succeeds takes up the work by
        // itself.
        _scheduler->after(_timing.poll, this, [this] { auto again = _lead(); });
        co_return false;
    }
    _locked = true;
    // Not awaited: the caller learns that this queue leads before the interrupted jobs are
    // reclaimed.
    auto takingUp = _takeUp();
    co_return true;
}

QCoro::Task<> PublishQueue::_takeUp() {
    const QPointer<PublishQueue> self(this);
    try {
        // Jobs left marked as being sent by a stopped worker are put back before this function
        // starts the polling. If that fails, the queue still goes on with the other jobs.
        auto reclaiming = _db.reclaimSendingJobs(_clock());
        const qint64 reclaimed = co_await reclaiming;
        qCDebug(lcPublish) << "queue takes up" << reclaimed << "jobs a stopped worker was sending";
    } catch (const std::exception& error) {
        qCWarning(lcPublish) << "queue could not take up its jobs:" << error.what();
    }
    if (self) {
        _poll();
        wake();
    }
}

void PublishQueue::_poll() {
    // Each tick arms the next one itself. A tick that finds the role lost goes back to _lead
    // instead, so there is one chain of ticks at a time.
    _scheduler->after(_timing.poll, this, [this] { auto ticking = _tick(); });
}

QCoro::Task<> PublishQueue::_tick() {
    const QPointer<PublishQueue> self(this);
    // Stays true when the question itself fails: an unreachable server does not mean that another
    // desk holds the role.
    bool held = true;
    if (_db.onServer()) {
        try {
            auto asking = _db.holdsRole(QStringLiteral("publish-queue"));
            held = co_await asking;
        } catch (const std::exception& error) {
            // The server is away: nothing can be sent, and the role is asked again next time.
            qCDebug(lcPublish) << "queue could not ask the server for its role:" << error.what();
        }
        if (!self) {
            co_return;
        }
    }
    if (!held) {
        // Another desk took the role while this one was away from the server: it sends now.
        qCWarning(lcPublish) << "another desk took the sending role; this queue waits for it";
        // Cleared before asking again, so that wake() starts nothing in the meantime.
        _locked = false;
        auto again = _lead();
        co_return;
    }
    wake();
    _poll();
}

void PublishQueue::wake() {
    // Cheap to call at any moment: a queue without the role ignores it, and _takeUp wakes it once
    // it leads.
    if (!_locked) {
        return;
    }
    auto pumping = _pump();
}

void PublishQueue::resume(const QString& storeId) {
    if (_paused.remove(storeId) > 0) {
        wake();
    }
}

// The ids are taken by value because the coroutine may suspend, and a reference could dangle by
// then. The count is returned even if the queue has gone, since the database has done its part.
QCoro::Task<qint64> PublishQueue::retry(QList<qint64> jobIds) {
    const QPointer<PublishQueue> self(this);
    auto retrying = _db.retryJobs(jobIds, _clock());
    const QList<PublishJob> retried = co_await retrying;
    if (self) {
        QStringList products;
        for (const PublishJob& job : retried) {
            // Asking for a job again also lifts the pause of its store; otherwise _pump would go
            // on skipping it.
            _paused.remove(job.storeConnectionId);
            products << job.productId;
        }
        emit jobsChanged(products);
        wake();
    }
    co_return retried.size();
}

QCoro::Task<qint64> PublishQueue::cancel(QList<qint64> jobIds) {
    const QPointer<PublishQueue> self(this);
    auto cancelling = _db.cancelJobs(jobIds);
    const QList<PublishJob> cancelled = co_await cancelling;
    if (self) {
        QStringList products;
        for (const PublishJob& job : cancelled) {
            products << job.productId;
        }
        emit jobsChanged(products);
        // Cancelling can take away the last waiting job while no store is running, so untilEmpty
        // must be told to look again.
        emit settled();
    }
    co_return cancelled.size();
}

void PublishQueue::_wakeAfter(qint64 at) {
    // Only the earliest time needs a timer. With one armed for 1000, a store due at 5000 is passed
    // over; the pump at 1000 reads the stores again and arms 5000 then.
    if (_wakeAt && *_wakeAt <= at) {
        return;
    }
    _wakeAt = at;
    // A time already past becomes a delay of 0.
    const auto delay = std::chrono::milliseconds(std::max<qint64>(0, at - _clock()));
    _scheduler->after(delay, this, [this] {
        _wakeAt.reset();
        wake();
    });
}

QCoro::Task<> PublishQueue::_pump() {
    const QPointer<PublishQueue> self(this);
    if (_pumping) {
        // One pump reads at a time. A call during the read leaves this flag, and the running pump
        // goes round once more, so a job added meanwhile is not overlooked.
        _pumpAgain = true;
        co_return;
    }
    _pumping = true;
    try {
        do {
            _pumpAgain = false;
            auto reading = _db.waitingStores();
            const QList<std::pair<QString, qint64>> stores = co_await reading;
            if (!self) {
                co_return;
            }
            const qint64 now = _clock();
            for (const auto& [storeId, due] : stores) {
                // A running store claims its further jobs itself, and a second run would break the
                // one-at-a-time rule. A paused one waits for resume or retry.
                if (_running.contains(storeId) || _paused.contains(storeId)) {
                    continue;
                }
                if (due <= now) {
                    // Entered before the call, because _runStore starts at once and takes the
                    // store out again at its end; entering it afterwards could leave the store
                    // marked as running for good.
                    _running.insert(storeId);
                    auto running = _runStore(storeId);
                } else {
                    _wakeAfter(due);
                }
            }
        } while (_pumpAgain);
    } catch (const std::exception& error) {
        qCWarning(lcPublish) << "queue could not read its jobs:" << error.what();
    }
    if (self) {
        // Reached after a failed read as well, so the next wake can pump again.
        _pumping = false;
        if (_running.isEmpty()) {
            emit settled();
        }
    }
}

QCoro::Task<> PublishQueue::_runStore(QString storeId) {
    const QPointer<PublishQueue> self(this);
    // Shared by all jobs of this run, so they can use one connector instead of each making its
    // own.
    StoreSession session;
    try {
        for (;;) {
            auto claiming = _db.claimNextJob(storeId, _clock());
            const std::optional<PublishJob> job = co_await claiming;
            if (!self || !job) {
                break;
            }
            auto sending = _send(*job, session);
            const bool goOn = co_await sending;
            if (!self || !goOn) {
                break;
            }
        }
    } catch (const std::exception& error) {
        qCWarning(lcPublish) << "queue stopped on store" << storeId << ":" << error.what();
    }
    if (self) {
        // The store must leave _running before the wake, or the pump would skip it. That pump arms
        // the timer for a job put off, or reports settled when nothing runs any more.
        _running.remove(storeId);
        wake();
    }
}

void PublishQueue::_emit(QueueEvent::Kind kind, const PublishJob& job, const QString& product,
                         const QString& store, QString remoteId, QString message, qint64 next) {
    emit jobEvent(QueueEvent{.kind = kind,
                             .jobId = job.id,
                             .productId = job.productId,
                             .productLabel = product,
                             .storeId = job.storeConnectionId,
                             .storeLabel = store,
                             .remoteId = std::move(remoteId),
                             .message = std::move(message),
                             .nextAttemptAt = next});
}

// Sends one claimed job and settles it in the database. The answer says whether the store may go
// on with its next job: true after a success or a failure for good, false when the job was put
// off, the login was refused or the queue has gone. The session belongs to the awaiting _runStore
// and so outlives this call.
QCoro::Task<bool> PublishQueue::_send(PublishJob job, StoreSession& session) {
    const QPointer<PublishQueue> self(this);
    AppDatabase& db = _db;
    // Asked for at once, so the database thread answers them in one go.
    auto readingProduct = db.getProduct(job.productId);
    auto readingStore = db.getStore(job.storeConnectionId);
    auto readingMedia = db.listMedia(job.productId);
    const std::optional<LocalProduct> product = co_await readingProduct;
    const std::optional<StoreConnection> store = co_await readingStore;
    const QList<LocalMedia> media = co_await readingMedia;
    if (!self) {
        co_return false;
    }
    const QString productLabel = product ? labelOf(*product) : job.productId;
    const QString storeLabel = store ? store->label : job.storeConnectionId;
    // A product deleted meanwhile has nothing left to send.
    if (!product) {
        auto settling = db.settleJob(job, {.kind = JobOutcome::Kind::done}, _clock());
        co_await settling;
        co_return true;
    }
    if (!store) {
        const QString error = QStringLiteral("store_not_found");
        auto settling =
            db.settleJob(job, {.kind = JobOutcome::Kind::failed, .error = error}, _clock());
        co_await settling;
        if (self) {
            _emit(QueueEvent::Kind::failed, job, productLabel, storeLabel, {}, error);
        }
        co_return true;
    }
    _emit(QueueEvent::Kind::sending, job, productLabel, storeLabel, {}, {});

    // The connector is kept only while the store's record stays equal; a store edited between two
    // jobs gets a new one.
    if (!session.connector || session.store != store) {
        session = {.store = store, .connector = _connectors(*store)};
    }
    // The publisher takes ownership of the connector it is given, so it gets a thin wrapper around
    // the shared one.
    PublishService publisher(db, [connector = session.connector](const StoreConnection&) {
        return std::make_unique<SharedConnector>(connector);
    });
    StorePublish part;
    if (job.action == JobAction::end) {
        auto ending = publisher.endListing(job.productId, job.storeConnectionId);
        part = co_await ending;
    } else {
        auto publishing = publisher.publishStored(*product, media, _l10n,
                                                  {.storeIds = {job.storeConnectionId},
                                                   .includeVideo = job.includeVideo,
                                                   .queued = true});
        const PublishedProduct published = co_await publishing;
        // Just one store was asked for, so its part is the first.
        part = published.stores.value(0);
    }
    if (!self) {
        co_return false;
    }
    const PublishResult& result = part.result;
    const qint64 now = _clock();
    const QString error = result.error.value_or(QString());
    if (result.success) {
        auto settling = db.settleJob(job, {.kind = JobOutcome::Kind::done}, now);
        co_await settling;
        if (self) {
            _emit(job.action == JobAction::end ? QueueEvent::Kind::ended : QueueEvent::Kind::listed,
                  job, productLabel, storeLabel, result.remoteId.value_or(QString()), error);
        }
        co_return true;
    }
    if (result.failure == FailureKind::unauthorized) {
        // The store's login: nothing of this store goes out until it is mended.
        auto settling = db.settleJob(job,
                                     {.kind = JobOutcome::Kind::retry,
                                      .attempts = job.attempts,
                                      .nextAttemptAt = now,
                                      .error = error},
                                     now);
        co_await settling;
        if (self) {
            _paused.insert(job.storeConnectionId, error);
            _emit(QueueEvent::Kind::paused, job, productLabel, storeLabel, {}, error);
        }
        co_return false;
    }
    // A refusal is final even when the failure kind would allow another try.
    const bool tryLater = !part.refused && (result.failure == FailureKind::transient ||
                                            result.failure == FailureKind::unclear);
    const qint64 attempts = job.attempts + 1;
    // The later of the two waits counts: with 30 s of its own and a store asking for 120 s, the
    // job waits 120 s.
    const qint64 next = now + std::max(retryWait(attempts),
                                       result.retryAfter.value_or(std::chrono::milliseconds(0)))
                                  .count();
    // The limit runs from the job's creation and is held against the next attempt, so a job whose
    // next try would come too late fails now rather than after the wait.
    if (tryLater && next <= job.createdAt + _timing.giveUpAfter.count()) {
        auto settling = db.settleJob(job,
                                     {.kind = JobOutcome::Kind::retry,
                                      .attempts = attempts,
                                      .nextAttemptAt = next,
                                      .error = error},
                                     now);
        co_await settling;
        if (self) {
            _emit(QueueEvent::Kind::waiting, job, productLabel, storeLabel, {}, error, next);
        }
        // The store's next job waits its turn behind this one.
        co_return false;
    }
    // The failure belongs to this job alone, so the store goes on with the next one.
    auto settling = db.settleJob(
        job, {.kind = JobOutcome::Kind::failed, .attempts = attempts, .error = error}, now);
    co_await settling;
    if (self) {
        _emit(QueueEvent::Kind::failed, job, productLabel, storeLabel, {}, error);
    }
    co_return true;
}

// Finishes when nothing more can be sent for now; jobs of paused stores may remain. A queue
// without the sending role returns without waiting for the worker that has it.
QCoro::Task<> PublishQueue::untilEmpty() {
    const QPointer<PublishQueue> self(this);
    // A server's queue that is still asking for its role has not said yet whether it sends.
    if (_askingRole) {
        auto answering = qCoro(this, &PublishQueue::roleAnswered);
        co_await answering;
        if (!self) {
            co_return;
        }
    }
    while (_locked) {
        auto reading = _db.waitingStores();
        const QList<std::pair<QString, qint64>> stores = co_await reading;
        if (!self) {
            co_return;
        }
        // Paused stores are left out, since their jobs could otherwise hold this wait up until
        // someone resumes them.
        const bool waiting = std::any_of(stores.begin(), stores.end(), [this](const auto& store) {
            return !_paused.contains(store.first);
        });
        // A read of the jobs on its way finishes first: nothing is left behind half done.
        if (!waiting && _running.isEmpty() && !_pumping) {
            co_return;
        }
        // The signal is only a hint to look again: the loop reads the jobs afresh, because a store
        // may have put one off until later.
        auto settling = qCoro(this, &PublishQueue::settled);
        co_await settling;
        if (!self) {
            co_return;
        }
    }
}

} // namespace tessivane
