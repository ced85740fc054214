/*
 * Runs the modal dialog that gathers the choices for writing the document's grid cells out as
 * files. On each show, FormShow fills an empty folder field, loads the spacing from the document's
 * grid and refreshes the cell count. Refreshing the count also enables or disables the data-file
 * options. OK checks the name template, its extension against the chosen format, and that the
 * folder exists, before accepting. Choices and SetChoices carry the dialog's state to and from
 * TExportChoices, where the data file is kept by name.
 */
#include "ExportCells.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "FileNames.h"
#include "Main.h"
#include "SheetGrid.h"
#include "SpinEdit.h"
#include "TiledTileset.h"
#include "Translation.h"

namespace {

constexpr int kSpacingEditWidth = 64;
constexpr int kFolderEditWidth = 280;

// A spacing field limited to 0 through kMaxSheetSpacing with a fixed width; name becomes its
// object name.
QSpinBox* SpacingEdit(QWidget* parent, const char* name) {
    auto* spin = new TSpinEdit(parent);
    spin->setObjectName(name);
    spin->setRange(0, kMaxSheetSpacing);
    spin->setFixedWidth(kSpacingEditWidth);
    return spin;
}

}  // namespace

// Only the spacing fields and the partial box are wired to recount cells. The other boxes matter
// only for the result read after OK.
TfmExportCells::TfmExportCells(const TDocument& document, TPrompt& prompt, QWidget* parent)
    : QDialog(parent), document_(document), prompt_(prompt) {
    setObjectName("fmExportCells");
    setWindowTitle(tr("すべてのセルを書き出す"));
    setModal(true);

    lbGrid = new QLabel(this);
    lbGrid->setObjectName("lbGrid");
    edFolder = new QLineEdit(this);
    edFolder->setObjectName("edFolder");
    edFolder->setMinimumWidth(kFolderEditWidth);
    btnFolder = new QPushButton(tr("参照..."), this);
    btnFolder->setObjectName("btnFolder");
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(edFolder, 1);
    folderRow->addWidget(btnFolder);

    edName = new QLineEdit(kDefaultCellNameTemplate, this);
    edName->setObjectName("edName");
    lbNameHelp =
        new QLabel(tr("{name} 画像の名前、{row} 行、{col} 列、{index} 番号（{index:04} で 4 桁）"), this);
    lbNameHelp->setObjectName("lbNameHelp");
    lbNameHelp->setWordWrap(true);

    rgFormat = new QGroupBox(tr("形式"), this);
    rgFormat->setObjectName("rgFormat");
    rbPng = new QRadioButton("PNG", rgFormat);
    rbPng->setObjectName("rbPng");
    rbPng->setChecked(true);
    rbBmp = new QRadioButton("BMP", rgFormat);
    rbBmp->setObjectName("rbBmp");
    auto* formats = new QHBoxLayout(rgFormat);
    formats->addWidget(rbPng);
    formats->addWidget(rbBmp);
    formats->addStretch();

    seSpacingX = SpacingEdit(this, "seSpacingX");
    seSpacingY = SpacingEdit(this, "seSpacingY");
    auto* spacingRow = new QHBoxLayout;
    spacingRow->addWidget(new QLabel(tr("横"), this));
    spacingRow->addWidget(seSpacingX);
    spacingRow->addWidget(new QLabel(tr("縦"), this));
    spacingRow->addWidget(seSpacingY);
    spacingRow->addStretch();

    cbSkipEmpty = new QCheckBox(tr("空のセルを書き出さない（すべて透明、またはすべて同じ色）"), this);
    cbSkipEmpty->setObjectName("cbSkipEmpty");
    cbPartial = new QCheckBox(tr("端で欠けたセルも書き出す"), this);
    cbPartial->setObjectName("cbPartial");
    cbTrim = new QCheckBox(tr("透明な余白を削る"), this);
    cbTrim->setObjectName("cbTrim");

    rgDataFile = new QGroupBox(tr("データファイル"), this);
    rgDataFile->setObjectName("rgDataFile");
    rbDataNone = new QRadioButton(tr("なし"), rgDataFile);
    rbDataNone->setObjectName("rbDataNone");
    rbDataNone->setChecked(true);
    rbDataJson = new QRadioButton(tr("JSON アトラス"), rgDataFile);
    rbDataJson->setObjectName("rbDataJson");
    rbDataTileset = new QRadioButton(tr("Tiled タイルセット"), rgDataFile);
    rbDataTileset->setObjectName("rbDataTileset");
    auto* dataFiles = new QHBoxLayout(rgDataFile);
    dataFiles->addWidget(rbDataNone);
    dataFiles->addWidget(rbDataJson);
    dataFiles->addWidget(rbDataTileset);
    dataFiles->addStretch();

    auto* form = new QFormLayout;
    form->addRow(tr("グリッド:"), lbGrid);
    form->addRow(tr("書き出し先フォルダ:"), folderRow);
    form->addRow(tr("ファイル名:"), edName);
    form->addRow("", lbNameHelp);
    form->addRow("", rgFormat);
    form->addRow(tr("セルの間隔:"), spacingRow);
    form->addRow("", cbSkipEmpty);
    form->addRow("", cbPartial);
    form->addRow("", cbTrim);
    form->addRow("", rgDataFile);

    btnOK = new QPushButton("OK", this);
    btnOK->setObjectName("btnOK");
    btnOK->setDefault(true);
    btnCancel = new QPushButton(tr("キャンセル"), this);
    btnCancel->setObjectName("btnCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addLayout(buttons);

    connect(btnFolder, &QPushButton::clicked, this, [this] { btnFolderClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    for (QSpinBox* spin : {seSpacingX, seSpacingY}) {
        connect(spin, &QSpinBox::valueChanged, this, [this] { UpdateCellCount(); });
    }
    connect(cbPartial, &QCheckBox::toggled, this, [this] { UpdateCellCount(); });

    // The folder dialog object is set to pick folders. btnFolderClick gives it its starting folder
    // each time.
    dlgFolder.Kind = TFileDialog::TKind::Folder;
    dlgFolder.Title = tr("書き出し先フォルダ");
}

void TfmExportCells::showEvent(QShowEvent* event) {
    // This runs before the base showEvent, so the fields are filled by the time the dialog
    // appears.
    FormShow();
    QDialog::showEvent(event);
}

void TfmExportCells::FormShow() {
    // A folder already in the field is kept, whether typed earlier or set by SetChoices. Otherwise
    // the picture's folder is used, or the home folder for a picture never saved.
    if (edFolder->text().isEmpty()) {
        const QString pictureFolder = ExtractFileDir(QString::fromStdString(document_.FileName()));
        edFolder->setText(pictureFolder.isEmpty() ? QDir::homePath() : pictureFolder);
    }
    // The spacing is taken from the document's grid on every show, so edits from an earlier
    // showing do not carry over.
    seSpacingX->setValue(document_.Grid().SpacingX);
    seSpacingY->setValue(document_.Grid().SpacingY);
    // Called directly, since setValue sends no valueChanged when the value is unchanged.
    UpdateCellCount();
}

void TfmExportCells::UpdateDataFiles() {
    // Data files name the picture's file.
    const bool hasFile = !document_.FileName().empty();
    const QString noFile = tr("画像をファイルに保存すると選べます。");
    rbDataJson->setEnabled(hasFile);
    rbDataJson->setToolTip(hasFile ? QString() : noFile);
    // The tileset check uses the spacing as currently edited, not the document's.
    TSheetGrid grid = document_.Grid();
    grid.SpacingX = seSpacingX->value();
    grid.SpacingY = seSpacingY->value();
    const std::optional<TUserText> refusal = TilesetRefusal(grid);
    rbDataTileset->setEnabled(hasFile && !refusal);
    // The tooltip gives the reason for a disabled option: a missing file first, else the refusal
    // text. An enabled option has no tooltip.
    rbDataTileset->setToolTip(!hasFile ? noFile : refusal ? Translated(*refusal) : QString());
    // A checked option that has just become disabled drops back to none, so a disallowed choice is
    // not left selected.
    for (QRadioButton* choice : {rbDataJson, rbDataTileset}) {
        if (choice->isChecked() && !choice->isEnabled()) {
            rbDataNone->setChecked(true);
        }
    }
}

void TfmExportCells::UpdateCellCount() {
    // Data-file options are refreshed first, because the tileset check also depends on the
    // spacing.
    UpdateDataFiles();
    TSheetGrid grid = document_.Grid();
    grid.SpacingX = seSpacingX->value();
    grid.SpacingY = seSpacingY->value();
    const TSheetLayout layout(grid, document_.Bmp().Width(), document_.Bmp().Height());
    // With the partial box on, cells cut off at the picture's edges are counted too; otherwise
    // only whole cells are.
    const int64_t cells = cbPartial->isChecked() ? layout.CellCount() : layout.WholeCellCount();
    lbGrid->setText(tr("セル %1 × %2、位置 (%3, %4)：%5 個のセル")
                        .arg(grid.CellWd)
                        .arg(grid.CellHt)
                        .arg(grid.OffsetX)
                        .arg(grid.OffsetY)
                        .arg(cells));
}

void TfmExportCells::btnFolderClick() {
    // The dialog starts at the folder in the field and proposes it. The field changes only when a
    // folder is confirmed.
    dlgFolder.InitialDir = edFolder->text();
    dlgFolder.FileName = edFolder->text();
    if (prompt_.Execute(this, dlgFolder)) {
        edFolder->setText(dlgFolder.FileName);
    }
}

void TfmExportCells::btnOKClick() {
    // Each failed check shows a stop message and returns, leaving the dialog open.
    const auto refuse = [this](const QString& text) {
        prompt_.Message(this, tr("エラー"), text, TMessageButtons::Ok, TMessageIcon::Stop);
    };
    try {
        // The template is constructed only to see whether it throws; the object is not used.
        TCellNameTemplate check(NameTemplate());
    } catch (const ECellNameTemplate& error) {
        refuse(tr("ファイル名の形が正しくありません。\n%1").arg(ErrorText(error)));
        return;
    }
    // A name with no recognised extension passes. A name whose extension gives a format other than
    // the chosen one is refused.
    const std::optional<TPictureFileKind> named = CellFormatOfName(NameTemplate());
    if (named && *named != Format()) {
        refuse(tr("ファイル名の拡張子が形式と合いません。"));
        return;
    }
    // Checked last, on the cleaned path that Choices also returns.
    if (!QFileInfo(Folder()).isDir()) {
        refuse(tr("フォルダ %1 がありません。").arg(Folder()));
        return;
    }
    accept();
}

// cleanPath collapses doubled separators and drops a trailing one, e.g. "a//b/" becomes "a/b".
QString TfmExportCells::Folder() const { return QDir::cleanPath(edFolder->text()); }

std::string TfmExportCells::NameTemplate() const { return edName->text().toStdString(); }

TPictureFileKind TfmExportCells::Format() const {
    // Only two formats exist here: PNG unless BMP is checked.
    return rbBmp->isChecked() ? TPictureFileKind::Bmp : TPictureFileKind::Png;
}

bool TfmExportCells::SkipEmpty() const { return cbSkipEmpty->isChecked(); }

bool TfmExportCells::Partial() const { return cbPartial->isChecked(); }

int TfmExportCells::SpacingX() const { return seSpacingX->value(); }

int TfmExportCells::SpacingY() const { return seSpacingY->value(); }

bool TfmExportCells::Trim() const { return cbTrim->isChecked(); }

namespace {

// The data files by their names in the settings file.
constexpr const char* kDataNoneName = "None";
constexpr const char* kDataJsonName = "JSON";
constexpr const char* kDataTilesetName = "Tiled";

}  // namespace

TExportChoices TfmExportCells::Choices() const {
    // Every choice but the spacing is stored; the spacing comes from the document's grid on each
    // show.
    TExportChoices choices;
    choices.Folder = Folder().toStdString();
    choices.NameTemplate = NameTemplate();
    choices.Format = Format();
    choices.SkipEmpty = SkipEmpty();
    choices.Partial = Partial();
    choices.Trim = Trim();
    // The data file is stored as its settings name, which SetChoices maps back.
    switch (DataFile()) {
        case TSheetDataFile::None:
            choices.DataFile = kDataNoneName;
            break;
        case TSheetDataFile::JsonAtlas:
            choices.DataFile = kDataJsonName;
            break;
        case TSheetDataFile::TiledTileset:
            choices.DataFile = kDataTilesetName;
            break;
    }
    return choices;
}

// When this runs before the dialog shows, FormShow keeps the folder set here. It still replaces
// the spacing and recomputes which data files are allowed.
void TfmExportCells::SetChoices(const TExportChoices& choices) {
    const QString folder = QString::fromStdString(choices.Folder);
    // A saved folder that no longer exists is ignored, leaving the field as it was.
    if (QFileInfo(folder).isDir()) {
        edFolder->setText(folder);
    }
    edName->setText(QString::fromStdString(choices.NameTemplate));
    (choices.Format == TPictureFileKind::Bmp ? rbBmp : rbPng)->setChecked(true);
    cbSkipEmpty->setChecked(choices.SkipEmpty);
    cbPartial->setChecked(choices.Partial);
    cbTrim->setChecked(choices.Trim);
    // A data file the picture does not allow falls back to none when the dialog shows.
    QRadioButton* data = choices.DataFile == kDataJsonName      ? rbDataJson
                         : choices.DataFile == kDataTilesetName ? rbDataTileset
                                                                : rbDataNone;
    // Any unknown data-file name selects none.
    data->setChecked(true);
}

TSheetDataFile TfmExportCells::DataFile() const {
    // JSON is tested first. With the three buttons in one group at most one is checked, and none
    // is the fallback.
    return rbDataJson->isChecked()      ? TSheetDataFile::JsonAtlas
           : rbDataTileset->isChecked() ? TSheetDataFile::TiledTileset
                                        : TSheetDataFile::None;
}
