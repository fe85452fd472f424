// The CT-e service table as the program carries it: every state of every model and environment
// reaches its authoriser through the "Usar" chain (the states served by SVRS and by SP), the
// authorisers with their own servers answer by name of the section they lack, the contingency
// authorisers by emission form; a table file beside the program replaces the built-in one, and a
// circular chain or a state code that is no state is refused with the base component's message.
#include "comum.h"

#include "base/home.h"
#include "fiscal/transport/cte/componente_cte.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace quorel;
using namespace quorel::cte;
using namespace Qt::StringLiterals;

namespace {

// A component reading the built-in table only (no file where it would look for one).
struct ComTabelaEmbutida {
    ComTabelaEmbutida()
    {
        TConfiguracoesCTe& c = cte.Configuracoes();
        c.Arquivos().setPathSchemas(cte_teste::compartilhado() + u"/fixtures/schemas/cte"_s);
        c.Arquivos().setIniServicos(u"/nao/existe/VORaCTeServicos.ini"_s);
    }
    // The status service's address, or the failure's text.
    QString status(TModeloCTe modelo, const QString& uf, TpcnTipoAmbiente amb, TVersaoCTe versao,
                   TpcnTipoEmissao forma = TpcnTipoEmissao::teNormal)
    {
        TConfiguracoesCTe& c = cte.Configuracoes();
        c.Geral().SetModeloDF(modelo);
        c.Geral().SetVersaoDF(versao);
        c.Geral().FormaEmissao = forma;
        c.WebServices().setUF(uf);
        c.WebServices().Ambiente = amb;
        double v = 0;
        QString url;
        const QString falha = cte_teste::mensagemDe([&] { cte.LerServicoDeParams(TLayOutCTe::LayCTeStatusServico, v, url); });
        return falha == u"(nada levantado)" ? url : falha;
    }
    TVORaCTe cte;
};

const QStringList kSVRS = {u"AC"_s, u"AL"_s, u"AM"_s, u"BA"_s, u"CE"_s, u"DF"_s, u"ES"_s, u"GO"_s, u"MA"_s, u"PA"_s,
                           u"PB"_s, u"PI"_s, u"RJ"_s, u"RN"_s, u"RO"_s, u"RS"_s, u"SC"_s, u"SE"_s, u"TO"_s};
const QStringList kSP = {u"AP"_s, u"PE"_s, u"RR"_s, u"SP"_s};
// Authorisers with servers of their own, whose addresses the table does not carry.
const QStringList kProprios = {u"MG"_s, u"MS"_s, u"MT"_s, u"PR"_s};

} // namespace

TEST(CTeTabelaServicos, CadaEstadoDeCadaModeloChegaAoSeuAutorizador)
{
    struct Ambiente {
        TpcnTipoAmbiente amb;
        QChar letra;
        QString svrs3, svrs4, sp3, sp4;
    };
    const Ambiente ambientes[] = {
        {TpcnTipoAmbiente::taProducao, u'P', u"https://cte.svrs.rs.gov.br/ws/ctestatusservico/CteStatusServico.asmx"_s,
         u"https://cte.svrs.rs.gov.br/ws/CTeStatusServicoV4/CTeStatusServicoV4.asmx"_s,
         u"https://nfe.fazenda.sp.gov.br/CTeWS/WS/CTeStatusServico.asmx"_s,
         u"https://nfe.fazenda.sp.gov.br/CTeWS/WS/CTeStatusServicoV4.asmx"_s},
        {TpcnTipoAmbiente::taHomologacao, u'H',
         u"https://cte-homologacao.svrs.rs.gov.br/ws/ctestatusservico/CteStatusServico.asmx"_s,
         u"https://cte-homologacao.svrs.rs.gov.br/ws/CTeStatusServicoV4/CTeStatusServicoV4.asmx"_s,
         u"https://homologacao.nfe.fazenda.sp.gov.br/CTeWS/WS/CTeStatusServico.asmx"_s,
         u"https://homologacao.nfe.fazenda.sp.gov.br/CTeWS/WS/CTeStatusServicoV4.asmx"_s},
    };
    ComTabelaEmbutida t;
    for (const TModeloCTe modelo : {TModeloCTe::moCTe, TModeloCTe::moCTeOS, TModeloCTe::moGTVe})
        for (const Ambiente& a : ambientes) {
            for (const QString& uf : kSVRS) {
                SCOPED_TRACE(QString(ModeloCTeToPrefixo(modelo) + u' ' + uf + u' ' + a.letra).toStdString());
                EXPECT_EQ(t.status(modelo, uf, a.amb, TVersaoCTe::ve300), a.svrs3);
                EXPECT_EQ(t.status(modelo, uf, a.amb, TVersaoCTe::ve400), a.svrs4);
            }
            for (const QString& uf : kSP) {
                SCOPED_TRACE(QString(ModeloCTeToPrefixo(modelo) + u' ' + uf + u' ' + a.letra).toStdString());
                EXPECT_EQ(t.status(modelo, uf, a.amb, TVersaoCTe::ve300), a.sp3);
                EXPECT_EQ(t.status(modelo, uf, a.amb, TVersaoCTe::ve400), a.sp4);
            }
            // A CT-e OS or GTV-e of these states ends in the CT-e section of the state, which names
            // itself rather than send the document to another authoriser.
            for (const QString& uf : kProprios)
                EXPECT_EQ(t.status(modelo, uf, a.amb, TVersaoCTe::ve300),
                          u"URL para o serviço \"CTeStatusServico\" não encontrada na sessão \"CTe_"_s + uf + u'_'
                              + a.letra + u"\" no arquivo \"VORaCTeServicos\""_s);
        }
}

TEST(CTeTabelaServicos, ContingenciaPelaFormaDeEmissao)
{
    ComTabelaEmbutida t;
    const auto P = TpcnTipoAmbiente::taProducao;
    const QString svcrs = u"https://cte.svrs.rs.gov.br/ws/ctestatusservico/CteStatusServico.asmx"_s;
    const QString svcsp = u"https://nfe.fazenda.sp.gov.br/CTeWS/WS/CTeStatusServico.asmx"_s;
    // SVC-RS and SVC-SP answer whatever the configured state.
    EXPECT_EQ(t.status(TModeloCTe::moCTe, u"MG"_s, P, TVersaoCTe::ve300, TpcnTipoEmissao::teSVCRS), svcrs);
    EXPECT_EQ(t.status(TModeloCTe::moCTeOS, u"MT"_s, P, TVersaoCTe::ve300, TpcnTipoEmissao::teSVCSP), svcsp);
    // EPEC: SP (35) to SVC-RS, MG (31) to SVC-SP.
    EXPECT_EQ(t.status(TModeloCTe::moCTe, u"SP"_s, P, TVersaoCTe::ve300, TpcnTipoEmissao::teDPEC), svcrs);
    EXPECT_EQ(t.cte.GetUFFormaEmissao(), u"SVC-RS");
    EXPECT_EQ(t.status(TModeloCTe::moCTe, u"MG"_s, P, TVersaoCTe::ve300, TpcnTipoEmissao::teDPEC), svcsp);
    EXPECT_EQ(t.cte.GetUFFormaEmissao(), u"SVC-SP");
    // The SVC-SP section leaves the voiding service empty.
    t.cte.Configuracoes().Geral().FormaEmissao = TpcnTipoEmissao::teSVCSP;
    double v = 0;
    QString url;
    EXPECT_EQ(cte_teste::mensagemDe([&] { t.cte.LerServicoDeParams(TLayOutCTe::LayCTeInutilizacao, v, url); }),
              u"URL para o serviço \"CTeInutilizacao\" não encontrada na sessão \"CTe_SVC-SP_P\" no arquivo "
              "\"VORaCTeServicos\""_s);
    // The CT-e has no national contingency authoriser: its section is named as missing.
    EXPECT_EQ(t.status(TModeloCTe::moCTe, u"RS"_s, P, TVersaoCTe::ve300, TpcnTipoEmissao::teSVCAN),
              u"Sessão \"CTe_SVC-AN_P\", não encontrada no arquivo \"VORaCTeServicos\""_s);
}

TEST(CTeTabelaServicos, CodigoQueNaoEhEstadoNaoChegaATabela)
{
    ComTabelaEmbutida t;
    for (const int codigo : {0, 10, 18, 30, 34, 44, 54, 99}) {
        SCOPED_TRACE(codigo);
        EXPECT_EQ(TVORaCTe::LugarFormaEmissao(TpcnTipoEmissao::teDPEC, codigo, {}), QString());
        EXPECT_EQ(cte_teste::mensagemDe([&] { t.cte.GetURLConsulta(codigo, TpcnTipoAmbiente::taProducao); }), u"UF não pode ser vazia");
        EXPECT_EQ(cte_teste::mensagemDe([&] {
                      t.cte.GetURLQRCode(codigo, TpcnTipoAmbiente::taProducao, TpcnTipoEmissao::teNormal,
                                         u"43261206157250000116570010000000041123456780"_s, 4);
                  }),
                  u"UF não pode ser vazia");
    }
}

namespace {

// Points the home folder (where the program lives) at a temporary folder for one test.
class HomeTemporario {
public:
    HomeTemporario()
        : FAntes(Home::pasta())
    {
        Home::definir(FDir.path());
    }
    ~HomeTemporario() { Home::definir(FAntes); }
    QString arquivo(const QString& nome, const QByteArray& conteudo)
    {
        const QString c = FDir.filePath(nome);
        QFile f(c);
        if (f.open(QIODevice::WriteOnly))
            f.write(conteudo);
        return c;
    }

private:
    QTemporaryDir FDir;
    QString FAntes;
};

} // namespace

TEST(CTeTabelaServicos, ArquivoAoLadoDoProgramaSubstituiOEmbutido)
{
    HomeTemporario home;
    home.arquivo(u"VORaCTeServicos.ini"_s,
                 "[CTe_SP_H]\nCTeStatusServico_3.00=https://127.0.0.1/status\n"
                 "[CTeOS_SP_H]\nUsar=CTe_SP_H\n"
                 "[CTe_RS_H]\nUsar=CTe_SVRS_H\n"
                 "[CTe_SVRS_H]\nUsar=CTe_PR_H\n"
                 "[CTe_PR_H]\nUsar=CTe_RS_H\n");
    // Nothing names the file: the component finds it beside the program.
    TVORaCTe c;
    c.Configuracoes().Arquivos().setPathSchemas(cte_teste::compartilhado() + u"/fixtures/schemas/cte"_s);
    c.Configuracoes().Geral().SetVersaoDF(TVersaoCTe::ve300);
    c.Configuracoes().Geral().SetModeloDF(TModeloCTe::moCTeOS);
    c.Configuracoes().WebServices().setUF(u"SP"_s);
    double v = 0;
    QString url;
    EXPECT_EQ(cte_teste::mensagemDe([&] { c.LerServicoDeParams(TLayOutCTe::LayCTeStatusServico, v, url); }),
              u"(nada levantado)"_s);
    EXPECT_EQ(url, u"https://127.0.0.1/status");

    // The file replaces the table whole: the built-in SVRS sections are gone.
    c.Configuracoes().Geral().SetModeloDF(TModeloCTe::moCTe);
    c.Configuracoes().WebServices().setUF(u"BA"_s);
    EXPECT_EQ(cte_teste::mensagemDe([&] { c.LerServicoDeParams(TLayOutCTe::LayCTeStatusServico, v, url); }),
              u"Sessão \"CTe_BA_H\", não encontrada no arquivo \"VORaCTeServicos\""_s);

    // RS -> SVRS -> PR -> RS: the chain is refused where it closes.
    c.Configuracoes().WebServices().setUF(u"RS"_s);
    EXPECT_EQ(cte_teste::mensagemDe([&] { c.LerServicoDeParams(TLayOutCTe::LayCTeStatusServico, v, url); }),
              u"Redirecionamento circular detectado: Sessão \"CTe_RS_H\" no arquivo \"VORaCTeServicos\""_s);
}
