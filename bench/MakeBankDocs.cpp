/*
 * Makes Word 97 files from a small markup by way of RTF: each markup is written as RTF into a
 * private temporary folder, opened by the office, read as text, saved as a .doc and read back as
 * bytes. MarkupText works out a markup's text without the office, so it shares the table row test
 * with the RTF writer, and both must split cells and superscripts alike.
 */
#include "bench/MakeBankDocs.h"

#include "platform/office/OfficeApp.h"
#include "platform/office/WordDoc.h"
#include "platform/os/Error.h"
#include "platform/os/PrivateTemp.h"
#include "platform/os/QuitSignals.h"

#include <QFile>
#include <QRegularExpression>

namespace quor::makebank {

namespace {

// 宋体 at 10.5 points (half-points), the usual body text of exam papers.
const char kRtfHead[] = "{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1"
                        "{\\fonttbl{\\f0\\fnil\\fcharset134 \\u23435?\\u20307?;}}\\f0\\fs21\n";
// \pard and \plain reset paragraph and character formatting, so the font and size have to be given
// again each time.
const char kPara[] = "\\pard\\plain\\f0\\fs21 ";
const char kCellBorders[] = "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
                            "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10";
constexpr int kCellWidthTwips = 1200;

// Plain text as RTF: control characters escaped, everything beyond ASCII as \uN? (UTF-16 units).
void appendText(QByteArray& rtf, QStringView text)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            rtf += '\\';
            rtf += char(u);
        } else if (u >= 0x20 && u < 0x80) {
            rtf += char(u);
        } else if (u >= 0x80) {
            rtf += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
}

// Text with "^{...}" superscripts.
void appendRich(QByteArray& rtf, const QString& text)
{
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf(QLatin1String("^{"), i);
        const qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1Char('}'), open + 2);
        // Either no "^{" is left or the last one has no "}"; in both cases the rest goes out as
        // plain text.
        if (close < 0) {
            appendText(rtf, QStringView(text).mid(i));
            return;
        }
        appendText(rtf, QStringView(text).mid(i, open - i));
        // The space ends the control word and is not printed; without it the exponent 2 would make
        // \super2, a parameter instead of text.
        rtf += "{\\super ";
        appendText(rtf, QStringView(text).mid(open + 2, close - open - 2));
        rtf += '}';
        // In "a^{2}b" open is 1 and close is 4: one character is raised and the scan goes on at 5,
        // the "b".
        i = close + 1;
    }
}

// Two characters at least, since a lone "|" both starts and ends with the bar; "||" is a row with
// one empty cell.
bool isTableRow(const QString& para)
{
    return para.size() >= 2 && para.startsWith(QLatin1Char('|')) && para.endsWith(QLatin1Char('|'));
}

} // namespace

QByteArray MarkupToRtf(const QString& markup)
{
    QByteArray rtf = kRtfHead;
    const QStringList paras = markup.split(QLatin1Char('\n'));
    for (qsizetype p = 0; p < paras.size(); ++p) {
        const QString& para = paras[p];
        if (isTableRow(para)) {
            const QStringList cells = para.mid(1, para.size() - 2).split(QLatin1Char('|'));
            rtf += "\\trowd\\trgaph108";
            // \cellx gives a cell's right edge, not its width, so the values grow: three cells end
            // at 1200, 2400 and 3600.
            for (qsizetype c = 0; c < cells.size(); ++c)
                rtf += QByteArray(kCellBorders) + "\\cellx" + QByteArray::number((c + 1) * kCellWidthTwips);
            rtf += "\n\\pard\\intbl\\plain\\f0\\fs21 ";
            for (const QString& cell : cells) {
                appendRich(rtf, cell);
                rtf += "\\cell ";
            }
            rtf += "\\row\n";
            continue;
        }
        rtf += kPara;
        appendRich(rtf, para);
        // The document's last paragraph mark is its own: a \par there would add an empty paragraph.
        if (p + 1 < paras.size())
            rtf += "\\par";
        rtf += '\n';
    }
    rtf += "}\n";
    return rtf;
}

QString MarkupText(const QString& markup)
{
    QString text;
    for (const QString& para : markup.split(QLatin1Char('\n'))) {
        if (isTableRow(para)) {
            for (const QString& cell : para.mid(1, para.size() - 2).split(QLatin1Char('|')))
                text += cell + QStringLiteral("\r\x07");
            text += QStringLiteral("\r\x07");
        } else {
            text += para + QLatin1Char('\r');
        }
    }
    // Done last, over the whole text, so cells and paragraphs are treated alike: "x^{2}" becomes
    // "x2".
    static const QRegularExpression superscript(QStringLiteral("\\^\\{([^}]*)\\}"));
    return text.replace(superscript, QStringLiteral("\\1"));
}

QList<MadeDoc> MakeWordDocs(const QStringList& markups)
{
    office::OfficeApp::instance().ensureRunning();
    os::PrivateTempDir work;
    QList<MadeDoc> docs;
    docs.reserve(markups.size());
    for (const QString& markup : markups) {
        // Looked at between documents, so an interrupt lets the current one finish and then
        // discards the whole list by the throw.
        if (os::quitSignal())
            throw Error(QStringLiteral("interrupted"));
        const QString rtfPath = work.newFilePath(QStringLiteral("rtf"));
        const QString docPath = work.newFilePath(QStringLiteral("doc"));
        QFile rtf(rtfPath);
        // The write is buffered, so a full disk may show only at the flush.
        if (!rtf.open(QIODevice::WriteOnly) || rtf.write(MarkupToRtf(markup)) < 0 || !rtf.flush())
            throw Error(QStringLiteral("cannot write %1").arg(rtfPath));
        rtf.close();
        office::WordDoc doc = office::WordDoc::open(rtfPath);
        MadeDoc made;
        // The document is closed on failure too, or it would stay open in the shared office
        // instance.
        try {
            made.text = doc.text();
            doc.saveAsWord97(docPath);
        } catch (...) {
            doc.close();
            throw;
        }
        doc.close();
        QFile file(docPath);
        if (!file.open(QIODevice::ReadOnly))
            throw Error(QStringLiteral("cannot read %1").arg(docPath));
        made.bytes = file.readAll();
        file.close();
        // Removed in each round, so the folder does not grow with the number of markups.
        QFile::remove(rtfPath);
        QFile::remove(docPath);
        docs.append(made);
    }
    return docs;
}

} // namespace quor::makebank
