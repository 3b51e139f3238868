/*
 * Attaches, removes and reports the media of one question. It holds no state: the document, the
 * target row and the file chooser all come in as arguments. Adding checks the question, the chosen
 * file and its type, reads the bytes, stores a new row if there is none yet, and writes the media
 * last, so a refusal or a cancel comes before any write.
 */
#include "projection/EditorMedia.h"

#include "platform/os/Error.h"
#include "platform/os/FileBytes.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/MessageBoxes.h"
#include "projection/MediaPlay.h"
#include "projection/store/MediaType.h"

#include <QFileInfo>

namespace quor::show {

QString MediaTypeOfPath(const QString& path)
{
    // The name only: a "." in a folder's name is no type.
    const QString name = QFileInfo(path).fileName();
    // The last dot decides: "a.b.mp3" gives "mp3", while "clip." and "clip" both give an empty
    // type.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

bool AddMedia(qvty::Document& doc, const MediaTarget& target, qvty::Side side, const MediaFileChooser& choose,
              QWidget* parent)
{
    if (target.xh == 0) {
        ui::MsgBox(kAddMediaNoQuestion);
        return false;
    }
    // An unset chooser counts as a cancel.
    const QString path = choose ? choose(parent, kMediaFilter) : QString();
    if (path.isEmpty())
        return false;
    // What the player could never open is refused here, with the player's own message.
    const QString type = MediaTypeOfPath(path);
    const qvty::MediaKind kind = qvty::mediaKind(type);
    if (kind == qvty::MediaKind::None || kind == qvty::MediaKind::Refused) {
        ui::MsgBox(kNoAssociatedProgram + QStringLiteral("\n\n") + (type.isEmpty() ? path : type));
        return false;
    }
    try {
        // Read before storing the question, so an unreadable file leaves no new row either.
        const QByteArray bytes = ReadWholeFile(path);
        qint64 id = target.id;
        // The media hangs on a stored row, so a question that lives only in the list gets its id
        // first. A 0 from storeFirst ends silently, as its reason was already shown.
        if (id == 0) {
            id = target.storeFirst ? target.storeFirst() : 0;
            if (id == 0)
                return false;
        }
        doc.setMedia(id, side, type, bytes);
    } catch (const Error& e) {
        ui::tellError(e, ui::Icon::Critical);
        return false;
    }
    return true;
}

bool RemoveMedia(qvty::Document& doc, const MediaTarget& target, qvty::Side side, QWidget*)
{
    if (target.xh == 0) {
        ui::MsgBox(kRemoveMediaNoQuestion);
        return false;
    }
    if (target.id == 0)
        return false;
    try {
        doc.removeMedia(target.id, side);
    } catch (const Error& e) {
        ui::tellError(e, ui::Icon::Critical);
        return false;
    }
    return true;
}

qvty::MediaInfo MediaState(const qvty::Document& doc, qint64 id)
{
    // A closed document is not queried; the empty result reads as two empty slots.
    if (id == 0 || !doc.isOpen())
        return {};
    return doc.media(id);
}

} // namespace quor::show
