#pragma once

#include "core/Json.h"

#include <QString>

#include <optional>

namespace tessivane {

// The update manifest as the vendor cloud sends it.
struct AppUpdateInfo {
    bool updateAvailable = false;
    QString latest;
    std::optional<QString> current;
    QString url;
    // Trimmed, in lower case; none when the manifest gives none or a blank one.
    std::optional<QString> sha256;
    bool force = false;
    std::optional<QString> minSupported;
    QString notes;

    // Reads each member by its rule: the flags only from the JSON literal true, the texts in
    // their text form; a "platform" member is ignored.
    static AppUpdateInfo fromJson(const Json& json);
    // Forced by the manifest, or because the running version is below the oldest supported.
    bool isForced() const;

    bool operator==(const AppUpdateInfo&) const = default;
};

} // namespace tessivane
