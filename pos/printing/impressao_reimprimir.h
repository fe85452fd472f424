#pragma once
// The NFC-e reprint screen's logic: the transmitted and contingency NFC-e of a period, and the
// reprint of the chosen one through the fiscal module's printing. The document is found by its own
// key: two NFC-e may share a number (other series, other company).
#include "base/currency.h"

#include <QDate>
#include <QList>
#include <QString>

namespace quorel {

class TDados;

namespace pos {

class ImpressaoFiscal;

class ReimprimirLogica {
public:
    struct Nota {
        int codigo = 0;
        int numero = 0;
        QString serie;
        QDate emissao;
        QString cliente;
        Currency total;
    };
    ReimprimirLogica(TDados& dados, ImpressaoFiscal& fiscal);

    // Transmitted ('T') and contingency ('O') NFC-e issued between the two dates, newest number
    // first. Raises on dates that are not dates.
    QList<Nota> pesquisar(const QString& inicio, const QString& fim);
    // "F3 | Imprimir NFC-e" on the chosen document.
    void imprimir(const Nota& nota);

private:
    TDados& m_dados;
    ImpressaoFiscal& m_fiscal;
};

} // namespace pos
} // namespace quorel
