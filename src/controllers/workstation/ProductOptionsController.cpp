/*
 * Merges names from the preference store, the operator and the marketplace into lists that start
 * out built in. Each merge goes through addAll, which skips what is there and appends the rest, so
 * entries already listed do not move. loadCustomBrands belongs before addBrand, because storing a
 * brand replaces the whole saved list with what is in memory.
 */
#include "controllers/workstation/ProductOptionsController.h"

#include "core/BuiltInOptions.h"
#include "core/Json.h"
#include "core/LocalPrefs.h"
#include "services/MarvuLookup.h"

#include <QPointer>

#include <algorithm>

namespace tessivane {

namespace {

const QString kCustomBrandsKey = QStringLiteral("tessivane.custom_brands");

// Appends what the list does not hold yet; true when anything was added.
bool addAll(QStringList& list, const QStringList& more) {
    // The comparison is exact, so "Acme" and "acme" are two entries; adding {"B", "C"} to {"A",
    // "B"} gives {"A", "B", "C"} and true.
    bool added = false;
    for (const QString& text : more) {
        if (!list.contains(text)) {
            list.append(text);
            added = true;
        }
    }
    return added;
}

} // namespace

ProductOptionsController::ProductOptionsController(QObject* parent)
    : QObject(parent)
    , _categories(builtInCategories())
    , _brands(builtInBrands())
    , _sizes(builtInSizes())
    , _colors(builtInColors()) {}

void ProductOptionsController::loadCustomBrands() {
    try {
        const auto stored = LocalPrefs::instance().read(kCustomBrandsKey);
        if (!stored || stored->isEmpty()) {
            return;
        }
        const Json list = parseJson(stored->toUtf8());
        if (!list.is_array()) {
            return;
        }
        QStringList names;
        for (const Json& entry : list) {
            // An entry that yields no text is skipped, and the rest of the list still counts.
            if (const QString name = jsonText(entry); !name.isEmpty()) {
                names.append(name);
            }
        }
        if (addAll(_brands, names)) {
            emit optionsChanged();
        }
    } catch (const std::exception&) {
        // Unreadable preferences leave the built-in brands.
    }
}

QString ProductOptionsController::addBrand(const QString& name) {
    QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        return {};
    }
    // A name already in the list changes nothing there, but it is still returned and the signal
    // still goes out.
    addAll(_brands, {trimmed});
    _persistCustomBrands();
    emit optionsChanged();
    return trimmed;
}

void ProductOptionsController::_persistCustomBrands() {
    QStringList custom;
    // What is stored is the difference to the built-in list, so built-in names do not end up in
    // the preferences.
    std::copy_if(_brands.begin(), _brands.end(), std::back_inserter(custom),
                 [](const QString& brand) { return !builtInBrands().contains(brand); });
    std::sort(custom.begin(), custom.end());
    Json list = Json::array();
    for (const QString& brand : custom) {
        list.push_back(brand);
    }
    LocalPrefs::instance().write(kCustomBrandsKey, QString::fromStdString(list.dump()));
}

// Both lists are taken by value, so the iterators into them stay valid across each wait.
QCoro::Task<> ProductOptionsController::refreshMarvuCatalog(QStringList storeIds,
                                                            QList<StoreConnection> stores) {
    const QPointer<ProductOptionsController> self(this);
    for (const QString& storeId : std::as_const(storeIds)) {
        const auto store = std::find_if(stores.begin(), stores.end(),
                                        [&](const StoreConnection& s) { return s.id == storeId; });
        if (store == stores.end()) {
            continue;
        }
        std::optional<MarvuOptions> options;
        try {
            auto fetching = fetchMarvuOptions(*store);
            options = co_await fetching;
        } catch (...) {
            // One store's failure moves on to the next; whatever earlier stores added stays.
            continue;
        }
        // Tested after the wait and before members are used, since the controller may be gone by
        // then.
        if (!self) {
            co_return;
        }
        if (!options) {
            continue;
        }
        addAll(_categories, options->categories);
        addAll(_brands, options->brands);
        addAll(_sizes, options->sizes);
        addAll(_colors, options->colors);
        emit optionsChanged();
    }
}

QStringList ProductOptionsController::optionsFor(FormField field) const {
    switch (field) {
    case FormField::category:
        return _categories;
    case FormField::brand:
        return _brands;
    case FormField::size:
        return _sizes;
    case FormField::color:
        return _colors;
    default:
        return {};
    }
}

} // namespace tessivane
