#include <QDateTime>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>

#include "Main.h"
#include "RecoveryKeeper.h"
#include "Translation.h"

namespace {

constexpr const char* kRecoveryCaption = "Tessard";

}  // namespace

// Replaces any earlier keeper; OfferRecoveryCopies returns false at once until this has run.
void TfmMain::KeepRecoveryCopies(const std::string& folder) {
    // The session goes in as a callback, not a value, so the keeper can ask for the window's
    // current state whenever it needs it.
    recovery_ = std::make_unique<TRecoveryKeeper>(
        document_, [this] { return RecoverySession(); }, folder);
    // A failed write is shown to the user through ShowFailure instead of being thrown.
    recovery_->OnFailure = [this](const TUserText& reason) {
        ShowFailure(tr("復元用のコピーを書き込めません。\n%1").arg(Translated(reason)));
    };
}

TRecoverySession TfmMain::RecoverySession() const {
    TRecoverySession session;
    session.FileName = document_.FileName();
    session.PngExtras = openedPngExtras_;
    session.PngFile = openedPngFile_.toStdString();
    session.Grid = document_.Grid();
    session.SelX = document_.SelX();
    session.SelY = document_.SelY();
    session.SelWd = document_.SelWd();
    session.SelHt = document_.SelHt();
    session.FixedSize = document_.FixedSize();
    session.ZoomExp = document_.ZoomExp();
    return session;
}

// Each copy left by a window that ended without saving is offered, the newest first; the window takes
// the first the user wants back, and the others wait for the next start.
bool TfmMain::OfferRecoveryCopies() {
    if (!recovery_) {
        return false;
    }
    for (const TAbandonedCopy& abandoned : recovery_->Store().Abandoned()) {
        QString what;
        QString dropQuestion = tr("この画像は復元できなくなります。削除しますか？");
        if (abandoned.Copy) {
            const QString name = abandoned.Copy->Session.FileName.empty()
                                     ? tr("無題")
                                     : QString::fromStdString(abandoned.Copy->Session.FileName);
            const QString time =
                QDateTime::fromSecsSinceEpoch(abandoned.Copy->Time).toString("yyyy-MM-dd HH:mm:ss");
            what = tr("%1（%2）").arg(name, time);
            if (prompt_.Message(this, kRecoveryCaption,
                                tr("前回保存されなかった画像があります。復元しますか？") + "\n\n" + what,
                                TMessageButtons::YesNo, TMessageIcon::Question) == TMessageAnswer::Yes) {
                try {
                    // The picture is read before TakeOver. If reading throws, the session stays
                    // where it was, the failure is shown, and the loop goes on to the drop
                    // question for that same copy.
                    RestoreRecoveryCopy(*abandoned.Copy, recovery_->Store().ReadPicture(*abandoned.Copy));
                    // The restored session becomes this window's own. Returning here leaves every
                    // later copy for the next start.
                    recovery_->TakeOver(abandoned.SessionPath);
                    return true;
                } catch (const std::exception& error) {
                    ShowFailure(ErrorText(error));
                }
            }
        } else {
            // A copy that cannot be read cannot be offered; the user still says whether it goes.
            what = Translated(abandoned.Error);
            dropQuestion = tr("前回保存されなかった画像の復元用のコピーが読めません。削除しますか？");
        }
        if (prompt_.Message(this, kRecoveryCaption, dropQuestion + "\n\n" + what, TMessageButtons::YesNo,
                            TMessageIcon::Question) == TMessageAnswer::Yes) {
            recovery_->Store().Remove(abandoned.SessionPath);
        }
    }
    return false;
}

// Puts a saved session back into the document, the PNG extras and the cell size boxes, then zooms
// as the session was.
void TfmMain::RestoreRecoveryCopy(const TRecoveryCopy& copy, TPicture picture) {
    const TRecoverySession& session = copy.Session;
    const QString fileName = QString::fromStdString(session.FileName);
    openedPngExtras_ = session.PngExtras;
    openedPngFile_ = QString::fromStdString(session.PngFile);
    pngLossAccepted_ = false;
    document_.OpenUnsaved(std::move(picture), session.FileName);
    {
        // The document takes the grid below; the boxes only show it.
        const QSignalBlocker quietWidth(edWd);
        const QSignalBlocker quietHeight(edHt);
        edWd->setText(QString::number(session.Grid.CellWd));
        edHt->setText(QString::number(session.Grid.CellHt));
    }
    // The fixed-size state is set before the cell size, in the same order that edWdChange and
    // edHtChange use.
    btnSetCurrSize->setChecked(session.FixedSize);
    document_.SetFixedSize(session.FixedSize);
    document_.SetCellSize(session.Grid.CellWd, session.Grid.CellHt);
    document_.SetOffset(session.Grid.OffsetX, session.Grid.OffsetY);
    document_.SetSpacing(session.Grid.SpacingX, session.Grid.SpacingY);
    // Rect takes the far corner, not a size: SelX 16 and SelWd 32 give a right edge of 48.
    document_.Select(
        Rect(session.SelX, session.SelY, session.SelX + session.SelWd, session.SelY + session.SelHt));
    ZoomTo(session.ZoomExp);
}
