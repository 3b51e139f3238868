#pragma once
// The paper lists of the paper centre and what changes them: the assembled papers (headers), the
// whole papers grouped by exam type, the search over both by words of their names, and deleting a
// paper or picked rows of one. The data half returns plain lists; the fill functions put them into
// a tree.
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <vector>

class QTreeWidget;

namespace quor {
struct OpenBank;
}

namespace quor::papers {

inline const QString kOtherGroup = QStringLiteral("其它");
inline const QString kMyPapers = QStringLiteral("我的试卷");
inline const QString kWholePapers = QStringLiteral("套卷");
inline const QString kSearchPrompt = QStringLiteral("输入条件，回车搜索");

// One top-level node and its children.
struct TreeGroup {
    QString text;
    bool bold = true;
    bool expanded = false;
    QStringList children;
};

// Names of the assembled papers: their header rows by 出卷时间, newest first, then by 编号.
QStringList PaperHeaders(OpenBank& bank);

// One group per exam type of the list (in 编号 order; the first expanded) with its whole papers,
// newest 考试时间 first; then "其它" (plain, collapsed) with every whole paper whose exam type is
// not in the list, Null and empty text included, when there is one.
std::vector<TreeGroup> WholePaperGroups(OpenBank& bank);

// The search: words are the text split at every single blank; a paper is found when its name holds
// any word literally (an empty word, and so an empty text, finds every paper). Two groups, "我的试卷"
// (assembled papers, each name once, in the bank's Chinese order) and "套卷" (whole papers, newest
// 考试时间 first), both expanded.
std::vector<TreeGroup> FindPapers(OpenBank& bank, const QString& text);

// Rebuilds the tree from the groups (children under each) and scrolls its first node into view.
void FillTree(QTreeWidget* tree, const std::vector<TreeGroup>& groups);
// ShowTreeWD: TreeView1 from PaperHeaders(), one top-level node per paper.
void ShowTreeWD(OpenBank& bank, QTreeWidget* tree);
void ShowTreeTJ(OpenBank& bank, QTreeWidget* tree);
void FindSJ(OpenBank& bank, QTreeWidget* tree, const QString& text);

// Removes an assembled paper: its header and question rows. Returns the rows removed.
int DeleteAssembledPaper(OpenBank& bank, const QString& name);
// Removes the 组卷 rows with these keys (编号), in one transaction, never a header row (库编号 0).
// Returns the rows removed.
int DeletePaperRows(OpenBank& bank, const QList<qint64>& keys);

} // namespace quor::papers
