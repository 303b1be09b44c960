// Any answer of the marketplace to a sign-in, a create or a presign request: a token, an id
// or a known failure code, never a crash, and never the password in a failure.
#include "JsonFuzzInput.h"
#include "connectors/MarvuAnswers.h"
#include "core/AppError.h"

using namespace tessivane;
using namespace tessivane::marvu_answers;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Json answer = fuzz::parsed(data, size);
    const QString password = QStringLiteral("pa55word!");
    try {
        (void)tokenFromSignIn(answer, password);
    } catch (const AppError& error) {
        if (error.code().contains(password)) {
            __builtin_trap();
        }
    }
    if (const auto id = productIdOf(answer); id && id->isEmpty()) {
        __builtin_trap();
    }
    try {
        const Presigned presigned = presignedOf(answer);
        if (presigned.uploadUrl.isEmpty() || presigned.fileUrl.isEmpty()) {
            __builtin_trap();
        }
    } catch (const AppError&) {
    }
    if (const auto stock = storeStockOf(answer); stock && stock->stock < 0) {
        __builtin_trap();
    }
    return 0;
}
