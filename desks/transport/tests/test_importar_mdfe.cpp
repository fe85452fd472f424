// The CT-e and NF-e into MDF-e import on a real database: documents of this program by number
// (a CT-e only once authorised), the NF-e and CT-e XML fixtures read through the engines, the
// consignee found by its punctuated document or registered, the header and the recounted totals;
// each import one transaction, and the refusals that leave nothing written.
#include "mesa_mdfe.h"

#include "app/data/dados.h"
#include "base/dinheiro.h"
#include "base/errors.h"
#include "desks/transport/importar_mdfe.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace quorel;
using namespace quorel::teste;

namespace {

// Seeds a database, runs imports into manifest 50 and checks what they left in its tables. The
// helpers write customers, notes and CT-es; a test then calls importarDoBanco or importarArquivo
// on the importer bound in SetUp. Success or refusal comes back as a bool, and the text shown to
// the user is read from dialogos. The outcome is judged by reading the rows afresh through
// cabecalho, linha and contar. Imports accumulate within a test, so later counts and totals depend
// on the earlier steps and their order.
class ImportarMDFeTeste : public MesaMDFe {
public:
    // The base set-up must run first, since it prepares the database that manifesto writes to. Row
    // 50 is created with status "A" because the importer refuses a manifest that is not open.
    void SetUp() override
    {
        MesaMDFe::SetUp();
        manifesto(50, 7, "A");
        imp = std::make_unique<mdfe::ImportarMDFe>(dados, dialogos);
        imp->setManifesto(50);
    }
    // The document is stored exactly as passed, punctuation included, and the consignee lookups of
    // the tests compare that same text. codmun is a QVariant so that a test can leave the city
    // code null.
    void cliente(int codigo, const char* razao, const char* cnpj, const QVariant& codmun, const char* uf)
    {
        sql("INSERT INTO PESSOA (CODIGO, RAZAO, FANTASIA, CNPJ, EMPRESA, CLI, ATIVO, TIPO, ENDERECO, NUMERO, BAIRRO, CODMUN, MUNICIPIO, CEP, UF) "
            "VALUES (?, ?, ?, ?, 1, 'S', 'S', 'JURÍDICA', 'RUA C', '5', 'CENTRO', ?, 'CIDADE', '80000000', ?)",
            {codigo, QString::fromLatin1(razao), QString::fromLatin1(razao), QString::fromLatin1(cnpj), codmun, QString::fromLatin1(uf)});
    }
    // The key is a 25-digit prefix plus the number padded with zeros to 19 digits, 44 in total;
    // number 11 ends in seventeen zeros and "11". No check digit is computed. The carrier is fixed
    // at 1, which the header is later expected to take over.
    void nota(int codigo, int numero, int cliente, const char* total, const char* peso, int empresa = 1)
    {
        sql("INSERT INTO NFE_MASTER (CODIGO, NUMERO, FKEMPRESA, CHAVE, ID_CLIENTE, ID_TRANSPORTADOR, TOTAL, PESOL) VALUES (?, ?, ?, ?, ?, 1, ?, ?)",
            {codigo, numero, empresa, QStringLiteral("3526120615725000011655001%1").arg(numero, 19, 10, QChar(u'0')), cliente,
             QString::fromLatin1(total), QString::fromLatin1(peso)});
    }
    // VALOR_CARGA is 25000.00 while TOTAL is 0, so a header that summed the wrong column would
    // show up at once. The consignee is the existing row 1, and the key is built as in nota, with
    // 57 in place of 55.
    void cte(int codigo, int numero, const char* situacao)
    {
        sql("INSERT INTO CTE_MASTER (CODIGO, NUMERO, SERIE, MODELO, FKEMPRESA, SITUACAO, CHAVE, FKTRANSPORTADOR, UFINI, CODMUNINI, UFFIM, "
            "CODMUNFIM, FK_DESTINATARIO, VALOR_CARGA, QTD, DATA, TOTAL) VALUES (?, ?, 1, 57, 1, ?, ?, 1, 'SP', 3550308, 'PR', 4106902, 1, "
            "'25000.00', '1200.000', CURRENT_DATE, 0)",
            {codigo, numero, QString::fromLatin1(situacao), QStringLiteral("3526120615725000011657001%1").arg(numero, 19, 10, QChar(u'0'))});
    }
    QVariantMap cabecalho() { return linha("SELECT * FROM MDFE_MASTER WHERE CODIGO = 50"); }
    QVariantMap linha(const char* s, const QVariantList& p = {})
    {
        return transporte::lerLinha(dados.Conexao, QString::fromLatin1(s), p);
    }
    QString fixture(const char* nome) { return pastaCompartilhada() + QStringLiteral("/fixtures/xml/") + QString::fromLatin1(nome); }
    std::unique_ptr<mdfe::ImportarMDFe> imp;
};

// Addressed to a person's CPF, so it exercises the "FÍSICA" branch; it also serves as the wrong
// kind of file for a CT-e import.
const char* const kNFeCpf = "nfe/35180834128745000152550010000474281920007498-nfe.xml";
const char* const kCTe = "cte/43120178408960000182570010000000041000000047-cte.xml";

} // namespace

// The two notes go to different states, so the header can show both the sums and which destination
// wins.
TEST_F(ImportarMDFeTeste, NotasDoBancoSomamEOUltimoDestinoVale)
{
    cliente(10, "MERCADO PARANA LTDA", "45.997.418/0001-53", 4106902, "PR");
    cliente(11, "ATACADO CATARINA SA", "83.261.420/0001-82", 4202404, "SC");
    nota(100, 10, 10, "1500.50", "120.250");
    nota(101, 11, 11, "999.99", "30.005");
    nota(102, 12, 11, "5.00", "1.000", 2); // another company's number 12

    ASSERT_TRUE(imp->importarDoBanco("NFE", 1, "10"));
    ASSERT_TRUE(imp->importarDoBanco("NFE", 1, "11"));
    QVariantMap m = cabecalho();
    // QTD_CTE counts NF-e items as well. The value is 1500.50 + 999.99 = 2500.49 and the weight
    // 120.250 + 30.005 = 150.255, compared as decimal text so that no rounding slips through.
    EXPECT_EQ(m.value("QTD_CTE").toInt(), 2);
    EXPECT_EQ(dinheiroDe(m.value("VALOR_CARGA")).toString(2), "2500.49");
    EXPECT_EQ(dinheiroDe(m.value("QTD_CARGA")).toString(3), "150.255");
    EXPECT_EQ(m.value("UNIDADE_CARGA").toString(), "1");
    EXPECT_EQ(m.value("TIPO_MDFE").toString(), "NFE");
    EXPECT_EQ(m.value("UF_INICIO").toString(), "SP");
    EXPECT_EQ(m.value("ID_ORIGEM").toInt(), 3550308);
    // Note 11 was imported last, so its customer's state and city replace those of note 10.
    EXPECT_EQ(m.value("UF_FIM").toString(), "SC");
    EXPECT_EQ(m.value("ID_DESTINO").toInt(), 4202404);
    EXPECT_EQ(m.value("FK_TRANSPORTADOR").toInt(), 1);
    // Each customer became a consignee with the document as stored.
    const QVariantMap d = linha("SELECT * FROM CTE_DESTINATARIO WHERE CNPJ = '83.261.420/0001-82'");
    EXPECT_EQ(d.value("NOME").toString(), "ATACADO CATARINA SA");
    EXPECT_EQ(d.value("PESSOA").toString(), "JURÍDICA");
    EXPECT_EQ(d.value("FK_EMPRESA").toInt(), 1);
    const QVariantMap item = linha("SELECT * FROM MDFE_DETALHE WHERE FK_MDFE_MASTER = 50 AND NUMERO = 11");
    EXPECT_EQ(item.value("CHAVE").toString().size(), 44);
    EXPECT_EQ(item.value("FK_DESTINATARIO"), d.value("CODIGO"));
    EXPECT_EQ(dinheiroDe(item.value("PESO")).toString(3), "30.005");

    // The same NF-e again is listed and counted again; its consignee is not registered twice.
    ASSERT_TRUE(imp->importarDoBanco("NFE", 1, "10"));
    EXPECT_EQ(cabecalho().value("QTD_CTE").toInt(), 3);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CTE_DESTINATARIO WHERE CNPJ = '45.997.418/0001-53'"), 1);
    // The repeated note 10 is now the latest import, so the destination goes back from SC to PR.
    EXPECT_EQ(cabecalho().value("UF_FIM").toString(), "PR");

    // Not found: the Part's message, nothing written; the company chosen decides.
    for (const char* n : {"12", "999", "", "12a"}) {
        dialogos.registros.clear();
        EXPECT_FALSE(imp->importarDoBanco("NFE", 1, QString::fromLatin1(n))) << n;
        EXPECT_EQ(ultimaCTe(dialogos), "Nota não foi encontrada!") << n;
    }
    EXPECT_TRUE(imp->importarDoBanco("NFE", 2, "12"));
    // Four rows: notes 10 and 11, note 10 again, and company 2's note 12. The count also proves
    // that the four refused numbers added nothing.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM MDFE_DETALHE WHERE FK_MDFE_MASTER = 50"), 4);
}

TEST_F(ImportarMDFeTeste, CTeSoAutorizadoEClienteSemMunicipioNaoGravaNada)
{
    cte(200, 300, "A");
    cte(201, 301, "T");
    EXPECT_FALSE(imp->importarDoBanco("CTE", 1, "300"));
    EXPECT_EQ(ultimaCTe(dialogos), "CTe não foi encontrada ou não foi transmitido!");
    EXPECT_EQ(contar("SELECT COUNT(*) FROM MDFE_DETALHE"), 0);
    // The type is still null, so the refused CT-e did not touch the header either.
    EXPECT_TRUE(cabecalho().value("TIPO_MDFE").isNull());

    ASSERT_TRUE(imp->importarDoBanco("CTE", 1, "301"));
    const QVariantMap m = cabecalho();
    EXPECT_EQ(m.value("TIPO_MDFE").toString(), "CTE");
    EXPECT_EQ(m.value("CARGA_PROPRIA").toString(), "S");
    EXPECT_EQ(m.value("UF_FIM").toString(), "PR");
    EXPECT_EQ(m.value("ID_DESTINO").toInt(), 4106902);
    EXPECT_EQ(m.value("QTD_CTE").toInt(), 1);
    // The header takes the cargo value of the CT-e, not its TOTAL, which cte() writes as 0.
    EXPECT_EQ(dinheiroDe(m.value("VALOR_CARGA")).toString(2), "25000.00");
    EXPECT_EQ(dinheiroDe(m.value("QTD_CARGA")).toString(3), "1200.000");
    EXPECT_EQ(linha("SELECT FK_DESTINATARIO FROM MDFE_DETALHE WHERE NUMERO = 301").value("FK_DESTINATARIO").toInt(), 1);

    // A customer without a city code: refused by name, nothing of the import written.
    cliente(12, "SEM CIDADE ME", "12.345.678/0001-95", QVariant(), "SP");
    nota(103, 13, 12, "10.00", "1.000");
    // The whole header row is kept, so a change in any column during the refused import fails the
    // comparison below.
    const QVariantMap antes = cabecalho();
    EXPECT_FALSE(imp->importarDoBanco("NFE", 1, "13"));
    EXPECT_EQ(ultimaCTe(dialogos), "O cliente 12 - SEM CIDADE ME não tem o código do município cadastrado!");
    EXPECT_EQ(cabecalho(), antes);
    // The one item left is CT-e 301 from the earlier step.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM MDFE_DETALHE"), 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CTE_DESTINATARIO WHERE CNPJ = '12.345.678/0001-95'"), 0);

    // A manifest that is no longer open takes nothing.
    sql("UPDATE MDFE_MASTER SET SITUACAO = 'T' WHERE CODIGO = 50");
    // CT-e 301 was accepted earlier in this test, so only the manifest's new status can explain
    // this refusal.
    EXPECT_FALSE(imp->importarDoBanco("CTE", 1, "301"));
    EXPECT_EQ(ultimaCTe(dialogos), "Só é possível importar documentos em um MDFe aberto!");
    EXPECT_EQ(contar("SELECT COUNT(*) FROM MDFE_DETALHE"), 1);
}

TEST_F(ImportarMDFeTeste, ArquivosPelosMotoresComConsignatarioPontuado)
{
    // NF-e to a CPF: a "FÍSICA" consignee in punctuated form, the first volume's net weight.
    ASSERT_TRUE(imp->importarArquivo("NFE", fixture(kNFeCpf)));
    // The CNPJ column also holds a CPF, punctuated as 681.615.256-50, while the CEP is kept as
    // bare digits.
    QVariantMap d = linha("SELECT * FROM CTE_DESTINATARIO WHERE CNPJ = '681.615.256-50'");
    ASSERT_FALSE(d.isEmpty());
    EXPECT_EQ(d.value("PESSOA").toString(), "FÍSICA");
    EXPECT_EQ(d.value("ID_CIDADE").toInt(), 3106200);
    EXPECT_EQ(d.value("CEP").toString(), "30411123");
    EXPECT_EQ(d.value("FK_USUARIO").toInt(), 1);
    QVariantMap item = linha("SELECT * FROM MDFE_DETALHE WHERE NUMERO = 47428");
    EXPECT_EQ(item.value("CHAVE").toString(), "35180834128745000152550010000474281920007498");
    EXPECT_EQ(dinheiroDe(item.value("VALOR")).toString(2), "347.28");
    EXPECT_EQ(dinheiroDe(item.value("PESO")).toString(3), "6.970");
    QVariantMap m = cabecalho();
    EXPECT_EQ(m.value("UF_FIM").toString(), "MG");
    // A note read from a file leaves the carrier at 0, unlike the database notes, which bring
    // their own.
    EXPECT_EQ(m.value("FK_TRANSPORTADOR").toInt(), 0);

    // An NF-e without a volume weighs 0.
    ASSERT_TRUE(imp->importarArquivo("NFE", fixture("nfe/NFe35200159594315000157550010000000012062777161.xml")));
    EXPECT_EQ(dinheiroDe(linha("SELECT PESO FROM MDFE_DETALHE WHERE NUMERO = 1").value("PESO")).toString(3), "0.000");
    EXPECT_EQ(dinheiroDe(cabecalho().value("QTD_CARGA")).toString(3), "6.970");

    // CT-e to a CNPJ registered unformatted: not the same text, so a second consignee appears,
    // "JURÍDICA" and punctuated; the item carries no value or weight and the carrier is 0.
    sql("INSERT INTO CTE_DESTINATARIO (CODIGO, NOME, CNPJ, ID_CIDADE, UF, FK_EMPRESA) VALUES (90, 'HOBI', '81639791000104', 4128203, 'PR', 1)");
    ASSERT_TRUE(imp->importarArquivo("CTE", fixture(kCTe)));
    d = linha("SELECT * FROM CTE_DESTINATARIO WHERE CNPJ = '81.639.791/0001-04'");
    EXPECT_EQ(d.value("PESSOA").toString(), "JURÍDICA");
    EXPECT_EQ(d.value("NOME").toString(), "HOBI E CIA LTDA. - MATRIZ");
    item = linha("SELECT * FROM MDFE_DETALHE WHERE NUMERO = 4");
    EXPECT_EQ(item.value("CHAVE").toString(), "43120178408960000182570010000000041000000047");
    EXPECT_EQ(item.value("FK_DESTINATARIO"), d.value("CODIGO"));
    EXPECT_EQ(dinheiroDe(item.value("VALOR")).toString(2), "0.00");
    m = cabecalho();
    // The type follows the latest import: two NF-e came before, and this CT-e turns it to "CTE"
    // while the count still covers the three documents.
    EXPECT_EQ(m.value("TIPO_MDFE").toString(), "CTE");
    EXPECT_EQ(m.value("QTD_CTE").toInt(), 3);
    // The first NF-e gives 347.28, the second 14.00 and the CT-e 0.00, which makes 361.28.
    EXPECT_EQ(dinheiroDe(m.value("VALOR_CARGA")).toString(2), "361.28");
    EXPECT_EQ(m.value("UF_FIM").toString(), "PR");
    EXPECT_EQ(m.value("ID_DESTINO").toInt(), 4128203);
    // Registered with the punctuated text, the same consignee is found again.
    ASSERT_TRUE(imp->importarArquivo("CTE", fixture(kCTe)));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CTE_DESTINATARIO WHERE CNPJ = '81.639.791/0001-04'"), 1);
}

TEST_F(ImportarMDFeTeste, ArquivoAusenteOuQueNaoEDocumentoNaoGravaNada)
{
    const QString naoXml = pastas.filePath("nota.txt");
    QFile f(naoXml);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("isto nao e um XML de documento fiscal");
    // Closing writes the buffered text to disk, so the importer finds the content and not an empty
    // file.
    f.close();
    struct Caso {
        const char* tipo;
        QString caminho;
        const char* mensagem; // null: the engine raises
    };
    // A missing file has a different message for each kind, and an empty path counts as missing
    // for an NF-e. The last two cases are well-formed documents of the other kind.
    const QList<Caso> casos {{"CTE", pastas.filePath("falta.xml"), "Arquivo não encontrado!"},
                             {"NFE", pastas.filePath("falta.xml"), "Arquivo Inválido!"},
                             {"NFE", QString(), "Arquivo Inválido!"},
                             {"NFE", naoXml, nullptr},
                             {"CTE", naoXml, nullptr},
                             {"NFE", fixture(kCTe), nullptr},
                             {"CTE", fixture(kNFeCpf), nullptr}};
    for (const Caso& c : casos) {
        dialogos.registros.clear();
        QString erro;
        // Starting from true with an empty erro means that an import which neither raises nor
        // returns false is caught as a failure below.
        bool r = true;
        try {
            r = imp->importarArquivo(QString::fromLatin1(c.tipo), c.caminho);
        } catch (const Erro& e) {
            erro = e.mensagem();
        } catch (const std::exception& e) {
            erro = QString::fromUtf8(e.what());
        }
        const QString caso = QStringLiteral("%1 %2").arg(QString::fromLatin1(c.tipo), c.caminho);
        if (c.mensagem) {
            EXPECT_FALSE(r) << caso.toStdString();
            EXPECT_EQ(ultimaCTe(dialogos), QString::fromUtf8(c.mensagem)) << caso.toStdString();
        } else {
            // Either a raise or a false return is accepted here. A raise with an empty message
            // would fail, because r is then still true.
            EXPECT_FALSE(erro.isEmpty() && r) << caso.toStdString();
        }
    }
    EXPECT_EQ(contar("SELECT COUNT(*) FROM MDFE_DETALHE"), 0);
    // The single consignee is the one present before the imports, so no case registered another.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CTE_DESTINATARIO"), 1);
    EXPECT_TRUE(cabecalho().value("TIPO_MDFE").isNull());
}
