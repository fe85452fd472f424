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
#include <QHash>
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

// A line of a return refused before anything of the file is settled: the file's line (from 1),
// the field, and why. `titulo` is the engine's title read from it (-1 for none).
struct RecusaRetorno {
    int linha = 0, titulo = -1;
    QString campo, motivo;
    QString texto() const; // "Linha 2, valor recebido: ..."
};

// How far above a title's face value the amounts of a return may go: interest and fines of a
// slip paid late never reach half its value in any rule a bank applies (2% fine, 1% a month
// would take four years), and an amount beyond that is a damaged line, not a payment.
inline constexpr int kToleranciaRetornoPercentual = 50;

// Checks what the engine read from a return (`conteudo` the file's bytes) against the layout and
// the company's titles: every detail line of a CNAB 400 file has the layout's 400 positions (a
// CNAB 400 record ends with its sequence number, so a shorter one lost its end); every amount of
// a title is within its reach: the value of the document, the amount paid or received each at
// most the face value plus the tolerance, interest and other credits (fines) at most the
// tolerance, discount and rebate at most the face value. The face value is the one the company
// sent the title with, or the file's own when the title is not the company's. Nothing is written.
QList<RecusaRetorno> conferirRetorno(TDados& dados, const bancos::TVORaBoleto& boleto, bool cnab400, const QByteArray& conteudo);

// The entry refused: the refusal of the registration, or of the command (the remittances of this
// program send entries only).
bool recusado(int tipo);
// True for the occurrences that report a payment.
bool ocorrenciaDePagamento(int tipo);

// Records the titles the engine read (`boleto`'s list and header) as one return of the current
// company and settles the paid ones, in one transaction. `cnab400`: the title number is the
// document number (else the our-number, then the document number).
// `naoLiquidar`: titles (by their index in the list) recorded with the text given as their
// history and left apart from their receivable: neither settled nor followed by the processing.
ResultadoRetorno registrarRetorno(TDados& dados, bancos::TVORaBoleto& boleto, bool cnab400, const QString& pasta,
                                  const QString& nome, const QByteArray& conteudo, const QString& md5,
                                  const QHash<int, QString>& naoLiquidar = {});

// Moves a file into the folder's "BKP" (created when missing); one already there of the same
// name is first renamed with a dot and the current milliseconds (RET1.RET -> RET1.RET.123).
void moverParaBackup(const QString& pasta, const QString& nome);

class RetornoLogica : public ListaSelecao<RetornoResumo> {
public:
    RetornoLogica(TDados& dados, Dialogos& dialogos);

    // Records "Retorno1" as the menu item and reads the user's rights.
    void carregarDireitos();
    Direitos direitos;

    enum Aba {
        Todos,
        Processados,
        NaoProcessados,
        Arquivados
    };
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

    // F2: reads every return file waiting; the number of files recorded. A file whose content was
    // read before (the same bytes under any name) is not recorded again, and goes to "BKP"; a file
    // with no title is left where it is; a file with refused lines is recorded only when the owner
    // takes its other lines one by one, and only the lines taken are settled. What was not read is
    // told at the end.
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
