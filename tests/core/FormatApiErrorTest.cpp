/*
 * Pins the sentence a user sees for a failure. HTTP errors, sign-in errors, coded AppErrors and
 * plain exceptions go through formatApiError as exception_ptr values, while bare codes are passed
 * as strings; an L10n picks the language.
 */
#include "core/FormatApiError.h"

#include "core/AppError.h"
#include "core/HttpError.h"
#include "core/L10n.h"
#include "services/AuthException.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace tessivane;
using Kind = HttpError::Kind;

namespace {

// Wraps an HttpError the way a caught exception reaches formatApiError. The status is nullopt for
// failures without an HTTP answer, such as a timeout.
std::exception_ptr http(Kind kind, std::optional<int> status, const char* body,
                        const char* message = "") {
    return std::make_exception_ptr(HttpError(kind, status, body, message));
}

} // namespace

TEST(FormatApiError, EveryRule) {
    const L10n en("en");
    // For a bad response, the "error" field of the JSON body comes first: store_not_found has a
    // sentence, while quota_exceeded has none and is shown as it stands. A null field or a body
    // that is not JSON falls back on the status. In open_port_failed, the first colon after the
    // port ends the port name, so the detail "Access denied: in use" keeps its own colon.
    const std::vector<std::pair<std::exception_ptr, QString>> cases{
        {http(Kind::badResponse, 500, R"({"error":"store_not_found"})"), "Store not found"},
        {http(Kind::badResponse, 400, R"({"error":"quota_exceeded"})"), "quota_exceeded"},
        {http(Kind::badResponse, 400, R"({"error":null})"), "Request failed (HTTP 400)"},
        {http(Kind::badResponse, 404, "<html>nope</html>"), "Request failed (HTTP 404)"},
        {http(Kind::connectionError, std::nullopt, ""),
         "Network unavailable; local features still work"},
        {http(Kind::receiveTimeout, std::nullopt, ""),
         "Network unavailable; local features still work"},
        {http(Kind::connectionTimeout, std::nullopt, ""),
         "Network unavailable; local features still work"},
        {http(Kind::cancelled, std::nullopt, "", "cancelled by the operator"),
         "cancelled by the operator"},
        {http(Kind::other, std::nullopt, ""), "Network request failed"},
        {std::make_exception_ptr(AuthException("invalid_credentials")),
         "Invalid email or password"},
        {std::make_exception_ptr(AuthException("email and password (min 6) required")),
         "Enter email and a password of at least 6 characters"},
        {std::make_exception_ptr(AppError("open_port_failed:COM3:Access denied: in use")),
         "Could not open serial port COM3: Access denied: in use"},
        {std::make_exception_ptr(AppError("open_port_failed:/dev/ttyUSB0")),
         "Could not open serial port /dev/ttyUSB0"},
        {std::make_exception_ptr(AppError("open_port_failed")), "Could not open serial port "},
        {std::make_exception_ptr(std::runtime_error("Exception: not_vendor")), "not_vendor"},
        {std::make_exception_ptr(std::runtime_error("err_marvu_creds")),
         "Enter MARVU seller username and password"},
        {std::make_exception_ptr(AppError("camera_enum_fail")), "Could not enumerate cameras"},
        {std::make_exception_ptr(AppError("something_odd")), "something_odd"},
    };
    for (const auto& [error, expected] : cases) {
        EXPECT_EQ(formatApiError(error, en), expected);
    }
    EXPECT_EQ(formatApiError(QStringLiteral("no_store_selected"), en), "No store selected");
    // A string keeps the "Exception: " prefix that a runtime_error in the table loses.
    EXPECT_EQ(formatApiError(QStringLiteral("Exception: kept"), en), "Exception: kept");
    // The regional tag es-MX is enough to get the Spanish text.
    EXPECT_EQ(formatApiError(QStringLiteral("store_not_found"), L10n("es-MX")),
              "Tienda no encontrada");
}
