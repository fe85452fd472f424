/*
 * Closes a month of NFC-e for the accountant: checks the period, has the ZIP of XML and PDF files
 * made and mails it. abrir comes first, because it corrects and checks the totals and fills the
 * fields the dialog shows and the later steps read. gerar then hands the NFC-e rules to the shared
 * monthly routine, and enviarEmail sends the archive with the list report. Period, status tab and
 * report data are read from the screen's logic at each call, so a change there also changes the
 * names and folders used here.
 */
#include "issuing/nfce/arquivo_mensal.h"

#include "app/data/dados.h"
#include "app/data/rotinas.h"
#include "app/forms/cadastro_base.h"
#include "app/forms/dialogos.h"
#include "app/forms/email.h"
#include "app/forms/envio_contador.h"
#include "base/dinheiro.h"
#include "base/email/tarefa.h"
#include "base/errors.h"
#include "issuing/arquivo_fiscal_mensal.h"
#include "issuing/dmnfe.h"
#include "issuing/nfce/acoes_nfce.h"
#include "issuing/nfce/nfce_tela.h"
#include "issuing/nfce/recalculo_nfce.h"
#include "issuing/registros_nfce.h"
#include "fiscal/nfe/componente_nfe.h"
#include "report/pintor.h"
#include "report/registro.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

namespace quorel::issuing {

ArquivoMensal::ArquivoMensal(TDados& dados, Dialogos& dialogos, TdmNFe& nfe, NFCeLogica& tela)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_nfe(nfe)
    , m_tela(tela)
{
}

bool ArquivoMensal::periodoValido(const QDate& inicio, const QDate& fim)
{
    return periodoMensalValido(inicio, fim);
}

// Takes the month from the start of the period alone; the end plays no part. It names the ZIP, the
// report folder, the report and the subject, so a start in March 2030 gives 203003.zip, the folder
// 203003 and "Lista NFC-e203003.pdf".
QString ArquivoMensal::mes() const
{
    return m_tela.inicio().toString(QStringLiteral("yyyyMM"));
}

QString ArquivoMensal::pastaEmpresa() const
{
    return pastaFiscalEmpresa(m_dados, m_nfe, empresaEmUso(m_dados));
}

QString ArquivoMensal::nomeRelatorio() const
{
    return QStringLiteral("Lista NFC-e") + mes() + QStringLiteral(".pdf");
}

QString ArquivoMensal::assuntoEmail() const
{
    return QStringLiteral("XML E DANFE NFC-e REF.") + mes();
}

bool ArquivoMensal::abrir()
{
    const int empresa = empresaEmUso(m_dados);
    try {
        // The correction works with the component, so the component is configured first. The query
        // comes last and therefore finds only the differences that the correction left.
        m_nfe.ConfiguraNFCe();
        CorrigeDivergencia(m_dados, m_nfe.VORaNFe(), m_tela.inicio(), m_tela.fim());
        // Authorised documents whose total still differs from their lines: this company's only.
        QSqlQuery q = m_dados.Conexao.executar(
            QStringLiteral("SELECT VM.NUMERO FROM NFCE_MASTER VM WHERE VM.FKEMPRESA = ? AND VM.SITUACAO = 'T' "
                           "AND VM.DATA_EMISSAO BETWEEN ? AND ? AND VM.TOTAL <> (SELECT SUM(VD.TOTAL) FROM NFCE_DETALHE VD "
                           "WHERE VD.FKVENDA = VM.CODIGO) ORDER BY VM.NUMERO"),
            {empresa, m_tela.inicio(), m_tela.fim()});
        QString numeros;
        while (q.next())
            numeros += u'\n' + q.value(0).toString();
        // Each number is preceded by a line break, so an empty text means no row was found. Notes
        // 120 and 125 give two lines in the message, and a single one is enough to keep the month
        // from opening.
        if (!numeros.isEmpty()) {
            m_dialogos.mensagem(QStringLiteral("Recupere as NFC-e:\n") + numeros, Dialogos::Tipo::Aviso);
            return false;
        }
    } catch (const std::exception& e) {
        m_dialogos.mensagem(mensagemErroBanco(e), Dialogos::Tipo::Erro);
        return false;
    }
    // Looks at the rows the screen holds, not at the table, so an empty list stops here even if
    // the period has notes.
    if (m_tela.registros().isEmpty()) {
        m_dialogos.mensagem(QStringLiteral("Nenhuma NFC-e na lista para o período."), Dialogos::Tipo::Aviso);
        return false;
    }
    // The fields are filled only after every check has passed; after a false they keep their
    // earlier contents.
    contadores = m_tela.contadores;
    emailContador
        = m_dados.Conexao.valor(QStringLiteral("SELECT EMAIL_CONTADOR FROM EMPRESA WHERE CODIGO = ?"), {empresa}).toString().trimmed();
    arquivo = pastaEmpresa() + u'/' + mes() + QStringLiteral(".zip");
    caminhoRelatorio = pastaEmpresa() + u'/' + mes() + u'/';
    return true;
}

// A folder left blank, or holding only spaces, falls back to the same default that abrir proposes,
// so the report always has a place to go.
QString ArquivoMensal::pastaRelatorio() const
{
    const QString pasta = caminhoRelatorio.trimmed();
    return pasta.isEmpty() ? pastaEmpresa() + u'/' + mes() + u'/' : pasta;
}

void ArquivoMensal::exportarRelatorio()
{
    // The report of the selected status tab, for the period and the company.
    const relatorio::Dados d = m_tela.dadosRelatorio({NFCeLogica::letraDaAba(m_tela.aba())});
    const relatorio::Documento doc
        = relatorio::prepararRelatorio(QStringLiteral("ListadeNFCe.fr3"), d, [this](const QString& nome) { return m_tela.variavel(nome); });
    const QString pasta = pastaRelatorio();
    // The folder may have been typed by the user or be new this month, so it is created before the
    // PDF is written.
    QDir().mkpath(pasta);
    relatorio::salvarPdf(doc, QDir(pasta).filePath(nomeRelatorio()));
}

bool ArquivoMensal::gerar()
{
    // A document replaced in contingency and found authorised past its cancellation window is
    // not "offline": the month waits for the accountant, and the message says so.
    QSqlQuery contador = m_dados.Conexao.executar(
        QStringLiteral("SELECT NUMERO FROM NFCE_MASTER WHERE SITUACAO = 'O' AND PRECISA_CONTADOR = 'S' AND FKEMPRESA = ? "
                       "AND DATA_EMISSAO BETWEEN ? AND ? ORDER BY NUMERO"),
        {empresaEmUso(m_dados), m_tela.inicio(), m_tela.fim()});
    QStringList numeros;
    while (contador.next())
        numeros << contador.value(0).toString();
    // Checked again on every run and before the monthly routine starts, so nothing is written
    // while such a note remains. The message names them all, as in "120, 125".
    if (!numeros.isEmpty()) {
        m_dialogos.mensagem(QStringLiteral("NFC-e %1: autorizada pela SEFAZ depois de substituída em contingência, fora do prazo de "
                                           "cancelamento; a venda está declarada duas vezes. Procure o contador antes de fechar "
                                           "o mês.")
                                .arg(numeros.join(QStringLiteral(", "))),
                            Dialogos::Tipo::Aviso);
        return false;
    }
    // The members are given by position, and several neighbours are plain strings, so their order
    // must follow the struct: two swapped texts would still compile. The report goes in as a
    // callback, which leaves the moment of writing it to the shared routine.
    const ModeloArquivoMensal modelo {
        "NFCE_MASTER",
        "'D', 'G', 'O'",
        "Existem NFC-E com DUPLICIDADE, GRAVADO E/OU OFFLINE!\nNão é Possivel Continuar!",
        "'T', 'C'",
        u'C',
        "ERRO XML não encontrado NFCe.",
        "Nenhuma NFC-e transmitida ou cancelada no período.",
        [this] { m_nfe.ConfiguraNFCe(); },
        [](TVORaNFe& nfe, const QString& pasta, bool cancelada, Currency fed, Currency est, Currency mun) {
        return gravarDanfeNFCeA4(nfe, pasta, cancelada, fed, est, mun);
        },
        [this] { exportarRelatorio(); },
        };
    // The destination is worked out afresh, not taken from arquivo, so a path typed in the dialog
    // does not move the ZIP. arquivo receives this path only after success, and enviarEmail then
    // finds the new file there.
    const QString zip = pastaEmpresa() + u'/' + mes() + QStringLiteral(".zip");
    if (!gerarArquivoMensal(m_dados, m_dialogos, m_nfe, modelo, empresaEmUso(m_dados), m_tela.inicio(), m_tela.fim(), zip, xmlsGerados, pdfsGerados, progresso))
        return false;
    arquivo = zip;
    return true;
}

// Does not generate anything but the report: arquivo is sent as it stands, either the path set by
// abrir or gerar or the one typed in the dialog.
bool ArquivoMensal::enviarEmail()
{
    EnvioContador envio;
    envio.para = emailContador;
    envio.arquivo = arquivo;
    envio.assunto = assuntoEmail();
    envio.texto = QStringLiteral("SEGUE EM ANEXO ARQUIVOS DE NF-E");
    // The report is written anew when this is called, so it follows the status tab selected at
    // that moment. The path returned must be built from the same folder and name that
    // exportarRelatorio uses, or the attachment would point at another file.
    envio.anexosExtras = [this] {
        exportarRelatorio();
        return QStringList {QDir(pastaRelatorio()).filePath(nomeRelatorio())};
    };
    envio.progresso = progresso;
    envio.enviarMensagem = enviarMensagem;
    return enviarAoContador(m_dados, m_dialogos, empresaEmUso(m_dados), envio, m_abandonar);
}

} // namespace quorel::issuing
