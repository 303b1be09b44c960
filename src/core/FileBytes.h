#pragma once

#include <QByteArray>
#include <QString>

namespace tessivane {

// The whole content of a file; fails with AppError "cannot read <path>".
QByteArray readWholeFile(const QString& path);

} // namespace tessivane
