/*
 * Builds the XML batch of fiscal events (correction letters, cancellations, manifestations and
 * others) and reads events and their replies back. GerarXML wraps the batch, GerarEvento writes
 * the head common to the types and GerarDetalhe adds the fields of one type; problems gather as
 * alerts in the shared Gerador, whose text is complete even when the result is false. Reading goes
 * the other way: LerXml fills a TRetEventoNFe from an event, a reply or both, and LerXMLFromString
 * copies that into a new batch item, which can then be written again.
 */
#include "fiscal/nfe/messages/evento.h"

#include "fiscal/core/tables/chave.h"
#include "fiscal/core/datahora_fuso.h"
#include "fiscal/core/tables/estados.h"
#include "fiscal/core/fiscalutil.h"
#include "fiscal/core/texto_fixo.h"
#include "fiscal/core/xml/leitor_campos.h"
#include "fiscal/nfe/document/nfew_comum.h"

#include <QFile>

namespace quorel {

using leitura::Campos;
using nfew_detalhe::kNamespaceNFe;
using nfew_detalhe::somenteDigitos;

// Default that setxCondUso puts in place of an empty text. The wording goes into the XML as it
// stands, so even a small edit changes what the correction letter declares.
const QString kCondicoesUsoCCe = QStringLiteral(
    "A Carta de Correcao e disciplinada pelo paragrafo 1o-A do art. 7o do Convenio S/N, de 15 de dezembro de "
    "1970 e pode ser utilizada para regularizacao de erro ocorrido na emissao de documento fiscal, desde que o "
    "erro nao esteja relacionado com: I - as variaveis que determinam o valor do imposto tais como: base de "
    "calculo, aliquota, diferenca de preco, quantidade, valor da operacao ou da prestacao; II - a correcao de "
    "dados cadastrais que implique mudanca do remetente ou do destinatario; III - a data de emissao ou de saida.");

// Written by GerarDetalhe for teAtorInteressadoNFe when tpAutorizacao is taPermite. That branch
// takes this constant and not the xCondUso of the detail, which may hold the correction letter's
// terms.
const QString kCondicoesUsoAtorInteressado = QStringLiteral(
    "O emitente ou destinatário da NF-e, declara que permite o transportador declarado no campo CNPJ/CPF deste "
    "evento a autorizar os transportadores subcontratados ou redespachados a terem acesso ao download da NF-e");

namespace {

// One row per event type, found by tipo. Two texts are kept because the XML wants the plain
// spelling while the printed form may differ in case, accents or wording.
struct DescricaoEvento {
    TpcnTpEvento tipo;
    const char16_t* desc; // written into descEvento
    const char16_t* impressa; // printed; null when the same as desc
};

using enum TpcnTpEvento;
// Several types share one text, as teEPEC and teEPECNFe do, so a description can't be turned back
// into a type. A type with no row gets an empty descEvento and prints as "Não Definido"; a new
// event type needs a row here as well as its case in GerarDetalhe.
constexpr DescricaoEvento kDescricoes[] = {
    {teCCe, u"Carta de Correcao", u"CARTA DE CORREÇÃO ELETRÔNICA"},
    {teCancelamento, u"Cancelamento", u"CANCELAMENTO DE NF-e"},
    {teManifDestConfirmacao, u"Confirmacao da Operacao", u"CONFIRMAÇÃO DA OPERAÇÃO"},
    {teManifDestCiencia, u"Ciencia da Operacao", u"CIÊNCIA DA OPERAÇÃO"},
    {teManifDestDesconhecimento, u"Desconhecimento da Operacao", u"DESCONHECIMENTO DA OPERAÇÃO"},
    {teManifDestOperNaoRealizada, u"Operacao nao Realizada", u"OPERAÇÃO NÃO REALIZADA"},
    {teEncerramento, u"Encerramento", u"ENCERRAMENTO"},
    {teEPEC, u"EPEC", u"EPEC"},
    {teEPECNFe, u"EPEC", u"EPEC"},
    {teInclusaoCondutor, u"Inclusao Condutor", u"INCLUSAO CONDUTOR"},
    {teMultiModal, u"Registro Multimodal", u"REGISTRO MULTIMODAL"},
    {teRegistroPassagem, u"Registro de Passagem", u"REGISTRO DE PASSAGEM"},
    {teRegistroPassagemBRId, u"Registro de Passagem BRId", u"REGISTRO DE PASSAGEM BRId"},
    {teRegistroCTe, u"CT-e Autorizado para NF-e", nullptr},
    {teRegistroPassagemNFeCancelado, u"Registro de Passagem para NF-e Cancelado", nullptr},
    {teRegistroPassagemNFeRFID, u"Registro de Passagem para NF-e RFID", nullptr},
    {teCTeCancelado, u"CT-e Cancelado", nullptr},
    {teMDFeCancelado, u"MDF-e Cancelado", nullptr},
    {teMDFeCancelado2, u"MDF-e Cancelado", nullptr},
    {teVistoriaSuframa, u"Vistoria SUFRAMA", nullptr},
    {tePedProrrog1, u"Pedido de Prorrogacao", nullptr},
    {tePedProrrog2, u"Pedido de Prorrogacao", nullptr},
    {teCanPedProrrog1, u"Cancelamento de Pedido de Prorrogacao", nullptr},
    {teCanPedProrrog2, u"Cancelamento de Pedido de Prorrogacao", nullptr},
    {teEventoFiscoPP1, u"Evento Fisco", nullptr},
    {teEventoFiscoPP2, u"Evento Fisco", nullptr},
    {teEventoFiscoCPP1, u"Evento Fisco", nullptr},
    {teEventoFiscoCPP2, u"Evento Fisco", nullptr},
    {teRegistroPassagemNFe, u"Registro de Passagem NF-e", u"REGISTRO DE PASSAGEM NF-e"},
    {teConfInternalizacao, u"Confirmacao de Internalizacao da Mercadoria na SUFRAMA", nullptr},
    {teCTeAutorizado, u"CT-e Autorizado", nullptr},
    {teMDFeAutorizado, u"MDF-e Autorizado", nullptr},
    {teMDFeAutorizado2, u"MDF-e Autorizado", nullptr},
    {teCancSubst, u"Cancelamento por substituicao", nullptr},
    {teComprEntrega, u"Comprovante de Entrega do CT-e", nullptr},
    {teComprEntregaNFe, u"Comprovante de Entrega da NF-e", nullptr},
    {teCancComprEntregaNFe, u"Cancelamento Comprovante de Entrega da NF-e", nullptr},
    {teAtorInteressadoNFe, u"Ator interessado na NF-e", nullptr},
};

// Linear search that gives the first matching row, or null when there is none; both callers test
// for null. The pointer goes into the static table, so it stays valid and must not be freed.
const DescricaoEvento* descricao(TpcnTpEvento t)
{
    for (const auto& d : kDescricoes)
        if (d.tipo == t) return &d;
    return nullptr;
}

// The four manifestations by the recipient. GerarEvento uses this to keep their 14-digit author
// whole, whatever the series of the key.
bool ehManifestacao(TpcnTpEvento t)
{
    return t == teManifDestConfirmacao || t == teManifDestCiencia || t == teManifDestDesconhecimento
        || t == teManifDestOperNaoRealizada;
}

TpcnTpEvento tipoEvento(const QString& codigo)
{
    bool ok = false;
    // The ok flag is dropped, so an unknown code isn't reported here: the caller just gets
    // whatever type the conversion returned.
    return StrToTpEventoNFe(ok, codigo);
}

// Date-time with the offset of the state of a body's code.
QString dataHoraComFuso(const QDateTime& dt, int cOrgao)
{
    return DataHoraComFuso(dt, CodigoParaUF(cOrgao));
}

} // namespace

// ---- Model -----------------------------------------------------------------------------------

void TDetEvento::setxCondUso(const QString& valor)
{
    // An empty value selects the correction letter's terms, whatever the event type. LerXml passes
    // an absent xCondUso through here, so other events carry that text too; it does no harm to
    // their XML, since only the teCCe case writes this field.
    m_xCondUso = valor.isEmpty() ? kCondicoesUsoCCe : valor;
}

// The body set explicitly wins; zero means "not set" and falls back to the state code that opens
// the access key, so a key starting with 35 gives 35. The result is 0 when neither source is
// usable.
int TInfEvento::cOrgao() const
{
    if (m_cOrgao != 0) return m_cOrgao;
    bool ok = false;
    const int uf = chNFe.left(2).toInt(&ok);
    // toInt alone would accept "+5" or a one-digit key, hence the tests on both characters. The
    // size test has to come before the indexing, which needs two characters to exist.
    return ok && chNFe.size() >= 2 && chNFe[0].isDigit() && chNFe[1].isDigit() ? uf : 0;
}

QString TInfEvento::DescEvento() const
{
    const DescricaoEvento* d = descricao(tpEvento);
    return d ? QString::fromUtf16(d->desc) : QString();
}

QString TInfEvento::TipoEvento() const { return TpEventoToStr(tpEvento); }

// Name for people, not for the XML. teCancelamento gives its own printed text "CANCELAMENTO DE
// NF-e", while teVistoriaSuframa has a null one and falls back to "Vistoria SUFRAMA".
QString TInfEvento::DescricaoTipoEvento(TpcnTpEvento tpEvento)
{
    const DescricaoEvento* d = descricao(tpEvento);
    if (!d) return QStringLiteral("Não Definido");
    return QString::fromUtf16(d->impressa ? d->impressa : d->desc);
}

// ---- Request writer --------------------------------------------------------------------------

bool TEventoNFe::GerarXML()
{
    // Both the text and the alerts are emptied first, so the same object can write again without
    // appending to the former batch or failing on its old alerts.
    Gerador.ArquivoFormatoXML.clear();
    Gerador.ListaDeAlertas.clear();
    const QString ns = QStringLiteral("xmlns=\"") + kNamespaceNFe + u'"';
    const QString versao = QStringLiteral("versao=\"") + Versao + u'"';
    Gerador.wGrupo(QString(QStringLiteral("envEvento ") + ns + u' ' + versao));
    Gerador.wCampo(tcInt64, u"HP03", u"idLote", 1, 15, 1, idLote, u"Numero do Lote");
    for (qsizetype i = 0; i < Evento.Count(); ++i)
        GerarEvento(Evento[i]);
    Gerador.wGrupo(u"/envEvento");
    // False means that at least one alert was raised, not that nothing was written:
    // ArquivoFormatoXML holds the batch either way, so callers must look at the result before
    // sending it.
    return Gerador.ListaDeAlertas.isEmpty();
}

// Writes one event and, as a side effect, stores the new Id in the item, replacing one read or set
// earlier. That's why the item is taken by non-const reference.
void TEventoNFe::GerarEvento(TInfEventoCollectionItem& item)
{
    TInfEvento& e = item.InfEvento;
    TGerador& g = Gerador;
    const QString chave = somenteDigitos(e.chNFe);
    // The Id is "ID", the six-digit type code, the 44 digits of the key and the sequence padded to
    // two digits: 2 + 6 + 44 + 2 = 54. Sequence 1 becomes "01".
    e.id = QStringLiteral("ID") + e.TipoEvento() + chave + QString::number(e.nSeqEvento).rightJustified(2, u'0');

    g.wGrupo(QString(QStringLiteral("evento xmlns=\"") + kNamespaceNFe + QStringLiteral("\" versao=\"") + Versao + u'"'));
    g.wGrupo(QString(QStringLiteral("infEvento Id=\"") + e.id + u'"'));
    // Padding doesn't shorten, so a sequence of 100 gives 55 characters. A key with missing digits
    // or a type without a code also misses 54 and ends up as this alert.
    if (e.id.size() != 54) g.wAlerta(u"HP07", u"ID", u"", u"ID de Evento inválido");

    g.wCampo(tcInt, u"HP08", u"cOrgao", 1, 2, 1, e.cOrgao());
    g.wCampo(tcStr, u"HP09", u"tpAmb", 1, 1, 1, TpAmbToStr(e.tpAmb), u"Identificação do Ambiente");

    // The author: an issuer with a CPF writes it in the CNPJ positions of the key, under the
    // series kept for natural persons; the recipient's manifestations always carry the CNPJ.
    QString autor = somenteDigitos(e.CNPJ);
    // With no author given, the issuer is taken from the key: two digits of state and four of year
    // and month come first, so its 14 digits start at index 6. A key that isn't 44 digits long is
    // left to ExtrairCNPJCPFChaveAcesso.
    if (autor.isEmpty()) {
        // The issuer positions of the key, all 14 digits: whether they hold a CPF is decided
        // below, by the event type as well as the series.
        autor = chave.size() == 44 ? chave.mid(6, 14) : ExtrairCNPJCPFChaveAcesso(e.chNFe);
    }
    if (autor.size() == 14 && !ehManifestacao(e.tpEvento)) {
        const int serie = ExtrairSerieChaveAcesso(e.chNFe);
        // In series 910 to 969 the 14 issuer positions hold an 11-digit CPF behind three filler
        // digits. Dropping those three leaves 11 characters, which sends the author to the CPF
        // branch below.
        if (serie >= 910 && serie <= 969) autor = autor.mid(3);
    }
    // The length alone now picks the tag, CNPJ for 14 digits and CPF for 11. The number is written
    // before its check digits are tested, so an invalid one shows in the text as well as in the
    // alerts.
    if (autor.size() == 14) {
        g.wCampo(tcStr, u"HP10", u"CNPJ", 14, 14, 1, autor, u"CNPJ(MF)");
        if (!auxiliar::ValidarCNPJ(autor)) g.wAlerta(u"HP10", u"CNPJ", u"CNPJ(MF)", nfew_detalhe::kInvalido);
    } else if (autor.size() == 11) {
        g.wCampo(tcStr, u"HP11", u"CPF", 11, 11, 1, autor, u"CPF");
        if (!auxiliar::ValidarCPF(autor)) g.wAlerta(u"HP11", u"CPF", u"CPF", nfew_detalhe::kInvalido);
    }

    g.wCampo(tcStr, u"HP12", u"chNFe", 44, 44, 1, e.chNFe, u"Chave do DFe");
    if (!ValidarChave(e.chNFe)) g.wAlerta(u"HP12", u"chNFe", u"", u"Chave de NFe inválida");
    // The offset comes from the state of cOrgao(), so with no body set it follows the state in the
    // key.
    g.wCampo(tcStr, u"HP13", u"dhEvento", 1, 50, 1, dataHoraComFuso(e.dhEvento, e.cOrgao()));
    g.wCampo(tcInt, u"HP14", u"tpEvento", 6, 6, 1, e.TipoEvento().toInt());
    g.wCampo(tcInt, u"HP15", u"nSeqEvento", 1, 2, 1, e.nSeqEvento);
    g.wCampo(tcStr, u"HP16", u"verEvento", 1, 4, 1, Versao);
    g.wGrupo(QString(QStringLiteral("detEvento versao=\"") + Versao + u'"'));
    g.wCampo(tcStr, u"HP19", u"descEvento", 4, 60, 1, e.DescEvento());
    GerarDetalhe(e);
    g.wGrupo(u"/detEvento");
    g.wGrupo(u"/infEvento");

    // A non-empty URI marks an item that has a signature. It goes after infEvento is closed and
    // still inside evento, because it signs infEvento from beside it. A stored signature holds
    // only while infEvento is written just as it was when signed; changing a field or the
    // indentation calls for a new one.
    if (!item.signature.URI.isEmpty()) {
        item.signature.Gerador.Opcoes.IdentarXML = g.Opcoes.IdentarXML;
        item.signature.GerarXML();
        g.wTexto(item.signature.Gerador.ArquivoFormatoXML);
    }
    g.wGrupo(u"/evento");
}

// Writes what follows descEvento inside detEvento. The order of the calls is the order of the
// elements in the XML, which the layout fixes, so new fields can't simply go at the end of a case.
void TEventoNFe::GerarDetalhe(const TInfEvento& e)
{
    TGerador& g = Gerador;
    const TDetEvento& d = e.detEvento;
    // Opening fields shared by the events that state who their author is. With true, tpAutor is
    // the constant 1 and d.tpAutor is ignored, as in the cancellation by substitution; with false
    // it comes from the detail. The flag also selects the field codes shown in alerts.
    const auto autor = [&](bool tpAutorFixo) {
        g.wCampo(tcInt, tpAutorFixo ? u"HP20" : u"P20", u"cOrgaoAutor", 1, 2, 1, d.cOrgaoAutor);
        if (tpAutorFixo)
            g.wCampo(tcInt, u"HP21", u"tpAutor", 1, 1, 1, 1);
        else
            g.wCampo(tcStr, u"P21", u"tpAutor", 1, 1, 1, TipoAutorToStr(d.tpAutor));
        g.wCampo(tcStr, tpAutorFixo ? u"HP22" : u"P22", u"verAplic", 1, 20, 1, d.verAplic);
    };

    switch (e.tpEvento) {
    case teCCe:
        g.wCampo(tcStr, u"HP20", u"xCorrecao", 15, 1000, 1, d.xCorrecao);
        // Written as stored: a letter read back may carry the accented spelling, which the schema
        // accepts as it is and in no stripped form.
        wCampoFixo(g, u"HP20a", u"xCondUso", 1, 5000, d.xCondUso());
        break;
    case teCancelamento:
        g.wCampo(tcStr, u"HP20", u"nProt", 15, 15, 1, d.nProt);
        g.wCampo(tcStr, u"HP21", u"xJust", 15, 255, 1, d.xJust);
        break;
    case teManifDestOperNaoRealizada:
        g.wCampo(tcStr, u"HP21", u"xJust", 15, 255, 1, d.xJust);
        break;
    case teEPECNFe: {
        autor(false);
        g.wCampo(tcStr, u"P23", u"dhEmi", 1, 50, 1, dataHoraComFuso(d.dhEmi, d.cOrgaoAutor));
        g.wCampo(tcStr, u"P24", u"tpNF", 1, 1, 1, tpNFToStr(d.tpNF));
        g.wCampo(tcStr, u"P25", u"IE", 2, 14, 1, d.IE);
        // The model sits right after the issuer in the key, at index 20 (6 + 14). 55 selects the
        // NF-e layout and anything else takes the NFC-e one below.
        const bool nfe = somenteDigitos(e.chNFe).mid(20, 2) == u"55";
        // Either a foreign document or the state "EX" makes the recipient foreign. With "EX"
        // alone, idEstrangeiro is still written as a required field though it's empty.
        const bool estrangeiro = !d.dest.idEstrangeiro.isEmpty() || d.dest.UF == u"EX";
        const auto identificacao = [&] {
            g.wCampo(tcStr, u"P27", u"UF", 2, 2, 1, d.dest.UF);
            // The foreign branch returns early, so a CNPJ or CPF also present in the recipient
            // isn't written beside idEstrangeiro.
            if (estrangeiro) {
                g.wCampo(tcStr, u"P30", u"idEstrangeiro", 5, 20, 1, d.dest.idEstrangeiro);
                return;
            }
            const QString doc = somenteDigitos(d.dest.CNPJCPF);
            if (doc.size() == 11) {
                g.wCampo(tcStr, u"P29", u"CPF", 11, 11, 1, doc, u"CPF");
                if (!auxiliar::ValidarCPF(doc)) g.wAlerta(u"P29", u"CPF", u"CPF", nfew_detalhe::kInvalido);
            } else if (doc.size() == 14) {
                g.wCampo(tcStr, u"P28", u"CNPJ", 14, 14, 1, doc, u"CNPJ(MF)");
                if (!auxiliar::ValidarCNPJ(doc)) g.wAlerta(u"P28", u"CNPJ", u"CNPJ(MF)", nfew_detalhe::kInvalido);
            }
        };
        // For the NF-e the dest group is mandatory and holds the totals, vST among them.
        if (nfe) {
            g.wGrupo(u"dest");
            identificacao();
            if (!d.dest.IE.isEmpty()) g.wCampo(tcStr, u"P31", u"IE", 2, 14, 1, d.dest.IE);
            g.wCampo(tcDe2, u"P32", u"vNF", 1, 15, 1, d.vNF, u"Valor Total do DF-e");
            g.wCampo(tcDe2, u"P33", u"vICMS", 1, 15, 1, d.vICMS, u"Valor do ICMS");
            g.wCampo(tcDe2, u"P34", u"vST", 1, 15, 1, d.vST, u"Valor TOTAL Icms substituição Tributária");
            g.wGrupo(u"/dest");
        } else {
            // For the NFC-e the recipient is optional: the group needs a state plus some document,
            // otherwise it's left out whole. The totals come after it, directly in detEvento and
            // without vST, and LerXml has a matching fallback to find them there.
            if (!d.dest.UF.isEmpty() && (!d.dest.CNPJCPF.isEmpty() || !d.dest.idEstrangeiro.isEmpty())) {
                g.wGrupo(u"dest");
                identificacao();
                g.wGrupo(u"/dest");
            }
            g.wCampo(tcDe2, u"P32", u"vNF", 1, 15, 1, d.vNF, u"Valor Total do DF-e");
            g.wCampo(tcDe2, u"P33", u"vICMS", 1, 15, 1, d.vICMS, u"Valor do ICMS");
        }
        break;
    }
    case tePedProrrog1:
    case tePedProrrog2:
        g.wCampo(tcStr, u"P19", u"nProt", 15, 15, 1, d.nProt);
        for (const TitemPedidoCollectionItem& it : d.itemPedido) {
            g.wGrupo(QString(QStringLiteral("itemPedido numItem=\"") + QString::number(it.numItem) + u'"'));
            g.wCampo(tcDe2, u"P22", u"qtdeItem", 1, 15, 1, it.qtdeItem, u"***");
            g.wGrupo(u"/itemPedido");
        }
        break;
    case teCanPedProrrog1:
    case teCanPedProrrog2:
        // The order being cancelled is named by its event Id, hence the same 54 characters that
        // GerarEvento builds.
        g.wCampo(tcStr, u"P19", u"idPedidoCancelado", 54, 54, 1, d.idPedidoCancelado);
        g.wCampo(tcStr, u"P20", u"nProt", 15, 15, 1, d.nProt);
        break;
    case teCancSubst:
        autor(true);
        g.wCampo(tcStr, u"HP23", u"nProt", 15, 15, 1, d.nProt);
        g.wCampo(tcStr, u"HP30", u"xJust", 15, 255, 1, d.xJust);
        g.wCampo(tcStr, u"HP31", u"chNFeRef", 44, 44, 1, d.chNFeRef, u"Chave do DFe");
        if (!ValidarChave(d.chNFeRef)) g.wAlerta(u"HP31", u"chNFeRef", u"", u"Chave de NFe Refenciada inválida");
        break;
    case teComprEntregaNFe:
        autor(false);
        // Exactly 25 characters: 19 for a date and time such as 2024-01-31T10:20:30 and 6 for an
        // offset such as -03:00. A value without its offset would be too short.
        g.wCampo(tcStr, u"P30", u"dhEntrega", 25, 25, 1, dataHoraComFuso(d.dhEntrega, d.cOrgaoAutor), u"Data de emissão");
        g.wCampo(tcStr, u"P31", u"nDoc", 2, 20, 1, d.nDoc);
        g.wCampo(tcStr, u"P32", u"xNome", 2, 60, 1, d.xNome);
        // Minimum occurrence 0 makes the position optional, unlike the other fields of this event.
        g.wCampo(tcDe6, u"P33", u"latGPS", 1, 10, 0, d.latGPS);
        g.wCampo(tcDe6, u"P34", u"longGPS", 1, 11, 0, d.longGPS);
        g.wCampo(tcStr, u"P35", u"hashComprovante", 28, 28, 1, d.hashComprovante);
        g.wCampo(tcStr, u"P36", u"dhHashComprovante", 25, 25, 1, dataHoraComFuso(d.dhHashComprovante, d.cOrgaoAutor),
                 u"Data de emissão");
        break;
    case teCancComprEntregaNFe:
        autor(false);
        g.wCampo(tcStr, u"P23", u"nProtEvento", 15, 15, 1, d.nProtEvento);
        break;
    case teAtorInteressadoNFe:
        autor(false);
        for (const TautXMLCollectionItem& a : d.autXML) {
            g.wGrupo(u"autXML");
            g.wCampoCNPJCPF(u"P24", u"P25", a.CNPJCPF);
            g.wGrupo(u"/autXML");
        }
        g.wCampo(tcStr, u"P26", u"tpAutorizacao", 1, 1, 1, AutorizacaoToStr(d.tpAutorizacao));
        // The terms belong only to an authorisation that lets the carrier pass access on. They
        // hold accented letters, so they go through wCampoFixo like the terms of the correction
        // letter.
        if (d.tpAutorizacao == TAutorizacao::taPermite) {
            wCampoFixo(g, u"P27", u"xCondUso", 1, 255, kCondicoesUsoAtorInteressado);
        }
        break;
    // Types without fields of their own, such as teManifDestCiencia, end here and leave detEvento
    // with just its descEvento.
    default:
        break;
    }
}

// Some names start with the batch number and others with the access key. The key is that of the
// first event only, so batches that share a first key and a type get the same name; an empty batch
// leaves just the suffix.
QString TEventoNFe::ObterNomeArquivo(TpcnTpEvento tpEvento) const
{
    const QString lote = QString::number(idLote);
    const QString chave = Evento.isEmpty() ? QString() : Evento[0].InfEvento.chNFe;
    switch (tpEvento) {
    case teCCe: return lote + QStringLiteral("-cce.xml");
    case teCancelamento:
    case teCancSubst: return lote + QStringLiteral("-can-eve.xml");
    case teManifDestConfirmacao:
    case teManifDestCiencia:
    case teManifDestDesconhecimento:
    case teManifDestOperNaoRealizada: return lote + QStringLiteral("-man-des.xml");
    case teEPECNFe: return chave + QStringLiteral("-ped-epec.xml");
    case tePedProrrog1:
    case tePedProrrog2: return chave + QStringLiteral("-ped-prorr.xml");
    case teCanPedProrrog1:
    case teCanPedProrrog2: return chave + QStringLiteral("-can-prorr.xml");
    // A type without a case throws instead of getting a generic name, so callers must be ready for
    // EventoException.
    default: throw EventoException(QStringLiteral("Obter nome do arquivo de Evento não Implementado!"));
    }
}

// ---- Reading an event document into the batch ------------------------------------------------

bool TEventoNFe::LerXML(const QString& CaminhoArquivo)
{
    QFile f(CaminhoArquivo);
    // A file that can't be opened throws, whereas content that can't be read gives false from
    // LerXMLFromString. Callers have to handle both.
    if (!f.open(QIODevice::ReadOnly))
        throw Erro(QStringLiteral("Não foi possível abrir o arquivo ") + CaminhoArquivo);
    return LerXMLFromString(QString::fromUtf8(f.readAll()));
}

bool TEventoNFe::LerXMLFromString(const QString& AXML)
{
    // A separate reader is used because LerXml resets its own fields before reading; the events
    // already in the batch are untouched.
    TRetEventoNFe leitor;
    leitor.Leitor.Arquivo = AXML;
    const bool ok = leitor.LerXml();

    // The item is appended even when reading failed, and the batch isn't emptied first. Reading
    // several files in turn thus builds one batch, and after a false result the last item holds
    // the raw text and whatever was read.
    TInfEventoCollectionItem& item = Evento.New();
    item.XML = AXML;
    TInfEvento& e = item.InfEvento;
    const TInfEvento& lido = leitor.InfEvento;
    e.id = lido.id;
    // cOrgao() may have come from the key; storing it makes it explicit, so a later change of
    // chNFe no longer moves the body.
    e.setcOrgao(lido.cOrgao());
    e.tpAmb = lido.tpAmb;
    e.CNPJ = lido.CNPJ;
    e.chNFe = lido.chNFe;
    e.dhEvento = lido.dhEvento;
    e.tpEvento = lido.tpEvento;
    e.nSeqEvento = lido.nSeqEvento;
    e.versaoEvento = lido.versaoEvento;
    // The whole detail, every authorised downloader included, so that writing the event again
    // gives back what was read.
    e.detEvento = lido.detEvento;
    // Matters for a document without detEvento, where LerXml doesn't reach the setter: an empty
    // text still becomes the default terms.
    e.detEvento.setxCondUso(lido.detEvento.xCondUso());

    item.signature.Assign(leitor.signature);
    // One item keeps one result, so only the first reply is taken.
    if (!leitor.retEvento.isEmpty()) {
        item.RetInfEvento = leitor.retEvento[0].RetInfEvento;
    }
    return ok;
}

// ---- Reply reader ----------------------------------------------------------------------------

bool TRetEventoNFe::LerXml()
{
    // A reader reused for another reply starts clean.
    versao.clear();
    idLote = 0;
    tpAmb = TpcnTipoAmbiente::taProducao;
    verAplic.clear();
    cOrgao = cStat = 0;
    xMotivo.clear();
    retEvento.Clear();
    // Replaced as a whole because the loops below append to itemPedido and autXML; leftovers would
    // mix with those of the next document.
    InfEvento = TInfEvento();
    signature.Clear();

    bool resultado = false;
    // The event and the reply are looked for one after the other in the same text, so a document
    // holding both fills InfEvento and retEvento. rExtrai moves Leitor.Grupo to the group it
    // finds, and the field reads that follow depend on that, so the order of these steps matters.
    try {
        Leitor.Grupo = Leitor.Arquivo;
        const Campos c {Leitor};
        if (!Leitor.rExtrai(1, QStringLiteral("evento")).isEmpty()) {
            if (!Leitor.rExtrai(2, QStringLiteral("infEvento")).isEmpty()) {
                TInfEvento& e = InfEvento;
                // The head fields come before the detail, whose own CNPJ (a downloader, an EPEC
                // recipient) must never stand in for an author identified by a CPF.
                const qsizetype detalhe = Leitor.Grupo.indexOf(QLatin1StringView("<detEvento"));
                if (detalhe > 0) Leitor.Grupo.truncate(detalhe);
                e.id = Leitor.rAtributo(QStringLiteral("Id="));
                e.setcOrgao(c.inteiro(u"cOrgao"));
                e.tpAmb = StrToTpAmb(c.texto(u"tpAmb"));
                e.CNPJ = c.texto(u"CNPJ");
                // CNPJ and CPF share one field, told apart by length when GerarEvento writes the
                // author.
                if (e.CNPJ.isEmpty()) e.CNPJ = c.texto(u"CPF");
                e.chNFe = c.texto(u"chNFe");
                e.dhEvento = c.dataHoraFuso(u"dhEvento");
                e.tpEvento = tipoEvento(c.texto(u"tpEvento"));
                e.nSeqEvento = c.inteiro(u"nSeqEvento");
                e.versaoEvento = QString::number(c.decimal(u"verEvento", tcDe2));
                if (!Leitor.rExtrai(3, QStringLiteral("detEvento")).isEmpty()) {
                    TDetEvento& d = e.detEvento;
                    d.versao = Leitor.rAtributo(QStringLiteral("versao="));
                    d.descEvento = c.texto(u"descEvento");
                    d.xCorrecao = c.texto(u"xCorrecao");
                    d.setxCondUso(c.texto(u"xCondUso"));
                    d.nProt = c.texto(u"nProt");
                    d.xJust = c.texto(u"xJust");
                    d.cOrgaoAutor = c.inteiro(u"cOrgaoAutor");
                    d.tpAutor = StrToTipoAutor(c.texto(u"tpAutor"));
                    d.verAplic = c.texto(u"verAplic");
                    d.chNFeRef = c.texto(u"chNFeRef");
                    d.dhEmi = c.dataHoraFuso(u"dhEmi");
                    d.tpNF = StrToTpNF(c.texto(u"tpNF"));
                    d.IE = c.texto(u"IE");
                    d.dhEntrega = c.dataHoraFuso(u"dhEntrega");
                    d.nDoc = c.texto(u"nDoc");
                    d.xNome = c.texto(u"xNome");
                    d.latGPS = c.decimal(u"latGPS", tcDe6);
                    d.longGPS = c.decimal(u"longGPS", tcDe6);
                    d.hashComprovante = c.texto(u"hashComprovante");
                    d.dhHashComprovante = c.dataHoraFuso(u"dhHashComprovante");
                    d.nProtEvento = c.texto(u"nProtEvento");
                    d.idPedidoCancelado = c.texto(u"idPedidoCancelado");
                    d.tpAutorizacao = StrToAutorizacao(c.texto(u"tpAutorizacao"));
                    // Occurrences count from 1, and the first empty extraction ends the list. The
                    // attribute is read from the same group as the quantity, before the next
                    // rExtrai moves on.
                    for (int i = 1; !Leitor.rExtrai(4, QStringLiteral("itemPedido"), {}, i).isEmpty(); ++i)
                        d.itemPedido.New() = {Leitor.rAtributo(QStringLiteral("numItem=")).toInt(), c.moeda(u"qtdeItem")};
                    if (!Leitor.rExtrai(4, QStringLiteral("dest")).isEmpty()) {
                        d.dest.UF = c.texto(u"UF");
                        d.dest.CNPJCPF = c.cnpjcpf();
                        d.dest.idEstrangeiro = c.texto(u"idEstrangeiro");
                        d.dest.IE = c.texto(u"IE");
                        d.vNF = c.moeda(u"vNF");
                        d.vICMS = c.moeda(u"vICMS");
                        d.vST = c.moeda(u"vST");
                    }
                    for (int i = 1; !Leitor.rExtrai(4, QStringLiteral("autXML"), {}, i).isEmpty(); ++i)
                        d.autXML.New().CNPJCPF = c.cnpjcpf();
                    // The NFC-e contingency event carries its values outside any dest group.
                    Leitor.rExtrai(3, QStringLiteral("detEvento"));
                    // Values found in dest win; the outer ones are read only where the total is
                    // still zero, which also covers an event with no dest. vST has no such
                    // fallback, as GerarDetalhe writes it only inside dest.
                    if (d.vNF.isZero()) d.vNF = c.moeda(u"vNF");
                    if (d.vICMS.isZero()) d.vICMS = c.moeda(u"vICMS");
                }
            }
            if (!Leitor.rExtrai(2, QStringLiteral("Signature")).isEmpty()) {
                // Keeping the URI is what makes GerarEvento write the signature again later.
                signature.URI = Leitor.rAtributo(QStringLiteral("Reference URI="));
                signature.DigestValue = c.texto(u"DigestValue");
                signature.SignatureValue = c.texto(u"SignatureValue");
                signature.X509Certificate = c.texto(u"X509Certificate");
            }
            // An evento element is enough for success, even if no reply follows it.
            resultado = true;
        }

        // The batch reply is tried first; when it's found, the second extraction is skipped and
        // Grupo stays on the envelope. A lone retEvento is the second choice. With neither, the
        // result depends on whether an event was read above.
        if (Leitor.rExtrai(1, QStringLiteral("retEnvEvento")).isEmpty()
            && Leitor.rExtrai(1, QStringLiteral("retEvento")).isEmpty())
            return resultado;
        versao = Leitor.rAtributo(QStringLiteral("versao="));
        idLote = c.inteiro64(u"idLote");
        tpAmb = StrToTpAmb(c.texto(u"tpAmb"));
        verAplic = c.texto(u"verAplic");
        cOrgao = c.inteiro(u"cOrgao");
        cStat = c.inteiro(u"cStat");
        xMotivo = c.texto(u"xMotivo");
        // One entry per infEvento, so a batch reply gives one result for each event answered, with
        // its own cStat beside the cStat of the envelope.
        for (int n = 1; !Leitor.rExtrai(2, QStringLiteral("infEvento"), {}, n).isEmpty(); ++n) {
            TRetInfEvento& r = retEvento.New().RetInfEvento;
            // Taken before the field reads and the chNFePend loop, while Grupo still holds the
            // whole infEvento.
            r.XML = Leitor.Grupo.toUtf8();
            r.Id = Leitor.rAtributo(QStringLiteral("Id="));
            r.tpAmb = StrToTpAmb(c.texto(u"tpAmb"));
            r.verAplic = c.texto(u"verAplic");
            r.cOrgao = c.inteiro(u"cOrgao");
            r.cStat = c.inteiro(u"cStat");
            r.xMotivo = c.texto(u"xMotivo");
            r.chNFe = c.texto(u"chNFe");
            r.tpEvento = tipoEvento(c.texto(u"tpEvento"));
            r.xEvento = c.texto(u"xEvento");
            r.nSeqEvento = c.inteiro(u"nSeqEvento");
            r.CNPJDest = c.texto(u"CNPJDest");
            if (r.CNPJDest.isEmpty()) r.CNPJDest = c.texto(u"CPFDest");
            r.emailDest = c.texto(u"emailDest");
            r.cOrgaoAutor = c.inteiro(u"cOrgaoAutor");
            r.dhRegEvento = c.dataHora(u"dhRegEvento");
            r.nProt = c.texto(u"nProt");
            for (int i = 1; !Leitor.rExtrai(3, QStringLiteral("chNFePend"), {}, i).isEmpty(); ++i)
                r.chNFePend.New().ChavePend = c.texto(u"chNFePend");
        }
        return true;
    } catch (const std::exception&) {
        // A failed conversion or extraction turns into false, with no message. What was read
        // before it stays in the fields, so they mustn't be taken as a full reply after a false
        // result.
        return false;
    }
}

} // namespace quorel
