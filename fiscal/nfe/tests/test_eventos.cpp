// NF-e events: the batch request judged by the official schemas, its ids and fixed texts, and
// the readers of replies and event documents.
#include "apoio_leitura.h"

#include "fiscal/core/tables/chave.h"
#include "fiscal/core/fiscalutil.h"
#include "fiscal/nfe/messages/evento.h"

#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::teste;
using namespace Qt::StringLiterals;

namespace {

// Splits as 35 (state), 1808 (year and month), 34128745000152 (CNPJ), 55 (model), 001 (series),
// 000047428 (number), 1, 92000749 and the check digit 8: 44 digits. Later expectations rest on
// these parts: the state gives the default cOrgao, and the whole key sits inside each event id.
const QString kChave55 = u"35180834128745000152550010000474281920007498"_s;

// Builds a key of model 65, the last argument, under another issuer than kChave55.
// GerarChaveAcesso works out the check digit, so the parts can be changed here without redoing it
// by hand.
QString chave65()
{
    return GerarChaveAcesso(35, QDate(2026, 7, 15), u"11222333000181"_s, 1, 4242, 4, 12345678, 65);
}

// The result of parse is dereferenced unchecked, so this is for literals that are valid amounts
// with a dot for decimals, such as "10.50".
Currency c(const char* texto) { return *Currency::parse(QString::fromLatin1(texto)); }

// Appends an event to the batch and fills what every type shares, then returns a reference into
// the batch so that the caller can add the rest. cOrgao is left alone on purpose of the tests that
// rely on its default; a caller that needs another value sets it.
TInfEventoCollectionItem& novoEvento(TEventoNFe& lote, TpcnTpEvento tipo, const QString& chave = kChave55)
{
    TInfEventoCollectionItem& item = lote.Evento.New();
    TInfEvento& e = item.InfEvento;
    e.chNFe = chave;
    // Given with its mask. The schemas take 14 bare digits, so the events validate only if the
    // writer drops the dots, the slash and the dash.
    e.CNPJ = u"34.128.745/0001-52"_s;
    e.tpAmb = TpcnTipoAmbiente::taHomologacao;
    // No offset is given here; the -03:00 that the tests expect in dhEvento is added when the
    // batch is written.
    e.dhEvento = QDateTime(QDate(2026, 7, 15), QTime(10, 30, 0));
    e.tpEvento = tipo;
    e.nSeqEvento = 1;
    return item;
}

// The schemas require the signature of each event: dummy values of the right shape.
void assinar(TEventoNFe& lote)
{
    // Covers just the events already in the batch, so it has to run after the last novoEvento and
    // before GerarXML, which copies these values into the text. The URI does not match the event's
    // real id: schema validation looks at the form of a signature, not at whether it fits the
    // document.
    for (TInfEventoCollectionItem& item : lote.Evento) {
        item.signature.URI = u"#ID"_s;
        item.signature.DigestValue = u"2jmj7l5rSw0yVb/vlWAYkK/YBwk="_s;
        item.signature.SignatureValue = u"AAAAAAAAAAAAAAAAAAAAAA=="_s;
        item.signature.X509Certificate = u"MIIBAAAAAAAA"_s;
    }
}

// One row of the table below: an event type, how to fill it, the schema for that type and a piece
// of text that must appear in the result.
struct CasoEvento {
    const char* nome;
    TpcnTpEvento tipo;
    const char* esquema;
    // A plain function pointer, so a lambda in the table may not capture anything; what it needs
    // must come from the item or from globals.
    void (*preencher)(TInfEventoCollectionItem&);
    // Must end in a null character, as a u"" literal does, because QString::fromUtf16 is called on
    // it without a length.
    const char16_t* trechoEsperado;
};

} // namespace

// Each row goes through the same path: new batch, common fields, the row's own fields, signature,
// GerarXML, then checks on the text and the schemas. To cover another event type, add a row; the
// loop needs no change as long as the row keeps kChave55 and sequence 1.
TEST(NFeEventos, EveryEventTypeIsWrittenValidWithItsIdAndTexts)
{
    const CasoEvento casos[] = {
        {"carta de correção", TpcnTpEvento::teCCe, "envCCe_v1.00.xsd",
         [](TInfEventoCollectionItem& i) {
        // Accented on input, while the expected text has "Endereco do destinatario": the row also
        // shows that the writer strips accents from free text.
        i.InfEvento.detEvento.xCorrecao = u"Endereço do destinatário corrigido"_s;
        // A null string selects the standard conditions of use. Without this call the field stays
        // empty and GerarXML reports an alert, as a later test checks.
        i.InfEvento.detEvento.setxCondUso(QString());
         },
         u"<descEvento>Carta de Correcao</descEvento><xCorrecao>Endereco do destinatario corrigido</xCorrecao>"
         u"<xCondUso>A Carta de Correcao e disciplinada"},
        {"cancelamento", TpcnTpEvento::teCancelamento, "envEventoCancNFe_v1.00.xsd",
         [](TInfEventoCollectionItem& i) {
        // The protocol that authorised the note being cancelled; the expected piece requires it
        // straight after descEvento.
        i.InfEvento.detEvento.nProt = u"135180527657478"_s;
        i.InfEvento.detEvento.xJust = u"Pedido cancelado pelo cliente"_s;
         },
         u"<descEvento>Cancelamento</descEvento><nProt>135180527657478</nProt>"},
                     {"confirmação", TpcnTpEvento::teManifDestConfirmacao, "envConfRecebto_v1.00.xsd", [](TInfEventoCollectionItem& i) { i.InfEvento.setcOrgao(91); }, u"<cOrgao>91</cOrgao>"}, {"ciência", TpcnTpEvento::teManifDestCiencia, "envConfRecebto_v1.00.xsd", [](TInfEventoCollectionItem& i) { i.InfEvento.setcOrgao(91); }, u"<descEvento>Ciencia da Operacao</descEvento>"}, {"desconhecimento", TpcnTpEvento::teManifDestDesconhecimento, "envConfRecebto_v1.00.xsd", [](TInfEventoCollectionItem& i) { i.InfEvento.setcOrgao(91); }, u"<tpEvento>210220</tpEvento>"}, {"operação não realizada", TpcnTpEvento::teManifDestOperNaoRealizada, "envConfRecebto_v1.00.xsd", [](TInfEventoCollectionItem& i) {
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                            // Set by hand because a cOrgao left at 0 is written
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                            // as the state of the key, which would be 35 here.
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                            i.InfEvento.setcOrgao(91);
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                            // The other manifestation rows set nothing but
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                            // cOrgao; this type also carries a justification,
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                            // and the expected piece checks that it is written.
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                            i.InfEvento.detEvento.xJust = u"Mercadoria devolvida na portaria"_s;
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                        },
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                        u"<xJust>Mercadoria devolvida na portaria</xJust>"},
                     {"EPEC de NF-e", TpcnTpEvento::teEPECNFe, "envEPEC_v1.00.xsd", [](TInfEventoCollectionItem& i) {
                          i.InfEvento.setcOrgao(91);
                          TDetEvento& d = i.InfEvento.detEvento;
                          // The author's own state goes in the detail and is separate from the
                          // cOrgao of the event, which is 91 in this row.
                          d.cOrgaoAutor = 35;
                          d.tpAutor = TpcnTipoAutor::taEmpresaEmitente;
                          d.verAplic = u"Quorel 1.0"_s;
                          d.dhEmi = QDateTime(QDate(2026, 7, 15), QTime(10, 0, 0));
                          d.tpNF = TpcnTipoNFe::tnSaida;
                          d.IE = u"110042490114"_s;
                          // Positional: state, then document, then two members left empty. The 11
                          // digits make the writer choose CPF over CNPJ, and the empty members
                          // leave no element, since the expected text goes from CPF directly to
                          // vNF.
                          d.dest = {u"RJ"_s, u"12345678909"_s, {}, {}};
                          d.vNF = c("100");
                          d.vICMS = c("18");
                          // A zero here must still be written, as 0.00; the expected piece fails
                          // if the writer treats zero as absent.
                          d.vST = c("0");
                      },
                      u"<dest><UF>RJ</UF><CPF>12345678909</CPF><vNF>100.00</vNF><vICMS>18.00</vICMS><vST>0.00</vST></dest>"},
                     {"cancelamento por substituição", TpcnTpEvento::teCancSubst, "envEventoCancSubst_v1.00.xsd", [](TInfEventoCollectionItem& i) {
                          TDetEvento& d = i.InfEvento.detEvento;
                          d.cOrgaoAutor = 35;
                          // In the NF-e layout the code 1 stands for the issuing company, yet the
                          // field is set to another author. The expected tpAutor of 1 therefore
                          // shows that the writer does not take the value given here for this
                          // event.
                          d.tpAutor = TpcnTipoAutor::taFisco;
                          d.verAplic = u"Quorel 1.0"_s;
                          d.nProt = u"135180527657478"_s;
                          d.xJust = u"Emitida em duplicidade por engano"_s;
                          // The key of another note, the one that replaces the cancelled note; the
                          // cancelled one remains in chNFe.
                          d.chNFeRef = u"42210775277525000178550030000266631762885493"_s;
                      },
                      u"<tpAutor>1</tpAutor>"},
                     {"comprovante de entrega", TpcnTpEvento::teComprEntregaNFe, "envEventoEntregaNFe_v1.00.xsd", [](TInfEventoCollectionItem& i) {
                          i.InfEvento.setcOrgao(91);
                          TDetEvento& d = i.InfEvento.detEvento;
                          d.cOrgaoAutor = 35;
                          d.verAplic = u"Quorel 1.0"_s;
                          d.dhEntrega = QDateTime(QDate(2026, 7, 16), QTime(9, 0, 0));
                          d.nDoc = u"12345678909"_s;
                          d.xNome = u"Maria Recebedora"_s;
                          // Five decimals in, six out: -23.55052 is expected as -23.550520, so the
                          // writer pads to a fixed number of places.
                          d.latGPS = -23.55052;
                          d.longGPS = -46.633308;
                          d.hashComprovante = u"aWpBMlDjIlWUn2ALNSdwzLi2ntE="_s;
                          d.dhHashComprovante = QDateTime(QDate(2026, 7, 16), QTime(9, 1, 0));
                      },
                      u"<latGPS>-23.550520</latGPS><longGPS>-46.633308</longGPS>"},
                     {"cancelamento do comprovante", TpcnTpEvento::teCancComprEntregaNFe, "envEventoCancEntregaNFe_v1.00.xsd", [](TInfEventoCollectionItem& i) {
                          i.InfEvento.setcOrgao(91);
                          TDetEvento& d = i.InfEvento.detEvento;
                          d.cOrgaoAutor = 35;
                          d.verAplic = u"Quorel 1.0"_s;
                          // The protocol of the delivery event being cancelled, held in a field of
                          // its own and not in nProt, which the note cancellations use.
                          d.nProtEvento = u"135180527657479"_s;
                      },
                      u"<nProtEvento>135180527657479</nProtEvento>"},
                     {"ator interessado", TpcnTpEvento::teAtorInteressadoNFe, "envEventoAtorInteressado_v1.00.xsd", [](TInfEventoCollectionItem& i) {
                          i.InfEvento.setcOrgao(91);
                          TDetEvento& d = i.InfEvento.detEvento;
                          d.cOrgaoAutor = 35;
                          d.verAplic = u"Quorel 1.0"_s;
                          d.autXML.New().CNPJCPF = u"11222333000181"_s;
                          // The permission decides whether conditions of use are written: with
                          // taPermite the text appears although nobody set xCondUso, and with the
                          // default of 0 a later test expects none. The expected "destinatário"
                          // keeps its accent, unlike the free text of the correction letter.
                          d.tpAutorizacao = TAutorizacao::taPermite;
                      },
                      u"<autXML><CNPJ>11222333000181</CNPJ></autXML>"
                      u"<tpAutorizacao>1</tpAutorizacao><xCondUso>O emitente ou destinatário da NF-e"},
                     };
    for (const CasoEvento& caso : casos) {
        // Names the row in the output of any check that fails inside the loop.
        SCOPED_TRACE(caso.nome);
        // A new batch per row, so that Evento[0] is the row's event and no alert comes from the
        // row before.
        TEventoNFe lote;
        lote.Versao = u"1.00"_s;
        // Fifteen digits, too many for a 32-bit integer, so a narrowing anywhere on the way to the
        // text would show in idLote.
        lote.idLote = 123456789012345;
        caso.preencher(novoEvento(lote, caso.tipo));
        assinar(lote);
        const bool ok = lote.GerarXML();
        const QString xml = lote.Gerador.ArquivoFormatoXML;
        EXPECT_TRUE(ok) << lote.Gerador.ListaDeAlertas.join(u'\n');
        // Read after GerarXML because that call is what fills in the id.
        const TInfEvento& e = lote.Evento[0].InfEvento;
        // "ID", the six digits of the type, the key and the sequence padded to two digits: 2 + 6 +
        // 44 + 2 = 54 characters. For the correction letter it is ID, 110110, the key and 01.
        EXPECT_EQ(e.id, u"ID"_s + e.TipoEvento() + kChave55 + u"01"_s);
        EXPECT_EQ(e.id.size(), 54);
        EXPECT_TRUE(xml.contains(u"<idLote>123456789012345</idLote>"));
        EXPECT_TRUE(xml.contains(u"<dhEvento>2026-07-15T10:30:00-03:00</dhEvento>"));
        EXPECT_TRUE(xml.contains(QString::fromUtf16(caso.trechoEsperado))) << xml;
        // The signature lands after infEvento, inside evento.
        EXPECT_TRUE(xml.contains(u"</infEvento><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">"));
        // Without xmllint the schema checks are skipped and the test can still pass on the text
        // checks alone.
        if (xmllintDisponivel()) {
            // An empty string means valid; otherwise the returned message is shown. The text is
            // judged twice: by the schema of its own type, which looks into the detail, and by the
            // generic envelope.
            EXPECT_EQ(validarEsquema(xml, QString::fromLatin1(caso.esquema)), QString()) << xml;
            EXPECT_EQ(validarEsquema(xml, u"envEvento_v1.00.xsd"_s), QString());
        }
    }
}

TEST(NFeEventos, AuthorDocumentBodyAndEpecOfNfce)
{
    // An issuer that is a natural person: series 920 keeps the CPF in the CNPJ positions.
    const QString chaveCPF = GerarChaveAcesso(35, QDate(2026, 7, 1), u"00012345678909"_s, 920, 10, 1, 12345678);
    {
        TEventoNFe lote;
        lote.Versao = u"1.00"_s;
        // With no author given, the writer takes it from the issuer positions of the key,
        // 00012345678909. For a cancellation it must recognise the CPF and write its last 11
        // digits.
        novoEvento(lote, TpcnTpEvento::teCancelamento, chaveCPF).InfEvento.CNPJ.clear();
        // The same key and the same empty author under a manifestation event: here the 14
        // positions are written as they are, as a CNPJ. The choice thus depends on the event type
        // and not on the key alone.
        novoEvento(lote, TpcnTpEvento::teManifDestCiencia, chaveCPF).InfEvento.CNPJ.clear();
        // The result is not checked: the cancellation has neither protocol nor justification, and
        // just the author and cOrgao matter here.
        lote.GerarXML();
        const QString xml = lote.Gerador.ArquivoFormatoXML;
        const QString primeiro = trecho(xml, u"<evento "_s, u"</evento>"_s);
        // The search starts at the end of the first event; without that start position it would
        // find the first event again.
        const QString segundo = trecho(xml, u"<evento "_s, u"</evento>"_s, xml.indexOf(u"</evento>"));
        EXPECT_TRUE(primeiro.contains(u"<CPF>12345678909</CPF>")) << primeiro;
        EXPECT_TRUE(segundo.contains(u"<CNPJ>00012345678909</CNPJ>")) << segundo;
        // cOrgao left at 0 takes the state of the key.
        EXPECT_TRUE(primeiro.contains(u"<cOrgao>35</cOrgao>"));
    }
    {
        TEventoNFe lote;
        lote.Versao = u"1.00"_s;
        // The same event type as the EPEC row of the table, but with a model 65 key and with no
        // recipient or vST filled in.
        TInfEventoCollectionItem& item = novoEvento(lote, TpcnTpEvento::teEPECNFe, chave65());
        // Replaces the CNPJ set by novoEvento so that the author is the issuer inside the key.
        item.InfEvento.CNPJ = u"11222333000181"_s;
        TDetEvento& d = item.InfEvento.detEvento;
        d.cOrgaoAutor = 35;
        d.verAplic = u"Quorel 1.0"_s;
        d.dhEmi = QDateTime(QDate(2026, 7, 15), QTime(10, 0, 0));
        d.IE = u"110042490114"_s;
        d.vNF = c("10.50");
        d.vICMS = c("1.89");
        assinar(lote);
        EXPECT_TRUE(lote.GerarXML()) << lote.Gerador.ListaDeAlertas.join(u'\n');
        const QString xml = lote.Gerador.ArquivoFormatoXML;
        EXPECT_FALSE(xml.contains(u"<dest>"));
        // Ending the piece with the closing detEvento proves that nothing follows vICMS, while
        // starting at IE proves that no recipient comes between it and vNF.
        EXPECT_TRUE(xml.contains(u"<IE>110042490114</IE><vNF>10.50</vNF><vICMS>1.89</vICMS></detEvento>")) << xml;
        EXPECT_FALSE(xml.contains(u"<vST>"));
    }
}

TEST(NFeEventos, BrokenRulesAreAlertsAndANewRunStartsClean)
{
    // One batch goes through three runs here: broken, corrected, then with a zero sequence. That
    // is what shows whether a run leaves anything to the next.
    TEventoNFe lote;
    lote.Versao = u"1.00"_s;
    // One digit short, which breaks two rules at once: the key itself and the id built from it.
    TInfEventoCollectionItem& item = novoEvento(lote, TpcnTpEvento::teCCe, kChave55.left(43));
    item.InfEvento.detEvento.xCorrecao = u"Correção do endereço"_s;
    // The conditions of use never set: written empty, with the writer's alert.
    EXPECT_FALSE(lote.GerarXML());
    const QString alertas = lote.Gerador.ListaDeAlertas.join(u'\n');
    // 2 + 6 + 43 + 2 = 53: the id is built from the key as given, not padded or left out.
    EXPECT_EQ(item.InfEvento.id.size(), 53);
    EXPECT_TRUE(alertas.contains(u"ID de Evento inválido"));
    EXPECT_TRUE(alertas.contains(u"Chave de NFe inválida"));
    EXPECT_TRUE(alertas.contains(u"xCondUso"));
    // Alerts do not stop the writing; the document is complete to its closing tag even when
    // GerarXML returns false.
    EXPECT_TRUE(lote.Gerador.ArquivoFormatoXML.endsWith(u"</envEvento>"));

    // Mended: the alerts of the failed run do not stick to the corrected batch.
    item.InfEvento.chNFe = kChave55;
    item.InfEvento.detEvento.setxCondUso(QString());
    EXPECT_EQ(item.InfEvento.detEvento.xCondUso(), kCondicoesUsoCCe);
    // Guards the legal text against an accidental edit: one character more or less fails here even
    // where no schema tool is installed.
    EXPECT_EQ(kCondicoesUsoCCe.size(), 525);
    // The batch is unsigned and still succeeds, so the writer does not itself demand a signature;
    // that demand comes from the schemas.
    EXPECT_TRUE(lote.GerarXML()) << lote.Gerador.ListaDeAlertas.join(u'\n');
    EXPECT_TRUE(lote.Gerador.ListaDeAlertas.isEmpty());

    // The id is built anew on each run, so the change shows at once. Zero is padded like any other
    // sequence and gives 00.
    item.InfEvento.nSeqEvento = 0;
    lote.GerarXML();
    EXPECT_TRUE(item.InfEvento.id.endsWith(u"00"));
}

TEST(NFeEventos, InterestedPartyListsEveryDownloaderInOrder)
{
    TEventoNFe lote;
    lote.Versao = u"1.00"_s;
    // The reference points into the batch, so what is set through it below is what GerarXML
    // writes.
    TDetEvento& d = novoEvento(lote, TpcnTpEvento::teAtorInteressadoNFe).InfEvento.detEvento;
    d.cOrgaoAutor = 35;
    d.verAplic = u"Q1"_s;
    d.autXML.New().CNPJCPF = u"11222333000181"_s;
    // The mask has to go before the length can decide: 11 digits remain, hence CPF, while the 14
    // of the first entry give CNPJ.
    d.autXML.New().CNPJCPF = u"123.456.789-09"_s;
    lote.GerarXML();
    const QString xml = lote.Gerador.ArquivoFormatoXML;
    // One autXML element per entry, in the order added. tpAutorizacao was never set and is written
    // as 0, directly before the end of the detail.
    EXPECT_TRUE(xml.contains(u"<autXML><CNPJ>11222333000181</CNPJ></autXML><autXML><CPF>12345678909</CPF></autXML>"
                             u"<tpAutorizacao>0</tpAutorizacao></detEvento>"))
        << xml;
    EXPECT_FALSE(xml.contains(u"xCondUso"));
}

TEST(NFeEventos, NamesAndDescriptions)
{
    // File names are built from the batch number plus a suffix for the type, except for EPEC,
    // which uses the key of the event. That is why the batch needs both an idLote and an event.
    TEventoNFe lote;
    lote.idLote = 42;
    lote.Evento.New().InfEvento.chNFe = kChave55;
    EXPECT_EQ(lote.ObterNomeArquivo(TpcnTpEvento::teCCe), u"42-cce.xml"_s);
    EXPECT_EQ(lote.ObterNomeArquivo(TpcnTpEvento::teCancSubst), u"42-can-eve.xml"_s);
    EXPECT_EQ(lote.ObterNomeArquivo(TpcnTpEvento::teManifDestCiencia), u"42-man-des.xml"_s);
    EXPECT_EQ(lote.ObterNomeArquivo(TpcnTpEvento::teEPECNFe), kChave55 + u"-ped-epec.xml"_s);
    // A type that has no file name is an error and not an empty name, so callers must be ready for
    // the exception.
    EXPECT_THROW(lote.ObterNomeArquivo(TpcnTpEvento::teComprEntregaNFe), EventoException);
    EXPECT_EQ(TInfEvento::DescricaoTipoEvento(TpcnTpEvento::teCCe), u"CARTA DE CORREÇÃO ELETRÔNICA"_s);
    EXPECT_EQ(TInfEvento::DescricaoTipoEvento(TpcnTpEvento::teCancSubst), u"Cancelamento por substituicao"_s);
    // A type with no description of its own gets this fallback text; unlike file names,
    // descriptions do not throw here.
    EXPECT_EQ(TInfEvento::DescricaoTipoEvento(TpcnTpEvento::teGTV), u"Não Definido"_s);
}

namespace {

// An event together with its reply. Several names occur twice, which is what makes it a useful
// test for the reader: infEvento, cOrgao, chNFe and tpEvento appear in the event and in the reply,
// and CNPJ appears for the author and for a downloader.
const QString kProcEvento = uR"(<?xml version="1.0" encoding="UTF-8"?>
<procEventoNFe versao="1.00" xmlns="http://www.portalfiscal.inf.br/nfe"><evento versao="1.00"><infEvento Id="ID1101503518083412874500015255001000047428192000749801"><cOrgao>91</cOrgao><tpAmb>2</tpAmb><CNPJ>34128745000152</CNPJ><chNFe>35180834128745000152550010000474281920007498</chNFe><dhEvento>2026-07-15T10:30:00-03:00</dhEvento><tpEvento>110150</tpEvento><nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento><detEvento versao="1.00"><descEvento>Ator interessado na NF-e</descEvento><cOrgaoAutor>35</cOrgaoAutor><tpAutor>1</tpAutor><verAplic>Q1</verAplic><autXML><CNPJ>11222333000181</CNPJ></autXML><autXML><CPF>12345678909</CPF></autXML><tpAutorizacao>0</tpAutorizacao></detEvento></infEvento><Signature xmlns="http://www.w3.org/2000/09/xmldsig#"><SignedInfo><Reference URI="#ID1101503518083412874500015255001000047428192000749801"><DigestValue>ZGlnZXN0</DigestValue></Reference></SignedInfo><SignatureValue>c2lnbmF0dXJl</SignatureValue><KeyInfo><X509Data><X509Certificate>Y2VydA==</X509Certificate></X509Data></KeyInfo></Signature></evento><retEvento versao="1.00"><infEvento Id="ID891260000000001"><tpAmb>2</tpAmb><verAplic>AN_1.0</verAplic><cOrgao>91</cOrgao><cStat>135</cStat><xMotivo>Evento registrado e vinculado a NF-e</xMotivo><chNFe>35180834128745000152550010000474281920007498</chNFe><tpEvento>110150</tpEvento><xEvento>Ator interessado</xEvento><nSeqEvento>1</nSeqEvento><CPFDest>12345678909</CPFDest><dhRegEvento>2026-07-15T10:31:00-03:00</dhRegEvento><nProt>891260000000001</nProt></infEvento></retEvento></procEventoNFe>)"_s;

// A batch reply with three outcomes: accepted with a protocol, refused with two pending keys, and
// accepted with neither protocol nor reason text. The batch has a cStat of its own, 128, which
// must not be mixed up with those of the events.
const QString kRetEnvEvento = uR"(<retEnvEvento versao="1.00" xmlns="http://www.portalfiscal.inf.br/nfe"><idLote>9007199254740993</idLote><tpAmb>2</tpAmb><verAplic>SP_1</verAplic><cOrgao>35</cOrgao><cStat>128</cStat><xMotivo>Lote de Evento Processado</xMotivo>
<retEvento versao="1.00"><infEvento><tpAmb>2</tpAmb><cOrgao>35</cOrgao><cStat>135</cStat><xMotivo>Evento registrado</xMotivo><chNFe>35180834128745000152550010000474281920007498</chNFe><tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento><dhRegEvento>2026-07-15T10:31:00-03:00</dhRegEvento><nProt>135260000000001</nProt></infEvento></retEvento>
<retEvento versao="1.00"><infEvento><tpAmb>2</tpAmb><cOrgao>35</cOrgao><cStat>573</cStat><xMotivo>Duplicidade de evento</xMotivo><chNFe>42210775277525000178550030000266631762885493</chNFe><tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento><chNFePend>35180834128745000152550010000474281920007498</chNFePend><chNFePend>42210775277525000178550030000266631762885493</chNFePend></infEvento></retEvento>
<retEvento versao="1.00"><infEvento><tpAmb>2</tpAmb><cOrgao>35</cOrgao><cStat>135</cStat><chNFe>11111111111111111111111111111111111111111111</chNFe><tpEvento>110110</tpEvento><nSeqEvento>2</nSeqEvento></infEvento></retEvento></retEnvEvento>)"_s;

} // namespace

TEST(NFeEventos, ReadsEventDocumentsAndBatchReplies)
{
    // This one reader serves the whole test, so each later document also checks that LerXml clears
    // what the previous one left.
    TRetEventoNFe r;
    r.Leitor.Arquivo = kProcEvento;
    ASSERT_TRUE(r.LerXml());
    EXPECT_EQ(r.InfEvento.id, u"ID1101503518083412874500015255001000047428192000749801"_s);
    EXPECT_EQ(r.InfEvento.tpEvento, TpcnTpEvento::teAtorInteressadoNFe);
    // The document says 1.00; the version is compared here in its short form.
    EXPECT_EQ(r.InfEvento.versaoEvento, u"1"_s);
    EXPECT_EQ(relogio(r.InfEvento.dhEvento), u"2026-07-15 10:30:00"_s);
    ASSERT_EQ(r.InfEvento.detEvento.autXML.Count(), 2);
    EXPECT_EQ(r.InfEvento.detEvento.autXML[1].CNPJCPF, u"12345678909"_s);
    // Reading the downloaders still reads the signature that follows them.
    EXPECT_EQ(r.signature.DigestValue, u"ZGlnZXN0"_s);
    EXPECT_EQ(r.signature.X509Certificate, u"Y2VydA=="_s);
    ASSERT_EQ(r.retEvento.Count(), 1);
    // This document has a single cStat, inside the reply, and the reader also raises it to the top
    // level. In a batch reply the top level holds the batch's own status instead.
    EXPECT_EQ(r.cStat, 135);
    EXPECT_EQ(r.retEvento[0].RetInfEvento.cStat, 135);
    // The reply names the recipient by CPFDest; CNPJDest receives either kind of document.
    EXPECT_EQ(r.retEvento[0].RetInfEvento.CNPJDest, u"12345678909"_s);
    EXPECT_EQ(r.retEvento[0].RetInfEvento.nProt, u"891260000000001"_s);
    // The kept text must be the reply's infEvento; the event has an element of the same name whose
    // Id starts with ID110150.
    EXPECT_TRUE(r.retEvento[0].RetInfEvento.XML.startsWith("<infEvento Id=\"ID891260000000001\">"));

    // The same reader on a batch reply: nothing of the event document is left over.
    r.Leitor.Arquivo = kRetEnvEvento;
    ASSERT_TRUE(r.LerXml());
    EXPECT_TRUE(r.InfEvento.chNFe.isEmpty());
    EXPECT_TRUE(r.signature.DigestValue.isEmpty());
    // This is 2^53 + 1, the first whole number a double cannot hold: a reader passing through
    // floating point would give 9007199254740992.
    EXPECT_EQ(r.idLote, 9007199254740993LL);
    EXPECT_EQ(r.cStat, 128);
    ASSERT_EQ(r.retEvento.Count(), 3);
    EXPECT_EQ(r.retEvento[0].RetInfEvento.nProt, u"135260000000001"_s);
    EXPECT_EQ(r.retEvento[1].RetInfEvento.cStat, 573);
    EXPECT_EQ(r.retEvento[1].RetInfEvento.chNFePend.Count(), 2);
    EXPECT_EQ(r.retEvento[2].RetInfEvento.tpEvento, TpcnTpEvento::teCCe);

    // An author with a CPF: the downloader's CNPJ in the detail is not taken for it.
    QString comCPF = kProcEvento;
    // The author was the first CNPJ in the text. After the swap the first one left belongs to a
    // downloader, so a reader that searched the whole document for a CNPJ would return
    // 11222333000181.
    comCPF.replace(u"<CNPJ>34128745000152</CNPJ>"_s, u"<CPF>12345678909</CPF>"_s);
    r.Leitor.Arquivo = comCPF;
    ASSERT_TRUE(r.LerXml());
    EXPECT_EQ(r.InfEvento.CNPJ, u"12345678909"_s);

    // A root the reader does not know makes LerXml return false.
    r.Leitor.Arquivo = u"<outraCoisa/>"_s;
    EXPECT_FALSE(r.LerXml());
    // A known root, but month 13, day 45 and hour 99: an impossible date is also reported by the
    // return value, not by an exception.
    r.Leitor.Arquivo = u"<retEvento><infEvento><dhRegEvento>2026-13-45T99:00:00</dhRegEvento></infEvento></retEvento>"_s;
    EXPECT_FALSE(r.LerXml());
}

TEST(NFeEventos, EventDocumentReadIntoTheBatchWritesBackWhole)
{
    // Reads an event with its reply into a batch and writes it out again, so that whatever the
    // reader drops would be missing from the new text.
    TEventoNFe lote;
    lote.Versao = u"1.00"_s;
    ASSERT_TRUE(lote.LerXMLFromString(kProcEvento));
    ASSERT_EQ(lote.Evento.Count(), 1);
    const TInfEventoCollectionItem& item = lote.Evento[0];
    // The item keeps the source text exactly as it was read, line break and reply included.
    EXPECT_EQ(item.XML, kProcEvento);
    // Mended: every downloader is kept, not only the first.
    ASSERT_EQ(item.InfEvento.detEvento.autXML.Count(), 2);
    EXPECT_EQ(item.InfEvento.cOrgao(), 91);
    EXPECT_EQ(item.RetInfEvento.nProt, u"891260000000001"_s);
    EXPECT_EQ(item.signature.SignatureValue, u"c2lnbmF0dXJl"_s);

    lote.GerarXML();
    const QString xml = lote.Gerador.ArquivoFormatoXML;
    EXPECT_TRUE(xml.contains(u"<autXML><CNPJ>11222333000181</CNPJ></autXML><autXML><CPF>12345678909</CPF></autXML>"));
    EXPECT_TRUE(xml.contains(u"</infEvento><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">"));
    EXPECT_TRUE(xml.contains(u"<SignatureValue>c2lnbmF0dXJl</SignatureValue>"));
    // Type, key and sequence read from the document lead back to the id that was signed. A
    // different id would no longer match the Reference of the stored signature.
    EXPECT_TRUE(xml.contains(u"Id=\"ID1101503518083412874500015255001000047428192000749801\""));
}

TEST(NFeEventos, StoredCorrectionLetterSentAgainKeepsItsLegalTextAndOffset)
{
    // A letter another system issued in summer time, with the accented spelling of the conditions
    // of use (the schema accepts it and the plain one, nothing in between).
    const QString condicoes = u"A Carta de Correção é disciplinada pelo § 1º-A do art. 7º do Convênio S/N, de 15 de dezembro de 1970 e "
                              u"pode ser utilizada para regularização de erro ocorrido na emissão de documento fiscal, desde que o erro "
                              u"não esteja relacionado com: I - as variáveis que determinam o valor do imposto tais como: base de "
                              u"cálculo, alíquota, diferença de preço, quantidade, valor da operação ou da prestação; II - a correção "
                              u"de dados cadastrais que implique mudança do remetente ou do destinatário; III - a data de emissão ou de "
                              u"saída."_s;
    // A bare event with no reply around it. Its offset is -02:00 and its conditions are accented,
    // both different from what this writer would produce by itself.
    const QString guardado = u"<evento versao=\"1.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infEvento "
                             u"Id=\"ID1101103518083412874500015255001000047428192000749801\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb>"
                             u"<CNPJ>34128745000152</CNPJ><chNFe>35180834128745000152550010000474281920007498</chNFe>"
                             u"<dhEvento>2018-11-20T09:15:00-02:00</dhEvento><tpEvento>110110</tpEvento><nSeqEvento>1</nSeqEvento>"
                             u"<verEvento>1.00</verEvento><detEvento versao=\"1.00\"><descEvento>Carta de Correcao</descEvento>"
                             u"<xCorrecao>Endereco do destinatario corrigido</xCorrecao><xCondUso>"_s
        + condicoes
        + u"</xCondUso></detEvento></infEvento><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
          u"<Reference URI=\"#ID1101103518083412874500015255001000047428192000749801\"><DigestValue>ZGlnZXN0"
          u"</DigestValue></Reference></SignedInfo><SignatureValue>c2lnbmF0dXJl</SignatureValue><KeyInfo><X509Data>"
          u"<X509Certificate>Y2VydA==</X509Certificate></X509Data></KeyInfo></Signature></evento>"_s;

    // This machine says -03:00 and strips accents from free text, as a shop's settings do.
    const TTimeZoneModoDeteccao modo = TimeZoneConf().ModoDeteccao();
    // The time zone settings are shared by the whole process, so mode and text are saved here and
    // put back after the writing.
    const QString fuso = TimeZoneConf().TimeZoneStr();
    TimeZoneConf().setModoDeteccao(tzManual);
    TimeZoneConf().setTimeZoneStr(u"-03:00"_s);
    TEventoNFe lote;
    lote.Versao = u"1.00"_s;
    // The stored letter is a single event and brings no batch number, so it is given here.
    lote.idLote = 7;
    ASSERT_TRUE(lote.LerXMLFromString(guardado));
    // Without this option the accents would survive anyway and the check on xCondUso would prove
    // nothing.
    ASSERT_TRUE(lote.Gerador.Opcoes.RetirarAcentos);
    // The result is kept in a variable so that the settings can be restored before anything is
    // checked.
    const bool ok = lote.GerarXML();
    TimeZoneConf().setModoDeteccao(modo);
    // The text is put back just when the earlier mode was the manual one.
    if (modo == tzManual) TimeZoneConf().setTimeZoneStr(fuso);

    EXPECT_TRUE(ok) << lote.Gerador.ListaDeAlertas.join(u'\n');
    const QString xml = lote.Gerador.ArquivoFormatoXML;
    // The conditions are compared whole: changing even one accented letter would give a spelling
    // that the schema refuses.
    EXPECT_TRUE(xml.contains(u"<xCondUso>"_s + condicoes + u"</xCondUso>"_s)) << xml;
    // The offset read with the event wins over the -03:00 configured above. Rewriting 09:15 with
    // -03:00 would move the event by one hour.
    EXPECT_TRUE(xml.contains(u"<dhEvento>2018-11-20T09:15:00-02:00</dhEvento>")) << xml;
    // Free text still goes through the filter.
    EXPECT_TRUE(xml.contains(u"<xCorrecao>Endereco do destinatario corrigido</xCorrecao>"));
    if (xmllintDisponivel()) {
        // Confirms that the accented conditions, kept as they were, pass the correction letter's
        // schema.
        EXPECT_EQ(validarEsquema(xml, u"envCCe_v1.00.xsd"_s), QString()) << xml;
    }
}
