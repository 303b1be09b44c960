#include "providers/CameraProviders.h"

namespace tessivane {

const Provider<int> photoCameraEpochProvider{QStringLiteral("photoCameraEpochProvider"),
                                             [](Ref&) { return 0; }};
const Provider<int> videoCameraEpochProvider{QStringLiteral("videoCameraEpochProvider"),
                                             [](Ref&) { return 0; }};

} // namespace tessivane
