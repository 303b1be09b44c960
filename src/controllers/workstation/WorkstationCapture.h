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
    // A change of the net weight the scale reported, in pounds: the product's weight in its
    // unit. A weight that came with a loaded product gives way only when something is on the
    // scale (see CurrentProduct::weightHeld).
    void applyScaleWeight(double pounds);
    // "4: Weighing": the latest reading, whatever the product's weight came from.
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
    void _setWeight(double pounds);
    // Every reading of the scale: followed unless a loaded product's weight is held.
    void _followScale(double pounds);

    std::optional<AppSettings> _settings;
    bool _recording = false;
    std::shared_ptr<ScaleService> _scale;
};

} // namespace tessivane
