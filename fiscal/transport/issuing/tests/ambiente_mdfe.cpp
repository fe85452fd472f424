/*
 * Prepares the database for the MDF-e tests and judges built manifests with external programs.
 * Each judge writes the XML to a temporary folder, runs xmllint or xmlsec1 on it and returns the
 * complaints as text, so an empty result means accepted. The schemas come from the shared fixtures
 * folder, the same one SetUp stores as the company's schema path.
 */
#include "ambiente_mdfe.h"

#include "app/data/dados.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace quorel::teste {

namespace {

QString rodar(const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(args.first(), args.mid(1));
    // The limit is 60 seconds. A program that could not be started also ends here, because
    // waitForFinished returns false when no process is running.
    if (!p.waitForFinished(60000))
        return args.first() + QStringLiteral(" não terminou");
    // Only a normal exit with code 0 gives the empty text; otherwise the caller gets what the
    // program printed, with standard output and error merged.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAll());
}

// The file lasts only as long as the caller's temporary folder, so that folder must stay in scope
// until the judging program has finished.
QString gravar(const QTemporaryDir& dir, const QString& nome, const QString& texto)
{
    const QString arq = dir.filePath(nome);
    QFile f(arq);
    if (f.open(QIODevice::WriteOnly))
        f.write(texto.toUtf8());
    return arq;
}

QString esquema(const char* nome)
{
    return pastaCompartilhada() + QStringLiteral("/fixtures/schemas/mdfe/") + QString::fromLatin1(nome);
}

} // namespace

QString validarMDFe(const QString& xml)
{
    QTemporaryDir dir;
    QString r = rodar({ QStringLiteral("xmllint"), QStringLiteral("--noout"), QStringLiteral("--nonet"), QStringLiteral("--schema"),
                        esquema("mdfe_v3.00.xsd"), gravar(dir, QStringLiteral("mdfe.xml"), xml) });
    // The modal group is "any" in the manifest's schema: it is judged by its own.
    const qsizetype ini = xml.indexOf(QStringLiteral("<rodo"));
    const qsizetype fim = xml.indexOf(QStringLiteral("</rodo>"));
    if (ini < 0 || fim < 0)
        return r + QStringLiteral("sem grupo rodo");
    // The closing tag is 7 characters long, so adding 7 to its position takes it in whole: an
    // opening at 100 and a closing at 250 give 157 characters.
    QString rodo = xml.mid(ini, fim + 7 - ini);
    // Cut out of the manifest, the group loses the namespace it inherited from its parent, and the
    // schema would not recognise it. The declaration goes in at position 5, right after the
    // opening bracket and the four letters of the name; a group that already starts with one is
    // left as it is.
    if (!rodo.startsWith(QStringLiteral("<rodo xmlns")))
        rodo.insert(5, QStringLiteral(" xmlns=\"http://www.portalfiscal.inf.br/mdfe\""));
    r += rodar({ QStringLiteral("xmllint"), QStringLiteral("--noout"), QStringLiteral("--nonet"), QStringLiteral("--schema"),
                 esquema("mdfeModalRodoviario_v3.00.xsd"), gravar(dir, QStringLiteral("rodo.xml"), rodo) });
    return r;
}

QString verificarAssinaturaMDFe(const QString& xml)
{
    QTemporaryDir dir;
    // The id-attr option declares Id on infMDFe as an identifier, which the signature's reference
    // needs to find the signed element. With insecure, the certificate's chain is not checked, so
    // a fixture certificate will do.
    return rodar({ QStringLiteral("xmlsec1"), QStringLiteral("--verify"), QStringLiteral("--insecure"), QStringLiteral("--id-attr:Id"),
                   QStringLiteral("infMDFe"), gravar(dir, QStringLiteral("mdfe.xml"), xml) });
}

void AmbienteMDFe::SetUp()
{
    // The base set-up runs first because the updates below change rows that must already exist,
    // and the driver refers to carrier 1. AMBIENTE 1 selects the test environment, as only 0 means
    // production.
    AmbienteCTe::SetUp();
    sql("UPDATE VENDAS_PARAMETROS SET MDFE_SERIE = 1, MDFE_VERSAO = 1, AMBIENTE = 1, UF = 'SP', VISUALIZAR = 'N', "
        "MDFE_PATH_SCHEMA = ?, MDFE_PATH_MDFE = ?, MDFE_PATH_EVENTO = ?, MDFE_PATH_SALVAR = ?, MDFE_PATH_PDF = ? WHERE EMPRESA = 1",
        { QString(pastaCompartilhada() + QStringLiteral("/fixtures/schemas/mdfe")), pastas.filePath(QStringLiteral("mdfe")),
          pastas.filePath(QStringLiteral("mdfe-eventos")), pastas.filePath(QStringLiteral("mdfe-salvar")),
          pastas.filePath(QStringLiteral("mdfe-pdf")) });
    sql("UPDATE EMPRESA SET RAZAO = 'TRANSPORTES QUOREL LTDA', FANTASIA = 'QUOREL', ID_CIDADE = 3550308, CIDADE = 'SAO PAULO', "
        "UF = 'SP', SITE = 'www.quorel.com.br' WHERE CODIGO = 1");
    sql("UPDATE TRANSPORTADORA SET IE = '110.042.490.114', UF = 'SP' WHERE CODIGO = 1");
    sql("INSERT INTO TRANSPORTADORA_MOTORISTA (CODIGO, NOME, CPF, FK_TRANSPORTADORA) VALUES (1, 'JOAO DA SILVA', '52998224725', 1)");
}

} // namespace quorel::teste
