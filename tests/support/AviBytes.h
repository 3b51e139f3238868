/*
 * Builds the file in memory from the inside out: each body is complete before chunk() writes its
 * size, so no size is patched later. One loop fills both movi and idx1, which keeps the index in
 * step with the frames.
 */
#pragma once
// A small video as AVI bytes, for documents that carry a video as media. Header-only.
#include <QByteArray>
#include <QtEndian>

namespace quor::test {

// An uncompressed AVI (24-bit DIB frames) of frames frames of w x h pixels at 10 frames a second.
inline QByteArray aviBytes(int w, int h, int frames)
{
    auto u32 = [](QByteArray& out, quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    };
    auto u16 = [](QByteArray& out, quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        out.append(b, 2);
    };
    auto chunk = [&](const char* id, const QByteArray& body) {
        QByteArray out(id, 4);
        u32(out, quint32(body.size()));
        out += body;
        // The pad byte keeps the next chunk on an even offset and is left out of the size above.
        if (body.size() % 2)
            out.append('\0');
        return out;
    };
    auto list = [&](const char* type, const QByteArray& body) { return chunk("LIST", QByteArray(type, 4) + body); };
    // Rows are padded to a multiple of four bytes: w = 5 has 15 bytes of pixels and a stride of
    // 16.
    const int stride = (w * 3 + 3) & ~3;
    const int frameBytes = stride * h;

    QByteArray avih;
    // 100000 microseconds a frame is 10 frames a second; flag 0x10 announces the idx1 index.
    for (quint32 v : {100000u, quint32(frameBytes * 10), 0u, 0x10u, quint32(frames), 0u, 1u, quint32(frameBytes),
                      quint32(w), quint32(h), 0u, 0u, 0u, 0u})
        u32(avih, v);
    QByteArray strh("vidsDIB ", 8);
    for (quint32 v : {0u, 0u, 0u, 1u, 10u, 0u, quint32(frames), quint32(frameBytes), 0xFFFFFFFFu, 0u})
        u32(strh, v);
    for (quint16 v : {quint16(0), quint16(0), quint16(w), quint16(h)})
        u16(strh, v);
    QByteArray strf;
    u32(strf, 40);
    u32(strf, quint32(w));
    // A positive height means rows run bottom up, so y = 0 below is the lowest line.
    u32(strf, quint32(h));
    u16(strf, 1);
    u16(strf, 24);
    u32(strf, 0);
    u32(strf, quint32(frameBytes));
    u32(strf, 2835);
    u32(strf, 2835);
    u32(strf, 0);
    u32(strf, 0);
    const QByteArray hdrl = list("hdrl", chunk("avih", avih) + list("strl", chunk("strh", strh) + chunk("strf", strf)));

    QByteArray movi("movi", 4);
    QByteArray idx1;
    for (int f = 0; f < frames; ++f) {
        QByteArray pixels(frameBytes, '\0');
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                char* p = pixels.data() + y * stride + x * 3;
                p[0] = char(x * 255 / w); // blue
                // Green tells frames apart: with 5 frames it rises by 51 each.
                p[1] = char(f * 255 / frames);
                p[2] = char(y * 255 / h);
            }
        idx1.append("00db", 4);
        u32(idx1, 0x10); // key frame
        // Taken before the frame is appended and counted from the movi tag: 4 for the first frame,
        // 12 + frameBytes for the second.
        u32(idx1, quint32(movi.size()));
        u32(idx1, quint32(frameBytes));
        movi += chunk("00db", pixels);
    }
    const QByteArray body = QByteArray("AVI ", 4) + hdrl + chunk("LIST", movi) + chunk("idx1", idx1);
    return chunk("RIFF", body);
}

} // namespace quor::test
