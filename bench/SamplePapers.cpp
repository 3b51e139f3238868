/*
 * Builds the text of an exam paper by formula and has the office turn it into a Word 97 file.
 * Every varying part depends on the question number through remainders, so the same count and
 * layout give the same HTML each time. A question is stem, optional table and choices; its answer
 * follows at once or waits for the closing section. The item count and the HTML share one grouping
 * rule and must step through the questions alike.
 */
#include "bench/SamplePapers.h"

#include "platform/office/WordDoc.h"
#include "platform/os/Error.h"

#include <QFile>

namespace quor::bench {

namespace {

QByteArray u8(const QString& s)
{
    return s.toUtf8();
}

// The stem of question q with its number: leading blanks on some (full-width in a paragraph, ASCII in a
// <pre>, which keeps them), a superscript, a line break.
QByteArray stem(int q)
{
    const QString body = QStringLiteral("已知函数 f(x) = x<sup>2</sup> − %1x + 3（x∈R），其图象的对称轴为直线 l。<br>"
                                        "请结合图象回答：下列关于该函数的说法中，正确的是（　　）")
                             .arg(q % 9 + 2);
    // Tested before the full-width lead, so question 17, which meets both conditions, becomes a
    // <pre>.
    if (q % 7 == 3)
        return u8(QStringLiteral("<pre>  %1. 已知函数 f(x) = x² − %2x + 3，下列说法正确的是（　　）</pre>")
                      .arg(q)
                      .arg(q % 9 + 2));
    const QString lead = q % 5 == 2 ? QStringLiteral("\u3000\u3000") : QString();
    return u8(QStringLiteral("<p>%1%2．%3</p>").arg(lead).arg(q).arg(body));
}

QByteArray choices(int q)
{
    QByteArray out;
    for (int c = 0; c < 4; ++c)
        out += u8(QStringLiteral("<p>%1．函数在区间 (%2, +∞) 上单调递增，最小值为 %3<sup>%4</sup></p>")
                      .arg(QChar(u'A' + c))
                      .arg(q + c)
                      .arg(c + 1)
                      .arg(c + 2));
    return out;
}

// Every fourth question carries a small table of values.
QByteArray table(int q)
{
    // Questions 1, 5, 9 and so on get the table; for the others the empty array adds nothing to
    // the question.
    if (q % 4 != 1)
        return {};
    QByteArray out = "<table border=1>";
    for (int r = 0; r < 3; ++r) {
        out += "<tr>";
        // Row 0 holds the headings; for question 5 the next row reads 6, 12, 18, 24.
        for (int c = 0; c < 4; ++c)
            out += u8(r == 0 ? QStringLiteral("<td>x<sub>%1</sub></td>").arg(c + 1)
                             : QStringLiteral("<td>%1</td>").arg((q + r) * (c + 1)));
        out += "</tr>";
    }
    return out + "</table>";
}

QByteArray question(int q)
{
    return stem(q) + table(q) + choices(q);
}

QByteArray answer(int q, bool label)
{
    const QString key = QString(QChar(u'A' + q % 4));
    // Question 5 has key B: "答案：B" with the label, "5．B" without, where the number ties the answer
    // to its question.
    const QString head = label ? QStringLiteral("答案：%1").arg(key) : QStringLiteral("%1．%2").arg(q).arg(key);
    return u8(QStringLiteral("<p>%1</p><p>解析：配方得 f(x) = (x − %2)<sup>2</sup> + 2，对称轴为 x = %2，"
                             "开口向上，所以在对称轴右侧单调递增，故选 %3。</p>")
                  .arg(head)
                  .arg(q % 9 + 1)
                  .arg(key));
}

} // namespace

// Where the answer-section layout puts its groups of three.
static bool groupStartsAt(int q, int questions)
{
    // The second test keeps a group from running past the end: with 7 questions, 6 stands alone
    // because 8 does not exist.
    return q % 5 == 1 && q + 2 <= questions;
}

int samplePaperItems(int questions, AnswerLayout layout)
{
    if (layout == AnswerLayout::AfterEachQuestion)
        return questions;
    int items = 0;
    // Each pass is one item, whether it covers three questions or one: 10 questions give 1-3, 4,
    // 5, 6-8, 9, 10, so 6 items.
    for (int q = 1; q <= questions; ++items)
        q += groupStartsAt(q, questions) ? 3 : 1;
    return items;
}

QByteArray samplePaperHtml(int questions, AnswerLayout layout)
{
    QByteArray out = u8(QStringLiteral("<p align=center>2024学年第一学期期末考试　数学试卷</p>"
                                       "<p>班级：________　姓名：________　学号：________</p>"));
    if (layout == AnswerLayout::AfterEachQuestion) {
        for (int q = 1; q <= questions; ++q)
            out += question(q) + answer(q, true);
        return out;
    }
    for (int q = 1; q <= questions;) {
        if (groupStartsAt(q, questions)) {
            // A fenced group of three questions on one text.
            out += "<p>\\\\\\</p>";
            out += u8(QStringLiteral("<p>阅读下面的材料，回答第 %1～%2 题。某校随机抽取 100 名学生，"
                                     "统计其每周课外阅读时间（单位：h），得到下表。</p>")
                          .arg(q)
                          .arg(q + 2));
            for (int k = 0; k < 3; ++k)
                out += question(q + k);
            // The closing fence names the group's range, as in \\\=6-8; the opening one is three
            // bare backslashes.
            out += u8(QStringLiteral("<p>\\\\\\=%1-%2</p>").arg(q).arg(q + 2));
            q += 3;
        } else {
            out += question(q);
            ++q;
        }
    }
    out += u8(QStringLiteral("<p>参考答案</p>"));
    // Grouped questions are answered singly too, under their own numbers.
    for (int q = 1; q <= questions; ++q)
        out += answer(q, false);
    return out;
}

void writeSamplePaper(const QString& path, int questions, AnswerLayout layout)
{
    // The intermediate page sits beside the target; a file already bearing that name is
    // overwritten and then removed.
    const QString htmlPath = path + QStringLiteral(".html");
    {
        // The inner block ends the QFile's life, so the page is flushed and closed before the
        // office opens it.
        QFile f(htmlPath);
        if (!f.open(QIODevice::WriteOnly))
            throw Error(QStringLiteral("cannot write ") + htmlPath);
        f.write("<html><head><meta charset=\"utf-8\"></head><body>" + samplePaperHtml(questions, layout)
                + "</body></html>");
    }
    office::WordDoc d = office::WordDoc::open(htmlPath);
    try {
        d.saveAsWord97(path);
    } catch (...) {
        // A failed save still closes the document and deletes the page, then passes the same
        // exception on.
        d.close();
        QFile::remove(htmlPath);
        throw;
    }
    d.close();
    QFile::remove(htmlPath);
}

} // namespace quor::bench
