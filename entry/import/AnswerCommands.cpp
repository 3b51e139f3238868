/*
 * Converts an answer key selected in a document pane into a numbered list, in place. A handler
 * passes its own name and a split converter to tableCommand or textCommand, which read the
 * selection, run the converter inside ErrorScope and then either show its message or write its
 * text back. zKongGe_Click needs no converter and replaces directly in the selection.
 * addAnswerCommands ties the handlers to menu items.
 */
#include "entry/import/AnswerCommands.h"
#include "entry/split/AnswerConvert.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/MessageBoxes.h"

#include <QAction>
#include <QMenu>

namespace quor::entry {

namespace {

QString procedure(const char* handler, const QString& form)
{
    return QStringLiteral("Private Sub %1/%2").arg(QLatin1String(handler), form);
}

// OK: check the key first (nothing is written).
bool askIncomplete(const QString& title, const QString& prompt)
{
    return ui::MsgBox(prompt, ui::Buttons::OkCancel, ui::Icon::None, title) == ui::Answer::Ok;
}

void tableCommand(office::DocPane& pane, const QString& proc,
                  split::Conversion (*convert)(const split::TextGrid&))
{
    ui::ErrorScope::run(proc, [&] {
        const QList<office::TextGrid> tables = pane.selectedTables();
        if (tables.isEmpty())
            return; // no table: nothing, and no word about it
        // Only the first selected table is converted. A message means there is no text to write,
        // so the table stays as it is.
        const split::Conversion c = convert(tables.first());
        if (!c.message.isEmpty()) {
            ui::MsgBox(c.message);
            return;
        }
        pane.replaceSelectedTable(c.text);
    });
}

void textCommand(office::DocPane& pane, const QString& proc,
                 split::Conversion (*convert)(const QString&, const split::AskIncomplete&))
{
    ui::ErrorScope::run(proc, [&] {
        // The converter may call askIncomplete while it runs, so the question comes before
        // anything is written. If the user answers OK, message and text both come back empty and
        // the selection is left alone.
        const split::Conversion c = convert(pane.selectionText(), askIncomplete);
        if (!c.message.isEmpty())
            ui::MsgBox(c.message);
        else if (!c.text.isEmpty())
            pane.replaceSelection(c.text);
    });
}

} // namespace

void zBiaoGeShangXia_Click(office::DocPane& pane, const QString& form)
{
    tableCommand(pane, procedure("zBiaoGeShangXia_Click", form), split::tableUpDown);
}

void zBiaoGeZuoYou_Click(office::DocPane& pane, const QString& form)
{
    tableCommand(pane, procedure("zBiaoGeZuoYou_Click", form), split::tableLeftRight);
}

void z15ABBCD_Click(office::DocPane& pane, const QString& form)
{
    textCommand(pane, procedure("z15ABBCD_Click", form), split::GetABCD);
}

void zHunhe_Click(office::DocPane& pane, const QString& form)
{
    textCommand(pane, procedure("zHunhe_Click", form), split::GetHunHeDaAn);
}

void zKongGe_Click(office::DocPane& pane, const QString& form)
{
    ui::ErrorScope::run(procedure("zKongGe_Click", form), [&] {
        // "^p" is Word's replacement code for a paragraph mark. Here two half-width spaces make a
        // separator and a single one does not match; in the next step one full-width space is
        // enough.
        pane.replaceInSelection(QStringLiteral("  "), QStringLiteral("^p"));
        pane.replaceInSelection(QString(QChar(0x3000)), QStringLiteral("^p"));
    });
}

void addAnswerCommands(QMenu* menu, std::function<office::DocPane&()> pane, const QString& form, AnswerActions out)
{
    const auto add = [&](QAction*& action, const QString& text, void (*command)(office::DocPane&, const QString&)) {
        action = menu->addAction(text);
        // pane is copied and called only when the action fires, so the command works on the pane
        // of that moment. With the action as context, the connection ends with it.
        QObject::connect(action, &QAction::triggered, action, [pane, form, command] { command(pane(), form); });
    };
    add(out.zBiaoGeShangXia, QStringLiteral("选择题 表格上行题号下行答案"), zBiaoGeShangXia_Click);
    add(out.zBiaoGeZuoYou, QStringLiteral("选择题 表格左列题号右列答案"), zBiaoGeZuoYou_Click);
    add(out.z15ABBCD, QStringLiteral("选择题 1-5ABBCD"), z15ABBCD_Click);
    add(out.zHunhe, QStringLiteral("选择题 混合型(1.A2.B)"), zHunhe_Click);
    add(out.zKongGe, QStringLiteral("两空格分隔"), zKongGe_Click);
}

} // namespace quor::entry
