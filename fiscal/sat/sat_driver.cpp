/*
 * Gives the SAT drivers their common ground: access to the owner's settings, the handling of one
 * dynamically loaded library, and a default for each device command that throws the "não
 * implementada" error. A driver binds its exports one by one through FunctionDetectLibSAT, which
 * opens the library at the first need and reuses it for later exports. FBiblioteca and
 * FNomeCarregado change together, so the name always tells which library the open handle belongs
 * to. Closing goes through liberarBiblioteca, after which entries bound from that library must not
 * be called.
 */
#include "fiscal/sat/sat_driver.h"

#include "base/textcodec.h"
#include "fiscal/core/componente.h"
#include "fiscal/sat/sat.h"

#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace quorel::sat {

QByteArray bytesDoXml(const QString& texto)
{
    return XmlEhUTF8(texto) ? texto.toUtf8() : paraAnsi(texto);
}

TVORaSATClass::TVORaSATClass(TVORaSAT& AOwner, QString AModeloStr)
    : FOwner(AOwner)
    , FModeloStr(std::move(AModeloStr))
{
}

TVORaSATClass::~TVORaSATClass()
{
    liberarBiblioteca();
}

QString TVORaSATClass::GetNomeDLL() const
{
    return FOwner.NomeDLL();
}

QString TVORaSATClass::GetcodigoDeAtivacao()
{
    // Registered with the owner before it is returned, so the code is already known as hidden when
    // a caller puts it into a command that gets logged.
    const QString codigo = FOwner.codigoDeAtivacao();
    FOwner.OcultarNoLog(codigo);
    return codigo;
}

int TVORaSATClass::GetnumeroSessao() const
{
    return FOwner.numeroSessao();
}

// Being [[noreturn]], it lets the QByteArray commands below end without a return statement.
void TVORaSATClass::ErroNaoImplementado(const QString& operacao) const
{
    throw EVORaSATErro(QStringLiteral("Procedure: %1 \r\n não implementada para o SAT: %2").arg(operacao, FModeloStr)
                       + QStringLiteral("\r\n\r\nAjude no desenvolvimento deste componente: envie o que o seu SAT "
                                        "responde a este comando.")
                       + QStringLiteral("\r\nFórum de suporte do Quorel: https://forum.quorel.com.br"));
}

void TVORaSATClass::liberarBiblioteca()
{
    // A second call does nothing, so an explicit unload followed by the destructor closes the
    // handle once.
    if (!FBiblioteca) return;
    dlclose(FBiblioteca);
    FBiblioteca = nullptr;
    FNomeCarregado.clear();
}

void TVORaSATClass::LoadDLLFunctions()
{
    ErroNaoImplementado(QStringLiteral("LoadDLLFunctions"));
}

void TVORaSATClass::UnLoadDLLFunctions()
{
    liberarBiblioteca();
}

void TVORaSATClass::FunctionDetectLibSAT(const char* nomeExport, void*& entrada)
{
    // A non-null entry is kept without looking at the library name, so it must be null again
    // before it can be bound to another library.
    if (entrada) return;
    const QString lib = GetNomeDLL();
    const QString nome = QString::fromLatin1(nomeExport);
    // A path is taken as given; a bare name goes through the system's library search.
    if (lib.contains(u'/') && !QFileInfo::exists(lib))
        throw EVORaSATErro(QStringLiteral("Arquivo não encontrado: ") + lib);
    // The configured name may have changed since the last bind; entries taken from the old library
    // become invalid here.
    if (FBiblioteca && FNomeCarregado != lib) liberarBiblioteca();
    if (!FBiblioteca) {
        // Drops any earlier error text, so that the message read below belongs to this dlopen.
        dlerror();
        // RTLD_NOW makes unresolved functions fail here instead of at the first device call;
        // RTLD_LOCAL keeps the library's symbols out of later lookups by other libraries.
        FBiblioteca = dlopen(QFile::encodeName(lib).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!FBiblioteca) {
            const char* detalhe = dlerror();
            // The loader's reason goes only to the log; control goes on with a null symbol and
            // ends in the same exception as a missing export.
            FOwner.DoLog(QStringLiteral("   dlopen: ") + QString::fromLocal8Bit(detalhe ? detalhe : ""));
        } else {
            FNomeCarregado = lib;
        }
    }
    void* simbolo = FBiblioteca ? dlsym(FBiblioteca, nomeExport) : nullptr;
    // Stored before the check, so a failed bind leaves the entry null and can be tried again; a
    // library that merely lacks the export stays open.
    entrada = simbolo;
    if (!simbolo)
        throw EVORaSATErro(QStringLiteral("Erro ao carregar a função: %1 na Biblioteca: %2").arg(nome, lib));
}

QByteArray TVORaSATClass::AssociarAssinatura(const QString&, const QString&)
{
    ErroNaoImplementado(QStringLiteral("AssociarAssinatura"));
}

QByteArray TVORaSATClass::AtivarSAT(int, const QString&, int)
{
    ErroNaoImplementado(QStringLiteral("AtivarSAT"));
}

QByteArray TVORaSATClass::AtualizarSoftwareSAT()
{
    ErroNaoImplementado(QStringLiteral("AtualizarSoftwareSAT"));
}

QByteArray TVORaSATClass::BloquearSAT()
{
    ErroNaoImplementado(QStringLiteral("BloquearSAT"));
}

QByteArray TVORaSATClass::CancelarUltimaVenda(const QString&, const QString&)
{
    ErroNaoImplementado(QStringLiteral("CancelarUltimaVenda"));
}

QByteArray TVORaSATClass::ComunicarCertificadoICPBRASIL(const QString&)
{
    ErroNaoImplementado(QStringLiteral("ComunicarCertificadoICPBRASIL"));
}

QByteArray TVORaSATClass::ConfigurarInterfaceDeRede(const QString&)
{
    ErroNaoImplementado(QStringLiteral("ConfigurarInterfaceDeRede"));
}

QByteArray TVORaSATClass::ConsultarNumeroSessao(int)
{
    ErroNaoImplementado(QStringLiteral("ConsultarNumeroSessao"));
}

QByteArray TVORaSATClass::ConsultarSAT()
{
    ErroNaoImplementado(QStringLiteral("ConsultarSAT"));
}

QByteArray TVORaSATClass::ConsultarStatusOperacional()
{
    ErroNaoImplementado(QStringLiteral("ConsultarStatusOperacional"));
}

QByteArray TVORaSATClass::DesbloquearSAT()
{
    ErroNaoImplementado(QStringLiteral("DesbloquearSAT"));
}

QByteArray TVORaSATClass::EnviarDadosVenda(const QString&)
{
    ErroNaoImplementado(QStringLiteral("EnviarDadosVenda"));
}

QByteArray TVORaSATClass::ExtrairLogs()
{
    ErroNaoImplementado(QStringLiteral("ExtrairLogs"));
}

QByteArray TVORaSATClass::TesteFimAFim(const QString&)
{
    ErroNaoImplementado(QStringLiteral("TesteFimAFim"));
}

QByteArray TVORaSATClass::TrocarCodigoDeAtivacao(const QString&, int, const QString&)
{
    ErroNaoImplementado(QStringLiteral("TrocarCodigoDeAtivacao"));
}

QByteArray TVORaSATClass::ConsultarUltimaSessaoFiscal()
{
    ErroNaoImplementado(QStringLiteral("ConsultarUltimaSessaoFiscal"));
}

} // namespace quorel::sat
