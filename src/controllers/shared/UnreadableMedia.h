#pragma once

#include "core/L10n.h"
#include "data/LocalMedia.h"

#include <QList>
#include <QString>

#include <optional>

namespace tessivane {

// What a screen that opened a product says when some of its files cannot be read here (a
// shared media folder that is away, a file removed): how many, and the folder they live under.
std::optional<QString> unreadableMediaNotice(const QList<LocalMedia>& media, const L10n& l10n);

} // namespace tessivane
