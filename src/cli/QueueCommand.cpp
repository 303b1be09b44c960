/*
 * Lists, retries, cancels and sends publish jobs. The flags and words are first sorted into one of
 * four cases, and a mix that fits none prints the usage before any session is opened. Listing and
 * running have coroutines of their own; retry and cancel share one path that compares the jobs
 * chosen with the jobs changed. The worker listens to PublishQueue's events, has to win the lead,
 * and then waits until the queue is empty or the application quits.
 */
#include "cli/QueueCommand.h"

#include "cli/CliArguments.h"
#include "cli/CliSession.h"
#include "cli/Usage.h"
#include "core/FormatApiError.h"
#include "core/Json.h"
#include "services/PublishQueue.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QDateTime>

#include <ostream>

namespace tessivane {

namespace {

// Local time, to the second and without an offset. The JSON listing gives the raw milliseconds
// instead.
QString timeText(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(ms).toString(Qt::ISODate);
}

// There is no default case, so a compiler that checks enum switches can point at a kind added
// later; the empty text is for a value outside the enum.
QString kindName(QueueEvent::Kind kind) {
    switch (kind) {
    case QueueEvent::Kind::waiting:
        return QStringLiteral("waiting");
    case QueueEvent::Kind::sending:
        return QStringLiteral("sending");
    case QueueEvent::Kind::listed:
        return QStringLiteral("listed");
    case QueueEvent::Kind::ended:
        return QStringLiteral("ended");
    case QueueEvent::Kind::failed:
        return QStringLiteral("failed");
    case QueueEvent::Kind::paused:
        return QStringLiteral("paused");
    }
    return {};
}

QCoro::Task<int> list(CliSession& session, bool json, std::ostream& out) {
    const L10n& l10n = session.l10n();
    auto reading = session.db().listJobs();
    const QList<PublishJob> jobs = co_await reading;
    // The product ids are gathered first so that the names for all rows come from one request
    // instead of one per job.
    QStringList ids;
    for (const PublishJob& job : jobs) {
        ids << job.productId;
    }
    auto readingNames = session.rowNames(ids);
    const RowNames names = co_await readingNames;
    Json rows = Json::array();
    for (const PublishJob& job : jobs) {
        const LocalProduct product = names.product(job.productId);
        const QString store = names.store(job.storeConnectionId);
        // JSON rows are collected and written as one array after the loop, and keep last_error as
        // stored; the text rows go out one by one with the error put into words.
        if (json) {
            rows.push_back({{"id", job.id},
                            {"state", nameOf(job.state)},
                            {"action", nameOf(job.action)},
                            {"store_id", job.storeConnectionId},
                            {"store", store},
                            {"product_id", job.productId},
                            {"sku", product.sku},
                            {"title", product.title},
                            {"include_video", job.includeVideo},
                            {"attempts", job.attempts},
                            {"next_attempt_at", job.nextAttemptAt},
                            {"last_error", job.lastError},
                            {"created_at", job.createdAt},
                            {"updated_at", job.updatedAt}});
            continue;
        }
        // The "-" holds the place of an empty SKU, so the columns do not shift.
        out << job.id << "  " << nameOf(job.state).toStdString() << "  "
            << nameOf(job.action).toStdString() << "  " << store.toStdString() << "  "
            << (product.sku.isEmpty() ? "-" : product.sku.toStdString()) << "  "
            << product.title.toStdString() << "  attempts " << job.attempts;
        // A next time is shown only for a job that waits after a try: one queued with 0 attempts
        // has none printed.
        if (job.state == JobState::queued && job.attempts > 0) {
            out << "  next " << timeText(job.nextAttemptAt).toStdString();
        }
        if (!job.lastError.isEmpty()) {
            out << "  (" << formatApiError(job.lastError, l10n).toStdString() << ')';
        }
        out << '\n';
    }
    // An empty queue gives an empty array in JSON, and "no jobs" as text.
    if (json) {
        out << rows.dump(2) << '\n';
    } else if (jobs.isEmpty()) {
        out << "no jobs\n";
    }
    co_return 0;
}

// The job ids given, or nothing when one does not read as an id.
std::optional<QList<qint64>> jobIds(const QStringList& given) {
    // All or nothing: "12 x 15" gives no list at all, so 12 is not acted on alone. No words give
    // an empty list, which is not a failure; retry --failed depends on that.
    QList<qint64> ids;
    for (const QString& text : given) {
        bool ok = false;
        const qint64 id = text.toLongLong(&ok);
        // A number too large for 64 bits fails to read just as letters do; 0 and negative numbers
        // read but are refused.
        if (!ok || id <= 0) {
            return std::nullopt;
        }
        ids << id;
    }
    return ids;
}

QCoro::Task<int> run(CliSession& session, bool untilEmpty, std::ostream& out, std::ostream& err) {
    const L10n& l10n = session.l10n();
    PublishQueue queue(session.db(), std::make_shared<TimerScheduler>(), l10n);
    bool failed = false;
    // Connected before the queue starts, so that its first events are printed too.
    QObject::connect(&queue, &PublishQueue::jobEvent, [&](const QueueEvent& e) {
        out << e.storeLabel.toStdString() << "  " << kindName(e.kind).toStdString() << "  "
            << e.productLabel.toStdString();
        if (!e.remoteId.isEmpty()) {
            out << "  " << e.remoteId.toStdString();
        }
        if (e.kind == QueueEvent::Kind::waiting && e.nextAttemptAt > 0) {
            out << "  next " << timeText(e.nextAttemptAt).toStdString();
        }
        if (!e.message.isEmpty()) {
            out << "  (" << formatApiError(e.message, l10n).toStdString() << ')';
        }
        // Flushed at each event, so a log or pipe shows the step when it happens.
        out << std::endl;
        // Once set it stays set: a later success does not turn the exit code back to 0.
        failed = failed || e.kind == QueueEvent::Kind::failed;
    });
    auto leading = queue.startAndLead();
    // Without the lead this process does not wait for anything and ends with exit 1.
    if (!co_await leading) {
        err << formatApiError(QStringLiteral("queue_locked"), l10n).toStdString() << '\n';
        co_return 1;
    }
    if (untilEmpty) {
        auto emptying = queue.untilEmpty();
        co_await emptying;
    } else {
        // Suspends until the application is about to quit; the event loop runs on meanwhile and
        // delivers the queue's events.
        auto quitting = qCoro(QCoreApplication::instance(), &QCoreApplication::aboutToQuit);
        co_await quitting;
    }
    // Paused stores are asked for separately, since a pause is an event of its own kind and does
    // not set the failed mark: a run with one paused store and no failed job exits 1.
    co_return failed || !queue.pausedStores().isEmpty() ? 1 : 0;
}

} // namespace

QCoro::Task<int> runQueueCommand(QStringList args, std::ostream& out, std::ostream& err) {
    const bool json = args.removeAll(QStringLiteral("--json")) > 0;
    const bool untilEmpty = args.removeAll(QStringLiteral("--until-empty")) > 0;
    const bool allFailed = args.removeAll(QStringLiteral("--failed")) > 0;
    const auto parsed = CliArguments::parse(args, {});
    const QString action = parsed ? parsed->positional.value(0) : QString();
    const QStringList rest = parsed ? parsed->positional.mid(1) : QStringList();
    // Read for every action, though only retry and cancel look at whether it succeeded.
    const std::optional<QList<qint64>> ids = jobIds(rest);
    // A failed parse leaves the action empty as well, so it has to be ruled out here or it would
    // pass for a plain listing.
    const bool listing = parsed && action.isEmpty() && !untilEmpty && !allFailed;
    const bool running = action == QLatin1String("run") && rest.isEmpty() && !json && !allFailed;
    // Either --failed or ids, not both and not neither: "retry 7" and "retry --failed" pass,
    // "retry" and "retry --failed 7" print the usage.
    const bool retrying = action == QLatin1String("retry") && ids &&
                          (allFailed ? rest.isEmpty() : !rest.isEmpty()) && !json && !untilEmpty;
    const bool cancelling = action == QLatin1String("cancel") && ids && !rest.isEmpty() && !json &&
                            !untilEmpty && !allFailed;
    if (!listing && !running && !retrying && !cancelling) {
        printUsage(err);
        co_return 2;
    }
    auto opening = CliSession::open();
    const std::unique_ptr<CliSession> session = co_await opening;
    try {
        if (listing) {
            auto showing = list(*session, json, out);
            co_return co_await showing;
        }
        if (running) {
            auto working = run(*session, untilEmpty, out, err);
            co_return co_await working;
        }
        QList<qint64> chosen = *ids;
        // Only a retry gets here with --failed, and then without ids, so the list holds exactly
        // the jobs that are failed now.
        if (allFailed) {
            auto reading = session->db().listJobs(std::nullopt, std::nullopt, JobState::failed);
            const QList<PublishJob> failed = co_await reading;
            for (const PublishJob& job : failed) {
                chosen << job.id;
            }
        }
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        auto changing =
            retrying ? session->db().retryJobs(chosen, now) : session->db().cancelJobs(chosen);
        // The jobs returned are those that changed. With three chosen and two returned it prints
        // "retried 2 of 3 jobs" and exits 1; --failed with nothing failed prints 0 of 0 and exits
        // 0.
        const QList<PublishJob> changedJobs = co_await changing;
        const qint64 changed = changedJobs.size();
        out << (retrying ? "retried " : "cancelled ") << changed << " of " << chosen.size()
            << " jobs\n";
        co_return changed == chosen.size() ? 0 : 1;
    } catch (const std::exception& error) {
        err << "tessivane-cli: " << formatApiError(error, session->l10n()).toStdString() << '\n';
    }
    co_return 1;
}

} // namespace tessivane
