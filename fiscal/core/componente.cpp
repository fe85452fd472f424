/*
 * Resolves fiscal web-service addresses and schema files, saves XML, sends mail and reports errors
 * for the component RAVOrIVi. Inicializar builds the settings tree, copies its values into the
 * TDFeSSL facade and marks the service table as unread; the first lookup then loads the table from
 * WebServices().Params. LerServicoDeParams follows sections of that table until one gives a URL,
 * then lets the schema folder adjust the version. Answers are cached until the table is loaded
 * again, and schema names until the folder changes. Errors go through GerarException, which throws
 * unless the log hook marks them as handled, so code after a call to it can still run.
 */
#include "fiscal/core/componente.h"

#include "fiscal/core/fiscalutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QTimeZone>

#include <algorithm>
#include <cstdio>

namespace quorel {

// ---- Attached components ---------------------------------------------------------------------

TDFeIntegrador::~TDFeIntegrador()
{
    // Clears the back pointers directly. setIntegrador(nullptr) would instead erase entries from
    // FComponentes, the list being emptied here by the destruction.
    const auto componentes = FComponentes;
    for (RAVOrIVi* c : componentes)
        if (c->FIntegrador == this) c->FIntegrador = nullptr;
}

// Updates the first entry with this name, or appends one. Parametros() returns a reference, so the
// change lands in the list of the call being built.
void TDFeIntegrador::DefinirParametro(const QString& nome, const QString& valor)
{
    QStringList& p = Parametros();
    // The '=' is part of the prefix so that a name matches whole: "UF" finds "uf=SP" but not
    // "UFCodigo=35".
    const QString prefixo = nome + u'=';
    for (QString& linha : p)
        if (linha.startsWith(prefixo, Qt::CaseInsensitive)) {
            // The entry is rewritten with the caller's spelling of the name, which may differ in
            // case from the one found.
            linha = prefixo + valor;
            return;
        }
    p.append(prefixo + valor);
}

TDFeMail::~TDFeMail()
{
    // Same scheme as the integrator: the components lose their pointer without going through
    // setMAIL.
    const auto componentes = FComponentes;
    for (RAVOrIVi* c : componentes)
        if (c->FMAIL == this) c->FMAIL = nullptr;
}

// Keeps both ends of the link in step: FIntegrador here and FComponentes there. Passing null only
// detaches. Every change must come through here, or one side could keep a pointer to a destroyed
// object.
void RAVOrIVi::setIntegrador(TDFeIntegrador* valor)
{
    // Without this test, setting the same integrator again would serve no purpose beyond moving
    // the component to the end of its list.
    if (valor == FIntegrador) return;
    // The old list is updated while FIntegrador still points at its owner.
    if (FIntegrador) std::erase(FIntegrador->FComponentes, this);
    FIntegrador = valor;
    if (valor) valor->FComponentes.push_back(this);
}

// The mail counterpart of setIntegrador, with the same two-sided link; ~TDFeMail relies on the
// list kept here.
void RAVOrIVi::setMAIL(TDFeMail* valor)
{
    if (valor == FMAIL) return;
    if (FMAIL) std::erase(FMAIL->FComponentes, this);
    FMAIL = valor;
    if (valor) valor->FComponentes.push_back(this);
}

// ---- Life ------------------------------------------------------------------------------------

RAVOrIVi::RAVOrIVi()
{
    // Runs with the base versions of the virtual methods: a plain TConfiguracoes and an empty
    // namespace.
    Inicializar();
}

RAVOrIVi::~RAVOrIVi()
{
    // Leaves both lists first, so that an integrator or mail component that lives longer does not
    // write into this object from its own destructor.
    setIntegrador(nullptr);
    setMAIL(nullptr);
    // The tree's setters reach the facade: the tree goes first.
    FConfiguracoes.reset();
    FSSL.reset();
}

std::unique_ptr<TConfiguracoes> RAVOrIVi::CreateConfiguracoes()
{
    return std::make_unique<TConfiguracoes>(this);
}

// The tree is created before the facade exists. Since SSL() dereferences FSSL, nothing run by
// CreateConfiguracoes may call a setter that forwards its value to the facade.
void RAVOrIVi::Inicializar()
{
    FSeparadorPathPadrao = QStringLiteral("_v");
    FConfiguracoes = CreateConfiguracoes();
    FSSL = std::make_unique<TDFeSSL>();
    TConfiguracoes& c = *FConfiguracoes;
    // The new facade knows none of the tree's values. Most setters of the tree forward only a
    // changed value, so a default would not arrive there unless it is copied here.
    FSSL->setURLPFX(c.Certificados().URLPFX());
    FSSL->setArquivoPFX(c.Certificados().ArquivoPFX());
    FSSL->setDadosPFX(c.Certificados().DadosPFX());
    // Asked through the virtual method, so a family's own namespace is used when Inicializar runs
    // from the family's constructor body.
    FSSL->NameSpaceURI = GetNameSpaceURI();
    FSSL->setNumeroSerie(c.Certificados().NumeroSerie());
    FSSL->setSenha(c.Certificados().Senha());
    FSSL->ProxyHost = c.WebServices().ProxyHost();
    FSSL->ProxyPort = c.WebServices().ProxyPort();
    FSSL->ProxyUser = c.WebServices().ProxyUser();
    FSSL->ProxyPass = c.WebServices().ProxyPass();
    FSSL->TimeOut = c.WebServices().TimeOut();
    FSSL->TimeOutPorThread = c.WebServices().TimeOutPorThread();
    FSSL->SSLType = c.WebServices().SSLType();
    FSSL->setSSLCryptLib(c.Geral().SSLCryptLib());
    FSSL->setSSLHttpLib(c.Geral().SSLHttpLib());
    FSSL->setSSLXmlSignLib(c.Geral().SSLXmlSignLib());
    FServicosIni = TMemIniFile(c.Arquivos().IniServicos());
    // The table counts as unread from here on: the first lookup calls LerParamsIni, which replaces
    // its contents with the lines of WebServices().Params.
    FServicosLidos = false;
    FChavesLidas.clear();
}

// ---- Service table ---------------------------------------------------------------------------

void RAVOrIVi::LerParamsIni(bool ApenasSeNaoLido)
{
    // With ApenasSeNaoLido false the table is rebuilt from Params. Params itself is read again
    // only when it is empty, so lines already put there by TConfiguracoes::LerParams are the ones
    // used.
    if (ApenasSeNaoLido && FServicosLidos) return;
    TWebServicesConf& ws = FConfiguracoes->WebServices();
    if (ws.Params.isEmpty()) ws.LerParams();
    FServicosIni.SetStrings(ws.Params);
    FServicosLidos = true;
    // The cached answers belong to the previous table and have to go with it.
    FChavesLidas.clear();
}

namespace {
QString versaoTexto(double v)
{
    // Two fixed decimals with a point, whatever the system's locale: 4 gives "4.00", the form used
    // in service keys and schema names.
    return QString::number(v, 'f', 2);
}

// A number with '.' or ',' as decimal separator; 0 when it is not one.
double lerNumero(QString s)
{
    // "3,10" and "3.10" both give 3.1; a text such as "X_3.10" gives 0, which the callers treat as
    // no version.
    s = s.trimmed().replace(u',', u'.');
    bool ok = false;
    const double d = s.toDouble(&ok);
    return ok ? d : 0.0;
}

// Puts double quotes round a name for the error messages.
QString aspas(const QString& s)
{
    return u'"' + s + u'"';
}
} // namespace

// Cached front of lerServicoChave. Versao goes in as the version wanted and comes out as the
// version found, so a cache hit has to restore both the text and the number. Empty answers are
// cached too.
QString RAVOrIVi::LerServicoChaveDeParams(const QString& NomeSessao, const QString& NomeServico, double& Versao)
{
    LerParamsIni(true);
    // The key is made before Versao is overwritten. The separator character keeps the parts from
    // running together, and 17 digits keep different doubles apart.
    const QString lida = NomeSessao + u'\x1f' + NomeServico + u'\x1f' + QString::number(Versao, 'g', 17);
    if (const auto k = FChavesLidas.constFind(lida); k != FChavesLidas.cend()) {
        Versao = k->second;
        return k->first;
    }
    const QString valor = lerServicoChave(NomeSessao, NomeServico, Versao);
    FChavesLidas.insert(lida, {valor, Versao});
    return valor;
}

// Looks for NAME_version, then for the highest lower version, then for the plain NAME. With the
// keys NAME_2.00 and NAME_3.10, a request for 4.00 returns the text of NAME_3.10 and sets Versao
// to 3.1. A missing section returns an empty text and leaves Versao as it was.
QString RAVOrIVi::lerServicoChave(const QString& NomeSessao, const QString& NomeServico, double& Versao)
{
    if (!FServicosIni.SectionExists(NomeSessao)) return {};
    const QString base = (NomeServico + u'_').toUpper();
    QString chave = base + versaoTexto(Versao);
    double achada = Versao;
    // A key that exists with an empty value counts as not found and starts the search.
    if (FServicosIni.ReadString(NomeSessao, chave, QString()).isEmpty()) {
        achada = 0;
        // Key versions read as numbers, so "2.0" answers a request for 2.00.
        for (const QString& k : FServicosIni.ReadSection(NomeSessao)) {
            const QString ku = k.toUpper();
            if (!ku.startsWith(base)) continue;
            const double v = lerNumero(ku.mid(base.size()));
            // Keeps the highest version not above the one requested. The small margin absorbs
            // rounding in the doubles. A suffix that is not a number reads as 0 and can never win,
            // because achada starts at 0.
            if (v > achada && v <= Versao + 1e-9) {
                achada = v;
                chave = k;
            }
        }
    }
    Versao = achada;
    if (Versao > 0) return FServicosIni.ReadString(NomeSessao, chave, QString());
    // No versioned key answered, so the key without a version is read. Versao stays 0, which tells
    // LerServicoDeParams that the table gave no version.
    return FServicosIni.ReadString(NomeSessao, NomeServico, QString());
}

// Finds the address, service and SOAP action, and updates Versao. For "NFe", "SP" and production
// it starts at section NFe_SP_P; any other environment ends in H. The three output texts are
// cleared before the search, so nothing from an earlier call remains.
void RAVOrIVi::LerServicoDeParams(const QString& ModeloDFe, const QString& UF, TpcnTipoAmbiente TipoAmbiente,
                                  const QString& NomeServico, double& Versao, QString& URL, QString& Servico,
                                  QString& SoapAction)
{
    if (ModeloDFe.isEmpty()) GerarException(QStringLiteral("ModeloDFe não pode ser vazio"));
    if (UF.isEmpty()) GerarException(QStringLiteral("UF não pode ser vazia"));
    const QString recurso = FConfiguracoes->WebServices().ResourceName;
    QString sessao = ModeloDFe + u'_' + UF + u'_' + (TipoAmbiente == TpcnTipoAmbiente::taProducao ? u'P' : u'H');
    // The lookups overwrite the version they are given. They work on this copy so that the
    // requested Versao is still there for the next section and for the schema search.
    double versaoTrabalho = Versao;
    URL.clear();
    Servico.clear();
    SoapAction.clear();

    auto lerSessao = [&] {
        // This lookup comes first because it loads the table if needed; the direct reads of
        // FServicosIni below depend on that.
        URL = LerServicoChaveDeParams(sessao, NomeServico, versaoTrabalho);
        const QString wsdl = FServicosIni.ReadString(sessao, QStringLiteral("WSDL"), QString());
        // The WSDL and SoapAction entries hold names of other sections, where the same service is
        // looked up. The version found for the URL carries over: if it was 3.10, these searches go
        // no higher. If it was 0, they end at the key without a version.
        Servico = wsdl.isEmpty() ? QString() : LerServicoChaveDeParams(wsdl, NomeServico, versaoTrabalho);
        const QString soap = FServicosIni.ReadString(sessao, QStringLiteral("SoapAction"), QString());
        SoapAction = soap.isEmpty() ? QString() : LerServicoChaveDeParams(soap, NomeServico, versaoTrabalho);
    };
    lerSessao();

    QString visitadas;
    // A section without the URL may name another one in "Usar", and the search goes on there.
    while (URL.isEmpty()) {
        if (!sessao.isEmpty()) {
            if (visitadas.contains(sessao))
                GerarException(QStringLiteral("Redirecionamento circular detectado: Sessão ") + aspas(sessao)
                               + QStringLiteral(" no arquivo ") + aspas(recurso));
            visitadas += u';' + sessao;
        }
        if (!FServicosIni.SectionExists(sessao))
            GerarException(QStringLiteral("Sessão ") + aspas(sessao) + QStringLiteral(", não encontrada no arquivo ")
                           + aspas(recurso));
        const QString usar = FServicosIni.ReadString(sessao, QStringLiteral("Usar"), QString());
        if (usar.isEmpty())
            GerarException(QStringLiteral("URL para o serviço ") + aspas(NomeServico) + QStringLiteral(" não encontrada na sessão ")
                           + aspas(sessao) + QStringLiteral(" no arquivo ") + aspas(recurso));
        sessao = usar;
        // Each section is searched from the requested version, not from whatever the previous one
        // left behind.
        versaoTrabalho = Versao;
        lerSessao();
    }

    // The base class returns no schema name and skips this step; a family that returns one lets
    // the schema folder decide the version.
    const QString nomeSchema = NomeServicoToNomeSchema(NomeServico);
    if (!nomeSchema.isEmpty()) {
        double versaoSchema = Versao;
        // Only the version matters here, and the path is dropped. If 4.00 is requested and the
        // best schema is 3.10, the final version is 3.10 even when the table has a 4.00 key.
        AchaArquivoSchema(nomeSchema, versaoSchema);
        if (versaoSchema > 0) versaoTrabalho = versaoSchema;
    }
    // A version of 0 means that neither the table nor the schemas gave one, and the caller keeps
    // the version it asked for.
    if (versaoTrabalho > 0) Versao = versaoTrabalho;
}

void RAVOrIVi::LerServicoDeParams(const QString& ModeloDFe, const QString& UF, TpcnTipoAmbiente TipoAmbiente,
                                  const QString& NomeServico, double& Versao, QString& URL)
{
    QString servico, acao;
    LerServicoDeParams(ModeloDFe, UF, TipoAmbiente, NomeServico, Versao, URL, servico, acao);
}

// Works on a copy, so VersaoBase is only the starting point; the result is the version after both
// the table and the schema search.
double RAVOrIVi::LerVersaoDeParams(const QString& ModeloDFe, const QString& UF, TpcnTipoAmbiente TipoAmbiente,
                                   const QString& NomeServico, double VersaoBase)
{
    QString url;
    double v = VersaoBase;
    LerServicoDeParams(ModeloDFe, UF, TipoAmbiente, NomeServico, v, url);
    return v;
}

// Returns just the address; the version that was really matched is not reported. Use
// LerServicoDeParams when both are needed.
QString RAVOrIVi::LerURLDeParams(const QString& ModeloDFe, const QString& UF, TpcnTipoAmbiente TipoAmbiente,
                                 const QString& NomeServico, double VersaoBase)
{
    QString url;
    double v = VersaoBase;
    LerServicoDeParams(ModeloDFe, UF, TipoAmbiente, NomeServico, v, url);
    return url;
}

// ---- Schemas ---------------------------------------------------------------------------------

QString RAVOrIVi::NomeServicoToNomeSchema(const QString&)
{
    return {};
}

QString RAVOrIVi::GetNomeModeloDFe()
{
    // TArquivosConf::GetPath asks for this name when it adds the model folder and the caller gave
    // no description.
    return {};
}

QString RAVOrIVi::GetNameSpaceURI()
{
    return {};
}

// Takes the text between the separator and ".xsd": in "nfe_v4.00.xsd" the separator is at 3, the
// version starts at 5 and ends at 9, giving "4.00". A name without the separator gives an empty
// text, which later reads as version 0.
QString RAVOrIVi::ExtrairVersaoNomeArquivoSchema(const QString& ArqSchema)
{
    const qsizetype p = ArqSchema.indexOf(FSeparadorPathPadrao);
    if (p < 0) return {};
    const qsizetype inicio = p + FSeparadorPathPadrao.size();
    const qsizetype fim = ArqSchema.indexOf(QStringLiteral(".xsd"), inicio);
    if (fim < 0) return ArqSchema.mid(inicio, ArqSchema.size() - inicio - 1);
    return ArqSchema.mid(inicio, fim - inicio);
}

// A version of zero or below has no text form, so an absent version does not become "0.00".
QString RAVOrIVi::VersaoSchemaDoubleToString(double AVersao)
{
    return AVersao > 0 ? versaoTexto(AVersao) : QString();
}

double RAVOrIVi::VersaoSchemaStringToDouble(const QString& AVersao)
{
    return lerNumero(AVersao);
}

// Tries the exact name, then the highest version below it. With nfe_v2.00.xsd and nfe_v3.10.xsd, a
// request for 4.00 returns the second and sets AVersao to 3.1. When nothing fits, the path is
// empty and AVersao becomes 0.
QString RAVOrIVi::AchaArquivoSchema(const QString& NomeSchema, double& AVersao)
{
    if (NomeSchema.isEmpty()) return {};
    const QString pasta = FConfiguracoes->Arquivos().PathSchemas();
    // The folder is listed once and the names are kept until its path changes. A schema copied
    // into the same folder later is not seen while the list is filled.
    if (pasta != FPathDeSchemas) {
        FListaDeArquivosDeSchemas.clear();
        FPathDeSchemas = pasta;
    }
    if (FListaDeArquivosDeSchemas.isEmpty()) {
        FListaDeArquivosDeSchemas = QDir(pasta).entryList({QStringLiteral("*.xsd")}, QDir::Files, QDir::Name);
        if (FListaDeArquivosDeSchemas.isEmpty())
            GerarException(QStringLiteral("Nenhum arquivo de Schema encontrado na pasta: \r\n") + pasta);
        FListaDeArquivosDeSchemas.sort();
    }
    // Version 0 asks for the file without a version, such as "nfe.xsd".
    const QString desejado = AVersao != 0
        ? QString(NomeSchema + FSeparadorPathPadrao + versaoTexto(AVersao) + QStringLiteral(".xsd"))
        : QString(NomeSchema + QStringLiteral(".xsd"));
    QString escolhido;
    double melhor = 0;
    for (const QString& arq : std::as_const(FListaDeArquivosDeSchemas))
        if (arq.compare(desejado, Qt::CaseInsensitive) == 0) {
            escolhido = arq;
            melhor = AVersao;
            break;
        }
    // Only a request with a version falls back to an older file; without one the exact name is the
    // sole candidate.
    if (escolhido.isEmpty() && AVersao > 0) {
        const QString prefixo = NomeSchema + FSeparadorPathPadrao;
        for (const QString& arq : std::as_const(FListaDeArquivosDeSchemas)) {
            if (!arq.startsWith(prefixo)) continue;
            const double v = VersaoSchemaStringToDouble(ExtrairVersaoNomeArquivoSchema(arq));
            if (v > 0 && v <= AVersao + 1e-9 && v > melhor) {
                melhor = v;
                escolhido = arq;
            }
        }
    }
    // Set in every case, since LerServicoDeParams reads the outcome from this number and not from
    // the path.
    AVersao = melhor;
    // The names in the list carry no folder; PathSchemas() supplies the closing slash.
    return escolhido.isEmpty() ? QString() : pasta + escolhido;
}

// ---- Files, mail, log ------------------------------------------------------------------------

QString CUTF8DeclaracaoXML()
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
}

// "utf-8" is searched from "encoding" onwards, so the same letters earlier in the text do not
// count. The text is lowered first, which accepts either case.
bool XmlEhUTF8(const QString& AXML)
{
    const QString inicio = AXML.left(50).toLower();
    const qsizetype p = inicio.indexOf(QStringLiteral("encoding"));
    return p >= 0 && inicio.indexOf(QStringLiteral("utf-8"), p) >= 0;
}

// The folder comes from NomeArquivo if it has one, then from aPath, then from PathSalvar().
// Failures are thrown inside the try so that they all leave through GerarException with the same
// heading.
bool RAVOrIVi::Gravar(const QString& NomeArquivo, const QString& ConteudoXML, const QString& aPath, bool ConteudoEhUTF8,
                      bool duravel)
{
    Q_UNUSED(ConteudoEhUTF8) // text is held as characters here: either way the file is UTF-8
    try {
        const QFileInfo info(NomeArquivo);
        if (info.fileName().isEmpty()) throw VIROrEZoZevuverev(QStringLiteral("Nome de arquivo não informado"));
        // QFileInfo::path() returns "." for a bare file name, which would hide aPath; hence the
        // test for a slash.
        QString pasta = NomeArquivo.contains(u'/') ? info.path() : QString();
        if (pasta.isEmpty()) pasta = aPath;
        if (pasta.isEmpty()) pasta = FConfiguracoes->Arquivos().PathSalvar();
        if (!pasta.endsWith(u'/')) pasta += u'/';
        QString conteudo = ConteudoXML;
        conteudo.remove(QStringLiteral("<-><->"));
        if (!XmlEhUTF8(conteudo)) conteudo = CUTF8DeclaracaoXML() + conteudo;
        if (!QDir(pasta).exists() && !QDir().mkpath(pasta))
            throw VIROrEZoZevuverev(QStringLiteral("Não foi possível criar a pasta: ") + pasta);
        const QString destino = pasta + info.fileName();
        // An empty text never replaces an existing file. It only creates a missing one, which then
        // holds just the declaration. The test uses ConteudoXML because conteudo already has the
        // declaration by now.
        if (!ConteudoXML.isEmpty() || !QFileInfo::exists(destino)) {
            if (duravel) {
                QSaveFile f(destino);
                if (!f.open(QIODevice::WriteOnly) || f.write(conteudo.toUtf8()) < 0 || !f.commit())
                    throw VIROrEZoZevuverev(QStringLiteral("Não foi possível gravar o arquivo: ") + destino);
            } else {
                // Written beside it under a name of its own (two terminals may write the same
                // trace) and renamed over it: a reader sees the old file or the new one.
                QTemporaryFile f(destino + QStringLiteral(".XXXXXX"));
                // The file is to live on under its final name, so automatic removal is off and the
                // failure branch deletes it by hand.
                f.setAutoRemove(false);
                const QByteArray bytes = conteudo.toUtf8();
                // QTemporaryFile creates files for the owner alone; group and others get read
                // access before the contents are written. A short write or a failed flush counts
                // as failure, so a partial file is not renamed over the old one.
                const bool escrito = f.open()
                    && f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther)
                    && f.write(bytes) == bytes.size() && f.flush();
                const QString temporario = f.fileName();
                f.close();
                // std::rename replaces an existing destination on POSIX systems, while
                // QFile::rename refuses to.
                if (!escrito || std::rename(QFile::encodeName(temporario).constData(), QFile::encodeName(destino).constData()) != 0) {
                    if (!temporario.isEmpty())
                        QFile::remove(temporario);
                    throw VIROrEZoZevuverev(QStringLiteral("Não foi possível gravar o arquivo: ") + destino);
                }
            }
        }
        return true;
    } catch (const std::exception& e) {
        GerarException(QStringLiteral("Erro ao salvar."), &e);
        // Reached only when the log hook marked the error as handled.
        return false;
    }
}

// Null lists and a null StreamNFe mean that part is absent. StreamNFe is attached from memory
// under the name NomeArq, while Anexos are file names.
void RAVOrIVi::EnviarEmail(const QString& sPara, const QString& sAssunto, const QStringList* sMensagem,
                           const QStringList* sCC, const QStringList* Anexos, const QByteArray* StreamNFe,
                           const QString& NomeArq, const QStringList* sReplyTo, const QStringList* sBCC)
{
    if (!FMAIL) GerarException(QStringLiteral("Componente VORaMail não associado"));
    TDFeMail& m = *FMAIL;
    m.Clear();
    m.AddAddress(sPara);
    m.setSubject(sAssunto);
    if (sMensagem) {
        const QString html = sMensagem->join(QStringLiteral("\r\n"));
        QString puro = html;
        // The plain version is the HTML without its tags: "<b>Nota</b>" becomes "Nota". Entities
        // such as "&amp;" stay as written.
        puro.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        m.setBody(html, puro);
    }
    m.ClearAttachments();
    if (StreamNFe) m.AddAttachment(*StreamNFe, NomeArq);
    if (Anexos)
        for (const QString& a : *Anexos)
            m.AddAttachmentFile(a);
    if (sCC)
        for (const QString& a : *sCC)
            m.AddCC(a);
    if (sBCC)
        for (const QString& a : *sBCC)
            m.AddBCC(a);
    if (sReplyTo)
        for (const QString& a : *sReplyTo)
            m.AddReplyTo(a);
    m.Send();
}

// Tratado starts as false, so an empty message or an absent hook leaves the error unhandled and
// GerarException throws.
void RAVOrIVi::FazerLog(const QString& Msg, bool& Tratado)
{
    Tratado = false;
    if (!Msg.isEmpty() && OnGerarLog) OnGerarLog(Msg, Tratado);
}

// May return normally when the hook sets Tratado, so a caller needs a sensible result for that
// case, as Gravar has with false.
void RAVOrIVi::GerarException(const QString& Msg, const std::exception* E)
{
    QString texto = Msg;
    if (E) {
        // An Erro gives its message as a QString; any other exception is read from what() as
        // UTF-8.
        const auto* erro = dynamic_cast<const Erro*>(E);
        texto += QStringLiteral("\r\n") + (erro ? erro->mensagem() : QString::fromUtf8(E->what()));
    }
    bool tratado = false;
    FazerLog(QStringLiteral("ERRO: ") + texto, tratado);
    if (!tratado) throw VIROrEZoZevuverev(texto);
}

// In system mode this is the computer's clock. Otherwise UTC is shifted by the offset that GetUTC
// gives for the state: 15:00 UTC with "-03:00" gives 12:00.
QDateTime DataHoraTimeZoneModoDeteccao(RAVOrIVi& AComponente)
{
    const TWebServicesConf& ws = AComponente.Configuracoes().WebServices();
    if (ws.TimeZoneConf.ModoDeteccao() == tzSistema) return QDateTime::currentDateTime();
    TimeZoneConf().Assign(ws.TimeZoneConf);
    const QDateTime agora = QDateTime::currentDateTime();
    const QString sufixo = GetUTC(ws.UF(), agora);
    // "-03:00": seconds from UTC.
    const int sinal = sufixo.startsWith(u'-') ? -1 : 1;
    // The sign covers hours and minutes together: "-03:30" is -(10800 + 1800) = -12600 seconds.
    const int segundos = sinal * (sufixo.mid(1, 2).toInt() * 3600 + sufixo.mid(4, 2).toInt() * 60);
    const QDateTime utc = agora.toUTC();
    QDateTime r = utc.addSecs(segundos);
    // Rebuilt from its date and time alone, so the value shows the clock of the chosen zone but no
    // longer carries UTC as its time specification.
    return QDateTime(r.date(), r.time());
}

} // namespace quorel
