#pragma once

#include <QDialog>
#include <functional>

class QProgressBar;
class QTimer;

// A modal note shown while the program waits for something outside it (another program, a file) or
// for long work on another thread: the windows keep painting, nothing else takes input. It closes by
// itself once ended() returns true; when stoppable, its button (and Esc or the close box) lets the
// user stop waiting. Given percent, a progress bar shows how far the work has got.
class TWaitNote : public QDialog {
    Q_OBJECT

public:
    TWaitNote(QWidget* parent, const QString& note, bool stoppable, std::function<bool()> ended,
              std::function<int()> percent = {});

    // True when the awaited thing ended, false when the user stopped waiting.
    bool Run();

    void reject() override;

private:
    void Poll();

    std::function<bool()> ended_;
    std::function<int()> percent_;
    bool stoppable_;
    QTimer* timer_;
    QProgressBar* progress_ = nullptr;
};
