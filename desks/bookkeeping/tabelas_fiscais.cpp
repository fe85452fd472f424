/*
 * Keeps the SQL behind two hand-edited tax tables, TABELA_ICMS and NFSE_LCP. In both classes
 * pesquisar fills m_linhas, and IcmsLogica::gravar and LcpLogica::alterar then name a row by its
 * position in that list, so a screen must show the rows in the same order and draw them again
 * after each search. The ICMS side writes one cell at a time. The service side works on a copy in
 * registro, opened by novo or alterar and closed by gravar or cancelar.
 */
#include "desks/bookkeeping/tabelas_fiscais.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/shell/permissoes.h"
#include "base/errors.h"
#include "db/like.h"

#include <QSqlQuery>

namespace quorel {

// --- ICMS rate table -----------------------------------------------------------------------------

IcmsLogica::IcmsLogica(TDados& dados, const QString& menu)
    : m_dados(dados)
{
    // The rights come from the shared m_dados after Habilitacoes has run for this menu. The answer
    // is kept in m_podeEditar, so another screen changing aMenu later does not alter it here.
    m_dados.aMenu = menu;
    m_dados.Habilitacoes(menu, QStringLiteral("TFrmICMS"));
    m_podeEditar = direitosDaTela(m_dados).editar;
}

// The order is a contract: position i here is aliquotas[i] in a row and field i + 1 of the SELECT,
// where field 0 is ORIGEM.
const QStringList& IcmsLogica::colunas()
{
    static const QStringList c {QStringLiteral("AC"), QStringLiteral("AL"), QStringLiteral("AM"), QStringLiteral("AP"),
                                QStringLiteral("BA"), QStringLiteral("CE"), QStringLiteral("DF"), QStringLiteral("ES"),
                                QStringLiteral("GO"), QStringLiteral("MA"), QStringLiteral("MG"), QStringLiteral("MS"),
                                QStringLiteral("MT"), QStringLiteral("PA"), QStringLiteral("PB"), QStringLiteral("PE"),
                                QStringLiteral("P_I"), QStringLiteral("PR"), QStringLiteral("RJ"), QStringLiteral("RN"),
                                QStringLiteral("RO"), QStringLiteral("RR"), QStringLiteral("RS"), QStringLiteral("SC"),
                                QStringLiteral("SE"), QStringLiteral("SP"), QStringLiteral("T_O")};
    return c;
}

// For headings only: SQL needs the name with its underscore, as colunas() gives it.
QString IcmsLogica::titulo(const QString& coluna)
{
    QString t = coluna;
    return t.remove(u'_');
}

void IcmsLogica::pesquisar(const QString& texto)
{
    m_texto = texto;
    m_linhas.clear();
    // An empty text leaves only the % in the pattern and so lists the origins unfiltered. The
    // doubled backslash is C++ spelling; the database receives one.
    QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("SELECT ORIGEM, ") + colunas().join(QStringLiteral(", "))
                                               + QStringLiteral(" FROM TABELA_ICMS WHERE ORIGEM LIKE CAST(? AS VARCHAR(80)) ESCAPE '\\' ORDER BY 1"),
                                           {QString(literalLike(texto.toUpper()) + u'%')});
    while (q.next()) {
        Linha l;
        l.origem = q.value(0).toString().trimmed();
        for (int i = 0; i < colunas().size(); ++i)
            l.aliquotas << q.value(i + 1);
        m_linhas << l;
    }
}

void IcmsLogica::gravar(int linha, int coluna, const QVariant& aliquota)
{
    if (!m_podeEditar)
        throw Erro(QStringLiteral("Usuário sem permissão para alterar a Tabela de ICMS."));
    // A position outside the last search is ignored without a message.
    if (linha < 0 || linha >= m_linhas.size() || coluna < 0 || coluna >= colunas().size())
        return;
    // A rate is a percentage: the driver would wrap a number too big for the column silently.
    QVariant valor;
    // A null or blank rate skips the check and leaves valor unset, so the column is written as
    // NULL rather than zero.
    if (!aliquota.isNull() && !aliquota.toString().trimmed().isEmpty()) {
        bool ok = false;
        const double v = aliquota.toString().trimmed().toDouble(&ok);
        if (!ok || v < 0 || v > 100)
            throw Erro(QStringLiteral("Alíquota inválida: %1. Informe um percentual de 0 a 100.").arg(aliquota.toString()));
        // Rounded to two decimals before binding: 18.456 is sent as "18.46".
        valor = QString::number(v, 'f', 2);
    }
    // The column name comes from the fixed list above, never from the screen's text.
    m_dados.Conexao.executar(QStringLiteral("UPDATE TABELA_ICMS SET %1 = ? WHERE ORIGEM = ?").arg(colunas().at(coluna)),
                             {valor, m_linhas.at(linha).origem});
    // Read back so that the list holds what the database stored. If the UPDATE throws, this step
    // is not reached and the old rate stays.
    m_linhas[linha].aliquotas[coluna] = m_dados.Conexao.valor(
        QStringLiteral("SELECT %1 FROM TABELA_ICMS WHERE ORIGEM = ?").arg(colunas().at(coluna)), {m_linhas.at(linha).origem});
}

// --- service list --------------------------------------------------------------------------------

LcpLogica::LcpLogica(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
{
}

void LcpLogica::clicarTitulo(Coluna c)
{
    // Worked out before m_coluna changes, because it compares the clicked column with the previous
    // one.
    m_direcao = (c == m_coluna && m_direcao == QLatin1String(" ASC")) ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    m_coluna = c;
    pesquisar(QString());
}

QString LcpLogica::tituloColuna(Coluna c) const
{
    const QString t = c == Codigo ? QStringLiteral("Código") : QStringLiteral("Descrição");
    return c == m_coluna ? QStringLiteral(">>") + t : t;
}

QString LcpLogica::legendaPesquisa() const
{
    return QStringLiteral("F6 | Localizar <<") + (m_coluna == Codigo ? QStringLiteral("Código") : QStringLiteral("Descrição"))
        + QStringLiteral(">>");
}

bool LcpLogica::aceitaCaractere(QChar c) const
{
    return m_coluna != Codigo || c.isDigit();
}

// A code must match whole, so 1 does not find 10, while a description matches by its beginning. A
// blank text adds no WHERE and lists the table.
void LcpLogica::pesquisar(const QString& texto)
{
    m_texto = texto;
    QString sql = QStringLiteral("SELECT CODIGO, DESCRICAO, ATIVO FROM NFSE_LCP");
    QVariantList p;
    if (!texto.trimmed().isEmpty()) {
        if (m_coluna == Codigo) {
            // Cast: a typed text longer than the column is no code, not a truncation error.
            sql += QStringLiteral(" WHERE CODIGO = CAST(? AS VARCHAR(40))");
            p << texto.trimmed();
        } else {
            sql += QStringLiteral(" WHERE DESCRICAO LIKE CAST(? AS VARCHAR(160)) ESCAPE '\\'");
            p << QString(literalLike(texto.toUpper()) + u'%');
        }
    }
    // m_direcao carries its own leading space, and both parts are fixed texts, so nothing typed
    // enters the ORDER BY.
    sql += (m_coluna == Codigo ? QStringLiteral(" ORDER BY CODIGO") : QStringLiteral(" ORDER BY DESCRICAO")) + m_direcao;
    m_linhas.clear();
    QSqlQuery q = m_dados.Conexao.executar(sql, p);
    while (q.next())
        m_linhas << Linha {q.value(0).toString().trimmed(), q.value(1).toString(), q.value(2).toString().trimmed()};
}

// The code stays empty until gravar draws one; m_novo is what makes gravar insert instead of
// update.
void LcpLogica::novo()
{
    registro = Linha {QString(), QString(), QStringLiteral("S")};
    m_editando = true;
    m_novo = true;
}

bool LcpLogica::alterar(int linha)
{
    if (linha < 0 || linha >= m_linhas.size())
        return false;
    // A copy: edits do not show in the list until gravar has written them and searched again.
    registro = m_linhas.at(linha);
    m_editando = true;
    m_novo = false;
    return true;
}

bool LcpLogica::gravar()
{
    if (!m_editando)
        return false;
    if (registro.descricao.trimmed().isEmpty()) {
        m_dialogos.mensagem(QStringLiteral("Digite o Descrição!"), Dialogos::Tipo::Aviso);
        return false;
    }
    // Anything but "N" is stored as "S", an empty flag included.
    const QString ativo = registro.ativo == QLatin1String("N") ? QStringLiteral("N") : QStringLiteral("S");
    if (m_novo) {
        // A code the shop typed by hand may already hold the generator's next value: skip it.
        QString codigo;
        // Each turn uses up a generator value, taken or not: if 9001 exists, 9002 is tried next,
        // up to 100 values.
        for (int i = 0; i < 100 && codigo.isEmpty(); ++i) {
            const QString c = QString::number(m_dados.Conexao.valor(QStringLiteral("SELECT GEN_ID(GEN_NFSE_LCP, 1) FROM RDB$DATABASE")).toLongLong());
            if (!m_dados.Conexao.valor(QStringLiteral("SELECT 1 FROM NFSE_LCP WHERE CODIGO = ?"), {c}).isValid())
                codigo = c;
        }
        // Five digits, from 10000 on, count as no free code, as does finding 100 values in a row
        // taken.
        if (codigo.isEmpty() || codigo.size() > 4)
            throw Erro(QStringLiteral("Não há mais códigos livres na Lista de Serviços."));
        m_dados.Conexao.executar(QStringLiteral("INSERT INTO NFSE_LCP (CODIGO, DESCRICAO, ATIVO) VALUES (?, ?, ?)"),
                                 {codigo, registro.descricao.trimmed().toUpper(), ativo});
        registro.codigo = codigo;
    } else {
        m_dados.Conexao.executar(QStringLiteral("UPDATE NFSE_LCP SET DESCRICAO = ?, ATIVO = ? WHERE CODIGO = ?"),
                                 {registro.descricao.trimmed().toUpper(), ativo, registro.codigo});
    }
    // Reached only after the write succeeded; when it throws, the record stays open and gravar can
    // be called again.
    m_editando = false;
    m_novo = false;
    // Repeats the last search, so a new row whose text does not match it is saved but not listed.
    pesquisar(m_texto);
    return true;
}

void LcpLogica::cancelar()
{
    m_editando = false;
    m_novo = false;
}

} // namespace quorel
