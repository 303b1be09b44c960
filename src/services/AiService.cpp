/*
 * Sends pictures to the cloud's image endpoints and returns the answer's "result" object. The file
 * variants encode their pictures with fileToBase64 and then call recognize or tryOn, which build
 * the body. Both pass it to _post, the one place that uses the client and checks the answer.
 */
#include "services/AiService.h"

#include "core/AppError.h"
#include "core/Background.h"
#include "core/FileBytes.h"
#include "core/HttpClient.h"
#include "services/DeviceService.h"

namespace tessivane {

AiService::AiService(std::shared_ptr<HttpClient> cloud, std::shared_ptr<DeviceService> device)
    : _cloud(std::move(cloud))
    , _device(std::move(device)) {}

QCoro::Task<QString> AiService::fileToBase64(QString path) {
    // Base64 is plain ASCII, so the Latin-1 conversion loses nothing. Every 3 bytes become 4
    // characters: a 3,000,000-byte photo gives 4,000,000.
    auto reading =
        runInBackground([path] { return QString::fromLatin1(readWholeFile(path).toBase64()); });
    co_return co_await reading;
}

// Parameters are taken by value, here and in the other coroutines, so the frame keeps its own
// copies while the request is pending.
QCoro::Task<Json> AiService::recognize(QString imageBase64, QString lang) {
    Json body{{"image_base64", imageBase64},
              {"device_id", _device->getOrCreateDeviceId()},
              {"lang", lang}};
    auto posting = _post(QStringLiteral("/api/v1/ai/recognize"), std::move(body));
    co_return co_await posting;
}

QCoro::Task<Json> AiService::tryOn(QString garmentBase64, QString modelBase64) {
    Json body{{"garment_image", garmentBase64},
              {"model_image", modelBase64},
              {"device_id", _device->getOrCreateDeviceId()}};
    auto posting = _post(QStringLiteral("/api/v1/ai/tryon"), std::move(body));
    co_return co_await posting;
}

QCoro::Task<Json> AiService::recognizeFile(QString path, QString lang) {
    auto reading = fileToBase64(path);
    const QString image = co_await reading;
    // Runs after a suspension and uses the members, so the service must still exist when the read
    // ends.
    auto recognizing = recognize(image, lang);
    co_return co_await recognizing;
}

QCoro::Task<Json> AiService::tryOnFiles(QString garmentPath, QString modelPath) {
    // The files are read one after the other; if the garment read throws, the model file is not
    // touched.
    auto readingGarment = fileToBase64(garmentPath);
    const QString garment = co_await readingGarment;
    auto readingModel = fileToBase64(modelPath);
    const QString model = co_await readingModel;
    auto submitting = tryOn(garment, model);
    co_return co_await submitting;
}

QCoro::Task<Json> AiService::_post(QString path, Json body) {
    // The client outlives this service while the request runs.
    const std::shared_ptr<HttpClient> cloud = _cloud;
    auto sending = cloud->send({.method = "POST", .path = path, .body = std::move(body)});
    const HttpResponse response = co_await sending;
    const Json answer = response.json();
    // Checked from the outside in, so the member is looked up only in an object that has it. An
    // answer of {"result": null} or {"result": []} fails here too.
    if (!answer.is_object() || !answer.contains("result") || !answer["result"].is_object()) {
        throw AppError(QStringLiteral("invalid_response"));
    }
    co_return answer["result"];
}

} // namespace tessivane
