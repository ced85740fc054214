// The window's pure rules: grid, view mapping, outline pixels, cell-size text, file names, dialog
// filters, the save question, bitmap <-> image conversion and the per-user store.
#include <QDir>
#include <QFile>
#include <QSet>
#include <cmath>

#include "AppTestSupport.h"
#include "BitmapImage.h"
#include "CellSizeText.h"
#include "FileNames.h"
#include "Grid.h"
#include "QtPrompt.h"
#include "SaveQuestion.h"
#include "UserStore.h"
#include "ViewGeometry.h"

class AppLogicTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { UsePrivateConfigFolder(configFolder_); }

    void snapPutsPointsOnTheShiftedGrid() {
        struct Case {
            int p, o, c, expected;
        };
        const Case cases[] = {
            {40, 0, 32, 32},
            {70, 0, 32, 64},
            {31, 0, 32, 0},
            {0, 0, 32, 0},
            // Left of the offset, within a cell, still snaps to the offset (truncation toward zero).
            {0, 10, 32, 10},
            {41, 10, 32, 10},
            {42, 10, 32, 42},
            {-21, 10, 32, 10},
            {-22, 10, 32, -22},
            {-40, 0, 32, -32},
            {5, 0, 1, 5},
        };
        for (const Case& c : cases) {
            QCOMPARE(Snap(c.p, c.o, c.c), c.expected);
        }
    }

    void dragSpanIncludesTheAnchorCellOnlyRightOrDown() {
        struct Case {
            int anchor, pointerCell, cell;
            TDragSpan expected;
        };
        const Case cases[] = {
            {32, 32, 32, {32, 32}},  // same cell
            {32, 96, 32, {32, 96}},  // right: anchor through pointer cell
            {32, 0, 32, {0, 32}},    // left: pointer cell up to the anchor's edge
            {64, -32, 32, {-32, 96}},
        };
        for (const Case& c : cases) {
            QCOMPARE(DragSpan(c.anchor, c.pointerCell, c.cell), c.expected);
        }
    }

    void nearestCellEdgeMovesToTheShiftedGrid() {
        struct Case {
            int edge, o, c, expected;
        };
        const Case cases[] = {
            {64, 5, 32, 69}, {80, 0, 32, 96}, {79, 0, 32, 64}, {64, 0, 32, 64}, {0, -5, 32, -5}};
        for (const Case& c : cases) {
            QCOMPARE(NearestCellEdge(c.edge, c.o, c.c), c.expected);
        }
    }

    void zoomStepsAreExactAndMapBothWays() {
        float zoomExp = 0;
        for (int i = 0; i < 7; ++i) {
            zoomExp += kZoomStep;
        }
        for (int i = 0; i < 7; ++i) {
            zoomExp -= kZoomStep;
        }
        QCOMPARE(zoomExp, 0.0f);

        const double root2 = DisplayScale(0.5f);
        QCOMPARE(root2, std::sqrt(2.0));
        struct Case {
            double scale;
            int display, picture;
        };
        const Case toPicture[] = {{2, 40, 20},      {2, 70, 35},     {0.5, 7, 14},
                                  {root2, 100, 70}, {root2, -3, -2}, {1, -40, -40}};
        for (const Case& c : toPicture) {
            QCOMPARE(DisplayToPicture(c.display, c.scale), c.picture);
        }
        QCOMPARE(PictureToDisplay(32, 2), int64_t(64));
        QCOMPARE(PictureToDisplay(420, root2), int64_t(593));
        QCOMPARE(PictureToDisplay(-1, 0.5), int64_t(0));
        // Far outside the picture the quotient is held inside the grid's range.
        QCOMPARE(DisplayToPicture(1 << 30, kMinDisplayScale), kMaxGridCoordinate);
    }

    void displaySizeStopsWhereTheViewCannotReach() {
        QCOMPARE(DisplaySizeAt(420, 315, 1), std::optional(TDisplaySize{420, 315}));
        QCOMPARE(DisplaySizeAt(420, 315, DisplayScale(-0.5f)), std::optional(TDisplaySize{296, 222}));
        QCOMPARE(DisplaySizeAt(3, 3, DisplayScale(-20)), std::optional(TDisplaySize{0, 0}));
        QCOMPARE(DisplaySizeAt(8192, 8192, 16), std::optional(TDisplaySize{131072, 131072}));
        QCOMPARE(DisplaySizeAt(1, 4096, DisplayScale(11.5f)).has_value(), true);
        QCOMPARE(DisplaySizeAt(1, 4096, DisplayScale(12)).has_value(), false);  // 2^24 > the widget limit
        QCOMPARE(DisplaySizeAt(0, 0, DisplayScale(25)).has_value(), false);     // even an empty picture
        QCOMPARE(DisplaySizeAt(0, 0, DisplayScale(-33)).has_value(), false);

        QCOMPARE(ShowableZoomExp(2, 100, 100), 2.0f);
        QCOMPARE(ShowableZoomExp(12, 1, 4096), 11.5f);
        QCOMPARE(ShowableZoomExp(-40, 10, 10), -32.0f);
    }

    void outlineInvertsEachPixelOnceAndIsItsOwnUndo() {
        struct Case {
            int64_t x, y, w, h;
        };
        const Case cases[] = {{0, 64, 64, 64}, {3, 2, 5, 4}, {3, 2, 0, 4},
                              {3, 2, 5, 0},    {3, 2, 0, 0}, {-2, -3, 6, 7}};
        for (const Case& c : cases) {
            // The pen's path, walked pixel by pixel without each line's end point; a pixel passed
            // an even number of times is back to its colour.
            QSet<QPair<int64_t, int64_t>> expected;
            const std::pair<int64_t, int64_t> corners[] = {
                {c.x, c.y}, {c.x + c.w, c.y}, {c.x + c.w, c.y + c.h}, {c.x, c.y + c.h}, {c.x, c.y}};
            for (int line = 0; line < 4; ++line) {
                auto [px, py] = corners[line];
                const auto [ex, ey] = corners[line + 1];
                while (px != ex || py != ey) {
                    const QPair<int64_t, int64_t> pixel(px, py);
                    if (!expected.remove(pixel)) {
                        expected.insert(pixel);
                    }
                    px += (ex > px) - (ex < px);
                    py += (ey > py) - (ey < py);
                }
            }
            QSet<QPair<int64_t, int64_t>> actual;
            for (const TDisplayRect& segment : OutlineSegments(c.x, c.y, c.w, c.h)) {
                for (int64_t y = segment.Top; y < segment.Bottom; ++y) {
                    for (int64_t x = segment.Left; x < segment.Right; ++x) {
                        const QPair<int64_t, int64_t> pixel(x, y);
                        if (!actual.remove(pixel)) {
                            actual.insert(pixel);
                        }
                    }
                }
            }
            QCOMPARE(actual, expected);
        }
    }

    void cellSizeTextFollowsTheSlashFormAndRejectsUnusableSizes() {
        struct Case {
            const char* text;
            std::optional<int> expected;
        };
        // Other cell size 24, picture extent 200.
        const Case cases[] = {
            {"16", 16},
            {"", 24},
            {"/", 24},
            {"/4", 50},
            {"/3", 66},
            {"/0", std::nullopt},
            {"abc", std::nullopt},
            {"/abc", std::nullopt},
            {"0", std::nullopt},
            {"-8", std::nullopt},
            {"/-2", std::nullopt},
            {"/300", std::nullopt},
            {"999999999999", std::nullopt},
            {"268435457", std::nullopt},
        };
        for (const Case& c : cases) {
            QCOMPARE(ParseCellSize(QString::fromUtf8(c.text), 24, 200), c.expected);
        }
    }

    void fileNameRulesSplitAtTheLastSeparator() {
        struct Case {
            const char* path;
            const char* ext;
            const char* name;
            const char* dir;
            const char* asBmp;
        };
        const Case cases[] = {
            {"/a/b/pic.Bmp", ".Bmp", "pic.Bmp", "/a/b", "/a/b/pic.bmp"},
            {"/a/b.d/pic", "", "pic", "/a/b.d", "/a/b.d/pic.bmp"},
            {"/pic.tar.gz", ".gz", "pic.tar.gz", "/", "/pic.tar.bmp"},
            {"pic.png", ".png", "pic.png", "", "pic.bmp"},
            {"/a/.hidden", ".hidden", ".hidden", "/a", "/a/.bmp"},
        };
        for (const Case& c : cases) {
            QCOMPARE(ExtractFileExt(c.path), QString(c.ext));
            QCOMPARE(ExtractFileName(c.path), QString(c.name));
            QCOMPARE(ExtractFileDir(c.path), QString(c.dir));
            QCOMPARE(ChangeFileExt(c.path, ".bmp"), QString(c.asBmp));
        }
        QCOMPARE(IncludeTrailingSeparator("/x"), QString("/x/"));
        QCOMPARE(IncludeTrailingSeparator("/x/"), QString("/x/"));
        QCOMPARE(ExcludeTrailingSeparator("/x/"), QString("/x"));
        QCOMPARE(ExcludeTrailingSeparator("/x"), QString("/x"));
    }

    void dialogFiltersBecomeQtNameFilters() {
        QCOMPARE(
            QtNameFilters("画像ﾌｧｲﾙ (*.bmp , *.jpg , *.png)|*.bmp;*.jpg;*.png|すべてのファイル (*.*)|*.*"),
            QStringList(
                {"画像ﾌｧｲﾙ (*.bmp , *.jpg , *.png) (*.bmp *.jpg *.png)", "すべてのファイル (*.*) (*.*)"}));
        QCOMPARE(QtNameFilters("Susie Plug-in|*.spi"), QStringList({"Susie Plug-in (*.spi)"}));
    }

    void saveQuestionNeverThrowsUnsavedWorkAway() {
        struct Case {
            bool modified;
            std::optional<TMessageAnswer> answer;
            bool saved;
            bool expectSaveCall;
            bool mayGoOn;
        };
        const Case cases[] = {
            {false, std::nullopt, false, false, true},
            {true, TMessageAnswer::No, false, false, true},
            {true, TMessageAnswer::Cancel, false, false, false},
            {true, TMessageAnswer::Yes, true, true, true},
            {true, TMessageAnswer::Yes, false, true, false},  // save cancelled or failed
        };
        for (const Case& c : cases) {
            TScriptedPrompt prompt;
            if (c.answer) {
                prompt.Answers.push_back(*c.answer);
            }
            bool saveCalled = false;
            const bool mayGoOn = MaySetPictureAside(prompt, nullptr, c.modified, [&] {
                saveCalled = true;
                return c.saved;
            });
            QCOMPARE(mayGoOn, c.mayGoOn);
            QCOMPARE(saveCalled, c.expectSaveCall);
            QCOMPARE(prompt.Messages.size(), size_t(c.modified ? 1 : 0));
            if (c.modified) {
                QCOMPARE(prompt.Messages[0].Caption, QString("Tessard"));
                QCOMPARE(prompt.Messages[0].Text, QString("変更を保存しますか？"));
                QVERIFY(prompt.Messages[0].Buttons == TMessageButtons::YesNoCancel);
                QVERIFY(prompt.Messages[0].Icon == TMessageIcon::Question);
            }
        }
    }

    void bitmapsConvertToImagesInEveryFormat() {
        const TPixelFormat formats[] = {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfDevice};
        for (TPixelFormat format : formats) {
            const TBitmap picture = PatternPicture(13, 5, format);
            const QImage image = BitmapToQImage(picture);
            QCOMPARE(image.size(), QSize(13, 5));
            for (int y = 0; y < 5; ++y) {
                for (int x = 0; x < 13; ++x) {
                    QCOMPARE(image.pixel(x, y), ColorToQRgb(picture.Pixel(x, y)));
                }
            }
            TBitmap back;
            QImageToBitmap(image, back);
            QCOMPARE(back.Width(), 13);
            QCOMPARE(back.Height(), 5);
            for (int y = 0; y < 5; ++y) {
                for (int x = 0; x < 13; ++x) {
                    QCOMPARE(back.Pixel(x, y), picture.Pixel(x, y));
                }
            }
        }
    }

    void userStoreReadsTheValueOfItsKey() {
        QVERIFY(QDir().mkpath(configFolder_.path() + "/Tessard"));
        QFile store(QString::fromStdString(UserStorePath()));
        QCOMPARE(store.fileName(), configFolder_.path() + "/Tessard/UserStore.ini");
        QCOMPARE(ReadUserValue("Software\\Quillimo\\Susie\\Plug-in", "Path"), std::nullopt);
        QVERIFY(store.open(QIODevice::WriteOnly));
        store.write(
            "; per-user values\n[Other]\nPath=/wrong\n[Software\\Quillimo\\Susie\\Plug-in]\n"
            "Name = x\n Path = /opt/susie/ \n");
        store.close();
        QCOMPARE(ReadUserValue("Software\\Quillimo\\Susie\\Plug-in", "Path"),
                 std::optional<std::string>("/opt/susie/"));
        QCOMPARE(ReadUserValue("Software\\Quillimo\\Susie\\Plug-in", "Missing"), std::nullopt);
        QCOMPARE(ReadUserValue("Software\\Missing", "Path"), std::nullopt);
        QVERIFY(store.remove());
    }

private:
    QTemporaryDir configFolder_;
};

QTEST_MAIN(AppLogicTest)
#include "app_logic_test.moc"
