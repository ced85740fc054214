#pragma once

#include <QString>
#include <string>

class QWidget;
class TBitmap;
class TPrompt;

// How a decode through the plug-ins ended, for the window.
enum class TPluginRead {
    Decoded,
    Failed,   // reason tells why when a plug-in or the host program failed; empty when no plug-in could
    Stopped,  // by the user
};

// Decodes a file that is neither BMP nor PNG through the image plug-ins in folder, run by the plug-in
// host program hostProgram in a process of its own; on success target holds the picture and alpha
// the alpha plane the plug-in handed (empty without one). A decode that takes more than a moment
// shows a wait note whose "中止" button stops it; a plug-in that does not answer is stopped after the
// host's answer time. No plug-in is ever loaded into this process.
TPluginRead ReadPluginPicture(TPrompt& prompt, QWidget* parent, const std::string& hostProgram,
                              const std::string& folder, const QString& fileName, TBitmap& target,
                              TBitmap& alpha, QString& reason);

// The open dialog's filter: BMP, PNG and the kinds of file the plug-ins of folder name (asked through
// the plug-in host program hostProgram), then all files, as pairs of description and patterns
// separated by '|'.
QString PictureOpenFilter(const std::string& hostProgram, const std::string& pluginFolder);

// The folder of the plug-ins that come with the program (exeDir ends with '/'): plugins/ beside it,
// or the library folder of an installed program (ProgramPlaceFor). Where the plug-in folder starts
// when no setting names one.
QString BundledPluginFolder(const QString& exeDir);
// The plug-in host program of the program in exeDir (ends with '/'): beside it, or in the library
// folder of an installed program.
std::string SpiHostProgram(const QString& exeDir);
