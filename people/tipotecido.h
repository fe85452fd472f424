#pragma once
// Fabric types (TfrmTipoTecido without its window): a list page and an edit page over TDados'
// shared fabric-type query. The register is shared by all companies and has no delete.
#include "people/comum.h"

#include <QString>
#include <functional>

class QWidget;

namespace quorel {

class Dataset;
class Dialogos;
class TDados;

namespace pessoas {

class TipoTecidoLogica {
public:
    TipoTecidoLogica(TDados& dados, Dialogos& dialogos);

    Dataset& tecidos();
    PesquisaLista& pesquisa() { return m_pesquisa; }
    const PesquisaLista& pesquisa() const { return m_pesquisa; }
    // The sort direction: "asc" when the window is created, then " ASC" or " DESC".
    const QString& vOrdem() const { return m_pesquisa.ordem(); }

    // On show: sorted by code, the list page, searched.
    void aoMostrar();
    void setTexto(const QString& texto);
    // The same column again toggles " ASC"/" DESC" (the first click on the code keeps ascending,
    // since the direction starts as "asc"); another column starts " ASC".
    void cliqueTitulo(int coluna);
    QString legendaPesquisa() const { return m_pesquisa.legenda(QStringLiteral("F6 | Localizar ")); }
    void localiza();
    const QString& ultimoSql() const { return m_ultimoSql; }

    bool editando() const;
    // F2: a new fabric type on the edit page.
    void novo();
    // F3: the current row on the edit page; false without one.
    bool alterar();
    // F5: "Digite o Descrição!" for a blank description (false, still editing); otherwise the
    // row is posted (a new one takes its code again just before) and the list page returns.
    bool gravar();
    void cancelar();
    // Esc on the edit page: "Tem Certeza de que deseja sair do cadastro de Tipo de Tecido?".
    bool sair();
    bool imprimir(QWidget* pai = nullptr);

    std::function<void()> aoAbrir;

private:
    TDados& m_dados;
    Dialogos& m_dialogos;
    PesquisaLista m_pesquisa;
    QString m_ultimoSql;
};

} // namespace pessoas
} // namespace quorel
