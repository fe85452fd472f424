#include "fiscal/nfe/notasfiscais.h"

#include "fiscal/core/fiscalutil.h"
#include "fiscal/core/xml/gerador_excecao.h"
#include "fiscal/nfe/document/nfer.h"
#include "fiscal/nfe/document/regras_negocio.h"

#include <QDir>
#include <algorithm>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace quorel {

namespace {

const QString kNamespaceNFe = QStringLiteral("http://www.portalfiscal.inf.br/nfe");

QString somenteDigitos(const QString& texto)
{
    QString r;
    for (const QChar c : texto)
        if (c >= u'0' && c <= u'9')
            r += c;
    return r;
}

QString entre(const QString& xml, QStringView abre, QStringView fecha, qsizetype desde = 0)
{
    const qsizetype i = xml.indexOf(abre, desde);
    if (i < 0)
        return {};
    const qsizetype ini = i + abre.size();
    const qsizetype f = xml.indexOf(fecha, ini);
    return f < 0 ? QString() : xml.mid(ini, f - ini);
}

// The last place of a mark that starts with '<', looked for from the end by that '<': the signature's
// certificate (most of the tail) holds no '<', so the scan touches each of its characters once,
// where the general backward search hashed every one of them.
qsizetype ultimaMarca(QStringView texto, QLatin1StringView marca)
{
    const qsizetype n = marca.size();
    const char16_t* const d = texto.utf16();
    for (qsizetype i = texto.size() - n; i >= 0; --i) {
        if (d[i] != u'<') continue;
        qsizetype k = 1;
        while (k < n && d[i + k] == marca[k].unicode())
            ++k;
        if (k == n) return i;
    }
    return -1;
}

bool temAssinatura(const QString& xml)
{
    return xml.contains(u"<Signature") && xml.contains(u"</Signature>");
}

QString comBarra(const QString& pasta)
{
    if (pasta.isEmpty() || pasta.endsWith(u'/'))
        return pasta;
    return pasta + u'/';
}

QString nomeModelo(int modelo)
{
    return modelo == 65 ? QStringLiteral("NFCe") : QStringLiteral("NFe");
}

} // namespace

// ---- NotaFiscal ------------------------------------------------------------------------------

NotaFiscal::NotaFiscal(TDonoNotasFiscais& ADono)
    : FDono(ADono)
{
    FNFe.Ide.modelo = ADono.ModeloDF();
    FNFe.infNFe.setVersao(VersaoDFToDbl(ADono.VersaoDF()));
    FNFe.Ide.tpNF = TpcnTipoNFe::tnSaida;
    FNFe.Ide.indPag = TpcnIndicadorPagamento::ipVista;
    FNFe.Ide.verProc = QStringLiteral("Quorel");
    FNFe.Ide.tpAmb = ADono.Ambiente();
    FNFe.Ide.tpEmis = ADono.FormaEmissao();
    FNFe.Emit.EnderEmit.xPais = QStringLiteral("BRASIL");
    FNFe.Emit.EnderEmit.cPais = 1058;
    FNFe.Emit.EnderEmit.nro = QStringLiteral("SEM NUMERO");
    FNFe.Dest.EnderDest.xPais = QStringLiteral("BRASIL");
    FNFe.Dest.EnderDest.cPais = 1058;
    if (const TDANFeLigado* danfe = ADono.DANFE())
        FNFe.Ide.tpImp = danfe->TipoDANFE();
}

void NotaFiscal::setXMLOriginal(const QString& AValue)
{
    FXMLOriginal = AValue;
    FXMLAssinado = temAssinatura(AValue) ? AValue : QString();
}

QString NotaFiscal::GetXMLAssinado()
{
    if (FXMLAssinado.isEmpty())
        Assinar();
    return FXMLAssinado;
}

bool CstatConfirmadaNFe(int AValue)
{
    switch (AValue) {
    case 100:
    case 110:
    case 150:
    case 301:
    case 302:
    case 303: return true;
    default: return false;
    }
}

bool CstatCanceladaNFe(int AValue)
{
    switch (AValue) {
    case 101:
    case 135:
    case 151:
    case 155: return true;
    default: return false;
    }
}

QString NotaFiscal::NumID() const
{
    return somenteDigitos(FNFe.infNFe.ID);
}

QString NotaFiscal::GerarXML()
{
    gerarXML();
    FXMLAssinado = temAssinatura(FXMLOriginal) ? FXMLOriginal : QString();
    return FXMLOriginal;
}

void NotaFiscal::gerarXML()
{
    escrever();
}

std::unique_ptr<TNFeW> NotaFiscal::escrever()
{
    const QString idAnterior = FNFe.infNFe.ID;
    auto escritor = std::make_unique<TNFeW>(FNFe);
    FDono.ConfigurarEscritor(*escritor);
    escritor->Opcoes.GerarTXTSimultaneamente = false;
    escritor->GerarXml();
    FXMLOriginal = escritor->Gerador.ArquivoFormatoXML;
    FXMLAssinado.clear();
    FFimCorpo = escritor->FimDoCorpo();
    FAlertasCorpo = escritor->Gerador.ListaDeAlertas.mid(0, FFimCorpo.alertas);

    if (!NomeArq.isEmpty() && FNFe.infNFe.ID != idAnterior)
        NomeArq = CalcularNomeArquivoCompleto({}, QFileInfo(NomeArq).path());
    Alertas = escritor->Gerador.ListaDeAlertas.join(u'\n');
    return escritor;
}

void NotaFiscal::Assinar()
{
    TDFeSSL& ssl = FDono.SSL();
    if (!ssl.AntesDeAssinar)
        ssl.ValidarCNPJCertificado(FNFe.Emit.CNPJCPF);

    const bool nfce = FNFe.Ide.modelo == 65;
    // Refused before anything is signed: a QR code over an invented token is rejected by every consult.
    if (nfce && FDono.TokenCSC().CSC.trimmed().isEmpty())
        throw VIROrEZoZevuverev(MensagemSemCSC());

    // A signature or QR code left from an earlier pass must not enter the text being signed.
    FNFe.signature.Clear();
    FNFe.infNFeSupl = {};
    // The body is about to be signed: whether it holds a signature of its own (a whole scan of
    // it) matters only when signing fails, and is then seen to as GerarXML sees to it.
    const std::unique_ptr<TNFeW> escritorCorpo = escrever();

    QString assinado;
    try {
        // The text as written is signed from the writer's own record of its canonical form; a
        // text that opens with a declaration is signed without it, read again as before.
        if (!FXMLOriginal.startsWith(u"<?xml")) {
            assinado = ssl.Assinar(escritorCorpo->Gerador, QStringLiteral("NFe"), QStringLiteral("infNFe"));
        } else {
            QString xml = FXMLOriginal;
            xml.remove(0, xml.indexOf(u"?>") + 2);
            assinado = ssl.Assinar(xml, QStringLiteral("NFe"), QStringLiteral("infNFe"));
        }
    } catch (...) {
        FXMLAssinado = temAssinatura(FXMLOriginal) ? FXMLOriginal : QString();
        throw;
    }
    FXMLOriginal = assinado;
    FXMLAssinado = assinado;

    // The signature's values are read from the signature itself, near the end of the text: the
    // body before it escapes every '<' and '"' of its texts, so none of these marks is found there,
    // and scanning the whole document four times cost more than the tail it is in.
    const qsizetype fimCorpo = ultimaMarca(assinado, QLatin1StringView("<Signature xmlns"));
    const qsizetype desde = std::max<qsizetype>(fimCorpo, 0);
    FNFe.signature.URI = entre(assinado, u"Reference URI=\"", u"\"", desde);
    FNFe.signature.DigestValue = entre(assinado, u"<DigestValue>", u"</DigestValue>", desde);
    FNFe.signature.SignatureValue = entre(assinado, u"<SignatureValue>", u"</SignatureValue>", desde);
    FNFe.signature.X509Certificate = entre(assinado, u"<X509Certificate>", u"</X509Certificate>", desde);

    if (nfce) {
        const TpcnVersaoDF versaoDF = FDono.VersaoDF();
        const TpcnVersaoQrCode versaoQR = AjustarVersaoQRCode(FDono.VersaoQRCode(), versaoDF);
        const QString dest = !FNFe.Dest.idEstrangeiro.trimmed().isEmpty() ? FNFe.Dest.idEstrangeiro.trimmed()
                                                                          : FNFe.Dest.CNPJCPF.trimmed();
        FNFe.infNFeSupl.qrCode = MontarQRCodeNFCe(FDono.URLQRCode(FNFe.Ide.cUF, FNFe.Ide.tpAmb, versaoQR), versaoQR, FNFe.Ide.cUF,
                                                  FNFe.Ide.tpAmb, NumID(), dest, FNFe.Ide.dEmi, FNFe.Total.ICMSTot.vNF,
                                                  FNFe.Total.ICMSTot.vICMS, FNFe.signature.DigestValue, FDono.TokenCSC());
        if (FNFe.infNFe.Versao() >= 4.0)
            FNFe.infNFeSupl.urlChave = FDono.URLConsultaNFCe(FNFe.Ide.cUF, FNFe.Ide.tpAmb, versaoQR);
        // The supplement lies outside infNFe, so the signature written back from the model stays valid.
        // The body is kept as it was signed and only the tail is written again (not the whole
        // document: half the cost). The tail goes without line breaks or indentation, as the
        // signer wrote what it signed: the indented body generated again would no longer be the
        // text signed, nor would an indented SignedInfo match its signature value.
        if (FFimCorpo.posicao >= 0 && fimCorpo > 0) {
            TNFeW escritor(FNFe);
            FDono.ConfigurarEscritor(escritor);
            escritor.Opcoes.GerarTXTSimultaneamente = false;
            escritor.Gerador.Opcoes.IdentarXML = false;
            escritor.GerarFim(FFimCorpo);
            // The tail written again holds the signature, so the text is known to be signed
            // without looking through the body for it.
            const QString& fim = escritor.Gerador.ArquivoFormatoXML;
            if (temAssinatura(fim)) {
                FXMLOriginal = QStringView(assinado).left(fimCorpo) + fim;
                FXMLAssinado = FXMLOriginal;
            } else {
                setXMLOriginal(assinado.left(fimCorpo) + fim);
            }
            Alertas = (FAlertasCorpo + escritor.Gerador.ListaDeAlertas).join(u'\n');
        } else {
            GerarXML();
        }
    }

    if (FDono.SalvarAoAssinar())
        GravarXML(NomeArq);
}

QString NotaFiscal::xmlParaConferir(bool& achou) const
{
    const QString xml = ObterDFeXML(FXMLAssinado.isEmpty() ? FXMLOriginal : FXMLAssinado, QStringLiteral("NFe"),
                                    kNamespaceNFe);
    achou = !xml.isEmpty();
    return xml;
}

void NotaFiscal::Validar()
{
    concluirValidacao(conferenciaEsquema()());
}

std::function<std::optional<QString>()> NotaFiscal::conferenciaEsquema()
{
    bool achou = false;
    const QString xml = xmlParaConferir(achou);
    if (!achou)
        return []() -> std::optional<QString> { return QStringLiteral("NFe não encontrada no XML"); };
    const QString schema = FDono.ArquivoSchemaNFe(FNFe.infNFe.Versao(), FNFe.Ide.modelo, FNFe.Ide.cUF);
    TDFeSSL& ssl = FDono.SSL();
    return [xml, schema, &ssl]() -> std::optional<QString> {
        QString erro;
        if (ssl.Validar(xml, schema, erro))
            return std::nullopt;
        return erro;
    };
}

void NotaFiscal::concluirValidacao(const std::optional<QString>& falha)
{
    if (!falha)
        return;
    ErroValidacao = QStringLiteral("Falha na validação dos dados da nota: ") + QString::number(FNFe.Ide.nNF)
        + u'\n' + Alertas;
    ErroValidacaoCompleto = ErroValidacao + u'\n' + *falha;
    throw VIROrEZoZevuverev(FDono.ExibirErroSchema() ? ErroValidacaoCompleto : ErroValidacao);
}

bool NotaFiscal::VerificarAssinatura()
{
    bool achou = false;
    const QString xml = xmlParaConferir(achou);
    QString erro;
    bool ok = false;
    if (!achou)
        erro = QStringLiteral("NFe não encontrada no XML");
    else
        ok = FDono.SSL().VerificarAssinatura(xml, erro, QStringLiteral("infNFe"));
    if (!ok)
        ErroValidacao = QStringLiteral("Falha na validação da assinatura da nota: ")
            + QString::number(FNFe.Ide.nNF) + u'\n' + erro;
    return ok;
}

bool NotaFiscal::ValidarRegrasdeNegocios()
{
    TParametrosRegrasNegocio parametros;
    parametros.UFCodigo = FDono.UFCodigo();
    parametros.Ambiente = FDono.Ambiente();
    parametros.FormaEmissao = FDono.FormaEmissao();
    parametros.Agora = FDono.DataHoraAtual();
    ErroRegrasdeNegocios = TextoRegrasdeNegocios(FNFe.Ide.nNF, RegrasdeNegociosNFe(FNFe, parametros));
    return ErroRegrasdeNegocios.isEmpty();
}

bool NotaFiscal::LerXML(const QString& AXML)
{
    setXMLOriginal(AXML);
    TNFeR leitor(FNFe);
    leitor.Leitor.Arquivo = AXML;
    leitor.LerXml();
    return true;
}

QString NotaFiscal::CalcularNomeArquivoCompleto(QString NomeArquivo, QString PathArquivo)
{
    if (NomeArquivo.isEmpty()) {
        if (NumID().isEmpty())
            throw VIROrEZoZevuverev(QStringLiteral("ID Inválido. Impossível Salvar XML"));
        NomeArquivo = NumID() + QStringLiteral("-nfe.xml");
    }
    if (NomeArquivo.contains(u'/'))
        return NomeArquivo;
    PathArquivo = PathArquivo.isEmpty() ? FDono.PastaNFe(FNFe) : PathArquivo;
    return comBarra(PathArquivo) + NomeArquivo;
}

bool NotaFiscal::GravarXML(const QString& NomeArquivo, const QString& PathArquivo)
{
    if (FXMLOriginal.isEmpty())
        GerarXML();
    NomeArq = CalcularNomeArquivoCompleto(NomeArquivo, PathArquivo);
    const QFileInfo info(NomeArq);
    if (!QDir().mkpath(info.path()))
        throw VIROrEZoZevuverev(QStringLiteral("Não foi possível criar a pasta: ") + info.path());
    // Written whole or not at all: a half-written document would be read back as corrupt.
    QSaveFile f(NomeArq);
    if (!f.open(QIODevice::WriteOnly) || f.write(FXMLOriginal.toUtf8()) < 0 || !f.commit())
        throw VIROrEZoZevuverev(QStringLiteral("Não foi possível gravar o arquivo: ") + NomeArq);
    return true;
}

bool NotaFiscal::GravarStream(QIODevice& AStream)
{
    if (FXMLOriginal.isEmpty())
        GerarXML();
    EsvaziarStream(AStream);
    AStream.write(FXMLOriginal.toUtf8());
    return true;
}

// ---- TNotasFiscais ---------------------------------------------------------------------------

NotaFiscal& TNotasFiscais::Add()
{
    FItens.push_back(std::make_unique<NotaFiscal>(FDono));
    return *FItens.back();
}

NotaFiscal& TNotasFiscais::Insert(int Index)
{
    auto it = FItens.insert(FItens.begin() + Index, std::make_unique<NotaFiscal>(FDono));
    return **it;
}

void TNotasFiscais::GerarNFe()
{
    for (auto& n : FItens)
        n->GerarXML();
}

void TNotasFiscais::Assinar()
{
    for (auto& n : FItens)
        n->Assinar();
}

void TNotasFiscais::Validar()
{
    for (auto& n : FItens)
        n->Validar();
}

bool TNotasFiscais::VerificarAssinatura(QString& Erros)
{
    Erros.clear();
    if (FItens.empty()) {
        Erros = QStringLiteral("Nenhuma %1 carregada").arg(nomeModelo(FDono.ModeloDF()));
        return false;
    }
    bool ok = true;
    for (auto& n : FItens)
        if (!n->VerificarAssinatura()) {
            ok = false;
            Erros += n->ErroValidacao;
            Erros += u'\n';
        }
    return ok;
}

bool TNotasFiscais::ValidarRegrasdeNegocios(QString& Erros)
{
    Erros.clear();
    bool ok = true;
    for (auto& n : FItens) {
        if (n->ValidarRegrasdeNegocios())
            continue;
        ok = false;
        if (!Erros.contains(n->ErroRegrasdeNegocios))
            Erros += n->ErroRegrasdeNegocios + u"\r\n";
    }
    return ok;
}

QStringList DividirDocumentosNFe(const QString& ATexto)
{
    // An authorised document ends at its wrapper, but only the wrapper of this same document:
    // one that closes after the next NF-e starts belongs to that one.
    return DividirDocumentos(ATexto, QStringLiteral("</NFe>"), QStringLiteral("<NFe"),
                             {QStringLiteral("</nfeProc>"), QStringLiteral("</procNFe>")});
}

bool TNotasFiscais::LoadFromString(const QString& AXMLString, bool AGerarNFe)
{
    const QStringList pecas = DividirDocumentosNFe(AXMLString);
    for (const QString& peca : pecas) {
        NotaFiscal& n = Add();
        n.LerXML(peca);
        if (AGerarNFe)
            n.GerarXML();
    }
    return !FItens.empty();
}

bool TNotasFiscais::LoadFromFile(const QString& CaminhoArquivo, bool AGerarNFe)
{
    QFile f(CaminhoArquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw VIROrEZoZevuverev(QStringLiteral("Arquivo não encontrado ou sem permissão de leitura: ")
                                + CaminhoArquivo);
    QString texto = QString::fromUtf8(f.readAll());
    if (!texto.contains(u"<?xml"))
        texto.prepend(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    const int antes = Count();
    const bool ok = LoadFromString(texto, AGerarNFe);
    if (ok)
        for (int i = antes; i < Count(); ++i)
            Items(i).NomeArq = CaminhoArquivo;
    return ok;
}

bool TNotasFiscais::LoadFromStream(QIODevice& AStream, bool AGerarNFe)
{
    AStream.seek(0);
    return LoadFromString(QString::fromUtf8(AStream.readAll()), AGerarNFe);
}

bool TNotasFiscais::GravarXML(const QString& APathNomeArquivo)
{
    QString nome, pasta;
    if (!APathNomeArquivo.isEmpty()) {
        const QFileInfo info(APathNomeArquivo);
        nome = info.fileName();
        pasta = APathNomeArquivo.contains(u'/') ? info.path() : QString();
    }
    bool ok = true;
    for (auto& n : FItens) {
        if (!ok)
            break;
        ok = n->GravarXML(nome, pasta);
    }
    return ok;
}

} // namespace quorel
