#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace tessivane {

// One prepared statement of a catalogue's database, whichever engine holds it.
class SqlStatement {
public:
    virtual ~SqlStatement() = default;
    SqlStatement() = default;
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    // Binds the values to ?1, ?2, … in order. A null QVariant binds NULL.
    virtual SqlStatement& bindAll(const QVariantList& values) = 0;
    // Binds `value` to the named parameter ":<name>", which the statement must have.
    virtual SqlStatement& bind(const char* name, const QVariant& value) = 0;
    // Advances to the next row; false when the statement is done.
    virtual bool step() = 0;
    // Runs the statement to completion, ignoring any rows.
    void run() {
        while (step()) {
        }
    }

    // Column of the current row by name: NULL is a null QVariant, an integer a qlonglong, a
    // real a double, text a QString, bytes a QByteArray. An unknown name gives a null QVariant.
    virtual QVariant value(const char* column) const = 0;
    virtual QVariant valueAt(int index) const = 0;
    // The column as text without a QVariant between (the fast path for long id lists); empty
    // for NULL.
    virtual QString textAt(int index) const = 0;
    // The current row's columns and their names (after a step that gave a row).
    virtual int columnCount() const = 0;
    virtual QString columnName(int index) const = 0;
};

} // namespace tessivane
