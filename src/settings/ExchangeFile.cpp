#include "ExchangeFile.h"

#include "Exception.h"
#include "FileOps.h"

namespace {

constexpr const char* kNameStart = "Tmp0000";
constexpr const char* kNameEnd = ".bmp";
constexpr char kFirstLetter = 'a';
constexpr char kLastLetter = 'z';

constexpr const char* kPrivateFolderStart = "tessard-";

std::string FolderPrefix(const std::string& tempDir) {
    return tempDir.empty() || tempDir.ends_with('/') ? tempDir : tempDir + '/';
}

std::string NameWithLetter(const std::string& tempDir, char letter) {
    return FolderPrefix(tempDir) + kNameStart + letter + kNameEnd;
}

[[noreturn]] void FailToCreate(const std::string& path, const std::exception& error) {
    throw Exception(USER_TEXT("ExchangeFile", "外部ソフトに渡す一時ファイル %1 を作成できません。\n%2")
                        .Arg(path)
                        .Arg(MessageOf(error)));
}

}  // namespace

std::string ExchangeFileName(const std::string& tempDir) {
    char letter = kFirstLetter;
    while (letter < kLastLetter && PathExists(NameWithLetter(tempDir, letter))) {
        ++letter;
    }
    return NameWithLetter(tempDir, letter);
}

TExchangeFile CreateExchangeFile(const std::string& tempDir) {
    const std::string path = ExchangeFileName(tempDir);
    if (path == NameWithLetter(tempDir, kLastLetter)) {
        DeleteFile(path);
    }
    try {
        CreateNewFile(path);
        return {path, {}};
    } catch (const std::exception& error) {
        if (!PathExists(path)) {
            FailToCreate(path, error);
        }
    }
    TExchangeFile file;
    try {
        file.PrivateFolder = CreatePrivateFolder(FolderPrefix(tempDir) + kPrivateFolderStart);
    } catch (const std::exception& error) {
        FailToCreate(path, error);
    }
    file.Path = NameWithLetter(file.PrivateFolder, kFirstLetter);
    try {
        CreateNewFile(file.Path);
    } catch (const std::exception& error) {
        DeleteEmptyFolder(file.PrivateFolder);
        FailToCreate(file.Path, error);
    }
    return file;
}
