/*
 * Turns the stored XML of one company's month into files on disk, driven by the callbacks and SQL
 * fragments of the model. The checks come first; then each document is loaded into the component's
 * shared note list, rendered as a DANFE and saved, and the saved paths feed the ZIP at the end.
 * The list holds one document at a time. From the model's configuration onwards, a std::exception
 * ends as a message and false.
 */
#include "issuing/arquivo_fiscal_mensal.h"

#include "app/data/dados.h"
#include "app/data/rotinas.h"
#include "app/forms/cadastro_base.h"
#include "app/forms/dialogos.h"
#include "base/errors.h"
#include "issuing/dmnfe.h"
#include "issuing/registros_nfce.h"
#include "fiscal/nfe/componente_nfe.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

namespace quorel::issuing {

bool periodoMensalValido(const QDate& inicio, const QDate& fim)
{
    // Both dates must be valid: 2024-03-01 to 2024-03-31 passes, 2024-03-31 to 2024-04-01 does
    // not.
    return inicio.isValid() && fim.isValid() && inicio.year() == fim.year() && inicio.month() == fim.month();
}

QString pastaFiscalEmpresa(TDados& dados, TdmNFe& nfe, int empresa)
{
    QString f = nfe.VORaNFe().Configuracoes().Arquivos().PathNFe.trimmed();
    // Trailing separators go first, so "nfe//" and "nfe" both give "nfe/" plus the digits.
    while (f.endsWith(u'/') || f.endsWith(u'\\'))
        f.chop(1);
    const QString cnpj = dados.Conexao.valor(QStringLiteral("SELECT CNPJ FROM EMPRESA WHERE CODIGO = ?"), {empresa}).toString().trimmed();
    return f + u'/' + DigitosDoTexto(cnpj);
}

bool gerarArquivoMensal(TDados& dados, Dialogos& dialogos, TdmNFe& componente, const ModeloArquivoMensal& modelo, int empresa,
                        const QDate& inicio, const QDate& fim, const QString& zip, QStringList& xmlsGerados, QStringList& pdfsGerados,
                        const std::function<void(int, int)>& progresso)
{
    if (!periodoMensalValido(inicio, fim)) {
        dialogos.mensagem(QStringLiteral("Período Inválido"), Dialogos::Tipo::Aviso);
        return false;
    }
    const QString tabela = QString::fromLatin1(modelo.tabela);
    // Table and status list are pasted into the SQL because placeholders carry values only; they
    // must stay program constants. Company and dates are bound.
    QSqlQuery pendentes = dados.Conexao.executar(QStringLiteral("SELECT NUMERO FROM %1 WHERE SITUACAO IN (%2) AND FKEMPRESA = ? "
                                                                "AND DATA_EMISSAO BETWEEN ? AND ? ORDER BY NUMERO")
                                                     .arg(tabela, QString::fromLatin1(modelo.situacoesPendentes)),
                                                 {empresa, inicio, fim});
    if (pendentes.next()) {
        dialogos.mensagem(QString::fromUtf8(modelo.mensagemPendentes), Dialogos::Tipo::Aviso);
        return false;
    }
    pendentes.finish();
    // Cleared only after the checks, so a refusal above leaves the caller's lists as they were.
    xmlsGerados.clear();
    pdfsGerados.clear();
    try {
        modelo.configurar();
        const QString pastaPdf
            = dados.Conexao.valor(QStringLiteral("SELECT PATHPDF FROM VENDAS_PARAMETROS WHERE EMPRESA = ?"), {empresa}).toString().trimmed();
        struct Doc {
            QString numero, situacao, xml, cancelamento;
            Currency fed, est, mun, imp;
        };
        QList<Doc> docs;
        QSqlQuery q = dados.Conexao.executar(
            QStringLiteral("SELECT NUMERO, SITUACAO, XML, XML_CANCELAMENTO, CAST(TRIB_FED AS VARCHAR(30)), CAST(TRIB_EST AS VARCHAR(30)), "
                           "CAST(TRIB_MUN AS VARCHAR(30)), CAST(TRIB_IMP AS VARCHAR(30)) FROM %1 WHERE SITUACAO IN (%2) "
                           "AND FKEMPRESA = ? AND DATA_EMISSAO BETWEEN ? AND ? ORDER BY NUMERO")
                .arg(tabela, QString::fromLatin1(modelo.situacoesArquivadas)),
            {empresa, inicio, fim});
        while (q.next())
            docs << Doc {q.value(0).toString(), q.value(1).toString().trimmed(), q.value(2).toString(), q.value(3).toString(),
                         dinheiroDe(q.value(4)), dinheiroDe(q.value(5)), dinheiroDe(q.value(6)), dinheiroDe(q.value(7))};
        // The rows are copied and the query finished before the loop, which runs callbacks and
        // pending events.
        q.finish();
        TVORaNFe& nfe = componente.VORaNFe();
        int n = 0;
        for (const Doc& d : docs) {
            const bool cancelada = d.situacao == QString(modelo.situacaoCancelada);
            // A cancelled document without cancellation XML falls back to its issued XML, yet the
            // DANFE still gets cancelada as true.
            const QString& xml = cancelada && !d.cancelamento.trimmed().isEmpty() ? d.cancelamento : d.xml;
            TNotasFiscais& notas = nfe.NotasFiscais();
            // Without this, Items(0) below could be an earlier document.
            notas.Clear();
            // One unreadable document stops the whole run before the ZIP; files already written
            // stay in the lists.
            if (xml.trimmed().isEmpty() || !notas.LoadFromString(xml) || notas.Count() == 0)
                throw Erro(QString::fromUtf8(modelo.erroXml) + d.numero);
            // Federal 10.00 and import 2.50 reach the DANFE as 12.50.
            pdfsGerados << modelo.danfe(nfe, pastaPdf, cancelada, d.fed + d.imp, d.est, d.mun);
            NotaFiscal& nota = notas.Items(0);
            nota.GravarXML();
            xmlsGerados << nota.NomeArq;
            if (progresso)
                progresso(++n, int(docs.size()));
            QCoreApplication::processEvents();
        }
        modelo.relatorio();
        // With semDocumentos null, an empty period goes on to the ZIP step.
        if (modelo.semDocumentos && xmlsGerados.isEmpty())
            throw Erro(QString::fromUtf8(modelo.semDocumentos));
        // The ZIP holds exactly the period's documents written above.
        QDir().mkpath(QFileInfo(zip).absolutePath());
        rotinas::ZipFileCompress(xmlsGerados, zip);
    } catch (const std::exception& e) {
        dialogos.mensagem(mensagemErroBanco(e), Dialogos::Tipo::Erro);
        return false;
    }
    dialogos.mensagem(QStringLiteral("Compactação concluída!"));
    return true;
}

} // namespace quorel::issuing
