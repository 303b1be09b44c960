#include "services/AppSettings.h"

namespace tessivane {

AppSettings AppSettings::copyWith(const Changes& c) const {
    AppSettings s = *this;
    s.changeThresholdG = c.changeThresholdG.value_or(changeThresholdG);
    s.photoLimit = c.photoLimit.value_or(photoLimit);
    s.recordingDurationSec = c.recordingDurationSec.value_or(recordingDurationSec);
    s.weightUnit = c.weightUnit.value_or(weightUnit);
    s.currency = c.currency.value_or(currency);
    s.language = c.language.value_or(language);
    s.aiRecognizeLang = c.aiRecognizeLang.value_or(aiRecognizeLang);
    s.serialPort = c.serialPort.value_or(serialPort);
    s.cameraId = c.cameraId.value_or(cameraId);
    s.videoCameraId = c.videoCameraId.value_or(videoCameraId);
    s.photoResolution = c.photoResolution.value_or(photoResolution);
    s.videoResolution = c.videoResolution.value_or(videoResolution);
    s.photoRotateTurns = c.photoRotateTurns.value_or(photoRotateTurns);
    s.videoRotateTurns = c.videoRotateTurns.value_or(videoRotateTurns);
    s.recordAudio = c.recordAudio.value_or(recordAudio);
    s.autoDownloadUpdates = c.autoDownloadUpdates.value_or(autoDownloadUpdates);
    return s;
}

} // namespace tessivane
