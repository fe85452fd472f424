// MDF-e service messages: the consult and the not-closed query written and judged by xmllint, the
// batch assembled, and the answers read (retEnviMDFe, retConsSitMDFe with its protocol only for
// 100, 101 and 132, retConsMDFeNaoEnc with its open manifests in order).
#include "comum.h"

#include "fiscal/transport/mdfe/mensagens.h"

#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::mdfe;
using namespace Qt::StringLiterals;

namespace {

// The last digit, 8, is the check digit of the 43 before it; the tests rely on this key raising no
// alert.
const QString kChave = u"41261206157250000116580010000001231407182938"_s;
// This is the whole attribute, not just the address, so it can be pasted straight into a start
// tag.
const QString kNS = u"xmlns=\"http://www.portalfiscal.inf.br/mdfe\""_s;

// Writes the query for one key and returns the XML. If alertas is given, its content is replaced,
// not extended, so the same list can serve several calls.
QString consSit(const QString& chave, QStringList* alertas = nullptr)
{
    TConsSitMDFe c;
    c.tpAmb = TpcnTipoAmbiente::taHomologacao;
    c.chMDFe = chave;
    c.Versao = u"3.00"_s;
    // Key, environment and version must be set before this call, and the alerts and the XML are
    // taken from Gerador after it; both are copied out because c ends with the function.
    c.GerarXML();
    if (alertas) *alertas = c.Gerador.ListaDeAlertas;
    return c.Gerador.ArquivoFormatoXML;
}

// Works like consSit, but takes a CNPJ or CPF, punctuated or not, and asks in the production
// environment.
QString naoEnc(const QString& doc, QStringList* alertas = nullptr)
{
    TConsMDFeNaoEnc c;
    c.tpAmb = TpcnTipoAmbiente::taProducao;
    c.CNPJCPF = doc;
    c.Versao = u"3.00"_s;
    // The class's own options, accent removal on: the fixed service name keeps its accent anyway.
    c.GerarXML();
    if (alertas) *alertas = c.Gerador.ListaDeAlertas;
    return c.Gerador.ArquivoFormatoXML;
}

// The cStat given here is the protocol's own, inside infProt, and is separate from the status of
// the answer that encloses it. The reason text stays the same for whatever code is passed.
QString protocolo(int cStat)
{
    return u"<protMDFe versao=\"3.00\"><infProt><tpAmb>2</tpAmb><verAplic>SVRS</verAplic><chMDFe>"_s + kChave
        + u"</chMDFe><dhRecbto>2026-12-14T10:00:00-03:00</dhRecbto><nProt>941260000012345</nProt>"
          u"<digVal>q1w2e3r4t5y6u7i8o9p0a1s2d3f=</digVal><cStat>"_s
        + QString::number(cStat) + u"</cStat><xMotivo>Autorizado o uso do MDF-e</xMotivo></infProt></protMDFe>"_s;
}

} // namespace

TEST(MDFeMensagens, ConsultaPorChaveValidaNoEsquema)
{
    QStringList alertas;
    // The key goes in with the MDFe prefix it has in a document Id, and the element is expected to
    // hold the 44 digits alone.
    const QString xml = consSit(u"MDFe"_s + kChave, &alertas);
    EXPECT_TRUE(alertas.isEmpty()) << alertas.join(u'|').toStdString();
    EXPECT_TRUE(xml.contains(u"<chMDFe>"_s + kChave + u"</chMDFe>"_s));
    // An empty string from validar means the schema accepts the XML; otherwise the text appears in
    // the failure message.
    EXPECT_EQ(mdfe_teste::validar(xml, u"consSitMDFe_v3.00.xsd"_s), QString());

    consSit(kChave.left(43) + u'1', &alertas); // a wrong check digit
    EXPECT_TRUE(alertas.join(u'|').contains(u"Chave do MDFe inválida"_s));
}

TEST(MDFeMensagens, NaoEncerradosPorCNPJOuCPF)
{
    // The document as typed, the element it must become, and whether an alert is expected.
    struct Caso {
        const char16_t* doc;
        const char16_t* elemento;
        bool alerta;
    };
    // The number of digits decides the element: 9 or 11 give a CPF, 13 or 14 a CNPJ, padded with
    // zeros on the left to 11 or 14. So 123456789 becomes 00123456789 and raises an alert, while
    // 6157250000116 regains its lost zero and is valid. The last row shows that a wrong check
    // digit is reported but still written.
    const Caso casos[] = {
        {u"06.157.250/0001-16", u"<CNPJ>06157250000116</CNPJ>", false},
        {u"123.456.789-09", u"<CPF>12345678909</CPF>", false},
        {u"123456789", u"<CPF>00123456789</CPF>", true},
        {u"6157250000116", u"<CNPJ>06157250000116</CNPJ>", false},
        {u"06157250000117", u"<CNPJ>06157250000117</CNPJ>", true},
    };
    for (const Caso& k : casos) {
        QStringList alertas;
        const QString xml = naoEnc(QString::fromUtf16(k.doc), &alertas);
        EXPECT_TRUE(xml.contains(QString::fromUtf16(k.elemento))) << xml.toStdString();
        // Checks both directions: a missing alert fails the test as much as an unexpected one.
        EXPECT_EQ(!alertas.isEmpty(), k.alerta) << alertas.join(u'|').toStdString();
        EXPECT_TRUE(xml.contains(u"<xServ>CONSULTAR NÃO ENCERRADOS</xServ>"_s));
        // The schema judges just the documents from which no alert is expected.
        if (!k.alerta) {
            EXPECT_EQ(mdfe_teste::validar(xml, u"consMDFeNaoEnc_v3.00.xsd"_s), QString()) << xml.toStdString();
        }
    }
}

TEST(MDFeMensagens, LoteDeEnvio)
{
    // The declaration and the line break after it must go, since XML allows a declaration only at
    // the very start of a document and here the manifest ends up inside the batch.
    const QString lote = MontarEnviMDFe(u"3.00"_s, 42, {u"<?xml version=\"1.0\"?>\n<MDFe>a</MDFe>"_s});
    EXPECT_EQ(lote, u"<enviMDFe "_s + kNS + u" versao=\"3.00\"><idLote>42</idLote><MDFe>a</MDFe></enviMDFe>"_s);
}

TEST(MDFeMensagens, RespostaDoLote)
{
    TretEnvMDFe r;
    r.Leitor.Arquivo = u"<retEnviMDFe "_s + kNS
        + u" versao=\"3.00\"><tpAmb>2</tpAmb><cUF>41</cUF><verAplic>SVRS</verAplic><cStat>103</cStat>"
          u"<xMotivo>Lote recebido com sucesso</xMotivo><infRec><nRec>411000000012345</nRec>"
          u"<dhRecbto>2026-12-14T10:00:00-03:00</dhRecbto><tMed>1</tMed></infRec></retEnviMDFe>"_s;
    // ASSERT, because the values checked next mean nothing if the reading failed.
    ASSERT_TRUE(r.LerXml());
    EXPECT_EQ(r.cStat, 103);
    EXPECT_EQ(r.cUF, 41);
    EXPECT_EQ(r.infRec.nRec, u"411000000012345");
    EXPECT_EQ(r.infRec.tMed, 1);

    // A rejection without infRec is still a successful reading; the receipt members keep their
    // empty values, with an invalid date and a zero time.
    TretEnvMDFe sem;
    sem.Leitor.Arquivo = u"<retEnviMDFe versao=\"3.00\"><cStat>215</cStat><xMotivo>Falha</xMotivo></retEnviMDFe>"_s;
    ASSERT_TRUE(sem.LerXml());
    EXPECT_TRUE(sem.infRec.nRec.isEmpty());
    EXPECT_FALSE(sem.infRec.dhRecbto.isValid());
    EXPECT_EQ(sem.infRec.tMed, 0);

    // Another root element makes the reading fail even though it contains a cStat.
    TretEnvMDFe outro;
    outro.Leitor.Arquivo = u"<retEnviCte><cStat>103</cStat></retEnviCte>"_s;
    EXPECT_FALSE(outro.LerXml());
}

TEST(MDFeMensagens, RespostaDaConsultaLeProtocoloSo100_101E132)
{
    // A complete processed event: the closing event followed by its answer, both for kChave. The
    // event's nProt is the manifest's protocol and the answer's is the event's own, so the two
    // numbers differ and cannot be mistaken for each other below.
    const QString evento = u"<procEventoMDFe versao=\"3.00\"><eventoMDFe versao=\"3.00\"><infEvento Id=\"ID110112"_s + kChave
        + u"01\"><cOrgao>41</cOrgao><tpAmb>2</tpAmb><CNPJ>06157250000116</CNPJ><chMDFe>"_s + kChave
        + u"</chMDFe><dhEvento>2026-12-14T11:00:00-03:00</dhEvento><tpEvento>110112</tpEvento><nSeqEvento>1"
          u"</nSeqEvento><detEvento versaoEvento=\"3.00\"><evEncMDFe><descEvento>Encerramento</descEvento>"
          u"<nProt>941260000012345</nProt><dtEnc>2026-12-14</dtEnc><cUF>41</cUF><cMun>4106902</cMun></evEncMDFe>"
          u"</detEvento></infEvento></eventoMDFe><retEventoMDFe versao=\"3.00\"><infEvento><tpAmb>2</tpAmb>"
          u"<cStat>135</cStat><xMotivo>Evento registrado</xMotivo><chMDFe>"_s
        + kChave + u"</chMDFe><tpEvento>110112</tpEvento><nProt>941260000099999</nProt></infEvento>"
                   u"</retEventoMDFe></procEventoMDFe>"_s;
    // The protocol with status 100 is present in each answer built here, so whether it gets read
    // depends on the outer cStat alone.
    const auto resposta = [&](int cStat, bool comEvento) -> QString {
        return u"<retConsSitMDFe "_s + kNS + u" versao=\"3.00\"><tpAmb>2</tpAmb><verAplic>SVRS</verAplic><cStat>"_s
            + QString::number(cStat) + u"</cStat><xMotivo>Situação</xMotivo><cUF>41</cUF>"_s + protocolo(100)
            + (comEvento ? evento : QString()) + u"</retConsSitMDFe>"_s;
    };
    // Three codes that bring the protocol in and four that leave it out. The object is created
    // anew in each turn because a reading does not clear the protocol of the one before.
    for (const int cStat : {100, 101, 132, 104, 110, 129, 301}) {
        TRetConsSitMDFe r;
        r.Leitor.Arquivo = resposta(cStat, cStat == 132);
        ASSERT_TRUE(r.LerXml()) << cStat;
        EXPECT_EQ(r.cStat, cStat); // the answer's own, not the protocol's
        const bool lido = cStat == 100 || cStat == 101 || cStat == 132;
        // With the other codes the protocol number, its XML and the key all stay empty, although
        // the text contains them.
        EXPECT_EQ(r.protMDFe.nProt.isEmpty(), !lido) << cStat;
        EXPECT_EQ(r.XMLprotMDFe.startsWith(u"<protMDFe"_s), lido) << cStat;
        EXPECT_EQ(r.chMDFe.isEmpty(), !lido) << cStat;
        if (cStat == 132) {
            // Stops here if the list is empty, before the index below would be used on it.
            ASSERT_EQ(r.procEventoMDFe.Count(), 1);
            // One object holds both halves of the event: InfEvento comes from the request and
            // retEvento from the answer.
            const TRetEventoMDFe& e = r.procEventoMDFe[0].RetEventoMDFe;
            EXPECT_EQ(e.InfEvento.tpEvento, TpcnTpEvento::teEncerramento);
            EXPECT_EQ(e.InfEvento.detEvento.cMun, 4106902);
            ASSERT_EQ(e.retEvento.Count(), 1);
            EXPECT_EQ(e.retEvento[0].RetInfEvento.nProt, u"941260000099999");
        }
    }
    // Nothing is reset: a second answer without a protocol keeps the first's.
    TRetConsSitMDFe duas;
    duas.Leitor.Arquivo = resposta(100, false);
    ASSERT_TRUE(duas.LerXml());
    // This answer contains the same protocol number, but the loop above shows that it is not read
    // for 110, so the number found afterwards is left from the first reading. Use a new object for
    // each answer.
    duas.Leitor.Arquivo = resposta(110, false);
    ASSERT_TRUE(duas.LerXml());
    EXPECT_EQ(duas.cStat, 110);
    EXPECT_EQ(duas.protMDFe.nProt, u"941260000012345");

    // A reply with a document type declaration is refused, whatever it holds.
    TRetConsSitMDFe doctype;
    doctype.Leitor.Arquivo = u"<!DOCTYPE r [<!ENTITY x \"y\">]>"_s + resposta(100, false);
    EXPECT_FALSE(doctype.LerXml());
    // Still zero, so the refusal comes before the status is taken from the text.
    EXPECT_EQ(doctype.cStat, 0);

    TRetConsSitMDFe errado;
    errado.Leitor.Arquivo = u"<retConsSitCTe><cStat>100</cStat></retConsSitCTe>"_s;
    EXPECT_FALSE(errado.LerXml());
}

TEST(MDFeMensagens, RespostaDosNaoEncerrados)
{
    const auto item = [](const QString& chave, const QString& prot) -> QString {
        return u"<infMDFe><chMDFe>"_s + chave + u"</chMDFe><nProt>"_s + prot + u"</nProt></infMDFe>"_s;
    };
    // Three manifests with distinct keys and protocols, so that a swapped or lost item shows.
    const QString tres = u"<retConsMDFeNaoEnc "_s + kNS
        + u" versao=\"3.00\"><tpAmb>1</tpAmb><verAplic>SVRS</verAplic><cStat>111</cStat>"
          u"<xMotivo>Consulta não encerrados localizou MDF-e nessa situação</xMotivo><cUF>41</cUF>"_s
        + item(u"A1"_s, u"P1"_s) + item(u"A2"_s, u"P2"_s) + item(u"A3"_s, u"P3"_s) + u"</retConsMDFeNaoEnc>"_s;
    TRetConsMDFeNaoEnc r;
    r.Leitor.Arquivo = tres;
    ASSERT_TRUE(r.LerXml());
    EXPECT_EQ(r.cStat, 111);
    EXPECT_EQ(r.cUF, 41);
    EXPECT_EQ(r.tpAmb, TpcnTipoAmbiente::taProducao);
    ASSERT_EQ(r.InfMDFe.Count(), 3);
    EXPECT_EQ(r.InfMDFe[0].chMDFe, u"A1");
    // Checking the first key and the last protocol is enough to notice a reversed list.
    EXPECT_EQ(r.InfMDFe[2].nProt, u"P3");

    // Each reading starts a new list.
    r.Leitor.Arquivo = u"<retConsMDFeNaoEnc versao=\"3.00\"><tpAmb>1</tpAmb><cStat>112</cStat>"
                       u"<xMotivo>Consulta não encerrados não localizou MDF-e nessa situação</xMotivo><cUF>41</cUF>"
                       u"</retConsMDFeNaoEnc>"_s;
    // The same object is read again on purpose: unlike the protocol in TRetConsSitMDFe, the three
    // items must be gone even though this answer brings none to replace them.
    ASSERT_TRUE(r.LerXml());
    EXPECT_EQ(r.cStat, 112);
    EXPECT_EQ(r.InfMDFe.Count(), 0);

    TRetConsMDFeNaoEnc doctype;
    doctype.Leitor.Arquivo = u"<!DOCTYPE r [<!ENTITY x \"y\">]>"_s + tres;
    EXPECT_FALSE(doctype.LerXml());
    // The refused text holds three manifests, and none of them may reach the list.
    EXPECT_EQ(doctype.InfMDFe.Count(), 0);

    TRetConsMDFeNaoEnc sem;
    sem.Leitor.Arquivo = u"<outro/>"_s;
    EXPECT_FALSE(sem.LerXml());
}
