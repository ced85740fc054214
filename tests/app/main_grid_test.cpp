// The window's grid: spacing between cells, keyboard movement of the selection, the selection seen
// over the grid lines, grid detection and cell-size texts that cannot be used.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <vector>

#include "AppTestSupport.h"
#include "DisplayRender.h"
#include "ExportCells.h"
#include "GraphView.h"

namespace {

// Formats a rectangle as (Left,Top)-(Right,Bottom) for failure messages.
QString Describe(const TRect& r) {
    return QString("(%1,%2)-(%3,%4)").arg(r.Left).arg(r.Top).arg(r.Right).arg(r.Bottom);
}

// Tiles of 12 x 12 pixels of busy colours between one-pixel black lines, the first line at the
// picture's edge: cell 12 x 12, offset 1, spacing 1.
TPicture BorderedSheet(int columns, int rows) {
    // Thirteen pixels per step: a 12-pixel tile plus one line.
    const int pitch = 13;
    // One extra pixel closes the last line on the right and at the bottom: 6 columns give 6 x 13 +
    // 1 = 79 pixels.
    TBitmap pixels(columns * pitch + 1, rows * pitch + 1, pf24bit);
    // Everything starts black, and the tiles are painted over it, so what stays black is the
    // lines.
    pixels.FillRect(Rect(0, 0, pixels.Width(), pixels.Height()), clBlack);
    // A fixed seed makes every call produce the same picture. The detection test depends on this
    // when it compares pieces with a second sheet.
    uint32_t seed = 7;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            for (int y = 0; y < 12; ++y) {
                for (int x = 0; x < 12; ++x) {
                    // A linear congruential step. Unsigned arithmetic wraps modulo 2^32.
                    seed = seed * 1103515245u + 12345u;
                    // The tile's pixels start one past the line before it: column 2 at x 0 gives 1
                    // + 26 = 27.
                    const int x0 = 1 + column * pitch + x;
                    const int y0 = 1 + row * pitch + y;
                    // Each channel lies in 64..191, so no tile pixel is black like the lines.
                    pixels.FillRect(
                        Rect(x0, y0, x0 + 1, y0 + 1),
                        RGBColor(64 + (seed >> 24) % 128, 64 + (seed >> 16) % 128, 64 + (seed >> 8) % 128));
                }
            }
        }
    }
    return TPicture(pixels);
}

}  // namespace

class MainGridTest : public QObject {
    Q_OBJECT

private slots:
    // Sends settings to the private folder before every test.
    void init() { UsePrivateConfigFolder(config_); }

    void spacingBoxesShapeClicksAndDrags() {
        // With cell 10 and spacing 2, cells start every 12 pixels (0, 12, 24). A drag from 3,3 to
        // 30,15 ends in the third column (24..34) and the second row (12..22), giving 0,0-34,22.
        // With offset 1, cell 8 and spacing 1, cells start at 1, 10, 19, so 20 falls in 19..27.
        struct Case {
            const char* name;
            int cell, offset, spacingX, spacingY;
            QPoint from, to;
            TRect expected;
        };
        // clang-format off
        const Case cases[] = {
            {"first cell is exactly the cell", 10, 0, 2, 2, {3, 3}, {3, 3}, Rect(0, 0, 10, 10)},
            {"second column starts after the gap", 10, 0, 2, 2, {13, 3}, {13, 3}, Rect(12, 0, 22, 10)},
            {"a click in the gap belongs to the cell before", 10, 0, 2, 2, {11, 11}, {11, 11}, Rect(0, 0, 10, 10)},
            {"a drag covers the gaps between cells", 10, 0, 2, 2, {3, 3}, {30, 15}, Rect(0, 0, 34, 22)},
            {"spacing across only", 10, 0, 3, 0, {15, 15}, {15, 15}, Rect(13, 10, 23, 20)},
            {"offset and spacing", 8, 1, 1, 1, {20, 20}, {20, 20}, Rect(19, 19, 27, 27)},
        };
        // clang-format on
        for (const Case& c : cases) {
            // Each case gets a fresh window with a white 60 x 40 picture.
            TScriptedPrompt prompt;
            auto window = ShowMainWindow(prompt);
            QVERIFY(window);
            Show(*window, Plain(60, 40, clWhite));
            // The cell size goes in as text, while offset and spacing are spin boxes.
            window->edWd->setText(QString::number(c.cell));
            window->edHt->setText(QString::number(c.cell));
            window->seX->setValue(c.offset);
            window->seY->setValue(c.offset);
            window->seSpacingX->setValue(c.spacingX);
            window->seSpacingY->setValue(c.spacingY);
            // The spin boxes write straight into the document's grid.
            QCOMPARE(window->Document().Grid().SpacingX, c.spacingX);
            QCOMPARE(window->Document().Grid().SpacingY, c.spacingY);
            // Press, an optional move, then release. When the two points match, this is a plain
            // click.
            QTest::mousePress(window->Graph, Qt::LeftButton, {}, c.from);
            if (c.to != c.from) {
                QTest::mouseMove(window->Graph, c.to);
            }
            QTest::mouseRelease(window->Graph, Qt::LeftButton, {}, c.to);
            const TRect got = window->Document().SelectionRect();
            QVERIFY2(got == c.expected, qPrintable(QString("%1: %2").arg(c.name, Describe(got))));
        }
    }

    // The spacing boxes reflect the document's values, and the export dialog starts from them.
    void spacingBoxesFollowTheDocumentAndTheExportStartsWithThem() {
        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        QCOMPARE(window->Label3->text(), QString("間隔"));
        // The spacing boxes accept 0 to 999.
        QCOMPARE(window->seSpacingX->minimum(), 0);
        QCOMPARE(window->seSpacingX->maximum(), 999);
        // A change made on the document shows up in the boxes.
        window->Document().SetSpacing(3, 4);
        QCOMPARE(window->seSpacingX->value(), 3);
        QCOMPARE(window->seSpacingY->value(), 4);
        window->seSpacingX->setValue(5);
        window->seSpacingY->setValue(6);
        // The dialog opens after the boxes were changed to 5 and 6, and takes those values.
        TfmExportCells dialog(window->Document(), prompt, window.get());
        dialog.show();
        QCOMPARE(dialog.SpacingX(), 5);
        QCOMPARE(dialog.SpacingY(), 6);
        QCOMPARE(prompt.Unexpected, 0);
    }

    void selectionStaysVisibleOverTheGridLines() {
        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        // A mid grey, 128, so that the inverted outline (127) can be told apart from the picture.
        Show(*window, Plain(60, 40, RGBColor(128, 128, 128)));
        window->edWd->setText("10");
        window->edHt->setText("10");
        window->seSpacingX->setValue(2);
        window->seSpacingY->setValue(2);
        // Turns the grid lines on.
        window->mnShowGrid->trigger();
        // A click at 15,15 falls in the second cell both across and down, 12..22.
        QTest::mouseClick(window->Graph, Qt::LeftButton, {}, {15, 15});
        QCOMPARE(window->Document().SelectionRect(), Rect(12, 12, 22, 22));
        const QImage view = window->Graph->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const auto isGrid = [](QRgb pixel) { return pixel == kGridDark || pixel == kGridLight; };
        // Both pixels of the selected cell's edges (on the grid's line and just inside it) on every
        // side, against the same line beside an unselected cell.
        for (const QPoint at : {QPoint(12, 17), QPoint(13, 17), QPoint(22, 17), QPoint(21, 17),
                                QPoint(17, 12), QPoint(17, 13), QPoint(17, 22), QPoint(17, 21)}) {
            QVERIFY2(view.pixel(at) == kSelectionColour,
                     qPrintable(QString("%1,%2").arg(at.x()).arg(at.y())));
        }
        // Pixel 24 is the left edge of the next, unselected cell, where the grid's line is drawn.
        QVERIFY(isGrid(view.pixel(24, 17)) && isGrid(view.pixel(17, 24)));
        // The selection colour is neither grid colour, so the checks above cannot pass on grid
        // lines alone.
        QVERIFY(!isGrid(kSelectionColour));
        // Without the grid's lines the outline is the inverted one again.
        window->mnShowGrid->trigger();
        const QImage plain = window->Graph->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The edge pixel shows the inverted grey, 255 - 128 = 127, while the pixel just inside
        // keeps the picture's 128.
        QCOMPARE(plain.pixel(12, 17), qRgb(127, 127, 127));
        QCOMPARE(plain.pixel(13, 17), qRgb(128, 128, 128));
        QCOMPARE(prompt.Unexpected, 0);
    }

    void keysMoveAndSizeTheSelection() {
        // Sentinel rectangle meaning no selection, for both the starting state and the expected
        // result.
        const TRect none = Rect(-1, -1, -1, -1);
        struct Key {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
        };
        struct Case {
            const char* name;
            int spacing;
            TRect before;  // none: no selection
            std::vector<Key> keys;
            TRect expected;  // none: no selection
        };
        // Cells of 10 every 12 pixels on a 60 x 40 picture: 5 columns (the last one whole), 3 rows (the
        // last one cut at 40).
        // clang-format off
        const Case cases[] = {
            {"an arrow without a selection selects the first cell", 2, none, {{Qt::Key_Down, {}}}, Rect(0, 0, 10, 10)},
            {"right moves by a cell and the gap", 2, Rect(0, 0, 10, 10), {{Qt::Key_Right, {}}}, Rect(12, 0, 22, 10)},
            {"down keeps the size", 2, Rect(0, 0, 22, 10), {{Qt::Key_Down, {}}}, Rect(0, 12, 22, 22)},
            {"left at the first column stays", 2, Rect(0, 12, 10, 22), {{Qt::Key_Left, {}}}, Rect(0, 12, 10, 22)},
            {"shift right grows over the gap", 2, Rect(12, 0, 22, 10), {{Qt::Key_Right, Qt::ShiftModifier}},
             Rect(12, 0, 34, 10)},
            {"shift left shrinks, never below a cell", 2, Rect(12, 0, 34, 10),
             {{Qt::Key_Left, Qt::ShiftModifier}, {Qt::Key_Left, Qt::ShiftModifier}}, Rect(12, 0, 22, 10)},
            {"shift down grows a row", 0, Rect(10, 10, 20, 20), {{Qt::Key_Down, Qt::ShiftModifier}},
             Rect(10, 10, 20, 30)},
            {"end goes to the last cell of the row", 2, Rect(12, 12, 22, 22), {{Qt::Key_End, {}}}, Rect(48, 12, 58, 22)},
            {"home goes to the first cell of the row", 2, Rect(36, 12, 46, 22), {{Qt::Key_Home, {}}}, Rect(0, 12, 10, 22)},
            {"ctrl+home goes to the first cell", 2, Rect(36, 24, 46, 34), {{Qt::Key_Home, Qt::ControlModifier}},
             Rect(0, 0, 10, 10)},
            {"escape clears", 2, Rect(12, 12, 22, 22), {{Qt::Key_Escape, {}}}, none},
        };
        // clang-format on
        for (const Case& c : cases) {
            // Each case gets a fresh window with cells 10 wide, at the case's spacing.
            TScriptedPrompt prompt;
            auto window = ShowMainWindow(prompt);
            QVERIFY(window);
            Show(*window, Plain(60, 40, clWhite));
            window->edWd->setText("10");
            window->edHt->setText("10");
            window->seSpacingX->setValue(c.spacing);
            window->seSpacingY->setValue(c.spacing);
            // With none, the selection is left empty.
            if (c.before != none) {
                window->Document().Select(c.before);
            }
            for (const Key& k : c.keys) {
                QTest::keyClick(window->Graph, k.key, k.modifiers);
            }
            // When nothing is selected, the result is compared as none.
            const TRect got = window->Document().Selected() ? window->Document().SelectionRect() : none;
            QVERIFY2(got == c.expected, qPrintable(QString("%1: %2").arg(c.name, Describe(got))));
        }
    }

    void keysScrollTheSelectionIntoView() {
        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        // A 2000 x 2000 picture in a 300 x 300 window, so most of it is out of view.
        Show(*window, Plain(2000, 2000, clWhite));
        window->resize(300, 300);
        window->edWd->setText("100");
        window->edHt->setText("100");
        window->Graph->setFocus();
        // Right with no selection selects the first cell, and End then jumps to the last cell of
        // the row, 1900..2000.
        QTest::keyClick(window->Graph, Qt::Key_Right);
        QTest::keyClick(window->Graph, Qt::Key_End);
        QCOMPARE(window->Document().SelectionRect(), Rect(1900, 0, 2000, 100));
        // The part of the view not clipped by scrolling must contain the selected cell.
        const QRect visible = window->Graph->visibleRegion().boundingRect();
        QVERIFY2(visible.contains(QRect(1900, 0, 100, 100)), qPrintable(QString("%1,%2 %3x%4")
                                                                            .arg(visible.x())
                                                                            .arg(visible.y())
                                                                            .arg(visible.width())
                                                                            .arg(visible.height())));
        // Ctrl+Home goes back to the first cell and scrolls it into view.
        QTest::keyClick(window->Graph, Qt::Key_Home, Qt::ControlModifier);
        QVERIFY(window->Graph->visibleRegion().boundingRect().contains(QRect(0, 0, 100, 100)));
        QCOMPARE(prompt.Unexpected, 0);
    }

    void ctrlDSetsTheBoxesFromTheDetectedGrid() {
        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        Show(*window, BorderedSheet(6, 4));
        // Ctrl+D runs detection on the bordered 6 x 4 sheet.
        QTest::keyClick(window->Graph, Qt::Key_D, Qt::ControlModifier);
        // A successful detection shows no message.
        QCOMPARE(prompt.Messages.size(), size_t(0));
        QCOMPARE(window->edWd->text(), QString("12"));
        QCOMPARE(window->edHt->text(), QString("12"));
        QCOMPARE(window->seX->value(), 1);
        QCOMPARE(window->seY->value(), 1);
        QCOMPARE(window->seSpacingX->value(), 1);
        QCOMPARE(window->seSpacingY->value(), 1);
        // The document's grid compares equal to the same six values the boxes show.
        QCOMPARE(window->Document().Grid(), (TSheetGrid{12, 12, 1, 1, 1, 1}));

        // Walked cell by cell from the keyboard, every piece copied is exactly one tile, no border pixel.
        const TPicture sheet = BorderedSheet(6, 4);
        QTest::keyClick(window->Graph, Qt::Key_Home, Qt::ControlModifier);
        for (int row = 0; row < 4; ++row) {
            QTest::keyClick(window->Graph, Qt::Key_Home);
            for (int column = 0; column < 6; ++column) {
                // The tile in column c spans 1 + 13c to 13 + 13c. Column 0 covers pixels 1..12 and
                // leaves out the lines at 0 and 13.
                const TRect tile = Rect(1 + column * 13, 1 + row * 13, 13 + column * 13, 13 + row * 13);
                QVERIFY2(window->Document().SelectionRect() == tile,
                         qPrintable(QString("%1,%2: %3")
                                        .arg(column)
                                        .arg(row)
                                        .arg(Describe(window->Document().SelectionRect()))));
                // The copied piece equals the same rectangle of a freshly built sheet, which is
                // identical because of the fixed seed.
                QVERIFY(SamePixels(window->Document().Piece().Pixels(), sheet.CopyRect(tile).Pixels()));
                QTest::keyClick(window->Graph, Qt::Key_Right);
            }
            // Down moves to the next row, and the Home at the top of the loop brings the selection
            // back to its first column.
            QTest::keyClick(window->Graph, Qt::Key_Down);
        }

        // Nothing repeats in one plain colour: a message, and the boxes stay.
        Show(*window, Plain(50, 30, clWhite));
        // The menu item runs the same detection as Ctrl+D.
        window->mnDetectGrid->trigger();
        QCOMPARE(prompt.Messages.size(), size_t(1));
        QCOMPARE(prompt.Messages[0].Text, QString("この画像にはグリッドが見つかりません。"));
        // After the failed detection, the boxes and the grid keep the detected values.
        QCOMPARE(window->edWd->text(), QString("12"));
        QCOMPARE(window->Document().Grid(), (TSheetGrid{12, 12, 1, 1, 1, 1}));
        QCOMPARE(prompt.Unexpected, 0);
    }

    void unusableCellSizeTextsAreMarkedAndKeepTheGrid() {
        // On the 60 x 40 picture, "/4" divides 60 into 4 cells of 15. "61" is wider than the
        // picture, and "/100" asks for more cells than 60 pixels can hold.
        struct Case {
            const char* text;
            int expectedWd;  // the grid's cell width afterwards (20 when the text is refused)
            const char* tip;
        };
        // clang-format off
        const Case cases[] = {
            {"abc", 20, "セルの大きさは数字で書きます。"},
            {"0", 20, "セルの大きさは 1 ピクセル以上です。"},
            {"-5", 20, "セルの大きさは 1 ピクセル以上です。"},
            {"/0", 20, "分ける数は 1 以上です。"},
            {"/x", 20, "「/」の後には分ける数を書きます。"},
            {"/100", 20, "画像が小さすぎて 100 個に分けられません。"},
            {"61", 20, "セルが画像より大きくなります（60 ピクセルまで）。"},
            {"/4", 15, "セルの大きさ: 15 ピクセル"},
            {"60", 60, ""},
        };
        // clang-format on
        const auto hasRedFrame = [](QLineEdit* edit) {
            // Grabs the box and looks for pure red at the middle of its left edge.
            const QImage shown = edit->grab().toImage().convertToFormat(QImage::Format_RGB32);
            return shown.pixel(0, shown.height() / 2) == qRgb(255, 0, 0);
        };
        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        Show(*window, Plain(60, 40, clWhite));
        for (const Case& c : cases) {
            // Resets to a valid 20 first, so the frame is clear and a refused text leaves 20
            // behind.
            window->edWd->setText("20");
            QVERIFY(!hasRedFrame(window->edWd));
            window->edWd->setText(QString::fromUtf8(c.text));
            QVERIFY2(window->Document().CellWd() == c.expectedWd, c.text);
            QVERIFY2(window->edWd->toolTip() == QString::fromUtf8(c.tip),
                     qPrintable(QString("%1: %2").arg(c.text, window->edWd->toolTip())));
            // The red frame shows exactly when the text is refused. "/4" and "60" are accepted.
            QVERIFY2(hasRedFrame(window->edWd) == (c.expectedWd == 20), c.text);
        }
        // The height is checked against the picture's height.
        window->edHt->setText("41");
        QCOMPARE(window->edHt->toolTip(), QString("セルが画像より大きくなります（40 ピクセルまで）。"));
        QCOMPARE(prompt.Unexpected, 0);
    }

private:
    // Private settings folder used by every test.
    QTemporaryDir config_;
};

// Creates the application and runs the private slots in their declared order.
QTEST_MAIN(MainGridTest)
#include "main_grid_test.moc"
