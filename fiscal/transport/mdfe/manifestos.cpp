/*
 * Turns each manifest model into XML and back, and carries that text through signing, validation,
 * file naming, e-mail and printing. A manifest takes its defaults from the configuration of the
 * component that owns its list, and reaches that component through the list whenever it needs
 * settings, the signer or the printer. Generation leaves its text in FXMLOriginal; signing
 * regenerates that text, signs it and stores the result in both FXMLOriginal and FXMLAssinado,
 * which schema validation then reads. The business rules look at the model instead of the text, so
 * the two must agree. Most failures leave as exceptions, while broken business rules are collected
 * into one message.
 */
#include "fiscal/transport/mdfe/manifestos.h"

#include "fiscal/core/tables/chave.h"
#include "fiscal/core/fiscalutil.h"
#include "fiscal/core/lista_documentos.h"
#include "fiscal/core/xml/textoxml.h"
#include "fiscal/core/xml/validadorutil.h"
#include "fiscal/transport/mdfe/componente_mdfe.h"
#include "fiscal/transport/mdfe/damdfe.h"
#include "fiscal/transport/mdfe/escrita.h"
#include "fiscal/transport/mdfe/excecao.h"
#include "fiscal/transport/mdfe/leitura.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

namespace quorel::mdfe {

using textoxml::entre;
using textoxml::semDeclaracao;

namespace {

const QString kQuebra = QStringLiteral("\r\n");

// Printing cannot go on without a printer component, so its absence throws here. EnviarEmail tests
// DAMDFE itself instead, and simply sends no PDF when there is none.
TVORaMDFeDAMDFeClass& damdfeDe(TVORaMDFe& c)
{
    if (!c.DAMDFE())
        throw EVORaMDFeException(QStringLiteral("Componente DAMDFE não associado."));
    return *c.DAMDFE();
}

// Pads to at least two digits: 7 gives "07". A longer number is not cut, so 123 stays "123" and
// cannot match a two-character slice of the key.
QString doisDigitos(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

// ---- Manifesto ---------------------------------------------------------------------------------

Manifesto::Manifesto(TManifestos& ALista)
    : FLista(ALista)
    , FMDFe(std::make_unique<TMDFe>())
{
    // These values are copied once, at construction. A later change of environment in the
    // configuration does not reach Ide.tpAmb, and ValidarRegrasdeNegocios then reports rule 252.
    const TConfiguracoesMDFe& conf = ALista.VORaMDFe().Configuracoes();
    TMDFe& m = *FMDFe;
    m.Ide.modelo = QStringLiteral("58");
    m.infMDFe.versao = VersaoMDFeToDbl(conf.Geral().VersaoDF);
    m.Ide.verProc = QStringLiteral("VORaMDFe");
    m.Ide.tpAmb = conf.WebServices().Ambiente;
    m.Ide.tpEmis = conf.Geral().FormaEmissao;
}

Manifesto::~Manifesto() = default;

RAVOrIVi& Manifesto::ComponenteDFe() const
{
    return componente();
}

// The manifest holds only a reference to its list, so the list must outlive it.
TVORaMDFe& Manifesto::componente() const
{
    return FLista.VORaMDFe();
}

bool Manifesto::Confirmado() const { return TVORaMDFe::cStatConfirmado(cStat()); }
bool Manifesto::Processado() const { return TVORaMDFe::cStatProcessado(cStat()); }
bool Manifesto::Cancelado() const { return TVORaMDFe::cStatCancelado(cStat()); }

// Dropping the non-digits turns "MDFe" plus 44 digits into the bare 44-digit key. An Id without
// digits gives an empty string, which CalcularNomeArquivo rejects.
QString Manifesto::NumID() const
{
    return fiscal::detail::apenasDigitos(FMDFe->infMDFe.Id).trimmed();
}

QString Manifesto::GerarXML()
{
    // The Id is copied before the writer runs, so that GuardarGerado receives both the value from
    // before and the one from after.
    const QString idAnterior = FMDFe->infMDFe.Id;
    const TConfiguracoesMDFe& conf = componente().Configuracoes();
    TMDFeW escritor(*FMDFe);
    ConfigurarEscritor(escritor, conf);
    // The writer follows the manifest's own version: 3 the 3.00 rules, anything else 1.00.
    escritor.VersaoDF = FMDFe->infMDFe.versao == 3 ? TVersaoMDFe::ve300 : TVersaoMDFe::ve100;
    // The time zone setting has to be in place before GerarXml runs.
    TimeZoneConf().Assign(conf.WebServices().TimeZoneConf);
    escritor.GerarXml();
    GuardarGerado(escritor.Gerador.ArquivoFormatoXML, escritor.Gerador.ListaDeAlertas, idAnterior, FMDFe->infMDFe.Id);
    return FXMLOriginal;
}

void Manifesto::Assinar()
{
    TVORaMDFe& c = componente();
    TDFeSSL& ssl = c.SSL();
    // The certificate is checked against the issuer's CNPJ or CPF only when no AntesDeAssinar
    // handler is set.
    if (!ssl.AntesDeAssinar)
        ssl.ValidarCNPJCertificado(FMDFe->Emit.CNPJCPF);

    // A signature or QR group left from an earlier pass must not enter the text being signed.
    FMDFe->signature.Clear();
    FMDFe->infMDFeSupl = {};
    GerarXML();

    const QString assinado = ssl.Assinar(semDeclaracao(FXMLOriginal), QStringLiteral("MDFe"), QStringLiteral("infMDFe"));
    LerValoresAssinatura(assinado, FMDFe->signature);

    // The URL is built from the Id as it stands after GerarXML, so this cannot move above that
    // call.
    FMDFe->infMDFeSupl.qrCodMDFe = c.GetURLQRCode(FMDFe->Ide.cUF, FMDFe->Ide.tpAmb, FMDFe->Ide.tpEmis,
                                                  FMDFe->infMDFe.Id, FMDFe->infMDFe.versao);
    // The signed infMDFe is kept byte for byte: only the QR group goes in, between it and the
    // signature (writing the whole manifest again could change bytes under the signature).
    TMDFeW escritor(*FMDFe);
    // The fragment is inserted into text that is already signed, so it is written without
    // indentation, whatever the configuration says.
    escritor.Gerador.Opcoes.IdentarXML = false;
    escritor.GerarInfMDFeSupl();
    QString completo = assinado;
    // The search runs from the end because the signature follows infMDFe. If none is found, the
    // text is kept without the QR group.
    const qsizetype assinatura = completo.lastIndexOf(QLatin1StringView("<Signature xmlns"));
    if (assinatura >= 0)
        completo.insert(assinatura, escritor.Gerador.ArquivoFormatoXML);
    // FXMLAssinado is copied from FXMLOriginal after this call, so both hold the same text, QR
    // group included.
    SetXMLOriginal(completo);
    FXMLAssinado = FXMLOriginal;
    AcrescentarAlertas(escritor.Gerador.ListaDeAlertas);

    const TArquivosConfMDFe& arq = c.Configuracoes().Arquivos();
    // The flag is true only when saving is on and is not limited to processed manifests.
    GravarAssinado(arq.Salvar && !arq.SalvarApenasMDFeProcessados);
}

// Does not return: Validar relies on the throw to stop at the first failed check.
void Manifesto::falhaValidacao(const QString& titulo, const QString& mensagem)
{
    throw EVORaMDFeException(ErroDeValidacao(titulo, FMDFe->Ide.nMDF, mensagem));
}

void Manifesto::Validar()
{
    TVORaMDFe& c = componente();
    // The signed text is preferred, and the generated or loaded one serves when nothing has been
    // signed. The schema version comes from the model, not from this text.
    const QString xml = FXMLAssinado.isEmpty() ? FXMLOriginal : FXMLAssinado;

    // The modal group alone, in the MDF-e namespace. Every manifest has one: a manifest whose
    // modal is not recognised fails here.
    const QString elemento = ElementoModal(TVORaMDFe::IdentificaSchemaModal(xml));
    QString modal;
    if (!elemento.isEmpty())
        modal = u'<' + elemento + QStringLiteral(" xmlns=\"") + kNamespaceMDFe + QStringLiteral("\">")
            + entre(xml, u'<' + elemento + u'>', QStringLiteral("</") + elemento + u'>').trimmed()
            + QStringLiteral("</") + elemento + u'>';
    // With an unrecognised modal only the declaration remains here, and the check below is what
    // turns that into a failure.
    modal = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>") + modal;

    const QString documento = ObterDFeXML(xml, QStringLiteral("MDFe"), kNamespaceMDFe);
    QString erro;
    bool modalValido = false;
    try {
        modalValido = c.SSL().Validar(modal, c.GerarNomeArqSchemaModal(xml, FMDFe->infMDFe.versao), erro);
    } catch (const Erro& e) {
        // No schema for an unrecognised modal: the modal check has failed, not the program.
        erro = e.mensagem();
    }
    if (!modalValido)
        falhaValidacao(QStringLiteral("Falha na validação do Modal do Manifesto: "), erro);
    // The document was cut out earlier, but its absence is reported only after the modal check, so
    // a modal error comes first.
    if (documento.isEmpty())
        falhaValidacao(QStringLiteral("Falha na validação dos dados do Manifesto: "),
                       QStringLiteral("MDFe não encontrada no XML"));
    if (!c.SSL().Validar(documento, c.GerarNomeArqSchema(TLayOutMDFe::LayMDFeRecepcao, FMDFe->infMDFe.versao), erro))
        falhaValidacao(QStringLiteral("Falha na validação dos dados do Manifesto: "), erro);
}

bool Manifesto::VerificarAssinatura()
{
    return VerificarAssinaturaDoElemento(QStringLiteral("MDFe"), kNamespaceMDFe, QStringLiteral("infMDFe"),
                                         QStringLiteral("Falha na validação da assinatura do Manifesto: "),
                                         FMDFe->Ide.nMDF);
}

namespace {

// The access key in the Id ("MDFe" + 44 digits) against the manifest's fields; the check digit
// is not compared. A CPF issuer is padded on the left like a CNPJ.
bool chaveConfere(const TMDFe& m)
{
    const QString& id = m.infMDFe.Id;
    // The last position read below is 40 + 8 - 1 = 47. The check digit sits at 48 and is not
    // needed.
    if (id.size() < 47)
        return false;
    // Positions count from 1 over the whole Id, prefix included: pos(5, 2) reads the first two
    // digits after "MDFe".
    const auto pos = [&](int inicio, int tamanho) { return id.mid(inicio - 1, tamanho); };
    // Series 1 becomes "001" and number 123 becomes "000000123". A value too wide for its field
    // stays longer than the slice and makes the comparison fail.
    const auto zeros = [](qint64 n, int largura) { return QStringLiteral("%1").arg(n, largura, 10, QLatin1Char('0')); };
    return pos(5, 2) == doisDigitos(m.Ide.cUF)
        && pos(7, 2) == m.Ide.dhEmi.toString(QStringLiteral("yy"))
        && pos(9, 2) == m.Ide.dhEmi.toString(QStringLiteral("MM"))
        && pos(11, 14) == fiscal::detail::apenasDigitos(m.Emit.CNPJCPF).rightJustified(14, u'0')
        && pos(25, 2) == m.Ide.modelo
        && pos(27, 3) == zeros(m.Ide.serie, 3)
        && pos(30, 9) == zeros(m.Ide.nMDF, 9)
        && pos(39, 1) == TpEmisToStr(m.Ide.tpEmis)
        && pos(40, 8) == zeros(m.Ide.cMDF, 8);
}

} // namespace

bool Manifesto::ValidarRegrasdeNegocios()
{
    const TMDFe& m = *FMDFe;
    const TConfiguracoesMDFe& conf = componente().Configuracoes();
    QString erros;
    // Adds one line per broken rule instead of stopping, so a single call reports them all. The
    // conditions are evaluated before the call, whatever failed earlier.
    const auto regra = [&](bool falha, const char16_t* mensagem) {
        if (falha)
            erros += QString::fromUtf16(mensagem) + kQuebra;
    };
    regra(!ValidarCodigoDFe(m.Ide.cMDF, m.Ide.nMDF, 8), u"897-Rejeição: Código numérico em formato inválido ");
    regra(m.Ide.tpAmb != conf.WebServices().Ambiente,
          u"252-Rejeição: Tipo do ambiente do MDF-e difere do ambiente do Web Service");
    // The state code is the first two digits of the municipality code: 3550308 gives 35. An
    // unfilled 0 gives 0.
    regra(QString::number(m.Emit.enderEmit.cMun).left(2).toInt() != conf.WebServices().UFCodigo(),
          u"226-Rejeição: Código da UF do Emitente diverge da UF autorizadora");
    regra(m.Emit.enderEmit.UF != conf.WebServices().UF(),
          u"247-Rejeição: Sigla da UF do Emitente difere da UF do Web Service");
    regra(!chaveConfere(m), u"227-Rejeição: Chave de Acesso do Campo Id difere da concatenação dos campos correspondentes");
    // Offset 6 skips "MDFe" and the two state digits, leaving the year. Two-digit strings compare
    // in numeric order, and a missing Id gives an empty string, which also sorts below "12".
    regra(m.infMDFe.Id.mid(6, 2) < QStringLiteral("12"), u"666-Rejeição: Ano da chave de acesso é inferior a 2012");
    if (conf.Geral().VersaoDF == TVersaoMDFe::ve300) {
        // The rule applies to an own-cargo issuer on the road modal whose traction vehicle has no
        // separate owner, or has the issuer itself as owner.
        const QString dono = m.rodo.veicTracao.prop.CNPJCPF;
        regra(m.Ide.tpTransp != TTransportadorMDFe::ttNenhum && m.Ide.tpEmit == TTpEmitenteMDFe::teTranspCargaPropria
                  && m.Ide.modal == TModalMDFe::moRodoviario && (dono.isEmpty() || dono == m.Emit.CNPJCPF),
              u"458-Rejeição: Tipo de transportador (tpTransp) não deve ser preenchido");
    }
    if (!erros.isEmpty())
        erros.prepend(QStringLiteral("Erro(s) nas Regras de negócios do Manifesto: ") + QString::number(m.Ide.nMDF)
                      + kQuebra);
    // Assigned on success too, so an earlier failure message does not survive a passing run.
    FErroRegrasdeNegocios = erros;
    return erros.isEmpty();
}

bool Manifesto::LerXML(const QString& AXML)
{
    // The text is stored before it is read, so it stays in place even if the reader throws. Since
    // the reader appends to lists, loading twice into the same manifest repeats their items.
    SetXMLOriginal(AXML);
    TMDFeR leitor(*FMDFe);
    leitor.Leitor.Arquivo = AXML;
    leitor.LerXml();
    return true;
}

QString Manifesto::CalcularNomeArquivo() const
{
    const QString id = NumID();
    if (id.isEmpty())
        throw EVORaMDFeException(QStringLiteral("ID Inválido. Impossível Salvar XML"));
    return id + QStringLiteral("-mdfe.xml");
}

QString Manifesto::CalcularPathArquivo()
{
    TArquivosConfMDFe& arq = componente().Configuracoes().Arquivos();
    // The folder date is either the emission date or the current moment, so with the latter the
    // same manifest can get a different path on another day.
    const QDateTime data = arq.EmissaoPathMDFe ? FMDFe->Ide.dhEmi : QDateTime::currentDateTime();
    QString pasta = arq.GetPathMDFe(data, FMDFe->Emit.CNPJCPF, FMDFe->Emit.IE);
    if (!pasta.endsWith(u'/'))
        pasta += u'/';
    return pasta;
}

void Manifesto::EnviarEmail(const QString& sPara, const QString& sAssunto, const QStringList* sMensagem,
                            bool EnviaPDF, const QStringList* sCC, const QStringList* Anexos,
                            const QStringList* sReplyTo)
{
    TVORaMDFe& c = componente();
    if (!c.MAIL())
        throw EVORaMDFeException(QStringLiteral("Componente VORaMail não associado"));
    // Works on a copy, so adding the PDF does not alter the caller's list.
    QStringList anexos = Anexos ? *Anexos : QStringList();
    QBuffer xml;
    xml.open(QIODevice::ReadWrite);
    GravarStream(xml);
    if (EnviaPDF && c.DAMDFE()) {
        TVORaMDFeDAMDFeClass& d = *c.DAMDFE();
        d.ImprimirDAMDFePDF(FMDFe.get());
        // The file the printer wrote: its own name or sub-folder may differ from the key's.
        anexos << d.ArquivoPDF();
    }
    const QByteArray bytes = xml.data();
    c.EnviarEmail(sPara, sAssunto, sMensagem, sCC, &anexos, &bytes, NumID() + QStringLiteral("-mdfe.xml"), sReplyTo,
                  nullptr);
}

void Manifesto::Imprimir()
{
    damdfeDe(componente()).ImprimirDAMDFe(FMDFe.get());
}

void Manifesto::ImprimirPDF()
{
    damdfeDe(componente()).ImprimirDAMDFePDF(FMDFe.get());
}

// ---- TManifestos -------------------------------------------------------------------------------

void TManifestos::GerarMDFe()
{
    ParaCada([](Manifesto& m) { m.GerarXML(); });
}

bool TManifestos::VerificarAssinatura(QString& Erros)
{
    return VerificarAssinaturas(Erros, QStringLiteral("Nenhum MDFe carregado"));
}

void TManifestos::Imprimir()
{
    // Passes null where a single manifest passes its own model.
    damdfeDe(FDono).ImprimirDAMDFe(nullptr);
}

void TManifestos::ImprimirPDF()
{
    damdfeDe(FDono).ImprimirDAMDFePDF(nullptr);
}

void TManifestos::Falhar(const QString& mensagem) const
{
    throw EVORaMDFeException(mensagem);
}

bool TManifestos::LoadFromString(const QString& AXMLString, bool AGerarMDFe)
{
    // The declaration is removed before splitting. Both wrapper endings, mdfeProc and procMDFe,
    // are given so that processed manifests can be split as well as bare ones.
    return Carregar(DividirDocumentos(semDeclaracao(AXMLString), QStringLiteral("</MDFe>"), QStringLiteral("<MDFe "),
                                      {QStringLiteral("</mdfeProc>"), QStringLiteral("</procMDFe>")}),
                    AGerarMDFe);
}

} // namespace quorel::mdfe
