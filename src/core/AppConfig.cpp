/*
 * Holds the static settings and completes them in one pass: `load` sets the version first, then
 * lets the environment replace the addresses. Until it has run, `version` is empty and the
 * addresses are the ones built in.
 */
#include "core/AppConfig.h"

#include <QCoreApplication>

#include <stdexcept>

namespace tessivane {

QString AppConfig::version;
QString AppConfig::cloudApiBaseUrl = QStringLiteral(TESSIVANE_CLOUD_API_BASE_URL);
QString AppConfig::vendorSiteUrl = QStringLiteral(TESSIVANE_VENDOR_SITE_URL);
QString AppConfig::marketplaceDefaultSite = QStringLiteral(TESSIVANE_MARKETPLACE_DEFAULT_SITE);

void AppConfig::load() {
    // An empty build version throws before any setting is touched, so a failed load leaves all
    // four values as they were.
    const QString fromBuild = QStringLiteral(TESSIVANE_VERSION);
    if (fromBuild.isEmpty()) {
        throw std::runtime_error("application version unavailable");
    }
    version = fromBuild;
    // Staging and local stand-ins: the addresses may be replaced from the environment.
    const auto override = [](const char* name, QString& value) {
        // An unset or blank variable keeps the current value: "  " trims to nothing and is
        // ignored.
        if (const QString given = qEnvironmentVariable(name).trimmed(); !given.isEmpty()) {
            value = given;
        }
    };
    override("TESSIVANE_CLOUD_API_URL", cloudApiBaseUrl);
    override("TESSIVANE_VENDOR_SITE_URL", vendorSiteUrl);
    override("TESSIVANE_MARKETPLACE_SITE", marketplaceDefaultSite);
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::setApplicationVersion(version);
    }
}

} // namespace tessivane
