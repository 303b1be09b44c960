#pragma once

#include <QCoroTask>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QStackedLayout;

namespace tessivane {

class CameraSettingsController;
class Registry;

// The "Camera settings" popup: which camera the photo panel and which the video panel use,
// each with its status, the resolution in force and the number of cameras found.
class CameraSettingsPanel : public QWidget {
    Q_OBJECT
public:
    explicit CameraSettingsPanel(Registry& registry, QWidget* parent = nullptr);

    CameraSettingsController* controller() const { return _controller; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Section {
        QLabel* title;
        QLabel* caption;
        QComboBox* cameras;
        QPushButton* refresh;
        QLabel* statusLabel;
        QLabel* status;
        QLabel* resolutionLabel;
        QLabel* resolution;
        QLabel* count;
    };

    Section _section(bool video, QWidget* parent);
    void _refresh();
    void _fill(Section& section, bool video);

    Registry& _registry;
    CameraSettingsController* _controller;
    QStackedLayout* _stack;
    QLabel* _error;
    QWidget* _applying;
    QLabel* _applyingText;
    QLabel* _hint;
    Section _photo;
    Section _video;
    bool _started = false;
};

// Opens the panel as the popup "Camera settings" and completes when it closes.
QCoro::Task<> showCameraSettingsPopup(QWidget* context, Registry& registry);

} // namespace tessivane
