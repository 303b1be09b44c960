#pragma once

#include "core/FormField.h"
#include "core/Json.h"
#include "core/L10n.h"
#include "data/LocalMedia.h"
#include "data/LocalProduct.h"
#include "features/workstation/widgets/CapturePanelController.h"
#include "services/AppSettings.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

#include <array>
#include <functional>
#include <optional>

namespace tessivane {

class Registry;
class ScaleService;

// What to do with a product whose SKU is already taken.
enum class SkuExistAction { update, copy };

// A question or notice of the submit flow; the answer is true only for `ok`.
struct WorkstationDialog {
    enum class Kind { warning, summary, validation };
    Kind kind = Kind::validation;
    QString title;
    QString message;
    // Empty for a notice with one button.
    QString cancel;
    QString ok;
};
using WorkstationDialogs = std::function<QCoro::Task<bool>(WorkstationDialog dialog)>;

// The workstation's current product and its flows, without widgets: the form's texts, the
// media the capture panels add, the weight from the scale, recognising a SKU that exists
// locally or on the marketplace, saving, publishing and the AI fill, and the settings the
// panels change. The screen binds its widgets to it; dialogs are asked through
// `setDialogs`.
class WorkstationController : public QObject {
    Q_OBJECT
public:
    // `routeId`: the product to open, or none for a new one.
    WorkstationController(Registry& registry, std::optional<QString> routeId,
                          QObject* parent = nullptr);
    ~WorkstationController() override;

    void setDialogs(WorkstationDialogs dialogs) { _dialogs = std::move(dialogs); }

    // Settings, the scale, the device announcement, then "Workstation ready" or the route's
    // product.
    QCoro::Task<> start();
    // Loads the settings (again after every change) and announces them.
    QCoro::Task<> loadSettings();
    // The route now names `id`: loaded unless it is the product already loaded.
    void setRouteId(const std::optional<QString>& id);

    // The form's texts; `edit` is the operator's change (a SKU change starts its check
    // 400 ms after the last one).
    const QString& text(FormField field) const { return _fields[std::size_t(field)]; }
    void edit(FormField field, const QString& text);

    const QString& productId() const { return _productId; }
    const std::optional<QString>& loadedId() const { return _loadedId; }
    const QString& remoteId() const { return _remoteId; }
    std::optional<qint64> createdAt() const { return _createdAt; }
    const std::optional<QString>& storeConnectionId() const { return _storeConnectionId; }
    double weight() const { return _weight; }
    const QString& weightUnit() const { return _weightUnit; }
    QString currency() const;
    const QList<LocalMedia>& media() const { return _media; }
    // The photos and try-on images, or the videos, in order.
    QList<LocalMedia> images() const;
    QList<LocalMedia> videos() const;
    const std::optional<AppSettings>& settings() const { return _settings; }
    bool recording() const { return _recording; }
    bool includeVideo() const { return _includeVideo; }
    // A conflict is held for the SKU now typed.
    bool skuConflictHeld() const;
    const std::optional<LocalProduct>& skuConflict() const { return _skuConflict; }
    SkuExistAction skuAction() const { return _skuAction; }
    bool skuChecking() const { return _skuChecking; }
    bool busy() const { return _busy; }
    const QString& busyText() const { return _busyText; }
    std::optional<double> progress() const { return _progress; }
    const std::optional<QString>& submitAlert() const { return _submitAlert; }
    bool submitAlertIsError() const { return _submitAlertIsError; }

    CaptureProps photoProps() const;
    CaptureProps videoProps() const;

    QCoro::Task<> loadProduct(QString id);
    QCoro::Task<> checkSkuConflict();
    void onSkuActionChanged(SkuExistAction action);
    void clearForm();
    void clearImages();
    void onPhoto(const QString& path);
    void onVideo(const QString& path);
    void removeMedia(const QString& mediaId);
    void setRecording(bool recording);
    void setIncludeVideo(bool include);
    // The store to publish to; none or empty for "save locally only".
    void setStoreConnectionId(const std::optional<QString>& id);
    void applyLastScaleReading();
    void applyScaleWeight(double pounds);
    void dismissSubmitAlert();
    // Writes a line to the application log, at error level when `isError`.
    void log(const QString& message, bool isError);

    // Submit: validation, warnings, summary, SKU action, local save, then publishing.
    QCoro::Task<> publish();
    QCoro::Task<> runAi();
    QCoro::Task<> saveLocal();
    LocalProduct buildProduct() const;
    // Creates the brand on the chosen MARVU store (nothing for other stores).
    QCoro::Task<> addBrand(QString name);

    // What the panels report.
    QCoro::Task<> photoCameraChosen(QString name);
    QCoro::Task<> videoCameraChosen(QString name);
    // A preset, rotation or the sound switch changed: saved, and kept at once.
    QCoro::Task<> saveAtOnce(AppSettings::Changes changes);

signals:
    void mediaChanged();
    // The settings, a camera epoch or the recording flag changed: the panels are given new
    // properties.
    void propsChanged();
    // The program wrote the form's texts.
    void fieldsWritten();
    // Anything else the form or the header shows changed.
    void stateChanged();
    // The scan field should get the keyboard focus: at once when `always`, otherwise only
    // when the focus fell to nothing.
    void scanFocusWanted(bool always);

private:
    void _write(FormField field, const QString& text);
    // Writes the texts from location to colour (prices in their shortest form).
    void _fillFrom(const LocalProduct& product);
    void _clearSkuConflict();
    void _scheduleSkuCheck();
    void _append(const QString& type, const QString& path);
    void _showSubmitAlert(const QString& message, bool isError);
    void _setBusy(bool busy, const QString& text, std::optional<double> progress);
    QCoro::Task<> _applyLocalSkuConflict(LocalProduct product, QString sku);
    QCoro::Task<> _applyRemoteSkuConflict(Json map, QString sku);
    QCoro::Task<> _resolveSkuActionBeforePersist();
    QCoro::Task<bool> _ask(WorkstationDialog dialog);
    QCoro::Task<bool> _confirmPublishWarnings();
    QCoro::Task<bool> _confirmPublishSummary();
    QCoro::Task<> _showValidationAlert(QString message);
    QCoro::Task<> _publishToStore();
    QCoro::Task<> _save(AppSettings::Changes changes, bool keepAtOnce);
    QString _t(const QString& key, const L10nParams& values = {}) const;

    Registry& _registry;
    std::optional<QString> _routeId;
    WorkstationDialogs _dialogs;
    std::array<QString, 11> _fields;
    QString _productId;
    std::optional<QString> _loadedId;
    QString _remoteId;
    std::optional<qint64> _createdAt;
    std::optional<QString> _storeConnectionId;
    double _weight = 0;
    QString _weightUnit = QStringLiteral("lb");
    QList<LocalMedia> _media;
    std::optional<AppSettings> _settings;
    std::optional<LocalProduct> _skuConflict;
    std::optional<QString> _skuConflictSku;
    SkuExistAction _skuAction = SkuExistAction::copy;
    bool _skuChecking = false;
    int _skuDebounce = 0;
    bool _includeVideo = false;
    bool _recording = false;
    bool _busy = false;
    QString _busyText;
    std::optional<double> _progress;
    std::optional<QString> _submitAlert;
    bool _submitAlertIsError = false;
    std::shared_ptr<ScaleService> _scale;
};

} // namespace tessivane
