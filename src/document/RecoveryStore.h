#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Exception.h"
#include "Picture.h"
#include "PngFileExtras.h"
#include "ProcessIdentity.h"
#include "SheetGrid.h"
#include "UserText.h"

// What restores the window's session around a recovered picture.
struct TRecoverySession {
    // The picture's file, as UTF-8; empty for an untitled picture.
    std::string FileName;
    // What the PNG file the picture came from held besides it, written again when the picture is saved
    // as PNG, and that file, before saving over which the user is asked once about what would be lost.
    std::optional<TPngFileExtras> PngExtras;
    std::string PngFile;
    TSheetGrid Grid;
    int SelX = -1;
    int SelY = -1;
    int SelWd = 32;
    int SelHt = 32;
    bool FixedSize = false;
    float ZoomExp = 0;
};

// One recovery copy as its session file describes it.
struct TRecoveryCopy {
    std::string SessionPath;
    std::string PicturePath;
    TProcessIdentity Owner;
    // When it was written, in seconds since 1970 (UTC).
    int64_t Time = 0;
    TRecoverySession Session;
};

// A copy left by a process that no longer runs: read, or the reason it cannot be.
struct TAbandonedCopy {
    std::string SessionPath;
    std::optional<TRecoveryCopy> Copy;
    TUserText Error;
};

// The copies of unsaved pictures that each running window keeps, so that a crash loses no work. A
// process has at most one copy: a session file named after the process (its id, start time and boot) and
// the picture file it names, a PNG with the picture's transparency and palette. Both are written
// atomically, the picture first, so a copy cut off at any point is whole: the old one or the new one.
class TRecoveryStore {
public:
    explicit TRecoveryStore(std::string folder);
    // $XDG_STATE_HOME/tessard/recovery
    static std::string DefaultFolder();

    const std::string& Folder() const { return folder_; }

    // Makes picture and session owner's copy, replacing the one it had. Raises EStreamError.
    void Write(const TProcessIdentity& owner, const TPicture& picture, const TRecoverySession& session,
               int64_t time);
    // Gives owner's copy the new session, keeping its picture; false when owner has no picture written
    // by this store object yet.
    bool WriteSession(const TProcessIdentity& owner, const TRecoverySession& session, int64_t time);

    // Copies of processes that no longer run, the newest first; those that cannot be read last.
    std::vector<TAbandonedCopy> Abandoned() const;
    // The copy a session file describes; raises ERecoveryCopyError saying what is wrong with it.
    TRecoveryCopy Read(const std::string& sessionPath) const;
    // Its picture; raises ERecoveryCopyError or the picture reader's exceptions.
    TPicture ReadPicture(const TRecoveryCopy& copy) const;

    // Where owner's session file lies (whether written or not).
    std::string SessionPath(const TProcessIdentity& owner) const;

    // Removes owner's copy; nothing when it has none.
    void Remove(const TProcessIdentity& owner);
    // Removes the copy of that session file with its pictures.
    void Remove(const std::string& sessionPath) const;

private:
    std::string Stem(const TProcessIdentity& owner) const;
    void RemovePicturesExcept(const std::string& stem, const std::string& keep) const;
    void WriteSessionFile(const TProcessIdentity& owner, const std::string& pictureName,
                          const TRecoverySession& session, int64_t time) const;

    std::string folder_;
    // The picture file this object wrote last, and how many it wrote.
    std::string writtenPicture_;
    uint64_t serial_ = 0;
};

// The copy the text of the session file at sessionPath describes; raises ERecoveryCopyError saying
// what is wrong with it.
TRecoveryCopy ParseRecoverySession(const std::string& sessionPath, const std::string& text);

// A recovery copy that is not what this program writes.
class ERecoveryCopyError : public Exception {
public:
    using Exception::Exception;
};
