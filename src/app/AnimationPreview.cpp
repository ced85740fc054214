/*
 * A tool window that plays the document's frames. TPreviewFrames builds frame rectangles from the
 * document's grid, picture size and selection; TPreviewPlayer keeps the current frame, the playing
 * state and the speed, and the timer ticks the player and redraws only when the frame changes.
 * Each frame is rendered at the chosen scale into a label inside a scroll area. DocumentChanged
 * rebuilds the frames from the document, and every showing of the window calls it as well. The
 * timer runs only while the window is visible and playing.
 */
#include "AnimationPreview.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "DisplayRender.h"
#include "Document.h"
#include "ToolGlyphs.h"

namespace {

// Room for a 64 x 64 cell at 4x before the frame scrolls.
constexpr int kInitialFrameArea = 260;
constexpr int kFpsEditWidth = 56;
// A frame larger than this many screen pixels across or down shows its top-left part only, so that a
// whole sheet played as one frame at 8x never needs an image of gigabytes.
constexpr int kMaxShownSide = 4096;
// Sprites are small: they start at 2x.
constexpr int kDefaultScaleIndex = 1;

}  // namespace

TfmAnimationPreview::TfmAnimationPreview(const TDocument& document, QWidget* parent)
    : QWidget(parent, Qt::Tool), document_(document) {
    setObjectName("fmAnimationPreview");
    setWindowTitle(tr("アニメーションのプレビュー"));

    sbFrame = new QScrollArea(this);
    sbFrame->setObjectName("sbFrame");
    sbFrame->setAlignment(Qt::AlignCenter);
    sbFrame->setMinimumSize(kInitialFrameArea, kInitialFrameArea);
    sbFrame->setBackgroundRole(QPalette::Dark);
    imFrame = new QLabel;
    imFrame->setObjectName("imFrame");
    sbFrame->setWidget(imFrame);

    btnPrevious = GlyphButton(this, "btnPrevious", tr("前のフレーム"),
                              style()->standardIcon(QStyle::SP_MediaSeekBackward));
    btnPlay = GlyphButton(this, "btnPlay", tr("再生"), style()->standardIcon(QStyle::SP_MediaPlay));
    btnNext =
        GlyphButton(this, "btnNext", tr("次のフレーム"), style()->standardIcon(QStyle::SP_MediaSeekForward));
    lbFrame = new QLabel(this);
    lbFrame->setObjectName("lbFrame");
    seFps = new QSpinBox(this);
    seFps->setObjectName("seFps");
    seFps->setRange(TPreviewPlayer::kMinFps, TPreviewPlayer::kMaxFps);
    seFps->setValue(TPreviewPlayer::kDefaultFps);
    seFps->setFixedWidth(kFpsEditWidth);
    seFps->setToolTip(tr("1 秒あたりのフレーム数"));
    cbScale = new QComboBox(this);
    cbScale->setObjectName("cbScale");
    // Each entry stores its factor as item data, which Scale reads back.
    for (const int scale : TPreviewPlayer::kScales) {
        cbScale->addItem(QStringLiteral("%1×").arg(scale), scale);
    }
    cbScale->setToolTip(tr("倍率"));
    cbScale->setCurrentIndex(kDefaultScaleIndex);

    auto* controls = new QHBoxLayout;
    controls->addWidget(btnPrevious);
    controls->addWidget(btnPlay);
    controls->addWidget(btnNext);
    controls->addWidget(lbFrame, 1);
    controls->addWidget(seFps);
    controls->addWidget(new QLabel(tr("フレーム/秒"), this));
    controls->addWidget(cbScale);
    auto* column = new QVBoxLayout(this);
    column->addWidget(sbFrame, 1);
    column->addLayout(controls);

    connect(btnPlay, &QToolButton::clicked, this, [this] { btnPlayClick(); });
    connect(btnPrevious, &QToolButton::clicked, this, [this] { btnPreviousClick(); });
    connect(btnNext, &QToolButton::clicked, this, [this] { btnNextClick(); });
    // A new speed takes effect at once: UpdateTimer restarts a running timer with the new
    // interval.
    connect(seFps, &QSpinBox::valueChanged, this, [this](int fps) {
        player_.SetFps(fps);
        UpdateTimer();
    });
    // Only the picture changes with the scale; the frame index stays.
    connect(cbScale, &QComboBox::currentIndexChanged, this, [this] { ShowFrame(); });
    connect(&timer_, &QTimer::timeout, this, [this] {
        const int64_t before = player_.Frame();
        player_.Tick();
        // One frame playing shows the same picture: it is drawn again only when the document changes.
        if (player_.Frame() != before) {
            ShowFrame();
        }
    });
    timer_.setTimerType(Qt::PreciseTimer);
    // Starts in the playing state, but the timer starts only once the window is visible, because
    // UpdateTimer checks isVisible.
    player_.SetPlaying(true);
    UpdatePlayButton();
    // Builds the frames and renders the current one, so the window has content before it is first
    // shown.
    DocumentChanged();
}

int TfmAnimationPreview::Scale() const { return cbScale->currentData().toInt(); }

void TfmAnimationPreview::DocumentChanged() {
    const TBitmap& picture = document_.Bmp();
    const std::optional<TRect> selection =
        document_.Selected() ? std::optional<TRect>(document_.SelectionRect()) : std::nullopt;
    frames_ = TPreviewFrames(document_.Grid(), picture.Width(), picture.Height(), selection);
    // The player gets the new count before ShowFrame reads its Frame().
    player_.SetFrameCount(frames_.Count());
    ShowFrame();
}

QImage TfmAnimationPreview::FrameImage(int64_t index) const {
    const int scale = Scale();
    TRect shown = frames_.Rect(index);
    // maxPictureSide is kMaxShownSide divided by scale, rounded up: at 8x it is 512 picture
    // pixels, 4096 on screen. Right and Bottom are only ever lowered, so smaller frames stay
    // whole.
    const int maxPictureSide = (kMaxShownSide + scale - 1) / scale;
    shown.Right = std::min(shown.Right, shown.Left + maxPictureSide);
    shown.Bottom = std::min(shown.Bottom, shown.Top + maxPictureSide);
    const TPicture frame = PreviewFramePicture(document_.Current(), shown);
    // The target rectangle covers the whole scaled frame, width times scale by height times scale,
    // from the origin.
    return RenderDisplayRegion(frame, scale, QRect(0, 0, frame.Width() * scale, frame.Height() * scale), {});
}

void TfmAnimationPreview::ShowFrame() {
    // When there are no frames, the image and the label are cleared and a message is shown
    // instead.
    if (player_.FrameCount() == 0) {
        shown_ = QImage();
        imFrame->clear();
        lbFrame->setText(tr("フレームがありません"));
        return;
    }
    shown_ = FrameImage(player_.Frame());
    imFrame->setPixmap(QPixmap::fromImage(shown_));
    // The label takes the image's size so the scroll area can scroll over the whole scaled frame.
    imFrame->resize(shown_.size());
    // Frames are counted from 1 for display.
    lbFrame->setText(tr("フレーム %1 / %2").arg(player_.Frame() + 1).arg(player_.FrameCount()));
}

void TfmAnimationPreview::btnPlayClick() {
    player_.SetPlaying(!player_.Playing());
    UpdatePlayButton();
    UpdateTimer();
}

void TfmAnimationPreview::btnPreviousClick() {
    // Stepping redraws at once, whether or not the animation is playing.
    player_.Previous();
    ShowFrame();
}

void TfmAnimationPreview::btnNextClick() {
    player_.Next();
    ShowFrame();
}

void TfmAnimationPreview::UpdatePlayButton() {
    btnPlay->setIcon(style()->standardIcon(player_.Playing() ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    btnPlay->setToolTip(player_.Playing() ? tr("一時停止") : tr("再生"));
}

// The clock runs only while the window shows and plays.
void TfmAnimationPreview::UpdateTimer() {
    if (player_.Playing() && isVisible()) {
        // start restarts a running timer, so a changed speed also takes effect here.
        timer_.start(player_.IntervalMs());
    } else {
        timer_.stop();
    }
}

void TfmAnimationPreview::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The frames are rebuilt on each show, so changes made while the window was hidden are picked
    // up.
    DocumentChanged();
    UpdateTimer();
}

void TfmAnimationPreview::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Once hidden, isVisible is false, so this stops the timer.
    UpdateTimer();
}
