/*
 * Turns a file dialog's signals into one awaitable answer: the coroutine opens the dialog,
 * suspends until the first signal settles the matter, and returns the path.
 */
#include "features/shared/MediaFilePicker.h"

#include "core/SettledSignal.h"

#include <QCoroSignal>
#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>

namespace tessivane {

QCoro::Task<QString> pickMediaFile(QWidget* parent, bool video, L10n l10n) {
    const QString filter =
        video ? l10n.t(QStringLiteral("picker.videos")) +
                    QStringLiteral(" (*.mp4 *.mov *.m4v *.avi *.mkv *.webm *.3gp)")
              : l10n.t(QStringLiteral("picker.images")) +
                    QStringLiteral(" (*.jpg *.jpeg *.png *.bmp *.gif *.webp *.tif *.tiff)");
    const QPointer<QFileDialog> dialog(new QFileDialog(
        parent,
        l10n.t(video ? QStringLiteral("picker.video_title") : QStringLiteral("picker.photo_title")),
        QStandardPaths::writableLocation(video ? QStandardPaths::MoviesLocation
                                               : QStandardPaths::PicturesLocation),
        filter));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    // Answered once: a file, or nothing when the dialog closes without one.
    SettledSignal answered;
    QString picked;
    bool done = false;
    // Only the first call counts, so the finished and destroyed signals that follow a pick cannot
    // replace its path with an empty one.
    const auto answer = [&](const QString& file) {
        if (!done) {
            done = true;
            picked = file;
            emit answered.settled();
        }
    };
    // All three connections have `answered` as their context, so they end with it and cannot reach
    // the captured locals later.
    QObject::connect(dialog, &QFileDialog::fileSelected, &answered, answer);
    QObject::connect(dialog, &QFileDialog::finished, &answered, [answer] { answer(QString()); });
    // Covers a dialog destroyed without finishing, for instance together with its parent.
    QObject::connect(dialog, &QObject::destroyed, &answered, [answer] { answer(QString()); });
    dialog->open();
    // A signal emitted before the wait begins would be missed, hence the check.
    if (!done) {
        auto waiting = qCoro(&answered, &SettledSignal::settled);
        co_await waiting;
    }
    co_return picked;
}

} // namespace tessivane
