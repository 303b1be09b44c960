#pragma once

#include "data/StoreConnection.h"

#include <QList>
#include <QString>

#include <optional>

class QComboBox;

namespace tessivane {

// Fills a store drop-down: `noneLabel` for "no store", every store as "label (Platform)", and,
// when the chosen store is not among them any more, `removedLabel` for it, so the operator sees
// that the product's store is gone instead of "no store". Rebuilt only when the entries change
// (an open list stays open); the chosen store is shown. Returns whether the chosen store is one
// of `stores` (true for none).
bool showStoreChoices(QComboBox* box, const QList<StoreConnection>& stores,
                      const std::optional<QString>& chosen, const QString& noneLabel,
                      const QString& removedLabel);

} // namespace tessivane
