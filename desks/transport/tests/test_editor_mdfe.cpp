// The MDF-e editor on a real database: defaults and numbering, "Já existe MDFe com esta
// numeração!", the save checks in order, the route, insurers and endorsements, each save one
// transaction, what a status leaves writable; the builder judged by xmllint and xmlsec1; the
// bad input named before anything is stored or sent; F3 against a stand-in authority.
#include "ambiente_mdfe.h"

#include "app/data/dados.h"
#include "base/errors.h"
#include "testsupport/juizes.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace quorel;
using namespace quorel::mdfe;
using namespace quorel::teste;

namespace {

class EditorMDFeTeste : public AmbienteMDFe {
public:
    QString ultima() const { return ultimaCTe(dialogos); }
    QVariant coluna(const char* col, int codigo)
    {
        return valor(QStringLiteral("SELECT %1 FROM MDFE_MASTER WHERE CODIGO = ?").arg(QString::fromLatin1(col)).toUtf8().constData(), {codigo});
    }
    // The built manifest's XML, signed, as the engine would send it.
    QString construir(EditorMDFe& e, TDmMDFe& dm)
    {
        dm.ConfiguraMDFe();
        dm.VORaMDFe.Manifestos().Clear();
        e.GerarMDFE(dm.VORaMDFe);
        dm.VORaMDFe.Manifestos().GerarMDFe();
        dm.VORaMDFe.Manifestos().Assinar();
        return dm.VORaMDFe.Manifestos().Items(0).XMLAssinado();
    }
};

int ocorrencias(const QString& xml, const char* marca)
{
    return int(xml.count(QString::fromUtf8(marca)));
}

} // namespace

TEST_F(EditorMDFeTeste, NovoComOsPadroesENumeroDaSerie)
{
    EditorMDFe e(dados, dialogos);
    e.novo();
    EXPECT_EQ(e.valor("NUMERO_MDFE").toInt(), 1);
    EXPECT_EQ(e.situacao(), "A");
    EXPECT_EQ(e.textoSituacao(), "ABERTO");
    EXPECT_EQ(e.valor("TIPO_MDFE").toString(), "NFE");
    EXPECT_EQ(e.valor("TIPO").toString(), "NENHUM");
    EXPECT_EQ(e.valor("UNIDADE_CARGA").toString(), "1");
    EXPECT_EQ(e.valor("TIPO_CARGA").toInt(), 4);
    EXPECT_EQ(e.valor("QTD_CTE").toInt(), 1);
    EXPECT_EQ(e.valor("SERIE").toInt(), 1);
    EXPECT_FALSE(e.gravado());
    EXPECT_EQ(valor("SELECT COUNT(*) FROM MDFE_MASTER").toInt(), 0);
    ASSERT_TRUE(e.postar());
    EXPECT_EQ(coluna("NUMERO_MDFE", e.codigo()).toInt(), 1);
    EXPECT_EQ(coluna("ID_MUNICIPIO", e.codigo()).toString().trimmed(), "0");
    EXPECT_EQ(coluna("RESP_SEGURO", e.codigo()).toInt(), 1);
    EditorMDFe f(dados, dialogos);
    f.novo();
    EXPECT_EQ(f.valor("NUMERO_MDFE").toInt(), 2);
    // Another series starts again at 1.
    sql("UPDATE VENDAS_PARAMETROS SET MDFE_SERIE = 2 WHERE EMPRESA = 1");
    f.novo();
    EXPECT_EQ(f.valor("NUMERO_MDFE").toInt(), 1);
    EXPECT_EQ(f.valor("SERIE").toInt(), 2);
    sql("UPDATE VENDAS_PARAMETROS SET MDFE_SERIE = NULL WHERE EMPRESA = 1");
    EXPECT_THROW(f.novo(), Erro);
}

TEST_F(EditorMDFeTeste, NumeroTomadoPorOutroTerminalAvisaEMostraOProximo)
{
    EditorMDFe a(dados, dialogos), b(dados, dialogos);
    a.novo();
    b.novo();
    ASSERT_EQ(a.valor("NUMERO_MDFE"), b.valor("NUMERO_MDFE"));
    ASSERT_TRUE(a.postar());
    EXPECT_FALSE(b.postar());
    EXPECT_EQ(ultima(), "Já existe MDFe com esta numeração!");
    EXPECT_FALSE(b.gravado());
    EXPECT_EQ(b.valor("NUMERO_MDFE").toInt(), 2);
    EXPECT_TRUE(b.postar());
    EXPECT_EQ(valor("SELECT COUNT(DISTINCT NUMERO_MDFE) FROM MDFE_MASTER").toInt(), 2);
    // The same number in another series of the company does not block this one.
    sql("INSERT INTO MDFE_MASTER (CODIGO, FK_EMPRESA, SERIE, NUMERO_MDFE, SITUACAO, ID_MUNICIPIO) VALUES (900, 1, 7, 3, 'A', '0')");
    EditorMDFe c(dados, dialogos);
    c.novo();
    EXPECT_EQ(c.valor("NUMERO_MDFE").toInt(), 3);
    EXPECT_TRUE(c.postar());
}

TEST_F(EditorMDFeTeste, ChecagensDaGravacaoEmOrdem)
{
    struct Caso {
        const char* campo;
        QVariant valor;
        const char* mensagem;
    } casos[] = {
        {"PLACA", QString(), "Informe a Placa"},
        {"UNIDADE_CARGA", QStringLiteral(" "), "Informe a Unidade de Carga"},
        {"UF_INICIO", QString(), "Informe a UF de Origem!"},
        {"UF_FIM", QString(), "Informe a UF de Destino!"},
        {"PRODUTO_PREDOMINANTE", QString(), "Informe o Produto Predominante"},
        {"FK_MOTORISTA", QVariant(), "Informe o Motorista"},
    };
    EditorMDFe e(dados, dialogos);
    e.novo();
    e.definir("PLACA", QStringLiteral("ABC1D23"));
    // No item yet: the first check, with the header already stored.
    EXPECT_FALSE(e.gravar());
    EXPECT_EQ(ultima(), "Informe os itens da NF-e");
    EXPECT_TRUE(e.gravado());
    EXPECT_EQ(coluna("PLACA", e.codigo()).toString(), "ABC1D23");
    EXPECT_FALSE(e.podeTransmitir());
    for (const Caso& k : casos) {
        EditorMDFe f(dados, dialogos);
        preencher(f);
        f.definir(QString::fromLatin1(k.campo), k.valor);
        EXPECT_FALSE(f.gravar()) << k.campo;
        EXPECT_EQ(ultima(), QString::fromUtf8(k.mensagem)) << k.campo;
        EXPECT_FALSE(f.podeTransmitir());
        EXPECT_TRUE(f.podeGravar());
    }
    EditorMDFe g(dados, dialogos);
    preencher(g);
    ASSERT_TRUE(g.gravar());
    EXPECT_EQ(ultima(), "MDFe gravado com sucesso!");
    EXPECT_TRUE(g.podeTransmitir());
    EXPECT_FALSE(g.podeGravar());
    // Editing an item of a saved manifest disables the transmission until the next save.
    g.alterarItem(g.itens().first().value("CODIGO").toInt(), {{"PESO", QStringLiteral("1300.000")}});
    EXPECT_FALSE(g.podeTransmitir());
    EXPECT_TRUE(g.podeGravar());
    EXPECT_EQ(g.itens().first().value("VIRTUAL_DESTINATARIO").toString(), "COMERCIO DESTINO LTDA");
}

TEST_F(EditorMDFeTeste, PercursoSeguradorasEAverbacoes)
{
    EditorMDFe e(dados, dialogos);
    preencher(e, "CTE");
    EXPECT_EQ(e.novoPercurso("  "), 0);
    ASSERT_TRUE(e.gravar(" sc "));
    QStringList ufs;
    for (const auto& p : e.percursos())
        ufs << p.value("UF").toString();
    EXPECT_EQ(ufs, (QStringList {"PR", "SC"}));
    ASSERT_TRUE(e.gravar("   "));
    EXPECT_EQ(e.percursos().size(), 2);

    const int s1 = e.novaSeguradora({{"NOME", "SEGURADORA UM SA"}, {"CNPJ", "33.164.021/0001-00"}, {"APOLICE", "AP-1"}});
    const int s2 = e.novaSeguradora({{"RESPONSAVEL", "Tomador"}, {"NOME", "SEGURADORA DOIS SA"}, {"CNPJ", "61.198.164/0001-60"}, {"APOLICE", "AP-2"}});
    ASSERT_GT(s1, 0);
    EXPECT_EQ(e.seguradoras().first().value("RESPONSAVEL").toString(), "Emitente");
    EXPECT_EQ(e.seguradoras().first().value("VALOR_SEGURADO").toDouble(), 25000.0);
    for (const char* a : {"AV-001", "AV-002", "AV-003"})
        EXPECT_GT(e.novaAverbacao(s2, QString::fromLatin1(a)), 0);
    EXPECT_EQ(e.averbacoes(s2).size(), 3);
    EXPECT_EQ(e.averbacoes(s1).size(), 0);
    EXPECT_FALSE(e.podeTransmitir());
    // An endorsement of another manifest's insurer is refused, and stores nothing.
    EXPECT_THROW(e.novaAverbacao(99999, "AV-9"), Erro);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM MDFE_AVERBACAO").toInt(), 3);
    e.excluirSeguradora(s2);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM MDFE_AVERBACAO").toInt(), 0);
    EXPECT_EQ(e.seguradoras().size(), 1);
}

// Each save is one transaction: a part that fails leaves nothing of the others, the new header's
// number included.
TEST_F(EditorMDFeTeste, CadaGravacaoUmaTransacao)
{
    EditorMDFe e(dados, dialogos);
    e.novo();
    e.definir("PLACA", QStringLiteral("ABC1D23"));
    // A route state that is no state fails the save as a whole, the new header with it.
    EXPECT_ANY_THROW(e.gravar("XYZ"));
    EXPECT_FALSE(e.gravado());
    EXPECT_EQ(valor("SELECT COUNT(*) FROM MDFE_MASTER").toInt(), 0);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM MDFE_NUMERACAO").toInt(), 0);
    // An item too long for its column: neither the header nor the item is stored.
    EXPECT_ANY_THROW(e.novoItem({{"CHAVE", QString(60, u'1')}}));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM MDFE_MASTER").toInt(), 0);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM MDFE_DETALHE").toInt(), 0);
    // Then a good item stores both, numbered 1.
    EXPECT_GT(e.novoItem({{"CHAVE", chaveDocumento(55, 1)}, {"FK_DESTINATARIO", 1}}), 0);
    EXPECT_EQ(valor("SELECT NUMERO_MDFE FROM MDFE_MASTER").toInt(), 1);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM MDFE_DETALHE WHERE FK_MDFE_MASTER = ?", {e.codigo()}).toInt(), 1);
    // A header edit and a wrong route state: the edit is not stored either.
    e.definir("PRODUTO_PREDOMINANTE", QStringLiteral("SOJA"));
    EXPECT_ANY_THROW(e.gravar("XYZ"));
    EXPECT_TRUE(coluna("PRODUTO_PREDOMINANTE", e.codigo()).isNull());
}

// No key changes a manifest that is no longer open: not this editor's, nor one another terminal
// transmitted while this editor was open.
TEST_F(EditorMDFeTeste, NadaMudaUmManifestoQueNaoEstaAberto)
{
    EditorMDFe e(dados, dialogos);
    preencher(e);
    ASSERT_TRUE(e.gravar());
    const int itens = e.itens().size();
    sql("UPDATE MDFE_MASTER SET SITUACAO = 'T', CHAVE = ?, XML = '<x/>' WHERE CODIGO = ?", {QString(44, u'3'), e.codigo()});
    // This editor still thinks it open: the database decides.
    e.definir("PRODUTO_PREDOMINANTE", QStringLiteral("OUTRO"));
    EXPECT_THROW(e.gravar(), Erro);
    EXPECT_EQ(coluna("PRODUTO_PREDOMINANTE", e.codigo()).toString(), "PECAS AUTOMOTIVAS");
    EXPECT_THROW(e.novoItem({{"CHAVE", chaveDocumento(55, 2)}}), Erro);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM MDFE_DETALHE").toInt(), itens);
    TDmMDFe dm(dados);
    AutoridadeMDFeFalsa autoridade;
    autoridade.cStatConsulta = 100;
    EXPECT_FALSE(e.transmitir(dm, autoridade));
    EXPECT_TRUE(autoridade.chamadas.isEmpty());
    EXPECT_EQ(coluna("SITUACAO", e.codigo()).toString().trimmed(), "T");

    EditorMDFe t(dados, dialogos);
    t.abrir(e.codigo());
    EXPECT_EQ(t.textoSituacao(), "TRANSMITIDO");
    EXPECT_FALSE(t.podeGravar());
    EXPECT_FALSE(t.podeTransmitir());
    EXPECT_FALSE(t.podeImportar());
    EXPECT_TRUE(t.podeImprimir());
    t.definir("PLACA", QStringLiteral("XXX0000"));
    EXPECT_EQ(t.valor("PLACA").toString(), "ABC1D23");
    EXPECT_FALSE(t.gravar());
    EXPECT_EQ(t.novoItem({{"CHAVE", chaveDocumento(55, 3)}}), 0);
    EXPECT_EQ(t.novoPercurso("RS"), 0);
    EXPECT_EQ(t.novaSeguradora({{"NOME", "X"}}), 0);
    EXPECT_FALSE(t.transmitir(dm, autoridade));
    EXPECT_TRUE(autoridade.chamadas.isEmpty());
    for (const char* s : {"C", "E", "D"}) {
        sql("UPDATE MDFE_MASTER SET SITUACAO = ? WHERE CODIGO = ?", {QString::fromLatin1(s), e.codigo()});
        t.abrir(e.codigo());
        EXPECT_FALSE(t.transmitir(dm, autoridade)) << s;
        EXPECT_FALSE(t.imprimir(dm)) << s;
        EXPECT_EQ(coluna("SITUACAO", e.codigo()).toString().trimmed(), QString::fromLatin1(s));
    }
    EXPECT_TRUE(autoridade.chamadas.isEmpty());
}

TEST_F(EditorMDFeTeste, ManifestoDeCTeValidoAssinadoComGruposPorMunicipio)
{
    if (!juizesCTePresentes())
        QUOREL_JUIZ_AUSENTE() << "xmllint ou xmlsec1 ausente";
    sql("UPDATE OR INSERT INTO CIDADE (CODIGO, DESCRICAO, UF) VALUES (3509502, 'CAMPINAS', 'SP') MATCHING (CODIGO)");
    sql("UPDATE OR INSERT INTO CIDADE (CODIGO, DESCRICAO, UF) VALUES (4205407, 'FLORIANOPOLIS', 'SC') MATCHING (CODIGO)");
    // The same city code spelled another way by a second consignee.
    sql("INSERT INTO CTE_DESTINATARIO (CODIGO, NOME, CNPJ, ID_CIDADE, CIDADE, UF, FK_EMPRESA) "
        "VALUES (2, 'ATACADO CURITIBANO', '11.444.777/0001-61', 4106902, 'Curitiba - PR', 'PR', 1)");
    sql("INSERT INTO CTE_DESTINATARIO (CODIGO, NOME, CNPJ, ID_CIDADE, CIDADE, UF, FK_EMPRESA) "
        "VALUES (3, 'LOJA CAMPINEIRA', '45.997.418/0001-53', 3509502, 'CAMPINAS', 'SP', 1)");
    sql("INSERT INTO CTE_DESTINATARIO (CODIGO, NOME, CNPJ, ID_CIDADE, CIDADE, UF, FK_EMPRESA) "
        "VALUES (4, 'ILHA COMERCIO', '04.252.011/0001-10', 4205407, 'FLORIANOPOLIS', 'SC', 1)");
    sql("INSERT INTO VEICULOS_REBOQUE (CODIGO, PLACA, PLACA_CAVALO, RENAVAM, RNTC, TARA, PESO, CARROCERIA, UF) "
        "VALUES (2, 'REB2B33', 'ABC1D23', '987654321', '87654321', 6000, 26000, 2, 'PR')");
    sql("UPDATE VEICULOS_REBOQUE SET RNTC = '12345670' WHERE CODIGO = 1");
    // A series changed after the manifest was created: it is sent under its own.
    EditorMDFe e(dados, dialogos);
    preencher(e, "CTE");
    sql("UPDATE VENDAS_PARAMETROS SET MDFE_SERIE = 9 WHERE EMPRESA = 1");
    e.definir("CARGA_PROPRIA", QStringLiteral("S"));
    e.definir("CNPJ_RESPONSAVEL", QStringLiteral("11.222.333/0001-81"));
    e.definir("QTD_CTE", 4);
    e.definir("COD_BARRA", QStringLiteral("7891234567895"));
    e.definir("INFCPL", QStringLiteral("CARGA PALETIZADA"));
    int n = 5000;
    for (int dest : {2, 3, 4})
        e.novoItem({{"NUMERO", ++n}, {"CHAVE", chaveDocumento(57, n)}, {"FK_DESTINATARIO", dest}});
    e.novaSeguradora({{"RESPONSAVEL", "Emitente"}, {"NOME", "SEGURADORA UM SA"}, {"CNPJ", "33.164.021/0001-00"}, {"APOLICE", "AP-1"}});
    const int s2 = e.novaSeguradora(
        {{"RESPONSAVEL", "Tomador"}, {"NOME", "SEGURADORA DOIS SA"}, {"CNPJ", "61.198.164/0001-60"}, {"APOLICE", "AP-2"}});
    for (const char* a : {"AV-001", "AV-002", "AV-003"})
        e.novaAverbacao(s2, QString::fromLatin1(a));
    ASSERT_TRUE(e.gravar());
    TDmMDFe dm(dados);
    const QString xml = construir(e, dm);
    EXPECT_EQ(validarMDFe(xml), QString()) << xml.toStdString();
    EXPECT_EQ(verificarAssinaturaMDFe(xml), QString());
    EXPECT_TRUE(xml.contains("<serie>1</serie>"));
    EXPECT_TRUE(xml.contains("<mod>58</mod>"));
    EXPECT_TRUE(xml.contains("<tpEmit>1</tpEmit>"));
    EXPECT_TRUE(xml.contains("<tpAmb>2</tpAmb>"));
    // Three municipalities: Curitiba (two documents, one of each spelling), Campinas, Florianópolis.
    EXPECT_EQ(ocorrencias(xml, "<infMunDescarga>"), 3);
    EXPECT_EQ(ocorrencias(xml, "<cMunDescarga>4106902</cMunDescarga>"), 1);
    const qsizetype curitiba = xml.indexOf("<cMunDescarga>4106902");
    const qsizetype fimCuritiba = xml.indexOf("</infMunDescarga>", curitiba);
    EXPECT_EQ(ocorrencias(xml.mid(curitiba, fimCuritiba - curitiba), "<infCTe>"), 2);
    EXPECT_TRUE(xml.mid(curitiba, fimCuritiba - curitiba).contains("<xMunDescarga>CURITIBA</xMunDescarga>"));
    EXPECT_EQ(ocorrencias(xml, "<infCTe>"), 4);
    EXPECT_EQ(ocorrencias(xml, "<infNFe>"), 0);
    // Own cargo: no owner on the tractor; each trailer names the carrier, codes 002 and 003.
    const qsizetype tracao = xml.indexOf("<veicTracao>"), fimTracao = xml.indexOf("</veicTracao>");
    EXPECT_FALSE(xml.mid(tracao, fimTracao - tracao).contains("<prop>"));
    EXPECT_EQ(ocorrencias(xml, "<veicReboque>"), 2);
    EXPECT_EQ(ocorrencias(xml, "<prop>"), 2);
    EXPECT_TRUE(xml.contains("<cInt>002</cInt>"));
    EXPECT_TRUE(xml.contains("<cInt>003</cInt>"));
    EXPECT_TRUE(xml.contains("<condutor><xNome>JOAO DA SILVA</xNome><CPF>52998224725</CPF></condutor>"));
    // Insurers: layout codes 1 and 2, the second with three endorsements; the contracting party.
    EXPECT_EQ(ocorrencias(xml, "<seg>"), 2);
    EXPECT_TRUE(xml.contains("<respSeg>1</respSeg>"));
    EXPECT_TRUE(xml.contains("<respSeg>2</respSeg>"));
    EXPECT_EQ(ocorrencias(xml, "<nAver>"), 3);
    EXPECT_TRUE(xml.contains("<infContratante><CNPJ>11222333000181</CNPJ></infContratante>"));
    EXPECT_TRUE(xml.contains("<qCTe>4</qCTe>"));
    EXPECT_TRUE(xml.contains("<cEAN>7891234567895</cEAN>"));
    EXPECT_TRUE(xml.contains("<infCpl>CARGA PALETIZADA</infCpl>"));
    // Each distinct consignee may download it (two share a CNPJ), by its digits.
    EXPECT_EQ(ocorrencias(xml, "<autXML>"), 3);
    EXPECT_TRUE(xml.contains("<autXML><CNPJ>45997418000153</CNPJ></autXML>"));
    EXPECT_TRUE(xml.contains("<infPercurso><UFPer>PR</UFPer></infPercurso>"));
}

TEST_F(EditorMDFeTeste, ManifestoDeNFeSemSeguroComProprietario)
{
    if (!juizesCTePresentes())
        QUOREL_JUIZ_AUSENTE() << "xmllint ou xmlsec1 ausente";
    EditorMDFe e(dados, dialogos);
    preencher(e, "NFE");
    e.novaSeguradora({{"NOME", "SEGURADORA UM SA"}, {"CNPJ", "33.164.021/0001-00"}, {"APOLICE", "AP-1"}});
    e.definir("CNPJ_RESPONSAVEL", QStringLiteral("11.222.333/0001-81"));
    ASSERT_TRUE(e.gravar());
    sql("UPDATE VENDAS_PARAMETROS SET AMBIENTE = 0 WHERE EMPRESA = 1");
    TDmMDFe dm(dados);
    const QString xml = construir(e, dm);
    EXPECT_EQ(validarMDFe(xml), QString()) << xml.toStdString();
    EXPECT_EQ(verificarAssinaturaMDFe(xml), QString());
    EXPECT_TRUE(xml.contains("<tpAmb>1</tpAmb>"));
    EXPECT_TRUE(xml.contains("<tpEmit>2</tpEmit>"));
    EXPECT_EQ(ocorrencias(xml, "<seg>"), 0);
    EXPECT_EQ(ocorrencias(xml, "<infContratante>"), 0);
    EXPECT_EQ(ocorrencias(xml, "<infNFe>"), 1);
    EXPECT_TRUE(xml.contains("<qNFe>1</qNFe>"));
    // Carried for others: the tractor's owner is the carrier, with the tractor's RNTRC.
    const qsizetype tracao = xml.indexOf("<veicTracao>"), fimTracao = xml.indexOf("</veicTracao>");
    const QString t = xml.mid(tracao, fimTracao - tracao);
    EXPECT_TRUE(t.contains("<prop><CPF>52998224725</CPF><RNTRC>12345678</RNTRC><xNome>JOSE MOTORISTA</xNome>")) << t.toStdString();
    EXPECT_TRUE(t.contains("<tpProp>2</tpProp>"));
}

// Bad input is named, with its row or field, before anything is stored or sent.
TEST_F(EditorMDFeTeste, EntradaRuimNomeadaAntesDeGravarOuEnviar)
{
    struct Caso {
        std::function<void(EditorMDFe&)> estragar;
        const char* trecho;
        const char* consertar;
    } casos[] = {
        {[](EditorMDFe& e) { e.definir("PLACA", QStringLiteral("ZZZ9Z99")); }, "Veículo não foi encontrado!", nullptr},
        {[](EditorMDFe& e) { e.definir("FK_MOTORISTA", 77); }, "Motorista não foi encontrado!", nullptr},
        {[this](EditorMDFe&) { sql("UPDATE VEICULOS_REBOQUE SET RNTC = NULL WHERE CODIGO = 1"); }, "O reboque REB1A22 não tem RNTRC",
         "UPDATE VEICULOS_REBOQUE SET RNTC = '12345670' WHERE CODIGO = 1"},
        {[this](EditorMDFe&) { sql("UPDATE CTE_DESTINATARIO SET ID_CIDADE = NULL WHERE CODIGO = 1"); }, "O item Nº 4471",
         "UPDATE CTE_DESTINATARIO SET ID_CIDADE = 4106902 WHERE CODIGO = 1"},
        {[this](EditorMDFe&) { sql("UPDATE EMPRESA SET CEP = '01A01000' WHERE CODIGO = 1"); }, "O CEP da empresa (\"01A01000\")",
         "UPDATE EMPRESA SET CEP = '01001000' WHERE CODIGO = 1"},
    };
    TDmMDFe dm(dados);
    for (const Caso& k : casos) {
        EditorMDFe e(dados, dialogos);
        preencher(e);
        k.estragar(e);
        ASSERT_TRUE(e.postar());
        AutoridadeMDFeFalsa autoridade;
        EXPECT_FALSE(e.transmitir(dm, autoridade));
        EXPECT_TRUE(ultima().contains(QString::fromUtf8(k.trecho))) << ultima().toStdString();
        EXPECT_TRUE(autoridade.chamadas.isEmpty());
        EXPECT_TRUE(coluna("CHAVE", e.codigo()).isNull());
        EXPECT_TRUE(coluna("XML", e.codigo()).isNull());
        EXPECT_EQ(coluna("SITUACAO", e.codigo()).toString().trimmed(), "A");
        dm.VORaMDFe.Manifestos().Clear();
        EXPECT_THROW(e.GerarMDFE(dm.VORaMDFe), Erro);
        if (k.consertar)
            sql(k.consertar);
    }
}

TEST_F(EditorMDFeTeste, TransmissaoComAutoridadeFalsa)
{
    TDmMDFe dm(dados);
    EditorMDFe e(dados, dialogos);
    preencher(e);
    ASSERT_TRUE(e.gravar());
    AutoridadeMDFeFalsa autoridade;
    // 686: the reason on a second line after "Motivo:"; the row keeps 'A' with the key stored
    // before the sending, and a refusal proves the authority holds nothing: the signed document is
    // dropped, so the manifest may be changed and the next F3 builds it anew, without a consult.
    autoridade.cStatRetorno = 686;
    autoridade.motivo = QStringLiteral("Rejeição: MDF-e não encerrado há mais de 30 dias");
    EXPECT_FALSE(e.transmitir(dm, autoridade));
    EXPECT_EQ(ultima(), "ERRO:Rejeição: 686\nMotivo:Rejeição: MDF-e não encerrado há mais de 30 dias");
    EXPECT_TRUE(e.podeTransmitir());
    EXPECT_EQ(coluna("SITUACAO", e.codigo()).toString().trimmed(), "A");
    const QString chave = coluna("CHAVE", e.codigo()).toString();
    EXPECT_EQ(chave.size(), 44);
    EXPECT_TRUE(coluna("XML", e.codigo()).toString().isEmpty());
    // Another refusal: no "Motivo:" line.
    autoridade.cStatRetorno = 611;
    EXPECT_FALSE(e.transmitir(dm, autoridade));
    EXPECT_EQ(ultima(), "ERRO:Rejeição: 611");
    EXPECT_EQ(autoridade.chamadas, (QStringList {"enviar", "enviar"}));
    // Authorised: 'T' with protocol, XML and date; a second F3 does nothing.
    autoridade.cStatRetorno = 100;
    autoridade.chamadas.clear();
    ASSERT_TRUE(e.transmitir(dm, autoridade));
    EXPECT_EQ(ultima(), " MDFe transmitido com sucesso!");
    EXPECT_EQ(coluna("SITUACAO", e.codigo()).toString().trimmed(), "T");
    EXPECT_EQ(coluna("PROTOCOLO", e.codigo()).toString(), "935260000000001");
    EXPECT_EQ(coluna("DATA_EMISSAO", e.codigo()).toDate(), QDate::currentDate());
    EXPECT_FALSE(e.podeGravar());
    EXPECT_TRUE(e.podeImprimir());
    autoridade.cStatConsulta = 100;
    EXPECT_FALSE(e.transmitir(dm, autoridade));
    EXPECT_EQ(coluna("SITUACAO", e.codigo()).toString().trimmed(), "T");
    EXPECT_EQ(autoridade.chamadas, QStringList {"enviar"});
}

// A stored key the consult answers authorised is recorded 'T' with its protocol, nothing sent.
TEST_F(EditorMDFeTeste, ChaveGuardadaJaAutorizadaViraTransmitida)
{
    TDmMDFe dm(dados);
    EditorMDFe e(dados, dialogos);
    preencher(e);
    ASSERT_TRUE(e.gravar());
    AutoridadeMDFeFalsa autoridade;
    autoridade.quedaAposEnvio = true;
    EXPECT_FALSE(e.transmitir(dm, autoridade));
    const QString chave = coluna("CHAVE", e.codigo()).toString();
    autoridade.chamadas.clear();
    autoridade.cStatConsulta = 100;
    EditorMDFe outra(dados, dialogos);
    outra.abrir(e.codigo());
    ASSERT_TRUE(outra.transmitir(dm, autoridade));
    EXPECT_EQ(ultima(), "MDFe já transmitido!");
    EXPECT_EQ(autoridade.chamadas, QStringList {"consultar"});
    EXPECT_EQ(coluna("SITUACAO", e.codigo()).toString().trimmed(), "T");
    EXPECT_EQ(coluna("PROTOCOLO", e.codigo()).toString(), "935260000000099");
    EXPECT_EQ(coluna("CHAVE", e.codigo()).toString(), chave);
}
