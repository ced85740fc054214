/*
 * Splits and rebuilds '/'-separated paths purely as strings, without looking at the file system.
 * ExtensionStart sets the rule for where an extension begins, and both ExtractFileExt and
 * ChangeFileExt use it.
 */
#include "FileNames.h"

#include <QFile>

namespace {

const QChar kSeparator = u'/';
const QChar kExtensionMark = u'.';

// Index of the extension's '.', or -1.
qsizetype ExtensionStart(const QString& path) {
    const qsizetype dot = path.lastIndexOf(kExtensionMark);
    // A dot before the last separator belongs to a folder, so "a.b/c" gives -1; with no separator,
    // lastIndexOf is -1 and any dot counts.
    return dot > path.lastIndexOf(kSeparator) ? dot : -1;
}

}  // namespace

QString ExtractFileExt(const QString& path) {
    const qsizetype dot = ExtensionStart(path);
    return dot < 0 ? QString() : path.mid(dot);
}

QString ExtractFileName(const QString& path) { return path.mid(path.lastIndexOf(kSeparator) + 1); }

QString ExtractFileDir(const QString& path) {
    const qsizetype separator = path.lastIndexOf(kSeparator);
    if (separator < 0) {
        return QString();
    }
    // A separator at index 0, as in "/x", keeps "/" rather than an empty folder, which would read
    // as a bare name.
    return separator == 0 ? QString(kSeparator) : path.left(separator);
}

QString ChangeFileExt(const QString& path, const QString& ext) {
    const qsizetype dot = ExtensionStart(path);
    return (dot < 0 ? path : path.left(dot)) + ext;
}

QString IncludeTrailingSeparator(const QString& folder) {
    return folder.endsWith(kSeparator) ? folder : folder + kSeparator;
}

QString ExcludeTrailingSeparator(const QString& folder) {
    return folder.endsWith(kSeparator) ? folder.chopped(1) : folder;
}

std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }
