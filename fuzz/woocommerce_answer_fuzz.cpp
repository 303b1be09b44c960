// Any answer of a WooCommerce site: uploads, listings, term lists, orders and refusals are read
// without a crash, and an id read is always above 0.
#include "JsonFuzzInput.h"
#include "OrderPageCheck.h"
#include "connectors/StoreErrors.h"
#include "connectors/WooCommerceAnswers.h"
#include "core/HttpError.h"

using namespace tessivane;
using namespace tessivane::woo_answers;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Json answer = fuzz::parsed(data, size);
    // No upload is a valid result; one that is given must have an id of at least 1, so 0 traps as
    // well.
    if (const auto upload = mediaUploadOf(answer); upload && upload->id <= 0) {
        __builtin_trap();
    }
    for (const qint64 id : listedImagesOf(answer)) {
        if (id <= 0) {
            __builtin_trap();
        }
    }
    // Both values of the flag are tried on every input, so neither depends on the fuzzer to choose
    // it.
    for (const bool hierarchical : {true, false}) {
        if (const auto id = termIdIn(answer, QStringLiteral("Jackets & Co"), 0, hierarchical);
            id && *id <= 0) {
            __builtin_trap();
        }
    }
    const QByteArray body = fuzz::bytesOf(data, size);
    (void)existingTermIdOf(body);
    if (const auto id = existingProductIdOf(body); id && *id <= 0) {
        __builtin_trap();
    }
    // toLongLong gives 0 for text that is not a number, so this refuses a remote id such as "abc"
    // as well as "0" or "-3", while "12" passes.
    if (const SkuSearch found = skuSearchOf(answer, QStringLiteral("S1"));
        found.state == SkuSearch::State::found && found.remoteId.toLongLong() <= 0) {
        __builtin_trap();
    }
    (void)siteWeightUnitOf(answer);
    (void)storeErrorText(
        std::make_exception_ptr(HttpError(HttpError::Kind::badResponse, 400, body, "HTTP 400")));
    // An answer without an order page passes, as checkOrders returns at once.
    fuzz::checkOrders(ordersOf(answer));
    return 0;
}
