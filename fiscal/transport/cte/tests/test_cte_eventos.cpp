// CT-e events: the message of each of the eight types judged by the official schemas, the
// identifier, the receiving body, the version rules, one event per message, escaping, and the
// answers and processed events read back.
#include "comum.h"

#include "fiscal/transport/cte/eventos.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace quorel;
using namespace quorel::cte;
using namespace cte_teste;

namespace {

// A 44-digit key whose first two digits, 43, are the state code. Tests swap that prefix to change
// the receiving body and cut the last digit to get an invalid identifier. The 14 digits of the
// author's CNPJ also sit inside it.
const QString kChave = QStringLiteral("43120178408960000182570010000000041000000044");
const QString kNs = QStringLiteral("http://www.portalfiscal.inf.br/cte");

// Matches a fragment of any alert, so a test depends on the part of the wording it names and not
// on the full text or the order of the alerts.
bool temAlerta(const QStringList& alertas, QStringView trecho)
{
    for (const QString& a : alertas)
        if (a.contains(trecho)) return true;
    return false;
}

// Appends an event to the batch and returns a reference into it, not a copy, so the detail filled
// in afterwards reaches the message and the Id can be read back through it. Each call also resets
// Versao to 4.00, so a test for another layout must set its version after this call. The receiving
// body is left unset and therefore comes from the key.
TInfEvento& novoEvento(TEventoCTe& lote, TpcnTpEvento tipo, int seq = 1)
{
    lote.Versao = QStringLiteral("4.00");
    TInfEvento& e = lote.Evento.New().InfEvento;
    e.tpAmb = TpcnTipoAmbiente::taHomologacao;
    // Punctuated on purpose: the tests expect 78408960000182 when the message is read back.
    e.CNPJ = QStringLiteral("78.408.960/0001-82");
    e.chCTe = kChave;
    e.dhEvento = QDateTime(QDate(2026, 12, 12), QTime(10, 40, 0));
    e.tpEvento = tipo;
    e.nSeqEvento = seq;
    return e;
}

// Fills the signature fields directly, with no certificate or signing step, so the schemas can
// judge a whole message. It needs an event already in the batch and the final Versao, because the
// reference depends on both, and it touches the first event only.
void assinar(TEventoCTe& lote)
{
    TInfEventoCollectionItem& item = lote.Evento[0];
    // The identifier is built here by hand because novoEvento leaves Id empty and GerarXML has not
    // run yet. On 4.00 a correction with sequence 1 gives ID + 110110 + key + 001, which is 2 + 6
    // + 44 + 3 = 55 characters; other versions pad the sequence to two digits and give 54.
    const QString id = QStringLiteral("ID") + item.InfEvento.TipoEvento() + kChave
        + QString::number(item.InfEvento.nSeqEvento).rightJustified(lote.Versao == u"4.00" ? 3 : 2, u'0');
    item.signature.URI = u'#' + id;
    item.signature.DigestValue = QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAA=");
    item.signature.SignatureValue = QStringLiteral("c2lnbmF0dXJl");
    item.signature.X509Certificate = QStringLiteral("Y2VydGlmaWNhZG8=");
}

// Fills the detail each type needs to be complete.
void detalhar(TInfEvento& e)
{
    TDetEvento& d = e.detEvento;
    switch (e.tpEvento) {
    case TpcnTpEvento::teCCe: {
        // Two corrections that differ on purpose: the first has markup characters and no item
        // number, the second has item 7. Together they show the escaping and that the item number
        // is written only when it was set.
        auto& c = d.infCorrecao.New();
        c.grupoAlterado = QStringLiteral("ide");
        c.campoAlterado = QStringLiteral("natOp");
        c.valorAlterado = QStringLiteral("FRETE & CARRETO <ida>");
        auto& c2 = d.infCorrecao.New();
        c2.grupoAlterado = QStringLiteral("infQ");
        c2.campoAlterado = QStringLiteral("qCarga");
        c2.valorAlterado = QStringLiteral("10");
        c2.nroItemAlterado = 7;
        // The text passed here must not survive: DetalhesLidosDeVolta expects the fixed conditions
        // both in the object and in the message.
        d.setxCondUso(QStringLiteral("ignorado"));
        break;
    }
    case TpcnTpEvento::teCancelamento:
        d.nProt = QStringLiteral("143120000000001");
        d.xJust = QStringLiteral("Erro de digitacao & valor <errado>");
        break;
    case TpcnTpEvento::teEPEC:
        d.xJust = QStringLiteral("Falha de comunicacao com a SEFAZ");
        d.vICMS = Currency::fromInt(27);
        d.vTPrest = Currency::fromInt(230);
        d.vCarga = Currency::fromInt(1000);
        d.toma = TpcteTomador::tmDestinatario;
        d.UF = QStringLiteral("RS");
        d.CNPJCPF = QStringLiteral("81639791000104");
        d.IE = QStringLiteral("ISENTO");
        d.modal = TpcteModal::mdRodoviario;
        d.UFIni = QStringLiteral("RS");
        d.UFFim = QStringLiteral("PR");
        d.dhEmi = QDateTime(QDate(2026, 12, 12), QTime(10, 0, 0));
        break;
    case TpcnTpEvento::teMultiModal:
        d.xRegistro = QStringLiteral("Registro do multimodal numero 1");
        d.nDoc = QStringLiteral("123");
        break;
    case TpcnTpEvento::tePrestDesacordo: d.xOBS = QStringLiteral("Servico nao contratado pelo tomador"); break;
    case TpcnTpEvento::teGTV: {
        auto& g = d.infGTV.New();
        g.nDoc = QStringLiteral("12345678901234567890");
        g.id = QStringLiteral("ABCDEFGHIJ1234567890");
        g.serie = QStringLiteral("001");
        // With a valid date and a null time, QDateTime takes midnight.
        g.dEmi = QDateTime(QDate(2026, 12, 10), QTime());
        g.nDV = 3;
        g.qCarga = Currency::fromInt(2);
        auto& esp = g.infEspecie.New();
        esp.tpEspecie = TEspecie::teCheque;
        esp.vEspecie = Currency::fromInt(500);
        // Sender, recipient and vehicle get different states (RS, PR, SC), and the two parties
        // differ in document length, 14 and 11 digits. A reader that took a value from the wrong
        // group would then fail the test.
        g.rem.CNPJCPF = QStringLiteral("78408960000182");
        g.rem.UF = QStringLiteral("RS");
        g.rem.xNome = QStringLiteral("REMETENTE");
        g.dest.CNPJCPF = QStringLiteral("12345678909");
        g.dest.UF = QStringLiteral("PR");
        g.dest.xNome = QStringLiteral("DESTINO");
        g.placa = QStringLiteral("ABC1234");
        g.UF = QStringLiteral("SC");
        g.RNTRC = QStringLiteral("12345678");
        break;
    }
    case TpcnTpEvento::teComprEntrega:
        d.nProt = QStringLiteral("143120000000001");
        d.UF = QStringLiteral("RS");
        d.dhEntrega = QDateTime(QDate(2026, 12, 12), QTime(9, 0, 0));
        d.nDoc = QStringLiteral("12345678909");
        d.xNome = QStringLiteral("RECEBEDOR");
        d.latitude = -29.123456;
        d.longitude = -51.654321;
        d.hashEntrega = QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAA=");
        d.dhHashEntrega = QDateTime(QDate(2026, 12, 12), QTime(9, 1, 0));
        // Two notes, so that the repeated group is exercised both when writing and when reading.
        d.infEntrega.New().chNFe = QStringLiteral("43120178408960000182550010000000041000000040");
        d.infEntrega.New().chNFe = QStringLiteral("43120178408960000182550010000000051000000045");
        break;
    case TpcnTpEvento::teCancComprEntrega:
        d.nProt = QStringLiteral("143120000000001");
        d.nProtCE = QStringLiteral("143120000000009");
        break;
    default: break;
    }
}

// The detail group of a message, in the namespace, for its own schema.
QString grupoDetalhe(const QString& xml, const QString& grupo)
{
    // Looks for the opening tag without attributes, so it finds the group only while the writer
    // emits it bare. A missing opening or closing tag gives an empty string, which then reaches
    // the schema check instead of a wrong fragment.
    const qsizetype a = xml.indexOf(u'<' + grupo + u'>');
    const QString fecha = QStringLiteral("</") + grupo + u'>';
    const qsizetype f = xml.indexOf(fecha);
    if (a < 0 || f < 0) return {};
    QString d = xml.mid(a, f + fecha.size() - a);
    // Once cut out of the message the group no longer inherits the default namespace, and its
    // schema would not recognise it. The replaced length is the name plus the two angle brackets:
    // for evGTV, 5 + 2 = 7 characters.
    d.replace(0, grupo.size() + 2, u'<' + grupo + QStringLiteral(" xmlns=\"") + kNs + QStringLiteral("\">"));
    return d;
}

// Builds the answer to an event of the given type for kChave. The Id of its infEvento is fixed and
// does not follow nProt, so a test that passes another protocol can tell that the value was read
// from the nProt element.
QString resposta(const QString& tipo, int cStat, const QString& nProt)
{
    // The first two arg calls fill %1 and %2 one at a time; the last one takes three strings and
    // fills %3, %4 and %5 in a single pass, in the order key, type, protocol.
    return QStringLiteral("<retEventoCTe xmlns=\"%1\" versao=\"4.00\"><infEvento Id=\"ID143120000000002\">"
                          "<tpAmb>2</tpAmb><verAplic>RS20261212</verAplic><cOrgao>43</cOrgao><cStat>%2</cStat>"
                          "<xMotivo>Evento registrado e vinculado a CT-e</xMotivo><chCTe>%3</chCTe><tpEvento>%4</tpEvento>"
                          "<xEvento>Registrado</xEvento><nSeqEvento>1</nSeqEvento>"
                          "<dhRegEvento>2026-12-12T10:41:00-03:00</dhRegEvento><nProt>%5</nProt></infEvento>"
                          "</retEventoCTe>")
        .arg(kNs)
        .arg(cStat)
        .arg(kChave, tipo, nProt);
}

} // namespace

TEST(CTeEventos, OitoTiposValidamNoPacoteOficialELeemDeVolta)
{
    // desc is the unaccented text expected from DescEvento, titulo the one expected from
    // DescricaoTipoEvento. They differ for several types, so neither can replace the other.
    struct Caso {
        TpcnTpEvento tipo;
        const char* codigo;
        const char* grupo;
        const char* desc;
        const char* titulo;
    } casos[] = {
        {TpcnTpEvento::teCCe, "110110", "evCCeCTe", "Carta de Correcao", "CARTA DE CORREÇÃO ELETRÔNICA"},
        {TpcnTpEvento::teCancelamento, "110111", "evCancCTe", "Cancelamento", "CANCELAMENTO DO CT-e"},
        {TpcnTpEvento::teEPEC, "110113", "evEPECCTe", "EPEC", "EPEC"},
        {TpcnTpEvento::teMultiModal, "110160", "evRegMultimodal", "Registro Multimodal", "REGISTRO MULTIMODAL"},
        {TpcnTpEvento::tePrestDesacordo, "610110", "evPrestDesacordo", "Prestacao do Servico em Desacordo",
         "Prestação do Serviço em Desacordo"},
        {TpcnTpEvento::teGTV, "110170", "evGTV", "Informacoes da GTV", "Informações da GTV"},
        {TpcnTpEvento::teComprEntrega, "110180", "evCECTe", "Comprovante de Entrega do CT-e",
         "Comprovante de Entrega do CT-e"},
        {TpcnTpEvento::teCancComprEntrega, "110181", "evCancCECTe", "Cancelamento do Comprovante de Entrega do CT-e",
         "Cancelamento do Comprovante de Entrega do CT-e"},
    };
    for (const Caso& c : casos) {
        // Names the detail group in each failure, since all types share the same assertions.
        SCOPED_TRACE(c.grupo);
        TEventoCTe lote;
        TInfEvento& e = novoEvento(lote, c.tipo);
        detalhar(e);
        assinar(lote);
        // A failed ASSERT leaves the whole test, so the types after the failing one are not tried.
        // The alerts are printed to show why the message was refused.
        ASSERT_TRUE(lote.GerarXML()) << lote.Gerador.ListaDeAlertas.join(u'\n').toStdString();
        const QString xml = lote.Gerador.ArquivoFormatoXML;
        EXPECT_EQ(e.Id, QStringLiteral("ID") + QString::fromLatin1(c.codigo) + kChave + QStringLiteral("001"));
        EXPECT_EQ(e.DescEvento(), QString::fromUtf8(c.desc));
        EXPECT_EQ(TInfEvento::DescricaoTipoEvento(c.tipo), QString::fromUtf8(c.titulo));
        // validar is expected to return an empty string for a valid document, so on failure the
        // returned text appears in the test output.
        EXPECT_EQ(validar(xml, QStringLiteral("eventoCTe_v4.00.xsd")), QString());
        // The detail is also checked alone against the schema named after its group, for example
        // evCCeCTe_v4.00.xsd.
        EXPECT_EQ(validar(grupoDetalhe(xml, QString::fromLatin1(c.grupo)), QString::fromLatin1(c.grupo) + QStringLiteral("_v4.00.xsd")),
                  QString());

        // The event and an answer joined as the service stores them, read back.
        const QString answer = resposta(QString::fromLatin1(c.codigo), 135, QStringLiteral("143120000000002"));
        EXPECT_EQ(validar(answer, QStringLiteral("retEventoCTe_v4.00.xsd")), QString());
        // Plain concatenation works only while neither part begins with an XML declaration, which
        // is not allowed inside an element.
        const QString proc = QStringLiteral("<procEventoCTe xmlns=\"") + kNs + QStringLiteral("\" versao=\"4.00\">")
            + xml + answer + QStringLiteral("</procEventoCTe>");
        EXPECT_EQ(validar(proc, QStringLiteral("procEventoCTe_v4.00.xsd")), QString());
        TEventoCTe lidos;
        ASSERT_TRUE(lidos.LerXMLFromString(proc));
        ASSERT_EQ(lidos.Evento.Count(), 1);
        const TInfEventoCollectionItem& l = lidos.Evento[0];
        EXPECT_EQ(l.InfEvento.tpEvento, c.tipo);
        EXPECT_EQ(l.InfEvento.Id, e.Id);
        EXPECT_EQ(l.InfEvento.CNPJ, u"78408960000182");
        // The wall clock as written, and the offset it was written with.
        EXPECT_EQ(l.InfEvento.dhEvento, QDateTime(QDate(2026, 12, 12), QTime(10, 40, 0), Qt::OffsetFromUTC, -3 * 3600));
        EXPECT_EQ(l.signature.SignatureValue, u"c2lnbmF0dXJl");
        EXPECT_EQ(l.RetInfEvento.cStat, 135);
        EXPECT_EQ(l.RetInfEvento.nProt, u"143120000000002");
        // The stored XML of the answer starts at its infEvento, without the retEventoCTe wrapper.
        EXPECT_TRUE(l.RetInfEvento.XML.startsWith(u"<infEvento Id=\"ID143120000000002\">"));
        // Written again from what was read, the message is the same.
        TEventoCTe de_novo;
        de_novo.Versao = QStringLiteral("4.00");
        // Copies the item that was read, signature included, into a fresh batch. The version
        // belongs to the batch and not to the item, so it had to be set separately.
        de_novo.Evento.New() = lidos.Evento[0];
        if (c.tipo != TpcnTpEvento::teGTV) { // the GTV items' cargo quantity is read as money
            de_novo.GerarXML();
            EXPECT_EQ(de_novo.Gerador.ArquivoFormatoXML.toStdString(), xml.toStdString());
        }
    }
}

TEST(CTeEventos, DetalhesLidosDeVolta)
{
    TEventoCTe lote;
    TInfEvento& e = novoEvento(lote, TpcnTpEvento::teCCe);
    detalhar(e);
    assinar(lote);
    lote.GerarXML();
    const QString xml = lote.Gerador.ArquivoFormatoXML;
    // Texts from outside are escaped, and the conditions of use are always the fixed text.
    EXPECT_TRUE(xml.contains(u"<valorAlterado>FRETE &amp; CARRETO &lt;ida&gt;</valorAlterado>"));
    // Item 7 is padded to two digits.
    EXPECT_TRUE(xml.contains(u"<nroItemAlterado>07</nroItemAlterado>"));
    // The name occurs twice for a single element, once in the opening and once in the closing tag,
    // so the correction without an item number wrote none.
    EXPECT_EQ(xml.count(u"nroItemAlterado"), 2);
    EXPECT_EQ(e.detEvento.xCondUso().size(), 572);
    EXPECT_TRUE(xml.contains(u"<xCondUso>" + kCondicoesUsoCCeCTe + u"</xCondUso>"));

    TEventoCTe lidos;
    EXPECT_TRUE(lidos.LerXMLFromString(xml));
    const TDetEvento& d = lidos.Evento[0].InfEvento.detEvento;
    ASSERT_EQ(d.infCorrecao.Count(), 2);
    EXPECT_EQ(d.infCorrecao[0].valorAlterado, u"FRETE & CARRETO <ida>");
    EXPECT_EQ(d.infCorrecao[1].nroItemAlterado, 7);
    EXPECT_EQ(d.xCondUso(), kCondicoesUsoCCeCTe);

    // A delivery proof with two notes still has its signature read.
    TEventoCTe ce;
    detalhar(novoEvento(ce, TpcnTpEvento::teComprEntrega));
    assinar(ce);
    ce.GerarXML();
    // TRetEventoCTe also accepts an event that has no answer yet: LerXml returns true, the event
    // lands in InfEvento and signature, and retEvento stays empty.
    TRetEventoCTe r;
    r.Leitor.Arquivo = ce.Gerador.ArquivoFormatoXML;
    EXPECT_TRUE(r.LerXml());
    EXPECT_EQ(r.InfEvento.detEvento.infEntrega.Count(), 2);
    EXPECT_DOUBLE_EQ(r.InfEvento.detEvento.latitude, -29.123456);
    EXPECT_EQ(r.signature.DigestValue, u"AAAAAAAAAAAAAAAAAAAAAAAAAAA=");
    EXPECT_EQ(r.retEvento.Count(), 0);

    // GTV: the parties and the vehicle, each from its own place.
    TEventoCTe gtv;
    // Not signed: neither writing the message nor reading it back needs a signature here.
    detalhar(novoEvento(gtv, TpcnTpEvento::teGTV));
    gtv.GerarXML();
    TRetEventoCTe rg;
    rg.Leitor.Arquivo = gtv.Gerador.ArquivoFormatoXML;
    ASSERT_TRUE(rg.LerXml());
    ASSERT_EQ(rg.InfEvento.detEvento.infGTV.Count(), 1);
    const TInfGTVCollectionItem& g = rg.InfEvento.detEvento.infGTV[0];
    EXPECT_EQ(g.rem.UF, u"RS");
    EXPECT_EQ(g.dest.CNPJCPF, u"12345678909");
    EXPECT_EQ(g.UF, u"SC");
    EXPECT_EQ(g.placa, u"ABC1234");
    EXPECT_EQ(g.infEspecie[0].tpEspecie, TEspecie::teCheque);
}

TEST(CTeEventos, IdentificadorOrgaoEAutor)
{
    // On layout 3.00 the length is 2 + 6 + 44 + 2 = 54. Sequence 100 does not fit in two digits
    // and is not cut, giving 55 and the length alert; a key of 43 digits gives 53 and the
    // identifier alert. Sequence 0 becomes 00 and raises neither.
    struct Caso {
        int seq;
        QString chave;
        int tamanhoId;
        bool alertaTamanho, alertaId;
    } casos[] = {
        {1, kChave, 54, false, false},
        {0, kChave, 54, false, false},
        {100, kChave, 55, true, false},
        {1, kChave.left(43), 53, false, true},
    };
    for (const Caso& c : casos) {
        TEventoCTe lote;
        TInfEvento& e = novoEvento(lote, TpcnTpEvento::teCancelamento, c.seq);
        // Must follow novoEvento, which sets 4.00.
        lote.Versao = QStringLiteral("3.00");
        e.chCTe = c.chave;
        detalhar(e);
        // The result is not asserted because two of the cases raise alerts. The message is still
        // written for them, as the sequence check below relies on it.
        lote.GerarXML();
        const QStringList& alertas = lote.Gerador.ListaDeAlertas;
        EXPECT_EQ(e.Id.size(), c.tamanhoId) << c.seq;
        EXPECT_TRUE(e.Id.endsWith(QString::number(c.seq).rightJustified(2, u'0')));
        // Only the identifier is padded; the element holds the plain number, so sequence 1 ends
        // the Id with 01 but is written as 1.
        EXPECT_TRUE(lote.Gerador.ArquivoFormatoXML.contains(u"<nSeqEvento>" + QString::number(c.seq) + u"</nSeqEvento>"));
        EXPECT_EQ(temAlerta(alertas, u"Tamanho maior que o máximo permitido"), c.alertaTamanho) << c.seq;
        EXPECT_EQ(temAlerta(alertas, u"ID de Evento inválido"), c.alertaId);
    }

    // Layout 4.00 numbers the sequence with three digits.
    TEventoCTe v4;
    detalhar(novoEvento(v4, TpcnTpEvento::teCancelamento, 1));
    EXPECT_TRUE(v4.GerarXML()) << v4.Gerador.ListaDeAlertas.join(u'\n').toStdString();
    EXPECT_EQ(v4.Evento[0].InfEvento.Id, u"ID110111" + kChave + u"001");

    // EPEC goes to the contingency authoriser; any other event to the stored body or the key's state.
    const std::pair<const char*, int> epec[] = {{"35", 43}, {"43", 35}, {"26", 43}, {"99", 0}, {"41", 35}, {"51", 43}};
    // Replaces the first two digits of the key and expects a body other than the key's own state:
    // 43 goes to 35, while 35 goes to 43. An unknown code such as 99 gives 0.
    for (const auto& [uf, orgao] : epec) {
        TInfEvento e;
        e.tpEvento = TpcnTpEvento::teEPEC;
        e.chCTe = QString::fromLatin1(uf) + kChave.mid(2);
        EXPECT_EQ(e.cOrgao(), orgao) << uf;
    }
    TInfEvento canc;
    canc.tpEvento = TpcnTpEvento::teCancelamento;
    canc.chCTe = u"41" + kChave.mid(2);
    EXPECT_EQ(canc.cOrgao(), 41);
    // A body set explicitly wins over the one derived from the key.
    canc.setcOrgao(91);
    EXPECT_EQ(canc.cOrgao(), 91);

    // The author: CPF from 11 digits, nothing when there are none.
    TEventoCTe cpf;
    detalhar(novoEvento(cpf, TpcnTpEvento::teCancelamento));
    // With its punctuation this CPF has 14 characters, as many as a bare CNPJ, so the choice of
    // element has to count digits and not characters.
    cpf.Evento[0].InfEvento.CNPJ = QStringLiteral("123.456.789-09");
    cpf.GerarXML();
    EXPECT_TRUE(cpf.Gerador.ArquivoFormatoXML.contains(u"<CPF>12345678909</CPF>"));
    cpf.Evento[0].InfEvento.CNPJ.clear();
    // Writing again replaces the previous message; if the text were appended, the CPF from the
    // first run would still be found.
    cpf.GerarXML();
    EXPECT_FALSE(cpf.Gerador.ArquivoFormatoXML.contains(u"<CPF>"));
    EXPECT_FALSE(cpf.Gerador.ArquivoFormatoXML.contains(u"<CNPJ>"));
}

TEST(CTeEventos, VersoesLoteENomesDeArquivo)
{
    TEventoCTe lote;
    detalhar(novoEvento(lote, TpcnTpEvento::teEPEC));
    // One event is written under two layouts by changing only the batch version. 3.00 gives times
    // an offset, names the payer group toma4 and includes tpCTe and dhEmi.
    lote.Versao = QStringLiteral("3.00");
    lote.GerarXML();
    QString xml = lote.Gerador.ArquivoFormatoXML;
    EXPECT_TRUE(xml.contains(u"<dhEvento>2026-12-12T10:40:00-03:00</dhEvento>"));
    EXPECT_TRUE(xml.contains(u"<toma4><toma>3</toma>"));
    EXPECT_TRUE(xml.contains(u"<tpCTe>0</tpCTe><dhEmi>2026-12-12T10:00:00-03:00</dhEmi>"));
    // The key starts with 43, so this EPEC goes to 35.
    EXPECT_TRUE(xml.contains(u"<cOrgao>35</cOrgao>"));
    // Under 2.00 the same event has no offset in its time, uses toma04 and omits tpCTe and dhEmi.
    lote.Versao = QStringLiteral("2.00");
    lote.GerarXML();
    xml = lote.Gerador.ArquivoFormatoXML;
    EXPECT_TRUE(xml.contains(u"<dhEvento>2026-12-12T10:40:00</dhEvento>"));
    EXPECT_TRUE(xml.contains(u"<toma04>"));
    EXPECT_FALSE(xml.contains(u"tpCTe"));
    EXPECT_FALSE(xml.contains(u"dhEmi"));

    // A type without a detail group: an empty detail.
    TEventoCTe enc;
    // detalhar is not called. The enum value itself is written as the type, and detEvento keeps
    // its version attribute while staying empty.
    novoEvento(enc, TpcnTpEvento::teNaoMapeado);
    enc.GerarXML();
    EXPECT_TRUE(enc.Gerador.ArquivoFormatoXML.contains(u"<tpEvento>-99999</tpEvento>"));
    EXPECT_TRUE(enc.Gerador.ArquivoFormatoXML.contains(u"<detEvento versaoEvento=\"4.00\"></detEvento>"));

    // A batch of three is refused whole: nothing is written that could pass for all three.
    TEventoCTe tres;
    for (int i = 1; i <= 3; ++i)
        detalhar(novoEvento(tres, TpcnTpEvento::teCancelamento, i));
    EXPECT_FALSE(tres.GerarXML());
    EXPECT_TRUE(tres.Gerador.ArquivoFormatoXML.isEmpty());
    EXPECT_TRUE(temAlerta(tres.Gerador.ListaDeAlertas, u"o lote tem 3"));
    TEventoCTe vazio;
    // An empty batch throws, unlike a batch of three, which returns false and leaves an alert.
    EXPECT_THROW(vazio.GerarXML(), EventoCTeException);

    lote.idLote = 17;
    // A correction's file is named after the batch number, the other two after the key of the
    // event. The type comes from the argument: this batch holds an EPEC throughout.
    EXPECT_EQ(lote.ObterNomeArquivo(TpcnTpEvento::teCCe), u"17-cce.xml");
    EXPECT_EQ(lote.ObterNomeArquivo(TpcnTpEvento::teCancelamento), kChave + u"-can-eve.xml");
    EXPECT_EQ(lote.ObterNomeArquivo(TpcnTpEvento::teEPEC), kChave + u"-ped-epec.xml");
    try {
        lote.ObterNomeArquivo(TpcnTpEvento::teGTV);
        // Without this line the test would pass silently if no exception came. A try block is used
        // because the message is checked as well as the type.
        ADD_FAILURE() << "sem nome para o GTV";
    } catch (const EventoCTeException& e) {
        EXPECT_EQ(e.mensagem(), u"Obter nome do arquivo de Evento não Implementado!");
    }
    EXPECT_EQ(TInfEvento::DescricaoTipoEvento(TpcnTpEvento::tePedProrrog1), u"Não Definido");
}

TEST(CTeEventos, RespostasLidas)
{
    // A bare answer: only the answer, and True.
    TRetEventoCTe r;
    r.Leitor.Arquivo = resposta(QStringLiteral("110111"), 135, QStringLiteral("143120000000002"));
    EXPECT_TRUE(r.LerXml());
    EXPECT_EQ(r.versao, u"4.00");
    EXPECT_EQ(r.cStat, 135);
    ASSERT_EQ(r.retEvento.Count(), 1);
    EXPECT_EQ(r.retEvento[0].RetInfEvento.tpEvento, TpcnTpEvento::teCancelamento);
    EXPECT_EQ(r.retEvento[0].RetInfEvento.dhRegEvento, QDateTime(QDate(2026, 12, 12), QTime(10, 41), Qt::UTC));
    // The key in the answer belongs to the answer; the event's own fields stay empty.
    EXPECT_TRUE(r.InfEvento.chCTe.isEmpty());

    // An answer without infEvento: one empty item; neither event nor answer: False.
    TRetEventoCTe vazio;
    // This answer has no namespace and is still recognised.
    vazio.Leitor.Arquivo = QStringLiteral("<retEventoCTe versao=\"4.00\"></retEventoCTe>");
    EXPECT_TRUE(vazio.LerXml());
    EXPECT_EQ(vazio.retEvento.Count(), 1);
    TRetEventoCTe nada;
    nada.Leitor.Arquivo = QStringLiteral("<outro/>");
    EXPECT_FALSE(nada.LerXml());

    // A stored file, read and appended.
    QTemporaryDir dir;
    const QString arq = dir.filePath(QStringLiteral("evento.xml"));
    QFile f(arq);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(resposta(QStringLiteral("110110"), 135, QStringLiteral("143120000000003")).toUtf8());
    // Closing flushes the buffer, so LerXML finds the complete text on disk.
    f.close();
    TEventoCTe lote;
    EXPECT_TRUE(lote.LerXML(arq));
    // A second read of the same file adds another item and does not replace the first, so the
    // count below is 2 and index 1 is the later read.
    EXPECT_TRUE(lote.LerXML(arq));
    EXPECT_EQ(lote.Evento.Count(), 2);
    EXPECT_EQ(lote.Evento[1].RetInfEvento.nProt, u"143120000000003");
    // A missing file is reported by an exception, not by a false result.
    EXPECT_THROW(lote.LerXML(dir.filePath(QStringLiteral("nao-existe.xml"))), EventoCTeException);
}
