#pragma once

#include <QString>

#include <optional>

// Every setting once: its type, its member, its preference key and its default. The members,
// `Changes`, `copyWith`, loading and saving are all made from this list.
#define TESSIVANE_APP_SETTINGS(X)                                                                  \
    X(int, changeThresholdG, "tv_change_threshold_g", 5)                                           \
    X(int, photoLimit, "tv_photo_limit", 1)                                                        \
    X(int, recordingDurationSec, "tv_recording_duration_sec", 10)                                  \
    X(QString, weightUnit, "tv_weight_unit", QStringLiteral("lb"))                                 \
    X(QString, currency, "tv_currency", QStringLiteral("USD"))                                     \
    X(QString, language, "tv_language", QStringLiteral("en"))                                      \
    X(QString, aiRecognizeLang, "tv_ai_recognize_lang", QStringLiteral("en"))                      \
    X(QString, serialPort, "tv_serial_port", QString())                                            \
    X(QString, cameraId, "tv_camera_id", QString())                                                \
    X(QString, videoCameraId, "tv_video_camera_id", QString())                                     \
    X(QString, photoResolution, "tv_photo_resolution", QStringLiteral("640x480"))                  \
    X(QString, videoResolution, "tv_video_resolution", QStringLiteral("640x480"))                  \
    X(int, photoRotateTurns, "tv_photo_rotate_turns", 0)                                           \
    X(int, videoRotateTurns, "tv_video_rotate_turns", 0)                                           \
    X(bool, recordAudio, "tv_record_audio", false)                                                 \
    X(bool, autoDownloadUpdates, "tv_auto_download_updates", true)                                 \
    X(int, salesSyncMinutes, "tv_sales_sync_minutes", 10)

namespace tessivane {

// The operator's settings as loaded from the preference store. A value: change it with
// copyWith, save it with SettingsService, then invalidate settingsProvider.
struct AppSettings {
#define TESSIVANE_SETTING_MEMBER(type, name, key, fallback) type name = fallback;
    TESSIVANE_APP_SETTINGS(TESSIVANE_SETTING_MEMBER)
#undef TESSIVANE_SETTING_MEMBER

    // Every field may be given; an absent one keeps the current value.
    struct Changes {
#define TESSIVANE_SETTING_CHANGE(type, name, key, fallback) std::optional<type> name = std::nullopt;
        TESSIVANE_APP_SETTINGS(TESSIVANE_SETTING_CHANGE)
#undef TESSIVANE_SETTING_CHANGE
    };

    AppSettings copyWith(const Changes& changes) const;

    bool operator==(const AppSettings&) const = default;
};

} // namespace tessivane
