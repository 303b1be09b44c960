#pragma once

#include "data/sql/SqlStatement.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace tessivane {

// One open connection to a catalogue's database, whichever engine holds it. Not thread-safe: a
// connection is used from one thread at a time.
class SqlDatabase {
public:
    virtual ~SqlDatabase() = default;
    SqlDatabase() = default;
    SqlDatabase(const SqlDatabase&) = delete;
    SqlDatabase& operator=(const SqlDatabase&) = delete;

    // Runs one or more statements without parameters.
    virtual void exec(const QString& sql) = 0;
    // Prepares a statement. Cached statements are kept for the life of the connection; use
    // cached = false for text that varies with the input (IN lists).
    std::unique_ptr<SqlStatement> prepare(const QString& sql, bool cached = true) {
        return prepareStatement(sql, cached);
    }
    // How a commit reaches the disk: a relaxed commit may skip its own sync, and survives the
    // program's crash, not the machine's: use it only for what the program can learn again
    // (what a store answered, where a job stands).
    enum class Durability { full, relaxed };
    // Runs `work` inside one transaction; any exception rolls back and propagates. An engine
    // that serializes desks by refusing one of two clashing transactions (a server) runs `work`
    // again, so `work` sets what it gives anew on each run.
    void transaction(const std::function<void()>& work) { runTransaction(Durability::full, work); }
    void transaction(Durability durability, const std::function<void()>& work) {
        runTransaction(durability, work);
    }

    // What a SELECT … ORDER BY … LIMIT ends with to take the rows it reads for this
    // transaction, passing over those another connection holds: "" where one connection writes
    // at a time (SQLite), " FOR UPDATE SKIP LOCKED" on a server.
    virtual QString lockingSkipped() const { return {}; }
    // Whether the catalogue refuses a second product of one SKU ("sku_taken"): a server's, which
    // several desks share. A desk's own file keeps products that share a SKU (the sales sync asks
    // which one sold).
    virtual bool keepsSkusUnique() const { return false; }
    // Keeps every other program from bringing the schema up to date until this transaction ends
    // (desks that start at once on a new server); where one program opens the database, nothing.
    virtual void holdSchema() {}
    // What the engine adds to the schema of its own, in the schema's transaction: a server's
    // unique SKU index and the product count it keeps.
    virtual void extendSchema() {}
    // How many products there are, where the engine keeps the number rather than counting the
    // rows (which a server does row by row); none where counting is as quick.
    virtual std::optional<qint64> productCount() { return std::nullopt; }
    // Takes the role named `role` for this connection until it closes, unless another
    // connection holds it: where one program opens the database at a time (a file, whose
    // programs take roles through lock files of their own), always.
    virtual bool takeRole(const QString& role) {
        Q_UNUSED(role);
        return true;
    }
    // Whether this connection still has the role it took: a server's connection that was lost
    // and came back may have found it taken by another.
    virtual bool holdsRole(const QString& role) {
        Q_UNUSED(role);
        return true;
    }

    // Tells the other programs on the same database that these products changed (a server
    // delivers it when the transaction it runs in, if any, commits); where one program opens
    // the database, nothing.
    virtual void tellChanged(const QStringList& productIds) { Q_UNUSED(productIds); }
    // The products the other programs said changed since the last call, in order.
    virtual QStringList changedElsewhere() { return {}; }

    // After rows were written with their own ids, the next id the table gives follows the
    // largest: where the engine takes it from the rows themselves (SQLite), nothing.
    virtual void continueIds(const QString& table) { Q_UNUSED(table); }

    // Rows the last INSERT, UPDATE or DELETE changed.
    virtual qint64 changes() const = 0;
    virtual int userVersion() = 0;
    virtual void setUserVersion(int version) = 0;

protected:
    virtual std::unique_ptr<SqlStatement> prepareStatement(const QString& sql, bool cached) = 0;
    virtual void runTransaction(Durability durability, const std::function<void()>& work) = 0;
};

} // namespace tessivane
