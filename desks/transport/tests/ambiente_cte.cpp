/*
 * Prepares the database for road CT-e tests, judges generated XML with external programs and plays
 * the authority's part. The validators write the XML to a temporary directory, run xmllint or
 * xmlsec1 on it and return the tool's output, an empty text meaning success. The fake authority
 * notes each call before it acts, then answers from fields the test has set. For tests that go
 * over the network, a hook on the data module redirects the service addresses instead. SetUp
 * stores the rows that the values chosen in preencher refer to, so the two must be changed
 * together.
 */
#include "ambiente_cte.h"

#include "app/data/dados.h"
#include "fiscal/transport/cte/webservices_cte.h"
#include "testsupport/captura.h"
#include "testsupport/simulador_cte.h"
#include "testsupport/fontes.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace quorel::teste {

namespace {

// Runs a program to its end and returns its standard output and error as one text. The exit code
// goes to codigo, which is -1 when the program crashes, cannot start or runs beyond 60 seconds.
QString rodar(const QString& programa, const QStringList& args, int* codigo)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programa, args);
    // A program that is not installed also ends up here, because waiting fails when nothing was
    // started. The QProcess destructor kills a program that is still running.
    if (!p.waitForFinished(60000)) {
        *codigo = -1;
        return programa + QStringLiteral(" não terminou");
    }
    *codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAll());
}

// The QFile closes when this function returns, so the text is on disk before another program opens
// the path. The path is valid while dir lives, since QTemporaryDir removes its contents when
// destroyed.
QString gravar(const QTemporaryDir& dir, const QString& nome, const QString& texto)
{
    const QString arq = dir.filePath(nome);
    QFile f(arq);
    if (f.open(QIODevice::WriteOnly))
        f.write(texto.toUtf8());
    return arq;
}

// Success gives an empty text whatever the tool printed; otherwise its output is the complaint.
// With --nonet, schemas are not fetched from the network, so their includes must resolve locally.
QString xmllint(const QString& arq, const QString& esquema)
{
    int codigo = -1;
    const QString saida = rodar(QStringLiteral("xmllint"),
                                {QStringLiteral("--noout"), QStringLiteral("--nonet"), QStringLiteral("--schema"), esquema, arq}, &codigo);
    return codigo == 0 ? QString() : saida;
}

} // namespace

PkiTeste& pkiCTe()
{
    // Built at the first call and kept until the process ends, so the tests of one run share the
    // same certificates.
    static PkiTeste p;
    return p;
}

void ligarAoSimulador(cte::TdmCTe& dm, SimuladorCTe& sim)
{
    ligarAoEndereco(dm, sim.base());
}

void ligarAoEndereco(cte::TdmCTe& dm, const QString& base)
{
    // The hook runs after this function has returned, so it holds its own copy of base. Assigning
    // it replaces a hook set earlier on the same data module.
    dm.aposConfigurar = [base](cte::TVORaCTe& c) {
        c.SSL().ArquivoCertificadosCA = pkiCTe().caPem();
        c.Configuracoes().WebServices().setTimeOut(3000);
        TWebServicesConf& ws = c.Configuracoes().WebServices();
        // The table is emptied and read again before the rewrite, so addresses left by an earlier
        // pass do not pile up.
        ws.Params.clear();
        ws.LerParams();
        static const QRegularExpression host(QStringLiteral("=https://[^/\\s]+/"));
        for (QString& linha : ws.Params)
            linha.replace(host, QStringLiteral("=") + base + u'/');
        c.LerParamsIni(false);
    };
}

void capturarJanela(QWidget* w, const char* nome)
{
    if (qEnvironmentVariable("QUOREL_CAPTURA").isEmpty())
        return;
    // 740 leaves 28 of the 768 pixels of screen height outside the window's own area.
    w->resize(QSize(1024, 740));
    capturar(w, QString::fromLatin1(nome));
}

QString pastaCompartilhada()
{
    return caminhoFonte();
}

// Lets a test find out beforehand whether both tools are on the PATH. Without this check a missing
// tool would look like a faulty document, since rodar returns a text for it as well.
bool juizesCTePresentes()
{
    return !QStandardPaths::findExecutable(QStringLiteral("xmlsec1")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty();
}

namespace {

QString esquemaCTe(const QString& nome)
{
    return pastaCompartilhada() + QStringLiteral("/fixtures/schemas/cte/") + nome;
}

// The document against its schema, and its modal group (an "any" there, taking namespace 'espaco'
// when it carries none) against the modal's own (full paths).
QString validarComModal(const QString& xml, const QString& esquema, const QString& modal, const QString& esquemaModal, const QString& espaco)
{
    // Complaints of both runs are joined, so an empty result means that the document and its modal
    // group passed. The temporary directory has to outlive both xmllint calls.
    QTemporaryDir dir;
    QString r = xmllint(gravar(dir, QStringLiteral("doc.xml"), xml), esquema);
    const QString abre = u'<' + modal;
    const QString fecha = QStringLiteral("</") + modal + u'>';
    // The name must be followed by ">" or a space, so that looking for "rodo" does not stop at
    // "<rodoOS". Searching for "<rodo" alone would match both.
    const qsizetype ini = xml.indexOf(abre + u'>') >= 0 ? xml.indexOf(abre + u'>') : xml.indexOf(abre + u' ');
    // A missing group is reported even when the document passes its own schema, because that
    // schema accepts any content at this place.
    const qsizetype fim = xml.indexOf(fecha);
    if (ini < 0 || fim < 0)
        return r + QStringLiteral("sem grupo ") + modal;
    // The length includes the closing tag: with ini 100, fim 250 and the 7 characters of
    // "</rodo>", 157 characters are taken, from 100 to 256.
    QString grupo = xml.mid(ini, fim + fecha.size() - ini);
    // Cut out of the document, the group loses the namespace it inherited from its parents, and
    // the modal schema would not recognise it. The declaration goes right after the element name,
    // so "<rodo>" becomes "<rodo xmlns=...>".
    if (!grupo.startsWith(abre + QStringLiteral(" xmlns")))
        grupo.insert(abre.size(), QStringLiteral(" xmlns=\"") + espaco + u'"');
    r += xmllint(gravar(dir, QStringLiteral("modal.xml"), grupo), esquemaModal);
    return r;
}

} // namespace

QString validarDocumentoEModal(const QString& xml, const QString& esquemaDocumento, const QString& esquemaModal, const QString& espaco)
{
    return validarComModal(xml, esquemaDocumento, QStringLiteral("rodo"), esquemaModal, espaco);
}

QString validarCTeOS(const QString& xml)
{
    return validarComModal(xml, esquemaCTe(QStringLiteral("cteOS_v4.00.xsd")), QStringLiteral("rodoOS"),
                           esquemaCTe(QStringLiteral("cteModalRodoviarioOS_v4.00.xsd")), QStringLiteral("http://www.portalfiscal.inf.br/cte"));
}

// Here esquema is a file name inside the CT-e schema folder, not a full path, and no modal group
// is examined.
QString validarContra(const QString& xml, const QString& esquema)
{
    QTemporaryDir dir;
    return xmllint(gravar(dir, QStringLiteral("doc.xml"), xml), esquemaCTe(esquema));
}

QString verificarAssinaturaDe(const QString& xml, const QString& elemento)
{
    QTemporaryDir dir;
    int codigo = -1;
    // The signature refers to the signed element by its Id, and without a DTD xmlsec1 has to be
    // told which attribute of which element is an identifier. With --insecure the certificate
    // itself is not verified, so the test certificate needs no trusted chain.
    const QString saida = rodar(QStringLiteral("xmlsec1"),
                                {QStringLiteral("--verify"), QStringLiteral("--insecure"), QStringLiteral("--id-attr:Id"), elemento,
                                 gravar(dir, QStringLiteral("doc.xml"), xml)},
                                &codigo);
    return codigo == 0 ? QString() : saida;
}

QString validarCTe(const QString& xml)
{
    const QString pasta = pastaCompartilhada() + QStringLiteral("/fixtures/schemas/cte/");
    return validarDocumentoEModal(xml, pasta + QStringLiteral("cte_v4.00.xsd"), pasta + QStringLiteral("cteModalRodoviario_v4.00.xsd"),
                                  QStringLiteral("http://www.portalfiscal.inf.br/cte"));
}

QString verificarAssinatura(const QString& xml)
{
    return verificarAssinaturaDe(xml, QStringLiteral("infCte"));
}

int AutoridadeFalsa::consultar(cte::TVORaCTe& c)
{
    chamadas << QStringLiteral("consultar");
    // Status 100 also puts a protocol on the first CT-e, as if the authority already held it. With
    // another status, such as the initial 217, the CT-e is left as it is.
    if (cStatConsulta == 100 && c.Conhecimentos().Count() > 0)
        c.Conhecimentos().Items(0).CTe().procCTe.nProt = QStringLiteral("135260000000099");
    return cStatConsulta;
}

void AutoridadeFalsa::enviar(cte::TVORaCTe& c)
{
    chamadas << QStringLiteral("enviar");
    // A hook replaces the default answer entirely, so it must set status and protocol itself if
    // the test needs them. The call is already recorded even if the hook throws.
    if (aoEnviar) {
        aoEnviar(c);
        return;
    }
    for (int i = 0; i < c.Conhecimentos().Count(); ++i) {
        c.Conhecimentos().Items(i).CTe().procCTe.cStat = 100;
        c.Conhecimentos().Items(i).CTe().procCTe.nProt = QStringLiteral("135260000000001");
    }
}

void AutoridadeFalsa::enviarEvento(cte::TVORaCTe& c, cte::TEventoCTe& evento)
{
    chamadas << QStringLiteral("evento");
    // As the engine's web service does: the event goes into the engine's own batch.
    c.EventoCTe().Evento.Clear();
    // The caller's evento must be a separate batch: were it the engine's own, the clearing above
    // would have emptied it before this copy.
    for (int i = 0; i < evento.Evento.Count(); ++i)
        c.EventoCTe().Evento.New().InfEvento = evento.Evento.Items(i).InfEvento;
    for (int i = 0; i < evento.Evento.Count(); ++i) {
        const cte::TInfEvento& e = evento.Evento.Items(i).InfEvento;
        QStringList correcoes;
        for (int k = 0; k < e.detEvento.infCorrecao.Count(); ++k) {
            const auto& correcao = e.detEvento.infCorrecao.Items(k);
            // A change of field natOp in group ide to X, item 0, is written "ide/natOp=X#0";
            // several corrections are joined by commas.
            correcoes << correcao.grupoAlterado + u'/' + correcao.campoAlterado + u'=' + correcao.valorAlterado + u'#'
                    + QString::number(correcao.nroItemAlterado);
        }
        // Seven fields are written even when some are empty, so an event without corrections ends
        // in a bar. Tests that compare whole lines depend on this order.
        eventos << QStringList {e.TipoEvento(), e.chCTe, e.CNPJ, QString::number(e.nSeqEvento), e.detEvento.xJust, e.detEvento.nProt,
                                correcoes.join(u',')}
                       .join(u'|');
    }
    // Thrown last, so a refused event is still found in eventos and in the engine's batch.
    if (!erroEvento.isEmpty())
        throw Erro(erroEvento);
}

void AutoridadeFalsa::inutilizar(cte::TVORaCTe&, const QString& cnpj, const QString& justificativa, int ano, int serie,
                                 int inicial, int final)
{
    // All arguments go into the one entry, separated by spaces, so a test can check the whole
    // request by comparing a single text.
    chamadas << QStringLiteral("inutilizar %1 %2 %3 %4 %5 %6").arg(cnpj, justificativa).arg(ano).arg(serie).arg(inicial).arg(final);
}

void AmbienteCTe::SetUp()
{
    AmbientePessoas::SetUp();
    // The CNPJ matches the one in the name of the certificate file configured below; change both
    // together. Being an UPDATE, this needs company 1 to exist after the base SetUp.
    sql("UPDATE EMPRESA SET CNPJ = '06.157.250/0001-16', IE = '110.042.490.114', ID_UF = 35, ENDERECO = 'RUA DA CONSOLACAO', "
        "NUMERO = '100', BAIRRO = 'CENTRO', CEP = '01001000', FONE = '(11) 3333-4444', CRT = 1, RESPONSAVEL_TECNICO = 'N' "
        "WHERE CODIGO = 1");
    sql("UPDATE OR INSERT INTO CIDADE (CODIGO, DESCRICAO, UF) VALUES (3550308, 'SAO PAULO', 'SP') MATCHING (CODIGO)");
    sql("UPDATE OR INSERT INTO CIDADE (CODIGO, DESCRICAO, UF) VALUES (4106902, 'CURITIBA', 'PR') MATCHING (CODIGO)");
    // The seven placeholders take, in this order, the schema folder, the certificate, its password
    // passed through Crypt, and the folders for sent files, PDFs, events and number voiding.
    sql("UPDATE OR INSERT INTO VENDAS_PARAMETROS (EMPRESA, CTE_SERIE, CTE_NUMERO, AMBIENTE, UF, PATH_SCHEMA_CTE, "
        "CAMINHO_CERTIFICADO, SENHACERTIFICADO, PATH_ENVIADAS_CTE, PATH_PDF_CTE, PATH_EVENTO_CTE, PATH_INU_CTE, CTE_PIS, CTE_COFINS, "
        "TIPO_CONTRIBUINTE_CTE) VALUES (1, '1', 100, 1, 'SP', ?, ?, ?, ?, ?, ?, ?, 0.65, 3, 0) MATCHING (EMPRESA)",
        {QString(pastaCompartilhada() + QStringLiteral("/fixtures/schemas/cte")),
         QString(pastaCompartilhada() + QStringLiteral("/fixtures/certs/cert_cnpj_06157250000116_senha_minhasenha.pfx")),
         TDados::Crypt(QStringLiteral("C"), QStringLiteral("minhasenha")), pastas.filePath(QStringLiteral("enviadas")),
         pastas.filePath(QStringLiteral("pdf")), pastas.filePath(QStringLiteral("eventos")), pastas.filePath(QStringLiteral("inu"))});
    sql("UPDATE OR INSERT INTO CFOP (CODIGO, DESCRICAO, ATIVO, TIPO) VALUES (5353, 'PRESTACAO DE SERVICO DE TRANSPORTE A ESTABELECIMENTO "
        "COMERCIAL DENTRO DO ESTADO', 'S', 'S') MATCHING (CODIGO)");
    sql("INSERT INTO VEICULOS_CAVALO (PLACA, DESCRICAO, UF, RENAVAM, RNTC, TARA, PESO, TIPO, CARROCERIA, ATIVO) "
        "VALUES ('ABC1D23', 'CAVALO', 'SP', '12345678901', '12345678', 8000, 30000, 3, 2, 'S')");
    // The trailer is tied to the tractor by PLACA_CAVALO, and preencher picks the tractor by the
    // same plate.
    sql("INSERT INTO VEICULOS_REBOQUE (CODIGO, PLACA, PLACA_CAVALO, RENAVAM, TARA, PESO, CARROCERIA, UF) "
        "VALUES (1, 'REB1A22', 'ABC1D23', '1234567890', 5000, 25000, 1, 'SP')");
    sql("INSERT INTO CTE_REMETENTE (CODIGO, NOME, CNPJ, IE, CONTRIBUINTE, ENDERECO, NUMERO, BAIRRO, ID_CIDADE, CIDADE, CEP, UF, FK_EMPRESA) "
        "VALUES (1, 'INDUSTRIA REMETENTE LTDA', '11.222.333/0001-81', '110.042.490.114', 'S', 'RUA A', '10', 'CENTRO', 3550308, "
        "'SAO PAULO', '01001000', 'SP', 1)");
    sql("INSERT INTO CTE_DESTINATARIO (CODIGO, NOME, CNPJ, IE, ENDERECO, NUMERO, BAIRRO, ID_CIDADE, CIDADE, CEP, UF, FK_EMPRESA) "
        "VALUES (1, 'COMERCIO DESTINO LTDA', '45.997.418/0001-53', 'ISENTO', 'RUA B', '20', 'BATEL', 4106902, 'CURITIBA', "
        "'80420000', 'PR', 1)");
    sql("INSERT INTO TRANSPORTADORA (CODIGO, NOME, CNPJ, ATIVO, EMPRESA) VALUES (1, 'JOSE MOTORISTA', '52998224725', 'S', 1)");
    direitosCTe("S", "S", true);
}

void AmbienteCTe::direitosCTe(const char* incluir, const char* editar, bool pessoas)
{
    direitos("MNCTe", incluir, editar);
    sql("UPDATE OR INSERT INTO TELAS (CODIGO, TELA, NOME, NIVEL) VALUES (901, 'MnPessoas', 'Pessoas', 1) MATCHING (CODIGO)");
    sql("UPDATE OR INSERT INTO PEMISSOES (FKTELA, FKUSUARIO, VISUALIZAR, INCLUIR, EDITAR, EXCLUIR) VALUES (901, 1, 'S', 'S', 'S', 'N') "
        "MATCHING (FKTELA, FKUSUARIO)");
    // Every row the user has for either screen says the same.
    sql("UPDATE PEMISSOES SET INCLUIR = ?, EDITAR = ? WHERE FKUSUARIO = 1 AND FKTELA IN (SELECT CODIGO FROM TELAS WHERE TELA = 'MNCTe')",
        {QString::fromLatin1(incluir), QString::fromLatin1(editar)});
    // Must follow the insert above, which writes 'S' for viewing: with pessoas false, the opposite
    // order would leave the right granted.
    sql("UPDATE PEMISSOES SET VISUALIZAR = ? WHERE FKUSUARIO = 1 AND FKTELA IN (SELECT CODIGO FROM TELAS WHERE TELA = 'MnPessoas')",
        {QString::fromLatin1(pessoas ? "S" : "N")});
}

void AmbienteCTe::preencher(cte::EditorCTe& e)
{
    // Starts a new record before the fields are set. The cities and states chosen below repeat
    // those of the sender and the consignee stored by SetUp.
    e.novo();
    e.definir(QStringLiteral("CFOP"), 5353);
    e.definir(QStringLiteral("FKTRANSPORTADOR"), 1);
    e.definir(QStringLiteral("FK_VEICULO"), QStringLiteral("ABC1D23"));
    e.definir(QStringLiteral("FK_REMETENTE"), 1);
    e.definir(QStringLiteral("FK_DESTINATARIO"), 1);
    e.definir(QStringLiteral("CODMUNINI"), 3550308);
    e.definir(QStringLiteral("UFINI"), QStringLiteral("SP"));
    e.definir(QStringLiteral("CODMUNFIM"), 4106902);
    e.definir(QStringLiteral("UFFIM"), QStringLiteral("PR"));
    // Counted from today, so the delivery date stays in the future whenever the tests run.
    e.definir(QStringLiteral("DATA_ENTREGA"), QDate::currentDate().addDays(3));
    e.definir(QStringLiteral("CST_ICMS"), QStringLiteral("00"));
    // The amounts agree with each other: 12% of 1500.00 is 180.00, and the document row's 2 units
    // at 12500.00 make the cargo value of 25000.00.
    e.definir(QStringLiteral("BASE_ICMS"), QStringLiteral("1500.00"));
    e.definir(QStringLiteral("ALIQUOTA_ICMS"), QStringLiteral("12.00"));
    e.definir(QStringLiteral("VALOR_ICMS"), QStringLiteral("180.00"));
    e.definir(QStringLiteral("VALOR_SERVICO"), QStringLiteral("1500.00"));
    e.definir(QStringLiteral("VALOR_CARGA"), QStringLiteral("25000.00"));
    e.definir(QStringLiteral("QTD"), QStringLiteral("1200.000"));
    e.definir(QStringLiteral("METRAGEM"), QStringLiteral("1"));
    e.definir(QStringLiteral("OBS_FISCO"), QStringLiteral("   "));
    e.novoDocumento({{QStringLiteral("NUMERO"), 4471},
                     {QStringLiteral("DESCRICAO"), QStringLiteral("PECAS AUTOMOTIVAS")},
                     {QStringLiteral("CHAVE"), QStringLiteral("35180834128745000152550010000474281920007498")},
                     {QStringLiteral("QTD"), 2},
                     {QStringLiteral("PRECO"), QStringLiteral("12500.00")}});
}

} // namespace quorel::teste
