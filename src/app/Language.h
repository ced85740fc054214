#pragma once

#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QTranslator;

// The one language the windows speak: their texts are written in Japanese, and an English
// translation stands in for them.
enum class TLanguage { Japanese, English };

// requested: the value of TESSARD_LANG, which wins when it names Japanese ("ja", "ja_JP.UTF-8") or
// English ("en", "en_GB"). Otherwise the first of the user's languages in order of preference
// (QLocale::uiLanguages: "ja-JP", "fr", "en-US"...) that the program speaks; English when it speaks
// none of them.
TLanguage ChooseLanguage(const QString& requested, const QStringList& userLanguages);
// The same for this process: TESSARD_LANG and the system's locale.
TLanguage UserLanguage();

// The translations for language, in the running application while this object lives: the program's
// own ("tessard_en.qm" or "tessard_ja.qm" in folder) and Qt's for its standard dialogs and buttons
// (from Qt's translations folder). The default locale follows the language. A missing file of ours is
// reported on standard error and leaves those texts as written. Windows take their texts when they
// are made: they must be made after this object.
class TLanguageTranslations : public QObject {
public:
    TLanguageTranslations(TLanguage language, const QString& folder, QObject* parent = nullptr);
    ~TLanguageTranslations() override;

private:
    bool Install(const QString& name, const QString& folder);

    std::vector<std::unique_ptr<QTranslator>> translators_;
    QLocale previousLocale_;
};
