#pragma once

#include "controllers/workstation/WorkstationPart.h"

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tessivane {

class SkuConflicts;

// A question or notice of the submit flow; the answer is true only for `ok`.
struct WorkstationDialog {
    enum class Kind { warning, summary, validation };
    Kind kind = Kind::validation;
    QString title;
    QString message;
    // Empty for a notice with one button.
    QString cancel;
    QString ok;
};
using WorkstationDialogs = std::function<QCoro::Task<bool>(WorkstationDialog dialog)>;

// What the header and the result box show of the work in progress: submitting and the AI
// fill share it.
struct WorkstationActivity {
    bool busy = false;
    QString busyText;
    std::optional<double> progress;
    std::optional<QString> alert;
    bool alertIsError = false;
};

// The workstation's submit: validation, the warnings and the summary, the SKU action, the
// save, and publishing with progress, ending in the result box.
class SubmitFlow : public WorkstationPart {
    Q_OBJECT
public:
    SubmitFlow(Registry& registry, CurrentProduct& current, SkuConflicts& conflicts);

    void setDialogs(WorkstationDialogs dialogs) { _dialogs = std::move(dialogs); }
    const WorkstationActivity& activity() const { return _activity; }
    // From the first step of a submit to its end.
    bool running() const { return _running; }
    void setBusy(bool busy, const QString& text, std::optional<double> progress);
    void showAlert(const QString& message, bool isError);
    void dismissAlert();

    // Submit the current product: to the chosen store (with its videos when `includeVideo`),
    // or only into the catalogue when none is chosen; `currency` is named in the summary.
    QCoro::Task<> run(bool includeVideo, QString currency);
    // Resolves the SKU action, then writes the product and its media.
    QCoro::Task<> saveLocal();

signals:
    // The product was saved or published: the form starts afresh.
    void submitted();
    // The scan field should get the keyboard focus when the focus fell to nothing.
    void scanFocusWanted();

private:
    QCoro::Task<bool> _ask(WorkstationDialog dialog);
    QCoro::Task<bool> _confirmWarnings();
    QCoro::Task<bool> _confirmSummary(QString currency);
    QCoro::Task<> _showValidationAlert(QString message);
    // What the operator reads for a code of the publish rule.
    QString _validationMessage(const QString& problem) const;
    QCoro::Task<> _publish(bool includeVideo);

    SkuConflicts& _conflicts;
    WorkstationDialogs _dialogs;
    WorkstationActivity _activity;
    bool _running = false;
};

} // namespace tessivane
