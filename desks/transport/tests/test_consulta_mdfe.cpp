// The MDF-e browser on a real database: tabs, the creation-date period, bound searches on the
// sorted column, the rights on the editing buttons; cancellation (an open manifest at once, an
// authorised one by the event, judged by xmllint and registered by the stand-in) and recovery of
// a lost authorisation against the loopback MDF-e stand-in.
#include "mesa_mdfe.h"

#include "fiscal/transport/mdfe/tests/comum.h"

#include "app/data/dados.h"
#include "base/errors.h"
#include "desks/transport/consulta_mdfe.h"
#include "fiscal/transport/mdfe/excecao.h"
#include "fiscal/transport/mdfe/webservices_mdfe.h"
#include "testsupport/juizes.h"
#include "testsupport/texto_pdf.h"
#include "fiscal/transport/impressao/damdfe_rl.h"
#include "desks/transport/linhas.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::teste;

namespace {

class ConsultaMDFeTeste : public MesaMDFe {
public:
    void SetUp() override
    {
        MesaMDFe::SetUp();
        direitos("MnMDFe", "S", "S");
    }
    std::unique_ptr<mdfe::ConsultaMDFe> consulta()
    {
        auto c = std::make_unique<mdfe::ConsultaMDFe>(dados, dialogos);
        c->carregarDireitos();
        c->aoMostrar();
        return c;
    }
    QStringList numeros(mdfe::ConsultaMDFe& c)
    {
        QStringList r;
        for (c.lista().primeiro(); !c.lista().eof(); c.lista().proximo())
            r << c.lista().texto("NUMERO_MDFE");
        c.lista().primeiro();
        return r;
    }
    QString situacao(int codigo) { return valor("SELECT SITUACAO FROM MDFE_MASTER WHERE CODIGO = ?", {codigo}).toString().trimmed(); }
};

} // namespace

TEST_F(ConsultaMDFeTeste, AbasPeriodoPesquisaLigadaEDireitos)
{
    const QDate hoje = QDate::currentDate();
    manifesto(1, 10, "T", {"35161206157250000116580010000000101000000010", "135160000000010", "<x/>"}, hoje, 1, "1500.50");
    manifesto(2, 11, "T", {"41161206157250000116580010000000111000000011", "135160000000011", "<x/>"}, hoje, 1, "1500.49");
    manifesto(3, 12, "T", {}, hoje, 1, "99999.00");
    manifesto(4, 13, "A");
    manifesto(5, 14, "T", {}, hoje.addMonths(-1).addDays(-hoje.day() + 1)); // last month
    manifesto(6, 15, "T", {}, hoje, 2); // another company
    manifesto(7, 16, "E");
    auto c = consulta();
    // Opened on the last row.
    EXPECT_EQ(c->codigoAtual(), 3);
    EXPECT_EQ(c->ordem(), " ASC");
    EXPECT_EQ(numeros(*c), (QStringList {"10", "11", "12"}));
    const QList<QPair<int, QStringList>> abas {{1, {"13"}}, {2, {"16"}}, {3, {}}, {4, {}}, {0, {"10", "11", "12"}}};
    for (const auto& [aba, esperado] : abas) {
        c->setAba(aba);
        EXPECT_EQ(numeros(*c), esperado) << aba;
        EXPECT_EQ(c->imprimirVisivel(), aba == 0 || aba == 2 || aba == 3) << aba;
    }
    // Key: a prefix; without text, the manifests without a key too; by part when the company
    // searches by part. The typed text is bound: a quote finds nothing and breaks nothing.
    c->cliqueTitulo(2);
    EXPECT_EQ(c->legendaPesquisa(), "Localizar <<Chave>>");
    EXPECT_EQ(numeros(*c).size(), 3);
    c->setTexto("3516");
    EXPECT_EQ(numeros(*c), QStringList {"10"});
    c->setTexto("0616");
    EXPECT_EQ(numeros(*c), QStringList {});
    sql("UPDATE EMPRESA SET PESQUISA_POR_PARTE = 'S' WHERE CODIGO = 1");
    c->setTexto("1206157");
    EXPECT_EQ(numeros(*c), (QStringList {"10", "11"}));
    c->setTexto("' OR 1=1 --");
    EXPECT_EQ(numeros(*c), QStringList {});
    // Number: a prefix of the number; a second click reverses the order.
    c->cliqueTitulo(0);
    c->setTexto("1");
    EXPECT_EQ(numeros(*c), (QStringList {"10", "11", "12"}));
    c->cliqueTitulo(0);
    EXPECT_EQ(c->ordem(), " DESC");
    EXPECT_EQ(numeros(*c), (QStringList {"12", "11", "10"}));
    // Cargo value: at least the amount typed with a decimal comma.
    c->cliqueTitulo(4);
    for (const auto& [texto, esperado] : QList<QPair<QString, QStringList>> {{"1500,50", {"10", "12"}},
                                                                             {"1.500,50", {"10", "12"}},
                                                                             {"1500.5", {"10", "12"}},
                                                                             {"", {"12", "11", "10"}}}) {
        if (!texto.isEmpty())
            c->cliqueTitulo(4), c->cliqueTitulo(4); // back to ascending
        else
            c->cliqueTitulo(0), c->cliqueTitulo(0);
        c->setTexto(texto);
        EXPECT_EQ(numeros(*c), esperado) << texto.toStdString();
    }
    // An invalid date: a message for the screen, the list as it was.
    c->setPeriodo(hoje.addMonths(-1).addDays(-hoje.day() + 1).toString("dd/MM/yyyy"), hoje.toString("dd/MM/yyyy"));
    const QStringList antes = numeros(*c);
    EXPECT_EQ(antes.size(), 4);
    for (const char* ruim : {"31/02/2026", "  /  /    ", "99/99/9999"}) {
        EXPECT_THROW(c->setPeriodo(QString::fromLatin1(ruim), hoje.toString("dd/MM/yyyy")), Erro) << ruim;
        EXPECT_EQ(numeros(*c), antes) << ruim;
    }

    // Without the edit right: no cancellation, no recovery, whatever the tab.
    direitos("MnMDFe", "S", "N");
    auto semDireito = consulta();
    EXPECT_TRUE(semDireito->direitos().incluir);
    EXPECT_FALSE(semDireito->direitos().editar);
    auto m = motor();
    dialogos.confirmacoes = {true};
    EXPECT_FALSE(semDireito->cancelar(*m));
    EXPECT_FALSE(semDireito->recuperar(*m));
    EXPECT_EQ(situacao(3), "T");
    EXPECT_EQ(sim->Requisicoes(), 0);
}

TEST_F(ConsultaMDFeTeste, CancelamentoAbertoDiretoEAutorizadoPeloEvento)
{
    if (!juizesCTePresentes())
        QUOREL_JUIZ_AUSENTE() << "xmlsec1 ou xmllint ausente";
    const Autorizado a = autorizar(21, 40718221);
    ASSERT_FALSE(a.protocolo.isEmpty());
    manifesto(1, 20, "A");
    manifesto(2, 21, "T", a);
    auto c = consulta();
    auto m = motor();
    const int antes = sim->Requisicoes();

    // Open: cancelled at once, no reason asked, nothing sent.
    c->setAba(1);
    dialogos.confirmacoes = {true};
    EXPECT_TRUE(c->cancelar(*m));
    EXPECT_EQ(situacao(1), "C");
    EXPECT_EQ(sim->Requisicoes(), antes);
    EXPECT_EQ(dialogos.registros.last().tipo, "confirmar");
    EXPECT_EQ(ultimaCTe(dialogos), "Tem Certeza de que Deseja Cancelar MDFe?");

    // Authorised: "No" ends; a reason of 14 characters and a blank is 14 characters.
    c->setAba(0);
    ASSERT_EQ(c->codigoAtual(), 2);
    dialogos.confirmacoes = {false};
    EXPECT_FALSE(c->cancelar(*m));
    dialogos.confirmacoes = {true};
    dialogos.respostas = {QStringLiteral("Carga desistid ")};
    EXPECT_FALSE(c->cancelar(*m));
    EXPECT_EQ(ultimaCTe(dialogos), "A Justificativa deve ter no minímo 15 caracteres!");
    EXPECT_EQ(sim->Requisicoes(), antes);
    EXPECT_EQ(situacao(2), "T");

    dialogos.confirmacoes = {true};
    dialogos.respostas = {QStringLiteral("  Carga desistida pelo cliente  ")};
    ASSERT_TRUE(c->cancelar(*m));
    EXPECT_EQ(situacao(2), "C");
    EXPECT_TRUE(sim->Recusas().isEmpty()) << sim->Recusas().join(u'|').toStdString();
    const QString enviado = m->componente().EnvEvento().DadosMsg();
    EXPECT_EQ(mdfe_teste::validar(enviado, "eventoMDFe_v3.00.xsd"), QString());
    EXPECT_EQ(mdfe_teste::validar(elementoMDFe(enviado, "evCancMDFe"), "evCancMDFe_v3.00.xsd"), QString());
    EXPECT_TRUE(enviado.contains("<xJust>Carga desistida pelo cliente</xJust>"));
    EXPECT_TRUE(enviado.contains("<CNPJ>06157250000116</CNPJ>"));
    EXPECT_TRUE(enviado.contains("<nProt>" + a.protocolo + "</nProt>"));
    EXPECT_TRUE(enviado.contains("<tpEvento>110111</tpEvento>"));

    // The authority refuses a second cancellation: raised, the row keeps its status.
    sql("UPDATE MDFE_MASTER SET SITUACAO = 'T' WHERE CODIGO = 2");
    c->localiza();
    dialogos.confirmacoes = {true};
    dialogos.respostas = {QStringLiteral("Carga desistida pelo cliente")};
    try {
        c->cancelar(*m);
        ADD_FAILURE() << "recusa tomada como cancelamento";
    } catch (const ERejeicaoDFe& r) {
        EXPECT_EQ(r.cStat(), 218);
    }
    EXPECT_EQ(situacao(2), "T");
}

TEST_F(ConsultaMDFeTeste, RecuperacaoDaAutorizacaoPerdida)
{
    if (!juizesCTePresentes())
        QUOREL_JUIZ_AUSENTE() << "xmlsec1 ou xmllint ausente";
    Autorizado a = autorizar(31, 40718231);
    // The answer was lost: the row holds the signed manifest without the protocol.
    const QString assinado = a.xml.left(a.xml.indexOf("<protMDFe")).replace(QRegularExpression("<mdfeProc[^>]*>"), QString());
    manifesto(1, 31, "D", {QString(), QString(), assinado});
    // A manifest the authority never saw.
    auto m0 = motor();
    m0->configurar();
    mdfe::Manifesto& outro = m0->componente().Manifestos().Add();
    mdfe_teste::preencher(outro.MDFe(), mdfe::TModalMDFe::moRodoviario, 3);
    outro.MDFe().Emit.CNPJCPF = "06157250000116";
    outro.MDFe().Ide.nMDF = 32;
    manifesto(2, 32, "D", {QString(), QString(), outro.XMLAssinado()});

    auto c = consulta();
    c->setAba(4);
    ASSERT_TRUE(c->lista().localizar("CODIGO", 2));
    auto m = motor();
    // The authority does not know it: its answer is shown, the row stays as it was.
    EXPECT_THROW(c->recuperar(*m), ERejeicaoDFe);
    EXPECT_EQ(situacao(2), "D");
    c->lista().localizar("CODIGO", 1);
    EXPECT_TRUE(c->recuperar(*m));
    const QVariantMap r = transporte::lerLinha(dados.Conexao, "SELECT * FROM MDFE_MASTER WHERE CODIGO = 1");
    EXPECT_EQ(r.value("SITUACAO").toString(), "T");
    EXPECT_EQ(r.value("PROTOCOLO").toString(), a.protocolo);
    EXPECT_EQ(r.value("CHAVE").toString(), a.chave);
    EXPECT_EQ(r.value("DATA_EMISSAO").toDate(), QDate::currentDate());
    EXPECT_EQ(mdfe_teste::validar(r.value("XML").toString(), "procMDFe_v3.00.xsd"), QString());
    // A row without XML: the engine's load cannot run; nothing changes.
    manifesto(3, 33, "D");
    c->localiza();
    c->lista().localizar("CODIGO", 3);
    EXPECT_THROW(c->recuperar(*m), Erro);
    EXPECT_EQ(situacao(3), "D");
}

TEST_F(ConsultaMDFeTeste, ImpressaoEWhatsAppDoDAMDFe)
{
    if (!juizesCTePresentes())
        QUOREL_JUIZ_AUSENTE() << "xmlsec1 ou xmllint ausente";
    const Autorizado a = autorizar(71, 40718271);
    manifesto(1, 71, "T", a);
    manifesto(2, 72, "E", a.chave.isEmpty() ? Autorizado {} : Autorizado {QString(a.chave).replace(43, 1, u'0'), a.protocolo, a.xml});
    auto c = consulta();
    auto m = motor();
    mdfe::TVORaMDFeDAMDFeRL impressora;
    m->componente().SetDAMDFE(&impressora);
    int impressos = 0;
    impressora.OnImprimirDocumento = [&](const relatorio::Documento&) { ++impressos; };
    ASSERT_TRUE(c->lista().localizar("CODIGO", 1));

    // F8: printed, the PDF in the company's MDF-e folder of the emission month, the XML saved.
    ASSERT_TRUE(c->imprimir(*m));
    EXPECT_EQ(impressos, 1);
    const QString pdf = impressora.ArquivoPDF();
    EXPECT_TRUE(pdf.endsWith(a.chave + "-mdfe.pdf")) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains("06157250000116")) << pdf.toStdString();
    QProcess leitor;
    leitor.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(leitor.waitForFinished(60000));
    const QString texto = QString::fromUtf8(leitor.readAllStandardOutput());
    EXPECT_TRUE(texto.contains("DAMDFE")) << texto.left(300).toStdString();
    QStringList xmls;
    for (QDirIterator it(pastas.path(), {"*" + a.chave + "*.xml"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        xmls << it.next();
    EXPECT_FALSE(xmls.isEmpty());
    // Only an authorised manifest prints.
    c->setAba(2);
    EXPECT_FALSE(c->imprimir(*m));
    EXPECT_EQ(impressos, 1);
    c->setAba(0);

    // F11: a number of 10 digits is refused after the PDF exists; 11 digits queue the message.
    QFile::remove(pdf);
    dialogos.respostas = {QStringLiteral("4199999999")};
    try {
        c->whatsapp(*m);
        ADD_FAILURE() << "número curto aceito";
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), "Numero de Celular Inválido!");
    }
    // Written in the printer's own PDF folder before the number was asked.
    EXPECT_TRUE(impressora.ArquivoPDF().startsWith(pastas.filePath("mdfe-pdf"))) << impressora.ArquivoPDF().toStdString();
    EXPECT_TRUE(QFile::exists(impressora.ArquivoPDF()));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM MENSAGEM_ZAP"), 0);
    dialogos.respostas = {QStringLiteral("41999999999")};
    ASSERT_TRUE(c->whatsapp(*m));
    const QVariantMap z = transporte::lerLinha(dados.Conexao, "SELECT * FROM MENSAGEM_ZAP");
    EXPECT_EQ(z.value("ORIGEM").toString(), "MDFE");
    EXPECT_EQ(z.value("FONE").toString(), "5541999999999@c.us");
    EXPECT_EQ(z.value("MENSAGEM").toString(), "Conforme solicitado, segue MDFe Número:71");
    EXPECT_TRUE(QString(z.value("ANEXO").toString() + z.value("CAMINHO_ANEXO").toString()).contains(a.chave + "-mdfe.pdf"));
    m->componente().SetDAMDFE(nullptr);
}

// F10: the list report with the layout that travels inside the program, read back from its PDF.
TEST_F(ConsultaMDFeTeste, RelatorioDaListaNoPdf)
{
    const QDate hoje = QDate::currentDate();
    manifesto(1, 4321, "T", {"35161206157250000116580010000043211000000010", "135160000004321", "<x/>"}, hoje, 1, "1500.25");
    manifesto(2, 45, "T", {"35161206157250000116580010000000451000000045", "135160000000045", "<x/>"}, hoje, 1, "99.50");
    manifesto(3, 4322, "A", {}, hoje, 1, "10.00");
    manifesto(4, 4323, "T", {}, hoje, 2, "7777.00"); // another company
    auto c = consulta();
    c->lista().primeiro();
    c->lista().proximo();
    const QString onde = c->lista().texto("NUMERO_MDFE");
    int vezes = 0;
    relatorio::Dados mostrados;
    c->mostrarRelatorio = [&](QWidget*, const relatorio::Dados& d) {
        ++vezes;
        mostrados = d;
    };
    ASSERT_TRUE(c->relatorio(nullptr));
    EXPECT_EQ(vezes, 1);
    // The cursor stays on the row the user was on.
    EXPECT_EQ(c->lista().texto("NUMERO_MDFE"), onde);
    const relatorio::Documento doc = relatorio::prepararRelatorio(QStringLiteral("ListadeMDFe.fr3"), mostrados, {}, QDir::tempPath() + "/sem-relatorios");
    const QString texto = textoDoPdf(doc);
    ASSERT_FALSE(texto.isEmpty()) << "pdftotext could not read the report";
    for (const char* esperado : {"RELATÓRIO DE MDF-e", "Nº MDF-e", "EMISSÃO", "PROTOCOLO", "VALOR CARGA", "CHAVE", "SITUAÇÃO>> Transmitido",
                                 "4321", "35161206157250000116580010000043211000000010", "135160000004321", "1.500,25", "99,50",
                                 "Total -->", "1.599,75", "Página: 1"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n"
                                                                 << texto.toStdString();
    // Another company's manifest and the open one are not on the "Transmitido" list.
    EXPECT_FALSE(texto.contains("4323"));
    EXPECT_FALSE(texto.contains("7.777,00"));
    EXPECT_FALSE(texto.contains("4322"));
    // An empty list shows nothing.
    c->setAba(3);
    EXPECT_FALSE(c->relatorio(nullptr));
    EXPECT_EQ(vezes, 1);
}
