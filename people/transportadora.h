#pragma once
// Carriers: the list (TfrmTransportadora) and the editor with the carrier's drivers
// (TfrmCadTransp), without their windows. Both work on TDados' shared carrier and driver
// queries; carriers belong to the company that registered them.
#include "app/shell/permissoes.h"
#include "people/comum.h"
#include "people/servicos.h"

#include <QString>
#include <QVariant>
#include <functional>

class QWidget;

namespace quorel {

class Dataset;
class Dialogos;
class TDados;

namespace pessoas {

// A new carrier of the company in use, active, in the company's town, inserted on `t` (the
// shared carrier query) for the carrier editor to fill and store.
void novaTransportadora(TDados& dados, Dataset& t);

class TransportadorasLogica {
public:
    static const QStringList& situacoes(); // "Todos", "Ativos", "Inativos"

    TransportadorasLogica(TDados& dados, Dialogos& dialogos);

    Dataset& transportadoras();
    TDados& dados() { return m_dados; }
    PesquisaLista& pesquisa() { return m_pesquisa; }
    const PesquisaLista& pesquisa() const { return m_pesquisa; }

    // The rights of the screen under the menu key that opened it.
    void carregarDireitos(const QString& menu);
    bool podeNovo() const { return m_direitos.incluir; }
    bool direitosEditar() const { return m_direitos.editar; }
    bool podeAlterar() const;

    // On show: sorted by code and searched.
    void aoMostrar();
    int situacao() const { return m_situacao; }
    void setSituacao(int situacao);
    void setTexto(const QString& texto);
    // A title click sorts and searches by that column, always ascending.
    void cliqueTitulo(int coluna);
    QString legendaPesquisa() const { return m_pesquisa.legenda(QStringLiteral("F6 | Localizar ")); }

    // The current company's carriers; waits while the editor holds the query (see the people list).
    void localiza();
    bool pendente() const { return m_pendente; }
    void editorFechado();
    const QString& ultimoSql() const { return m_ultimoSql; }

    bool prepararNovo();
    bool prepararAlteracao();
    void atualizar();
    bool imprimir(QWidget* pai = nullptr);
    QString parametroRelatorio() const;

    std::function<void()> aoAbrir;

private:
    TDados& m_dados;
    Dialogos& m_dialogos;
    PesquisaLista m_pesquisa;
    Direitos m_direitos;
    int m_situacao = 0;
    bool m_pendente = false;
    QString m_ultimoSql;
};

class CadTranspLogica {
public:
    CadTranspLogica(TDados& dados, Dialogos& dialogos, ServicosPessoa servicos = ServicosPessoa::padrao());

    Dataset& transportadora();
    Dataset& motoristas();
    TDados& dados() { return m_dados; }

    // On show: the drivers of the carrier are read.
    void aoMostrar();
    const QString& foco() const { return m_foco; }

    // F5: true when the editor closes; false when a check stopped (message shown). Throws Erro
    // for an invalid CPF, CNPJ or IE and for a failed post.
    bool gravar();
    // Esc: "Tem Certeza de que deseja sair do cadastro de transportadoras?"; Yes cancels.
    bool sair();
    void fechar();

    QString mascaraDocumento() const;
    // Leaving the nickname while editing: a blank nickname takes the name.
    void saiuDoApelido();
    void consultarCEP();
    void consultarCNPJ();
    // Split for a window that waits on a worker thread (see CadPessoaLogica).
    QString documentoParaConsulta();
    void aplicarCNPJ(const TPessoaCNPJ& resposta);
    void aplicarCEP(const QList<TEnderecoCEP>& enderecos);
    const ServicosPessoa& servicos() const { return m_servicos; }

    // Drivers. A new driver needs a stored carrier: a carrier being inserted or edited is
    // first checked as by gravar() and stored (false when a check stopped it). Each driver
    // posted or deleted is committed at once.
    bool novoMotorista();
    void gravarMotorista();
    void cancelarMotorista();
    void excluirMotorista();

private:
    bool verificar();
    bool informar(const QString& texto, const QString& foco);
    void abrirMotoristas();

    TDados& m_dados;
    Dialogos& m_dialogos;
    ServicosPessoa m_servicos;
    QString m_foco;
};

} // namespace pessoas
} // namespace quorel
