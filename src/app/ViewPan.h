#pragma once

#include <QObject>
#include <QPoint>
#include <functional>

class QScrollArea;
class QWidget;

// Pans the view by hand: a drag with the middle button, or with the left one while Space is held,
// scrolls the picture along with the pointer. The view never sees these presses, so the selection
// stays as it is.
class TViewPan : public QObject {
    Q_OBJECT

public:
    // Watches view, the widget that scrollArea scrolls.
    TViewPan(QScrollArea* scrollArea, QWidget* view);

    bool Panning() const { return panButton_ != Qt::NoButton; }

    // The pointer moved to a global position while it dragged the picture, which the view does not
    // hear of.
    std::function<void(QPoint globalPosition)> OnPointer;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetSpaceHeld(bool held);
    void ShowCursor();

    QScrollArea* scrollArea_;
    QWidget* view_;
    bool spaceHeld_ = false;
    // The button that drags the picture, NoButton while none does.
    Qt::MouseButton panButton_ = Qt::NoButton;
    QPoint lastGlobal_;
};
