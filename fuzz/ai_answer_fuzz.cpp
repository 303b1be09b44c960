// Any recognition answer: what it proposes fills a product form without a crash, and a field
// it does not propose stays as it was.
#include "JsonFuzzInput.h"
#include "services/AiRecognition.h"

using namespace tessivane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Json answer = fuzz::parsed(data, size);
    for (const RecognizedProduct& proposed :
         {RecognizedProduct::forWorkstation(answer), RecognizedProduct::forEditor(answer)}) {
        ProductDraft draft = ProductDraft::blank(QStringLiteral("1.00"));
        const QString before = draft.text(FormField::brand);
        proposed.fill(draft);
        if (!proposed.brand && draft.text(FormField::brand) != before) {
            __builtin_trap();
        }
    }
    return 0;
}
