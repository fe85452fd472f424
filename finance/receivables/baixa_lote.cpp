#include "finance/receivables/baixa_lote.h"

#include "app/data/dados.h"
#include "app/forms/cadastro_base.h"
#include "app/forms/dialogos.h"
#include "base/dinheiro.h"
#include "base/errors.h"
#include "finance/receivables/liquidacao.h"
#include "report/ui/adaptador.h"

#include <QSet>
#include <QSqlQuery>

namespace quorel::financeiro {

namespace {

// A batch receipt keeps its discount rate as a fraction (10 % is 0.10), as the batch rows have
// always been read; the single settlement keeps the percentage.
QString fracaoDesconto(Currency percentual) { return Currency::fromRaw(percentual.raw() / 100).toString(4); }

} // namespace

namespace {

// The selected receivables of a customer in the current company, by due date, then number: the
// order the money reaches them.
const QString& sqlSelecionadas()
{
    static const QString s = QStringLiteral(
        "SELECT CR.CODIGO, CR.DOC, CR.DATA, CR.DTVENCIMENTO, CAST(COALESCE(CR.VL_RESTANTE, 0) AS VARCHAR(30)) FROM CRECEBER CR "
        "WHERE CR.FLAG = 'S' AND CR.FKCLIENTE = ? AND CR.FKEMPRESA = ? ORDER BY CR.DTVENCIMENTO, CR.CODIGO");
    return s;
}

Currency porcentoDe(Currency parte, Currency base)
{
    return dividir(multiplicar(parte, Currency::fromInt(100), Arredondamento::MeioParaCima), base, Arredondamento::MeioParaCima);
}

} // namespace

BaixaReceberLoteLogica::BaixaReceberLoteLogica(TDados& dados, Dialogos& dialogos, ModoCaixa caixa)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_caixa(caixa)
{
}

bool BaixaReceberLoteLogica::preparar(int cliente, const QDate& hoje)
{
    m_cliente = cliente;
    m_selecionadas.clear();
    m_recebimentos.clear();
    QSqlQuery e = m_dados.Conexao.executar(
        QStringLiteral("SELECT COALESCE(CARENCIA_JUROS, 0), CAST(COALESCE(JUROS_DIA, 0) AS VARCHAR(30)) FROM EMPRESA WHERE CODIGO = ?"),
        { m_dados.idEmpresa });
    int carencia = 0;
    m_jurosDia = Currency();
    if (e.next()) {
        carencia = e.value(0).toInt();
        m_jurosDia = dinheiroDe(e.value(1));
    }
    e.finish();
    QSqlQuery q = m_dados.Conexao.executar(sqlSelecionadas(), { cliente, m_dados.idEmpresa });
    Currency semJuros, somaJuros, comJuros;
    while (q.next()) {
        SelecionadaLote s;
        s.codigo = q.value(0).toInt();
        s.doc = q.value(1).toString();
        s.data = q.value(2).toDate();
        s.vencimento = q.value(3).toDate();
        s.restante = dinheiroDe(q.value(4));
        s.diasAtraso = TDados::DiasAtraso(carencia, hoje, s.vencimento);
        s.percJuros = m_jurosDia;
        s.juros = trunc3(percentual(m_jurosDia * s.diasAtraso, s.restante));
        s.saldoComJuros = trunc3(s.restante + s.juros);
        semJuros += s.restante;
        somaJuros += s.juros;
        comJuros += s.saldoComJuros;
        m_selecionadas << s;
    }
    q.finish();
    if (m_selecionadas.size() < 2) {
        m_dialogos.mensagem(QStringLiteral("Não é possivel fazer baixa em lote para apenas um registro!\r\nFaça a baixa individual!"),
                            Dialogos::Tipo::Aviso);
        return false;
    }
    m_nome = m_dados.PegaNomePessoa(cliente);
    codigo = m_dados.Numerador(QStringLiteral("CRRECEBIMENTO_LOTE"));
    data = hoje;
    plano = formaPagamento = 0;
    conta = m_dados.Conexao.valor(QStringLiteral("SELECT ID_CAIXA_GERAL FROM EMPRESA WHERE CODIGO = ?"), { m_dados.idEmpresa }).toInt();
    saldo = arred2(semJuros);
    jurosValor = arred2(somaJuros);
    totalComJuros = arred2(comJuros);
    jurosPerc = Currency();
    if (semJuros > Currency() && !totalComJuros.isZero()) {
        // The opening percentage is the interest's share of the balance with interest.
        jurosPerc = arred2(Currency::fromInt(100) - porcentoDe(saldo, totalComJuros));
        if (jurosPerc.isNegative())
            jurosPerc = Currency();
    }
    descontoPerc = descontoValor = Currency();
    totalFinal = arred2(totalComJuros - descontoValor);
    totalRecebido = Currency();
    return true;
}

QList<OpcaoCodigo> BaixaReceberLoteLogica::planos() const
{
    return planosCredito(m_dados);
}

QList<OpcaoCodigo> BaixaReceberLoteLogica::contas() const
{
    return contasDestino(m_dados);
}

QList<OpcaoCodigo> BaixaReceberLoteLogica::formas() const
{
    return formasRecebimento(m_dados);
}

void BaixaReceberLoteLogica::totais()
{
    totalComJuros = saldo + jurosValor;
    totalFinal = totalComJuros - descontoValor;
}

void BaixaReceberLoteLogica::sairJurosPerc(Currency valor)
{
    valor = arred2(valor);
    if (valor == jurosPerc)
        return;
    jurosPerc = valor;
    jurosValor = arred2(trunc3(percentual(jurosPerc, saldo)));
    totais();
}

void BaixaReceberLoteLogica::sairJurosValor(Currency valor)
{
    valor = arred2(valor);
    if (valor == jurosValor)
        return;
    jurosValor = valor;
    if (!saldo.isZero()) {
        jurosPerc = arred2(trunc3(porcentoDe(jurosValor, saldo)));
        if (jurosPerc.isNegative())
            jurosPerc = Currency();
    }
    totais();
}

void BaixaReceberLoteLogica::sairDescontoPerc(Currency valor)
{
    valor = arred2(valor);
    if (valor == descontoPerc)
        return;
    descontoPerc = valor;
    descontoValor = arred2(trunc3(percentual(descontoPerc, saldo)));
    totais();
}

void BaixaReceberLoteLogica::sairDescontoValor(Currency valor)
{
    valor = arred2(valor);
    if (valor == descontoValor)
        return;
    descontoValor = valor;
    if (!saldo.isZero())
        descontoPerc = arred2(porcentoDe(descontoValor, saldo));
    totais();
}

bool BaixaReceberLoteLogica::gravar()
{
    struct Checagem {
        bool falhou;
        const char* mensagem;
    };
    const Checagem checagens[] = {
        { plano <= 0, "Preencha Plano de Contas" },
        { conta <= 0, "Preencha Contas" },
        { formaPagamento <= 0, "Preencha Forma de Pagamento" },
        { totalRecebido > totalFinal, "Valor Recebido não pode ser maior que Valor à Receber!" },
        { totalRecebido < jurosValor, "Valor Recebido não pode ser menor que o Juros!" },
        { totalRecebido <= Currency(), "Informe o valor Pago!" },
    };
    for (const Checagem& c : checagens)
        if (c.falhou) {
            m_dialogos.mensagem(QString::fromUtf8(c.mensagem), Dialogos::Tipo::Aviso);
            return false;
        }
    const DescricaoTitulos& d = descricaoReceber();
    QList<int> recebimentos;
    try {
        m_dados.Conexao.emTransacao([&] {
            recebimentos.clear();
            // The receivables as they are now, locked: another terminal's receipt in between
            // would make this spread pay what is no longer owed.
            QList<TituloLote> titulos;
            QList<int> codigos;
            {
                QSqlQuery q = m_dados.Conexao.executar(sqlSelecionadas(), { m_cliente, m_dados.idEmpresa });
                while (q.next())
                    codigos << q.value(0).toInt();
            }
            Currency soma;
            for (int c : codigos) {
                const TotaisTitulo t = travarTitulo(m_dados, d, c);
                titulos << TituloLote { c, t.restante };
                soma += t.restante;
            }
            QList<int> preparados;
            for (const SelecionadaLote& s : m_selecionadas)
                preparados << s.codigo;
            if (codigos != preparados || arred2(soma) != saldo)
                throw Erro(QStringLiteral("As contas selecionadas mudaram em outro terminal: abra a baixa em lote novamente."));
            QSqlQuery f = m_dados.Conexao.executar(
                QStringLiteral("SELECT CAST(COALESCE(TAXA, 0) AS VARCHAR(30)) FROM FORMA_PAGAMENTO WHERE CODIGO = ?"), { formaPagamento });
            const Currency taxa = f.next() ? dinheiroDe(f.value(0)) : Currency();
            f.finish();
            const int planoTaxa = m_dados.Conexao.valor(QStringLiteral("SELECT ID_PLANO_TAXA_CARTAO FROM EMPRESA WHERE CODIGO = ?"),
                                                        { m_dados.idEmpresa })
                                      .toInt();
            m_dados.Conexao.executar(
                QStringLiteral("INSERT INTO CRRECEBIMENTO_LOTE (CODIGO, DATA, FK_PLANO, FK_CONTA, FK_FPG, SALDO, JUROS_PERC, JUROS_VALOR, "
                               "TOTAL_C_JUROS, DESCONTO_PERC, DESCONTO_VALOR, TOTAL_FINAL, TOTAL_RECEBIDO, FK_EMPRESA, FK_USUARIO) "
                               "VALUES (?, ?, ?, ?, ?, CAST(? AS NUMERIC(15,2)), CAST(? AS NUMERIC(15,2)), CAST(? AS NUMERIC(15,2)), "
                               "CAST(? AS NUMERIC(15,2)), CAST(? AS NUMERIC(15,2)), CAST(? AS NUMERIC(15,2)), CAST(? AS NUMERIC(15,2)), "
                               "CAST(? AS NUMERIC(15,2)), ?, ?)"),
                { codigo, data, plano, conta, formaPagamento, saldo.toString(2), jurosPerc.toString(2), jurosValor.toString(2),
                  totalComJuros.toString(2), descontoPerc.toString(2), descontoValor.toString(2), totalFinal.toString(2),
                  totalRecebido.toString(2), m_dados.idEmpresa, m_dados.idUsuario });
            const QVariant subcaixa = m_caixa.ativo ? QVariant(m_caixa.lote) : QVariant(QMetaType::fromType<int>());
            const QList<ParteLote> partes = distribuirLote(titulos, totalRecebido, jurosValor, descontoPerc);
            const QList<int> chaves = m_dados.Numeradores(QStringLiteral("CRRECEBIMENTO"), int(partes.size()));
            QSet<int> alcancadas;
            for (qsizetype i = 0; i < partes.size(); ++i) {
                const ParteLote& p = partes[i];
                m_dados.Conexao.executar(
                    QStringLiteral("INSERT INTO CRRECEBIMENTO (CODIGO, FKCLIENTE, FKLOTE, FKRECEBER, DATA, FKPLANO, FKUSUARIO, FKKEMPRESA, "
                                   "FKCONTA, FK_FORMA_PGTO, ID_SUBCAIXA, VALOR_PARCELA, JUROS, PERC_JUROS, DESCONTO, PERC_DESCONTO, "
                                   "VALOR_RECEBIDO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, CAST(? AS NUMERIC(18,2)), "
                                   "CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)), "
                                   "CAST(? AS NUMERIC(18,2)), CAST(? AS NUMERIC(18,2)))"),
                    { chaves[i], m_cliente, codigo, p.codigo, data, plano, m_dados.idUsuario, m_dados.idEmpresa, conta, formaPagamento,
                      subcaixa, p.parte.toString(2), p.juros.toString(2), p.percJuros.toString(2), p.desconto.toString(2),
                      fracaoDesconto(p.percDesconto), p.valor.toString(2) });
                recebimentos << chaves[i];
                alcancadas.insert(p.codigo);
            }
            for (const TituloLote& t : titulos) {
                if (alcancadas.contains(t.codigo)) {
                    recalcularTitulo(m_dados, d, t.codigo, data, Quitacao::TresCasas);
                } else if (m_dados.Conexao
                               .valor(QStringLiteral("SELECT COUNT(*) FROM CRRECEBIMENTO WHERE FKRECEBER = ? AND VALOR_RECEBIDO > 0"),
                                      { t.codigo })
                               .toInt()
                           > 0) {
                    recalcularTitulo(m_dados, d, t.codigo, QDate(), Quitacao::TresCasas);
                }
            }
            for (qsizetype i = 0; i < partes.size(); ++i) {
                BaixaCaixa b;
                b.titulo = partes[i].codigo;
                b.baixa = chaves[i];
                b.data = data;
                b.valor = partes[i].valor;
                b.taxa = taxa;
                b.conta = conta;
                b.plano = plano;
                b.formaPagamento = formaPagamento;
                b.nome = m_nome;
                b.empresaTitulo = m_dados.idEmpresa;
                b.empresa = m_dados.idEmpresa;
                b.usuario = m_dados.idUsuario;
                b.planoTaxa = planoTaxa;
                b.subcaixa = subcaixa;
                b.lote = true;
                gravarCaixa(m_dados, d, b);
            }
            m_dados.limpaFlagCR(m_cliente);
        },
                                    // Every statement repeats once per receivable: prepared once.
                                    5, ModoTransacao::Preparadas);
    } catch (const std::exception& e) {
        m_dialogos.mensagem(QStringLiteral("Erro ao Baixar parcela!\r") + mensagemErroBanco(e), Dialogos::Tipo::Erro);
        return false;
    }
    m_recebimentos = recebimentos;
    if (m_dialogos.confirmar(QStringLiteral("Baixa de título efetuada com sucesso!\r\nDeseja Imprimir Comprovante?"))) {
        try {
            const relatorio::Dados dadosRel = dadosRecibo();
            if (mostrarRelatorio)
                mostrarRelatorio(QStringLiteral("RelReciboBobinaLote.fr3"), dadosRel, variaveisRecibo(m_dados));
        } catch (const std::exception& e) {
            m_dialogos.mensagem(mensagemErroBanco(e), Dialogos::Tipo::Erro);
        }
    }
    return true;
}

relatorio::Dados BaixaReceberLoteLogica::dadosRecibo() const
{
    relatorio::Dados d;
    QSqlQuery r = m_dados.Conexao.executar(
        QStringLiteral("SELECT L.*, FP.DESCRICAO FORMA_PAGAMENTO FROM CRRECEBIMENTO_LOTE L "
                       "LEFT JOIN FORMA_PAGAMENTO FP ON FP.CODIGO = L.FK_FPG WHERE L.CODIGO = ? AND L.FK_EMPRESA = ?"),
        { codigo, m_dados.idEmpresa });
    d.adicionar(relatorio::conjuntoDeConsulta(QStringLiteral("frxDBRecibo"), r));
    d.adicionar(conjuntoCliente(m_dados, m_cliente));
    d.adicionar(conjuntoEmpresa(m_dados));
    return d;
}

} // namespace quorel::financeiro
