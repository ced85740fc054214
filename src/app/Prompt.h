#pragma once

#include <QString>
#include <cstdint>
#include <functional>

class QWidget;

enum class TMessageButtons { Ok, YesNo, YesNoCancel };
enum class TMessageIcon { None, Question, Stop, Information };
enum class TMessageAnswer { Ok, Yes, No, Cancel };

// A file dialog's settings, kept between runs the way a dialog component keeps its properties.
struct TFileDialog {
    // Folder: the user chooses a folder, FileName receives its path.
    enum class TKind { Open, Save, Folder };
    TKind Kind = TKind::Open;
    // An open dialog accepts only files that exist.
    bool MustExist = false;
    // Empty: the system's default title.
    QString Title;
    // Pairs of description and patterns, all separated by '|'; patterns separated by ';'.
    QString Filter;
    // The pair of Filter shown first, counted from 0; after the user confirmed, the one chosen.
    int FilterIndex = 0;
    // Caption of the button that confirms; empty: the dialog's own.
    QString AcceptLabel;
    // Without the dot; a save dialog appends it to a typed name without extension (the extension of
    // the chosen filter's first pattern once the user chooses another filter).
    QString DefaultExt;
    QString InitialDir;
    // Proposed when shown; the chosen full path after the user confirmed.
    QString FileName;
};

// How far a long piece of work has come.
struct TProgressState {
    int64_t Done = 0;
    int64_t Total = 0;
    bool Ended = false;
};

// Every message box and file dialog of the windows goes through here, so tests can answer them.
class TPrompt {
public:
    virtual ~TPrompt() = default;
    virtual TMessageAnswer Message(QWidget* parent, const QString& caption, const QString& text,
                                   TMessageButtons buttons, TMessageIcon icon) = 0;
    // True, with dialog.FileName set, when the user confirmed a file.
    virtual bool Execute(QWidget* parent, TFileDialog& dialog) = 0;
    // Shows note in a modal window while the windows keep painting, until ended() returns true;
    // ended is asked every few milliseconds. stoppable offers the user to stop waiting: false then.
    // stopCaption names the button that stops (empty: the usual "待つのをやめる").
    virtual bool Wait(QWidget* parent, const QString& note, bool stoppable,
                      const std::function<bool()>& ended, const QString& stopCaption = QString()) = 0;
    // Shows note with a progress bar of Done out of Total and a Cancel button in a modal window until
    // poll() tells that the work ended; poll is asked every few milliseconds. False when the user
    // cancelled. Without a bar of its own it waits as Wait does.
    virtual bool Progress(QWidget* parent, const QString& note, const std::function<TProgressState()>& poll) {
        return Wait(parent, note, true, [&poll] { return poll().Ended; });
    }
};
