/*
 * Inflates compressed data in blocks of 16384 bytes and charges each block to a budget before
 * keeping it. decodificarCorpo chooses the path from a response's content coding: plain bodies are
 * compared with the limit directly, while gzip and deflate bodies go through inflarLimitado with a
 * budget whose callback words the refusal. A budget is never reset, so one object handed to
 * several calls bounds their sum. Every refusal or damaged stream leaves by exception, and partial
 * output is dropped.
 */
#include "base/descompactar.h"
#include "base/corpo_resposta.h"

#include <zlib.h>

namespace quorel {

OrcamentoDescompactacao::OrcamentoDescompactacao(qint64 limite, std::function<QString()> recusa)
    : m_limite(limite)
    , m_recusa(std::move(recusa))
{
}

void OrcamentoDescompactacao::consumir(qint64 bytes)
{
    // Tested before the addition, so a refused amount is not counted. Reaching the limit exactly
    // passes: with a limit of 100 and 60 used, 40 more is accepted and 41 is refused.
    if (excederia(bytes))
        recusar();
    m_usado += bytes;
}

void OrcamentoDescompactacao::recusar() const
{
    throw ErroLimiteDescompactacao(m_recusa ? m_recusa() : QString(), m_limite);
}

QByteArray inflarLimitado(QByteArrayView dados, FormatoDeflate formato, OrcamentoDescompactacao& membro,
                          OrcamentoDescompactacao* total, const QString& mensagemInvalido)
{
    z_stream z {};
    if (inflateInit2(&z, int(formato)) != Z_OK)
        throw Erro(mensagemInvalido);
    // Declared only once inflateInit2 has succeeded, so inflateEnd runs on every way out,
    // including a throw from either budget.
    struct Fim {
        z_stream& z;
        ~Fim() { inflateEnd(&z); }
    } fim {z};
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.data()));
    z.avail_in = static_cast<uInt>(dados.size());
    QByteArray saida;
    char bloco[16384];
    int r = Z_OK;
    while (r != Z_STREAM_END) {
        z.next_out = reinterpret_cast<Bytef*>(bloco);
        z.avail_out = sizeof bloco;
        r = inflate(&z, Z_NO_FLUSH);
        if (r != Z_OK && r != Z_STREAM_END)
            throw Erro(mensagemInvalido);
        // avail_out is the room inflate left unused: 6384 left of 16384 means 10000 bytes were
        // produced in this round.
        const qsizetype produzidos = static_cast<qsizetype>(sizeof bloco - z.avail_out);
        // Counted before the bytes are kept: memory never holds more than the bounds allow.
        membro.consumir(produzidos);
        if (total)
            total->consumir(produzidos);
        saida.append(bloco, produzidos);
        // Input used up with output room to spare means the stream was cut short. A full block
        // proves nothing, since zlib may still hold output, so the loop goes round again.
        if (r == Z_OK && z.avail_in == 0 && z.avail_out != 0)
            throw Erro(mensagemInvalido);
    }
    return saida;
}

QString mensagemRespostaGrande(const QString& servico, qint64 limite)
{
    return QStringLiteral("A resposta de %1 passa de %2 MB (ou passaria, descompactada): foi recusada sem ser lida.")
        .arg(servico)
        .arg(limite / (1024 * 1024));
}

QByteArray decodificarCorpo(const QByteArray& corpo, const QByteArray& codificacao, const QString& servico, qint64 limite)
{
    const QByteArray c = codificacao.trimmed().toLower();
    if (c.isEmpty() || c == "identity") {
        if (corpo.size() > limite)
            throw ErroLimiteDescompactacao(mensagemRespostaGrande(servico, limite), limite);
        return corpo;
    }
    OrcamentoDescompactacao orcamento(limite, [servico, limite] { return mensagemRespostaGrande(servico, limite); });
    const QString invalido = QStringLiteral("A resposta de %1 veio compactada e danificada.").arg(servico);
    if (c == "gzip" || c == "x-gzip")
        return inflarLimitado(corpo, FormatoDeflate::Gzip, orcamento, nullptr, invalido);
    if (c == "deflate") {
        // The name says zlib; some servers send the raw stream.
        try {
            return inflarLimitado(corpo, FormatoDeflate::Zlib, orcamento, nullptr, invalido);
        } catch (const ErroLimiteDescompactacao&) {
            // A body that is too large is refused at once, not tried again as a raw stream.
            throw;
        } catch (const Erro&) {
            // A fresh budget, because the failed zlib attempt may already have charged bytes to
            // the first one.
            OrcamentoDescompactacao cru(limite, [servico, limite] { return mensagemRespostaGrande(servico, limite); });
            return inflarLimitado(corpo, FormatoDeflate::Cru, cru, nullptr, invalido);
        }
    }
    throw Erro(QStringLiteral("A resposta de %1 veio numa codificação que o sistema não lê (%2).")
                   .arg(servico, QString::fromLatin1(codificacao)));
}

} // namespace quorel
