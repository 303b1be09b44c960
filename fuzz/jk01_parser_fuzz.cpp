// Any bytes: the parser answers a frame or nothing and never crashes or misbehaves. (A loose
// frame's tare field may carry its own "-", so a negative tare is a valid answer.)
#include "services/Jk01Parser.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto frame = tessivane::Jk01Parser::tryParse(
        QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (frame && (std::isnan(frame->net) || std::isnan(frame->tare))) {
        __builtin_trap();
    }
    return 0;
}
