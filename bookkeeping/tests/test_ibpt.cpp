// The approximate-tax table: files in the published column layout made here (header data, rates
// in either decimal form, quoted columns, every kind of bad line and where reading stops), the
// look-ups, the five exports (the XML judged by xmllint) and the web-service queries answered by a
// stand-in for the network.
#include "base/textcodec.h"
#include "bookkeeping/ibpt.h"

#include "base/corpo_resposta.h"
#include "testsupport/servidor_hostil.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace quorel;
using teste::ServidorHostil;

namespace {

// Thirteen columns, the count the import messages name as expected. Their order here is also the
// numbering used in the error texts, where column 5 is nacionalfederal and column 10 is
// vigenciafim.
const char* const kCabecalhoIbpt = "codigo;ex;tipo;descricao;nacionalfederal;importadosfederal;estadual;municipal;vigenciainicio;"
                                   "vigenciafim;chave;versao;fonte";

// Reading happens in the constructor, so a test builds one of these from data rows and then only
// looks at t, erros and lidas. The error handler stored in t holds this object's address, so a
// LeituraIbpt must not be copied or moved while t may still call it.
struct LeituraIbpt {
    TVORaIBPTax t;
    QStringList erros;
    bool lidas = false;
    explicit LeituraIbpt(const QStringList& dados)
    {
        // Set before AbrirTabela, since errors are reported while the rows are read. Each entry is
        // the message followed by the offending line between angle brackets, the form the tests
        // compare with.
        t.OnErroImportacao = [this](const QString& linha, const QString& erro) { erros << erro + QStringLiteral(" <") + linha + u'>'; };
        QStringList l {QString::fromLatin1(kCabecalhoIbpt)};
        l << dados;
        lidas = t.AbrirTabela(&l);
    }
};

// Eight columns come from the caller and five are fixed at the end: both dates, key, version and
// source. Values are joined as they are, without quotes, so a text containing a semicolon would
// add a column; the row that needs quoting is written out by hand. Tests replace or chop the fixed
// part to make bad rows.
QString linhaIbpt(const char* codigo, const char* ex, const char* tipo, const char* descricao, const char* nac, const char* imp,
                  const char* est, const char* mun)
{
    return QString::fromUtf8(codigo) + u';' + QString::fromUtf8(ex) + u';' + QString::fromUtf8(tipo) + u';'
        + QString::fromUtf8(descricao) + u';' + QString::fromUtf8(nac) + u';' + QString::fromUtf8(imp) + u';'
        + QString::fromUtf8(est) + u';' + QString::fromUtf8(mun) + QStringLiteral(";01/07/2026;31/12/2026;A1B2C3;26.1.B;IBPT/empresometro.com.br");
}

} // namespace

TEST(IBPTLeitura, LinhasBoasComCabecalhoETaxasNasDuasFormas)
{
    // Between them the rows give rates with a comma, with a dot, as a whole number, empty and with
    // blanks around. The third has quoted columns, with a semicolon and doubled quotes inside the
    // description, which must stay one column.
    LeituraIbpt l({linhaIbpt("10063021", "", "0", "Arroz semibranqueado", "4,20", "13.45", "18", ""),
                   linhaIbpt("22030000", "01", "0", "Cervejas de malte", "1,5", "", " 7,5 ", "0"),
                   QStringLiteral("\"01.01\";\"\";1;\"Análise; e \"\"desenvolvimento\"\"\";13,45;15,45;0;2,01;01/07/2026;31/12/2026;"
                                  "A1B2C3;26.1.B;IBPT")});
    ASSERT_TRUE(l.lidas);
    EXPECT_TRUE(l.erros.isEmpty()) << l.erros.join(u'\n').toStdString();
    ASSERT_EQ(l.t.Itens.Count(), 3);
    EXPECT_EQ(l.t.VigenciaInicio, QDate(2026, 7, 1));
    EXPECT_EQ(l.t.VigenciaFim, QDate(2026, 12, 31));
    EXPECT_EQ(l.t.ChaveArquivo, QStringLiteral("A1B2C3"));
    EXPECT_EQ(l.t.VersaoArquivo, QStringLiteral("26.1.B"));
    // The third row names its source only as IBPT, so this value shows that the file's data come
    // from the first data row.
    EXPECT_EQ(l.t.Fonte, QStringLiteral("IBPT/empresometro.com.br"));
    const TVORaIBPTaxRegistro* a = l.t.Itens.Items(0);
    EXPECT_EQ(a->NCM, QStringLiteral("10063021"));
    EXPECT_DOUBLE_EQ(a->FederalNacional, 4.2);
    EXPECT_DOUBLE_EQ(a->FederalImportado, 13.45);
    EXPECT_DOUBLE_EQ(a->Estadual, 18);
    EXPECT_DOUBLE_EQ(a->Municipal, 0);
    const TVORaIBPTaxRegistro* b = l.t.Itens.Items(1);
    EXPECT_EQ(b->Excecao, QStringLiteral("01"));
    EXPECT_DOUBLE_EQ(b->FederalNacional, 1.5);
    EXPECT_DOUBLE_EQ(b->FederalImportado, 0); // empty
    EXPECT_DOUBLE_EQ(b->Estadual, 7.5);
    const TVORaIBPTaxRegistro* c = l.t.Itens.Items(2);
    EXPECT_EQ(c->NCM, QStringLiteral("01.01"));
    EXPECT_EQ(c->Tabela, TVORaIBPTaxTabela::tabNBS);
    EXPECT_EQ(c->Descricao, QStringLiteral("Análise; e \"desenvolvimento\""));
    EXPECT_DOUBLE_EQ(c->Municipal, 2.01);
}

TEST(IBPTLeitura, LinhasRuinsSaoListadasELeituraSegue)
{
    QString doze = linhaIbpt("01012100", "", "0", "Cavalos", "4,2", "4,2", "0", "0");
    doze.chop(QStringLiteral(";IBPT/empresometro.com.br").size());
    // Row by row: 12 columns, a kind that is not a number, 2 columns, a blank kind, and one good
    // row. The bad ones must not end the reading, so the fifth is still kept.
    LeituraIbpt l({doze, linhaIbpt("01012900", "", "X", "Outros", "1", "2", "3", "4"), QStringLiteral("02;"),
                   linhaIbpt("02011000", "", " ", "Carcaças", "1", "1", "1", "1"), linhaIbpt("02012010", "", "0", "Quartos", "5", "6", "7", "8")});
    ASSERT_EQ(l.erros.size(), 4) << l.erros.join(u'\n').toStdString();
    // Two ways of counting appear in these messages. Column-count and blank-record errors number
    // the data rows from 1, so the row with 02; is 3; the error on the kind numbers the lines of
    // the file with the header as 1, so the second data row is also 3.
    EXPECT_TRUE(l.erros[0].startsWith(QStringLiteral("Linha 1: Registro inválido, quantidade de colunas \"12\" diferente do esperado \"13\"!")));
    EXPECT_TRUE(l.erros[1].startsWith(QStringLiteral("Linha 3: 'X' não é um valor inteiro válido <01012900;"))) << l.erros[1].toStdString();
    EXPECT_TRUE(l.erros[2].startsWith(QStringLiteral("Linha 3: Registro inválido, quantidade de colunas \"2\" diferente do esperado \"13\"! <02;>")));
    EXPECT_TRUE(l.erros[3].startsWith(QStringLiteral("Linha 4: Registro inválido, registro em branco!")));
    // The 12-column first data line gives no header data; the row with the bad kind is not kept
    // half read (it would be imported with rates of 0 it never had).
    EXPECT_TRUE(l.t.VersaoArquivo.isEmpty());
    EXPECT_FALSE(l.t.VigenciaInicio.isValid());
    ASSERT_EQ(l.t.Itens.Count(), 1);
    EXPECT_EQ(l.t.Itens.Items(0)->NCM, QStringLiteral("02012010"));
}

// Garbage that once went in with no error and then stopped every sale of its products at F4:
// each line is refused naming its line (as an editor counts it) and its field; the good lines
// around them are read.
TEST(IBPTLeitura, ValoresQueNaoSaoAliquotasNemCodigosNemDatas)
{
    QString dataRuim = linhaIbpt("01022100", "", "0", "Bovinos", "4,2", "4,2", "0", "0");
    // 31 February has the right form but is no calendar day, so a check of the pattern alone would
    // let it through.
    dataRuim.replace(QStringLiteral("01/07/2026"), QStringLiteral("31/02/2026"));
    QString dataRuim2 = linhaIbpt("01022900", "", "0", "Bovinos", "4,2", "4,2", "0", "0");
    dataRuim2.replace(QStringLiteral("31/12/2026"), QStringLiteral("99/99/9999"));
    QString invertida = linhaIbpt("01023100", "", "0", "Bufalos", "4,2", "4,2", "0", "0");
    invertida.replace(QStringLiteral("31/12/2026"), QStringLiteral("30/06/2026"));
    LeituraIbpt l({linhaIbpt("10063021", "", "0", "Arroz", "4,2", "13,45", "18", "0"),
                   linhaIbpt("10063022", "", "0", "Arroz", "nan", "0", "0", "0"),
                   linhaIbpt("10063023", "", "0", "Arroz", "0", "inf", "0", "0"),
                   linhaIbpt("10063024", "", "0", "Arroz", "0", "0", "1e+308", "0"),
                   linhaIbpt("10063025", "", "0", "Arroz", "0", "0", "0", "-5"),
                   linhaIbpt("10063026", "", "0", "Arroz", "1234567,89", "0", "0", "0"),
                   linhaIbpt("ABCDEFGH", "", "0", "Letras", "1", "1", "1", "1"),
                   linhaIbpt("0000000'", "", "0", "Apostrofo", "1", "1", "1", "1"),
                   dataRuim, dataRuim2, invertida,
                   linhaIbpt("10063029", "", "7", "Tipo", "1", "1", "1", "1"),
                   linhaIbpt("22030000", "", "0", "Cerveja", "1", "1", "1", "1")});
    const char* const esperados[] = {
        "Linha 3: alíquota federal nacional (coluna 5) inválida: 'nan'. Informe um percentual de 0 a 100.",
        "Linha 4: alíquota federal importados (coluna 6) inválida: 'inf'.",
        "Linha 5: alíquota estadual (coluna 7) inválida: '1e+308'.",
        "Linha 6: alíquota municipal (coluna 8) inválida: '-5'.",
        "Linha 7: alíquota federal nacional (coluna 5) inválida: '1234567,89'.",
        "Linha 8: NCM (coluna 1) inválido: 'ABCDEFGH'. O NCM tem só dígitos, até 8.",
        "Linha 9: NCM (coluna 1) inválido: '0000000''.",
        "Linha 10: início da vigência (coluna 9) inválido: '31/02/2026'. Informe a data como dd/mm/aaaa.",
        "Linha 11: fim da vigência (coluna 10) inválido: '99/99/9999'.",
        "Linha 12: fim da vigência (30/06/2026) antes do início (01/07/2026).",
        "Linha 13: tipo de tabela (coluna 3) inválido: '7'.",
    };
    // Must stop the test on a mismatch, because the loop below indexes both lists with the same i.
    ASSERT_EQ(l.erros.size(), int(std::size(esperados))) << l.erros.join(u'\n').toStdString();
    for (int i = 0; i < l.erros.size(); ++i)
        EXPECT_TRUE(l.erros[i].startsWith(QString::fromUtf8(esperados[i]))) << l.erros[i].toStdString();
    ASSERT_EQ(l.t.Itens.Count(), 2);
    EXPECT_EQ(l.t.Itens.Items(0)->NCM, QStringLiteral("10063021"));
    EXPECT_EQ(l.t.Itens.Items(1)->NCM, QStringLiteral("22030000"));
}

TEST(IBPTLeitura, LinhaVaziaEncerraECabecalhoSozinhoNaoDaLinhas)
{
    // The empty string between two good rows ends the reading without an error, so the row after
    // it is not counted.
    LeituraIbpt l({linhaIbpt("10063021", "", "0", "Arroz", "4,2", "0", "0", "0"), QString(),
                   linhaIbpt("22030000", "", "0", "Cerveja", "1", "1", "1", "1")});
    EXPECT_EQ(l.t.Itens.Count(), 1);
    EXPECT_TRUE(l.erros.isEmpty());

    // A header alone is a valid list with nothing to import: AbrirTabela returns false and throws
    // nothing. A list without even the header, tried below, raises an exception instead.
    LeituraIbpt so({});
    EXPECT_FALSE(so.lidas);
    EXPECT_EQ(so.t.Itens.Count(), 0);
    EXPECT_TRUE(so.t.ChaveArquivo.isEmpty());
    EXPECT_FALSE(so.t.VigenciaFim.isValid());

    TVORaIBPTax vazio;
    const QStringList nada;
    try {
        vazio.AbrirTabela(&nada);
        ADD_FAILURE() << "lista vazia foi aceita";
    } catch (const EVORaIBPTax& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Arquivo de itens não foi baixado!"));
    }
}

TEST(IBPTLeitura, ArquivoNoDiscoEmUtf8OuAnsiEFaltas)
{
    QTemporaryDir d;
    const QString linha = linhaIbpt("10063021", "", "0", "Feijão", "4,2", "0", "0", "0");
    // The same row in two encodings. The ã of Feijão is the bytes C3 A3 in UTF-8 and the single
    // byte E3 in Latin-1, so equal descriptions at the end show that the reader told the two
    // apart. Only the UTF-8 file has a byte order mark.
    const struct {
        const char* nome;
        QByteArray bytes;
    } casos[] = {
        {"utf8.csv", QByteArray("\xEF\xBB\xBF") + QByteArray(kCabecalhoIbpt) + "\r\n" + linha.toUtf8() + "\r\n"},
        {"ansi.csv", QByteArray(kCabecalhoIbpt) + "\r\n" + linha.toLatin1() + "\r\n"},
    };
    for (const auto& c : casos) {
        QFile f(d.filePath(QString::fromLatin1(c.nome)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        TVORaIBPTax t;
        ASSERT_TRUE(t.AbrirTabela(f.fileName())) << c.nome;
        EXPECT_EQ(t.Itens.Items(0)->Descricao, QStringLiteral("Feijão")) << c.nome;
    }
    // One object serves the three failures below. No table gets loaded into it, which the look-up
    // at the end relies on for its message.
    TVORaIBPTax t;
    const QString falta = d.filePath(QStringLiteral("nao.csv"));
    try {
        t.AbrirTabela(falta);
        ADD_FAILURE();
    } catch (const EVORaIBPTax& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Arquivo informado \"%1\" não encontrando!").arg(falta));
    }
    try {
        t.AbrirTabela(QString());
        ADD_FAILURE();
    } catch (const EVORaIBPTax& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("URL para download da tabela IBPT não foi informada!"));
    }
    try {
        // With no table open the look-up throws; a null result is kept for a code that is not
        // found in an open table.
        t.Procurar(QStringLiteral("1"), QString(), TVORaIBPTaxTabela::tabNCM);
        ADD_FAILURE();
    } catch (const EVORaIBPTax& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Tabela de itens ainda não foi aberta!"));
    }
}

TEST(IBPTLeitura, ProcurarExatoOuParcial)
{
    // The order matters: 01012100 comes before 0101, so a partial search for 0101 stops at the
    // longer code, Reprodutores, while an exact one passes it and finds Cavalos. The third row
    // shares the second's code and is told apart by its exception.
    LeituraIbpt l({linhaIbpt("01012100", "", "0", "Reprodutores", "1", "0", "0", "0"), linhaIbpt("0101", "", "0", "Cavalos", "2", "0", "0", "0"),
                   linhaIbpt("0101", "01", "0", "Cavalos ex", "3", "0", "0", "0")});
    EXPECT_EQ(l.t.Procurar(QStringLiteral(" 0101 "), QString(), TVORaIBPTaxTabela::tabNCM)->Descricao, QStringLiteral("Cavalos"));
    EXPECT_EQ(l.t.Procurar(QStringLiteral("0101"), QStringLiteral("01"), TVORaIBPTaxTabela::tabNCM)->Descricao, QStringLiteral("Cavalos ex"));
    EXPECT_EQ(l.t.Procurar(QStringLiteral("0101"), QString(), TVORaIBPTaxTabela::tabNCM, true)->Descricao, QStringLiteral("Reprodutores"));
    EXPECT_EQ(l.t.Procurar(QStringLiteral("0101"), QString(), TVORaIBPTaxTabela::tabNBS), nullptr);
    QString ex, desc;
    TVORaIBPTaxTabela tab {};
    // Rates that no row holds: after the failed look-up a is still -1, so a miss leaves that
    // output as the caller had it.
    double a = -1, b = -1, c = -1, e = -1;
    EXPECT_FALSE(l.t.Procurar(QStringLiteral("9999"), ex, desc, tab, a, b, c, e));
    EXPECT_DOUBLE_EQ(a, -1);
    EXPECT_TRUE(l.t.Procurar(QStringLiteral("0101"), ex, desc, tab, a, b, c, e));
    EXPECT_EQ(desc, QStringLiteral("Cavalos"));
    EXPECT_DOUBLE_EQ(a, 2);
}

TEST(IBPTExportacao, CincoFormatos)
{
    LeituraIbpt l({linhaIbpt("10063021", "", "0", "Arroz & <feijão>", "4,2", "13,456", "18", "0"),
                   linhaIbpt("22030000", "01", "0", "Cerveja \"pilsen\" d'água", "1,5", "0", "0", "0")});
    QTemporaryDir d;
    // The exports are decoded as ANSI, XML and HTML included. A file that cannot be opened gives a
    // text that matches none of the expected contents, so the comparison fails and shows why.
    const auto ler = [&d](const char* n) {
        QFile f(d.filePath(QString::fromLatin1(n)));
        return f.open(QIODevice::ReadOnly) ? deAnsi(f.readAll()) : QStringLiteral("(sem arquivo)");
    };
    l.t.Exportar(d.filePath(QStringLiteral("t.txt")), TVORaIBPTaxExporta::exTXT);
    const QStringList txt = ler("t.txt").split(QStringLiteral("\r\n"));
    ASSERT_EQ(txt.size(), 3);
    // Fixed widths: code in 10, exception in 2, kind in 1, then four rates of 4 digits in
    // hundredths. 4,2 becomes 0420, 18 becomes 1800 and 13,456 becomes 1345, which shows that the
    // third decimal is cut and not rounded.
    EXPECT_EQ(txt[0].left(29), QStringLiteral("10063021    00420134518000000"));
    EXPECT_EQ(txt[0].size(), 10 + 2 + 1 + 16 + 400);
    EXPECT_EQ(txt[1].left(13), QStringLiteral("22030000  010"));
    // The last record also ends in a line break, so the split leaves an empty third piece.
    EXPECT_TRUE(txt[2].isEmpty());

    l.t.Exportar(d.filePath(QStringLiteral("t.csv")), TVORaIBPTaxExporta::exCSV);
    // Here the rates keep all their decimals with a dot, the description moves to the end and a
    // separator closes the line. The DSV below is the same with commas but has no closing
    // separator.
    EXPECT_TRUE(ler("t.csv").startsWith(QStringLiteral("\"10063021\";\"\";\"0\";\"4.2\";\"13.456\";\"18\";\"0\";\"Arroz & <feijão>\";\r\n")));
    l.t.Exportar(d.filePath(QStringLiteral("t.dsv")), TVORaIBPTaxExporta::exDSV);
    EXPECT_TRUE(ler("t.dsv").startsWith(QStringLiteral("\"10063021\",\"\",\"0\",\"4.2\",\"13.456\",\"18\",\"0\",\"Arroz & <feijão>\"\r\n")));
    // This overload takes the separator itself; with false as last argument the values are written
    // without quotes, and the quotes inside the description are left as they are.
    l.t.Exportar(d.filePath(QStringLiteral("t.lst")), QStringLiteral("|"), false);
    EXPECT_TRUE(ler("t.lst").endsWith(QStringLiteral("22030000|01|0|1.5|0|0|0|Cerveja \"pilsen\" d'água|\r\n")));

    const QString xml = d.filePath(QStringLiteral("sub/pasta/t.xml"));
    l.t.Exportar(xml, TVORaIBPTaxExporta::exXML);
    QProcess p;
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), xml});
    // xmllint has to be installed: if it cannot start, the wait returns false and the test stops
    // here.
    ASSERT_TRUE(p.waitForFinished(-1)); // a hang is ended by the test runner's time limit
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(ler("sub/pasta/t.xml").contains(QStringLiteral("<descricao>Cerveja &quot;pilsen&quot; d&#39;água</descricao>")));

    l.t.Exportar(d.filePath(QStringLiteral("html/t.html")), TVORaIBPTaxExporta::exHTML);
    const QString html = ler("html/t.html");
    EXPECT_TRUE(html.contains(QStringLiteral("<title>Tabela Imposto no Cupom</title>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<td>13,456</td>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<td>Arroz &amp; &lt;feijão&gt;</td>")));
}

// The table's web service on a hostile host: the gzip bomb and the endless body are refused at the
// bound of every outside answer; an honest gzip answer is read line by line.
TEST(IBPTServico, RespostasHostisRecusadasNoLimite)
{
    teste::ServidorHostil servidor;
    const QString url = servidor.endereco() + QStringLiteral("/api/v1/produtos?ncm=10063021");
    // Each mode gets a new TVORaHTTP, so nothing left from one answer can influence the next. The
    // refusal's message is returned, or an empty string if the request went through, which the
    // startsWith below then rejects. RespHTTP must be empty after a refusal: no part of the body
    // is handed on.
    const auto falha = [&](ServidorHostil::Modo modo) {
        servidor.modo = modo;
        TVORaHTTP http;
        try {
            http.HTTPGet(url);
        } catch (const EVORaIBPTax& e) {
            EXPECT_TRUE(http.RespHTTP.isEmpty());
            return e.mensagem();
        }
        return QString();
    };
    const QString recusa = QStringLiteral("A resposta de 127.0.0.1 (IBPT) passa de %1 MB").arg(kLimiteRespostaRede / (1024 * 1024));
    for (const auto modo : {ServidorHostil::Modo::Bomba, ServidorHostil::Modo::SemFim}) {
        const QString msg = falha(modo);
        EXPECT_TRUE(msg.startsWith(recusa)) << msg.toStdString();
    }
    // Some data can already be in buffers when the client stops reading, so the bound is several
    // times the limit, yet an unlimited read would pass it.
    EXPECT_LT(servidor.enviadosSemFim, 4 * kLimiteRespostaRede);

    servidor.modo = ServidorHostil::Modo::Gzip;
    servidor.corpoHonesto = "{\"Codigo\":\"10063021\",\"Descricao\":\"Arroz\"}";
    TVORaHTTP http;
    http.HTTPGet(url);
    EXPECT_EQ(http.RespHTTP, QStringList {QString::fromUtf8(servidor.corpoHonesto)});
}

namespace {

// The network replaced: records the address and answers a fixed text.
class IbptRedeFalsa : public TVORaIBPTax {
public:
    // Stays empty until a request is made, so the test can tell a query refused by the checks from
    // one that was sent.
    QString endereco;
    QString resposta;
    void HTTPGet(const QString& AURL) override
    {
        endereco = AURL;
        RespHTTP = QStringList {resposta};
    }
};

} // namespace

TEST(IBPTServico, ConsultaDeProdutoEServico)
{
    IbptRedeFalsa t;
    const auto falha = [&t](const std::function<void()>& f) {
        try {
            f();
        } catch (const EVORaIBPTax& e) {
            return e.mensagem();
        }
        return QString();
    };
    const auto produto = [&t](const char* ncm, const char* uf, int ex) {
        return t.API_ConsultarProduto(QString::fromLatin1(ncm), QString::fromLatin1(uf), ex, QString(), QStringLiteral("ARROZ"),
                                      QStringLiteral("UN"), 10.5, QStringLiteral("SEM GTIN"));
    };
    // No address of the installation: not configured, before any other check.
    EXPECT_EQ(falha([&] { produto("10063021", "MG", 0); }),
              QStringLiteral("Serviço IBPT não configurado (Banco.ini, seção [Servicos], chave IBPT)."));
    EXPECT_EQ(falha([&] { t.API_ConsultarServico(QStringLiteral("01.01"), QStringLiteral("MG"), {}, {}, 1); }),
              TVORaIBPTax::mensagemNaoConfigurado());
    // The settings are filled in one at a time, and each call must stop at the first one still
    // missing or wrong: address, token, CNPJ, its check digits, and then the arguments. The blanks
    // and final slash of this address must not reach the request built later.
    t.URLServico = QStringLiteral(" https://ibpt.exemplo/ ");
    EXPECT_EQ(falha([&] { produto("10063021", "MG", 0); }), QStringLiteral("Token não foi configurado no componente VORaIBPTax."));
    t.Token = QStringLiteral("tok en");
    EXPECT_EQ(falha([&] { produto("10063021", "MG", 0); }), QStringLiteral("CNPJ não foi configurado no componente VORaIBPTax."));
    t.CNPJEmpresa = QStringLiteral("06.157.250/0001-17");
    EXPECT_EQ(falha([&] { produto("10063021", "MG", 0); }), QStringLiteral("CNPJ configurado é inválido."));
    t.CNPJEmpresa = QStringLiteral("06.157.250/0001-16");
    EXPECT_EQ(falha([&] { produto("", "MG", 0); }), QStringLiteral("NCM não foi informado."));
    EXPECT_EQ(falha([&] { produto("10063021", "", 0); }), QStringLiteral("UF não foi informado."));
    EXPECT_EQ(falha([&] { produto("10063021", "MG", -1); }), QStringLiteral("Informe 0 quando não houver exceção ou o código da exceção."));
    EXPECT_EQ(falha([&] { t.API_ConsultarServico(QString(), QStringLiteral("MG"), {}, {}, 1); }),
              QStringLiteral("Código NBS/LC-116 não foi informado."));
    EXPECT_TRUE(t.endereco.isEmpty());

    t.resposta = QStringLiteral("{\"Codigo\":\"10063021\",\"UF\":\"MG\",\"EX\":0,\"Descricao\":\"Arroz\",\"Nacional\":4.2,"
                                "\"Estadual\":18.0,\"Importado\":13.45,\"Municipal\":0.0,\"Tipo\":\"0\",\"VigenciaInicio\":\"01/07/2026\","
                                "\"VigenciaFim\":\"31/12/2026\",\"Chave\":\"A1B2C3\",\"Versao\":\"26.1.B\",\"Fonte\":\"IBPT\",\"Valor\":10.5,"
                                "\"ValorTributoNacional\":0.44,\"ValorTributoEstadual\":1.89,\"ValorTributoImportado\":1.41,"
                                "\"ValorTributoMunicipal\":0.0}");
    const TVORaIBPTaxProdutoDTO p = produto("10063021", "MG", 0);
    // The CNPJ goes as digits only, blanks become %20 and the value has a decimal dot. The join
    // has a single slash although the configured address ends in one.
    EXPECT_EQ(t.endereco, QStringLiteral("https://ibpt.exemplo/api/v1/produtos?token=tok%20en&cnpj=06157250000116&codigo=10063021"
                                         "&uf=MG&ex=0&descricao=ARROZ&unidadeMedida=UN&valor=10.5&gtin=SEM%20GTIN"));
    EXPECT_EQ(p.Codigo, QStringLiteral("10063021"));
    EXPECT_DOUBLE_EQ(p.Nacional, 4.2);
    EXPECT_DOUBLE_EQ(p.Estadual, 18);
    EXPECT_EQ(p.VigenciaFim, QDate(2026, 12, 31));
    EXPECT_EQ(p.ValorTributoEstadual.toString(2), QStringLiteral("1.89"));
    EXPECT_EQ(p.Fonte, QStringLiteral("IBPT"));

    const TVORaIBPTaxServicoDTO s = t.API_ConsultarServico(QStringLiteral("01.01"), QStringLiteral("SP"), QStringLiteral("Análise"),
                                                           QStringLiteral("H"), 100);
    // The á goes as %E1, its one byte in Latin-1; in UTF-8 it would be %C3%A1. A whole value is
    // sent without decimals.
    EXPECT_TRUE(t.endereco.endsWith(QStringLiteral("/api/v1/servicos?token=tok%20en&cnpj=06157250000116&codigo=01.01&uf=SP"
                                                   "&descricao=An%E1lise&unidadeMedida=H&valor=100")))
        << t.endereco.toStdString();
    EXPECT_EQ(s.Tipo, QStringLiteral("0"));
}
