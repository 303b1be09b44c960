#pragma once

#include "controllers/settings/SettingsController.h"

#include <QCoroTask>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;

namespace tessivane {

class Registry;
class Spinner;
class ToggleSwitch;

// The "Settings" popup: capture and scale numbers, photo and video presets, audio, the two
// languages, weight unit and currency, and automatic update downloads, saved together. Device
// settings (cameras, rotations, serial port) pass through unchanged.
class SettingsPanel : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPanel(Registry& registry, QWidget* parent = nullptr);

    SettingsController& controller() const { return *_controller; }
    // What the fields hold now.
    const SettingsForm& form() const { return _form; }

private:
    void _showLoadState();
    void _copyLoaded();
    void _showForm();
    void _relabel();
    void _save();

    Registry& _registry;
    SettingsController* _controller;
    SettingsForm _form;
    bool _copied = false;
    QStackedLayout* _stack;
    Spinner* _spinner;
    QLabel* _loadError;
    QWidget* _content;
    QList<std::pair<QLabel*, const char*>> _texts;
    QLineEdit* _threshold;
    QLineEdit* _photoLimit;
    QLineEdit* _recording;
    QLineEdit* _salesSync;
    QComboBox* _photoRes;
    QComboBox* _videoRes;
    ToggleSwitch* _recordAudio;
    QComboBox* _aiLang;
    QComboBox* _language;
    QComboBox* _weightUnit;
    QComboBox* _currency;
    ToggleSwitch* _autoDownload;
    QPushButton* _saveButton;
};

// Opens the panel in the standard popup; completes when the popup closes.
QCoro::Task<> showSettingsPopup(QWidget* context, Registry& registry);

} // namespace tessivane
