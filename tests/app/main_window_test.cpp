// The main window: start-up, fitting, menus, selection with the mouse, grid edits, zoom, the painted
// view, the about box and closing.
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <cmath>
#include <tuple>

#include "AppTestSupport.h"
#include "BitmapImage.h"
#include "GraphView.h"
#include "ViewGeometry.h"

namespace {

// One mouse event on the view: its kind, its button, and its position in the view's own pixels.
struct TMouseStep {
    enum TKind { Press, Move, Release };
    TKind Kind;
    Qt::MouseButton Button;
    QPoint At;
};

// A click or a drag on the view: press at from, move to to (when it differs), release at to.
std::vector<TMouseStep> Drag(Qt::MouseButton button, QPoint from, QPoint to) {
    // Every gesture starts with a press at from.
    std::vector<TMouseStep> steps{{TMouseStep::Press, button, from}};
    // A click (to equal to from) has no move, only a press and a release at the same point.
    if (to != from) {
        steps.push_back({TMouseStep::Move, button, to});
    }
    steps.push_back({TMouseStep::Release, button, to});
    return steps;
}

// Sends the steps in order to the view widget, Graph, so the positions are display pixels and are
// not scaled.
void Play(TfmMain& window, const std::vector<TMouseStep>& steps) {
    for (const TMouseStep& step : steps) {
        switch (step.Kind) {
            case TMouseStep::Press:
                QTest::mousePress(window.Graph, step.Button, {}, step.At);
                break;
            case TMouseStep::Move:
                QTest::mouseMove(window.Graph, step.At);
                break;
            case TMouseStep::Release:
                QTest::mouseRelease(window.Graph, step.Button, {}, step.At);
                break;
        }
    }
    // A right click opens the pop-up menu; it would take the next mouse events.
    window.PopMenu->hide();
}

// X (and Y) of -1 means no selection is placed. Wd and Ht then still hold a size, for example 32 x
// 32 at start-up.
struct TSelection {
    int X, Y, Wd, Ht;
    friend bool operator==(const TSelection&, const TSelection&) = default;
};

// Read into one value so a whole selection can be compared with == and printed in a failure
// message.
TSelection SelectionOf(const TfmMain& window) {
    return {window.Document().SelX(), window.Document().SelY(), window.Document().SelWd(),
            window.Document().SelHt()};
}

// Formats a selection as, for example, "(32,64 32x32)".
QString Describe(const TSelection& s) {
    return QString("(%1,%2 %3x%4)").arg(s.X).arg(s.Y).arg(s.Wd).arg(s.Ht);
}

// Used by QCOMPARE, which frees the text.
char* toString(const TSelection& s) { return QTest::toString(Describe(s)); }

// The display picture by the definition: picture pixel (trunc(u / s), trunc(v / s)) at (u, v), and
// the outline inverted by walking the pen's four lines, each without its end point.
QImage ExpectedDisplay(const TBitmap& picture, double s, QSize size, const std::vector<TOutline>& outlines) {
    QImage expected(size, QImage::Format_RGB32);
    for (int v = 0; v < size.height(); ++v) {
        // Each display pixel takes the picture pixel under it. At s = 2, u = 5 reads column
        // trunc(2.5) = 2.
        for (int u = 0; u < size.width(); ++u) {
            expected.setPixel(u, v,
                              ColorToQRgb(picture.Pixel(int(std::trunc(u / s)), int(std::trunc(v / s)))));
        }
    }
    for (const TOutline& o : outlines) {
        // The fifth corner repeats the first, so corners[line] and corners[line + 1] give the four
        // sides in turn.
        const QPoint corners[] = {QPoint(o.X, o.Y), QPoint(o.X + o.W, o.Y), QPoint(o.X + o.W, o.Y + o.H),
                                  QPoint(o.X, o.Y + o.H), QPoint(o.X, o.Y)};
        for (int line = 0; line < 4; ++line) {
            QPoint p = corners[line];
            const QPoint end = corners[line + 1];
            // The loop stops before end, so each corner is inverted once, as the start of exactly
            // one side, and not twice, which would undo the inversion.
            while (p != end) {
                // Parts of an outline that lie outside the picture are skipped.
                if (expected.rect().contains(p)) {
                    // XOR with 0x00FFFFFF inverts red, green and blue and leaves the top byte
                    // alone.
                    expected.setPixel(p, expected.pixel(p) ^ 0x00FFFFFFu);
                }
                // Moves one pixel toward end on each axis by the sign of the difference. The sides
                // are horizontal or vertical, so only one coordinate changes: from (3,5) toward
                // (10,5) each step is (1,0).
                p += QPoint((end.x() > p.x()) - (end.x() < p.x()), (end.y() > p.y()) - (end.y() < p.y()));
            }
        }
    }
    return expected;
}

// Records the regions the view repaints.
class TPaintRecorder : public QObject {
public:
    // The union of every region painted since the filter was installed.
    QRegion Painted;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            Painted += static_cast<QPaintEvent*>(event)->region();
        }
        // Returning false lets the paint event reach the view, so the recorder only observes it.
        return false;
    }
};

// Lists a menu's items by object name, with "-" for each separator, so the order and the
// separators can be compared in one step.
QStringList ItemNames(const QMenu* menu) {
    QStringList names;
    for (const QAction* item : menu->actions()) {
        names << (item->isSeparator() ? QString("-") : item->objectName());
    }
    return names;
}

}  // namespace

// Each test builds its own window, shown or not, with its own scripted prompt. Only configFolder_
// and workFolder_ are shared across tests.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once. Tests that write a settings file, such as the plug-in folder test, remove it
    // again.
    void initTestCase() { UsePrivateConfigFolder(configFolder_); }

    void startsWithABlankFittedPicture() {
        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        // The blank picture at start-up is 420 x 315 and all white, corner to corner.
        QCOMPARE(window->Document().Bmp().Width(), 420);
        QCOMPARE(window->Document().Bmp().Height(), 315);
        QCOMPARE(window->Document().Bmp().Pixel(0, 0), clWhite);
        QCOMPARE(window->Document().Bmp().Pixel(419, 314), clWhite);
        QCOMPARE(window->Document().ZoomExp(), 0.0f);
        // No selection is placed, and the kept size equals the 32 x 32 cell.
        QCOMPARE(SelectionOf(*window), (TSelection{-1, -1, 32, 32}));
        QVERIFY(!window->Document().Dragging());
        QCOMPARE(window->Document().CellWd(), 32);
        QCOMPARE(window->Document().CellHt(), 32);
        QCOMPARE(ShownTitle(*window), QString("Tessard"));
        QCOMPARE(window->Document().Modified(), false);
        QVERIFY(DocumentName(*window).isEmpty());
        QVERIFY(window->ExeDir().endsWith('/'));
        QCOMPARE(window->TempDir(), window->ExeDir());
        // Without a setting the plug-in folder is the one beside the program.
        QCOMPARE(window->SpiDir(), window->ExeDir() + "plugins");
        QCOMPARE(window->edWd->text(), QString("32"));
        QCOMPARE(window->seX->value(), 0);
        QVERIFY(!window->btnSetCurrSize->isChecked());

        // At least the narrow picture's 430 pixels, and room for every control of the tool bar.
        QTRY_VERIFY(window->frameGeometry().width() >= 430);
        QTRY_VERIFY(window->seSpacingY->mapTo(window.get(), QPoint(window->seSpacingY->width(), 0)).x() <=
                    window->width());
        // 348 is the 315-pixel picture plus the 33-pixel button bar checked next.
        QTRY_COMPARE(window->centralWidget()->height(), 348);
        QCOMPARE(window->bvButtons->height(), 33);
        QCOMPARE(window->Graph->size(), QSize(420, 315));
        QVERIFY(window->close());
        QCOMPARE(prompt.Messages.size(), size_t(0));
    }

    void readsThePlugInFolderFromTheUserStore() {
        // Writes a settings file into the private config folder before the window is built, so the
        // window reads it on construction.
        QVERIFY(QDir().mkpath(configFolder_.path() + "/Tessard"));
        QFile store(configFolder_.path() + "/Tessard/UserStore.ini");
        QVERIFY(store.open(QIODevice::WriteOnly));
        store.write("[Software\\Quillimo\\Susie\\Plug-in]\nPath=/opt/susie/\n");
        store.close();
        TScriptedPrompt prompt;
        TfmMain window(prompt, {});
        QCOMPARE(window.SpiDir(), QString("/opt/susie/"));
        // Removed so that later tests again see the default plug-in folder beside the program.
        QVERIFY(store.remove());
    }

    void menusHoldEveryItemInOrder() {
        TScriptedPrompt prompt;
        TfmMain window(prompt, {});
        const QList<QAction*> top = window.menuBar()->actions();
        // Exactly four top-level menus, checked below in order together with their titles.
        QCOMPARE(top.size(), 4);
        const std::pair<QMenu*, const char*> titles[] = {{window.mnFile, "ﾌｧｲﾙ(&F)"},
                                                         {window.mnEdit, "編集(&E)"},
                                                         {window.mnOtherSoft, "外部ソフト(&O)"},
                                                         {window.mnView, "表示(&V)"}};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(top[i]->menu(), titles[i].first);
            QCOMPARE(titles[i].first->title(), QString(titles[i].second));
        }
        QCOMPARE(ItemNames(window.mnFile), QStringList({"mnOpen", "mnRecent", "mnSusie", "-", "mnSave",
                                                        "mnSaveAs", "mnExportCells", "-", "mnEnd"}));
        QCOMPARE(ItemNames(window.mnEdit),
                 QStringList({"mnUndo", "mnRedo", "-", "mnCut", "mnCopy", "mnPaste", "mnPasteActualSize",
                              "mnClearSelect", "mnResize", "-", "mnCopyToFile", "mnPasteFromFile"}));
        QCOMPARE(ItemNames(window.mnOtherSoft),
                 QStringList({"mnSoftRegist", "-", "mnSoft0", "mnSoft1", "mnSoft2", "mnSoft3", "mnSoft4"}));
        QCOMPARE(ItemNames(window.mnView),
                 QStringList({"mnBig", "mnSmall", "mnZoomNormal", "mnFitWhole", "mnShowGrid", "mnDetectGrid",
                              "mnAnimationPreview", "-", "mnAbout"}));
        QCOMPARE(ItemNames(window.PopMenu),
                 QStringList({"mnUndo", "mnRedo", "-", "mnCut", "mnCopy", "mnPaste", "mnPasteActualSize", "-",
                              "mnCopyToFile", "mnPasteFromFile", "-", "mnpSoft0", "mnpSoft1", "mnpSoft2",
                              "mnpSoft3", "mnpSoft4"}));
        // Its edit items are the edit menu's own actions, so the two never disagree.
        for (QAction* item : window.PopMenu->actions()) {
            // Separators and the pop-up's own program items (mnpSoft) are skipped. The program
            // items are separate actions from the mnSoft ones.
            if (!item->isSeparator() && !item->objectName().startsWith("mnpSoft")) {
                QVERIFY2(window.mnEdit->actions().contains(item), qPrintable(item->objectName()));
            }
        }

        struct Item {
            const char* name;
            const char* caption;
            const char* shortcut;
            int tag;
        };
        // Each row gives an action's object name, caption, shortcut text (empty for none) and the
        // integer in its data. Cut carries 1, and the fifth program slot carries its index 4.
        const Item items[] = {
            {"mnOpen", "開く(&O)...", "Ctrl+O", 0},
            {"mnSusie", "Plug-in 設定(&S)...", "", 0},
            {"mnSave", "上書き保存(&S)", "Ctrl+S", 0},
            {"mnSaveAs", "名前をつけて保存(&A)...", "Ctrl+Shift+S", 0},
            {"mnExportCells", "すべてのセルを書き出す(&E)...", "", 0},
            {"mnEnd", "終了(&X)", "Ctrl+Q", 0},
            {"mnUndo", "元に戻す(&U)", "Ctrl+Z", 0},
            {"mnRedo", "やり直し(&R)", "Ctrl+Y", 0},
            {"mnCut", "切り取り(&T)", "Ctrl+X", 1},
            {"mnCopy", "ｺﾋﾟｰ(&C)", "Ctrl+C", 0},
            {"mnPaste", "貼り付け(&P)", "Ctrl+V", 0},
            {"mnPasteActualSize", "等倍で貼り付け(&1)", "Ctrl+Shift+V", 0},
            {"mnClearSelect", "選択の解除(&S)", "Ctrl+L", 0},
            {"mnResize", "ｷｬﾝﾊﾞｽのｻｲｽﾞ(&A)...", "Ctrl+E", 0},
            {"mnCopyToFile", "ﾌｧｲﾙへｺﾋﾟｰ(&O)...", "", 0},
            {"mnPasteFromFile", "ﾌｧｲﾙから貼り付け(&F)...", "", 0},
            {"mnSoftRegist", "登録(&R)", "", 0},
            {"mnSoft0", "&1 未登録", "", 0},
            {"mnpSoft0", "&1 未登録", "", 0},
            {"mnSoft4", "&5 未登録", "", 4},
            {"mnpSoft4", "&5 未登録", "", 4},
            {"mnBig", "拡大(&B)", "Ctrl++", 0},
            {"mnSmall", "縮小(&S)", "Ctrl+-", 0},
            {"mnZoomNormal", "標準に戻す(&N)", "Ctrl+0", 0},
            {"mnFitWhole", "全体を表示(&W)", "Ctrl+9", 0},
            {"mnShowGrid", "グリッド表示(&G)", "Ctrl+G", 0},
            {"mnDetectGrid", "グリッドを検出(&D)", "Ctrl+D", 0},
            {"mnAbout", "バージョン情報(&A)", "", 0},
        };
        for (const Item& item : items) {
            const auto* action = window.findChild<QAction*>(item.name);
            QVERIFY2(action, item.name);
            QCOMPARE(action->text(), QString(item.caption));
            QCOMPARE(action->shortcut().toString(), QString(item.shortcut));
            QCOMPARE(action->data().toInt(), item.tag);
        }
        // An unregistered slot has a disabled menu item whose tooltip is the "*.exe" placeholder,
        // and a pop-up item that is not visible.
        for (int slot = 0; slot < TfmMain::kExternalProgramSlots; ++slot) {
            QVERIFY(!window.mnSoft[size_t(slot)]->isEnabled());
            QCOMPARE(window.mnSoft[size_t(slot)]->toolTip(), QString("*.exe"));
            QVERIFY(!window.mnpSoft[size_t(slot)]->isVisible());
        }

        struct Control {
            const char* name;
            const char* hint;
        };
        const Control controls[] = {
            {"btnOpen", "開く"}, {"btnBig", "ズームイン"}, {"btnSmall", "ズームアウト"}};
        for (const Control& control : controls) {
            const auto* button = window.findChild<QToolButton*>(control.name);
            QVERIFY2(button, control.name);
            QCOMPARE(button->toolTip(), QString(control.hint));
        }
        QCOMPARE(window.findChild<QLabel*>("Label1")->text(), QString("×"));
        QCOMPARE(window.findChild<QLabel*>("Label2")->text(), QString("微調整"));
        QCOMPARE(window.btnSetCurrSize->text(), QString("サイズ固定"));
        QVERIFY(window.btnSetCurrSize->isCheckable());
        QVERIFY(window.findChild<QScrollArea*>("ScrollBox1"));
        QVERIFY(window.findChild<TGraphView*>("Graph"));
        // Without plug-ins: every picture, BMP, PNG, every file.
        QCOMPARE(window.dlgOpen.Filter,
                 QString("画像ﾌｧｲﾙ (*.bmp, *.png)|*.bmp;*.png|ビットマップ (*.bmp)|*.bmp|"
                         "PNG 画像 (*.png)|*.png|すべてのファイル (*)|*"));
        QCOMPARE(window.dlgSave.Filter, QString("ビットマップ (*.bmp)|*.bmp|PNG 画像 (*.png)|*.png"));
        QCOMPARE(window.dlgSave.DefaultExt, QString("bmp"));
        QCOMPARE(window.dlgOpenSpi.Filter, QString("Susie Plug-in|*.spi"));
        QCOMPARE(window.dlgOpenSpi.Title, QString("Susie Plug-in ファイルを一つ選択してください。"));
    }

    void mouseSelectsCellsOnTheGrid() {
        struct Case {
            const char* name;
            float zoomExp;
            int offsetX;
            bool fixedSize;
            TSelection before;
            std::vector<TMouseStep> steps;
            TSelection expected;
        };
        // The no-selection state, with the default 32 x 32 size kept.
        const TSelection none{-1, -1, 32, 32};
        // clang-format off
        const Case cases[] = {
            {"click", 0, 0, false, none, Drag(Qt::LeftButton, {40, 70}, {40, 70}), {32, 64, 32, 32}},
            {"drag right", 0, 0, false, none, Drag(Qt::LeftButton, {40, 70}, {100, 70}), {32, 64, 96, 32}},
            {"drag left leaves the anchor cell out", 0, 0, false, none, Drag(Qt::LeftButton, {40, 70}, {5, 70}),
             {0, 64, 32, 32}},
            {"drag up and right", 0, 0, false, none, Drag(Qt::LeftButton, {40, 70}, {70, 5}), {32, 0, 64, 64}},
            {"drag past the left edge", 0, 0, false, none, Drag(Qt::LeftButton, {40, 70}, {-40, 70}),
             {-32, 64, 64, 32}},
            {"click at scale 2", 1, 0, false, none, Drag(Qt::LeftButton, {40, 70}, {40, 70}), {0, 32, 32, 32}},
            {"drag at scale 1/sqrt2", -0.5f, 0, false, none, Drag(Qt::LeftButton, {30, 30}, {100, 30}),
             {32, 32, 128, 32}},
            {"offset: x 0 snaps to it", 0, 10, false, none, Drag(Qt::LeftButton, {0, 5}, {0, 5}), {10, 0, 32, 32}},
            {"offset: x 41 snaps to it", 0, 10, false, none, Drag(Qt::LeftButton, {41, 5}, {41, 5}), {10, 0, 32, 32}},
            {"offset: x 42 is the next cell", 0, 10, false, none, Drag(Qt::LeftButton, {42, 5}, {42, 5}),
             {42, 0, 32, 32}},
            {"fixed size moves to the clicked cell", 0, 0, true, {0, 0, 64, 64},
             Drag(Qt::LeftButton, {150, 100}, {150, 100}), {128, 96, 64, 64}},
            {"fixed size drags cell by cell", 0, 0, true, {0, 0, 64, 64}, Drag(Qt::LeftButton, {10, 10}, {75, 40}),
             {64, 32, 64, 64}},
            {"right click inside keeps it", 0, 0, false, {32, 32, 64, 64}, Drag(Qt::RightButton, {96, 96}, {96, 96}),
             {32, 32, 64, 64}},
            {"right click on the far edge keeps it", 0, 0, false, {32, 32, 64, 64},
             Drag(Qt::RightButton, {32, 96}, {32, 96}), {32, 32, 64, 64}},
            {"right click outside selects a cell", 0, 0, false, {32, 32, 64, 64},
             Drag(Qt::RightButton, {200, 10}, {200, 10}), {192, 0, 32, 32}},
            {"right click without a selection inside the kept size", 0, 0, false, none,
             Drag(Qt::RightButton, {10, 10}, {10, 10}), none},
            {"left click inside starts anew", 0, 0, false, {32, 32, 64, 64}, Drag(Qt::LeftButton, {40, 40}, {40, 40}),
             {32, 32, 32, 32}},
        };
        // clang-format on
        for (const Case& c : cases) {
            // A new window for each case, so zoom, offset, fixed size and selection start from
            // known values.
            TScriptedPrompt prompt;
            auto window = ShowMainWindow(prompt);
            QVERIFY(window);
            window->Document().SetZoomExp(c.zoomExp);
            window->seX->setValue(c.offsetX);
            window->btnSetCurrSize->setChecked(c.fixedSize);
            window->Document().Select(
                Rect(c.before.X, c.before.Y, c.before.X + c.before.Wd, c.before.Y + c.before.Ht));
            // Refreshes the view after the state changes above, before any mouse event.
            window->UpdateView(true);
            Play(*window, c.steps);
            QVERIFY2(SelectionOf(*window) == c.expected,
                     qPrintable(QString("%1: %2").arg(c.name, Describe(SelectionOf(*window)))));
            // A release must always end the drag state.
            QVERIFY(!window->Document().Dragging());
            // Exactly the selection's outline is on the view (none without a selection).
            const double s = DisplayScale(c.zoomExp);
            std::vector<TOutline> expectedOutlines;
            // X -1 means no selection, and then no outline at all is expected.
            if (c.expected.X != -1) {
                expectedOutlines.push_back(
                    {PictureToDisplay(c.expected.X, s), PictureToDisplay(c.expected.Y, s),
                     PictureToDisplay(c.expected.Wd, s), PictureToDisplay(c.expected.Ht, s)});
            }
            QVERIFY2(window->Graph->Outlines() == expectedOutlines, c.name);
        }
    }

    void outlineAtScaleTwoIsDrawnInDisplayPixels() {
        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        // Two zoom-in steps of 0.5 each reach exponent 1, that is, scale 2.
        window->mnBigClick();
        window->mnBigClick();
        QCOMPARE(window->Document().ZoomExp(), 1.0f);
        Play(*window, Drag(Qt::LeftButton, {40, 70}, {40, 70}));
        // Display (40,70) is picture (20,35), which is the cell at (0,32). At scale 2 its outline
        // is drawn at (0,64) with size 64 x 64.
        QCOMPARE(window->Graph->Outlines(), (std::vector<TOutline>{{0, 64, 64, 64}}));
    }

    void paintedViewIsTheDisplayPicture() {
        // Whole and half exponents in both directions, so the fractional scales 2^0.5 and 2^-1.5
        // are covered.
        const float zoomExps[] = {0, 0.5f, 1, 1.5f, -0.5f, -1.5f};
        for (TPixelFormat format : {pf24bit, pf8bit, pf16bit}) {
            for (float zoomExp : zoomExps) {
                TScriptedPrompt prompt;
                auto window = ShowMainWindow(prompt);
                QVERIFY(window);
                window->Document().Open(TPicture(PatternPicture(37, 23, format)), std::string());
                window->Document().SetCellSize(5, 4);
                window->Document().Select(Rect(10, 4, 10 + 15, 4 + 8));
                window->Document().SetZoomExp(zoomExp);
                window->UpdateView(true);
                const double s = DisplayScale(zoomExp);
                // The view size is truncated. At s = 2 it is 74 x 46; at s = 2^-1.5 (about 0.354)
                // it is trunc(13.08) x trunc(8.13), that is, 13 x 8.
                const QSize size(int(std::trunc(37 * s)), int(std::trunc(23 * s)));
                QCOMPARE(window->Graph->size(), size);
                const std::vector<TOutline> outline{{PictureToDisplay(10, s), PictureToDisplay(4, s),
                                                     PictureToDisplay(15, s), PictureToDisplay(8, s)}};
                // Converted to RGB32 to match the format ExpectedDisplay builds, so QCOMPARE
                // compares pixels and not formats.
                const QImage painted = window->Graph->grab().toImage().convertToFormat(QImage::Format_RGB32);
                QCOMPARE(painted, ExpectedDisplay(window->Document().Bmp(), s, size, outline));
            }
        }
    }

    void dragRepaintsOnlyTheOldAndNewOutline() {
        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        // The press selects the 32 x 32 cell at (32,32). The short wait lets the paint it causes
        // pass before recording starts.
        QTest::mousePress(window->Graph, Qt::LeftButton, {}, {40, 40});
        QTest::qWait(50);
        TPaintRecorder recorder;
        window->Graph->installEventFilter(&recorder);
        // The move widens the selection to the cells up to (100,100), that is, (32,32) with size
        // 96 x 96.
        QTest::mouseMove(window->Graph, {100, 100});
        QTRY_VERIFY(!recorder.Painted.isEmpty());
        QRegion outlines;
        for (const TOutline& o : std::vector<TOutline>{{32, 32, 32, 32}, {32, 32, 96, 96}}) {
            for (const TDisplayRect& r : OutlineSegments(o.X, o.Y, o.W, o.H)) {
                outlines += QRect(int(r.Left), int(r.Top), int(r.Right - r.Left), int(r.Bottom - r.Top));
            }
        }
        // Everything painted must lie inside the segments of the old outline and the new one, so
        // nothing outside them was repainted.
        QCOMPARE(recorder.Painted - outlines, QRegion());
        QTest::mouseRelease(window->Graph, Qt::LeftButton, {}, {100, 100});
        window->Graph->removeEventFilter(&recorder);
    }

    void zoomRoundTripRestoresTheView() {
        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        Play(*window, Drag(Qt::LeftButton, {40, 70}, {40, 70}));
        const std::vector<TOutline> outlineAtOne = window->Graph->Outlines();
        // One step in gives scale 2^0.5: 420 x 1.414 is about 593.97 and 315 x 1.414 is about
        // 445.5, truncated to 593 x 445.
        window->btnBig->click();
        QCOMPARE(window->Graph->size(), QSize(593, 445));
        for (int i = 0; i < 4; ++i) {
            window->mnBigClick();
        }
        // Five steps of 0.5 in total reach 2.5, and five steps out return exactly to 0.
        QCOMPARE(window->Document().ZoomExp(), 2.5f);
        for (int i = 0; i < 5; ++i) {
            window->mnSmallClick();
        }
        QCOMPARE(window->Document().ZoomExp(), 0.0f);
        QCOMPARE(window->Graph->size(), QSize(420, 315));
        QCOMPARE(window->Graph->Outlines(), outlineAtOne);

        // Far out the display picture is empty; back in, it is whole again.
        for (int i = 0; i < 24; ++i) {
            window->btnSmall->click();
        }
        QCOMPARE(window->Graph->size(), QSize(0, 0));
        window->mnZoomNormalClick();
        QCOMPARE(window->Document().ZoomExp(), 0.0f);
        QCOMPARE(window->Graph->size(), QSize(420, 315));
        // Zooming, even to an empty view, does not change the selection.
        QCOMPARE(SelectionOf(*window), (TSelection{32, 64, 32, 32}));
    }

    void zoomStopsWhereTheViewCannotReach() {
        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        // A 1 x 4096 picture reaches the limit on view height after only a few steps.
        ResizeCanvas(*window, 1, 4096);
        window->Document().SetZoomExp(11);
        window->UpdateView(true);
        window->mnBigClick();
        QCOMPARE(window->Document().ZoomExp(), 11.5f);
        // At 11.5 the height is 4096 x 2^11.5, about 11.86 million pixels. The next step, 12,
        // would give 4096 x 4096 (about 16.8 million) and is refused.
        QCOMPARE(window->Graph->height(), int(std::trunc(4096 * std::exp2(11.5))));
        window->mnBigClick();
        QCOMPARE(window->Document().ZoomExp(), 11.5f);
        window->mnSmallClick();
        QCOMPARE(window->Document().ZoomExp(), 11.0f);
        // A larger picture arriving at a high zoom is shown at the nearest zoom that fits.
        ResizeCanvas(*window, 2, 8192);
        window->UpdateView(true);
        // At 11, an 8192-high picture would be about 16.8 million pixels high, like the refused
        // step above. The zoom falls to 10.5, which again gives about 11.86 million.
        QCOMPARE(window->Document().ZoomExp(), 10.5f);
    }

    void zoomCommandsAreOfferedOnlyWhereTheViewReaches() {
        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        // Zoom in and zoom out, each as menu item and tool button.
        const auto offered = [&] {
            // Order: zoom in as menu item, as tool button, then zoom out as menu item, as tool
            // button.
            return std::tuple(window->mnBig->isEnabled(), window->btnBig->isEnabled(),
                              window->mnSmall->isEnabled(), window->btnSmall->isEnabled());
        };
        QCOMPARE(offered(), std::tuple(true, true, true, true));
        window->Document().Open(TPicture(TBitmap(1, 4096, pf24bit)), std::string());
        window->Document().SetZoomExp(11);
        window->UpdateView(true);
        QCOMPARE(offered(), std::tuple(true, true, true, true));
        window->btnBig->click();
        QCOMPARE(window->Document().ZoomExp(), 11.5f);
        // At the highest reachable zoom, only zoom in is turned off, on both the menu item and the
        // button.
        QCOMPARE(offered(), std::tuple(false, false, true, true));
        window->mnZoomNormalClick();
        int stepsOut = 0;
        // Relies on zoom out being disabled at its lower limit. Starting from 0, 64 steps of 0.5
        // reach -32.
        while (window->btnSmall->isEnabled()) {
            window->btnSmall->click();
            ++stepsOut;
        }
        QCOMPARE(window->Document().ZoomExp(), -32.0f);
        QCOMPARE(offered(), std::tuple(true, true, false, false));
        for (int i = 0; i < stepsOut; ++i) {
            // The same number of steps back in, this time through the menu action, must land
            // exactly on 0 with the full 1 x 4096 view.
            window->mnBig->trigger();
        }
        QCOMPARE(window->Document().ZoomExp(), 0.0f);
        QCOMPARE(window->Graph->size(), QSize(1, 4096));
    }

    void zoomingKeepsThePictureAtTheMiddleOfTheView() {
        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        window->Document().Open(TPicture(PatternPicture(2400, 2000)), std::string());
        window->UpdateView(true);
        QScrollBar* across = window->ScrollBox1->horizontalScrollBar();
        QScrollBar* down = window->ScrollBox1->verticalScrollBar();
        across->setValue(500);
        down->setValue(400);
        // The picture coordinate under the centre of the viewport: the scroll position plus half
        // the viewport, divided by the scale.
        const auto middle = [&] {
            const QSize view = window->ScrollBox1->viewport()->size();
            const double s = DisplayScale(window->Document().ZoomExp());
            return QPointF((across->value() + view.width() / 2.0) / s,
                           (down->value() + view.height() / 2.0) / s);
        };
        const QPointF before = middle();
        for (QAction* zoom :
             {window->mnBig, window->mnBig, window->mnSmall, window->mnSmall, window->mnSmall}) {
            zoom->trigger();
            const QPointF after = middle();
            // The tolerance is one display pixel expressed in picture pixels, since the scroll
            // position can only be placed to the display pixel.
            const double pixel = 1 / DisplayScale(window->Document().ZoomExp());
            QVERIFY2(std::abs(after.x() - before.x()) <= pixel && std::abs(after.y() - before.y()) <= pixel,
                     qPrintable(QString("%1,%2 became %3,%4 at zoom %5")
                                    .arg(before.x())
                                    .arg(before.y())
                                    .arg(after.x())
                                    .arg(after.y())
                                    .arg(window->Document().ZoomExp())));
        }
    }

    // Every command is offered; an item is disabled only where it cannot act (an unregistered program
    // slot, cut without a selection), and then its shortcut does nothing either.
    void itemsAreOfferedWhereTheirCommandsCanAct() {
        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        window->mnEditClick();
        for (const char* name : {"mnCut", "mnSoft0", "mnSoft4"}) {
            QVERIFY2(!window->findChild<QAction*>(name)->isEnabled(), name);
        }
        for (const char* name :
             {"mnOpen", "mnSave", "mnSaveAs", "mnEnd", "mnCopy", "mnCopyToFile", "mnPasteFromFile",
              "mnResize", "mnBig", "mnSmall", "mnZoomNormal", "mnAbout", "mnSoftRegist", "mnSusie"}) {
            QVERIFY2(window->findChild<QAction*>(name)->isEnabled(), name);
        }
        int cuts = 0;
        // Counts how many times cut really fires, so the disabled shortcut can be told apart from
        // an enabled one.
        connect(window->mnCut, &QAction::triggered, [&] { ++cuts; });
        // The window must be active for its keyboard shortcuts to reach the actions.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // With no selection, cut is disabled and its shortcut must not fire.
        QTest::keyClick(window->Graph, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(cuts, 0);
        Play(*window, Drag(Qt::LeftButton, {40, 70}, {40, 70}));
        QTest::keyClick(window->Graph, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(cuts, 1);
        // The clear-selection shortcut removes the selection, which leaves X at -1.
        QTest::keyClick(window->Graph, Qt::Key_L, Qt::ControlModifier);
        QCOMPARE(window->Document().SelX(), -1);
    }

    void offsetEditWithoutANumberReadsAsZero() {
        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        window->seX->setValue(5);
        // With offset 5, cells start at 5, 37, 69, ..., so the click at x 70 selects the cell at
        // 69.
        Play(*window, Drag(Qt::LeftButton, {70, 40}, {70, 40}));
        QCOMPARE(window->Document().SelX(), 69);
        for (const char* text : {"", "-"}) {
            window->seX->setFocus();
            window->seX->selectAll();
            // Erasing the text and typing "" or "-" leaves no number. The value reads as 0 and the
            // selection moves back to the cell at 64.
            QTest::keyClick(window->seX, Qt::Key_Backspace);
            QTest::keyClicks(window->seX, text);
            QCOMPARE(window->seX->value(), 0);
            QCOMPARE(window->Document().SelX(), 64);
            // On Return the edit shows "0" in place of the text it could not read.
            QTest::keyClick(window->seX, Qt::Key_Return);
            QCOMPARE(window->seX->text(), QString("0"));
            window->seX->setValue(5);
            QCOMPARE(window->Document().SelX(), 69);
        }
    }

    void cellSizeEditsSetTheGrid() {
        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        // A 200 x 100 canvas, so "/n" divides 200 for width and 100 for height.
        ResizeCanvas(*window, 200, 100);
        window->UpdateView(true);
        struct Step {
            QLineEdit* edit;
            const char* text;
            int cellWd, cellHt;
        };
        // "/4" gives 200 / 4 = 50. "/0", "abc", "0" and "-4" change nothing. An empty edit takes
        // the other edit's value, so the empty edWd becomes 32 and, after "/5" gives 100 / 5 = 20
        // for height, edWd follows with 20.
        const Step steps[] = {
            {window->edWd, "/4", 50, 32}, {window->edWd, "/0", 50, 32}, {window->edWd, "abc", 50, 32},
            {window->edWd, "0", 50, 32},  {window->edWd, "-4", 50, 32}, {window->edWd, "", 32, 32},
            {window->edHt, "/5", 20, 20},  // an empty edWd follows edHt
            {window->edWd, "/", 20, 20},  {window->edWd, "16", 16, 20}, {window->edHt, "", 16, 16},
            {window->edWd, "24", 24, 24},  // an empty edHt follows edWd
        };
        for (const Step& step : steps) {
            step.edit->setText(step.text);
            QVERIFY2(window->Document().CellWd() == step.cellWd && window->Document().CellHt() == step.cellHt,
                     step.text);
            // While the fixed-size button is up, the selection size follows every cell-size
            // change.
            QCOMPARE(window->Document().SelWd(), step.cellWd);
            QCOMPARE(window->Document().SelHt(), step.cellHt);
        }
        // With the fixed-size button down the selection keeps its size.
        window->btnSetCurrSize->setChecked(true);
        window->edHt->setText("8");
        QCOMPARE(window->Document().CellHt(), 8);
        // The cell height becomes 8 while the selection keeps its earlier height of 24.
        QCOMPARE(window->Document().SelHt(), 24);
    }

    void offsetEditsMoveTheSelectionToTheNearestCell() {
        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        window->seX->setValue(5);  // no selection: nothing moves
        QCOMPARE(window->Document().SelX(), -1);
        window->seX->setValue(0);
        // Offset 0, so the click at (70,40) lies in the cell at (64,32).
        Play(*window, Drag(Qt::LeftButton, {70, 40}, {70, 40}));
        QCOMPARE(SelectionOf(*window), (TSelection{64, 32, 32, 32}));
        window->seX->setValue(5);
        QCOMPARE(window->Document().SelX(), 69);
        window->seX->setValue(16);
        window->seY->setValue(16);
        // With both offsets at 16, cells start at 16, 48, 80, ..., so (90,90) lies in the cell at
        // (80,80).
        Play(*window, Drag(Qt::LeftButton, {90, 90}, {90, 90}));
        QCOMPARE(SelectionOf(*window), (TSelection{80, 80, 32, 32}));
        window->seX->setValue(0);
        // Back at offset 0, x 80 lies exactly halfway between the cells at 64 and 96, and the
        // selection moves to 96. The outline moves with it.
        QCOMPARE(SelectionOf(*window), (TSelection{96, 80, 32, 32}));
        QCOMPARE(window->Graph->Outlines(), (std::vector<TOutline>{{96, 80, 32, 32}}));
    }

    void clearSelectionReleasesTheFixedSizeButton() {
        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        // Hovering shows the button's tooltip, which gives the kept selection size.
        QTest::mouseMove(window->btnSetCurrSize, {3, 3});
        QTRY_COMPARE(window->btnSetCurrSize->toolTip(), QString("(32,32)"));
        Play(*window, Drag(Qt::LeftButton, {40, 70}, {40, 70}));
        window->btnSetCurrSize->setChecked(true);
        window->mnClearSelect->trigger();
        // Clearing leaves no selection; the kept size becomes the 420 x 315 picture size.
        QCOMPARE(SelectionOf(*window), (TSelection{-1, -1, 420, 315}));
        // Clearing the selection also releases the fixed-size button.
        QVERIFY(!window->btnSetCurrSize->isChecked());
        QVERIFY(window->Graph->Outlines().empty());
        QTest::mouseMove(window->btnSetCurrSize, {5, 5});
        QTRY_COMPARE(window->btnSetCurrSize->toolTip(), QString("(420,315)"));
    }

    void aboutBoxNamesTheProgramAndItsVersion() {
        TScriptedPrompt prompt;
        TfmMain window(prompt, {});
        window.mnAbout->trigger();
        QCOMPARE(prompt.Messages.size(), size_t(1));
        QCOMPARE(prompt.Messages[0].Caption, QString("バージョン情報"));
        // The message starts with the program name and the version the build defines, followed by
        // a line break.
        QVERIFY(prompt.Messages[0].Text.startsWith(QString("Tessard " TESSARD_VERSION "\n")));
    }

    void closingAsksOnlyWhenModified() {
        struct Case {
            const char* name;
            std::optional<TMessageAnswer> answer;
            // Empty means the dialog is cancelled; a path means the dialog answers with that file.
            std::optional<QString> saveAs;  // the save dialog's answer, when it is shown
            bool closes;
            bool written;
        };
        // The same file for every case, removed before each run, so its existence shows whether
        // this run wrote it.
        const QString target = workFolder_.filePath("closing.bmp");
        const Case cases[] = {
            {"cancel keeps the window", TMessageAnswer::Cancel, std::nullopt, false, false},
            {"no closes without writing", TMessageAnswer::No, std::nullopt, true, false},
            {"yes, then the save dialog cancelled, keeps the window", TMessageAnswer::Yes, QString(), false,
             false},
            {"yes saves and closes", TMessageAnswer::Yes, target, true, true},
        };
        for (const Case& c : cases) {
            QFile::remove(target);
            TScriptedPrompt prompt;
            auto window = ShowMainWindow(prompt);
            QVERIFY(window);
            // Pasting a black block marks the picture modified, so closing asks the question.
            PasteInto(*window, Rect(0, 0, 10, 10), SolidPicture(clBlack));
            // Only the first question has an answer queued. Any further unexpected prompt shows in
            // Unexpected.
            prompt.Answers.push_back(*c.answer);
            if (c.saveAs) {
                // An empty saveAs is queued as no file, which cancels the save dialog.
                prompt.Files.push_back(c.saveAs->isEmpty() ? std::nullopt : c.saveAs);
            }
            QVERIFY2(window->close() == c.closes, c.name);
            QVERIFY2(QFile::exists(target) == c.written, c.name);
            QCOMPARE(prompt.Unexpected, 0);
            // Closing never changes the pixels, whether it closes or not.
            QCOMPARE(window->Document().Bmp().Pixel(0, 0), clBlack);
            // Only a written file clears the modified flag.
            QCOMPARE(window->Document().Modified(), !c.written);
            if (c.saveAs) {
                // Whenever the save dialog is shown, it proposes the untitled default name with
                // the .bmp extension.
                QCOMPARE(prompt.Dialogs.at(0).FileName, QString("無題.bmp"));
            }
        }
    }

private:
    QTemporaryDir configFolder_;
    // Holds the file the closing test saves to; it is shared by that test's cases and removed
    // between them.
    QTemporaryDir workFolder_;
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
