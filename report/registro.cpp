/*
 * Turns a report name such as "RelPagar.fr3" into a laid-out document. prepararRelatorio is the
 * way in: it has carregarModelo choose a layout, hands that layout with the data and variables to
 * gerarRelatorio, then takes the document's title from the registry. chaveModelo reduces names to
 * one comparable key, used by both the file search and the registry. When no layout file exists,
 * tabelaSimples builds a layout from the registered entry and the main dataset, with bracketed
 * placeholders to be filled in later. The registry behind padrao() is shared by the whole process,
 * so a registrar call on it affects later lookups everywhere.
 */
#include "report/registro.h"

#include "base/errors.h"
#include "base/home.h"
#include "report/fontes.h"
#include "report/formatos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quorel::relatorio {

namespace {

// tabelaSimples looks for TITULO and SALDO in an entry's variaveis with case respected, so entries
// must use these exact capitals. These are namespace-scope objects built at start-up: a static
// initialiser in another source file must not call padrao(), since they may not exist yet.
const QString PARAMETRO = QStringLiteral("PARAMETRO");
const QString SALDO = QStringLiteral("SALDO");
const QString TITULO = QStringLiteral("TITULO");
// Width and height of a receipt roll. A width under 150 is what makes tabelaSimples pick its
// narrow layout: small margins, smaller type and no logo.
constexpr QSizeF Bobina {80.0, 297.0};

// Builds the entries by value; nothing here is looked up directly. padrao() feeds them through
// registrar, so two names with the same key (case and extension ignored) would leave one entry,
// holding the later definition in the earlier one's position.
QList<ModeloRegistrado> modelosDoPrograma()
{
    // Leaving out variaveis gives {PARAMETRO}, while an explicit {} gives an empty list, as for
    // RelLCP.fr3. The file name goes through fromLatin1, so it must stay within Latin-1, unlike
    // the titles, which are QStringLiteral.
    auto m = [](const char* nome, const QString& titulo, QStringList conjuntos, QStringList variaveis = {PARAMETRO}) {
        ModeloRegistrado r;
        r.nome = QString::fromLatin1(nome);
        r.titulo = titulo;
        r.conjuntos = std::move(conjuntos);
        r.variaveis = std::move(variaveis);
        return r;
    };
    // This wrapper and the ones below take the entry by value and return it, so they can be nested
    // around m(...), each changing its own fields.
    auto bobina = [](ModeloRegistrado r) {
        r.papel = Bobina;
        return r;
    };
    // Fixes landscape from the start. An entry without it is still turned by tabelaSimples when
    // its columns don't fit in portrait.
    auto paisagem = [](ModeloRegistrado r) {
        r.paisagem = true;
        return r;
    };
    // Rows of several kinds (per CFOP, per CSOSN, per CST) whose amounts must not be added up.
    auto semTotais = [](ModeloRegistrado r) {
        // An empty list would mean "total each decimal column", so the list has to hold something
        // that matches no field. "-" does that as long as no dataset has a field of that name.
        r.totais = {QStringLiteral("-")};
        return r;
    };
    // Field names are read as Latin-1 and headings as UTF-8, because the headings carry accents
    // ("Código"). The order of the pairs is the order of the printed columns.
    const auto comColunas = [](ModeloRegistrado r, std::initializer_list<std::pair<const char*, const char*>> colunas,
                               QStringList totais = {}) {
        for (const auto& [campo, cabecalho] : colunas)
            r.colunas << qMakePair(QString::fromLatin1(campo), QString::fromUtf8(cabecalho));
        // Replaces the totals even when the argument is left out. Wrapping a semTotais(...) entry
        // in comColunas would therefore lose its "-"; pass the "-" as the third argument, as the
        // stock lists do.
        r.totais = std::move(totais);
        return r;
    };
    const QString rel = QStringLiteral("frxDBRel");
    return {
        // Report parameter screens.
        m("RelHist_Vendas.fr3", QStringLiteral("HISTÓRICO DE VENDAS"), {rel, QStringLiteral("frxDBFPG")}),
        m("RelHist_Vendas_D.fr3", QStringLiteral("HISTÓRICO DE VENDAS - DETALHADO"),
          {rel, QStringLiteral("frxDBItensV"), QStringLiteral("frxDBItensNFe"), QStringLiteral("frxDBFPG"), QStringLiteral("frxDBFPG_NFE")}),
        m("RelHist_Compras.fr3", QStringLiteral("HISTÓRICO DE COMPRAS"), {QStringLiteral("frxDBCompra")}),
        m("RelHist_ComprasD.fr3", QStringLiteral("HISTÓRICO DE COMPRAS - DETALHADO"),
          {QStringLiteral("frxDBCompraD"), QStringLiteral("frxDBItensCO")}),
        m("RelHistOrcamento.fr3", QStringLiteral("HISTÓRICO DE ORÇAMENTOS"), {QStringLiteral("frxDBOrcamento")}),
        m("RelPagar.fr3", QStringLiteral("RELATÓRIO - CONTAS À PAGAR"), {QStringLiteral("frxDBPagar")}, {PARAMETRO, SALDO}),
        m("RelReceber.fr3", QStringLiteral("RELATÓRIO - CONTAS À RECEBER"), {QStringLiteral("frxDBReceber")}, {PARAMETRO, SALDO}),
        m("RelCaixa.fr3", QStringLiteral("RELATÓRIO - MOVIMENTO DE CAIXA"), {QStringLiteral("frxDBCaixa"), QStringLiteral("frxDBSaldo")},
          {PARAMETRO, SALDO}),
        m("RelProdutoVenda.fr3", QStringLiteral("PRODUTOS VENDIDOS"), {QStringLiteral("frxDBVendas")}, {TITULO, PARAMETRO}),
        m("RelVendasLucro.fr3", QStringLiteral("PRODUTOS - LUCRATIVIDADE"), {QStringLiteral("frxDBLucro")}, {TITULO, PARAMETRO}),
        m("RelDiario.fr3", QStringLiteral("VENDAS POR PDV - DIÁRIO DE CAIXA"), {QStringLiteral("frxDBDiario")}),
        m("RelVendasFpg.fr3", QStringLiteral("VENDAS POR FORMA DE PAGAMENTO"), {QStringLiteral("frxDBFPG")}),
        m("RelVendasFPGD.fr3", QStringLiteral("VENDAS POR FORMA DE PAGAMENTO - DETALHADO"), {QStringLiteral("frxDBFPGD")}),
        m("RelFinanceiro.fr3", QStringLiteral("RESUMO FINANCEIRO POR CONTA"), {QStringLiteral("frxDBDiario")}),
        m("RelComissaoResumido.fr3", QStringLiteral("COMISSÃO DE VENDEDORES - RESUMIDO"), {QStringLiteral("frxDBResumido")}),
        m("RelComissaoDetalhado.fr3", QStringLiteral("COMISSÃO DE VENDEDORES - DETALHADO"), {QStringLiteral("frxDBDetalhado")}),
        m("RelBalancoFi.fr3", QStringLiteral("BALANÇO FINANCEIRO"), {QStringLiteral("frxDBBalanco")}),
        m("RelCurvaABC.fr3", QStringLiteral("CURVA ABC"), {QStringLiteral("frxDBVendas")}),
        m("RelFinanceiroCartao.fr3", QStringLiteral("FINANCEIRO - CARTÃO"), {QStringLiteral("frxCartao")}),
        m("RelFinanceiroPlanoR.fr3", QStringLiteral("FINANCEIRO POR PLANO DE CONTAS - RESUMIDO"), {QStringLiteral("frxPlanoR")}),
        m("RelFinanceiroPlanoD.fr3", QStringLiteral("FINANCEIRO POR PLANO DE CONTAS - DETALHADO"), {QStringLiteral("frxPlanoD")}),
        m("RelProdutoPreco.fr3", QStringLiteral("PRODUTOS COM PREÇO ALTERADO"), {QStringLiteral("frxDBProduto")}),
        // Sales, histories and staff.
        m("RelProdutoVendaR.fr3", QStringLiteral("PRODUTOS VENDIDOS - RESUMIDO"), {QStringLiteral("frxDBHistoricoR")}),
        m("RelHistoricoVendaProduto.fr3", QStringLiteral("HISTÓRICO DE VENDAS POR PRODUTO"), {QStringLiteral("frxDBHistorico")}),
        m("RelProdutoVenda_MargemContribucao.fr3", QStringLiteral("PRODUTOS VENDIDOS - MARGEM DE CONTRIBUIÇÃO"),
          {QStringLiteral("frxDBMargemContribuicao")}),
        m("RelHistoricoVendaProdutoClienteR.fr3", QStringLiteral("VENDAS DE PRODUTOS POR CLIENTE - RESUMIDO"), {QStringLiteral("frxDBHistoricoR")}),
        m("RelHistoricoVendaProdutoCliente.fr3", QStringLiteral("VENDAS DE PRODUTOS POR CLIENTE - DETALHADO"), {QStringLiteral("frxDBHistorico")}),
        m("RelHistoricoVendaProdutoVddR.fr3", QStringLiteral("VENDAS DE PRODUTOS POR VENDEDOR - RESUMIDO"), {QStringLiteral("frxDBHistoricoR")}),
        m("RelHistoricoVendaProdutoVdd.fr3", QStringLiteral("VENDAS DE PRODUTOS POR VENDEDOR - DETALHADO"), {QStringLiteral("frxDBHistorico")}),
        m("RelPedidoVenda.fr3", QStringLiteral("PEDIDO DE VENDA"), {QStringLiteral("frxDBPV"), QStringLiteral("frxDBItens"), QStringLiteral("frxDBCliente")}),
        m("RelPedidoVendaEntrega.fr3", QStringLiteral("PEDIDO DE VENDA - ENTREGA"),
          {QStringLiteral("frxDBPV"), QStringLiteral("frxDBItens"), QStringLiteral("frxDBCliente")}),
        m("RelDevolucao.fr3", QStringLiteral("DEVOLUÇÃO DE VENDA"), {QStringLiteral("frxDBItens"), QStringLiteral("frxDBPV")}),
        bobina(m("RelDevolucao80mm.fr3", QStringLiteral("DEVOLUÇÃO DE VENDA"), {QStringLiteral("frxDBItens"), QStringLiteral("frxDBPV")})),
        m("RelSementes.fr3", QStringLiteral("PEDIDO DE SEMENTES"),
          {QStringLiteral("frxDBPV"), QStringLiteral("frxDBItens"), QStringLiteral("frxDBCobranca"), QStringLiteral("frxDBEntrega")}),
        m("RelSal.fr3", QStringLiteral("PEDIDO DE SAL"),
          {QStringLiteral("frxDBPV"), QStringLiteral("frxDBItens"), QStringLiteral("frxDBCobranca"), QStringLiteral("frxDBEntrega")}),
        m("RelVendedores.fr3", QStringLiteral("RELAÇÃO DE VENDEDORES"), {}),
        m("RelTabelaPreco.fr3", QStringLiteral("TABELAS DE PREÇO"), {QStringLiteral("frxDBTabela")}),
        m("RelOrcamento.fr3", QStringLiteral("ORÇAMENTO"), {QStringLiteral("frxDBItensO"), QStringLiteral("frxDBOrcamento")}),
        m("RelFPG.fr3", QStringLiteral("VENDAS POR FORMA DE PAGAMENTO"), {QStringLiteral("frxDBFPG")}),
        m("RelEntregador.fr3", QStringLiteral("ENTREGAS POR ENTREGADOR"), {QStringLiteral("frxDBEntregador")}),
        bobina(m("RelComandaSelfService.fr3", QStringLiteral("COMANDA"), {QStringLiteral("frxDBPedidoSelfService")})),
        // Cash register.
        m("RelResumoCaixa.fr3", QStringLiteral("RESUMO DE CAIXA"), {}),
        bobina(m("RelResumoCaixaBobina.fr3", QStringLiteral("RESUMO DE CAIXA"), {})),
        bobina(m("RelReciboCaixaBobina.fr3", QStringLiteral("RECIBO"), {})),
        m("RelRecibo.fr3", QStringLiteral("RECIBO"), {QStringLiteral("frxDBRecibo")}),
        bobina(m("RelReciboBobina.fr3", QStringLiteral("RECIBO"), {QStringLiteral("frxDBRecibo"), QStringLiteral("frxDBClientes")})),
        bobina(m("RelReciboBobinaLote.fr3", QStringLiteral("RECIBO"), {QStringLiteral("frxDBRecibo"), QStringLiteral("frxDBClientes")})),
        // Receivables, payables, cash book.
        m("Carne.fr3", QStringLiteral("CARNÊ DE PAGAMENTO"), {QStringLiteral("frxDBReceber")}),
        bobina(m("CarneBobina.fr3", QStringLiteral("CARNÊ DE PAGAMENTO"), {QStringLiteral("frxDBReceber")})),
        m("RelExtratoPagamento.fr3", QStringLiteral("EXTRATO DE PAGAMENTOS"),
          {QStringLiteral("frxDBExtratoPagamento"), QStringLiteral("frxDBClientes"), QStringLiteral("frxDBRecibo")}),
        m("RelContas.fr3", QStringLiteral("CONTAS"), {QStringLiteral("frxDBContas")}),
        m("RelPlano.fr3", QStringLiteral("PLANO DE CONTAS"), {QStringLiteral("frxDBPlano")}),
        m("RelFicha.fr3", QStringLiteral("FICHA FINANCEIRA"), {QStringLiteral("frxDBCaixa"), QStringLiteral("frxDBSaldo")}, {PARAMETRO, SALDO}),
        // Stock, products and purchases.
        m("RelEstoque.fr3", QStringLiteral("RELATÓRIO DE ESTOQUE"), {}),
        m("RelGrupo.fr3", QStringLiteral("GRUPOS DE PRODUTOS"), {}),
        m("RelMarca.fr3", QStringLiteral("MARCAS"), {}),
        m("RelUnidade.fr3", QStringLiteral("UNIDADES"), {}),
        m("RelCompra.fr3", QStringLiteral("COMPRA"), {QStringLiteral("frxDBCompra"), QStringLiteral("frxDBItens")}),
        m("RelDevolucaoCompra.fr3", QStringLiteral("DEVOLUÇÃO DE COMPRA"), {QStringLiteral("frxDBPV"), QStringLiteral("frxDBItens")}),
        m("RelHistoricoProduto.fr3", QStringLiteral("HISTÓRICO DO PRODUTO"), {QStringLiteral("frxDBHistorico")}),
        m("RelPedidoCompra.fr3", QStringLiteral("PEDIDO DE COMPRA"), {QStringLiteral("frxDBCompra"), QStringLiteral("frxDBItens")}),
        m("RelAcerta.fr3", QStringLiteral("ACERTO DE ESTOQUE"), {QStringLiteral("frxDBAcerta")}),
        m("RelAcerta-Perdas.fr3", QStringLiteral("ACERTO DE ESTOQUE - PERDAS"), {QStringLiteral("frxDBAcerta")}),
        m("RelInventario.fr3", QStringLiteral("INVENTÁRIO"), {QStringLiteral("frxDBInventario"), QStringLiteral("frxDBTotal")}),
        m("RelFabrica.fr3", QStringLiteral("FABRICAÇÃO"), {}),
        // The menu's lists: a few columns each, under headings a person reads.
        comColunas(m("RelRestricoes.fr3", QStringLiteral("CLIENTES COM RESTRIÇÃO - SPC/CCF"), {}),
                   {{"CODIGO", "Código"}, {"RAZAO", "Nome / Razão Social"}, {"CNPJ", "CPF/CNPJ"}, {"FONE1", "Telefone"}, {"MUNICIPIO", "Cidade"}, {"UF", "UF"}, {"SPC", "SPC"}, {"CCF", "CCF"}}),
        comColunas(m("RelEstoqueNegativoR.fr3", QStringLiteral("PRODUTOS COM ESTOQUE NEGATIVO"), {}),
                   {{"CODIGO", "Código"}, {"REFERENCIA", "Referência"}, {"DESCRICAO", "Descrição"}, {"UNIDADE", "Und"}, {"QTD_ATUAL", "Estoque"}, {"PR_CUSTO", "Pr. Custo"}, {"PR_VENDA", "Pr. Venda"}},
                   {QStringLiteral("-")}),
        comColunas(m("RelEstoqueMinimo.fr3", QStringLiteral("PRODUTOS ABAIXO DO ESTOQUE MÍNIMO"), {}),
                   {{"CODIGO", "Código"}, {"REFERENCIA", "Referência"}, {"DESCRICAO", "Descrição"}, {"UNIDADE", "Und"}, {"QTD_MIN", "Estoque Mínimo"}, {"QTD_ATUAL", "Estoque"}, {"PR_CUSTO", "Pr. Custo"}},
                   {QStringLiteral("-")}),
        comColunas(m("RelEstoqueConf.fr3", QStringLiteral("CONFERÊNCIA DE ESTOQUE"), {}),
                   {{"CODIGO", "Código"}, {"CODBARRA", "Cód. Barras"}, {"DESCRICAO", "Descrição"}, {"UNIDADE", "Und"}, {"LOCALIZACAO", "Localização"}, {"QTD_ATUAL", "Estoque"}, {"CONFERIDO", "Contado"}},
                   {QStringLiteral("-")}),
        comColunas(m("RelEstoqueGrade.fr3", QStringLiteral("ESTOQUE POR GRADE"), {}),
                   {{"CODIGO", "Código"}, {"DESCRICAO", "Produto"}, {"GRADE", "Tamanho / Cor"}, {"QTD", "Estoque"}, {"PRECO", "Preço"}},
                   {QStringLiteral("-")}),
        comColunas(m("RelEstoqueComposicao.fr3", QStringLiteral("COMPOSIÇÃO DE PRODUTOS"), {}),
                   {{"CODIGO", "Código"}, {"DESCRICAO", "Descrição"}, {"QTD_ATUAL", "Estoque"}, {"PR_VENDA", "Pr. Venda"}},
                   {QStringLiteral("-")}),
        // People and service orders.
        m("RelOS.fr3", QStringLiteral("ORDEM DE SERVIÇO"), {QStringLiteral("frxDBOS_Master"), QStringLiteral("frxDBOS_Detalhe")}),
        bobina(m("RelOS80.fr3", QStringLiteral("ORDEM DE SERVIÇO"), {QStringLiteral("frxDBOS_Master"), QStringLiteral("frxDBOS_Detalhe")})),
        m("RelOS_Otica.fr3", QStringLiteral("ORDEM DE SERVIÇO - ÓTICA"), {QStringLiteral("frxDBOS_Master"), QStringLiteral("frxDBOS_Detalhe")}),
        m("RelOS_Roupas.fr3", QStringLiteral("ORDEM DE SERVIÇO"),
          {QStringLiteral("frxDBOS_Master"), QStringLiteral("frxDBOS_Detalhe"), QStringLiteral("frxDBOS_Imagem")}),
        m("RelLaudo.fr3", QStringLiteral("LAUDO DE CLASSIFICAÇÃO"), {QStringLiteral("frxDBLaudo")}),
        m("RelLaudoD.fr3", QStringLiteral("LAUDO DE CLASSIFICAÇÃO - DETALHADO"), {QStringLiteral("frxDBLaudo")}),
        // Fiscal documents and bookkeeping.
        paisagem(m("ListadeNFCe.fr3", QStringLiteral("LISTA DE NFC-e"), {})),
        paisagem(m("ListadeNFe.fr3", QStringLiteral("LISTA DE NF-e"), {QStringLiteral("frxDBDataset1")})),
        paisagem(m("ListadeCTE.fr3", QStringLiteral("LISTA DE CT-e"), {QStringLiteral("frxDBDataset1")})),
        paisagem(m("RelNFE.fr3", QStringLiteral("LISTA DE NF-e REFERENCIADAS"), {})),
        m("RelSat.fr3", QStringLiteral("CUPONS FISCAIS ELETRÔNICOS"), {}),
        m("RelContador.fr3", QStringLiteral("RELATÓRIO PARA O CONTADOR"), {QStringLiteral("frxDBContador")}),
        m("RelRemetente.fr3", QStringLiteral("REMETENTES"), {}),
        m("RelTomador.fr3", QStringLiteral("TOMADORES"), {}),
        m("RelVeiculos.fr3", QStringLiteral("VEÍCULOS"), {}),
        m("RelLCP.fr3", QStringLiteral("LISTA DE SERVIÇOS"), {QStringLiteral("frxDBLCP")}, {}),
        m("RelEstoqueFiscalR.fr3", QStringLiteral("ESTOQUE FISCAL - RESUMIDO"), {QStringLiteral("frxDBInventarioR")}, {}),
        paisagem(m("RelEstoqueFiscalD.fr3", QStringLiteral("ESTOQUE FISCAL - DETALHADO"), {QStringLiteral("frxDBInventarioD")}, {})),
        m("RelCsosn_Cst.fr3", QStringLiteral("INVENTÁRIO POR CSOSN/CST"), {QStringLiteral("frxDBInventario")}),
        semTotais(m("RelCFOP_CST_CSOSN.fr3", QStringLiteral("VENDAS POR CFOP, CSOSN E CST"), {QStringLiteral("frxDBVendas")})),
        m("RelProdutoMonoR.fr3", QStringLiteral("VENDAS DE PRODUTOS MONOFÁSICOS - RESUMIDO"), {QStringLiteral("frxDBVendasR")}),
        paisagem(m("RelProdutoMonoD.fr3", QStringLiteral("VENDAS DE PRODUTOS MONOFÁSICOS - DETALHADO"), {QStringLiteral("frxDBVendasD")})),
    };
}

} // namespace

// Both sides of a comparison must go through this function. "C:\Relatorio\RelPagar.fr3" becomes
// "C:/Relatorio/RelPagar.fr3", then "RelPagar.fr3", then "relpagar". A blank name, or a path
// ending in a slash, gives an empty key.
QString chaveModelo(const QString& nome)
{
    // Screens may hand over the whole Windows-style path ("...\\Relatorio\\RelPagar.fr3").
    QString n = QFileInfo(QString(nome.trimmed()).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
    // Just the last dot counts: "a.b.fr3" gives "a.b", and a name passed without extension but
    // with a dot in it loses what follows that dot. The test for > 0 keeps a name like ".fr3"
    // whole instead of cutting it down to an empty key.
    const qsizetype ponto = n.lastIndexOf(QLatin1Char('.'));
    if (ponto > 0)
        n.truncate(ponto);
    return n.toLower();
}

RegistroRelatorios& RegistroRelatorios::padrao()
{
    // A local static is built once, on the first call, and the language makes that first
    // construction thread-safe. Later registrar calls through the returned reference have no lock,
    // so they must not run while another thread is looking up a report.
    static RegistroRelatorios r = [] {
        RegistroRelatorios reg;
        // The temporary list lives until the loop ends, so its entries can be moved out instead of
        // copied.
        for (ModeloRegistrado& m : modelosDoPrograma())
            reg.registrar(std::move(m));
        return reg;
    }();
    return r;
}

// Keeps one entry per key, which is why modelo() may stop at its first match. Appending can
// reallocate the list, so pointers obtained earlier from modelo() must not be used after this
// call.
void RegistroRelatorios::registrar(ModeloRegistrado modelo)
{
    // Taken before the loop because modelo is moved from below and its name can't be relied on
    // afterwards.
    const QString chave = chaveModelo(modelo.nome);
    for (ModeloRegistrado& m : m_modelos)
        if (chaveModelo(m.nome) == chave) {
            // Assigning in place keeps the entry's position in modelos().
            m = std::move(modelo);
            return;
        }
    m_modelos << std::move(modelo);
}

// Scans the list and works out each entry's key again, so "RelPagar", "RELPAGAR.FR3" and a full
// path find the same entry. The pointer refers to an element of m_modelos: null when there is no
// match, and good only until the list changes.
const ModeloRegistrado* RegistroRelatorios::modelo(const QString& nome) const
{
    const QString chave = chaveModelo(nome);
    for (const ModeloRegistrado& m : m_modelos)
        if (chaveModelo(m.nome) == chave)
            return &m;
    return nullptr;
}

namespace {

// The file "<key>.qrel" of a folder, whatever the case of its name.
QString acharArquivo(const QString& pasta, const QString& chave)
{
    // QDir treats an empty path as the current directory, so without this check a layout could be
    // picked up from wherever the program was started.
    if (pasta.isEmpty())
        return {};
    const QDir dir(pasta);
    if (!dir.exists())
        return {};
    // The folder is listed and compared in lower case because asking for the file by name would
    // miss "RelPagar.qrel" on a case-sensitive file system. chave is already in lower case. If two
    // names differ only in case, the first one listed wins.
    for (const QString& f : dir.entryList({QStringLiteral("*")}, QDir::Files))
        if (f.toLower() == chave + QStringLiteral(".qrel"))
            return dir.filePath(f);
    return {};
}

// Reads folder files and built-in resources alike, since QFile opens ":/" paths too. lerDefinicao
// receives the bare file name along with the contents.
Definicao lerArquivo(const QString& caminho)
{
    QFile f(caminho);
    // A layout that exists but can't be opened stops the report with the path and the system's
    // reason. carregarModelo doesn't catch this, so it doesn't move on to the next source.
    if (!f.open(QIODevice::ReadOnly))
        throw Erro(QStringLiteral("Não foi possível ler o modelo de relatório %1: %2").arg(caminho, f.errorString()));
    return lerDefinicao(f.readAll(), QFileInfo(caminho).fileName());
}

} // namespace

// Tries the sources in order and returns at the first hit. The data and the registry matter just
// for the last one, so a name that was never registered still works if a layout file exists for
// it.
ModeloCarregado carregarModelo(const QString& nome, const Dados& dados, const QString& pastaRelatorio,
                               const RegistroRelatorios& registro)
{
    const QString chave = chaveModelo(nome);
    ModeloCarregado r;
    // With an empty key the searches would look for a file called plain ".qrel". Skipping them
    // sends a blank name straight to the error at the end.
    if (!chave.isEmpty()) {
        const QString pasta = pastaRelatorio.isEmpty() ? Home::caminho(QStringLiteral("Relatorio")) : pastaRelatorio;
        // The installation's folder comes first, so a shop's layout overrides a built-in one of
        // the same key.
        if (const QString arq = acharArquivo(pasta, chave); !arq.isEmpty()) {
            r.definicao = lerArquivo(arq);
            r.origem = ModeloCarregado::Origem::Pasta;
            r.arquivo = arq;
            return r;
        }
        if (const QString arq = acharArquivo(QStringLiteral(":/relatorios"), chave); !arq.isEmpty()) {
            r.definicao = lerArquivo(arq);
            r.origem = ModeloCarregado::Origem::Programa;
            r.arquivo = arq;
            return r;
        }
        // tabelaSimples raises its own error when no usable dataset was given, so a registered
        // name can fail with a different message from the one below. arquivo stays empty here.
        if (const ModeloRegistrado* m = registro.modelo(nome)) {
            r.definicao = tabelaSimples(*m, dados);
            r.origem = ModeloCarregado::Origem::TabelaSimples;
            return r;
        }
    }
    throw Erro(QStringLiteral("Modelo de relatório não encontrado: ") + nome);
}

namespace {

// The box is x, y, width, height within its band, in the paper's units. Vertical centring is added
// here, so callers pass the horizontal alignment alone.
Elemento texto(QRectF caixa, QString t, double tamanho = 8, bool negrito = false, Qt::Alignment a = Qt::AlignLeft)
{
    Elemento e;
    e.caixa = caixa;
    e.texto = std::move(t);
    e.fonte.tamanho = tamanho;
    e.fonte.negrito = negrito;
    e.alinhamento = a | Qt::AlignVCenter;
    return e;
}

// A horizontal rule is a box of zero height whose width is the rule's length.
Elemento linha(double y, double largura)
{
    Elemento e;
    e.tipo = TipoElemento::Linha;
    e.caixa = QRectF(0, y, largura, 0);
    e.espessura = 0.3;
    return e;
}

// Decides three things for a column: the two-decimal format, the way it is measured and, when the
// entry lists no totals, whether it is summed. Integers are left out so that codes and counts keep
// their plain form.
bool decimal(const QVariant& v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

// Decides right alignment. It goes by the stored type, so digits held as text stay on the left,
// and an invalid QVariant isn't a number.
bool numerico(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// The main dataset: the first registered one the screen handed over, else the first it
// handed over that is not the company's.
const ConjuntoDados* conjuntoPrincipal(const ModeloRegistrado& modelo, const Dados& dados)
{
    // The registered order sets the priority, not the order in which the screen added the data.
    // For RelCaixa.fr3, frxDBCaixa is used when present and frxDBSaldo otherwise.
    for (const QString& n : modelo.conjuntos)
        if (const ConjuntoDados* cd = dados.conjunto(n))
            return cd;
    // The company dataset feeds the page heading; taken as the main one, it would become the
    // table's rows.
    for (const QString& n : dados.nomes())
        if (n.compare(ConjuntoEmpresa, Qt::CaseInsensitive) != 0)
            return dados.conjunto(n);
    return nullptr;
}

} // namespace

// Reads data just to choose the columns and their widths; the cells themselves are placeholders
// such as "[frxDBTabela.CODIGO]". The same entry can therefore give different widths or
// orientation for different data. The steps depend on each other: choose columns, settle the
// orientation, scale the widths, then build the bands on the final widths.
Definicao tabelaSimples(const ModeloRegistrado& modelo, const Dados& dados)
{
    const ConjuntoDados* cd = conjuntoPrincipal(modelo, dados);
    // Without a dataset there are no fields to make columns from. The message names the dataset
    // the entry expects first, or the report itself when the entry lists none.
    if (!cd)
        throw Erro(QStringLiteral("Conjunto de dados do relatório não informado: ")
                   + (modelo.conjuntos.isEmpty() ? modelo.nome : modelo.conjuntos.first()));
    const QString nomeCd = cd->nome();
    const bool estreito = modelo.papel.width() < 150;

    Definicao d;
    d.nome = modelo.nome;
    d.papel = modelo.papel;
    d.paisagem = modelo.paisagem;
    d.margens = estreito ? QMarginsF(3, 3, 3, 3) : QMarginsF(10, 8, 10, 8);
    const double fonteDados = estreito ? 7 : 8;

    // Columns: what each field needs in the data font, looking at the first rows.
    struct Coluna {
        // Holds the dataset's own spelling of the field, which goes into the placeholders; titulo
        // is what the reader sees.
        QString campo;
        QString titulo;
        // One numeric value in the sample is enough to set this, and one floating-point value to
        // set decimal; neither is cleared again.
        bool numero = false;
        bool decimal = false;
        double largura = 0;
    };
    QList<Coluna> colunas;
    Fonte fDados;
    fDados.tamanho = fonteDados;
    Fonte fTitulo = fDados;
    fTitulo.negrito = true;
    // Caps the measuring cost on long reports. A longer value after row 300 doesn't widen its
    // column and has to shrink within it. With no records, widths come from the headings and no
    // column counts as numeric, so none is totalled unless the entry names it.
    const qsizetype amostra = std::min<qsizetype>(cd->registros(), 300);
    // The registered columns with their headings, else every field under its name.
    QList<QPair<QString, QString>> escolhidas;
    if (modelo.colunas.isEmpty()) {
        for (const QString& campo : cd->campos())
            escolhidas << qMakePair(campo, campo);
    } else {
        // The outer loop runs over the registered columns, so their order wins over the dataset's.
        // A registered field the dataset lacks adds no column, and the dataset's spelling is the
        // one kept.
        for (const auto& [nome, cabecalho] : modelo.colunas)
            for (const QString& campo : cd->campos())
                if (campo.compare(nome, Qt::CaseInsensitive) == 0)
                    escolhidas << qMakePair(campo, cabecalho);
    }
    for (const auto& [campo, cabecalho] : escolhidas) {
        Coluna c;
        c.campo = campo;
        c.titulo = cabecalho;
        bool binario = false;
        // Starts from the bold heading, so a column of short values is still wide enough for its
        // title, within the limits below.
        double maior = Medidor::largura(fTitulo, cabecalho);
        for (qsizetype l = 0; l < amostra; ++l) {
            const QVariant v = cd->valor(l, campo);
            // One byte-array value in the sample drops the whole column, so there is no point in
            // measuring the rest.
            if (v.typeId() == QMetaType::QByteArray) {
                binario = true;
                break;
            }
            if (numerico(v))
                c.numero = true;
            if (decimal(v))
                c.decimal = true;
            // Runs after the decimal flag is set, so that a decimal value is measured with the
            // ",0.00" format it will print with.
            maior = std::max(maior, Medidor::largura(fDados, formatarValor(v, c.decimal ? QStringLiteral(",0.00") : QString())));
        }
        if (binario)
            continue; // pictures and blobs have no place in a table
        // Adds 1.5 of padding and keeps the result between 10 and 90: a widest text of 5 gives
        // 6.5, raised to 10; 42 gives 43.5; 200 is cut to 90. The upper limit stops one long
        // description from squeezing the other columns.
        c.largura = std::clamp(maior + 1.5, 10.0, 90.0);
        colunas << c;
    }
    double total = 0;
    for (const Coluna& c : colunas)
        total += c.largura;
    // Landscape is tried before any shrinking, and not on rolls, whose width is fixed.
    if (!estreito && !d.paisagem && total > d.larguraUtil())
        d.paisagem = true;
    // Read again after the possible turn to landscape. The widths in the bands below derive from
    // this value, so the orientation must not change after this point.
    const double util = d.larguraUtil();
    // A roll is also scaled up, so that its columns fill the paper. With 190 usable and columns
    // totalling 285, the factor is 2/3 and a column of 90 becomes 60; on a roll with 74 usable and
    // 37 needed, the factor is 2. Testing total > 0 avoids dividing by zero when no column was
    // left.
    if (total > util || (estreito && total > 0)) {
        // Too wide: every column gives up the same share and its text shrinks to fit.
        const double k = util / total;
        for (Coluna& c : colunas)
            c.largura *= k;
    }

    // Company heading on every page.
    Banda cab;
    cab.altura = estreito ? 16 : 20;
    const QString emp = ConjuntoEmpresa + QLatin1Char('.');
    // Leaves the logo's width of 28 plus a gap of 2; without a logo the text starts at the edge.
    const double xTexto = estreito ? 0 : 30;
    if (!estreito) {
        Elemento logo;
        logo.tipo = TipoElemento::Imagem;
        logo.caixa = QRectF(0, 0, 28, 18);
        // An image element names its field bare, without the square brackets that the text
        // elements use.
        logo.texto = emp + QStringLiteral("LOGOMARCA");
        cab.elementos << logo;
    }
    Elemento fantasia = texto({xTexto, 0, util - xTexto, 6}, QLatin1Char('[') + emp + QStringLiteral("FANTASIA]"), 12, true);
    fantasia.fonteMinima = 6;
    cab.elementos << fantasia;
    cab.elementos << texto({xTexto, 6, util - xTexto, 4}, QLatin1Char('[') + emp + QStringLiteral("RAZAO]"), 8);
    cab.elementos << texto({xTexto, 10, util - xTexto, 4},
                           QLatin1Char('[') + emp + QStringLiteral("ENDERECO], [") + emp + QStringLiteral("NUMERO] - [") + emp
                               + QStringLiteral("BAIRRO]"),
                           7);
    cab.elementos << texto({xTexto, 14, util - xTexto, 4},
                           QStringLiteral("Fone: [") + emp + QStringLiteral("FONE]   E-mail: [") + emp + QStringLiteral("EMAIL]"), 7);
    // last() is the phone and e-mail line just added, so this has to stay directly after that
    // append.
    cab.elementos.last().fonteMinima = 5;
    cab.elementos << linha(cab.altura - 0.5, util);
    // Fills in the smallest font size where none was chosen; the trade name keeps its 6.
    for (Elemento& e : cab.elementos)
        if (e.tipo == TipoElemento::Texto && e.fonteMinima == 0)
            e.fonteMinima = 5;
    d.cabecalhoPagina = cab;

    // Title and parameter line on the first page.
    Banda titulo;
    titulo.altura = 13;
    // An entry that lists TITULO gets its title from the screen when the report is generated. The
    // toUpper below then acts on the placeholder, not on its value, so the placeholder must
    // already be in capitals.
    const QString textoTitulo = modelo.variaveis.contains(TITULO) ? QStringLiteral("[TITULO]") : modelo.titulo;
    Elemento t = texto({0, 1, util, 7}, textoTitulo.toUpper(), estreito ? 10 : 12, true, Qt::AlignHCenter);
    t.fonteMinima = 6;
    titulo.elementos << t;
    Elemento par = texto({0, 8, util, 5}, QStringLiteral("[PARAMETRO]"), 8, false, Qt::AlignHCenter);
    // The line ends at 13, the bottom of the band, so a long description of the filters needs
    // leave to grow.
    par.cresce = true;
    titulo.elementos << par;
    d.titulo = titulo;

    // Column headings on every page.
    Banda colunasCab;
    colunasCab.altura = 6;
    double x = 0;
    for (const Coluna& c : colunas) {
        // Position, width and side must match the detail cells built below, or headings and values
        // drift apart; both loops walk the same list from x = 0.
        Elemento e = texto({x, 0.5, c.largura, 5}, c.titulo, fonteDados, true, c.numero ? Qt::AlignRight : Qt::AlignLeft);
        e.fonteMinima = 4;
        colunasCab.elementos << e;
        x += c.largura;
    }
    colunasCab.elementos << linha(5.8, util);
    d.cabecalhoColunas = colunasCab;

    // One row per record.
    Secao s;
    s.conjunto = nomeCd;
    s.detalhe.altura = estreito ? 3.8 : 4.2;
    x = 0;
    for (const Coluna& c : colunas) {
        Elemento e = texto({x, 0, c.largura, s.detalhe.altura}, QLatin1Char('[') + nomeCd + QLatin1Char('.') + c.campo + QLatin1Char(']'),
                           fonteDados, false, c.numero ? Qt::AlignRight : Qt::AlignLeft);
        // Only decimal columns get a format, so an integer code prints without thousands marks or
        // decimals.
        e.formato = c.decimal ? QStringLiteral(",0.00") : QString();
        e.fonteMinima = 4;
        s.detalhe.elementos << e;
        x += c.largura;
    }
    d.secoes << s;

    // Totals under their columns.
    Banda sumario;
    sumario.altura = 6;
    sumario.elementos << linha(0.3, util);
    x = 0;
    bool algum = false;
    // Negative means no total placed yet; zero can't serve for that, being the position of the
    // first column.
    double xPrimeiroTotal = -1;
    for (const Coluna& c : colunas) {
        // A non-empty list replaces the decimal rule altogether: it can total an integer column,
        // and it leaves out decimal ones it doesn't name. With {"-"}, as for RelEstoqueGrade.fr3,
        // neither QTD nor PRECO is summed.
        const bool soma = modelo.totais.isEmpty() ? c.decimal
                                                  : modelo.totais.contains(c.campo, Qt::CaseInsensitive);
        if (soma) {
            Elemento e = texto({x, 0.8, c.largura, 5}, QStringLiteral("[SUM(") + nomeCd + QLatin1Char('.') + c.campo + QStringLiteral(")]"),
                               fonteDados, true, Qt::AlignRight);
            e.formato = QStringLiteral(",0.00");
            e.fonteMinima = 4;
            sumario.elementos << e;
            algum = true;
            if (xPrimeiroTotal < 0)
                xPrimeiroTotal = x;
        }
        x += c.largura;
    }
    // The label runs up to the first total: with columns of 20, 60 and 25 where the third is
    // summed, it gets 80. When nothing is summed, or the first column is, that position gives no
    // usable width and half the page is taken.
    const double larguraRotulo = xPrimeiroTotal > 0 ? xPrimeiroTotal : util / 2;
    sumario.elementos << texto({0, 0.8, larguraRotulo, 5},
                               algum ? QStringLiteral("TOTAL>>>   Registros: [COUNT(") + nomeCd + QStringLiteral(")]")
                                     : QStringLiteral("Registros: [COUNT(") + nomeCd + QStringLiteral(")]"),
                               fonteDados, true);
    sumario.elementos.last().fonteMinima = 4;
    if (modelo.variaveis.contains(SALDO)) {
        // The balance line occupies 6 to 11, below the totals, so the band has to grow from 6 to
        // 11 to hold it.
        sumario.altura = 11;
        sumario.elementos << texto({0, 6, util, 5}, QStringLiteral("SALDO: [SALDO]"), fonteDados, true, Qt::AlignRight);
    }
    d.sumario = sumario;

    // The two texts share the width 60/40. The page total stays a placeholder because the number
    // of pages isn't known until the rows have been laid out.
    Banda rodape;
    rodape.altura = 5;
    rodape.elementos << linha(0.2, util);
    rodape.elementos << texto({0, 0.5, util * 0.6, 4.5}, QStringLiteral("Relatório emitido em [DATE]- [TIME]"), 6.5);
    rodape.elementos << texto({util * 0.6, 0.5, util * 0.4, 4.5}, QStringLiteral("Pág.[PAGE#] de [TOTALPAGES#]"), 6.5, false,
                              Qt::AlignRight);
    d.rodapePagina = rodape;
    return d;
}

} // namespace quorel::relatorio

#include "report/motor.h"

namespace quorel::relatorio {

// No registry is passed on, so the layout search uses padrao(), the same registry the title is
// read from. An Erro from either step reaches the caller.
Documento prepararRelatorio(const QString& nome, const Dados& dados, const Variaveis& variaveis, const QString& pastaRelatorio)
{
    const ModeloCarregado m = carregarModelo(nome, dados, pastaRelatorio);
    Documento doc = gerarRelatorio(m.definicao, dados, variaveis);
    // The registered title wins even when the layout came from a file, and even when a TITULO
    // variable changes the printed heading. For an unregistered name the title set by
    // gerarRelatorio stays.
    if (const ModeloRegistrado* r = RegistroRelatorios::padrao().modelo(nome); r && !r->titulo.isEmpty())
        doc.titulo = r->titulo;
    return doc;
}

} // namespace quorel::relatorio
