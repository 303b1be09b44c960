#include "core/AppConfig.h"

#include <QCoreApplication>

#include <stdexcept>

namespace tessivane {

QString AppConfig::version;
QString AppConfig::cloudApiBaseUrl = QStringLiteral(TESSIVANE_CLOUD_API_BASE_URL);
QString AppConfig::vendorSiteUrl = QStringLiteral(TESSIVANE_VENDOR_SITE_URL);
QString AppConfig::marketplaceDefaultSite = QStringLiteral(TESSIVANE_MARKETPLACE_DEFAULT_SITE);

void AppConfig::load() {
    const QString fromBuild = QStringLiteral(TESSIVANE_VERSION);
    if (fromBuild.isEmpty()) {
        throw std::runtime_error("application version unavailable");
    }
    version = fromBuild;
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::setApplicationVersion(version);
    }
}

} // namespace tessivane
