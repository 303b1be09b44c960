#pragma once

#include "core/L10n.h"
#include "data/LocalMedia.h"
#include "data/StoreConnection.h"

#include <QCoroTask>
#include <QList>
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
class Registry;
class SkuConflictBox;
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
    ProductFormCard(Registry& registry, WorkstationController* workstation,
                    QWidget* parent = nullptr);

    ProductOptionsController* options() const { return _options; }
    // The location code field, which the barcode scanner types into.
    QLineEdit* scanField() const { return _location; }
    QLineEdit* skuField() const { return _sku; }
    // Redraws from the workstation.
    void refresh();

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
    void _bindText(QLineEdit* edit, int field);
    void _writeFields();
    void _refreshStores();
    void _confirmBrand(const QString& typed);
    void _relabel();

    Registry& _registry;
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
    QLineEdit* _sku;
    Spinner* _skuSpinner;
    QLabel* _skuChecking;
    SkuConflictBox* _conflictBox;
    QLineEdit* _location;
    QLineEdit* _titleField;
    QPlainTextEdit* _description;
    QLabel* _weight;
    QLabel* _weightDetail;
    QLineEdit* _price;
    QLineEdit* _msrp;
    QLineEdit* _stock;
    AttrDropdown* _category;
    BrandRow* _brandRow;
    AttrDropdown* _brand;
    AttrDropdown* _size;
    AttrDropdown* _color;
    AttrDropdown* _store;
    UploadedFilesList* _files;
    QList<std::pair<FormGroup*, QString>> _groups;
    FormGroup* _weightDetailGroup = nullptr;
    FormGroup* _priceGroup = nullptr;
    FormGroup* _msrpGroup = nullptr;
    // The store whose marketplace lists were asked for last.
    std::optional<QString> _catalogStoreId;
    bool _catalogAsked = false;
};

} // namespace tessivane
