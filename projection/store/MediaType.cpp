/*
 * Sorts a stored media type into a kind by normalizing it, checking its length and characters,
 * then looking it up in three fixed sets. The sets hold lower-case names without a dot, so a
 * lookup is only right on text that went through normalizedMediaType. A type found in none of them
 * is refused.
 */
#include "projection/store/MediaType.h"

#include <QSet>

namespace quor::qvty {

namespace {

const QSet<QString>& audioVideoTypes()
{
    static const QSet<QString> s{"mp3", "wav", "wma", "ogg", "m4a", "aac", "flac", "mp4", "m4v", "avi",
                                 "wmv", "mpg", "mpeg", "mov", "mkv", "webm", "flv", "3gp", "asf"};
    return s;
}

const QSet<QString>& pictureTypes()
{
    static const QSet<QString> s{"jpg", "jpeg", "png", "gif", "bmp", "tif", "tiff", "webp"};
    return s;
}

const QSet<QString>& documentTypes()
{
    static const QSet<QString> s{"pdf", "doc", "docx", "rtf", "odt", "ppt", "pptx",
                                 "pps", "ppsx", "odp", "xls", "xlsx", "ods", "txt"};
    return s;
}

} // namespace

QString normalizedMediaType(const QString& stored)
{
    QString t = stored.toLower();
    // Only one dot goes: ".MP3" becomes "mp3", but "..mp3" becomes ".mp3", which isValidMediaType
    // rejects.
    if (t.startsWith(QLatin1Char('.')))
        t.remove(0, 1);
    return t;
}

bool isValidMediaType(const QString& type)
{
    if (type.isEmpty() || type.size() > 10)
        return false;
    for (QChar c : type) {
        const char16_t u = c.unicode();
        if (!((u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9')))
            return false;
    }
    return true;
}

MediaKind mediaKind(const QString& stored)
{
    // Tested on the raw text, so a lone "." is not None: it normalizes to empty and is Refused.
    if (stored.isEmpty())
        return MediaKind::None;
    const QString t = normalizedMediaType(stored);
    if (!isValidMediaType(t))
        return MediaKind::Refused;
    if (audioVideoTypes().contains(t))
        return MediaKind::AudioVideo;
    if (pictureTypes().contains(t))
        return MediaKind::Picture;
    if (documentTypes().contains(t))
        return MediaKind::Document;
    return MediaKind::Refused;
}

} // namespace quor::qvty
