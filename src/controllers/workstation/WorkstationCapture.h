#pragma once

#include "controllers/capture/CapturePanelController.h"
#include "controllers/workstation/WorkstationPart.h"
#include "services/AppSettings.h"

#include <QCoroTask>

#include <memory>
#include <optional>

namespace tessivane {

class ScaleService;

// The capture side of the workstation: the settings the photo and video panels read and
// change (cameras, presets, rotation, sound), the recording flag, the properties each panel
// is rebuilt with, and the shared scale whose readings weigh the current product.
class WorkstationCapture : public WorkstationPart {
    Q_OBJECT
public:
    WorkstationCapture(Registry& registry, CurrentProduct& current);

    const std::optional<AppSettings>& settings() const { return _settings; }
    // Loads the settings (again after every change) and announces them.
    QCoro::Task<> loadSettings();

    bool recording() const { return _recording; }
    void setRecording(bool recording);
    CaptureProps photoProps() const;
    CaptureProps videoProps() const;

    // Follows the shared scale with the loaded settings (threshold, auto-connect, log lines).
    void attachScale();
    // A net reading in pounds, in the product's unit.
    void applyScaleWeight(double pounds);
    void applyLastScaleReading();

    QCoro::Task<> photoCameraChosen(QString name);
    QCoro::Task<> videoCameraChosen(QString name);
    // A preset, rotation or the sound switch changed: saved, and kept at once.
    QCoro::Task<> saveAtOnce(AppSettings::Changes changes);

signals:
    // The settings, a camera epoch or the recording flag changed: the panels are given new
    // properties.
    void propsChanged();

private:
    QCoro::Task<> _save(AppSettings::Changes changes, bool keepAtOnce);

    std::optional<AppSettings> _settings;
    bool _recording = false;
    std::shared_ptr<ScaleService> _scale;
};

} // namespace tessivane
