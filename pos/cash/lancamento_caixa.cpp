// The manual cash-book entry: the side locked by the chart item, the required look-ups, the key
// from the numerator and the stored row.
#include "pos/cash/lancamento_caixa.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/errors.h"

#include <QSqlQuery>
#include <QTime>

namespace quorel::pos {

namespace {

// Runs a look-up statement and turns each row into an Opcao. Column 0 must be the code and column
// 1 the description. The list keeps the order of the statement's ORDER BY, and a null description
// becomes an empty text.
QList<LancamentoCaixaLogica::Opcao> opcoes(TDados& d, const QString& sql, const QVariantList& p = {})
{
    QList<LancamentoCaixaLogica::Opcao> r;
    QSqlQuery q = d.Conexao.executar(sql, p);
    while (q.next())
        r << LancamentoCaixaLogica::Opcao {q.value(0).toInt(), q.value(1).toString().trimmed()};
    return r;
}

// A code of zero or less is stored as a typed SQL NULL, so a row written with no user has no
// ID_USUARIO instead of pointing at user 0.
QVariant nuloSeZero(int v) { return v > 0 ? QVariant(v) : QVariant(QMetaType::fromType<int>()); }

} // namespace

LancamentoCaixaLogica::LancamentoCaixaLogica(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
{
}

QList<LancamentoCaixaLogica::Opcao> LancamentoCaixaLogica::planos() const
{
    return opcoes(m_dados, QStringLiteral("SELECT CODIGO, DESCRICAO FROM PLANO ORDER BY DESCRICAO"));
}

QList<LancamentoCaixaLogica::Opcao> LancamentoCaixaLogica::contas() const
{
    // COALESCE keeps accounts whose TIPO is null: a bare comparison with null is not true in SQL
    // and would drop them. Accounts without a company are offered to every company.
    return opcoes(m_dados,
                  QStringLiteral("SELECT CODIGO, DESCRICAO FROM CONTAS WHERE COALESCE(TIPO, '') <> 'S' AND (EMPRESA = ? OR EMPRESA IS NULL) "
                                 "ORDER BY DESCRICAO"),
                  {m_dados.idEmpresa});
}

QList<LancamentoCaixaLogica::Opcao> LancamentoCaixaLogica::formas() const
{
    return opcoes(m_dados, QStringLiteral("SELECT CODIGO, DESCRICAO FROM FORMA_PAGAMENTO WHERE COALESCE(TIPO, '') NOT IN ('F', 'N') "
                                          "ORDER BY DESCRICAO"));
}

QString LancamentoCaixaLogica::empresa() const
{
    return m_dados.Conexao.valor(QStringLiteral("SELECT FANTASIA FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa})
        .toString()
        .trimmed();
}

// Leaves codigo at 0, which is what makes btnGravarClick insert. No number is drawn here, so an
// entry abandoned before saving uses none up.
void LancamentoCaixaLogica::novo(const QDate& hoje)
{
    codigo = 0;
    // Kept apart from emissao, so a date typed by the user changes EMISSAO but not DT_CADASTRO.
    m_cadastro = hoje;
    emissao = hoje.toString(QStringLiteral("dd/MM/yyyy"));
    fkplano = fkconta = fpg = 0;
    historico.clear();
    documento.clear();
    entrada = saida = QStringLiteral("0,00");
    entradaSomenteLeitura = saidaSomenteLeitura = false;
}

// Looks the entry up by code and company together, so a code belonging to another company counts
// as not found. On false the fields keep their previous contents.
bool LancamentoCaixaLogica::abrir(int c)
{
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT CODIGO, EMISSAO, FKPLANO, FKCONTA, FPG, HISTORICO, DOC, ENTRADA, SAIDA, DT_CADASTRO FROM CAIXA "
                       "WHERE CODIGO = ? AND EMPRESA = ?"),
        {c, m_dados.idEmpresa});
    if (!q.next())
        return false;
    codigo = q.value(0).toInt();
    emissao = q.value(1).toDate().toString(QStringLiteral("dd/MM/yyyy"));
    fkplano = q.value(2).toInt();
    fkconta = q.value(3).toInt();
    fpg = q.value(4).toInt();
    historico = q.value(5).toString().trimmed();
    documento = q.value(6).toString().trimmed();
    // The driver's value passes through a double, so it is rounded to two decimals before becoming
    // text. A null amount reads as 0 and shows as "0,00".
    entrada = SimpleRoundTo(Currency::fromDouble(q.value(7).toDouble()), -2).toStringBR(2);
    saida = SimpleRoundTo(Currency::fromDouble(q.value(8).toDouble()), -2).toStringBR(2);
    m_cadastro = q.value(9).toDate();
    q.finish();
    // The stored chart item already decides which side may be typed.
    const QString dc = Operacao();
    // Only the locks are set here. Unlike planoSaiu, the stored amounts stay as they were read. An
    // item with neither letter leaves both sides open.
    entradaSomenteLeitura = dc == QLatin1String("D");
    saidaSomenteLeitura = dc == QLatin1String("C");
    return true;
}

// Reads the chart item afresh on each call, so the answer follows the current fkplano. It is
// trimmed because the callers compare it with a bare "C" or "D".
QString LancamentoCaixaLogica::Operacao() const
{
    if (fkplano <= 0)
        return {};
    return m_dados.Conexao.valor(QStringLiteral("SELECT DC FROM PLANO WHERE CODIGO = ?"), {fkplano}).toString().trimmed();
}

// fkplano must already hold the new choice. Zeroing the closed side removes an amount typed under
// the previous item, which the user could no longer edit.
void LancamentoCaixaLogica::planoSaiu()
{
    const QString dc = Operacao();
    if (dc == QLatin1String("C")) {
        entradaSomenteLeitura = false;
        saidaSomenteLeitura = true;
        saida = QStringLiteral("0,00");
    } else if (dc == QLatin1String("D")) {
        entradaSomenteLeitura = true;
        saidaSomenteLeitura = false;
        entrada = QStringLiteral("0,00");
    }
}

// The checks stop at the first failure, with one message and foco set to the field at fault.
// Nothing is written until all of them pass.
bool LancamentoCaixaLogica::btnGravarClick()
{
    auto recusa = [&](const QString& m, Campo c) {
        m_dialogos.mensagem(m, Dialogos::Tipo::Aviso);
        foco = c;
        return false;
    };
    // A date that matches the pattern but does not exist, such as 31/02/2024, is invalid too and
    // is refused.
    const QDate data = QDate::fromString(emissao.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!data.isValid())
        return recusa(QStringLiteral("'%1' não é uma data válida").arg(emissao.trimmed()), Campo::Emissao);
    if (fkplano <= 0)
        return recusa(QStringLiteral("Selecione Plano de contas!"), Campo::Plano);
    if (fkconta <= 0)
        return recusa(QStringLiteral("Selecione a Conta!"), Campo::Conta);
    if (fpg <= 0)
        return recusa(QStringLiteral("Selecione a Forma de Pagamento!"), Campo::Forma);
    // Tells three cases apart: blank text counts as zero, unreadable text gives no value and is
    // refused below, and the rest is rounded to two decimals.
    auto quantia = [](const QString& t) -> std::optional<Currency> {
        if (t.trimmed().isEmpty())
            return Currency();
        const auto v = Currency::parse(t.trimmed());
        return v ? std::optional<Currency>(SimpleRoundTo(*v, -2)) : std::nullopt;
    };
    const auto e = quantia(entrada), s = quantia(saida);
    if (!e || e->isNegative())
        return recusa(QStringLiteral("'%1' não é um valor válido").arg(entrada.trimmed()), Campo::Entrada);
    if (!s || s->isNegative())
        return recusa(QStringLiteral("'%1' não é um valor válido").arg(saida.trimmed()), Campo::Saida);
    // The chart item's side wins over whatever was typed on the other one.
    const QString dc = Operacao();
    // With item 'D', entrada "10,00" and saida "5,00", ent becomes 0 and sai stays 5. This repeats
    // planoSaiu's rule for a save that did not pass through it. With neither letter, both amounts
    // stand.
    const Currency ent = dc == QLatin1String("D") ? Currency() : *e;
    const Currency sai = dc == QLatin1String("C") ? Currency() : *s;
    // Decided after the side rule, from the amount that will be stored: income above zero gives
    // "RD", anything else "DD", including a row with both sides at zero.
    const QString tipo = ent > Currency() ? QStringLiteral("RD") : QStringLiteral("DD");
    // Cut after the change to capitals, because that can lengthen a text ("ß" becomes "SS").
    const QString hist = historico.trimmed().toUpper().left(50), doc = documento.trimmed().toUpper().left(20);
    // The new number reaches codigo only after the transaction has succeeded. If the insert fails,
    // codigo stays 0 and the next try inserts again instead of updating a row that was never
    // stored.
    int gravado = codigo;
    try {
        m_dados.Conexao.emTransacao([&] {
            if (codigo == 0) {
                const int novo = m_dados.Numerador(QStringLiteral("CAIXA"));
                m_dados.Conexao.executar(
                    QStringLiteral("INSERT INTO CAIXA (CODIGO, EMISSAO, HORA_EMISSAO, DT_CADASTRO, EMPRESA, FKCONTA, FKPLANO, FPG, DOC, "
                                   "HISTORICO, ENTRADA, SAIDA, TIPO_MOVIMENTO, ID_USUARIO, FKVENDA, FKCOMPRA, FKRECEBER, FKPAGAR, "
                                   "TRANSFERENCIA, BLOQUEADO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, 0, 0, 'N')"),
                    {novo, data, QTime::currentTime(), m_cadastro.isValid() ? m_cadastro : QDate::currentDate(), m_dados.idEmpresa,
                     fkconta, fkplano, fpg, doc, hist, ent.toString(2), sai.toString(2), tipo, nuloSeZero(m_dados.idUsuario)});
                gravado = novo;
            } else {
                // HORA_EMISSAO, DT_CADASTRO and ID_USUARIO are left out on purpose of the column
                // list, so an edit keeps the values from the first save.
                QSqlQuery u = m_dados.Conexao.executar(
                    QStringLiteral("UPDATE CAIXA SET EMISSAO = ?, FKCONTA = ?, FKPLANO = ?, FPG = ?, DOC = ?, HISTORICO = ?, ENTRADA = ?, "
                                   "SAIDA = ?, TIPO_MOVIMENTO = ? WHERE CODIGO = ? AND EMPRESA = ?"),
                    {data, fkconta, fkplano, fpg, doc, hist, ent.toString(2), sai.toString(2), tipo, codigo, m_dados.idEmpresa});
                // An UPDATE that matches no row is not an SQL error, so the count is checked. The
                // exception leaves the transaction block and its text is shown by the catch below.
                if (u.numRowsAffected() != 1)
                    throw Erro(QStringLiteral("O lançamento %1 não existe mais!").arg(codigo));
            }
        });
    } catch (const std::exception& ex) {
        m_dialogos.mensagem(QString::fromUtf8(ex.what()), Dialogos::Tipo::Erro);
        return false;
    }
    codigo = gravado;
    foco = Campo::Nenhum;
    return true;
}

bool LancamentoCaixaLogica::sair()
{
    return m_dialogos.confirmar(QStringLiteral("Tem Certeza de que deseja sair do cadastro de caixa?"), QStringLiteral("Confirmação"));
}

} // namespace quorel::pos
