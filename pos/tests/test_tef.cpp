// The card-payment service at F10 on a real database, through a loopback card manager that
// approves, declines, fails and hands back receipt text: what is charged, what is written on the
// payment rows, what is undone, the receipts, the administrative menu, and the managers this
// version refuses by name.
#include "base/errors.h"
#include "base/home.h"
#include "pos/payment/tef.h"
#include "pos/tests/ambiente_pagamento.h"

#include <QFile>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace quorel::teste {
namespace {

using pos::GerenciadorTEF;
using pos::OperacaoTEF;
using pos::PagamentoLogica;
using pos::TFrmTEF;

// What the loopback manager answers, and what it was asked; kept by the test across the
// managers the service creates for each cycle.
struct LacoTEF {
    QString roteiro; // one letter per card operation: A approves, R declines, F fails
    QList<OperacaoTEF> operacoes;
    QStringList pendentes; // receipts of the transactions not yet confirmed
    int cancelamentos = 0;
    int inicializacoes = 0;
    int administrativos = 0;
    bool falhaImpressao = false;
    bool falhaAdministrativo = false;
    int nsu = 5000;
};

class GerenciadorLaco : public GerenciadorTEF {
public:
    explicit GerenciadorLaco(LacoTEF& e)
        : m(e)
    {
    }
    void inicializar(const pos::ConfiguracaoTEF&) override { ++m.inicializacoes; }
    bool executar(const OperacaoTEF& op) override
    {
        m.operacoes << op;
        const QChar r = m.roteiro.isEmpty() ? QLatin1Char('A') : m.roteiro.front();
        if (!m.roteiro.isEmpty())
            m.roteiro.remove(0, 1);
        if (r == QLatin1Char('F'))
            throw Erro(QStringLiteral("Gerenciador não respondeu."));
        if (r == QLatin1Char('R'))
            return false;
        ++m.nsu;
        m.pendentes << QStringLiteral("COMPROVANTE NSU %1 VALOR %2").arg(m.nsu).arg(op.valor.toStringBR(2));
        return true;
    }
    pos::RespostaTEF ultimaResposta() const override
    {
        return {QString::number(m.nsu), QStringLiteral("REDE LACO"), QStringLiteral("01.425.787/0001-04")};
    }
    void cancelarPendentes() override
    {
        ++m.cancelamentos;
        m.pendentes.clear();
    }
    QStringList imprimirPendentes(bool) override
    {
        if (m.falhaImpressao)
            throw Erro(QStringLiteral("Impressora do comprovante sem papel."));
        return std::exchange(m.pendentes, {});
    }
    QString solicitarCPF(const QString&) override { return QStringLiteral("52998224725"); }
    void administrativo() override
    {
        ++m.administrativos;
        if (m.falhaAdministrativo)
            throw Erro(QStringLiteral("Operação administrativa recusada."));
    }

private:
    LacoTEF& m;
};

class Tef : public AmbientePagamento {
protected:
    LacoTEF laco;
    int transmissoes = 0;
    const QString bobina = QStringLiteral("/tmp/quorel_tef_bobina_%1.txt").arg(QCoreApplication::applicationPid());

    void TearDown() override { QFile::remove(bobina); }

    void SetUp() override
    {
        AmbientePagamento::SetUp();
        // The roll printer's port is a file (the printer opens its port lower-cased).
        QFile f(bobina);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        sql("UPDATE VENDAS_TERMINAIS SET IMPRIME = 'N', FLAG = NULL, EXIBE_F4 = 'S', USA_TEF = 'S', TEF_GERENCIADOR = 4, COLUNAS = 48, "
            "TIPOIMPRESSORA = '2', PORTA = ?",
            {bobina});
        sql("UPDATE FORMA_PAGAMENTO SET USA_TEF = 'S' WHERE CODIGO = 2");
        sql("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO, GERACR, ATIVO, PARCELAS, INTERVALO, DIAS, TAXA, FKCONTADESTINO, USA_TEF) "
            "VALUES (6, 'DEBITO', 'E', 'R', 'S', 1, 30, 1, 0, 10, 'S')");
        sql("UPDATE EMPRESA SET ID_CAIXA_GERAL = 10 WHERE CODIGO = 1");
        dados.eSupervisor = true;
        TFrmTEF::global(dados).criarGerenciador = [this](int) { return std::make_unique<GerenciadorLaco>(laco); };
    }
    std::unique_ptr<PagamentoLogica> pagamento(int v)
    {
        auto p = std::make_unique<PagamentoLogica>(dados, dialogos);
        // The fiscal step as it ends when the authority answers: the sale finished.
        p->emissaoFiscal = [this, q = p.get()](const QString&) {
            ++transmissoes;
            q->vFinalizou = true;
            return true;
        };
        EXPECT_TRUE(p->abrir(v));
        return p;
    }
    // FEZ_TEF|INDICE|NSU|REDE|REDECNPJ of the rows of a method.
    QString linha(int v, int forma)
    {
        return texto("SELECT COALESCE(FEZ_TEF, '-') || '|' || COALESCE(INDICE, '') || '|' || COALESCE(NSU, '') || '|' || COALESCE(REDE, '') "
                     "|| '|' || COALESCE(REDECNPJ, '') FROM VENDAS_FPG WHERE VENDAS_MASTER = ? AND ID_FORMA = ?",
                     {v, forma});
    }
    static QString arquivo(const QString& caminho)
    {
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
};

TEST_F(Tef, CreditoEDebitoCobradosComoTresEQuatro)
{
    sql("UPDATE EMPRESA SET TRANSMITIR_CARTAO_AUTO = 'S' WHERE CODIGO = 1");
    auto p = pagamento(venda);
    pagar(*p, {{2, "35.00"}, {6, "25.00"}});
    ASSERT_TRUE(p->btnConcluirClick()) << dialogos.mensagens().join(u'|').toStdString();
    EXPECT_TRUE(dialogos.mensagens().isEmpty()) << dialogos.mensagens().join(u'|').toStdString();
    ASSERT_EQ(laco.operacoes.size(), 2);
    EXPECT_EQ(laco.operacoes[0].valor, c("35.00"));
    EXPECT_EQ(laco.operacoes[1].valor, c("25.00"));
    EXPECT_EQ(linha(venda, 2), u"S|03|5001|REDE LACO|01.425.787/0001-04");
    EXPECT_EQ(linha(venda, 6), u"S|04|5002|REDE LACO|01.425.787/0001-04");
    // Charged in full: transmitted once (not again by the automatic transmission) and finished.
    EXPECT_EQ(transmissoes, 1);
    TFrmTEF& tef = TFrmTEF::global(dados);
    EXPECT_EQ(tef.etapa(), TFrmTEF::Finalizada);
    EXPECT_EQ(tef.FVenda.FNUMERACAO, venda);
    EXPECT_EQ(tef.FVenda.FVALORPAGO, c("60.00"));
    EXPECT_EQ(tef.FVenda.FCOLUNAS, 48);
    ASSERT_EQ(tef.FItens.size(), 1);
    EXPECT_EQ(tef.FItens[0].DESCRICAOPAGAMENTO, u"CARTÃO DE DÉBITO");
    EXPECT_TRUE(tef.pendentes().isEmpty());
    EXPECT_EQ(laco.cancelamentos, 0);
    // The receipts: in "tef.txt" of the installation folder, and on the roll printer.
    const QString recibo = arquivo(Home::caminho(QStringLiteral("tef.txt")));
    EXPECT_TRUE(recibo.contains(u"COMPROVANTE NSU 5001 VALOR 35,00\r\n")) << recibo.toStdString();
    EXPECT_TRUE(recibo.contains(u"COMPROVANTE NSU 5002 VALOR 25,00"));
    EXPECT_TRUE(arquivo(bobina).contains(u"COMPROVANTE NSU 5002 VALOR 25,00"));
}

// Every card row approved before (an earlier F10 charged them): nothing is charged, nothing is
// said, and the closing goes on to its automatic transmission.
TEST_F(Tef, TodasAprovadasAntesSegueParaOFechamento)
{
    sql("UPDATE EMPRESA SET TRANSMITIR_CARTAO_AUTO = 'S' WHERE CODIGO = 1");
    auto p = pagamento(venda);
    pagar(*p, {{2, "35.00"}, {6, "25.00"}});
    sql("UPDATE VENDAS_FPG SET FEZ_TEF = 'S', INDICE = '03', NSU = '777' WHERE VENDAS_MASTER = ? AND ID_FORMA IN (2, 6)", {venda});
    ASSERT_TRUE(p->btnConcluirClick());
    EXPECT_TRUE(laco.operacoes.isEmpty());
    EXPECT_TRUE(dialogos.mensagens().isEmpty()) << dialogos.mensagens().join(u'|').toStdString();
    EXPECT_EQ(transmissoes, 1);
    EXPECT_TRUE(p->vFinalizou);
    EXPECT_EQ(linha(venda, 2), u"S|03|777||");
}

TEST_F(Tef, LinhaAprovadaAntesNaoECobradaDeNovo)
{
    auto p = pagamento(venda);
    pagar(*p, {{2, "35.00"}, {6, "25.00"}});
    sql("UPDATE VENDAS_FPG SET FEZ_TEF = 'S', INDICE = '03', NSU = '777' WHERE VENDAS_MASTER = ? AND ID_FORMA = 2", {venda});
    ASSERT_TRUE(p->btnConcluirClick());
    ASSERT_EQ(laco.operacoes.size(), 1);
    EXPECT_EQ(laco.operacoes[0].valor, c("25.00"));
    EXPECT_EQ(linha(venda, 2), u"S|03|777||");
    EXPECT_EQ(linha(venda, 6), u"S|04|5001|REDE LACO|01.425.787/0001-04");
    EXPECT_EQ(transmissoes, 1);
}

// What goes wrong at the cards: F10 stops, the sale is not transmitted, and every row reads
// unpaid, the cards approved in the same attempt undone at the manager.
TEST_F(Tef, RecusaOuFalhaDeixaAsLinhasSemPagamento)
{
    struct {
        const char* roteiro;
        int operacoes;
        int cancelamentos;
        QStringList mensagens;
        const char* nota;
    } casos[] = {
        {"R", 1, 1, {}, "the first card declined"},
        {"AR", 2, 1, {}, "the second card declined after the first was approved"},
        {"AF", 2, 1, {QStringLiteral("Gerenciador não respondeu.")}, "the manager failed at the second card"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nota);
        const int v = novaVenda({"60.00"});
        laco = LacoTEF();
        laco.roteiro = QString::fromLatin1(caso.roteiro);
        transmissoes = 0;
        dialogos.registros.clear();
        auto p = pagamento(v);
        pagar(*p, {{2, "35.00"}, {6, "25.00"}});
        EXPECT_TRUE(p->btnConcluirClick()); // the closing page stays, nothing closed
        EXPECT_EQ(laco.operacoes.size(), caso.operacoes);
        EXPECT_EQ(laco.cancelamentos, caso.cancelamentos);
        EXPECT_TRUE(laco.pendentes.isEmpty());
        EXPECT_EQ(dialogos.mensagens(), caso.mensagens);
        EXPECT_EQ(linha(v, 2), u"N||||");
        EXPECT_EQ(linha(v, 6), u"N||||");
        EXPECT_EQ(transmissoes, 0);
        EXPECT_FALSE(p->vFinalizou);
        EXPECT_EQ(texto("SELECT SITUACAO FROM VENDAS_MASTER WHERE CODIGO = ?", {v}), u"X");
        EXPECT_EQ(TFrmTEF::global(dados).etapa(), TFrmTEF::Cancelada);
        EXPECT_TRUE(TFrmTEF::global(dados).mLog.contains(u"- CancelarVenda"));
    }
}

TEST_F(Tef, ComprovanteQueNaoImprimeCancelaAsPendentes)
{
    laco.falhaImpressao = true;
    auto p = pagamento(venda);
    pagar(*p, {{2, "60.00"}});
    EXPECT_TRUE(p->btnConcluirClick());
    EXPECT_EQ(dialogos.mensagens(), QStringList {"Impressora do comprovante sem papel."});
    EXPECT_EQ(laco.cancelamentos, 1);
    EXPECT_EQ(linha(venda, 2), u"N||||");
}

TEST_F(Tef, GerenciadorNaoSuportadoNadaECobrado)
{
    TFrmTEF::global(dados).criarGerenciador = nullptr; // this version's own: no manager spoken to
    struct {
        int numero;
        const char* mensagem;
    } casos[] = {
        {17, "TEF: gerenciador PayGo não suportado nesta versão."},
        {4, "TEF: gerenciador CliSiTef não suportado nesta versão."},
        {1, "TEF: gerenciador TefDial não suportado nesta versão."},
        {0, "TEF: nenhum gerenciador informado no cadastro do terminal."},
    };
    for (const auto& caso : casos) {
        sql("UPDATE VENDAS_TERMINAIS SET TEF_GERENCIADOR = ?", {caso.numero});
        dialogos.registros.clear();
        auto p = pagamento(venda);
        pagar(*p, {{2, "60.00"}});
        EXPECT_TRUE(p->btnConcluirClick());
        EXPECT_EQ(dialogos.mensagens(), QStringList {QString::fromUtf8(caso.mensagem)});
        EXPECT_EQ(linha(venda, 2), u"N||||");
        EXPECT_EQ(transmissoes, 0);
        p->fechar();
    }
}

TEST_F(Tef, AdministrativoTerminaNaEtapaSeis)
{
    TFrmTEF& tef = TFrmTEF::global(dados);
    tef.Administrativo();
    EXPECT_EQ(laco.administrativos, 1);
    EXPECT_EQ(tef.etapa(), TFrmTEF::Finalizada);
    EXPECT_TRUE(dialogos.mensagens().isEmpty());
    laco.falhaAdministrativo = true;
    tef.Administrativo();
    EXPECT_EQ(tef.etapa(), TFrmTEF::Finalizada);
    EXPECT_EQ(dialogos.mensagens(), QStringList {"Operação administrativa recusada."});
    EXPECT_EQ(tef.mLog.count(u"- btAdministrativoClick"), 2);
    EXPECT_EQ(tef.SolicitaCPF(), u"52998224725");
}

} // namespace
} // namespace quorel::teste
