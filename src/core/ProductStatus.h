#pragma once

#include <QString>

#include <optional>

namespace tessivane {

class L10n;

enum class ProductStatus { draft, ready, published, failed };

// Name as stored in the database ("draft", "ready", "published", "failed").
QString nameOf(ProductStatus status);
std::optional<ProductStatus> productStatusFromName(const QString& name);
QString labelOf(ProductStatus status, const L10n& l10n);

} // namespace tessivane
