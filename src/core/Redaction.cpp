/*
 * Masks secrets by case-sensitive text replacement, one after another in list order.
 */
#include "core/Redaction.h"

#include <QUrl>

namespace tessivane {

QString redactSecrets(QString text, const QStringList& secrets) {
    const QString mark = QStringLiteral("[redacted]");
    for (const QString& secret : secrets) {
        // Replacing an empty string would insert the mark between all characters.
        if (!secret.trimmed().isEmpty()) {
            text.replace(secret, mark);
            text.replace(QString::fromLatin1(QUrl::toPercentEncoding(secret)), mark);
        }
    }
    return text;
}

} // namespace tessivane
