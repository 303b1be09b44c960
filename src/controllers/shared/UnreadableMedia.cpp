/*
 * Words the notice about unreadable media from their count and the media root folder, or gives
 * none when the count is zero.
 */
#include "controllers/shared/UnreadableMedia.h"

#include "core/MediaRoot.h"

namespace tessivane {

std::optional<QString> unreadableMediaNotice(const QList<LocalMedia>& media, const L10n& l10n) {
    const qsizetype missing = unreadableFiles(media);
    if (missing == 0) {
        return std::nullopt;
    }
    return l10n.t(QStringLiteral("media.unreadable"),
                  {{QStringLiteral("count"), QString::number(missing)},
                   {QStringLiteral("folder"), mediaRoot()}});
}

} // namespace tessivane
