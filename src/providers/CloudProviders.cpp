/*
 * Builds the cloud HTTP client from options whose interceptor adds the device token to outgoing
 * requests.
 */
#include "providers/CloudProviders.h"

#include "core/AppConfig.h"
#include "core/LocalPrefs.h"

namespace tessivane {

HttpClient::Options cloudClientOptions() {
    HttpClient::Options options;
    options.baseUrl = QUrl(AppConfig::cloudApiBaseUrl);
    options.connectTimeout = std::chrono::seconds(30);
    options.receiveTimeout = std::chrono::seconds(180);
    options.headers.insert("Accept", "application/json");
    options.interceptor = [](HttpRequest& request) {
        if (request.extra.value(QStringLiteral("skipDeviceAuth")).toBool()) {
            return;
        }
        // Reading the token here and not while the options are built lets a token stored later
        // take effect without a new client.
        const auto token = LocalPrefs::instance().read(QStringLiteral("tessivane_device_token"));
        // A missing or empty token leaves the header out instead of sending a bare "Bearer ".
        if (token && !token->isEmpty()) {
            request.headers.insert("Authorization", "Bearer " + token->toUtf8());
        }
    };
    return options;
}

const Provider<std::shared_ptr<HttpClient>> cloudClientProvider{
    QStringLiteral("cloudClientProvider"),
    [](Ref&) { return std::make_shared<HttpClient>(cloudClientOptions()); },
};

} // namespace tessivane
