/*
 * Joins subsystems to one another by handing each a callback that it runs later, so the shell can
 * be set up before any screen exists. registrarTudo first makes the plain registrations, then
 * installs the hooks that cross from one subsystem to another. Those hooks capture nothing: the
 * database and dialogs they work on come from the caller at the time of the call. In main this
 * runs after Home is set and before the Contexto connects.
 */
#include "program/registro.h"

#include "admin/assistente.h"
#include "admin/atualizacao.h"
#include "admin/registro_telas.h"
#include "app/data/estoque.h"
#include "app/forms/dialogos.h"
#include "app/forms/email.h"
#include "app/shell/gerador_dados.h"
#include "app/shell/relatorios_menu.h"
#include "desks/bookkeeping/ibpt_tela.h"
#include "desks/bookkeeping/sped_tela.h"
#include "desks/bookkeeping/telas_fiscais.h"
#include "db/bancoini.h"
#include "finance/telas.h"
#include "issuing/editor_produto.h"
#include "issuing/nfce/registro_nfce.h"
#include "desks/nfe/registro_nfe.h"
#include "issuing/sat/registro_sat.h"
#include "fiscal/transport/impressao/dacte_rl.h"
#include "desks/transport/telas.h"
#include "people/registro.h"
#include "pos/registro.h"
#include "sales/registro.h"
#include "stock/purchases/telas_compra.h"
#include "stock/registro.h"
#include "stock/telas.h"

#include <memory>

namespace quorel {

void registrarTudo()
{
    registrarPrimeiraExecucao();
    admin::registrarTelas();
    TDMEstoque::registrar();
    pos::registrarPDV();
    financeiro::registrarTelasFinanceiro();
    registrarRelatoriosDoMenu();
    registrarEmail();
    // A factory is handed over, not a report: each call builds a new one, owned by whoever asked.
    registrarDACTEEmail([] { return std::make_unique<cte::TVORaCTeDACTeRL>(); });
    pessoas::registrarTelas();
    estoque::registrarTelas();
    vendas::registrarTelas();
    issuing::registrarSat();
    issuing::registrarNFCe();
    issuing::registrarNFe();
    cte::registrarTelas();
    registrarTelasEscrituracao();
    registrarTelasSped();
    registrarTelasFiscais();
    // The fiscal screens open the product register on a line's product.
    issuing::definirEditorProduto([](TDados& d, Dialogos& g, QWidget* pai, int produto) {
        estoque::TFrmCadProduto editor(d, g, pai);
        try {
            // Loaded before exec, so a product that fails to load gives its message and no editor
            // window is shown.
            editor.logica().alterar(produto);
        } catch (const std::exception& e) {
            g.mensagem(QString::fromUtf8(e.what()), Dialogos::Tipo::Erro);
            return;
        }
        editor.exec();
    });
    // The payable register offers the people register on a new supplier.
    financeiro::definirCadastroFornecedor(
        [](TDados& d, Dialogos& g, QWidget* pai) { return compras::abrirNovoFornecedor(d, g, pai); });
    // Banco.ini is read when the update is asked for, not at registration.
    servicosGerador().atualizar = [](TDados& dados, const QString& versao) {
        return TFDaoUpdate::atualizarManualmente(dados, ConfigAtualizacao::ler(BancoIni::caminhoPadrao()), versao);
    };
}

} // namespace quorel
