/*
 * Connects the main window to the plug-in host. ReadPluginPicture runs a TSpiHostDecode and waits
 * briefly, showing a stoppable wait note if the decode lasts longer. It then maps the decode's
 * outcome to Decoded, Stopped or Failed, with a translated reason for failures. PictureOpenFilter
 * builds the open dialog's filter from BMP, PNG and the kinds the host reports, and the last two
 * functions find the plug-in folder and host program through ProgramPlaceFor.
 */
#include "PluginPicture.h"

#include <QCoreApplication>
#include <QStringList>
#include <utility>

#include "Bitmap.h"
#include "FileNames.h"
#include "ProgramPlace.h"
#include "Prompt.h"
#include "SpiHostDecode.h"
#include "SpiHostKinds.h"
#include "SystemError.h"
#include "Translation.h"

namespace {

using namespace std::chrono_literals;

// A decode shorter than this shows no note, which would only flash.
constexpr std::chrono::milliseconds kQuietWait = 400ms;

}  // namespace

TPluginRead ReadPluginPicture(TPrompt& prompt, QWidget* parent, const std::string& hostProgram,
                              const std::string& folder, const QString& fileName, TBitmap& target,
                              TBitmap& alpha, QString& reason) {
    TSpiHostDecode decode(hostProgram, folder, LocalPath(fileName), SpiHostAnswerTime());
    // A decode that finishes within kQuietWait skips the note entirely; otherwise the note polls
    // decode until it ends or the user presses 中止.
    if (!decode.Wait(kQuietWait)) {
        const QString note =
            QCoreApplication::translate("TfmMain", "%1 をプラグインで読み込んでいます...").arg(fileName);
        prompt.Wait(
            parent, note, true, [&decode] { return decode.Poll(); },
            QCoreApplication::translate("TfmMain", "中止"));
        // Stopping the note stops the decode.
        decode.Stop();
    }
    // The culprit is read once before the switch and fills %1 in each failure reason.
    const QString culprit = QString::fromStdString(decode.Culprit());
    switch (decode.Outcome()) {
        case TSpiHostOutcome::Decoded:
            // The decoded planes are moved out of decode, which is destroyed when the function
            // returns.
            target = std::move(decode.Bitmap());
            alpha = std::move(decode.Alpha());
            return TPluginRead::Decoded;
        case TSpiHostOutcome::Stopped:
            return TPluginRead::Stopped;
        case TSpiHostOutcome::Crashed:
            reason = QCoreApplication::translate("TfmMain", "%1 が異常終了しました。").arg(culprit);
            break;
        case TSpiHostOutcome::Hung:
            reason = QCoreApplication::translate("TfmMain", "%1 が応答しなくなりました。").arg(culprit);
            break;
        case TSpiHostOutcome::Malformed:
            reason = QCoreApplication::translate("TfmMain", "%1 が不正なデータを返しました。").arg(culprit);
            break;
        case TSpiHostOutcome::NotStarted:
            reason =
                QCoreApplication::translate("TfmMain", "プラグインを動かすプログラム %1 を起動できません。")
                    .arg(culprit);
            break;
        case TSpiHostOutcome::HostFailed:
            reason = QCoreApplication::translate(
                         "TfmMain", "プラグインを動かすプログラム %1 が画像を渡せませんでした（%2）。")
                         .arg(culprit, Translated(SystemErrorText(decode.HostError())));
            break;
        // These outcomes end as Failed but leave reason as the caller passed it, so an empty
        // reason means no plug-in could decode the file.
        case TSpiHostOutcome::NotDecoded:
        case TSpiHostOutcome::Running:
            break;
    }
    return TPluginRead::Failed;
}

QString PictureOpenFilter(const std::string& hostProgram, const std::string& pluginFolder) {
    // everyPattern gathers every pattern for the leading all-pictures entry, while kinds gathers
    // one description|patterns pair per kind, starting with BMP and PNG.
    QStringList everyPattern = {"*.bmp", "*.png"};
    QString kinds = QCoreApplication::translate("TfmMain", "ビットマップ (*.bmp)") + "|*.bmp|" +
                    QCoreApplication::translate("TfmMain", "PNG 画像 (*.png)") + "|*.png";
    for (const TPluginFilter& kind :
         PluginFiltersThroughHost(hostProgram, pluginFolder, SpiHostAnswerTime())) {
        const QString patterns = QString::fromStdString(kind.Patterns);
        // Patterns are separated by ';'; for example "*.jpg;*.jpeg" adds two entries to
        // everyPattern and the pair "desc (*.jpg;*.jpeg)|*.jpg;*.jpeg" to kinds.
        everyPattern << patterns.split(';', Qt::SkipEmptyParts);
        kinds += "|" + QString::fromStdString(kind.Description) + " (" + patterns + ")|" + patterns;
    }
    // Every picture first, so that a folder shows all it holds that can be opened.
    return QCoreApplication::translate("TfmMain", "画像ﾌｧｲﾙ (%1)").arg(everyPattern.join(", ")) + "|" +
           everyPattern.join(';') + "|" + kinds + "|" +
           QCoreApplication::translate("TfmMain", "すべてのファイル (*)") + "|*";
}

// Both lookups ask ProgramPlaceFor again for exeDir on each call.
QString BundledPluginFolder(const QString& exeDir) {
    return QString::fromStdString(ProgramPlaceFor(exeDir.toStdString()).PluginFolder);
}

std::string SpiHostProgram(const QString& exeDir) { return ProgramPlaceFor(exeDir.toStdString()).SpiHost; }
