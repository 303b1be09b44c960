/*
 * Turns a recognition answer into proposals for a product form. forWorkstation and forEditor pick
 * the members each form accepts, and fill copies the proposals that exist into the draft.
 */
#include "services/AiRecognition.h"

namespace tessivane {

namespace {

std::optional<QString> nonEmptyText(const Json& answer, const char* member) {
    if (!answer.is_object() || !answer.contains(member) || !answer[member].is_string()) {
        return std::nullopt;
    }
    const QString text = jsonText(answer[member]);
    // Empty text counts as absent, so an empty category or brand cannot blank the draft's field.
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

} // namespace

RecognizedProduct RecognizedProduct::forWorkstation(const Json& answer) {
    RecognizedProduct proposed;
    proposed.title = jsonMemberText(answer, "title");
    if (!proposed.title) {
        if (const auto judgement = nonEmptyText(answer, "judgement")) {
            // For example, "Blue mug \nSome wear" gives the title "Blue mug".
            proposed.title = judgement->section(QLatin1Char('\n'), 0, 0).trimmed();
        }
    }
    for (const char* member : {"description", "desc", "short_description"}) {
        // The assignment is also the test: the first member that yields a value ends the loop, and
        // if none does, description stays absent.
        if ((proposed.description = jsonMemberText(answer, member))) {
            break;
        }
    }
    proposed.category = nonEmptyText(answer, "category");
    proposed.brand = nonEmptyText(answer, "brand");
    return proposed;
}

RecognizedProduct RecognizedProduct::forEditor(const Json& answer) {
    RecognizedProduct proposed;
    proposed.title = jsonMemberText(answer, "title");
    proposed.description = jsonMemberText(answer, "description");
    if (!proposed.description) {
        proposed.description = jsonMemberText(answer, "desc");
    }
    return proposed;
}

void RecognizedProduct::fill(ProductDraft& draft) const {
    // The pairs carry pointers so that the list copies no texts; *value is the optional and
    // **value its text.
    for (const auto& [value, field] :
         {std::pair{&title, FormField::title}, std::pair{&description, FormField::description},
          std::pair{&category, FormField::category}, std::pair{&brand, FormField::brand}}) {
        if (*value) {
            draft.setText(field, **value);
        }
    }
}

} // namespace tessivane
