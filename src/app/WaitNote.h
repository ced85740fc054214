#pragma once

#include <QDialog>
#include <functional>

class QTimer;

// A modal note shown while the program waits for something outside it (another program, a file):
// the windows keep painting, nothing else takes input. It closes by itself once ended() returns
// true; when stoppable, its button (and Esc or the close box) lets the user stop waiting.
class TWaitNote : public QDialog {
    Q_OBJECT

public:
    TWaitNote(QWidget* parent, const QString& note, bool stoppable, std::function<bool()> ended);

    // True when the awaited thing ended, false when the user stopped waiting.
    bool Run();

    void reject() override;

private:
    void Poll();

    std::function<bool()> ended_;
    bool stoppable_;
    QTimer* timer_;
};
