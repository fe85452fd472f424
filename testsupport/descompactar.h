#pragma once
// gzip (RFC 1952) decompression for the stand-ins of the tax authority, which read compressed
// payloads on their own rather than with the engine's code they judge. Empty for a broken stream.
// And the other way, for the tests and benchmarks that make the authority's compressed documents.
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

// Compressed at the best level with the window bits given, as zlib takes them (31: gzip, 15: a
// zlib stream, -15: raw deflate).
inline QByteArray comprimir(const QByteArray& entrada, int janela = 31)
{
    z_stream z {};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, janela, 8, Z_DEFAULT_STRATEGY);
    QByteArray saida(static_cast<qsizetype>(deflateBound(&z, uLong(entrada.size()))), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(entrada.constData()));
    z.avail_in = uInt(entrada.size());
    z.next_out = reinterpret_cast<Bytef*>(saida.data());
    z.avail_out = uInt(saida.size());
    deflate(&z, Z_FINISH);
    saida.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return saida;
}

} // namespace quorel::teste
