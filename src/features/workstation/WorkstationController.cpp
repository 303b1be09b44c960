/*
 * Holds the state of one product form and carries it through to the database and the store: field
 * texts, weight, media, the product's identity and the alert shown after a submit. Settings,
 * services and the database come from the registry, and listeners learn of changes through
 * signals, with fieldsWritten marking text that the code, not the operator, put into the fields.
 * start() loads the settings, connects the scale and opens the routed product. An edited SKU is
 * looked up after a pause, first locally and then in the store; a hit fills the form and leaves a
 * conflict that is settled as a copy or an update before saving. publish() validates, asks for
 * confirmation and saves locally, then sends the product if a store is chosen.
 */
#include "features/workstation/WorkstationController.h"

#include "connectors/MarvuConnector.h"
#include "core/DecimalText.h"
#include "core/FormatApiError.h"
#include "core/LogCategories.h"
#include "core/MediaPreset.h"
#include "core/Scheduler.h"
#include "providers/AiProviders.h"
#include "providers/CameraProviders.h"
#include "providers/DatabaseProviders.h"
#include "providers/DeviceProviders.h"
#include "providers/LogProviders.h"
#include "providers/PublishProviders.h"
#include "providers/Registry.h"
#include "providers/ScaleProviders.h"
#include "providers/SchedulerProviders.h"
#include "providers/SettingsProviders.h"
#include "providers/StartTask.h"
#include "services/AiRecognition.h"
#include "services/AppLogService.h"
#include "services/MarvuLookup.h"
#include "services/PublishService.h"
#include "services/RemoteSkuMatch.h"
#include "services/ScaleService.h"
#include "services/SettingsService.h"
#include "services/WeightUnits.h"

#include <QDateTime>
#include <QDir>
#include <QPointer>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace tessivane {

namespace {

// The pause after the last SKU edit before the lookup starts, so that typing a code does not cause
// a lookup per character.
constexpr auto kSkuDebounce = std::chrono::milliseconds(400);
// Serves two tests: a weight below this counts as zero when publishing, and a scale reading that
// differs by less than this counts as unchanged.
constexpr double kWeightEpsilon = 0.000000001;

QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString orDash(const QString& text) {
    return text.isEmpty() ? QStringLiteral("—") : text;
}

} // namespace

// Without a route id the form starts as a new product under a fresh id. _productId is initialised
// from the member _routeId, since the parameter has been moved from by then; this needs _routeId
// to be declared before _productId in the class.
WorkstationController::WorkstationController(Registry& registry, std::optional<QString> routeId,
                                             QObject* parent)
    : QObject(parent)
    , _registry(registry)
    , _routeId(std::move(routeId))
    , _productId(_routeId.value_or(newId())) {
    _fields[std::size_t(FormField::price)] = QStringLiteral("1.00");
    _fields[std::size_t(FormField::msrp)] = QStringLiteral("1.00");
    _fields[std::size_t(FormField::stock)] = QStringLiteral("1");
    // The handler follows three kinds of change: a camera epoch alters only the capture props,
    // changed settings are read again in full, and a changed language is passed on to the scale.
    // Before start() has fetched the scale there is nothing to pass the language to, and start()
    // sets it then.
    connect(&_registry, &Registry::changed, this, [this](const QString& key) {
        if (key == photoCameraEpochProvider.key || key == videoCameraEpochProvider.key) {
            emit propsChanged();
        } else if (key == settingsProvider.key) {
            startTask(this, _registry, loadSettings());
        } else if (key == l10nProvider.key && _scale) {
            _scale->setL10n(_registry.read(l10nProvider));
        }
    });
}

WorkstationController::~WorkstationController() = default;

QString WorkstationController::_t(const QString& key, const L10nParams& values) const {
    return _registry.read(l10nProvider).t(key, values);
}

// Settings are awaited first because the scale's threshold and the serial port come from them. The
// routed product is opened last, once the scale is already connected to the form.
QCoro::Task<> WorkstationController::start() {
    // The controller can be destroyed while the coroutine is suspended; the QPointer then reads
    // null, and members must not be touched after that. The pointer has to be taken before the
    // first wait, while the controller surely exists.
    const QPointer<WorkstationController> self(this);
    // A reference held in the coroutine's own frame can still be used after a wait without going
    // through this.
    Registry& registry = _registry;
    auto loading = loadSettings();
    co_await loading;
    if (!self) {
        co_return;
    }
    const AppSettings settings = _settings.value_or(AppSettings());
    _scale = registry.read(scaleServiceProvider);
    const auto logService = registry.read(appLogProvider);
    // Both ends come from the registry and not from this controller. UniqueConnection keeps a
    // further start() with the same two services from connecting them again, which would write
    // each message twice.
    connect(_scale.get(), &ScaleService::logMessage, logService.get(), &AppLogService::write,
            Qt::UniqueConnection);
    _scale->setL10n(registry.read(l10nProvider));
    _scale->setThresholdGrams(settings.changeThresholdG);
    // Every notification carries the latest reading; the form redraws only when the weight
    // moved (the header follows the scale by itself).
    connect(_scale.get(), &ScaleService::changed, this, [this] {
        // The latest reading is optional, so a notification that arrives without one leaves the
        // weight alone.
        if (const auto& latest = _scale->latest()) {
            applyScaleWeight(latest->net);
        }
    });
    if (!settings.serialPort.isEmpty()) {
        startTask(&registry, registry, _scale->tryAutoConnect(settings.serialPort));
    }
    startTask(&registry, registry,
              registry.read(deviceServiceProvider)->registerAnonymousBestEffort());
    if (_routeId) {
        auto opening = loadProduct(*_routeId);
        co_await opening;
    } else {
        log(_t(QStringLiteral("ws.ready")), false);
    }
}

// Runs from start() and again whenever the settings are reported as changed. It also resets the
// form's weight unit to the one in the settings, and it announces both signals because capture
// props and form state are derived from the settings.
QCoro::Task<> WorkstationController::loadSettings() {
    const QPointer<WorkstationController> self(this);
    Registry& registry = _registry;
    auto loading = registry.future(settingsProvider);
    const AppSettings settings = co_await loading;
    if (self) {
        _settings = settings;
        _weightUnit = settings.weightUnit;
        emit propsChanged();
        emit stateChanged();
    }
}

// Loads only an id that is neither the current route nor the product already in the form, so
// repeating the same route does not overwrite edits. A null id leaves the current route in place.
void WorkstationController::setRouteId(const std::optional<QString>& id) {
    const bool load = id && id != _routeId && id != _loadedId;
    if (id) {
        // Stored before the load starts, so a second call with the same id while the first load is
        // still running starts no other.
        _routeId = id;
    }
    if (load) {
        startTask(this, _registry, loadProduct(*id));
    }
}

void WorkstationController::edit(FormField field, const QString& text) {
    // Equal text ends here, so a form that reports back a value it was just given neither starts a
    // SKU lookup nor causes another redraw.
    if (_fields[std::size_t(field)] == text) {
        return;
    }
    _fields[std::size_t(field)] = text;
    if (field == FormField::sku) {
        _scheduleSkuCheck();
    }
    emit stateChanged();
}

// Sets a field silently, unlike edit(): no signal and no SKU lookup. That lets a lookup's own
// result be written into the SKU field without triggering the next lookup; callers emit
// fieldsWritten once they have written the whole set.
void WorkstationController::_write(FormField field, const QString& text) {
    _fields[std::size_t(field)] = text;
}

QString WorkstationController::currency() const {
    return _settings ? _settings->currency : QStringLiteral("USD");
}

QList<LocalMedia> WorkstationController::images() const {
    QList<LocalMedia> list;
    std::copy_if(_media.begin(), _media.end(), std::back_inserter(list),
                 std::mem_fn(&LocalMedia::isImage));
    return list;
}

QList<LocalMedia> WorkstationController::videos() const {
    QList<LocalMedia> list;
    std::copy_if(_media.begin(), _media.end(), std::back_inserter(list),
                 std::mem_fn(&LocalMedia::isVideo));
    return list;
}

// A conflict counts only while the trimmed SKU in the field is the one it was found for. As soon
// as the operator types on, this turns false, although the conflict stays stored until the next
// check settles it.
bool WorkstationController::skuConflictHeld() const {
    return _skuConflict && _skuConflictSku == text(FormField::sku).trimmed();
}

// Until the settings are loaded the capture gets cautious values: no preferred camera, no
// rotation, a limit of one photo and no audio. The count comes from the media list, so it follows
// every photo added or removed.
CaptureProps WorkstationController::photoProps() const {
    const AppSettings settings = _settings.value_or(AppSettings());
    return {.preferredCameraId = _settings ? settings.cameraId : QString(),
            .resolutionId = MediaPreset::byId(settings.photoResolution).id,
            .rotateTurns = _settings ? settings.photoRotateTurns : 0,
            .limit = _settings ? settings.photoLimit : 1,
            .count = int(images().size()),
            .cameraEpoch = _registry.read(photoCameraEpochProvider),
            .recordAudio = _settings && settings.recordAudio};
}

// The limit is one video whatever the settings say; the recording length falls back to 10 seconds
// while the settings are not loaded.
CaptureProps WorkstationController::videoProps() const {
    const AppSettings settings = _settings.value_or(AppSettings());
    return {.preferredCameraId = _settings ? settings.videoCameraId : QString(),
            .resolutionId = MediaPreset::byId(settings.videoResolution).id,
            .rotateTurns = _settings ? settings.videoRotateTurns : 0,
            .limit = 1,
            .count = int(videos().size()),
            .cameraEpoch = _registry.read(videoCameraEpochProvider),
            .recordAudio = _settings && settings.recordAudio,
            .recordingSeconds = _settings ? settings.recordingDurationSec : 10};
}

// --- Loading and the SKU check ----------------------------------------------------------

void WorkstationController::_fillFrom(const LocalProduct& product) {
    _write(FormField::location, product.locationCode);
    _write(FormField::title, product.title);
    _write(FormField::description, product.description);
    _write(FormField::price, shortestDecimal(product.price));
    _write(FormField::msrp, shortestDecimal(product.msrp));
    _write(FormField::category, product.category);
    _write(FormField::brand, product.brand);
    _write(FormField::size, product.size);
    _write(FormField::color, product.color);
}

// The id is taken by value because a coroutine keeps its own copy of such a parameter; a reference
// could dangle once the caller has gone on. The form is changed only after both product and media
// have been read, so it does not show one without the other.
QCoro::Task<> WorkstationController::loadProduct(QString id) {
    const QPointer<WorkstationController> self(this);
    Registry& registry = _registry;
    auto opening = registry.future(databaseProvider);
    AppDatabase* db = co_await opening;
    auto reading = db->getProduct(id);
    const auto product = co_await reading;
    if (!self) {
        co_return;
    }
    // An id with no product is logged as an error, and the form keeps what it held.
    if (!product) {
        log(_t(QStringLiteral("log.product_missing"), {{QStringLiteral("id"), id}}), true);
        co_return;
    }
    auto listing = db->listMedia(id);
    const QList<LocalMedia> media = co_await listing;
    if (!self) {
        co_return;
    }
    // From here to the signals there is no wait, so the identity, fields, weight and media change
    // together before listeners are told.
    _loadedId = id;
    _productId = product->id;
    _remoteId = product->remoteId;
    _createdAt = product->createdAt;
    _storeConnectionId = product->storeConnectionId;
    _write(FormField::sku, product->sku);
    _fillFrom(*product);
    _weight = product->weight;
    _weightUnit = product->weightUnit;
    // Opening a product shows its stored stock, whereas a SKU hit starts at 1 because it is first
    // treated as a copy.
    _write(FormField::stock, QString::number(product->stock));
    _media = media;
    _clearSkuConflict();
    emit fieldsWritten();
    emit mediaChanged();
    emit stateChanged();
    log(_t(QStringLiteral("log.product_loaded"),
           {{QStringLiteral("name"), product->title.isEmpty() ? product->sku : product->title}}),
        false);
}

// Each edit takes the next number, and a timer acts only if its number is still the latest. With
// edits at 0, 100 and 200 ms, the timers due at 400 and 500 ms find a newer number and do nothing;
// the one due at 600 ms starts the check.
void WorkstationController::_scheduleSkuCheck() {
    const int generation = ++_skuDebounce;
    _registry.read(schedulerProvider)->after(kSkuDebounce, this, [this, generation] {
        if (generation == _skuDebounce) {
            startTask(this, _registry, checkSkuConflict());
        }
    });
}

// Looks for another product with the typed SKU, in the local database first and in the store only
// when that finds nothing. A hit fills the form through one of the two apply methods.
QCoro::Task<> WorkstationController::checkSkuConflict() {
    const QPointer<WorkstationController> self(this);
    Registry& registry = _registry;
    const QString sku = text(FormField::sku).trimmed();
    // An emptied field ends any conflict and the checking mark; stateChanged is emitted only if
    // one of them was set.
    if (sku.isEmpty()) {
        if (_skuConflict || _skuChecking) {
            _clearSkuConflict();
            _skuChecking = false;
            emit stateChanged();
        }
        co_return;
    }
    // This SKU's conflict has already been applied. Applying it again would overwrite whatever the
    // operator has changed in the form since.
    if (_skuConflict && _skuConflictSku == sku) {
        co_return;
    }
    _skuChecking = true;
    emit stateChanged();
    try {
        const QString productId = _productId;
        auto opening = registry.future(databaseProvider);
        AppDatabase* db = co_await opening;
        auto finding = db->findProductBySku(sku, productId);
        const auto local = co_await finding;
        if (local) {
            auto applying = _applyLocalSkuConflict(*local, sku);
            co_await applying;
        } else if (self) {
            auto choosing = marvuStoreForApi(*db, _storeConnectionId);
            const auto store = co_await choosing;
            auto asking = findMarvuProductBySku(store, sku);
            const auto remote = co_await asking;
            // Neither place knows the SKU, so a conflict left from an earlier SKU no longer
            // applies. The fields it filled keep their text.
            if (!remote && self && _skuConflict) {
                _clearSkuConflict();
            } else if (remote && self) {
                auto applying = _applyRemoteSkuConflict(*remote, sku);
                co_await applying;
            }
        }
    } catch (const std::exception& error) {
        // The check ends quietly; the operator can type the SKU again.
        qCWarning(lcDatabase) << "SKU check failed:" << error.what();
    }
    // Reached after a hit, a miss or a caught failure alike, so the checking mark does not stay on
    // once the lookup is over.
    if (self) {
        _skuChecking = false;
        emit stateChanged();
    }
}

// Makes the form show the found product, including its id, remote id, creation time and media.
// This identity is provisional: if the action is still copy when the form is saved,
// _resolveSkuActionBeforePersist() replaces it with a new one.
QCoro::Task<> WorkstationController::_applyLocalSkuConflict(LocalProduct product, QString sku) {
    const QPointer<WorkstationController> self(this);
    auto opening = _registry.future(databaseProvider);
    AppDatabase* db = co_await opening;
    auto listing = db->listMedia(product.id);
    const QList<LocalMedia> media = co_await listing;
    if (!self) {
        co_return;
    }
    _skuConflict = product;
    _skuConflictSku = sku;
    _skuAction = SkuExistAction::copy;
    _productId = product.id;
    _remoteId = product.remoteId;
    _createdAt = product.createdAt;
    // A found product without a store keeps the store already chosen in the form.
    if (product.storeConnectionId && !product.storeConnectionId->isEmpty()) {
        _storeConnectionId = product.storeConnectionId;
    }
    _write(FormField::sku, product.sku.isEmpty() ? sku : product.sku);
    _fillFrom(product);
    _weight = product.weight;
    _weightUnit = product.weightUnit;
    // The action starts as copy, and a copy starts with a stock of one; choosing update brings
    // back the stored figure in onSkuActionChanged().
    _write(FormField::stock, QStringLiteral("1"));
    _media = media;
    // Marks the product as already in the form, so a later setRouteId() with its id does not load
    // it over the operator's edits.
    _loadedId = product.id;
    emit fieldsWritten();
    emit mediaChanged();
    emit stateChanged();
    log(_t(QStringLiteral("ws.sku_loaded")), false);
}

// Turns the store's answer into a local product and media through matchRemoteSku() and fills the
// form from them. Unlike a local hit, it keeps the form's own product id and creation time; only
// the remote id and the store connection are taken over.
QCoro::Task<> WorkstationController::_applyRemoteSkuConflict(Json map, QString sku) {
    const QPointer<WorkstationController> self(this);
    auto opening = _registry.future(databaseProvider);
    AppDatabase* db = co_await opening;
    auto choosing = marvuStoreForApi(*db, _storeConnectionId);
    const auto store = co_await choosing;
    if (!self) {
        co_return;
    }
    // The context carries copies of the form's values, so the match works from one fixed set even
    // if the form changes during the wait. The weight unit goes in here and _weightUnit is not
    // changed afterwards.
    const RemoteSkuContext context{
        .sku = sku,
        .productId = _productId,
        .storeConnectionId = _storeConnectionId,
        .weightUnit = _weightUnit,
        .cacheFolder = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                           .filePath(QStringLiteral("remote_cache")),
    };
    auto matching = matchRemoteSku(map, store, context);
    const auto match = co_await matching;
    // Without a match nothing is written, so the form stays as the operator left it.
    if (!match || !self) {
        co_return;
    }
    const LocalProduct& product = match->product;
    _storeConnectionId = match->storeConnectionId;
    _skuConflict = product;
    _skuConflictSku = sku;
    _skuAction = SkuExistAction::copy;
    _remoteId = product.remoteId;
    _write(FormField::sku, product.sku);
    _fillFrom(product);
    // The marketplace's prices read with exactly two decimals.
    _write(FormField::price, QString::number(product.price, 'f', 2));
    _write(FormField::msrp, QString::number(product.msrp, 'f', 2));
    _write(FormField::stock, QStringLiteral("1"));
    _weight = product.weight;
    _media.clear();
    for (LocalMedia medium : match->media) {
        // The matched media are assigned to the form's product, because _productId was not
        // replaced by the id of the match.
        medium.productId = _productId;
        _media.append(medium);
    }
    emit fieldsWritten();
    emit mediaChanged();
    emit stateChanged();
    log(_t(QStringLiteral("ws.sku_loaded")), false);
}

// Conflict, its SKU and the action are reset together, so the next conflict starts as a copy and
// not with an earlier choice of update.
void WorkstationController::_clearSkuConflict() {
    _skuConflict.reset();
    _skuConflictSku.reset();
    _skuAction = SkuExistAction::copy;
}

// Switching to update restores the stock and identity of the existing product; with a conflict
// whose stock is 7, the field goes from 1 to 7. Switching back to copy only resets the stock,
// since the new identity is not assigned until the form is saved.
void WorkstationController::onSkuActionChanged(SkuExistAction action) {
    _skuAction = action;
    if (action == SkuExistAction::copy) {
        _write(FormField::stock, QStringLiteral("1"));
    } else if (_skuConflict) {
        _write(FormField::stock, QString::number(_skuConflict->stock));
        _productId = _skuConflict->id;
        _remoteId = _skuConflict->remoteId;
        _createdAt = _skuConflict->createdAt;
    }
    emit fieldsWritten();
    emit stateChanged();
}

// --- Media, clearing, weight ------------------------------------------------------------

void WorkstationController::onPhoto(const QString& path) {
    _append(QStringLiteral("photo"), path);
}

void WorkstationController::onVideo(const QString& path) {
    _append(QStringLiteral("video"), path);
}

// The sort order is the list's size before the new entry is added, so the first medium gets 0. The
// entry belongs to the current product id; if the form is later saved as a copy, the media are
// made anew under the new id.
void WorkstationController::_append(const QString& type, const QString& path) {
    _media.push_back({.id = newId(),
                      .productId = _productId,
                      .type = type,
                      .localPath = path,
                      .remoteUrl = QString(),
                      .sortOrder = _media.size()});
    emit mediaChanged();
}

void WorkstationController::removeMedia(const QString& mediaId) {
    _media.removeIf([&](const LocalMedia& medium) { return medium.id == mediaId; });
    emit mediaChanged();
}

// Starts a new product under a fresh id. Price, MSRP, category and size keep their text, and the
// chosen store stays, so a series of similar items needs less typing. The submit alert is not
// touched either, which lets publish() show its result and then clear the form.
void WorkstationController::clearForm() {
    for (const FormField field : {FormField::sku, FormField::location, FormField::title,
                                  FormField::description, FormField::brand, FormField::color}) {
        _write(field, QString());
    }
    _write(FormField::stock, QStringLiteral("1"));
    _productId = newId();
    _remoteId.clear();
    _createdAt.reset();
    _loadedId.reset();
    _weight = 0;
    _media.clear();
    _clearSkuConflict();
    emit fieldsWritten();
    emit mediaChanged();
    emit stateChanged();
    log(_t(QStringLiteral("log.form_cleared")), false);
    emit scanFocusWanted(true);
}

// Empties the whole media list, videos as well as photos, and leaves the fields alone.
void WorkstationController::clearImages() {
    _media.clear();
    log(_t(QStringLiteral("log.images_cleared")), false);
    emit mediaChanged();
}

void WorkstationController::setRecording(bool recording) {
    // Announced only on a real change, because propsChanged makes listeners take up the capture
    // props again.
    if (recording != _recording) {
        _recording = recording;
        emit propsChanged();
        emit stateChanged();
    }
}

void WorkstationController::setIncludeVideo(bool include) {
    _includeVideo = include;
    emit stateChanged();
}

// An empty id is stored as null, which publish() reads as saving locally only.
void WorkstationController::setStoreConnectionId(const std::optional<QString>& id) {
    _storeConnectionId = id && !id->isEmpty() ? id : std::nullopt;
    emit stateChanged();
}

// Takes pounds and keeps the weight in the form's unit: with kg selected, 2 lb is stored as about
// 0.907, and with another unit the figure stays 2. A reading equal to the held weight emits
// nothing, so a resting scale does not keep redrawing the form.
void WorkstationController::applyScaleWeight(double pounds) {
    const double value = _weightUnit == QLatin1String("kg") ? pounds * kKgPerLb : pounds;
    if (std::abs(value - _weight) >= kWeightEpsilon) {
        _weight = value;
        emit stateChanged();
    }
}

void WorkstationController::applyLastScaleReading() {
    // Read from the registry and not from _scale, which is null until start() has got past loading
    // the settings.
    const auto scale = _registry.read(scaleServiceProvider);
    const auto& latest = scale->latest();
    if (!latest) {
        log(_t(QStringLiteral("log.no_scale_reading")), true);
        return;
    }
    applyScaleWeight(latest->net);
    log(_t(QStringLiteral("log.weight_applied"),
           {{QStringLiteral("weight"), QString::number(_weight, 'f', 2)},
            {QStringLiteral("unit"), _weightUnit}}),
        false);
}

void WorkstationController::_showSubmitAlert(const QString& message, bool isError) {
    _submitAlert = message;
    _submitAlertIsError = isError;
    emit stateChanged();
}

void WorkstationController::dismissSubmitAlert() {
    _submitAlert.reset();
    emit stateChanged();
}

// Starting work hides the previous alert, while ending it leaves the alert in place so that the
// outcome remains visible. A null progress means that no fraction is known, as during the AI
// request.
void WorkstationController::_setBusy(bool busy, const QString& text,
                                     std::optional<double> progress) {
    _busy = busy;
    _busyText = text;
    _progress = progress;
    if (busy) {
        _submitAlert.reset();
    }
    emit stateChanged();
}

void WorkstationController::log(const QString& message, bool isError) {
    _registry.read(appLogProvider)->write(message, isError);
}

// --- Submit ------------------------------------------------------------------------------

QCoro::Task<bool> WorkstationController::_ask(WorkstationDialog dialog) {
    if (!_dialogs) {
        co_return false;
    }
    auto asking = _dialogs(std::move(dialog));
    co_return co_await asking;
}

// Logs the message as an error, shows it, and asks for the scan focus once the dialog is closed.
// The dialog's answer is ignored, as there is only something to acknowledge.
QCoro::Task<> WorkstationController::_showValidationAlert(QString message) {
    const QPointer<WorkstationController> self(this);
    log(message, true);
    auto asking = _ask({.kind = WorkstationDialog::Kind::validation,
                        .title = _t(QStringLiteral("ws.validation_title")),
                        .message = message,
                        .cancel = QString(),
                        .ok = _t(QStringLiteral("ws.validation_ok"))});
    co_await asking;
    if (self) {
        emit scanFocusWanted(false);
    }
}

// Missing weight or location does not forbid publishing, but the operator has to accept it.
// Returns true without a dialog when both are present.
QCoro::Task<bool> WorkstationController::_confirmPublishWarnings() {
    const QPointer<WorkstationController> self(this);
    const bool noWeight = std::abs(_weight) < kWeightEpsilon;
    const bool noLocation = text(FormField::location).trimmed().isEmpty();
    if (!noWeight && !noLocation) {
        co_return true;
    }
    // One dialog covers both gaps: weight 0 with a blank location gives the combined text, weight
    // 0 alone the weight text, and otherwise it must be the location that is missing.
    const QString key = noWeight && noLocation ? QStringLiteral("ws.warn_weight_location")
                        : noWeight             ? QStringLiteral("ws.warn_weight_zero")
                                               : QStringLiteral("ws.warn_location_empty");
    auto asking = _ask({.kind = WorkstationDialog::Kind::warning,
                        .title = _t(QStringLiteral("ws.warn_title")),
                        .message = _t(key),
                        .cancel = _t(QStringLiteral("ws.warn_cancel")),
                        .ok = _t(QStringLiteral("ws.warn_continue"))});
    const bool answer = co_await asking;
    if (!answer && self) {
        emit scanFocusWanted(false);
    }
    co_return answer;
}

QCoro::Task<bool> WorkstationController::_confirmPublishSummary() {
    // The wording tells the operator what will happen to the data: no conflict creates a product,
    // a conflict set to update changes the existing one, and otherwise a copy is made.
    const QString key = !_skuConflict                          ? QStringLiteral("ws.confirm_create")
                        : _skuAction == SkuExistAction::update ? QStringLiteral("ws.confirm_update")
                                                               : QStringLiteral("ws.confirm_copy");
    const QString message =
        _t(key, {{QStringLiteral("name"), orDash(text(FormField::title).trimmed())},
                 {QStringLiteral("sku"), orDash(text(FormField::sku).trimmed())},
                 {QStringLiteral("location"), orDash(text(FormField::location).trimmed())},
                 {QStringLiteral("price"), orDash(text(FormField::price).trimmed())},
                 {QStringLiteral("currency"), currency()}});
    auto asking = _ask({.kind = WorkstationDialog::Kind::summary,
                        .title = _t(QStringLiteral("ws.confirm_title")),
                        .message = message,
                        .cancel = _t(QStringLiteral("ws.warn_cancel")),
                        .ok = _t(QStringLiteral("ws.confirm_ok"))});
    co_return co_await asking;
}

// Each step can end the run: a missing photo, incomplete fields, a refused warning, a refused
// summary. Nothing is written to the database until all of these have passed.
QCoro::Task<> WorkstationController::publish() {
    const QPointer<WorkstationController> self(this);
    if (_busy) {
        co_return;
    }
    if (images().isEmpty()) {
        auto showing = _showValidationAlert(_t(QStringLiteral("ws.err_photo_required")));
        co_await showing;
        co_return;
    }
    // Blanks do not count: a title of two letters and a space is trimmed to 2 characters and
    // refused, while one of three letters passes. Price and MSRP are only checked for being filled
    // in, not for being numbers.
    if (text(FormField::title).trimmed().size() < 3 || text(FormField::price).trimmed().isEmpty() ||
        text(FormField::msrp).trimmed().isEmpty() ||
        text(FormField::category).trimmed().isEmpty()) {
        auto showing = _showValidationAlert(_t(QStringLiteral("ws.validation_required_fields")));
        co_await showing;
        co_return;
    }
    auto warning = _confirmPublishWarnings();
    const bool goOn = co_await warning;
    if (!self) {
        co_return;
    }
    bool confirmed = false;
    // The summary is shown only if the warnings were accepted; otherwise confirmed stays false and
    // the run ends as cancelled below.
    if (goOn) {
        auto summary = _confirmPublishSummary();
        confirmed = co_await summary;
    }
    if (!self) {
        co_return;
    }
    if (!confirmed) {
        log(_t(QStringLiteral("ws.publish_cancelled")), false);
        co_return;
    }
    // Settles the conflict before anything is stored. saveLocal() calls the same method again,
    // which does no harm: a copy has cleared the conflict by then, and an update just sets the
    // same identity once more.
    auto resolving = _resolveSkuActionBeforePersist();
    co_await resolving;
    if (!self) {
        co_return;
    }
    // Without a store the product is only saved locally, and the run counts as finished: the
    // operator gets a notice and an empty form.
    if (!_storeConnectionId) {
        auto saving = saveLocal();
        co_await saving;
        if (!self) {
            co_return;
        }
        const QString text = _t(QStringLiteral("ws.saved_local_only"));
        log(text, false);
        _showSubmitAlert(text, false);
        clearForm();
        emit scanFocusWanted(false);
        co_return;
    }
    if (_includeVideo && videos().isEmpty()) {
        log(_t(QStringLiteral("log.video_unchecked_empty")), false);
    }
    // The product has to be stored before it is sent, because the publisher is given the database
    // and the product id, not the form.
    auto saving = saveLocal();
    co_await saving;
    if (!self) {
        co_return;
    }
    _setBusy(true,
             _t(_includeVideo && !videos().isEmpty() ? QStringLiteral("ws.busy.publish_with_video")
                                                     : QStringLiteral("ws.busy.publish")),
             0.05);
    auto sending = _publishToStore();
    co_await sending;
    // _publishToStore() catches failures of the sending itself, so the busy state is lifted after
    // those too.
    if (self) {
        _setBusy(false, QString(), std::nullopt);
    }
}

// Sends the saved product and reports the outcome in the log and the alert. Success clears the
// form; failure keeps it, so the operator can try again with the same data.
QCoro::Task<> WorkstationController::_publishToStore() {
    const QPointer<WorkstationController> self(this);
    Registry& registry = _registry;
    // A copy of the texts, so messages can still be worded after the waits without asking the
    // registry again.
    const L10n l10n = registry.read(l10nProvider);
    try {
        auto opening = registry.future(databaseProvider);
        AppDatabase* db = co_await opening;
        PublishService publisher = loggedPublishService(registry, *db);
        auto sending =
            publisher.publish(_productId, l10n,
                              {.includeVideo = _includeVideo,
                               .onProgress = [self](double fraction, const QString& message) {
                                   // Progress can be reported after the controller is gone; the
                                   // captured QPointer shows that, and the report is dropped. An
                                   // empty message moves the bar but keeps the text shown before.
                                   if (!self) {
                                       return;
                                   }
                                   self->_progress = fraction;
                                   if (!message.isEmpty()) {
                                       self->_busyText = message;
                                   }
                                   emit self->stateChanged();
                               }});
        const PublishResult result = co_await sending;
        if (!self) {
            co_return;
        }
        // The entries that come back replace those with the same id, and media that the result
        // does not mention are kept after them. If A and B come back and the form holds A, B and
        // C, the list becomes the returned A and B followed by C. Success clears the list below,
        // so the merge matters after a failure.
        if (result.media && !result.media->isEmpty()) {
            QList<LocalMedia> merged = *result.media;
            for (const LocalMedia& medium : std::as_const(_media)) {
                if (std::none_of(merged.begin(), merged.end(),
                                 [&](const LocalMedia& sent) { return sent.id == medium.id; })) {
                    merged.append(medium);
                }
            }
            _media = merged;
            emit mediaChanged();
        }
        if (result.success) {
            if (result.remoteId) {
                _remoteId = *result.remoteId;
            }
            // Built before clearForm(), which empties _remoteId.
            const QString text =
                _t(QStringLiteral("ws.alert_success")) + QStringLiteral(" remoteId=") + _remoteId;
            log(text, false);
            _showSubmitAlert(text, false);
            clearForm();
            emit scanFocusWanted(false);
        } else {
            const QString text = _t(QStringLiteral("ws.alert_fail")) + QStringLiteral(": ") +
                                 formatApiError(result.error.value_or(QString()), l10n);
            log(text, true);
            _showSubmitAlert(text, true);
        }
    } catch (...) {
        if (self) {
            const QString text = _t(QStringLiteral("ws.alert_fail")) + QStringLiteral(": ") +
                                 formatApiError(std::current_exception(), l10n);
            log(text, true);
            _showSubmitAlert(text, true);
        }
    }
}

// Decides under which identity the form is saved when its SKU is already taken. Without a conflict
// it does nothing. An update takes the existing product's ids and creation time; a copy gets the
// next free copy SKU and an identity of its own.
QCoro::Task<> WorkstationController::_resolveSkuActionBeforePersist() {
    if (!_skuConflict || !_skuConflictSku || _skuConflictSku->isEmpty()) {
        co_return;
    }
    const QString sku = *_skuConflictSku;
    if (_skuAction == SkuExistAction::update) {
        _productId = _skuConflict->id;
        _remoteId = _skuConflict->remoteId;
        _createdAt = _skuConflict->createdAt;
        // An update goes back to the SKU the conflict was found for, even if the field has been
        // edited since.
        _write(FormField::sku, sku);
        emit fieldsWritten();
        co_return;
    }
    const QPointer<WorkstationController> self(this);
    auto opening = _registry.future(databaseProvider);
    AppDatabase* db = co_await opening;
    auto numbering = nextCopySku(*db, _storeConnectionId, sku);
    const QString candidate = co_await numbering;
    if (!self) {
        co_return;
    }
    _write(FormField::sku, candidate);
    // Set before the media are copied, because each copy below takes its product id from here.
    // Clearing the remote id, creation time and loaded id cuts the remaining ties to the product
    // it was copied from.
    _productId = newId();
    _remoteId.clear();
    _createdAt.reset();
    _loadedId.reset();
    QList<LocalMedia> copies;
    for (const LocalMedia& medium : std::as_const(_media)) {
        // Each copy gets a new id so that it is a record separate from the original's, but both
        // point to the same local file and remote address. Sort orders are numbered anew from 0.
        copies.append({.id = newId(),
                       .productId = _productId,
                       .type = medium.type,
                       .localPath = medium.localPath,
                       .remoteUrl = medium.remoteUrl,
                       .sortOrder = copies.size()});
    }
    _media = copies;
    // With the conflict gone, a second call before the same save returns at the top and does not
    // number a copy of the copy.
    _clearSkuConflict();
    emit fieldsWritten();
    emit mediaChanged();
    emit stateChanged();
    log(_t(QStringLiteral("log.copy_new_sku"), {{QStringLiteral("sku"), candidate}}), false);
}

LocalProduct WorkstationController::buildProduct() const {
    bool ok = false;
    const double price = text(FormField::price).trimmed().toDouble(&ok);
    const double priceValue = ok ? price : 0;
    const double msrp = text(FormField::msrp).trimmed().toDouble(&ok);
    const double msrpValue = ok ? msrp : 0;
    const qint64 stock = text(FormField::stock).trimmed().toLongLong(&ok);
    const qint64 stockValue = ok ? stock : 1;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    return LocalProduct{
        .id = _productId,
        .storeConnectionId = _storeConnectionId,
        .sku = text(FormField::sku).trimmed(),
        .locationCode = text(FormField::location).trimmed(),
        .title = text(FormField::title).trimmed(),
        .description = text(FormField::description).trimmed(),
        .price = priceValue,
        .msrp = msrpValue,
        .weight = _weight,
        .weightUnit = _weightUnit,
        .category = text(FormField::category).trimmed(),
        .brand = text(FormField::brand).trimmed(),
        .size = text(FormField::size).trimmed(),
        .color = text(FormField::color).trimmed(),
        .stock = stockValue,
        .status = ProductStatus::ready,
        .remoteId = _remoteId,
        .lastError = QString(),
        .createdAt = _createdAt.value_or(now),
        .updatedAt = now,
    };
}

// Settles the conflict, then writes the product and replaces its stored media with the form's
// list.
QCoro::Task<> WorkstationController::saveLocal() {
    const QPointer<WorkstationController> self(this);
    Registry& registry = _registry;
    auto resolving = _resolveSkuActionBeforePersist();
    co_await resolving;
    if (!self) {
        co_return;
    }
    // Product and media are fixed before the database waits, so edits made meanwhile do not mix
    // into this save. The writing also needs nothing from the controller any more and finishes
    // even if the form has been closed.
    const LocalProduct product = buildProduct();
    const QList<LocalMedia> media = _media;
    auto opening = registry.future(databaseProvider);
    AppDatabase* db = co_await opening;
    auto writing = db->upsertProduct(product);
    co_await writing;
    auto replacing = db->replaceMediaForProduct(product.id, media);
    co_await replacing;
    // Comes before the check of self because the stored products have changed whether or not the
    // form still exists.
    registry.invalidate(productsProvider(std::nullopt));
    if (!self) {
        co_return;
    }
    // Remembered so that saving the same form again keeps this creation time and does not take a
    // new one.
    _createdAt = product.createdAt;
    log(_t(QStringLiteral("log.saved_local"),
           {{QStringLiteral("name"), product.title.isEmpty() ? product.sku : product.title}}),
        false);
}

// --- AI, brands, settings ---------------------------------------------------------------

QCoro::Task<> WorkstationController::runAi() {
    const QPointer<WorkstationController> self(this);
    Registry& registry = _registry;
    if (_busy) {
        co_return;
    }
    if (_media.isEmpty()) {
        const QString text = _t(QStringLiteral("ws.err_photo_required"));
        log(text, true);
        _showSubmitAlert(text, true);
        co_return;
    }
    _setBusy(true, _t(QStringLiteral("ws.busy.ai")), std::nullopt);
    // The first photo is preferred; if there is none, the first medium of whatever type is taken.
    // The check for an empty list above is what makes front() valid here.
    const auto photo = std::find_if(_media.begin(), _media.end(), [](const LocalMedia& medium) {
        return medium.type == QLatin1String("photo");
    });
    const QString path = (photo != _media.end() ? *photo : _media.front()).localPath;
    const QString lang = _settings ? _settings->aiRecognizeLang : QStringLiteral("zh");
    const L10n l10n = registry.read(l10nProvider);
    try {
        const auto ai = registry.read(aiServiceProvider);
        auto reading = AiService::fileToBase64(path);
        const QString image = co_await reading;
        auto recognizing = ai->recognize(image, lang);
        const Json answer = co_await recognizing;
        if (self) {
            const RecognizedProduct proposed = RecognizedProduct::forWorkstation(answer);
            // Only fields for which the answer holds a value are overwritten: an answer with just
            // a title leaves description, category and brand as they were. The pairs hold pointers
            // into proposed, which therefore has to outlive the loop.
            for (const auto& [value, field] :
                 {std::pair{&proposed.title, FormField::title},
                  std::pair{&proposed.description, FormField::description},
                  std::pair{&proposed.category, FormField::category},
                  std::pair{&proposed.brand, FormField::brand}}) {
                if (*value) {
                    _write(field, **value);
                }
            }
            emit fieldsWritten();
            log(_t(QStringLiteral("log.ai_done")), false);
        }
    } catch (...) {
        if (self) {
            const QString text =
                _t(QStringLiteral("ws.err_ai_fail"),
                   {{QStringLiteral("error"), formatApiError(std::current_exception(), l10n)}});
            log(text, true);
            _showSubmitAlert(text, true);
        }
    }
    // Also supplies the stateChanged that belongs to the recognised fields, since the success path
    // above emits only fieldsWritten.
    if (self) {
        _setBusy(false, QString(), std::nullopt);
        // The alert of a failure stays: _setBusy only hides it when work starts.
    }
}

// Creates the brand in the chosen store and logs the outcome; the form itself does not change. A
// blank name, no chosen store, or a store that is missing or of another platform ends it without a
// message.
QCoro::Task<> WorkstationController::addBrand(QString name) {
    const QPointer<WorkstationController> self(this);
    Registry& registry = _registry;
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || !_storeConnectionId || _storeConnectionId->isEmpty()) {
        co_return;
    }
    // Store id, texts and log service are fetched before the first wait, so the rest runs without
    // the controller and the outcome is logged even if the form has been closed.
    const QString storeId = *_storeConnectionId;
    const L10n l10n = registry.read(l10nProvider);
    const auto logService = registry.read(appLogProvider);
    try {
        auto opening = registry.future(databaseProvider);
        AppDatabase* db = co_await opening;
        auto reading = db->getStore(storeId);
        const auto store = co_await reading;
        if (!store || store->platform != StorePlatform::marvu) {
            co_return;
        }
        const auto connector = MarvuConnector::fromStore(*store);
        auto creating = connector->createBrand(trimmed);
        const auto created = co_await creating;
        logService->write(l10n.t(created ? QStringLiteral("ws.brand_remote_ok")
                                         : QStringLiteral("ws.brand_remote_fail")),
                          !created);
    } catch (...) {
        logService->error(l10n.t(QStringLiteral("ws.brand_remote_fail")) + QStringLiteral(": ") +
                          formatApiError(std::current_exception(), l10n));
    }
}

// Ignored until the settings are loaded, and when the camera is the saved one, so a selection that
// merely repeats the setting writes nothing. _settings is not changed here; it follows when the
// settings are next loaded.
QCoro::Task<> WorkstationController::photoCameraChosen(QString name) {
    if (_settings && name != _settings->cameraId) {
        auto saving = _save({.cameraId = name}, false);
        co_await saving;
    }
}

QCoro::Task<> WorkstationController::videoCameraChosen(QString name) {
    if (_settings && name != _settings->videoCameraId) {
        auto saving = _save({.videoCameraId = name}, false);
        co_await saving;
    }
}

// For changes that must show in the form immediately: _settings takes the new values before they
// are written.
QCoro::Task<> WorkstationController::saveAtOnce(AppSettings::Changes changes) {
    auto saving = _save(std::move(changes), true);
    co_await saving;
}

// Applies the changes to the settings as the registry gives them, not to the controller's copy,
// which may be older or not loaded yet. The saving goes on even if the controller is gone, because
// only the immediate update touches its members.
QCoro::Task<> WorkstationController::_save(AppSettings::Changes changes, bool keepAtOnce) {
    const QPointer<WorkstationController> self(this);
    Registry& registry = _registry;
    auto loading = registry.future(settingsProvider);
    const AppSettings next = (co_await loading).copyWith(changes);
    if (self && keepAtOnce) {
        _settings = next;
        emit propsChanged();
        emit stateChanged();
    }
    const auto service = registry.read(settingsServiceProvider);
    auto saving = service->save(next);
    co_await saving;
    // Comes after the save has finished, so that whoever reads the settings next gets the written
    // values and not the earlier ones.
    registry.invalidate(settingsProvider);
}

} // namespace tessivane
