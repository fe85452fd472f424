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
#include <functional>
#include <optional>

namespace quorel {

class Conexao;
class EmailLogica;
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

// A document's report written as PDF without preview (folder made, an earlier file replaced);
// true when the file is there.
bool escreverPdf(const estoque::PedidoRelatorio& relatorio, const QString& arquivo, const QString& titulo);

// A document sent from a list: its report written to "Temp/<arquivo>", then the e-mail dialog
// (through `abrir`) with the company's trade name as sender, the subject, "SEGUE EM ANEXO " +
// the subject and the PDF attached under `tituloAnexo`. No `destinatario`: the company's own
// e-mail, lower case. False when the PDF could not be written.
struct EnvioDocumento {
    QString arquivo, tipo, tituloAnexo, assunto;
    std::optional<QString> destinatario;
};
using AbrirEmail = std::function<void(const std::function<void(EmailLogica&)>& preparar)>;
bool enviarDocumento(TDados& dados, const estoque::PedidoRelatorio& relatorio, const EnvioDocumento& envio, const AbrirEmail& abrir);

} // namespace vendas
} // namespace quorel
