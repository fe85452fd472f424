#pragma once
// The couriers register (TfrmEntregador without its window): a list page and a detail page over
// TDados' shared courier query; code and name, searched by either column, printed as
// "RelEntregador". Couriers are shared by all companies and are never deleted here.
#include "people/comum.h"

#include <QString>
#include <functional>

class QWidget;

namespace quorel {

class Dataset;
class Dialogos;
class TDados;

namespace pos {

class EntregadorLogica {
public:
    EntregadorLogica(TDados& dados, Dialogos& dialogos);

    Dataset& entregadores();
    const pessoas::PesquisaLista& pesquisa() const { return m_pesquisa; }
    // Rights of the user on the register (F2 and F3 are shown by them).
    bool podeIncluir() const { return m_incluir; }
    bool podeAlterar() const { return m_alterar; }
    void carregarDireitos();

    // On show: the list by code, searched.
    void aoMostrar();
    // The search text (upper case, at most 35 characters): the list runs again.
    void setTexto(const QString& texto);
    // A title click orders by that column (the same one again toggles the direction).
    void cliqueTitulo(int coluna);
    QString legendaPesquisa() const { return m_pesquisa.legenda(QStringLiteral("F6 | Localizar ")); }
    bool aceitaCaractere(QChar c) const { return m_pesquisa.aceitaCaractere(c); }
    void localiza();
    const QString& ultimoSql() const { return m_ultimoSql; }

    bool editando() const;
    // F2: a new courier on the detail page (false without the right).
    bool novo();
    // F3 or a double click: the current courier on the detail page (false without one).
    bool alterar();
    // The name typed on the detail page.
    void definirNome(const QString& nome);
    // F5: "Digite o Nome!" for a blank name (false, still editing); else saved, back to the list.
    bool gravar();
    void cancelar();
    // F4: the printout of the couriers listed; "Informações não encontradas!" with none.
    bool imprimir(QWidget* pai = nullptr);

    std::function<void()> aoAbrir;

private:
    TDados& m_dados;
    Dialogos& m_dialogos;
    pessoas::PesquisaLista m_pesquisa;
    QString m_ultimoSql;
    bool m_incluir = true, m_alterar = true;
};

} // namespace pos
} // namespace quorel
