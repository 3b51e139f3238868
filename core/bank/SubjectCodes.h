#pragma once
// Subject ids of banks and packages (stage index x 10 + subject index, plus 30 for the old textbook
// system) turned into their Chinese names and letter codes.
#include <QString>

namespace quor {

// With direction 2: name := stage name + subject name (+ "旧体系"), code := upper-case stage code +
// subject code (+ "J"); 34 gives 高中物理 / GZWL, 64 gives 高中物理旧体系 / GZWLJ. Ids below 10 give empty
// texts silently; a units digit of 0 returns "标志不正确！   错误标志：" and the id for the caller to
// show (empty texts otherwise). Refills the stage and subject tables of ProgramState.h (element 0
// empty). A stage beyond the table throws; the caller's error box names kGetKMIDorPYProc.
[[nodiscard]] QString GetKMIDorPY(int id, QString& name, QString& code, int direction = 2);
inline const QString kGetKMIDorPYProc = QStringLiteral("Public Sub GetKMIDorPY/MdlSYS");

} // namespace quor
