/*
 * Checks the menu table's own consistency, without opening a window: names, parents, computed
 * positions and the items behind the tool buttons.
 */
#include "app/shell/menu.h"
#include "app/shell/permissoes.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace quorel;

// Names are the screens' keys in TELAS: a repeated one would merge two screens' rights.
TEST(Menu, NomesUnicosPaisExistentesENiveisDoRegistroDeTelas)
{
    QSet<QString> nomes;
    QStringList barra;
    for (const EntradaMenu& e : tabelaMenu()) {
        EXPECT_FALSE(nomes.contains(e.nome)) << e.nome.toStdString();
        nomes.insert(e.nome);
        // An empty pai marks a top-level menu. Since barra fills during this same pass, a child
        // listed ahead of its parent fails.
        if (e.pai.isEmpty())
            barra << e.nome;
        else
            EXPECT_TRUE(barra.contains(e.pai)) << e.nome.toStdString() << " stands under a menu defined before it";
    }
    // The order counts as well as the names, because the pai numbers below are zero-based places
    // in this list: 2 is MNEstoque and 10 is MMAjuda.
    EXPECT_EQ(barra, (QStringList {"MnSistema", "MnAdministrativo", "MNEstoque", "MNFinanceiro", "MnBoleto", "MnMovimento", "MnFiscal", "MNTransportadora", "MnOS", "MMForcaVenda", "MMAjuda"}));
    const QHash<QString, PosicaoMenu> pos = posicoesDoMenu(itensDaTabela());
    EXPECT_EQ(pos.value(QStringLiteral("MnSistema")).pai, 0);
    EXPECT_EQ(pos.value(QStringLiteral("MnAdministrativo")).pai, 1);
    EXPECT_EQ(pos.value(QStringLiteral("MNProdutos")).nivel, 1);
    EXPECT_EQ(pos.value(QStringLiteral("MNProdutos")).pai, 2);
    EXPECT_EQ(pos.value(QStringLiteral("BuscaAtualizaes1")).pai, 10);
    // Every tool button runs an item of the menu, and the rights' buttons are all there.
    for (const BotaoFerramenta& b : tabelaBotoes())
        EXPECT_NE(entradaMenu(b.item), nullptr) << b.nome.toStdString();
    for (const auto& [botao, item] : botoesDoMenu()) {
        // Name and item must match in the same row; a button tied to a different item counts as
        // not found.
        const auto achou = std::find_if(tabelaBotoes().cbegin(), tabelaBotoes().cend(),
                                        [&](const BotaoFerramenta& b) { return b.nome == botao && b.item == item; });
        EXPECT_NE(achou, tabelaBotoes().cend()) << botao.toStdString();
    }
    EXPECT_FALSE(entradaMenu(QStringLiteral("SoftHouse1"))->visivel);
    // The comparison is exact, so the caption's trailing space must stay.
    EXPECT_EQ(entradaMenu(QStringLiteral("MNSaldo"))->legenda, QStringLiteral("Ajusta Saldo de Estoque "));
    EXPECT_EQ(RemoveAcento(entradaMenu(QStringLiteral("MnTroca"))->legenda), QStringLiteral("Trocar de Usuario"));
}
