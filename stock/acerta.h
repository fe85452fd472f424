#pragma once
// Stock adjustments (TfrmAcerta without its window): manual corrections of a product's real
// (mode 1) or fiscal (mode 2) balance, each one ACERTA_ESTOQUE row, moved through the stock
// engine. The list shows the rows of its balance in a period, for the company's products.
//
// One adjustment is one transaction: the balance is read under a lock of the product's row, the
// exit checked against it, the variant quantities, the stock move and the row written together.
// A deletion removes the row and takes back the move it made, together, and only when it did
// remove the row.
#include "app/shell/permissoes.h"
#include "base/currency.h"
#include "stock/comum.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace quorel {

class Dataset;
class Dialogos;
class TDMEstoque;
class TDados;

namespace estoque {

class AcertaLogica {
public:
    enum Modo {
        Real = 1,
        Fiscal = 2
    };
    // Columns of the list: date, product code, description, quantity.
    static const QStringList& titulosBase();
    // Type filter tabs: "Todos", "Ajustes", "Perdas\Extravios".
    static const QStringList& filtrosTipo();

    // The engine defaults to the one start-up created (or one of its own over `dados`).
    AcertaLogica(TDados& dados, Dialogos& dialogos, TDMEstoque* estoque = nullptr);
    ~AcertaLogica();

    // Creation and show: the mode from TDados.aTag (2 fiscal, anything else real), the user's
    // rights, the period from the first of the month to today, and the first list.
    void carregarDireitos();
    void aoMostrar();
    int modo() const { return m_modo; }
    void setModo(int modo) { m_modo = modo == Fiscal ? Fiscal : Real; }
    QString legenda() const; // "Ajusta Estoque" / "Ajusta Estoque - Fiscal"
    bool podeNovo() const { return m_direitos.incluir; }

    // --- list ------------------------------------------------------------------------------------
    Dataset& lista();
    void setPeriodo(const QDate& inicio, const QDate& fim);
    QDate inicio() const { return m_inicio; }
    QDate fim() const { return m_fim; }
    void setFiltroTipo(int filtro);
    int filtroTipo() const { return m_filtro; }
    void setTexto(const QString& texto);
    const QString& texto() const { return m_texto; }
    void cliqueTitulo(int coluna);
    int idx() const { return m_idx; }
    const QString& vOrdem() const { return m_ordem; }
    QStringList titulos() const;
    QString legendaPesquisa() const;
    // Digits only on the code column, digits and the comma on the quantity column; the date
    // column is searched by the period.
    bool aceitaCaractere(QChar c) const;
    void localiza();
    // F5: runs the list again and goes back to the row that was current.
    void atualizar();
    const QString& ultimoSql() const { return m_ultimoSql; }

    // --- entry -----------------------------------------------------------------------------------
    struct Entrada {
        int produto = 0; // FKPRODUTO (0: none)
        QString descricao; // the product's, for the screen
        QString tipo = QStringLiteral("A"); // 'A' adjustment, 'P' loss
        QString es; // 'E' / 'S', empty until chosen
        QString observacao;
        Quantidade quantidade;
        Currency unitario, total;
        Quantidade saldo; // the balance of the mode, for the screen
        bool grade = false; // the variant panel is shown (real mode, a product with variants)
    };
    const Entrada& entrada() const { return m_entrada; }
    bool entrando() const { return m_entrando; }
    // F2: a new adjustment on the entry page; false without the insert right.
    bool novo();
    // The product by its code, by a barcode prefix (first by description) or by reference.
    void setProduto(int codigo);
    void setCodigoBarras(const QString& texto);
    void setReferencia(const QString& texto);
    // "PERDA\EXTRAVIOS" ('P') makes it an exit and locks the direction; 'A' clears it.
    void setTipo(const QString& tipo);
    bool direcaoLivre() const { return m_entrada.tipo != QLatin1String("P"); }
    void setDirecao(const QString& es);
    void setObservacao(const QString& texto) { m_entrada.observacao = texto; }
    // The quantity as typed ("2,5"): total and unit cost follow; not a number > 0 gives 0.
    void setQuantidade(const QString& texto);

    // The variant rows of the product (real mode), their quantities editable before saving.
    struct LinhaGrade {
        int codigo = 0;
        QString descricao;
        Quantidade qtd;
    };
    const QList<LinhaGrade>& grade() const { return m_grade; }
    void setQuantidadeGrade(int linha, Quantidade qtd);
    Quantidade totalGrade() const;

    // F5: the checks in order, then the adjustment. False (the entry stays open, focoErro()
    // naming the field) when a check stops it; the engine's refusal and the variant mismatch are
    // thrown as Erro and nothing is written.
    bool gravar();
    const QString& focoErro() const { return m_foco; }
    // Esc on the entry: "Tem Certeza de que deseja sair da tela?"; Yes drops it.
    bool sair();
    void cancelar();

    // Ctrl+Del on the list: deletes the current adjustment (after a confirmation) and takes its
    // stock move back.
    bool excluir();

    // F4: the list's rows in "RelAcerta.fr3", or "RelAcerta-Perdas.fr3" on the losses tab.
    bool imprimir();
    PedidoRelatorio pedidoRelatorio();
    QString parametroRelatorio() const;
    MostrarRelatorio mostrarRelatorio;

    std::function<void()> aoAbrir;

private:
    struct Produto {
        int codigo = 0;
        QString descricao;
        bool grade = false;
        Currency custo;
        Quantidade real, fiscal;
    };
    std::optional<Produto> lerProduto(int codigo) const;
    void escolher(const std::optional<Produto>& p);
    void calcularTotal();
    QString colunaQtd() const;
    TDMEstoque& motor();

    TDados& m_dados;
    Dialogos& m_dialogos;
    TDMEstoque* m_estoque;
    std::unique_ptr<TDMEstoque> m_proprio;
    std::unique_ptr<Dataset> m_lista;
    Direitos m_direitos;
    int m_modo = Real;
    QDate m_inicio, m_fim;
    int m_filtro = 0;
    QString m_texto;
    int m_idx = 0;
    QString m_ordem = QStringLiteral(" ASC");
    QString m_ultimoSql;
    bool m_entrando = false;
    Entrada m_entrada;
    QList<LinhaGrade> m_grade;
    QString m_foco;
};

} // namespace estoque
} // namespace quorel
