#pragma once
// gzip (RFC 1952) decompression for the stand-ins of the tax authority, which read compressed
// payloads on their own rather than with the engine's code they judge. Empty for a broken stream.
#include <QByteArray>

#include <zlib.h>

namespace quorel::teste {

inline QByteArray gunzip(const QByteArray& dados)
{
    z_stream z {};
    if (inflateInit2(&z, 15 + 16) != Z_OK) return {};
    QByteArray saida;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.constData()));
    z.avail_in = static_cast<uInt>(dados.size());
    char buf[16384];
    int r = Z_OK;
    while (r == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buf);
        z.avail_out = sizeof buf;
        r = inflate(&z, Z_NO_FLUSH);
        saida.append(buf, static_cast<qsizetype>(sizeof buf - z.avail_out));
    }
    inflateEnd(&z);
    return r == Z_STREAM_END ? saida : QByteArray();
}

} // namespace quorel::teste
