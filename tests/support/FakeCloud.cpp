/*
 * Answers image recognition and try-on requests over HTTP with prepared results. Both handlers let
 * faulted answer first, then check the body, then reply; the recognition result is shared with the
 * test through setRecognition and guarded by _mutex.
 */
#include "support/FakeCloud.h"

namespace tessivane::test {

namespace {

// The type checks run before the lookup, so a body that failed to parse, which is no object,
// counts as missing text instead of throwing.
bool hasText(const FakeStore::Json& body, const char* member) {
    return body.is_object() && body.contains(member) && body[member].is_string() &&
           !body[member].get<std::string>().empty();
}

} // namespace

FakeCloud::FakeCloud(int port)
    : FakeStore({}, port) {
    server().Post("/api/v1/ai/recognize",
                  [this](const httplib::Request& req, httplib::Response& res) {
                      if (faulted("POST /api/v1/ai/recognize", req, res)) {
                          return;
                      }
                      const Json body = Json::parse(req.body, nullptr, false);
                      if (!hasText(body, "device_id") || !hasText(body, "image_base64")) {
                          answer(res, 400, {{"error", "bad_request"}});
                          return;
                      }
                      std::lock_guard lock(_mutex);
                      answer(res, 200, {{"result", _recognition}});
                  });
    server().Post("/api/v1/ai/tryon", [this](const httplib::Request& req, httplib::Response& res) {
        if (faulted("POST /api/v1/ai/tryon", req, res)) {
            return;
        }
        const Json body = Json::parse(req.body, nullptr, false);
        if (!hasText(body, "device_id") || !hasText(body, "garment_image") ||
            !hasText(body, "model_image")) {
            answer(res, 400, {{"error", "bad_request"}});
            return;
        }
        answer(res, 200, {{"result", {{"task_id", "tryon-1"}}}});
    });
}

// Replaces the previous result, so later recognitions repeat this one until it is set again.
void FakeCloud::setRecognition(Json result) {
    std::lock_guard lock(_mutex);
    _recognition = std::move(result);
}

} // namespace tessivane::test
