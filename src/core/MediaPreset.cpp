/*
 * Keeps the fixed list of output sizes, finds one by id and formats its label.
 */
#include "core/MediaPreset.h"

namespace tessivane {

const QList<MediaPreset>& MediaPreset::all() {
    static const QList<MediaPreset> presets{
        {QStringLiteral("640x480"), 640, 480, ResolutionClass::high},
        {QStringLiteral("768x1024"), 768, 1024, ResolutionClass::high},
    };
    return presets;
}

const MediaPreset& MediaPreset::byId(const QString& id) {
    for (const MediaPreset& preset : all()) {
        if (preset.id == id) {
            return preset;
        }
    }
    // Needs a non-empty list; moving another entry to the front also changes this default.
    return all().front();
}

QString MediaPreset::label() const {
    return QString::number(width) + QChar(0x00D7) + QString::number(height);
}

} // namespace tessivane
