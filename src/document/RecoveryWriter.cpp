/*
 * Runs the owner's recovery writes on one worker thread that sleeps on wake_ until a job, a
 * removal or stop is set. Callers only fill the single pending slot job_ or the remove_ flag under
 * mutex_, so a newer request replaces one not yet started. The worker takes both under the lock,
 * then calls the store without it, so Queue, Remove and TakeOver never wait for encoding. Wait
 * blocks on idle_ until the worker is not busy and nothing is pending.
 */
#include "RecoveryWriter.h"

#include <utility>

TRecoveryWriter::TRecoveryWriter(TRecoveryStore store, TProcessIdentity owner, std::function<void()> failed)
    : store_(std::move(store)),
      owner_(std::move(owner)),
      failed_(std::move(failed)),
      thread_([this] { Run(); }) {}

TRecoveryWriter::~TRecoveryWriter() {
    {
        const std::lock_guard lock(mutex_);
        // Run returns only when nothing is pending, so a pending job or removal is finished before
        // join returns.
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void TRecoveryWriter::Queue(TJob job) {
    {
        const std::lock_guard lock(mutex_);
        // A session alone keeps the picture of the write it replaces.
        if (!job.Picture && job_ && job_->Picture) {
            job.Picture = std::move(job_->Picture);
        }
        job_ = std::move(job);
    }
    wake_.notify_all();
}

void TRecoveryWriter::Write(TSlicedPictureCopy picture, TRecoverySession session, int64_t time) {
    Queue({std::move(picture), std::move(session), time});
}

void TRecoveryWriter::WriteSession(TRecoverySession session, int64_t time) {
    Queue({std::nullopt, std::move(session), time});
}

void TRecoveryWriter::Remove() {
    {
        const std::lock_guard lock(mutex_);
        // A write pending at this moment is dropped, but one queued afterwards is kept and runs
        // after the removal.
        job_.reset();
        remove_ = true;
    }
    wake_.notify_all();
}

void TRecoveryWriter::TakeOver(std::string sessionPath) {
    const std::lock_guard lock(mutex_);
    takenOver_.push_back(std::move(sessionPath));
}

void TRecoveryWriter::Wait() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return !busy_ && !job_ && !remove_; });
}

std::optional<TUserText> TRecoveryWriter::TakeFailure() {
    const std::lock_guard lock(mutex_);
    // Hands the failure over and clears it, so each failure is reported at most once.
    return std::exchange(failure_, std::nullopt);
}

int64_t TRecoveryWriter::Written() const {
    const std::lock_guard lock(mutex_);
    return written_;
}

void TRecoveryWriter::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || job_ || remove_; });
        // Woken by stop_ alone: the thread ends.
        if (!job_ && !remove_) {
            return;
        }
        busy_ = true;
        // Removal runs before the job, so a write queued after Remove() leaves a fresh copy
        // instead of being deleted.
        const bool remove = std::exchange(remove_, false);
        std::optional<TJob> job = std::exchange(job_, std::nullopt);
        lock.unlock();
        if (remove) {
            DoRemove();
        }
        if (job) {
            DoJob(std::move(*job));
        }
        lock.lock();
        busy_ = false;
        idle_.notify_all();
    }
}

void TRecoveryWriter::DoJob(TJob job) {
    std::optional<TUserText> failure;
    try {
        if (job.Picture) {
            store_.Write(owner_, job.Picture->Take(), job.Session, job.Time);
        } else if (!store_.WriteSession(owner_, job.Session, job.Time)) {
            // The store has no picture of this owner yet, so nothing is written; failure_,
            // written_ and the taken-over copies stay unchanged.
            return;
        }
    } catch (const std::exception& error) {
        failure = MessageOf(error);
    }
    std::vector<std::string> takenOver;
    {
        const std::lock_guard lock(mutex_);
        // Overwritten by every attempt, so a success clears an earlier failure that was never
        // taken.
        failure_ = failure;
        if (!failure) {
            ++written_;
            // Taken-over copies are removed only once the owner's own copy is safely written.
            takenOver.swap(takenOver_);
        }
    }
    for (const std::string& sessionPath : takenOver) {
        store_.Remove(sessionPath);
    }
    if (failure && failed_) {
        // Called after the lock is released, so the callback may call TakeFailure without
        // deadlocking on mutex_.
        failed_();
    }
}

void TRecoveryWriter::DoRemove() {
    std::vector<std::string> takenOver;
    {
        const std::lock_guard lock(mutex_);
        takenOver.swap(takenOver_);
    }
    store_.Remove(owner_);
    for (const std::string& sessionPath : takenOver) {
        store_.Remove(sessionPath);
    }
}
