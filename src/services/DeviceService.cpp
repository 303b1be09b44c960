#include "services/DeviceService.h"

#include "core/AppConfig.h"
#include "core/HttpClient.h"
#include "core/LocalPrefs.h"
#include "core/platform/PlatformName.h"

#include <QUuid>

namespace tessivane {

namespace {

const QString kDeviceIdKey = QStringLiteral("tessivane_device_id");

} // namespace

DeviceService::DeviceService(std::shared_ptr<HttpClient> cloud)
    : _cloud(std::move(cloud)) {}

QString DeviceService::getOrCreateDeviceId() {
    LocalPrefs& prefs = LocalPrefs::instance();
    if (const auto stored = prefs.read(kDeviceIdKey); stored && !stored->isEmpty()) {
        return *stored;
    }
    QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    prefs.write(kDeviceIdKey, id);
    return id;
}

QCoro::Task<void> DeviceService::registerAnonymousBestEffort() {
    try {
        const QString deviceId = getOrCreateDeviceId();
        HttpRequest request{
            .method = "POST",
            .path = QStringLiteral("/api/v1/devices/register"),
            .body = nlohmann::ordered_json{{"device_id", deviceId.toStdString()},
                                           {"platform", platformName().toStdString()},
                                           {"app_version", AppConfig::version.toStdString()}},
            .connectTimeout = std::chrono::seconds(5),
            .receiveTimeout = std::chrono::seconds(5),
        };
        // Callers do not wait: the client stays alive until this request is over, even when
        // the service itself goes away first.
        const std::shared_ptr<HttpClient> cloud = _cloud;
        auto sending = cloud->send(std::move(request));
        co_await sending;
    } catch (...) {
        // Best effort: the cloud's answer, or its absence, changes nothing here.
    }
}

} // namespace tessivane
