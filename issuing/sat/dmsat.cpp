/*
 * Drives the SAT or MF-e fiscal device of a terminal: it sets up the device component, its two
 * receipts, the receipt printer and the integrator client, and sends card payment messages. The
 * constructor gives everything fixed defaults, and ConfiguraSAT then replaces many of them from
 * the database rows of the company in use and of the terminal, ending with the choice of receipt.
 * Configuring does not start the device, and may even stop it, so Inicializar has to come
 * afterwards. Both kinds of payment message go through enviarVFPe, which picks the route from the
 * configured model. Failures reach the caller as exceptions.
 */
#include "issuing/sat/dmsat.h"

#include "app/data/configuracao_padrao.h"
#include "app/data/dados.h"
#include "base/currency.h"
#include "base/errors.h"
#include "base/segredo.h"
#include "base/home.h"
#include "db/dataset.h"
#include "fiscal/core/xml/leitor.h"
#include "issuing/configuracao_fiscal.h"
#include "issuing/registros_nfce.h"
#include "fiscal/sat/sat_mfe.h"
#include "fiscal/sat/vfpe.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QUuid>

namespace quorel::issuing {

namespace {

const QString kSemParametros = QStringLiteral("Módulo DF-e ainda não foi configurado, impossível continuar!");

// Returns the path exactly as it came in, so the trailing slash the callers supply is still there
// for the next folder or file name to be appended.
QString pastaCriada(const QString& pasta)
{
    // A folder that cannot be created is noticed by whatever writes into it.
    QDir().mkpath(pasta);
    return pasta;
}

// Keeps "no usable number" apart from zero, so that a caller's default replaces only the former.
// With COLUNAS, an empty or non-numeric text gives nullopt and the caller's 42, "48" gives 48, and
// "0" stays 0.
std::optional<int> inteiro(const Dataset& ds, const char* coluna)
{
    bool ok = false;
    const int n = ds.texto(QString::fromLatin1(coluna)).trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

} // namespace

TDMSat::TDMSat(TDados& dados)
    : m_dados(dados)
{
    {
        sat::TVORaSAT& s = VORaSAT1;
        s.setNomeDLL(QStringLiteral("SAT.DLL"));
        s.ValidarNumeroSessaoResposta = true;
        s.NumeroTentativasValidarSessao = 3;
        sat::TVORaSATConfig& c = s.Config();
        c.infCFe_versaoDadosEnt = 0.05;
        c.ide_numeroCaixa = 0;
        // Issuing starts out in the test environment; only ConfiguraSAT, after reading AMBIENTE,
        // can move the component to production.
        c.ide_tpAmb = TpcnTipoAmbiente::taHomologacao;
        c.emit_cRegTrib = TpcnRegTrib::RTSimplesNacional;
        c.emit_cRegTribISSQN = TpcnRegTribISSQN::RTISSMicroempresaMunicipal;
        c.emit_indRatISSQN = TpcnindRatISSQN::irSim;
        c.setEhUTF8(true);
        // The stored choice of the original platform refuses schema checks here: libxml2 does them.
        c.setXmlSignLib(xsLibXml2);
        sat::TVORaSATConfigArquivos& a = s.ConfigArquivos();
        a.SalvarCFe = a.SalvarCFeCanc = a.SalvarEnvio = true;
        a.SepararPorCNPJ = a.SepararPorAno = true;
        a.setSepararPorMes(true);
        a.PrefixoArqCFe = QStringLiteral("AD");
        a.PrefixoArqCFeCanc = QStringLiteral("ADC");
        // Both callbacks query the database at the moment the component asks, and nothing is
        // cached here, so a code changed in the parameters is used at the next request. They
        // capture this, which ties them to the lifetime of the module, and an unreadable
        // activation code raises from inside the callback.
        s.OnGetcodigoDeAtivacao = [this](QString& chave) { chave = codigoDeAtivacao(); };
        s.OnGetsignAC = [this](QString& chave) { chave = assinaturaAC(); };
    }
    {
        // What both receipts share; margins and the page's own sizes follow.
        const auto comum = [](sat::TVORaSATExtratoClass& r, double inferior, double superior, double esquerda,
                              double direita) {
            r.UsaSeparadorPathPDF = true;
            r.MargemInferior = inferior;
            r.MargemSuperior = superior;
            r.MargemEsquerda = esquerda;
            r.MargemDireita = direita;
            r.CasasDecimais().Formato = TDetFormato::tdetInteger;
            r.CasasDecimais().setqCom(2);
            r.CasasDecimais().setvUnCom(2);
            r.CasasDecimais().MaskqCom = QStringLiteral(",0.00");
            r.CasasDecimais().MaskvUnCom = QStringLiteral(",0.00");
            r.MsgAppQRCode = QStringLiteral("Consulte o QR Code pelo aplicativo  \"De olho na nota\", disponível na "
                                            "AppStore (Apple) e PlayStore (Android)");
            r.FormularioContinuo = true;
        };
        // The order is bottom, top, left, right: here 0.8 below and above, 0.6 on the left and
        // 0.51 on the right. ConfiguraImpressoraSAT replaces these four from the terminal's row,
        // while the margins of the other receipt stay as set here.
        comum(VORaSATExtratoESCPOS1, 0.8, 0.8, 0.6, 0.51);
        VORaSATExtratoESCPOS1.setPosPrinter(&VORaPosPrinter1);
        VORaSATExtratoESCPOS1.ImprimeDescAcrescItem = false;
        comum(VORaSATExtratoFortes1, 4, 2, 2, 2);
        VORaSATExtratoFortes1.EspacoFinal = 50;
        VORaSATExtratoFortes1.LogoWidth = 100;
        VORaSATExtratoFortes1.LogoHeigth = 70;
        // A receipt is attached from the start; ConfiguraImpressoraSAT later attaches the one that
        // suits the terminal's printer type.
        VORaSAT1.setExtrato(&VORaSATExtratoFortes1);
    }
    {
        TVORaPosPrinter& p = VORaPosPrinter1;
        p.PaginaDeCodigo = TVORaPosPaginaCodigo::pc860;
        p.ConfigBarras.MostrarCodigo = false;
        p.ConfigBarras.LarguraLinha = 0;
        p.ConfigBarras.Altura = 0;
        p.ConfigBarras.Margem = 0;
        p.ConfigQRCode.setTipo(2);
        p.ConfigQRCode.setLarguraModulo(4);
        p.ConfigQRCode.setErrorLevel(0);
        p.LinhasEntreCupons = 0;
    }
    // ConfiguraSAT replaces these folders only for the MF-e model. With any other model, payment
    // messages still go through this client and use these two, unless an earlier MF-e set-up has
    // changed them.
    VORaIntegrador1.setPastaInput(Home::caminho(QStringLiteral("Integrador/Input/")));
    VORaIntegrador1.setPastaOutput(Home::caminho(QStringLiteral("Integrador/Output/")));
}

TDMSat::~TDMSat()
{
    // An exception leaving a destructor would end the program, so a device that fails to stop is
    // ignored here.
    try {
        if (VORaSAT1.Inicializado())
            VORaSAT1.DesInicializar();
    } catch (const std::exception&) {
    }
    // The component and the receipt hold plain pointers to sibling members. Clearing them first
    // means neither can reach a sibling already destroyed, whatever order the members are declared
    // in.
    VORaSAT1.setExtrato(nullptr);
    VORaSATExtratoESCPOS1.setPosPrinter(nullptr);
}

QString TDMSat::PathApp()
{
    return pastaCriada(Home::caminho(QStringLiteral("CFe/")));
}

QString TDMSat::PathLog()
{
    return pastaCriada(PathApp() + QStringLiteral("Log/"));
}

void TDMSat::DiretoriosDeArquivos()
{
    // The day in the name is the day of this call. A program left running past midnight keeps the
    // old name until the set-up runs again.
    VORaPosPrinter1.ArqLOG
        = PathLog() + QStringLiteral("POSPRINTER_") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".TXT");
}

// The column name is spliced into the SQL because a placeholder cannot stand for an identifier. It
// must therefore be a literal from the code, as it is in each call here; only the company goes in
// as a bound value.
QString TDMSat::parametro(const char* coluna) const
{
    return m_dados.Conexao
        .valor(QStringLiteral("SELECT %1 FROM VENDAS_PARAMETROS WHERE EMPRESA = ?").arg(QLatin1String(coluna)),
               {empresaEmUso(m_dados)})
        .toString()
        .trimmed();
}

// The activation code is stored encrypted. An empty column is not an error: it gives an empty
// code, and only a text that fails to decrypt raises.
QString TDMSat::codigoDeAtivacao() const
{
    const QString cifrado = parametro("CODIGO_ATIVACAO");
    if (cifrado.isEmpty())
        return {};
    try {
        return segredo::decifrar(cifrado);
    } catch (const ErroChaveInstalacao&) {
        // Let through with its own message, ahead of the general handler, which would tell the
        // operator to type the code again.
        throw;
    } catch (const std::exception&) {
        throw Erro(QStringLiteral("O código de ativação do SAT gravado nos parâmetros fiscais não pôde ser lido. "
                                  "Informe-o novamente na configuração da empresa."));
    }
}

// Stored as plain text, unlike the activation code. It serves both as the signature the component
// asks for and as the validator key of the TEF payment messages.
QString TDMSat::assinaturaAC() const
{
    return parametro("CODIGO_VINCULACAO");
}

// The checks come first: a missing parameters row, a missing terminal row or an unreadable
// activation code raises before the SAT component is touched, with only the printer's log name
// already set. It can be run again at any time to take in changed settings.
void TDMSat::ConfiguraSAT()
{
    DiretoriosDeArquivos();

    const int empresa = empresaEmUso(m_dados);
    Dataset cfg(m_dados.Conexao);
    cfg.setSql(QStringLiteral("SELECT * FROM VENDAS_PARAMETROS WHERE EMPRESA = :ID"));
    cfg.setParametro(QStringLiteral("ID"), empresa);
    cfg.abrir();
    if (cfg.vazio())
        throw Erro(kSemParametros);
    Dataset term(m_dados.Conexao);
    term.setSql(QStringLiteral("SELECT * FROM VENDAS_TERMINAIS WHERE NOME = :NOME"));
    term.setParametro(QStringLiteral("NOME"), m_dados.nometerminal);
    term.abrir();
    if (term.vazio())
        throw Erro(QStringLiteral("Terminal \"%1\" não cadastrado. Cadastre-o nas configurações do terminal.")
                       .arg(m_dados.nometerminal));
    Dataset emp(m_dados.Conexao);
    emp.setSql(QStringLiteral("SELECT * FROM EMPRESA WHERE CODIGO = :ID"));
    emp.setParametro(QStringLiteral("ID"), empresa);
    emp.abrir();
    const QString cnpjSistema
        = m_dados.Conexao.valor(QStringLiteral("SELECT FIRST 1 CNPJ FROM CONFIG")).toString();

    const auto p = [&cfg](const char* c) { return cfg.texto(QString::fromLatin1(c)).trimmed(); };
    const auto t = [&term](const char* c) { return term.texto(QString::fromLatin1(c)).trimmed(); };
    // A missing company row does not stop the set-up, unlike the other two rows: its fields are
    // simply read as empty.
    const auto e = [&emp](const char* c) { return emp.vazio() ? QString() : emp.texto(QString::fromLatin1(c)).trimmed(); };

    // An activation code that cannot be read stops the set-up here rather than in the middle of
    // a command.
    (void)codigoDeAtivacao();

    sat::TVORaSAT& s = VORaSAT1;
    // Driver: exactly one of the four names; any other text leaves the model as it is. A started
    // component keeps its driver and library until it is stopped, so a change of either in the
    // terminal settings stops it first (the next action starts it again).
    sat::TVORaSATModelo modelo = s.Modelo();
    const QString tipo = t("TIPO_SAT_DLL");
    const bool modeloValido = sat::StrToModelo(tipo, modelo);
    const QString biblioteca = t("CAMINHO_SAT_DLL");
    const bool mfe = modeloValido && modelo == sat::TVORaSATModelo::mfe_Integrador_XML;
    // For example, a started component using library A is stopped when CAMINHO_SAT_DLL now names
    // B. An empty path does not count as a change, and for MF-e the path is not compared at all.
    if (s.Inicializado() && (modelo != s.Modelo() || (!mfe && !biblioteca.isEmpty() && biblioteca != s.NomeDLL())))
        s.DesInicializar();
    // The integrator goes in before the MF-e model, which refuses to exist without one.
    if (mfe) {
        VORaIntegrador1.setPastaInput(p("MFE_INPUT"));
        VORaIntegrador1.setPastaOutput(p("MFE_OUTPUT"));
        VORaIntegrador1.setTimeout(10);
        s.setIntegrador(&VORaIntegrador1);
    }
    if (modeloValido)
        s.setModelo(modelo);
    // Comes after setModelo, so a component moving away from MF-e keeps its integrator for as long
    // as the old model is in place.
    if (!mfe)
        s.setIntegrador(nullptr);
    s.setNomeDLL(biblioteca);
    s.ArqLOG = Home::caminho(QStringLiteral("VORALOG.TXT"));

    sat::TVORaSATConfig& c = s.Config();
    c.ide_numeroCaixa = m_dados.idCaixa;
    // Two different holders: the ide_ number comes from the CONFIG table, the emit_ ones from the
    // row of the company in use.
    c.ide_CNPJ = DigitosDoTexto(cnpjSistema.trimmed());
    c.emit_CNPJ = DigitosDoTexto(e("CNPJ"));
    c.emit_IE = DigitosDoTexto(e("IE"));
    c.emit_IM = DigitosDoTexto(e("IM"));
    c.emit_cRegTribISSQN = TpcnRegTribISSQN::RTISSMicroempresaMunicipal;
    c.emit_indRatISSQN = TpcnindRatISSQN::irSim;
    // Replies are taken as single-byte text.
    c.PaginaDeCodigo = 0;
    c.setEhUTF8(false);
    // A version that does not parse, an empty one for instance, becomes 0.07, so the constructor's
    // 0.05 never survives this call.
    const std::optional<Currency> versao = Currency::parse(p("CFE_VERSAO"));
    c.infCFe_versaoDadosEnt = versao ? versao->toDouble() : 0.07;
    // Only the exact text "0" selects production; an empty or unexpected value falls to the test
    // environment.
    c.ide_tpAmb = p("AMBIENTE") == QLatin1String("0") ? TpcnTipoAmbiente::taProducao : TpcnTipoAmbiente::taHomologacao;

    // The identity the SAT test equipment accepts: never on a device that issues for real.
    if (c.ide_tpAmb == TpcnTipoAmbiente::taHomologacao && p("TIPO_APLICATIVO") == QLatin1String("S")
        && t("MODELO_SAT_DLL").startsWith(u'S')) {
        c.ide_CNPJ = kCNPJTesteSAT;
        c.emit_CNPJ = kCNPJTesteSAT;
        c.emit_IE = kIETesteSAT;
    }

    // 1 and 2 both map to the Simples regime and 3 to the normal one. Any other text leaves the
    // value as it was: the constructor's default, or what an earlier set-up stored.
    const QString crt = e("CRT");
    if (crt == QLatin1String("1") || crt == QLatin1String("2"))
        c.emit_cRegTrib = TpcnRegTrib::RTSimplesNacional;
    else if (crt == QLatin1String("3"))
        c.emit_cRegTrib = TpcnRegTrib::RTRegimeNormal;
    c.ArqSchema = p("PASTA_CFE_SCHEMA");
    sat::TVORaSATConfigArquivos& a = s.ConfigArquivos();
    a.setPastaCFeVenda(p("PASTA_CFE_VENDA"));
    a.setPastaCFeCancelamento(p("PASTA_CFE_CANCELAMENTO"));
    a.setPastaEnvio(p("PASTA_CFE_ENVIO"));

    ConfiguraImpressoraSAT();
    // Set last, so a set-up that raises at any point, the printer part included, does not mark the
    // module as configured.
    m_configurado = true;
}

// Reads the terminal's row itself instead of relying on ConfiguraSAT, so it can also run alone
// after a change of printer settings. It raises before changing anything when the terminal is not
// registered.
void TDMSat::ConfiguraImpressoraSAT()
{
    Dataset term(m_dados.Conexao);
    term.setSql(QStringLiteral("SELECT * FROM VENDAS_TERMINAIS WHERE NOME = :NOME"));
    term.setParametro(QStringLiteral("NOME"), m_dados.nometerminal);
    term.abrir();
    if (term.vazio())
        throw Erro(QStringLiteral("Terminal \"%1\" não cadastrado. Cadastre-o nas configurações do terminal.")
                       .arg(m_dados.nometerminal));
    const auto t = [&term](const char* c) { return term.texto(QString::fromLatin1(c)).trimmed(); };
    const int empresa = empresaEmUso(m_dados);

    sat::TVORaSATExtratoClass* extrato = nullptr;
    // Only "1" picks the Fortes receipt; every other value, empty included, takes the ESC/POS path
    // and opens the printer's port.
    if (t("TIPOIMPRESSORA") == QLatin1String("1")) {
        VORaSATExtratoFortes1.Impressora = term.texto(QStringLiteral("PORTA"));
        extrato = &VORaSATExtratoFortes1;
    } else {
        TVORaPosPrinter& pos = VORaPosPrinter1;
        sat::TVORaSATExtratoESCPOS& e = VORaSATExtratoESCPOS1;
        // The printer is deactivated while its port, speed and model change, and activated again
        // once all of them are in place.
        pos.Desativar();
        // Bounded before the cast because the field holds one byte: 300 becomes 255 instead of
        // wrapping round to 44, and -5 becomes 0.
        pos.EspacoEntreLinhas = std::uint8_t(qBound(0, inteiro(term, "ESPACO_ENTRE_LINHAS").value_or(0), 255));
        pos.LinhasEntreCupons = inteiro(term, "LINHAS_ENTRE_CUPOM").value_or(0);
        pos.ColunasFonteNormal = inteiro(term, "COLUNAS").value_or(42);
        e.MargemDireita = term.real(QStringLiteral("MARGEM_DIREITA"));
        e.MargemEsquerda = term.real(QStringLiteral("MARGEM_ESQUERDA"));
        e.MargemInferior = term.real(QStringLiteral("MARGEM_INFERIOR"));
        e.MargemSuperior = term.real(QStringLiteral("MARGEM_SUPERIOR"));
        pos.setPorta(term.texto(QStringLiteral("PORTA")).toLower());
        pos.Device().SetBaud(inteiro(term, "VELOCIDADE").value_or(0));
        pos.setModelo(modeloPorMarca(term.texto(QStringLiteral("MODELO"))));
        pos.Ativar();
        extrato = &e;
    }
    VORaSAT1.setExtrato(extrato);

    const QString sistema = m_dados.Conexao.valor(QStringLiteral("SELECT FIRST 1 EMPRESA FROM CONFIG")).toString().trimmed();
    const QString logo = parametro("LOGOMARCA");
    Dataset emp(m_dados.Conexao);
    emp.setSql(QStringLiteral("SELECT SITE, EMAIL FROM EMPRESA WHERE CODIGO = :ID"));
    emp.setParametro(QStringLiteral("ID"), empresa);
    emp.abrir();
    extrato->Sistema = sistema;
    extrato->ImprimeDescAcrescItem = false;
    extrato->ImprimeCodigoEan = true;
    // An empty path, or one that names no existing file, leaves the receipt's Logo as it was.
    if (!logo.isEmpty() && QFileInfo(logo).isFile())
        extrato->Logo = logo;
    extrato->Site = emp.vazio() ? QString() : emp.texto(QStringLiteral("SITE")).trimmed();
    extrato->Email = emp.vazio() ? QString() : emp.texto(QStringLiteral("EMAIL")).trimmed();
}

void TDMSat::Inicializar()
{
    if (!VORaSAT1.Inicializado())
        VORaSAT1.Inicializar();
}

// Goes through a stop every time, so a running component really starts afresh, where Inicializar
// would do nothing.
void TDMSat::Reiniciar()
{
    VORaSAT1.DesInicializar();
    VORaSAT1.Inicializar();
}

// Judges by the return code alone, 8000 being the one accepted, and gives the device a second
// chance: a first answer with another code followed by 8000 passes. After two failures the text of
// the second answer becomes the error. An exception raised by the first query itself is not
// retried.
void TDMSat::VerificarSAT()
{
    VORaSAT1.ConsultarSAT();
    if (VORaSAT1.Resposta().codigoDeRetorno == 8000)
        return;
    const QString segunda = VORaSAT1.ConsultarSAT();
    if (VORaSAT1.Resposta().codigoDeRetorno == 8000)
        return;
    throw sat::EVORaSATErro(segunda.trimmed().isEmpty() ? QStringLiteral("O SAT não respondeu à consulta.") : segunda);
}

// Digs the readable message out of an integrator answer. If the session number's Valor is 123 and
// the one inside IntegradorResposta is "Tempo esgotado", the result is "Tempo esgotado". A text
// lacking either of the words "Erro" and "Valor" is returned whole.
QString TDMSat::GetErroMFe(const QString& Texto)
{
    if (!Texto.contains(QLatin1String("Erro")) || !Texto.contains(QLatin1String("Valor")))
        return Texto;
    // The integrator's answer opens with its session number, also a Valor: the text sought is
    // the Valor of the answer itself (or of an Erro group), the first Valor only without either.
    for (const char* grupo : {"IntegradorResposta", "Erro"}) {
        // A new reader for each group, so the second search does not start from what the first one
        // left. A group that is found with an empty Valor does not end the search either.
        TLeitor l;
        l.Arquivo = Texto;
        if (!l.rExtrai(1, QString::fromLatin1(grupo)).isEmpty()) {
            const QString v = l.rCampo(tcStr, QStringLiteral("Valor")).toString();
            if (!v.isEmpty())
                return v;
        }
    }
    TLeitor l;
    l.Arquivo = Texto;
    // No group was extracted on this reader, so the whole text is made the group for the field
    // search to run over. The result can still be empty.
    l.Grupo = Texto;
    return l.rCampo(tcStr, QStringLiteral("Valor")).toString();
}

// The form is 38 characters long: the braces, 32 upper-case hexadecimal digits and 4 hyphens.
QString TDMSat::GetGUID()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

namespace {

// Sends a VFP-e message through the MF-e driver when that is the SAT model (inside a SAT command
// cycle), otherwise straight through the integrator client.
template <typename Resposta, typename Pedido>
std::unique_ptr<Resposta> enviarVFPe(TDMSat& m, Pedido& pedido,
                                     std::unique_ptr<Resposta> (sat::TVORaSATMFe_integrador_XML::*porDriver)(Pedido&),
                                     std::unique_ptr<Resposta> (VIZUzOdezidivor::*porCliente)(Pedido&))
{
    // The caller passes the same operation twice, as a method of the driver and as a method of the
    // client, and the model in use decides which one runs. Pedido and Resposta must be the types
    // both methods share.
    std::unique_ptr<Resposta> r;
    if (m.VORaSAT1.Modelo() == sat::TVORaSATModelo::mfe_Integrador_XML) {
        // SAT() hands out the driver by its general type, so the cast checks that the object
        // really is the MF-e one; a null result becomes an error instead of a bad call.
        auto* driver = dynamic_cast<sat::TVORaSATMFe_integrador_XML*>(&m.VORaSAT1.SAT());
        if (!driver)
            throw Erro(QStringLiteral("O SAT não está configurado para o MF-e."));
        r = (driver->*porDriver)(pedido);
    } else {
        r = (m.VORaIntegrador1.*porCliente)(pedido);
    }
    // No reply and a reply with code "EE" are both failures. The message comes from the reply's
    // XML or, without a reply, from the last answer the client kept. Callers can therefore use the
    // returned pointer without testing it.
    if (!r || r->IntegradorResposta.Codigo == QLatin1String("EE"))
        throw Erro(TDMSat::GetErroMFe(r ? r->XML() : m.VORaIntegrador1.UltimaResposta()));
    return r;
}

} // namespace

QString TDMSat::EnviarPagamentoPOS(const QString& ChaveAcessoValidador, const QString& Estabelecimento,
                                   const QString& Origem, double TotalVenda, double TotalIcms, const QString& CNPJ,
                                   const QString& SerialPOS)
{
    TEnviarPagamento pg;
    pg.ChaveAcessoValidador = ChaveAcessoValidador;
    // A new identifier for each call, so repeating the call makes a separate request, not a repeat
    // of the earlier one.
    pg.ChaveRequisicao = GetGUID();
    pg.Estabelecimento = Estabelecimento;
    pg.SerialPOS = SerialPOS;
    pg.CNPJ = CNPJ;
    pg.IcmsBase = TotalIcms;
    pg.ValorTotalVenda = TotalVenda;
    pg.HabilitarMultiplosPagamentos = true;
    pg.HabilitarControleAntiFraude = false;
    pg.CodigoMoeda = QStringLiteral("BRL");
    pg.EmitirCupomNFCE = false;
    // An Origem of "3" is sent as "Caixa 3".
    pg.OrigemPagamento = QStringLiteral("Caixa ") + Origem;
    return enviarVFPe<TRespostaPagamento>(*this, pg, &sat::TVORaSATMFe_integrador_XML::EnviarPagamento,
                                          &VIZUzOdezidivor::EnviarPagamento)
        ->XML();
}

// Sends one status message for each TEF payment line of the sale, in CODIGO order; a sale without
// such lines sends nothing. A refusal raises at its line: the lines before it have gone out, those
// after it have not, and a new call begins again at the first.
void TDMSat::EnviarPagamentoTEF(int Venda)
{
    const QString chave = assinaturaAC();
    Dataset d(m_dados.Conexao);
    d.setSql(QStringLiteral("SELECT * FROM VENDAS_FPG WHERE FEZ_TEF = 'S' AND VENDAS_MASTER = :VD ORDER BY CODIGO"));
    d.setParametro(QStringLiteral("VD"), Venda);
    d.abrir();
    for (d.primeiro(); !d.eof(); d.proximo()) {
        const auto texto = [&d](const char* c) { return d.texto(QString::fromLatin1(c)).trimmed(); };
        TStatusPagamento st;
        st.ChaveAcessoValidador = chave;
        st.CodigoAutorizacao = texto("CODIGOAUTORIZACAO");
        st.Bin = texto("BIN");
        st.DonoCartao = texto("DONOCARTAO");
        st.DataExpiracao = texto("DATAEXPIRACAO");
        st.InstituicaoFinanceira = texto("REDE");
        st.Parcelas = int(d.inteiro(QStringLiteral("PARCELAS")));
        st.CodigoPagamento = texto("CODIGOPAGAMENTO");
        st.ValorPagamento = d.dinheiro(QStringLiteral("VALORPAGAMENTO")).toDouble();
        st.IDFila = int(d.inteiro(QStringLiteral("ID_FILA")));
        st.Tipo = texto("TIPO_TEF");
        st.UltimosQuatroDigitos = texto("ULTIMOSQUATRODIGITOS").toInt();
        // The reply is dropped: what matters here is that enviarVFPe did not raise.
        enviarVFPe<TRespostaStatusPagamento>(*this, st, &sat::TVORaSATMFe_integrador_XML::EnviarStatusPagamento,
                                             &VIZUzOdezidivor::EnviarStatusPagamento);
    }
}

// The name has to be the one used in registrar, since it is the text that links this lookup to the
// factory there.
TDMSat& TDMSat::global(TDados& dados)
{
    return moduloDe<TDMSat>(dados, QStringLiteral("TDMSat"));
}

void TDMSat::registrar()
{
    // The factory builds the module on the TDados of the context that asks for it, so the
    // reference it keeps is to that context's own data.
    Contexto::registrar(QStringLiteral("TDMSat"),
                        [](Contexto& c) -> std::unique_ptr<Modulo> { return std::make_unique<TDMSat>(c.Dados()); });
}

} // namespace quorel::issuing
