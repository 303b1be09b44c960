#include "services/SettingsService.h"

#include "core/MediaPreset.h"
#include "core/PreferenceStore.h"

namespace tessivane {

namespace {

const QString kThreshold = QStringLiteral("tv_change_threshold_g");
const QString kPhotoLimit = QStringLiteral("tv_photo_limit");
const QString kRecording = QStringLiteral("tv_recording_duration_sec");
const QString kWeightUnit = QStringLiteral("tv_weight_unit");
const QString kCurrency = QStringLiteral("tv_currency");
const QString kLanguage = QStringLiteral("tv_language");
const QString kAiLang = QStringLiteral("tv_ai_recognize_lang");
const QString kSerialPort = QStringLiteral("tv_serial_port");
const QString kCameraId = QStringLiteral("tv_camera_id");
const QString kVideoCameraId = QStringLiteral("tv_video_camera_id");
const QString kPhotoResolution = QStringLiteral("tv_photo_resolution");
const QString kVideoResolution = QStringLiteral("tv_video_resolution");
const QString kPhotoTurns = QStringLiteral("tv_photo_rotate_turns");
const QString kVideoTurns = QStringLiteral("tv_video_rotate_turns");
const QString kRecordAudio = QStringLiteral("tv_record_audio");
const QString kAutoDownload = QStringLiteral("tv_auto_download_updates");

// The store keeps text; a value that does not read as the key's type counts as absent.
int readInt(const QSettings& store, const QString& key, int fallback) {
    bool ok = false;
    const int value = store.value(key).toInt(&ok);
    return ok ? value : fallback;
}

QString readString(const QSettings& store, const QString& key, const QString& fallback) {
    const QVariant value = store.value(key);
    return value.isValid() ? value.toString() : fallback;
}

bool readBool(const QSettings& store, const QString& key, bool fallback) {
    const QString value = store.value(key).toString();
    if (value == QLatin1String("true")) {
        return true;
    }
    if (value == QLatin1String("false")) {
        return false;
    }
    return fallback;
}

} // namespace

QCoro::Task<AppSettings> SettingsService::load() const {
    auto store = openPreferenceStore();
    checkPreferenceStore(*store);
    AppSettings s;
    s.changeThresholdG = readInt(*store, kThreshold, 5);
    s.photoLimit = readInt(*store, kPhotoLimit, 1);
    s.recordingDurationSec = readInt(*store, kRecording, 10);
    s.weightUnit = readString(*store, kWeightUnit, QStringLiteral("lb"));
    s.currency = readString(*store, kCurrency, QStringLiteral("USD"));
    s.language = readString(*store, kLanguage, defaultLanguageFromSystem());
    s.aiRecognizeLang = readString(*store, kAiLang, defaultAiLangFromSystem());
    s.serialPort = readString(*store, kSerialPort, QString());
    s.cameraId = readString(*store, kCameraId, QString());
    s.videoCameraId = readString(*store, kVideoCameraId, QString());
    s.photoResolution = MediaPreset::byId(readString(*store, kPhotoResolution, QString())).id;
    s.videoResolution = MediaPreset::byId(readString(*store, kVideoResolution, QString())).id;
    s.photoRotateTurns = readInt(*store, kPhotoTurns, 0) & 3;
    s.videoRotateTurns = readInt(*store, kVideoTurns, 0) & 3;
    s.recordAudio = readBool(*store, kRecordAudio, false);
    s.autoDownloadUpdates = readBool(*store, kAutoDownload, true);
    co_return s;
}

QCoro::Task<void> SettingsService::save(AppSettings s) const {
    auto store = openPreferenceStore();
    store->setValue(kThreshold, s.changeThresholdG);
    store->setValue(kPhotoLimit, s.photoLimit);
    store->setValue(kRecording, s.recordingDurationSec);
    store->setValue(kWeightUnit, s.weightUnit);
    store->setValue(kCurrency, s.currency);
    store->setValue(kLanguage, s.language);
    store->setValue(kAiLang, s.aiRecognizeLang);
    store->setValue(kSerialPort, s.serialPort);
    store->setValue(kCameraId, s.cameraId);
    store->setValue(kVideoCameraId, s.videoCameraId);
    store->setValue(kPhotoResolution, s.photoResolution);
    store->setValue(kVideoResolution, s.videoResolution);
    store->setValue(kPhotoTurns, s.photoRotateTurns & 3);
    store->setValue(kVideoTurns, s.videoRotateTurns & 3);
    store->setValue(kRecordAudio, s.recordAudio);
    store->setValue(kAutoDownload, s.autoDownloadUpdates);
    store->sync();
    checkPreferenceStore(*store);
    co_return;
}

QString SettingsService::languageForLocale(const QLocale& locale) {
    // Qt names languages by their current subtags ("iw" reads as Hebrew, "he").
    const QString language = QLocale::languageToCode(locale.language()).toLower();
    if (language == QLatin1String("zh")) {
        return QStringLiteral("cn");
    }
    if (language == QLatin1String("es")) {
        return QStringLiteral("es-MX");
    }
    return QStringLiteral("en");
}

QString SettingsService::defaultLanguageFromSystem() {
    return languageForLocale(QLocale());
}

QString SettingsService::defaultAiLangFromSystem() {
    return defaultLanguageFromSystem() == QLatin1String("cn") ? QStringLiteral("zh")
                                                              : QStringLiteral("en");
}

} // namespace tessivane
