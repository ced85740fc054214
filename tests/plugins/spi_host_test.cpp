// Decodes through the plug-in host program: the pictures come as in the window's own process, and a
// plug-in that crashes, ends, hangs or hands over broken blocks ends only its decode, named.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>
#include <vector>

#include "Bitmap.h"
#include "PluginFilters.h"
#include "PluginTestSupport.h"
#include "SpiHostDecode.h"
#include "SpiHostKinds.h"
#include "SpiHostProtocol.h"
#include "Spiload.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr uint32_t kHostileMarker = 0x112233;
// Long enough for any decode of a tiny picture on a loaded machine, short for a test that waits.
constexpr std::chrono::milliseconds kTestAnswerTime = 2s;
constexpr std::chrono::milliseconds kLongestWait = 60s;

TColor Color(uint32_t rgb) { return RGBColor(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)); }

// The processes whose parent is parent, with their command lines (arguments joined by zero bytes).
std::vector<std::pair<pid_t, std::string>> ChildrenOf(pid_t parent) {
    std::vector<std::pair<pid_t, std::string>> children;
    for (const fs::directory_entry& process : fs::directory_iterator("/proc")) {
        const pid_t pid = pid_t(std::atoi(process.path().filename().c_str()));
        std::ifstream status(process.path() / "status");
        std::string line;
        pid_t itsParent = -1;
        while (std::getline(status, line)) {
            if (line.rfind("PPid:", 0) == 0) {
                itsParent = pid_t(std::atoi(line.c_str() + 5));
            }
        }
        if (pid > 0 && itsParent == parent) {
            std::ifstream commandLine(process.path() / "cmdline", std::ios::binary);
            children.emplace_back(pid, std::string((std::istreambuf_iterator<char>(commandLine)),
                                                   std::istreambuf_iterator<char>()));
        }
    }
    return children;
}

// The host server that parent started (the one that the decodes of the real host program use), or -1.
pid_t ServerOf(pid_t parent) {
    const std::string serving = std::string(TESSARD_SPI_HOST) + '\0' + spi_host::kServeOption + '\0';
    for (const auto& [pid, commandLine] : ChildrenOf(parent)) {
        if (commandLine == serving) {
            return pid;
        }
    }
    return -1;
}

size_t OpenDescriptors() {
    return size_t(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// A record as the host writes it; length is the head's own when given, for broken heads.
std::string Record(spi_host::TRecordKind kind, const std::string& payload,
                   std::optional<uint32_t> length = std::nullopt) {
    const spi_host::TRecordHead head{uint32_t(kind), length.value_or(uint32_t(payload.size()))};
    std::string bytes(sizeof head, '\0');
    std::memcpy(bytes.data(), &head, sizeof head);
    return bytes + payload;
}

template <typename TFixed>
std::string Record(spi_host::TRecordKind kind, const TFixed& fixed, const std::string& rest) {
    std::string payload(sizeof fixed, '\0');
    std::memcpy(payload.data(), &fixed, sizeof fixed);
    return Record(kind, payload + rest);
}

std::string KindRecord(const std::string& patterns, const std::string& description) {
    return Record(spi_host::TRecordKind::Kind, patterns + '\0' + description);
}

class SpiHostTest : public testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::path(testing::TempDir()) /
                  ("spi_host_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
                   "_" + std::to_string(getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "plugins");
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string Plugins() const { return (folder_ / "plugins").string(); }
    std::string InstallHostile() const {
        const fs::path path = folder_ / "plugins" / "hostile.spi";
        fs::copy_file(fs::path(TESSARD_TEST_SPI_DIR) / "hostile.spi", path);
        return path.string();
    }
    std::string Picture(const std::string& name, const std::string& content) const {
        const fs::path path = folder_ / name;
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }

    // A stand-in for the host program that writes report to its report pipe, then ends or, when it
    // keeps its end, waits with the pipe open until it is ended. Asked first to serve, it answers
    // nothing that a server would: the decode then starts it as the program itself.
    std::string FakeHost(const std::string& report, bool keepsItsEnd) const {
        const fs::path reportFile = folder_ / "report.bin";
        std::ofstream(reportFile, std::ios::binary) << report;
        const fs::path program = folder_ / "fake-host";
        std::ofstream(program) << "#!/bin/sh\ncat '" << reportFile.string() << "' >&"
                               << spi_host::kReportDescriptor << "\n"
                               << (keepsItsEnd ? "exec sleep 600\n" : "");
        fs::permissions(program, fs::perms::owner_all);
        return program.string();
    }

    fs::path folder_;
};

}  // namespace

TEST_F(SpiHostTest, PicturesComeAsTheLoaderMakesThem) {
    InstallHostile();
    for (const char* name : {"ok_24bit", "ok_top_down", "ok_8bit_palette", "ok_text_info"}) {
        TSpiHostDecode decode(TESSARD_SPI_HOST, Plugins(), Picture(std::string(name) + ".pic", name),
                              kTestAnswerTime);
        ASSERT_TRUE(decode.Wait(kLongestWait)) << name;
        ASSERT_EQ(decode.Outcome(), TSpiHostOutcome::Decoded) << name;
        const uint32_t expected[2][3] = {{kHostileMarker, 0xFF0000, 0x00FF00},
                                         {0x0000FF, 0xFFFFFF, 0x000000}};
        ASSERT_EQ(decode.Bitmap().Width(), 3) << name;
        ASSERT_EQ(decode.Bitmap().Height(), 2) << name;
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                EXPECT_EQ(decode.Bitmap().Pixel(x, y), Color(expected[y][x])) << name << " " << x << "," << y;
            }
        }
        EXPECT_TRUE(decode.Alpha().Empty()) << name;
    }
}

// The bundled plug-ins give through the host exactly what they give in this process, alpha included.
// The large pictures' pixels lie in the shared pixel file, where the window maps them.
TEST_F(SpiHostTest, BundledPluginsGiveTheSamePicturesThroughTheHost) {
    for (const char* name : {"baseline.jpg", "progressive.jpg", "interlaced.gif", "lossy.webp", "large.jpg",
                             "large_alpha.webp"}) {
        const std::string path = (fs::path(TESSARD_TEST_DATA_DIR) / "plugins" / name).string();
        TSpiload loader;
        loader.LoadPlugins(TESSARD_SPI_DIR);
        ASSERT_TRUE(loader.SelectPlugin(path) && loader.DecodePicture()) << name;
        TSpiHostDecode decode(TESSARD_SPI_HOST, TESSARD_SPI_DIR, path, kTestAnswerTime);
        ASSERT_TRUE(decode.Wait(kLongestWait)) << name;
        ASSERT_EQ(decode.Outcome(), TSpiHostOutcome::Decoded) << name;
        EXPECT_EQ(LargestDifference(decode.Bitmap(), *loader.Bitmap()), 0) << name;
        EXPECT_EQ(decode.Alpha().Empty(), loader.Alpha().Empty()) << name;
        if (!loader.Alpha().Empty()) {
            EXPECT_EQ(LargestDifference(decode.Alpha(), loader.Alpha()), 0) << name;
        }
    }
}

TEST_F(SpiHostTest, FailuresEndTheDecodeNamingThePlugin) {
    const std::string plugin = InstallHostile();
    const struct {
        const char* name;
        TSpiHostOutcome outcome;
        bool namesPlugin;
    } cases[] = {
        {"crash", TSpiHostOutcome::Crashed, true},
        {"abort", TSpiHostOutcome::Crashed, true},
        {"exit", TSpiHostOutcome::Crashed, true},
        {"hang", TSpiHostOutcome::Hung, true},
        {"same_block", TSpiHostOutcome::Malformed, true},
        {"lying_size", TSpiHostOutcome::Malformed, true},
        {"error_after_blocks", TSpiHostOutcome::NotDecoded, true},
        {"pixels_short", TSpiHostOutcome::NotDecoded, true},
        {"info_fails", TSpiHostOutcome::NotDecoded, true},
    };
    for (const auto& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        TSpiHostDecode decode(TESSARD_SPI_HOST, Plugins(), Picture(std::string(c.name) + ".pic", c.name),
                              kTestAnswerTime);
        ASSERT_TRUE(decode.Wait(kLongestWait)) << c.name;
        EXPECT_EQ(decode.Outcome(), c.outcome) << c.name;
        EXPECT_EQ(decode.Culprit(), plugin) << c.name;
        EXPECT_TRUE(decode.Bitmap().Empty()) << c.name;
        // Only the hang waits for the answer time.
        if (c.outcome != TSpiHostOutcome::Hung) {
            EXPECT_LT(std::chrono::steady_clock::now() - start, kTestAnswerTime) << c.name;
        }
    }
}

// A picture too large for the host's small blocks lies in the pixel file where the plug-in wrote it,
// rows bottom-up as it wrote them; the window turns them.
TEST_F(SpiHostTest, ALargeBottomUpPictureComesWhole) {
    InstallHostile();
    TSpiHostDecode decode(TESSARD_SPI_HOST, Plugins(), Picture("large.pic", "large_bottom_up"),
                          kTestAnswerTime);
    ASSERT_TRUE(decode.Wait(kLongestWait));
    ASSERT_EQ(decode.Outcome(), TSpiHostOutcome::Decoded);
    constexpr int kSide = 320;
    ASSERT_EQ(decode.Bitmap().Width(), kSide);
    ASSERT_EQ(decode.Bitmap().Height(), kSide);
    int wrong = 0;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            wrong += decode.Bitmap().Pixel(x, y) != RGBColor(uint8_t(x + y), uint8_t(y), uint8_t(x));
        }
    }
    EXPECT_EQ(wrong, 0);
}

// The host's own failure to hand over a good picture names the host and the system's reason, not the
// plug-in, which did its part.
TEST_F(SpiHostTest, TheHostsOwnFailureNamesTheHost) {
    InstallHostile();
    TSpiHostDecode decode(TESSARD_SPI_HOST, Plugins(), Picture("pixel_file_full.pic", "pixel_file_full"),
                          kTestAnswerTime);
    ASSERT_TRUE(decode.Wait(kLongestWait));
    EXPECT_EQ(decode.Outcome(), TSpiHostOutcome::HostFailed);
    EXPECT_EQ(decode.Culprit(), TESSARD_SPI_HOST);
    EXPECT_EQ(decode.HostError(), EFBIG);
    EXPECT_TRUE(decode.Bitmap().Empty());
}

TEST_F(SpiHostTest, NoPluginOrNoHostProgramEndsCleanly) {
    const std::string file = Picture("picture.pic", "ok_24bit");
    {
        TSpiHostDecode decode(TESSARD_SPI_HOST, Plugins(), file, kTestAnswerTime);
        ASSERT_TRUE(decode.Wait(kLongestWait));
        EXPECT_EQ(decode.Outcome(), TSpiHostOutcome::NotDecoded);
        EXPECT_EQ(decode.Culprit(), TESSARD_SPI_HOST);
    }
    const std::string missing = (folder_ / "tessard-spi-host").string();
    TSpiHostDecode decode(missing, Plugins(), file, kTestAnswerTime);
    EXPECT_TRUE(decode.Poll());
    EXPECT_EQ(decode.Outcome(), TSpiHostOutcome::NotStarted);
    EXPECT_EQ(decode.Culprit(), missing);
}

TEST_F(SpiHostTest, StopEndsAHangingPluginAtOnce) {
    InstallHostile();
    TSpiHostDecode decode(TESSARD_SPI_HOST, Plugins(), Picture("hang.pic", "hang"), kLongestWait);
    EXPECT_FALSE(decode.Wait(200ms));
    decode.Stop();
    EXPECT_TRUE(decode.Poll());
    EXPECT_EQ(decode.Outcome(), TSpiHostOutcome::Stopped);
}

// A host whose starter ends without stopping it (killed, say) ends too, its server and a decode with a
// plug-in hanging.
TEST_F(SpiHostTest, TheHostEndsWithItsStarter) {
    InstallHostile();
    const std::string file = Picture("hang.pic", "hang");
    const pid_t starter = fork();
    ASSERT_GE(starter, 0);
    if (starter == 0) {
        TSpiHostDecode decode(TESSARD_SPI_HOST, Plugins(), file, kLongestWait);
        decode.Wait(kLongestWait);
        _exit(0);
    }
    pid_t server = -1;
    std::vector<std::pair<pid_t, std::string>> decodes;
    const auto until = std::chrono::steady_clock::now() + kLongestWait;
    while (decodes.empty() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(10ms);
        server = ServerOf(starter);
        decodes = server > 0 ? ChildrenOf(server) : decodes;
    }
    ASSERT_EQ(decodes.size(), 1u);
    std::vector<int> handles;
    for (const pid_t process : {server, decodes.front().first}) {
        handles.push_back(int(syscall(SYS_pidfd_open, process, 0)));
        ASSERT_GE(handles.back(), 0);
    }
    kill(starter, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(starter, &status, 0), starter);
    for (const int handle : handles) {
        pollfd ended{handle, POLLIN, 0};
        EXPECT_EQ(poll(&ended, 1, int(kLongestWait.count())), 1);
        syscall(SYS_pidfd_send_signal, handle, SIGKILL, nullptr, 0);
        close(handle);
    }
}

// Decodes are started by one server kept between them, each in a process of its own: a decode that
// crashes leaves the server, a server that is gone is replaced, and no descriptor is left behind.
TEST_F(SpiHostTest, OneServerStartsTheDecodesAndIsReplacedWhenGone) {
    InstallHostile();
    const auto decodes = [this](const char* name) {
        TSpiHostDecode decode(TESSARD_SPI_HOST, Plugins(), Picture(std::string(name) + ".pic", name),
                              kTestAnswerTime);
        decode.Wait(kLongestWait);
        return decode.Outcome();
    };
    ASSERT_EQ(decodes("ok_24bit"), TSpiHostOutcome::Decoded);
    const size_t descriptors = OpenDescriptors();
    const pid_t server = ServerOf(getpid());
    ASSERT_GT(server, 0);
    EXPECT_EQ(decodes("crash"), TSpiHostOutcome::Crashed);
    EXPECT_EQ(decodes("ok_top_down"), TSpiHostOutcome::Decoded);
    EXPECT_EQ(ServerOf(getpid()), server);

    kill(server, SIGKILL);
    // The decode that finds it gone starts the program itself; the next one starts a new server.
    EXPECT_EQ(decodes("ok_24bit"), TSpiHostOutcome::Decoded);
    EXPECT_EQ(decodes("ok_top_down"), TSpiHostOutcome::Decoded);
    const pid_t replacement = ServerOf(getpid());
    EXPECT_GT(replacement, 0);
    EXPECT_NE(replacement, server);
    EXPECT_EQ(OpenDescriptors(), descriptors);
}

// A program that does not serve (an older host, say) is asked once; later decodes start it itself
// at once.
TEST_F(SpiHostTest, AProgramThatDoesNotServeIsAskedOnce) {
    const fs::path starts = folder_ / "starts.txt";
    const fs::path program = folder_ / "plain-host";
    const std::string report = Record(spi_host::TRecordKind::NoPicture, spi_host::TNoPictureRecord{0}, "");
    std::ofstream(folder_ / "report.bin", std::ios::binary) << report;
    std::ofstream(program) << "#!/bin/sh\necho \"$1\" >> '" << starts.string() << "'\n"
                           << "[ \"$1\" = " << spi_host::kServeOption << " ] && exit 1\n"
                           << "cat '" << (folder_ / "report.bin").string() << "' >&"
                           << spi_host::kReportDescriptor << "\n";
    fs::permissions(program, fs::perms::owner_all);
    for (int i = 0; i < 3; ++i) {
        TSpiHostDecode decode(program.string(), Plugins(), Picture("picture.pic", "ok_24bit"),
                              kTestAnswerTime);
        ASSERT_TRUE(decode.Wait(kLongestWait));
        EXPECT_EQ(decode.Outcome(), TSpiHostOutcome::NotDecoded);
    }
    std::ifstream started(starts);
    std::vector<std::string> arguments;
    for (std::string line; std::getline(started, line);) {
        arguments.push_back(line);
    }
    EXPECT_EQ(arguments, (std::vector<std::string>{spi_host::kServeOption, Plugins(), Plugins(), Plugins()}));
}

// Names the bitmap reader takes never start the host.
TEST_F(SpiHostTest, BitmapReaderNamesAreReadWithoutTheHost) {
    TBitmap small(5, 4, pf24bit);
    small.FillRect(Rect(0, 0, 5, 4), RGBColor(0, 0, 255));
    small.SaveToFile((folder_ / "bitmap_named.ico").string());
    TSpiHostDecode decode((folder_ / "no-host").string(), Plugins(), (folder_ / "bitmap_named.ico").string(),
                          kTestAnswerTime);
    EXPECT_TRUE(decode.Poll());
    EXPECT_EQ(decode.Outcome(), TSpiHostOutcome::Decoded);
    EXPECT_EQ(decode.Bitmap().Pixel(4, 3), RGBColor(0, 0, 255));
}

// The open dialog's kinds of file come through the host as the plug-ins name them, and none without it.
TEST_F(SpiHostTest, KindsOfFileAreListedThroughTheHost) {
    fs::copy_file(fs::path(TESSARD_TEST_SPI_DIR) / "careless_info.spi",
                  folder_ / "plugins" / "careless_info.spi");
    const std::vector<TPluginFilter> expected = PluginFilters(Plugins());
    const std::vector<TPluginFilter> listed =
        PluginFiltersThroughHost(TESSARD_SPI_HOST, Plugins(), kTestAnswerTime);
    ASSERT_EQ(listed.size(), expected.size());
    for (size_t i = 0; i < listed.size(); ++i) {
        EXPECT_EQ(listed[i].Patterns, expected[i].Patterns) << i;
        EXPECT_EQ(listed[i].Description, expected[i].Description) << i;
    }
    EXPECT_TRUE(PluginFiltersThroughHost((folder_ / "no-host").string(), Plugins(), kTestAnswerTime).empty());
    EXPECT_TRUE(PluginFiltersThroughHost(TESSARD_SPI_HOST, "", kTestAnswerTime).empty());
}

// The kinds are taken up to the listing's end record, whatever the host does with its end of the pipe
// afterwards; a listing cut short keeps the kinds listed before.
TEST_F(SpiHostTest, KindsAreTakenUpToTheEndRecord) {
    const std::string end = Record(spi_host::TRecordKind::KindsEnd, "");
    const std::string jpeg = KindRecord("*.jpg", "JPEG");
    const std::string gif = KindRecord("*.gif", "GIF");
    const struct {
        const char* name;
        std::string report;
        bool keepsItsEnd;
        std::vector<std::string> patterns;
    } cases[] = {
        {"end, the pipe kept open", jpeg + gif + end, true, {"*.jpg", "*.gif"}},
        {"a kind after the end", jpeg + end + gif, true, {"*.jpg"}},
        {"ended without the end", jpeg + gif, false, {"*.jpg", "*.gif"}},
        {"a head beyond any record",
         jpeg + Record(spi_host::TRecordKind::Kind, "", UINT32_MAX),
         true,
         {"*.jpg"}},
        {"a kind without its description",
         jpeg + Record(spi_host::TRecordKind::Kind, "*.gif") + gif,
         true,
         {"*.jpg"}},
        {"another record", jpeg + Record(spi_host::TRecordKind::Call, "") + gif, true, {"*.jpg"}},
    };
    // Far longer than any of these listings takes; waiting for it would be the fault.
    constexpr std::chrono::milliseconds answerTime = 20s;
    for (const auto& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        const std::vector<TPluginFilter> listed =
            PluginFiltersThroughHost(FakeHost(c.report, c.keepsItsEnd), Plugins(), answerTime);
        EXPECT_LT(std::chrono::steady_clock::now() - start, answerTime) << c.name;
        std::vector<std::string> patterns;
        for (const TPluginFilter& kind : listed) {
            patterns.push_back(kind.Patterns);
        }
        EXPECT_EQ(patterns, c.patterns) << c.name;
    }
}

// A report that breaks off or cannot be read ends the decode at once, naming the plug-in last called.
TEST_F(SpiHostTest, BrokenReportsEndTheDecode) {
    const std::string plugin = "/plugins/careless.spi";
    const std::string call =
        Record(spi_host::TRecordKind::Call, spi_host::TCallRecord{uint32_t(TSpiCall::GetPicture)}, plugin);
    const struct {
        const char* name;
        std::string report;
        bool keepsItsEnd;
        TSpiHostOutcome outcome;
    } cases[] = {
        {"gone after a call", call, false, TSpiHostOutcome::Crashed},
        {"gone inside a record", call + Record(spi_host::TRecordKind::Picture, "", 64), false,
         TSpiHostOutcome::Crashed},
        {"a head beyond any record", call + Record(spi_host::TRecordKind::Picture, "", UINT32_MAX), true,
         TSpiHostOutcome::Malformed},
        {"a record of no kind", call + Record(spi_host::TRecordKind(99), ""), true,
         TSpiHostOutcome::Malformed},
        {"a picture record too short", call + Record(spi_host::TRecordKind::Picture, "1234"), true,
         TSpiHostOutcome::Malformed},
        {"a failure record too short", call + Record(spi_host::TRecordKind::HostFailure, "12"), true,
         TSpiHostOutcome::Malformed},
    };
    for (const auto& c : cases) {
        TSpiHostDecode decode(FakeHost(c.report, c.keepsItsEnd), Plugins(),
                              Picture("picture.pic", "ok_24bit"), kLongestWait);
        ASSERT_TRUE(decode.Wait(kLongestWait)) << c.name;
        EXPECT_EQ(decode.Outcome(), c.outcome) << c.name;
        EXPECT_EQ(decode.Culprit(), plugin) << c.name;
    }
}
