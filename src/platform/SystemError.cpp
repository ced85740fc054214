/*
 * Turns an errno value into text for the user. The file, permission, space and execution errors
 * listed here get fixed USER_TEXT messages tagged "SystemError", and every other number gets the C
 * library's strerror text.
 */
#include "SystemError.h"

#include <cerrno>
#include <cstring>

TUserText SystemErrorText(int errorNumber) {
    // The listed cases return wording fixed in this file rather than whatever strerror returns for
    // them.
    switch (errorNumber) {
        case ENOENT:
            return USER_TEXT("SystemError", "No such file or directory");
        case ENOTDIR:
            return USER_TEXT("SystemError", "Not a directory");
        case EISDIR:
            return USER_TEXT("SystemError", "Is a directory");
        case EEXIST:
            return USER_TEXT("SystemError", "File exists");
        case EACCES:
            return USER_TEXT("SystemError", "Permission denied");
        case EPERM:
            return USER_TEXT("SystemError", "Operation not permitted");
        case EROFS:
            return USER_TEXT("SystemError", "Read-only file system");
        case ENOSPC:
            return USER_TEXT("SystemError", "No space left on device");
        case EDQUOT:
            return USER_TEXT("SystemError", "Disk quota exceeded");
        case EFBIG:
            return USER_TEXT("SystemError", "File too large");
        case ENAMETOOLONG:
            return USER_TEXT("SystemError", "File name too long");
        case ELOOP:
            return USER_TEXT("SystemError", "Too many levels of symbolic links");
        case EIO:
            return USER_TEXT("SystemError", "Input/output error");
        case ENOMEM:
            return USER_TEXT("SystemError", "Cannot allocate memory");
        case EMFILE:
            return USER_TEXT("SystemError", "Too many open files");
        case ENOEXEC:
            return USER_TEXT("SystemError", "Exec format error");
        case ETXTBSY:
            return USER_TEXT("SystemError", "Text file busy");
        // Any other number, including 0 or one the system does not define, gets strerror's text
        // wrapped unchanged.
        default:
            return TUserText(std::strerror(errorNumber));
    }
}
