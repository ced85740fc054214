#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "Document.h"
#include "RecoverySchedule.h"
#include "RecoveryStore.h"
#include "RecoveryWriter.h"
#include "SlicedPictureCopy.h"

// Keeps the recovery copy of the window's picture while it has unsaved changes: a copy is due
// shortly after the changes stop and at least every so often while they go on (TRecoverySchedule).
// The picture is copied on the window's thread a slice at a time between events, so that even a
// huge picture never holds the window up for long, and written on the writer's own thread. The copy
// goes once the picture is clean again (saved, or replaced by another file) or the user drops it.
class TRecoveryKeeper : public QObject {
    Q_OBJECT

public:
    using TClock = TRecoverySchedule::TClock;

    // session tells the window's state around the picture when a copy is made.
    TRecoveryKeeper(const TDocument& document, std::function<TRecoverySession()> session,
                    const std::string& folder, QObject* parent = nullptr);
    // Waits for the copy being written.
    ~TRecoveryKeeper() override;

    // Told of every change of the document.
    void DocumentChanged(TDocumentChange change);
    // The user gave up the unsaved picture: its copy goes.
    void Discard();
    // The window took over another process's copy: it goes once this window's own copy is written.
    void TakeOver(const std::string& sessionPath);

    const TRecoveryStore& Store() const { return store_; }
    TRecoveryWriter& Writer() { return writer_; }

    // Makes the copy that is due, if one is; the timer calls it when the copy should be due.
    void MakeDueCopy();
    // Copies the next slice of the picture; the copy goes to the writer once whole.
    void CopyStep();
    bool Copying() const { return copy_.has_value(); }
    // The longest time one call on the window's thread took so far.
    std::chrono::nanoseconds LongestPause() const { return longestPause_; }

    // The clock the schedule follows; tests set their own.
    std::function<TClock::time_point()> Now = [] { return TClock::now(); };
    // Told once when writing a copy failed.
    std::function<void(const TUserText& reason)> OnFailure;

private:
    // No copy due, none under way, and nothing in one to write.
    void StopCopying();
    void ArmDueTimer();
    void ReportFailure();
    void Measured(TClock::time_point start);

    const TDocument& document_;
    std::function<TRecoverySession()> session_;
    TRecoveryStore store_;
    TRecoverySchedule schedule_;
    TRecoveryWriter writer_;
    QTimer dueTimer_;
    QTimer stepTimer_;
    std::optional<TSlicedPictureCopy> copy_;
    // Whether the copy's picture is out of date, whether one was written, and whether there is a copy
    // to remove once the picture is clean (this window's own, or one it took over).
    bool pictureChanged_ = false;
    bool pictureWritten_ = false;
    bool copiesToRemove_ = false;
    bool failureShown_ = false;
    std::chrono::nanoseconds longestPause_{0};
};
