#include "ExchangeFile.h"

#include "Exception.h"
#include "FileOps.h"

namespace {

constexpr const char* kNameStart = "Tmp0000";
constexpr const char* kNameEnd = ".bmp";
constexpr char kFirstLetter = 'a';
constexpr char kLastLetter = 'z';

std::string NameWithLetter(const std::string& tempDir, char letter) {
    return tempDir + kNameStart + letter + kNameEnd;
}

}  // namespace

std::string ExchangeFileName(const std::string& tempDir) {
    char letter = kFirstLetter;
    while (letter < kLastLetter && PathExists(NameWithLetter(tempDir, letter))) {
        ++letter;
    }
    return NameWithLetter(tempDir, letter);
}

std::string CreateExchangeFile(const std::string& tempDir) {
    const std::string path = ExchangeFileName(tempDir);
    if (path == NameWithLetter(tempDir, kLastLetter)) {
        DeleteFile(path);
    }
    try {
        CreateNewFile(path);
    } catch (const std::exception& error) {
        throw Exception(USER_TEXT("ExchangeFile", "外部ソフトに渡す一時ファイル %1 を作成できません。\n%2")
                            .Arg(path)
                            .Arg(MessageOf(error)));
    }
    return path;
}
