#pragma once
// The suppliers of the simulated shop write their NF-e as suppliers do: an authorised document
// (nfeProc) addressed to the shop, its items carrying the shop's bar codes, ICMS at the rate
// between the two states (18 % inside Minas Gerais, 12 % from São Paulo), PIS and COFINS, and the
// instalments of its bill. The back office imports them one by one and in batch; the checker
// knows each one by the values written here, never by what the import made of them.
#include "base/currency.h"

#include <QDate>
#include <QList>
#include <QString>

namespace quorel::dia {

struct ItemFornecedor {
    int produto = 0;
    Currency qtd, unitario;
};

struct NotaFornecedor {
    int fornecedor = 1; // 1..kFornecedores
    int numero = 1;
    QDate emissao;
    QList<ItemFornecedor> itens;
    int parcelas = 1; // instalments of 30 days
};

struct LinhaNotaFornecedor {
    int produto = 0;
    Currency qtd, unitario, total, base, icms;
    int aliquota = 0;
    QString cfop, cst; // the supplier's CFOP and CST
};

struct NotaEscrita {
    QString xml, chave;
    Currency total, base, icms;
    QList<LinhaNotaFornecedor> linhas;
    QList<std::pair<QDate, Currency>> parcelas;
};

// The document and what it says.
NotaEscrita escreverNotaFornecedor(const NotaFornecedor& n);

// An access key with its check digit (modulus 11 over weights 2 to 9 from the right).
QString chaveAcesso(int uf, const QDate& emissao, const QString& cnpj, int modelo, int serie, int numero, int codigo);

} // namespace quorel::dia
