/*
 * Works on camera names and error texts alone, without touching a device. The recording checks
 * first reduce a name to its display form, so a device path in it cannot affect the match. The
 * resulting score orders cameras, lower first.
 */
#include "core/CameraLabels.h"

#include <stdexcept>

namespace tessivane {

namespace {

const QString kDevicePath = QStringLiteral("\\\\?\\");

} // namespace

QString cameraDisplayName(const QString& name) {
    const qsizetype marked = name.indexOf(QStringLiteral(" <") + kDevicePath);
    if (marked > 0) {
        return name.left(marked).trimmed();
    }
    const qsizetype bracket = name.indexOf(QStringLiteral(" <"));
    if (bracket > 0 && name.contains(kDevicePath)) {
        return name.left(bracket).trimmed();
    }
    return name.trimmed();
}

bool cameraLikelyBlocksRecording(const QString& name) {
    const QString shown = cameraDisplayName(name).toLower();
    // The trailing space limits the prefix to whole words: "USB Camera 2" matches, "USB Camera2"
    // does not.
    return shown == QLatin1String("usb camera") || shown.startsWith(QLatin1String("usb camera "));
}

int cameraRecordingPreference(const QString& name) {
    // Tested first, so "USB Camera Snap" scores 100 and not 1.
    if (cameraLikelyBlocksRecording(name)) {
        return 100;
    }
    const QString shown = cameraDisplayName(name).toLower();
    if (shown.contains(QLatin1String("ax-"))) {
        return 0;
    }
    if (shown.contains(QLatin1String("snap"))) {
        return 1;
    }
    return 10;
}

bool isCameraRecordMediaTypeError(const QString& errorText) {
    // These two are matched case-sensitively on the original text; the English wording below
    // ignores case and needs both halves, so "invalid device" alone does not match.
    if (errorText.contains(QString::fromUtf8("媒体类型")) ||
        errorText.contains(QLatin1String("INVALIDMEDIATYPE"))) {
        return true;
    }
    const QString lower = errorText.toLower();
    return lower.contains(QLatin1String("media type")) &&
           (lower.contains(QLatin1String("invalid")) ||
            lower.contains(QLatin1String("not supported")));
}

bool isCameraRecordMediaTypeError(const std::exception_ptr& error) {
    if (!error) {
        return false;
    }
    try {
        // Rethrowing is the way to reach the text inside an `exception_ptr`; an exception not
        // derived from `std::exception` has none to test and gives false.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return isCameraRecordMediaTypeError(QString::fromUtf8(e.what()));
    } catch (...) {
        return false;
    }
}

} // namespace tessivane
