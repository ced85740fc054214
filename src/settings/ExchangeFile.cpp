/*
 * Names and creates the temporary file through which a picture goes to an external program and
 * back. Format names are the extensions in upper case, and they are matched in any case. The name
 * tries the letters 'a' to 'y' in tempDir and falls back to 'z', which is deleted and reused. If
 * that file still cannot be created but exists, a private folder is made and the file goes inside
 * it.
 */
#include "ExchangeFile.h"

#include <algorithm>
#include <cctype>

#include "Exception.h"
#include "FileOps.h"

namespace {

constexpr const char* kNameStart = "Tmp0000";
constexpr char kFirstLetter = 'a';
constexpr char kLastLetter = 'z';
constexpr const char* kPrivateFolderStart = "tessard-";

std::string FolderPrefix(const std::string& tempDir) {
    // An empty tempDir stays empty, so names are relative to the current folder, and a trailing
    // '/' is not doubled.
    return tempDir.empty() || tempDir.ends_with('/') ? tempDir : tempDir + '/';
}

std::string NameWithLetter(const std::string& tempDir, char letter, TPictureFileKind format) {
    return FolderPrefix(tempDir) + kNameStart + letter + PictureFileExtension(format);
}

[[noreturn]] void FailToCreate(const std::string& path, const std::exception& error) {
    throw Exception(USER_TEXT("ExchangeFile", "外部ソフトに渡す一時ファイル %1 を作成できません。\n%2")
                        .Arg(path)
                        .Arg(MessageOf(error)));
}

}  // namespace

std::string ExchangeFormatName(TPictureFileKind format) {
    std::string name = PictureFileExtension(format);
    name.erase(0, 1);  // the dot
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return name;
}

TPictureFileKind ExchangeFormatNamed(std::string_view name) {
    for (const TPictureFileKind kind : kWritablePictureFileKinds) {
        const std::string known = ExchangeFormatName(kind);
        if (std::equal(name.begin(), name.end(), known.begin(), known.end(),
                       [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; })) {
            return kind;
        }
    }
    return kDefaultPictureFileKind;
}

std::string ExchangeFileName(const std::string& tempDir, TPictureFileKind format) {
    char letter = kFirstLetter;
    while (letter < kLastLetter && PathExists(NameWithLetter(tempDir, letter, format))) {
        ++letter;
    }
    return NameWithLetter(tempDir, letter, format);
}

TExchangeFile CreateExchangeFile(const std::string& tempDir, TPictureFileKind format) {
    const std::string path = ExchangeFileName(tempDir, format);
    // The 'z' name is used even when it is taken, so an old file there is deleted first.
    if (path == NameWithLetter(tempDir, kLastLetter, format)) {
        DeleteFile(path);
    }
    try {
        CreateNewFile(path);
        return {path, {}};
    } catch (const std::exception& error) {
        // Creation failed but the name exists, so the private folder is tried; a failure with no
        // file there is reported at once.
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
    file.Path = NameWithLetter(file.PrivateFolder, kFirstLetter, format);
    try {
        CreateNewFile(file.Path);
    } catch (const std::exception& error) {
        // Removes the folder just made, so that a failed creation leaves no folder behind.
        DeleteEmptyFolder(file.PrivateFolder);
        FailToCreate(file.Path, error);
    }
    return file;
}
