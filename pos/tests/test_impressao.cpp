// The print service set up from the terminal row, the job protocol (trace file, logo, text, port),
// the drawer and the NFC-e reprint.
#include "pos/printing/impressao.h"
#include "pos/printing/impressao_reimprimir.h"
#include "pos/tests/ambiente_pdv.h"
#include "testsupport/julgamento_recibo.h"

#include "base/home.h"
#include "base/textcodec.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quorel::teste {
namespace {

using pos::TDMImpressao;
using M = TVORaPosPrinterModelo;

// Reads in binary, so the CRLF line ends in the trace files survive for the exact comparisons
// below. A file that can't be opened also gives an empty array, so an empty result doesn't tell a
// missing file from an empty one.
QByteArray lerTudo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(ModeloImpressora, TextoDoTerminalEscolheOConjuntoDeComandos)
{
    // The last four rows fix the matching rule: the text is compared exactly, with case and spaces
    // counting. "EPSON" selects the Epson commands, while "epson", "EPSON " and the empty text all
    // fall back to ppTexto.
    const QList<std::pair<const char*, M>> casos {
        {"DARUMA", M::ppEscDaruma},
        {"BEMATECH", M::ppEscBematech},
        {"ELGIN", M::ppEscPosEpson},
        {"DIEBOLD", M::ppEscDiebold},
        {"EPSON", M::ppEscPosEpson},
        {"VOX", M::ppEscVox},
        {"POSSTAR", M::ppEscPosStar},
        {"JIANG", M::ppEscZJiang},
        {"GPRINTER", M::ppEscGPrinter},
        {"EPSONP2", M::ppEscEpsonP2},
        {"TEXTO", M::ppTexto},
        {"epson", M::ppTexto},
        {"", M::ppTexto},
        {"EPSON ", M::ppTexto},
    };
    for (const auto& [texto, modelo] : casos)
        EXPECT_EQ(pos::modeloDoTexto(QString::fromLatin1(texto)), modelo) << texto;
}

// A terminal on a roll printer whose port is a file in a folder with a lower-case path (the
// terminal's own port is lower-cased).
class ServicoImpressao : public AmbientePDV {
protected:
    QString pasta;
    void SetUp() override
    {
        AmbientePDV::SetUp();
        // The process id keeps test programs running at the same time apart, and the counter does
        // the same for tests within one process.
        pasta = QDir::tempPath() + QStringLiteral("/quorel-imp-%1-%2").arg(QCoreApplication::applicationPid()).arg(++s_n);
        // A process id can be reused, so a folder left by an earlier run is cleared first; its old
        // output could otherwise satisfy a contains() check.
        QDir(pasta).removeRecursively();
        QDir().mkpath(pasta);
        // Type '2' is what makes the terminal print on the roll; tests switch it to '1' to turn
        // printing off. The prefix is stored in upper case on purpose, so that the configuration
        // test can see it lower-cased.
        sql("UPDATE VENDAS_TERMINAIS SET TIPOIMPRESSORA = '2', MODELO = 'EPSON', PORTA = ? WHERE NOME = 'CAIXA01'",
            {QString(QStringLiteral("FILE:") + pasta + QStringLiteral("/saida.bin"))});
        sql("UPDATE EMPRESA SET ENDERECO = 'RUA DAS FLORES', NUMERO = '120', BAIRRO = 'CENTRO', CIDADE = 'CAMPINAS', "
            "UF = 'SP', FONE = '(19) 3232-0000' WHERE CODIGO = 1");
    }
    void TearDown() override
    {
        QDir(pasta).removeRecursively();
        AmbientePDV::TearDown();
    }
    QByteArray saida(const QString& nome = QStringLiteral("saida.bin")) { return lerTudo(pasta + QLatin1Char('/') + nome); }
    // Static because gtest builds a new fixture object for each test: an ordinary member would
    // start again at 0 and give every test of the process the same folder.
    static inline int s_n = 0;
};

TEST_F(ServicoImpressao, ConfiguracaoVemDoTerminalComPadroesNosCamposVaziosOuInvalidos)
{
    // Mixes empty fields, a text where a number belongs ('a') and two good values (L2 and
    // VELOCIDADE), so one call shows both the defaults and that valid fields are kept beside them.
    sql("UPDATE VENDAS_TERMINAIS SET MODELO = 'ELGIN', COLUNAS = NULL, LINHAS_ENTRE_CUPOM = 'a', ESPACO_ENTRE_LINHAS = NULL, "
        "L1 = NULL, L2 = 40, L3 = NULL, L4 = NULL, VELOCIDADE = 9600 WHERE NOME = 'CAIXA01'");
    TDMImpressao s(dados);
    s.ConfiguraImpressora();
    const TVORaPosPrinter& p = s.VORaPosPrinter1;
    EXPECT_TRUE(p.Ativo());
    EXPECT_EQ(p.Modelo(), M::ppEscPosEpson);
    EXPECT_EQ(p.Porta(), (QStringLiteral("file:") + pasta + QStringLiteral("/saida.bin")));
    EXPECT_EQ(p.Device().Baud(), 9600);
    // From here on, defaults stand in for unusable fields: COLUNAS NULL gives 42,
    // LINHAS_ENTRE_CUPOM 'a' gives 5, ESPACO_ENTRE_LINHAS NULL gives 0 and L1 NULL gives 32. L2
    // keeps its 40, and L3 and L4 fall back to a factor of 1.
    EXPECT_EQ(p.ColunasFonteNormal, 42);
    EXPECT_EQ(p.LinhasEntreCupons, 5);
    EXPECT_EQ(p.EspacoEntreLinhas, 0);
    EXPECT_EQ(p.ConfigLogo.KeyCode1, 32);
    EXPECT_EQ(p.ConfigLogo.KeyCode2, 40);
    EXPECT_EQ(p.ConfigLogo.FatorX, 1);
    EXPECT_EQ(p.ConfigLogo.FatorY, 1);

    // A change on the terminal row applies to the next job without a new service.
    sql("UPDATE VENDAS_TERMINAIS SET MODELO = 'TEXTO', COLUNAS = 48 WHERE NOME = 'CAIXA01'");
    s.ConfiguraImpressora();
    EXPECT_EQ(s.VORaPosPrinter1.Modelo(), M::ppTexto);
    EXPECT_EQ(s.VORaPosPrinter1.ColunasFonteNormal, 48);
}

TEST_F(ServicoImpressao, TerminalSemBobinaNaoImprimeMasGravaOTraco)
{
    sql("UPDATE VENDAS_TERMINAIS SET TIPOIMPRESSORA = '1' WHERE NOME = 'CAIXA01'");
    TDMImpressao s(dados);
    // A terminal without a roll is a normal case for a job: it returns false instead of throwing,
    // unlike the direct ImprimeTexto call at the end of this test.
    EXPECT_FALSE(s.imprimirTrabalho({QStringLiteral("<n>COZINHA</n>"), QStringLiteral("2 X PASTEL")},
                                    QStringLiteral("Restaurante.txt")));
    EXPECT_FALSE(s.VORaPosPrinter1.Ativo());
    EXPECT_TRUE(saida().isEmpty());
    // The trace holds the lines as the caller gave them, with the <n> tags not interpreted, and
    // each line ends in CRLF, the last one included.
    EXPECT_EQ(lerTudo(Home::caminho(QStringLiteral("Restaurante.txt"))), QByteArray("<n>COZINHA</n>\r\n2 X PASTEL\r\n"));
    // Printing straight on the inactive printer is refused by the printer itself.
    EXPECT_THROW(s.ImprimeTexto(QStringLiteral("x")), std::exception);
}

TEST_F(ServicoImpressao, TerminalQuePassaParaA4NaoImprimeMaisNaBobina)
{
    // One service runs both jobs, so the printer is still set up from the first when the second
    // starts. The second job has to notice the changed row and not reuse that state.
    TDMImpressao s(dados);
    ASSERT_TRUE(s.imprimirTrabalho({QStringLiteral("PRIMEIRO")}, QStringLiteral("Suprimento.txt")));
    sql("UPDATE VENDAS_TERMINAIS SET TIPOIMPRESSORA = '1' WHERE NOME = 'CAIXA01'");
    EXPECT_FALSE(s.imprimirTrabalho({QStringLiteral("SEGUNDO")}, QStringLiteral("Suprimento.txt")));
    s.VORaPosPrinter1.Desativar();
    EXPECT_TRUE(saida().contains("PRIMEIRO"));
    EXPECT_FALSE(saida().contains("SEGUNDO"));
    // The trace is replaced by each job, not appended to, and it is written even when nothing
    // prints: only SEGUNDO remains, although the roll got only PRIMEIRO.
    EXPECT_EQ(lerTudo(Home::caminho(QStringLiteral("Suprimento.txt"))), QByteArray("SEGUNDO\r\n"));
}

TEST_F(ServicoImpressao, PortaInvalidaFalhaAntesDoTraco)
{
    // Port 1 on the local machine is expected to have no listener, so opening the connection fails
    // without needing a network.
    sql("UPDATE VENDAS_TERMINAIS SET PORTA = 'TCP:127.0.0.1:1' WHERE NOME = 'CAIXA01'");
    TDMImpressao s(dados);
    EXPECT_THROW(s.imprimirTrabalho({QStringLiteral("x")}, QStringLiteral("delivery.txt")), std::exception);
    // No other test here uses this trace name, so its absence shows that the port is opened before
    // the trace is written.
    EXPECT_FALSE(QFile::exists(Home::caminho(QStringLiteral("delivery.txt"))));
}

TEST_F(ServicoImpressao, DoisTrabalhosEmDuasPortasCadaUmNaSua)
{
    TDMImpressao s(dados);
    // Ports given by the caller (bar, kitchen) are used verbatim, upper case included.
    const QString bar = QStringLiteral("FILE:") + pasta + QStringLiteral("/BAR.bin");
    // The mixed-case file names matter: on a case-sensitive file system a lower-cased port would
    // write to other files, and the reads below would come back empty.
    const QString cozinha = QStringLiteral("FILE:") + pasta + QStringLiteral("/Cozinha.bin");
    ASSERT_TRUE(s.imprimirTrabalho({QStringLiteral("PEDIDO BAR")}, QStringLiteral("Restaurante.txt"), bar));
    ASSERT_TRUE(s.imprimirTrabalho({QStringLiteral("PEDIDO COZINHA")}, QStringLiteral("Restaurante.txt"), cozinha));
    // The second job has already moved the printer from the bar's port to the kitchen's, so one
    // call ends the work on both before the files are read.
    s.VORaPosPrinter1.Desativar();
    EXPECT_TRUE(saida(QStringLiteral("BAR.bin")).contains("PEDIDO BAR"));
    EXPECT_FALSE(saida(QStringLiteral("BAR.bin")).contains("PEDIDO COZINHA"));
    EXPECT_TRUE(saida(QStringLiteral("Cozinha.bin")).contains("PEDIDO COZINHA"));
    EXPECT_FALSE(saida(QStringLiteral("Cozinha.bin")).contains("PEDIDO BAR"));
    // The trace file holds the last job of that producer.
    EXPECT_EQ(lerTudo(Home::caminho(QStringLiteral("Restaurante.txt"))), QByteArray("PEDIDO COZINHA\r\n"));
}

TEST_F(ServicoImpressao, LogoDaEmpresaCentralizadoQuandoOArquivoExiste)
{
    const QString logo = pasta + QStringLiteral("/logo.bmp");
    QImage img(64, 16, QImage::Format_Mono);
    // In a new mono image index 1 is white and index 0 is black, so this is a white field, and the
    // loop draws one black line across row 8.
    img.fill(1);
    for (int x = 0; x < 64; ++x)
        img.setPixel(x, 8, 0);
    ASSERT_TRUE(img.save(logo, "BMP"));
    sql("UPDATE VENDAS_PARAMETROS SET LOGOMARCA = ? WHERE EMPRESA = 1", {logo});

    TDMImpressao s(dados);
    ASSERT_TRUE(s.imprimirTrabalho({QStringLiteral("COM LOGO"), QStringLiteral("</corte_total>")}, QStringLiteral("a.txt")));
    s.VORaPosPrinter1.Desativar();
    QTemporaryDir j;
    // The raw bytes are decoded back into receipt lines, where a picture appears as a marker with
    // its size. This lets the test check size and position without depending on the printer's
    // image encoding.
    const ReciboJulgado r = julgarRecibo(saida(), j.path());
    ASSERT_TRUE(r.ok) << qPrintable(r.erro);
    const QString todo = r.linhas.join(QLatin1Char('\n'));
    EXPECT_TRUE(todo.contains(QStringLiteral("[IMAGE 64x16]"))) << qPrintable(todo);
    // This needs the check above it: indexOf gives -1 for a missing image, which would also be
    // less than the position of the text.
    EXPECT_LT(todo.indexOf(QStringLiteral("[IMAGE")), todo.indexOf(QStringLiteral("COM LOGO")));

    // The file deleted: the job prints without it and without an error.
    QFile::remove(logo);
    // The first job's output contains the image, so it must go before the second job, or the final
    // check could find the old picture.
    QFile::remove(pasta + QStringLiteral("/saida.bin"));
    ASSERT_TRUE(s.imprimirTrabalho({QStringLiteral("SEM LOGO")}, QStringLiteral("a.txt")));
    s.VORaPosPrinter1.Desativar();
    EXPECT_TRUE(saida().contains("SEM LOGO"));
    EXPECT_FALSE(julgarRecibo(saida(), j.path()).linhas.join(QLatin1Char('\n')).contains(QStringLiteral("[IMAGE")));
}

// --- drawer and reprint -----------------------------------------------------------------------

// The fiscal module's printing as the reprint screen and the drawer see it, recording the calls.
class FiscalGravado : public pos::ImpressaoFiscal {
public:
    TVORaPosPrinter p;
    QStringList xmls, situacoes;
    // Each call adds three values in the order federal, municipal, state, so the taxes of document
    // i start at index 3 * i.
    QList<Currency> tributos;
    // Hands out the same object the tests configure, so activating p is visible to the code that
    // asks for the printer.
    TVORaPosPrinter& impressora() override { return p; }
    void ImprimirNFe(const QString& xml, const QString& situacao, const QString& tipo, Currency fed, Currency mun,
                     Currency est) override
    {
        EXPECT_EQ(tipo, QStringLiteral("NFCe"));
        xmls << xml;
        situacoes << situacao;
        tributos << fed << mun << est;
    }
};

TEST_F(ServicoImpressao, GavetaSoAbreComAImpressoraFiscalAtiva)
{
    FiscalGravado f;
    f.p.setModelo(M::ppEscPosEpson);
    f.p.setPorta(QStringLiteral("FILE:") + pasta + QStringLiteral("/gaveta.bin"));
    // Model and port are already set here, so the refusal depends on the printer being inactive.
    // It is reported as false, and the port file is not even created.
    EXPECT_FALSE(pos::abrirGaveta(f));
    EXPECT_FALSE(QFile::exists(pasta + QStringLiteral("/gaveta.bin")));
    f.p.Ativar();
    EXPECT_TRUE(pos::abrirGaveta(f));
    f.p.Desativar();
    // ESC p, drawer pin 0 (drawer 1).
    EXPECT_TRUE(saida(QStringLiteral("gaveta.bin")).contains(QByteArray("\x1Bp\x00", 3)));
}

const char* kXml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc><NFe><infNFe Id=\"NFe%1\" versao=\"4.00\"><ide>"
                   "<serie>%2</serie><nNF>%3</nNF><dhEmi>2026-12-12T10:30:00-03:00</dhEmi><tpAmb>2</tpAmb></ide>"
                   "<total><ICMSTot><vNF>%4</vNF></ICMSTot></total></infNFe><infNFeSupl><qrCode>"
                   "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=%1|2|2|1|ABCDEF</qrCode>"
                   "<urlChave>https://www.homologacao.nfce.fazenda.sp.gov.br/consulta</urlChave></infNFeSupl></NFe></nfeProc>";

QString chave(int serie, int numero)
{
    return QStringLiteral("352612123456780001956500%1%2100000001%3")
        .arg(serie)
        .arg(numero, 9, 10, QLatin1Char('0'))
        .arg(serie % 10);
}

class Reimpressao : public ServicoImpressao {
protected:
    void nota(int codigo, int numero, int serie, const char* situacao, int empresa, const char* total, const char* emissao)
    {
        // Chained arg() calls fill the lowest marker left, so the order key, series, number, total
        // must follow %1 to %4. The key replaces both %1 markers, in the Id and in the QR code.
        const QString x = QString::fromLatin1(kXml).arg(chave(serie, numero)).arg(serie).arg(numero).arg(QString::fromLatin1(total));
        sql("INSERT INTO NFCE_MASTER (CODIGO, NUMERO, SERIE, SITUACAO, FKEMPRESA, TOTAL, DATA_EMISSAO, ID_CLIENTE, XML, "
            "TRIB_FED, TRIB_MUN, TRIB_EST) VALUES (?, ?, ?, ?, ?, ?, ?, 1, ?, 1.25, 0.50, 2.10)",
            {codigo, numero, QString::number(serie), QString::fromLatin1(situacao), empresa, QString::fromLatin1(total),
             QDate::fromString(QString::fromLatin1(emissao), QStringLiteral("dd/MM/yyyy")), x});
    }
};

TEST_F(Reimpressao, ListaTransmitidasEContingenciaDoPeriodoEImprimePelaChave)
{
    // Dated on the first day of the search, so finding it shows that the start of the period is
    // included.
    nota(1, 15, 1, "T", 1, "10.50", "10/12/2026");
    nota(2, 15, 2, "O", 1, "22.00", "11/12/2026"); // same number, other series
    nota(3, 16, 1, "C", 1, "5.00", "11/12/2026"); // cancelled: not listed
    nota(4, 17, 1, "T", 1, "7.00", "13/12/2026"); // outside the period
    FiscalGravado f;
    pos::ReimprimirLogica r(dados, f);
    const auto lista = r.pesquisar(QStringLiteral("10/12/2026"), QStringLiteral("12/12/2026"));
    ASSERT_EQ(lista.size(), 2);
    EXPECT_EQ(lista[0].numero, 15);
    // Both listed notes have number 15, so the total is what tells them apart: 22.00 is the one of
    // series 2, listed ahead of series 1.
    EXPECT_EQ(lista[0].total.toString(2), QStringLiteral("22.00"));
    EXPECT_EQ(lista[0].cliente, QStringLiteral("CONSUMIDOR FINAL"));

    // Each row prints its own document, never the first one sharing its number.
    for (const auto& n : lista)
        r.imprimir(n);
    ASSERT_EQ(f.xmls.size(), 2);
    EXPECT_TRUE(f.xmls[0].contains(chave(2, 15)));
    EXPECT_TRUE(f.xmls[1].contains(chave(1, 15)));
    EXPECT_EQ(f.situacoes, (QStringList {QStringLiteral("O"), QStringLiteral("T")}));
    EXPECT_EQ(f.tributos.mid(0, 3), (QList<Currency> {Currency::parse(u"1.25").value(), Currency::parse(u"0.5").value(), Currency::parse(u"2.1").value()}));

    // Number 0 and a document that vanished are told; a bad date is refused.
    pos::ReimprimirLogica::Nota zero = lista[0];
    // Changed on a copy, because lista[0] must keep its real number for the deleted-document case
    // below.
    zero.numero = 0;
    // The inner catch checks the message and throws again, so that EXPECT_THROW can still check
    // the type; swallowing the error there would make the test fail.
    EXPECT_THROW(
        {
            try {
                r.imprimir(zero);
            } catch (const Erro& e) {
                EXPECT_EQ(e.mensagem(), QStringLiteral("Informe o número da NFC-e"));
                throw;
            }
        },
        Erro);
    // The row goes while lista[0] still describes it, so the error shows that printing looks the
    // document up again and doesn't rely on the list.
    sql("DELETE FROM NFCE_MASTER WHERE CODIGO = 2");
    try {
        r.imprimir(lista[0]);
        // Reached only when imprimir returns normally; without it, a missing error would pass
        // unnoticed.
        ADD_FAILURE() << "imprimiu uma NFC-e apagada";
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("NFC-e não encontrado!"));
    }
    EXPECT_THROW(r.pesquisar(QStringLiteral("32/12/2026"), QStringLiteral("12/12/2026")), Erro);
}

} // namespace
} // namespace quorel::teste
