#pragma once

#include "core/Json.h"

#include <QCoroTask>
#include <QString>

#include <memory>

namespace tessivane {

class DeviceService;
class HttpClient;

// The vendor cloud's image services: recognition (a photo in, a proposed title, description,
// category and brand out) and try-on. Only transports: encodes, sends with the device id and
// returns the answer's "result" object.
class AiService {
public:
    AiService(std::shared_ptr<HttpClient> cloud, std::shared_ptr<DeviceService> device);

    // The whole file in standard Base64, read off the calling thread.
    static QCoro::Task<QString> fileToBase64(QString path);

    // Both fail with "invalid_response" when the answer holds no "result" object.
    QCoro::Task<Json> recognize(QString imageBase64, QString lang = QStringLiteral("zh"));
    QCoro::Task<Json> tryOn(QString garmentBase64, QString modelBase64);
    // The same for pictures in files.
    QCoro::Task<Json> recognizeFile(QString path, QString lang = QStringLiteral("zh"));
    QCoro::Task<Json> tryOnFiles(QString garmentPath, QString modelPath);

private:
    QCoro::Task<Json> _post(QString path, Json body);

    std::shared_ptr<HttpClient> _cloud;
    std::shared_ptr<DeviceService> _device;
};

} // namespace tessivane
