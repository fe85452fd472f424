/*
 * Carries one table row between a QVariant and its INI text, choosing the stored form by
 * TipoCampo. The templates that walk the rows ask for the section first, skip the row when it
 * comes back empty, and then call gravar or ler. The two switches must stay in step, or a value
 * written in one form would be read back in another.
 */
#include "fiscal/core/configuracao_campos.h"

#include "fiscal/core/configuracao.h"

namespace quorel::campos {

QString secao(SecaoCampo s, const TConfiguracoes& c)
{
    switch (s) {
    case SecaoCampo::DFe: return QStringLiteral("DFe");
    case SecaoCampo::Proxy: return QStringLiteral("Proxy");
    case SecaoCampo::Documento: return c.SessaoIni;
    }
    // Reached only by a value outside the enumeration; the row walkers skip an empty section.
    return {};
}

void gravar(TMemIniFile& ini, const QString& secao, const char* chave, TipoCampo tipo, const QVariant& valor, const TConfiguracoes& c)
{
    const QString k = QString::fromLatin1(chave);
    switch (tipo) {
    case TipoCampo::Texto: ini.WriteString(secao, k, valor.toString()); break;
    case TipoCampo::Inteiro: ini.WriteInteger(secao, k, valor.toLongLong()); break;
    case TipoCampo::Logico: ini.WriteBool(secao, k, valor.toBool()); break;
    case TipoCampo::Segredo: ini.WriteString(secao, k, c.CifrarSenhaIni(valor.toByteArray())); break;
    // Base64 is plain ASCII, so the Latin-1 conversions here and in ler lose nothing.
    case TipoCampo::Binario: ini.WriteString(secao, k, QString::fromLatin1(valor.toByteArray().toBase64())); break;
    }
}

QVariant ler(const TMemIniFile& ini, const QString& secao, const char* chave, TipoCampo tipo, const QVariant& atual,
             const TConfiguracoes& c)
{
    const QString k = QString::fromLatin1(chave);
    switch (tipo) {
    case TipoCampo::Texto: return ini.ReadString(secao, k, atual.toString());
    case TipoCampo::Inteiro: return QVariant::fromValue(ini.ReadInteger(secao, k, atual.toLongLong()));
    case TipoCampo::Logico: return ini.ReadBool(secao, k, atual.toBool());
    // A password or a certificate that is not in the file is none.
    case TipoCampo::Segredo: return c.DecifrarSenhaIni(ini.ReadString(secao, k, QString()));
    case TipoCampo::Binario: return QByteArray::fromBase64(ini.ReadString(secao, k, QString()).toLatin1());
    }
    return atual;
}

} // namespace quorel::campos
