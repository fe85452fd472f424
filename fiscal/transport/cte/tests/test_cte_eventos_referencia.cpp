// CT-e events byte for byte: every event type in each layout (2.00, 3.00, 4.00), signed and not,
// compact and indented, with data that breaks rules (alerts) and data that keeps them, written
// and compared with the reference kept beside the test; each message is also read back (alone,
// as a processed event with its answer, and written again from what was read) and the reading
// dumped member by member, so that a change to the writer or the reader shows as the first
// differing line. QUOREL_REGRAVAR_REFERENCIAS=1 writes the references again.
#include "comum.h"

#include "fiscal/transport/cte/eventos.h"
#include "testsupport/despejo_eventos.h"
#include "testsupport/fontes.h"
#include "testsupport/referencias.h"

#include <gtest/gtest.h>

namespace quorel::cte {
// clang-format off
static void despejar(teste::Despejo& d, const TInfCorrecaoCollectionItem& v)
{
    // The labels and the order of these calls shape the dump compared with the reference, so
    // renaming a label or moving a call changes the reference files too. The overloads stand in
    // the namespace of the types they take, where argument-dependent lookup can find them from the
    // dump templates.
    d("grupoAlterado", v.grupoAlterado); d("campoAlterado", v.campoAlterado); d("valorAlterado", v.valorAlterado);
    d("nroItemAlterado", v.nroItemAlterado);
}
static void despejar(teste::Despejo& d, const TInfEspecieEventoItem& v) { d("tpEspecie", v.tpEspecie); d("vEspecie", v.vEspecie); }
static void despejar(teste::Despejo& d, const TInfRemDest& v) { d("CNPJCPF", v.CNPJCPF); d("IE", v.IE); d("UF", v.UF); d("xNome", v.xNome); }
static void despejar(teste::Despejo& d, const TInfGTVCollectionItem& v)
{
    // rem and dest share the TInfRemDest overload above, and infEspecie is a list of
    // TInfEspecieEventoItem. A member added to the item has to be added here too, or a change in
    // how it is read stays out of the reference.
    d("nDoc", v.nDoc); d("id", v.id); d("serie", v.serie); d("subserie", v.subserie); d("dEmi", v.dEmi); d("nDV", v.nDV);
    d("qCarga", v.qCarga); d("infEspecie", v.infEspecie); d("rem", v.rem); d("dest", v.dest); d("placa", v.placa);
    d("UF", v.UF); d("RNTRC", v.RNTRC);
}
static void despejar(teste::Despejo& d, const TInfEntregaCollectionItem& v) { d("chNFe", v.chNFe); }
static void despejar(teste::Despejo& d, const TDetEvento& v)
{
    // One type serves the details of the different event kinds, and the dump names its members
    // whatever the kind is. A value the reader puts into a member of another kind therefore shows
    // up as a differing line.
    d("descEvento", v.descEvento); d("nProt", v.nProt); d("xJust", v.xJust); d("xOBS", v.xOBS); d("vICMS", v.vICMS);
    d("vICMSST", v.vICMSST); d("vTPrest", v.vTPrest); d("vCarga", v.vCarga); d("toma", v.toma); d("UF", v.UF);
    d("CNPJCPF", v.CNPJCPF); d("IE", v.IE); d("modal", v.modal); d("UFIni", v.UFIni); d("UFFim", v.UFFim);
    d("tpCTe", v.tpCTe); d("dhEmi", v.dhEmi); d("xRegistro", v.xRegistro); d("nDoc", v.nDoc);
    d("infCorrecao", v.infCorrecao); d("xCondUso", v.xCondUso()); d("infGTV", v.infGTV); d("dhEntrega", v.dhEntrega);
    d("xNome", v.xNome); d("latitude", v.latitude); d("longitude", v.longitude); d("hashEntrega", v.hashEntrega);
    d("dhHashEntrega", v.dhHashEntrega); d("infEntrega", v.infEntrega); d("nProtCE", v.nProtCE);
}
static void despejar(teste::Despejo& d, const TInfEvento& v)
{
    d("Id", v.Id); d("tpAmb", v.tpAmb); d("CNPJ", v.CNPJ); d("cOrgao", v.cOrgao()); d("chCTe", v.chCTe);
    d("dhEvento", v.dhEvento); d("tpEvento", v.tpEvento); d("nSeqEvento", v.nSeqEvento);
    d("versaoEvento", v.versaoEvento); d("detEvento", v.detEvento);
}
static void despejar(teste::Despejo& d, const TRetInfEvento& v)
{
    d("Id", v.Id); d("tpAmb", v.tpAmb); d("verAplic", v.verAplic); d("cOrgao", v.cOrgao); d("cStat", v.cStat);
    d("xMotivo", v.xMotivo); d("chCTe", v.chCTe); d("tpEvento", v.tpEvento); d("xEvento", v.xEvento);
    d("nSeqEvento", v.nSeqEvento); d("CNPJDest", v.CNPJDest); d("emailDest", v.emailDest);
    d("dhRegEvento", v.dhRegEvento); d("nProt", v.nProt); d("XML", v.XML); d("NomeArquivo", v.NomeArquivo);
}
static void despejar(teste::Despejo& d, const TRetEventoCTe& v)
{
    d("idLote", v.idLote); d("versao", v.versao); d("tpAmb", v.tpAmb); d("verAplic", v.verAplic); d("cOrgao", v.cOrgao);
    d("cStat", v.cStat); d("xMotivo", v.xMotivo); d("InfEvento", v.InfEvento); d("retEvento", v.retEvento);
    d("XML", v.XML); d("signature", v.signature);
}
// clang-format on
} // namespace quorel::cte

namespace cte_eventos_referencia {

using namespace quorel;
using namespace quorel::cte;

// Forty-four digits ending in a modulo 11 check digit: with weights 2 to 9 from the right the
// first 43 digits add up to 447, 447 mod 11 is 7, and 11 - 7 gives the final 4. After a change to
// the other digits the last one has to be worked out again.
const QString kChave = QStringLiteral("43120178408960000182570010000000041000000044");
const QString kNs = QStringLiteral("http://www.portalfiscal.inf.br/cte");

struct Caso {
    const char* nome;
    TpcnTpEvento tipo;
    bool comFalhas; // data that breaks the field rules, for the alerts
};

// A complete event of the type; with falhas, values that break rules the writer checks.
void preencher(TInfEvento& e, const Caso& c)
{
    e.tpAmb = TpcnTipoAmbiente::taHomologacao;
    // The good value is punctuated as well, so the reference also records what the writer does
    // with dots, slash and dash. The bad one has the eleven digits of a CPF where a CNPJ has
    // fourteen.
    e.CNPJ = c.comFalhas ? QStringLiteral("123.456.789-00") : QStringLiteral("78.408.960/0001-82");
    // Keeps the first 43 digits and puts 9 in place of the check digit 4, so the length stays 44
    // and just that digit is wrong.
    e.chCTe = c.comFalhas ? kChave.left(43) + u'9' : kChave;
    e.dhEvento = QDateTime(QDate(2026, 12, 12), QTime(10, 40, 0));
    e.tpEvento = c.tipo;
    e.nSeqEvento = c.comFalhas ? 12 : 1;
    TDetEvento& d = e.detEvento;
    switch (c.tipo) {
    case TpcnTpEvento::teCCe: {
        auto& k = d.infCorrecao.New();
        k.grupoAlterado = QStringLiteral("ide");
        k.campoAlterado = QStringLiteral("natOp");
        // The ampersand, angle brackets and quotes have special meaning in XML, so this value
        // shows the escaping on writing and its undoing on reading.
        k.valorAlterado = QStringLiteral("FRETE & CARRETO <ida> \"aspas\"");
        auto& k2 = d.infCorrecao.New();
        k2.grupoAlterado = QStringLiteral("infQ");
        k2.campoAlterado = QStringLiteral("qCarga");
        k2.valorAlterado = QStringLiteral("10,5");
        k2.nroItemAlterado = 7;
        // With falhas the setter isn't called at all, so the reference shows what the getter and
        // the writer give when no text was set.
        if (!c.comFalhas) d.setxCondUso(QStringLiteral("qualquer"));
        break;
    }
    case TpcnTpEvento::teCancelamento:
        d.nProt = QStringLiteral("143120000000001");
        d.xJust = c.comFalhas ? QStringLiteral("curta") : QStringLiteral("Erro de digitacao & valor <errado>");
        break;
    case TpcnTpEvento::teEPEC:
        d.xJust = QStringLiteral("Falha de comunicacao com a SEFAZ");
        d.vICMS = Currency::fromDouble(27.35);
        d.vICMSST = Currency::fromDouble(3.10);
        d.vTPrest = Currency::fromInt(230);
        d.vCarga = Currency::fromDouble(1000.99);
        // The bad variant combines tmOutros, state codes that don't exist, a punctuated CPF and a
        // malformed IE, so several rules can fail in one message and the order of the alerts is
        // compared too. Amounts and dates are the same in both variants.
        d.toma = c.comFalhas ? TpcteTomador::tmOutros : TpcteTomador::tmDestinatario;
        d.UF = c.comFalhas ? QStringLiteral("XX") : QStringLiteral("RS");
        d.CNPJCPF = c.comFalhas ? QStringLiteral("123.456.789-09") : QStringLiteral("81639791000104");
        d.IE = c.comFalhas ? QStringLiteral("12.345") : QStringLiteral("ISENTO");
        d.modal = TpcteModal::mdAquaviario;
        d.UFIni = QStringLiteral("RS");
        d.UFFim = c.comFalhas ? QStringLiteral("ZZ") : QStringLiteral("PR");
        d.dhEmi = QDateTime(QDate(2026, 12, 12), QTime(10, 0, 0));
        break;
    case TpcnTpEvento::teMultiModal:
        d.xRegistro = QStringLiteral("Registro do multimodal numero 1");
        if (!c.comFalhas) d.nDoc = QStringLiteral("123");
        break;
    case TpcnTpEvento::tePrestDesacordo: d.xOBS = QStringLiteral("Servico nao contratado pelo tomador"); break;
    case TpcnTpEvento::teGTV:
        // The two items differ: the first has serie, an IE for rem and the vehicle fields, the
        // second has subserie and none of those. Between them the optional fields appear both
        // present and absent.
        for (int i = 0; i < 2; ++i) {
            auto& g = d.infGTV.New();
            // Nineteen characters plus the loop index give exactly twenty, for nDoc and for id;
            // the last one, 0 or 1, keeps the items apart in the dump.
            g.nDoc = QStringLiteral("1234567890123456789") + QString::number(i);
            g.id = QStringLiteral("ABCDEFGHIJ123456789") + QString::number(i);
            if (i == 0) g.serie = QStringLiteral("001");
            if (i == 1) g.subserie = QStringLiteral("002");
            // QTime() is invalid, and Qt then takes midnight for a valid date: the items are dated
            // 10 and 11 December at 00:00.
            g.dEmi = QDateTime(QDate(2026, 12, 10 + i), QTime());
            g.nDV = 3 + i;
            g.qCarga = Currency::fromDouble(2.5);
            // Runs i + 1 times: the first item gets one entry, teCheque with 500, and the second
            // gets two, teCheque with 500 and teNumerario with 501.
            for (int k = 0; k <= i; ++k) {
                auto& esp = g.infEspecie.New();
                esp.tpEspecie = k == 0 ? TEspecie::teCheque : TEspecie::teNumerario;
                esp.vEspecie = Currency::fromInt(500 + k);
            }
            g.rem.CNPJCPF = QStringLiteral("78408960000182");
            g.rem.IE = i == 0 ? QStringLiteral("0960001232") : QString();
            g.rem.UF = QStringLiteral("RS");
            g.rem.xNome = QStringLiteral("REMETENTE");
            g.dest.CNPJCPF = QStringLiteral("12345678909");
            g.dest.IE = c.comFalhas ? QStringLiteral("999") : QStringLiteral("ISENTO");
            g.dest.UF = QStringLiteral("PR");
            g.dest.xNome = QStringLiteral("DESTINO");
            if (i == 0) {
                g.placa = QStringLiteral("ABC1234");
                g.UF = QStringLiteral("SC");
                g.RNTRC = QStringLiteral("12345678");
            }
        }
        break;
    case TpcnTpEvento::teComprEntrega:
        d.nProt = QStringLiteral("143120000000001");
        d.UF = QStringLiteral("RS");
        d.dhEntrega = QDateTime(QDate(2026, 12, 12), QTime(9, 0, 0));
        d.nDoc = QStringLiteral("12345678909");
        d.xNome = QStringLiteral("RECEBEDOR");
        d.latitude = -29.123456;
        d.longitude = c.comFalhas ? 0 : -51.654321;
        d.hashEntrega = QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAA=");
        d.dhHashEntrega = QDateTime(QDate(2026, 12, 12), QTime(9, 1, 0));
        d.infEntrega.New().chNFe = QStringLiteral("43120178408960000182550010000000041000000040");
        d.infEntrega.New().chNFe = QStringLiteral("43120178408960000182550010000000051000000045");
        break;
    case TpcnTpEvento::teCancComprEntrega:
        d.nProt = QStringLiteral("143120000000001");
        d.nProtCE = c.comFalhas ? QString() : QStringLiteral("143120000000009");
        break;
    // teNaoMapeado and teLiberacaoEPEC end up here with an untouched detail; their cases show what
    // is written for the common fields alone.
    default: break;
    }
}

QString resposta(const QString& tipo, const QString& chave)
{
    // The multi-argument arg() replaces the markers in one pass: namespace, key, event type, which
    // isn't the order of the parameters. Version and nSeqEvento are fixed, so a message in layout
    // 2.00 still gets a 4.00 answer, and one with nSeqEvento 12 an answer with 1.
    return QStringLiteral("<retEventoCTe xmlns=\"%1\" versao=\"4.00\"><infEvento Id=\"ID143120000000002\">"
                          "<tpAmb>2</tpAmb><verAplic>RS20261212</verAplic><cOrgao>43</cOrgao><cStat>135</cStat>"
                          "<xMotivo>Evento registrado e vinculado a CT-e</xMotivo><chCTe>%2</chCTe><tpEvento>%3</tpEvento>"
                          "<xEvento>Registrado</xEvento><nSeqEvento>1</nSeqEvento><CNPJDest>81639791000104</CNPJDest>"
                          "<emailDest>a@b.com.br</emailDest><dhRegEvento>2026-12-12T10:41:00-03:00</dhRegEvento>"
                          "<nProt>143120000000002</nProt></infEvento></retEventoCTe>")
        .arg(kNs, chave, tipo);
}

// One case in one layout: the message and its alerts, and what the readers make of it.
QString secao(const Caso& c, const QString& versao, bool assinado, bool identado)
{
    TEventoCTe lote;
    lote.Versao = versao;
    lote.Gerador.Opcoes.IdentarXML = identado;
    TInfEventoCollectionItem& item = lote.Evento.New();
    preencher(item.InfEvento, c);
    if (assinado) teste::AssinaturaFicticia(item.signature);
    // The heading tells the sections of one file apart, for example "=== cce 4.00 assinado
    // identado". The answer is built from the filled model before the dump starts, so its type and
    // key are those of the event being written, wrong check digit included. The last callback
    // records whether the reader kept the processed text unchanged.
    return QStringLiteral("=== %1 %2%3%4\n").arg(QString::fromLatin1(c.nome), versao, assinado ? QStringLiteral(" assinado") : QString(), identado ? QStringLiteral(" identado") : QString())
        + teste::DespejoDaMensagem<TEventoCTe, TRetEventoCTe>(
               lote, kNs, QStringLiteral("procEventoCTe"), resposta(item.InfEvento.TipoEvento(), item.InfEvento.chCTe),
               [](teste::Despejo& d, const TEventoCTe& l) { d("VersaoDF", l.VersaoDF); },
               [](teste::Despejo& d, const TEventoCTe& l, const QString& proc) { d("procLido.XML_igual", l.XML == proc); });
}

QString pasta() { return caminhoFonte(u"/fiscal/transport/cte/tests/eventos"); }

} // namespace cte_eventos_referencia

TEST(CTeEventosReferencia, CadaTipoEmCadaLeiauteIgualAReferencia)
{
    using namespace cte_eventos_referencia;
    // Kept as a named local so that the time zone setup lasts until the test ends; a temporary
    // would be gone after this line.
    const teste::FusoDosEstados fuso;
    // A case added here needs its own reference file, because nome is also the file name.
    // desacordo has no falhas twin, as preencher gives its detail the same text either way.
    const Caso casos[] = {
        {"cce", TpcnTpEvento::teCCe, false},
        {"cce-falhas", TpcnTpEvento::teCCe, true},
        {"cancelamento", TpcnTpEvento::teCancelamento, false},
        {"cancelamento-falhas", TpcnTpEvento::teCancelamento, true},
        {"epec", TpcnTpEvento::teEPEC, false},
        {"epec-falhas", TpcnTpEvento::teEPEC, true},
        {"multimodal", TpcnTpEvento::teMultiModal, false},
        {"multimodal-falhas", TpcnTpEvento::teMultiModal, true},
        {"desacordo", TpcnTpEvento::tePrestDesacordo, false},
        {"gtv", TpcnTpEvento::teGTV, false},
        {"gtv-falhas", TpcnTpEvento::teGTV, true},
        {"entrega", TpcnTpEvento::teComprEntrega, false},
        {"entrega-falhas", TpcnTpEvento::teComprEntrega, true},
        {"canc-entrega", TpcnTpEvento::teCancComprEntrega, false},
        {"canc-entrega-falhas", TpcnTpEvento::teCancComprEntrega, true},
        {"sem-detalhe", TpcnTpEvento::teNaoMapeado, false},
        {"liberacao-epec", TpcnTpEvento::teLiberacaoEPEC, false},
    };
    for (const Caso& c : casos) {
        QString texto;
        // 9.99 is no layout of the CT-e; its section pins down what writer and reader do with a
        // version they don't know. With the two signed sections below, each case yields six
        // sections in one file.
        for (const char* versao : {"2.00", "3.00", "4.00", "9.99"})
            texto += secao(c, QString::fromLatin1(versao), false, false);
        texto += secao(c, QStringLiteral("4.00"), true, false);
        texto += secao(c, QStringLiteral("4.00"), true, true);
        // The comparison returns an empty text when nothing differs. EXPECT lets the loop go on
        // after a difference, so one run covers the files of the remaining cases as well.
        EXPECT_EQ(teste::compararComReferencia(pasta(), QString::fromLatin1(c.nome) + QStringLiteral(".txt"), texto),
                  QString());
    }
}

TEST(CTeEventosReferencia, RespostasELeiturasRuinsIguaisAReferencia)
{
    using namespace cte_eventos_referencia;
    const teste::FusoDosEstados fuso;
    // 110111 is the event code for cancellation. Several entries below are made from this one
    // answer, so their dumps differ by what was altered.
    const QString um = resposta(QStringLiteral("110111"), kChave);
    // The generic answer swaps the root name in both its tags with a single replace; the generic
    // event identifies its author by CPF and has the offset -02:00, where the answers have -03:00.
    // A foreign root, a DOCTYPE and an empty text come last, so the outcome of bad input is kept
    // in the reference too.
    const QString texto = teste::DespejoDasLeituras<TEventoCTe, TRetEventoCTe>({
        {"resposta", um},
        {"resposta-dois-itens", teste::RespostaDeDoisItens(um, QStringLiteral("retEventoCTe"))},
        {"resposta-generica", QString(um).replace(QStringLiteral("retEventoCTe"), QStringLiteral("retEvento"))},
        {"resposta-vazia", QStringLiteral("<retEventoCTe versao=\"4.00\"></retEventoCTe>")},
        {"evento-generico", QStringLiteral("<evento versao=\"4.00\"><infEvento Id=\"ID110111") + kChave + QStringLiteral("01\"><cOrgao>43</cOrgao><tpAmb>2</tpAmb><CPF>12345678909</CPF><chCTe>") + kChave + QStringLiteral("</chCTe><dhEvento>2026-12-12T10:40:00-02:00</dhEvento>"
                                                                                                                                                                                                                            "<tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento>"
                                                                                                                                                                                                                            "<detEvento versaoEvento=\"4.00\"><evCancCTe><descEvento>Cancelamento"
                                                                                                                                                                                                                            "</descEvento><nProt>143120000000001</nProt><xJust>Justificativa longa"
                                                                                                                                                                                                                            "</xJust></evCancCTe></detEvento></infEvento></evento>")},
        {"outro", QStringLiteral("<outro/>")},
        {"doctype", QStringLiteral("<!DOCTYPE x [<!ENTITY e \"1\">]>") + um},
        {"vazio", QString()},
    });
    EXPECT_EQ(teste::compararComReferencia(pasta(), QStringLiteral("respostas.txt"), texto), QString());
}
