#pragma once

#include <QString>

#include <optional>

namespace tessivane {

// The operator's settings as loaded from the preference store. A value: change it with
// copyWith, save it with SettingsService, then invalidate settingsProvider.
struct AppSettings {
    int changeThresholdG = 5;
    int photoLimit = 1;
    int recordingDurationSec = 10;
    QString weightUnit = QStringLiteral("lb");
    QString currency = QStringLiteral("USD");
    QString language = QStringLiteral("en");
    QString aiRecognizeLang = QStringLiteral("en");
    QString serialPort;
    QString cameraId;
    QString videoCameraId;
    QString photoResolution = QStringLiteral("640x480");
    QString videoResolution = QStringLiteral("640x480");
    int photoRotateTurns = 0;
    int videoRotateTurns = 0;
    bool recordAudio = false;
    bool autoDownloadUpdates = true;

    // Every field may be given; an absent one keeps the current value.
    struct Changes {
        std::optional<int> changeThresholdG = std::nullopt;
        std::optional<int> photoLimit = std::nullopt;
        std::optional<int> recordingDurationSec = std::nullopt;
        std::optional<QString> weightUnit = std::nullopt;
        std::optional<QString> currency = std::nullopt;
        std::optional<QString> language = std::nullopt;
        std::optional<QString> aiRecognizeLang = std::nullopt;
        std::optional<QString> serialPort = std::nullopt;
        std::optional<QString> cameraId = std::nullopt;
        std::optional<QString> videoCameraId = std::nullopt;
        std::optional<QString> photoResolution = std::nullopt;
        std::optional<QString> videoResolution = std::nullopt;
        std::optional<int> photoRotateTurns = std::nullopt;
        std::optional<int> videoRotateTurns = std::nullopt;
        std::optional<bool> recordAudio = std::nullopt;
        std::optional<bool> autoDownloadUpdates = std::nullopt;
    };

    AppSettings copyWith(const Changes& changes) const;

    bool operator==(const AppSettings&) const = default;
};

} // namespace tessivane
