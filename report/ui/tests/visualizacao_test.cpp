// The preview window, driven from the keyboard offscreen, and datasets taken from the database.
#include "base/home.h"
#include "db/dataset.h"
#include "report/pintor.h"
#include "report/registro.h"
#include "report/ui/adaptador.h"
#include "report/ui/visualizacao.h"
#include "testsupport/testdatabase.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QHash>
#include <QKeyEvent>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QScrollArea>
#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::relatorio;

namespace {

// sendEvent delivers the key before it returns, so a test can check the effect on the next line.
// It goes straight to the widget, which needs neither focus nor to be shown.
void tecla(QWidget* w, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

// The row count decides how many pages the report takes: the tests use 150 rows for several pages
// and 3 for a single one. Each customer name ends in its row number, which lets a test look for
// the last row.
Dados dadosDeTeste(int linhas)
{
    ConjuntoDados emp(ConjuntoEmpresa, {QStringLiteral("FANTASIA"), QStringLiteral("RAZAO"), QStringLiteral("ENDERECO"), QStringLiteral("NUMERO"), QStringLiteral("BAIRRO"), QStringLiteral("FONE"), QStringLiteral("EMAIL")});
    emp.adicionar({QStringLiteral("PADARIA PÃO QUENTE"), QStringLiteral("PÃO QUENTE ALIMENTOS LTDA"), QStringLiteral("AV. BRASIL"), QStringLiteral("1500"),
                   QStringLiteral("JARDIM AMÉRICA"), QStringLiteral("(19) 3456-7890"), QStringLiteral("padaria@paoquente.com.br")});
    ConjuntoDados rec(QStringLiteral("frxDBReceber"), {QStringLiteral("CODIGO"), QStringLiteral("CLIENTE"), QStringLiteral("VENCIMENTO"), QStringLiteral("VALOR"), QStringLiteral("JUROS"), QStringLiteral("DIAS")});
    for (int i = 1; i <= linhas; ++i)
        rec.adicionar({i, QStringLiteral("CLIENTE DE NOME LONGO Nº %1").arg(i), QDate(2026, 3, 1).addDays(i), 57.3 * i, 0.1 * i, i % 40});
    Dados d;
    d.adicionar(emp);
    d.adicionar(rec);
    return d;
}

// SALDO is already formatted text, so the report is expected to print 12.345,67 exactly as given
// here.
Variaveis respostas()
{
    return [](const QString& n) -> std::optional<QString> {
        if (n == u"PARAMETRO")
            return QStringLiteral("Empresa:<todas as empresas> | Periodo de :01/03/2026 até 31/05/2026");
        if (n == u"SALDO")
            return QStringLiteral("12.345,67");
        return std::nullopt;
    };
}

// Runs a command-line tool and waits up to 60 seconds. The arguments go as a list without a shell,
// so file names with spaces need no quoting. If the tool can't be started the result is empty, and
// the caller's check on the text fails.
QString rodar(const QString& programa, const QStringList& args)
{
    QProcess p;
    p.start(programa, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST(Visualizacao, TeclasPaginasExportacaoEImpressao)
{
    QTemporaryDir dir;
    QStringList avisos;
    OpcoesVisualizacao op;
    op.exportaPlanilha = true;
    op.avisar = [&](const QString& t) { avisos << t; };
    // Keeps the proposed name but moves it to the temporary folder. The files looked for below are
    // therefore named after the report's title.
    op.escolherArquivo = [&](const QString&, const QString& sugestao, const QString&) {
        return dir.filePath(QFileInfo(sugestao).completeBaseName()); // extension added by the window
    };
    // With two copies the printed file must hold twice the pages of the preview, which is checked
    // after F4.
    op.impressao.NumCopias = 2;
    // Takes the place of the print dialog. Sending the output to a PDF means no printer is needed,
    // and returning true lets the printing go on.
    op.configurarImpressora = [&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(dir.filePath(QStringLiteral("impresso.pdf")));
        return true;
    };
    JanelaVisualizacao j(prepararRelatorio(QStringLiteral("RelReceber.fr3"), dadosDeTeste(150), respostas(), dir.path()), op);
    j.resize(1024, 768);
    j.show();
    // "Largura da página": the page fills the viewport's width, also after the window changes size.
    auto* rolagem = j.findChild<QScrollArea*>();
    ASSERT_NE(rolagem, nullptr);
    for (const QSize tamanho : {QSize(1024, 768), QSize(700, 500)}) {
        j.resize(tamanho);
        // Resizing is followed by queued layout work; it has to run before the widths are
        // measured.
        QApplication::processEvents();
        EXPECT_NEAR(rolagem->widget()->width(), rolagem->viewport()->width() - 24, 2) << tamanho.width();
    }
    j.resize(1024, 768);
    QApplication::processEvents();
    const int n = j.paginas();
    // At least three pages are needed for the keys to be told apart: after one Page Down the
    // window is on index 1, and End must still move on from there.
    ASSERT_GE(n, 3);
    EXPECT_EQ(j.textoPagina(), QStringLiteral("Página 1 de %1").arg(n));
    tecla(&j, Qt::Key_PageDown);
    // pagina() counts from zero while the text shown counts from one, so index 1 is the second
    // page.
    EXPECT_EQ(j.pagina(), 1);
    tecla(&j, Qt::Key_End);
    EXPECT_EQ(j.pagina(), n - 1);
    tecla(&j, Qt::Key_PageDown);
    EXPECT_EQ(j.pagina(), n - 1) << "no page past the last";
    tecla(&j, Qt::Key_Home);
    EXPECT_EQ(j.textoPagina(), QStringLiteral("Página 1 de %1").arg(n));

    // Here the variable is the path of the image to write, whereas the menu list test below takes
    // it as a folder.
    if (qEnvironmentVariableIsSet("QUOREL_CAPTURA"))
        j.grab().save(qEnvironmentVariable("QUOREL_CAPTURA"));

    tecla(&j, Qt::Key_F6);
    const QString pdf = dir.filePath(QStringLiteral("RELATÓRIO - CONTAS À RECEBER.pdf"));
    ASSERT_TRUE(QFile::exists(pdf));
    // The final "-" makes pdftotext write to standard output, where rodar() picks it up. Finding
    // row 150, the last one, shows that the export covers more than the page on view.
    const QString texto = rodar(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(texto.contains(QStringLiteral("PADARIA PÃO QUENTE")));
    EXPECT_TRUE(texto.contains(QStringLiteral("CLIENTE DE NOME LONGO Nº 150")));
    EXPECT_TRUE(texto.contains(QStringLiteral("SALDO: 12.345,67")));
    // F7 and F8 write a spreadsheet and a CSV file only because exportaPlanilha was set above; the
    // next test covers the keys without it.
    tecla(&j, Qt::Key_F7);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("RELATÓRIO - CONTAS À RECEBER.xlsx"))));
    tecla(&j, Qt::Key_F8);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("RELATÓRIO - CONTAS À RECEBER.csv"))));

    tecla(&j, Qt::Key_F4);
    const QString info = rodar(QStringLiteral("pdfinfo"), {dir.filePath(QStringLiteral("impresso.pdf"))});
    // With n = 4 the count must be 8. The line break in the pattern ends the number, so 8 can't
    // match the start of 80.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(2 * n)))) << info.toStdString();
    // Failures reach the user through avisar, so an empty list means that none of the exports nor
    // the printing complained.
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(QLatin1Char('\n')).toStdString();

    tecla(&j, Qt::Key_Escape);
    EXPECT_FALSE(j.isVisible());
    EXPECT_EQ(j.result(), QDialog::Rejected);
}

TEST(Visualizacao, SemPlanilhaQuandoATelaNaoOferece)
{
    QTemporaryDir dir;
    int escolhas = 0;
    OpcoesVisualizacao op;
    // Counts how often a file is asked for and returns an empty name, which the window takes as a
    // cancelled dialog.
    op.escolherArquivo = [&](const QString&, const QString&, const QString&) {
        ++escolhas;
        return QString();
    };
    JanelaVisualizacao j(prepararRelatorio(QStringLiteral("RelReceber.fr3"), dadosDeTeste(2), respostas(), dir.path()), op);
    // The window must be shown first: children of a hidden window all report isVisible() as false,
    // and the button check below would prove nothing.
    j.show();
    tecla(&j, Qt::Key_F7);
    tecla(&j, Qt::Key_F8);
    // The keys must be ignored as well as the buttons hidden, since a shortcut could otherwise
    // still reach the export.
    EXPECT_EQ(escolhas, 0);
    for (QPushButton* b : j.findChildren<QPushButton*>()) {
        if (b->text().startsWith(QStringLiteral("F7")) || b->text().startsWith(QStringLiteral("F8"))) {
            EXPECT_FALSE(b->isVisible()) << b->text().toStdString();
        }
    }
    tecla(&j, Qt::Key_F6);
    EXPECT_EQ(escolhas, 1) << "PDF is always offered; a cancelled choice writes nothing";
}

TEST(Visualizacao, ModeloAusenteAvisaENaoAbre)
{
    QTemporaryDir dir;
    QStringList avisos;
    OpcoesVisualizacao op;
    op.avisar = [&](const QString& t) { avisos << t; };
    // A missing layout comes back as false plus one notice, not as an exception to the caller. The
    // error text from loading is passed on unchanged.
    EXPECT_FALSE(visualizarRelatorio(nullptr, QStringLiteral("RelInexistente.fr3"), dadosDeTeste(1), {}, op, dir.path()));
    EXPECT_EQ(avisos, QStringList {QStringLiteral("Modelo de relatório não encontrado: RelInexistente.fr3")});
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty() || !qobject_cast<JanelaVisualizacao*>(QApplication::activeModalWidget()));
}

TEST(Visualizacao, AbreModalESaiComEsc)
{
    QTemporaryDir dir;
    bool viu = false;
    // visualizarRelatorio blocks in its own event loop until the window closes, so the check is
    // queued beforehand and runs inside that loop. The Escape key it sends is what lets the call
    // below return.
    QTimer::singleShot(0, [&] {
        auto* j = qobject_cast<JanelaVisualizacao*>(QApplication::activeModalWidget());
        // Stays false when no preview is the active modal window, so a missing window fails the
        // test rather than crashing it.
        viu = j && j->paginas() == 1;
        if (j)
            tecla(j, Qt::Key_Escape);
    });
    // The result is true even though Escape rejects the dialog: it tells that the report was
    // shown, not how the window was closed.
    EXPECT_TRUE(visualizarRelatorio(nullptr, QStringLiteral("RelReceber.fr3"), dadosDeTeste(3), respostas(), {}, dir.path()));
    EXPECT_TRUE(viu);
}

TEST(Adaptador, LinhasDoBancoViramConjunto)
{
    teste::BancoTeste banco;
    Dataset ds(banco.conexao());
    // RDB$DATABASE is Firebird's system table with a single row, so each SELECT yields one literal
    // row and the test needs no tables of its own.
    ds.setSql(QStringLiteral("SELECT 1 AS CODIGO, CAST('ÁGUA MINERAL' AS VARCHAR(30)) AS NOME, CAST(10.55 AS NUMERIC(15,2)) AS VALOR "
                             "FROM RDB$DATABASE UNION ALL "
                             "SELECT 2, 'PÃO FRANCÊS', CAST(3.25 AS NUMERIC(15,2)) FROM RDB$DATABASE"));
    ds.abrir();
    // Moves to the second row before copying. The copy must still begin at the first row, giving 2
    // records, and then return to position 1.
    ds.proximo();
    const ConjuntoDados cd = conjuntoDeDataset(QStringLiteral("frxDBProduto"), ds);
    EXPECT_EQ(ds.posicao(), 1) << "the dataset stays on its row";
    ASSERT_EQ(cd.registros(), 2);
    // Row indexes count from zero, and the lower-case name finds the column NOME because field
    // lookup ignores case.
    EXPECT_EQ(cd.valor(1, QStringLiteral("nome")).toString(), QStringLiteral("PÃO FRANCÊS"));

    Dados dados;
    dados.adicionar(cd);
    const Documento doc = prepararRelatorio(QStringLiteral("RelProdutoPreco.fr3"), dados, {}, banco.pasta());
    QStringList textos;
    for (const Operacao& o : doc.paginas[0].operacoes)
        textos << o.texto();
    EXPECT_TRUE(textos.contains(QStringLiteral("ÁGUA MINERAL")));
    // 10.55 + 3.25 = 13.80, printed with a decimal comma.
    EXPECT_TRUE(textos.contains(QStringLiteral("13,80"))) << "money columns total exactly: " << textos.join(QLatin1Char('|')).toStdString();

    // The query has been executed but not advanced, so the first next() in the copy lands on its
    // only row.
    QSqlQuery q = banco.conexao().executar(QStringLiteral("SELECT CAST('X' AS CHAR(1)) AS LETRA FROM RDB$DATABASE"));
    const ConjuntoDados c2 = conjuntoDeConsulta(QStringLiteral("q"), q);
    EXPECT_EQ(c2.campos(), QStringList {QStringLiteral("LETRA")});
    EXPECT_EQ(c2.registros(), 1);
}

TEST(Visualizacao, SemPreviaVaiDiretoParaAImpressora)
{
    QTemporaryDir dir;
    QStringList avisos;
    OpcoesVisualizacao op;
    // Without the preview no modal loop is entered, so the call returns by itself and no key has
    // to be queued.
    op.impressao.MostraPreview = false;
    op.avisar = [&](const QString& t) { avisos << t; };
    bool perguntou = false;
    op.configurarImpressora = [&](QPrinter& p) {
        perguntou = true;
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(dir.filePath(QStringLiteral("direto.pdf")));
        return true;
    };
    EXPECT_TRUE(visualizarRelatorio(nullptr, QStringLiteral("RelReceber.fr3"), dadosDeTeste(3), respostas(), op, dir.path()));
    // Skipping the preview does not skip the printer setup, which must still be asked for.
    EXPECT_TRUE(perguntou);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("direto.pdf"))));
    EXPECT_TRUE(avisos.isEmpty());

    op.configurarImpressora = [](QPrinter&) { return false; }; // the user cancelled the print dialog
    // A cancelled setup counts as not printed and gives false.
    EXPECT_FALSE(imprimirDocumento(nullptr, prepararRelatorio(QStringLiteral("RelReceber.fr3"), dadosDeTeste(1), {}, dir.path()), op));
}

// "F6 | PDF" opens its save dialog in the data folder's "Relatorio", never in the folder the
// program was started from; after one export, in the folder chosen then.
TEST(Visualizacao, SalvarPdfAbreNaPastaDeDados)
{
    QTemporaryDir home;
    QTemporaryDir outra;
    // The home folder is shared by the whole process, so it is set before the key press that makes
    // the window propose a path.
    Home::definir(home.path());
    QStringList sugestoes;
    OpcoesVisualizacao op;
    op.avisar = [](const QString&) {};
    op.escolherArquivo = [&](const QString&, const QString& sugestao, const QString&) {
        sugestoes << sugestao;
        // Both exports go to a folder other than the home one, so the second proposal can show
        // that the last choice is remembered.
        return outra.filePath(QStringLiteral("escolhido"));
    };
    JanelaVisualizacao j(prepararRelatorio(QStringLiteral("RelReceber.fr3"), dadosDeTeste(3), respostas(), home.path()), op);
    tecla(&j, Qt::Key_F6);
    tecla(&j, Qt::Key_F6);
    // Put back before the assertions, because a failing ASSERT leaves the test at once and later
    // tests would inherit a folder that is deleted with the QTemporaryDir.
    Home::definir(QDir::tempPath());
    ASSERT_EQ(sugestoes.size(), 2);
    // The first proposal comes from the home folder, the second from the folder picked in the
    // first export.
    EXPECT_EQ(QFileInfo(sugestoes[0]).absolutePath(), QDir(home.path()).filePath(QStringLiteral("Relatorio")));
    EXPECT_TRUE(sugestoes[0].endsWith(QStringLiteral(".pdf")));
    EXPECT_EQ(QFileInfo(sugestoes[1]).absolutePath(), QDir(outra.path()).absolutePath());
    EXPECT_TRUE(QFile::exists(outra.filePath(QStringLiteral("escolhido.pdf"))));
}

// The file name offered for a document is one every file system takes: a slip's title names its
// agency and account with ':' ("Ag:1234-5 Conta:12345-0"), which some systems refuse in a name.
TEST(Visualizacao, NomeDoArquivoSemCaracteresRecusados)
{
    struct Caso {
        const char* titulo;
        const char* nome;
    };
    // A colon becomes a space; slashes and the other refused characters each become one hyphen, so
    // two in a row give "--". Line breaks and tabs vanish, a trailing dot is dropped, and a title
    // with nothing left falls back to "Relatorio".
    const Caso casos[] = {
        {"Boleto - Banco do Brasil Ag:1234-5 Conta:12345-0", "Boleto - Banco do Brasil Ag 1234-5 Conta 12345-0"},
        {"Vendas 01/05/2026 a 31/05/2026", "Vendas 01-05-2026 a 31-05-2026"},
        {"A\\B*C?\"D\"<E>|F", "A-B-C--D--E--F"},
        {"Linha\nquebrada\t.", "Linhaquebrada"},
        {"", "Relatorio"},
        {"...", "Relatorio"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(JanelaVisualizacao::nomeDeArquivo(QString::fromUtf8(c.titulo)), QString::fromUtf8(c.nome)) << c.titulo;

    // The save dialog is offered that name.
    QTemporaryDir home;
    Home::definir(home.path());
    QString sugestao;
    OpcoesVisualizacao op;
    op.avisar = [](const QString&) {};
    op.escolherArquivo = [&](const QString&, const QString& s, const QString&) {
        sugestao = s;
        // The empty name cancels the export, so only the proposal is recorded and no file is
        // written.
        return QString();
    };
    Documento doc = prepararRelatorio(QStringLiteral("RelReceber.fr3"), dadosDeTeste(1), respostas(), home.path());
    // The title is replaced after the report was prepared, so the proposed name has to come from
    // the document handed to the window.
    doc.titulo = QStringLiteral("Boleto - Banco do Brasil Ag:1234-5 Conta:12345-0");
    JanelaVisualizacao j(doc, op);
    tecla(&j, Qt::Key_F6);
    Home::definir(QDir::tempPath());
    EXPECT_EQ(QFileInfo(sugestao).fileName(), QStringLiteral("Boleto - Banco do Brasil Ag 1234-5 Conta 12345-0.pdf"));
}

// The menu's stock and customer lists print a few columns under readable headings, not every
// column of the table under its raw name.
TEST(Visualizacao, ListasDoMenuComCabecalhosLegiveis)
{
    ConjuntoDados emp(ConjuntoEmpresa, {QStringLiteral("FANTASIA"), QStringLiteral("RAZAO")});
    emp.adicionar({QStringLiteral("LOJA"), QStringLiteral("LOJA LTDA")});
    // QTD_ATUAL is in the data but not among the headings expected below, which shows that the
    // registered columns choose what is printed, not the dataset.
    ConjuntoDados g(QStringLiteral("frxDBEstoqueGrade"), {QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO"), QStringLiteral("GRADE"), QStringLiteral("QTD"), QStringLiteral("PRECO"), QStringLiteral("QTD_ATUAL")});
    g.adicionar({1, QStringLiteral("CAMISA"), QStringLiteral("P AZUL"), 3.0, 49.9, 10.0});
    Dados d;
    d.adicionar(emp);
    d.adicionar(g);
    // The folder does not exist, so no layout file from it can replace the registered columns.
    const Definicao def = carregarModelo(QStringLiteral("RelEstoqueGrade.fr3"), d, QDir::tempPath() + QStringLiteral("/nao-existe")).definicao;
    ASSERT_TRUE(def.cabecalhoColunas.has_value());
    QStringList cabecalhos;
    // A heading band may also hold elements that aren't text, and these are passed over before
    // comparing.
    for (const Elemento& e : def.cabecalhoColunas->elementos)
        if (e.tipo == TipoElemento::Texto)
            cabecalhos << e.texto;
    EXPECT_EQ(cabecalhos, (QStringList {QStringLiteral("Código"), QStringLiteral("Produto"), QStringLiteral("Tamanho / Cor"), QStringLiteral("Estoque"), QStringLiteral("Preço")}));
    // With QUOREL_CAPTURA naming a folder, the first page of each list as it prints, to be looked at.
    if (const QString pasta = qEnvironmentVariable("QUOREL_CAPTURA"); !pasta.isEmpty()) {
        const std::pair<const char*, const char*> listas[] = {
            {"RelRestricoes.fr3", "frxDBRestricoes"},
            {"RelEstoqueNegativoR.fr3", "frxDBEstoqueNegativoR"},
            {"RelEstoqueMinimo.fr3", "frxDBEstoqueMinimo"},
            {"RelEstoqueConf.fr3", "frxDBConferencia"},
            {"RelEstoqueGrade.fr3", "frxDBEstoqueGrade"},
            {"RelEstoqueComposicao.fr3", "frxDBComposicao_M"},
        };
        // A row of each list's own columns, as the shop's data would fill them.
        const QHash<QString, QVariant> exemplo {
            {QStringLiteral("CODIGO"), 1027},
            {QStringLiteral("RAZAO"), QStringLiteral("JOSÉ DA SILVA COMÉRCIO DE ALIMENTOS")},
            {QStringLiteral("CNPJ"), QStringLiteral("123.456.789-09")},
            {QStringLiteral("FONE1"), QStringLiteral("(11) 99999-0000")},
            {QStringLiteral("MUNICIPIO"), QStringLiteral("SÃO PAULO")},
            {QStringLiteral("UF"), QStringLiteral("SP")},
            {QStringLiteral("SPC"), QStringLiteral("S")},
            {QStringLiteral("CCF"), QStringLiteral("N")},
            {QStringLiteral("REFERENCIA"), QStringLiteral("REF-0091")},
            {QStringLiteral("CODBARRA"), QStringLiteral("7891000100103")},
            {QStringLiteral("DESCRICAO"), QStringLiteral("ARROZ AGULHINHA TIPO 1 PACOTE 5KG")},
            {QStringLiteral("UNIDADE"), QStringLiteral("UN")},
            {QStringLiteral("LOCALIZACAO"), QStringLiteral("CORREDOR 3")},
            {QStringLiteral("GRADE"), QStringLiteral("P AZUL")},
            {QStringLiteral("QTD"), -3.0},
            {QStringLiteral("QTD_ATUAL"), -3.0},
            {QStringLiteral("QTD_MIN"), 12.0},
            {QStringLiteral("PR_CUSTO"), 18.35},
            {QStringLiteral("PR_VENDA"), 25.9},
            {QStringLiteral("PRECO"), 49.9},
            {QStringLiteral("CONFERIDO"), QStringLiteral("____________")},
        };
        for (const auto& [arquivo, conjunto] : listas) {
            const ModeloRegistrado* m = RegistroRelatorios::padrao().modelo(QString::fromLatin1(arquivo));
            ASSERT_NE(m, nullptr) << arquivo;
            QStringList campos;
            QVariantList linha;
            // Fields and values are both taken from the registered columns, so they stay in step.
            // A column with no example prints its own name, which makes the gap easy to see in the
            // picture.
            for (const auto& [campo, cabecalho] : m->colunas) {
                campos << campo;
                linha << exemplo.value(campo, campo);
            }
            ConjuntoDados r(QString::fromLatin1(conjunto), campos);
            for (int n = 0; n < 3; ++n)
                r.adicionar(linha);
            Dados dr;
            dr.adicionar(emp);
            dr.adicionar(r);
            // Drops the four characters of ".fr3", so RelEstoqueMinimo.fr3 is saved as
            // relatorio-relestoqueminimo.png.
            const QString nome = QString::fromLatin1(arquivo).chopped(4).toLower();
            imagemPagina(prepararRelatorio(QString::fromLatin1(arquivo), dr, respostas(), QDir::tempPath() + QStringLiteral("/nao-existe")), 0, 110)
                .save(pasta + QStringLiteral("/relatorio-") + nome + QStringLiteral(".png"));
        }
    }
    const ModeloRegistrado* spc = RegistroRelatorios::padrao().modelo(QStringLiteral("RelRestricoes.fr3"));
    ASSERT_NE(spc, nullptr);
    EXPECT_EQ(spc->titulo, QStringLiteral("CLIENTES COM RESTRIÇÃO - SPC/CCF"));
    // RelEstoqueGrade is not in this list because its headings were compared word for word above.
    for (const char* nome : {"RelRestricoes.fr3", "RelEstoqueNegativoR.fr3", "RelEstoqueMinimo.fr3", "RelEstoqueConf.fr3",
                             "RelEstoqueComposicao.fr3"}) {
        const ModeloRegistrado* m = RegistroRelatorios::padrao().modelo(QString::fromLatin1(nome));
        ASSERT_NE(m, nullptr) << nome;
        // Without a minimum, an entry with no columns would pass the loop below without a single
        // check.
        EXPECT_GE(m->colunas.size(), 4) << nome;
        // An underscore gives away a raw field name such as QTD_MIN used as a heading.
        for (const auto& [campo, cabecalho] : m->colunas)
            EXPECT_FALSE(cabecalho.contains(u'_')) << nome << " " << campo.toStdString();
    }
}
