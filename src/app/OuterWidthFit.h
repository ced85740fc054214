#pragma once

#include <QObject>
#include <QSize>
#include <optional>

class QWidget;

// Fits a window to an outer (frame) width and a client height. The window manager's frame is known
// only once the window is framed, and its answers to earlier resizes may arrive after that, so the
// size is set again (a few times at most) whenever the window reports a different one, until the
// framed window has the size.
class TOuterWidthFit : public QObject {
    Q_OBJECT

public:
    explicit TOuterWidthFit(QWidget* window);

    void Fit(int outerWidth, int clientHeight);
    // The window's size is no longer fitted here.
    void Forget() { wanted_.reset(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Apply();

    QWidget* window_;
    // Outer width, client height.
    std::optional<QSize> wanted_;
    int corrections_ = 0;
};
