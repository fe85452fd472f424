/*
 * Builds the A4 printout of one CT-e event as a stack of bands that a Paginador places on pages.
 * Gerar drives everything: it sets the page heading, adds the CT-e, issuer and taker bands when a
 * CT-e was given, then the event, its conditions, the corrections for a correction letter, and the
 * closing line. The Tipos table decides which event types have titles and a conditions text, and
 * the title, caption and conditions methods consult it through tipoImpresso. The band methods
 * compute from the stored references and change no member.
 */
#include "fiscal/transport/impressao/dacte_evento.h"

#include "fiscal/core/tables/chave.h"
#include "fiscal/core/tables/formatacao.h"
#include "fiscal/impressao/dfe_report.h"
#include "fiscal/impressao/textos.h"
#include "fiscal/transport/impressao/dacte_documentos.h"

namespace quorel::cte {

using namespace impressao;
using relatorio::Fonte;
using T = TpcnTpEvento;

namespace {

constexpr double LarguraEvento = 740;
Fonte legendaEv() { return fontePontos(QStringLiteral("Arial"), 5.5); }
Fonte valorEv() { return fontePontos(QStringLiteral("Arial"), 8); }
Fonte tituloEv() { return fontePontos(QStringLiteral("Arial"), 8, true); }
// A fixed-pitch face, because Condicoes pads its captions with spaces and the colons line up only
// when the characters are equally wide.
Fonte memoEv() { return fontePontos(QStringLiteral("Courier New"), 7.5); }

// One captioned box of a row; a width of zero or less means the rest of the row.
struct Celula {
    QString legenda, valor;
    double largura = 0;
};

double linha(Banda& b, double y, const QList<Celula>& celulas)
{
    const double h = 28;
    double x = 0;
    for (qsizetype i = 0; i < celulas.size(); ++i) {
        // The last cell takes the space left whatever width it asks for, which closes the row at
        // the right edge: after a 520-unit cell the next and last gets 740 - 520 = 220.
        const double w = (celulas[i].largura <= 0 || i == celulas.size() - 1) ? LarguraEvento - x : celulas[i].largura;
        b.retangulo(x, y, w, h);
        b.campo(x, y, w, h, celulas[i].legenda, celulas[i].valor, legendaEv(), valorEv());
        x += w;
    }
    return y + h;
}

double tituloBanda(Banda& b, double y, const QString& t)
{
    b.texto(0, y + 2, LarguraEvento, 11, t, tituloEv());
    return y + 14;
}

// The eight types the printout knows, with their page and event-band titles.
struct TipoImpresso {
    T tipo;
    const char* pagina;
    const char* banda;
};
// The first entry doubles as the fallback for the titles, so moving it changes what an unlisted
// type prints. The texts hold accented characters and are read back with fromUtf8.
const TipoImpresso Tipos[] = {
    {T::teCCe, "CARTA DE CORREÇÃO ELETRÔNICA", "CARTA DE CORREÇÃO ELETRÔNICA"},
    {T::teCancelamento, "CANCELAMENTO", "CANCELAMENTO"},
    {T::teEPEC, "EVENTO PRÉVIO DE EMISSÃO EM CONTINGÊNCIA - EPEC", "EVENTO PRÉVIO DE EMISSÃO EM CONTINGÊNCIA"},
    {T::teMultiModal, "REGISTROS DO MULTIMODAL", "REGISTROS DO MULTIMODAL"},
    {T::tePrestDesacordo, "PRESTAÇÃO DE SERVIÇO EM DESACORDO", "PRESTAÇÃO DE SERVIÇO EM DESACORDO"},
    {T::teGTV, "INFORMAÇÕES DA GTV", "INFORMAÇÕES DA GTV"},
    {T::teComprEntrega, "COMPROVANTE DE ENTREGA", "COMPROVANTE DE ENTREGA"},
    {T::teCancComprEntrega, "CANCELAMENTO DO COMPROVANTE DE ENTREGA", "CANCELAMENTO DO COMPROVANTE DE ENTREGA"},
};
// Returns a pointer into the static table, or null for an unlisted type; callers use the null both
// to pick fallback titles and to skip the conditions text.
const TipoImpresso* tipoImpresso(T t)
{
    for (const TipoImpresso& i : Tipos)
        if (i.tipo == t)
            return &i;
    return nullptr;
}

} // namespace

// Keeps references to the settings and the event and a bare pointer to the CT-e, so they must
// outlive this object. cte may be null, and Gerar then leaves out the document, issuer and taker
// bands.
TfrmCTeDAEventoRLRetrato::TfrmCTeDAEventoRLRetrato(const RAVOrIViReport& config, const TInfEventoCollectionItem& evento,
                                                   const TCTe* cte)
    : m_config(config)
    , m_evento(evento)
    , m_cte(cte)
{
}

QString TfrmCTeDAEventoRLRetrato::TituloPagina() const
{
    const TipoImpresso* t = tipoImpresso(m_evento.InfEvento.tpEvento);
    return QString::fromUtf8(t ? t->pagina : Tipos[0].pagina);
}

QString TfrmCTeDAEventoRLRetrato::TituloEvento() const
{
    const TipoImpresso* t = tipoImpresso(m_evento.InfEvento.tpEvento);
    return QString::fromUtf8(t ? t->banda : Tipos[0].banda);
}

// Three types have captions of their own, the other listed ones share a general one. A type
// handled here must also be in Tipos, since condicoes prints the caption only for listed types.
QString TfrmCTeDAEventoRLRetrato::LegendaCondicoes() const
{
    switch (m_evento.InfEvento.tpEvento) {
    case T::teCCe: return QStringLiteral("CONDIÇÕES DE USO");
    case T::tePrestDesacordo: return QStringLiteral("JUSTIFICATIVA");
    case T::teGTV: return QStringLiteral("INFORMAÇÕES DO GTV");
    default: return tipoImpresso(m_evento.InfEvento.tpEvento) ? QStringLiteral("DESCRIÇÃO") : QString();
    }
}

// Supplies one string per line of text; condicoes joins them with line breaks. A type added to
// Tipos needs a case here too, or its band shows a caption over an empty box.
QStringList TfrmCTeDAEventoRLRetrato::Condicoes() const
{
    const TInfEvento& inf = m_evento.InfEvento;
    const TDetEvento& d = inf.detEvento;
    auto valor = [](Currency v) { return FormatarNumero(QStringLiteral("#0.00"), v.toDouble()); };
    switch (inf.tpEvento) {
    case T::teCCe:
        return {QStringLiteral("A Carta de Correção e disciplinada pelo Art. 58-B do CONVENIO/SINIEF 06/89: Fica permitida a utilizacao "
                               "de carta de correcao, para regularização"),
                QStringLiteral("de erro ocorrido na emissão de documentos fiscais relativos a prestação de serviço de transporte, "
                               "desde que o erro nao esteja relacionado com:"),
                QStringLiteral("I - as variaveis que determinam o valor do imposto tais como: base de calculo, alíquota, diferença "
                               "de preço, quantidade, valor da prestação;"),
                QStringLiteral("II - a correção de dados cadastrais que implique mudanca do emitente, tomador, remetente ou do "
                               "destinatário;"),
                QStringLiteral("III - a data de emissão ou de saída.")};
    case T::teCancelamento:
        return {QStringLiteral("Protocolo do CTe Cancelado: ") + d.nProt, QStringLiteral("Motivo do Cancelamento    : ") + d.xJust,
                QStringLiteral("Chave do CTe Cancelado    : ") + inf.chCTe};
    case T::teEPEC:
        return {QStringLiteral("Motivo do EPEC     : ") + d.xJust, QStringLiteral("Valor do ICMS      : ") + valor(d.vICMS),
                QStringLiteral("Valor da Prestação : ") + valor(d.vTPrest), QStringLiteral("Valor da Carga     : ") + valor(d.vCarga),
                QStringLiteral("UF de inicio/fim da prestação: ") + d.UFIni + QStringLiteral(" / ") + d.UFFim};
    case T::teMultiModal:
        return {QStringLiteral("Registro : ") + d.xRegistro, QStringLiteral("Documento: ") + d.nDoc};
    case T::tePrestDesacordo: return {d.xOBS};
    case T::teGTV:
        // Without this test an event with no GTV would index an empty collection; when there are
        // several, just the first one is printed.
        if (d.infGTV.Count() == 0)
            return {};
        return {QStringLiteral("Documento    : ") + d.infGTV[0].nDoc, QStringLiteral("Identificador: ") + d.infGTV[0].id};
    case T::teComprEntrega:
        return {QStringLiteral("Documento: ") + d.nDoc, QStringLiteral("Nome     : ") + d.xNome,
                QStringLiteral("Latitude : ") + FormatarNumero(QStringLiteral("#0.000000"), d.latitude),
                QStringLiteral("Longitude: ") + FormatarNumero(QStringLiteral("#0.000000"), d.longitude)};
    case T::teCancComprEntrega: return {QStringLiteral("Protocolo do Evento Cancelado: ") + d.nProtCE};
    default: return {};
    }
}

// Fixed-height heading of 64 units: a 62-unit frame with three centred lines. Gerar builds it once
// and reuses it to open pages, so it must hold nothing that depends on the page.
Banda TfrmCTeDAEventoRLRetrato::cabecalho() const
{
    Banda b;
    b.retangulo(0, 0, LarguraEvento, 62);
    b.texto(0, 6, LarguraEvento, 18, TituloPagina(), fontePontos(QStringLiteral("Arial"), 12, true), Qt::AlignHCenter | Qt::AlignTop);
    b.texto(0, 28, LarguraEvento, 12, QStringLiteral("Não possui valor fiscal, simples representação do evento indicado abaixo."),
            valorEv(), Qt::AlignHCenter | Qt::AlignTop);
    b.texto(0, 42, LarguraEvento, 12, QStringLiteral("CONSULTE A AUTENTICIDADE DO EVENTO NO SITE DA SEFAZ AUTORIZADORA."), valorEv(),
            Qt::AlignHCenter | Qt::AlignTop);
    b.setAltura(64);
    return b;
}

// Dereferences m_cte without a test, so it may be called only when a CT-e was given, as Gerar
// does.
Banda TfrmCTeDAEventoRLRetrato::documento() const
{
    Banda b;
    double y = tituloBanda(b, 0, QStringLiteral("CONHECIMENTO DE TRANSPORTE ELETRÔNICO - CT-e"));
    const QString chave = SoDigitos(m_cte->infCTe.Id);
    // The y before the first row is kept because the bar code box starts level with it and spans
    // both 28-unit rows, 56 units in all.
    const double top = y;
    y = linha(b, y,
              {{QStringLiteral("MODELO"), QString::number(m_cte->ide.modelo), 60},
               {QStringLiteral("SÉRIE"), QString::number(m_cte->ide.serie), 50},
               {QStringLiteral("NÚMERO"), FormatarNumero(QStringLiteral("000,000,000"), m_cte->ide.nCT), 90},
               {QStringLiteral("DATA E HORA DE EMISSÃO"), DataHoraCompleta(m_cte->ide.dhEmi), 220}});
    b.retangulo(420, top, LarguraEvento - 420, 56);
    b.codigoBarras(440, top + 4, LarguraEvento - 460, 48, QStringLiteral("CODE128"), chave);
    b.retangulo(0, y, 420, 28);
    b.campo(0, y, 420, 28, QStringLiteral("Chave de acesso"), FormatarChaveAcesso(chave), legendaEv(), valorEv());
    b.setAltura(y + 28 + 2);
    return b;
}

// Serves both issuer and taker, which is why the values come as separate arguments and the caller
// chooses the document caption. A missing CNPJ/CPF and a CEP of zero print blank instead of going
// through the formatters.
Banda TfrmCTeDAEventoRLRetrato::pessoa(const QString& titulo, const QString& legendaDocumento, const QString& nome,
                                       const QString& cnpjcpf, const QString& lgr, const QString& nro, const QString& bairro,
                                       int cep, const QString& mun, const QString& uf, const QString& fone, const QString& ie) const
{
    Banda b;
    double y = tituloBanda(b, 0, titulo);
    const QString d = SoDigitos(cnpjcpf);
    y = linha(b, y, {{QStringLiteral("NOME / RAZÃO SOCIAL"), nome, 520}, {legendaDocumento, d.isEmpty() ? QString() : fiscal::FormatarCNPJouCPF(d), 0}});
    y = linha(b, y, {{QStringLiteral("ENDEREÇO"), lgr + QStringLiteral(", ") + nro, 420}, {QStringLiteral("BAIRRO"), bairro, 200}, {QStringLiteral("CEP"), cep > 0 ? fiscal::FormatarCEP(qint64(cep)) : QString(), 0}});
    y = linha(b, y, {{QStringLiteral("MUNICÍPIO"), mun + QStringLiteral(" - ") + uf, 320}, {QStringLiteral("FONE / FAX"), fiscal::FormatarFone(fone), 200}, {QStringLiteral("INSCRIÇÃO ESTADUAL"), ie, 0}});
    b.setAltura(y + 2);
    return b;
}

Banda TfrmCTeDAEventoRLRetrato::evento() const
{
    Banda b;
    const TInfEvento& inf = m_evento.InfEvento;
    const TRetInfEvento& ret = m_evento.RetInfEvento;
    double y = tituloBanda(b, 0, TituloEvento());
    y = linha(b, y, {{QStringLiteral("ORGÃO"), QString::number(inf.cOrgao()), 90}, {QStringLiteral("AMBIENTE"), inf.tpAmb == TpcnTipoAmbiente::taProducao ? QStringLiteral("PRODUÇÃO") : QStringLiteral("HOMOLOGAÇÃO - SEM VALOR FISCAL"), 300}, {QStringLiteral("DATA E HORA DE EMISSÃO DO EVENTO"), DataHoraCompleta(inf.dhEvento), 0}});
    y = linha(b, y, {{QStringLiteral("EVENTO"), inf.TipoEvento(), 90}, {QStringLiteral("DESCRIÇÃO DO EVENTO"), inf.DescEvento(), 500}, {QStringLiteral("SEQUÊNCIA DO EVENTO"), QString::number(inf.nSeqEvento), 0}});
    y = linha(b, y, {{QStringLiteral("STATUS"), QString::number(ret.cStat) + QStringLiteral(" - ") + ret.xMotivo, 440}, {QStringLiteral("N° PROTOCOLO"), ret.nProt + QLatin1Char(' ') + DataHoraCompleta(ret.dhRegEvento), 0}});
    b.setAltura(y + 2);
    return b;
}

// Prints the text box of the event. For an unlisted type in the test environment there is no title
// or text, and the box serves just to carry the notice.
Banda TfrmCTeDAEventoRLRetrato::condicoes() const
{
    Banda b;
    const bool conhecido = tipoImpresso(m_evento.InfEvento.tpEvento) != nullptr;
    const bool homologacao = m_evento.InfEvento.tpAmb == TpcnTipoAmbiente::taHomologacao;
    double y = conhecido ? tituloBanda(b, 0, LegendaCondicoes()) : 2;
    double h = 40;
    // The text is laid out first because its wrapped height sets the box: a 50-unit text gives 58,
    // while a short one keeps the minimum of 40.
    if (conhecido)
        h = std::max(h, b.texto(6, y + 4, LarguraEvento - 12, 0, Condicoes().join(QuebraDeLinha()), memoEv(), Qt::AlignLeft | Qt::AlignTop, true) + 8);
    b.retangulo(0, y, LarguraEvento, h);
    // The notice is 20 units high and starts 10 above the middle of the box, so it stays centred
    // however tall the text grows.
    if (homologacao)
        b.texto(0, y + h / 2 - 10, LarguraEvento, 20, QStringLiteral("AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL"),
                fontePontos(QStringLiteral("Arial"), 14, true), Qt::AlignHCenter | Qt::AlignTop, false, QColor(0x80, 0x80, 0x80));
    b.setAltura(y + h + 2);
    return b;
}

// Shows the corrections as four side-by-side text columns; each loop turn adds one entry to each
// list, so the same position in the four refers to the same correction.
Banda TfrmCTeDAEventoRLRetrato::correcao() const
{
    Banda b;
    double y = tituloBanda(b, 0, QStringLiteral("CORREÇÃO"));
    const auto& lista = m_evento.InfEvento.detEvento.infCorrecao;
    QStringList item, grupo, campo, valor;
    for (const TInfCorrecaoCollectionItem& c : itens(lista)) {
        item << QString::number(c.nroItemAlterado);
        grupo << c.grupoAlterado;
        campo << c.campoAlterado;
        valor << c.valorAlterado;
    }
    const double larguras[] = {60, 150, 150, 0};
    const QString titulos[] = {QStringLiteral("ITEM"), QStringLiteral("GRUPO"), QStringLiteral("CAMPO"), QStringLiteral("VALOR")};
    const QStringList* colunas[] = {&item, &grupo, &campo, &valor};
    const double passo = Banda::alturaLinha(valorEv());
    // Twelve units for the caption, one line per correction and four below, with a floor of 30
    // that keeps the box visible when the list is empty.
    const double h = std::max(30.0, 12 + passo * double(item.size()) + 4);
    double x = 0;
    for (int i = 0; i < 4; ++i) {
        const double w = larguras[i] > 0 ? larguras[i] : LarguraEvento - x;
        b.retangulo(x, y, w, h);
        b.texto(x + 2, y + 1, w - 4, 9, titulos[i], legendaEv());
        b.texto(x + 3, y + 11, w - 6, 0, colunas[i]->join(QuebraDeLinha()), valorEv(), Qt::AlignLeft | Qt::AlignTop, true);
        x += w;
    }
    b.setAltura(y + h + 2);
    return b;
}

Banda TfrmCTeDAEventoRLRetrato::sumario() const
{
    Banda b(14);
    const Fonte f = fontePontos(QStringLiteral("Arial"), 6);
    // The print time follows its caption, as on the DACTE's system line.
    b.texto(0, 2, 400, 10, QStringLiteral("DATA E HORA DA IMPRESSÃO: ") + DataHoraCompleta(QDateTime::currentDateTime()), f);
    b.texto(400, 2, LarguraEvento - 400, 10, m_config.Sistema + QStringLiteral(" - ") + m_config.Usuario, f,
            Qt::AlignRight | Qt::AlignTop);
    return b;
}

// Calls to colocar follow the order on paper. The page is A4, 210 by 297 mm, with margins taken
// from the settings.
relatorio::Documento TfrmCTeDAEventoRLRetrato::Gerar()
{
    Paginador pag(QSizeF(210, 297), TDFeReportFortes::AjustarMargem(m_config));
    const Banda bCabecalho = cabecalho();
    // The lambda holds a reference to the local heading band, so it must not be used after Gerar
    // returns; the heading is the same for any page number.
    pag.abertura = [&](int) { return QList<Banda> {bCabecalho}; };
    if (m_cte) {
        pag.colocar(documento());
        const TCTe& c = *m_cte;
        pag.colocar(pessoa(QStringLiteral("EMITENTE"), QStringLiteral("CNPJ"), c.Emit.xNome, c.Emit.CNPJ, c.Emit.enderEmit.xLgr,
                           c.Emit.enderEmit.nro, c.Emit.enderEmit.xBairro, c.Emit.enderEmit.CEP, c.Emit.enderEmit.xMun,
                           c.Emit.enderEmit.UF, c.Emit.enderEmit.fone, c.Emit.IE));
        QString nome, doc, ie, fone;
        const TEndereco* e = nullptr;
        // Finds the taker: model 67 has its own group, a named toma4 comes next, and otherwise the
        // toma03 role points to one of the four parties. The pointer refers into the CT-e, so no
        // address is copied.
        if (c.ide.modelo == 67) {
            nome = c.toma.xNome, doc = c.toma.CNPJCPF, ie = c.toma.IE, fone = c.toma.fone, e = &c.toma.enderToma;
        } else if (!c.ide.toma4.xNome.isEmpty()) {
            nome = c.ide.toma4.xNome, doc = c.ide.toma4.CNPJCPF, ie = c.ide.toma4.IE, fone = c.ide.toma4.fone, e = &c.ide.toma4.enderToma;
        } else {
            switch (c.ide.toma03.Toma) {
            case TpcteTomador::tmRemetente: nome = c.rem.xNome, doc = c.rem.CNPJCPF, ie = c.rem.IE, fone = c.rem.fone, e = &c.rem.enderReme; break;
            case TpcteTomador::tmExpedidor: nome = c.exped.xNome, doc = c.exped.CNPJCPF, ie = c.exped.IE, fone = c.exped.fone, e = &c.exped.enderExped; break;
            case TpcteTomador::tmRecebedor: nome = c.receb.xNome, doc = c.receb.CNPJCPF, ie = c.receb.IE, fone = c.receb.fone, e = &c.receb.enderReceb; break;
            case TpcteTomador::tmDestinatario: nome = c.dest.xNome, doc = c.dest.CNPJCPF, ie = c.dest.IE, fone = c.dest.fone, e = &c.dest.enderDest; break;
            case TpcteTomador::tmOutros: break;
            }
        }
        // With the role tmOutros and no name, no address was chosen; the empty one keeps the call
        // below from following a null pointer and gives a block without data.
        const TEndereco vazio;
        if (!e)
            e = &vazio;
        pag.colocar(pessoa(QStringLiteral("TOMADOR DO SERVIÇO"), QStringLiteral("CNPJ / CPF"), nome, doc, e->xLgr, e->nro, e->xBairro,
                           e->CEP, e->xMun, e->UF, fone, ie));
    }
    pag.colocar(evento());
    // A listed type needs the band for its text, the test environment for its notice; an unlisted
    // production event has neither.
    if (tipoImpresso(m_evento.InfEvento.tpEvento) || m_evento.InfEvento.tpAmb == TpcnTipoAmbiente::taHomologacao)
        pag.colocar(condicoes());
    if (m_evento.InfEvento.tpEvento == T::teCCe)
        pag.colocar(correcao());
    pag.colocar(sumario());
    return pag.terminar(QStringLiteral("Evento: ") + FormatarNumero(QStringLiteral("000,000,000"), m_evento.InfEvento.nSeqEvento));
}

} // namespace quorel::cte
