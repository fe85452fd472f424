// The sale's NFC-e from F4 to the receipt bytes: a paid sale of ten items copied into the fiscal
// records, the document filled, signed and checked against the schema, stored, sent to the
// tax-authority simulator of the shared tools on loopback, the answer recorded with the sale's
// closing, and the receipt written to the terminal's printer (a file). Embedded engine with
// forced writes on, as a shop's database commits.
//   BM_F4AteOsBytesDoRecibo   the whole F4, wall time (target: under 50 ms)
//   BM_NossoTrabalho          the same steps without the network: copy, fill, sign, record,
//                             receipt (target: under 5 ms)
#include "app/dados.h"
#include "app/dialogos.h"
#include "app/estoque.h"
#include "fiscal/issuing/dmnfe.h"
#include "fiscal/issuing/preenchimento_nfce.h"
#include "fiscal/issuing/retorno_nfce.h"
#include "fiscal/nfe/componente_nfe.h"
#include "pos/emissao_nfce.h"
#include "pos/nfce_copia.h"
#include "pos/pagamento.h"
#include "testsupport/simulador_sefaz.h"
#include "testsupport/testdatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <cstdio>
#include <QFile>
#include <QProcess>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>
#include "fiscal/issuing/registros_nfce.h"
#include <QRegularExpression>
#include <benchmark/benchmark.h>
#include <memory>

using namespace quorel;

namespace {

const QString kCNPJ = QStringLiteral("06157250000116");
const QString kCSC = QStringLiteral("A1B2C3D4E5F60718293A4B5C6D7E8F901234");

QString compartilhado(const QString& relativo)
{
    return qEnvironmentVariable("QUOREL_SHARED", QStringLiteral(QUOREL_SOURCE_DIR "/../shared")) + u'/' + relativo;
}

struct Ambiente {
    teste::BancoTeste banco;
    DialogosRoteiro dialogos;
    TDados dados { dialogos };
    std::unique_ptr<TDMEstoque> estoque;
    teste::SimuladorSefaz sim { kCNPJ, { QStringLiteral("--csc"), kCNPJ + QStringLiteral(":1:") + kCSC } };
    QString pasta = QDir::tempPath().toLower() + QStringLiteral("/quorel-bench-nfce-%1").arg(QCoreApplication::applicationPid());
    bool pronto = false;
    QString erro;

    void sql(const QString& texto, const QVariantList& p = {}) { dados.Conexao.executar(texto, p); }

    Ambiente()
    {
        QDir().mkpath(pasta);
        banco.conexao().fechar();
        // QUOREL_BENCH_SEM_SYNC=1 leaves forced writes off: what remains is our own work.
        if (!teste::BancoTeste::noServidor() && qEnvironmentVariable("QUOREL_BENCH_SEM_SYNC") != QLatin1String("1"))
            QProcess::execute(QStringLiteral("gfix"), { QStringLiteral("-write"), QStringLiteral("sync"), QStringLiteral("-user"),
                                                        banco.config().usuario, banco.config().caminho });
        if (!sim.iniciar(&erro))
            return;
        dados.conectar(banco.config());
        dados.idEmpresa = 1;
        dados.idUsuario = 7;
        dados.nometerminal = QStringLiteral("CAIXA01");
        dados.FTIpoPDV = QStringLiteral("PDV");
        dados.TerminalCaixa = true;
        dados.eSupervisor = true;
        dados.tela = QStringLiteral("PDV");
        dados.idCaixa = 3;
        dados.Lote = 1;
        QFile pfx(sim.pfx());
        pfx.open(QIODevice::ReadOnly);
        Transacao t(dados.Conexao);
        sql(QStringLiteral("INSERT INTO EMPRESA (CODIGO, CNPJ, IE, RAZAO, FANTASIA, FONE, CEP, ENDERECO, NUMERO, BAIRRO, CIDADE, ID_CIDADE, "
                           "UF, ID_UF, CRT, INFORMAR_GTIN, RESPONSAVEL_TECNICO, EXIBE_ESTOQUE_FISCAL, CAIXA_RAPIDO, ID_CAIXA_GERAL) VALUES "
                           "(1, '06.157.250/0001-16', '062.307.904/0081', 'MERCEARIA SAO JOAO LTDA', 'MERCEARIA', '(31) 3333-4444', "
                           "'30130000', 'RUA DAS FLORES', '100', 'CENTRO', 'BELO HORIZONTE', 3106200, 'MG', 31, 3, 'N', 'N', 'S', 'S', 10)"));
        sql(QStringLiteral("INSERT INTO VENDAS_PARAMETROS (EMPRESA, CLIENTE_PADRAO, VENDEDOR_PADRAO, AMBIENTE, TIPO_EMISSAO, CRYPTLIB, HTTPLIB, "
                           "XMLSIGN, SSL_TIPO, VERSAONFE, VERSAOQRCODE, VERSAODF, IDTOKEN, TOKEN, UF, FORMATOALERTA, AGUARDAR, TENTATIVAS, "
                           "INTERVALO, TIPO_APLICATIVO, CERTFICADO_DADOS_PFX, SENHACERTIFICADO, PATHSCHEMAS_NFE, PATHSALVARNFE, "
                           "PATHENVIADA_NFE) VALUES (1, 1, 2, 1, 4, '3', '2', '4', 5, 3, 2, 3, '1', ?, 'MG', '%MSG%', 0, 3, 1, 'N', ?, ?, ?, ?, ?)"),
            { TDados::Crypt(QStringLiteral("C"), kCSC), pfx.readAll(), TDados::Crypt(QStringLiteral("C"), teste::SimuladorSefaz::senha()),
              compartilhado(QStringLiteral("fixtures/schemas/nfe")), QString(pasta + QStringLiteral("/xml")),
              QString(pasta + QStringLiteral("/enviadas")) });
        sql(QStringLiteral("INSERT INTO VENDAS_TERMINAIS (NOME, EH_CAIXA, PDV, SERIE, TIPOIMPRESSORA, MODELO, PORTA, PAGINA_CODIGO, COLUNAS, "
                           "IMPRIME, USAGAVETA, NUMERACAO_INICIAL, USAR_NUMERO_INICIAL, EXIBE_F4, USA_TEF) VALUES ('CAIXA01', 'S', 'S', '1', "
                           "'2', 'EPSON', ?, 'pc850', 48, 'N', 'N', 1, 'N', 'S', 'N')"),
            { QString(QStringLiteral("file:") + pasta + QStringLiteral("/impressora.prn")) });
        sql(QStringLiteral("INSERT INTO USUARIOS (CODIGO, LOGIN, ATIVO) VALUES (7, 'MARIA', 'S')"));
        sql(QStringLiteral("INSERT INTO VENDEDORES (CODIGO, NOME) VALUES (2, 'BALCAO')"));
        sql(QStringLiteral("INSERT INTO CONTAS (CODIGO, DESCRICAO, TIPO, ATIVO, SITUACAO, LOTE, EMPRESA) VALUES (3, 'CAIXA 01', 'S', 'S', 'A', 1, 1)"));
        sql(QStringLiteral("INSERT INTO CONTAS (CODIGO, DESCRICAO, TIPO, ATIVO, EMPRESA) VALUES (10, 'CAIXA GERAL', 'C', 'S', 1)"));
        sql(QStringLiteral("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO, GERACR, ATIVO) VALUES (1, 'DINHEIRO', 'D', 'X', 'S')"));
        sql(QStringLiteral("INSERT INTO PESSOA (CODIGO, RAZAO, CLI, ATIVO, EMPRESA) VALUES (1, 'CONSUMIDOR FINAL', 'S', 'S', 1)"));
        sql(QStringLiteral("INSERT INTO IBPT (CODIGO, NACIONALFEDERAL, IMPORTADOSFEDERAL, ESTADUAL, MUNICIPAL) VALUES ('10063021', '4,20', '13.45', '18', '0')"));
        for (int p = 1; p <= 10; ++p)
            sql(QStringLiteral("INSERT INTO PRODUTO (CODIGO, DESCRICAO, QTD_ATUAL, QTD_FISCAL, SERVICO, EMPRESA, NCM, CFOP, CSTICMS, CSOSN, CSTS, "
                               "ALIQ_ICM, ALIQ_PIS, ALIQ_COF, UNIDADE, CODBARRA, TIPO) VALUES (?, ?, 1000000, 1000000, 'N', 1, '10063021', "
                               "'5102', '000', '102', '01', 18, 1.65, 7.6, 'UN', 'SEM GTIN', '00-MERCADORIA PARA REVENDA')"),
                { p, QStringLiteral("PRODUTO %1").arg(p) });
        t.commit();
        estoque = std::make_unique<TDMEstoque>(dados);
        issuing::TdmNFe& m = issuing::TdmNFe::global(dados);
        m.aoConfigurar = [this](issuing::ComponentesNFe& c) {
            TWebServicesConf& ws = c.VORaNFe.Configuracoes().WebServices();
            ws.Params.clear();
            ws.LerParams();
            static const QRegularExpression host(QStringLiteral("=https://[^/\\s]+/"));
            for (QString& linha : ws.Params)
                linha.replace(host, QStringLiteral("=") + sim.url() + u'/');
            c.VORaNFe.LerParamsIni(false);
            ws.setTimeOut(10000);
            c.VORaNFe.SSL().ArquivoCertificadosCA = sim.ca();
        };
        pronto = true;
    }
    ~Ambiente()
    {
        issuing::TdmNFe::global(dados).aoConfigurar = nullptr;
        issuing::TdmNFe::global(dados).VORaPosPrinter1().Desativar();
        QDir(pasta).removeRecursively();
    }

    // A sale of ten items, paid in cash, at its closing page.
    std::unique_ptr<pos::PagamentoLogica> vendaPaga()
    {
        const int v = dados.Numerador(QStringLiteral("VENDAS_MASTER"));
        {
            Transacao t(dados.Conexao);
            sql(QStringLiteral("INSERT INTO VENDAS_MASTER (CODIGO, DATA_EMISSAO, ID_CLIENTE, NOME, FK_USUARIO, FK_CAIXA, FK_VENDEDOR, SUBTOTAL, "
                               "DESCONTO, ACRESCIMO, PERCENTUAL, PERCENTUAL_ACRESCIMO, TOTAL, SITUACAO, FKEMPRESA, TIPO, LOTE, TELA, TROCO, "
                               "DINHEIRO, TOTAL_TROCA) VALUES (?, CURRENT_DATE, 1, 'CONSUMIDOR FINAL', 7, 3, 2, 109.50, 0, 0, 0, 0, 109.50, "
                               "'X', 1, 'V', 1, 'PDV', 0, 0, 0)"),
                { v });
            for (int i = 1; i <= 10; ++i)
                sql(QStringLiteral("INSERT INTO VENDAS_DETALHE (CODIGO, FKVENDA, ITEM, ID_PRODUTO, QTD, PRECO, VALOR_ITEM, VDESCONTO, ACRESCIMO, TOTAL) "
                                   "VALUES (?, ?, ?, ?, 1, ?, ?, 0, 0, ?)"),
                    { dados.Numerador(QStringLiteral("VENDAS_DETALHE")), v, i, i, QString::number(5.50 + i, 'f', 2),
                      QString::number(5.50 + i, 'f', 2), QString::number(5.50 + i, 'f', 2) });
            t.commit();
        }
        auto p = std::make_unique<pos::PagamentoLogica>(dados, dialogos);
        p->abrir(v);
        for (int i = 0; i < p->linhas().size(); ++i)
            p->definirValor(i, p->linhas()[i].forma == 1 ? p->venda().total : Currency());
        p->btnConcluirClick();
        return p;
    }
};

Ambiente& ambiente()
{
    static Ambiente a;
    return a;
}

void BM_F4AteOsBytesDoRecibo(benchmark::State& state)
{
    Ambiente& a = ambiente();
    if (!a.pronto) {
        state.SkipWithError(("simulador: " + a.erro.toStdString()).c_str());
        return;
    }
    int falhas = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto p = a.vendaPaga();
        a.dialogos.registros.clear();
        state.ResumeTiming();
        p->btnTransmitirClick();
        state.PauseTiming();
        falhas += p->vFinalizou ? 0 : 1;
        state.ResumeTiming();
    }
    {
        double soma = 0; int n = 0;
        for (const auto& e : a.sim.log()) { const auto o = e.toObject(); if (o.value(QStringLiteral("service")).toString() == QLatin1String("NFeAutorizacao4")) { soma += o.value(QStringLiteral("ms")).toDouble(); ++n; } }
        std::fprintf(stderr, "simulador: %d autorizações, %.1f ms em média no simulador\n", n, n ? soma / n : 0.0);
    }
    if (falhas)
        state.SkipWithError(("F4 não finalizou: " + a.dialogos.mensagens().join(u'\n').toStdString()).c_str());
}
BENCHMARK(BM_F4AteOsBytesDoRecibo)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(60);

void BM_NossoTrabalho(benchmark::State& state)
{
    Ambiente& a = ambiente();
    if (!a.pronto) {
        state.SkipWithError(("simulador: " + a.erro.toStdString()).c_str());
        return;
    }
    issuing::TdmNFe& m = issuing::TdmNFe::global(a.dados);
    m.ConfiguraNFCe();
    for (auto _ : state) {
        state.PauseTiming();
        auto p = a.vendaPaga();
        const int venda = p->venda().codigo;
        state.ResumeTiming();
        // Copy, fill, sign and check, store the document; record the answer with the sale's
        // closing; the receipt's bytes.
        const int mestre = pos::CopiaNFCe(a.dados).ImportaPedido(venda);
        m.VORaNFe().NotasFiscais().Clear();
        Transacao t(a.dados.Conexao);
        NotaFiscal& nota = issuing::GerarNFCe(a.dados, m.componentes(), issuing::emissaoDaVenda(a.dados, venda));
        nota.Assinar();
        nota.Validar();
        a.dados.Conexao.executar(QStringLiteral("UPDATE NFCE_MASTER SET CHAVE = ?, XML = ? WHERE CODIGO = ?"),
                                 { nota.NumID(), nota.XMLAssinado(), mestre });
        t.commit();
        issuing::RespostaNFCe r;
        r.desfecho = issuing::DesfechoNFCe::Autorizada;
        r.chave = nota.NumID();
        r.protocolo = QStringLiteral("131260000000001");
        r.xml = nota.XMLAssinado();
        a.dados.Conexao.emTransacao([&] {
            issuing::RegistrarRespostaNFCe(a.dados, mestre, r);
            p->FechaVenda(QStringLiteral("S"), 1);
        });
        m.ImprimirDocumentos();
    }
}
BENCHMARK(BM_NossoTrabalho)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(60);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
