/*
 * Builds two constant tables, the menu entries and the tool buttons, and keeps a separate
 * changeable map from item name to the screen factory registered for it. The item's name ties the
 * three together: a button names a menu entry, and a registration is stored under the same name,
 * or that name plus a variant suffix. The tables are built on first use and never change
 * afterwards, so pointers into them stay valid. The map starts empty and is filled through
 * registrarTela; looking up a name absent from it gives nullptr, which is how a caller learns that
 * no screen exists.
 */
#include "app/shell/menu.h"

#include <QHash>

namespace quorel {

namespace {

using M = ModoTela;

// Makes a menu-bar entry: the empty pai is what sets it apart from the items, and mode Nenhum
// means it opens nothing itself. Its nome is the value the items below it repeat as their pai.
EntradaMenu menu(const char* nome, const char* legenda)
{
    // The braces fill EntradaMenu by position, so a field inserted before visivel in the struct
    // would shift these values here, in item() and in separador(). The fields after visivel keep
    // their defaults. Captions are read as UTF-8 because they hold accents; the names are plain
    // ASCII, for which Latin-1 gives the same text.
    return {QString::fromLatin1(nome), QString::fromUtf8(legenda), QString(), QString(), M::Nenhum, false, true};
}

// Makes an item under the menu called pai. Nothing checks that such a menu exists, so pai must
// repeat the exact nome given to menu(), including its case: "MnSistema" but "MNEstoque". When
// atalho is left out, the shortcut is empty.
EntradaMenu item(const char* pai, const char* nome, const char* legenda, M modo, bool aMenu, const char* atalho = "")
{
    return {QString::fromLatin1(nome), QString::fromUtf8(legenda), QString::fromLatin1(pai), QString::fromLatin1(atalho),
            modo, aMenu, true};
}

// The values a command hands its screen besides aMenu.
EntradaMenu comTag(EntradaMenu e, int aTag, int tagTela)
{
    // The entry is a copy received by value, so this helper, comTipo and comTela can wrap an
    // item() call and return the completed entry for add(). A zero in either argument is the same
    // as not setting it, so the table cannot ask for an aTag of 0 explicitly.
    e.aTag = aTag;
    e.tagTela = tagTela;
    return e;
}

// Adds the kind that lets several items share one parameter screen; the screen tells them apart by
// this text, not by the item's caption.
EntradaMenu comTipo(EntradaMenu e, const char* vtipo)
{
    e.vtipo = QString::fromLatin1(vtipo);
    return e;
}

// Adds the text to be put in TDados.tela before the screen opens, for items that differ from one
// another only by that value.
EntradaMenu comTela(EntradaMenu e, const char* tela)
{
    e.tela = QString::fromLatin1(tela);
    return e;
}

// A separator is an ordinary entry whose caption is "-". It still needs a name of its own, because
// entradaMenu searches by name and itensDaTabela passes separators on like the other rows.
EntradaMenu separador(const char* pai, const char* nome)
{
    return {QString::fromLatin1(nome), QStringLiteral("-"), QString::fromLatin1(pai), QString(), M::Nenhum, false, true};
}

// Builds the whole table in display order: the order of the add() calls is the order of the menus
// and of the items in them. Names are keys matched letter by letter by entradaMenu, by
// registrarTela callers and by the rights, so a changed spelling breaks the link without any error
// here. Captions are free to change and may repeat: "CFOP" stands under both MNCFOP1 and MNCFOP.
QList<EntradaMenu> montarTabela()
{
    QList<EntradaMenu> t;
    // Takes the entry by value and moves it into the list, so the temporaries built by the helpers
    // are not copied again.
    const auto add = [&t](EntradaMenu e) { t.append(std::move(e)); };

    add(menu("MnSistema", "Opções Sistema"));
    add(item("MnSistema", "MnEmpresa", "Empresa", M::Aba, true));
    add(item("MnSistema", "MnUsuarios", "Usuários", M::Modal, true));
    add(item("MnSistema", "MMPermisses", "Permissões", M::Modal, false));
    add(item("MnSistema", "MnBackup", "Backup", M::Modal, false));
    add(item("MnSistema", "MnConfig", "Configurações", M::Modal, true));
    {
        // item() always makes a visible entry, so the flag is cleared on a local copy before it is
        // added. The entry stays in the table: entradaMenu still finds it and itensDaTabela hands
        // on visivel = false, rather than the item vanishing from the rights.
        EntradaMenu s = item("MnSistema", "SoftHouse1", "SoftHouse", M::Modal, true);
        s.visivel = false;
        add(s);
    }
    add(item("MnSistema", "erminais1", "Terminais", M::Modal, true));
    add(item("MnSistema", "MNAjustaMenu", "Ajusta Menu", M::Acao, false));
    add(item("MnSistema", "mnEnviarMensagem", "Enviar Mensagem", M::Acao, false));
    add(separador("MnSistema", "N1"));
    add(item("MnSistema", "MnAlterarSenha", "Alterar Senha", M::Modal, false));
    add(item("MnSistema", "MnTroca", "Trocar de Usuário", M::Acao, false));
    add(item("MnSistema", "MnSair", "Sair", M::Acao, false));

    add(menu("MnAdministrativo", "Administrativo"));
    add(item("MnAdministrativo", "MnPessoas", "Pessoas", M::Aba, true));
    add(item("MnAdministrativo", "MNVendedores", "Vendedores", M::Modal, true));
    add(item("MnAdministrativo", "MnContador", "Contador", M::Modal, true));
    add(item("MnAdministrativo", "MNFPG", "Forma de Pagamentos", M::Modal, true));
    add(item("MnAdministrativo", "MNPlano", "Plano de Contas", M::Modal, true));
    add(item("MnAdministrativo", "MNContas", "Contas", M::Modal, true));
    add(item("MnAdministrativo", "MnMesas", "Mesas", M::Modal, true));
    add(item("MnAdministrativo", "MnEntregador", "Entregador", M::Modal, true));
    add(item("MnAdministrativo", "MNTabelaPreco", "Tabela de Preço", M::Modal, true));
    add(separador("MnAdministrativo", "N2"));
    // The kinds do not follow the order of the lines: "1" is by customer, "3" by supplier, "2" by
    // salesperson. MnListagemdeCompras in the Movimento menu also uses "3", so a change to what
    // that kind means affects both items.
    add(comTipo(item("MnAdministrativo", "MNHistoricodeVendas1", "Histórico de Vendas p/ Cliente", M::Modal, false), "1"));
    add(comTipo(item("MnAdministrativo", "MNHistoricodeCompras1", "Histórico de Compras p/ Fornecedor", M::Modal, false), "3"));
    add(comTipo(item("MnAdministrativo", "MNHistoricodeVendas2", "Histórico de Vendas p/ Vendedor", M::Modal, false), "2"));
    // Every item with mode Relatorio needs an entry of the same name in montarRelatorios
    // (menu_comandos.cpp), since abrirRelatorio finds the template and the queries by item name
    // and returns false without one.
    add(item("MnAdministrativo", "MNListaSPCCCF", "Lista SPC/CCF", M::Relatorio, true));

    add(menu("MNEstoque", "Estoque"));
    add(item("MNEstoque", "MNProdutos", "Produtos", M::Aba, true));
    add(item("MNEstoque", "MNGrupo", "Grupo", M::Modal, true));
    add(item("MNEstoque", "MNUnidades", "Unidades", M::Modal, true));
    add(item("MNEstoque", "MnMarca", "Marcas", M::Modal, true));
    add(item("MNEstoque", "MNBalanca", "Balança", M::Modal, false));
    add(item("MNEstoque", "Etiquetas1", "Impressão de Etiquetas", M::Modal, true));
    add(item("MNEstoque", "MNAjustaPreco", "Ajusta Preço", M::Modal, true));
    // The four adjustment items differ by their two numbers (aTag, tagTela): MNAcerta 1 and 1,
    // MNSaldo 0 and 1, AjustaEstoqueFiscal1 2 and 0, AjustaSaldodeEstoqueFiscal1 0 and 2. For
    // MNSaldo, for example, TDados.aTag keeps whatever value it had and only the screen's tag is
    // given.
    add(comTag(item("MNEstoque", "MNAcerta", "Ajusta Estoque", M::Modal, true), 1, 1));
    add(comTag(item("MNEstoque", "MNSaldo", "Ajusta Saldo de Estoque ", M::Modal, false), 0, 1));
    add(item("MNEstoque", "MNZeraEstoqueNegativo", "Zera Estoque Negativo", M::Modal, false));
    add(item("MNEstoque", "FabricarProduto1", "Fabricar Produto", M::Modal, true));
    add(comTag(item("MNEstoque", "AjustaEstoqueFiscal1", "Ajusta Estoque Fiscal", M::Modal, true), 2, 0));
    add(comTag(item("MNEstoque", "AjustaSaldodeEstoqueFiscal1", "Ajusta Saldo de Estoque Fiscal", M::Modal, true), 0, 2));
    add(item("MNEstoque", "MNInventrio", "Inventário de Produtos Fiscal", M::Modal, true));
    add(item("MNEstoque", "MnRelEstoqueFiscal", "Relatório de Estoque Fiscal", M::Modal, false));
    add(item("MNEstoque", "MNHistoricoProduto", "Histórico de Produtos", M::Modal, false));
    add(separador("MNEstoque", "N3"));
    add(item("MNEstoque", "MNEstoqueNegativo", "Relatório de Estoque  - Negativo", M::Relatorio, false));
    add(item("MNEstoque", "MNEstoqueMinimo", "Relatório de Estoque - Mínimo", M::Relatorio, false));
    add(item("MNEstoque", "MNRelatriodeEstoqueGrade", "Relatório de Estoque - Grade", M::Relatorio, false));
    add(item("MNEstoque", "MNRelatriodeEstoqueComposio", "Relatório de Estoque - Composição", M::Relatorio, false));
    add(item("MNEstoque", "MnRelProdPrecoAlterados1", "Relatório de Produtos com Preço Alterado", M::Modal, false));
    // The four rankings differ only by tagTela, 1 to 4 in this order: most sold, least sold, most
    // profitable, least profitable. Moving a line must keep its number with its name.
    add(comTag(item("MNEstoque", "MNProdutosMaisVendidos", "Produtos mais vendidos", M::Modal, false), 0, 1));
    add(comTag(item("MNEstoque", "MNProdutosmenosvendidos", "Produtos menos vendidos", M::Modal, false), 0, 2));
    add(comTag(item("MNEstoque", "MNProdutosmaislucrativos", "Produtos mais lucrativos", M::Modal, false), 0, 3));
    add(comTag(item("MNEstoque", "MNProdutosmenoslucrativos", "Produtos menos lucrativos", M::Modal, false), 0, 4));
    add(item("MNEstoque", "MNCurvaABC", "Curva ABC", M::Modal, false));
    add(item("MNEstoque", "MNListaConfEstoque", "Listagem - Conferência de Estoque", M::Relatorio, false));

    add(menu("MNFinanceiro", "Financeiro"));
    add(item("MNFinanceiro", "MNCP", "Contas à Pagar", M::Aba, true));
    add(item("MNFinanceiro", "MnCR", "Contas à Receber", M::Aba, true));
    add(item("MNFinanceiro", "MNFichadeCliente", "Ficha de Clientes", M::Aba, true));
    add(item("MNFinanceiro", "MnCaixa", "Livro de Caixa", M::Aba, true));
    add(item("MNFinanceiro", "MnTransfConta", "Transferência de Contas", M::Modal, false));
    add(item("MNFinanceiro", "MnRecibo", "Recibo", M::Modal, false));
    add(separador("MNFinanceiro", "N4"));
    add(item("MNFinanceiro", "MNComissodeVendedores", "Relatório Comissão de  Vendedores  ", M::Modal, false));
    add(item("MNFinanceiro", "MNDiriodeCaixa", "Relatório de Vendas por PDV", M::Modal, true));
    add(item("MNFinanceiro", "MnRelatriodeLivroCaixa", "Relatório de Movimento Caixa", M::Modal, false));
    add(item("MNFinanceiro", "MnRelatriodeContasReceber", "Relatório de Contas à Receber", M::Modal, false));
    add(item("MNFinanceiro", "MnRelatriodeContasPagar", "Relatório de Contas à Pagar", M::Modal, false));
    add(item("MNFinanceiro", "MNMapadeAnliseFinanceira", "Relatório Vendas por Forma de Pagamento", M::Modal, false));
    add(item("MNFinanceiro", "MNFluxodeCaixa", "Relatório Resumo Financeiro p/ Conta", M::Modal, true));
    add(item("MNFinanceiro", "MNRelatriodeCartao", "Relatório Financeiro  - Cartão", M::Modal, false));
    add(item("MNFinanceiro", "MNBalanoFinanceiro", "Relatório Balanço Financeiro", M::Modal, false));
    add(item("MNFinanceiro", "ResumoCaixa1", "Relatório Resumo Caixa", M::Modal, false));
    add(item("MNFinanceiro", "RelatrioporPlanodeContas1", "Relatório por Plano de Contas", M::Modal, false));

    add(menu("MnBoleto", "Boleto"));
    add(item("MnBoleto", "Configurao1", "Configuração", M::Modal, false));
    add(item("MnBoleto", "Remessa1", "Remessa", M::Aba, true));
    add(item("MnBoleto", "Retorno1", "Retorno", M::Aba, true));

    add(menu("MnMovimento", "Movimento"));
    add(item("MnMovimento", "MnOramento", "Orçamento", M::Aba, true));
    add(item("MnMovimento", "MnPDV", "PDV", M::Acao, false));
    add(item("MnMovimento", "Delivery1", "Delivery", M::Acao, false));
    add(item("MnMovimento", "Restaurante1", "Restaurante", M::Acao, false));
    add(item("MnMovimento", "mnPedidoSelfService", "Comanda Self-Service", M::Aba, true));
    add(item("MnMovimento", "MNVendas", "Pedido de Vendas", M::Aba, true));
    // These two set TDados.tela, "SEMENTE" or "SAL", and leave aMenu false, so it is that text and
    // not TDados.aMenu that tells the screen which order is wanted.
    add(comTela(item("MnMovimento", "MNPedidodeSementes", "Pedido de Sementes", M::Aba, false), "SEMENTE"));
    add(comTela(item("MnMovimento", "MNPedidodeSal", "Pedido de Sal", M::Aba, false), "SAL"));
    add(item("MnMovimento", "ClassificaodeSementes1", "Classificação de Sementes", M::Aba, false));
    add(item("MnMovimento", "MnPedidoCompra", "Pedido de Compra", M::Aba, true));
    add(item("MnMovimento", "MnCompra", "Compra", M::Aba, true));
    add(item("MnMovimento", "MNNotasFornecedorLerXML", "Notas de Fornecedores", M::Aba, true));
    add(item("MnMovimento", "MNDevoluodeMercadoria", "Devolução de Venda", M::Aba, true));
    add(item("MnMovimento", "DevoluodeCompra1", "Devolução de Compra", M::Aba, true));
    add(separador("MnMovimento", "N5"));
    // The dashboard in the main window's centre, for any user with the item's right (after login
    // it shows by itself only for users whose DASHBOARD is 'S').
    add(item("MnMovimento", "MnDashboard", "Dashboard", M::Acao, false));
    add(item("MnMovimento", "MnListadeOramento", "Histórico de Orçamentos", M::Modal, false));
    add(comTipo(item("MnMovimento", "MnListagemdeVendas", "Histórico de Vendas", M::Modal, false), "4"));
    add(comTipo(item("MnMovimento", "MnListagemdeCompras", "Histórico de Compras", M::Modal, false), "3"));
    add(item("MnMovimento", "MNRelvendaProd", "Relatório de Vendas por Produtos - Geral", M::Modal, false));
    add(item("MnMovimento", "MnRelVendasProdClie", "Relatório de Vendas de Produtos - Clientes", M::Modal, false));
    add(item("MnMovimento", "MnRelVendasProdVdd", "Relatório de Vendas de Produtos - Vendedores", M::Modal, false));
    add(item("MnMovimento", "MNRelVendasCFOPCSOSN1", "Relatório de Vendas Por CFOP/CSOSN", M::Modal, false));
    add(item("MnMovimento", "RelaVdProdMono", "Relatório de Vendas de Produtos c/ Trib.Monofásica", M::Modal, false));

    add(menu("MnFiscal", "Fiscal"));
    add(item("MnFiscal", "MnNFCe", "NFC-e", M::Aba, true));
    add(item("MnFiscal", "MnNFe", "NF-e", M::Aba, true));
    add(item("MnFiscal", "MNCFOP1", "CFOP", M::Modal, true));
    add(item("MnFiscal", "MNImportarNFCe", "Importar XML NFC-e", M::Modal, true));
    add(item("MnFiscal", "MnImportaXMLCo", "Importar XML NF-e (Compra)", M::Modal, true));
    add(item("MnFiscal", "ImportarNFeVenda1", "Importar XML NF-e (Venda)", M::Modal, true));
    add(item("MnFiscal", "MNIBPT", "IBPT", M::Modal, true));
    add(item("MnFiscal", "MNTabelaICMS", "Tabela ICMS", M::Modal, true));
    add(separador("MnFiscal", "N6"));
    add(item("MnFiscal", "MNSpedFiscal", "Sped Fiscal", M::Modal, false));
    add(item("MnFiscal", "MNSpedContribuies", "Sped Contribuições", M::Modal, false));
    add(item("MnFiscal", "MNSintegra", "Sintegra", M::Modal, false));
    add(item("MnFiscal", "MNEnviarSped", "Enviar Sped", M::Modal, true));
    add(item("MnFiscal", "InventrioporCSOSNCST1", "Inventário por CSOSN / CST", M::Modal, true));

    add(menu("MNTransportadora", "Transportadora"));
    add(item("MNTransportadora", "MNMotorista", "Motorista / Transportador", M::Aba, true));
    add(item("MNTransportadora", "MnVeiculos", "Veículos", M::Modal, true));
    add(item("MNTransportadora", "MnTomador", "Tomador de Serviço", M::Modal, true));
    add(item("MNTransportadora", "MnDestinatario", "Destinatário", M::Modal, true));
    add(item("MNTransportadora", "MnRemetente", "Remetente", M::Modal, true));
    add(item("MNTransportadora", "MNCFOP", "CFOP", M::Modal, true));
    add(item("MNTransportadora", "MnCTEOS", "CTe-OS", M::Aba, true));
    add(item("MNTransportadora", "MNCTe", "CTe", M::Aba, true));
    add(item("MNTransportadora", "MnMDFe", "MDFe", M::Aba, true));

    add(menu("MnOS", "Ordem de Serviço"));
    add(item("MnOS", "MNTipodeTecido", "Tipo de Tecido", M::Modal, true));
    add(item("MnOS", "MNServicos", "Ordem de Serviço", M::Aba, true));

    add(menu("MMForcaVenda", "Força de Venda"));
    // Mode Nenhum gives this item no screen to open, yet its name must stay: the btnPedidoWeb tool
    // button refers to it.
    add(item("MMForcaVenda", "MNPedidosWeb", "Pedidos", M::Nenhum, false));
    add(item("MMForcaVenda", "MNSincronizar", "Sincronizar", M::Modal, false));

    add(menu("MMAjuda", "Ajuda"));
    add(item("MMAjuda", "MNTeinamentos", "Treinamentos", M::Acao, false));
    add(item("MMAjuda", "MnListaCorrecoes", "Lista de Correções", M::Modal, false));
    add(item("MMAjuda", "MnExecuteScript", "Execute Script", M::Modal, true));
    add(item("MMAjuda", "MnFecharJanelas", "Fechar Janelas", M::Acao, false));
    add(item("MMAjuda", "mnTabelasCampos", "Atualiza Tabelas e Campos", M::Acao, false));
    add(item("MMAjuda", "MnAtualiza", "Atualizar Sistema", M::Modal, true));
    // The only entry with mode Acao that also has aMenu true; the other window commands leave
    // TDados.aMenu alone.
    add(item("MMAjuda", "MnAjustaCampos", "Ajusta Campos", M::Acao, true));
    add(item("MMAjuda", "BuscaAtualizaes1", "Busca Atualizações", M::Acao, false));
    return t;
}

// Holds the registrations in a function-local static, created at the first call. A registration
// made from another source file's start-up code therefore finds the map already built, whatever
// the order in which the files are initialised.
QHash<QString, TelaRegistrada>& telas()
{
    static QHash<QString, TelaRegistrada> r;
    return r;
}

} // namespace

// The list is built once, at the first call, and returned by const reference. Later calls cost
// nothing, and the addresses of its entries stay fixed until the program ends.
const QList<EntradaMenu>& tabelaMenu()
{
    static const QList<EntradaMenu> tabela = montarTabela();
    return tabela;
}

// Built once like the menu table. The third column must be the exact name of a menu entry, as
// nothing here verifies it; the caption is independent, so the button "Fecha Abas" runs
// MnFecharJanelas, whose menu caption is "Fechar Janelas".
const QList<BotaoFerramenta>& tabelaBotoes()
{
    static const QList<BotaoFerramenta> botoes = [] {
        const auto b = [](const char* nome, const char* legenda, const char* item) {
            return BotaoFerramenta {QString::fromLatin1(nome), QString::fromUtf8(legenda), QString::fromLatin1(item)};
        };
        return QList<BotaoFerramenta> {
            b("btnPessoas", "Pessoas", "MnPessoas"),
            b("btnProdutos", "Produtos", "MNProdutos"),
            b("btnReceber", "Receber", "MnCR"),
            b("btnPagar", "Pagar", "MNCP"),
            b("btnCaixa", "Caixa", "MnCaixa"),
            b("btnCompra", "Compra", "MnCompra"),
            b("btnPedidoWeb", "Mobile", "MNPedidosWeb"),
            b("btnNFe", "NFe", "MnNFe"),
            b("btnPDV", "PDV", "MnPDV"),
            b("BtnPedidoVenda", "Pedido", "MNVendas"),
            b("btnOrcamento", "Orçamento", "MnOramento"),
            b("btnNFCe", "NFCe", "MnNFCe"),
            b("btnOS", "O.S", "MNServicos"),
            b("BtnCTe", "CTe", "MNCTe"),
            b("btnMDFe", "MDFe", "MnMDFe"),
            b("BtnFecharJanelas", "Fecha Abas", "MnFecharJanelas"),
            b("btnSair", "Sair", "MnSair"),
            b("btnBackup", "Backup", "MnBackup"),
        };
    }();
    return botoes;
}

// Searches from the top and compares case-sensitively: "MnCR" is found, "MNCR" gives nullptr.
// Separators and menu-bar menus can be found too, so a caller that wants a command must look at
// modo.
const EntradaMenu* entradaMenu(const QString& nome)
{
    for (const EntradaMenu& e : tabelaMenu())
        if (e.nome == nome)
            return &e;
    return nullptr;
}

// Copies only the four fields ItemMenu takes, for every row, including separators, menu-bar menus
// and the hidden item. Filtering is left to the receiver, which has the caption, the parent and
// the visible flag to decide by.
QList<ItemMenu> itensDaTabela()
{
    QList<ItemMenu> r;
    for (const EntradaMenu& e : tabelaMenu())
        r.append({e.nome, e.legenda, e.pai, e.visivel});
    return r;
}

// The caption is trimmed because some entries end in spaces: "Ajusta Saldo de Estoque " would
// otherwise show a gap before the closing quote. Spaces inside the caption are kept.
QString mensagemEmConstrucao(const QString& legenda)
{
    return QStringLiteral("Em construção: a tela \"%1\" ainda não está disponível nesta versão.").arg(legenda.trimmed());
}

// The name is not checked against the menu table, which is what allows keys such as "MnNFCe:SAT"
// or ":Dashboard" that have no menu entry. A misspelt name is therefore stored without complaint
// and simply never found by its item.
void registrarTela(const QString& item, const QString& classe, FabricaTela fabrica)
{
    telas().insert(item, {classe, std::move(fabrica)});
}

// The pointer leads into the map itself. Removing or replacing the registration, or adding others,
// can invalidate or change what it points to, so use it at once or copy the TelaRegistrada.
const TelaRegistrada* telaRegistrada(const QString& item)
{
    const auto it = telas().constFind(item);
    return it == telas().constEnd() ? nullptr : &it.value();
}

// After this telaRegistrada gives nullptr for the name again; removing a name that was never
// registered does nothing.
void removerTela(const QString& item)
{
    telas().remove(item);
}

} // namespace quorel
