#pragma once

#include <QString>

#include <optional>

namespace tessivane {

class L10n;

// Sold: no stock is left after a sale (its listings are ended).
enum class ProductStatus { draft, ready, published, failed, sold };

// Name as stored in the database ("draft", "ready", "published", "failed", "sold").
QString nameOf(ProductStatus status);
std::optional<ProductStatus> productStatusFromName(const QString& name);
QString labelOf(ProductStatus status, const L10n& l10n);

} // namespace tessivane
