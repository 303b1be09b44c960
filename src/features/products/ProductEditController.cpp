/*
 * Holds the state of one product edit page and runs its work: loading from the local database,
 * saving, publishing, adding photos, AI requests and taking weights from a scale. Typed text
 * arrives through edit() and stays text until buildProduct() turns it into a row; results go out
 * as signals that the page listens to. The long operations are coroutines that can outlast the
 * page, so members are touched after a wait only once a QPointer shows the controller still
 * exists. Publishing always saves locally first, because the publish service is given just the
 * product's id.
 */
#include "features/products/ProductEditController.h"

#include "core/AppError.h"
#include "core/Background.h"
#include "core/DecimalText.h"
#include "core/FormatApiError.h"
#include "core/MediaImport.h"
#include "data/AppDatabase.h"
#include "providers/AiProviders.h"
#include "providers/DatabaseProviders.h"
#include "providers/PublishProviders.h"
#include "providers/Registry.h"
#include "providers/ScaleProviders.h"
#include "providers/SchedulerProviders.h"
#include "providers/SettingsProviders.h"
#include "services/AiRecognition.h"
#include "services/AiService.h"
#include "services/ScaleService.h"
#include "services/WeightUnits.h"

#include <QDateTime>
#include <QPointer>
#include <QUuid>

namespace tessivane {

namespace {

QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace

// A new product gets its id here, so photos can refer to it before the first save. With a route id
// the product id stays empty until load() has found the row, and an empty id makes _persistLocal()
// and addPhoto() refuse to work.
ProductEditController::ProductEditController(Registry& registry, std::optional<QString> routeId,
                                             QObject* parent)
    : QObject(parent)
    , _registry(registry)
    , _routeId(std::move(routeId))
    , _productId(_routeId ? QString() : newId())
    , _scale(std::make_shared<ScaleService>(registry.read(serialBackendProvider),
                                            registry.read(schedulerProvider))) {
    // These starting texts agree with what buildProduct() falls back to when a number cannot be
    // read: 0 for the prices and 1 for the stock.
    _fields[std::size_t(FormField::price)] = QStringLiteral("0");
    _fields[std::size_t(FormField::msrp)] = QStringLiteral("0");
    _fields[std::size_t(FormField::stock)] = QStringLiteral("1");
    _scale->setL10n(registry.read(l10nProvider));
    connect(_scale.get(), &ScaleService::reading, this, &ProductEditController::_onReading);
    // The scale reports every poll; the page only cares when the line opens or closes.
    connect(_scale.get(), &ScaleService::changed, this, [this] {
        // Comparing with the last known state turns a stream of reports into one stateChanged per
        // opening or closing.
        if (_scale->isOpen() != _scaleWasOpen) {
            _scaleWasOpen = _scale->isOpen();
            emit stateChanged();
        }
    });
}

ProductEditController::~ProductEditController() {
    // The page's scale closes its port with the page, quietly: the page is going.
    _scale->disconnect(this);
    // Disposal comes after the disconnect, so whatever the scale emits while closing no longer
    // reaches this half-destroyed object.
    _scale->dispose();
}

QString ProductEditController::_t(const QString& key) const {
    return _registry.read(l10nProvider).t(key);
}

// Reads the product and its media first and assigns the members only when both have arrived, so
// the page never shows a half-loaded product. A new product has nothing to read and keeps the
// constructor's defaults.
QCoro::Task<> ProductEditController::load() {
    if (!_routeId) {
        co_return;
    }
    // The registry reference and the id are taken into locals because the controller may be
    // destroyed during any wait below, and its members must not be read then.
    const QPointer<ProductEditController> self(this);
    Registry& registry = _registry;
    const QString id = *_routeId;
    auto opening = registry.future(databaseProvider);
    AppDatabase* db = co_await opening;
    auto reading = db->getProduct(id);
    const std::optional<LocalProduct> product = co_await reading;
    // One check covers both waits above, since nothing between them uses a member.
    if (!self) {
        co_return;
    }
    if (!product) {
        // _productId is still empty at this point, so a later save is refused instead of creating
        // a row for a product that does not exist.
        _notFound = true;
        emit stateChanged();
        emit notice(
            formatApiError(QStringLiteral("product_not_found"), registry.read(l10nProvider)), true);
        co_return;
    }
    auto listing = db->listMedia(id);
    const QList<LocalMedia> media = co_await listing;
    if (!self) {
        co_return;
    }
    _productId = product->id;
    // The values are positional: their order must match the FormField enumerators, because every
    // other access indexes _fields by the enumerator's number. Adding or moving a field means
    // changing both places.
    _fields = {product->sku,
               product->locationCode,
               product->title,
               product->description,
               shortestDecimal(product->price),
               shortestDecimal(product->msrp),
               product->category,
               product->brand,
               product->size,
               product->color,
               QString::number(product->stock)};
    _weight = product->weight;
    _weightUnit = product->weightUnit;
    _storeId = product->storeConnectionId;
    _status = product->status;
    _media = media;
    // edit() does not announce itself, so the inputs learn of the loaded text through this signal.
    emit fieldsWritten();
    emit mediaChanged();
    emit stateChanged();
}

// Emits nothing, because the text normally comes from the input that already shows it. Code that
// writes a field on its own must emit fieldsWritten afterwards, as runAiRecognize() does.
void ProductEditController::edit(FormField field, const QString& text) {
    _fields[std::size_t(field)] = text;
}

void ProductEditController::setStoreId(const std::optional<QString>& storeId) {
    _storeId = storeId;
    emit stateChanged();
}

// Any text other than "kg" is stored as "lb", so the unit is one of these two after this call.
void ProductEditController::setWeightUnit(const QString& unit) {
    _weightUnit = unit == QLatin1String("kg") ? unit : QStringLiteral("lb");
    emit stateChanged();
}

QStringList ProductEditController::ports() {
    return _scale->listPorts();
}

// Prefers the operator's choice while it is still listed, then the first port, then nothing. With
// COM5 chosen and only COM3 and COM4 listed, the answer is COM3; the choice itself is kept and
// wins again if COM5 returns to the list.
std::optional<QString> ProductEditController::shownPort(const QStringList& ports) const {
    if (_chosenPort && ports.contains(*_chosenPort)) {
        return _chosenPort;
    }
    return ports.isEmpty() ? std::nullopt : std::optional(ports.first());
}

void ProductEditController::choosePort(const QString& port) {
    _chosenPort = port;
    emit stateChanged();
}

// A failure to open becomes a notice rather than an exception for the caller. The state signal is
// sent on both outcomes, so the buttons match the real state of the port.
void ProductEditController::connectScale(const QString& port) {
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

// Each reading replaces the weight, converted to the unit selected at that moment.
void ProductEditController::_onReading(const WeightReading& reading) {
    _weight = convertWeight(reading.net, _weightUnit);
    emit stateChanged();
}

// Builds a row from the current texts without failing on bad numbers: an empty price becomes 0,
// and a stock of "2.5" becomes 1 because it is not a whole number. The remote id and creation time
// are placeholders here, which _persistLocal() replaces with the stored ones.
LocalProduct ProductEditController::buildProduct() const {
    const auto field = [this](FormField which) { return text(which).trimmed(); };
    bool priceOk = false;
    bool msrpOk = false;
    bool stockOk = false;
    const double price = text(FormField::price).trimmed().toDouble(&priceOk);
    const double msrp = text(FormField::msrp).trimmed().toDouble(&msrpOk);
    const qint64 stock = text(FormField::stock).trimmed().toLongLong(&stockOk);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    return LocalProduct{.id = _productId,
                        .storeConnectionId = _storeId,
                        .sku = field(FormField::sku),
                        .locationCode = field(FormField::location),
                        .title = field(FormField::title),
                        .description = field(FormField::description),
                        .price = priceOk ? price : 0,
                        .msrp = msrpOk ? msrp : 0,
                        .weight = _weight,
                        .weightUnit = _weightUnit,
                        .category = field(FormField::category),
                        .brand = field(FormField::brand),
                        .size = field(FormField::size),
                        .color = field(FormField::color),
                        .stock = stockOk ? stock : 1,
                        .status = _status,
                        .remoteId = {},
                        .lastError = {},
                        .createdAt = now,
                        .updatedAt = now};
}

// Writes the product and its media, and returns false only when there is no product id. Database
// errors leave as exceptions.
QCoro::Task<bool> ProductEditController::_persistLocal(bool showSnack) {
    const QPointer<ProductEditController> self(this);
    Registry& registry = _registry;
    if (_productId.isEmpty()) {
        emit notice(
            formatApiError(QStringLiteral("product_not_found"), registry.read(l10nProvider)), true);
        co_return false;
    }
    // Product and media are copied before the first wait, so the save writes the page as it was at
    // the call and can finish even if the page closes.
    const LocalProduct built = buildProduct();
    const QList<LocalMedia> media = _media;
    // A row can exist if the page was opened for a known product or has saved before. Otherwise
    // the id is fresh and the lookup is skipped.
    const bool stored = _routeId || _saved;
    auto opening = registry.future(databaseProvider);
    AppDatabase* db = co_await opening;
    std::optional<LocalProduct> existing;
    if (stored) {
        auto reading = db->getProduct(built.id);
        existing = co_await reading;
    }
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // A published product stays published (also when the publish happened on this page).
    const bool published = built.status == ProductStatus::published ||
                           (existing && existing->status == ProductStatus::published);
    // The remote id and creation time come from the stored row, so saving again does not cut the
    // link to the store's item or reset the age. A product that is not published becomes ready; a
    // first save has no remote id and is created now.
    auto writing = db->upsertProduct(
        built.copyWith({.status = published ? ProductStatus::published : ProductStatus::ready,
                        .remoteId = existing ? existing->remoteId : QString(),
                        .createdAt = existing ? existing->createdAt : now,
                        .updatedAt = now}));
    co_await writing;
    // The media rows carry the product's id, so they follow the product row.
    for (const LocalMedia& medium : media) {
        auto inserting = db->insertMedia(medium);
        co_await inserting;
    }
    // The page is gone but the rows are written, so the answer is still true.
    if (!self) {
        co_return true;
    }
    _saved = true;
    _status = published ? ProductStatus::published : ProductStatus::ready;
    emit stateChanged();
    if (showSnack) {
        emit notice(_t(QStringLiteral("ws.saved_local_snack")), false);
    }
    co_return true;
}

QCoro::Task<> ProductEditController::saveLocal() {
    if (_busy) {
        co_return;
    }
    auto persisting = _persistLocal(true);
    co_await persisting;
}

// Saves, sends, then reads the row back to show what the store's answer changed. A refusal
// reported in the result becomes a notice, while an exception is passed on to the caller.
QCoro::Task<> ProductEditController::publish() {
    const QPointer<ProductEditController> self(this);
    Registry& registry = _registry;
    if (_busy || !canPublish()) {
        co_return;
    }
    auto persisting = _persistLocal(false);
    const bool persisted = co_await persisting;
    if (!persisted || !self) {
        co_return;
    }
    const L10n l10n = registry.read(l10nProvider);
    const QString id = _productId;
    _setBusy(true, _t(QStringLiteral("ws.busy.publish")));
    // The exception is kept until after the try block so that the busy state is cleared on failure
    // too; otherwise the form would stay blocked.
    std::exception_ptr failure;
    try {
        auto opening = registry.future(databaseProvider);
        AppDatabase* db = co_await opening;
        PublishService publisher = loggedPublishService(registry, *db);
        auto sending = publisher.publish(id, l10n);
        const PublishResult result = co_await sending;
        // The store's answer lives in the catalogue now: status, remote id, media addresses.
        auto rereading = db->getProduct(id);
        const std::optional<LocalProduct> stored = co_await rereading;
        auto listing = db->listMedia(id);
        const QList<LocalMedia> media = co_await listing;
        if (self) {
            if (stored) {
                _status = stored->status;
            }
            _media = media;
            emit mediaChanged();
            emit notice(result.success
                            ? l10n.t(QStringLiteral("ws.publish_ok"))
                            : l10n.t(QStringLiteral("ws.alert_fail")) + QStringLiteral(": ") +
                                  formatApiError(result.error.value_or(QString()), l10n),
                        !result.success);
        }
        // This stands outside the page check because the product list must be refreshed even if
        // the page closed during the publish.
        registry.invalidate(productsProvider(std::nullopt));
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        _setBusy(false);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

// Copies the file into the photos folder and lists it on the page; its database row is written by
// the next save. The path is taken by value, so the coroutine owns it across the wait.
QCoro::Task<> ProductEditController::addPhoto(QString path) {
    const QPointer<ProductEditController> self(this);
    if (_productId.isEmpty() || _busy) {
        co_return;
    }
    const L10n l10n = _registry.read(l10nProvider);
    try {
        const QString folder = mediaFolder(QStringLiteral("photos"));
        // The job captures copies of both paths and not the controller, which might be destroyed
        // while the copy runs.
        auto copying = runInBackground([path, folder] { return copyPhotoFile(path, folder); });
        const QString copy = co_await copying;
        if (!self) {
            co_return;
        }
        // The size is read before the append, so positions start at 0: the third photo gets 2.
        _media.append(LocalMedia{.id = newId(),
                                 .productId = _productId,
                                 .type = QStringLiteral("photo"),
                                 .localPath = copy,
                                 .remoteUrl = {},
                                 .sortOrder = _media.size()});
        emit mediaChanged();
    } catch (...) {
        if (self) {
            emit notice(formatApiError(std::current_exception(), l10n), true);
        }
    }
}

// Sends the first photo for recognition and puts the proposed title and description into the form,
// where they wait for a normal save. Failures end here as a notice, unlike in publish().
QCoro::Task<> ProductEditController::runAiRecognize() {
    const QPointer<ProductEditController> self(this);
    Registry& registry = _registry;
    if (_busy) {
        co_return;
    }
    const L10n l10n = registry.read(l10nProvider);
    if (_media.isEmpty()) {
        emit notice(l10n.t(QStringLiteral("ws.err_photo_required")), true);
        co_return;
    }
    _setBusy(true, l10n.t(QStringLiteral("ws.busy.ai")));
    const QString path = _media.first().localPath;
    try {
        const auto ai = registry.read(aiServiceProvider);
        auto reading = AiService::fileToBase64(path);
        const QString image = co_await reading;
        auto recognizing = ai->recognize(image);
        const Json answer = co_await recognizing;
        if (self) {
            const RecognizedProduct proposed = RecognizedProduct::forEditor(answer);
            // A value missing from the answer leaves the operator's own text in place.
            if (proposed.title) {
                edit(FormField::title, *proposed.title);
            }
            if (proposed.description) {
                edit(FormField::description, *proposed.description);
            }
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
    if (self) {
        _setBusy(false);
    }
}

// Depends on photo order: the first is sent as the garment and the second as the person, so with
// fewer than two it stops before becoming busy. Success only reports that the request was
// submitted; no picture is added.
QCoro::Task<> ProductEditController::runTryOn() {
    const QPointer<ProductEditController> self(this);
    Registry& registry = _registry;
    if (_busy) {
        co_return;
    }
    const L10n l10n = registry.read(l10nProvider);
    if (_media.size() < 2) {
        emit notice(l10n.t(QStringLiteral("ws.err_tryon_need_photos")), true);
        co_return;
    }
    _setBusy(true, l10n.t(QStringLiteral("ws.busy.tryon")));
    const QString product = _media.at(0).localPath;
    const QString model = _media.at(1).localPath;
    try {
        const auto ai = registry.read(aiServiceProvider);
        auto readingProduct = AiService::fileToBase64(product);
        const QString garment = co_await readingProduct;
        auto readingModel = AiService::fileToBase64(model);
        const QString person = co_await readingModel;
        auto submitting = ai->tryOn(garment, person);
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

// The label is replaced on each call, so clearing the busy state also clears its text. The flag
// does not count nested work, which is why the operations check it before they start.
void ProductEditController::_setBusy(bool busy, const QString& label) {
    _busy = busy;
    _busyLabel = label;
    emit stateChanged();
}

} // namespace tessivane
