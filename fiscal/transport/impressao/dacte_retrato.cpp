/*
 * Lays out the DACTE, the printed form of a CT-e, in portrait as bands stacked by a Paginador. The
 * constructor runs preparar, which works out once the document rows, titles, logo, protocol area
 * and observations and stores them in members; the band methods are const and read those members
 * and the CT-e. Gerar then chooses the bands from the type of CT-e, its version, the modal and
 * whether it is a CT-e OS, and adds pages for document rows that do not fit on the first one.
 */
#include "fiscal/transport/impressao/dacte_retrato.h"
#include "fiscal/transport/impressao/quadros.h"

#include "fiscal/core/tables/chave.h"
#include "fiscal/core/tables/formatacao.h"
#include "fiscal/impressao/dfe_report.h"
#include "fiscal/impressao/textos.h"
#include "report/pintor.h"

#include <QRegularExpression>

namespace quorel::cte {

using namespace impressao;
using relatorio::Fonte;

namespace {

constexpr double Largura = LarguraRetrato;
const QString Portal = QStringLiteral("www.cte.fazenda.gov.br/portal");

// Formats an amount through double, with the mask given as plain Latin-1 characters. The masks
// passed in this unit carry a thousands separator and two or four decimals.
QString mascara(const char* m, Currency v) { return FormatarNumero(QString::fromLatin1(m), v.toDouble()); }
// Nine digit places with leading zeros, shared by the receipt, the header and the PDF information
// so that the number reads the same in each.
QString numeroCTe(int n) { return FormatarNumero(QStringLiteral("000,000,000"), n); }
QString cnpjCpfFormatado(const QString& cnpjcpf)
{
    const QString d = SoDigitos(cnpjcpf);
    return d.isEmpty() ? QString() : fiscal::FormatarCNPJouCPF(d);
}
// A CEP of zero is treated as missing and prints blank.
QString cep(int v) { return v > 0 ? fiscal::FormatarCEP(qint64(v)) : QString(); }
// Pads to four digits and does not cut: 0 prints as 0000, 5353 stays as it is.
QString cfop(int v) { return QString::number(v).rightJustified(4, QLatin1Char('0')); }

// The taker of a road CT-e: the "other" taker when named, else the party its role points to.
struct Parte {
    // Copies, not references, so a Parte can be returned for whichever group holds the taker and
    // stays valid on its own.
    QString nome, cnpjcpf, ie, fone;
    TEndereco endereco;
};
// The order of the tests matters: model 67 reads its own toma group, then a toma4 with a name wins
// over the role in toma03. The role tmOutros with no name ends in an empty Parte, and the taker
// block then prints its captions without data.
Parte tomador(const TCTe& c)
{
    if (c.ide.modelo == 67)
        return {c.toma.xNome, c.toma.CNPJCPF, c.toma.IE, c.toma.fone, c.toma.enderToma};
    if (!c.ide.toma4.xNome.isEmpty())
        return {c.ide.toma4.xNome, c.ide.toma4.CNPJCPF, c.ide.toma4.IE, c.ide.toma4.fone, c.ide.toma4.enderToma};
    switch (c.ide.toma03.Toma) {
    case TpcteTomador::tmRemetente: return {c.rem.xNome, c.rem.CNPJCPF, c.rem.IE, c.rem.fone, c.rem.enderReme};
    case TpcteTomador::tmExpedidor: return {c.exped.xNome, c.exped.CNPJCPF, c.exped.IE, c.exped.fone, c.exped.enderExped};
    case TpcteTomador::tmRecebedor: return {c.receb.xNome, c.receb.CNPJCPF, c.receb.IE, c.receb.fone, c.receb.enderReceb};
    case TpcteTomador::tmDestinatario: return {c.dest.xNome, c.dest.CNPJCPF, c.dest.IE, c.dest.fone, c.dest.enderDest};
    case TpcteTomador::tmOutros: break;
    }
    return {};
}

// One line of the annulled or replaced CT-e list: the nine-digit number cut from the key at
// zero-based position 25, padded to 17 characters, then the formatted key. Positions count digits,
// so other characters are removed first.
QString linhaChave(const QString& chave)
{
    const QString d = SoDigitos(chave);
    return d.mid(25, 9).leftJustified(17, QLatin1Char(' ')) + FormatarChaveAcesso(d);
}

QString quebrasObs(QString t)
{
    // Compiled once and shared by later calls; the pattern ignores case, so the break tag is
    // replaced in capitals and in small letters alike.
    static const QRegularExpression br(QStringLiteral("<BR>"), QRegularExpression::CaseInsensitiveOption);
    t.replace(br, QuebraDeLinha());
    return t;
}

} // namespace

// Stores references, so settings, options and CT-e must outlive this object. The derived members
// are computed here and not refreshed, so a change to the CT-e afterwards does not reach m_itens,
// m_obs or the protocol texts.
TfrmDACTeRLRetrato::TfrmDACTeRLRetrato(const RAVOrIViReport& config, const TOpcoesDACTe& opcoes, const TCTe& cte)
    : m_config(config)
    , m_op(opcoes)
    , m_cte(cte)
{
    preparar();
}

// Builds the one-line summary that recibo prints at the foot, from its arguments alone. The
// taker's name is that of toma4 when filled in, otherwise that of the party the role points to.
QString TfrmDACTeRLRetrato::TextoResumoCanhoto(const TCTe& c, const RAVOrIViReport& config)
{
    QString tomadorNome = c.ide.toma4.xNome;
    if (tomadorNome.isEmpty()) {
        switch (c.ide.toma03.Toma) {
        case TpcteTomador::tmRemetente: tomadorNome = c.rem.xNome; break;
        case TpcteTomador::tmExpedidor: tomadorNome = c.exped.xNome; break;
        case TpcteTomador::tmRecebedor: tomadorNome = c.receb.xNome; break;
        case TpcteTomador::tmDestinatario: tomadorNome = c.dest.xNome; break;
        case TpcteTomador::tmOutros: break;
        }
    }
    // The base's unit-value format reads its settings only; a copy would do the same.
    auto& base = const_cast<RAVOrIViReport&>(config);
    return QStringLiteral("EMIT: ") + c.Emit.xNome + QStringLiteral(" - EMISSÃO: ") + DataBR(c.ide.dhEmi)
        + QStringLiteral("  -  TOMADOR: ") + tomadorNome + QStringLiteral(" - VALOR A RECEBER: R$ ")
        + base.FormatarValorUnitario(c.vPrest.vRec.toDouble());
}

// Fills the title, subject and author of the PDF. The recipient's CNPJ goes in as stored, without
// a mask.
relatorio::InformacaoPdf TfrmDACTeRLRetrato::InformacaoPDF(const TCTe& c)
{
    relatorio::InformacaoPdf info;
    const QString numero = numeroCTe(c.ide.nCT);
    info.titulo = QStringLiteral("DACTE - Conhecimento nº ") + numero;
    info.assunto = QStringLiteral("Número:") + numero + QStringLiteral("; Data de emissão: ") + DataBR(c.ide.dhEmi)
        + QStringLiteral("; Destinatário: ") + c.dest.xNome + QStringLiteral("; CNPJ: ") + c.dest.CNPJCPF;
    info.autor = QStringLiteral("Quorel");
    return info;
}

// Runs once from the constructor, before a band is drawn. The CT-e OS layout has no list of
// originating documents, so m_itens is not filled for it, matching the test in Gerar.
void TfrmDACTeRLRetrato::preparar()
{
    if (!os())
        m_itens = DocumentosOriginarios(m_cte);
    m_titulos = TitulosDocumentos(m_cte);
    m_logo = TDFeReportFortes::CarregarLogo(m_config.Logo);
    definirProtocolo();
    definirObservacoes();
}

// Decides what the header shows about authorisation: m_consulta chooses in cabecalho between the
// consultation lines and a contingency bar code, while m_legendaProtocolo and m_protocolo fill the
// protocol box.
void TfrmDACTeRLRetrato::definirProtocolo()
{
    using E = TpcnTipoEmissao;
    const int status = m_cte.procCTe.cStat;
    // The three statuses that get a protocol caption of their own below: 100 for authorised, 101
    // for cancelled and 110 for denied.
    const bool autorizado = status == 100 || status == 101 || status == 110;
    const E t = m_cte.ide.tpEmis;
    m_legendaProtocolo = QStringLiteral("N. PROTOCOLO");
    // teContingencia and teFSDA move to this branch once they have one of those statuses; teDPEC
    // is not listed, so it takes the contingency branch whatever its status.
    if (t == E::teNormal || t == E::teSCAN || t == E::teSVCRS || t == E::teSVCSP
        || ((t == E::teContingencia || t == E::teFSDA) && autorizado)) {
        m_consulta = true;
        if (status == 100)
            m_legendaProtocolo = QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO");
        else if (status == 101)
            m_legendaProtocolo = QStringLiteral("PROTOCOLO DE HOMOLOGAÇÃO DE CANCELAMENTO");
        else if (status == 110)
            m_legendaProtocolo = QStringLiteral("PROTOCOLO DE DENEGAÇÃO DE USO");
        // The receipt time is added only when valid, so a CT-e without one still shows its
        // protocol number.
        m_protocolo = m_cte.procCTe.nProt + QStringLiteral("   ")
            + (m_cte.procCTe.dhRecbto.isValid() ? DataHoraCompleta(m_cte.procCTe.dhRecbto) : QString());
    } else if (t == E::teContingencia || t == E::teFSDA || t == E::teDPEC) {
        // Here the box shows contingency data in place of a protocol: the key from the callback,
        // kept as bare digits for the bar code and grouped for reading.
        m_consulta = false;
        m_legendaProtocolo = QStringLiteral("DADOS DO CT-E");
        // The callback is optional and is tested before the call, since calling an empty one would
        // fail.
        if (m_op.ChaveContingencia)
            m_chaveContingencia = SoDigitos(m_op.ChaveContingencia(m_cte));
        m_protocolo = FormatarChaveAcesso(m_chaveContingencia);
    }
    // Other emission types keep the consultation lines and an empty protocol.
}

// Collects the text of the observations band and picks the large grey notice drawn over it. The
// text goes to m_obs, the notice to m_aviso, and m_mostraAviso says whether the notice appears.
void TfrmDACTeRLRetrato::definirObservacoes()
{
    using E = TpcnTipoEmissao;
    const int status = m_cte.procCTe.cStat;
    QStringList linhas;
    const QString obs = quebrasObs(m_cte.Compl.xObs);
    if (!obs.isEmpty())
        linhas << obs;
    const E t = m_cte.ide.tpEmis;
    // The contingency line is left out once one of the three final statuses is present, the same
    // set that definirProtocolo tests.
    if ((t == E::teContingencia || t == E::teDPEC || t == E::teFSDA) && status != 100 && status != 101 && status != 110)
        linhas << QStringLiteral("DACTE em Contingência - Impresso em decorrência de problemas técnicos.");
    if (t == E::teDPEC && m_op.EPECEnviado)
        linhas << QStringLiteral("EPEC regularmente recebida pela Receita Federal do Brasil");
    QString texto = linhas.join(QuebraDeLinha());
    // Runs after the join, so a semicolon in any of the collected lines starts a new line, and
    // before the line count below, which must see those breaks.
    texto.replace(QLatin1Char(';'), QuebraDeLinha());

    m_mostraAviso = false;
    if (m_cte.ide.tpAmb == TpcnTipoAmbiente::taHomologacao) {
        // Short texts are stretched so that the band has height for the notice: two lines gain
        // four breaks, four lines gain two, and five or more stay as they are. The explicit zero
        // is needed because splitting an empty string gives one part.
        qsizetype n = texto.isEmpty() ? 0 : texto.split(QuebraDeLinha()).size();
        if (n < 5)
            for (; n < 6; ++n)
                texto += QuebraDeLinha();
        m_aviso = m_cte.procCTe.nProt.isEmpty() ? QStringLiteral("CT-e NÃO ENVIADO, SEM VALOR FISCAL - HOMOLOGAÇÃO")
                                                : QStringLiteral("CT-e SEM VALOR FISCAL - AMBIENTE DE HOMOLOGAÇÃO");
        m_mostraAviso = true;
    } else {
        // In production the tests run in rising priority and each may overwrite m_aviso: a denied
        // CT-e shows the denial even when the cancelled option is set. With status 100 and no
        // cancellation, no notice appears.
        if (status < 1) {
            // A production CT-e with a protocol number but no status has not been confirmed as
            // authorised: it says so rather than naming the test environment.
            m_aviso = m_cte.procCTe.nProt.isEmpty() ? QStringLiteral("CT-e NÃO ENVIADO, SEM VALOR FISCAL")
                                                    : QStringLiteral("CT-e SEM SITUAÇÃO DE AUTORIZAÇÃO, SEM VALOR FISCAL");
            m_mostraAviso = true;
        }
        // The option lets the caller mark a CT-e as cancelled though its stored status is another
        // one.
        if (status == 101 || m_op.Cancelada) {
            m_aviso = QStringLiteral("CT-e CANCELADO");
            m_mostraAviso = true;
        }
        if (status == 110) {
            m_aviso = QStringLiteral("CT-e DENEGADO");
            m_mostraAviso = true;
        }
    }
    m_obs = texto;
}

// Delivery receipt in two shapes. With rodape it is 95 units high and may carry the summary line;
// without it, it is 80 units high and has a dashed line underneath, at 85.
Banda TfrmDACTeRLRetrato::recibo(bool rodape) const
{
    Banda b;
    const Fonte leg = fLegenda(), val = fValor();
    const double h = rodape ? 95 : 80;
    b.retangulo(0, 0, Largura, h);
    b.texto(4, 2, 560, 9,
            QStringLiteral("DECLARO QUE RECEBI OS VOLUMES DESTE CONHECIMENTO EM PERFEITO ESTADO PELO QUE DOU POR CUMPRIDO O "
                           "PRESENTE CONTRATO DE TRANSPORTE"),
            leg, Qt::AlignLeft | Qt::AlignTop, true);
    double y = 20;
    if (rodape) {
        if (m_op.ExibeResumoCanhoto)
            b.texto(4, 13, 560, 9, TextoResumoCanhoto(m_cte, m_config), leg);
        y = 25;
    }
    // The space under the declaration is halved for the two rows: (95 - 25) / 2 = 35 at the foot,
    // (80 - 20) / 2 = 30 at the top.
    const double linha = (h - y) / 2;
    b.linha(0, y, 600, y);
    b.linha(0, y + linha, 600, y + linha);
    b.linha(300, y, 300, h);
    b.campo(0, y, 300, linha, QStringLiteral("NOME"), QString(), leg, val);
    b.campo(0, y + linha, 300, linha, QStringLiteral("RG"), QString(), leg, val);
    b.campo(300, y, 150, linha, QStringLiteral("ASSINATURA / CARIMBO"), QString(), leg, val);
    b.linha(450, y, 450, h);
    b.campo(450, y, 150, linha, QStringLiteral("CHEGADA DATA/HORA"), QStringLiteral("__/__/__    __:__"), leg, val);
    b.campo(450, y + linha, 150, linha, QStringLiteral("SAÍDA DATA/HORA"), QStringLiteral("__/__/__    __:__"), leg, val);
    b.linha(600, 0, 600, h);
    const QString tipoDoc = !rodape && os() ? QStringLiteral("CT-E OS") : QStringLiteral("CT-E");
    b.texto(602, 8, 136, 14, tipoDoc, fontePontos(QStringLiteral("Arial"), 10, true), Qt::AlignHCenter | Qt::AlignTop);
    b.texto(602, 30, 136, 12, QStringLiteral("N. ") + numeroCTe(m_cte.ide.nCT), val, Qt::AlignHCenter | Qt::AlignTop);
    b.texto(602, 48, 136, 12, QStringLiteral("SÉRIE: ") + QString::number(m_cte.ide.serie), val, Qt::AlignHCenter | Qt::AlignTop);
    b.setAltura(h + 2);
    if (!rodape)
        b.linhaTracejada(0, Largura, h + 5);
    // Final height, replacing the one set above: 97 at the foot, and 89 at the top, where the
    // dashed line needs the extra room.
    b.setAltura(h + (rodape ? 2 : 9));
    return b;
}

// Receipt for air transport, with the liability text above the signature area. Gerar puts it at
// the top whatever position the options ask for.
Banda TfrmDACTeRLRetrato::reciboAereo() const
{
    Banda b;
    const Fonte leg = fLegenda(), val = fValor();
    b.retangulo(0, 0, Largura, 120);
    b.texto(4, 2, Largura - 8, 9,
            QStringLiteral("DECLARO QUE RECEBI OS VOLUMES DESTE CONHECIMENTO EM PERFEITO ESTADO PELO QUE DOU POR CUMPRIDO O "
                           "PRESENTE CONTRATO DE TRANSPORTE"),
            leg);
    b.texto(4, 12, Largura - 8, 30,
            QStringLiteral("O Transporte coberto por este conhecimento se rege pelo código Brasileiro de Aeronáutica (Lei 7.565 de "
                           "19/12/1986), especificamente pelas regras relativas a responsabilidade Civil prevista nos artigos 193, "
                           "241, 244, 262 e 264, de cujo teor o Expedidor / Remetente declara concordar e ter plena ciência. O "
                           "Expedidor / Remetente aceita como corretas todas as especificações impressas, manuscritas, "
                           "datilografadas ou carimbadas neste conhecimento, certificando que os artigos perigosos descritos pela "
                           "regulamentação da I.C.A.O. foram devidamente informados e acondicionados para transporte Aéreo."),
            leg, Qt::AlignLeft | Qt::AlignTop, true);
    const double y = 50, meia = Largura / 2, h = 35;
    // The same fields are drawn twice, once per half of the page: lado 0 starts at x = 0, lado 1
    // at the middle.
    for (int lado = 0; lado < 2; ++lado) {
        const double x = lado * meia;
        b.texto(x + 2, y, meia - 4, 9, lado == 0 ? QStringLiteral("EXPEDIDOR / REMETENTE") : QStringLiteral("DESTINATÁRIO / RECEBEDOR"),
                fTitulo(), Qt::AlignHCenter | Qt::AlignTop);
        // Each row is 35 / 1.4 = 25 units high, so the two rows run from 60 to 110 and end inside
        // the 120-unit frame.
        linhaCampos(b, y + 10, h / 1.4, {{QStringLiteral("NOME"), {}, meia / 2}, {QStringLiteral("DATA / HORA"), {}, meia / 2}}, x,
                    x + meia);
        linhaCampos(b, y + 10 + h / 1.4, h / 1.4, {{QStringLiteral("RG"), {}, meia / 2}, {QStringLiteral("ASSINATURA"), {}, meia / 2}},
                    x, x + meia);
    }
    b.setAltura(124);
    return b;
}

// Builds the header that Gerar reuses on each page, so the page number cannot be known here and
// goes in as placeholder text. The issuer block takes the left 300 units; title, modal, numbers,
// key and protocol share the rest.
Banda TfrmDACTeRLRetrato::cabecalho() const
{
    Banda b;
    const Fonte leg = fLegenda(), val = fValor();
    const double hEmit = 135;
    const double we = 300; // issuer block
    b.retangulo(0, 0, we, hEmit);
    QStringList dados;
    const TEnderEmit& e = m_cte.Emit.enderEmit;
    // A number of 0 or none is left out together with its comma, so the street stands alone.
    dados << e.xLgr + (e.nro == u"0" || e.nro.isEmpty() ? QString() : QStringLiteral(", ") + e.nro);
    if (!e.xCpl.isEmpty())
        dados << e.xCpl;
    if (!e.xBairro.isEmpty())
        dados << e.xBairro;
    dados << QStringLiteral("CEP: ") + cep(e.CEP) + QStringLiteral(" - ") + e.xMun + QStringLiteral(" - ") + e.UF;
    dados << QStringLiteral("CNPJ: ") + fiscal::FormatarCNPJ(SoDigitos(m_cte.Emit.CNPJ));
    dados << QStringLiteral("INSCRIÇÃO ESTADUAL: ") + m_cte.Emit.IE;
    dados << QStringLiteral("TELEFONE: ") + fiscal::FormatarFone(e.fone);
    if (!m_config.Site.trimmed().isEmpty())
        dados << QStringLiteral("SITE: ") + m_config.Site;
    if (!m_config.Email.trimmed().isEmpty())
        dados << QStringLiteral("E-MAIL: ") + m_config.Email;
    // A true result is taken to mean that the logo fills the issuer block, so name and address are
    // then not drawn.
    if (!logoExpandido(b, m_config, m_logo, we, hEmit)) {
        double x = 4;
        // A small logo moves the address lines from x = 4 to 88, past its 80-unit width; the
        // issuer's name stays centred over the full block.
        if (!m_logo.isNull()) {
            b.imagem(4, 20, 80, 80, m_logo);
            x = 88;
        }
        b.texto(4, 4, we - 8, 14, m_cte.Emit.xNome, fontePontos(QStringLiteral("Arial"), 8, true), Qt::AlignHCenter | Qt::AlignTop, true);
        b.texto(x, 24, we - x - 4, hEmit - 26, dados.join(QuebraDeLinha()), fontePontos(QStringLiteral("Arial"), 6),
                Qt::AlignLeft | Qt::AlignTop, true);
    }
    // Title, modal and the document's numbers.
    const double xt = we, wt = 230;
    b.retangulo(xt, 0, wt, 40);
    b.texto(xt, 3, wt, 12, os() ? QStringLiteral("DACTE OS") : QStringLiteral("DACTE"), fontePontos(QStringLiteral("Arial"), 10, true),
            Qt::AlignHCenter | Qt::AlignTop);
    b.texto(xt + 3, 16, wt - 6, 22,
            os() ? QStringLiteral("Documento Auxiliar do Conhecimento de Transporte Eletrônico para Outros Serviços")
                 : QStringLiteral("Documento Auxiliar do Conhecimento de Transporte Eletrônico"),
            leg, Qt::AlignHCenter | Qt::AlignTop, true);
    const double xm = xt + wt;
    b.retangulo(xm, 0, Largura - xm, 40);
    b.campo(xm, 0, Largura - xm, 40, QStringLiteral("MODAL"), TpModalToStrText(modal()), leg, fTitulo(), Qt::AlignHCenter);
    // Fixed widths come first and the last field has 0, which gives it the rest of the row. The
    // row starts at the right edge of the issuer block.
    linhaCampos(b, 40, 25,
                {{QStringLiteral("MODELO"), QString::number(m_cte.ide.modelo), 50, Qt::AlignHCenter},
                 {QStringLiteral("SÉRIE"), QString::number(m_cte.ide.serie), 40, Qt::AlignHCenter},
                 {QStringLiteral("NÚMERO"), numeroCTe(m_cte.ide.nCT), 75, Qt::AlignHCenter},
                 {QStringLiteral("FOLHA"), QStringLiteral("[PAGE#]/[TOTALPAGES#]"), 45, Qt::AlignHCenter},
                 {QStringLiteral("DATA E HORA DE EMISSÃO"), DataHoraCompleta(m_cte.ide.dhEmi), 110, Qt::AlignHCenter},
                 {QStringLiteral("INSC. SUFRAMA DO DESTINATÁRIO"), m_cte.dest.ISUF, 0}},
                xt);
    // The key: bar code, caption and digits; the QR code beside them when the CT-e has one.
    const QString chave = SoDigitos(m_cte.infCTe.Id);
    const bool qr = !m_cte.infCTeSupl.qrCodCTe.trimmed().isEmpty();
    // A QR code takes 72 units from the right: 3 of gap, 66 of code and 3 of margin. Bar code,
    // caption and key narrow by the same amount.
    const double direita = qr ? Largura - 72 : Largura;
    b.retangulo(xt, 65, Largura - xt, 85);
    b.codigoBarras(xt + 30, 68, direita - xt - 60, 32, QStringLiteral("CODE128"), chave);
    b.texto(xt + 3, 101, direita - xt - 6, 8, QStringLiteral("Chave de acesso"), leg);
    b.texto(xt + 3, 107, direita - xt - 6, 10, FormatarChaveAcesso(chave), fTitulo(), Qt::AlignHCenter | Qt::AlignTop);
    if (qr)
        b.qrcode(direita + 3, 67, 66, 66, m_cte.infCTeSupl.qrCodCTe);
    // m_consulta also governs the bar code at the end of this method, so these lines and the
    // contingency bar code exclude each other.
    if (m_consulta) {
        b.texto(xt + 3, 118, direita - xt - 6, 8, QStringLiteral("Consulta de autenticidade no portal nacional do CT-e, no site da Sefaz"),
                leg, Qt::AlignHCenter | Qt::AlignTop);
        b.texto(xt + 3, 125, direita - xt - 6, 8, QStringLiteral("Autorizadora, ou em ") + Portal, leg, Qt::AlignHCenter | Qt::AlignTop);
    }
    // Kinds of document and service, the version-dependent pair, and the protocol area.
    double y = hEmit;
    // The two rows on the left, 24 units each, match the 48 units of the protocol box beside them.
    y = linhaCampos(b, y, 24,
                    {{QStringLiteral("TIPO DO CT-E"), tpCTToStrText(tipo()), 150},
                     {QStringLiteral("TIPO DO SERVIÇO"), TpServToStrText(m_cte.ide.tpServ), 150}},
                    0, we);
    QList<Campo> par;
    // The second row depends on the layout: when v3() is false it shows taker and payment,
    // otherwise the globalised indicator or, for a CT-e OS, the CFOP, which the cargo layout
    // prints in partes.
    if (!v3()) {
        // The role follows the same precedence as the name in tomador: toma4 when it has a name,
        // toma03 otherwise.
        const TpcteTomador papel = m_cte.ide.toma4.xNome.isEmpty() ? m_cte.ide.toma03.Toma : m_cte.ide.toma4.toma;
        par = {{QStringLiteral("TOMADOR DO SERVIÇO"), TpTomadorToStrText(papel), 150},
               {QStringLiteral("FORMA DE PAGAMENTO"), tpforPagToStrText(m_cte.ide.forPag), 150}};
    } else if (!os()) {
        const bool global = m_cte.ide.indGlobalizado == TIndicador::tiSim;
        par = {{QStringLiteral("INDICADOR DO CT-E GLOBALIZADO"), global ? QStringLiteral("SIM") : QStringLiteral("NÃO"), 150},
               {QStringLiteral("INFORMAÇÕES DO CT-E GLOBALIZADO"),
                global && !m_cte.infCTeNorm.infGlobalizado.xObs.trimmed().isEmpty() ? m_cte.infCTeNorm.infGlobalizado.xObs : QString(),
                150}};
    } else {
        par = {{QStringLiteral("CÓDIGO FISCAL DE OPERAÇÕES E PRESTAÇÕES - NATUREZA DA OPERAÇÃO"),
                cfop(m_cte.ide.CFOP) + QStringLiteral(" - ") + m_cte.ide.natOp, 0}};
    }
    linhaCampos(b, y, 24, par, 0, we);
    linhaCampos(b, hEmit, 48, {{m_legendaProtocolo, m_protocolo, 0, Qt::AlignHCenter}}, we);
    if (!m_consulta)
        b.codigoBarras(we + 40, hEmit + 9, Largura - we - 80, 26, QStringLiteral("CODE128"), m_chaveContingencia);
    b.setAltura(hEmit + 48 + 2);
    return b;
}

namespace {

// A party block of the road CT-e: name, two address lines, city, CEP, document, IE, country and
// phone.
void blocoParte(Banda& b, double x, double y, double w, const QString& titulo, const QString& nome, const QString& cnpjcpf,
                const QString& ie, const QString& fone, const TEndereco& e, const QString& pais, bool preencher)
{
    const Fonte leg = fLegenda(), val = fontePontos(QStringLiteral("Arial"), 6);
    // Rows are 8.5 units apart, so counting from zero, row n starts at y + 1 + 8.5n; row 5 ends at
    // 51.5, inside the frame of 62. partes steps by that same 62, so the two must change together.
    const double h = 62, passo = 8.5;
    b.retangulo(x, y, w, h);
    b.texto(x + 2, y + 1, 70, 8, titulo, leg);
    // An absent party keeps its frame, title and the two document captions, so the grid of four
    // blocks stays whole.
    if (!preencher) {
        b.texto(x + 2, y + 1 + 5 * passo, w / 2, 8, QStringLiteral("CNPJ/CPF"), leg);
        b.texto(x + w / 2, y + 1 + 5 * passo, w / 2 - 2, 8, QStringLiteral("INSCRIÇÃO ESTADUAL"), leg);
        return;
    }
    b.texto(x + 72, y + 1, w - 74, 8, nome, fontePontos(QStringLiteral("Arial"), 6, true));
    b.texto(x + 2, y + 1 + passo, w - 4, 8, e.xLgr + QStringLiteral(", ") + e.nro, val);
    b.texto(x + 2, y + 1 + 2 * passo, w - 4, 8, e.xCpl + QStringLiteral(" - ") + e.xBairro, val);
    b.texto(x + 2, y + 1 + 3 * passo, w - 80, 8, QStringLiteral("MUNICÍPIO ") + e.xMun + QStringLiteral(" - ") + e.UF, val);
    b.texto(x + w - 78, y + 1 + 3 * passo, 76, 8, QStringLiteral("CEP ") + cep(e.CEP), val);
    b.texto(x + 2, y + 1 + 4 * passo, w / 2, 8, QStringLiteral("CNPJ/CPF ") + cnpjCpfFormatado(cnpjcpf), val);
    b.texto(x + w / 2, y + 1 + 4 * passo, w / 2 - 2, 8, QStringLiteral("INSCRIÇÃO ESTADUAL ") + ie, val);
    b.texto(x + 2, y + 1 + 5 * passo, w / 2, 8, pais + QLatin1Char(' ') + e.xPais, val);
    b.texto(x + w / 2, y + 1 + 5 * passo, w / 2 - 2, 8, QStringLiteral("FONE ") + fiscal::FormatarFone(fone), val);
}

// The taker block: name, one address line, city, CEP, document, IE, country and phone.
double blocoTomador(Banda& b, double y, const Parte& t)
{
    const Fonte leg = fLegenda(), val = fontePontos(QStringLiteral("Arial"), 6);
    // Three text rows fit the 36-unit frame: the last starts at y + 18 and ends at y + 26. The
    // address takes one line here, against two in blocoParte.
    const double h = 36, passo = 8.5;
    b.retangulo(0, y, Largura, h);
    b.texto(2, y + 1, 90, 8, QStringLiteral("TOMADOR DO SERVIÇO"), leg);
    b.texto(92, y + 1, 400, 8, t.nome, fontePontos(QStringLiteral("Arial"), 6, true));
    const TEndereco& e = t.endereco;
    b.texto(500, y + 1, 160, 8, QStringLiteral("MUNICÍPIO ") + e.xMun + QStringLiteral(" - ") + e.UF, val);
    b.texto(662, y + 1, 76, 8, QStringLiteral("CEP ") + cep(e.CEP), val);
    b.texto(2, y + 1 + passo, Largura - 4, 8,
            QStringLiteral("ENDEREÇO ") + e.xLgr + QStringLiteral(", ") + e.nro + QStringLiteral(" - ") + e.xCpl + QStringLiteral(" - ")
                + e.xBairro,
            val);
    b.texto(2, y + 1 + 2 * passo, 240, 8, QStringLiteral("CNPJ/CPF ") + cnpjCpfFormatado(t.cnpjcpf), val);
    b.texto(244, y + 1 + 2 * passo, 200, 8, QStringLiteral("INSCRIÇÃO ESTADUAL ") + t.ie, val);
    b.texto(446, y + 1 + 2 * passo, 150, 8, QStringLiteral("PAÍS ") + e.xPais, val);
    b.texto(598, y + 1 + 2 * passo, 140, 8, QStringLiteral("FONE ") + fiscal::FormatarFone(t.fone), val);
    return y + h;
}

} // namespace

// Main grid of the cargo layout: operation, origin and destination, the four parties two by two,
// then the taker. Gerar uses percursoOS in its place for a CT-e OS.
Banda TfrmDACTeRLRetrato::partes() const
{
    Banda b;
    const TIde& i = m_cte.ide;
    double y = linhaCampos(b, 0, 24,
                           {{QStringLiteral("CFOP - NATUREZA DA OPERAÇÃO"), cfop(i.CFOP) + QStringLiteral(" - ") + i.natOp, 0}});
    y = linhaCampos(b, y, 24,
                    {{QStringLiteral("ORIGEM DA PRESTAÇÃO"),
                      i.xMunIni + QStringLiteral(" - ") + i.UFIni + QStringLiteral(" - ") + QString::number(i.cMunIni), Largura / 2},
                     {QStringLiteral("DESTINO DA PRESTAÇÃO"),
                      i.xMunFim + QStringLiteral(" - ") + i.UFFim + QStringLiteral(" - ") + QString::number(i.cMunFim), 0}});
    const double w = Largura / 2;
    const TCTe& c = m_cte;
    blocoParte(b, 0, y, w, QStringLiteral("REMETENTE"), c.rem.xNome, c.rem.CNPJCPF, c.rem.IE, c.rem.fone, c.rem.enderReme,
               QStringLiteral("PAÍS"), true);
    blocoParte(b, w, y, w, QStringLiteral("DESTINATÁRIO"), c.dest.xNome, c.dest.CNPJCPF, c.dest.IE, c.dest.fone, c.dest.enderDest,
               QStringLiteral("PAIS"), true);
    y += 62;
    // Dispatcher and receiver may be absent, so a block without a name is drawn with captions
    // alone; sender and recipient above are passed as present.
    blocoParte(b, 0, y, w, QStringLiteral("EXPEDIDOR"), c.exped.xNome, c.exped.CNPJCPF, c.exped.IE, c.exped.fone, c.exped.enderExped,
               QStringLiteral("PAIS"), !c.exped.xNome.isEmpty());
    blocoParte(b, w, y, w, QStringLiteral("RECEBEDOR"), c.receb.xNome, c.receb.CNPJCPF, c.receb.IE, c.receb.fone, c.receb.enderReceb,
               QStringLiteral("PAÍS"), !c.receb.xNome.isEmpty());
    y += 62;
    // blocoTomador returns the y below its frame, and that value sets the height of the band.
    y = blocoTomador(b, y, tomador(c));
    b.setAltura(y + 2);
    return b;
}

// Takes the place of partes for a CT-e OS: the route and the taker, with no grid of parties.
Banda TfrmDACTeRLRetrato::percursoOS() const
{
    Banda b;
    const TIde& i = m_cte.ide;
    // The states crossed are joined into the last field in stored order, so SP, PR and SC read SP
    // - PR - SC; an empty route leaves the field blank.
    double y = linhaCampos(b, 0, 24,
                           {{QStringLiteral("INÍCIO DA PRESTAÇÃO"),
                             i.xMunIni + QStringLiteral(" - ") + i.UFIni + QStringLiteral(" - ") + QString::number(i.cMunIni), 240},
                            {QStringLiteral("TÉRMINO DA PRESTAÇÃO"),
                             i.xMunFim + QStringLiteral(" - ") + i.UFFim + QStringLiteral(" - ") + QString::number(i.cMunFim), 240},
                            {QStringLiteral("PERCURSO DO VEÍCULO"),
                             cada(i.infPercurso, [](const TinfPercursoCollectionItem& p) { return p.UFPer; }).join(QStringLiteral(" - ")),
                             0}});
    y = blocoTomador(b, y, tomador(m_cte));
    b.setAltura(y + 2);
    return b;
}

// Sorts the cargo quantities into columns by unit and, for weights, by the wording of the measure.
// Each column is a list of its own, so values on the same line of two columns need not belong
// together.
Banda TfrmDACTeRLRetrato::carga() const
{
    Banda b;
    const TInfCarga& c = m_cte.infCTeNorm.infCarga;
    double y = linhaCampos(b, 0, 24,
                           {{QStringLiteral("PRODUTO PREDOMINANTE"), c.proPred, 300},
                            {QStringLiteral("OUTRAS CARACTERÍSTICAS DA CARGA"), c.xOutCat, 290},
                            {QStringLiteral("VALOR TOTAL DA MERCADORIA"), mascara("###,###,###,###,##0.00", c.vCarga), 0,
                             Qt::AlignRight}});
    QStringList bruto, base, aferido, cubagem, volumes;
    for (const TInfQCollectionItem& q : itens(c.infQ)) {
        // Trimmed and upper-cased so that a name typed in small letters or with spaces around it
        // still matches the fixed names below.
        const QString med = q.tpMed.trimmed().toUpper();
        Currency qtd = q.qCarga;
        switch (q.cUnid) {
        case TUnidMed::uTON:
            // Tonnes become kilograms by scaling the raw integer, without a detour through double:
            // 1.5 t turns into 1500 kg. The fall-through then files it like a weight given in
            // kilograms.
            qtd = Currency::fromRaw(q.qCarga.raw() * 1000);
            [[fallthrough]];
        case TUnidMed::uKG: {
            const QString t = mascara(",0.0000", qtd);
            // Weights are told apart by text alone; a name that matches neither gross nor base
            // weight goes to the checked-weight column.
            if (med == u"PESO BRUTO")
                bruto << t;
            else if (med == u"PESO BASE DE CALCULO" || med == u"PESO BC")
                base << t;
            else
                aferido << t;
            break;
        }
        case TUnidMed::uM3: cubagem << mascara(",0.0000", qtd); break;
        // Units, litres and MMBTU share one column, so each value carries its measure name and
        // unit to stay readable.
        case TUnidMed::uUNIDADE:
        case TUnidMed::uLITROS:
        case TUnidMed::uMMBTU:
            volumes << q.tpMed + QStringLiteral(": ") + mascara(",0.0000", qtd) + QLatin1Char(' ') + UnidMedToDescricaoStr(q.cUnid);
            break;
        }
    }
    QList<std::pair<QString, QStringList>> colunas {{QStringLiteral("PESO BRUTO (Kg)"), bruto},
                                                    {QStringLiteral("PESO BASE CÁLC. (Kg)"), base},
                                                    {QStringLiteral("PESO AFERIDO (Kg)"), aferido},
                                                    {QStringLiteral("CUBAGEM (M3)"), cubagem},
                                                    {QStringLiteral("QTDE. VOLUMES (Unid)"), volumes}};
    QList<double> larguras;
    // Insurance columns are added when v3() is false. The list of widths is one shorter than the
    // list of columns in both cases, 8 for 9 and 4 for 5, because the last column takes the rest.
    if (!v3()) {
        const TSegCollection& s = m_cte.infCTeNorm.seg;
        colunas << std::pair {QStringLiteral("NOME DA SEGURADORA"), cada(s, [](const TSegCollectionItem& i) { return i.xSeg; })}
                << std::pair {QStringLiteral("RESPONSÁVEL"), cada(s, [](const TSegCollectionItem& i) { return TpRspSeguroToStrText(i.respSeg); })}
                << std::pair {QStringLiteral("NÚMERO DA APÓLICE"), cada(s, [](const TSegCollectionItem& i) { return i.nApol; })}
                << std::pair {QStringLiteral("NÚMERO DA AVERBAÇÃO"), cada(s, [](const TSegCollectionItem& i) { return i.nAver; })};
        larguras = {70, 70, 70, 65, 110, 100, 85, 85};
    } else {
        larguras = {130, 130, 130, 130};
    }
    y = colunasListas(b, y, colunas, larguras);
    b.setAltura(y + 2);
    return b;
}

// Prints the key of the CT-e being complemented beside the total of this one; the second pair of
// fields is left blank and keeps the four-box grid.
Banda TfrmDACTeRLRetrato::complemento() const
{
    Banda b;
    double y = barraTitulo(b, 0, QStringLiteral("CT-e COMPLEMENTADO"));
    // The keys get 60 units more than a quarter of the width and the values 60 less, so a pair
    // still fills exactly half.
    const double w = Largura / 4;
    y = linhaCampos(b, y, 24,
                    {{QStringLiteral("CHAVE DO CT-E COMPLEMENTADO"), SoDigitos(m_cte.infCteComp.chave), w + 60},
                     {QStringLiteral("VALOR COMPLEMENTADO"), mascara("#,###,###,##0.00", m_cte.vPrest.vTPrest), w - 60, Qt::AlignRight},
                     {QStringLiteral("CHAVE DO CT-E COMPLEMENTADO"), {}, w + 60},
                     {QStringLiteral("VALOR COMPLEMENTADO"), {}, 0}});
    b.setAltura(y + 2);
    return b;
}

Banda TfrmDACTeRLRetrato::perigosos() const
{
    Banda b;
    // The columns below are built by separate passes over this one collection, so entry n of each
    // describes product n.
    const TPeriCollection& p = m_cte.infCTeNorm.peri;
    double y = barraTitulo(b, 0, QStringLiteral("INFORMAÇÕES SOBRE OS PRODUTOS PERIGOSOS"));
    y = colunasListas(b, y,
                      {{QStringLiteral("NRO. ONU"), cada(p, [](const TPeriCollectionItem& i) { return i.nONU; })},
                       {QStringLiteral("NOME APROPRIADO"), cada(p, [](const TPeriCollectionItem& i) { return i.xNomeAE; })},
                       {QStringLiteral("CLASSE/SUBCLASSE E RISCO SUBSIDIÁRIO"),
                        cada(p, [](const TPeriCollectionItem& i) { return i.xClaRisco; })},
                       {QStringLiteral("GRUPO DE EMBALAGEM"), cada(p, [](const TPeriCollectionItem& i) { return i.grEmb; })},
                       {QStringLiteral("QTDE TOTAL PRODUTO"), cada(p, [](const TPeriCollectionItem& i) { return i.qTotProd; })}},
                      {70, 250, 170, 110});
    b.setAltura(y + 2);
    return b;
}

Banda TfrmDACTeRLRetrato::servicoOS() const
{
    Banda b;
    const TinfServico& s = m_cte.infCTeNorm.infServico;
    double y = barraTitulo(b, 0, QStringLiteral("INFORMAÇÕES DA PRESTAÇÃO DO SERVIÇO"));
    b.texto(2, y + 1, 120, 8, QStringLiteral("QUANTIDADE"), fLegenda());
    b.texto(130, y + 1, 400, 8, QStringLiteral("DESCRIÇÃO DOS SERVIÇOS PRESTADOS"), fLegenda());
    // A zero quantity is left blank, which the test on the raw integer settles before formatting.
    // Quantity and description go out as one string, so wrapped text uses the full width.
    const QString linha = QStringLiteral("  ") + (s.qCarga.raw() == 0 ? QString() : mascara(",0.0000", s.qCarga)) + QString(25, QLatin1Char(' '))
        + s.xDescServ;
    const double h = b.texto(2, y + 10, Largura - 4, 10, linha, fontePontos(QStringLiteral("Courier New"), 6.5),
                             Qt::AlignLeft | Qt::AlignTop, true);
    // The frame is drawn after the text because its height depends on the wrapping: the text plus
    // 12 units, and at least 24. The band height below repeats the same expression, so both must
    // change together.
    b.retangulo(0, y, Largura, std::max(24.0, h + 12));
    b.setAltura(y + std::max(24.0, h + 12) + 2);
    return b;
}

// Upper part: the price components in three columns with the two totals at their right. Lower
// part: the ICMS row and, for a CT-e OS, a row of federal taxes.
Banda TfrmDACTeRLRetrato::valores() const
{
    Banda b;
    double y = barraTitulo(b, 0, QStringLiteral("COMPONENTES DO VALOR DA PRESTAÇÃO DE SERVIÇO"));
    const TCompCollection& comp = m_cte.vPrest.Comp;
    const double wc = 160;
    const double passo = Banda::alturaLinha(fValor());
    // Ten units for the captions, four lines and four units of margin; the totals at the right
    // split this same height in two.
    const double h = 10 + 4 * passo + 4;
    for (int col = 0; col < 3; ++col) {
        const double x = col * wc;
        b.retangulo(x, y, wc, h);
        b.texto(x + 2, y + 1, 100, 8, QStringLiteral("NOME"), fLegenda());
        b.texto(x + 90, y + 1, wc - 92, 8, QStringLiteral("VALOR"), fLegenda(), Qt::AlignRight | Qt::AlignTop);
        for (int linha = 0; linha < 4; ++linha) {
            // With five components, row 0 holds items 0, 1 and 2 and row 1 holds 3 and 4; the
            // third column stops when it reaches index 5.
            const int i = linha * 3 + col; // dealt out in turn over the three columns, twelve at most
            if (i >= comp.Count())
                break;
            b.texto(x + 2, y + 10 + passo * linha, 100, passo, comp[i].xNome, fValor());
            b.texto(x + 90, y + 10 + passo * linha, wc - 92, passo, mascara("#,###,###,##0.00", comp[i].vComp), fValor(),
                    Qt::AlignRight | Qt::AlignTop);
        }
    }
    // Both totals start at 3 * 160 = 480, where the third column ends, and width 0 carries them to
    // the right edge.
    linhaCampos(b, y, h / 2,
                {{QStringLiteral("VALOR TOTAL DO SERVIÇO"), mascara("#,###,###,###,##0.00", m_cte.vPrest.vTPrest), 0, Qt::AlignRight}},
                3 * wc);
    linhaCampos(b, y + h / 2, h / 2,
                {{QStringLiteral("VALOR A RECEBER"), mascara("#,###,###,###,##0.00", m_cte.vPrest.vRec), 0, Qt::AlignRight}}, 3 * wc);
    y += h;
    y = barraTitulo(b, y, QStringLiteral("INFORMAÇÕES RELATIVAS AO IMPOSTO"));
    const TICMS& icms = m_cte.imp.ICMS;
    // The five texts start empty, so a tax situation outside the cases below leaves its amounts
    // blank while the situation itself is still named.
    QString base, aliq, valor, reducao, st;
    const char* B = "###,###,##0.00";
    const char* A = "#,##0.00";
    switch (icms.SituTrib) {
    case TpcnCSTIcms::cst00:
        base = mascara(B, icms.ICMS00.vBC), aliq = mascara(A, icms.ICMS00.pICMS), valor = mascara(A, icms.ICMS00.vICMS);
        break;
    case TpcnCSTIcms::cst20:
        base = mascara(B, icms.ICMS20.vBC), aliq = mascara(A, icms.ICMS20.pICMS), valor = mascara(A, icms.ICMS20.vICMS);
        reducao = mascara(A, icms.ICMS20.pRedBC);
        break;
    case TpcnCSTIcms::cst60:
        // For cst60 the base and rate are the retained ones. The amount goes to the ordinary value
        // box under v3(), because that layout has no ICMS ST box, and to the ICMS ST box
        // otherwise.
        base = mascara(B, icms.ICMS60.vBCSTRet), aliq = mascara(A, icms.ICMS60.pICMSSTRet);
        (v3() ? valor : st) = mascara(B, icms.ICMS60.vICMSSTRet);
        break;
    case TpcnCSTIcms::cst90:
        base = mascara(B, icms.ICMS90.vBC), aliq = mascara(A, icms.ICMS90.pICMS), valor = mascara(B, icms.ICMS90.vICMS);
        reducao = mascara(A, icms.ICMS90.pRedBC);
        break;
    case TpcnCSTIcms::cstICMSOutraUF:
        base = mascara(B, icms.ICMSOutraUF.vBCOutraUF), aliq = mascara(A, icms.ICMSOutraUF.pICMSOutraUF);
        valor = mascara(B, icms.ICMSOutraUF.vICMSOutraUF), reducao = mascara(A, icms.ICMSOutraUF.pRedBCOutraUF);
        break;
    default: break;
    }
    QList<Campo> campos {{QStringLiteral("SITUAÇÃO TRIBUTÁRIA"), CSTICMSToStrTagPosText(icms.SituTrib), 240},
                         {QStringLiteral("BASE DE CÁLCULO"), base, 110, Qt::AlignRight},
                         {QStringLiteral("ALÍQ. ICMS"), aliq, 80, Qt::AlignRight},
                         {QStringLiteral("VALOR ICMS"), valor, 110, Qt::AlignRight}};
    // ICMS ST follows the reduction only when v3() is false, so whichever field comes last has
    // width 0 and closes the row.
    if (!v3())
        campos << Campo {QStringLiteral("% RED.BC.CALC."), reducao, 100, Qt::AlignRight}
               << Campo {QStringLiteral("ICMS ST"), st, 0, Qt::AlignRight};
    else
        campos << Campo {QStringLiteral("% RED.BC.CALC."), reducao, 0, Qt::AlignRight};
    y = linhaCampos(b, y, 24, campos);
    if (os()) {
        const TinfTribFed& f = m_cte.imp.infTribFed;
        const char* M = "#,###,###,###,##0.00";
        // Four boxes of 148 units and a last one of width 0 that takes what remains.
        y = linhaCampos(b, y, 24,
                        {{QStringLiteral("VALOR DO PIS"), mascara(M, f.vPIS), 148, Qt::AlignRight},
                         {QStringLiteral("VALOR COFINS"), mascara(M, f.vCOFINS), 148, Qt::AlignRight},
                         {QStringLiteral("VALOR DO IMPOSTO DE RENDA"), mascara(M, f.vIR), 148, Qt::AlignRight},
                         {QStringLiteral("VALOR DO INSS"), mascara(M, f.vINSS), 148, Qt::AlignRight},
                         {QStringLiteral("VALOR DO CSLL"), mascara(M, f.vCSLL), 0, Qt::AlignRight}});
    }
    b.setAltura(y + 2);
    return b;
}

// Draws the part of m_itens that starts at primeira, at most quantas rows. Gerar calls it for the
// first page and again for each continuation page, so the title and headings are repeated with
// each part.
Banda TfrmDACTeRLRetrato::documentos(int primeira, int quantas) const
{
    Banda b;
    double y = barraTitulo(b, 0, QStringLiteral("DOCUMENTOS ORIGINÁRIOS"));
    const double meia = Largura / 2;
    const Fonte lista = fLista();
    // The heading goes through the same function as the rows, so its titles are padded like a row
    // that holds a CNPJ/CPF.
    const QString cabecalho = TextoDocumento(QStringLiteral("TP DOC."), m_titulos.cnpjcpf, m_titulos.serie);
    b.texto(2, y + 1, meia - 4, 8, cabecalho, lista);
    b.texto(meia + 2, y + 1, meia - 4, 8, cabecalho, lista);
    QStringList esquerda, direita;
    // The upper limit is clipped to the list, so a short last part or an empty list needs no
    // special case: with 13 rows, a part of up to 25 starting at 10 stops at 13.
    for (int i = primeira; i < std::min<int>(int(m_itens.size()), primeira + quantas); ++i) {
        const TLinhaDocumentos& l = m_itens[i];
        if (!l.TIPO_1.isEmpty())
            esquerda << TextoDocumento(l.TIPO_1, l.CNPJCPF_1, l.DOCUMENTO_1);
        // An odd number of documents leaves the last right side without a type, and nothing is
        // added for it.
        if (!l.TIPO_2.isEmpty())
            direita << TextoDocumento(l.TIPO_2, l.CNPJCPF_2, l.DOCUMENTO_2);
    }
    // Twelve units a line in each column.
    const double alturaLista = 12.0 * double(std::max(esquerda.size(), direita.size()));
    for (qsizetype i = 0; i < esquerda.size(); ++i)
        b.texto(2, y + 10 + 12 * double(i), meia - 4, 12, esquerda[i], lista);
    for (qsizetype i = 0; i < direita.size(); ++i)
        b.texto(meia + 2, y + 10 + 12 * double(i), meia - 4, 12, direita[i], lista);
    // Five documents give three lines on the left and two on the right: 3 * 12 = 36, and 10 + 36 +
    // 2 = 48. An empty list still gets a box of 24.
    const double h = std::max(24.0, 10 + alturaLista + 2);
    b.retangulo(0, y, meia, h);
    b.retangulo(meia, y, meia, h);
    b.setAltura(y + h + 2);
    return b;
}

Banda TfrmDACTeRLRetrato::anuladoSubstituido() const
{
    Banda b;
    double y = barraTitulo(b, 0, QStringLiteral("CT-e  ANULADO / SUBSTITUÍDO"));
    const QString modelo = os() ? QStringLiteral("CT-E OS") : QStringLiteral("CT-E");
    const QString numero = QStringLiteral("NÚMERO").leftJustified(24, QLatin1Char(' '));
    const Fonte lista = fLista();
    const double meia = Largura / 2;
    QString esquerdaTitulo, esquerda, direitaTitulo, direita;
    // An annulment refers to one key and fills the left half; a substitution also names the
    // annulling CT-e on the right. A type other than tcAnulacao lands in the else, so Gerar calls
    // this for those two types only.
    if (tipo() == TpcteTipoCTe::tcAnulacao) {
        esquerdaTitulo = numero + QStringLiteral("CHAVE  ") + modelo + QStringLiteral("  ANUALADO");
        esquerda = linhaChave(m_cte.infCteAnu.chCTe);
    } else {
        esquerdaTitulo = numero + QStringLiteral("CHAVE  ") + modelo + QStringLiteral("  SUBSTITUÍDO");
        esquerda = linhaChave(m_cte.infCTeNorm.infCteSub.chCte);
        direitaTitulo = numero + QStringLiteral("CHAVE  ") + modelo + QStringLiteral("  DE ANULAÇÃO");
        direita = linhaChave(m_cte.infCTeNorm.infCteSub.refCteAnu);
    }
    b.retangulo(0, y, meia, 26);
    b.retangulo(meia, y, meia, 26);
    b.texto(2, y + 1, meia - 4, 9, esquerdaTitulo, lista);
    b.texto(2, y + 12, meia - 4, 12, esquerda, lista);
    // An empty title means there is no second key; the right half then keeps its frame and gets no
    // text.
    if (!direitaTitulo.isEmpty()) {
        b.texto(meia + 2, y + 1, meia - 4, 9, direitaTitulo, lista);
        b.texto(meia + 2, y + 12, meia - 4, 12, direita, lista);
    }
    b.setAltura(y + 28);
    return b;
}

Banda TfrmDACTeRLRetrato::fluxoCarga() const
{
    Banda b;
    const TFluxo& f = m_cte.Compl.fluxo;
    double y = barraTitulo(b, 0, QStringLiteral("PREVISÃO DO FLUXO DA CARGA"));
    // Origin and destination are single values wrapped as one-entry lists, so they can share the
    // column layout with the passage points, which may be many.
    y = colunasListas(b, y,
                      {{QStringLiteral("SIGLA/CÓD. INT. DA FILIAL/PORTO/ESTAÇÃO/AEROPORTO DE ORIGEM"), {f.xOrig}},
                       {QStringLiteral("SIGLA/CÓD. INT. DA FILIAL/PORTO/ESTAÇÃO/AEROPORTO DE PASSAGEM"),
                        cada(f.pass, [](const TPassCollectionItem& p) { return p.xPass; })},
                       {QStringLiteral("SIGLA/CÓD. INT. DA FILIAL/PORTO/ESTAÇÃO/AEROPORTO DE DESTINO"), {f.xDest}}},
                      {246, 247});
    b.setAltura(y + 2);
    return b;
}

Banda TfrmDACTeRLRetrato::observacoes() const
{
    Banda b;
    double y = barraTitulo(b, 0, QStringLiteral("OBSERVAÇÕES"));
    const double h = b.texto(4, y + 2, Largura - 8, 0, m_obs, fValor(), Qt::AlignLeft | Qt::AlignTop, true);
    // The frame grows with the wrapped text, by 13 units over its height. A notice raises the
    // minimum to 57, which leaves room for its 24-unit line even over a very short text.
    double altura = h + 24 - 11;
    if (m_mostraAviso) {
        altura = std::max(altura, 68.0 - 11);
        // Centred on the final height, which is why it comes after the minimum is applied: at 57
        // units it starts 16.5 below the title bar.
        b.texto(0, y + (altura - 24) / 2, Largura, 24, m_aviso, fontePontos(QStringLiteral("Arial"), 16, true),
                Qt::AlignHCenter | Qt::AlignVCenter, false, QColor(0x80, 0x80, 0x80));
    }
    b.retangulo(0, y, Largura, altura);
    b.setAltura(y + altura + 2);
    return b;
}

Banda TfrmDACTeRLRetrato::veiculosNovos() const
{
    Banda b;
    const TVeicNovosCollection& v = m_cte.infCTeNorm.veicNovos;
    // Prices in this band use a mask without a thousands separator, so the digits of a four-figure
    // price stay together, unlike those that go through mascara.
    auto simples = [](Currency c) { return FormatarNumero(QStringLiteral("0.00"), c.toDouble()); };
    double y = barraTitulo(b, 0, QStringLiteral("INFORMAÇÕES SOBRE OS VEÍCULOS NOVOS TRANSPORTADOS"));
    y = colunasListas(b, y,
                      {{QStringLiteral("CHASSI"), cada(v, [](const TVeicNovosCollectionItem& i) { return i.chassi; })},
                       {QStringLiteral("COR"), cada(v, [](const TVeicNovosCollectionItem& i) { return i.cCor + QStringLiteral(" - ") + i.xCor; })},
                       {QStringLiteral("MARCA/MODELO"), cada(v, [](const TVeicNovosCollectionItem& i) { return i.cMod; })},
                       {QStringLiteral("VR. UNIT. DO VEÍCULO"), cada(v, [&](const TVeicNovosCollectionItem& i) { return simples(i.vUnit); })},
                       {QStringLiteral("FRETE UNITARIO"), cada(v, [&](const TVeicNovosCollectionItem& i) { return simples(i.vFrete); })}},
                      {150, 150, 200, 120});
    b.setAltura(y + 2);
    return b;
}

Banda TfrmDACTeRLRetrato::seguradora() const
{
    Banda b;
    const TSegCollection& s = m_cte.infCTeNorm.seg;
    static const char* const responsaveis[] = {"Remetente", "Expedidor", "Recebedor", "Destinatário", "Emitente", "Tomador"};
    QStringList resp;
    for (const TSegCollectionItem& i : itens(s)) {
        const int r = int(i.respSeg);
        // The enum value indexes the caption table directly, so it is checked against the six
        // entries first.
        if (r >= 0 && r < 6)
            resp << QString::fromUtf8(responsaveis[r]);
    }
    double y = barraTitulo(b, 0, QStringLiteral("SEGURO DA VIAGEM"));
    y = colunasListas(b, y,
                      {{QStringLiteral("RESPONSÁVEL"), resp},
                       {QStringLiteral("NOME DA SEGURADORA"), cada(s, [](const TSegCollectionItem& i) { return i.xSeg; })},
                       {QStringLiteral("NÚMERO DA APÓLICE"), cada(s, [](const TSegCollectionItem& i) { return i.nApol; })}},
                      {246, 247});
    b.setAltura(y + 2);
    return b;
}

Banda TfrmDACTeRLRetrato::rodoviario() const
{
    Banda b;
    const TRodo& r = m_cte.infCTeNorm.rodo;
    // A CT-e OS under v3() reads the rodoOS group and returns early; the rest of the method works
    // on the rodo group.
    if (os() && v3()) {
        const TRodoOS& o = m_cte.infCTeNorm.rodoOS;
        // When the vehicle's owner has a TAF or a state registration, the authorisation, the
        // registration and the CNPJ/CPF come from the owner; otherwise from the carrier's own data
        // and the issuer. Choosing them together keeps one party's document from standing beside
        // another's registration.
        const bool dono = !o.veic.prop.TAF.isEmpty() || !o.veic.prop.NroRegEstadual.isEmpty();
        double y = barraTitulo(b, 0, QStringLiteral("DADOS ESPECÍFICOS DO MODAL RODOVIÁRIO"));
        y = linhaCampos(b, y, 24,
                        {{QStringLiteral("TERMO AUTORIZAÇÃO DE FRETAMENTO"), dono ? o.veic.prop.TAF : o.TAF, 148},
                         {QStringLiteral("Nº DE REGISTRO ESTADUAL"), dono ? o.veic.prop.NroRegEstadual : o.NroRegEstadual, 148},
                         {QStringLiteral("PLACA DO VEÍCULO"), o.veic.placa, 148},
                         {QStringLiteral("RENAVAM DO VEÍCULO"), o.veic.RENAVAM, 148},
                         {QStringLiteral("CNPJ/CPF"), dono ? o.veic.prop.CNPJCPF : m_cte.Emit.CNPJ, 0}});
        b.setAltura(y + 2);
        return b;
    }
    QString titulo, ciot = r.CIOT, lota, previsao;
    QString legendaCiot = QStringLiteral("CIOT"), legendaLota = QStringLiteral("LOTAÇÃO");
    const QDateTime prog = m_cte.Compl.Entrega.comData.dProg;
    if (!v3()) {
        const bool lotacao = r.lota == TpcteLotacao::ltSim;
        titulo = lotacao ? QStringLiteral("DADOS ESPECÍFICOS DO MODAL RODOVIÁRIO - LOTAÇÃO")
                         : QStringLiteral("DADOS ESPECÍFICOS DO MODAL RODOVIÁRIO - CARGA FRACIONADA");
        lota = lotacao ? QStringLiteral("SIM") : QStringLiteral("NÃO");
        // The road group's own expected date comes first, then the scheduled date of the delivery
        // group; with neither valid the field is blank.
        previsao = r.dPrev.isValid() ? DataBR(r.dPrev) : (prog.isValid() ? DataBR(prog) : QString());
    } else {
        titulo = QStringLiteral("DADOS ESPECÍFICOS DO MODAL RODOVIÁRIO");
        ciot.clear(), legendaCiot.clear(), legendaLota.clear();
        previsao = prog.isValid() ? DataBR(prog) : QString();
    }
    double y = barraTitulo(b, 0, titulo);
    QList<Campo> campos {{QStringLiteral("RNTRC DA EMPRESA"), r.RNTRC, 120}};
    // CIOT and full load are fields only when v3() is false. Without them the row has three
    // fields, and the closing sentence still takes the rest of the width.
    if (!v3())
        campos << Campo {legendaCiot, ciot, 120} << Campo {legendaLota, lota, 60};
    campos << Campo {QStringLiteral("DATA PREVISTA DE ENTREGA"), previsao, 110}
           << Campo {QString(), QStringLiteral("ESTE CONHECIMENTO DE TRANSPORTE ATENDE À LEGISLAÇÃO DE TRANSPORTE RODOVIÁRIO EM VIGOR"), 0};
    y = linhaCampos(b, y, 24, campos);
    b.setAltura(y + 2);
    return b;
}

// Vehicles and toll vouchers side by side, with driver and seals below. Gerar adds this band only
// for a full load when v3() is false.
Banda TfrmDACTeRLRetrato::lotacao() const
{
    Banda b;
    const TRodo& r = m_cte.infCTeNorm.rodo;
    const double meia = Largura / 2;
    barraTitulo(b, 0, QStringLiteral("IDENTIFICAÇÃO DO CONJ. TRANSPORTADOR"), 0, meia);
    double y = barraTitulo(b, 0, QStringLiteral("INFORMAÇÕES REFERENTES AO VALE-PEDÁGIO"), meia, meia);
    // Both lists start at the same y and each call returns its own bottom, so the larger one less
    // y is the shared height. The two calls may run in either order, which makes no difference
    // because they draw in different halves.
    const double alto = std::max(
                            colunasListas(b, y,
                                          {{QStringLiteral("TIPO"), cada(r.veic, [](const TVeicCollectionItem& v) { return v.tpVeic == TpcteTipoVeiculo::tvTracao ? QStringLiteral("Tração") : QStringLiteral("Reboque"); })},
                                           {QStringLiteral("PLACA"), cada(r.veic, [](const TVeicCollectionItem& v) { return v.placa; })},
                                           {QStringLiteral("UF"), cada(r.veic, [](const TVeicCollectionItem& v) { return v.UF; })},
                                           {QStringLiteral("RNTRC"), cada(r.veic, [](const TVeicCollectionItem& v) { return v.Prop.RNTRC; })}},
                                          {90, 110, 40}, 0, meia),
                            colunasListas(b, y,
                                          {{QStringLiteral("CNPJ FORNECEDOR"), cada(r.valePed, [](const TValePedCollectionItem& v) { return fiscal::FormatarCNPJ(SoDigitos(v.CNPJForn)); })},
                                           {QStringLiteral("NÚMERO COMPROVANTE"), cada(r.valePed, [](const TValePedCollectionItem& v) { return v.nCompra; })},
                                           {QStringLiteral("CNPJ RESPONSÁVEL"), cada(r.valePed, [](const TValePedCollectionItem& v) { return fiscal::FormatarCNPJ(SoDigitos(v.CNPJPg)); })}},
                                          {130, 110}, meia, Largura))
        - y;
    y += alto;
    QString lacres;
    for (const TLacreCollectionItem& l : itens(r.lacRodo))
        lacres += l.nLacre + QLatin1Char('/');
    // The first driver is the one printed; the flag keeps an empty list from being indexed.
    const bool moto = r.moto.Count() > 0;
    y = linhaCampos(b, y, 24,
                    {{QStringLiteral("NOME DO MOTORISTA"), moto ? r.moto[0].xNome : QString(), 250},
                     {QStringLiteral("CPF DO MOTORISTA"), moto ? fiscal::FormatarCPF(SoDigitos(r.moto[0].CPF)) : QString(), 120},
                     {QStringLiteral("IDENTIFICAÇÃO DOS LACRES EM TRÂNSITO"), lacres, 0}});
    b.setAltura(y + 2);
    return b;
}

Banda TfrmDACTeRLRetrato::aereo() const
{
    Banda b;
    const TAereo& a = m_cte.infCTeNorm.aereo;
    double y = barraTitulo(b, 0, QStringLiteral("INFORMAÇÕES ESPECÍFICAS DO MODAL AÉREO"));
    y = linhaCampos(b, y, 24,
                    {{QStringLiteral("CARACTERISTICAS ADICIONAIS DO SERVIÇO"), m_cte.Compl.xCaracSer, 250},
                     {QStringLiteral("CARACTERISTICAS ADICIONAIS DO TRANSPORTE"), m_cte.Compl.xCaracAd, 250},
                     {QStringLiteral("NÚMERO OPERACIONAL"), a.nOCA, 0}});
    // The first field is a caption alone and serves as heading for the tariff fields after it. The
    // last number is padded to ten digits, 123 becoming 0000000123.
    y = linhaCampos(b, y, 24,
                    {{QStringLiteral("DADOS DA TARIFA - TRECHO"), QString(), 130},
                     {QStringLiteral("CL"), a.tarifa.CL, 50},
                     {QStringLiteral("CÓDIGO"), a.tarifa.cTar, 80},
                     {QStringLiteral("VALOR"), mascara(",0.00", a.tarifa.vTar), 90, Qt::AlignRight},
                     {QStringLiteral("CONTA CORRENTE"), a.IdT, 130},
                     {QStringLiteral("NÚMERO DA MINUTA"), QString::number(a.nMinu).rightJustified(10, QLatin1Char('0')), 0}});
    // A value other than rtSim prints as NÃO, and the details of the pick-up are printed whichever
    // answer is given.
    y = linhaCampos(b, y, 24,
                    {{QStringLiteral("RETIRA"), m_cte.ide.retira == TpcteRetira::rtSim ? QStringLiteral("SIM") : QStringLiteral("NÃO"), 60},
                     {QStringLiteral("DADOS RELATIVOS A RETIRADA DA CARGA"), m_cte.ide.xDetRetira, 380},
                     {QStringLiteral("LOJA OU AGENTE EMISSOR"), a.xLAgEmi, 0}});
    b.setAltura(y + 2);
    return b;
}

Banda TfrmDACTeRLRetrato::aquaviario() const
{
    Banda b;
    const TAquav& a = m_cte.infCTeNorm.aquav;
    static const char* const direcoes[] = {"NORTE", "LESTE", "SUL", "OESTE"};
    double y = barraTitulo(b, 0, QStringLiteral("DADOS ESPECÍFICOS DO MODAL AQUAVIÁRIO"));
    y = linhaCampos(b, y, 24,
                    {{QStringLiteral("PORTO DE EMBARQUE"), a.prtEmb, 250},
                     {QStringLiteral("PORTO DE DESTINO"), a.prtDest, 250},
                     {QStringLiteral("IDENTIFICAÇÃO DO NAVIO / REBOCADOR"), a.xNavio, 0}});
    // The direction is clamped to 0..3 before it indexes the four captions, so the table is not
    // read outside its bounds. A navigation type other than tnInterior prints as CABOTAGEM.
    y = linhaCampos(b, y, 24,
                    {{QStringLiteral("VR DA B. DE CALC. AFRMM"), mascara(",0.00", a.vPrest), 150, Qt::AlignRight},
                     {QStringLiteral("VLR DO AFRMM"), mascara(",0.00", a.vAFRMM), 150, Qt::AlignRight},
                     {QStringLiteral("TIPO DE NAVEGAÇÃO"), a.tpNav == TTipoNavegacao::tnInterior ? QStringLiteral("INTERIOR") : QStringLiteral("CABOTAGEM"), 150},
                     {QStringLiteral("DIREÇÃO"), QString::fromLatin1(direcoes[std::clamp(int(a.direc), 0, 3)]), 0}});
    // The barges share one field, joined with slashes in stored order; the container field beside
    // them is a caption with a blank value.
    y = linhaCampos(b, y, 24,
                    {{QStringLiteral("IDENTIFICAÇÃO DA(S) BALSA(S)"),
                      cada(a.balsa, [](const TBalsaCollectionItem& i) { return i.xBalsa; }).join(QLatin1Char('/')), Largura / 2},
                     {QStringLiteral("IDENTIFICAÇÃO DOS CONTEINERS"), QString(), 0}});
    b.setAltura(y + 2);
    return b;
}

// Two boxes side by side, the issuer's notes at the left and those for the tax authority at the
// right, both prepared by the same pair of lambdas.
Banda TfrmDACTeRLRetrato::notas() const
{
    Banda b;
    const double meia = Largura / 2;
    barraTitulo(b, 0, QStringLiteral("USO EXCLUSIVO DO EMISSOR DO CT-E"), 0, meia);
    const double y = barraTitulo(b, 0, QStringLiteral("RESERVADO AO FISCO"), meia, meia);
    auto linhasDe = [](const TObsContCollection& l) {
        QStringList r;
        for (const TObsContCollectionItem& o : itens(l))
            r << o.xCampo + QStringLiteral(": ") + o.xTexto;
        return r;
    };
    // Treats the notes like the observations text: break tags and semicolons become line breaks.
    // It runs on the joined text, so it covers each note.
    auto preparar = [](QStringList linhas) {
        QString t = quebrasObs(linhas.join(QuebraDeLinha()));
        t.replace(QLatin1Char(';'), QuebraDeLinha());
        return t;
    };
    const QString emissor = preparar(linhasDe(m_cte.Compl.ObsCont));
    QStringList fisco;
    // The additional text of the tax group comes first when it is more than blanks, and the
    // observations for the tax authority follow in stored order.
    if (!m_cte.imp.infAdFisco.trimmed().isEmpty())
        fisco << m_cte.imp.infAdFisco;
    fisco << linhasDe(m_cte.Compl.ObsFisco);
    const QString fiscoTexto = preparar(fisco);
    const double he = b.texto(4, y + 2, meia - 8, 0, emissor, fValor(), Qt::AlignLeft | Qt::AlignTop, true);
    const double hf = b.texto(meia + 4, y + 2, meia - 8, 0, fiscoTexto, fValor(), Qt::AlignLeft | Qt::AlignTop, true);
    // The taller text decides the height of both frames, so the halves end level: texts of 15 and
    // 50 units give 70, and short ones give the minimum of 40.
    const double h = std::max(40.0, std::max(he, hf) + 20);
    b.retangulo(0, y, meia, h);
    b.retangulo(meia, y, meia, h);
    b.setAltura(y + h + 2);
    return b;
}

// Closing line: print time at the left when the option asks for it, system name at the right. The
// user's name is appended to the time, so it depends on that option too.
Banda TfrmDACTeRLRetrato::sistema() const
{
    Banda b(12);
    const Fonte f = fontePontos(QStringLiteral("Arial"), 6);
    if (m_op.ImprimirHoraSaida) {
        QString t = QStringLiteral("DATA / HORA DA IMPRESSÃO: ") + DataHoraCompleta(QDateTime::currentDateTime());
        if (!m_config.Usuario.isEmpty())
            t += QStringLiteral(" - ") + m_config.Usuario;
        b.texto(0, 1, 440, 10, t, f);
    }
    if (!m_config.Sistema.isEmpty())
        b.texto(440, 1, Largura - 440, 10, m_config.Sistema, f, Qt::AlignRight | Qt::AlignTop);
    return b;
}

// Chooses and places the bands; the order of the colocar calls is the order on paper. Conditions
// that serve more than once are worked out first, so that the first page and the continuation
// pages agree.
relatorio::Documento TfrmDACTeRLRetrato::Gerar()
{
    Paginador pag(QSizeF(210, 297), TDFeReportFortes::AjustarMargem(m_config));
    const TpcteTipoCTe t = tipo();
    const bool normal = t == TpcteTipoCTe::tcNormal;
    const bool comRecibo = normal || t == TpcteTipoCTe::tcComplemento;
    // Excludes the CT-e OS, for which preparar does not fill m_itens, and the annulment, which has
    // its own band for the CT-e it refers to.
    const bool listaDocumentos = !os() && (normal || t == TpcteTipoCTe::tcComplemento || t == TpcteTipoCTe::tcSubstituto);
    const bool anulSubst = t == TpcteTipoCTe::tcAnulacao || t == TpcteTipoCTe::tcSubstituto;
    const bool seguro = os() || modal() == TpcteModal::mdMultimodal;
    const Banda bCabecalho = cabecalho();
    QList<Banda> topo;
    // The receipt goes into topo, which opens the first page alone. Air transport is kept out of
    // this test because it has a form of its own and ignores PosCanhoto.
    if (comRecibo && modal() != TpcteModal::mdAereo && m_op.PosCanhoto == TPosRecibo::prCabecalho)
        topo << recibo(false);
    if (comRecibo && modal() == TpcteModal::mdAereo)
        topo << reciboAereo();
    // Page 1 opens with the receipt, if there is one, and then the header; later pages open with
    // the header alone. The lambda captures topo and bCabecalho by reference, so both must be
    // complete before the first colocar and stay alive until terminar.
    pag.abertura = [&](int pagina) { return pagina == 1 ? topo + QList<Banda> {bCabecalho} : QList<Banda> {bCabecalho}; };
    pag.colocar(os() ? percursoOS() : partes());
    // Cargo data go with normal and substitute CT-e; a complement gets the band with the
    // complemented key instead.
    if (!os() && (normal || t == TpcteTipoCTe::tcSubstituto))
        pag.colocar(carga());
    if (t == TpcteTipoCTe::tcComplemento)
        pag.colocar(complemento());
    if (m_cte.infCTeNorm.peri.Count() > 0)
        pag.colocar(perigosos());
    if (os())
        pag.colocar(servicoOS());
    pag.colocar(valores());
    if (listaDocumentos)
        pag.colocar(documentos(0, LinhasDocumentosPagina1));
    if (anulSubst)
        pag.colocar(anuladoSubstituido());
    if (v3() && !os() && modal() == TpcteModal::mdAereo)
        pag.colocar(fluxoCarga());
    pag.colocar(observacoes());
    if (m_cte.infCTeNorm.veicNovos.Count() > 0)
        pag.colocar(veiculosNovos());
    if (seguro)
        pag.colocar(seguradora());
    // The modal bands below are for a normal CT-e. Multimodal has no band of its own here and is
    // covered by the insurance band above.
    if (normal && modal() == TpcteModal::mdRodoviario)
        pag.colocar(rodoviario());
    // Repeats the conditions of rodoviario and adds the full load, so this band never appears
    // without that one just above it.
    if (normal && modal() == TpcteModal::mdRodoviario && !v3() && m_cte.infCTeNorm.rodo.lota == TpcteLotacao::ltSim)
        pag.colocar(lotacao());
    if (normal && modal() == TpcteModal::mdAereo)
        pag.colocar(aereo());
    if (normal && modal() == TpcteModal::mdAquaviario)
        pag.colocar(aquaviario());
    pag.colocar(notas());
    pag.colocar(sistema());
    // Placed after the closing line and before the continuation pages, so the foot receipt stays
    // with the main part of the form and is not repeated.
    if (comRecibo && modal() != TpcteModal::mdAereo && m_op.PosCanhoto == TPosRecibo::prRodape)
        pag.colocar(recibo(true));

    // The rows past the first page's ten continue on pages of their own, whatever the layout,
    // each under the header and followed by the bands that print on every page.
    if (listaDocumentos) {
        // Starts at the row where the first page stopped and steps by the capacity of a
        // continuation page. When the list fits on the first page the loop does not run and no
        // page is added.
        for (int i = LinhasDocumentosPagina1; i < m_itens.size(); i += LinhasDocumentosContinuacao) {
            // Forces a break for each part, so a continuation list does not share a page with the
            // bands placed before it.
            pag.novaPagina();
            pag.colocar(documentos(i, LinhasDocumentosContinuacao));
            if (anulSubst)
                pag.colocar(anuladoSubstituido());
            if (seguro)
                pag.colocar(seguradora());
        }
    }
    return pag.terminar(QStringLiteral("CT-e: ") + numeroCTe(m_cte.ide.nCT));
}

} // namespace quorel::cte
