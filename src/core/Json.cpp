/*
 * Parses JSON without throwing on malformed text and reads members leniently. The readers build on
 * each other: jsonPositiveId uses jsonMemberText, which uses jsonText, so numbers and strings are
 * treated alike.
 */
#include "core/Json.h"

#include <QByteArray>

namespace tessivane {

// A string comes back without quotes, other values as compact JSON; null and discarded values give
// a null QString.
QString jsonText(const Json& value) {
    if (value.is_string()) {
        return QString::fromStdString(value.get<std::string>());
    }
    if (value.is_null() || value.is_discarded()) {
        return {};
    }
    return QString::fromStdString(value.dump());
}

std::optional<QString> jsonMemberText(const Json& object, const char* member) {
    if (!object.is_object()) {
        return std::nullopt;
    }
    const auto it = object.find(member);
    if (it == object.end() || it->is_null()) {
        return std::nullopt;
    }
    return jsonText(*it);
}

// Accepts 42 as well as " 42 "; zero, negatives, fractions, overflow and a missing member give no
// value.
std::optional<qint64> jsonPositiveId(const Json& object, const char* member) {
    bool ok = false;
    const qint64 id = jsonMemberText(object, member).value_or(QString()).trimmed().toLongLong(&ok);
    return ok && id > 0 ? std::optional(id) : std::nullopt;
}

namespace {

// Whether the brackets outside strings nest deeper than `limit`; the parser sees the text only
// when they do not.
bool nestsDeeperThan(const QByteArray& bytes, int limit) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : bytes) {
        if (inString) {
            if (escaped) {
                // The character after a backslash is skipped, so an escaped quote does not end the
                // string.
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // A depth equal to the limit still passes.
            if (++depth > limit) {
                return true;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

} // namespace

Json parseJson(const QByteArray& bytes) {
    if (nestsDeeperThan(bytes, kMaxJsonDepth)) {
        return Json(Json::value_t::discarded);
    }
    // The final false turns exceptions off, so malformed text also yields a discarded value.
    return Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
}

} // namespace tessivane
