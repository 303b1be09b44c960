/*
 * Works out the entries the drop-down should have, compares them with those it shows, rewrites the
 * list only on a difference, and then selects the chosen store by its id.
 */
#include "features/shared/StoreChoices.h"

#include <QComboBox>
#include <QSignalBlocker>

#include <algorithm>

namespace tessivane {

bool showStoreChoices(QComboBox* box, const QList<StoreConnection>& stores,
                      const std::optional<QString>& chosen, const QString& noneLabel,
                      const QString& removedLabel) {
    // No choice and an empty id both stand for no store and count as known.
    const bool known = !chosen || chosen->isEmpty() ||
                       std::any_of(stores.begin(), stores.end(), [&](const StoreConnection& store) {
                           return store.id == *chosen;
                       });
    QList<std::pair<QString, QString>> entries{{noneLabel, QString()}};
    for (const StoreConnection& store : stores) {
        entries.append({store.choiceLabel(), store.id});
    }
    if (!known) {
        entries.append({removedLabel, *chosen});
    }
    // Keeps the box quiet until the function returns, so a refresh is not taken for a choice by
    // the operator.
    const QSignalBlocker quiet(box);
    bool same = box->count() == entries.size();
    for (int i = 0; same && i < box->count(); ++i) {
        same = box->itemText(i) == entries[i].first && box->itemData(i) == entries[i].second;
    }
    if (!same) {
        box->clear();
        for (const auto& [text, id] : entries) {
            box->addItem(text, id);
        }
    }
    // findData gives -1 when nothing matches; the max turns that into the first entry.
    box->setCurrentIndex(std::max(0, box->findData(chosen.value_or(QString()))));
    return known;
}

} // namespace tessivane
