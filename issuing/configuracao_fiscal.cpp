#include "issuing/configuracao_fiscal.h"

#include "app/data/dados.h"
#include "base/errors.h"
#include "base/segredo.h"
#include "issuing/registros_nfce.h"

#include <QFileInfo>
#include <QSqlQuery>

namespace quorel::issuing {

namespace {

const QString kSemParametros = QStringLiteral("Configure os parâmetros para emissão do NFe/NFCe!");

bool sim(const Dataset& ds, const char* coluna)
{
    return ds.texto(QString::fromLatin1(coluna)) == QLatin1String("S");
}

// A whole number stored as a number or as text; nullopt when empty or not a whole number.
std::optional<int> inteiro(const Dataset& ds, const char* coluna)
{
    const QVariant v = ds.valor(QString::fromLatin1(coluna));
    if (v.isNull())
        return std::nullopt;
    bool ok = false;
    const int n = v.toString().trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

int inteiro(const Dataset& ds, const char* coluna, int padrao)
{
    return inteiro(ds, coluna).value_or(padrao);
}

// A stored credential: enciphered with the stored-credential cipher. A value that does not
// decipher (typed in clear by an older copy, or damaged) is refused with a message that says
// where to type it again, never used as it stands.
QString decifrar(const Dataset& ds, const char* coluna, const QString& seIlegivel)
{
    const QString cifrado = ds.texto(QString::fromLatin1(coluna)).trimmed();
    if (cifrado.isEmpty())
        return {};
    try {
        return segredo::decifrar(cifrado);
    } catch (const ErroChaveInstalacao&) {
        throw; // says which key and what to copy
    } catch (const Erro&) {
        throw Erro(seIlegivel);
    }
}

template <typename E>
E ordinal(const Dataset& ds, const char* coluna, int maximo, E padrao, const QString& oQue)
{
    const std::optional<int> v = inteiro(ds, coluna);
    if (!v)
        return padrao;
    if (*v < 0 || *v > maximo)
        throw Erro(QStringLiteral("%1 inválida nos parâmetros fiscais: %2.").arg(oQue).arg(*v));
    return static_cast<E>(*v);
}

// The logo only changes when the configured file exists.
void definirLogo(AjustesDANFe& a, const QString& arquivo)
{
    if (!arquivo.trimmed().isEmpty() && QFileInfo(arquivo).isFile())
        a.Logo = arquivo;
}

} // namespace

// The rows a set-up reads: the company's parameters, this terminal's row and the installation's
// texts. Read again only when one of them changed: every committed change of a row gives it a
// new record version (the number of the transaction that wrote it), so the versions of the rows
// read, with their count, the company, the terminal and the attachment, say whether what is held
// is still what the database has.
struct LeituraAjustesFiscais {
    explicit LeituraAjustesFiscais(Conexao& c)
        : cfg(c)
        , term(c)
    {
    }
    QString marca;
    Dataset cfg; // VENDAS_PARAMETROS of the company
    Dataset term; // VENDAS_TERMINAIS of this terminal
    QString sistema;
    QString site;
};

namespace {

QString marcaDosAjustes(TDados& dados, int empresa)
{
    QSqlQuery q = dados.Conexao.executar(
        QStringLiteral("SELECT (SELECT MAX(P.RDB$RECORD_VERSION) || ':' || COUNT(*) FROM VENDAS_PARAMETROS P WHERE P.EMPRESA = ?), "
                       "(SELECT MAX(T.RDB$RECORD_VERSION) || ':' || COUNT(*) FROM VENDAS_TERMINAIS T WHERE T.NOME = ?), "
                       "(SELECT MAX(C.RDB$RECORD_VERSION) || ':' || COUNT(*) FROM CONFIG C), CURRENT_CONNECTION FROM RDB$DATABASE"),
        {empresa, dados.nometerminal});
    if (!q.next())
        return {};
    return QStringList {QString::number(empresa), dados.nometerminal, q.value(0).toString(), q.value(1).toString(),
                        q.value(2).toString(), q.value(3).toString()}
        .join(u'|');
}

// The rows of the set-up, from the component's last read when they did not change since.
const LeituraAjustesFiscais& leituraAjustes(TDados& dados, ComponentesNFe& c)
{
    const int empresa = empresaEmUso(dados);
    const QString marca = marcaDosAjustes(dados, empresa);
    if (c.leituraAjustes && &c.leituraAjustes->cfg.conexao() == &dados.Conexao && c.leituraAjustes->marca == marca)
        return *c.leituraAjustes;
    c.leituraAjustes.reset();
    auto l = std::make_shared<LeituraAjustesFiscais>(dados.Conexao);
    l->cfg.setSql(QStringLiteral("SELECT * FROM VENDAS_PARAMETROS WHERE EMPRESA = :ID"));
    l->cfg.setParametro(QStringLiteral("ID"), empresa);
    l->cfg.abrir();
    l->term.setSql(QStringLiteral("SELECT * FROM VENDAS_TERMINAIS WHERE NOME = :NOME"));
    l->term.setParametro(QStringLiteral("NOME"), dados.nometerminal);
    l->term.abrir();
    l->sistema = textoSistema(dados);
    l->site = textoSite(dados);
    l->marca = marca;
    c.leituraAjustes = l;
    return *l;
}

const Dataset& parametros(const LeituraAjustesFiscais& l)
{
    if (l.cfg.vazio())
        throw Erro(kSemParametros);
    return l.cfg;
}

void configurarDFe(const LeituraAjustesFiscais& l, ComponentesNFe& c, const QString& pModelo);
void configurarImpressao(TDados& dados, const LeituraAjustesFiscais& l, ComponentesNFe& c, const QString& pModelo);

} // namespace

BibliotecasSSL bibliotecasDaPlataforma(int, int, int, int)
{
    // The original platform's libraries do not exist here; each role has one library and every
    // stored choice, "none" included, selects it (a component without one could not sign).
    return {};
}

unsigned milissegundosDoParametro(int valor)
{
    if (valor <= 0)
        return 0;
    return valor > 999 ? unsigned(valor) : unsigned(valor) * 1000u;
}

TVORaPosPaginaCodigo paginaCodigoDoTerminal(const QString& nome)
{
    for (int i = 0; i <= int(TVORaPosPaginaCodigo::pc1252); ++i)
        if (nomePaginaCodigo(TVORaPosPaginaCodigo(i)) == nome)
            return TVORaPosPaginaCodigo(i);
    return TVORaPosPaginaCodigo::pc850;
}

QString textoSistema(TDados& dados)
{
    return QStringLiteral("Quorel - Gestão Comercial | ")
        + dados.Conexao.valor(QStringLiteral("SELECT FIRST 1 FONE1 FROM CONFIG")).toString().trimmed();
}

QString textoSite(TDados& dados)
{
    return dados.Conexao.valor(QStringLiteral("SELECT FIRST 1 SITE FROM CONFIG")).toString().trimmed();
}

void TModelFiscalDFe::ConfiguraDFe(TDados& dados, ComponentesNFe& c, const QString& pModelo)
{
    configurarDFe(leituraAjustes(dados, c), c, pModelo);
}

void TModelFiscalDFe::ConfiguraImpressao(TDados& dados, ComponentesNFe& c, const QString& pModelo)
{
    configurarImpressao(dados, leituraAjustes(dados, c), c, pModelo);
}

void TControllerFiscalDFeNFCe::Configura(TDados& dados, ComponentesNFe& c)
{
    const LeituraAjustesFiscais& l = leituraAjustes(dados, c);
    configurarDFe(l, c, QStringLiteral("65"));
    configurarImpressao(dados, l, c, QStringLiteral("65"));
}

void TControllerFiscalDFeNFe::Configura(TDados& dados, ComponentesNFe& c)
{
    const LeituraAjustesFiscais& l = leituraAjustes(dados, c);
    configurarDFe(l, c, QStringLiteral("55"));
    configurarImpressao(dados, l, c, QStringLiteral("55"));
}

namespace {

void configurarDFe(const LeituraAjustesFiscais& l, ComponentesNFe& c, const QString& pModelo)
{
    const Dataset& cfg = parametros(l);
    const bool nfce = pModelo == QLatin1String("65");
    const bool nfe = pModelo == QLatin1String("55");

    // Everything that can be refused is read first, so a refused set-up changes nothing.
    const TpcnVersaoDF versao = ordinal(cfg, "VERSAONFE", 3, TpcnVersaoDF::ve400, QStringLiteral("Versão do layout da NF-e"));
    const TpcnVersaoQrCode versaoQR
        = ordinal(cfg, "VERSAOQRCODE", 2, TpcnVersaoQrCode::veqr200, QStringLiteral("Versão do QR-Code"));
    const TSSLType tipoSSL = ordinal(cfg, "SSL_TIPO", int(LT_SSHv2), LT_TLSv1_2, QStringLiteral("Versão do SSL"));
    const QString senha = decifrar(cfg, "SENHACERTIFICADO",
                                   QStringLiteral("A senha do certificado gravada nos parâmetros fiscais não pôde ser "
                                                  "lida. Informe-a novamente na configuração da empresa."));
    const QString csc = nfce ? decifrar(cfg, "TOKEN",
                                        QStringLiteral("O CSC (token) gravado nos parâmetros fiscais não pôde ser lido. "
                                                       "Informe-o novamente na configuração da empresa."))
                             : QString();
    const QString senhaProxy = decifrar(cfg, "PROXY_SENHA",
                                        QStringLiteral("A senha do proxy gravada nos parâmetros fiscais não pôde ser "
                                                       "lida. Informe-a novamente na configuração da empresa."));

    TConfiguracoesNFe& conf = c.VORaNFe.Configuracoes();
    TGeralConfNFe& geral = conf.Geral();
    geral.CamposFatObrigatorios = false;
    geral.ExibirErroSchema = true;
    geral.setFormatoAlerta(cfg.texto(QStringLiteral("FORMATOALERTA")));
    geral.FormaEmissao = TpcnTipoEmissao::teNormal;
    geral.VersaoDF = versao;
    geral.setModeloDF(TpcnModeloDF::moNFe);
    if (nfce) {
        geral.setModeloDF(TpcnModeloDF::moNFCe);
        geral.VersaoQRCode = versaoQR;
        geral.setIdCSC(cfg.texto(QStringLiteral("IDTOKEN")));
        geral.setCSC(csc);
    }

    // The library preset first, then the three explicit choices, which override what it implies.
    const BibliotecasSSL b = bibliotecasDaPlataforma(inteiro(cfg, "TIPO_EMISSAO", 0), inteiro(cfg, "CRYPTLIB", 0),
                                                     inteiro(cfg, "HTTPLIB", 0), inteiro(cfg, "XMLSIGN", 0));
    geral.Salvar = false;
    geral.setSSLLib(b.lib);
    geral.setSSLCryptLib(b.cripto);
    geral.setSSLHttpLib(b.http);
    geral.setSSLXmlSignLib(b.xml);
    geral.Salvar = true;
    conf.WebServices().setSSLType(tipoSSL);
    // The authorities' chain the tax authority's HTTPS is checked against (ICP-Brasil), when the
    // shop names a file; without one the system's store, which does not hold those roots.
    if (cfg.temCampo(QStringLiteral("ARQUIVO_CA")))
        c.VORaNFe.SSL().ArquivoCertificadosCA = cfg.texto(QStringLiteral("ARQUIVO_CA")).trimmed();

    // Certificate: earlier settings are not cleared.
    TCertificadosConf& cert = conf.Certificados();
    if (!senha.isEmpty())
        cert.setSenha(senha.toUtf8());
    const QByteArray pfx = cfg.valor(QStringLiteral("CERTFICADO_DADOS_PFX")).toByteArray();
    if (!pfx.isEmpty() && !senha.isEmpty()) {
        cert.setDadosPFX(pfx);
    } else {
        // The sources are alternatives here (each one clears the others): a certificate file
        // comes before the serial number of the original platform's certificate store, which
        // this platform does not have, so a row holding both keeps using its file.
        const QString arquivo = cfg.texto(QStringLiteral("CAMINHO_CERTIFICADO")).trimmed();
        const QString serie = cfg.texto(QStringLiteral("NUMEROSERIECERTFICADO")).trimmed();
        if (!arquivo.isEmpty()) {
            // The component keeps the certificate it loaded while the name stays the same: a
            // file replaced under that name (a renewed certificate) is handed over again.
            const QFileInfo f(arquivo);
            const QString entregue = arquivo + u'|' + QString::number(f.lastModified().toMSecsSinceEpoch()) + u'|'
                + QString::number(f.size());
            if (!c.arquivoCertificadoEntregue.isEmpty() && c.arquivoCertificadoEntregue != entregue && cert.ArquivoPFX() == arquivo)
                cert.setArquivoPFX(QString());
            cert.setArquivoPFX(arquivo);
            c.arquivoCertificadoEntregue = entregue;
        } else if (!serie.isEmpty())
            cert.setNumeroSerie(serie);
    }

    TWebServicesConf& ws = conf.WebServices();
    const QString uf = cfg.texto(QStringLiteral("UF")).trimmed();
    ws.setUF(uf);
    // Production only when the row says 0: an empty or unknown value never sends for real.
    ws.Ambiente = inteiro(cfg, "AMBIENTE") == 0 ? TpcnTipoAmbiente::taProducao : TpcnTipoAmbiente::taHomologacao;
    ws.Visualizar = sim(cfg, "VISUALIZAR");
    ws.Salvar = sim(cfg, "SALVARSOAP");
    ws.AjustaAguardaConsultaRet = sim(cfg, "AJUSTARAUTO");
    // An empty column keeps the component's own value.
    if (const auto v = inteiro(cfg, "AGUARDAR"))
        ws.AguardarConsultaRet = milissegundosDoParametro(*v);
    if (const auto v = inteiro(cfg, "TENTATIVAS"))
        ws.setTentativas(*v);
    if (const auto v = inteiro(cfg, "INTERVALO"))
        ws.setIntervaloTentativas(milissegundosDoParametro(*v));
    ws.setProxyHost(cfg.texto(QStringLiteral("PROXY_HOST")));
    ws.setProxyPort(cfg.texto(QStringLiteral("PROXY_PORTA")));
    ws.setProxyUser(cfg.texto(QStringLiteral("PROXY_USUARIO")));
    ws.setProxyPass(senhaProxy);

    // Ceará's services are reached through the MF-e integrator.
    if (uf == QLatin1String("CE")) {
        c.VORaIntegrador1.setTimeout(30);
        c.VORaNFe.setIntegrador(&c.VORaIntegrador1);
    } else {
        c.VORaNFe.setIntegrador(nullptr);
    }

    TArquivosConfNFe& arq = conf.Arquivos();
    arq.Salvar = false;
    arq.setSepararPorMes(true);
    arq.AdicionarLiteral = sim(cfg, "LITERAL");
    arq.EmissaoPathNFe = true;
    arq.SalvarEvento = true;
    arq.SepararPorCNPJ = true;
    arq.SepararPorModelo = false;
    if (nfce || nfe) {
        // Folder columns: {PathSalvar, PathSchemas, PathNFe, PathInu, PathEvento}. Each model
        // writes into its own tree: the columns with the suffix hold the NF-e's folders
        // (Fiscal/DFe/NFe/...), the plain ones the NFC-e's (Fiscal/DFe/NFCe/...). Files written
        // before by the crossed reading stay where they are: the documents are read back from
        // the database, never from these folders.
        static const char* const kNFCe[] = {"PATHSALVAR", "PATHSCHEMAS", "PATHNFE", "PATHINUTI", "PATHEVENTO"};
        static const char* const kNFe[] = {"PATHSALVARNFE", "PATHSCHEMAS_NFE", "PATHENVIADA_NFE", "PATHINUTI_NFE",
                                           "PATHEVENTO_NFE"};
        const char* const* col = nfce ? kNFCe : kNFe;
        const auto pasta = [&](int i) { return cfg.texto(QString::fromLatin1(col[i])); };
        arq.setPathSalvar(pasta(0));
        arq.setPathSchemas(pasta(1));
        arq.PathNFe = pasta(2);
        arq.PathInu = pasta(3);
        arq.PathEvento = pasta(4);
    }
}

void configurarImpressao(TDados& dados, const LeituraAjustesFiscais& l, ComponentesNFe& c, const QString& pModelo)
{
    const Dataset& cfg = parametros(l);
    const Dataset& term = l.term;

    const QString logomarca = cfg.texto(QStringLiteral("LOGOMARCA")).trimmed();
    const QString& sistema = l.sistema;
    const QString& site = l.site;
    const bool nfce = pModelo == QLatin1String("65");
    if (nfce && term.vazio())
        throw Erro(QStringLiteral("Terminal \"%1\" não cadastrado. Cadastre-o nas configurações do terminal.")
                       .arg(dados.nometerminal));
    const bool a4 = !term.vazio() && term.texto(QStringLiteral("TIPOIMPRESSORA")).trimmed() == QLatin1String("1");

    QualDANFe escolhido;
    if (nfce && a4) {
        escolhido = QualDANFe::NFCeA4;
        AjustesDANFe& a = c.VORaNFeDANFCeFortesA41;
        a.PathPDF = cfg.texto(QStringLiteral("PATHPDF"));
        definirLogo(a, logomarca);
    } else if (nfce) {
        escolhido = QualDANFe::NFCeBobina;
        TVORaPosPrinter& pos = c.VORaPosPrinter1;
        AjustesDANFe& a = c.VORaNFeDANFeESCPOS1;
        pos.Desativar();
        c.DANFE = escolhido;
        a.PathPDF = cfg.texto(QStringLiteral("PATHPDF"));

        pos.setModelo(modeloPorMarca(term.texto(QStringLiteral("MODELO"))));
        pos.setPorta(term.texto(QStringLiteral("PORTA")).toLower());
        pos.Device().SetBaud(inteiro(term, "VELOCIDADE", 0));
        pos.PaginaDeCodigo = paginaCodigoDoTerminal(term.texto(QStringLiteral("PAGINA_CODIGO")).trimmed());
        pos.EspacoEntreLinhas = std::uint8_t(qBound(0, inteiro(term, "ESPACO_ENTRE_LINHAS", 0), 255));
        pos.LinhasEntreCupons = inteiro(term, "LINHAS_ENTRE_CUPOM", 0);

        a.LarguraBobina = inteiro(term, "LARGURA_BOBINA", a.LarguraBobina);
        a.MargemDireita = term.real(QStringLiteral("MARGEM_DIREITA"));
        a.MargemEsquerda = term.real(QStringLiteral("MARGEM_ESQUERDA"));
        a.MargemInferior = term.real(QStringLiteral("MARGEM_INFERIOR"));
        a.MargemSuperior = term.real(QStringLiteral("MARGEM_SUPERIOR"));
        a.Sistema = sistema;
        a.Site = site;

        // The logo the printer keeps in its memory is printed now, just before the receipt; the
        // receipt layout then prints none of its own.
        const std::optional<int> l1 = inteiro(term, "L1"), l2 = inteiro(term, "L2"), l3 = inteiro(term, "L3"),
                                 l4 = inteiro(term, "L4");
        pos.ImprimirLogo(qBound(0, l1.value_or(0), 255), qBound(0, l2.value_or(0), 255),
                         qBound(0, l3.value_or(0), 255), qBound(0, l4.value_or(0), 255));
        pos.ConfigLogo.IgnorarLogo = true;
        pos.ColunasFonteNormal = inteiro(term, "COLUNAS", 42);
        pos.ConfigLogo.KeyCode1 = std::uint8_t(qBound(0, l1.value_or(32), 255));
        pos.ConfigLogo.KeyCode2 = std::uint8_t(qBound(0, l2.value_or(32), 255));
        pos.ConfigLogo.FatorX = std::uint8_t(qBound(0, l3.value_or(1), 255));
        pos.ConfigLogo.FatorY = std::uint8_t(qBound(0, l4.value_or(1), 255));

        a.ViaConsumidor = true;
        a.ImprimeQRCodeLateral = sim(term, "QRCODE_LATERAL");
        definirLogo(a, logomarca);
        pos.Ativar();
    } else {
        escolhido = QualDANFe::DANFeA4;
        AjustesDANFe& a = c.VORaNFeDANFeRL1;
        a.PathPDF = cfg.texto(QStringLiteral("PATHPDF_NFE"));
        definirLogo(a, logomarca);
    }
    c.DANFE = escolhido;
    c.VORaNFeDANFeRL1.Sistema = sistema;
    c.VORaNFeDANFeRL1.Site = site;
    c.avisarDANFe(escolhido);
    if (escolhido != QualDANFe::DANFeA4)
        c.avisarDANFe(QualDANFe::DANFeA4);
}

} // namespace

} // namespace quorel::issuing
