#pragma once
// "试卷结构": the paper under manual assembly as a tree, one node per big question with its
// questions below, and questions outside the big questions (above the first) under a node of their
// own. A pick tells the main window's add-to-paper command where the next question goes
// (CurBigQuestion, SelDaTi); the context menu of a question takes it out of the paper after asking.
// A right click acts on the node under the pointer, which it selects first.
//
// One window at a time (instance()); modeless, on top, at the screen's right edge. Opening another
// bank closes it.
#include <QString>
#include <QWidget>

class QAction;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace quor {

struct OpenBank;
struct OpenPaper;

// The node of the questions whose 大题号 is outside the paper's big questions, and its tag.
inline const QString kOtherQuestionsNode = QStringLiteral("其它");
inline constexpr int kOtherQuestionsTag = -1;

class FormSJXX : public QWidget {
    Q_OBJECT
public:
    // The program's structure window, made on first use (hidden).
    static FormSJXX& instance(OpenBank& bank, OpenPaper& paper);
    // True while the window exists.
    static bool exists();
    // Closes the window when it exists; the next instance() makes a new one.
    static void closeInstance();

    explicit FormSJXX(OpenBank& bank, OpenPaper& paper, QWidget* parent = nullptr);
    ~FormSJXX() override;

    // Rebuilds the tree and the caption from SDZJPaper, BigQuestions and BigQuestionCount.
    void ShowSJXX();

    // The position in SDZJPaper of the question picked last; -1 for none or a big question.
    int SelDaTi = -1;

    QTreeWidget* TreeView1 = nullptr;
    QMenu* mTreeE = nullptr;
    QAction* mDel = nullptr; // 删除题目

    // What a mouse release over the tree does (button 1 left, 2 right) at a viewport position.
    void TreeView1_MouseUp(int button, const QPoint& pos);
    void mDel_Click();

    // The node text of a big question without its count ("第三大题" when it has no name).
    QString BigNodeName(int i) const;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    OpenBank& m_bank;
    OpenPaper& m_paper;
    int m_bankCallback = 0;
    int m_delPosition = 0; // SDZJPaper position of the question the menu was opened on
};

} // namespace quor
