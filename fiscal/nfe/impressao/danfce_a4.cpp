/*
 * Lays out the printed auxiliary document of one NFC-e and shows it, prints it or writes it to
 * PDF. The public Imprimir methods only pick flags and go through imprimir, which finds the note
 * with nota, has Gerar build the pages and then sends them to the screen or printer, a stream or a
 * file. Gerar fills bands from top to bottom and hands each to the paginator, so the order of the
 * blocks is the order on paper. Print options, tax amounts and the cancelled flag come from the
 * object's own fields, not from the note, and must be set before the call.
 */
#include "fiscal/nfe/impressao/danfce_a4.h"

#include "fiscal/core/tables/chave.h"
#include "fiscal/core/tables/formatacao.h"
#include "fiscal/impressao/dfe_report.h"
#include "fiscal/impressao/folha.h"
#include "fiscal/impressao/textos.h"
#include "fiscal/nfe/componente_nfe.h"

namespace quorel {

using namespace impressao;
using relatorio::Fonte;

namespace {

// Width of the drawing area, shared by every band. Right-hand boxes are given as Largura minus
// their start, so a change here also calls for checking the fixed x positions, such as the total
// column that starts at 642.
constexpr double Largura = 718;

// The pattern has two parts split by a semicolon; the second spells out its own minus sign after
// the currency mark, for negative amounts.
QString reais(Currency v)
{
    return FormatarNumero(QStringLiteral("R$ ,0.00;R$ -,0.00"), v.toDouble());
}

QString reais(double v)
{
    return FormatarNumero(QStringLiteral("R$ ,0.00;R$ -,0.00"), v);
}

// Takes a size in points, while fonteAltura, used for the stub and the item lines, takes a height;
// the two numbers can't be swapped for each other.
Fonte arial(double pontos, bool negrito = false)
{
    return fontePontos(QStringLiteral("Arial"), pontos, negrito);
}

// One line of caption and value, the value against the right edge.
Banda linhaValor(const QString& legenda, const QString& valor, bool negrito = false)
{
    // The caption ends at 590 and the value runs from 592 to 716 (592 + 718 - 594). The totals
    // band repeats these positions for its subtotal, so both must move together to keep the
    // amounts in one column.
    Banda b(14);
    b.texto(300, 1, 290, 12, legenda, arial(8, negrito), Qt::AlignRight | Qt::AlignTop);
    b.texto(592, 1, Largura - 594, 12, valor, arial(8, negrito), Qt::AlignRight | Qt::AlignTop);
    return b;
}

// Builds a one-line address in which each optional part brings its own separator, so an empty
// complement or district leaves no doubled dash.
QString enderecoEmitente(const TenderEmit& e)
{
    QString r = e.xLgr;
    auto mais = [&](const QString& sep, const QString& parte) {
        if (!parte.isEmpty())
            r += sep + parte;
    };
    mais(QStringLiteral(", "), e.nro);
    mais(QStringLiteral(" - "), e.xCpl);
    mais(QStringLiteral(" - "), e.xBairro);
    mais(QStringLiteral(" - "), e.xMun);
    mais(QStringLiteral(" - "), e.UF);
    if (e.CEP != 0) {
        // The postal code is held as a number and has lost its leading zeros; padding to eight
        // digits restores them before the split. For example 1310100 becomes 01310100 and prints
        // as 01310-100. Zero means no code and is left out by the test above.
        const QString cep = QString::number(e.CEP).rightJustified(8, QLatin1Char('0'));
        r += QStringLiteral(" - ") + cep.left(5) + QLatin1Char('-') + cep.mid(5);
    }
    if (!e.fone.isEmpty())
        r += QStringLiteral(" - TEL: ") + fiscal::FormatarFone(e.fone);
    return r;
}

} // namespace

// A note passed in wins and needs no linked component; without one, the first note of the
// component's list is used. The result is a reference, so the note must stay alive and unchanged
// until printing ends.
const TNFe& TVORaNFeDANFCeFortesA4::nota(const TNFe* ANFe) const
{
    if (ANFe)
        return *ANFe;
    if (!NFeLigado())
        throw EVORaNFeException(QStringLiteral("Componente VORaNFe não atribuí\u00ADdo"));
    if (NFeLigado()->NotasFiscais().Count() == 0)
        throw EVORaNFeException(QStringLiteral("Nenhuma NFC-e carregada para imprimir"));
    return NFeLigado()->NotasFiscais().Items(0).NFe();
}

QString TVORaNFeDANFCeFortesA4::ConteudoQRCode(const TNFe& n) const
{
    // The code stored at signing is the one the authority knows; it is built again only when the
    // note carries none.
    if (!n.infNFeSupl.qrCode.trimmed().isEmpty())
        return n.infNFeSupl.qrCode;
    if (!NFeLigado())
        throw EVORaNFeException(QStringLiteral("Componente VORaNFe não atribuí\u00ADdo"));
    // A foreign id takes precedence over CNPJ/CPF and is passed as written, while the CNPJ/CPF is
    // reduced to digits. With neither, the consumer argument is an empty text.
    const QString consumidor = !n.Dest.idEstrangeiro.isEmpty() ? n.Dest.idEstrangeiro : SoDigitos(n.Dest.CNPJCPF);
    return NFeLigado()->GetURLQRCode(n.Ide.cUF, n.Ide.tpAmb, SoDigitos(n.infNFe.ID), consumidor, n.Ide.dEmi,
                                     n.Total.ICMSTot.vNF, n.Total.ICMSTot.vICMS, n.signature.DigestValue, n.infNFe.Versao());
}

// Gives the opening tax line for the chosen mode: nothing when taxes are off, only a heading when
// they are listed separately (Gerar adds the amounts below it), otherwise one sentence made from
// the amounts set on this object. The note itself isn't read.
QString TVORaNFeDANFCeFortesA4::LinhaTributos(const TNFe&) const
{
    if (ImprimeTributos == TpcnTributos::trbNenhum)
        return QString();
    if (ImprimeTributos == TpcnTributos::trbSeparadamente)
        return QStringLiteral("Você pagou aproximadamente : ");
    if ((vTribFed + vTribEst + vTribMun).isZero())
        return QString();
    const Currency zero;
    // Decides the joining words. With federal 10, state 5 and municipal 2, the parts read Federal,
    // then Estadual e, then municipal; with no municipal amount, the federal part ends in "e" and
    // the state part closes the sentence.
    const bool estadualEMunicipal = vTribEst > zero && vTribMun > zero;
    QString r = QStringLiteral("Tributos aproxidamente R$:");
    if (!vTribFed.isZero())
        r += QLatin1Char(' ') + Dinheiro(vTribFed.toDouble()) + (estadualEMunicipal ? QStringLiteral(" Federal, ") : QStringLiteral(" Federal e "));
    if (!vTribEst.isZero())
        r += QLatin1Char(' ') + Dinheiro(vTribEst.toDouble()) + (estadualEMunicipal ? QStringLiteral(" Estadual e ") : QStringLiteral(" Estadual"));
    if (!vTribMun.isZero())
        r += QLatin1Char(' ') + Dinheiro(vTribMun.toDouble()) + QStringLiteral(" municipal");
    return r;
}

// Builds the whole document without sending it anywhere. It can throw through ConteudoQRCode when
// the note has no stored code and no component is linked.
relatorio::Documento TVORaNFeDANFCeFortesA4::Gerar(const TNFe& n, bool AResumido)
{
    const QMarginsF margens = TDFeReportFortes::AjustarMargem(*this);
    Paginador pag(QSizeF(210, 297), margens);
    const TICMSTot& t = n.Total.ICMSTot;
    const Currency zero;
    const QString numero = FormatarNumero(QStringLiteral(",0"), n.Ide.nNF);
    const QString serie = FormatarNumero(QStringLiteral("000"), n.Ide.serie);

    // Receipt stub and cut line, page 1, only for a consumer with a name.
    QList<Banda> cabecalho1;
    if (!n.Dest.xNome.trimmed().isEmpty()) {
        // The frame is 52 high in a band of 57, which leaves a gap before the cut line. The
        // horizontal rule stops at 602, where the upright one stands, so the number box on the
        // right keeps the full height.
        Banda s(57);
        const Fonte f7 = fonteAltura(QStringLiteral("Arial"), 7);
        s.retangulo(0, 0, Largura, 52);
        s.texto(4, 3, 596, 9, QStringLiteral("RECEBEMOS DE %1 OS PRODUTOS / SERVIÇOS CONSTANTES DA NOTA FISCAL INDICADO AO LADO").arg(n.Emit.xNome), f7);
        s.texto(4, 13, 596, 10, QStringLiteral("EMISSÃO: ") + DataBR(n.Ide.dEmi) + QStringLiteral("  -  DEST. / REM.: ") + n.Dest.xNome + QStringLiteral("  -  VALOR TOTAL: R$ ") + Dinheiro(t.vNF.toDouble()),
                f7, Qt::AlignHCenter | Qt::AlignTop);
        s.linha(0, 25, 602, 25);
        s.linha(102, 25, 102, 52);
        s.linha(602, 0, 602, 52);
        s.texto(3, 28, 98, 8, QStringLiteral("DATA DE RECEBIMENTO"), arial(5.5));
        s.texto(105, 28, 490, 8, QStringLiteral("IDENTIFICAÇÃO E ASSINATURA DO RECEBEDOR"), arial(5.5));
        s.texto(602, 3, Largura - 602, 15, QStringLiteral("NFC-e"), arial(11, true), Qt::AlignHCenter | Qt::AlignTop);
        s.texto(602, 19, Largura - 602, 14, QStringLiteral("Nº ") + numero, arial(9, true), Qt::AlignHCenter | Qt::AlignTop);
        s.texto(602, 34, Largura - 602, 14, QStringLiteral(" Série ") + serie, arial(9), Qt::AlignHCenter | Qt::AlignTop);
        Banda d(14);
        d.linhaTracejada(0, Largura, 6);
        cabecalho1 << s << d;
    }

    // Emitter.
    Banda bEmit;
    {
        const TEmit& e = n.Emit;
        // The loader is called only when a logo is set, and a null image is simply not drawn
        // further down. The texts keep 85 free on both sides either way, so they stay centred on
        // the page and clear of the logo, which ends at 79.
        const QImage logo = Logo.isEmpty() ? QImage() : TDFeReportFortes::CarregarLogo(Logo);
        // Running position: each text adds the height it used, so a long name or address that
        // wraps pushes the following lines down.
        double y = 4;
        if (ImprimeNomeFantasia && !e.xFant.isEmpty())
            y += bEmit.texto(85, y, Largura - 170, 0, e.xFant, arial(15, true), Qt::AlignHCenter | Qt::AlignTop, true);
        y += bEmit.texto(85, y, Largura - 170, 0, e.xNome, arial(13), Qt::AlignHCenter | Qt::AlignTop, true);
        QString docs = QStringLiteral("CNPJ: ") + fiscal::FormatarCNPJ(SoDigitos(e.CNPJCPF));
        if (!e.IM.trimmed().isEmpty())
            docs += QStringLiteral("   Inscrição Municipal: ") + e.IM;
        if (!e.IE.trimmed().isEmpty())
            docs += QStringLiteral("   Inscrição Estadual: ") + e.IE;
        y += bEmit.texto(85, y, Largura - 170, 0, docs, arial(8), Qt::AlignHCenter | Qt::AlignTop, true);
        y += bEmit.texto(85, y, Largura - 170, 0, enderecoEmitente(e.EnderEmit), arial(8), Qt::AlignHCenter | Qt::AlignTop, true);
        // The logo reaches down to 75, so the frame is never lower than 80 even with little text.
        // With y at 60 the height is 80; with y at 90 it is 94. The band is 2 taller than the
        // frame.
        const double h = std::max(80.0, y + 4);
        if (!logo.isNull())
            bEmit.imagem(4, 5, 75, 70, logo);
        bEmit.retangulo(0, 0, Largura, h);
        bEmit.setAltura(h + 2);
    }
    Banda titulo(32);
    titulo.texto(0, 2, Largura, 13, QStringLiteral("DANFE NFC-e - Documento Auxiliar da Nota Fiscal de Consumidor Eletrônica"),
                 arial(9), Qt::AlignHCenter | Qt::AlignTop);
    titulo.texto(0, 16, Largura, 13, QStringLiteral("Não permite aproveitamento de crédito de ICMS"), arial(9, true),
                 Qt::AlignHCenter | Qt::AlignTop);

    // Item columns: product, description, quantity, unit value, [discount, surcharge], total.
    struct Col {
        // Left edge, width and horizontal alignment of a column. Headings and item cells both read
        // the same values, which keeps them lined up.
        double x, w;
        Qt::Alignment a;
    };
    // Without the discount and surcharge columns the description gets their room: it runs from 72
    // to 468 instead of 342, and quantity and unit value move right by 126. The total stays at 642
    // in both layouts.
    const bool ajustes = ImprimeDescAcrescItem;
    const Col cProd {0, 70, Qt::AlignLeft}, cDesc {72, ajustes ? 270.0 : 396.0, Qt::AlignLeft};
    const Col cQtd {ajustes ? 344.0 : 470.0, 75, Qt::AlignRight}, cUnit {ajustes ? 421.0 : 547.0, 80, Qt::AlignRight};
    const Col cDes {503, 65, Qt::AlignRight}, cAcr {570, 70, Qt::AlignRight}, cTot {642, Largura - 642, Qt::AlignRight};
    Banda colunas(16);
    {
        const Fonte f = arial(8, true);
        auto cab = [&](const Col& c, const QString& t_) { colunas.texto(c.x, 2, c.w, 12, t_, f, c.a | Qt::AlignTop); };
        cab(cProd, QStringLiteral("Produto"));
        cab(cDesc, QStringLiteral("Descrição do Produto"));
        cab(cQtd, QStringLiteral("Quantidade"));
        cab(cUnit, QStringLiteral("Vlr.Unitário"));
        if (ajustes) {
            cab(cDes, QStringLiteral("Desconto"));
            cab(cAcr, QStringLiteral("Acrésc/Frete"));
        }
        cab(cTot, QStringLiteral("Valor Total"));
        colunas.linha(0, 15, Largura, 15);
    }

    // Returns the bands that open a page: stub, emitter and title on page 1 only, column headings
    // on each page unless the summary was asked for. It captures local variables by reference, so
    // it must not be called after Gerar returns, and it has to be set before the first band is
    // placed.
    pag.abertura = [&](int pagina) {
        QList<Banda> r;
        if (pagina == 1)
            r << cabecalho1 << bEmit << titulo;
        if (!AResumido)
            r << colunas;
        return r;
    };

    if (!AResumido) {
        const Fonte f = fonteAltura(QStringLiteral("Arial"), 11);
        for (int i = 0; i < n.Det.Count(); ++i) {
            const TDetCollectionItem& d = n.Det[i];
            const TProd& p = d.Prod;
            Banda b;
            QString descricao = p.xProd;
            // The semicolon serves as a line break in the note's free texts. The replacement works
            // on a copy, since the note is const.
            if (!d.infAdProd.isEmpty())
                descricao += QStringLiteral(" - ") + QString(d.infAdProd).replace(QLatin1Char(';'), QuebraDeLinha());
            double h = 0;
            // Draws one cell and keeps the tallest height in h. Product code and description may
            // wrap, and the band then takes the height of the longest of them.
            auto cel = [&](const Col& c, const QString& t_, bool quebrar = false) {
                h = std::max(h, b.texto(c.x, 1, c.w, 0, t_, f, c.a | Qt::AlignTop, quebrar));
            };
            cel(cProd, p.cProd, true);
            cel(cDesc, descricao, true);
            cel(cQtd, FormatarQuantidade(p.qCom.toDouble(), true) + QLatin1Char(' ') + p.uCom);
            cel(cUnit, QStringLiteral("R$ ") + FormatarValorUnitario(p.vUnCom));
            if (ajustes) {
                cel(cDes, Dinheiro(p.vDesc.toDouble()));
                // Freight, insurance and other charges of the item share this one column.
                cel(cAcr, Dinheiro((p.vFrete + p.vSeg + p.vOutro).toDouble()));
            }
            cel(cTot, reais(p.vProd));
            b.setAltura(h + 2);
            // Shades every second item, starting with the second (index 1). The grey box has to be
            // drawn before the texts or it would cover them, so the operations are rebuilt with
            // the background first. The band's height must already be set, because the box takes
            // its size from it.
            if (i % 2 == 1) {
                Banda fundo(b.altura());
                fundo.retangulo(0, 0, Largura, b.altura(), 0, QColor(0xEE, 0xEE, 0xEE));
                fundo.operacoes() << b.operacoes();
                b.operacoes() = fundo.operacoes();
            }
            pag.colocar(b);
        }
    }

    // Totals.
    {
        Banda b(14);
        b.linha(0, 1, Largura, 1);
        b.texto(0, 2, 200, 12, QStringLiteral("Quantidade Total de Itens:"), arial(8));
        // Counts the item entries of the note, not the sum of their quantities: one line with
        // quantity 10 counts as 1.
        b.texto(200, 2, 80, 12, FormatarNumero(QStringLiteral(",0"), double(n.Det.Count())), arial(8), Qt::AlignRight | Qt::AlignTop);
        b.texto(300, 2, 290, 12, QStringLiteral("Subtotal :"), arial(8, true), Qt::AlignRight | Qt::AlignTop);
        b.texto(592, 2, Largura - 594, 12, reais(t.vProd), arial(8, true), Qt::AlignRight | Qt::AlignTop);
        b.setAltura(15);
        pag.colocar(b);
    }
    if (t.vDesc > zero)
        pag.colocar(linhaValor(QStringLiteral("Valor Desconto :"), reais(t.vDesc)));
    if ((t.vFrete + t.vSeg + t.vOutro) > zero)
        pag.colocar(linhaValor(QStringLiteral("Valor Acréscimo :"), reais(t.vSeg + t.vOutro)));
    if (t.vFrete > zero)
        pag.colocar(linhaValor(QStringLiteral("Valor Frete :"), reais(t.vFrete)));
    // Taken from the note's own total rather than worked out from the lines above, and printed
    // even when it is zero.
    pag.colocar(linhaValor(QStringLiteral("VALOR TOTAL :"), reais(t.vNF), true));

    // Payments and change.
    {
        Banda b(16);
        b.linha(0, 1, Largura, 1);
        b.texto(0, 3, 400, 12, QStringLiteral("Forma de Pagamento"), arial(8, true));
        b.texto(400, 3, Largura - 402, 12, QStringLiteral("Valor Pago"), arial(8, true), Qt::AlignRight | Qt::AlignTop);
        pag.colocar(b);
        for (const TpagCollectionItem& p : n.pag) {
            Banda l(13);
            l.texto(0, 1, 500, 12, FormaPagamentoToDescricao(p.tPag, p.xPag), arial(8));
            l.texto(500, 1, Largura - 502, 12, reais(p.vPag), arial(8), Qt::AlignRight | Qt::AlignTop);
            pag.colocar(l);
        }
        // Change stated in the note wins; the value set on this object is only a fallback. With 0
        // in the note and 5 here, 5 is printed; with 3 in the note, 3 is printed. When neither is
        // positive the line is dropped.
        const Currency troco = n.pag.vTroco > zero ? n.pag.vTroco : vTroco;
        if (troco > zero)
            pag.colocar(linhaValor(QStringLiteral("Troco :"), reais(troco), true));
    }

    // Approximate taxes.
    {
        const QString linha = LinhaTributos(n);
        if (ImprimeTributos != TpcnTributos::trbNenhum) {
            // In the one-sentence mode the text is empty when all three amounts sum to zero; the
            // rule and a band at least 14 high are still placed.
            Banda b;
            b.linha(0, 1, Largura, 1);
            b.texto(0, 3, Largura, 0, linha, arial(8, true), Qt::AlignLeft | Qt::AlignTop, true);
            b.setAltura(std::max(14.0, b.altura() + 1));
            pag.colocar(b);
        }
        if (ImprimeTributos == TpcnTributos::trbSeparadamente) {
            const double fed = vTribFed.toDouble(), est = vTribEst.toDouble(), mun = vTribMun.toDouble();
            // The wording follows which local tax is present beside the federal one. Federal 10
            // with municipal 2 and no state tax reads as services, federal 10 with state 5 and no
            // municipal tax reads as products, and other combinations keep the text that names
            // both.
            QString quarta = QStringLiteral("pelos produtos/serviços :");
            if (fed > 0 && mun > 0 && est == 0)
                quarta = QStringLiteral("pelos serviços :");
            else if (fed > 0 && est > 0 && mun == 0)
                quarta = QStringLiteral("pelos produtos :");
            const double liquido = (t.vProd - t.vDesc + t.vOutro + t.vFrete).toDouble() - (fed + est + mun);
            pag.colocar(linhaValor(QStringLiteral("Tributos Federais :"), reais(vTribFed)));
            pag.colocar(linhaValor(QStringLiteral("Tributos Estaduais :"), reais(vTribEst)));
            pag.colocar(linhaValor(QStringLiteral("Tributos Municipais :"), reais(vTribMun)));
            pag.colocar(linhaValor(quarta, reais(liquido)));
        }
        QString fonte;
        if (t.vTotTrib > zero)
            fonte = QStringLiteral("Informação dos Tributos Totais (Lei Federal 12.741/2012 ) ") + reais(t.vTotTrib);
        if (!FonteTributos.trimmed().isEmpty())
            fonte += QStringLiteral("Fonte : ") + FonteTributos + QStringLiteral("  ") + ChaveTributos + QLatin1Char(' ');
        Banda b;
        b.texto(0, 1, Largura, 0, fonte, arial(7), Qt::AlignLeft | Qt::AlignTop, true);
        // This band is placed in every tax mode, even with no source text, and then leaves at
        // least 12 of blank space.
        b.setAltura(std::max(12.0, b.altura() + 2));
        pag.colocar(b);
    }

    // Taxpayer's area.
    const QString infCpl = QString(n.InfAdic.infCpl.trimmed()).replace(QLatin1Char(';'), QuebraDeLinha());
    if (!infCpl.isEmpty()) {
        QString texto;
        if (ImprimeInfContr)
            for (const TobsContCollectionItem& o : n.InfAdic.obsCont)
                texto += QString(o.xCampo + QStringLiteral(": ") + o.xTexto).replace(QLatin1Char(';'), QuebraDeLinha()) + QuebraDeLinha();
        texto += infCpl + QuebraDeLinha();
        Banda b;
        b.texto(0, 3, Largura, 12, QStringLiteral("ÁREA DE MENSAGEM DE INTERESSE DO CONTRIBUINTE"), arial(8, true),
                Qt::AlignHCenter | Qt::AlignTop);
        // Each paragraph was added with a line break after it; trimming drops the last one, so
        // that it doesn't add an empty line to the measured height.
        b.texto(4, 16, Largura - 8, 0, texto.trimmed(), arial(8), Qt::AlignLeft | Qt::AlignTop, true);
        b.setAltura(b.altura() + 3);
        pag.colocar(b);
    }

    // Fiscal area.
    {
        Banda b;
        QString cabecalho;
        // Any emission type other than normal counts as contingency. Together with the test
        // environment this gives four headings, and the test environment one always states that
        // the note has no fiscal value.
        const bool contingencia = n.Ide.tpEmis != TpcnTipoEmissao::teNormal;
        if (n.Ide.tpAmb == TpcnTipoAmbiente::taHomologacao)
            cabecalho = contingencia ? QStringLiteral("EMITIDA EM CONTINGÊNCIA - AMBIENTE DE HOMOLOGAÇÃO -  SEM VALOR FISCAL")
                                     : QStringLiteral("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL");
        else
            cabecalho = contingencia ? QStringLiteral("EMITIDA EM CONTINGÊNCIA") : QStringLiteral("ÁREA DE MENSAGEM FISCAL");
        // The address stored in the note comes first and the component is asked only when it is
        // blank. With no component the address stays empty and printing goes on, unlike the QR
        // code, which throws.
        QString consulta = n.infNFeSupl.urlChave;
        if (consulta.isEmpty() && NFeLigado())
            consulta = NFeLigado()->GetURLConsultaNFCe(n.Ide.cUF, n.Ide.tpAmb, n.infNFe.Versao());
        double y = 4;
        y += b.texto(4, y, Largura - 8, 0, cabecalho, arial(9, true), Qt::AlignHCenter | Qt::AlignTop, true);
        y += b.texto(4, y, Largura - 8, 0,
                     QStringLiteral("Número ") + numero + QStringLiteral(" Série ") + serie + QStringLiteral(" Emissão ")
                         + DataHoraCompleta(n.Ide.dEmi),
                     arial(8), Qt::AlignHCenter | Qt::AlignTop, true);
        y += b.texto(4, y, Largura - 8, 0, QStringLiteral("Consulte pela Chave de Acesso em ") + consulta, arial(8),
                     Qt::AlignHCenter | Qt::AlignTop, true);
        // Status 0 in a normal emission means that no answer of the authority is recorded, so a
        // red warning takes the place of the access key. A contingency note keeps its key, since
        // it may be printed before it is sent.
        if (n.Ide.tpEmis == TpcnTipoEmissao::teNormal && n.procNFe.cStat == 0) {
            y += b.texto(4, y, Largura - 8, 0, QStringLiteral("NFC-E NÃO ENVIADA PARA SEFAZ"), arial(10, true),
                         Qt::AlignHCenter | Qt::AlignTop, true, Qt::red);
        } else {
            y += b.texto(4, y, Largura - 8, 0, QStringLiteral("CHAVE DE ACESSO"), arial(8, true), Qt::AlignHCenter | Qt::AlignTop);
            y += b.texto(4, y, Largura - 8, 0, FormatarChaveAcesso(SoDigitos(n.infNFe.ID)), arial(9), Qt::AlignHCenter | Qt::AlignTop);
        }
        y += b.texto(4, y, Largura - 8, 12, Cancelada ? QStringLiteral("NF-e CANCELADA") : QString(), arial(10, true),
                     Qt::AlignHCenter | Qt::AlignTop, true);
        if (!n.procNFe.xMsg.isEmpty())
            y += b.texto(4, y, Largura - 8, 0, n.procNFe.xMsg, arial(8), Qt::AlignHCenter | Qt::AlignTop, true);
        y += 4;
        // The frame can only be sized once the texts have been measured, so they are laid out in b
        // first and then copied into a second band, shifted by 2. With y at 60 the frame runs from
        // 2 to 62 in a band of 64.
        Banda quadro(y + 4);
        quadro.retangulo(0, 2, Largura, y);
        quadro.anexar(b, 2);
        pag.colocar(quadro);
    }

    // Consumer.
    {
        const TDest& d = n.Dest;
        QString id;
        // The foreign id is preferred when both are present. A CNPJ/CPF under 12 characters is
        // formatted as a CPF (11 digits) and a longer one as a CNPJ (14 digits). With neither, the
        // consumer's name isn't printed here.
        if (d.idEstrangeiro.isEmpty() && d.CNPJCPF.isEmpty())
            id = QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO");
        else if (!d.idEstrangeiro.isEmpty())
            id = QStringLiteral("CNPJ/CPF/ID Estrangeiro -") + d.idEstrangeiro + QLatin1Char(' ') + d.xNome;
        else
            id = QStringLiteral("CNPJ/CPF/ID Estrangeiro -")
                + (d.CNPJCPF.trimmed().size() < 12 ? fiscal::FormatarCPF(SoDigitos(d.CNPJCPF)) : fiscal::FormatarCNPJ(SoDigitos(d.CNPJCPF)))
                + QLatin1Char(' ') + d.xNome;
        const TenderDest& e = d.EnderDest;
        // Five parts are joined with blanks whether filled or not, so a missing address is four
        // blanks rather than an empty text; that is why the test below trims it first.
        const QString endereco = e.xLgr.trimmed() + QLatin1Char(' ') + e.nro.trimmed() + QLatin1Char(' ') + e.xCpl.trimmed()
            + QLatin1Char(' ') + e.xBairro.trimmed() + QLatin1Char(' ') + e.xMun.trimmed();
        Banda b;
        double y = 4;
        y += b.texto(4, y, Largura - 8, 0, QStringLiteral("CONSUMIDOR"), arial(9, true), Qt::AlignHCenter | Qt::AlignTop);
        y += b.texto(4, y, Largura - 8, 0, id, arial(8), Qt::AlignHCenter | Qt::AlignTop, true);
        if (!endereco.trimmed().isEmpty())
            y += b.texto(4, y, Largura - 8, 0, endereco, arial(8), Qt::AlignHCenter | Qt::AlignTop, true);
        y += 4;
        Banda quadro(y + 4);
        quadro.retangulo(0, 2, Largura, y);
        quadro.anexar(b, 2);
        pag.colocar(quadro);
    }

    // QR code and protocol.
    {
        Banda b;
        b.texto(0, 4, Largura, 12, QStringLiteral("Consulta via leitor de QR Code"), arial(8, true), Qt::AlignHCenter | Qt::AlignTop);
        // Positions in this band are fixed: the code area runs from 18 to 151, the protocol starts
        // at 155 and the system line at 170, within a height of 183.
        b.qrcode(1, 18, 716, 133, ConteudoQRCode(n));
        // The label is printed even without a protocol number; the date follows only when the
        // receipt time is valid.
        QString protocolo = QStringLiteral("Protocolo de Autorização: ") + n.procNFe.nProt + QLatin1Char(' ');
        if (n.procNFe.dhRecbto.isValid())
            protocolo += DataHoraCompleta(n.procNFe.dhRecbto);
        b.texto(0, 155, Largura, 12, protocolo, arial(8), Qt::AlignHCenter | Qt::AlignTop);
        Fonte sistema = arial(7, true);
        sistema.italico = true;
        b.texto(0, 170, Largura, 11, Sistema.trimmed().isEmpty() ? SistemaPadrao() : Sistema, sistema, Qt::AlignRight | Qt::AlignTop);
        b.setAltura(183);
        pag.colocar(b);
    }
    return pag.terminar(SoDigitos(n.infNFe.ID));
}

// Common path of all the print calls. The pages are built before any destination is touched, so a
// missing note or component throws while the stream still has its old content.
void TVORaNFeDANFCeFortesA4::imprimir(const TNFe* ANFe, bool resumido, bool pdf, QIODevice* destino)
{
    const TNFe& n = nota(ANFe);
    relatorio::Documento doc = Gerar(n, resumido);
    if (!pdf) {
        TDFeReportFortes::MostrarOuImprimir(doc, *this);
        return;
    }
    // The default name is made of the key digits, a mark for a cancelled note and an .xml ending.
    // It serves as the document title, and the ending is replaced below when a file is written.
    QString titulo = NomeDocumento();
    if (titulo.isEmpty())
        titulo = SoDigitos(n.infNFe.ID) + (Cancelada ? QStringLiteral("-cancelado") : QString()) + QStringLiteral("-nfe.xml");
    doc.titulo = titulo;
    relatorio::InformacaoPdf info;
    info.titulo = titulo;
    info.autor = QStringLiteral("Quorel");
    // The stream is emptied before writing, so earlier content is lost. This path returns early
    // and doesn't change the recorded PDF file name.
    if (destino) {
        TDFeReportFortes::EsvaziarStream(*destino);
        TDFeReportFortes::SalvarPDF(doc, *destino, info);
        return;
    }
    // Cuts the last extension before adding .pdf, so a name ending in -nfe.xml becomes -nfe.pdf. A
    // dot in first position isn't taken for an extension.
    const qsizetype ponto = titulo.lastIndexOf(QLatin1Char('.'));
    const QString nome = (ponto > 0 ? titulo.left(ponto) : titulo) + QStringLiteral(".pdf");
    const QString arquivo = TDFeReportFortes::AjustarFiltroPDF(*this, PathPDF() + nome);
    TDFeReportFortes::SalvarPDF(doc, arquivo, info);
    // Recorded after saving, so a save that throws leaves the previous name in place.
    setArquivoPDF(arquivo);
}

// The two flags stand for summary and PDF; a null destination together with PDF means a file.
void TVORaNFeDANFCeFortesA4::ImprimirDANFE(const TNFe* ANFe)
{
    imprimir(ANFe, false, false, nullptr);
}

void TVORaNFeDANFCeFortesA4::ImprimirDANFEResumido(const TNFe* ANFe)
{
    imprimir(ANFe, true, false, nullptr);
}

void TVORaNFeDANFCeFortesA4::ImprimirDANFEPDF(const TNFe* ANFe)
{
    imprimir(ANFe, false, true, nullptr);
}

// A null stream has to be refused here, because imprimir reads it as a request to write a file.
void TVORaNFeDANFCeFortesA4::ImprimirDANFEPDF(QIODevice* AStream, const TNFe* ANFe)
{
    if (!AStream)
        throw EVORaNFeException(QStringLiteral("AStream precisa estar definido"));
    imprimir(ANFe, false, true, AStream);
}

void TVORaNFeDANFCeFortesA4::ImprimirDANFEResumidoPDF(const TNFe* ANFe)
{
    imprimir(ANFe, true, true, nullptr);
}

// Refuses a null stream for the same reason as the full version: it would otherwise turn into a
// file on disk.
void TVORaNFeDANFCeFortesA4::ImprimirDANFEResumidoPDF(QIODevice* AStream, const TNFe* ANFe)
{
    if (!AStream)
        throw EVORaNFeException(QStringLiteral("AStream precisa estar definido"));
    imprimir(ANFe, true, true, AStream);
}

} // namespace quorel
