#pragma once
// The fields of a CNAB 240 return's segments T and U that most banks' readers take from the same
// columns, read once here: a bank's reader takes these and reads only its departures (its own
// fields, its own occurrence texts) itself.
#include "finance/banks/boleto.h"
#include "finance/banks/retorno.h"
#include "finance/banks/tabelas.h"
#include "finance/banks/util.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace quorel::bancos {

// What a reader's walk does with a line before its segment is looked at (`linha(l, i)`, where a
// reader checks record types of its own): pass it over, read it, or start the list again there (a
// file header met again: the titles read so far dropped, the next T the first title).
enum class Linha240 {
    passar,
    ler,
    recomecar
};

// The lines a walk goes over: from the index `primeira` up to the one `antesDoFim` lines before
// the end, not included (most readers leave out the file header and trailer: 1 and 1).
struct Caminhada240 {
    int primeira = 1;
    int antesDoFim = 1;
};

// The titles of a CNAB 240 return, read from its lines as every reader walks them: the list emptied,
// each line of the walk offered to `linha(l, i)` first, a title made at each segment T the walk
// reads and read by `segmentoT(t, l, i)` (`i` the line's index), and each later line read handed
// with the title being read to `outro(t, l, segmento, i)` (a line before the first T has no title
// and is passed over). A `segmentoT` that reads the lines after its T itself (a U and a Y in the
// places the bank puts them) returns how many it took: the walk goes on after them. Each reader
// keeps its own departures (the columns, the segments it reads after a T).
template <typename Linha, typename SegmentoT, typename Outro>
void lerTitulos240(TVORaBoleto& b, const LinhasRetorno& linhas, Caminhada240 caminhada, Linha&& linha,
                   SegmentoT&& segmentoT, Outro&& outro)
{
    const auto comecar = [&] {
        b.ListadeBoletos.Clear();
        b.ListadeBoletos.Reservar(linhas.size() / 2);
    };
    comecar();
    TVORaTitulo* t = nullptr;
    for (int i = caminhada.primeira; i < linhas.size() - caminhada.antesDoFim; ++i) {
        const LinhaRetorno l = linhas.at(i);
        const Linha240 o = linha(l, i);
        if (o == Linha240::passar)
            continue;
        if (o == Linha240::recomecar) {
            comecar();
            t = nullptr;
            continue;
        }
        const char segmento = l.size() > 13 ? static_cast<char>(l.byte(13)) : '\0';
        if (segmento == 'T') {
            t = &b.CriarTituloNaLista();
            if constexpr (std::is_void_v<std::invoke_result_t<SegmentoT&, TVORaTitulo*, LinhaRetorno, int>>)
                segmentoT(t, l, i);
            else
                i += segmentoT(t, l, i);
        } else if (t) {
            outro(t, l, segmento, i);
        }
    }
}

// The same over the lines between the file header and trailer, every line read or, with
// `soDetalhes`, only the detail records (a "3" at 008).
template <typename SegmentoT, typename Outro>
void lerTitulos240(TVORaBoleto& b, const LinhasRetorno& linhas, bool soDetalhes, SegmentoT&& segmentoT, Outro&& outro)
{
    lerTitulos240(
        b, linhas, Caminhada240 {},
        [soDetalhes](LinhaRetorno l, int) {
        return !soDetalhes || (l.size() >= 8 && l.byte(7) == '3') ? Linha240::ler : Linha240::passar;
        },
        segmentoT, outro);
}

// The eight amounts of a segment U at their standard columns: interest 018, discount 033, rebate
// 048, IOF 063, paid 078, credited 093, other expenses 108 and other credits 123 (15 places each).
void lerValoresSegmentoU(LinhaRetorno u, TVORaTitulo& t);
// The same for the readers that take the paid amount at 078 as what was received and leave the
// credited amount at 093 unread: seven amounts, no paid one.
void lerValoresSegmentoUPagoComoRecebido(LinhaRetorno u, TVORaTitulo& t);

// The payer of a segment T as most readers take it: the kind of person at 133 ("1" a person, "2"
// a company, any other "other"), the CPF's 11 places at 138, the CNPJ's 14 at 135 or, for another
// kind, the 15 places from 134, and the name's 40 at 149 (without its blanks when `nomeSemBrancos`).
// The texts go into the reading's shared texts.
void lerSacadoSegmentoT(LinhaRetorno t, TVORaTitulo& titulo, TextosRetorno& textos, bool nomeSemBrancos);

// A ddmmyy date whose places are apart in the line (day and month of a ddmmyyyy field and the last
// two digits of its year), joined on the stack as the text of the three would be: the date is read
// from it as from any field, with no text made for every title. A line too short gives what the
// places it has give.
class DataEmPartes {
public:
    DataEmPartes(LinhaRetorno linha, int dia, int mes, int ano)
    {
        // A line that holds the three (every line of a file, once padded): two bytes from each.
        if (dia >= 1 && mes >= 1 && ano >= 1 && linha.size() >= std::max(dia, std::max(mes, ano)) + 1) {
            std::memcpy(m_bytes, linha.data() + dia - 1, 2);
            std::memcpy(m_bytes + 2, linha.data() + mes - 1, 2);
            std::memcpy(m_bytes + 4, linha.data() + ano - 1, 2);
            m_n = 6;
            return;
        }
        for (const int inicio : {dia, mes, ano}) {
            const LinhaRetorno parte = linha.mid(inicio - 1, 2);
            for (qsizetype i = 0; i < parte.size(); ++i)
                m_bytes[m_n++] = parte.data()[i];
        }
    }
    DataEmPartes(const DataEmPartes&) = delete;
    DataEmPartes& operator=(const DataEmPartes&) = delete;
    LinhaRetorno campo() const { return {m_bytes, m_n}; }

private:
    char m_bytes[6] {};
    qsizetype m_n = 0;
};

// Whether a segment's `pares` reasons of two places from `inicio` (a T's five at 214) are blanks
// alone, as most titles' are: the reader then looks at none of them. A line cut short inside them
// is looked at pair by pair, as before.
inline bool motivosEmBranco(LinhaRetorno l, int inicio, int pares)
{
    const LinhaRetorno m = posicao(l, inicio, 2 * pares);
    if (m.size() != 2 * pares)
        return false;
    for (qsizetype i = 0; i < m.size(); ++i)
        if (m.byte(i) != ' ')
            return false;
    return true;
}

// The reasons of a segment, `pares` of two places from `inicio` (a T's five at 214), handed one by
// one to `motivo(campo, inicio)` (the field and its first place), none when they are blanks alone. A
// bank's departures (what it skips, how it reads a code, where the text comes from) are in `motivo`.
template <typename Motivo>
void paraCadaMotivo(LinhaRetorno l, int inicio, int pares, Motivo&& motivo)
{
    if (motivosEmBranco(l, inicio, pares))
        return;
    for (int k = 0; k < pares; ++k)
        motivo(posicao(l, inicio + 2 * k, 2), inicio + 2 * k);
}

// The same for the banks whose reason's text depends on the title's kind and the code as written:
// each reason the bank does not skip (`pular(campo)`) is added to the title with the text
// `texto(tipo, codigo)`, asked of the bank once per kind and code in the file.
template <typename Pular, typename Texto>
void lerMotivosPorTipo(LinhaRetorno l, int inicio, int pares, TVORaTitulo& t, MemoriaDoRetorno& memoria,
                       Pular&& pular, Texto&& texto)
{
    paraCadaMotivo(l, inicio, pares, [&](LinhaRetorno campo, int) {
        if (pular(campo))
            return;
        const CampoCurto m(campo);
        const TVORaTipoOcorrencia tipo = t.OcorrenciaOriginal.Tipo;
        memoria.acrescentarMotivo(t, m, memoria.porCodigo(static_cast<int>(tipo), m, [&](QStringView lido) {
            return texto(tipo, lido);
        }));
    });
}

// The tables of texts by code (MemoriaDoRetorno::porCodigo) the pieces here keep, apart from a
// reader's own (which number theirs below these).
enum TabelaDosSegmentos240 : int {
    kTabelaCanaisLiquidacao = 100000,
};

// The settlement of a title in the files modelled on Caixa's (Caixa, Banese): the channel's code at
// 214 (2 places) and its text, `descricao(numero)` asked once per code in the file, and the form of
// payment at 216 ("01" cash, "02" cheque, any other none).
template <typename Descricao>
void lerLiquidacaoModeloCaixa(LinhaRetorno l, TVORaTitulo& t, TextosRetorno& textos, MemoriaDoRetorno& memoria,
                              Descricao&& descricao)
{
    const LinhaRetorno codigo = posicao(l, 214, 2);
    t.CodigoLiquidacao = textos.texto(codigo);
    t.CodigoLiquidacaoDescricao = memoria.porCodigo(kTabelaCanaisLiquidacao, CampoCurto(codigo), [&](QStringView lido) {
        return descricao(static_cast<int>(paraInteiro(lido)));
    });
    // Mostly blank (no form given): no number read then.
    const LinhaRetorno f = posicao(l, 216, 2);
    const qint64 forma = f.size() == 2 && f.byte(0) == ' ' && f.byte(1) == ' ' ? 0 : paraInteiro(f);
    t.Liquidacao.FormaPagto = forma == 1 ? QStringLiteral("Dinheiro") : forma == 2 ? QStringLiteral("Cheque")
                                                                                   : QString();
}

// A segment W's reason (029, 2 places) added to the title with its text under the kind of the W's
// own occurrence (016): a reason that is not a number stops the reading naming the line (`linha`,
// 1-based) and `campo`.
void lerMotivoSegmentoW(LinhaRetorno w, int linha, const char* campo, TVORaTitulo& t, TextosRetorno& textos,
                        MemoriaDoRetorno& memoria, const QString& banco);

} // namespace quorel::bancos
