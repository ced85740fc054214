/*
 * Runs the options dialog: one tab of external program slots, each with an enabled box, a name, a
 * program file, a browse button and an exchange format, plus a field for the temporary files'
 * folder. The choices live in choices_. FormShow copies them into the controls each time the
 * dialog is shown, and btnOKClick copies the controls back before accepting. Cancel rejects, so
 * choices_ keeps what it held.
 */
#include "Option.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "FileNames.h"
#include "Main.h"
#include "SettingsPlace.h"
#include "SlotItems.h"
#include "SoftSlots.h"

namespace {

// setFixedSize below uses this size, so the dialog cannot be resized.
constexpr int kClientWidth = 337;
constexpr int kClientHeight = 281;
constexpr int kNameEditWidth = 72;
constexpr int kBrowseButtonWidth = 44;
// Room beside a browse button's caption, for a caption too long for the button's width.
constexpr int kBrowseCaptionMargin = 16;

// Wide enough for its caption in every language.
QPushButton* BrowseButton(QWidget* parent, const QString& name) {
    auto* button = new QPushButton(TfmOption::tr("参照"), parent);
    button->setObjectName(name);
    // For example, a caption 40 pixels wide gives max(44, 40 + 16) = 56 pixels.
    button->setFixedWidth(std::max(
        kBrowseButtonWidth, button->fontMetrics().horizontalAdvance(button->text()) + kBrowseCaptionMargin));
    return button;
}

QComboBox* ExchangeBox(QWidget* parent, const QString& name) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    // Each item's data is the kind's int value, so findData in FormShow and currentData in
    // btnOKClick convert between items and kinds.
    for (TPictureFileKind format : kWritablePictureFileKinds) {
        box->addItem(QString::fromStdString(ExchangeFormatName(format)), int(format));
    }
    return box;
}

}  // namespace

TfmOption::TfmOption(TPrompt& prompt, QWidget* parent) : QDialog(parent), prompt_(prompt) {
    setObjectName("fmOption");
    setWindowTitle(tr("オプション"));
    setModal(true);

    PageCtrl = new QTabWidget(this);
    PageCtrl->setObjectName("PageCtrl");
    tsSofts = new QWidget;
    tsSofts->setObjectName("tsSofts");
    PageCtrl->addTab(tsSofts, tr("外部ソフト"));

    auto* grid = new QGridLayout(tsSofts);
    Label1 = new QLabel(tr("名前"), tsSofts);
    Label1->setObjectName("Label1");
    Label2 = new QLabel(tr("ファイル"), tsSofts);
    Label2->setObjectName("Label2");
    grid->addWidget(Label1, 0, 1);
    grid->addWidget(Label2, 0, 2);
    CreateSlotRows(grid);

    Label3 = new QLabel(tr("一時ファイルのフォルダ"), tsSofts);
    Label3->setObjectName("Label3");
    // This starting text, like the slot rows' texts, is replaced by FormShow whenever the dialog
    // is shown.
    edTemp = new QLineEdit(".", tsSofts);
    edTemp->setObjectName("edTemp");
    btnTemp = BrowseButton(tsSofts, "btnTemp");
    // Row 0 holds the headings and rows 1 to kSlots hold the slots; the folder's label, its field
    // and a stretch row follow, and the stretch row takes the spare height.
    const int tempRow = kSlots + 1;
    grid->addWidget(Label3, tempRow, 0, 1, 5);
    grid->addWidget(edTemp, tempRow + 1, 0, 1, 3);
    grid->addWidget(btnTemp, tempRow + 1, 3);
    grid->setRowStretch(tempRow + 2, 1);
    connect(btnTemp, &QPushButton::clicked, this, [this] { btnTempClick(); });

    btnOK = new QPushButton("OK", this);
    btnOK->setObjectName("btnOK");
    btnOK->setDefault(true);
    btnCancel = new QPushButton(tr("キャンセル"), this);
    btnCancel->setObjectName("btnCancel");
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* column = new QVBoxLayout(this);
    column->addWidget(PageCtrl);
    column->addLayout(buttons);
    setFixedSize(kClientWidth, kClientHeight);

    dlgOpen.Kind = TFileDialog::TKind::Open;
    dlgOpen.MustExist = true;
    // Any file may be a program here: programs carry no extension of their own.
    dlgOpen.Filter = tr("すべてのファイル (*)") + "|*";
    dlgTemp.Kind = TFileDialog::TKind::Folder;
}

void TfmOption::CreateSlotRows(QGridLayout* grid) {
    for (int slot = 0; slot < kSlots; ++slot) {
        const QString suffix = QString::number(slot);
        const size_t i = size_t(slot);
        // The check box shows the slot number counted from 1, while the object names count from 0.
        cb[i] = new QCheckBox(QString::number(slot + 1), tsSofts);
        cb[i]->setObjectName("cb" + suffix);
        edName[i] = new QLineEdit(ShownSlotName(kUnregisteredName), tsSofts);
        edName[i]->setObjectName("edName" + suffix);
        edName[i]->setFixedWidth(kNameEditWidth);
        edPath[i] = new QLineEdit(kNoProgramFile, tsSofts);
        edPath[i]->setObjectName("edPath" + suffix);
        cmbExchange[i] = ExchangeBox(tsSofts, "cmbExchange" + suffix);
        rb[i] = BrowseButton(tsSofts, "rb" + suffix);
        const int row = slot + 1;
        grid->addWidget(cb[i], row, 0);
        grid->addWidget(edName[i], row, 1);
        grid->addWidget(edPath[i], row, 2);
        grid->addWidget(rb[i], row, 3);
        grid->addWidget(cmbExchange[i], row, 4);
        // slot is captured by value, so each button opens the browser for its own row.
        connect(rb[i], &QPushButton::clicked, this, [this, slot] { rbClick(slot); });
    }
}

void TfmOption::showEvent(QShowEvent* event) {
    // The controls are filled before the base class shows the dialog, so stale values are not
    // shown first.
    FormShow();
    QDialog::showEvent(event);
}

void TfmOption::FormShow() {
    for (size_t i = 0; i < size_t(kSlots); ++i) {
        const TSoftSlotChoice& choice = choices_.Slots[i];
        cb[i]->setChecked(choice.Enabled);
        edName[i]->setText(choice.Name);
        edPath[i]->setText(choice.File);
        // findData returns -1 for a kind not in the list, which leaves the combo box with no
        // current item.
        cmbExchange[i]->setCurrentIndex(cmbExchange[i]->findData(int(choice.Exchange)));
    }
    edTemp->setText(choices_.TempDir);
}

void TfmOption::rbClick(int slot) {
    const size_t i = size_t(slot);
    // The open dialog starts at the slot's current program file.
    dlgOpen.FileName = edPath[i]->text();
    if (!prompt_.Execute(this, dlgOpen)) {
        return;
    }
    edPath[i]->setText(dlgOpen.FileName);
    // Picking a program also renames and enables the slot; the name comes from SlotNameForProgram.
    edName[i]->setText(QString::fromStdString(SlotNameForProgram(dlgOpen.FileName.toStdString())));
    cb[i]->setChecked(true);
}

void TfmOption::btnTempClick() {
    dlgTemp.InitialDir = edTemp->text();
    if (!prompt_.Execute(this, dlgTemp)) {
        return;
    }
    edTemp->setText(IncludeTrailingSeparator(dlgTemp.FileName));
}

void TfmOption::btnOKClick() {
    for (int slot = 0; slot < kSlots; ++slot) {
        const size_t i = size_t(slot);
        choices_.Slots[i] = {cb[i]->isChecked(), edName[i]->text(), edPath[i]->text(),
                             TPictureFileKind(cmbExchange[i]->currentData().toInt())};
    }
    const QString folder = edTemp->text();
    // A folder name is stored with a trailing separator, and an empty field stays empty instead of
    // becoming a lone separator.
    choices_.TempDir = folder.isEmpty() ? QString() : IncludeTrailingSeparator(folder);
    accept();
}
