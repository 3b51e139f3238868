#pragma once
// A fresh bank opened as the program's bank, with helpers to fill and read its rows.
#include "core/bank/OpenBank.h"
#include "core/schema/OpenedBank.h"
#include "support/ProgramBank.h"

#include "platform/db/Database.h"

namespace quor::test {

class BankRows : public OpenedBank {
protected:
    static void exec(const QString& sql, const QVariantList& values = {}) { ProgramBank().DBCn.execute(sql, values); }

    // First column of a query, as texts (null as "<null>").
    static QStringList texts(const QString& sql, const QVariantList& values = {})
    {
        QStringList out;
        for (const QVariant& v : ProgramBank().DBCn.column(sql, values))
            out << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        return out;
    }
    static QStringList questionIds() { return texts(QStringLiteral("select 库编号 from timu order by 库编号")); }
    static QVariant text(const char* s) { return s ? QVariant(QString::fromUtf8(s)) : QVariant(); }
};

} // namespace quor::test
