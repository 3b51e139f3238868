#pragma once
// What may be done with a media file attached to a question, decided from its stored type alone.
// The type becomes part of a temporary file's name, so it is checked before any file is written.
#include <QString>

namespace quor::qvty {

enum class MediaKind {
    None,        // nothing attached (empty type)
    Refused,     // a malformed type, or one nothing here may open ("swf", programs, ...)
    AudioVideo,  // played in the media window
    Picture,     // shown in the media window
    Document,    // handed read-only to the desktop's viewer
};

// The stored type made canonical: lower-cased, one leading "." dropped. The result
// is a valid type only when it matches [a-z0-9]{1,10}; see isValidMediaType.
QString normalizedMediaType(const QString& stored);

// True when type (already normalized) is 1 to 10 characters of a-z and 0-9.
bool isValidMediaType(const QString& type);

// The kind for a stored type (normalized here). An empty stored type is None; an invalid or unknown one
// is Refused.
MediaKind mediaKind(const QString& stored);

} // namespace quor::qvty
