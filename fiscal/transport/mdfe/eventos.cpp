/*
 * Writes MDF-e events as XML and reads them back, leaving the common message frame to the shared
 * evento_dfe helpers. kForma tells those helpers the root names, the key and author members and
 * the converters of this document, and both directions use it. On writing, GerarXML hands over the
 * batch and gets called back in GerarDetalhe for the part that differs by event type, with
 * GerarInfPag for payment groups. On reading, LerXML turns a file into text, LerXMLFromString
 * appends the parsed event to Evento, and TRetEventoMDFe::LerXml supplies the detail fields. The
 * writer and the reader follow the same precedence for payee and bank data, so a change on one
 * side needs its twin on the other.
 */
#include "fiscal/transport/mdfe/eventos.h"

#include "fiscal/core/tables/descricao_eventos.h"
#include "fiscal/core/webservices/evento_dfe.h"

namespace quorel::mdfe {

namespace {

using fiscal::detail::apenasDigitos;

// What this family describes in its own words; the rest is shared.
constexpr DescricaoEvento kProprias[] = {
    {TpcnTpEvento::teCancelamento, u"Cancelamento", u"CANCELAMENTO DO MDF-e"},
    {TpcnTpEvento::teInclusaoDFe, u"Inclusao DF-e", u"INCLUSAO DF-e"},
    {TpcnTpEvento::tePagamentoOperacao, u"Pagamento Operacao MDF-e", nullptr},
    {TpcnTpEvento::teEncerramentoFisco, u"Encerramento Fisco", u"ENCERRAMENTO FISCO"},
    {TpcnTpEvento::teConfirmaServMDFe, u"Confirmacao Servico Transporte", nullptr},
    {TpcnTpEvento::teAlteracaoPagtoServMDFe, u"Alteracao Pagamento Servico MDFe", nullptr},
};

// Gives the table row both for the text written in descEvento and for the printable title, so the
// two cannot disagree about which types are known. Closing and driver inclusion have no row in
// kProprias although GerarDetalhe writes them; their wording has to come from the shared
// descriptions.
const DescricaoEvento* descricao(TpcnTpEvento t)
{
    return ProcurarDescricaoEvento(t, kProprias);
}

// An issuer of series 910-969 is a person registered with a CNPJ-shaped number: the author goes
// as the CPF held in its last eleven digits.
QString digitosDoAutor(const TInfEvento& e)
{
    // The size test below counts digits, so punctuation goes first: a CNPJ typed with dots, slash
    // and dash still measures 14.
    const QString autor = apenasDigitos(e.CNPJCPF);
    const int serie = ExtrairSerieChaveAcesso(e.chMDFe);
    // Both conditions must hold. In series 920 the author 00012345678901 drops its first three
    // digits and goes as 12345678901; in series 909 or 970 the same 14 digits go unchanged, and an
    // 11-digit CPF is left alone in any series.
    return autor.size() == 14 && serie >= 910 && serie <= 969 ? autor.mid(3, 11) : autor;
}

constexpr const char* kRaizesEvento[] = {"eventoMDFe"};
// An answer may come inside a batch envelope or alone, so both roots are accepted.
constexpr const char* kRaizesResposta[] = {"retEnvEvento", "retEventoMDFe"};

// The MDF-e's names and limits in the event frame the transport families share.
const evento_dfe::FormaEvento<TInfEvento, TRetInfEvento> kForma {
    .raiz = u"eventoMDFe",
    .ns = kNamespaceMDFe,
    .chave = &TInfEvento::chMDFe,
    .chaveResposta = &TRetInfEvento::chMDFe,
    .tagChave = "chMDFe",
    .chaveInvalida = u"Chave de MDFe inválida",
    .autor = &TInfEvento::CNPJCPF,
    .digitosDoAutor = digitosDoAutor,
    .maxDhEvento = 25,
    .descricaoDhFuso = {},
    .tipo = StrToTpEventoMDFe,
    .raizesEvento = kRaizesEvento,
    .raizesResposta = kRaizesResposta,
    .respostaComAplicacaoEOrgao = true,
};

} // namespace

// ---- The event -----------------------------------------------------------------------------------

int TInfEvento::cOrgao() const
{
    // Zero means not set, so a stored body of 0 cannot be told from a missing one and the key
    // decides: a key that begins with 35 gives 35.
    return m_cOrgao != 0 ? m_cOrgao : evento_dfe::UFDaChave(chMDFe);
}

QString TInfEvento::DescEvento() const
{
    return TextoDescricaoEvento(descricao(tpEvento));
}

QString TInfEvento::DescricaoTipoEvento(TpcnTpEvento tpEvento)
{
    return TituloDescricaoEvento(descricao(tpEvento));
}

// The target keeps its own high-performance flag while the rest of the payment comes from the
// source. Instalments belong to payment by term, so for another indPag they are removed from the
// target; the source is not touched.
void CopiarInfPag(const TinfPagCollectionItem& de, TinfPagCollectionItem& para)
{
    // Must be saved before the assignment, which overwrites the whole item including this flag.
    const TIndicador altoDesempenho = para.indAltoDesemp;
    para = de;
    para.indAltoDesemp = altoDesempenho;
    if (de.indPag != TIndPag::ipPrazo) para.infPrazo.Clear();
}

// ---- The writer ----------------------------------------------------------------------------------

bool TEventoMDFe::GerarXML()
{
    // Layout 3.00 writes the date with its offset.
    return evento_dfe::EscreverEvento<EventoException>(Gerador, Evento, Versao, kForma, 2, Versao == u"3.00",
                                                       [this](const TInfEvento& e) { GerarDetalhe(e); });
}

// Runs as the callback of GerarXML, inside the frame the shared writer has open, and writes the
// one group that belongs to the event type. A wGrupo name with a leading slash closes the group,
// so each opening needs its pair in the same branch.
void TEventoMDFe::GerarDetalhe(const TInfEvento& e)
{
    TGerador& g = Gerador;
    const TDetEvento& d = e.detEvento;
    // The text comes from the event type, not from detEvento.descEvento. A description read from a
    // stored file is therefore not echoed when the event is written again.
    const QString desc = e.DescEvento();
    switch (e.tpEvento) {
    case TpcnTpEvento::teCancelamento:
        g.wGrupo(u"evCancMDFe");
        // The upper limit of descEvento follows the fixed text of the type: "Cancelamento" has
        // exactly 12 characters, and the payment event below allows 24 for "Pagamento Operacao
        // MDF-e". Changing a text in the table means changing its limit here.
        g.wCampo(tcStr, u"EP02", u"descEvento", 5, 12, 1, desc);
        g.wCampo(tcStr, u"EP03", u"nProt", 15, 15, 1, d.nProt);
        g.wCampo(tcStr, u"EP04", u"xJust", 15, 255, 1, d.xJust);
        g.wGrupo(u"/evCancMDFe");
        break;
    case TpcnTpEvento::teEncerramento:
        g.wGrupo(u"evEncMDFe");
        g.wCampo(tcStr, u"EP02", u"descEvento", 5, 12, 1, desc);
        g.wCampo(tcStr, u"EP03", u"nProt", 15, 15, 1, d.nProt);
        // dtEnc is a date and time in the model, but the message takes the day alone, ten
        // characters; the hour is dropped.
        g.wCampo(tcDat, u"EP04", u"dtEnc", 10, 10, 1, d.dtEnc.date());
        g.wCampo(tcInt, u"EP05", u"cUF", 2, 2, 1, d.cUF);
        g.wCampo(tcInt, u"EP06", u"cMun", 7, 7, 1, d.cMun);
        g.wGrupo(u"/evEncMDFe");
        break;
    case TpcnTpEvento::teInclusaoCondutor:
        g.wGrupo(u"evIncCondutorMDFe");
        g.wCampo(tcStr, u"EP02", u"descEvento", 5, 17, 1, desc);
        g.wGrupo(u"condutor");
        g.wCampo(tcStr, u"EP04", u"xNome", 1, 60, 1, d.xNome);
        g.wCampo(tcStr, u"EP05", u"CPF", 11, 11, 1, d.CPF);
        g.wGrupo(u"/condutor");
        g.wGrupo(u"/evIncCondutorMDFe");
        break;
    case TpcnTpEvento::teInclusaoDFe:
        g.wGrupo(u"evIncDFeMDFe");
        g.wCampo(tcStr, u"HP02", u"descEvento", 5, 13, 1, desc);
        g.wCampo(tcStr, u"HP03", u"nProt", 15, 15, 1, d.nProt);
        g.wCampo(tcInt, u"HP04", u"cMunCarrega", 7, 7, 1, d.cMunCarrega);
        g.wCampo(tcStr, u"HP05", u"xMunCarrega", 2, 60, 1, d.xMunCarrega);
        // Each document carries its own unloading municipality, so two invoices for the same town
        // repeat it. With an empty list no infDoc group is written.
        for (qsizetype i = 0; i < d.infDoc.Count(); ++i) {
            g.wGrupo(u"infDoc");
            g.wCampo(tcInt, u"HP07", u"cMunDescarga", 7, 7, 1, d.infDoc[i].cMunDescarga);
            g.wCampo(tcStr, u"HP08", u"xMunDescarga", 2, 60, 1, d.infDoc[i].xMunDescarga);
            g.wCampo(tcStr, u"HP09", u"chNFe", 44, 44, 1, d.infDoc[i].chNFe);
            g.wGrupo(u"/infDoc");
        }
        g.wGrupo(u"/evIncDFeMDFe");
        break;
    case TpcnTpEvento::tePagamentoOperacao:
        g.wGrupo(u"evPagtoOperMDFe");
        g.wCampo(tcStr, u"HP02", u"descEvento", 5, 24, 1, desc);
        g.wCampo(tcStr, u"HP03", u"nProt", 15, 15, 1, d.nProt);
        // Written even when both counters are still 0, unlike the payment groups after it, which
        // depend on the list.
        g.wGrupo(u"infViagens");
        g.wCampo(tcInt, u"#", u"qtdViagens", 5, 5, 1, d.infViagens.qtdViagens);
        g.wCampo(tcInt, u"#", u"nroViagem", 5, 5, 1, d.infViagens.nroViagem);
        g.wGrupo(u"/infViagens");
        // All payments go out, in list order, and an empty list simply writes none; the payment
        // change event further down takes one group and needs it to exist.
        for (qsizetype i = 0; i < d.infPag.Count(); ++i)
            GerarInfPag(d.infPag[i]);
        g.wGrupo(u"/evPagtoOperMDFe");
        break;
    case TpcnTpEvento::teConfirmaServMDFe:
        g.wGrupo(u"evConfirmaServMDFe");
        g.wCampo(tcStr, u"HP02", u"descEvento", 5, 30, 1, desc);
        g.wCampo(tcStr, u"HP03", u"nProt", 15, 15, 1, d.nProt);
        g.wGrupo(u"/evConfirmaServMDFe");
        break;
    case TpcnTpEvento::teAlteracaoPagtoServMDFe:
        g.wGrupo(u"evAlteracaoPagtoServMDFe");
        g.wCampo(tcStr, u"HP02", u"descEvento", 5, 32, 1, desc);
        g.wCampo(tcStr, u"HP03", u"nProt", 15, 15, 1, d.nProt);
        // The change carries one payment group: the first (an empty list raises its index error).
        GerarInfPag(d.infPag[0]);
        g.wGrupo(u"/evAlteracaoPagtoServMDFe");
        break;
    // A type with no branch gets no detail group from here. teEncerramentoFisco is such a type: it
    // has a description but nothing to write.
    default: break;
    }
}

// Writes one payment group for the two event types that carry payments. The order of the calls is
// the order of the elements in the message, so fields must not be regrouped for convenience.
void TEventoMDFe::GerarInfPag(const TinfPagCollectionItem& p)
{
    TGerador& g = Gerador;
    g.wGrupo(u"infPag");
    g.wCampo(tcStr, u"#", u"xNome", 2, 60, 0, p.xNome, u"Razão Social ou Nome");
    // The payee is identified one way only. A foreign identifier wins, and CNPJCPF is then left
    // out even when it is filled.
    if (!p.idEstrangeiro.isEmpty())
        g.wCampo(tcStr, u"#", u"idEstrangeiro", 2, 20, 0, p.idEstrangeiro, u"Identificação do Estrangeiro");
    else
        g.wCampoCNPJCPF(u"#", u"#", apenasDigitos(p.CNPJCPF));
    for (qsizetype i = 0; i < p.Comp.Count(); ++i) {
        const TCompCollectionItem& c = p.Comp[i];
        g.wGrupo(u"Comp");
        g.wCampo(tcStr, u"#", u"tpComp", 2, 2, 1, TCompToStr(c.tpComp), u"Tipo de Componente de Pagamento do Frete");
        g.wCampo(tcDe2, u"#", u"vComp", 1, 15, 1, c.vComp, u"Valor do Componente de Pagamento do Frete");
        g.wCampo(tcStr, u"#", u"xComp", 2, 60, 0, c.xComp, u"Descrição do Componente de Pagamento do Frete (Outros)");
        g.wGrupo(u"/Comp");
    }
    g.wCampo(tcDe2, u"#", u"vContrato", 1, 15, 1, p.vContrato, u"Valor do Contrato");
    g.wCampo(tcStr, u"#", u"indPag", 1, 1, 1, TIndPagToStr(p.indPag), u"Indicador da forma de pagamento");
    g.wCampo(tcDe2, u"#", u"vAdiant", 1, 15, 0, p.vAdiant, u"Valor do Adiantamento");
    // Only a yes is written, as "1"; a no is expressed by leaving the element out, which is how
    // IndicadorAntecipacao gets an empty text on the way back.
    if (p.indAntecipaAdiant == TIndicador::tiSim) g.wCampo(tcStr, u"#", u"indAntecipaAdiant", 1, 1, 1, u"1");
    // Instalments left in the list of a payment that is not by term are ignored instead of
    // contradicting indPag.
    if (p.indPag == TIndPag::ipPrazo) {
        for (qsizetype i = 0; i < p.infPrazo.Count(); ++i) {
            const TInfPrazoCollectionItem& pz = p.infPrazo[i];
            g.wGrupo(u"infPrazo");
            // The number is padded to three digits: 7 becomes 007. Padding does not cut, so 1000
            // stays at four characters and exceeds the field's limit of three.
            g.wCampo(tcStr, u"#", u"nParcela", 3, 3, 1, QString::number(pz.nParcela).rightJustified(3, u'0'),
                     u"Numero da Parcela");
            g.wCampo(tcDat, u"#", u"dVenc", 10, 10, 1, pz.dVenc, u"Data de vencimento");
            g.wCampo(tcDe2, u"#", u"vParcela", 1, 15, 1, pz.vParcela, u"Valor da Parcela");
            g.wGrupo(u"/infPrazo");
        }
    }
    g.wCampo(tcStr, u"#", u"tpAntecip", 1, 1, 0, tpAntecipToStr(p.tpAntecip),
             u"Tipo de Permissão de Antecipação das parcelas");
    g.wGrupo(u"infBanc");
    const TinfBanc& b = p.infBanc;
    // One way of paying is written, in the order PIX, then CNPJIPEF, then bank and branch. With
    // PIX and CNPJIPEF both filled only PIX goes out; with everything empty the last branch runs
    // and writes the bank fields from empty values.
    if (!b.PIX.isEmpty()) {
        g.wCampo(tcStr, u"#", u"PIX", 2, 60, 1, b.PIX, u"Chave PIX");
    } else if (!b.CNPJIPEF.isEmpty()) {
        g.wCampo(tcStr, u"#", u"CNPJIPEF", 14, 14, 1, b.CNPJIPEF, u"CNPJ da Instituição de pagamento Eletrônico do Frete");
    } else {
        g.wCampo(tcStr, u"#", u"codBanco", 3, 5, 1, b.codBanco, u"Código do Banco");
        g.wCampo(tcStr, u"#", u"codAgencia", 1, 10, 1, b.codAgencia, u"Código da Agência");
    }
    g.wGrupo(u"/infBanc");
    g.wGrupo(u"/infPag");
}

// The suffix follows the type given by the caller, not the tpEvento of the stored event. Driver
// and document inclusion share one suffix, so for the same manifest they yield the same name.
QString TEventoMDFe::ObterNomeArquivo(TpcnTpEvento tpEvento) const
{
    // The key is that of the first event. An empty batch is tolerated here and gives a name made
    // of the suffix alone, such as -can-eve.xml.
    const QString chave = Evento.Count() > 0 ? Evento[0].InfEvento.chMDFe : QString();
    switch (tpEvento) {
    case TpcnTpEvento::teCancelamento: return chave + QStringLiteral("-can-eve.xml");
    case TpcnTpEvento::teEncerramento: return chave + QStringLiteral("-ped-eve.xml");
    case TpcnTpEvento::teInclusaoCondutor:
    case TpcnTpEvento::teInclusaoDFe: return chave + QStringLiteral("-inc-eve.xml");
    default: throw EventoException(QStringLiteral("Obter nome do arquivo de Evento não Implementado!"));
    }
}

// ---- Reading back --------------------------------------------------------------------------------

bool TEventoMDFe::LerXML(const QString& CaminhoArquivo)
{
    return LerXMLFromString(evento_dfe::TextoDoArquivo<EventoException>(CaminhoArquivo));
}

bool TEventoMDFe::LerXMLFromString(const QString& AXML)
{
    // TRetEventoMDFe is the reader the shared helper uses, so the fields recovered are the ones
    // its LerXml knows.
    return evento_dfe::AcrescentarEventoLido<TRetEventoMDFe>(Evento, AXML);
}

bool TRetEventoMDFe::LerXml()
{
    // The shared reader handles the frame and calls this for the detail. One body serves all event
    // types: it asks for the fields of each, and those that do not belong to the event at hand are
    // simply not found.
    return evento_dfe::LerEvento(*this, kForma, [this](TDetEvento& d, const leitura::Campos& c) {
        bool ok = false;
        d.descEvento = c.texto("descEvento");
        d.nProt = c.texto("nProt");
        d.dtEnc = c.dataDia("dtEnc");
        d.cUF = c.inteiro("cUF");
        d.cMun = c.inteiro("cMun");
        d.xJust = c.texto("xJust");
        d.xNome = c.texto("xNome");
        d.CPF = c.texto("CPF");
        d.cMunCarrega = c.inteiro("cMunCarrega");
        d.xMunCarrega = c.texto("xMunCarrega");
        // rExtrai moves Leitor.Grupo to the group it finds, and c reads from there. The detail
        // text is kept so that the position can be put back after infViagens.
        const QString detalhe = Leitor.Grupo;
        if (!Leitor.rExtrai(4, QStringLiteral("infViagens")).isEmpty()) {
            d.infViagens.qtdViagens = c.inteiro("qtdViagens");
            d.infViagens.nroViagem = c.inteiro("nroViagem");
        }
        Leitor.Grupo = detalhe;
        // The last argument is the occurrence, counted from 1, and the first empty result ends the
        // loop: two infDoc groups are read with n = 1 and 2, and n = 3 stops.
        for (int n = 1; !Leitor.rExtrai(4, QStringLiteral("infDoc"), {}, n).isEmpty(); ++n) {
            auto& doc = d.infDoc.New();
            doc.cMunDescarga = c.inteiro("cMunDescarga");
            doc.xMunDescarga = c.texto("xMunDescarga");
            doc.chNFe = c.texto("chNFe");
        }
        for (int n = 1; !Leitor.rExtrai(4, QStringLiteral("infPag"), {}, n).isEmpty(); ++n) {
            TinfPagCollectionItem& p = d.infPag.New();
            p.xNome = c.texto("xNome");
            p.idEstrangeiro = c.texto("idEstrangeiro");
            p.CNPJCPF = c.texto("CNPJ");
            // CNPJ and CPF share one member. Both stay empty for a payee known by idEstrangeiro.
            if (p.CNPJCPF.isEmpty()) p.CNPJCPF = c.texto("CPF");
            p.vContrato = c.decimal("vContrato");
            p.indPag = StrToTIndPag(ok, c.texto("indPag"));
            p.vAdiant = c.decimal("vAdiant");
            p.indAntecipaAdiant = IndicadorAntecipacao(c.texto("indAntecipaAdiant"));
            p.tpAntecip = StrTotpAntecip(ok, c.texto("tpAntecip"));
            // The fields of the payment itself are read before this point, because the nested
            // loops move the reader away; the saved text brings it back before each nested list.
            const QString pagamento = Leitor.Grupo;
            for (int k = 1; !Leitor.rExtrai(5, QStringLiteral("Comp"), {}, k).isEmpty(); ++k) {
                TCompCollectionItem& cp = p.Comp.New();
                cp.tpComp = StrToTComp(ok, c.texto("tpComp"));
                cp.vComp = c.decimal("vComp");
                cp.xComp = c.texto("xComp");
            }
            Leitor.Grupo = pagamento;
            // Depends on indPag having been read above. Instalments are loaded under the same
            // condition that makes GerarInfPag write them.
            if (p.indPag == TIndPag::ipPrazo) {
                for (int k = 1; !Leitor.rExtrai(5, QStringLiteral("infPrazo"), {}, k).isEmpty(); ++k) {
                    TInfPrazoCollectionItem& pz = p.infPrazo.New();
                    pz.nParcela = c.inteiro("nParcela");
                    pz.dVenc = c.data("dVenc");
                    pz.vParcela = c.decimal("vParcela");
                }
            }
            Leitor.Grupo = pagamento;
            if (!Leitor.rExtrai(5, QStringLiteral("infBanc")).isEmpty()) {
                // Same precedence as the writer, stopping at the first one found, so at most one
                // way of paying ends up filled.
                p.infBanc.PIX = c.texto("PIX");
                if (p.infBanc.PIX.isEmpty()) p.infBanc.CNPJIPEF = c.texto("CNPJIPEF");
                if (p.infBanc.PIX.isEmpty() && p.infBanc.CNPJIPEF.isEmpty()) {
                    p.infBanc.codBanco = c.texto("codBanco");
                    p.infBanc.codAgencia = c.texto("codAgencia");
                }
            }
        }
    });
}

} // namespace quorel::mdfe
