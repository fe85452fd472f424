// The base fiscal-document component: the service table the program carries (checked against
// the published addresses), lookups with "Usar" redirections and versions, the errors of the
// lookup, schema lookup by version, saving files, e-mail and the log hook.
#include "apoio_componente.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QXmlStreamReader>

using namespace quorel;
using namespace quorel::teste;

namespace {

// {authoriser sigla -> {"P"/"H" -> {element name -> address}}} of a published address list.
using Enderecos = QMap<QString, QMap<QString, QMap<QString, QString>>>;

// Reads one published list into the map. An unopened file gives an empty map rather than a
// failure, so the caller has to check for that.
Enderecos lerPublicados(const QString& arquivo)
{
    Enderecos r;
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) return r;
    QXmlStreamReader x(&f);
    // Both values outlive the loop pass that sets them: an address is filed under the last sigla
    // and the last environment element read before it. The order of elements in the file therefore
    // matters.
    QString sigla, amb;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement()) continue;
        // Names keep the file's own spelling and become map keys, so later lookups must match
        // their case exactly. WS and UF are passed over without reading their text, because
        // readElementText() raises an error on an element with children, and that error would end
        // the loop early.
        const QString n = x.name().toString();
        if (n == u"sigla")
            sigla = x.readElementText().trimmed();
        else if (n == u"homologacao")
            amb = QStringLiteral("H");
        else if (n == u"producao")
            amb = QStringLiteral("P");
        else if (n != u"WS" && n != u"UF")
            r[sigla][amb][n] = x.readElementText().trimmed();
    }
    return r;
}

// Makes the given text the service table of the component: the lines go into Params first, and
// LerParamsIni then loads them. Calling it in the other order would load the previous Params.
void escreverTabela(RAVOrIVi& c, const QString& texto)
{
    c.Configuracoes().WebServices().Params = texto.split(u'\n');
    c.LerParamsIni(false);
}

} // namespace

// Googletest builds a new fixture for each test, so tables, paths and hooks set on comp in one
// test never reach the next. The component is already constructed when homeTeste() runs in SetUp.
class Servicos : public ::testing::Test {
protected:
    void SetUp() override { homeTeste(); }
    ComponenteTeste comp;
};

// Walks from state to authoriser (autorizadores.json) to published address, and expects the
// component to reach the same address from the state alone. This covers the table's redirections
// as well as its addresses.
TEST_F(Servicos, TabelaEmbutidaLevaAosEnderecosPublicados)
{
    const Enderecos m55 = lerPublicados(compartilhado(QStringLiteral("fixtures/sefaz/wsnfe_4.00_mod55.xml")));
    const Enderecos m65 = lerPublicados(compartilhado(QStringLiteral("fixtures/sefaz/wsnfe_4.00_mod65.xml")));
    QFile j(compartilhado(QStringLiteral("fixtures/sefaz/autorizadores.json")));
    ASSERT_TRUE(j.open(QIODevice::ReadOnly));
    const QJsonObject aut = QJsonDocument::fromJson(j.readAll()).object();
    // Without this check an unreadable list would look like a list with no addresses, and the
    // comparisons below would be skipped one by one.
    ASSERT_FALSE(m55.isEmpty());

    int conferidos = 0;
    for (const auto& [modelo, publicados] : {std::pair {QStringLiteral("55"), m55}, std::pair {QStringLiteral("65"), m65}}) {
        const QJsonObject porUF = aut.value(modelo).toObject();
        for (auto it = porUF.begin(); it != porUF.end(); ++it) {
            // Only two-letter keys are states; AN has two letters too but is the national
            // environment, which is checked separately below.
            if (it.key().size() != 2 || it.key() == u"AN") continue;
            for (const auto amb : {TpcnTipoAmbiente::taProducao, TpcnTipoAmbiente::taHomologacao}) {
                const QString letra = amb == TpcnTipoAmbiente::taProducao ? QStringLiteral("P") : QStringLiteral("H");
                // The map is const here, so an unknown authoriser, environment or element yields
                // an empty string and inserts nothing. Such a combination is skipped on the next
                // line and not counted.
                const QString esperado = publicados[it.value().toString()][letra][QStringLiteral("NfeStatusServico")];
                if (esperado.isEmpty()) continue;
                // Set again on each pass, because the lookup takes the version by reference and
                // writes back the one it found.
                double versao = 4.00;
                QString url, servico, acao;
                comp.LerServicoDeParams(modelo == u"55" ? QStringLiteral("NFe") : QStringLiteral("NFCe"), it.key(), amb,
                                        QStringLiteral("NFeStatusServico"), versao, url, servico, acao);
                EXPECT_EQ(url, esperado) << qPrintable(modelo + it.key() + letra);
                EXPECT_EQ(servico, u"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4");
                EXPECT_EQ(acao, u"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4/nfeStatusServicoNF");
                EXPECT_DOUBLE_EQ(versao, 4.00);
                ++conferidos;
            }
        }
    }
    // With 27 states, two models and two environments the full count is 108, so more than seven
    // skipped combinations fail the test. It also catches a JSON file that did not parse, which
    // would leave nothing to compare.
    EXPECT_GT(conferidos, 100); // every state of both models in both environments

    // The national environment answers events and distribution; NFC-e states carry QR-code keys.
    double v = 1.01;
    QString url;
    comp.LerServicoDeParams(QStringLiteral("NFe"), QStringLiteral("AN"), TpcnTipoAmbiente::taProducao,
                            QStringLiteral("NFeDistribuicaoDFe"), v, url);
    EXPECT_EQ(url, m55[QStringLiteral("AN")][QStringLiteral("P")][QStringLiteral("NfeDistribuicaoDFe")]);
    // The QR-code addresses are read straight from the table under keys without a version, not
    // through the lookup, so the table is loaded explicitly first.
    comp.LerParamsIni();
    EXPECT_FALSE(comp.ServicosIni().ReadString(QStringLiteral("NFCe_CE_P"), QStringLiteral("URL-QRCode"), {}).isEmpty());
    EXPECT_FALSE(comp.ServicosIni().ReadString(QStringLiteral("NFCe_CE_P"), QStringLiteral("URL-ConsultaNFCe"), {}).isEmpty());
}

TEST_F(Servicos, ChaveDiretaRedirecionamentoEVersoes)
{
    // SP holds its own address, while its WSDL and SoapAction entries name the sections WS and SA,
    // where the namespace and the action stand under the same versioned key. CE holds nothing but
    // a redirection to SVRS.
    escreverTabela(comp, QStringLiteral("[NFe_SP_P]\nWSDL=WS\nSoapAction=SA\nNFeAutorizacao_4.00=https://sp/aut\n"
                                        "[NFe_CE_P]\nUsar=NFe_SVRS_P\n"
                                        "[NFe_SVRS_P]\nNFeAutorizacao_4.00=https://svrs/aut\nnfeconsultacadastro_2.0=https://svrs/cad\n"
                                        "NfeRecepcao_3.10=https://svrs/rec310\nNfeRecepcao_4.00=https://svrs/rec400\nSemVersao=https://svrs/bare\n"
                                        "[WS]\nNFeAutorizacao_4.00=urn:ns\n[SA]\nNFeAutorizacao_4.00=urn:ns/acao\n"));
    double v = 4.00;
    QString url, servico, acao;
    comp.LerServicoDeParams(QStringLiteral("NFe"), QStringLiteral("SP"), TpcnTipoAmbiente::taProducao,
                            QStringLiteral("NFeAutorizacao"), v, url, servico, acao);
    EXPECT_EQ(url, u"https://sp/aut");
    EXPECT_EQ(servico, u"urn:ns");
    EXPECT_EQ(acao, u"urn:ns/acao");
    EXPECT_DOUBLE_EQ(v, 4.00);

    // Each row gives the version asked for (pedida) and the version expected back (versao). For
    // NfeRecepcao at 3.50 the table offers 3.10 and 4.00; 4.00 is above the request, so 3.10 is
    // taken and reported.
    const struct {
        const char* uf;
        const char* servico;
        double pedida;
        const char* url;
        double versao;
    } casos[] = {
        {"CE", "NFeAutorizacao", 4.00, "https://svrs/aut", 4.00}, // through "Usar"
        {"CE", "NfeRecepcao", 3.50, "https://svrs/rec310", 3.10}, // the highest not above
        {"CE", "NfeConsultaCadastro", 2.00, "https://svrs/cad", 2.00}, // "2.0" read as a number, case ignored
        {"CE", "SemVersao", 1.00, "https://svrs/bare", 1.00}, // bare key, requested version kept
    };
    for (const auto& k : casos) {
        // A copy, since the row is const and the lookup overwrites the version it receives.
        double versao = k.pedida;
        QString u;
        comp.LerServicoDeParams(QStringLiteral("NFe"), QLatin1StringView(k.uf), TpcnTipoAmbiente::taProducao,
                                QLatin1StringView(k.servico), versao, u);
        EXPECT_EQ(u, QLatin1StringView(k.url)) << k.servico;
        EXPECT_DOUBLE_EQ(versao, k.versao) << k.servico;
    }
    // The two short forms must agree with the full lookup: one returns only the version, the other
    // only the address. Here 3.50 falls back to 3.10, and 4.00 matches its own key exactly.
    EXPECT_DOUBLE_EQ(comp.LerVersaoDeParams(QStringLiteral("NFe"), QStringLiteral("CE"), TpcnTipoAmbiente::taProducao,
                                            QStringLiteral("NfeRecepcao"), 3.50),
                     3.10);
    EXPECT_EQ(comp.LerURLDeParams(QStringLiteral("NFe"), QStringLiteral("CE"), TpcnTipoAmbiente::taProducao,
                                  QStringLiteral("NfeRecepcao"), 4.00),
              u"https://svrs/rec400");
}

TEST_F(Servicos, ErrosDaBusca)
{
    // A and B redirect to each other, C points to a section that does not exist, and D lists only
    // version 3.10.
    escreverTabela(comp, QStringLiteral("[NFe_A_P]\nUsar=NFe_B_P\n[NFe_B_P]\nUsar=NFe_A_P\n"
                                        "[NFe_C_P]\nUsar=NFe_Z_P\n[NFe_D_P]\nNfeRecepcao_3.10=https://d\n"));
    // Returns the text of the error raised by the lookup. The version is taken by value, so what
    // the lookup writes to it stays inside the call.
    auto buscar = [&](const QString& uf, const QString& servico, double versao = 4.00, const QString& modelo = QStringLiteral("NFe")) {
        return mensagemDe([&] {
            QString url;
            comp.LerServicoDeParams(modelo, uf, TpcnTipoAmbiente::taProducao, servico, versao, url);
        });
    };
    // The section named is the one reached for the second time: A leads to B, B leads back to A.
    EXPECT_EQ(buscar(QStringLiteral("A"), QStringLiteral("X")),
              u"Redirecionamento circular detectado: Sessão \"NFe_A_P\" no arquivo \"VORaNFeServicos\"");
    // The message names the missing target Z, not section C that pointed to it.
    EXPECT_EQ(buscar(QStringLiteral("C"), QStringLiteral("X")),
              u"Sessão \"NFe_Z_P\", não encontrada no arquivo \"VORaNFeServicos\"");
    // Below every listed version and no bare key: the chain ends without an address.
    EXPECT_EQ(buscar(QStringLiteral("D"), QStringLiteral("NfeRecepcao"), 2.00),
              u"URL para o serviço \"NfeRecepcao\" não encontrada na sessão \"NFe_D_P\" no arquivo \"VORaNFeServicos\"");
    EXPECT_EQ(buscar(QString(), QStringLiteral("X")), u"UF não pode ser vazia");
    // This table has no SP section either, so the expected text also shows that an empty model is
    // reported before any section is looked for.
    EXPECT_EQ(buscar(QStringLiteral("SP"), QStringLiteral("X"), 4.00, QString()), u"ModeloDFe não pode ser vazio");
}

TEST_F(Servicos, ArquivoAoLadoDoProgramaSubstituiATabela)
{
    QTemporaryDir dir;
    const QString arq = dir.filePath(QStringLiteral("VORaNFeServicos.ini"));
    QFile f(arq);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[NFe_SP_P]\r\nNFeStatusServico_4.00=https://minha.loja/status\r\n");
    // Closed before the lookup so that the buffered text is on disk when the component reads it.
    f.close();
    comp.Configuracoes().Arquivos().setIniServicos(arq);
    EXPECT_EQ(comp.LerURLDeParams(QStringLiteral("NFe"), QStringLiteral("SP"), TpcnTipoAmbiente::taProducao,
                                  QStringLiteral("NFeStatusServico"), 4.00),
              u"https://minha.loja/status");
    // Replaced as a whole: what the file lacks is not taken from the built-in table.
    EXPECT_EQ(mensagemDe([&] {
                  comp.LerURLDeParams(QStringLiteral("NFe"), QStringLiteral("MG"), TpcnTipoAmbiente::taProducao,
                                      QStringLiteral("NFeStatusServico"), 4.00);
              }),
              u"Sessão \"NFe_MG_P\", não encontrada no arquivo \"VORaNFeServicos\"");
}

TEST_F(Servicos, VersaoDoSchemaPrevaleceNaBusca)
{
    QTemporaryDir dir;
    // The files stay empty because only their names count here: prefix, then version. The
    // consStatServ file shares the folder but must not be picked for "nfe".
    for (const char* n : {"nfe_v3.10.xsd", "nfe_v4.00.xsd", "consStatServ_v4.00.xsd"}) {
        QFile f(dir.filePath(QLatin1StringView(n)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    comp.Configuracoes().Arquivos().setPathSchemas(dir.path());
    const QString pasta = dir.path() + u'/';
    // The search follows the same rule as the table, the highest version not above the request. At
    // 3.00 both nfe files are too new, so the path comes back empty and the version becomes 0.
    const struct {
        double pedida;
        const char* arquivo;
        double versao;
    } casos[] = {{4.00, "nfe_v4.00.xsd", 4.00}, {3.50, "nfe_v3.10.xsd", 3.10}, {3.00, "", 0}};
    for (const auto& k : casos) {
        double v = k.pedida;
        const QString r = comp.AchaArquivoSchema(QStringLiteral("nfe"), v);
        // An empty expected name stands for "nothing found" and is compared with an empty string
        // instead of the bare folder path.
        EXPECT_EQ(r, *k.arquivo ? pasta + QLatin1StringView(k.arquivo) : QString()) << k.pedida;
        EXPECT_DOUBLE_EQ(v, k.versao);
    }
    double zero = 0;
    EXPECT_EQ(comp.AchaArquivoSchema(QString(), zero), u"");

    // The service's version follows the schema file found (3.10), not the table key (3.00).
    escreverTabela(comp, QStringLiteral("[NFe_SP_P]\nNfeRecepcao_3.00=https://x\nNfeRecepcao_4.00=https://y\n"));
    // Setting NomeSchema brings the schema folder into the lookup. By the table alone, 3.50 would
    // fall to the 3.00 key; with the schema it becomes 3.10, a version the table does not list.
    comp.NomeSchema = QStringLiteral("nfe");
    EXPECT_DOUBLE_EQ(comp.LerVersaoDeParams(QStringLiteral("NFe"), QStringLiteral("SP"), TpcnTipoAmbiente::taProducao,
                                            QStringLiteral("NfeRecepcao"), 3.50),
                     3.10);

    QTemporaryDir vazia;
    // A folder without schema files raises an error, unlike a folder whose versions are all too
    // new, which gives an empty result. The message shows the path with a slash added at the end.
    comp.Configuracoes().Arquivos().setPathSchemas(vazia.path());
    double v = 4.00;
    EXPECT_EQ(mensagemDe([&] { comp.AchaArquivoSchema(QStringLiteral("nfe"), v); }),
              u"Nenhum arquivo de Schema encontrado na pasta: \r\n" + vazia.path() + u'/');
}

TEST_F(Servicos, GravarArquivos)
{
    QTemporaryDir dir;
    comp.Configuracoes().Arquivos().setPathSalvar(dir.path());
    const QString decl = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

    // A bare name is saved under PathSalvar. The text gains the XML declaration it lacks, the
    // "<->" marks are removed, and the accented letters are written as UTF-8.
    ASSERT_TRUE(comp.Gravar(QStringLiteral("a.xml"), QStringLiteral("<a>ção<-><-></a>")));
    EXPECT_EQ(lerArquivo(dir.filePath(QStringLiteral("a.xml"))), (decl + u"<a>ção</a>").toUtf8());

    // Text that already has a declaration is written unchanged, even with the encoding in lower
    // case. The full path is used as given, and its missing folders are created.
    const QString declarado = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><b/>");
    const QString sub = dir.filePath(QStringLiteral("sub/pasta/b.xml"));
    ASSERT_TRUE(comp.Gravar(sub, declarado));
    EXPECT_EQ(lerArquivo(sub), declarado.toUtf8());

    // A folder passed as third argument takes the place of PathSalvar and is created when absent.
    ASSERT_TRUE(comp.Gravar(QStringLiteral("c.xml"), QStringLiteral("<c/>"), dir.filePath(QStringLiteral("outra"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("outra/c.xml"))));

    // A path ending in a slash has no file name left after the folder part, which is the error
    // expected here.
    EXPECT_EQ(mensagemDe([&] { comp.Gravar(dir.path() + u'/', QStringLiteral("<x/>")); }),
              u"Erro ao salvar.\r\nNome de arquivo não informado");
    LogCapturado log;
    // With tratar set the hook reports the error as handled, so the same call returns false
    // instead of throwing.
    log.tratar = true;
    log.ligar(comp);
    EXPECT_FALSE(comp.Gravar(dir.path() + u'/', QStringLiteral("<x/>")));
    // An ASSERT, because first() on an empty list is not allowed.
    ASSERT_EQ(log.linhas.size(), 1);
    EXPECT_EQ(log.linhas.first(), u"ERRO: Erro ao salvar.\r\nNome de arquivo não informado");
}

// The hook receives the message in both cases; its answer only decides whether the exception is
// still thrown. That is why the list at the end holds both lines.
TEST_F(Servicos, GerarExceptionComGanchoDeLog)
{
    LogCapturado log;
    log.ligar(comp);
    EXPECT_EQ(mensagemDe([&] { comp.GerarException(QStringLiteral("Falhou")); }), u"Falhou");
    log.tratar = true;
    EXPECT_NO_THROW(comp.GerarException(QStringLiteral("Silenciado")));
    EXPECT_EQ(log.linhas, (QStringList {QStringLiteral("ERRO: Falhou"), QStringLiteral("ERRO: Silenciado")}));
}

namespace {
// Records each call as a line of text in the order it arrives, so one list comparison checks
// contents and sequence together. setBody adds two lines, the HTML and the plain text.
struct MailFalso : TDFeMail {
    QStringList eventos;
    void Clear() override { eventos << QStringLiteral("clear"); }
    void AddAddress(const QString& e) override { eventos << u"para:" + e; }
    void AddCC(const QString& e) override { eventos << u"cc:" + e; }
    void AddBCC(const QString& e) override { eventos << u"bcc:" + e; }
    void AddReplyTo(const QString& e) override { eventos << u"responder:" + e; }
    void setSubject(const QString& a) override { eventos << u"assunto:" + a; }
    void setBody(const QString& h, const QString& p) override { eventos << u"html:" + h << u"texto:" + p; }
    void ClearAttachments() override { eventos << QStringLiteral("sem anexos"); }
    void AddAttachment(const QByteArray& c, const QString& n) override { eventos << u"anexo:" + n + u'=' + QString::fromUtf8(c); }
    void AddAttachmentFile(const QString& a) override { eventos << u"arquivo:" + a; }
    void Send() override { eventos << QStringLiteral("enviar"); }
};
} // namespace

TEST_F(Servicos, EnviarEmail)
{
    EXPECT_EQ(mensagemDe([&] { comp.EnviarEmail(QStringLiteral("a@b"), QStringLiteral("NF-e")); }),
              u"Componente VORaMail não associado");
    {
        // Lives only inside this block, so that its destruction can be observed through MAIL()
        // afterwards.
        MailFalso mail;
        comp.setMAIL(&mail);
        const QStringList msg {QStringLiteral("<b>Olá</b>")}, cc {QStringLiteral("c@d")}, anexos {QStringLiteral("/tmp/d.pdf")};
        const QByteArray xml("<nfe/>");
        comp.EnviarEmail(QStringLiteral("a@b"), QStringLiteral("NF-e"), &msg, &cc, &anexos, &xml, QStringLiteral("n.xml"));
        // The plain text "Olá" is derived from the HTML message by dropping the tags. Old
        // attachments are cleared before new ones are added, the XML goes in ahead of the file
        // from disk, and the copy address follows just before sending.
        EXPECT_EQ(mail.eventos, (QStringList {QStringLiteral("clear"), QStringLiteral("para:a@b"), QStringLiteral("assunto:NF-e"), QStringLiteral("html:<b>Olá</b>"), QStringLiteral("texto:Olá"), QStringLiteral("sem anexos"), QStringLiteral("anexo:n.xml=<nfe/>"), QStringLiteral("arquivo:/tmp/d.pdf"), QStringLiteral("cc:c@d"), QStringLiteral("enviar")}));
    }
    // The mail component went away first: the component no longer points at it.
    EXPECT_EQ(comp.MAIL(), nullptr);
}

TEST_F(Servicos, HoraAtualNoFusoConfigurado)
{
    // A reference, so the changes made below reach the component's own settings.
    TTimeZoneConf& tz = comp.Configuracoes().WebServices().TimeZoneConf;
    const QDateTime antes = QDateTime::currentDateTime();
    // One second of tolerance covers the clock ticking between the two readings.
    EXPECT_LE(qAbs(antes.secsTo(DataHoraTimeZoneModoDeteccao(comp))), 1); // the computer's own time

    tz.setModoDeteccao(tzManual);
    tz.setTimeZoneStr(QStringLiteral("-05:00"));
    const QDateTime utc = QDateTime::currentDateTimeUtc();
    const QDateTime r = DataHoraTimeZoneModoDeteccao(comp);
    // Rebuilt from date and time alone, which makes it a local-time value showing the shifted
    // clock: 12:00 UTC becomes 07:00. Comparing with the shifted UTC value itself would go wrong,
    // as secsTo() converts both sides to UTC and would count the computer's own offset.
    const QDateTime esperado(utc.addSecs(-5 * 3600).date(), utc.addSecs(-5 * 3600).time());
    EXPECT_LE(qAbs(esperado.secsTo(r)), 1) << qPrintable(r.toString(Qt::ISODate));
}
