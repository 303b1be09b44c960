#pragma once

#include <QCoroTask>
#include <QWidget>

class QButtonGroup;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tessivane {

class Registry;
class StoreSetupController;
class WsActionButton;

// The "Store connections" popup: the stored connections with a delete button each, and the
// form for a new one (platform, name, address, key, secret) with "Test & save". Its
// behaviour is the controller's.
class StoreSetupPanel : public QWidget {
    Q_OBJECT
public:
    explicit StoreSetupPanel(Registry& registry, QWidget* parent = nullptr);

    StoreSetupController& controller() const { return *_controller; }

private:
    void _showStores();
    void _relabel();
    void _testAndSave();
    void _clearForm();

    Registry& _registry;
    StoreSetupController* _controller;
    QWidget* _list;
    QFrame* _divider;
    QButtonGroup* _platforms;
    // Shopify: an app's client credentials (0) or a fixed access token (1).
    QButtonGroup* _shopifyLogin;
    QWidget* _shopifyLoginRow;
    QLabel* _nameLabel;
    QLineEdit* _name;
    QLabel* _urlLabel;
    QLineEdit* _url;
    QLabel* _keyLabel;
    QLineEdit* _key;
    QLabel* _secretLabel;
    QLineEdit* _secret;
    QLabel* _wpUserLabel;
    QLineEdit* _wpUser;
    QLabel* _wpPasswordLabel;
    QLineEdit* _wpPassword;
    QLabel* _hint;
    WsActionButton* _save;
    QPushButton* _syncNow;
};

// Opens the panel in the standard popup; completes when the popup closes.
QCoro::Task<> showStoreSetupPopup(QWidget* context, Registry& registry);

} // namespace tessivane
