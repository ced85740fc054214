// The whole sheet in the window: the sheet grid's lines over the view, and exporting every cell
// through its dialog, with the replace question, the progress note, Cancel and the summary.
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "AlphaPlane.h"
#include "AppTestSupport.h"
#include "BitmapImage.h"
#include "DisplayRender.h"
#include "ExportCells.h"
#include "GraphView.h"
#include "PictureFiles.h"
#include "PictureSeen.h"

namespace {

// Converts a Qt path to the local 8-bit file-name encoding, so that ReadPngPicture, which takes a
// std::string, can open files whose temporary folder path holds non-ASCII characters.
std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Grabs the view widget as drawn and converts it to RGB32. Every pixel then carries 0xFF alpha,
// which is why the tests OR 0xFF000000 into the colours they expect.
QImage ViewImage(TfmMain& window) {
    return window.Graph->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A grid pixel may be either dash colour, because the dashes alternate; checks that only ask
// whether a line is present accept both.
bool IsGridColour(QRgb pixel) { return pixel == kGridDark || pixel == kGridLight; }

// Fills the dialog and confirms it.
void Export(TfmMain& window, const QString& folder, const QString& names, bool skipEmpty = false) {
    // Runs while the modal export dialog is open, and ends by clicking OK. Fields that are not set
    // here keep whatever the dialog opened with.
    WhileExportShown(window, [&](TfmExportCells& dialog) {
        dialog.edFolder->setText(folder);
        dialog.edName->setText(names);
        dialog.cbSkipEmpty->setChecked(skipEmpty);
        QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    });
}

QStringList Files(const QString& folder) {
    // Includes hidden entries so that a dot-prefixed leftover, such as a partial file, would show
    // up in the comparisons. Sorting by name makes the QStringList comparisons independent of
    // directory order.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

}  // namespace

class MainSheetTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls init before every test slot, so each test reads and writes its settings in the
    // config_ folder rather than the user's real configuration.
    void init() { UsePrivateConfigFolder(config_); }

    void gridLinesShowTheCellsOverLightAndDarkPictures() {
        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        // Cells of 10 x 10 at offset (2, 3) with a spacing of 2. A column repeats every 10 + 2 =
        // 12 pixels and a row repeats every 12.
        window->edWd->setText("10");
        window->edHt->setText("10");
        window->seX->setValue(2);
        window->seY->setValue(3);
        window->Document().SetSpacing(2, 2);
        const TColor grey = RGBColor(128, 128, 128);
        // The grey picture's colour as grab() reports it, with the opaque alpha that RGB32 pixels
        // always have.
        const QRgb plain = ColorToQRgb(grey) | 0xFF000000u;
        Show(*window, Plain(60, 40, grey));
        QVERIFY(!window->mnShowGrid->isChecked());
        // With the grid switched off, x = 2, where the first column line will later be drawn,
        // still shows only the picture.
        QCOMPARE(ViewImage(*window).pixel(2, 8), plain);
        // Ctrl+G switches the lines on.
        QTest::keyClick(window->Graph, Qt::Key_G, Qt::ControlModifier);
        QVERIFY(window->mnShowGrid->isChecked());
        const QImage view = ViewImage(*window);
        // Columns from x = 2 every 12 pixels: lines at 2, 12, 14, 24...; rows from y = 3.
        for (const int x : {2, 12, 14, 24, 26, 36}) {
            // The x value goes into the failure text, so a failure names the column that lacked a
            // line.
            QVERIFY2(IsGridColour(view.pixel(x, 8)), qPrintable(QString::number(x)));
        }
        // Cell 0 ends with its line at 12 and cell 1 starts at 14. The spacing pixel at 13 between
        // them is left undrawn.
        QCOMPARE(view.pixel(13, 8), plain);  // the gap between two cells
        QCOMPARE(view.pixel(7, 8), plain);   // inside a cell
        QCOMPARE(view.pixel(1, 8), plain);   // the margin before the offset
        // Rows start at y = 3, and the first row's closing line is at 3 + 10 = 13. Pixel 14 falls
        // in the vertical spacing, so it stays plain.
        QVERIFY(IsGridColour(view.pixel(7, 3)) && IsGridColour(view.pixel(7, 13)));
        QCOMPARE(view.pixel(7, 14), plain);
        // A second Ctrl+G toggles the lines off, and the view is back to the plain picture.
        QTest::keyClick(window->Graph, Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(ViewImage(*window).pixel(2, 8), plain);

        // The dashes alternate dark and light, so the lines show on white and on black pictures.
        window->mnShowGrid->trigger();
        for (const TColor colour : {clWhite, clBlack}) {
            Show(*window, Plain(60, 40, colour));
            const QImage shown = ViewImage(*window);
            // On a white picture only the dark dashes differ from the background, and on black
            // only the light ones. Counting those proves that part of the line shows on either
            // extreme.
            const QRgb other = colour == clWhite ? kGridDark : kGridLight;
            int visible = 0;
            // This scans the 11 pixels of the column line at x = 2, from the top line at y = 3 to
            // the bottom line at y = 13. At least 4 of them must be the contrasting dash colour.
            for (int y = 3; y <= 13; ++y) {
                visible += shown.pixel(2, y) == other;
            }
            QVERIFY(visible >= 4);
        }

        // The lines follow the offset and the zoom.
        Show(*window, Plain(60, 40, grey));
        // With the offset moved to x = 4, the first line follows it to 4, and the old position at
        // 2 goes back to plain.
        window->seX->setValue(4);
        QVERIFY(IsGridColour(ViewImage(*window).pixel(4, 8)));
        QCOMPARE(ViewImage(*window).pixel(2, 8), plain);
        window->mnBigClick();
        // Two clicks reach scale 2. The lines of the cell at x = 4..14 are then drawn at 4 * 2 = 8
        // and 14 * 2 = 28, and picture row 8 is view row 16.
        window->mnBigClick();  // scale 2
        QVERIFY(IsGridColour(ViewImage(*window).pixel(8, 16)));
        QVERIFY(IsGridColour(ViewImage(*window).pixel(28, 16)));
        // The view's layout must equal one built from the document's grid and the picture's 60 x
        // 40 size, so the view keeps no grid settings of its own.
        QCOMPARE(window->Graph->Grid(), std::optional(TSheetLayout(window->Document().Grid(), 60, 40)));
        // Fails if the scripted prompt received a question or message that the test did not
        // script.
        QCOMPARE(prompt.Unexpected, 0);
    }

    void exportWritesEveryCellAndSummarises() {
        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        QTemporaryDir folder;
        // 3 x 2 cells of 8 x 8 with a 1-pixel border; one cell fully transparent.
        TBitmap pixels(1 + 3 * 9, 1 + 2 * 9, pf24bit);
        TBitmap alpha = NewAlphaPlane(pixels.Width(), pixels.Height(), kAlphaOpaque);
        for (int y = 0; y < pixels.Height(); ++y) {
            for (int x = 0; x < pixels.Width(); ++x) {
                pixels.SetPixel(x, y, RGBColor(uint8_t(x * 9), uint8_t(y * 13), 77));
                // Alpha 0 covers x = 10..17 and y >= 10, which is exactly the cell in row 1,
                // column 1. Every other cell has some nonzero alpha (alpha = x), so it counts as
                // not empty.
                alpha.ScanLine(y)[x] = x >= 10 && x < 18 && y >= 10 ? kAlphaTransparent : uint8_t(x);
            }
        }
        const TPicture sheet(pixels, alpha);
        Show(*window, sheet);
        // Gives the document a file name, so the {name} field in the file names expands to "hero".
        NameDocument(*window, "/art/hero.png");
        window->edWd->setText("8");
        window->edHt->setText("8");
        window->seX->setValue(1);
        window->seY->setValue(1);
        window->mnShowGrid->trigger();

        QString shownGrid;
        WhileExportShown(*window, [&](TfmExportCells& dialog) {
            dialog.edFolder->setText(folder.path());
            dialog.edName->setText("{name}_r{row}c{col}");
            // The spacing is set in the dialog rather than in the window. The checks at the end
            // show that it is written back to the document.
            dialog.seSpacingX->setValue(1);
            dialog.seSpacingY->setValue(1);
            dialog.cbSkipEmpty->setChecked(true);
            // The label is read before OK closes the dialog. It reports the cell size, the offset
            // and 6 cells, which is 3 columns x 2 rows.
            shownGrid = dialog.lbGrid->text();
            QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
        });
        QCOMPARE(shownGrid, QString("セル 8 × 8、位置 (1, 1)：6 個のセル"));
        // Six cells minus the skipped r1c1 gives five files. The names use a row-major row and
        // column starting at 0.
        QCOMPARE(Files(folder.path()), QStringList({"hero_r0c0.png", "hero_r0c1.png", "hero_r0c2.png",
                                                    "hero_r1c0.png", "hero_r1c2.png"}));
        const TPicture cell = ReadPngPicture(LocalPath(folder.filePath("hero_r1c2.png")));
        QCOMPARE(cell.Width(), 8);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                // Cell r1c2 starts at (19, 10), which is 1 + 2 * 9 and 1 + 1 * 9. Each of its
                // pixels must look the same as the sheet pixel it came from, alpha included.
                QCOMPARE(SeenAt(cell, x, y), SeenAt(sheet, 19 + x, 10 + y));
            }
        }
        // One progress note is shown for the whole export, not one per file.
        QCOMPARE(prompt.ProgressNotes.size(), size_t(1));
        QCOMPARE(prompt.ProgressNotes[0], QString("セルを書き出しています..."));
        QCOMPARE(
            prompt.Messages.back().Text,
            QString(
                "セルを書き出しました。\n\n書き出したファイル: 5\n飛ばした空のセル: 1\n除いた端のセル: 0"));
        // The spacing stays with the document and its grid.
        QCOMPARE(window->Document().Grid().SpacingX, 1);
        // The view's layout picks up the new spacing as well as the document, so the grid drawn
        // afterwards matches what was exported.
        QCOMPARE(window->Graph->Grid()->Grid().SpacingY, 1);
        QCOMPARE(prompt.Unexpected, 0);
    }

    void dataFilesDescribeTheExportedCells() {
        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        QTemporaryDir art;
        QTemporaryDir folder;
        // 2 x 2 cells of 8 x 8 after a 1-pixel margin; cell 1 holds one 2 x 3 sprite, cell 3 nothing.
        TBitmap pixels(17, 17, pf24bit);
        TBitmap alpha = NewAlphaPlane(17, 17, kAlphaTransparent);
        for (int y = 0; y < 17; ++y) {
            for (int x = 0; x < 17; ++x) {
                pixels.SetPixel(x, y, RGBColor(uint8_t(x * 15), uint8_t(y * 15), 9));
                const bool sprite = x >= 12 && x < 14 && y >= 2 && y < 5;
                // The left column (x = 1..8) gets alpha 10..80 in every row, so cells 0 and 2 are
                // full. Only the 2 x 3 sprite is visible in cell 1, and cell 3 stays fully
                // transparent.
                if (sprite || (x >= 1 && x < 9)) {
                    alpha.ScanLine(y)[x] = uint8_t(x * 10);
                }
            }
        }
        Show(*window, TPicture(pixels, alpha));
        NameDocument(*window, art.filePath("hero.png"));
        window->edWd->setText("8");
        window->edHt->setText("8");
        window->seX->setValue(1);
        window->seY->setValue(1);

        WhileExportShown(*window, [&](TfmExportCells& dialog) {
            dialog.edFolder->setText(folder.path());
            dialog.cbTrim->setChecked(true);
            dialog.rbDataJson->setChecked(true);
            QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
        });
        // The summary names the data file on its last line.
        QVERIFY2(prompt.Messages.back().Text.endsWith("\nデータファイル: hero.json"),
                 qPrintable(prompt.Messages.back().Text));
        QCOMPARE(Files(folder.path()), QStringList({"hero.json", "hero_0000.png", "hero_0001.png",
                                                    "hero_0002.png", "hero_0003.png"}));
        QFile json(folder.filePath("hero.json"));
        QVERIFY(json.open(QIODevice::ReadOnly));
        const QJsonObject atlas = QJsonDocument::fromJson(json.readAll()).object();
        QCOMPARE(atlas["meta"]["image"].toString(),
                 QDir(folder.path()).relativeFilePath(DocumentName(*window)));
        const QJsonObject frames = atlas["frames"].toObject();
        QCOMPARE(frames.keys(),
                 QStringList({"hero_0000.png", "hero_0001.png", "hero_0002.png", "hero_0003.png"}));
        const auto box = [](const QJsonValue& value) {
            return QList<int>(
                {value["x"].toInt(), value["y"].toInt(), value["w"].toInt(), value["h"].toInt()});
        };
        // The sprite sits at x = 12..13 and y = 2..4 of the sheet. Trimming shrinks the frame to
        // that 2 x 3 box, and its offset inside the untrimmed cell at (9, 1) is (12 - 9, 2 - 1) =
        // (3, 1).
        QCOMPARE(box(frames["hero_0001.png"]["frame"]), QList<int>({12, 2, 2, 3}));
        QCOMPARE(box(frames["hero_0001.png"]["spriteSourceSize"]), QList<int>({3, 1, 2, 3}));
        QCOMPARE(frames["hero_0001.png"]["trimmed"].toBool(), true);
        // Skip-empty is off, so the empty cell 3 is still written. When trimmed, it becomes a 1 x
        // 1 frame at its cell's origin (9, 9).
        QCOMPARE(box(frames["hero_0003.png"]["frame"]), QList<int>({9, 9, 1, 1}));
        // The PNG itself is trimmed, not just the frame data: it is 2 pixels wide rather than 8.
        QCOMPARE(ReadPngPicture(LocalPath(folder.filePath("hero_0001.png"))).Width(), 2);

        // The tileset describes the sheet's grid; spacings that differ cannot be one.
        QString refusal;
        bool tilesetEnabled = true;
        WhileExportShown(*window, [&](TfmExportCells& dialog) {
            dialog.rbDataTileset->setChecked(true);
            // A vertical spacing of 1 against a horizontal spacing of 0 makes the tileset choice
            // unavailable. The selection falls back to no data file, and the tooltip gives the
            // reason.
            dialog.seSpacingY->setValue(1);
            tilesetEnabled = dialog.rbDataTileset->isEnabled();
            refusal = dialog.rbDataTileset->toolTip();
            QVERIFY(dialog.rbDataNone->isChecked());
            // Matching the spacings re-enables the tileset choice.
            dialog.seSpacingX->setValue(1);
            QVERIFY(dialog.rbDataTileset->isEnabled());
            dialog.rbDataTileset->setChecked(true);
            dialog.cbTrim->setChecked(false);
            // The first export already wrote files with these names, so the replace question comes
            // up, and Yes lets the export go ahead.
            prompt.Answers = {TMessageAnswer::Yes};
            QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
        });
        QVERIFY(!tilesetEnabled);
        QCOMPARE(
            refusal,
            QString("グリッドの間隔が横 0、縦 1 と異なります。Tiled のタイルセットの間隔は縦横共通です"));
        QFile tsx(folder.filePath("hero.tsx"));
        QVERIFY(tsx.open(QIODevice::ReadOnly));
        const QString tileset = QString::fromUtf8(tsx.readAll());
        // With margin 1, spacing 1 and tiles of 8, a 17-pixel side holds (17 - 1 + 1) / (8 + 1) =
        // 1 tile, so there is 1 column and 1 tile in total.
        QVERIFY2(
            tileset.contains("tilewidth=\"8\" tileheight=\"8\" spacing=\"1\" margin=\"1\" tilecount=\"1\" "
                             "columns=\"1\""),
            qPrintable(tileset));
        QVERIFY2(tileset.contains("source=\"" + QDir(folder.path()).relativeFilePath(DocumentName(*window)) +
                                  "\""),
                 qPrintable(tileset));

        // An untitled picture has no file for a data file to name.
        window->Document().New(window->Document().Current());
        WhileExportShown(*window, [&](TfmExportCells& dialog) {
            QVERIFY(!dialog.rbDataJson->isEnabled());
            QVERIFY(!dialog.rbDataTileset->isEnabled());
            QCOMPARE(dialog.rbDataJson->toolTip(), QString("画像をファイルに保存すると選べます。"));
        });
        QCOMPARE(prompt.Unexpected, 0);
    }

    void exportingTheSameCellsAgainGivesTheSameBytes() {
        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        QTemporaryDir one;
        QTemporaryDir two;
        TBitmap pixels(24, 8, pf24bit);
        for (int x = 0; x < 24; ++x) {
            // One coloured pixel per column on a diagonal gives three different 8 x 8 cells, so
            // the byte comparison covers distinct content.
            pixels.SetPixel(x, x % 8, RGBColor(uint8_t(x * 10), 3, 4));
        }
        Show(*window, TPicture(pixels));
        window->edWd->setText("8");
        window->edHt->setText("8");
        Export(*window, one.path(), "{index}");
        Export(*window, two.path(), "{index}");
        QCOMPARE(Files(one.path()), QStringList({"0.png", "1.png", "2.png"}));
        QCOMPARE(Files(two.path()), Files(one.path()));
        for (const QString& name : Files(one.path())) {
            QFile a(one.filePath(name));
            QFile b(two.filePath(name));
            QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
            const QByteArray bytes = a.readAll();
            QCOMPARE(bytes, b.readAll());
            // No time in them, which a later export would change.
            QVERIFY(!bytes.contains("tIME"));
        }
        QCOMPARE(prompt.Unexpected, 0);
    }

    void existingFilesAreReplacedOnlyAfterOneQuestion() {
        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        QTemporaryDir folder;
        // A 64 x 32 picture gives two cells, 32 pixels wide as the read-back checks show, named
        // s_0000 and s_0001.
        Show(*window, Plain(64, 32, RGBColor(1, 2, 3)));
        NameDocument(*window, "/art/s.png");
        const auto writeMine = [&] {
            for (const QString name : {"s_0000.png", "s_0001.png"}) {
                QFile file(folder.filePath(name));
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write("mine");
            }
        };
        const auto isMine = [&](const QString& name) {
            QFile file(folder.filePath(name));
            return file.open(QIODevice::ReadOnly) && file.readAll() == "mine";
        };

        writeMine();
        // Cancel at the replace question stops everything before any file is written: both files
        // are untouched and no progress note appears.
        prompt.Answers = {TMessageAnswer::Cancel};
        Export(*window, folder.path(), "{name}_{index:04}");
        QVERIFY(prompt.Messages.back().Text.startsWith(
            "書き出し先に同じ名前のファイルが 2 個あります（s_0000.png など）。"));
        // The replace question offers three choices: Yes replaces, No keeps the existing files,
        // and Cancel stops.
        QCOMPARE(prompt.Messages.back().Buttons, TMessageButtons::YesNoCancel);
        QVERIFY(isMine("s_0000.png") && isMine("s_0001.png"));
        QVERIFY(prompt.ProgressNotes.empty());

        // No keeps them and writes the others: one question for the whole export.
        QFile::remove(folder.filePath("s_0001.png"));
        const size_t shown = prompt.Messages.size();
        prompt.Answers = {TMessageAnswer::No};
        Export(*window, folder.path(), "{name}_{index:04}");
        QCOMPARE(prompt.Messages.size(), shown + 2);  // the question and the summary
        QVERIFY(isMine("s_0000.png"));
        QCOMPARE(ReadPngPicture(LocalPath(folder.filePath("s_0001.png"))).Width(), 32);
        QVERIFY(prompt.Messages.back().Text.endsWith(
            "書き出したファイル: 1\n飛ばした空のセル: 0\n除いた端のセル: 0\n"
            "残した既存のファイル: 1"));

        prompt.Answers = {TMessageAnswer::Yes};
        Export(*window, folder.path(), "{name}_{index:04}");
        // Yes overwrites the user's file with the exported cell. No extra files appear next to it.
        QVERIFY(!isMine("s_0000.png"));
        QCOMPARE(ReadPngPicture(LocalPath(folder.filePath("s_0000.png"))).Width(), 32);
        QCOMPARE(Files(folder.path()), QStringList({"s_0000.png", "s_0001.png"}));
        QCOMPARE(prompt.Unexpected, 0);
    }

    void cancelStopsTheExportWithOnlyCompleteFiles() {
        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        QTemporaryDir folder;
        TBitmap pixels(512, 512, pf24bit);
        for (int y = 0; y < 512; ++y) {
            for (int x = 0; x < 512; ++x) {
                pixels.SetPixel(x, y, RGBColor(uint8_t(x), uint8_t(y), uint8_t(x ^ y)));
            }
        }
        Show(*window, TPicture(pixels));
        // 2 x 2 cells over 512 x 512 gives 256 x 256 = 65536 cells. That is enough that cancelling
        // at the first progress check stops well before the end.
        window->edWd->setText("2");
        window->edHt->setText("2");
        prompt.CancelProgressAt = 1;
        Export(*window, folder.path(), "{index}");
        const QString summary = prompt.Messages.back().Text;
        QVERIFY2(summary.startsWith("書き出しを中止しました。\n\n書き出したファイル: "), qPrintable(summary));
        const QStringList files = Files(folder.path());
        // The written count in the summary must equal the number of files on disk, so no file is
        // counted without being there.
        QVERIFY2(summary.contains(QString("書き出したファイル: %1\n").arg(files.size())),
                 qPrintable(summary));
        QVERIFY(files.size() < 256 * 256);
        for (const QString& name : files) {
            // Neither a dot-prefixed name nor a PNG that cannot be read may be left behind. Each
            // remaining file must decode as a full 2-pixel-wide cell.
            QVERIFY2(!name.startsWith('.'), qPrintable(name));
            QCOMPARE(ReadPngPicture(LocalPath(folder.filePath(name))).Width(), 2);
        }
        QCOMPARE(prompt.Unexpected, 0);
    }

    void theDialogRefusesWhatCannotBeWritten() {
        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        QTemporaryDir folder;
        struct Case {
            QString folder, names;
            bool bmp;
            QString message;
        };
        // Each case is rejected while the dialog is still open: an unknown name field, a .png
        // extension with BMP selected, and a folder that does not exist.
        const Case cases[] = {
            // The sheet library's reason, in the window's language.
            {folder.path(), "{nope}", false,
             "ファイル名の形が正しくありません。\nファイル名の形に不明な欄 {nope} があります"},
            {folder.path(), "{index}.png", true, "ファイル名の拡張子が形式と合いません。"},
            {folder.filePath("missing"), "{index}", false,
             "フォルダ " + folder.filePath("missing") + " がありません。"},
        };
        for (const Case& c : cases) {
            bool stillShown = false;
            WhileExportShown(*window, [&](TfmExportCells& dialog) {
                dialog.edFolder->setText(c.folder);
                dialog.edName->setText(c.names);
                dialog.rbBmp->setChecked(c.bmp);
                dialog.rbPng->setChecked(!c.bmp);
                QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
                // The visibility is read right after OK. A refusal leaves the dialog open so the
                // user can correct it.
                stillShown = dialog.isVisible();
            });
            QVERIFY2(stillShown, qPrintable(c.message));
            QVERIFY2(prompt.Messages.back().Text.startsWith(c.message),
                     qPrintable(prompt.Messages.back().Text));
            QCOMPARE(prompt.Messages.back().Caption, QString("エラー"));
        }
        // None of the refused attempts wrote anything.
        QVERIFY(Files(folder.path()).isEmpty());
        // The picture's own cells: a name two cells would share is refused before anything is written.
        Export(*window, folder.path(), "same");
        QCOMPARE(
            prompt.Messages.back().Text,
            QString("セルを書き出せません。\nファイル名の形「same」では、複数のセルが同じ名前「same.png」"
                    "になります。{index}、または {row} と {col} を使ってください"));
        QVERIFY(Files(folder.path()).isEmpty());
        QCOMPARE(prompt.Unexpected, 0);
    }

private:
    // Lives as long as the test object, so the folder that init points the settings at stays on
    // disk across all slots.
    QTemporaryDir config_;
};

// QTEST_MAIN creates the application object that the widgets need, and then runs every private
// slot with init before each one.
QTEST_MAIN(MainSheetTest)
#include "main_sheet_test.moc"
