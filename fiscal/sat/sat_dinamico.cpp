/*
 * Runs each SAT command by calling a function pointer taken from the manufacturer's library.
 * LoadDLLFunctions must have bound the pointers first, and unloading sets them back to null. A
 * command checks its pointer, converts its texts to byte buffers, calls the export with the
 * current session number and returns a copy of the reply. The reply is not interpreted here.
 */
#include "fiscal/sat/sat_dinamico.h"

#include "base/textcodec.h"
#include "fiscal/sat/sat.h"

namespace quorel::sat {

namespace {

// The export signatures, as the manufacturers' libraries declare them.
using FnSessao = char* (*)(int);
using FnCodigo = char* (*)(int, char*);
using FnCodigoTexto = char* (*)(int, char*, char*);
using FnCodigoDoisTextos = char* (*)(int, char*, char*, char*);
using FnCodigoInteiro = char* (*)(int, char*, int);
using FnAtivar = char* (*)(int, int, char*, char*, int);
using FnTrocar = char* (*)(int, char*, int, char*, char*);

// The reply is copied at once: its memory belongs to the library and is reused by the next call.
QByteArray copiar(const char* resposta)
{
    // A null reply becomes an empty array; otherwise the copy stops at the first zero byte.
    return resposta ? QByteArray(resposta) : QByteArray();
}

// The entries are stored as void*, so the compiler cannot check this cast. The Fn chosen by each
// command must match the export's real parameters, or the call itself is undefined behaviour.
template <typename Fn>
Fn como(void* entrada)
{
    return reinterpret_cast<Fn>(entrada);
}

} // namespace

// The pointers are cleared before the library is let go, so none is left pointing into it.
TVORaSATDinamico::~TVORaSATDinamico()
{
    limparEntradas();
    liberarBiblioteca();
}

void TVORaSATDinamico::limparEntradas()
{
    // Every xSAT_ field has to be in this list. One left out would keep its old address after an
    // unload and still pass the null test in exigir.
    for (void** p : {&xSAT_AssociarAssinatura, &xSAT_AtivarSAT, &xSAT_AtualizarSoftwareSAT, &xSAT_BloquearSAT,
                     &xSAT_CancelarUltimaVenda, &xSAT_ComunicarCertificadoICPBRASIL, &xSAT_ConfigurarInterfaceDeRede,
                     &xSAT_ConsultarNumeroSessao, &xSAT_ConsultarSAT, &xSAT_ConsultarStatusOperacional,
                     &xSAT_DesbloquearSAT, &xSAT_EnviarDadosVenda, &xSAT_ExtrairLogs, &xSAT_TesteFimAFim,
                     &xSAT_TrocarCodigoDeAtivacao, &xSAT_ConsultarUltimaSessaoFiscal})
        *p = nullptr;
}

// An exception from a required export leaves the ones after it unbound, which is the half-way
// state exigir guards against.
void TVORaSATDinamico::LoadDLLFunctions()
{
    FunctionDetectLibSAT("AssociarAssinatura", xSAT_AssociarAssinatura);
    FunctionDetectLibSAT("AtivarSAT", xSAT_AtivarSAT);
    FunctionDetectLibSAT("AtualizarSoftwareSAT", xSAT_AtualizarSoftwareSAT);
    FunctionDetectLibSAT("BloquearSAT", xSAT_BloquearSAT);
    FunctionDetectLibSAT("CancelarUltimaVenda", xSAT_CancelarUltimaVenda);
    FunctionDetectLibSAT("ComunicarCertificadoICPBRASIL", xSAT_ComunicarCertificadoICPBRASIL);
    FunctionDetectLibSAT("ConfigurarInterfaceDeRede", xSAT_ConfigurarInterfaceDeRede);
    FunctionDetectLibSAT("ConsultarNumeroSessao", xSAT_ConsultarNumeroSessao);
    FunctionDetectLibSAT("ConsultarSAT", xSAT_ConsultarSAT);
    FunctionDetectLibSAT("ConsultarStatusOperacional", xSAT_ConsultarStatusOperacional);
    FunctionDetectLibSAT("DesbloquearSAT", xSAT_DesbloquearSAT);
    FunctionDetectLibSAT("EnviarDadosVenda", xSAT_EnviarDadosVenda);
    FunctionDetectLibSAT("ExtrairLogs", xSAT_ExtrairLogs);
    FunctionDetectLibSAT("TesteFimAFim", xSAT_TesteFimAFim);
    FunctionDetectLibSAT("TrocarCodigoDeAtivacao", xSAT_TrocarCodigoDeAtivacao);
    // Bound last and in its own try, so that a library without this export still completes the
    // load. Only Erro is swallowed; other exceptions go through.
    try {
        FunctionDetectLibSAT("ConsultarUltimaSessaoFiscal", xSAT_ConsultarUltimaSessaoFiscal);
    } catch (const Erro&) {
        // Optional: told when the command is used.
    }
}

void TVORaSATDinamico::UnLoadDLLFunctions()
{
    // Once the pointers are cleared, a command raises the error from exigir until LoadDLLFunctions
    // has run again.
    TVORaSATClass::UnLoadDLLFunctions();
    limparEntradas();
}

namespace {
// A required export not bound (only after a start that failed half way) is refused, never called.
void* exigir(void* entrada, const char* nome, const QString& lib)
{
    // The optional ConsultarUltimaSessaoFiscal passes through here too, so its absence is reported
    // by name when the command is used.
    if (!entrada)
        throw EVORaSATErro(QStringLiteral("Erro ao carregar a função: %1 na Biblioteca: %2").arg(QString::fromLatin1(nome), lib));
    return entrada;
}
} // namespace

// One name gives both the field and the text of the error: BloquearSAT becomes xSAT_BloquearSAT
// and "BloquearSAT". A field must therefore be named exactly xSAT_ plus the export name.
#define QUOREL_EXPORT(nome) exigir(xSAT_##nome, #nome, GetNomeDLL())

// Callers pass an entry already checked by exigir. The code is held in a local array because the
// exports take a writable char*, and that buffer must live until the reply has been copied.
QByteArray TVORaSATDinamico::comCodigo(void* entrada)
{
    QByteArray codigo = paraAnsi(GetcodigoDeAtivacao());
    return copiar(como<FnCodigo>(entrada)(GetnumeroSessao(), codigo.data()));
}

QByteArray TVORaSATDinamico::AssociarAssinatura(const QString& CNPJvalue, const QString& assinaturaCNPJs)
{
    // The export is checked before the activation code is asked for, so an unbound function fails
    // without troubling the code's event. The other commands keep this order.
    void* f = QUOREL_EXPORT(AssociarAssinatura);
    QByteArray codigo = paraAnsi(GetcodigoDeAtivacao());
    QByteArray cnpj = paraAnsi(CNPJvalue);
    QByteArray assinatura = paraAnsi(assinaturaCNPJs);
    return copiar(como<FnCodigoDoisTextos>(f)(GetnumeroSessao(), codigo.data(), cnpj.data(), assinatura.data()));
}

QByteArray TVORaSATDinamico::AtivarSAT(int subComando, const QString& CNPJ, int cUF)
{
    void* f = QUOREL_EXPORT(AtivarSAT);
    QByteArray codigo = paraAnsi(GetcodigoDeAtivacao());
    QByteArray cnpj = paraAnsi(CNPJ);
    // Here subComando comes before the activation code and cUF goes last, unlike the order of this
    // method's own parameters.
    return copiar(como<FnAtivar>(f)(GetnumeroSessao(), subComando, codigo.data(), cnpj.data(), cUF));
}

QByteArray TVORaSATDinamico::AtualizarSoftwareSAT()
{
    return comCodigo(QUOREL_EXPORT(AtualizarSoftwareSAT));
}

QByteArray TVORaSATDinamico::BloquearSAT()
{
    return comCodigo(QUOREL_EXPORT(BloquearSAT));
}

QByteArray TVORaSATDinamico::CancelarUltimaVenda(const QString& chave, const QString& dadosCancelamento)
{
    void* f = QUOREL_EXPORT(CancelarUltimaVenda);
    QByteArray codigo = paraAnsi(GetcodigoDeAtivacao());
    QByteArray ch = paraAnsi(chave);
    // The request document is converted by bytesDoXml, while the key and the code go through
    // paraAnsi. Both texts are plain char* to the export, so swapping them would compile without
    // complaint.
    QByteArray dados = bytesDoXml(dadosCancelamento);
    return copiar(como<FnCodigoDoisTextos>(f)(GetnumeroSessao(), codigo.data(), ch.data(), dados.data()));
}

QByteArray TVORaSATDinamico::ComunicarCertificadoICPBRASIL(const QString& certificado)
{
    void* f = QUOREL_EXPORT(ComunicarCertificadoICPBRASIL);
    QByteArray codigo = paraAnsi(GetcodigoDeAtivacao());
    // The certificate is sent as plain text through paraAnsi, not through bytesDoXml as the XML
    // documents are.
    QByteArray cert = paraAnsi(certificado);
    return copiar(como<FnCodigoTexto>(f)(GetnumeroSessao(), codigo.data(), cert.data()));
}

QByteArray TVORaSATDinamico::ConfigurarInterfaceDeRede(const QString& dadosConfiguracao)
{
    void* f = QUOREL_EXPORT(ConfigurarInterfaceDeRede);
    QByteArray codigo = paraAnsi(GetcodigoDeAtivacao());
    QByteArray dados = bytesDoXml(dadosConfiguracao);
    return copiar(como<FnCodigoTexto>(f)(GetnumeroSessao(), codigo.data(), dados.data()));
}

QByteArray TVORaSATDinamico::ConsultarNumeroSessao(int cNumeroDeSessao)
{
    void* f = QUOREL_EXPORT(ConsultarNumeroSessao);
    QByteArray codigo = paraAnsi(GetcodigoDeAtivacao());
    // Two session numbers travel here: the first identifies this command, the last is the one
    // being asked about. Run as session 200 to look up session 150, the call carries 200, the
    // code, then 150.
    return copiar(como<FnCodigoInteiro>(f)(GetnumeroSessao(), codigo.data(), cNumeroDeSessao));
}

QByteArray TVORaSATDinamico::ConsultarSAT()
{
    // The one command that sends no activation code, so it does not ask for it.
    void* f = QUOREL_EXPORT(ConsultarSAT);
    return copiar(como<FnSessao>(f)(GetnumeroSessao()));
}

QByteArray TVORaSATDinamico::ConsultarStatusOperacional()
{
    return comCodigo(QUOREL_EXPORT(ConsultarStatusOperacional));
}

QByteArray TVORaSATDinamico::DesbloquearSAT()
{
    return comCodigo(QUOREL_EXPORT(DesbloquearSAT));
}

QByteArray TVORaSATDinamico::EnviarDadosVenda(const QString& dadosVenda)
{
    void* f = QUOREL_EXPORT(EnviarDadosVenda);
    QByteArray codigo = paraAnsi(GetcodigoDeAtivacao());
    QByteArray dados = bytesDoXml(dadosVenda);
    return copiar(como<FnCodigoTexto>(f)(GetnumeroSessao(), codigo.data(), dados.data()));
}

QByteArray TVORaSATDinamico::ExtrairLogs()
{
    return comCodigo(QUOREL_EXPORT(ExtrairLogs));
}

QByteArray TVORaSATDinamico::TesteFimAFim(const QString& dadosVenda)
{
    // Same call shape as EnviarDadosVenda; only the export differs.
    void* f = QUOREL_EXPORT(TesteFimAFim);
    QByteArray codigo = paraAnsi(GetcodigoDeAtivacao());
    QByteArray dados = bytesDoXml(dadosVenda);
    return copiar(como<FnCodigoTexto>(f)(GetnumeroSessao(), codigo.data(), dados.data()));
}

QByteArray TVORaSATDinamico::TrocarCodigoDeAtivacao(const QString& codigoDeAtivacaoOuEmergencia, int opcao,
                                                    const QString& novoCodigo)
{
    void* f = QUOREL_EXPORT(TrocarCodigoDeAtivacao);
    // An empty first argument means the current activation code, asked for like in other commands;
    // any other text is sent as given, with opcao passed along unchanged.
    QByteArray codigo = paraAnsi(codigoDeAtivacaoOuEmergencia.isEmpty() ? GetcodigoDeAtivacao() : codigoDeAtivacaoOuEmergencia);
    QByteArray novo = paraAnsi(novoCodigo);
    // The export wants the new code twice. The copy shares memory with novo only until data() is
    // called on them, so the library receives two separate writable buffers.
    QByteArray confirmacao = novo;
    return copiar(como<FnTrocar>(f)(GetnumeroSessao(), codigo.data(), opcao, novo.data(), confirmacao.data()));
}

QByteArray TVORaSATDinamico::ConsultarUltimaSessaoFiscal()
{
    return comCodigo(QUOREL_EXPORT(ConsultarUltimaSessaoFiscal));
}

#undef QUOREL_EXPORT

} // namespace quorel::sat
