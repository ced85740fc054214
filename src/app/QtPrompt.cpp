/*
 * Implements TPrompt with Qt dialogs. Message maps the enums to a QMessageBox and widens the box
 * to fit its title. Execute turns a TFileDialog's '|'-separated filter into Qt name filters and
 * writes the chosen path and filter index back. Wait and Progress hand off to TWaitNote, and the
 * free helpers translate between the filter string and Qt's filter list, so a chosen name filter
 * maps back to its pair and extension.
 */
#include "QtPrompt.h"

#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

#include "FileNames.h"
#include "WaitNote.h"

namespace {

const QChar kFilterSeparator = u'|';
// What a window manager's title bar holds beside the title: the window's icon, its buttons and
// margins, in pixels.
constexpr int kTitleBarRoom = 160;
const QChar kPatternSeparator = u';';

// None gives no icon.
QMessageBox::Icon QtIcon(TMessageIcon icon) {
    switch (icon) {
        case TMessageIcon::Question:
            return QMessageBox::Question;
        case TMessageIcon::Stop:
            return QMessageBox::Critical;
        case TMessageIcon::Information:
            return QMessageBox::Information;
        case TMessageIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons QtButtons(TMessageButtons buttons) {
    switch (buttons) {
        case TMessageButtons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case TMessageButtons::YesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case TMessageButtons::Ok:
            break;
    }
    return QMessageBox::Ok;
}

// A pattern proposed as the file name would only filter the list; the dialog starts without one.
bool IsPattern(const QString& name) { return name.contains(u'*') || name.contains(u'?'); }

// Any other button result counts as Cancel.
TMessageAnswer AnswerOf(int button) {
    switch (button) {
        case QMessageBox::Yes:
            return TMessageAnswer::Yes;
        case QMessageBox::No:
            return TMessageAnswer::No;
        case QMessageBox::Ok:
            return TMessageAnswer::Ok;
        default:
            return TMessageAnswer::Cancel;
    }
}

}  // namespace

// Pair index holds its patterns at part index*2+1. For "BMP|*.bmp|PNG|*.png;*.PNG", index 1 reads
// "*.png;*.PNG", takes "*.png" and gives "png". A negative or too-high index gives empty, and so
// does a first pattern such as "*" or "*.*".
QString FilterSuffix(const QString& filter, int index) {
    const QStringList parts = filter.split(kFilterSeparator);
    const qsizetype patternsAt = qsizetype(index) * 2 + 1;
    if (index < 0 || patternsAt >= parts.size()) {
        return {};
    }
    const QString first = parts[patternsAt].section(kPatternSeparator, 0, 0);
    const QString prefix = "*.";
    return first.startsWith(prefix) && first.indexOf(u'*', prefix.size()) < 0 ? first.mid(prefix.size())
                                                                              : QString();
}

// An exact match wins. Otherwise the first filter that starts with shown followed by " (" is
// taken, which finds the filter when the dialog reports it with its patterns hidden. When nothing
// matches, the result is 0, the same as the first filter.
int NameFilterIndex(const QStringList& nameFilters, const QString& shown) {
    const qsizetype exact = nameFilters.indexOf(shown);
    if (exact >= 0) {
        return int(exact);
    }
    for (qsizetype i = 0; i < nameFilters.size(); ++i) {
        if (nameFilters[i].startsWith(shown + " (")) {
            return int(i);
        }
    }
    return 0;
}

QStringList QtNameFilters(const QString& filter) {
    const QStringList parts = filter.split(kFilterSeparator);
    QStringList filters;
    // A trailing description without patterns is dropped, and so are empty patterns; for example
    // "PNG|*.png;*.PNG" becomes "PNG (*.png *.PNG)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QStringList patterns = parts[i + 1].split(kPatternSeparator, Qt::SkipEmptyParts);
        filters << parts[i] + " (" + patterns.join(u' ') + ")";
    }
    return filters;
}

int TitleWidth(const QWidget& window) {
    // Title bars mostly show their text in a bold face.
    QFont font = window.font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(window.windowTitle()) + kTitleBarRoom;
}

TMessageAnswer TQtPrompt::Message(QWidget* parent, const QString& caption, const QString& text,
                                  TMessageButtons buttons, TMessageIcon icon) {
    QMessageBox box(QtIcon(icon), caption, text, QtButtons(buttons), parent);
    // A box sized to a short text would have its title cut off by the window manager ("Ab… rd"); a
    // row as wide as the title needs keeps it whole.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        grid->addItem(new QSpacerItem(TitleWidth(box), 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    return AnswerOf(box.exec());
}

bool TQtPrompt::Execute(QWidget* parent, TFileDialog& dialog) {
    QFileDialog box(parent, dialog.Title, dialog.InitialDir);
    const bool saving = dialog.Kind == TFileDialog::TKind::Save;
    box.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (dialog.Kind == TFileDialog::TKind::Folder) {
        box.setFileMode(QFileDialog::Directory);
        box.setOption(QFileDialog::ShowDirsOnly);
    } else {
        // Like the system's dialogs these open names not yet existing unless told otherwise...
        box.setFileMode(dialog.MustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    }
    // ...and replace files without asking.
    box.setOption(QFileDialog::DontConfirmOverwrite);
    // The descriptions already list their patterns.
    box.setOption(QFileDialog::HideNameFilterDetails);
    const QStringList nameFilters = QtNameFilters(dialog.Filter);
    box.setNameFilters(nameFilters);
    // Index 0 is what the dialog shows anyway, and an out-of-range index is ignored.
    if (dialog.FilterIndex > 0 && dialog.FilterIndex < nameFilters.size()) {
        box.selectNameFilter(nameFilters[dialog.FilterIndex]);
    }
    box.setDefaultSuffix(dialog.DefaultExt);
    // With a default extension set, each change of filter switches the suffix to that filter's own
    // "*.ext" extension. When the filter has none, such as "*", it falls back to DefaultExt.
    if (!dialog.DefaultExt.isEmpty()) {
        QObject::connect(&box, &QFileDialog::filterSelected, &box, [&box, &dialog](const QString& chosen) {
            const QString suffix =
                FilterSuffix(dialog.Filter, NameFilterIndex(QtNameFilters(dialog.Filter), chosen));
            box.setDefaultSuffix(suffix.isEmpty() ? dialog.DefaultExt : suffix);
        });
    }
    if (!dialog.AcceptLabel.isEmpty()) {
        box.setLabelText(QFileDialog::Accept, dialog.AcceptLabel);
    }
    // The proposed name's folder, when it has one, replaces InitialDir; a name containing '*' or
    // '?' sets only the folder.
    if (!dialog.FileName.isEmpty()) {
        const QString folder = ExtractFileDir(dialog.FileName);
        if (!folder.isEmpty()) {
            box.setDirectory(folder);
        }
        if (!IsPattern(dialog.FileName)) {
            box.selectFile(ExtractFileName(dialog.FileName));
        }
    }
    // Cancelling, or accepting with no file, leaves dialog untouched.
    if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty()) {
        return false;
    }
    dialog.FileName = box.selectedFiles().constFirst();
    // FilterIndex is found again from the text of the chosen filter, since Qt reports the filter
    // and not its position.
    dialog.FilterIndex = NameFilterIndex(nameFilters, box.selectedNameFilter());
    return true;
}

bool TQtPrompt::Wait(QWidget* parent, const QString& note, bool stoppable, const std::function<bool()>& ended,
                     const QString& stopCaption) {
    TWaitNote box(parent, note, stoppable, ended);
    // An empty caption keeps TWaitNote's own stop caption.
    if (!stopCaption.isEmpty()) {
        box.SetStopCaption(stopCaption);
    }
    return box.Run();
}

bool TQtPrompt::Progress(QWidget* parent, const QString& note, const std::function<TProgressState()>& poll) {
    // Uses TWaitNote's poll-based form, which shows a bar, instead of the base class's fallback to
    // Wait.
    TWaitNote box(parent, note, poll);
    return box.Run();
}
