#pragma once

#include "core/L10n.h"

#include <QCoroTask>
#include <QString>

class QWidget;

namespace tessivane {

// Lets the operator pick one image (or, with `video`, one video) file in a window-modal dialog
// that leaves the event loop running; an empty path when the dialog was cancelled.
QCoro::Task<QString> pickMediaFile(QWidget* parent, bool video, L10n l10n);

} // namespace tessivane
