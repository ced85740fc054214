#pragma once

#include <QObject>
#include <optional>

class QWidget;

// Keeps a window's outer width, frame included, at a wanted value while the window manager's frame
// is not yet known: the frame arrives only after the window is shown, so the width is set again
// when it does.
class TOuterWidthFit : public QObject {
    Q_OBJECT

public:
    explicit TOuterWidthFit(QWidget* window);

    // The client width that gives outerWidth with the frame known now; remembered so that a frame
    // arriving later is allowed for.
    int ClientWidthFor(int outerWidth);
    // The window's width is no longer fitted.
    void Forget() { wanted_.reset(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int FrameWidth() const;

    QWidget* window_;
    std::optional<int> wanted_;
    int frameWidthUsed_ = 0;
};
