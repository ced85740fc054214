/*
 * A modal note that calls ended_ every 20 ms until it reports the work done. It shows fraction_ in
 * a bar when one is given, and a stop button when the wait can be stopped. Run returns true when
 * the work ended, and false when the user stopped waiting.
 */
#include "WaitNote.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int kPollMilliseconds = 20;
constexpr int kNoteMinimumWidth = 280;
constexpr const char* kCaption = "Tessard";
// The bar's range is an int: the work's fraction is shown in steps of this many thousandths.
constexpr int kProgressSteps = 1000;

}  // namespace

TWaitNote::TWaitNote(QWidget* parent, const QString& note, bool stoppable, std::function<bool()> ended,
                     std::function<double()> fraction)
    : QDialog(parent),
      ended_(std::move(ended)),
      fraction_(std::move(fraction)),
      stoppable_(stoppable),
      timer_(new QTimer(this)) {
    setObjectName("WaitNote");
    setWindowTitle(kCaption);
    setModal(true);
    setMinimumWidth(kNoteMinimumWidth);
    // Only a stoppable wait has a way to close the note.
    if (!stoppable_) {
        setWindowFlag(Qt::WindowCloseButtonHint, false);
    }
    auto* column = new QVBoxLayout(this);
    auto* label = new QLabel(note, this);
    label->setObjectName("lbNote");
    label->setWordWrap(true);
    column->addWidget(label);
    if (fraction_) {
        bar_ = new QProgressBar(this);
        bar_->setObjectName("pbProgress");
        bar_->setRange(0, kProgressSteps);
        column->addWidget(bar_);
        ShowFraction();
    }
    if (stoppable_) {
        stop_ = new QPushButton(tr("待つのをやめる"), this);
        stop_->setObjectName("btnStopWaiting");
        column->addWidget(stop_, 0, Qt::AlignHCenter);
        connect(stop_, &QPushButton::clicked, this, &TWaitNote::reject);
    }
    connect(timer_, &QTimer::timeout, this, &TWaitNote::Poll);
}

TWaitNote::TWaitNote(QWidget* parent, const QString& note, const std::function<TProgressState()>& poll)
    : TWaitNote(
          parent, note, true, [poll] { return poll().Ended; },
          [poll] {
              const TProgressState state = poll();
              // A total of zero or less reads as no progress; otherwise, for example, 250 done of
              // 1000 gives 0.25. Each tick calls poll twice, once here and once for Ended.
              return state.Total > 0 ? double(state.Done) / double(state.Total) : 0.0;
          }) {
    // stop_ exists here because this constructor always passes stoppable as true.
    stop_->setText(tr("キャンセル"));
}

void TWaitNote::SetStopCaption(const QString& caption) {
    if (stop_ != nullptr) {
        stop_->setText(caption);
    }
}

bool TWaitNote::Run() {
    // Work that has already ended returns true at once, and the note is never shown.
    if (ended_()) {
        return true;
    }
    timer_->start(kPollMilliseconds);
    const bool ended = exec() == QDialog::Accepted;
    timer_->stop();
    return ended;
}

// Escape and the close button both lead here. A note that cannot be stopped ignores them, so only
// Poll's accept can close it.
void TWaitNote::reject() {
    if (stoppable_) {
        QDialog::reject();
    }
}

// The fraction is clamped to 0..1, scaled to 0..1000 and truncated: 0.4567 becomes 456.
void TWaitNote::ShowFraction() { bar_->setValue(int(std::clamp(fraction_(), 0.0, 1.0) * kProgressSteps)); }

void TWaitNote::Poll() {
    if (bar_ != nullptr) {
        ShowFraction();
    }
    // The bar is updated before the end is checked, so it takes the last fraction before the note
    // closes.
    if (ended_()) {
        accept();
    }
}
