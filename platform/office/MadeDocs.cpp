#include "platform/office/MadeDocs.h"

#include "platform/office/HeldEdits.h"
#include "platform/office/OfficeApp.h"
#include "platform/office/WordDoc.h"

#include <algorithm>
#include <exception>
#include <vector>

namespace quor::office {

namespace {

struct Made {
    WordDoc doc;
    QString what;
    QString name; // kept: once the office is gone nothing can be read of the document
};

std::vector<Made>& made()
{
    // Never destroyed: no handle of the office is released after its bridge at the program's end.
    static auto* all = new std::vector<Made>;
    return *all;
}

QString lostAtEnd()
{
    QStringList named;
    for (const Made& m : made()) {
        // One of an office that still answers (started since) went nowhere.
        if (!m.doc.answers() && m.doc.heldUnsaved())
            named << m.what + QStringLiteral("“") + m.name + QStringLiteral("”");
    }
    return madeDocsLost(named);
}

// Closed by the teacher, or gone with an office: its name is free again.
void forgetGone()
{
    std::erase_if(made(), [](const Made& m) { return !m.doc.answers(); });
}

bool taken(const QString& name)
{
    return std::any_of(made().begin(), made().end(), [&](const Made& m) { return m.name == name; });
}

} // namespace

QString madeDocsLost(const QStringList& named)
{
    if (named.isEmpty())
        return {};
    return kOfficeGoneText + QStringLiteral("，") + named.join(QStringLiteral("、"))
        + QStringLiteral("尚未保存，已丢失。");
}

QString madeOnScreen(WordDoc doc, const QString& what)
{
    static const bool heard = [] {
        auto* held = new HeldEdits(nullptr, [] { return lostAtEnd(); });
        // Told once: what went with that office is forgotten after its end.
        OfficeApp::instance().onEnded(held, [] { forgetGone(); });
        return true;
    }();
    (void)heard;
    forgetGone();
    if (!doc.isVisible())
        return {};
    const quint64 id = doc.documentId();
    for (const Made& m : made()) {
        if (m.doc.documentId() == id)
            return m.name;
    }
    try {
        const QString title = doc.title();
        QString name = title;
        for (int k = 2; taken(name); ++k)
            name = title + QStringLiteral("（%1）").arg(k);
        if (name != title)
            doc.setTitle(name);
        // Counted from here: the office notes while it holds changes not saved, so its end can tell.
        doc.editCount();
        made().push_back({doc, what, name});
        return name;
    } catch (const std::exception&) {
        return {}; // its office went meanwhile: it was never on screen for the end to name
    }
}

} // namespace quor::office
