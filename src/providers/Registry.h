#pragma once

#include "core/SharedResult.h"
#include "providers/Provider.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>
#include <type_traits>
#include <vector>

namespace tessivane {

class Registry;

// Handed to an entry's build. Reading another entry through it makes the entry being built
// follow that one: when it changes, this entry is invalidated too.
class Ref {
public:
    Ref(Registry& registry, QString key)
        : _registry(registry)
        , _key(std::move(key)) {}

    template <typename T> T watch(const Provider<T>& provider);
    template <typename T> AsyncValue<T> watchState(const AsyncProvider<T>& provider);
    template <typename T> QCoro::Task<T> watchFuture(const AsyncProvider<T>& provider);
    // Runs when the entry's value is thrown away (invalidation or the registry's end).
    void onDispose(std::function<void()> disposer);

    Registry& registry() { return _registry; }

private:
    Registry& _registry;
    QString _key;
};

// The process-wide set of shared services and values. Entries are built on first read and
// kept; invalidate() throws a value away (dependants follow) and the next read rebuilds it.
// `changed` is emitted for every entry whose value changed or was thrown away.
class Registry : public QObject {
    Q_OBJECT
public:
    Registry() = default;
    ~Registry() override;

    template <typename T> T read(const Provider<T>& provider) {
        auto& entry = entryFor<SyncEntry<T>>(provider.key);
        if (!entry.value) {
            Ref ref(*this, provider.key);
            entry.value.emplace(buildOf(provider)(ref));
        }
        return *entry.value;
    }

    // Replaces the value of a synchronous entry (a counter, a test's signed-in user).
    template <typename T> void set(const Provider<T>& provider, T value) {
        auto& entry = entryFor<SyncEntry<T>>(provider.key);
        entry.dispose();
        entry.value.emplace(std::move(value));
        notifyChanged(provider.key);
    }

    template <typename T> AsyncValue<T> state(const AsyncProvider<T>& provider) {
        auto& entry = startIfIdle(provider);
        AsyncValue<T> current;
        switch (entry.result.state()) {
        case SharedResult<T>::State::value:
            current.state = AsyncValue<T>::State::value;
            current.value = entry.result.value();
            break;
        case SharedResult<T>::State::error:
            current.state = AsyncValue<T>::State::error;
            current.error = entry.result.error();
            break;
        default:
            break;
        }
        return current;
    }

    // Completes with the entry's value, sharing one build among all concurrent readers; an entry
    // invalidated after it settled and before this reader ran is built again.
    template <typename T> QCoro::Task<T> future(const AsyncProvider<T>& provider) {
        for (;;) {
            auto waiting = startIfIdle(provider).result.settled();
            std::optional<T> value = co_await waiting;
            if (value) {
                co_return std::move(*value);
            }
        }
    }

    void invalidate(const QString& key);
    template <typename P> void invalidate(const P& provider) { invalidate(provider.key); }

    // Builds an entry with `build` instead of its own (tests, command line).
    template <typename T>
    void overrideWith(const Provider<T>& provider,
                      std::type_identity_t<std::function<T(Ref&)>> build) {
        _overrides[provider.key] = std::make_shared<std::function<T(Ref&)>>(std::move(build));
    }
    template <typename T>
    void overrideWith(const AsyncProvider<T>& provider,
                      std::type_identity_t<std::function<QCoro::Task<T>(Ref&)>> build) {
        _overrides[provider.key] =
            std::make_shared<std::function<QCoro::Task<T>(Ref&)>>(std::move(build));
    }

signals:
    void changed(const QString& key);

private:
    friend class Ref;

    struct Entry {
        virtual ~Entry() = default;
        virtual void drop() = 0;
        void dispose() {
            auto disposers = std::move(_disposers);
            _disposers.clear();
            for (auto it = disposers.rbegin(); it != disposers.rend(); ++it) {
                (*it)();
            }
        }
        QSet<QString> dependants;
        std::vector<std::function<void()>> _disposers;
    };

    template <typename T> struct SyncEntry : Entry {
        std::optional<T> value;
        void drop() override {
            dispose();
            value.reset();
        }
    };

    template <typename T> struct AsyncEntry : Entry {
        SharedResult<T> result;
        std::function<QCoro::Task<T>()> starter;
        bool announcing = false;
        // A build in progress is restarted at once, so readers already waiting get the new value.
        void drop() override {
            dispose();
            if (result.state() == SharedResult<T>::State::loading) {
                result.start(starter);
            } else {
                result.reset();
            }
        }
    };

    template <typename E> E& entryFor(const QString& key) {
        auto it = _entries.find(key);
        if (it == _entries.end()) {
            it = _entries.insert(key, std::make_shared<E>());
            _order.push_back(key);
        }
        return static_cast<E&>(*it.value());
    }

    template <typename T> std::function<T(Ref&)> buildOf(const Provider<T>& provider) const {
        if (auto o = _overrides.value(provider.key)) {
            return *std::static_pointer_cast<std::function<T(Ref&)>>(o);
        }
        return provider.build;
    }

    template <typename T>
    std::function<QCoro::Task<T>(Ref&)> buildOf(const AsyncProvider<T>& provider) const {
        if (auto o = _overrides.value(provider.key)) {
            return *std::static_pointer_cast<std::function<QCoro::Task<T>(Ref&)>>(o);
        }
        return provider.build;
    }

    template <typename T> AsyncEntry<T>& startIfIdle(const AsyncProvider<T>& provider) {
        auto& entry = entryFor<AsyncEntry<T>>(provider.key);
        if (entry.result.state() == SharedResult<T>::State::idle) {
            const QString key = provider.key;
            if (!entry.announcing) {
                entry.announcing = true;
                connect(entry.result.notifier(), &SettledSignal::settled, this,
                        [this, key] { notifyChanged(key); });
            }
            entry.starter = [this, key, build = buildOf(provider)]() -> QCoro::Task<T> {
                Ref ref(*this, key);
                auto building = build(ref);
                co_return co_await building;
            };
            entry.result.start(entry.starter);
        }
        return entry;
    }

    void addDependant(const QString& key, const QString& dependant);
    void addDisposer(const QString& key, std::function<void()> disposer);
    // Throws away the dependants of `key` (recursively) and announces `key` and each of them.
    void notifyChanged(const QString& key);

    QHash<QString, std::shared_ptr<Entry>> _entries;
    std::vector<QString> _order;
    QHash<QString, std::shared_ptr<void>> _overrides;
};

template <typename T> T Ref::watch(const Provider<T>& provider) {
    T value = _registry.read(provider);
    _registry.addDependant(provider.key, _key);
    return value;
}

template <typename T> AsyncValue<T> Ref::watchState(const AsyncProvider<T>& provider) {
    AsyncValue<T> value = _registry.state(provider);
    _registry.addDependant(provider.key, _key);
    return value;
}

template <typename T> QCoro::Task<T> Ref::watchFuture(const AsyncProvider<T>& provider) {
    // Tasks start at once, so the entry exists before the dependency is recorded.
    QCoro::Task<T> pending = _registry.future(provider);
    _registry.addDependant(provider.key, _key);
    return pending;
}

} // namespace tessivane
