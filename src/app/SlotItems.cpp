/*
 * Reads and writes a slot's two menu items: the caption holds the slot's number and name, and the
 * tool tip and status tip hold the program's path.
 */
#include "SlotItems.h"

#include <QAction>

#include "SoftSlots.h"
#include "Translation.h"

QString SlotHint(const QAction* item) { return item->toolTip(); }

QString SlotName(const QAction* item) {
    return QString::fromStdString(SlotNameFromCaption(item->text().toStdString()));
}

// Only the unregistered name is converted, by comparing it with kUnregisteredName or its
// translated text; every other name passes unchanged in both directions.
QString ShownSlotName(const std::string& stored) {
    return stored == kUnregisteredName ? Translated(UnregisteredNameText()) : QString::fromStdString(stored);
}

std::string StoredSlotName(const QString& shown) {
    return shown == Translated(UnregisteredNameText()) ? kUnregisteredName : shown.toStdString();
}

void SetSlotItems(QAction* item, QAction* popupTwin, int slot, bool enabled, const QString& name,
                  const QString& file) {
    const QString caption = QString::fromStdString(SlotCaption(slot, name.toStdString()));
    // Both items get the same caption and path. Only the enabled state differs: the main item is
    // greyed out, while its pop-up twin is hidden.
    for (QAction* target : {item, popupTwin}) {
        target->setText(caption);
        target->setToolTip(file);
        target->setStatusTip(file);
    }
    item->setEnabled(enabled);
    popupTwin->setVisible(enabled);
}
