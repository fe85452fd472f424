/*
 * Collects the month's finished purchases from the database, writes their stored XML to files,
 * zips those files and hands the archive to the accountant's mail routine. The two steps are
 * separate: gerar fills the folder and the archive, and enviarEmail sends whatever path arquivo
 * holds at that moment. They share m_inicio, from which the folder, the archive name and the mail
 * subject are derived, so abrir or gerar must have set it before any of those names is asked for.
 */
#include "stock/purchases/arquivo_compras.h"

#include "app/data/dados.h"
#include "app/data/rotinas.h"
#include "app/forms/cadastro_base.h"
#include "app/forms/dialogos.h"
#include "app/forms/email.h"
#include "app/forms/envio_contador.h"
#include "base/email/tarefa.h"
#include "base/errors.h"
#include "base/home.h"
#include "stock/purchases/lista_compras.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>

namespace quorel::compras {

ArquivoXmlCompra::ArquivoXmlCompra(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
{
}

bool ArquivoXmlCompra::periodoValido(const QDate& inicio, const QDate& fim)
{
    // Both ends must lie in the same month: 01/04/2023 to 30/04/2023 passes, 30/04/2023 to
    // 01/05/2023 does not. A null date fails isValid and is refused too.
    return inicio.isValid() && fim.isValid() && inicio.year() == fim.year() && inicio.month() == fim.month() && inicio <= fim;
}

QString ArquivoXmlCompra::nomeMes(const QDate& data)
{
    // The month has no leading zero but the year is padded to four digits.
    return QStringLiteral("%1_%2").arg(data.month()).arg(data.year(), 4, 10, QLatin1Char('0'));
}

QString ArquivoXmlCompra::pastaBase() const
{
    return Home::caminho(QStringLiteral("Xml_Compra/"));
}

QString ArquivoXmlCompra::pastaXml() const
{
    return pastaBase() + nomeMes(m_inicio);
}

QString ArquivoXmlCompra::assunto() const
{
    return QStringLiteral("XML REF.") + m_inicio.toString(QStringLiteral("yyyyMM"));
}

void ArquivoXmlCompra::abrir(const QDate& inicio, const QDate& fim)
{
    Q_UNUSED(fim);
    // An invalid start falls back to today, so the names built from m_inicio still have a month.
    m_inicio = inicio.isValid() ? inicio : QDate::currentDate();
    contadores = emailsContadores(m_dados);
    emailContador = emailContadorEmpresa(m_dados, m_dados.idEmpresa);
    // The company's own address wins; the first accountant's address is only the fallback, and
    // with neither the field stays empty.
    if (emailContador.isEmpty() && !contadores.isEmpty())
        emailContador = contadores.first();
    arquivo = pastaBase() + nomeMes(m_inicio) + QStringLiteral(".zip");
}

bool ArquivoXmlCompra::gerar(const QString& inicio, const QString& fim)
{
    const auto p = lerPeriodo(m_dialogos, inicio, fim);
    if (!p)
        return false;
    const auto [i, f] = *p;
    return gerar(i, f);
}

bool ArquivoXmlCompra::gerar(const QDate& inicio, const QDate& fim)
{
    if (!periodoValido(inicio, fim)) {
        m_dialogos.mensagem(QStringLiteral("Período Inválido"), Dialogos::Tipo::Aviso);
        return false;
    }
    // Set only once the period is accepted, so a refused period leaves the earlier folder and
    // subject names in force.
    m_inicio = inicio;
    xmlsGerados.clear();
    try {
        struct Doc {
            QString chave, xml;
        };
        // The rows are read into memory before anything is written: the count gives the progress
        // its maximum, and the query is finished before processEvents lets other handlers run.
        QList<Doc> docs;
        QSqlQuery q = m_dados.Conexao.executar(
            QStringLiteral("SELECT CO.CHAVE, CO.XML FROM COMPRA CO WHERE CO.STATUS = 'F' AND CO.DTENTRADA BETWEEN ? AND ? "
                           "AND CO.EMPRESA = ? AND CO.XML IS NOT NULL AND CO.CHAVE IS NOT NULL ORDER BY CO.DTENTRADA, CO.NR_NOTA"),
            {inicio, fim, m_dados.idEmpresa});
        while (q.next()) {
            const QString chave = q.value(0).toString().trimmed();
            const QString xml = q.value(1).toString();
            // The key names the file: only a real 44-digit key, never a path.
            static const QRegularExpression digitos(QStringLiteral("^[0-9]{44}$"));
            // A row that fails this test is skipped without a message. When all rows fail, the
            // empty list gives the same warning as a month without purchases.
            if (digitos.match(chave).hasMatch() && !xml.trimmed().isEmpty())
                docs << Doc {chave, xml};
        }
        q.finish();
        if (docs.isEmpty()) {
            m_dialogos.mensagem(QStringLiteral("Nenhuma compra finalizada com XML no período."), Dialogos::Tipo::Aviso);
            return false;
        }
        const QString pasta = pastaXml();
        if (!QDir().mkpath(pasta))
            throw Erro(QStringLiteral("Não foi possível criar a pasta %1").arg(pasta));
        int n = 0;
        for (const Doc& d : docs) {
            const QString nome = pasta + u'/' + d.chave + QStringLiteral("-nfe.xml");
            QFile f(nome);
            // The flush pushes buffered bytes out here, so a full disk is reported as a failed
            // write and not lost in close.
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(d.xml.toUtf8()) < 0 || !f.flush())
                throw Erro(QStringLiteral("Não foi possível gravar %1: %2").arg(nome, f.errorString()));
            f.close();
            // Two purchases with the same key share one file name, where the later text replaces
            // the earlier one; the path must enter the archive once.
            if (!xmlsGerados.contains(nome))
                xmlsGerados << nome;
            if (progresso)
                progresso(++n, int(docs.size()));
            if ((n & 63) == 0)
                QCoreApplication::processEvents();
        }
        // Computed again because the period given here may differ from the one abrir received.
        arquivo = pastaBase() + nomeMes(inicio) + QStringLiteral(".zip");
        rotinas::ZipFileCompress(xmlsGerados, arquivo);
    } catch (const std::exception& e) {
        // File and database errors end here alike. The XML files written before the failure stay
        // in the folder and in xmlsGerados.
        m_dialogos.mensagem(mensagemErroBanco(e), Dialogos::Tipo::Erro);
        return false;
    }
    m_dialogos.mensagem(QStringLiteral("Compactação concluída!"));
    return true;
}

bool ArquivoXmlCompra::enviarEmail()
{
    EnvioContador envio;
    envio.para = emailContador;
    envio.arquivo = arquivo;
    envio.assunto = assunto();
    envio.texto = QStringLiteral("SEGUE EM ANEXO ARQUIVOS XML DE COMPRA");
    envio.confirmarLeitura = true;
    envio.progresso = progresso;
    envio.enviarMensagem = enviarMensagem;
    return enviarAoContador(m_dados, m_dialogos, m_dados.idEmpresa, envio, m_abandonar);
}

} // namespace quorel::compras
