/*
 * Builds the AI service from the shared cloud client and device service. Both are watched, so the
 * registry knows them as its dependencies.
 */
#include "providers/AiProviders.h"

#include "providers/CloudProviders.h"
#include "providers/DeviceProviders.h"
#include "providers/Registry.h"

namespace tessivane {

const Provider<std::shared_ptr<AiService>> aiServiceProvider{
    QStringLiteral("aiServiceProvider"),
    [](Ref& ref) {
        return std::make_shared<AiService>(ref.watch(cloudClientProvider),
                                           ref.watch(deviceServiceProvider));
    },
};

} // namespace tessivane
