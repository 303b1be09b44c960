#include "connectors/ShopifyAnswers.h"

#include <QSet>
#include <QUrl>
#include <QUrlQuery>

namespace tessivane::shopify_answers {

namespace {

// The data member of a GraphQL answer's operation, or a discarded value.
Json operationData(const Json& answer, const char* operation) {
    // For an answer that is no object, end() is a mere placeholder; the type test comes first
    // below, so it is not dereferenced.
    const auto data = answer.is_object() ? answer.find("data") : answer.end();
    if (!answer.is_object() || data == answer.end() || !data->is_object()) {
        return Json(Json::value_t::discarded);
    }
    const auto result = data->find(operation);
    return result != data->end() && result->is_object() ? *result : Json(Json::value_t::discarded);
}

bool nonEmptyList(const Json& object, const char* member) {
    if (!object.is_object()) {
        return false;
    }
    const auto list = object.find(member);
    return list != object.end() && list->is_array() && !list->empty();
}

} // namespace

Json productOf(const Json& answer) {
    const auto product = answer.is_object() ? answer.find("product") : answer.end();
    return answer.is_object() && product != answer.end() && product->is_object()
               ? *product
               : Json(Json::value_t::discarded);
}

Json firstVariant(const Json& product) {
    // On a const value, operator[] needs the member to exist and front() needs an entry;
    // nonEmptyList() has checked both.
    return nonEmptyList(product, "variants") ? product["variants"].front()
                                             : Json(Json::value_t::discarded);
}

std::optional<QString> primaryLocationOf(const Json& shop) {
    if (!shop.is_object() || !shop.contains("shop")) {
        return std::nullopt;
    }
    const auto primary = jsonPositiveId(shop["shop"], "primary_location_id");
    // Given as text, as firstLocationOf() does, so a caller can use either result alike.
    return primary ? std::optional(QString::number(*primary)) : std::nullopt;
}

std::optional<QString> firstLocationOf(const Json& locations) {
    return nonEmptyList(locations, "locations")
               ? jsonMemberText(locations["locations"].front(), "id")
               : std::nullopt;
}

QStringList missingScopes(const Json& answer) {
    QSet<QString> granted;
    if (nonEmptyList(answer, "access_scopes")) {
        for (const Json& scope : answer["access_scopes"]) {
            granted.insert(jsonMemberText(scope, "handle").value_or(QString()));
        }
    }
    QStringList missing;
    for (const auto& [needed, alsoEnough] :
         {std::pair{"write_products", ""}, std::pair{"write_inventory", ""},
          std::pair{"read_locations", "write_locations"},
          std::pair{"read_orders", "write_orders"}}) {
        if (!granted.contains(QLatin1String(needed)) &&
            !granted.contains(QLatin1String(alsoEnough))) {
            missing << QLatin1String(needed);
        }
    }
    return missing;
}

QList<ListedImage> imagesOf(const Json& product) {
    QList<ListedImage> images;
    if (!nonEmptyList(product, "images")) {
        return images;
    }
    for (const Json& image : product["images"]) {
        const auto id = jsonPositiveId(image);
        const QString src = jsonMemberText(image, "src").value_or(QString());
        if (id && !src.isEmpty()) {
            images.append({*id, src});
        }
    }
    return images;
}

QStringList graphqlErrorsOf(const Json& answer) {
    QStringList errors;
    if (!nonEmptyList(answer, "errors")) {
        return errors;
    }
    for (const Json& error : answer["errors"]) {
        const QString message = jsonMemberText(error, "message").value_or(QString());
        const auto extensions = error.is_object() ? error.find("extensions") : error.end();
        const std::optional<QString> code = error.is_object() && extensions != error.end()
                                                ? jsonMemberText(*extensions, "code")
                                                : std::nullopt;
        errors << (code && !code->isEmpty() ? *code + QStringLiteral(": ") + message : message);
    }
    return errors;
}

QStringList userErrorsOf(const Json& answer, const char* operation, const char* member) {
    QStringList messages;
    const Json result = operationData(answer, operation);
    if (nonEmptyList(result, member)) {
        for (const Json& error : result[member]) {
            messages << jsonMemberText(error, "message").value_or(QStringLiteral("refused"));
        }
    }
    return messages;
}

SkuSearch skuSearchOf(const Json& answer, const QString& sku) {
    const Json variants = operationData(answer, "productVariants");
    const auto edges = variants.is_object() ? variants.find("edges") : variants.end();
    if (!variants.is_object() || edges == variants.end() || !edges->is_array()) {
        return SkuSearch::failed(QStringLiteral("unreadable_answer"));
    }
    static const QString kProductGid = QStringLiteral("gid://shopify/Product/");
    for (const Json& edge : *edges) {
        const Json node = edge.is_object() && edge.contains("node") ? edge["node"] : Json();
        if (jsonMemberText(node, "sku") != sku || !node.contains("product")) {
            continue;
        }
        const QString id = jsonMemberText(node["product"], "id").value_or(QString());
        bool numeric = false;
        const QString number = id.startsWith(kProductGid) ? id.mid(kProductGid.size()) : QString();
        if (number.toLongLong(&numeric) > 0 && numeric) {
            return SkuSearch::found(number);
        }
    }
    return SkuSearch::none();
}

std::optional<StagedTarget> stagedTargetOf(const Json& answer) {
    const Json created = operationData(answer, "stagedUploadsCreate");
    // Reported user errors outweigh any target that came with them.
    if (nonEmptyList(created, "userErrors") || !nonEmptyList(created, "stagedTargets")) {
        return std::nullopt;
    }
    // Refers into the local answer part above, so what is kept must be copied out before
    // returning.
    const Json& target = created["stagedTargets"].front();
    const std::optional<QString> url = jsonMemberText(target, "url");
    const std::optional<QString> resourceUrl = jsonMemberText(target, "resourceUrl");
    if (!url || !resourceUrl) {
        return std::nullopt;
    }
    StagedTarget staged{.url = *url, .resourceUrl = *resourceUrl, .parameters = {}};
    if (target.contains("parameters") && target["parameters"].is_array()) {
        for (const Json& parameter : target["parameters"]) {
            const QString name = jsonMemberText(parameter, "name").value_or(QString());
            // A parameter without a name is dropped; one without a value stays, with empty text.
            // The answer's order is kept.
            if (!name.isEmpty()) {
                staged.parameters.append(
                    {name, jsonMemberText(parameter, "value").value_or(QString())});
            }
        }
    }
    return staged;
}

std::optional<QString> createdMediaSourceOf(const Json& answer) {
    const Json result = operationData(answer, "productUpdate");
    if (nonEmptyList(result, "userErrors") || !result.is_object() || !result.contains("product") ||
        !result["product"].is_object()) {
        return std::nullopt;
    }
    const Json& product = result["product"];
    if (!product.contains("media") || !nonEmptyList(product["media"], "nodes")) {
        return std::nullopt;
    }
    // The newest medium is the last; only a video's own address counts.
    const Json& newest = product["media"]["nodes"].back();
    if (newest.is_object() && newest.value("mediaContentType", Json()) == "VIDEO" &&
        newest.contains("originalSource")) {
        if (auto source = jsonMemberText(newest["originalSource"], "url");
            source && !source->isEmpty()) {
            return source;
        }
    }
    return std::nullopt;
}

std::optional<OrderPage> ordersOf(const Json& answer) {
    if (!answer.is_object() || !answer.contains("orders") || !answer["orders"].is_array()) {
        return std::nullopt;
    }
    OrderPage page;
    const OrderFields fields{.number = "name"};
    for (const Json& order : answer["orders"]) {
        std::optional<StoreOrder> read = readOrder(order, fields, page.problems);
        if (!read) {
            continue;
        }
        const QString financial = jsonMemberText(order, "financial_status").value_or(QString());
        const bool cancelled = jsonMemberText(order, "cancelled_at").has_value() ||
                               financial == QLatin1String("refunded") ||
                               financial == QLatin1String("voided");
        read->state = cancelled ? StoreOrder::State::cancelled : StoreOrder::State::sold;
        page.orders.append(*read);
    }
    return page;
}

std::optional<QString> nextPageInfoOf(const QByteArray& link) {
    // <https://shop.myshopify.com/admin/api/…/orders.json?limit=250&page_info=abc>; rel="next"
    for (const QByteArray& part : link.split(',')) {
        const qsizetype open = part.indexOf('<');
        const qsizetype close = part.indexOf('>', open + 1);
        if (open < 0 || close < 0 || !part.mid(close + 1).contains("rel=\"next\"")) {
            continue;
        }
        const QUrlQuery query(QUrl(QString::fromUtf8(part.mid(open + 1, close - open - 1))));
        const QString info = query.queryItemValue(QStringLiteral("page_info"));
        if (!info.isEmpty()) {
            return info;
        }
    }
    return std::nullopt;
}

} // namespace tessivane::shopify_answers
