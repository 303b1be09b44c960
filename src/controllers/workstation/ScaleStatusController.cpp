/*
 * Passes on the shared scale's changes and the language change, and converts the latest net weight
 * on request without storing a reading of its own.
 */
#include "controllers/workstation/ScaleStatusController.h"

#include "core/WeightUnit.h"
#include "providers/L10nProvider.h"
#include "providers/Registry.h"
#include "providers/ScaleProviders.h"

namespace tessivane {

ScaleStatusController::ScaleStatusController(Registry& registry, QObject* parent)
    : QObject(parent)
    , _registry(registry)
    , _scale(registry.read(scaleServiceProvider)) {
    connect(_scale.get(), &ScaleService::changed, this, &ScaleStatusController::changed);
    onLanguageChange(registry, this, [this] { emit languageChanged(); });
}

L10n ScaleStatusController::l10n() const {
    return _registry.read(l10nProvider);
}

// Conversion happens on each call, so another unit takes effect without a new reading.
std::optional<double> ScaleStatusController::netWeight(const QString& unit) const {
    if (!_scale->latest()) {
        return std::nullopt;
    }
    return convertWeight(_scale->latest()->net, unit);
}

} // namespace tessivane
