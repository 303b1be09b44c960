/*
 * `_what` is copied from `_description`, not from the moved-out argument, so `_description` must
 * stay declared first.
 */
#include "core/CameraError.h"

namespace tessivane {

CameraError::CameraError(QString description)
    : _description(std::move(description))
    , _what(_description.toStdString()) {}

} // namespace tessivane
