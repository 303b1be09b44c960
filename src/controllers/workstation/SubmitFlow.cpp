#include "controllers/workstation/SubmitFlow.h"

#include "controllers/workstation/SkuConflicts.h"
#include "core/DecimalText.h"
#include "core/FormatApiError.h"
#include "providers/CatalogProviders.h"
#include "providers/DatabaseProviders.h"
#include "providers/L10nProvider.h"
#include "providers/Registry.h"
#include "services/CatalogService.h"
#include "services/PublishSummary.h"

#include <QPointer>
#include <QScopeGuard>

#include <cmath>

namespace tessivane {

namespace {

constexpr double kWeightEpsilon = 0.000000001;

QString orDash(const QString& text) {
    return text.isEmpty() ? QStringLiteral("—") : text;
}

QString productName(const LocalProduct& product) {
    return product.title.isEmpty() ? product.sku : product.title;
}

} // namespace

QString SubmitFlow::_validationMessage(const QString& problem) const {
    if (problem == QLatin1String("missing_photo")) {
        return _t(QStringLiteral("ws.err_photo_required"));
    }
    // A number that does not read is named with its field; anything missing is listed whole.
    if (problem.startsWith(QLatin1String("invalid_"))) {
        return formatApiError(problem, _registry.read(l10nProvider));
    }
    return _t(QStringLiteral("ws.validation_required_fields"));
}

SubmitFlow::SubmitFlow(Registry& registry, CurrentProduct& current, SkuConflicts& conflicts)
    : WorkstationPart(registry, current)
    , _conflicts(conflicts) {}

void SubmitFlow::setBusy(bool busy, const QString& text, std::optional<double> progress) {
    _activity.busy = busy;
    _activity.busyText = text;
    _activity.progress = progress;
    if (busy) {
        _activity.alert.reset();
    }
    emit stateChanged();
}

void SubmitFlow::showAlert(const QString& message, bool isError) {
    _activity.alert = message;
    _activity.alertIsError = isError;
    emit stateChanged();
}

void SubmitFlow::dismissAlert() {
    _activity.alert.reset();
    emit stateChanged();
}

QCoro::Task<bool> SubmitFlow::_ask(WorkstationDialog dialog) {
    if (!_dialogs) {
        co_return false;
    }
    auto asking = _dialogs(std::move(dialog));
    co_return co_await asking;
}

QCoro::Task<> SubmitFlow::_showValidationAlert(QString message) {
    const QPointer<SubmitFlow> self(this);
    _log(message, true);
    auto asking = _ask({.kind = WorkstationDialog::Kind::validation,
                        .title = _t(QStringLiteral("ws.validation_title")),
                        .message = message,
                        .cancel = QString(),
                        .ok = _t(QStringLiteral("ws.validation_ok"))});
    co_await asking;
    if (self) {
        emit scanFocusWanted();
    }
}

QCoro::Task<bool> SubmitFlow::_confirmWarnings() {
    const QPointer<SubmitFlow> self(this);
    const bool noWeight = std::abs(_current.draft.weight) < kWeightEpsilon;
    const bool noLocation = _current.draft.trimmed(FormField::location).isEmpty();
    if (!noWeight && !noLocation) {
        co_return true;
    }
    const QString key = noWeight && noLocation ? QStringLiteral("ws.warn_weight_location")
                        : noWeight             ? QStringLiteral("ws.warn_weight_zero")
                                               : QStringLiteral("ws.warn_location_empty");
    auto asking = _ask({.kind = WorkstationDialog::Kind::warning,
                        .title = _t(QStringLiteral("ws.warn_title")),
                        .message = _t(key),
                        .cancel = _t(QStringLiteral("ws.warn_cancel")),
                        .ok = _t(QStringLiteral("ws.warn_continue"))});
    const bool answer = co_await asking;
    if (!answer && self) {
        emit scanFocusWanted();
    }
    co_return answer;
}

QCoro::Task<bool> SubmitFlow::_confirmSummary(QString currency) {
    const QString key = !_conflicts.conflict() ? QStringLiteral("ws.confirm_create")
                        : _conflicts.action() == SkuExistAction::update
                            ? QStringLiteral("ws.confirm_update")
                            : QStringLiteral("ws.confirm_copy");
    const ProductDraft& draft = _current.draft;
    // The numbers as the store will receive them; the rule let only readable ones this far.
    const LocalProduct sent = draft.toProduct(0);
    // Where it goes: the chosen stores by name, or that it stays on this computer.
    QStringList stores;
    if (const auto known = _registry.state(storesProvider); known.hasValue()) {
        for (const QString& id : draft.storeIds) {
            const auto store = std::find_if(known.value->begin(), known.value->end(),
                                            [&](const StoreConnection& s) { return s.id == id; });
            stores << (store != known.value->end() ? store->label : id);
        }
    }
    const QString message =
        _t(key,
           {{QStringLiteral("name"), orDash(sent.title)},
            {QStringLiteral("sku"), orDash(sent.sku)},
            {QStringLiteral("location"), orDash(sent.locationCode)},
            {QStringLiteral("price"), twoDecimals(sent.price)},
            {QStringLiteral("currency"), currency},
            {QStringLiteral("msrp"), twoDecimals(sent.msrp)},
            {QStringLiteral("stock"), QString::number(sent.stock)},
            {QStringLiteral("stores"), stores.isEmpty() ? _t(QStringLiteral("ws.store_none_chosen"))
                                                        : stores.join(QStringLiteral(", "))}});
    auto asking = _ask({.kind = WorkstationDialog::Kind::summary,
                        .title = _t(QStringLiteral("ws.confirm_title")),
                        .message = message,
                        .cancel = _t(QStringLiteral("ws.warn_cancel")),
                        .ok = _t(QStringLiteral("ws.confirm_ok"))});
    co_return co_await asking;
}

QCoro::Task<> SubmitFlow::run(bool includeVideo, QString currency) {
    const QPointer<SubmitFlow> self(this);
    if (_activity.busy || _running) {
        co_return;
    }
    // From here to the end the page is busy: nothing else acts on this product.
    _running = true;
    _conflicts.overtake();
    emit stateChanged();
    const auto ended = qScopeGuard([self] {
        if (self) {
            self->_running = false;
            emit self->stateChanged();
        }
    });
    if (const auto problem = _current.draft.publishProblem()) {
        auto showing = _showValidationAlert(_validationMessage(*problem));
        co_await showing;
        co_return;
    }
    auto warning = _confirmWarnings();
    const bool goOn = co_await warning;
    if (!self) {
        co_return;
    }
    bool confirmed = false;
    if (goOn) {
        auto summary = _confirmSummary(currency);
        confirmed = co_await summary;
    }
    if (!self) {
        co_return;
    }
    if (!confirmed) {
        _log(_t(QStringLiteral("ws.publish_cancelled")), false);
        co_return;
    }
    auto resolving = _conflicts.resolveBeforePersist();
    co_await resolving;
    if (!self) {
        co_return;
    }
    if (_current.draft.storeIds.isEmpty()) {
        auto saving = saveLocal();
        co_await saving;
        if (!self) {
            co_return;
        }
        const QString text = _t(QStringLiteral("ws.saved_local_only"));
        _log(text, false);
        showAlert(text, false);
        emit submitted();
        co_return;
    }
    const bool withVideo = includeVideo && !_current.draft.videos().isEmpty();
    if (includeVideo && !withVideo) {
        _log(_t(QStringLiteral("log.video_unchecked_empty")), false);
    }
    auto resolvingAgain = _conflicts.resolveBeforePersist();
    co_await resolvingAgain;
    if (!self) {
        co_return;
    }
    setBusy(true,
            _t(withVideo ? QStringLiteral("ws.busy.publish_with_video")
                         : QStringLiteral("ws.busy.publish")),
            0.05);
    auto publishing = _publish(includeVideo);
    co_await publishing;
    if (self) {
        setBusy(false, QString(), std::nullopt);
    }
}

QCoro::Task<> SubmitFlow::saveLocal() {
    const QPointer<SubmitFlow> self(this);
    Registry& registry = _registry;
    auto resolving = _conflicts.resolveBeforePersist();
    co_await resolving;
    if (!self) {
        co_return;
    }
    auto saving = saveDraft(registry, _current.draft, SavePolicy::replaceWithDraft);
    const StoredProduct stored = co_await saving;
    if (!self) {
        co_return;
    }
    _current.draft.createdAt = stored.product.createdAt;
    _log(_t(QStringLiteral("log.saved_local"),
            {{QStringLiteral("name"), productName(stored.product)}}),
         false);
}

QCoro::Task<> SubmitFlow::_publish(bool includeVideo) {
    const QPointer<SubmitFlow> self(this);
    Registry& registry = _registry;
    const L10n l10n = registry.read(l10nProvider);
    const ProductDraft draft = _current.draft;
    try {
        auto sending =
            saveAndPublishDraft(registry, draft, SavePolicy::replaceWithDraft, l10n,
                                {.storeIds = draft.storeIds,
                                 .includeVideo = includeVideo,
                                 .onProgress = [self](double fraction, const QString& message) {
                                     if (!self) {
                                         return;
                                     }
                                     self->_activity.progress = fraction;
                                     if (!message.isEmpty()) {
                                         self->_activity.busyText = message;
                                     }
                                     emit self->stateChanged();
                                 }});
        const PublishedProduct published = co_await sending;
        if (!self) {
            co_return;
        }
        const PublishResult& result = published.result;
        _current.draft.createdAt = published.product.createdAt;
        _log(_t(QStringLiteral("log.saved_local"),
                {{QStringLiteral("name"), productName(published.product)}}),
             false);
        if (_current.draft.media != published.media) {
            _current.draft.media = published.media;
            emit mediaChanged();
        }
        _current.draft.remoteId = published.product.remoteId;
        const QString text = _t(result.success ? QStringLiteral("ws.alert_success")
                                               : QStringLiteral("ws.alert_fail")) +
                             QStringLiteral(": ") + publishOutcome(published, l10n);
        _log(text, !result.success);
        showAlert(text, !result.success);
        // A store that did not take it keeps the product on the form, to send again.
        if (result.success) {
            emit submitted();
        }
    } catch (...) {
        if (self) {
            const QString text = _t(QStringLiteral("ws.alert_fail")) + QStringLiteral(": ") +
                                 formatApiError(std::current_exception(), l10n);
            _log(text, true);
            showAlert(text, true);
        }
    }
}

} // namespace tessivane
