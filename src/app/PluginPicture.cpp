#include "PluginPicture.h"

#include <QCoreApplication>
#include <QStringList>
#include <utility>

#include "Bitmap.h"
#include "PluginFilters.h"
#include "ProgramPlace.h"
#include "Spiload.h"

bool LoadPluginPicture(const std::string& folder, const std::string& path, TBitmap& target, TBitmap& alpha) {
    TSpiload loader;
    loader.LoadPlugins(folder);
    if (!loader.SelectPlugin(path) || !loader.DecodePicture()) {
        return false;
    }
    target = std::move(*loader.Bitmap());
    alpha = std::move(loader.Alpha());
    return true;
}

QString PictureOpenFilter(const std::string& pluginFolder) {
    QStringList everyPattern = {"*.bmp", "*.png"};
    QString kinds = QCoreApplication::translate("TfmMain", "ビットマップ (*.bmp)") + "|*.bmp|" +
                    QCoreApplication::translate("TfmMain", "PNG 画像 (*.png)") + "|*.png";
    for (const TPluginFilter& kind : PluginFilters(pluginFolder)) {
        const QString patterns = QString::fromStdString(kind.Patterns);
        everyPattern << patterns.split(';', Qt::SkipEmptyParts);
        kinds += "|" + QString::fromStdString(kind.Description) + " (" + patterns + ")|" + patterns;
    }
    // Every picture first, so that a folder shows all it holds that can be opened.
    return QCoreApplication::translate("TfmMain", "画像ﾌｧｲﾙ (%1)").arg(everyPattern.join(", ")) + "|" +
           everyPattern.join(';') + "|" + kinds + "|" +
           QCoreApplication::translate("TfmMain", "すべてのファイル (*)") + "|*";
}

QString BundledPluginFolder(const QString& exeDir) {
    return QString::fromStdString(ProgramPlaceFor(exeDir.toStdString()).PluginFolder);
}
