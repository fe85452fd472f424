/*
 * Builds a CF-e receipt, for a sale or a cancellation, as tagged lines in the linked printer's
 * buffer, prints it, or strips the tags to give plain text. A print call hands the documents to
 * the base class, activates the printer, runs the blocks in receipt order and then asks for the
 * copies. The blocks take no document: they read it back through venda() and cancelamento(), so
 * the base class must hold it before the first one runs. Their other shared state is the buffer,
 * where order matters because tags such as alignment and font carry over to later lines. Two
 * layout tests, for a logo and a QR code beside text, decide which block prints the consumer, the
 * SAT serial number and the issue date.
 */
#include "fiscal/sat/impressao/extrato_escpos.h"

#include "devices/printer/posprinter.h"
#include "fiscal/core/tables/chave.h"
#include "fiscal/core/tables/estados.h"
#include "fiscal/core/fiscalutil.h"
#include "fiscal/core/tables/formatacao.h"
#include "fiscal/impressao/textos.h"
#include "fiscal/sat/cfe.h"
#include "fiscal/sat/cfecanc.h"
#include "fiscal/sat/sat.h"

#include <QRegularExpression>

namespace quorel::sat {

using namespace impressao;
using fiscal::FormatarCEP;
using fiscal::FormatarCNPJ;
using fiscal::FormatarCNPJouCPF;

namespace {

const QString CRLF = QStringLiteral("\r\n");
constexpr auto Direcao = TVORaPosDirecao::dirEsquerdaParaDireita;

QString dinheiro(Currency v)
{
    return Dinheiro(v.toDouble());
}

// The sign is part of the mask, as in "-,0.00", so callers pass a positive amount: they test it
// against zero first or take abs().
QString comMascara(const char* mascara, Currency v)
{
    return FormatarNumero(QString::fromLatin1(mascara), v.toDouble());
}

// Counts line breaks plus one, so "A\r\nB" gives 2 and an empty text gives 1. The result feeds the
// height of the page-mode region beside the logo.
int linhasDe(const QString& texto)
{
    return int(texto.count(CRLF)) + 1;
}

// The text of a tag pair around a block ("<n>" + bloco + "</n>").
QString negrito(const QString& texto, const QString& bloco)
{
    return RAVOrIViReport::AplicarAtributoTexto(texto, bloco, QStringLiteral("<n>"));
}

} // namespace

// ---- printer ----------------------------------------------------------------------------------

void TVORaSATExtratoESCPOS::AtivarPosPrinter()
{
    // Must come before ImprimirCopias, which uses m_pos without testing it. In the print methods
    // it also runs before any block, so a printer that fails to activate leaves the buffer as it
    // was.
    if (!m_pos)
        throw Erro(QStringLiteral("Componente PosPrinter não associado"));
    m_pos->Ativar();
}

void TVORaSATExtratoESCPOS::ImprimirCopias()
{
    // The text argument is empty because the receipt is already in the buffer. The receipt is
    // built once, and the number of copies is left to the printer.
    m_pos->Imprimir(QString(), false, true, true, NumCopias());
}

void TVORaSATExtratoESCPOS::Add(const QString& linha)
{
    m_pos->Buffer().Add(linha);
}

int TVORaSATExtratoESCPOS::Cc() const
{
    return m_pos->ColunasFonteCondensada();
}

int TVORaSATExtratoESCPOS::Cn() const
{
    return m_pos->ColunasFonteNormal;
}

int TVORaSATExtratoESCPOS::Ce() const
{
    return m_pos->ColunasFonteExpandida();
}

bool TVORaSATExtratoESCPOS::suporta(const QString& tag) const
{
    return !m_pos->TagsNaoSuportadas().contains(tag);
}

bool TVORaSATExtratoESCPOS::SuportaQRCodeLateral() const
{
    // m_pos is tested before suporta, which dereferences it, so the answer is simply false when no
    // printer is linked. The result is also false whenever ImprimeQRCode is off, and GerarRodape
    // relies on that.
    return ImprimeQRCode && ImprimeQRCodeLateral && m_pos && suporta(QStringLiteral("<mp>"));
}

bool TVORaSATExtratoESCPOS::SuportaLogoLateral() const
{
    return m_pos && !m_pos->ConfigLogo.IgnorarLogo && ImprimeLogoLateral && suporta(QStringLiteral("<mp>"));
}

const cfe::TCFe& TVORaSATExtratoESCPOS::venda() const
{
    // Precondition: the base class holds a sale. MontarExtrato and MontarCancelamento see to it; a
    // block called on its own needs the same step first.
    return *CFe();
}

const cfe::TCFeCanc& TVORaSATExtratoESCPOS::cancelamento() const
{
    return *CFeCanc();
}

// A failure while the receipt is being built leaves nothing in the printer's buffer that the
// next print would send.
void TVORaSATExtratoESCPOS::montar(const std::function<void()>& passos)
{
    try {
        passos();
    } catch (...) {
        // Clears the whole buffer, including lines that were there before the receipt began.
        // Rethrowing keeps the print methods from reaching ImprimirCopias. Callers check m_pos
        // before they come here.
        m_pos->Buffer().Clear();
        throw;
    }
}

// ---- print operations -------------------------------------------------------------------------

void TVORaSATExtratoESCPOS::MontarExtrato(cfe::TCFe& ACFe, bool AResumido)
{
    // The class qualifier is essential. An unqualified call would reach this class's override,
    // which activates the printer and calls MontarExtrato again, without end.
    if (AResumido)
        TVORaSATExtratoClass::ImprimirExtratoResumido(&ACFe);
    else
        TVORaSATExtratoClass::ImprimirExtrato(&ACFe);
    if (!m_pos)
        throw Erro(QStringLiteral("Componente PosPrinter não associado"));
    montar([&] {
        // The consumer data closes the header, and the payments follow the total they settle.
        // GerarFechamento has to stay last because it cuts the paper and resets the printer.
        GerarCabecalho(false);
        if (!AResumido)
            GerarItens();
        GerarTotais(false);
        GerarPagamentos();
        GerarObsFisco();
        GerarDadosEntrega();
        GerarObsContribuinte(AResumido);
        GerarRodape(false);
        GerarFechamento();
    });
}

void TVORaSATExtratoESCPOS::MontarCancelamento(cfe::TCFe& ACFe, cfe::TCFeCanc& ACFeCanc)
{
    TVORaSATExtratoClass::ImprimirExtratoCancelamento(&ACFe, &ACFeCanc);
    if (!m_pos)
        throw Erro(QStringLiteral("Componente PosPrinter não associado"));
    // GerarRodape(true) still describes the cancelled sale, with its key and QR code;
    // GerarDadosCancelamento then adds the same data for the cancellation document. Swapping them
    // would put the sale's codes under the cancellation's title.
    montar([&] {
        GerarCabecalho(true);
        GerarTotais(true);
        GerarRodape(true);
        GerarDadosCancelamento();
        GerarFechamento();
    });
}

void TVORaSATExtratoESCPOS::ImprimirExtrato(cfe::TCFe* ACFe)
{
    // The base class takes the document first, and the receipt is then built from CFe() rather
    // than from the argument, so both work on the same document.
    TVORaSATExtratoClass::ImprimirExtrato(ACFe);
    AtivarPosPrinter();
    MontarExtrato(*CFe(), false);
    ImprimirCopias();
}

void TVORaSATExtratoESCPOS::ImprimirExtratoResumido(cfe::TCFe* ACFe)
{
    TVORaSATExtratoClass::ImprimirExtratoResumido(ACFe);
    AtivarPosPrinter();
    MontarExtrato(*CFe(), true);
    ImprimirCopias();
}

void TVORaSATExtratoESCPOS::ImprimirExtratoCancelamento(cfe::TCFe* ACFe, cfe::TCFeCanc* ACFeCanc)
{
    TVORaSATExtratoClass::ImprimirExtratoCancelamento(ACFe, ACFeCanc);
    AtivarPosPrinter();
    MontarCancelamento(*CFe(), *CFeCanc());
    ImprimirCopias();
}

namespace {
// The three stream overloads share this refusal, which comes before any use of the device, the
// document or the printer.
[[noreturn]] void semStream()
{
    throw EVORaSATErro(QStringLiteral("Este componente de impressão não da suporte a impressão em Stream"));
}
} // namespace

void TVORaSATExtratoESCPOS::ImprimirExtrato(QIODevice*, cfe::TCFe*)
{
    semStream();
}

void TVORaSATExtratoESCPOS::ImprimirExtratoResumido(QIODevice*, cfe::TCFe*)
{
    semStream();
}

void TVORaSATExtratoESCPOS::ImprimirExtratoCancelamento(QIODevice*, cfe::TCFe*, cfe::TCFeCanc*)
{
    semStream();
}

QString TVORaSATExtratoESCPOS::GerarImpressaoFiscalMFe(cfe::TCFe* ACFe)
{
    // The argument wins; without one the linked SAT component's current CF-e is used. A document
    // whose ID yields no key counts as not loaded, so an empty CF-e object gives the same error as
    // none at all.
    cfe::TCFe* documento = ACFe ? ACFe : (VORaSAT() ? &VORaSAT()->CFe() : nullptr);
    if (!documento || Chave(documento->infCFe.ID).isEmpty())
        throw EVORaSATErro(QStringLiteral("Nenhum CFe carregado na memória"));
    if (!m_pos)
        throw Erro(QStringLiteral("Componente PosPrinter não associado"));
    // Plain text has no QR code and no page-mode regions: the logo beside the header would
    // leave the regions' numbers in the text once the tags are gone.
    const bool qrcode = ImprimeQRCode, logoLateral = ImprimeLogoLateral;
    // Runs on both the normal and the failing path. The two options are public settings changed
    // only for this call, and leaving them off would alter the next printed receipt.
    auto restaurar = [&] {
        m_pos->Buffer().Clear();
        ImprimeQRCode = qrcode;
        ImprimeLogoLateral = logoLateral;
    };
    // With the QR code off, SuportaQRCodeLateral is false as well, so the consumer, serial number
    // and date are written as ordinary lines and appear in the text.
    ImprimeQRCode = false;
    ImprimeLogoLateral = false;
    m_pos->Buffer().Clear();
    QString texto;
    try {
        MontarExtrato(*documento, false);
        // Matches from a "<" to the nearest ">", so "</ae><c>001" becomes "001". The rows of ">"
        // in a test receipt survive because no "<" comes before them. Text between an opening and
        // a closing tag stays, which is why region numbers must not get into the buffer.
        static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
        for (const QString& entrada : m_pos->Buffer().Linhas())
            texto += QString(entrada).remove(tags) + CRLF;
    } catch (...) {
        restaurar();
        throw;
    }
    restaurar();
    return texto;
}

// ---- blocks -----------------------------------------------------------------------------------

QString TVORaSATExtratoESCPOS::LinhaEnderecoEmissor() const
{
    // Blank parts are dropped together with their separators: street "Rua A", number "10", no
    // complement, district "Centro" and city "Campinas" give "Rua A, 10 Centro Campinas-SP" and
    // then the postal code. The state comes from the code in ide.cUF, not from the address.
    const cfe::TEmit& e = venda().Emit;
    const cfe::TenderEmit& a = e.EnderEmit;
    QString r = a.xLgr.trimmed();
    if (!a.nro.trimmed().isEmpty())
        r += QStringLiteral(", ") + a.nro.trimmed();
    r += QLatin1Char(' ');
    if (!a.xCpl.trimmed().isEmpty())
        r += a.xCpl.trimmed() + QLatin1Char(' ');
    if (!a.xBairro.trimmed().isEmpty())
        r += a.xBairro.trimmed() + QLatin1Char(' ');
    r += a.xMun.trimmed() + QLatin1Char('-') + CUFtoUF(venda().ide.cUF) + QLatin1Char(' ') + FormatarCEP(qint64(a.CEP));
    return r;
}

void TVORaSATExtratoESCPOS::GerarCabecalho(bool Cancelamento)
{
    const cfe::TCFe& c = venda();
    const cfe::TEmit& e = c.Emit;
    if (SuportaLogoLateral()) {
        // Half the condensed columns less a margin of two: 48 columns give 22. The text is wrapped
        // before the bold tags go in, so the tags are not part of what is measured.
        const int w = Cc() / 2 - 2;
        QString t;
        if (!e.xFant.trimmed().isEmpty())
            t = e.xFant + CRLF;
        t += e.xNome + CRLF + LinhaEnderecoEmissor();
        t = QuebraLinhas(t, w);
        t = negrito(t, e.xFant.trimmed().isEmpty() ? e.xNome : e.xFant);
        // Both regions share this height, so it has to cover the wrapped text, and it never falls
        // below 230.
        const int h = std::max(230, m_pos->CalcularAlturaTexto(linhasDe(t)));
        // This line opens page mode and the next Add closes it with "</mp>", so the two belong
        // together and nothing else may come between them.
        Add(QStringLiteral("</zera><mp>") + m_pos->ConfigurarRegiaoModoPagina(0, 0, h, 290, Direcao)
            + QStringLiteral("</logo>"));
        Add(m_pos->ConfigurarRegiaoModoPagina(290, 0, h, 325, Direcao) + QStringLiteral("</ae><c>") + t
            + QStringLiteral("</mp>"));
    } else {
        Add(QStringLiteral("</zera></ce></logo>"));
        Add(QStringLiteral("<n>") + e.xFant + QStringLiteral("</n>"));
        Add(QStringLiteral("<c>") + e.xNome);
        Add(QuebraLinhas(LinhaEnderecoEmissor(), Cc()));
    }

    QString documentos = QStringLiteral("</ce><c>CNPJ:") + FormatarCNPJ(e.CNPJ) + QStringLiteral(" IE:") + e.IE.trimmed();
    const QString im = e.IM.trimmed();
    // A municipal registration of "0" is treated like a blank one and left out.
    if (!im.isEmpty() && im != QLatin1String("0"))
        documentos += QStringLiteral(" IM:") + im;
    Add(documentos);

    const bool teste = c.ide.tpAmb == TpcnTipoAmbiente::taHomologacao;
    // A cancellation receipt carries the number of the cancellation document, while the issuer and
    // the consumer still come from the sale.
    const int nCFe = Cancelamento ? cancelamento().ide.nCFe : c.ide.nCFe;
    Add(QStringLiteral("</ce><c><n>EXTRATO No. <e>") + NumeroExtrato(teste, nCFe) + QStringLiteral("</e>")
        + QStringLiteral(" do CUPOM FISCAL ELETRÔNICO - SAT</n>"));

    if (Cancelamento) {
        Add(QStringLiteral("</ce></fn><n>CANCELAMENTO</n>"));
        Add(QStringLiteral("<c><n>DADOS DO CUPOM FISCAL ELETRÔNICO CANCELADO</n>"));
    }

    if (teste) {
        Add(QStringLiteral("</ce></fn>"));
        Add(QStringLiteral(" = T E S T E ="));
        Add(QStringLiteral(" "));
        for (int i = 0; i < 3; ++i)
            Add(QString(Cn(), QLatin1Char('>')));
        Add(QStringLiteral(" "));
    }

    // Side by side, the consumer goes beside the QR code.
    if (SuportaQRCodeLateral())
        return;
    // Reached only without the side-by-side QR code; otherwise GerarRodape prints the consumer. A
    // blank document still gets a line when ImprimeCPFNaoInformado is on.
    const QString documento = c.Dest.CNPJCPF.trimmed();
    bool consumidor = false;
    if (ImprimeCPFNaoInformado || !documento.isEmpty()) {
        Add(QStringLiteral("</ae><c></linha_simples>"));
        Add(QStringLiteral("CPF/CNPJ do Consumidor: ")
            + (documento.isEmpty() ? QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO") : FormatarCNPJouCPF(documento)));
        consumidor = true;
    }
    if (!c.Dest.xNome.trimmed().isEmpty()) {
        Add(QStringLiteral("Razão Social/Nome: ") + c.Dest.xNome.trimmed());
        consumidor = true;
    }
    if (consumidor && !Cancelamento)
        Add(QStringLiteral("</linha_simples>"));
}

void TVORaSATExtratoESCPOS::GerarItens()
{
    const cfe::TCFe& c = venda();
    const int cc = Cc();
    Add(QStringLiteral("</ae><c>") + PadSpace(QStringLiteral("#|COD|DESC|QTD|UN|VL UN R$|(VL TR R$)*|VL ITEM R$"), cc));
    Add(QStringLiteral("</linha_simples>"));
    const QString marca = QStringLiteral("[DesProd]");
    for (qsizetype i = 0; i < c.Det.Count(); ++i) {
        const cfe::TDetCollectionItem& det = c.Det[i];
        const cfe::TProd& p = det.Prod;
        const QString item = IntToStrZero(det.nItem, 3);
        // The EAN replaces the product code only when the option is on and the item has one, so an
        // item without an EAN still shows its own code.
        const QString codigo = ImprimeCodigoEan && !p.cEAN.trimmed().isEmpty() ? p.cEAN.trimmed() : p.cProd.trimmed();
        const QString descricao = p.xProd.trimmed();
        const QString quantidade = TextoQuantidade(p.qCom, CasasDecimais().MaskqCom);
        const QString unidade = p.uCom.trimmed();
        // Fuel prices always show three decimals, whatever mask is configured for unit prices.
        const QString unitario = p.EhCombustivel ? FormatarNumero(QStringLiteral(",0.000"), p.vUnCom)
                                                 : FormatarNumero(CasasDecimais().MaskvUnCom, p.vUnCom);
        const QString tributo = det.Imposto.vItem12741 > Currency()
            ? QStringLiteral(" (") + dinheiro(det.Imposto.vItem12741) + QStringLiteral(") ")
            : QStringLiteral(" ");
        const QString total = dinheiro(p.vProd);

        if (ImprimeEmUmaLinha) {
            QString l = item + QLatin1Char(' ') + codigo + QLatin1Char(' ') + marca + QLatin1Char(' ') + quantidade
                + QLatin1Char(' ') + unidade + QStringLiteral(" X ") + unitario + tributo + total;
            // The description takes the room the rest of the line leaves (none when there is none).
            const int w = cc - int(l.size()) + int(marca.size());
            // Example: with 64 columns and a line of 50 characters including the 9 of the marker,
            // w is 64 - 50 + 9 = 23. The description is cut or padded to 23, and 41 + 23 fills the
            // 64 columns exactly.
            l.replace(marca, w > 0 ? PadRight(descricao.left(w), w) : QString());
            Add(QStringLiteral("</ae><c>") + l);
        } else {
            Add(QStringLiteral("</ae><c>") + item + QLatin1Char(' ') + codigo + QLatin1Char(' ') + descricao);
            QString v;
            // From 48 columns up, quantity, unit and price are padded so that they line up between
            // items: 15 + 1 + 6 + 3 + 13 = 38 columns, leaving 10 of 48 for the tax and the total.
            // Narrower paper gets the unpadded form.
            if (cc < 48)
                v = quantidade + QLatin1Char('|') + unidade + QStringLiteral(" X ") + unitario + QLatin1Char('|')
                    + tributo + total;
            else
                v = PadRight(quantidade, 15) + QLatin1Char(' ') + PadRight(unidade, 6) + QStringLiteral(" X ")
                    + PadRight(unitario, 13) + QLatin1Char('|') + tributo + total;
            Add(QStringLiteral("</ae><c>") + PadSpace(v, cc));
        }

        bool ajustes = false;
        // Every adjustment line goes through here so that ajustes records that the item had at
        // least one.
        auto linha = [&](const QString& texto) {
            Add(QStringLiteral("</ae><c>") + PadSpace(texto, cc));
            ajustes = true;
        };
        const Currency zero;
        if (ImprimeDescAcrescItem) {
            if (p.vDesc > zero)
                linha(QStringLiteral("desconto sobre item|") + comMascara("-,0.00", p.vDesc));
            if (p.vOutro > zero)
                linha(QStringLiteral("acréscimo sobre item|") + comMascara("+,0.00", p.vOutro));
            if (p.vRatDesc > zero)
                linha(QStringLiteral("rateio de desconto sobre subtotal|") + comMascara("-,0.00", p.vRatDesc));
            if (p.vRatAcr > zero)
                linha(QStringLiteral("rateio de acréscimo sobre subtotal|") + comMascara("+,0.00", p.vRatAcr));
        }
        const cfe::TISSQN& iss = det.Imposto.ISSQN;
        // The ISSQN deduction does not depend on ImprimeDescAcrescItem; it is printed whenever it
        // is above zero, together with the resulting tax base.
        if (iss.vDeducISSQN > zero) {
            linha(QStringLiteral("dedução para ISSQN|") + comMascara("-,0.00", iss.vDeducISSQN));
            linha(QStringLiteral("base de cálculo ISSQN|") + dinheiro(iss.vBC));
        }
        // The blank line separates an adjusted item from the next one, so the last item gets none:
        // with three items, index 2 is not below 2.
        if (ajustes && i < c.Det.Count() - 1)
            Add(QStringLiteral(" "));
    }
}

void TVORaSATExtratoESCPOS::GerarTotais(bool Cancelamento)
{
    const cfe::TCFe& c = venda();
    const cfe::TTotal& t = c.Total;
    if (Cancelamento) {
        Add(QStringLiteral("</ae></fn><n>TOTAL R$</n> ") + dinheiro(t.vCFe));
        return;
    }
    const int cc = Cc();
    // Net of surcharges and discounts on items: surcharges of 2.00 and discounts of 5.00 give
    // -3.00, printed as 3.00 with the minus mask. Subtotal adjustments are kept apart and have
    // their own lines below.
    const Currency d = t.ICMSTot.vOutro - t.ICMSTot.vDesc;
    const Currency zero;
    Add(QStringLiteral("</ae><c> "));
    // The gross total is shown only when some adjustment makes it worth comparing with the final
    // total.
    if (!d.isZero() || !t.DescAcrEntr.vDescSubtot.isZero() || !t.DescAcrEntr.vAcresSubtot.isZero())
        Add(PadSpace(QStringLiteral("Total Bruto de Itens|") + dinheiro(t.ICMSTot.vProd), cc));
    if (!d.isZero())
        Add(PadSpace(QStringLiteral("Total de descontos/acréscimos sobre item|")
                         + comMascara(d.isNegative() ? "-,0.00" : "+,0.00", d.abs()),
                     cc));
    if (t.DescAcrEntr.vDescSubtot > zero)
        Add(PadSpace(QStringLiteral("Desconto sobre subtotal|") + comMascara("-,0.00", t.DescAcrEntr.vDescSubtot), cc));
    if (t.DescAcrEntr.vAcresSubtot > zero)
        Add(PadSpace(QStringLiteral("Acréscimo sobre subtotal|") + comMascara("+,0.00", t.DescAcrEntr.vAcresSubtot), cc));
    Add(QStringLiteral("</ae></fn><e>") + PadSpace(QStringLiteral("TOTAL R$|") + dinheiro(t.vCFe), Ce())
        + QStringLiteral("</e>"));
}

void TVORaSATExtratoESCPOS::GerarPagamentos()
{
    const cfe::TCFe& c = venda();
    const int cn = Cn();
    Add(QStringLiteral("</ae></fn> "));
    for (qsizetype i = 0; i < c.Pagto.Count(); ++i)
        Add(PadSpace(CodigoMPToDescricao(c.Pagto[i].cMP) + QLatin1Char('|') + dinheiro(c.Pagto[i].vMP), cn));
    if (c.Pagto.vTroco > Currency())
        Add(PadSpace(QStringLiteral("Troco R$|") + dinheiro(c.Pagto.vTroco), cn));
}

void TVORaSATExtratoESCPOS::GerarObsFisco()
{
    const QStringList notas = ObservacoesFisco(venda());
    if (notas.isEmpty())
        return;
    Add(QStringLiteral("</ae><c> "));
    for (const QString& n : notas)
        Add(n);
}

void TVORaSATExtratoESCPOS::GerarDadosEntrega()
{
    const cfe::TEntrega& e = venda().Entrega;
    // The state is not part of this test, so an address holding nothing but a state prints no
    // delivery block.
    if (e.xLgr.trimmed().isEmpty() && e.nro.trimmed().isEmpty() && e.xCpl.trimmed().isEmpty()
        && e.xBairro.trimmed().isEmpty() && e.xMun.trimmed().isEmpty())
        return;
    const QString titulo = QStringLiteral("ENDEREÇO DE ENTREGA:");
    QString t = titulo + QLatin1Char(' ') + e.xLgr.trimmed() + QLatin1Char(' ');
    if (!e.nro.trimmed().isEmpty())
        t += QStringLiteral(", ") + e.nro.trimmed();
    t += QLatin1Char(' ');
    if (!e.xCpl.trimmed().isEmpty())
        t += e.xCpl.trimmed() + QLatin1Char(' ');
    if (!e.xBairro.trimmed().isEmpty())
        t += e.xBairro.trimmed() + QLatin1Char(' ');
    t += e.xMun.trimmed() + QLatin1Char('-') + e.UF;
    t = negrito(QuebraLinhas(t, Cc()), titulo);
    Add(QStringLiteral("</ae><c> "));
    Add(t);
}

void TVORaSATExtratoESCPOS::GerarObsContribuinte(bool Resumido)
{
    const cfe::TCFe& c = venda();
    const QString infCpl = c.InfAdic.infCpl.trimmed();
    const bool tributos = ImprimeMsgOlhoNoImposto && c.Total.vCFeLei12741 > Currency();
    if (infCpl.isEmpty() && !tributos)
        return;
    Add(QStringLiteral("</ae></fn> "));
    Add(QStringLiteral("OBSERVAÇÕES DO CONTRIBUINTE"));
    // Semicolons in the additional information act as line breaks and are converted before
    // wrapping, so each piece is wrapped on its own.
    if (!infCpl.isEmpty())
        Add(QStringLiteral("<c>") + QuebraLinhas(QString(infCpl).replace(QLatin1Char(';'), CRLF), Cc()));
    // The asterisk refers to the tax column heading written by GerarItens, which a summary does
    // not have. In the side-by-side layout GerarRodape deals with this note.
    if (!Resumido && !SuportaQRCodeLateral())
        Add(QStringLiteral("<c>*Valor aproximado dos tributos do item"));
    if (tributos) {
        Add(QStringLiteral("<c>")
            + PadSpace(QStringLiteral("Valor aproximado dos tributos deste cupom R$|<n>") + dinheiro(c.Total.vCFeLei12741)
                           + QStringLiteral("</n>"),
                       Cc()));
        Add(QStringLiteral("(conforme Lei Fed. 12.741/2012)"));
    }
}

QString TVORaSATExtratoESCPOS::comandosQRCode(const QString& conteudo) const
{
    return QStringLiteral("<qrcode_tipo>2</qrcode_tipo><qrcode_error>0</qrcode_error><qrcode>") + conteudo
        + QStringLiteral("</qrcode>");
}

QString TVORaSATExtratoESCPOS::chaveImpressa(const QString& chave) const
{
    // With one separator between groups, a 44-digit key takes 54 characters, so 48 columns get the
    // bare digits. On 42 columns even those are too wide, and GerarRodape then splits them over
    // two lines.
    const QString grupos = FormatarChaveAcesso(chave);
    return grupos.size() > Cc() ? chave : grupos;
}

void TVORaSATExtratoESCPOS::chaveEmBarras(const QString& chave, bool testarColunas)
{
    const bool c128c = suporta(QStringLiteral("<code128c>"));
    const QString b = c128c ? QStringLiteral("code128c") : QStringLiteral("code128");
    bool umaLinha = ImprimeChaveEmUmaLinha == TAutoSimNao::rSim;
    // In automatic mode one line needs Code 128 C and, when testarColunas is set, room as well:
    // for 44 digits, 48 columns pass (46 >= 44) and 42 do not (40 < 44). rSim forces one line even
    // with plain Code 128, and rNao leaves umaLinha false.
    if (ImprimeChaveEmUmaLinha == TAutoSimNao::rAuto)
        umaLinha = c128c && (!testarColunas || Cn() - 2 >= chave.size());
    auto barras = [&](const QString& digitos) {
        Add(QLatin1Char('<') + b + QLatin1Char('>') + digitos + QStringLiteral("</") + b + QLatin1Char('>'));
    };
    if (umaLinha) {
        barras(chave);
    } else {
        // Two halves of 22 digits. The even count matters because Code 128 C encodes digits in
        // pairs.
        barras(chave.left(22));
        barras(chave.mid(22, 22));
    }
}

void TVORaSATExtratoESCPOS::GerarRodape(bool Cancelamento)
{
    const cfe::TCFe& c = venda();
    const QString serie = FormatarSerieSAT(c.ide.nserieSAT);
    const QString emissao = FormatarDataHoraEmissao(c.ide.dEmi(), c.ide.hEmi());
    const bool lateral = SuportaQRCodeLateral();
    // In the side-by-side layout the serial number and date are held back for the text next to the
    // QR code at the end of this method.
    if (lateral) {
        Add(QStringLiteral(" "));
    } else {
        if (!Cancelamento)
            Add(QStringLiteral("</fn></linha_simples>"));
        Add(QStringLiteral("</ce></fn>SAT No. <n>") + serie + QStringLiteral("</n>"));
        Add(emissao);
    }

    const QString chave = Chave(c.infCFe.ID);
    const QString k1 = chaveImpressa(chave);
    if (k1.size() > Cc()) {
        Add(chave.left(22));
        Add(chave.mid(22));
    } else {
        Add(QStringLiteral("</ce><c>") + k1);
    }
    chaveEmBarras(chave, true);

    // Leaving here loses nothing: without a QR code lateral is false, so the serial number and
    // date are already in the buffer.
    if (!ImprimeQRCode)
        return;
    const QString q = ConteudoQRCode(c);
    if (!lateral) {
        Add(comandosQRCode(q));
        // On a cancellation receipt GerarDadosCancelamento prints the app message, so it is
        // skipped here and appears once.
        if (!Cancelamento && !MsgAppQRCode.isEmpty())
            Add(QStringLiteral("</ce><c>") + QuebraLinhas(MsgAppQRCode, Cc()));
        return;
    }

    const QString documento = c.Dest.CNPJCPF.trimmed();
    QString nome = c.Dest.xNome.trimmed();
    // The placeholder is used only when both name and document are blank and the option asks for
    // it; otherwise an unidentified consumer gets no line at all.
    if (nome.isEmpty() && ImprimeCPFNaoInformado && documento.isEmpty())
        nome = QStringLiteral("NÃO IDENTIFICADO");
    QString t;
    if (!documento.isEmpty() || !nome.isEmpty())
        t = QStringLiteral("Consumidor: ") + FormatarCNPJouCPF(documento)
            + (!documento.isEmpty() && !nome.isEmpty() ? QStringLiteral(" - ") : QString()) + nome + CRLF;
    t += QStringLiteral("No.Série do SAT:") + serie + CRLF + emissao + CRLF;
    if (!MsgAppQRCode.isEmpty())
        t += CRLF + MsgAppQRCode + CRLF;
    if (!Cancelamento && ImprimeMsgOlhoNoImposto)
        t += CRLF + QStringLiteral("*Valor aproximado dos tributos do item");
    t = QuebraLinhas(t, Cc() / 2 - 2);
    t = negrito(t, QStringLiteral("Consumidor:"));
    qrcodeAoLado(q, negrito(t, QStringLiteral("No.Série do SAT:")));
}

void TVORaSATExtratoESCPOS::qrcodeAoLado(const QString& conteudo, const QString& texto)
{
    // A final line break opens no empty line.
    QStringList linhas = texto.split(CRLF);
    if (linhas.size() > 1 && linhas.last().isEmpty())
        linhas.removeLast();
    const int a = TVORaPosPrinter::CalcularAlturaQRCodeAlfaNumM(conteudo);
    // The taller of the QR code and the text sets the height of both regions.
    const int h = std::max(a, m_pos->CalcularAlturaTexto(int(linhas.size())));
    // The left offset of the QR code's region, whose width shrinks by the same amount so that it
    // still ends at 290, where the text begins. For a = 200, e is (290 - 100) / 2 = 95 and the
    // width 195. From a = 580 up the offset stays 0.
    const int e = std::max(0, 290 - a / 2) / 2;
    Add(QStringLiteral("<mp>") + m_pos->ConfigurarRegiaoModoPagina(e, 0, h, 290 - e, Direcao)
        + comandosQRCode(conteudo));
    QString lado = m_pos->ConfigurarRegiaoModoPagina(290, 0, h, 325, Direcao) + QStringLiteral("</ce><c>");
    for (const QString& l : linhas)
        lado += l + CRLF;
    Add(lado + QStringLiteral("</mp>"));
}

void TVORaSATExtratoESCPOS::GerarDadosCancelamento()
{
    const cfe::TCFeCanc& c = cancelamento();
    const QString serie = FormatarSerieSAT(c.ide.nserieSAT);
    const QString emissao = FormatarDataHoraEmissao(c.ide.dEmi(), c.ide.hEmi());
    const bool lateral = SuportaQRCodeLateral();
    Add(QStringLiteral("</fn></linha_simples>"));
    Add(QStringLiteral("</ce><n>DADOS DO CUPOM FISCAL ELETRÔNICO DE CANCELAMENTO</n>"));
    if (!lateral) {
        Add(QStringLiteral("SAT No. <n>") + serie + QStringLiteral("</n>"));
        Add(emissao);
    }
    const QString chave = Chave(c.infCFe.ID);
    // The key, serial number and date in this block belong to the cancellation document, not to
    // the sale.
    Add(QStringLiteral("<c>") + chaveImpressa(chave));
    // The column test is off here, so in automatic mode Code 128 C alone is enough for a single
    // line.
    chaveEmBarras(chave, false);

    if (!ImprimeQRCode)
        return;
    const QString q = ConteudoQRCode(c);
    if (!lateral) {
        Add(comandosQRCode(q));
        if (!MsgAppQRCode.isEmpty())
            Add(QStringLiteral("</ce><c>") + QuebraLinhas(MsgAppQRCode, Cc()));
        return;
    }
    QString t = QStringLiteral("No.Série do SAT:") + serie + CRLF + emissao;
    qrcodeAoLado(q, negrito(QuebraLinhas(t, Cc() / 2 - 2), QStringLiteral("No.Série do SAT:")));
}

void TVORaSATExtratoESCPOS::GerarFechamento()
{
    const QString sistema = Sistema.trimmed();
    if (!sistema.isEmpty() || !Site.isEmpty()) {
        QString s = sistema;
        // The dash appears only between two present parts; with just one of them, that part stands
        // alone.
        if (!sistema.isEmpty() && !Site.isEmpty())
            s += QStringLiteral(" - ");
        s += Site;
        Add(QStringLiteral("</linha_simples>"));
        Add(QStringLiteral("</ce><c>") + QuebraLinhas(s, Cc()));
    }
    // Without the cutter the paper is fed instead. The reset comes last so that this receipt's
    // font and alignment do not carry over to the next print.
    Add(m_pos->CortaPapel ? QStringLiteral("</corte>") : QStringLiteral("</pular_linhas>"));
    Add(QStringLiteral("</reset>"));
}

} // namespace quorel::sat
