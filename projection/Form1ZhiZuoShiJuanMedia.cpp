// The editor's media commands: the current question handed to EditorMedia, the indicators refreshed.
#include "projection/Form1ZhiZuoShiJuan.h"

#include "projection/MediaPlay.h"
#include "projection/ShowState.h"
#include "projection/wptPKG.h"

namespace quor::show {

// Describes the current question to AddMedia and RemoveMedia, and plays its media by number. The
// target carries the number, the id and a storeFirst callback that saves a list-only question
// through Command15_Click and then rereads its id, 0 meaning that saving failed. Adding and
// removing need an open, writable document; playing needs only a stored question.
MediaTarget Form1ZhiZuoShiJuan::mediaTarget()
{
    MediaTarget t;
    t.xh = m_curRow >= 1 ? CurXH : 0;
    t.id = rowId(m_curRow);
    // A question of the list only is stored before media can belong to it.
    t.storeFirst = [this]() -> qint64 { return Command15_Click() ? rowId(m_curRow) : 0; };
    return t;
}

void Form1ZhiZuoShiJuan::addMedia(qvty::Side side)
{
    if (!documentOpen() || DocReadOnly)
        return;
    const MediaTarget t = mediaTarget();
    // The id is read from the grid again, since t.id was taken before storeFirst could give the
    // row one.
    if (AddMedia(*DocCn, t, side, chooseMediaFile, this))
        ShowMediaState(MediaState(*DocCn, rowId(m_curRow)));
}

void Form1ZhiZuoShiJuan::removeMedia(qvty::Side side)
{
    if (!documentOpen() || DocReadOnly)
        return;
    if (RemoveMedia(*DocCn, mediaTarget(), side, this))
        ShowMediaState(MediaState(*DocCn, rowId(m_curRow)));
}

void Form1ZhiZuoShiJuan::mfTimuMedia_Click() { addMedia(qvty::Side::Question); }
void Form1ZhiZuoShiJuan::mfDaAnMedia_Click() { addMedia(qvty::Side::Answer); }
void Form1ZhiZuoShiJuan::Msctmmt_Click() { removeMedia(qvty::Side::Question); }
void Form1ZhiZuoShiJuan::Mscdamt_Click() { removeMedia(qvty::Side::Answer); }

void Form1ZhiZuoShiJuan::Mptm_Click()
{
    // A question without an id has no stored media to play, so nothing happens for it.
    if (documentOpen() && rowId(m_curRow) > 0)
        PlayMedia(*DocCn, QStringLiteral("tm"), CurXH);
}

void Form1ZhiZuoShiJuan::MpDA_Click()
{
    if (documentOpen() && rowId(m_curRow) > 0)
        PlayMedia(*DocCn, QStringLiteral("da"), CurXH);
}

} // namespace quor::show
