/*
 * Asks the save question only for a modified picture, and lets the caller go on only after No or a
 * successful save.
 */
#include "SaveQuestion.h"

#include <QCoreApplication>

#include "Prompt.h"

namespace {

constexpr const char* kSaveQuestionCaption = "Tessard";

}  // namespace

bool MaySetPictureAside(TPrompt& prompt, QWidget* parent, bool modified, const std::function<bool()>& save) {
    if (!modified) {
        return true;
    }
    switch (prompt.Message(parent, kSaveQuestionCaption,
                           QCoreApplication::translate("SaveQuestion", "変更を保存しますか？"),
                           TMessageButtons::YesNoCancel, TMessageIcon::Question)) {
        case TMessageAnswer::Yes:
            return save();
        case TMessageAnswer::No:
            return true;
        // Any answer other than Yes or No counts as Cancel and keeps the picture.
        default:
            return false;
    }
}
