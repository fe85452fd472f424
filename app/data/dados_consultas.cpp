// The one-statement look-ups and small writes of TDados that screens of every subsystem share.
// Each runs on its scratch dataset (qryConsulta, qryExecute, qryUpdate, ...): the text is
// replaced, values are bound as parameters and the result stays there until the next use.
#include "app/data/dados.h"
#include "base/errors.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QTime>
#include <algorithm>

namespace quorel {

namespace {

// Runs sql on a scratch dataset with the given parameters and leaves it open.
Dataset& consultar(TDados& d, const QString& nome, const QString& sql, const QList<std::pair<QString, QVariant>>& params = {})
{
    Dataset& ds = d.qry(nome);
    ds.fechar();
    ds.setSql(sql);
    for (const auto& [p, v] : params)
        ds.setParametro(p, v);
    ds.abrir();
    return ds;
}

// First column of the first row of an open dataset, or an invalid value when it is empty.
QVariant primeiroValor(Dataset& ds)
{
    if (ds.vazio() || ds.campos().isEmpty())
        return {};
    ds.primeiro();
    return ds.valor(ds.campos().first());
}

// Column of TABELA_ICMS for a destination state: the two-letter code, except Piauí and
// Tocantins, whose columns are P_I and T_O. Only the 27 codes become part of the SQL text.
QString colunaIcms(const QString& destino)
{
    static const QStringList ufs = {QStringLiteral("AC"), QStringLiteral("AL"), QStringLiteral("AM"), QStringLiteral("AP"),
                                    QStringLiteral("BA"), QStringLiteral("CE"), QStringLiteral("DF"), QStringLiteral("ES"),
                                    QStringLiteral("GO"), QStringLiteral("MA"), QStringLiteral("MG"), QStringLiteral("MS"),
                                    QStringLiteral("MT"), QStringLiteral("PA"), QStringLiteral("PB"), QStringLiteral("PE"),
                                    QStringLiteral("PI"), QStringLiteral("PR"), QStringLiteral("RJ"), QStringLiteral("RN"),
                                    QStringLiteral("RO"), QStringLiteral("RR"), QStringLiteral("RS"), QStringLiteral("SC"),
                                    QStringLiteral("SE"), QStringLiteral("SP"), QStringLiteral("TO")};
    const QString uf = destino.trimmed().toUpper();
    if (!ufs.contains(uf))
        return {};
    if (uf == QLatin1String("PI"))
        return QStringLiteral("P_I");
    if (uf == QLatin1String("TO"))
        return QStringLiteral("T_O");
    return uf;
}

} // namespace

int TDados::buscacodigoProduto(const QString& sql, const QString& parametro)
{
    // The caller's statement names its one parameter; the typed text is bound to it.
    static const QRegularExpression reParametro(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
    QList<std::pair<QString, QVariant>> params;
    const auto m = reParametro.match(sql);
    if (m.hasMatch())
        params.append({m.captured(1), parametro});
    Dataset& ds = consultar(*this, QStringLiteral("qryConsulta"), sql, params);
    const QVariant v = primeiroValor(ds);
    if (!v.isValid() || v.isNull())
        throw Erro(QStringLiteral("Produto não encontrado!"));
    return v.toInt();
}

QString TDados::BuscaDescricaoProduto(int codigo)
{
    return primeiroValor(consultar(*this, QStringLiteral("qryConsulta"),
                                   QStringLiteral("select DESCRICAO from produto where codigo=:codigo"),
                                   {{QStringLiteral("codigo"), codigo}}))
        .toString();
}

QString TDados::BuscaDescricaoProdutoBarra(const QString& barra)
{
    return primeiroValor(consultar(*this, QStringLiteral("qryConsulta"),
                                   QStringLiteral("select DESCRICAO from produto where codbarra=:codigo"),
                                   {{QStringLiteral("codigo"), barra}}))
        .toString();
}

QString TDados::PegaNomePessoa(int codigo)
{
    return primeiroValor(consultar(*this, QStringLiteral("qryConsulta"), QStringLiteral("select razao from pessoa where codigo=:cod"),
                                   {{QStringLiteral("cod"), codigo}}))
        .toString();
}

QString TDados::buscaemailPessoa(int codigo)
{
    return primeiroValor(consultar(*this, QStringLiteral("qryConsulta"),
                                   QStringLiteral("select email1 from pessoa where codigo=:codigo"),
                                   {{QStringLiteral("codigo"), codigo}}))
        .toString();
}

int TDados::BuscaCodigoIbge(const QString& cidade, const QString& uf)
{
    return primeiroValor(consultar(*this, QStringLiteral("qryConsulta"),
                                   QStringLiteral("SELECT CODIGO FROM CIDADE WHERE DESCRICAO=:DESCRI AND UF=:UF"),
                                   {{QStringLiteral("DESCRI"), cidade}, {QStringLiteral("UF"), uf}}))
        .toInt();
}

Currency TDados::BuscaIcms(const QString& /*tipo*/, const QString& origem, const QString& destino)
{
    const QString coluna = colunaIcms(destino);
    if (coluna.isEmpty())
        throw Erro(QStringLiteral("Campo '%1' não encontrado.").arg(destino.trimmed()));
    Dataset& ds = qry(QStringLiteral("qryBuscaIcms"));
    ds.fechar();
    ds.setParametro(QStringLiteral("ORIGEM"), origem.trimmed().toUpper());
    ds.abrir();
    if (ds.vazio())
        return {};
    return ds.dinheiro(coluna);
}

bool TDados::BuscaPlanoConta(int codigo)
{
    return !consultar(*this, QStringLiteral("qryConsulta"), QStringLiteral("SELECT CODIGO FROM PLANO WHERE CODIGO=:CODIGO"),
                      {{QStringLiteral("CODIGO"), codigo}})
                .vazio();
}

int TDados::buscafpg(const QString& tipo)
{
    return primeiroValor(consultar(*this, QStringLiteral("qryExecute"),
                                   QStringLiteral(" select codigo from FORMA_PAGAMENTO where tipo=:TP"),
                                   {{QStringLiteral("TP"), tipo}}))
        .toInt();
}

int TDados::GeraNumeroNFe(int empresa, int serie)
{
    return primeiroValor(consultar(*this, QStringLiteral("qryConsulta"),
                                   QStringLiteral("SELECT COALESCE(MAX(NUMERO),0) qtd FROM NFE_MASTER WHERE SERIE=:SERIE "
                                                  "AND FKEMPRESA=:EMPRESA"),
                                   {{QStringLiteral("SERIE"), serie}, {QStringLiteral("EMPRESA"), empresa}}))
        .toInt();
}

bool TDados::checanfce(int venda, int* numero)
{
    if (numero)
        *numero = 0;
    try {
        Dataset& ds = consultar(*this, QStringLiteral("qryConsulta"),
                                QStringLiteral("select NUMERO FROM NFCE_MASTER WHERE FK_VENDA=:ID AND SITUACAO<>'G' "
                                               "AND SITUACAO<>'O'"),
                                {{QStringLiteral("ID"), venda}});
        if (ds.vazio())
            return false;
        ds.primeiro();
        const int n = static_cast<int>(ds.inteiro(QStringLiteral("NUMERO")));
        if (numero)
            *numero = n;
        return n > 0;
    } catch (const ErroBanco& e) {
        throw Erro(e.mensagem());
    }
}

int TDados::RetornoNumeroBoleto()
{
    // The next number is never below the highest slip plus one, or the configured first number
    // while there is no slip yet.
    qint64 piso;
    const QVariant maior = primeiroValor(consultar(
        *this, QStringLiteral("qryNumeroBoleto"),
        QStringLiteral("select coalesce(max(nboleto),0) as numero from creceber where tipo='B' ")));
    if (maior.toLongLong() != 0) {
        piso = maior.toLongLong() + 1;
    } else {
        // The configured first number; the current company's bank settings come first.
        const QVariant inicial = primeiroValor(consultar(
            *this, QStringLiteral("qryNumeroBoleto"),
            QStringLiteral("select coalesce(numero_boleto,0) from cbr_config "
                           "order by case when id_empresa = :EMPRESA then 0 else 1 end, id_empresa"),
            {{QStringLiteral("EMPRESA"), idEmpresa}}));
        piso = std::max<qint64>(1, inicial.toLongLong());
    }
    // MAX()+1 read in a snapshot gives two terminals the same number. The number is drawn from
    // a generator instead: GEN_ID is atomic and outside every transaction, so each call gets a
    // number no other call gets. A number drawn and not used leaves a gap, never a repeat.
    const QString gerar = QStringLiteral("SELECT GEN_ID(GEN_CRECEBER_NBOLETO, %1) FROM RDB$DATABASE");
    qint64 n = Conexao.valor(gerar.arg(1)).toLongLong();
    if (n < piso)
        n = Conexao.valor(gerar.arg(piso - n)).toLongLong();
    return static_cast<int>(n);
}

void TDados::UpdateTipoBoleto(int receber)
{
    Dataset& ds = consultar(*this, QStringLiteral("qryExecute"), QStringLiteral("select nboleto from creceber where codigo=:codigo"),
                            {{QStringLiteral("codigo"), receber}});
    if (!ds.vazio() && !ds.nulo(QStringLiteral("NBOLETO")))
        return;
    // The receivable is only numbered when it still has no number, so a second call (or
    // another terminal numbering it at the same time) never renumbers it. The unique index on
    // slip numbers refuses a number written by hand or by an import meanwhile: draw another.
    for (int tentativa = 1;; ++tentativa) {
        try {
            Conexao.emTransacao([this, receber] {
                const int numero = RetornoNumeroBoleto();
                Conexao.executar(
                    QStringLiteral("update creceber set TIPO='B', NBOLETO=? where codigo=? and NBOLETO is null"),
                    {numero, receber});
            });
            return;
        } catch (const ErroBanco& e) {
            if (!e.duplicado() || tentativa >= 5 || Conexao.profundidade() > 0)
                throw;
        }
    }
}

void TDados::DeletaRemessa(const QString& arquivo, const QString& identificador)
{
    if (!arquivo.isEmpty() && QFile::exists(arquivo))
        QFile::remove(arquivo);
    Conexao.executar(QStringLiteral("update cbr_remessa set CANCELADA='S' where ID_CBR_REMESSA_UUID=?"), {identificador});
}

void TDados::InsereMensagemZap(const QString& anexo, const QString& fone, const QString& origem, const QString& empresa,
                               const QString& nome, const QString& padrao, const QString& mensagem)
{
    QString limpo = fone;
    static const QRegularExpression separadores(QStringLiteral("[ (),\\-./]"));
    limpo.remove(separadores);
    const QString numero = QStringLiteral("55") + limpo.left(2) + limpo.mid(2, 10).trimmed() + QStringLiteral("@c.us");

    Dataset& ds = qry(QStringLiteral("qryMensagemZap"));
    if (!ds.ativo())
        ds.abrir();
    ds.inserir();
    try {
        ds.definir(QStringLiteral("CODIGO"), Numerador(QStringLiteral("MENSAGEM_ZAP")));
        ds.definir(QStringLiteral("DATA"), QDate::currentDate());
        ds.definir(QStringLiteral("HORA"), QTime::currentTime());
        ds.definir(QStringLiteral("FONE"), numero);
        ds.definir(QStringLiteral("MENSAGEM"), mensagem);
        ds.definir(QStringLiteral("MENSAGEM_PADRAO"), padrao);
        ds.definir(QStringLiteral("ANEXO"), anexo);
        ds.definir(QStringLiteral("NOME"), nome);
        ds.definir(QStringLiteral("EMPRESA"), empresa);
        ds.definir(QStringLiteral("ORIGEM"), origem);
        ds.definir(QStringLiteral("STATUS"), QStringLiteral("PENDENTES"));
        ds.gravar();
    } catch (...) {
        ds.cancelar();
        throw;
    }
}

} // namespace quorel
