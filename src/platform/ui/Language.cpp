/*
 * Makes Chinese (China) the default locale at every call, and installs Qt's "qtbase" Chinese
 * translator once, tracked by a static QPointer.
 */
#include "platform/ui/Language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace ui {

bool UseChineseTexts() {
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    static QPointer<QTranslator> translator;
    // The QPointer turns null if the translator is deleted, so a later call loads it again.
    if (translator) return true;
    auto* t = new QTranslator(QCoreApplication::instance());
    if (!t->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // A failed load keeps nothing, so the next call tries again.
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    translator = t;
    return true;
}

}  // namespace ui
