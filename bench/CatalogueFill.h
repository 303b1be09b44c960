#pragma once

namespace tessivane::bench {

// Three media for each of the 100 000 products "p1" … "p100000" (the third a video).
inline constexpr const char* kFillMedia = R"(
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000),
  k(j) AS (VALUES (0), (1), (2))
INSERT INTO media (id, product_id, type, local_path, remote_url, sort_order)
SELECT 'm' || i || '-' || j, 'p' || i, CASE j WHEN 2 THEN 'video' ELSE 'photo' END,
  '/data/photos/p' || i || '-' || j || '.jpg', NULL, j FROM n, k;
)";

// 100 000 products with their three media: SQL that SQLite and PostgreSQL both run.
inline constexpr const char* kFillProducts = R"(
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)
INSERT INTO products (id, store_connection_id, sku, location_code, title, description, price,
  msrp, weight, weight_unit, category, brand, size, color, stock, status, remote_id,
  last_error, created_at, updated_at)
SELECT 'p' || i, NULL, 'SKU-' || i, 'A01-' || (i % 500), 'Product ' || i || ' jacket',
  'A description of product ' || i, 19.5, 29.0, 1.25, 'lb', 'Clothing > Jackets', 'Brand',
  'M', 'Blue', 1, 'ready', '', '', 1700000000000 + i, 1700000000000 + i FROM n;
)";

// Each of them listed on the stores "s1" and "s2", with the stores' addresses of its photos.
inline constexpr const char* kFillListings = R"(
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000),
  s(store) AS (VALUES ('s1'), ('s2'))
INSERT INTO listings (product_id, store_connection_id, remote_id, status, last_error, updated_at)
SELECT 'p' || i, store, store || '-' || i, 'listed', '', 1700000000000 + i FROM n, s;
INSERT INTO listing_media (product_id, store_connection_id, media_id, remote_url)
SELECT l.product_id, l.store_connection_id, m.id,
  'https://cdn.example/' || l.store_connection_id || '/' || m.id || '.jpg'
FROM listings l JOIN media m ON m.product_id = l.product_id WHERE m.type = 'photo';
)";

} // namespace tessivane::bench
