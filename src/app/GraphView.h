#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "DisplayRender.h"

class TPicture;

// The zoomed view of the picture. It takes the display picture's size but never holds that
// picture: each paint converts only the exposed part, and toggling an outline repaints only the
// outline's pixels.
class TGraphView : public QWidget {
    Q_OBJECT

public:
    explicit TGraphView(QWidget* parent = nullptr);

    // Shows picture (kept by reference, not owned) at scale in a view of size, without outlines.
    void ShowPicture(const TPicture* picture, double scale, const TDisplaySize& size);
    // Inverts the outline's pixels: a second identical call removes it again.
    void ToggleOutline(const TOutline& outline);
    const std::vector<TOutline>& Outlines() const { return outlines_; }
    // Draws the lines of grid over the picture, or none.
    void ShowGrid(const std::optional<TSheetLayout>& grid);
    const std::optional<TSheetLayout>& Grid() const { return grid_; }

    std::function<void(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)> OnMouseDown;
    std::function<void(Qt::KeyboardModifiers shift, int x, int y)> OnMouseMove;
    std::function<void(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)> OnMouseUp;
    // A key pressed while the view has the focus; returns whether it was used.
    std::function<bool(int key, Qt::KeyboardModifiers modifiers)> OnKey;
    // The display pixel under the pointer as it moves over the view; nothing once it left.
    std::function<void(std::optional<QPoint> at)> OnPointer;
    // Asks for the pop-up menu at a global position.
    std::function<void(const QPoint& globalPosition)> OnPopup;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void UpdateOutline(const TOutline& outline);

    const TPicture* picture_ = nullptr;
    double scale_ = 1.0;
    // Outlines inverted since the picture was shown; toggling one that is there removes it.
    std::vector<TOutline> outlines_;
    std::optional<TSheetLayout> grid_;
};
