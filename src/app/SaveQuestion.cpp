#include "SaveQuestion.h"

#include "Prompt.h"

const char* const kSaveQuestionCaption = "Tessard";
const char* const kSaveQuestionText = "変更を保存しますか？";

bool MaySetPictureAside(TPrompt& prompt, QWidget* parent, bool modified, const std::function<bool()>& save) {
    if (!modified) {
        return true;
    }
    switch (prompt.Message(parent, QString::fromUtf8(kSaveQuestionCaption),
                           QString::fromUtf8(kSaveQuestionText), TMessageButtons::YesNoCancel,
                           TMessageIcon::Question)) {
        case TMessageAnswer::Yes:
            return save();
        case TMessageAnswer::No:
            return true;
        default:
            return false;
    }
}
