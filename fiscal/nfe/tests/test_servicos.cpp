// Status, receipt and registry messages, the authorisation replies, and the distribution
// request and reply with its compressed documents.
#include "apoio_leitura.h"

#include "base/errors.h"
#include "fiscal/nfe/messages/distdfe.h"
#include "fiscal/nfe/messages/servicos.h"
#include "fiscal/nfe/messages/servicos_autorizacao.h"
#include "testsupport/descompactar.h"

#include <QRegularExpression>

#include <gtest/gtest.h>
#include <zlib.h>

using namespace quorel;
using namespace quorel::teste;
using namespace Qt::StringLiterals;

namespace {

// The element 'nome' of a sample message, with the blanks between tags removed.
QString elementoCompacto(const QString& xml, const QString& nome)
{
    // The opening marker ends in a blank, so only a tag with attributes matches, and a longer name
    // with the same beginning does not. For consStatServ the slice runs from "<consStatServ " to
    // "</consStatServ>".
    QString t = trecho(xml, u'<' + nome + u' ', u"</"_s + nome + u'>');
    // Only blanks that stand between a closing and an opening bracket go. Blanks inside a text
    // value stay, so the result can be compared character by character with what the writers
    // produce.
    t.replace(QRegularExpression(u">\\s+<"_s), u"><"_s);
    return t;
}

// Compresses as zlib does with the window bits given (31: gzip, 15: zlib) and encodes Base64.
QString compactar(const QString& xml, int janela = 31)
{
    // The text is turned into UTF-8 before compressing, so accented letters take two bytes. Base64
    // is plain ASCII, which makes the Latin-1 conversion lossless.
    return QString::fromLatin1(teste::comprimir(xml.toUtf8(), janela).toBase64());
}

// A zip archive holding one deflated member, built by hand (local header only is enough here).
QString compactarZip(const QString& xml)
{
    // Negative window bits make zlib write a raw deflate stream without header or checksum, which
    // is the form a zip member is stored in. compactar returns Base64, so the next line decodes it
    // again to get the bytes.
    const QString cru = compactar(xml, -15);
    const QByteArray dados = QByteArray::fromBase64(cru.toLatin1());
    // The explicit length takes exactly the four signature bytes of a zip local header.
    QByteArray zip("PK\x03\x04", 4);
    // Zip header numbers are little-endian: the low byte goes first, so 20 is written as 14 00 in
    // hexadecimal. le32 reuses le16, low half first, and the calls below must keep the order of
    // the header fields because nothing labels them.
    const auto le16 = [&](quint16 v) { zip.append(char(v & 0xff)).append(char(v >> 8)); };
    const auto le32 = [&](quint32 v) { le16(quint16(v & 0xffff)); le16(quint16(v >> 16)); };
    le16(20);
    le16(0);
    // Method 8 is deflate and has to agree with the raw stream made above. The two zeros after it
    // are the time and date of the member.
    le16(8);
    le16(0);
    le16(0);
    // The checksum covers the uncompressed UTF-8 bytes, not the deflated ones. Each temporary from
    // toUtf8() lives until the end of the whole statement, so the pointer handed to crc32 stays
    // valid during the call.
    le32(quint32(crc32(0, reinterpret_cast<const Bytef*>(xml.toUtf8().constData()), uInt(xml.toUtf8().size()))));
    // The compressed size comes first and the original size second. Swapping them would describe a
    // member of the wrong length.
    le32(quint32(dados.size()));
    le32(quint32(xml.toUtf8().size()));
    // Seven is the length of "doc.xml", appended below without a terminator; a different name
    // needs a different number here. The zero after it says there is no extra field, so the data
    // follows the name directly.
    le16(7);
    le16(0);
    zip.append("doc.xml").append(dados);
    return QString::fromLatin1(zip.toBase64());
}

// Summary of one invoice, reused by most distribution tests. The values matter to them: cSitNFe 3
// is expected back as snCancelado, tpNF 1 as tnSaida, and the escaped ampersand as a plain one. A
// later test replaces the whole xNome element by its exact text, so a change here must be made
// there too.
const QString kResNFe = uR"(<resNFe versao="1.01" xmlns="http://www.portalfiscal.inf.br/nfe"><chNFe>35180834128745000152550010000474281920007498</chNFe><CNPJ>34128745000152</CNPJ><xNome>Alimentos &amp; Cia Ltda.</xNome><IE>123456789012</IE><dhEmi>2018-08-07T09:19:15-03:00</dhEmi><tpNF>1</tpNF><vNF>347.28</vNF><digVal>aWpBMlDjIlWUn2ALNSdwzLi2ntE=</digVal><dhRecbto>2018-08-07T09:20:00-03:00</dhRecbto><nProt>135180527657478</nProt><cSitNFe>3</cSitNFe></resNFe>)"_s;

// The author is given by CPF instead of CNPJ, so the reader has to accept either tag for its
// single CNPJCPF field.
const QString kResEvento = uR"(<resEvento versao="1.01" xmlns="http://www.portalfiscal.inf.br/nfe"><cOrgao>35</cOrgao><CPF>12345678909</CPF><chNFe>35180834128745000152550010000474281920007498</chNFe><dhEvento>2018-08-08T10:00:00-03:00</dhEvento><tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento><xEvento>Cancelamento</xEvento><dhRecbto>2018-08-08T10:00:05-03:00</dhRecbto><nProt>135180527657479</nProt></resEvento>)"_s;

// Several tags repeat at different depths on purpose: nProt ends in 1 inside the CTe group and in
// 2 inside retEventoCTe, and infEvento appears in both the event and its reply. A reader that took
// the first match in the whole text would mix them up. The two itensAverbados groups differ in
// every value, so their order can be checked.
const QString kProcEventoCTe = uR"(<procEventoCTe versao="3.00" xmlns="http://www.portalfiscal.inf.br/cte"><eventoCTe versao="3.00"><infEvento Id="ID6106003518083412874500015255001000047428192000749801"><cOrgao>35</cOrgao><tpAmb>1</tpAmb><CNPJ>34128745000152</CNPJ><chCTe>35180834128745000152570010000474281920007491</chCTe><dhEvento>2018-08-09T11:00:00-03:00</dhEvento><tpEvento>610600</tpEvento><nSeqEvento>1</nSeqEvento><detEvento versaoEvento="3.00"><evCTeAutorizadoNFe><descEvento>CT-e Autorizado para NF-e</descEvento><CTe><chCTe>35180834128745000152570010000474281920007491</chCTe><modal>01</modal><dhEmi>2018-08-09T10:00:00-03:00</dhEmi><nProt>135180000000001</nProt><dhRecbto>2018-08-09T10:01:00-03:00</dhRecbto></CTe><emit><CNPJ>11222333000181</CNPJ><IE>110042490114</IE><xNome>Transportes Rápidos</xNome></emit><itensAverbados><dhEmbarque>2018-08-10T08:00:00-03:00</dhEmbarque><nItem>1</nItem><qItem>10</qItem></itensAverbados><itensAverbados><dhEmbarque>2018-08-11T08:00:00-03:00</dhEmbarque><nItem>2</nItem><qItem>20</qItem></itensAverbados></evCTeAutorizadoNFe></detEvento></infEvento></eventoCTe><retEventoCTe versao="3.00"><infEvento><tpAmb>1</tpAmb><cOrgao>35</cOrgao><cStat>135</cStat><xMotivo>Evento registrado</xMotivo><chCTe>35180834128745000152570010000474281920007491</chCTe><tpEvento>610600</tpEvento><nSeqEvento>1</nSeqEvento><dhRegEvento>2018-08-09T11:00:05-03:00</dhRegEvento><nProt>135180000000002</nProt></infEvento></retEventoCTe></procEventoCTe>)"_s;

// Builds a distribution reply around documents given as pairs of schema name and packed content.
// ultNSU and maxNSU are fixed and do not follow the documents, so with four documents the last
// one, ...322, lies beyond the ultNSU of ...321.
QString respostaDist(const QList<QPair<QString, QString>>& docs, int cStat = 138)
{
    QString r = uR"(<retDistDFeInt versao="1.01" xmlns="http://www.portalfiscal.inf.br/nfe"><tpAmb>1</tpAmb><verAplic>1.4.0</verAplic><cStat>)"_s
        + QString::number(cStat)
        + uR"(</cStat><xMotivo>Documento localizado</xMotivo><dhResp>2026-07-15T10:00:00-03:00</dhResp><ultNSU>000000987654321</ultNSU><maxNSU>000009876543210</maxNSU>)"_s;
    // With no documents the whole loteDistDFeInt group is left out, instead of being written
    // empty.
    if (!docs.isEmpty()) {
        r += u"<loteDistDFeInt>"_s;
        // Numbering starts at 987654319 and grows by one per document, padded to 15 digits: the
        // first is 000000987654319, the second 000000987654320. Tests that expect an NSU rely on
        // this start value.
        qint64 nsu = 987654319;
        for (const auto& [esquema, conteudo] : docs)
            r += u"<docZip NSU=\"%1\" schema=\"%2\">%3</docZip>"_s.arg(QString::number(nsu++).rightJustified(15, u'0'),
                                                                       esquema, conteudo);
        r += u"</loteDistDFeInt>"_s;
    }
    return r + u"</retDistDFeInt>"_s;
}

} // namespace

// Each block fills a request, generates it and compares the complete text, so the order of
// elements and attributes counts too. Where a schema is named, the same text is also validated;
// juizEsquema gives an empty string when there is nothing to object to.
TEST(NFeServicos, StatusReceiptAndRegistryRequests)
{
    {
        TConsStatServ s(u"4.00"_s, NameSpaceNFe(), QString(), true);
        s.tpAmb = TpcnTipoAmbiente::taHomologacao;
        s.cUF = 43;
        EXPECT_TRUE(s.GerarXML());
        EXPECT_EQ(s.Gerador.ArquivoFormatoXML,
                  elementoCompacto(lerFixture(u"xml/nfe/exemplo_xml_status.xml"_s), u"consStatServ"_s));
        EXPECT_EQ(juizEsquema(s.Gerador.ArquivoFormatoXML, u"consStatServ_v4.00.xsd"_s), QString());
        // The suffix becomes part of the root name and the namespace follows the family. cUF is
        // filled in just below although the last argument is false, which shows that the flag, not
        // an empty value, keeps it out of the message.
        TConsStatServ m(u"3.00"_s, NameSpaceMDFe(), u"MDFe"_s, false);
        m.cUF = 35;
        m.GerarXML();
        EXPECT_TRUE(m.Gerador.ArquivoFormatoXML.startsWith(u"<consStatServMDFe xmlns=\"http://www.portalfiscal.inf.br/mdfe\" versao=\"3.00\">"));
        EXPECT_FALSE(m.Gerador.ArquivoFormatoXML.contains(u"cUF"));
        // Only the ending is compared here, while the receipt request further down has its full
        // file name checked, built from nRec.
        EXPECT_TRUE(s.ObterNomeArquivo().endsWith(u"-ped-sta.xml"));
    }
    {
        // tpAmb is not set in this block, so the expected text also fixes its default, written as
        // 1.
        TConsReciDFe r(u"4.00"_s, NameSpaceNFe(), u"NFe"_s);
        r.nRec = u"351000012345678"_s;
        EXPECT_TRUE(r.GerarXML());
        EXPECT_EQ(r.Gerador.ArquivoFormatoXML,
                  u"<consReciNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>1</tpAmb>"
                  u"<nRec>351000012345678</nRec></consReciNFe>"_s);
        EXPECT_EQ(juizEsquema(r.Gerador.ArquivoFormatoXML, u"consReciNFe_v4.00.xsd"_s), QString());
        EXPECT_EQ(r.ObterNomeArquivo(), u"351000012345678-ped-rec.xml"_s);
        // Five digits instead of fifteen: GerarXML returns false and records an alert, but the
        // message is still written with the short value. Callers must therefore look at the return
        // value, not at whether there is text.
        r.nRec = u"12345"_s;
        EXPECT_FALSE(r.GerarXML());
        EXPECT_TRUE(r.Gerador.ArquivoFormatoXML.contains(u"<nRec>12345</nRec>"));
        EXPECT_TRUE(r.Gerador.ListaDeAlertas.join(u'\n').contains(u"Tamanho menor que o mínimo permitido"));
        // A corrected run drops the old alerts.
        r.nRec = u"351000012345678"_s;
        // The same object is used again, so true here depends on the alert list being emptied at
        // the start of each run. Otherwise the complaint about the short receipt would still
        // count.
        EXPECT_TRUE(r.GerarXML());
    }
    {
        // The registry request identifies the taxpayer by one document only, chosen from the
        // fields that are filled. The steps below change the fields of one object to go through
        // IE, CNPJ and CPF.
        TConsCad c;
        c.Versao = u"2.00"_s;
        c.UF = u"RS"_s;
        c.CNPJ = u"20532295000154"_s;
        EXPECT_TRUE(c.GerarXML());
        EXPECT_EQ(c.Gerador.ArquivoFormatoXML,
                  elementoCompacto(lerFixture(u"xml/nfe/exemplo_xml_cadastro_cnpj.xml"_s), u"ConsCad"_s));
        EXPECT_EQ(juizEsquema(c.Gerador.ArquivoFormatoXML, u"consCad_v2.00.xsd"_s), QString());
        // CNPJ is still filled from the step before, so this shows that IE takes precedence and
        // the CNPJ tag disappears.
        c.IE = u"0960123456"_s;
        c.GerarXML();
        EXPECT_TRUE(c.Gerador.ArquivoFormatoXML.contains(u"<IE>0960123456</IE></infCons>"));
        EXPECT_FALSE(c.Gerador.ArquivoFormatoXML.contains(u"<CNPJ>"));
        // IE has to be emptied first, since it would win again. The CNPJ field then holds 11
        // digits instead of 14, and the length makes the writer choose the CPF tag.
        c.IE.clear();
        c.CNPJ = u"12345678909"_s;
        c.GerarXML();
        EXPECT_TRUE(c.Gerador.ArquivoFormatoXML.contains(u"<CPF>12345678909</CPF>"));
    }
}

// The replies are parsed from literal texts, and readers are reused on purpose to show that each
// read starts from a clean state.
TEST(NFeServicos, StatusReceiptAndRegistryReplies)
{
    // The braces matter: with round brackets around QString() this line would declare a function
    // instead of an object.
    TRetConsStatServ st {QString()};
    st.Leitor.Arquivo = u"<retConsStatServ versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
                        u"<verAplic>SP_NFE_PL009_V4</verAplic><cStat>107</cStat><xMotivo>Serviço em Operação</xMotivo>"
                        u"<cUF>35</cUF><dhRecbto>2026-07-15T10:00:00-03:00</dhRecbto><tMed>1</tMed></retConsStatServ>"_s;
    ASSERT_TRUE(st.LerXml());
    EXPECT_EQ(st.versao, u"4.00"_s);
    EXPECT_EQ(st.tpAmb, TpcnTipoAmbiente::taHomologacao);
    EXPECT_EQ(st.cStat, 107);
    EXPECT_EQ(st.xMotivo, u"Serviço em Operação"_s);
    // The expected time is the wall clock of the message, 10:00:00, not shifted by its -03:00
    // offset.
    EXPECT_EQ(relogio(st.dhRecbto), u"2026-07-15 10:00:00"_s);
    // The constructor argument is part of what the reader accepts: the text just read without a
    // suffix is refused by a reader made for another family.
    TRetConsStatServ cte(u"Cte"_s);
    cte.Leitor.Arquivo = st.Leitor.Arquivo;
    EXPECT_FALSE(cte.LerXml());

    TRetConsReciDFe rec(u"NFe"_s);
    // Template of one protocol. %3 occurs twice, as the last digit of the seconds and of nProt, so
    // the second protocol gets 10:00:02 and 135260000000002.
    const QString prot = u"<protNFe versao=\"4.00\"><infProt Id=\"ID%1\"><tpAmb>1</tpAmb><chNFe>%2</chNFe>"
                         u"<dhRecbto>2026-07-15T10:00:0%3-03:00</dhRecbto><nProt>13526000000000%3</nProt>"
                         u"<cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe>"_s;
    QString resposta = u"<retConsReciNFe versao=\"4.00\"><tpAmb>1</tpAmb><nRec>351000012345678</nRec><cStat>104</cStat>"
                       u"<xMotivo>Lote processado</xMotivo><cUF>35</cUF>"_s;
    // The calls to arg fill the lowest placeholder left each time: the index, then a key of 44
    // equal digits, then the index again. Each protocol thus has its own key and number, which
    // shows up any mix-up of order.
    for (int i = 1; i <= 3; ++i)
        resposta += prot.arg(i).arg(QString(44, QChar(u'0' + i))).arg(i);
    resposta += u"</retConsReciNFe>"_s;
    rec.Leitor.Arquivo = resposta;
    ASSERT_TRUE(rec.LerXML());
    ASSERT_EQ(rec.ProtDFe.Count(), 3);
    EXPECT_EQ(rec.ProtDFe[2].chDFe, QString(44, u'3'));
    EXPECT_EQ(rec.ProtDFe[1].nProt, u"135260000000002"_s);
    EXPECT_EQ(rec.ProtDFe[0].Id, u"ID1"_s);
    // Besides the parsed fields, the reader keeps the protocol's own XML as it stood in the reply.
    EXPECT_TRUE(rec.ProtDFe[0].XMLprotDFe.startsWith(u"<protNFe versao=\"4.00\"><infProt Id=\"ID1\">"));
    rec.Leitor.Arquivo = u"<retConsReciNFe versao=\"4.00\"><tpAmb>1</tpAmb><cStat>105</cStat></retConsReciNFe>"_s;
    ASSERT_TRUE(rec.LerXML());
    EXPECT_EQ(rec.ProtDFe.Count(), 0); // reused reader: the earlier protocols are gone

    TRetConsCad cad;
    cad.Leitor.Arquivo = u"<retConsCad versao=\"2.00\"><infCons><verAplic>RS1</verAplic><cStat>111</cStat><xMotivo>Consulta cadastro com uma ocorrência</xMotivo>"
                         u"<UF>RS</UF><IE>0960123456</IE><dhCons>2026-07-15T10:00:00-03:00</dhCons><cUF>43</cUF>"
                         u"<infCad><IE>0960123456</IE><CNPJ>2532295000154</CNPJ><UF>RS</UF><cSit>1</cSit><indCredNFe>1</indCredNFe>"
                         u"<xNome>EMPRESA &amp; FILHOS</xNome><CNAE>4711302</CNAE><dIniAtiv>2001-05-10</dIniAtiv>"
                         u"<ender><xLgr>RUA A</xLgr><nro>10</nro><cMun>4314902</cMun><xMun>PORTO ALEGRE</xMun><CEP>90010000</CEP></ender></infCad>"
                         u"<infCad><IE>0960123457</IE><CPF>123456789</CPF><UF>RS</UF><cSit>0</cSit></infCad></infCons></retConsCad>"_s;
    ASSERT_TRUE(cad.LerXML());
    EXPECT_EQ(cad.cStat, 111);
    EXPECT_TRUE(cad.CNPJ.isEmpty()); // the query's own, never an entry's
    ASSERT_EQ(cad.InfCad.Count(), 2);
    // The entry came with 13 digits, 2532295000154; the reader pads it to the 14 of a CNPJ by
    // restoring the leading zero. The CPF of the second entry goes from 9 digits to 11 in the same
    // way.
    EXPECT_EQ(cad.InfCad[0].CNPJ, u"02532295000154"_s);
    EXPECT_EQ(cad.InfCad[0].xNome, u"EMPRESA & FILHOS"_s);
    EXPECT_EQ(cad.InfCad[0].cMun, 4314902);
    EXPECT_EQ(cad.InfCad[0].dIniAtiv.date(), QDate(2001, 5, 10));
    EXPECT_EQ(cad.InfCad[1].CPF, u"00123456789"_s);
    cad.Leitor.Arquivo = u"<retConsCad versao=\"2.00\"><infCons><cStat>259</cStat><CNPJ>20532295000154</CNPJ></infCons></retConsCad>"_s;
    ASSERT_TRUE(cad.LerXML());
    EXPECT_EQ(cad.CNPJ, u"20532295000154"_s);
    // This reply holds no infCad at all, yet the list has one entry with empty fields. Code that
    // counts entries must not take a count of one as proof that a registration was found.
    ASSERT_EQ(cad.InfCad.Count(), 1);
    EXPECT_TRUE(cad.InfCad[0].IE.isEmpty());
    // The root name alone is not enough: without its content the read reports failure.
    cad.Leitor.Arquivo = u"<retConsCad/>"_s;
    EXPECT_FALSE(cad.LerXML());
}

// Reads the reply to a sent batch, then situation replies with protocol, cancellation and events.
// One situation reader serves three texts in a row, from fullest to barest, so values left over
// from the text before would show.
TEST(NFeServicos, AuthorisationReplies)
{
    const QString lote = lerFixture(u"xml/nfe/exemplo_retorno_sucesso_envia_lote.xml"_s);
    // Stops the test at once if the sample could not be loaded, instead of letting every check
    // below fail for a reason that is hard to see.
    ASSERT_FALSE(lote.isEmpty());
    TretEnvNFe env;
    env.Leitor.Arquivo = lote;
    ASSERT_TRUE(env.LerXml());
    EXPECT_EQ(env.versao, u"4.00"_s);
    EXPECT_EQ(env.cStat, 104);
    EXPECT_EQ(env.cUF, 43);
    EXPECT_EQ(env.verAplic, u"RSnfce202110201401"_s);
    EXPECT_EQ(relogio(env.infRec.dhRecbto), u"2021-11-11 19:02:28"_s);
    // A foreign root is refused, and the fields are reset even so: cStat falls from 104 to 0 and
    // no old status can be taken for the new one.
    env.Leitor.Arquivo = u"<retConsSitNFe/>"_s;
    EXPECT_FALSE(env.LerXml());
    EXPECT_EQ(env.cStat, 0);

    // A synchronous send is read as a situation reply once its root is renamed.
    QString sincrono = lote;
    // The replacement touches every occurrence, so the opening and closing tags are renamed
    // together and the text stays well formed.
    sincrono.replace(u"retEnviNFe"_s, u"retConsSitNFe"_s);
    TRetConsSitNFe sit;
    sit.Leitor.Arquivo = sincrono;
    ASSERT_TRUE(sit.LerXml());
    EXPECT_EQ(sit.cStat, 104);
    EXPECT_EQ(sit.protNFe.nProt, u"143210000624926"_s);
    EXPECT_EQ(sit.protNFe.chNFe, u"43211105730928000145650010000002401717268120"_s);
    EXPECT_EQ(sit.protNFe.cStat, 100);
    // The kept protocol text starts at protNFe itself and not at the renamed root, so it can be
    // used apart from the reply.
    EXPECT_TRUE(sit.XMLprotNFe.startsWith(u"<protNFe versao=\"4.00\"><infProt>"));

    // Template of an event with its reply: %1 is the key, used three times, %2 a two-digit
    // sequence and %3 the justification. With "02" the reply's nProt becomes 1350000000000002,
    // distinct from the nProt inside detEvento.
    const QString evento = u"<procEventoNFe versao=\"1.00\"><evento versao=\"1.00\"><infEvento Id=\"ID110111%1%2\"><chNFe>%1</chNFe><tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento><detEvento versao=\"1.00\"><descEvento>Cancelamento</descEvento><nProt>135000000000001</nProt><xJust>%3</xJust></detEvento></infEvento></evento>"
                           u"<retEvento versao=\"1.00\"><infEvento><cStat>135</cStat><chNFe>%1</chNFe><nProt>13500000000000%2</nProt></infEvento></retEvento></procEventoNFe>"_s;
    const QString chave = u"35180834128745000152550010000474281920007498"_s;
    // Different groups repeat cStat, chNFe and nProt: the root says 101, the protocol 100 and the
    // cancellation 101 with a protocol ending in 9. Each value has to be taken from its own group,
    // not from the first tag of that name.
    sit.Leitor.Arquivo = u"<retConsSitNFe versao=\"4.00\"><tpAmb>1</tpAmb><cStat>101</cStat><xMotivo>Cancelamento homologado</xMotivo><chNFe>"_s
        + chave + u"</chNFe><protNFe versao=\"4.00\"><infProt><chNFe>"_s + chave
        + u"</chNFe><nProt>135000000000001</nProt><cStat>100</cStat></infProt></protNFe>"
          u"<retCancNFe versao=\"4.00\"><infCanc><tpAmb>1</tpAmb><cStat>101</cStat><chNFe>"_s
        + chave + u"</chNFe><nProt>135000000000009</nProt></infCanc></retCancNFe>"_s
        + evento.arg(chave, u"01"_s, u"Cancelada a pedido do cliente"_s)
        + evento.arg(chave, u"02"_s, u"Segunda tentativa registrada"_s) + u"</retConsSitNFe>"_s;
    ASSERT_TRUE(sit.LerXml());
    EXPECT_EQ(sit.retCancNFe.cStat, 101);
    EXPECT_EQ(sit.retCancNFe.nProt, u"135000000000009"_s);
    ASSERT_EQ(sit.procEventoNFe.Count(), 2);
    EXPECT_EQ(sit.procEventoNFe[0].RetEventoNFe.InfEvento.detEvento.xJust, u"Cancelada a pedido do cliente"_s);
    // Every event in the list carries its own list of replies, so the second event's reply is at
    // index 0 of that inner list.
    EXPECT_EQ(sit.procEventoNFe[1].RetEventoNFe.retEvento[0].RetInfEvento.nProt, u"1350000000000002"_s);
    EXPECT_TRUE(sit.procEventoNFe[1].RetEventoNFe.XML.startsWith("<procEventoNFe versao=\"1.00\">"));

    // A rejection reads the root only: nothing of the previous reply remains.
    sit.Leitor.Arquivo = u"<retConsSitNFe versao=\"4.00\"><tpAmb>1</tpAmb><cStat>217</cStat><xMotivo>Rejeição: NF-e não consta na base de dados da SEFAZ</xMotivo></retConsSitNFe>"_s;
    // Reading succeeds although the service rejected the query: the return value tells whether the
    // text was understood, and cStat tells what was answered.
    ASSERT_TRUE(sit.LerXml());
    EXPECT_EQ(sit.cStat, 217);
    EXPECT_TRUE(sit.protNFe.nProt.isEmpty());
    EXPECT_EQ(sit.retCancNFe.cStat, 0);
    EXPECT_TRUE(sit.procEventoNFe.isEmpty());
    EXPECT_TRUE(sit.XMLprotNFe.isEmpty());
}

// One request object goes through the three kinds of query, by single NSU, by last NSU and by key.
// The field of the former query is cleared before the next is expected to succeed, since the
// filled field decides which group is written.
TEST(NFeDistribuicao, RequestByLastNsuNsuAndKey)
{
    // The names of the wrapper, the key group and the key tag are passed in, which lets the same
    // class write the requests of other document families. The final flag goes with cUFAutor being
    // written.
    TDistDFeInt d(u"1.01"_s, NameSpaceNFe(), u"nfeDadosMsg"_s, u"consChNFe"_s, u"chNFe"_s, true);
    d.tpAmb = TpcnTipoAmbiente::taHomologacao;
    d.cUFAutor = 35;
    d.CNPJCPF = u"93623057000128"_s;
    d.NSU = u"200"_s;
    EXPECT_TRUE(d.GerarXML()) << d.Gerador.ListaDeAlertas.join(u'\n');
    // The sample is brought to the writer's form before comparing: blanks between tags are
    // dropped, and so is the namespace of the wrapper, which the writer leaves out.
    EXPECT_EQ(d.Gerador.ArquivoFormatoXML,
              trecho(lerFixture(u"xml/nfe/exemplo_xml_dist_dfe.xml"_s), u"<nfeDadosMsg "_s, u"</nfeDadosMsg>"_s)
                  .replace(QRegularExpression(u">\\s+<"_s), u"><"_s)
                  .replace(u"<nfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeDistribuicaoDFe\">"_s,
                           u"<nfeDadosMsg>"_s));
    // The lambda captures the request by reference and cuts the text anew on each call, so it
    // shows the latest generation. The schema describes distDFeInt only, hence the wrapper is cut
    // away.
    const auto corpo = [&] { return trecho(d.Gerador.ArquivoFormatoXML, u"<distDFeInt "_s, u"</distDFeInt>"_s); };
    EXPECT_EQ(juizEsquema(corpo(), u"distDFeInt_v1.01.xsd"_s), QString());

    d.NSU.clear();
    d.ultNSU = u"123"_s;
    d.GerarXML();
    EXPECT_TRUE(corpo().contains(u"<distNSU><ultNSU>000000000000123</ultNSU></distNSU>"));

    // Mended: an NSU above the 32-bit range is kept whole, never turned into zeros.
    d.ultNSU = u"987654321012345"_s;
    EXPECT_TRUE(d.GerarXML());
    EXPECT_TRUE(corpo().contains(u"<ultNSU>987654321012345</ultNSU>"));
    // A letter among the digits makes the number invalid and is reported as an alert. The next
    // value has 16 digits, one more than an NSU can hold, and is refused as well.
    d.ultNSU = u"12a"_s;
    EXPECT_FALSE(d.GerarXML());
    EXPECT_TRUE(d.Gerador.ListaDeAlertas.join(u'\n').contains(u"NSU inválido"));
    d.ultNSU = u"1234567890123456"_s;
    EXPECT_FALSE(d.GerarXML());

    d.Chave = u"3518083412874500015255001000047428192000749"_s; // 43 digits
    d.ultNSU.clear();
    EXPECT_FALSE(d.GerarXML());
    // A key one digit short raises two separate alerts, one for the invalid key and one for the
    // length.
    const QString alertas = d.Gerador.ListaDeAlertas.join(u'\n');
    EXPECT_TRUE(alertas.contains(u"Chave do DFe inválida"));
    EXPECT_TRUE(alertas.contains(u"Tamanho menor que o mínimo permitido"));
    // The missing last digit completes the key to 44, and the same object now succeeds, so the
    // alerts of the failed run are gone.
    d.Chave += u'8';
    EXPECT_TRUE(d.GerarXML());
    EXPECT_TRUE(corpo().contains(u"<consChNFe><chNFe>35180834128745000152550010000474281920007498</chNFe></consChNFe>"));
    EXPECT_EQ(juizEsquema(corpo(), u"distDFeInt_v1.01.xsd"_s), QString());

    // With an empty wrapper name distDFeInt itself is the root. cUFAutor is filled below although
    // the flag is false, so its absence comes from the flag.
    TDistDFeInt m(u"3.00"_s, NameSpaceMDFe(), QString(), u"consChMDFe"_s, u"chMDFe"_s, false);
    m.cUFAutor = 35;
    m.CNPJCPF = u"93623057000128"_s;
    m.ultNSU = u"0"_s;
    m.GerarXML();
    EXPECT_TRUE(m.Gerador.ArquivoFormatoXML.startsWith(u"<distDFeInt xmlns=\"http://www.portalfiscal.inf.br/mdfe\""));
    EXPECT_FALSE(m.Gerador.ArquivoFormatoXML.contains(u"cUFAutor"));
}

// Follows a reply from the packed text to the parsed fields: each docZip is decoded, unpacked,
// matched to a kind by its schema name and read into the part of the item that fits that kind.
TEST(NFeDistribuicao, ReplyDocumentsAreUnpackedAndRead)
{
    const QString nfeProc = lerFixture(u"xml/nfe/35180834128745000152550010000474281920007498-nfe.xml"_s);
    ASSERT_FALSE(nfeProc.isEmpty());
    QString cancelada = nfeProc;
    // The status in the protocol is what should turn the full invoice into a cancelled one, so 100
    // is changed to 101 and snCancelado is expected below.
    cancelada.replace(u"<cStat>100</cStat>"_s, u"<cStat>101</cStat>"_s);

    // The correction text holds a numeric character reference, &#237;, which has to come back as
    // the letter í and not as the raw reference.
    const QString procEvento = u"<procEventoNFe versao=\"1.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><evento versao=\"1.00\">"
                               u"<infEvento Id=\"ID1101103518083412874500015255001000047428192000749801\"><cOrgao>35</cOrgao><tpAmb>1</tpAmb>"
                               u"<CNPJ>34128745000152</CNPJ><chNFe>35180834128745000152550010000474281920007498</chNFe>"
                               u"<dhEvento>2018-08-09T11:00:00-03:00</dhEvento><tpEvento>110110</tpEvento><nSeqEvento>1</nSeqEvento>"
                               u"<verEvento>1.00</verEvento><detEvento versao=\"1.00\"><descEvento>Carta de Correcao</descEvento>"
                               u"<xCorrecao>Peso l&#237;quido corrigido</xCorrecao></detEvento></infEvento></evento>"
                               u"<retEvento versao=\"1.00\"><infEvento Id=\"ID135180000000003\"><cStat>135</cStat><xMotivo>Evento registrado</xMotivo>"
                               u"<nProt>135180000000003</nProt></infEvento></retEvento></procEventoNFe>"_s;
    TRetDistDFeInt r(u"NFe"_s);
    // The four documents go through three wrappers, gzip, zlib and zip, without the reply saying
    // which. The reader has to recognise each from the data itself.
    r.Leitor.Arquivo = respostaDist({{u"resNFe_v1.01.xsd"_s, compactar(kResNFe)},
                                     {u"resEvento_v1.01.xsd"_s, compactar(kResEvento, 15)},
                                     {u"procNFe_v4.00.xsd"_s, compactarZip(cancelada)},
                                     {u"procEventoNFe_v1.00.xsd"_s, compactar(procEvento)}});
    ASSERT_TRUE(r.LerXml());
    EXPECT_EQ(r.cStat, 138);
    // NSUs are 15-digit texts, beyond any 32-bit integer.
    EXPECT_EQ(r.ultNSU, u"000000987654321"_s);
    EXPECT_EQ(r.maxNSU, u"000009876543210"_s);
    ASSERT_EQ(r.docZip.Count(), 4);

    const TdocZipCollectionItem& res = r.docZip[0];
    EXPECT_EQ(res.NSU, u"000000987654319"_s);
    // The kind comes from the schema name before the underscore: resNFe_v1.01.xsd gives schresNFe,
    // whatever the version.
    EXPECT_EQ(res.schema, TSchemaDFe::schresNFe);
    // The packed text had no XML declaration; the reader puts one in front, so the stored document
    // can stand alone as a file.
    EXPECT_TRUE(res.XML.startsWith(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><resNFe"));
    EXPECT_EQ(res.resDFe.chDFe, u"35180834128745000152550010000474281920007498"_s);
    EXPECT_EQ(res.resDFe.xNome, u"Alimentos & Cia Ltda."_s);
    EXPECT_EQ(res.resDFe.vNF, *Currency::parse(u"347.28"));
    EXPECT_EQ(res.resDFe.tpNF, TpcnTipoNFe::tnSaida);
    EXPECT_EQ(res.resDFe.cSitDFe, TSituacaoDFe::snCancelado);

    const TdocZipCollectionItem& ev = r.docZip[1];
    EXPECT_EQ(ev.schema, TSchemaDFe::schresEvento);
    EXPECT_EQ(ev.resEvento.CNPJCPF, u"12345678909"_s);
    EXPECT_EQ(ev.resEvento.tpEvento, TpcnTpEvento::teCancelamento);
    EXPECT_EQ(ev.resEvento.nProt, u"135180527657479"_s);

    const TdocZipCollectionItem& proc = r.docZip[2];
    EXPECT_EQ(proc.schema, TSchemaDFe::schprocNFe);
    EXPECT_EQ(proc.resDFe.chDFe, u"35180834128745000152550010000474281920007498"_s);
    // The issuer's name differs from the one in the summary although the key is the same, which
    // proves that these fields were read from the full invoice.
    EXPECT_EQ(proc.resDFe.xNome, u"Alimentos Ltda."_s);
    EXPECT_EQ(proc.resDFe.vNF, *Currency::parse(u"347.28"));
    EXPECT_EQ(proc.resDFe.nProt, u"135180527657478"_s);
    EXPECT_EQ(proc.resDFe.cSitDFe, TSituacaoDFe::snCancelado);
    EXPECT_EQ(relogio(proc.resDFe.dhEmi), u"2018-08-07 09:19:15"_s);

    const TdocZipCollectionItem& full = r.docZip[3];
    EXPECT_EQ(full.schema, TSchemaDFe::schprocEventoNFe);
    EXPECT_EQ(full.procEvento.tpEvento, TpcnTpEvento::teCCe);
    EXPECT_EQ(full.procEvento.DetEvento.xCorrecao, u"Peso líquido corrigido"_s);
    EXPECT_EQ(full.procEvento.RetInfEvento.nProt, u"135180000000003"_s);
    EXPECT_EQ(full.procEvento.RetInfEvento.Id, u"ID135180000000003"_s);

    // Reading again starts from an empty list.
    r.Leitor.Arquivo = respostaDist({}, 137);
    // An answer without documents is still a good read. The caller learns from cStat 137 and the
    // empty list that there was nothing to fetch.
    ASSERT_TRUE(r.LerXml());
    EXPECT_EQ(r.cStat, 137);
    EXPECT_EQ(r.docZip.Count(), 0);
    r.Leitor.Arquivo = u"<retConsStatServ/>"_s;
    EXPECT_FALSE(r.LerXml());
}

// Covers events and documents of another family first, then packed content that cannot be read.
TEST(NFeDistribuicao, FullEventsOfOtherFamiliesAndErrors)
{
    // A real CT-e, wrapped with its protocol as the service hands it: no vNF, so vTPrest.
    QString cteReal = lerFixture(u"xml/cte/43120178408960000182570010000000041000000047-cte.xml"_s);
    ASSERT_FALSE(cteReal.isEmpty());
    // An XML declaration may stand only at the very start of a document. The sample is about to be
    // placed inside cteProc, so its own declaration has to go.
    cteReal.remove(QRegularExpression(u"^<\\?xml[^>]*>"_s));
    const QString cteProc = u"<cteProc versao=\"3.00\" xmlns=\"http://www.portalfiscal.inf.br/cte\">"_s + cteReal
        + u"<protCTe versao=\"3.00\"><infProt><nProt>143120000000001</nProt><cStat>101</cStat></infProt></protCTe></cteProc>"_s;
    TRetDistDFeInt cte(u"CTe"_s);
    cte.Leitor.Arquivo = respostaDist({{u"procEventoCTe_v3.00.xsd"_s, compactar(kProcEventoCTe)},
                                       {u"procCTe_v3.00.xsd"_s, compactar(cteProc)}});
    ASSERT_TRUE(cte.LerXml());
    ASSERT_EQ(cte.docZip.Count(), 2);
    // A reference into the reply's list, not a copy: it holds only as long as the reader is not
    // used for another answer.
    const TresDFe& doc = cte.docZip[1].resDFe;
    EXPECT_EQ(cte.docZip[1].schema, TSchemaDFe::schprocCTe);
    EXPECT_EQ(doc.chDFe, u"43120178408960000182570010000000041000000047"_s);
    EXPECT_EQ(doc.CNPJCPF, u"78408960000182"_s);
    EXPECT_EQ(doc.vNF, *Currency::parse(u"2300"));
    EXPECT_EQ(doc.nProt, u"143120000000001"_s);
    EXPECT_EQ(doc.cSitDFe, TSituacaoDFe::snCancelado);
    EXPECT_EQ(relogio(doc.dhEmi), u"2012-01-06 17:25:56"_s);
    const TprocEvento& e = cte.docZip[0].procEvento;
    EXPECT_EQ(cte.docZip[0].schema, TSchemaDFe::schprocEventoCTe);
    EXPECT_EQ(e.Id, u"ID6106003518083412874500015255001000047428192000749801"_s);
    EXPECT_EQ(e.chDFe, u"35180834128745000152570010000474281920007491"_s);
    EXPECT_EQ(e.DetEvento.DescEvento, u"CT-e Autorizado para NF-e"_s);
    EXPECT_EQ(e.DetEvento.CTe.modal, TpcteModal::mdRodoviario);
    EXPECT_EQ(e.DetEvento.Emit.xNome, u"Transportes Rápidos"_s);
    ASSERT_EQ(e.DetEvento.itensAverbados.Count(), 2);
    EXPECT_EQ(e.DetEvento.itensAverbados[1].qItem, 20);
    EXPECT_EQ(e.RetInfEvento.cStat, 135);
    // This is the protocol of the event's reply, ending in 2, and not the one of the transport
    // document inside the event, which ends in 1.
    EXPECT_EQ(e.RetInfEvento.nProt, u"135180000000002"_s);

    // Each row is a ready docZip element with a different defect and a piece of the expected
    // message. The truncated one keeps 40 Base64 characters, a multiple of four that decodes to 30
    // bytes, so decoding works and only inflating fails.
    const struct {
        const char* nome;
        QString docZip;
        const char16_t* mensagem;
    } erros[] = {
        {"esquema desconhecido", u"<docZip NSU=\"1\" schema=\"xyz_v1.00.xsd\">"_s + compactar(kResNFe) + u"</docZip>"_s,
         u"\"schxyz\" não é um valor TSchemaDFe válido."},
        {"Base64 inválido", u"<docZip NSU=\"1\" schema=\"resNFe_v1.01.xsd\">@@@@</docZip>"_s, u"Base64"},
        {"compactação truncada", u"<docZip NSU=\"1\" schema=\"resNFe_v1.01.xsd\">"_s + compactar(kResNFe).left(40) + u"</docZip>"_s,
         u"compactado"},
        {"texto sem compactação", u"<docZip NSU=\"1\" schema=\"resNFe_v1.01.xsd\">"_s + QString::fromLatin1(kResNFe.toUtf8().toBase64()) + u"</docZip>"_s, u"compactação"},
    };
    for (const auto& caso : erros) {
        SCOPED_TRACE(caso.nome);
        TRetDistDFeInt r(u"NFe"_s);
        r.Leitor.Arquivo = respostaDist({{u"resNFe_v1.01.xsd"_s, compactar(kResNFe)}});
        // The defective element is put after the good one, just before the group closes, so the
        // reader meets the good document first.
        r.Leitor.Arquivo.replace(u"</loteDistDFeInt>"_s, caso.docZip + u"</loteDistDFeInt>"_s);
        try {
            r.LerXml();
            // Reached only if nothing was thrown; without it a reader that accepted the bad
            // document would pass unnoticed.
            ADD_FAILURE() << "sem erro";
        } catch (const Erro& erro) {
            EXPECT_TRUE(erro.mensagem().contains(QString::fromUtf16(caso.mensagem))) << erro.mensagem();
        }
        // The document read before the bad one stays listed.
        ASSERT_GE(r.docZip.Count(), 1);
        EXPECT_EQ(r.docZip[0].resDFe.nProt, u"135180527657478"_s);
    }
}

// An answer of a few tens of KB whose document inflates past the bound (17 MB here; 64 MB or
// 512 MB cost the same, since inflating stops at the bound): refused with its own failure type
// in every wrapper the service may use; a document of a real size (a few MB) is still read.
TEST(NFeDistribuicao, DocumentoQueInflaAlemDoLimiteERecusado)
{
    // That is 17,825,792 blanks against a bound of 16,777,216 bytes, so one megabyte too many.
    // Equal characters compress extremely well, which keeps the packed text small.
    const QString enorme = QString(17 * 1024 * 1024, u' ');
    for (const QString& compactado : {compactar(enorme, 31), compactar(enorme, 15), compactarZip(enorme)}) {
        EXPECT_LT(compactado.size(), 200 * 1024);
        try {
            DescompactarDocumento(compactado);
            ADD_FAILURE() << "o documento de 17 MB foi descompactado";
        } catch (const ErroLimiteDescompactacao& e) {
            // The bound is given in bytes, while the message speaks of 16 MB. A change to the
            // bound has to be made in both expectations.
            EXPECT_EQ(e.limite(), 16 * 1024 * 1024);
            EXPECT_EQ(e.mensagem(), u"Documento distribuído grande demais: descompactado passaria de 16 MB; "
                                    u"foi recusado sem ser lido"_s);
        }
    }
    const QString grande = kResNFe + QString(4 * 1024 * 1024, u' ');
    // Equal size shows that nothing was cut or added. The XML declaration seen in stored documents
    // is therefore not put there by this unpacking step.
    EXPECT_EQ(DescompactarDocumento(compactar(grande)).size(), grande.toUtf8().size());

    // Through the answer: the reader gives the same failure.
    TRetDistDFeInt ret(u"NFe"_s);
    ret.Leitor.Arquivo = respostaDist({{u"resNFe_v1.01.xsd"_s, compactar(enorme)}});
    EXPECT_THROW(ret.LerXml(), ErroLimiteDescompactacao);
}

// Documents each under their own bound that together inflate past the answer's: the whole answer
// is refused before any document is read, the message names the answer (its NSUs), and nothing
// of it is left for filing. The refusal comes from counting, so it is as quick as the inflating.
TEST(NFeDistribuicao, RespostaQueInflaAlemDoTotalERecusadaInteira)
{
    // Blanks after the root element are allowed in XML, so the document grows to a little over 15
    // MB, below the 16 MB for one document, and can still be read as a summary.
    const QString quase = kResNFe + QString(15 * 1024 * 1024, u' ');
    const QString doc = compactar(quase);
    ASSERT_LT(doc.size(), 100 * 1024);
    TRetDistDFeInt ret(u"NFe"_s);
    // One small document and three of 15 MB: no single one breaks its own bound, but together they
    // come to about 45 MB, above the 32 MB for an answer.
    ret.Leitor.Arquivo = respostaDist({{u"resNFe_v1.01.xsd"_s, compactar(kResNFe)}, {u"resNFe_v1.01.xsd"_s, doc}, {u"resNFe_v1.01.xsd"_s, doc}, {u"resNFe_v1.01.xsd"_s, doc}});
    try {
        ret.LerXml();
        ADD_FAILURE() << "a resposta de 45 MB foi lida";
    } catch (const ErroLimiteDescompactacao& e) {
        EXPECT_EQ(e.limite(), 32 * 1024 * 1024);
        // The range runs from the first to the fourth document, ...319 to ...322, while the last
        // NSU is the ultNSU field of the answer, ...321.
        EXPECT_TRUE(e.mensagem().startsWith(u"Resposta da distribuição de DF-e grande demais (4 documentos, NSU "
                                            u"000000987654319 a 000000987654322, último NSU 000000987654321)"_s))
            << e.mensagem();
        EXPECT_TRUE(e.mensagem().contains(u"nada dela foi gravado"_s)) << e.mensagem();
    }
    EXPECT_EQ(ret.docZip.Count(), 0) << "nothing of a refused answer is kept for filing";

    // Two of them fit: read as any answer.
    ret.Leitor.Arquivo = respostaDist({{u"resNFe_v1.01.xsd"_s, doc}, {u"resNFe_v1.01.xsd"_s, doc}});
    // Two documents make about 30 MB, under the 32 MB bound. It is the same reader that has just
    // refused an answer, so a refusal must leave it usable and its running total must start again
    // from zero.
    ASSERT_TRUE(ret.LerXml());
    ASSERT_EQ(ret.docZip.Count(), 2);
    EXPECT_EQ(ret.docZip[1].resDFe.nProt, u"135180527657478"_s);
}

// The authority sends at most 50 documents in one answer. One with more is no answer of the
// service: refused whole before any document is unpacked, with nothing left for filing, and the
// refusal costs a pass over the text, not a search from its start for every document.
TEST(NFeDistribuicao, RespostaComMaisDeCinquentaDocumentosERecusadaInteira)
{
    // Packed once and shared by every entry, so even the longest list costs a single compression.
    const QString resumo = compactar(kResNFe);
    QList<QPair<QString, QString>> cinquenta;
    for (int i = 0; i < 50; ++i)
        cinquenta.append({u"resNFe_v1.01.xsd"_s, resumo});
    TRetDistDFeInt ret(u"NFe"_s);
    ret.Leitor.Arquivo = respostaDist(cinquenta);
    ASSERT_TRUE(ret.LerXml());
    ASSERT_EQ(ret.docZip.Count(), 50);
    // The fiftieth document has NSU 987654319 + 49 = 987654368, which confirms that the full list
    // was read in order.
    EXPECT_EQ(ret.docZip[49].NSU, u"000000987654368"_s);
    EXPECT_EQ(ret.docZip[49].resDFe.nProt, u"135180527657478"_s);

    // 51 is the first count over the bound. With 20000 documents, searching from the start of the
    // text for each one would grow with the square of the count and be plainly slow.
    for (const int quantos : {51, 20000}) {
        SCOPED_TRACE(quantos);
        QList<QPair<QString, QString>> docs;
        for (int i = 0; i < quantos; ++i)
            docs.append({u"resNFe_v1.01.xsd"_s, resumo});
        TRetDistDFeInt demais(u"NFe"_s);
        demais.Leitor.Arquivo = respostaDist(docs);
        try {
            demais.LerXml();
            ADD_FAILURE() << "a resposta com " << quantos << " documentos foi lida";
        } catch (const Erro& e) {
            EXPECT_TRUE(e.mensagem().startsWith(u"Resposta da distribuição de DF-e com mais de 50 documentos"_s))
                << e.mensagem();
            EXPECT_TRUE(e.mensagem().contains(u"no máximo 50"_s)) << e.mensagem();
            EXPECT_TRUE(e.mensagem().contains(u"nada dela foi gravado"_s)) << e.mensagem();
        }
        EXPECT_EQ(demais.docZip.Count(), 0);
        // The answer did carry an ultNSU, so an empty field shows that the refusal leaves it unset
        // and a caller cannot move its position past documents it did not get.
        EXPECT_TRUE(demais.ultNSU.isEmpty()) << "a refused answer moves no NSU";
    }
}

// A text field of a distributed document is at most a few thousand characters (the longest, the
// additional information, 5,000). A small answer whose document inflates to fields of megabytes
// is refused whole, naming the document and the field, before any field of it is read.
TEST(NFeDistribuicao, CampoDeTextoEnormeRecusaARespostaInteira)
{
    const QString enorme = QString(15 * 1024 * 1024, u'A');
    QString doc = kResNFe;
    // The search text must match the element in kResNFe exactly, with its escaped ampersand. The
    // assertion on NSU and field name below would fail if nothing were replaced.
    doc.replace(u"<xNome>Alimentos &amp; Cia Ltda.</xNome>"_s, u"<xNome>"_s + enorme + u"</xNome>"_s);
    const QString compactado = compactar(doc);
    ASSERT_LT(compactado.size(), 100 * 1024);
    // Two of them: each under the bound of a document, both under the bound of the answer.
    TRetDistDFeInt ret(u"NFe"_s);
    // Sizes are chosen so that only the field rule can refuse: each large document stays under 16
    // MB and both together, about 30 MB, under 32 MB.
    ret.Leitor.Arquivo = respostaDist({{u"resNFe_v1.01.xsd"_s, compactar(kResNFe)}, {u"resNFe_v1.01.xsd"_s, compactado}, {u"resNFe_v1.01.xsd"_s, compactado}});
    try {
        ret.LerXml();
        ADD_FAILURE() << "os documentos com campos de 15 MB foram lidos";
    } catch (const Erro& e) {
        // The good document has NSU ...319, so ...320 is the first one with the oversized field,
        // and it is the one named.
        EXPECT_TRUE(e.mensagem().contains(u"NSU 000000987654320"_s)) << e.mensagem();
        EXPECT_TRUE(e.mensagem().contains(u"xNome"_s)) << e.mensagem();
        EXPECT_TRUE(e.mensagem().contains(u"nada dela foi gravado"_s)) << e.mensagem();
    }
    // Even the good first document is dropped. This differs from a document that cannot be
    // unpacked, where those read before it stay listed.
    EXPECT_EQ(ret.docZip.Count(), 0);
    EXPECT_TRUE(ret.ultNSU.isEmpty());

    // The longest field a document may carry is read as it came.
    QString longo = kResNFe;
    const QString obs = QString(5000, u'x');
    longo.replace(u"<xNome>Alimentos &amp; Cia Ltda.</xNome>"_s, u"<xNome>"_s + obs + u"</xNome>"_s);
    // The reader that refused the previous answer is used again, now with a field of exactly 5,000
    // characters, which is still accepted.
    ret.Leitor.Arquivo = respostaDist({{u"resNFe_v1.01.xsd"_s, compactar(longo)}});
    ASSERT_TRUE(ret.LerXml());
    ASSERT_EQ(ret.docZip.Count(), 1);
    // The whole value is compared, so a field shortened on the way would fail here.
    EXPECT_EQ(ret.docZip[0].resDFe.xNome, obs);
}
