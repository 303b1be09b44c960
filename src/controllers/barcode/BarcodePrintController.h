#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace tessivane {

class Registry;

// What the "Print location barcodes" popup does, without its widgets: checks the location
// code and the count, makes the location value or a numbered batch, and saves label PDFs into
// the export folder (or a folder of the caller's choice). Notices are operator text in the
// current language.
class BarcodePrintController : public QObject {
    Q_OBJECT
public:
    explicit BarcodePrintController(Registry& registry, QObject* parent = nullptr);

    // Where the PDFs go; the export folder unless a folder is given.
    void setOutputFolder(std::optional<QString> folder);

    const std::optional<QString>& singleValue() const { return _singleValue; }
    const QStringList& batch() const { return _batch; }
    bool busy() const { return _busy; }
    const std::optional<QString>& savedPath() const { return _savedPath; }

    // The location field's text as typed makes the location value, previewed, not saved.
    void generateLocation(const QString& location);
    // Saves the location label of the code as "location_barcode_<value>".
    QCoro::Task<> downloadLocation(QString location);
    // The count field's text as typed makes the numbered batch, previewed, not saved.
    void createBatch(const QString& location, const QString& count);
    // Saves the whole batch as "barcodes_<code>", named after `location` as it reads now.
    QCoro::Task<> downloadAll(QString location);
    // Saves one batch value as "barcode_<value>".
    QCoro::Task<> downloadOne(QString value);

    // The saved path: on the clipboard, in the file manager, or forgotten.
    void copyPath();
    QCoro::Task<> revealPath();
    void dismissSavedPath();

signals:
    void singleValueChanged();
    void batchChanged();
    void busyChanged(bool busy);
    void savedPathChanged();
    // A short outcome for the operator; `isError` notices are red.
    void notice(const QString& text, bool isError);

private:
    std::optional<QString> _validateLocation(const QString& location) const;
    QCoro::Task<> _save(QString fileName, QStringList values, std::optional<QString> single);
    void _onSaved(const QString& path);
    void _toast(const QString& message, bool error = false);
    void _setBusy(bool busy);

    Registry& _registry;
    std::optional<QString> _outputFolder;
    std::optional<QString> _singleValue;
    QStringList _batch;
    bool _busy = false;
    std::optional<QString> _savedPath;
};

} // namespace tessivane
