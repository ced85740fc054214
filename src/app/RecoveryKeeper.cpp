#include "RecoveryKeeper.h"

#include <algorithm>
#include <ctime>
#include <limits>
#include <utility>

namespace {

// Pixels copied in one slice: a few milliseconds of copying, also into memory not touched before.
constexpr int64_t kCopySliceBytes = int64_t(4) << 20;

}  // namespace

TRecoveryKeeper::TRecoveryKeeper(const TDocument& document, std::function<TRecoverySession()> session,
                                 const std::string& folder, QObject* parent)
    : QObject(parent),
      document_(document),
      session_(std::move(session)),
      store_(folder),
      // A failed write is told when it happens, also when no change follows to make another copy.
      writer_(TRecoveryStore(folder), CurrentProcess(), [this] {
          QMetaObject::invokeMethod(
              this, [this] { ReportFailure(); }, Qt::QueuedConnection);
      }) {
    dueTimer_.setSingleShot(true);
    connect(&dueTimer_, &QTimer::timeout, this, [this] { MakeDueCopy(); });
    // Slices run one after the other whenever the window has no event waiting.
    stepTimer_.setInterval(0);
    connect(&stepTimer_, &QTimer::timeout, this, [this] { CopyStep(); });
}

TRecoveryKeeper::~TRecoveryKeeper() = default;

void TRecoveryKeeper::DocumentChanged(TDocumentChange change) {
    const auto start = Now();
    if (!document_.Modified()) {
        // Nothing unsaved: no copy to make, none to keep.
        StopCopying();
        if (std::exchange(copiesToRemove_, false)) {
            writer_.Remove();
        }
        return;
    }
    // A copy under way copies the changed rows again, unless the change made it worthless.
    if (change == TDocumentChange::Picture && copy_ &&
        !copy_->Resume(document_.Current(), document_.Picture().LastChangeTop())) {
        stepTimer_.stop();
        copy_.reset();
    }
    // The session is taken when the copy is whole, so a change of the selection, the grid or the zoom
    // leaves a copy under way as it is.
    if (change == TDocumentChange::Picture || !pictureWritten_) {
        pictureChanged_ = true;
    }
    schedule_.Changed(start);
    ArmDueTimer();
}

void TRecoveryKeeper::ArmDueTimer() {
    const auto due = schedule_.Due();
    if (!due || Copying()) {
        return;
    }
    const auto wait =
        std::chrono::ceil<std::chrono::milliseconds>(std::max(*due - Now(), TClock::duration::zero()));
    dueTimer_.start(int(std::min<int64_t>(wait.count(), std::numeric_limits<int>::max())));
}

void TRecoveryKeeper::MakeDueCopy() {
    ReportFailure();
    const auto start = Now();
    if (Copying() || !schedule_.IsDue(start)) {
        ArmDueTimer();
        return;
    }
    if (!pictureChanged_) {
        // Only the session changed: the picture written last stays.
        writer_.WriteSession(session_(), std::time(nullptr));
        schedule_.Copied();
        return;
    }
    copy_.emplace(document_.Current());
    Measured(start);
    if (schedule_.IsLate(start)) {
        // Changes come faster than slices: this once the whole picture is copied at once.
        CopyStep();
    } else {
        stepTimer_.start();
    }
}

void TRecoveryKeeper::CopyStep() {
    if (!copy_) {
        stepTimer_.stop();
        return;
    }
    const auto start = Now();
    const int64_t slice = schedule_.IsLate(start) ? std::numeric_limits<int64_t>::max() : kCopySliceBytes;
    if (copy_->CopyMore(document_.Current(), slice)) {
        stepTimer_.stop();
        writer_.Write(std::move(*copy_), session_(), std::time(nullptr));
        copy_.reset();
        pictureChanged_ = false;
        pictureWritten_ = true;
        copiesToRemove_ = true;
        schedule_.Copied();
    }
    Measured(start);
}

void TRecoveryKeeper::Measured(TClock::time_point start) {
    longestPause_ =
        std::max(longestPause_, std::chrono::duration_cast<std::chrono::nanoseconds>(Now() - start));
}

void TRecoveryKeeper::StopCopying() {
    dueTimer_.stop();
    stepTimer_.stop();
    copy_.reset();
    schedule_.Copied();
    pictureChanged_ = false;
    pictureWritten_ = false;
}

void TRecoveryKeeper::Discard() {
    StopCopying();
    copiesToRemove_ = false;
    writer_.Remove();
}

void TRecoveryKeeper::TakeOver(const std::string& sessionPath) {
    writer_.TakeOver(sessionPath);
    copiesToRemove_ = true;
}

void TRecoveryKeeper::ReportFailure() {
    auto failure = writer_.TakeFailure();
    if (!failure) {
        return;
    }
    // The picture may not be in any copy: the next copy writes it again.
    pictureChanged_ = true;
    if (!failureShown_ && OnFailure) {
        failureShown_ = true;
        OnFailure(*failure);
    }
}
