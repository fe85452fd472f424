#include "admin/configuracao.h"

#include "admin/colunas.h"
#include "admin/conexao_app.h"
#include "app/forms/cadastro_base.h"
#include "app/data/configuracao_padrao.h"
#include "app/data/dados.h"
#include "base/errors.h"
#include "base/home.h"
#include "base/segredo.h"
#include "db/dataset.h"
#include "issuing/componentes_nfe.h"
#include "issuing/configuracao_fiscal.h"
#include "issuing/registros_nfce.h"
#include "fiscal/nfe/webservices/webservices_nfe.h"

#include <QFile>
#include <QFileInfo>

namespace quorel::admin {

namespace {

const QString kAtivacao = QStringLiteral("CODIGO_ATIVACAO");
const QString kEmailSenha = QStringLiteral("EMAILSENHA");
const QString kMsgAtivacao = QStringLiteral("Tamanho do código de ativação não pode ter menos de oito caracteres!");
// The web application's connection fields of CONFIG: the server and the download path as typed,
// the other three enciphered.
const QStringList kConexaoCifrada = {QStringLiteral("USUARIO_APP"), QStringLiteral("SENHA_APP"),
                                     QStringLiteral("DATABASE_APP")};
const QStringList kConexaoClara = {QStringLiteral("SERVIDOR_APP"), QStringLiteral("FTP_SERVIDOR")};
// The library lists that offer the one library this system uses.
const QStringList kBibliotecasUnicas = {QStringLiteral("TIPO_EMISSAO"), QStringLiteral("CRYPTLIB"), QStringLiteral("HTTPLIB"),
                                        QStringLiteral("XMLSIGN")};

QString tabelaDe(Origem o)
{
    switch (o) {
    case Origem::Principal: return QStringLiteral("VENDAS_PARAMETROS");
    case Origem::Instalacao:
    case Origem::Conexao: return QStringLiteral("CONFIG");
    case Origem::Sped: return QStringLiteral("SPED_CONFIG");
    }
    return {};
}

bool posicionado(const Dataset& ds)
{
    return ds.ativo() && !ds.vazio() && ds.posicao() >= 0 && ds.posicao() < ds.registros();
}

// Every field of the screen, sub-pages included.
template <typename F>
void paraCadaCampo(std::span<const Pagina> paginas, F&& f)
{
    for (const Pagina& p : paginas) {
        for (const Campo& c : p.campos)
            f(c);
        paraCadaCampo(p.subpaginas, f);
    }
}

// A stored credential in clear; empty when there is none or it does not decipher (damaged, or
// written under another installation's key: typed again, it is stored under this one's).
QString decifrar(const QString& cifrado)
{
    if (cifrado.trimmed().isEmpty())
        return {};
    try {
        return segredo::decifrar(cifrado.trimmed());
    } catch (const std::exception&) {
        return {};
    }
}

QVariant textoOuNulo(const QVariant& v)
{
    const QString t = v.toString();
    return t.isEmpty() ? QVariant() : QVariant(t);
}

// What one dataset held before a save: its state and its row, so a failed save can put back
// exactly what the user had on the screen.
struct Instantaneo {
    Dataset* ds;
    Dataset::Estado estado;
    QHash<QString, QVariant> valores;
};

Instantaneo fotografar(Dataset& ds)
{
    Instantaneo i {&ds, ds.estado(), {}};
    if (posicionado(ds))
        for (const QString& c : ds.campos())
            i.valores.insert(c, ds.valor(c));
    return i;
}

// After a rolled-back save a dataset that believes it posted is read again and put back in edit
// (or insert) with the values it held; one still in edit gets its values back (a before-post
// rule may have changed them).
void restaurar(const Instantaneo& i)
{
    Dataset& ds = *i.ds;
    if (!ds.editando()) {
        ds.reabrir();
        if (i.estado == Dataset::Estado::Inserindo || ds.vazio())
            ds.inserir();
        else
            ds.editar();
    }
    for (auto it = i.valores.cbegin(); it != i.valores.cend(); ++it) {
        const QVariant atual = ds.valor(it.key());
        if (atual == it.value() && atual.isNull() == it.value().isNull())
            continue;
        try {
            ds.definir(it.key(), it.value());
        } catch (const std::exception&) {
            // A value a field check refuses cannot have come from the screen; the row keeps
            // what it has.
        }
    }
}

} // namespace

// --- texts ------------------------------------------------------------------------------------

MensagemStatus mensagemStatus(int cStat, const QString& xMotivo, const QString& xObs, int tMed)
{
    MensagemStatus m;
    if (cStat == 107) {
        m.texto = QStringLiteral("Código:%1\nMensagem: %2\nTempo médio: %3 segundo(s)").arg(cStat).arg(xMotivo).arg(tMed);
    } else if (cStat == 108 || cStat == 109) {
        m.texto = QStringLiteral("Código:%1\nMotivo: %2\n%3").arg(cStat).arg(xMotivo, xObs);
        m.tipo = Dialogos::Tipo::Erro;
    } else if (cStat <= 0) {
        m.texto = QStringLiteral("Webservice indisponível e retorno em branco, tente novamente!");
    } else {
        m.texto = QStringLiteral("Webservice indisponível:\nCódigo:%1\nMotivo: %2\n%3").arg(cStat).arg(xMotivo, xObs);
    }
    m.texto = m.texto.trimmed();
    return m;
}

QStringList linhasCertificado(const DadosCertificado& d)
{
    const QString tipo = d.tipo == 1 ? QStringLiteral("A1") : d.tipo == 2 ? QStringLiteral("A3")
                                                                          : QStringLiteral("Desconhecido");
    return {QStringLiteral("Número de Série: ") + d.numeroSerie, QStringLiteral("Razão Social: ") + d.razaoSocial,
            QStringLiteral("CNPJ: ") + d.cnpj,
            QStringLiteral("Data de Vencimento: ") + d.vencimento.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")),
            QStringLiteral("Tipo: ") + tipo};
}

// --- opening, saving, leaving -----------------------------------------------------------------

ConfigLogica::ConfigLogica(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
{
}

ConfigLogica::~ConfigLogica() = default;

Dataset& ConfigLogica::parametros() { return m_dados.qry(QStringLiteral("qryConfig")); }
Dataset& ConfigLogica::instalacao() { return m_dados.qry(QStringLiteral("qryParametro")); }
Dataset& ConfigLogica::sped() { return m_dados.qry(QStringLiteral("qrySped_Config")); }

Dataset& ConfigLogica::dataset(Origem origem) const
{
    switch (origem) {
    case Origem::Principal: return m_dados.qry(QStringLiteral("qryConfig"));
    case Origem::Sped: return m_dados.qry(QStringLiteral("qrySped_Config"));
    case Origem::Instalacao:
    case Origem::Conexao: break;
    }
    return m_dados.qry(QStringLiteral("qryParametro"));
}

void ConfigLogica::abrir()
{
    m_aberto = false;
    abrirLinhas();
    lerSegredos();
    m_linhasCertificado.clear();
    m_dados.CriaPastas();
    m_aberto = true;
}

void ConfigLogica::abrirLinhas()
{
    const QVariant empresa = issuing::empresaEmUso(m_dados);
    const auto reabrir = [&](Dataset& ds, const char* parametro) {
        if (ds.editando())
            ds.cancelar();
        ds.fechar();
        if (parametro)
            ds.setParametro(QString::fromLatin1(parametro), empresa);
        ds.abrir();
    };

    Dataset& p = parametros();
    reabrir(p, "ID");
    if (p.vazio()) {
        p.inserir();
        if (p.valor(QStringLiteral("EMPRESA")) != empresa)
            p.definir(QStringLiteral("EMPRESA"), empresa);
    } else {
        p.editar();
    }

    Dataset& c = instalacao();
    reabrir(c, nullptr);
    if (c.vazio()) {
        c.inserir();
        c.definir(QStringLiteral("VERSAO"), 300);
    } else {
        c.editar();
    }

    Dataset& s = sped();
    reabrir(s, "EMPRESA");
    if (s.vazio())
        s.inserir();
    else
        s.editar();
}

void ConfigLogica::lerSegredos()
{
    m_segredos.clear();
    Dataset& p = parametros();
    paraCadaCampo(paginas(), [&](const Campo& c) {
        if (c.tipo == TipoCampo::Senha && c.origem == Origem::Principal)
            m_segredos.insert(c.nome(), decifrar(p.texto(c.nome())));
    });
    m_segredosLidos = m_segredos;

    // A connection field that does not decipher empties the three.
    Dataset& c = instalacao();
    m_conexao.clear();
    for (const QString& col : kConexaoClara)
        m_conexao.insert(col, c.texto(col));
    try {
        for (const QString& col : kConexaoCifrada)
            m_conexao.insert(col, segredo::decifrar(c.texto(col).trimmed()));
    } catch (const std::exception&) {
        for (const QString& col : kConexaoCifrada)
            m_conexao.insert(col, QString());
    }
    m_conexaoLida = m_conexao;
}

// The credentials that changed go into the parameters row: the SMTP password in clear (the
// shared row enciphers it when it is posted), the others enciphered here.
void ConfigLogica::aplicarSegredos()
{
    Dataset& p = parametros();
    for (auto it = m_segredos.cbegin(); it != m_segredos.cend(); ++it) {
        if (it.value() == m_segredosLidos.value(it.key()))
            continue;
        if (!p.editando())
            p.editar();
        if (it.key() == kEmailSenha)
            p.definir(it.key(), it.value());
        else
            p.definir(it.key(), segredo::cifrar(it.value()));
    }
}

bool ConfigLogica::gravar()
{
    if (!m_aberto)
        return false;
    Dataset& p = parametros();
    Dataset& c = instalacao();
    Dataset& s = sped();
    const QList<Instantaneo> antes {fotografar(p), fotografar(c), fotografar(s)};
    try {
        Transacao t(m_dados.Conexao);
        aplicarSegredos();
        p.gravar();
        // The label layout in edit is posted here once the labels tab is built.
        if (!c.editando())
            c.editar();
        for (const QString& col : kConexaoClara)
            c.definir(col, textoOuNulo(m_conexao.value(col)));
        // A credential left as it was read keeps its stored form: one that could not be read
        // here (another installation's key) is not blanked by saving the other settings.
        for (const QString& col : kConexaoCifrada) {
            if (m_conexao.value(col) != m_conexaoLida.value(col))
                c.definir(col, segredo::cifrar(m_conexao.value(col)));
        }
        c.gravar();
        s.gravar();
        t.commit();
    } catch (const std::exception& e) {
        for (const Instantaneo& i : antes) {
            try {
                restaurar(i);
            } catch (const std::exception&) {
            }
        }
        m_dialogos.mensagemDetalhada(QStringLiteral("Não foi possível gravar as configurações."), mensagemErroBanco(e));
        return false;
    }
    m_segredosLidos = m_segredos;
    m_aberto = false;
    // What the rest of the program keeps from these rows follows the saved values.
    m_dados.ServidorAPP = m_conexao.value(QStringLiteral("SERVIDOR_APP"));
    m_dados.UsuarioAPP = m_conexao.value(QStringLiteral("USUARIO_APP"));
    m_dados.SenhaAPP = m_conexao.value(QStringLiteral("SENHA_APP"));
    m_dados.DatabaseAPP = m_conexao.value(QStringLiteral("DATABASE_APP"));
    try {
        m_dados.FEmail.GetEmail(m_dados);
    } catch (const std::exception&) {
        // The mail account is read again at the next start.
    }
    return true;
}

bool ConfigLogica::sair()
{
    if (!m_dialogos.confirmar(QStringLiteral("Tem Certeza de que deseja sair da tela?"), QStringLiteral("Confirmação")))
        return false;
    // The shared rows are not left in edit with what was abandoned: the next screen that posts
    // them would save it.
    for (Dataset* ds : {&parametros(), &instalacao(), &sped()})
        if (ds->editando())
            ds->cancelar();
    m_aberto = false;
    return true;
}

// The parameters row alone, saved and read again (the certificate is read from the database).
void ConfigLogica::gravarParametros()
{
    Dataset& p = parametros();
    const Instantaneo antes = fotografar(p);
    try {
        Transacao t(m_dados.Conexao);
        aplicarSegredos();
        p.gravar();
        t.commit();
    } catch (...) {
        try {
            restaurar(antes);
        } catch (const std::exception&) {
        }
        throw;
    }
    m_segredosLidos = m_segredos;
    p.reabrir();
    if (!p.vazio())
        p.editar();
}

// --- fields -----------------------------------------------------------------------------------

QVariant ConfigLogica::valorCampo(const Campo& campo) const
{
    const QString col = campo.nome();
    if (col == QLatin1String("@DadosCertificado"))
        return m_linhasCertificado;
    if (campo.origem == Origem::Conexao)
        return m_conexao.value(col);
    if (campo.tipo == TipoCampo::Senha && campo.origem == Origem::Principal)
        return m_segredos.value(col);
    const Dataset& ds = dataset(campo.origem);
    if (!posicionado(ds) || !ds.temCampo(col))
        return {};
    // A list of one library shows it chosen: it is the one used, whatever ordinal the row holds.
    if (campo.tipo == TipoCampo::Lista && campo.opcoes.size() == 1 && kBibliotecasUnicas.contains(col))
        return QString::fromLatin1(campo.opcoes.front().valor);
    // A row that never chose the kind of terminal document issues NFC-e, as the menu reads it.
    if (col == QLatin1String("TIPO_APLICATIVO") && ds.texto(col).trimmed().isEmpty())
        return QStringLiteral("N");
    return ds.valor(col);
}

int ConfigLogica::tamanhoMaximo(const Campo& campo) const
{
    if (campo.maximo > 0)
        return campo.maximo;
    const QString tabela = tabelaDe(campo.origem);
    auto it = m_larguras.constFind(tabela);
    if (it == m_larguras.cend())
        it = m_larguras.insert(tabela, larguraColunas(m_dados.Conexao, tabela));
    const int largura = it.value().value(campo.nome());
    // Enciphered under the installation's key: the column holds the cipher text's longest form.
    const bool cifrado = campo.tipo == TipoCampo::Senha || kConexaoCifrada.contains(campo.nome());
    return cifrado && largura > 0 ? segredo::maximoEmColuna(largura) : largura;
}

void ConfigLogica::definirCampo(const Campo& campo, const QVariant& valor)
{
    if (!m_aberto)
        throw Erro(QStringLiteral("As configurações não estão em edição."));
    const QString col = campo.nome();
    if (campo.tipo == TipoCampo::Texto || campo.tipo == TipoCampo::Senha || campo.tipo == TipoCampo::Pasta
        || campo.tipo == TipoCampo::Arquivo) {
        const int maximo = tamanhoMaximo(campo);
        if (maximo > 0 && valor.toString().size() > maximo)
            throw Erro(QStringLiteral("O campo \"%1\" aceita no máximo %2 caracteres.").arg(campo.legenda()).arg(maximo));
    }
    if (campo.origem == Origem::Conexao) {
        m_conexao.insert(col, valor.toString());
        return;
    }
    if (campo.tipo == TipoCampo::Senha && campo.origem == Origem::Principal) {
        const QString t = valor.toString();
        if (col == kAtivacao && t.trimmed().size() < 8)
            throw Erro(kMsgAtivacao);
        m_segredos.insert(col, t);
        return;
    }
    Dataset& ds = dataset(campo.origem);
    if (!ds.editando())
        ds.editar();
    const bool texto = campo.tipo == TipoCampo::Texto || campo.tipo == TipoCampo::Pasta || campo.tipo == TipoCampo::Arquivo
        || campo.tipo == TipoCampo::ListaEditavel;
    ds.definir(col, texto ? textoOuNulo(valor) : valor);
    if (col == QLatin1String("TIPO_EMISSAO"))
        escolherBibliotecaSSL(valor);
    else if (col == QLatin1String("COD_REGIME_TRIBUTARIO"))
        aplicarRegime(valor.toString());
}

bool ConfigLogica::acaoCampo(const Campo& campo)
{
    const QString col = campo.nome();
    if (col == QLatin1String("@LerCertificado")) {
        lerDadosCertificado();
        return true;
    }
    if (col == QLatin1String("@StatusNFe") || col == QLatin1String("@StatusNFCe")) {
        verificarStatus(col == QLatin1String("@StatusNFCe"));
        return false;
    }
    if (col == QLatin1String("@TestarConexao")) {
        testarConexaoApp();
        return false;
    }
    static const QHash<QString, Documento> padroes = {{QStringLiteral("@PadraoNFe"), Documento::NFe},
                                                      {QStringLiteral("@PadraoNFCe"), Documento::NFCe},
                                                      {QStringLiteral("@PadraoCTe"), Documento::CTe},
                                                      {QStringLiteral("@PadraoMDFe"), Documento::MDFe}};
    if (const auto it = padroes.constFind(col); it != padroes.cend()) {
        restauraPadroes(it.value());
        return true;
    }
    if (col == QLatin1String("CAMINHO_CERTIFICADO"))
        return escolherCertificado();
    if (col == QLatin1String("NUMEROSERIECERTFICADO"))
        return selecionarCertificado();
    if (col == QLatin1String("LOGOMARCA"))
        return escolherLogo();
    if (campo.tipo == TipoCampo::Pasta)
        return escolherPasta(campo);
    if (campo.tipo == TipoCampo::Arquivo) {
        const QVariant atual = valorCampo(campo);
        const bool autoridades = col == QLatin1String("ARQUIVO_CA");
        const auto r = m_dialogos.abrirArquivo(autoridades ? QStringLiteral("Selecione o arquivo das autoridades certificadoras")
                                                           : QStringLiteral("Selecione a Imagem"),
                                               autoridades ? QStringLiteral("Certificados (*.pem *.crt *.cer);;Todos os Arquivos (*)")
                                                           : QStringLiteral("Imagens (*.bmp *.png *.jpg *.jpeg);;Todos os Arquivos (*)"),
                                               atual.toString().isEmpty() ? Home::pasta()
                                                                          : QFileInfo(atual.toString()).absolutePath());
        if (!r)
            return false;
        definirCampo(campo, *r);
        return true;
    }
    return false;
}

// --- actions ----------------------------------------------------------------------------------

void ConfigLogica::restauraPadroes(Documento documento)
{
    Dataset& p = parametros();
    if (!p.editando())
        p.editar();
    switch (documento) {
    case Documento::NFe: TModelFiscalDFeNFe::SetDefaultValues(m_dados, p); break;
    case Documento::NFCe: TModelFiscalDFeNFCe::SetDefaultValues(m_dados, p); break;
    case Documento::CTe: TModelFiscalDFeCTe::SetDefaultValues(m_dados, p); break;
    case Documento::MDFe: TModelFiscalDFeMDFe::SetDefaultValues(m_dados, p); break;
    }
}

bool ConfigLogica::escolherPasta(const Campo& campo)
{
    const QString atual = valorCampo(campo).toString().trimmed();
    const auto r = m_dialogos.selecionarPasta(campo.legenda(), atual.isEmpty() ? Home::pasta() : atual);
    if (!r)
        return false;
    definirCampo(campo, *r);
    return true;
}

bool ConfigLogica::escolherCertificado()
{
    if (m_segredos.value(QStringLiteral("SENHACERTIFICADO")).isEmpty()) {
        m_dialogos.mensagem(QStringLiteral("Informa senha do certificado!"), Dialogos::Tipo::Aviso);
        if (focar)
            focar(QStringLiteral("SENHACERTIFICADO"));
    }
    const auto r = m_dialogos.abrirArquivo(QStringLiteral("Selecione o Certificado"),
                                           QStringLiteral("Arquivos PFX (*.pfx);;Todos os Arquivos (*)"), Home::pasta());
    if (!r)
        return false;
    QFile f(*r);
    if (!f.open(QIODevice::ReadOnly))
        throw Erro(QStringLiteral("Não foi possível ler o certificado %1: %2").arg(*r, f.errorString()));
    const QByteArray bytes = f.readAll();
    static const Campo caminho {"CAMINHO_CERTIFICADO", "Caminho do Certificado", TipoCampo::Arquivo};
    definirCampo(caminho, *r);
    parametros().definir(QStringLiteral("CERTFICADO_DADOS_PFX"), bytes);
    return true;
}

bool ConfigLogica::selecionarCertificado()
{
    // The store of the original platform: the component with the stored libraries answers
    // that it is not supported here, and that answer is shown.
    Dataset& p = parametros();
    TGeralConfNFe& g = componentes().VORaNFe.Configuracoes().Geral();
    const auto ordinal = [&](const char* c) { return p.valor(QString::fromLatin1(c)).toString().trimmed().toInt(); };
    try {
        g.setSSLLib(TSSLLib(qBound(0, ordinal("TIPO_EMISSAO"), int(libCustom))));
        g.setSSLCryptLib(TSSLCryptLib(qBound(0, ordinal("CRYPTLIB"), int(cryWinCrypt))));
        g.setSSLHttpLib(TSSLHttpLib(qBound(0, ordinal("HTTPLIB"), int(httpIndy))));
        g.setSSLXmlSignLib(TSSLXmlSignLib(qBound(0, ordinal("XMLSIGN"), int(xsLibXml2))));
    } catch (const std::exception&) {
        // A choice this build refuses leaves an inert back end; the store is asked all the same.
    }
    const QString serie = componentes().VORaNFe.SSL().SelecionarCertificado();
    if (serie.isEmpty())
        return false;
    if (!p.editando())
        p.editar();
    p.definir(QStringLiteral("NUMEROSERIECERTFICADO"), serie);
    return true;
}

void ConfigLogica::escolherBibliotecaSSL(const QVariant& valor)
{
    bool ok = false;
    const int lib = valor.toString().trimmed().toInt(&ok);
    // A custom choice (5) implies nothing: the three stay as they are.
    if (!ok || lib < int(libNone) || lib > int(libWinCrypt))
        return;
    TGeralConfNFe& g = componentes().VORaNFe.Configuracoes().Geral();
    g.setSSLLib(TSSLLib(lib));
    Dataset& p = parametros();
    p.definir(QStringLiteral("CRYPTLIB"), QString::number(int(g.SSLCryptLib())));
    p.definir(QStringLiteral("HTTPLIB"), QString::number(int(g.SSLHttpLib())));
    p.definir(QStringLiteral("XMLSIGN"), QString::number(int(g.SSLXmlSignLib())));
}

bool ConfigLogica::saiuCampo(const Campo& campo)
{
    return campo.nome() == QLatin1String("TIPO_EMISSAO") && saiuBibliotecaSSL();
}

bool ConfigLogica::saiuBibliotecaSSL()
{
    // Every library runs on the certificate's file here, and the serial number is the one read
    // from that file: leaving the library's field clears neither.
    return false;
}

void ConfigLogica::aplicarRegime(const QString& regime)
{
    Dataset& s = sped();
    const auto d = [&s](const char* c, const char* v) { s.definir(QString::fromLatin1(c), QString::fromLatin1(v)); };
    if (regime == QLatin1String("R")) {
        d("COD_INC_TRIB", "1");
        d("IND_APRO_CRED", "1");
        d("COD_TIPO_CONT", "1");
        d("IND_REG_CUM", "9");
    } else if (regime == QLatin1String("P")) {
        d("COD_INC_TRIB", "2");
        d("IND_APRO_CRED", "");
        d("COD_TIPO_CONT", "1");
        d("IND_REG_CUM", "2");
    }
}

bool ConfigLogica::escolherLogo()
{
    const auto r = m_dialogos.abrirArquivo(QStringLiteral("Selecione o Logo"),
                                           QStringLiteral("Arquivos BMP (*.bmp);;Todos os Arquivos (*)"), Home::pasta());
    if (!r)
        return false;
    static const Campo logo {"LOGOMARCA", "Logo Marca", TipoCampo::Arquivo};
    definirCampo(logo, *r);
    return true;
}

ParametrosConexaoApp ConfigLogica::parametrosConexao() const
{
    return {m_conexao.value(QStringLiteral("SERVIDOR_APP")), m_conexao.value(QStringLiteral("USUARIO_APP")),
            m_conexao.value(QStringLiteral("SENHA_APP")), m_conexao.value(QStringLiteral("DATABASE_APP"))};
}

void ConfigLogica::mostrarConexao(const QString& erro)
{
    if (erro.isEmpty())
        m_dialogos.mensagem(QStringLiteral("Conexão APP ok!"));
    else
        m_dialogos.mensagemDetalhada(QStringLiteral("Erro Conexão APP!"), erro, Dialogos::Tipo::Erro);
}

void ConfigLogica::testarConexaoApp()
{
    QString erro;
    try {
        conectarApp(parametrosConexao());
    } catch (const Erro& e) {
        erro = e.mensagem();
    }
    mostrarConexao(erro);
}

// --- the NF-e component -----------------------------------------------------------------------

issuing::ComponentesNFe& ConfigLogica::componentes()
{
    if (!m_componentes)
        m_componentes = std::make_unique<issuing::ComponentesNFe>();
    return *m_componentes;
}

void ConfigLogica::configurarNFe(bool nfce)
{
    // A fresh component each time: nothing of an earlier set-up (another certificate) remains.
    m_componentes = std::make_unique<issuing::ComponentesNFe>();
    // The status check of the NFC-e asks the NFC-e service: the document part of its set-up (the
    // printout's belongs to a terminal, which this screen does not need).
    if (nfce)
        issuing::TModelFiscalDFe::ConfiguraDFe(m_dados, *m_componentes, QStringLiteral("65"));
    else
        issuing::TControllerFiscalDFeNFe::Configura(m_dados, *m_componentes);
    if (aposConfigurarNFe)
        aposConfigurarNFe(*m_componentes);
}

QStringList ConfigLogica::lerDadosCertificado()
{
    m_linhasCertificado.clear();
    gravarParametros();
    configurarNFe();
    TDFeSSL& ssl = componentes().VORaNFe.SSL();
    ssl.CarregarCertificado();
    DadosCertificado d;
    d.numeroSerie = ssl.CertNumeroSerie();
    // The field shows the serial number of the certificate read (the file still comes first
    // when the documents are signed).
    if (!d.numeroSerie.isEmpty()) {
        Dataset& p = parametros();
        if (!p.editando())
            p.editar();
        p.definir(QStringLiteral("NUMEROSERIECERTFICADO"), d.numeroSerie);
        gravarParametros();
    }
    d.razaoSocial = ssl.CertRazaoSocial();
    d.cnpj = ssl.CertCNPJ();
    d.vencimento = ssl.CertDataVenc();
    d.tipo = int(ssl.CertTipo());
    m_linhasCertificado = linhasCertificado(d);
    return m_linhasCertificado;
}

void ConfigLogica::configurarStatus(bool nfce)
{
    configurarNFe(nfce);
}

void ConfigLogica::mostrarStatus()
{
    const TNFeStatusServico& s = componentes().VORaNFe.WebServices().StatusServico;
    const MensagemStatus m = mensagemStatus(s.cStat, s.xMotivo, s.xObs, s.TMed);
    m_dialogos.mensagem(m.texto, m.tipo);
}

void ConfigLogica::verificarStatus(bool nfce)
{
    configurarStatus(nfce);
    componentes().VORaNFe.StatusServico();
    mostrarStatus();
}

} // namespace quorel::admin
