/*
 * Prepares a database and a loopback MDF-e service, has manifests authorised there, and picks
 * apart event XML. SetUp starts the service and writes an INI whose service addresses lead to it;
 * motor hands that INI to an engine through a hook. autorizar sends one manifest through such an
 * engine and returns key, protocol and XML, which manifesto can store as an MDFE_MASTER row. The
 * two free functions work on text alone, estruturaEvento parsing what elementoMDFe cuts out.
 */
#include "mesa_mdfe.h"

#include "fiscal/transport/mdfe/tests/comum.h"

#include "app/data/dados.h"
#include "fiscal/transport/mdfe/mdfe.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace quorel::teste {

void MesaMDFe::SetUp()
{
    AmbienteMDFe::SetUp();
    sim = std::make_unique<SimuladorMDFe>(pastaCompartilhada() + QStringLiteral("/fixtures/schemas/mdfe"));
    sql("UPDATE EMPRESA SET ID_UF = 35, FANTASIA = 'TRANSPORTES UM' WHERE CODIGO = 1");
    sql("UPDATE EMPRESA SET CNPJ = '11.222.333/0001-81', ID_UF = 42 WHERE CODIGO = 2");
    // Every service the desk uses, for the states of the company and of the manifests, at the
    // stand-in.
    servicos = pastas.filePath(QStringLiteral("VORaMDFeServicos.ini"));
    QFile f(servicos);
    f.open(QIODevice::WriteOnly);
    for (const char* uf : {"SP", "PR"})
        f.write((QStringLiteral("[MDFe_%1_H]\nRecepcaoEvento_3.00=%2\nMDFeConsNaoEnc_3.00=%2\nMDFeRecepcao_3.00=%2\nMDFeRecepcaoSinc_3.00=%2\n"
                                "MDFeRetRecepcao_3.00=%2\nMDFeConsultaProtocolo_3.00=%2\nURL-QRCode=https://dfe-portal.svrs.rs.gov.br/mdfe/qrCode\n\n")
                     .arg(QString::fromLatin1(uf), sim->url()))
                    .toUtf8());
}

void MesaMDFe::TearDown()
{
    sim.reset();
    AmbienteMDFe::TearDown();
}

std::unique_ptr<mdfe::MotorMDFeProprio> MesaMDFe::motor(bool separarPorCNPJ)
{
    auto m = std::make_unique<mdfe::MotorMDFeProprio>(dados, separarPorCNPJ);
    const QString ini = servicos;
    // motor() just installs this hook; the caller still has to run configurar(), as autorizar
    // does. The path is captured by value, so the hook does not depend on the fixture's member.
    m->aposConfigurar = [ini](mdfe::TVORaMDFe& c) { c.Configuracoes().Arquivos().setIniServicos(ini); };
    return m;
}

MesaMDFe::Autorizado MesaMDFe::autorizar(int nMDF, int cMDF)
{
    auto m = motor();
    m->configurar();
    mdfe::TVORaMDFe& c = m->componente();
    c.Manifestos().Clear();
    mdfe::Manifesto& man = c.Manifestos().Add();
    mdfe_teste::preencher(man.MDFe(), mdfe::TModalMDFe::moRodoviario, 3);
    man.MDFe().Emit.CNPJCPF = QStringLiteral("06157250000116");
    man.MDFe().Ide.nMDF = nMDF;
    man.MDFe().Ide.cMDF = cMDF;
    c.Enviar(qint64(nMDF), false, true);
    // man refers into the engine m, so the three strings are copied out before m is destroyed on
    // return.
    return {man.NumID(), man.MDFe().procMDFe.nProt, man.XMLOriginal()};
}

void MesaMDFe::manifesto(int codigo, int numero, const char* situacao, const Autorizado& a, QDate data, int empresa, const char* valor,
                         int destino)
{
    // Missing text goes in as NULL, not as an empty string; without a valid date both dates are
    // today; destino 0 leaves ID_DESTINO and UF_FIM NULL.
    sql("INSERT INTO MDFE_MASTER (CODIGO, FK_EMPRESA, NUMERO_MDFE, SERIE, SITUACAO, CHAVE, PROTOCOLO, XML, DATA, DATA_EMISSAO, VALOR_CARGA, "
        "ID_DESTINO, UF_FIM) VALUES (?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {codigo, empresa, numero, QString::fromLatin1(situacao), a.chave.isEmpty() ? QVariant() : QVariant(a.chave),
         a.protocolo.isEmpty() ? QVariant() : QVariant(a.protocolo), a.xml.isEmpty() ? QVariant() : QVariant(a.xml),
         data.isValid() ? data : QDate::currentDate(), data.isValid() ? data : QDate::currentDate(), QString::fromLatin1(valor),
         destino ? QVariant(destino) : QVariant(), destino ? QVariant(QStringLiteral("PR")) : QVariant()});
}

QString elementoMDFe(const QString& xml, const QString& nome)
{
    // The character class after the name demands a space or the tag's end, so det does not match
    // detEvento.
    const QRegularExpression re(QStringLiteral("<(\\w+:)?%1[\\s>].*</(\\w+:)?%1>").arg(nome), QRegularExpression::DotMatchesEverythingOption);
    QString e = re.match(xml).captured(0);
    // For infEvento the name is 9 long, so index 10 lands right behind it in the opening tag.
    if (!e.isEmpty() && !e.left(e.indexOf(u'>')).contains(QStringLiteral("xmlns")))
        e.insert(nome.size() + 1, QStringLiteral(" xmlns=\"http://www.portalfiscal.inf.br/mdfe\""));
    return e;
}

QStringList estruturaEvento(const QString& xml)
{
    QStringList r;
    QXmlStreamReader x(elementoMDFe(xml, QStringLiteral("infEvento")));
    // Malformed or empty text ends the loop too, since atEnd() is also true after an error.
    // infEvento itself is the first name listed.
    while (!x.atEnd())
        if (x.readNext() == QXmlStreamReader::StartElement)
            r << x.name().toString();
    return r;
}

} // namespace quorel::teste
