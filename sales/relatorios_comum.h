#pragma once
// What the report parameter screens share: look-up lists whose first row (code 0) means "all",
// conditions that a chosen code adds as a bound parameter (an "all" row adds none, so rows
// without a customer, salesperson or group are counted too), typed dates read strictly and the
// report request a window shows.
#include "base/currency.h"
#include "report/dados.h"
#include "stock/comum.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>

namespace quorel {

class Conexao;
class TDados;

namespace vendas {

struct OpcaoLista {
    int codigo = 0;
    QString texto;
};

// The "all" row (code 0, `todos`) followed by the rows of `sql` (code, text).
QList<OpcaoLista> listaComTodos(Conexao& conexao, const QString& sql, const QString& todos, const QVariantList& parametros = {});
// The companies by trade name after "<todas as empresas>".
QList<OpcaoLista> listaEmpresas(Conexao& conexao);
// The text of `codigo` in the list, or an empty text.
QString textoDaOpcao(const QList<OpcaoLista>& lista, int codigo);

// Conditions appended to a statement's placeholder, each with its bound value.
struct Condicoes {
    QString sql;
    QVariantList parametros;
    // `condicao` holds one "?" and is added only for a chosen code (not 0).
    void seEscolhido(int codigo, const QString& condicao)
    {
        if (codigo != 0) {
            sql += condicao;
            parametros << codigo;
        }
    }
};

// A date typed "dd/MM/yyyy" (blanks of an input mask allowed around it); nothing for text that is
// no date.
std::optional<QDate> dataDigitada(const QString& texto);
// "dd/MM/yyyy".
QString dataBr(const QDate& data);
// The first day of the month of `hoje`.
QDate inicioDoMes(const QDate& hoje);

// "#,##0.00" the Brazilian way: 1234.56 -> "1.234,56".
QString formatoBr(Currency v);

// A report of one main dataset: the template, the dataset, the login company's row and
// PARAMETRO.
estoque::PedidoRelatorio pedidoRelatorio(TDados& dados, const QString& modelo, relatorio::ConjuntoDados conjunto, const QString& parametro);

// The message of bad input, shown instead of running a query.
inline const QString kDataInvalida = QStringLiteral("Data inválida!");

} // namespace vendas
} // namespace quorel
