/*
 * Runs the photo and video processing on one input file from the command line. Both commands first
 * pass through mediaOptions, which settles preset, turns and target, and then through openInput,
 * which rules out unreadable files. The photo command processes the bytes in memory and writes the
 * target itself, while the video command hands the path to importVideo and prints the path it
 * returns. Bad arguments end in 2, failures with files in 1.
 */
#include "cli/MediaCommands.h"

#include "cli/CliArguments.h"
#include "cli/Usage.h"
#include "core/AppError.h"
#include "core/MediaImport.h"
#include "core/PhotoPipeline.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <memory>
#include <ostream>

namespace tessivane {

namespace {

// The checked arguments of one command. An empty target means the option was absent or empty,
// which the video command answers with its default folder.
struct MediaOptions {
    QString input;
    MediaPreset preset;
    int turns = 0;
    QString target;
};

// Checks what both commands share; prints the usage and gives nothing on bad arguments.
std::optional<MediaOptions> mediaOptions(const QStringList& args, const QString& targetOption,
                                         bool targetRequired, std::ostream& err) {
    const auto parsed = CliArguments::parse(
        args, {QStringLiteral("--preset"), QStringLiteral("--turns"), targetOption});
    // Stays true when parsing failed, since toInt is then never called; the test of parsed below
    // refuses that case on its own.
    bool turnsOk = true;
    MediaOptions options;
    if (parsed) {
        options.turns =
            parsed->options.value(QStringLiteral("--turns"), QStringLiteral("0")).toInt(&turnsOk);
    }
    const QString presetId =
        parsed ? parsed->options.value(QStringLiteral("--preset"), QStringLiteral("640x480"))
               : QString();
    // A preset counts as known only if the lookup gives back the very id that was asked for, so an
    // answer with some other preset is refused instead of being used silently.
    const bool presetOk = MediaPreset::byId(presetId).id == presetId;
    if (!parsed || parsed->positional.size() != 1 || !turnsOk || !presetOk ||
        (targetRequired && !parsed->options.contains(targetOption))) {
        printUsage(err);
        return std::nullopt;
    }
    options.input = parsed->positional.front();
    options.preset = MediaPreset::byId(presetId);
    options.target = parsed->options.value(targetOption);
    return options;
}

// The input opened for reading, or nothing after a message on `err`.
std::unique_ptr<QFile> openInput(const QString& path, std::ostream& err) {
    auto file = std::make_unique<QFile>(path);
    // The isFile test comes first because a path may exist and still be a folder.
    if (!QFileInfo(path).isFile() || !file->open(QIODevice::ReadOnly)) {
        err << "tessivane-cli: cannot read " << path.toStdString() << '\n';
        return nullptr;
    }
    return file;
}

} // namespace

QCoro::Task<int> runPhotoCommand(QStringList args, std::ostream& out, std::ostream& err) {
    const auto options = mediaOptions(args, QStringLiteral("-o"), true, err);
    if (!options) {
        co_return 2;
    }
    const auto input = openInput(options->input, err);
    if (!input) {
        co_return 1;
    }
    const QByteArray photo = processPhotoBytes(input->readAll(), options->preset, options->turns);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // open, short write or failed commit leaves an existing target as it was.
    QSaveFile output(options->target);
    if (!output.open(QIODevice::WriteOnly) || output.write(photo) != photo.size() ||
        !output.commit()) {
        err << "tessivane-cli: cannot write " << options->target.toStdString() << ": "
            << output.errorString().toStdString() << '\n';
        co_return 1;
    }
    out << QFileInfo(options->target).absoluteFilePath().toStdString() << '\n';
    co_return 0;
}

QCoro::Task<int> runVideoCommand(QStringList args, std::ostream& out, std::ostream& err) {
    const auto options = mediaOptions(args, QStringLiteral("--out"), false, err);
    if (!options) {
        co_return 2;
    }
    // Only a readability check: the returned file is closed at once, and importVideo works from
    // the path.
    if (!openInput(options->input, err)) {
        co_return 1;
    }
    const QString folder =
        options->target.isEmpty() ? mediaFolder(QStringLiteral("videos")) : options->target;
    try {
        // The log callback holds references to both streams, which must stay alive until the
        // import has been awaited. Progress goes to out as well, so the resulting path is the last
        // line there, not the only one.
        auto importing = importVideo(options->input, folder, options->preset, true, options->turns,
                                     [&out, &err](const QString& message, bool isError) {
                                         (isError ? err : out) << message.toStdString() << '\n';
                                     });
        const QString result = co_await importing;
        out << result.toStdString() << '\n';
        co_return 0;
    } catch (const AppError& error) {
        err << "tessivane-cli: " << error.what() << '\n';
    }
    co_return 1;
}

} // namespace tessivane
