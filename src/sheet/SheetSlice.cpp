/*
 * Plans and writes the cell files of a slice. PlanSlice turns ChooseCells' result into one job per
 * cell with its path and records which paths already exist, and KeepExisting drops those jobs.
 * WriteCells runs a TCellWriter: worker threads encode cells into temporary files and queue them
 * under one mutex, while the calling thread takes groups of up to kCommitGroup (or what has queued
 * after kCommitWait), syncs the folder once per group and commits each file. held_ caps the
 * finished but unnamed files, and the first failure or a cancel stops both sides.
 */
#include "SheetSlice.h"

#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "AtomicFile.h"
#include "ParallelFor.h"
#include "PictureFiles.h"

namespace {

// Files made durable and named together; while they wait, each holds its temporary file.
constexpr size_t kCommitGroup = 512;
// Finished files not named yet (waiting for their group or being named) at most; workers pause beyond
// it. It stays below what the signal handler can remove (see AtomicFile.h).
constexpr size_t kMaxHeldFiles = 3 * kCommitGroup / 2;
static_assert(kMaxHeldFiles <= size_t(kMaxRemovableTemporaryFiles) * 3 / 4, "room for the cells under way");
// How long the committing thread waits for a full group before it commits what there is.
constexpr auto kCommitWait = std::chrono::milliseconds(250);

bool IsFolder(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool Exists(const std::string& path) {
    struct stat status {};
    return lstat(path.c_str(), &status) == 0;
}

// Workers cut and encode cells into temporary files; the thread that runs Run names them a group at
// a time.
class TCellWriter {
public:
    TCellWriter(const TPicture& sheet, const TSlicePlan& plan, TPictureFileKind format,
                TSliceControl& control)
        : sheet_(sheet), plan_(plan), format_(format), control_(control) {}

    void Run() {
        // There are never more workers than jobs. running_ is set before any thread starts, so
        // CommitGroups never sees 0 while work remains.
        const int workers = int(std::min<int64_t>(WorkerCount(), int64_t(plan_.Jobs.size())));
        running_ = workers;
        std::vector<std::thread> threads;
        for (int t = 0; t < workers; ++t) {
            threads.emplace_back([this] { Work(); });
        }
        try {
            CommitGroups();
        } catch (...) {
            // A failure while committing is recorded like a worker's, which sets stop_ and wakes
            // paused workers so that the joins below return.
            Fail(std::current_exception());
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        waiting_.clear();  // dropped: their temporary files go
        if (failure_) {
            std::rethrow_exception(failure_);
        }
    }

private:
    bool Stopping() const { return stop_ || control_.Cancel; }

    void Fail(std::exception_ptr failure) {
        const std::lock_guard lock(mutex_);
        if (!failure_) {
            failure_ = failure;
        }
        stop_ = true;
        changed_.notify_all();
    }

    void Work() {
        try {
            for (;;) {
                {
                    std::unique_lock lock(mutex_);
                    // Workers pause while held_ is at kMaxHeldFiles until CommitGroups lowers it
                    // after a group and notifies.
                    changed_.wait(lock, [this] { return held_ < kMaxHeldFiles || Stopping(); });
                }
                // next_ is taken outside the lock yet still hands each index to exactly one
                // worker; an index taken after a stop is dropped.
                const size_t i = next_++;
                if (Stopping() || i >= plan_.Jobs.size()) {
                    break;
                }
                std::unique_ptr<TAtomicFile> file = WriteCell(plan_.Jobs[i]);
                const std::lock_guard lock(mutex_);
                waiting_.push_back(std::move(file));
                ++held_;
                // Only a full group wakes the committer early; smaller batches wait for
                // kCommitWait.
                if (waiting_.size() >= kCommitGroup) {
                    changed_.notify_all();
                }
            }
        } catch (...) {
            Fail(std::current_exception());
        }
        const std::lock_guard lock(mutex_);
        --running_;
        changed_.notify_all();
    }

    std::unique_ptr<TAtomicFile> WriteCell(const TCellJob& job) const {
        const TPicture piece = sheet_.CopyRect(job.Rect);
        auto file = std::make_unique<TAtomicFile>(job.Path);
        try {
            switch (format_) {
                case TPictureFileKind::Png:
                    WritePngPicture(piece, file->Stream(), gpfNone, TPngTimeStamp::None);
                    break;
                case TPictureFileKind::Bmp:
                    WriteBmpPicture(piece, file->Stream());
                    break;
                // This throw is inside the try, so it reaches the caller as a CellFile error
                // naming the path.
                case TPictureFileKind::Other:
                    throw std::invalid_argument("cells are written by the program's own codecs only");
            }
        } catch (const EStreamError&) {
            throw;
        } catch (const std::exception& error) {
            throw Exception(USER_TEXT("CellFile", "%1: %2").Arg(job.Path).Arg(MessageOf(error)));
        }
        file->Finish();
        return file;
    }

    void CommitGroups() {
        for (;;) {
            std::deque<std::unique_ptr<TAtomicFile>> group;
            {
                std::unique_lock lock(mutex_);
                // Wakes for a full group, for all workers gone or for a stop, or else after
                // kCommitWait; after a timeout, whatever has queued is taken, possibly nothing.
                changed_.wait_for(lock, kCommitWait, [this] {
                    return waiting_.size() >= kCommitGroup || running_ == 0 || Stopping();
                });
                // A cancel is turned into stop_ and broadcast so that workers paused on held_ wake
                // and leave; files still queued are never named, and Run drops them.
                if (Stopping()) {
                    stop_ = true;
                    changed_.notify_all();
                    return;
                }
                // Ends only when every worker has left and nothing is queued, so the last partial
                // group is still committed.
                if (waiting_.empty() && running_ == 0) {
                    return;
                }
                group.swap(waiting_);
            }
            if (group.empty()) {
                continue;
            }
            // The sync comes before any file of the group is committed, so each file is named only
            // after its group has been synced.
            SyncFileSystem(plan_.Folder);
            for (std::unique_ptr<TAtomicFile>& file : group) {
                file->CommitSynced();
                // Each file is released as soon as it is named, and Written rises by one for it.
                file.reset();
                ++control_.Written;
            }
            const std::lock_guard lock(mutex_);
            held_ -= group.size();
            changed_.notify_all();
        }
    }

    const TPicture& sheet_;
    const TSlicePlan& plan_;
    const TPictureFileKind format_;
    TSliceControl& control_;

    std::atomic<size_t> next_{0};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::unique_ptr<TAtomicFile>> waiting_;
    // Files in waiting_ and in the group being named.
    size_t held_ = 0;
    int running_ = 0;
    std::atomic<bool> stop_{false};
    std::exception_ptr failure_;
};

}  // namespace

void TSlicePlan::KeepExisting() {
    // Existing holds indices into Jobs; a flag per job lets the kept jobs be collected in one
    // pass, in their order.
    std::vector<bool> existing(Jobs.size());
    for (const size_t i : Existing) {
        existing[i] = true;
    }
    std::vector<TCellJob> kept;
    for (size_t i = 0; i < Jobs.size(); ++i) {
        if (!existing[i]) {
            kept.push_back(std::move(Jobs[i]));
        }
    }
    // ExistingKept adds up across calls, and Existing is cleared because its indices no longer
    // match the shortened Jobs.
    ExistingKept += int64_t(Existing.size());
    Jobs = std::move(kept);
    Existing.clear();
}

TSlicePlan PlanSlice(const TPicture& sheet, const TSliceOptions& options) {
    TCellChoice choice;
    choice.Grid = options.Grid;
    choice.NameTemplate = options.NameTemplate;
    choice.SheetName = options.SheetName;
    choice.Extension = options.Format;
    choice.SkipEmpty = options.SkipEmpty;
    choice.Partial = options.Partial;
    choice.Trim = options.Trim;
    // The template and the grid are checked before the folder.
    TCellNameTemplate check(options.NameTemplate);
    if (!IsValidSheetGrid(options.Grid)) {
        throw Exception(USER_TEXT("SheetGrid", "the grid's cell size, offset or spacing is out of range"));
    }
    if (!IsFolder(options.Folder)) {
        throw Exception(USER_TEXT("SheetSlice", "the folder \"%1\" does not exist").Arg(options.Folder));
    }
    TChosenCells chosen = ChooseCells(sheet, choice);
    TSlicePlan plan;
    plan.Folder = options.Folder;
    plan.EmptySkipped = chosen.EmptySkipped;
    plan.PartialLeftOut = chosen.PartialLeftOut;
    const std::string folder = options.Folder.ends_with('/') ? options.Folder : options.Folder + "/";
    plan.Jobs.reserve(chosen.Cells.size());
    for (TChosenCell& cell : chosen.Cells) {
        std::string path = folder + cell.Name;
        plan.Jobs.push_back({cell.Rect, cell.Cell, std::move(path), std::move(cell.Name)});
        // Exists uses lstat, so a dangling link or any other entry at the path counts as existing.
        if (Exists(plan.Jobs.back().Path)) {
            plan.Existing.push_back(plan.Jobs.size() - 1);
        }
    }
    return plan;
}

void WriteCells(const TPicture& sheet, const TSlicePlan& plan, TPictureFileKind format,
                TSliceControl& control) {
    if (plan.Jobs.empty()) {
        return;
    }
    TCellWriter(sheet, plan, format, control).Run();
}
