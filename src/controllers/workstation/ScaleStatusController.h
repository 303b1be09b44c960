#pragma once

#include "core/L10n.h"

#include <QObject>

#include <memory>
#include <optional>

namespace tessivane {

class Registry;
class ScaleService;

// What the workstation's header and its "Weight data" card show of the shared scale, without
// their widgets: its state and readings, in the operator's language.
class ScaleStatusController : public QObject {
    Q_OBJECT
public:
    explicit ScaleStatusController(Registry& registry, QObject* parent = nullptr);

    L10n l10n() const;
    const ScaleService& scale() const { return *_scale; }
    // The latest net weight in `unit` ("lb" or "kg"); none before the first reading.
    std::optional<double> netWeight(const QString& unit) const;

signals:
    // The scale opened, closed or reported.
    void changed();
    void languageChanged();

private:
    Registry& _registry;
    std::shared_ptr<ScaleService> _scale;
};

} // namespace tessivane
