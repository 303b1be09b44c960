/*
 * Turns each version text into a list of numbers and compares the two lists position by position;
 * the first difference decides.
 */
#include "services/VersionOrder.h"

#include <QList>
#include <QRegularExpression>

#include <algorithm>

namespace tessivane {

namespace {

QList<qint64> versionNumbers(QString text) {
    if (text.startsWith(QLatin1Char('v')) || text.startsWith(QLatin1Char('V'))) {
        text.remove(0, 1);
    }
    static const QRegularExpression separators(QStringLiteral("[.+-]"));
    QList<qint64> numbers;
    for (const QString& piece : text.split(separators)) {
        bool ok = false;
        const qint64 number = piece.toLongLong(&ok);
        // The "beta" in "2.4.0-beta" gives 2, 4, 0, 0, which compares equal to "2.4.0".
        numbers.append(ok ? number : 0);
    }
    return numbers;
}

} // namespace

int compareVersions(const QString& a, const QString& b) {
    const QList<qint64> left = versionNumbers(a);
    const QList<qint64> right = versionNumbers(b);
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        // Past the end of the shorter list value() gives 0, so "1.2" equals "1.2.0".
        const qint64 x = left.value(i, 0);
        const qint64 y = right.value(i, 0);
        if (x != y) {
            return x > y ? 1 : -1;
        }
    }
    return 0;
}

} // namespace tessivane
