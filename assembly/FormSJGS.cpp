/*
 * Edits the numbering and layout fields of a paper's format record through drop-down boxes, with a
 * sample text that follows each choice. The constructor copies element 0 of the paper into a
 * working record, sets the boxes from it and draws the sample. From then on data flows the other
 * way: a choice sends the boxes into the working record, and the sample is built from that. The
 * paper itself changes only when the confirm button copies the seven format fields back; the
 * cancel button drops the working record.
 */
#include "assembly/FormSJGS.h"

#include "core/bank/MdlSYS.h"
#include "core/bank/ProgramState.h"
#include "platform/ui/ErrorScope.h"

#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quor {

namespace {

const QString kUnit = QStringLiteral("/FormSJGS");
const QString kNoTemplate = QStringLiteral("不使用模板");
const QString kBrackets = QStringLiteral("(题号)");
const QString kCrLf = QStringLiteral("\r\n");

// Builds a list without free text that starts with no choice: the placeholder shows only while the
// index is -1. For numbered fields an item's position is the stored number minus 1, so reordering
// the items would change what existing papers mean.
QComboBox* box(const QStringList& items)
{
    auto* c = new QComboBox;
    c->setEditable(false);
    c->setPlaceholderText(QStringLiteral("选择题号格式"));
    c->addItems(items);
    c->setCurrentIndex(-1);
    return c;
}

// Item number n (from 1) of a box; no choice for a number outside its items.
void selectNumber(QComboBox* c, int n)
{
    // With 3 items, n = 3 selects index 2, while n = 0 or n = 4 gives -1, which readBoxes later
    // takes as "keep the stored value".
    c->setCurrentIndex(n >= 1 && n <= c->count() ? n - 1 : -1);
}

} // namespace

int FormSJGS::showModal(QWidget* parent, Paper& paper)
{
    // The dialog lives on the stack for the length of exec, so its working record ends with the
    // call and only what Command1_Click wrote to the paper remains.
    FormSJGS dialog(paper, parent);
    return dialog.exec();
}

FormSJGS::FormSJGS(Paper& paper, QWidget* parent) : QDialog(parent), m_paper(paper)
{
    setObjectName(QStringLiteral("FormSJGS"));
    setWindowTitle(QStringLiteral("试卷格式"));
    Combo1 = box({QStringLiteral("一、二、三…"), QStringLiteral("Ⅰ、Ⅱ、Ⅲ…"), QStringLiteral("卷Ⅰ、卷Ⅱ(不使用大题号)")});
    Combo2 = box({QStringLiteral("."), QStringLiteral("、")});
    Combo3 = box({QStringLiteral("."), QStringLiteral("、"), kBrackets});
    Combo4 = box({QStringLiteral("全卷题号连续"), QStringLiteral("大题内题号连续")});
    Combo5 = box({QStringLiteral("每题后面显示"), QStringLiteral("试卷后面显示")});
    Combo6 = box({});
    Text1 = new QPlainTextEdit;
    Text1->setReadOnly(true);
    Command1 = new QPushButton(QStringLiteral("确定"));
    Command2 = new QPushButton(QStringLiteral("退出"));

    auto* frame1 = new QGroupBox(QStringLiteral("试卷参数"));
    auto* form = new QFormLayout(frame1);
    form->addRow(QStringLiteral("大题序号"), Combo1);
    form->addRow(QStringLiteral("大题格式"), Combo2);
    form->addRow(QStringLiteral("小题格式"), Combo3);
    form->addRow(QStringLiteral("题号连续"), Combo4);
    form->addRow(QStringLiteral("答案显示"), Combo5);
    form->addRow(QStringLiteral("试卷模板"), Combo6);
    auto* frame2 = new QGroupBox(QStringLiteral("效果演示"));
    auto* sample = new QVBoxLayout(frame2);
    sample->addWidget(Text1);
    Text1->setMinimumSize(220, 260);
    auto* frames = new QHBoxLayout;
    frames->addWidget(frame1);
    frames->addWidget(frame2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    auto* top = new QVBoxLayout(this);
    top->addLayout(frames);
    top->addLayout(buttons);

    // The activated signal comes only from a user's choice, not from setCurrentIndex, so filling
    // the boxes in init does not set off a redraw for each of them.
    for (QComboBox* c : {Combo1, Combo2, Combo3, Combo4, Combo5, Combo6})
        connect(c, &QComboBox::activated, this, [this] { ShowShiLi(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });

    QString pic;
    LoadBjPic(pic, this);
    // An empty paper leaves the working record at its defaults; the boxes and the sample still
    // work, but there is no element to write back to.
    if (!m_paper.empty())
        m_work = m_paper[0];
    init();
    ShowShiLi();
}

void FormSJGS::init()
{
    // While this flag is false ShowShiLi returns at once, so half-filled boxes can't be read back
    // into the working record.
    m_filled = false;
    selectNumber(Combo1, m_work.bigStyle);
    Combo2->setCurrentIndex(Combo2->findText(m_work.bigSep));
    // A left bracket alone decides for the third item. Otherwise the text behind the number is
    // looked up, and findText gives -1 when it is not among the items.
    Combo3->setCurrentIndex(m_work.smallLeft.isEmpty() ? Combo3->findText(m_work.smallRight) : 2);
    selectNumber(Combo4, m_work.continuity);
    selectNumber(Combo5, m_work.answerPlace);
    Combo6->clear();
    Combo6->addItem(kNoTemplate);
    // A name met again in a later folder is offered once: generation takes the first folder's.
    QStringList offered;
    for (const QString& folder : TemplateFolders()) {
        for (const QString& file : QDir(folder).entryList(QDir::Files, QDir::Name)) {
            const QString ext = file.section(u'.', -1).toLower();
            // The dot test matters because section returns the whole name when there is no dot: a
            // file called just "doc" would otherwise pass as a template. For "a.b.docx" the last
            // section is "docx".
            if (file.contains(u'.') && (ext == QLatin1String("doc") || ext == QLatin1String("docx"))
                && !offered.contains(file, Qt::CaseInsensitive))
                offered << file;
        }
    }
    Combo6->addItems(offered);
    // A stored template that is no longer in the folders gives -1, not 0, so confirming keeps its
    // name instead of clearing it. This lookup is case-sensitive, unlike the duplicate check
    // above.
    Combo6->setCurrentIndex(m_work.templateName.isEmpty() ? 0 : Combo6->findText(m_work.templateName));
    m_filled = true;
}

void FormSJGS::readBoxes()
{
    if (Combo1->currentIndex() >= 0)
        m_work.bigStyle = qint16(Combo1->currentIndex() + 1);
    if (Combo2->currentIndex() >= 0)
        m_work.bigSep = Combo2->currentText();
    // The bracket item is tested by position and first, since its caption is a description and
    // must not be stored as the text behind the number.
    if (Combo3->currentIndex() == 2) {
        m_work.smallLeft = QStringLiteral("(");
        m_work.smallRight = QStringLiteral(")");
    } else if (Combo3->currentIndex() >= 0) {
        m_work.smallLeft.clear();
        m_work.smallRight = Combo3->currentText();
    }
    if (Combo4->currentIndex() >= 0)
        m_work.continuity = qint16(Combo4->currentIndex() + 1);
    if (Combo5->currentIndex() >= 0)
        m_work.answerPlace = qint16(Combo5->currentIndex() + 1);
    // Index 0 means no template and is stored as an empty name; -1 matches neither branch and
    // leaves the name alone.
    if (Combo6->currentIndex() == 0)
        m_work.templateName.clear();
    else if (Combo6->currentIndex() > 0)
        m_work.templateName = Combo6->currentText();
}

// Builds paper and answers side by side, so that answers placed at the end repeat the same
// headings and labels as the questions. An answerPlace other than 1 or 2 gives a sample without
// answers.
QString FormSJGS::ShiLiText(const PaperItem& f)
{
    QString paper, answers;
    int n = 0;
    for (int i = 1; i <= 2; ++i) {
        QString h;
        // Style 3 writes a part title indented by 13 spaces and uses no separator; in the other
        // styles the separator is added only when GetXuHao returns a numeral.
        if (f.bigStyle == 3) {
            h = QString(13, u' ') + QStringLiteral("第") + RomanNumerals[size_t(i)] + QStringLiteral("卷");
        } else {
            h = GetXuHao(i, f);
            if (!h.isEmpty())
                h += f.bigSep;
        }
        paper += h + kCrLf;
        answers += h + kCrLf;
        for (int j = 1; j <= 2; ++j) {
            ++n;
            // n runs through the whole paper and j restarts in each big question: continuity 1
            // gives 1, 2, 3, 4, any other value gives 1, 2, 1, 2.
            const int k = f.continuity == 1 ? n : j;
            const QString label = f.smallLeft.isEmpty() ? QString::number(k) + f.smallRight
                                                        : u'(' + QString::number(k) + u')';
            paper += QStringLiteral("  ") + label + QStringLiteral("…") + kCrLf;
            if (f.answerPlace == 1)
                paper += QStringLiteral("答案：…") + kCrLf;
            else if (f.answerPlace == 2)
                answers += QStringLiteral("  ") + label + QStringLiteral("…") + kCrLf;
        }
    }
    if (f.answerPlace == 2)
        paper += kCrLf + QStringLiteral("参考答案：") + kCrLf + answers;
    return paper;
}

void FormSJGS::ShowShiLi()
{
    if (!m_filled)
        return;
    ui::ErrorScope::run(QStringLiteral("Private Sub ShowShiLi()") + kUnit, [&] {
        readBoxes();
        QString text = ShiLiText(m_work);
        // ShiLiText ends its lines with CR LF; the text box gets a copy with plain line feeds.
        Text1->setPlainText(text.replace(kCrLf, QStringLiteral("\n")));
    });
}

void FormSJGS::Command1_Click()
{
    ui::ErrorScope::run(QStringLiteral("Private Sub Command1_Click()") + kUnit, [&] {
        readBoxes();
        if (!m_paper.empty()) {
            // Element 0 is looked up at the click, not kept from the opening. Only the format
            // fields are copied: assigning the whole working record would also put back the other
            // fields as they were when the dialog opened.
            PaperItem& target = m_paper[0];
            target.bigStyle = m_work.bigStyle;
            target.bigSep = m_work.bigSep;
            target.continuity = m_work.continuity;
            target.smallLeft = m_work.smallLeft;
            target.smallRight = m_work.smallRight;
            target.answerPlace = m_work.answerPlace;
            target.templateName = m_work.templateName;
        }
        // Accepts even for an empty paper, where nothing was written, so the result alone doesn't
        // prove a change.
        accept();
    });
}

void FormSJGS::Command2_Click()
{
    reject();
}

} // namespace quor
