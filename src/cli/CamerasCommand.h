#pragma once

#include "core/platform/Camera.h"

#include <QCoroTask>
#include <QStringList>

#include <iosfwd>
#include <memory>

namespace tessivane {

// tessivane-cli cameras [--json] [--fake-cameras]: the cameras the program sees, with the name
// an operator reads and the rank the video panel gives each for recording.
QCoro::Task<int> runCamerasCommand(QStringList args, std::ostream& out, std::ostream& err);
QCoro::Task<int> runCamerasCommandWith(QStringList args, std::ostream& out, std::ostream& err,
                                       std::shared_ptr<CameraBackend> backend);

} // namespace tessivane
