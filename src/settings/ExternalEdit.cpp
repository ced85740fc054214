/*
 * Runs one edit cycle with an external program. The piece is written to a fresh exchange file, the
 * program is started on it and waited for, and the file is read back only if its stamp changed. A
 * guard deletes the file, and any private folder, on every return or exception once the file
 * exists. A program that ends within QuickExit without touching the file prompts a question; on
 * yes, the host waits until the file has changed and settled, or until the user stops waiting.
 */
#include "ExternalEdit.h"

#include <cerrno>
#include <memory>
#include <vector>

#include "ChildProcess.h"
#include "ExchangeFile.h"
#include "FileOps.h"
#include "FileSettleWatch.h"
#include "FileStamp.h"
#include "SoftSlots.h"
#include "SystemError.h"

namespace {

// Deletes the exchange file (and a folder made for it) however the cycle ends; a failure to delete
// it is not reported.
class TExchangeFileGuard {
public:
    explicit TExchangeFileGuard(TExchangeFile file) : file_(std::move(file)) {}
    ~TExchangeFileGuard() {
        DeleteFile(file_.Path);
        if (!file_.PrivateFolder.empty()) {
            DeleteEmptyFolder(file_.PrivateFolder);
        }
    }
    TExchangeFileGuard(const TExchangeFileGuard&) = delete;
    TExchangeFileGuard& operator=(const TExchangeFileGuard&) = delete;

private:
    TExchangeFile file_;
};

TUserText QuickExitQuestion(const std::string& program) {
    return USER_TEXT("ExternalEdit",
                     "「%1」はすぐに終了しましたが、画像はまだ変更されていません。\n"
                     "画像が保存されるまで待ちますか？")
        .Arg(ProgramFileName(program));
}

TUserText StartFailureReason(int errorNumber) {
    switch (errorNumber) {
        // A missing file and a bad path component share one message; any other errno value falls
        // back to the system's text.
        case ENOENT:
        case ENOTDIR:
            return USER_TEXT("ExternalEdit", "ファイルが見つかりません。");
        case EACCES:
        case EPERM:
            return USER_TEXT("ExternalEdit", "実行する権限がありません。");
        case ENOEXEC:
            return USER_TEXT("ExternalEdit", "実行できる形式のファイルではありません。");
        default:
            return SystemErrorText(errorNumber);
    }
}

}  // namespace

TUserText ProgramRunningNote(const std::string& program) {
    return USER_TEXT("ExternalEdit", "「%1」の終了を待っています…").Arg(ProgramFileName(program));
}

TUserText FileChangeNote(const std::string& program) {
    return USER_TEXT("ExternalEdit", "「%1」で画像が保存されるのを待っています…")
        .Arg(ProgramFileName(program));
}

TUserText StartFailureText(const std::string& program, int errorNumber) {
    return USER_TEXT("ExternalEdit", "外部ソフト %1 を起動できません。\n%2")
        .Arg(program)
        .Arg(StartFailureReason(errorNumber));
}

TExternalEditResult RunExternalEdit(const std::string& program, const std::string& tempDir,
                                    TPictureFileKind format, TExternalEditHost& host,
                                    const TExternalEditTimings& timings) {
    const TExchangeFile exchange = CreateExchangeFile(tempDir, format);
    const std::string& path = exchange.Path;
    const TExchangeFileGuard guard(exchange);
    host.WritePiece(path);
    // The stamp is taken after writing, so only a later change made by the program counts as an
    // edit.
    const TFileStamp written = FileStampOf(path);

    // Timed from before the start, so QuickExit includes the time taken to start the program.
    const auto started = std::chrono::steady_clock::now();
    std::unique_ptr<TChildProcess> process;
    try {
        process = std::make_unique<TChildProcess>(program, std::vector<std::string>{path});
    } catch (const EProcessStart& error) {
        host.ShowError(StartFailureText(program, error.ErrorNumber));
        return TExternalEditResult::NotStarted;
    }
    host.WaitUntil(ProgramRunningNote(program), false, [&process] { return process->HasEnded(); });
    const bool quickExit = std::chrono::steady_clock::now() - started < timings.QuickExit;

    // The question is asked only when nothing has changed yet. The stamp is compared again below,
    // because the file can change during the wait, and a stopped wait still reads back a changed
    // file.
    if (FileStampOf(path) == written && quickExit && host.Ask(QuickExitQuestion(program))) {
        TFileSettleWatch watch(path, written, timings.Settle);
        host.WaitUntil(FileChangeNote(program), true, [&watch] { return watch.Settled(); });
    }
    if (FileStampOf(path) == written) {
        return TExternalEditResult::Unchanged;
    }
    return host.ReadPiece(path) ? TExternalEditResult::Applied : TExternalEditResult::Unreadable;
}
