#pragma once
// The automatic assembly window over a fresh bank: questions added by hand, a paper of slots made as
// the set-up dialog hands it over, the window opened on it with its modal windows replaced.
#include "../logic/AssemblyBank.h"
#include "assembly/AutoCells.h"
#include "assembly/AutoCondition.h"
#include "assembly/FormZDZJ.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Twips.h"
#include "support/ProgramBank.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTest>

namespace quor::test {

// One question row of timu; empty texts stay Null.
struct Q {
    qint64 id;
    const char* type = "";
    const char* text = "";
    const char* level = "";
    const char* points = "";
    const char* edition = "";
    const char* chapter = "";
    const char* section = "";
    const char* lastUse = "";
    int uses = -1; // -1 Null
};

// One big question of a paper: its slot count and the 题型 text of its slots.
struct Big {
    int count;
    const char* types = "";
};

class AutoWindow : public AssemblyBank {
protected:
    void SetUp() override
    {
        AssemblyBank::SetUp();
        SetAssemblyClock([] { return QDate(2024, 5, 10); });
    }
    void TearDown() override
    {
        if (FormZDZJ::exists())
            delete &FormZDZJ::instance(ProgramBank(), ProgramPaper());
        SetAssemblyClock({});
        AssemblyBank::TearDown();
    }

    static QVariant textOrNull(const char* s)
    {
        return *s ? QVariant(QString::fromUtf8(s)) : QVariant();
    }
    static void add(const Q& q)
    {
        exec(QStringLiteral("insert into timu (库编号, 题型, 题目文本, 难度, 知识点, 教材版本, 章, 节, 最后引用, 引用次数) "
                            "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {q.id, textOrNull(q.type), textOrNull(q.text), textOrNull(q.level), textOrNull(q.points),
              textOrNull(q.edition), textOrNull(q.chapter), textOrNull(q.section), textOrNull(q.lastUse),
              q.uses < 0 ? QVariant() : QVariant(q.uses)});
    }

    // ZDZJPaper as the hand-over leaves it: big question b named "第b题" with note "说明b", the
    // default format with "、" behind the numerals and numbering through the paper.
    static void makePaper(std::initializer_list<Big> list, const QString& name = QStringLiteral("自动卷"))
    {
        const std::vector<Big> bigs(list);
        PaperItem header = DefaultPaperHeader();
        header.bigSep = QStringLiteral("、");
        header.continuity = 1;
        header.name = name;
        Paper paper{header};
        for (int b = 1; b <= int(bigs.size()); ++b)
            for (int k = 0; k < bigs[size_t(b - 1)].count; ++k) {
                PaperItem slot;
                slot.bigNo = qint16(b);
                slot.seqText = GetXuHao(b, header);
                slot.name = QStringLiteral("第%1题").arg(b);
                slot.note = QStringLiteral("说明%1").arg(b);
                slot.extraText = QString::fromUtf8(bigs[size_t(b - 1)].types);
                slot.smallNo = qint16(paper.size());
                paper.push_back(slot);
            }
        paper[0].bigNo = qint16(paper.size() - 1);
        ProgramPaper().ZDZJPaper = paper;
    }

    // The window as the hand-over shows it.
    FormZDZJ& open()
    {
        FormZDZJ& w = FormZDZJ::instance(ProgramBank(), ProgramPaper());
        w.GeneratePaper = [](Paper&) { ADD_FAILURE() << "no paper is generated here"; };
        w.ShowWidthDialog = [](QWidget*) {};
        w.ShowSJGS();
        w.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        return w;
    }

    static void setCells(FormZDZJ& w, int row, const SlotCells& c)
    {
        const QString texts[] = {c.type, c.range, c.examType, c.difficulty, c.points};
        for (int j = 0; j < 5; ++j)
            w.MSFlexGrid1->setTextMatrix(row, ZdzjType + j, texts[j]);
    }

    // Mouse on a grid cell (row 0: the header), as the user presses, releases or moves it.
    static void mouse(FormZDZJ& w, QEvent::Type type, int row, int col, Qt::MouseButton b = Qt::LeftButton)
    {
        QTableView* view = w.MSFlexGrid1->view();
        QWidget* target = view->viewport();
        QPoint at;
        if (row == 0) {
            QHeaderView* header = view->horizontalHeader();
            target = header->viewport();
            at = QPoint(header->sectionViewportPosition(col) + 5, header->height() / 2);
        } else {
            at = view->visualRect(view->model()->index(row - 1, col)).center();
        }
        if (type == QEvent::MouseButtonPress)
            QTest::mousePress(target, b, Qt::NoModifier, at);
        else if (type == QEvent::MouseButtonRelease)
            QTest::mouseRelease(target, b, Qt::NoModifier, at);
        else
            QTest::mouseMove(target, at);
    }
    // A press on one cell and a release on another (a drag over the rows between).
    static void pressRelease(FormZDZJ& w, int downRow, int downCol, int upRow, int upCol)
    {
        mouse(w, QEvent::MouseButtonPress, downRow, downCol);
        mouse(w, QEvent::MouseButtonRelease, upRow, upCol);
    }
};

} // namespace quor::test
