/*
 * Keeps a row of tick boxes in step with a choice that its owner holds. The owner passes stores
 * and chosen ids to setStores, which rebuilds the boxes if the entries differ and then sets every
 * tick. A click only emits the wanted list, so a tick moves once the owner calls setStores again.
 */
#include "features/shared/StoreChecks.h"

#include "theme/FlowLayout.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalBlocker>

namespace tessivane {

StoreChecks::StoreChecks(QWidget* parent)
    : QWidget(parent)
    , _empty(new QLabel()) {
    auto* flow = new FlowLayout(this, 12);
    flow->setContentsMargins(0, 0, 0, 0);
    _empty->setProperty("role", "hint");
    _empty->setObjectName(QStringLiteral("storeChoiceEmpty"));
    flow->addWidget(_empty);
}

void StoreChecks::setStores(const QList<StoreConnection>& stores, const QStringList& chosen,
                            const QString& removedLabel, const QString& emptyText) {
    QList<std::pair<QString, QString>> entries;
    for (const StoreConnection& store : stores) {
        entries.append({store.id, store.choiceLabel()});
    }
    for (const QString& id : chosen) {
        if (std::none_of(stores.begin(), stores.end(),
                         [&](const StoreConnection& store) { return store.id == id; })) {
            entries.append({id, removedLabel});
        }
    }
    // Ids and labels are both compared, so a renamed store also rebuilds the boxes; otherwise they
    // survive and keep the keyboard focus.
    if (entries != _entries) {
        _rebuild(entries);
    }
    _chosen = chosen;
    for (QCheckBox* box : std::as_const(_boxes)) {
        const QSignalBlocker quiet(box);
        box->setChecked(chosen.contains(box->property("storeId").toString()));
    }
    _empty->setText(emptyText);
    _empty->setVisible(entries.isEmpty());
}

void StoreChecks::_rebuild(const QList<std::pair<QString, QString>>& entries) {
    qDeleteAll(_boxes);
    _boxes.clear();
    _entries = entries;
    for (const auto& [id, label] : entries) {
        auto* box = new QCheckBox(label);
        box->setObjectName(QStringLiteral("store:") + id);
        box->setProperty("storeId", id);
        box->setProperty("role", "mediaCheck");
        box->setAccessibleName(label);
        box->setFocusPolicy(Qt::TabFocus);
        layout()->addWidget(box);
        _boxes.append(box);
        connect(box, &QCheckBox::clicked, this, [this, box, id = id](bool checked) {
            // The box follows the owner's answer, not the click.
            {
                // The click has already toggled the box, so it is put back with its signals
                // blocked.
                const QSignalBlocker quiet(box);
                box->setChecked(!checked);
            }
            QStringList wanted = _chosen;
            // With [a, b] chosen, ticking c asks for [a, b, c] and unticking a asks for [b];
            // removing first keeps an id from appearing twice.
            wanted.removeAll(id);
            if (checked) {
                wanted.append(id);
            }
            emit chosenChanged(wanted);
        });
    }
}

} // namespace tessivane
