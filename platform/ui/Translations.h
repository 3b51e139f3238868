#pragma once
// Qt's own texts (dialog buttons, the file dialog's "Look in" and "File name") in Chinese, from the
// translations Qt ships, and Chinese numbers, sizes and dates; the programs speak Chinese throughout,
// whatever the system's locale.
class QCoreApplication;

namespace quor::ui {

// Makes Simplified Chinese the default locale and installs Qt's Simplified Chinese translations
// (qtbase_zh_CN from Qt's translations folder) in app. False when they are not installed: Qt's English
// texts stay.
bool installQtTranslations(QCoreApplication& app);

} // namespace quor::ui
