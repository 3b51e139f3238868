/*
 * Gathers the unsaved work of the living AtQuit objects and settles it with the user before the
 * program ends. The constructor and destructor keep the shared list behind living(); settle walks
 * a copy of it twice, first to collect what the listed callbacks name for a single box, then,
 * after any saving, to put the asked questions.
 */
#include "platform/ui/AtQuit.h"

#include "platform/ui/ErrorScope.h"
#include "platform/ui/MessageBoxes.h"

#include <QPointer>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace quor::ui {

namespace {

std::vector<AtQuit*>& living()
{
    static std::vector<AtQuit*> all;
    return all;
}

} // namespace

QString unsavedPart(const QString& where, const QString& part, qint64 id)
{
    return where + QStringLiteral("中的") + part + QStringLiteral("（库编号 ") + QString::number(id)
        + QStringLiteral("）");
}

QList<Unsaved> unsavedPanes(const QString& where, qint64 id, bool questionEdited, bool answerEdited,
                            const std::function<bool(bool answer)>& save)
{
    QList<Unsaved> out;
    // The entry keeps its own copy of save, so it may be called after this function has returned.
    if (questionEdited)
        out << Unsaved{unsavedPart(where, QStringLiteral("题目"), id), [save] { return save(false); }};
    if (answerEdited)
        out << Unsaved{unsavedPart(where, QStringLiteral("答案"), id), [save] { return save(true); }};
    return out;
}

AtQuit::AtQuit(QObject* owner, std::function<QList<Unsaved>()> listed, std::function<bool()> asked)
    : QObject(owner), m_listed(std::move(listed)), m_asked(std::move(asked))
{
    living().push_back(this);
}

AtQuit::~AtQuit()
{
    // A pointer left behind would dangle at the next settle.
    std::erase(living(), this);
}

bool AtQuit::settle(const QString& procedure)
{
    // Stays false unless the body below reaches its last line, so each early return means that the
    // program keeps running.
    bool ends = false;
    ErrorScope::run(procedure, [&](ErrorScope& s) {
        // A save may make or end windows: each is reached only while it lives.
        const std::vector<QPointer<AtQuit>> all(living().begin(), living().end());
        QList<Unsaved> unsaved;
        for (const QPointer<AtQuit>& q : all) {
            if (q && q->m_listed)
                s.step([&] { unsaved += q->m_listed(); });
        }
        if (!unsaved.isEmpty()) {
            QStringList names;
            for (const Unsaved& u : unsaved)
                names << u.name;
            const Answer a = MsgBox(kUnsavedDocuments + QStringLiteral("\n\n") + names.join(QLatin1Char('\n')),
                                    Buttons::SaveDiscardCancel, Icon::Question, kUnsavedTitle);
            // Any answer but Yes or No counts as a cancel. No skips the saving loop and goes on to
            // the windows' own questions.
            if (a != Answer::Yes && a != Answer::No)
                return;
            // Stops at the first save that does not succeed: of three items with the second
            // cancelled, the first stays saved and the third is not tried.
            for (qsizetype i = 0; a == Answer::Yes && i < unsaved.size(); ++i) {
                bool saved = false;
                if (!s.step([&] { saved = unsaved[i].save(); }) || !saved)
                    return;
            }
        }
        for (const QPointer<AtQuit>& q : all) {
            // A window without a question of its own leaves this true and is passed over.
            bool goesOn = true;
            if (q && q->m_asked && (!s.step([&] { goesOn = q->m_asked(); }) || !goesOn))
                return;
        }
        ends = true;
    });
    return ends;
}

} // namespace quor::ui
