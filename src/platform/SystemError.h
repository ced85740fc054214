#pragma once

#include "UserText.h"

// The system's reason for a failure, from its error number (an errno value): the C library's own
// words for the reasons a user meets when files cannot be written or programs started, translatable;
// any other as the C library gives it.
TUserText SystemErrorText(int errorNumber);
