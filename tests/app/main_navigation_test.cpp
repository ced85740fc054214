// Finding one's way in the window: the status bar, the title's mark of unsaved changes, zooming with
// the wheel and the keyboard around the pointer, fitting the whole picture, panning by hand, paste at
// actual size, and message boxes wide enough for their titles.
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QWheelEvent>
#include <cmath>

#include "AppTestSupport.h"
#include "EditTestSupport.h"
#include "GraphView.h"
#include "PictureClipboard.h"
#include "QtPrompt.h"
#include "ViewGeometry.h"

namespace {

// The picture point under a place of the viewport.
QPointF PicturePointAt(const TfmMain& window, QPoint inViewport) {
    // Converts a viewport position to a picture point by adding the scroll offset and dividing by
    // the display scale. For example, scroll 700 plus x 90 at scale 1 gives picture x 790.
    const double s = DisplayScale(window.Document().ZoomExp());
    return QPointF((window.ScrollBox1->horizontalScrollBar()->value() + inViewport.x()) / s,
                   (window.ScrollBox1->verticalScrollBar()->value() + inViewport.y()) / s);
}

void Wheel(TfmMain& window, QPoint inViewport, int turn, Qt::KeyboardModifiers modifiers) {
    QWidget* viewport = window.ScrollBox1->viewport();
    // The angle delta is (0, turn) with no pixel delta. By Qt's convention, 120 is one wheel
    // notch, and the sign picks the direction.
    QWheelEvent wheel(inViewport, viewport->mapToGlobal(inViewport), QPoint(), QPoint(0, turn), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    // The event is sent straight to the viewport, so it never passes through the window system or
    // the focus chain.
    QApplication::sendEvent(viewport, &wheel);
}

// Moves the pointer over the view to a place of the viewport, where the window system has it too.
void PointAt(TfmMain& window, QPoint inViewport) {
    // Moves the real pointer so that code reading QCursor::pos finds it there, and also sends the
    // view a move event at the same place, mapped from viewport to view coordinates.
    QCursor::setPos(window.ScrollBox1->viewport()->mapToGlobal(inViewport));
    QTest::mouseMove(window.Graph, window.Graph->mapFrom(window.ScrollBox1->viewport(), inViewport));
}

// Holds a selection as its left, top, width and height, with a defaulted == so that QCOMPARE can
// compare two of them.
struct TSelected {
    int X, Y, Wd, Ht;
    friend bool operator==(const TSelected&, const TSelected&) = default;
};

TSelected SelectionOf(const TfmMain& window) {
    const TDocument& d = window.Document();
    return {d.SelX(), d.SelY(), d.SelWd(), d.SelHt()};
}

// QTest finds this overload for failure messages, which then print a selection as "(x,y wxh)".
char* toString(const TSelected& s) {
    return QTest::toString(QString("(%1,%2 %3x%4)").arg(s.X).arg(s.Y).arg(s.Wd).arg(s.Ht));
}

QString Describe(QPointF p) { return QString("%1,%2").arg(p.x()).arg(p.y()); }

}  // namespace

class MainNavigationTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { UsePrivateConfigFolder(configFolder_); }

    void statusBarTellsPixelCellSelectionZoomAndPicture() {
        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        Show(*window, TPicture(PatternPicture(200, 150)));
        // cellWd and cellHt are the texts typed into the cell-size fields. A form like "/4"
        // divides the picture, so 200 / 4 and 150 / 3 both give 50-pixel cells.
        struct Case {
            const char* name;
            const char* cellWd;
            const char* cellHt;
            int offsetX;
            float zoomExp;
            QPoint display;
            const char* pointer;
            const char* cellSize;
            const char* zoom;
        };
        // The table implies 7 cells per row for 32-pixel cells on 200 pixels, so a partial column
        // counts. Cell 1,1 is then #8 (1·7+1) and 4,4 is #32. The zoom is shown as 2^exp: at -0.5,
        // 71% turns display 100 into picture 141. A point before the 8-pixel offset has no cell.
        const Case cases[] = {
            {"top-left", "32", "32", 0, 0, {1, 0}, "1, 0  セル 0, 0 (#0)", "セル 32 × 32", "100%"},
            {"second row", "32", "32", 0, 0, {40, 33}, "40, 33  セル 1, 1 (#8)", "セル 32 × 32", "100%"},
            {"zoomed in", "32", "32", 0, 1, {81, 67}, "40, 33  セル 1, 1 (#8)", "セル 32 × 32", "200%"},
            {"zoomed out a step",
             "32",
             "32",
             0,
             -0.5f,
             {100, 100},
             "141, 141  セル 4, 4 (#32)",
             "セル 32 × 32",
             "71%"},
            {"/4 columns of 50",
             "/4",
             "/3",
             0,
             0,
             {120, 99},
             "120, 99  セル 2, 1 (#6)",
             "セル 50 × 50",
             "100%"},
            {"in the margin before the offset", "16", "16", 8, 0, {5, 5}, "5, 5", "セル 16 × 16", "100%"},
        };
        for (const Case& c : cases) {
            window->edWd->setText(c.cellWd);
            window->edHt->setText(c.cellHt);
            window->seX->setValue(c.offsetX);
            window->Document().SetZoomExp(c.zoomExp);
            // Display coordinates are in the view, so at 200% display 81,67 becomes picture 40,33.
            QTest::mouseMove(window->Graph, c.display);
            QCOMPARE(window->sbPointer->text(), QString(c.pointer));
            QCOMPARE(window->sbCellSize->text(), QString(c.cellSize));
            QCOMPARE(window->sbZoom->text(), QString(c.zoom));
            QCOMPARE(window->sbPicture->text(), QString("200 × 150, RGB"));
        }
        // Leaving the view clears the pointer's text.
        QEvent leave(QEvent::Leave);
        // The Leave event is sent directly rather than by moving the pointer out of the view.
        QApplication::sendEvent(window->Graph, &leave);
        QCOMPARE(window->sbPointer->text(), QString());

        window->seX->setValue(0);
        window->edWd->setText("32");
        window->edHt->setText("32");
        window->Document().SetZoomExp(0);
        QCOMPARE(window->sbSelection->text(), QString("選択なし"));
        // With 32-pixel cells, x 40 falls in column 1 and 99 in column 3, and y 10 and 40 fall in
        // rows 0 and 1. The selection therefore snaps to 32,0 with size 96 x 64, which is 3 x 2
        // cells.
        QTest::mousePress(window->Graph, Qt::LeftButton, {}, QPoint(40, 10));
        QTest::mouseMove(window->Graph, QPoint(99, 40));
        QTest::mouseRelease(window->Graph, Qt::LeftButton, {}, QPoint(99, 40));
        QCOMPARE(window->sbSelection->text(), QString("選択 32, 0, 96 × 64 (3 × 2 セル)"));

        struct Kind {
            TPicture picture;
            const char* text;
        };
        // The text gives the size, then the pixel format, then a note for a separate alpha plane.
        const Kind kinds[] = {
            {AlphaPicture(960, 785), "960 × 785, RGBA"},
            {TPicture(PatternPicture(256, 256, pf8bit)), "256 × 256, 8 ビット パレット"},
            {TPicture(PatternPicture(16, 8, pf16bit)), "16 × 8, 16 ビット RGB"},
            {TPicture(PatternPicture(3, 2, pf4bit), NewAlphaPlane(3, 2, kAlphaTransparent)),
             "3 × 2, 4 ビット パレット, 透過あり"},
        };
        for (const Kind& kind : kinds) {
            Show(*window, kind.picture);
            QCOMPARE(window->sbPicture->text(), QString(kind.text));
        }
    }

    void titleMarksUnsavedChanges() {
        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        QCOMPARE(ShownTitle(*window), QString("Tessard"));
        CutRect(*window, Rect(0, 0, 8, 8));
        QCOMPARE(ShownTitle(*window), QString("Tessard*"));
        // Undoing the only edit returns to the clean state, so the star goes.
        window->Document().Undo();
        QCOMPARE(ShownTitle(*window), QString("Tessard"));
        NameDocument(*window, "/pictures/tiles.png");
        QCOMPARE(ShownTitle(*window), QString("tiles.png"));
        CutRect(*window, Rect(0, 0, 8, 8));
        QCOMPARE(ShownTitle(*window), QString("tiles.png*"));
        // Naming the document with the same path again removes the star, so naming makes the
        // current state the clean one.
        NameDocument(*window, "/pictures/tiles.png");
        QCOMPARE(ShownTitle(*window), QString("tiles.png"));
    }

    void wheelZoomKeepsThePointUnderThePointer() {
        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        Show(*window, TPicture(PatternPicture(2400, 2000)));
        // The view is scrolled into the middle of a large picture so that zooming around the point
        // has room on every side.
        window->ScrollBox1->horizontalScrollBar()->setValue(700);
        window->ScrollBox1->verticalScrollBar()->setValue(500);
        const QPoint at(90, 60);
        const QPointF before = PicturePointAt(*window, at);
        // Each wheel notch changes the zoom exponent by 0.5. The sign of each turn comes from
        // comparing the target step with the current exponent.
        const float steps[] = {0.5f, 1, 1.5f, 1, 0.5f, 0, -0.5f};
        for (float expected : steps) {
            const int turn = expected > window->Document().ZoomExp() ? 120 : -120;
            Wheel(*window, at, turn, Qt::ControlModifier);
            QCOMPARE(window->Document().ZoomExp(), expected);
            const QPointF after = PicturePointAt(*window, at);
            // The allowed drift is one picture pixel at the new scale. At exp 1.5 the scale is
            // about 2.83, so the limit is about 0.35; at -0.5 it is about 1.41.
            const double pixel = 1 / DisplayScale(expected);
            QVERIFY2(std::abs(after.x() - before.x()) <= pixel && std::abs(after.y() - before.y()) <= pixel,
                     qPrintable(Describe(before) + " became " + Describe(after)));
        }
        // Half notches (a touch pad) add up to a step.
        Wheel(*window, at, 60, Qt::ControlModifier);
        QCOMPARE(window->Document().ZoomExp(), -0.5f);
        Wheel(*window, at, 60, Qt::ControlModifier);
        QCOMPARE(window->Document().ZoomExp(), 0.0f);

        // Without Ctrl the wheel scrolls down, with Shift across; the zoom stays.
        QScrollBar* across = window->ScrollBox1->horizontalScrollBar();
        QScrollBar* down = window->ScrollBox1->verticalScrollBar();
        const int x = across->value();
        const int y = down->value();
        Wheel(*window, at, -120, Qt::NoModifier);
        QVERIFY(down->value() > y);
        QCOMPARE(across->value(), x);
        // A fine wheel's or touch pad's small steps scroll as far together as a notch does.
        const int notch = down->value() - y;
        for (int part = 0; part < 24; ++part) {
            Wheel(*window, at, -5, Qt::NoModifier);
        }
        QCOMPARE(down->value(), y + 2 * notch);
        // Shift sends the vertical wheel to the horizontal scroll bar.
        Wheel(*window, at, -120, Qt::ShiftModifier);
        QVERIFY(across->value() > x);
        QCOMPARE(window->Document().ZoomExp(), 0.0f);
    }

    void keyboardZoomKeepsThePointUnderThePointer() {
        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        Show(*window, TPicture(PatternPicture(2400, 2000)));
        window->activateWindow();
        // Activating the window and waiting for it ensures the key shortcuts reach it.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        window->ScrollBox1->horizontalScrollBar()->setValue(300);
        window->ScrollBox1->verticalScrollBar()->setValue(200);
        const QPoint at(50, 40);
        // The keyboard zoom centres on the pointer, so the pointer is placed first.
        PointAt(*window, at);
        const QPointF before = PicturePointAt(*window, at);
        struct Key {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            float zoomExp;
        };
        // Plus and Equal both zoom in by a half step, Minus zooms out by one, and 0 returns to
        // exponent 0. The last Minus shows that zooming out continues below actual size.
        const Key keys[] = {
            {Qt::Key_Plus, Qt::ControlModifier, 0.5f},   {Qt::Key_Equal, Qt::ControlModifier, 1},
            {Qt::Key_Minus, Qt::ControlModifier, 0.5f},  {Qt::Key_0, Qt::ControlModifier, 0},
            {Qt::Key_Minus, Qt::ControlModifier, -0.5f},
        };
        for (const Key& key : keys) {
            // The keys go to the window itself, unlike the wheel events, which go to the viewport.
            QTest::keyClick(window.get(), key.key, key.modifiers);
            QCOMPARE(window->Document().ZoomExp(), key.zoomExp);
            const QPointF after = PicturePointAt(*window, at);
            const double pixel = 1 / DisplayScale(key.zoomExp);
            QVERIFY2(std::abs(after.x() - before.x()) <= pixel && std::abs(after.y() - before.y()) <= pixel,
                     qPrintable(Describe(before) + " became " + Describe(after) + " at " +
                                QString::number(key.zoomExp)));
        }
    }

    // An 8192 x 8192 sheet is larger than the screen: the fit goes below every step the zoom-out
    // button would need to take one at a time, and the window shows all of it.
    void fitShowsAPictureLargerThanTheScreenWhole() {
        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        // The 8192 x 8192 sheet uses a 1-bit format.
        TBitmap sheet(8192, 8192, pf1bit);
        Show(*window, TPicture(sheet));
        window->mnFitWhole->trigger();
        const QSize screen = window->screen()->availableGeometry().size();
        const double s = DisplayScale(window->Document().ZoomExp());
        // The fitted height must fit within the screen's available height, and an exponent below
        // -2 means a scale under a quarter.
        QVERIFY2(8192 * s <= screen.height(), qPrintable(QString::number(window->Document().ZoomExp())));
        QVERIFY(window->Document().ZoomExp() < -2);
        // One step larger would not fit the screen any more.
        QVERIFY(8192 * DisplayScale(window->Document().ZoomExp() + kZoomStep) >
                screen.height() - window->bvButtons->height());
        // QTRY_VERIFY lets the layout settle; a viewport at least as large as the view means no
        // scrolling is needed.
        QTRY_VERIFY(window->ScrollBox1->viewport()->width() >= window->Graph->width());
        QTRY_VERIFY(window->ScrollBox1->viewport()->height() >= window->Graph->height());
        // The 1-pixel allowance covers rounding in the frame geometry.
        QVERIFY(window->frameGeometry().height() <= screen.height() + 1);
        QElapsedTimer painting;
        painting.start();
        // Grabbing paints the whole fitted view; the time is only logged, and only the size is
        // checked.
        const QPixmap shown = window->Graph->grab();
        qInfo("the fitted 8192 x 8192 sheet painted in %lld ms", qlonglong(painting.elapsed()));
        QCOMPARE(shown.size(), window->Graph->size());

        // A small picture is fitted by zooming in.
        Show(*window, TPicture(PatternPicture(16, 16)));
        window->mnFitWhole->trigger();
        // An exponent above 3 means each pixel of the 16 x 16 picture shows larger than 8 x 8.
        QVERIFY(window->Document().ZoomExp() > 3);
        QTRY_VERIFY(window->ScrollBox1->viewport()->height() >= window->Graph->height());
    }

    void panningLeavesTheSelectionAlone() {
        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        Show(*window, TPicture(PatternPicture(2400, 2000)));
        // Rect takes left, top, right and bottom, so this is the 32 x 32 selection at 64,32 that
        // is expected below.
        window->Document().Select(Rect(64, 32, 96, 64));
        QScrollBar* across = window->ScrollBox1->horizontalScrollBar();
        QScrollBar* down = window->ScrollBox1->verticalScrollBar();
        across->setValue(400);
        down->setValue(300);
        const TSelected selected{64, 32, 32, 32};

        // The middle button drags the picture along.
        QTest::mousePress(window->Graph, Qt::MiddleButton, {}, QPoint(600, 500));
        QTest::mouseMove(window->Graph, QPoint(550, 420));
        QTest::mouseRelease(window->Graph, Qt::MiddleButton, {}, QPoint(550, 420));
        QCOMPARE(across->value(), 450);
        QCOMPARE(down->value(), 380);
        // The picture point grabbed stays under the pointer.
        QVERIFY2(window->sbPointer->text().startsWith("600, 500 "), qPrintable(window->sbPointer->text()));
        QCOMPARE(SelectionOf(*window), selected);
        QVERIFY(!window->Document().Dragging());

        // So does the left one while Space is held.
        window->Graph->setFocus();
        // While Space is held the view shows an open hand. The left drag of +30,+10 then scrolls
        // back to 420,370.
        QTest::keyPress(window->Graph, Qt::Key_Space);
        QCOMPARE(window->Graph->cursor().shape(), Qt::OpenHandCursor);
        QTest::mousePress(window->Graph, Qt::LeftButton, {}, QPoint(800, 700));
        QTest::mouseMove(window->Graph, QPoint(830, 710));
        QTest::mouseRelease(window->Graph, Qt::LeftButton, {}, QPoint(830, 710));
        QTest::keyRelease(window->Graph, Qt::Key_Space);
        QCOMPARE(across->value(), 420);
        QCOMPARE(down->value(), 370);
        QCOMPARE(SelectionOf(*window), selected);
        QCOMPARE(window->Graph->cursor().shape(), Qt::ArrowCursor);

        // Without Space the left button selects again.
        QTest::mouseClick(window->Graph, Qt::LeftButton, {}, QPoint(800, 700));
        QCOMPARE(SelectionOf(*window), (TSelected{800, 672, 32, 32}));

        // The middle button pressed while a selection is dragged pans nothing, and the drag ends when
        // the left button lets go, before the middle one.
        QTest::mousePress(window->Graph, Qt::LeftButton, {}, QPoint(800, 700));
        QTest::mousePress(window->Graph, Qt::MiddleButton, {}, QPoint(820, 700));
        QTest::mouseMove(window->Graph, QPoint(760, 650));
        QTest::mouseRelease(window->Graph, Qt::LeftButton, {}, QPoint(760, 650));
        QTest::mouseRelease(window->Graph, Qt::MiddleButton, {}, QPoint(760, 650));
        QVERIFY(!window->Document().Dragging());
        QCOMPARE(across->value(), 420);
        QCOMPARE(down->value(), 370);
    }

    void pasteAtActualSizeIsClippedKeepsAlphaAndIsOneStep() {
        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        const TPicture start = Plain(40, 30, RGBColor(10, 20, 30));
        const TPicture piece = AlphaPicture(12, 9);
        struct Case {
            const char* name;
            std::optional<TRect> selection;
            int x, y;
        };
        const Case cases[] = {
            {"no selection: the picture's top-left", std::nullopt, 0, 0},
            {"the selection's top-left, past the edges", Rect(32, 24, 40, 30), 32, 24},
        };
        for (const Case& c : cases) {
            Show(*window, start);
            if (c.selection) {
                window->Document().Select(*c.selection);
            }
            PutPictureOnClipboard(piece);
            // Opening the edit menu updates the paste items from the clipboard's contents.
            window->mnEditClick();
            QVERIFY(window->mnPasteActualSize->isEnabled());
            window->mnPasteActualSize->trigger();
            const TPicture& now = window->Document().Current();
            QCOMPARE(now.Width(), 40);
            QCOMPARE(now.Height(), 30);
            QVERIFY(now.HasAlpha());
            for (int y = 0; y < 30; ++y) {
                for (int x = 0; x < 40; ++x) {
                    // Inside the piece's rectangle the expected pixel comes from the piece, and
                    // everywhere else it comes from the starting picture.
                    const bool covered = x >= c.x && x < c.x + 12 && y >= c.y && y < c.y + 9;
                    const TSeen seen = covered ? SeenAt(piece, x - c.x, y - c.y) : SeenAt(start, x, y);
                    QVERIFY2(SeenAt(now, x, y) == seen,
                             qPrintable(QString("%1 at %2,%3").arg(c.name).arg(x).arg(y)));
                }
            }
            QVERIFY(window->Document().Modified());
            QCOMPARE(ShownTitle(*window), QString("Tessard*"));
            window->mnEditClick();
            // A single undo restores a clean picture with nothing left to undo, so the paste was
            // one step.
            window->mnUndo->trigger();
            QVERIFY(!window->Document().Modified());
            QVERIFY(!window->Document().CanUndo());
        }
        // Offered where paste is, in the pop-up menu too.
        QVERIFY(PopupItem(*window, "mnPasteActualSize") == window->mnPasteActualSize);
        QGuiApplication::clipboard()->clear();
        window->mnEditClick();
        QVERIFY(!window->mnPaste->isEnabled());
        QVERIFY(!window->mnPasteActualSize->isEnabled());
        // The stretching paste still stretches.
        Show(*window, start);
        // The 24 x 18 selection is twice the piece's size. Stretching the piece to fill it puts
        // the piece's corner 11,8 at 23,17.
        window->Document().Select(Rect(0, 0, 24, 18));
        PutPictureOnClipboard(piece);
        window->mnEditClick();
        window->mnPaste->trigger();
        QVERIFY(SeenAt(window->Document().Current(), 23, 17) == SeenAt(piece, 11, 8));
    }

    void aboutBoxTellsWhatTessardIsAndWhereItsSettingsAre() {
        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        window->mnAbout->trigger();
        QCOMPARE(prompt.Messages.size(), size_t(1));
        const QString text = prompt.Messages[0].Text;
        // The version is joined to the string by literal concatenation, so TESSARD_VERSION must be
        // a string literal.
        QVERIFY2(text.startsWith("Tessard " TESSARD_VERSION "\n"), qPrintable(text));
        QVERIFY2(text.contains("スプライト"), qPrintable(text));
        QVERIFY2(text.endsWith("設定ファイル: " + window->ExeDir() + "Tessard.ini"), qPrintable(text));
    }

    void messageBoxesAreWideEnoughForTheirTitles() {
        for (const QString& title :
             {QString("About Tessard"), QString("Plug-in Folder Set"), QString("バージョン情報")}) {
            int width = 0;
            // The single shot runs once the box's own event loop is going. It waits for the modal
            // box, records its width and accepts it so that Message returns.
            QTimer::singleShot(0, [&] {
                QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                QVERIFY(box);
                width = box->width();
                box->accept();
            });
            TQtPrompt prompt;
            // The real prompt is used instead of the scripted one, so the width measured is that
            // of an actual message box.
            prompt.Message(nullptr, title, "1.0", TMessageButtons::Ok, TMessageIcon::None);
            QFont bold = QApplication::font();
            bold.setBold(true);
            // The box must be at least the bold title's advance plus 100 pixels wide, so that the
            // title is not cut off.
            QVERIFY2(width >= QFontMetrics(bold).horizontalAdvance(title) + 100,
                     qPrintable(QString("%1: %2").arg(title).arg(width)));
        }
    }

private:
    QTemporaryDir configFolder_;
};

QTEST_MAIN(MainNavigationTest)
#include "main_navigation_test.moc"
