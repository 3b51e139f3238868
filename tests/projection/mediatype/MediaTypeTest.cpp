/*
 * Checks how the text stored as a media's type is normalized, sorted into a MediaKind and judged
 * valid. The table test gives each stored text to normalizedMediaType and to mediaKind separately,
 * so a row fixes both results. The second test calls isValidMediaType directly, which expects text
 * that is already normalized.
 */
#include "projection/store/MediaType.h"

#include <gtest/gtest.h>

using namespace quor::qvty;

TEST(MediaType, StoredTypesTable)
{
    struct Case {
        const char* stored;
        const char* normalized;
        MediaKind kind;
    };
    // Normalizing lowers the case and drops one leading dot: ".Mp4" gives "mp4", but "..mp3" keeps
    // a dot and is refused. Empty text is None while "." is Refused, although both normalize to
    // nothing, so the kind cannot be told from the normalized text alone.
    const Case cases[] = {
        {"", "", MediaKind::None},
        {"mp3", "mp3", MediaKind::AudioVideo},
        {"WAV", "wav", MediaKind::AudioVideo},
        {".Mp4", "mp4", MediaKind::AudioVideo},
        {"3gp", "3gp", MediaKind::AudioVideo},
        {".PNG", "png", MediaKind::Picture},
        {"tiff", "tiff", MediaKind::Picture},
        {"docx", "docx", MediaKind::Document},
        {"TXT", "txt", MediaKind::Document},
        // No Flash player, and nothing executable.
        {"SWF", "swf", MediaKind::Refused},
        {"swf", "swf", MediaKind::Refused},
        {"exe", "exe", MediaKind::Refused},
        {"desktop", "desktop", MediaKind::Refused},
        {"sh", "sh", MediaKind::Refused},
        // The whole stored text is the type: "a.b.mp3" is not an mp3.
        {"a.b.mp3", "a.b.mp3", MediaKind::Refused},
        {"../x", "./x", MediaKind::Refused},
        {"..mp3", ".mp3", MediaKind::Refused},
        {".", "", MediaKind::Refused},
        {"mp3 ", "mp3 ", MediaKind::Refused},
        {"mp/3", "mp/3", MediaKind::Refused},
        {"abcdefghijk", "abcdefghijk", MediaKind::Refused},
        {"ｍｐ３", "ｍｐ３", MediaKind::Refused},
    };
    for (const Case& c : cases) {
        const QString stored = QString::fromUtf8(c.stored);
        EXPECT_EQ(normalizedMediaType(stored), QString::fromUtf8(c.normalized)) << c.stored;
        EXPECT_EQ(mediaKind(stored), c.kind) << c.stored;
    }
}

TEST(MediaType, ValidTypeIsOneToTenLettersOrDigits)
{
    EXPECT_TRUE(isValidMediaType(QStringLiteral("a")));
    EXPECT_TRUE(isValidMediaType(QStringLiteral("abcdefghi0")));
    EXPECT_FALSE(isValidMediaType(QStringLiteral("abcdefghi01")));
    EXPECT_FALSE(isValidMediaType(QString()));
    EXPECT_FALSE(isValidMediaType(QStringLiteral("MP3"))); // not normalized
    EXPECT_FALSE(isValidMediaType(QStringLiteral("m-p")));
    // A letter outside ASCII does not count, though Qt's own letter test would accept it.
    EXPECT_FALSE(isValidMediaType(QStringLiteral("é")));
}
