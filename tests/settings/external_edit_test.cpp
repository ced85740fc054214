// The edit cycle with real external programs: shell scripts that run the exchange tool.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

#include "Bitmap.h"
#include "Exception.h"
#include "ExternalEdit.h"
#include "FileSettleWatch.h"
#include "PictureTestSupport.h"
#include "TestFolder.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// How often WaitUntil checks whether the awaited condition has ended.
constexpr auto kPollInterval = 5ms;

// The picture of a window, with answers and records for everything the cycle asks and shows.
class TPictureHost : public TExternalEditHost {
public:
    // What WritePiece saves into the exchange file and what a successful ReadPiece replaces.
    TBitmap Picture;
    // The reply given to every question.
    bool AnswerYes = true;
    // A stoppable wait is stopped after this long.
    std::chrono::milliseconds StopAfter = 10s;
    // Makes WritePiece throw after the path has been recorded.
    bool FailWriting = false;

    std::vector<std::string> Errors;
    std::vector<std::string> Questions;
    std::vector<std::string> Notes;
    std::vector<std::string> Written;
    // Counts every read attempt, whether it succeeds or not.
    int Reads = 0;

    // The path is recorded before any failure, so tests can see which exchange name was chosen
    // even when writing throws.
    void WritePiece(const std::string& path) override {
        Written.push_back(path);
        if (FailWriting) {
            throw Exception("the piece could not be written");
        }
        Picture.SaveToFile(path);
    }
    // The file loads into a temporary first, so a damaged file leaves Picture as it was. The
    // failure is reported as false instead of an exception.
    bool ReadPiece(const std::string& path) override {
        ++Reads;
        try {
            TBitmap piece;
            piece.LoadFromFile(path);
            Picture = piece;
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }
    void ShowError(const TUserText& text) override { Errors.push_back(text.Text()); }
    bool Ask(const TUserText& text) override {
        Questions.push_back(text.Text());
        return AnswerYes;
    }
    // Checks ended every 5 ms. Only a stoppable wait gives up, returning false after StopAfter; a
    // wait that cannot be stopped runs until ended is true.
    bool WaitUntil(const TUserText& note, bool stoppable, const std::function<bool()>& ended) override {
        Notes.push_back(note.Text());
        const auto start = std::chrono::steady_clock::now();
        while (!ended()) {
            if (stoppable && std::chrono::steady_clock::now() - start >= StopAfter) {
                return false;
            }
            std::this_thread::sleep_for(kPollInterval);
        }
        return true;
    }
};

// Pixels get different colours by position, so a flip or a lost edit shows up in a comparison. The
// uint8_t casts wrap the larger products.
TBitmap Pattern(int width, int height) {
    TBitmap picture(width, height, pf24bit);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.SetPixel(x, y, RGBColor(uint8_t(x * 30), uint8_t(y * 40), uint8_t(x * y + 9)));
        }
    }
    return picture;
}

// Sorted, because the directory iterator gives no fixed order.
std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class ExternalEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Everything below creates paths inside this folder.
        ASSERT_FALSE(folder_.Path().empty());
        // Blanks in both paths: the program and the file must reach exec as they stand.
        programs_ = folder_.PathOf("my programs");
        exchange_ = folder_.PathOf("exchange folder");
        fs::create_directory(programs_);
        fs::create_directory(exchange_);
        host_.Picture = Pattern(7, 5);
    }

    // A shell script named name whose body runs with the exchange file as "$1".
    std::string Program(const std::string& name, const std::string& body) const {
        const std::string path = programs_ + "/" + name;
        TTestFolder::WriteText(path, "#!/bin/sh\n" + body + "\n");
        // 0755 gives the script the execute bit that exec needs.
        chmod(path.c_str(), 0755);
        return path;
    }
    // A script that runs the exchange tool in one mode on the exchange file.
    std::string ToolProgram(const std::string& name, const std::string& mode) const {
        // Single quotes keep the tool path whole despite blanks. The quoted "$1" passes the
        // exchange path on as one argument.
        return Program(name, std::string("exec '") + EXCHANGE_TOOL + "' " + mode + " \"$1\"");
    }

    // The exchange folder is passed with a trailing slash, and names such as Tmp0000a.bmp are
    // appended to it directly.
    TExternalEditResult Run(const std::string& program, const TExternalEditTimings& timings = {}) {
        return RunExternalEdit(program, exchange_ + "/", TPictureFileKind::Bmp, host_, timings);
    }

    TTestFolder folder_;
    std::string programs_;
    std::string exchange_;
    TPictureHost host_;
};

TEST_F(ExternalEditTest, EditedPiecesComeBackAndTheExchangeFileGoes) {
    struct Case {
        const char* mode;
        int width;
        int height;
        bool flipped;
    };
    const Case cases[] = {{"flip", 7, 5, true}, {"grow", 14, 10, false}};
    for (const Case& c : cases) {
        // A fresh host for each case, so records from the previous case are not counted.
        host_ = TPictureHost();
        host_.Picture = Pattern(7, 5);
        const std::string program = ToolProgram(std::string(c.mode) + " tool", c.mode);
        // Flip keeps 7 by 5 and turns the pixels. Grow doubles the size to 14 by 10, so only the
        // size is compared.
        EXPECT_EQ(Run(program), TExternalEditResult::Applied) << c.mode;
        EXPECT_EQ(host_.Picture.Width(), c.width) << c.mode;
        EXPECT_EQ(host_.Picture.Height(), c.height) << c.mode;
        if (c.flipped) {
            EXPECT_TRUE(SamePixels(host_.Picture, Flipped(Pattern(7, 5))));
        }
        EXPECT_EQ(host_.Written, std::vector<std::string>{exchange_ + "/Tmp0000a.bmp"});
        EXPECT_EQ(host_.Notes, std::vector<std::string>{ProgramRunningNote(program).Text()}) << c.mode;
        EXPECT_NE(host_.Notes[0].find(std::string(c.mode) + " tool"), std::string::npos);
        EXPECT_TRUE(host_.Questions.empty());
        EXPECT_TRUE(host_.Errors.empty());
        EXPECT_TRUE(Entries(exchange_).empty()) << c.mode;
    }
}

// Leftover exchange files a and b: the cycle uses c, hands it over as one argument and deletes
// only c.
TEST_F(ExternalEditTest, TheExchangePathIsTheProgramsOneArgument) {
    // With a and b taken, the next free letter is c.
    TTestFolder::WriteText(exchange_ + "/Tmp0000a.bmp", "left over");
    TTestFolder::WriteText(exchange_ + "/Tmp0000b.bmp", "left over");
    const std::string log = folder_.PathOf("arguments.log");
    const std::string program =
        Program("show args", std::string("exec '") + EXCHANGE_TOOL + "' args '" + log + "' \"$@\"");
    // The args tool exits at once without touching the file, which counts as a quick exit. The
    // reply no then ends the cycle unchanged.
    host_.AnswerYes = false;
    EXPECT_EQ(Run(program), TExternalEditResult::Unchanged);
    // One argument, the whole exchange path with its blank.
    EXPECT_EQ(TTestFolder::Contents(log), "1\n" + exchange_ + "/Tmp0000c.bmp\n");
    EXPECT_EQ(Entries(exchange_), (std::vector<std::string>{"Tmp0000a.bmp", "Tmp0000b.bmp"}));
}

// When all 26 names are ordinary files, the last one, z, is overwritten, used and then deleted,
// leaving 25.
TEST_F(ExternalEditTest, WithEveryLetterTakenTheLastOneIsReplaced) {
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        TTestFolder::WriteText(exchange_ + "/Tmp0000" + letter + ".bmp", "left over");
    }
    EXPECT_EQ(Run(ToolProgram("flip", "flip")), TExternalEditResult::Applied);
    EXPECT_EQ(host_.Written, std::vector<std::string>{exchange_ + "/Tmp0000z.bmp"});
    EXPECT_TRUE(SamePixels(host_.Picture, Flipped(Pattern(7, 5))));
    EXPECT_EQ(Entries(exchange_).size(), size_t(25));
    EXPECT_FALSE(fs::exists(exchange_ + "/Tmp0000z.bmp"));
}

// In a shared folder another user can take every name with files this user cannot remove (here
// the last name is a folder with a file in it).
TEST_F(ExternalEditTest, WithEveryNameTakenForGoodAPrivateFolderHoldsTheFile) {
    // A to y are files, and z is a folder that cannot be replaced, so no name in the exchange
    // folder is usable.
    for (char letter = 'a'; letter < 'z'; ++letter) {
        TTestFolder::WriteText(exchange_ + "/Tmp0000" + letter + ".bmp", "someone else's");
    }
    fs::create_directories(exchange_ + "/Tmp0000z.bmp");
    TTestFolder::WriteText(exchange_ + "/Tmp0000z.bmp/inside", "someone else's");
    EXPECT_EQ(Run(ToolProgram("flip", "flip")), TExternalEditResult::Applied);
    ASSERT_EQ(host_.Written.size(), 1u);
    const fs::path written = host_.Written[0];
    EXPECT_EQ(written.filename(), "Tmp0000a.bmp");
    // The file goes into a new folder inside the exchange folder, under the same first name
    // Tmp0000a.bmp.
    EXPECT_EQ(written.parent_path().parent_path(), exchange_);
    EXPECT_TRUE(written.parent_path().filename().string().starts_with("tessard-"));
    EXPECT_TRUE(SamePixels(host_.Picture, Flipped(Pattern(7, 5))));
    EXPECT_EQ(Entries(exchange_).size(), size_t(26)) << "the private folder goes with the file";
}

// A link planted under an exchange name is never written through.
TEST_F(ExternalEditTest, LinksUnderExchangeNamesAreSkipped) {
    // victim does not exist. Writing through the link would create it.
    const std::string victim = folder_.PathOf("victim");
    fs::create_symlink(victim, exchange_ + "/Tmp0000a.bmp");
    EXPECT_EQ(Run(ToolProgram("flip", "flip")), TExternalEditResult::Applied);
    EXPECT_EQ(host_.Written, std::vector<std::string>{exchange_ + "/Tmp0000b.bmp"});
    EXPECT_FALSE(fs::exists(victim));
}

TEST_F(ExternalEditTest, ProgramsThatCannotStartAreNamedWithTheReason) {
    const std::string text = programs_ + "/notes.txt";
    TTestFolder::WriteText(text, "just text");
    const std::string noShebang = programs_ + "/no interpreter";
    TTestFolder::WriteText(noShebang, "\x01\x02\x03 binary junk");
    chmod(noShebang.c_str(), 0755);
    struct Case {
        std::string program;
        int reason;
    };
    // Even root cannot run a file without any execute bit, nor a folder.
    const Case cases[] = {
        {programs_ + "/missing program", ENOENT},
        {"*.exe", ENOENT},
        {"", ENOENT},
        {programs_, EACCES},
        {text, EACCES},
        {noShebang, ENOEXEC},
    };
    for (const Case& c : cases) {
        host_ = TPictureHost();
        host_.Picture = Pattern(7, 5);
        EXPECT_EQ(Run(c.program), TExternalEditResult::NotStarted) << c.program;
        // Exactly one error, built from the program and the reason.
        EXPECT_EQ(host_.Errors, std::vector<std::string>{StartFailureText(c.program, c.reason).Text()})
            << c.program;
        // at() throws instead of reading past an empty vector.
        EXPECT_NE(host_.Errors.at(0).find(c.program), std::string::npos);
        EXPECT_EQ(host_.Reads, 0);
        EXPECT_TRUE(host_.Notes.empty());
        // A program that never started must leave no read, no note, no exchange file and the same
        // picture.
        EXPECT_TRUE(SamePixels(host_.Picture, Pattern(7, 5)));
        EXPECT_TRUE(Entries(exchange_).empty()) << c.program;
    }
}

TEST_F(ExternalEditTest, DamagedOrDeletedResultsLeaveThePicture) {
    for (const char* mode : {"garbage", "delete"}) {
        host_ = TPictureHost();
        host_.Picture = Pattern(7, 5);
        // Both modes exit normally. The one read attempt then fails and the picture stays as it
        // was.
        EXPECT_EQ(Run(ToolProgram(mode, mode)), TExternalEditResult::Unreadable) << mode;
        EXPECT_EQ(host_.Reads, 1);
        EXPECT_TRUE(SamePixels(host_.Picture, Pattern(7, 5)));
        EXPECT_TRUE(Entries(exchange_).empty()) << mode;
    }
}

// A program that hands the file to a copy of itself already running ends at once; the file is
// saved a second later.
TEST_F(ExternalEditTest, AQuickExitCanWaitForTheFileToChange) {
    // The script starts a background subshell that flips the file a second later, then exits at
    // once.
    const std::string program = Program(
        "hand over", std::string("( sleep 1; '") + EXCHANGE_TOOL + "' flip \"$1\" ) >/dev/null 2>&1 &");
    EXPECT_EQ(Run(program), TExternalEditResult::Applied);
    // The quick exit brings one question naming the program. Yes leads to a second wait, for the
    // file to change.
    ASSERT_EQ(host_.Questions.size(), size_t(1));
    EXPECT_NE(host_.Questions[0].find("hand over"), std::string::npos);
    EXPECT_EQ(host_.Notes,
              (std::vector<std::string>{ProgramRunningNote(program).Text(), FileChangeNote(program).Text()}));
    EXPECT_TRUE(SamePixels(host_.Picture, Flipped(Pattern(7, 5))));
    EXPECT_TRUE(Entries(exchange_).empty());
}

TEST_F(ExternalEditTest, AQuickExitWithoutChangeReadsNothingBack) {
    const std::string program = Program("nothing", "exit 0");
    struct Case {
        const char* what;
        bool answerYes;
        std::chrono::milliseconds quickExit;
        size_t questions;
        size_t notes;
    };
    // Declined: one question and only the running note. Stopped waiting: yes, then a stoppable
    // change wait cut off at StopAfter, which makes two notes. A quick-exit time of 0 ms is
    // expected to bring no question at all.
    const Case cases[] = {
        {"declined", false, 2000ms, 1, 1},
        {"stopped waiting", true, 2000ms, 1, 2},
        {"slow program", true, 0ms, 0, 1},
    };
    for (const Case& c : cases) {
        host_ = TPictureHost();
        host_.Picture = Pattern(7, 5);
        host_.AnswerYes = c.answerYes;
        // Short, so the stoppable wait ends quickly.
        host_.StopAfter = 100ms;
        EXPECT_EQ(Run(program, {c.quickExit, 500ms}), TExternalEditResult::Unchanged) << c.what;
        EXPECT_EQ(host_.Questions.size(), c.questions) << c.what;
        EXPECT_EQ(host_.Notes.size(), c.notes) << c.what;
        EXPECT_EQ(host_.Reads, 0) << c.what;
        EXPECT_TRUE(Entries(exchange_).empty()) << c.what;
    }
}

TEST_F(ExternalEditTest, NothingStartsWhenTheExchangeFileCannotBeWritten) {
    const std::string log = folder_.PathOf("arguments.log");
    const std::string program =
        Program("show args", std::string("exec '") + EXCHANGE_TOOL + "' args '" + log + "' \"$@\"");
    // The folder does not exist, so the exchange file cannot be created there.
    const std::string missing = folder_.PathOf("missing folder") + "/";
    try {
        RunExternalEdit(program, missing, TPictureFileKind::Bmp, host_);
        ADD_FAILURE() << "no error";
    } catch (const Exception& error) {
        // The error has to name the exact path that failed.
        EXPECT_NE(std::string(error.what()).find(missing + "Tmp0000a.bmp"), std::string::npos)
            << error.what();
    }
    // This time the host's own write throws, and Run passes the exception on.
    host_.FailWriting = true;
    EXPECT_THROW(Run(program), Exception);
    EXPECT_TRUE(Entries(exchange_).empty());
    // No log file shows that the program was never started.
    EXPECT_FALSE(fs::exists(log));
}

// Settled turns true only after the file has differed from the first stamp and then stayed the
// same for 100 ms. Doing nothing, being deleted, or staying deleted never counts. A fresh write
// counts only once 100 ms have passed.
TEST(FileSettleWatchTest, SettlesOnceTheChangedFileStaysUnchanged) {
    TTestFolder folder;
    const std::string path = folder.PathOf("watched.bmp");
    TTestFolder::WriteText(path, "first");
    TFileSettleWatch watch(path, FileStampOf(path), 100ms);
    std::this_thread::sleep_for(150ms);
    EXPECT_FALSE(watch.Settled()) << "unchanged";
    fs::remove(path);
    EXPECT_FALSE(watch.Settled()) << "deleted";
    std::this_thread::sleep_for(150ms);
    EXPECT_FALSE(watch.Settled()) << "still deleted";
    TTestFolder::WriteText(path, "second, longer");
    EXPECT_FALSE(watch.Settled()) << "just written";
    std::this_thread::sleep_for(150ms);
    EXPECT_TRUE(watch.Settled());
}

}  // namespace
