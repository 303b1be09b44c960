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
// Parses a JSON body; anything that is not JSON gives a discarded value.
Json parseJson(const QByteArray& bytes);

} // namespace tessivane
