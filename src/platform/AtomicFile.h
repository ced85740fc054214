#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Stream.h"

// Writes a file so that a failure never leaves a damaged file under its name: the bytes go to a
// temporary file beside the target, which takes the target's place only when everything was
// written. Every failure raises EStreamError naming the target, never the temporary file.
//
// - A symbolic link stays a link: the file it points to is replaced, in that file's own folder.
// - A target that its owner may not write (as `chmod a-w` leaves it, also when running as root) or
//   that the user may not write is refused and left untouched; so is a folder.
// - A target that is not a regular file (a pipe, a device such as /dev/stdout) is written
//   directly, never replaced by a regular file.
// - A target with other hard links is written in place once the temporary file is complete, so
//   its other names see the new contents. Its new length is reserved first, and a copy of its old
//   contents stays beside it until the new ones are complete and durable: a save cut off even by
//   a power cut leaves them recoverable (OldCopyOfCutOffSave); until that copy is given back or
//   dropped, the file is not saved over.
// - A new file gets the permissions the user's umask allows; a replaced one keeps its own, and its
//   temporary file has them from the start.
// - Temporary files that writers which no longer run left in the folder are removed.
class TAtomicFile {
public:
    explicit TAtomicFile(const std::string& path);
    // Drops whatever was written unless Commit succeeded.
    ~TAtomicFile();
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    // Where the contents go.
    TStream& Stream();
    // Makes the written contents the target's.
    void Commit();

    // Commit in two steps, for many files written together: Finish ends the writing and makes room
    // for the contents (failing, for a full disk, before any file takes its name); once
    // SyncFileSystem has made all of them durable at once, CommitSynced gives each its name without
    // a flush of its own. A file dropped between the steps never appears.
    void Finish();
    void CommitSynced();

    // A pipe or a device, written only at Commit: its failures cannot be known before.
    bool WritesDirectly() const;

private:
    class TImpl;
    std::unique_ptr<TImpl> impl_;
};

// One file written through TAtomicFile by write.
void WriteFileAtomically(const std::string& path, const std::function<void(TStream&)>& write);

// Makes everything written to the file system that holds folder durable (one flush for many files).
void SyncFileSystem(const std::string& folder);

// Temporary files of at most this many writes under way at once are known to the signal handler.
constexpr int kMaxRemovableTemporaryFiles = 1024;

// From now on SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGPIPE remove the temporary files of the writes
// under way before the program ends as the signal would have ended it.
void RemoveTemporaryFilesOnSignals();

// The copy of the old contents that a save of path cut off in the middle left beside it; empty
// when there is none.
std::string OldCopyOfCutOffSave(const std::string& path);
// Gives the file back the old contents of a save cut off in the middle, and drops the copy.
void RestoreOldCopy(const std::string& path);
// Drops the copy of the old contents: the file as it is now is the one to keep.
void DropOldCopy(const std::string& path);
