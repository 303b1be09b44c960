/*
 * Gives publish jobs their stored form: two small tables tie the action and state enumerators to
 * names, and a column table reads a job from its row. The column codecs call the name lookups
 * below, so a name missing from its table makes the row malformed instead of giving a default.
 */
#include "data/PublishJob.h"

#include "core/EnumNames.h"

#include <array>

namespace tessivane {

namespace {

// These texts are what the database holds. Changing one makes rows already stored under the old
// name unreadable, and a new enumerator needs an entry here and a larger array size.
constexpr std::array<std::pair<JobAction, const char*>, 3> kActions{{
    {JobAction::create, "create"},
    {JobAction::update, "update"},
    {JobAction::end, "end"},
}};
constexpr std::array<std::pair<JobState, const char*>, 3> kStates{{
    {JobState::queued, "queued"},
    {JobState::sending, "sending"},
    {JobState::failed, "failed"},
}};

} // namespace

QString nameOf(JobAction action) {
    return nameIn(kActions, action);
}

// None for an unknown name; the codec turns that into an error naming the column.
std::optional<JobAction> jobActionFromName(const QString& name) {
    return valueIn(kActions, name);
}

QString nameOf(JobState state) {
    return nameIn(kStates, state);
}

std::optional<JobState> jobStateFromName(const QString& name) {
    return valueIn(kStates, name);
}

const Columns<PublishJob>& PublishJob::columns() {
    using J = PublishJob;
    // A NULL revision reads as 1 and a NULL include_video as false, the defaults of a new job.
    static const Columns<PublishJob> table{
        column("id", &J::id, Presence::required),
        column("product_id", &J::productId, Presence::required),
        column("store_connection_id", &J::storeConnectionId, Presence::required),
        column("action", &J::action, Presence::required),
        column("include_video", &J::includeVideo),
        column("state", &J::state, Presence::required),
        column("attempts", &J::attempts),
        column("next_attempt_at", &J::nextAttemptAt, Presence::required),
        column("last_error", &J::lastError),
        column("revision", &J::revision),
        column("created_at", &J::createdAt, Presence::required),
        column("updated_at", &J::updatedAt, Presence::required),
    };
    return table;
}

PublishJob PublishJob::fromRow(const SqlStatement& row) {
    return readRecord(columns(), row);
}

} // namespace tessivane
