// The NFC-e management screen without its window: period, status tabs, the column search (the
// typed text bound) and order, the last search started winning, the buttons by the edit right,
// the lines page and the list report (its PDF read back with pdftotext); and the window itself,
// driven by its keys.
#include "apoio_fiscal.h"
#include "app/shell/menu.h"
#include "base/errors.h"
#include "issuing/configuracao_fiscal.h"
#include "issuing/dmnfe.h"
#include "issuing/editor_produto.h"
#include "issuing/nfce/nfce_tela.h"
#include "issuing/nfce/nfce_tela_widget.h"
#include "issuing/nfce/substituicao_nfce.h"
#include "issuing/preenchimento_nfce.h"
#include "report/registro.h"
#include "report/pintor.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::issuing;
using namespace quorel::teste;

namespace {

// Gives the tests a seeded database and an NFC-e screen logic object whose "today" is fixed at 31
// March 2026. SetUp fills in users, rights and documents, then builds the logic; a test usually
// shows it, acts on the period, tab, column or text, and compares the listed codes with the seeded
// ones. The later tests build the real window over the same rows and drive it by keys, letting the
// event loop run between steps. Dialogs go to a recorder, so messages and questions are checked as
// data. The warning text for replaced documents is tested apart, on plain values.
class TelaNFCe : public AmbienteFiscal {
protected:
    // Created by SetUp but not yet shown. Tests call FormShow themselves, so they can first change
    // the terminal name, the dates or the rows that the first listing reads.
    std::unique_ptr<NFCeLogica> tela;

    void SetUp() override
    {
        AmbienteFiscal::SetUp();
        // A fatal assertion in the base SetUp returns from that function only. Without this check
        // the inserts below would run on an environment that was not fully prepared.
        if (HasFatalFailure())
            return;
        sql("INSERT INTO USUARIOS (CODIGO, LOGIN, ATIVO) VALUES (7, 'MARIA', 'S')");
        sql("INSERT INTO USUARIOS (CODIGO, LOGIN, ATIVO) VALUES (8, 'JOAO', 'S')");
        sql("INSERT INTO TELAS (CODIGO, TELA, NOME, NIVEL, PAI) VALUES (1, 'MnNFCe', 'NFC-e', 1, 2)");
        sql("INSERT INTO TELAS (CODIGO, TELA, NOME, NIVEL, PAI) VALUES (2, 'MNProdutos', 'Produtos', 1, 2)");
        // User 7 holds every right on the NFC-e screen and on the product register. User 8 may
        // only view the NFC-e screen, which is what the tests on hidden buttons rely on.
        sql("INSERT INTO PEMISSOES (FKTELA, FKUSUARIO, VISUALIZAR, INCLUIR, EDITAR, EXCLUIR) VALUES (1, 7, 'S', 'S', 'S', 'S')");
        sql("INSERT INTO PEMISSOES (FKTELA, FKUSUARIO, VISUALIZAR, INCLUIR, EDITAR, EXCLUIR) VALUES (1, 8, 'S', 'N', 'N', 'N')");
        sql("INSERT INTO PEMISSOES (FKTELA, FKUSUARIO, VISUALIZAR, INCLUIR, EDITAR, EXCLUIR) VALUES (2, 7, 'S', 'S', 'S', 'S')");
        sql("INSERT INTO VENDEDORES (CODIGO, NOME) VALUES (4, 'CARLOS')");
        sql("INSERT INTO CONTAS (CODIGO, DESCRICAO, EMPRESA) VALUES (3, 'CAIXA 01', 1)");
        // Inserted in reverse alphabetical order on purpose for the check: the screen is expected
        // to offer ana before zeca, so a list in code order would fail.
        sql("INSERT INTO CONTADOR (CODIGO, EMAIL) VALUES (1, 'zeca@contab.com.br')");
        sql("INSERT INTO CONTADOR (CODIGO, EMAIL) VALUES (2, 'ana@contab.com.br')");
        // 'N' makes the text searches match from the beginning of the column; tests that need a
        // match anywhere in it switch this to 'S'. SITE is read back through the A4 layout's
        // settings.
        sql("UPDATE EMPRESA SET SITE = 'www.mercearia.com.br', PESQUISA_POR_PARTE = 'N' WHERE CODIGO = 1");
        dados.idUsuario = 7;
        // The same name as TELAS.TELA of row 1, which ties the screen to the rights seeded above
        // for that row.
        dados.aMenu = QStringLiteral("MnNFCe");
        // March 2026. Authorised: 321 (series 1, the sale's), 10 (series 10), 2 (series 2),
        // 5 (series 11); a contingency row, a cancelled one, another company's, one in February.
        sql("UPDATE NFCE_MASTER SET SITUACAO = 'T', DATA_EMISSAO = '2026-03-02', CHAVE = ?, PROTOCOLO = '135260000000321', "
            "FK_USUARIO = 7, FK_VENDEDOR = 4, FK_CAIXA = 3, CPF_NOTA = '111.222.333-96' WHERE CODIGO = 7",
            {chave(321, "1")});
        documento(20, 10, "10", "T", "2026-03-05", "1.50");
        documento(21, 2, "2", "T", "2026-03-06", "1.49");
        documento(22, 5, "11", "T", "2026-03-07", "8.00");
        documento(23, 6, "1", "O", "2026-03-07", "3.00");
        documento(24, 7, "1", "C", "2026-03-08", "4.00");
        documento(25, 8, "1", "T", "2026-02-27", "5.00");
        sql("INSERT INTO EMPRESA (CODIGO, CNPJ, RAZAO) VALUES (2, '11.222.333/0001-81', 'Outra loja')");
        documento(26, 9, "1", "T", "2026-03-09", "9.00");
        sql("UPDATE NFCE_MASTER SET FKEMPRESA = 2 WHERE CODIGO = 26");
        // Built after the rows and the user are in place, so whatever the logic reads while being
        // created comes from this data.
        tela = std::make_unique<NFCeLogica>(dados, dialogos, modulo());
        // The date passed in stands for today: the period runs from the first of its month to that
        // day, here 1 to 31 March. The tests on the logic therefore do not depend on the clock.
        tela->FormCreate(QDate(2026, 3, 31));
    }
    // The logic was built on the fixture's dados and dialogos, so it is destroyed before the base
    // class takes its environment down.
    void TearDown() override
    {
        tela.reset();
        AmbienteFiscal::TearDown();
    }

    // The module is the global one for dados, so the settings a test reads from it are those that
    // the screen, given the same object, has filled in.
    TdmNFe& modulo() { return TdmNFe::global(dados); }

    // The series is padded to three digits and comes straight after a fixed prefix, so keys of
    // different series sort by series before anything else. The number is padded to nine digits,
    // which lets the search test look for "000000321" in the middle of a key.
    static QString chave(int numero, const char* serie)
    {
        return QStringLiteral("3526030615725000011665%1%2100000000%3")
            .arg(QString::fromLatin1(serie).rightJustified(3, u'0'))
            .arg(numero, 9, 10, QChar(u'0'))
            .arg(numero % 10);
    }

    // Adds a document of company 1 with one line whose value equals the document's total, so
    // header and lines agree until a test changes one of them. User, seller, cash desk, CPF and
    // protocol stay empty, so searches on those columns can find only document 7.
    void documento(int codigo, int numero, const char* serie, const char* situacao, const char* data, const char* total)
    {
        // The last value, codigo + 1000, is the sale number: documents 20, 21 and 22 get 1020,
        // 1021 and 1022, which the search for order "102" finds together.
        sql("INSERT INTO NFCE_MASTER (CODIGO, NUMERO, SERIE, MODELO, CNF, FKEMPRESA, ID_CLIENTE, SITUACAO, DATA_EMISSAO, TOTAL, "
            "CHAVE, FK_VENDA) VALUES (?, ?, ?, '65', ?, 1, 1, ?, ?, ?, ?, ?)",
            {codigo, numero, QString::fromLatin1(serie), QString::number(38102947 + codigo * 1013), QString::fromLatin1(situacao),
             QDate::fromString(QString::fromLatin1(data), Qt::ISODate), QString::fromLatin1(total), chave(numero, serie),
             codigo + 1000});
        // Line codes are the document's code plus 100, away from the low codes of the lines that
        // document 7 already has (one of them is 2).
        sql("INSERT INTO NFCE_DETALHE (CODIGO, FKVENDA, ITEM, ID_PRODUTO, QTD, PRECO, VALOR_ITEM, VDESCONTO, OUTROS) "
            "VALUES (?, ?, 1, 10, 1, ?, ?, 0, 0)",
            {codigo + 100, codigo, QString::fromLatin1(total), QString::fromLatin1(total)});
    }

    // Keeps the order of the list, so comparing the result with a list of codes checks the sorting
    // as well as the filter.
    QList<int> codigos() const
    {
        QList<int> r;
        for (const LinhaListaNFCe& l : tela->registros())
            r << l.codigo;
        return r;
    }
    // Selects by document code, because positions change with order and filter. A code that is not
    // in the current list leaves the selection as it was, without an error.
    void selecionar(int codigo)
    {
        for (int i = 0; i < tela->registros().size(); ++i)
            if (tela->registros()[i].codigo == codigo)
                tela->setAtual(i);
    }
    QStringList mensagens() const { return dialogos.mensagens(); }
};

TEST_F(TelaNFCe, PrimeiraListaPorSerieENumeroDecrescente)
{
    // The first listing happens here, together with the check that this computer is a registered
    // terminal.
    tela->FormShow();
    // This computer has its terminal row (CAIXA01): no message.
    EXPECT_TRUE(tela->terminalCadastrado());
    EXPECT_TRUE(mensagens().isEmpty()) << mensagens().join(u'|').toStdString();
    EXPECT_EQ(tela->inicio(), QDate(2026, 3, 1));
    EXPECT_EQ(tela->titulos().first(), QStringLiteral(">>Série"));
    EXPECT_EQ(tela->legendaLocalizar(), QStringLiteral("Localizar <<Série>>"));
    // The direction applies to the number within a series; the series itself runs upwards as text:
    // "1", "10", "11", "2".
    EXPECT_EQ(tela->vOrdem(), QStringLiteral(" DESC"));
    // "Transmitidos" of this company in March: by series, then number highest first.
    EXPECT_EQ(codigos(), (QList<int> {7, 20, 22, 21}));
    // Sum of the four listed documents: 42.00 + 1.50 + 1.49 + 8.00 = 52.99.
    EXPECT_EQ(tela->textoTotal(), QStringLiteral("TOTAL DE NFC-E  |  52,99"));
    const LinhaListaNFCe* l = tela->corrente();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->codigo, 7);
    EXPECT_EQ(tela->textoChave(), chave(321, "1"));
    EXPECT_EQ(l->usuario, QStringLiteral("MARIA"));
    EXPECT_EQ(l->vendedor, QStringLiteral("CARLOS"));
    EXPECT_EQ(l->caixa, QStringLiteral("CAIXA 01"));
    EXPECT_EQ(l->rotuloSituacao(), QStringLiteral("TRANSMITIDO"));
    EXPECT_EQ(tela->contadores, (QStringList {QStringLiteral("ana@contab.com.br"), QStringLiteral("zeca@contab.com.br")}));
    // The A4 layout's texts are the company's.
    EXPECT_EQ(modulo().componentes().ajustes(QualDANFe::NFCeA4).Site, QStringLiteral("www.mercearia.com.br"));
    EXPECT_EQ(modulo().componentes().ajustes(QualDANFe::NFCeA4).Sistema, QStringLiteral("Mercearia São João Ltda"));

    // The lines of the current document.
    ASSERT_EQ(tela->itens().size(), 2);
    EXPECT_EQ(tela->itens()[0].descricao, QStringLiteral("Arroz tipo 1 5kg"));
    // One figure is the total held by the document and the other the sum of its lines. They are
    // compared separately because a document that lost a line would differ only in the second.
    EXPECT_EQ(tela->totalDocumento(), c("42.00"));
    EXPECT_EQ(tela->totalItens(), c("42.00"));
    // Changing the current document must reload its lines; document 21 has a single one.
    selecionar(21);
    ASSERT_EQ(tela->itens().size(), 1);
    EXPECT_EQ(tela->totalItens(), c("1.49"));
}

TEST_F(TelaNFCe, TerminalNaoCadastradoAvisaESegue)
{
    // No terminal row carries this name. The user is told once, and the list must still load its
    // four documents.
    dados.nometerminal = QStringLiteral("OUTRO");
    tela->FormShow();
    EXPECT_FALSE(tela->terminalCadastrado());
    EXPECT_EQ(mensagens(), QStringList {QStringLiteral("Terminal não cadastrado!")});
    EXPECT_EQ(codigos().size(), 4);
}

TEST_F(TelaNFCe, AbertaNoDiaPrimeiroListaSoAqueleDia)
{
    sql("UPDATE NFCE_MASTER SET DATA_EMISSAO = '2026-03-01' WHERE CODIGO = 20");
    // SetUp already created the screen for 31 March, so a second FormCreate resets the period. On
    // the first day of a month start and end coincide, and the document just moved to 1 March is
    // the only one left inside.
    tela->FormCreate(QDate(2026, 3, 1));
    tela->FormShow();
    EXPECT_EQ(tela->inicio(), QDate(2026, 3, 1));
    EXPECT_EQ(tela->fim(), QDate(2026, 3, 1));
    EXPECT_EQ(codigos(), (QList<int> {20}));
}

TEST_F(TelaNFCe, TitulosOrdenam)
{
    tela->FormShow();
    // A click on another column starts upwards and a second click on the same column turns the
    // order round. The opening order is downwards, so the first click here changes both column and
    // direction.
    tela->tituloClicado(NFCeLogica::Numero);
    EXPECT_EQ(tela->vOrdem(), QStringLiteral(" ASC"));
    EXPECT_EQ(tela->titulos()[1], QStringLiteral(">>Número"));
    EXPECT_EQ(tela->legendaLocalizar(), QStringLiteral("Localizar <<Número>>"));
    EXPECT_EQ(codigos(), (QList<int> {7, 20, 22, 21})) << "series 1, 10, 11, 2 as text";
    tela->tituloClicado(NFCeLogica::Numero);
    EXPECT_EQ(tela->vOrdem(), QStringLiteral(" DESC"));
    tela->tituloClicado(NFCeLogica::Chave);
    EXPECT_EQ(tela->vOrdem(), QStringLiteral(" ASC"));
    EXPECT_EQ(codigos(), (QList<int> {7, 21, 20, 22})) << "series 001, 002, 010, 011 in the key";
    tela->tituloClicado(NFCeLogica::Total);
    tela->tituloClicado(NFCeLogica::Total);
    // Totals from highest to lowest would give 7, 22, 20, 21 (42.00, 8.00, 1.50, 1.49). The
    // expected list is the series order instead, so a click on this title does not rank the rows
    // by amount.
    EXPECT_EQ(codigos(), (QList<int> {7, 20, 22, 21}));
}

TEST_F(TelaNFCe, PesquisaPorColuna)
{
    tela->FormShow();
    // The totals 1.49 and 1.50 were seeded on either side of the limit typed as "1,5": 42.00, 8.00
    // and 1.50 pass and 1.49 does not. The text uses a decimal comma, as a user would type it.
    const struct {
        int coluna;
        const char* texto;
        // The value of PESQUISA_POR_PARTE for the row. The same key fragment appears with 'N' and
        // with 'S' to show that the setting alone changes the result.
        const char* porParte;
        QList<int> esperado;
    } casos[] = {
        {NFCeLogica::Serie, "1", "N", {7, 20, 22}}, // 1, 10, 11
        {NFCeLogica::Numero, "32", "N", {7}},
        {NFCeLogica::Chave, "3526", "N", {7, 20, 22, 21}}, // begins with
        {NFCeLogica::Chave, "000000321", "N", {}},
        {NFCeLogica::Chave, "000000321", "S", {7}}, // contains
        {NFCeLogica::Protocolo, "135", "N", {7}},
        {NFCeLogica::Cpf, "111.222", "N", {7}},
        {NFCeLogica::Caixa, "CAIXA", "N", {7}},
        {NFCeLogica::Usuario, "MAR", "N", {7}},
        {NFCeLogica::Vendedor, "CAR", "N", {7}},
        {NFCeLogica::Total, "1,5", "N", {7, 20, 22}}, // at least 1.5
        {NFCeLogica::Pedido, "102", "N", {20, 22, 21}},
        {NFCeLogica::Emissao, "XYZ", "N", {7, 20, 22, 21}}, // the dates filter
    };
    for (const auto& k : casos) {
        // Changed after the screen was shown and still expected to take effect, so the setting has
        // to be read again for a search and not kept from the opening.
        sql("UPDATE EMPRESA SET PESQUISA_POR_PARTE = ? WHERE CODIGO = 1", {QString::fromLatin1(k.porParte)});
        // Emptying the text first makes the next setPesquisa a real change even when two
        // neighbouring rows type the same text, and keeps the old text from being applied to the
        // new column.
        tela->setPesquisa(QString());
        // A click on a new column gives ascending order and a click on the current one flips it,
        // so this ends after two clicks at most. From the opening state, series downwards, one
        // click is enough.
        while (tela->idx() != k.coluna || tela->vOrdem() != QLatin1String(" ASC"))
            tela->tituloClicado(k.coluna);
        tela->setPesquisa(QString::fromLatin1(k.texto));
        QList<int> obtido = codigos();
        QList<int> esperado = k.esperado;
        // Order is covered by the title tests; here both sides are sorted so that only the set of
        // documents counts.
        std::sort(obtido.begin(), obtido.end());
        std::sort(esperado.begin(), esperado.end());
        EXPECT_EQ(obtido, esperado) << "coluna " << k.coluna << " '" << k.texto << "' " << k.porParte;
    }
}

TEST_F(TelaNFCe, TextoDigitadoNuncaViraSql)
{
    tela->FormShow();
    sql("UPDATE EMPRESA SET PESQUISA_POR_PARTE = 'S' WHERE CODIGO = 1");
    for (const int coluna : {int(NFCeLogica::Serie), int(NFCeLogica::Chave), int(NFCeLogica::Total), int(NFCeLogica::Pedido)}) {
        tela->tituloClicado(coluna);
        // Placed directly in the statement, this text would close the quoted value and its OR 1=1
        // would let rows through. Passed as a value it is just an odd string that no series, key,
        // total or order matches, so the list must be empty.
        tela->setPesquisa(QStringLiteral("X' OR 1=1 OR VM.CHAVE LIKE '"));
        EXPECT_TRUE(codigos().isEmpty()) << coluna;
    }
    // An empty list could also come from a statement that failed, so the test also asks that
    // nothing was reported and that the table still has its rows: document 7 and the seven added
    // by SetUp.
    EXPECT_TRUE(mensagens().isEmpty()) << mensagens().join(u'|').toStdString();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM NFCE_MASTER").toInt(), 8);
    // Upper case, at most 44 characters.
    tela->setPesquisa(QString(50, u'a'));
    EXPECT_EQ(tela->pesquisa(), QString(44, u'A'));
}

TEST_F(TelaNFCe, AbasDeSituacao)
{
    tela->FormShow();
    EXPECT_EQ(NFCeLogica::abas(),
              (QStringList {QStringLiteral("Transmitidos"), QStringLiteral("Duplicidade"), QStringLiteral("Inutilizados"),
                            QStringLiteral("Gravados"), QStringLiteral("Contingência"), QStringLiteral("Cancelados"),
                            QStringLiteral("Denegado")}));
    // Tabs are chosen by position, and the position decides the status shown: 0 is 'T', 4 is 'O'
    // and 5 is 'C'. Changing the order of the labels means changing that mapping too.
    tela->setAba(4);
    EXPECT_EQ(codigos(), (QList<int> {23}));
    EXPECT_EQ(tela->corrente()->rotuloSituacao(), QStringLiteral("OFF Line"));
    tela->setAba(5);
    EXPECT_EQ(codigos(), (QList<int> {24}));
    tela->setAba(1);
    EXPECT_TRUE(codigos().isEmpty());
    // With nothing listed there is no current document, and corrente() gives a null pointer that
    // callers have to check. The lines are emptied as well, so those of the previous tab do not
    // linger.
    EXPECT_EQ(tela->corrente(), nullptr);
    EXPECT_TRUE(tela->itens().isEmpty());
    EXPECT_EQ(tela->textoTotal(), QStringLiteral("TOTAL DE NFC-E  |  0,00"));
    // A wider period brings February's.
    tela->setAba(0);
    tela->filtrarPeriodo(QDate(2026, 2, 1), QDate(2026, 3, 31));
    EXPECT_TRUE(codigos().contains(25));
}

TEST_F(TelaNFCe, ValeAUltimaPesquisaIniciada)
{
    tela->FormShow();
    QList<std::function<void()>> pendentes;
    // The hook collects the searches instead of letting them run. In the tests without it, the
    // result is already there when setPesquisa returns. It is installed after FormShow so that the
    // first listing is not among the collected ones.
    tela->agendar = [&](std::function<void()> f) { pendentes << std::move(f); };
    tela->tituloClicado(NFCeLogica::Serie); // ascending now
    tela->setPesquisa(QStringLiteral("1"));
    tela->setPesquisa(QStringLiteral("10"));
    tela->setPesquisa(QStringLiteral("1"));
    tela->setPesquisa(QStringLiteral("2"));
    // One search from the title click and four from the typed texts. Going back to "1" counts as a
    // new search, although that text was searched before.
    ASSERT_EQ(pendentes.size(), 5);
    const quint64 feitas = tela->pesquisasFeitas();
    // The older ones finish after the last: they change nothing.
    for (auto it = pendentes.rbegin(); it != pendentes.rend(); ++it)
        (*it)();
    EXPECT_EQ(tela->pesquisasFeitas(), feitas + 1);
    EXPECT_EQ(codigos(), (QList<int> {21}));
    EXPECT_EQ(tela->pesquisa(), QStringLiteral("2"));
}

TEST_F(TelaNFCe, BotoesPeloDireitoDeEditar)
{
    using A = NFCeLogica::Acao;
    const A todas[] = {A::Cancelar, A::Inutilizar, A::Recuperar, A::Transmitir, A::Imprimir,
                       A::Relatorio, A::Email, A::Agrupar, A::FecharMes, A::Whats};
    EXPECT_EQ(NFCeLogica::legendaBotao(A::Transmitir), QStringLiteral("F5\nTransmitir"));
    EXPECT_EQ(NFCeLogica::legendaBotao(A::Agrupar), QStringLiteral("F9\nImportar Lote"));
    EXPECT_EQ(NFCeLogica::legendaBotao(A::FecharMes), QStringLiteral("F11\nFechar Mês"));
    EXPECT_EQ(NFCeLogica::legendaBotao(A::Whats), QStringLiteral("Ctrl+E Enviar"));
    // Checked for user 7 before the user changes below, with the screen created but never shown:
    // visibility does not need a listing.
    for (const A a : todas)
        EXPECT_TRUE(tela->visivel(a));

    dados.idUsuario = 8;
    // A second logic object is built after the switch to user 8, so that its rights are read for
    // that user from the start.
    NFCeLogica semDireito(dados, dialogos, modulo());
    semDireito.FormCreate(QDate(2026, 3, 31));
    semDireito.FormShow();
    QList<A> chamadas;
    // Receives the actions that the screen passes on to other modules, and its return value
    // becomes the result of executar. Recording the calls shows whether an action was stopped
    // before it got this far.
    semDireito.outrasAcoes = [&](NFCeLogica&, A a, QWidget*) {
        chamadas << a;
        return true;
    };
    for (const A a : todas) {
        const bool edita = a == A::Cancelar || a == A::Inutilizar || a == A::Recuperar || a == A::Transmitir || a == A::Agrupar;
        EXPECT_EQ(semDireito.visivel(a), !edita) << int(a);
        if (edita) {
            // A hidden button is not enough: asking for the action directly must be refused too,
            // since keys reach it without the button.
            EXPECT_FALSE(semDireito.executar(a)) << int(a);
        }
    }
    EXPECT_TRUE(chamadas.isEmpty());
    EXPECT_TRUE(semDireito.executar(A::Imprimir));
    EXPECT_EQ(chamadas, QList<A> {A::Imprimir});
    // An action no module gave says so.
    semDireito.outrasAcoes = nullptr;
    EXPECT_FALSE(semDireito.executar(A::Email));
    EXPECT_EQ(mensagens().last(), QStringLiteral("Email: ação não disponível nesta versão."));
}

TEST_F(TelaNFCe, RecuperarNFCeEProduto)
{
    // The document's stored XML has two lines; the row lost one of them.
    TControllerFiscalDFeNFCe::Configura(dados, componentes);
    // The component holds a list of documents, so it is emptied to keep earlier ones out of the
    // XML generated next.
    componentes.VORaNFe.NotasFiscais().Clear();
    // The XML is generated while the record still has both lines, and only then is one line
    // deleted. The other way round, the XML would lack the same line and there would be nothing to
    // restore.
    EmissaoNFCe e = emissaoDoRegistro(dados, 7);
    // A fixed moment replaces the clock, so the generated XML does not change with the day the
    // test runs.
    e.agora = QDateTime(QDate(2026, 3, 2), QTime(9, 30));
    const QString xml = GerarNFCe(dados, componentes, e).XMLOriginal();
    sql("UPDATE NFCE_MASTER SET XML = ? WHERE CODIGO = 7", {xml});
    sql("DELETE FROM NFCE_DETALHE WHERE CODIGO = 2");
    tela->FormShow();
    selecionar(7);
    ASSERT_EQ(tela->itens().size(), 1);
    EXPECT_TRUE(tela->recuperarNFCe());
    // Recovery rewrites the lines but must leave the same document selected.
    EXPECT_EQ(tela->corrente()->codigo, 7);
    ASSERT_EQ(tela->itens().size(), 2);
    EXPECT_EQ(tela->totalItens(), c("42.00"));
    // Without an XML there is nothing to recover from.
    selecionar(20);
    EXPECT_FALSE(tela->recuperarNFCe());
    // The message gives the document's number, 10, and not its internal code, 20.
    EXPECT_EQ(mensagens().last(), QStringLiteral("A NFC-e 10 não tem XML gravado para recuperar."));

    // The product register: with the right it opens on the line's product.
    selecionar(7);
    int aberto = 0;
    // The handler is registered outside the fixture and captures a local variable by reference, so
    // it is removed at the end of the test before that variable disappears.
    definirEditorProduto([&](TDados&, Dialogos&, QWidget*, int produto) { aberto = produto; });
    EXPECT_TRUE(tela->abrirProduto(1));
    EXPECT_EQ(aberto, 11);
    // The right that matters here belongs to the product register, row 2 of TELAS, and not to the
    // NFC-e screen. It is withdrawn with the screen already open, so it must be checked at the
    // moment of the call.
    sql("UPDATE PEMISSOES SET VISUALIZAR = 'N' WHERE FKTELA = 2");
    aberto = 0;
    EXPECT_FALSE(tela->abrirProduto(0));
    EXPECT_EQ(aberto, 0);
    EXPECT_EQ(mensagens().last(), QStringLiteral("Usuário não tem permissão para alterar os dados cadastrais do produto!"));
    definirEditorProduto({});
}

TEST_F(TelaNFCe, RelatorioCorrigeDivergenciasEFiltraSituacoes)
{
    tela->FormShow();
    // Document 20's total no longer matches its line; its XML holds the truth (1.50).
    TControllerFiscalDFeNFCe::Configura(dados, componentes);
    componentes.VORaNFe.NotasFiscais().Clear();
    EmissaoNFCe e = emissaoDoRegistro(dados, 20);
    e.agora = QDateTime(QDate(2026, 3, 5), QTime(10, 0));
    sql("UPDATE NFCE_MASTER SET XML = ? WHERE CODIGO = 20", {GerarNFCe(dados, componentes, e).XMLOriginal()});
    // Only the line is spoilt: the document's total and its XML still say 1.50. Running the report
    // is expected to bring the line back to that value, as the sum checked after it shows.
    sql("UPDATE NFCE_DETALHE SET VALOR_ITEM = 9.99 WHERE FKVENDA = 20");

    relatorio::Dados capturados;
    // Takes the place of the report preview. The data is copied out because the checks and the PDF
    // below use it after the call; the period text is obtained by name through the variables
    // function.
    tela->mostrarRelatorio = [&](QWidget*, const relatorio::Dados& d, const relatorio::Variaveis& v) {
        capturados = d;
        EXPECT_EQ(v(QStringLiteral("PARAMETRO")).value_or(QString()), QStringLiteral("Período de 01/03/2026 até 31/03/2026"));
    };
    ASSERT_TRUE(tela->executar(NFCeLogica::Acao::Relatorio));
    EXPECT_EQ(Currency::fromDouble(valor("SELECT SUM(TOTAL) FROM NFCE_DETALHE WHERE FKVENDA = 20").toDouble()), c("1.50"));

    const relatorio::ConjuntoDados* docs = capturados.conjunto(QStringLiteral("frxDBNFCe"));
    ASSERT_NE(docs, nullptr);
    // T, I and C only: the contingency row stays out; another company's and February's too.
    QStringList numeros;
    for (qsizetype i = 0; i < docs->registros(); ++i)
        numeros << docs->valor(i, QStringLiteral("NUMERO")).toString() + u':' + docs->valor(i, QStringLiteral("DESCRICAO_SITUACAO")).toString();
    // The first part is the document number and not the code: "7:CANCELADO" is document 24, while
    // document 7 appears as 321. The authorised ones follow as 7, 20, 21, 22, which differs from
    // the screen's series order.
    EXPECT_EQ(numeros, (QStringList {QStringLiteral("7:CANCELADO"), QStringLiteral("321:TRANSMITIDO"), QStringLiteral("10:TRANSMITIDO"), QStringLiteral("2:TRANSMITIDO"), QStringLiteral("5:TRANSMITIDO")}));
    const relatorio::ConjuntoDados* resumo = capturados.conjunto(QStringLiteral("frxDBResumo"));
    ASSERT_NE(resumo, nullptr);
    EXPECT_EQ(resumo->registros(), 5);
    ASSERT_NE(capturados.conjunto(QStringLiteral("frxDBTributacao")), nullptr);
    ASSERT_NE(capturados.conjunto(QStringLiteral("frxDBEmpresa")), nullptr);

    // Another run with another status set filters by that set alone.
    const relatorio::Dados contingencia = tela->dadosRelatorio({u'O'});
    EXPECT_EQ(contingencia.conjunto(QStringLiteral("frxDBNFCe"))->registros(), 1);

    // The layout laid out and written as PDF, read back by an outside tool.
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("lista.pdf"));
    const relatorio::Documento doc = relatorio::prepararRelatorio(QStringLiteral("ListadeNFCe.fr3"), capturados,
                                                                  [&](const QString& n) { return tela->variavel(n); });
    relatorio::salvarPdf(doc, pdf);
    if (const QString capturas = qEnvironmentVariable("QUOREL_CAPTURAS"); !capturas.isEmpty()) {
        QDir().mkpath(capturas);
        QFile::copy(pdf, capturas + QStringLiteral("/ListadeNFCe.pdf"));
    }
    QProcess p;
    // The final "-" sends the text to standard output and -layout keeps the columns in place. The
    // program must be installed: if it cannot start, the wait below returns false and the test
    // fails there.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(-1)); // a hang is ended by the test runner's time limit
    const QString texto = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(texto.contains(QStringLiteral("LISTA DE NFC-e"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Período de 01/03/2026 até 31/03/2026")));
    EXPECT_TRUE(texto.contains(QStringLiteral("CANCELADO")));
    EXPECT_TRUE(texto.contains(chave(321, "1")));
    EXPECT_TRUE(texto.contains(QStringLiteral("52,99"))) << "the authorised total";
    // The authorised 52.99 plus the cancelled document's 4.00.
    EXPECT_TRUE(texto.contains(QStringLiteral("56,99"))) << "the grand total";
}

// --- the window --------------------------------------------------------------------------------

TEST_F(TelaNFCe, JanelaPorTeclado)
{
    TfrmNFCe janela(dados, dialogos, modulo());
    janela.resize(1024, 700);
    ASSERT_TRUE(exibir(&janela));
    QCoreApplication::processEvents();
    // Opened today: December's list is empty. March through the period boxes.
    EXPECT_EQ(janela.dataInicio()->date(), QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1));
    EXPECT_EQ(janela.grade()->rowCount(), 0);
    janela.dataInicio()->setDate(QDate(2026, 3, 1));
    janela.dataFim()->setDate(QDate(2026, 3, 31));
    janela.btnFiltrar()->click();
    // The window carries out its searches from the event loop, so the grid is filled only after
    // the pending events have run.
    QCoreApplication::processEvents();
    ASSERT_EQ(janela.grade()->rowCount(), 4);
    EXPECT_EQ(janela.grade()->horizontalHeaderItem(0)->text(), QStringLiteral(">>Série"));
    EXPECT_EQ(janela.edtChave()->text(), chave(321, "1"));
    EXPECT_TRUE(janela.edtLoc()->hasFocus());

    // Typing searches (from the event loop).
    digitar(janela.edtLoc(), QStringLiteral("1"));
    QCoreApplication::processEvents();
    EXPECT_EQ(janela.edtLoc()->text(), QStringLiteral("1"));
    // The search column is still the series, and "1" finds series 1, 10 and 11 but not 2.
    EXPECT_EQ(janela.grade()->rowCount(), 3);
    // Down in the search box moves the list.
    tecla(janela.edtLoc(), Qt::Key_Down);
    EXPECT_EQ(janela.grade()->currentRow(), 1);
    ASSERT_NE(janela.logica().corrente(), nullptr);
    // The key box follows the current row, even though the row was moved from the search box.
    EXPECT_EQ(janela.edtChave()->text(), janela.logica().corrente()->chave);

    // F12 to the start date, Enter to the end date and to "Filtrar Período".
    tecla(janela.edtLoc(), Qt::Key_F12);
    EXPECT_TRUE(janela.dataInicio()->hasFocus());
    // The key goes to whatever widget holds the focus, because a date box may hand it to an inner
    // editor. The check that follows accepts either of the two.
    tecla(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(janela.dataFim()->hasFocus() || janela.dataFim()->isAncestorOf(QApplication::focusWidget()));
    tecla(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(janela.btnFiltrar()->hasFocus());
    tecla(janela.btnFiltrar(), Qt::Key_F10);
    EXPECT_TRUE(janela.edtLoc()->hasFocus());

    // A status tab, the lines page.
    janela.abasSituacao()->setCurrentIndex(4);
    QCoreApplication::processEvents();
    janela.edtLoc()->clear();
    janela.logica().setPesquisa(QString());
    QCoreApplication::processEvents();
    EXPECT_EQ(janela.grade()->rowCount(), 1);
    janela.paginas()->setCurrentIndex(1);
    EXPECT_EQ(janela.gradeItens()->rowCount(), 1);

    // Esc goes back from the lines to the list, then asks before closing.
    tecla(janela.edtLoc(), Qt::Key_Escape);
    EXPECT_EQ(janela.paginas()->currentIndex(), 0);
    // Going back from the lines must not ask anything. The recorder is checked while still empty,
    // so the question found after the second Esc can only come from leaving the list.
    EXPECT_TRUE(dialogos.registros.isEmpty());
    tecla(janela.grade(), Qt::Key_Escape);
    ASSERT_FALSE(dialogos.registros.isEmpty());
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Deseja Sair da Tela?"));
}

// Every status tab and the lines page, walked from the keyboard. With QUOREL_CAPTURAS naming a
// folder, each view is also saved there as a picture (for a look under a real X server).
TEST_F(TelaNFCe, AbasEItensPeloTeclado)
{
    documento(40, 11, "1", "D", "2026-03-10", "6.00");
    documento(41, 12, "1", "I", "2026-03-10", "0.00");
    documento(42, 13, "1", "G", "2026-03-11", "15.90");
    documento(43, 14, "1", "X", "2026-03-12", "2.00");
    TfrmNFCe janela(dados, dialogos, modulo());
    janela.resize(1024, 680);
    ASSERT_TRUE(exibir(&janela));
    janela.dataInicio()->setDate(QDate(2026, 3, 1));
    janela.dataFim()->setDate(QDate(2026, 3, 31));
    janela.btnFiltrar()->click();
    QCoreApplication::processEvents();
    const QString pasta = qEnvironmentVariable("QUOREL_CAPTURAS");
    // Pending events are processed even when no folder is named, so the steps behave the same with
    // and without pictures.
    const auto capturar = [&](const QString& nome) {
        QCoreApplication::processEvents();
        if (!pasta.isEmpty()) {
            QDir().mkpath(pasta);
            janela.grab().save(pasta + u'/' + nome + QStringLiteral(".png"));
        }
    };
    // sendEvent delivers the key press with Ctrl held before it returns, so the calls that follow
    // already see the tab change requested.
    const auto ctrl = [](QWidget* w, int key) {
        QKeyEvent p(QEvent::KeyPress, key, Qt::ControlModifier);
        QCoreApplication::sendEvent(w, &p);
    };
    const int esperado[] = {4, 1, 1, 1, 1, 1, 1};
    for (int aba = 0; aba < 7; ++aba) {
        QCoreApplication::processEvents();
        EXPECT_EQ(janela.abasSituacao()->currentIndex(), aba);
        EXPECT_EQ(janela.grade()->rowCount(), esperado[aba]) << aba;
        capturar(QStringLiteral("nfce-aba-%1").arg(aba));
        // Ctrl+Tab goes to the next tab. The seventh press, made on the last one, must wrap round
        // to the first.
        ctrl(janela.edtLoc(), Qt::Key_Tab);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(janela.abasSituacao()->currentIndex(), 0);
    ctrl(janela.edtLoc(), Qt::Key_PageUp);
    QCoreApplication::processEvents();
    EXPECT_EQ(janela.abasSituacao()->currentIndex(), 6);
    // From the last tab this wraps forward to the transmitted list, whose first row is document 7.
    // The two lines expected further down depend on it.
    ctrl(janela.edtLoc(), Qt::Key_PageDown);
    QCoreApplication::processEvents();

    // Enter on a document: its lines; Esc: back to the list.
    janela.grade()->setFocus();
    tecla(janela.grade(), Qt::Key_Return);
    EXPECT_EQ(janela.paginas()->currentIndex(), 1);
    EXPECT_EQ(janela.gradeItens()->rowCount(), 2);
    EXPECT_TRUE(janela.btnRecuperarNFCe()->isVisible());
    capturar(QStringLiteral("nfce-itens"));
    tecla(janela.gradeItens(), Qt::Key_Escape);
    EXPECT_EQ(janela.paginas()->currentIndex(), 0);
    EXPECT_TRUE(dialogos.registros.isEmpty()) << "no question on the way back";
}

TEST_F(TelaNFCe, JanelaSemDireitoEscondeBotoes)
{
    // Set before the window is built, so that its buttons are arranged for the user who may only
    // view.
    dados.idUsuario = 8;
    TfrmNFCe janela(dados, dialogos, modulo());
    janela.resize(1024, 700);
    ASSERT_TRUE(exibir(&janela));
    using A = NFCeLogica::Acao;
    // isVisible is also false for a widget whose window is not shown, so this loop proves
    // something only because the window was displayed first; the next loop confirms that the other
    // buttons are on screen.
    for (const A a : {A::Cancelar, A::Inutilizar, A::Recuperar, A::Transmitir, A::Agrupar})
        EXPECT_FALSE(janela.botao(a)->isVisible()) << int(a);
    for (const A a : {A::Imprimir, A::Relatorio, A::Email, A::FecharMes, A::Whats})
        EXPECT_TRUE(janela.botao(a)->isVisible()) << int(a);
    // Any action that gets this far throws. The shortcuts of hidden buttons, such as F9 for
    // importing a batch, must therefore be stopped earlier and leave no dialog behind.
    janela.logica().outrasAcoes = [](NFCeLogica&, A, QWidget*) -> bool { throw Erro(QStringLiteral("não deveria")); };
    tecla(janela.edtLoc(), Qt::Key_F2);
    tecla(janela.edtLoc(), Qt::Key_F9);
    EXPECT_TRUE(dialogos.registros.isEmpty());
}

// What the counter and the NFC-e screen say about documents replaced in contingency: the deadline
// counts from the authorisation when the authority has said it, else from the issue; the time
// left reads in days, hours or minutes; past the deadline, or found authorised too late, the
// accountant is named and no time is left to count.
TEST(AvisoSubstituidas, PrazoEContador)
{
    const QDateTime emissao(QDate(2026, 3, 2), QTime(10, 0));
    // An invalid date for the authorisation, the default, means that the authority has not
    // confirmed one; the deadline is then counted from the issue.
    const auto pendente = [&](int numero, QDateTime autorizada = {}, bool contador = false) {
        NFCeSubstituidaPendente p;
        p.codigo = numero;
        p.serie = QStringLiteral("1");
        p.numero = numero;
        p.emissao = emissao;
        p.autorizadaEm = autorizada;
        p.contador = contador;
        return p;
    };
    EXPECT_TRUE(AvisoNFCeSubstituidas({}, emissao).isEmpty());
    const struct {
        const char* nome;
        NFCeSubstituidaPendente p;
        // The time is passed in, so the deadline of seven days can be tested to the minute. One
        // minute after the issue, 6 days, 23 h and 59 min remain and read as "6 dias e 23 h": the
        // remainder is cut, not rounded. With 100 minutes left it reads "1 h 40 min".
        QDateTime agora;
        const char* contem;
        // True when the text must name the accountant. The same flag, inverted, says whether a
        // remaining time must appear, since the two never go together for a single document.
        bool contador;
    } casos[] = {
        {"logo depois", pendente(40), emissao.addSecs(60), "ainda pode ser cancelada até 09/03/2026 10:00 (faltam 6 dias e 23 h)", false},
        {"um dia", pendente(41), emissao.addDays(6), "(faltam 1 dia e 0 h)", false},
        {"horas", pendente(42), emissao.addSecs(7 * 24 * 3600 - 100 * 60), "(faltam 1 h 40 min)", false},
        {"minutos", pendente(43), emissao.addSecs(7 * 24 * 3600 - 5 * 60), "(faltam 5 min)", false},
        {"conta da autorização", pendente(44, emissao.addSecs(3600)), emissao.addDays(7),
         "até 09/03/2026 11:00 (faltam 1 h 0 min)", false},
        {"passou sem resposta", pendente(45), emissao.addDays(8), "passou do prazo de cancelamento sem resposta da SEFAZ", true},
        {"autorizada fora do prazo", pendente(46, emissao, true), emissao.addDays(8),
         "NFC-e 46 (série 1): autorizada pela SEFAZ depois de substituída, fora do prazo de cancelamento", true},
    };
    for (const auto& c : casos) {
        // Names the row in the failure message, because the same checks run for all of them.
        SCOPED_TRACE(c.nome);
        const QString aviso = AvisoNFCeSubstituidas({c.p}, c.agora);
        EXPECT_TRUE(aviso.startsWith(QStringLiteral("Atenção: 1 NFC-e substituída em contingência sem solução na SEFAZ."))) << aviso.toStdString();
        EXPECT_TRUE(aviso.contains(QString::fromUtf8(c.contem))) << aviso.toStdString();
        EXPECT_EQ(aviso.contains(QStringLiteral("contador")), c.contador) << aviso.toStdString();
        EXPECT_EQ(aviso.contains(QStringLiteral("faltam")), !c.contador) << aviso.toStdString();
    }
    // One document still within its time and one that needs the accountant: the heading turns
    // plural and the text must carry both pieces of advice, the F5 key and the accountant.
    const QString dois = AvisoNFCeSubstituidas({pendente(50), pendente(51, emissao, true)}, emissao.addSecs(60));
    EXPECT_TRUE(dois.startsWith(QStringLiteral("Atenção: 2 NFC-e substituídas em contingência"))) << dois.toStdString();
    EXPECT_TRUE(dois.contains(QStringLiteral("F5"))) << dois.toStdString();
    EXPECT_TRUE(dois.contains(QStringLiteral("Procure o contador"))) << dois.toStdString();
}

// The window warns above the list while a replaced document is open, and its row reads as
// waiting for the accountant once it was found authorised too late.
TEST_F(TelaNFCe, JanelaAvisaAsSubstituidasComOPrazo)
{
    // The window reads the real clock, so this test builds its dates from the present instead of
    // March 2026.
    const QDateTime agora = QDateTime::currentDateTime();
    documento(60, 30, "1", "O", "2026-03-10", "12.00");
    documento(61, 31, "1", "O", "2026-03-10", "7.00");
    // Issued one hour ago, it has seven days less one hour left, which is 6 days and 23 h. The
    // moments that pass before the window reads the clock bring it just below that, so the cut
    // value expected is "6 dias e 22 h".
    const QDateTime emissao = agora.addSecs(-3600);
    sql("UPDATE NFCE_MASTER SET SUBSTITUIDA_POR = 7, FK_VENDA = NULL, DATA_EMISSAO = ?, HORA_EMISSAO = ? WHERE CODIGO = 60",
        {emissao.date(), emissao.time()});
    // Already found authorised after being replaced, and marked for the accountant. This is the
    // row that must change its status label in the list.
    sql("UPDATE NFCE_MASTER SET SUBSTITUIDA_POR = 23, FK_VENDA = NULL, PRECISA_CONTADOR = 'S', AUTORIZADA_EM = '2026-03-10 09:00' "
        "WHERE CODIGO = 61");
    TfrmNFCe janela(dados, dialogos, modulo());
    janela.resize(1024, 680);
    ASSERT_TRUE(exibir(&janela));
    janela.dataInicio()->setDate(QDate(2026, 3, 1));
    // Document 60 is now dated by the present clock, so the period has to reach today to include
    // it.
    janela.dataFim()->setDate(agora.date());
    janela.btnFiltrar()->click();
    QCoreApplication::processEvents();
    ASSERT_TRUE(janela.rotuloAviso()->isVisible());
    const QString aviso = janela.rotuloAviso()->text();
    EXPECT_TRUE(aviso.contains(QStringLiteral("NFC-e 30 (série 1): se a SEFAZ a autorizou, ainda pode ser cancelada até"))) << aviso.toStdString();
    EXPECT_TRUE(aviso.contains(QStringLiteral("(faltam 6 dias e 22 h)"))) << aviso.toStdString();
    EXPECT_TRUE(aviso.contains(QStringLiteral("NFC-e 31 (série 1): autorizada pela SEFAZ depois de substituída"))) << aviso.toStdString();
    janela.abasSituacao()->setCurrentIndex(int(NFCeLogica::abas().indexOf(QStringLiteral("Contingência"))));
    QCoreApplication::processEvents();
    bool contador = false;
    // The contingency tab also holds documents 23 and 60, so the row is looked for by its code and
    // not by its position.
    for (const LinhaListaNFCe& l : janela.logica().registros())
        contador = contador || (l.codigo == 61 && l.rotuloSituacao() == QStringLiteral("PROCURE O CONTADOR"));
    EXPECT_TRUE(contador);
    const QString pasta = qEnvironmentVariable("QUOREL_CAPTURAS");
    if (!pasta.isEmpty()) {
        QDir().mkpath(pasta);
        janela.grab().save(pasta + QStringLiteral("/nfce-aviso-substituidas.png"));
    }

    // Resolved (here: the rows leave "O"), the warning goes with the next reading of the list.
    sql("UPDATE NFCE_MASTER SET SITUACAO = 'C' WHERE CODIGO IN (60, 61)");
    janela.btnFiltrar()->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(janela.rotuloAviso()->isVisible());
}

} // namespace
