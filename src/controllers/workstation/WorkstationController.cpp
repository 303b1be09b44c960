/*
 * Ties one product form to the parts that check, submit and capture for it, which work on the same
 * current product and whose signals are passed on to the view. Starting loads the settings first,
 * then attaches the scale and the catalogue watcher, and opens the route's product if there is
 * one. Loading and clearing replace the draft, reset the conflict state and only then announce
 * fields, media and state. Coroutines that touch members after a wait hold a QPointer to the
 * controller and test it first, since the form can be closed while they are suspended.
 */
#include "controllers/workstation/WorkstationController.h"

#include "controllers/shared/UnreadableMedia.h"
#include "core/FormatApiError.h"
#include "core/MediaRoot.h"
#include "data/AppDatabase.h"
#include "providers/AiProviders.h"
#include "providers/CatalogProviders.h"
#include "providers/DatabaseProviders.h"
#include "providers/DeviceProviders.h"
#include "providers/L10nProvider.h"
#include "providers/LogProviders.h"
#include "providers/Registry.h"
#include "providers/StartTask.h"
#include "services/AiRecognition.h"
#include "services/AiService.h"
#include "services/AppLogService.h"
#include "services/CatalogService.h"
#include "services/MarvuLookup.h"

#include <QPointer>

namespace tessivane {

namespace {

// A new product, or the route's product under its id until it is loaded.
CurrentProduct startingWith(const std::optional<QString>& routeId) {
    CurrentProduct current;
    // Only the draft's id is set here; loadedId is left alone until loadProduct has read the row.
    if (routeId) {
        current.draft.id = *routeId;
    }
    return current;
}

} // namespace

// The parts get references to _current, and _submit one to _conflicts as well, so those two must
// be constructed first. The order of the members in the class decides that, not the order of this
// list. startingWith reads the member _routeId because the parameter of that name has already been
// moved from.
WorkstationController::WorkstationController(Registry& registry, std::optional<QString> routeId,
                                             QObject* parent)
    : QObject(parent)
    , _registry(registry)
    , _routeId(std::move(routeId))
    , _current(startingWith(_routeId))
    , _conflicts(registry, _current)
    , _submit(registry, _current, _conflicts)
    , _capture(registry, _current) {
    for (WorkstationPart* part :
         std::initializer_list<WorkstationPart*>{&_conflicts, &_submit, &_capture}) {
        _forward(*part);
    }
    connect(&_capture, &WorkstationCapture::propsChanged, this,
            &WorkstationController::propsChanged);
    connect(&_submit, &SubmitFlow::scanFocusWanted, this, [this] { emit scanFocusWanted(false); });
    // Loading by id replaces the whole draft with the stored row, so the operator's own edit is
    // dropped here.
    connect(&_submit, &SubmitFlow::theirsTaken, this,
            [this](const QString& id) { startTask(this, _registry, loadProduct(id)); });
    connect(&_submit, &SubmitFlow::submitted, this, [this] {
        _clearForm();
        emit scanFocusWanted(false);
    });
    onLanguageChange(registry, this, [this] { emit languageChanged(); });
    connect(&registry, &Registry::changed, this, [this](const QString& key) {
        if (key == storesProvider.key) {
            emit storesChanged();
        }
    });
}

L10n WorkstationController::l10n() const {
    return _registry.read(l10nProvider);
}

// Nullopt means the list is not known yet; an empty list means it is known and holds no stores.
std::optional<QList<StoreConnection>> WorkstationController::stores() const {
    // Reading the state starts the list; its change signal tells once it is known.
    if (const auto state = _registry.state(storesProvider); state.hasValue()) {
        return *state.value;
    }
    return std::nullopt;
}

void WorkstationController::run(QObject* context, QCoro::Task<> task) {
    startTask(context, _registry, std::move(task));
}

void WorkstationController::_forward(WorkstationPart& part) {
    connect(&part, &WorkstationPart::fieldsWritten, this, &WorkstationController::fieldsWritten);
    connect(&part, &WorkstationPart::mediaChanged, this, &WorkstationController::mediaChanged);
    connect(&part, &WorkstationPart::stateChanged, this, &WorkstationController::stateChanged);
}

QString WorkstationController::_t(const QString& key, const L10nParams& values) const {
    return l10n().t(key, values);
}

void WorkstationController::log(const QString& message, bool isError) {
    _registry.read(appLogProvider)->write(message, isError);
}

QCoro::Task<> WorkstationController::start() {
    const QPointer<WorkstationController> self(this);
    Registry& registry = _registry;
    auto loading = loadSettings();
    co_await loading;
    if (!self) {
        co_return;
    }
    // Comes after the settings are loaded, because the scale takes its threshold and auto-connect
    // from them.
    _capture.attachScale();
    startTask(this, registry, _checkMediaFolder());
    // The registration does not concern this form, so its context is the registry and not the
    // controller.
    startTask(&registry, registry,
              registry.read(deviceServiceProvider)->registerAnonymousBestEffort());
    startTask(this, registry, followCatalog(this, registry, [this](const QStringList& ids) {
                  startTask(this, _registry, _catalogChanged(ids));
              }));
    // With a route, loadProduct writes its own line about the outcome, so the ready line is logged
    // only for a new product.
    if (_routeId) {
        auto opening = loadProduct(*_routeId);
        co_await opening;
    } else {
        log(_t(QStringLiteral("ws.ready")), false);
    }
}

QCoro::Task<> WorkstationController::_checkMediaFolder() {
    const QPointer<WorkstationController> self(this);
    // The catalogue's choice names the media folder.
    auto opening = _registry.future(databaseProvider);
    co_await opening;
    if (self && !mediaRootReachable()) {
        log(_t(QStringLiteral("log.media_folder_unreachable"),
               {{QStringLiteral("folder"), mediaRoot()}}),
            true);
    }
}

void WorkstationController::setRouteId(const std::optional<QString>& id) {
    // Worked out before _routeId is overwritten, or the comparison would always find them equal.
    // Going from route A to B loads B, unless loadedId is already B: then only the route is
    // remembered and the edits in the form stay. Nullopt changes nothing.
    const bool load = id && id != _routeId && id != _current.loadedId;
    if (id) {
        _routeId = id;
    }
    if (load) {
        startTask(this, _registry, loadProduct(*id));
    }
}

void WorkstationController::edit(FormField field, const QString& text) {
    // Text that is already in the draft ends here, so a view that writes back what it was just
    // given starts no new conflict check and no signal.
    if (_current.draft.text(field) == text) {
        return;
    }
    _current.draft.setText(field, text);
    if (field == FormField::sku) {
        _conflicts.schedule();
    }
    emit stateChanged();
}

QString WorkstationController::currency() const {
    const auto& settings = _capture.settings();
    return settings ? settings->currency : QStringLiteral("USD");
}

// Reads the product, its media and its listings before it changes the form, so a missing product
// leaves the draft as it was. The reads after the first check use only db and id; the controller
// is tested again before its members are written.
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
    if (!product) {
        log(_t(QStringLiteral("log.product_missing"), {{QStringLiteral("id"), id}}), true);
        co_return;
    }
    auto readingMedia = db->listMedia(id);
    const QList<LocalMedia> media = co_await readingMedia;
    auto readingListings = db->listListings(id);
    const QList<Listing> listings = co_await readingListings;
    if (!self) {
        co_return;
    }
    _current.loadedId = id;
    _current.draft = ProductDraft::of(*product, media, listings);
    // Keeps the stored weight from being replaced by an empty scale; applyScaleWeight lets it go
    // once something is weighed.
    _current.weightHeld = true;
    _conflicts.overtake();
    _conflicts.clear();
    emit fieldsWritten();
    emit mediaChanged();
    emit stateChanged();
    log(_t(QStringLiteral("log.product_loaded"),
           {{QStringLiteral("name"), product->title.isEmpty() ? product->sku : product->title}}),
        false);
    // Unreadable media do not stop the load; the form is already filled and the notice only goes
    // to the log.
    if (const std::optional<QString> unreadable = unreadableMediaNotice(media, l10n())) {
        log(*unreadable, true);
    }
}

// Takes over just remoteId and createdAt from the stored row, so what the operator has typed since
// is not overwritten. Does nothing while a submit runs.
QCoro::Task<> WorkstationController::_catalogChanged(QStringList productIds) {
    const QPointer<WorkstationController> self(this);
    const QString id = _current.draft.id;
    if (_submit.running() || !productIds.contains(id)) {
        co_return;
    }
    auto opening = _registry.future(databaseProvider);
    AppDatabase* db = co_await opening;
    auto reading = db->getProduct(id);
    const std::optional<LocalProduct> stored = co_await reading;
    // The form may have been cleared or given another product during the reads, so the id taken
    // before them must still be the draft's.
    if (self && stored && _current.draft.id == id) {
        _current.draft.remoteId = stored->remoteId;
        _current.draft.createdAt = stored->createdAt;
    }
}

// The result that tells whether the product was written is not passed on.
QCoro::Task<> WorkstationController::saveLocal() {
    auto saving = _submit.saveLocal();
    co_await saving;
}

// --- Media, clearing, weight ------------------------------------------------------------

void WorkstationController::onPhoto(const QString& path) {
    _append(QStringLiteral("photo"), path);
}

void WorkstationController::onVideo(const QString& path) {
    // One video per product, whatever a panel says.
    if (!_current.draft.videos().isEmpty()) {
        log(_t(QStringLiteral("log.video_limit")), true);
        return;
    }
    _append(QStringLiteral("video"), path);
}

void WorkstationController::_append(const QString& type, const QString& path) {
    _current.draft.appendMedium(type, path);
    emit mediaChanged();
}

// An id that is not in the list removes nothing, but mediaChanged is still emitted.
void WorkstationController::removeMedia(const QString& mediaId) {
    _current.draft.media.removeIf([&](const LocalMedia& medium) { return medium.id == mediaId; });
    emit mediaChanged();
}

// The operator's clearing is refused while work is in progress; the one after a submit calls
// _clearForm directly and does not depend on busy().
void WorkstationController::clearForm() {
    if (!busy()) {
        _clearForm();
    }
}

void WorkstationController::_clearForm() {
    ProductDraft& draft = _current.draft;
    for (const ProductField& row : productFields()) {
        // A field whose clearedTo is null keeps its text for the next product. The chosen stores
        // are not reset here either.
        if (row.clearedTo != nullptr) {
            draft.setText(row.field, QString::fromUtf8(row.clearedTo));
        }
    }
    // A fresh id, with the remote ids, creation time and version reset, makes the next save a new
    // product and not an edit of the previous one.
    draft.id = ProductDraft::newId();
    draft.remoteId.clear();
    draft.remoteListing.reset();
    draft.createdAt.reset();
    draft.version = 0;
    draft.weight = 0;
    draft.media.clear();
    _current.loadedId.reset();
    // With no stored weight to protect, scale readings fill the new product again.
    _current.weightHeld = false;
    _conflicts.overtake();
    _conflicts.clear();
    emit fieldsWritten();
    emit mediaChanged();
    emit stateChanged();
    log(_t(QStringLiteral("log.form_cleared")), false);
    emit scanFocusWanted(true);
}

// Videos go too, since photos and videos share this one list.
void WorkstationController::clearImages() {
    _current.draft.media.clear();
    log(_t(QStringLiteral("log.images_cleared")), false);
    emit mediaChanged();
}

void WorkstationController::setIncludeVideo(bool include) {
    _includeVideo = include;
    emit stateChanged();
}

void WorkstationController::setStoreIds(const QStringList& ids) {
    const QStringList chosen = distinctStores(ids);
    if (chosen != _current.draft.storeIds) {
        _current.draft.storeIds = chosen;
        emit stateChanged();
    }
}

// --- AI and brands ----------------------------------------------------------------------

QCoro::Task<> WorkstationController::runAi() {
    const QPointer<WorkstationController> self(this);
    Registry& registry = _registry;
    // A reference into the draft, used only before the wait below: by the time the answer comes,
    // the list may have changed or gone with the controller.
    const QList<LocalMedia>& media = _current.draft.media;
    if (busy()) {
        co_return;
    }
    if (media.isEmpty()) {
        const QString text = _t(QStringLiteral("ws.err_photo_required"));
        log(text, true);
        _submit.showAlert(text, true);
        co_return;
    }
    // Set before the first wait, so a second call during the recognition is turned away by the
    // busy check above.
    _submit.setBusy(true, _t(QStringLiteral("ws.busy.ai")), std::nullopt);
    const auto photo = std::find_if(media.begin(), media.end(), [](const LocalMedia& medium) {
        return medium.type == QLatin1String("photo");
    });
    // The first photo wins even behind a video: video, photo gives the photo, while a lone video
    // is sent itself. front() is valid because an empty list has returned above. The path is
    // copied, so later changes to the media do not affect the request.
    const QString path = (photo != media.end() ? *photo : media.front()).localPath;
    const auto& settings = _capture.settings();
    const QString lang = settings ? settings->aiRecognizeLang : QStringLiteral("zh");
    const L10n l10n = registry.read(l10nProvider);
    try {
        const auto ai = registry.read(aiServiceProvider);
        auto recognizing = ai->recognizeFile(path, lang);
        const Json answer = co_await recognizing;
        // When the form was closed meanwhile, the answer is dropped.
        if (self) {
            const RecognizedProduct proposed = RecognizedProduct::forWorkstation(answer);
            proposed.fill(_current.draft);
            emit fieldsWritten();
            log(_t(QStringLiteral("log.ai_done")), false);
        }
    } catch (...) {
        if (self) {
            const QString text =
                _t(QStringLiteral("ws.err_ai_fail"),
                   {{QStringLiteral("error"), formatApiError(std::current_exception(), l10n)}});
            log(text, true);
            _submit.showAlert(text, true);
        }
    }
    if (self) {
        // The alert of a failure stays: setBusy only hides it when work starts.
        _submit.setBusy(false, QString(), std::nullopt);
    }
}

// Needs a name that is not blank and at least one chosen store. Has no QPointer because after the
// waits it uses only locals: the stores, the texts and the log service are all fetched beforehand.
QCoro::Task<> WorkstationController::addBrand(QString name) {
    Registry& registry = _registry;
    const QString trimmed = name.trimmed();
    const QStringList stores = _current.draft.storeIds;
    if (trimmed.isEmpty() || stores.isEmpty()) {
        co_return;
    }
    const L10n l10n = registry.read(l10nProvider);
    const auto logService = registry.read(appLogProvider);
    try {
        auto opening = registry.future(databaseProvider);
        AppDatabase* db = co_await opening;
        auto creating = createMarvuBrand(*db, stores, trimmed);
        const std::optional<bool> created = co_await creating;
        // Three outcomes: true logs success, false logs the failure text as an error, and nullopt
        // logs nothing. An exception gives the failure text followed by its reason.
        if (created) {
            logService->write(l10n.t(*created ? QStringLiteral("ws.brand_remote_ok")
                                              : QStringLiteral("ws.brand_remote_fail")),
                              !*created);
        }
    } catch (...) {
        logService->error(l10n.t(QStringLiteral("ws.brand_remote_fail")) + QStringLiteral(": ") +
                          formatApiError(std::current_exception(), l10n));
    }
}

} // namespace tessivane
