#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

namespace tessivane {

// A label page in points: 2 × 1 inches, no built-in margins.
struct LabelFormat {
    double width = 144;
    double height = 72;
};

// Label PDFs: one 2 × 1 inch page per value with a Code 128 symbol of the value and the value
// in Helvetica under the bars.
struct BarcodePdfService {
    static constexpr LabelFormat labelFormat{};

    // Builds on a worker thread.
    static QCoro::Task<QByteArray> buildPdf(QStringList values);
    // The same on the calling thread.
    static QByteArray buildPdfNow(const QStringList& values);
    // Writes into the export folder; returns the full path.
    static QCoro::Task<QString> savePdf(QString fileName, QStringList values);
    // Writes into `directory` under a temporary name and renames it into place, replacing a file
    // of the same name. ".pdf" is appended unless the name already ends in it; a name with a
    // path separator is refused. Failures are runtime_errors with a readable text.
    static QCoro::Task<QString> savePdfTo(QString directory, QString fileName, QStringList values);
};

} // namespace tessivane
