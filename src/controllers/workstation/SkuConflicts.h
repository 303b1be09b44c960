#pragma once

#include "controllers/workstation/WorkstationPart.h"
#include "core/Json.h"
#include "data/LocalProduct.h"

#include <QCoroTask>

#include <optional>

namespace tessivane {

// What to do with a product whose SKU is already taken.
enum class SkuExistAction { update, copy };

// The workstation's SKU check: a typed SKU is looked up 400 ms after the last change, in the
// catalogue and then on the marketplace; a match is loaded into the current product and held
// as a conflict until the operator chose to update it or to save a copy under a new SKU,
// which `resolveBeforePersist` applies before the product is saved.
class SkuConflicts : public WorkstationPart {
    Q_OBJECT
public:
    SkuConflicts(Registry& registry, CurrentProduct& current);

    // A conflict is held for the SKU now typed.
    bool held() const;
    const std::optional<LocalProduct>& conflict() const { return _conflict; }
    SkuExistAction action() const { return _action; }
    bool checking() const { return _checking; }

    // The operator changed the SKU: the check runs 400 ms after the last change.
    void schedule();
    QCoro::Task<> check();
    // Drops what a running check finds: the form moved on (cleared, submitted, another product).
    void overtake();
    void setAction(SkuExistAction action);
    // Update: the product takes the conflict's id, remote id and creation time. Copy: a new
    // product under the next free SKU, its media copied under new ids.
    QCoro::Task<> resolveBeforePersist();
    void clear();

private:
    // Whether the check of `generation` still owns the form.
    bool _owns(int generation) const { return generation == _generation; }
    QCoro::Task<> _applyLocal(LocalProduct product, QString sku, int generation);
    QCoro::Task<> _applyRemote(Json map, QString sku, int generation);
    void _hold(const LocalProduct& product, const QString& sku);
    void _announceLoaded();

    std::optional<LocalProduct> _conflict;
    std::optional<QString> _conflictSku;
    SkuExistAction _action = SkuExistAction::copy;
    bool _checking = false;
    int _debounce = 0;
    // Counts checks and what overtakes them; a check applies its finding only while current.
    int _generation = 0;
};

} // namespace tessivane
