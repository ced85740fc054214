/*
 * Tests of the in-memory and file streams and of the atomic save that the picture formats use. A
 * memory stream is checked for reading, seeking, sizing and copying. File streams are checked for
 * their open modes and for error messages that name the file. WriteFileAtomically and TAtomicFile
 * write a hidden temporary file beside the target and only show the new contents once writing has
 * finished. The TempFolder fixture gives each test a fresh folder whose entry count exposes
 * left-over temporary files. MessageOf turns a thrown EStreamError into its text. Some tests fork
 * children, send signals or mount a small tmpfs to reach states an ordinary run never meets.
 */
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AtomicFile.h"
#include "Bitmap.h"
#include "Exception.h"
#include "FileStream.h"
#include "MemoryStream.h"

namespace fs = std::filesystem;

namespace {

class TempFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder name joins the run's random seed with the test's name, so tests in one run
        // never share a folder and runs with different seeds do not meet.
        folder_ = fs::temp_directory_path() /
                  ("tessard-stream-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                   "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by an aborted run with the same seed and test is cleared first, so
        // EntryCount starts at zero.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    // Any TSmallDisk is a local of the test body, so it is unmounted before this runs and the
    // whole tree can be removed.
    void TearDown() override { fs::remove_all(folder_); }

    std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }

    // A missing file gives an empty string, because the stream fails to open and the iterator
    // starts at its end.
    static std::string Contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    static void WriteText(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }

    // directory_iterator lists hidden names too, so a left-over ".tsd" temporary file raises the
    // count.
    size_t EntryCount() const { return size_t(std::distance(fs::directory_iterator(folder_), {})); }

    fs::path folder_;
};

// Returns "" when the action throws nothing, so a later find of the expected text fails.
// Exceptions other than EStreamError pass through and fail the test.
std::string MessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const EStreamError& e) {
        return e.what();
    }
    return "";
}

TEST(MemoryStreamTest, ReadWriteSeekAndSize) {
    TMemoryStream stream;
    stream.WriteBuffer("abcdef", 6);
    EXPECT_EQ(stream.Size(), 6);
    EXPECT_EQ(stream.Position(), 6);

    stream.SetPosition(2);
    char two[2];
    stream.ReadBuffer(two, 2);
    EXPECT_EQ(std::string(two, 2), "cd");
    // After reading "cd" the position is 4. Moving back one from the current position gives 3, and
    // two back from the end of 6 bytes gives 4, which leaves 2 bytes for the next Read.
    EXPECT_EQ(stream.Seek(-1, TSeekOrigin::soCurrent), 3);
    EXPECT_EQ(stream.Seek(-2, TSeekOrigin::soEnd), 4);

    char rest[10];
    EXPECT_EQ(stream.Read(rest, 10), 2) << "a read past the end returns what is there";
    EXPECT_EQ(stream.Read(rest, 10), 0);

    // The position becomes 6 + 2 = 8, so the one-byte write makes the size 9 and leaves bytes 6
    // and 7 as the gap.
    stream.Seek(2, TSeekOrigin::soEnd);
    stream.WriteBuffer("!", 1);
    EXPECT_EQ(stream.Size(), 9);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.Memory()), 9), std::string("abcdef\0\0!", 9))
        << "writing past the end fills the gap with zeros";

    // Shrinking from 9 to 3 bytes while the position is 9 pulls the position back to the new end.
    stream.SetSize(3);
    EXPECT_EQ(stream.Position(), 3);
    stream.Clear();
    EXPECT_EQ(stream.Size(), 0);
    EXPECT_EQ(stream.Position(), 0);
}

TEST(MemoryStreamTest, TheGapBehindAShrunkStreamIsZeroedWhenWrittenPastItsEnd) {
    // The memory behind the end still holds the old bytes: a write past the end must not show them.
    TMemoryStream stream;
    stream.WriteBuffer("0123456789", 10);
    stream.SetSize(2);
    // The size is 2, so writing at 6 leaves bytes 2 to 5 as a gap, and these must read as zeros,
    // not as the old "2345".
    stream.Seek(6, TSeekOrigin::soBeginning);
    stream.WriteBuffer("x", 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.Memory()), 7), std::string("01\0\0\0\0x", 7));
}

TEST(MemoryStreamTest, ShortReadsAndBadSeeksRaise) {
    TMemoryStream stream;
    stream.WriteBuffer("abc", 3);
    stream.SetPosition(1);
    char buffer[8];
    // From position 1 of 3 bytes only 2 are left, so a request for 5 fails and the message gives
    // both counts.
    const std::string message = MessageOf([&] { stream.ReadBuffer(buffer, 5); });
    EXPECT_NE(message.find("wanted 5 bytes, got 2"), std::string::npos) << message;
    EXPECT_THROW(stream.Seek(-1, TSeekOrigin::soBeginning), EStreamError);
    EXPECT_THROW(stream.SetSize(-1), EStreamError);
    // A zero-byte ReadBuffer is allowed even though nothing else is asked for.
    EXPECT_NO_THROW(stream.ReadBuffer(buffer, 0));
}

TEST(MemoryStreamTest, CopyFromCopiesCountOrWholeSource) {
    TMemoryStream source;
    source.WriteBuffer("0123456789", 10);
    source.SetPosition(4);
    TMemoryStream target;
    // A count copies from the source's current position, here 4, so the target receives "456" and
    // the source moves to 7.
    EXPECT_EQ(target.CopyFrom(source, 3), 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(target.Memory()), 3), "456");
    // A count of 0 copies the whole source, all 10 bytes, even though its position was 7, and
    // returns that count. The target grows from 3 to 13 bytes.
    EXPECT_EQ(target.CopyFrom(source, 0), 10);
    EXPECT_EQ(target.Size(), 13);
    source.SetPosition(8);
    // From position 8 only 2 of the 5 bytes asked for are left, so the copy raises instead of
    // copying short.
    EXPECT_THROW(target.CopyFrom(source, 5), EStreamError);

    std::vector<uint8_t> big(200000);
    for (size_t i = 0; i < big.size(); ++i) {
        // i * 7 cut to a byte changes from byte to byte, so a chunk copied to the wrong offset
        // would make the vectors differ.
        big[i] = uint8_t(i * 7);
    }
    TMemoryStream large;
    large.WriteBuffer(big.data(), int64_t(big.size()));
    TMemoryStream copy;
    copy.CopyFrom(large, 0);
    EXPECT_EQ(std::vector<uint8_t>(copy.Memory(), copy.Memory() + copy.Size()), big) << "copied in chunks";
}

using FileStreamTest = TempFolder;

TEST_F(FileStreamTest, WritesReadsAndSeeks) {
    const std::string path = PathOf("data.bin");
    {
        // fmCreate also allows reading back what was written. The '_' written after reading 5
        // bytes replaces the space at offset 5.
        TFileStream out(path, TFileMode::fmCreate);
        out.WriteBuffer("hello world", 11);
        EXPECT_EQ(out.Size(), 11);
        out.SetPosition(0);
        char first[5];
        out.ReadBuffer(first, 5);
        EXPECT_EQ(std::string(first, 5), "hello");
        out.WriteBuffer("_", 1);
        out.Close();
    }
    EXPECT_EQ(Contents(path), "hello_world");

    TFileStream in(path, TFileMode::fmOpenRead);
    EXPECT_EQ(in.Size(), 11);
    EXPECT_EQ(in.Seek(-5, TSeekOrigin::soEnd), 6);
    char tail[5];
    in.ReadBuffer(tail, 5);
    EXPECT_EQ(std::string(tail, 5), "world");
    char more[4];
    // At the end, Read returns 0 while ReadBuffer of even one byte raises.
    EXPECT_EQ(in.Read(more, 4), 0);
    EXPECT_THROW(in.ReadBuffer(more, 1), EStreamError);

    // fmOpenReadWrite keeps the existing 11 bytes, so writing at the end appends.
    TFileStream update(path, TFileMode::fmOpenReadWrite);
    update.Seek(0, TSeekOrigin::soEnd);
    update.WriteBuffer("!", 1);
    update.Close();
    EXPECT_EQ(Contents(path), "hello_world!");
}

TEST_F(FileStreamTest, APipeNobodyWritesReadsAsEmptyInsteadOfWaiting) {
    // The pipe carries a picture's extension, as a picture file chosen by the user might.
    const std::string fifo = PathOf("cell.png");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    TFileStream stream(fifo, TFileMode::fmOpenRead);
    char byte = 0;
    // No writer ever opens the pipe, so the read must come back with 0 bytes rather than block the
    // test forever.
    EXPECT_EQ(stream.Read(&byte, 1), 0);
}

TEST_F(FileStreamTest, FailuresNameTheFileAndTheReason) {
    struct Case {
        const char* name;
        std::function<void()> action;
        std::string expected;
    };
    const std::string missing = PathOf("missing.bin");
    const std::string noFolder = PathOf("no/such/folder/file.bin");
    // Each expected text is matched as a substring, so a message may say more than it.
    const Case cases[] = {
        {"open missing", [&] { TFileStream s(missing, TFileMode::fmOpenRead); },
         "\"" + missing + "\": No such file"},
        {"create in missing folder", [&] { TFileStream s(noFolder, TFileMode::fmCreate); },
         "Cannot create file \"" + noFolder + "\": No such file"},
        {"read a folder",
         [&] {
             TFileStream s(folder_.string(), TFileMode::fmOpenRead);
             char c;
             s.Read(&c, 1);
         },
         "Is a directory"},
        {"write to a full disk reported at close",
         [&] {
             // Opening /dev/full succeeds, but writing to it fails with ENOSPC. The case accepts
             // the failure being reported when the stream is closed.
             TFileStream s("/dev/full", TFileMode::fmOpenReadWrite);
             s.WriteBuffer("x", 1);
             s.Close();
         },
         "\"/dev/full\": No space left on device"},
        {"use after close",
         [&] {
             TFileStream s(PathOf("closed.bin"), TFileMode::fmCreate);
             s.Close();
             s.WriteBuffer("x", 1);
         },
         "closed"},
    };
    for (const Case& c : cases) {
        const std::string message = MessageOf(c.action);
        EXPECT_NE(message.find(c.expected), std::string::npos) << c.name << ": " << message;
    }
}

using AtomicFileTest = TempFolder;

TEST_F(AtomicFileTest, ReplacesTheTargetOnlyWhenTheWriteCompletes) {
    const std::string path = PathOf("picture.bmp");
    WriteText(path, "old contents");
    // Mode 0640 is unusual enough that a replacement created with default permissions would show.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    WriteFileAtomically(path, [](TStream& out) { out.WriteBuffer("new", 3); });
    EXPECT_EQ(Contents(path), "new");
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
        << "permissions of the replaced file are kept";
    EXPECT_EQ(EntryCount(), 1u);

    // The writer throws after writing part of its data, and the exception must reach the caller
    // with nothing replaced.
    EXPECT_THROW(WriteFileAtomically(path,
                                     [](TStream& out) {
                                         out.WriteBuffer("partial", 7);
                                         throw EStreamError("disk full");
                                     }),
                 EStreamError);
    EXPECT_EQ(Contents(path), "new") << "a failed write leaves the previous file";
    EXPECT_EQ(EntryCount(), 1u) << "no temporary file is left behind";

    const std::string fresh = PathOf("fresh.bin");
    WriteFileAtomically(fresh, [](TStream& out) { out.WriteBuffer("x", 1); });
    EXPECT_EQ(Contents(fresh), "x");

    // A target in a missing folder fails before any writer runs.
    EXPECT_THROW(WriteFileAtomically(PathOf("missing/x.bin"), [](TStream&) {}), EStreamError);
}

TEST_F(AtomicFileTest, FilesWrittenTogetherOnThreadsAppearOnlyWhenCommitted) {
    // More writers at once than a handful, each with its own temporary file.
    constexpr int kFiles = 40;
    // The vector is sized before the threads start, and each thread fills only its own slots, so
    // no two threads touch the same element.
    std::vector<std::unique_ptr<TAtomicFile>> files(kFiles);
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([&, t] {
            // Thread t takes files t, t + 4, t + 8 and so on, so the four threads cover all 40
            // files between them.
            for (int i = t; i < kFiles; i += 4) {
                files[size_t(i)] = std::make_unique<TAtomicFile>(PathOf(std::to_string(i) + ".bin"));
                files[size_t(i)]->Stream().WriteBuffer("cell", 4);
                // Finish ends the writing without making the file visible under its name, as the
                // check after the joins expects.
                files[size_t(i)]->Finish();
            }
        });
    }
    for (std::thread& writer : writers) {
        writer.join();
    }
    for (int i = 0; i < kFiles; ++i) {
        EXPECT_FALSE(fs::exists(PathOf(std::to_string(i) + ".bin"))) << "before the commit";
    }
    // One sync of the folder comes before the commits, and the commits are then made with
    // CommitSynced.
    SyncFileSystem(folder_.string());
    for (int i = 0; i < kFiles; i += 2) {
        files[size_t(i)]->CommitSynced();
    }
    // Destroying the odd files without a commit must remove their temporary files, which leaves
    // the 20 committed ones.
    files.clear();  // the odd ones are dropped
    EXPECT_EQ(EntryCount(), size_t(kFiles / 2)) << "no temporary file is left behind";
    for (int i = 0; i < kFiles; i += 2) {
        EXPECT_EQ(Contents(PathOf(std::to_string(i) + ".bin")), "cell");
    }
    EXPECT_THROW(SyncFileSystem(PathOf("missing")), EStreamError);
}

TEST_F(AtomicFileTest, LinksStayLinksAndHardLinksSeeTheNewContents) {
    fs::create_directories(folder_ / "real");
    const std::string real = PathOf("real/picture.png");
    WriteText(real, "old");
    fs::create_symlink("real/picture.png", folder_ / "relative-link.png");
    // This chain runs link-to-link, then relative-link, then real/picture.png, and the relative
    // link resolves from the folder that holds it.
    fs::create_symlink(folder_ / "relative-link.png", folder_ / "link-to-link.png");
    fs::create_symlink("real/new.png", folder_ / "dangling.png");
    fs::create_hard_link(real, folder_ / "second-name.png");

    WriteFileAtomically(PathOf("link-to-link.png"), [](TStream& out) { out.WriteBuffer("new", 3); });
    EXPECT_TRUE(fs::is_symlink(folder_ / "link-to-link.png"));
    EXPECT_TRUE(fs::is_symlink(folder_ / "relative-link.png"));
    EXPECT_EQ(Contents(real), "new");
    // Both names keep the link count of 2 and see the new bytes, so the shared file itself was
    // rewritten rather than replaced by a new one.
    EXPECT_EQ(Contents(PathOf("second-name.png")), "new") << "the other hard link sees the new contents";
    EXPECT_EQ(fs::hard_link_count(real), 2u);

    WriteFileAtomically(PathOf("second-name.png"), [](TStream& out) { out.WriteBuffer("again", 5); });
    EXPECT_EQ(Contents(real), "again");

    // A save through a dangling link creates the file the link points to and keeps the link.
    WriteFileAtomically(PathOf("dangling.png"), [](TStream& out) { out.WriteBuffer("made", 4); });
    EXPECT_TRUE(fs::is_symlink(folder_ / "dangling.png"));
    EXPECT_EQ(Contents(PathOf("real/new.png")), "made");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_ / "real"), {}), 2) << "no temporary file is left";
}

// A small file system of its own, so that a test can fill it; empty where mounting is not allowed.
class TSmallDisk {
public:
    explicit TSmallDisk(const std::string& folder, const std::string& size) : folder_(folder) {
        fs::create_directories(folder_);
        // Mounting needs privilege. On failure mounted_ stays false and the test that uses this
        // skips.
        mounted_ = mount("tessard-test", folder_.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
    }
    ~TSmallDisk() {
        if (mounted_) {
            // Only a mount this object made is undone. Copying is deleted so that the unmount
            // happens once.
            umount(folder_.c_str());
        }
    }
    TSmallDisk(const TSmallDisk&) = delete;
    TSmallDisk& operator=(const TSmallDisk&) = delete;
    bool Mounted() const { return mounted_; }

private:
    std::string folder_;
    bool mounted_ = false;
};

std::string Bytes(size_t size, char seed) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        // The i / 251 term shifts the pattern after every 251 bytes, so the bytes do not repeat
        // every 256 and a misplaced block would not go unnoticed.
        bytes[i] = char(seed + i * 7 + i / 251);
    }
    return bytes;
}

TEST_F(AtomicFileTest, AFullDiskNeverDamagesAFileWithOtherHardLinks) {
    const TSmallDisk disk(PathOf("disk"), "1m");
    if (!disk.Mounted()) {
        GTEST_SKIP() << "mounting a small file system needs the superuser";
    }
    const std::string first = PathOf("disk/sheet.png");
    const std::string second = PathOf("disk/same-sheet.png");
    const std::string old = Bytes(100'000, 'o');
    WriteText(first, old);
    fs::create_hard_link(first, second);
    // Room for the new contents' temporary file and the old contents' copy, not for the target to
    // grow to the new length as well.
    WriteText(PathOf("disk/filler"),
              std::string(1024 * 1024 - 4096 - 100'000 - 300'000 - 100'000 - 50'000, 'f'));
    const std::string bigger = Bytes(300'000, 'n');

    EXPECT_THROW(
        WriteFileAtomically(first, [&](TStream& out) { out.WriteBuffer(bigger.data(), bigger.size()); }),
        EStreamError);
    EXPECT_EQ(Contents(first), old);
    EXPECT_EQ(Contents(second), old);
    // The three entries are the two names of the sheet and the filler.
    EXPECT_EQ(std::distance(fs::directory_iterator(PathOf("disk")), {}), 3)
        << "no temporary file, no old copy";

    // Without the filler the same save fits, and a save through the second name shows under the
    // first.
    fs::remove(PathOf("disk/filler"));
    WriteFileAtomically(second, [&](TStream& out) { out.WriteBuffer(bigger.data(), bigger.size()); });
    EXPECT_EQ(Contents(first), bigger);
    EXPECT_EQ(std::distance(fs::directory_iterator(PathOf("disk")), {}), 2);
}

// Saves over a file with two names again and again in a child process until a signal ends it;
// returns how the child ended.
int SaveUntilSignalled(const std::string& target, const std::string& contents, int signal, long delayNs,
                       bool handleSignals) {
    // The child loops until the signal ends it. Any exception leaves with _exit(3), which the
    // parent's WIFSIGNALED check rejects, and _exit skips the test framework's exit handlers in
    // the forked copy.
    const pid_t child = fork();
    if (child == 0) {
        if (handleSignals) {
            // The signal handlers are installed only in the child, for the cases marked as
            // handled.
            RemoveTemporaryFilesOnSignals();
        }
        for (;;) {
            try {
                WriteFileAtomically(target,
                                    [&](TStream& out) { out.WriteBuffer(contents.data(), contents.size()); });
            } catch (...) {
                _exit(3);
            }
        }
    }
    const timespec delay{0, delayNs};
    nanosleep(&delay, nullptr);
    kill(child, signal);
    int status = 0;
    // The raw wait status is returned so the caller can check which signal ended the child.
    waitpid(child, &status, 0);
    return status;
}

TEST_F(AtomicFileTest, ASignalDuringASaveInPlaceLeavesOldOrNewContentsUnderEveryName) {
    const std::string first = PathOf("sheet.png");
    const std::string second = PathOf("same-sheet.png");
    const std::string old = Bytes(2'000'000, 'o');
    const std::string fresh = Bytes(1'500'000, 'n');
    struct Case {
        int signal;
        bool handled;
    };
    // SIGKILL can never reach a handler, so in its "handled" case the handler installation changes
    // nothing for it.
    const Case cases[] = {{SIGTERM, true}, {SIGINT, true},   {SIGHUP, true},  {SIGQUIT, true},
                          {SIGKILL, true}, {SIGTERM, false}, {SIGKILL, false}};
    // The delay grows by 1.7 ms a round from 3 ms, so the 28 runs stop the child at up to 48.9 ms,
    // at different points of a save.
    long delayNs = 3'000'000;
    for (const Case& c : cases) {
        for (int round = 0; round < 4; ++round, delayNs += 1'700'000) {
            SCOPED_TRACE("signal " + std::to_string(c.signal) + (c.handled ? " handled" : "") + " after " +
                         std::to_string(delayNs) + " ns");
            // Each round starts from a fresh folder that holds 2000000 old bytes under two
            // hard-linked names.
            fs::remove_all(folder_);
            fs::create_directories(folder_);
            WriteText(first, old);
            fs::create_hard_link(first, second);
            const int status = SaveUntilSignalled(first, fresh, c.signal, delayNs, c.handled);
            ASSERT_TRUE(WIFSIGNALED(status)) << status;
            EXPECT_EQ(WTERMSIG(status), c.signal);
            EXPECT_EQ(fs::hard_link_count(first), 2u);
            // A non-empty path means a save was cut off with its old contents copied aside.
            const std::string oldCopy = OldCopyOfCutOffSave(second);
            if (!oldCopy.empty()) {
                // Only a signal that cannot be caught cuts a save off; its old contents come back.
                EXPECT_EQ(c.signal, SIGKILL);
                EXPECT_EQ(Contents(oldCopy), old);
                // While such a copy exists, a new save must fail with a message that names it.
                EXPECT_NE(MessageOf([&] {
                              WriteFileAtomically(first, [](TStream& out) { out.WriteBuffer("x", 1); });
                          }).find(oldCopy),
                          std::string::npos)
                    << "a save does not go over contents that may be damaged";
                // Restoring puts the old copy back under the names, and after that none is
                // reported.
                RestoreOldCopy(first);
                EXPECT_TRUE(OldCopyOfCutOffSave(first).empty());
            }
            const std::string now = Contents(first);
            EXPECT_TRUE(now == old || now == fresh) << "a mixture of " << now.size() << " bytes";
            EXPECT_EQ(Contents(second), now);
            if (c.handled && c.signal != SIGKILL) {
                // Only a caught signal gives the save time to remove its temporary file and old
                // copy, so only then is the count exactly the two names.
                EXPECT_EQ(EntryCount(), 2u) << "no temporary file, no old copy";
            }
        }
    }
}

TEST_F(AtomicFileTest, TheTemporaryFileIsAsPrivateAsTheTarget) {
    const std::string target = PathOf("private.png");
    WriteText(target, "secret");
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    // With umask 022 a new file would get 0644, which differs from the target's 0600, so the two
    // paths expect different modes.
    const mode_t previousMask = umask(022);
    for (const std::string& path : {target, PathOf("new.png")}) {
        TAtomicFile file(path);
        file.Stream().WriteBuffer("x", 1);
        // The check runs while the file is still uncommitted, so only its temporary file carries
        // the ".tsd" prefix. It is removed when the loop body ends.
        for (const fs::directory_entry& entry : fs::directory_iterator(folder_)) {
            if (entry.path().filename().string().starts_with(".tsd")) {
                EXPECT_EQ(entry.status().permissions() & fs::perms::all,
                          path == target ? fs::perms::owner_read | fs::perms::owner_write
                                         : fs::perms::owner_read | fs::perms::owner_write |
                                               fs::perms::group_read | fs::perms::others_read)
                    << path;
            }
        }
    }
    // The previous mask is restored so other tests in the process keep their own.
    umask(previousMask);
}

TEST_F(AtomicFileTest, TemporaryFilesOfEndedWritersAreRemoved) {
    const pid_t ended = fork();
    // The child exits at once and is reaped, so its pid names a writer that no longer runs.
    if (ended == 0) {
        _exit(0);
    }
    waitpid(ended, nullptr, 0);
    const std::string left = PathOf(".tsd" + std::to_string(ended) + "-7.tmp");
    // pid 1 always runs, so a name with that pid belongs to a live writer and must stay.
    const std::string running = PathOf(".tsd1-7.tmp");  // the init process runs
    const std::string mine = PathOf(".tsd" + std::to_string(ended) + "-7.tmp.png");
    for (const std::string& path : {left, running, mine}) {
        WriteText(path, "left over");
    }
    // Any save in the folder clears what ended writers left there.
    WriteFileAtomically(PathOf("cell.png"), [](TStream& out) { out.WriteBuffer("cell", 4); });
    EXPECT_FALSE(fs::exists(left));
    EXPECT_TRUE(fs::exists(running));
    EXPECT_TRUE(fs::exists(mine)) << "not a temporary file's name";
}

TEST_F(AtomicFileTest, FilesThatAreNotRegularAreWrittenDirectly) {
    const std::string fifo = PathOf("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    // Opening a pipe blocks until both ends are open, so the reader must run on its own thread
    // while the save writes.
    std::thread reader([&] { received = Contents(fifo); });
    // A pipe or a device is written through directly. A temporary file and a rename would replace
    // the pipe itself.
    WriteFileAtomically(fifo, [](TStream& out) { out.WriteBuffer("through the pipe", 16); });
    reader.join();
    EXPECT_EQ(received, "through the pipe");
    EXPECT_TRUE(fs::is_fifo(fifo));

    WriteFileAtomically("/dev/null", [](TStream& out) { out.WriteBuffer("gone", 4); });
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    // The one entry is the pipe, so no temporary file was made for it or for /dev/null.
    EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(AtomicFileTest, RefusedTargetsAreNamedAndLeftUntouched) {
    const std::string readOnly = PathOf("read-only.bmp");
    WriteText(readOnly, "keep");
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string folder = PathOf("a-folder.bmp");
    fs::create_directories(folder);
    struct Case {
        std::string target;
        std::string reason;
    };
    // Also when the tests run as root, whom the system would let write the read-only file.
    const Case cases[] = {
        {readOnly, "read-only"},
        {folder, "folder"},
        {PathOf("missing/x.bmp"), "No such file or directory"},
    };
    for (const Case& c : cases) {
        const std::string message = MessageOf(
            [&] { WriteFileAtomically(c.target, [](TStream& out) { out.WriteBuffer("new", 3); }); });
        // The quoted target must appear in the message, and the temporary file's name never must.
        EXPECT_NE(message.find("\"" + c.target + "\""), std::string::npos) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        EXPECT_EQ(message.find(".tsd"), std::string::npos) << "never the temporary file: " << message;
    }
    EXPECT_EQ(Contents(readOnly), "keep");
    // The two entries are the read-only file and the folder.
    EXPECT_EQ(EntryCount(), 2u);
}

TEST_F(AtomicFileTest, TargetNamesNearTheSystemLimitWork) {
    // A temporary name that added even two bytes to this one would pass the usual 255-byte limit
    // on a file name. Both a new save and one over the existing file must still work.
    const std::string name = std::string(250, 'n') + ".png";  // 254 characters
    WriteFileAtomically(PathOf(name), [](TStream& out) { out.WriteBuffer("long", 4); });
    EXPECT_EQ(Contents(PathOf(name)), "long");
    WriteFileAtomically(PathOf(name), [](TStream& out) { out.WriteBuffer("again", 5); });
    EXPECT_EQ(Contents(PathOf(name)), "again");
    EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(AtomicFileTest, WriteErrorsNameTheTarget) {
    const std::string target = PathOf("target.bin");
    const std::string message = MessageOf([&] {
        TAtomicFile file(target);
        file.Stream().WriteBuffer("x", 1);
        // Seeking before the start raises while the file is uncommitted. Unwinding destroys it,
        // and nothing may stay in the folder.
        file.Stream().Seek(-5, TSeekOrigin::soBeginning);
    });
    EXPECT_NE(message.find("\"" + target + "\""), std::string::npos) << message;
    EXPECT_EQ(message.find(".tsd"), std::string::npos) << message;
    EXPECT_EQ(EntryCount(), 0u) << "an uncommitted file leaves nothing behind";
}

TEST_F(AtomicFileTest, GraphicAndMemoryStreamFilesGoThroughIt) {
    // A 3 by 2 bitmap with one red pixel shows whether the saved file decodes back to the same
    // colour.
    TBitmap bitmap(3, 2, pf8bit);
    bitmap.SetPixel(2, 1, RGBColor(255, 0, 0));
    const std::string path = PathOf("saved.bmp");
    bitmap.SaveToFile(path);
    // The single entry shows the graphic save left no temporary file behind.
    EXPECT_EQ(EntryCount(), 1u);

    TBitmap loaded;
    loaded.LoadFromFile(path);
    EXPECT_EQ(loaded.Pixel(2, 1), RGBColor(255, 0, 0));
    EXPECT_THROW(loaded.LoadFromFile(PathOf("missing.bmp")), EStreamError);

    TMemoryStream memory;
    // After LoadFromFile the position is back at 0, so the stream can be read from the start.
    memory.LoadFromFile(path);
    EXPECT_EQ(memory.Size(), int64_t(fs::file_size(path)));
    EXPECT_EQ(memory.Position(), 0);
    const std::string copy = PathOf("copy.bmp");
    memory.SaveToFile(copy);
    EXPECT_EQ(Contents(copy), Contents(path));
}

}  // namespace
