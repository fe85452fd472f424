// The road CT-e editor on a real database: numbering (also raced by connections of their own),
// the save checks in order, document rows and insurers, what a status leaves writable; the
// document builder judged by xmllint and xmlsec1; F3 against a stand-in authority.
#include "ambiente_cte.h"

#include "app/data/dados.h"
#include "base/dinheiro.h"
#include "base/errors.h"
#include "fiscal/core/webservices/falhas_dfe.h"
#include "desks/transport/importar_cte.h"
#include "testsupport/juizes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>
#include <latch>
#include <mutex>
#include <thread>

using namespace quorel;
using namespace quorel::cte;
using namespace quorel::teste;

namespace {

// Adds nothing to AmbienteCTe except the suite name. The tests rely on the fixture for the
// session, the scripted dialogs and a starting database, and on preencher() to bring an editor to
// a complete CT-e that they then spoil or change one field at a time.
class EditorCTeTeste : public AmbienteCTe { };

} // namespace

TEST_F(EditorCTeTeste, NumeracaoPorSerieComecaNoNumeroConfigurado)
{
    EditorCTe e(dados, dialogos);
    e.novo();
    // The series has no rows yet, so the starting number set in the parameters is used.
    EXPECT_EQ(e.valor("NUMERO").toInt(), 100);
    EXPECT_EQ(e.situacao(), "A");
    EXPECT_EQ(e.valor("MODELO").toInt(), 57);
    // novo() reads the parameters again, so the change takes effect in the same editor. With no
    // configured number and no rows, the series starts at 1.
    sql("UPDATE VENDAS_PARAMETROS SET CTE_NUMERO = NULL");
    e.novo();
    EXPECT_EQ(e.valor("NUMERO").toInt(), 1);
    // Another series' numbers do not count; this series' highest does.
    sql("INSERT INTO CTE_MASTER (CODIGO, FKEMPRESA, NUMERO, SERIE, MODELO, SITUACAO) VALUES (900, 1, 500, 2, 57, 'A')");
    e.novo();
    // Still 1: number 500 belongs to series 2. This also shows that the earlier calls of novo()
    // stored nothing.
    EXPECT_EQ(e.valor("NUMERO").toInt(), 1);
    sql("INSERT INTO CTE_MASTER (CODIGO, FKEMPRESA, NUMERO, SERIE, MODELO, SITUACAO) VALUES (901, 1, 41, 1, 57, 'A')");
    e.novo();
    // The highest number of series 1 is now 41, so the next is 41 + 1 = 42.
    EXPECT_EQ(e.valor("NUMERO").toInt(), 42);
    // A blank counts as no series at all. novo() reports this by throwing, unlike the save checks,
    // which show a dialog and return false.
    sql("UPDATE VENDAS_PARAMETROS SET CTE_SERIE = ' '");
    try {
        e.novo();
        ADD_FAILURE() << "sem série";
    } catch (const Erro& x) {
        EXPECT_EQ(x.mensagem(), "Cadaste o numero de Série do CTe");
    }
}

TEST_F(EditorCTeTeste, NumeroJaUsadoNaSerieAvisaEMostraOProximo)
{
    EditorCTe a(dados, dialogos), b(dados, dialogos);
    a.novo();
    b.novo();
    // novo() shows a number without reserving it, so both editors hold the same one until one of
    // them is stored. The clash below depends on this.
    ASSERT_EQ(a.valor("NUMERO"), b.valor("NUMERO"));
    ASSERT_TRUE(a.postar());
    // The refused save does three things: it returns false, shows the warning and moves the editor
    // on to the next free number. Storing under 101 takes a second postar(), so the user has seen
    // the new number first.
    EXPECT_FALSE(b.postar());
    EXPECT_EQ(ultimaCTe(dialogos), "Já existe CTe com esta numeração!");
    EXPECT_EQ(b.valor("NUMERO").toInt(), 101);
    EXPECT_TRUE(b.postar());
    EXPECT_EQ(valor("SELECT COUNT(DISTINCT NUMERO) FROM CTE_MASTER").toInt(), 2);
    // The same number in a CT-e OS of the series does not block a road CT-e, and the series
    // numbering passes over it.
    sql("INSERT INTO CTE_MASTER (CODIGO, FKEMPRESA, NUMERO, SERIE, MODELO, SITUACAO) VALUES (950, 1, 102, 1, 67, '1')");
    EditorCTe c(dados, dialogos);
    c.novo();
    // 100 and 101 were stored by a and b, and 102 is held by the model 67 row, so the next free
    // number of the series is 103.
    EXPECT_EQ(c.valor("NUMERO").toInt(), 103);
}

// Connections of their own (terminals) storing new CT-e at the same moment never share a number.
TEST_F(EditorCTeTeste, TerminaisNumerandoAoMesmoTempo)
{
    constexpr int Terminais = 4, PorTerminal = 3;
    const ConfigBanco config = dados.Conexao.config();
    // The latch holds the terminals back until all four have called novo(). They then all show
    // 100, which makes the clash certain instead of a matter of timing.
    std::latch prontos(Terminais);
    // Guards erros, the one container that the threads write to in common.
    std::mutex trava;
    QStringList erros;
    std::vector<std::thread> threads;
    for (int i = 0; i < Terminais; ++i)
        threads.emplace_back([&] {
            try {
                DialogosRoteiro d;
                TDados t(d);
                t.conectar(config);
                t.idEmpresa = 1;
                t.idUsuario = 1;
                // The session, dialogs and editor are private to the thread, so the terminals meet
                // only in the database.
                EditorCTe e(t, d);
                e.novo();
                prontos.arrive_and_wait();
                for (int k = 0; k < PorTerminal; ++k) {
                    // The first round stores the CT-e that was opened before the latch; calling
                    // novo() again here would throw away the number prepared for the clash.
                    if (k > 0)
                        e.novo();
                    int voltas = 0;
                    // postar() returns false when the number was taken and leaves the next one in
                    // the editor, so trying again is enough. The limit turns a save that keeps
                    // failing into an error on the 13th refusal instead of an endless loop.
                    while (!e.postar())
                        if (++voltas > Terminais * PorTerminal)
                            throw Erro(QStringLiteral("não numerou"));
                }
            } catch (const std::exception& x) {
                // An exception that left the thread's function would end the whole program, so it
                // is turned into text here and reported by the main thread.
                std::lock_guard l(trava);
                erros << QString::fromUtf8(x.what());
            }
        });
    // After the joins no thread is running any more, so erros can be read without the lock.
    for (auto& t : threads)
        t.join();
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CTE_MASTER").toInt(), Terminais * PorTerminal);
    EXPECT_EQ(valor("SELECT COUNT(DISTINCT NUMERO) FROM CTE_MASTER").toInt(), Terminais * PorTerminal);
    EXPECT_EQ(valor("SELECT MIN(NUMERO) FROM CTE_MASTER").toInt(), 100);
    // Twelve documents starting at 100 end at 100 + 12 - 1 = 111. With twelve distinct numbers
    // between those limits there is no gap either.
    EXPECT_EQ(valor("SELECT MAX(NUMERO) FROM CTE_MASTER").toInt(), 100 + Terminais * PorTerminal - 1);
    // The counter keeps the last number used, not the next one.
    EXPECT_EQ(valor("SELECT ULTIMO FROM CTE_NUMERACAO WHERE FKEMPRESA = 1 AND SERIE = 1").toInt(), 100 + Terminais * PorTerminal - 1);
}

TEST_F(EditorCTeTeste, IndiceImpedeNumeroRepetidoNaSerie)
{
    sql("INSERT INTO CTE_MASTER (CODIGO, FKEMPRESA, NUMERO, SERIE, MODELO, SITUACAO) VALUES (1, 1, 7, 1, 57, 'A')");
    // The model differs (67 against 57) and the row is still refused: uniqueness is by company,
    // series and number. The two inserts after it change the series and then the company, and must
    // pass.
    EXPECT_ANY_THROW(sql("INSERT INTO CTE_MASTER (CODIGO, FKEMPRESA, NUMERO, SERIE, MODELO, SITUACAO) VALUES (2, 1, 7, 1, 67, '1')"));
    sql("INSERT INTO CTE_MASTER (CODIGO, FKEMPRESA, NUMERO, SERIE, MODELO, SITUACAO) VALUES (3, 1, 7, 2, 57, 'A')");
    sql("INSERT INTO CTE_MASTER (CODIGO, FKEMPRESA, NUMERO, SERIE, MODELO, SITUACAO) VALUES (4, 2, 7, 1, 57, 'A')");
}

TEST_F(EditorCTeTeste, ChecagensDaGravacaoEmOrdem)
{
    struct Caso {
        const char* campo;
        QVariant valor;
        const char* mensagem;
    };
    // Each case empties one field of an otherwise complete CT-e, so the message can come only from
    // the check on that field.
    const QList<Caso> casos {
        {"FK_VEICULO", QString(), "Informe a Placa"},
        {"CST_ICMS", QVariant(), "Informe o CST"},
        {"METRAGEM", QVariant(), "Informe a Metragem"},
    };
    for (const Caso& c : casos) {
        EditorCTe e(dados, dialogos);
        preencher(e);
        e.definir(QString::fromLatin1(c.campo), c.valor);
        EXPECT_FALSE(e.gravar()) << c.campo;
        EXPECT_EQ(ultimaCTe(dialogos), QString::fromUtf8(c.mensagem));
        // After a refused save the editor may not end up offering transmission with saving closed,
        // since that would let an incomplete CT-e be sent.
        EXPECT_FALSE(e.podeTransmitir() && !e.podeGravar()) << c.campo;
    }
    EditorCTe e(dados, dialogos);
    preencher(e);
    EXPECT_TRUE(e.gravar());
    // A successful gravar() swaps the two rights: there is nothing left to save, and sending
    // becomes possible.
    EXPECT_FALSE(e.podeGravar());
    EXPECT_TRUE(e.podeTransmitir());
    // The last document deleted: F2 asks for the documents again.
    e.excluirDocumento(e.documentos().first().value("CODIGO").toInt());
    // The documents are checked again on every gravar(), so a CT-e that was complete a moment ago
    // is refused once its last row is gone.
    EXPECT_FALSE(e.gravar());
    EXPECT_EQ(ultimaCTe(dialogos), "Informe os itens da NF-e");
}

TEST_F(EditorCTeTeste, DocumentosESeguradoras)
{
    EditorCTe e(dados, dialogos);
    preencher(e);
    const QVariantMap d = e.documentos().first();
    EXPECT_EQ(dinheiroDe(d.value("TOTAL")).toString(2), "25000.00");
    // A filled CT-e is not ready to send; gravar() has to accept it first.
    EXPECT_FALSE(e.podeTransmitir());
    // Quantity x unit value, half away from zero to cents.
    e.alterarDocumento(d.value("CODIGO").toInt(), {{"QTD", "3"}, {"PRECO", "0.335"}});
    // 3 x 0.335 is exactly 1.005. Rounding half to even would give 1.00, so 1.01 shows that the
    // half goes away from zero.
    EXPECT_EQ(dinheiroDe(e.documentos().first().value("TOTAL")).toString(2), "1.01");
    e.novaSeguradora({{"NOME", "SEGURADORA BOA"}});
    // The cargo value changes between the two insurers on purpose. The first row must keep
    // 25000.00 and the second take 30000.00, because the default is fixed when the row is added.
    e.definir("VALOR_CARGA", "30000.00");
    ASSERT_TRUE(e.postar());
    // This insurer names its responsible party, while the first left it out and gets the default,
    // the issuer of the CT-e.
    e.novaSeguradora({{"NOME", "OUTRA"}, {"RESPONSAVEL", "Tomador de Serviço"}});
    const QList<QVariantMap> s = e.seguradoras();
    ASSERT_EQ(s.size(), 2);
    EXPECT_EQ(s[0].value("RESPONSAVEL").toString(), "Emitente do CT-e");
    EXPECT_EQ(dinheiroDe(s[0].value("VALOR_SEGURADO")).toString(2), "25000.00");
    EXPECT_EQ(dinheiroDe(s[1].value("VALOR_SEGURADO")).toString(2), "30000.00");
    // A CFOP that is not an active outgoing one stops a new row.
    sql("UPDATE CFOP SET ATIVO = 'N'");
    try {
        e.novoDocumento({{"NUMERO", 1}});
        ADD_FAILURE() << "CFOP inativo aceito";
    } catch (const Erro& x) {
        EXPECT_EQ(x.mensagem(), "CFOP não encontrado!");
    }
    // The refusal comes before anything is stored, so the one document from preencher() is still
    // alone.
    EXPECT_EQ(e.documentos().size(), 1);
}

TEST_F(EditorCTeTeste, ConstroiCTeValidoEAssinado)
{
    // The verdict on the XML comes from outside programs, so their absence is dealt with before
    // anything is built.
    if (!juizesCTePresentes())
        QUOREL_JUIZ_AUSENTE() << "xmllint ou xmlsec1 ausente";
    EditorCTe e(dados, dialogos);
    preencher(e);
    e.novaSeguradora({{"NOME", "SEGURADORA BOA"}, {"APOLICE", "123"}, {"AVERBACAO", "9"}});
    ASSERT_TRUE(e.gravar());
    TdmCTe dm(dados);
    // The order matters: signing needs the certificate that the configuration loads, and
    // validation needs the signature, which the CT-e schema requires.
    dm.ConfiguraCTe();
    // The list is emptied first so that the generated document is the one at index 0.
    dm.VORaCTe.Conhecimentos().Clear();
    e.GerarCTE(dm.VORaCTe);
    dm.VORaCTe.Conhecimentos().Assinar();
    dm.VORaCTe.Conhecimentos().Validar();
    Conhecimento& d = dm.VORaCTe.Conhecimentos().Items(0);
    // The text is taken after signing. A signature covers the exact content, so both judges must
    // be given this same string.
    const QString xml = d.XMLOriginal();
    // The judges return their complaints as text, so an empty string means there were none.
    EXPECT_EQ(validarCTe(xml), QString());
    EXPECT_EQ(verificarAssinatura(xml), QString());
    const TCTe& m = d.CTe();
    EXPECT_EQ(m.ide.natOp.size(), 50);
    EXPECT_EQ(m.ide.tpAmb, TpcnTipoAmbiente::taHomologacao);
    EXPECT_EQ(m.ide.nCT, 100);
    // The amount to receive is the service's value.
    EXPECT_TRUE(xml.contains(QStringLiteral("<vTPrest>1500.00</vTPrest><vRec>1500.00</vRec>"))) << qPrintable(xml);
    // No fiscal note means no ObsFisco entry at all, not an empty one. The next test sets
    // OBS_FISCO and gets one.
    EXPECT_EQ(m.Compl.ObsFisco.Count(), 0);
    EXPECT_EQ(m.ide.indIEToma, TpcnindIEDest::inContribuinte);
    EXPECT_TRUE(xml.contains(QStringLiteral("<chave>35180834128745000152550010000474281920007498</chave>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<proPred>PECAS AUTOMOTIVAS</proPred>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<tpMed>PESO BRUTO</tpMed>")));
    // 44 is the length of a CT-e access key, so NumID() must give the bare digits without a
    // prefix.
    EXPECT_EQ(d.NumID().size(), 44);
}

TEST_F(EditorCTeTeste, TomadorEDocumentosAvulsos)
{
    if (!juizesCTePresentes())
        QUOREL_JUIZ_AUSENTE() << "xmllint ou xmlsec1 ausente";
    EditorCTe e(dados, dialogos);
    preencher(e);
    e.definir("TOMADOR", "1");
    // With "S" the rows are written as other documents and not as invoices. That includes the row
    // from preencher(), hence three in infOutros and none in infNFe.
    e.definir("DOCUMENTO", "S");
    e.definir("CST_ICMS", "10");
    // The blanks around the text must be gone in the built document.
    e.definir("OBS_FISCO", "  CONFERIDO  ");
    // No quantity is given and the value still comes out as one unit: 10.005 rounds to 10.01 in
    // the document.
    e.novoDocumento({{"NUMERO", 2}, {"DESCRICAO", "DECLARACAO DOIS"}, {"PRECO", "10.005"}});
    e.novoDocumento({{"NUMERO", 3}, {"DESCRICAO", "DECLARACAO TRES"}, {"PRECO", "7.50"}});
    // postar() stores the CT-e without the checks that gravar() makes, and that is enough for
    // GerarCTE().
    ASSERT_TRUE(e.postar());
    TdmCTe dm(dados);
    dm.ConfiguraCTe();
    dm.VORaCTe.Conhecimentos().Clear();
    e.GerarCTE(dm.VORaCTe);
    const TCTe& m = dm.VORaCTe.Conhecimentos().Items(0).CTe();
    // A consignee "ISENTO" taking the service: not a contributor.
    EXPECT_EQ(m.ide.indIEToma, TpcnindIEDest::inNaoContribuinte);
    EXPECT_EQ(m.ide.toma03.Toma, TpcteTomador::tmDestinatario);
    ASSERT_EQ(m.infCTeNorm.infDoc.infOutros.Count(), 3);
    // The third entry is the last row added, so the document keeps the order in which the rows
    // were entered.
    EXPECT_EQ(m.infCTeNorm.infDoc.infOutros.Items(2).nDoc, "3");
    EXPECT_EQ(m.infCTeNorm.infDoc.infOutros.Items(1).vDocFisc.toString(2), "10.01");
    EXPECT_EQ(m.infCTeNorm.infDoc.infNFe.Count(), 0);
    ASSERT_EQ(m.Compl.ObsFisco.Count(), 1);
    EXPECT_EQ(m.Compl.ObsFisco.Items(0).xTexto, "CONFERIDO");
    // CST 10 fills no ICMS group: the engine's default stays.
    EXPECT_EQ(m.imp.ICMS.SituTrib, TpcnCSTIcms::cst00);
    // The trailer of 7 characters follows the tractor, the carrier is the driver.
    ASSERT_EQ(m.infCTeNorm.rodo.veic.Count(), 2);
    EXPECT_EQ(m.infCTeNorm.rodo.veic.Items(1).placa, "REB1A22");
    EXPECT_EQ(m.infCTeNorm.rodo.moto.Items(0).xNome, "JOSE MOTORISTA");
}

TEST_F(EditorCTeTeste, AmbienteSoProducaoComZero)
{
    // The empty string is the trap in this table: a plain conversion to integer would make it 0
    // and select production. An empty value has to be recognised before the number is looked at.
    for (const auto& [v, producao] : QList<std::pair<QVariant, bool>> {
             {QVariant(), false}, {QString(), false}, {0, true}, {1, false}, {2, false}}) {
        EXPECT_EQ(ambienteDoParametro(v) == TpcnTipoAmbiente::taProducao, producao) << v.toString().toStdString();
    }
    // A NULL environment has to end in homologation through the whole configuration as well, not
    // just in the helper. The lower-case 's' must leave viewing off.
    sql("UPDATE VENDAS_PARAMETROS SET AMBIENTE = NULL, VISUALIZAR = 's'");
    TdmCTe dm(dados);
    dm.ConfiguraCTe();
    EXPECT_EQ(dm.VORaCTe.Configuracoes().WebServices().Ambiente, TpcnTipoAmbiente::taHomologacao);
    EXPECT_FALSE(dm.VORaCTe.Configuracoes().WebServices().Visualizar);
    // The password is stored in clear, so it cannot be deciphered, and configuring must stop with
    // a message instead of going on without a usable certificate.
    sql("UPDATE VENDAS_PARAMETROS SET AMBIENTE = 0, VISUALIZAR = 'S', SENHACERTIFICADO = 'em claro'");
    try {
        dm.ConfiguraCTe();
        ADD_FAILURE() << "senha ilegível aceita";
    } catch (const Erro& x) {
        EXPECT_TRUE(x.mensagem().startsWith("A senha do certificado")) << x.mensagem().toStdString();
    }
    sql("UPDATE VENDAS_PARAMETROS SET SENHACERTIFICADO = ?", {TDados::Crypt(QStringLiteral("C"), QStringLiteral("minhasenha"))});
    // The same module is used again after the failure: once the password is readable, a new call
    // configures everything, including the production environment written in the earlier update.
    dm.ConfiguraCTe();
    EXPECT_EQ(dm.VORaCTe.Configuracoes().WebServices().Ambiente, TpcnTipoAmbiente::taProducao);
    EXPECT_TRUE(dm.VORaCTe.Configuracoes().WebServices().Visualizar);
}

TEST_F(EditorCTeTeste, TextosDeEspera)
{
    TdmCTe dm(dados);
    QStringList vistos;
    int escondido = 0;
    dm.mostrarEspera = [&](const QString& t) { vistos << t; };
    dm.esconderEspera = [&] { ++escondido; };
    dm.VORaCTe.SetStatus(TStatusVORaCTe::stCTeRecepcao);
    // This status is sent between two that have texts but adds none of its own, so the list below
    // has two entries for four statuses.
    dm.VORaCTe.SetStatus(TStatusVORaCTe::stCTeEvento);
    dm.VORaCTe.SetStatus(TStatusVORaCTe::stCTeInutilizacao);
    dm.VORaCTe.SetStatus(TStatusVORaCTe::stCTeIdle);
    EXPECT_EQ(vistos, (QStringList {"Enviando dados do CTe...", "Enviando pedido de Inutilização..."}));
    EXPECT_EQ(escondido, 1);
}

TEST_F(EditorCTeTeste, TransmissaoAutorizada)
{
    AutoridadeFalsa autoridade;
    EditorCTe e(dados, dialogos);
    preencher(e);
    ASSERT_TRUE(e.gravar());
    TdmCTe dm(dados);
    ASSERT_TRUE(e.transmitir(dm, autoridade));
    // A CT-e that was not sent before goes straight out, with no query to the authority first.
    EXPECT_EQ(autoridade.chamadas, QStringList {"enviar"});
    // The row is read from the database and not from the editor, to prove that the result was
    // stored.
    const QVariantMap r = lerLinha(dados.Conexao, "SELECT * FROM CTE_MASTER WHERE CODIGO = ?", {e.codigo()});
    EXPECT_EQ(r.value("SITUACAO").toString(), "T");
    EXPECT_EQ(r.value("PROTOCOLO").toString(), "135260000000001");
    EXPECT_EQ(r.value("CHAVE").toString().size(), 44);
    EXPECT_TRUE(r.value("XML").toString().contains(r.value("CHAVE").toString()));
    EXPECT_FALSE(e.podeTransmitir());
    EXPECT_FALSE(e.podeGravar());
    EXPECT_TRUE(e.podeImprimir());
    // The DACTE PDF named by the key.
    QString pdf, xml;
    // The search covers the subfolders too, so the test does not depend on how the files are
    // divided among them. The names are matched by their ending, which carries the key.
    for (QDirIterator it(pastas.path(), QDirIterator::Subdirectories); it.hasNext();) {
        const QString a = it.next();
        if (a.endsWith(r.value("CHAVE").toString() + "-cte.pdf"))
            pdf = a;
        if (a.endsWith(r.value("CHAVE").toString() + "-cte.xml"))
            xml = a;
    }
    // A hard stop, because the path is handed to pdftotext below.
    ASSERT_FALSE(pdf.isEmpty());
    EXPECT_FALSE(xml.isEmpty());
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QUOREL_JUIZ_AUSENTE() << "pdftotext ausente";
    QProcess p;
    // The final "-" makes pdftotext write to standard output, so no extra file is left behind, and
    // -layout keeps the text in its place on the page.
    p.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString texto = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(texto.contains("DACTE")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("COMERCIO DESTINO LTDA")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("135260000000001")) << texto.toStdString();
    // A second F3 on the transmitted CT-e does nothing; nor do edits or new rows.
    EXPECT_FALSE(e.transmitir(dm, autoridade));
    // On a transmitted CT-e definir() is ignored without an error; the check on the stored value
    // at the end proves it.
    e.definir("VALOR_SERVICO", "1.00");
    // 0 is the answer for a row that was not created; real rows have a code above zero.
    EXPECT_EQ(e.novoDocumento({{"NUMERO", 9}}), 0);
    EXPECT_FALSE(e.gravar());
    EXPECT_EQ(autoridade.chamadas.size(), 1);
    // Status and value are read as one text: "T" followed by "1500.00". The attempted 1.00 must
    // not show up, and TRIM drops any padding from the status.
    EXPECT_EQ(valor("SELECT TRIM(SITUACAO) || VALOR_SERVICO FROM CTE_MASTER").toString(), "T1500.00");
}

TEST_F(EditorCTeTeste, ChecagensDaTransmissao)
{
    AutoridadeFalsa autoridade;
    TdmCTe dm(dados);
    for (const auto& [campo, mensagem] : QList<std::pair<QString, QString>> {{"CFOP", "Digite a CFOP!"}, {"CST_ICMS", "Digite o CST!"}}) {
        EditorCTe e(dados, dialogos);
        preencher(e);
        // The CST is filled with two blanks and the CFOP with a null, so both ways of being empty
        // are covered.
        e.definir(campo, campo == "CST_ICMS" ? QVariant("  ") : QVariant());
        EXPECT_FALSE(e.transmitir(dm, autoridade));
        EXPECT_EQ(ultimaCTe(dialogos), mensagem);
    }
    // Both refusals must come before the authority is contacted.
    EXPECT_TRUE(autoridade.chamadas.isEmpty());
}

// A refusal leaves the CT-e open and editable (the signed document dropped, the next F3 builds it
// anew); a lost answer keeps the signed document and locks the CT-e until the next F3 asks the
// authority first and records an authorised document instead of sending it again.
TEST_F(EditorCTeTeste, RecusaERespostaPerdida)
{
    AutoridadeFalsa autoridade;
    TdmCTe dm(dados);
    EditorCTe e(dados, dialogos);
    preencher(e);
    ASSERT_TRUE(e.gravar());
    // The hook throws from inside the send, as a refusal would. transmitir() has to let it out as
    // an Erro after putting the row in order.
    autoridade.aoEnviar = [](TVORaCTe&) { throw ERejeicaoDFe(205, QStringLiteral("Rejeição: CFOP inválido")); };
    EXPECT_THROW(e.transmitir(dm, autoridade), Erro);
    QVariantMap r = lerLinha(dados.Conexao, "SELECT * FROM CTE_MASTER WHERE CODIGO = ?", {e.codigo()});
    EXPECT_EQ(r.value("SITUACAO").toString(), "A");
    // Kept for comparison with the key of the second attempt.
    const QString primeiraChave = r.value("CHAVE").toString();
    EXPECT_EQ(primeiraChave.size(), 44);
    // The signed document is dropped while the key stays in the row. The empty XML goes with a
    // CT-e that can be edited again.
    EXPECT_TRUE(r.value("XML").isNull());
    EXPECT_TRUE(e.editavel());
    // Refused, so not at the authority: built again (a new numeric code, a new key) and sent.
    autoridade.aoEnviar = [](TVORaCTe&) { throw EFalhaServicoDFe(TTipoFalhaDFe::TempoEsgotado, QStringLiteral("Tempo de espera esgotado")); };
    autoridade.cStatConsulta = 217;
    EXPECT_THROW(e.transmitir(dm, autoridade), Erro);
    // Two sends and no query: after a refusal the next attempt does not ask first, and a timeout
    // does not trigger a query by itself.
    EXPECT_EQ(autoridade.chamadas, (QStringList {"enviar", "enviar"}));
    r = lerLinha(dados.Conexao, "SELECT * FROM CTE_MASTER WHERE CODIGO = ?", {e.codigo()});
    const QString segundaChave = r.value("CHAVE").toString();
    EXPECT_NE(segundaChave, primeiraChave);
    // The answer never came: nothing of the CT-e changes until the authority is asked.
    EXPECT_FALSE(e.editavel());
    // Sending stays open while editing is closed, because another F3 is the way out of this state.
    EXPECT_TRUE(e.podeTransmitir());
    EXPECT_FALSE(e.gravar());
    EXPECT_TRUE(ultimaCTe(dialogos).contains("ficou sem resposta da SEFAZ")) << ultimaCTe(dialogos).toStdString();
    // The value is noted first because definir() gives no sign of being ignored; comparing before
    // and after is the way to notice.
    const QVariant obs = e.valor("OBS_FISCO");
    e.definir("OBS_FISCO", "ALTERADO");
    EXPECT_EQ(e.valor("OBS_FISCO"), obs);
    // The answer was lost but the document was authorised.
    autoridade.cStatConsulta = 100;
    // With the hook removed a new send would succeed. The last call being "consultar" therefore
    // proves that the document was not sent twice.
    autoridade.aoEnviar = nullptr;
    EXPECT_TRUE(e.transmitir(dm, autoridade));
    EXPECT_EQ(ultimaCTe(dialogos), "Conhecimento de frete já transmitido!");
    EXPECT_EQ(autoridade.chamadas.last(), "consultar");
    r = lerLinha(dados.Conexao, "SELECT * FROM CTE_MASTER WHERE CODIGO = ?", {e.codigo()});
    EXPECT_EQ(r.value("SITUACAO").toString(), "T");
    // This protocol differs from the one an ordinary send records in the earlier test, so it was
    // taken from the answer to the query.
    EXPECT_EQ(r.value("PROTOCOLO").toString(), "135260000000099");
    // The key is that of the lost attempt. Building the document again would have produced another
    // key and left the authorised one without a record.
    EXPECT_EQ(r.value("CHAVE").toString(), segundaChave);
}

// The screen's rights: a new CT-e is written with the insert right, a stored one with the edit
// right; without it nothing of the editor or the import writes. The consignee register follows
// the people screen's view right.
TEST_F(EditorCTeTeste, DireitosDoEditorEDaImportacao)
{
    // Stored before the loop begins to take rights away, so the cases for an existing CT-e have
    // one to open.
    EditorCTe guardado(dados, dialogos);
    preencher(guardado);
    const int codigo = guardado.codigo();
    ASSERT_GT(codigo, 0);
    struct Caso {
        const char* incluir;
        const char* editar;
        bool novo;
        bool escreve;
    };
    // The four cases cross one right with one kind of CT-e: insert alone writes a new one but not
    // a stored one, and edit alone does the reverse.
    const QList<Caso> casos {{"S", "N", true, true}, {"S", "N", false, false}, {"N", "S", true, false}, {"N", "S", false, true}};
    for (const Caso& c : casos) {
        // The rights are set before the editor is created. The last argument stays false through
        // the loop, which is why the consignee register is closed in every case, even where the
        // CT-e can be written.
        direitosCTe(c.incluir, c.editar, false);
        const QString nome = QStringLiteral("%1%2 %3").arg(c.incluir, c.editar, c.novo ? "novo" : "guardado");
        EditorCTe e(dados, dialogos);
        if (c.novo)
            e.novo();
        else
            e.abrir(codigo);
        EXPECT_EQ(e.editavel(), c.escreve) << nome.toStdString();
        EXPECT_FALSE(e.liberaDestinatario());
        // Counted anew in each case because the cases that may write leave rows behind.
        const qint64 documentos = contar("SELECT COUNT(*) FROM CTE_DETALHE");
        // The CFOP goes in first because a new document row is refused without a valid one.
        e.definir("CFOP", 5353);
        e.definir("CST_ICMS", "90");
        // Reading the field back shows whether definir() took effect. This needs a stored CT-e
        // whose CST is something other than 90 when the read-only case opens it.
        EXPECT_EQ(e.valor("CST_ICMS").toString() == "90", c.escreve) << nome.toStdString();
        // Code 0 asks for a new row. The answer is the new row's code, or 0 when nothing was
        // stored.
        const int linha = e.gravarDocumento(0, {"4472", "AREIA", "35180834128745000152550010000474281920007498", "10,00", "1", ""});
        EXPECT_EQ(linha > 0, c.escreve) << nome.toStdString();
        EXPECT_EQ(contar("SELECT COUNT(*) FROM CTE_DETALHE"), documentos + (c.escreve ? 1 : 0)) << nome.toStdString();
        EXPECT_EQ(e.prepararTransportadora(), c.escreve) << nome.toStdString();
        // Called whether or not the preparation was accepted, so closing the carrier window must
        // be harmless in both cases.
        e.transportadoraFechada();
        if (!c.escreve) {
            // The import writes nothing either, and F3 sends nothing.
            sql("UPDATE OR INSERT INTO PESSOA (CODIGO, RAZAO, CNPJ, UF) VALUES (70, 'CLIENTE', '11.222.333/0001-81', 'PR') MATCHING (CODIGO)");
            sql("UPDATE OR INSERT INTO NFE_MASTER (CODIGO, NUMERO, CHAVE, FKEMPRESA, ID_CLIENTE, TOTAL) "
                "VALUES (70, 70, '35180834128745000152550010000474281920007498', 1, 70, 10) MATCHING (CODIGO)");
            // The import writes through the same editor. The customer and invoice it needs were
            // stored just above, so the refusal cannot be blamed on missing data.
            ImportarCTe imp(dados, dialogos, e);
            EXPECT_FALSE(imp.ImportaNFe(1, "70")) << nome.toStdString();
            EXPECT_EQ(contar("SELECT COUNT(*) FROM CTE_DETALHE"), documentos) << nome.toStdString();
            AutoridadeFalsa autoridade;
            TdmCTe dm(dados);
            EXPECT_FALSE(e.transmitir(dm, autoridade));
            EXPECT_TRUE(autoridade.chamadas.isEmpty());
        }
    }
    direitosCTe("S", "S", true);
    // The view right on the people screen is now given, and a new editor opens the consignee
    // register.
    EXPECT_TRUE(EditorCTe(dados, dialogos).liberaDestinatario());
}

// Document rows typed in the grid: the checks of each column, the header stored with its first
// row in one transaction, the total following quantity and price unless typed.
TEST_F(EditorCTeTeste, DocumentosDigitadosNaGrade)
{
    // The key is typed in groups of four, as it appears on paper. The stored value must be the 44
    // digits without the blanks.
    const QString chave = "3518 0834 1287 4500 0152 5500 1000 0474 2819 2000 7498";
    struct Recusa {
        QStringList textos;
        const char* mensagem;
    };
    // The texts follow the grid: number, description, key, price, quantity, total. The first bad
    // key has its last digit changed from 8 to 9, which breaks the check digit; the second has 43
    // digits. The quantity of 10^15 is a proper number but too large for the type.
    const QList<Recusa> recusas {
        {{"12A", "X", chave, "1", "1", ""}, "'12A' não é um número inteiro válido"},
        {{"-3", "X", chave, "1", "1", ""}, "'-3' não é um número inteiro válido"},
        {{"1", "X", "35180834128745000152550010000474281920007499", "1", "1", ""}, "Chave de NFe inválida"},
        {{"1", "X", "3518083412874500015255001000047428192000749", "1", "1", ""}, "Chave de NFe inválida"},
        {{"1", "X", chave, "abc", "1", ""}, "Valor fora do intervalo da moeda (Preço)."},
        {{"1", "X", chave, "1", "1.000.000.000.000.000,00", ""}, "Valor fora do intervalo da moeda (Qtd.)."},
        {{"1", "X", "", "1", "1", ""}, "Informe a Chave do Documento"},
    };
    EditorCTe e(dados, dialogos);
    e.novo();
    e.definir("CFOP", 5353);
    for (const Recusa& r : recusas) {
        // A refused row gives 0 and a message in a dialog; nothing is thrown, so the user can
        // correct the text and try again.
        EXPECT_EQ(e.gravarDocumento(0, r.textos), 0) << r.mensagem;
        EXPECT_EQ(ultimaCTe(dialogos), QString::fromUtf8(r.mensagem));
    }
    // Nothing refused left a header behind.
    EXPECT_FALSE(e.gravado());
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CTE_MASTER"), 0);

    // Another terminal takes the shown number: neither header nor row is stored; the next try
    // stores both under the next number.
    sql("INSERT INTO CTE_MASTER (CODIGO, FKEMPRESA, NUMERO, SERIE, MODELO, SITUACAO) VALUES (500, 1, 100, 1, 57, 'A')");
    const QStringList linha {"4471", "pecas automotivas", chave, "12.500,00", "2", ""};
    // The editor still shows 100, which the inserted row now holds. Header and row share one
    // transaction, so losing the number also loses the row; the single CTE_MASTER row counted
    // below is the rival's.
    EXPECT_EQ(e.gravarDocumento(0, linha), 0);
    EXPECT_EQ(ultimaCTe(dialogos), "Já existe CTe com esta numeração!");
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CTE_DETALHE"), 0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CTE_MASTER"), 1);
    // The same texts are sent again. The editor moved on to 101 during the refusal, so this time
    // header and row are both stored.
    const int doc = e.gravarDocumento(0, linha);
    ASSERT_GT(doc, 0);
    EXPECT_TRUE(e.gravado());
    EXPECT_EQ(valor("SELECT NUMERO FROM CTE_MASTER WHERE CODIGO = ?", {e.codigo()}).toInt(), 101);
    QVariantMap d = e.documentos().first();
    EXPECT_EQ(d.value("CHAVE").toString(), "35180834128745000152550010000474281920007498");
    EXPECT_EQ(d.value("DESCRICAO").toString(), "PECAS AUTOMOTIVAS");
    EXPECT_EQ(dinheiroDe(d.value("TOTAL")).toString(2), "25000.00");
    // Storing the header along with a row is not the same as gravar(): the checks have not run, so
    // sending stays closed.
    EXPECT_FALSE(e.podeTransmitir());

    // A stored row: only what was typed over changes. A total that was set stays when the
    // description changes, follows quantity x price when they change, and is taken when typed.
    sql("UPDATE CTE_DETALHE SET TOTAL = 24000 WHERE CODIGO = ?", {doc});
    QStringList textos = textosDaLinha(colunasDocumentos(), e.documentos().first());
    // The stored values come back in the grid's own format. The total of 24.000,00 deliberately
    // differs from 2 x 12.500,00 = 25.000,00, so a recalculation would be noticed.
    EXPECT_EQ(textos, (QStringList {"4471", "PECAS AUTOMOTIVAS", "35180834128745000152550010000474281920007498", "12.500,00", "2,000", "24.000,00"}));
    textos[1] = "PECAS";
    EXPECT_EQ(e.gravarDocumento(doc, textos), doc);
    EXPECT_EQ(dinheiroDe(e.documentos().first().value("TOTAL")).toString(2), "24000.00");
    // The total text still says 24.000,00, the same as the stored value, so it counts as untouched
    // and follows the quantity: 3 x 12500.00 = 37500.00.
    textos[4] = "3";
    EXPECT_EQ(e.gravarDocumento(doc, textos), doc);
    EXPECT_EQ(dinheiroDe(e.documentos().first().value("TOTAL")).toString(2), "37500.00");
    // The texts are read again so that they match the stored row. What was typed is recognised by
    // its difference from the stored value, and an old text would pass for an edit.
    textos = textosDaLinha(colunasDocumentos(), e.documentos().first());
    textos[5] = "100,10";
    EXPECT_EQ(e.gravarDocumento(doc, textos), doc);
    EXPECT_EQ(dinheiroDe(e.documentos().first().value("TOTAL")).toString(2), "100.10");
    // A bad key refuses the whole change, and the row keeps its old 44-digit key.
    textos[2] = "123";
    EXPECT_EQ(e.gravarDocumento(doc, textos), 0);
    EXPECT_EQ(e.documentos().first().value("CHAVE").toString().size(), 44);
    // Typed documents need no key.
    e.definir("DOCUMENTO", "S");
    // Without a quantity the row counts as one unit, so the price of 5 is also the total. The key
    // may stay empty because DOCUMENTO is now "S".
    EXPECT_GT(e.gravarDocumento(0, {"12", "DECLARACAO", "", "5", "", ""}), 0);
    EXPECT_EQ(e.documentos().size(), 2);
    EXPECT_EQ(dinheiroDe(e.documentos().last().value("TOTAL")).toString(2), "5.00");

    // Insurers: the blank responsible and value take their defaults; an option is picked by its
    // first letters.
    e.definir("VALOR_CARGA", "30000.00");
    // The blank responsible becomes the issuer and the blank value takes the 30000.00 of cargo set
    // above. The name is stored in capitals.
    const int s1 = e.gravarSeguradora(0, {"", "seguradora boa", "", "123", "9"});
    ASSERT_GT(s1, 0);
    // "toma" is enough to choose "Tomador de Serviço", whatever the case of the letters. The typed
    // value is kept instead of the cargo value.
    const int s2 = e.gravarSeguradora(0, {"toma", "OUTRA", "1.000,00", "", ""});
    ASSERT_GT(s2, 0);
    // A text that matches no option is refused and not replaced by the default, which is for a
    // blank field. The count of two below shows that no row was added.
    EXPECT_EQ(e.gravarSeguradora(0, {"ninguem", "X", "", "", ""}), 0);
    EXPECT_TRUE(ultimaCTe(dialogos).startsWith("'ninguem' não é Responsável válido"));
    const QList<QVariantMap> s = e.seguradoras();
    ASSERT_EQ(s.size(), 2);
    EXPECT_EQ(textosDaLinha(colunasSeguradoras(), s[0]), (QStringList {"Emitente do CT-e", "SEGURADORA BOA", "30.000,00", "123", "9"}));
    EXPECT_EQ(textosDaLinha(colunasSeguradoras(), s[1]), (QStringList {"Tomador de Serviço", "OUTRA", "1.000,00", "", ""}));
    QStringList seg = textosDaLinha(colunasSeguradoras(), s[1]);
    seg[2] = "2.000,00";
    // Saving an existing insurer returns its own code, so the row was changed in place.
    EXPECT_EQ(e.gravarSeguradora(s2, seg), s2);
    EXPECT_EQ(dinheiroDe(e.seguradoras().last().value("VALOR_SEGURADO")).toString(2), "2000.00");
}
