// MDF-e events byte for byte: every event type in each layout (1.00, 3.00), signed and not,
// compact and indented, with data that breaks rules (alerts) and data that keeps them, written
// and compared with the reference kept beside the test; each message is also read back (alone,
// as a processed event with its answer, and written again from what was read) and the reading
// dumped member by member, so that a change to the writer or the reader shows as the first
// differing line. QUOREL_REGRAVAR_REFERENCIAS=1 writes the references again.
#include "comum.h"

#include "fiscal/transport/mdfe/eventos.h"
#include "testsupport/despejo_eventos.h"
#include "testsupport/fontes.h"
#include "testsupport/referencias.h"

#include <gtest/gtest.h>

namespace quorel::mdfe {
// clang-format off
static void despejar(teste::Despejo& d, const TInfDocCollectionItem& v)
{
    d("cMunDescarga", v.cMunDescarga); d("xMunDescarga", v.xMunDescarga); d("chNFe", v.chNFe);
}
// These overloads sit in the namespace of the types they take, so a template in another namespace
// that calls despejar unqualified can find them by argument-dependent lookup. Being static, they
// stay private to this translation unit.
static void despejar(teste::Despejo& d, const TCompCollectionItem& v) { d("tpComp", v.tpComp); d("vComp", v.vComp); d("xComp", v.xComp); }
static void despejar(teste::Despejo& d, const TInfPrazoCollectionItem& v) { d("nParcela", v.nParcela); d("dVenc", v.dVenc); d("vParcela", v.vParcela); }
static void despejar(teste::Despejo& d, const TinfBanc& v)
{
    d("codBanco", v.codBanco); d("codAgencia", v.codAgencia); d("CNPJIPEF", v.CNPJIPEF); d("PIX", v.PIX);
}
static void despejar(teste::Despejo& d, const TinfPagCollectionItem& v)
{
    d("xNome", v.xNome); d("CNPJCPF", v.CNPJCPF); d("idEstrangeiro", v.idEstrangeiro); d("Comp", v.Comp);
    d("vContrato", v.vContrato); d("indAltoDesemp", v.indAltoDesemp); d("indPag", v.indPag); d("vAdiant", v.vAdiant);
    d("indAntecipaAdiant", v.indAntecipaAdiant); d("infPrazo", v.infPrazo); d("tpAntecip", v.tpAntecip);
    d("infBanc", v.infBanc);
}
static void despejar(teste::Despejo& d, const TDetEvento& v)
{
    // The labels and the order of the calls become part of the compared text, so renaming one,
    // moving one or adding a member changes the references that hold an event detail.
    d("descEvento", v.descEvento); d("nProt", v.nProt); d("dtEnc", v.dtEnc); d("cUF", v.cUF); d("cMun", v.cMun);
    d("xJust", v.xJust); d("xNome", v.xNome); d("CPF", v.CPF); d("cMunCarrega", v.cMunCarrega);
    // infViagens has no overload of its own here, so its members are dumped one by one under
    // dotted labels.
    d("xMunCarrega", v.xMunCarrega); d("infDoc", v.infDoc); d("infViagens.qtdViagens", v.infViagens.qtdViagens);
    d("infViagens.nroViagem", v.infViagens.nroViagem); d("infPag", v.infPag);
}
static void despejar(teste::Despejo& d, const TInfEvento& v)
{
    // cOrgao is a method here, so the dump shows what it returns; in TRetInfEvento and
    // TRetEventoMDFe it is a plain member.
    d("Id", v.Id); d("tpAmb", v.tpAmb); d("CNPJCPF", v.CNPJCPF); d("cOrgao", v.cOrgao()); d("chMDFe", v.chMDFe);
    d("dhEvento", v.dhEvento); d("tpEvento", v.tpEvento); d("nSeqEvento", v.nSeqEvento);
    d("versaoEvento", v.versaoEvento); d("detEvento", v.detEvento);
}
static void despejar(teste::Despejo& d, const TRetInfEvento& v)
{
    d("Id", v.Id); d("tpAmb", v.tpAmb); d("verAplic", v.verAplic); d("cOrgao", v.cOrgao); d("cStat", v.cStat);
    d("xMotivo", v.xMotivo); d("chMDFe", v.chMDFe); d("tpEvento", v.tpEvento); d("xEvento", v.xEvento);
    d("nSeqEvento", v.nSeqEvento); d("CNPJDest", v.CNPJDest); d("emailDest", v.emailDest);
    d("dhRegEvento", v.dhRegEvento); d("nProt", v.nProt); d("XML", v.XML); d("NomeArquivo", v.NomeArquivo);
}
static void despejar(teste::Despejo& d, const TRetEventoMDFe& v)
{
    d("idLote", v.idLote); d("versao", v.versao); d("tpAmb", v.tpAmb); d("verAplic", v.verAplic); d("cStat", v.cStat);
    // InfEvento is the event itself and retEvento the list of answers to it, so both halves of a
    // processed event end up in one dump.
    d("cOrgao", v.cOrgao); d("xMotivo", v.xMotivo); d("retEvento", v.retEvento); d("InfEvento", v.InfEvento);
    d("XML", v.XML); d("signature", v.signature);
}
// clang-format on
} // namespace quorel::mdfe

namespace mdfe_eventos_referencia {

using namespace quorel;
using namespace quorel::mdfe;

// The first 22 digits are 41, 2612, 06157250000116 and 58, so the series is at positions 22 to 24
// counted from 0. The section heading and the key with series 920 both cut the string there.
const QString kChave = QStringLiteral("41261206157250000116580010000001231407182938"); // series 001
const QString kNs = QStringLiteral("http://www.portalfiscal.inf.br/mdfe");

struct Caso {
    // Used both in the section heading and as the name of the reference file, so it must be
    // unique: two cases with the same name would be compared with the same file.
    const char* nome;
    TpcnTpEvento tipo;
    bool comFalhas; // data that breaks the field rules, for the alerts
};

// Appends one payment to d.infPag on each call. prazo switches the term, the advance and the
// anticipation fields together; estrangeiro swaps the CNPJ for a foreign document and takes
// precedence over prazo in the bank data. The name holds an ampersand, which XML text must escape.
void pagamento(TDetEvento& d, bool prazo, bool estrangeiro)
{
    TinfPagCollectionItem& p = d.infPag.New();
    p.xNome = QStringLiteral("CONTRATANTE & FILHOS LTDA");
    if (estrangeiro)
        p.idEstrangeiro = QStringLiteral("EX12345");
    else
        p.CNPJCPF = QStringLiteral("76.676.436/0001-67");
    // Gives 750.25 with a description and 751.25 without one, so both forms of a component are
    // covered. Together they make the 1501.5 of vContrato.
    for (int i = 0; i < 2; ++i) {
        auto& c = p.Comp.New();
        c.tpComp = i == 0 ? TComp::tcOutros : TComp::tcDespesas;
        c.vComp = 750.25 + i;
        if (i == 0) c.xComp = QStringLiteral("FRETE");
    }
    p.vContrato = 1501.5;
    p.indPag = prazo ? TIndPag::ipPrazo : TIndPag::ipVista;
    p.vAdiant = prazo ? 100 : 0;
    p.indAntecipaAdiant = prazo ? TIndicador::tiSim : TIndicador::tiNao;
    // Two instalments, due on 2027-01-10 and 2027-02-10, are added whatever prazo says. With prazo
    // the figures add up: an advance of 100 plus 2 x 700.75 is 1501.5, the contract value.
    for (int i = 1; i <= 2; ++i) {
        auto& pz = p.infPrazo.New();
        pz.nParcela = i;
        pz.dVenc = QDate(2027, i, 10);
        pz.vParcela = 700.75;
    }
    p.tpAntecip = prazo ? TtpAntecip::taPermiteAntecipar : TtpAntecip::taNenhum;
    // Three outcomes: PIX for a foreign payer, CNPJIPEF for a payment on term, and neither of them
    // for the rest. Bank and branch are set in all three, so they also appear beside the PIX key
    // or the CNPJIPEF.
    if (estrangeiro)
        p.infBanc.PIX = QStringLiteral("chave@pix.com.br");
    else if (prazo)
        p.infBanc.CNPJIPEF = QStringLiteral("12345678000195");
    p.infBanc.codBanco = QStringLiteral("001");
    p.infBanc.codAgencia = QStringLiteral("1234");
}

// A complete event of the type; with falhas, values that break rules the writer checks.
void preencher(TInfEvento& e, const Caso& c, const QString& chave)
{
    e.chMDFe = chave;
    e.tpAmb = TpcnTipoAmbiente::taHomologacao;
    // The failing author differs from the good one in its last check digit, 7 for 6, and the good
    // one comes with punctuation. Author and sequence number are chosen before the switch, so a
    // failing case of whatever type carries both bad values besides those of its own detail.
    e.CNPJCPF = c.comFalhas ? QStringLiteral("06157250000117") : QStringLiteral("06.157.250/0001-16");
    // Built without a time zone, which Qt takes as local time; the tests create their
    // FusoDosEstados object before they get here.
    e.dhEvento = QDateTime(QDate(2026, 12, 14), QTime(9, 30, 0));
    e.tpEvento = c.tipo;
    e.nSeqEvento = c.comFalhas ? 123 : 1;
    TDetEvento& d = e.detEvento;
    d.nProt = QStringLiteral("941260000012345");
    switch (c.tipo) {
    case TpcnTpEvento::teCancelamento:
        // The good text contains < and >, which have to be escaped in XML; the bad one is just
        // four letters long.
        d.xJust = c.comFalhas ? QStringLiteral("Erro") : QStringLiteral("Manifesto emitido com erro <de> percurso");
        break;
    case TpcnTpEvento::teEncerramento:
        d.dtEnc = QDateTime(QDate(2026, 12, 14), QTime(8, 0));
        // The good codes agree with each other: 4106902 has seven digits and starts with state 41.
        // The failing pair is a state number that does not exist and a municipality code one digit
        // short.
        d.cUF = c.comFalhas ? 5 : 41;
        d.cMun = c.comFalhas ? 520010 : 4106902;
        break;
    case TpcnTpEvento::teInclusaoCondutor:
        d.xNome = QStringLiteral("JOAO DA SILVA");
        // Both are the same CPF; the failing one differs only in its punctuation.
        d.CPF = c.comFalhas ? QStringLiteral("123.456.789-09") : QStringLiteral("12345678909");
        break;
    case TpcnTpEvento::teInclusaoDFe:
        d.cMunCarrega = 4106902;
        d.xMunCarrega = QStringLiteral("CURITIBA");
        // The string below has 43 digits and i + 4 supplies the last one, the check digit. Modulo
        // 11 gives 4 for these 43 digits, so the first key is consistent and the second, ending in
        // 5, is not.
        for (int i = 0; i < 2; ++i) {
            auto& doc = d.infDoc.New();
            doc.cMunDescarga = 4209102 + i;
            doc.xMunDescarga = QStringLiteral("JOINVILLE");
            doc.chNFe = QStringLiteral("4119080611747300015055001000058625101675948") + QString::number(i + 4);
        }
        break;
    case TpcnTpEvento::tePagamentoOperacao:
        d.infViagens.qtdViagens = 2;
        d.infViagens.nroViagem = 1;
        pagamento(d, true, false);
        pagamento(d, false, true);
        // The failing case has a third payment, in cash and with neither PIX nor CNPJIPEF, so its
        // list holds three items instead of two.
        if (c.comFalhas) pagamento(d, false, false);
        break;
    case TpcnTpEvento::teAlteracaoPagtoServMDFe:
        // The first payment is on term in the good case and a foreign payer's cash payment in the
        // failing one; the second is the same in both.
        pagamento(d, !c.comFalhas, c.comFalhas);
        pagamento(d, false, false);
        break;
    // The confirmation and the event without detail end here with nothing but the common fields,
    // nProt included.
    default: break;
    }
}

// Builds an accepted answer (cStat 135) for the given event type and key. Both parameters are
// strings, so swapping them would still compile; note that they are passed to arg in the opposite
// order. The version stays 3.00 even when the event being answered has another.
QString resposta(const QString& tipo, const QString& chave)
{
    return QStringLiteral("<retEventoMDFe xmlns=\"%1\" versao=\"3.00\"><infEvento Id=\"ID941260000099999\">"
                          "<tpAmb>2</tpAmb><verAplic>RS20261201</verAplic><cOrgao>41</cOrgao><cStat>135</cStat>"
                          "<xMotivo>Evento registrado e vinculado a MDF-e</xMotivo><chMDFe>%2</chMDFe>"
                          "<tpEvento>%3</tpEvento><xEvento>Registrado</xEvento><nSeqEvento>1</nSeqEvento>"
                          "<CNPJDest>81639791000104</CNPJDest><emailDest>a@b.com.br</emailDest>"
                          "<dhRegEvento>2026-12-14T09:31:00-03:00</dhRegEvento><nProt>941260000099999</nProt>"
                          "</infEvento></retEventoMDFe>")
        .arg(kNs, chave, tipo);
}

// Returns one section of a reference: a heading and the dump of a batch with a single event. The
// batch is new on each call, so no option, alert or signature passes from one section to the next.
QString secao(const Caso& c, const QString& chave, const QString& versao, bool assinado, bool identado)
{
    TEventoMDFe lote;
    lote.Versao = versao;
    lote.Gerador.Opcoes.IdentarXML = identado;
    TInfEventoCollectionItem& item = lote.Evento.New();
    preencher(item.InfEvento, c, chave);
    // Done after the event is filled and before the dump, which is what writes the message.
    if (assinado) teste::AssinaturaFicticia(item.signature);
    // Accepts arguments of whatever number and type and does nothing; it fills the two callback
    // parameters of the dump, which this test has no use for.
    const auto nada = [](auto&&...) {};
    // A heading reads, for example, "=== cancelamento 001 3.00 assinado identado". A key cut to 40
    // digits still shows series 001, so its heading equals that of the full key and only the
    // position in the file tells the two apart.
    return QStringLiteral("=== %1 %2 %3%4%5\n").arg(QString::fromLatin1(c.nome), chave.mid(22, 3), versao, assinado ? QStringLiteral(" assinado") : QString(), identado ? QStringLiteral(" identado") : QString())
        + teste::DespejoDaMensagem<TEventoMDFe, TRetEventoMDFe>(
               lote, kNs, QStringLiteral("procEventoMDFe"), resposta(item.InfEvento.TipoEvento(), item.InfEvento.chMDFe),
               nada, nada);
}

QString pasta() { return caminhoFonte(u"/fiscal/transport/mdfe/tests/eventos"); }

} // namespace mdfe_eventos_referencia

TEST(MDFeEventosReferencia, CadaTipoEmCadaLeiauteIgualAReferencia)
{
    using namespace mdfe_eventos_referencia;
    // Kept alive until the test ends, so it covers the building of the local dates as well as
    // writing and reading them.
    const teste::FusoDosEstados fuso;
    const Caso casos[] = {
        {"cancelamento", TpcnTpEvento::teCancelamento, false},
        {"cancelamento-falhas", TpcnTpEvento::teCancelamento, true},
        {"encerramento", TpcnTpEvento::teEncerramento, false},
        {"encerramento-falhas", TpcnTpEvento::teEncerramento, true},
        {"condutor", TpcnTpEvento::teInclusaoCondutor, false},
        {"condutor-falhas", TpcnTpEvento::teInclusaoCondutor, true},
        {"inclusao-dfe", TpcnTpEvento::teInclusaoDFe, false},
        {"pagamento", TpcnTpEvento::tePagamentoOperacao, false},
        {"pagamento-falhas", TpcnTpEvento::tePagamentoOperacao, true},
        {"confirmacao", TpcnTpEvento::teConfirmaServMDFe, false},
        {"alteracao-pagamento", TpcnTpEvento::teAlteracaoPagtoServMDFe, false},
        {"alteracao-pagamento-falhas", TpcnTpEvento::teAlteracaoPagtoServMDFe, true},
        {"sem-detalhe", TpcnTpEvento::teEncerramentoFisco, false},
    };
    // A person's series (920) writes the author as the CPF in the CNPJ-shaped number.
    const QString chavePessoa = kChave.left(22) + QStringLiteral("920") + kChave.mid(25);
    // Each case yields one text of seven sections, and their order is part of the reference.
    for (const Caso& c : casos) {
        QString texto;
        // 9.99 is neither of the two layouts and records what is written for a version outside
        // them.
        for (const char* versao : {"1.00", "3.00", "9.99"})
            texto += secao(c, kChave, QString::fromLatin1(versao), false, false);
        texto += secao(c, chavePessoa, QStringLiteral("3.00"), false, false);
        // Drops the last four digits, to record how a key that is too short is handled.
        texto += secao(c, kChave.left(40), QStringLiteral("3.00"), false, false);
        texto += secao(c, kChave, QStringLiteral("3.00"), true, false);
        texto += secao(c, kChave, QStringLiteral("3.00"), true, true);
        // The comparison returns an empty string when the texts agree. EXPECT rather than ASSERT
        // lets the remaining cases run after a difference, so one run reports all of them.
        EXPECT_EQ(teste::compararComReferencia(pasta(), QString::fromLatin1(c.nome) + QStringLiteral(".txt"), texto),
                  QString());
    }
}

TEST(MDFeEventosReferencia, RespostasELeiturasRuinsIguaisAReferencia)
{
    using namespace mdfe_eventos_referencia;
    const teste::FusoDosEstados fuso;
    const QString um = resposta(QStringLiteral("110112"), kChave);
    // Each pair is a label and an input, all dumped into one reference in this order. The generic
    // answer is made from a copy, because replace edits its string in place and um is needed again
    // for the doctype entry. The last input is a null string.
    const QString texto = teste::DespejoDasLeituras<TEventoMDFe, TRetEventoMDFe>({
        {"resposta", um},
        {"resposta-dois-itens", teste::RespostaDeDoisItens(um, QStringLiteral("retEventoMDFe"))},
        {"resposta-generica", QString(um).replace(QStringLiteral("retEventoMDFe"), QStringLiteral("retEvento"))},
        {"resposta-vazia", QStringLiteral("<retEventoMDFe versao=\"3.00\"></retEventoMDFe>")},
        {"evento-generico", QStringLiteral("<evento versao=\"3.00\"><infEvento Id=\"ID110111") + kChave + QStringLiteral("01\"><cOrgao>41</cOrgao><tpAmb>2</tpAmb><CPF>12345678909</CPF>"
                                                                                                                         "<chMDFe>")
             + kChave + QStringLiteral("</chMDFe><tpEvento>110111</tpEvento></infEvento></evento>")},
        {"evento-cpf", QStringLiteral("<eventoMDFe versao=\"3.00\"><infEvento Id=\"ID110111") + kChave + QStringLiteral("01\"><cOrgao>41</cOrgao><tpAmb>2</tpAmb><CPF>12345678909</CPF><chMDFe>") + kChave + QStringLiteral("</chMDFe><dhEvento>2026-12-14T09:30:00-02:00</dhEvento>"
                                                                                                                                                                                                                            "<tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento></infEvento>"
                                                                                                                                                                                                                            "</eventoMDFe>")},
        {"outro", QStringLiteral("<outro/>")},
        {"doctype", QStringLiteral("<!DOCTYPE x [<!ENTITY e \"1\">]>") + um},
        {"vazio", QString()},
    });
    EXPECT_EQ(teste::compararComReferencia(pasta(), QStringLiteral("respostas.txt"), texto), QString());
}
