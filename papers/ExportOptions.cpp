/*
 * Moves the export choices between DFTSet and an ExportChoices, and makes the sample text and the
 * document labels. Loading and storing share two comma-separated layouts, start number then
 * fallback text, and info mode then four field numbers, so a change on one side needs the same
 * change on the other. Loading replaces values outside their range with defaults.
 */
#include "papers/ExportOptions.h"

#include "core/bank/MdlSYS.h"
#include "core/bank/SettingsStore.h"
#include "platform/db/Jet.h"

namespace quor::papers {

namespace {

const QString kX = QString(20, u'X');
const QString kCrLf = QStringLiteral("\r\n");
const QString kDun = QStringLiteral("、");

QString field(const QStringList& fields, int i)
{
    return i >= 0 && i < fields.size() ? fields.at(i) : QString();
}

int choice(const QVariant& v, int lo, int hi, int fallback)
{
    // The fraction is cut before the range test: with 1 to 3 allowed, 3.9 passes as 3, while 0 and
    // 4 give the fallback.
    const int n = int(SettingNumber(v));
    return n >= lo && n <= hi ? n : fallback;
}

// The number a numeric h counts on from: its value plus one.
QString nextNumber(const QString& h)
{
    return NumText(h.trimmed().toDouble() + 1);
}

} // namespace

bool IsNumericText(const QString& text)
{
    bool ok = false;
    const QString t = text.trimmed();
    t.toDouble(&ok);
    // Signs, decimals and exponents pass, as in "-2", "1.5" and "1e3"; "3a" and "1,5" do not.
    return ok && !t.isEmpty();
}

ExportChoices LoadExportChoices()
{
    ExportChoices c;
    c.numbering = choice(DFTSet[cChaRuTiHaoDC].value1, 1, 3, 1);
    const QString v38 = SettingText(DFTSet[cChaRuTiHaoDC].value2);
    // "5,a,b" gives start "5" and fallback "a,b". Without a comma the whole text is the start and
    // the fallback becomes empty, not the default of the struct.
    const qsizetype comma = v38.indexOf(u',');
    c.startText = comma < 0 ? v38 : v38.left(comma);
    c.fallback = comma < 0 ? QString() : v38.mid(comma + 1);
    c.layout = choice(DFTSet[cTiMuDanAnPaiBanDC].value1, 1, 2, 1);
    c.info = SettingNumber(DFTSet[cChaRuTiMuXinXiDC].value1) == 1;
    const QStringList parts = SettingText(DFTSet[cChaRuTiMuXinXiDC].value2).split(u',');
    c.infoMode = choice(parts.value(0), 1, 2, 1);
    for (int j = 0; j < 4; ++j) {
        const QString p = parts.value(j + 1).trimmed();
        // "2,3,27,x" gives mode 2 and the fields 3, -1, -1, -1: 27 is out of range, "x" is no
        // number and the last part is absent.
        const int n = IsNumericText(p) ? int(p.toDouble()) : -1;
        c.fields[size_t(j)] = n >= 0 && n < 27 ? n : -1;
    }
    return c;
}

void StoreExportChoices(const ExportChoices& c)
{
    DFTSet[cDaoChuFanWei].value1 = double(c.range == 2 ? 2 : 1);
    DFTSet[cChaRuTiHaoDC].value1 = double(c.numbering);
    // The start is reduced to a number, so a comma typed there cannot shift the cut made on
    // loading; the fallback may contain commas.
    DFTSet[cChaRuTiHaoDC].value2 = NumText(db::val(c.startText)) + u',' + c.fallback;
    DFTSet[cTiMuDanAnPaiBanDC].value1 = double(c.layout == 2 ? 2 : 1);
    DFTSet[cChaRuTiMuXinXiDC].value1 = double(c.info ? 1 : 0);
    QString v = QString::number(c.infoMode == 2 ? 2 : 1);
    // Unset fields are written as -1 to keep the others in place: mode 2 with only the second
    // field set to 5 gives "2,-1,5,-1,-1".
    for (int f : c.fields)
        v += u',' + QString::number(f);
    DFTSet[cChaRuTiMuXinXiDC].value2 = v;
}

QString ShiLiText(const ExportChoices& c, const QStringList& fieldNames)
{
    QString h;
    if (c.numbering == 1)
        h = QStringLiteral("[库编号]");
    else if (c.numbering == 2)
        h = NumText(db::val(c.startText));
    else
        h = c.fallback;
    QString t;
    if (c.info) {
        t = QStringLiteral("试题来源");
        if (c.infoMode == 2) {
            t.clear();
            for (int f : c.fields) {
                if (f >= 0)
                    t += u'[' + field(fieldNames, f) + u']';
            }
        }
        // In mode 2 with no field chosen the text is empty, and no empty brackets are shown.
        if (!t.isEmpty())
            t = QStringLiteral("（") + t + QStringLiteral("）");
    }
    QString sample, answers;
    for (int q = 1; q <= 4; ++q) {
        if (c.layout == 1) {
            sample += h + kDun + t + kX + kCrLf + QStringLiteral("答案：") + kX + kCrLf + kCrLf;
        } else {
            sample += h + kDun + t + kX + kCrLf;
            answers += h + kDun + kX + kCrLf;
        }
        // A start of 5 numbers the samples 5, 6, 7 and 8; a text such as "***" repeats. A numeric
        // fallback counts up too.
        if (IsNumericText(h))
            h = nextNumber(h);
    }
    if (c.layout == 2)
        sample += kCrLf + QStringLiteral("参考答案：") + kCrLf + answers;
    return sample;
}

QString SourceText(const QStringList& fields)
{
    // "2019", "A" and "B" give "19AB".
    QString s = field(fields, 12).right(2) + field(fields, 13) + field(fields, 14);
    if (s.isEmpty())
        s = field(fields, 19);
    const QString no = field(fields, 4).trimmed();
    // The number is appended as text, so "07" keeps its zero, and it does not stand alone when the
    // source is empty.
    if (!s.isEmpty() && IsNumericText(no) && no.toDouble() > 0)
        s += no;
    return s;
}

QString ExportLabel(const QStringList& fields, int position)
{
    const QString s = SourceText(fields);
    return QString::number(position) + u'.' + (s.isEmpty() ? QString() : QStringLiteral("（") + s + QStringLiteral("）"));
}

} // namespace quor::papers
