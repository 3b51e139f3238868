#pragma once
// A small picture as PNG bytes, for documents that carry a picture as media. Header-only.
#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace quor::test {

// A w x h PNG of one colour.
inline QByteArray pngBytes(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

} // namespace quor::test
