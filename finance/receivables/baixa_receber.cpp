#include "finance/receivables/baixa_receber.h"

#include "app/data/dados.h"
#include "app/forms/cadastro_base.h"
#include "app/forms/dialogos.h"
#include "base/dinheiro.h"
#include "base/errors.h"
#include "finance/receivables/liquidacao.h"
#include "report/registro.h"
#include "report/ui/adaptador.h"

#include <QSqlQuery>

namespace quorel::financeiro {

namespace {

QVariant chaveOuNula(int v)
{
    return v > 0 ? QVariant(v) : QVariant(QMetaType::fromType<int>());
}

} // namespace

relatorio::ConjuntoDados conjuntoEmpresa(TDados& dados)
{
    QSqlQuery e = dados.Conexao.executar(QStringLiteral("SELECT * FROM EMPRESA WHERE CODIGO = ?"), { dados.idEmpresa });
    return relatorio::conjuntoDeConsulta(relatorio::ConjuntoEmpresa, e);
}

relatorio::ConjuntoDados conjuntoCliente(TDados& dados, int cliente)
{
    QSqlQuery c = dados.Conexao.executar(
        QStringLiteral("SELECT P.CODIGO, P.RAZAO, P.CNPJ, P.ENDERECO, P.BAIRRO, P.MUNICIPIO, P.FONE1, P.CEP, P.UF, P.CODMUN, "
                       "CID.DESCRICAO CIDADE, P.NUMERO FROM PESSOA P LEFT JOIN CIDADE CID ON CID.CODIGO = P.CODMUN "
                       "WHERE P.CODIGO = ?"),
        { cliente });
    return relatorio::conjuntoDeConsulta(QStringLiteral("frxDBClientes"), c);
}

relatorio::Variaveis variaveisRecibo(TDados& dados)
{
    const QString usuario = dados.vUsuario;
    return [usuario](const QString& nome) -> std::optional<QString> {
        if (nome.compare(QLatin1String("CAIXA"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("CAIXA GERAL");
        if (nome.compare(QLatin1String("USUARIO"), Qt::CaseInsensitive) == 0)
            return usuario;
        return std::nullopt;
    };
}

relatorio::Dados dadosReciboReceber(TDados& dados, int recebimento)
{
    relatorio::Dados d;
    QSqlQuery r = dados.Conexao.executar(
        QStringLiteral("SELECT R.*, CR.DOC, CR.DTVENCIMENTO, CR.VALOR VALOR_CONTA, CR.VL_RESTANTE, P.RAZAO, "
                       "FP.DESCRICAO FORMA_PAGAMENTO FROM CRRECEBIMENTO R JOIN CRECEBER CR ON CR.CODIGO = R.FKRECEBER "
                       "LEFT JOIN PESSOA P ON P.CODIGO = CR.FKCLIENTE LEFT JOIN FORMA_PAGAMENTO FP ON FP.CODIGO = R.FK_FORMA_PGTO "
                       "WHERE R.CODIGO = ? AND CR.FKEMPRESA = ?"),
        { recebimento, dados.idEmpresa });
    d.adicionar(relatorio::conjuntoDeConsulta(QStringLiteral("frxDBRecibo"), r));
    const int cliente = dados.Conexao
                            .valor(QStringLiteral("SELECT CR.FKCLIENTE FROM CRRECEBIMENTO R JOIN CRECEBER CR ON CR.CODIGO = R.FKRECEBER "
                                                  "WHERE R.CODIGO = ?"),
                                   { recebimento })
                            .toInt();
    d.adicionar(conjuntoCliente(dados, cliente));
    d.adicionar(conjuntoEmpresa(dados));
    return d;
}

BaixaReceberLogica::BaixaReceberLogica(TDados& dados, Dialogos& dialogos, ModoCaixa caixa)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_caixa(caixa)
{
}

bool BaixaReceberLogica::abrir(int receber, const QDate& hoje)
{
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT CR.CODIGO, CR.FKCLIENTE, CR.FKEMPRESA, PES.RAZAO, CR.DOC, CR.SITUACAO, CR.DATA, CR.DTVENCIMENTO, "
                       "CAST(COALESCE(CR.VALOR, 0) AS VARCHAR(30)), CAST(COALESCE(CR.JUROS, 0) AS VARCHAR(30)), "
                       "CAST(COALESCE(CR.DESCONTO, 0) AS VARCHAR(30)), CAST(COALESCE(CR.VRECEBIDO, 0) AS VARCHAR(30)), "
                       "CAST(COALESCE(CR.VL_RESTANTE, 0) AS VARCHAR(30)) "
                       "FROM CRECEBER CR LEFT JOIN PESSOA PES ON PES.CODIGO = CR.FKCLIENTE WHERE CR.CODIGO = ? AND CR.FKEMPRESA = ?"),
        { receber, m_dados.idEmpresa });
    if (!q.next()) {
        m_dialogos.mensagem(QStringLiteral("A conta %1 não existe mais: foi excluída em outro terminal.").arg(receber), Dialogos::Tipo::Aviso);
        return false;
    }
    m_conta = ContaReceber {};
    m_conta.codigo = q.value(0).toInt();
    m_conta.cliente = q.value(1).toInt();
    m_conta.empresa = q.value(2).toInt();
    m_conta.razao = q.value(3).toString();
    m_conta.doc = q.value(4).toString();
    m_conta.situacao = q.value(5).toString().trimmed();
    m_conta.emissao = q.value(6).toDate();
    m_conta.vencimento = q.value(7).toDate();
    m_conta.valor = dinheiroDe(q.value(8));
    m_conta.juros = dinheiroDe(q.value(9));
    m_conta.desconto = dinheiroDe(q.value(10));
    m_conta.recebido = dinheiroDe(q.value(11));
    m_conta.restante = dinheiroDe(q.value(12));
    q.finish();

    QSqlQuery e = m_dados.Conexao.executar(QStringLiteral("SELECT COALESCE(ID_CAIXA_GERAL, 0), COALESCE(CARENCIA_JUROS, 0) "
                                                          "FROM EMPRESA WHERE CODIGO = ?"),
                                           { m_dados.idEmpresa });
    int carencia = 0;
    contaDestino = 0;
    if (e.next()) {
        contaDestino = e.value(0).toInt();
        carencia = e.value(1).toInt();
    }
    plano = 0;
    formaPagamento = 1;
    data = hoje;
    numeroCheque.clear();
    valorParcela = m_conta.restante;
    percDesconto = desconto = valorRecebido = Currency();
    m_recebimento = 0;
    m_dias = TDados::DiasAtraso(carencia, hoje, m_conta.vencimento);
    percJuros = arred2(m_dados.CalculaJuros(m_conta.vencimento, hoje));
    juros = arred2(percentual(percJuros, valorParcela));
    m_proposto.reiniciar();
    acompanharRecebido();
    campoFoco = QStringLiteral("FKPLANO");
    return true;
}

void BaixaReceberLogica::acompanharRecebido()
{
    m_proposto.acompanhar(valorRecebido, tSaldo());
}

void BaixaReceberLogica::sairRecebido(Currency valor)
{
    m_proposto.digitar(valorRecebido, valor);
}

QString BaixaReceberLogica::legendaAtraso() const
{
    return QString::number(m_dias) + QStringLiteral(" dias de atraso");
}

QList<OpcaoCodigo> BaixaReceberLogica::planos() const
{
    return planosCredito(m_dados);
}

QList<OpcaoCodigo> BaixaReceberLogica::contas() const
{
    return contasDestino(m_dados);
}

QList<OpcaoCodigo> BaixaReceberLogica::formas() const
{
    return formasRecebimento(m_dados);
}

Currency BaixaReceberLogica::saldoComJuros() const
{
    return arred2(m_conta.restante + juros);
}

Currency BaixaReceberLogica::tSaldo() const
{
    return arred2(saldoComJuros() - desconto);
}

void BaixaReceberLogica::sairJuros(Currency valor)
{
    valor = arred2(valor);
    if (valor == juros)
        return;
    juros = valor;
    percJuros = valorParcela.isZero() ? Currency()
                                      : dividir(multiplicar(juros, Currency::fromInt(100), Arredondamento::MeioParaCima), valorParcela,
                                                Arredondamento::MeioParaCima, 2);
    acompanharRecebido();
}

void BaixaReceberLogica::sairPercJuros(Currency valor)
{
    valor = arred2(valor);
    if (valor == percJuros)
        return;
    percJuros = valor;
    juros = arred2(percentual(percJuros, valorParcela));
    acompanharRecebido();
}

void BaixaReceberLogica::sairDesconto(Currency valor)
{
    valor = arred2(valor);
    if (valor == desconto)
        return;
    desconto = valor;
    const Currency base = saldoComJuros();
    percDesconto = base.isZero() ? Currency()
                                 : dividir(multiplicar(desconto, Currency::fromInt(100), Arredondamento::MeioParaCima), base,
                                           Arredondamento::MeioParaCima, 2);
    acompanharRecebido();
}

void BaixaReceberLogica::sairPercDesconto(Currency valor)
{
    valor = arred2(valor);
    if (valor == percDesconto)
        return;
    percDesconto = valor;
    desconto = arred2(percentual(percDesconto, valorParcela));
    acompanharRecebido();
}

bool BaixaReceberLogica::gravar()
{
    const Currency saldo = tSaldo();
    const Currency recebido = arred2(valorRecebido);
    struct Checagem {
        bool falhou;
        const char* mensagem;
        const char* campo;
    };
    const Checagem checagens[] = {
        { plano <= 0, "Digite PLANO DE CONTAS!", "FKPLANO" },
        { contaDestino <= 0, "Configure a conta caixa no cadastro de empresa!", "FK_FORMA_PGTO" },
        { !data.isValid(), "Digite DATA DE  PAGAMENTO!", "DATA" },
        { saldo < recebido, "VALOR RECEBIDO não pode ser maior que valor da conta!", "VALOR_RECEBIDO" },
        { saldo > Currency() && recebido <= Currency(), "Digite o valor Recebido!", "VALOR_RECEBIDO" },
    };
    for (const Checagem& c : checagens)
        if (c.falhou) {
            campoFoco = QString::fromLatin1(c.campo);
            m_dialogos.mensagem(QString::fromUtf8(c.mensagem), Dialogos::Tipo::Aviso);
            return false;
        }
    campoFoco.clear();
    const DescricaoTitulos& d = descricaoReceber();
    int codigo = 0;
    try {
        m_dados.Conexao.emTransacao([&] {
            const TotaisTitulo atual = travarTitulo(m_dados, d, m_conta.codigo);
            if (atual.situacao == QLatin1String("T"))
                throw Erro(QStringLiteral("Conta já baixada!"));
            // What this receipt clears of the debt; interest is on top of it.
            const Currency principal = recebido - juros + desconto;
            if (principal > atual.restante)
                throw Erro(QStringLiteral("O saldo da conta mudou em outro terminal: restam R$ %1.").arg(atual.restante.toStringBR(2)));
            QSqlQuery f = m_dados.Conexao.executar(QStringLiteral("SELECT CAST(COALESCE(TAXA, 0) AS VARCHAR(30)) FROM FORMA_PAGAMENTO "
                                                                  "WHERE CODIGO = ?"),
                                                   { formaPagamento });
            const Currency taxa = f.next() ? dinheiroDe(f.value(0)) : Currency();
            f.finish();
            codigo = m_dados.Numerador(QStringLiteral("CRRECEBIMENTO"));
            bool chequeOk = false;
            const int cheque = numeroCheque.trimmed().toInt(&chequeOk);
            const QVariant subcaixa = m_caixa.ativo ? QVariant(m_caixa.lote) : QVariant(QMetaType::fromType<int>());
            m_dados.Conexao.executar(
                QStringLiteral("INSERT INTO CRRECEBIMENTO (CODIGO, DATA, FKRECEBER, FKPLANO, FKCONTA, FK_FORMA_PGTO, FKKEMPRESA, "
                               "FKUSUARIO, ID_SUBCAIXA, NUMERO_CHEQUE, VALOR_PARCELA, PERC_JUROS, JUROS, PERC_DESCONTO, DESCONTO, "
                               "VALOR_RECEBIDO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)), "
                               "CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)))"),
                { codigo, data, m_conta.codigo, plano, contaDestino, chaveOuNula(formaPagamento), m_dados.idEmpresa,
                  m_dados.idUsuario, subcaixa, chequeOk ? QVariant(cheque) : QVariant(QMetaType::fromType<int>()),
                  valorParcela.toString(2), percJuros.toString(2), juros.toString(2), percDesconto.toString(2), desconto.toString(2),
                  recebido.toString(2) });
            if (recebido > Currency()) {
                BaixaCaixa b;
                b.titulo = m_conta.codigo;
                b.baixa = codigo;
                b.data = data;
                b.valor = recebido;
                b.taxa = taxa;
                b.conta = contaDestino;
                b.plano = plano;
                b.formaPagamento = formaPagamento;
                b.nome = m_conta.razao;
                b.empresaTitulo = m_conta.empresa;
                b.empresa = m_dados.idEmpresa;
                b.usuario = m_dados.idUsuario;
                b.planoTaxa = m_dados.Conexao.valor(QStringLiteral("SELECT ID_PLANO_TAXA_CARTAO FROM EMPRESA WHERE CODIGO = ?"),
                                                    { m_dados.idEmpresa })
                                  .toInt();
                b.subcaixa = subcaixa;
                gravarCaixa(m_dados, d, b);
            }
            recalcularTitulo(m_dados, d, m_conta.codigo, data);
        });
    } catch (const std::exception& e) {
        m_dialogos.mensagem(QStringLiteral("Erro ao Baixar parcela!\r") + mensagemErroBanco(e), Dialogos::Tipo::Erro);
        return false;
    }
    m_recebimento = codigo;
    if (m_dialogos.confirmar(QStringLiteral("Baixa de título efetuada com sucesso!\r\nDeseja Imprimir Comprovante?"))) {
        try {
            const relatorio::Dados dadosRel = dadosRecibo();
            if (mostrarRelatorio)
                mostrarRelatorio(QStringLiteral("RelReciboBobina.fr3"), dadosRel, variaveisRecibo());
        } catch (const std::exception& e) {
            m_dialogos.mensagem(mensagemErroBanco(e), Dialogos::Tipo::Erro);
        }
    }
    return true;
}

bool BaixaReceberLogica::sair()
{
    return m_dialogos.confirmar(QStringLiteral("Tem Certeza de que deseja sair do contas a receber?"));
}

relatorio::Dados BaixaReceberLogica::dadosRecibo() const
{
    return dadosReciboReceber(m_dados, m_recebimento);
}

relatorio::Variaveis BaixaReceberLogica::variaveisRecibo() const
{
    return financeiro::variaveisRecibo(m_dados);
}

} // namespace quorel::financeiro
