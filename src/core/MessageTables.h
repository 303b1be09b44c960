#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace tessivane {

// The three message tables compiled into the program (resources/l10n/*.json), read once.
class MessageTables {
public:
    enum class Table { english, spanish, chinese };

    static const MessageTables& instance();

    static Table tableFor(const QString& lang);
    std::optional<QString> lookup(Table table, const QString& key) const;
    // Keys of one table in the order the table lists them.
    const QStringList& keys(Table table) const;

private:
    MessageTables();

    struct Entries {
        QStringList order;
        QHash<QString, QString> texts;
    };
    std::array<Entries, 3> _tables;
};

} // namespace tessivane
