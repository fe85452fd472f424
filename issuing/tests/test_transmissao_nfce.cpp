// F5 of the NFC-e management screen against the tax-authority simulator, on a real database:
// a contingency document sent as it was signed and printed, a batch coupon recalculated and
// filled, duplicates consulted (authorised, or the authority's key taken over and recovered),
// the answers the simulator gives through its fault injection, an outage, "send all" past a
// business-rule failure, and an unknown NCM stopping the sending.
#include "apoio_sefaz_nfce.h"
#include "base/errors.h"
#include "issuing/nfce/nfce_tela.h"
#include "issuing/nfce/substituicao_nfce.h"
#include "issuing/retorno_nfce.h"

#include <QMutex>
#include <gtest/gtest.h>
#include <latch>
#include <thread>

using namespace quorel;
using namespace quorel::issuing;
using namespace quorel::teste;

namespace {

class TransmissaoNFCe : public AmbienteSefazNFCe {
protected:
    std::unique_ptr<NFCeLogica> tela;

    void SetUp() override
    {
        AmbienteSefazNFCe::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        sql("INSERT INTO USUARIOS (CODIGO, LOGIN, ATIVO) VALUES (7, 'MARIA', 'S')");
        sql("INSERT INTO TELAS (CODIGO, TELA, NOME, NIVEL, PAI) VALUES (1, 'MnNFCe', 'NFC-e', 1, 2)");
        sql("INSERT INTO PEMISSOES (FKTELA, FKUSUARIO, VISUALIZAR, INCLUIR, EDITAR, EXCLUIR) VALUES (1, 7, 'S', 'S', 'S', 'S')");
        dados.idUsuario = 7;
        dados.aMenu = QStringLiteral("MnNFCe");
        sql("UPDATE NFCE_MASTER SET DATA_EMISSAO = CURRENT_DATE WHERE CODIGO = 7");
        tela = std::make_unique<NFCeLogica>(dados, dialogos, modulo());
        tela->FormCreate();
        tela->FormShow();
        // The list shows a period ending today: a case signed after midnight (the documents take
        // the signing's date) stays in it.
        tela->filtrarPeriodo(QDate::currentDate().addDays(-1), QDate::currentDate().addDays(1));
    }
    void TearDown() override
    {
        tela.reset();
        AmbienteSefazNFCe::TearDown();
    }

    // Shows the tab of a status letter and selects the row.
    void mostrar(QChar letra, int codigo)
    {
        tela->setAba(int(QString(QStringLiteral("TDIGOCX")).indexOf(letra)));
        for (int i = 0; i < tela->registros().size(); ++i)
            if (tela->registros()[i].codigo == codigo)
                tela->setAtual(i);
        ASSERT_NE(tela->corrente(), nullptr);
        ASSERT_EQ(tela->corrente()->codigo, codigo);
    }
    QStringList mensagens() const { return dialogos.mensagens(); }
    // Another row like 7 (its lines copied), numbered `numero`, in status `letra`.
    void outraNFCe(int codigo, int numero, const char* letra)
    {
        sql("INSERT INTO NFCE_MASTER (CODIGO, NUMERO, SERIE, CNF, MODELO, FKEMPRESA, ID_EMITENTE, ID_CLIENTE, SUBTOTAL, DESCONTO, "
            "OUTROS, TOTAL, DINHEIRO, TROCO, BASEICMS, TOTALICMS, TOTALICMSPIS, TOTALICMSCOFINS, TRIB_FED, TRIB_EST, TRIB_MUN, "
            "TRIB_IMP, SITUACAO, DATA_EMISSAO) SELECT ?, ?, SERIE, ?, MODELO, FKEMPRESA, ID_EMITENTE, ID_CLIENTE, SUBTOTAL, DESCONTO, "
            "OUTROS, TOTAL, TOTAL, 0, BASEICMS, TOTALICMS, TOTALICMSPIS, TOTALICMSCOFINS, TRIB_FED, TRIB_EST, TRIB_MUN, TRIB_IMP, ?, "
            "DATA_EMISSAO FROM NFCE_MASTER WHERE CODIGO = 7",
            {codigo, numero, QString::number(51730000 + numero * 7), QString::fromLatin1(letra)});
        const QString colunas = QStringLiteral(
            "ITEM, ID_PRODUTO, COD_BARRA, UNIDADE, NCM, CFOP, CST, CSOSN, CST_PIS, CST_COFINS, QTD, PRECO, VALOR_ITEM, VDESCONTO, "
            "OUTROS, BASE_ICMS, ALIQ_ICMS, VALOR_ICMS, BASE_PIS_ICMS, ALIQ_PIS_ICMS, VALOR_PIS_ICMS, BASE_COFINS_ICMS, "
            "ALIQ_COFINS_ICMS, VALOR_COFINS_ICMS, TRIB_FED, TRIB_EST, TRIB_MUN, TRIB_IMP");
        dados.Conexao.executar(QStringLiteral("INSERT INTO NFCE_DETALHE (CODIGO, FKVENDA, %1) SELECT CODIGO + ?, ?, %1 "
                                              "FROM NFCE_DETALHE WHERE FKVENDA = 7")
                                   .arg(colunas),
                               {codigo * 10, codigo});
    }
};

TEST_F(TransmissaoNFCe, ContingenciaVaiComoFoiAssinadaEImpressa)
{
    // Issued at the counter in offline contingency ten minutes ago, printed with this key.
    const QDateTime emitida = QDateTime::currentDateTime().addSecs(-600);
    const QString chave = assinarNaLoja(7, TipoEmissaoNFCe::Contingencia, emitida);
    ASSERT_EQ(chave.mid(34, 1), QStringLiteral("9")) << "emission type 9 in the key";
    sql("UPDATE NFCE_MASTER SET SITUACAO = 'O', DATA_EMISSAO = ?, HORA_EMISSAO = ? WHERE CODIGO = 7",
        {emitida.date(), emitida.time()});
    // The product's rate changed since: the document keeps what it was issued with.
    sql("UPDATE PRODUTO SET ALIQ_ICM = 7");
    const int antes = posicaoLog();

    mostrar(u'O', 7);
    dialogos.confirmacoes = {false}; // "Deseja Enviar Todos?" Não
    EXPECT_TRUE(tela->transmitir()) << mensagens().join(u'|').toStdString();
    EXPECT_EQ(dialogos.registros.first().texto, QStringLiteral("Deseja Enviar Todos?"));
    EXPECT_EQ(mensagens(), QStringList {QStringLiteral("NFCe transmitido com sucesso!")});

    const QList<QJsonObject> envios = pedidos(QStringLiteral("NFeAutorizacao4"), antes);
    ASSERT_EQ(envios.size(), 1);
    EXPECT_EQ(envios[0].value(QStringLiteral("key")).toString(), chave);
    EXPECT_EQ(situacao(7), QStringLiteral("T"));
    EXPECT_EQ(coluna(7, "CHAVE").toString(), chave);
    EXPECT_FALSE(coluna(7, "PROTOCOLO").toString().trimmed().isEmpty());
    const QString xml = coluna(7, "XML").toString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<nfeProc")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<tpEmis>9</tpEmis>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("Id=\"NFe") + chave));
    // Dated as issued, not as sent.
    EXPECT_EQ(coluna(7, "DATA_EMISSAO").toDate(), emitida.date());
    EXPECT_EQ(coluna(7, "HORA_EMISSAO").toTime().toString(QStringLiteral("hh:mm:ss")), emitida.time().toString(QStringLiteral("hh:mm:ss")));
    EXPECT_EQ(Currency::fromDouble(valor("SELECT VALOR_ICMS FROM NFCE_DETALHE WHERE CODIGO = 1").toDouble()), c("3.24"));
    // The lines left the fiscal stock once.
    EXPECT_EQ(estoqueFiscal(10), c("49"));
    EXPECT_EQ(estoqueFiscal(11), c("48"));
    // The contingency tab is empty now; F5 on the authorised row does nothing.
    EXPECT_TRUE(tela->registros().isEmpty());
    mostrar(u'T', 7);
    dialogos.registros.clear();
    const int depois = posicaoLog();
    EXPECT_FALSE(tela->transmitir());
    EXPECT_TRUE(dialogos.registros.isEmpty());
    EXPECT_TRUE(pedidos(QStringLiteral("NFeAutorizacao4"), depois).isEmpty());
    EXPECT_EQ(estoqueFiscal(10), c("49"));
}

TEST_F(TransmissaoNFCe, GravadoRecalculadoEPreenchido)
{
    // A batch coupon: no document yet, lines without approximate taxes.
    sql("UPDATE NFCE_MASTER SET SITUACAO = 'G', XML = NULL, CHAVE = NULL, TRIB_FED = 0 WHERE CODIGO = 7");
    sql("UPDATE NFCE_DETALHE SET TRIB_FED = NULL, TRIB_EST = NULL");
    mostrar(u'G', 7);
    dialogos.confirmacoes = {false};
    EXPECT_TRUE(tela->transmitir());
    EXPECT_EQ(situacao(7), QStringLiteral("T")) << mensagens().join(u'|').toStdString();
    // Recalculated: 18.00 of national goods at 4.20 % federal, 24.00 of imported goods at 13.45 %
    // imported federal, both at 18 % state.
    EXPECT_EQ(Currency::fromDouble(coluna(7, "TRIB_FED").toDouble()), c("0.76"));
    EXPECT_EQ(Currency::fromDouble(coluna(7, "TRIB_IMP").toDouble()), c("3.23")); // 3.228
    EXPECT_EQ(Currency::fromDouble(coluna(7, "TRIB_EST").toDouble()), c("7.56")); // 3.24 + 4.32
    const QString xml = coluna(7, "XML").toString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<tpEmis>1</tpEmis>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<nfeProc")));
    EXPECT_EQ(coluna(7, "CHAVE").toString().size(), 44);
    EXPECT_EQ(estoqueFiscal(10), c("49"));
}

TEST_F(TransmissaoNFCe, DuplicidadeJaAutorizadaViraTransmitida)
{
    // The counter sent it; the answer never came back.
    const QString chave = assinarNaLoja(7);
    autorizarNaSefaz(coluna(7, "XML").toString());
    sql("UPDATE NFCE_MASTER SET SITUACAO = 'O' WHERE CODIGO = 7");
    const int antes = posicaoLog();
    mostrar(u'O', 7);
    dialogos.confirmacoes = {false};
    EXPECT_TRUE(tela->transmitir());
    const QList<QJsonObject> envios = pedidos(QStringLiteral("NFeAutorizacao4"), antes);
    ASSERT_EQ(envios.size(), 1);
    EXPECT_EQ(pedidos(QStringLiteral("NFeConsultaProtocolo4"), antes).size(), 1);
    EXPECT_EQ(situacao(7), QStringLiteral("T"));
    EXPECT_EQ(coluna(7, "CHAVE").toString(), chave);
    EXPECT_FALSE(coluna(7, "PROTOCOLO").toString().trimmed().isEmpty());
    EXPECT_TRUE(coluna(7, "XML").toString().contains(QStringLiteral("<nfeProc")));
    EXPECT_EQ(estoqueFiscal(10), c("49"));
    EXPECT_EQ(estoqueFiscal(11), c("48"));
}

// The same duplicate, its consult answered 150 (authorised late): authorised all the same.
TEST_F(TransmissaoNFCe, DuplicidadeConsultadaComoAutorizadaTarde)
{
    const QString chave = assinarNaLoja(7);
    autorizarNaSefaz(coluna(7, "XML").toString());
    sql("UPDATE NFCE_MASTER SET SITUACAO = 'D' WHERE CODIGO = 7");
    ASSERT_TRUE(sim->falha(QStringLiteral("cstat,once,code=150,service=NFeConsultaProtocolo4")));
    const int antes = posicaoLog();
    mostrar(u'D', 7);
    dialogos.confirmacoes = {false};
    EXPECT_TRUE(tela->transmitir()) << mensagens().join(u'|').toStdString();
    const QList<QJsonObject> consultas = pedidos(QStringLiteral("NFeConsultaProtocolo4"), antes);
    ASSERT_EQ(consultas.size(), 1);
    EXPECT_EQ(consultas[0].value(QStringLiteral("cStat")).toString(), QStringLiteral("150"));
    EXPECT_EQ(situacao(7), QStringLiteral("T"));
    EXPECT_EQ(coluna(7, "CHAVE").toString(), chave);
    // (The simulator's injected answer carries the status alone, no protocol to record.)
    EXPECT_EQ(estoqueFiscal(10), c("49"));
    EXPECT_EQ(estoqueFiscal(11), c("48"));
    EXPECT_EQ(mensagens(), QStringList {QStringLiteral("NFCe transmitido com sucesso!")});
}

TEST_F(TransmissaoNFCe, DuplicidadeComOutraChaveNuncaAssumeAChaveEAvancaONumero)
{
    // Number 321 was authorised under another key (another database on the series: another
    // numeric code).
    sql("UPDATE NFCE_MASTER SET CNF = '73519024' WHERE CODIGO = 7");
    const QString daSefaz = assinarNaLoja(7);
    autorizarNaSefaz(coluna(7, "XML").toString());
    sql("UPDATE NFCE_MASTER SET CNF = '58203917', XML = NULL, CHAVE = NULL, SITUACAO = 'D' WHERE CODIGO = 7");
    const int maior = valor("SELECT MAX(NUMERO) FROM NFCE_MASTER WHERE SERIE = '1' AND FKEMPRESA = 1").toInt();

    mostrar(u'D', 7);
    dialogos.confirmacoes = {false};
    const int antes = posicaoLog();
    EXPECT_TRUE(tela->transmitir()) << mensagens().join(u'|').toStdString();
    const QList<QJsonObject> envios = pedidos(QStringLiteral("NFeAutorizacao4"), antes);
    ASSERT_EQ(envios.size(), 2);
    const QString recusada = envios[0].value(QStringLiteral("key")).toString();
    EXPECT_NE(recusada, daSefaz);
    // The other document's key is written nowhere; the row went out on the series' next number.
    EXPECT_EQ(coluna(7, "NUMERO").toInt(), maior + 1);
    EXPECT_EQ(situacao(7), QStringLiteral("T"));
    const QString chave = coluna(7, "CHAVE").toString();
    EXPECT_EQ(chave, envios[1].value(QStringLiteral("key")).toString());
    EXPECT_EQ(chave.mid(25, 9).toInt(), maior + 1);
    EXPECT_FALSE(coluna(7, "XML").toString().contains(daSefaz));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM NFCE_MASTER WHERE CHAVE = ? OR XML CONTAINING ?", {daSefaz, daSefaz}).toInt(), 0);
    EXPECT_TRUE(mensagens().contains(mensagemNumeroTomado(321, daSefaz, maior + 1))) << mensagens().join(u'|').toStdString();
    EXPECT_EQ(estoqueFiscal(10), c("49"));
}

TEST(ChaveDaDuplicidade, SoUmaChaveDeQuarentaEQuatroDigitos)
{
    const QString k1 = QStringLiteral("35260306157250000116650010000003211732051900");
    const QString k2 = QStringLiteral("35260306157250000116650010000003211582039174");
    RespostaNFCe r;
    r.chave = k2;
    r.xMotivo = QStringLiteral("Rejeição: Duplicidade de NF-e com diferença na Chave de Acesso [chNFe:%1][nProt:135260000000001]").arg(k1);
    EXPECT_EQ(chaveDaDuplicidade(r), k1);
    // A 204 names no key: its own is the one the authority has.
    r.xMotivo = QStringLiteral("Rejeição: Duplicidade de NF-e [nProt:135260000000001][dhAut:2026-03-02T10:00:00-03:00]");
    EXPECT_EQ(chaveDaDuplicidade(r), QString());
    // The consult's reason first; a broken key is no key.
    r.xMotivoConsulta = QStringLiteral("Chave difere [chNFe:%1]").arg(k1);
    EXPECT_EQ(chaveDaDuplicidade(r), k1);
    r.xMotivoConsulta.clear();
    r.xMotivo = QStringLiteral("[chNFe:3526030615725000011665001]");
    EXPECT_EQ(chaveDaDuplicidade(r), QString());
    r.xMotivo = QStringLiteral("[chNFe:%1]").arg(k2);
    EXPECT_EQ(chaveDaDuplicidade(r), QString()) << "its own key is nothing to take over";
}

TEST_F(TransmissaoNFCe, RespostasDaSefaz)
{
    const struct {
        int cStat;
        const char* letra;
    } casos[] = {{101, "C"}, {110, "X"}, {218, "C"}, {563, "D"}};
    for (const auto& k : casos) {
        assinarNaLoja(7);
        sql("UPDATE NFCE_MASTER SET SITUACAO = 'O' WHERE CODIGO = 7");
        ASSERT_TRUE(sim->falha(QStringLiteral("cstat,once,code=%1,service=NFeAutorizacao4").arg(k.cStat)));
        dialogos.registros.clear();
        mostrar(u'O', 7);
        dialogos.confirmacoes = {false};
        EXPECT_TRUE(tela->transmitir()) << k.cStat;
        EXPECT_EQ(situacao(7), QString::fromLatin1(k.letra)) << k.cStat;
        ASSERT_EQ(mensagens().size(), 1) << k.cStat;
        EXPECT_TRUE(mensagens()[0].startsWith(QStringLiteral("Retorno:%1 - ").arg(k.cStat))) << mensagens()[0].toStdString();
        EXPECT_EQ(estoqueFiscal(10), c("50")) << k.cStat;
    }
}

TEST_F(TransmissaoNFCe, ForaDoArDeixaComoEstava)
{
    const QString chave = assinarNaLoja(7);
    sql("UPDATE NFCE_MASTER SET SITUACAO = 'O' WHERE CODIGO = 7");
    // Faults of the request itself (the link to the simulator is kept alive between requests, so
    // a refused or reset connection would not reach it). The wait for an answer is two seconds.
    tempoLimiteMs = 2000;
    for (const char* falha : {"http500,service=NFeAutorizacao4", "soapfault,service=NFeAutorizacao4",
                              "timeout,seconds=6,service=NFeAutorizacao4"}) {
        ASSERT_TRUE(sim->falha(QString::fromLatin1(falha)));
        dialogos.registros.clear();
        mostrar(u'O', 7);
        dialogos.confirmacoes = {false};
        EXPECT_FALSE(tela->transmitir()) << falha;
        EXPECT_EQ(situacao(7), QStringLiteral("O")) << falha;
        EXPECT_EQ(coluna(7, "CHAVE").toString(), chave);
        EXPECT_EQ(mensagens().size(), 1) << falha;
        ASSERT_TRUE(sim->limparFalhas());
    }
    // Back on the air, the same document goes (with the usual time-out: a loaded machine may take
    // longer than the short one to sign and answer).
    tempoLimiteMs = 8000;
    mostrar(u'O', 7);
    dialogos.confirmacoes = {false};
    EXPECT_TRUE(tela->transmitir());
    EXPECT_EQ(situacao(7), QStringLiteral("T"));
    EXPECT_EQ(coluna(7, "CHAVE").toString(), chave);
}

TEST_F(TransmissaoNFCe, EnviarTodosPassaPorQuemFalhaNasRegras)
{
    outraNFCe(30, 322, "O");
    outraNFCe(31, 323, "O");
    const QDateTime emitida = QDateTime::currentDateTime().addSecs(-300);
    for (const int codigo : {7, 30, 31})
        assinarNaLoja(codigo, TipoEmissaoNFCe::Contingencia, emitida);
    sql("UPDATE NFCE_MASTER SET SITUACAO = 'O'");
    // The middle one's stored total no longer matches its items: the rules refuse it.
    QString xml = coluna(30, "XML").toString();
    xml.replace(QStringLiteral("<vNF>42.00</vNF>"), QStringLiteral("<vNF>41.00</vNF>"));
    sql("UPDATE NFCE_MASTER SET XML = ? WHERE CODIGO = 30", {xml});
    const int antes = posicaoLog();

    mostrar(u'O', 31); // the first listed: highest number first
    ASSERT_EQ(tela->linhaAtual(), 0);
    dialogos.confirmacoes = {true};
    EXPECT_TRUE(tela->transmitir());
    EXPECT_EQ(situacao(31), QStringLiteral("T"));
    EXPECT_EQ(situacao(30), QStringLiteral("O"));
    EXPECT_EQ(situacao(7), QStringLiteral("T"));
    EXPECT_EQ(pedidos(QStringLiteral("NFeAutorizacao4"), antes).size(), 2);
    const QStringList m = mensagens();
    ASSERT_EQ(m.size(), 1) << m.join(u'|').toStdString();
    EXPECT_TRUE(m[0].startsWith(QStringLiteral("Erros encontrados\r"))) << m[0].toStdString();
    EXPECT_TRUE(m[0].contains(QStringLiteral("\r\r\n\rTempo: ")));
    // The refused one is still listed, to be mended and sent again.
    EXPECT_EQ(tela->registros().size(), 1);
    EXPECT_EQ(tela->corrente()->codigo, 30);
}

TEST_F(TransmissaoNFCe, NcmDesconhecidoParaOEnvio)
{
    outraNFCe(30, 322, "G");
    sql("UPDATE NFCE_DETALHE SET TRIB_FED = NULL WHERE FKVENDA = 30");
    sql("UPDATE NFCE_MASTER SET SITUACAO = 'G', XML = NULL WHERE CODIGO = 7");
    sql("UPDATE PRODUTO SET NCM = '99999999' WHERE CODIGO = 11");
    const int antes = posicaoLog();
    mostrar(u'G', 30);
    dialogos.confirmacoes = {true};
    EXPECT_FALSE(tela->transmitir());
    EXPECT_EQ(mensagens(), QStringList {QStringLiteral("NCM Informado não foi encontrado!")});
    EXPECT_TRUE(pedidos(QStringLiteral("NFeAutorizacao4"), antes).isEmpty());
    EXPECT_EQ(situacao(7), QStringLiteral("G"));
    EXPECT_EQ(situacao(30), QStringLiteral("G"));
    // Nothing of the failed recalculation stayed.
    EXPECT_TRUE(valor("SELECT TRIB_FED FROM NFCE_DETALHE WHERE FKVENDA = 30 AND ID_PRODUTO = 10").isNull());
}

// Two terminals (threads with connections and NF-e modules of their own) retransmit the same
// contingency document at the same moment: the authority authorises it once (the other send is a
// duplicate, consulted to authorised), the row ends "T" and its lines leave the fiscal stock once.
TEST_F(TransmissaoNFCe, DoisTerminaisReenviamAMesmaNota)
{
    const QString chave = assinarNaLoja(7, TipoEmissaoNFCe::Contingencia, QDateTime::currentDateTime().addSecs(-120));
    sql("UPDATE NFCE_MASTER SET SITUACAO = 'O' WHERE CODIGO = 7");
    const ConfigBanco config = dados.Conexao.config();
    const QString url = sim->url();
    const QString ca = sim->ca();
    std::latch prontos(2);
    QMutex trava;
    QStringList erros;
    QList<bool> registrados;
    std::vector<std::thread> terminais;
    for (int t = 1; t <= 2; ++t)
        terminais.emplace_back([&, t] {
            try {
                DialogosRoteiro d;
                TDados outro(d);
                outro.conectar(config);
                outro.idEmpresa = 1;
                outro.idUsuario = 7;
                outro.nometerminal = kTerminal;
                outro.aMenu = QStringLiteral("MnNFCe");
                TdmNFe modulo(outro);
                modulo.aoConfigurar = [&](ComponentesNFe& c) { apontarParaSimulador(c, url, ca, 8000); };
                NFCeLogica logica(outro, d, modulo);
                logica.FormCreate();
                modulo.ConfiguraNFCe();
                prontos.arrive_and_wait();
                const bool r = logica.TTransmitir(7, true);
                QMutexLocker l(&trava);
                registrados << r;
                for (const auto& reg : d.registros)
                    erros << QStringLiteral("terminal %1: %2").arg(t).arg(reg.texto);
            } catch (const std::exception& e) {
                QMutexLocker l(&trava);
                erros << QStringLiteral("terminal %1: %2").arg(t).arg(QString::fromUtf8(e.what()));
            }
        });
    for (auto& t : terminais)
        t.join();
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
    // Both sent it; the authority took it once and called the other one a duplicate.
    QStringList respostas;
    for (const QJsonObject& o : pedidos(QStringLiteral("NFeAutorizacao4")))
        respostas << o.value(QStringLiteral("results")).toArray().at(0).toObject().value(QStringLiteral("cStat")).toString();
    respostas.sort();
    EXPECT_EQ(respostas, (QStringList {QStringLiteral("100"), QStringLiteral("204")}));
    EXPECT_EQ(registrados, (QList<bool> {true, true}));
    EXPECT_EQ(situacao(7), QStringLiteral("T"));
    EXPECT_EQ(coluna(7, "CHAVE").toString(), chave);
    EXPECT_EQ(estoqueFiscal(10), c("49"));
    EXPECT_EQ(estoqueFiscal(11), c("48"));
}

} // namespace
