#include "ExchangeFile.h"

#include <algorithm>
#include <cctype>

#include "Exception.h"
#include "FileOps.h"

namespace {

constexpr const char* kNameStart = "Tmp0000";
constexpr char kFirstLetter = 'a';
constexpr char kLastLetter = 'z';
constexpr const char* kBmpName = "BMP";
constexpr const char* kPngName = "PNG";

const char* NameEnd(TExchangeFormat format) { return format == TExchangeFormat::Png ? ".png" : ".bmp"; }

std::string NameWithLetter(const std::string& tempDir, char letter, TExchangeFormat format) {
    return tempDir + kNameStart + letter + NameEnd(format);
}

}  // namespace

const char* ExchangeFormatName(TExchangeFormat format) {
    return format == TExchangeFormat::Png ? kPngName : kBmpName;
}

TExchangeFormat ExchangeFormatNamed(std::string_view name) {
    const std::string_view png = kPngName;
    const bool isPng = std::equal(name.begin(), name.end(), png.begin(), png.end(), [](char a, char b) {
        return std::toupper(static_cast<unsigned char>(a)) == b;
    });
    return isPng ? TExchangeFormat::Png : TExchangeFormat::Bmp;
}

std::string ExchangeFileName(const std::string& tempDir, TExchangeFormat format) {
    char letter = kFirstLetter;
    while (letter < kLastLetter && PathExists(NameWithLetter(tempDir, letter, format))) {
        ++letter;
    }
    return NameWithLetter(tempDir, letter, format);
}

std::string CreateExchangeFile(const std::string& tempDir, TExchangeFormat format) {
    const std::string path = ExchangeFileName(tempDir, format);
    if (path == NameWithLetter(tempDir, kLastLetter, format)) {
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
