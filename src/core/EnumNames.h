#pragma once

#include <QString>

#include <array>
#include <optional>
#include <utility>

namespace tessivane {

// An enumeration's stored names: the name of a value (the first name for one not listed), and
// the value of a name.
template <typename E, size_t N>
QString nameIn(const std::array<std::pair<E, const char*>, N>& names, E value) {
    for (const auto& [known, name] : names) {
        if (known == value) {
            return QString::fromLatin1(name);
        }
    }
    return QString::fromLatin1(names.front().second);
}

template <typename E, size_t N>
std::optional<E> valueIn(const std::array<std::pair<E, const char*>, N>& names,
                         const QString& name) {
    for (const auto& [value, stored] : names) {
        if (name == QLatin1String(stored)) {
            return value;
        }
    }
    return std::nullopt;
}

} // namespace tessivane
