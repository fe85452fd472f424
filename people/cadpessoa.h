#pragma once
// The person editor's rules (TfrmCadPessoa without its window): it works on the shared people
// query of TDados, which the caller has put in insert or edit state, checks and saves that row,
// keeps the person's contact log and photo, and fills the address from the registry and
// postal-code lookups.
#include "people/servicos.h"

#include <QString>
#include <memory>

namespace quorel {

class Dataset;
class Dialogos;
class TDados;

namespace pessoas {

class CadPessoaLogica {
public:
    CadPessoaLogica(TDados& dados, Dialogos& dialogos, ServicosPessoa servicos = ServicosPessoa::padrao());
    ~CadPessoaLogica();
    CadPessoaLogica(const CadPessoaLogica&) = delete;
    CadPessoaLogica& operator=(const CadPessoaLogica&) = delete;

    Dataset& pessoa();
    Dataset& contatos() { return *m_contatos; }
    TDados& dados() { return m_dados; }
    Dialogos& dialogos() { return m_dialogos; }

    // On show: the contacts of the person are read.
    void aoMostrar();
    // The field the focus goes to after the last step (a column name; empty: none).
    const QString& foco() const { return m_foco; }

    // F5 / "F5 | Gravar". True when the dialog closes (saved, or nothing was being edited);
    // false when a check stopped it (a message was shown, the row is still being edited).
    // Throws Erro for a refused document (duplicate with BLOQUEAR_CPF, invalid CPF, CNPJ or IE)
    // and for a failed post; the row then stays being edited.
    bool gravar();
    // Esc: "Tem Certeza de que deseja sair da tela?"; Yes cancels the row. True: close.
    bool sair();
    // Any close: a row still being inserted or edited is cancelled.
    void fechar();

    // The edit mask of the document field for the current type.
    QString mascaraDocumento() const;
    // The type-dependent fields: "Funcionários" is enabled and the date label reads
    // "DT.Nascimento" except for a legal person ("DT.Abertura").
    bool funcionarioHabilitado() const;
    QString rotuloData() const;
    // Leaving the name or the trade name while editing: a blank trade name takes the name.
    void saiuDoNome();

    // "Pesquisar Pessoa Jurídica" / F2 in the document field.
    void consultarCNPJ();
    // "Pesquisar CEP" / F2 in the CEP field. A service error is shown as a message.
    void consultarCEP();
    // The same two lookups split for a window that waits on a worker thread: the document
    // digits to ask for (empty: nothing to ask, the message was shown), and what is done with
    // an answer (on the main thread: it writes the row and asks the tax authority's registry).
    QString documentoParaConsulta();
    void aplicarCNPJ(const QString& digitos, const TPessoaCNPJ& resposta);
    void aplicarCEP(const QList<TEnderecoCEP>& enderecos);
    const ServicosPessoa& servicos() const { return m_servicos; }

    // Photo: a JPEG file read and stored as a bitmap; throws Erro when it is no readable JPEG
    // (the photo stays as it was). limparFoto empties it.
    void definirFoto(const QString& arquivo);
    void limparFoto();

    // Contacts. A new contact needs a saved person: a person being inserted or edited is first
    // checked as by gravar() and saved; false when a check stopped it (no contact is started).
    bool novoContato();
    void editarContato();
    void gravarContato();
    void cancelarContato();
    void excluirContato();

private:
    // Steps 2 to 11 of the save: true when every check passed.
    bool verificar();
    bool informar(const QString& texto, const QString& foco);
    void postarPessoa(bool comContato);
    void abrirContatos();

    TDados& m_dados;
    Dialogos& m_dialogos;
    ServicosPessoa m_servicos;
    std::unique_ptr<Dataset> m_contatos;
    QString m_foco;
};

} // namespace pessoas
} // namespace quorel
