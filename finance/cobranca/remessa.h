#pragma once
// Remittances of bank slips: the list (TfrmREMESSAmanutencao), the editor that binds the
// company's eligible slip receivables to a remittance (TfrmREMESSAcadastro), the CNAB file
// written through the slip engine, cancelling, flagging as processed by the bank, and the report.
//
// Each action is one transaction. The editor keeps its changes in memory and writes them with the
// remittance on confirm; cancelled, it writes nothing. A receivable bound by another terminal in
// the meantime (its binding no longer free) stops the confirm with its number and nothing is
// written. The file is written under a lock on the remittance row, so two terminals never write
// the file of one remittance twice; a failure after the engine wrote the file removes it again.
#include "app/shell/permissoes.h"
#include "base/currency.h"
#include "finance/cobranca/lista_selecao.h"
#include "report/operacoes.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>

namespace quorel {
class Dialogos;
class TDados;
} // namespace quorel

namespace quorel::financeiro {

// Why no slip can go into a remittance, in the owner's words: no open BOLETO receivable (and where
// to make one), all bound to another remittance, or all sent already.
QString motivoSemTitulos(TDados& dados);

struct RemessaResumo {
    qint64 id = 0;
    QDateTime data, geracao, procBanco;
    int banco = 0;
    QString agencia, conta, codCedente, convenio, modalidade, localPagamento, localArquivo, uuid;
};

struct TituloRemessa {
    int codigo = 0;
    QString razao, historico;
    Currency valor;
    QDate vencimento;
    // Sent in an earlier file and to be sent again; a slip never sent is no resend.
    bool reenvio = false;
};

// A row of CBR_REMESSA_TITULOS: the title as it was written into the file.
struct TituloArquivoRemessa {
    qint64 titulo = 0;
    int nboleto = 0;
    Currency valor;
    QDate emissao, vencimento;
    QString razao, cnpjcpf, pagamentoLoja, alteracaoLoja, cancelamentoLoja;
};

// The remittance editor's logic.
class RemessaCadastro {
public:
    // id 0: a new remittance with the settings' defaults (raises "Erro, não foi localizado registro
    // de configuração para gerar a remessa, favor conferir!" without settings).
    RemessaCadastro(TDados& dados, Dialogos& dialogos, qint64 id = 0);

    qint64 id() const { return m_id; }
    bool novo() const { return m_novo; }
    const RemessaResumo& cabecalho() const { return m_cab; }
    const QList<TituloRemessa>& titulos() const { return m_titulos; }
    Direitos direitos;

    // "Incluir Títulos": the company's open slip receivables that are free and never sent or to
    // be sent again; none: "Não foram encontrados Titulos em condição para envio para remessa!"
    // with the reason (motivoSemTitulos).
    void incluirTitulos();
    // A new remittance's titles, taken when it opens; false (the reason told) when there is none.
    bool incluirTitulosIniciais();
    // "Excluir" (with its question): the title leaves the remittance.
    void excluir(int linha);
    // "Limpar" (with its question): every title leaves and is flagged to be sent again.
    void limpar();
    // "Excluir", "Limpar" and the confirm button show only while the list has rows.
    bool temTitulos() const { return !m_titulos.isEmpty(); }
    // Confirm: the remittance and its bindings in one transaction; its number.
    qint64 gravar();

private:
    TDados& m_dados;
    Dialogos& m_dialogos;
    qint64 m_id = 0;
    bool m_novo = true;
    RemessaResumo m_cab;
    QString m_carteira, m_agenciaDigito, m_contaDigito, m_instrucao1, m_instrucao2;
    QList<TituloRemessa> m_titulos;
    QSet<int> m_soltos, m_reenviar; // bound before, released by Excluir / by Limpar
};

class RemessaLogica : public ListaSelecao<RemessaResumo> {
public:
    RemessaLogica(TDados& dados, Dialogos& dialogos);

    // Records "Remessa1" as the menu item and reads the user's rights.
    void carregarDireitos();
    Direitos direitos;

    void abrir();
    QList<TituloArquivoRemessa> titulosDoArquivo(qint64 id) const;

    // Buttons F2 to F8 (Qt::Key_F2...): shown by the rights, enabled by the selected row. A key
    // acts only while its button is shown and enabled.
    bool visivel(int tecla) const;
    bool habilitado(int tecla) const;
    // Runs the key's action when allowed; false when the key was refused. A key refused for the
    // selected row (none selected, or processed by the bank) says why.
    bool tecla(int tecla);
    QString motivoRecusa(int tecla) const;

    // Runs the editor modally; true when confirmed. Tests answer it.
    std::function<bool(RemessaCadastro&)> editor;
    // Shows the report. Default: the preview.
    std::function<void(const relatorio::Documento&)> mostrarRelatorio;

    // F2: a new remittance; confirmed, its file is written at once. Returns its number (0 when
    // the editor was cancelled).
    qint64 novo();
    // F3: the selected remittance in the editor.
    bool alterar();
    // F6: the file of the selected remittance; its full name.
    QString gerarArquivo();
    // F4 and F7, each with its question; true when done.
    bool cancelar();
    bool processada();
    // F8
    relatorio::Documento relatorio(qint64 id) const;

private:
    QString gerarRemessa(const RemessaResumo& r);
    void numerarBoletosSemNumero(const QString& uuid);
    TDados& m_dados;
    Dialogos& m_dialogos;
};

} // namespace quorel::financeiro
