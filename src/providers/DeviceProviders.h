/*
 * Declares the registry entry that shares one DeviceService among its users.
 */
#pragma once

#include "providers/Provider.h"
#include "services/DeviceService.h"

#include <memory>

namespace tessivane {

extern const Provider<std::shared_ptr<DeviceService>> deviceServiceProvider;

} // namespace tessivane
