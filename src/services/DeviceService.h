#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>

namespace tessivane {

class HttpClient;

// This installation's identity towards the vendor cloud.
class DeviceService {
public:
    explicit DeviceService(std::shared_ptr<HttpClient> cloud);

    // The stored device id ("tessivane_device_id"), made and stored on first use.
    QString getOrCreateDeviceId();
    // Announces the device to the cloud; every answer and failure is ignored.
    QCoro::Task<void> registerAnonymousBestEffort();

private:
    std::shared_ptr<HttpClient> _cloud;
};

} // namespace tessivane
