#pragma once

#include "providers/Provider.h"
#include "services/AiService.h"

#include <memory>

namespace tessivane {

// Recognition and try-on over the cloud client.
extern const Provider<std::shared_ptr<AiService>> aiServiceProvider;

} // namespace tessivane
