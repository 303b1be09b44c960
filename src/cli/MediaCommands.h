#pragma once

#include <QCoroTask>
#include <QStringList>

#include <iosfwd>

namespace tessivane {

// `tessivane-cli photo <input> [--preset ID] [--turns N] -o <output.jpg>`: the photo panel's
// processing of one picture file.
QCoro::Task<int> runPhotoCommand(QStringList args, std::ostream& out, std::ostream& err);
// `tessivane-cli video <input> [--preset ID] [--turns N] [--out DIR]`: imports a copy of the
// video under a new name and crops it to the preset; the input is never changed.
QCoro::Task<int> runVideoCommand(QStringList args, std::ostream& out, std::ostream& err);

} // namespace tessivane
