/*
 * Splits INI text into lines and records its byte-order mark, the kind of its first line break and
 * whether its last line ended with one; Text() joins the lines again from these. Every lookup goes
 * through FindSection, which takes the first header whose name matches without regard to ASCII
 * case and runs up to the next header, and FindKey, which searches only inside that range. Read,
 * Write and Delete each work on the first matching key of the first matching section. Lines above
 * the first header belong to no section.
 */
#include "IniText.h"

#include <algorithm>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kLineEnds = "\r\n";
constexpr std::string_view kBlanks = " \t";
constexpr char kSectionOpen = '[';
constexpr char kSectionClose = ']';
constexpr char kAssignment = '=';

// Text that is empty or only spaces and tabs gives an empty view.
std::string_view Trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
    // The four-iterator std::equal first requires equal lengths; only A-Z are folded, so non-ASCII
    // bytes must match exactly.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

// The name of a "[section]" line, or nothing for any other line.
std::optional<std::string_view> SectionName(std::string_view line) {
    // Anything after the first ']' is ignored, so "[Main] ; note" names "Main". "[ Main ]" trims
    // to "Main", and "[Main" with no ']' is not a header.
    const std::string_view text = Trimmed(line);
    if (text.empty() || text.front() != kSectionOpen) {
        return std::nullopt;
    }
    const size_t close = text.find(kSectionClose);
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    return Trimmed(text.substr(1, close - 1));
}

std::optional<std::string_view> KeyName(std::string_view line) {
    // Any line with '=' counts as an entry, its key being the trimmed text before the first '=';
    // this key may be empty.
    const size_t assignment = line.find(kAssignment);
    if (assignment == std::string_view::npos) {
        return std::nullopt;
    }
    return Trimmed(line.substr(0, assignment));
}

std::string_view Unquoted(std::string_view value) {
    // Both ends must be the same quote mark, so "x' and a lone " stay as they are.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

std::string OneLine(std::string_view value) {
    std::string line(value);
    // CR and LF become spaces, so one value can never split into lines that would parse as new
    // keys or sections.
    std::replace_if(
        line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return line;
}

std::string EntryLine(std::string_view key, std::string_view value) {
    return std::string(key) + kAssignment + OneLine(value);
}

}  // namespace

TIniText::TIniText(std::string_view text) {
    // The mark is removed before parsing, so it can never become part of the first line's section
    // or key name, and Text() writes it back.
    if (text.starts_with(kByteOrderMark)) {
        byteOrderMark_ = true;
        text.remove_prefix(kByteOrderMark.size());
    }
    // LF, CR LF and CR (as old Mac OS wrote) end lines; new lines get the file's first kind.
    const size_t firstBreak = text.find_first_of(kLineEnds);
    // lineBreak_ stays "\n" unless the first break is a CR. For "a\r\nb\nc" every line is written
    // back with CR LF, because Text() uses this one kind throughout.
    if (firstBreak != std::string_view::npos && text[firstBreak] == '\r') {
        lineBreak_ = text.substr(firstBreak).starts_with(kCrLf) ? kCrLf : "\r";
    }
    // Empty text counts as ending with a break, so a new file's last line gets one.
    finalLineBreak_ = text.empty() || text.back() == '\n' || text.back() == '\r';
    while (!text.empty()) {
        const size_t end = text.find_first_of(kLineEnds);
        lines_.emplace_back(text.substr(0, end));
        if (end == std::string_view::npos) {
            break;
        }
        // CR LF is taken as one break, so "a\r\nb" gives two lines, not three. A text ending in a
        // break adds no empty last line: "a\nb\n" gives {a, b}, and finalLineBreak_ restores the
        // final "\n".
        text.remove_prefix(text.substr(end).starts_with(kCrLf) ? end + kCrLf.size() : end + 1);
    }
}

std::string TIniText::Text() const {
    std::string text = byteOrderMark_ ? std::string(kByteOrderMark) : std::string();
    for (size_t i = 0; i < lines_.size(); ++i) {
        text += lines_[i];
        // The last line ends with a break only when the text it was read from did; "a\n\n" comes
        // back as lines {a, ""} plus the break.
        if (i + 1 < lines_.size() || finalLineBreak_) {
            text += lineBreak_;
        }
    }
    return text;
}

std::optional<TIniText::TSectionLines> TIniText::FindSection(std::string_view section) const {
    for (size_t i = 0; i < lines_.size(); ++i) {
        const auto name = SectionName(lines_[i]);
        // A later header with the same name is never found, so its keys cannot be read or written.
        if (name && SameName(*name, Trimmed(section))) {
            size_t end = i + 1;
            while (end < lines_.size() && !SectionName(lines_[end])) {
                ++end;
            }
            return TSectionLines{i, end};
        }
    }
    return std::nullopt;
}

std::optional<size_t> TIniText::FindKey(const TSectionLines& lines, std::string_view key) const {
    // The search starts after the header and stops at End, so a key of the same name in another
    // section is never matched.
    for (size_t i = lines.Header + 1; i < lines.End; ++i) {
        const auto name = KeyName(lines_[i]);
        if (name && SameName(*name, Trimmed(key))) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<std::string> TIniText::Read(std::string_view section, std::string_view key) const {
    const auto lines = FindSection(section);
    const auto entry = lines ? FindKey(*lines, key) : std::nullopt;
    if (!entry) {
        return std::nullopt;
    }
    const std::string& line = lines_[*entry];
    // The value starts after the first '=', so "a=b=c" reads "b=c". Blanks are trimmed before
    // quotes are removed, so ' " x " ' reads " x ".
    return std::string(Unquoted(Trimmed(std::string_view(line).substr(line.find(kAssignment) + 1))));
}

void TIniText::Write(std::string_view section, std::string_view key, std::string_view value) {
    const auto lines = FindSection(section);
    if (!lines) {
        // A file that ends without a line break gets one before the new section.
        finalLineBreak_ = true;
        // Section and key are stored trimmed; the value is not trimmed, only stripped of line
        // breaks by EntryLine.
        std::string header(1, kSectionOpen);
        header.append(Trimmed(section)).push_back(kSectionClose);
        lines_.push_back(std::move(header));
        lines_.push_back(EntryLine(Trimmed(key), value));
        return;
    }
    if (const auto entry = FindKey(*lines, key)) {
        // The key keeps its spelling in the file: writing "width" over "Width = 3" gives
        // "Width=5", but the blanks around '=' are lost.
        const std::string name(*KeyName(lines_[*entry]));
        lines_[*entry] = EntryLine(name, value);
        return;
    }
    // After the section's last non-blank line, so blank lines keep separating it from the next one.
    size_t at = lines->End;
    // In a section of lines [S], a=1, blank, blank with the next header at index 4, End is 4 and
    // at moves back to 2, so the entry lands after a=1. A section of only blank lines gets its
    // entry right after the header.
    while (at > lines->Header + 1 && Trimmed(lines_[at - 1]).empty()) {
        --at;
    }
    if (at == lines_.size()) {
        // The new entry becomes the last line, so it is given a line break even if the old last
        // line had none.
        finalLineBreak_ = true;
    }
    lines_.insert(lines_.begin() + std::ptrdiff_t(at), EntryLine(Trimmed(key), value));
}

void TIniText::Delete(std::string_view section, std::string_view key) {
    const auto lines = FindSection(section);
    const auto entry = lines ? FindKey(*lines, key) : std::nullopt;
    if (entry) {
        // Only the first matching line goes; a duplicate later in the section becomes the one Read
        // returns.
        lines_.erase(lines_.begin() + std::ptrdiff_t(*entry));
    }
}
