#pragma once

#include "controllers/workstation/CurrentProduct.h"
#include "controllers/workstation/SkuConflicts.h"
#include "controllers/workstation/SubmitFlow.h"
#include "controllers/workstation/WorkstationCapture.h"
#include "core/L10n.h"
#include "data/StoreConnection.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

#include <memory>
#include <optional>

namespace tessivane {

// The workstation's current product, without widgets. It holds the draft the form edits and
// coordinates three parts: the SKU check (`SkuConflicts`), submitting (`SubmitFlow`) and the
// capture side (`WorkstationCapture`: camera settings, recording, the scale); itself it loads
// products, takes the media, clears the form, and runs the AI fill and remote brand creation. The
// screen binds its widgets to it; dialogs are asked through `setDialogs`.
class WorkstationController : public QObject {
    Q_OBJECT
public:
    // `routeId`: the product to open, or none for a new one.
    WorkstationController(Registry& registry, std::optional<QString> routeId,
                          QObject* parent = nullptr);

    void setDialogs(WorkstationDialogs dialogs) { _submit.setDialogs(std::move(dialogs)); }
    void setConflictAsker(EditConflictAsker ask) { _submit.setConflictAsker(std::move(ask)); }

    // The operator's language.
    L10n l10n() const;
    // The configured stores; none while the list loads (`storesChanged` follows).
    std::optional<QList<StoreConnection>> stores() const;
    // Starts work the form asked for that nobody awaits; a failure is a log line while
    // `context` exists.
    void run(QObject* context, QCoro::Task<> task);

    // Settings, the scale, the device announcement, then "Workstation ready" or the route's
    // product.
    QCoro::Task<> start();
    QCoro::Task<> loadSettings() { return _capture.loadSettings(); }
    // The route now names `id`: loaded unless it is the product already loaded.
    void setRouteId(const std::optional<QString>& id);

    // The form's texts; `edit` is the operator's change (a SKU change starts its check
    // 400 ms after the last one).
    QString text(FormField field) const { return _current.draft.text(field); }
    void edit(FormField field, const QString& text);

    const ProductDraft& draft() const { return _current.draft; }
    const QString& productId() const { return _current.draft.id; }
    const std::optional<QString>& loadedId() const { return _current.loadedId; }
    const QString& remoteId() const { return _current.draft.remoteId; }
    std::optional<qint64> createdAt() const { return _current.draft.createdAt; }
    // The stores to publish to, in the operator's order.
    const QStringList& storeIds() const { return _current.draft.storeIds; }
    double weight() const { return _current.draft.weight; }
    const QString& weightUnit() const { return _current.draft.weightUnit; }
    QString currency() const;
    const QList<LocalMedia>& media() const { return _current.draft.media; }
    // The photos and try-on images, or the videos, in order.
    QList<LocalMedia> images() const { return _current.draft.images(); }
    QList<LocalMedia> videos() const { return _current.draft.videos(); }
    const std::optional<AppSettings>& settings() const { return _capture.settings(); }
    bool recording() const { return _capture.recording(); }
    bool includeVideo() const { return _includeVideo; }
    bool skuConflictHeld() const { return _conflicts.held(); }
    const std::optional<LocalProduct>& skuConflict() const { return _conflicts.conflict(); }
    SkuExistAction skuAction() const { return _conflicts.action(); }
    bool skuChecking() const { return _conflicts.checking(); }
    // From the first step of a submit to its end, and while the AI fill runs.
    bool busy() const { return _submit.running() || _submit.activity().busy; }
    const QString& busyText() const { return _submit.activity().busyText; }
    std::optional<double> progress() const { return _submit.activity().progress; }
    const std::optional<QString>& submitAlert() const { return _submit.activity().alert; }
    bool submitAlertIsError() const { return _submit.activity().alertIsError; }
    // The result box tells of a publish job that Retry sends again.
    bool submitAlertRetryable() const { return _submit.activity().retryJobId.has_value(); }

    CaptureProps photoProps() const { return _capture.photoProps(); }
    CaptureProps videoProps() const { return _capture.videoProps(); }

    QCoro::Task<> loadProduct(QString id);
    QCoro::Task<> checkSkuConflict() { return _conflicts.check(); }
    void onSkuActionChanged(SkuExistAction action) { _conflicts.setAction(action); }
    // The operator's "Clear Form"; refused while busy.
    void clearForm();
    void clearImages();
    void onPhoto(const QString& path);
    void onVideo(const QString& path);
    void removeMedia(const QString& mediaId);
    void setRecording(bool recording) { _capture.setRecording(recording); }
    void setIncludeVideo(bool include);
    // The stores to publish to; none for "save locally only". Kept for the next product.
    void setStoreIds(const QStringList& ids);
    void applyLastScaleReading() { _capture.applyLastScaleReading(); }
    void applyScaleWeight(double pounds) { _capture.applyScaleWeight(pounds); }
    void dismissSubmitAlert() { _submit.dismissAlert(); }
    void retrySubmitAlert() { _submit.retryAlert(); }
    // Writes a line to the application log, at error level when `isError`.
    void log(const QString& message, bool isError);

    // Submit: validation, warnings, summary, SKU action, then the save that queues the
    // product for its stores.
    QCoro::Task<> publish() { return _submit.run(_includeVideo, currency()); }
    QCoro::Task<> saveLocal();
    QCoro::Task<> runAi();
    // Creates the brand on the chosen MARVU stores (nothing for other stores).
    QCoro::Task<> addBrand(QString name);

    // What the panels report.
    QCoro::Task<> photoCameraChosen(QString name) {
        return _capture.photoCameraChosen(std::move(name));
    }
    QCoro::Task<> videoCameraChosen(QString name) {
        return _capture.videoCameraChosen(std::move(name));
    }
    // A preset, rotation or the sound switch changed: saved, and kept at once.
    QCoro::Task<> saveAtOnce(AppSettings::Changes changes) {
        return _capture.saveAtOnce(std::move(changes));
    }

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
    void languageChanged();
    // The stores were added, changed or removed, or their list finished loading.
    void storesChanged();

private:
    // Says in the log when the media folder cannot be reached (a shared folder that is away).
    QCoro::Task<> _checkMediaFolder();
    void _forward(WorkstationPart& part);
    void _append(const QString& type, const QString& path);
    void _clearForm();
    // Another screen changed these products: a stored product keeps the remote id and creation
    // time the catalogue holds, so a later save never loses its listing.
    QCoro::Task<> _catalogChanged(QStringList productIds);
    QString _t(const QString& key, const L10nParams& values = {}) const;

    Registry& _registry;
    std::optional<QString> _routeId;
    CurrentProduct _current;
    bool _includeVideo = false;
    SkuConflicts _conflicts;
    SubmitFlow _submit;
    WorkstationCapture _capture;
};

} // namespace tessivane
