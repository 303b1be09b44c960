#pragma once

#include "controllers/workstation/CurrentProduct.h"
#include "core/L10n.h"

#include <QObject>

namespace tessivane {

class Registry;

// One part of the workstation (the SKU check, submitting, the capture side): it works on the
// coordinator's current product and says what it changed; the coordinator passes that on to
// the widgets.
class WorkstationPart : public QObject {
    Q_OBJECT
public:
    WorkstationPart(Registry& registry, CurrentProduct& current);

signals:
    // The part wrote the form's texts.
    void fieldsWritten();
    void mediaChanged();
    // Anything else the form or the header shows changed.
    void stateChanged();

protected:
    QString _t(const QString& key, const L10nParams& values = {}) const;
    // A line of the application log, at error level when `isError`.
    void _log(const QString& message, bool isError) const;

    Registry& _registry;
    CurrentProduct& _current;
};

} // namespace tessivane
