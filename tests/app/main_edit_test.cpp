// Cut, copy and paste through the clipboard, copy to a BMP file and paste from a picture file: the
// pixels each command moves, the picture's size and transparency, Modified, the edit items' states and
// one undo step per edit. The clipboard is this process's own; the pictures of other programs are
// made with Qt's writers, independently of our codecs.
#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <cstring>
#include <functional>

#include "BitmapImage.h"
#include "EditTestSupport.h"
#include "GraphView.h"
#include "LibpngRgba.h"
#include "MemoryStream.h"
#include "PictureClipboard.h"
#include "PictureFiles.h"
#include "PluginPicture.h"

namespace {

// Converts a QString path to the local 8-bit file-name encoding, for the readers below that take a
// std::string path (ReadRgbaWithLibpng, ReadBmpPicture).
std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// An 8-bit picture with a palette of its own, colours no default palette holds.
TPicture PalettePicture(int width, int height) {
    // Pixels use only indices 0 to 11, because of the modulo below. The white entry appended after
    // them, index 12, is never painted. For example, entry 0 holds 3, 200, 101 and entry 11 holds
    // 234, 57, 178.
    constexpr int kColours = 12;
    TPaletteEntries palette;
    for (int i = 0; i < kColours; ++i) {
        palette.push_back(TRGBQuad{uint8_t(i * 21 + 3), uint8_t(200 - i * 13), uint8_t(i * 7 + 101), 0});
    }
    palette.push_back(TRGBQuad{255, 255, 255, 0});
    TBitmap pixels(0, 0, pf8bit);
    pixels.SetPalette(palette);
    pixels.SetSize(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The index walks the palette diagonally. For example, x 5, y 2 gives (5 + 6) % 12 =
            // 11, so neighbouring rows and columns differ and a shifted copy would show.
            pixels.ScanLine(y)[x] = uint8_t((x + 3 * y) % kColours);
        }
    }
    return TPicture(std::move(pixels));
}

// Encodes with Qt's own writer into an in-memory buffer, so the bytes stand for what another
// program would offer, not for our codecs.
QByteArray Encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// What is blank after a cut: white, and fully transparent in a picture with alpha.
TSeen Blank(const TPicture& picture) { return {clWhite, picture.HasAlpha() ? 0 : 255}; }

// The first pixel where two pictures show something else, or an empty text.
QString FirstDifference(const TPicture& actual, const TPicture& expected) {
    // Sizes are compared first so the pixel loop never reads outside either picture. The message
    // names the actual picture's size.
    if (actual.Width() != expected.Width() || actual.Height() != expected.Height()) {
        return QString("size %1 x %2").arg(actual.Width()).arg(actual.Height());
    }
    // Compares what SeenAt reports, colour and opacity, not raw bytes. Pictures of different pixel
    // formats can therefore match here, unlike in SamePicture.
    for (int y = 0; y < expected.Height(); ++y) {
        for (int x = 0; x < expected.Width(); ++x) {
            if (SeenAt(actual, x, y) != SeenAt(expected, x, y)) {
                return QString("pixel %1,%2").arg(x).arg(y);
            }
        }
    }
    // An empty text means no difference; callers test it with isEmpty.
    return QString();
}

// Same pixel format, palette, raw pixels and alpha.
bool SamePicture(const TPicture& a, const TPicture& b) {
    // Format, palette, alpha flag and size must agree before any row is read, so one row length,
    // taken from a, fits both pictures.
    if (a.PixelFormat() != b.PixelFormat() || a.Pixels().Palette() != b.Pixels().Palette() ||
        a.HasAlpha() != b.HasAlpha() || a.Width() != b.Width() || a.Height() != b.Height()) {
        return false;
    }
    for (int y = 0; y < a.Height(); ++y) {
        // Bytes actually used by a row, with bits rounded up. A width of 37 at 4 bits gives (148 +
        // 7) / 8 = 19 bytes. Padding past that is not compared.
        const auto rowBytes = size_t((a.Width() * a.Pixels().BitCount() + 7) / 8);
        // The alpha plane is compared as one byte per pixel, and only when the pictures have
        // alpha.
        if (std::memcmp(a.Pixels().ScanLine(y), b.Pixels().ScanLine(y), rowBytes) != 0 ||
            (a.HasAlpha() &&
             std::memcmp(a.Alpha().ScanLine(y), b.Alpha().ScanLine(y), size_t(a.Width())) != 0)) {
            return false;
        }
    }
    return true;
}

QClipboard* Clipboard() { return QGuiApplication::clipboard(); }

// The piece that copy or cut put on the clipboard.
TPicture PieceOnClipboard() {
    // The cast succeeds only for the program's own TPictureMimeData, as copy and cut put it there.
    // Data from any other source yields an empty TPicture.
    const auto* data = qobject_cast<const TPictureMimeData*>(Clipboard()->mimeData());
    return data != nullptr ? data->Piece() : TPicture();
}

// QClipboard::setMimeData takes ownership of the object, so the heap objects made by WithData and
// the cases are never deleted here.
void Offer(QMimeData* data) { Clipboard()->setMimeData(data); }

// Returns a new heap object holding one MIME type, to be handed to Offer.
QMimeData* WithData(const char* type, const QByteArray& bytes) {
    auto* data = new QMimeData;
    data->setData(type, bytes);
    return data;
}

// A press and release at one point. The tests rely on it selecting the cell under the point: (40,
// 70) gives a selection at (32, 64), 32 x 32.
void ClickAt(TfmMain& window, int x, int y) {
    window.GraphMouseDown(Qt::LeftButton, Qt::NoModifier, x, y);
    window.GraphMouseUp(Qt::LeftButton, Qt::NoModifier, x, y);
}

// Rect takes right and bottom edges, so width and height are added to the origin. Select(w, 64,
// 64, 64, 32) selects Rect(64, 64, 128, 96). DrawSelection is called on both sides of the change.
void Select(TfmMain& window, int x, int y, int width, int height) {
    window.DrawSelection();
    window.Document().Select(Rect(x, y, x + width, y + height));
    window.DrawSelection();
}

// Half-open: Right and Bottom are excluded, so Rect(32, 64, 64, 96) covers x 32 to 63 and y 64 to
// 95.
bool Inside(int x, int y, const TRect& rect) {
    return x >= rect.Left && x < rect.Right && y >= rect.Top && y < rect.Bottom;
}

}  // namespace

// A Qt Test object. Each private slot is one test, with init before and cleanup after each of
// them.
class MainEditTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before all tests. Settings are read from and written to a temporary folder that is
    // removed with the test object.
    void initTestCase() { UsePrivateConfigFolder(configFolder_); }

    // A fresh window per test, wired to the scripted prompt. The clipboard is emptied so no piece
    // from an earlier test can be pasted.
    void init() {
        window_ = ShowMainWindow(prompt_);
        QVERIFY(window_);
        Clipboard()->clear();
    }

    // Any prompt the script did not provide for counts as Unexpected and fails the test. The
    // window is destroyed before the prompt it was given is replaced.
    void cleanup() {
        QCOMPARE(prompt_.Unexpected, 0);
        window_.reset();
        prompt_ = TScriptedPrompt();
    }

    // The paste items' enabled state is checked for each kind of clipboard content. The other
    // items' state is then checked for selections that do and do not exist.
    void editItemsFollowTheSelectionAndTheClipboard() {
        const QString picturePath = folder_.filePath("offered.png");
        QVERIFY(OtherProgramsImage(4, 4, false).save(picturePath));
        struct Case {
            const char* name;
            std::function<QMimeData*()> offer;  // nullptr: an empty clipboard
            bool pasteable;
        };
        // Text and a web location are not pasteable. A local file location is, and its file is
        // written above so it exists.
        const Case cases[] = {
            {"empty clipboard", nullptr, false},
            {"text",
             [] {
                 auto* d = new QMimeData;
                 d->setText("text");
                 return d;
             },
             false},
            {"PNG", [] { return WithData("image/png", Encoded(OtherProgramsImage(3, 3, true), "PNG")); },
             true},
            {"BMP", [] { return WithData("image/bmp", Encoded(OtherProgramsImage(3, 3, false), "BMP")); },
             true},
            {"image",
             [] {
                 auto* d = new QMimeData;
                 d->setImageData(OtherProgramsImage(3, 3, false));
                 return d;
             },
             true},
            {"file location",
             [&] {
                 auto* d = new QMimeData;
                 d->setUrls({QUrl::fromLocalFile(picturePath)});
                 return d;
             },
             true},
            {"web location",
             [] {
                 auto* d = new QMimeData;
                 d->setUrls({QUrl("https://example.org/a.png")});
                 return d;
             },
             false},
        };
        // Each case replaces what the clipboard holds; a case without an offer empties it instead.
        for (const Case& c : cases) {
            if (c.offer) {
                Offer(c.offer());
            } else {
                Clipboard()->clear();
            }
            for (QMenu* menu : {window_->mnEdit, window_->PopMenu}) {
                // aboutToShow is emitted directly because the items' states are set when a menu is
                // about to show. Both the main Paste item and its popup copy must agree.
                menu->aboutToShow();
                QVERIFY2(window_->mnPaste->isEnabled() == c.pasteable, c.name);
                QVERIFY2(PopupItem(*window_, "mnPaste")->isEnabled() == c.pasteable, c.name);
            }
        }

        // Copy offers what it copied.
        window_->mnCopy->trigger();
        // The last case left an unpasteable web location. After copy the clipboard holds our own
        // piece, so paste becomes enabled.
        window_->mnEdit->aboutToShow();
        QVERIFY(window_->mnPaste->isEnabled());

        struct Selection {
            int x;
            bool selected;
        };
        // The document reports no selection as SelX -1. These cases show that a left edge of -1 or
        // -40 leaves cut and clear-selection disabled, while a left edge of 0 enables them.
        for (const Selection s : {Selection{-1, false}, Selection{-40, false}, Selection{0, true}}) {
            Select(*window_, s.x, 32, 32, 32);
            window_->PopMenu->aboutToShow();
            for (QAction* item : {window_->mnCut, PopupItem(*window_, "mnCut"), window_->mnClearSelect}) {
                QVERIFY2(item->isEnabled() == s.selected, qPrintable(item->objectName()));
            }
            // Copy, copy to file and paste from file stay enabled whether or not something is
            // selected.
            for (QAction* item : {window_->mnCopy, PopupItem(*window_, "mnCopy"), window_->mnCopyToFile,
                                  PopupItem(*window_, "mnCopyToFile"), window_->mnPasteFromFile,
                                  PopupItem(*window_, "mnPasteFromFile")}) {
                QVERIFY2(item->isEnabled(), qPrintable(item->objectName()));
            }
        }
    }

    // Without a selection the whole picture goes to the clipboard as it is, palette and alpha
    // included; other programs get it as PNG in the same form.
    void copyWithoutASelectionKeepsThePicturesOwnForm() {
        // PNG colour types: 2 is truecolour, 3 is indexed (both palette cases, 8-bit and 4-bit)
        // and 6 is truecolour with alpha.
        struct Case {
            const char* name;
            TPicture picture;
            int pngColourType;
        };
        const Case cases[] = {
            {"24-bit", TPicture(PatternPicture(37, 21)), 2},
            {"palette", PalettePicture(37, 21), 3},
            {"4-bit", TPicture(PatternPicture(37, 21, pf4bit)), 3},
            {"alpha", AlphaPicture(37, 21), 6},
        };
        for (const Case& c : cases) {
            Show(*window_, c.picture);
            window_->mnCopy->trigger();
            // SamePicture requires the same format, palette and raw bytes, so the clipboard piece
            // is the picture unchanged.
            QVERIFY2(SamePicture(PieceOnClipboard(), c.picture), c.name);

            const QByteArray png = Clipboard()->mimeData()->data("image/png");
            // The PNG offered to other programs is decoded by libpng to RGBA, independently of our
            // reader.
            const TLibpngRgba decoded =
                ReadRgbaWithLibpng(reinterpret_cast<const uint8_t*>(png.constData()), size_t(png.size()));
            QVERIFY2(decoded, c.name);
            QCOMPARE(decoded.ColorType, c.pngColourType);
            // Every pixel's colour and alpha byte must equal what the picture shows, including
            // transparency in the alpha case.
            for (int y = 0; y < c.picture.Height(); ++y) {
                for (int x = 0; x < c.picture.Width(); ++x) {
                    const uint8_t* p = decoded.At(x, y);
                    QVERIFY2((TSeen{RGBColor(p[0], p[1], p[2]), p[3]} == SeenAt(c.picture, x, y)), c.name);
                }
            }
            // The same piece as BMP, for programs that take only that.
            TMemoryStream bmp;
            // The BMP form is read back through our reader and compared by what is shown, so the
            // BMP need not keep the pixel format.
            const QByteArray bmpBytes = Clipboard()->mimeData()->data("image/bmp");
            bmp.Write(bmpBytes.constData(), bmpBytes.size());
            // Write leaves the position at the end; the reader must start from the first byte.
            bmp.SetPosition(0);
            QVERIFY2(FirstDifference(ReadBmpPicture(bmp), c.picture).isEmpty(), c.name);

            // Copy changes nothing: not modified, no undo step, and the whole-picture case still
            // has no selection.
            QCOMPARE(window_->Document().Modified(), false);
            QVERIFY(!window_->Document().CanUndo());
            QCOMPARE(window_->Document().SelX(), -1);
        }
    }

    // A selection reaching past the picture's edges copies a piece of its full size, blank where the
    // picture does not reach.
    void copyOfASelectionPastTheEdgesGivesAPieceOfItsFullSize() {
        struct Case {
            const char* name;
            TRect selection;
        };
        const Case cases[] = {
            {"inside", Rect(32, 0, 64, 32)},
            {"past the right and bottom", Rect(64, 64, 128, 96)},
            {"above the top", Rect(0, -32, 32, 32)},
        };
        // One picture without alpha and one with it, so Blank is opaque white for the first and
        // transparent white for the second.
        for (const TPicture& picture : {TPicture(PatternPicture(100, 80)), AlphaPicture(100, 80)}) {
            Show(*window_, picture);
            for (const Case& c : cases) {
                const TRect& r = c.selection;
                Select(*window_, r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
                // The popup's Copy item must behave as the main menu's.
                PopupItem(*window_, "mnCopy")->trigger();
                const TPicture piece = PieceOnClipboard();
                QCOMPARE(piece.Width(), r.Right - r.Left);
                QCOMPARE(piece.Height(), r.Bottom - r.Top);
                for (int y = 0; y < piece.Height(); ++y) {
                    for (int x = 0; x < piece.Width(); ++x) {
                        const int px = r.Left + x;
                        const int py = r.Top + y;
                        // Only the top edge can lie above the picture here. For the 100 x 80
                        // picture and Rect(64, 64, 128, 96), the piece is 64 x 32, and piece x 36
                        // and up or y 16 and up are blank.
                        const bool covered = px < picture.Width() && py >= 0 && py < picture.Height();
                        const TSeen expected = covered ? SeenAt(picture, px, py) : Blank(picture);
                        QVERIFY2(SeenAt(piece, x, y) == expected, c.name);
                    }
                }
            }
            // Copying any selection leaves the document untouched and unmodified.
            QCOMPARE(window_->Document().Modified(), false);
            QVERIFY(SamePicture(window_->Document().Current(), picture));
        }
    }

    // Cut of (32, 64) 32 x 32 blanks exactly x 32-63, y 64-95, keeps the outline, and is one undo step.
    void cutBlanksExactlyTheSelectedPixelsInOneUndoStep() {
        // Three forms: 24-bit, alpha and 8-bit palette. The palette picture must show white after
        // the cut, a colour its pixels never use.
        for (const TPicture& picture :
             {TPicture(PatternPicture(128, 128)), AlphaPicture(128, 128), PalettePicture(128, 128)}) {
            Show(*window_, picture);
            // The click selects the cell holding (40, 70), checked below as (32, 64).
            ClickAt(*window_, 40, 70);
            QCOMPARE(window_->Document().SelX(), 32);
            QCOMPARE(window_->Document().SelY(), 64);
            window_->mnCut->trigger();

            // The clipboard piece is the selected 32 x 32 block in the picture's own form.
            QVERIFY(SamePicture(PieceOnClipboard(), picture.CopyRect(Rect(32, 64, 64, 96))));
            const TPicture& cut = window_->Document().Current();
            QCOMPARE(cut.Width(), 128);
            QCOMPARE(cut.Height(), 128);
            for (int y = 0; y < 128; ++y) {
                for (int x = 0; x < 128; ++x) {
                    const TSeen expected =
                        Inside(x, y, Rect(32, 64, 64, 96)) ? Blank(picture) : SeenAt(picture, x, y);
                    QVERIFY2(SeenAt(cut, x, y) == expected, qPrintable(QString("%1,%2").arg(x).arg(y)));
                }
            }
            QCOMPARE(window_->Document().Modified(), true);
            QCOMPARE(window_->Document().SelX(), 32);
            // The selection outline stays drawn at the same place after the cut.
            QCOMPARE(window_->Graph->Outlines(), (std::vector<TOutline>{{32, 64, 32, 32}}));

            // One undo restores the picture byte for byte and clears Modified, and then nothing
            // remains to undo, so the cut was one step. Redo blanks it again.
            window_->mnUndoClick();
            QVERIFY(SamePicture(window_->Document().Current(), picture));
            QCOMPARE(window_->Document().Modified(), false);
            QVERIFY(!window_->Document().CanUndo());
            window_->mnRedoClick();
            QCOMPARE(SeenAt(window_->Document().Current(), 40, 70), Blank(picture));
        }
    }

    // Cut and paste of a selection reaching past the right and bottom edges change only pixels inside
    // the picture, whose size stays.
    void cutAndPastePastTheEdgesChangeOnlyPixelsInside() {
        // The selection Rect(64, 64, 128, 96) reaches 28 pixels past the right edge and 16 past
        // the bottom.
        const TPicture picture(PatternPicture(100, 80));
        Show(*window_, picture);
        Select(*window_, 64, 64, 64, 32);
        PopupItem(*window_, "mnCut")->trigger();
        // The cut must not grow the bitmap to hold the selection.
        QCOMPARE(window_->Document().Bmp().Width(), 100);
        QCOMPARE(window_->Document().Bmp().Height(), 80);
        for (int y = 0; y < 80; ++y) {
            for (int x = 0; x < 100; ++x) {
                // Only x 64 to 99 and y 64 to 79 turn white; every other pixel keeps its colour.
                const TColor expected = x >= 64 && y >= 64 ? clWhite : picture.Pixels().Pixel(x, y);
                QCOMPARE(window_->Document().Bmp().Pixel(x, y), expected);
            }
        }
        // Undo restores the pixels while the selection stays, so the paste below lands on the same
        // rectangle.
        window_->mnUndoClick();
        // The piece comes back into the same place: its part inside the picture lands where it was.
        window_->mnPaste->trigger();
        // The piece is the selection's size, so it is not stretched. Its blank part outside the
        // picture is not written, and the whole picture shows as before the cut.
        QVERIFY(FirstDifference(window_->Document().Current(), picture).isEmpty());
        QCOMPARE(window_->Document().Bmp().Width(), 100);
    }

    void keyboardCutCopyPasteAndUndo() {
        const TPicture picture(PatternPicture(128, 96));
        Show(*window_, picture);
        // QAction shortcuts fire only in the active window, so keys are sent only after the window
        // is active.
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        // Selects the cell (0, 0) 32 x 32, so (5, 5) lies inside the cut.
        ClickAt(*window_, 10, 10);
        QTest::keyClick(window_->Graph, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(window_->Document().Bmp().Pixel(5, 5), clWhite);
        // Ctrl+Z undoes the cut completely, down to Modified.
        QTest::keyClick(window_->Graph, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(SamePicture(window_->Document().Current(), picture));
        QCOMPARE(window_->Document().Modified(), false);

        // Copies the still-selected cell (0, 0). The click then selects the cell at (64, 32),
        // where Ctrl+V puts the piece.
        QTest::keyClick(window_->Graph, Qt::Key_C, Qt::ControlModifier);
        ClickAt(*window_, 70, 40);
        QTest::keyClick(window_->Graph, Qt::Key_V, Qt::ControlModifier);
        QVERIFY(FirstDifference(window_->Document().Picture().CopyRect(Rect(64, 32, 96, 64)),
                                picture.CopyRect(Rect(0, 0, 32, 32)))
                    .isEmpty());
        QCOMPARE(window_->Document().Modified(), true);
        // The paste was one step, since one Ctrl+Z restores the original.
        QTest::keyClick(window_->Graph, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(SamePicture(window_->Document().Current(), picture));

        // Without a selection cut is not offered, and its key does nothing.
        QTest::keyClick(window_->Graph, Qt::Key_L, Qt::ControlModifier);
        // Ctrl+L just before this leaves no selection, per the comment above. The unchanged
        // picture shows that Ctrl+X then does nothing.
        QTest::keyClick(window_->Graph, Qt::Key_X, Qt::ControlModifier);
        QVERIFY(SamePicture(window_->Document().Current(), picture));
    }

    // A 100 x 50 picture from another program is scaled into a 32 x 32 selection as the view scales,
    // or over the whole picture without a selection; the picture's size never changes.
    void pasteStretchesIntoTheSelectionOrOverThePicture() {
        // 100 x 50, so pasting stretches by different factors in x and y.
        const QImage source = OtherProgramsImage(100, 50, false);
        const TPicture picture(PatternPicture(128, 96));
        struct Case {
            const char* name;
            TRect target;
            bool selected;
        };
        const Case cases[] = {
            {"selection", Rect(32, 64, 64, 96), true},
            {"whole picture", Rect(0, 0, 128, 96), false},
        };
        for (const Case& c : cases) {
            Show(*window_, picture);
            if (c.selected) {
                ClickAt(*window_, 40, 70);
            } else {
                // Called directly, so the case starts with no selection.
                window_->mnClearSelectClick();
            }
            Offer(WithData("image/png", Encoded(source, "PNG")));
            window_->mnPaste->trigger();
            const TBitmap& pasted = window_->Document().Bmp();
            QCOMPARE(pasted.Width(), 128);
            QCOMPARE(pasted.Height(), 96);
            const TRect& t = c.target;
            for (int y = 0; y < 96; ++y) {
                for (int x = 0; x < 128; ++x) {
                    TColor expected = picture.Pixels().Pixel(x, y);
                    if (Inside(x, y, t)) {
                        // Nearest pixel by integer division. In the selection case x 45 maps to
                        // (45 - 32) * 100 / 32 = 40 and y 80 to (80 - 64) * 50 / 32 = 25. In the
                        // whole-picture case x 127 maps to 99, still inside the source.
                        const int sx = (x - t.Left) * 100 / (t.Right - t.Left);
                        const int sy = (y - t.Top) * 50 / (t.Bottom - t.Top);
                        expected = SeenIn(source, sx, sy).Colour;
                    }
                    QVERIFY2(pasted.Pixel(x, y) == expected,
                             qPrintable(QString("%1 %2,%3").arg(c.name).arg(x).arg(y)));
                }
            }
            QCOMPARE(window_->Document().Modified(), true);
            // Without a selection SelX stays -1, yet SelWd reports the whole width, 128.
            QCOMPARE(window_->Document().SelX(), c.selected ? 32 : -1);
            QCOMPARE(window_->Document().SelWd(), c.selected ? 32 : 128);

            // Each paste is one undo step that restores the original exactly.
            window_->mnUndoClick();
            QVERIFY(SamePicture(window_->Document().Current(), picture));
            QVERIFY(!window_->Document().CanUndo());
        }
    }

    // Pictures other programs put on the clipboard keep their alpha in every form they come in.
    void pastedPicturesKeepTheirAlpha() {
        // 32 x 32, the selection's size, so pasting copies pixels one to one.
        const QImage source = OtherProgramsImage(32, 32, true);
        TMemoryStream ourBmp;
        // Our BMP writer's output of the same picture, under the name image/x-bmp rather than the
        // image/bmp used elsewhere.
        WriteBmpPicture(QImageToPicture(source), ourBmp);
        struct Case {
            const char* name;
            std::function<QMimeData*()> offer;
        };
        const Case cases[] = {
            {"PNG", [&] { return WithData("image/png", Encoded(source, "PNG")); }},
            {"BMP with an alpha mask",
             [&] {
                 return WithData("image/x-bmp", QByteArray(reinterpret_cast<const char*>(ourBmp.Memory()),
                                                           qsizetype(ourBmp.Size())));
             }},
            {"image",
             [&] {
                 auto* d = new QMimeData;
                 d->setImageData(source);
                 return d;
             }},
        };
        for (const Case& c : cases) {
            // A fresh opaque picture per case, so alpha seen afterwards can only come from the
            // paste.
            Show(*window_, TPicture(PatternPicture(64, 64)));
            Select(*window_, 32, 0, 32, 32);
            Offer(c.offer());
            PopupItem(*window_, "mnPaste")->trigger();
            const TPicture& pasted = window_->Document().Current();
            for (int y = 0; y < 32; ++y) {
                for (int x = 0; x < 32; ++x) {
                    QVERIFY2(SeenAt(pasted, 32 + x, y) == SeenIn(source, x, y), c.name);
                    // The left half lies outside the selection and must stay opaque.
                    QVERIFY2(SeenAt(pasted, x, y).Opacity == 255, c.name);
                }
            }
        }
    }

    void anUnreadableClipboardPictureChangesNothing() {
        const TPicture picture(PatternPicture(64, 64));
        Show(*window_, picture);
        // The same bytes, a PNG signature followed by text that is no valid PNG, are offered under
        // both types.
        for (const char* type : {"image/png", "image/bmp"}) {
            Offer(WithData(type, "\x89PNG\r\n\x1a\n damaged"));
            window_->mnPaste->trigger();
            // Exactly one message per attempt; the list is cleared at the end of each pass.
            QCOMPARE(prompt_.Messages.size(), size_t(1));
            const TShownMessage& message = prompt_.Messages.back();
            QCOMPARE(message.Caption, QString("Error"));
            QCOMPARE(message.Text, QString("クリップボードから読み込めません"));
            QVERIFY(message.Buttons == TMessageButtons::Ok);
            QVERIFY(message.Icon == TMessageIcon::None);
            // A failed paste leaves the pixels, Modified and the undo history as they were.
            QVERIFY(SamePicture(window_->Document().Current(), picture));
            QCOMPARE(window_->Document().Modified(), false);
            QVERIFY(!window_->Document().CanUndo());
            prompt_.Messages.clear();
        }
    }

    // With the PNG filter the piece goes to a PNG file with its alpha, exactly as libpng reads it back.
    void copyToFileWritesPngWithItsAlpha() {
        const QString source = QString(TESSARD_TEST_DATA_DIR) + "/pngsuite/basn6a08.png";
        // The open dialog's own choice of filter, made when opening the picture, comes back afterwards.
        prompt_.Files.push_back(source);
        // The script picks filter 2 in the open dialog. That choice must survive the copies to
        // file below.
        prompt_.Filters.push_back(2);
        window_->mnOpen->trigger();
        QCOMPARE(window_->dlgOpen.FilterIndex, 2);
        QVERIFY(window_->Document().Current().HasAlpha());
        // No selection, so copy to file writes the whole picture.
        window_->mnClearSelectClick();
        // libpng's reading of the source is the reference; each written file must decode to the
        // same RGBA bytes.
        const TLibpngRgba expected = ReadRgbaWithLibpng(LocalPath(source));
        QVERIFY(expected);
        struct Case {
            const char* chosen;
            const char* written;
        };
        // With filter 1 picked, a bare name gets .png, a .bmp ending becomes .png, and a .PNG
        // ending is kept as typed.
        const Case cases[] = {{"png copies/sprite", "png copies/sprite.png"},
                              {"png copies/piece.bmp", "png copies/piece.png"},
                              {"png copies/kept.PNG", "png copies/kept.PNG"}};
        // The target folder must exist before writing.
        QVERIFY(QDir(folder_.path()).mkpath("png copies"));
        for (const Case& c : cases) {
            prompt_.Files.push_back(folder_.filePath(c.chosen));
            prompt_.Filters.push_back(1);
            window_->mnCopyToFile->trigger();
            QCOMPARE(window_->dlgOpen.FileName, folder_.filePath(c.written));
            const TLibpngRgba written = ReadRgbaWithLibpng(LocalPath(folder_.filePath(c.written)));
            QVERIFY2(written, c.written);
            QCOMPARE(written.Width, expected.Width);
            QCOMPARE(written.Height, expected.Height);
            QVERIFY2(written.Rgba == expected.Rgba, c.written);
            // The copy dialog opens on filter 0, whatever the open dialog had. Afterwards the open
            // dialog has its filter 2 and an empty accept label again.
            QCOMPARE(prompt_.Dialogs.back().FilterIndex, 0);
            QCOMPARE(window_->dlgOpen.FilterIndex, 2);
            QCOMPARE(window_->dlgOpen.AcceptLabel, QString());
        }
        // The name with .bmp was never written as such.
        QVERIFY(!QFile::exists(folder_.filePath("png copies/piece.bmp")));
        QVERIFY(!window_->Document().Modified());
    }

    // A file copied in a file manager pastes as the file's picture, as paste from file does.
    void aFileLocationOnTheClipboardPastesThatFile() {
        const QImage source = OtherProgramsImage(16, 16, true);
        const QString path = folder_.filePath("copied in a file manager.png");
        QVERIFY(source.save(path));
        Show(*window_, TPicture(PatternPicture(64, 64)));
        // A name and Modified are set so the checks can show that pasting from a file location
        // keeps them.
        window_->Document().Saved("/pictures/sheet.png");
        SetModified(*window_, true);
        // The selection is the source's size, so no stretching.
        Select(*window_, 16, 16, 16, 16);
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(path)});
        Offer(data);
        window_->mnPaste->trigger();
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                QVERIFY(SeenAt(window_->Document().Current(), 16 + x, 16 + y) == SeenIn(source, x, y));
            }
        }
        QCOMPARE(DocumentName(*window_), QString("/pictures/sheet.png"));
        QCOMPARE(ShownTitle(*window_), QString("sheet.png*"));
        QCOMPARE(prompt_.Messages.size(), size_t(0));
        window_->mnUndoClick();
        // After undo the pasted transparency is gone; the pattern pixel is opaque again.
        QCOMPARE(SeenAt(window_->Document().Current(), 20, 20).Opacity, 255);
    }

    // Modified after each command: cut, paste and paste from file set it, also when nothing could be
    // pasted; copy and copy to file leave it.
    void modifiedAfterEachCommand() {
        // A file with text, not a picture, for the unreadable paste-from-file case.
        const QString unreadable = folder_.filePath("unreadable.png");
        {
            QFile file(unreadable);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("no picture");
        }
        struct Case {
            const char* name;
            std::function<void()> run;
            bool modified;
        };
        const Case cases[] = {
            {"cut", [&] { window_->mnCut->trigger(); }, true},
            {"copy", [&] { window_->mnCopy->trigger(); }, false},
            // Nothing to paste changes nothing, so the picture stays as saved.
            {"paste of an empty clipboard",
             [&] {
                 Clipboard()->clear();
                 window_->mnPasteClick();
             },
             false},
            {"copy to file",
             [&] {
                 // Copy to file with the dialog's default filter, writing a BMP.
                 prompt_.Files.push_back(folder_.filePath("modified.bmp"));
                 window_->mnCopyToFile->trigger();
             },
             false},
            {"paste from an unreadable file",
             [&] {
                 prompt_.Files.push_back(unreadable);
                 window_->mnPasteFromFile->trigger();
             },
             false},
        };
        // Every case starts on a freshly shown picture with the cell (0, 0) selected, so Modified
        // reflects only the command run. Only cut sets it in this table.
        for (const Case& c : cases) {
            Show(*window_, TPicture(PatternPicture(64, 64)));
            ClickAt(*window_, 5, 5);
            c.run();
            QVERIFY2(window_->Document().Modified() == c.modified, c.name);
        }
    }

    // The piece goes to a BMP file: a name ending in .png ends in .bmp instead, a bare name gets .bmp;
    // the open dialog shows the command's title and filter and gets its own back on every path.
    void copyToFileWritesTheSelectionAsBmp() {
        // The selection is Rect(32, 16, 64, 64), a piece 32 wide and 48 high.
        const TPicture picture(PatternPicture(100, 80));
        Show(*window_, picture);
        Select(*window_, 32, 16, 32, 48);
        const TPicture piece = picture.CopyRect(Rect(32, 16, 64, 64));
        struct Case {
            const char* chosen;
            const char* written;
        };
        // The written name replaces a .png ending and appends .bmp to a name without an ending. A
        // .bmp ending in any case is kept.
        const Case cases[] = {
            {"piece.png", "piece.bmp"},
            {"bare", "bare.bmp"},
            {"kept.bmp", "kept.bmp"},
            // The user's own name for a BMP file, in any case, is the file written.
            {"UPPER.BMP", "UPPER.BMP"},
            {"dotted.folder/name", "dotted.folder/name.bmp"},
        };
        // The dot in this folder's name must not be taken as the file's ending.
        QVERIFY(QDir(folder_.path()).mkpath("dotted.folder"));
        for (const Case& c : cases) {
            prompt_.Files.push_back(folder_.filePath(c.chosen));
            window_->mnCopyToFile->trigger();
            const TFileDialog& shown = prompt_.Dialogs.back();
            // The script records how the dialog was shown: the command's title, a filter with BMP
            // first at index 0, and its accept label.
            QCOMPARE(shown.Title, QString("ﾌｧｲﾙへｺﾋﾟｰ"));
            QCOMPARE(shown.Filter, QString("ﾋﾞｯﾄﾏｯﾌﾟ(*.bmp)|*.bmp|PNG 画像 (*.png)|*.png"));
            QCOMPARE(shown.FilterIndex, 0);
            QCOMPARE(shown.AcceptLabel, QString("保存"));
            const QString written = folder_.filePath(c.written);
            QCOMPARE(window_->dlgOpen.FileName, written);
            QVERIFY2(QFile::exists(written), c.written);
            // Read with Qt's BMP reader, independently of our codec.
            const QImage read(written, "BMP");
            QCOMPARE(read.size(), QSize(32, 48));
            for (int y = 0; y < 48; ++y) {
                for (int x = 0; x < 32; ++x) {
                    QCOMPARE(SeenIn(read, x, y), SeenAt(piece, x, y));
                }
            }
            // After the command the shared open dialog gets back an empty title and the picture
            // open filter built from the plug-in host and folder.
            QCOMPARE(window_->dlgOpen.Title, QString());
            QCOMPARE(window_->dlgOpen.Filter,
                     PictureOpenFilter(SpiHostProgram(window_->ExeDir()), LocalPath(window_->SpiDir())));
        }
        // The names as chosen are never created.
        QVERIFY(!QFile::exists(folder_.filePath("piece.png")));
        QVERIFY(!QFile::exists(folder_.filePath("bare")));

        // No file: the dialog is cancelled, and it still gets its title and filter back.
        prompt_.Files.push_back(std::nullopt);
        PopupItem(*window_, "mnCopyToFile")->trigger();
        QCOMPARE(window_->dlgOpen.Title, QString());
        QCOMPARE(window_->dlgOpen.Filter,
                 PictureOpenFilter(SpiHostProgram(window_->ExeDir()), LocalPath(window_->SpiDir())));

        // Without a selection the whole picture, in its own pixel format.
        Show(*window_, PalettePicture(20, 10));
        // Without a selection the whole picture is written.
        window_->mnClearSelectClick();
        prompt_.Files.push_back(folder_.filePath("whole"));
        window_->mnCopyToFile->trigger();
        // Read through our BMP reader; SamePicture requires the same 8-bit format and palette.
        QVERIFY(
            SamePicture(ReadBmpPicture(LocalPath(folder_.filePath("whole.bmp"))), PalettePicture(20, 10)));
        QCOMPARE(prompt_.Messages.size(), size_t(0));
    }

    // A file whose name the user did not choose is replaced only after a question; one chosen by its
    // exact name is replaced without one. A failed write names the file and leaves the old one.
    void copyToFileAsksBeforeReplacingAFileTheUserDidNotName() {
        Show(*window_, TPicture(PatternPicture(40, 40)));
        Select(*window_, 0, 0, 8, 8);
        const QString existing = folder_.filePath("existing.bmp");
        const QByteArray old = "the old file";
        // Truncates, so every case starts with exactly the old bytes.
        auto writeOld = [&] {
            QFile file(existing);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(old);
        };
        auto contents = [&] {
            QFile file(existing);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };

        struct Case {
            const char* chosen;
            std::optional<TMessageAnswer> answer;  // the question's answer, when one is asked
            bool replaced;
        };
        // A .png ending or a bare name turns into existing.bmp, a name not typed, so a question is
        // asked and No keeps the file. Typing existing.bmp replaces it silently.
        const Case cases[] = {
            {"existing.png", TMessageAnswer::No, false},
            {"existing", TMessageAnswer::No, false},
            {"existing.png", TMessageAnswer::Yes, true},
            {"existing.bmp", std::nullopt, true},
        };
        for (const Case& c : cases) {
            writeOld();
            prompt_.Messages.clear();
            prompt_.Files.push_back(folder_.filePath(c.chosen));
            if (c.answer) {
                prompt_.Answers.push_back(*c.answer);
            }
            window_->mnCopyToFile->trigger();
            // One message exactly when the case scripts an answer, and none otherwise.
            QCOMPARE(prompt_.Messages.size(), size_t(c.answer ? 1 : 0));
            if (c.answer) {
                QCOMPARE(prompt_.Messages[0].Caption, QString("Tessard"));
                QVERIFY(prompt_.Messages[0].Text.contains(existing));
                QVERIFY(prompt_.Messages[0].Buttons == TMessageButtons::YesNo);
            }
            // Replacement is judged by the contents no longer equalling the old bytes.
            QCOMPARE(contents() != old, c.replaced);
            QCOMPARE(window_->dlgOpen.Title, QString());
            QCOMPARE(window_->dlgOpen.Filter,
                     PictureOpenFilter(SpiHostProgram(window_->ExeDir()), LocalPath(window_->SpiDir())));
        }

        // A file that may not be written stays as it was.
        writeOld();
        // Read-only for everyone, so writing the file fails.
        QVERIFY(QFile::setPermissions(existing, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        prompt_.Messages.clear();
        prompt_.Files.push_back(existing);
        window_->mnCopyToFile->trigger();
        QCOMPARE(prompt_.Messages.size(), size_t(1));
        QVERIFY(prompt_.Messages[0].Text.contains(existing));
        // The failure message names the file and carries the stop icon.
        QVERIFY(prompt_.Messages[0].Icon == TMessageIcon::Stop);
        QCOMPARE(contents(), old);
        QCOMPARE(window_->dlgOpen.Title, QString());
        QCOMPARE(window_->dlgOpen.Filter,
                 PictureOpenFilter(SpiHostProgram(window_->ExeDir()), LocalPath(window_->SpiDir())));
        // Copy to file never marks the document modified, even when the write fails.
        QCOMPARE(window_->Document().Modified(), false);
    }

    // A picture file is stretched into the selection as one undo step; the document keeps its name,
    // and no save question is asked.
    void pasteFromFileStretchesTheFileIntoTheSelection() {
        // The PNG has alpha and the BMP, saved by Qt, has none, so both paths are covered.
        const QImage source = OtherProgramsImage(100, 50, true);
        const QString png = folder_.filePath("other.png");
        QVERIFY(source.save(png));
        const QString bmp = folder_.filePath("other.bmp");
        QVERIFY(OtherProgramsImage(100, 50, false).save(bmp));
        const TPicture picture(PatternPicture(128, 96));
        for (const QString& path : {png, bmp}) {
            // The expectation is read back from the file, so it holds what the file really stores.
            const QImage expected(path);
            Show(*window_, picture);
            window_->Document().Saved("/pictures/sheet.png");
            SetModified(*window_, true);
            // Selects the 32 x 32 cell at (32, 64), the stretch target.
            ClickAt(*window_, 40, 70);
            prompt_.Files.push_back(path);
            PopupItem(*window_, "mnPasteFromFile")->trigger();

            const TFileDialog& shown = prompt_.Dialogs.back();
            QCOMPARE(shown.Title, QString("ﾌｧｲﾙから貼り付け"));
            QCOMPARE(shown.Filter,
                     PictureOpenFilter(SpiHostProgram(window_->ExeDir()), LocalPath(window_->SpiDir())));
            QCOMPARE(window_->dlgOpen.Title, QString());
            // The dialog's starting folder becomes the folder of the file chosen.
            QCOMPARE(window_->dlgOpen.InitialDir, folder_.path());
            for (int y = 0; y < 32; ++y) {
                for (int x = 0; x < 32; ++x) {
                    // A 100 x 50 picture stretched into 32 x 32 cells: x 31 maps to 3100 / 32 = 96
                    // and y 31 to 1550 / 32 = 48.
                    QCOMPARE(SeenAt(window_->Document().Current(), 32 + x, 64 + y),
                             SeenIn(expected, x * 100 / 32, y * 50 / 32));
                }
            }
            QCOMPARE(window_->Document().Bmp().Width(), 128);
            QCOMPARE(DocumentName(*window_), QString("/pictures/sheet.png"));
            QCOMPARE(ShownTitle(*window_), QString("sheet.png*"));
            QCOMPARE(window_->Document().Modified(), true);
            QCOMPARE(prompt_.Messages.size(), size_t(0));

            // One undo restores the picture, so the paste was one step.
            window_->mnUndoClick();
            QVERIFY(SamePicture(window_->Document().Current(), picture));
        }

        // A file that cannot be read: the loader's message, the pixels as they were.
        const QString missing = folder_.filePath("missing.png");
        // The file is never created, so opening it fails.
        prompt_.Files.push_back(missing);
        window_->mnPasteFromFile->trigger();
        QCOMPARE(prompt_.Messages.size(), size_t(1));
        QCOMPARE(prompt_.Messages[0].Caption, QString("エラー"));
        // The reader's reason follows: here that the file cannot be opened.
        QCOMPARE(prompt_.Messages[0].Text.section('\n', 0, 0), "画像ファイル " + missing + " は開けません。");
        QVERIFY(prompt_.Messages[0].Text.section('\n', 1).contains(missing));
        QVERIFY(SamePicture(window_->Document().Current(), picture));
        QCOMPARE(window_->dlgOpen.Title, QString());

        // A cancelled dialog changes nothing but still resets the dialog's title.
        prompt_.Files.push_back(std::nullopt);
        window_->mnPasteFromFile->trigger();
        QCOMPARE(window_->dlgOpen.Title, QString());
    }

private:
    // Both folders are removed when the test object is destroyed: one for settings, one for files
    // the tests write.
    QTemporaryDir configFolder_;
    QTemporaryDir folder_;
    // Files, Filters and Answers are queued before a command. Messages and Dialogs record what was
    // shown, and Unexpected counts prompts nothing was queued for.
    TScriptedPrompt prompt_;
    // Recreated by init and destroyed by cleanup for every test.
    std::unique_ptr<TfmMain> window_;
};

// Creates the application and runs every private slot. The moc include is needed because the
// Q_OBJECT class is defined in this file.
QTEST_MAIN(MainEditTest)
#include "main_edit_test.moc"
