#pragma once
// The month's three tax files without a window, for whoever generates them straight from the
// database (the simulated shop's day checks their totals against the day's sales): the SPED
// Fiscal, the EFD-Contribuições and the Sintegra of the company in use (TDados::idEmpresa) for a
// period, each through the same logic its screen drives (GeracaoSped, SintegraLogica), into the
// folder of the tax files. Questions are answered as an owner who wants the files would: a period
// generated before is generated again, what is left for the accountant is saved with the file,
// and a file with errors is saved (under its name that says so) only when `comErros` is set.
#include <QDate>
#include <QString>
#include <QStringList>

namespace quorel {

class TDados;

struct ArquivosDoMes {
    // The files saved; empty when one was not.
    QString spedFiscal, contribuicoes, sintegra;
    // Each file's conference, prefixed by the file's title ("Sped Fiscal: ...").
    QStringList erros, pendencias;
    // Every message the runs showed, in order.
    QStringList mensagens;
    bool ok() const { return !spedFiscal.isEmpty() && !contribuicoes.isEmpty() && !sintegra.isEmpty() && erros.isEmpty(); }
};

ArquivosDoMes gerarArquivosDoMes(TDados& dados, const QDate& inicio, const QDate& fim, bool comErros = false,
                                 const QDate& hoje = QDate::currentDate());

} // namespace quorel
