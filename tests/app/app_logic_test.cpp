// The window's rules that need Qt: file names, dialog filters, the save question, bitmap and picture
// <-> image conversion and the per-user store.
#include <QDir>
#include <QFile>
#include <cstdlib>

#include "AlphaPlane.h"
#include "AppTestSupport.h"
#include "BitmapImage.h"
#include "FileNames.h"
#include "PictureSeen.h"
#include "QtPrompt.h"
#include "SaveQuestion.h"
#include "UserStore.h"

// Qt Test runs each private slot below as one test case, initTestCase first; the moc file included
// at the end is needed because this Q_OBJECT class is declared in a .cpp file.
class AppLogicTest : public QObject {
    Q_OBJECT

private slots:
    // Pointing XDG_CONFIG_HOME at configFolder_ before any other case runs means UserStorePath
    // resolves inside the temporary folder, as checked in userStoreReadsTheValueOfItsKey; the
    // member keeps the folder alive for the whole run.
    void initTestCase() { UsePrivateConfigFolder(configFolder_); }

    void fileNameRulesSplitAtTheLastSeparator() {
        struct Case {
            const char* path;
            const char* ext;
            const char* name;
            const char* dir;
            const char* asBmp;
        };
        // The extension starts at the last dot after the last separator: "/a/b.d/pic" has none
        // despite the dotted folder, "/pic.tar.gz" loses only ".gz", and a name that starts with a
        // dot is all extension, so changing it gives "/a/.bmp". A root file's folder is "/", a
        // bare name's is empty.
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
        // Both separator helpers are idempotent: they add or remove the slash only when needed.
        QCOMPARE(IncludeTrailingSeparator("/x"), QString("/x/"));
        QCOMPARE(IncludeTrailingSeparator("/x/"), QString("/x/"));
        QCOMPARE(ExcludeTrailingSeparator("/x/"), QString("/x"));
        QCOMPARE(ExcludeTrailingSeparator("/x"), QString("/x"));
    }

    void dialogFiltersBecomeQtNameFilters() {
        // Each "caption|patterns" pair becomes one Qt name filter, with the ';'-separated patterns
        // joined by spaces in parentheses after the caption, even when the caption already lists
        // them.
        QCOMPARE(
            QtNameFilters("画像ﾌｧｲﾙ (*.bmp , *.jpg , *.png)|*.bmp;*.jpg;*.png|すべてのファイル (*.*)|*.*"),
            QStringList(
                {"画像ﾌｧｲﾙ (*.bmp , *.jpg , *.png) (*.bmp *.jpg *.png)", "すべてのファイル (*.*) (*.*)"}));
        QCOMPARE(QtNameFilters("Susie Plug-in|*.spi"), QStringList({"Susie Plug-in (*.spi)"}));
        // The chosen filter, as the dialog shows it with or without its patterns.
        const QStringList nameFilters = QtNameFilters("Bitmap (*.bmp)|*.bmp|PNG (*.png)|*.png");
        // A filter is found by its full Qt name or by its caption alone; a name that matches
        // neither falls back to index 0.
        QCOMPARE(NameFilterIndex(nameFilters, "PNG (*.png) (*.png)"), 1);
        QCOMPARE(NameFilterIndex(nameFilters, "PNG (*.png)"), 1);
        QCOMPARE(NameFilterIndex(nameFilters, "Bitmap (*.bmp)"), 0);
        QCOMPARE(NameFilterIndex(nameFilters, "Other"), 0);
        // The default extension a chosen filter gives a typed name: its first pattern's, if plain.
        const QString filter = "BMP|*.bmp|JPEG|*.jpg;*.jpeg|Any|*|Odd|*.t*";
        // The index counts caption|patterns pairs. "*" (2) and "*.t*" (3) give no suffix because
        // they are not plain, and 4 and -1 are outside the list. For "*.jpg;*.jpeg" only the first
        // pattern counts.
        const std::pair<int, QString> suffixes[] = {{0, "bmp"}, {1, "jpg"}, {2, ""},
                                                    {3, ""},    {4, ""},    {-1, ""}};
        for (const auto& [index, suffix] : suffixes) {
            QCOMPARE(FilterSuffix(filter, index), suffix);
        }
    }

    void saveQuestionNeverThrowsUnsavedWorkAway() {
        struct Case {
            bool modified;
            std::optional<TMessageAnswer> answer;
            bool saved;
            bool expectSaveCall;
            bool mayGoOn;
        };
        // Fields are modified, queued answer, save result, whether save must be called, and
        // whether the caller may go on; only a Yes whose save succeeds, a No, or an unmodified
        // picture lets it go on.
        const Case cases[] = {
            {false, std::nullopt, false, false, true},
            {true, TMessageAnswer::No, false, false, true},
            {true, TMessageAnswer::Cancel, false, false, false},
            {true, TMessageAnswer::Yes, true, true, true},
            {true, TMessageAnswer::Yes, false, true, false},  // save cancelled or failed
        };
        for (const Case& c : cases) {
            // A fresh prompt per case keeps Messages counts apart; with no answer queued, any
            // question asked would be cancelled, and the message count catches it.
            TScriptedPrompt prompt;
            if (c.answer) {
                prompt.Answers.push_back(*c.answer);
            }
            bool saveCalled = false;
            // The null parent makes each recorded message's OverShownWindow false.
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
        // PatternPicture draws in 24 bit and then converts, so the checks compare against
        // picture.Pixel after conversion; lossy formats such as pf1bit are held to their reduced
        // colours, not to the pattern.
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
            // The image converts back to the same 13 x 5 pixels exactly, whatever the source
            // format.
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

    // Pictures with transparency become images with alpha and back, colours unblended; a picture
    // without any comes back without an alpha plane.
    void picturesConvertToImagesWithTheirAlpha() {
        // The plane values wrap through uint8_t, so opacities vary across the whole range.
        TBitmap alpha = NewAlphaPlane(9, 4, kAlphaOpaque);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 9; ++x) {
                alpha.ScanLine(y)[x] = PlaneValueOf(uint8_t(x * 31 + y));
            }
        }
        // Colour-key transparency is used rather than an alpha plane: pixels of the colour at (2,
        // 1) count as transparent.
        TBitmap keyed = PatternPicture(9, 4);
        keyed.SetTransparent(true);
        keyed.SetTransparentColor(keyed.Pixel(2, 1));
        const TPicture pictures[] = {TPicture(PatternPicture(9, 4)), TPicture(PatternPicture(9, 4), alpha),
                                     TPicture(keyed)};
        for (const TPicture& picture : pictures) {
            const QImage image = PictureToQImage(picture);
            // With the plain, alpha and keyed pictures, the image has alpha exactly when the
            // picture has any transparency, and converting back turns key transparency into an
            // alpha plane.
            QCOMPARE(image.hasAlphaChannel(), picture.HasTransparency());
            const TPicture back = QImageToPicture(image);
            QCOMPARE(back.HasAlpha(), picture.HasTransparency());
            for (int y = 0; y < 4; ++y) {
                for (int x = 0; x < 9; ++x) {
                    // The image holds each colour unblended, with the seen opacity as its alpha,
                    // not premultiplied.
                    QVERIFY(SeenAt(back, x, y) == SeenAt(picture, x, y));
                    const QRgb colour = ColorToQRgb(picture.Pixels().Pixel(x, y));
                    QCOMPARE(image.pixel(x, y), qRgba(qRed(colour), qGreen(colour), qBlue(colour),
                                                      SeenAt(picture, x, y).Opacity));
                }
            }
        }
        // A premultiplied image gives its colours as they look.
        QImage premultiplied(1, 1, QImage::Format_ARGB32_Premultiplied);
        // At opacity 128, the premultiplied storage rounds each channel, so undoing the
        // premultiplication may be off by one; that is why the colour checks allow a difference of
        // 1.
        premultiplied.setPixelColor(0, 0, QColor(200, 100, 50, 128));
        const TSeen seen = SeenAt(QImageToPicture(premultiplied), 0, 0);
        QCOMPARE(seen.Opacity, 128);
        QVERIFY(std::abs(GetRValue(seen.Colour) - 200) <= 1 && std::abs(GetGValue(seen.Colour) - 100) <= 1 &&
                std::abs(GetBValue(seen.Colour) - 50) <= 1);
    }

    void userStoreReadsTheValueOfItsKey() {
        // The store file lives in a Tessard subfolder, which must exist before the file can be
        // written.
        QVERIFY(QDir().mkpath(configFolder_.path() + "/Tessard"));
        QFile store(QString::fromStdString(UserStorePath()));
        QCOMPARE(store.fileName(), configFolder_.path() + "/Tessard/UserStore.ini");
        // A missing store file reads as no value rather than failing.
        QCOMPARE(ReadUserValue("Software\\Quillimo\\Susie\\Plug-in", "Path"), std::nullopt);
        QVERIFY(store.open(QIODevice::WriteOnly));
        // The store has a comment line, a decoy section with the same key, and spaces around key
        // and value that are trimmed while the value's trailing slash is kept. Backslashes in the
        // section name stand as they are.
        store.write(
            "; per-user values\n[Other]\nPath=/wrong\n[Software\\Quillimo\\Susie\\Plug-in]\n"
            "Name = x\n Path = /opt/susie/ \n");
        store.close();
        QCOMPARE(ReadUserValue("Software\\Quillimo\\Susie\\Plug-in", "Path"),
                 std::optional<std::string>("/opt/susie/"));
        QCOMPARE(ReadUserValue("Software\\Quillimo\\Susie\\Plug-in", "Missing"), std::nullopt);
        QCOMPARE(ReadUserValue("Software\\Missing", "Path"), std::nullopt);
        // The store is removed, so no value it holds outlasts this case.
        QVERIFY(store.remove());
    }

private:
    QTemporaryDir configFolder_;
};

// QTEST_MAIN creates the application object that the test environment and windows need, then runs
// the slots.
QTEST_MAIN(AppLogicTest)
#include "app_logic_test.moc"
