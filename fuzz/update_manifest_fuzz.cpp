// Any update manifest: read member by member, a checksum is trimmed lower case or none, and
// deciding whether it forces an update never crashes.
#include "JsonFuzzInput.h"
#include "services/AppUpdateInfo.h"
#include "services/VersionOrder.h"

using namespace tessivane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const AppUpdateInfo info = AppUpdateInfo::fromJson(fuzz::parsed(data, size));
    if (info.sha256 && (info.sha256->isEmpty() || *info.sha256 != info.sha256->toLower())) {
        __builtin_trap();
    }
    (void)info.isForced();
    const int order = compareVersions(info.latest, info.current.value_or(QString()));
    if (order != -compareVersions(info.current.value_or(QString()), info.latest)) {
        __builtin_trap();
    }
    return 0;
}
