#pragma once

#include "core/L10n.h"
#include "data/LocalMedia.h"
#include "data/ProductFields.h"
#include "data/StoreConnection.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QWidget>

#include <array>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace tessivane {

class AttrDropdown;
class BrandRow;
class FormGroup;
class MediaCheck;
class ProductOptionsController;
class SkuConflictBox;
class StoreChecks;
class Spinner;
class SubmitAlertBox;
class UploadedFilesList;
class WorkstationController;
class WsActionButton;
class WsPanel;

// The product form of the workstation: the three media checks, the result box, the nine
// workflow buttons and every field of the current product, bound to the workstation's
// controller. Its option lists (categories, brands, sizes, colours) are its own.
class ProductFormCard : public QWidget {
    Q_OBJECT
public:
    explicit ProductFormCard(WorkstationController* workstation, QWidget* parent = nullptr);

    ProductOptionsController* options() const { return _options; }
    // The location code field, which the barcode scanner types into.
    QLineEdit* scanField() const { return _location; }
    QLineEdit* skuField() const { return _sku; }
    // Redraws from the workstation.
    void refresh();
    // A scanned code: a location code or a printed location label's value goes to the location
    // field, anything else to the SKU field, replacing what stood there. From a scan field the
    // keyboard moves on to the other one with its text selected; elsewhere it stays put.
    void takeScan(const QString& code);

signals:
    void photoRequested();
    void importPhotoRequested();
    void recordRequested();
    void importVideoRequested();
    void previewRequested(const tessivane::LocalMedia& medium);
    // An option list closed: the keyboard goes back to the scan field.
    void optionListClosed();

private:
    QWidget* _buildActions();
    QWidget* _buildFields();
    // The input of one row of the field table.
    QWidget* _buildField(const ProductField& row);
    void _bindText(QLineEdit* edit, FormField field);
    void _writeFields();
    void _refreshStores();
    void _confirmBrand(const QString& typed);
    void _relabel();

    WorkstationController* _workstation;
    ProductOptionsController* _options;
    L10n _l10n;
    QList<StoreConnection> _stores;
    bool _storesKnown = false;
    WsPanel* _panel;
    MediaCheck* _includeImage;
    MediaCheck* _includeVideo;
    MediaCheck* _recordAudio;
    SubmitAlertBox* _alert;
    std::array<WsActionButton*, 9> _actions{};
    // The inputs of the field table's rows, by kind.
    QMap<FormField, QLineEdit*> _lines;
    QMap<FormField, QPlainTextEdit*> _multilines;
    QMap<FormField, AttrDropdown*> _choices;
    QMap<FormField, FormGroup*> _fieldGroups;
    QLineEdit* _sku = nullptr;
    QLineEdit* _location = nullptr;
    Spinner* _skuSpinner = nullptr;
    QLabel* _skuChecking = nullptr;
    SkuConflictBox* _conflictBox = nullptr;
    QLabel* _weight = nullptr;
    QLabel* _weightDetail = nullptr;
    BrandRow* _brandRow = nullptr;
    StoreChecks* _store = nullptr;
    UploadedFilesList* _files;
    QList<std::pair<FormGroup*, QString>> _groups;
    FormGroup* _weightDetailGroup = nullptr;
    // The store whose marketplace lists were asked for last.
    QStringList _catalogStoreIds;
    bool _catalogAsked = false;
};

} // namespace tessivane
