#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>

namespace tessivane {

// The text of a store's failure: the "message", "error" or "code" of its JSON answer when it
// has one, or its "errors" (a text, a list, or lists of texts by field, as Shopify writes them)
// after the status ("HTTP 422: title: can't be blank"); else the HTTP client's description,
// else the error's own text.
QString storeErrorText(const std::exception_ptr& error);

// The status of the store's answer when the failure is an HTTP answer (404 for a product the
// store does not have); none for any other failure.
std::optional<int> httpStatusOf(const std::exception_ptr& error);

// A create the store answered without a product id: "create_no_id: " and what it answered
// (secrets redacted, cut to 1 KiB). Such a product is not published.
QString createNoIdError(const QByteArray& answer, const QStringList& secrets);
// The same for an update whose answer does not name the product: "update_no_id: ".
QString updateNoIdError(const QByteArray& answer, const QStringList& secrets);

} // namespace tessivane
