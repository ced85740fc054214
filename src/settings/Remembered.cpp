/*
 * Reads and writes what the program carries over between runs: the recent files, the picture
 * grids, the window's place and the last export choices. Each part lives in its own INI section.
 * Any part whose section is missing or invalid comes back empty on reading, and WriteRemembered
 * leaves the sections of empty optional parts as they are.
 */
#include "Remembered.h"

#include "ExchangeFile.h"
#include "IniEscape.h"

namespace {

constexpr const char* kWindowSection = "MainWindow";
constexpr const char* kLeftKey = "Left";
constexpr const char* kTopKey = "Top";
constexpr const char* kWidthKey = "Width";
constexpr const char* kHeightKey = "Height";
constexpr const char* kMaximizedKey = "Maximized";

constexpr const char* kExportSection = "ExportCells";
constexpr const char* kFolderKey = "Folder";
constexpr const char* kTemplateKey = "Template";
constexpr const char* kFormatKey = "Format";
constexpr const char* kSkipEmptyKey = "SkipEmpty";
constexpr const char* kPartialKey = "Partial";
constexpr const char* kTrimKey = "Trim";
constexpr const char* kDataFileKey = "DataFile";
// 1 << 20 is 1048576, so the sum of any two of the checked values stays far below the int limit.
constexpr int kLargestScreenExtent = 1 << 20;

// Width and Height default to 0, so a missing key fails the positive-size check. Left and Top need
// an existence test because 0 is a valid coordinate for them.
std::optional<TWindowPlace> ReadWindowPlace(const TIniFile& ini) {
    TWindowPlace place;
    place.Width = ini.ReadInteger(kWindowSection, kWidthKey, 0);
    place.Height = ini.ReadInteger(kWindowSection, kHeightKey, 0);
    if (place.Width <= 0 || place.Height <= 0 || !ini.ValueExists(kWindowSection, kLeftKey) ||
        !ini.ValueExists(kWindowSection, kTopKey)) {
        return std::nullopt;
    }
    place.Left = ini.ReadInteger(kWindowSection, kLeftKey, 0);
    place.Top = ini.ReadInteger(kWindowSection, kTopKey, 0);
    // A file edited by hand may hold anything; no screen is that large, and sums of these stay ints.
    for (const int value : {place.Width, place.Height, place.Left, place.Top}) {
        if (value > kLargestScreenExtent || value < -kLargestScreenExtent) {
            return std::nullopt;
        }
    }
    place.Maximized = ini.ReadBool(kWindowSection, kMaximizedKey, false);
    return place;
}

std::optional<TExportChoices> ReadExportChoices(const TIniFile& ini) {
    const std::optional<std::string> folder =
        UnescapedIniValue(ini.ReadString(kExportSection, kFolderKey, ""));
    const std::optional<std::string> nameTemplate =
        UnescapedIniValue(ini.ReadString(kExportSection, kTemplateKey, ""));
    // Without both a folder and a name template the choices are dropped whole, and the other keys
    // are never read.
    if (!folder || !nameTemplate || folder->empty() || nameTemplate->empty()) {
        return std::nullopt;
    }
    TExportChoices choices;
    choices.Folder = *folder;
    choices.NameTemplate = *nameTemplate;
    // A missing format key falls back to the name of PNG, the struct's default.
    choices.Format = ExchangeFormatNamed(
        ini.ReadString(kExportSection, kFormatKey, ExchangeFormatName(TPictureFileKind::Png)));
    choices.SkipEmpty = ini.ReadBool(kExportSection, kSkipEmptyKey, false);
    choices.Partial = ini.ReadBool(kExportSection, kPartialKey, false);
    choices.Trim = ini.ReadBool(kExportSection, kTrimKey, false);
    // DataFile goes through no unescaping, matching Write, which stores it as it is; a missing key
    // keeps "None".
    choices.DataFile = ini.ReadString(kExportSection, kDataFileKey, choices.DataFile);
    return choices;
}

}  // namespace

// The four parts read separate sections, so their order does not matter.
TRemembered ReadRemembered(const TIniFile& ini) {
    TRemembered remembered;
    remembered.Recent.Read(ini);
    remembered.Grids.Read(ini);
    remembered.Window = ReadWindowPlace(ini);
    remembered.Export = ReadExportChoices(ini);
    return remembered;
}

void WriteRemembered(TIniFile& ini, const TRemembered& remembered) {
    remembered.Recent.Write(ini);
    remembered.Grids.Write(ini);
    // With no window place the MainWindow keys already in the file stay untouched.
    if (const std::optional<TWindowPlace>& place = remembered.Window) {
        ini.WriteInteger(kWindowSection, kLeftKey, place->Left);
        ini.WriteInteger(kWindowSection, kTopKey, place->Top);
        ini.WriteInteger(kWindowSection, kWidthKey, place->Width);
        ini.WriteInteger(kWindowSection, kHeightKey, place->Height);
        ini.WriteBool(kWindowSection, kMaximizedKey, place->Maximized);
    }
    if (const std::optional<TExportChoices>& choices = remembered.Export) {
        const std::string folder = EscapedIniValue(choices->Folder);
        const std::string nameTemplate = EscapedIniValue(choices->NameTemplate);
        // Choices that would read back cut are forgotten: a cut folder is another folder.
        if (TIniFile::ReadsBackWhole(folder) && TIniFile::ReadsBackWhole(nameTemplate) &&
            TIniFile::ReadsBackWhole(choices->DataFile)) {
            ini.WriteString(kExportSection, kFolderKey, folder);
            ini.WriteString(kExportSection, kTemplateKey, nameTemplate);
            ini.WriteString(kExportSection, kFormatKey, ExchangeFormatName(choices->Format));
            ini.WriteBool(kExportSection, kSkipEmptyKey, choices->SkipEmpty);
            ini.WriteBool(kExportSection, kPartialKey, choices->Partial);
            ini.WriteBool(kExportSection, kTrimKey, choices->Trim);
            ini.WriteString(kExportSection, kDataFileKey, choices->DataFile);
        } else {
            // Deleting only Folder is enough, because reading requires a non-empty folder and
            // drops the whole export part without it.
            ini.DeleteKey(kExportSection, kFolderKey);
        }
    }
}
