#include "core/Json.h"

#include <QByteArray>

namespace tessivane {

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

Json parseJson(const QByteArray& bytes) {
    return Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
}

} // namespace tessivane
