// Feeds arbitrary bytes to the INI text as a hand-edited settings file: reading, writing and
// deleting keys must never fail, and a written value must read back as written.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>

#include "IniText.h"

namespace {

constexpr std::string_view kSections[] = {"Soft0", "Path", "soft0", " Soft1 ", ""};
constexpr std::string_view kKeys[] = {"Enabled", "Name", "Temp", " name", ""};
constexpr size_t kValueBytes = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    TIniText text(input);
    for (std::string_view section : kSections) {
        for (std::string_view key : kKeys) {
            (void)text.Read(section, key);
        }
    }
    // The first byte chooses the key; the input's start, between two letters, is the value.
    const size_t choice = size > 0 ? data[0] : 0;
    const std::string_view section = kSections[choice % std::size(kSections)];
    const std::string_view key = kKeys[(choice / std::size(kSections)) % std::size(kKeys)];
    std::string value = "v";
    value.append(input.substr(0, kValueBytes));
    value += 'v';
    text.Write(section, key, value);
    std::string expected = value;
    std::replace_if(
        expected.begin(), expected.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    if (text.Read(section, key) != expected) {
        std::abort();
    }
    text.Delete(section, key);
    const TIniText reread(text.Text());
    (void)reread.Read(section, key);
    return 0;
}
