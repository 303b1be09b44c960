#pragma once

#include "core/HttpClient.h"

#include <memory>

namespace tessivane::test {

// A client with default options aimed at a local test server.
inline std::shared_ptr<HttpClient> clientFor(const QString& baseUrl) {
    HttpClient::Options options;
    options.baseUrl = QUrl(baseUrl);
    return std::make_shared<HttpClient>(options);
}

} // namespace tessivane::test
