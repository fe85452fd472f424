#pragma once
// The run of the two SPED screens ("Sped Fiscal" and "Sped Contribuições") without a window:
// the period and options of the screen, the file name, the run row of SPED, the registers staged,
// the month read into the writer's file, the conference.
//
// A run records its SPED row, stages its registers and reads the month's documents into the file
// in one transaction (one view of the month), so a failure (or a document the run refuses, named
// in the message) leaves neither a row, nor work rows, nor a file. The
// accountant is checked first: without one the file cannot be written, and the owner is told
// where to register it (Administrativo > Contador) and offered to open it; likewise the due day
// and revenue code of the ICMS to pay (Opções Sistema > Configurações > SPED). The file is written
// aside, conferred (the lines' faults and the writer's own messages) and only then put in
// the tax files' folder:
// - with errors, nothing is saved unless the owner says so, and then under a name that says it
//   ("..._COM_ERROS.txt"), never under the name of a file to hand in;
// - with what was left for the accountant, the list is shown before saving;
// - otherwise it is saved and the screen says where.
// Only one file of a period stays in the folder: the name of its state replaces the other.
// Each run keeps the balances it leaves (the ICMS credit, the PIS/COFINS credits) for the next
// month's file: they are committed before the file takes its name, so a file in the folder always
// has its balances. Amounts carry the decimal comma through the writers' own separator: the
// process's decimal separator is never switched.
#include "desks/bookkeeping/sped_mapeamento.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace quorel {

class Dialogos;
class TDados;

class GeracaoSped {
public:
    enum class Arquivo {
        Fiscal,
        Contribuicoes
    };
    GeracaoSped(TDados& dados, Dialogos& dialogos, Arquivo tipo, const QDate& hoje = QDate::currentDate());

    // The screen's fields: the login company, its first accountant, the last closed month.
    CamposSped campos;
    Arquivo tipo() const { return m_tipo; }

    // "Sped Fiscal" or "Sped Contribuições".
    QString titulo() const;
    // The first and last day of the month of a day.
    static QDate inicioDoMes(const QDate& d) { return QDate(d.year(), d.month(), 1); }
    static QDate fimDoMes(const QDate& d) { return QDate(d.year(), d.month(), d.daysInMonth()); }

    // File name of the period (<CNPJ digits>_SPF_<month><year>.txt, or _SPC_) and the folder of
    // the tax files, created when missing.
    QString NomeCaminho();
    QString pasta() const;

    enum class Resultado {
        Gerado,
        ComErros,
        Recusado,
        Falhou
    };
    // F2: validates the fields and the accountant, asks before regenerating a period (SPED
    // Fiscal), records the run, stages it and writes the file aside, confers it and saves it as
    // the header says; then says how it went.
    Resultado executar();
    bool executando() const { return m_executando; }

    // The last run's conference: the faults (each naming document, item and field, and the
    // writer's messages) and what was left for the accountant.
    QStringList erros;
    QStringList pendencias;
    // The file of the last run that was saved (empty when none was).
    QString arquivoGerado;
    // The assessment of the last run (the figures the screen shows).
    ApuracaoSped apuracao;
    // After each step (the screen lets the window repaint).
    std::function<void()> aoPasso;
    // While the file is written: the documents written so far and the month's count.
    std::function<void(int feitos, int total)> aoDocumentos;
    // Opens the accountant's register (Administrativo > Contador); set by the window.
    std::function<void()> abrirContador;
    // Called at each point of a run where a stop leaves something behind (the run recorded, the
    // period's old files removed, the balances committed, the file in place): the tests stop the
    // run there by throwing, as a power cut would.
    std::function<void(const char* ponto)> aoPonto;
    // Opens the settings screen, where the ICMS due day and revenue codes are filled; set by the
    // window.
    std::function<void()> abrirConfiguracao;

    // The name a file with errors is saved under.
    static QString nomeComErros(const QString& nome);

private:
    Resultado gerar();
    bool contadorPronto();
    void lerSaldosAnteriores();
    // The month's returns to the supplier that no return NF-e declares, for the accountant.
    QStringList devolucoesSemNota();
    void guardarSaldos();
    void gravarArquivo(const QString& caminho);
    void etapa(const char* ponto) const
    {
        if (aoPonto)
            aoPonto(ponto);
    }
    TDados& m_dados;
    Dialogos& m_dialogos;
    Arquivo m_tipo;
    QDate m_hoje;
    bool m_executando = false;
};

} // namespace quorel
