// MDF-e events: the seven detail groups written, signed and judged by xmllint (the message and
// its detail schema) and xmlsec1; the author by series, the zone of dhEvento, the payment group's
// choices, file names, descriptions, and the closing event of the shared fixtures read and
// written again.
#include "testsupport/fontes.h"
#include "comum.h"

#include "fiscal/core/xml/textoxml.h"
#include "fiscal/transport/mdfe/componente_mdfe.h"
#include "testsupport/juizes.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

using namespace quorel;
using namespace quorel::mdfe;
using namespace Qt::StringLiterals;

namespace {

// Digits 23 to 25 hold the series. AutorPorSerieDaChave exchanges just these, between left(22) and
// mid(25).
const QString kChave = u"41261206157250000116580010000001231407182938"_s; // series 001

// Adds an event with the head fields filled and returns a reference into the batch, which owns it.
// Each call adds one more, and a batch with two events is refused by GerarXML, so most tests call
// this once.
TInfEvento& novoEvento(TEventoMDFe& lote, TpcnTpEvento tipo, const QString& chave = kChave)
{
    lote.Versao = u"3.00"_s;
    TInfEvento& e = lote.Evento.New().InfEvento;
    e.chMDFe = chave;
    e.tpAmb = TpcnTipoAmbiente::taHomologacao;
    // Punctuation is left in on purpose: the writer has to reduce the author to digits, or the
    // schema would refuse the event.
    e.CNPJCPF = u"06.157.250/0001-16"_s;
    e.dhEvento = QDateTime(QDate(2026, 12, 14), QTime(9, 30, 0));
    e.tpEvento = tipo;
    e.nSeqEvento = 1;
    e.detEvento.nProt = u"941260000012345"_s;
    return e;
}

// Adds a payment in instalments whose sums agree: the contract of 1500.5 is the advance of 100
// plus one instalment of 1400.5. indAntecipaAdiant is not set, so its initial value is what gets
// written.
TinfPagCollectionItem& pagamento(TDetEvento& d)
{
    TinfPagCollectionItem& p = d.infPag.New();
    p.xNome = u"CONTRATANTE LTDA"_s;
    p.CNPJCPF = u"76676436000167"_s;
    auto& c = p.Comp.New();
    c.tpComp = TComp::tcOutros;
    c.vComp = 1500.5;
    c.xComp = u"FRETE"_s;
    p.vContrato = 1500.5;
    p.indPag = TIndPag::ipPrazo;
    p.vAdiant = 100;
    auto& pz = p.infPrazo.New();
    pz.nParcela = 1;
    pz.dVenc = QDate(2027, 1, 10);
    pz.vParcela = 1400.5;
    p.tpAntecip = TtpAntecip::taPermiteAntecipar;
    p.infBanc.codBanco = u"001"_s;
    p.infBanc.codAgencia = u"1234"_s;
    return p;
}

// The details of each type, complete.
void preencherDetalhe(TInfEvento& e)
{
    TDetEvento& d = e.detEvento;
    // The types without details of their own, such as teConfirmaServMDFe, fall through to the
    // default and keep only the fields of novoEvento.
    switch (e.tpEvento) {
    case TpcnTpEvento::teCancelamento: d.xJust = u"Manifesto emitido com erro de percurso"_s; break;
    case TpcnTpEvento::teEncerramento:
        d.dtEnc = QDateTime(QDate(2026, 12, 14), QTime());
        d.cUF = 41;
        d.cMun = 4106902;
        break;
    case TpcnTpEvento::teInclusaoCondutor:
        d.xNome = u"JOAO DA SILVA"_s;
        d.CPF = u"12345678909"_s;
        break;
    case TpcnTpEvento::teInclusaoDFe: {
        d.cMunCarrega = 4106902;
        d.xMunCarrega = u"CURITIBA"_s;
        auto& doc = d.infDoc.New();
        doc.cMunDescarga = 4209102;
        doc.xMunDescarga = u"JOINVILLE"_s;
        doc.chNFe = u"41190806117473000150550010000586251016759484"_s;
        break;
    }
    case TpcnTpEvento::tePagamentoOperacao:
        d.infViagens.qtdViagens = 1;
        d.infViagens.nroViagem = 1;
        pagamento(d);
        break;
    case TpcnTpEvento::teAlteracaoPagtoServMDFe: pagamento(d); break;
    default: break;
    }
}

// Writes the batch and returns its text. Indentation is switched off so that tests can look for
// neighbouring elements as one string. The alerts replace what the list held before, so one list
// can serve several calls.
QString escrever(TEventoMDFe& lote, QStringList* alertas = nullptr)
{
    lote.Gerador.Opcoes.IdentarXML = false;
    lote.GerarXML();
    if (alertas) *alertas = lote.Gerador.ListaDeAlertas;
    return lote.Gerador.ArquivoFormatoXML;
}

// Text of an element. The opening tag is sought as "<tag>", so an element with attributes is not
// found by it.
QString valor(const QString& xml, const QString& tag)
{
    return textoxml::entre(xml, u'<' + tag + u'>', u"</"_s + tag + u'>');
}

bool juizesPresentes()
{
    return !QStandardPaths::findExecutable(u"xmlsec1"_s).isEmpty()
        && !QStandardPaths::findExecutable(u"xmllint"_s).isEmpty();
}

} // namespace

// Each event type goes through the whole path: write, sign, check the message against its schema,
// check the detail group against its own, then read the signed text and write it again.
TEST(MDFeEventos, SeteEventosAssinadosValidamNaMensagemENoDetalhe)
{
    if (!juizesPresentes()) QUOREL_JUIZ_AUSENTE() << "xmlsec1 ou xmllint ausente";
    TVORaMDFe componente;
    componente.Configuracoes().Geral().setSSLLib(libOpenSSL);
    componente.Configuracoes().Certificados().setArquivoPFX(
        mdfe_teste::compartilhado() + u"/fixtures/certs/cert_cnpj_06157250000116_senha_minhasenha.pfx"_s);
    componente.Configuracoes().Certificados().setSenha("minhasenha");
    // The expected detail element and the numeric code of one event type.
    struct Caso {
        TpcnTpEvento tipo;
        const char* grupo;
        const char* codigo;
    };
    const Caso casos[] = {
        {TpcnTpEvento::teCancelamento, "evCancMDFe", "110111"},
        {TpcnTpEvento::teEncerramento, "evEncMDFe", "110112"},
        {TpcnTpEvento::teInclusaoCondutor, "evIncCondutorMDFe", "110114"},
        {TpcnTpEvento::teInclusaoDFe, "evIncDFeMDFe", "110115"},
        {TpcnTpEvento::tePagamentoOperacao, "evPagtoOperMDFe", "110116"},
        {TpcnTpEvento::teConfirmaServMDFe, "evConfirmaServMDFe", "110117"},
        {TpcnTpEvento::teAlteracaoPagtoServMDFe, "evAlteracaoPagtoServMDFe", "110118"},
    };
    // The detail schemas carry the package's own file names.
    const auto esquemaDetalhe = [](const QString& grupo) {
        return grupo == u"evIncDFeMDFe" ? u"evInclusaoDFeMDFe_v3.00.xsd"_s : grupo + u"_v3.00.xsd"_s;
    };
    for (const Caso& k : casos) {
        const QString grupo = QString::fromLatin1(k.grupo);
        TEventoMDFe lote;
        TInfEvento& e = novoEvento(lote, k.tipo);
        preencherDetalhe(e);
        QStringList alertas;
        const QString xml = escrever(lote, &alertas);
        EXPECT_TRUE(alertas.isEmpty()) << k.grupo << ": " << alertas.join(u" | "_s).toStdString();
        // The Id is "ID", the six digits of the code, the 44 of the key and the sequence on two
        // digits: 2 + 6 + 44 + 2 = 54.
        EXPECT_EQ(e.Id, u"ID"_s + QString::fromLatin1(k.codigo) + kChave + u"01"_s);
        EXPECT_EQ(e.Id.size(), 54);
        // The writer does not sign. The signature is made here over infEvento, with the
        // certificate loaded above.
        const QString assinado = componente.SSL().Assinar(xml, u"eventoMDFe"_s, u"infEvento"_s);
        EXPECT_EQ(mdfe_teste::validar(assinado, u"eventoMDFe_v3.00.xsd"_s), QString()) << k.grupo;
        EXPECT_EQ(mdfe_teste::xmlsecVerifica(assinado, u"infEvento"_s), QString()) << k.grupo;
        // Inside the message the group inherits the namespace from the root. Judged alone it needs
        // one of its own, so the element is rebuilt with it.
        const QString detalhe = u'<' + grupo + u" xmlns=\"http://www.portalfiscal.inf.br/mdfe\">"_s
            + textoxml::entre(xml, u'<' + grupo + u'>', u"</"_s + grupo + u'>') + u"</"_s + grupo + u'>';
        EXPECT_EQ(mdfe_teste::validar(detalhe, esquemaDetalhe(grupo)), QString()) << k.grupo;
        // The two sides must be equal, so the closing event is recognised as such and none of the
        // other six is mistaken for it.
        EXPECT_EQ(TVORaMDFe::IdentificaSchema(xml) == TSchemaMDFe::schevEncMDFe, k.tipo == TpcnTpEvento::teEncerramento);

        // Read back (with its signature) and written again: the same message.
        TEventoMDFe relido;
        ASSERT_TRUE(relido.LerXMLFromString(assinado)) << k.grupo;
        // Set again before writing, since the text that is compared carries the version.
        relido.Versao = u"3.00"_s;
        relido.Evento[0].InfEvento.dhEvento = e.dhEvento; // the zone is the writer's, not a field
        const QString reescrito = escrever(relido);
        const QString fim = u"</infEvento>"_s;
        // Compared up to the end of infEvento only: behind it the signed text has its signature,
        // which the rewritten one lacks.
        EXPECT_EQ(reescrito.left(reescrito.indexOf(fim)), assinado.left(assinado.indexOf(fim))) << k.grupo;
        // The signature must also survive the reading, although it is not written again here.
        EXPECT_EQ(relido.Evento[0].signature.SignatureValue,
                  textoxml::entre(assinado, u"<SignatureValue>"_s, u"</SignatureValue>"_s));
    }
}

// Whether the author is written as CPF or CNPJ depends on the series in the key and on the number
// of digits given.
TEST(MDFeEventos, AutorPorSerieDaChave)
{
    struct Caso {
        int serie;
        const char16_t* autor;
        const char16_t* esperado;
    };
    // An issuer of the person's series (910-969) is written by the CPF in its last eleven digits.
    const Caso casos[] = {
        {920, u"00012345678909", u"<CPF>12345678909</CPF>"},
        {910, u"00012345678909", u"<CPF>12345678909</CPF>"},
        {969, u"00012345678909", u"<CPF>12345678909</CPF>"},
        {1, u"06157250000116", u"<CNPJ>06157250000116</CNPJ>"},
        {909, u"06157250000116", u"<CNPJ>06157250000116</CNPJ>"},
        {970, u"06157250000116", u"<CNPJ>06157250000116</CNPJ>"},
        {1, u"123.456.789-09", u"<CPF>12345678909</CPF>"},
    };
    for (const Caso& k : casos) {
        // Pads the series to three digits, so 1 becomes 001. The check digit is not worked out
        // again, because this loop looks only at the author and not at the alerts.
        const QString chave = kChave.left(22) + QString::number(k.serie).rightJustified(3, u'0') + kChave.mid(25);
        TEventoMDFe lote;
        TInfEvento& e = novoEvento(lote, TpcnTpEvento::teConfirmaServMDFe, chave);
        e.CNPJCPF = QString::fromUtf16(k.autor);
        EXPECT_TRUE(escrever(lote).contains(QString::fromUtf16(k.esperado))) << k.serie;
    }
    // A CNPJ that does not check is an alert, still written.
    TEventoMDFe lote;
    // The last digit goes from 6 to 7, which breaks the check digit while the length stays right.
    novoEvento(lote, TpcnTpEvento::teConfirmaServMDFe).CNPJCPF = u"06157250000117"_s;
    QStringList alertas;
    EXPECT_TRUE(escrever(lote, &alertas).contains(u"<CNPJ>06157250000117</CNPJ>"_s));
    EXPECT_TRUE(alertas.join(u'|').contains(u"Conteúdo inválido"_s));
}

// Runs the closing event under three versions. The offset of dhEvento is written for 3.00 only;
// the padding of the codes is the same for all.
TEST(MDFeEventos, ZonaDaDataUFEMunicipioDoEncerramento)
{
    for (const char* versao : {"3.00", "1.00", "2.00"}) {
        TEventoMDFe lote;
        TInfEvento& e = novoEvento(lote, TpcnTpEvento::teEncerramento);
        preencherDetalhe(e);
        // Both codes are one digit short, so the padding shows: 5 becomes 05 and 520010 becomes
        // 0520010.
        e.detEvento.cUF = 5;
        e.detEvento.cMun = 520010;
        // Set after novoEvento, which puts 3.00 into the batch.
        lote.Versao = QString::fromLatin1(versao);
        const QString xml = escrever(lote);
        // PR is three hours behind in December.
        EXPECT_EQ(valor(xml, u"dhEvento"_s),
                  qstrcmp(versao, "3.00") == 0 ? u"2026-12-14T09:30:00-03:00"_s : u"2026-12-14T09:30:00"_s)
            << versao;
        EXPECT_EQ(valor(xml, u"cUF"_s), u"05");
        EXPECT_EQ(valor(xml, u"cMun"_s), u"0520010");
        EXPECT_TRUE(xml.contains(u"<detEvento versaoEvento=\""_s + QString::fromLatin1(versao) + u"\">"_s));
    }
}

// Two payments in one event: the first filled as usual, the second with each alternative, to show
// which fields shut out others when written.
TEST(MDFeEventos, EscolhasDoGrupoDePagamento)
{
    TEventoMDFe lote;
    TInfEvento& e = novoEvento(lote, TpcnTpEvento::tePagamentoOperacao);
    preencherDetalhe(e);
    TinfPagCollectionItem& estrangeiro = pagamento(e.detEvento);
    // Wins over the CNPJ that pagamento filled in, which must not be written for this payer.
    estrangeiro.idEstrangeiro = u"EX12345"_s;
    estrangeiro.indPag = TIndPag::ipVista;
    estrangeiro.infPrazo.New(); // two instalments that a cash payment does not write
    estrangeiro.tpAntecip = TtpAntecip::taNenhum;
    estrangeiro.indAntecipaAdiant = TIndicador::tiNao;
    // Shuts out the bank and the agency in the same way: only the PIX key is written.
    estrangeiro.infBanc.PIX = u"chave@pix.com.br"_s;
    const QString xml = escrever(lote);
    EXPECT_EQ(valor(xml, u"qtdViagens"_s), u"00001");
    const QString primeiro = textoxml::entre(xml, u"<infPag>"_s, u"</infPag>"_s);
    // Runs from the last infPag to the end of the text, so the elements found missing below are
    // missing from the rest of the event as well.
    const QString segundo = xml.mid(xml.lastIndexOf(u"<infPag>"_s));
    EXPECT_TRUE(primeiro.contains(u"<CNPJ>76676436000167</CNPJ>"_s));
    EXPECT_TRUE(primeiro.contains(u"<indAntecipaAdiant>1</indAntecipaAdiant>"_s)); // a new item: tiSim
    EXPECT_TRUE(primeiro.contains(u"<infPrazo><nParcela>001</nParcela><dVenc>2027-01-10</dVenc>"_s));
    EXPECT_TRUE(primeiro.contains(u"<tpAntecip>1</tpAntecip>"_s));
    EXPECT_TRUE(primeiro.contains(u"<infBanc><codBanco>001</codBanco><codAgencia>1234</codAgencia></infBanc>"_s));
    EXPECT_TRUE(segundo.contains(u"<idEstrangeiro>EX12345</idEstrangeiro>"_s));
    EXPECT_FALSE(segundo.contains(u"<CNPJ>"_s));
    EXPECT_FALSE(segundo.contains(u"infPrazo"_s));
    EXPECT_FALSE(segundo.contains(u"tpAntecip"_s));
    EXPECT_FALSE(segundo.contains(u"indAntecipaAdiant"_s));
    EXPECT_TRUE(segundo.contains(u"<infBanc><PIX>chave@pix.com.br</PIX></infBanc>"_s));

    // Read back: the groups come back in order, an absent indAntecipaAdiant stays absent.
    TEventoMDFe relido;
    relido.LerXMLFromString(xml);
    const TDetEvento& d = relido.Evento[0].InfEvento.detEvento;
    ASSERT_EQ(d.infPag.Count(), 2);
    EXPECT_EQ(d.infPag[0].infPrazo.Count(), 1);
    EXPECT_EQ(d.infPag[0].infBanc.codAgencia, u"1234");
    EXPECT_EQ(d.infPag[1].idEstrangeiro, u"EX12345");
    // The element was not written, and reading must give tiNao and not the tiSim of a new item.
    EXPECT_EQ(d.infPag[1].indAntecipaAdiant, TIndicador::tiNao);
    EXPECT_EQ(d.infPag[1].infBanc.PIX, u"chave@pix.com.br");
    EXPECT_EQ(d.infViagens.qtdViagens, 1);

    // The payment change writes the first group only; with none it raises the list's error.
    TEventoMDFe alteracao;
    // Built with two payments and no trips, to show what this event type leaves out.
    TInfEvento& a = novoEvento(alteracao, TpcnTpEvento::teAlteracaoPagtoServMDFe);
    pagamento(a.detEvento);
    pagamento(a.detEvento).xNome = u"SEGUNDO"_s;
    const QString alt = escrever(alteracao);
    EXPECT_EQ(alt.count(u"<infPag>"_s), 1);
    EXPECT_FALSE(alt.contains(u"SEGUNDO"_s));
    EXPECT_FALSE(alt.contains(u"infViagens"_s));
    // Clears the list and keeps everything else, so the exception can only come from the missing
    // first payment.
    a.detEvento.infPag.Clear();
    EXPECT_THROW(alteracao.GerarXML(), Erro);
}

// Reads and writes the same event twice, once as it came and once with the consent put in, and
// expects each to come back as it was.
TEST(MDFeEventos, AntecipacaoAusenteNoEventoDePagamentoContinuaAusente)
{
    // A payment change another system wrote without indAntecipaAdiant: the contractor gave no
    // consent to advance the payment, and writing the event again must not give it.
    QFile arquivo(caminhoFonte(u"/fiscal/transport/mdfe/tests/amostras/pagamento-sem-antecipacao.xml"));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(arquivo.readAll());
    // If the sample ever gained the element, the absent case would no longer be tested.
    ASSERT_FALSE(xml.contains(u"indAntecipaAdiant"));
    for (const bool declarada : {false, true}) {
        SCOPED_TRACE(declarada ? "declarada" : "ausente");
        QString texto = xml;
        if (declarada)
            texto.replace(u"<vAdiant>100.00</vAdiant>"_s, u"<vAdiant>100.00</vAdiant><indAntecipaAdiant>1</indAntecipaAdiant>"_s);
        TEventoMDFe lido;
        ASSERT_TRUE(lido.LerXMLFromString(texto));
        ASSERT_EQ(lido.Evento.Count(), 1);
        const TDetEvento& d = lido.Evento[0].InfEvento.detEvento;
        ASSERT_EQ(d.infPag.Count(), 1);
        EXPECT_EQ(d.infPag[0].vAdiant, 100.0);
        // A new payment starts at tiSim, so the reader has to set tiNao itself when the element is
        // absent.
        EXPECT_EQ(d.infPag[0].indAntecipaAdiant, declarada ? TIndicador::tiSim : TIndicador::tiNao);
        const QString escrito = escrever(lido);
        EXPECT_TRUE(escrito.contains(u"<vAdiant>100.00</vAdiant>")) << escrito.toStdString();
        // Checked as equal to declarada: the element must be there in one pass and missing in the
        // other.
        EXPECT_EQ(escrito.contains(u"<indAntecipaAdiant>1</indAntecipaAdiant>"), declarada) << escrito.toStdString();
    }
}

// Alerts do not stop the writing: the doubtful value is written and reported. A wrong number of
// events and a type without a file name are treated more strictly.
TEST(MDFeEventos, AlertasLoteENomesDeArquivo)
{
    // A driver's CPF with punctuation goes as stored, with the length alert.
    TEventoMDFe lote;
    TInfEvento& e = novoEvento(lote, TpcnTpEvento::teInclusaoCondutor);
    preencherDetalhe(e);
    e.detEvento.CPF = u"123.456.789-09"_s;
    QStringList alertas;
    EXPECT_TRUE(escrever(lote, &alertas).contains(u"<CPF>123.456.789-09</CPF>"_s));
    EXPECT_TRUE(alertas.join(u'|').contains(u"Tamanho maior que o máximo permitido"_s));

    // A key that is not 44 valid digits is an alert.
    TEventoMDFe ruim;
    // The key is cut off after the series, which leaves 25 digits.
    novoEvento(ruim, TpcnTpEvento::teConfirmaServMDFe, u"4126120615725000011658001"_s);
    escrever(ruim, &alertas);
    EXPECT_TRUE(alertas.join(u'|').contains(u"Chave de MDFe inválida"_s));

    // A justification under 15 characters is an alert.
    TEventoMDFe curta;
    // The text has 13 characters, two fewer than the minimum.
    novoEvento(curta, TpcnTpEvento::teCancelamento).detEvento.xJust = u"Erro no frete"_s;
    EXPECT_TRUE(escrever(curta, &alertas).contains(u"<xJust>Erro no frete</xJust>"_s));
    EXPECT_TRUE(alertas.join(u'|').contains(u"Tamanho menor que o mínimo permitido"_s)) << alertas.join(u'|').toStdString();

    // Two events: nothing written, an alert; none: an exception.
    TEventoMDFe dois;
    novoEvento(dois, TpcnTpEvento::teConfirmaServMDFe);
    novoEvento(dois, TpcnTpEvento::teConfirmaServMDFe);
    // GerarXML answers false here, while the empty batch below raises.
    EXPECT_FALSE(dois.GerarXML());
    EXPECT_TRUE(dois.Gerador.ArquivoFormatoXML.isEmpty());
    TEventoMDFe nenhum;
    EXPECT_THROW(nenhum.GerarXML(), EventoException);

    struct Nome {
        TpcnTpEvento tipo;
        const char16_t* sufixo; // null: raises
    };
    // Only the first four types have a file suffix, and two of them share the same one. The others
    // must raise rather than give a name without a type.
    const Nome nomes[] = {
        {TpcnTpEvento::teCancelamento, u"-can-eve.xml"},
        {TpcnTpEvento::teEncerramento, u"-ped-eve.xml"},
        {TpcnTpEvento::teInclusaoCondutor, u"-inc-eve.xml"},
        {TpcnTpEvento::teInclusaoDFe, u"-inc-eve.xml"},
        {TpcnTpEvento::tePagamentoOperacao, nullptr},
        {TpcnTpEvento::teConfirmaServMDFe, nullptr},
        {TpcnTpEvento::teAlteracaoPagtoServMDFe, nullptr},
        {TpcnTpEvento::teCCe, nullptr},
    };
    for (const Nome& n : nomes) {
        // The key comes from the event in lote and the suffix from the type passed in, which need
        // not be the event's own type.
        if (n.sufixo)
            EXPECT_EQ(lote.ObterNomeArquivo(n.tipo), kChave + QString::fromUtf16(n.sufixo));
        else
            EXPECT_THROW(lote.ObterNomeArquivo(n.tipo), EventoException);
    }

    EXPECT_EQ(TInfEvento::DescricaoTipoEvento(TpcnTpEvento::teCancelamento), u"CANCELAMENTO DO MDF-e");
    EXPECT_EQ(TInfEvento::DescricaoTipoEvento(TpcnTpEvento::teInclusaoDFe), u"INCLUSAO DF-e");
    EXPECT_EQ(TInfEvento::DescricaoTipoEvento(TpcnTpEvento::teEncerramentoFisco), u"ENCERRAMENTO FISCO");
    EXPECT_EQ(TInfEvento::DescricaoTipoEvento(TpcnTpEvento::teGTV), u"Não Definido");
    EXPECT_EQ(TInfEvento::DescricaoTipoEvento(TpcnTpEvento::tePrestDesacordo), u"Não Definido");
    TInfEvento sem;
    sem.chMDFe = u"AB"_s;
    // Without an explicit value the code is taken from the first two digits of the key: 41 for
    // kChave, and 0 when they are not digits. A value that was set wins over the key.
    EXPECT_EQ(sem.cOrgao(), 0);
    sem.chMDFe = kChave;
    EXPECT_EQ(sem.cOrgao(), 41);
    sem.setcOrgao(91);
    EXPECT_EQ(sem.cOrgao(), 91);
}

// A closing event from a file is read, checked field by field and written again; the result must
// equal the file but for layout and attribute order.
TEST(MDFeEventos, EncerramentoDaFixtureLidoEEscritoDeNovo)
{
    const QString arq = mdfe_teste::compartilhado()
        + u"/fixtures/xml/mdfe/encerramento1101123511031029073900013955001000000001105112804101-ped-eve.xml"_s;
    TEventoMDFe lote;
    ASSERT_TRUE(lote.LerXML(arq));
    ASSERT_EQ(lote.Evento.Count(), 1);
    const TInfEvento& e = lote.Evento[0].InfEvento;
    EXPECT_EQ(e.tpEvento, TpcnTpEvento::teEncerramento);
    EXPECT_EQ(e.CNPJCPF, u"10290739000139");
    EXPECT_EQ(e.detEvento.cMun, 4118402);
    EXPECT_EQ(e.detEvento.dtEnc.date(), QDate(2013, 10, 31));
    EXPECT_EQ(e.versaoEvento, u"3.00");

    // Written again with the offset it was read with (summer time, -02:00), whatever this machine's
    // offset: the same elements and values, in the same order.
    QFile f(arq);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString original = QString::fromUtf8(f.readAll());
    // A byte order mark would stand before the declaration, so it is cut off first and the
    // declaration after it.
    original = textoxml::semDeclaracao(original.startsWith(u'\xFEFF') ? original.mid(1) : original);
    lote.Versao = u"3.00"_s;
    QString escrito = escrever(lote);
    QString compacto = original;
    // Drops the blanks between tags, because escrever writes without indentation.
    compacto.replace(QRegularExpression(u">\\s+<"_s), u"><"_s);
    // Attribute order aside (the writer puts xmlns first), the texts are the same.
    compacto.replace(u"<eventoMDFe versao=\"3.00\" xmlns=\"http://www.portalfiscal.inf.br/mdfe\">"_s,
                     u"<eventoMDFe xmlns=\"http://www.portalfiscal.inf.br/mdfe\" versao=\"3.00\">"_s);
    EXPECT_EQ(escrito, compacto);
    // As in the test of the seven events, the detail group gets the namespace before it is judged
    // alone.
    EXPECT_EQ(mdfe_teste::validar(u"<evEncMDFe xmlns=\"http://www.portalfiscal.inf.br/mdfe\">"_s
                                      + textoxml::entre(escrito, u"<evEncMDFe>"_s, u"</evEncMDFe>"_s) + u"</evEncMDFe>"_s,
                                  u"evEncMDFe_v3.00.xsd"_s),
              QString());
}

// The answer to an event is read, and texts that are not one are refused without leaving items
// behind. The last part reads an event with a code nobody knows.
TEST(MDFeEventos, RespostaEEventoProcessado)
{
    const QString resposta = u"<retEventoMDFe xmlns=\"http://www.portalfiscal.inf.br/mdfe\" versao=\"3.00\"><infEvento Id=\"ID941\">"
                             u"<tpAmb>2</tpAmb><verAplic>RS20261201</verAplic><cOrgao>41</cOrgao><cStat>135</cStat>"
                             u"<xMotivo>Evento registrado e vinculado a MDF-e</xMotivo><chMDFe>"_s
        + kChave
        + u"</chMDFe><tpEvento>110112</tpEvento><xEvento>Encerramento</xEvento><nSeqEvento>1</nSeqEvento>"
          u"<dhRegEvento>2026-12-14T09:31:00-03:00</dhRegEvento><nProt>941260000099999</nProt></infEvento>"
          u"</retEventoMDFe>"_s;
    TRetEventoMDFe r;
    r.Leitor.Arquivo = resposta;
    ASSERT_TRUE(r.LerXml());
    ASSERT_EQ(r.retEvento.Count(), 1);
    // The answer has its status inside infEvento only, and reading brings it up to the answer as
    // well.
    EXPECT_EQ(r.cStat, 135);
    EXPECT_EQ(r.versao, u"3.00");
    const TRetInfEvento& i = r.retEvento[0].RetInfEvento;
    EXPECT_EQ(i.chMDFe, kChave);
    EXPECT_EQ(i.tpEvento, TpcnTpEvento::teEncerramento);
    EXPECT_EQ(i.nProt, u"941260000099999");
    // Compared by the clock time in the text, 09:31; the -03:00 does not shift it to 12:31.
    EXPECT_EQ(i.dhRegEvento, QDateTime(QDate(2026, 12, 14), QTime(9, 31), Qt::UTC));

    // The CT-e's generic root is not an MDF-e answer.
    TRetEventoMDFe outro;
    // The content is the same and only the root element is renamed, so the root alone causes the
    // refusal.
    outro.Leitor.Arquivo = QString(resposta).replace(u"retEventoMDFe"_s, u"retEvento"_s);
    EXPECT_FALSE(outro.LerXml());
    EXPECT_EQ(outro.retEvento.Count(), 0);

    // A text with a DOCTYPE is refused.
    TRetEventoMDFe doctype;
    // The answer behind the DOCTYPE is the one accepted above, so nothing else can be the reason
    // for refusing it.
    doctype.Leitor.Arquivo = u"<!DOCTYPE x [<!ENTITY e \"1\">]>"_s + resposta;
    EXPECT_FALSE(doctype.LerXml());

    // An unknown event code reads as not mapped.
    TEventoMDFe lote;
    TInfEvento& e = novoEvento(lote, TpcnTpEvento::teConfirmaServMDFe);
    (void)e;
    TEventoMDFe relido;
    // The code is exchanged in the written text, because the event itself can only hold types that
    // are in the enumeration.
    relido.LerXMLFromString(escrever(lote).replace(u"<tpEvento>110117</tpEvento>"_s, u"<tpEvento>999999</tpEvento>"_s));
    EXPECT_EQ(relido.Evento[0].InfEvento.tpEvento, TpcnTpEvento::teNaoMapeado);
}
