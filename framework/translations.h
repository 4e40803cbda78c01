#pragma once

class QCoreApplication;

namespace morvik::framework {

// Loads Qt's own Japanese texts (buttons and labels of the file dialog, context menus of the
// edit fields), so that they match the program's. Without the translation files (Debian
// qt6-translations-l10n) Qt keeps its English texts. False when nothing was loaded.
bool InstallJapaneseQtTranslations(QCoreApplication& application);

}  // namespace morvik::framework
