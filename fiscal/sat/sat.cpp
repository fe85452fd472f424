/*
 * Drives a SAT fiscal device through an exchangeable driver and keeps the sale, cancellation,
 * status and network data that its replies fill in. Each device command goes through executar,
 * which draws a session number, logs the command, marks the component busy, calls the driver or an
 * event handler, then parses the reply into FResposta and checks that it belongs to the session
 * sent. The decoding steps run after that and read FResposta, not the returned text, so FCFe and
 * FCFeCanc are replaced by what the device sent back. A model must be chosen before Inicializar,
 * and commands are refused until Inicializar has run. Around this core sit the building of new
 * documents, file naming, batch reading, receipts and mail.
 */
#include "fiscal/sat/sat.h"

#include "base/textcodec.h"
#include "fiscal/core/componente.h"
#include "fiscal/core/signing/dfessl.h"
#include "base/listadona.h"
#include "fiscal/sat/cfe.h"
#include "fiscal/sat/cfe_comum.h"
#include "fiscal/sat/cfecanc.h"
#include "fiscal/sat/integrador.h"
#include "fiscal/sat/sat_dinamico.h"
#include "fiscal/sat/sat_driver.h"
#include "fiscal/sat/sat_extrato.h"
#include "fiscal/sat/sat_mfe.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDevice>
#include <QRegularExpression>

namespace quorel::sat {

using cfe::detalhe::digitos;

namespace {

using cfe::detalhe::kDeclaracaoUtf8;
// The mask has the same length whatever it replaces, so a log line does not give away how long the
// secret was.
const QString kMascara = QStringLiteral("********");

// The sale and cancellation data always travel as UTF-8 under a UTF-8 declaration. A text that
// declares another encoding has that declaration replaced: two declarations would make the
// document unreadable for the device.
QString emUtf8(const QString& xml)
{
    // A text that XmlEhUTF8 accepts goes out untouched, so the caller's own declaration survives.
    if (XmlEhUTF8(xml)) return xml;
    if (xml.startsWith(QStringLiteral("<?xml"))) {
        const qsizetype fim = xml.indexOf(QStringLiteral("?>"));
        // The +2 skips the two characters of "?>", so what follows the old declaration is kept as
        // it was.
        if (fim > 0) return kDeclaracaoUtf8 + xml.mid(fim + 2);
    }
    return kDeclaracaoUtf8 + xml;
}

// Gives the codec name for a numeric code page. textoDaResposta and BytesDaResposta both go
// through here, so a page added to the switch takes effect in both directions at once. A number
// that is not listed falls back to windows-1252 and raises no error.
const char* nomeDaPagina(quint16 pagina)
{
    switch (pagina) {
    case 65001: return "utf-8";
    case 437: return "cp437";
    case 850: return "cp850";
    case 852: return "cp852";
    case 860: return "cp860";
    case 28591: return "iso-8859-1";
    default: return "windows-1252"; // 0 and 1252: the single-byte page
    }
}

// Text of a file of the device (its log, a batch): UTF-8 when marked or valid as such, otherwise
// the single-byte page.
QString textoDeArquivo(const QByteArray& b)
{
    // The three marker bytes are dropped, otherwise they would become an invisible first character
    // and spoil a later comparison or parse.
    if (b.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(b.mid(3));
    const QString utf8 = QString::fromUtf8(b);
    // fromUtf8 puts the replacement character where bytes do not form valid UTF-8, so its absence
    // is the test for a valid text. Plain ASCII passes here too.
    if (!utf8.contains(QChar::ReplacementCharacter)) return utf8;
    return deAnsi(b);
}

// "20240131235959" gives 31 January 2024, 23:59:59. An empty or malformed text gives an invalid
// QDateTime and no exception, so a caller that needs the date has to test isValid.
QDateTime dataCompacta(const QString& s)
{
    return QDateTime::fromString(s.trimmed(), QStringLiteral("yyyyMMddHHmmss"));
}

// Accepts a comma or a point as the decimal sign: "0,08" gives 0.08. Thousands separators are not
// understood: "1.234,5" turns into "1.234.5", fails to convert and gives padrao.
double numeroDecimal(const QString& s, double padrao)
{
    bool ok = false;
    QString t = s.trimmed();
    t.replace(u',', u'.');
    const double v = t.toDouble(&ok);
    return ok ? v : padrao;
}

// Values of secret parameters and fields, wherever they appear in a log line: the integrator's
// request documents and the network settings document.
// Never destroyed: a component closed from another static's destructor still logs through them.
const QRegularExpression& reParametroSecreto()
{
    // Group 1 runs from the parameter name up to the opening of its value and group 2 is the
    // closing tag, so the replacement in mascarar can put both back around the mask. The value
    // ends at the next "<".
    static const auto* re = new QRegularExpression(
        QStringLiteral("(<Nome>(?:codigoDeAtivacao|novoCodigo|confNovoCodigo)</Nome>\\s*<Valor>)[^<]*(</Valor>)"));
    return *re;
}

const QRegularExpression& reCampoSecreto()
{
    // The tag name is a group of its own inside group 1, so the closing tag is group 3 and
    // mascarar must use \3 here. The \2 makes the closing tag carry the same name as the opening
    // one.
    static const auto* re = new QRegularExpression(QStringLiteral("(<(senha|codigo|proxy_senha)>)[^<]*(</\\2>)"));
    return *re;
}

} // namespace

// ---- Life ------------------------------------------------------------------------------------

TVORaSAT::TVORaSAT()
    : FConfig(*this)
    , FConfigArquivos(*this)
    , FSSL(std::make_unique<TDFeSSL>())
    , FCFe(std::make_unique<cfe::TCFe>())
    , FCFeCanc(std::make_unique<cfe::TCFeCanc>())
    , FLoteCFe(std::make_unique<TListaDona<cfe::TCFe>>())
    , FLoteCFeCanc(std::make_unique<TListaDona<cfe::TCFeCanc>>())
    , FSAT(std::make_unique<TVORaSATClass>(*this))
    , FAleatorio(QRandomGenerator::securelySeeded())
{
}

TVORaSAT::~TVORaSAT()
{
    // The driver first: the MF-e driver hands the client its handlers back.
    FSAT.reset();
    // The callbacks registered by the setters capture this component. Without the cancellation, an
    // integrator or mail object that outlives it would call into a destroyed object.
    if (FIntegrador) FIntegrador->AvisosLiberacao.cancelar(this);
    if (FMAIL) FMAIL->AvisosLiberacao.cancelar(this);
    // The receipt is not owned here. Its back pointer is cleared only while it still names this
    // component, because another one may have taken the receipt over.
    if (FExtrato && FExtrato->FVORaSAT == this) FExtrato->FVORaSAT = nullptr;
}

void TVORaSAT::setInicializado(bool valor)
{
    if (valor)
        Inicializar();
    else
        DesInicializar();
}

QString TVORaSAT::ModeloStr() const
{
    return FSAT->ModeloStr();
}

// Does nothing when already initialised. A driver that throws leaves FInicializado false, because
// the flag is set only after the driver has started.
void TVORaSAT::Inicializar()
{
    if (FInicializado) return;
    if (FModelo == TVORaSATModelo::satNenhum) throw EVORaSATErro(QStringLiteral("Modelo de SAT não definido"));
    FSAT->Inicializar();
    FAleatorio = QRandomGenerator::securelySeeded();
    DoLog(QStringLiteral("VORaSAT.Inicializado"));
    // The flag has to be set before the version query below: that query is an ordinary command,
    // and IniciaComando refuses commands while the flag is false.
    FInicializado = true;
    FAguardandoResposta = false;
    FPrefixoCFe = QStringLiteral("CFe");
    // A positive version in the configuration is kept and saves a trip to the device. Otherwise
    // the version comes from the device's status, and the 0 asks for no minimum. Writing the test
    // as !(x > 0) also catches a value that is not a number.
    if (!(FConfig.infCFe_versaoDadosEnt > 0)) FConfig.infCFe_versaoDadosEnt = VerificarVersaoSAT(0);
}

// Stops the driver first and then empties the status, the last reply and the network data. The
// layout version held in FConfig stays, so a later Inicializar does not ask the device for it
// again while it is positive.
void TVORaSAT::DesInicializar()
{
    if (!FInicializado) return;
    FSAT->DesInicializar();
    DoLog(QStringLiteral("VORaSAT.DesInicializado"));
    FInicializado = false;
    FStatus.Clear();
    FResposta.Clear();
    FRede.Clear();
}

// ---- Links -----------------------------------------------------------------------------------

void TVORaSAT::setModelo(TVORaSATModelo valor)
{
    // This comes before the check for an initialised component, so setting the current model again
    // is accepted even while the device is in use.
    if (valor == FModelo) return;
    if (FInicializado) throw EVORaSATErro(QStringLiteral("Não é possível mudar o Modelo com o SAT Inicializado"));
    if (valor == TVORaSATModelo::mfe_Integrador_XML && !FIntegrador)
        throw EVORaSATErro(QStringLiteral("Componente VORaIntegrador não atribuido a VORaSAT"));
    // The old driver has to be gone before the new one is built, so that the two never hold the
    // library or the integrator client at the same time.
    FSAT.reset(); // unbinds the library, gives the integrator client its handlers back
    try {
        switch (valor) {
        case TVORaSATModelo::satDinamico_cdecl: FSAT = std::make_unique<TVORaSATDinamico_cdecl>(*this); break;
        case TVORaSATModelo::satDinamico_stdcall: FSAT = std::make_unique<TVORaSATDinamico_stdcall>(*this); break;
        case TVORaSATModelo::mfe_Integrador_XML: FSAT = std::make_unique<TVORaSATMFe_integrador_XML>(*this); break;
        case TVORaSATModelo::satNenhum: FSAT = std::make_unique<TVORaSATClass>(*this); break;
        }
    } catch (...) {
        // After the reset above FSAT is empty, and the other methods call through it without a
        // null test. Putting the base driver back keeps it valid, and satNenhum makes Inicializar
        // refuse until a model is set successfully.
        FSAT = std::make_unique<TVORaSATClass>(*this);
        FModelo = TVORaSATModelo::satNenhum;
        throw;
    }
    FModelo = valor;
}

// Only stores the name. An empty text becomes "libsat.so" and "/opt/sat/" becomes
// "/opt/sat/libsat.so". A folder without the final slash is taken as the name of the library
// itself.
void TVORaSAT::setNomeDLL(const QString& valor)
{
    if (valor == FNomeDLL) return;
    QString nome = valor.trimmed();
    // A folder alone: the manufacturer's library under its usual name there.
    if (nome.isEmpty() || nome.endsWith(u'/')) nome += QStringLiteral("libsat.so");
    FNomeDLL = nome;
}

// Links an integrator client that this component does not own. The registration with the old
// client is withdrawn first, then the new client is asked to report its own release, so
// FIntegrador does not dangle. The MF-e driver keeps its own link and has to be told in both
// cases.
void TVORaSAT::setIntegrador(VIZUzOdezidivor* valor)
{
    if (valor == FIntegrador) return;
    if (FIntegrador) FIntegrador->AvisosLiberacao.cancelar(this);
    FIntegrador = valor;
    if (valor) valor->AvisosLiberacao.registrar(this, [this] {
        FIntegrador = nullptr;
        // The cast gives null for the other drivers, which have no use for the client. The true
        // marks a client that is going away, as opposed to the plain exchange at the end of the
        // setter.
        if (auto* mfe = dynamic_cast<TVORaSATMFe_integrador_XML*>(FSAT.get())) mfe->TrocarIntegrador(nullptr, true);
    });
    if (auto* mfe = dynamic_cast<TVORaSATMFe_integrador_XML*>(FSAT.get())) mfe->TrocarIntegrador(valor, false);
}

void TVORaSAT::setMAIL(TDFeMail* valor)
{
    if (valor == FMAIL) return;
    if (FMAIL) FMAIL->AvisosLiberacao.cancelar(this);
    FMAIL = valor;
    // The mail object is not owned either. Its release notice sets the pointer to null, which
    // EnviarEmail then reports as a missing component.
    if (valor) valor->AvisosLiberacao.registrar(this, [this] { FMAIL = nullptr; });
}

// Keeps a two-way link: FExtrato here and FVORaSAT in the receipt must name each other. Both old
// ends are undone before the new pair is set, so no half link is left when a receipt moves from
// one component to another.
void TVORaSAT::setExtrato(TExtratoSAT* valor)
{
    if (valor == FExtrato) return;
    TExtratoSAT* antigo = FExtrato;
    FExtrato = nullptr;
    if (antigo && antigo->FVORaSAT == this) antigo->FVORaSAT = nullptr;
    if (!valor) return;
    // A receipt serves one component: its earlier one loses it.
    if (valor->FVORaSAT && valor->FVORaSAT != this && valor->FVORaSAT->FExtrato == valor)
        valor->FVORaSAT->FExtrato = nullptr;
    valor->FVORaSAT = this;
    FExtrato = valor;
}

// ---- Keys, session numbers, log --------------------------------------------------------------

QString TVORaSAT::codigoDeAtivacao()
{
    // The code is asked from the handler at each use and not kept in the component. Without a
    // handler the result is empty.
    QString chave;
    if (OnGetcodigoDeAtivacao) OnGetcodigoDeAtivacao(chave);
    return chave;
}

QString TVORaSAT::signAC()
{
    QString chave;
    if (OnGetsignAC) OnGetsignAC(chave);
    return chave;
}

// Draws the number that the reply must repeat. The upper end of bounded is excluded, so the range
// is 1 to 999998, which fits the six digits used in the file names.
int TVORaSAT::GerarnumeroSessao()
{
    // 0 stands for "no session" (in the session check and for the integrator client): never drawn.
    FnumeroSessao = static_cast<int>(FAleatorio.bounded(1, 999999));
    // The handler receives the number by reference and may put its own in its place. That value is
    // used as it comes, without a range check.
    if (OnGetNumeroSessao) OnGetNumeroSessao(FnumeroSessao);
    return FnumeroSessao;
}

void TVORaSAT::OcultarNoLog(const QString& segredo)
{
    // Very short texts are left alone: masking them would garble numbers in every line.
    if (segredo.size() >= 4 && !FSegredos.contains(segredo)) FSegredos << segredo;
}

// Works on its own copy of the line. The noted secrets are replaced literally wherever they occur,
// then the two patterns blank values known only by their tag: "<senha>abc</senha>" becomes
// "<senha>********</senha>".
QString TVORaSAT::mascarar(QString linha) const
{
    for (const QString& s : FSegredos)
        linha.replace(s, kMascara);
    linha.replace(reParametroSecreto(), QStringLiteral("\\1") + kMascara + QStringLiteral("\\2"));
    linha.replace(reCampoSecreto(), QStringLiteral("\\1") + kMascara + QStringLiteral("\\3"));
    return linha;
}

void TVORaSAT::DoLog(const QString& AString)
{
    // Masking comes before both outputs, so the event handler sees the same masked line as the
    // file.
    const QString linha = mascarar(AString);
    bool tratado = false;
    if (OnGravarLog) OnGravarLog(linha, tratado);
    // A handler that sets tratado takes the line over and nothing goes to the file. An empty
    // ArqLOG turns the file off as well.
    if (tratado || ArqLOG.isEmpty()) return;
    QFile f(ArqLOG);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return; // a log that cannot be written is no error
    f.write(paraAnsi(QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yy hh:mm:ss:zzz")) + QStringLiteral(" - ")
                     + linha + QStringLiteral("\r\n")));
}

// ---- The command cycle -----------------------------------------------------------------------

void TVORaSAT::verificarInicializado() const
{
    if (!FInicializado) throw EVORaSATErro(QStringLiteral("VORaSAT não foi inicializado corretamente"));
}

void TVORaSAT::setAguardandoResposta(bool valor)
{
    // The event tells of changes only. The field is already updated when it fires, so a handler
    // that looks at the state sees the new value.
    if (valor == FAguardandoResposta) return;
    FAguardandoResposta = valor;
    if (OnAguardandoRespostaChange) OnAguardandoRespostaChange();
}

QString TVORaSAT::textoDaResposta(const QByteArray& bytes) const
{
    return decodificar(bytes, nomeDaPagina(FConfig.PaginaDeCodigo));
}

// The reverse of textoDaResposta. A reply supplied by an event handler is text, and encoding it
// with the same code page lets FinalizaComando treat it exactly like bytes from the driver.
QByteArray TVORaSAT::BytesDaResposta(const QString& texto) const
{
    return codificar(texto, nomeDaPagina(FConfig.PaginaDeCodigo));
}

// Opens a command cycle. The caller must close it with FinalizaComando, since the busy flag set at
// the end blocks further commands.
void TVORaSAT::IniciaComando()
{
    verificarInicializado();
    // This test has to precede the drawing of a new number, because the message names the session
    // still being waited for.
    if (FAguardandoResposta)
        throw EVORaSATErro(QStringLiteral("SAT ocupado!\r\nAguardando resposta da sessão %1").arg(FnumeroSessao));
    // Cleared for each command. ConsultarNumeroSessao sets it again from inside its call, which
    // runs after this point.
    FSessaoVerificacao = 0;
    GerarnumeroSessao();
    FRespostaComando.clear();
    QString linha = QStringLiteral("NumeroSessao: ") + QString::number(FnumeroSessao);
    if (!FComando.isEmpty()) linha += QStringLiteral(" - Comando: ") + FComando;
    DoLog(linha);
    setAguardandoResposta(true);
}

// Closes the cycle: decodes the reply, frees the component, parses into FResposta and checks the
// session number. When the reply belongs to another session it can start a consult, which runs a
// whole cycle of its own and comes back through this method.
QString TVORaSAT::FinalizaComando(const QByteArray& AResult)
{
    const QString resposta = textoDaResposta(AResult);
    FRespostaComando = resposta;
    // The busy flag has to fall before the session check, because the recovery further down starts
    // a new command that would otherwise be refused as busy.
    setAguardandoResposta(false);
    FComando.clear();
    QString linha = QStringLiteral("NumeroSessao: ") + QString::number(FnumeroSessao);
    if (!resposta.isEmpty()) linha += QStringLiteral(" - Resposta:") + resposta;
    DoLog(linha);
    FResposta.setRetornoStr(resposta);

    // Example: 123456 was sent and the reply carries 654321. The recovery consults session 123456
    // under a new number, say 222222, with FSessaoVerificacao at 123456. A reply carrying 123456
    // then differs from 222222 but matches the session being verified, so it counts as recovered.
    if (FResposta.numeroSessao != FnumeroSessao) {
        // Outside a consult FSessaoVerificacao is 0, so a reply whose session reads 0 raises no
        // error here and no recovery starts.
        if (FResposta.numeroSessao != FSessaoVerificacao) {
            // During a repeated attempt FnumeroSessao belongs to the consult itself, so the
            // session originally lost is taken from FSessaoVerificacao.
            const int sessao = FSessaoVerificacao != 0 ? FSessaoVerificacao : FnumeroSessao;
            const QString erro = QStringLiteral("ERRO: Sessao retornada pelo SAT [%1], diferente da enviada [%2].")
                                     .arg(FResposta.numeroSessao)
                                     .arg(FnumeroSessao);
            DoLog(QStringLiteral("   ") + erro);
            if (ValidarNumeroSessaoResposta) {
                ++FErrosSessao;
                // With a limit of 2 and a count starting at 0, the first and second mismatches
                // each lead to a consult and the third one throws.
                if (FErrosSessao > NumeroTentativasValidarSessao) throw EVORaSATErro(erro);
                DoLog(QStringLiteral("   Consultando Sessao [%1], tentativa: %2").arg(sessao).arg(FErrosSessao));
                ConsultarNumeroSessao(sessao);
                // The text returned is the reply of this call, while FResposta already holds the
                // reply to the consult. The decoding steps of the caller therefore work on the
                // recovered data.
                return resposta;
            }
        } else if (FSessaoVerificacao > 0) {
            DoLog(QStringLiteral("   Sessao [%1] recuperada com sucesso").arg(FSessaoVerificacao));
        }
    }
    // The consult was answered under its own number with code 11003. That is an error only during
    // automatic recovery, when FErrosSessao is above zero; a consult made directly by the caller
    // returns the reply normally.
    if (FResposta.numeroSessao == FnumeroSessao && FResposta.codigoDeRetorno == 11003 && FSessaoVerificacao > 0
        && FErrosSessao > 0)
        throw EVORaSATErro(QStringLiteral("ERRO: SAT nao respondeu a sessao [%1]").arg(FSessaoVerificacao));
    // An accepted reply ends the series of mismatches, so the next command starts counting from
    // zero.
    FErrosSessao = 0;
    if (OnMensagemSEFAZ && (FResposta.codigoSEFAZ > 0 || !FResposta.mensagemSEFAZ.isEmpty()))
        OnMensagemSEFAZ(FResposta.codigoSEFAZ, FResposta.mensagemSEFAZ);
    return resposta;
}

// The common path of the device commands: comando is the text for the log and chamada obtains the
// raw reply. chamada runs after the session number is drawn and the busy flag is set, so anything
// that needs FnumeroSessao belongs inside it.
QString TVORaSAT::executar(const QString& comando, const std::function<QByteArray()>& chamada)
{
    // The codes noted while this command runs (nested session consults included) are forgotten
    // when it ends.
    struct Esquecer {
        TVORaSAT& sat;
        explicit Esquecer(TVORaSAT& s)
            : sat(s)
        {
            ++sat.FProfundidade;
        }
        ~Esquecer()
        {
            // Example: a command raises the depth to 1 and a session consult within it to 2. The
            // end of the consult brings it back to 1 and keeps the secrets, since the outer
            // command may still log; reaching 0 clears them. Being a destructor, this also runs
            // when an exception leaves executar.
            if (--sat.FProfundidade == 0) sat.FSegredos.clear();
        }
    } esquecer(*this);

    const QString anterior = FComando;
    FComando = comando;
    try {
        IniciaComando();
    } catch (...) {
        // A refused start may come from a handler that tried a second command while the first was
        // waiting. FComando then goes back to the text of the first one.
        FComando = anterior;
        throw;
    }
    QByteArray bytes;
    try {
        bytes = chamada();
    } catch (...) {
        // The cycle is closed with an empty reply before the exception goes on. Otherwise the busy
        // flag would stay set and later commands would be refused.
        FinalizaComando(bytes);
        throw;
    }
    return FinalizaComando(bytes);
}

// An empty result means either that no handler is set or that the handler declined to answer. In
// both cases the callers go on to the driver.
QString TVORaSAT::respostaDoEvento(const TVORaSATEvento& evento)
{
    QString r;
    if (evento) evento(r);
    return r;
}

QString TVORaSAT::respostaDoEvento(const TVORaSATEventoDados& evento, const QString& dados)
{
    QString r;
    if (evento) evento(dados, r);
    return r;
}

// ---- Decoding --------------------------------------------------------------------------------

namespace {
// Fetches one field of the parsed reply, counted from 0, and decodes it. oQue is only the name of
// the content for the error messages. A missing field and bad Base64 both throw, so the caller
// never loads a partial document.
QByteArray campoBase64(const TVORaSATResposta& r, int campo, const char16_t* oQue)
{
    if (r.RetornoLst.size() <= campo)
        throw EVORaSATErro(QStringLiteral("O SAT respondeu %1 sem devolver o %2.")
                               .arg(r.codigoDeRetorno)
                               .arg(QString::fromUtf16(oQue)));
    // The strict option rejects any foreign character instead of skipping it, which is why
    // surrounding blanks are trimmed away first.
    const auto decodificado = QByteArray::fromBase64Encoding(r.RetornoLst.at(campo).trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decodificado)
        throw EVORaSATErro(QStringLiteral("O %1 devolvido pelo SAT não está em Base64 válido.").arg(QString::fromUtf16(oQue)));
    return *decodificado;
}
} // namespace

// Loads the returned sale into FCFe. It acts only on the success code, 6000 for a sale or 9000 for
// the test; any other reply leaves FCFe as it was. campo differs because the test reply carries
// its XML one field earlier.
void TVORaSAT::decodificarVenda(int campo, bool teste)
{
    if (FResposta.codigoDeRetorno != (teste ? 9000 : 6000)) return;
    QByteArray xml = campoBase64(FResposta, campo, u"XML do CF-e");
    if (!xml.contains("<?xml")) xml.prepend(kDeclaracaoUtf8.toUtf8());
    // The document must be loaded before the file name is worked out: CalcCFeNomeArq takes the
    // issuer, the date and the ID from FCFe.
    FCFe->SetXMLString(xml);
    if (!FConfigArquivos.SalvarCFe) return;
    const QString arquivo = CalcCFeNomeArq(FConfigArquivos.PastaCFeVenda(), {}, teste ? QStringLiteral("-teste") : QString(), QStringLiteral(".xml"));
    FCFe->SaveToFile(arquivo);
    DoLog((teste ? QStringLiteral("  Gravando XML TesteFimAFim recebido: ") : QStringLiteral("  Gravando XML Venda recebido: "))
          + arquivo);
}

// The counterpart for cancellations, acting on code 7000 only. The session consults call both
// decoders, and because the codes differ at most one of them does anything.
void TVORaSAT::decodificarCancelamento()
{
    if (FResposta.codigoDeRetorno != 7000) return;
    FCFeCanc->SetXMLString(campoBase64(FResposta, 6, u"XML do cancelamento"));
    if (!FConfigArquivos.SalvarCFeCanc) return;
    const QString arquivo = CalcCFeCancNomeArq(FConfigArquivos.PastaCFeCancelamento(), {}, {}, QStringLiteral(".xml"));
    FCFeCanc->SaveToFile(arquivo);
    DoLog(QStringLiteral("  Gravando XML Cancelamento recebido: ") + arquivo);
}

void TVORaSAT::lerStatus()
{
    if (FResposta.codigoDeRetorno != 10000) return;
    const QStringList& l = FResposta.RetornoLst;
    // A reply shorter than expected gives empty texts for the missing fields instead of an index
    // out of range.
    const auto campo = [&l](qsizetype i) { return i < l.size() ? l.at(i).trimmed() : QString(); };
    bool ok = false;
    // FRede is not cleared first, unlike FStatus below, so settings that the status reply does not
    // carry keep their values.
    FRede.tipoLan = TRede::StrToTipoLan(ok, campo(6));
    FRede.lanIP = campo(7);
    FRede.lanMask = campo(9);
    FRede.lanGW = campo(10);
    FRede.lanDNS1 = campo(11);
    FRede.lanDNS2 = campo(12);

    FStatus.Clear();
    FStatus.NSERIE = campo(5);
    FStatus.LAN_MAC = campo(8);
    FStatus.STATUS_LAN = TVORaSATStatus::StrToStatusLan(ok, campo(13));
    FStatus.NIVEL_BATERIA = TVORaSATStatus::StrToNivelBateria(ok, campo(14));
    FStatus.MT_TOTAL = campo(15);
    FStatus.MT_USADA = campo(16);
    FStatus.DH_ATUAL = dataCompacta(campo(17));
    FStatus.VER_SB = campo(18);
    FStatus.VER_LAYOUT = campo(19);
    FStatus.ULTIMO_CFe = campo(20);
    FStatus.LISTA_INICIAL = campo(21);
    qsizetype k = 22;
    // The reply comes with or without the final list. Without it the five fields after
    // LISTA_INICIAL sit at 22 to 26, making 27 fields; with it they sit at 23 to 27, making 28.
    // The size therefore decides where k starts.
    if (l.size() >= 28) {
        FStatus.LISTA_FINAL = campo(22);
        k = 23;
    }
    FStatus.DH_CFe = dataCompacta(campo(k));
    FStatus.DH_ULTIMA = dataCompacta(campo(k + 1));
    FStatus.CERT_EMISSAO = dataCompacta(campo(k + 2));
    FStatus.CERT_VENCIMENTO = dataCompacta(campo(k + 3));
    const QString estado = campo(k + 4);
    bool numero = false;
    const int ordinal = estado.toInt(&numero);
    // The operating state may come as a number or as a text. A number outside the enumeration
    // becomes opDESBLOQUEADO, so the cast never produces a value without a name; a text goes to
    // the converter.
    if (numero)
        FStatus.ESTADO_OPERACAO = (ordinal >= 0 && ordinal <= static_cast<int>(TVORaSATEstadoOperacao::opBLOQUEIO_DESATIVACAO))
            ? static_cast<TVORaSATEstadoOperacao>(ordinal)
            : TVORaSATEstadoOperacao::opDESBLOQUEADO;
    else
        FStatus.ESTADO_OPERACAO = TVORaSATStatus::StrToEstadoOperacao(ok, estado);
}

// ---- Commands --------------------------------------------------------------------------------

QString TVORaSAT::AssociarAssinatura(const QString& CNPJvalue, const QString& assinaturaCNPJs)
{
    // The driver gets the value as reduced by digitos, while the log line keeps what the caller
    // passed. AtivarSAT does the same.
    const QString cnpj = digitos(CNPJvalue);
    return executar(QStringLiteral("AssociarAssinatura( ") + CNPJvalue + QStringLiteral(", ") + assinaturaCNPJs
                        + QStringLiteral(" )"),
                    [&] { return FSAT->AssociarAssinatura(cnpj, assinaturaCNPJs); });
}

QString TVORaSAT::AtivarSAT(int subComando, const QString& CNPJ, int cUF)
{
    const QString cnpj = digitos(CNPJ);
    return executar(QStringLiteral("AtivarSAT( %1, %2, %3 )").arg(subComando).arg(CNPJ).arg(cUF),
                    [&] { return FSAT->AtivarSAT(subComando, cnpj, cUF); });
}

QString TVORaSAT::AtualizarSoftwareSAT()
{
    return executar(QStringLiteral("AtualizarSoftwareSAT"), [&] { return FSAT->AtualizarSoftwareSAT(); });
}

QString TVORaSAT::BloquearSAT()
{
    return executar(QStringLiteral("BloquearSAT"), [&] { return FSAT->BloquearSAT(); });
}

QString TVORaSAT::DesbloquearSAT()
{
    return executar(QStringLiteral("DesbloquearSAT"), [&] { return FSAT->DesbloquearSAT(); });
}

QString TVORaSAT::ComunicarCertificadoICPBRASIL(const QString& certificado)
{
    return executar(QStringLiteral("ComunicarCertificadoICPBRASIL( ") + certificado + QStringLiteral(" )"),
                    [&] { return FSAT->ComunicarCertificadoICPBRASIL(certificado); });
}

// A given text is sent unchanged and also loaded into FRede, so the component reflects what was
// sent. An empty one means that the settings already in FRede are serialised and sent.
QString TVORaSAT::ConfigurarInterfaceDeRede(const QString& dadosConfiguracao)
{
    QString dados = dadosConfiguracao;
    if (!dados.isEmpty())
        FRede.setAsXMLString(dados);
    else
        dados = FRede.AsXMLString();
    // The whole document goes into the log line; the values of senha, codigo and proxy_senha are
    // blanked by mascarar on the way.
    return executar(QStringLiteral("ConfigurarInterfaceDeRede( ") + dados + QStringLiteral(" )"),
                    [&] { return FSAT->ConfigurarInterfaceDeRede(dados); });
}

// Asks the device for the reply of an earlier session. It serves callers directly and is also the
// recovery step of FinalizaComando, so a change here affects the other commands too.
QString TVORaSAT::ConsultarNumeroSessao(int cNumeroDeSessao)
{
    const QString r = executar(QStringLiteral("ConsultarNumeroSessao( %1 )").arg(cNumeroDeSessao), [&] {
        // Set inside the call because IniciaComando has just reset it to 0. FinalizaComando needs
        // it to recognise a reply that carries the consulted session's number.
        FSessaoVerificacao = cNumeroDeSessao;
        const QString evento = respostaDoEvento(OnConsultarNumeroSessao, QString::number(cNumeroDeSessao));
        return evento.isEmpty() ? FSAT->ConsultarNumeroSessao(cNumeroDeSessao) : BytesDaResposta(evento);
    });
    // The consulted session may have been a sale or a cancellation, and each decoder checks the
    // return code before it touches its document.
    decodificarVenda(6, false);
    decodificarCancelamento();
    return r;
}

QString TVORaSAT::ConsultarSAT()
{
    return executar(QStringLiteral("ConsultarSAT"), [&] {
        const QString evento = respostaDoEvento(OnConsultarSAT);
        return evento.isEmpty() ? FSAT->ConsultarSAT() : BytesDaResposta(evento);
    });
}

QString TVORaSAT::ConsultarStatusOperacional()
{
    const QString r = executar(QStringLiteral("ConsultarStatusOperacional"), [&] {
        const QString evento = respostaDoEvento(OnConsultaStatusOperacional);
        return evento.isEmpty() ? FSAT->ConsultarStatusOperacional() : BytesDaResposta(evento);
    });
    // Reads FResposta, so it has to follow executar. With any code but 10000 the earlier status
    // stays in place.
    lerStatus();
    return r;
}

QString TVORaSAT::ConsultarUltimaSessaoFiscal()
{
    const QString r = executar(QStringLiteral("ConsultarUltimaSessaoFiscal"), [&] {
        const QString evento = respostaDoEvento(OnConsultarUltimaSessaoFiscal);
        return evento.isEmpty() ? FSAT->ConsultarUltimaSessaoFiscal() : BytesDaResposta(evento);
    });
    decodificarVenda(6, false);
    decodificarCancelamento();
    return r;
}

// Sends the sale held in FCFe. On success the same object is then overwritten with the document
// the device returned.
QString TVORaSAT::EnviarDadosVenda()
{
    return EnviarDadosVenda(QString::fromUtf8(FCFe->GerarXML(true)));
}

QString TVORaSAT::EnviarDadosVenda(const QString& dadosVenda)
{
    QString dados = dadosVenda.trimmed();
    // Checked before executar, so a missing document uses up no session number and leaves no
    // command in the log.
    if (dados.isEmpty()) throw EVORaSATErro(QStringLiteral("Parâmetro: \"dadosVenda\" não informado"));
    dados = emUtf8(dados);
    const QString r = executar(QStringLiteral("EnviarDadosVenda( ") + dados + QStringLiteral(" )"), [&] {
        // The copy is written inside the call because its name holds the session number, which
        // exists only from IniciaComando on. For session 1234 the name ends in "-001234-env.xml",
        // after the prefix and a 14-digit time stamp.
        if (FConfigArquivos.SalvarEnvio) {
            const QString nome = FConfigArquivos.PrefixoArqCFe
                + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")) + u'-'
                + QStringLiteral("%1").arg(FnumeroSessao, 6, 10, QLatin1Char('0'));
            const QString arquivo = CalcCFeNomeArq(FConfigArquivos.PastaEnvio(), nome, QStringLiteral("-env"), QStringLiteral(".xml"));
            cfe::detalhe::gravarArquivo(arquivo, dados.toUtf8());
            DoLog(QStringLiteral("  Gravando XML Venda enviado: ") + arquivo);
        }
        DoLog(QStringLiteral("  Inicio do Envio"));
        // The time covers the handler as well as the driver. The line is written with a decimal
        // comma: 1234 ms gives "1,234 segundos".
        QElapsedTimer relogio;
        relogio.start();
        const QString evento = respostaDoEvento(OnEnviarDadosVenda, dados);
        const QByteArray resposta = evento.isEmpty() ? FSAT->EnviarDadosVenda(dados) : BytesDaResposta(evento);
        DoLog(QStringLiteral("  Tempo de Processamento: ")
              + QString::number(static_cast<double>(relogio.elapsed()) / 1000.0, 'f', 3).replace(u'.', u',')
              + QStringLiteral(" segundos"));
        return resposta;
    });
    decodificarVenda(6, false);
    return r;
}

// Builds the cancellation from the sale in FCFe, so the sale to be cancelled must still be loaded
// there. Any content of FCFeCanc is discarded.
QString TVORaSAT::CancelarUltimaVenda()
{
    CFe2CFeCanc();
    const QString dados = QString::fromUtf8(FCFeCanc->GerarXML(true));
    return CancelarUltimaVenda(FCFeCanc->infCFe.chCanc, dados);
}

QString TVORaSAT::CancelarUltimaVenda(const QString& chave, const QString& dadosCancelamento)
{
    const QString comando = QStringLiteral("CancelarUltimaVenda( ") + chave + QStringLiteral(", ") + dadosCancelamento + QStringLiteral(" )");
    const QString ch = chave.trimmed();
    if (ch.isEmpty()) throw EVORaSATErro(QStringLiteral("Parâmetro: \"chave\" não informado"));
    QString dados = dadosCancelamento.trimmed();
    if (dados.isEmpty()) throw EVORaSATErro(QStringLiteral("Parâmetro: \"dadosCancelamento\" não informado"));
    dados = emUtf8(dados);
    // This copy can be written before executar because its name comes from FCFeCanc and not from
    // the session number.
    if (FConfigArquivos.SalvarEnvio) {
        const QString arquivo = CalcCFeCancNomeArq(FConfigArquivos.PastaEnvio(), {}, QStringLiteral("-env"), QStringLiteral(".xml"));
        cfe::detalhe::gravarArquivo(arquivo, dados.toUtf8());
        DoLog(QStringLiteral("  Gravando XML Cancelamento enviado: ") + arquivo);
    }
    const QString r = executar(comando, [&] {
        const QString evento = respostaDoEvento(OnCancelarUltimaVenda, dados);
        return evento.isEmpty() ? FSAT->CancelarUltimaVenda(ch, dados) : BytesDaResposta(evento);
    });
    decodificarCancelamento();
    return r;
}

void TVORaSAT::ExtrairLogs(QIODevice& AStream)
{
    executar(QStringLiteral("ExtrairLogs"), [&] {
        const QString evento = respostaDoEvento(OnExtrairLogs);
        return evento.isEmpty() ? FSAT->ExtrairLogs() : BytesDaResposta(evento);
    });
    // Any other code, or a reply without the log field, returns quietly and leaves the stream
    // untouched.
    if (FResposta.RetornoLst.size() <= 5 || FResposta.codigoDeRetorno != 15000) return;
    const QByteArray log = campoBase64(FResposta, 5, u"log");
    // Old content has to be removed, not just overwritten: a shorter log would otherwise be
    // followed by the tail of the previous one. Buffers and files can be emptied; any other device
    // is only rewound.
    if (auto* buffer = qobject_cast<QBuffer*>(&AStream)) {
        buffer->buffer().clear();
        buffer->seek(0);
    } else if (auto* arquivo = qobject_cast<QFileDevice*>(&AStream)) {
        arquivo->resize(0);
        arquivo->seek(0);
    } else {
        AStream.seek(0);
    }
    // A short write counts as a failure, so a full disk does not leave a truncated log unnoticed.
    if (AStream.write(log) != log.size())
        throw EVORaSATErro(QStringLiteral("Não foi possível gravar o log do SAT: ") + AStream.errorString());
}

// Collects the log in memory and splits it into lines. The list is emptied once the command has
// succeeded, so an exception from the command leaves it as it was, while a reply without a log
// leaves it empty.
void TVORaSAT::ExtrairLogs(QStringList& AStringList)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    ExtrairLogs(buffer);
    AStringList.clear();
    QString texto = textoDeArquivo(buffer.data());
    if (texto.isEmpty()) return;
    // "\r\n" has to come first among the alternatives, or a Windows line end would be split twice
    // and give an extra empty line.
    static const QRegularExpression quebra(QStringLiteral("\r\n|\n|\r"));
    AStringList = texto.split(quebra);
    // A log that ends with a line break yields an empty last piece, which is not a line of the
    // log.
    if (AStringList.last().isEmpty()) AStringList.removeLast();
}

// Goes through the list version, so the file gets uniform "\r\n" line ends and UTF-8 whatever the
// device used.
void TVORaSAT::ExtrairLogs(const QString& NomeArquivo)
{
    if (NomeArquivo.trimmed().isEmpty())
        throw EVORaSATErro(QStringLiteral("Nome para Arquivo de Log não especificado"));
    QStringList linhas;
    ExtrairLogs(linhas);
    QString texto;
    for (const QString& l : std::as_const(linhas))
        texto += l + QStringLiteral("\r\n");
    cfe::detalhe::gravarArquivo(NomeArquivo, texto.toUtf8());
}

// Sends a test sale. The text goes to the driver exactly as given, without the trimming, the empty
// check and the UTF-8 declaration that EnviarDadosVenda applies, and no event can stand in for the
// driver. A successful reply replaces FCFe.
QString TVORaSAT::TesteFimAFim(const QString& dadosVenda)
{
    const QString r = executar(QStringLiteral("TesteFimAFim(") + dadosVenda + QStringLiteral(" )"), [&] {
        if (FConfigArquivos.SalvarEnvio) {
            const QString nome = FConfigArquivos.PrefixoArqCFe
                + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")) + u'-'
                + QStringLiteral("%1").arg(FnumeroSessao, 6, 10, QLatin1Char('0'));
            const QString arquivo = CalcCFeNomeArq(FConfigArquivos.PastaEnvio(), nome, QStringLiteral("-teste-env"), QStringLiteral(".xml"));
            cfe::detalhe::gravarArquivo(arquivo, bytesDoXml(dadosVenda));
            DoLog(QStringLiteral("  Gravando XML TesteFimAFim enviado: ") + arquivo);
        }
        return FSAT->TesteFimAFim(dadosVenda);
    });
    decodificarVenda(5, true);
    return r;
}

QString TVORaSAT::TrocarCodigoDeAtivacao(const QString& codigoDeAtivacaoOuEmergencia, int opcao, const QString& novoCodigo)
{
    // Neither code is ever written to the log: the command line shows masks only.
    OcultarNoLog(codigoDeAtivacaoOuEmergencia);
    OcultarNoLog(novoCodigo);
    // The masks are written out here because OcultarNoLog ignores texts under four characters, so
    // it alone would let a very short code through. The noted codes still serve for lines that the
    // driver or the reply may add.
    const QString comando = QStringLiteral("TrocarCodigoDeAtivacao(") + kMascara + QStringLiteral(", ")
        + QString::number(opcao) + QStringLiteral(", ") + kMascara + QStringLiteral(" )");
    return executar(comando, [&] { return FSAT->TrocarCodigoDeAtivacao(codigoDeAtivacaoOuEmergencia, opcao, novoCodigo); });
}

// ---- The CF-e models -------------------------------------------------------------------------

void TVORaSAT::InicializaCFe(cfe::TCFe* ACFe)
{
    // A null pointer means the component's own sale. Either way the document is emptied first, so
    // nothing of an earlier sale is carried over.
    cfe::TCFe& c = ACFe ? *ACFe : *FCFe;
    c.Clear();
    c.ide.CNPJ = FConfig.ide_CNPJ;
    c.ide.tpAmb = FConfig.ide_tpAmb;
    c.ide.numeroCaixa = FConfig.ide_numeroCaixa;
    c.ide.signAC = signAC();
    c.ide.modelo = 59;
    c.Emit.CNPJ = FConfig.emit_CNPJ;
    c.Emit.IE = FConfig.emit_IE;
    c.Emit.IM = FConfig.emit_IM;
    c.Emit.cRegTrib = FConfig.emit_cRegTrib;
    c.Emit.cRegTribISSQN = FConfig.emit_cRegTribISSQN;
    c.Emit.indRatISSQN = FConfig.emit_indRatISSQN;
    c.infCFe.versaoDadosEnt = Currency::fromDouble(FConfig.infCFe_versaoDadosEnt);
}

// Prepares FCFeCanc from the sale in FCFe. The key to cancel is the sale's ID with FPrefixoCFe in
// front, and that prefix is set by Inicializar, so this has to run after it.
void TVORaSAT::CFe2CFeCanc()
{
    cfe::TCFeCanc& k = *FCFeCanc;
    const cfe::TCFe& c = *FCFe;
    k.Clear();
    k.infCFe.versao = c.infCFe.versao.toDouble();
    k.infCFe.chCanc = FPrefixoCFe + c.infCFe.ID;
    k.infCFe.setDEmi(c.ide.dEmi());
    k.infCFe.setHEmi(c.ide.hEmi());
    k.ide.CNPJ = c.ide.CNPJ;
    k.ide.signAC = c.ide.signAC;
    k.ide.numeroCaixa = c.ide.numeroCaixa;
    k.Dest.CNPJCPF = c.Dest.CNPJCPF;
}

// A missing schema path or an empty document throws, as those are mistakes of the caller;
// otherwise the result and msgErro are those of the validator. The library choice is passed on at
// each call, so a change in FConfig takes effect at once.
bool TVORaSAT::ValidarDadosVenda(const QString& dadosVenda, QString& msgErro)
{
    if (FConfig.ArqSchema.isEmpty()) throw EVORaSATErro(QStringLiteral("Config.ArqSchema não informado"));
    const QString dados = dadosVenda.trimmed();
    if (dados.isEmpty()) throw EVORaSATErro(QStringLiteral("Parâmetro: \"dadosVenda\" não informado"));
    FSSL->setSSLXmlSignLib(FConfig.XmlSignLib());
    return FSSL->Validar(dados, FConfig.ArqSchema, msgErro);
}

double TVORaSAT::VerificarVersaoSAT(double VersaoLayout)
{
    ConsultarStatusOperacional();
    if (FResposta.codigoDeRetorno != 10000)
        throw EVORaSATErro(QStringLiteral("VerificarVersaoSAT: Erro ao ConsultarStatusOperacional"));
    const double versao = numeroDecimal(FStatus.VER_LAYOUT, -1);
    if (!(versao > 0)) throw EVORaSATErro(QStringLiteral("VerificarVersaoSAT: Falha ao ler versão do SAT"));
    if (VersaoLayout > 0 && versao < VersaoLayout)
        throw EVORaSATErro(QStringLiteral("VerificarVersaoSAT: SAT não suporta a versão [%1]")
                               .arg(QString::number(VersaoLayout, 'f', 2).replace(u'.', u',')));
    return versao;
}

// ---- Files -----------------------------------------------------------------------------------

QString TVORaSAT::CalcCFeNomeArq(const QString& Pasta, QString NomeArquivo, const QString& Sufixo, const QString& Extensao)
{
    // The folder depends on the issuer and the emission date in FCFe, so FCFe must already hold
    // the document being filed. Midnight is used because only the date matters here.
    const QString pasta = FConfigArquivos.CalcPath(Pasta, FCFe->Emit.CNPJ, QDateTime(FCFe->ide.dEmi(), QTime(0, 0)));
    if (!QDir().mkpath(pasta)) throw EVORaSATErro(QStringLiteral("Não foi possível criar a pasta: ") + pasta);
    if (NomeArquivo.isEmpty()) NomeArquivo = FConfigArquivos.PrefixoArqCFe + FCFe->infCFe.ID;
    // No separator is inserted, so the path from CalcPath has to end with one. The folder already
    // exists at this point, even if the caller never writes the file.
    return pasta + NomeArquivo + Sufixo + Extensao;
}

QString TVORaSAT::CalcCFeCancNomeArq(const QString& Pasta, QString NomeArquivo, const QString& Sufixo,
                                     const QString& Extensao)
{
    const QString pasta = FConfigArquivos.CalcPath(Pasta, FCFeCanc->Emit.CNPJ, QDateTime(FCFeCanc->ide.dEmi(), QTime(0, 0)));
    if (!QDir().mkpath(pasta)) throw EVORaSATErro(QStringLiteral("Não foi possível criar a pasta: ") + pasta);
    // CFe2CFeCanc assigns no ID, so a cancellation may still lack one when it is filed. Its name
    // then comes from the key of the sale it cancels, passed through digitos.
    if (NomeArquivo.isEmpty())
        NomeArquivo = FConfigArquivos.PrefixoArqCFeCanc
            + (FCFeCanc->infCFe.ID.isEmpty() ? digitos(FCFeCanc->infCFe.chCanc) : FCFeCanc->infCFe.ID);
    return pasta + NomeArquivo + Sufixo + Extensao;
}

// Reads a batch file of sales or of cancellations into the matching list. Both lists are emptied
// first, so a false result, given when no batch tag is found, also leaves them empty. With
// AGravarXml each document is written to a file of its own too.
bool TVORaSAT::LerLoteCFe(const QString& AFileName, bool AGravarXml)
{
    FLoteCFe->Clear();
    FLoteCFeCanc->Clear();
    const QString texto = textoDeArquivo(cfe::detalhe::lerArquivo(AFileName));

    bool cancelamento = false;
    qsizetype inicio = texto.indexOf(QStringLiteral("<LoteCFe>"));
    qsizetype fim = texto.indexOf(QStringLiteral("</LoteCFe>"));
    // Cancellations are looked for only when neither sale tag is present, so one file is read as
    // one kind or the other.
    if (inicio < 0 && fim < 0) {
        cancelamento = true;
        inicio = texto.indexOf(QStringLiteral("<LoteCFeCanc>"));
        fim = texto.indexOf(QStringLiteral("</LoteCFeCanc>"));
    }
    if (inicio < 0) return false;
    const QString abertura = cancelamento ? QStringLiteral("<LoteCFeCanc>") : QStringLiteral("<LoteCFe>");
    inicio += abertura.size();
    // Without a closing tag, or with one placed before the opening tag, the batch runs to the end
    // of the text.
    QString lote = (fim >= inicio ? texto.mid(inicio, fim - inicio) : texto.mid(inicio)).trimmed();
    const QString fecho = cancelamento ? QStringLiteral("</CFeCanc>") : QStringLiteral("</CFe>");

    while (!lote.isEmpty()) {
        // Each turn cuts off one document up to and including its closing tag: "<CFe>A</CFe>
        // <CFe>B</CFe>" gives two pieces, the blank between them being trimmed. When no closing
        // tag is left the remainder becomes the last piece and lote is emptied, which ends the
        // loop.
        const qsizetype p = lote.indexOf(fecho);
        const QString peca = p < 0 ? lote : lote.left(p + fecho.size());
        lote = p < 0 ? QString() : lote.mid(p + fecho.size()).trimmed();
        // The declaration is added only for parsing. The file written below gets the piece as it
        // stood in the batch.
        const QByteArray bytes = (kDeclaracaoUtf8 + peca).toUtf8();
        if (cancelamento) {
            cfe::TCFeCanc& item = FLoteCFeCanc->New();
            item.SetXMLString(bytes);
            if (AGravarXml) {
                // The component's own document is borrowed to carry the fields that
                // CalcCFeCancNomeArq reads. Whatever it held is lost, and after the loop it keeps
                // just these fields of the last item.
                FCFeCanc->Clear();
                FCFeCanc->Emit.CNPJ = item.Emit.CNPJ;
                FCFeCanc->ide.setDEmi(item.ide.dEmi());
                FCFeCanc->infCFe.ID = item.infCFe.ID;
                FCFeCanc->infCFe.chCanc = item.infCFe.chCanc;
                cfe::detalhe::gravarArquivo(
                    CalcCFeCancNomeArq(FConfigArquivos.PastaCFeCancelamento(), {}, {}, QStringLiteral(".xml")), peca.toUtf8());
            }
        } else {
            cfe::TCFe& item = FLoteCFe->New();
            item.SetXMLString(bytes);
            if (AGravarXml) {
                // The same borrowing for sales: FCFe ends up with only the issuer, the date and
                // the ID of the last sale read, not with a complete document.
                FCFe->Clear();
                FCFe->Emit.CNPJ = item.Emit.CNPJ;
                FCFe->ide.setDEmi(item.ide.dEmi());
                FCFe->infCFe.ID = item.infCFe.ID;
                cfe::detalhe::gravarArquivo(CalcCFeNomeArq(FConfigArquivos.PastaCFeVenda(), {}, {}, QStringLiteral(".xml")),
                                            peca.toUtf8());
            }
        }
    }
    return true;
}

// ---- Printing and mail -----------------------------------------------------------------------

void TVORaSAT::verificarExtrato(bool cancelamento)
{
    if (!FExtrato) throw EVORaSATErro(QStringLiteral("Nenhum componente \"VORaSATExtrato\" associado"));
    // A cancellation receipt is allowed when either document is loaded, while a sale receipt needs
    // the sale itself.
    if (cancelamento) {
        if (FCFeCanc->infCFe.ID.isEmpty() && FCFe->infCFe.ID.isEmpty())
            throw EVORaSATErro(QStringLiteral("Nenhum CFeCanc ou CFe carregado na memória"));
    } else if (FCFe->infCFe.ID.isEmpty()) {
        throw EVORaSATErro(QStringLiteral("Nenhum CFe carregado na memória"));
    }
}

void TVORaSAT::ImprimirExtrato()
{
    verificarExtrato(false);
    FExtrato->ImprimirExtrato(nullptr);
}

void TVORaSAT::ImprimirExtratoResumido()
{
    verificarExtrato(false);
    FExtrato->ImprimirExtratoResumido(nullptr);
}

void TVORaSAT::ImprimirExtratoCancelamento()
{
    verificarExtrato(true);
    FExtrato->ImprimirExtratoCancelamento(nullptr, nullptr);
}

void TVORaSAT::EnviarEmail(const QString& sPara, const QString& sAssunto, const QStringList* sMensagem,
                           const QStringList* sCC, const QStringList* Anexos)
{
    if (!FMAIL) throw EVORaSATErro(QStringLiteral("Componente VORaMail não associado"));
    // The XML is produced before the mail is put together and passed by address, so the local
    // array must live until the other overload has returned, as it does here.
    const QByteArray xml = FCFe->AsXMLString();
    EnviarEmail(sPara, sAssunto, QStringLiteral("AD") + FCFe->infCFe.ID + QStringLiteral(".xml"), sMensagem, sCC, Anexos,
                &xml);
}

void TVORaSAT::EnviarEmail(const QString& sPara, const QString& sAssunto, const QString& NomeArq,
                           const QStringList* sMensagem, const QStringList* sCC, const QStringList* Anexos,
                           const QByteArray* StreamCFe)
{
    if (!FMAIL) throw EVORaSATErro(QStringLiteral("Componente VORaMail não associado"));
    TDFeMail& m = *FMAIL;
    // Recipients, texts and attachments of an earlier message would otherwise go out again with
    // this one.
    m.Clear();
    m.AddAddress(sPara);
    m.setSubject(sAssunto);
    if (sMensagem) {
        const QString html = sMensagem->join(QStringLiteral("\r\n"));
        QString puro = html;
        // The plain version is the HTML with its tags removed. Entities such as "&amp;" stay as
        // written, and a "<" in ordinary text removes everything up to the next ">".
        static const QRegularExpression marcas(QStringLiteral("<[^>]*>"));
        puro.remove(marcas);
        m.setBody(html, puro);
    }
    // Both the content and a name are needed. If either is missing the message goes out without
    // the XML, and no error is raised.
    if (StreamCFe && !NomeArq.isEmpty()) m.AddAttachment(*StreamCFe, NomeArq);
    if (Anexos)
        for (const QString& a : *Anexos)
            m.AddAttachmentFile(a);
    if (sCC)
        for (const QString& a : *sCC)
            m.AddCC(a);
    m.Send();
}

} // namespace quorel::sat
