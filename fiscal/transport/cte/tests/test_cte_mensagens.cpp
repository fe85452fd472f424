// CT-e service messages: the consult written and judged by the official schema, its answer with
// protocol, cancellation and events, the voiding and the batch against files built from the
// layout's tables, and the answers to both.
#include "testsupport/fontes.h"
#include "comum.h"

#include "fiscal/transport/cte/mensagens.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace quorel;
using namespace quorel::cte;
using namespace cte_teste;

namespace {

// The 44 digits are UF 43, year and month 1201, CNPJ 78408960000182, model 57, series 001, number
// 000000004, emission type 1, code 00000004 and the modulo 11 check digit 4. The weighted sum of
// the first 43 digits is 447, which leaves 7, and 11 - 7 = 4. A change to another digit needs the
// check digit worked out again.
const QString kChave = QStringLiteral("43120178408960000182570010000000041000000044");
const QString kNs = QStringLiteral("http://www.portalfiscal.inf.br/cte");

QString referencia(const char* nome)
{
    return lerArquivo(caminhoFonte(u"/fiscal/transport/cte/tests/referencia/") + QString::fromLatin1(nome));
}

bool temAlerta(const QStringList& alertas, QStringView trecho)
{
    for (const QString& a : alertas)
        if (a.contains(trecho)) return true;
    return false;
}

// A processed event as the authority lists it in a consult answer.
QString procEvento(const QString& tipo, int seq, const QString& nProt)
{
    // The Id is ID, the six-digit type, the 44-digit key and the sequence padded to three digits,
    // 55 characters in all: type 110110 with seq 2 ends in 002.
    const QString id = QStringLiteral("ID") + tipo + kChave + QString::number(seq).rightJustified(3, u'0');
    return QStringLiteral(
               "<procEventoCTe versao=\"4.00\"><eventoCTe versao=\"4.00\"><infEvento Id=\"%1\"><cOrgao>43</cOrgao>"
               "<tpAmb>2</tpAmb><CNPJ>78408960000182</CNPJ><chCTe>%2</chCTe><dhEvento>2026-12-12T10:40:00-03:00</dhEvento>"
               "<tpEvento>%3</tpEvento><nSeqEvento>%4</nSeqEvento><detEvento versaoEvento=\"4.00\"><evCancCTe>"
               "<descEvento>Cancelamento</descEvento><nProt>143120000000001</nProt><xJust>Erro de digitacao</xJust>"
               "</evCancCTe></detEvento></infEvento></eventoCTe><retEventoCTe versao=\"4.00\"><infEvento>"
               "<tpAmb>2</tpAmb><verAplic>RS</verAplic><cOrgao>43</cOrgao><cStat>135</cStat><xMotivo>Evento registrado</xMotivo>"
               "<chCTe>%2</chCTe><tpEvento>%3</tpEvento><nSeqEvento>%4</nSeqEvento><nProt>%5</nProt></infEvento>"
               "</retEventoCTe></procEventoCTe>")
        .arg(id, kChave, tipo)
        .arg(seq)
        .arg(nProt);
}

// The reason text is the same for any cStat, so the number alone steers the reader. resto goes in
// last, so a percent marker inside it would not be filled by mistake.
QString consulta(int cStat, const QString& resto)
{
    return QStringLiteral("<retConsSitCTe xmlns=\"%1\" versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>RS20261212</verAplic>"
                          "<cStat>%2</cStat><xMotivo>Autorizado o uso do CT-e</xMotivo><cUF>43</cUF>%3</retConsSitCTe>")
        .arg(kNs)
        .arg(cStat)
        .arg(resto);
}

// No space or line break stands between the tags, because the consult test compares XMLprotCTe
// with this text character by character. It carries kChave written out again, so the two have to
// change together.
const QString kProtocolo = QStringLiteral(
    "<protCTe versao=\"4.00\"><infProt Id=\"CTe143120000000001\"><tpAmb>2</tpAmb><verAplic>RS20261212</verAplic>"
    "<chCTe>43120178408960000182570010000000041000000044</chCTe><dhRecbto>2026-12-12T10:31:00-03:00</dhRecbto>"
    "<nProt>143120000000001</nProt><digVal>AAAAAAAAAAAAAAAAAAAAAAAAAAA=</digVal><cStat>100</cStat>"
    "<xMotivo>Autorizado o uso do CT-e</xMotivo></infProt></protCTe>");

} // namespace

TEST(CTeMensagens, ConsultaValidaEChaveRuimDaAlerta)
{
    TConsSitCTe c;
    c.Versao = QStringLiteral("4.00");
    c.tpAmb = TpcnTipoAmbiente::taHomologacao;
    c.chCTe = kChave;
    EXPECT_TRUE(c.GerarXML()) << c.Gerador.ListaDeAlertas.join(u'\n').toStdString();
    EXPECT_EQ(c.Gerador.ArquivoFormatoXML,
              u"<consSitCTe xmlns=\"" + kNs + u"\" versao=\"4.00\"><tpAmb>2</tpAmb><xServ>CONSULTAR</xServ><chCTe>" + kChave
                  + u"</chCTe></consSitCTe>");
    EXPECT_EQ(validar(c.Gerador.ArquivoFormatoXML, QStringLiteral("consSitCTe_v4.00.xsd")), QString());

    // One digit short: the same value has to raise both the key alert and the length alert, so the
    // first must not hide the second.
    c.chCTe = kChave.left(43);
    EXPECT_FALSE(c.GerarXML());
    EXPECT_TRUE(temAlerta(c.Gerador.ListaDeAlertas, u"Chave do CTe inválida"));
    EXPECT_TRUE(temAlerta(c.Gerador.ListaDeAlertas, u"Tamanho menor que o mínimo permitido"));
}

TEST(CTeMensagens, RespostaDaConsultaComProtocoloCancelamentoEEventos)
{
    const QString texto = consulta(100, kProtocolo + procEvento(QStringLiteral("110110"), 1, QStringLiteral("143120000000011")) + procEvento(QStringLiteral("110110"), 2, QStringLiteral("143120000000012")) + procEvento(QStringLiteral("110111"), 1, QStringLiteral("143120000000013")));
    // The events inside are the authority's; the answer's own frame is judged by its schema.
    QString soMoldura = texto;
    // The greedy match runs from the first opening tag to the last closing one and takes the three
    // events out at once. It relies on their standing side by side with no line break, which the
    // dot does not match.
    soMoldura.replace(QRegularExpression(QStringLiteral("<procEventoCTe.*</procEventoCTe>")), QString());
    EXPECT_EQ(validar(soMoldura, QStringLiteral("retConsSitCTe_v4.00.xsd")), QString());

    TRetConsSitCTe r;
    r.Leitor.Arquivo = texto;
    ASSERT_TRUE(r.LerXml());
    EXPECT_EQ(r.cStat, 100);
    EXPECT_EQ(r.cUF, 43);
    EXPECT_EQ(r.versao, u"4.00");
    EXPECT_EQ(r.XMLprotCTe, kProtocolo);
    EXPECT_EQ(r.chCTe, kChave);
    EXPECT_EQ(r.protCTe.nProt, u"143120000000001");
    EXPECT_EQ(r.protCTe.Id, u"CTe143120000000001");
    // The wall clock and the offset the authority wrote.
    EXPECT_EQ(r.protCTe.dhRecbto, QDateTime(QDate(2026, 12, 12), QTime(10, 31), Qt::OffsetFromUTC, -3 * 3600));
    ASSERT_EQ(r.procEventoCTe.Count(), 3);
    const char* protocolos[] = {"143120000000011", "143120000000012", "143120000000013"};
    for (int i = 0; i < 3; ++i) {
        const TRetEventoCTe& e = r.procEventoCTe[i].RetEventoCTe;
        // The number comes from the authority's half of the event. The request half has an nProt
        // of its own, 143120000000001 in each of the three, so reading the wrong half would give
        // the same number three times.
        EXPECT_EQ(e.retEvento[0].RetInfEvento.nProt, QString::fromLatin1(protocolos[i]));
        EXPECT_TRUE(e.XML.startsWith(u"<procEventoCTe"));
    }
    EXPECT_EQ(r.procEventoCTe[1].RetEventoCTe.InfEvento.nSeqEvento, 2);
    EXPECT_EQ(r.procEventoCTe[2].RetEventoCTe.InfEvento.tpEvento, TpcnTpEvento::teCancelamento);
    EXPECT_EQ(r.procEventoCTe[2].RetEventoCTe.InfEvento.detEvento.xJust, u"Erro de digitacao");

    // A status outside the protocol list reads no protocol.
    TRetConsSitCTe sem;
    // The protocol is there, with its own cStat of 100, but the 217 in the frame decides: the
    // fields keep their defaults and the raw text stays empty.
    sem.Leitor.Arquivo = consulta(217, kProtocolo);
    ASSERT_TRUE(sem.LerXml());
    EXPECT_EQ(sem.protCTe.cStat, 0);
    EXPECT_TRUE(sem.XMLprotCTe.isEmpty());

    // The older cancellation: protocol and cancellation, the key of the cancellation last.
    TRetConsSitCTe canc;
    // The cancellation has a key unlike the protocol's, nines after the 43, so that chCTe shows
    // which of the two was read last. The frame and the cancellation both say 101 while the
    // protocol keeps its 100.
    canc.Leitor.Arquivo = consulta(101, kProtocolo + QStringLiteral("<retCancCTe versao=\"3.00\"><infCanc Id=\"ID143\"><tpAmb>2</tpAmb><verAplic>RS</verAplic><cStat>101</cStat>"
                                                                    "<xMotivo>Cancelamento homologado</xMotivo><cUF>43</cUF><chCTe>43999999999999999999999999999999999999999999</chCTe>"
                                                                    "<dhRecbto>2026-12-13T08:00:00</dhRecbto><nProt>143120000000099</nProt></infCanc></retCancCTe>"));
    ASSERT_TRUE(canc.LerXml());
    EXPECT_EQ(canc.protCTe.cStat, 100);
    EXPECT_EQ(canc.retCancCTe.cStat, 101);
    EXPECT_EQ(canc.retCancCTe.nProt, u"143120000000099");
    EXPECT_EQ(canc.chCTe, u"43999999999999999999999999999999999999999999");

    TRetConsSitCTe nada;
    nada.Leitor.Arquivo = QStringLiteral("<outra/>");
    EXPECT_FALSE(nada.LerXml());
}

TEST(CTeMensagens, InutilizacaoPelaTabelaDoLeiaute)
{
    TinutCTe i;
    i.Versao = QStringLiteral("3.00");
    i.tpAmb = TpcnTipoAmbiente::taHomologacao;
    i.cUF = 43;
    i.ano = 2026;
    i.CNPJ = QStringLiteral("78.408.960/0001-82");
    i.modelo = 57;
    i.serie = 1;
    i.nCTIni = 10;
    i.nCTFin = 20;
    i.xJust = QStringLiteral("Numeracao pulada por falha & erro");
    EXPECT_TRUE(i.GerarXML()) << i.Gerador.ListaDeAlertas.join(u'\n').toStdString();
    // GerarXML changes the field itself: 2026 becomes 26. The second call, with 26 set beforehand,
    // must give the same file, so both forms of the year are accepted.
    EXPECT_EQ(i.ano, 26);
    // ID, UF 43, the 14-digit CNPJ, model 57, series 001 and the two ends 000000010 and 000000020:
    // 2 + 2 + 14 + 2 + 3 + 9 + 9 = 41. The year has no place in it.
    EXPECT_EQ(i.ID.size(), 41);
    const QString esperado = referencia("inutCTe-v300.xml");
    ASSERT_FALSE(esperado.isEmpty());
    EXPECT_EQ(i.Gerador.ArquivoFormatoXML.toStdString(), esperado.toStdString());
    i.ano = 26;
    EXPECT_TRUE(i.GerarXML());
    EXPECT_EQ(i.Gerador.ArquivoFormatoXML, esperado);

    // Bad values are written all the same, with their alerts.
    i.nCTFin = 5;
    i.cUF = 77;
    EXPECT_FALSE(i.GerarXML());
    EXPECT_TRUE(i.Gerador.ArquivoFormatoXML.contains(u"<nCTFin>5</nCTFin>"));
    EXPECT_TRUE(temAlerta(i.Gerador.ListaDeAlertas, u"O numero final não pode ser menor que o inicial"));
    EXPECT_TRUE(temAlerta(i.Gerador.ListaDeAlertas, u"ID:DP07/cUF"));

    // Read back: the request, then the processed voiding with its answer.
    TinutCTe lido;
    EXPECT_TRUE(lido.LerXMLFromString(esperado));
    EXPECT_EQ(lido.ID, u"ID437840896000018257001000000010000000020");
    // Reading leaves Versao alone, so an object that is to write again needs it set by the caller.
    EXPECT_TRUE(lido.Versao.isEmpty());
    EXPECT_EQ(lido.nCTFin, 20);
    EXPECT_EQ(lido.xJust, u"Numeracao pulada por falha & erro");
    QString pedido = esperado;
    pedido.remove(QStringLiteral(" xmlns=\"http://www.portalfiscal.inf.br/cte\""));
    const QString processado = QStringLiteral("<procInutCTe versao=\"3.00\">") + pedido
        + QStringLiteral("<retInutCTe versao=\"3.00\"><infInut Id=\"ID143\"><tpAmb>2</tpAmb><verAplic>RS</verAplic>"
                         "<cStat>102</cStat><xMotivo>Inutilizacao de numero homologado</xMotivo><cUF>43</cUF><ano>26</ano>"
                         "<CNPJ>78408960000182</CNPJ><mod>57</mod><serie>1</serie><nCTIni>10</nCTIni><nCTFin>20</nCTFin>"
                         "<dhRecbto>2026-12-12T11:00:00</dhRecbto><nProt>143120000000050</nProt></infInut></retInutCTe>"
                         "</procInutCTe>");
    TinutCTe proc;
    EXPECT_TRUE(proc.LerXMLFromString(processado));
    EXPECT_EQ(proc.RetInutCTe.cStat, 102);
    EXPECT_EQ(proc.RetInutCTe.nProt, u"143120000000050");
    // The answer itself says ID143 and has no xJust. The values expected here are the request's,
    // so reading a processed voiding carries both over into RetInutCTe.
    EXPECT_EQ(proc.RetInutCTe.Id, u"ID437840896000018257001000000010000000020");
    EXPECT_EQ(proc.RetInutCTe.xJust, u"Numeracao pulada por falha & erro");

    // Refused: only 102 carries the range and the protocol.
    TRetInutCTe recusa;
    recusa.Leitor.Arquivo = QStringLiteral("<retInutCTe versao=\"3.00\"><infInut><tpAmb>2</tpAmb><cStat>682</cStat>"
                                           "<xMotivo>Rejeicao</xMotivo><cUF>43</cUF><nCTIni>10</nCTIni>"
                                           "<nProt>143120000000051</nProt></infInut></retInutCTe>");
    // True because the answer was recognised, not because the voiding was granted; a caller has to
    // look at cStat. The text does hold nCTIni 10 and a protocol, and both fields stay at their
    // defaults.
    EXPECT_TRUE(recusa.LerXml());
    EXPECT_EQ(recusa.cStat, 682);
    EXPECT_TRUE(recusa.nProt.isEmpty());
    EXPECT_EQ(recusa.nCTIni, 0);
}

TEST(CTeMensagens, LoteEnviadoERespostaDoLote)
{
    const QString esperado = referencia("enviCTe-v400.xml");
    ASSERT_FALSE(esperado.isEmpty());
    const QString doc = QStringLiteral("<CTe xmlns=\"http://www.portalfiscal.inf.br/cte\"><infCte Id=\"CTe%1\" versao=\"4.00\"/></CTe>");
    // The first document brings an XML declaration, which may stand only at the very start of a
    // file, and the second a trailing line break, so the reference also settles what becomes of
    // these two.
    EXPECT_EQ(MontarEnviCTe(QStringLiteral("4.00"), 42,
                            {QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + doc.arg(1), doc.arg(2) + u'\n'}),
              esperado);

    TretEnvCTe r;
    // The root is spelled retEnviCte, with a small te. The reader is strict about it: a root of
    // retEnviCTe is refused at the end of this test.
    r.Leitor.Arquivo = QStringLiteral("<retEnviCte xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\"><tpAmb>2</tpAmb>"
                                      "<cUF>43</cUF><verAplic>RS20261212</verAplic><cStat>103</cStat>"
                                      "<xMotivo>Lote recebido com sucesso</xMotivo><infRec><nRec>431000000000001</nRec>"
                                      "<dhRecbto>2026-12-12T10:30:00-03:00</dhRecbto><tMed>1</tMed></infRec></retEnviCte>");
    ASSERT_TRUE(r.LerXml());
    EXPECT_EQ(r.cStat, 103);
    EXPECT_EQ(r.tpAmb, TpcnTipoAmbiente::taHomologacao);
    EXPECT_EQ(r.infRec.nRec, u"431000000000001");
    EXPECT_EQ(r.infRec.tMed, 1);
    // Two QDateTime values are equal when they name the same instant. The text says 10:30 at
    // -03:00, which is 13:30 UTC, but 10:30 UTC is expected: this reader keeps the clock digits
    // and drops the offset, unlike protCTe.dhRecbto in the consult.
    EXPECT_EQ(r.infRec.dhRecbto, QDateTime(QDate(2026, 12, 12), QTime(10, 30), Qt::UTC));
    TretEnvCTe errado;
    errado.Leitor.Arquivo = QStringLiteral("<retEnviCTe><cStat>103</cStat></retEnviCTe>");
    EXPECT_FALSE(errado.LerXml());
}
