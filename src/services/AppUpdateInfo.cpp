/*
 * Turns the update manifest's JSON into a value whose missing members keep plain defaults, and
 * decides from that value whether the update is compulsory.
 */
#include "services/AppUpdateInfo.h"

#include "core/AppConfig.h"
#include "services/VersionOrder.h"

namespace tessivane {

namespace {

bool literalTrue(const Json& json, const char* member) {
    const auto it = json.find(member);
    // The type is tested before the value is read, so the number 1 or the text "true" counts as
    // false.
    return it != json.end() && it->is_boolean() && it->get<bool>();
}

} // namespace

AppUpdateInfo AppUpdateInfo::fromJson(const Json& json) {
    AppUpdateInfo info;
    if (!json.is_object()) {
        return info;
    }
    info.updateAvailable = literalTrue(json, "update_available");
    info.latest = jsonMemberText(json, "latest").value_or(QString());
    info.current = jsonMemberText(json, "current");
    info.url = jsonMemberText(json, "url").value_or(QString());
    if (const auto digest = jsonMemberText(json, "sha256");
        digest && !digest->trimmed().isEmpty()) {
        info.sha256 = digest->trimmed().toLower();
    }
    info.force = literalTrue(json, "force");
    info.minSupported = jsonMemberText(json, "min_supported");
    info.notes = jsonMemberText(json, "notes").value_or(QString());
    return info;
}

bool AppUpdateInfo::isForced() const {
    if (force) {
        return true;
    }
    const QString oldest = minSupported.value_or(QString()).trimmed();
    // Without a version in the manifest the program's own is compared; a blank one is not
    // replaced, so it leaves the text empty and forces nothing.
    const QString running = current.value_or(AppConfig::version).trimmed();
    return !oldest.isEmpty() && !running.isEmpty() && compareVersions(running, oldest) < 0;
}

} // namespace tessivane
