#pragma once

#include "controllers/products/ProductEditController.h"
#include "data/StoreConnection.h"

#include <QList>
#include <QMap>
#include <QWidget>

#include <optional>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tessivane {

class ListingRows;
class Registry;
class Spinner;
class StoreChecks;

// The plain product form at "/products/new" and "/products/:id": photos from files, AI and
// try-on, the stores to publish to, every text, the weight from the page's own scale, save and
// publish, and the product's listings with "End listing".
class ProductEditScreen : public QWidget {
    Q_OBJECT
public:
    ProductEditScreen(Registry& registry, std::optional<QString> id, QWidget* parent = nullptr);

    ProductEditController* controller() const { return _controller; }
    QLineEdit* field(FormField which) const;
    QPlainTextEdit* descriptionField() const { return _description; }
    StoreChecks* storeChecks() const { return _store; }
    ListingRows* listingRows() const { return _listings; }
    QComboBox* portBox() const { return _port; }
    QPushButton* saveButton() const { return _save; }
    QPushButton* publishButton() const { return _publish; }
    QPushButton* connectButton() const { return _connect; }
    QLabel* titleLabel() const { return _title; }
    QLabel* weightLine() const { return _weightLine; }
    QWidget* form() const { return _form; }

private:
    void _relabel();
    void _redraw();
    void _copyFields();
    void _rebuildStrip();
    void _loadStores();
    void _refreshPorts();
    QCoro::Task<> _pickPhoto();

    Registry& _registry;
    ProductEditController* _controller;
    QWidget* _form;
    QLabel* _title;
    Spinner* _spinner;
    QLabel* _busyLabel;
    QPushButton* _photo;
    QPushButton* _ai;
    QPushButton* _tryOn;
    QWidget* _strip;
    QHBoxLayout* _stripLayout;
    StoreChecks* _store;
    ListingRows* _listings;
    // The stores, once known.
    std::optional<QList<StoreConnection>> _stores;
    // The one-line inputs of the field table's rows.
    QMap<FormField, QLineEdit*> _fields;
    QPlainTextEdit* _description;
    QList<QPair<QLabel*, QString>> _labels;
    QLabel* _weightLine;
    QWidget* _scaleRow;
    QLabel* _noPorts;
    QComboBox* _port;
    QPushButton* _connect;
    QPushButton* _disconnect;
    QComboBox* _unit;
    QPushButton* _save;
    QPushButton* _publish;
    QPushButton* _soldHere;
    QStringList _shownPorts;
};

} // namespace tessivane
