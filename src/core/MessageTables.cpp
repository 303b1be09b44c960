/*
 * Loads the bundled JSON message files into memory on first use and answers lookups from them. The
 * constructor registers the resources, then fills one Entries per language, with the keys in file
 * order and a hash for the texts. After that the tables are read-only; tableFor picks the table
 * that lookup and keys take.
 */
#include "core/MessageTables.h"

#include <QFile>

#include <nlohmann/json.hpp>
#include <stdexcept>

// Resources of a static library are registered by hand, from the global namespace.
static void registerMessageResources() {
    Q_INIT_RESOURCE(l10n);
}

namespace tessivane {

namespace {

const char* resourceFor(MessageTables::Table table) {
    switch (table) {
    case MessageTables::Table::english:
        return ":/l10n/en.json";
    case MessageTables::Table::spanish:
        return ":/l10n/es.json";
    case MessageTables::Table::chinese:
        return ":/l10n/cn.json";
    }
    // Reached only by a value outside the enumerators.
    return ":/l10n/en.json";
}

} // namespace

const MessageTables& MessageTables::instance() {
    static const MessageTables tables;
    return tables;
}

// A missing file, malformed JSON or a non-string text throws, and the next instance() call then
// tries again.
MessageTables::MessageTables() {
    registerMessageResources();
    for (Table table : {Table::english, Table::spanish, Table::chinese}) {
        QFile file(QString::fromLatin1(resourceFor(table)));
        if (!file.open(QIODevice::ReadOnly)) {
            throw std::runtime_error(std::string("message table missing: ") + resourceFor(table));
        }
        const auto json = nlohmann::ordered_json::parse(file.readAll().toStdString());
        // The enumerator's value is the array index, so a new Table needs a larger array too.
        Entries& entries = _tables.at(static_cast<std::size_t>(table));
        for (const auto& [key, text] : json.items()) {
            const QString k = QString::fromStdString(key);
            entries.order.append(k);
            entries.texts.insert(k, QString::fromStdString(text.get<std::string>()));
        }
    }
}

// Codes are compared exactly, so one not named here, an empty one included, gets the Chinese
// table.
MessageTables::Table MessageTables::tableFor(const QString& lang) {
    if (lang == QLatin1String("en")) {
        return Table::english;
    }
    if (lang == QLatin1String("es-MX") || lang == QLatin1String("es")) {
        return Table::spanish;
    }
    return Table::chinese;
}

std::optional<QString> MessageTables::lookup(Table table, const QString& key) const {
    const Entries& entries = _tables.at(static_cast<std::size_t>(table));
    const auto it = entries.texts.constFind(key);
    if (it == entries.texts.constEnd()) {
        return std::nullopt;
    }
    return *it;
}

const QStringList& MessageTables::keys(Table table) const {
    return _tables.at(static_cast<std::size_t>(table)).order;
}

} // namespace tessivane
