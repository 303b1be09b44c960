#pragma once

#include <QCoroTask>
#include <QWidget>

class QLabel;
class QPushButton;

namespace tessivane {

class AboutController;
class Registry;
class Spinner;

// The "About" popup: the product's name and version, what it does, the manual update check
// and a link to the vendor's web site.
class AboutPanel : public QWidget {
    Q_OBJECT
public:
    explicit AboutPanel(Registry& registry, QWidget* parent = nullptr);

    AboutController& controller() const { return *_controller; }

private:
    void _relabel();
    void _checkUpdate();

    Registry& _registry;
    AboutController* _controller;
    QLabel* _version;
    QLabel* _description;
    QLabel* _shopifyApi;
    QPushButton* _check;
    Spinner* _spinner;
    QPushButton* _web;
};

// Opens the panel in a popup as tall as its content; completes when it closes.
QCoro::Task<> showAboutPopup(QWidget* context, Registry& registry);

} // namespace tessivane
