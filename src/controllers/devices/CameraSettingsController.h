#pragma once

#include "core/platform/Camera.h"

#include <QCoroTask>
#include <QObject>

#include <optional>

namespace tessivane {

class Registry;

// What the "Camera settings" popup does, without its widgets: lists the cameras (twice, 200 ms
// apart, when fewer than four answer at first), shows which one each panel uses, and saves a
// new choice 500 ms after the last change, then raises the role's camera epoch so the
// workstation's panel reopens it. The applying indicator stays at least 700 ms.
class CameraSettingsController : public QObject {
    Q_OBJECT
public:
    explicit CameraSettingsController(Registry& registry, QObject* parent = nullptr);

    QCoro::Task<> refresh();
    // The drop-downs' changes; the save follows 500 ms after the last one.
    void choosePhoto(const QString& name);
    void chooseVideo(const QString& name);

    // The camera a role shows: the saved one when listed; else, for video, the best recorder;
    // else the first. Nothing for an empty list.
    static std::optional<QString> pickId(const QList<CameraDescription>& cameras,
                                         const QString& saved, bool forVideo = false);

    const QList<CameraDescription>& cameras() const { return _cameras; }
    const std::optional<QString>& photoName() const { return _photoName; }
    const std::optional<QString>& videoName() const { return _videoName; }
    const std::optional<QString>& error() const { return _error; }
    bool loading() const { return _loading; }
    bool applying() const { return _applying; }
    // The preset ids the panels use now (shown, not changed here).
    const QString& photoResolution() const { return _photoResolution; }
    const QString& videoResolution() const { return _videoResolution; }

signals:
    void changed();

private:
    void _choose(bool video, const QString& name);
    QCoro::Task<> _save(bool video, QString name);

    Registry& _registry;
    QList<CameraDescription> _cameras;
    std::optional<QString> _photoName;
    std::optional<QString> _videoName;
    std::optional<QString> _error;
    bool _loading = true;
    bool _applying = false;
    QString _photoResolution;
    QString _videoResolution;
    // Pending saves: a change takes a new number, and a timer that finds its number passed
    // does nothing.
    quint64 _photoTimer = 0;
    quint64 _videoTimer = 0;
};

} // namespace tessivane
