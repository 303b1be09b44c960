#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>
#include <optional>

// Qt strings in wire JSON, as UTF-8 text.
namespace nlohmann {
template <> struct adl_serializer<QString> {
    template <typename Json> static void to_json(Json& json, const QString& text) {
        json = text.toStdString();
    }
    template <typename Json> static void from_json(const Json& json, QString& text) {
        text = QString::fromStdString(json.template get<std::string>());
    }
};
} // namespace nlohmann

namespace tessivane {

using Json = nlohmann::ordered_json;

// A JSON value as text, as the stores' answers are read: a string as it is, a number or a
// boolean as written, null or nothing as an empty text, anything else as its JSON form.
QString jsonText(const Json& value);
// The text of `object[member]`; none when `object` is not an object or lacks a non-null member.
std::optional<QString> jsonMemberText(const Json& object, const char* member);
// `object[member]` (by default its "id") as a whole number above 0, written as a number or a
// text; none otherwise.
std::optional<qint64> jsonPositiveId(const Json& object, const char* member = "id");

// The deepest nesting of arrays and objects `parseJson` takes. Copying, comparing and writing
// a value recurse once per level, so an answer nested deeper could exhaust the stack.
inline constexpr int kMaxJsonDepth = 128;

// Parses a JSON body; anything that is not JSON, or that nests arrays and objects deeper than
// kMaxJsonDepth, gives a discarded value. Every text from outside is read through it.
Json parseJson(const QByteArray& bytes);

} // namespace tessivane
