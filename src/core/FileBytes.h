#pragma once

#include <QByteArray>
#include <QString>

namespace tessivane {

// The whole content of a file; fails with AppError "cannot read <path>".
QByteArray readWholeFile(const QString& path);
// Writes the file whole or not at all (a temporary file renamed into place); fails with a
// runtime_error "cannot write <path>: <reason>".
void writeWholeFile(const QString& path, const QByteArray& bytes);

} // namespace tessivane
