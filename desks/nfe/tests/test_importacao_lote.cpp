// Batch import of XML files on a real database: suppliers' NF-e into purchases, the company's
// own NFC-e and NF-e issued elsewhere into their tables. Real documents of the fixtures and
// documents written by the NF-e component, read back from the database and compared with the
// files.
#include "testsupport/fontes.h"
#include "desks/nfe/importacao_lote.h"
#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "desks/nfe/tests/ambiente_nfe.h"
#include "desks/nfe/tests/nfe_fornecedor_assinada.h"
#include "base/dinheiro.h"
#include "fiscal/core/tables/tabelas.h"
#include "fiscal/nfe/document/nfe.h"
#include "fiscal/nfe/document/nfew.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <functional>
#include <mutex>
#include <thread>

using namespace quorel;
using namespace quorel::issuing;
using namespace quorel::teste;

namespace {

// The trailing slash is part of the constant because callers append a bare file name to it.
const QString kFixtures = caminhoFonte(u"/fixtures/xml/nfe/");

// Gives an empty string when the file can't be opened, so a missing fixture shows up as a failed
// comparison in the test. The file is opened without text translation, so its line ends survive;
// the exact comparison with COMPRA.XML depends on that.
QString lerTexto(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The component's own reading of a fixture. The tests use it both as the starting point of new
// documents and as the expected side when database columns are compared.
TNFe lerNFe(const QString& caminho)
{
    TNFe n;
    n.SetXMLString(lerTexto(caminho));
    return n;
}

// Returns void because ASSERT_TRUE needs a void function. A failed open ends this helper, not the
// calling test, which goes on with the failure recorded. Truncate lets a test write the same name
// again without leaving the tail of a longer text.
void gravarTexto(const QString& caminho, const QString& texto)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(texto.toUtf8());
}

// A document of the fixtures written again by the NF-e component as model `modelo`, with the
// recipient's document `destinatario` (empty: a consumer not identified), number `numero`, inside
// an nfeProc with an authorisation protocol.
QString documentoEmitido(const char* fixture, int modelo, const QString& destinatario, int numero,
                         const std::function<void(TNFe&)>& ajuste = {})
{
    // The fixture supplies everything that isn't replaced below: issuer, items, taxes and totals.
    // Tests can therefore parse the result again and use its totals as expected values.
    TNFe n = lerNFe(kFixtures + QString::fromLatin1(fixture));
    n.Ide.modelo = modelo;
    n.Ide.nNF = numero;
    n.Dest.CNPJCPF = destinatario;
    // The NF-e layout gives a recipient one identifier: CNPJ, CPF or a foreign id. The fixture's
    // foreign id has to go so that it doesn't compete with the document set just above.
    n.Dest.idEstrangeiro.clear();
    // A recipient of this country (the fixture's may be abroad).
    if (n.Dest.EnderDest.cPais != 1058) {
        n.Dest.EnderDest.cPais = 1058;
        n.Dest.EnderDest.xPais = QStringLiteral("BRASIL");
        n.Dest.EnderDest.UF = QStringLiteral("SC");
        n.Dest.EnderDest.xMun = QStringLiteral("Criciúma");
        n.Dest.EnderDest.cMun = 4204608;
        n.Dest.EnderDest.xBairro = QStringLiteral("Próspera");
        // The postal code is kept as an integer, so its leading zero can't be written here:
        // 8801000 is the number behind 08801000, the eight digits NFCeEmitidaEmOutroSistema
        // expects in PESSOA.
        n.Dest.EnderDest.CEP = 8801000;
    }
    // Written as a bare document; the protocol is added below.
    n.procNFe = decltype(n.procNFe) {};
    // A consumer not identified must leave no trace of the fixture's recipient. This comes after
    // the address is made local, so the address filled in above is dropped again for an empty
    // document.
    if (destinatario.isEmpty()) {
        n.Dest.xNome.clear();
        n.Dest.IE.clear();
        n.Dest.EnderDest = {};
    }
    // The caller's adjustment runs last, after the defaults and before the writer, so it can
    // override any of them and still reach the XML. An omitted argument is an empty std::function,
    // which tests false and is skipped.
    if (ajuste)
        ajuste(n);
    TNFeW w(n);
    w.GerarXml();
    QString xml = w.Gerador.ArquivoFormatoXML;
    // An XML declaration is legal only at the very start of a document, and this text is about to
    // be nested in nfeProc. The +2 steps over the two characters of "?>" itself.
    if (xml.startsWith(QLatin1String("<?xml")))
        xml = xml.mid(xml.indexOf(QLatin1String("?>")) + 2);
    // Read after GerarXml, so the protocol is given the key found in the document once it has been
    // written. mid(3) drops the "NFe" prefix of the Id and leaves the 44 digits that chNFe
    // carries.
    const QString chave = n.infNFe.ID.mid(3);
    // Signed again, as its issuer signs what it writes: the fixture's signature no longer matches.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">")
        + assinarNFeDeTeste(xml)
        + QStringLiteral("<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>1</verAplic><chNFe>%1</chNFe>"
                         "<dhRecbto>2024-01-10T10:01:00-03:00</dhRecbto><nProt>135240000009999</nProt><cStat>100</cStat>"
                         "<xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe></nfeProc>")
              .arg(chave);
}

// Amounts are taken as text so that the file holds exactly the decimals the test names: "0.50"
// stays "0.50". The names are QString because they may carry accents, while the other texts are
// plain ASCII. "SEM GTIN" is the layout's text for an item without a bar code.
ItemXml itemXml(const QString& cProd, const QString& xProd, const char* qCom, const char* vUnCom, const char* vProd,
                const char* cEAN = "SEM GTIN")
{
    ItemXml i;
    i.cProd = cProd;
    i.xProd = xProd;
    i.qCom = QString::fromLatin1(qCom);
    i.vUnCom = QString::fromLatin1(vUnCom);
    i.vProd = QString::fromLatin1(vProd);
    i.cEAN = QString::fromLatin1(cEAN);
    return i;
}

// Builds a 44-digit key from a fixed prefix of 25 digits and n padded to 19, so different numbers
// give different keys. chaveNumero(11) ends in seventeen zeros and then 11. The CNPJ inside the
// prefix stays the same whatever issuer the test gives the document, and the last digit is the end
// of n, not a computed check digit.
QString chaveNumero(int n) { return QStringLiteral("3524011122233300018155001%1").arg(n, 19, 10, QLatin1Char('0')); }

// A test writes files into `pasta`, scripts the answers of the dialogs, runs an ImportacaoXml and
// then looks at three things: its counters and `erros`, the dialogs recorded in
// `dialogos.registros`, and the rows in the database.
class ImportacaoLote : public AmbienteNFe {
protected:
    void SetUp() override
    {
        // The base environment is prepared first, since the statements below need its database.
        // The UPDATE relies on company 1 being there: on a missing row it would change nothing and
        // raise no error. Tests later find some of these defaults, such as CFOP 5102 and CST 000,
        // in the products an import creates.
        AmbienteNFe::SetUp();
        sql("UPDATE EMPRESA SET CEP = '01001000', CFOP = '5102', CSOSN = '102', CST_ICMS = '000', CST_ENTRADA = '000', CST_SAIDA = '000', "
            "CST_IPI = '99', ALIQ_ICMS = 18, ALIQ_PIS = 1.65, ALIQ_COF = 7.6, ALIQ_IPI = 0 WHERE CODIGO = 1");
        // UPDATE OR INSERT works whether or not person 1 exists. The code must be 1: the NFC-e
        // test expects a sale to an unidentified consumer to point at this person.
        sql("UPDATE OR INSERT INTO PESSOA (CODIGO, RAZAO, CNPJ, EMPRESA, ATIVO, CLI) VALUES (1, 'CONSUMIDOR FINAL', '000.000.000-00', 1, 'S', 'S') "
            "MATCHING (CODIGO)");
        ASSERT_TRUE(pasta.isValid());
    }
    // Chooses the folder through "Importar Todos" (the file picker answers one of its files).
    void escolherPasta(ImportacaoXml& imp, const QString& arquivo)
    {
        // Both lists are replaced, not extended, so any answer scripted earlier is lost. A test
        // that needs further answers for processar() must set them after calling this helper. The
        // file given merely points to its folder, whose XML files are all listed.
        dialogos.confirmacoes = {true};
        dialogos.respostas = {pasta.filePath(arquivo)};
        ASSERT_TRUE(imp.importarTodos());
    }
    // Walks the record backwards to the latest entry of type "mensagem", passing over questions
    // and file pickers recorded after it. Gives an empty string when no message has been shown.
    QString ultimaMensagem() const
    {
        for (auto r = dialogos.registros.crbegin(); r != dialogos.registros.crend(); ++r)
            if (r->tipo == QLatin1String("mensagem"))
                return r->texto;
        return {};
    }
    void arquivo(const QString& nome, const QString& texto) { gravarTexto(pasta.filePath(nome), texto); }
    // A plain file copy, so the signature inside stays valid for the bytes it covers. QFile::copy
    // refuses to overwrite, so copying the same fixture twice in one test fails the assertion.
    void copiar(const char* fixture) { ASSERT_TRUE(QFile::copy(kFixtures + QString::fromLatin1(fixture), pasta.filePath(QString::fromLatin1(fixture)))); }
    // A fixture written under another name, its signature taken out.
    void copiarSemAssinatura(const char* fixture, const QString& nome)
    {
        QFile f(kFixtures + QString::fromLatin1(fixture));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QString texto = QString::fromUtf8(f.readAll());
        // The signature spans several lines, hence the option that lets the dot match line breaks.
        // The match starts at the first "<Signature", which is the outer element, and runs
        // greedily to the last closing tag, so SignedInfo, SignatureValue and KeyInfo go with it.
        texto.remove(QRegularExpression(QStringLiteral("<Signature.*</Signature>"), QRegularExpression::DotMatchesEverythingOption));
        arquivo(nome, texto);
    }
    // googletest builds a new fixture object for each test, so each one starts with an empty
    // folder of its own, removed with its contents when the object is destroyed.
    QTemporaryDir pasta;
};

} // namespace

// --- rules without the database ----------------------------------------------------------------

TEST(RegrasImportacaoXml, AcentosEDocumentos)
{
    // The table works letter by letter and gives capitals: a mapped accented letter turns into a
    // capital, while plain letters keep their case, hence "PAo". The cedilla is raised to Ç but
    // not removed, and è isn't in the table and passes unchanged. Stored names are therefore put
    // through toUpper() as well.
    EXPECT_EQ(RemoveAcentos(QStringLiteral("Pão de açúcar ÂNCORA ç Ç è ü")), QStringLiteral("PAo de aÇUcar ANCORA Ç Ç è U"));
    // All the mapped letters, lower case and then upper case: both halves give the same fourteen
    // letters.
    EXPECT_EQ(RemoveAcentos(QStringLiteral("àâêôûãõáéíóúçüÀÂÊÔÛÃÕÁÉÍÓÚÇÜ")), QStringLiteral("AAEOUAOAEIOUÇUAAEOUAOAEIOUÇU"));
    // The length of the digits decides: 11 take the CPF mask and "FÍSICA", 14 the CNPJ mask and
    // "JURÍDICA". Any other length, such as the four digits of "1234", comes back without
    // punctuation and counts as "JURÍDICA".
    struct Caso {
        const char* digitos;
        const char* numero;
        const char* tipo;
    } casos[] = {
        {"52998224725", "529.982.247-25", "FÍSICA"},
        {"11222333000181", "11.222.333/0001-81", "JURÍDICA"},
        {"1234", "1234", "JURÍDICA"},
    };
    // The type is decoded as UTF-8 because of its accented Í; read as Latin-1 it would turn into
    // two wrong characters and no comparison would match.
    for (const Caso& c : casos) {
        const DocumentoParte d = documentoComPontuacao(QString::fromLatin1(c.digitos));
        EXPECT_EQ(d.numero, QString::fromLatin1(c.numero));
        EXPECT_EQ(d.tipo, QString::fromUtf8(c.tipo));
    }
}

// The extension decides, whatever its case: .xml and .procxml are listed, while .txt and a name
// merely containing ".xml" are not. The files are created out of order and come back sorted by
// name, and other tests rely on that order to know which file is processed first.
TEST(RegrasImportacaoXml, ListaSoOsXmlDaPasta)
{
    QTemporaryDir d;
    for (const char* n : {"b.xml", "a.XML", "c.procxml", "nota.txt", "x.xml.bak"})
        gravarTexto(d.filePath(QString::fromLatin1(n)), QStringLiteral("<a/>"));
    // A folder whose name ends in .xml must not be taken for a document.
    QDir(d.path()).mkdir(QStringLiteral("sub.xml"));
    EXPECT_EQ(ListarArquivos(d.path()), (QStringList {QStringLiteral("a.XML"), QStringLiteral("b.xml"), QStringLiteral("c.procxml")}));
}

// --- choosing the files ------------------------------------------------------------------------

TEST_F(ImportacaoLote, EscolhaDosArquivos)
{
    // The contents are no NF-e at all: choosing files lists names and doesn't judge what is in
    // them.
    arquivo(QStringLiteral("1.xml"), QStringLiteral("<a/>"));
    arquivo(QStringLiteral("2.xml"), QStringLiteral("<a/>"));
    ImportacaoXml imp(dados, dialogos, TipoImportacaoXml::NFCe);
    // One file is picked, but the list must hold both files of its folder.
    escolherPasta(imp, QStringLiteral("2.xml"));
    EXPECT_EQ(imp.caminho, QDir(pasta.path()).absolutePath());
    EXPECT_EQ(imp.notas, (QStringList {QStringLiteral("1.xml"), QStringLiteral("2.xml")}));
    // Removal goes by position in the list, so index 0 takes out 1.xml and the remaining file
    // moves up.
    imp.removerNota(0);
    EXPECT_EQ(imp.notas, QStringList {QStringLiteral("2.xml")});

    // "Importar Individual" empties the list first; without a file, "Arquivo inválido!".
    dialogos.confirmacoes = {true};
    // No scripted answer stands for a file picker closed without a choice. The list stays empty
    // afterwards: the names held before the question aren't put back.
    dialogos.respostas = {};
    EXPECT_FALSE(imp.importarIndividual());
    EXPECT_TRUE(imp.notas.isEmpty());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Arquivo inválido!"));
    // The question is found by its position, third from the end of the record. A further dialog
    // added to the individual import would shift it and break this line even if the text were
    // right.
    EXPECT_EQ(dialogos.registros.at(dialogos.registros.size() - 3).texto, QStringLiteral("Tem certeza que Deseja Importar XML?"));
    dialogos.confirmacoes = {true};
    dialogos.respostas = {pasta.filePath(QStringLiteral("1.xml"))};
    EXPECT_TRUE(imp.importarIndividual());
    EXPECT_EQ(imp.notas, QStringList {QStringLiteral("1.xml")});

    // Answering No changes nothing; an empty list shows only the final message.
    dialogos.confirmacoes = {false};
    // Refused at the question, the import returns before touching the list, so the single name
    // chosen above is still there.
    EXPECT_FALSE(imp.importarTodos());
    EXPECT_EQ(imp.notas, QStringList {QStringLiteral("1.xml")});
    imp.notas.clear();
    // With no files, the three counters stay at zero and the closing message is the same as after
    // a successful run.
    const auto r = imp.processar();
    EXPECT_EQ(r.importados + r.ignorados + r.falhas, 0);
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("NFC-e Importado com sucesso!"));
}

// --- purchases ---------------------------------------------------------------------------------

// The real supplier documents: one purchase each with the file's totals and items, the supplier
// registered once with its punctuated CNPJ; a second run writes nothing.
TEST_F(ImportacaoLote, ComprasDosDocumentosReais)
{
    // The order matters below: index 0 is the signed document, and the other three go into the
    // folder without a signature, each needing one confirmation.
    const char* arquivos[] = {"2017protocoled.xml", "35180834128745000152550010000474281920007498-nfe.xml",
                              "42210775277525000178550030000266631762885493-procNFe.xml",
                              "NFe35200159594315000157550010000000012062777161.xml"};
    // The first carries its issuer's signature (pretty-printed after signing); the published
    // 35180834... sample was changed after it was signed (xmlsec1 refuses it too): as published it
    // is refused, and without its signature it comes in when the owner says so, as do the two
    // published without one.
    copiar(arquivos[0]);
    copiarSemAssinatura(arquivos[1], QString::fromLatin1(arquivos[1]));
    copiar(arquivos[2]);
    copiar(arquivos[3]);
    // The published sample as it stands, beside the copy without its signature. Both carry the
    // same key; the "zz" prefix puts this one last, after the other copy has been imported.
    ASSERT_TRUE(QFile::copy(kFixtures + QString::fromLatin1(arquivos[1]), pasta.filePath(QStringLiteral("zz-alterada.xml"))));
    arquivo(QStringLiteral("leia-me.txt"), QStringLiteral("nada"));
    ImportacaoXml imp(dados, dialogos, TipoImportacaoXml::Compra);
    escolherPasta(imp, QString::fromLatin1(arquivos[0]));
    // Four documents and the altered copy; the text file must not be listed.
    ASSERT_EQ(imp.notas.size(), 5);
    // One yes for each of the three unsigned files. The signed one asks nothing, and the altered
    // one is refused without a question.
    dialogos.confirmacoes = {true, true, true};
    const auto r = imp.processar();
    ASSERT_EQ(r.falhas, 1) << imp.erros.join(u'\n').toStdString();
    EXPECT_TRUE(imp.erros[0].startsWith(QStringLiteral("zz-alterada.xml|A assinatura digital desta NF-e não confere"))) << imp.erros[0].toStdString();
    EXPECT_EQ(r.importados, 4);
    EXPECT_TRUE(ultimaMensagem().startsWith(QStringLiteral("Importação Finalizada!\r\n\r\n4 compra(s) com entrada em ")))
        << ultimaMensagem().toStdString();

    // Every column read back and set beside the file's value: by the mask, 'n' an amount at four
    // decimals (how the document model keeps it), 'd' a date, anything else the text.
    auto ler = [](const QSqlQuery& q, const char* mascara) {
        // The mask has one letter for each selected column, in the order of the SELECT; a column
        // added to a query needs a letter at the same place. Text is trimmed because Firebird pads
        // CHAR columns with blanks.
        QStringList l;
        for (int i = 0; i < q.record().count(); ++i) {
            const QVariant v = q.value(i);
            l << (mascara[i] == 'n'       ? dinheiroDe(v).toString(4)
                      : mascara[i] == 'd' ? v.toDate().toString(Qt::ISODate)
                                          : v.toString().trimmed());
        }
        return l.join(u'|');
    };
    // Formats an expected amount the way `ler` formats an 'n' column, so that both sides can be
    // compared as one joined line of text.
    auto d4 = [](Currency v) { return v.toString(4); };
    for (const char* a : arquivos) {
        SCOPED_TRACE(a);
        // The expected values come from the untouched fixture, even for the document imported
        // without its signature: taking the signature out leaves the fiscal data as it was.
        const TNFe n = lerNFe(kFixtures + QString::fromLatin1(a));
        // A file with a protocol gives the key directly. A bare NF-e has it only in its Id, behind
        // the "NFe" prefix.
        const QString chave = n.procNFe.chNFe.isEmpty() ? n.infNFe.ID.mid(3) : n.procNFe.chNFe;
        QSqlQuery c = dados.Conexao.executar(
            QStringLiteral("SELECT c.ID, c.STATUS, c.NR_NOTA, c.SERIE, c.TOTAL, c.SUBTOTAL, c.TOTAL_ICM, c.BASE_PIS, c.TOTAL_PIS, p.CNPJ, "
                           "p.FORN, p.CLI, p.CEP, c.XML, c.GERA_CP, c.GERA_ES, p.UF FROM COMPRA c JOIN PESSOA p ON p.CODIGO = c.FORNECEDOR "
                           "WHERE c.CHAVE = ?"),
            {chave});
        ASSERT_TRUE(c.next());
        EXPECT_EQ(c.value(1).toString().trimmed(), QStringLiteral("F"));
        EXPECT_EQ(c.value(2).toString().trimmed(), QString::number(n.Ide.nNF));
        EXPECT_EQ(c.value(3).toString().trimmed(), QString::number(n.Ide.serie));
        EXPECT_EQ(dinheiroDe(c.value(4)), n.Total.ICMSTot.vNF);
        EXPECT_EQ(dinheiroDe(c.value(5)), n.Total.ICMSTot.vProd);
        EXPECT_EQ(dinheiroDe(c.value(6)), n.Total.ICMSTot.vICMS);
        // The document's ICMS totals have no base for PIS, IPI or COFINS, so the expected bases
        // are added up from the items. They are then rounded to two decimals with halves to the
        // even digit: a sum of 10.125 would be expected as 10.12.
        Currency basePis, baseIpi, baseCofins;
        for (int i = 0; i < n.Det.Count(); ++i) {
            basePis += n.Det[i].Imposto.PIS.vBC;
            baseIpi += n.Det[i].Imposto.IPI.vBC;
            baseCofins += n.Det[i].Imposto.COFINS.vBC;
        }
        // The base is the items' base, the amount the document's amount.
        EXPECT_EQ(dinheiroDe(c.value(7)), arredondar(basePis, 2, Arredondamento::MeioParaPar));
        EXPECT_EQ(dinheiroDe(c.value(8)), n.Total.ICMSTot.vPIS);
        const QString d = n.Emit.CNPJCPF;
        // The supplier is stored with punctuation although the XML has bare digits, so both sides
        // go through the same mask.
        EXPECT_EQ(c.value(9).toString().trimmed(), documentoComPontuacao(d).numero);
        EXPECT_EQ(c.value(10).toString().trimmed(), QStringLiteral("S"));
        EXPECT_EQ(c.value(11).toString().trimmed(), QStringLiteral("N"));
        // The integer from the XML is padded back to eight digits, which restores a leading zero.
        EXPECT_EQ(c.value(12).toString().trimmed(), QStringLiteral("%1").arg(n.Emit.EnderEmit.CEP, 8, 10, QLatin1Char('0')));
        // Compared with the file in the temporary folder, not with the fixture: the column must
        // hold the text that was imported, and for one document that is the copy without its
        // signature.
        EXPECT_EQ(c.value(13).toString(), lerTexto(pasta.filePath(QString::fromLatin1(a))));
        EXPECT_EQ(c.value(14).toString().trimmed() + c.value(15).toString().trimmed(), QStringLiteral("NN"));
        // An entry CFOP starts with 1 for a purchase inside the state and with 2 for one from
        // another state. With SP as the home state, a supplier there gives 1102 and one elsewhere
        // 2102, whatever CFOP the supplier wrote in the file.
        const QString cfop = c.value(16).toString().trimmed() == QLatin1String("SP") ? QStringLiteral("1102") : QStringLiteral("2102");
        const int id = c.value(0).toInt();

        // The rest of the header and the supplier as registered.
        const TICMSTot& t = n.Total.ICMSTot;
        // Rounds to two decimals but still prints four, to match `ler`: 10.125 gives "10.1200".
        // Used for percentages and for bases added up from the items; amounts copied straight from
        // the document go through d4.
        const auto dois = [&](Currency v) { return d4(arredondar(v, 2, Arredondamento::MeioParaPar)); };
        QSqlQuery h = dados.Conexao.executar(
            QStringLiteral("SELECT c.DTEMISSAO, c.DTENTRADA, c.MODELO, c.FRETE, c.SEGURO, c.DESPESAS, c.DESCONTO, c.BASE_ICM, c.BASE_ST, "
                           "c.TOTAL_ST, c.BASE_IPI, c.TOTAL_IPI, c.BASE_COF, c.TOTAL_COF, c.AJUSTA_PC, c.AJUSTA_PV, c.EHFISCAL, c.LEUXML, "
                           "p.RAZAO, p.FANTASIA, p.ENDERECO, p.NUMERO, p.BAIRRO, p.MUNICIPIO, p.CODMUN, p.IE, p.ISENTO, p.ATIVO, p.TIPO "
                           "FROM COMPRA c JOIN PESSOA p ON p.CODIGO = c.FORNECEDOR WHERE c.ID = ?"),
            {id});
        ASSERT_TRUE(h.next());
        const TenderEmit& e = n.Emit.EnderEmit;
        // The 29 letters follow the 29 columns: two dates, the model, eleven amounts and fifteen
        // texts. The entry date is the one of the import, not of the document. The town is
        // expected in capitals with its accents, while the name, trade name, street and district
        // lose theirs.
        EXPECT_EQ(ler(h, "ddtnnnnnnnnnnnttttttttttttttt"),
                  QStringList({n.Ide.dEmi.date().toString(Qt::ISODate), imp.dataEntrada.toString(Qt::ISODate), QStringLiteral("55"),
                               d4(t.vFrete), d4(t.vSeg), d4(t.vOutro), d4(t.vDesc), d4(t.vBC), d4(t.vBCST), d4(t.vST), dois(baseIpi),
                               d4(t.vIPI), dois(baseCofins), d4(t.vCOFINS), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("S"),
                               QStringLiteral("S"), RemoveAcentos(n.Emit.xNome).toUpper(), RemoveAcentos(n.Emit.xFant).toUpper(),
                               RemoveAcentos(e.xLgr).toUpper(), e.nro, RemoveAcentos(e.xBairro).toUpper(), e.xMun.toUpper(),
                               QString::number(e.cMun), n.Emit.IE, QStringLiteral("2"), QStringLiteral("S"),
                               documentoComPontuacao(d).tipo})
                      .join(u'|'));

        // Each item beside the file's: amounts, every tax and the ICMS situation.
        const bool simples = n.Emit.CRT == TpcnCRT::crtSimplesNacional;
        // Ordered by ITEM so that the rows can be walked side by side with the items of the file.
        QSqlQuery i = dados.Conexao.executar(
            QStringLiteral("SELECT ITEM, QTD, VL_UNITARIO, VL_ITEM, FRETE1, SEGURO, DESPESA, DESCONTO, CFOP, BLOQUEADO, CST_ICM, CSOSN, "
                           "BASE_ICMS, ALIQ_ICMS, VL_ICMS, BASE_ST, ALIQ_ST, VL_ST, CST_IPI, BASE_IPI, ALIQ_IPI, VL_IPI, CST_PIS, "
                           "BASE_PIS, ALIQ_PIS, VL_PIS, CST_COF, BASE_COF, ALIQ_COF, VL_COF, FK_PRODUTO_FORN FROM COMPRA_ITENS "
                           "WHERE FK_COMPRA = ? AND FK_PRODUTO > 0 ORDER BY ITEM"),
            {id});
        int k = 0;
        while (i.next()) {
            // Stops before an item beyond the end of the document is read, should the database
            // hold more rows than the file. The count after the loop catches the opposite case,
            // too few rows.
            ASSERT_LT(k, n.Det.Count());
            const TProd& pr = n.Det[k].Prod;
            const TImposto& im = n.Det[k].Imposto;
            const QString cst = CSTICMSToStr(im.ICMS.CST);
            // "041" is expected when the supplier is in the Simples Nacional, or when the file
            // says CST 00 but charges no ICMS. Otherwise it is the origin digit followed by the
            // CST: origin 0 and CST 20 give "020".
            const bool sem = simples || (cst == QLatin1String("00") && im.ICMS.vICMS.isZero());
            // An item without a CSOSN has a value of its own in the enumeration; it must be stored
            // as empty text, so it isn't passed to the conversion.
            const QString csosn = im.ICMS.CSOSN == TpcnCSOSNIcms::csosnVazio ? QString() : CSOSNIcmsToStr(im.ICMS.CSOSN);
            // One letter for each of the 31 columns. The unit price is a floating-point number in
            // the document model and is brought to Currency before printing. The last column keeps
            // the supplier's own product code, apart from the code of the product it was matched
            // with.
            EXPECT_EQ(ler(i, "tnnnnnnnttttnnnnnntnnntnnntnnnt"),
                      QStringList({QString::number(pr.nItem), d4(pr.qCom), d4(Currency::fromDouble(pr.vUnCom)), d4(pr.vProd), d4(pr.vFrete),
                                   d4(pr.vSeg), d4(pr.vOutro), d4(pr.vDesc), cfop, QStringLiteral("S"),
                                   sem ? QStringLiteral("041") : OrigToStr(im.ICMS.orig) + cst, csosn, d4(im.ICMS.vBC),
                                   dois(im.ICMS.pICMS), d4(im.ICMS.vICMS), d4(im.ICMS.vBCST), dois(im.ICMS.pICMSST), d4(im.ICMS.vICMSST),
                                   CSTIPIToStr(im.IPI.CST), d4(im.IPI.vBC), dois(im.IPI.pIPI), d4(im.IPI.vIPI), CSTPISToStr(im.PIS.CST),
                                   d4(im.PIS.vBC), dois(im.PIS.pPIS), d4(im.PIS.vPIS), CSTCOFINSToStr(im.COFINS.CST), d4(im.COFINS.vBC),
                                   dois(im.COFINS.pCOFINS), d4(im.COFINS.vCOFINS), pr.cProd})
                          .join(u'|'))
                << "item " << pr.nItem;
            ++k;
        }
        EXPECT_EQ(k, n.Det.Count());
    }
    // Counted after the first run, so that the second can be shown to add no person, product or
    // item.
    const qint64 pessoas = contar("SELECT COUNT(*) FROM PESSOA");
    const qint64 produtos = contar("SELECT COUNT(*) FROM PRODUTO");
    const qint64 itens = contar("SELECT COUNT(*) FROM COMPRA_ITENS");
    dialogos.confirmacoes = {true, true, true};
    const auto r2 = imp.processar();
    EXPECT_EQ(r2.importados, 0);
    // The four stored documents are recognised by their key and skipped. The altered copy shares a
    // key with one of them and still counts as a failure, so its signature is judged before the
    // key gets the chance to make it a duplicate.
    EXPECT_EQ(r2.ignorados, 4);
    EXPECT_EQ(r2.falhas, 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM COMPRA"), 4);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PESSOA"), pessoas);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PRODUTO"), produtos);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM COMPRA_ITENS"), itens);
    // Nothing moved stock nor created payables.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CPAGAR"), 0);
}

// The rules of the items: ICMS situation "041", the entry CFOP by the supplier's state, the
// product matching and the products created without accents.
// The purchases enter on the screen's entry date (today unless changed), not on their issue dates,
// so the month's purchase list and tax files count them; a supplier's NF-e addressed to someone
// else (a person's CPF) is refused, its line naming the addressee; the run says what it moved in
// stock, product by product (these purchases move none).
TEST_F(ImportacaoLote, EntradaNoDiaEscolhidoDestinatarioAlheioRecusadoEEstoqueDito)
{
    // Gives the company a CNPJ of its own, against which the addressee of each file is judged.
    sql("UPDATE EMPRESA SET CNPJ = '11444777000161' WHERE CODIGO = 1");
    NFeXml nossa;
    nossa.chave = chaveNumero(11);
    nossa.nNF = QStringLiteral("11");
    nossa.itens = {itemXml(QStringLiteral("P1"), QStringLiteral("PARAFUSO"), "10", "0.50", "5.00", "SEM GTIN")};
    arquivo(QStringLiteral("a.xml"), nfeFornecedorAssinada(nossa));
    // A copy that differs in key, number and recipient. It is signed like the first, so neither a
    // repeated key nor a bad signature can explain its refusal.
    NFeXml alheia = nossa;
    alheia.chave = chaveNumero(12);
    alheia.nNF = QStringLiteral("12");
    alheia.destDoc = QStringLiteral("52998224725");
    alheia.destNome = QStringLiteral("JOAO DA SILVA");
    arquivo(QStringLiteral("b.xml"), nfeFornecedorAssinada(alheia));

    ImportacaoXml imp(dados, dialogos, TipoImportacaoXml::Compra);
    EXPECT_EQ(imp.dataEntrada, QDate::currentDate());
    // Yesterday differs from both the default date and the issue date of the files, so the stored
    // value shows which of the three was used. It must be set before processar(), which takes the
    // date from this field.
    imp.dataEntrada = QDate::currentDate().addDays(-1);
    escolherPasta(imp, QStringLiteral("a.xml"));
    const auto r = imp.processar();
    EXPECT_EQ(r.importados, 1);
    ASSERT_EQ(imp.erros.size(), 1);
    // The whole line is compared: file name, bar, reason. The addressee's eleven digits appear
    // with the CPF label and mask.
    EXPECT_EQ(imp.erros[0], QStringLiteral("b.xml|NF-e destinada a JOAO DA SILVA (CPF 529.982.247-25), não a esta empresa: não importada."));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM COMPRA WHERE NR_NOTA = '12'"), 0);
    EXPECT_EQ(valor("SELECT DTENTRADA FROM COMPRA WHERE NR_NOTA = '11'").toDate(), QDate::currentDate().addDays(-1));
    EXPECT_EQ(valor("SELECT DTEMISSAO FROM COMPRA WHERE NR_NOTA = '11'").toDate(), QDate(2024, 1, 10));
    // What the run moved, read in its transaction: the new product's balance before and after.
    ASSERT_EQ(imp.estoqueMovido().size(), 1);
    // The product is listed even when its balance didn't change; the list says which products the
    // run touched, and before and after may be equal.
    const MovimentoEstoque& m = imp.estoqueMovido()[0];
    EXPECT_EQ(m.descricao, QStringLiteral("PARAFUSO"));
    // Read again from the table once the run is over, so the balance reported during the run must
    // be the one that was kept.
    EXPECT_EQ(dinheiroDe(valor("SELECT QTD_ATUAL FROM PRODUTO WHERE CODIGO = ?", {m.produto})), m.depois);
    // The expected text follows the balances. If none changed there is one general sentence;
    // otherwise the product's line gives its code, the difference, and the balances before and
    // after in brackets.
    EXPECT_EQ(resumoEstoque(imp.estoqueMovido()).join(u'|'),
              m.depois == m.antes ? QStringLiteral("Nenhuma quantidade entrou no estoque.")
                                  : QStringLiteral("%1 - PARAFUSO: +%2 (%3 → %4)")
                                        .arg(m.produto)
                                        .arg((m.depois - m.antes).toStringBR(3), m.antes.toStringBR(3), m.depois.toStringBR(3)));
    EXPECT_TRUE(ultimaMensagem().contains(QStringLiteral("1 compra(s) com entrada em ")
                                          + QDate::currentDate().addDays(-1).toString(QStringLiteral("dd/MM/yyyy"))))
        << ultimaMensagem().toStdString();
    EXPECT_TRUE(ultimaMensagem().contains(QStringLiteral("Estoque:"))) << ultimaMensagem().toStdString();
}

// A signed file edited afterwards is refused naming its signature; an unsigned one is imported
// only when the owner says so, file by file.
TEST_F(ImportacaoLote, AssinaturaConferidaArquivoAArquivo)
{
    sql("UPDATE EMPRESA SET CNPJ = '11444777000161' WHERE CODIGO = 1");
    NFeXml base;
    base.itens = {itemXml(QStringLiteral("P1"), QStringLiteral("PARAFUSO"), "10", "0.50", "5.00", "SEM GTIN")};
    // Numbers and keys start at 20, so nota(1) to nota(4) are documents 21 to 24. The queries at
    // the end of the test look for these numbers.
    const auto nota = [&](int n) {
        NFeXml x = base;
        x.chave = chaveNumero(20 + n);
        x.nNF = QString::number(20 + n);
        return x;
    };
    QString editada = nfeFornecedorAssinada(nota(1));
    // The price is changed in the text after signing, so the digest inside the signature no longer
    // matches the content. The XML stays well formed; the signature check is what has to notice.
    editada.replace(QStringLiteral("<vUnCom>0.50</vUnCom>"), QStringLiteral("<vUnCom>0.05</vUnCom>"));
    arquivo(QStringLiteral("a-editada.xml"), editada);
    arquivo(QStringLiteral("b-sem-assinatura.xml"), nfeFornecedorXml(nota(2)));
    arquivo(QStringLiteral("c-sem-assinatura.xml"), nfeFornecedorXml(nota(3)));
    arquivo(QStringLiteral("d-assinada.xml"), nfeFornecedorAssinada(nota(4)));

    ImportacaoXml imp(dados, dialogos, TipoImportacaoXml::Compra);
    escolherPasta(imp, QStringLiteral("a-editada.xml"));
    // Set after the folder is chosen, because escolherPasta replaces the list of answers. Files
    // are taken in name order: the yes goes to b and the no to c, while a and d use up no answer.
    dialogos.confirmacoes = {true, false};
    const auto r = imp.processar();
    // Files b and d: one unsigned but accepted, the other properly signed.
    EXPECT_EQ(r.importados, 2);
    ASSERT_EQ(imp.erros.size(), 2) << imp.erros.join(u'\n').toStdString();
    EXPECT_TRUE(imp.erros[0].startsWith(QStringLiteral("a-editada.xml|A assinatura digital desta NF-e não confere"))) << imp.erros[0].toStdString();
    EXPECT_EQ(imp.erros[1], QStringLiteral("c-sem-assinatura.xml|NF-e sem assinatura digital: não importada."));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM COMPRA WHERE NR_NOTA IN ('22', '24')"), 2);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM COMPRA WHERE NR_NOTA IN ('21', '23')"), 0);
}

// Two suppliers in one run. The second file repeats a description that the first has just turned
// into a new product, so the order a, b is part of the test.
TEST_F(ImportacaoLote, RegrasDosItensDaCompra)
{
    // The product that item P1 must find. It has a bar code while the item has none, and its name
    // is in capitals while the file's is in small letters.
    produto(10, "PARAFUSO", "7890000000010", "1.00");
    NFeXml a;
    a.chave = chaveNumero(1);
    a.nNF = QStringLiteral("1");
    a.itens = {
        itemXml(QStringLiteral("P1"), QStringLiteral("parafuso"), "10", "0.50", "5.00", "SEM GTIN"), // matches PARAFUSO by description whatever its bar code
        itemXml(QStringLiteral("P2"), QStringLiteral("Pão de açúcar"), "1", "3.00", "3.00", "SEM GTIN"), // a new product without accents
        itemXml(QStringLiteral("P3"), QStringLiteral("CANETA AZUL"), "1", "2.00", "2.00", "7899999999999"), // same description, other bar code: a new product
    };
    a.itens[1].cst = QStringLiteral("00"); // no ICMS amount: "041"
    a.itens[2].cst = QStringLiteral("20");
    // With an ICMS amount the item keeps its own situation: origin 0 and CST 20 give "020", in
    // contrast with the item above, which becomes "041".
    a.itens[2].vICMS = QStringLiteral("0.36");
    arquivo(QStringLiteral("a.xml"), nfeFornecedorAssinada(a));
    NFeXml b; // Simples Nacional, from another state
    b.chave = chaveNumero(2);
    b.nNF = QStringLiteral("2");
    b.cnpj = QStringLiteral("11444777000161");
    // The state alone turns the entry CFOP from 1102 into 2102; the tax regime on the next line is
    // what makes the item "041".
    b.uf = QStringLiteral("RJ");
    b.crt = 1;
    b.itens = {itemXml(QStringLiteral("X"), QStringLiteral("Pão de açúcar"), "2", "3.00", "6.00")};
    arquivo(QStringLiteral("b.xml"), nfeFornecedorAssinada(b));

    ImportacaoXml imp(dados, dialogos, TipoImportacaoXml::Compra);
    escolherPasta(imp, QStringLiteral("a.xml"));
    const auto r = imp.processar();
    ASSERT_EQ(r.falhas, 0) << imp.erros.join(u'\n').toStdString();

    // Joined to the product, so each line shows what the item was matched with or what was created
    // for it.
    QSqlQuery q = dados.Conexao.executar(QStringLiteral("SELECT c.NR_NOTA, i.ITEM, i.FK_PRODUTO, i.CST_ICM, i.CFOP, p.DESCRICAO, p.CODBARRA "
                                                        "FROM COMPRA c JOIN COMPRA_ITENS i ON i.FK_COMPRA = c.ID JOIN PRODUTO p ON "
                                                        "p.CODIGO = i.FK_PRODUTO ORDER BY c.NR_NOTA, i.ITEM"));
    QStringList linhas;
    QList<int> produtos;
    while (q.next()) {
        linhas << QStringList {q.value(0).toString().trimmed(), q.value(1).toString().trimmed(), q.value(3).toString().trimmed(), q.value(4).toString().trimmed(),
                               q.value(5).toString().trimmed(), q.value(6).toString().trimmed()}
                      .join(u'|');
        // New products get generated codes, so the codes are kept apart from the text lines and
        // compared with one another or with a known code, not with fixed values.
        produtos << q.value(2).toInt();
    }
    // The new product is stored as "PAO DE AÇUCAR": RemoveAcentos takes the tilde and the acute
    // accent but leaves the cedilla, and the rest is raised to capitals.
    EXPECT_EQ(linhas, (QStringList {QStringLiteral("1|1|041|1102|PARAFUSO|7890000000010"), QStringLiteral("1|2|041|1102|PAO DE AÇUCAR|SEM GTIN"), QStringLiteral("1|3|020|1102|CANETA AZUL|7899999999999"), QStringLiteral("2|1|041|2102|PAO DE AÇUCAR|SEM GTIN")}));
    ASSERT_EQ(produtos.size(), 4);
    EXPECT_EQ(produtos[0], 10);
    EXPECT_NE(produtos[2], 1);
    // The accented description never finds the product stored without accents.
    EXPECT_NE(produtos[1], produtos[3]);
    QSqlQuery p = dados.Conexao.executar(QStringLiteral("SELECT TIPO, ATIVO, EFISCAL, CFOP, CSTICMS, GRUPO, QTD_MIN, PR_VENDA, PR_CUSTO, UNIDADE "
                                                        "FROM PRODUTO WHERE CODIGO = ?"),
                                         {produtos[1]});
    ASSERT_TRUE(p.next());
    EXPECT_EQ(p.value(0).toString().trimmed(), QStringLiteral("00-MERCADORIA PARA REVENDA"));
    EXPECT_EQ(p.value(1).toString().trimmed() + p.value(2).toString().trimmed(), QStringLiteral("SS"));
    // The product takes the company's sale CFOP set in SetUp, not the entry CFOP 1102 written on
    // the purchase item; the CST 000 below likewise matches the company's default.
    EXPECT_EQ(p.value(3).toString().trimmed(), QStringLiteral("5102"));
    EXPECT_EQ(p.value(4).toString().trimmed(), QStringLiteral("000"));
    EXPECT_EQ(p.value(5).toInt(), 1);
    // Both the sale price and the cost start at the unit price of the file, 3.00.
    EXPECT_EQ(dinheiroDe(p.value(7)), V("3.00"));
    EXPECT_EQ(dinheiroDe(p.value(8)), V("3.00"));
    EXPECT_EQ(p.value(9).toString().trimmed(), QStringLiteral("CX"));
    // The suppliers: created with their punctuation and postal code of eight digits.
    EXPECT_EQ(valor("SELECT CEP FROM PESSOA WHERE CNPJ = '11.444.777/0001-61'").toString(), QStringLiteral("01001000"));
    // The supplier of a.xml, whose CNPJ the test left at the builder's default. Its fourteen
    // digits make it "JURÍDICA".
    EXPECT_EQ(valor("SELECT TIPO FROM PESSOA WHERE CNPJ = '12.345.678/0001-95'").toString(), QStringLiteral("JURÍDICA"));
}

// A file that fails leaves nothing (no purchase, person or product), is listed in "Erros" and the
// final message counts it; once the cause is gone the next run imports it whole.
TEST_F(ImportacaoLote, ArquivoComFalhaNaoDeixaNadaEVoltaInteiro)
{
    // The database itself refuses the second item of a purchase. By then the first item is already
    // in, so the test shows that the work done for the file is undone and not just that a bad file
    // is turned away. The exception's text is looked for in `erros` below.
    sql("CREATE EXCEPTION E_TESTE_ITEM 'item recusado pelo teste'");
    sql("CREATE TRIGGER T_TESTE_ITEM FOR COMPRA_ITENS BEFORE INSERT AS BEGIN IF (NEW.ITEM = 2) THEN EXCEPTION E_TESTE_ITEM; END");
    NFeXml a;
    a.chave = chaveNumero(5);
    // A supplier that no other file of this test uses, so finding no such person afterwards proves
    // that the failed file's registration was taken back.
    a.cnpj = QStringLiteral("11444777000161");
    a.itens = {itemXml(QStringLiteral("A"), QStringLiteral("PRIMEIRO NOVO"), "1", "1.00", "1.00"), itemXml(QStringLiteral("B"), QStringLiteral("SEGUNDO NOVO"), "1", "1.00", "1.00")};
    arquivo(QStringLiteral("falha.xml"), nfeFornecedorAssinada(a));
    arquivo(QStringLiteral("quebrado.xml"), QStringLiteral("<nfeProc><NFe>"));
    NFeXml b;
    b.chave = chaveNumero(6);
    b.nNF = QStringLiteral("6");
    // A single item, so the trigger, which fires on item 2, lets this file through.
    b.itens = {itemXml(QStringLiteral("C"), QStringLiteral("TERCEIRO NOVO"), "1", "1.00", "1.00")};
    arquivo(QStringLiteral("ok.xml"), nfeFornecedorAssinada(b));
    const qint64 pessoas = contar("SELECT COUNT(*) FROM PESSOA");
    const qint64 produtos = contar("SELECT COUNT(*) FROM PRODUTO");

    ImportacaoXml imp(dados, dialogos, TipoImportacaoXml::Compra);
    escolherPasta(imp, QStringLiteral("ok.xml"));
    // In name order ok.xml stands between the two bad files, so its import shows that a failure
    // doesn't stop the run or spoil the next file.
    const auto r = imp.processar();
    EXPECT_EQ(r.importados, 1);
    EXPECT_EQ(r.falhas, 2);
    ASSERT_EQ(imp.erros.size(), 2);
    EXPECT_TRUE(imp.erros[0].startsWith(QStringLiteral("falha.xml|"))) << imp.erros[0].toStdString();
    EXPECT_TRUE(imp.erros[0].contains(QStringLiteral("item recusado pelo teste")));
    EXPECT_TRUE(imp.erros[1].startsWith(QStringLiteral("quebrado.xml|")));
    EXPECT_TRUE(ultimaMensagem().startsWith(QStringLiteral("Importação Finalizada!")));
    EXPECT_TRUE(ultimaMensagem().contains(QStringLiteral("2 arquivo(s) não importado(s)")));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM COMPRA"), 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PESSOA"), pessoas + 1); // the supplier of ok.xml only
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PRODUTO"), produtos + 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PESSOA WHERE CNPJ = '11.444.777/0001-61'"), 0);

    sql("DROP TRIGGER T_TESTE_ITEM");
    // The list of files is still the one chosen earlier. With the trigger gone falha.xml is
    // imported, ok.xml is skipped as already stored, and quebrado.xml fails again because its text
    // is still broken.
    const auto r2 = imp.processar();
    EXPECT_EQ(r2.importados, 1);
    EXPECT_EQ(r2.ignorados, 1);
    EXPECT_EQ(r2.falhas, 1);
    // Both items must be there: the failed attempt left nothing behind that would make the second
    // run skip the document or part of it.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM COMPRA_ITENS i JOIN COMPRA c ON c.ID = i.FK_COMPRA WHERE c.CHAVE = ?", {chaveNumero(5)}), 2);
}

// The person each kind registers for its party (the issuer of a purchase, the recipient of the
// company's own documents), from a document written by the NF-e component with accents in every
// name: which columns lose their accents, the postal code with its leading zero, the flags.
TEST_F(ImportacaoLote, PessoaRegistradaPorCadaTipo)
{
    // What differs from kind to kind: the NFC-e keeps the accents of the district while the other
    // two drop them; a supplier gets "2" and no regime where a customer gets "0" and "SIMPLES".
    // The last field is CLI followed by FORN, so "NS" is a supplier and "SN" a customer.
    struct Caso {
        TipoImportacaoXml tipo;
        int modelo;
        const char* bairro; // the district as stored
        const char* isento;
        const char* regime;
        const char* cliFornecedor;
    } casos[] = {
        {TipoImportacaoXml::Compra, 55, "JARDIM TRES IRMAOS", "2", "", "NS"},
        {TipoImportacaoXml::NFCe, 65, "JARDIM TRÊS IRMÃOS", "0", "SIMPLES", "SN"},
        {TipoImportacaoXml::NFe, 55, "JARDIM TRES IRMAOS", "0", "SIMPLES", "SN"},
    };
    int numero = 400;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(membroImportacaoXml(caso.tipo).titulo.toStdString());
        const bool compra = caso.tipo == TipoImportacaoXml::Compra;
        const QString documento = QStringLiteral("11444777000161");
        // The person under test has the same CNPJ in all three cases but changes sides: issuer in
        // a purchase, recipient otherwise. For the purchase the recipient is therefore given
        // another CNPJ. The number grows with each case to keep the documents apart.
        QString xml = documentoEmitido("42210775277525000178550030000266631762885493-procNFe.xml", caso.modelo,
                                       compra ? QStringLiteral("11222333000181") : documento, ++numero, [&](TNFe& n) {
                                           // A reference to the address of whichever party is to
                                           // be registered, so the fields below are filled once
                                           // for both sides.
                                           TenderEmit& e = compra ? n.Emit.EnderEmit : n.Dest.EnderDest;
                                           if (compra) {
                                               n.Emit.CNPJCPF = documento;
                                               n.Emit.xNome = QStringLiteral("Comércio São João Ltda");
                                               n.Emit.xFant = QStringLiteral("Pão Doce");
                                           } else {
                                               n.Dest.xNome = QStringLiteral("Comércio São João Ltda");
                                           }
                                           e.xLgr = QStringLiteral("Rua Júlio Conceição");
                                           e.nro = QStringLiteral("12-A");
                                           e.xBairro = QStringLiteral("Jardim Três Irmãos");
                                           e.xMun = QStringLiteral("São José");
                                           e.cMun = 4216602;
                                           e.UF = QStringLiteral("SC");
                                           // Seven digits, expected in PESSOA as "01310100".
                                           e.CEP = 1310100;
                                           e.fone = QStringLiteral("4833334444");
                                       });
        // The component writes plain letters; another system's file keeps its accents.
        const struct {
            // Pairs of whole elements, tags included, so that a replacement can't touch the same
            // words elsewhere in the document.
            const char *semAcento, *comAcento;
        } acentos[] = {{"<xNome>Comercio Sao Joao Ltda</xNome>", "<xNome>Comércio São João Ltda</xNome>"},
                       {"<xFant>Pao Doce</xFant>", "<xFant>Pão Doce</xFant>"},
                       {"<xLgr>Rua Julio Conceicao</xLgr>", "<xLgr>Rua Júlio Conceição</xLgr>"},
                       {"<xBairro>Jardim Tres Irmaos</xBairro>", "<xBairro>Jardim Três Irmãos</xBairro>"},
                       {"<xMun>Sao Jose</xMun>", "<xMun>São José</xMun>"}};
        // A pair that doesn't occur is left alone: the trade name is given to the issuer of the
        // purchase and not to the recipients.
        for (const auto& a : acentos)
            xml.replace(QString::fromUtf8(a.semAcento), QString::fromUtf8(a.comAcento));
        // Makes sure the replacements took place. If the component wrote these names differently,
        // the case would run without accents and prove nothing about them.
        ASSERT_TRUE(xml.contains(QStringLiteral("<xLgr>Rua Júlio Conceição</xLgr>"))) << xml.toStdString();
        ASSERT_TRUE(xml.contains(QStringLiteral("<xMun>São José</xMun>")));
        // The replacements changed text that documentoEmitido had already signed, so the document
        // is signed once more; otherwise its signature would no longer match.
        xml = assinarNFeDeTeste(xml); // signed as its issuer wrote it, accents and all
        QTemporaryDir d;
        gravarTexto(d.filePath(QStringLiteral("parte.xml")), xml);
        ImportacaoXml imp(dados, dialogos, caso.tipo);
        // Folder and list are set directly, which skips the dialogs; processar() needs nothing
        // else from the choosing step.
        imp.caminho = d.path();
        imp.notas = {QStringLiteral("parte.xml")};
        const auto r = imp.processar();
        ASSERT_EQ(r.importados, 1) << imp.erros.join(u'\n').toStdString();
        QSqlQuery p = dados.Conexao.executar(QStringLiteral("SELECT RAZAO, FANTASIA, ENDERECO, NUMERO, BAIRRO, MUNICIPIO, UF, CODMUN, CEP, FONE1, "
                                                            "TIPO, ISENTO, REGIME_TRIBUTARIO, CLI || FORN, ATIVO, FATURA || CHEQUE || CCF || SPC "
                                                            "|| ADM || TRAN || FAB || FUN, LIMITE, EMPRESA, DT_CADASTRO FROM PESSOA WHERE CNPJ = ?"),
                                             {QStringLiteral("11.444.777/0001-61")});
        ASSERT_TRUE(p.next());
        QStringList lido;
        // Columns 16 and 18, the limit and the registration date, are left out here and checked
        // below with their own types.
        for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17})
            lido << p.value(i).toString().trimmed();
        // A recipient has no trade name in the document, so the name is repeated in FANTASIA; the
        // supplier keeps its own. The town keeps its accents in all three cases, and the street
        // keeps the cedilla: "RUA JULIO CONCEIÇAO".
        EXPECT_EQ(lido.join(u'|'),
                  QStringList({QStringLiteral("COMERCIO SAO JOAO LTDA"), compra ? QStringLiteral("PAO DOCE") : QStringLiteral("COMERCIO SAO JOAO LTDA"),
                               QStringLiteral("RUA JULIO CONCEIÇAO"), QStringLiteral("12-A"), QString::fromUtf8(caso.bairro),
                               QStringLiteral("SÃO JOSÉ"), QStringLiteral("SC"), QStringLiteral("4216602"), QStringLiteral("01310100"),
                               QStringLiteral("4833334444"), QStringLiteral("JURÍDICA"), QString::fromLatin1(caso.isento),
                               QString::fromLatin1(caso.regime), QString::fromLatin1(caso.cliFornecedor), QStringLiteral("S"),
                               QStringLiteral("NNNNNNNN"), QStringLiteral("1")})
                      .join(u'|'));
        EXPECT_TRUE(dinheiroDe(p.value(16)).isZero());
        EXPECT_EQ(p.value(18).toDate(), QDate::currentDate());
        // One row for this CNPJ and no second one. Its CNPJ is then overwritten, or the next case
        // would find this person and register nobody.
        EXPECT_FALSE(p.next());
        // The next kind registers its own person.
        sql("UPDATE PESSOA SET CNPJ = 'JA ' || CODIGO WHERE CNPJ = '11.444.777/0001-61'");
    }
}

// --- the company's own NFC-e and NF-e ----------------------------------------------------------

TEST_F(ImportacaoLote, NFCeEmitidaEmOutroSistema)
{
    // Both notes come from the same fixture and differ in recipient and number, 71 and 72, by
    // which the queries below tell them apart.
    const QString identificada = documentoEmitido("42210775277525000178550030000266631762885493-procNFe.xml", 65, QStringLiteral("39053344705"), 71);
    const QString anonima = documentoEmitido("42210775277525000178550030000266631762885493-procNFe.xml", 65, QString(), 72);
    arquivo(QStringLiteral("identificada.xml"), identificada);
    arquivo(QStringLiteral("anonima.xml"), anonima);
    copiar("2017protocoled.xml"); // model 55: skipped silently
    // Parsed from the very text that is imported, so the expected key and totals include what the
    // writer changed in the fixture.
    TNFe modelo;
    ASSERT_TRUE(modelo.SetXMLString(identificada));
    const qint64 pessoas = contar("SELECT COUNT(*) FROM PESSOA");

    ImportacaoXml imp(dados, dialogos, TipoImportacaoXml::NFCe);
    escolherPasta(imp, QStringLiteral("anonima.xml"));
    auto r = imp.processar();
    ASSERT_EQ(r.falhas, 0) << imp.erros.join(u'\n').toStdString();
    EXPECT_EQ(r.importados, 2);
    EXPECT_EQ(r.ignorados, 1);
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("NFC-e Importado com sucesso!"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM NFCE_MASTER"), 2);

    QSqlQuery m = dados.Conexao.executar(QStringLiteral("SELECT m.CODIGO, m.SITUACAO, m.CHAVE, m.PROTOCOLO, m.TOTAL, m.SUBTOTAL, m.ABERTO, m.MODELO, "
                                                        "p.CNPJ, p.TIPO, p.ISENTO, p.REGIME_TRIBUTARIO, p.CLI, p.FORN, m.XML, p.CEP, p.BAIRRO, "
                                                        "p.MUNICIPIO FROM NFCE_MASTER m "
                                                        "JOIN PESSOA p ON p.CODIGO = m.ID_CLIENTE WHERE m.NUMERO = 71"));
    ASSERT_TRUE(m.next());
    const int codigo = m.value(0).toInt();
    EXPECT_EQ(m.value(1).toString().trimmed(), QStringLiteral("T"));
    EXPECT_EQ(m.value(2).toString().trimmed(), modelo.infNFe.ID.mid(3));
    // The protocol number documentoEmitido writes in its protNFe.
    EXPECT_EQ(m.value(3).toString().trimmed(), QStringLiteral("135240000009999"));
    EXPECT_EQ(dinheiroDe(m.value(4)), modelo.Total.ICMSTot.vNF);
    EXPECT_EQ(dinheiroDe(m.value(5)), modelo.Total.ICMSTot.vProd);
    EXPECT_EQ(m.value(6).toString().trimmed(), QStringLiteral("N"));
    EXPECT_EQ(m.value(7).toString().trimmed(), QStringLiteral("65"));
    EXPECT_EQ(m.value(8).toString().trimmed(), QStringLiteral("390.533.447-05"));
    EXPECT_EQ(m.value(9).toString().trimmed(), QStringLiteral("FÍSICA"));
    // This recipient has a CPF and gets "2"; PessoaRegistradaPorCadaTipo expects "0" for one with
    // a CNPJ.
    EXPECT_EQ(m.value(10).toString().trimmed(), QStringLiteral("2"));
    EXPECT_EQ(m.value(11).toString().trimmed(), QStringLiteral("SIMPLES"));
    EXPECT_EQ(m.value(12).toString().trimmed() + m.value(13).toString().trimmed(), QStringLiteral("SN"));
    // The whole file as text, declaration and protocol included.
    EXPECT_EQ(m.value(14).toString(), identificada);
    // The postal code keeps its leading zero; the address as the document has it, in capitals.
    EXPECT_EQ(m.value(15).toString().trimmed(), QStringLiteral("08801000"));
    // Raised to capitals without RemoveAcentos, since the NFC-e import keeps the accents of the
    // district and the town.
    EXPECT_EQ(m.value(16).toString().trimmed(), modelo.Dest.EnderDest.xBairro.toUpper());
    EXPECT_EQ(m.value(17).toString().trimmed(), modelo.Dest.EnderDest.xMun.toUpper());
    // The consumer not identified is the final consumer: one person more, not two.
    EXPECT_EQ(valor("SELECT ID_CLIENTE FROM NFCE_MASTER WHERE NUMERO = 72").toInt(), 1);
    // The identified buyer accounts for the one new person. The check below makes sure the
    // anonymous sale didn't register somebody with a blank document.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PESSOA"), pessoas + 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PESSOA WHERE CNPJ = '' OR CNPJ IS NULL"), 0);

    // A lambda because the same items are read twice, after the first import and after the
    // repeated one. `codigo` is the master both readings belong to.
    auto itens = [&] {
        QStringList l;
        QSqlQuery i = dados.Conexao.executar(QStringLiteral("SELECT ITEM, QTD, VALOR_ITEM, TOTAL, CFOP, CST, BLOQUEADO FROM NFCE_DETALHE "
                                                            "WHERE FKVENDA = ? ORDER BY ITEM"),
                                             {codigo});
        while (i.next())
            l << QStringList {i.value(0).toString().trimmed(), dinheiroDe(i.value(1)).toString(3), dinheiroDe(i.value(2)).toString(2),
                              dinheiroDe(i.value(3)).toString(2), i.value(4).toString().trimmed(), i.value(5).toString().trimmed(), i.value(6).toString().trimmed()}
                     .join(u'|');
        return l;
    };
    QStringList esperado;
    for (int k = 0; k < modelo.Det.Count(); ++k) {
        const TProd& pr = modelo.Det[k].Prod;
        const QString cst = OrigToStr(modelo.Det[k].Imposto.ICMS.orig) + CSTICMSToStr(modelo.Det[k].Imposto.ICMS.CST);
        // VALOR_ITEM is set against the item's gross amount, TOTAL against that amount less the
        // discount: 100.00 with 10.00 off would give 100.00 and 90.00. The CFOP is the one in the
        // file, unlike in a purchase, where it is replaced by an entry code.
        esperado << QStringList {QString::number(k + 1), pr.qCom.toString(3), pr.vProd.toString(2), (pr.vProd - pr.vDesc).toString(2),
                                 pr.CFOP, cst, QStringLiteral("S")}
                        .join(u'|');
    }
    EXPECT_EQ(itens(), esperado);
    // The highest item code after the first import, used below as a mark: rows written later must
    // lie above it.
    const qint64 codigosItens = valor("SELECT MAX(CODIGO) FROM NFCE_DETALHE").toLongLong();

    // The same file again: the same master, its items written again.
    imp.notas = {QStringLiteral("identificada.xml")};
    // A repeated NFC-e counts as imported, not as skipped as a purchase would be. Its master keeps
    // the same code.
    r = imp.processar();
    EXPECT_EQ(r.importados, 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM NFCE_MASTER"), 2);
    EXPECT_EQ(valor("SELECT CODIGO FROM NFCE_MASTER WHERE NUMERO = 71").toInt(), codigo);
    EXPECT_EQ(itens(), esperado);
    // Even the lowest code of the master's items is above the mark, so the old rows were deleted
    // and new ones inserted in their place.
    EXPECT_GT(valor("SELECT MIN(CODIGO) FROM NFCE_DETALHE WHERE FKVENDA = ?", {codigo}).toLongLong(), codigosItens);
}

TEST_F(ImportacaoLote, NFeEmitidaEmOutroSistema)
{
    // The recipient's CNPJ belongs to a person already registered, so the import must link to that
    // person and not create another.
    const QString nfe = documentoEmitido("35180834128745000152550010000474281920007498-nfe.xml", 55, QStringLiteral("11222333000181"), 300);
    arquivo(QStringLiteral("nfe.xml"), nfe);
    // An NFC-e in the same folder: this kind takes model 55, so the file is counted as skipped and
    // isn't an error.
    arquivo(QStringLiteral("nfce.xml"), documentoEmitido("2017protocoled.xml", 65, QString(), 301));
    TNFe modelo;
    ASSERT_TRUE(modelo.SetXMLString(nfe));
    ImportacaoXml imp(dados, dialogos, TipoImportacaoXml::NFe);
    escolherPasta(imp, QStringLiteral("nfe.xml"));
    const auto r = imp.processar();
    ASSERT_EQ(r.falhas, 0) << imp.erros.join(u'\n').toStdString();
    EXPECT_EQ(r.importados, 1);
    EXPECT_EQ(r.ignorados, 1);
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("NF-e Importado com sucesso!"));
    // No condition on the number: the second next() further down then shows that the NF-e is the
    // table's one row.
    QSqlQuery m = dados.Conexao.executar(QStringLiteral("SELECT CODIGO, SITUACAO, ID_CLIENTE, TOTAL, FRETE, OUTROS, CHAVE FROM NFE_MASTER"));
    ASSERT_TRUE(m.next());
    EXPECT_EQ(m.value(1).toString().trimmed(), QStringLiteral("2"));
    EXPECT_EQ(m.value(2).toInt(), 2); // the recipient already registered with that CNPJ
    EXPECT_EQ(dinheiroDe(m.value(3)), modelo.Total.ICMSTot.vNF);
    EXPECT_EQ(dinheiroDe(m.value(4)), modelo.Total.ICMSTot.vFrete);
    EXPECT_EQ(dinheiroDe(m.value(5)), modelo.Total.ICMSTot.vOutro);
    EXPECT_EQ(m.value(6).toString().trimmed(), modelo.infNFe.ID.mid(3));
    EXPECT_FALSE(m.next());
    // Counting with both flags in the condition checks each item at once: one item with other
    // values would make the count fall short.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM NFE_DETALHE WHERE GERA_ES = 'N' AND BLOQUEADO = 'S'"), modelo.Det.Count());
    // The item's description must be that of the product it points to, whether the product was
    // found or created.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM NFE_DETALHE d JOIN PRODUTO p ON p.CODIGO = d.ID_PRODUTO WHERE d.DESCRICAO = p.DESCRICAO"),
              modelo.Det.Count());
    EXPECT_EQ(contar("SELECT COUNT(*) FROM NFCE_MASTER"), 0);
}

// Two terminals importing at once never share a key; the files both folders carry (the same
// supplier's NF-e) give one purchase each, one supplier and one product of each description.
TEST_F(ImportacaoLote, DoisTerminaisImportandoNaoRepetemChavesNemCadastros)
{
    // Each terminal has 6 files of its own and 3 that both folders carry, so there are 18 files in
    // all and 15 different documents.
    constexpr int Vezes = 6;
    constexpr int Comuns = 3;
    QTemporaryDir pastas[2];
    for (int t = 0; t < 2; ++t) {
        for (int i = 0; i < Vezes; ++i) {
            NFeXml n;
            // Terminal 0 gets numbers 100 to 105 and terminal 1 gets 106 to 111, so these keys
            // don't overlap. The shared files use 200 to 202, clear of both ranges.
            n.chave = chaveNumero(100 + t * Vezes + i);
            n.nNF = QString::number(100 + t * Vezes + i);
            n.cnpj = t == 0 ? QStringLiteral("12345678000195") : QStringLiteral("11444777000161");
            // The first product is new in each file, which makes both terminals ask for new keys
            // at the same time. The second is the same in all files, so both keep looking for one
            // product.
            n.itens = {itemXml(QStringLiteral("A"), QStringLiteral("PRODUTO %1 %2").arg(t).arg(i), "1", "1.00", "1.00"),
                       itemXml(QStringLiteral("B"), QStringLiteral("CANETA AZUL"), "1", "1.00", "1.00")};
            gravarTexto(pastas[t].filePath(QStringLiteral("%1.xml").arg(i)), nfeFornecedorAssinada(n));
        }
        for (int i = 0; i < Comuns; ++i) {
            NFeXml n;
            n.chave = chaveNumero(200 + i);
            n.nNF = QString::number(200 + i);
            // A third supplier, found in the shared files alone, so that both terminals may try to
            // register it at the same moment.
            n.cnpj = QStringLiteral("99888777000166");
            n.itens = {itemXml(QStringLiteral("C"), QStringLiteral("COMUM %1").arg(i), "1", "1.00", "1.00"),
                       itemXml(QStringLiteral("B"), QStringLiteral("CANETA AZUL"), "1", "1.00", "1.00")};
            gravarTexto(pastas[t].filePath(QStringLiteral("comum%1.xml").arg(i)), nfeFornecedorAssinada(n));
        }
    }
    QStringList erros;
    int importados = 0;
    std::mutex trava;
    auto terminal = [&](int t) {
        // Each thread opens its own connection and has its own dialogs. A Qt database connection
        // may be used only in the thread that created it, so the fixture's `dados` can't be
        // shared.
        DialogosRoteiro d;
        TDados outro(d);
        outro.conectar(banco.config());
        outro.idEmpresa = 1;
        outro.idUsuario = t + 1;
        ImportacaoXml imp(outro, d, TipoImportacaoXml::Compra);
        imp.caminho = pastas[t].path();
        // In name order the numbered files come before the "comum" ones, so both terminals reach
        // the shared documents at the end of their lists, at about the same time.
        imp.notas = ListarArquivos(imp.caminho);
        const auto r = imp.processar();
        // Taken after the import has finished: the lock protects the two shared results and
        // doesn't make the terminals take turns.
        std::lock_guard l(trava);
        erros << imp.erros;
        importados += r.importados;
    };
    std::thread a(terminal, 0), b(terminal, 1);
    // Both threads must have ended before `erros` and `importados` are read without the lock and
    // before the totals are counted.
    a.join();
    b.join();
    // Losing the race for a shared document must not be reported as an error; the slower terminal
    // has to treat it as already stored.
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
    // 2 × 6 + 3 = 15: each shared document counts as imported at one terminal alone, although both
    // had it in their folder.
    EXPECT_EQ(importados, 2 * Vezes + Comuns);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM COMPRA"), 2 * Vezes + Comuns);
    EXPECT_EQ(contar("SELECT COUNT(DISTINCT CHAVE) FROM COMPRA"), 2 * Vezes + Comuns);
    // Two items for each of the 15 purchases, 30 different codes. Items stored under a repeated
    // code would make the distinct count smaller.
    EXPECT_EQ(contar("SELECT COUNT(DISTINCT ID) FROM COMPRA_ITENS"), 2 * (2 * Vezes + Comuns));
    // Looks for a purchase with missing or doubled items, which the total alone could hide if one
    // had three and another had one.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM COMPRA c WHERE (SELECT COUNT(*) FROM COMPRA_ITENS i WHERE i.FK_COMPRA = c.ID) <> 2"), 0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PRODUTO WHERE DESCRICAO STARTING WITH 'PRODUTO '"), 2 * Vezes);
    // Fifteen documents name this product, and it must still be a single row.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PRODUTO WHERE DESCRICAO = 'CANETA AZUL'"), 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PRODUTO WHERE DESCRICAO STARTING WITH 'COMUM '"), Comuns);
    // The supplier of the shared files, registered once even though both terminals met it.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM PESSOA WHERE CNPJ = '99.888.777/0001-66'"), 1);
}
