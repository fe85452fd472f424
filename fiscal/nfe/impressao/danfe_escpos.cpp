/*
 * Builds the NFC-e receipt, the event receipt and free-text reports as tagged text in the buffer
 * of a POS printer, then sends that buffer. A print operation activates the printer, picks the
 * note, lets MontarDANFE or MontarEvento fill the buffer block by block and then calls Enviar, so
 * nothing is sent when building fails. The two Montar methods first keep pointers to the note and
 * its events, and the blocks they call read those instead of taking arguments. Some blocks add
 * their own lines, while others return text, so that the caller can place it either below or
 * beside the QR code. Line widths follow the font in use, which is why the tag that selects the
 * font and the column count must agree.
 */
#include "fiscal/nfe/impressao/danfe_escpos.h"

#include "devices/printer/posprinter.h"
#include "fiscal/core/tables/chave.h"
#include "fiscal/core/fiscalutil.h"
#include "fiscal/core/tables/formatacao.h"
#include "fiscal/impressao/textos.h"
#include "fiscal/nfe/componente_nfe.h"

namespace quorel {

using namespace impressao;
using fiscal::FormatarCEP;
using fiscal::FormatarCNPJ;
using fiscal::FormatarCPF;
using fiscal::FormatarFone;
using fiscal::FormatarIE;

namespace {

// Text is split on this break in linhasDe and counted by it in GerarCabecalho to work out the
// height of a page region, so text joined with another break would be measured too short.
const QString CRLF = QStringLiteral("\r\n");

QString dinheiro(Currency v)
{
    return Dinheiro(v.toDouble());
}

QString zeros(qint64 v, int largura)
{
    return IntToStrZero(v, largura);
}

// The texts of an entry, one per line (a final line break opens no empty line).
QStringList linhasDe(const QString& texto)
{
    QStringList r = texto.split(CRLF);
    // "A", break, "B", break gives two entries instead of three. A single trailing break is
    // dropped, so a blank line left on purpose at the end survives when the text ends in two
    // breaks, and an empty text gives an empty list.
    if (!r.isEmpty() && r.last().isEmpty())
        r.removeLast();
    return r;
}

// A failure while the receipt is being built leaves nothing in the printer's buffer that the
// next print would send.
template <typename F>
void montando(TVORaPosPrinter& pos, F&& passos)
{
    try {
        passos();
    } catch (...) {
        // The whole buffer goes, including whatever was in it before passos began. The bare throw
        // then hands the caller the same exception with its type intact.
        pos.Buffer().Clear();
        throw;
    }
}

} // namespace

// Add, Enviar and the column methods use m_pos without checking it, so a print operation has to
// pass through here, or through the same check in the Montar methods, before it touches them.
void TVORaNFeDANFeESCPOS::AtivarPosPrinter()
{
    if (!m_pos)
        throw Erro(QStringLiteral("Componente PosPrinter não associado"));
    m_pos->Ativar();
}

// One call makes one buffer entry, but the entry may hold several printed lines joined by CRLF.
void TVORaNFeDANFeESCPOS::Add(const QString& linha)
{
    m_pos->Buffer().Add(linha);
}

void TVORaNFeDANFeESCPOS::Enviar(bool pularLinha, int copias)
{
    // The text argument is empty because the receipt is already waiting in the buffer.
    m_pos->Imprimir(QString(), pularLinha, true, true, copias);
}

// Depends on the same switch as TagLigaCondensado. If one of the two changed alone, lines would be
// wrapped for one font and printed in another.
int TVORaNFeDANFeESCPOS::ColunasCondensado() const
{
    return SuportaCondensado ? m_pos->ColunasFonteCondensada() : m_pos->ColunasFonteNormal;
}

QString TVORaNFeDANFeESCPOS::TagLigaCondensado() const
{
    return SuportaCondensado ? QStringLiteral("<c>") : QString();
}

bool TVORaNFeDANFeESCPOS::FazerImpressaoLateral() const
{
    // The side layout needs at least 48 columns, since its two regions span 270 + 325 = 595 units
    // across and the text gets half the columns. A printer that lists <mp> as unsupported falls
    // back to the stacked layout.
    return SuportaCondensado && m_pos->Colunas() >= 48 && !m_pos->TagsNaoSuportadas().contains(QStringLiteral("<mp>"));
}

// ---- print operations ------------------------------------------------------------------------

void TVORaNFeDANFeESCPOS::ImprimirDANFE(const TNFe* NFE)
{
    // A cancelled note is printed as its event receipt. The other method activates the printer
    // itself, so this branch leaves before doing so.
    if (Cancelada) {
        ImprimirDANFECancelado(NFE);
        return;
    }
    AtivarPosPrinter();
    const TNFe& nfe = NotaOuPrimeira(NFE, QStringLiteral("XML da NFe não informado, obrigatório para o modelo ESCPOS"));
    MontarDANFE(nfe, false);
    Enviar(false, NumCopias());
}

void TVORaNFeDANFeESCPOS::ImprimirDANFEResumido(const TNFe* NFE)
{
    AtivarPosPrinter();
    // ImprimeItens is a setting that outlives this print, so the old value is put back both after
    // success and after a failure in picking, building or sending the note.
    const bool itens = ImprimeItens;
    ImprimeItens = false;
    try {
        const TNFe& nfe = NotaOuPrimeira(NFE, QStringLiteral("XML da NFe não informado, obrigatório para o modelo ESCPOS"));
        MontarDANFE(nfe, true);
        Enviar(false, NumCopias());
    } catch (...) {
        ImprimeItens = itens;
        throw;
    }
    ImprimeItens = itens;
}

void TVORaNFeDANFeESCPOS::ImprimirEVENTO(const TNFe* NFE)
{
    // The kind of event is not looked at here: the same receipt serves a cancellation and a
    // correction, and GerarObservacoesEvento picks the text that fits.
    ImprimirDANFECancelado(NFE);
}

void TVORaNFeDANFeESCPOS::ImprimirDANFECancelado(const TNFe* NFE)
{
    // The note and the link are checked before the printer is activated, so a call that cannot
    // print leaves the device alone.
    const TNFe& nfe = NotaOuPrimeira(NFE, QStringLiteral("XML da NFe não informado, obrigatório para o modelo ESCPOS"));
    // A note given without a linked component has no event list to print from.
    if (!NFeLigado())
        throw Erro(QStringLiteral("Arquivo de Evento não informado!"));
    AtivarPosPrinter();
    MontarEvento(nfe, NFeLigado()->EventoNFe());
    Enviar(false, NumCopias());
}

void TVORaNFeDANFeESCPOS::ImprimirRelatorio(const QStringList& ATexto, int AVias, bool ALogo, bool ACortaPapel)
{
    // Needs no note. The lines of ATexto go in as they are, without wrapping, so the caller must
    // fit them to the width and may use tags in them.
    AtivarPosPrinter();
    montando(*m_pos, [&] {
        Add(QStringLiteral("</zera>") + (ALogo ? QStringLiteral("</ce></logo>") : QString()) + QStringLiteral("</ae>"));
        for (const QString& l : ATexto)
            Add(l);
        // Here the argument decides about cutting, whereas GerarRodape follows the printer's own
        // CortaPapel setting.
        Add(ACortaPapel ? QStringLiteral("</corte>") : QStringLiteral("</pular_linhas>"));
    });
    m_pos->Imprimir(QString(), true, true, true, AVias);
}

void TVORaNFeDANFeESCPOS::MontarDANFE(const TNFe& NFE, bool AResumido)
{
    // Building neither activates the printer nor sends anything, but it needs the printer's
    // columns, height calculations and buffer, hence the check here as well.
    if (!m_pos)
        throw Erro(QStringLiteral("Componente PosPrinter não associado"));
    // Must be set before the first block runs, because the blocks get the note through nota(). The
    // address is kept rather than a copy, so the note has to stay alive while the receipt is
    // built.
    m_nfe = &NFE;
    montando(*m_pos, [&] {
        GerarCabecalho();
        GerarIdentificacaodoDANFE();
        if (!AResumido)
            GerarDetalhesProdutosServicos();
        GerarInformacoesTotais();
        GerarPagamentos();
        GerarInformacoesConsultaChaveAcesso();
        // Worked out before the layout is chosen because the side layout needs its length to size
        // the region. If the data cannot be obtained, the exception also discards the blocks
        // already added.
        const QString qr = CalcularDadosQRCode();
        if (FazerImpressaoLateral() && ImprimeQRCodeLateral) {
            Add(QStringLiteral(" "));
            // The leading break leaves one blank line at the top of the text region. QChar(0)
            // tells GerarMensagemContingencia to use the narrow form.
            const QString lado = CRLF + GerarInformacoesConsumidor(true) + GerarInformacoesIdentificacaoNFCe(true)
                + GerarMensagemFiscal() + GerarMensagemContingencia(QChar(0));
            const QStringList linhas = linhasDe(lado);
            const int q = TVORaPosPrinter::CalcularAlturaQRCodeAlfaNumM(qr);
            // Both regions share the taller of the two heights, so neither the QR code nor the
            // text beside it is cut off.
            const int h = std::max(q, m_pos->CalcularAlturaTexto(int(linhas.size())));
            // Left margin that pushes a small code towards the middle of its 270 units: a height
            // of 200 gives (270 - 100) / 2 = 85, leaving a region 185 wide. From a height of 540
            // upwards the inner max keeps the margin at 0 instead of negative.
            const int e = std::max(0, 270 - q / 2) / 2;
            Add(QStringLiteral("<mp>")
                + m_pos->ConfigurarRegiaoModoPagina(e, 0, h, 270 - e, TVORaPosDirecao::dirEsquerdaParaDireita)
                + GerarInformacoesQRCode(qr, false));
            QString texto = m_pos->ConfigurarRegiaoModoPagina(270, 0, h, 325, TVORaPosDirecao::dirEsquerdaParaDireita);
            for (const QString& l : linhas)
                texto += l + CRLF;
            // Page mode is opened in the previous entry and closed here, so an entry added between
            // the two would land inside the page.
            Add(texto + QStringLiteral("</mp>"));
        } else {
            Add(GerarInformacoesConsumidor(false));
            Add(GerarInformacoesIdentificacaoNFCe(false));
            // These two messages may be empty, and adding an empty text would still put an entry
            // in the buffer. In this layout the contingency message appears a second time, after
            // the one GerarIdentificacaodoDANFE prints near the top.
            const QString fiscal = GerarMensagemFiscal();
            if (!fiscal.trimmed().isEmpty())
                Add(fiscal);
            const QString contingencia = GerarMensagemContingencia(QLatin1Char(' '));
            if (!contingencia.trimmed().isEmpty())
                Add(contingencia);
            Add(GerarInformacoesQRCode(qr, false));
        }
        GerarMensagemInteresseContribuinte();
        GerarTotalTributos();
        GerarRodape();
    });
}

void TVORaNFeDANFeESCPOS::MontarEvento(const TNFe& NFE, const TEventoNFe& AEventos)
{
    if (!m_pos)
        throw Erro(QStringLiteral("Componente PosPrinter não associado"));
    m_nfe = &NFE;
    // Kept as a pointer like the note, so the event list must also outlive the building.
    m_eventos = &AEventos;
    montando(*m_pos, [&] {
        GerarCabecalho();
        GerarDadosEvento();
        Add(GerarInformacoesConsumidor(false));
        GerarObservacoesEvento();
        Add(GerarInformacoesQRCode(CalcularDadosQRCode(), true));
        GerarRodape();
    });
}

// ---- blocks ----------------------------------------------------------------------------------

void TVORaNFeDANFeESCPOS::GerarCabecalho()
{
    const TEmit& e = nota().Emit;
    const TenderEmit& end = e.EnderEmit;
    const QString K = TagLigaCondensado();
    const int C = ColunasCondensado();
    // The side header puts the logo in the left region and the emitter's data in the right one,
    // wrapped at half the columns: 64 columns give 32.
    if (FazerImpressaoLateral() && ImprimeLogoLateral) {
        const int metade = C / 2;
        QString t = K;
        if (!e.xFant.trimmed().isEmpty() && ImprimeNomeFantasia)
            t += QuebraLinhas(QStringLiteral("<n>") + e.xFant + QStringLiteral(" </n>"), metade);
        t += QuebraLinhas(QStringLiteral("<n>") + e.xNome + QStringLiteral("</n>") + QStringLiteral(" CNPJ:")
                              + FormatarCNPJ(e.CNPJCPF) + QStringLiteral(" IE:") + FormatarIE(e.IE, end.UF),
                          metade)
            + CRLF;
        // Optional parts bring their own separator only when filled, so a missing one leaves no
        // double space or stray comma. "Rua A", "10", no xCpl, "Centro", "Recife" and "PE" give
        // "Rua A, 10 Centro Recife-PE"; the final trim removes the space left when there is no
        // phone.
        QString a = end.xLgr.trimmed();
        if (!end.nro.trimmed().isEmpty())
            a += QStringLiteral(", ") + end.nro.trimmed();
        a += QLatin1Char(' ');
        if (!end.xCpl.trimmed().isEmpty())
            a += end.xCpl.trimmed() + QLatin1Char(' ');
        if (!end.xBairro.trimmed().isEmpty())
            a += end.xBairro.trimmed() + QLatin1Char(' ');
        a += end.xMun.trimmed() + QLatin1Char('-') + end.UF.trimmed() + QLatin1Char(' ');
        if (!end.fone.trimmed().isEmpty())
            a += QStringLiteral("<n>") + FormatarFone(end.fone) + QStringLiteral("</n>");
        t += QuebraLinhas(a.trimmed(), metade);
        // The last line has no break after it, so two breaks mean three lines. However short the
        // text is, the region stays at least 250 high, a height the logo on the left shares.
        const int linhas = int(t.count(CRLF)) + 1;
        const int h = std::max(250, m_pos->CalcularAlturaTexto(linhas));
        Add(QStringLiteral("</zera><mp>")
            + m_pos->ConfigurarRegiaoModoPagina(0, 0, h, 270, TVORaPosDirecao::dirEsquerdaParaDireita)
            + QStringLiteral("</logo>"));
        Add(m_pos->ConfigurarRegiaoModoPagina(270, 0, h, 325, TVORaPosDirecao::dirEsquerdaParaDireita) + t
            + QStringLiteral("</mp>"));
        return;
    }
    Add(QStringLiteral("</zera></ce></logo>"));
    if (!e.xFant.trimmed().isEmpty() && ImprimeNomeFantasia)
        Add(QStringLiteral("</ce>") + K + QStringLiteral("<n>") + e.xFant + QStringLiteral("</n>"));
    Add(QStringLiteral("</ce>") + K
        + QuebraLinhas(QStringLiteral("CNPJ: ") + FormatarCNPJ(e.CNPJCPF) + QStringLiteral(" <n>") + e.xNome
                           + QStringLiteral("</n>"),
                       C));
    Add(K
        + QuebraLinhas(end.xLgr.trimmed() + QStringLiteral(", ") + end.nro.trimmed() + QLatin1Char(' ') + end.xCpl.trimmed()
                           + QLatin1Char(' ') + end.xBairro.trimmed() + QLatin1Char(' ') + end.xMun.trimmed()
                           + QLatin1Char('-') + end.UF.trimmed() + QLatin1Char(' ') + FormatarCEP(end.CEP),
                       C));
    // Without a phone the line carries just the state registration, so no empty "Fone:" label is
    // printed.
    if (end.fone.trimmed().isEmpty())
        Add(QStringLiteral("</ce></fn>") + K + QStringLiteral("I.E.: ") + FormatarIE(e.IE, end.UF));
    else
        Add(QStringLiteral("</ce></fn>") + K
            + QuebraLinhas(QStringLiteral("Fone:<n>") + FormatarFone(end.fone) + QStringLiteral("</n> I.E.:")
                               + FormatarIE(e.IE, end.UF),
                           C));
}

void TVORaNFeDANFeESCPOS::GerarIdentificacaodoDANFE()
{
    Add(QStringLiteral("</ce>") + TagLigaCondensado() + QStringLiteral("<n>")
        + QuebraLinhas(QStringLiteral("Documento Auxiliar da Nota Fiscal de Consumidor Eletrônica"), ColunasCondensado())
        + QStringLiteral("</n>"));
    // Empty for a note in production that was issued normally or already has its protocol, and
    // then no entry is added.
    const QString m = GerarMensagemContingencia(QLatin1Char('='));
    if (!m.trimmed().isEmpty())
        Add(m);
}

QString TVORaNFeDANFeESCPOS::GerarMensagemContingencia(QChar CaracterDestaque)
{
    // The highlight character doubles as the layout switch: a null one means the side layout,
    // which wraps at half width and does not pad. Each part added below ends in CRLF, so the
    // caller can join the result to other text.
    const bool lateral = CaracterDestaque.unicode() == 0;
    const QString K = TagLigaCondensado();
    const int C = ColunasCondensado();
    QString r;
    if (nota().Ide.tpAmb == TpcnTipoAmbiente::taHomologacao)
        r += QStringLiteral("</ce>") + K + QStringLiteral("<n>")
            + QuebraLinhas(QStringLiteral("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL"), lateral ? C / 2 : C)
            + QStringLiteral("</n>") + CRLF;
    // Once the note has a protocol the warning goes away, even though tpEmis still tells that it
    // was issued in contingency.
    if (nota().Ide.tpEmis != TpcnTipoEmissao::teNormal && nota().procNFe.nProt.isEmpty()) {
        const QString texto = QStringLiteral("EMITIDA EM CONTINGÊNCIA");
        // This text is printed after </fn>, not in condensed type, so it is measured in normal
        // columns. It has 23 characters, which at double width take 46 columns; a narrower printer
        // gets it in normal size.
        const int normal = m_pos->ColunasFonteNormal;
        if (lateral)
            r += QStringLiteral("</ce></fn><n>") + QuebraLinhas(texto, normal / 2) + QStringLiteral("</n>") + CRLF;
        else if (normal < 46)
            r += QStringLiteral("</ce></fn><n>") + QuebraLinhas(texto, normal) + QStringLiteral("</n>") + CRLF;
        else
            r += QStringLiteral("</ce></fn><e><n>") + QuebraLinhas(texto, m_pos->ColunasFonteExpandida())
                + QStringLiteral("</n></e>") + CRLF;
        if (lateral)
            r += QStringLiteral("</ce>") + K + QStringLiteral("<n>Pendente de autorização</n>") + CRLF;
        else
            r += K + QStringLiteral("<n>") + PadCenter(QStringLiteral(" Pendente de autorização "), C, CaracterDestaque)
                + QStringLiteral("</n>") + CRLF;
    }
    return r;
}

void TVORaNFeDANFeESCPOS::GerarDetalhesProdutosServicos()
{
    if (!ImprimeItens)
        return;
    const QString K = TagLigaCondensado();
    const int C = ColunasCondensado();
    Add(QStringLiteral("</ae>") + K + PadSpace(QStringLiteral("#|Código|Descrição|Qtde|Un|Valor unit.|Valor total"), C));
    const TNFe& nfe = nota();
    for (int i = 0; i < nfe.Det.Count(); ++i) {
        const TDetCollectionItem& det = nfe.Det[i];
        const TProd& p = det.Prod;
        // The printed number is the nItem stored in the note, while ManterXProd takes the position
        // in the list. The two differ by one or more, so they must not be swapped.
        const QString item = zeros(p.nItem, 3);
        const QString codigo = ManterCodigo(p.cEAN, p.cProd);
        QString descricao = ManterXProd(nfe, i);
        const QString quantidade = FormatarQuantidade(p.qCom.toDouble(), false);
        const QString unidade = p.uCom.trimmed();
        const QString valorUnitario = FormatarValorUnitario(p.vUnCom);
        const QString total = dinheiro(p.vProd);
        if (ImprimeEmUmaLinha()) {
            // A placeholder stands in for the description until the other fields are known, since
            // it gets whatever width they leave.
            const QString marca = QStringLiteral("[DesProd]");
            QString l = item + QLatin1Char(' ') + codigo + QLatin1Char(' ') + marca + QLatin1Char(' ') + quantidade
                + QLatin1Char(' ') + unidade + QStringLiteral(" X ") + valorUnitario + QLatin1Char(' ') + total;
            QString resto;
            // Both kinds of break are reduced to one so that the first can be found. The text
            // before it shares the line with the amounts, and the rest goes below, starting at the
            // description's column.
            descricao.replace(CRLF, QStringLiteral("\n"));
            const qsizetype quebra = descricao.indexOf(QLatin1Char('\n'));
            if (quebra >= 0) {
                resto = descricao.mid(quebra + 1);
                resto.replace(QLatin1Char('\n'), CRLF);
                descricao = descricao.left(quebra);
            }
            // With 64 columns, a 13-character code, quantity "2", unit "UN", price "5,00" and
            // total "10,00", the line has 45 characters including the 9 of the placeholder, so w
            // is 64 - 45 + 9 = 28. When nothing is left, the description is dropped and the
            // amounts stay.
            const int w = C - int(l.size()) + int(marca.size());
            // Taken before the replacement, because the placeholder is gone afterwards. In the
            // example above it is 18.
            const qsizetype posicao = l.indexOf(marca);
            l.replace(marca, w > 0 ? PadRight(descricao.left(w), w) : QString());
            if (!resto.isEmpty())
                l += CRLF + QString(posicao, QLatin1Char(' ')) + resto;
            Add(QStringLiteral("</ae>") + K + l);
        } else {
            Add(QStringLiteral("</ae>") + K + item + QLatin1Char(' ') + codigo + QLatin1Char(' ') + descricao);
            QString v;
            // The wide form sets the fields in fixed columns, so they line up from item to item.
            // They take 15 + 1 + 6 + 3 + 13 = 38 columns, which leaves 10 for the total on a
            // 48-column printer.
            if (C < 48)
                v = quantidade + QLatin1Char('|') + unidade + QStringLiteral(" X ") + valorUnitario + QLatin1Char('|') + total;
            else
                v = PadRight(quantidade, 15) + QLatin1Char(' ') + PadRight(unidade, 6) + QStringLiteral(" X ")
                    + PadRight(valorUnitario, 13) + QLatin1Char('|') + total;
            Add(QStringLiteral("</ae>") + K + PadSpace(v, C));
        }
        if (ImprimeDescAcrescItem) {
            const Currency s = p.vSeg + p.vOutro;
            // The item's net value as the receipt prints it: quantity times unit value in
            // floating point (the unit value carries up to ten places), then the adjustments.
            const double liquido = p.qCom.toDouble() * p.vUnCom + (s + p.vFrete - p.vDesc).toDouble();
            const Currency zero;
            if (p.vDesc > zero) {
                // The net value goes on the last adjustment line alone. For 2 x 5,00 with a
                // discount of 1,00 and freight of 2,00, the discount line shows no net value
                // because freight follows, and the freight line shows 11,00.
                const QString x = (s + p.vFrete) <= zero ? QLatin1Char('|') + Dinheiro(liquido) : QString();
                Add(QStringLiteral("</ae>") + K
                    + PadSpace(QStringLiteral("Desconto ") + PadLeft(FormatarNumero(QStringLiteral("-,0.00"), p.vDesc.toDouble()), 15) + x, C));
            }
            if (p.vFrete > zero) {
                const QString x = s <= zero ? QLatin1Char('|') + Dinheiro(liquido) : QString();
                Add(QStringLiteral("</ae>") + K
                    + PadSpace(QStringLiteral("Frete ") + PadLeft(FormatarNumero(QStringLiteral("+,0.00"), p.vFrete.toDouble()), 15) + x, C));
            }
            if (s > zero)
                Add(QStringLiteral("</ae>") + K
                    + PadSpace(QStringLiteral("Acréscimo ") + PadLeft(FormatarNumero(QStringLiteral("+,0.00"), s.toDouble()), 15)
                                   + QLatin1Char('|') + Dinheiro(liquido),
                               C));
        }
        if (ExibeInforAdicProduto == TinfAdcProd::infSeparadamente && !det.infAdProd.trimmed().isEmpty())
            Add(K + det.infAdProd);
    }
}

void TVORaNFeDANFeESCPOS::GerarInformacoesTotais()
{
    const QString K = TagLigaCondensado();
    const int C = ColunasCondensado();
    const TICMSTot& t = nota().Total.ICMSTot;
    const bool semExpandido = C < 46;
    // An expanded character takes two columns, so the highlighted lines are laid out in half the
    // width: 32 characters on 64 columns. Below 46 columns they stay in the ordinary size and use
    // the full width.
    const int largura = semExpandido ? C : C / 2;
    const QString liga = semExpandido ? QString() : QStringLiteral("<e>");
    const QString desliga = semExpandido ? QString() : QStringLiteral("</e>");
    // With item adjustments printed above, the word "total" sets the note's sums apart from them.
    const QString sufixo = ImprimeDescAcrescItem ? QStringLiteral(" total") : QString();
    const Currency zero;
    // Without adjustments the total is also the amount due, so that line is highlighted and "Valor
    // a Pagar" is left out. With them, 100,00 less 10,00 prints the total plainly and highlights
    // the amount due. That amount is read from vNF and not calculated here.
    const bool ajustes = t.vDesc > zero || (t.vOutro + t.vFrete + t.vSeg) > zero;
    // Counts item entries, not units sold: three items of two units each print 003.
    Add(K + PadSpace(QStringLiteral("Qtde. total de itens|") + zeros(nota().Det.Count(), 3), C));
    const QString valorTotal = QStringLiteral("Valor total R$|") + dinheiro(t.vProd + nota().Total.ISSQNtot.vServ);
    if (ajustes)
        Add(K + PadSpace(valorTotal, C));
    else
        Add(QStringLiteral("</ae>") + K + liga + PadSpace(valorTotal, largura) + desliga);
    if (t.vDesc > zero)
        Add(K + PadSpace(QStringLiteral("Desconto") + sufixo + QLatin1Char('|') + FormatarNumero(QStringLiteral("-,0.00"), t.vDesc.toDouble()), C));
    if ((t.vOutro + t.vSeg) > zero)
        Add(K + PadSpace(QStringLiteral("Acréscimo") + sufixo + QLatin1Char('|') + FormatarNumero(QStringLiteral("+,0.00"), (t.vOutro + t.vSeg).toDouble()), C));
    if (t.vFrete > zero)
        Add(K + PadSpace(QStringLiteral("Frete") + sufixo + QLatin1Char('|') + FormatarNumero(QStringLiteral("+,0.00"), t.vFrete.toDouble()), C));
    if (ajustes)
        Add(QStringLiteral("</ae>") + K + liga + PadSpace(QStringLiteral("Valor a Pagar R$|") + dinheiro(t.vNF), largura) + desliga);
}

void TVORaNFeDANFeESCPOS::GerarPagamentos()
{
    const QString K = TagLigaCondensado();
    const int C = ColunasCondensado();
    Add(K + PadSpace(QStringLiteral("FORMA DE PAGAMENTO | VALOR PAGO R$"), C));
    for (const TpagCollectionItem& p : nota().pag)
        Add(K + PadSpace(ManterDescricaoPagamentos(p) + QLatin1Char('|') + dinheiro(p.vPag), C));
    // The change recorded in the note wins; the value set on this object is used when the note has
    // none.
    const Currency troco = nota().pag.vTroco > Currency() ? nota().pag.vTroco : vTroco;
    if (troco > Currency())
        Add(K + PadSpace(QStringLiteral("Troco R$|") + dinheiro(troco), C));
}

void TVORaNFeDANFeESCPOS::GerarInformacoesConsultaChaveAcesso()
{
    const QString K = TagLigaCondensado();
    const int C = ColunasCondensado();
    Add(QStringLiteral("</ce>") + K + QStringLiteral("<n>Consulte pela Chave de Acesso em</n>"));
    // The address stored in the note comes first, and the linked component is asked just when it
    // is missing.
    QString endereco = nota().infNFeSupl.urlChave;
    if (endereco.isEmpty() && NFeLigado())
        endereco = NFeLigado()->GetURLConsultaNFCe(nota().Ide.cUF, nota().Ide.tpAmb, nota().infNFe.Versao());
    Add(QStringLiteral("</ce>") + K + QuebraEndereco(endereco, C));
    // The ID carries the "NFe" prefix before the 44 digits of the key, so it is reduced to digits
    // before formatting.
    Add(QStringLiteral("</ce>") + K + QuebraLinhas(FormatarChaveAcesso(SoDigitos(nota().infNFe.ID)), C));
}

QString TVORaNFeDANFeESCPOS::CalcularDadosQRCode() const
{
    const TNFe& nfe = nota();
    // A stored QR text is printed unchanged, so the paper agrees with the XML. Without one it is
    // built by the linked component, and the note must already be signed because the digest of the
    // signature goes into it.
    if (!nfe.infNFeSupl.qrCode.trimmed().isEmpty())
        return nfe.infNFeSupl.qrCode;
    if (!NFeLigado())
        throw Erro(QStringLiteral("Componente VORaNFe não atribuído"));
    // A foreign identity document takes precedence over CNPJCPF, the same choice
    // GerarInformacoesConsumidor makes for the printed title.
    const QString destinatario = !nfe.Dest.idEstrangeiro.isEmpty() ? nfe.Dest.idEstrangeiro : nfe.Dest.CNPJCPF;
    return NFeLigado()->GetURLQRCode(nfe.Ide.cUF, nfe.Ide.tpAmb, SoDigitos(nfe.infNFe.ID), destinatario, nfe.Ide.dEmi,
                                     nfe.Total.ICMSTot.vNF, nfe.Total.ICMSTot.vICMS, nfe.signature.DigestValue,
                                     nfe.infNFe.Versao());
}

QString TVORaNFeDANFeESCPOS::GerarInformacoesConsumidor(bool Lateral)
{
    const QString K = TagLigaCondensado();
    const int n = Lateral ? ColunasCondensado() / 2 : ColunasCondensado();
    const TDest& d = nota().Dest;
    // Without a document the block ends here, so a name or address in the note is not printed.
    if (d.idEstrangeiro.isEmpty() && d.CNPJCPF.isEmpty())
        return K + QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO") + CRLF;
    QString titulo;
    if (!d.idEstrangeiro.isEmpty())
        titulo = QStringLiteral("CONSUMIDOR - Id. Estrangeiro ") + d.idEstrangeiro;
    else if (d.CNPJCPF.trimmed().size() < 12)
        titulo = QStringLiteral("CONSUMIDOR - CPF ") + FormatarCPF(d.CNPJCPF);
    else
        titulo = QStringLiteral("CONSUMIDOR - CNPJ ") + FormatarCNPJ(d.CNPJCPF);
    QString r = QStringLiteral("</ce>") + K + QStringLiteral("<n>") + QuebraLinhas(titulo, n) + QStringLiteral("</n> ") + CRLF;
    r += QuebraLinhas(d.xNome.trimmed(), n) + CRLF;
    const TenderDest& e = d.EnderDest;
    const QString rua = e.xLgr.trimmed();
    // The number is dropped when there is no street to go with it. The outer trim turns an address
    // with no filled part into an empty text, which adds no line.
    const QString a = QString(rua + QLatin1Char(' ') + (rua.isEmpty() ? QString() : e.nro.trimmed()) + QLatin1Char(' ')
                              + e.xCpl.trimmed() + QLatin1Char(' ') + e.xBairro.trimmed() + QLatin1Char(' ')
                              + e.xMun.trimmed() + QLatin1Char(' ') + e.UF.trimmed())
                          .trimmed();
    if (!a.isEmpty())
        r += K + QuebraLinhas(a, n) + CRLF;
    return r;
}

QString TVORaNFeDANFeESCPOS::GerarInformacoesIdentificacaoNFCe(bool Lateral)
{
    const QString K = TagLigaCondensado();
    const int n = Lateral ? ColunasCondensado() / 2 : ColunasCondensado();
    const QString quebraSuave = Lateral ? CRLF : QStringLiteral(" ");
    // A | marks a place where the line may break: the narrow side column starts a new line there,
    // while the full width prints a space and keeps both parts together.
    auto suave = [&](QString s) { return s.replace(QLatin1Char('|'), quebraSuave); };
    const TNFe& nfe = nota();
    const QString protocolo = nfe.procNFe.nProt.trimmed();
    QString r = QStringLiteral("</ce>") + K + QStringLiteral("<n>");
    QString i = QStringLiteral("NFC-e nº ") + zeros(nfe.Ide.nNF, 9) + QStringLiteral(" Série ") + zeros(nfe.Ide.serie, 3)
        + QLatin1Char('|') + DataHoraPadrao(nfe.Ide.dEmi) + QStringLiteral("</n>");
    // The copy is named just while the note has no protocol. The bold opened in r is closed inside
    // i, before this text.
    if (protocolo.isEmpty())
        i += ViaConsumidor ? QStringLiteral("|Via Consumidor") : QStringLiteral("|Via Empresa");
    r += QuebraLinhas(suave(i), n) + CRLF;
    // An off-line note still waiting for authorization leaves these lines out; with a protocol it
    // prints them like other notes.
    if (nfe.Ide.tpEmis != TpcnTipoEmissao::teOffLine || !protocolo.isEmpty()) {
        r += QuebraLinhas(suave(K + QStringLiteral("<n>Protocolo de Autorização:</n>|") + protocolo), n) + CRLF;
        if (nfe.procNFe.dhRecbto.isValid())
            r += QuebraLinhas(suave(K + QStringLiteral("<n>Data de Autorização</n>|") + DataHoraPadrao(nfe.procNFe.dhRecbto)), n)
                + CRLF;
    }
    return r + QStringLiteral("</fn>");
}

QString TVORaNFeDANFeESCPOS::GerarMensagemFiscal() const
{
    const QString K = TagLigaCondensado();
    QString r;
    QString fisco = nota().InfAdic.infAdFisco.trimmed();
    // A semicolon in the stored text stands for a line break. The replacement works on a local
    // copy, so the note keeps its text.
    if (!fisco.isEmpty())
        r += K + fisco.replace(QLatin1Char(';'), CRLF) + CRLF;
    const QString msg = nota().procNFe.xMsg.trimmed();
    if (!msg.isEmpty())
        r += K + msg + CRLF;
    return r;
}

QString TVORaNFeDANFeESCPOS::GerarInformacoesQRCode(const QString& DadosQRCode, bool Cancelamento)
{
    // The settings come before the data so that they apply to this code, and the module width
    // follows the printer's configuration.
    const QString qr = QStringLiteral("<qrcode_tipo>2</qrcode_tipo><qrcode_error>0</qrcode_error><qrcode_largura>")
        + QString::number(m_pos->ConfigQRCode.LarguraModulo()) + QStringLiteral("</qrcode_largura>")
        + QStringLiteral("<qrcode>") + DadosQRCode + QStringLiteral("</qrcode>");
    if (!Cancelamento)
        return qr + CRLF;
    // The event receipt has no NFC-e identification block, so the note's protocol and
    // authorization time are added here, next to the code.
    const QString K = TagLigaCondensado();
    const TNFe& nfe = nota();
    QString r = QStringLiteral("</fn></linha_simples>") + CRLF;
    r += QStringLiteral("</ce>Consulta via leitor de QR Code") + CRLF;
    r += qr + CRLF;
    r += K + QStringLiteral("Protocolo de Autorização") + CRLF;
    r += K + nfe.procNFe.nProt.trimmed() + QLatin1Char(' ')
        + (nfe.procNFe.dhRecbto.isValid() ? DataHoraPadrao(nfe.procNFe.dhRecbto) : QString()) + QStringLiteral("</fn>") + CRLF;
    r += QStringLiteral("</linha_simples>") + CRLF;
    return r;
}

void TVORaNFeDANFeESCPOS::GerarMensagemInteresseContribuinte()
{
    const QString K = TagLigaCondensado();
    const TInfAdic& adic = nota().InfAdic;
    // ImprimeInfContr controls the obsCont entries alone; infCpl is printed whenever it has text.
    if (ImprimeInfContr)
        for (const TobsContCollectionItem& o : adic.obsCont)
            Add(K + QString(o.xCampo.trimmed() + QStringLiteral(": ") + o.xTexto.trimmed()).replace(QLatin1Char(';'), CRLF));
    if (!adic.infCpl.trimmed().isEmpty())
        Add(K + QString(adic.infCpl).replace(QLatin1Char(';'), CRLF));
}

void TVORaNFeDANFeESCPOS::GerarTotalTributos()
{
    if (ImprimeTributos == TpcnTributos::trbNenhum)
        return;
    const QString K = TagLigaCondensado();
    const int C = ColunasCondensado();
    const Currency soma = vTribFed + vTribEst + vTribMun;
    // The three parts are set by the caller and do not come from the note: 5,00, 3,00 and 0,50
    // print a total of 8,50. If their sum is zero, the note's own total below is tried, and
    // nothing is printed when that is zero too.
    if (ImprimeTributos == TpcnTributos::trbSeparadamente && soma > Currency()) {
        Add(K + QuebraLinhas(QStringLiteral("Tributos Incidentes Lei Federal 12.741/12 - Total R$ %1 Federal R$ %2 "
                                            "Estadual R$ %3 Municipal R$ %4")
                                 .arg(dinheiro(soma), dinheiro(vTribFed), dinheiro(vTribEst), dinheiro(vTribMun)),
                             C));
        return;
    }
    const Currency total = nota().Total.ICMSTot.vTotTrib;
    if (total > Currency())
        Add(K + QuebraLinhas(QStringLiteral("Tributos Totais Incidentes(Lei Federal 12.741/12): R$ ") + dinheiro(total), C));
}

void TVORaNFeDANFeESCPOS::GerarRodape()
{
    const QString K = TagLigaCondensado();
    const int C = ColunasCondensado();
    if (!Sistema.isEmpty())
        Add(QStringLiteral("</ce>") + K + QuebraLinhas(Sistema, C));
    if (!Site.isEmpty())
        Add(QStringLiteral("</ce>") + K + QuebraLinhas(Site, C));
    // Must stay the last entry of both receipts, since whatever is added after it would fall
    // beyond the cut.
    Add(m_pos->CortaPapel ? QStringLiteral("</corte>") : QStringLiteral("</pular_linhas>"));
}

void TVORaNFeDANFeESCPOS::GerarDadosEvento()
{
    // With no event loaded this block is skipped and the rest of the receipt is still built. With
    // several, the first one is printed.
    if (!m_eventos || m_eventos->Evento.Count() == 0)
        return;
    const TInfEventoCollectionItem& ev = m_eventos->Evento[0];
    const TInfEvento& inf = ev.InfEvento;
    const TRetInfEvento& ret = ev.RetInfEvento;
    const TNFe& nfe = nota();
    const QString K = TagLigaCondensado();
    // The labels have accents, so they are decoded from UTF-8 before padding; padding by bytes
    // would put the values out of line. "Descrição:" has 10 characters, and the width of 11 leaves
    // one space before the value.
    auto rotulo = [](const char* r) { return PadRight(QString::fromUtf8(r), 11); };
    Add(QStringLiteral("</fn></ce><n>Nota Fiscal para Consumidor Final</n>"));
    Add(QStringLiteral("Número: ") + zeros(nfe.Ide.nNF, 9) + QStringLiteral(" Série: ") + zeros(nfe.Ide.serie, 3));
    Add(QStringLiteral("Emissão: ") + DataHoraPadrao(nfe.Ide.dEmi) + QStringLiteral("</n>"));
    if (nfe.Total.ICMSTot.vNF > Currency())
        Add(QStringLiteral("Valor Documento: R$ ") + dinheiro(nfe.Total.ICMSTot.vNF) + QStringLiteral("</n>"));
    Add(QStringLiteral(" "));
    Add(K + QStringLiteral("CHAVE ACESSO"));
    Add(FormatarChaveAcesso(SoDigitos(nfe.infNFe.ID)));
    Add(QStringLiteral("</linha_simples>"));
    Add(QStringLiteral("</fn><n>EVENTO</n>"));
    Add(QStringLiteral("</fn></ae>") + rotulo("Evento:") + inf.TipoEvento());
    Add(rotulo("Descrição:") + inf.DescEvento());
    Add(rotulo("Orgão:") + QString::number(inf.cOrgao()));
    Add(rotulo("Ambiente:")
        + (ret.tpAmb == TpcnTipoAmbiente::taProducao ? QStringLiteral("PRODUCAO") : QStringLiteral("HOMOLOGAÇÃO - SEM VALOR FISCAL")));
    Add(rotulo("Emissão:") + DataHoraPadrao(inf.dhEvento));
    Add(rotulo("Sequencia:") + QString::number(inf.nSeqEvento));
    Add(rotulo("Versão:") + inf.versaoEvento);
    Add(rotulo("Status:") + ret.xMotivo);
    Add(rotulo("Protocolo:") + ret.nProt);
    Add(rotulo("Registro:") + DataHoraPadrao(ret.dhRegEvento));
    Add(QStringLiteral("</linha_simples>"));
}

void TVORaNFeDANFeESCPOS::GerarObservacoesEvento()
{
    if (!m_eventos || m_eventos->Evento.Count() == 0)
        return;
    const TDetEvento& det = m_eventos->Evento[0].InfEvento.detEvento;
    // A justification takes precedence over a correction text. An event with neither adds no
    // heading and no separator line.
    if (!det.xJust.isEmpty()) {
        Add(QStringLiteral("</linha_simples>"));
        Add(QStringLiteral("</fn></ce><n>JUSTIFICATIVA</n>"));
        Add(QStringLiteral("</fn></ae>") + det.xJust);
    } else if (!det.xCorrecao.isEmpty()) {
        Add(QStringLiteral("</linha_simples>"));
        Add(QStringLiteral("</fn></ce><n>CORREÇÃO</n>"));
        Add(QStringLiteral("</fn></ae>") + det.xCorrecao);
    }
}

} // namespace quorel
