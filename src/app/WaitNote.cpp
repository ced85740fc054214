#include "WaitNote.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kPollMilliseconds = 20;
constexpr int kNoteMinimumWidth = 280;
constexpr const char* kCaption = "Tessard";
constexpr const char* kStopCaption = "待つのをやめる";
constexpr const char* kCancelCaption = "キャンセル";
// The bar's range is an int: large totals are shown in steps of this many thousandths.
constexpr int kProgressSteps = 1000;

}  // namespace

TWaitNote::TWaitNote(QWidget* parent, const QString& note, bool stoppable, std::function<bool()> ended)
    : QDialog(parent), ended_(std::move(ended)), stoppable_(stoppable), timer_(new QTimer(this)) {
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
    if (stoppable_) {
        auto* stop = new QPushButton(kStopCaption, this);
        stop->setObjectName("btnStopWaiting");
        column->addWidget(stop, 0, Qt::AlignHCenter);
        connect(stop, &QPushButton::clicked, this, &TWaitNote::reject);
    }
    connect(timer_, &QTimer::timeout, this, &TWaitNote::Poll);
}

TWaitNote::TWaitNote(QWidget* parent, const QString& note, std::function<TProgressState()> poll)
    : TWaitNote(parent, note, true, [this] { return progress_().Ended; }) {
    progress_ = std::move(poll);
    bar_ = new QProgressBar(this);
    bar_->setObjectName("pbProgress");
    bar_->setRange(0, kProgressSteps);
    bar_->setValue(0);
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->insertWidget(1, bar_);
    if (auto* stop = findChild<QPushButton*>("btnStopWaiting")) {
        stop->setText(kCancelCaption);
    }
}

bool TWaitNote::Run() {
    if (ended_()) {
        return true;
    }
    timer_->start(kPollMilliseconds);
    const bool ended = exec() == QDialog::Accepted;
    timer_->stop();
    return ended;
}

void TWaitNote::reject() {
    if (stoppable_) {
        QDialog::reject();
    }
}

void TWaitNote::Poll() {
    if (bar_ != nullptr) {
        const TProgressState state = progress_();
        bar_->setValue(state.Total > 0 ? int(state.Done * kProgressSteps / state.Total) : 0);
    }
    if (ended_()) {
        accept();
    }
}
