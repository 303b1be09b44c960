#pragma once

// What every reader of outside JSON is given: the fuzzer's bytes as the program parses them,
// and a full walk of the value, as a copy, a comparison and a dump would make.
#include "core/Json.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace tessivane::fuzz {

inline QByteArray bytesOf(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

inline Json parsed(const uint8_t* data, size_t size) {
    const Json value = parseJson(bytesOf(data, size));
    const Json copy = value;
    if (!value.is_discarded() && (copy != value || Json::parse(copy.dump()) != value)) {
        __builtin_trap();
    }
    return value;
}

} // namespace tessivane::fuzz
