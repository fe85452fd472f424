#pragma once
// The run of the two SPED screens ("Sped Fiscal" and "Sped Contribuições") without a window:
// the period and options of the screen, the file name, the run row of SPED, the staging and
// the writer's file.
//
// A run records its SPED row and stages its period in one transaction, so a failure (or a
// document the run refuses, named in the message) leaves neither a row nor work rows. The
// file name is computed from the period when the run starts; the writer writes the file under
// a provisional name and renames it when complete. Amounts carry the decimal comma through the
// writers' own separator: the process's decimal separator is never switched.
#include "bookkeeping/app/sped_mapeamento.h"

#include <QString>
#include <QStringList>

namespace quorel {

class Dialogos;
class TDados;

class GeracaoSped {
public:
    enum class Arquivo { Fiscal, Contribuicoes };
    GeracaoSped(TDados& dados, Dialogos& dialogos, Arquivo tipo);

    // The screen's fields: the login company, accountant 1, the current month.
    CamposSped campos;
    Arquivo tipo() const { return m_tipo; }

    // "Sped Fiscal" or "Sped Contribuições".
    QString titulo() const;
    // The first and last day of the month of a day.
    static QDate inicioDoMes(const QDate& d) { return QDate(d.year(), d.month(), 1); }
    static QDate fimDoMes(const QDate& d) { return QDate(d.year(), d.month(), d.daysInMonth()); }

    // File name of the period (<CNPJ digits>_SPF_<month><year>.txt, or _SPC_) and its folder
    // (fiscal/Sped or Sped under the installation folder), created when missing.
    QString NomeCaminho();
    QString pasta() const;

    enum class Resultado { Gerado, ComErros, Recusado, Falhou };
    // F2: validates the fields, asks before regenerating a period (SPED Fiscal), records the
    // run, stages it and writes the file; then says how it went.
    Resultado executar();
    bool executando() const { return m_executando; }

    // The writer's messages of the last run (the screen's error memo).
    QStringList memoError;
    // The file of the last run that was written.
    QString arquivoGerado;
    // After each staging step (the screen lets the window repaint).
    std::function<void()> aoPasso;

private:
    Resultado gerar();
    void gravarArquivo(const QString& caminho);
    TDados& m_dados;
    Dialogos& m_dialogos;
    Arquivo m_tipo;
    bool m_executando = false;
};

} // namespace quorel
