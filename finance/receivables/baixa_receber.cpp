/*
 * Supplies the receivables' side of the single settlement and the data of its printed receipt.
 * ladoBaixaReceber() hands the shared settlement its messages and the two print functions:
 * dadosReciboReceber() gathers the receipt, customer and company sets, and variaveisRecibo()
 * answers the layout's variables. The batch settlement and the receivables list use the same
 * helpers, so a change to a column or set name here reaches their prints too.
 */
#include "finance/receivables/baixa_receber.h"

#include "app/data/dados.h"
#include "report/registro.h"
#include "report/ui/adaptador.h"

#include <QSqlQuery>

namespace quorel::financeiro {

relatorio::ConjuntoDados conjuntoEmpresa(TDados& dados)
{
    QSqlQuery e = dados.Conexao.executar(QStringLiteral("SELECT * FROM EMPRESA WHERE CODIGO = ?"), {dados.idEmpresa});
    return relatorio::conjuntoDeConsulta(relatorio::ConjuntoEmpresa, e);
}

// The left join keeps a customer whose city code matches no CIDADE row; the city name is then
// null.
relatorio::ConjuntoDados conjuntoCliente(TDados& dados, int cliente)
{
    QSqlQuery c = dados.Conexao.executar(
        QStringLiteral("SELECT P.CODIGO, P.RAZAO, P.CNPJ, P.ENDERECO, P.BAIRRO, P.MUNICIPIO, P.FONE1, P.CEP, P.UF, P.CODMUN, "
                       "CID.DESCRICAO CIDADE, P.NUMERO FROM PESSOA P LEFT JOIN CIDADE CID ON CID.CODIGO = P.CODMUN "
                       "WHERE P.CODIGO = ?"),
        {cliente});
    return relatorio::conjuntoDeConsulta(QStringLiteral("frxDBClientes"), c);
}

relatorio::Variaveis variaveisRecibo(TDados& dados)
{
    // The login is copied into the function returned, so the print can still ask for it after this
    // call without touching dados.
    const QString usuario = dados.vUsuario;
    return [usuario](const QString& nome) -> std::optional<QString> {
        if (nome.compare(QLatin1String("CAIXA"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("CAIXA GERAL");
        if (nome.compare(QLatin1String("USUARIO"), Qt::CaseInsensitive) == 0)
            return usuario;
        // No value means the name is not one of the two known here, which differs from answering
        // with an empty text.
        return std::nullopt;
    };
}

relatorio::Dados dadosReciboReceber(TDados& dados, int recebimento)
{
    relatorio::Dados d;
    // The joins to person and payment method are left joins, so a receipt lacking either is still
    // found. CRRECEBIMENTO is filtered through its receivable's company.
    QSqlQuery r = dados.Conexao.executar(
        QStringLiteral("SELECT R.*, CR.DOC, CR.DTVENCIMENTO, CR.VALOR VALOR_CONTA, CR.VL_RESTANTE, P.RAZAO, "
                       "FP.DESCRICAO FORMA_PAGAMENTO FROM CRRECEBIMENTO R JOIN CRECEBER CR ON CR.CODIGO = R.FKRECEBER "
                       "LEFT JOIN PESSOA P ON P.CODIGO = CR.FKCLIENTE LEFT JOIN FORMA_PAGAMENTO FP ON FP.CODIGO = R.FK_FORMA_PGTO "
                       "WHERE R.CODIGO = ? AND CR.FKEMPRESA = ?"),
        {recebimento, dados.idEmpresa});
    d.adicionar(relatorio::conjuntoDeConsulta(QStringLiteral("frxDBRecibo"), r));
    // The receipt does not give the customer itself; the key comes from the receivable it settles.
    const int cliente = dados.Conexao
                            .valor(QStringLiteral("SELECT CR.FKCLIENTE FROM CRRECEBIMENTO R JOIN CRECEBER CR ON CR.CODIGO = R.FKRECEBER "
                                                  "WHERE R.CODIGO = ?"),
                                   {recebimento})
                            .toInt();
    d.adicionar(conjuntoCliente(dados, cliente));
    d.adicionar(conjuntoEmpresa(dados));
    return d;
}

const LadoBaixa& ladoBaixaReceber()
{
    // Built once on the first call and matched to LadoBaixa by position, so the order of the
    // values must follow the struct. A check's row joins the check, the message shown and the name
    // of the field concerned.
    static const LadoBaixa lado {
        descricaoReceber(),
        planosCredito,
        true,
        true,
        true,
        true,
        {
            {ChecagemBaixa::Plano, "Digite PLANO DE CONTAS!", "FKPLANO"},
            {ChecagemBaixa::Conta, "Configure a conta caixa no cadastro de empresa!", "FK_FORMA_PGTO"},
            {ChecagemBaixa::Data, "Digite DATA DE  PAGAMENTO!", "DATA"},
            {ChecagemBaixa::Excede, "VALOR RECEBIDO não pode ser maior que valor da conta!", "VALOR_RECEBIDO"},
            {ChecagemBaixa::Vazio, "Digite o valor Recebido!", "VALOR_RECEBIDO"},
        },
        QStringLiteral("\r"),
        QStringLiteral("Tem Certeza de que deseja sair do contas a receber?"),
        QStringLiteral("RelReciboBobina.fr3"),
        dadosReciboReceber,
        variaveisRecibo,
    };
    return lado;
}

} // namespace quorel::financeiro
