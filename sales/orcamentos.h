#pragma once
// The quote list (TfrmOrcamento, "MnOramento", without its window): the period from Monday, the
// status tabs, the search by the chosen column (typed text always bound), new, change and reopen
// (the supervisor for a finished quote), cancel, view, the A4 report "RelOrcamento", the
// 80-column print through the print service (a copy in "orcamento.txt"), the e-mail of
// "ORCAMENTO.PDF" through the e-mail dialog and the WhatsApp request in MENSAGEM_ZAP.
#include "base/currency.h"
#include "stock/comum.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace quorel {

class Dialogos;
class EmailLogica;
class TDados;

namespace pos {
class TDMImpressao;
}

namespace vendas {

enum class AbaOrcamento {
    Todos = 0,
    Aberto,
    Fechado,
    Cancelado,
    Importado
};

struct LinhaListaOrcamento {
    int codigo = 0;
    QDate data;
    QString cliente, vendedor, cidade, uf, situacao, celular;
    int fkCliente = 0;
    Currency total;
};

// The number the WhatsApp prompt proposes: the stored one without spaces, parentheses, commas,
// dashes, dots and slashes.
QString celularProposto(const QString& celular);

// The Monday of the week of `dia`.
QDate segundaDaSemana(const QDate& dia);

class OrcamentosLogica {
public:
    OrcamentosLogica(TDados& dados, Dialogos& dialogos);

    // The column titles, in grid order.
    static QStringList titulosBase();
    // The titles with ">>" in front of the chosen one.
    QStringList titulos() const;
    // "Localizar <<" + the chosen title + ">>".
    QString legenda() const;

    QDate inicio, fim;
    AbaOrcamento aba = AbaOrcamento::Todos;
    void setTexto(const QString& texto) { m_texto = texto.trimmed().toUpper(); }
    const QString& texto() const { return m_texto; }
    // A title click: the text cleared, the column chosen, the search run.
    void cliqueTitulo(int coluna);
    int coluna() const { return m_coluna; }

    // Runs the search: the company, the period, the column's condition, the tab; ordered by the
    // chosen column. Text that is no number in "Total" lists nothing.
    void localiza();
    const QList<LinhaListaOrcamento>& linhas() const { return m_linhas; }
    Currency totalListado() const;
    int atual = -1;
    const LinhaListaOrcamento* corrente() const;
    // F5: searched again, back on the quote that was current.
    void atualizar();

    // The user's rights on the screen (INCLUIR: new; EDITAR: change and cancel).
    void carregarDireitos();
    bool podeIncluir = true, podeEditar = true;

    // Opens the editor; the window (or a test) fills it.
    enum class ModoEditor {
        Novo,
        Alterar,
        Visualizar
    };
    std::function<void(ModoEditor modo, int codigo)> abrirEditor;
    // The supervisor's authorisation for a user that is not one (tests answer it).
    std::function<bool()> autorizarSupervisor;

    bool novo();
    // 'C': refused; 'F': the confirmation, then the supervisor; then the editor.
    bool alterar();
    bool visualizar();
    // 'C': refused; 'F' needs the supervisor; the confirmation; status 'C'.
    bool cancelar();

    // The A4 report of the current quote (template "RelOrcamento", datasets frxDBOrcamento,
    // frxDBItensO and frxDBEmpresa).
    estoque::PedidoRelatorio relatorio() const;
    estoque::MostrarRelatorio mostrarRelatorio;
    bool visualizarRelatorio();

    // The 80-column print of the current quote, in the receipt tag language.
    QStringList linhasBobina(const QDateTime& agora = QDateTime::currentDateTime()) const;
    // Printed through the print service, its copy in "orcamento.txt". False without a quote or
    // when the terminal does not print on a roll ("Erro ao imprimir!").
    bool imprimirBobina(pos::TDMImpressao& impressao);

    // The report written as PDF.
    bool escreverPdf(const QString& arquivo) const;
    // F9: "Temp/ORCAMENTO.PDF" and the e-mail dialog filled through the hook.
    std::function<void(const std::function<void(EmailLogica&)>& preparar)> abrirEmail;
    bool enviarEmail();
    // F10: the PDF "Temp/ORCAMENTO<n>.pdf", the number asked (cancelling sends nothing), the
    // request queued.
    bool enviarWhatsApp();

private:
    QString situacaoAtual(int codigo) const;

    TDados& m_dados;
    Dialogos& m_dialogos;
    QString m_texto;
    int m_coluna = 0;
    QList<LinhaListaOrcamento> m_linhas;
};

} // namespace vendas
} // namespace quorel
