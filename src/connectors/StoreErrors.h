#pragma once

#include <QString>

#include <exception>

namespace tessivane {

// The text of a store's failure: the "message", "error" or "code" of its JSON answer when it
// has one, else the HTTP client's description, else the error's own text.
QString storeErrorText(const std::exception_ptr& error);

} // namespace tessivane
