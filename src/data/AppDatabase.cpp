#include "data/AppDatabase.h"

#include "core/platform/SystemKeyStore.h"
#include "data/CredentialCipher.h"
#include "data/DatabaseSchema.h"
#include "data/DatabaseThread.h"
#include "data/sqlite/SqliteDatabase.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace tessivane {

namespace {

// SQLite accepts at most 32766 bound parameters in one statement.
constexpr qsizetype kMaxIdsPerQuery = 32000;

const QString kSelectStores =
    QStringLiteral("SELECT * FROM store_connections ORDER BY created_at DESC");
const QString kSelectStore = QStringLiteral("SELECT * FROM store_connections WHERE id = ?");
const QString kInsertStore =
    QStringLiteral("INSERT INTO store_connections (id, platform, label, base_url, "
                   "credentials_json, created_at) VALUES (?, ?, ?, ?, ?, ?)");
const QString kSkuQuery =
    QStringLiteral("SELECT * FROM products WHERE sku = ? ORDER BY updated_at DESC LIMIT 1");
const QString kSkuExcludingQuery = QStringLiteral(
    "SELECT * FROM products WHERE sku = ? AND id != ? ORDER BY updated_at DESC LIMIT 1");
const QString kUpsertProduct = QStringLiteral(
    "INSERT OR REPLACE INTO products (id, store_connection_id, sku, location_code, title, "
    "description, price, msrp, weight, weight_unit, category, brand, size, color, stock, "
    "status, remote_id, last_error, created_at, updated_at) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
const QString kInsertMedia =
    QStringLiteral("INSERT OR REPLACE INTO media (id, product_id, type, local_path, remote_url, "
                   "sort_order) VALUES (?, ?, ?, ?, ?, ?)");
const QString kFirstThumb = QStringLiteral(
    "SELECT local_path FROM media WHERE product_id = ? AND type IN ('photo', 'tryon') "
    "ORDER BY sort_order ASC LIMIT 1");

QVariant nullable(const std::optional<QString>& value) {
    return value ? QVariant(*value) : QVariant();
}

std::optional<LocalProduct> findBySku(SqliteDatabase& db, const QString& trimmedSku,
                                      const std::optional<QString>& excludeId) {
    const bool exclude = excludeId && !excludeId->isEmpty();
    auto stmt = db.prepare(exclude ? kSkuExcludingQuery : kSkuQuery);
    stmt->bindAll(exclude ? QVariantList{trimmedSku, *excludeId} : QVariantList{trimmedSku});
    if (!stmt->step()) {
        return std::nullopt;
    }
    return LocalProduct::fromRow(*stmt);
}

void insertMediaRow(SqliteDatabase& db, const LocalMedia& m) {
    db.prepare(kInsertMedia)
        ->bindAll({m.id, m.productId, m.type, m.localPath, m.remoteUrl, m.sortOrder})
        .run();
}

std::optional<QString> firstThumb(SqliteDatabase& db, const QString& productId) {
    auto stmt = db.prepare(kFirstThumb);
    stmt->bindAll({productId});
    if (!stmt->step()) {
        return std::nullopt;
    }
    const QVariant path = stmt->valueAt(0);
    return path.isNull() ? std::nullopt : std::optional<QString>(path.toString());
}

// The WHERE conditions shared by listProducts and countProducts.
struct ProductFilter {
    QString where;
    QVariantList bindings;

    ProductFilter(const std::optional<QString>& query, std::optional<qint64> updatedAfterMs) {
        QStringList conditions;
        const QString trimmed = query ? query->trimmed() : QString();
        if (!trimmed.isEmpty()) {
            conditions << QStringLiteral("(title LIKE ? OR sku LIKE ?)");
            const QString pattern = QLatin1Char('%') + trimmed + QLatin1Char('%');
            bindings << pattern << pattern;
        }
        if (updatedAfterMs) {
            conditions << QStringLiteral("updated_at >= ?");
            bindings << *updatedAfterMs;
        }
        if (!conditions.isEmpty()) {
            where = QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
        }
    }
};

template <typename Record>
std::optional<Record> firstRow(SqliteDatabase& db, const QString& sql,
                               const QVariantList& bindings) {
    auto stmt = db.prepare(sql);
    stmt->bindAll(bindings);
    if (!stmt->step()) {
        return std::nullopt;
    }
    return Record::fromRow(*stmt);
}

} // namespace

AppDatabase::AppDatabase(QString path, std::shared_ptr<KeyStore> keys)
    : _path(std::move(path))
    , _keys(std::move(keys))
    , _thread(std::make_unique<DatabaseThread>()) {}

AppDatabase::~AppDatabase() {
    // Let queued statements finish before the connection closes.
    _thread.reset();
}

QCoro::Task<AppDatabase*> AppDatabase::open(QString path) {
    static auto* shared = new SharedResult<AppDatabase*>();
    if (shared->state() == SharedResult<AppDatabase*>::State::idle) {
        shared->start([path]() -> QCoro::Task<AppDatabase*> {
            const QString keyFile =
                QFileInfo(path).absoluteDir().filePath(QStringLiteral("credentials.key"));
            auto keys = std::make_shared<SystemKeyStore>(QStringLiteral("Tessivane"), keyFile);
            auto opening = create(path, std::move(keys));
            auto db = co_await opening;
            co_return db.release();
        });
    }
    co_return co_await shared->wait();
}

QCoro::Task<std::unique_ptr<AppDatabase>> AppDatabase::create(QString path,
                                                              std::shared_ptr<KeyStore> keys) {
    std::unique_ptr<AppDatabase> db(new AppDatabase(path, std::move(keys)));
    if (path != QLatin1String(":memory:")) {
        QDir().mkpath(QFileInfo(path).absolutePath());
    }
    AppDatabase* raw = db.get();
    auto call = raw->_thread->run([raw] {
        raw->_db = std::make_unique<SqliteDatabase>(raw->_path);
        raw->_db->exec(QStringLiteral("PRAGMA journal_mode = WAL; PRAGMA busy_timeout = 5000;"));
        migrateToCurrentSchema(*raw->_db, schemaVersion);
    });
    co_await call;
    co_return db;
}

QCoro::Task<std::shared_ptr<const CredentialCipher>> AppDatabase::cipher() {
    using State = SharedResult<std::shared_ptr<const CredentialCipher>>::State;
    if (_cipher.state() == State::idle || _cipher.state() == State::error) {
        _cipher.start([keys = _keys]() -> QCoro::Task<std::shared_ptr<const CredentialCipher>> {
            const QByteArray key = co_await keys->loadOrCreateKey();
            co_return std::make_shared<const CredentialCipher>(key);
        });
    }
    co_return co_await _cipher.wait();
}

QCoro::Task<QList<StoreConnection>> AppDatabase::listStores() {
    auto c = co_await cipher();
    auto call = _thread->run([this, c] {
        QList<StoreConnection> stores;
        auto stmt = _db->prepare(kSelectStores);
        while (stmt->step()) {
            StoreConnection store = StoreConnection::fromRow(*stmt);
            store.credentialsJson = c->unprotectCredentials(store.credentialsJson);
            stores.append(std::move(store));
        }
        return stores;
    });
    co_return co_await call;
}

QCoro::Task<std::optional<StoreConnection>> AppDatabase::getStore(QString id) {
    auto c = co_await cipher();
    auto call = _thread->run([this, c, id] {
        auto store = firstRow<StoreConnection>(*_db, kSelectStore, {id});
        if (store) {
            store->credentialsJson = c->unprotectCredentials(store->credentialsJson);
        }
        return store;
    });
    co_return co_await call;
}

QCoro::Task<void> AppDatabase::insertStore(StoreConnection connection) {
    auto c = co_await cipher();
    const QString stored = c->protectCredentials(connection.credentialsJson);
    auto call = _thread->run([this, connection, stored] {
        _db->prepare(kInsertStore)
            ->bindAll({connection.id, nameOf(connection.platform), connection.label,
                       connection.baseUrl, stored, connection.createdAt})
            .run();
    });
    co_await call;
}

QCoro::Task<void> AppDatabase::deleteStore(QString id) {
    auto call = _thread->run([this, id] {
        _db->prepare(QStringLiteral("DELETE FROM store_connections WHERE id = ?"))
            ->bindAll({id})
            .run();
    });
    co_await call;
}

QCoro::Task<std::optional<LocalProduct>> AppDatabase::getProduct(QString id) {
    auto call = _thread->run([this, id] {
        return firstRow<LocalProduct>(*_db, QStringLiteral("SELECT * FROM products WHERE id = ?"),
                                      {id});
    });
    co_return co_await call;
}

QCoro::Task<std::optional<LocalProduct>>
AppDatabase::findProductBySku(QString sku, std::optional<QString> excludeId) {
    const QString trimmed = sku.trimmed();
    if (trimmed.isEmpty()) {
        co_return std::nullopt;
    }
    auto call =
        _thread->run([this, trimmed, excludeId] { return findBySku(*_db, trimmed, excludeId); });
    co_return co_await call;
}

QCoro::Task<QString> AppDatabase::nextAvailableSku(QString base) {
    const QString trimmed = base.trimmed();
    if (trimmed.isEmpty()) {
        co_return base;
    }
    auto call = _thread->run([this, trimmed] {
        for (int n = 1; n <= 9999; ++n) {
            const QString candidate = trimmed + QLatin1Char('-') + QString::number(n);
            if (!findBySku(*_db, candidate, std::nullopt)) {
                return candidate;
            }
        }
        return trimmed + QLatin1Char('-') + QString::number(QDateTime::currentMSecsSinceEpoch());
    });
    co_return co_await call;
}

QCoro::Task<QList<LocalProduct>> AppDatabase::listProducts(std::optional<QString> query,
                                                           ProductListOptions options) {
    auto call = _thread->run([this, query, options] {
        const ProductFilter filter(query, options.updatedAfterMs);
        QString sql = QStringLiteral("SELECT * FROM products") + filter.where +
                      QStringLiteral(" ORDER BY updated_at DESC");
        QVariantList bindings = filter.bindings;
        if (options.limit || options.offset) {
            sql += QStringLiteral(" LIMIT ? OFFSET ?");
            bindings << options.limit.value_or(-1) << options.offset.value_or(0);
        }
        QList<LocalProduct> products;
        auto stmt = _db->prepare(sql);
        stmt->bindAll(bindings);
        while (stmt->step()) {
            products.append(LocalProduct::fromRow(*stmt));
        }
        return products;
    });
    co_return co_await call;
}

QCoro::Task<qint64> AppDatabase::countProducts(std::optional<QString> query,
                                               std::optional<qint64> updatedAfterMs) {
    auto call = _thread->run([this, query, updatedAfterMs] {
        const ProductFilter filter(query, updatedAfterMs);
        auto stmt =
            _db->prepare(QStringLiteral("SELECT COUNT(*) AS c FROM products") + filter.where);
        stmt->bindAll(filter.bindings);
        return stmt->step() ? stmt->value("c").toLongLong() : qint64{0};
    });
    co_return co_await call;
}

QCoro::Task<void> AppDatabase::upsertProduct(LocalProduct p) {
    auto call = _thread->run([this, p] {
        _db->prepare(kUpsertProduct)
            ->bindAll({p.id,        nullable(p.storeConnectionId),
                       p.sku,       p.locationCode,
                       p.title,     p.description,
                       p.price,     p.msrp,
                       p.weight,    p.weightUnit,
                       p.category,  p.brand,
                       p.size,      p.color,
                       p.stock,     nameOf(p.status),
                       p.remoteId,  p.lastError,
                       p.createdAt, p.updatedAt})
            .run();
    });
    co_await call;
}

QCoro::Task<void> AppDatabase::deleteProduct(QString id) {
    auto call = _thread->run([this, id] {
        _db->transaction([&] {
            _db->prepare(QStringLiteral("DELETE FROM products WHERE id = ?"))->bindAll({id}).run();
            _db->prepare(QStringLiteral("DELETE FROM media WHERE product_id = ?"))
                ->bindAll({id})
                .run();
        });
    });
    co_await call;
}

QCoro::Task<QList<LocalMedia>> AppDatabase::listMedia(QString productId) {
    auto call = _thread->run([this, productId] {
        QList<LocalMedia> media;
        auto stmt = _db->prepare(
            QStringLiteral("SELECT * FROM media WHERE product_id = ? ORDER BY sort_order ASC"));
        stmt->bindAll({productId});
        while (stmt->step()) {
            media.append(LocalMedia::fromRow(*stmt));
        }
        return media;
    });
    co_return co_await call;
}

QCoro::Task<void> AppDatabase::insertMedia(LocalMedia media) {
    auto call = _thread->run([this, media] { insertMediaRow(*_db, media); });
    co_await call;
}

QCoro::Task<void> AppDatabase::replaceMediaForProduct(QString productId, QList<LocalMedia> media) {
    auto call = _thread->run([this, productId, media] {
        _db->transaction([&] {
            _db->prepare(QStringLiteral("DELETE FROM media WHERE product_id = ?"))
                ->bindAll({productId})
                .run();
            for (const LocalMedia& m : media) {
                insertMediaRow(*_db, m);
            }
        });
    });
    co_await call;
}

QCoro::Task<QMap<QString, QList<LocalMedia>>>
AppDatabase::listMediaForProducts(QStringList productIds) {
    if (productIds.isEmpty()) {
        co_return QMap<QString, QList<LocalMedia>>{};
    }
    auto call = _thread->run([this, productIds] {
        QMap<QString, QList<LocalMedia>> grouped;
        for (qsizetype start = 0; start < productIds.size(); start += kMaxIdsPerQuery) {
            const QStringList chunk = productIds.mid(start, kMaxIdsPerQuery);
            QStringList marks;
            QVariantList bindings;
            for (const QString& id : chunk) {
                marks << QStringLiteral("?");
                bindings << id;
            }
            auto stmt =
                _db->prepare(QStringLiteral("SELECT * FROM media WHERE product_id IN (") +
                                 marks.join(QLatin1Char(',')) +
                                 QStringLiteral(") ORDER BY product_id ASC, sort_order ASC"),
                             false);
            stmt->bindAll(bindings);
            while (stmt->step()) {
                LocalMedia m = LocalMedia::fromRow(*stmt);
                grouped[m.productId].append(std::move(m));
            }
        }
        return grouped;
    });
    co_return co_await call;
}

QCoro::Task<std::optional<QString>> AppDatabase::firstThumbPath(QString productId) {
    auto call = _thread->run([this, productId] { return firstThumb(*_db, productId); });
    co_return co_await call;
}

QCoro::Task<QMap<QString, std::optional<QString>>>
AppDatabase::thumbPathsFor(QStringList productIds) {
    auto call = _thread->run([this, productIds] {
        QMap<QString, std::optional<QString>> paths;
        for (const QString& id : productIds) {
            paths.insert(id, std::nullopt);
        }
        for (const QString& id : productIds) {
            paths.insert(id, firstThumb(*_db, id));
        }
        return paths;
    });
    co_return co_await call;
}

QCoro::Task<void> AppDatabase::logPublish(QString productId, bool success, QString message) {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    auto call = _thread->run([this, productId, success, message, now] {
        _db->prepare(QStringLiteral("INSERT INTO publish_log (product_id, success, message, "
                                    "created_at) VALUES (?, ?, ?, ?)"))
            ->bindAll({productId, success ? 1 : 0, message, now})
            .run();
    });
    co_await call;
}

QCoro::Task<std::optional<LocalUserRow>> AppDatabase::getLocalUserByEmail(QString email) {
    auto call = _thread->run([this, email] {
        return firstRow<LocalUserRow>(
            *_db, QStringLiteral("SELECT * FROM local_users WHERE email = ? LIMIT 1"), {email});
    });
    co_return co_await call;
}

QCoro::Task<std::optional<LocalUserRow>> AppDatabase::getLocalUserById(QString id) {
    auto call = _thread->run([this, id] {
        return firstRow<LocalUserRow>(
            *_db, QStringLiteral("SELECT * FROM local_users WHERE id = ? LIMIT 1"), {id});
    });
    co_return co_await call;
}

QCoro::Task<void> AppDatabase::insertLocalUser(LocalUserRow row) {
    auto call = _thread->run([this, row] {
        _db->prepare(QStringLiteral("INSERT INTO local_users (id, email, password_hash, name, "
                                    "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)"))
            ->bindAll({row.id, row.email, row.passwordHash, row.name, row.createdAt, row.updatedAt})
            .run();
    });
    co_await call;
}

QCoro::Task<void> AppDatabase::updateLocalUserPasswordHash(QString id, QString passwordHash,
                                                           qint64 updatedAt) {
    auto call = _thread->run([this, id, passwordHash, updatedAt] {
        _db->prepare(QStringLiteral(
                         "UPDATE local_users SET password_hash = ?, updated_at = ? WHERE id = ?"))
            ->bindAll({passwordHash, updatedAt, id})
            .run();
    });
    co_await call;
}

QCoro::Task<int> AppDatabase::storedSchemaVersion() {
    auto call = _thread->run([this] { return _db->userVersion(); });
    co_return co_await call;
}

QCoro::Task<QList<std::pair<QString, qint64>>> AppDatabase::tableRowCounts() {
    auto call = _thread->run([this] {
        QList<std::pair<QString, qint64>> counts;
        for (const char* table :
             {"store_connections", "products", "media", "publish_log", "local_users"}) {
            auto stmt =
                _db->prepare(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table));
            counts.append({QLatin1String(table), stmt->step() ? stmt->valueAt(0).toLongLong() : 0});
        }
        return counts;
    });
    co_return co_await call;
}

} // namespace tessivane
