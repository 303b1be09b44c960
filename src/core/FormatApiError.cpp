/*
 * Turns an error of any kind into one line of operator text. The exception overloads sort by type:
 * HTTP failures are judged by body, then status, then kind, while other errors are reduced to a
 * code or message. Those texts, like a code found in an HTTP body, end in one lookup that falls
 * back to a generic sentence quoting the text.
 */
#include "core/FormatApiError.h"

#include "core/AppError.h"
#include "core/HttpError.h"
#include "core/Json.h"
#include "core/L10n.h"

#include <array>

namespace tessivane {

namespace {

struct KnownCode {
    const char* code;
    const char* key;
};

// Matched whole and before the "error." lookup, which lets a code map to a key under another
// prefix, such as "store." or "products.".
constexpr std::array<KnownCode, 12> kKnownCodes{{
    {"email and password (min 6) required", "error.email_password_min"},
    {"email_already_registered", "error.email_already_registered"},
    {"invalid_credentials", "error.invalid_credentials"},
    {"unauthorized", "error.unauthorized"},
    {"invalid_token", "error.invalid_token"},
    {"product_not_found", "error.product_not_found"},
    {"no_store_selected", "error.no_store_selected"},
    {"store_not_found", "error.store_not_found"},
    {"err_marvu_creds", "store.err_marvu_creds"},
    {"err_test_failed", "store.err_test_failed"},
    {"err_shopify_creds", "store.err_shopify_creds"},
    {"export_none", "products.export_none"},
}};

QString messageForCode(const QString& code, const L10n& l10n) {
    if (code.startsWith(QLatin1String("open_port_failed"))) {
        const QStringList pieces = code.split(QLatin1Char(':'));
        const QString port = pieces.value(1);
        // The reason may contain colons itself, so the rest is joined again:
        // "open_port_failed:COM3:denied: busy" gives port "COM3" and reason "denied: busy".
        // Without a reason the text gets no dangling ": ".
        const QString reason = pieces.mid(2).join(QLatin1Char(':'));
        return l10n.t(QStringLiteral("error.open_port"),
                      {{QStringLiteral("port"), port},
                       {QStringLiteral("error"),
                        reason.isEmpty() ? QString() : QStringLiteral(": ") + reason}});
    }
    if (code.startsWith(QLatin1String("catalogue_too_new:"))) {
        // "catalogue_too_new:7:5" fills found with 7 and known with 5; a missing number becomes an
        // empty string.
        const QStringList pieces = code.split(QLatin1Char(':'));
        return l10n.t(QStringLiteral("error.catalogue_too_new"),
                      {{QStringLiteral("found"), pieces.value(1)},
                       {QStringLiteral("known"), pieces.value(2)}});
    }
    for (const KnownCode& known : kKnownCodes) {
        if (code == QLatin1String(known.code)) {
            return l10n.t(QString::fromLatin1(known.key));
        }
    }
    const QString key = QStringLiteral("error.") + code;
    QString text = l10n.t(key);
    // A result equal to the key counts as "no such message", so the search goes on instead of
    // showing the raw key.
    if (text != key) {
        return text;
    }
    // "code:detail" with a message for the code: the detail goes into its "{detail}".
    if (const qsizetype colon = code.indexOf(QLatin1Char(':')); colon > 0) {
        // "store_not_found:42" misses the table, which compares whole codes, and arrives here as
        // "error.store_not_found" with detail "42". A colon in first place leaves no code and is
        // skipped.
        const QString prefixKey = QStringLiteral("error.") + code.left(colon);
        QString withDetail =
            l10n.t(prefixKey, {{QStringLiteral("detail"), code.mid(colon + 1).trimmed()}});
        if (withDetail != prefixKey) {
            return withDetail;
        }
    }
    return l10n.t(QStringLiteral("error.generic"), {{QStringLiteral("error"), code}});
}

// The "error" member of a JSON object body, as text; nothing when there is none.
std::optional<QString> errorMember(const QByteArray& body) {
    const Json json = parseJson(body);
    if (!json.is_object()) {
        return std::nullopt;
    }
    const auto it = json.find("error");
    if (it == json.end() || it->is_null()) {
        return std::nullopt;
    }
    // An error that is not a string is kept as its JSON text: {"error":{"id":5}} yields {"id":5}.
    return QString::fromStdString(it->is_string() ? it->get<std::string>() : it->dump());
}

QString formatHttpError(const HttpError& error, const L10n& l10n) {
    // The service's own error wins over the status, since it says more than a number.
    if (const auto code = errorMember(error.body())) {
        return messageForCode(*code, l10n);
    }
    if (error.status()) {
        return l10n.t(QStringLiteral("error.http_failed"),
                      {{QStringLiteral("status"), QString::number(*error.status())}});
    }
    switch (error.kind()) {
    case HttpError::Kind::connectionTimeout:
    case HttpError::Kind::receiveTimeout:
    case HttpError::Kind::connectionError:
        return l10n.t(QStringLiteral("error.network_unavailable"));
    default:
        break;
    }
    return error.message().isEmpty() ? l10n.t(QStringLiteral("error.network_request_failed"))
                                     : error.message();
}

} // namespace

QString formatApiError(const std::exception& error, const L10n& l10n) {
    if (const auto* http = dynamic_cast<const HttpError*>(&error)) {
        return formatHttpError(*http, l10n);
    }
    if (const auto* app = dynamic_cast<const AppError*>(&error)) {
        return messageForCode(app->code(), l10n);
    }
    QString message = QString::fromUtf8(error.what());
    // Removed so that "Exception: store_not_found" still matches its code.
    const QLatin1String prefix("Exception: ");
    if (message.startsWith(prefix)) {
        message.remove(0, prefix.size());
    }
    return messageForCode(message, l10n);
}

QString formatApiError(const std::exception_ptr& error, const L10n& l10n) {
    try {
        if (error) {
            // Rethrowing gives access to the exception; caught by reference, it keeps its dynamic
            // type for the casts in the overload above.
            std::rethrow_exception(error);
        }
    } catch (const std::exception& e) {
        return formatApiError(e, l10n);
    } catch (...) {
    }
    // Reached by a null pointer and by thrown values not derived from std::exception.
    return messageForCode(QStringLiteral("unknown_error"), l10n);
}

QString formatApiError(const QString& code, const L10n& l10n) {
    return messageForCode(code, l10n);
}

} // namespace tessivane
