#pragma once

#include <QWidget>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tessivane {

class CatalogueController;
class Registry;

// The settings' "Catalogue" section: the catalogue in use, "This computer" or "Shop server"
// (host, port, database, user, password, an optional CA file), and "Use this catalogue". Its
// behaviour is the controller's.
class CatalogueSection : public QWidget {
    Q_OBJECT
public:
    explicit CatalogueSection(Registry& registry, QWidget* parent = nullptr);

    CatalogueController& controller() const { return *_controller; }

private:
    void _relabel();
    void _use();

    Registry& _registry;
    CatalogueController* _controller;
    QLabel* _title;
    QLabel* _inUse;
    QButtonGroup* _where;
    QWidget* _serverFields;
    QList<std::pair<QLabel*, const char*>> _labels;
    QLineEdit* _host;
    QLineEdit* _port;
    QLineEdit* _database;
    QLineEdit* _user;
    QLineEdit* _password;
    QLineEdit* _caFile;
    QLineEdit* _mediaFolder;
    QLabel* _hint;
    QPushButton* _useButton;
};

} // namespace tessivane
