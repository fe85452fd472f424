/*
 * Writes the XML of CT-e events, such as correction letters, cancellations, EPEC and proofs of
 * delivery, and reads it back. On the way out, GerarXML settles the layout version and gives the
 * event list to the shared frame writer, with GerarDetalhe as the callback for the part that
 * depends on the event type. On the way in, LerXMLFromString adds an event to the same list, and
 * TRetEventoCTe::LerXml fills its detail record tag by tag. Both directions use kForma for the
 * CT-e's names and limits. VersaoDF must be set before the detail is written, because the EPEC
 * chooses tags by it.
 */
#include "fiscal/transport/cte/eventos.h"

#include "fiscal/core/tables/descricao_eventos.h"
#include "fiscal/core/webservices/evento_dfe.h"
#include "fiscal/transport/cte/cte.h"

namespace quorel::cte {

// Adjacent literals join with nothing between them, so the blank that ends a piece is what keeps
// two words apart. The text has no accents and must fit the 5000 characters GerarDetalhe allows
// for xCondUso.
const QString kCondicoesUsoCCeCTe = QStringLiteral(
    "A Carta de Correcao e disciplinada pelo Art. 58-B do CONVENIO/SINIEF 06/89: Fica permitida a utilizacao de "
    "carta de correcao, para regularizacao de erro ocorrido na emissao de documentos fiscais relativos a "
    "prestacao de servico de transporte, desde que o erro nao esteja relacionado com: I - as variaveis que "
    "determinam o valor do imposto tais como: base de calculo, aliquota, diferenca de preco, quantidade, valor "
    "da prestacao;II - a correcao de dados cadastrais que implique mudanca do emitente, tomador, remetente ou "
    "do destinatario;III - a data de emissao ou de saida.");

namespace {

using fiscal::detail::apenasDigitos;

const QString kInvalido = QStringLiteral("Conteúdo inválido");

// What this family describes in its own words; the rest is shared.
constexpr DescricaoEvento kProprias[] = {
    {TpcnTpEvento::teCancelamento, u"Cancelamento", u"CANCELAMENTO DO CT-e"},
    {TpcnTpEvento::tePrestDesacordo, u"Prestacao do Servico em Desacordo", u"Prestação do Serviço em Desacordo"},
    {TpcnTpEvento::teGTV, u"Informacoes da GTV", u"Informações da GTV"},
    {TpcnTpEvento::teAutCteComplementar, u"Autorizado CTe Complemetnar", u"Autorizado CTe Complementar"},
    {TpcnTpEvento::teCancCteComplementar, u"Cancelado CTe Complementar", nullptr},
    {TpcnTpEvento::teCTeSubstituicao, u"CTe de Substituicao", nullptr},
    {TpcnTpEvento::teCTeAnulacao, u"CTe de Anulacao", nullptr},
    {TpcnTpEvento::teLiberacaoEPEC, u"Liberacao de EPEC", nullptr},
    {TpcnTpEvento::teLiberacaoPrazoCanc, u"Liberacao Prazo Cancelamento", nullptr},
    {TpcnTpEvento::teAutorizadoRedespacho, u"Autorizado Redespacho", nullptr},
    {TpcnTpEvento::teautorizadoRedespIntermed, u"Autorizado Redespacho Intermediario", nullptr},
    {TpcnTpEvento::teAutorizadoSubcontratacao, u"Autorizado Subcontratacao", nullptr},
    {TpcnTpEvento::teautorizadoServMultimodal, u"Autorizado Servico Vinculado Multimodal", nullptr},
    {TpcnTpEvento::teComprEntrega, u"Comprovante de Entrega do CT-e", nullptr},
    {TpcnTpEvento::teCancComprEntrega, u"Cancelamento do Comprovante de Entrega do CT-e", nullptr},
};

// Single lookup behind both the XML text and the title, so the two come from the same row. Types
// absent from kProprias, such as teCCe and teEPEC, depend on the shared descriptions.
const DescricaoEvento* descricao(TpcnTpEvento t)
{
    return ProcurarDescricaoEvento(t, kProprias);
}

// Root names for an event and for its answer. They reach the shared reader through kForma, so a
// new root is added here and not in LerXml.
constexpr const char* kRaizesEvento[] = {"eventoCTe", "evento"};
constexpr const char* kRaizesResposta[] = {"retEnvEvento", "retEventoCTe", "retEvento"};

// The CT-e's names and limits in the event frame the transport families share.
const evento_dfe::FormaEvento<TInfEvento, TRetInfEvento> kForma {
    .raiz = u"eventoCTe",
    .ns = kNamespaceCTe,
    .chave = &TInfEvento::chCTe,
    .chaveResposta = &TRetInfEvento::chCTe,
    .tagChave = "chCTe",
    .chaveInvalida = u"Chave de CTe inválida",
    .autor = &TInfEvento::CNPJ,
    .digitosDoAutor = [](const TInfEvento& e) { return apenasDigitos(e.CNPJ); },
    .maxDhEvento = 27,
    .descricaoDhFuso = u"Data de emissão",
    .tipo = StrToTpEventoCTe,
    .raizesEvento = kRaizesEvento,
    .raizesResposta = kRaizesResposta,
    .respostaComAplicacaoEOrgao = false,
};

} // namespace

// ---- The event -----------------------------------------------------------------------------------

int TInfEvento::cOrgao() const
{
    // The authority is resolved in two ways. An EPEC derives it from the state in the key and
    // ignores m_cOrgao; other events take m_cOrgao when it is set, with 0 meaning unset, and
    // otherwise the key's state. With a key of state 35 and m_cOrgao at 0, an EPEC gives 43 and a
    // cancellation gives 35.
    const int uf = evento_dfe::UFDaChave(chCTe);
    if (tpEvento == TpcnTpEvento::teEPEC) {
        // An EPEC goes to the contingency authoriser of the issuing state.
        switch (uf) {
        // A code of 0 is grouped with these states, so an EPEC whose key gives no state still goes
        // to 35.
        case 0:
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
        case 16:
        case 17:
        case 21:
        case 22:
        case 23:
        case 24:
        case 25:
        case 27:
        case 28:
        case 29:
        case 31:
        case 32:
        case 33:
        case 41:
        case 42:
        case 43:
        case 52:
        case 53:
            return 35;
        // No state is sent to itself: 35 is in this list and goes to 43, while 43 is in the list
        // above and goes to 35. Keep that true when moving a state between the lists.
        case 26:
        case 35:
        case 50:
        case 51: return 43;
        // An unlisted code returns 0 straight away; the fallback to m_cOrgao below is not reached
        // for an EPEC.
        default: return 0;
        }
    }
    return m_cOrgao != 0 ? m_cOrgao : uf;
}

QString TInfEvento::DescEvento() const
{
    // GerarDetalhe writes this text under exact lengths for several types. "Cancelamento" has 12
    // characters and its field is limited to 12 and 12, so rewording a row of kProprias means
    // changing the limits too.
    return TextoDescricaoEvento(descricao(tpEvento));
}

QString TInfEvento::DescricaoTipoEvento(TpcnTpEvento tpEvento)
{
    return TituloDescricaoEvento(descricao(tpEvento));
}

// ---- The writer ----------------------------------------------------------------------------------

void TEventoCTe::wDataHoraZona(QAnyStringView id, QAnyStringView tag, const QDateTime& valor, const QString& uf,
                               QAnyStringView descricao, qint16 min, qint16 max)
{
    // An invalid date becomes midnight of 30/12/1899, so the mandatory field still gets a complete
    // date. The offset depends on the state passed in uf; a date, time and offset such as
    // 2020-01-31T10:00:00-03:00 take 25 characters, the length the callers ask for.
    const QDateTime dt = valor.isValid() ? valor : QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    Gerador.wCampo(tcStr, id, tag, min, max, 1, DataHoraComFuso(dt, uf), descricao);
}

// A blank registration gives an empty IE element if mandatory and nothing if optional, and in both
// cases returns before validation, so a blank one raises no alert here.
void TEventoCTe::wIE(QAnyStringView id, const QString& ie, const QString& uf, bool validar, bool obrigatorio)
{
    if (ie.trimmed().isEmpty()) {
        if (obrigatorio) Gerador.wCampo(tcStr, id, u"IE", 0, 14, 1, QString(), u"Inscrição Estadual");
        return;
    }
    // ISENTO in any letter case is written as typed, because taking its digits would leave an
    // empty string. Other values lose their punctuation.
    const QString valor = ie.trimmed().compare(u"ISENTO", Qt::CaseInsensitive) == 0 ? ie : apenasDigitos(ie);
    Gerador.wCampo(tcStr, id, u"IE", 0, 14, obrigatorio ? 1 : 0, valor, u"Inscrição Estadual");
    // Validation sees the registration as typed, not the digits just written, and needs the state
    // it belongs to. The alert comes after the field, so the value stays in the XML either way.
    if (validar && !auxiliar::ValidarIE(ie, uf)) Gerador.wAlerta(id, u"IE", u"Inscrição Estadual", kInvalido);
}

// Entry point of the writer. It sets VersaoDF from the Versao text, which the detail methods rely
// on later, so they should not be called before it.
bool TEventoCTe::GerarXML()
{
    bool ok = false;
    VersaoDF = StrToVersaoCTe(ok, Versao);
    // An unrecognised version is treated as 2.00 for choosing tags and digits, but the Versao text
    // itself goes on to the frame writer unchanged.
    if (!ok) VersaoDF = TVersaoCTe::ve200;
    // Layout 4.00 counts the sequence with three digits, in the identifier as in nSeqEvento; from
    // 3.00 on the date carries its offset.
    const int digitosSeq = VersaoDF == TVersaoCTe::ve400 ? 3 : 2;
    // With sequence 1, the three-digit layout gives 001 and the others 01. The flag after it turns
    // on the date offset for layouts other than 2.00.
    return evento_dfe::EscreverEvento<EventoCTeException>(Gerador, Evento, Versao, kForma, digitosSeq,
                                                          VersaoDF != TVersaoCTe::ve200,
                                                          [this](const TInfEvento& e) { GerarDetalhe(e); });
}

// Writes the one group that belongs to the event's type, with descEvento first. A type without a
// case adds no detail, so supporting a new one takes a branch here, a description, and its fields
// in LerXml.
void TEventoCTe::GerarDetalhe(const TInfEvento& e)
{
    TGerador& g = Gerador;
    const TDetEvento& d = e.detEvento;
    switch (e.tpEvento) {
    case TpcnTpEvento::teCCe:
        g.wGrupo(u"evCCeCTe");
        g.wCampo(tcStr, u"EP02", u"descEvento", 17, 17, 1, e.DescEvento());
        // One infCorrecao per changed field. The item number is optional, as it matters just when
        // the corrected field sits in a repeated group.
        for (qsizetype i = 0; i < d.infCorrecao.Count(); ++i) {
            const auto& c = d.infCorrecao[i];
            g.wGrupo(u"infCorrecao");
            g.wCampo(tcStr, u"EP04", u"grupoAlterado", 1, 20, 1, c.grupoAlterado);
            g.wCampo(tcStr, u"EP05", u"campoAlterado", 1, 20, 1, c.campoAlterado);
            g.wCampo(tcStr, u"EP06", u"valorAlterado", 1, 500, 1, c.valorAlterado);
            g.wCampo(tcInt, u"EP07", u"nroItemAlterado", 2, 2, 0, c.nroItemAlterado);
            g.wGrupo(u"/infCorrecao");
        }
        // The conditions of use come after the corrections and are mandatory, so they are written
        // even when the list is empty.
        g.wCampo(tcStr, u"EP08", u"xCondUso", 1, 5000, 1, d.xCondUso());
        g.wGrupo(u"/evCCeCTe");
        break;
    case TpcnTpEvento::teCancelamento:
        g.wGrupo(u"evCancCTe");
        g.wCampo(tcStr, u"EP02", u"descEvento", 12, 12, 1, e.DescEvento());
        g.wCampo(tcStr, u"EP03", u"nProt", 15, 15, 1, d.nProt);
        g.wCampo(tcStr, u"EP04", u"xJust", 15, 255, 1, d.xJust);
        g.wGrupo(u"/evCancCTe");
        break;
    case TpcnTpEvento::teEPEC: GerarEPEC(e); break;
    case TpcnTpEvento::teMultiModal:
        g.wGrupo(u"evRegMultimodal");
        g.wCampo(tcStr, u"EP02", u"descEvento", 19, 19, 1, e.DescEvento());
        g.wCampo(tcStr, u"EP03", u"xRegistro", 15, 1000, 1, d.xRegistro);
        g.wCampo(tcStr, u"EP04", u"nDoc", 1, 43, 0, d.nDoc);
        g.wGrupo(u"/evRegMultimodal");
        break;
    case TpcnTpEvento::tePrestDesacordo:
        g.wGrupo(u"evPrestDesacordo");
        g.wCampo(tcStr, u"EP02", u"descEvento", 33, 33, 1, e.DescEvento());
        // The indicator is a constant: the event type itself states the disagreement, and the
        // detail record has no say in it.
        g.wCampo(tcStr, u"EP03", u"indDesacordoOper", 1, 1, 1, u"1");
        g.wCampo(tcStr, u"EP04", u"xObs", 15, 255, 1, d.xOBS);
        g.wGrupo(u"/evPrestDesacordo");
        break;
    case TpcnTpEvento::teGTV: GerarGTV(d); break;
    case TpcnTpEvento::teComprEntrega: GerarCE(d); break;
    case TpcnTpEvento::teCancComprEntrega:
        g.wGrupo(u"evCancCECTe");
        // The range goes up to 46 because the description "Cancelamento do Comprovante de Entrega
        // do CT-e" has exactly 46 characters.
        g.wCampo(tcStr, u"IP02", u"descEvento", 12, 46, 1, e.DescEvento());
        g.wCampo(tcStr, u"IP03", u"nProt", 15, 15, 1, d.nProt);
        g.wCampo(tcStr, u"IP04", u"nProtCE", 15, 15, 1, d.nProtCE);
        g.wGrupo(u"/evCancCECTe");
        break;
    default: break;
    }
}

// Writes the summary that stands in for the CT-e until it is authorised: values, taker, modal and
// route. Layout 2.00 differs from later ones in the name of the taker group and in the two closing
// fields.
void TEventoCTe::GerarEPEC(const TInfEvento& e)
{
    TGerador& g = Gerador;
    const TDetEvento& d = e.detEvento;
    const bool v3 = VersaoDF != TVersaoCTe::ve200;
    g.wGrupo(u"evEPECCTe");
    g.wCampo(tcStr, u"EP02", u"descEvento", 4, 4, 1, e.DescEvento());
    g.wCampo(tcStr, u"EP04", u"xJust", 15, 255, 1, d.xJust);
    g.wCampo(tcDe2, u"EP05", u"vICMS", 1, 15, 1, d.vICMS, u"Valor do ICMS");
    g.wCampo(tcDe2, u"EP05", u"vICMSST", 1, 15, 0, d.vICMSST, u"Valor do ICMS");
    g.wCampo(tcDe2, u"EP06", u"vTPrest", 1, 15, 1, d.vTPrest, u"Valor total da prestação do serviço");
    g.wCampo(tcDe2, u"EP07", u"vCarga", 1, 15, 1, d.vCarga, u"Valor total da mercadoria");
    // The name is kept in a variable because the group is closed much further down; opening and
    // closing tags must both be toma04 in 2.00 and toma4 afterwards.
    const QString grupo = v3 ? QStringLiteral("toma4") : QStringLiteral("toma04");
    g.wGrupo(grupo);
    g.wCampo(tcStr, u"EP09", u"toma", 1, 1, 1, TpTomadorToStr(d.toma), u"Tomador do Serviço");
    g.wCampo(tcStr, u"EP10", u"UF", 2, 2, 1, d.UF, u"Sigla da UF");
    if (!ValidarUF(d.UF)) g.wAlerta(u"EP10", u"UF", u"Sigla da UF", kInvalido);
    g.wCampoCNPJCPF(u"EP11", u"EP12", apenasDigitos(d.CNPJCPF));
    // A blank registration is left out without an alert. A filled one is validated whatever Opcoes
    // says, unlike in GerarGTV, where wIE receives the option.
    if (!d.IE.trimmed().isEmpty()) {
        const QString ie = d.IE.trimmed().compare(u"ISENTO", Qt::CaseInsensitive) == 0 ? d.IE : apenasDigitos(d.IE);
        g.wCampo(tcStr, u"EP13", u"IE", 0, 14, 0, ie, u"Inscrição Estadual");
        if (!auxiliar::ValidarIE(d.IE, d.UF)) g.wAlerta(u"EP13", u"IE", u"Inscrição Estadual", kInvalido);
    }
    g.wGrupo(QString(u'/' + grupo));
    g.wCampo(tcStr, u"EP14", u"modal", 2, 2, 1, TpModalToStr(d.modal), u"Tipo de Modal");
    g.wCampo(tcStr, u"EP15", u"UFIni", 2, 2, 1, d.UFIni, u"Sigla da UF");
    if (!ValidarUF(d.UFIni)) g.wAlerta(u"EP15", u"UFIni", u"Sigla da UF", kInvalido);
    g.wCampo(tcStr, u"EP16", u"UFFim", 2, 2, 1, d.UFFim, u"Sigla da UF");
    if (!ValidarUF(d.UFFim)) g.wAlerta(u"EP16", u"UFFim", u"Sigla da UF", kInvalido);
    // These two fields exist from 3.00 on. The CT-e type is fixed at 0, and the issue time takes
    // its offset from d.UF, the state written in the taker group.
    if (v3) {
        g.wCampo(tcStr, u"EP17", u"tpCTe", 1, 1, 1, u"0", u"Tipo do Conhecimento");
        wDataHoraZona(u"EP18", u"dhEmi", d.dhEmi, d.UF, u"Data de emissão", 25, 25);
    }
    g.wGrupo(u"/evEPECCTe");
}

void TEventoCTe::GerarGTV(const TDetEvento& d)
{
    TGerador& g = Gerador;
    g.wGrupo(u"evGTV");
    // The text is a literal because this method receives the detail record, not the event that
    // could supply DescEvento. It repeats the teGTV row of kProprias, 18 characters long, so both
    // must change together; GerarCE does the same.
    g.wCampo(tcStr, u"EP02", u"descEvento", 18, 18, 1, QStringLiteral("Informacoes da GTV"));
    for (qsizetype i = 0; i < d.infGTV.Count(); ++i) {
        const TInfGTVCollectionItem& t = d.infGTV[i];
        g.wGrupo(u"infGTV");
        g.wCampo(tcStr, u"EP04", u"nDoc", 20, 20, 1, t.nDoc);
        g.wCampo(tcStr, u"EP05", u"id", 20, 20, 1, t.id);
        g.wCampo(tcStr, u"EP06", u"serie", 3, 3, 0, t.serie);
        g.wCampo(tcStr, u"EP07", u"subserie", 3, 3, 0, t.subserie);
        g.wCampo(tcDat, u"EP08", u"dEmi", 10, 10, 1, t.dEmi.date());
        g.wCampo(tcInt, u"EP09", u"nDV", 1, 1, 1, t.nDV);
        g.wCampo(tcDe4, u"EP10", u"qCarga", 1, 15, 1, t.qCarga);
        for (qsizetype k = 0; k < t.infEspecie.Count(); ++k) {
            g.wGrupo(u"infEspecie");
            g.wCampo(tcStr, u"EP12", u"tpEspecie", 1, 1, 1, TEspecieToStr(t.infEspecie[k].tpEspecie));
            g.wCampo(tcDe2, u"EP13", u"vEspecie", 1, 15, 0, t.infEspecie[k].vEspecie);
            g.wGrupo(u"/infEspecie");
        }
        // Sender and recipient have the same fields under different numbers, so one lambda writes
        // both and builds the closing tag from the group name. A blank registration is simply
        // omitted.
        auto parte = [&](const char16_t* grupo, const TInfRemDest& p, const char16_t* idCnpj, const char16_t* idCpf,
                         const char16_t* idIE, const char16_t* idUF, const char16_t* idNome) {
            g.wGrupo(grupo);
            g.wCampoCNPJCPF(idCnpj, idCpf, apenasDigitos(p.CNPJCPF));
            wIE(idIE, p.IE, p.UF, Opcoes.ValidarInscricoes, false);
            g.wCampo(tcStr, idUF, u"UF", 2, 2, 1, p.UF, u"Sigla da UF");
            g.wCampo(tcStr, idNome, u"xNome", 2, 60, 1, p.xNome, u"Razão Social ou Nome");
            g.wGrupo(QString(u'/' + QString::fromUtf16(grupo)));
        };
        parte(u"rem", t.rem, u"EP15", u"EP16", u"EP17", u"EP18", u"EP19");
        parte(u"dest", t.dest, u"EP21", u"EP22", u"EP23", u"EP24", u"EP25");
        // The vehicle data must stay after the recipient: LerXml finds this UF by looking past the
        // closing dest tag.
        g.wCampo(tcStr, u"EP26", u"placa", 7, 7, 0, t.placa, u"Placa do Veículo");
        g.wCampo(tcStr, u"EP27", u"UF", 2, 2, 0, t.UF, u"Sigla da UF");
        g.wCampo(tcStr, u"EP28", u"RNTRC", 6, 8, 0, t.RNTRC, u"Registro Nacional de Transportadores Rodoviários de Carga");
        g.wGrupo(u"/infGTV");
    }
    g.wGrupo(u"/evGTV");
}

// Writes the proof of delivery. The element order is the order of the calls, not of the
// identifiers: EP05 is written before EP04. d.UF does not appear in the group but sets the offset
// of both times, so it has to be filled.
void TEventoCTe::GerarCE(const TDetEvento& d)
{
    TGerador& g = Gerador;
    g.wGrupo(u"evCECTe");
    g.wCampo(tcStr, u"EP02", u"descEvento", 30, 30, 1, QStringLiteral("Comprovante de Entrega do CT-e"));
    g.wCampo(tcStr, u"EP03", u"nProt", 15, 15, 1, d.nProt);
    wDataHoraZona(u"EP05", u"dhEntrega", d.dhEntrega, d.UF, u"Data de emissão", 25, 25);
    g.wCampo(tcStr, u"EP04", u"nDoc", 2, 20, 1, d.nDoc);
    g.wCampo(tcStr, u"EP06", u"xNome", 2, 60, 1, d.xNome);
    g.wCampo(tcDe6, u"EP07", u"latitude", 1, 10, 0, d.latitude);
    g.wCampo(tcDe6, u"EP08", u"longitude", 1, 11, 0, d.longitude);
    g.wCampo(tcStr, u"EP09", u"hashEntrega", 28, 28, 1, d.hashEntrega);
    wDataHoraZona(u"EP10", u"dhHashEntrega", d.dhHashEntrega, d.UF, u"Data de emissão", 25, 25);
    for (qsizetype i = 0; i < d.infEntrega.Count(); ++i) {
        g.wGrupo(u"infEntrega");
        g.wCampo(tcStr, u"EP12", u"chNFe", 44, 44, 1, d.infEntrega[i].chNFe);
        g.wGrupo(u"/infEntrega");
    }
    g.wGrupo(u"/evCECTe");
}

// A correction letter is named after the lot, the others after the key of the first event. For key
// K a cancellation gives K-can-eve.xml, and with an empty list just -can-eve.xml. Types outside
// these three throw, so callers must not ask for their names.
QString TEventoCTe::ObterNomeArquivo(TpcnTpEvento tpEvento) const
{
    const QString chave = Evento.Count() > 0 ? Evento[0].InfEvento.chCTe : QString();
    switch (tpEvento) {
    case TpcnTpEvento::teCCe: return QString::number(idLote) + QStringLiteral("-cce.xml");
    case TpcnTpEvento::teCancelamento: return chave + QStringLiteral("-can-eve.xml");
    case TpcnTpEvento::teEPEC: return chave + QStringLiteral("-ped-epec.xml");
    default: throw EventoCTeException(QStringLiteral("Obter nome do arquivo de Evento não Implementado!"));
    }
}

// ---- Reading back --------------------------------------------------------------------------------

bool TEventoCTe::LerXML(const QString& CaminhoArquivo)
{
    return LerXMLFromString(evento_dfe::TextoDoArquivo<EventoCTeException>(CaminhoArquivo));
}

bool TEventoCTe::LerXMLFromString(const QString& AXML)
{
    // The text is kept in XML, and the event is added to the list without clearing it, so reading
    // two texts leaves both events in Evento.
    XML = AXML;
    // The next statement takes the last item as the one just read. It therefore needs this call to
    // have added an item whatever the result, as Count() - 1 would be -1 on an empty list.
    const bool ok = evento_dfe::AcrescentarEventoLido<TRetEventoCTe>(Evento, AXML);
    // A correction letter read back always carries the fixed conditions of use.
    TDetEvento& d = Evento[Evento.Count() - 1].InfEvento.detEvento;
    d.setxCondUso(d.xCondUso());
    return ok;
}

bool TRetEventoCTe::LerXml()
{
    // The shared reader handles the frame and this lambda the detail. One flat pass covers all
    // event types, so a tag belonging to another type is looked up as well. Single fields are read
    // before the loops that select inner groups.
    return evento_dfe::LerEvento(*this, kForma, [this](TDetEvento& d, const leitura::Campos& c) {
        bool ok = false;
        d.descEvento = c.texto("descEvento");
        d.nProt = c.texto("nProt");
        d.xJust = c.texto("xJust");
        d.vICMS = c.moeda("vICMS");
        d.vICMSST = c.moeda("vICMSST");
        d.vTPrest = c.moeda("vTPrest");
        d.vCarga = c.moeda("vCarga");
        d.toma = StrToTpTomador(ok, c.texto("toma"));
        d.UF = c.texto("UF");
        d.CNPJCPF = Leitor.rCampoCNPJCPF();
        d.IE = c.texto("IE");
        d.modal = StrToTpModal(ok, c.texto("modal"));
        d.UFIni = c.texto("UFIni");
        d.UFFim = c.texto("UFFim");
        d.xOBS = c.texto("xOBS");
        d.dhEntrega = c.dataHoraFuso("dhEntrega");
        d.nDoc = c.texto("nDoc");
        d.xNome = c.texto("xNome");
        d.latitude = c.decimal("latitude", tcDe6);
        d.longitude = c.decimal("longitude", tcDe6);
        d.hashEntrega = c.texto("hashEntrega");
        d.dhHashEntrega = c.dataHoraFuso("dhHashEntrega");
        d.nProtCE = c.texto("nProtCE");
        // Kept too, so an event read back is written again as it was.
        d.xRegistro = c.texto("xRegistro");
        d.dhEmi = c.dataHoraFuso("dhEmi");
        // Items are numbered from 1 and the loop ends at the first empty result: with two
        // corrections, n = 3 stops it. New() runs after the test, so no blank record is added at
        // the end.
        for (int n = 1; !Leitor.rExtrai(4, QStringLiteral("infCorrecao"), {}, n).isEmpty(); ++n) {
            auto& k = d.infCorrecao.New();
            k.grupoAlterado = c.texto("grupoAlterado");
            k.campoAlterado = c.texto("campoAlterado");
            k.valorAlterado = c.texto("valorAlterado");
            k.nroItemAlterado = c.inteiro("nroItemAlterado");
        }
        for (int n = 1; !Leitor.rExtrai(4, QStringLiteral("infGTV"), {}, n).isEmpty(); ++n) {
            auto& t = d.infGTV.New();
            t.nDoc = c.texto("nDoc");
            t.id = c.texto("id");
            t.serie = c.texto("serie");
            t.subserie = c.texto("subserie");
            t.dEmi = c.dataDia("dEmi");
            t.nDV = c.inteiro("nDV");
            // Four decimals, matching what GerarGTV writes; the default used for money fields
            // would not state that precision.
            t.qCarga = c.moeda("qCarga", tcDe4);
            // The vehicle's plate, state and RNTRC follow the parties.
            {
                QString resto = Leitor.Grupo;
                // UF also occurs inside rem and dest, so the search starts at the last closing
                // dest tag. In "<UF>SP</UF></dest><UF>RJ</UF>" the vehicle's state is RJ. This
                // must happen before the extractions below select an inner group.
                const qsizetype fimDest = resto.lastIndexOf(u"</dest>");
                // A second reader works on the cut text, so Leitor keeps the whole infGTV group
                // for the species and parties read afterwards.
                TLeitor depois;
                depois.Grupo = fimDest >= 0 ? resto.mid(fimDest) : resto;
                t.placa = depois.rCampo(tcStr, QStringLiteral("placa")).toString();
                // Without a recipient the text is not cut, and the first UF found could be the
                // sender's, so the field is left alone. Plate and RNTRC have no such namesake in
                // the parties and are read either way.
                if (fimDest >= 0) t.UF = depois.rCampo(tcStr, QStringLiteral("UF")).toString();
                t.RNTRC = depois.rCampo(tcStr, QStringLiteral("RNTRC")).toString();
            }
            for (int k = 1; !Leitor.rExtrai(5, QStringLiteral("infEspecie"), {}, k).isEmpty(); ++k) {
                auto& esp = t.infEspecie.New();
                esp.tpEspecie = StrToTEspecie(ok, c.texto("tpEspecie"));
                esp.vEspecie = c.moeda("vEspecie");
            }
            auto parte = [&](const char* grupo, TInfRemDest& p) {
                // An absent party returns before any assignment, so its record keeps its initial
                // values instead of picking up tags from another group.
                if (Leitor.rExtrai(5, QString::fromLatin1(grupo)).isEmpty()) return;
                p.CNPJCPF = Leitor.rCampoCNPJCPF();
                p.IE = c.texto("IE");
                p.UF = c.texto("UF");
                p.xNome = c.texto("xNome");
            };
            parte("rem", t.rem);
            parte("dest", t.dest);
        }
        // Each delivery group holds one NF-e key, so a record is created and filled in a single
        // step, in document order.
        for (int n = 1; !Leitor.rExtrai(4, QStringLiteral("infEntrega"), {}, n).isEmpty(); ++n)
            d.infEntrega.New().chNFe = c.texto("chNFe");
    });
}

} // namespace quorel::cte
