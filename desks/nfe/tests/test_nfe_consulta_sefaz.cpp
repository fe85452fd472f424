// The NF-e browser's fiscal operations against the tax-authority simulator on a real database:
// cancellation with its stock and receivables in one transaction (and one the authority holds but
// the shop never recorded), voiding of a range, recovery after a duplicity answer and correction
// letters.
#include "app/data/dados.h"
#include "app/forms/email.h"
#include "db/conexao.h"
#include "desks/nfe/montagem_nfe.h"
#include "desks/nfe/nfe_consulta.h"
#include "desks/nfe/nfe_fechamento.h"
#include "desks/nfe/tests/ambiente_sefaz_nfe.h"
#include "fiscal/nfe/impressao/danfe_rl.h"
#include "fiscal/nfe/notasfiscais.h"
#include "fiscal/nfe/webservices/webservices_nfe.h"
#include "testsupport/juizes_pdf.h"
#include "testsupport/servidor_smtp.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>

#include <QSqlQuery>

using namespace quorel;
using namespace quorel::issuing;
using namespace quorel::teste;

namespace {

class ConsultaNFeSefaz : public AmbienteTransmissaoNFe {
protected:
    // The browser on the tab of the status, NF-e 50 selected.
    std::unique_ptr<ConsNFeLogica> navegador(int aba = 0)
    {
        auto l = std::make_unique<ConsNFeLogica>(dados, dialogos, modulo());
        l->FormCreate();
        l->setAba(aba);
        for (qsizetype i = 0; i < l->registros().size(); ++i)
            if (l->registros()[i].codigo == 50)
                l->setAtual(i);
        return l;
    }
    qint64 receber() { return valor("SELECT COUNT(*) FROM CRECEBER WHERE FK_NFE = 50").toLongLong(); }
    // The NF-e's rows in the cash book: how many, and their entries less exits.
    std::pair<qint64, Currency> caixa()
    {
        return {valor("SELECT COUNT(*) FROM CAIXA WHERE FK_NFE = 50").toLongLong(),
                *Currency::parse(valor("SELECT CAST(COALESCE(SUM(ENTRADA - SAIDA), 0) AS VARCHAR(30)) FROM CAIXA WHERE FK_NFE = 50").toString())};
    }
    QString assinada()
    {
        modulo().configurar(QStringLiteral("NFe"));
        NotaFiscal& nota = GerarNFCe(dados, modulo().componentes(), 50);
        nota.Assinar();
        return nota.XMLAssinado();
    }
    void enviarPelasCostas(const QString& xml)
    {
        TNotasFiscais& notas = modulo().VORaNFe().NotasFiscais();
        notas.Clear();
        notas.LoadFromString(xml);
        modulo().VORaNFe().WebServices().Envia(QStringLiteral("1"), true, false);
        ASSERT_EQ(notas.Items(0).cStat(), 100);
    }
};

TEST_F(ConsultaNFeSefaz, CancelamentoDevolveEstoqueEReceberNaMesmaTransacao)
{
    sql("UPDATE EMPRESA SET EXIBE_ESTOQUE_FISCAL = 'S' WHERE CODIGO = 1");
    ASSERT_EQ(f4(), ResultadoTransmissaoNFe::Autorizada) << ultimo.mensagem.toStdString();
    ASSERT_EQ(qtdAtual(), c("98"));
    ASSERT_EQ(estoqueFiscal(10), c("48"));
    // The authorisation wrote the cash part (30.00 in cash) into the cash book.
    ASSERT_EQ(caixa(), (std::pair<qint64, Currency> {1, c("30")}));
    sql("INSERT INTO CRECEBER (CODIGO, FK_NFE, FKEMPRESA, FKCLIENTE, DOC, VALOR, DTVENCIMENTO) VALUES (901, 50, 1, 3, 'NFE1-1', 15, CURRENT_DATE)");
    sql("INSERT INTO CRECEBER (CODIGO, FK_NFE, FKEMPRESA, FKCLIENTE, DOC, VALOR, VRECEBIDO, DATA_RECEBIMENTO, DTVENCIMENTO) "
        "VALUES (902, 50, 1, 3, 'NFE1-2', 15, 15, CURRENT_DATE, CURRENT_DATE)");
    auto l = navegador();
    ASSERT_EQ(l->corrente()->codigo, 50);

    // Fourteen characters: refused before anything is sent or written.
    const int antes = posicaoLog();
    dialogos.respostas = {QStringLiteral("CLIENTE DESIST")};
    EXPECT_FALSE(l->cancelar());
    EXPECT_TRUE(dialogos.mensagens().last().contains(QStringLiteral("15 caracteres"))) << dialogos.mensagens().last().toStdString();
    EXPECT_TRUE(pedidos(QStringLiteral("NFeRecepcaoEvento4"), antes).isEmpty());
    EXPECT_EQ(nfe("SITUACAO"), QStringLiteral("2"));
    EXPECT_EQ(qtdAtual(), c("98"));
    EXPECT_EQ(receber(), 2);
    EXPECT_EQ(caixa().first, 1);

    dialogos.registros.clear();
    dialogos.respostas = {QStringLiteral("CLIENTE DESISTIU DA COMPRA")};
    ASSERT_TRUE(l->cancelar()) << dialogos.mensagens().join(u'|').toStdString();
    EXPECT_EQ(nfe("SITUACAO"), QStringLiteral("3"));
    EXPECT_EQ(qtdAtual(), c("100"));
    EXPECT_EQ(estoqueFiscal(10), c("50"));
    // The received one stays and is named.
    EXPECT_EQ(receber(), 1);
    EXPECT_EQ(valor("SELECT CODIGO FROM CRECEBER WHERE FK_NFE = 50").toInt(), 902);
    ASSERT_EQ(dialogos.mensagens().size(), 1);
    EXPECT_TRUE(dialogos.mensagens()[0].startsWith(QStringLiteral("Cancelamento realizado com sucesso!")));
    EXPECT_TRUE(dialogos.mensagens()[0].contains(QStringLiteral("NFE1-2")));
    // The cash row its authorisation wrote goes in the same transaction, and the screen says so.
    EXPECT_EQ(caixa(), (std::pair<qint64, Currency> {0, Currency()}));
    EXPECT_TRUE(dialogos.mensagens()[0].contains(QStringLiteral("Estornada do caixa a entrada de R$ 30,00.")))
        << dialogos.mensagens()[0].toStdString();
    EXPECT_TRUE(dialogos.mensagens()[0].contains(QStringLiteral("Contas a receber excluídas: 1.")));

    // Cancelled again (another terminal's attempt): the consult's 101 records it, nothing moves twice.
    dialogos.respostas = {QStringLiteral("CLIENTE DESISTIU DA COMPRA")};
    l->cancelar();
    EXPECT_EQ(nfe("SITUACAO"), QStringLiteral("3"));
    EXPECT_EQ(qtdAtual(), c("100"));
    EXPECT_EQ(estoqueFiscal(10), c("50"));
}

// The cash row, the stock and the receivables come back with the cancellation or not at all: a
// failure in the middle of the reversal leaves the cash book as the authorisation left it.
TEST_F(ConsultaNFeSefaz, FalhaNoEstornoNaoTiraNadaDoCaixa)
{
    ASSERT_EQ(f4(), ResultadoTransmissaoNFe::Autorizada) << ultimo.mensagem.toStdString();
    sql("INSERT INTO CRECEBER (CODIGO, FK_NFE, FKEMPRESA, FKCLIENTE, DOC, VALOR, DTVENCIMENTO) VALUES (901, 50, 1, 3, 'NFE1-1', 15, CURRENT_DATE)");
    sql("CREATE EXCEPTION TESTE_ESTORNO 'falha injetada no estorno'");
    sql("CREATE TRIGGER TESTE_ESTORNO_RECEBER FOR CRECEBER BEFORE DELETE AS BEGIN EXCEPTION TESTE_ESTORNO; END");
    auto l = navegador();
    dialogos.respostas = {QStringLiteral("CLIENTE DESISTIU DA COMPRA")};
    EXPECT_FALSE(l->cancelar());
    EXPECT_EQ(caixa(), (std::pair<qint64, Currency> {1, c("30")}));
    EXPECT_EQ(qtdAtual(), c("98"));
    EXPECT_EQ(receber(), 1);
    EXPECT_EQ(nfe("SITUACAO"), QStringLiteral("2"));
}

TEST_F(ConsultaNFeSefaz, CancelamentoDaSefazNaoGravadoNaLojaEhGravadoNaProximaTentativa)
{
    ASSERT_EQ(f4(), ResultadoTransmissaoNFe::Autorizada) << ultimo.mensagem.toStdString();
    // The authority cancels; the shop's transaction is lost.
    {
        Transacao t(dados.Conexao);
        ASSERT_TRUE(modulo().CancelaNFe(nfe("XML"), QStringLiteral("CLIENTE DESISTIU DA COMPRA"), 50, QStringLiteral("NFe"), QStringLiteral("3")));
        t.rollback();
    }
    ASSERT_EQ(nfe("SITUACAO"), QStringLiteral("2"));
    ASSERT_EQ(qtdAtual(), c("98"));

    auto l = navegador();
    dialogos.respostas = {QStringLiteral("CLIENTE DESISTIU DA COMPRA")};
    EXPECT_TRUE(l->cancelar()) << dialogos.mensagens().join(u'|').toStdString();
    EXPECT_EQ(nfe("SITUACAO"), QStringLiteral("3"));
    EXPECT_EQ(qtdAtual(), c("100"));
}

TEST_F(ConsultaNFeSefaz, InutilizacaoNaSefazGravaOIntervalo)
{
    sql("INSERT INTO NFE_MASTER (CODIGO, NUMERO, SERIE, MODELO, FKEMPRESA, SITUACAO, DATA_EMISSAO, TOTAL) VALUES (70, 121, '1', '55', 1, '1', CURRENT_DATE, 0)");
    auto l = navegador(1);
    ConsNFeLogica::Inutilizacao p = l->painelInutilizacao();
    p.serie = QStringLiteral("1");
    p.inicial = QStringLiteral("120");
    p.final = QStringLiteral("122");

    // A short justification: refused, nothing sent, nothing written.
    p.justificativa = QStringLiteral("QUEBRA DE SEQ");
    int antes = posicaoLog();
    EXPECT_FALSE(l->inutilizar(p));
    EXPECT_TRUE(pedidos(QStringLiteral("NFeInutilizacao4"), antes).isEmpty());
    EXPECT_EQ(valor("SELECT COUNT(*) FROM NFE_MASTER WHERE SITUACAO = '5'").toInt(), 0);

    p.justificativa = QStringLiteral("QUEBRA DE SEQUÊNCIA DE NUMERAÇÃO");
    dialogos.registros.clear();
    antes = posicaoLog();
    ASSERT_TRUE(l->inutilizar(p)) << dialogos.mensagens().join(u'|').toStdString();
    EXPECT_EQ(pedidos(QStringLiteral("NFeInutilizacao4"), antes).size(), 1);
    EXPECT_EQ(dialogos.mensagens(), QStringList {QStringLiteral("Inutilizado com sucesso!")});
    EXPECT_EQ(valor("SELECT SITUACAO FROM NFE_MASTER WHERE CODIGO = 70").toString().trimmed(), QStringLiteral("5"));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM NFE_MASTER WHERE SITUACAO = '5' AND NUMERO IN (120, 122) AND CHAVE = 'CHAVE NÃO GERADA'").toInt(), 2);
}

// The authority's answer for the range voided is removed from the voiding folder; the answer of
// another range and the processed record stay.
TEST_F(ConsultaNFeSefaz, InutilizacaoApagaARespostaDoIntervaloNaPasta)
{
    auto l = navegador(1);
    ConsNFeLogica::Inutilizacao p = l->painelInutilizacao();
    p.serie = QStringLiteral("1");
    p.inicial = p.final = QStringLiteral("130");
    ASSERT_TRUE(l->inutilizar(p)) << dialogos.mensagens().join(u'|').toStdString();
    TNFeInutilizacao& servico = modulo().VORaNFe().WebServices().Inutilizacao;
    // The processed record of a voided range is named in the voiding folder.
    const QString procInut = servico.NomeArquivo;
    ASSERT_FALSE(procInut.isEmpty());
    const QString pasta = QFileInfo(procInut).absolutePath() + u'/';
    const QString id130 = servico.ID.mid(2);
    ASSERT_EQ(id130.size(), 41);
    ASSERT_TRUE(id130.endsWith(QStringLiteral("000000130000000130")));

    // The next range's identifier differs only in the two numbers.
    const QString id140 = id130.left(id130.size() - 18) + QStringLiteral("000000140000000141");
    const auto escrever = [](const QString& nome) {
        QFile f(nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << nome.toStdString();
        f.write("<retInutNFe/>");
    };
    QDir().mkpath(pasta);
    escrever(pasta + id140 + QStringLiteral("-inu.xml"));
    escrever(pasta + id130 + QStringLiteral("-inu.xml"));

    p.inicial = QStringLiteral("140");
    p.final = QStringLiteral("141");
    dialogos.registros.clear();
    ASSERT_TRUE(l->inutilizar(p)) << dialogos.mensagens().join(u'|').toStdString();
    EXPECT_EQ(servico.ID.mid(2), id140);
    EXPECT_FALSE(QFileInfo::exists(pasta + id140 + QStringLiteral("-inu.xml")));
    EXPECT_TRUE(QFileInfo::exists(pasta + id130 + QStringLiteral("-inu.xml")));
    EXPECT_EQ(dialogos.mensagens(), QStringList {QStringLiteral("Inutilizado com sucesso!")});

    // A refused range leaves the folder alone.
    escrever(pasta + id140 + QStringLiteral("-inu.xml"));
    p.justificativa = QStringLiteral("CURTA DEMAIS");
    EXPECT_FALSE(l->inutilizar(p));
    EXPECT_TRUE(QFileInfo::exists(pasta + id140 + QStringLiteral("-inu.xml")));
}

TEST_F(ConsultaNFeSefaz, RecuperacaoDeDuplicidadeMoveOEstoqueUmaVez)
{
    // Signed and stored, never sent: the consult does not know it; nothing changes.
    const QString xml = assinada();
    sql("UPDATE NFE_MASTER SET SITUACAO = '4', XML = ? WHERE CODIGO = 50", {xml});
    auto l = navegador(3);
    ASSERT_EQ(l->corrente()->codigo, 50);
    EXPECT_FALSE(l->recuperar());
    EXPECT_TRUE(dialogos.mensagens().last().startsWith(QStringLiteral("Status:"))) << dialogos.mensagens().last().toStdString();
    EXPECT_EQ(nfe("SITUACAO"), QStringLiteral("4"));
    EXPECT_EQ(qtdAtual(), c("100"));

    // The authority holds it authorised: recorded as "2" with its stock, once.
    enviarPelasCostas(xml);
    l = navegador(3);
    ASSERT_TRUE(l->recuperar()) << dialogos.mensagens().join(u'|').toStdString();
    EXPECT_EQ(nfe("SITUACAO"), QStringLiteral("2"));
    EXPECT_FALSE(nfe("PROTOCOLO").isEmpty());
    EXPECT_EQ(qtdAtual(), c("98"));
    sql("UPDATE NFE_MASTER SET SITUACAO = '4' WHERE CODIGO = 50");
    l = navegador(3);
    ASSERT_TRUE(l->recuperar());
    EXPECT_EQ(qtdAtual(), c("98"));
}

TEST_F(ConsultaNFeSefaz, CartasDeCorrecaoNumeradasPorNFe)
{
    ASSERT_EQ(f4(), ResultadoTransmissaoNFe::Autorizada) << ultimo.mensagem.toStdString();
    // The event's printout counted instead of printed.
    struct EventoContado : TVORaNFeDANFeRL {
        int eventos = 0;
        void ImprimirEVENTO(const TNFe*) override { ++eventos; }
    } impressora;
    const auto configurar = modulo().aoConfigurar;
    modulo().aoConfigurar = [&](ComponentesNFe& c) {
        configurar(c);
        c.VORaNFe.SetDANFE(&impressora);
    };
    auto l = navegador();
    const int antes = posicaoLog();
    EXPECT_TRUE(l->enviarCarta(QStringLiteral("CORRIGE O ENDERECO DO DESTINATARIO PARA AV AFONSO PENA 1500")))
        << dialogos.mensagens().join(u'|').toStdString();
    EXPECT_TRUE(l->enviarCarta(QStringLiteral("CORRIGE O BAIRRO DO DESTINATARIO PARA CENTRO")))
        << dialogos.mensagens().join(u'|').toStdString();
    EXPECT_EQ(pedidos(QStringLiteral("NFeRecepcaoEvento4"), antes).size(), 2);
    EXPECT_EQ(impressora.eventos, 2);
    modulo().aoConfigurar = configurar;
    modulo().VORaNFe().SetDANFE(nullptr);
    QSqlQuery q = dados.Conexao.executar(QStringLiteral("SELECT SEQUENCIA FROM NFE_CARTA WHERE FK_NFE = 50 ORDER BY SEQUENCIA"));
    QList<int> seq;
    while (q.next())
        seq << q.value(0).toInt();
    EXPECT_EQ(seq, (QList<int> {1, 2}));
}

// Each model keeps its files in its own tree: the NF-e's document under the NF-e's folders, its
// correction letter under "CCE" and its cancellation under "Cancelamento" (an accountant asking
// for the NF-e files once got the NFC-e's, and the cancellation only as a request under "XML").
TEST_F(ConsultaNFeSefaz, DocumentoEEventosNasPastasDoProprioModelo)
{
    const QString raizNFe = saida.caminho(QStringLiteral("arvore-nfe")), raizNFCe = saida.caminho(QStringLiteral("arvore-nfce"));
    const auto nfeEm = [&](const char* p) { return QString(raizNFe + u'/' + QLatin1String(p)); };
    const auto nfceEm = [&](const char* p) { return QString(raizNFCe + u'/' + QLatin1String(p)); };
    sql("UPDATE VENDAS_PARAMETROS SET PATHENVIADA_NFE = ?, PATHSALVARNFE = ?, PATHEVENTO_NFE = ?, PATHCAN_NFE = ?, PATHCCE_NFE = ?, "
        "PATHNFE = ?, PATHSALVAR = ?, PATHEVENTO = ?, PATHCAN = ?",
        {nfeEm("Enviadas"), nfeEm("XML"), nfeEm("Evento"), nfeEm("Cancelamento"), nfeEm("CCE"), nfceEm("Enviadas"), nfceEm("XML"),
         nfceEm("Evento"), nfceEm("Cancelamento")});
    const auto arquivos = [](const QString& raiz) {
        QStringList r;
        QDirIterator it(raiz, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            r << QDir(raiz).relativeFilePath(it.next());
        r.sort();
        return r;
    };
    ASSERT_EQ(f4(), ResultadoTransmissaoNFe::Autorizada) << ultimo.mensagem.toStdString();
    const QString chave = nfe("CHAVE");
    // The letter's printout counted instead of printed.
    struct EventoContado : TVORaNFeDANFeRL {
        int eventos = 0;
        void ImprimirEVENTO(const TNFe*) override { ++eventos; }
    } impressora;
    const auto configurar = modulo().aoConfigurar;
    modulo().aoConfigurar = [&](ComponentesNFe& c) {
        configurar(c);
        c.VORaNFe.SetDANFE(&impressora);
    };
    auto l = navegador();
    const bool enviada = l->enviarCarta(QStringLiteral("CORRIGE O BAIRRO DO DESTINATARIO PARA CENTRO"));
    modulo().aoConfigurar = configurar;
    modulo().VORaNFe().SetDANFE(nullptr);
    ASSERT_TRUE(enviada) << dialogos.mensagens().join(u'|').toStdString();
    EXPECT_EQ(impressora.eventos, 1);
    dialogos.respostas = {QStringLiteral("CLIENTE DESISTIU DA COMPRA")};
    ASSERT_TRUE(l->cancelar()) << dialogos.mensagens().join(u'|').toStdString();

    const QStringList nfeArquivos = arquivos(raizNFe);
    const QString todos = nfeArquivos.join(u'\n');
    const auto em = [&](const QString& pasta, const QString& nome) {
        return std::any_of(nfeArquivos.begin(), nfeArquivos.end(),
                           [&](const QString& a) { return a.startsWith(pasta + u'/') && a.endsWith(nome); });
    };
    EXPECT_TRUE(em(QStringLiteral("Enviadas"), chave + QStringLiteral("-nfe.xml"))) << todos.toStdString();
    EXPECT_TRUE(em(QStringLiteral("CCE"), QStringLiteral("110110") + chave + QStringLiteral("01-procEventoNFe.xml"))) << todos.toStdString();
    EXPECT_TRUE(em(QStringLiteral("Cancelamento"), QStringLiteral("110111") + chave + QStringLiteral("01-procEventoNFe.xml")))
        << todos.toStdString();
    EXPECT_TRUE(arquivos(raizNFCe).isEmpty()) << arquivos(raizNFCe).join(u'\n').toStdString();
    // The cancellation file is the authority's registered event, signed.
    QDirIterator it(raizNFe + QStringLiteral("/Cancelamento"), {QStringLiteral("*-procEventoNFe.xml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    ASSERT_TRUE(it.hasNext());
    QFile f(it.next());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString evento = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(evento.contains(QStringLiteral("<procEventoNFe"))) << evento.left(300).toStdString();
    EXPECT_TRUE(evento.contains(QStringLiteral("<cStat>135</cStat>"))) << evento.toStdString();
    EXPECT_TRUE(evento.contains(QStringLiteral("<Signature"))) << evento.left(300).toStdString();
}

// F9: the dialog filled for the recipient and sent through a loopback SMTP server with the XML
// and the DANFE; Ctrl+E writes the same DANFE once and queues it.
TEST_F(ConsultaNFeSefaz, EmailEWhatsAppComODanfe)
{
    ServidorSmtpTeste servidor {ServidorSmtpTeste::Opcoes {.usuario = "loja@loja.test", .senha = "segredo"}};
    sql("UPDATE VENDAS_PARAMETROS SET EMAILHOST = '127.0.0.1', EMAILPORTA = ?, EMAILUSER = 'Loja@Loja.test', EMAILSENHA = ?, "
        "EMAILSSL = 'N', EMAILTLS = 'N', PATHPDF_NFE = ?",
        {QString::number(servidor.porta()), TDados::Crypt(QStringLiteral("C"), QStringLiteral("segredo")), saida.caminho(QStringLiteral("pdf"))});
    sql("UPDATE EMPRESA SET FANTASIA = 'LOJA UM' WHERE CODIGO = 1");
    sql("UPDATE PESSOA SET WHATSAPP = '(31)99876-5432' WHERE CODIGO = 3");
    ASSERT_EQ(f4(), ResultadoTransmissaoNFe::Autorizada) << ultimo.mensagem.toStdString();
    auto l = navegador();
    bool aberto = false;
    l->abrirEmail = [&](QWidget*, const std::function<void(EmailLogica&)>& preparar) {
        EmailLogica e(dados, dialogos);
        e.definirEnvioNoMesmoThread(true);
        preparar(e);
        aberto = true;
        EXPECT_EQ(e.email, QStringLiteral("compras@supermercado.test"));
        EXPECT_EQ(e.assunto, QStringLiteral("NFE nº1"));
        EXPECT_EQ(e.mensagem, QStringLiteral("SEGUE EM ANEXO XML E DANFE NFE nº1"));
        EXPECT_EQ(e.vTipo, QStringLiteral("NFE"));
        EXPECT_EQ(e.vNome, QStringLiteral("LOJA UM"));
        e.aoMostrar();
        EXPECT_TRUE(e.enviar()) << dialogos.mensagens().join(u'|').toStdString();
    };
    ASSERT_TRUE(l->email()) << dialogos.mensagens().join(u'|').toStdString();
    EXPECT_TRUE(aberto);
    const QList<MensagemSmtp> msgs = servidor.mensagens();
    ASSERT_EQ(msgs.size(), 1);
    const MimeDecodificado lido = decodificarMime(msgs[0].dados);
    EXPECT_EQ(lido.cabecalho(QStringLiteral("Subject")), QStringLiteral("NFE nº1"));
    QStringList nomes;
    for (const auto& a : lido.anexos)
        nomes << a.nome;
    EXPECT_TRUE(nomes.join(u'|').contains(QStringLiteral("-nfe.xml"))) << nomes.join(u'|').toStdString();
    EXPECT_TRUE(nomes.join(u'|').contains(QStringLiteral(".pdf"))) << nomes.join(u'|').toStdString();

    // The DANFE PDF of the NF-e, read by pdftotext: its key is printed.
    const QString pdf = l->pdfDaNota(*l->corrente());
    ASSERT_TRUE(QFileInfo::exists(pdf)) << pdf.toStdString();
    QString texto = textoDoPdf(pdf);
    QString chaveImpressa = nfe("CHAVE");
    EXPECT_TRUE(texto.remove(u' ').contains(chaveImpressa)) << texto.left(400).toStdString();
    dialogos.respostas = {QStringLiteral("31998765432")};
    EXPECT_TRUE(l->whats()) << dialogos.mensagens().join(u'|').toStdString();
    EXPECT_EQ(valor("SELECT ANEXO FROM MENSAGEM_ZAP").toString().trimmed(), pdf);
}

QString saidaDe(const QString& programa, const QStringList& argumentos)
{
    QProcess p;
    p.start(programa, argumentos);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// F12: the period and the open/duplicity/contingency refusal, then the month's cancelled NF-e
// exported (XML and a DANFE stamped as cancelled),
// the archive report, the ZIP holding exactly those XML files, and the e-mail to the accountant.
TEST_F(ConsultaNFeSefaz, FechamentoDoMes)
{
    ServidorSmtpTeste servidor {ServidorSmtpTeste::Opcoes {.usuario = "loja@loja.test", .senha = "segredo"}};
    sql("UPDATE VENDAS_PARAMETROS SET EMAILHOST = '127.0.0.1', EMAILPORTA = ?, EMAILUSER = 'Loja@Loja.test', EMAILSENHA = ?, "
        "EMAILSSL = 'N', EMAILTLS = 'N', PATHPDF_NFE = ?",
        {QString::number(servidor.porta()), TDados::Crypt(QStringLiteral("C"), QStringLiteral("segredo")), saida.caminho(QStringLiteral("pdf"))});
    sql("UPDATE EMPRESA SET EMAIL_CONTADOR = 'Contador@Contab.test' WHERE CODIGO = 1");
    ASSERT_EQ(f4(), ResultadoTransmissaoNFe::Autorizada) << ultimo.mensagem.toStdString();
    const QString chave1 = nfe("CHAVE");
    auto l = navegador();
    FechamentoMesNFe f(dados, dialogos, modulo(), *l);
    f.abrir();
    const QString mes = QDate::currentDate().toString(QStringLiteral("yyyyMM"));
    EXPECT_EQ(f.emailContador, QStringLiteral("Contador@Contab.test"));
    const QString cnpj = valor("SELECT CNPJ FROM EMPRESA WHERE CODIGO = 1").toString().remove(QRegularExpression(QStringLiteral("\\D")));
    EXPECT_TRUE(f.arquivo.endsWith(u'/' + cnpj + u'/' + mes + QStringLiteral(".zip"))) << f.arquivo.toStdString();
    EXPECT_EQ(f.nomeRelatorio(), QStringLiteral("Lista NF-e Ref.") + mes + QStringLiteral(".pdf"));

    // A period across months of two years is refused, as is a month with an NF-e in contingency.
    const QDate de = l->dataInicio(), ate = l->dataFim();
    l->setDatas(QDate(2026, 2, 1), QDate(2027, 1, 31));
    EXPECT_FALSE(f.gerar());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Período Inválido"));
    l->setDatas(de, ate);
    sql("INSERT INTO NFE_MASTER (CODIGO, NUMERO, SERIE, MODELO, FKEMPRESA, SITUACAO, DATA_EMISSAO, TOTAL) VALUES (60, 90, '1', '55', 1, '7', CURRENT_DATE, 0)");
    EXPECT_FALSE(f.gerar());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Existem Notas em ABERTO, CONTINGÊNCIA ou com DUPLICIDADE!\nNão é Possivel Continuar!"));
    // Voided and denied ones do not block.
    sql("UPDATE NFE_MASTER SET SITUACAO = '5' WHERE CODIGO = 60");

    // NF-e 50 cancelled at the authority.
    dialogos.respostas = {QStringLiteral("CLIENTE DESISTIU DA COMPRA")};
    ASSERT_TRUE(l->cancelar()) << dialogos.mensagens().join(u'|').toStdString();
    sql("UPDATE NFE_MASTER SET XML_CANCELAMENTO = NULL WHERE CODIGO = 50");

    ASSERT_TRUE(f.gerar()) << dialogos.mensagens().join(u'|').toStdString();
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Compactação concluída!"));
    ASSERT_EQ(f.xmlsGerados.size(), 1);
    ASSERT_EQ(f.pdfsGerados.size(), 1);
    EXPECT_TRUE(textoDoPdf(f.pdfsGerados[0]).contains(QStringLiteral("CANCELADA")));
    const QString lista = saidaDe(QStringLiteral("unzip"), {QStringLiteral("-l"), f.arquivo});
    EXPECT_TRUE(lista.contains(chave1 + QStringLiteral("-nfe.xml"))) << lista.toStdString();
    EXPECT_TRUE(lista.contains(QStringLiteral("1 file"))) << lista.toStdString();
    const QString relatorio = f.caminhoRelatorio + f.nomeRelatorio();
    ASSERT_TRUE(QFileInfo(relatorio).isFile()) << relatorio.toStdString();
    const QString rel = textoDoPdf(relatorio);
    EXPECT_TRUE(rel.contains(QStringLiteral("RELATÓRIO DE NF-e"))) << rel.toStdString();
    EXPECT_TRUE(rel.contains(QStringLiteral("CANCELADA"))) << rel.toStdString();
    EXPECT_TRUE(rel.contains(QStringLiteral("INUTILIZADA"))) << rel.toStdString();

    // The path field ends in ".ZIP": the ZIP written is found all the same.
    f.arquivo = f.arquivo.left(f.arquivo.size() - 4) + QStringLiteral(".ZIP");
    ASSERT_TRUE(f.enviarEmail()) << dialogos.mensagens().join(u'|').toStdString();
    const QList<MensagemSmtp> msgs = servidor.mensagens();
    ASSERT_EQ(msgs.size(), 1);
    EXPECT_EQ(msgs[0].para, QList<QByteArray> {"contador@contab.test"});
    const MimeDecodificado lido = decodificarMime(msgs[0].dados);
    EXPECT_EQ(lido.cabecalho(QStringLiteral("Subject")), QStringLiteral("XML E DANFE NF-e REF.") + mes);
    QStringList nomes;
    for (const auto& x : lido.anexos)
        nomes << x.nome;
    nomes.sort();
    EXPECT_EQ(nomes, (QStringList {mes + QStringLiteral(".zip"), QStringLiteral("Lista NF-e Ref.") + mes + QStringLiteral(".pdf")}));
    f.emailContador.clear();
    EXPECT_FALSE(f.enviarEmail());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Informe E-mail do Contador!"));
}

} // namespace
