/*
 * Builds the device service on the shared cloud client, so its requests use that client's options.
 */
#include "providers/DeviceProviders.h"

#include "providers/CloudProviders.h"
#include "providers/Registry.h"

namespace tessivane {

const Provider<std::shared_ptr<DeviceService>> deviceServiceProvider{
    QStringLiteral("deviceServiceProvider"),
    [](Ref& ref) { return std::make_shared<DeviceService>(ref.watch(cloudClientProvider)); },
};

} // namespace tessivane
