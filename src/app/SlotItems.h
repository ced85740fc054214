#pragma once

#include <QString>
#include <string>

class QAction;

// An external-program slot lives in its two menu items: the main-menu item (enabled when the slot
// is), its pop-up twin (visible when the slot is enabled), both captioned "&N name" and holding
// the program's path as their hint.

// The program path a slot item holds.
QString SlotHint(const QAction* item);
// The slot's name: the item's caption after its "&N " prefix, at most 255 characters.
QString SlotName(const QAction* item);
// A slot's name as the menus show it: as stored, except the name of a slot nobody has registered,
// which the settings file keeps in one language and the menus show in the user's.
QString ShownSlotName(const std::string& stored);
// The name to store for a name shown in the menus.
std::string StoredSlotName(const QString& shown);
// Sets both items of slot (0-based).
void SetSlotItems(QAction* item, QAction* popupTwin, int slot, bool enabled, const QString& name,
                  const QString& file);
