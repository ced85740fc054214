#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>

#include "PreviewFrames.h"
#include "PreviewPlayer.h"

class QComboBox;
class QLabel;
class QScrollArea;
class QSpinBox;
class QToolButton;
class TDocument;

// A tool window that plays the document's selected cells (the whole grid when nothing is selected)
// as an animation, looping, over the view's checkerboard. It follows the document: the window tells
// it of every change while it is shown.
class TfmAnimationPreview : public QWidget {
    Q_OBJECT

public:
    TfmAnimationPreview(const TDocument& document, QWidget* parent);

    QScrollArea* sbFrame = nullptr;
    QLabel* imFrame = nullptr;
    QToolButton* btnPrevious = nullptr;
    QToolButton* btnPlay = nullptr;
    QToolButton* btnNext = nullptr;
    QLabel* lbFrame = nullptr;
    QSpinBox* seFps = nullptr;
    QComboBox* cbScale = nullptr;

    // The frames, the picture or the selection may have changed: the frame shown is drawn again
    // (the first one when its place is gone).
    void DocumentChanged();

    const TPreviewPlayer& Player() const { return player_; }
    const TPreviewFrames& Frames() const { return frames_; }
    // How many screen pixels a picture pixel takes now.
    int Scale() const;
    // Frame index as shown: its pixels at the scale, transparency over the view's checkerboard (of a
    // frame larger than the window can sensibly hold, its top-left part).
    QImage FrameImage(int64_t index) const;
    // The frame on the screen now; empty when there is none.
    const QImage& ShownFrame() const { return shown_; }

    void btnPlayClick();
    void btnPreviousClick();
    void btnNextClick();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void ShowFrame();
    void UpdatePlayButton();
    void UpdateTimer();

    const TDocument& document_;
    TPreviewFrames frames_;
    TPreviewPlayer player_;
    QTimer timer_;
    QImage shown_;
};
