/*
 * Draws a readable text or an HTTP status from a stored exception by rethrowing it and sorting it
 * by type. It also builds the error texts for answers that name no product, where redaction and
 * cutting go through one helper so that both kinds treat an answer alike.
 */
#include "connectors/StoreErrors.h"

#include "core/HttpError.h"
#include "core/Json.h"
#include "core/Redaction.h"

namespace tessivane {

namespace {

// Counted in QString characters of the decoded text, without the code in front.
constexpr qsizetype kAnswerShown = 1024;

// Shopify's "errors": a text, a list of texts, or texts by field.
QString errorsText(const Json& errors) {
    if (errors.is_string()) {
        return jsonText(errors);
    }
    QStringList parts;
    // Two texts under "title" and one under "sku" give "title: a, b; sku: c": commas within a
    // field, semicolons between fields.
    const auto joined = [](const Json& value) {
        if (!value.is_array()) {
            return jsonText(value);
        }
        QStringList texts;
        for (const Json& item : value) {
            texts << jsonText(item);
        }
        return texts.join(QStringLiteral(", "));
    };
    if (errors.is_object()) {
        for (const auto& [field, value] : errors.items()) {
            parts << QString::fromStdString(field) + QStringLiteral(": ") + joined(value);
        }
    } else if (errors.is_array()) {
        parts << joined(errors);
    }
    return parts.join(QStringLiteral("; "));
}

QString cutAnswer(const char* code, const QByteArray& answer, const QStringList& secrets) {
    // Redacts the whole answer before the cut. The other way round, a secret cut in half would no
    // longer match and its first half would stay in the text.
    const QString text = redactSecrets(QString::fromUtf8(answer), secrets);
    return QLatin1String(code) + text.left(kAnswerShown);
}

} // namespace

QString storeErrorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const HttpError& http) {
        const Json answer = parseJson(http.body());
        // The order is the preference: an answer with both "code" and "message" gives its message.
        for (const char* member : {"message", "error", "code"}) {
            if (const auto text = jsonMemberText(answer, member)) {
                return *text;
            }
        }
        if (answer.is_object() && answer.contains("errors")) {
            const QString errors = errorsText(answer["errors"]);
            if (!errors.isEmpty()) {
                const QString status =
                    http.status() ? QStringLiteral("HTTP %1: ").arg(*http.status()) : QString();
                return status + errors;
            }
        }
        // Reached as well when "errors" is there but yields no text, so an empty list does not end
        // in an empty error.
        return http.message().isEmpty() ? QString::fromUtf8(http.what()) : http.message();
    } catch (const std::exception& other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
        return QStringLiteral("unknown_error");
    }
}

std::optional<int> httpStatusOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const HttpError& http) {
        return http.status();
    } catch (...) {
        return std::nullopt;
    }
}

QString createNoIdError(const QByteArray& answer, const QStringList& secrets) {
    return cutAnswer("create_no_id: ", answer, secrets);
}

QString updateNoIdError(const QByteArray& answer, const QStringList& secrets) {
    return cutAnswer("update_no_id: ", answer, secrets);
}

} // namespace tessivane
