/*
 * Loads two catalogues for the user's locale, the program's own from its embedded resources and
 * Qt's from the Qt installation, and installs each one that loads.
 */
#include "translations/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace quorlin {

void InstallTranslations(QCoreApplication &app)
{
    // Parented to the application because installTranslator takes no ownership.
    auto *own = new QTranslator(&app);
    if (own->load(QLocale(), QStringLiteral("quorlin"), QStringLiteral("_"), QStringLiteral(":/i18n")))
        QCoreApplication::installTranslator(own);
    else
        delete own;
    auto *qt = new QTranslator(&app);
    if (qt->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
}

} // namespace quorlin
