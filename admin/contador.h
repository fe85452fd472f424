#pragma once
// The people behind the books and behind the system, without their windows: the company's
// accountants (ContadorLogica, "Contadores", table CONTADOR through the shared query
// qrySped_contador; the bookkeeping file takes the chosen accountant from it) and the
// developer's data kept in the settings row CONFIG (RespTecnicoLogica, "Configuração da
// SoftHouse", through the shared query qryParametro).
#include "app/shell/menu_comandos.h"
#include "app/shell/permissoes.h"
#include "people/comum.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QWidget;

namespace quorel {

class Dataset;
class Dialogos;
class TDados;

namespace admin {

class ContadorLogica {
public:
    // The 27 state abbreviations of the "UF" list, in alphabetical order.
    static const QStringList& estados();

    ContadorLogica(TDados& dados, Dialogos& dialogos);

    Dataset& contadores();
    TDados& dados() { return m_dados; }
    // Records the screen under "MnContador" and reads the user's rights on it.
    void carregarDireitos(const QString& menu = QStringLiteral("MnContador"));
    bool podeNovo() const { return m_direitos.incluir; }
    bool direitoAlterar() const { return m_direitos.editar; }
    // The right, and a row to change.
    bool podeAlterar() const;

    // Showing: the code column chosen and the list searched.
    void aoMostrar();
    // A title click: the same column again switches ascending/descending, the other one starts
    // ascending; the search text is emptied and the list searched again.
    void cliqueTitulo(int coluna);
    void setTexto(const QString& texto);
    const pessoas::PesquisaLista& pesquisa() const { return m_pesquisa; }
    QString legendaPesquisa() const { return m_pesquisa.legenda(QStringLiteral("F6 | Localizar ")); }
    // The accountants of the company in use; the typed text is bound, never spliced.
    void localizar();
    const QString& ultimoSql() const { return m_ultimoSql; }

    // "F2 | Novo" / "F3 | Alterar": false when refused (no right, nothing to change).
    bool novo();
    bool alterar();
    bool editando() const;
    // "F5 | Gravar": false when "Digite o Nome!" stopped it (focus on "NOME").
    bool gravar();
    // "Esc | Sair": unsaved changes dropped.
    void sair();
    const QString& foco() const { return m_foco; }

    // "F4 | Imprimir": "Informações não encontradas!" on an empty list; otherwise the report
    // "RelContador.fr3" of the listed rows in their order.
    bool imprimir(QWidget* pai = nullptr);
    RelatorioMenu relatorio();

    std::function<void()> aoAbrir;

private:
    TDados& m_dados;
    Dialogos& m_dialogos;
    pessoas::PesquisaLista m_pesquisa;
    Direitos m_direitos;
    QString m_ultimoSql;
    QString m_foco;
};

class RespTecnicoLogica {
public:
    RespTecnicoLogica(TDados& dados, Dialogos& dialogos);
    ~RespTecnicoLogica();

    Dataset& parametro();
    // The window styles the program knows, and the one in use.
    static QStringList estilos();
    // Showing: the settings row opened when closed and put in edit.
    void aoMostrar();
    // "F5 | Gravar": the checks in their order; false when one stopped the save (its message
    // shown, foco() names the column). The row is then posted.
    bool gravar();
    // "Esc | Cancelar": the changes dropped, the row as it was.
    void cancelar();
    // Esc: "Tem Certeza de que deseja sair?"; Yes cancels.
    bool sair();
    const QString& foco() const { return m_foco; }

private:
    bool informar(const QString& texto, const QString& foco);

    TDados& m_dados;
    Dialogos& m_dialogos;
    QString m_foco;
};

} // namespace admin
} // namespace quorel
