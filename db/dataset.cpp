#include "db/dataset.h"

#include "base/errors.h"

#include <QHash>
#include <QMutex>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>

namespace quorel {

namespace {
QString chaveCampo(const QString& campo)
{
    return campo.toUpper();
}

// "O campo X aceita no máximo N caracteres" for a text value longer than its column.
void conferirTamanho(const QHash<QString, int>& tamanhos, const QString& campo, const QVariant& valor)
{
    if (valor.typeId() != QMetaType::QString)
        return;
    const auto it = tamanhos.constFind(campo.toUpper());
    if (it == tamanhos.constEnd() || *it <= 0)
        return;
    const qsizetype n = valor.toString().size();
    if (n > *it)
        throw Erro(mensagemTextoLongo(campo, *it, n));
}

// QIBASE hands scaled NUMERIC columns over as double: round them back to their own scale, so a
// NUMERIC(15,2) 0.35 reads as 0.35 and never as 0.35000000000000003.
QVariant normalizar(const QVariant& v, const QSqlField& f)
{
    if (v.isNull())
        return v;
    // Fixed-length CHAR columns come padded with blanks up to their width (a CHAR(2) 'A' reads
    // "A "): give back the value stored, since screens and rules compare codes exactly.
    constexpr int sqlText = 452; // Firebird's SQL_TEXT; the low bit only marks a nullable column
    if (v.typeId() == QMetaType::QString && (f.typeID() & ~1) == sqlText) {
        QString t = v.toString();
        qsizetype n = t.size();
        while (n > 0 && t.at(n - 1) == u' ')
            --n;
        t.truncate(n);
        return t;
    }
    if (v.typeId() != QMetaType::Double)
        return v;
    const int escala = f.precision() > 0 ? f.precision() : 4;
    const double fator = std::pow(10.0, std::min(escala, 8));
    return std::round(v.toDouble() * fator) / fator;
}

// The description of a statement's columns (names, types, scales). The driver builds it with one
// query of the database's metadata per scaled column, which costs more than most reads: it is
// kept per database and statement text until the next schema change run by this process.
QSqlRecord registroDe(Conexao& conexao, const QString& sql, QSqlQuery& q)
{
    static QMutex trava;
    static QHash<QString, QSqlRecord> registros;
    static quint64 geracao = 0;
    const QString chave = conexao.config().servidor + u'|' + conexao.config().caminho + u'\n' + sql;
    {
        QMutexLocker l(&trava);
        if (geracao != geracaoDoEsquema()) {
            registros.clear();
            geracao = geracaoDoEsquema();
        }
        const auto it = registros.constFind(chave);
        if (it != registros.cend())
            return *it;
    }
    const QSqlRecord rec = q.record();
    QMutexLocker l(&trava);
    if (geracao == geracaoDoEsquema())
        registros.insert(chave, rec);
    return rec;
}
} // namespace

Dataset::Dataset(Conexao& conexao, QString nome)
    : m_conexao(conexao)
    , m_nome(std::move(nome))
{
}

void Dataset::setSql(const QString& sql)
{
    if (ativo())
        fechar();
    m_sql = sql;
}

void Dataset::setParametro(const QString& nome, const QVariant& valor)
{
    m_parametros.insert(chaveCampo(nome.startsWith(u':') ? nome.mid(1) : nome), valor);
}

QVariant Dataset::parametro(const QString& nome) const
{
    return m_parametros.value(chaveCampo(nome));
}

void Dataset::setTabela(const QString& tabela, const QStringList& chaves)
{
    m_tabela = tabela.toUpper();
    m_chaves.clear();
    for (const QString& c : chaves)
        m_chaves << c.toUpper();
    m_colunasTabela.clear();
}

void Dataset::adicionarCalculado(const QString& campo)
{
    const QString c = chaveCampo(campo);
    if (!m_calculados.contains(c))
        m_calculados << c;
}

QString Dataset::sqlFinal() const
{
    QString s = m_sql;
    s.replace(QLatin1String("/*where*/"), m_where);
    s.replace(QLatin1String("/*ordem*/"), m_ordem);
    return s;
}

int Dataset::indice(const QString& campo) const
{
    return m_indices.value(chaveCampo(campo), -1);
}

int Dataset::garantirCampo(const QString& campo)
{
    const QString c = chaveCampo(campo);
    int i = m_indices.value(c, -1);
    if (i < 0) {
        i = static_cast<int>(m_campos.size());
        m_campos << c;
        m_indices.insert(c, i);
        for (auto& linha : m_linhas)
            linha.resize(m_campos.size());
        m_original.resize(m_campos.size());
    }
    return i;
}

namespace {

// The first ":NAME" of the text naming the parameter, spelt as the text spells it (case aside);
// whole names only: a parameter COD must not bind the ":CODIGO" of the text. Empty when none.
QString marcadorNoTexto(const QString& sql, const QString& nome)
{
    const QString procurado = u':' + nome;
    for (qsizetype i = sql.indexOf(procurado, 0, Qt::CaseInsensitive); i >= 0;
         i = sql.indexOf(procurado, i + 1, Qt::CaseInsensitive)) {
        const qsizetype fim = i + procurado.size();
        const QChar seguinte = fim < sql.size() ? sql.at(fim) : QChar();
        const bool continuaNome = (seguinte.unicode() < 128 && seguinte.isLetterOrNumber()) || seguinte == u'_' || seguinte == u'$';
        if (!continuaNome)
            return sql.mid(i, procurado.size());
    }
    return {};
}

} // namespace

void Dataset::abrir()
{
    if (ativo())
        return;
    if (antesDeAbrir)
        antesDeAbrir(*this);
    const QString sql = sqlFinal();
    // Through the connection, so a dropped link is reopened and the read run again.
    QSqlQuery q = m_conexao.executar(sql, [this, &sql](QSqlQuery& consulta) {
        // Bind every ":NAME" the text uses; unknown names are left for the driver to report.
        for (auto it = m_parametros.cbegin(); it != m_parametros.cend(); ++it) {
            const QString marcador = marcadorNoTexto(sql, it.key());
            if (!marcador.isEmpty())
                consulta.bindValue(marcador, it.value()); // with the spelling the SQL text uses
        }
    });
    m_campos.clear();
    m_indices.clear();
    m_linhas.clear();
    const QSqlRecord rec = registroDe(m_conexao, sql, q);
    for (int i = 0; i < rec.count(); ++i) {
        const QString c = chaveCampo(rec.fieldName(i));
        if (m_indices.contains(c))
            continue; // a join repeating a column name keeps the first
        m_indices.insert(c, static_cast<int>(m_campos.size()));
        m_campos << c;
    }
    QList<int> mapa;
    for (int i = 0; i < rec.count(); ++i)
        mapa << m_indices.value(chaveCampo(rec.fieldName(i)));
    for (const QString& calc : std::as_const(m_calculados))
        garantirCampo(calc);
    // The fields' descriptions are the same for every row: the driver builds them with a query
    // of the database's metadata per column, so they are taken once, not once per row.
    QList<QSqlField> campos;
    campos.reserve(rec.count());
    for (int i = 0; i < rec.count(); ++i)
        campos << rec.field(i);
    while (q.next()) {
        QList<QVariant> linha(m_campos.size());
        for (int i = 0; i < rec.count(); ++i)
            linha[mapa[i]] = normalizar(q.value(i), campos[i]);
        m_linhas.append(std::move(linha));
    }
    m_original.resize(m_campos.size());
    m_estado = Estado::Navegando;
    m_atual = m_linhas.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_linhas.isEmpty();
    for (qsizetype i = 0; i < m_linhas.size(); ++i)
        calcular(i);
    if (depoisDeAbrir)
        depoisDeAbrir(*this);
}

void Dataset::fechar()
{
    if (editando())
        cancelar();
    m_linhas.clear();
    m_atual = -1;
    m_bof = m_eof = true;
    m_estado = Estado::Inativo;
}

void Dataset::reabrir()
{
    fechar();
    abrir();
}

void Dataset::calcular(qsizetype linha)
{
    if (!aoCalcular || m_calculados.isEmpty())
        return;
    const qsizetype guardado = m_atual;
    m_atual = linha;
    aoCalcular(*this);
    m_atual = guardado;
}

void Dataset::primeiro()
{
    if (editando())
        gravar();
    m_atual = m_linhas.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_linhas.isEmpty();
}

void Dataset::proximo()
{
    if (editando())
        gravar();
    m_bof = false;
    if (m_atual + 1 < m_linhas.size())
        ++m_atual;
    else
        m_eof = true;
}

void Dataset::anterior()
{
    if (editando())
        gravar();
    m_eof = false;
    if (m_atual > 0)
        --m_atual;
    else
        m_bof = true;
}

void Dataset::ultimo()
{
    if (editando())
        gravar();
    m_atual = m_linhas.size() - 1;
    m_eof = true;
    m_bof = m_linhas.isEmpty();
}

bool Dataset::eof() const
{
    return m_eof || m_linhas.isEmpty();
}

bool Dataset::localizar(const QString& campo, const QVariant& valor)
{
    const int i = indice(campo);
    if (i < 0)
        throw Erro(QStringLiteral("Campo '%1' não encontrado.").arg(campo));
    for (qsizetype l = 0; l < m_linhas.size(); ++l) {
        const QVariant& v = m_linhas[l][i];
        const bool igual = (v.typeId() == QMetaType::QString || valor.typeId() == QMetaType::QString)
            ? v.toString().compare(valor.toString(), Qt::CaseInsensitive) == 0
            : v == valor;
        if (igual) {
            m_atual = l;
            m_bof = m_eof = false;
            return true;
        }
    }
    return false;
}

QVariant Dataset::valor(const QString& campo) const
{
    const int i = indice(campo);
    if (i < 0)
        throw Erro(QStringLiteral("Campo '%1' não encontrado em %2.").arg(campo, m_nome.isEmpty() ? m_tabela : m_nome));
    if (m_atual < 0 || m_atual >= m_linhas.size())
        return {};
    return m_linhas[m_atual][i];
}

Currency Dataset::dinheiro(const QString& campo) const
{
    const QVariant v = valor(campo);
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QString) {
        if (const auto c = Currency::parse(v.toString()))
            return *c;
    }
    return Currency::fromDouble(v.toDouble());
}

void Dataset::definir(const QString& campo, const QVariant& valor)
{
    const QString c = chaveCampo(campo);
    const bool calculado = m_calculados.contains(c);
    if (!calculado && !editando())
        throw Erro(QStringLiteral("O registro não está em edição."));
    if (m_atual < 0)
        throw Erro(QStringLiteral("Nenhum registro selecionado."));
    if (!calculado) {
        if (auto it = m_aoValidar.constFind(c); it != m_aoValidar.cend())
            it.value()(*this, valor);
    }
    const int i = garantirCampo(c);
    m_linhas[m_atual][i] = valor;
    if (!calculado) {
        if (auto it = m_aoAlterar.constFind(c); it != m_aoAlterar.cend())
            it.value()(*this);
    }
}

void Dataset::definir(const QString& campo, const Currency& valor)
{
    // Text carries the exact decimal value to the NUMERIC column.
    definir(campo, QVariant(valor.toString(4)));
}

void Dataset::aoAlterarCampo(const QString& campo, Evento fn)
{
    m_aoAlterar.insert(chaveCampo(campo), std::move(fn));
}

void Dataset::aoValidarCampo(const QString& campo, std::function<void(Dataset&, const QVariant&)> fn)
{
    m_aoValidar.insert(chaveCampo(campo), std::move(fn));
}

void Dataset::editar()
{
    if (!ativo())
        throw Erro(QStringLiteral("O conjunto de dados %1 não está aberto.").arg(m_nome));
    if (editando())
        return;
    if (m_atual < 0 || m_atual >= m_linhas.size())
        throw Erro(QStringLiteral("Nenhum registro para alterar."));
    if (antesDeEditar)
        antesDeEditar(*this);
    m_original = m_linhas[m_atual];
    m_estado = Estado::Editando;
}

void Dataset::inserir()
{
    if (!ativo())
        abrir();
    if (editando())
        gravar();
    try {
        if (antesDeInserir)
            antesDeInserir(*this);
    } catch (const Abortar&) {
        return;
    }
    m_linhas.append(QList<QVariant>(m_campos.size()));
    m_atual = m_linhas.size() - 1;
    m_bof = m_eof = false;
    m_original = QList<QVariant>(m_campos.size());
    m_estado = Estado::Inserindo;
    if (aoNovoRegistro) {
        try {
            aoNovoRegistro(*this);
        } catch (...) {
            cancelar();
            throw;
        }
    }
}

QStringList Dataset::colunasDaTabela()
{
    if (m_colunasTabela.isEmpty() && !m_tabela.isEmpty()) {
        const auto ler = [this] {
            const QSqlRecord r = m_conexao.db().record(m_tabela);
            for (int i = 0; i < r.count(); ++i)
                m_colunasTabela << r.fieldName(i).toUpper();
        };
        ler();
        if (m_colunasTabela.isEmpty()) {
            // The driver gives no columns both for a table that is not there and for a link that
            // dropped (a server restarting): the catalogue, asked through the connection, tells
            // them apart. A dropped link is opened again there, or its own error is raised.
            const bool existe = m_conexao.valor(QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?"),
                                                {m_tabela.toUpper()})
                                    .isValid();
            if (!existe)
                throw Erro(QStringLiteral("A tabela %1 não existe no banco de dados.").arg(m_tabela));
            ler();
            if (m_colunasTabela.isEmpty())
                throw Erro(QStringLiteral("Não foi possível ler as colunas da tabela %1.").arg(m_tabela));
        }
    }
    return m_colunasTabela;
}

void Dataset::gravar()
{
    if (!editando())
        return;
    if (m_tabela.isEmpty())
        throw Erro(QStringLiteral("O conjunto de dados %1 não pode ser gravado.").arg(m_nome));
    try {
        if (antesDeGravar)
            antesDeGravar(*this);
    } catch (const Abortar&) {
        return;
    }
    const QStringList colunas = colunasDaTabela();
    const QList<QVariant>& linha = m_linhas[m_atual];
    const QHash<QString, int> tamanhos = m_conexao.tamanhosDeTexto(m_tabela);
    for (int i = 0; i < m_campos.size(); ++i)
        if (colunas.contains(m_campos[i]))
            conferirTamanho(tamanhos, m_campos[i], linha[i]);
    Transacao t(m_conexao);
    if (m_estado == Estado::Inserindo) {
        QStringList nomes, marcas;
        QVariantList valores;
        for (int i = 0; i < m_campos.size(); ++i) {
            if (!colunas.contains(m_campos[i]) || linha[i].isNull())
                continue;
            nomes << m_campos[i];
            marcas << QStringLiteral("?");
            valores << linha[i];
        }
        if (nomes.isEmpty())
            throw Erro(QStringLiteral("Nenhum campo preenchido para gravar em %1.").arg(m_tabela));
        m_conexao.executar(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(m_tabela, nomes.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", "))),
                           valores);
    } else {
        QStringList sets;
        QVariantList valores;
        for (int i = 0; i < m_campos.size(); ++i) {
            if (!colunas.contains(m_campos[i]))
                continue;
            if (linha[i] == m_original.value(i) && linha[i].isNull() == m_original.value(i).isNull())
                continue;
            sets << m_campos[i] + QStringLiteral(" = ?");
            valores << linha[i];
        }
        if (!sets.isEmpty()) {
            QStringList onde;
            for (const QString& k : std::as_const(m_chaves)) {
                onde << k + QStringLiteral(" = ?");
                valores << m_original.value(indice(k));
            }
            const QSqlQuery q = m_conexao.executar(
                QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                    .arg(m_tabela, sets.join(QStringLiteral(", ")), onde.join(QStringLiteral(" AND "))),
                valores);
            // Another terminal deleted the row (or changed its key) since it was read: saving
            // nothing must not look like a save.
            if (q.numRowsAffected() == 0)
                throw Erro(QStringLiteral("O registro não foi gravado: ele foi excluído ou alterado por outro "
                                          "terminal. Atualize a consulta e tente de novo."));
        }
    }
    // The after-post event runs inside the post's transaction: rows it writes because of this
    // one (a transfer's mirror row, say) are committed with it or not at all. When it fails,
    // nothing is written and the row stays in edit, as after any failed post.
    const Estado anterior = m_estado;
    m_estado = Estado::Navegando;
    try {
        calcular(m_atual);
        if (depoisDeGravar)
            depoisDeGravar(*this);
        t.commit();
    } catch (...) {
        m_estado = anterior;
        throw;
    }
}

void Dataset::cancelar()
{
    if (m_estado == Estado::Inserindo) {
        m_linhas.removeAt(m_atual);
        if (m_atual >= m_linhas.size())
            m_atual = m_linhas.size() - 1;
        m_eof = m_linhas.isEmpty();
    } else if (m_estado == Estado::Editando) {
        m_linhas[m_atual] = m_original;
    }
    if (editando())
        m_estado = Estado::Navegando;
}

void Dataset::excluir()
{
    if (m_estado == Estado::Inserindo) {
        cancelar();
        return;
    }
    if (m_atual < 0 || m_linhas.isEmpty())
        throw Erro(QStringLiteral("Nenhum registro para excluir."));
    if (m_tabela.isEmpty())
        throw Erro(QStringLiteral("O conjunto de dados %1 não pode ser alterado.").arg(m_nome));
    if (editando())
        cancelar();
    if (antesDeExcluir)
        antesDeExcluir(*this);
    QStringList onde;
    QVariantList valores;
    for (const QString& k : std::as_const(m_chaves)) {
        onde << k + QStringLiteral(" = ?");
        valores << valor(k);
    }
    {
        Transacao t(m_conexao);
        const QSqlQuery q = m_conexao.executar(
            QStringLiteral("DELETE FROM %1 WHERE %2").arg(m_tabela, onde.join(QStringLiteral(" AND "))), valores);
        if (q.numRowsAffected() == 0)
            throw Erro(QStringLiteral("O registro não foi excluído: ele já havia sido excluído ou alterado por "
                                      "outro terminal. Atualize a consulta."));
        t.commit();
    }
    m_linhas.removeAt(m_atual);
    if (m_atual >= m_linhas.size())
        m_atual = m_linhas.size() - 1;
    m_eof = m_linhas.isEmpty();
    if (depoisDeExcluir)
        depoisDeExcluir(*this);
}

} // namespace quorel
