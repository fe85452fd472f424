#pragma once
// Self-service plates sold by the kilogram ("Comanda Self-Service"): the weighing station stores
// each plate as an order of PEDIDO_SELFSEVICE with its EAN-13 and prints its ticket at once; the
// cash register later scans that code through the sale screen's scale-label lookup (prefix 2,
// label model 2: six digits of product, five of grams). No step here sells the order.
//
// Two logic classes, each under a thin window (selfservice_widget.h): the list of a period with its
// tabs, search, new plates (F2), weighing again (F3), cancel (F4), refresh (F5) and ticket (F6);
// and the weighing of one plate over the scale component, read on Enter or, when the company
// watches the scale, saved by itself a pause after each reading. Tests drive both on a real
// database with the scale played over a pseudo-terminal.
//
// The ticket's weight field is always grams on five digits, so the label model reads back the
// weight that was weighed; a plate of 100 kg or more cannot be written in it and is refused.
#include "app/shell/permissoes.h"
#include "base/currency.h"
#include "report/dados.h"
#include "report/operacoes.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>
#include <functional>
#include <memory>

namespace quorel {

class Dialogos;
class TDados;
class TVORaBAL;

namespace pos {

struct ProdutoPDV;

// "2" + product (6 digits) + grams (5 digits) + the GS1 check digit. Raises Erro with
// "Peso acima do limite da etiqueta (99,999 kg)." for a weight the field cannot carry, and for a
// product code above six digits.
QString GeraCodigoBarras(int produto, Quantidade peso);
// The check digit of the GS1 modulus-10 rule over the digits given.
int digitoGS1(const QString& digitos);
// The self-service price per kilogram of a product for a weight: promotion and wholesale rules of
// the counter (a weight of exactly the wholesale quantity takes the wholesale price).
Currency precoSelfService(const ProdutoPDV& p, Quantidade peso, const QDate& hoje);

// One order as the list shows it.
struct ComandaSelfService {
    int codigo = 0;
    int produto = 0;
    QString descricao; // PRODUTO.DESCRICAO
    QDate data;
    QTime hora;
    QString codigoBarras, situacao;
    Currency precoQuilo, total;
    Quantidade peso;
};

// "Captura do Peso": one plate on the scale.
class PesoSelfServiceLogica {
public:
    PesoSelfServiceLogica(TDados& dados, Dialogos& dialogos, TVORaBAL& balanca);
    ~PesoSelfServiceLogica();
    PesoSelfServiceLogica(const PesoSelfServiceLogica&) = delete;
    PesoSelfServiceLogica& operator=(const PesoSelfServiceLogica&) = delete;

    // A new order: its number from the numerator, the company's self-service product, 'A', today.
    // Raises Erro "Produto do Self-Service não configurado. ..." when the company has none.
    void novo(const QDate& hoje);
    // A stored open order weighed again. False when it is not there (or not this company's).
    bool abrir(int codigo);

    // On show: the scale set up from the terminal row and, for watching, left listening.
    // Raises Erro "Balança Habilitada! Verifique a configuração da Balança:\r\n" + the reason.
    void FormShow();
    // Enter: reads when no weight was read yet, saves otherwise.
    void teclaEnter();
    // Esc: closes without saving while no weight was read.
    void teclaEsc();
    void CapturaPeso();
    // The scale's reading event.
    void VORaBAL1LePeso(double peso);
    // "F2 - Salvar": stores the order (only with a weight and a total above zero) and closes.
    void btnSalvarClick();

    bool monitorando() const { return m_monitora; }
    bool edicao() const { return m_edicao; }
    bool FPesoCapturado = false;
    bool FIncluiu = false;
    Currency FValor, FTotal;
    Quantidade FPeso;
    const ComandaSelfService& comanda() const { return m_comanda; }

    // What the window shows.
    QString status;
    bool dicaEsc = true;
    bool totaisVisiveis = false;
    QString textoPreco() const; // "Preço Kg: 12,90"
    QString textoPeso() const; // "Peso: : 0,455 Kg L"
    QString textoTotal() const; // "Total R$ : 5,87"

    bool fechada() const { return m_fechada; }
    // The pause between a watched reading and its save (1000 ms at the counter).
    int pausaSalvarMs = 1000;
    std::function<QDate()> hoje;
    std::function<void()> aoMudar;
    std::function<void()> aoFechar;

private:
    void avisar();
    void fechar();
    TDados& m_dados;
    Dialogos& m_dialogos;
    TVORaBAL& m_balanca;
    ComandaSelfService m_comanda;
    bool m_edicao = false;
    bool m_monitora = false;
    bool m_salvando = false;
    bool m_fechada = false;
    std::shared_ptr<bool> m_vivo;
};

// "Comanda Self-Service": the orders of a period.
class SelfServiceLogica {
public:
    enum class Aba {
        Todos = 0,
        Aberto,
        Cancelado
    };
    SelfServiceLogica(TDados& dados, Dialogos& dialogos);
    ~SelfServiceLogica();
    SelfServiceLogica(const SelfServiceLogica&) = delete;
    SelfServiceLogica& operator=(const SelfServiceLogica&) = delete;

    void FormCreate(const QDate& hoje = QDate::currentDate());
    const Direitos& direitos() const { return m_direitos; }
    bool botaoVisivel(const QString& nome) const; // "bbNovo", "bbAlterar", "btnCancelar"

    QString dataInicio, dataFim; // dd/MM/yyyy
    QString edtLoc;
    Aba aba = Aba::Todos;
    void mudarAba(Aba a);

    // False (after the date's message) when a period date is no date: the list stays as it was.
    bool localiza();
    bool btnFiltrarClick() { return localiza(); }
    bool btnAtualizarClick();
    const QList<ComandaSelfService>& linhas() const { return m_linhas; }
    int atual = -1;
    const ComandaSelfService* corrente() const { return atual >= 0 && atual < m_linhas.size() ? &m_linhas[atual] : nullptr; }
    Currency TTOTAL() const;
    static QStringList titulos();

    // F2: plates weighed one after the other while each one is saved; every saved plate's ticket
    // is printed. The window runs the weighing modally over the prepared logic.
    void bbNovoClick();
    // F3: an open order weighed again; a cancelled one is refused.
    void bbAlterarClick();
    // F4: "Tem certeza que CANCELAR ESTA COMANDA?" and the order is 'C'.
    void btnCancelarClick();

    // The ticket's data: frxDBPedidoSelfService (the one order) and frxDBEmpresa.
    relatorio::Dados dadosComanda(int codigo) const;
    // The ticket laid out and handed to the printer named by the terminal's PORTA without "RAW:"
    // (or previewed); the list is searched again however it ends. False when nothing printed.
    bool ImprimeComanda(int codigo, bool visualizar);
    // The printer of the tickets: the terminal's PORTA with every "RAW:" removed.
    QString impressoraComanda() const;

    // --- what the window (or a test) provides ---------------------------------------------------
    // The scale the weighing reads (owned by the caller; the counter's component by default).
    TVORaBAL* balanca = nullptr;
    std::function<void(PesoSelfServiceLogica&)> abrirPeso;
    // Shows (visualizar) or prints the laid-out ticket on the named printer; false: not printed.
    std::function<bool(const relatorio::Documento&, const QString& impressora, bool visualizar)> imprimir;
    // The pause between two plates (2000 ms at the counter), the window kept alive.
    int pausaEntrePratosMs = 2000;
    // The installation's Relatorio/ folder (empty: the program's).
    QString pastaRelatorio;
    std::function<QDate()> hoje;
    std::function<void()> aoMudar;

private:
    void avisar();
    TVORaBAL& escala();
    // One plate on the scale, new (0) or a stored order: the order saved, 0 when none, -1 after
    // a message.
    int pesar(int existente);
    TDados& m_dados;
    Dialogos& m_dialogos;
    Direitos m_direitos;
    QList<ComandaSelfService> m_linhas;
    std::unique_ptr<TVORaBAL> m_balancaPropria;
};

// Runs the event loop for `ms` milliseconds (the counter's pauses keep the window painted).
void pausaComEventos(int ms);

} // namespace pos
} // namespace quorel
