// Undo and redo in the main window: the menu items and their shortcuts, the picture and the view they
// restore, Modified following the history, and opening starting a new history.
#include <QAction>
#include <QFile>
#include <QMenu>

#include "AppTestSupport.h"
#include "GraphView.h"
#include "PictureFiles.h"

namespace {

// Converts the path with QFile::encodeName into the local 8-bit file-name encoding, because
// WriteBmpPicture takes a std::string path.
std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The enabled states of undo and redo in the edit menu and the pop-up menu, in this order.
std::vector<bool> HistoryItems(const TfmMain& window) {
    // Reads the items as they stand and does not refresh them, so callers emit aboutToShow on a
    // menu first.
    return {window.mnUndo->isEnabled(), window.mnRedo->isEnabled(), PopupItem(window, "mnUndo")->isEnabled(),
            PopupItem(window, "mnRedo")->isEnabled()};
}

void PressKey(TfmMain& window, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    // The key goes to the view widget and not to the window, so the shortcuts must work while the
    // picture view has the keys.
    QTest::keyClick(window.Graph, key, modifiers);
}

}  // namespace

class MainHistoryTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The configuration goes into a temporary folder that lives as long as this test object.
        UsePrivateConfigFolder(configFolder_);
        picturePath_ = folder_.filePath("picture.bmp");
        // The 40 x 30 picture is written once, and each test opens it by path; the view's 40 x 30
        // size checked after an undo comes from it.
        WriteBmpPicture(TPicture(PatternPicture(40, 30)), LocalPath(picturePath_));
    }

    void theItemsAreEnabledExactlyWhenThereIsSomethingToUndoOrRedo() {
        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        window->mnEdit->aboutToShow();
        QCOMPARE(HistoryItems(*window), (std::vector<bool>{false, false, false, false}));
        // Redo carries two shortcuts in this order, and the list comparison depends on that order.
        QCOMPARE(window->mnRedo->shortcuts(),
                 (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Y),
                                      QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}));

        CutRect(*window, Rect(0, 0, 10, 10));
        // Only the pop-up menu's aboutToShow is emitted here, yet all four items change, so
        // showing either menu refreshes the items of both.
        window->PopMenu->aboutToShow();
        QCOMPARE(HistoryItems(*window), (std::vector<bool>{true, false, true, false}));
        PopupItem(*window, "mnUndo")->trigger();
        window->mnEdit->aboutToShow();
        QCOMPARE(HistoryItems(*window), (std::vector<bool>{false, true, false, true}));
        window->mnRedo->trigger();
        window->mnEdit->aboutToShow();
        QCOMPARE(HistoryItems(*window), (std::vector<bool>{true, false, true, false}));
    }

    void shortcutsUndoAndRedoAndModifiedFollowsTheHistory() {
        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt, {picturePath_});
        QVERIFY(window);
        const TBitmap opened = window->Document().Bmp();
        QCOMPARE(window->Document().Modified(), false);

        // Edits as the commands make them; the items' states are not brought up to date here, the
        // shortcuts bring them up to date themselves.
        CutRect(*window, Rect(5, 5, 20, 20));
        const TBitmap cut = window->Document().Bmp();
        // The canvas grows from 40 x 30 to 60 x 50, which gives the second step to undo.
        ResizeCanvas(*window, 60, 50);
        const TBitmap larger = window->Document().Bmp();

        PressKey(*window, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(SamePixels(window->Document().Bmp(), cut));
        // Undoing the resize also shrinks the view back to the picture's 40 x 30.
        QCOMPARE(window->Graph->size(), QSize(40, 30));
        QCOMPARE(window->Document().Modified(), true);
        PressKey(*window, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(SamePixels(window->Document().Bmp(), opened));
        QCOMPARE(window->Document().Modified(), false);
        // Back at the opened state, the title has no star for unsaved changes.
        QCOMPARE(ShownTitle(*window), QString("picture.bmp"));
        // Nothing more to undo: the key changes nothing.
        PressKey(*window, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(SamePixels(window->Document().Bmp(), opened));

        PressKey(*window, Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(SamePixels(window->Document().Bmp(), cut));
        QCOMPARE(window->Document().Modified(), true);
        // The second redo shortcut, Ctrl+Shift+Z, continues the same history as Ctrl+Y.
        PressKey(*window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(SamePixels(window->Document().Bmp(), larger));
        QCOMPARE(window->Graph->size(), QSize(60, 50));
        QCOMPARE(prompt.Messages.size(), size_t(0));
    }

    void savingMakesTheSavedStateTheCleanOne() {
        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt, {picturePath_});
        QVERIFY(window);
        CutRect(*window, Rect(0, 0, 4, 4));
        const QString saved = folder_.filePath("saved.bmp");
        prompt.Files.push_back(saved);
        // Save As takes its file name from the scripted prompt's Files queue and returns true on
        // success.
        QVERIFY(window->mnSaveAsClick());
        QCOMPARE(window->Document().Modified(), false);
        CutRect(*window, Rect(10, 10, 14, 14));

        window->mnUndoClick();
        QCOMPARE(window->Document().Modified(), false);
        // The second undo goes past the saved state. It is modified even though it matches the
        // opened file, because only the saved state counts as clean.
        window->mnUndoClick();
        QCOMPARE(window->Document().Modified(), true);
        window->mnRedoClick();
        QCOMPARE(window->Document().Modified(), false);
        // Back at the saved state nothing asks to save on closing.
        QVERIFY(window->close());
        // Unexpected counts prompts that the script did not provide an answer for.
        QCOMPARE(prompt.Unexpected, 0);
    }

    void openingAPictureStartsANewHistory() {
        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        CutRect(*window, Rect(0, 0, 4, 4));
        CutRect(*window, Rect(4, 4, 8, 8));
        window->mnUndoClick();
        // One edit is still done: the picture is modified.
        QCOMPARE(window->Document().Modified(), true);
        // The scripted No answers the question about saving the remaining edit, so the picture
        // loads without saving.
        prompt.Answers.push_back(TMessageAnswer::No);
        window->LoadImageFile(picturePath_);
        QCOMPARE(DocumentName(*window), picturePath_);
        window->mnEdit->aboutToShow();
        QCOMPARE(HistoryItems(*window), (std::vector<bool>{false, false, false, false}));
        const TBitmap opened = window->Document().Bmp();
        // With an empty history, undo and redo change nothing and do not mark the picture as
        // modified.
        window->mnUndoClick();
        window->mnRedoClick();
        QVERIFY(SamePixels(window->Document().Bmp(), opened));
        QCOMPARE(window->Document().Modified(), false);
        QCOMPARE(prompt.Unexpected, 0);
    }

private:
    QTemporaryDir configFolder_;
    QTemporaryDir folder_;
    QString picturePath_;
};

QTEST_MAIN(MainHistoryTest)
#include "main_history_test.moc"
