#pragma once
// The dataset the data modules and screens work with: a query fetched whole at open, a current
// row, edit/insert/post/cancel/delete, and the events the shared rules hang on (new row
// defaults, before-post checks, after-post actions, calculated fields, field changes).
//
// A post or delete runs in a Transacao, so it joins the caller's transaction when there is one
// (a sale item, its stock move and its totals commit together) and commits at once otherwise.
//
// The driver hands scaled NUMERIC columns over as double: they are rounded back to the column's
// scale on read, dinheiro() gives a Currency, and definir(campo, Currency) binds the exact decimal
// text. A fixed-length text is trimmed by the column's engine type (QSqlField::typeID()), which
// both the driver and the prepared path give. The driver would look every scaled column up in the
// catalogue for each record: the descriptions are taken once per open and kept per database and
// statement text until a DDL statement runs (geracaoDoEsquema()). A post or delete that changed no
// row (another terminal deleted it or changed its key) is an Erro, and the row stays in edit.
#include "base/currency.h"
#include "db/conexao.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace quorel {

class Dataset {
public:
    enum class Estado {
        Inativo,
        Navegando,
        Editando,
        Inserindo
    };
    using Evento = std::function<void(Dataset&)>;
    // Thrown by a before-insert/before-post handler to drop the operation silently.
    struct Abortar { };

    explicit Dataset(Conexao& conexao, QString nome = {});

    const QString& nome() const { return m_nome; }
    Conexao& conexao() { return m_conexao; }

    // SQL may hold the markers "/*where*/" and "/*ordem*/", replaced by setWhere/setOrdem.
    // Values are bound by name (":NOME"), never spliced into the text.
    void setSql(const QString& sql);
    const QString& sql() const { return m_sql; }
    void setWhere(const QString& clausula) { m_where = clausula; }
    void setOrdem(const QString& clausula) { m_ordem = clausula; }
    void setParametro(const QString& nome, const QVariant& valor);
    QVariant parametro(const QString& nome) const;
    // The table written by post and delete, and its key columns.
    void setTabela(const QString& tabela, const QStringList& chaves = {QStringLiteral("CODIGO")});
    const QString& tabela() const { return m_tabela; }
    // A calculated field: filled by aoCalcular, never written.
    void adicionarCalculado(const QString& campo);

    void abrir();
    void fechar();
    void reabrir();
    bool ativo() const { return m_estado != Estado::Inativo; }
    Estado estado() const { return m_estado; }
    bool editando() const { return m_estado == Estado::Editando || m_estado == Estado::Inserindo; }

    void primeiro();
    void proximo();
    void anterior();
    void ultimo();
    bool eof() const;
    bool bof() const { return m_bof; }
    bool vazio() const { return m_linhas.isEmpty(); }
    qsizetype registros() const { return m_linhas.size(); }
    qsizetype posicao() const { return m_atual; }
    bool localizar(const QString& campo, const QVariant& valor);

    QStringList campos() const { return m_campos; }
    bool temCampo(const QString& campo) const { return indice(campo) >= 0; }
    QVariant valor(const QString& campo) const;
    QString texto(const QString& campo) const { return valor(campo).toString(); }
    qint64 inteiro(const QString& campo) const { return valor(campo).toLongLong(); }
    double real(const QString& campo) const { return valor(campo).toDouble(); }
    Currency dinheiro(const QString& campo) const;
    bool nulo(const QString& campo) const { return valor(campo).isNull(); }
    // Sets a field of the current row (only while editing or inserting; calculated fields at any
    // time). Runs the field's validation and change handlers.
    void definir(const QString& campo, const QVariant& valor);
    void definir(const QString& campo, const Currency& valor);

    void editar();
    void inserir();
    void gravar();
    void cancelar();
    void excluir();

    // Events, named after the moments they run.
    Evento antesDeAbrir, depoisDeAbrir;
    Evento antesDeInserir, aoNovoRegistro;
    Evento antesDeEditar;
    Evento antesDeGravar, depoisDeGravar;
    Evento antesDeExcluir, depoisDeExcluir;
    Evento aoCalcular;
    void aoAlterarCampo(const QString& campo, Evento fn);
    // Throw Erro from fn to refuse the value (the field keeps its old value).
    void aoValidarCampo(const QString& campo, std::function<void(Dataset&, const QVariant&)> fn);

private:
    int indice(const QString& campo) const;
    int garantirCampo(const QString& campo);
    QString sqlFinal() const;
    void calcular(qsizetype linha);
    QStringList colunasDaTabela();

    Conexao& m_conexao;
    QString m_nome;
    QString m_sql, m_where, m_ordem, m_tabela;
    QStringList m_chaves;
    QHash<QString, QVariant> m_parametros;
    QStringList m_campos;
    QHash<QString, int> m_indices;
    QStringList m_calculados;
    QStringList m_colunasTabela;
    QList<QList<QVariant>> m_linhas;
    QList<QVariant> m_original;
    qsizetype m_atual = -1;
    bool m_bof = true;
    bool m_eof = true;
    Estado m_estado = Estado::Inativo;
    QHash<QString, Evento> m_aoAlterar;
    QHash<QString, std::function<void(Dataset&, const QVariant&)>> m_aoValidar;
};

} // namespace quorel
