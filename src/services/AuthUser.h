#pragma once

#include <QString>

namespace tessivane {

// The signed-in operator as the rest of the program sees it.
struct AuthUser {
    QString email;

    bool operator==(const AuthUser&) const = default;
};

} // namespace tessivane
