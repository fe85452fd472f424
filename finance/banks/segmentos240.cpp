#include "finance/banks/segmentos240.h"

namespace quorel::bancos {

void lerValoresSegmentoU(LinhaRetorno u, TVORaTitulo& t)
{
    t.ValorMoraJuros = lerValor(posicao(u, 18, 15));
    t.ValorDesconto = lerValor(posicao(u, 33, 15));
    t.ValorAbatimento = lerValor(posicao(u, 48, 15));
    t.ValorIOF = lerValor(posicao(u, 63, 15));
    t.ValorPago = lerValor(posicao(u, 78, 15));
    t.ValorRecebido = lerValor(posicao(u, 93, 15));
    t.ValorOutrasDespesas = lerValor(posicao(u, 108, 15));
    t.ValorOutrosCreditos = lerValor(posicao(u, 123, 15));
}

void lerSacadoSegmentoT(LinhaRetorno l, TVORaTitulo& titulo, TextosRetorno& textos, bool nomeSemBrancos)
{
    const char c = l.size() > 132 ? static_cast<char>(l.byte(132)) : '\0';
    const TVORaPessoa pessoa = c == '1' ? pFisica : c == '2' ? pJuridica
                                                             : pOutras;
    const LinhaRetorno nome = posicao(l, 149, 40);
    titulo.setSacadoDoRetorno(textos.texto(nomeSemBrancos ? nome.trimmed() : nome),
                              textos.texto(pessoa == pFisica ? posicao(l, 138, 11) : pessoa == pJuridica ? posicao(l, 135, 14)
                                                                                                         : posicao(l, 134, 15)),
                              pessoa);
}

void lerMotivoSegmentoW(LinhaRetorno w, int linha, const char* campo, TVORaTitulo& t, TextosRetorno& textos,
                        MemoriaDoRetorno& memoria, const QString& banco)
{
    const LinhaRetorno motivo = posicao(w, 29, 2);
    const int codigo = lerCodigoRetorno(motivo, linha, campo, 29, banco);
    t.MotivoRejeicaoComando.append(textos.texto(motivo));
    t.DescricaoMotivoRejeicaoComando.append(
        memoria.descricaoMotivo(memoria.tipo(static_cast<int>(paraInteiro(posicao(w, 16, 2)))), codigo));
}

} // namespace quorel::bancos
