#pragma once

#include "data/LocalMedia.h"
#include "features/workstation/widgets/CapturePanelController.h"
#include "services/AppSettings.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

#include <optional>

namespace tessivane {

class Registry;

// The workstation's current product and settings, without widgets: the media the capture
// panels add, the properties each capture panel is given, and the settings the panels change
// (saved, and for presets, rotations and sound kept at once so the panels see them before the
// settings reload).
class WorkstationController : public QObject {
    Q_OBJECT
public:
    explicit WorkstationController(Registry& registry, QObject* parent = nullptr);

    // Loads the settings (again after every change) and announces them.
    QCoro::Task<> loadSettings();

    const QString& productId() const { return _productId; }
    const QList<LocalMedia>& media() const { return _media; }
    // The photos and try-on images, or the videos, in order.
    QList<LocalMedia> images() const;
    QList<LocalMedia> videos() const;
    const std::optional<AppSettings>& settings() const { return _settings; }
    bool recording() const { return _recording; }

    CaptureProps photoProps() const;
    CaptureProps videoProps() const;

    void onPhoto(const QString& path);
    void onVideo(const QString& path);
    void removeMedia(const QString& mediaId);
    // Empties the product's media (the files stay on disk).
    void clearImages();
    void setRecording(bool recording);
    // Writes a line to the application log, at error level when `isError`.
    void log(const QString& message, bool isError);

    // What the panels report.
    QCoro::Task<> photoCameraChosen(QString name);
    QCoro::Task<> videoCameraChosen(QString name);
    // A preset or rotation changed in a panel's header: saved, and kept at once.
    QCoro::Task<> saveAtOnce(AppSettings::Changes changes);

signals:
    void mediaChanged();
    // The settings, a camera epoch or the recording flag changed: the panels are given new
    // properties.
    void propsChanged();

private:
    void _append(const QString& type, const QString& path);
    QCoro::Task<> _save(AppSettings::Changes changes, bool keepAtOnce);

    Registry& _registry;
    QString _productId;
    QList<LocalMedia> _media;
    std::optional<AppSettings> _settings;
    bool _recording = false;
};

} // namespace tessivane
