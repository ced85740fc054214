#pragma once

#include <QDialog>

#include "CellNames.h"
#include "Prompt.h"
#include "Remembered.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TDocument;

// The file written beside the cells for a game engine: none, a JSON atlas of the cells or a Tiled
// tileset of the sheet.
enum class TSheetDataFile { None, JsonAtlas, TiledTileset };

// The dialog of "export every cell": the folder, the file names, the format, the spacing between
// cells, which cells get a file, whether they are trimmed and the data file that describes them. The cell
// size and the offset are the document's. The dialog keeps its choices from one showing to the next; OK
// checks them, and the window gives the spacing to the document, whose grid then draws with it.
class TfmExportCells : public QDialog {
    Q_OBJECT

public:
    TfmExportCells(const TDocument& document, TPrompt& prompt, QWidget* parent);

    QLabel* lbGrid = nullptr;
    QLineEdit* edFolder = nullptr;
    QPushButton* btnFolder = nullptr;
    QLineEdit* edName = nullptr;
    QLabel* lbNameHelp = nullptr;
    QGroupBox* rgFormat = nullptr;
    QRadioButton* rbPng = nullptr;
    QRadioButton* rbBmp = nullptr;
    QSpinBox* seSpacingX = nullptr;
    QSpinBox* seSpacingY = nullptr;
    QCheckBox* cbSkipEmpty = nullptr;
    QCheckBox* cbPartial = nullptr;
    QCheckBox* cbTrim = nullptr;
    QGroupBox* rgDataFile = nullptr;
    QRadioButton* rbDataNone = nullptr;
    QRadioButton* rbDataJson = nullptr;
    QRadioButton* rbDataTileset = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    TFileDialog dlgFolder;

    void FormShow();
    void btnFolderClick();
    void btnOKClick();

    // The choices, as OK accepted them.
    QString Folder() const;
    std::string NameTemplate() const;
    TPictureFileKind Format() const;
    bool SkipEmpty() const;
    bool Partial() const;
    int SpacingX() const;
    int SpacingY() const;
    bool Trim() const;
    TSheetDataFile DataFile() const;

    // The choices kept between runs (all but the spacing, which is the document's), and setting them
    // again; a remembered folder that is gone leaves the picture's folder to be proposed.
    TExportChoices Choices() const;
    void SetChoices(const TExportChoices& choices);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void UpdateCellCount();
    // The data files the picture and the grid allow.
    void UpdateDataFiles();

    const TDocument& document_;
    TPrompt& prompt_;
};
