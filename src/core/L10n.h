#pragma once

#include <QList>
#include <QString>

#include <utility>

namespace tessivane {

// Placeholder values in the order the caller built them; replacement follows that order.
using L10nParams = QList<std::pair<QString, QString>>;

// Message lookup for one language code: the chosen table, then English, then the key itself.
class L10n {
public:
    explicit L10n(QString lang);

    const QString& lang() const { return _lang; }
    QString t(const QString& key, const L10nParams& params = {}) const;

private:
    QString _lang;
};

} // namespace tessivane
