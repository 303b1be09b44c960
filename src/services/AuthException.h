#pragma once

#include "core/AppError.h"

namespace tessivane {

// A refusal of AuthService; the code is "email and password (min 6) required",
// "email_already_registered" or "invalid_credentials".
class AuthException : public AppError {
public:
    using AppError::AppError;
};

} // namespace tessivane
