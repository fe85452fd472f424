#pragma once
// The company register without its windows: the list of every company of the installation
// (ConsEmpresaLogica, the screen "Empresa") and the editor of one company with its four
// tax-situation rows (EmpresaLogica, "Dados da Empresa").
//
// The editor keeps the company row in its own query (TControllerEmpresa::CriarQuery) and the
// tax-situation rows in memory until "F5 | Gravar": both are written in one transaction, so a
// failed check or a failed write leaves everything as typed and nothing half-saved. After a save
// the shared company query is read again, so every screen sees the new values.
//
// The registry (CNPJ) and postal-code (CEP) lookups go through pessoas::ServicosPessoa, so tests
// answer them with loopback fakes. The automatic lookup on the 14th digit of a new company runs on
// a worker thread; its answer arrives through the event loop and is dropped when the CNPJ changed
// meanwhile or the editor is gone.
#include "app/shell/permissoes.h"
#include "people/comum.h"
#include "people/servicos.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

namespace quorel {

class Dataset;
class Dialogos;
class TDados;

namespace admin {

// --- company list --------------------------------------------------------------------------------

class ConsEmpresaLogica {
public:
    ConsEmpresaLogica(TDados& dados, Dialogos& dialogos);
    ~ConsEmpresaLogica();

    // The rights of the screen under its menu item ("MnEmpresa").
    void carregarDireitos(const QString& menu = QStringLiteral("MnEmpresa"));
    bool podeNovo() const { return m_direitos.incluir; }
    bool podeAlterar() const { return m_direitos.editar; }

    // Showing: the code column chosen and the list searched.
    void aoMostrar();
    // A title click: that column searched and ordered by (always ascending).
    void cliqueTitulo(int coluna);
    void setTexto(const QString& texto);
    const pessoas::PesquisaLista& pesquisa() const { return m_pesquisa; }
    // "F5 | Localizar <<" + title + ">>".
    QString legendaPesquisa() const { return m_pesquisa.legenda(QStringLiteral("F5 | Localizar ")); }
    bool aceitaCaractere(QChar c) const { return m_pesquisa.aceitaCaractere(c); }

    // Runs the search. The typed text is bound, never spliced.
    void localizar();
    Dataset& empresas() { return *m_lista; }
    const QString& ultimoSql() const { return m_ultimoSql; }

    // "F2 | Novo" / "F3 | Alterar": the editor for a new company or the chosen one, through the
    // opener (the window runs the modal editor; tests drive the editor's logic). Refused quietly
    // without the right; "F3 | Alterar" on an empty list opens nothing. The list is searched
    // again afterwards.
    using AbridorEditor = std::function<void(bool novo, const QVariant& codigo)>;
    void setAbridor(AbridorEditor abridor) { m_abridor = std::move(abridor); }
    bool novo();
    bool alterar();

    std::function<void()> aoAbrir;

private:
    TDados& m_dados;
    Dialogos& m_dialogos;
    std::unique_ptr<Dataset> m_lista;
    pessoas::PesquisaLista m_pesquisa;
    Direitos m_direitos;
    AbridorEditor m_abridor;
    QString m_ultimoSql;
};

// --- company editor ------------------------------------------------------------------------------

// The lists of valid codes of a kind ("CST", "CSOSN" or "IPI"), one code per line.
QString ListaDescImposto(const QString& tipo);
// The published CNPJ rule over exactly 14 digits (no punctuation accepted).
bool IsValidCNPJ(const QString& texto);
// Empty when the code has a valid length for its kind ("CST" and "CSOSN" 3, "IPI" 2, or empty);
// otherwise the whole message: heading, the second line and the list.
QString verificarCodigoImposto(const QString& tipo, const QString& texto);

// The line of business offered on the first page, kept in EMPRESA.RAMO_SISTEMA (never in CRT).
const QStringList& ramosDoSistema();

class EmpresaLogica {
public:
    // One tax-situation row in memory: its columns of PRODUTO_IMPOSTOS_PADRAO.
    using Situacao = QHash<QString, QVariant>;
    static const QStringList& camposSituacao();

    EmpresaLogica(TDados& dados, Dialogos& dialogos, pessoas::ServicosPessoa servicos = pessoas::ServicosPessoa::padrao());
    ~EmpresaLogica();
    EmpresaLogica(const EmpresaLogica&) = delete;
    EmpresaLogica& operator=(const EmpresaLogica&) = delete;

    // A new company (key from the generator) or an existing one, in edit state.
    void novo();
    void alterar(const QVariant& codigo);
    Dataset& empresa() { return *m_empresa; }
    TDados& dados() { return m_dados; }
    bool inserindo() const;

    // The field that takes the focus after a refused check (a column name, "CIDADE" for the
    // city list), and the page to show (0: "Dados Básico").
    const QString& foco() const { return m_foco; }

    // Leaving the trade name blank while editing copies the company name.
    void saiuDaFantasia();
    // A city chosen in the list: CIDADE, ID_CIDADE, ID_UF and UF from the city table.
    void escolherCidade(int codigo);

    // Every change of the CPF/CNPJ text. For a new company, the 14 digits of a valid CNPJ start
    // the registry lookup in the background; its errors are not shown.
    void alterarCNPJ(const QString& texto);
    bool consultando() const { return m_consultando; }
    // Called when a background answer changed the row.
    std::function<void()> aoMudar;

    // F2 in the CPF/CNPJ field: the digits to look up (empty when nothing is to be looked up,
    // the message already shown). Throws Erro with the validator's message for an invalid CNPJ.
    QString documentoParaConsulta();
    void aplicarCNPJ(const TPessoaCNPJ& resposta);
    void consultarCNPJ();
    // F2 in the CEP field.
    void aplicarCEP(const QList<TEnderecoCEP>& enderecos);
    void consultarCEP();
    const pessoas::ServicosPessoa& servicos() const { return m_servicos; }

    // Leaving a tax-code field of "Por Tipo de Tributação": false when refused (message shown,
    // the text to be cleared and the field to keep the focus).
    bool verificarCodigo(const QString& tipo, const QString& texto);

    // The sub-tab "Por Tipo de Tributação": the company's rows read; a company without them gets
    // the four rows (in memory until the save). Runs once per editor.
    void abrirSituacoes();
    QList<Situacao>& situacoes() { return m_situacoes; }
    bool situacoesAbertas() const { return m_situacoesAbertas; }
    void definirSituacao(int linha, const QString& campo, const QVariant& valor);

    // "Restaura Padrões": the company's default taxes and its four rows restored (saved with
    // the company).
    void restauraPadroes();
    // "Repassa para todos": after "Tem certeza que ATUALIZAR TODOS OS PRODUTOS?", the saved rows
    // of the company in use applied to every product; unsaved edits of the sub-tab are dropped
    // (the rows are read again). False when not confirmed.
    bool repassaParaTodos();
    // Runs the products' update; the window shows its progress form, tests count the products.
    std::function<void()> repassar;

    // The logo: a BMP file read into LOGOMARCA. False (message shown, old logo kept) when it
    // cannot be read as a picture.
    bool carregarLogo(const QString& arquivo);
    void limparLogo();

    // F5: true when saved (the editor closes). Refused checks show their message and set foco();
    // an invalid document or a failed write shows its message too. Nothing is half-written.
    bool gravar();
    // Esc: "Deseja Sair da Tela?"; Yes cancels everything unsaved.
    bool sair();

private:
    bool informar(const QString& texto, const QString& foco);
    void lerSituacoes();
    void gravarSituacoes();

    TDados& m_dados;
    Dialogos& m_dialogos;
    pessoas::ServicosPessoa m_servicos;
    std::unique_ptr<Dataset> m_empresa;
    QList<Situacao> m_situacoes;
    bool m_situacoesAbertas = false;
    QString m_foco;
    bool m_consultando = false;
    quint64 m_geracao = 0;
    std::shared_ptr<EmpresaLogica*> m_ponte;
};

} // namespace admin
} // namespace quorel
