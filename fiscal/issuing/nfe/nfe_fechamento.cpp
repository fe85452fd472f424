/*
 * Closes a month of NF-e for the accountant: writes the XML and DANFE PDF of the period's notes,
 * zips the XMLs, exports the list report and e-mails the ZIP with the report. The period and the
 * report data come from the browser screen m_tela, the base folder from the NF-e component's
 * settings, so abrir and gerar configure the component before building paths. A ZIP must stand at
 * arquivo before enviarEmail can send, while the report is written anew for each e-mail. File and
 * folder names carry the month in which the period starts.
 */
#include "fiscal/issuing/nfe/nfe_fechamento.h"

#include "app/data/dados.h"
#include "app/data/rotinas.h"
#include "app/forms/cadastro_base.h"
#include "app/forms/dialogos.h"
#include "app/forms/email.h"
#include "base/dinheiro.h"
#include "base/email/tarefa.h"
#include "base/errors.h"
#include "fiscal/issuing/dmnfe.h"
#include "fiscal/issuing/nfce/acoes_nfce.h"
#include "fiscal/issuing/nfe/nfe_consulta.h"
#include "fiscal/issuing/registros_nfce.h"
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

QString FechamentoMesNFe::cnpj() const
{
    // The CNPJ becomes a folder name in pastaEmpresa, and the slash of its usual punctuation would
    // split the path there.
    return DigitosDoTexto(m_dados.Conexao.valor(QStringLiteral("SELECT CNPJ FROM EMPRESA WHERE CODIGO = ?"), { m_dados.idEmpresa }).toString().trimmed());
}

QString FechamentoMesNFe::mes() const
{
    // Only the start date counts: a period starting on 5 March gives the year followed by 03.
    // gerar therefore refuses a period that leaves that month.
    return m_tela.dataInicio().toString(QStringLiteral("yyyyMM"));
}

QString FechamentoMesNFe::pastaEmpresa() const
{
    QString f = m_nfe.VORaNFe().Configuracoes().Arquivos().PathNFe.trimmed();
    // Trailing separators of either kind go, so that exactly one is put back: "notas//" becomes
    // "notas", then "notas/" and the CNPJ.
    while (f.endsWith(u'/') || f.endsWith(u'\\'))
        f.chop(1);
    return f + u'/' + cnpj();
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
    // pastaEmpresa reads PathNFe from these settings, so they are loaded before the paths below
    // are built.
    m_nfe.configurar(QStringLiteral("NFe"));
    contadores.clear();
    QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("SELECT EMAIL FROM CONTADOR ORDER BY EMAIL"));
    while (q.next())
        if (const QString e = q.value(0).toString().trimmed(); !e.isEmpty())
            contadores << e;
    // The company's own accountant is the proposed recipient; it is read apart from the list and
    // need not appear in it.
    emailContador = m_dados.Conexao.valor(QStringLiteral("SELECT EMAIL_CONTADOR FROM EMPRESA WHERE CODIGO = ?"), { m_dados.idEmpresa })
                        .toString()
                        .trimmed();
    // Only a proposed path: whether the ZIP exists is checked in enviarEmail.
    arquivo = pastaEmpresa() + u'/' + mes() + QStringLiteral(".zip");
    caminhoRelatorio = pastaEmpresa() + u'/' + mes() + u'/';
}

void FechamentoMesNFe::exportarRelatorio()
{
    // The report takes in situations 2, 3, 5 and 6, whereas gerar writes files for 2 and 3 alone,
    // so it can list more notes than the ZIP holds.
    const relatorio::Dados d = m_tela.dadosArquivo({ QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("5"), QStringLiteral("6") });
    const relatorio::Documento doc
        = relatorio::prepararRelatorio(QStringLiteral("RelNFE.fr3"), d, [this](const QString& nome) { return m_tela.variavel(nome); });
    QString pasta = caminhoRelatorio.trimmed();
    // A folder field left blank falls back to the month's folder; enviarEmail repeats this rule to
    // find the same PDF.
    if (pasta.isEmpty())
        pasta = pastaEmpresa() + u'/' + mes() + u'/';
    QDir().mkpath(pasta);
    relatorio::salvarPdf(doc, QDir(pasta).filePath(nomeRelatorio()));
}

bool FechamentoMesNFe::gerar()
{
    const QDate inicio = m_tela.dataInicio(), fim = m_tela.dataFim();
    // Year and month are both compared, since March of two different years would pass on the month
    // alone.
    if (!inicio.isValid() || !fim.isValid() || inicio.year() != fim.year() || inicio.month() != fim.month()) {
        m_dialogos.mensagem(QStringLiteral("Período Inválido"), Dialogos::Tipo::Aviso);
        return false;
    }
    const int empresa = m_dados.idEmpresa;
    // One note in situation 1, 4 or 7 stops the closing before any file is written, as its XML may
    // still change.
    QSqlQuery pendentes = m_dados.Conexao.executar(
        QStringLiteral("SELECT NUMERO FROM NFE_MASTER WHERE SITUACAO IN ('1','4','7') AND FKEMPRESA = ? AND DATA_EMISSAO BETWEEN ? AND ? "
                       "ORDER BY NUMERO"),
        { empresa, inicio, fim });
    if (pendentes.next()) {
        m_dialogos.mensagem(QStringLiteral("Existem Notas em ABERTO, CONTINGÊNCIA ou com DUPLICIDADE!\nNão é Possivel Continuar!"),
                            Dialogos::Tipo::Aviso);
        return false;
    }
    pendentes.finish();
    xmlsGerados.clear();
    pdfsGerados.clear();
    try {
        m_nfe.configurar(QStringLiteral("NFe"));
        const QString pastaPdf
            = m_dados.Conexao.valor(QStringLiteral("SELECT PATHPDF FROM VENDAS_PARAMETROS WHERE EMPRESA = ?"), { empresa }).toString().trimmed();
        // The rows are copied out and the query finished before the loop, which writes files and
        // lets window events run between notes.
        struct Doc {
            QString numero, situacao, xml, cancelamento;
            Currency fed, est, mun, imp;
        };
        QList<Doc> docs;
        QSqlQuery q = m_dados.Conexao.executar(
            QStringLiteral("SELECT NUMERO, SITUACAO, XML, XML_CANCELAMENTO, CAST(TRIB_FED AS VARCHAR(30)), CAST(TRIB_EST AS VARCHAR(30)), "
                           "CAST(TRIB_MUN AS VARCHAR(30)), CAST(TRIB_IMP AS VARCHAR(30)) FROM NFE_MASTER WHERE SITUACAO IN ('2', '3') "
                           "AND FKEMPRESA = ? AND DATA_EMISSAO BETWEEN ? AND ? ORDER BY NUMERO"),
            { empresa, inicio, fim });
        while (q.next())
            docs << Doc { q.value(0).toString(), q.value(1).toString().trimmed(), q.value(2).toString(), q.value(3).toString(),
                          dinheiroDe(q.value(4)), dinheiroDe(q.value(5)), dinheiroDe(q.value(6)), dinheiroDe(q.value(7)) };
        q.finish();
        TVORaNFe& nfe = m_nfe.VORaNFe();
        int n = 0;
        for (const Doc& d : docs) {
            const bool cancelada = d.situacao == u"3";
            // A cancelled note is represented by its cancellation XML; when that is blank, its
            // original XML is used.
            const QString& xml = cancelada && !d.cancelamento.trimmed().isEmpty() ? d.cancelamento : d.xml;
            TNotasFiscais& notas = nfe.NotasFiscais();
            notas.Clear();
            // The list is cleared for each note, so Items(0) below is the current one. A missing
            // or unreadable XML ends the whole run through the catch: no ZIP is made, but files
            // already written for earlier notes stay on disk.
            if (xml.trimmed().isEmpty() || !notas.LoadFromString(xml) || notas.Count() == 0)
                throw Erro(QStringLiteral("ERRO XML não encontrado NFe.") + d.numero);
            TVORaNFeDANFeRL danfe;
            // TRIB_FED and TRIB_IMP are passed as one amount: 10.00 and 2.50 arrive as 12.50,
            // beside the state and municipal values.
            pdfsGerados << gravarDanfePDF(nfe, danfe, pastaPdf, cancelada, d.fed + d.imp, d.est, d.mun);
            NotaFiscal& nota = notas.Items(0);
            nota.GravarXML();
            // The name is taken after the save, and this list is what goes into the ZIP; the PDFs
            // are kept in their own list and stay out of it.
            xmlsGerados << nota.NomeArq;
            if (progresso)
                progresso(++n, int(docs.size()));
            // Lets the window repaint and show the progress during a long month.
            QCoreApplication::processEvents();
        }
        exportarRelatorio();
        // The ZIP holds exactly the period's NF-e, under the period's month.
        QDir().mkpath(pastaEmpresa());
        // Set again from the current period, replacing any path left in the field, so that
        // enviarEmail picks up the ZIP just made.
        arquivo = pastaEmpresa() + u'/' + mes() + QStringLiteral(".zip");
        rotinas::ZipFileCompress(xmlsGerados, arquivo);
    } catch (const std::exception& e) {
        m_dialogos.mensagem(mensagemErroBanco(e), Dialogos::Tipo::Erro);
        return false;
    }
    m_dialogos.mensagem(QStringLiteral("Compactação concluída!"));
    return true;
}

bool FechamentoMesNFe::enviarEmail()
{
    if (emailContador.trimmed().isEmpty()) {
        m_dialogos.mensagem(QStringLiteral("Informe E-mail do Contador!"), Dialogos::Tipo::Aviso);
        return false;
    }
    // The ZIP written by "Gerar" is found whatever the case of its name's ending.
    QFileInfo zip(arquivo);
    if (!zip.isFile()) {
        // QDir name filters ignore case unless told otherwise, so a file ending in ".ZIP" is
        // matched on case-sensitive systems too.
        const QStringList achados = zip.dir().entryList({ zip.fileName() }, QDir::Files);
        if (achados.isEmpty()) {
            m_dialogos.mensagem(QStringLiteral("Arquivo não existe"), Dialogos::Tipo::Aviso);
            return false;
        }
        zip = QFileInfo(zip.dir().filePath(achados.first()));
    }
    try {
        exportarRelatorio();
        // Comes before contaSmtp and the sender's address, both of which are taken from FEmail.
        m_dados.FEmail.GetEmail(m_dados);
        const email::ContaSmtp conta = contaSmtp(m_dados.FEmail);
        email::Mensagem m;
        m.assunto = assuntoEmail();
        m.nomeRemetente = m_dados.Conexao.valor(QStringLiteral("SELECT FANTASIA FROM EMPRESA WHERE CODIGO = ?"), { m_dados.idEmpresa }).toString().trimmed();
        m.remetente = m_dados.FEmail.usuario.trimmed().toLower();
        m.para << emailContador.trimmed().toLower();
        m.texto = QStringLiteral("SEGUE EM ANEXO ARQUIVOS DE NFC-e");
        m.anexarArquivo(zip.filePath());
        QString pasta = caminhoRelatorio.trimmed();
        if (pasta.isEmpty())
            pasta = pastaEmpresa() + u'/' + mes() + u'/';
        m.anexarArquivo(QDir(pasta).filePath(nomeRelatorio()));
        const auto etapa = [this](email::EtapaEmail e) {
            // Stages numbered past Concluido are reported as Concluido, so the progress value
            // cannot exceed its maximum.
            if (progresso)
                progresso(int(e) > int(email::EtapaEmail::Concluido) ? int(email::EtapaEmail::Concluido) : int(e), int(email::EtapaEmail::Concluido));
        };
        // Cleared for each send; an abandonment left over from an earlier one would otherwise be
        // handed to this one.
        m_abandonar = false;
        // A caller-supplied enviarMensagem replaces the real sending and is not given the
        // abandonment flag.
        if (enviarMensagem)
            enviarMensagem(conta, m, etapa);
        else
            email::enviarAguardando(conta, m, etapa, &m_abandonar);
    } catch (const std::exception& e) {
        m_dialogos.mensagem(mensagemErroBanco(e), Dialogos::Tipo::Erro);
        return false;
    }
    m_dialogos.mensagem(QStringLiteral("E-mail Enviado Com Sucesso!"));
    return true;
}

} // namespace quorel::issuing
