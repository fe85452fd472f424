/*
 * Carries a transport document between its fields and its XML: it generates, signs, validates,
 * checks business rules, reads, names, mails and prints. Assinar rebuilds the XML from the fields
 * and leaves the signed text in FXMLAssinado, which Validar prefers to FXMLOriginal, so a field
 * changed after signing is not in the validated text until the document is signed again. Settings,
 * certificate, mail and DACTE printer are reached through the list that holds the document and its
 * component. The list applies the same operations to its documents and splits a loaded text into
 * them.
 */
#include "fiscal/transport/cte/conhecimentos.h"

#include "fiscal/core/fiscalutil.h"
#include "fiscal/core/lista_documentos.h"
#include "fiscal/core/xml/textoxml.h"
#include "fiscal/core/tables/chave.h"
#include "fiscal/transport/cte/componente_cte.h"
#include "fiscal/core/xml/validadorutil.h"
#include "fiscal/transport/cte/dacte.h"
#include "fiscal/transport/cte/escrita.h"
#include "fiscal/transport/cte/excecao.h"
#include "fiscal/transport/cte/leitura.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace quorel::cte {

using textoxml::entre;
using textoxml::semDeclaracao;

namespace {

const QString kQuebra = QStringLiteral("\r\n");

// Turns the optional printer link into a reference or an exception, so the printing methods need
// no null test.
TVORaCTeDACTEClass& dacteDe(TVORaCTe& c)
{
    if (!c.DACTE())
        throw EVORaCTeException(QStringLiteral("Componente DACTE não associado."));
    return *c.DACTE();
}

// Layout and document element of a model code.
struct Modelo {
    TLayOutCTe layout;
    QString elemento;
};
// Any code other than 67 and 64 is handled as a CT-e, including a model left at 0.
Modelo modeloDoDocumento(int modelo)
{
    switch (modelo) {
    case 67: return {TLayOutCTe::LayCTeRecepcaoOS, QStringLiteral("CTeOS")};
    case 64: return {TLayOutCTe::LayCTeRecepcaoGTVe, QStringLiteral("GTVe")};
    default: return {TLayOutCTe::LayCTeRecepcao, QStringLiteral("CTe")};
    }
}

} // namespace

// ---- Conhecimento ------------------------------------------------------------------------------

Conhecimento::Conhecimento(TConhecimentos& ALista)
    : FLista(ALista)
    , FCTe(std::make_unique<TCTe>())
{
    TVORaCTe& c = ALista.VORaCTe();
    const TConfiguracoesCTe& conf = c.Configuracoes();
    TCTe& m = *FCTe;
    // The settings are copied once, when the document is created. Changing the model, version,
    // environment or emission form in the configuration later does not reach documents already in
    // the list.
    m.ide.modelo = conf.Geral().ModeloDFCodigo();
    m.infCTe.versao = VersaoCTeToDbl(conf.Geral().VersaoDF());
    m.ide.tpCTe = TpcteTipoCTe::tcNormal;
    m.ide.verProc = QStringLiteral("VORaCTe");
    m.ide.tpAmb = conf.WebServices().Ambiente;
    m.ide.tpEmis = conf.Geral().FormaEmissao;
    m.ide.indGlobalizado = TIndicador::tiNao;
    m.infCTeNorm.infCteSub.indAlteraToma = TIndicador::tiNao;
    // The print layout comes from the printer only if one is linked at this moment; linking one
    // later does not update the document.
    if (const TVORaCTeDACTEClass* d = c.DACTE())
        m.ide.tpImp = d->TipoDACTE;
}

Conhecimento::~Conhecimento() = default;

RAVOrIVi& Conhecimento::ComponenteDFe() const
{
    return componente();
}

TVORaCTe& Conhecimento::componente() const
{
    return FLista.VORaCTe();
}

QString Conhecimento::elementoDocumento() const
{
    return modeloDoDocumento(FCTe->ide.modelo).elemento;
}

// The three tests differ: 100 and 150 are both confirmed and processed, 110 is processed but not
// confirmed, and 101 is only cancelled.
bool Conhecimento::Confirmado() const { return TVORaCTe::cStatConfirmado(cStat()); }
bool Conhecimento::Processado() const { return TVORaCTe::cStatProcessado(cStat()); }
bool Conhecimento::Cancelado() const { return TVORaCTe::cStatCancelado(cStat()); }

QString Conhecimento::NumID() const
{
    // The Id is the letters "CTe" followed by the key, so keeping the digits leaves the key alone.
    // An empty Id gives an empty text, which CalcularNomeArquivo refuses.
    return fiscal::detail::apenasDigitos(FCTe->infCTe.Id).trimmed();
}

QString Conhecimento::GerarXML()
{
    // The writer works directly on the document's fields, so the Id is copied before it runs;
    // GuardarGerado receives both the earlier Id and the resulting one.
    const QString idAnterior = FCTe->infCTe.Id;
    const TConfiguracoesCTe& conf = componente().Configuracoes();
    TCTeW escritor(*FCTe);
    ConfigurarEscritor(escritor, conf);
    TimeZoneConf().Assign(conf.WebServices().TimeZoneConf);
    escritor.GerarXml();
    GuardarGerado(escritor.Gerador.ArquivoFormatoXML, escritor.Gerador.ListaDeAlertas, idAnterior, FCTe->infCTe.Id);
    return FXMLOriginal;
}

void Conhecimento::Assinar()
{
    TVORaCTe& c = componente();
    TDFeSSL& ssl = c.SSL();
    // The authority refuses what an expired certificate signs: refused here with the message the
    // send gives, before anything is generated or signed.
    const TCertificadosConf& cert = c.Configuracoes().Certificados();
    // The expiry is read only when a serial number, PFX data or a PFX file identifies a
    // certificate. A date that is not valid does not block the signing.
    if (cert.VerificarValidade
        && (!cert.NumeroSerie().isEmpty() || !cert.DadosPFX().isEmpty() || !cert.ArquivoPFX().isEmpty())) {
        const QDateTime venc = ssl.CertDataVenc();
        if (venc.isValid() && venc < QDateTime::currentDateTime())
            throw EVORaCTeException(QStringLiteral("Data de Validade do Certificado já expirou: ")
                                    + venc.toString(QStringLiteral("dd/MM/yyyy")));
    }
    // The certificate's CNPJ is compared with the issuer's only when no AntesDeAssinar is set.
    if (!ssl.AntesDeAssinar)
        ssl.ValidarCNPJCertificado(FCTe->Emit.CNPJ);

    // A signature or QR group left from an earlier pass must not enter the text being signed.
    FCTe->signature.Clear();
    FCTe->infCTeSupl = {};
    GerarXML();
    // The QR text needs only the key: worked out before signing, so a document whose state has
    // no QR address (or whose cUF is no state) fails with nothing signed.
    const QString qrCode = c.GetURLQRCode(FCTe->ide.cUF, FCTe->ide.tpAmb, FCTe->ide.tpEmis, FCTe->infCTe.Id, FCTe->infCTe.versao);

    // Signed over the element of the document's own model, as validation reads it.
    const QString assinado = ssl.Assinar(semDeclaracao(FXMLOriginal), elementoDocumento(), QStringLiteral("infCte"));
    // The values just signed are read back into the fields, so the document in memory matches its
    // XML.
    LerValoresAssinatura(assinado, FCTe->signature);

    FCTe->infCTeSupl.qrCodCTe = qrCode;
    // The signed infCte is kept byte for byte: only the QR group goes in, between it and the
    // signature (writing the whole document again could change bytes under the signature).
    TCTeW escritor(*FCTe);
    // The group is written without indentation, so no added whitespace ends up between the signed
    // element and the signature.
    escritor.Gerador.Opcoes.IdentarXML = false;
    escritor.GerarInfCTeSupl();
    // Right after the signed element, whatever prefix or layout the signature was written with.
    static const QString fimInfCte = QStringLiteral("</infCte>");
    // The closing tag has 9 characters: found at position 1000, the QR group goes in at 1009, just
    // outside the signed element. Inserting it any earlier would change the signed content.
    const qsizetype fim = assinado.indexOf(fimInfCte);
    if (fim < 0)
        throw EVORaCTeException(QStringLiteral("infCte não encontrada no XML"));
    QString completo = assinado;
    completo.insert(fim + fimInfCte.size(), escritor.Gerador.ArquivoFormatoXML);
    // From here both texts hold the signed document with its QR group. FXMLAssinado is copied from
    // FXMLOriginal, so it has to be set second.
    SetXMLOriginal(completo);
    FXMLAssinado = FXMLOriginal;
    AcrescentarAlertas(escritor.Gerador.ListaDeAlertas);

    const TArquivosConfCTe& arq = c.Configuracoes().Arquivos();
    // A signed document has not been authorised yet, so the flag is false when only processed
    // documents are to be saved.
    GravarAssinado(arq.Salvar && !arq.SalvarApenasCTeProcessados);
}

void Conhecimento::falhaValidacao(const QString& titulo, const QString& mensagem)
{
    // This never returns, so Validar can call it without a return after it. The document number in
    // the text tells which document of a batch failed.
    throw EVORaCTeException(ErroDeValidacao(titulo, FCTe->ide.nCT, mensagem));
}

void Conhecimento::Validar()
{
    TVORaCTe& c = componente();
    const QString xml = FXMLAssinado.isEmpty() ? FXMLOriginal : FXMLAssinado;
    const TIde& ide = FCTe->ide;

    // The modal group alone, in the CT-e namespace.
    QString modal = TextoModal(xml);
    static const QRegularExpression xmlnsCTe(
        QStringLiteral(R"( xmlns="http://www\.portalfiscal\.inf\.br/cte")"), QRegularExpression::CaseInsensitiveOption);
    // The search below looks for the modal element's bare opening tag, which a namespace attribute
    // would keep it from matching. The namespace is therefore removed here and put back on the
    // rebuilt element.
    modal.remove(xmlnsCTe);
    const TSchemaCTe schemaModal = TVORaCTe::IdentificaSchemaModal(xml);
    const QString elemento = ElementoModal(schemaModal);
    // TextoModal starts at the attributes of infModal, so its text is not yet a complete element.
    // For a road modal, the content between the rodo tags is cut out and wrapped again as a root
    // element that can be validated alone. A modal that is not recognised skips this step.
    if (!elemento.isEmpty())
        modal = u'<' + elemento + QStringLiteral(" xmlns=\"") + kNamespaceCTe + QStringLiteral("\">")
            + entre(modal, u'<' + elemento + u'>', QStringLiteral("</") + elemento + u'>').trimmed()
            + QStringLiteral("</") + elemento + u'>';
    modal = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>") + modal;

    const Modelo modelo = modeloDoDocumento(ide.modelo);
    // The document element is taken out of the XML, so a surrounding envelope does not reach the
    // schema check. An empty result is reported by name instead of being validated.
    const QString documento = ObterDFeXML(xml, modelo.elemento, kNamespaceCTe);
    if (documento.isEmpty())
        falhaValidacao(QStringLiteral("Falha na validação dos dados do Conhecimento: "),
                       modelo.elemento + QStringLiteral(" não encontrada no XML"));

    const bool normalOuSubstituto = ide.tpCTe == TpcteTipoCTe::tcNormal || ide.tpCTe == TpcteTipoCTe::tcSubstituto;
    // A CT-e always qualifies. A CT-e OS does so only for road transport that is not
    // tsTranspValores, and a GTV-e never does. Together with the line above, a model 57 document
    // that is neither normal nor a substitute also skips the modal check.
    const bool comModal = ide.modelo == 57
        || (ide.modelo == 67 && ide.modal == TpcteModal::mdRodoviario && ide.tpServ != TpcteTipoServico::tsTranspValores);
    QString erro;
    // The order of the conditions matters: the modal's schema file is worked out only when the
    // modal is to be checked. The modal comes before the whole document, so its error is the one
    // reported when both would fail.
    if (normalOuSubstituto && comModal
        && !c.SSL().Validar(modal, c.GerarNomeArqSchemaModal(xml, FCTe->infCTe.versao), erro))
        falhaValidacao(QStringLiteral("Falha na validação do Modal do Conhecimento: "), erro);

    if (!c.SSL().Validar(documento, c.GerarNomeArqSchema(modelo.layout, FCTe->infCTe.versao), erro))
        falhaValidacao(QStringLiteral("Falha na validação dos dados do Conhecimento: "), erro);
}

bool Conhecimento::VerificarAssinatura()
{
    return VerificarAssinaturaDoElemento(elementoDocumento(), kNamespaceCTe, QStringLiteral("infCte"),
                                         QStringLiteral("Falha na validação da assinatura do Conhecimento: "),
                                         FCTe->ide.nCT);
}

namespace {

// The access key in the Id against the document's fields (the check digit is not compared).
bool chaveConfere(const TCTe& m)
{
    const QString& id = m.infCTe.Id;
    // Three letters and 44 digits make 47 characters; the positions read below need that length.
    if (id.size() < 47)
        return false;
    // Positions count from 1 and include the prefix, so the key's first digit is at 4. For state
    // 35, series 1 and number 123, the Id must have 35 at 4, 001 at 26 and 000000123 at 29.
    const auto pos = [&](int inicio, int tamanho) { return id.mid(inicio - 1, tamanho); };
    // Zeros are added on the right up to 14 digits: an 11-digit number gains three at its end, and
    // an empty one is compared as fourteen zeros.
    const QString cnpj = QString(fiscal::detail::apenasDigitos(m.Emit.CNPJ) + QString(14, u'0')).left(14);
    const QString tpEmis = TpEmisToStr(m.ide.tpEmis);
    return pos(4, 2) == QStringLiteral("%1").arg(m.ide.cUF, 2, 10, QLatin1Char('0'))
        && pos(6, 2) == m.ide.dhEmi.toString(QStringLiteral("yy"))
        && pos(8, 2) == m.ide.dhEmi.toString(QStringLiteral("MM"))
        && pos(10, 14) == cnpj
        && pos(24, 2) == QString::number(m.ide.modelo)
        && pos(26, 3) == QStringLiteral("%1").arg(m.ide.serie, 3, 10, QLatin1Char('0'))
        && pos(29, 9) == QStringLiteral("%1").arg(m.ide.nCT, 9, 10, QLatin1Char('0'))
        && pos(38, 1) == tpEmis
        && pos(39, 8) == QStringLiteral("%1").arg(m.ide.cCT, 8, 10, QLatin1Char('0'));
}

} // namespace

bool Conhecimento::ValidarRegrasdeNegocios()
{
    const TCTe& m = *FCTe;
    const TConfiguracoesCTe& conf = componente().Configuracoes();
    QString erros;
    // A broken rule adds its line and the checks go on, so the user sees all the problems of a
    // document in one pass.
    const auto regra = [&](bool falha, const QString& mensagem) {
        if (falha)
            erros += mensagem + kQuebra;
    };
    regra(!chaveConfere(m), QStringLiteral("502-Rejeição: Erro na Chave de Acesso - Campo Id não corresponde à "
                                           "concatenação dos campos correspondentes"));
    regra(!ValidarCodigoDFe(m.ide.cCT, m.ide.nCT, 8), QStringLiteral("897-Rejeição: Código numérico em formato inválido "));
    regra(m.ide.tpAmb != conf.WebServices().Ambiente,
          QStringLiteral("252-Rejeição: Ambiente informado diverge do Ambiente de recebimento (Tipo do ambiente do "
                         "CT-e difere do ambiente do Web Service)"));
    // Series 889 is accepted and 890 is not.
    regra(m.ide.serie > 889, QStringLiteral("503-Rejeição: Série utilizada fora da faixa permitida no Web Service (0-889)"));
    // A municipality code begins with its state's code: 3550308 gives 35, which must equal the
    // configured state.
    regra(QString::number(m.Emit.enderEmit.cMun).left(2) != QString::number(conf.WebServices().UFCodigo()),
          QStringLiteral("226-Rejeição: Código da UF do Emitente diverge da UF autorizadora"));
    if (!erros.isEmpty())
        erros.prepend(QStringLiteral("Erro(s) nas Regras de negócios do Conhecimento: ") + QString::number(m.ide.nCT)
                      + kQuebra);
    // The text is replaced on each run, so a document that now passes no longer shows its earlier
    // errors.
    FErroRegrasdeNegocios = erros;
    return erros.isEmpty();
}

bool Conhecimento::LerXML(const QString& AXML)
{
    // The received text is stored as it came, before the reader fills the fields, so it does not
    // depend on what the reader understands.
    SetXMLOriginal(AXML);
    TCTeR leitor(*FCTe);
    leitor.Leitor.Arquivo = AXML;
    leitor.LerXml();
    return true;
}

QString Conhecimento::CalcularNomeArquivo() const
{
    const QString id = NumID();
    if (id.isEmpty())
        throw EVORaCTeException(QStringLiteral("ID Inválido. Impossível Salvar XML"));
    return id + QStringLiteral("-cte.xml");
}

QString Conhecimento::CalcularPathArquivo()
{
    TArquivosConfCTe& arq = componente().Configuracoes().Arquivos();
    // The date passed on is the emission date or the current one, by the setting. With the current
    // date, saving the same document on another day can lead to another folder.
    const QDateTime data = arq.EmissaoPathCTe ? FCTe->ide.dhEmi : QDateTime::currentDateTime();
    // Modelo 0 makes the folder follow the configured model, not the model in this document.
    QString pasta = arq.GetPathCTe(data, FCTe->Emit.CNPJ, FCTe->Emit.IE, 0);
    if (!pasta.endsWith(u'/'))
        pasta += u'/';
    return pasta;
}

void Conhecimento::EnviarEmail(const QString& sPara, const QString& sAssunto, const QStringList* sMensagem,
                               bool EnviaPDF, const QStringList* sCC, const QStringList* Anexos,
                               const QStringList* sReplyTo)
{
    TVORaCTe& c = componente();
    // Checked first, so that nothing is written or printed when the mail cannot go.
    if (!c.MAIL())
        throw EVORaCTeException(QStringLiteral("Componente VORaMail não associado"));
    QStringList anexos = Anexos ? *Anexos : QStringList();
    QBuffer xml;
    xml.open(QIODevice::ReadWrite);
    GravarStream(xml);
    // If a PDF is asked for but no printer is linked, the mail goes with the XML alone.
    if (EnviaPDF && c.DACTE()) {
        TVORaCTeDACTEClass& d = *c.DACTE();
        d.ImprimirDACTePDF(FCTe.get());
        QString pasta = d.PathPDF();
        if (!pasta.endsWith(u'/'))
            pasta += u'/';
        // The path is rebuilt here from the printer's folder and the key, so it has to agree with
        // the file name that ImprimirDACTePDF writes.
        anexos << pasta + NumID() + QStringLiteral("-cte.pdf");
    }
    // EnviarEmail receives a pointer to these bytes, so they are held in a local variable that
    // lasts through the call.
    const QByteArray bytes = xml.data();
    c.EnviarEmail(sPara, sAssunto, sMensagem, sCC, &anexos, &bytes, NumID() + QStringLiteral("-cte.xml"), sReplyTo,
                  nullptr);
}

void Conhecimento::Imprimir()
{
    dacteDe(componente()).ImprimirDACTe(FCTe.get());
}

void Conhecimento::ImprimirPDF()
{
    dacteDe(componente()).ImprimirDACTePDF(FCTe.get());
}

// ---- TConhecimentos ----------------------------------------------------------------------------

void TConhecimentos::GerarCTe()
{
    ParaCada([](Conhecimento& c) { c.GerarXML(); });
}

bool TConhecimentos::VerificarAssinatura(QString& Erros)
{
    return VerificarAssinaturas(Erros, QStringLiteral("Nenhum CTe carregado"));
}

void TConhecimentos::Imprimir()
{
    // Unlike the document's own Imprimir, this passes no particular document to the printer.
    dacteDe(FDono).ImprimirDACTe(nullptr);
}

void TConhecimentos::ImprimirPDF()
{
    dacteDe(FDono).ImprimirDACTePDF(nullptr);
}

void TConhecimentos::ImprimirPDF(QIODevice& AStream)
{
    dacteDe(FDono).ImprimirDACTePDF(AStream, nullptr);
}

void TConhecimentos::Falhar(const QString& mensagem) const
{
    // Failures of the list leave as the same exception type that the document's methods raise.
    throw EVORaCTeException(mensagem);
}

bool TConhecimentos::LoadFromString(const QString& AXMLString, bool AGerarCTe)
{
    const QString texto = semDeclaracao(AXMLString);
    // The model of the whole text is decided once.
    QString raiz = QStringLiteral("CTe");
    QStringList envelopes = {QStringLiteral("</cteProc>"), QStringLiteral("</procCTe>")};
    // One closing tag settles the model for the whole text. If a CT-e OS is found, the text is
    // split on that element alone, so documents of another model in the same text are not picked
    // up.
    if (texto.contains(u"</CTeOS>")) {
        raiz = QStringLiteral("CTeOS");
        envelopes = {QStringLiteral("</cteOSProc>"), QStringLiteral("</procCTeOS>")};
    } else if (texto.contains(u"</GTVe>")) {
        raiz = QStringLiteral("GTVe");
        envelopes = {QStringLiteral("</GTVeProc>"), QStringLiteral("</procGTVe>")};
    }
    // The opening mark ends in a space, so the search for a CTe element cannot stop at a longer
    // name such as CTeOS. Splitting uses the root's closing tag together with the envelope
    // endings, so a document can come with its envelope or without it.
    return Carregar(DividirDocumentos(texto, QStringLiteral("</") + raiz + u'>', u'<' + raiz + u' ', envelopes),
                    AGerarCTe);
}

} // namespace quorel::cte
