#pragma once

#include <QString>

#include <exception>
#include <string>

namespace tessivane {

// A failure of a camera: the code is always "camera_error"; the description is the hub's own
// text ("no cameras") or the driver's. `what()` is the description.
class CameraError : public std::exception {
public:
    explicit CameraError(QString description);

    static QString code() { return QStringLiteral("camera_error"); }
    const QString& description() const { return _description; }
    const char* what() const noexcept override { return _what.c_str(); }

private:
    QString _description;
    std::string _what;
};

} // namespace tessivane
