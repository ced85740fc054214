#include "WaitNote.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kPollMilliseconds = 20;
constexpr int kNoteMinimumWidth = 280;
constexpr int kWhole = 100;
constexpr const char* kCaption = "Tessard";

}  // namespace

TWaitNote::TWaitNote(QWidget* parent, const QString& note, bool stoppable, std::function<bool()> ended,
                     std::function<int()> percent)
    : QDialog(parent),
      ended_(std::move(ended)),
      percent_(std::move(percent)),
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
    if (percent_) {
        progress_ = new QProgressBar(this);
        progress_->setObjectName("pbProgress");
        progress_->setRange(0, kWhole);
        progress_->setValue(percent_());
        column->addWidget(progress_);
    }
    if (stoppable_) {
        auto* stop = new QPushButton(tr("待つのをやめる"), this);
        stop->setObjectName("btnStopWaiting");
        column->addWidget(stop, 0, Qt::AlignHCenter);
        connect(stop, &QPushButton::clicked, this, &TWaitNote::reject);
    }
    connect(timer_, &QTimer::timeout, this, &TWaitNote::Poll);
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
    if (ended_()) {
        accept();
    } else if (progress_ != nullptr) {
        progress_->setValue(percent_());
    }
}
