/*
 * Judges a stored exception by rethrowing it: by HTTP status where there is one, by the error code
 * for the program's own errors. The wait a store asked for is read separately and exists only for
 * HTTP failures.
 */
#include "connectors/StoreFailure.h"

#include "core/AppError.h"
#include "core/HttpError.h"

namespace tessivane {

FailureKind failureKindOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const HttpError& http) {
        // Without a status no answer came: a cancelled request proves nothing either way, while
        // the other kinds may pass on a later try.
        if (!http.status()) {
            return http.kind() == HttpError::Kind::cancelled ? FailureKind::unclear
                                                             : FailureKind::transient;
        }
        const int status = *http.status();
        if (status == 401 || status == 403) {
            return FailureKind::unauthorized;
        }
        // 408 and 429 have to be picked out before the general 4xx test below. So 429 is
        // transient, 404 and 422 are refused, and a 302 ends as unclear.
        if (status == 408 || status == 429 || status >= 500) {
            return FailureKind::transient;
        }
        return status >= 400 ? FailureKind::refused : FailureKind::unclear;
    } catch (const AppError& app) {
        // An app's login the shop refused is the store's credentials, as a 401 is.
        if (app.code().startsWith(QLatin1String("shopify_app_refused:"))) {
            return FailureKind::unauthorized;
        }
        // A shop that throttles its GraphQL says so inside an answer of HTTP 200.
        return app.code().contains(QLatin1String("THROTTLED")) ? FailureKind::transient
                                                               : FailureKind::refused;
    } catch (...) {
        return FailureKind::refused;
    }
}

std::optional<std::chrono::milliseconds> retryAfterOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const HttpError& http) {
        return http.retryAfter();
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace tessivane
