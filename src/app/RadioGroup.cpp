/*
 * A group box of radio buttons, kept exclusive by a QButtonGroup whose ids are the item indexes,
 * laid out row by row in the given number of columns.
 */
#include "RadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

TRadioGroup::TRadioGroup(QWidget* parent, const QStringList& items, int columns)
    : QGroupBox(parent), buttons_(new QButtonGroup(this)) {
    auto* grid = new QGridLayout(this);
    for (int index = 0; index < items.size(); ++index) {
        auto* item = new QRadioButton(items[index], this);
        buttons_->addButton(item, index);
        // Items are placed row-major; with 3 columns, item 4 goes to row 1, column 1.
        grid->addWidget(item, index / columns, index % columns);
    }
}

// Returns -1 when no button is checked.
int TRadioGroup::ItemIndex() const { return buttons_->checkedId(); }

void TRadioGroup::SetItemIndex(int index) { Item(index)->setChecked(true); }

QRadioButton* TRadioGroup::Item(int index) const {
    return qobject_cast<QRadioButton*>(buttons_->button(index));
}
