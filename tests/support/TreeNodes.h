#pragma once
// Finding and reading the nodes of a tree widget by their texts. Header-only.
#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItem>

namespace quor::test {

// The node reached by following texts from the top level (the first match at each level);
// nullptr when a text is not found.
inline QTreeWidgetItem* findNode(const QTreeWidget* tree, const QStringList& path)
{
    QTreeWidgetItem* n = nullptr;
    for (const QString& text : path) {
        QTreeWidgetItem* found = nullptr;
        const int count = n ? n->childCount() : tree->topLevelItemCount();
        for (int i = 0; i < count && !found; ++i) {
            QTreeWidgetItem* c = n ? n->child(i) : tree->topLevelItem(i);
            if (c->text(0) == text)
                found = c;
        }
        if (!found)
            return nullptr;
        n = found;
    }
    return n;
}

// Texts of a node's children, in order.
inline QStringList childTexts(const QTreeWidgetItem* node)
{
    QStringList out;
    for (int i = 0; i < node->childCount(); ++i)
        out << node->child(i)->text(0);
    return out;
}

// Texts of the top-level nodes, in order.
inline QStringList topTexts(const QTreeWidget* tree)
{
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        out << tree->topLevelItem(i)->text(0);
    return out;
}

} // namespace quor::test
