#pragma once

#include "core/ResolutionClass.h"

#include <QList>
#include <QString>

namespace tessivane {

// One output size of photos and videos.
struct MediaPreset {
    QString id;
    int width = 0;
    int height = 0;
    // The camera class for this size (opening a camera tries its own order and ignores it).
    ResolutionClass resolutionClass = ResolutionClass::high;

    // The presets in the order every drop-down offers them.
    static const QList<MediaPreset>& all();
    // The preset with that id; any other id, or none, gives the first ("640x480").
    static const MediaPreset& byId(const QString& id);

    // Width, "×", height ("640×480").
    QString label() const;

    bool operator==(const MediaPreset&) const = default;
};

} // namespace tessivane
