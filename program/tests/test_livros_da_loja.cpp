// The books agree with the goods and the money, whatever the shop did in whatever order: from a
// seeded random sequence of what moves stock or money, run through the program's own logic
// classes on a real database (counter sales with NFC-e, normal and in contingency, the
// contingency sent later, NFC-e cancelled with their sales; NF-e saved, authorised, in
// contingency, refused, answered as a duplicate and cancelled; purchases typed, imported one by
// one and in batch, reopened, cancelled and returned; sale returns; sales cancelled; service
// orders opened, closed and cancelled; stock adjustments; money put into an account by hand and
// transfers between accounts; receivables settled), after every few steps:
//   - the database holds what the test's own model says each operation must have moved: every
//     product's real and fiscal balance, every account's cash book, the open drawer session, what
//     the customer owes and what the shop owes its supplier. The model is worked out here from
//     each operation as the test ran it (the goods and quantities it typed, the prices it set,
//     whether the authority took the document), never from the program's stock or cash tables: a
//     wrong rule in the program's own list of stock sources shows here even where the engine, the
//     rebuild and the history, which read that same list, agree;
//   - the real and the fiscal balance rebuilds change nothing;
//   - each product's movement history sums to its real balance;
//   - each money account's balance, as the cash book shows it, is the sum of its rows, and no
//     row is left of a document that was cancelled.
// After the drawn steps, every kind of operation the run has not done yet is done (what it needs
// first, such as a sale to cancel or money to transfer, done before it), and the run asserts that
// each kind happened at least once.
// A failure names the seed and the steps; QUOREL_LIVROS_SEMENTES=<seed>[,<seed>...] runs those
// seeds again, QUOREL_LIVROS_RODADAS=<n> runs n seeds more than the usual few and
// QUOREL_LIVROS_MOSTRAR=1 prints the steps taken.
#include "app/data/dados.h"
#include "app/data/estoque.h"
#include "db/dataset.h"
#include "fiscal/core/tables/chave.h"
#include "finance/payables/transferencia.h"
#include "finance/receivables/baixa_receber.h"
#include "issuing/dmnfe.h"
#include "issuing/nfce/acoes_nfce.h"
#include "issuing/nfce/nfce_tela.h"
#include "desks/nfe/editor_nfe.h"
#include "desks/nfe/importacao_lote.h"
#include "desks/nfe/nfe_consulta.h"
#include "desks/nfe/nfe_entrada.h"
#include "desks/nfe/tests/nfe_fornecedor_assinada.h"
#include "desks/nfe/transmissao_nfe.h"
#include "issuing/retorno_nfce.h"
#include "people/ordem_servico.h"
#include "pos/cash/caixa_livro.h"
#include "pos/cash/lancamento_caixa.h"
#include "pos/payment/pagamento.h"
#include "pos/payment/parcelas.h"
#include "pos/sale/itens.h"
#include "pos/sale/pdv.h"
#include "pos/tests/ambiente_nfce.h"
#include "sales/devolucao.h"
#include "sales/pedidos_venda.h"
#include "stock/acerta.h"
#include "stock/manutencao.h"
#include "stock/purchases/compra.h"
#include "stock/purchases/devolucao_compra.h"
#include "stock/purchases/lista_compras.h"
#include "stock/purchases/parcelas_compra.h"
#include "stock/saldos.h"
#include "testsupport/juizes.h"

#include <QFile>
#include <QMap>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>

namespace quorel::teste {
namespace {

// The goods: 1 to 3 sold by the unit, 4 a kit of one 1 and two 2, 5 a service.
constexpr int kKitLivros = 4, kServicoLivros = 5;
constexpr int kFornecedorLivros = 40, kDestinatarioLivros = 41, kClienteLivros = 20;
constexpr int kContaGeral = 10, kContaBanco = 11;

// The kinds of operation, each counted when it took effect.
enum class Operacao {
    Lancamento,
    Ajuste,
    Venda,
    VendaCrediario,
    VendaContingencia,
    VendaSemNFCe,
    ContingenciaEnviada,
    NFCeCancelada,
    VendaCancelada,
    DevolucaoVenda,
    NFeAutorizada,
    NFeContingencia,
    NFeRecusada,
    NFeDuplicidade,
    NFeReenviada,
    NFeCancelada,
    CompraDigitada,
    CompraXml,
    CompraLote,
    CompraReaberta,
    CompraCancelada,
    DevolucaoCompra,
    OS,
    OSCancelada,
    Transferencia,
    Recebimento,
    Quantas
};
constexpr const char* kNomesOperacao[] = {
    "lançamento numa conta",
    "ajuste de estoque",
    "venda com NFC-e",
    "venda no crediário",
    "venda em contingência",
    "venda sem NFC-e",
    "NFC-e de contingência enviada",
    "NFC-e cancelada",
    "venda cancelada na lista",
    "devolução de venda",
    "NF-e autorizada",
    "NF-e em contingência",
    "NF-e recusada",
    "NF-e respondida como duplicidade",
    "NF-e enviada de novo",
    "NF-e cancelada",
    "compra digitada",
    "compra do XML",
    "compra em lote",
    "compra reaberta",
    "compra cancelada",
    "devolução de compra",
    "OS",
    "OS cancelada",
    "transferência",
    "recebimento de conta a receber",
};
static_assert(std::size(kNomesOperacao) == std::size_t(Operacao::Quantas));

// Every product is sold at 10,00 and bought at 4,00; the kit holds one 1 and two 2.
constexpr int kPrecoLivros = 10, kCustoLivros = 4;
const QList<std::pair<int, int>> kComposicaoKit {{1, 1}, {2, 2}};

struct ItemModelo {
    int produto = 0, qtd = 0;
};

Currency valorDosItens(const QList<ItemModelo>& itens, int preco)
{
    int s = 0;
    for (const ItemModelo& i : itens)
        s += i.qtd * preco;
    return Currency::fromInt(s);
}

// What the operations must have moved, as the test works it out from each one it ran.
struct ModeloLoja {
    QMap<int, int> real, fiscal; // by product
    QMap<int, Currency> contas; // the cash book, by account
    Currency gaveta; // the open drawer session's rows
    Currency receber, pagar; // what the customer owes, what the shop owes the supplier

    // A real move of `qtd` (signed); a kit's components move with it where `comKit`.
    void moverReal(int produto, int qtd, bool comKit)
    {
        real[produto] += qtd;
        if (comKit && produto == kKitLivros)
            for (const auto& [componente, n] : kComposicaoKit)
                real[componente] += qtd * n;
    }
    void moverReal(const QList<ItemModelo>& itens, int sinal, bool comKit)
    {
        for (const ItemModelo& i : itens)
            moverReal(i.produto, sinal * i.qtd, comKit);
    }
    void moverFiscal(const QList<ItemModelo>& itens, int sinal)
    {
        for (const ItemModelo& i : itens)
            fiscal[i.produto] += sinal * i.qtd;
    }
};

QString barrasLivros(int produto)
{
    return QStringLiteral("78910000000%1").arg(produto);
}

QList<quint32> sementesLivros()
{
    QList<quint32> r;
    for (const QString& s : qEnvironmentVariable("QUOREL_LIVROS_SEMENTES").split(u',', Qt::SkipEmptyParts))
        r << s.trimmed().toUInt();
    if (!r.isEmpty())
        return r;
    // 1000 sends an NF-e left in contingency later, once the authority answers.
    r = {20240611u, 7u, 1913u, 424242u, 1000u};
    const int mais = qEnvironmentVariableIntValue("QUOREL_LIVROS_RODADAS");
    for (int i = 0; i < mais; ++i)
        r << 2000u + static_cast<quint32>(i);
    return r;
}

class LivrosDaLoja : public AmbienteNFCe, public ::testing::WithParamInterface<quint32> {
protected:
    QRandomGenerator g;
    QStringList passos;
    QTemporaryDir pastaXml;
    int notasFornecedor = 0;

    // The model and the documents it remembers, as the test made them.
    ModeloLoja modelo;
    struct VendaModelo {
        QList<ItemModelo> itens;
        bool crediario = false;
        Currency total() const { return valorDosItens(itens, kPrecoLivros); }
    };
    QMap<int, VendaModelo> vendasModelo;
    QMap<int, QList<ItemModelo>> nfesModelo;
    struct CompraModelo {
        QList<ItemModelo> itens;
        bool fiscal = false;
        Currency total, entrada;
    };
    QMap<int, CompraModelo> comprasModelo;
    struct OSModelo {
        QList<ItemModelo> pecas;
        Currency adiantamento;
    };
    QMap<int, OSModelo> osModelo;
    int feitas[std::size_t(Operacao::Quantas)] = {};
    void feita(Operacao o) { ++feitas[std::size_t(o)]; }
    int vezes(Operacao o) const { return feitas[std::size_t(o)]; }

    void SetUp() override
    {
        AmbienteNFCe::SetUp();
        if (HasFatalFailure())
            return;
        if (!iniciarSimulador())
            QUOREL_JUIZ_AUSENTE() << "simulador da SEFAZ indisponível";
        g.seed(GetParam());
        montarLoja();
        // The opening stock is the model's starting point, not a drawn operation.
        std::fill(std::begin(feitas), std::end(feitas), 0);
        // What the fixture left in the accounts and the drawer is where the model starts.
        for (int conta : codigos("SELECT CODIGO FROM CONTAS WHERE EMPRESA = 1 ORDER BY CODIGO"))
            modelo.contas[conta] = somaDoCaixa(conta);
        modelo.gaveta = somaDaGaveta();
    }

    // What the shop needs besides the counter of the fixture: NF-e issuing, a supplier, a
    // recipient, a bank account, the goods at zero (every balance comes from documents).
    void montarLoja()
    {
        // The fixture's sale was written straight into the tables: not a shop's document.
        sql("DELETE FROM VENDAS_DETALHE WHERE FKVENDA = ?", {venda});
        sql("DELETE FROM VENDAS_MASTER WHERE CODIGO = ?", {venda});
        sql("UPDATE EMPRESA SET EXIBE_ESTOQUE_FISCAL = 'S', BLOQUEAR_ESTOQUE_NEGATIVO = 'N', NFE_SERIE = 1, N_INICIAL_NFE = 1, "
            "USAR_NUMERO_INICIAL = 'N', CNAE = '4711-3/02', COD_FPG_DINHEIRO = 1, ID_PLANO_COMPRA = 7, ID_PLANO_CONTA_DEVOLUCAO = 2, "
            "PUXA_CFOP_PRODUTO = 'N', PESQUISA_POR_PARTE = 'S', BAIXAR_ESTOQUE_NFE = 'S', OS_OTICA = 'N', LOJA_ROUPA = 'N', "
            "AUTO_CADASTRO_PRODUTO = 'S', RATEAR_FRETE = 'N', CFOP = '5102', CSOSN = '102', CST_ICMS = '000' WHERE CODIGO = 1");
        sql("UPDATE VENDAS_PARAMETROS SET FORMAEMISSAO = 0, TRANSPORTADOR_PADRAO = NULL, GERA_FI_ES = 'N', PATHSCHEMAS_NFE = ?, "
            "PATHSALVARNFE = ?, PATHENVIADA_NFE = ?, PATHINUTI_NFE = ?, PATHEVENTO_NFE = ?, PATHPDF_NFE = ? WHERE EMPRESA = 1",
            {QString(pastaFixtures() + QStringLiteral("/schemas/nfe")), pasta("nfe-xml"), pasta("nfe"), pasta("nfe-inu"),
             pasta("nfe-evento"), pasta("nfe-pdf")});
        for (const auto& [codigo, descricao] : {std::pair {5102, "VENDA DE MERCADORIA"}, {1102, "COMPRA PARA COMERCIALIZACAO"}})
            sql("UPDATE OR INSERT INTO CFOP (CODIGO, DESCRICAO, TIPO, MOV_ES, OPERACAO, ATIVO) VALUES (?, ?, ?, 'S', 'I', 'S') MATCHING (CODIGO)",
                {codigo, QString::fromLatin1(descricao), codigo < 5000 ? QStringLiteral("E") : QStringLiteral("S")});
        sql("UPDATE OR INSERT INTO TABELA_ICMS (ORIGEM, MG) VALUES ('MG', 18) MATCHING (ORIGEM)");
        sql("INSERT INTO PESSOA (CODIGO, RAZAO, CNPJ, ISENTO, IE, FONE1, CEP, ENDERECO, NUMERO, BAIRRO, CODMUN, MUNICIPIO, UF, CLI, "
            "ATIVO, EMPRESA) VALUES (?, 'SUPERMERCADO BH LTDA', '11.222.333/0001-81', '2', '', '(31) 3222-1111', '30130000', "
            "'Av Afonso Pena', '1500', 'Centro', 3106200, 'BELO HORIZONTE', 'MG', 'S', 'S', 1)",
            {kDestinatarioLivros});
        sql("INSERT INTO PESSOA (CODIGO, RAZAO, FANTASIA, FORN, CLI, UF, CNPJ, EMPRESA, ATIVO) VALUES "
            "(?, 'ALIMENTOS LTDA', 'ALIMENTOS', 'S', 'N', 'SP', '34.128.745/0001-52', 1, 'S')",
            {kFornecedorLivros});
        sql("INSERT INTO PLANO (CODIGO, DESCRICAO, DC) VALUES (7, 'COMPRAS', 'D')");
        sql("UPDATE OR INSERT INTO PLANO (CODIGO, DESCRICAO, DC) VALUES (8, 'APORTE DE CAPITAL', 'C') MATCHING (CODIGO)");
        sql("INSERT INTO CONTAS (CODIGO, DESCRICAO, TIPO, ATIVO, SITUACAO, LOTE, EMPRESA) VALUES (?, 'BANCO', 'B', 'S', NULL, 0, 1)",
            {kContaBanco});
        // The goods: bar codes, costs and prices; the kit and the service.
        sql("UPDATE PRODUTO SET QTD_ATUAL = 0, QTD_FISCAL = 0, PR_CUSTO = 4, PR_VENDA = 10, ATIVO = 'S', COMPOSICAO = 'N', GRADE = 'N'");
        for (int p = 1; p <= 3; ++p)
            sql("UPDATE PRODUTO SET CODBARRA = ? WHERE CODIGO = ?", {barrasLivros(p), p});
        for (const auto& [codigo, descricao] : {std::pair {kKitLivros, "KIT CESTA"}, {kServicoLivros, "ENTREGA"}})
            sql("INSERT INTO PRODUTO (CODIGO, DESCRICAO, CODBARRA, QTD_ATUAL, QTD_FISCAL, SERVICO, EMPRESA, ATIVO, PR_CUSTO, PR_VENDA, NCM, "
                "CFOP, CSTICMS, CSOSN, CSTS, ALIQ_ICM, ALIQ_PIS, ALIQ_COF, UNIDADE, TIPO, ORIGEM, COMPOSICAO, GRADE) "
                "VALUES (?, ?, ?, 0, 0, ?, 1, 'S', 4, 10, '10063021', '5102', '000', '102', '01', 18, 1.65, 7.6, 'UN', "
                "'00-MERCADORIA PARA REVENDA', 0, ?, 'N')",
                {codigo, QString::fromLatin1(descricao), barrasLivros(codigo), codigo == kServicoLivros ? QStringLiteral("S") : QStringLiteral("N"),
                 codigo == kKitLivros ? QStringLiteral("S") : QStringLiteral("N")});
        sql("INSERT INTO PRODUTO_COMPOSICAO (FK_PRODUTO, ID_PRODUTO, QUANTIDADE, PRECO, TOTAL) VALUES (4, 1, 1, 0, 0)");
        sql("INSERT INTO PRODUTO_COMPOSICAO (FK_PRODUTO, ID_PRODUTO, QUANTIDADE, PRECO, TOTAL) VALUES (4, 2, 2, 0, 0)");
        // The operator may open the stock adjustments.
        sql("UPDATE OR INSERT INTO TELAS (CODIGO, TELA, NOME, NIVEL) VALUES (900, 'MNAcerta', 'MNAcerta', 1) MATCHING (CODIGO)");
        sql("UPDATE OR INSERT INTO PEMISSOES (FKTELA, FKUSUARIO, VISUALIZAR, INCLUIR, EDITAR, EXCLUIR) VALUES (900, ?, 'S', 'S', 'S', 'S') "
            "MATCHING (FKTELA, FKUSUARIO)",
            {dados.idUsuario});
        dados.eSupervisor = true;
        pdv->FormCreate();
        pdv->FormShow();
        // Opening stock, as a shop enters it: adjustments of every product, real and fiscal.
        for (int p : {1, 2, 3, kKitLivros})
            for (int modo : {1, 2})
                ajuste(p, modo, u'E', 30);
        // Opening money, as the owner puts it in on the first day: the cash and the bank each
        // hold enough for the purchases paid in cash and the transfers drawn later.
        lancamento(kContaGeral, 1000);
        lancamento(kContaBanco, 1000);
    }

    void anotar(const QString& passo) { passos << QStringLiteral("%1. %2").arg(passos.size() + 1).arg(passo); }
    QString ultima() const { return dialogos.mensagens().isEmpty() ? QString() : dialogos.mensagens().last(); }
    int sorteio(int n) { return int(g.bounded(quint32(n))); }
    int produtoSorteado(bool comKit = true) { return comKit && sorteio(5) == 0 ? kKitLivros : 1 + sorteio(3); }
    QList<int> codigos(const char* sqlTexto, const QVariantList& p = {})
    {
        QList<int> r;
        QSqlQuery q = dados.Conexao.executar(QString::fromUtf8(sqlTexto), p);
        while (q.next())
            r << q.value(0).toInt();
        return r;
    }
    int umDe(const QList<int>& l) { return l.isEmpty() ? 0 : l[sorteio(int(l.size()))]; }

    // --- what the shop does -----------------------------------------------------------------

    void ajuste(int produto, int modo, QChar es, int qtd)
    {
        dados.aTag = modo;
        dados.aMenu = QStringLiteral("MNAcerta");
        TDMEstoque motor(dados);
        estoque::AcertaLogica a(dados, dialogos, &motor);
        a.carregarDireitos();
        a.aoMostrar();
        ASSERT_TRUE(a.novo());
        a.setProduto(produto);
        a.setTipo(QStringLiteral("A"));
        a.setDirecao(QString(es));
        a.setQuantidade(QString::number(qtd));
        const bool ok = a.gravar();
        if (ok) {
            const int sinal = es == u'E' ? 1 : -1;
            if (modo == 1)
                modelo.moverReal(produto, sinal * qtd, false);
            else
                modelo.fiscal[produto] += sinal * qtd;
            feita(Operacao::Ajuste);
        }
        anotar(QStringLiteral("ajuste %1 %2 de %3 x%4: %5").arg(modo == 1 ? QStringLiteral("real") : QStringLiteral("fiscal")).arg(es).arg(produto).arg(qtd).arg(ok ? QStringLiteral("feito") : ultima()));
    }

    // A sale rung up at the counter and paid (cash, or on credit to the customer), F10, then F4
    // (its NFC-e; in contingency when the authority cannot be reached) or F6 (finished without a
    // fiscal document, as an order).
    enum class FimVenda {
        NFCe,
        Contingencia,
        SemNFCe
    };
    void vendaNoBalcao(FimVenda fim, bool crediario)
    {
        const bool contingencia = fim == FimVenda::Contingencia;
        pdv->VendaExiste();
        const int v = pdv->venda().codigo;
        ASSERT_GT(v, 0) << ultima().toStdString();
        VendaModelo vm;
        vm.crediario = crediario;
        {
            pos::ItensLogica itens(dados, dialogos, *estoque, *pdv);
            itens.carregarConfiguracao();
            const int n = 1 + sorteio(3);
            for (int i = 0; i < n; ++i) {
                const int produto = produtoSorteado();
                int qtd = 1;
                itens.limparEntrada();
                itens.EdtProdutoPChange(QString::number(produto));
                const pos::AposEnter depois = itens.EdtProdutoPEnter();
                if (depois == pos::AposEnter::Quantidade) {
                    qtd = 1 + sorteio(3);
                    itens.entrada.quantidade = QString::number(qtd);
                    itens.edtQtdPExit();
                    itens.edtPrecoPExit();
                }
                vm.itens << ItemModelo {produto, qtd};
            }
        }
        pdv->pagamento = [&](int codigoVenda) {
            pos::PagamentoLogica p(dados, dialogos);
            p.abrirParcelas = [this](pos::ParcelasLogica& par) {
                dialogos.confirmacoes.prepend(true);
                par.abrir();
                par.concluir();
            };
            if (!p.abrir(codigoVenda))
                return false;
            if (crediario) {
                const auto achados = p.pesquisarClientes(QStringLiteral("JOSE DA SILVA"));
                if (!achados.isEmpty())
                    p.GetCliente(&achados.first());
            }
            for (int i = 0; i < p.linhas().size(); ++i)
                p.definirValor(i, p.linhas()[i].forma == (crediario ? 3 : 1) ? p.venda().total : Currency());
            if (!p.btnConcluirClick())
                return false;
            if (fim == FimVenda::SemNFCe) {
                dialogos.confirmacoes.prepend(true);
                p.btnFinalizarClick();
                return p.vFinalizou;
            }
            // The authority out of service for this one sending ("Paralisado momentaneamente"):
            // the NFC-e goes out in contingency. A refused connection would not do here, as the
            // connection the earlier sales left open would still carry the request.
            if (contingencia) {
                EXPECT_TRUE(sim->falha(QStringLiteral("cstat,once,code=108,service=NFeAutorizacao4")));
            }
            p.btnTransmitirClick();
            if (contingencia)
                sim->limparFalhas();
            return p.vFinalizou;
        };
        dialogos.registros.clear();
        pdv->btnFinalizaClick();
        pdv->pagamento = nullptr;
        if (qEnvironmentVariableIntValue("QUOREL_LIVROS_MOSTRAR") && !dialogos.mensagens().isEmpty())
            anotar(QStringLiteral("(mensagens: %1)").arg(dialogos.mensagens().join(QStringLiteral(" | "))));
        const QString situacao = texto("SELECT SITUACAO FROM VENDAS_MASTER WHERE CODIGO = ?", {v});
        const QString nfce = texto("SELECT FIRST 1 SITUACAO FROM NFCE_MASTER WHERE FK_VENDA = ? ORDER BY CODIGO DESC", {v});
        if (situacao == u"F") {
            // The goods left, the money came in (or the customer owes it); the NFC-e's goods
            // leave the fiscal stock once it is authorised.
            vendasModelo.insert(v, vm);
            modelo.moverReal(vm.itens, -1, true);
            // The drawer's row of a sale is the sale's total, whatever paid it (the session's
            // closing sorts it by form); on credit the customer owes that total too.
            modelo.gaveta += vm.total();
            if (crediario)
                modelo.receber += vm.total();
            if (nfce == u"T")
                modelo.moverFiscal(vm.itens, -1);
            if (crediario)
                feita(Operacao::VendaCrediario);
            if (fim == FimVenda::SemNFCe && nfce.isEmpty())
                feita(Operacao::VendaSemNFCe);
            else if (contingencia && nfce == u"O")
                feita(Operacao::VendaContingencia);
            else if (fim == FimVenda::NFCe && nfce == u"T")
                feita(Operacao::Venda);
        }
        anotar(QStringLiteral("venda %1 no balcão%2%3: %4, NFC-e %5")
                   .arg(v)
                   .arg(crediario ? QStringLiteral(" no crediário") : QString())
                   .arg(contingencia ? QStringLiteral(" em contingência") : fim == FimVenda::SemNFCe ? QStringLiteral(" sem NFC-e")
                                                                                                     : QString())
                   .arg(situacao, nfce.isEmpty() ? QStringLiteral("nenhuma") : nfce));
    }

    // What the NFC-e screen's F5 does for the documents left in contingency.
    // `comUma`: with none waiting, a sale in contingency is made first.
    void enviarContingencias(bool comUma = false)
    {
        if (comUma && codigos("SELECT CODIGO FROM NFCE_MASTER WHERE SITUACAO = 'O'").isEmpty())
            vendaNoBalcao(FimVenda::Contingencia, false);
        issuing::TdmNFe& m = modulo();
        m.ConfiguraNFCe();
        for (int codigo : codigos("SELECT CODIGO FROM NFCE_MASTER WHERE SITUACAO = 'O' ORDER BY CODIGO")) {
            const issuing::RespostaNFCe r = issuing::TransmitirNFCeGravada(dados, m.componentes(), codigo);
            if (texto("SELECT SITUACAO FROM NFCE_MASTER WHERE CODIGO = ?", {codigo}) == u"T") {
                modelo.moverFiscal(vendasModelo.value(valor("SELECT FK_VENDA FROM NFCE_MASTER WHERE CODIGO = ?", {codigo}).toInt()).itens, -1);
                feita(Operacao::ContingenciaEnviada);
            }
            anotar(QStringLiteral("NFC-e %1 de contingência enviada: %2").arg(codigo).arg(r.mensagem));
        }
    }

    // A sale cancelled, whichever screen did it: its goods come back, its row leaves the drawer
    // and the customer owes it no more.
    void venderDeVolta(int codigoVenda)
    {
        const VendaModelo vm = vendasModelo.take(codigoVenda);
        modelo.moverReal(vm.itens, 1, true);
        modelo.gaveta -= vm.total();
        if (vm.crediario)
            modelo.receber -= vm.total();
    }

    // An authorised NFC-e cancelled from the NFC-e screen: the authority takes the event, and the
    // sale behind it is cancelled with it (the screen refuses a sale whose receivable was already
    // received): its goods come back to the real and the fiscal stock, its drawer row and its
    // receivables go.
    void cancelarNFCe()
    {
        const int codigo = umDe(codigos("SELECT CODIGO FROM NFCE_MASTER WHERE SITUACAO = 'T' ORDER BY CODIGO"));
        if (!codigo)
            return;
        QSqlQuery q = dados.Conexao.executar(QStringLiteral("SELECT NUMERO, SERIE, CHAVE, SITUACAO, FK_VENDA FROM NFCE_MASTER WHERE CODIGO = ?"),
                                             {codigo});
        ASSERT_TRUE(q.next());
        issuing::LinhaListaNFCe l;
        l.codigo = codigo;
        l.numero = q.value(0).toInt();
        l.serie = q.value(1).toString().trimmed();
        l.chave = q.value(2).toString().trimmed();
        l.situacao = q.value(3).toString().trimmed();
        l.venda = q.value(4).toInt();
        q.finish();
        issuing::AcoesNFCe acoes(dados, dialogos, modulo());
        dialogos.respostas = {QStringLiteral("Cliente desistiu da compra")};
        const bool ok = acoes.cancelar(l);
        if (ok) {
            modelo.moverFiscal(vendasModelo.value(l.venda).itens, 1);
            venderDeVolta(l.venda);
            feita(Operacao::NFCeCancelada);
        }
        anotar(QStringLiteral("NFC-e %1 (venda %2) cancelada: %3").arg(codigo).arg(l.venda).arg(ok ? ultima().section(u'\n', 0, 0) : ultima()));
    }

    // A sale cancelled from the sales list: one the list may cancel (no NFC-e issued, nothing
    // received, nothing returned).
    // `comUma`: a sale finished without a document is made first, one the list may cancel.
    void cancelarVendaDaLista(bool comUma = false)
    {
        if (comUma)
            vendaNoBalcao(FimVenda::SemNFCe, false);
        const int v = umDe(codigos("SELECT V.CODIGO FROM VENDAS_MASTER V WHERE V.SITUACAO = 'F' "
                                   "AND NOT EXISTS (SELECT 1 FROM NFCE_MASTER N WHERE N.FK_VENDA = V.CODIGO AND N.SITUACAO <> 'G') "
                                   "AND NOT EXISTS (SELECT 1 FROM CRECEBER R WHERE R.FK_VENDA = V.CODIGO AND R.VRECEBIDO > 0) "
                                   "AND NOT EXISTS (SELECT 1 FROM DEVOLUCAO_MASTER D WHERE D.FK_VENDA = V.CODIGO) ORDER BY V.CODIGO"));
        if (!v)
            return;
        try {
            vendas::cancelarVenda(dados, v);
            venderDeVolta(v);
            feita(Operacao::VendaCancelada);
            anotar(QStringLiteral("venda %1 cancelada na lista").arg(v));
        } catch (const Erro& e) {
            anotar(QStringLiteral("venda %1 não cancelada: %2").arg(v).arg(e.mensagem()));
        }
    }

    // A customer brings back part of a sale: goods exchanged or money back.
    void devolucaoDeVenda()
    {
        const int v = umDe(codigos("SELECT CODIGO FROM VENDAS_MASTER WHERE SITUACAO = 'F' ORDER BY CODIGO"));
        if (!v)
            return;
        vendas::DevolucaoLogica d(dados, dialogos);
        ASSERT_TRUE(d.abrir(vendas::DevolucaoLogica::Modo::Novo));
        d.vendaDigitada = QString::number(v);
        if (!d.importarVenda()) {
            anotar(QStringLiteral("devolução da venda %1 recusada: %2").arg(v).arg(ultima()));
            return;
        }
        if (d.linhas().isEmpty())
            return;
        d.salvarLinha(0, Currency::fromInt(1));
        // Money back only for a sale paid in cash (the return refuses the others).
        const bool dinheiro = !vendasModelo.value(v).crediario && sorteio(2);
        d.tipo = dinheiro ? vendas::kDevolveDinheiro : vendas::kTrocaMercadoria;
        const int produto = d.linhas()[0].produto;
        dialogos.confirmacoes = {true};
        const bool ok = d.finalizar();
        if (ok) {
            // One unit back on the shelf; its price out of the general cash when given back.
            modelo.moverReal(produto, 1, true);
            if (dinheiro)
                modelo.contas[kContaGeral] -= Currency::fromInt(kPrecoLivros);
            feita(Operacao::DevolucaoVenda);
        }
        anotar(QStringLiteral("devolução da venda %1 (%2): %3").arg(v).arg(d.tipo).arg(ok ? QStringLiteral("finalizada") : ultima()));
    }

    // An NF-e to the recipient, saved; then authorised, left in contingency, refused or answered
    // as a duplicate, as the dice say (or as `como` asks; '-' leaves it saved).
    void nfe(QChar como = {})
    {
        issuing::EditorNFe e(dados, dialogos);
        e.novaNFe();
        e.escolherDestinatario(kDestinatarioLivros);
        ASSERT_TRUE(e.gravarCabecalho()) << ultima().toStdString();
        const int n = 1 + sorteio(2);
        QList<ItemModelo> itens;
        for (int i = 0; i < n; ++i) {
            const ItemModelo it {1 + sorteio(3), 1 + sorteio(3)};
            e.inserirPorCodigoBarras(QStringLiteral("%1*%2").arg(it.qtd).arg(barrasLivros(it.produto)));
            itens << it;
        }
        e.recarregarItens();
        e.definir(QStringLiteral("DINHEIRO"), dinheiroDe("SELECT TOTAL FROM NFE_MASTER WHERE CODIGO = ?", {e.codigo()}));
        dialogos.confirmacoes = {true, true};
        const bool gravou = e.gravarNFe();
        const int codigo = e.codigo();
        anotar(QStringLiteral("NF-e %1 gravada: %2").arg(codigo).arg(gravou ? QStringLiteral("sim") : ultima()));
        if (!gravou)
            return;
        nfesModelo.insert(codigo, itens);
        if (como.isNull()) {
            const int destino = sorteio(6);
            como = destino == 0 ? u'-' : destino == 1 ? u'C'
                : destino == 2                        ? u'R'
                : destino == 3                        ? u'D'
                                                      : u'A';
        }
        if (como != u'-')
            transmitirNFe(codigo, como);
    }

    // F4 of the NF-e desk: 'A' authorised, 'C' in contingency (the emission form switched),
    // 'R' refused by the authority, 'D' answered as a duplicate.
    void transmitirNFe(int codigo, QChar como, bool reenvio = false)
    {
        if (como == u'C') {
            // A contingency document is signed and kept with the reason the operator gave.
            sql("UPDATE VENDAS_PARAMETROS SET FORMAEMISSAO = 6 WHERE EMPRESA = 1");
            sql("UPDATE NFE_MASTER SET MOTIVO_CONTIGENCIA = 'SEFAZ FORA DO AR DESDE AS OITO HORAS' WHERE CODIGO = ?", {codigo});
        }
        if (como == u'R') {
            EXPECT_TRUE(sim->falha(QStringLiteral("cstat,once,code=225,service=NFeAutorizacao4")));
        }
        if (como == u'D') {
            EXPECT_TRUE(sim->falha(QStringLiteral("cstat,once,code=539,service=NFeAutorizacao4")));
        }
        const QString antes = texto("SELECT SITUACAO FROM NFE_MASTER WHERE CODIGO = ?", {codigo});
        issuing::TransmissaoNFe t(dados, dialogos, modulo());
        const issuing::ResultadoTransmissaoNFe r = t.transmitir(codigo);
        sql("UPDATE VENDAS_PARAMETROS SET FORMAEMISSAO = 0 WHERE EMPRESA = 1");
        sim->limparFalhas();
        // Authorised, its goods leave (real and fiscal) and its money comes into the general cash,
        // once; signed in contingency and kept, it moves nothing until the authority takes it.
        const QString depois = texto("SELECT SITUACAO FROM NFE_MASTER WHERE CODIGO = ?", {codigo});
        if (antes != u"2" && (r == issuing::ResultadoTransmissaoNFe::Autorizada || depois == u"2")) {
            const QList<ItemModelo> itens = nfesModelo.value(codigo);
            modelo.moverReal(itens, -1, false);
            modelo.moverFiscal(itens, -1);
            modelo.contas[kContaGeral] += valorDosItens(itens, kPrecoLivros);
        }
        if (como == u'A' && depois == u"2")
            feita(reenvio ? Operacao::NFeReenviada : Operacao::NFeAutorizada);
        if (como == u'C' && depois == u"7")
            feita(Operacao::NFeContingencia);
        if (como == u'R' && r == issuing::ResultadoTransmissaoNFe::Rejeitada)
            feita(Operacao::NFeRecusada);
        if (como == u'D' && r == issuing::ResultadoTransmissaoNFe::Duplicidade)
            feita(Operacao::NFeDuplicidade);
        anotar(QStringLiteral("NF-e %1 transmitida (%2): %3, situação %4")
                   .arg(codigo)
                   .arg(como)
                   .arg(static_cast<int>(r))
                   .arg(texto("SELECT SITUACAO FROM NFE_MASTER WHERE CODIGO = ?", {codigo})));
    }

    // One of the NF-e still to send (saved, refused or in contingency) sent again.
    // `comUma`: with none waiting, an NF-e is saved first and left unsent.
    void reenviarNFe(bool comUma = false)
    {
        if (comUma && codigos("SELECT CODIGO FROM NFE_MASTER WHERE SITUACAO IN ('1', '7')").isEmpty())
            nfe(u'-');
        const int codigo = umDe(codigos("SELECT CODIGO FROM NFE_MASTER WHERE SITUACAO IN ('1', '7') ORDER BY CODIGO"));
        if (codigo)
            transmitirNFe(codigo, u'A', true);
    }

    void cancelarNFe()
    {
        const int codigo = umDe(codigos("SELECT CODIGO FROM NFE_MASTER WHERE SITUACAO = '2' ORDER BY CODIGO"));
        if (!codigo)
            return;
        issuing::ConsNFeLogica l(dados, dialogos, modulo());
        l.FormCreate();
        l.setAba(0);
        for (qsizetype i = 0; i < l.registros().size(); ++i)
            if (l.registros()[i].codigo == codigo)
                l.setAtual(i);
        if (!l.corrente() || l.corrente()->codigo != codigo)
            return;
        dialogos.respostas = {QStringLiteral("CLIENTE DESISTIU DA COMPRA")};
        const bool ok = l.cancelar();
        if (ok) {
            const QList<ItemModelo> itens = nfesModelo.value(codigo);
            modelo.moverReal(itens, 1, false);
            modelo.moverFiscal(itens, 1);
            modelo.contas[kContaGeral] -= valorDosItens(itens, kPrecoLivros);
            feita(Operacao::NFeCancelada);
        }
        anotar(QStringLiteral("NF-e %1 cancelada: %2").arg(codigo).arg(ok ? ultima().section(u'\n', 0, 0) : ultima()));
    }

    // A purchase typed in the purchase screen, fiscal (its access key typed) or not, with a down
    // payment now and then; finished.
    void compraDigitada()
    {
        compras::CadCompraLogica c(dados, dialogos);
        c.abrir(compras::ModoCompra::Novo);
        c.pesquisarFornecedor(QString());
        for (int i = 0; i < c.fornecedores().size(); ++i)
            if (c.fornecedores()[i].codigo == kFornecedorLivros)
                c.escolherFornecedor(i);
        const bool fiscal = sorteio(2) == 0;
        ++notasFornecedor;
        if (fiscal)
            c.definirChave(GerarChaveAcesso(35, QDate::currentDate(), QStringLiteral("34128745000152"), 1, 5000 + notasFornecedor, 1,
                                            12345678, 55));
        else
            c.definirNota(QString::number(9000 + notasFornecedor));
        const int n = 1 + sorteio(2);
        CompraModelo cm;
        cm.fiscal = fiscal;
        for (int i = 0; i < n; ++i) {
            const ItemModelo it {produtoSorteado(false), 2 + sorteio(6)};
            c.inserirItem(QStringLiteral("%1*%2").arg(it.qtd).arg(barrasLivros(it.produto)));
            cm.itens << it;
        }
        const bool entrada = sorteio(3) == 0;
        c.definirGeraCP(true);
        c.abrirParcelas = [entrada](compras::CPParcelaLogica& p) {
            p.parcelas = QStringLiteral("2");
            p.intervalo = QStringLiteral("30");
            p.entrada = entrada ? QStringLiteral("5,00") : QStringLiteral("0,00");
            p.sairEntrada();
            return p.gerar() && p.concluir();
        };
        dialogos.confirmacoes = {true};
        const bool ok = c.finalizar();
        if (ok) {
            // Bought at the goods' cost (4,00); the down payment leaves the general cash, the
            // rest is owed to the supplier.
            cm.total = valorDosItens(cm.itens, kCustoLivros);
            cm.entrada = entrada ? Currency::fromInt(5) : Currency();
            comprar(c.compra().id, cm);
            feita(Operacao::CompraDigitada);
        }
        anotar(QStringLiteral("compra %1 digitada%2%3: %4")
                   .arg(c.compra().id)
                   .arg(fiscal ? QStringLiteral(" fiscal") : QString())
                   .arg(entrada ? QStringLiteral(" com entrada") : QString())
                   .arg(ok ? QStringLiteral("finalizada") : ultima()));
    }

    // A finished purchase in the model: its goods in (fiscal too when it is fiscal), its down
    // payment out of the general cash, the rest owed.
    void comprar(int id, const CompraModelo& cm)
    {
        comprasModelo.insert(id, cm);
        modelo.moverReal(cm.itens, 1, false);
        if (cm.fiscal)
            modelo.moverFiscal(cm.itens, 1);
        modelo.contas[kContaGeral] -= cm.entrada;
        modelo.pagar += cm.total - cm.entrada;
    }
    void desfazerCompra(int id)
    {
        const CompraModelo cm = comprasModelo.take(id);
        modelo.moverReal(cm.itens, -1, false);
        if (cm.fiscal)
            modelo.moverFiscal(cm.itens, -1);
        modelo.contas[kContaGeral] += cm.entrada;
        modelo.pagar -= cm.total - cm.entrada;
    }

    // A supplier's NF-e of our goods, as its XML; `itens` the goods it carries.
    QString xmlDoFornecedor(int numero, QList<ItemModelo>* itensXml = nullptr)
    {
        NFeXml n;
        n.cnpj = QStringLiteral("34128745000152");
        n.xNome = QStringLiteral("ALIMENTOS LTDA");
        // Addressed to this shop: an NF-e of another company is refused by both imports.
        QSqlQuery e = dados.Conexao.executar(QStringLiteral("SELECT CNPJ, RAZAO FROM EMPRESA WHERE CODIGO = 1"));
        if (e.next()) {
            n.destDoc = e.value(0).toString().remove(QRegularExpression(QStringLiteral("[^0-9]")));
            n.destNome = e.value(1).toString().trimmed();
        }
        n.nNF = QString::number(numero);
        n.chave = GerarChaveAcesso(35, QDate(2024, 1, 10), n.cnpj, 1, numero, 1, 1234, 55);
        const int itens = 1 + sorteio(2);
        for (int i = 0; i < itens; ++i) {
            const int p = produtoSorteado(false);
            const int q = 2 + sorteio(5);
            ItemXml it;
            it.cProd = QStringLiteral("F%1").arg(p);
            it.xProd = QStringLiteral("PRODUTO %1").arg(p);
            it.cEAN = barrasLivros(p);
            it.uCom = QStringLiteral("UN");
            it.qCom = QStringLiteral("%1.0000").arg(q);
            it.vUnCom = QStringLiteral("4.00");
            it.vProd = QStringLiteral("%1.00").arg(4 * q);
            n.itens << it;
            if (itensXml)
                *itensXml << ItemModelo {p, q};
        }
        return nfeFornecedorAssinada(n);
    }

    // The supplier XML import, one document: staged, its items linked to our goods, turned into a
    // purchase and finished in the purchase screen.
    void compraDoXml()
    {
        ++notasFornecedor;
        issuing::EntradaNFe entrada(dados, dialogos);
        entrada.abrir();
        QList<ItemModelo> itensXml;
        entrada.importarXml(xmlDoFornecedor(6000 + notasFornecedor, &itensXml));
        if (!entrada.temDocumento()) {
            anotar(QStringLiteral("XML do fornecedor recusado: %1").arg(ultima()));
            return;
        }
        for (int i = 0; i < entrada.itens().size(); ++i) {
            const int produto = entrada.itens()[i].idProdutoFor.mid(1).toInt();
            entrada.vincularItem(i, produto, 0, Currency::fromInt(10));
        }
        entrada.definirCfopEntrada(QStringLiteral("1102"));
        int aberta = 0;
        entrada.abrirCompra = [&](int compra, const QString&) { aberta = compra; };
        entrada.finalizar();
        if (!aberta) {
            anotar(QStringLiteral("XML do fornecedor não virou compra: %1").arg(ultima()));
            return;
        }
        compras::CadCompraLogica c(dados, dialogos);
        c.abrir(compras::ModoCompra::DepoisDoXml, aberta);
        c.abrirParcelas = [](compras::CPParcelaLogica& p) { return p.gerar() && p.concluir(); };
        dialogos.confirmacoes = {true};
        const bool ok = c.finalizar();
        if (ok) {
            CompraModelo cm;
            cm.itens = itensXml;
            cm.fiscal = true;
            cm.total = valorDosItens(itensXml, kCustoLivros);
            comprar(aberta, cm);
            feita(Operacao::CompraXml);
        }
        anotar(QStringLiteral("compra %1 do XML: %2").arg(aberta).arg(ok ? QStringLiteral("finalizada") : ultima()));
    }

    // The batch import of XML files ("Importar Compra em Lote"): the purchase is written finished,
    // and moves nothing.
    void compraEmLote()
    {
        ++notasFornecedor;
        const QString arquivo = pastaXml.filePath(QStringLiteral("nota-%1.xml").arg(notasFornecedor));
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xmlDoFornecedor(7000 + notasFornecedor).toUtf8());
        f.close();
        issuing::ImportacaoXml imp(dados, dialogos, issuing::TipoImportacaoXml::Compra);
        const bool ok = imp.importarArquivo(arquivo);
        if (ok)
            feita(Operacao::CompraLote);
        anotar(QStringLiteral("compra em lote do arquivo %1: %2").arg(notasFornecedor).arg(ok ? QStringLiteral("importada") : QStringLiteral("ignorada")));
    }

    // A finished purchase reopened (and finished again) or cancelled, from the purchase list.
    // `cancelar`: 1 cancels, 0 reopens, -1 as the dice say.
    void reabrirOuCancelarCompra(int cancelar = -1)
    {
        const int id = umDe(codigos("SELECT ID FROM COMPRA WHERE STATUS = 'F' AND COALESCE(GERA_ES, 'S') = 'S' ORDER BY ID"));
        if (!id)
            return;
        try {
            if (cancelar < 0 ? sorteio(2) : cancelar) {
                compras::cancelarCompra(dados, id);
                desfazerCompra(id);
                feita(Operacao::CompraCancelada);
                anotar(QStringLiteral("compra %1 cancelada").arg(id));
            } else {
                compras::reabrirCompra(dados, id);
                compras::CadCompraLogica c(dados, dialogos);
                c.abrir(compras::ModoCompra::Reabrir, id);
                c.abrirParcelas = [](compras::CPParcelaLogica& p) { return p.gerar() && p.concluir(); };
                dialogos.confirmacoes = {true};
                const bool ok = c.finalizar();
                // Reopened, its goods left and its titles went; finished again, the goods are in
                // and its whole value is owed (the new instalments have no down payment).
                CompraModelo cm = comprasModelo.value(id);
                desfazerCompra(id);
                if (ok) {
                    cm.entrada = Currency();
                    comprar(id, cm);
                    feita(Operacao::CompraReaberta);
                }
                anotar(QStringLiteral("compra %1 reaberta e finalizada de novo: %2").arg(id).arg(ok ? QStringLiteral("sim") : ultima()));
            }
        } catch (const Erro& e) {
            anotar(QStringLiteral("compra %1 não mudou: %2").arg(id).arg(e.mensagem()));
        }
    }

    // Goods of a finished purchase sent back to the supplier.
    void devolucaoDeCompra()
    {
        const int id = umDe(codigos("SELECT ID FROM COMPRA WHERE STATUS = 'F' ORDER BY ID"));
        if (!id)
            return;
        compras::DevolucaoCompraLogica d(dados, dialogos);
        d.abrir(compras::ModoDevolucao::Novo);
        if (!d.importar(QString::number(id)) || d.itens().isEmpty()) {
            anotar(QStringLiteral("devolução da compra %1 recusada: %2").arg(id).arg(ultima()));
            return;
        }
        d.definirQuantidade(0, QStringLiteral("1"));
        const int produto = d.itens()[0].produto;
        dialogos.confirmacoes = {true};
        const bool ok = d.finalizar();
        if (ok) {
            modelo.moverReal(produto, -1, true);
            feita(Operacao::DevolucaoCompra);
        }
        anotar(QStringLiteral("devolução da compra %1: %2").arg(id).arg(ok ? QStringLiteral("finalizada") : ultima()));
    }

    // A service order with a part or two (a kit now and then) and a service; then closed,
    // cancelled or left open; an advance paid now and then.
    void ordemDeServico()
    {
        pessoas::OrdemServico os(dados, dialogos);
        os.nova();
        const int n = 1 + sorteio(2);
        OSModelo om;
        for (int i = 0; i < n; ++i) {
            pessoas::LinhaOS l = os.novaLinha(pessoas::AbaOS::Pecas);
            const int produto = produtoSorteado();
            if (!os.escolherProduto(l, produto))
                continue;
            const int qtd = 1 + sorteio(3);
            l.qtd = Currency::fromInt(qtd);
            // Each part leaves as its line is saved, a kit with its components.
            if (os.gravarLinha(l, pessoas::AbaOS::Pecas)) {
                om.pecas << ItemModelo {produto, qtd};
                modelo.moverReal(produto, -qtd, true);
            }
        }
        pessoas::LinhaOS s = os.novaLinha(pessoas::AbaOS::Servicos);
        if (os.escolherProduto(s, kServicoLivros))
            os.gravarLinha(s, pessoas::AbaOS::Servicos);
        if (sorteio(2)) {
            const Currency v = Currency::fromInt(5 + sorteio(20));
            if (os.receberAdiantamento(1, v, QDate::currentDate())) {
                om.adiantamento = v;
                modelo.contas[kContaGeral] += v;
            }
        }
        const int codigo = os.codigo();
        osModelo.insert(codigo, om);
        feita(Operacao::OS);
        const int fim = sorteio(3);
        if (fim == 1) {
            dialogos.confirmacoes = {true};
            os.finalizar();
        }
        anotar(QStringLiteral("OS %1 aberta%2").arg(codigo).arg(fim == 1 ? QStringLiteral(" e concluída") : QString()));
    }

    void cancelarOS()
    {
        const int codigo = umDe(codigos("SELECT CODIGO FROM OS_MASTER WHERE SITUACAO <> 'C' ORDER BY CODIGO"));
        if (!codigo)
            return;
        pessoas::CicloOS ciclo(dados, dialogos);
        dialogos.confirmacoes = {true, true};
        const bool ok = ciclo.cancelar(codigo);
        if (ok) {
            // Its parts back on the shelf, its advance out of the cash book.
            const OSModelo om = osModelo.value(codigo);
            modelo.moverReal(om.pecas, 1, true);
            modelo.contas[kContaGeral] -= om.adiantamento;
            feita(Operacao::OSCancelada);
        }
        anotar(QStringLiteral("OS %1 cancelada: %2").arg(codigo).arg(ok ? ultima() : QStringLiteral("não")));
    }

    // Money moved from the general cash to the bank, or back.
    void transferencia()
    {
        financeiro::TransferenciaLogica t(dados, dialogos);
        const bool paraBanco = sorteio(4) != 0;
        t.origem = paraBanco ? kContaGeral : kContaBanco;
        t.destino = paraBanco ? kContaBanco : kContaGeral;
        const int valor = 1 + sorteio(15);
        t.valor = QString::number(valor) + QStringLiteral(",00");
        dialogos.confirmacoes = {true};
        t.transferir();
        if (t.transferido()) {
            const Currency v = Currency::fromInt(valor);
            modelo.contas[t.origem] -= v;
            modelo.contas[t.destino] += v;
            feita(Operacao::Transferencia);
        }
        anotar(QStringLiteral("transferência de %1 da conta %2 para a %3: %4")
                   .arg(t.valor)
                   .arg(t.origem)
                   .arg(t.destino)
                   .arg(t.transferido() ? QStringLiteral("feita") : ultima()));
    }

    // Money put into the general cash or the bank by hand ("Lançamento Financeiro"): what the
    // transfers draw on.
    // `conta` and `valor` 0: drawn.
    void lancamento(int conta = 0, int valor = 0)
    {
        pos::LancamentoCaixaLogica l(dados, dialogos);
        l.novo();
        l.fkplano = 8;
        l.planoSaiu();
        l.fkconta = conta ? conta : sorteio(3) ? kContaGeral
                                               : kContaBanco;
        l.fpg = 1;
        l.historico = QStringLiteral("APORTE DO SÓCIO");
        const int v = valor ? valor : 20 + sorteio(81);
        l.entrada = QString::number(v) + QStringLiteral(",00");
        const bool ok = l.btnGravarClick();
        if (ok) {
            modelo.contas[l.fkconta] += Currency::fromInt(v);
            feita(Operacao::Lancamento);
        }
        anotar(QStringLiteral("lançamento de %1,00 na conta %2: %3").arg(v).arg(l.fkconta).arg(ok ? QStringLiteral("feito") : ultima()));
    }

    // An instalment of a sale on credit received, whole or in part; `comUma`: with none open, a
    // sale on credit is made first.
    void baixaDeReceber(bool comUma = false)
    {
        const char* abertas = "SELECT CODIGO FROM CRECEBER WHERE FKEMPRESA = 1 AND COALESCE(VL_RESTANTE, VALOR) > 0 "
                              "AND COALESCE(SITUACAO, 'A') <> 'T' ORDER BY CODIGO";
        if (comUma && codigos(abertas).isEmpty())
            vendaNoBalcao(FimVenda::NFCe, true);
        const int r = umDe(codigos(abertas));
        if (!r)
            return;
        financeiro::BaixaReceberLogica b(dados, dialogos);
        if (!b.abrir(r))
            return;
        b.plano = 2;
        b.contaDestino = kContaGeral;
        b.valorPago = sorteio(2) ? b.tSaldo() : Currency::fromInt(1);
        const Currency recebido = b.valorPago;
        dialogos.confirmacoes = {false};
        const bool ok = b.gravar();
        if (ok) {
            modelo.receber -= recebido;
            modelo.contas[kContaGeral] += recebido;
            feita(Operacao::Recebimento);
        }
        anotar(QStringLiteral("conta a receber %1 recebida: %2").arg(r).arg(ok ? QStringLiteral("sim") : ultima()));
    }

    void passoSorteado()
    {
        // Each of the shop's actions, as often as its weight says.
        const std::pair<int, std::function<void()>> acoes[] = {
            {3, [this] { vendaNoBalcao(FimVenda::NFCe, sorteio(3) == 0); }},
            {1, [this] { vendaNoBalcao(FimVenda::Contingencia, sorteio(3) == 0); }},
            {1, [this] { vendaNoBalcao(FimVenda::SemNFCe, sorteio(3) == 0); }},
            {1, [this] { enviarContingencias(); }},
            {2, [this] { cancelarNFCe(); }},
            {1, [this] { cancelarVendaDaLista(); }},
            {2, [this] { devolucaoDeVenda(); }},
            {3, [this] { nfe(); }},
            {1, [this] { reenviarNFe(); }},
            {2, [this] { cancelarNFe(); }},
            {2, [this] { compraDigitada(); }},
            {1, [this] { compraDoXml(); }},
            {1, [this] { compraEmLote(); }},
            {1, [this] { reabrirOuCancelarCompra(); }},
            {1, [this] { devolucaoDeCompra(); }},
            {2, [this] { ordemDeServico(); }},
            {1, [this] { cancelarOS(); }},
            {1, [this] { ajuste(produtoSorteado(false), 1 + sorteio(2), sorteio(2) ? u'E' : u'S', 1 + sorteio(3)); }},
            {2, [this] { transferencia(); }},
            {1, [this] { lancamento(); }},
            {2, [this] { baixaDeReceber(); }},
        };
        int total = 0;
        for (const auto& a : acoes)
            total += a.first;
        int r = sorteio(total);
        for (const auto& a : acoes) {
            if (r < a.first) {
                a.second();
                return;
            }
            r -= a.first;
        }
    }

    // Every kind of operation the drawn steps did not reach, done now, each after what it needs
    // (a sale before its cancellation, money in an account before a transfer); a kind is tried
    // a few times, as an operation may find nothing to act on.
    void completar()
    {
        const std::pair<Operacao, std::function<void()>> acoes[] = {
            {Operacao::Lancamento, [this] { lancamento(); }},
            {Operacao::Ajuste, [this] { ajuste(produtoSorteado(false), 1 + sorteio(2), u'E', 1 + sorteio(3)); }},
            {Operacao::Venda, [this] { vendaNoBalcao(FimVenda::NFCe, false); }},
            {Operacao::VendaCrediario, [this] { vendaNoBalcao(FimVenda::NFCe, true); }},
            {Operacao::VendaContingencia, [this] { vendaNoBalcao(FimVenda::Contingencia, false); }},
            {Operacao::VendaSemNFCe, [this] { vendaNoBalcao(FimVenda::SemNFCe, false); }},
            {Operacao::ContingenciaEnviada, [this] { enviarContingencias(true); }},
            {Operacao::NFCeCancelada, [this] { cancelarNFCe(); }},
            {Operacao::VendaCancelada, [this] { cancelarVendaDaLista(true); }},
            {Operacao::DevolucaoVenda, [this] { devolucaoDeVenda(); }},
            {Operacao::NFeAutorizada, [this] { nfe(u'A'); }},
            {Operacao::NFeContingencia, [this] { nfe(u'C'); }},
            {Operacao::NFeRecusada, [this] { nfe(u'R'); }},
            {Operacao::NFeDuplicidade, [this] { nfe(u'D'); }},
            {Operacao::NFeReenviada, [this] { reenviarNFe(true); }},
            {Operacao::NFeCancelada, [this] { cancelarNFe(); }},
            {Operacao::CompraDigitada, [this] { compraDigitada(); }},
            {Operacao::CompraXml, [this] { compraDoXml(); }},
            {Operacao::CompraLote, [this] { compraEmLote(); }},
            {Operacao::CompraReaberta, [this] { reabrirOuCancelarCompra(0); }},
            {Operacao::CompraCancelada, [this] { reabrirOuCancelarCompra(1); }},
            {Operacao::DevolucaoCompra, [this] { devolucaoDeCompra(); }},
            {Operacao::OS, [this] { ordemDeServico(); }},
            {Operacao::OSCancelada, [this] { cancelarOS(); }},
            {Operacao::Transferencia, [this] { transferencia(); }},
            {Operacao::Recebimento, [this] { baixaDeReceber(true); }},
        };
        static_assert(std::size(acoes) == std::size_t(Operacao::Quantas));
        for (const auto& [oque, fazer] : acoes)
            for (int tentativa = 0; tentativa < 3 && vezes(oque) == 0 && !HasFatalFailure(); ++tentativa)
                fazer();
    }

    // --- what must hold ----------------------------------------------------------------------

    Currency decimalLivros(const QString& sqlTexto, const QVariantList& p = {})
    {
        const QVariant v = dados.Conexao.valor(sqlTexto, p);
        return v.isNull() ? Currency() : *Currency::parse(v.toString());
    }

    Currency somaDoCaixa(int conta)
    {
        return decimalLivros(QStringLiteral("SELECT CAST(COALESCE(SUM(COALESCE(ENTRADA, 0) - COALESCE(SAIDA, 0)), 0) AS VARCHAR(30)) "
                                            "FROM CAIXA WHERE FKCONTA = ?"),
                             {conta});
    }
    Currency somaDaGaveta()
    {
        return decimalLivros(QStringLiteral("SELECT CAST(COALESCE(SUM(COALESCE(ENTRADA, 0) - COALESCE(SAIDA, 0) - COALESCE(TROCA, 0)), 0) "
                                            "AS VARCHAR(30)) FROM CONTAS_MOVIMENTO"));
    }

    // The database against the model.
    void conferirModelo()
    {
        for (int p = 1; p <= kKitLivros; ++p) {
            EXPECT_EQ(decimalLivros(QStringLiteral("SELECT CAST(QTD_ATUAL AS VARCHAR(30)) FROM PRODUTO WHERE CODIGO = ?"), {p}),
                      Currency::fromInt(modelo.real.value(p)))
                << "estoque real do produto " << p;
            EXPECT_EQ(decimalLivros(QStringLiteral("SELECT CAST(QTD_FISCAL AS VARCHAR(30)) FROM PRODUTO WHERE CODIGO = ?"), {p}),
                      Currency::fromInt(modelo.fiscal.value(p)))
                << "estoque fiscal do produto " << p;
        }
        // The drawer's own account holds nothing until its session is closed.
        for (int conta : codigos("SELECT CODIGO FROM CONTAS WHERE EMPRESA = 1 ORDER BY CODIGO"))
            EXPECT_EQ(somaDoCaixa(conta), modelo.contas.value(conta)) << "caixa da conta " << conta;
        EXPECT_EQ(somaDaGaveta(), modelo.gaveta) << "sessão da gaveta";
        EXPECT_EQ(decimalLivros(QStringLiteral("SELECT CAST(COALESCE(SUM(VL_RESTANTE), 0) AS VARCHAR(30)) FROM CRECEBER WHERE FKEMPRESA = 1 "
                                               "AND FKCLIENTE = ?"),
                                {kClienteLivros}),
                  modelo.receber)
            << "a receber do cliente";
        EXPECT_EQ(decimalLivros(QStringLiteral("SELECT CAST(COALESCE(SUM(VL_RESTANTE), 0) AS VARCHAR(30)) FROM CPAGAR WHERE FKEMPRESA = 1 "
                                               "AND FKFORNECE = ?"),
                                {kFornecedorLivros}),
                  modelo.pagar)
            << "a pagar ao fornecedor";
    }

    void conferir()
    {
        SCOPED_TRACE(passos.join(u'\n').toStdString());
        conferirModelo();
        // The rebuilds find every balance already right.
        for (int modo : {estoque::AcertaSaldoLogica::Real, estoque::AcertaSaldoLogica::Fiscal}) {
            estoque::AcertaSaldoLogica a(dados, dialogos, modo);
            a.executar();
            for (const estoque::SaldoCorrigido& c : a.corrigidos())
                ADD_FAILURE() << (modo == 1 ? "real" : "fiscal") << " do produto " << c.produto << ": o motor deixou "
                              << c.antes.toString(3).toStdString() << ", os documentos dizem " << c.depois.toString(3).toStdString();
        }
        // The history of each product sums to its balance.
        estoque::HistoricoLogica h(dados, dialogos);
        h.aoMostrar();
        for (int p = 1; p <= kKitLivros; ++p) {
            h.setProduto(p);
            Dataset& r = h.consultar();
            Currency soma;
            for (r.primeiro(); !r.eof(); r.proximo())
                soma += r.dinheiro(QStringLiteral("QTDRENTRADA")) - r.dinheiro(QStringLiteral("QTDRSAIDA"));
            EXPECT_EQ(soma, decimalLivros(QStringLiteral("SELECT CAST(QTD_ATUAL AS VARCHAR(30)) FROM PRODUTO WHERE CODIGO = ?"), {p}))
                << "histórico do produto " << p;
        }
        // Each account as the cash book shows it is the sum of its rows.
        for (int conta : codigos("SELECT CODIGO FROM CONTAS WHERE EMPRESA = 1 ORDER BY CODIGO")) {
            pos::CaixaLivroLogica livro(dados, dialogos);
            livro.FormCreate();
            livro.conta = conta;
            livro.maskInicio = QDate::currentDate().addYears(-1).toString(QStringLiteral("dd/MM/yyyy"));
            livro.maskFim = QDate::currentDate().addYears(1).toString(QStringLiteral("dd/MM/yyyy"));
            ASSERT_TRUE(livro.localiza());
            EXPECT_EQ(livro.saldo(), decimalLivros(QStringLiteral("SELECT CAST(COALESCE(SUM(COALESCE(ENTRADA, 0) - COALESCE(SAIDA, 0)), 0) "
                                                                  "AS VARCHAR(30)) FROM CAIXA WHERE FKCONTA = ?"),
                                                   {conta}))
                << "conta " << conta;
        }
        // No money is left in the book for a document that no longer stands.
        const struct {
            const char* oque;
            const char* sqlTexto;
        } orfaos[] = {
            {"NF-e cancelada", "SELECT COUNT(*) FROM CAIXA C JOIN NFE_MASTER N ON N.CODIGO = C.FK_NFE WHERE N.SITUACAO = '3'"},
            {"venda cancelada", "SELECT COUNT(*) FROM CAIXA C JOIN VENDAS_MASTER V ON V.CODIGO = C.FKVENDA WHERE V.SITUACAO = 'C'"},
            {"compra cancelada", "SELECT COUNT(*) FROM CAIXA C JOIN COMPRA M ON M.ID = C.FKCOMPRA WHERE M.STATUS = 'C'"},
            {"OS cancelada", "SELECT COUNT(*) FROM CAIXA C JOIN OS_MASTER O ON O.CODIGO = C.FK_OS WHERE O.SITUACAO = 'C'"},
            {"caixa de NF-e autorizada diferente do dinheiro da nota",
             "SELECT COUNT(*) FROM NFE_MASTER N WHERE N.SITUACAO = '2' AND COALESCE(N.DINHEIRO, 0) <> "
             "(SELECT COALESCE(SUM(ENTRADA - SAIDA), 0) FROM CAIXA C WHERE C.FK_NFE = N.CODIGO)"},
        };
        for (const auto& o : orfaos)
            EXPECT_EQ(valor(o.sqlTexto).toInt(), 0) << o.oque;
    }
};

} // namespace

TEST_P(LivrosDaLoja, SequenciaSorteadaMantemEstoqueECaixaCoerentes)
{
    SCOPED_TRACE(QStringLiteral("semente %1 (QUOREL_LIVROS_SEMENTES=%1 repete a sequência)").arg(GetParam()).toStdString());
    constexpr int Passos = 30;
    for (int i = 1; i <= Passos && !HasFailure(); ++i) {
        passoSorteado();
        if (i % 6 == 0)
            conferir();
    }
    if (!HasFailure()) {
        completar();
        conferir();
    }
    // The generator reached every kind of operation.
    if (!HasFailure()) {
        for (std::size_t k = 0; k < std::size_t(Operacao::Quantas); ++k)
            EXPECT_GT(feitas[k], 0) << "nunca feita: " << kNomesOperacao[k] << "\n"
                                    << passos.join(u'\n').toStdString();
    }
    // QUOREL_LIVROS_MOSTRAR=1 prints what the sequence did, also when it passed.
    if (qEnvironmentVariableIntValue("QUOREL_LIVROS_MOSTRAR"))
        std::fprintf(stderr, "%s\n", passos.join(u'\n').toUtf8().constData());
}

INSTANTIATE_TEST_SUITE_P(Sementes, LivrosDaLoja, ::testing::ValuesIn(sementesLivros()),
                         [](const ::testing::TestParamInfo<quint32>& i) { return std::to_string(i.param); });

} // namespace quorel::teste
