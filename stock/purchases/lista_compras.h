#pragma once
// The purchase list ("Compras", TfrmCompra without its window): the company's purchases by
// period, search column and state; new, reopen or edit, cancel, print, view, the supplier XML
// import and the month's XML archive start here.
//
// The list reads its rows in blocks as the grid scrolls and sums "TOTAL DE COMPRAS |" in the
// database, so a period of many thousands of purchases opens as fast as a short one. Typed
// text is always bound: a number column finds nothing for letters, a value column nothing for a
// text that is not one number.
//
// Reopening and cancelling are one transaction each, under the lock of the purchase's row:
// the state checked again there (another terminal may have changed it), the payables (a paid
// one refuses both), the down payment's cash-book row, the stock and the variant quantities.
#include "base/currency.h"
#include "stock/comum.h"
#include "stock/purchases/compra.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class QSqlQuery;
class QWidget;

namespace quorel {
class TDMEstoque;
}

namespace quorel::compras {

class ArquivoXmlCompra;

// What a search reads from the screen.
struct FiltroCompra {
    enum Aba {
        Todas = 0,
        Aberta,
        Fechada,
        Cancelada
    };
    int empresa = 0;
    bool porParte = false; // EMPRESA.PESQUISA_POR_PARTE
    int idx = 0; // the search column
    QString ordem = QStringLiteral(" ASC");
    QString texto;
    int aba = Todas;
    QDate inicio, fim;
};

// Search columns, in grid order.
enum ColunaCompra {
    CcNumero = 0,
    CcEmissao,
    CcEntrada,
    CcNota,
    CcFornecedor,
    CcChave,
    CcTotal
};

struct ConsultaCompra {
    QString sql; // the rows, ordered
    QString soma; // SUM(TOTAL) over the same rows
    QVariantList parametros; // for both
};
// The list's SQL with every typed value bound. The period filters the entry date with
// "Dt.Entrada" as search column, the issue date otherwise.
ConsultaCompra montarConsultaCompra(const FiltroCompra& f);

// "Número", "Dt.Emissão", "Dt.Entrada", "NºNota", "Fornecedor", "Chave", "Total".
const QStringList& titulosCompra();

struct LinhaListaCompra {
    int id = 0;
    QDate emissao, entrada;
    QString nota, razao, chave, status, nome, ehFiscal, geraCp;
    Currency total;
    bool temXml = false;
};

class ComprasLogica {
public:
    ComprasLogica(TDados& dados, Dialogos& dialogos);
    ~ComprasLogica();

    // Creation and show: the rights of "MnCompra", the period from the first day of the month to
    // `hoje`, the search on "Número" ascending, the tab "Todas"; the first search.
    void abrir(const QDate& hoje = QDate::currentDate());

    // --- filter ------------------------------------------------------------------------------
    FiltroCompra filtro;
    QStringList titulos() const; // ">>" before the search column
    QString legendaPesquisa() const; // "Localizar <<" + title + ">>"
    // A title click: the same column toggles the order, another starts ascending; the text is
    // cleared; the search runs.
    void cliqueTitulo(int coluna);
    // Digits only on "Número"; digits and one comma on "Total".
    bool aceitaCaractere(QChar c) const;
    void setTexto(const QString& texto);
    void setAba(int aba);
    // "Filtrar Período" with the dates as typed ("dd/mm/aaaa"): one that is not a date is
    // refused with a message and the list stays as it was.
    bool filtrarPeriodo(const QString& inicio, const QString& fim);
    void filtrar();
    const ConsultaCompra& consulta() const { return m_consulta; }

    // --- rows --------------------------------------------------------------------------------
    qsizetype linhas() const { return m_linhas.size(); }
    bool temMais() const { return m_cursor != nullptr; }
    void buscarMais();
    const LinhaListaCompra& linha(qsizetype i) const { return m_linhas[i]; }
    qsizetype atual = -1;
    const LinhaListaCompra* corrente() const { return atual >= 0 && atual < m_linhas.size() ? &m_linhas[atual] : nullptr; }
    void mover(int passo);
    bool localizar(int id);
    // "TOTAL DE COMPRAS |": the sum of TOTAL over every row the search finds.
    Currency totalCompras() const { return m_total; }

    // --- buttons, by the user's rights -------------------------------------------------------
    bool podeNovo() const { return m_incluir; }
    bool podeAlterar() const { return m_editar; }
    bool podeCancelar() const { return m_editar; }
    bool podeLerXml() const { return m_editar; }

    // --- actions (true when the list changed) ------------------------------------------------
    bool novo(); // F2
    // F3: refusals, the confirmation and the supervisor for a finished purchase, the reopening
    // (one transaction), then the entry screen.
    bool alterar();
    // F4: refusals, the supervisor for a finished purchase, the confirmation, then one
    // transaction.
    bool cancelar();
    void atualizar(); // F5: the cursor stays on its purchase
    bool lerXml(); // F6
    bool imprimir(); // F7
    bool visualizar(); // F8
    // F9: the month-close panel's state (its e-mail box, archive path); false when it cannot open.
    bool fecharMes(ArquivoXmlCompra& arquivo);

    // "RelCompra" over the current purchase, its lines and the company.
    estoque::PedidoRelatorio relatorioCompra() const;

    // Hooks the window (or a test) fills.
    std::function<bool(ModoCompra, int id, const QString& vpessoa)> abrirCompra; // entry screen, modal
    std::function<bool()> supervisor; // TFrmSupervisor: sets TDados::vAutorizar
    std::function<void(const QString& xml)> imprimirDanfe; // the supplier's DANFE
    estoque::MostrarRelatorio mostrarRelatorio;
    std::function<bool()> importarXml; // unset: "Em construção"
    std::function<void()> aoFiltrar;

private:
    void lerBloco(int quantos);
    bool autorizado();
    int devolvido(int id) const;
    bool temPagamento(int id) const;
    TDados& m_dados;
    Dialogos& m_dialogos;
    bool m_incluir = true, m_editar = true;
    ConsultaCompra m_consulta;
    std::unique_ptr<QSqlQuery> m_cursor;
    QList<LinhaListaCompra> m_linhas;
    Currency m_total;
};

// The supplier XML import ("F6 Ler XML"), which the NF-e desk registers at start-up; while none
// is registered the button says "Em construção".
using ImportacaoXmlCompra = std::function<void(TDados&, Dialogos&, QWidget* pai)>;
void definirImportacaoXmlCompra(ImportacaoXmlCompra importacao);
const ImportacaoXmlCompra& importacaoXmlCompra();

// The period as typed in a list ("dd/mm/aaaa"): a date that is not one is told
// ("'31/02/2024' não é uma data válida") and nothing is returned.
std::optional<std::pair<QDate, QDate>> lerPeriodo(Dialogos& dialogos, const QString& inicio, const QString& fim);
// Runs `f` with the stock engine start-up created, or with one of its own over `dados`.
void comEstoque(TDados& dados, const std::function<void(TDMEstoque&)>& f);

// What reopening and cancelling do to the database, one transaction each (the list calls them
// after its questions; tests and other terminals race them). Throw Erro with the refusal.
// Reopen: a finished purchase back to 'A', its goods and variant quantities out of stock.
void reabrirCompra(TDados& dados, int id);
// Cancel: an open or finished purchase to 'C' with NR_NOTA emptied, its lines 'C', its payables
// and the down payment's cash-book row deleted; a finished one's goods and variants leave stock.
// Returns the removed cash-book rows' entries less exits (the screen names it).
Currency cancelarCompra(TDados& dados, int id);

} // namespace quorel::compras
