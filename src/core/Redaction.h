#pragma once

#include <QString>
#include <QStringList>

namespace tessivane {

// `text` with every occurrence of the secrets (as they are and percent-encoded) replaced by
// "[redacted]", however short they are (only blank ones are left alone).
QString redactSecrets(QString text, const QStringList& secrets);

} // namespace tessivane
