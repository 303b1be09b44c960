#pragma once

#include <QByteArray>
#include <QString>

namespace tessivane {

// The one Shopify Admin API version every request asks for; its GraphQL documents are checked
// against its Admin schema (scripts/check-shopify-graphql).
inline constexpr const char* kShopifyApiVersion = "2026-10";

// The version the shops answered with last in this run ("X-Shopify-API-Version"), empty before
// any answer; it differs from kShopifyApiVersion when a shop no longer serves that one.
QString answeredShopifyApiVersion();
// An answer's version header; another version than the one asked for is logged, once per run
// and version.
void noteShopifyApiVersion(const QByteArray& header);

} // namespace tessivane
