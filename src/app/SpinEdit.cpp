/*
 * Lets the spin box accept empty text or a lone sign, even with spaces around it, and read it as 0
 * while typing; any other text goes through QSpinBox's usual check.
 */
#include "SpinEdit.h"

namespace {

bool NoNumber(const QString& text) {
    const QString digits = text.trimmed();
    return digits.isEmpty() || digits == u"-" || digits == u"+";
}

}  // namespace

TSpinEdit::TSpinEdit(QWidget* parent) : QSpinBox(parent) {}

QValidator::State TSpinEdit::validate(QString& input, int& pos) const {
    return NoNumber(input) ? QValidator::Acceptable : QSpinBox::validate(input, pos);
}

int TSpinEdit::valueFromText(const QString& text) const {
    return NoNumber(text) ? 0 : QSpinBox::valueFromText(text);
}
