// The canvas-size dialog in the main window: how it opens, the coupling of its boxes, the sizes it
// makes, its refusals, and the resize as one undoable step.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <functional>

#include "AlphaPlane.h"
#include "AppTestSupport.h"
#include "GraphView.h"
#include "RadioGroup.h"
#include "Resize.h"

namespace {

// Item indices of the unit radio group: 0 is pixels and 1 is percent.
constexpr int kPixels = 0;
constexpr int kPercent = 1;

// The window takes the keyboard back from a closed dialog, without a window manager too.
void WaitUntilActive(TfmMain& window) {
    QVERIFY(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }));
}

// Shows the dialog with its shortcut, runs action on it and makes sure it closes.
void WhileResizeShown(TfmMain& window, const std::function<void(TfmResize&)>& action) {
    // The Ctrl+E shortcut only reaches the window once it is active again after any earlier
    // dialog.
    WaitUntilActive(window);
    WhileDialogShown(window, *window.fmResize, action,
                     [&window] { QTest::keyClick(window.Graph, Qt::Key_E, Qt::ControlModifier); });
}

// Types text over the box's whole text, as a user does.
void TypeInto(QLineEdit* box, const QString& text) {
    // Selecting all first makes the typed text replace the box's contents instead of being
    // inserted into them.
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
}

// Sizes are kept as text so requests that are not numbers can be tried; by default a request is in
// pixels with stretching off.
struct TRequest {
    QString Width;
    QString Height;
    int Unit = kPixels;
    bool Stretch = false;
};

// Sets the dialog's controls and confirms with OK.
void Confirm(TfmResize& dialog, const TRequest& request) {
    // The unit is set first so the numbers are read in it, and the ratio is unticked before the
    // numbers go in so setting one box cannot rewrite the other.
    dialog.rgUnit->SetItemIndex(request.Unit);
    dialog.cbStretch->setChecked(request.Stretch);
    dialog.cbRatio->setChecked(false);
    dialog.edWidth->setText(request.Width);
    dialog.edHeight->setText(request.Height);
    dialog.btnOK->click();
}

// The picture shown in the window, with a selection.
void OpenPicture(TfmMain& window, TPicture picture) {
    // Opening with an empty name gives an unnamed picture; the selection from (32, 64) to (128,
    // 96) is 96 by 32 and is checked after the resize.
    window.Document().Open(std::move(picture), std::string());
    window.UpdateView(true);
    window.Document().Select(Rect(32, 64, 32 + 96, 64 + 32));
}

}  // namespace

class MainResizeTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { UsePrivateConfigFolder(configFolder_); }

    void opensWithTheWidthSelectedAndEnterResizesInOneUndoableStep() {
        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        // The opened pixels are kept so undo can be checked for an exact match.
        const TBitmap opened = PatternPicture(320, 200);
        OpenPicture(*window, TPicture(opened));
        QVERIFY(window->mnResize->isEnabled());

        QString shownWidth, shownHeight, selected;
        bool widthFocused = false;
        // The width box has focus with its text selected, so the typed 640 replaces 320; Tab
        // selects the height box's text, and Return confirms with the default button.
        WhileResizeShown(*window, [&](TfmResize& dialog) {
            widthFocused = QTest::qWaitFor([&] { return dialog.edWidth->hasFocus(); });
            shownWidth = dialog.edWidth->text();
            shownHeight = dialog.edHeight->text();
            selected = dialog.edWidth->selectedText();
            QTest::keyClicks(dialog.edWidth, "640");
            QTest::keyClick(dialog.edWidth, Qt::Key_Tab);
            QTest::keyClicks(dialog.edHeight, "400");
            QTest::keyClick(dialog.edHeight, Qt::Key_Return);
        });
        QVERIFY(widthFocused);
        QCOMPARE(shownWidth, QString("320"));
        QCOMPARE(shownHeight, QString("200"));
        QCOMPARE(selected, QString("320"));
        QVERIFY(!window->fmResize->isVisible());
        QCOMPARE(window->Document().Bmp().Width(), 640);
        QCOMPARE(window->Document().Bmp().Height(), 400);
        QCOMPARE(window->Document().Modified(), true);
        // The view and the window's width follow the new picture size.
        QCOMPARE(window->Graph->size(), QSize(640, 400));
        QCOMPARE(window->width(), 640);
        // The selection stays where it was.
        QCOMPARE((std::vector<int>{window->Document().SelX(), window->Document().SelY(),
                                   window->Document().SelWd(), window->Document().SelHt()}),
                 (std::vector<int>{32, 64, 96, 32}));
        const TBitmap resized = window->Document().Bmp();

        WaitUntilActive(*window);
        // A single undo restores the old pixels and clears the modified state, and nothing is left
        // to undo, so the resize was one step.
        QTest::keyClick(window->Graph, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(SamePixels(window->Document().Bmp(), opened));
        QCOMPARE(window->Graph->size(), QSize(320, 200));
        QCOMPARE(window->Document().Modified(), false);
        QVERIFY(!window->Document().CanUndo());
        // Redo brings back the resized pixels and marks the picture modified again.
        QTest::keyClick(window->Graph, Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(SamePixels(window->Document().Bmp(), resized));
        QCOMPARE(window->Document().Modified(), true);
        QCOMPARE(prompt.Messages.size(), size_t(0));
    }

    void makesTheSizeAskedForKeepingOrStretchingThePicture() {
        struct Case {
            const char* name;
            int pictureWidth;
            int pictureHeight;
            TRequest request;
            int width;
            int height;
            // The old pixel shown at (x, y), or none where the canvas is new.
            std::function<std::optional<QPoint>(int x, int y)> source;
        };
        // The source function maps each new pixel to the old one it shows, or to none where the
        // canvas is new and white.
        const Case cases[] = {
            {"larger, kept",
             320,
             200,
             {"400", "300"},
             400,
             300,
             [](int x, int y) { return x < 320 && y < 200 ? std::optional(QPoint(x, y)) : std::nullopt; }},
            {"smaller, kept", 320, 200, {"100", "100"}, 100, 100, [](int x, int y) { return QPoint(x, y); }},
            {"twice, stretched",
             320,
             200,
             {"640", "400", kPixels, true},
             640,
             400,
             [](int x, int y) { return QPoint(x / 2, y / 2); }},
            {"half in percent",
             101,
             51,
             {"50", "50", kPercent, true},
             50,
             25,
             [](int x, int y) { return QPoint(x * 101 / 50, y * 51 / 25); }},
            {"640 read as percent",
             32,
             20,
             {"640", "50", kPercent},
             204,
             10,
             [](int x, int y) { return x < 32 ? std::optional(QPoint(x, y)) : std::nullopt; }},
        };
        // Each case gets its own window and prompt so no request or message carries over.
        for (const Case& c : cases) {
            TScriptedPrompt prompt;
            auto window = ShowMainWindow(prompt);
            QVERIFY(window);
            const TBitmap opened = PatternPicture(c.pictureWidth, c.pictureHeight);
            OpenPicture(*window, TPicture(opened));
            WhileResizeShown(*window, [&](TfmResize& dialog) { Confirm(dialog, c.request); });
            QVERIFY2(
                window->Document().Bmp().Width() == c.width && window->Document().Bmp().Height() == c.height,
                c.name);
            // The pattern picture is 24-bit and stays so after the resize.
            QCOMPARE(window->Document().Bmp().PixelFormat(), pf24bit);
            for (int y = 0; y < c.height; ++y) {
                for (int x = 0; x < c.width; ++x) {
                    const std::optional<QPoint> from = c.source(x, y);
                    // New canvas is filled with white.
                    const TColor expected = from ? opened.Pixel(from->x(), from->y()) : clWhite;
                    QVERIFY2(window->Document().Bmp().Pixel(x, y) == expected,
                             qPrintable(QString("%1 at %2,%3").arg(c.name).arg(x).arg(y)));
                }
            }
            QCOMPARE(window->Document().Modified(), true);
            QCOMPARE(prompt.Messages.size(), size_t(0));
        }
    }

    void thePictureKeepsItsPaletteAndItsAlpha() {
        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        // An 8-bit picture with an alpha plane of value 100 everywhere checks that neither the
        // palette format nor the alpha is lost.
        const TBitmap opened = PatternPicture(40, 30, pf8bit);
        OpenPicture(*window, TPicture(opened, NewAlphaPlane(40, 30, 100)));
        WhileResizeShown(*window, [&](TfmResize& dialog) { Confirm(dialog, {"50", "30"}); });
        const TPicture& resized = window->Document().Current();
        QCOMPARE(resized.PixelFormat(), pf8bit);
        QCOMPARE(resized.Width(), 50);
        // Column 39 is the last old one and keeps alpha 100; column 40 is new and transparent.
        QCOMPARE(resized.Alpha().ScanLine(0)[39], uint8_t(100));
        QCOMPARE(resized.Alpha().ScanLine(0)[40], kAlphaTransparent);
        QCOMPARE(resized.Pixels().Pixel(45, 10), clWhite);
    }

    void theBoxesFollowEachOtherWithTheRatioFixed() {
        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        OpenPicture(*window, TPicture(PatternPicture(320, 200)));
        QStringList seen;
        WhileResizeShown(*window, [&](TfmResize& dialog) {
            // With the ratio ticked, editing one box rewrites the other from the picture's 320 by
            // 200 shape.
            dialog.cbRatio->setChecked(true);
            TypeInto(dialog.edWidth, "100");
            // Width 100 gives height 100 × 200 / 320 = 62.5, shown as 62.
            seen << dialog.edHeight->text();
            TypeInto(dialog.edHeight, "100");
            // Height 100 gives width 100 × 320 / 200 = 160.
            seen << dialog.edWidth->text();
            // Switching the unit leaves the numbers; in percent the other box copies the number.
            dialog.rgUnit->Item(kPercent)->click();
            seen << dialog.edWidth->text();
            TypeInto(dialog.edWidth, "50");
            seen << dialog.edHeight->text();
            // Text that is not a number leaves the other box as it was.
            TypeInto(dialog.edHeight, "abc");
            seen << dialog.edWidth->text();
        });
        QCOMPARE(seen, (QStringList{"62", "160", "160", "50", "50"}));
        // Only edits were made and the dialog was never confirmed, so the picture and the undo
        // history are untouched.
        QCOMPARE(window->Document().Bmp().Width(), 320);
        QCOMPARE(window->Document().CanUndo(), false);
    }

    void theUnitAndTheCheckBoxesStayTheNumbersAreFilledAfresh() {
        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        OpenPicture(*window, TPicture(PatternPicture(320, 200)));
        WhileResizeShown(*window, [&](TfmResize& dialog) {
            // On the first opening the dialog starts in pixels with both boxes unticked.
            QCOMPARE(dialog.rgUnit->ItemIndex(), kPixels);
            QVERIFY(!dialog.cbStretch->isChecked());
            QVERIFY(!dialog.cbRatio->isChecked());
            dialog.rgUnit->Item(kPercent)->click();
            dialog.cbStretch->setChecked(true);
            dialog.cbRatio->setChecked(true);
            dialog.edWidth->setText("7");
            // Cancel leaves the picture as it was, but the unit and the boxes changed before it
            // are what the next opening shows.
            dialog.btnCancel->click();
        });
        QCOMPARE(window->Document().Bmp().Width(), 320);
        QCOMPARE(window->Document().Modified(), false);
        QStringList shown;
        WhileResizeShown(*window, [&](TfmResize& dialog) {
            shown << QString::number(dialog.rgUnit->ItemIndex()) << dialog.edWidth->text()
                  << dialog.edHeight->text() << QString::number(dialog.cbStretch->isChecked())
                  << QString::number(dialog.cbRatio->isChecked());
            // In pixels the picture's size, reproduced by the coupling.
            dialog.rgUnit->Item(kPixels)->click();
            dialog.reject();
        });
        // The unit and the ticks come back, while the numbers are filled afresh as 100 percent
        // each.
        QCOMPARE(shown, (QStringList{"1", "100", "100", "1", "1"}));
        // The unit was switched back to pixels before the rejection, so this opening shows the
        // picture's size in pixels.
        WhileResizeShown(*window, [&](TfmResize& dialog) {
            shown = {dialog.edWidth->text(), dialog.edHeight->text()};
        });
        QCOMPARE(shown, (QStringList{"320", "200"}));
    }

    // A resize whose step the undo history cannot hold is said to be final before OK.
    void aResizeTooLargeToUndoIsNamedBeforeOk() {
        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        OpenPicture(*window, TPicture(PatternPicture(320, 200)));
        struct Case {
            TRequest request;
            bool noUndo;
        };
        // 16384 x 16384 pixels of 3 bytes are more than the history holds.
        const Case cases[] = {{{"640", "400"}, false},
                              {{"16384", "16384"}, true},
                              {{"5120", "8192", kPercent}, true},
                              {{"abc", "200"}, false}};
        std::vector<bool> shown;
        // All cases run in one open dialog, each read after both boxes are typed, so the label
        // must also disappear again when a later size fits.
        WhileResizeShown(*window, [&](TfmResize& dialog) {
            QVERIFY(!dialog.lbNoUndo->isVisible());
            for (const Case& c : cases) {
                // The percent case asks for 5120 % of 320 and 8192 % of 200, which is 16384 by
                // 16384 pixels, the same as the case above it.
                dialog.rgUnit->SetItemIndex(c.request.Unit);
                dialog.cbRatio->setChecked(false);
                TypeInto(dialog.edWidth, c.request.Width);
                TypeInto(dialog.edHeight, c.request.Height);
                shown.push_back(dialog.lbNoUndo->isVisible());
            }
            dialog.btnCancel->click();
        });
        QCOMPARE(shown.size(), std::size(cases));
        for (size_t i = 0; i < shown.size(); ++i) {
            // The width text labels a failing case.
            QVERIFY2(shown[i] == cases[i].noUndo, qPrintable(cases[i].request.Width));
        }
        QCOMPARE(prompt.Messages.size(), size_t(0));
    }

    void aWrongValueIsNamedAndSelectedAndThePictureStays() {
        struct Case {
            TRequest request;
            QString message;
            const char* wrongBox;
            QString selected;
        };
        const Case cases[] = {
            {{"abc", "200"}, "幅「abc」は整数ではありません。", "edWidth", "abc"},
            {{"320", "0"}, "高さ 0 ピクセルは小さすぎます。1 ピクセル以上にしてください。", "edHeight", "0"},
            {{"100", "0", kPercent},
             "高さ 0 %（0 ピクセル）は小さすぎます。1 ピクセル以上にしてください。",
             "edHeight",
             "0"},
            {{"20000", "20000"},
             "20000 × 20000 ピクセルは大きすぎます。幅 × 高さは 268435456 ピクセルまでです。",
             "edWidth",
             "20000"},
        };
        for (const Case& c : cases) {
            TScriptedPrompt prompt;
            auto window = ShowMainWindow(prompt);
            QVERIFY(window);
            OpenPicture(*window, TPicture(PatternPicture(320, 200)));
            bool stayed = false;
            QString selected;
            QWidget* focused = nullptr;
            WhileResizeShown(*window, [&](TfmResize& dialog) {
                Confirm(dialog, c.request);
                // The dialog stays open after a refused OK, with focus and the whole text on the
                // box at fault.
                stayed = dialog.isVisible();
                focused = dialog.focusWidget();
                selected = focused == dialog.edWidth ? dialog.edWidth->selectedText()
                                                     : dialog.edHeight->selectedText();
            });
            QVERIFY(stayed);
            QCOMPARE(focused->objectName(), QString(c.wrongBox));
            QCOMPARE(selected, c.selected);
            // Each refusal gives exactly one error message, and the picture, its modified state
            // and its undo history stay unchanged.
            QCOMPARE(prompt.Messages.size(), size_t(1));
            QCOMPARE(prompt.Messages[0].Caption, QString("エラー"));
            QCOMPARE(prompt.Messages[0].Text, c.message);
            QCOMPARE(window->Document().Bmp().Width(), 320);
            QCOMPARE(window->Document().Bmp().Height(), 200);
            QCOMPARE(window->Document().Modified(), false);
            QVERIFY(!window->Document().CanUndo());
        }
    }

private:
    QTemporaryDir configFolder_;
};

QTEST_MAIN(MainResizeTest)
#include "main_resize_test.moc"
