/*
 * Tests the settings of the external program slots and the folders, the captions of the slots,
 * where the settings file and the installation's folders are found, and the naming of exchange
 * files. The INI tests write real files in a TTestFolder and compare their full text, so they pin
 * down the order of sections and keys, which keys are removed and which foreign keys survive.
 * SettingsPlaceTest changes environment variables and restores them after each test.
 */
#include "Settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "ExchangeFile.h"
#include "IniFile.h"
#include "ProgramPlace.h"
#include "SettingsPlace.h"
#include "SoftSlots.h"
#include "TestFolder.h"

namespace {

// Joins count copies of piece, and gives empty text when count is zero or less.
std::string Repeated(const std::string& piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += piece;
    }
    return text;
}

TEST(SettingsTest, FirstRunReadsDefaultsAndWritesEveryKey) {
    TTestFolder folder;
    const std::string path = folder.PathOf("Tessard.ini");
    TSettings settings;
    settings.TempDir = "/opt/tessard/";
    settings.SpiDir = "";
    // No file exists yet: every slot gets its defaults, and TempDir and SpiDir keep the values set
    // by the caller.
    ReadSettings(TIniFile(path), settings);
    for (const TSoftSlotSettings& slot : settings.Slots) {
        EXPECT_FALSE(slot.Enabled);
        EXPECT_EQ(slot.Name, "未登録");
        EXPECT_EQ(slot.File, "*.exe");
    }
    EXPECT_EQ(settings.TempDir, "/opt/tessard/");
    EXPECT_EQ(settings.SpiDir, "");

    TIniFile ini(path);
    WriteSettings(ini, settings);
    ini.UpdateFile();
    std::string expected;
    // Sections are written Soft0 to the last slot, then Path. BMP slots write no Exchange key, and
    // an empty SpiDir writes no Susie key.
    for (int slot = 0; slot < kSoftSlotCount; ++slot) {
        expected += "[Soft" + std::to_string(slot) + "]\nEnabled=0\nName=未登録\nFile=*.exe\n";
    }
    expected += "[Path]\nTemp=/opt/tessard/\n";
    EXPECT_EQ(TTestFolder::Contents(path), expected);
}

// Keys are replaced in place; unknown keys and sections stay; "Enabled" 2 comes back as 1; a name is
// cut to 255 characters; an empty plug-in folder removes its key only.
TEST(SettingsTest, ReadsAndWritesBackAHandEditedFile) {
    TTestFolder folder;
    const std::string path = folder.PathOf("Tessard.ini");
    // 300 three-byte characters: reading keeps all 300, and writing cuts the name to 255
    // characters, not bytes.
    const std::string longName = Repeated("名", 300);
    TTestFolder::WriteText(path,
                           "[Path]\n"
                           "Susie=/opt/spi\n"
                           "Temp=/var/exchange\n"
                           "Extra=kept\n"
                           "[Soft3]\n"
                           "Enabled=2\n"
                           "Name=" +
                               longName +
                               "\n"
                               "File=/usr/bin/edit tool\n"
                               "Exchange=png\n"
                               "Shortcut=kept too\n"
                               "[Soft1]\n"
                               "Enabled=0x1\n"
                               "Name=Paint&Co\n"
                               "Exchange=BMP\n"
                               "[Soft2]\n"
                               "Exchange=GIF\n"
                               "[Window]\n"
                               "Left=10\n");
    TSettings settings;
    settings.TempDir = "/default/";
    settings.SpiDir = "/from/the/store/";
    ReadSettings(TIniFile(path), settings);
    EXPECT_EQ(settings.TempDir, "/var/exchange");
    EXPECT_EQ(settings.SpiDir, "/opt/spi");
    EXPECT_TRUE(settings.Slots[3].Enabled);
    EXPECT_EQ(settings.Slots[3].Name, longName);
    EXPECT_EQ(settings.Slots[3].File, "/usr/bin/edit tool");
    EXPECT_TRUE(settings.Slots[1].Enabled);
    EXPECT_EQ(settings.Slots[1].Name, "Paint&Co");
    EXPECT_EQ(settings.Slots[1].File, "*.exe");
    EXPECT_FALSE(settings.Slots[0].Enabled);
    // Slot 3's lowercase "png" reads as Png. Slot 2's "GIF" falls back to Bmp, as do the slots
    // without the key.
    const TPictureFileKind exchanges[] = {TPictureFileKind::Bmp, TPictureFileKind::Bmp, TPictureFileKind::Bmp,
                                          TPictureFileKind::Png, TPictureFileKind::Bmp};
    for (size_t slot = 0; slot < settings.Slots.size(); ++slot) {
        EXPECT_EQ(settings.Slots[slot].Exchange, exchanges[slot]) << slot;
    }

    settings.Slots[0].Exchange = TPictureFileKind::Png;
    settings.SpiDir.clear();
    TIniFile ini(path);
    WriteSettings(ini, settings);
    ini.UpdateFile();
    // Susie goes away and Extra and Shortcut stay. Existing sections keep their places: Soft1 gets
    // File, and its BMP Exchange key is dropped. Soft2's GIF line is replaced by the three default
    // keys. Soft0 and Soft4 are new and are appended in slot order.
    EXPECT_EQ(TTestFolder::Contents(path),
              "[Path]\n"
              "Temp=/var/exchange\n"
              "Extra=kept\n"
              "[Soft3]\n"
              "Enabled=1\n"
              "Name=" +
                  Repeated("名", 255) +
                  "\n"
                  "File=/usr/bin/edit tool\n"
                  "Exchange=PNG\n"
                  "Shortcut=kept too\n"
                  "[Soft1]\n"
                  "Enabled=1\n"
                  "Name=Paint&Co\n"
                  "File=*.exe\n"
                  "[Soft2]\n"
                  "Enabled=0\n"
                  "Name=未登録\n"
                  "File=*.exe\n"
                  "[Window]\n"
                  "Left=10\n"
                  "[Soft0]\nEnabled=0\nName=未登録\nFile=*.exe\nExchange=PNG\n"
                  "[Soft4]\nEnabled=0\nName=未登録\nFile=*.exe\n");
}

TEST(SettingsTest, CaptionsAndNamesOfSlots) {
    // A caption is '&', the slot number counted from 1, then a space and the name. A '&' inside
    // the name is not doubled.
    EXPECT_EQ(SlotCaption(0, "未登録"), "&1 未登録");
    EXPECT_EQ(SlotCaption(4, "Paint&Co"), "&5 Paint&Co");
    struct Case {
        std::string caption;
        std::string name;
    };
    // SlotNameFromCaption drops the "&N " prefix and cuts the name to 255 characters, so 256 "ü"
    // (two bytes each) become 255.
    const Case cases[] = {
        {"&1 未登録", "未登録"},
        {"&5 Paint&Co", "Paint&Co"},
        {"&2 ", ""},
        {"&3 " + Repeated("a", 300), Repeated("a", 255)},
        {"&4 " + Repeated("ü", 256), Repeated("ü", 255)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SlotNameFromCaption(c.caption), c.name) << c.caption;
    }
    struct Program {
        const char* path;
        const char* name;
        const char* fileName;
    };
    // SlotNameForProgram drops everything from the file name's last dot, so "gimp-2.10" becomes
    // "gimp-2" and ".hidden" becomes empty. ProgramFileName is just the last path component.
    const Program programs[] = {
        {"/usr/bin/edit-tool", "edit-tool", "edit-tool"},
        {"/opt/paint/paint.exe", "paint", "paint.exe"},
        {"/opt/my.tools/gimp-2.10", "gimp-2", "gimp-2.10"},
        {"/home/me/.local/bin/.hidden", "", ".hidden"},
        {"krita", "krita", "krita"},
    };
    for (const Program& p : programs) {
        EXPECT_EQ(SlotNameForProgram(p.path), p.name) << p.path;
        EXPECT_EQ(ProgramFileName(p.path), p.fileName) << p.path;
    }
}

class SettingsPlaceTest : public ::testing::Test {
protected:
    // Saves XDG_CONFIG_HOME, HOME and TMPDIR, noting those that are unset, so TearDown can restore
    // or unset each one after the tests change them.
    void SetUp() override {
        for (const char* name : {"XDG_CONFIG_HOME", "HOME", "TMPDIR"}) {
            const char* value = std::getenv(name);
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(SettingsPlaceTest, BesideTheProgramOrInTheUsersConfiguration) {
    setenv("XDG_CONFIG_HOME", "/home/me/.cfg/", 1);
    setenv("HOME", "/home/me", 1);
    setenv("TMPDIR", "/var/tmp/me", 1);
    // True puts the file beside the program. False uses XDG_CONFIG_HOME/tessard without doubling
    // its trailing slash, and TMPDIR gets a trailing slash added.
    TSettingsPlace place = SettingsPlaceFor("/opt/tessard/", true);
    EXPECT_EQ(place.File, "/opt/tessard/Tessard.ini");
    EXPECT_EQ(place.DefaultTempDir, "/opt/tessard/");
    place = SettingsPlaceFor("/usr/bin/", false);
    EXPECT_EQ(place.File, "/home/me/.cfg/tessard/Tessard.ini");
    EXPECT_EQ(place.DefaultTempDir, "/var/tmp/me/");
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("TMPDIR");
    // With XDG_CONFIG_HOME and TMPDIR unset, the fallbacks are HOME/.config and /tmp/.
    place = SettingsPlaceFor("/usr/bin/", false);
    EXPECT_EQ(place.File, "/home/me/.config/tessard/Tessard.ini");
    EXPECT_EQ(place.DefaultTempDir, "/tmp/");

    TTestFolder folder;
    // The one-argument form, given a plain scratch folder, puts the file inside that folder.
    EXPECT_EQ(SettingsPlaceFor(folder.Prefix()).File, folder.PathOf("Tessard.ini"));
}

// An installation under a prefix the user may write (~/.local) must not fill its bin folder with
// settings and exchange files.
TEST_F(SettingsPlaceTest, AnInstalledProgramUsesTheUsersConfigurationEvenInAWritableFolder) {
    TTestFolder prefix;
    setenv("XDG_CONFIG_HOME", prefix.PathOf("config").c_str(), 1);
    setenv("TMPDIR", "/var/tmp/me", 1);
    const std::string bin = prefix.PathOf("bin/");
    std::filesystem::create_directories(bin);
    // The installed plug-in folder beside bin marks this as an installation, so settings go to
    // XDG_CONFIG_HOME even though bin is writable.
    std::filesystem::create_directories(std::filesystem::path(bin) / kInstalledPluginFolder);
    const TSettingsPlace place = SettingsPlaceFor(bin);
    EXPECT_EQ(place.File, prefix.PathOf("config/tessard/Tessard.ini"));
    EXPECT_EQ(place.DefaultTempDir, "/var/tmp/me/");
}

TEST(ProgramPlaceTest, PluginsAndTranslationsBesideTheProgramOrInTheInstallationsFolders) {
    struct Case {
        bool pluginsBeside;
        bool installedFolder;
        bool installed;
        const char* pluginFolder;
        const char* translationFolder;
        const char* spiHost;
    };
    // Only the installed folder without plugins beside the program counts as installed. Relative
    // installed folders are resolved from the program's folder.
    const Case cases[] = {
        // Neither: a program copied somewhere alone still looks beside itself.
        {false, false, false, "bin/plugins", "bin/translations", "bin/tessard-spi-host"},
        {false, true, true, "lib/tessard/plugins", "share/tessard/translations",
         "lib/tessard/tessard-spi-host"},
        // A build folder that happens to sit beside an installation's folders stays a build folder.
        {true, true, false, "bin/plugins", "bin/translations", "bin/tessard-spi-host"},
        {true, false, false, "bin/plugins", "bin/translations", "bin/tessard-spi-host"},
    };
    for (const Case& c : cases) {
        TTestFolder root;
        std::filesystem::create_directories(root.PathOf("bin"));
        if (c.pluginsBeside) std::filesystem::create_directories(root.PathOf("bin/plugins"));
        if (c.installedFolder) std::filesystem::create_directories(root.PathOf("lib/tessard/plugins"));
        const TProgramPlace place =
            ProgramPlaceFor(root.PathOf("bin/"), "../lib/tessard/plugins/", "../share/tessard/translations");
        EXPECT_EQ(place.Installed, c.installed) << c.pluginFolder;
        EXPECT_EQ(place.PluginFolder, root.PathOf(c.pluginFolder)) << c.pluginFolder;
        EXPECT_EQ(place.TranslationFolder, root.PathOf(c.translationFolder)) << c.pluginFolder;
        EXPECT_EQ(place.SpiHost, root.PathOf(c.spiHost)) << c.pluginFolder;
    }

    // A file of that name is no plug-in folder; an absolute installed folder is taken as it stands.
    TTestFolder root;
    std::filesystem::create_directories(root.PathOf("lib/tessard/plugins"));
    // A regular file named plugins does not count as plug-ins beside the program.
    TTestFolder::WriteText(root.PathOf("plugins"), "");
    const TProgramPlace place = ProgramPlaceFor(root.Prefix(), root.PathOf("lib/tessard/plugins"),
                                                root.PathOf("share/tessard/translations"));
    EXPECT_TRUE(place.Installed);
    EXPECT_EQ(place.PluginFolder, root.PathOf("lib/tessard/plugins"));
    EXPECT_EQ(place.TranslationFolder, root.PathOf("share/tessard/translations"));
}

TEST(ExchangeFileTest, FirstFreeLetterAfterAPlainPrefix) {
    TTestFolder folder;
    // Names are "Tmp0000", the first letter not yet taken, and the extension. Naming does not
    // create the file, so two calls in a row agree.
    EXPECT_EQ(ExchangeFileName(folder.Prefix()), folder.PathOf("Tmp0000a.bmp"));
    TTestFolder::WriteText(folder.PathOf("Tmp0000a.bmp"), "");
    TTestFolder::WriteText(folder.PathOf("Tmp0000b.bmp"), "");
    EXPECT_EQ(ExchangeFileName(folder.Prefix()), folder.PathOf("Tmp0000c.bmp"));
    // A folder written without its trailing '/' still names that folder.
    EXPECT_EQ(ExchangeFileName(folder.Path()), folder.PathOf("Tmp0000c.bmp"));
    // CreateExchangeFile creates the empty file that was named. Here its PrivateFolder is empty.
    const TExchangeFile created = CreateExchangeFile(folder.Path());
    EXPECT_EQ(created.Path, folder.PathOf("Tmp0000c.bmp"));
    EXPECT_EQ(created.PrivateFolder, "");
    EXPECT_EQ(TTestFolder::Contents(created.Path), "");
    // PNG files have letters of their own.
    EXPECT_EQ(ExchangeFileName(folder.Prefix(), TPictureFileKind::Png), folder.PathOf("Tmp0000a.png"));
    // Once a.png is created, the next PNG name becomes b.png.
    EXPECT_EQ(CreateExchangeFile(folder.Prefix(), TPictureFileKind::Png).Path, folder.PathOf("Tmp0000a.png"));
    EXPECT_EQ(ExchangeFileName(folder.Prefix(), TPictureFileKind::Png), folder.PathOf("Tmp0000b.png"));
}

// The settings file keeps the names it always had; every writable kind reads back by its name in any
// case and gets exchange files of its own extension.
TEST(ExchangeFileTest, EveryWritableKindHasANameAndAnExtension) {
    EXPECT_EQ(ExchangeFormatName(TPictureFileKind::Bmp), "BMP");
    EXPECT_EQ(ExchangeFormatName(TPictureFileKind::Png), "PNG");
    // Each writable kind's name reads back in any case, and its exchange name ends with that
    // kind's extension.
    for (const TPictureFileKind kind : kWritablePictureFileKinds) {
        const std::string name = ExchangeFormatName(kind);
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        EXPECT_EQ(ExchangeFormatNamed(name), kind) << name;
        EXPECT_EQ(ExchangeFormatNamed(lower), kind) << name;
        EXPECT_TRUE(ExchangeFileName("", kind).ends_with(PictureFileExtension(kind))) << name;
    }
}

}  // namespace
