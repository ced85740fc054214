#pragma once

#include <QDialog>
#include <optional>

#include "Picture.h"
#include "Prompt.h"
#include "ResizeChoices.h"
#include "ResizeCoupling.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TRadioGroup;
class TfmMain;

// The canvas-size dialog: a new size for the main window's picture in pixels or percent, stretching
// the picture or keeping it at the top-left corner, with the width and height kept proportional on
// request. Each showing fills the numbers from the picture; the unit and the check boxes stay as the
// user left them. OK makes the resized picture, which the window takes and gives to the document (one
// undoable step); Cancel makes none.
class TfmResize : public QDialog {
    Q_OBJECT

public:
    TfmResize(TfmMain& main, TPrompt& prompt);

    QLineEdit* edWidth = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* edHeight = nullptr;
    TRadioGroup* rgUnit = nullptr;  // index 0 pixels, 1 percent
    QCheckBox* cbStretch = nullptr;
    QCheckBox* cbRatio = nullptr;
    // Says, before OK, that the size typed is too large a change for the undo history.
    QLabel* lbNoUndo = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    void FormShow();
    void edWidthChange();
    void edHeightChange();
    void btnOKClick();
    // The picture OK made, once; nothing after Cancel.
    std::optional<TPicture> TakeResized();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TResizeUnit Unit() const;
    void Couple(TSizeBox box, const QLineEdit* typed, QLineEdit* other);
    QLineEdit* Box(TSizeBox box) const;
    void ShowError(const QString& text);
    void ShowWhetherUndoable();

    TfmMain& main_;
    TPrompt& prompt_;
    TResizeCoupling coupling_;
    std::optional<TPicture> resized_;
};
