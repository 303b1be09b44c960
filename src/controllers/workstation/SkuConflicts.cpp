/*
 * Looks up a typed SKU, first in the catalogue and then on the marketplace, and writes a match
 * into the draft shared with the submit flow. schedule waits out the typing, check does the
 * lookup, and _applyLocal or _applyRemote fills the draft and holds the match as a conflict. Each
 * lookup carries a generation number, and after a wait it may write only while that number is
 * still the newest. resolveBeforePersist then turns the chosen action into ids and a SKU, and has
 * to run before the draft is saved.
 */
#include "controllers/workstation/SkuConflicts.h"

#include "core/DecimalText.h"
#include "core/LogCategories.h"
#include "core/Scheduler.h"
#include "data/AppDatabase.h"
#include "providers/DatabaseProviders.h"
#include "providers/Registry.h"
#include "providers/SchedulerProviders.h"
#include "providers/StartTask.h"
#include "services/MarvuLookup.h"
#include "services/RemoteSkuMatch.h"

#include <QDir>
#include <QPointer>
#include <QStandardPaths>

#include <algorithm>

namespace tessivane {

namespace {

constexpr auto kSkuDebounce = std::chrono::milliseconds(400);

} // namespace

SkuConflicts::SkuConflicts(Registry& registry, CurrentProduct& current)
    : WorkstationPart(registry, current) {}

// The SKU is compared too, because the operator may have typed another one since the match was
// loaded; the old conflict then no longer counts here.
bool SkuConflicts::held() const {
    return _conflict && _conflictSku == _current.draft.trimmed(FormField::sku);
}

void SkuConflicts::overtake() {
    ++_generation;
    // Two counters for two stages: this one voids a lookup still waiting for its delay, the one
    // above a lookup already running. The spinner is ended here because the voided check no longer
    // owns the form and will leave it alone.
    ++_debounce;
    if (_checking) {
        _checking = false;
        emit stateChanged();
    }
}

void SkuConflicts::schedule() {
    // Newer typing overtakes a check that is still running.
    ++_generation;
    const int generation = ++_debounce;
    _registry.read(schedulerProvider)->after(kSkuDebounce, this, [this, generation] {
        // Timers are not cancelled, they expire: typing "A1" and "A12" within 400 ms takes the
        // counter from 0 to 2, the first timer holds 1 and does nothing, the second holds 2 and
        // starts the check.
        if (generation == _debounce) {
            startTask(this, _registry, check());
        }
    });
}

QCoro::Task<> SkuConflicts::check() {
    const QPointer<SkuConflicts> self(this);
    Registry& registry = _registry;
    const QString sku = _current.draft.trimmed(FormField::sku);
    if (sku.isEmpty()) {
        if (_conflict || _checking) {
            clear();
            _checking = false;
            emit stateChanged();
        }
        co_return;
    }
    // This SKU's match is already loaded; loading it again would overwrite what the operator has
    // edited since.
    if (_conflict && _conflictSku == sku) {
        co_return;
    }
    const int generation = ++_generation;
    _checking = true;
    emit stateChanged();
    try {
        const QString productId = _current.draft.id;
        auto opening = registry.future(databaseProvider);
        AppDatabase* db = co_await opening;
        auto finding = db->findProductBySku(sku, productId);
        const auto local = co_await finding;
        if (local && self && _owns(generation)) {
            auto applying = _applyLocal(*local, sku, generation);
            co_await applying;
        } else if (self && _owns(generation)) {
            auto choosing = marvuStoreForApi(*db, _current.draft.storeIds);
            const auto store = co_await choosing;
            auto asking = findMarvuProductBySku(store, sku);
            const auto remote = co_await asking;
            // Neither place knows this SKU, so a conflict left from an earlier SKU is dropped.
            if (!remote && self && _owns(generation) && _conflict) {
                clear();
            } else if (remote && self && _owns(generation)) {
                auto applying = _applyRemote(*remote, sku, generation);
                co_await applying;
            }
        }
    } catch (const std::exception& error) {
        // The check ends quietly; the operator can type the SKU again.
        qCWarning(lcDatabase) << "SKU check failed:" << error.what();
    }
    // Only the newest check ends the spinner.
    if (self && _owns(generation)) {
        _checking = false;
        emit stateChanged();
    }
}

void SkuConflicts::_hold(const LocalProduct& product, const QString& sku) {
    _conflict = product;
    _conflictSku = sku;
    _action = SkuExistAction::copy;
}

void SkuConflicts::_announceLoaded() {
    emit fieldsWritten();
    emit mediaChanged();
    emit stateChanged();
    _log(_t(QStringLiteral("ws.sku_loaded")), false);
}

QCoro::Task<> SkuConflicts::_applyLocal(LocalProduct product, QString sku, int generation) {
    const QPointer<SkuConflicts> self(this);
    auto opening = _registry.future(databaseProvider);
    AppDatabase* db = co_await opening;
    auto readingMedia = db->listMedia(product.id);
    const QList<LocalMedia> media = co_await readingMedia;
    auto readingListings = db->listListings(product.id);
    const QList<Listing> listings = co_await readingListings;
    // One test after all three waits is enough, since nothing below waits again: the draft is
    // replaced whole or not at all.
    if (!self || !_owns(generation)) {
        co_return;
    }
    _hold(product, sku);
    ProductDraft& draft = _current.draft;
    const QStringList chosenStores = draft.storeIds;
    draft = ProductDraft::of(product, media, listings);
    // A product that is nowhere yet goes where the operator chose.
    if (draft.storeIds.isEmpty()) {
        draft.storeIds = chosenStores;
    }
    if (product.sku.isEmpty()) {
        draft.setText(FormField::sku, sku);
    }
    // Holding a match sets the action to copy, and a copy starts with a stock of 1, as in
    // setAction.
    draft.setText(FormField::stock, QStringLiteral("1"));
    _current.loadedId = product.id;
    _current.weightHeld = true;
    _announceLoaded();
}

QCoro::Task<> SkuConflicts::_applyRemote(Json map, QString sku, int generation) {
    const QPointer<SkuConflicts> self(this);
    auto opening = _registry.future(databaseProvider);
    AppDatabase* db = co_await opening;
    auto choosing = marvuStoreForApi(*db, _current.draft.storeIds);
    const auto store = co_await choosing;
    if (!self || !_owns(generation)) {
        co_return;
    }
    // A store the operator chooses while the media download stays chosen.
    const QStringList storesBefore = _current.draft.storeIds;
    const RemoteSkuContext context{
        .sku = sku,
        .productId = _current.draft.id,
        .storeIds = _current.draft.storeIds,
        .weightUnit = _current.draft.weightUnit,
        .cacheFolder = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                           .filePath(QStringLiteral("remote_cache")),
    };
    auto matching = matchRemoteSku(map, store, context);
    const auto match = co_await matching;
    if (!match || !self || !_owns(generation)) {
        co_return;
    }
    const LocalProduct& product = match->product;
    _hold(product, sku);
    ProductDraft& draft = _current.draft;
    // The product's own id and creation time stay; the texts, prices (with exactly two
    // decimals, as the marketplace writes them), weight and media are the marketplace's.
    draft.texts = ProductDraft::of(product, {}).texts;
    draft.setText(FormField::price, twoDecimals(product.price));
    draft.setText(FormField::msrp, twoDecimals(product.msrp));
    draft.setText(FormField::stock, QStringLiteral("1"));
    // With {a} chosen before the download and {a, b} after it, the lists differ and the operator's
    // choice stays; an unchanged list gives way to the stores of the match.
    if (draft.storeIds == storesBefore) {
        draft.storeIds = match->storeIds;
    }
    draft.remoteId = product.remoteId;
    draft.remoteListing = match->listing;
    draft.weight = product.weight;
    _current.weightHeld = true;
    draft.media.clear();
    for (LocalMedia medium : match->media) {
        // The media are filed under the draft's id, which is the one kept here, not under the id
        // of the matched product.
        medium.productId = draft.id;
        draft.media.append(medium);
    }
    _announceLoaded();
}

// Leaves the draft and the remembered copy number alone and emits nothing, so the caller has to
// signal the change.
void SkuConflicts::clear() {
    _conflict.reset();
    _conflictSku.reset();
    _action = SkuExistAction::copy;
}

void SkuConflicts::setAction(SkuExistAction action) {
    _action = action;
    ProductDraft& draft = _current.draft;
    // Going back from update leaves the match's ids in the draft; resolveBeforePersist replaces
    // them when the copy is made.
    if (action == SkuExistAction::copy) {
        draft.setText(FormField::stock, QStringLiteral("1"));
    } else if (_conflict) {
        draft.setText(FormField::stock, QString::number(_conflict->stock));
        draft.id = _conflict->id;
        draft.remoteId = _conflict->remoteId;
        draft.createdAt = _conflict->createdAt;
        draft.version = _conflict->version;
    }
    emit fieldsWritten();
    emit stateChanged();
}

QCoro::Task<> SkuConflicts::resolveBeforePersist() {
    if (!_conflict || !_conflictSku || _conflictSku->isEmpty()) {
        co_return;
    }
    const QString sku = *_conflictSku;
    ProductDraft& draft = _current.draft;
    // The conflict stays held, so a second call repeats these assignments with the same outcome; a
    // draft at version 7 against a match at 5 stays at 7.
    if (_action == SkuExistAction::update) {
        draft.id = _conflict->id;
        draft.remoteId = _conflict->remoteId;
        draft.createdAt = _conflict->createdAt;
        // Versions only grow: a newer one than the match's came from a save of this form or an
        // edit the operator chose to save over.
        draft.version = std::max(draft.version, _conflict->version);
        draft.setText(FormField::sku, sku);
        emit fieldsWritten();
        co_return;
    }
    const QPointer<SkuConflicts> self(this);
    auto numbering = _numberCopy(sku);
    const QString candidate = co_await numbering;
    if (!self || candidate.isEmpty()) {
        co_return;
    }
    ProductDraft& copy = _current.draft;
    // From here the draft is a new product: an id, listing or version left over would tie the save
    // to the matched one.
    copy.id = ProductDraft::newId();
    copy.remoteId.clear();
    copy.remoteListing.reset();
    copy.createdAt.reset();
    copy.version = 0;
    _current.loadedId.reset();
    // Kept aside before clearing, since each medium is appended again as the draft's own; the
    // remote address is not passed to appendMedium and is set afterwards.
    const QList<LocalMedia> media = copy.media;
    copy.media.clear();
    for (const LocalMedia& medium : media) {
        copy.appendMedium(medium.type, medium.localPath);
        copy.media.last().remoteUrl = medium.remoteUrl;
    }
    // With the conflict gone, a later resolveBeforePersist returns at once and does not number the
    // copy a second time.
    clear();
    _copy = {sku, candidate};
    emit fieldsWritten();
    emit mediaChanged();
    emit stateChanged();
}

bool SkuConflicts::holdsNumberedCopy() const {
    return _copy && _current.draft.trimmed(FormField::sku) == _copy->second;
}

QCoro::Task<> SkuConflicts::renumberCopy() {
    if (!_copy) {
        co_return;
    }
    const QPointer<SkuConflicts> self(this);
    // Numbering starts again from the SKU the copy was made of, not from the number that was
    // refused.
    const QString from = _copy->first;
    auto numbering = _numberCopy(from);
    const QString candidate = co_await numbering;
    if (self && !candidate.isEmpty()) {
        _copy = {from, candidate};
        emit fieldsWritten();
    }
}

QCoro::Task<QString> SkuConflicts::_numberCopy(QString sku) {
    const QPointer<SkuConflicts> self(this);
    auto opening = _registry.future(databaseProvider);
    AppDatabase* db = co_await opening;
    auto numbering = nextCopySku(*db, _current.draft.storeIds, sku);
    const QString candidate = co_await numbering;
    if (!self) {
        co_return QString();
    }
    _current.draft.setText(FormField::sku, candidate);
    _log(_t(QStringLiteral("log.copy_new_sku"), {{QStringLiteral("sku"), candidate}}), false);
    co_return candidate;
}

} // namespace tessivane
