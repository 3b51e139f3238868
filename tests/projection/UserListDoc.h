#pragma once
// Makes the projection document at path ask for a user list (settings string 10), which keeps it from
// being played.
#include "projection/store/Document.h"
#include "projection/store/StringBlock.h"

#include <QStringList>

namespace quor::test {

inline void askForUserList(const QString& path)
{
    qvty::Document d;
    d.openReadOnly(path);
    d.reopenWritable();
    QStringList strings(20);
    strings[10] = QStringLiteral("使用用户名单A");
    d.database().execute(QStringLiteral("UPDATE SetBin SET SETBin = ?"), {qvty::encodeStringBlock(strings)});
}

} // namespace quor::test
