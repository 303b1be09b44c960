#pragma once

#include "data/RecordColumns.h"

#include <QString>

#include <optional>

namespace tessivane {

// What a job asks of a store: list the product (create, or update the listing it has), or take
// the listing off sale.
enum class JobAction { create, update, end };
// Waiting its turn (or its next attempt), on its way, or given up (the store refused it, or it
// kept failing for a day): a failed job waits for the operator's Retry or Cancel.
enum class JobState { queued, sending, failed };

QString nameOf(JobAction action);
std::optional<JobAction> jobActionFromName(const QString& name);
QString nameOf(JobState state);
std::optional<JobState> jobStateFromName(const QString& name);

namespace columns {
template <> struct Codec<JobAction> : NamedCodec<JobAction, &jobActionFromName> {};
template <> struct Codec<JobState> : NamedCodec<JobState, &jobStateFromName> {};
} // namespace columns

// One row of `publish_jobs`: the one job of a product on a store. Sent as the product stands
// when its turn comes; a later request replaces an earlier one (its `revision` counts them).
struct PublishJob {
    qint64 id = 0;
    QString productId = {};
    QString storeConnectionId = {};
    JobAction action = JobAction::create;
    bool includeVideo = false;
    JobState state = JobState::queued;
    qint64 attempts = 0;
    qint64 nextAttemptAt = 0;
    QString lastError = {};
    qint64 revision = 1;
    qint64 createdAt = 0;
    qint64 updatedAt = 0;

    // The columns of `publish_jobs`, in table order.
    static const Columns<PublishJob>& columns();
    static PublishJob fromRow(const SqlStatement& row);

    bool operator==(const PublishJob&) const = default;
};

} // namespace tessivane
