/*
 * Lets the portrait form lay out the complete A4 document and then scales a copy of the finished
 * drawing operations, so the caller's document stays unchanged.
 */
#include "fiscal/transport/impressao/dacte_a5.h"

namespace quorel::cte {

namespace {

QRectF reduzirCaixa(const QRectF& r, double f)
{
    return QRectF(r.topLeft() * f, r.size() * f);
}

} // namespace

TfrmDACTeRLRetratoA5::TfrmDACTeRLRetratoA5(const RAVOrIViReport& config, const TOpcoesDACTe& opcoes, const TCTe& cte)
    : m_retrato(config, opcoes, cte)
{
}

relatorio::Documento TfrmDACTeRLRetratoA5::Gerar()
{
    return ReduzirDocumento(m_retrato.Gerar(), ReducaoA4paraA5, PapelA5);
}

relatorio::Documento ReduzirDocumento(const relatorio::Documento& documento, double fator, const QSizeF& papel)
{
    relatorio::Documento r = documento;
    r.papel = papel;
    for (relatorio::Pagina& p : r.paginas) {
        // A page with no paper of its own stays that way; the document's paper is already replaced
        // above.
        if (!p.papel.isEmpty())
            p.papel = papel;
        // Lines have a floor: a width of 0.12 would become 0.085 and is held at 0.1, while zero
        // stays zero.
        for (relatorio::Operacao& op : p.operacoes) {
            op.caixa = reduzirCaixa(op.caixa, fator);
            op.fonte.tamanho *= fator;
            op.alturaLinha *= fator;
            // A hairline below a tenth of a millimetre vanishes on most printers.
            if (op.espessura > 0)
                op.espessura = std::max(op.espessura * fator, 0.1);
            for (QRectF& barra : op.barras)
                barra = reduzirCaixa(barra, fator);
        }
    }
    return r;
}

} // namespace quorel::cte
