/*
 * Builds the main window's widgets in code: a tool bar row of fixed-width controls, the menu bar
 * with file, edit, external-program and view menus plus a pop-up menu that shares the edit
 * actions, the scrolling picture view inside a drop panel, and the file dialogs' settings. Every
 * menu item, control signal, view mouse, key and pointer callback and file drop is routed through
 * RunCommand. The window filters mouse moves over the size-lock button and wheel events over the
 * scroll box's viewport. CreateClientArea adds bvButtons to its layout, so CreateToolBar must run
 * first, and CreateMenus needs mnUndo and mnRedo made before it calls UpdateHistoryItems.
 */
#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "DPanel.h"
#include "GraphView.h"
#include "Main.h"
#include "SlotItems.h"
#include "SoftSlots.h"
#include "SpinEdit.h"
#include "ToolGlyphs.h"
#include "ViewGeometry.h"
#include "ViewPan.h"

namespace {

// Outer window size applied by the resize at the end of CreateClientArea.
constexpr int kOuterWidth = 428;
constexpr int kOuterHeight = 389;
constexpr int kToolBarHeight = 33;
constexpr int kToolBarSpacing = 2;
constexpr int kCellEditWidth = 36;
constexpr int kOffsetEditWidth = 52;
constexpr int kSpacingEditWidth = 44;
// Upper end of both spacing spin boxes, whose range is 0 to 999.
constexpr int kMaxToolBarSpacing = 999;
// Cell edits are plain line edits: no range is enforced here, and edWdChange and edHtChange
// receive whatever text is typed.
constexpr const char* kInitialCellText = "32";
// Shown as both tool tip and status tip of every external program item, in the menu and in the
// pop-up.
constexpr const char* kExternalProgramHint = "*.exe";

// Free-text edit for a cell width or height, starting at kInitialCellText with a fixed width.
QLineEdit* CellEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(kInitialCellText, parent);
    edit->setObjectName(name);
    edit->setFixedWidth(kCellEditWidth);
    return edit;
}

// The range is set before the value, so the start value 0 lies inside the symmetric range of plus
// or minus kMaxGridCoordinate.
QSpinBox* OffsetEdit(QWidget* parent, const char* name) {
    auto* spin = new TSpinEdit(parent);
    spin->setObjectName(name);
    spin->setRange(-kMaxGridCoordinate, kMaxGridCoordinate);
    spin->setValue(0);
    spin->setFixedWidth(kOffsetEditWidth);
    return spin;
}

// Spacing spin box running from 0 to kMaxToolBarSpacing, starting at 0.
QSpinBox* SpacingEdit(QWidget* parent, const char* name) {
    auto* spin = new TSpinEdit(parent);
    spin->setObjectName(name);
    spin->setRange(0, kMaxToolBarSpacing);
    spin->setValue(0);
    spin->setFixedWidth(kSpacingEditWidth);
    return spin;
}

QLabel* ToolLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

// The tag is stored as the action's data: mnCutCopyClick reads it back with toInt to tell cut (1)
// from copy (0), and external program items carry their slot index.
void SetTag(QAction* item, int tag) { item->setData(tag); }

}  // namespace

// Adds the caption to the menu with tag 0; the handler is copied into the connection, so it
// outlives the caller's argument, and each trigger runs it through RunCommand.
QAction* TfmMain::AddMenuItem(QMenu* menu, const QString& name, const QString& caption,
                              const std::function<void()>& handler) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(name);
    SetTag(item, 0);
    connect(item, &QAction::triggered, this, [this, handler] { RunCommand(handler); });
    return item;
}

void TfmMain::CreateToolBar() {
    bvButtons = new QFrame(this);
    bvButtons->setObjectName("bvButtons");
    bvButtons->setFixedHeight(kToolBarHeight);
    // The bar does not widen the window a narrow picture gets.
    bvButtons->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* band = new QVBoxLayout(bvButtons);
    band->setContentsMargins(0, 0, 0, 0);
    band->setSpacing(0);
    // The controls keep their own widths: a window fitted to a narrow picture is made as wide as they
    // are, and one the user narrows further cuts the last ones off.
    auto* strip = new QWidget(bvButtons);
    toolStrip_ = strip;
    auto* row = new QHBoxLayout(strip);
    // SetFixedSize makes the strip take its layout's size hint, so the controls never shrink; a
    // narrow bar clips the strip instead.
    row->setSizeConstraint(QLayout::SetFixedSize);
    row->setContentsMargins(kToolBarSpacing, kToolBarSpacing, kToolBarSpacing, 0);
    row->setSpacing(kToolBarSpacing);
    // Stretch 1 with left alignment keeps the strip at the bar's left edge rather than spreading
    // the controls out.
    band->addWidget(strip, 1, Qt::AlignLeft);
    // A sunken horizontal rule under the row separates the bar from the picture view.
    auto* line = new QFrame(bvButtons);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    band->addWidget(line);

    // The controls are created with bvButtons as parent, but adding them to the row below
    // reparents them into the strip.
    btnOpen = GlyphButton(bvButtons, "btnOpen", tr("開く"), style()->standardIcon(QStyle::SP_DirOpenIcon));
    edWd = CellEdit(bvButtons, "edWd");
    Label1 = ToolLabel(bvButtons, "Label1", "×");
    edHt = CellEdit(bvButtons, "edHt");
    btnSetCurrSize = new QToolButton(bvButtons);
    btnSetCurrSize->setObjectName("btnSetCurrSize");
    btnSetCurrSize->setText(tr("サイズ固定"));
    // Mouse tracking sends move events even with no button held, and the window's event filter
    // turns them into btnSetCurrSizeMouseMove calls.
    btnSetCurrSize->setCheckable(true);
    btnSetCurrSize->setMouseTracking(true);
    btnSetCurrSize->installEventFilter(this);
    btnBig = GlyphButton(bvButtons, "btnBig", tr("ズームイン"), ZoomGlyph(TZoomGlyph::In));
    btnSmall = GlyphButton(bvButtons, "btnSmall", tr("ズームアウト"), ZoomGlyph(TZoomGlyph::Out));
    Label2 = ToolLabel(bvButtons, "Label2", tr("微調整"));
    seX = OffsetEdit(bvButtons, "seX");
    seY = OffsetEdit(bvButtons, "seY");
    Label3 = ToolLabel(bvButtons, "Label3", tr("間隔"));
    seSpacingX = SpacingEdit(bvButtons, "seSpacingX");
    seSpacingY = SpacingEdit(bvButtons, "seSpacingY");
    for (QWidget* control :
         std::initializer_list<QWidget*>{btnOpen, edWd, Label1, edHt, btnSetCurrSize, btnBig, btnSmall,
                                         Label2, seX, seY, Label3, seSpacingX, seSpacingY}) {
        row->addWidget(control);
    }

    connect(btnOpen, &QToolButton::clicked, this, [this] { RunCommand([this] { mnOpenClick(); }); });
    // textChanged fires on every keystroke and on programmatic setText alike, so each change of
    // the cell text reaches the handler.
    connect(edWd, &QLineEdit::textChanged, this, [this] { RunCommand([this] { edWdChange(); }); });
    connect(edHt, &QLineEdit::textChanged, this, [this] { RunCommand([this] { edHtChange(); }); });
    connect(btnBig, &QToolButton::clicked, this, [this] { RunCommand([this] { mnBigClick(); }); });
    connect(btnSmall, &QToolButton::clicked, this, [this] { RunCommand([this] { mnSmallClick(); }); });
    // Both offset spins share one handler; valueChanged also fires when the value is set in code.
    for (QSpinBox* spin : {seX, seY}) {
        connect(spin, &QSpinBox::valueChanged, this, [this] { RunCommand([this] { seXYChange(); }); });
    }
    // Both spacing spins likewise share seSpacingChange.
    for (QSpinBox* spin : {seSpacingX, seSpacingY}) {
        connect(spin, &QSpinBox::valueChanged, this, [this] { RunCommand([this] { seSpacingChange(); }); });
    }
}

bool TfmMain::eventFilter(QObject* watched, QEvent* event) {
    // Mouse moves over the size-lock button are passed on, but the event is not consumed and
    // continues to the base filter.
    if (watched == btnSetCurrSize && event->type() == QEvent::MouseMove) {
        btnSetCurrSizeMouseMove();
    }
    // The scroll box is checked for null because the button's filter is installed in
    // CreateToolBar, before CreateClientArea makes the scroll box.
    if (event->type() == QEvent::Wheel && ScrollBox1 != nullptr && watched == ScrollBox1->viewport()) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        // The plain wheel scrolls as in any scroll box (touch pads' fine steps included).
        if (!(wheel->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))) {
            // A plain wheel step clears wheelZoomTurn_, and returning false lets the scroll area
            // scroll as usual.
            wheelZoomTurn_ = 0;
            return false;
        }
        // With Ctrl or Shift held, the wheel's modifiers, angle delta and viewport position go to
        // ViewportWheel.
        RunCommand(
            [&] { ViewportWheel(wheel->modifiers(), wheel->angleDelta(), wheel->position().toPoint()); });
        // The event is consumed so the scroll area does not also scroll for a Ctrl or Shift wheel
        // turn.
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfmMain::CreateMenus() {
    QMenuBar* MainMenu1 = menuBar();
    MainMenu1->setObjectName("MainMenu1");

    mnFile = MainMenu1->addMenu(tr("ﾌｧｲﾙ(&F)"));
    mnFile->setObjectName("mnFile");
    mnOpen = AddMenuItem(mnFile, "mnOpen", tr("開く(&O)..."), [this] { mnOpenClick(); });
    CreateRecentMenu();
    mnSusie = AddMenuItem(mnFile, "mnSusie", tr("Plug-in 設定(&S)..."), [this] { mnSusieClick(); });
    mnFile->addSeparator();
    mnSave = AddMenuItem(mnFile, "mnSave", tr("上書き保存(&S)"), [this] { mnSaveClick(); });
    mnSaveAs = AddMenuItem(mnFile, "mnSaveAs", tr("名前をつけて保存(&A)..."), [this] { mnSaveAsClick(); });
    mnExportCells = AddMenuItem(mnFile, "mnExportCells", tr("すべてのセルを書き出す(&E)..."),
                                [this] { mnExportCellsClick(); });
    mnFile->addSeparator();
    mnEnd = AddMenuItem(mnFile, "mnEnd", tr("終了(&X)"), [this] { mnEndClick(); });

    // The pop-up menu is made before the edit menu so the loop below can connect both.
    PopMenu = new QMenu(this);
    PopMenu->setObjectName("PopMenu");
    mnEdit = MainMenu1->addMenu(tr("編集(&E)"));
    mnEdit->setObjectName("mnEdit");
    // Both menus show the same actions, so opening either refreshes undo, redo, paste, cut and
    // clear-selection enablement through mnEditClick.
    for (QMenu* menu : {mnEdit, PopMenu}) {
        connect(menu, &QMenu::aboutToShow, this, [this] { RunCommand([this] { mnEditClick(); }); });
    }
    mnUndo = AddMenuItem(mnEdit, "mnUndo", tr("元に戻す(&U)"), [this] { mnUndoClick(); });
    mnRedo = AddMenuItem(mnEdit, "mnRedo", tr("やり直し(&R)"), [this] { mnRedoClick(); });
    mnEdit->addSeparator();
    mnUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    mnRedo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    // The undo and redo states are set at once, so they are right even before the edit menu is
    // first opened.
    UpdateHistoryItems();
    // The lambda reads the mnCut member when triggered, after AddMenuItem's result has been
    // assigned to it; copy works the same way.
    mnCut = AddMenuItem(mnEdit, "mnCut", tr("切り取り(&T)"), [this] { mnCutCopyClick(mnCut); });
    mnCopy = AddMenuItem(mnEdit, "mnCopy", tr("ｺﾋﾟｰ(&C)"), [this] { mnCutCopyClick(mnCopy); });
    mnPaste = AddMenuItem(mnEdit, "mnPaste", tr("貼り付け(&P)"), [this] { mnPasteClick(); });
    mnPasteActualSize = AddMenuItem(mnEdit, "mnPasteActualSize", tr("等倍で貼り付け(&1)"),
                                    [this] { mnPasteActualSizeClick(); });
    mnClearSelect =
        AddMenuItem(mnEdit, "mnClearSelect", tr("選択の解除(&S)"), [this] { mnClearSelectClick(); });
    mnClearSelect->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    mnResize = AddMenuItem(mnEdit, "mnResize", tr("ｷｬﾝﾊﾞｽのｻｲｽﾞ(&A)..."), [this] { mnResizeClick(); });
    mnResize->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    mnEdit->addSeparator();
    mnCopyToFile =
        AddMenuItem(mnEdit, "mnCopyToFile", tr("ﾌｧｲﾙへｺﾋﾟｰ(&O)..."), [this] { mnCopyToFileClick(); });
    mnPasteFromFile = AddMenuItem(mnEdit, "mnPasteFromFile", tr("ﾌｧｲﾙから貼り付け(&F)..."),
                                  [this] { mnPasteFromFileClick(); });

    mnOtherSoft = MainMenu1->addMenu(tr("外部ソフト(&O)"));
    mnOtherSoft->setObjectName("mnOtherSoft");
    mnSoftRegist = AddMenuItem(mnOtherSoft, "mnSoftRegist", tr("登録(&R)"), [this] { mnSoftRegistClick(); });
    mnOtherSoft->addSeparator();

    mnView = MainMenu1->addMenu(tr("表示(&V)"));
    mnView->setObjectName("mnView");
    mnBig = AddMenuItem(mnView, "mnBig", tr("拡大(&B)"), [this] { mnBigClick(); });
    mnSmall = AddMenuItem(mnView, "mnSmall", tr("縮小(&S)"), [this] { mnSmallClick(); });
    mnZoomNormal = AddMenuItem(mnView, "mnZoomNormal", tr("標準に戻す(&N)"), [this] { mnZoomNormalClick(); });
    mnFitWhole = AddMenuItem(mnView, "mnFitWhole", tr("全体を表示(&W)"), [this] { mnFitWholeClick(); });
    mnShowGrid = AddMenuItem(mnView, "mnShowGrid", tr("グリッド表示(&G)"), [this] { mnShowGridClick(); });
    mnShowGrid->setCheckable(true);
    mnShowGrid->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    mnDetectGrid =
        AddMenuItem(mnView, "mnDetectGrid", tr("グリッドを検出(&D)"), [this] { mnDetectGridClick(); });
    mnDetectGrid->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    mnAnimationPreview = AddMenuItem(mnView, "mnAnimationPreview", tr("アニメーションのプレビュー(&P)"),
                                     [this] { mnAnimationPreviewClick(); });
    mnView->addSeparator();
    mnAbout = AddMenuItem(mnView, "mnAbout", tr("バージョン情報(&A)"), [this] { mnAboutClick(); });

    // The pop-up menu shows the edit menu's own items: one action, one state, one shortcut each.
    PopMenu->addActions({mnUndo, mnRedo});
    PopMenu->addSeparator();
    PopMenu->addActions({mnCut, mnCopy, mnPaste, mnPasteActualSize});
    PopMenu->addSeparator();
    PopMenu->addActions({mnCopyToFile, mnPasteFromFile});
    PopMenu->addSeparator();

    // Cut is told apart from copy by its tag.
    SetTag(mnCut, 1);
    mnCut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    mnCopy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    mnPaste->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    // Shortcuts beyond the classic ones, as desktop programs have them.
    mnPasteActualSize->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
    mnOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    mnSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    mnSaveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    mnEnd->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // Ctrl+= is Ctrl++ without Shift on most keyboards.
    mnBig->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    mnSmall->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    mnZoomNormal->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    mnFitWhole->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_9));

    // Each slot gets a main-menu item, made disabled, and a pop-up twin, made hidden; both carry
    // the slot index as their tag.
    for (int slot = 0; slot < kExternalProgramSlots; ++slot) {
        const QString suffix = QString::number(slot);
        // Every slot starts with the caption SlotCaption builds from the shown unregistered name.
        const QString caption =
            QString::fromStdString(SlotCaption(slot, ShownSlotName(kUnregisteredName).toStdString()));
        QAction* item = AddMenuItem(mnOtherSoft, "mnSoft" + suffix, caption,
                                    [this, slot] { mnSoftsClick(mnSoft[size_t(slot)]); });
        QAction* twin = AddMenuItem(PopMenu, "mnpSoft" + suffix, caption,
                                    [this, slot] { mnSoftsClick(mnpSoft[size_t(slot)]); });
        for (QAction* slotItem : {item, twin}) {
            slotItem->setToolTip(kExternalProgramHint);
            slotItem->setStatusTip(kExternalProgramHint);
            SetTag(slotItem, slot);
        }
        item->setEnabled(false);
        twin->setVisible(false);
        mnSoft[size_t(slot)] = item;
        mnpSoft[size_t(slot)] = twin;
    }
}

void TfmMain::CreateClientArea() {
    auto* client = new QWidget(this);
    auto* column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The tool bar is taken from CreateToolBar, so that method must already have run.
    column->addWidget(bvButtons);

    DPanel = new TDropPanel(client);
    DPanel->setObjectName("DPanel");
    // The window's size follows the picture, so the view must be able to shrink to nothing.
    DPanel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    column->addWidget(DPanel, 1);
    auto* panelLayout = new QVBoxLayout(DPanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);

    ScrollBox1 = new QScrollArea(DPanel);
    ScrollBox1->setObjectName("ScrollBox1");
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    // Left and top alignment keeps a picture smaller than the viewport in the viewport's top-left
    // corner.
    ScrollBox1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ScrollBox1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // The viewport fills the area around the picture with the palette's button colour.
    ScrollBox1->viewport()->setBackgroundRole(QPalette::Button);
    ScrollBox1->viewport()->setAutoFillBackground(true);
    panelLayout->addWidget(ScrollBox1);

    // Graph is made without a parent; setWidget reparents it into the scroll area, which takes
    // ownership.
    Graph = new TGraphView;
    Graph->setObjectName("Graph");
    ScrollBox1->setWidget(Graph);
    Graph->OnMouseDown = [this](Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
        RunCommand([&] { GraphMouseDown(button, shift, x, y); });
    };
    Graph->OnMouseMove = [this](Qt::KeyboardModifiers shift, int x, int y) {
        RunCommand([&] { GraphMouseMove(shift, x, y); });
    };
    Graph->OnMouseUp = [this](Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
        RunCommand([&] { GraphMouseUp(button, shift, x, y); });
    };
    Graph->OnPopup = [this](const QPoint& at) { PopMenu->popup(at); };
    // A point arrives in Graph coordinates and is stored in viewport coordinates; an empty one
    // leaves pointerAt_ reset, and the status is updated in either case.
    Graph->OnPointer = [this](std::optional<QPoint> at) {
        pointerAt_.reset();
        if (at) {
            pointerAt_ = Graph->mapTo(ScrollBox1->viewport(), *at);
        }
        RunCommand([this] { UpdateStatus(); });
    };
    // The picture under the pointer changes as the view scrolls.
    for (QScrollBar* bar : {ScrollBox1->horizontalScrollBar(), ScrollBox1->verticalScrollBar()}) {
        connect(bar, &QScrollBar::valueChanged, this, [this] { RunCommand([this] { UpdateStatus(); }); });
    }
    // The window filters the viewport's events so Ctrl and Shift wheel turns reach ViewportWheel.
    ScrollBox1->viewport()->installEventFilter(this);
    ViewPan = new TViewPan(ScrollBox1, Graph);
    // The pan gives a global point, mapped into the same viewport coordinates that Graph's pointer
    // callback uses.
    ViewPan->OnPointer = [this](QPoint global) {
        pointerAt_ = ScrollBox1->viewport()->mapFromGlobal(global);
        RunCommand([this] { UpdateStatus(); });
    };
    // The key counts as unused unless GraphKey ran and returned true.
    Graph->OnKey = [this](int key, Qt::KeyboardModifiers modifiers) {
        bool used = false;
        RunCommand([&] { used = GraphKey(key, modifiers); });
        return used;
    };

    DPanel->SetDragDropAccept(true);
    // Dropped files go through RunCommand to DPanelDropFiles, which opens only the first name.
    DPanel->OnDropFiles = [this](TDropPanel& sender, int count, const QStringList& files) {
        RunCommand([&] { DPanelDropFiles(sender, count, files); });
    };

    setCentralWidget(client);
    // The status bar comes after the central widget, and the initial size is set last.
    CreateStatusBar();
    resize(kOuterWidth, kOuterHeight);
}

void TfmMain::CreateDialogs() {
    // dlgOpen gets no filter here: UpdateOpenFilter sets it from the plug-ins before each open or
    // paste from file.
    dlgOpen.Kind = TFileDialog::TKind::Open;
    dlgOpenSpi.Kind = TFileDialog::TKind::Open;
    dlgOpenSpi.Title = tr("Susie Plug-in ファイルを一つ選択してください。");
    dlgOpenSpi.Filter = tr("Susie Plug-in") + "|*.spi";
    // The save filters come in the writable kinds' order, bmp then png, because mnSaveAsClick maps
    // FilterIndex to a kind with PictureFileKindAt and PictureFileKindIndex.
    dlgSave.Kind = TFileDialog::TKind::Save;
    dlgSave.DefaultExt = "bmp";
    dlgSave.Filter = tr("ビットマップ (*.bmp)") + "|*.bmp|" + tr("PNG 画像 (*.png)") + "|*.png";
}
