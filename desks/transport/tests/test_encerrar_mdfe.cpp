// The closing of open manifests on a real database against the loopback MDF-e stand-in: the
// not-closed query (112 an empty success, 111 the list) replacing only the company's rows and
// only once answered, the closing event judged by xmllint and compared with the fixture closing
// event, the manifest of this program closed with it, and the messages of an empty list.
#include "mesa_mdfe.h"

#include "fiscal/transport/mdfe/tests/comum.h"

#include "app/data/dados.h"
#include "base/errors.h"
#include "desks/transport/consulta_mdfe.h"
#include "desks/transport/encerrar_mdfe.h"
#include "fiscal/transport/mdfe/webservices_mdfe.h"
#include "testsupport/juizes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace quorel;
using namespace quorel::teste;

namespace {

class EncerrarMDFeTeste : public MesaMDFe {
public:
    void SetUp() override
    {
        MesaMDFe::SetUp();
        if (!juizesCTePresentes())
            QUOREL_JUIZ_AUSENTE() << "xmlsec1 ou xmllint ausente";
        enc = std::make_unique<mdfe::EncerrarMDFe>(dados, dialogos);
        enc->abrir();
        m = motor(false);
    }
    QStringList chaves()
    {
        QStringList r;
        for (enc->lista().primeiro(); !enc->lista().eof(); enc->lista().proximo())
            r << enc->lista().texto("CHAVE");
        enc->lista().primeiro();
        return r;
    }
    std::unique_ptr<mdfe::EncerrarMDFe> enc;
    std::unique_ptr<mdfe::MotorMDFeProprio> m;
};

QString fixtureEncerramento()
{
    const QDir d(pastaCompartilhada() + "/fixtures/xml/mdfe");
    QFile f(d.filePath(d.entryList({"encerramento*"}).value(0)));
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

} // namespace

TEST_F(EncerrarMDFeTeste, ConsultaSubstituiSoAsLinhasDaEmpresaDepoisDaResposta)
{
    // Company 2's own list, and a row of company 1 written without a status: it is open.
    sql("INSERT INTO MDFE_ENCERRAR (CHAVE, PROTOCOLO, FK_EMPRESA) VALUES ('42161211222333000181580010000000011000000001', '1', 2)");
    sql("INSERT INTO MDFE_ENCERRAR (CHAVE, PROTOCOLO, FK_EMPRESA) VALUES ('35161206157250000116580010000000991000000099', '2', 1)");
    enc->abrir();
    EXPECT_EQ(chaves(), QStringList {"35161206157250000116580010000000991000000099"});
    // The column's default is what makes it open, whatever query reads it.
    EXPECT_EQ(valor("SELECT TRIM(SITUACAO) FROM MDFE_ENCERRAR WHERE FK_EMPRESA = 1").toString(), "A");
    EXPECT_EQ(enc->fantasia(), "TRANSPORTES UM");

    // None open at the authority: 112 is a success with an empty list.
    ASSERT_TRUE(enc->pesquisar(*m));
    EXPECT_EQ(m->componente().ConsMDFeNaoEnc().cStat, 112);
    EXPECT_EQ(chaves(), QStringList {});
    EXPECT_EQ(contar("SELECT COUNT(*) FROM MDFE_ENCERRAR WHERE FK_EMPRESA = 2"), 1);
    dialogos.registros.clear();
    EXPECT_FALSE(enc->encerrar(*m));
    EXPECT_EQ(ultimaCTe(dialogos), "Não existe MDFe para ser ENCERRADA ");

    const Autorizado a = autorizar(41, 40718241);
    const Autorizado b = autorizar(42, 40718242);
    ASSERT_TRUE(enc->pesquisar(*m));
    EXPECT_EQ(m->componente().ConsMDFeNaoEnc().cStat, 111);
    QStringList esperado {a.chave, b.chave};
    esperado.sort();
    EXPECT_EQ(chaves(), esperado);
    EXPECT_EQ(valor("SELECT PROTOCOLO FROM MDFE_ENCERRAR WHERE CHAVE = ?", {a.chave}).toString(), a.protocolo);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM MDFE_ENCERRAR WHERE FK_EMPRESA = 2"), 1);
    EXPECT_EQ(mdfe_teste::validar(m->componente().ConsMDFeNaoEnc().DadosMsg(), "consMDFeNaoEnc_v3.00.xsd"), QString());

    // A refused query (656): raised, the list as it was.
    sim->Injetar(SimuladorMDFe::Falha::ConsumoIndevido);
    EXPECT_THROW(enc->pesquisar(*m), Erro);
    EXPECT_EQ(chaves(), esperado);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM MDFE_ENCERRAR WHERE FK_EMPRESA = 1"), 2);
}

TEST_F(EncerrarMDFeTeste, EncerramentoNoFimDaViagemComoOEventoDeReferencia)
{
    const Autorizado a = autorizar(51, 40718251);
    const Autorizado b = autorizar(52, 40718252);
    // a is this program's manifest, ending in Curitiba; b was issued elsewhere.
    manifesto(1, 51, "T", a, {}, 1, "100.00", 4106902);
    ASSERT_TRUE(enc->pesquisar(*m));
    ASSERT_TRUE(enc->lista().localizar("CHAVE", a.chave));
    ASSERT_TRUE(enc->encerrar(*m));
    EXPECT_EQ(ultimaCTe(dialogos), "MDFe encerrado com sucesso!");
    EXPECT_TRUE(sim->Recusas().isEmpty()) << sim->Recusas().join(u'|').toStdString();
    const QString enviado = m->componente().EnvEvento().DadosMsg();
    EXPECT_EQ(mdfe_teste::validar(enviado, "eventoMDFe_v3.00.xsd"), QString());
    EXPECT_EQ(mdfe_teste::validar(elementoMDFe(enviado, "evEncMDFe"), "evEncMDFe_v3.00.xsd"), QString());
    EXPECT_EQ(estruturaEvento(enviado), estruturaEvento(fixtureEncerramento()));
    EXPECT_TRUE(enviado.contains("<cUF>41</cUF>"));
    EXPECT_TRUE(enviado.contains("<cMun>4106902</cMun>"));
    EXPECT_TRUE(enviado.contains("<dtEnc>" + QDate::currentDate().toString("yyyy-MM-dd") + "</dtEnc>"));
    EXPECT_TRUE(enviado.contains("<nProt>" + a.protocolo + "</nProt>"));
    EXPECT_EQ(valor("SELECT TRIM(SITUACAO) FROM MDFE_MASTER WHERE CODIGO = 1").toString(), "E");
    EXPECT_EQ(valor("SELECT TRIM(SITUACAO) FROM MDFE_ENCERRAR WHERE CHAVE = ?", {a.chave}).toString(), "E");
    EXPECT_EQ(chaves(), QStringList {b.chave});

    // The browser: on "Encerrado", no longer on "Transmitido".
    direitos("MnMDFe", "S", "S");
    mdfe::ConsultaMDFe c(dados, dialogos);
    c.carregarDireitos();
    c.aoMostrar();
    EXPECT_EQ(c.lista().registros(), 0);
    c.setAba(2);
    EXPECT_EQ(c.codigoAtual(), 1);

    // Issued elsewhere: closed at the company's city; only the working list changes.
    ASSERT_TRUE(enc->encerrar(*m));
    const QString outro = m->componente().EnvEvento().DadosMsg();
    EXPECT_TRUE(outro.contains("<cUF>35</cUF>"));
    EXPECT_TRUE(outro.contains("<cMun>3550308</cMun>"));
    EXPECT_EQ(chaves(), QStringList {});
    EXPECT_EQ(contar("SELECT COUNT(*) FROM MDFE_MASTER WHERE SITUACAO = 'E'"), 1);
    // The authority holds none open any more.
    ASSERT_TRUE(enc->pesquisar(*m));
    EXPECT_EQ(m->componente().ConsMDFeNaoEnc().cStat, 112);

    // Closing again what the authority already closed: its refusal, nothing changed.
    sql("INSERT INTO MDFE_ENCERRAR (CHAVE, PROTOCOLO, FK_EMPRESA) VALUES (?, ?, 1)", {b.chave, b.protocolo});
    enc->abrir();
    ASSERT_EQ(chaves(), QStringList {b.chave});
    EXPECT_THROW(enc->encerrar(*m), Erro);
    EXPECT_EQ(valor("SELECT TRIM(SITUACAO) FROM MDFE_ENCERRAR WHERE CHAVE = ?", {b.chave}).toString(), "A");
}
