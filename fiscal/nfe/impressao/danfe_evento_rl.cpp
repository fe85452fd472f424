/*
 * Lays out one NF-e event as an A4 document. The constructor loads the logo and the watermark, and
 * Gerar then has the private methods build bands, which are blocks of drawing operations with a
 * height of their own. The event type decides which text boxes are built. Bands for the top of
 * page 1 reach the Paginador through its abertura callback, the print line through rodape and the
 * watermark through fundo, while the correction text is placed as body content before terminar
 * closes the document.
 */
#include "fiscal/nfe/impressao/danfe_evento_rl.h"

#include "fiscal/core/tables/chave.h"
#include "fiscal/core/tables/formatacao.h"
#include "fiscal/impressao/dfe_report.h"
#include "fiscal/impressao/textos.h"
#include "fiscal/nfe/impressao/danfe_rl.h"

#include <QFile>

#include <cmath>

namespace quorel {

using namespace impressao;
using relatorio::Fonte;

namespace {
// Right edge of the bands. The column positions below are fixed numbers and the last cell of a row
// takes Largura minus its left edge, so a smaller value narrows only the last cells.
constexpr double Largura = 740;
using T = TpcnTpEvento;

// Gerar uses this negated: the types listed here get neither the conditions box nor the correction
// box. It also picks the band that the watermark is centred by.
bool comJustificativa(T t)
{
    return t == T::teCancelamento || t == T::teManifDestConfirmacao || t == T::teManifDestCiencia
        || t == T::teManifDestDesconhecimento || t == T::teManifDestOperNaoRealizada || t == T::teCancSubst;
}
} // namespace

// Keeps references to the component and the event and the bare note pointer, so all three must
// outlive this object. A null nfe is allowed: Gerar then leaves out the emitter and recipient
// blocks.
TfrlDANFeEventoRLRetrato::TfrlDANFeEventoRLRetrato(TVORaNFeDANFeRL& danfe, const TInfEventoCollectionItem& evento,
                                                   const TNFe* nfe)
    : m_danfe(danfe)
    , m_evento(evento)
    , m_nfe(nfe)
{
    m_logo = TDFeReportFortes::CarregarLogo(danfe.Logo);
    // A missing file or a failed load leaves m_marcaDagua null, and Gerar then sets no background
    // callback at all.
    if (!danfe.MarcadAgua.isEmpty() && QFile::exists(danfe.MarcadAgua))
        m_marcaDagua.load(danfe.MarcadAgua);
}

QString TfrlDANFeEventoRLRetrato::familia() const
{
    return FamiliaFonte(m_danfe.Fonte().Nome);
}

// Courier is one point smaller than the other families; the size settings are not used here.
Fonte TfrlDANFeEventoRLRetrato::legenda() const
{
    return fontePontos(familia(), m_danfe.Fonte().Nome == TNomeFonte::nfCourierNew ? 4.5 : 5.5);
}

// Of the font settings only the family and the bold flag act here; the size is fixed at 8 points,
// or 7 for Courier.
Fonte TfrlDANFeEventoRLRetrato::valor() const
{
    return fontePontos(familia(), m_danfe.Fonte().Nome == TNomeFonte::nfCourierNew ? 7 : 8, m_danfe.Fonte().Negrito);
}

Fonte TfrlDANFeEventoRLRetrato::titulo() const
{
    return fontePontos(familia(), m_danfe.Fonte().Nome == TNomeFonte::nfCourierNew ? 6.5 : 7.5, true);
}

// Used three times: as the large heading, as the title of the event block and as the name passed
// to pag.terminar. Types without a case of their own get the general text.
QString TfrlDANFeEventoRLRetrato::TituloEvento() const
{
    switch (m_evento.InfEvento.tpEvento) {
    case T::teCCe: return QStringLiteral("CARTA DE CORREÇÃO ELETRÔNICA");
    case T::teCancelamento: return QStringLiteral("CANCELAMENTO DE NF-E");
    case T::teManifDestConfirmacao: return QStringLiteral("CONFIRMAÇÃO DA OPERAÇÃO");
    case T::teManifDestCiencia: return QStringLiteral("CIÊNCIA DA EMISSÃO/OPERAÇÃO");
    case T::teManifDestDesconhecimento: return QStringLiteral("DESCONHECIMENTO DA OPERAÇÃO");
    case T::teManifDestOperNaoRealizada: return QStringLiteral("OPERAÇÃO NÃO REALIZADA");
    case T::teEPECNFe: return QStringLiteral("EVENTO PRÉVIO DE EMISSÃO EM CONTINGÊNCIA - EPEC");
    case T::teCancSubst: return QStringLiteral("CANCELAMENTO DE NF-E POR SUBSTITUIÇÃO");
    default: return QStringLiteral("NOME DO EVENTO");
    }
}

// EPEC has no conditions text, so its box is filled with the recipient's document and the note's
// values, one per line. For the other types the event's own text is broken into lines.
QString TfrlDANFeEventoRLRetrato::CondicoesDeUso() const
{
    const TDetEvento& d = m_evento.InfEvento.detEvento;
    if (m_evento.InfEvento.tpEvento == T::teEPECNFe) {
        return QStringLiteral("Destinatário    : ") + d.dest.CNPJCPF + QuebraDeLinha() + QStringLiteral("Valor da Nota   : ")
            + Dinheiro(d.vNF.toDouble()) + QuebraDeLinha() + QStringLiteral("Valor do ICMS   : ") + Dinheiro(d.vICMS.toDouble())
            + QuebraDeLinha() + QStringLiteral("Valor do ICMS ST: ") + Dinheiro(d.vST.toDouble());
    }
    // Example: "nota: I - a; II - b" first breaks at the semicolon, then after the colon, giving
    // "nota:", "I - a" and " II - b". The blank after a semicolon stays at the start of its line.
    QString r = d.xCondUso();
    r.replace(QLatin1Char(';'), QuebraDeLinha());
    r.replace(QStringLiteral(": I"), QLatin1Char(':') + QuebraDeLinha() + QLatin1Char('I'));
    return r;
}

// The frame is 81 high inside a band of 83, which leaves a gap of 2 before the next block.
Banda TfrlDANFeEventoRLRetrato::cabecalho() const
{
    Banda b(83);
    b.retangulo(0, 0, Largura, 81);
    const bool logo = !m_logo.isNull();
    if (logo)
        b.imagem(8, 8, 100, 66, m_logo);
    // With a logo the texts are centred between 88 and 738, without one between 8 and 738.
    const double x = logo ? 88 : 8, w = logo ? 650 : 730;
    b.texto(x, 8, w, 22, TituloEvento(), fonteAltura(familia(), 16, true), Qt::AlignHCenter | Qt::AlignTop);
    b.texto(x, 36, w, 12, QStringLiteral("Não possui valor fiscal. Simples representação do evento indicado abaixo."), valor(),
            Qt::AlignHCenter | Qt::AlignTop);
    b.texto(x, 52, w, 12, QStringLiteral("CONSULTE A AUTENTICIDADE NO SITE DA SEFAZ AUTORIZADORA."), valor(),
            Qt::AlignHCenter | Qt::AlignTop);
    return b;
}

// Everything in this block is read from the digits of the access key in the event, so it prints
// the same with or without the note at hand.
Banda TfrlDANFeEventoRLRetrato::nota() const
{
    Banda b;
    const Fonte leg = legenda(), val = valor();
    const QString chave = SoDigitos(m_evento.InfEvento.chNFe);
    // Positions are counted from 1 as in the key's layout: pos(21, 2) reads mid(20, 2). Past the
    // end of a short key mid gives an empty string, so the model and series cells stay blank.
    auto pos = [&](int de, int n) { return chave.mid(de - 1, n); };
    b.texto(0, 2, Largura, 10, QStringLiteral("NOTA FISCAL ELETRÔNICA"), titulo());
    const double t = 13, h = 30;
    b.retangulo(0, t, Largura, 2 * h + 1);
    b.linha(0, t + h, 420, t + h);
    for (double x : {80.0, 160.0, 300.0})
        b.linha(x, t, x, t + h);
    b.linha(420, t, 420, t + 2 * h + 1);
    b.campo(0, t, 80, h, QStringLiteral("MODELO"), pos(21, 2), leg, val, Qt::AlignHCenter);
    b.campo(80, t, 80, h, QStringLiteral("SÉRIE"), pos(23, 3), leg, val, Qt::AlignHCenter);
    // Digits 26 to 34 are printed in groups of three, for example 000.001.234. The length test
    // keeps a short key from printing the dots alone.
    b.campo(160, t, 140, h, QStringLiteral("NÚMERO"),
            chave.size() >= 34 ? pos(26, 3) + QLatin1Char('.') + pos(29, 3) + QLatin1Char('.') + pos(32, 3) : QString(), leg, val,
            Qt::AlignHCenter);
    // The key holds year then month in digits 3 to 6, and the cell swaps them: 2405 prints as
    // 05/24.
    b.campo(300, t, 120, h, QStringLiteral("MÊS / ANO DA EMISSÃO"), chave.size() >= 6 ? pos(5, 2) + QLatin1Char('/') + pos(3, 2) : QString(),
            leg, val, Qt::AlignHCenter);
    b.campo(0, t + h, 420, h, QStringLiteral("CHAVE DE ACESSO"), FormatarChaveAcesso(chave), leg, val, Qt::AlignHCenter);
    // The code is 288 wide from 436, which leaves 16 free on each side of the cell between 420 and
    // 740.
    b.codigoBarras(436, t + 6, 288, 2 * h - 11, QStringLiteral("CODE128"), chave);
    b.setAltura(t + 2 * h + 1 + 2);
    return b;
}

// Joins what was sent (InfEvento) with the answer to it (RetInfEvento): the third row, with
// status, protocol and registration time, comes from the answer.
Banda TfrlDANFeEventoRLRetrato::evento() const
{
    Banda b;
    const Fonte leg = legenda(), val = valor();
    const TInfEvento& inf = m_evento.InfEvento;
    const TRetInfEvento& ret = m_evento.RetInfEvento;
    b.texto(0, 2, Largura, 10, TituloEvento(), titulo());
    // The rows start at 13, 43 and 73. The height set at the end is 13 + 90 + 1 + 2 = 106, the
    // last 2 being the gap to the next band.
    const double t = 13, h = 30;
    b.retangulo(0, t, Largura, 3 * h + 1);
    b.linha(0, t + h, Largura, t + h);
    b.linha(0, t + 2 * h, Largura, t + 2 * h);
    for (double x : {120.0, 470.0})
        b.linha(x, t, x, t + h);
    for (double x : {120.0, 470.0, 600.0})
        b.linha(x, t + h, x, t + 2 * h);
    for (double x : {470.0, 600.0})
        b.linha(x, t + 2 * h, x, t + 3 * h + 1);
    b.campo(0, t, 120, h, QStringLiteral("ORGAO"), QString::number(inf.cOrgao()), leg, val);
    // A value other than production prints as homologation.
    b.campo(120, t, 350, h, QStringLiteral("AMBIENTE"),
            inf.tpAmb == TpcnTipoAmbiente::taProducao ? QStringLiteral("PRODUÇÃO") : QStringLiteral("HOMOLOGAÇÃO - SEM VALOR FISCAL"),
            leg, val);
    b.campo(470, t, Largura - 470, h, QStringLiteral("DATA / HORA DO EVENTO"), DataHoraCompleta(inf.dhEvento), leg, val);
    b.campo(0, t + h, 120, h, QStringLiteral("EVENTO"), inf.TipoEvento(), leg, val);
    b.campo(120, t + h, 350, h, QStringLiteral("DESCRIÇÃO DO EVENTO"), inf.DescEvento(), leg, val);
    b.campo(470, t + h, 130, h, QStringLiteral("SEQUÊNCIA DO EVENTO"), QString::number(inf.nSeqEvento), leg, val);
    b.campo(600, t + h, Largura - 600, h, QStringLiteral("VERSÃO DO EVENTO"), inf.versaoEvento, leg, val);
    b.campo(0, t + 2 * h, 470, h, QStringLiteral("STATUS"), QString::number(ret.cStat) + QStringLiteral(" - ") + ret.xMotivo, leg, val);
    b.campo(470, t + 2 * h, 130, h, QStringLiteral("PROTOCOLO"), ret.nProt, leg, val);
    b.campo(600, t + 2 * h, Largura - 600, h, QStringLiteral("DATA / HORA DO REGISTRO"), DataHoraCompleta(ret.dhRegEvento), leg, val);
    b.setAltura(t + 3 * h + 1 + 2);
    return b;
}

// A framed text whose height follows its content. The rodape is not part of the box: it is printed
// under the frame as the title of the band that comes next.
Banda TfrlDANFeEventoRLRetrato::memo(const QString& titulo_, const QString& texto, double alturaMinima, const QString& rodape) const
{
    Banda b;
    if (!titulo_.isEmpty())
        b.texto(0, 2, Largura, 10, titulo_, titulo());
    // Without a title the frame starts at the band's top edge, so the correction box sits right
    // under the title printed by the band before it.
    const double t = titulo_.isEmpty() ? 0 : 13;
    const double altura = b.texto(6, t + 4, Largura - 12, 0, texto, valor(), Qt::AlignLeft | Qt::AlignTop, true);
    // The text gets 4 above and 4 below. With a minimum of 139, a text 100 high gives a box of 139
    // and one 150 high gives 158.
    const double h = std::max(alturaMinima, altura + 8);
    b.retangulo(0, t, Largura, h);
    double fundo = t + h;
    if (!rodape.isEmpty()) {
        b.texto(0, fundo + 4, Largura, 10, rodape, titulo());
        fundo += 14;
    }
    b.setAltura(fundo + 2);
    return b;
}

// Shared by emitter and recipient. The state registration is a parameter of its own because it is
// not in the address record.
Banda TfrlDANFeEventoRLRetrato::pessoa(const QString& titulo_, const QString& nome, const QString& documento,
                                       const TenderEmit& e, const QString& ie) const
{
    Banda b;
    const Fonte leg = legenda(), val = valor();
    b.texto(0, 2, Largura, 10, titulo_, titulo());
    const double t = 13, h = 30;
    b.retangulo(0, t, Largura, 3 * h + 1);
    b.linha(0, t + h, Largura, t + h);
    b.linha(0, t + 2 * h, Largura, t + 2 * h);
    b.linha(560, t, 560, t + h);
    for (double x : {400.0, 600.0})
        b.linha(x, t + h, x, t + 2 * h);
    for (double x : {300.0, 470.0, 530.0})
        b.linha(x, t + 2 * h, x, t + 3 * h + 1);
    b.campo(0, t, 560, h, QStringLiteral("NOME / RAZÃO SOCIAL"), nome, leg, val);
    b.campo(560, t, Largura - 560, h, QStringLiteral("CNPJ / CPF"), fiscal::FormatarCNPJouCPF(SoDigitos(documento)), leg, val);
    QString endereco = e.xLgr + QStringLiteral(", ") + e.nro;
    if (!e.xCpl.isEmpty())
        endereco += QLatin1Char(' ') + e.xCpl;
    b.campo(0, t + h, 400, h, QStringLiteral("ENDEREÇO"), endereco, leg, val);
    b.campo(400, t + h, 200, h, QStringLiteral("BAIRRO / DISTRITO"), e.xBairro, leg, val);
    // A CEP of zero means none was given and leaves the cell blank.
    b.campo(600, t + h, Largura - 600, h, QStringLiteral("CEP"), e.CEP > 0 ? fiscal::FormatarCEP(e.CEP) : QString(), leg, val);
    b.campo(0, t + 2 * h, 300, h, QStringLiteral("MUNICÍPIO"), e.xMun, leg, val);
    b.campo(300, t + 2 * h, 170, h, QStringLiteral("FONE / FAX"), fiscal::FormatarFone(e.fone), leg, val);
    b.campo(470, t + 2 * h, 60, h, QStringLiteral("UF"), e.UF, leg, val);
    b.campo(530, t + 2 * h, Largura - 530, h, QStringLiteral("INSCRIÇÃO ESTADUAL"), ie, leg, val);
    b.setAltura(t + 3 * h + 1 + 2);
    return b;
}

// The band keeps its height of 14 even when both texts are empty, so the space taken at the foot
// does not depend on the settings.
Banda TfrlDANFeEventoRLRetrato::usuario() const
{
    Banda b(14);
    const Fonte f = fontePontos(familia(), 6);
    if (!m_danfe.Usuario.isEmpty())
        b.texto(0, 2, 440, 10,
                QStringLiteral("DATA / HORA DA IMPRESSÃO: ") + DataHoraCompleta(QDateTime::currentDateTime()) + QStringLiteral(" - ")
                    + m_danfe.Usuario,
                f);
    if (!m_danfe.Sistema.isEmpty())
        b.texto(440, 2, Largura - 440, 10, m_danfe.Sistema, f, Qt::AlignRight | Qt::AlignTop);
    return b;
}

// The callbacks are set before the first band is placed, and they hold locals by reference, so
// they may run only until terminar returns.
relatorio::Documento TfrlDANFeEventoRLRetrato::Gerar()
{
    const QMarginsF margens = TDFeReportFortes::AjustarMargem(m_danfe);
    Paginador pag(QSizeF(210, 297), margens);
    const T tipo = m_evento.InfEvento.tpEvento;
    const TDetEvento& det = m_evento.InfEvento.detEvento;
    // A correction letter gets conditions and correction, EPEC only the box titled DESCRIÇÃO, and
    // the types in comJustificativa only the justification. A type in none of these groups gets
    // all three.
    const bool justificativa = tipo != T::teCCe && tipo != T::teEPECNFe;
    const bool condicoes = !comJustificativa(tipo);
    const bool correcao = tipo != T::teEPECNFe && !comJustificativa(tipo);

    QList<Banda> titulos;
    titulos << nota() << evento();
    if (justificativa) {
        QString texto = det.xJust;
        // Cancellation by substitution adds chNFeRef on a line of its own under the justification.
        if (tipo == T::teCancSubst)
            texto += QuebraDeLinha() + det.chNFeRef;
        Banda j = memo(QStringLiteral("JUSTIFICATIVA"), texto, 40);
        titulos << j;
    }
    QString bandaDaMarca;
    if (m_nfe) {
        titulos << pessoa(QStringLiteral("EMITENTE"), m_nfe->Emit.xNome, m_nfe->Emit.CNPJCPF, m_nfe->Emit.EnderEmit, m_nfe->Emit.IE);
        Banda dest = pessoa(QStringLiteral("DESTINATÁRIO / REMETENTE"), m_nfe->Dest.xNome, m_nfe->Dest.CNPJCPF, m_nfe->Dest.EnderDest,
                            m_nfe->Dest.IE);
        // The mark is the name under which the fundo callback looks up where this band ended up on
        // the page.
        dest.marca = QStringLiteral("destinatario");
        titulos << dest;
    }
    if (condicoes) {
        // Whole lines only: the conditions box is as high as the form's.
        Banda c = memo(tipo == T::teEPECNFe ? QStringLiteral("DESCRIÇÃO") : QStringLiteral("CONDIÇÕES DE USO"), CondicoesDeUso(), 139,
                       correcao ? QStringLiteral("CORREÇÃO") : QString());
        titulos << c;
    }
    pag.abertura = [&](int pagina) {
        QList<Banda> r {cabecalho()};
        if (pagina == 1)
            r << titulos;
        return r;
    };
    // Built once, so every page shows the same print time.
    const Banda rodape = usuario();
    pag.rodape = [&](int) { return QList<Banda> {rodape}; };
    if (!m_marcaDagua.isNull()) {
        // The margins and pag are held by reference; both live until the end of Gerar.
        pag.fundo = [&](int pagina, const QHash<QString, double>& marcas) {
            const double largura = 353, altura = 245;
            double topo = unidades(margens.top()) + 300;
            const QString alvo = comJustificativa(tipo) ? QStringLiteral("destinatario") : QStringLiteral("correcao");
            // Centres the image between the top and the marked band's lower edge: with that edge
            // at 800 the top is 400 - 122 = 278. Without the mark, as with EPEC or with no note,
            // topo keeps its fixed place of 300 below the margin.
            if (pagina == 1 && marcas.contains(alvo))
                topo = std::trunc(marcas.value(alvo + QStringLiteral(":fundo")) / 2) - std::trunc(altura / 2);
            Banda m;
            m.imagem((pag.larguraUtil() - largura) / 2, 0, largura, altura, m_marcaDagua);
            m.deslocar(unidades(margens.left()), topo);
            return m.operacoes();
        };
    }
    // The correction is placed in the body and not among the opening bands. Its semicolons become
    // line breaks, as in the conditions text.
    if (correcao) {
        QString texto = det.xCorrecao;
        texto.replace(QLatin1Char(';'), QuebraDeLinha());
        Banda c = memo(QString(), texto, 40);
        c.marca = QStringLiteral("correcao");
        pag.colocar(c);
    }
    return pag.terminar(TituloEvento());
}

} // namespace quorel
