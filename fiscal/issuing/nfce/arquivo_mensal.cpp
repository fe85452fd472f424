/*
 * Puts together a company's NFC-e files for one month and mails them to the accountant. abrir sets
 * up the NF-e component, has divergent totals corrected and fills the paths and the address that
 * the later steps read. gerar turns the period's transmitted and cancelled documents into PDF and
 * XML files, writes the list report and packs the XML files into a ZIP. enviarEmail writes the
 * report again and sends it with the ZIP. Folder and file names come from the component's path,
 * the company's CNPJ and the month of the period's first day.
 */
#include "fiscal/issuing/nfce/arquivo_mensal.h"

#include "app/data/dados.h"
#include "app/data/rotinas.h"
#include "app/forms/dialogos.h"
#include "app/forms/email.h"
#include "base/dinheiro.h"
#include "base/email/tarefa.h"
#include "base/errors.h"
#include "fiscal/issuing/dmnfe.h"
#include "fiscal/issuing/nfce/acoes_nfce.h"
#include "fiscal/issuing/nfce/nfce_tela.h"
#include "fiscal/issuing/nfce/recalculo_nfce.h"
#include "fiscal/issuing/registros_nfce.h"
#include "fiscal/nfe/componente_nfe.h"
#include "report/pintor.h"
#include "report/registro.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

namespace quorel::issuing {

namespace {

// An Erro carries its message through mensagem(); the text of other exceptions is read as UTF-8.
QString textoErro(const std::exception& e)
{
    if (const auto* erro = dynamic_cast<const Erro*>(&e))
        return erro->mensagem();
    return QString::fromUtf8(e.what());
}

} // namespace

ArquivoMensal::ArquivoMensal(TDados& dados, Dialogos& dialogos, TdmNFe& nfe, NFCeLogica& tela)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_nfe(nfe)
    , m_tela(tela)
{
}

// Both dates must fall in one month of one year, because mes() looks at the first date alone and
// names the ZIP, the report and the e-mail subject. 1 to 31 March passes; 28 February to 3 March
// does not.
bool ArquivoMensal::periodoValido(const QDate& inicio, const QDate& fim)
{
    return inicio.isValid() && fim.isValid() && inicio.year() == fim.year() && inicio.month() == fim.month();
}

QString ArquivoMensal::cnpj() const
{
    return DigitosDoTexto(
        m_dados.Conexao.valor(QStringLiteral("SELECT CNPJ FROM EMPRESA WHERE CODIGO = ?"), { empresaEmUso(m_dados) }).toString().trimmed());
}

QString ArquivoMensal::mes() const
{
    return m_tela.inicio().toString(QStringLiteral("yyyyMM"));
}

// Final separators of either kind are removed so that exactly one joins the CNPJ. The path is read
// from the component's settings, so ConfiguraNFCe has to run first, as it does in abrir and gerar.
QString ArquivoMensal::pastaEmpresa() const
{
    QString f = m_nfe.VORaNFe().Configuracoes().Arquivos().PathNFe.trimmed();
    while (f.endsWith(u'/') || f.endsWith(u'\\'))
        f.chop(1);
    return f + u'/' + cnpj();
}

// exportarRelatorio saves under this name and enviarEmail attaches by it. A period starting in
// March 2024 gives "Lista NFC-e202403.pdf".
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
        m_nfe.ConfiguraNFCe();
        // The correction runs before the query below, so the user is told only of the documents it
        // could not bring into line.
        CorrigeDivergencia(m_dados, m_nfe.VORaNFe(), m_tela.inicio(), m_tela.fim());
        // Authorised documents whose total still differs from their lines: this company's only.
        QSqlQuery q = m_dados.Conexao.executar(
            QStringLiteral("SELECT VM.NUMERO FROM NFCE_MASTER VM WHERE VM.FKEMPRESA = ? AND VM.SITUACAO = 'T' "
                           "AND VM.DATA_EMISSAO BETWEEN ? AND ? AND VM.TOTAL <> (SELECT SUM(VD.TOTAL) FROM NFCE_DETALHE VD "
                           "WHERE VD.FKVENDA = VM.CODIGO) ORDER BY VM.NUMERO"),
            { empresa, m_tela.inicio(), m_tela.fim() });
        QString numeros;
        while (q.next())
            numeros += u'\n' + q.value(0).toString();
        if (!numeros.isEmpty()) {
            m_dialogos.mensagem(QStringLiteral("Recupere as NFC-e:\n") + numeros, Dialogos::Tipo::Aviso);
            return false;
        }
    } catch (const std::exception& e) {
        m_dialogos.mensagem(textoErro(e), Dialogos::Tipo::Erro);
        return false;
    }
    if (m_tela.registros().isEmpty()) {
        m_dialogos.mensagem(QStringLiteral("Nenhuma NFC-e na lista para o período."), Dialogos::Tipo::Aviso);
        return false;
    }
    // The fields are filled only once the checks have passed; a refused call leaves their earlier
    // values.
    contadores = m_tela.contadores;
    emailContador
        = m_dados.Conexao.valor(QStringLiteral("SELECT EMAIL_CONTADOR FROM EMPRESA WHERE CODIGO = ?"), { empresa }).toString().trimmed();
    // This is the same path gerar writes to, so enviarEmail can send a ZIP from an earlier run
    // without packing it again.
    arquivo = pastaEmpresa() + u'/' + mes() + QStringLiteral(".zip");
    caminhoRelatorio = pastaEmpresa() + u'/' + mes() + u'/';
    return true;
}

void ArquivoMensal::exportarRelatorio()
{
    // The report of the selected status tab, for the period and the company.
    const relatorio::Dados d = m_tela.dadosRelatorio({ NFCeLogica::letraDaAba(m_tela.aba()) });
    const relatorio::Documento doc
        = relatorio::prepararRelatorio(QStringLiteral("ListadeNFCe.fr3"), d, [this](const QString& nome) { return m_tela.variavel(nome); });
    // A blank folder falls back to the month's folder under the company's. enviarEmail repeats
    // this rule to find the report, so the two must change together.
    QString pasta = caminhoRelatorio.trimmed();
    if (pasta.isEmpty())
        pasta = pastaEmpresa() + u'/' + mes() + u'/';
    QDir().mkpath(pasta);
    relatorio::salvarPdf(doc, QDir(pasta).filePath(nomeRelatorio()));
}

bool ArquivoMensal::gerar()
{
    const QDate inicio = m_tela.inicio(), fim = m_tela.fim();
    if (!periodoValido(inicio, fim)) {
        m_dialogos.mensagem(QStringLiteral("Período Inválido"), Dialogos::Tipo::Aviso);
        return false;
    }
    const int empresa = empresaEmUso(m_dados);
    // One document in any of these three situations stops the run before a file is written; the
    // first row is enough to know.
    QSqlQuery pendentes = m_dados.Conexao.executar(
        QStringLiteral("SELECT NUMERO FROM NFCE_MASTER WHERE SITUACAO IN ('D', 'G', 'O') AND DATA_EMISSAO BETWEEN ? AND ? "
                       "AND FKEMPRESA = ? ORDER BY NUMERO"),
        { inicio, fim, empresa });
    if (pendentes.next()) {
        m_dialogos.mensagem(QStringLiteral("Existem NFC-E com DUPLICIDADE, GRAVADO E/OU OFFLINE!\nNão é Possivel Continuar!"),
                            Dialogos::Tipo::Aviso);
        return false;
    }
    pendentes.finish();
    // Emptied on each run, otherwise the files of an earlier one would go into this ZIP too.
    xmlsGerados.clear();
    pdfsGerados.clear();
    try {
        m_nfe.ConfiguraNFCe();
        const QString pastaPdf
            = m_dados.Conexao.valor(QStringLiteral("SELECT PATHPDF FROM VENDAS_PARAMETROS WHERE EMPRESA = ?"), { empresa }).toString().trimmed();
        struct Doc {
            QString numero, situacao, xml, cancelamento;
            Currency fed, est, mun, imp;
        };
        // The rows are copied and the query finished before the loop, which prints, writes files
        // and lets events run. The amounts are cast to text in the query, so they do not arrive as
        // floating-point numbers. The column order must match the fields of Doc.
        QList<Doc> docs;
        QSqlQuery q = m_dados.Conexao.executar(
            QStringLiteral("SELECT NM.NUMERO, NM.SITUACAO, NM.XML, NM.XML_CANCELAMENTO, CAST(NM.TRIB_FED AS VARCHAR(30)), "
                           "CAST(NM.TRIB_EST AS VARCHAR(30)), CAST(NM.TRIB_MUN AS VARCHAR(30)), CAST(NM.TRIB_IMP AS VARCHAR(30)) "
                           "FROM NFCE_MASTER NM WHERE NM.SITUACAO IN ('T', 'C') AND NM.DATA_EMISSAO BETWEEN ? AND ? "
                           "AND NM.FKEMPRESA = ? ORDER BY NM.NUMERO"),
            { inicio, fim, empresa });
        while (q.next())
            docs << Doc { q.value(0).toString(), q.value(1).toString().trimmed(), q.value(2).toString(), q.value(3).toString(),
                          dinheiroDe(q.value(4)), dinheiroDe(q.value(5)), dinheiroDe(q.value(6)), dinheiroDe(q.value(7)) };
        q.finish();
        TVORaNFe& nfe = m_nfe.VORaNFe();
        int n = 0;
        for (const Doc& d : docs) {
            // One document without XML ends the whole run: no ZIP is written, though files already
            // saved for earlier documents stay on disk.
            if (d.xml.trimmed().isEmpty())
                throw Erro(QStringLiteral("ERRO XML não encontrado NFCe.") + d.numero);
            const bool cancelada = d.situacao == QLatin1String("C");
            TNotasFiscais& notas = nfe.NotasFiscais();
            // Emptied for each document, since Items(0) below has to be the one just loaded.
            notas.Clear();
            // A cancelled document uses its cancellation XML when there is one, else the XML it
            // was issued with.
            const QString& xml = cancelada && !d.cancelamento.trimmed().isEmpty() ? d.cancelamento : d.xml;
            if (!notas.LoadFromString(xml) || notas.Count() == 0)
                throw Erro(QStringLiteral("ERRO XML não encontrado NFCe.") + d.numero);
            // The PDF takes three tax amounts, so imp is added to fed: 1,20 and 0,30 go in as
            // 1,50.
            pdfsGerados << gravarDanfeNFCeA4(nfe, pastaPdf, cancelada, d.fed + d.imp, d.est, d.mun);
            NotaFiscal& nota = notas.Items(0);
            nota.GravarXML();
            // The name is read after GravarXML, and the ZIP is later packed from the names
            // gathered here.
            xmlsGerados << nota.NomeArq;
            if (progresso)
                progresso(++n, int(docs.size()));
            // Lets the window repaint and show progress during a long run; other pending events
            // are handled here as well.
            QCoreApplication::processEvents();
        }
        exportarRelatorio();
        if (xmlsGerados.isEmpty())
            throw Erro(QStringLiteral("Nenhuma NFC-e transmitida ou cancelada no período."));
        // The ZIP holds exactly the period's documents, under the period's month.
        QDir().mkpath(pastaEmpresa());
        const QString zip = pastaEmpresa() + u'/' + mes() + QStringLiteral(".zip");
        rotinas::ZipFileCompress(xmlsGerados, zip);
        // Set only after the packing has returned, so a failed run keeps the earlier path.
        arquivo = zip;
    } catch (const std::exception& e) {
        m_dialogos.mensagem(textoErro(e), Dialogos::Tipo::Erro);
        return false;
    }
    m_dialogos.mensagem(QStringLiteral("Compactação concluída!"));
    return true;
}

bool ArquivoMensal::enviarEmail()
{
    if (emailContador.trimmed().isEmpty()) {
        m_dialogos.mensagem(QStringLiteral("Informe E-mail do Contador!"), Dialogos::Tipo::Aviso);
        return false;
    }
    if (!QFileInfo(arquivo).isFile()) {
        m_dialogos.mensagem(QStringLiteral("Arquivo não existe"), Dialogos::Tipo::Aviso);
        return false;
    }
    try {
        // The report is written anew, so the attachment shows the list and the tab selected at the
        // time of sending.
        exportarRelatorio();
        // The account settings are loaded first; both contaSmtp and the sender's address below
        // read them.
        m_dados.FEmail.GetEmail(m_dados);
        const email::ContaSmtp conta = contaSmtp(m_dados.FEmail);
        email::Mensagem m;
        m.assunto = assuntoEmail();
        m.nomeRemetente = m_dados.Conexao.valor(QStringLiteral("SELECT FANTASIA FROM EMPRESA WHERE CODIGO = ?"), { empresaEmUso(m_dados) })
                              .toString()
                              .trimmed();
        m.remetente = m_dados.FEmail.usuario.trimmed().toLower();
        m.para << emailContador.trimmed().toLower();
        m.texto = QStringLiteral("SEGUE EM ANEXO ARQUIVOS DE NF-E");
        m.anexarArquivo(arquivo);
        QString pasta = caminhoRelatorio.trimmed();
        if (pasta.isEmpty())
            pasta = pastaEmpresa() + u'/' + mes() + u'/';
        m.anexarArquivo(QDir(pasta).filePath(nomeRelatorio()));
        // Stages whose value lies beyond Concluido are shown as Concluido, so the progress never
        // passes its total.
        const auto etapa = [this](email::EtapaEmail e) {
            if (progresso)
                progresso(int(e) > int(email::EtapaEmail::Concluido) ? int(email::EtapaEmail::Concluido) : int(e),
                          int(email::EtapaEmail::Concluido));
        };
        // Cleared before each sending, as a flag left set by an earlier one would still be seen.
        // enviarAguardando gets its address and so can notice a change while it waits.
        m_abandonar = false;
        if (progresso)
            progresso(1, int(email::EtapaEmail::Concluido));
        // When enviarMensagem is set it replaces the real sending and does not receive the abandon
        // flag. Either way a failure has to be thrown, since returning normally leads to the
        // success message.
        if (enviarMensagem)
            enviarMensagem(conta, m, etapa);
        else
            email::enviarAguardando(conta, m, etapa, &m_abandonar);
    } catch (const std::exception& e) {
        m_dialogos.mensagem(textoErro(e), Dialogos::Tipo::Erro);
        return false;
    }
    m_dialogos.mensagem(QStringLiteral("E-mail Enviado Com Sucesso!"));
    return true;
}

} // namespace quorel::issuing
