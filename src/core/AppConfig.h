#pragma once

#include <QString>

namespace tessivane {

// Static configuration of one build. `load` fills the version once at start-up; the three
// addresses come from the build, and `load` replaces each with the environment variable
// TESSIVANE_CLOUD_API_URL, TESSIVANE_VENDOR_SITE_URL or TESSIVANE_MARKETPLACE_SITE when set
// (staging, local stand-ins); tests set them directly.
class AppConfig {
public:
    static void load();

    static QString version;
    static QString cloudApiBaseUrl;
    static QString vendorSiteUrl;
    static QString marketplaceDefaultSite;
};

} // namespace tessivane
