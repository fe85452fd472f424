#pragma once
// Bank return files (TfrmRETORNOmanutencao): every "*.RET" of the configured return folder is read
// by the slip engine, recorded with one row per title and moved to the folder's "BKP"; the titles
// the bank reports paid settle their receivables; a second action applies the occurrences to the
// receivables' registration columns, a third archives a return unprocessed; and the report.
//
// Each file is one transaction: its row, its titles' rows and every settlement commit together,
// and only then is the file moved; a failure leaves nothing of that file and the file in place.
// Only titles whose occurrence is a payment ("toRetornoLiquidado...") are settled, for the amount
// the bank reports (the amount paid, or the amount received when the bank fills only that one) on
// the date it reports, each as a new receipt with its cash-book row on the company's general cash
// account, through the settlement core; earlier receipts are never touched. Only the current
// company's receivables are found. A title whose receivable changed on another terminal meanwhile
// meets it in an update conflict and the file runs again.
#include "app/shell/permissoes.h"
#include "base/currency.h"
#include "finance/cobranca/lista_selecao.h"
#include "report/operacoes.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

namespace quorel {
class Dialogos;
class TDados;
namespace bancos {
class TVORaBoleto;
}
} // namespace quorel

namespace quorel::financeiro {

struct RetornoResumo {
    qint64 id = 0;
    QDateTime cadastro, processamento, arquivamento, dataArquivo;
    QString nome, local, md5;
    int situacao = 0, quantidade = 0, numero = 0;
    QString situacaoDescricao() const; // "ABERTO", "PROCESSADO", "ARQUIVADO"
};

struct RetornoTitulo {
    qint64 item = 0;
    QString nossoNumero, ocorrencia, historico;
    Currency valorDocumento, valorPago, valorRecebido, juros, desconto, despesa;
    QString localizado, jaLiquidado, limite, recusado, semRegistro;
    int tipoOcorrencia = 0;
    int receber = 0; // the receivable found, 0 when none
};

// What recording one file did.
struct ResultadoRetorno {
    qint64 id = 0;
    int titulos = 0, liquidados = 0;
};

// The entry refused: the refusal of the registration, or of the command (the remittances of this
// program send entries only).
bool recusado(int tipo);
// True for the occurrences that report a payment.
bool ocorrenciaDePagamento(int tipo);

// Records the titles the engine read (`boleto`'s list and header) as one return of the current
// company and settles the paid ones, in one transaction. `cnab400`: the title number is the
// document number (else the our-number, then the document number).
ResultadoRetorno registrarRetorno(TDados& dados, bancos::TVORaBoleto& boleto, bool cnab400, const QString& pasta,
                                  const QString& nome, const QByteArray& conteudo, const QString& md5);

// Moves a file into the folder's "BKP" (created when missing); one already there of the same
// name is first renamed with a dot and the current milliseconds (RET1.RET -> RET1.RET.123).
void moverParaBackup(const QString& pasta, const QString& nome);

class RetornoLogica : public ListaSelecao<RetornoResumo> {
public:
    RetornoLogica(TDados& dados, Dialogos& dialogos);

    // Records "Retorno1" as the menu item and reads the user's rights.
    void carregarDireitos();
    Direitos direitos;

    enum Aba { Todos, Processados, NaoProcessados, Arquivados };
    void setAba(Aba aba);
    Aba aba() const { return m_aba; }

    void abrir();
    QList<RetornoTitulo> titulos(qint64 id) const;

    // F2 "Novo" (insert right), F3 "Processar" (edit), F4 "Cancelar" (delete), F5, F7: shown by
    // the rights; F3 and F4 enabled on a return still open (0), F7 on any selected one. A key acts
    // only while its button is shown and enabled.
    bool visivel(int tecla) const;
    bool habilitado(int tecla) const;
    bool tecla(int tecla);

    // F2: reads every return file waiting; the number of files recorded.
    int lerArquivos();
    // F3, F4 (each with its question).
    bool processar();
    bool arquivar();
    relatorio::Documento relatorio(qint64 id) const;

    std::function<void(const relatorio::Documento&)> mostrarRelatorio;
    // Progress while reading files: (file done, files).
    std::function<void(int, int)> progresso;

private:
    TDados& m_dados;
    Dialogos& m_dialogos;
    Aba m_aba = Todos;
};

} // namespace quorel::financeiro
