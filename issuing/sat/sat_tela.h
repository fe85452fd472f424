#pragma once
// "SAT -  Cupom Fiscal Eletrônico" without its window (TfrmSat's logic): the CF-e kept in
// NFCE_MASTER listed by status tab, period and a search on the chosen column (the typed text
// is always bound, never spliced into the SQL); sending the recorded and contingency documents
// (F4 one, F3 all), cancelling the last sale at the device (F2), reprinting (F5), the period
// report (F6) and the month's closing (F10: every CF-e XML of the month in a folder, the report
// "Lista SAT.pdf" beside them, the folder zipped and e-mailed to the accountant).
//
// Each send checks the device's state first. F2 locks the row and records "C" with XML_CANCELAMENTO
// before the receipt prints; F5 reprints a cancelled CF-e with its sale. F10 writes
// CFe/Remessa/<CNPJ>/<yyyymm>/ under the home folder (each CF-e as <key>.xml, "Lista SAT.pdf"),
// zips it into <yyyymm>.zip and e-mails it through email::enviarAguardando with the company's
// account ("Sair" or Esc abandons a send under way); it uses neither the device nor the printer, so
// it runs no SAT set-up. A double click on an item opens the product register hooked in with
// definirEditorProduto (editor_produto.h).
#include "app/shell/permissoes.h"
#include "base/currency.h"
#include "report/dados.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <optional>

class QWidget;

namespace quorel {

class Dialogos;
class TDados;

namespace email {
struct ContaSmtp;
struct Mensagem;
enum class EtapaEmail : int;
} // namespace email

namespace issuing {

class TDMSat;

struct LinhaSat {
    int codigo = 0;
    QString serie, chave, protocolo, cpf, caixa, usuario, vendedor, situacao;
    int numeroCFe = 0; // SAT_NUMERO_CFE (0: none)
    QDate emissao;
    Currency total;
    int venda = 0;
};

struct ItemSat {
    int item = 0;
    QString codBarra;
    int produto = 0;
    QString descricao, unidade;
    Currency quantidade, preco, valorItem, desconto, total;
};

class SatLogica {
public:
    enum Coluna {
        Serie = 0,
        Numero,
        Emissao,
        Chave,
        Protocolo,
        Cpf,
        Caixa,
        Usuario,
        Vendedor,
        Total
    };
    // The status tabs, in order: "T", "G", "O", "C".
    enum Aba {
        Transmitidos = 0,
        Gravados,
        Contingencia,
        Cancelados
    };

    SatLogica(TDados& dados, Dialogos& dialogos, TDMSat& sat);

    // ---- Frame ---------------------------------------------------------------------------
    // Rights of the screen (the opening menu item), period from the first of the month to today.
    void FormCreate(const QDate& hoje = QDate::currentDate());
    // The terminal row ("Terminal não cadastrado!" and false without one), the accountants'
    // addresses, column 0 (which loads the list).
    bool FormShow();
    // F2, F3 and F4 are shown (and work) only with the edit right.
    bool podeEditar() const { return m_direitos.editar; }

    static QString legenda() { return QStringLiteral("SAT -  Cupom Fiscal Eletrônico"); }
    static QStringList titulosSimples();
    static QStringList abas();
    // The list's status label: "TRANSMITIDO", "CANCELADO", "GRAVADO", "CONTINGÊNCIA".
    static QString rotuloSituacao(const QString& letra);
    QStringList titulos() const; // the chosen one with ">>" before it
    QString legendaPesquisa() const; // "Localizar <<Série>>"
    int idx() const { return m_idx; }
    QString ordem() const { return m_ordem; }

    // ---- Filter --------------------------------------------------------------------------
    QDate inicio, fim;
    // Upper case, at most 35 characters; changing it reloads the list.
    void setPesquisa(const QString& texto);
    QString pesquisa() const { return m_pesquisa; }
    void setAba(int aba);
    int aba() const { return m_aba; }
    // A title click: the same column again switches the direction, another starts ascending.
    void tituloClicado(int coluna);
    // Reloads the list and the items (positioned on the last row).
    void recarregar();

    // ---- List ----------------------------------------------------------------------------
    const QList<LinhaSat>& linhas() const { return m_linhas; }
    int atual = -1;
    const LinhaSat* corrente() const { return atual >= 0 && atual < m_linhas.size() ? &m_linhas[atual] : nullptr; }
    void setAtual(int linha);
    Currency totalLista() const;
    QString textoTotal() const; // "TOTAL DE NFC-E  |" and the sum
    QString textoChave() const; // "CHAVE NFC-e:" and the key of the current row

    const QList<ItemSat>& itens() const { return m_itens; }
    Currency totalItens() const; // the items' TOTAL

    // ---- Actions -------------------------------------------------------------------------
    // Each returns true when it did its work; refusals and failures are told through Dialogos.
    bool enviarIndividual(); // F4
    bool enviarTodos(); // F3
    bool cancelar(); // F2
    bool reimprimir(); // F5
    bool relatorio(); // F6
    // Double click on an item: the product register on its product (with the right to open the
    // register), then the items are read again.
    bool abrirProduto(int item, QWidget* pai = nullptr);

    // The month-export list of the period (also the report's data, "frxDBSat").
    relatorio::Dados dadosRelatorio() const;
    std::optional<QString> variavel(const QString& nome) const;

    // ---- Month's closing -----------------------------------------------------------------
    // F10: the folders made, the panel's fields filled; false (nothing to show) with an empty list.
    bool abrirFechamento();
    QStringList contadores; // accountants' addresses, alphabetical
    QString emailContador, arquivo, caminhoRelatorio;
    QString pastaMes() const; // CFe/Remessa/<CNPJ digits>/<yyyymm>
    // "Gerar": XML files, "Lista SAT.pdf" and the ZIP. False after a message.
    bool gerar();
    // "Enviar E-mail". False after a message.
    bool enviarEmail();
    QString assuntoEmail() const;
    // While the e-mail is on its way: abandons it (the send ends with a message).
    bool enviandoEmail() const { return m_enviando; }
    void abandonarEmail() { m_abandonar = true; }
    // The panel's progress (position, maximum) and status text.
    std::function<void(int, int)> progresso;
    std::function<void(const QString&)> status;

    // ---- Hooks the window fills (tests answer them) --------------------------------------
    std::function<bool()> autorizarSupervisor; // unset: refused
    std::function<void(const relatorio::Dados&, const relatorio::Variaveis&)> mostrarRelatorio;
    // Sends an e-mail; unset: the SMTP sender on a worker thread, the events kept running.
    std::function<void(const email::ContaSmtp&, const email::Mensagem&, const std::function<void(email::EtapaEmail)>&)>
        enviarMensagem;
    // Called after each document sent or failed by F3 (done, total).
    std::function<void(int, int)> progressoEnvio;

private:
    void carregarItens();
    bool situacaoEnviavel(const LinhaSat& l);
    bool enviar(bool todos);
    void enviarUm(const LinhaSat& l);
    void mensagemErro(const std::exception& e);
    QString cnpjEmpresa() const;

    TDados& m_dados;
    Dialogos& m_dialogos;
    TDMSat& m_sat;
    Direitos m_direitos;
    int m_idx = 0;
    QString m_ordem = QStringLiteral(" ASC");
    QString m_pesquisa;
    int m_aba = Transmitidos;
    bool m_primeira = true;
    QList<LinhaSat> m_linhas;
    QList<ItemSat> m_itens;
    std::atomic<bool> m_abandonar {false};
    bool m_enviando = false;
};

} // namespace issuing
} // namespace quorel
