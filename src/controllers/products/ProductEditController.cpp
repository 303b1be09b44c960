/*
 * Holds one product's draft in memory, fills it from the database, the scale, AI recognition and
 * added photos, and writes it back by saving or publishing. _read() replaces the whole draft,
 * while _catalogChanged() and _readListings() refresh only status, listings and jobs, so unsaved
 * input survives them. saveLocal() and publish() share one conflict path: an EditConflict goes to
 * _overtaken(), whose answer repeats the call, loads the other product or stops. Publishing,
 * ending a listing, recognition and try-on set _busy, and these as well as saving, selling and
 * adding a photo return at once while it is set. Coroutines that use the page after a wait test a
 * QPointer first.
 */
#include "controllers/products/ProductEditController.h"

#include "controllers/shared/UnreadableMedia.h"
#include "core/Background.h"
#include "core/FormatApiError.h"
#include "core/MediaImport.h"
#include "core/WeightUnit.h"
#include "data/AppDatabase.h"
#include "data/EditConflict.h"
#include "providers/AiProviders.h"
#include "providers/CatalogProviders.h"
#include "providers/DatabaseProviders.h"
#include "providers/L10nProvider.h"
#include "providers/QueueProviders.h"
#include "providers/Registry.h"
#include "providers/SalesProviders.h"
#include "providers/ScaleProviders.h"
#include "providers/SchedulerProviders.h"
#include "providers/StartTask.h"
#include "services/AiRecognition.h"
#include "services/AiService.h"
#include "services/CatalogService.h"
#include "services/PublishSummary.h"
#include "services/ScaleService.h"

#include <QPointer>

namespace tessivane {

ProductEditController::ProductEditController(Registry& registry, std::optional<QString> routeId,
                                             QObject* parent)
    : QObject(parent)
    , _registry(registry)
    , _routeId(std::move(routeId))
    , _draft(ProductDraft::blank(QStringLiteral("0")))
    , _scale(std::make_shared<ScaleService>(registry.read(serialBackendProvider),
                                            registry.read(schedulerProvider))) {
    // With a route the draft has no id until _read() has loaded the product. The empty id makes
    // _writable() refuse a save and makes endListing(), soldHere() and addPhoto() return, so none
    // of them works on the placeholder draft. It also stays empty when the product is not found.
    if (_routeId) {
        _draft.id.clear();
    }
    _scale->setL10n(registry.read(l10nProvider));
    connect(_scale.get(), &ScaleService::reading, this, &ProductEditController::_onReading);
    // The scale reports every poll; the page only cares when the line opens or closes.
    connect(_scale.get(), &ScaleService::changed, this, [this] {
        // Comparing with the last known state turns a stream of polls into one signal per change:
        // open, open, open, closed emits twice, at the first and the last.
        if (_scale->isOpen() != _scaleWasOpen) {
            _scaleWasOpen = _scale->isOpen();
            emit stateChanged();
        }
    });
}

ProductEditController::~ProductEditController() {
    // The page's scale closes its port with the page, quietly: the page is going.
    _scale->disconnect(this);
    // The connections are cut before this, because a signal sent while disposing would otherwise
    // run the page's handlers in the middle of its destruction.
    _scale->dispose();
}

QString ProductEditController::_t(const QString& key) const {
    return _registry.read(l10nProvider).t(key);
}

QCoro::Task<> ProductEditController::load() {
    startTask(this, _registry, followCatalog(this, _registry, [this](const QStringList& ids) {
                  startTask(this, _registry, _catalogChanged(ids));
              }));
    // Without a route there is nothing to read and the constructor's blank draft stands. The
    // catalogue is followed in both cases.
    if (!_routeId) {
        co_return;
    }
    auto reading = _read(*_routeId);
    co_await reading;
}

QCoro::Task<> ProductEditController::_read(QString id) {
    const QPointer<ProductEditController> self(this);
    Registry& registry = _registry;
    auto opening = registry.future(databaseProvider);
    AppDatabase* db = co_await opening;
    auto reading = db->getProduct(id);
    const std::optional<LocalProduct> product = co_await reading;
    if (!self) {
        co_return;
    }
    // The draft is left as it was, so its id stays empty on a first load and later saves are
    // refused.
    if (!product) {
        _notFound = true;
        emit stateChanged();
        emit notice(
            formatApiError(QStringLiteral("product_not_found"), registry.read(l10nProvider)), true);
        co_return;
    }
    // Asked for at once: the database is not touched after a wait this page may not outlive.
    auto readingMedia = db->listMedia(id);
    auto readingListings = db->listListings(id);
    auto readingJobs = db->listJobs(id);
    const QList<LocalMedia> media = co_await readingMedia;
    QList<Listing> listings = co_await readingListings;
    QList<PublishJob> jobs = co_await readingJobs;
    if (!self) {
        co_return;
    }
    // Replaces everything, including input not yet saved. That is why this runs only for the first
    // load and when the operator chooses the other version in _overtaken(); other refreshes must
    // not come through here.
    _draft = ProductDraft::of(*product, media, listings);
    _listings = std::move(listings);
    _jobs = std::move(jobs);
    // All members are in place before the first signal, so a slot that reads any of them sees the
    // new product throughout.
    emit fieldsWritten();
    emit mediaChanged();
    emit stateChanged();
    if (const std::optional<QString> unreadable =
            unreadableMediaNotice(media, registry.read(l10nProvider))) {
        emit notice(*unreadable, true);
    }
}

QCoro::Task<> ProductEditController::_catalogChanged(QStringList productIds) {
    const QPointer<ProductEditController> self(this);
    const QString id = _draft.id;
    // Skipped while busy, since publish() takes the stored state from its own answer and
    // endListing() reads the listings again when it ends. An empty id means that no product is
    // loaded to compare with.
    if (_busy || id.isEmpty() || !productIds.contains(id)) {
        co_return;
    }
    auto opening = _registry.future(databaseProvider);
    AppDatabase* db = co_await opening;
    auto reading = db->getProduct(id);
    auto readingListings = db->listListings(id);
    auto readingJobs = db->listJobs(id);
    const std::optional<LocalProduct> stored = co_await reading;
    QList<Listing> listings = co_await readingListings;
    QList<PublishJob> jobs = co_await readingJobs;
    // The id is tested again because the draft may have been replaced during the waits. The
    // comparisons keep the page quiet when the announced change touched none of what is shown
    // here.
    if (self && stored && _draft.id == id &&
        (_draft.status != stored->status || _listings != listings || _jobs != jobs)) {
        // Only the status is taken into the draft. Its other fields may hold unsaved input, and
        // its version is left alone, so a save still goes out with the version the draft was built
        // on.
        _draft.status = stored->status;
        _listings = std::move(listings);
        _jobs = std::move(jobs);
        emit stateChanged();
    }
}

QCoro::Task<> ProductEditController::_readListings() {
    const QPointer<ProductEditController> self(this);
    const QString id = _draft.id;
    auto opening = _registry.future(databaseProvider);
    AppDatabase* db = co_await opening;
    auto reading = db->listListings(id);
    auto readingJobs = db->listJobs(id);
    QList<Listing> listings = co_await reading;
    QList<PublishJob> jobs = co_await readingJobs;
    // Unlike _catalogChanged(), this pays no heed to _busy and emits even when nothing differs.
    if (self && _draft.id == id) {
        _listings = std::move(listings);
        _jobs = std::move(jobs);
        emit stateChanged();
    }
}

// The queue announces the jobs it changed; the page reads them again as any change of the
// product (_catalogChanged).
QCoro::Task<> ProductEditController::retryJob(qint64 jobId) {
    auto retrying = retryJobs(_registry, {jobId});
    // The page is not touched after this wait, so no QPointer is needed. A failure goes on to
    // whoever awaits the task.
    co_await retrying;
}

QCoro::Task<> ProductEditController::cancelJob(qint64 jobId) {
    auto cancelling = cancelJobs(_registry, {jobId});
    co_await cancelling;
}

void ProductEditController::setStoreIds(const QStringList& storeIds) {
    _draft.storeIds = distinctStores(storeIds);
    emit stateChanged();
}

void ProductEditController::setWeightUnit(const QString& unit) {
    // The same weight in the other unit.
    const WeightUnit from = productWeightUnit(_draft.weightUnit);
    const WeightUnit to = productWeightUnit(unit);
    // The number is converted before the unit is overwritten, and both are written before the
    // signal, so no slot sees the old number beside the new unit.
    _draft.weight = convertWeight(_draft.weight, from, to);
    // Stores the name of the unit converted to, not the text passed in, so number and name cannot
    // disagree.
    _draft.weightUnit = weightUnitName(to);
    emit stateChanged();
}

QStringList ProductEditController::ports() {
    return _scale->listPorts();
}

std::optional<QString> ProductEditController::shownPort(const QStringList& ports) const {
    // A chosen port that is not listed is passed over but not forgotten: with COM3 chosen and
    // COM1, COM4 listed, COM1 is shown, and COM3 again once it is back in the list.
    if (_chosenPort && ports.contains(*_chosenPort)) {
        return _chosenPort;
    }
    return ports.isEmpty() ? std::nullopt : std::optional(ports.first());
}

void ProductEditController::choosePort(const QString& port) {
    _chosenPort = port;
    emit stateChanged();
}

void ProductEditController::connectScale(const QString& port) {
    // Remembered before the attempt, so the drop-down keeps showing this port even if opening it
    // fails.
    _chosenPort = port;
    try {
        _scale->open(port);
    } catch (...) {
        emit notice(formatApiError(std::current_exception(), _registry.read(l10nProvider)), true);
    }
    emit stateChanged();
}

void ProductEditController::disconnectScale() {
    _scale->close(ScaleCloseReason::operatorDisconnect);
    emit stateChanged();
}

bool ProductEditController::scaleOpen() const {
    return _scale->isOpen();
}

void ProductEditController::_onReading(const WeightReading& reading) {
    // Every reading overwrites the draft's weight, including one typed by hand while the scale is
    // open. It is the net weight, converted to the unit the draft uses at that moment.
    _draft.weight = convertWeight(reading.net, _draft.weightUnit);
    emit stateChanged();
}

bool ProductEditController::_writable() {
    if (_draft.id.isEmpty()) {
        emit notice(
            formatApiError(QStringLiteral("product_not_found"), _registry.read(l10nProvider)),
            true);
        return false;
    }
    return true;
}

// True means stop, the opposite sense of _writable(). Both emit the notice themselves, so callers
// simply return.
bool ProductEditController::_refusedNumbers() {
    const std::optional<QString> problem = _draft.numberProblem();
    if (problem) {
        emit notice(formatApiError(*problem, _registry.read(l10nProvider)), true);
    }
    return problem.has_value();
}

QCoro::Task<> ProductEditController::saveLocal() {
    const QPointer<ProductEditController> self(this);
    Registry& registry = _registry;
    // The tests stop at the first that refuses: a busy page returns silently, and a missing
    // product is reported without the number check adding a second notice.
    if (_busy || !_writable() || _refusedNumbers()) {
        co_return;
    }
    std::optional<StoredProduct> stored;
    // Carries the conflict out of the handler, because C++ does not allow co_await inside a catch
    // block and the question below has to wait for an answer. Other exceptions are not caught here
    // and go to the caller.
    std::optional<LocalProduct> theirs;
    try {
        auto saving = saveDraft(registry, _draft, SavePolicy::keepStoredListing);
        stored = co_await saving;
    } catch (const EditConflict& conflict) {
        theirs = conflict.theirs();
    }
    if (!self) {
        co_return;
    }
    if (theirs) {
        auto asking = _overtaken(*theirs);
        const bool keepMine = co_await asking;
        // _overtaken() has moved the draft to the newer version by now, so the repeat can pass. It
        // goes through all checks again, and a further conflict asks again.
        if (keepMine && self) {
            auto again = saveLocal();
            co_await again;
        }
        co_return;
    }
    _saved = true;
    _draft.status = stored->product.status;
    // Without the new version, the next save would go out with the one from before and take the
    // page's own save for somebody else's change.
    _draft.version = stored->product.version;
    emit stateChanged();
    emit notice(_t(QStringLiteral("ws.saved_local_snack")), false);
}

QCoro::Task<> ProductEditController::publish() {
    const QPointer<ProductEditController> self(this);
    Registry& registry = _registry;
    if (_busy || !canPublish() || _refusedNumbers()) {
        co_return;
    }
    const L10n l10n = registry.read(l10nProvider);
    // A copy, so input or a scale reading that arrives during the sending does not alter what is
    // sent.
    const ProductDraft draft = _draft;
    _setBusy(true, _t(QStringLiteral("ws.busy.publish")));
    std::exception_ptr failure;
    std::optional<LocalProduct> theirs;
    try {
        auto sending = saveAndPublishDraft(registry, draft, SavePolicy::keepStoredListing, l10n);
        const PublishedProduct published = co_await sending;
        if (self) {
            // The store's answer is what the catalogue holds now: status and media addresses.
            _saved = true;
            _draft.status = published.product.status;
            _draft.version = published.product.version;
            _draft.media = published.media;
            // When the answer names no store, its listings are not taken over and the page keeps
            // those it had.
            if (!published.stores.isEmpty()) {
                _listings = published.listings;
            }
            emit mediaChanged();
            const PublishResult& result = published.result;
            emit notice(l10n.t(result.success ? QStringLiteral("ws.publish_ok")
                                              : QStringLiteral("ws.alert_fail")) +
                            QStringLiteral(": ") + publishOutcome(published, l10n),
                        !result.success);
        }
    } catch (const EditConflict& conflict) {
        theirs = conflict.theirs();
    } catch (...) {
        failure = std::current_exception();
    }
    // Lifted before the failure is passed on, or the page would stay locked after an error. It
    // must also come before the conflict question, because the repeated publish() returns at once
    // while _busy is set.
    if (self) {
        _setBusy(false);
    }
    // Passed on even when the page is gone; unlike endListing(), this method words no notice for
    // it.
    if (failure) {
        std::rethrow_exception(failure);
    }
    if (theirs && self) {
        auto asking = _overtaken(*theirs);
        const bool keepMine = co_await asking;
        if (keepMine && self) {
            auto again = publish();
            co_await again;
        }
    }
}

QCoro::Task<bool> ProductEditController::_overtaken(LocalProduct theirs) {
    const QPointer<ProductEditController> self(this);
    const L10n l10n = _registry.read(l10nProvider);
    // With nobody to ask, a conflict ends in a notice: the draft stays as it is and the caller
    // does not repeat its save.
    if (!_askConflict) {
        emit notice(formatApiError(QStringLiteral("product_changed_elsewhere"), l10n), true);
        co_return false;
    }
    auto asking = _askConflict(editConflictQuestion(_draft, theirs, l10n));
    const EditConflictAnswer answer = co_await asking;
    if (!self) {
        co_return false;
    }
    if (answer == EditConflictAnswer::keepMine) {
        // Only the version is taken over; the fields stay the operator's. A draft at version 4
        // that met a stored version 6 becomes version 6 and then overwrites that product when the
        // caller repeats its save.
        _draft.version = theirs.version;
        co_return true;
    }
    // _read() drops the operator's input in favour of the stored product. The answer is still
    // false, because nothing is left to save.
    if (answer == EditConflictAnswer::takeTheirs) {
        auto reading = _read(theirs.id);
        co_await reading;
    }
    // Any other answer also ends here with the draft and its old version untouched, so the next
    // save meets the same conflict.
    co_return false;
}

QCoro::Task<> ProductEditController::endListing(QString storeId) {
    const QPointer<ProductEditController> self(this);
    Registry& registry = _registry;
    if (_busy || _draft.id.isEmpty()) {
        co_return;
    }
    const L10n l10n = registry.read(l10nProvider);
    const QString id = _draft.id;
    _setBusy(true, l10n.t(QStringLiteral("listing.ending")));
    std::exception_ptr failure;
    try {
        auto opening = registry.future(catalogServiceProvider);
        const std::shared_ptr<CatalogService> catalog = co_await opening;
        auto ending = catalog->endListings(id, {storeId});
        const QList<StorePublish> parts = co_await ending;
        // One store was asked for, so the first part is the whole answer. An empty list gives no
        // notice.
        if (self && !parts.isEmpty()) {
            const StorePublish& part = parts.first();
            emit notice(part.result.success ? l10n.t(QStringLiteral("listing.ended"),
                                                     {{QStringLiteral("store"), part.storeLabel}})
                                            : storeOutcome(part, l10n),
                        !part.result.success);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        _setBusy(false);
        // Read after a failure as well, so the page shows what the database holds and not what was
        // attempted. The wait is also why the failure below tests the page once more.
        auto reading = _readListings();
        co_await reading;
    }
    if (failure && self) {
        emit notice(formatApiError(failure, l10n), true);
    }
}

QCoro::Task<> ProductEditController::soldHere() {
    const QPointer<ProductEditController> self(this);
    Registry& registry = _registry;
    if (_busy || _draft.id.isEmpty()) {
        co_return;
    }
    const L10n l10n = registry.read(l10nProvider);
    try {
        auto selling = sellAtDesk(registry, _draft.id);
        const std::optional<OrderEffect::Sold> sold = co_await selling;
        if (self) {
            // No store label is passed for a sale made here. An empty result means nothing was
            // sold and is shown as an error.
            emit notice(sold ? saleNotice(*sold, QString(), l10n)
                             : formatApiError(QStringLiteral("nothing_left_to_sell"), l10n),
                        !sold);
        }
    } catch (const std::exception& error) {
        if (self) {
            emit notice(formatApiError(error, l10n), true);
        }
    }
}

QCoro::Task<> ProductEditController::addPhoto(QString path) {
    const QPointer<ProductEditController> self(this);
    if (_draft.id.isEmpty() || _busy) {
        co_return;
    }
    const L10n l10n = _registry.read(l10nProvider);
    try {
        const QString folder = mediaFolder(QStringLiteral("photos"));
        // The copying runs on a worker thread with its own copies of both paths, so it neither
        // blocks the page nor depends on it.
        auto copying = runInBackground([path, folder] { return copyPhotoFile(path, folder); });
        const QString copy = co_await copying;
        if (self) {
            // The draft refers to the copy, so the picked file may later be moved or deleted. The
            // medium is only in the draft until the next save or publish.
            _draft.appendMedium(QStringLiteral("photo"), copy);
            emit mediaChanged();
        }
    } catch (...) {
        if (self) {
            emit notice(formatApiError(std::current_exception(), l10n), true);
        }
    }
}

QCoro::Task<> ProductEditController::runAiRecognize() {
    const QPointer<ProductEditController> self(this);
    Registry& registry = _registry;
    if (_busy) {
        co_return;
    }
    const L10n l10n = registry.read(l10nProvider);
    if (_draft.media.isEmpty()) {
        emit notice(l10n.t(QStringLiteral("ws.err_photo_required")), true);
        co_return;
    }
    _setBusy(true, l10n.t(QStringLiteral("ws.busy.ai")));
    // Only the first medium is sent, so the order of the media decides what is recognized.
    const QString path = _draft.media.first().localPath;
    try {
        const auto ai = registry.read(aiServiceProvider);
        auto recognizing = ai->recognizeFile(path);
        const Json answer = co_await recognizing;
        if (self) {
            // Fills the draft as it stands now, after the wait. Nothing is saved; fieldsWritten()
            // tells the page that its fields were changed from here.
            RecognizedProduct::forEditor(answer).fill(_draft);
            emit fieldsWritten();
        }
    } catch (...) {
        if (self) {
            emit notice(
                l10n.t(QStringLiteral("ws.err_ai_fail"),
                       {{QStringLiteral("error"), formatApiError(std::current_exception(), l10n)}}),
                true);
        }
    }
    // The handler above catches everything, so success and failure both arrive here and the page
    // is always released.
    if (self) {
        _setBusy(false);
    }
}

QCoro::Task<> ProductEditController::runTryOn() {
    const QPointer<ProductEditController> self(this);
    Registry& registry = _registry;
    if (_busy) {
        co_return;
    }
    const L10n l10n = registry.read(l10nProvider);
    if (_draft.media.size() < 2) {
        emit notice(l10n.t(QStringLiteral("ws.err_tryon_need_photos")), true);
        co_return;
    }
    _setBusy(true, l10n.t(QStringLiteral("ws.busy.tryon")));
    // Position decides the role: the first medium is the product, the second the model, and
    // further ones are ignored. This is why fewer than two are refused above.
    const QString product = _draft.media.at(0).localPath;
    const QString model = _draft.media.at(1).localPath;
    try {
        const auto ai = registry.read(aiServiceProvider);
        auto submitting = ai->tryOnFiles(product, model);
        // The answer is not kept: the notice only says that the request was submitted, and the
        // draft's media stay as they were.
        co_await submitting;
        if (self) {
            emit notice(l10n.t(QStringLiteral("ws.err_tryon_submitted")), false);
        }
    } catch (...) {
        if (self) {
            emit notice(
                l10n.t(QStringLiteral("ws.err_tryon_fail"),
                       {{QStringLiteral("error"), formatApiError(std::current_exception(), l10n)}}),
                true);
        }
    }
    if (self) {
        _setBusy(false);
    }
}

void ProductEditController::_setBusy(bool busy, const QString& label) {
    // Flag and label change together before the signal, so a slot never sees one without the
    // other.
    _busy = busy;
    _busyLabel = label;
    emit stateChanged();
}

} // namespace tessivane
