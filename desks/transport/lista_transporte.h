#pragma once
// What the transport desks' browsers share: the company's documents by status tab and period,
// ordered by a column whose title was clicked (again: the other way), searched on that column
// with the typed text always bound: a prefix on number columns, a prefix or any part (the
// company's PESQUISA_POR_PARTE) on text columns, a least amount on money columns, where "1500,50"
// is a number. An invalid date typed into the period leaves the list as it was.
#include "db/dataset.h"
#include "report/dados.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace quorel {
class TDados;
}

namespace quorel::cte {

// A date typed "dd/mm/aaaa"; anything else throws with the text.
QDate dataDigitada(const QString& texto);

struct ColunaLista {
    enum class Busca {
        Nenhuma,
        Numero,
        Texto,
        Minimo
    };
    QString campo; // column of the table, without the alias
    QString titulo;
    Busca busca;
};

class ListaDocumentos {
public:
    // 'tabela' and 'alias' name the listed table; the company and status columns are those of it.
    ListaDocumentos(TDados& dados, const QString& tabela, const QString& alias, const QString& colunaEmpresa,
                    QList<ColunaLista> colunas, QStringList abas, QString letras, const QString& nomeLista = QStringLiteral("qryLista"));
    virtual ~ListaDocumentos() = default;

    Dataset& lista() { return *m_lista; }
    QStringList titulos() const;
    const QStringList& nomesAbas() const { return m_abas; }
    QString letra(int aba) const;

    void setPeriodo(const QString& inicio, const QString& fim);
    QDate inicio() const { return m_inicio; }
    QDate fim() const { return m_fim; }
    void setAba(int aba);
    int aba() const { return m_aba; }
    void setTexto(const QString& texto);
    void cliqueTitulo(int coluna);
    // Sorted by the column in the order given, without the click rule.
    void ordenar(int coluna, bool crescente);
    int coluna() const { return m_coluna; }
    const QString& ordem() const { return m_ordem; }
    QString legendaPesquisa() const;
    // The period becomes the current month.
    void periodoDoMes();
    void localiza();

    int codigoAtual() const;
    QString situacaoAtual() const;
    // The name of the tab of a status letter (the letter itself when no tab has it).
    QString textoSituacao(const QString& letra) const;
    // The list report's data: the listed rows in the order shown as "frxDBDataset1" (the columns
    // 'campos', those in 'dinheiro' as numbers, SITUACAO_TEXTO the status's tab name) and the
    // company's row; the cursor goes back where the user left it.
    relatorio::Dados dadosRelatorio(const QStringList& campos, const QStringList& dinheiro);

protected:
    TDados& m_dados;

private:
    std::unique_ptr<Dataset> m_lista;
    QString m_alias, m_colunaEmpresa;
    QList<ColunaLista> m_colunas;
    QStringList m_abas;
    QString m_letras;
    QDate m_inicio, m_fim;
    int m_aba = 0;
    int m_coluna = 0;
    QString m_ordem = QStringLiteral(" ASC");
    QString m_texto;
};

} // namespace quorel::cte
