/*
 * Sorts the laid-out operations of a band into two lists around a horizontal cut, in one pass and
 * in their original order. Each operation stays, moves or is split according to where its box
 * lies, and what moves is shifted up so that the remainder reads as a band of its own. An empty
 * result means that nothing stayed, which lets a caller that loops over pages stop.
 */
#include "report/divisao.h"

#include <cmath>

namespace quorel::relatorio {

std::optional<BandaDividida> dividirOperacoes(const QList<Operacao>& operacoes, double disponivel)
{
    constexpr double eps = 1e-6;
    if (disponivel < 1.0)
        return std::nullopt; // no room to make progress in
    BandaDividida d;
    bool cortou = false;
    // The bars carry their own rectangles in band coordinates, so they take the same shift as the
    // box.
    auto paraResto = [&](Operacao op, double topo) {
        const double dy = topo - op.caixa.top();
        op.caixa.translate(0, dy);
        for (QRectF& r : op.barras)
            r.translate(0, dy);
        d.resto << std::move(op);
    };
    for (Operacao op : operacoes) {
        if (op.caixa.bottom() <= disponivel + eps) {
            d.primeira << std::move(op);
            continue;
        }
        if (op.caixa.top() >= disponivel - eps) {
            const double topo = op.caixa.top() - disponivel;
            paraResto(std::move(op), topo);
            continue;
        }
        if (op.tipo == TipoOperacao::Texto && op.linhas.size() > 1 && op.alturaLinha > 0) {
            // With 10 mm available, a text starting at 2 mm with 3 mm lines keeps floor(8 / 3) = 2
            // lines; the others go on from 0.
            const auto cabem = qsizetype(std::floor((disponivel - op.caixa.top() + eps) / op.alturaLinha));
            if (cabem >= op.linhas.size()) { // every line fits; only the empty foot of its box does not
                d.primeira << std::move(op);
                continue;
            }
            if (cabem > 0) {
                Operacao continua = op;
                continua.linhas = op.linhas.mid(cabem);
                continua.caixa = QRectF(op.caixa.left(), 0, op.caixa.width(), continua.linhas.size() * op.alturaLinha);
                // The value stays with the first piece, so a text split over two pages does not
                // carry it twice.
                continua.valor = QVariant();
                op.linhas = op.linhas.mid(0, cabem);
                op.caixa.setHeight(cabem * op.alturaLinha);
                d.primeira << std::move(op);
                d.resto << std::move(continua);
                cortou = true;
                continue;
            }
            paraResto(std::move(op), 0);
            continue;
        }
        if (op.tipo == TipoOperacao::Retangulo || (op.tipo == TipoOperacao::Linha && op.caixa.width() == 0)) {
            // Frames and vertical rules continue on the next page.
            Operacao continua = op;
            continua.caixa = QRectF(op.caixa.left(), 0, op.caixa.width(), op.caixa.bottom() - disponivel);
            op.caixa.setBottom(disponivel);
            d.primeira << std::move(op);
            d.resto << std::move(continua);
            continue;
        }
        paraResto(std::move(op), 0); // pictures and codes are not cut
    }
    if (!cortou && d.primeira.isEmpty())
        return std::nullopt;
    for (const Operacao& op : d.resto)
        d.alturaResto = std::max(d.alturaResto, op.caixa.bottom());
    return d;
}

} // namespace quorel::relatorio
