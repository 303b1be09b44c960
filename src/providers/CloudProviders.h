#pragma once

#include "core/HttpClient.h"
#include "providers/Provider.h"

#include <memory>

namespace tessivane {

// The client of the vendor cloud API: base URL from AppConfig, 30 s to connect, 180 s of
// silence at most, JSON, and the device token as bearer credential unless a request carries
// the extra option "skipDeviceAuth" = true.
extern const Provider<std::shared_ptr<HttpClient>> cloudClientProvider;

// The cloud client's options (exposed so tests can aim them at a local server).
HttpClient::Options cloudClientOptions();

} // namespace tessivane
