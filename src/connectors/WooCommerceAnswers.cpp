/*
 * Turns WooCommerce and WordPress answers into the connector's own types, without sending
 * anything. Each reader checks the shape of the JSON before it goes into a member, so an
 * unexpected answer gives an empty, absent or failed result. Refusals are read too, since some of
 * them name the term or product that already exists.
 */
#include "connectors/WooCommerceAnswers.h"

#include <utility>

namespace tessivane::woo_answers {

namespace {

// WordPress keeps "&", "<", ">", quotes as entities in term names.
QString decodeEntities(QString name) {
    // "&amp;" has to come last. Decoded first, it would turn "&amp;lt;" into "&lt;" and the next
    // step into "<", one level too far.
    for (const auto& [entity, plain] :
         {std::pair{"&lt;", "<"}, std::pair{"&gt;", ">"}, std::pair{"&quot;", "\""},
          std::pair{"&#039;", "'"}, std::pair{"&amp;", "&"}}) {
        name.replace(QLatin1String(entity), QLatin1String(plain));
    }
    return name;
}

} // namespace

std::optional<MediaUpload> mediaUploadOf(const Json& answer) {
    const auto id = jsonPositiveId(answer);
    if (!id) {
        return std::nullopt;
    }
    MediaUpload upload{.id = *id};
    // The address is looked for under three names in turn: "source_url", then "src", then
    // "guid.rendered". An upload with none of them is still returned, as its id is enough to
    // attach a picture.
    upload.url = jsonMemberText(answer, "source_url");
    if (!upload.url) {
        upload.url = jsonMemberText(answer, "src");
    }
    if (!upload.url && answer.contains("guid") && answer["guid"].is_object()) {
        upload.url = jsonMemberText(answer["guid"], "rendered");
    }
    return upload;
}

QHash<QString, qint64> listedImagesOf(const Json& listing) {
    QHash<QString, qint64> listed;
    if (listing.is_object() && listing.contains("images") && listing["images"].is_array()) {
        for (const Json& image : listing["images"]) {
            const auto id = jsonPositiveId(image);
            const QString src = jsonMemberText(image, "src").value_or(QString());
            // A picture needs both id and address to be recognised later. Of two entries with the
            // same address the later id stays.
            if (id && !src.isEmpty()) {
                listed.insert(src, *id);
            }
        }
    }
    return listed;
}

std::optional<qint64> termIdIn(const Json& list, const QString& name, qint64 parent,
                               bool hierarchical) {
    if (!list.is_array()) {
        return std::nullopt;
    }
    for (const Json& term : list) {
        const QString termName = decodeEntities(jsonMemberText(term, "name").value_or(QString()));
        // A term without a parent, or with parent 0, counts as top level. With `parent` 0 a
        // category "Shoes" below term 12 is therefore passed over.
        const qint64 termParent = jsonPositiveId(term, "parent").value_or(0);
        if (termName.compare(name, Qt::CaseInsensitive) == 0 &&
            (!hierarchical || termParent == parent)) {
            // A matching term without a usable id does not end the search.
            if (const auto id = jsonPositiveId(term)) {
                return id;
            }
        }
    }
    return std::nullopt;
}

namespace {

std::optional<qint64> resourceIdOf(const QByteArray& refusal, const char* code) {
    const Json answer = parseJson(refusal);
    // The code is compared first, so that an id in some other refusal is not mistaken for the one
    // asked for. A "term_exists" refusal whose "data" holds "resource_id" 12 gives 12.
    if (jsonMemberText(answer, "code") != QLatin1String(code) || !answer.contains("data")) {
        return std::nullopt;
    }
    return jsonPositiveId(answer["data"], "resource_id");
}

} // namespace

std::optional<qint64> existingTermIdOf(const QByteArray& refusal) {
    return resourceIdOf(refusal, "term_exists");
}

std::optional<qint64> existingProductIdOf(const QByteArray& refusal) {
    return resourceIdOf(refusal, "product_invalid_sku");
}

SkuSearch skuSearchOf(const Json& answer, const QString& sku) {
    if (!answer.is_array()) {
        return SkuSearch::failed(QStringLiteral("unreadable_answer"));
    }
    for (const Json& product : answer) {
        // The SKU is compared again here, with letter case, so a product the site lists under a
        // merely similar SKU is not taken for the one sought.
        if (const auto id = jsonPositiveId(product); id && jsonMemberText(product, "sku") == sku) {
            return SkuSearch::found(QString::number(*id));
        }
    }
    return SkuSearch::none();
}

std::optional<WeightUnit> siteWeightUnitOf(const Json& setting) {
    const QString value = jsonMemberText(setting, "value").value_or(QString());
    // "lbs" is matched here, ahead of the general lookup by unit name.
    return value == QLatin1String("lbs") ? std::optional(WeightUnit::lb) : weightUnitNamed(value);
}

std::optional<OrderPage> ordersOf(const Json& answer) {
    if (!answer.is_array()) {
        return std::nullopt;
    }
    OrderPage page;
    // "date_modified_gmt" carries no zone, so without the flag orderTimeOf would refuse the times
    // and every order with them.
    const OrderFields fields{.updatedAt = "date_modified_gmt", .zonelessIsUtc = true};
    for (const Json& order : answer) {
        std::optional<StoreOrder> read = readOrder(order, fields, page.problems);
        // The reason is in page.problems by now, so one unreadable order does not cost the rest of
        // the page.
        if (!read) {
            continue;
        }
        const QString status = jsonMemberText(order, "status").value_or(QString());
        // Any other status leaves the state as readOrder returned it.
        if (status == QLatin1String("processing") || status == QLatin1String("on-hold") ||
            status == QLatin1String("completed")) {
            read->state = StoreOrder::State::sold;
        } else if (status == QLatin1String("cancelled") || status == QLatin1String("refunded") ||
                   status == QLatin1String("failed") || status == QLatin1String("trash")) {
            read->state = StoreOrder::State::cancelled;
        }
        page.orders.append(*read);
    }
    return page;
}

} // namespace tessivane::woo_answers
