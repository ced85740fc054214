#pragma once

#include <string>
#include <string_view>

#include "UserText.h"

// The external-program slots as the menus show them: caption "&N name" (N = slot + 1), the
// program's path as the item's hint.

constexpr int kSoftSlotCount = 5;
// Name and program of a slot nobody has registered yet. The settings file keeps the name as it
// stands; the menus show it in the user's language (UnregisteredNameText).
constexpr const char* kUnregisteredName = USER_TEXT_NOOP("SoftSlots", "未登録");
constexpr const char* kNoProgramFile = "*.exe";
// Longest name a slot keeps, in characters.
constexpr size_t kMaxSlotNameCharacters = 255;

// The name of a slot nobody has registered yet, to translate.
TUserText UnregisteredNameText();
// "&" + (slot + 1) + " " + name.
std::string SlotCaption(int slot, std::string_view name);
// The caption from its fourth character on (after "&N "), at most kMaxSlotNameCharacters of them.
std::string SlotNameFromCaption(std::string_view caption);
// The name a browsed program gets: its file name without folder and without its last extension.
std::string SlotNameForProgram(std::string_view path);
// The program's file name without folder, as notes and messages name it.
std::string ProgramFileName(std::string_view path);
