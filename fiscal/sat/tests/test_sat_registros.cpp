// The SAT component's small records: the reply layout, the status texts, the network settings
// document, the settings and the folder of a CF-e file.
#include "apoio_sat.h"

#include "base/home.h"
#include "fiscal/sat/sat_registros.h"
#include "report/tests/impressao_qt.h"

#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::sat;
using namespace quorel::teste;

// Checks how a reply split on "|" is spread over the fields, including short, shifted and
// non-numeric replies.
TEST(SatResposta, CamposDaResposta)
{
    struct Caso {
        const char* nome;
        QString texto;
        int sessao, retorno, erro;
        QString mensagem;
        int sefaz;
        QString mensagemSefaz;
        int campos;
    };
    const QString b64 = QStringLiteral("PENGZT48L0NGZT4=");
    // The third field counts as an error code only if it is four digits once trimmed: " 1234 "
    // gives 1234 and the message is the next field. "AB12" is not one, so it becomes the message
    // itself and the rest shifts left: "SAT em operação" is read as the SEFAZ code, giving 0, and
    // "1" as the SEFAZ message. With three fields or fewer, the whole text is the message.
    const Caso casos[] = {
        {"sete campos", QStringLiteral("123|6000|0000|Emitido com sucesso|0||") + b64, 123, 6000, 0, QStringLiteral("Emitido com sucesso"), 0, {}, 7},
        {"três campos, zero à esquerda", QStringLiteral("123|06001|Código de ativação inválido"), 123, 6001, 0, QStringLiteral("123|06001|Código de ativação inválido"), 0, {}, 3},
        {"quatro caracteres que não são dígitos", QStringLiteral("5|08000|AB12|SAT em operação|1|Msg SEFAZ"), 5, 8000, 0,
         QStringLiteral("AB12"), 0, QStringLiteral("1"), 6},
        {"sem código de erro, mensagens do fisco", QStringLiteral("77|10000| Resposta com Sucesso |33| Aviso |X"), 77, 10000,
         0, QStringLiteral("Resposta com Sucesso"), 33, QStringLiteral("Aviso"), 6},
        {"código de erro com brancos", QStringLiteral("9|06010| 1234 |Erro|0|"), 9, 6010, 1234, QStringLiteral("Erro"), 0, {}, 6},
        {"sessão que não é número", QStringLiteral("abc|xyz|texto"), 0, 0, 0, QStringLiteral("abc|xyz|texto"), 0, {}, 3},
        {"um campo só", QStringLiteral("Falha de comunicação"), 0, 0, 0, QStringLiteral("Falha de comunicação"), 0, {}, 1},
        {"vazia", QString(), 0, 0, 0, QString(), 0, {}, 0},
    };
    // One record serves every row on purpose: a value left over from the previous reply would
    // show, such as error 1234 surviving into the row that expects 0.
    TVORaSATResposta r;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        r.setRetornoStr(c.texto);
        EXPECT_EQ(r.numeroSessao, c.sessao);
        EXPECT_EQ(r.codigoDeRetorno, c.retorno);
        EXPECT_EQ(r.codigoDeErro, c.erro);
        EXPECT_EQ(r.mensagemRetorno, c.mensagem);
        EXPECT_EQ(r.codigoSEFAZ, c.sefaz);
        EXPECT_EQ(r.mensagemSEFAZ, c.mensagemSefaz);
        EXPECT_EQ(r.RetornoLst.size(), c.campos);
        // The text comes back exactly as given, even where the fields were trimmed or had leading
        // zeros.
        EXPECT_EQ(r.RetornoStr(), c.texto);
    }
    // Loaded again because the loop ends with the empty reply. The seventh field is at index 6 and
    // must keep its base64 padding.
    r.setRetornoStr(QStringLiteral("123|6000|0000|Emitido com sucesso|0||") + b64);
    EXPECT_EQ(r.RetornoLst.at(6), b64);
}

// Checks the conversions between texts and enumerations in both directions. The flag reports on
// the latest conversion, and a text that is not known still yields a fallback value.
TEST(SatStatus, TextosDasEnumeracoes)
{
    bool ok = true;
    EXPECT_EQ(TVORaSATStatus::StrToStatusLan(ok, QStringLiteral("conectado")), TVORaSATStatusLan::lanCONECTADO);
    // Two texts lead to this state: DESLIGADO is accepted on reading, but NAO_CONECTADO is what
    // gets written, so reading and writing back may change the text.
    EXPECT_EQ(TVORaSATStatus::StrToStatusLan(ok, QStringLiteral("DESLIGADO")), TVORaSATStatusLan::lanNAO_CONECTADO);
    EXPECT_EQ(TVORaSATStatus::StrToNivelBateria(ok, QStringLiteral("medio")), TVORaSATNivelBateria::batMEDIO);
    EXPECT_TRUE(ok);
    // The fallback is a plausible level, not an error value, so a caller has to look at the flag
    // to tell a full battery from an unknown text.
    EXPECT_EQ(TVORaSATStatus::StrToNivelBateria(ok, QStringLiteral("CHEIA")), TVORaSATNivelBateria::batALTO);
    EXPECT_FALSE(ok);
    // The flag is still false from the previous conversion, so the check after this one shows that
    // success sets it to true and does not just leave it alone.
    EXPECT_EQ(TVORaSATStatus::StrToEstadoOperacao(ok, QStringLiteral("Bloqueio_Autonomo")),
              TVORaSATEstadoOperacao::opBLOQUEIO_AUTONOMO);
    EXPECT_TRUE(ok);
    EXPECT_EQ(TVORaSATStatus::StrToEstadoOperacao(ok, QStringLiteral("?")), TVORaSATEstadoOperacao::opDESBLOQUEADO);
    EXPECT_FALSE(ok);
    EXPECT_EQ(TVORaSATStatus::EstadoOperacaoToStr(TVORaSATEstadoOperacao::opBLOQUEIO_DESATIVACAO), u"BLOQUEIO_DESATIVACAO");
    EXPECT_EQ(TVORaSATStatus::NivelBateriaToStr(TVORaSATNivelBateria::batBAIXO), u"BAIXO");
    EXPECT_EQ(TVORaSATStatus::StatusLanToStr(TVORaSATStatusLan::lanNAO_CONECTADO), u"NAO_CONECTADO");
    // 9 is outside the enumeration; the result is an empty string, not a neighbouring name.
    EXPECT_EQ(TVORaSATStatus::NivelBateriaToStr(static_cast<TVORaSATNivelBateria>(9)), QString());

    // The terminal settings store the driver by its enumeration name, compared exactly.
    TVORaSATModelo m = TVORaSATModelo::satNenhum;
    for (auto modelo : {TVORaSATModelo::satNenhum, TVORaSATModelo::satDinamico_cdecl, TVORaSATModelo::satDinamico_stdcall,
                        TVORaSATModelo::mfe_Integrador_XML}) {
        ASSERT_TRUE(StrToModelo(ModeloToStr(modelo), m));
        EXPECT_EQ(m, modelo);
    }
    // On failure the output keeps its earlier value, here the last model of the loop, so the
    // caller's default survives an unknown name.
    EXPECT_FALSE(StrToModelo(QStringLiteral("SATDINAMICO_CDECL"), m));
    EXPECT_EQ(m, TVORaSATModelo::mfe_Integrador_XML);
}

// Writes the network settings at their defaults, then with Wi-Fi, a fixed address and a proxy, and
// reads the second document back.
TEST(SatRede, DocumentoDeConfiguracao)
{
    TRede r;
    // At the defaults just three elements are written; details of Wi-Fi, fixed address and proxy
    // are left out and not sent empty.
    EXPECT_EQ(r.AsXMLString(), u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><config><tipoInter>ETHE</tipoInter>"
                               u"<tipoLan>DHCP</tipoLan><proxy>0</proxy></config>");

    r.tipoInter = TTipoInterface::infWIFI;
    // The ampersand here and the angle brackets in the code below are there to check escaping;
    // unescaped, they would break the document.
    r.SSID = QStringLiteral("Loja & Cia");
    r.seg = TSegSemFio::segWPA_PERSONAL;
    r.codigo = QStringLiteral("s3nh@<wifi>");
    r.tipoLan = TTipoLan::lanIPFIX;
    r.lanIP = QStringLiteral("192.168.0.50");
    r.lanMask = QStringLiteral("255.255.255.0");
    r.lanGW = QStringLiteral("192.168.0.1");
    r.lanDNS1 = QStringLiteral("8.8.8.8");
    r.lanDNS2 = QStringLiteral("8.8.4.4");
    r.proxy = TTipoProxy::proxConfiguracao;
    r.proxy_ip = QStringLiteral("10.0.0.1");
    r.proxy_porta = 3128;
    r.proxy_user = QStringLiteral("loja");
    r.proxy_senha = QStringLiteral("segredo");
    const QString xml = r.AsXMLString();
    EXPECT_TRUE(xml.contains(u"<SSID>Loja &amp; Cia</SSID><seg>WPA-PERSONAL</seg><codigo>s3nh@&lt;wifi&gt;</codigo>"));
    // With a fixed address the document has no usuario element, even though a proxy user is set.
    EXPECT_FALSE(xml.contains(u"usuario"));

    TRede lida;
    lida.setAsXMLString(xml);
    // Comparing the two documents catches an element that is written but not read back, without
    // listing the fields one by one.
    EXPECT_EQ(lida.AsXMLString(), xml);
    EXPECT_EQ(lida.codigo, u"s3nh@<wifi>");
    EXPECT_EQ(lida.proxy_porta, 3128);
    EXPECT_EQ(lida.tipoLan, TTipoLan::lanIPFIX);
}

// Checks the settings whose setters affect one another, and the default folders.
TEST(SatConfig, PaginaDeCodigoEPastas)
{
    TVORaSAT sat;
    TVORaSATConfig& c = sat.Config();
    EXPECT_DOUBLE_EQ(c.infCFe_versaoDadosEnt, 0.07);
    EXPECT_EQ(c.ide_tpAmb, TpcnTipoAmbiente::taHomologacao);
    EXPECT_FALSE(c.EhUTF8());
    c.setEhUTF8(true);
    // The UTF-8 flag is not stored apart: it stands for code page 65001. Turning it off resets
    // 65001 to 0 but leaves another page alone, so 1252 survives a redundant call.
    EXPECT_EQ(c.PaginaDeCodigo, 65001);
    c.setEhUTF8(false);
    EXPECT_EQ(c.PaginaDeCodigo, 0);
    c.PaginaDeCodigo = 1252;
    c.setEhUTF8(false);
    EXPECT_EQ(c.PaginaDeCodigo, 1252);
    // The setting is passed on to the component's SSL object, so the two cannot drift apart
    // through this setter.
    c.setXmlSignLib(xsLibXml2);
    EXPECT_EQ(sat.SSL().SSLXmlSignLib(), xsLibXml2);

    TVORaSATConfigArquivos& a = sat.ConfigArquivos();
    // A day folder needs a month folder: switching the day on brings the month with it, and
    // switching the month off takes the day away.
    a.setSepararPorDia(true);
    EXPECT_TRUE(a.SepararPorMes());
    a.setSepararPorMes(false);
    EXPECT_FALSE(a.SepararPorDia());

    QTemporaryDir home;
    // The home folder is shared by the whole program, so it is saved here and put back at the end.
    // The checks in between are EXPECT ones because a failing ASSERT would leave the test before
    // the restore.
    const QString homeAntes = Home::pasta();
    Home::definir(home.path());
    EXPECT_EQ(a.PastaCFeVenda(), Home::pasta() + u"Vendas");
    EXPECT_EQ(a.PastaCFeCancelamento(), Home::pasta() + u"Cancelamentos");
    EXPECT_EQ(a.PastaEnvio(), Home::pasta() + u"Enviado");
    // Outer blanks and the closing slash are removed, so " /srv/sat/enviados/ " is kept as
    // /srv/sat/enviados.
    a.setPastaEnvio(QStringLiteral(" /srv/sat/enviados/ "));
    EXPECT_EQ(a.PastaEnvio(), u"/srv/sat/enviados");
    EXPECT_EQ(a.PrefixoArqCFe, u"AD");
    EXPECT_EQ(a.PrefixoArqCFeCanc, u"ADC");
    Home::definir(homeAntes);
}

TEST(SatConfig, PastaDoArquivo)
{
    struct Caso {
        const char* nome;
        bool cnpj, modelo, ano, mes, dia;
        QString cnpjDado;
        QString esperado; // after the base folder
    };
    const QDateTime data(QDate(2024, 5, 7), QTime(9, 0));
    // With the year separated, May 2024 becomes 2024/05; without it the month folder carries the
    // year itself, 202405, so months of different years do not mix. A given CNPJ is cut to its
    // digits, and an empty one is replaced by the issuer's from the settings.
    const Caso casos[] = {
        {"nada separado", false, false, false, false, false, {}, QStringLiteral("/")},
        {"CNPJ, ano e mês", true, false, true, true, false, QStringLiteral("11.222.333/0001-81"),
         QStringLiteral("/11222333000181/2024/05/")},
        {"mês sem ano", false, false, false, true, false, {}, QStringLiteral("/202405/")},
        {"mês sem ano, com dia", false, false, false, true, true, {}, QStringLiteral("/202405/07/")},
        {"ano, mês e dia", false, false, true, true, true, {}, QStringLiteral("/2024/05/07/")},
        {"modelo", false, true, false, false, false, {}, QStringLiteral("/CFe/")},
        {"CNPJ vazio: o do emitente", true, false, false, false, false, {}, QStringLiteral("/99888777000166/")},
    };
    TVORaSAT sat;
    sat.Config().emit_CNPJ = QStringLiteral("99.888.777/0001-66");
    TVORaSATConfigArquivos& a = sat.ConfigArquivos();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The object is reused, so each row sets all five flags. The month goes before the day
        // because switching the month off also clears the day.
        a.SepararPorCNPJ = c.cnpj;
        a.SepararPorModelo = c.modelo;
        a.SepararPorAno = c.ano;
        a.setSepararPorMes(c.mes);
        a.setSepararPorDia(c.dia);
        // The base comes with a closing slash here and without one further down; neither doubles
        // nor loses the separator.
        EXPECT_EQ(a.CalcPath(QStringLiteral("/base/"), c.cnpjDado, data), u"/base" + c.esperado);
    }

    // No date: today. The event has the last word and sees the CNPJ digits and the date used.
    a.SepararPorCNPJ = true;
    a.SepararPorAno = true;
    a.setSepararPorMes(false);
    QString cnpjVisto;
    QDateTime dataVista;
    // The closing slash is added after the event runs: the text appended here ends up before it,
    // as /extra/. A handler should therefore append its part without a trailing slash.
    sat.OnCalcPath = [&](QString& pasta, const QString& cnpj, const QDateTime& d) {
        cnpjVisto = cnpj;
        dataVista = d;
        pasta += QStringLiteral("/extra");
    };
    // An invalid QDateTime stands for "no date given". The current year is computed for the
    // expected text because the result depends on the day of the run.
    EXPECT_EQ(a.CalcPath(QStringLiteral("/base"), QStringLiteral("11.222.333/0001-81"), QDateTime()),
              QStringLiteral("/base/11222333000181/%1/extra/").arg(QDate::currentDate().year()));
    EXPECT_EQ(cnpjVisto, u"11222333000181");
    EXPECT_EQ(dataVista.date(), QDate::currentDate());
}
