/*
 * Tests the crash-recovery parts: an identity of process id, start ticks and boot id tells whether
 * a copy's owner still runs. A store keeps one session text and one picture file per process in an
 * owner-only folder, lists the copies of owners that have ended as abandoned, and refuses damaged
 * ones with a reason that names the file. A sliced copy takes the picture a few rows at a time
 * while edits go on, and it can resume after them or turn worthless. A schedule says when the next
 * copy is due, and a writer does the store's work away from the caller's thread.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "AlphaPlane.h"
#include "Document.h"
#include "PictureSeen.h"
#include "ProcessIdentity.h"
#include "RecoverySchedule.h"
#include "RecoveryStore.h"
#include "RecoveryWriter.h"
#include "SlicedPictureCopy.h"
#include "TestFolder.h"

namespace {

using namespace std::chrono_literals;

// A picture whose every pixel differs from its neighbours, with alpha running through all values.
TPicture Gradient(int width, int height, TPixelFormat format, bool alpha) {
    // Each channel is a different mix of x and y masked to a byte, so a row or column out of place
    // shows up.
    TBitmap pixels(width, height, format);
    // The plane is made only for alpha pictures; others get an empty bitmap and so no alpha.
    TBitmap plane = alpha ? NewAlphaPlane(width, height, 0) : TBitmap();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            pixels.SetPixel(x, y,
                            TColor((x * 37 + y * 11) & 0xff) | TColor(((x * 5 + y * 91) & 0xff) << 8) |
                                TColor(((x + y) * 13 & 0xff) << 16));
            if (alpha) {
                // The cast wraps values over 255.
                plane.ScanLine(y)[x] = uint8_t(x * 7 + y * 3);
            }
        }
    }
    return TPicture(std::move(pixels), std::move(plane));
}

// A 9 by 5 palette picture whose transparent colour is that of pixel (2, 1), with no alpha plane.
TPicture WithTransparentColour() {
    TPicture picture = Gradient(9, 5, pf8bit, false);
    TBitmap pixels = picture.Pixels();
    pixels.SetTransparentColor(pixels.Pixel(2, 1));
    pixels.SetTransparent(true);
    return TPicture(std::move(pixels));
}

// Compares what is seen at each pixel rather than the stored bits, so a picture read back in
// another layout still passes. ASSERT returns from this helper on the first mismatch.
void ExpectSamePicture(const TPicture& expected, const TPicture& actual) {
    ASSERT_EQ(expected.Width(), actual.Width());
    ASSERT_EQ(expected.Height(), actual.Height());
    for (int y = 0; y < expected.Height(); ++y) {
        for (int x = 0; x < expected.Width(); ++x) {
            ASSERT_EQ(SeenAt(expected, x, y), SeenAt(actual, x, y)) << "at " << x << ", " << y;
        }
    }
}

// A file name with non-ASCII, percent, newline and control characters, a negative offset and
// selection, and a negative fractional zoom. All of these must survive the line-based session
// text.
TRecoverySession SampleSession() {
    TRecoverySession session;
    session.FileName = "/home/ユーザー/sheets/50%\nfin\x7f.png";
    session.Grid = {16, 24, -3, 5, 1, 2};
    session.SelX = 13;
    session.SelY = -2;
    session.SelWd = 48;
    session.SelHt = 24;
    session.FixedSize = true;
    session.ZoomExp = -1.5f;
    TPngFileExtras extras;
    extras.Comment = "two\nlines";
    extras.Gamma = 0.45455;
    extras.Unit = gpuMeter;
    extras.PixelsPerUnitX = 2835;
    extras.PixelsPerUnitY = 2834;
    extras.ColorType = 6;
    extras.BitDepth = 16;
    extras.Exif = true;
    session.PngExtras = extras;
    session.PngFile = "/home/ユーザー/sheets/original.png";
    return session;
}

// The identity of a process that has ended and been reaped.
TProcessIdentity EndedProcess() {
    // The child exits at once. Its identity is read before waitpid reaps it, so the process still
    // exists then.
    const pid_t child = fork();
    if (child == 0) {
        _exit(0);
    }
    const auto running = RunningProcess(child);
    int status = 0;
    waitpid(child, &status, 0);
    // If the child could not be read, a made-up identity with the same id, start ticks 1 and this
    // boot stands in. After waitpid no running process matches either one.
    return running ? *running : TProcessIdentity{child, 1, CurrentProcess().BootId};
}

// Names are sorted so that lists can be compared; the tests mostly count them.
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// A process counts as running only if the id, start ticks and boot all match; changing any one of
// them makes it an ended process.
TEST(ProcessIdentity, TellsARunningProcessFromAnEndedOneAndFromOneThatTookItsId) {
    const TProcessIdentity self = CurrentProcess();
    EXPECT_EQ(self.Pid, getpid());
    EXPECT_FALSE(self.BootId.empty());
    EXPECT_TRUE(IsRunning(self));
    TProcessIdentity reused = self;
    ++reused.StartTicks;
    EXPECT_FALSE(IsRunning(reused));
    TProcessIdentity otherBoot = self;
    otherBoot.BootId += "x";
    EXPECT_FALSE(IsRunning(otherBoot));
    EXPECT_FALSE(IsRunning(EndedProcess()));
    // 0 and negative ids name no single process and give no identity.
    EXPECT_FALSE(RunningProcess(0));
    EXPECT_FALSE(RunningProcess(-5));
}

// For each pixel format, a copy written by an ended owner is listed as abandoned and reads back
// with the same session fields and the same picture.
TEST(RecoveryStore, GivesBackPictureAndSessionAsWritten) {
    struct Case {
        const char* Name;
        TPicture Picture;
    };
    const Case cases[] = {
        {"32-bit with alpha", Gradient(13, 7, pf32bit, true)},
        {"24-bit opaque, one pixel", Gradient(1, 1, pf24bit, false)},
        {"8-bit palette with a transparent colour", WithTransparentColour()},
        {"4-bit palette", Gradient(7, 3, pf4bit, false)},
        {"1-bit palette", Gradient(17, 2, pf1bit, false)},
        {"16-bit with alpha", Gradient(5, 6, pf16bit, true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TTestFolder folder;
        // The nested path does not exist yet, so Write must create every folder on the way.
        TRecoveryStore store(folder.PathOf("state/tessard/recovery"));
        const TProcessIdentity owner = EndedProcess();
        store.Write(owner, c.Picture, SampleSession(), 1765000000);

        // The folder must be owner-only, 0700, since it holds copies of the user's pictures.
        EXPECT_EQ(std::filesystem::status(store.Folder()).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_all);
        const auto abandoned = store.Abandoned();
        ASSERT_EQ(abandoned.size(), 1u);
        // On failure, the reason the copy was refused is printed.
        ASSERT_TRUE(abandoned[0].Copy) << abandoned[0].Error.Text();
        const TRecoveryCopy& copy = *abandoned[0].Copy;
        EXPECT_EQ(copy.Owner, owner);
        // The time is stored as given and read back unchanged.
        EXPECT_EQ(copy.Time, 1765000000);
        const TRecoverySession expected = SampleSession();
        EXPECT_EQ(copy.Session.FileName, expected.FileName);
        EXPECT_EQ(copy.Session.PngFile, expected.PngFile);
        EXPECT_EQ(copy.Session.Grid, expected.Grid);
        EXPECT_EQ(copy.Session.SelX, expected.SelX);
        EXPECT_EQ(copy.Session.SelY, expected.SelY);
        EXPECT_EQ(copy.Session.SelWd, expected.SelWd);
        EXPECT_EQ(copy.Session.SelHt, expected.SelHt);
        EXPECT_EQ(copy.Session.FixedSize, expected.FixedSize);
        EXPECT_EQ(copy.Session.ZoomExp, expected.ZoomExp);
        ASSERT_TRUE(copy.Session.PngExtras);
        EXPECT_EQ(copy.Session.PngExtras->Comment, expected.PngExtras->Comment);
        EXPECT_EQ(copy.Session.PngExtras->Gamma, expected.PngExtras->Gamma);
        EXPECT_EQ(copy.Session.PngExtras->Unit, expected.PngExtras->Unit);
        EXPECT_EQ(copy.Session.PngExtras->PixelsPerUnitX, expected.PngExtras->PixelsPerUnitX);
        EXPECT_EQ(copy.Session.PngExtras->PixelsPerUnitY, expected.PngExtras->PixelsPerUnitY);
        EXPECT_TRUE(copy.Session.PngExtras->SixteenBitSamples());
        EXPECT_TRUE(copy.Session.PngExtras->Exif);
        // OtherText comes back unset.
        EXPECT_FALSE(copy.Session.PngExtras->OtherText);

        const TPicture read = store.ReadPicture(copy);
        ExpectSamePicture(c.Picture, read);
        // Palette pictures must keep their format and palette. Deeper formats need only look the
        // same, so a 16-bit picture may come back in another format.
        if (c.Picture.Pixels().BitCount() <= 8) {
            EXPECT_EQ(read.PixelFormat(), c.Picture.PixelFormat());
            EXPECT_EQ(read.Pixels().Palette(), c.Picture.Pixels().Palette());
        }
    }
}

// The store must keep one copy per process, with a new write replacing the old one, and leave out
// the copies of processes that still run.
TEST(RecoveryStore, KeepsOneCopyAProcessAndLeavesThoseOfRunningProcessesOut) {
    const TTestFolder folder;
    TRecoveryStore store(folder.Path());
    const TProcessIdentity self = CurrentProcess();
    const TProcessIdentity ended = EndedProcess();
    // The id of this process, taken over by it after the owner of the copy ended.
    TProcessIdentity idReused = self;
    // The same id with an earlier start: the owner of that copy has ended, though a process with
    // its id runs.
    idReused.StartTicks = self.StartTicks - 1;

    TRecoverySession session;
    session.FileName = "a.png";
    store.Write(self, Gradient(4, 4, pf24bit, false), session, 100);
    store.Write(self, Gradient(5, 4, pf24bit, false), session, 101);
    session.SelX = 7;
    // WriteSession changes only the session and keeps the picture; it returns true while this
    // process has a copy.
    EXPECT_TRUE(store.WriteSession(self, session, 102));
    // New store objects on the same folder find and keep each other's copies.
    TRecoveryStore(folder.Path()).Write(ended, Gradient(3, 3, pf24bit, false), session, 200);
    TRecoveryStore(folder.Path()).Write(idReused, Gradient(2, 2, pf24bit, false), session, 300);
    // A session and a picture each, nothing left over from earlier writes.
    EXPECT_EQ(FilesIn(folder.Path()).size(), 6u);

    const auto abandoned = store.Abandoned();
    // This process runs, so its own copy is left out.
    ASSERT_EQ(abandoned.size(), 2u);
    EXPECT_EQ(abandoned[0].Copy->Owner, idReused);
    EXPECT_EQ(abandoned[1].Copy->Owner, ended);

    const TRecoveryCopy own = store.Read(store.SessionPath(self));
    EXPECT_EQ(own.Session.SelX, 7);
    EXPECT_EQ(store.ReadPicture(own).Width(), 5);

    // Remove takes an identity or a session path, and each removes the session and its picture,
    // leaving only idReused's two files.
    store.Remove(self);
    store.Remove(abandoned[1].SessionPath);
    EXPECT_EQ(FilesIn(folder.Path()).size(), 2u);
    // With its copy gone, WriteSession has no picture to go with and returns false.
    EXPECT_FALSE(store.WriteSession(self, session, 103));
}

// After a restart of the machine a process may have the id and start time that the owner of a copy
// had: its own copy takes other names, and the older copy stays to be restored. Copies named without
// the boot, as earlier versions wrote them, are still found and removed whole.
TEST(RecoveryStore, ACopyOfAnotherBootIsNotTakenOver) {
    const TTestFolder folder;
    const TProcessIdentity self = CurrentProcess();
    TProcessIdentity lastBoot = self;
    // Any boot id other than this boot's will do.
    lastBoot.BootId = "0123abcd-4567-89ef-0123-456789abcdef";
    TRecoveryStore(folder.Path()).Write(lastBoot, Gradient(3, 3, pf24bit, false), {}, 100);
    TRecoveryStore store(folder.Path());
    store.Write(self, Gradient(5, 4, pf24bit, false), {}, 200);
    // Writing twice replaces this process's own copy, but leaves the copy of the same id and start
    // from the other boot in place.
    store.Write(self, Gradient(6, 4, pf24bit, false), {}, 300);

    auto abandoned = store.Abandoned();
    ASSERT_EQ(abandoned.size(), 1u);
    ASSERT_TRUE(abandoned[0].Copy);
    EXPECT_EQ(abandoned[0].Copy->Owner, lastBoot);
    EXPECT_EQ(store.ReadPicture(*abandoned[0].Copy).Width(), 3);

    // The same copy under the name an earlier version gave it.
    const std::string oldStem = std::to_string(lastBoot.Pid) + "-" + std::to_string(lastBoot.StartTicks + 1);
    TProcessIdentity older = lastBoot;
    ++older.StartTicks;
    // A full copy is written into a subfolder only to borrow its session text and picture file.
    TRecoveryStore(folder.Path() + "/new").Write(older, Gradient(2, 2, pf24bit, false), {}, 50);
    const TRecoveryCopy written = TRecoveryStore(folder.Path() + "/new")
                                      .Read(TRecoveryStore(folder.Path() + "/new").SessionPath(older));
    std::ifstream sessionFile(written.SessionPath, std::ios::binary);
    std::string session((std::istreambuf_iterator<char>(sessionFile)), std::istreambuf_iterator<char>());
    const std::string pictureName = std::filesystem::path(written.PicturePath).filename().string();
    const std::string oldPicture = oldStem + "-1.png";
    // The session names its picture file, so that name is switched to the boot-less one before
    // both files move into the main folder.
    session.replace(session.find(pictureName), pictureName.size(), oldPicture);
    TTestFolder::WriteText(folder.PathOf(oldStem + ".session"), session);
    std::filesystem::copy_file(written.PicturePath, folder.PathOf(oldPicture));
    std::filesystem::remove_all(folder.PathOf("new"));

    // The boot-less copy is listed too, and its picture, 2 wide, is found through the name inside
    // its session.
    abandoned = store.Abandoned();
    ASSERT_EQ(abandoned.size(), 2u);
    ASSERT_TRUE(abandoned[1].Copy) << abandoned[1].Error.Text();
    EXPECT_EQ(store.ReadPicture(*abandoned[1].Copy).Width(), 2);
    // Removing by session path removes the picture named in it as well, leaving only this
    // process's two files.
    store.Remove(abandoned[1].SessionPath);
    store.Remove(abandoned[0].SessionPath);
    // Only this process's own copy is left: its session and its picture.
    EXPECT_EQ(FilesIn(folder.Path()).size(), 2u);
}

// Each case damages one line of a session that reads well. Read must throw an error that gives the
// reason and the path, and Abandoned must still list the copy without its contents.
TEST(RecoveryStore, RefusesDamagedOrForeignCopiesWithAReason) {
    const TTestFolder folder;
    const TProcessIdentity ended = EndedProcess();
    // The stem of an ended process, so the copy is abandoned and its file name matches a real
    // owner.
    const std::string stem = std::to_string(ended.Pid) + "-" + std::to_string(ended.StartTicks);
    const std::string good =
        "tessard-recovery 1\npid 1\nstart 2\nboot b\ntime 3\npicture " + stem +
        "-1.png\nfile x.png\ngrid 32 32 0 0 0 0\nselection -1 -1 32 32\nfixed 0\nzoom 0\n";
    // The lines a picture from a PNG file adds, with the gamma and unit given.
    const auto pngExtras = [](const std::string& gamma, const std::string& unit) {
        return "png-file x.png\npng-comment c\npng-gamma " + gamma + "\npng-physical " + unit +
               " 2835 2835\npng-format 6 8\npng-lost 0 0\n";
    };
    struct Case {
        const char* Name;
        std::string From;
        std::string To;
        const char* Reason;
    };
    // 1 << 17 is 131072 bytes of padding; 2147483647 is the largest int, so the selection lies
    // past any picture.
    const Case cases[] = {
        {"foreign_first_line", "tessard-recovery 1", "tessard-recovery 2", "not a recovery copy"},
        {"missing_grid", "grid 32 32 0 0 0 0\n", "", "\"grid\" is missing"},
        {"zero_cell_width", "grid 32 32", "grid 0 32", "\"grid\" is damaged"},
        {"pid_not_a_number", "pid 1", "pid x1", "\"pid\" is damaged"},
        {"too_few_selection_numbers", "selection -1 -1 32 32", "selection -1 -1 32",
         "\"selection\" is damaged"},
        {"negative_selection_width", "selection -1 -1 32", "selection -1 -1 -32", "\"selection\" is damaged"},
        {"selection_past_every_picture", "selection -1", "selection 2147483647", "\"selection\" is damaged"},
        {"picture_outside_the_folder", "picture " + stem, "picture ../" + stem, "\"picture\" is damaged"},
        {"picture_of_another_copy", "picture " + stem, "picture 9-9", "\"picture\" is damaged"},
        {"broken_escape", "file x.png", "file x%4", "\"file\" is damaged"},
        {"zoom_not_finite", "zoom 0", "zoom nan", "\"zoom\" is damaged"},
        {"zoom_huge", "zoom 0", "zoom 1e30", "\"zoom\" is damaged"},
        {"fixed_not_a_flag", "fixed 0", "fixed 2", "\"fixed\" is damaged"},
        {"huge_file", "zoom 0\n", "zoom 0\n" + std::string(1 << 17, '#'), "too large"},
        {"gamma_not_finite", "zoom 0\n", "zoom 0\n" + pngExtras("inf", "1"), "\"png-gamma\" is damaged"},
        {"unit_unknown", "zoom 0\n", "zoom 0\n" + pngExtras("0.45455", "7"), "\"png-physical\" is damaged"},
    };
    TRecoveryStore store(folder.Path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string text = good;
        // Only the first match is replaced. "selection -1 -1 32" therefore turns only the width
        // negative, and "zoom 0\n" gains the lines after it.
        text.replace(text.find(c.From), c.From.size(), c.To);
        const std::string path = folder.PathOf(stem + ".session");
        TTestFolder::WriteText(path, text);
        try {
            store.Read(path);
            ADD_FAILURE() << "read";
        } catch (const ERecoveryCopyError& error) {
            // The reason and the path are both looked for in the message.
            EXPECT_NE(std::string(error.what()).find(c.Reason), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
        }
        // Listed with its reason, so that it can be removed.
        const auto abandoned = store.Abandoned();
        ASSERT_EQ(abandoned.size(), 1u);
        EXPECT_FALSE(abandoned[0].Copy);
        EXPECT_NE(abandoned[0].Error.Text().find(c.Reason), std::string::npos);
    }
    // A readable session whose picture is missing or damaged.
    TTestFolder::WriteText(folder.PathOf(stem + ".session"), good);
    // The session reads, but the picture it names was never written.
    const TRecoveryCopy copy = store.Read(folder.PathOf(stem + ".session"));
    EXPECT_THROW(store.ReadPicture(copy), std::exception);
    // A PNG signature followed by text that is not a PNG.
    TTestFolder::WriteText(copy.PicturePath, "\x89PNG\r\n\x1a\nnot really");
    EXPECT_THROW(store.ReadPicture(copy), std::exception);
    // A pipe in the picture's place is refused before it is opened, which would wait for ever.
    std::filesystem::remove(copy.PicturePath);
    // A named pipe with no writer; opening it would block.
    ASSERT_EQ(mkfifo(copy.PicturePath.c_str(), 0600), 0);
    EXPECT_THROW(store.ReadPicture(copy), ERecoveryCopyError);
    // Remove also takes away a pipe in the picture's place, leaving the folder empty.
    store.Remove(copy.SessionPath);
    EXPECT_TRUE(FilesIn(folder.Path()).empty());
}

// With a budget of 1 each step copies one row, so the copy needs as many steps as the picture has
// rows. CopyMore returns true at the last one.
TEST(SlicedPictureCopy, CopiedInSlicesEqualsTheWhole) {
    for (const TPicture& source :
         {Gradient(33, 20, pf32bit, true), WithTransparentColour(), Gradient(9, 9, pf1bit, false)}) {
        TSlicedPictureCopy copy(source);
        int steps = 1;
        while (!copy.CopyMore(source, 1)) {
            ++steps;
        }
        EXPECT_EQ(steps, source.Height());
        const TPicture whole = copy.Take();
        ExpectSamePicture(source, whole);
        EXPECT_EQ(whole.PixelFormat(), source.PixelFormat());
        // The transparent colour and the format must come through the slices too.
        EXPECT_EQ(whole.TransparentColor(), source.TransparentColor());
    }
}

// A 20-wide 32-bit picture has 20 * 4 bytes a row, so the first budget copies 12 rows and the
// second 6 more.
TEST(SlicedPictureCopy, ChangesBetweenTheStepsAreCopiedUnlessTheyMakeTheCopyWorthless) {
    TDocument document;
    document.Open(Gradient(20, 30, pf32bit, true), "");
    TSlicedPictureCopy copy(document.Current());
    copy.CopyMore(document.Current(), int64_t(20) * 4 * 12);
    // Rows above the copied part and below it change.
    document.Select(Rect(3, 4, 9, 8));
    document.Cut();
    // The cut covers rows 4 to 7, so the first changed row is 4, above the rows already copied.
    EXPECT_EQ(document.Picture().LastChangeTop(), 4);
    // Resume takes the first changed row and returns true while the copy can still be finished.
    ASSERT_TRUE(copy.Resume(document.Current(), document.Picture().LastChangeTop()));
    copy.CopyMore(document.Current(), int64_t(20) * 4 * 6);
    // Rows 25 to 28 lie below what has been copied so far.
    document.Select(Rect(0, 25, 5, 29));
    document.Cut();
    ASSERT_TRUE(copy.Resume(document.Current(), document.Picture().LastChangeTop()));
    document.Undo();
    // The undo brings back rows from 25.
    EXPECT_EQ(document.Picture().LastChangeTop(), 25);
    ASSERT_TRUE(copy.Resume(document.Current(), document.Picture().LastChangeTop()));
    while (!copy.CopyMore(document.Current(), 1)) {
    }
    // Despite the edits between the steps, the finished copy equals the picture as it is now.
    ExpectSamePicture(document.Current(), copy.Take());

    // A new size, and a picture that gains an alpha plane, make a copy worthless.
    TSlicedPictureCopy resized(document.Current());
    TPicture larger = document.Current();
    // Widening the picture to 21 changes every row, so the first changed row is 0, and Resume
    // refuses.
    larger.ResizeCanvas(21, 30, false);
    document.Replace(larger);
    EXPECT_EQ(document.Picture().LastChangeTop(), 0);
    EXPECT_FALSE(resized.Resume(document.Current(), 0));
    document.Open(WithTransparentColour(), "");
    TSlicedPictureCopy opaque(document.Current());
    document.Select(Rect(0, 2, 3, 3));
    // Pasting a 32-bit piece with alpha into a palette picture with a transparent colour gives it
    // an alpha plane, and Resume refuses.
    document.Paste(Gradient(1, 1, pf32bit, true));
    EXPECT_FALSE(opaque.Resume(document.Current(), document.Picture().LastChangeTop()));
    // An edit wholly outside the picture changes no row.
    document.Select(Rect(100, 100, 110, 110));
    document.Cut();
    // With no row changed, LastChangeTop equals the picture's height.
    EXPECT_EQ(document.Picture().LastChangeTop(), document.Current().Height());
}

// A change makes a copy due 2 s later, and each further change pushes that back. Steady changes
// never push it past 30 s after the first.
TEST(RecoverySchedule, DueShortlyAfterTheChangesStopAndNeverLaterThanTheLongestDelayAfterTheFirst) {
    const TRecoverySchedule::TTime t0{};
    TRecoverySchedule schedule;
    EXPECT_FALSE(schedule.Due());
    schedule.Changed(t0);
    EXPECT_EQ(*schedule.Due(), t0 + 2s);
    // The change at 1.5 s moves the due time to 3.5 s.
    schedule.Changed(t0 + 1500ms);
    EXPECT_FALSE(schedule.IsDue(t0 + 3s));
    EXPECT_TRUE(schedule.IsDue(t0 + 3500ms));
    // Changes every second: the quiet delay never passes, the longest one does.
    for (int s = 2; s < 40; ++s) {
        schedule.Changed(t0 + std::chrono::seconds(s));
    }
    // The last change was at 39 s, but the first was at 0 s, so the copy is due at 30 s.
    EXPECT_EQ(*schedule.Due(), t0 + 30s);
    EXPECT_FALSE(schedule.IsLate(t0 + 31s));
    // IsLate is false at 31 s and true at 32 s.
    EXPECT_TRUE(schedule.IsLate(t0 + 32s));
    // Copied clears the schedule, so the next change starts a fresh 2 s delay: 41 s plus 2 s is 43
    // s.
    schedule.Copied();
    EXPECT_FALSE(schedule.Due());
    schedule.Changed(t0 + 41s);
    EXPECT_EQ(*schedule.Due(), t0 + 43s);
}

// The writer queues a write, a session update and a removal, and Wait blocks until the queue is
// done. The check after it shows the session update follows the write.
TEST(RecoveryWriter, WritesOffTheCallersThreadInOrderAndRemoves) {
    const TTestFolder folder;
    const TProcessIdentity self = CurrentProcess();
    const std::string sessionPath = TRecoveryStore(folder.Path()).SessionPath(self);
    const TProcessIdentity ended = EndedProcess();
    TRecoveryStore(folder.Path()).Write(ended, Gradient(2, 2, pf24bit, false), {}, 1);
    const std::string endedSession = TRecoveryStore(folder.Path()).SessionPath(ended);
    {
        TRecoveryWriter writer(TRecoveryStore(folder.Path()), self);
        const TPicture first = Gradient(6, 4, pf32bit, true);
        TSlicedPictureCopy copy(first);
        // An INT64_MAX budget copies the whole picture in one step.
        copy.CopyMore(first, INT64_MAX);
        writer.TakeOver(endedSession);
        TRecoverySession session;
        session.FileName = "first.png";
        writer.Write(std::move(copy), session, 10);
        session.FileName = "second.png";
        writer.WriteSession(session, 11);
        writer.Wait();
        EXPECT_FALSE(writer.TakeFailure());
        const TRecoveryCopy written = TRecoveryStore(folder.Path()).Read(sessionPath);
        EXPECT_EQ(written.Session.FileName, "second.png");
        // The session comes from the later WriteSession, but the picture comes from the Write.
        ExpectSamePicture(first, TRecoveryStore(folder.Path()).ReadPicture(written));
        // The copy taken over is gone once this one is written.
        EXPECT_FALSE(std::filesystem::exists(endedSession));

        // Removing takes away this process's own copy; the copy taken over is already gone, so the
        // folder ends up empty.
        writer.Remove();
        writer.Wait();
        EXPECT_TRUE(FilesIn(folder.Path()).empty());

        // A write asked for before the end is done before the writer goes.
        TSlicedPictureCopy last(first);
        last.CopyMore(first, INT64_MAX);
        writer.Write(std::move(last), session, 12);
    }
    // The writer's destructor ran at the closing brace, after the queued write was done.
    EXPECT_TRUE(std::filesystem::exists(sessionPath));
}

// The store's folder would lie inside a plain file, so it cannot be created. The failure must name
// the path, and nothing counts as written.
TEST(RecoveryWriter, TellsWhyAWriteFailed) {
    const TTestFolder folder;
    TTestFolder::WriteText(folder.PathOf("file"), "");
    TRecoveryWriter writer(TRecoveryStore(folder.PathOf("file/recovery")), CurrentProcess());
    const TPicture picture = Gradient(2, 2, pf24bit, false);
    TSlicedPictureCopy copy(picture);
    copy.CopyMore(picture, INT64_MAX);
    writer.Write(std::move(copy), {}, 1);
    writer.Wait();
    const auto failure = writer.TakeFailure();
    ASSERT_TRUE(failure);
    EXPECT_NE(failure->Text().find("file/recovery"), std::string::npos) << failure->Text();
    EXPECT_EQ(writer.Written(), 0);
}

// A picture opened unsaved counts as modified from the start, and Saved to the same name clears
// that.
TEST(Document, OpenedUnsavedIsModifiedUntilSaved) {
    TDocument document;
    document.OpenUnsaved(Gradient(3, 3, pf24bit, false), "/x/a.png");
    EXPECT_TRUE(document.Modified());
    EXPECT_EQ(document.FileName(), "/x/a.png");
    document.Saved("/x/a.png");
    EXPECT_FALSE(document.Modified());
}
