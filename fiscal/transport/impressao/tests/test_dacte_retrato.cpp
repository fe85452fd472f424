// The portrait DACTE: the two-column document list, the page plan and its rules, written as PDF
// and judged by pdftotext (captions, values in the Brazilian number format) and zbarimg (the
// key's Code 128 and the contingency key).
#include "dacte_teste.h"

#include "fiscal/impressao/dfe_report.h"
#include "fiscal/impressao/textos.h"
#include "fiscal/transport/impressao/dacte_retrato.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::cte;
using namespace dacte_teste;
using quorel::teste::codigosDoPdf;
using quorel::teste::textoDoPdf;

namespace {

struct Dacte : ::testing::Test {
    QTemporaryDir dir;
    RAVOrIViReport config;
    TOpcoesDACTe opcoes;

    relatorio::Documento gerar(const TCTe& c)
    {
        TfrmDACTeRLRetrato f(config, opcoes, c);
        return f.Gerar();
    }
    QString pdf(const TCTe& c, const QString& nome = QStringLiteral("dacte.pdf"))
    {
        // QUOREL_PASTA_PDF keeps the PDFs somewhere to be looked at.
        const QString pasta = qEnvironmentVariable("QUOREL_PASTA_PDF", dir.path());
        const QString arquivo = QDir(pasta).filePath(nome);
        TDFeReportFortes::SalvarPDF(gerar(c), arquivo, TfrmDACTeRLRetrato::InformacaoPDF(c));
        return arquivo;
    }
};

// pdftotext lays runs of blanks out as it measures them: compared with single blanks.
QString simples(QString t)
{
    static const QRegularExpression brancos(QStringLiteral("[ \\t]+"));
    return t.replace(brancos, QStringLiteral(" "));
}
bool contem(const QString& t, const char* s) { return simples(t).contains(simples(QString::fromUtf8(s))); }

void nfes(TCTe& c, int quantas)
{
    for (int i = 1; i <= quantas; ++i)
        c.infCTeNorm.infDoc.infNFe.New().chave = chaveValida(55, 1000 + i).replace(20, 2, QStringLiteral("55"));
}

} // namespace

TEST(DocumentosOriginarios, OrdemColunasETextos)
{
    TCTe c;
    c.rem.CNPJCPF = QStringLiteral("78408960000182");
    for (int i = 0; i < 3; ++i)
        c.infCTeNorm.infDoc.infNFe.New().chave = (QStringLiteral("43120178408960000182") + QStringLiteral("55001") + QString::number(100 + i).rightJustified(9, u'0') + QStringLiteral("1234567890"));
    TInfNFCollectionItem& nf = c.infCTeNorm.infDoc.infNF.New();
    nf.serie = QStringLiteral("1");
    nf.nDoc = QStringLiteral("253");
    const QList<TLinhaDocumentos> l = DocumentosOriginarios(c);
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(l[0].TIPO_1, u"NF");
    EXPECT_EQ(l[0].CNPJCPF_1, u"78.408.960/0001-82");
    EXPECT_EQ(l[0].DOCUMENTO_1, u"1-253");
    EXPECT_EQ(l[0].TIPO_2, u"NF-E 000000100");
    EXPECT_EQ(l[0].CNPJCPF_2, u"4312 0178 4089 6000 0182 5500 1000 0001 0012 3456 7890");
    EXPECT_EQ(l[1].TIPO_1, u"NF-E 000000101");
    EXPECT_EQ(l[1].TIPO_2, u"NF-E 000000102");
    const TTitulosDocumentos t = TitulosDocumentos(c);
    EXPECT_EQ(t.cnpjcpf, u"CHAVE DO DF-e");
    EXPECT_TRUE(t.serie.isEmpty());
    // A key is padded to 54 places, a CNPJ to 20, after a type padded to 33.
    EXPECT_EQ(TextoDocumento(l[0].TIPO_1, l[0].CNPJCPF_1, l[0].DOCUMENTO_1),
              QStringLiteral("NF").leftJustified(33) + QStringLiteral("78.408.960/0001-82").leftJustified(20) + u"1-253");
    EXPECT_EQ(TextoDocumento(l[0].TIPO_2, l[0].CNPJCPF_2, l[0].DOCUMENTO_2).size(), 33 + 54);
    EXPECT_TRUE(TextoDocumento(QString(), QStringLiteral("x"), QStringLiteral("y")).isEmpty());
}

TEST(DocumentosOriginarios, OutrosEAnteriores)
{
    struct Caso {
        TpcteTipoDocumento tp;
        const char* tipo;
        const char* documento;
    };
    const Caso casos[] = {
        { TpcteTipoDocumento::tdDeclaracao, "DECLAR", "N. Doc.: 77" },
        { TpcteTipoDocumento::tdDutoviario, "DUTO", "Dutoviário Doc.: 77" },
        { TpcteTipoDocumento::tdCFeSAT, "CF-e SAT ", "CF-e SAT.: 77" },
        { TpcteTipoDocumento::tdOutros, "Outros", "RECIBO DE ENTREGA DE MERC Doc.: 77" },
    };
    for (const Caso& k : casos) {
        TCTe c;
        c.rem.CNPJCPF = QStringLiteral("12345678909");
        TInfOutrosCollectionItem& o = c.infCTeNorm.infDoc.infOutros.New();
        o.tpDoc = k.tp;
        o.nDoc = QStringLiteral("77");
        o.descOutros = QStringLiteral("  RECIBO DE ENTREGA DE MERCADORIAS  ");
        const auto l = DocumentosOriginarios(c);
        ASSERT_EQ(l.size(), 1);
        EXPECT_EQ(l[0].TIPO_1, QString::fromUtf8(k.tipo));
        EXPECT_EQ(l[0].CNPJCPF_1, u"123.456.789-09");
        EXPECT_EQ(l[0].DOCUMENTO_1, QString::fromUtf8(k.documento));
        EXPECT_EQ(TitulosDocumentos(c).cnpjcpf, u"CNPJ/CPF EMITENTE");
    }
    // An NFC-e changes the case of its type with the column it lands in.
    TCTe c;
    for (int i = 0; i < 2; ++i) {
        TInfOutrosCollectionItem& o = c.infCTeNorm.infDoc.infOutros.New();
        o.tpDoc = TpcteTipoDocumento::tdNFCe;
        o.descOutros = QStringLiteral("35200112345678000190650010000004561123456789");
    }
    const auto l = DocumentosOriginarios(c);
    EXPECT_EQ(l[0].TIPO_1, u"NFC-e 000000456");
    EXPECT_EQ(l[0].TIPO_2, u"NFC-E 000000456");
    // Previous documents: paper first, then electronic, per issuer; type 13 has no text but keeps
    // its place.
    TCTe a;
    a.infCTe.versao = 3;
    TEmiDocAntCollectionItem& e = a.infCTeNorm.docAnt.emiDocAnt.New();
    e.CNPJCPF = QStringLiteral("78408960000182");
    TIdDocAntCollectionItem& id = e.idDocAnt.New();
    id.idDocAntEle.New().chCTe = QStringLiteral("43120178408960000182570010000000041000000047");
    TIdDocAntPapCollectionItem& p1 = id.idDocAntPap.New();
    p1.tpDoc = TpcteTipoDocumentoAnterior::daBL;
    TIdDocAntPapCollectionItem& p2 = id.idDocAntPap.New();
    p2.tpDoc = TpcteTipoDocumentoAnterior::daCTRC;
    p2.serie = QStringLiteral("U");
    p2.nDoc = QStringLiteral("9");
    const auto la = DocumentosOriginarios(a);
    ASSERT_EQ(la.size(), 2);
    EXPECT_TRUE(la[0].TIPO_1.isEmpty());
    EXPECT_EQ(la[0].TIPO_2, u"CTRC");
    EXPECT_EQ(la[0].DOCUMENTO_2, u"U-9");
    EXPECT_EQ(la[1].TIPO_1, u"CT-E");
    EXPECT_EQ(la[1].CNPJCPF_1, u"4312 0178 4089 6000 0182 5700 1000 0000 0410 0000 0047");
}

TEST_F(Dacte, FixturaAutorizadaLidaPeloPdftotextEPeloZbarimg)
{
    TCTe c = cteAutorizado();
    config.Usuario = QStringLiteral("MARIA");
    opcoes.ImprimirHoraSaida = true;
    const QString arquivo = pdf(c);
    const QString t = textoDoPdf(arquivo);
    SCOPED_TRACE(t.toStdString());
    for (const char* s : { "DACTE", "Documento Auxiliar do Conhecimento de Transporte Eletrônico", "MODAL", "RODOVIÁRIO", "MODELO",
                           "SÉRIE", "NÚMERO", "000.000.004", "FOLHA", "1/1", "DATA E HORA DE EMISSÃO", "06/01/2012",
                           "Chave de acesso", "4312 0178 4089 6000 0182 5700 1000 0000 0410 0000 0047",
                           "PROTOCOLO DE AUTORIZAÇÃO DE USO", "143120000012345   06/01/2012 17:30:01",
                           "Consulta de autenticidade no portal nacional do CT-e", "TIPO DO CT-E", "NORMAL",
                           "INDICADOR DO CT-E GLOBALIZADO", "CFOP - NATUREZA DA OPERAÇÃO", "6353 - SERV. TRANSPORTE",
                           "ORIGEM DA PRESTAÇÃO", "PORTO UNIAO - SC - 4213609", "REMETENTE", "DESTINATÁRIO", "EXPEDIDOR",
                           "RECEBEDOR", "TOMADOR DO SERVIÇO", "KERBER E CIA. LTDA.", "CNPJ: 78.408.960/0001-82",
                           "COMPONENTES DO VALOR DA PRESTAÇÃO DE SERVIÇO", "VALOR TOTAL DO SERVIÇO", "VALOR A RECEBER",
                           "INFORMAÇÕES RELATIVAS AO IMPOSTO", "SITUAÇÃO TRIBUTÁRIA", "DOCUMENTOS ORIGINÁRIOS", "OBSERVAÇÕES",
                           "NOTA FISCAL DE PRODUTOR RURAL N. 253-254-255", "DADOS ESPECÍFICOS DO MODAL RODOVIÁRIO",
                           "USO EXCLUSIVO DO EMISSOR DO CT-E", "RESERVADO AO FISCO", "DATA / HORA DA IMPRESSÃO:", "MARIA",
                           "DECLARO QUE RECEBI OS VOLUMES", "CHEGADA DATA/HORA", "__/__/__    __:__" })
        EXPECT_TRUE(contem(t, s)) << s;
    EXPECT_FALSE(t.contains(QStringLiteral("SEM VALOR FISCAL")));
    EXPECT_FALSE(t.contains(QStringLiteral("TOMADOR DO SERVIÇO REMETENTE"))); // 3.00 has no taker-role field
    const QStringList codigos = codigosDoPdf(arquivo);
    EXPECT_TRUE(codigos.contains(QStringLiteral("CODE-128:43120178408960000182570010000000041000000047"))) << codigos.join(u' ').toStdString();
}
