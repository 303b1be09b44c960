#pragma once

#include "support/FakeStore.h"

namespace tessivane::test {

// The vendor cloud's image services: "POST /api/v1/ai/recognize" answers {"result":
// recognition}, "POST /api/v1/ai/tryon" answers {"result": {"task_id": …}}. Both refuse a
// request without "device_id" or an image (400, {"error": "bad_request"}). Every request is
// recorded; `fault` replaces either answer.
class FakeCloud : public FakeStore {
public:
    // On `port`, 0 for any free one.
    explicit FakeCloud(int port = 0);

    // The result object of the next recognitions.
    void setRecognition(Json result);

private:
    Json _recognition = Json::object();
};

} // namespace tessivane::test
