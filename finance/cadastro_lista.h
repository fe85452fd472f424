#pragma once
// The shape of the small back-office registers (payment methods, money accounts, the chart of
// accounts): one modal dialog with a list page (search box, grid, "F2 | Novo", "F3 | Alterar",
// print) and an edit page ("F5 | Gravar", "Esc | Cancelar"). The list is a ListaLogica (search
// bound as a parameter, title clicks, the user's rights); the record is a CadastroLogica (one
// transaction, key from the numerator when it is saved). A register derives and gives its SQL,
// columns, defaults and checks.
#include "app/forms/cadastro_base.h"
#include "app/forms/lista_base.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace quorel::financeiro {

class CadastroListaLogica {
public:
    enum class Pagina {
        Lista,
        Cadastro
    };

    CadastroListaLogica(TDados& dados, Dialogos& dialogos);
    virtual ~CadastroListaLogica();
    CadastroListaLogica(const CadastroListaLogica&) = delete;
    CadastroListaLogica& operator=(const CadastroListaLogica&) = delete;

    // Creation: the menu item's name goes to TDados.aMenu and the user's rights on the screen
    // are read (once). Then the first search (on the first column, ascending).
    void iniciar(const QString& menu, const QString& tela);

    ListaLogica& lista() { return *m_lista; }
    CadastroLogica& registro() { return *m_registro; }
    Pagina pagina() const { return m_pagina; }
    bool inserindo() const { return m_pagina == Pagina::Cadastro && m_registro->FOperacao() == OperacaoCadastro::Inclusao; }

    bool podeNovo() const { return m_lista->direitos().incluir; }
    bool podeAlterar() const { return m_lista->direitos().editar; }

    // F2: the edit page on a new record (only with the right). False when refused.
    bool novo();
    // F3 or a double click: the current row in edit mode (right, a current row). False when
    // refused (a register's own refusal raises its Erro).
    bool alterar();
    // F5 on the edit page: the checks in order (each tells its message and leaves the page
    // open), then the record in one transaction, back to the list on the saved row. F5 on the
    // list page does nothing. True when saved.
    bool gravar();
    // Esc on the edit page: the change is dropped and the list comes back.
    void cancelar();

    QVariant valor(const QString& campo) const;
    // A field of the record being inserted or edited (ignored on the list page).
    void definir(const QString& campo, const QVariant& valor);
    // The field the last refused check points at (empty: none).
    const QString& campoFoco() const { return m_foco; }

    // Called after everything that changes what the screen shows.
    std::function<void()> aoMudar;

protected:
    // Defaults of a new record (the key is taken when it is saved).
    virtual void aoNovo(Dataset&) { }
    // Before a row goes to the edit page: throw Erro to refuse with its message.
    virtual void antesDeAlterar(const QVariant& /*chave*/) { }
    struct Recusa {
        QString mensagem, campo;
    };
    // The save checks in order; the first failing one is returned.
    virtual std::optional<Recusa> checar(const Dataset&) { return std::nullopt; }
    // After the checks passed, just before the record is written (in its transaction).
    virtual void prepararGravacao(Dataset&) { }
    // After a field of the record changed (a register's own rules).
    virtual void campoAlterado(const QString& /*campo*/) { }
    void avisar();
    TDados& m_dados;
    Dialogos& m_dialogos;

private:
    class Registro;
    std::unique_ptr<ListaLogica> m_lista;
    std::unique_ptr<CadastroLogica> m_registro;
    Pagina m_pagina = Pagina::Lista;
    QString m_foco;
    bool m_definindo = false;
};

} // namespace quorel::financeiro
