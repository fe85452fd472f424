#pragma once
// The simulated shop's day (scripts/dia-de-loja.sh): what the shop builder, the terminals and
// the checker share. The shop is the same for every run of a size, so the checker can tell the
// opening stock of each product and the terminals can tell which products are weighed, kits or
// sold by variant without a table of their own.
//
//   products 1..kProdutos   every 50th a kit of the two products before it (1 and 2 units);
//                           every 37th sold by variant (three variants with stock of their own);
//                           every tenth from the third on weighed (kilograms);
//                           the rest sold by the unit, bar code kBarras(codigo)
//   terminals 1..n          operator 100+n (one open sale and one cash session per operator),
//                           session account 30+n, terminal name "CAIXA0n"
//   customers 1..kClientes  with a valid CPF, an address and a credit limit, for receivable
//                           instalments and bank slips (codes kPrimeiroCliente + n)
//   firms 1..kEmpresasClientes  customers with a CNPJ, recipients of the NF-e issued by hand
//   suppliers 1..kFornecedores  of Minas Gerais and of other states (codes kPrimeiroFornecedor + n)
//   services kPrimeiroServico..  labour of the service orders (no stock)
//   accounts                kContaGeral (the general cash), kContaBanco (the bank of the slips)
//
// Taxes: every seventh product from the first is sold under ICMS already charged by substitution
// (CST 060, CFOP 5405), every eleventh from the fifth at 12 %, the rest at 18 % (CST 000, CFOP 5102).
// The opening stock is an inventory adjustment of each product (real and fiscal), so a rebuild of
// the balances from the documents finds it.
#include "base/currency.h"

#include <QString>

namespace quorel::dia {

inline constexpr int kProdutos = 2000;
inline constexpr int kClientes = 50;
inline constexpr int kPrimeiroCliente = 1000;
inline constexpr int kVariantesPorProduto = 3;

enum class TipoProduto {
    Unidade,
    Pesado,
    Kit,
    Variantes
};

inline TipoProduto tipoProduto(int codigo)
{
    if (codigo % 50 == 0)
        return TipoProduto::Kit;
    if (codigo % 37 == 0)
        return TipoProduto::Variantes;
    if (codigo % 10 == 3)
        return TipoProduto::Pesado;
    return TipoProduto::Unidade;
}

// ICMS of a product as the shop registered it.
struct TributacaoProduto {
    const char* cst;
    const char* cfop;
    int aliquota; // percent
};
inline TributacaoProduto tributacaoProduto(int codigo)
{
    if (codigo % 7 == 1)
        return {"060", "5405", 0};
    if (codigo % 11 == 5)
        return {"000", "5102", 12};
    return {"000", "5102", 18};
}
// PIS and COFINS of every product: CST 01 at 1,65 % and 7,6 %.
inline constexpr const char* kCstPisCofins = "01";

// Opening stock (real and fiscal) of a product; weighed ones in kilograms. A product the month
// itself brings in (a supplier's item imported as a new product) opens with none.
inline Currency estoqueInicial(int codigo)
{
    return codigo >= 1 && codigo <= kProdutos ? Currency::fromInt(400 + codigo % 97) : Currency();
}
inline Currency estoqueInicialVariante()
{
    return Currency::fromInt(300);
}
// Variant keys of a product: codigo * 10 + 1 .. + kVariantesPorProduto.
inline int codigoVariante(int produto, int i)
{
    return produto * 10 + i;
}

// An EAN-13 of the shop's range for the product.
inline QString codigoBarras(int codigo)
{
    QString s = QStringLiteral("789%1").arg(500000000 + codigo, 9, 10, QLatin1Char('0'));
    int soma = 0;
    for (int i = 0; i < 12; ++i)
        soma += (s.at(i).digitValue()) * (i % 2 ? 3 : 1);
    return s + QString::number((10 - soma % 10) % 10);
}

// A valid CPF for customer number n.
inline QString cpfCliente(int n)
{
    QString base = QStringLiteral("%1").arg(123456000 + n, 9, 10, QLatin1Char('0'));
    for (int digito = 0; digito < 2; ++digito) {
        int soma = 0;
        const int peso = base.size() + 1;
        for (int i = 0; i < base.size(); ++i)
            soma += base.at(i).digitValue() * (peso - i);
        const int resto = soma % 11;
        base += QString::number(resto < 2 ? 0 : 11 - resto);
    }
    return base;
}

inline constexpr int kEmpresasClientes = 5;
inline constexpr int kPrimeiraEmpresaCliente = 1100;
inline constexpr int kFornecedores = 4;
inline constexpr int kPrimeiroFornecedor = 500;
inline constexpr int kServicos = 3;
inline constexpr int kPrimeiroServico = 3001;

// A CNPJ with its check digits from the first twelve digits.
inline QString cnpjDe(const QString& doze)
{
    QString base = doze;
    for (int digito = 0; digito < 2; ++digito) {
        static const int pesos[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
        int soma = 0;
        const int deslocamento = digito == 0 ? 1 : 0;
        for (int i = 0; i < base.size(); ++i)
            soma += base.at(i).digitValue() * pesos[i + deslocamento];
        const int resto = soma % 11;
        base += QString::number(resto < 2 ? 0 : 11 - resto);
    }
    return base;
}
// Supplier n (1..kFornecedores): the odd ones of Minas Gerais, the even ones of São Paulo.
inline QString cnpjFornecedor(int n)
{
    return cnpjDe(QStringLiteral("%1").arg(33100200 + n * 7, 8, 10, QLatin1Char('0')) + QStringLiteral("0001"));
}
inline QString ufFornecedor(int n)
{
    return n % 2 ? QStringLiteral("MG") : QStringLiteral("SP");
}
inline QString cnpjEmpresaCliente(int n)
{
    return cnpjDe(QStringLiteral("%1").arg(44200300 + n * 13, 8, 10, QLatin1Char('0')) + QStringLiteral("0001"));
}

inline constexpr int kContaGeral = 10;
inline constexpr int kContaBanco = 20;

// The back office's user: its documents are told apart from the counter's by it.
inline constexpr int kOperadorRetaguarda = 200;

inline int operadorDoTerminal(int n)
{
    return 100 + n;
}
inline int contaDoTerminal(int n)
{
    return 30 + n;
}
inline QString nomeTerminal(int n)
{
    return QStringLiteral("CAIXA%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Payment methods of the shop.
inline constexpr int kDinheiro = 1;
inline constexpr int kCartaoCredito = 2;
inline constexpr int kCrediario = 3;
inline constexpr int kBoleto = 4;
inline constexpr int kCartaoDebito = 5;

// Opening float of each session.
inline const char* const kAberturaCaixa = "100,00";

} // namespace quorel::dia
