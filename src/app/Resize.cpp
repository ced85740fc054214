/*
 * Builds the canvas-size dialog and keeps its parts in step. Each edit of a size box first goes
 * through Couple, which gives the text, the ratio check box, the unit and the picture's size to
 * the coupling object; that object may rewrite the other box. ShowWhetherUndoable then checks the
 * request again to show or hide the note. OK checks the request once more and resizes under a
 * progress note. On success it keeps the picture for TakeResized and accepts; a refusal or a
 * failure shows an error and leaves the dialog open.
 */
#include "Resize.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>
#include <new>
#include <optional>
#include <utility>

#include "Main.h"
#include "ProgressWork.h"
#include "RadioGroup.h"
#include "ResizeRequest.h"
#include "Translation.h"

namespace {

// The dialog's fixed size while the note is hidden; ShowWhetherUndoable adds kNoteHeight when the
// note shows.
constexpr int kClientWidth = 225;
constexpr int kClientHeight = 177;
// Room for the note that a resize cannot be undone.
constexpr int kNoteHeight = 28;
constexpr int kUnitColumns = 2;
// In percent, each showing starts both boxes at 100, which leaves the picture's size unchanged.
constexpr int kPercentShownFirst = 100;

QLineEdit* SizeEdit(QWidget* parent, const char* name, const char* text) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    return edit;
}

QCheckBox* CheckBox(QWidget* parent, const char* name, const QString& caption) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    return box;
}

}  // namespace

TfmResize::TfmResize(TfmMain& main, TPrompt& prompt) : QDialog(&main), main_(main), prompt_(prompt) {
    setObjectName("fmResize");
    setWindowTitle(tr("サイズ変更"));
    setModal(true);
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // These starting numbers only last until the first showing, because FormShow replaces them
    // from the picture or with 100.
    edWidth = SizeEdit(this, "edWidth", "320");
    Label1 = new QLabel("×", this);
    Label1->setObjectName("Label1");
    edHeight = SizeEdit(this, "edHeight", "200");
    rgUnit = new TRadioGroup(this, {tr("ピクセル"), tr("パーセント")}, kUnitColumns);
    rgUnit->setObjectName("rgUnit");
    // The button's index equals the TResizeUnit value, and Unit() reads it back by comparing it
    // with int(TResizeUnit::Percent).
    rgUnit->SetItemIndex(int(TResizeUnit::Pixels));
    cbStretch = CheckBox(this, "cbStretch", tr("現在の絵を伸縮"));
    cbRatio = CheckBox(this, "cbRatio", tr("縦横比固定"));
    lbNoUndo = new QLabel(tr("この変更は元に戻せません。"), this);
    lbNoUndo->setObjectName("lbNoUndo");
    lbNoUndo->setWordWrap(true);
    lbNoUndo->setVisible(false);
    btnOK = new QPushButton("OK", this);
    btnOK->setObjectName("btnOK");
    btnOK->setDefault(true);
    btnCancel = new QPushButton(tr("キャンセル"), this);
    btnCancel->setObjectName("btnCancel");

    auto* sizes = new QHBoxLayout;
    sizes->addWidget(edWidth);
    sizes->addWidget(Label1);
    sizes->addWidget(edHeight);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* column = new QVBoxLayout(this);
    column->addLayout(sizes);
    column->addWidget(rgUnit);
    column->addWidget(cbStretch);
    column->addWidget(cbRatio);
    column->addWidget(lbNoUndo);
    column->addStretch();
    column->addLayout(buttons);
    setFixedSize(kClientWidth, kClientHeight);

    // Couple can set the other box's text, which emits that box's textChanged as well, so one
    // keystroke may run both boxes' handlers and ShowWhetherUndoable more than once.
    connect(edWidth, &QLineEdit::textChanged, this, [this] {
        edWidthChange();
        ShowWhetherUndoable();
    });
    connect(edHeight, &QLineEdit::textChanged, this, [this] {
        edHeightChange();
        ShowWhetherUndoable();
    });
    // Switching the unit toggles both buttons, so the check runs twice; each run only changes the
    // note when its visibility differs from the result.
    for (const TResizeUnit unit : {TResizeUnit::Pixels, TResizeUnit::Percent}) {
        connect(rgUnit->Item(int(unit)), &QRadioButton::toggled, this, [this] { ShowWhetherUndoable(); });
    }
    connect(btnOK, &QPushButton::clicked, this, [this] { main_.RunCommand([this] { btnOKClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// FormShow runs before the base showEvent, so the boxes are filled before the dialog appears. The
// dialog is centred on its screen's available area: a 225×177 dialog on an area whose centre is
// (960,520) gets its top-left corner at (848,432). The width box is then selected, so typing
// replaces it.
void TfmResize::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
    if (const QScreen* shown = screen()) {
        move(shown->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }
    edWidth->setFocus();
    edWidth->selectAll();
}

// Taking clears the picture, so a second call gives nothing; FormShow also clears it at each
// showing.
std::optional<TPicture> TfmResize::TakeResized() { return std::exchange(resized_, std::nullopt); }

void TfmResize::FormShow() {
    resized_.reset();
    // The unit is not reset between showings, so the boxes are filled in whichever unit the user
    // left.
    if (Unit() == TResizeUnit::Percent) {
        edWidth->setText(QString::number(kPercentShownFirst));
        edHeight->setText(QString::number(kPercentShownFirst));
    } else {
        edWidth->setText(QString::number(main_.Document().Bmp().Width()));
        edHeight->setText(QString::number(main_.Document().Bmp().Height()));
    }
    ShowWhetherUndoable();
}

TResizeUnit TfmResize::Unit() const {
    return rgUnit->ItemIndex() == int(TResizeUnit::Percent) ? TResizeUnit::Percent : TResizeUnit::Pixels;
}

QLineEdit* TfmResize::Box(TSizeBox box) const { return box == TSizeBox::Width ? edWidth : edHeight; }

void TfmResize::edWidthChange() { Couple(TSizeBox::Width, edWidth, edHeight); }

void TfmResize::edHeightChange() { Couple(TSizeBox::Height, edHeight, edWidth); }

void TfmResize::Couple(TSizeBox box, const QLineEdit* typed, QLineEdit* other) {
    const TCouplingState state{cbRatio->isChecked(), Unit(), main_.Document().Bmp().Width(),
                               main_.Document().Bmp().Height()};
    coupling_.Changed(box, typed->text().toStdString(), state,
                      [other](const std::string& text) { other->setText(QString::fromStdString(text)); });
}

void TfmResize::btnOKClick() {
    // CheckResizeRequest gives either a refusal, which names the box at fault, or the new size in
    // pixels.
    const auto request =
        CheckResizeRequest(edWidth->text().toStdString(), edHeight->text().toStdString(), Unit(),
                           main_.Document().Bmp().Width(), main_.Document().Bmp().Height());
    // The refused box gets the focus with its text selected, and the dialog stays open for another
    // try.
    if (const auto* refusal = std::get_if<TSizeRefusal>(&request)) {
        ShowError(Translated(refusal->Message));
        QLineEdit* wrong = Box(refusal->Box);
        wrong->setFocus();
        wrong->selectAll();
        return;
    }
    const TNewSize size = std::get<TNewSize>(request);
    const bool stretch = cbStretch->isChecked();
    // The lambda fills resized by reference, and only when Resized returns, so an exception leaves
    // it empty.
    std::optional<TPicture> resized;
    try {
        RunWithProgress(this, tr("絵のサイズを変更しています…"), [&](const TPercentProgress& progress) {
            resized = main_.Document().Current().Resized(size.Width, size.Height, stretch, progress);
        });
    } catch (const std::bad_alloc&) {
        ShowError(
            tr("メモリが足りないため、%1 × %2 ピクセルの絵を作れません。").arg(size.Width).arg(size.Height));
        return;
    } catch (const std::exception& error) {
        ShowError(ErrorText(error));
        return;
    }
    // resized_ is set only after a resize has succeeded; accept then closes the dialog as
    // Accepted.
    resized_ = std::move(resized);
    accept();
}

// The same check as OK. The note shows only when the text makes a valid size that the picture says
// it cannot undo, and invalid text hides it.
void TfmResize::ShowWhetherUndoable() {
    const auto request =
        CheckResizeRequest(edWidth->text().toStdString(), edHeight->text().toStdString(), Unit(),
                           main_.Document().Bmp().Width(), main_.Document().Bmp().Height());
    const auto* size = std::get_if<TNewSize>(&request);
    const bool noUndo =
        size != nullptr && !main_.Document().Picture().CanUndoResize(size->Width, size->Height);
    // The size is changed only when the note's visibility flips: for example, showing the note
    // makes the dialog 177 + 28 = 205 pixels high.
    if (noUndo != lbNoUndo->isVisible()) {
        lbNoUndo->setVisible(noUndo);
        setFixedSize(kClientWidth, kClientHeight + (noUndo ? kNoteHeight : 0));
    }
}

void TfmResize::ShowError(const QString& text) {
    prompt_.Message(this, tr("エラー"), text, TMessageButtons::Ok, TMessageIcon::Stop);
}
