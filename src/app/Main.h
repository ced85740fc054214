#pragma once

#include <QMainWindow>
#include <QStringList>
#include <array>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "Bitmap.h"
#include "BmpCodec.h"
#include "DisplayRender.h"
#include "Document.h"
#include "ExchangeFile.h"
#include "Option.h"
#include "PngFileExtras.h"
#include "Prompt.h"
#include "Remembered.h"

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollArea;
class QSpinBox;
class QToolButton;
class TDropPanel;
class TGraphView;
class TOuterWidthFit;
class TRecoveryKeeper;
class TViewPan;
class TfmAnimationPreview;
class TfmExportCells;
class TfmOption;
class TfmResize;
struct TDisplaySize;
struct TRecoveryCopy;
struct TRecoverySession;
struct TSettings;

// The program's one document window: the picture, its zoomed view, the cutting grid and the
// selection, opening and saving.
class TfmMain : public QMainWindow {
    Q_OBJECT

public:
    static constexpr int kExternalProgramSlots = 5;

    // arguments: the command-line arguments after the program's own name.
    TfmMain(TPrompt& prompt, const QStringList& arguments, QWidget* parent = nullptr);
    ~TfmMain() override;

    // The document shown: picture, file, grid, selection and zoom. Commands change it through its
    // operations, and the window redraws what each one changed.
    TDocument& Document() { return document_; }
    const TDocument& Document() const { return document_; }

    // The program's folder, ending with '/'.
    const QString& ExeDir() const { return exeDir_; }
    // Folder of the image plug-ins; empty when none is known.
    const QString& SpiDir() const { return spiDir_; }
    // Folder for the exchange files of external programs.
    const QString& TempDir() const { return tempDir_; }
    // The folders the program works with; a check of the window gives it folders of its own.
    void SetProgramFolders(const QString& exeDir, const QString& tempDir, const QString& spiDir);
    // The options as the options dialog shows them, and applying what it gave back.
    TOptionChoices OptionChoices() const;
    void ApplyOptions(const TOptionChoices& choices);

    // Controls, owned by the window.
    QFrame* bvButtons = nullptr;
    QToolButton* btnOpen = nullptr;
    QLineEdit* edWd = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* edHt = nullptr;
    QToolButton* btnSetCurrSize = nullptr;
    QToolButton* btnBig = nullptr;
    QToolButton* btnSmall = nullptr;
    QLabel* Label2 = nullptr;
    QSpinBox* seX = nullptr;
    QSpinBox* seY = nullptr;
    QLabel* Label3 = nullptr;
    QSpinBox* seSpacingX = nullptr;
    QSpinBox* seSpacingY = nullptr;
    TDropPanel* DPanel = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    TGraphView* Graph = nullptr;

    QMenu* mnFile = nullptr;
    QAction* mnOpen = nullptr;
    QAction* mnSusie = nullptr;
    QAction* mnSave = nullptr;
    QAction* mnSaveAs = nullptr;
    QAction* mnExportCells = nullptr;
    QAction* mnEnd = nullptr;
    QMenu* mnEdit = nullptr;
    QAction* mnUndo = nullptr;
    QAction* mnRedo = nullptr;
    QAction* mnCut = nullptr;
    QAction* mnCopy = nullptr;
    QAction* mnPaste = nullptr;
    QAction* mnClearSelect = nullptr;
    QAction* mnResize = nullptr;
    QAction* mnCopyToFile = nullptr;
    QAction* mnPasteFromFile = nullptr;
    QMenu* mnOtherSoft = nullptr;
    QAction* mnSoftRegist = nullptr;
    std::array<QAction*, kExternalProgramSlots> mnSoft{};  // mnSoft0 ... mnSoft4
    QMenu* mnView = nullptr;
    QAction* mnBig = nullptr;
    QAction* mnSmall = nullptr;
    QAction* mnZoomNormal = nullptr;
    QAction* mnShowGrid = nullptr;
    QAction* mnDetectGrid = nullptr;
    QAction* mnAbout = nullptr;
    QMenu* PopMenu = nullptr;
    std::array<QAction*, kExternalProgramSlots> mnpSoft{};  // mnpSoft0 ... mnpSoft4

    // Where am I, zoom by hand and paste at actual size.
    QAction* mnPasteActualSize = nullptr;
    QAction* mnFitWhole = nullptr;
    // The status bar: the pixel and the cell under the pointer, the selection, the cell size, the
    // zoom and the picture's size and kind.
    QLabel* sbPointer = nullptr;
    QLabel* sbSelection = nullptr;
    QLabel* sbCellSize = nullptr;
    QLabel* sbZoom = nullptr;
    QLabel* sbPicture = nullptr;
    // The pan of the view by middle-button drag and Space + left drag.
    TViewPan* ViewPan = nullptr;
    void mnPasteActualSizeClick();
    // Zooms to the largest step at which the whole picture fits the view.
    void mnFitWholeClick();
    // Ctrl + wheel zooms keeping the point under the pointer, Shift + wheel scrolls across (the plain
    // wheel is the scroll box's own); position in the scroll box's viewport.
    void ViewportWheel(Qt::KeyboardModifiers modifiers, QPoint angleDelta, QPoint position);
    void UpdateStatus();

    TFileDialog dlgOpen;
    TFileDialog dlgOpenSpi;
    TFileDialog dlgSave;

    // The options dialog, created with the window and shown by mnSoftRegistClick.
    TfmOption* fmOption = nullptr;
    // The canvas-size dialog, created with the window and shown by mnResizeClick.
    TfmResize* fmResize = nullptr;
    // The dialog of mnExportCellsClick, created when first shown.
    TfmExportCells* fmExportCells = nullptr;

    // View and selection.
    void UpdateView(bool fit);
    // Shows the document's selection, removing the outline shown before.
    void DrawSelection();
    void mnZoomNormalClick();
    void mnBigClick();
    void mnSmallClick();
    void GraphMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void GraphMouseMove(Qt::KeyboardModifiers Shift, int X, int Y);
    void GraphMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    // Arrows, Home, End and Escape on the view move, size or clear the selection; returns whether key was
    // one.
    bool GraphKey(int key, Qt::KeyboardModifiers modifiers);
    void edWdChange();
    void edHtChange();
    void seXYChange();
    void seSpacingChange();
    // The offset and spacing boxes show the document's grid (changed elsewhere, e.g. by the export).
    void ShowGridBoxes();
    void btnSetCurrSizeMouseMove();
    void mnClearSelectClick();

    // Shows or hides its lines over the view as mnShowGrid says.
    void UpdateGridLines();
    void mnShowGridClick();
    // Sets the cell-size, offset and spacing boxes to the grid found in the picture.
    void mnDetectGridClick();
    // Writes every cell of the picture into a file of its own.
    void mnExportCellsClick();

    // Undo and redo.
    void mnUndoClick();
    void mnRedoClick();

    // Opening and saving. Loading a file opens it as the document's picture: its history starts anew.
    // A command that brings a file in as an edit reads it with ReadPictureFile and applies it with one
    // of the document's operations, one undoable step.
    void LoadImageFile(const QString& fileName);
    // The picture file read after the save question, or nothing (after the loader's message when the
    // file could not be read); the loader's steps without those that concern the window's picture.
    std::optional<TPicture> ReadImageFile(const QString& fileName);
    // The same without the save question, for a file whose picture goes into the current one.
    // unmasked: what the fourth byte of a 32-bit BMP file without an alpha mask holds.
    std::optional<TPicture> ReadPictureFile(const QString& fileName,
                                            TBmpUnmaskedAlpha unmasked = TBmpUnmaskedAlpha::Unused);
    void mnOpenClick();
    void DPanelDropFiles(TDropPanel& Sender, int iFiles, const QStringList& DropFileNames);
    // Both return whether the picture was written (false when cancelled or failed).
    bool mnSaveClick();
    bool mnSaveAsClick();

    // Window.
    void FormShow();
    void FormCloseQuery(bool& CanClose);
    void FormDestroy();
    void mnEndClick();
    void mnAboutClick();

    // Editing. PasteBitmap stretches b into the selection, or over the whole picture, as one
    // undoable step; an empty b changes no pixel.
    void PasteBitmap(const TPicture& b);

    // Commands of the editing, external-program, canvas and plug-in features.
    void mnEditClick();
    void mnCutCopyClick(QAction* Sender);
    void mnPasteClick();
    void mnCopyToFileClick();
    void mnPasteFromFileClick();
    void mnResizeClick();
    void mnSoftRegistClick();
    void mnSoftsClick(QAction* Sender);
    void mnSusieClick();
    void LoadSettings();
    void SaveSettings();

    // Recovery of unsaved work: from now on the window keeps a copy of its unsaved picture in folder,
    // and at start it offers the copies that windows which ended without saving left there.
    void KeepRecoveryCopies(const std::string& folder);
    TRecoveryKeeper* Recovery() { return recovery_.get(); }
    // True when the user took a copy back.
    bool OfferRecoveryCopies();
    // The copy's picture as a modified picture of its file, with its grid, selection and zoom.
    void RestoreRecoveryCopy(const TRecoveryCopy& copy, TPicture picture);

    // Runs a command; an exception it raises is shown in a message box, as for any command.
    void RunCommand(const std::function<void()>& command);

    // Remembered between runs in the settings file: the pictures opened last, the grid of each, the
    // window's place and the export dialog's choices.
    QMenu* mnRecent = nullptr;
    QAction* mnClearRecent = nullptr;
    const TRemembered& Remembered() const { return remembered_; }
    // Opens a picture of the recent list, asking about unsaved changes as opening does.
    void OpenRecentFile(const QString& fileName);
    void mnClearRecentClick();

    // The animation preview, made when first shown; it follows the document while it shows.
    QAction* mnAnimationPreview = nullptr;
    TfmAnimationPreview* fmAnimationPreview = nullptr;
    void mnAnimationPreviewClick();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateToolBar();
    void CreateMenus();
    void CreateClientArea();
    void CreateDialogs();
    QAction* AddMenuItem(QMenu* menu, const QString& name, const QString& caption,
                         const std::function<void()>& handler);
    void FitWindow(const TDisplaySize& display);
    // Zooms keeping the picture point at anchor (in the viewport) in place, or the one in the view's
    // middle without an anchor.
    void ZoomTo(float zoomExp, std::optional<QPoint> anchor = std::nullopt, bool inPlace = false);
    // The room of the screen from the window's top-left corner to the screen's far edges, less the
    // window's frame.
    QSize ScreenRoom(bool inPlace) const;
    // The pointer's place in the viewport while it is over the picture.
    std::optional<QPoint> PointerInViewport() const;
    // The largest view the picture can have: the viewport of a window as large as the screen lets it
    // be where it stands (the window follows the picture's size), of the window as it is when
    // maximised.
    QSize ViewRoom() const;
    void CreateStatusBar();
    void PasteFromClipboard(bool actualSize);
    bool FixedSize() const;
    void FinishCellSizeChange();
    // The cell size edit's text asks for, or nothing when it cannot be used: the edit then shows a red
    // frame and says why in its tool tip; a "/n" text shows the size it gives there.
    std::optional<int> CheckedCellSize(QLineEdit* edit, int otherCellSize, int pictureExtent);
    QString CellSizeTrouble(const QString& text) const;
    bool WritePicture(const QString& fileName);
    void OfferOldCopyBack(const QString& fileName);
    bool MayDropOldCopy(const QString& fileName);
    bool MayLosePngExtras(const QString& fileName);
    void ShowWriteFailure(const QString& fileName, const std::exception& error);
    // Sets the open dialog's filter from the plug-ins of the folder in force.
    void UpdateOpenFilter();
    // Reads the file and pastes it as paste from file does after its dialog (at its own size when
    // actualSize).
    void PasteImageFile(const QString& fileName, bool actualSize = false);
    // The undo and redo items enabled exactly when there is something to undo or redo.
    void UpdateHistoryItems();
    void ShowFailure(const QString& text);
    void SetCaption(const QString& fileName);
    // Redraws what an operation of the document changed.
    void DocumentChanged(TDocumentChange change);
    void WaitUntilExposed();
    // Remembering between runs.
    void CreateRecentMenu();
    void UpdateRecentMenu();
    void FollowDocument(TDocumentChange change);
    void RememberGrid();
    void RestoreGrid(const TRememberedGrid& grid);
    void RestoreWindowPlace();
    TWindowPlace CurrentWindowPlace() const;
    // What restores this window's session from a recovery copy.
    TRecoverySession RecoverySession() const;

    TPrompt& prompt_;
    QStringList arguments_;
    TDocument document_;
    QString exeDir_;
    QString spiDir_;
    QString tempDir_;
    // The kind of exchange file each external-program slot hands over; BMP by default.
    std::array<TPictureFileKind, kExternalProgramSlots> softExchange_{};
    // The settings as the file held them, so that values the user did not change are written back
    // with their own bytes (the window's texts cannot hold every byte a path may have).
    std::shared_ptr<const TSettings> readSettingsBytes_;
    // What the PNG file last read held besides its picture, and the same for the picture's own file
    // while it is a PNG: a save writes what it can of it again, and asks once before saving over
    // that file when the rest would be lost.
    std::optional<TPngFileExtras> readPngExtras_;
    std::optional<TPngFileExtras> openedPngExtras_;
    QString openedPngFile_;
    bool pngLossAccepted_ = false;
    // The selection's outline as the view shows it now.
    std::optional<TOutline> shownSelection_;
    TOuterWidthFit* outerWidthFit_ = nullptr;
    // The tool bar's row of controls, as wide as they need.
    QWidget* toolStrip_ = nullptr;
    bool formShown_ = false;
    TRemembered remembered_;
    // The pointer's place in the scroll box's viewport while it is over the picture: it stays there
    // while the view scrolls or zooms under it.
    std::optional<QPoint> pointerAt_;
    // While a zoom keeps the point under the pointer or fits the whole picture, the window is fitted
    // without leaving its place.
    bool fitInPlace_ = false;
    // Wheel turns toward the next zoom step (a notch is 120; touch pads send parts of one).
    int wheelZoomTurn_ = 0;
    // Declared after the document, so that it goes first.
    std::unique_ptr<TRecoveryKeeper> recovery_;
};
