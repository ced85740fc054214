/*
 * Reads the INI file whole when the object is built, keeping its bytes, whether it existed and any
 * read error, and hands the bytes to TIniText. All reads and writes then work on that in-memory
 * text. Strings are cut to the buffer length, integers go through ParseIniInteger, and booleans
 * are integers. UpdateFile rebuilds the text and compares it with the bytes first read. It writes
 * only on a change or when the file did not exist, and it refuses when the file existed but could
 * not be read.
 */
#include "IniFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "AtomicFile.h"
#include "Exception.h"
#include "SystemError.h"
#include "Utf8Text.h"

namespace {

constexpr size_t kReadChunk = 65536;
constexpr std::string_view kHexPrefix = "0x";
constexpr std::string_view kHexPrefixUpper = "0X";
constexpr int kDecimalBase = 10;
constexpr int kHexBase = 16;

// The file's bytes; existed false for a missing file; error set (an errno value) when it exists but
// cannot be read.
std::string ReadWholeFile(const std::string& path, bool& existed, int& error) {
    // Cleared first, so a caller can tell "missing" (false) from "present" even when error is left
    // untouched.
    existed = false;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Only ENOENT and ENOTDIR count as a missing file; any other open failure, such as EACCES,
        // marks it present but unreadable, which later blocks UpdateFile.
        if (errno != ENOENT && errno != ENOTDIR) {
            existed = true;
            error = errno;
        }
        return {};
    }
    existed = true;
    std::string bytes;
    char chunk[kReadChunk];
    for (;;) {
        const ssize_t count = read(fd, chunk, sizeof chunk);
        // A read interrupted by a signal is retried rather than taken as a failure.
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            error = errno;
            // A read that fails partway returns no bytes, so a fragment is never parsed as the
            // whole file.
            bytes.clear();
            break;
        }
        if (count == 0) {
            break;
        }
        bytes.append(chunk, size_t(count));
    }
    close(fd);
    return bytes;
}

// The file a symbolic link points to, so that replacing the file keeps the link.
std::string ResolvedTarget(const std::string& path) {
    // With a null buffer realpath allocates the result, which must be released with free; when it
    // fails, for example for a file not yet created, the given path is used as it stands.
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
        return path;
    }
    std::string target(resolved);
    std::free(resolved);
    return target;
}

}  // namespace

bool ParseIniInteger(std::string_view text, int& value) {
    // Only spaces and tabs are trimmed; empty or all-blank text is not a number.
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return false;
    }
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    const bool negative = text.front() == '-';
    if (negative || text.front() == '+') {
        text.remove_prefix(1);
    }
    int base = kDecimalBase;
    // The prefix is looked for after the sign, so "-0x10" gives -16, while "0x-10" is turned down
    // below.
    if (text.starts_with(kHexPrefix) || text.starts_with(kHexPrefixUpper)) {
        base = kHexBase;
        text.remove_prefix(kHexPrefix.size());
    }
    // from_chars would take a second sign; the digits must start right here.
    if (text.empty() || text.front() == '-' || text.front() == '+') {
        return false;
    }
    long long magnitude = 0;
    // from_chars must consume every remaining character, so "12abc" fails; a magnitude beyond long
    // long sets an error and also fails.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (error != std::errc() || end != text.data() + text.size()) {
        return false;
    }
    const long long signedValue = negative ? -magnitude : magnitude;
    // The range is checked after the sign is applied: "-2147483648" gives INT_MIN, while
    // "2147483648" fits a long long but exceeds INT_MAX and fails.
    if (signedValue < INT_MIN || signedValue > INT_MAX) {
        return false;
    }
    value = int(signedValue);
    return true;
}

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)) {
    // readText_ is kept whole for UpdateFile's comparison; a missing or unreadable file leaves it
    // empty, so text_ starts empty.
    readText_ = ReadWholeFile(fileName_, existed_, readError_);
    text_ = TIniText(readText_);
}

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const {
    return text_.Read(section, key).has_value();
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue) const {
    const auto value = text_.Read(section, key);
    const std::string_view text = value ? std::string_view(*value) : defaultValue;
    // The default is cut as well as a stored value, to at most 2047 characters
    // (kValueBufferCharacters - 1) as counted by Utf8PrefixBytes.
    return std::string(text.substr(0, Utf8PrefixBytes(text, kValueBufferCharacters - 1)));
}

int TIniFile::ReadInteger(std::string_view section, std::string_view key, int defaultValue) const {
    int value = 0;
    const auto text = text_.Read(section, key);
    // A missing key and an unparsable value both give the default, so "abc" reads as defaultValue.
    return text && ParseIniInteger(*text, value) ? value : defaultValue;
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
    // The default goes in as 1 or 0; any non-zero value, "2" or "-1", reads as true.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    // A value read cut at the buffer's length and written back unchanged keeps its whole text.
    if (ValueExists(section, key) && ReadString(section, key, {}) == value) {
        return;
    }
    text_.Write(section, key, value);
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
    WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteInteger(section, key, value ? 1 : 0);
}

void TIniFile::DeleteKey(std::string_view section, std::string_view key) { text_.Delete(section, key); }

void TIniFile::UpdateFile() {
    // Without this check, a file that exists but could not be read would be replaced by the empty
    // text parsed in its place.
    if (readError_ != 0) {
        throw EStreamError(USER_TEXT("FileError", "Cannot write \"%1\": it could not be read (%2)")
                               .Arg(fileName_)
                               .Arg(SystemErrorText(readError_)));
    }
    const std::string text = text_.Text();
    // A file that did not exist is written even with no changes, so it is created, possibly empty.
    if (existed_ && text == readText_) {
        return;
    }
    WriteFileAtomically(ResolvedTarget(fileName_),
                        [&text](TStream& stream) { stream.WriteBuffer(text.data(), int64_t(text.size())); });
    // Recording what was written means a second call with no new changes writes nothing.
    readText_ = text;
    existed_ = true;
}
