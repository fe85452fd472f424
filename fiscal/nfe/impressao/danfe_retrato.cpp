/*
 * Lays out a note as the portrait A4 DANFE. The constructor runs preparar, which settles once what
 * is shown and the texts that depend on status and emission type; the const band methods then only
 * read that state. Gerar builds the bands and hands them to a Paginador: opening bands for each
 * page, a foot for page 1, an optional watermark, and the item rows as the flowing body. The item
 * heading and the item rows share the column geometry in Colunas, and the additional information
 * is split beforehand so that the excess follows the items.
 */
#include "fiscal/nfe/impressao/danfe_retrato.h"

#include "fiscal/core/tables/chave.h"
#include "fiscal/core/tables/formatacao.h"
#include "fiscal/impressao/dfe_report.h"
#include "fiscal/impressao/textos.h"
#include "fiscal/nfe/impressao/danfe_rl.h"
#include "fiscal/nfe/document/qrcode_nfce.h"
#include "report/fontes.h"

#include <QFile>

#include <cmath>

namespace quorel {

using namespace impressao;
using relatorio::Fonte;

namespace {

constexpr double Largura = 741; // right edge of the bands
const QColor Cinza(0xE5, 0xE5, 0xE5);

QString dinheiro(Currency v)
{
    return Dinheiro(v.toDouble());
}

// Weights print with three decimals, unlike the money fields.
QString peso(Currency v)
{
    return FormatarNumero(QStringLiteral(",0.000"), v.toDouble());
}

// The digits are taken out first, so a document stored with or without punctuation prints alike.
QString documento(const QString& cnpjcpf)
{
    return fiscal::FormatarCNPJouCPF(SoDigitos(cnpjcpf));
}

// A number of "0" stands for no number and is left out. "Rua A", "10", "Sala 2" with " - " gives
// "Rua A, 10 - Sala 2"; with "0" it gives "Rua A - Sala 2".
QString enderecoCurto(const QString& lgr, const QString& nro, const QString& cpl, const QString& sepCpl)
{
    QString r = lgr;
    if (nro != u"0")
        r += QStringLiteral(", ") + nro;
    if (!cpl.isEmpty())
        r += sepCpl + cpl;
    return r;
}

} // namespace

// The item table's columns: left edge and width of each cell, and the rules between them.
struct TfrlDANFeRLRetrato::Colunas {
    struct C {
        double x = 0, w = 0;
    };
    C codigo, descricao, ncm, cst, cfop, unidade, quantidade, unitario, total, desconto, bc, vicms, vipi, picms, pipi;
    QList<double> divisores;
    // Tells the heading and the rows whether the desconto cell was filled in; without it that cell
    // stays at zero width and must not be drawn.
    bool comDesconto = true;

    // Only the rule between code and description moves with the setting; from 243 on the edges are
    // fixed. A code width of 54 puts the rule at 56 and leaves 187 for the description, so the
    // setting must stay below 241 for the description to have any width.
    Colunas(int larguraCodProd, bool mostraDesconto)
    {
        comDesconto = mostraDesconto;
        const double dCod = larguraCodProd + 2;
        codigo = {0, double(larguraCodProd)};
        descricao = {dCod, 243 - dCod};
        ncm = {243, 39};
        cst = {282, 25};
        cfop = {307, 23};
        unidade = {330, 29};
        // The outer edges 0 and Largura are in the list too: the item rows draw their side borders
        // from it, while the heading skips them because it has a frame.
        divisores = {0, dCod, 243, 282, 307, 330, 359};
        if (mostraDesconto) {
            quantidade = {359, 45};
            unitario = {404, 51};
            total = {455, 53};
            desconto = {508, 46};
            divisores << 404 << 455 << 508;
        } else {
            // Without the discount column its room is shared out. Here w is trunc(182 / 3) = 60,
            // so the quantity is 62 wide from 359, the unit price 64 from 421 and the total 69
            // from 485, ending at 554 as in the other layout.
            const double w = std::trunc((553.0 - 359.0 - 12.0) / 3.0);
            quantidade = {359, w + 2};
            unitario = {359 + w + 2, w + 4};
            total = {359 + 2 * w + 6, 554 - (359 + 2 * w + 6)};
            divisores << 359 + w + 2 << 359 + 2 * w + 6;
        }
        bc = {554, 55};
        vicms = {609, 41};
        vipi = {650, 40};
        picms = {690, 24};
        pipi = {714, Largura - 714};
        divisores << 554 << 609 << 650 << 690 << 714 << Largura;
    }
    // The width a heading gets inside its cell.
    static double util(const C& c) { return c.w - 2; }
};

// Holds references only, so the component and the note must outlive this object. Settings changed
// after construction reach just the parts that read m_danfe directly, not what preparar has
// already stored.
TfrlDANFeRLRetrato::TfrlDANFeRLRetrato(TVORaNFeDANFeRL& danfe, const TNFe& nfe)
    : m_danfe(danfe)
    , m_nfe(nfe)
{
    preparar();
}

// ---- fonts ------------------------------------------------------------------------------------

QString TfrlDANFeRLRetrato::familia() const
{
    return FamiliaFonte(m_danfe.Fonte().Nome);
}

Fonte TfrlDANFeRLRetrato::legenda() const
{
    // Courier gets a smaller size because its letters are wider than those of the other families.
    return fontePontos(familia(), m_danfe.Fonte().Nome == TNomeFonte::nfCourierNew ? 4.5 : 5.5);
}

Fonte TfrlDANFeRLRetrato::titulo() const
{
    return fontePontos(familia(), 6.5, true);
}

// The size comes from the settings and is taken down one point for Courier. The transport block
// uses the line height of this font for its volume rows, so a larger size makes that block taller.
Fonte TfrlDANFeRLRetrato::valor() const
{
    const TFonte& f = m_danfe.Fonte();
    double tamanho = f.TamanhoFonteDemaisCampos;
    if (f.Nome == TNomeFonte::nfCourierNew)
        tamanho -= 1;
    return fontePontos(familia(), tamanho, f.Negrito);
}

Fonte TfrlDANFeRLRetrato::fonteItem() const
{
    // The item rows keep their own Arial at character height 8 whatever the font settings say.
    return fonteAltura(QStringLiteral("Arial"), 8);
}

// Families other than Courier print as Arial here. The same font measures the text in
// dividirDadosAdicionais and draws it in dadosAdicionais; if the two differed, the split would no
// longer match the box.
Fonte TfrlDANFeRLRetrato::fonteInfCompl() const
{
    const TFonte& f = m_danfe.Fonte();
    return fontePontos(f.Nome == TNomeFonte::nfCourierNew ? QStringLiteral("Courier New") : QStringLiteral("Arial"),
                       f.TamanhoFonteInformacoesComplementares);
}

// ---- preparation ------------------------------------------------------------------------------

void TfrlDANFeRLRetrato::preparar()
{
    // Row height of most data blocks; zero or a negative setting gives 30.
    m_h = m_danfe.AltLinhaComun > 0 ? m_danfe.AltLinhaComun : 30;
    // Settings below 13 are raised or lowered to the minimum of 12.
    m_alturaItem = m_danfe.EspacoEntreProdutos >= 13 ? m_danfe.EspacoEntreProdutos : 12;
    m_logo = TDFeReportFortes::CarregarLogo(m_danfe.Logo);
    // If the file is missing or cannot be loaded the image stays null, and Gerar sets no
    // background callback.
    if (!m_danfe.MarcadAgua.isEmpty() && QFile::exists(m_danfe.MarcadAgua))
        m_marcaDagua.load(m_danfe.MarcadAgua);
    definirStatus();
    definirCabecalho();
    // Decided once from the note's total discount, so the heading and all rows use the same
    // columns on every page.
    m_colunaDesconto = m_danfe.ManterColunaDesconto(m_nfe.Total.ICMSTot.vDesc.toDouble());

    const bool v4 = m_nfe.infNFe.Versao() >= 4.0;
    const bool temFatura = !m_nfe.Cobr.Fat.nFat.isEmpty();
    // From layout 4.0 on the block needs a bill number. Before that, a payment indicator other
    // than ipOutras is enough, since the block then prints the form of payment.
    if (!m_danfe.ExibeCampoFatura)
        m_mostraFatura = false;
    else if (v4)
        m_mostraFatura = temFatura;
    else
        m_mostraFatura = m_nfe.Ide.indPag != TpcnIndicadorPagamento::ipOutras || temFatura;
    m_mostraDuplicatas = m_nfe.Cobr.Dup.Count() > 0;
    m_mostraPagamentos = m_danfe.ExibeCampoDePagamento == TpcnInformacoesDePagamento::eipQuadro && m_nfe.pag.Count() > 0;
    const TISSQNtot& iss = m_nfe.Total.ISSQNtot;
    // The setting forces the block. Otherwise it needs both some service value and the emitter's
    // municipal registration.
    m_mostraISSQN = m_danfe.ExibeDadosISSQN
        || ((iss.vServ + iss.vBC + iss.vISS) > Currency() && !m_nfe.Emit.IM.isEmpty());
    dividirDadosAdicionais();
}

// Sets the status text over the bar code, whether the protocol is shown, and the band for
// cancelled or denied notes. The component's Cancelada flag goes before the status code of the
// note.
void TfrlDANFeRLRetrato::definirStatus()
{
    const int cStat = m_nfe.procNFe.cStat;
    m_mostraStatus = true;
    m_mostraProtocolo = true;
    m_cancelDenegada = m_danfe.Cancelada;
    if (m_danfe.Cancelada) {
        m_status = QStringLiteral("NF-e CANCELADA");
        m_textoCancelDenegada = m_status;
    } else if (cStat <= 0) {
        // Nothing has come back for this note yet. In normal or SCAN emission the status says so
        // and the protocol is hidden. The other emission types leave the status empty, which
        // emitente does not draw, and keep the field, because it may carry the contingency data or
        // the EPEC number.
        const bool normal = m_nfe.Ide.tpEmis == TpcnTipoEmissao::teNormal || m_nfe.Ide.tpEmis == TpcnTipoEmissao::teSCAN;
        m_status = normal ? QStringLiteral("NF-E NÃO ENVIADA PARA SEFAZ") : QString();
        m_mostraProtocolo = !normal;
    } else if (cStat == 100) {
        // 100 is the code for an authorised note: no status is drawn and the bar code stays free.
        m_mostraStatus = false;
    } else if (cStat == 101 || cStat == 135 || cStat == 151 || cStat == 155) {
        // Besides the status over the bar code, these codes turn on the band that Gerar repeats
        // above the items of each page. The denied codes below do the same with their own text.
        m_status = QStringLiteral("NF-e CANCELADA");
        m_cancelDenegada = true;
        m_textoCancelDenegada = m_status;
    } else if (cStat == 110 || cStat == 205 || cStat == 301 || cStat == 302) {
        m_status = QStringLiteral("NF-e DENEGADA");
        m_cancelDenegada = true;
        m_textoCancelDenegada = m_status;
    } else {
        // For the remaining codes the reason given by the tax authority is shown in place of a
        // fixed text, and the protocol field is left empty.
        m_status = m_nfe.procNFe.xMotivo;
        m_mostraProtocolo = false;
    }
}

// Chooses by emission type the caption and content of the protocol field, the contingency notice,
// and what emitente prints under the key: a second bar code, the portal text or nothing.
void TfrlDANFeRLRetrato::definirCabecalho()
{
    using E = TpcnTipoEmissao;
    const E tipo = m_nfe.Ide.tpEmis;
    const TProcNFe& proc = m_nfe.procNFe;
    m_legendaProtocolo = QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO");
    // A starting value: emission types other than normal print the notice, including SCAN and the
    // SVC ones. Only the DPEC case below changes it.
    m_avisoContingencia = tipo != E::teNormal;
    m_textoAviso = QStringLiteral("DANFE em Contingência - Impresso em decorrência de problemas técnicos");
    m_portal = false;
    const QString protocoloRecebido = proc.nProt + QLatin1Char(' ') + (proc.dhRecbto.isValid() ? DataHoraCompleta(proc.dhRecbto) : QString());
    switch (tipo) {
    case E::teContingencia:
    case E::teFSDA:
        m_legendaProtocolo = QStringLiteral("DADOS DA NF-E");
        // The contingency key is kept in digits for the second bar code and formatted for the
        // protocol field. Filling m_chaveContingencia is also what makes emitente draw the code in
        // place of the portal text.
        m_chaveContingencia = GerarChaveContingencia(m_nfe);
        m_protocolo = FormatarChaveAcesso(m_chaveContingencia);
        break;
    case E::teDPEC:
        m_portal = true;
        // Once the note has a protocol of its own the contingency is over: the notice goes away
        // and the normal protocol is shown. Until then the field carries the EPEC number from the
        // component, if there is one.
        m_avisoContingencia = proc.nProt.isEmpty();
        if (m_avisoContingencia) {
            m_textoAviso = QStringLiteral("DANFE impresso em contingência - DPEC regularmente recebida pela Receita Federal do Brasil");
            m_legendaProtocolo = QStringLiteral("NÚMERO DE REGISTRO DO EPEC");
            if (!m_danfe.Protocolo.isEmpty())
                m_protocolo = m_danfe.Protocolo;
        } else {
            m_protocolo = protocoloRecebido;
        }
        break;
    case E::teNormal:
    case E::teSCAN:
    case E::teSVCAN:
    case E::teSVCRS:
    case E::teSVCSP:
        // The portal text appears only after an answer has come back for the note.
        m_portal = proc.cStat > 0;
        // A protocol set on the component takes the place of the one stored in the note.
        m_protocolo = !m_danfe.Protocolo.isEmpty() ? m_danfe.Protocolo : protocoloRecebido;
        break;
    case E::teOffLine:
        break;
    }
    const TIde& ide = m_nfe.Ide;
    // Both the time and the reason are needed; with either missing the line is printed with zeros
    // and an open reason. It is seen only when the notice band is used.
    if (ide.dhCont.isValid() && !ide.xJust.isEmpty())
        m_linhaContingencia = QStringLiteral("Data / Hora da entrada em contingência: ") + DataHoraCompleta(ide.dhCont)
            + QStringLiteral(" Motivo contingência: ") + ide.xJust;
    else
        m_linhaContingencia = QStringLiteral("Data / Hora da entrada em contingência: 00/00/0000 00:00:00  Motivo: ");
}

// Splits the additional information into the part that fits the box on page 1 and the rest, which
// continuacao prints after the items. The box text is cut at a blank or break, so no word is
// divided.
void TfrlDANFeRLRetrato::dividirDadosAdicionais()
{
    const QString texto = m_danfe.ManterInformacoesDadosAdicionais(m_nfe);
    const Fonte f = fonteInfCompl();
    // 456 and the 120 below are the text width and box height that dadosAdicionais draws with;
    // they must be changed together or the text will overrun the box or leave it partly empty.
    const double largura = 456;
    const double altura = 120 - 1 - Banda::alturaLinha(legenda());
    // The small addition keeps a height that is an exact multiple of the line from being rounded
    // down: 108 over lines of 9 gives 12, not 11. At least one line is assumed.
    const int cabem = std::max(1, int(std::floor(altura / Banda::alturaLinha(f) + 1e-6)));
    auto linhas = [&](const QString& t) { return Banda::linhasTexto(t, f, largura, true).size(); };
    // With automatic expansion nothing is split, since the box grows to the text. The continuation
    // is cleared, which tells Gerar to skip that band.
    if (m_danfe.ExpandirDadosAdicionaisAuto || linhas(texto) <= cabem) {
        m_infQuadro = texto;
        m_infContinuacao.clear();
        return;
    }
    // The longest beginning that ends at a blank or line break and fits the box in whole lines.
    QList<qsizetype> cortes;
    // Collects the index of each possible cut. The blank itself stays with the rest and is trimmed
    // off further down.
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (c == QLatin1Char(' ') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            cortes << i;
    }
    // Binary search for the last cut that fits; it relies on a longer beginning not taking fewer
    // lines. With five cuts of which the first three fit, it tries 2 (fits), then 3 (does not),
    // and ends with melhor at 2. Without cuts fim is -1 and the loop does not run.
    qsizetype ini = 0, fim = cortes.size() - 1, melhor = -1;
    while (ini <= fim) {
        const qsizetype meio = (ini + fim) / 2;
        if (linhas(texto.left(cortes[meio])) <= cabem) {
            melhor = meio;
            ini = meio + 1;
        } else {
            fim = meio - 1;
        }
    }
    // If no beginning fits, the box stays empty and the whole text goes to the continuation.
    const qsizetype corte = melhor >= 0 ? cortes[melhor] : 0;
    m_infQuadro = texto.left(corte);
    QString resto = texto.mid(corte);
    // The continuation starts at a word. If only blanks were left it ends up empty and is not
    // printed.
    while (!resto.isEmpty() && (resto.at(0) == QLatin1Char(' ') || resto.at(0) == QLatin1Char('\r') || resto.at(0) == QLatin1Char('\n')))
        resto.remove(0, 1);
    m_infContinuacao = resto;
}

// ---- receipt stub and header ------------------------------------------------------------------

Banda TfrlDANFeRLRetrato::canhoto() const
{
    // The frame is 52 high; the other 5 separate it from the tear line.
    Banda b(57);
    const bool continuo = m_danfe.FormularioContinuo;
    const Fonte f7 = fonteAltura(familia(), 7);
    const bool resumo = m_danfe.ExibeResumoCanhoto;
    const double regua = resumo ? 25 : 15;
    // On continuous forms the frames and captions are left out. The number and series are drawn
    // after this block, at the same place in both cases.
    if (!continuo) {
        b.retangulo(0, 0, Largura, 52);
        b.texto(4, 3, 596, 9, QStringLiteral("RECEBEMOS DE %1 OS PRODUTOS / SERVIÇOS CONSTANTES DA NOTA FISCAL INDICADO AO LADO").arg(m_nfe.Emit.xNome), f7);
        if (resumo) {
            // A text set on the component replaces the summary made of issue date, recipient and
            // total.
            const QString texto = !m_danfe.TextoResumoCanhoto.isEmpty()
                ? m_danfe.TextoResumoCanhoto
                : QStringLiteral("EMISSÃO: ") + DataBR(m_nfe.Ide.dEmi) + QStringLiteral("  -  ")
                    + QStringLiteral("DEST. / REM.: ") + m_nfe.Dest.xNome + QStringLiteral("  -  ")
                    + QStringLiteral("VALOR TOTAL: R$ ") + dinheiro(m_nfe.Total.ICMSTot.vNF);
            b.texto(4, 13, 596, 10, texto, f7, Qt::AlignHCenter | Qt::AlignTop);
        }
        // The rule lies 10 lower when the summary is printed, which leaves less height for the
        // signature cells since the frame does not grow.
        b.linha(0, regua, 602, regua);
        b.linha(102, regua, 102, 52);
        b.texto(3, regua + 3, 98, 8, QStringLiteral("DATA DE RECEBIMENTO"), legenda());
        b.texto(105, regua + 3, 490, 8, QStringLiteral("IDENTIFICAÇÃO E ASSINATURA DO RECEBEDOR"), legenda());
        b.linha(602, 0, 602, 52);
        b.texto(602, 3, 139, 15, QStringLiteral("NF-e"), fonteAltura(familia(), 15, true), Qt::AlignHCenter | Qt::AlignTop);
    }
    const Fonte numero = fonteAltura(familia(), 13, true);
    // Padded to nine digits, so 1234 prints as 000001234. The padding does not cut a longer
    // number.
    b.texto(602, 19, 139, 15, QStringLiteral("Nº ") + QString::number(m_nfe.Ide.nNF).rightJustified(9, QLatin1Char('0')), numero,
            Qt::AlignHCenter | Qt::AlignTop);
    b.texto(602, 34, 139, 15, QStringLiteral("SÉRIE ") + QString::number(m_nfe.Ide.serie).rightJustified(3, QLatin1Char('0')),
            fonteAltura(familia(), 13), Qt::AlignHCenter | Qt::AlignTop);
    return b;
}

// The variant of the stub with the access key as a bar code on its right side, chosen by
// PosCanhotoLayout. Here the frame grows with the summary: 63 high without it and 83 with it.
Banda TfrlDANFeRLRetrato::canhotoBarra() const
{
    const bool resumo = m_danfe.ExibeResumoCanhoto;
    Banda b(resumo ? 85 : 65);
    const double alturaQuadro = b.altura() - 2;
    const Fonte f7 = fonteAltura(familia(), 7);
    b.retangulo(0, 0, Largura, alturaQuadro);
    b.texto(4, 1, 440, 9, QStringLiteral("RECEBEMOS DE %1 OS PRODUTOS / SERVIÇOS CONSTANTES DA NOTA FISCAL INDICADO AO LADO").arg(m_nfe.Emit.xNome), f7, Qt::AlignLeft | Qt::AlignTop, true);
    double regua = 30;
    double identificacao = 1;
    if (resumo) {
        const QString texto = !m_danfe.TextoResumoCanhoto.isEmpty()
            ? m_danfe.TextoResumoCanhoto
            : QStringLiteral("EMISSÃO: ") + DataBR(m_nfe.Ide.dEmi) + QStringLiteral("  -  DEST. / REM.: ")
                + m_nfe.Dest.xNome + QStringLiteral("  -  VALOR TOTAL: R$ ")
                + dinheiro(m_nfe.Total.ICMSTot.vNF);
        b.texto(4, 16, 440, 10, texto, f7, Qt::AlignLeft | Qt::AlignTop, true);
        regua = 16 + 10 + 20;
        // With the summary the rule is at 46 and the number line at trunc(23) - 5 = 18; without it
        // they are at 30 and 1.
        identificacao = std::trunc(regua / 2) - 5;
    }
    b.linha(0, regua, 447, regua);
    b.linha(102, regua, 102, alturaQuadro);
    b.linha(447, 0, 447, alturaQuadro);
    b.texto(3, regua + 1, 98, 8, QStringLiteral("DATA DE RECEBIMENTO"), legenda());
    b.texto(105, regua + 1, 340, 8, QStringLiteral("IDENTIFICAÇÃO E ASSINATURA DO RECEBEDOR"), legenda());
    const Fonte nf = fonteAltura(familia(), 13, true);
    b.texto(450, identificacao, 40, 14, QStringLiteral("NF-e"), nf);
    b.texto(490, identificacao, 110, 14, QStringLiteral("Nº ") + QString::number(m_nfe.Ide.nNF).rightJustified(9, QLatin1Char('0')), nf);
    b.texto(600, identificacao, 140, 14, QStringLiteral("SÉRIE ") + QString::number(m_nfe.Ide.serie).rightJustified(3, QLatin1Char('0')), nf);
    // The code starts below both the rule and the number line. Without the summary that is 33,
    // leaving 27 of height; with it 49, leaving 31.
    const double topoBarras = std::max(regua + 3, identificacao + 16);
    b.codigoBarras(460, topoBarras, 266, alturaQuadro - topoBarras - 3, QStringLiteral("CODE128"), SoDigitos(m_nfe.infNFe.ID));
    return b;
}

Banda TfrlDANFeRLRetrato::divisao() const
{
    // The height is kept on continuous forms, where no line is drawn, so the bands after it do not
    // move.
    Banda b(14);
    if (!m_danfe.FormularioContinuo)
        b.linhaTracejada(0, Largura, 6);
    return b;
}

// The header repeated on every page. Frames and captions are skipped on continuous forms, while
// number, series, page, key and the strip of fields are drawn in both cases.
Banda TfrlDANFeRLRetrato::emitente() const
{
    Banda b;
    const bool continuo = m_danfe.FormularioContinuo;
    const TEmit& e = m_nfe.Emit;
    const Fonte leg = legenda();
    const Fonte val = valor();
    const bool courier = m_danfe.Fonte().Nome == TNomeFonte::nfCourierNew;

    // Left frame: the emitter.
    if (!continuo) {
        b.retangulo(0, 0, 273, 117);
        b.texto(2, 1, 269, 8, QStringLiteral("IDENTIFICAÇAO DO EMITENTE"), leg, Qt::AlignHCenter | Qt::AlignTop);
    }
    const Fonte fRazao = fontePontos(familia(), m_danfe.Fonte().TamanhoFonteRazaoSocial, true);
    // An address size that is not positive falls back to 7 points.
    const Fonte fEnd = fontePontos(familia(), m_danfe.Fonte().TamanhoFonteEndereco > 0 ? m_danfe.Fonte().TamanhoFonteEndereco : 7, true);
    const TenderEmit& end = e.EnderEmit;
    QStringList endereco;
    // One string that wraps inside its box, for example "Rua A, 10 Sala 2 - Centro - CEP:... -
    // Cidade - UF". A number of "0" is left out, as in enderecoCurto.
    endereco << end.xLgr.trimmed() + (end.nro != u"0" ? QStringLiteral(", ") + end.nro : QString())
            + (end.xCpl.trimmed().isEmpty() ? QString() : QLatin1Char(' ') + end.xCpl.trimmed())
            + QStringLiteral(" - ") + end.xBairro.trimmed() + QStringLiteral(" - CEP:") + fiscal::FormatarCEP(end.CEP)
            + QStringLiteral(" - ") + end.xMun + QStringLiteral(" - ") + end.UF;
    endereco << QStringLiteral("TEL: ") + fiscal::FormatarFone(end.fone);
    if (!m_danfe.Site.isEmpty())
        endereco << m_danfe.Site;
    if (!m_danfe.Email.isEmpty())
        endereco << m_danfe.Email;
    const QString nome = m_danfe.ManterNomeImpresso(e.xNome, e.xFant);
    // The expanded logo takes the whole left frame, so the emitter's name and address are not
    // drawn as text in this case.
    if (m_danfe.ExpandeLogoMarca) {
        QRectF caixa(2, 14, 268, 101);
        bool dimensionar = false, esticar = true;
        TDFeReportFortes::AjustarLogo(caixa, dimensionar, esticar, m_danfe.ExpandeLogoMarcaConfig());
        if (!continuo)
            b.imagem(caixa.x(), caixa.y(), caixa.width(), caixa.height(), m_logo, !esticar);
    } else if (m_danfe.LogoemCima) {
        // Logo, name and address are stacked at fixed heights: 16 to 58, 58 to 80 and 80 to 105.
        if (!continuo) {
            b.imagem(8, 16, 258, 42, m_logo);
            b.texto(8, 58, 255, 22, nome, fRazao, Qt::AlignHCenter | Qt::AlignTop, true);
            b.texto(8, 80, 255, 25, endereco.join(QLatin1Char('\n')), fEnd, Qt::AlignHCenter | Qt::AlignTop, true);
        }
    } else if (!continuo) {
        // The name takes the height of its wrapped lines, at most 34. The address then starts at
        // 47 at the latest, just above the logo at 48, and gets what is left of the frame.
        const double alturaNome = std::min(34.0, Banda::linhasTexto(nome, fRazao, 258, true).size() * Banda::alturaLinha(fRazao));
        b.texto(8, 12, 258, alturaNome, nome, fRazao, Qt::AlignHCenter | Qt::AlignTop, true);
        const double topoEnd = 12 + alturaNome + 1;
        if (!m_logo.isNull()) {
            b.imagem(8, 48, 67, 63, m_logo);
            b.texto(80, topoEnd, 190, 117 - topoEnd - 2, endereco.join(QLatin1Char('\n')), fEnd, Qt::AlignHCenter | Qt::AlignTop, true);
        } else {
            b.texto(8, topoEnd, 258, 117 - topoEnd - 2, endereco.join(QLatin1Char('\n')), fEnd, Qt::AlignHCenter | Qt::AlignTop, true);
        }
    }

    // Middle: DANFE, entry or exit, number, series and page.
    if (!continuo) {
        b.retangulo(276, 0, 150, 117);
        b.texto(276, 3, 150, 22, QStringLiteral("DANFE"), fonteAltura(familia(), 19, true), Qt::AlignHCenter | Qt::AlignTop);
        const Fonte f9 = fonteAltura(familia(), 9, true);
        b.texto(276, 25, 150, 11, QStringLiteral("DOCUMENTO AUXILIAR DA"), f9, Qt::AlignHCenter | Qt::AlignTop);
        b.texto(276, 35, 150, 11, QStringLiteral("NOTA FISCAL ELETRÔNICA"), f9, Qt::AlignHCenter | Qt::AlignTop);
        b.texto(284, 50, 90, 10, QStringLiteral("0 - ENTRADA"), leg);
        b.texto(284, 61, 90, 10, QStringLiteral("1 - SAÍDA"), leg);
        b.retangulo(384, 49, 25, 25);
    }
    b.texto(384, 49, 25, 25, m_nfe.Ide.tpNF == TpcnTipoNFe::tnSaida ? QStringLiteral("1") : QStringLiteral("0"),
            fonteAltura(familia(), 16, true), Qt::AlignCenter);
    // Courier is wider, so the number is drawn at height 10 instead of 13 to stay inside its 150
    // units.
    b.texto(276, courier ? 80 : 79, 150, 16,
            QStringLiteral("Nº ") + QString::number(m_nfe.Ide.nNF).rightJustified(9, QLatin1Char('0')),
            fonteAltura(familia(), courier ? 10 : 13, true), Qt::AlignHCenter | Qt::AlignTop);
    const Fonte f11 = fonteAltura(familia(), 11, true);
    b.texto(276, 94, 150, 12, QStringLiteral("SÉRIE ") + QString::number(m_nfe.Ide.serie).rightJustified(3, QLatin1Char('0')), f11,
            Qt::AlignHCenter | Qt::AlignTop);
    // The band is built once, before the pages are known, so it carries placeholders for page and
    // total instead of numbers.
    b.texto(276, 105, 150, 11, QStringLiteral("fl. [PAGE#]/[TOTALPAGES#]"), f11, Qt::AlignHCenter | Qt::AlignTop);

    // Right frame: the status under the key bar code, the key, the portal or the contingency code.
    if (!continuo) {
        b.retangulo(429, 0, Largura - 429, 117);
        b.linha(429, 48, Largura, 48);
        b.linha(429, 78, Largura, 78);
        b.texto(431, 49, 300, 8, QStringLiteral("CHAVE DE ACESSO"), leg);
    }
    // The identifier in the XML has letters before the key; the bar code and the formatted key
    // take the digits alone.
    const QString chave = SoDigitos(m_nfe.infNFe.ID);
    // Quiet zones on both sides inside the frame, so that readers find where the code starts.
    b.codigoBarras(443, 5, 284, 40, QStringLiteral("CODE128"), chave);
    // The status of a note that is not (or no longer) authorised goes over the bar code, in red
    // and fitted to the frame, so that it can be read; such a DANFE is not a document to scan.
    if (m_mostraStatus && !m_status.isEmpty()) {
        Fonte f = fonteAltura(familia(), 19, true);
        f.tamanho = TDFeReportFortes::DiminuirFonteSeNecessario(f, m_status, Largura - 433, 6);
        // The white patch is as wide as the text plus 8, up to the frame. A text 200 wide gets a
        // patch of 208 starting at 481. It must be drawn after the bar code and before the text.
        const double largura = std::min(Largura - 433, unidades(relatorio::Medidor::largura(f, m_status)) + 8);
        b.retangulo(429 + (Largura - 429 - largura) / 2, 14, largura, Banda::alturaLinha(f), 0, Qt::white);
        b.texto(431, 14, Largura - 433, 22, m_status, f, Qt::AlignHCenter | Qt::AlignTop, false, Qt::red);
    }
    // The key is fitted into the frame, a point smaller at a time.
    Fonte fChave = fontePontos(familia(), courier ? 7 : 8, true);
    // Available width is 741 - 431 - 10 = 300, and the size is not taken below 4.
    fChave.tamanho = TDFeReportFortes::DiminuirFonteSeNecessario(fChave, FormatarChaveAcesso(chave), Largura - 431 - 10, 4);
    b.texto(431, 60, Largura - 433, 14, FormatarChaveAcesso(chave), fChave, Qt::AlignHCenter | Qt::AlignTop);
    // Both contents share the space under the rule at 78, so the contingency key goes first and
    // the portal text is printed only without one.
    if (!m_chaveContingencia.isEmpty()) {
        b.codigoBarras(447, 82, 276, 32, QStringLiteral("CODE128"), m_chaveContingencia);
    } else if (m_portal) {
        const Fonte f704 = fontePontos(familia(), 7);
        b.texto(431, 81, Largura - 433, 10, QStringLiteral("Consulta de autenticidade no portal nacional da NF-e"), f704,
                Qt::AlignHCenter | Qt::AlignTop);
        b.texto(431, 93, Largura - 433, 10, QStringLiteral("www.nfe.fazenda.gov.br/portal"), f704, Qt::AlignHCenter | Qt::AlignTop);
        b.texto(431, 105, Largura - 433, 10, QStringLiteral("ou no site da Sefaz Autorizadora"), f704, Qt::AlignHCenter | Qt::AlignTop);
    }

    // The two rows of the strip.
    const double t = 119;
    // The strip starts at 119, 2 below the frames, and its two rows follow the row height setting:
    // with 30 the band ends at 119 + 60 + 1 + 2 = 182.
    b.retangulo(0, t, Largura, 2 * m_h + 1);
    b.linha(0, t + m_h, Largura, t + m_h);
    b.linha(429, t, 429, t + m_h);
    b.campo(0, t, 429, m_h, QStringLiteral("NATUREZA DE OPERAÇÃO"), m_nfe.Ide.natOp, leg, val);
    // Only the field is skipped; the cell and its rules stay, so the strip looks the same with an
    // empty protocol.
    if (m_mostraProtocolo)
        b.campo(429, t, Largura - 429, m_h, m_legendaProtocolo, m_protocolo, leg, val, Qt::AlignHCenter);
    const double t2 = t + m_h;
    b.linha(247, t2, 247, t2 + m_h);
    b.linha(494, t2, 494, t2 + m_h);
    b.campo(0, t2, 247, m_h, QStringLiteral("INSCRIÇÃO ESTADUAL"), e.IE, leg, val);
    b.campo(247, t2, 247, m_h, QStringLiteral("INSCRIÇÃO ESTADUAL DO SUBST. TRIB."), e.IEST, leg, val);
    b.campo(494, t2, Largura - 494, m_h, QStringLiteral("CNPJ / CPF"), documento(e.CNPJCPF), leg, val);
    b.setAltura(t + 2 * m_h + 1 + 2);
    return b;
}

// ---- data blocks ------------------------------------------------------------------------------

Banda TfrlDANFeRLRetrato::destinatario() const
{
    // Three rows whose height follows m_h, each with its own column edges; every field repeats the
    // edges given to divisores below and must be changed with them.
    Banda b;
    const Fonte leg = legenda(), val = valor();
    const TDest& d = m_nfe.Dest;
    const TenderDest& e = d.EnderDest;
    b.texto(0, 0, Largura, 10, QStringLiteral("DESTINATÁRIO / REMETENTE"), titulo());
    const double t = 11;
    const double h = m_h;
    b.retangulo(0, t, Largura, 3 * h + 2);
    for (int r = 1; r < 3; ++r)
        b.linha(0, t + 1 + r * h, Largura, t + 1 + r * h);
    // The first row's rules start at the frame, the others at the rule above them. With h at 30,
    // row 1 runs from 42 to 72.
    auto divisores = [&](int linha, std::initializer_list<double> xs) {
        const double topo = t + (linha == 0 ? 0 : 1 + linha * h);
        const double fundo = t + 1 + (linha + 1) * h;
        for (double x : xs)
            b.linha(x, topo, x, fundo);
    };
    divisores(0, {522, 647});
    divisores(1, {410, 574, 647});
    divisores(2, {316, 473, 522, 647});
    const double r0 = t + 1, r1 = t + 1 + h, r2 = t + 1 + 2 * h;
    b.campo(0, r0, 522, h, QStringLiteral("NOME / RAZÃO SOCIAL"), d.xNome, leg, val);
    // A foreign identification goes before the CNPJ or CPF and is printed as it was given.
    b.campo(522, r0, 125, h, QStringLiteral("CNPJ / CPF"), !d.idEstrangeiro.isEmpty() ? d.idEstrangeiro : documento(d.CNPJCPF),
            leg, val);
    b.campo(647, r0, Largura - 647, h, QStringLiteral("DATA DA EMISSÃO"), DataBR(m_nfe.Ide.dEmi), leg, val);
    b.campo(0, r1, 410, h, QStringLiteral("ENDEREÇO"), enderecoCurto(e.xLgr, e.nro, e.xCpl, QStringLiteral(" ")), leg, val);
    b.campo(410, r1, 164, h, QStringLiteral("BAIRRO / DISTRITO"), e.xBairro, leg, val);
    b.campo(574, r1, 73, h, QStringLiteral("CEP"), e.CEP > 0 ? fiscal::FormatarCEP(e.CEP) : QString(), leg, val);
    b.campo(647, r1, Largura - 647, h, QStringLiteral("DATA SAÍDA / ENTRADA"), DataBR(m_nfe.Ide.dSaiEnt), leg, val);
    b.campo(0, r2, 316, h, QStringLiteral("MUNICÍPIO"), e.xMun, leg, val);
    b.campo(316, r2, 157, h, QStringLiteral("FONE / FAX"), fiscal::FormatarFone(e.fone), leg, val);
    b.campo(473, r2, 49, h, QStringLiteral("UF"), e.UF, leg, val);
    b.campo(522, r2, 125, h, QStringLiteral("INSCRIÇÃO ESTADUAL"), d.IE, leg, val);
    QString hora;
    // Before layout 3.0 the time has a field of its own; from then on it is part of the exit date.
    // Midnight is taken as no time given and leaves the cell blank.
    if (m_nfe.infNFe.Versao() < 3.0) {
        if (m_nfe.Ide.hSaiEnt.isValid() && m_nfe.Ide.hSaiEnt.time() != QTime(0, 0))
            hora = m_nfe.Ide.hSaiEnt.time().toString(QStringLiteral("hh:mm:ss"));
    } else if (m_nfe.Ide.dSaiEnt.isValid() && m_nfe.Ide.dSaiEnt.time() != QTime(0, 0)) {
        hora = m_nfe.Ide.dSaiEnt.time().toString(QStringLiteral("hh:mm:ss"));
    }
    b.campo(647, r2, Largura - 647, h, QStringLiteral("HORA DA SAÍDA"), hora, leg, val);
    b.setAltura(t + 3 * h + 2 + 2);
    return b;
}

// Serves both the pickup and the delivery place; Gerar passes the record and the title, and calls
// it only when the street is filled in.
Banda TfrlDANFeRLRetrato::local(const TLocal& l, const QString& titulo_) const
{
    Banda b;
    const Fonte leg = legenda(), val = valor();
    constexpr double h = 30; // fixed rows: the row grid does not apply here
    b.texto(0, 0, Largura, 10, titulo_, titulo());
    const double t = 11;
    b.retangulo(0, t, Largura, 3 * h + 1);
    b.linha(0, t + h, Largura, t + h);
    b.linha(0, t + 2 * h, Largura, t + 2 * h);
    for (double x : {522.0, 647.0})
        b.linha(x, t, x, t + h);
    for (double x : {410.0, 574.0})
        b.linha(x, t + h, x, t + 2 * h);
    for (double x : {473.0, 522.0})
        b.linha(x, t + 2 * h, x, t + 3 * h);
    b.campo(0, t, 522, h, QStringLiteral("NOME / RAZÃO SOCIAL"), l.xNome, leg, val);
    b.campo(522, t, 125, h, QStringLiteral("CNPJ / CPF"), documento(l.CNPJCPF), leg, val);
    b.campo(647, t, Largura - 647, h, QStringLiteral("INSCRIÇÃO ESTADUAL"), l.IE, leg, val);
    b.campo(0, t + h, 410, h, QStringLiteral("ENDEREÇO"), enderecoCurto(l.xLgr, l.nro, l.xCpl, QStringLiteral(" - ")), leg, val);
    b.campo(410, t + h, 164, h, QStringLiteral("BAIRRO / DISTRITO"), l.xBairro, leg, val);
    b.campo(574, t + h, Largura - 574, h, QStringLiteral("CEP"), l.CEP > 0 ? fiscal::FormatarCEP(l.CEP) : QString(), leg, val);
    b.campo(0, t + 2 * h, 473, h, QStringLiteral("MUNICÍPIO"), l.xMun, leg, val);
    b.campo(473, t + 2 * h, 49, h, QStringLiteral("UF"), l.UF, leg, val);
    b.campo(522, t + 2 * h, Largura - 522, h, QStringLiteral("TELEFONE / FAX"), fiscal::FormatarFone(l.fone), leg, val);
    b.setAltura(t + 3 * h + 1 + 2);
    return b;
}

Banda TfrlDANFeRLRetrato::faturaReal() const
{
    Banda b;
    const Fonte leg = legenda(), val = valor();
    const TFat& fat = m_nfe.Cobr.Fat;
    b.texto(0, 0, Largura, 10, QStringLiteral("FATURA"), titulo());
    const double t = 11;
    const double h = m_h;
    // Height of the grey strip behind the captions: one caption line with 1 above and 1 below. The
    // values take the rest of the frame, so a low row height setting squeezes them first.
    const double faixa = 1 + Banda::alturaLinha(leg) + 1;
    b.retangulo(0, t, Largura, h + 1);
    b.retangulo(0, t, Largura, faixa, 0.2, Cinza);
    const bool v4 = m_nfe.infNFe.Versao() >= 4.0;
    QString primeira;
    // Notes from layout 4.0 on get a fixed text here; older ones print the payment indicator, with
    // nothing for ipNenhum.
    if (v4) {
        primeira = QStringLiteral("DADOS DA FATURA");
    } else {
        b.texto(3, t + 1, 250, faixa - 1, QStringLiteral("PAGAMENTO"), leg);
        switch (m_nfe.Ide.indPag) {
        case TpcnIndicadorPagamento::ipVista: primeira = QStringLiteral("PAGAMENTO A VISTA"); break;
        case TpcnIndicadorPagamento::ipPrazo: primeira = QStringLiteral("PAGAMENTO A PRAZO"); break;
        case TpcnIndicadorPagamento::ipOutras: primeira = QStringLiteral("OUTROS"); break;
        case TpcnIndicadorPagamento::ipNenhum: break;
        }
    }
    b.texto(3, t + faixa, 255, h + 1 - faixa, primeira, val, Qt::AlignLeft | Qt::AlignVCenter);
    // An older note can have the block without a bill number; then only the form of payment is
    // shown.
    if (!fat.nFat.isEmpty()) {
        const struct {
            double x, w;
            const char* legenda;
            QString valor;
        } cols[] = {
            {264, 170, "NÚMERO", fat.nFat},
            {439, 97, "VALOR ORIGINAL", dinheiro(fat.vOrig)},
            {541, 106, "VALOR DESCONTO", dinheiro(fat.vDesc)},
            {652, 86, "VALOR LÍQUIDO", dinheiro(fat.vLiq)},
        };
        for (const auto& c : cols) {
            // The captions are char literals with accents, so they have to be read as UTF-8.
            b.texto(c.x, t + 1, c.w, faixa - 1, QString::fromUtf8(c.legenda), leg);
            b.texto(c.x, t + faixa, c.w, h + 1 - faixa, c.valor, val, Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    b.setAltura(t + h + 1 + 2);
    return b;
}

// A table of four groups side by side, filled row by row, with two or three columns per group. The
// first and last columns come from both lists' ends, so cabecalhos and each row of celulas must
// have the same number of texts and must not be empty.
Banda TfrlDANFeRLRetrato::grade(const QString& titulo_, const QList<QStringList>& celulas, const QStringList& cabecalhos) const
{
    Banda b;
    const Fonte leg = legenda();
    const Fonte val = fontePontos(familia(), 7);
    b.texto(0, 0, Largura, 10, titulo_, titulo());
    const double t = 11;
    const int n = int(celulas.size());
    // Rounds up to whole rows: 5 entries give 2 rows and a frame of 40, and an empty list still
    // gets one row of 27.
    const int linhas = std::max(1, (n + 3) / 4);
    const double alturaQuadro = linhas == 1 ? 27 : 27 + 13 * (linhas - 1);
    const double grupo = Largura / 4.0;
    b.retangulo(0, t, Largura, alturaQuadro);
    for (int g = 1; g < 4; ++g)
        b.linha(g * grupo, t, g * grupo, t + alturaQuadro);
    const bool tres = cabecalhos.size() == 3;
    for (int g = 0; g < 4; ++g) {
        const double x = g * grupo;
        b.texto(x + 3, t + 1, 70, 8, cabecalhos.value(0), leg);
        if (tres)
            b.texto(x + 70, t + 1, 50, 8, cabecalhos.value(1), leg);
        b.texto(x + grupo - 75, t + 1, 72, 8, cabecalhos.last(), leg, Qt::AlignRight | Qt::AlignTop);
    }
    for (int i = 0; i < n; ++i) {
        const double x = (i % 4) * grupo;
        // Entry 5, counted from 0, falls in group 1 of the second row, at x 185.25 and y 11 + 11 +
        // 13 = 35.
        const double y = t + 11 + 13 * (i / 4);
        const QStringList& s = celulas[i];
        b.texto(x + 3, y, tres ? 66 : 105, 12, s.value(0), val);
        if (tres)
            b.texto(x + 70, y, 50, 12, s.value(1), val);
        b.texto(x + grupo - 75, y, 72, 12, s.last(), val, Qt::AlignRight | Qt::AlignTop);
    }
    // The 11 above the frame and 6 of space after it.
    b.setAltura(alturaQuadro + 17);
    return b;
}

Banda TfrlDANFeRLRetrato::imposto() const
{
    Banda b;
    const Fonte leg = legenda(), val = valor();
    const TICMSTot& t = m_nfe.Total.ICMSTot;
    b.texto(0, 0, Largura, 10, QStringLiteral("CÁLCULO DO IMPOSTO"), titulo());
    const double topo = 11, h = m_h;
    b.retangulo(0, topo, Largura, 2 * h + 1);
    b.linha(0, topo + h, Largura, topo + h);
    // The approximate taxes get a cell of their own only when there is a value and the setting
    // asks for it there.
    const bool aproximado = t.vTotTrib > Currency() && m_danfe.ImprimeTributos == TpcnTributos::trbNormal;
    // Each edge list has one entry more than its cells: 7 edges for 6 cells, or 6 for 5. Both keep
    // 573 as the last rule, so the products' total stands right above the note's total.
    QList<double> l1 = aproximado ? QList<double> {0, 112, 228, 344, 460, 573, Largura} : QList<double> {0, 141, 285, 429, 573, Largura};
    QList<std::pair<QString, QString>> c1 = {{QStringLiteral("BASE DE CÁLCULO DO ICMS"), dinheiro(t.vBC)},
                                             {QStringLiteral("VALOR DO ICMS"), dinheiro(t.vICMS)},
                                             {QStringLiteral("BASE CÁLC. ICMS SUBST."), dinheiro(t.vBCST)},
                                             {QStringLiteral("VALOR DO ICMS SUBST."), dinheiro(t.vST)}};
    if (aproximado)
        c1 << std::make_pair(QStringLiteral("VALOR APROX. DOS TRIBUTOS"), dinheiro(t.vTotTrib));
    c1 << std::make_pair(QStringLiteral("VALOR TOTAL DOS PRODUTOS"), dinheiro(t.vProd));
    const QList<double> l2 = {0, 115, 230, 345, 460, 573, Largura};
    const QList<std::pair<QString, QString>> c2 = {{QStringLiteral("VALOR DO FRETE"), dinheiro(t.vFrete)},
                                                   {QStringLiteral("VALOR DO SEGURO"), dinheiro(t.vSeg)},
                                                   {QStringLiteral("DESCONTO"), dinheiro(t.vDesc)},
                                                   {QStringLiteral("OUTRAS DESP. ACESS."), dinheiro(t.vOutro)},
                                                   {QStringLiteral("VALOR DO IPI"), dinheiro(t.vIPI)},
                                                   {QStringLiteral("VALOR TOTAL DA NOTA"), dinheiro(t.vNF)}};
    // The grey background of the note's total, behind its field.
    b.retangulo(573 + 0.5, topo + h + 0.5, Largura - 573 - 1, h - 1, 0, Cinza);
    // Draws one row from its edges and its pairs of caption and value. It reads xs[i + 1], so an
    // edge list that is too short would be read past its end.
    auto linha = [&](const QList<double>& xs, const QList<std::pair<QString, QString>>& cs, double y) {
        for (qsizetype i = 0; i < cs.size(); ++i) {
            const double x = xs[i], w = xs[i + 1] - xs[i];
            if (i > 0)
                b.linha(x, y, x, y + h);
            b.texto(x + 3, y + 1, w - 4, 8, cs[i].first, leg);
            // The text box starts 7 inside the cell, or 3 in the first one, and is 10 narrower
            // than the cell. Values therefore end 3 before the next rule, and 7 before it in the
            // first cell.
            b.texto(x + 7 - (i == 0 ? 4 : 0), y + 9, w - 10, h - 10, cs[i].second, val, Qt::AlignRight | Qt::AlignBottom);
        }
    };
    linha(l1, c1, topo);
    linha(l2, c2, topo + h);
    b.setAltura(topo + 2 * h + 1 + 2);
    return b;
}

// Gerar puts this block in the foot of page 1, above the additional information, when preparar
// turned it on.
Banda TfrlDANFeRLRetrato::issqn() const
{
    Banda b;
    const Fonte leg = legenda(), val = valor();
    const TISSQNtot& i = m_nfe.Total.ISSQNtot;
    b.texto(0, 0, Largura, 10, QStringLiteral("CÁLCULO DO ISSQN"), titulo());
    const double t = 11, h = m_h;
    b.retangulo(0, t, Largura, h + 1);
    for (double x : {185.0, 370.0, 555.0})
        b.linha(x, t, x, t + h + 1);
    b.campo(0, t, 185, h, QStringLiteral("INSCRIÇÃO MUNICIPAL"), m_nfe.Emit.IM, leg, val);
    b.campo(185, t, 185, h, QStringLiteral("VALOR TOTAL DOS SERVIÇOS"), dinheiro(i.vServ), leg, val, Qt::AlignRight);
    b.campo(370, t, 185, h, QStringLiteral("BASE DE CÁLCULO DO ISSQN"), dinheiro(i.vBC), leg, val, Qt::AlignRight);
    b.campo(555, t, Largura - 555, h, QStringLiteral("VALOR DO ISSQN"), dinheiro(i.vISS), leg, val, Qt::AlignRight);
    b.setAltura(t + h + 1 + 2);
    return b;
}

// The third row holds the first volume, and the block grows by one text line for each further
// volume, so no volume is dropped.
Banda TfrlDANFeRLRetrato::transporte() const
{
    Banda b;
    const Fonte leg = legenda(), val = valor();
    const TTransp& tr = m_nfe.Transp;
    b.texto(0, 0, Largura, 10, QStringLiteral("TRANSPORTADOR / VOLUMES TRANSPORTADOS"), titulo());
    const double t = 11, h = m_h;
    const double alturaVolume = Banda::alturaLinha(val);
    const int extras = std::max(0, int(tr.Vol.Count()) - 1);
    // With rows of 30, lines of 10 and three volumes, the frame is 91 + 20 = 111 high.
    const double alturaQuadro = 3 * h + 1 + extras * alturaVolume;
    b.retangulo(0, t, Largura, alturaQuadro);
    b.linha(0, t + h, Largura, t + h);
    b.linha(0, t + 2 * h, Largura, t + 2 * h);
    bool okVersao = false;
    // The wording of the freight mode depends on the layout version, so it is worked out from the
    // note.
    const TpcnVersaoDF versao = DblToVersaoDF(okVersao, m_nfe.infNFe.Versao());
    const QList<double> x1 = {0, 250, 370, 460, 550, 585, Largura};
    const QStringList c1 = {QStringLiteral("RAZÃO SOCIAL"), QStringLiteral("FRETE POR CONTA"), QStringLiteral("CÓDIGO ANTT"),
                            QStringLiteral("PLACA DO VEÍCULO"), QStringLiteral("UF"), QStringLiteral("CNPJ / CPF")};
    const QStringList v1 = {tr.Transporta.xNome, modFreteToDesStr(tr.modFrete, versao), tr.veicTransp.RNTC,
                            tr.veicTransp.placa, tr.veicTransp.UF, documento(tr.Transporta.CNPJCPF)};
    const QList<double> x2 = {0, 370, 550, 585, Largura};
    const QStringList c2 = {QStringLiteral("ENDEREÇO"), QStringLiteral("MUNICÍPIO"), QStringLiteral("UF"),
                            QStringLiteral("INSCRIÇÃO ESTADUAL")};
    const QStringList v2 = {tr.Transporta.xEnder, tr.Transporta.xMun, tr.Transporta.UF, tr.Transporta.IE};
    const QList<double> x3 = {0, 90, 250, 370, 460, 600, Largura};
    const QStringList c3 = {QStringLiteral("QUANTIDADE"), QStringLiteral("ESPÉCIE"), QStringLiteral("MARCA"),
                            QStringLiteral("NUMERAÇÃO"), QStringLiteral("PESO BRUTO"), QStringLiteral("PESO LÍQUIDO")};
    // With an empty vs only the rules are drawn. That is how the volume row is made: its rules run
    // through all volumes, while its captions and values are written separately.
    auto linha = [&](const QList<double>& xs, const QStringList& cs, const QStringList& vs, double y, double altura) {
        for (qsizetype i = 0; i < cs.size(); ++i) {
            if (i > 0)
                b.linha(xs[i], y, xs[i], y + altura);
            if (!vs.isEmpty())
                b.campo(xs[i], y, xs[i + 1] - xs[i], h, cs[i], vs[i], leg, val);
        }
    };
    linha(x1, c1, v1, t, h);
    linha(x2, c2, v2, t + h, h);
    linha(x3, c3, {}, t + 2 * h, h + 1 + extras * alturaVolume);
    for (qsizetype i = 0; i < c3.size(); ++i)
        b.texto(x3[i] + 2, t + 2 * h + 1, x3[i + 1] - x3[i] - 4, 8, c3[i], leg);
    for (int k = 0; k < tr.Vol.Count(); ++k) {
        const TVolCollectionItem& v = tr.Vol[k];
        // Zero quantities and weights are left blank rather than printed as zero.
        const QStringList vs = {v.qVol > 0 ? QString::number(v.qVol) : QString(), v.esp, v.marca, v.nVol,
                                v.pesoB > Currency() ? peso(v.pesoB) : QString(), v.pesoL > Currency() ? peso(v.pesoL) : QString()};
        // The first volume stands on the bottom of the third row and the others follow below: with
        // rows of 30 and lines of 10 they are at 91, 101 and so on.
        const double y = t + 3 * h - alturaVolume + k * alturaVolume;
        for (qsizetype i = 0; i < vs.size(); ++i) {
            // Quantity and the two weights are right-aligned; these are columns 0, 4 and 5.
            const bool numero = i == 0 || i >= 4;
            b.texto(x3[i] + 3, y, x3[i + 1] - x3[i] - 6, alturaVolume, vs[i], val,
                    (numero ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignBottom);
        }
    }
    b.setAltura(t + alturaQuadro + 2);
    return b;
}

// ---- bands above and in the item table ---------------------------------------------------------

Banda TfrlDANFeRLRetrato::canceladaDenegada() const
{
    // Drawn above the item table on every page, so a single loose sheet still shows that the note
    // is cancelled or denied.
    Banda b(30);
    b.retangulo(160, 3, 420, 24, 0, QColor(0xC0, 0xC0, 0xC0));
    b.texto(160, 3, 420, 24, m_textoCancelDenegada, fonteAltura(familia(), 19, true), Qt::AlignCenter);
    return b;
}

// Prints the two lines prepared by definirCabecalho. Gerar repeats it on each page, below the
// cancelled or denied band if both apply.
Banda TfrlDANFeRLRetrato::avisoContingencia() const
{
    Banda b(30);
    b.texto(0, 2, Largura, 14, m_textoAviso, fonteAltura(familia(), 12, true), Qt::AlignHCenter | Qt::AlignTop);
    b.texto(0, 16, Largura, 12, m_linhaContingencia, fontePontos(familia(), 7), Qt::AlignHCenter | Qt::AlignTop);
    return b;
}

Banda TfrlDANFeRLRetrato::cabecalhoItens(bool continuacao_) const
{
    Banda b;
    // The watermark callback in Gerar looks for this mark to find where the table starts on page
    // 1.
    b.marca = QStringLiteral("itens");
    const Fonte leg = legenda();
    // Must be built from the same two values as in item, or the headings and the rows would no
    // longer line up.
    const Colunas c(m_danfe.LarguraCodProd, m_colunaDesconto);
    b.texto(0, 0, Largura, 10,
            continuacao_ ? QStringLiteral("CONTINUAÇÃO DOS DADOS DO PRODUTO / SERVIÇOS") : QStringLiteral("DADOS DO PRODUTO / SERVIÇOS"),
            titulo());
    const double t = 11, h = 25;
    b.retangulo(0, t, Largura, h);
    for (double x : c.divisores)
        if (x > 0 && x < Largura)
            b.linha(x, t, x, t + h);
    const Fonte fCab = fontePontos(familia(), leg.tamanho - 0.5);
    // Headings given in lines keep their lines, the font made smaller until the widest fits;
    // the others are wrapped to their column.
    auto cab = [&](const Colunas::C& col, const QString& texto) {
        if (!texto.contains(QLatin1Char('\n'))) {
            b.texto(col.x + 1, t + 1, Colunas::util(col), h - 2, texto, fCab, Qt::AlignCenter, true);
            return;
        }
        Fonte f = fCab;
        // Each line is tried at the full size and the smallest result is kept, so the lines of one
        // heading share a size. It is not taken below 3.5.
        for (const QString& linha : texto.split(QLatin1Char('\n')))
            f.tamanho = std::min(f.tamanho, TDFeReportFortes::DiminuirFonteSeNecessario(fCab, linha, Colunas::util(col), 3.5));
        b.texto(col.x + 1, t + 1, Colunas::util(col), h - 2, texto, f, Qt::AlignCenter);
    };
    cab(c.codigo, c.codigo.w < 114 ? QStringLiteral("CÓDIGO DO PROD. / SERV.") : QStringLiteral("CÓDIGO DO PRODUTO / SERVIÇO"));
    // A code width of 54 leaves 182 here and prints the long heading; the short one starts when
    // the code column is wider than 163.
    const double larguraDescricao = 243 - 3 - (c.descricao.x + 2);
    cab(c.descricao, larguraDescricao < 73 ? QStringLiteral("DESCR. PROD. / SERV.") : QStringLiteral("DESCRIÇÃO DO PRODUTO / SERVIÇO"));
    cab(c.ncm, QStringLiteral("NCM / SH"));
    cab(c.cst, m_nfe.Emit.CRT == TpcnCRT::crtSimplesNacional ? QStringLiteral("CSOSN\n/ CST") : QStringLiteral("CST"));
    cab(c.cfop, QStringLiteral("CFOP"));
    cab(c.unidade, QStringLiteral("UNID."));
    // With the discount column the quantity is 45 wide and the unit price 51, which gives the
    // short and the two-line heading. Without it they are 62 and 64 and both print in full.
    cab(c.quantidade, c.quantidade.w < 48 ? QStringLiteral("QUANT.") : QStringLiteral("QUANTIDADE"));
    cab(c.unitario, c.unitario.w < 62 ? QStringLiteral("VALOR\nUNITÁRIO") : QStringLiteral("VALOR UNITÁRIO"));
    cab(c.total, c.total.w < 53 ? QStringLiteral("VALOR\nTOTAL") : QStringLiteral("VALOR TOTAL"));
    if (c.comDesconto)
        cab(c.desconto, QStringLiteral("DESCONTO"));
    cab(c.bc, QStringLiteral("BASE\nCÁLC. ICMS"));
    cab(c.vicms, QStringLiteral("VALOR\nI.C.M.S."));
    cab(c.vipi, QStringLiteral("VALOR\nI.P.I."));
    // The rates share one heading over their two columns.
    b.texto(c.picms.x + 1, t + 1, c.picms.w + c.pipi.w - 2, 10, QStringLiteral("ALÍQUOTAS"), leg, Qt::AlignHCenter | Qt::AlignTop);
    b.linha(c.picms.x, t + 12, Largura, t + 12);
    b.texto(c.picms.x + 1, t + 13, c.picms.w - 2, 11, QStringLiteral("ICMS"), leg, Qt::AlignCenter);
    b.texto(c.pipi.x + 1, t + 13, c.pipi.w - 2, 11, QStringLiteral("IPI"), leg, Qt::AlignCenter);
    // The rule between the two rates starts under the common heading.
    b.operacoes().removeIf([&](const relatorio::Operacao& op) {
        // The recorded lines are held in converted units, so the positions go through mm() too and
        // are compared with a small tolerance. Only the rule drawn from the top at 714 matches; it
        // is drawn again from t + 12.
        return op.tipo == relatorio::TipoOperacao::Linha && qAbs(op.caixa.left() - mm(714)) < 1e-6 && qAbs(op.caixa.top() - mm(t)) < 1e-6;
    });
    b.linha(714, t + 12, 714, t + h);
    // No gap is added, so the first item row joins the heading.
    b.setAltura(t + h);
    return b;
}

// One table row, as high as its tallest cell. The texts are written first because their height
// decides the length of the rules and of the grey background.
Banda TfrlDANFeRLRetrato::item(int indice) const
{
    Banda b;
    const TDetCollectionItem& det = m_nfe.Det[indice];
    const TProd& p = det.Prod;
    const TImposto& imp = det.Imposto;
    const Fonte f = fonteItem();
    const Colunas c(m_danfe.LarguraCodProd, m_colunaDesconto);
    QString unidade, quantidade, unitario;
    auto comercial = [&] {
        unidade = p.uCom;
        quantidade = m_danfe.FormatarQuantidade(p.qCom.toDouble(), true);
        unitario = m_danfe.FormatarValorUnitario(p.vUnCom);
    };
    switch (m_danfe.ImprimeValor) {
    case TImprimirUnidQtdeValor::iuComercial: comercial(); break;
    case TImprimirUnidQtdeValor::iuTributavel:
        unidade = p.uTrib;
        quantidade = m_danfe.FormatarQuantidade(p.qTrib.toDouble(), true);
        unitario = m_danfe.FormatarValorUnitario(p.vUnTrib);
        break;
    case TImprimirUnidQtdeValor::iuComercialETributavel:
        // With different units each cell holds both values, joined by the component. With equal
        // units the commercial values alone are printed, so nothing appears twice.
        if (p.uCom != p.uTrib) {
            unidade = m_danfe.ManterUnidades(p.uCom, p.uTrib);
            quantidade = m_danfe.ManterQuantidades(p.qCom.toDouble(), p.qTrib.toDouble());
            unitario = m_danfe.ManterValoresUnitarios(p.vUnCom, p.vUnTrib);
        } else {
            comercial();
        }
        break;
    }
    // A service item (with ISSQN) has no ICMS situation.
    const QString cst = !imp.ISSQN.cListServ.isEmpty()
        ? QString()
        : OrigToStr(imp.ICMS.orig) + m_danfe.ManterCst(m_nfe.Emit.CRT, imp.ICMS.CSOSN, imp.ICMS.CST);
    const Qt::Alignment dir = Qt::AlignRight | Qt::AlignTop;
    const Qt::Alignment esq = Qt::AlignLeft | Qt::AlignTop;
    const Qt::Alignment centro = Qt::AlignHCenter | Qt::AlignTop;
    const double y = 1;
    // The starting height is the minimum row; the calls below only raise it.
    double altura = m_alturaItem - 1;
    // Writes a cell with 1 free on each side and keeps the greatest height. Texts are not wrapped
    // unless quebrar is given.
    auto cel = [&](const Colunas::C& col, const QString& texto, Qt::Alignment a, bool quebrar = false) {
        altura = std::max(altura, b.texto(col.x + 1, y, col.w - 2, 0, texto, f, a, quebrar));
    };
    // The code as wide as its column; the description memo 24 narrower than the room to the NCM rule.
    altura = std::max(altura, b.texto(0, y, m_danfe.LarguraCodProd, 0, m_danfe.ManterCodigo(p.cEAN, p.cProd), f, esq, true));
    altura = std::max(altura, b.texto(c.descricao.x + 2, y, c.descricao.w - 24, 0, m_danfe.ManterXProd(m_nfe, indice), f, esq, true));
    cel(c.ncm, p.NCM, centro);
    cel(c.cst, cst, centro);
    cel(c.cfop, p.CFOP, centro);
    cel(c.unidade, unidade, centro);
    cel(c.quantidade, quantidade, dir);
    cel(c.unitario, unitario, dir);
    cel(c.total, dinheiro(p.vProd), dir);
    if (c.comDesconto)
        cel(c.desconto, dinheiro(p.vDesc), dir);
    cel(c.bc, dinheiro(imp.ICMS.vBC), dir);
    cel(c.vicms, dinheiro(imp.ICMS.vICMS), dir);
    cel(c.vipi, dinheiro(imp.IPI.vIPI), dir);
    cel(c.picms, dinheiro(imp.ICMS.pICMS), dir);
    cel(c.pipi, dinheiro(imp.IPI.pIPI), dir);
    // With a minimum of 12, a single line gives 1 + 11 + 1 = 13, and a description 24 high gives
    // 26.
    const double h = std::max(m_alturaItem, y + altura + 1);
    // Every second row is shaded. The row's height is known only now, but the background has to
    // lie under the texts, so a new list is started with it and the texts are added after.
    if (m_danfe.AlternaCoresProdutos && indice % 2 == 1) {
        Banda fundo(h);
        fundo.retangulo(0, 0, Largura, h, 0, QColor(0xE5, 0xE5, 0xE5));
        fundo.operacoes() << b.operacoes();
        b.operacoes() = fundo.operacoes();
    }
    for (double x : c.divisores)
        b.linha(x, 0, x, h);
    b.linha(0, h, Largura, h);
    b.setAltura(h);
    return b;
}

// The item's additional text as a full-width row under its item. When it is printed elsewhere or
// is blank the band comes back with no height, and Gerar does not place it.
Banda TfrlDANFeRLRetrato::infAdItem(int indice) const
{
    Banda b;
    if (m_danfe.ExibeInforAdicProduto != TinfAdcProd::infSeparadamente)
        return b;
    QString texto = m_nfe.Det[indice].infAdProd.trimmed();
    if (texto.isEmpty())
        return b;
    texto.replace(QLatin1Char(';'), QuebraDeLinha());
    const double altura = b.texto(3, 1, Largura - 6, 0, texto, fonteItem(), Qt::AlignLeft | Qt::AlignTop, true);
    const double h = altura + 2;
    // Only the sides and the bottom are drawn; the rule under the item row above closes the top.
    b.linha(0, 0, 0, h);
    b.linha(Largura, 0, Largura, h);
    b.linha(0, h, Largura, h);
    b.setAltura(h);
    return b;
}

// ---- foot of page 1 and continuation ----------------------------------------------------------

Banda TfrlDANFeRLRetrato::dadosAdicionais() const
{
    Banda b;
    // The watermark callback uses this mark as the lower end of the item area on page 1.
    b.marca = QStringLiteral("dadosAdicionais");
    const Fonte leg = legenda();
    b.texto(0, 0, Largura, 10, QStringLiteral("DADOS ADICIONAIS"), titulo());
    const double t = 11;
    const Fonte f = fonteInfCompl();
    // The same 120 that dividirDadosAdicionais measured against; the two must stay equal.
    double altura = 120;
    const double topoTexto = t + 1 + Banda::alturaLinha(leg);
    if (m_danfe.ExpandirDadosAdicionaisAuto) {
        // In the expanding case the whole text is in m_infQuadro. A text 180 high under a caption
        // line of 8 needs 9 + 180 + 10 = 199; short texts keep the 120.
        const double precisa = Banda::linhasTexto(m_infQuadro, f, 456, true).size() * Banda::alturaLinha(f);
        altura = std::max(120.0, topoTexto - t + precisa + 10);
    }
    b.retangulo(0, t, 458, altura);
    b.retangulo(458, t, Largura - 458, altura);
    b.texto(2, t + 1, 300, 8, QStringLiteral("INFORMAÇÕES COMPLEMENTARES"), leg);
    b.texto(460, t + 1, 200, 8, QStringLiteral("RESERVADO AO FISCO"), leg);
    b.texto(1, topoTexto, 456, t + altura - topoTexto, m_infQuadro, f, Qt::AlignLeft | Qt::AlignTop, true);
    // The message from the tax authority goes in the box on the right. Unlike the left text it is
    // neither measured nor split beforehand.
    b.texto(461, topoTexto, Largura - 464, t + altura - topoTexto, m_nfe.procNFe.xMsg, f, Qt::AlignLeft | Qt::AlignTop, true);
    if (m_nfe.Ide.tpAmb == TpcnTipoAmbiente::taHomologacao)
        // At this height the line is wider than what is left of the page from its left edge: it
        // wraps inside the page rather than run past the paper's edge.
        b.texto(295, 73, Largura - 295, 22, QStringLiteral("AMBIENTE DE HOMOLOGAÇÃO - NF-E SEM VALOR FISCAL"),
                fonteAltura(familia(), 19, true), Qt::AlignLeft | Qt::AlignTop, true);
    // The print line stands under the boxes, so it moves down with an expanded box. Its time is
    // taken when the band is built, once per document.
    const double rodape = t + altura + 1;
    const Fonte f6 = fontePontos(familia(), 6);
    if (!m_danfe.Usuario.isEmpty())
        b.texto(0, rodape, 440, 9,
                QStringLiteral("DATA / HORA DA IMPRESSÃO: ") + DataHoraCompleta(QDateTime::currentDateTime()) + QStringLiteral(" - ")
                    + m_danfe.Usuario,
                f6);
    if (!m_danfe.Sistema.isEmpty())
        b.texto(441, rodape, Largura - 441, 9, m_danfe.Sistema, f6, Qt::AlignRight | Qt::AlignTop);
    b.setAltura(rodape + 10);
    return b;
}

// The part left over by dividirDadosAdicionais, set over the full width instead of the 456 of the
// box, so it takes fewer lines here.
Banda TfrlDANFeRLRetrato::continuacao() const
{
    Banda b;
    b.texto(0, 2, Largura, 10, QStringLiteral("CONTINUAÇÃO DAS INFORMAÇÕES COMPLEMENTARES"), titulo());
    const double t = 13;
    const double altura = b.texto(2, t + 2, Largura - 4, 0, m_infContinuacao, fonteInfCompl(), Qt::AlignLeft | Qt::AlignTop, true);
    // The text is written first because its height decides where the lower rule goes.
    const double fundo = t + 2 + altura + 2;
    b.linha(0, t, Largura, t);
    b.linha(0, t, 0, fundo);
    b.linha(Largura, t, Largura, fundo);
    b.linha(0, fundo, Largura, fundo);
    b.setAltura(fundo + 1);
    return b;
}

// ---- the pages --------------------------------------------------------------------------------

relatorio::Documento TfrlDANFeRLRetrato::Gerar()
{
    Paginador pag(QSizeF(210, 297), TDFeReportFortes::AjustarMargem(m_danfe));
    const bool temItens = m_nfe.Det.Count() > 0;
    const bool canhotoNoTopo = m_danfe.PosCanhoto != TPosRecibo::prRodape;
    const Banda bCanhoto = m_danfe.PosCanhotoLayout == TPosReciboLayout::prlBarra ? canhotoBarra() : canhoto();
    const Banda bEmitente = emitente();

    QList<Banda> titulos;
    titulos << destinatario();
    if (!m_nfe.Retirada.xLgr.isEmpty())
        titulos << local(m_nfe.Retirada, QStringLiteral("INFORMAÇÕES DO LOCAL DE RETIRADA"));
    if (!m_nfe.Entrega.xLgr.isEmpty())
        titulos << local(m_nfe.Entrega, QStringLiteral("INFORMAÇÕES DO LOCAL DE ENTREGA"));
    if (m_mostraFatura)
        titulos << faturaReal();
    if (m_mostraDuplicatas) {
        QList<QStringList> celulas;
        for (int i = 0; i < std::min<qsizetype>(60, m_nfe.Cobr.Dup.Count()); ++i) {
            const TDupCollectionItem& d = m_nfe.Cobr.Dup[i];
            celulas << QStringList {d.nDup, DataBR(d.dVenc), dinheiro(d.vDup)};
        }
        titulos << grade(QStringLiteral("DUPLICATAS"), celulas,
                         {QStringLiteral("Nº DUPLICATA"), QStringLiteral("VENC."), QStringLiteral("VALOR")});
    }
    if (m_mostraPagamentos) {
        QList<QStringList> celulas;
        for (int i = 0; i < std::min<qsizetype>(16, m_nfe.pag.Count()); ++i) {
            const TpagCollectionItem& p = m_nfe.pag[i];
            celulas << QStringList {FormaPagamentoToDescricao(p.tPag, p.xPag).left(22), dinheiro(p.vPag)};
        }
        titulos << grade(QStringLiteral("PAGAMENTO"), celulas, {QStringLiteral("DESCRIÇÃO"), QStringLiteral("VALOR")});
    }
    titulos << imposto() << transporte();

    QList<Banda> colunas;
    if (m_cancelDenegada)
        colunas << canceladaDenegada();
    if (m_avisoContingencia)
        colunas << avisoContingencia();

    QList<Banda> rodape1;
    if (m_mostraISSQN)
        rodape1 << issqn();
    rodape1 << dadosAdicionais();
    if (!canhotoNoTopo)
        rodape1 << divisao() << bCanhoto;

    pag.abertura = [&](int pagina) {
        QList<Banda> r;
        if (pagina == 1 && canhotoNoTopo)
            r << bCanhoto << divisao();
        r << bEmitente;
        if (pagina == 1)
            r << titulos;
        r << colunas;
        if (temItens)
            r << cabecalhoItens(pagina > 1);
        return r;
    };
    pag.rodape = [&](int pagina) { return pagina == 1 ? rodape1 : QList<Banda>(); };
    if (!m_marcaDagua.isNull()) {
        const double largura = 327, altura = 234;
        const double esquerda = (pag.larguraUtil() - largura) / 2;
        const QMarginsF margens = TDFeReportFortes::AjustarMargem(m_danfe);
        // Every value by copy: the watermark is drawn when each page closes, after this block.
        pag.fundo = [this, esquerda, margens, largura, altura](int pagina, const QHash<QString, double>& marcas) {
            double topo = unidades(margens.top()) + 300;
            if (pagina == 1 && marcas.contains(QStringLiteral("itens")) && marcas.contains(QStringLiteral("dadosAdicionais"))) {
                const double a = marcas.value(QStringLiteral("itens")), d = marcas.value(QStringLiteral("dadosAdicionais"));
                topo = a + std::trunc((d - a) / 2) - std::trunc(altura / 2);
            }
            Banda m;
            m.imagem(esquerda, 0, largura, altura, m_marcaDagua);
            m.deslocar(unidades(margens.left()), topo);
            return m.operacoes();
        };
    }

    for (int i = 0; i < m_nfe.Det.Count(); ++i) {
        pag.colocar(item(i));
        const Banda ad = infAdItem(i);
        if (ad.altura() > 0)
            pag.colocar(ad);
    }
    if (!m_infContinuacao.isEmpty()) {
        if (pag.pagina() <= 1 && !m_danfe.ImprimeContinuacaoDadosAdicionaisPrimeiraPagina)
            pag.novaPagina();
        pag.colocar(continuacao());
    }
    return pag.terminar(SoDigitos(m_nfe.infNFe.ID));
}

} // namespace quorel
