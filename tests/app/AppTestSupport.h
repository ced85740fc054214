#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Bitmap.h"
#include "ExportCells.h"
#include "Language.h"
#include "Main.h"
#include "Picture.h"
#include "PictureTestSupport.h"
#include "PluginPicture.h"
#include "Prompt.h"

// A window test speaks the language TESSARD_LANG names, with the build's translations, as the program
// would: the test environment names Japanese, the language the windows' captions are written in. A
// test of the languages themselves defines TESSARD_TEST_CHOOSES_LANGUAGE and installs its own.
#ifndef TESSARD_TEST_CHOOSES_LANGUAGE
inline void InstallTestLanguage() {
    new TLanguageTranslations(UserLanguage(), TESSARD_TRANSLATIONS_DIR, QCoreApplication::instance());
}
Q_COREAPP_STARTUP_FUNCTION(InstallTestLanguage)
#endif

// The window's title as the window system shows it: "[*]" becomes "*" while the window is modified.
inline QString ShownTitle(const QWidget& window) {
    QString title = window.windowTitle();
    return title.replace(QStringLiteral("[*]"), window.isWindowModified() ? QStringLiteral("*") : QString());
}

struct TShownMessage {
    QString Caption;
    QString Text;
    TMessageButtons Buttons = TMessageButtons::Ok;
    TMessageIcon Icon = TMessageIcon::None;
    // The window the message belongs to was on the screen when it appeared.
    bool OverShownWindow = false;
};

// Answers message boxes and file dialogs from queues and records what was shown. A question or a
// dialog with no answer queued counts as unexpected and is cancelled.
class TScriptedPrompt : public TPrompt {
public:
    std::deque<TMessageAnswer> Answers;
    // nullopt cancels the dialog.
    std::deque<std::optional<QString>> Files;
    // The filter chosen in each confirmed dialog; the one shown first while empty.
    std::deque<int> Filters;
    std::vector<TShownMessage> Messages;
    // Each dialog as it was shown (before the answer).
    std::vector<TFileDialog> Dialogs;
    // The notes of waits, in order.
    std::vector<QString> Notes;
    // The stop buttons' captions of the waits (empty: the usual one), in order.
    std::vector<QString> StopCaptions;
    // A wait the user may stop is stopped after this many milliseconds.
    int StopWaitingAfter = 10000;
    // The notes of progress notes, in order; one is cancelled once the work has done this much
    // (never when negative).
    std::vector<QString> ProgressNotes;
    int64_t CancelProgressAt = -1;
    int Unexpected = 0;

    TMessageAnswer Message(QWidget* parent, const QString& caption, const QString& text,
                           TMessageButtons buttons, TMessageIcon icon) override {
        Messages.push_back({caption, text, buttons, icon, parent != nullptr && parent->isVisible()});
        if (buttons == TMessageButtons::Ok) {
            return TMessageAnswer::Ok;
        }
        if (Answers.empty()) {
            ++Unexpected;
            return TMessageAnswer::Cancel;
        }
        const TMessageAnswer answer = Answers.front();
        Answers.pop_front();
        return answer;
    }

    bool Execute(QWidget*, TFileDialog& dialog) override {
        Dialogs.push_back(dialog);
        if (Files.empty()) {
            ++Unexpected;
            return false;
        }
        const std::optional<QString> file = Files.front();
        Files.pop_front();
        if (!file) {
            return false;
        }
        dialog.FileName = *file;
        if (!Filters.empty()) {
            dialog.FilterIndex = Filters.front();
            Filters.pop_front();
        }
        return true;
    }

    bool Wait(QWidget*, const QString& note, bool stoppable, const std::function<bool()>& ended,
              const QString& stopCaption = QString()) override {
        Notes.push_back(note);
        StopCaptions.push_back(stopCaption);
        QElapsedTimer clock;
        clock.start();
        while (!ended()) {
            if (stoppable && clock.elapsed() >= StopWaitingAfter) {
                return false;
            }
            QTest::qWait(5);
        }
        return true;
    }

    bool Progress(QWidget*, const QString& note, const std::function<TProgressState()>& poll) override {
        ProgressNotes.push_back(note);
        for (;;) {
            const TProgressState state = poll();
            if (state.Ended) {
                return true;
            }
            if (CancelProgressAt >= 0 && state.Done >= CancelProgressAt) {
                return false;
            }
            QTest::qWait(5);
        }
    }
};

// Keeps the tests away from the user's own per-user store.
inline void UsePrivateConfigFolder(const QTemporaryDir& folder) {
    qputenv("XDG_CONFIG_HOME", folder.path().toUtf8());
}

// A picture whose every pixel has its own colour.
inline TBitmap PatternPicture(int width, int height, TPixelFormat format = pf24bit) {
    TBitmap picture(width, height, pf24bit);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.SetPixel(x, y, RGBColor(uint8_t(x * 7 + y), uint8_t(y * 11 + x * 3), uint8_t(x * y + 5)));
        }
    }
    picture.SetPixelFormat(format);
    return picture;
}

// A one-pixel picture of one colour, to paint over a part of a picture.
inline TPicture SolidPicture(TColor colour) {
    TBitmap pixel(1, 1, pf24bit);
    pixel.SetPixel(0, 0, colour);
    return TPicture(pixel);
}

// A picture of one colour, opaque.
inline TPicture Plain(int width, int height, TColor colour) {
    TBitmap pixels(width, height, pf24bit);
    pixels.FillRect(Rect(0, 0, width, height), colour);
    return TPicture(pixels);
}

// Opens picture as the window's document, untitled, and shows it fitted.
inline void Show(TfmMain& window, TPicture picture) {
    window.Document().Open(std::move(picture), std::string());
    window.UpdateView(true);
}

// The document's file name as the window shows it.
inline QString DocumentName(const TfmMain& window) {
    return QString::fromStdString(window.Document().FileName());
}

// The document as saved under fileName, which the caption shows.
inline void NameDocument(TfmMain& window, const QString& fileName) {
    window.Document().Saved(fileName.toStdString());
}

// Edits made as the commands make them, each one undoable step.
inline void CutRect(TfmMain& window, const TRect& rect) {
    window.Document().Select(rect);
    window.Document().Cut();
}

inline void PasteInto(TfmMain& window, const TRect& rect, const TPicture& piece) {
    window.Document().Select(rect);
    window.Document().Paste(piece);
}

inline void ResizeCanvas(TfmMain& window, int width, int height) {
    TPicture resized = window.Document().Current();
    resized.ResizeCanvas(width, height, false);
    window.Document().Replace(std::move(resized));
}

// Modified: an edit that leaves every pixel as it was, the picture pasted over itself; not
// modified: the picture as saved under its name.
inline void SetModified(TfmMain& window, bool modified) {
    if (!modified) {
        window.Document().Saved(window.Document().FileName());
        return;
    }
    const TPicture same = window.Document().Current();
    const TRect selection = window.Document().SelectionRect();
    const bool selected = window.Document().Selected();
    window.Document().ClearSelection();
    window.Document().Paste(same);
    if (selected) {
        window.Document().Select(selection);
    }
}

// The kind of exchange file of one external-program slot, as the options dialog sets it.
inline void SetExchange(TfmMain& window, int slot, TPictureFileKind format) {
    TOptionChoices choices = window.OptionChoices();
    choices.Slots[size_t(slot)].Exchange = format;
    window.ApplyOptions(choices);
}

// The pop-up menu's item named name: one of the edit menu's own actions.
inline QAction* PopupItem(const TfmMain& window, const QString& name) {
    for (QAction* item : window.PopMenu->actions()) {
        if (item->objectName() == name) {
            return item;
        }
    }
    return nullptr;
}

// Runs show, which shows dialog modally, runs action on the dialog once it is up and makes sure it
// closes.
template <typename TDialog>
void WhileDialogShown(TfmMain& window, TDialog& dialog, const std::function<void(TDialog&)>& action,
                      const std::function<void()>& show) {
    QTimer::singleShot(0, &window, [&dialog, action] {
        if (QTest::qWaitFor([&] { return dialog.isVisible(); })) {
            action(dialog);
        }
        if (dialog.isVisible()) {
            dialog.reject();
        }
    });
    show();
}

// Shows the export dialog, which the window makes when first asked for, through its menu command,
// runs action on it and makes sure it closes.
inline void WhileExportShown(TfmMain& window, const std::function<void(TfmExportCells&)>& action) {
    QTimer::singleShot(0, &window, [&window, action] {
        if (QTest::qWaitFor(
                [&] { return window.fmExportCells != nullptr && window.fmExportCells->isVisible(); })) {
            action(*window.fmExportCells);
            if (window.fmExportCells->isVisible()) {
                window.fmExportCells->reject();
            }
        }
    });
    window.mnExportCells->trigger();
}

// A program folder of the test's own, so windows never read or write settings beside the test.
// The plug-in host program stands in it, as beside the program.
inline QString PrivateProgramFolder() {
    static const QTemporaryDir folder;
    static const bool hostThere =
        QFile::link(QStringLiteral(TESSARD_SPI_HOST), folder.filePath(QStringLiteral("tessard-spi-host")));
    Q_UNUSED(hostThere);
    return folder.path() + '/';
}

// A shown main window, ready for input; it starts as on a first run, without a settings file.
inline std::unique_ptr<TfmMain> ShowMainWindow(TPrompt& prompt, const QStringList& arguments = {}) {
    auto window = std::make_unique<TfmMain>(prompt, arguments);
    window->SetProgramFolders(PrivateProgramFolder(), PrivateProgramFolder(),
                              BundledPluginFolder(PrivateProgramFolder()));
    QFile::remove(window->ExeDir() + "Tessard.ini");
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) {
        return nullptr;
    }
    return window;
}
