#pragma once
// The two small tax tables the shop keeps by hand.
//
// "Tabela de ICMS" (TFrmICMS): TABELA_ICMS, the interstate ICMS rate for every origin (row) and
// destination (column) state; the sale and NF-e code read it through TDados::BuscaIcms. The rows
// come with the database (a migration writes the 27 origins); the screen edits rates only, never
// adds or removes an origin, and only for a user with the edit right. Each changed rate is
// written and committed at once.
//
// "Lista de Serviços" (TfrmLCP): NFSE_LCP, the service list of the municipal service tax (code,
// description, active flag): search by code or description (the typed text always bound), order
// by the column whose title was clicked, new rows and changes, the printed list. A new row takes
// its code from GEN_NFSE_LCP, which starts above the law's items.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace quorel {

class Dialogos;
class TDados;

class IcmsLogica {
public:
    IcmsLogica(TDados& dados, const QString& menu = QStringLiteral("MNTabelaICMS"));

    // The destination columns in table order and their titles ("P_I" is shown "PI", "T_O" "TO").
    static const QStringList& colunas();
    static QString titulo(const QString& coluna);

    bool podeEditar() const { return m_podeEditar; }

    struct Linha {
        QString origem;
        QList<QVariant> aliquotas; // one per destination column; null when not filled
    };
    // Every origin starting with the text (upper case), ordered by origin.
    void pesquisar(const QString& texto);
    const QList<Linha>& linhas() const { return m_linhas; }

    // A rate changed in the grid: written and committed. Refused (Erro) without the edit right;
    // a database refusal (a rate that does not fit) comes as its error and the row keeps its value.
    void gravar(int linha, int coluna, const QVariant& aliquota);

private:
    TDados& m_dados;
    bool m_podeEditar = false;
    QString m_texto;
    QList<Linha> m_linhas;
};

class LcpLogica {
public:
    LcpLogica(TDados& dados, Dialogos& dialogos);

    enum Coluna {
        Codigo = 0,
        Descricao = 1
    };
    // Creation and show: ascending, by code.
    Coluna coluna() const { return m_coluna; }
    QString direcao() const { return m_direcao; }
    // A click on a column title: the direction turns to DESC when the same column is clicked again
    // while ascending, ASC otherwise; the search text is cleared and the search runs.
    void clicarTitulo(Coluna c);
    // The titles as the grid shows them (">>" before the chosen one) and the search group's caption.
    QString tituloColuna(Coluna c) const;
    QString legendaPesquisa() const;
    // While the code column is chosen only digits may be typed in the search box.
    bool aceitaCaractere(QChar c) const;

    struct Linha {
        QString codigo, descricao, ativo;
    };
    void pesquisar(const QString& texto);
    const QList<Linha>& linhas() const { return m_linhas; }

    // The register page: a new row (active, code from the generator) or the current one.
    void novo();
    bool alterar(int linha);
    bool editando() const { return m_editando; }
    Linha registro;
    // "F5 | Gravar": a blank description says "Digite o Descrição!" and stays; otherwise the row
    // is written and committed and the list read again.
    bool gravar();
    void cancelar();

    // "F4 | Imprimir": the list as "RelLCP"; an empty list prints nothing.
    bool podeImprimir() const { return !m_linhas.isEmpty(); }

private:
    TDados& m_dados;
    Dialogos& m_dialogos;
    Coluna m_coluna = Codigo;
    QString m_direcao = QStringLiteral(" ASC");
    QString m_texto;
    QList<Linha> m_linhas;
    bool m_editando = false;
    bool m_novo = false;
};

} // namespace quorel
