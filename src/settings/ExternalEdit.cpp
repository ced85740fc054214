#include "ExternalEdit.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "ChildProcess.h"
#include "ExchangeFile.h"
#include "FileOps.h"
#include "FileSettleWatch.h"
#include "FileStamp.h"
#include "SoftSlots.h"

namespace {

// Deletes the exchange file however the cycle ends; a failure to delete it is not reported.
class TExchangeFileGuard {
public:
    explicit TExchangeFileGuard(std::string path) : path_(std::move(path)) {}
    ~TExchangeFileGuard() { DeleteFile(path_); }
    TExchangeFileGuard(const TExchangeFileGuard&) = delete;
    TExchangeFileGuard& operator=(const TExchangeFileGuard&) = delete;

private:
    std::string path_;
};

std::string QuickExitQuestion(const std::string& program) {
    return "「" + ProgramFileName(program) +
           "」はすぐに終了しましたが、画像はまだ変更されていません。\n"
           "画像が保存されるまで待ちますか？";
}

std::string StartFailureReason(int errorNumber) {
    switch (errorNumber) {
        case ENOENT:
        case ENOTDIR:
            return "ファイルが見つかりません。";
        case EACCES:
        case EPERM:
            return "実行する権限がありません。";
        case ENOEXEC:
            return "実行できる形式のファイルではありません。";
        default:
            return std::strerror(errorNumber);
    }
}

}  // namespace

std::string ProgramRunningNote(const std::string& program) {
    return "「" + ProgramFileName(program) + "」の終了を待っています…";
}

std::string FileChangeNote(const std::string& program) {
    return "「" + ProgramFileName(program) + "」で画像が保存されるのを待っています…";
}

std::string StartFailureText(const std::string& program, int errorNumber) {
    return "外部ソフト " + program + " を起動できません。\n" + StartFailureReason(errorNumber);
}

TExternalEditResult RunExternalEdit(const std::string& program, const std::string& tempDir,
                                    TExternalEditHost& host, const TExternalEditTimings& timings) {
    const std::string path = CreateExchangeFile(tempDir);
    const TExchangeFileGuard guard(path);
    host.WritePiece(path);
    const TFileStamp written = FileStampOf(path);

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

    if (FileStampOf(path) == written && quickExit && host.Ask(QuickExitQuestion(program))) {
        TFileSettleWatch watch(path, written, timings.Settle);
        host.WaitUntil(FileChangeNote(program), true, [&watch] { return watch.Settled(); });
    }
    if (FileStampOf(path) == written) {
        return TExternalEditResult::Unchanged;
    }
    return host.ReadPiece(path) ? TExternalEditResult::Applied : TExternalEditResult::Unreadable;
}
