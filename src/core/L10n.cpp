/*
 * Looks a message key up in the language tables and then substitutes its {name} placeholders.
 */
#include "core/L10n.h"

#include "core/MessageTables.h"

namespace tessivane {

L10n::L10n(QString lang)
    : _lang(std::move(lang)) {}

QString L10n::t(const QString& key, const L10nParams& params) const {
    const MessageTables& tables = MessageTables::instance();
    QString text = tables.lookup(tables.tableFor(_lang), key)
                       .value_or(tables.lookup(MessageTables::Table::english, key).value_or(key));
    // Each pass rescans the whole text, so a later parameter also fills placeholders inside values
    // already inserted.
    for (const auto& [name, value] : params) {
        text.replace(QLatin1Char('{') + name + QLatin1Char('}'), value);
    }
    return text;
}

} // namespace tessivane
