#pragma once
// Qt's own texts (dialog buttons, the file dialog's "Look in" and "File name") in Chinese, from the
// translations Qt ships; the programs speak Chinese throughout.
class QCoreApplication;

namespace quor::ui {

// Installs Qt's Simplified Chinese translations (qtbase_zh_CN from Qt's translations folder) in app.
// False when they are not installed: Qt's English texts stay.
bool installQtTranslations(QCoreApplication& app);

} // namespace quor::ui
