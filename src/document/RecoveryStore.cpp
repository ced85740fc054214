/*
 * Keeps recovery copies of unsaved work in a folder readable only by its user. Each process writes
 * a PNG picture and a small text session file, both named after a stem made of its process id, its
 * start time and a boot tag. Later runs list the copies whose owners no longer run. Write saves a
 * new numbered picture, then points the session file at it, then deletes older pictures of the
 * same stem. Reading checks the format line, the syntax and range of every field, and that the
 * named picture belongs to the session's own stem before a path is built from it.
 */
#include "RecoveryStore.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string_view>

#include "AtomicFile.h"
#include "Exception.h"
#include "FileOps.h"
#include "IniEscape.h"
#include "PictureFiles.h"
#include "UserFolders.h"

namespace {

constexpr const char* kFolderUnderState = "/tessard/recovery";
constexpr const char* kSessionExtension = ".session";
constexpr const char* kPictureExtension = ".png";
// The first line of every session file; ParseRecoverySession refuses a file that does not begin
// with it.
constexpr const char* kFormatLine = "tessard-recovery 1";
// Read, write and search for the owner, nothing for anyone else.
constexpr mode_t kPrivateFolderMode = 0700;
// A session file is a few hundred bytes; anything much larger is not ours.
constexpr std::uintmax_t kMaxSessionFileBytes = 1 << 16;
// Zoom exponents beyond this are far outside what the view shows.
constexpr float kMaxZoomExpMagnitude = 64;

// Every reading failure ends here as an ERecoveryCopyError naming the path and the reason, so
// callers need to catch only that one type.
[[noreturn]] void Refuse(const std::string& path, TUserText reason) {
    throw ERecoveryCopyError(USER_TEXT("Recovery", "The recovery copy \"%1\" cannot be read: %2")
                                 .Arg(path)
                                 .Arg(std::move(reason)));
}

template <typename Number>
std::string NumberText(Number value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

template <typename Number>
bool ParseNumber(std::string_view text, Number& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// The lines of a session file by their first word; values are the rest of the line.
using TSessionFields = std::map<std::string, std::string>;

// Numbers separated by single blanks, exactly count of them.
template <typename Number>
bool ParseNumbers(const std::string& text, std::vector<Number>& values, size_t count) {
    // Each word must parse in full; the count is checked only at the end, so "1 2 3" asked for as
    // 4 numbers fails, and so does "1 2 3 4 5".
    std::istringstream words(text);
    std::string word;
    values.clear();
    while (words >> word) {
        Number value{};
        if (!ParseNumber(word, value)) {
            return false;
        }
        values.push_back(value);
    }
    return values.size() == count;
}

// Typed access to the fields of one session file: any line that is missing or does not parse
// refuses the whole file, naming the key.
class TSessionReader {
public:
    TSessionReader(std::string path, TSessionFields fields)
        : path_(std::move(path)), fields_(std::move(fields)) {}

    // The reference points into fields_ and stays valid as long as the reader does.
    const std::string& Text(const char* key) const {
        const auto found = fields_.find(key);
        if (found == fields_.end()) {
            Refuse(path_, USER_TEXT("Recovery", "the line \"%1\" is missing").Arg(std::string(key)));
        }
        return found->second;
    }
    bool Has(const char* key) const { return fields_.count(key) != 0; }

    // A value that is present but cannot be unescaped counts as damaged, not as missing.
    std::string EscapedText(const char* key) const {
        auto text = UnescapedIniValue(Text(key));
        if (!text) {
            Bad(key);
        }
        return *text;
    }

    template <typename Number>
    std::vector<Number> Numbers(const char* key, size_t count) const {
        std::vector<Number> values;
        if (!ParseNumbers(Text(key), values, count)) {
            Bad(key);
        }
        return values;
    }

    [[noreturn]] void Bad(const char* key) const {
        Refuse(path_, USER_TEXT("Recovery", "the line \"%1\" is damaged").Arg(std::string(key)));
    }

private:
    std::string path_;
    TSessionFields fields_;
};

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string FileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// "PID-START-BOOT" of "PID-START-BOOT.session" (copies written before the boot was named:
// "PID-START").
std::string StemOfSession(const std::string& name) {
    // A name without the extension comes back whole.
    return EndsWith(name, kSessionExtension) ? name.substr(0, name.size() - std::strlen(kSessionExtension))
                                             : name;
}

// The entries of folder; none when it cannot be read, and as many as could be read when reading fails.
std::vector<std::filesystem::directory_entry> FolderEntries(const std::string& folder) {
    std::vector<std::filesystem::directory_entry> entries;
    std::error_code error;
    // The error_code overloads keep filesystem errors from throwing; the loop stops at the first
    // error.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        entries.push_back(*it);
    }
    return entries;
}

// Empty text never passes, so an empty number or boot part fails. Each char goes through unsigned
// char because the ctype functions take only non-negative values or EOF.
bool AllOf(std::string_view text, int (*kind)(int)) {
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [kind](char c) { return kind(static_cast<unsigned char>(c)) != 0; });
}

// The first hex digits of the boot id: a process of another boot that has the same id and start time
// must not take a copy's names.
std::string BootTag(const std::string& bootId) {
    constexpr size_t kTagDigits = 8;
    std::string tag;
    for (const char c : bootId) {
        // Characters other than hex digits are skipped, and at most 8 digits are kept: the id
        // "12-ab-cd" gives "12abcd".
        if (std::isxdigit(static_cast<unsigned char>(c)) != 0 && tag.size() < kTagDigits) {
            tag += c;
        }
    }
    return tag;
}

// The owner's id and start time from a session file's name "PID-START-BOOT.session" or
// "PID-START.session".
std::optional<std::pair<int, uint64_t>> OwnerOfName(const std::string& name) {
    if (!EndsWith(name, kSessionExtension)) {
        return std::nullopt;
    }
    const std::string stemText = StemOfSession(name);
    const std::string_view stem = stemText;
    // "123-456-ab12" gives a first dash at 3 and a second at 7, so pid "123", start "456" and boot
    // "ab12". Without a second dash, bootDash is npos and substr clamps the length to the rest, so
    // "123-456" gives start "456".
    const size_t dash = stem.find('-');
    const size_t bootDash = dash == std::string::npos ? dash : stem.find('-', dash + 1);
    const std::string_view startText =
        dash == std::string::npos ? std::string_view() : stem.substr(dash + 1, bootDash - dash - 1);
    int pid = 0;
    uint64_t start = 0;
    // A pid of zero or below names no process, and a boot part, when there is one, must be hex
    // digits only.
    if (dash == std::string::npos || !ParseNumber(stem.substr(0, dash), pid) ||
        !ParseNumber(startText, start) || pid <= 0 ||
        (bootDash != std::string::npos && !AllOf(stem.substr(bootDash + 1), std::isxdigit))) {
        return std::nullopt;
    }
    return std::make_pair(pid, start);
}

// Whether name is one of the pictures of the copy stem: "STEM-N.png".
bool IsPictureOf(const std::string& name, const std::string& stem) {
    // With stem "12-34", the name "12-34-7.png" has prefix 6 and length 11 > 10, and "7" is all
    // digits, so it matches. "12-34-.png" fails the length check, and "12-345-1.png" fails because
    // its sixth character is not a dash.
    const size_t prefix = stem.size() + 1;
    return name.size() > prefix + std::strlen(kPictureExtension) && name.compare(0, stem.size(), stem) == 0 &&
           name[stem.size()] == '-' && EndsWith(name, kPictureExtension) &&
           AllOf(std::string_view(name).substr(prefix, name.size() - prefix - std::strlen(kPictureExtension)),
                 std::isdigit);
}

}  // namespace

TRecoveryStore::TRecoveryStore(std::string folder) : folder_(std::move(folder)) {}

std::string TRecoveryStore::DefaultFolder() { return UserStateHome() + kFolderUnderState; }

std::string TRecoveryStore::Stem(const TProcessIdentity& owner) const {
    // Pid 4321, start 987 and a boot id beginning "ab12cd34ef" give "4321-987-ab12cd34"; a boot id
    // without hex digits gives just "4321-987".
    const std::string stem = std::to_string(owner.Pid) + "-" + std::to_string(owner.StartTicks);
    const std::string boot = BootTag(owner.BootId);
    return boot.empty() ? stem : stem + "-" + boot;
}

void TRecoveryStore::Write(const TProcessIdentity& owner, const TPicture& picture,
                           const TRecoverySession& session, int64_t time) {
    ForceDirectories(folder_);
    // Unsaved pictures are the user's own business.
    chmod(folder_.c_str(), kPrivateFolderMode);
    const std::string stem = Stem(owner);
    // serial_ rises with each Write, so a new picture never overwrites the one the current session
    // file still names.
    const std::string pictureName = stem + "-" + std::to_string(++serial_) + kPictureExtension;
    WriteFileAtomically(folder_ + "/" + pictureName, [&](TStream& stream) {
        WritePngPicture(picture, stream, gpfNone, TPngTimeStamp::None);
    });
    // Picture first, session second, old pictures last: if any step is cut short, the session on
    // disk names a picture that was written before it.
    WriteSessionFile(owner, pictureName, session, time);
    // Recorded only after both files were written, so WriteSession reuses a picture that a session
    // file already names.
    writtenPicture_ = pictureName;
    RemovePicturesExcept(stem, pictureName);
}

bool TRecoveryStore::WriteSession(const TProcessIdentity& owner, const TRecoverySession& session,
                                  int64_t time) {
    // Refuses when this store has written no picture since the last Remove, or when the picture is
    // gone, so the caller knows a full Write is needed.
    if (writtenPicture_.empty() || !PathExists(folder_ + "/" + writtenPicture_)) {
        return false;
    }
    WriteSessionFile(owner, writtenPicture_, session, time);
    return true;
}

void TRecoveryStore::WriteSessionFile(const TProcessIdentity& owner, const std::string& pictureName,
                                      const TRecoverySession& session, int64_t time) const {
    // One "key value" line per field after the format line; text values are escaped so each stays
    // on one line and the reader can split it at the first blank.
    std::ostringstream text;
    text << kFormatLine << '\n'
         << "pid " << owner.Pid << '\n'
         << "start " << owner.StartTicks << '\n'
         << "boot " << EscapedIniValue(owner.BootId) << '\n'
         << "time " << time << '\n'
         << "picture " << EscapedIniValue(pictureName) << '\n'
         << "file " << EscapedIniValue(session.FileName) << '\n'
         << "grid " << session.Grid.CellWd << ' ' << session.Grid.CellHt << ' ' << session.Grid.OffsetX << ' '
         << session.Grid.OffsetY << ' ' << session.Grid.SpacingX << ' ' << session.Grid.SpacingY << '\n'
         << "selection " << session.SelX << ' ' << session.SelY << ' ' << session.SelWd << ' '
         << session.SelHt << '\n'
         << "fixed " << (session.FixedSize ? 1 : 0) << '\n'
         << "zoom " << NumberText(session.ZoomExp) << '\n';
    // The png lines appear only when the session has PNG extras; the reader decides from
    // "png-comment" whether to expect the rest.
    if (const auto& extras = session.PngExtras) {
        text << "png-file " << EscapedIniValue(session.PngFile) << '\n'
             << "png-comment " << EscapedIniValue(extras->Comment) << '\n'
             << "png-gamma " << NumberText(extras->Gamma) << '\n'
             << "png-physical " << int(extras->Unit) << ' ' << extras->PixelsPerUnitX << ' '
             << extras->PixelsPerUnitY << '\n'
             << "png-format " << extras->ColorType << ' ' << extras->BitDepth << '\n'
             << "png-lost " << (extras->OtherText ? 1 : 0) << ' ' << (extras->Exif ? 1 : 0) << '\n';
    }
    const std::string bytes = text.str();
    WriteFileAtomically(SessionPath(owner),
                        [&](TStream& stream) { stream.WriteBuffer(bytes.data(), int64_t(bytes.size())); });
}

TRecoveryCopy TRecoveryStore::Read(const std::string& sessionPath) const {
    std::error_code error;
    // The size is checked before any reading, so an oversized file is refused without being
    // loaded.
    const auto size = std::filesystem::file_size(sessionPath, error);
    if (error) {
        Refuse(sessionPath, TUserText(error.message()));
    }
    if (size > kMaxSessionFileBytes) {
        Refuse(sessionPath, USER_TEXT("Recovery", "it is too large"));
    }
    std::ifstream file(sessionPath, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return ParseRecoverySession(sessionPath, text);
}

TRecoveryCopy ParseRecoverySession(const std::string& sessionPath, const std::string& text) {
    // Checked again here because this function can be handed text that did not come through Read.
    if (text.size() > kMaxSessionFileBytes) {
        Refuse(sessionPath, USER_TEXT("Recovery", "it is too large"));
    }
    std::istringstream file(text);
    std::string line;
    if (!std::getline(file, line) || line != kFormatLine) {
        Refuse(sessionPath, USER_TEXT("Recovery", "it is not a recovery copy of this program"));
    }
    TSessionFields fields;
    while (std::getline(file, line)) {
        // The key runs up to the first blank and the value is the rest. A line without a blank
        // gets an empty value, a repeated key keeps its last value, and unknown keys are stored
        // but never asked for.
        const size_t blank = line.find(' ');
        const std::string key = line.substr(0, blank);
        fields[key] = blank == std::string::npos ? std::string() : line.substr(blank + 1);
    }
    const TSessionReader reader(sessionPath, std::move(fields));

    TRecoveryCopy copy;
    copy.SessionPath = sessionPath;
    copy.Owner.Pid = reader.Numbers<int>("pid", 1)[0];
    copy.Owner.StartTicks = reader.Numbers<uint64_t>("start", 1)[0];
    copy.Owner.BootId = reader.EscapedText("boot");
    copy.Time = reader.Numbers<int64_t>("time", 1)[0];
    const std::string pictureName = reader.EscapedText("picture");
    // Only a picture of this copy's own, in the store's folder.
    const std::string stem = StemOfSession(FileNameOf(sessionPath));
    if (!IsPictureOf(pictureName, stem)) {
        reader.Bad("picture");
    }
    copy.PicturePath = (std::filesystem::path(sessionPath).parent_path() / pictureName).string();

    TRecoverySession& session = copy.Session;
    session.FileName = reader.EscapedText("file");
    const auto grid = reader.Numbers<int>("grid", 6);
    session.Grid = {grid[0], grid[1], grid[2], grid[3], grid[4], grid[5]};
    if (!IsValidSheetGrid(session.Grid)) {
        reader.Bad("grid");
    }
    const auto selection = reader.Numbers<int>("selection", 4);
    session.SelX = selection[0];
    session.SelY = selection[1];
    session.SelWd = selection[2];
    session.SelHt = selection[3];
    // -1, which marks no selection, lies inside these bounds.
    const auto outOfRange = [](int value) { return value < -kMaxSheetSpacing || value > kMaxSheetSpacing; };
    if (session.SelWd < 0 || session.SelHt < 0 ||
        std::any_of(selection.begin(), selection.end(), outOfRange)) {
        reader.Bad("selection");
    }
    const int fixed = reader.Numbers<int>("fixed", 1)[0];
    if (fixed != 0 && fixed != 1) {
        reader.Bad("fixed");
    }
    session.FixedSize = fixed == 1;
    session.ZoomExp = reader.Numbers<float>("zoom", 1)[0];
    // NaN and infinities fail isfinite, and magnitudes over 64 are refused before the view ever
    // scales by 2^ZoomExp.
    if (!std::isfinite(session.ZoomExp) || std::fabs(session.ZoomExp) > kMaxZoomExpMagnitude) {
        reader.Bad("zoom");
    }
    if (reader.Has("png-comment")) {
        TPngFileExtras extras;
        session.PngFile = reader.EscapedText("png-file");
        extras.Comment = reader.EscapedText("png-comment");
        extras.Gamma = reader.Numbers<double>("png-gamma", 1)[0];
        if (!std::isfinite(extras.Gamma)) {
            reader.Bad("png-gamma");
        }
        const auto physical = reader.Numbers<int>("png-physical", 3);
        // The unit must lie within the enum's range from gpuAspect to gpuInch before it is cast.
        if (physical[0] < gpuAspect || physical[0] > gpuInch) {
            reader.Bad("png-physical");
        }
        extras.Unit = static_cast<TPNGUnitSpecifier>(physical[0]);
        extras.PixelsPerUnitX = physical[1];
        extras.PixelsPerUnitY = physical[2];
        const auto format = reader.Numbers<int>("png-format", 2);
        extras.ColorType = format[0];
        extras.BitDepth = format[1];
        const auto lost = reader.Numbers<int>("png-lost", 2);
        extras.OtherText = lost[0] != 0;
        extras.Exif = lost[1] != 0;
        session.PngExtras = extras;
    }
    return copy;
}

TPicture TRecoveryStore::ReadPicture(const TRecoveryCopy& copy) const {
    // A pipe would never end, a link could lead anywhere.
    std::error_code error;
    // symlink_status does not follow links, so a link is refused even when it leads to a plain
    // file; a status that cannot be read is not a regular file either.
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(copy.PicturePath, error))) {
        Refuse(copy.PicturePath, USER_TEXT("Recovery", "it is not a plain file"));
    }
    TPicture picture = ReadPngPicture(copy.PicturePath);
    // A picture that reads as empty is refused like a damaged one, so callers get either pixels or
    // an ERecoveryCopyError.
    if (picture.Empty()) {
        Refuse(copy.PicturePath, USER_TEXT("Recovery", "it holds no picture"));
    }
    return picture;
}

std::vector<TAbandonedCopy> TRecoveryStore::Abandoned() const {
    std::vector<TAbandonedCopy> copies;
    for (const auto& entry : FolderEntries(folder_)) {
        std::error_code error;
        const std::string name = entry.path().filename().string();
        const auto owner = OwnerOfName(name);
        // Only regular files whose names have the session shape count; the pictures and anything
        // else in the folder are passed over.
        if (!owner || !entry.is_regular_file(error)) {
            continue;
        }
        TAbandonedCopy abandoned;
        abandoned.SessionPath = entry.path().string();
        try {
            abandoned.Copy = Read(abandoned.SessionPath);
        } catch (const ERecoveryCopyError& failure) {
            // The copy is still listed, with the reason it could not be read, so it can be shown
            // or removed.
            abandoned.Error = failure.Message();
        }
        // A copy that cannot be read tells its owner by its name only.
        const TProcessIdentity identity =
            abandoned.Copy ? abandoned.Copy->Owner : TProcessIdentity{owner->first, owner->second, {}};
        // Copies whose owner still runs are left out of the list.
        if (!IsRunning(identity)) {
            copies.push_back(std::move(abandoned));
        }
    }
    // Readable copies come first, newest Time first; unreadable ones follow in folder order, which
    // the stable sort keeps.
    std::stable_sort(copies.begin(), copies.end(), [](const TAbandonedCopy& a, const TAbandonedCopy& b) {
        if (a.Copy.has_value() != b.Copy.has_value()) {
            return a.Copy.has_value();
        }
        return a.Copy && a.Copy->Time > b.Copy->Time;
    });
    return copies;
}

std::string TRecoveryStore::SessionPath(const TProcessIdentity& owner) const {
    return folder_ + "/" + Stem(owner) + kSessionExtension;
}

void TRecoveryStore::Remove(const TProcessIdentity& owner) {
    Remove(SessionPath(owner));
    // With writtenPicture_ cleared, WriteSession returns false until the next Write.
    writtenPicture_.clear();
}

void TRecoveryStore::Remove(const std::string& sessionPath) const {
    const std::string name = FileNameOf(sessionPath);
    // A path that does not end in ".session" gives no stem, so nothing is deleted for it.
    if (!EndsWith(name, kSessionExtension)) {
        return;
    }
    // The session first: a copy without it is no copy, whatever pictures remain.
    DeleteFile(sessionPath);
    const std::string stem = StemOfSession(name);
    // Pictures are looked up next to the given session file, not in folder_, so this also removes
    // copies found in other folders.
    for (const auto& entry : FolderEntries(std::filesystem::path(sessionPath).parent_path().string())) {
        const std::string other = entry.path().filename().string();
        if (IsPictureOf(other, stem)) {
            DeleteFile(entry.path().string());
        }
    }
}

void TRecoveryStore::RemovePicturesExcept(const std::string& stem, const std::string& keep) const {
    // Deletes every older picture of this stem, including ones left behind when an earlier Write
    // stopped before its cleanup.
    for (const auto& entry : FolderEntries(folder_)) {
        const std::string other = entry.path().filename().string();
        if (other != keep && IsPictureOf(other, stem)) {
            DeleteFile(entry.path().string());
        }
    }
}
