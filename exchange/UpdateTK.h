#pragma once
// The import window's importer: takes the package the window opened and checked (password, subject,
// header, Package::check) into the open bank (DBCn). Shows what the import itself has to say
// (another subject, the repeated-package question, a missing container) and the progress window for
// large packages; the window shows the end.
#include "exchange/Package.h"
#include "exchange/PackageImport.h"
#include "exchange/UDBinfo.h"
#include "platform/os/Error.h"

namespace quor::exchange {

// Packages of more rows than this show FormJDT while they are imported.
inline constexpr int kProgressFromRows = 100;

inline const QString kReplaceTitle = QStringLiteral("重复的升级包");
inline const QString kReplaceQuestion =
    QStringLiteral("在库中发现 唯一标志 相同的升级包 ，\n\n是否删除这些内容，重新导入？");

// True when the import is complete; false when it stopped with nothing changed (the user kept an
// earlier import, another subject, a missing container: each told here). A failure throws
// quor::Error with the cause, the bank as it was. rename: papers and sources whose name the bank
// holds come in under a dated name (else they are left out). With showMessages false the subject
// message is left out and a repeated package is replaced without asking; the missing-container
// messages are shown either way. skipped, when given, receives the names left out of a complete
// import.
bool UpdateTK(OpenBank& bank, Package& pkg, const UDBinfo& info, bool rename, bool showMessages = true,
              QStringList* skipped = nullptr);

} // namespace quor::exchange
