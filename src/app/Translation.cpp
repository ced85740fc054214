/*
 * Turns library texts and exceptions into window text in the user's language through
 * QCoreApplication::translate.
 */
#include "Translation.h"

#include <QCoreApplication>
#include <QLocale>
#include <new>
#include <string>
#include <vector>

#include "Exception.h"

QString Translated(const TUserText& text) {
    // A text with no context is shown as its source, untranslated. Otherwise its pattern is
    // translated, each argument is translated recursively, and FillPlaces puts the results in.
    if (text.Context() == nullptr) {
        return QString::fromStdString(text.Source());
    }
    const QString pattern = QCoreApplication::translate(text.Context(), text.Source().c_str());
    std::vector<std::string> values;
    values.reserve(text.Args().size());
    for (const TUserText& arg : text.Args()) {
        values.push_back(Translated(arg).toStdString());
    }
    return QString::fromStdString(FillPlaces(pattern.toStdString(), values));
}

QString ErrorText(const std::exception& error) {
    if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) {
        return QCoreApplication::translate("Translation", "メモリが足りません。");
    }
    return Translated(MessageOf(error));
}

QString ReadFailureText(const std::exception& error) {
    const TUserText message = MessageOf(error);
    // A message that has no context and no arguments and is not bad_alloc is taken as the codec's
    // own English words. Windows in other languages replace it with a general sentence of their
    // own, while English ones show it through ErrorText.
    const bool codecWords = dynamic_cast<const std::bad_alloc*>(&error) == nullptr &&
                            message.Context() == nullptr && message.Args().empty();
    if (codecWords && QLocale().language() != QLocale::English) {
        return QCoreApplication::translate("Translation", "ファイルが壊れているか、読めない形式です。");
    }
    return ErrorText(error);
}
