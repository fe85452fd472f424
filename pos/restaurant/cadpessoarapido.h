#pragma once
// The quick customer registration of the sale screen ("Cadastro de Cliente"): name, address with
// the postal-code lookup, city, state, nickname and mobile number of one PESSOA row, created or
// corrected without leaving the counter. The window (cadastros_pdv_widget.h) binds the fields;
// tests drive this class on a real database with a fake postal-code service.
#include "people/servicos.h"

#include <QList>
#include <QString>
#include <memory>

namespace quorel {

class Dataset;
class Dialogos;
class TDados;

namespace pos {

class CadPessoaRapidoLogica {
public:
    CadPessoaRapidoLogica(TDados& dados, Dialogos& dialogos, pessoas::ServicosPessoa servicos = pessoas::ServicosPessoa::padrao());
    ~CadPessoaRapidoLogica();

    Dataset& pessoa();
    TDados& dados() { return m_dados; }
    Dialogos& dialogos() { return m_dialogos; }
    const pessoas::ServicosPessoa& servicos() const { return m_servicos; }

    // Opens the person of `codigo` for editing, or a new person with the defaults when there is
    // none (code 0 included).
    void abrir(int codigo);
    bool novo() const;

    // The 27 state codes of the "UF" list.
    static const QStringList& ufs();

    // F2 in the CEP field: asks the postal-code service (synchronously; the window waits for it
    // off the main thread and hands the answer to aplicarCEP). Errors are shown, nothing changes.
    void consultarCEP();
    // The first address into the row; "Nenhum Endereço encontrado" when none came.
    bool aplicarCEP(const QList<TEnderecoCEP>& enderecos);
    // A city chosen in the lookup: its code, and its name into MUNICIPIO.
    void escolherCidade(int codigo);
    // Leaving "Apelido" blank copies the name into it.
    void sairApelido();
    // The mobile number typed with its mask; only the digits are kept.
    void definirCelular(const QString& texto);

    // F5: the duplicate-name question, the required fields, then the row is saved. True when the
    // dialog may close; false leaves it open with campoFoco() naming the field to focus.
    bool gravar();
    const QString& campoFoco() const { return m_foco; }
    // "Esc | Sair": drops the edits.
    void cancelar();
    // Esc: "Tem Certeza de que deseja sair da tela?"; Yes drops the edits.
    bool sair();

private:
    void novosPadroes(Dataset& ds);

    TDados& m_dados;
    Dialogos& m_dialogos;
    pessoas::ServicosPessoa m_servicos;
    std::unique_ptr<Dataset> m_pessoa;
    QString m_foco;
};

} // namespace pos
} // namespace quorel
