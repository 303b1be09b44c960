/*
 * Holds the operator's notices, drops the oldest beyond maxNotices, and signals after every post
 * or dismissal.
 */
#include "services/SaleNotices.h"

namespace tessivane {

void SaleNotices::post(const QString& text) {
    _notices.append(text);
    if (_notices.size() > maxNotices) {
        _notices.removeFirst();
    }
    emit changed();
}

void SaleNotices::dismiss() {
    _notices.clear();
    emit changed();
}

} // namespace tessivane
