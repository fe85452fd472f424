#include "fiscal/transport/cte/configuracao_cte.h"

#include "fiscal/core/componente.h"

namespace quorel::cte {

// ---- General ---------------------------------------------------------------------------------

void TGeralConfCTe::SetModeloDF(TModeloCTe valor)
{
    FModeloDF = valor;
    FModeloDFCodigo = ModeloCTeToStr(valor).toInt();
}

void TGeralConfCTe::Assign(const TGeralConf& DeGeralConf)
{
    TGeralConf::Assign(DeGeralConf);
    const auto* de = dynamic_cast<const TGeralConfCTe*>(&DeGeralConf);
    if (!de) return;
    SetModeloDF(de->ModeloDF());
    SetVersaoDF(de->VersaoDF());
}

void TGeralConfCTe::GravarIni(TMemIniFile& AIni) const
{
    TGeralConf::GravarIni(AIni);
    const QString& s = fpConfiguracoes.SessaoIni;
    AIni.WriteInteger(s, QStringLiteral("ModeloDF"), static_cast<int>(FModeloDF));
    AIni.WriteInteger(s, QStringLiteral("VersaoDF"), static_cast<int>(FVersaoDF));
}

namespace {
// An ordinal outside the enumeration (a hand-edited INI) keeps the current value.
template <typename E>
E ordinal(int lido, E atual, E ultimo)
{
    return lido >= 0 && lido <= static_cast<int>(ultimo) ? static_cast<E>(lido) : atual;
}
} // namespace

void TGeralConfCTe::LerIni(const TMemIniFile& AIni)
{
    TGeralConf::LerIni(AIni);
    const QString& s = fpConfiguracoes.SessaoIni;
    SetModeloDF(ordinal(AIni.ReadInteger(s, QStringLiteral("ModeloDF"), static_cast<int>(FModeloDF)), FModeloDF,
                        TModeloCTe::moGTVe));
    SetVersaoDF(ordinal(AIni.ReadInteger(s, QStringLiteral("VersaoDF"), static_cast<int>(FVersaoDF)), FVersaoDF,
                        TVersaoCTe::ve400));
}

// ---- Files -----------------------------------------------------------------------------------

void TArquivosConfCTe::Assign(const TArquivosConf& DeArquivosConf)
{
    TArquivosConf::Assign(DeArquivosConf);
    const auto* de = dynamic_cast<const TArquivosConfCTe*>(&DeArquivosConf);
    if (!de) return;
    EmissaoPathCTe = de->EmissaoPathCTe;
    SalvarApenasCTeProcessados = de->SalvarApenasCTeProcessados;
    NormatizarMunicipios = de->NormatizarMunicipios;
    PathCTe = de->PathCTe;
    PathInu = de->PathInu;
    PathEvento = de->PathEvento;
    PathArquivoMunicipios = de->PathArquivoMunicipios;
}

void TArquivosConfCTe::GravarIni(TMemIniFile& AIni) const
{
    TArquivosConf::GravarIni(AIni);
    const QString& s = fpConfiguracoes.SessaoIni;
    AIni.WriteBool(s, QStringLiteral("SalvarApenasCTeProcessados"), SalvarApenasCTeProcessados);
    AIni.WriteBool(s, QStringLiteral("EmissaoPathCTe"), EmissaoPathCTe);
    AIni.WriteBool(s, QStringLiteral("NormatizarMunicipios"), NormatizarMunicipios);
    AIni.WriteString(s, QStringLiteral("PathCTe"), PathCTe);
    AIni.WriteString(s, QStringLiteral("PathInu"), PathInu);
    AIni.WriteString(s, QStringLiteral("PathEvento"), PathEvento);
    AIni.WriteString(s, QStringLiteral("PathArquivoMunicipios"), PathArquivoMunicipios);
}

void TArquivosConfCTe::LerIni(const TMemIniFile& AIni)
{
    TArquivosConf::LerIni(AIni);
    const QString& s = fpConfiguracoes.SessaoIni;
    SalvarApenasCTeProcessados = AIni.ReadBool(s, QStringLiteral("SalvarApenasCTeProcessados"), SalvarApenasCTeProcessados);
    EmissaoPathCTe = AIni.ReadBool(s, QStringLiteral("EmissaoPathCTe"), EmissaoPathCTe);
    NormatizarMunicipios = AIni.ReadBool(s, QStringLiteral("NormatizarMunicipios"), NormatizarMunicipios);
    PathCTe = AIni.ReadString(s, QStringLiteral("PathCTe"), PathCTe);
    PathInu = AIni.ReadString(s, QStringLiteral("PathInu"), PathInu);
    PathEvento = AIni.ReadString(s, QStringLiteral("PathEvento"), PathEvento);
    PathArquivoMunicipios = AIni.ReadString(s, QStringLiteral("PathArquivoMunicipios"), PathArquivoMunicipios);
}

QString TArquivosConfCTe::GetPathCTe(const QDateTime& Data, const QString& CNPJ, const QString& IE, int Modelo)
{
    QString modelo;
    switch (Modelo) {
    case 0:
        modelo = fpConfiguracoes.Owner() ? fpConfiguracoes.Owner()->GetNomeModeloDFe() : QStringLiteral("CTe");
        break;
    case 57: modelo = QStringLiteral("CTe"); break;
    case 64: modelo = QStringLiteral("GTVe"); break;
    case 67: modelo = QStringLiteral("CTeOS"); break;
    default: break;
    }
    return GetPath(PathCTe, modelo, CNPJ, IE, Data, modelo);
}

QString TArquivosConfCTe::GetPathInu(const QDateTime&, const QString& CNPJ, const QString& IE)
{
    return GetPath(PathInu, QStringLiteral("Inu"), CNPJ, IE);
}

QString TArquivosConfCTe::GetPathEvento(TpcnTpEvento tipoEvento, const QString& CNPJ, const QString& IE,
                                        const QDateTime& Data)
{
    return PastaEvento(PathEvento, tipoEvento, CNPJ, IE, Data);
}

// ---- The tree --------------------------------------------------------------------------------

TConfiguracoesCTe::TConfiguracoesCTe(RAVOrIVi* AOwner) : TConfiguracoes(AOwner, Adiar{})
{
    CriarGrupos();
    SessaoIni = QStringLiteral("CTe");
    WebServices().ResourceName = QStringLiteral("VORaCTeServicos");
}

std::unique_ptr<TGeralConf> TConfiguracoesCTe::CreateGeralConf()
{
    return std::make_unique<TGeralConfCTe>(*this);
}

std::unique_ptr<TArquivosConf> TConfiguracoesCTe::CreateArquivosConf()
{
    return std::make_unique<TArquivosConfCTe>(*this);
}

} // namespace quorel::cte
