/*
 * Builds the register dialogs for payment methods, money accounts and the chart of accounts, and
 * ties them to menu items. Each factory makes a logic object, hands it to a window that owns it,
 * opens it, adds one field per column, sets the callbacks and finishes with a refresh before
 * returning the window. Widgets and callbacks reach the data through that one logic object. Apart
 * from the dialogs, a single process-wide slot keeps the function that opens the supplier
 * register.
 */
#include "finance/telas.h"
#include "finance/cobranca/telas_cobranca.h"

#include "app/shell/menu.h"
#include "base/errors.h"
#include "finance/cadastro_lista_widget.h"
#include "finance/contas.h"
#include "finance/ficha_cliente_widget.h"
#include "finance/formas_pagamento.h"
#include "finance/payables/telas_pagar.h"
#include "finance/receivables/telas_receber.h"
#include "report/ui/visualizacao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <memory>

namespace quorel::financeiro {

namespace {

// The owner of a register dialog's logic.
template <typename Logica>
struct DonoDaLogica {
    std::unique_ptr<Logica> m_logicaPropria;
};

// The logic is held by a base that comes first, so it is made before the window and outlives it:
// the window's destructor still lets go of the logic's callbacks.
template <typename Logica>
class TelaRegistro : private DonoDaLogica<Logica>, public TfrmCadastroLista {
public:
    // The window must get its logic through m_logicaPropria, because the parameter is already null
    // once it has been moved into the first base. The this-> is required too: the member sits in a
    // base that depends on the template parameter, so the bare name would not be found.
    TelaRegistro(std::unique_ptr<Logica> logica, const QString& legenda, QWidget* pai)
        : DonoDaLogica<Logica> {std::move(logica)}
        , TfrmCadastroLista(*this->m_logicaPropria, legenda, pai)
    {
    }
    Logica& logica() { return *this->m_logicaPropria; }
};

// Works for any logic whose dadosRelatorio() gives a result that can be tested and dereferenced.
// An empty result ends the print here and no viewer opens.
template <typename Logica>
void imprimir(QWidget* pai, Logica& l, const QString& modelo)
{
    if (const auto d = l.dadosRelatorio())
        relatorio::visualizarRelatorio(pai, modelo, *d);
}

} // namespace

QWidget* criarTelaFormasPagamento(TDados& dados, Dialogos& dialogos, QWidget* pai)
{
    auto* t = new TelaRegistro<FormaPagamentoLogica>(std::make_unique<FormaPagamentoLogica>(dados, dialogos),
                                                     QStringLiteral("Formas de Pagamento"), pai);
    t->setObjectName(QStringLiteral("TfrmFPG"));
    // This refers to the object held by the window, not to a local, so the callbacks below may
    // keep it after the function returns.
    FormaPagamentoLogica& l = t->logica();
    l.abrir();
    t->campoInteiro(QStringLiteral("Código"), QStringLiteral("CODIGO"), true);
    t->campoTexto(QStringLiteral("Nome"), QStringLiteral("DESCRICAO"), 30);
    t->campoLetra(QStringLiteral("Tipo"), QStringLiteral("TIPO"), tiposPagamento());
    QGroupBox* movimento = t->campoRadio(QStringLiteral("Tipo de Movimento"), QStringLiteral("GERACR"), movimentosPagamento(), 2);
    t->campoCodigo(QStringLiteral("Conta de Destino"), QStringLiteral("FKCONTADESTINO"), l.contas());
    t->campoDinheiro(QStringLiteral("Taxa Cartão"), QStringLiteral("TAXA"));
    t->campoInteiro(QStringLiteral("Prazo Cartão"), QStringLiteral("DIAS"));
    t->campoInteiro(QStringLiteral("Nº Máximo de Parcelas"), QStringLiteral("PARCELAS"));
    t->campoInteiro(QStringLiteral("Intervalo entre Parcelas"), QStringLiteral("INTERVALO"));
    t->campoSN(QStringLiteral("Aparece na Venda"), QStringLiteral("USAVD"));
    t->campoSN(QStringLiteral("Aparece no Contas à Receber"), QStringLiteral("USACR"));
    t->campoSN(QStringLiteral("Ativo"), QStringLiteral("ATIVO"));
    t->campoSN(QStringLiteral("Usa TEF"), QStringLiteral("USA_TEF"));
    QComboBox* adm = t->campoCodigo(QStringLiteral("Administradora"), QStringLiteral("FK_PESSOA"), l.administradoras());
    // The two widget pointers are captured by value because the locals holding them end with this
    // function. Both enabled states are asked of the logic again on every call, so they follow its
    // current state and are not fixed when the dialog is built.
    t->aoAtualizar = [&l, movimento, adm] {
        movimento->setEnabled(l.movimentoEditavel());
        adm->setEnabled(l.administradoraHabilitada());
    };
    t->aoMudarLinha = [&l] { l.linhaAtualMudou(); };
    t->definirImprimir(QStringLiteral("F4 | Imprimir"), Qt::Key_F4, [t, &l] { imprimir(t, l, QStringLiteral("RelFPG.fr3")); });
    t->atualizar();
    return t;
}

QWidget* criarTelaContas(TDados& dados, Dialogos& dialogos, QWidget* pai)
{
    auto* t = new TelaRegistro<ContasLogica>(std::make_unique<ContasLogica>(dados, dialogos), QStringLiteral("Contas"), pai);
    t->setObjectName(QStringLiteral("TfrmContas"));
    ContasLogica& l = t->logica();
    l.abrir();
    t->campoInteiro(QStringLiteral("Código"), QStringLiteral("CODIGO"), true);
    t->campoTexto(QStringLiteral("Nome"), QStringLiteral("DESCRICAO"), 40);
    t->campoLetra(QStringLiteral("Tipo"), QStringLiteral("TIPO"), tiposConta());
    t->campoSN(QStringLiteral("Ativo"), QStringLiteral("ATIVO"));
    t->definirImprimir(QStringLiteral("F5 | Imprimir"), Qt::Key_F5, [t, &l] { imprimir(t, l, QStringLiteral("RelContas.fr3")); });
    t->atualizar();
    return t;
}

QWidget* criarTelaPlano(TDados& dados, Dialogos& dialogos, QWidget* pai)
{
    auto* t = new TelaRegistro<PlanoLogica>(std::make_unique<PlanoLogica>(dados, dialogos), QStringLiteral("Plano de Contas"), pai);
    t->setObjectName(QStringLiteral("TfrmPlano"));
    PlanoLogica& l = t->logica();
    l.abrir();
    t->campoInteiro(QStringLiteral("Código"), QStringLiteral("CODIGO"), true);
    // In Qt's mask syntax this gives 14 positions in groups of 1, 2, 2, 2, 2, 4 and 1, with the
    // underscore after the semicolon shown for a blank position.
    t->campoMascara(QStringLiteral("Conta Completa"), QStringLiteral("CONTA_COMPLETA"), QStringLiteral("#.##.##.##.##.####-#;_"));
    t->campoLetra(QStringLiteral("Tipo"), QStringLiteral("DC"), tiposPlano());
    t->campoTexto(QStringLiteral("Nome"), QStringLiteral("DESCRICAO"), 100);
    t->definirImprimir(QStringLiteral("F4 | Imprimir"), Qt::Key_F4, [t, &l] { imprimir(t, l, QStringLiteral("RelPlano.fr3")); });
    // Of the three registers here, this one alone supplies its own delete action, which goes to
    // the logic's excluir().
    t->definirExcluir([&l] { l.excluir(); });
    t->atualizar();
    return t;
}

namespace {

// The slot is a local static, built on the first call, so it can be used whatever the order of
// start-up. It starts as an empty function.
CadastroFornecedor& guardaCadastroFornecedor()
{
    static CadastroFornecedor c;
    return c;
}

} // namespace

// A later call replaces the earlier function, and passing an empty one clears the slot.
void definirCadastroFornecedor(CadastroFornecedor cadastro)
{
    guardaCadastroFornecedor() = std::move(cadastro);
}

// The reference is to the slot itself, so it shows later replacements as well. Test it before
// calling: an empty std::function throws std::bad_function_call.
const CadastroFornecedor& cadastroFornecedor()
{
    return guardaCadastroFornecedor();
}

void registrarTelasFinanceiro()
{
    registrarTela(QStringLiteral("MNFPG"), QStringLiteral("TfrmFPG"), criarTelaFormasPagamento);
    registrarTela(QStringLiteral("MNContas"), QStringLiteral("TfrmContas"), criarTelaContas);
    registrarTela(QStringLiteral("MNPlano"), QStringLiteral("TfrmPlano"), criarTelaPlano);
    // A constructor cannot be passed as a function, so a lambda wraps it, with its return type
    // written out to match the criarTela functions.
    registrarTela(QStringLiteral("MNFichadeCliente"), QStringLiteral("TfrmFichaCliente"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TfrmFichaCliente(d, g, pai); });
    registrarTelasReceber();
    registrarTelasPagar();
    registrarTelasCobranca();
}

} // namespace quorel::financeiro
