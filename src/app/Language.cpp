/*
 * Picks the language the windows speak and installs Qt translators for it. ChooseLanguage tries
 * the requested name first, then each user preference in order, and falls back to English.
 * TLanguageTranslations owns the translators it managed to install and puts the earlier default
 * locale back when it is destroyed.
 */
#include "Language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QTranslator>
#include <QtGlobal>
#include <optional>

namespace {

constexpr const char* kLanguageVariable = "TESSARD_LANG";
constexpr const char* kProgramCatalog = "tessard_";
constexpr const char* kQtCatalog = "qtbase_";

QString CodeOf(TLanguage language) { return language == TLanguage::Japanese ? "ja" : "en"; }

// The language a locale name names ("ja", "ja_JP.UTF-8", "en-US"), when the program speaks it.
std::optional<TLanguage> SpokenLanguage(const QString& name) {
    // Only the part before the first '-', '_', '.' or '@' is compared, trimmed and lowercased, so
    // "ja_JP.UTF-8" gives "ja" and " EN-us" gives "en".
    const QString code = name.trimmed().section(QRegularExpression("[-_.@]"), 0, 0).toLower();
    for (const TLanguage language : {TLanguage::Japanese, TLanguage::English}) {
        if (code == CodeOf(language)) {
            return language;
        }
    }
    return std::nullopt;
}

}  // namespace

TLanguage ChooseLanguage(const QString& requested, const QStringList& userLanguages) {
    if (const auto language = SpokenLanguage(requested)) {
        return *language;
    }
    for (const QString& name : userLanguages) {
        if (const auto language = SpokenLanguage(name)) {
            return *language;
        }
    }
    return TLanguage::English;
}

TLanguage UserLanguage() {
    return ChooseLanguage(qEnvironmentVariable(kLanguageVariable), QLocale::system().uiLanguages());
}

// previousLocale_ is taken in the initializer, before the body may call setDefault, so the
// destructor restores the locale that was in force before.
TLanguageTranslations::TLanguageTranslations(TLanguage language, const QString& folder, QObject* parent)
    : QObject(parent), previousLocale_(QLocale()) {
    const QString code = CodeOf(language);
    if (!Install(kProgramCatalog + code, folder)) {
        qWarning("Tessard: no translation %s in %s", qPrintable(kProgramCatalog + code + ".qm"),
                 qPrintable(folder));
    }
    // Qt's texts are English: only other languages have a translation of them.
    Install(kQtCatalog + code, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    const QLocale::Language wanted = language == TLanguage::Japanese ? QLocale::Japanese : QLocale::English;
    if (QLocale().language() != wanted) {
        QLocale::setDefault(QLocale(wanted));
    }
}

// A translator leaves the application by itself when it goes.
TLanguageTranslations::~TLanguageTranslations() { QLocale::setDefault(previousLocale_); }

bool TLanguageTranslations::Install(const QString& name, const QString& folder) {
    auto translator = std::make_unique<QTranslator>();
    // A translator that fails to load or install is destroyed with its unique_ptr here, so
    // translators_ holds only those the application is actually using.
    if (!translator->load(name, folder) || !QCoreApplication::installTranslator(translator.get())) {
        return false;
    }
    translators_.push_back(std::move(translator));
    return true;
}
