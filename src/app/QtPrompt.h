#pragma once

#include <QStringList>

#include "Prompt.h"

// Message boxes and file dialogs of Qt.
class TQtPrompt : public TPrompt {
public:
    TMessageAnswer Message(QWidget* parent, const QString& caption, const QString& text,
                           TMessageButtons buttons, TMessageIcon icon) override;
    bool Execute(QWidget* parent, TFileDialog& dialog) override;
    bool Wait(QWidget* parent, const QString& note, bool stoppable, const std::function<bool()>& ended,
              const QString& stopCaption = QString()) override;
    bool Progress(QWidget* parent, const QString& note, const std::function<TProgressState()>& poll) override;
};

// The width a window needs for its title bar to show its whole title.
int TitleWidth(const QWidget& window);

// Qt name filters for a dialog filter "description|patterns|...": each description is followed by
// its patterns in parentheses, separated by spaces.
QStringList QtNameFilters(const QString& filter);

// The extension (without the dot) of the first pattern of the filter's pair index, when that pattern
// is "*.ext"; empty otherwise.
QString FilterSuffix(const QString& filter, int index);

// The index in nameFilters of the filter a dialog shows as shown: the filter itself, or with its
// patterns hidden ("PNG (*.png)" for "PNG (*.png) (*.png)"); 0 when none matches.
int NameFilterIndex(const QStringList& nameFilters, const QString& shown);
