// The NF-e settings tree: its defaults, the CSC rules, the model's folders and its INI keys.
#include "base/home.h"
#include "fiscal/core/componente.h"
#include "fiscal/core/tests/ini_referencia.h"
#include "fiscal/nfe/configuracao_nfe.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

using namespace quorel;

namespace {
// The NF-e component as far as its settings go: its tree and its model name.
class ComponenteNFe : public RAVOrIVi {
public:
    ComponenteNFe()
        : RAVOrIVi(Adiar {})
    {
        Inicializar();
    }
    TConfiguracoesNFe& Config() { return static_cast<TConfiguracoesNFe&>(Configuracoes()); }
    QString GetNomeModeloDFe() override { return ModeloDFToPrefixo(Config().Geral().ModeloDF()); }

protected:
    std::unique_ptr<TConfiguracoes> CreateConfiguracoes() override { return std::make_unique<TConfiguracoesNFe>(this); }
};
} // namespace

TEST(ConfiguracaoNFe, ValoresIniciaisECSC)
{
    TConfiguracoesNFe c;
    EXPECT_EQ(c.SessaoIni, u"NFe");
    EXPECT_EQ(c.WebServices().ResourceName, u"VORaNFeServicos");
    EXPECT_EQ(c.Geral().ModeloDF(), TpcnModeloDF::moNFe);
    EXPECT_EQ(c.Geral().ModeloDFCodigo(), 55);
    EXPECT_EQ(c.Geral().VersaoDF, TpcnVersaoDF::ve400);
    EXPECT_EQ(c.Geral().VersaoQRCode, TpcnVersaoQrCode::veqr200);
    EXPECT_TRUE(c.Geral().CamposFatObrigatorios);
    EXPECT_EQ(c.Geral().ForcarGerarTagRejeicao938, TForcarGeracaoTag::fgtNunca);
    EXPECT_EQ(c.Geral().ForcarGerarTagRejeicao906, TForcarGeracaoTag::fgtNunca);

    c.Geral().setModeloDF(TpcnModeloDF::moNFCe);
    EXPECT_EQ(c.Geral().ModeloDFCodigo(), 65);

    const struct {
        const char* dado;
        const char* guardado;
    } csc[] = {{"1", "000001"}, {"abc", "000000"}, {"000001", "000001"}, {" 42 ", "000042"}};
    for (const auto& k : csc) {
        c.Geral().setIdCSC(QString::fromUtf8(k.dado));
        EXPECT_EQ(c.Geral().IdCSC(), QString::fromUtf8(k.guardado)) << k.dado;
    }
    c.Geral().setCSC(QStringLiteral("  A1B2C3  "));
    EXPECT_EQ(c.Geral().CSC(), u"A1B2C3");
}

TEST(ConfiguracaoNFe, PastasDoModeloEventosEInutilizacoes)
{
    QTemporaryDir home;
    Home::definir(home.path());
    ComponenteNFe comp;
    TConfiguracoesNFe& c = comp.Config();
    TArquivosConfNFe& a = c.Arquivos();
    QTemporaryDir dir;
    a.setPathSalvar(dir.path());
    const QString base = dir.path() + u'/';

    c.Geral().setModeloDF(TpcnModeloDF::moNFCe);
    a.SepararPorModelo = true;
    a.AdicionarLiteral = true;
    // The model name is the literal too: it is not appended a second time.
    EXPECT_EQ(a.GetPathNFe(QDateTime(), {}, {}, 0), base + u"NFCe");
    a.OrdenacaoPath.clear();
    EXPECT_EQ(a.GetPathNFe(QDateTime(), {}, {}, 65), base + u"NFCe");
    a.OrdenacaoPath.clear();
    EXPECT_EQ(a.GetPathNFe(QDateTime(), {}, {}, 55), base + u"NFe");
    // An unknown model has no text of its own: no literal, and the model part falls back to
    // the component's model.
    a.OrdenacaoPath.clear();
    EXPECT_EQ(a.GetPathNFe(QDateTime(), {}, {}, 57), base + u"NFCe");
    a.SepararPorModelo = false;
    a.OrdenacaoPath.clear();
    EXPECT_EQ(a.GetPathNFe(QDateTime(), {}, {}, 57), base);

    a.SepararPorModelo = false;
    a.OrdenacaoPath.clear();
    const QString ev = a.GetPathEvento(TpcnTpEvento::teCCe, {}, {}, QDateTime(QDate(2024, 3, 15), QTime()));
    EXPECT_EQ(ev, base + u"Evento/" + TpEventoToDescStr(TpcnTpEvento::teCCe));
    EXPECT_TRUE(QDir(ev).exists());

    // No date passed: with the date in the order the current month is used.
    a.AdicionarLiteral = false;
    a.setSepararPorMes(true);
    a.OrdenacaoPath.clear();
    a.PathInu = dir.filePath(QStringLiteral("inu"));
    EXPECT_EQ(a.GetPathInu(), a.PathInu + u'/' + QDate::currentDate().toString(QStringLiteral("yyyyMM")));
}

TEST(ConfiguracaoNFe, IniEAssign)
{
    QTemporaryDir dir;
    TConfiguracoes::DefinirArquivoChaveLocal(dir.filePath(QStringLiteral("chave.bin")));
    TConfiguracoesNFe a;
    a.Geral().setIdCSC(QStringLiteral("2"));
    a.Geral().setCSC(QStringLiteral("TOKEN-CSC"));
    a.Geral().setModeloDF(TpcnModeloDF::moNFCe);
    a.Geral().VersaoDF = TpcnVersaoDF::ve310;
    a.Geral().ForcarGerarTagRejeicao938 = TForcarGeracaoTag::fgtSempre;
    a.Geral().VersaoQRCode = TpcnVersaoQrCode::veqr100;
    a.Arquivos().SalvarEvento = true;
    a.Arquivos().PathNFe = QStringLiteral("/dados/nfe");
    TMemIniFile ini;
    a.GravarIni(ini);
    EXPECT_EQ(ini.ReadString(QStringLiteral("NFe"), QStringLiteral("TagNT2018005"), {}), u"3");
    EXPECT_EQ(ini.ReadString(QStringLiteral("NFe"), QStringLiteral("ModeloDF"), {}), u"1");

    TConfiguracoesNFe b;
    b.LerIni(ini);
    EXPECT_EQ(b.Geral().IdCSC(), u"000002");
    EXPECT_EQ(b.Geral().CSC(), u"TOKEN-CSC");
    EXPECT_EQ(b.Geral().ModeloDFCodigo(), 65);
    EXPECT_EQ(b.Geral().VersaoDF, TpcnVersaoDF::ve310);
    EXPECT_EQ(b.Geral().ForcarGerarTagRejeicao938, TForcarGeracaoTag::fgtSempre);
    EXPECT_EQ(b.Geral().VersaoQRCode, TpcnVersaoQrCode::veqr100);
    EXPECT_TRUE(b.Arquivos().SalvarEvento);
    EXPECT_EQ(b.Arquivos().PathNFe, u"/dados/nfe");

    TConfiguracoesNFe c;
    c.Assign(a);
    EXPECT_EQ(c.Geral().CSC(), u"TOKEN-CSC");
    EXPECT_EQ(c.Geral().ModeloDF(), TpcnModeloDF::moNFCe);
    EXPECT_EQ(c.Arquivos().PathNFe, u"/dados/nfe");
}

namespace {
// The family's own keys in iniCompleto and iniIrregular.
const QStringList kGeralNFe {"IdCSC=000002", "CSC=TOKEN-CSC", "ModeloDF=1", "VersaoDF=2", "AtualizarXMLCancelado=1", "VersaoQRCode=0", "CamposFatObrigatorios=0", "TagNT2018005=3", "ForcarGerarTagRejeicao906=2"};
const QStringList kArquivosNFe {"SalvarEvento=1", "SalvarApenasNFeProcessadas=1", "EmissaoPathNFe=1", "NormatizarMunicipios=1", "PathNFe=/dados/nfe", "PathInu=/dados/inu", "PathEvento=/dados/eventos", "PathArquivoMunicipios=/dados/municipios.txt"};
const QStringList kIrregularNFe {"IdCSC=42", "CSC=  TOKEN-CSC  ", "ModeloDF=x", "VersaoDF=9", "VersaoQRCode= 1", "CamposFatObrigatorios=", "TagNT2018005=2", "salvarevento=1", "PathNFe= /dados/nfe"};
} // namespace

// Every key of the NF-e tree read from a file and written back as it was, its own keys where it
// writes them; a copy of the tree (Assign) writes the same, but for the settings that stay with
// their own tree.
TEST(ConfiguracaoNFe, IdaEVoltaDeTodasAsChavesECopia)
{
    QTemporaryDir dir;
    TConfiguracoes::DefinirArquivoChaveLocal(dir.filePath(QStringLiteral("chave.bin")));
    const auto [lida, copia] = teste::idaEVoltaECopia([] { return std::make_unique<TConfiguracoesNFe>(); }, kGeralNFe, kArquivosNFe);
    EXPECT_EQ(lida, QStringList());
    EXPECT_EQ(copia, (QStringList {"DFe/VerificarValidade", "NFe/IdentarXML", "NFe/SepararPorAno"}));
}

// What the tree writes, from its defaults, from every key, as a copy and from a file edited by
// hand, is what it wrote while each setting had hand-written lines of its own (fiscal/core/tests/
// ini_referencia.h).
TEST(ConfiguracaoNFe, EscreveComoOsArquivosDeReferencia)
{
    EXPECT_EQ(teste::diferencasDaReferencia(
                  QStringLiteral("nfe"), [] { return std::make_unique<TConfiguracoesNFe>(); }, kGeralNFe, kArquivosNFe, kIrregularNFe),
              QStringList());
}
