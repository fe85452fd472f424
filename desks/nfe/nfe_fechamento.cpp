/*
 * Prepares the month's NF-e for the accountant: the ZIP of XML files, the DANFE PDFs, the list
 * report and the e-mail that carries them. Month, company folder and file names are worked out
 * from the browser's period and the current company at the moment of use. abrir() fills the
 * proposed fields first. gerar() then hands the NF-e specific rules and callbacks to the shared
 * monthly routine, and enviarEmail() fills an EnvioContador from the same fields, so both use the
 * same report and ZIP path.
 */
#include "desks/nfe/nfe_fechamento.h"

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
#include "desks/nfe/nfe_consulta.h"
#include "issuing/registros_nfce.h"
#include "fiscal/nfe/componente_nfe.h"
#include "fiscal/nfe/impressao/danfe_rl.h"
#include "report/pintor.h"
#include "report/registro.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

namespace quorel::issuing {

FechamentoMesNFe::FechamentoMesNFe(TDados& dados, Dialogos& dialogos, TdmNFe& nfe, ConsNFeLogica& tela)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_nfe(nfe)
    , m_tela(tela)
{
}

QString FechamentoMesNFe::mes() const
{
    // Only the start date counts: a period starting on 1 March 2024 gives "202403".
    return m_tela.dataInicio().toString(QStringLiteral("yyyyMM"));
}

QString FechamentoMesNFe::pastaEmpresa() const
{
    return pastaFiscalEmpresa(m_dados, m_nfe, m_dados.idEmpresa);
}

QString FechamentoMesNFe::pastaRelatorio() const
{
    // A folder of blanks counts as none typed and falls back to the month's folder.
    const QString pasta = caminhoRelatorio.trimmed();
    return pasta.isEmpty() ? pastaEmpresa() + u'/' + mes() + u'/' : pasta;
}

QString FechamentoMesNFe::nomeRelatorio() const
{
    return QStringLiteral("Lista NF-e Ref.") + mes() + QStringLiteral(".pdf");
}

QString FechamentoMesNFe::assuntoEmail() const
{
    return QStringLiteral("XML E DANFE NF-e REF.") + mes();
}

void FechamentoMesNFe::abrir()
{
    m_nfe.configurar(QStringLiteral("NFe"));
    contadores = emailsContadores(m_dados);
    emailContador = emailContadorEmpresa(m_dados, m_dados.idEmpresa);
    arquivo = pastaEmpresa() + u'/' + mes() + QStringLiteral(".zip");
    caminhoRelatorio = pastaEmpresa() + u'/' + mes() + u'/';
}

void FechamentoMesNFe::exportarRelatorio()
{
    const relatorio::Dados d = m_tela.dadosArquivo({QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("5"), QStringLiteral("6")});
    const relatorio::Documento doc
        = relatorio::prepararRelatorio(QStringLiteral("RelNFE.fr3"), d, [this](const QString& nome) { return m_tela.variavel(nome); });
    const QString pasta = pastaRelatorio();
    // The month's folder may not exist yet; mkpath also creates missing parents.
    QDir().mkpath(pasta);
    relatorio::salvarPdf(doc, QDir(pasta).filePath(nomeRelatorio()));
}

bool FechamentoMesNFe::gerar()
{
    // The values fill ModeloArquivoMensal by position, so their order must follow that struct.
    const ModeloArquivoMensal modelo {
        "NFE_MASTER",
        "'1', '4', '7'",
        "Existem Notas em ABERTO, CONTINGÊNCIA ou com DUPLICIDADE!\nNão é Possivel Continuar!",
        "'2', '3'",
        u'3',
        "ERRO XML não encontrado NFe.",
        nullptr,
        [this] { m_nfe.configurar(QStringLiteral("NFe")); },
        [](TVORaNFe& nfe, const QString& pasta, bool cancelada, Currency fed, Currency est, Currency mun) {
        TVORaNFeDANFeRL danfe;
        return gravarDanfePDF(nfe, danfe, pasta, cancelada, fed, est, mun);
        },
        [this] { exportarRelatorio(); },
        };
    // Set again from the current period, replacing whatever abrir() or the user left in the field;
    // enviarEmail() later attaches this path.
    arquivo = pastaEmpresa() + u'/' + mes() + QStringLiteral(".zip");
    return gerarArquivoMensal(m_dados, m_dialogos, m_nfe, modelo, m_dados.idEmpresa, m_tela.dataInicio(), m_tela.dataFim(), arquivo, xmlsGerados, pdfsGerados, progresso);
}

bool FechamentoMesNFe::enviarEmail()
{
    EnvioContador envio;
    envio.para = emailContador;
    envio.arquivo = arquivo;
    envio.assunto = assuntoEmail();
    envio.texto = QStringLiteral("SEGUE EM ANEXO ARQUIVOS DE NFC-e");
    // The report is written anew when the attachments are asked for, so the path returned names a
    // file just exported.
    envio.anexosExtras = [this] {
        exportarRelatorio();
        return QStringList {QDir(pastaRelatorio()).filePath(nomeRelatorio())};
    };
    envio.progresso = progresso;
    envio.enviarMensagem = enviarMensagem;
    return enviarAoContador(m_dados, m_dialogos, m_dados.idEmpresa, envio, m_abandonar);
}

} // namespace quorel::issuing
