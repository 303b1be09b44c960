/*
 * Carries a change through the entries: invalidate drops a value, then notifyChanged announces the
 * key and invalidates those that read it.
 */
#include "providers/Registry.h"

namespace tessivane {

Registry::~Registry() {
    for (auto it = _order.rbegin(); it != _order.rend(); ++it) {
        _entries.value(*it)->dispose();
    }
}

void Ref::onDispose(std::function<void()> disposer) {
    _registry.addDisposer(_key, std::move(disposer));
}

void Registry::addDependant(const QString& key, const QString& dependant) {
    if (auto it = _entries.find(key); it != _entries.end()) {
        it.value()->dependants.insert(dependant);
    }
}

void Registry::addDisposer(const QString& key, std::function<void()> disposer) {
    if (auto it = _entries.find(key); it != _entries.end()) {
        it.value()->_disposers.push_back(std::move(disposer));
    }
}

void Registry::invalidate(const QString& key) {
    if (auto it = _entries.find(key); it != _entries.end()) {
        it.value()->drop();
    }
    // Runs even for a key without an entry, so listeners still hear of it.
    notifyChanged(key);
}

void Registry::notifyChanged(const QString& key) {
    QSet<QString> dependants;
    if (auto it = _entries.find(key); it != _entries.end()) {
        // Taken out before the signal: dependants added by a slot that reads again go into the
        // fresh set, not into this loop.
        dependants = std::exchange(it.value()->dependants, {});
    }
    emit changed(key);
    for (const QString& dependant : std::as_const(dependants)) {
        invalidate(dependant);
    }
}

} // namespace tessivane
