/*
 * `_what` is built from `_code`, not from the moved-out argument, so `_code` must stay declared
 * first.
 */
#include "core/AppError.h"

namespace tessivane {

AppError::AppError(QString code)
    : _code(std::move(code))
    , _what(_code.toStdString()) {}

} // namespace tessivane
