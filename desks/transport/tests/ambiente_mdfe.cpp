/*
 * Adds manifest data to the road CT-e database, checks built manifests with the same external
 * tools and answers for the authority in memory. The fake authority can authorise, reject or break
 * the connection, depending on fields set before the call. SetUp completes rows created by the
 * CT-e SetUp, and preencher builds a manifest that points to them by code and plate. The document
 * key is computed from fixed data, so tests can work out the expected one themselves.
 */
#include "ambiente_mdfe.h"

#include "app/data/dados.h"
#include "base/errors.h"
#include "fiscal/core/tables/chave.h"
#include "fiscal/core/webservices/falhas_dfe.h"
#include "fiscal/transport/mdfe/webservices_mdfe.h"

#include <QDate>

namespace quorel::teste {

QString validarMDFe(const QString& xml)
{
    const QString pasta = pastaCompartilhada() + QStringLiteral("/fixtures/schemas/mdfe/");
    return validarDocumentoEModal(xml, pasta + QStringLiteral("mdfe_v3.00.xsd"), pasta + QStringLiteral("mdfeModalRodoviario_v3.00.xsd"),
                                  QStringLiteral("http://www.portalfiscal.inf.br/mdfe"));
}

QString verificarAssinaturaMDFe(const QString& xml)
{
    return verificarAssinaturaDe(xml, QStringLiteral("infMDFe"));
}

QString chaveDocumento(int modelo, int numero)
{
    // Model and number are the only parts that vary, so the same pair gives the same key again and
    // a test can call this to know which key preencher stored.
    return GerarChaveAcesso(35, QDate(2026, 11, 3), QStringLiteral("34128745000152"), 1, numero, 1, 19200074, modelo);
}

int AutoridadeMDFeFalsa::consultar(mdfe::TVORaMDFe& m)
{
    chamadas << QStringLiteral("consultar");
    // A protocol is given to the first manifest alone, and just for status 100; its own cStat is
    // not changed here.
    if (cStatConsulta == 100 && m.Manifestos().Count() > 0)
        m.Manifestos().Items(0).MDFe().procMDFe.nProt = QStringLiteral("935260000000099");
    return cStatConsulta;
}

void AutoridadeMDFeFalsa::enviar(mdfe::TVORaMDFe& m)
{
    chamadas << QStringLiteral("enviar");
    // Checked before anything is written, so Retorno keeps its former content, as when no answer
    // arrives. The attempt is already in chamadas.
    if (quedaAposEnvio)
        throw EFalhaServicoDFe(TTipoFalhaDFe::ConexaoInterrompida, QStringLiteral("Conexão interrompida"));
    m.WebServices().Retorno.cStat = cStatRetorno;
    m.WebServices().Retorno.xMotivo = motivo;
    // The answer is stored before the throw, so a rejection can be read from Retorno as well as
    // from the exception. With cStatRetorno 204 the message is "Rejeição: 204" and no manifest
    // gets a protocol.
    if (cStatRetorno != 100)
        throw ERejeicaoDFe(cStatRetorno, motivo, QStringLiteral("Rejeição: %1").arg(cStatRetorno));
    for (int i = 0; i < m.Manifestos().Count(); ++i) {
        m.Manifestos().Items(i).MDFe().procMDFe.cStat = 100;
        m.Manifestos().Items(i).MDFe().procMDFe.nProt = QStringLiteral("935260000000001");
    }
}

// This overload hides the CT-e preencher of the base class, which then needs the qualified name
// AmbienteCTe::preencher to be called from here.
void AmbienteMDFe::preencher(mdfe::EditorMDFe& e, const QString& tipo)
{
    e.novo();
    e.definir(QStringLiteral("TIPO_MDFE"), tipo);
    // The comparison is exact: "CTE" gives ETC here and a model 57 key below, while another text
    // gives NENHUM and model 55.
    e.definir(QStringLiteral("TIPO"), tipo == QLatin1String("CTE") ? QStringLiteral("ETC") : QStringLiteral("NENHUM"));
    e.definir(QStringLiteral("FK_TRANSPORTADOR"), 1);
    e.definir(QStringLiteral("FK_MOTORISTA"), 1);
    e.definir(QStringLiteral("PLACA"), QStringLiteral("ABC1D23"));
    e.definir(QStringLiteral("ID_ORIGEM"), 3550308);
    e.definir(QStringLiteral("UF_INICIO"), QStringLiteral("SP"));
    e.definir(QStringLiteral("ID_DESTINO"), 4106902);
    e.definir(QStringLiteral("UF_FIM"), QStringLiteral("PR"));
    e.definir(QStringLiteral("VALOR_CARGA"), QStringLiteral("25000.00"));
    e.definir(QStringLiteral("QTD_CARGA"), QStringLiteral("1200.000"));
    e.definir(QStringLiteral("PRODUTO_PREDOMINANTE"), QStringLiteral("PECAS AUTOMOTIVAS"));
    e.definir(QStringLiteral("NCM"), QStringLiteral("87089990"));
    // Value and weight of this single document equal the totals set above, 25000.00 and 1200.000;
    // keep them equal when changing either.
    e.novoItem({{QStringLiteral("NUMERO"), 4471},
                {QStringLiteral("CHAVE"), chaveDocumento(tipo == QLatin1String("CTE") ? 57 : 55, 4471)},
                {QStringLiteral("FK_DESTINATARIO"), 1},
                {QStringLiteral("VALOR"), QStringLiteral("25000.00")},
                {QStringLiteral("PESO"), QStringLiteral("1200.000")}});
    e.novoPercurso(QStringLiteral("pr"));
}

void AmbienteMDFe::SetUp()
{
    // Has to come first: the statements below are mostly UPDATEs on the parameters, carrier and
    // trailer rows it creates, and an UPDATE without a matching row changes nothing.
    AmbienteCTe::SetUp();
    sql("UPDATE VENDAS_PARAMETROS SET MDFE_SERIE = 1, MDFE_VERSAO = 1, AMBIENTE = 1, UF = 'SP', VISUALIZAR = 'N', "
        "MDFE_PATH_SCHEMA = ?, MDFE_PATH_MDFE = ?, MDFE_PATH_EVENTO = ?, MDFE_PATH_SALVAR = ?, MDFE_PATH_PDF = ? WHERE EMPRESA = 1",
        {QString(pastaCompartilhada() + QStringLiteral("/fixtures/schemas/mdfe")), pastas.filePath(QStringLiteral("mdfe")),
         pastas.filePath(QStringLiteral("mdfe-eventos")), pastas.filePath(QStringLiteral("mdfe-salvar")),
         pastas.filePath(QStringLiteral("mdfe-pdf"))});
    sql("UPDATE EMPRESA SET RAZAO = 'TRANSPORTES QUOREL LTDA', FANTASIA = 'QUOREL', ID_CIDADE = 3550308, CIDADE = 'SAO PAULO', "
        "UF = 'SP', SITE = 'www.quorel.com.br' WHERE CODIGO = 1");
    sql("UPDATE TRANSPORTADORA SET IE = '110.042.490.114', UF = 'SP' WHERE CODIGO = 1");
    sql("UPDATE VEICULOS_REBOQUE SET RNTC = '12345670' WHERE CODIGO = 1");
    // The driver is linked to carrier 1, the same pair that preencher selects.
    sql("INSERT INTO TRANSPORTADORA_MOTORISTA (CODIGO, NOME, CPF, FK_TRANSPORTADORA) VALUES (1, 'JOAO DA SILVA', '52998224725', 1)");
}

} // namespace quorel::teste
