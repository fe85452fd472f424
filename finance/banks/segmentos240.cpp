/*
 * Copies fields of one CNAB 240 return line into the title being read, at columns that do not
 * depend on the bank. Nothing here looks at the segment letter, so the caller must hand over a
 * line of the right segment. Texts go through the reading's shared TextosRetorno, and a segment
 * W's reason also through MemoriaDoRetorno, which remembers kinds and descriptions already asked
 * of the bank.
 */
#include "finance/banks/segmentos240.h"

namespace quorel::bancos {

void lerValoresSegmentoU(LinhaRetorno u, TVORaTitulo& t)
{
    t.ValorMoraJuros = lerValorFixo<15>(u, 18);
    t.ValorDesconto = lerValorFixo<15>(u, 33);
    t.ValorAbatimento = lerValorFixo<15>(u, 48);
    t.ValorIOF = lerValorFixo<15>(u, 63);
    t.ValorPago = lerValorFixo<15>(u, 78);
    t.ValorRecebido = lerValorFixo<15>(u, 93);
    t.ValorOutrasDespesas = lerValorFixo<15>(u, 108);
    t.ValorOutrosCreditos = lerValorFixo<15>(u, 123);
}

void lerValoresSegmentoUPagoComoRecebido(LinhaRetorno u, TVORaTitulo& t)
{
    t.ValorMoraJuros = lerValorFixo<15>(u, 18);
    t.ValorDesconto = lerValorFixo<15>(u, 33);
    t.ValorAbatimento = lerValorFixo<15>(u, 48);
    t.ValorIOF = lerValorFixo<15>(u, 63);
    t.ValorRecebido = lerValorFixo<15>(u, 78);
    t.ValorOutrasDespesas = lerValorFixo<15>(u, 108);
    t.ValorOutrosCreditos = lerValorFixo<15>(u, 123);
}

void lerSacadoSegmentoT(LinhaRetorno l, TVORaTitulo& titulo, TextosRetorno& textos, bool nomeSemBrancos)
{
    // byte() counts from 0, so 132 is column 133; a line too short for it gives '\0' and so
    // pOutras.
    const char c = l.size() > 132 ? static_cast<char>(l.byte(132)) : '\0';
    const TVORaPessoa pessoa = c == '1' ? pFisica : c == '2' ? pJuridica
                                                             : pOutras;
    const LinhaRetorno nome = posicao(l, 149, 40);
    // The three document fields all end at column 148 (138+11, 135+14 and 134+15 are each 149), so
    // the kind only decides how far left to start.
    titulo.setSacadoDoRetorno(textos.texto(nomeSemBrancos ? nome.trimmed() : nome),
                              textos.texto(pessoa == pFisica ? posicao(l, 138, 11) : pessoa == pJuridica ? posicao(l, 135, 14)
                                                                                                         : posicao(l, 134, 15)),
                              pessoa);
}

void lerMotivoSegmentoW(LinhaRetorno w, int linha, const char* campo, TVORaTitulo& t, TextosRetorno& textos,
                        MemoriaDoRetorno& memoria, const QString& banco)
{
    const LinhaRetorno motivo = posicao(w, 29, 2);
    // Read before either append, so a refused code leaves both lists as they were.
    const int codigo = lerCodigoRetorno(motivo, linha, campo, 29, banco);
    t.MotivoRejeicaoComando.append(textos.texto(motivo));
    t.DescricaoMotivoRejeicaoComando.append(
        memoria.descricaoMotivo(memoria.tipo(static_cast<int>(paraInteiro(posicao(w, 16, 2)))), codigo));
}

} // namespace quorel::bancos
