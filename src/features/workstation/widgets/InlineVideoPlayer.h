#pragma once

#include <QImage>
#include <QWidget>

class QAudioOutput;
class QLabel;
class QMediaPlayer;
class QPushButton;

namespace tessivane {

class SeekBar;
class Spinner;
class VideoSurface;

// Plays a local video in a loop, with sound: its picture at the video's aspect ratio with a
// progress bar along the bottom that can be dragged, and a round play/pause button. A missing
// file shows "file_missing" in red; a file that cannot be played, the player's error.
class InlineVideoPlayer : public QWidget {
    Q_OBJECT
public:
    explicit InlineVideoPlayer(QString path, QWidget* parent = nullptr);
    ~InlineVideoPlayer() override;

    // The error shown, or empty.
    QString error() const { return _error; }
    bool playing() const;
    void togglePlay();
    // The last picture shown (tests read it).
    QImage picture() const;

private:
    void _fail(const QString& text);
    void _refresh();

    QString _path;
    QString _error;
    QMediaPlayer* _player = nullptr;
    QAudioOutput* _audio = nullptr;
    VideoSurface* _surface;
    SeekBar* _seek = nullptr;
    QPushButton* _toggle;
    Spinner* _spinner;
    QLabel* _errorLabel;
};

} // namespace tessivane
