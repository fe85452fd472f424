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
//   customers 1..kClientes  with a valid CPF and a credit limit, for receivable instalments
#include "base/currency.h"

#include <QString>

namespace quorel::dia {

inline constexpr int kProdutos = 2000;
inline constexpr int kClientes = 50;
inline constexpr int kPrimeiroCliente = 1000;
inline constexpr int kVariantesPorProduto = 3;

enum class TipoProduto { Unidade, Pesado, Kit, Variantes };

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

// Opening stock (real and fiscal) of a product; weighed ones in kilograms.
inline Currency estoqueInicial(int codigo)
{
    return Currency::fromInt(400 + codigo % 97);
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
inline constexpr int kCartaoDebito = 5;

// Opening float of each session.
inline const char* const kAberturaCaixa = "100,00";

} // namespace quorel::dia
