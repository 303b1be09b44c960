#pragma once

#include <QString>

#include <exception>

namespace tessivane {

// The name an operator reads: a Windows device name "Friendly <\\?\path>" loses its path.
QString cameraDisplayName(const QString& name);
// "USB Camera" devices often preview but refuse to record; they are tried last for recording.
bool cameraLikelyBlocksRecording(const QString& name);
// Lower ranks are tried first for recording: 0 "AX-", 1 "Snap", 10 others, 100 blocking ones.
int cameraRecordingPreference(const QString& name);
// Whether a recording failed because the device cannot deliver a recordable media type.
bool isCameraRecordMediaTypeError(const QString& errorText);
bool isCameraRecordMediaTypeError(const std::exception_ptr& error);

} // namespace tessivane
