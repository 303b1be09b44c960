#pragma once

#include <QString>
#include <QStringList>

namespace tessivane {

// A folder in which the program may write files for the operator: Downloads, else Documents,
// else the application-support folder — the first that can be created and written (a probe
// file ".tessivane_write_probe" is written and removed). Fails with
// "no writable export directory: " and the last error.
QString resolveExportDirectory();
// The same over given candidates, in order; an empty entry stands for an unavailable folder.
QString resolveExportDirectory(const QStringList& candidates);

} // namespace tessivane
