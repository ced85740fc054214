// The window's rules that need Qt: file names, dialog filters, the save question, bitmap <-> image
// conversion and the per-user store.
#include <QDir>
#include <QFile>

#include "AppTestSupport.h"
#include "BitmapImage.h"
#include "FileNames.h"
#include "QtPrompt.h"
#include "SaveQuestion.h"
#include "UserStore.h"

class AppLogicTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { UsePrivateConfigFolder(configFolder_); }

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
