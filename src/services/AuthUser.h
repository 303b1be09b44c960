#pragma once

#include "data/LocalUserRow.h"

#include <QString>

namespace tessivane {

// The signed-in operator as the rest of the program sees it.
struct AuthUser {
    QString email;

    static AuthUser fromRow(const LocalUserRow& row) { return AuthUser{row.email}; }

    bool operator==(const AuthUser&) const = default;
};

} // namespace tessivane
