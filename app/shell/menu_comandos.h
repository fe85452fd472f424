#pragma once
// What the menu commands need beyond opening a screen: the report commands (their template,
// their queries and the hook the report layer fills) and the e-mail of the SPED files.
//
// The report layer registers its opener with definirAbridorRelatorio (relatorios_menu.h, at
// start-up); until then a report command says the report is not available. The e-mail dialog
// registers the opener of "Enviar Sped" with definirAbridorEmail (registrarEmail,
// app/forms/email.h).
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>

class QWidget;

namespace quorel {

class Dialogos;
class TDados;

// One query a report template reads, by the name the template knows it by.
struct ConsultaRelatorio {
    QString dataset; // "frxDBRestricoes", ...
    QString sql;
    // For a detail query: the master dataset and the parameter taken from its CODIGO.
    QString mestre;
    QString parametro;
};

struct RelatorioMenu {
    QString item; // the menu item
    QString arquivo; // the template in the Relatorio folder
    QList<ConsultaRelatorio> consultas; // the company row ("frxDBEmpresa") comes first
    QHash<QString, QString> variaveis; // template variables ("PARAMETRO")
};

// The report of a menu item, or nullptr.
const RelatorioMenu* relatorioDoMenu(const QString& item);
const QList<RelatorioMenu>& relatoriosDoMenu();

// The report layer registers how it opens a report (loads the template, runs the queries, shows
// the preview). Until it does, a report command says plainly that the report is not available.
using AbridorRelatorio = std::function<void(TDados&, Dialogos&, const RelatorioMenu&, QWidget* pai)>;
void definirAbridorRelatorio(AbridorRelatorio abridor);
bool temAbridorRelatorio();
// Opens the report of a menu item; false when the item has no report.
bool abrirRelatorio(TDados& dados, Dialogos& dialogos, const QString& item, QWidget* pai = nullptr);
QString mensagemRelatorioIndisponivel(const QString& arquivo);
// Opens a report a screen put together (its list's rows, its own variables), the same way.
void abrirRelatorio(TDados& dados, Dialogos& dialogos, const RelatorioMenu& relatorio, QWidget* pai = nullptr);

// "Enviar Sped": what the e-mail dialog is filled with.
struct EnvioSped {
    QString nome; // EMPRESA.FANTASIA
    QString tipo = QStringLiteral("SPED");
    QString titulo = QStringLiteral("SPED"); // the attachment's title
    bool notaFiscal = false;
    bool anexo = true;
    QString email; // the accountant's e-mail, lower case
    QString assunto; // "SPED GERADO EM " + MMYYYY
    QString mensagem; // "SEGUE EM ANEXO " + the subject
};
// Reads the company and its accountant (CONTADOR.FK_EMPRESA); `hoje` dates the subject.
EnvioSped montarEnvioSped(TDados& dados, const QDate& hoje);

// The e-mail dialog, registered by whoever builds it; until then "Enviar Sped" says it is not
// available.
using AbridorEmail = std::function<void(TDados&, Dialogos&, const EnvioSped&, QWidget* pai)>;
void definirAbridorEmail(AbridorEmail abridor);
const AbridorEmail& abridorEmail();

} // namespace quorel
