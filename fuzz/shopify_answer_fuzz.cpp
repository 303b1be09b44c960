// Any answer of a shop: each reader gives a value or none, and the error text stays short
// enough to show.
#include "JsonFuzzInput.h"
#include "OrderPageCheck.h"
#include "connectors/ShopifyAnswers.h"
#include "connectors/StoreErrors.h"
#include "core/HttpError.h"

using namespace tessivane;
using namespace tessivane::shopify_answers;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Json answer = fuzz::parsed(data, size);
    const Json product = productOf(answer);
    (void)jsonMemberText(product, "id");
    (void)jsonMemberText(firstVariant(product), "inventory_item_id");
    (void)primaryLocationOf(answer);
    (void)firstLocationOf(answer);
    // Four names are the most this reader may give; a fifth ends the run, however many the answer
    // lists.
    if (missingScopes(answer).size() > 4) {
        __builtin_trap();
    }
    if (const auto target = stagedTargetOf(answer); target && target->url.isNull()) {
        __builtin_trap();
    }
    (void)createdMediaSourceOf(answer);
    // The images come from the product found in the answer, and each must carry both a positive id
    // and a source.
    for (const ListedImage& image : imagesOf(product)) {
        if (image.id <= 0 || image.src.isEmpty()) {
            __builtin_trap();
        }
    }
    (void)graphqlErrorsOf(answer);
    (void)userErrorsOf(answer, "productUpdate", "userErrors");
    // Only the found state promises an id, so the other states may leave it empty.
    if (const SkuSearch found = skuSearchOf(answer, "S1");
        found.state == SkuSearch::State::found && found.remoteId.isEmpty()) {
        __builtin_trap();
    }
    // The readers below take the raw bytes, so they also meet input that is not JSON at all.
    const QByteArray body = fuzz::bytesOf(data, size);
    (void)storeErrorText(
        std::make_exception_ptr(HttpError(HttpError::Kind::badResponse, 422, body, "HTTP 422")));
    // The bound is 1038 in all: a text of size 1038 passes and one of 1039 traps.
    if (createNoIdError(body, {"shpat_secret"}).size() > 1024 + 14) {
        __builtin_trap();
    }
    fuzz::checkOrders(ordersOf(answer));
    (void)nextPageInfoOf(fuzz::bytesOf(data, size));
    return 0;
}
