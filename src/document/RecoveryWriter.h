#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ProcessIdentity.h"
#include "RecoveryStore.h"
#include "SlicedPictureCopy.h"
#include "UserText.h"

// Writes a process's recovery copy on a thread of its own, so that encoding a large picture never
// holds up the window. Work is done in the order asked; a write that has not started yet is replaced
// by a newer one, since only the latest state matters.
class TRecoveryWriter {
public:
    // failed: called on the writer's thread as soon as a write has failed, so that the owner can take
    // the failure (TakeFailure) without waiting for the next copy.
    TRecoveryWriter(TRecoveryStore store, TProcessIdentity owner, std::function<void()> failed = {});
    // Finishes the work asked for: a copy asked to be written is written, one asked to go is removed.
    ~TRecoveryWriter();
    TRecoveryWriter(const TRecoveryWriter&) = delete;
    TRecoveryWriter& operator=(const TRecoveryWriter&) = delete;

    // Makes picture (a whole copy) and session the owner's copy.
    void Write(TSlicedPictureCopy picture, TRecoverySession session, int64_t time);
    // Gives the owner's copy a new session and keeps the picture last asked to be written.
    void WriteSession(TRecoverySession session, int64_t time);
    // Removes the owner's copy, and the copies it took over.
    void Remove();
    // A copy of another process whose picture this one took over: removed once the owner's own copy
    // has been written (or removed).
    void TakeOver(std::string sessionPath);

    // Waits until the work asked for is done.
    void Wait();
    // Why the last write failed, once; nothing when it succeeded.
    std::optional<TUserText> TakeFailure();
    // Copies written so far.
    int64_t Written() const;

private:
    struct TJob {
        std::optional<TSlicedPictureCopy> Picture;
        TRecoverySession Session;
        int64_t Time = 0;
    };

    void Run();
    void Queue(TJob job);
    void DoJob(TJob job);
    void DoRemove();

    TRecoveryStore store_;
    const TProcessIdentity owner_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::optional<TJob> job_;
    bool remove_ = false;
    bool busy_ = false;
    bool stop_ = false;
    // Copies taken over, removed after the next write or removal.
    std::vector<std::string> takenOver_;
    std::optional<TUserText> failure_;
    int64_t written_ = 0;
    const std::function<void()> failed_;
    std::thread thread_;
};
