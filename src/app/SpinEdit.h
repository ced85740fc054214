#pragma once

#include <QSpinBox>

// An integer spin edit whose text, when it is not a number (empty, or a sign alone), reads as 0;
// once editing ends the box shows "0".
class TSpinEdit : public QSpinBox {
    Q_OBJECT

public:
    explicit TSpinEdit(QWidget* parent = nullptr);

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    int valueFromText(const QString& text) const override;
};
