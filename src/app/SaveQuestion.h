#pragma once

#include <functional>

class QWidget;
class TPrompt;

// Asks whether to save a modified picture before it is replaced or closed. Yes runs save, which
// returns whether the picture is now safely written. Returns whether the caller may go on: always
// when not modified, on No, and on Yes when the save succeeded; never on Cancel or when the save
// was cancelled or failed, so unsaved work is never thrown away.
bool MaySetPictureAside(TPrompt& prompt, QWidget* parent, bool modified, const std::function<bool()>& save);
