#pragma once

#include "core/L10n.h"
#include "core/platform/Launcher.h"
#include "data/LocalMedia.h"

#include <QCoroTask>

#include <memory>

class QWidget;

namespace tessivane {

// The large preview of one medium over the window: a video plays in a loop (with a button
// that opens it in the system's player), a picture fits whole and can be zoomed with the wheel
// and moved by dragging. Completes when it is closed.
QCoro::Task<> showMediaPreview(QWidget* context, LocalMedia medium, L10n l10n,
                               std::shared_ptr<Launcher> launcher);

} // namespace tessivane
