#include "app/data/dados_iniciais.h"

#include "app/data/dados.h"

namespace quorel {

namespace {

struct FormaInicial {
    int codigo;
    const char *descricao, *tipo, *geracr, *gerach, *ecartao, *usacr;
    int parcelas, intervalo;
    const char* taxa;
    const char* entrada;
    int dias; // -1: empty
    int conta; // 0: empty
};

// The methods a shop starts with, with their movement already matching their kind (cards,
// store credit and cheques generate receivables, cash goes to the cash book, deposits to a
// bank account, the IOU note to the customer's running account). A debit card takes no
// instalments: it is paid in one, the next day.
const FormaInicial kFormas[] = {
    {1, "DINHEIRO", "D", "X", "N", "N", "S", 0, 0, "0", "0", -1, 1},
    {2, "CHEQUE", "Q", "R", "S", "N", "S", 8, 30, "0", "0", -1, 1},
    {3, "FATURADO", "F", "R", "N", "N", "N", 4, 30, "0", "30", -1, 0},
    {4, "DEPOSITO", "X", "D", "N", "N", "N", 4, 30, "0", "0", -1, 0},
    {5, "CARTÃO DE CRÉDITO", "C", "R", "N", "S", "S", 4, 30, "3", "0", 1, 0},
    {6, "CARTÃO DE DÉBITO", "E", "R", "N", "S", "S", 1, 1, "0", "0", 1, 0},
    {7, "NOTA", "N", "C", "N", "N", "N", 4, 30, "0", "0", -1, 0},
    {8, "TROCA", "T", "N", "N", "N", "N", 0, 30, "0", "0", 0, 0},
};

struct PlanoInicial {
    int codigo;
    const char *descricao, *dc;
};

const PlanoInicial kPlano[] = {
    {1, "FORNECEDORES", "D"},
    {2, "VENDAS DE MERCADORIA", "C"},
    {3, "TRANSFERENCIA (C)", "C"},
    {4, "TRANSFERENCIA (D)", "D"},
    {5, "ENERGIA", "D"},
    {6, "FUNCIONÁRIOS", "D"},
    {7, "IMPOSTOS", "D"},
    {8, "ÁGUA", "D"},
    {9, "CONTADOR", "D"},
    {10, "RECEBIMENTODE CONTAS", "C"},
    {11, "RETIRADA DE CAIXA", "D"},
    {12, "DEVOLUÇÃO DE MERCADORIA", "C"},
    {13, "TAXA DE CARTÃO", "D"},
    {14, "ABERTURA DE CAIXA", "D"},
    {15, "COMPRA DE MERCADORIA", "D"},
    // Where the settlements of the company's bank slips go: money received.
    {16, "BOLETO BANCÁRIO", "C"},
};

bool vazia(TDados& d, const char* tabela)
{
    return d.Conexao.valor(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(tabela))).toInt() == 0;
}

} // namespace

void CarregaDadosIniciais(TDados& d)
{
    Transacao t(d.Conexao);
    if (vazia(d, "CONTAS"))
        d.Conexao.executar(QStringLiteral("INSERT INTO CONTAS (CODIGO, DESCRICAO, TIPO, ATIVO, EMPRESA) VALUES (1, 'CAIXA GERAL', 'X', 'S', ?)"),
                           {d.idEmpresa > 0 ? d.idEmpresa : 1});
    const QVariant empresa = d.idEmpresa > 0 ? d.idEmpresa : 1;
    // The counter's drawer, ready to open: the opening lists only active, closed SUBCAIXA rows.
    if (!d.Conexao.valor(QStringLiteral("SELECT FIRST 1 1 FROM CONTAS WHERE TIPO = 'S'")).isValid())
        d.Conexao.executar(QStringLiteral("INSERT INTO CONTAS (CODIGO, DESCRICAO, TIPO, ATIVO, SITUACAO, EMPRESA) "
                                          "VALUES (?, 'CAIXA 01', 'S', 'S', 'F', ?)"),
                           {d.Numerador(QStringLiteral("CONTAS")), empresa});
    // The settings' default customer and salesperson are code 1 (configuracao_padrao.cpp): a sale
    // starts with both from the first day.
    if (vazia(d, "PESSOA"))
        d.Conexao.executar(QStringLiteral("INSERT INTO PESSOA (CODIGO, EMPRESA, ATIVO, CLI, TIPO, RAZAO, FANTASIA, CNPJ, IE, FORN, FAB, "
                                          "FUN, ADM, CCF, SPC, TRAN, FATURA, CHEQUE, LIMITE, SALARIO, ISENTO) VALUES (1, ?, 'S', 'S', "
                                          "'FÍSICA', 'CONSUMIDOR FINAL', 'CONSUMIDOR FINAL', ' ', ' ', 'N', 'N', 'N', 'N', 'N', 'N', 'N', "
                                          "'N', 'N', 0, 0, '2')"),
                           {empresa});
    if (vazia(d, "VENDEDORES"))
        d.Conexao.executar(QStringLiteral("INSERT INTO VENDEDORES (CODIGO, NOME, ATIVO, EMPRESA, CMA, CMP) VALUES (1, 'VENDEDOR', 'S', ?, 0, 0)"),
                           {empresa});
    if (vazia(d, "FORMA_PAGAMENTO"))
        for (const FormaInicial& f : kFormas)
            d.Conexao.executar(
                QStringLiteral("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, TIPO, GERACR, GERACH, ECARTAO, USACR, PARCELAS, "
                               "INTERVALO, TAXA, ENTRADA, DIAS, FKCONTADESTINO, ATIVO, USAVD, USA_TEF) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)), ?, ?, 'S', 'S', 'N')"),
                {f.codigo, QString::fromUtf8(f.descricao), QString::fromLatin1(f.tipo), QString::fromLatin1(f.geracr),
                 QString::fromLatin1(f.gerach), QString::fromLatin1(f.ecartao), QString::fromLatin1(f.usacr), f.parcelas,
                 f.intervalo, QString::fromLatin1(f.taxa), QString::fromLatin1(f.entrada),
                 f.dias < 0 ? QVariant(QMetaType::fromType<int>()) : QVariant(f.dias),
                 f.conta > 0 ? QVariant(f.conta) : QVariant(QMetaType::fromType<int>())});
    if (vazia(d, "PLANO"))
        for (const PlanoInicial& p : kPlano)
            d.Conexao.executar(QStringLiteral("INSERT INTO PLANO (CODIGO, DESCRICAO, DC, FKEMPRESA) VALUES (?, ?, ?, 1)"),
                               {p.codigo, QString::fromUtf8(p.descricao), QString::fromLatin1(p.dc)});
    t.commit();
}

} // namespace quorel
