#pragma once

#include <QString>

namespace tessivane {

// Static configuration of one build. `load` fills the version once at start-up; the three
// addresses come from the build and may be replaced at run time (tests point them at local
// servers).
class AppConfig {
public:
    static void load();

    static QString version;
    static QString cloudApiBaseUrl;
    static QString vendorSiteUrl;
    static QString marketplaceDefaultSite;
};

} // namespace tessivane
