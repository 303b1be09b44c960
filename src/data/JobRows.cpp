#include "data/JobRows.h"

#include "data/sql/SqlDatabase.h"

namespace tessivane {

namespace {

// A create or an update is whichever the catalogue's listing of the product on the store calls
// for when the job is written; an end stays an end.
const QString kEnqueueJob = QStringLiteral(
    "INSERT INTO publish_jobs (product_id, store_connection_id, action, include_video, state, "
    "attempts, next_attempt_at, last_error, revision, created_at, updated_at) "
    "VALUES (?1, ?2, CASE WHEN ?3 = 'end' THEN 'end' WHEN EXISTS (SELECT 1 FROM listings "
    "WHERE product_id = ?1 AND store_connection_id = ?2 AND remote_id != '') THEN 'update' "
    "ELSE 'create' END, ?4, 'queued', 0, ?5, '', 1, ?6, ?7) "
    "ON CONFLICT (product_id, store_connection_id) DO UPDATE SET action = excluded.action, "
    "include_video = excluded.include_video, "
    "state = CASE WHEN publish_jobs.state = 'sending' THEN 'sending' ELSE 'queued' END, "
    "attempts = 0, next_attempt_at = excluded.next_attempt_at, last_error = '', "
    "revision = publish_jobs.revision + 1, "
    "created_at = CASE WHEN publish_jobs.state = 'failed' THEN excluded.created_at "
    "ELSE publish_jobs.created_at END, "
    "updated_at = excluded.updated_at");

} // namespace

void enqueueJob(SqlDatabase& db, const PublishJob& job) {
    db.prepare(kEnqueueJob)
        ->bindAll({job.productId, job.storeConnectionId, nameOf(job.action),
                   job.includeVideo ? 1 : 0, job.nextAttemptAt, job.createdAt, job.updatedAt})
        .run();
}

} // namespace tessivane
