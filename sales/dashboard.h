#pragma once
// The dashboard's figures (TDashboardGeralController and what TFDashbordGeral computes), without
// the window: the periods and the ones they are compared with (weeks Monday to Sunday,
// semesters January–June and July–December), the cards with their change in percent and
// colour, the ten best-selling products and the sales by payment method. Every figure counts the
// login company only, as the chart always did.
#include "base/currency.h"
#include "sales/relatorios_comum.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>

namespace quorel {

class TDados;

namespace vendas {

enum class TPeriodo {
    pHoje = 0,
    pOntem,
    pSemana,
    pMes,
    pSemestre,
    pAno
};

// The texts of the period list, in the order of TPeriodo.
QStringList itensPeriodo();

struct Periodo {
    QDate dataI, dataF; // the period
    QDate dataI_A, dataF_A; // the one it is compared with
    QString passado; // its name on the cards ("Ontem", "Semana passada"...)
};
Periodo calcularPeriodo(TPeriodo p, const QDate& hoje);

inline const QColor kCorAlta {0, 128, 0};
inline const QColor kCorQueda {255, 0, 0};

struct Cartao {
    QString total; // "1.234,56"
    QString percentual; // "(+12,50%)"
    QString anterior; // "Ontem R$ 1.234,56"
    QString legenda; // "Em relação ao período anterior"
    QColor cor;
};
// change = (atual / anterior − 1) × 100 when anterior > 0, else 0; "+" and green from 0 up.
Cartao montarCartao(Currency atual, Currency anterior, const QString& passado);

struct ProdutoTop {
    int produto = 0;
    QString descricao;
    Quantidade quantidade;
    Currency precoMedio, total;
};

struct BarraForma {
    QString descricao;
    Currency valor;
    QColor cor; // teal, grey, teal...
};

class DashboardLogica {
public:
    explicit DashboardLogica(TDados& dados);

    // The sums of one period, of the login company (0 when nothing).
    Currency totalVendas(const QDate& i, const QDate& f) const;
    Currency totalRecebimentos(const QDate& i, const QDate& f) const;
    Currency totalPagamentos(const QDate& i, const QDate& f) const;
    // The general cash accounts' (TIPO 'X') balance at the end of a day.
    Currency saldoCaixaGeral(const QDate& ate) const;
    QList<ProdutoTop> top10(const QDate& i, const QDate& f) const;
    QList<BarraForma> formasPagamento(const QDate& i, const QDate& f) const;

    // SetPeriodo: the bounds from `hoje`, then everything loaded.
    void definirPeriodo(TPeriodo p, const QDate& hoje = QDate::currentDate());
    void carregar();
    void carregarTop10();
    void carregarGrafico();

    TPeriodo periodo = TPeriodo::pHoje;
    Periodo datas;
    QString textoPeriodo() const; // "dd/MM/yyyy - dd/MM/yyyy"
    QString textoComparacao() const; // the comparison period the same way
    Cartao vendas, recebimentos, pagamentos, caixa;
    QList<ProdutoTop> top;
    QList<BarraForma> grafico;

private:
    TDados& m_dados;
};

} // namespace vendas
} // namespace quorel
