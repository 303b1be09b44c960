#include "connectors/StoreErrors.h"

#include "core/HttpError.h"
#include "core/Json.h"

namespace tessivane {

QString storeErrorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const HttpError& http) {
        const Json answer = parseJson(http.body());
        for (const char* member : {"message", "error", "code"}) {
            if (const auto text = jsonMemberText(answer, member)) {
                return *text;
            }
        }
        return http.message().isEmpty() ? QString::fromUtf8(http.what()) : http.message();
    } catch (const std::exception& other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
        return QStringLiteral("unknown_error");
    }
}

} // namespace tessivane
