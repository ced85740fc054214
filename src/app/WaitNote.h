#pragma once

#include <QDialog>
#include <functional>

#include "Prompt.h"

class QProgressBar;
class QPushButton;
class QTimer;

// A modal note shown while the program waits for something outside it (another program, a file) or
// for long work on another thread: the windows keep painting, nothing else takes input. It closes by
// itself once ended() returns true; when stoppable, its button (and Esc or the close box) lets the
// user stop waiting. Given fraction (0 to 1), a progress bar shows how far the work has got.
class TWaitNote : public QDialog {
    Q_OBJECT

public:
    TWaitNote(QWidget* parent, const QString& note, bool stoppable, std::function<bool()> ended,
              std::function<double()> fraction = {});
    // A note with a progress bar that follows poll() and a Cancel button; it closes once poll()
    // tells the end.
    TWaitNote(QWidget* parent, const QString& note, const std::function<TProgressState()>& poll);

    // The stop button's caption, for a wait that stops work rather than only the waiting.
    void SetStopCaption(const QString& caption);

    // True when the awaited thing ended, false when the user stopped waiting.
    bool Run();

    void reject() override;

private:
    void Poll();
    void ShowFraction();

    std::function<bool()> ended_;
    std::function<double()> fraction_;
    bool stoppable_;
    QTimer* timer_;
    QPushButton* stop_ = nullptr;
    QProgressBar* bar_ = nullptr;
};
