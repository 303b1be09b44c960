/*
 * Reads values out of the marketplace's JSON answers; it sends nothing and changes no state. The
 * sign-in and upload readers throw an AppError when a member they need is missing, because their
 * callers cannot go on without it. The two product readers return an empty optional instead and
 * leave it to the caller what an unreadable product means.
 */
#include "connectors/MarvuAnswers.h"

#include "core/AppError.h"
#include "core/Redaction.h"

#include <QSet>

namespace tessivane::marvu_answers {

namespace {

// Whether the capabilities of the signed-in user make a seller; a user without a capability
// list counts as one.
bool isSeller(const Json& answer) {
    const auto user = answer.find("user");
    if (user == answer.end() || !user->is_object()) {
        return true;
    }
    const auto capabilities = user->find("capabilities");
    if (capabilities == user->end() || !capabilities->is_object()) {
        return true;
    }
    static const QSet<QString> sellers{QStringLiteral("seller"), QStringLiteral("wcfm_vendor"),
                                       QStringLiteral("shop_manager"),
                                       QStringLiteral("administrator")};
    // The names are the object's keys. An empty object therefore gives false, while an absent list
    // or one that is no object has already given true above.
    for (const auto& [name, value] : capabilities->items()) {
        if (sellers.contains(QString::fromStdString(name))) {
            return true;
        }
    }
    return false;
}

} // namespace

QString tokenFromSignIn(const Json& answer, const QString& password) {
    if (!answer.is_object()) {
        throw AppError(QStringLiteral("login_invalid_response"));
    }
    // An answer without a "status" passes this check and is judged by its cookie.
    if (const auto status = jsonMemberText(answer, "status");
        status && *status != QLatin1String("ok")) {
        // "error" goes before "message", and an empty text is passed over: an empty "error" beside
        // a filled "message" throws the message.
        for (const char* member : {"error", "message"}) {
            if (const auto text = jsonMemberText(answer, member); text && !text->isEmpty()) {
                // The site's words may echo what was sent.
                throw AppError(redactSecrets(*text, {password}));
            }
        }
        throw AppError(QStringLiteral("login_failed"));
    }
    const QString cookie = jsonMemberText(answer, "cookie").value_or(QString());
    if (cookie.isEmpty()) {
        throw AppError(QStringLiteral("login_no_cookie"));
    }
    if (!isSeller(answer)) {
        throw AppError(QStringLiteral("not_vendor"));
    }
    // Base64 is plain ASCII, so the Latin-1 conversion loses nothing.
    return QString::fromLatin1(cookie.toUtf8().toBase64());
}

std::optional<QString> productIdOf(const Json& answer) {
    // "product_id" is asked only when "id" gives no text at all; an empty "id" is not replaced by
    // it.
    auto id = jsonMemberText(answer, "id");
    if (!id) {
        id = jsonMemberText(answer, "product_id");
    }
    return id && !id->isEmpty() ? id : std::nullopt;
}

std::optional<StoreStock> storeStockOf(const Json& product) {
    if (!product.is_object() || !product.contains("stock_quantity")) {
        return std::nullopt;
    }
    const Json& quantity = product["stock_quantity"];
    // The type is tested before the value is read. A quantity written as the text "5", as 5.5 or
    // as -1 gives no stock.
    if (!quantity.is_number_integer() || quantity.get<qint64>() < 0) {
        return std::nullopt;
    }
    const qint64 stock = quantity.get<qint64>();
    // Any one sign is enough: a quantity of 4 with "outofstock" is sold out, though the 4 is still
    // passed on as the stock.
    const bool soldOut = stock == 0 ||
                         jsonMemberText(product, "stock_status") == QLatin1String("outofstock") ||
                         jsonMemberText(product, "status") == QLatin1String("trash");
    return StoreStock{.state = soldOut ? StoreStock::State::soldOut : StoreStock::State::onSale,
                      .stock = stock};
}

Presigned presignedOf(const Json& answer) {
    if (!answer.is_object()) {
        throw AppError(QStringLiteral("presign_invalid"));
    }
    Presigned presigned{.uploadUrl = jsonMemberText(answer, "upload_url").value_or(QString()),
                        .fileUrl = jsonMemberText(answer, "file_url").value_or(QString())};
    if (presigned.uploadUrl.isEmpty()) {
        throw AppError(QStringLiteral("presign_no_url"));
    }
    if (presigned.fileUrl.isEmpty()) {
        throw AppError(QStringLiteral("presign_no_file_url"));
    }
    return presigned;
}

} // namespace tessivane::marvu_answers
