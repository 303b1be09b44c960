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
    // Whether the form's SKU is the one a copy numbered, which another desk may have saved
    // first (on a shared catalogue two desks can number the same copy at once).
    bool holdsNumberedCopy() const;
    // The next free number of the SKU the copy was made from, into the form.
    QCoro::Task<> renumberCopy();

private:
    // Whether the check of `generation` still owns the form.
    bool _owns(int generation) const { return generation == _generation; }
    QCoro::Task<> _applyLocal(LocalProduct product, QString sku, int generation);
    QCoro::Task<> _applyRemote(Json map, QString sku, int generation);
    void _hold(const LocalProduct& product, const QString& sku);
    void _announceLoaded();
    // Numbers a copy of `sku` and puts the number into the form's SKU.
    QCoro::Task<QString> _numberCopy(QString sku);

    std::optional<LocalProduct> _conflict;
    std::optional<QString> _conflictSku;
    SkuExistAction _action = SkuExistAction::copy;
    // The SKU the last copy was numbered from, and the number it got.
    std::optional<std::pair<QString, QString>> _copy;
    bool _checking = false;
    int _debounce = 0;
    // Counts checks and what overtakes them; a check applies its finding only while current.
    int _generation = 0;
};

} // namespace tessivane
