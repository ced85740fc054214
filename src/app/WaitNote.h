#pragma once

#include <QDialog>
#include <functional>

#include "Prompt.h"

class QProgressBar;
class QTimer;

// A modal note shown while the program waits for something outside it (another program, a file):
// the windows keep painting, nothing else takes input. It closes by itself once ended() returns
// true; when stoppable, its button (and Esc or the close box) lets the user stop waiting.
class TWaitNote : public QDialog {
    Q_OBJECT

public:
    TWaitNote(QWidget* parent, const QString& note, bool stoppable, std::function<bool()> ended);
    // A stoppable note with a progress bar that follows poll(); it closes once poll() tells the end.
    TWaitNote(QWidget* parent, const QString& note, std::function<TProgressState()> poll);

    // True when the awaited thing ended, false when the user stopped waiting.
    bool Run();

    void reject() override;

private:
    void Poll();

    std::function<bool()> ended_;
    bool stoppable_;
    QTimer* timer_;
    std::function<TProgressState()> progress_;
    QProgressBar* bar_ = nullptr;
};
