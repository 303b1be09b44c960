#pragma once

#include "data/ProductFields.h"
#include "data/StoreConnection.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QStringList>

#include <optional>

namespace tessivane {

// The form's option lists: categories, brands, sizes and colours. Each starts from the built-in
// list and only grows (first insertion keeps its place): the operator's own brands (kept in
// the preference store), and, for a MARVU store, the marketplace's catalogue.
class ProductOptionsController : public QObject {
    Q_OBJECT
public:
    explicit ProductOptionsController(QObject* parent = nullptr);

    const QStringList& categories() const { return _categories; }
    const QStringList& brands() const { return _brands; }
    const QStringList& sizes() const { return _sizes; }
    const QStringList& colors() const { return _colors; }
    // The list a choice field of the form picks from; empty for a field without one.
    QStringList optionsFor(FormField field) const;

    // Adds the stored custom brands; a value that is not a JSON list is ignored.
    void loadCustomBrands();
    // Adds the brand the operator confirmed and stores the custom brands; returns the trimmed
    // name, empty (and nothing changes) when it is blank.
    QString addBrand(const QString& name);
    // For each chosen MARVU store, adds its categories, brands, sizes and colours; a store that
    // fails leaves the lists as they are.
    QCoro::Task<> refreshMarvuCatalog(QStringList storeIds, QList<StoreConnection> stores);

signals:
    void optionsChanged();

private:
    void _persistCustomBrands();

    QStringList _categories;
    QStringList _brands;
    QStringList _sizes;
    QStringList _colors;
};

} // namespace tessivane
