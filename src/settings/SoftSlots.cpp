/*
 * Builds menu captions for the program slots, turns them back into names, and derives names from
 * program paths.
 */
#include "SoftSlots.h"

#include "Utf8Text.h"

namespace {

// "&", the slot's digit and a blank.
constexpr size_t kCaptionPrefixCharacters = 3;
constexpr char kSeparator = '/';
constexpr char kExtensionMark = '.';

}  // namespace

TUserText UnregisteredNameText() { return TUserText::Translatable("SoftSlots", kUnregisteredName); }

std::string SlotCaption(int slot, std::string_view name) {
    // Slot 0 named "Paint" gives "&1 Paint".
    std::string caption(1, '&');
    caption.append(std::to_string(slot + 1)).append(" ").append(name);
    return caption;
}

std::string SlotNameFromCaption(std::string_view caption) {
    // The fixed three-character prefix holds because slot numbers 1 to 5 are single digits.
    return Utf8Mid(caption, kCaptionPrefixCharacters, kMaxSlotNameCharacters);
}

std::string ProgramFileName(std::string_view path) {
    const size_t separator = path.rfind(kSeparator);
    // "/opt/x/conv.exe" gives "conv.exe"; a path with no '/' is returned whole.
    return std::string(separator == std::string_view::npos ? path : path.substr(separator + 1));
}

std::string SlotNameForProgram(std::string_view path) {
    const std::string name = ProgramFileName(path);
    const size_t dot = name.rfind(kExtensionMark);
    // Only the last extension goes: "conv.tar.gz" gives "conv.tar", and "conv" stays as it is.
    return dot == std::string::npos ? name : name.substr(0, dot);
}
