// Recovery of unsaved work: a window killed after an edit is offered its picture back at the next
// start, pixel for pixel with its alpha, its file, grid, selection and zoom; the copy follows the
// schedule (a clock the test sets), and goes once the picture is saved, clean again, replaced or
// given up by the user.
#include <signal.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSpinBox>

#include "AlphaPlane.h"
#include "AppTestSupport.h"
#include "PictureFiles.h"
#include "PictureSeen.h"
#include "RecoveryKeeper.h"
#include "RecoveryStore.h"
#include "TestFolder.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kChildArgument = "--recovery-child";
constexpr int kCopyTimeoutMs = 30000;

std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// 40 x 30 pixels, each of its own colour and opacity.
TPicture SheetWithAlpha() {
    const TBitmap pixels = PatternPicture(40, 30, pf32bit);
    TBitmap plane = NewAlphaPlane(40, 30, 0);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            plane.ScanLine(y)[x] = uint8_t(x * 6 + y);
        }
    }
    return TPicture(pixels, plane);
}

// The edits the child window makes: a cut, a half-transparent paste, then a grid, a selection and a zoom.
void EditAsTheChildDoes(TDocument& document) {
    document.Select(Rect(4, 4, 12, 10));
    document.Cut();
    TBitmap pixel(1, 1, pf24bit);
    pixel.SetPixel(0, 0, RGBColor(200, 10, 90));
    TPicture piece(pixel, NewAlphaPlane(1, 1, 128));
    document.Select(Rect(20, 3, 35, 21));
    document.Paste(piece);
    document.SetCellSize(16, 8);
    document.SetOffset(2, 1);
    document.SetSpacing(1, 3);
    document.Select(Rect(18, 10, 50, 26));
    document.SetZoomExp(1.5f);
}

// The window of the real program, started by the test in a process of its own: it opens picture,
// edits it and runs until it is killed.
int RunChildWindow(int argc, char** argv) {
    QApplication app(argc, argv);
    TScriptedPrompt prompt;
    const QString picture = QString::fromLocal8Bit(argv[2]);
    TfmMain window(prompt, {picture});
    window.KeepRecoveryCopies(TRecoveryStore::DefaultFolder());
    window.show();
    QTimer edit;
    QObject::connect(&edit, &QTimer::timeout, [&] {
        if (window.Document().FileName() == picture.toStdString()) {
            edit.stop();
            EditAsTheChildDoes(window.Document());
        }
    });
    edit.start(10);
    return QApplication::exec();
}

QStringList SessionFiles(const QString& folder) { return QDir(folder).entryList({"*.session"}, QDir::Files); }

void ExpectSamePicture(const TPicture& expected, const TPicture& actual) {
    QCOMPARE(actual.Width(), expected.Width());
    QCOMPARE(actual.Height(), expected.Height());
    for (int y = 0; y < expected.Height(); ++y) {
        for (int x = 0; x < expected.Width(); ++x) {
            if (!(SeenAt(actual, x, y) == SeenAt(expected, x, y))) {
                QFAIL(qPrintable(QString("pixel %1, %2 differs").arg(x).arg(y)));
            }
        }
    }
}

// A window keeping its copies in folder, shown, with start-up done.
std::unique_ptr<TfmMain> StartWindow(TScriptedPrompt& prompt, const QString& folder,
                                     const QStringList& arguments = {}) {
    auto window = std::make_unique<TfmMain>(prompt, arguments);
    window->SetProgramFolders(PrivateProgramFolder(), PrivateProgramFolder(),
                              BundledPluginFolder(PrivateProgramFolder()));
    window->KeepRecoveryCopies(folder.toStdString());
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) {
        return nullptr;
    }
    // Start-up ends with a picture in the window, unless the user gave up on all of them.
    if (!QTest::qWaitFor([&] { return !window->Document().Current().Empty(); })) {
        return nullptr;
    }
    return window;
}

// The keeper of window following a clock the test sets.
TRecoveryKeeper& WithClock(TfmMain& window, TRecoveryKeeper::TClock::time_point& now) {
    TRecoveryKeeper& keeper = *window.Recovery();
    keeper.Now = [&now] { return now; };
    return keeper;
}

// Makes the copy if it is due, through to the writer.
void MakeDueCopy(TRecoveryKeeper& keeper) {
    keeper.MakeDueCopy();
    while (keeper.Copying()) {
        keeper.CopyStep();
    }
    keeper.Writer().Wait();
}

}  // namespace

class MainRecoveryTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { UsePrivateConfigFolder(configFolder_); }

    void aKilledWindowIsOfferedItsEditedPictureBack() {
        const QTemporaryDir home;
        const QString picturePath = home.filePath("sheet.png");
        WritePngPicture(SheetWithAlpha(), LocalPath(picturePath));
        const QString folder = home.filePath("state/tessard/recovery");

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home.path());
        environment.insert("XDG_STATE_HOME", home.filePath("state"));
        environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {kChildArgument, picturePath});
        QVERIFY(child.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(SessionFiles(folder).size(), 1, kCopyTimeoutMs);
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        const QString killedCopy = SessionFiles(folder).constFirst();

        TDocument expected;
        expected.Open(SheetWithAlpha(), picturePath.toStdString());
        EditAsTheChildDoes(expected);

        TScriptedPrompt prompt;
        prompt.Answers = {TMessageAnswer::Yes};
        auto window = StartWindow(prompt, folder);
        QVERIFY(window);
        QCOMPARE(prompt.Messages.size(), size_t(1));
        QVERIFY(prompt.Messages[0].Text.startsWith("前回保存されなかった画像があります。復元しますか？"));
        QVERIFY(prompt.Messages[0].Text.contains(picturePath));
        QCOMPARE(prompt.Messages[0].Buttons, TMessageButtons::YesNo);
        const TDocument& document = window->Document();
        ExpectSamePicture(expected.Current(), document.Current());
        QVERIFY(document.Modified());
        QCOMPARE(document.FileName(), picturePath.toStdString());
        QCOMPARE(ShownTitle(*window), QString("sheet.png*"));
        QVERIFY(document.Grid() == expected.Grid());
        QCOMPARE(document.SelectionRect(), expected.SelectionRect());
        QCOMPARE(document.ZoomExp(), expected.ZoomExp());
        QCOMPARE(window->edWd->text(), QString("16"));
        QCOMPARE(window->seSpacingY->value(), 3);

        // Saving goes to the picture's file, and the copy taken over goes, also before the window wrote
        // a copy of its own.
        QCOMPARE(SessionFiles(folder), QStringList{killedCopy});
        QVERIFY(window->mnSaveClick());
        ExpectSamePicture(expected.Current(), ReadPngPicture(LocalPath(picturePath)));
        window->Recovery()->Writer().Wait();
        QVERIFY(SessionFiles(folder).isEmpty());
        QVERIFY(QDir(folder).entryList(QDir::Files).isEmpty());
        QCOMPARE(prompt.Unexpected, 0);
    }

    void copiesOfRunningWindowsAreLeftAloneAndOthersDeletedOnlyOnTheUsersWord() {
        const QTemporaryDir home;
        const QString folder = home.filePath("recovery");
        TRecoveryStore store(folder.toStdString());
        TRecoverySession session;
        session.FileName = "/pictures/kept.png";
        // This process runs; the other two do not (a start time this process never had).
        store.Write(CurrentProcess(), Plain(5, 5, RGBColor(255, 0, 0)), session, 100);
        TProcessIdentity ended = CurrentProcess();
        ended.StartTicks += 1;
        TRecoveryStore(folder.toStdString()).Write(ended, Plain(6, 6, RGBColor(0, 0, 255)), session, 200);
        TProcessIdentity older = CurrentProcess();
        older.StartTicks += 2;
        session.FileName.clear();
        TRecoveryStore(folder.toStdString()).Write(older, Plain(7, 7, RGBColor(0, 0, 255)), session, 50);

        // And one that cannot be read, of a process that does not run.
        TProcessIdentity damaged = CurrentProcess();
        damaged.StartTicks += 3;
        const QString damagedSession =
            QDir(folder).filePath(QString("%1-%2.session").arg(damaged.Pid).arg(damaged.StartTicks));
        TTestFolder::WriteText(LocalPath(damagedSession), "not a session");

        // No to both, then keep the newer, delete the older; delete the damaged one.
        TScriptedPrompt prompt;
        prompt.Answers = {TMessageAnswer::No, TMessageAnswer::No, TMessageAnswer::No, TMessageAnswer::Yes,
                          TMessageAnswer::Yes};
        auto window = StartWindow(prompt, folder);
        QVERIFY(window);
        QCOMPARE(prompt.Messages.size(), size_t(5));
        QVERIFY(prompt.Messages[0].Text.contains("/pictures/kept.png"));
        QVERIFY(prompt.Messages[1].Text.startsWith("この画像は復元できなくなります。削除しますか？"));
        QVERIFY(prompt.Messages[2].Text.contains("無題"));
        QVERIFY(prompt.Messages[4].Text.startsWith("前回保存されなかった画像の復元用のコピーが読めません。"));
        QVERIFY(prompt.Messages[4].Text.contains(damagedSession));
        QCOMPARE(window->Document().Current().Width(), 420);
        QVERIFY(!window->Document().Modified());
        QCOMPARE(SessionFiles(folder).size(), 2);
        QCOMPARE(TRecoveryStore(folder.toStdString()).Abandoned().size(), size_t(1));
        QCOMPARE(prompt.Unexpected, 0);
    }

    void aCopyIsDueShortlyAfterTheChangesStopAndAtLeastEveryHalfMinute() {
        const QTemporaryDir home;
        const QString folder = home.filePath("recovery");
        TScriptedPrompt prompt;
        auto window = StartWindow(prompt, folder);
        QVERIFY(window);
        TRecoveryKeeper::TClock::time_point now{};
        TRecoveryKeeper& keeper = WithClock(*window, now);

        CutRect(*window, Rect(0, 0, 10, 10));
        now += 1900ms;
        MakeDueCopy(keeper);
        QCOMPARE(keeper.Writer().Written(), 0);
        now += 100ms;
        MakeDueCopy(keeper);
        QCOMPARE(keeper.Writer().Written(), 1);
        QCOMPARE(SessionFiles(folder).size(), 1);

        // A change every second: no pause of two seconds, a copy thirty seconds after the first change
        // the last copy does not hold.
        std::vector<int> copiedAt;
        for (int second = 1; second <= 65; ++second) {
            now += 1s;
            CutRect(*window, Rect(second % 40, 0, second % 40 + 1, 1));
            const int64_t before = keeper.Writer().Written();
            MakeDueCopy(keeper);
            if (keeper.Writer().Written() > before) {
                copiedAt.push_back(second);
            }
        }
        QCOMPARE(copiedAt, (std::vector<int>{31, 62}));

        // A change while the picture is being copied: the copy goes on and takes it; a new size makes the
        // copy worthless, and the next one is made when due.
        now += 2s;
        keeper.MakeDueCopy();
        QVERIFY(keeper.Copying());
        CutRect(*window, Rect(30, 0, 40, 40));
        QVERIFY(keeper.Copying());
        ResizeCanvas(*window, 41, 30);
        QVERIFY(!keeper.Copying());
        now += 2s;
        MakeDueCopy(keeper);
        const TRecoveryStore store(folder.toStdString());
        const TRecoveryCopy copy =
            store.Read(QDir(folder).filePath(SessionFiles(folder).constFirst()).toStdString());
        ExpectSamePicture(window->Document().Current(), store.ReadPicture(copy));

        // A new selection while the picture is being copied leaves the copy under way, which takes it.
        CutRect(*window, Rect(0, 30, 10, 40));
        now += 2s;
        keeper.MakeDueCopy();
        QVERIFY(keeper.Copying());
        window->Document().Select(Rect(8, 6, 24, 22));
        QVERIFY(keeper.Copying());
        MakeDueCopy(keeper);
        QCOMPARE(
            store.Read(QDir(folder).filePath(SessionFiles(folder).constFirst()).toStdString()).Session.SelX,
            8);

        // A new selection alone rewrites only the session.
        const std::string picture =
            store.Read(QDir(folder).filePath(SessionFiles(folder).constFirst()).toStdString()).PicturePath;
        window->Document().Select(Rect(1, 2, 3, 4));
        now += 2s;
        MakeDueCopy(keeper);
        const TRecoveryCopy selected =
            store.Read(QDir(folder).filePath(SessionFiles(folder).constFirst()).toStdString());
        QCOMPARE(selected.PicturePath, picture);
        QCOMPARE(selected.Session.SelX, 1);
        QVERIFY(keeper.LongestPause() < 1s);
        QCOMPARE(prompt.Unexpected, 0);
    }

    // The user hears of a copy that could not be written when it fails, not at some later change, and
    // only once a run.
    void aCopyThatCannotBeWrittenIsToldAtOnceAndOnce() {
        const QTemporaryDir home;
        const QString folder = home.filePath("recovery");
        TScriptedPrompt prompt;
        auto window = StartWindow(prompt, folder);
        QVERIFY(window);
        TRecoveryKeeper::TClock::time_point now{};
        TRecoveryKeeper& keeper = WithClock(*window, now);
        // The folder gives way to a file of its name: nothing can be written under it.
        QDir(folder).removeRecursively();
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        // The window's own timers make the copy; its failure is told with no further change.
        CutRect(*window, Rect(0, 0, 10, 10));
        now += 2s;
        QTRY_COMPARE(prompt.Messages.size(), size_t(1));
        QCOMPARE(keeper.Writer().Written(), 0);
        // Failing again, the copy is not told again; the keeper still takes the failure as it comes.
        CutRect(*window, Rect(1, 0, 11, 10));
        now += 2s;
        MakeDueCopy(keeper);
        QCoreApplication::processEvents();
        QVERIFY(!keeper.Writer().TakeFailure());
        QCOMPARE(prompt.Messages.size(), size_t(1));
        QVERIFY2(prompt.Messages[0].Text.contains(folder), qPrintable(prompt.Messages[0].Text));
        QCOMPARE(prompt.Unexpected, 0);
    }

    void theCopyGoesWhenThePictureIsSavedCleanAgainReplacedOrGivenUp() {
        const QTemporaryDir home;
        const QString folder = home.filePath("recovery");
        const QString other = home.filePath("other.png");
        WritePngPicture(SheetWithAlpha(), LocalPath(other));
        struct Case {
            const char* Name;
            std::function<void(TfmMain&, TScriptedPrompt&)> Act;
            bool Kept;
        };
        const Case cases[] = {
            {"saved",
             [&](TfmMain& window, TScriptedPrompt& prompt) {
                 prompt.Files = {home.filePath("a.png")};
                 QVERIFY(window.mnSaveAsClick());
             },
             false},
            {"undone to the saved state", [](TfmMain& window, TScriptedPrompt&) { window.mnUndoClick(); },
             false},
            {"replaced by another file, not saved",
             [&](TfmMain& window, TScriptedPrompt& prompt) {
                 prompt.Answers = {TMessageAnswer::No};
                 window.LoadImageFile(other);
             },
             false},
            {"closed without saving",
             [](TfmMain& window, TScriptedPrompt& prompt) {
                 prompt.Answers = {TMessageAnswer::No};
                 QVERIFY(window.close());
             },
             false},
            {"closing cancelled",
             [](TfmMain& window, TScriptedPrompt& prompt) {
                 prompt.Answers = {TMessageAnswer::Cancel};
                 QVERIFY(!window.close());
             },
             true},
        };
        for (const Case& c : cases) {
            TScriptedPrompt prompt;
            auto window = StartWindow(prompt, folder);
            QVERIFY2(window, c.Name);
            TRecoveryKeeper::TClock::time_point now{};
            TRecoveryKeeper& keeper = WithClock(*window, now);
            CutRect(*window, Rect(0, 0, 10, 10));
            now += 2s;
            MakeDueCopy(keeper);
            QVERIFY2(SessionFiles(folder).size() == 1, c.Name);
            c.Act(*window, prompt);
            keeper.Writer().Wait();
            QVERIFY2(SessionFiles(folder).size() == (c.Kept ? 1 : 0), c.Name);
            QVERIFY2(prompt.Unexpected == 0, c.Name);
            window->Recovery()->Discard();
            window.reset();
        }
    }

private:
    QTemporaryDir configFolder_;
};

int main(int argc, char** argv) {
    if (argc == 3 && QString(argv[1]) == kChildArgument) {
        return RunChildWindow(argc, argv);
    }
    QApplication app(argc, argv);
    MainRecoveryTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "main_recovery_test.moc"
