// Self-service plates on a real database, the scale played over a pseudo-terminal: the ticket's
// code and price rules, weighing on Enter and watched, the ticket judged by pdftotext and zbarimg,
// its code read back by the sale screen, and the list's search, tabs, cancel and weighing again.
#include "base/dinheiro.h"
#include "base/errors.h"
#include "devices/scales/balanca.h"
#include "pos/restaurant/selfservice.h"
#include "pos/sale/itens.h"
#include "pos/tests/ambiente_pdv.h"
#include "report/pintor.h"
#include "testsupport/balanca_pty.h"
#include "testsupport/espera.h"
#include "testsupport/juizes_pdf.h"

#include <QSqlQuery>
#include <QTemporaryDir>

using namespace quorel;
using namespace quorel::pos;

namespace {

const QByteArray kSTX("\x02"), kETX("\x03");
// A Filizola frame: the weight in grams on five digits.
QByteArray quadro(const char* gramas) { return kSTX + QByteArray(gramas) + kETX; }

struct Impresso {
    QString impressora, pdf;
    bool visualizar = false;
};

class SelfService : public teste::AmbientePDV {
protected:
    teste::BalancaPty pty;
    TVORaBAL bal;
    QTemporaryDir pasta;
    QList<Impresso> impressos;
    std::unique_ptr<SelfServiceLogica> lista;

    void SetUp() override
    {
        AmbientePDV::SetUp();
        sql("INSERT INTO PRODUTO (CODIGO, DESCRICAO, PR_VENDA, UNIDADE, SERVICO, ATIVO, EMPRESA, PREFIXO_BALANCA, QTD_ATUAL) "
            "VALUES (123, 'SELF SERVICE KG', 59.90, 'KG', 'N', 'S', 1, '2', 0)");
        sql("UPDATE EMPRESA SET CB_ID_PRODUTO_1 = 123, CB_MONITORA_BALANCA = 'N', ENDERECO = 'RUA DAS FLORES', NUMERO = '10' WHERE CODIGO = 1");
        sql("UPDATE VENDAS_TERMINAIS SET BALANCA_MARCA = '1', BALANCA_PORTA = ?, PORTA = 'RAW:Termica Cozinha' WHERE NOME = 'CAIXA01'",
            {pty.escravo});
        sql("INSERT INTO TELAS (CODIGO, TELA, NOME, NIVEL, PAI) VALUES (1, 'mnPedidoSelfService', 'Comanda Self-Service', 1, 2)");
        sql("INSERT INTO PEMISSOES (FKTELA, FKUSUARIO, VISUALIZAR, INCLUIR, EDITAR, EXCLUIR) VALUES (1, 7, 'S', 'S', 'S', 'N')");
        dados.aMenu = QStringLiteral("mnPedidoSelfService");
        lista = std::make_unique<SelfServiceLogica>(dados, dialogos);
        lista->balanca = &bal;
        lista->pausaEntrePratosMs = 0;
        lista->imprimir = [this](const relatorio::Documento& doc, const QString& impressora, bool visualizar) {
            const QString arquivo = pasta.filePath(QStringLiteral("comanda%1.pdf").arg(impressos.size() + 1));
            relatorio::salvarPdf(doc, arquivo);
            impressos << Impresso {impressora, arquivo, visualizar};
            return true;
        };
        lista->FormCreate();
    }
    int pedidos(const char* onde = "1=1") { return contar(QStringLiteral("SELECT COUNT(*) FROM PEDIDO_SELFSEVICE WHERE %1").arg(QString::fromLatin1(onde)).toUtf8().constData()); }
    QStringList mensagens() const { return dialogos.mensagens(); }
};

TEST(SelfServiceCodigo, EtiquetaComGramasEmCincoDigitos)
{
    // A well-known EAN-13 checks the modulus-10 rule itself.
    EXPECT_EQ(digitoGS1(QStringLiteral("400638133393")), 1);
    struct {
        int produto;
        const char* peso;
        const char* doze;
    } casos[] = {
        {123, "0.455", "200012300455"},
        {123, "1.2", "200012301200"}, // grams, never "12"
        {7, "0.005", "200000700005"},
        {999999, "99.999", "299999999999"},
    };
    for (const auto& c : casos) {
        const QString codigo = GeraCodigoBarras(c.produto, Currency::parse(QString::fromLatin1(c.peso)).value());
        EXPECT_EQ(codigo.left(12), QString::fromLatin1(c.doze)) << c.peso;
        EXPECT_EQ(codigo.size(), 13);
        EXPECT_EQ(codigo.right(1).toInt(), digitoGS1(codigo.left(12)));
    }
    try {
        GeraCodigoBarras(123, Currency::fromInt(100));
        FAIL() << "100 kg virou etiqueta";
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), u"Peso acima do limite da etiqueta (99,999 kg).");
    }
    EXPECT_THROW(GeraCodigoBarras(1234567, Currency::fromInt(1)), Erro);
}

TEST(SelfServiceCodigo, PrecoPorQuiloPromocaoEAtacado)
{
    const QDate hoje(2026, 12, 14);
    ProdutoPDV p;
    p.prVenda = Currency::parse(u"59.90").value();
    p.precoAtacado = Currency::parse(u"49.90").value();
    p.qtdAtacado = Currency::parse(u"1.5").value();
    p.precoPromoVarejo = Currency::parse(u"45.00").value();
    p.precoPromoAtacado = Currency::parse(u"40.00").value();
    struct {
        QDate inicio, fim;
        const char* peso;
        const char* preco;
        const char* nota;
    } casos[] = {
        {{}, {}, "1.499", "59.90", "abaixo do atacado"},
        {{}, {}, "1.5", "49.90", "exatamente a quantidade de atacado"},
        {hoje.addDays(-3), hoje, "0.400", "45.00", "promoção que termina hoje"},
        {hoje.addDays(-3), hoje, "1.5", "40.00", "promoção no atacado"},
        {hoje.addDays(1), hoje.addDays(5), "0.400", "59.90", "promoção que começa amanhã"},
        {hoje.addDays(-3), {}, "0.400", "59.90", "promoção sem fim não vale"},
        {{}, hoje, "0.400", "45.00", "sem início conta desde sempre"},
    };
    for (const auto& c : casos) {
        p.inicioPromocao = c.inicio;
        p.fimPromocao = c.fim;
        EXPECT_EQ(precoSelfService(p, Currency::parse(QString::fromLatin1(c.peso)).value(), hoje).toString(2), QString::fromLatin1(c.preco))
            << c.nota;
    }
}

TEST_F(SelfService, EnterPesaSalvaImprimeEOCaixaLeAEtiqueta)
{
    pty.Responder(quadro("00455"));
    int janelas = 0;
    lista->abrirPeso = [&](PesoSelfServiceLogica& peso) {
        ++janelas;
        if (janelas == 1) {
            EXPECT_EQ(peso.status, u"Posicione o prato sobre a balança e presione ENTER.");
            peso.teclaEnter(); // reads
            EXPECT_TRUE(peso.FPesoCapturado);
            EXPECT_FALSE(peso.dicaEsc);
            EXPECT_EQ(peso.status, u"Pressione ENTER para confirmar.");
            EXPECT_EQ(peso.textoPreco(), u"Preço Kg: 59,90");
            EXPECT_EQ(peso.textoPeso(), u"Peso: : 0,455 Kg L");
            EXPECT_EQ(peso.textoTotal(), u"Total R$ : 27,25");
            peso.teclaEnter(); // saves
            EXPECT_TRUE(peso.fechada());
        } else {
            peso.teclaEsc(); // the next plate never comes
        }
    };
    lista->bbNovoClick();
    ASSERT_EQ(janelas, 2);
    EXPECT_TRUE(mensagens().isEmpty()) << mensagens().join(u'|').toStdString();
    ASSERT_EQ(pedidos(), 1);
    QSqlQuery q = dados.Conexao.executar(QStringLiteral(
        "SELECT CODIGO, FK_EMPRESA, FK_PRODUTO, SITUACAO, PRECO_QUILO, PESO, TOTAL, CODIGO_BARRAS, DATA_LANCAMENTO, HORA_LANCAMENTO "
        "FROM PEDIDO_SELFSEVICE"));
    ASSERT_TRUE(q.next());
    const int numero = q.value(0).toInt();
    EXPECT_GT(numero, 0);
    EXPECT_EQ(q.value(1).toInt(), 1);
    EXPECT_EQ(q.value(2).toInt(), 123);
    EXPECT_EQ(q.value(3).toString().trimmed(), u"A");
    EXPECT_EQ(dinheiroDe(q.value(4)).toString(2), u"59.90");
    EXPECT_EQ(dinheiroDe(q.value(5)).toString(3), u"0.455");
    EXPECT_EQ(dinheiroDe(q.value(6)).toString(2), u"27.25");
    const QString ean = q.value(7).toString().trimmed();
    EXPECT_EQ(ean.left(12), u"200012300455");
    EXPECT_EQ(q.value(8).toDate(), QDate::currentDate());
    EXPECT_TRUE(q.value(9).toTime().isValid());
    q.finish();
    // The list shows it, current.
    ASSERT_NE(lista->corrente(), nullptr);
    EXPECT_EQ(lista->corrente()->codigo, numero);
    EXPECT_EQ(lista->TTOTAL().toString(2), u"27.25");

    // The ticket went to the printer of the terminal's port without "RAW:".
    ASSERT_EQ(impressos.size(), 1);
    EXPECT_EQ(impressos[0].impressora, u"Termica Cozinha");
    EXPECT_FALSE(impressos[0].visualizar);
    const QString texto = teste::textoDoPdf(impressos[0].pdf);
    EXPECT_TRUE(texto.contains(u"COMANDA SELF-SERVICE")) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Nº %1").arg(numero))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(u"SELF SERVICE KG"));
    EXPECT_TRUE(texto.contains(u"0,455"));
    EXPECT_TRUE(texto.contains(u"27,25"));
    const QStringList codigos = teste::codigosDoPdf(impressos[0].pdf);
    EXPECT_EQ(codigos, QStringList {QStringLiteral("EAN-13:") + ean});

    // That code typed at the sale screen (prefix 2, label model 2): the plate's product and weight.
    sql("UPDATE VENDAS_PARAMETROS SET PREFIXO_BALANCA = '2', MODELO_BALANCA = 2 WHERE EMPRESA = 1");
    pdv->FormCreate();
    ASSERT_TRUE(abrirCaixa());
    ItensLogica itens(dados, dialogos, *estoque, *pdv);
    itens.carregarConfiguracao();
    ASSERT_TRUE(itens.PesquisaCodBarra(ean, ean));
    EXPECT_EQ(itens.produto()->codigo, 123);
    itens.BuscaPreco(ean);
    EXPECT_EQ(itens.entrada.quantidade, u"0,455");
    EXPECT_EQ(itens.entrada.total, u"27,25");

    // F6: the preview of the current order's ticket.
    EXPECT_TRUE(lista->ImprimeComanda(numero, true));
    ASSERT_EQ(impressos.size(), 2);
    EXPECT_TRUE(impressos[1].visualizar);
}

TEST_F(SelfService, BalancaMonitoradaTresPratosSemTecla)
{
    sql("UPDATE EMPRESA SET CB_MONITORA_BALANCA = 'S' WHERE CODIGO = 1");
    const char* pratos[] = {"00455", "01200", "00780"};
    int janela = 0;
    lista->abrirPeso = [&](PesoSelfServiceLogica& peso) {
        peso.pausaSalvarMs = 50;
        EXPECT_EQ(peso.status, u"Posicione o prato sobre a balança e aguarde a impressão.");
        if (janela < 3) {
            ASSERT_TRUE(pty.Enviar(quadro(pratos[janela++]))); // the plate is set down
            ASSERT_TRUE(teste::esperarAte([&] { return peso.fechada(); }));
        } else {
            peso.teclaEsc();
        }
    };
    lista->bbNovoClick();
    EXPECT_TRUE(mensagens().isEmpty()) << mensagens().join(u'|').toStdString();
    ASSERT_EQ(impressos.size(), 3);
    QStringList pesos;
    QSqlQuery q = dados.Conexao.executar(QStringLiteral("SELECT PESO, CODIGO_BARRAS FROM PEDIDO_SELFSEVICE ORDER BY CODIGO"));
    QStringList eans;
    while (q.next()) {
        pesos << dinheiroDe(q.value(0)).toString(3);
        eans << q.value(1).toString().trimmed();
    }
    EXPECT_EQ(pesos, (QStringList {"0.455", "1.200", "0.780"}));
    ASSERT_EQ(eans.size(), 3);
    EXPECT_EQ(eans[1].mid(7, 5), u"01200");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(teste::codigosDoPdf(impressos[i].pdf), QStringList {QStringLiteral("EAN-13:") + eans[i]});
    // Every plate was read from what the scale sent by itself: nothing asked.
    EXPECT_EQ(pty.pedidos(), 0);
}

TEST_F(SelfService, PesosQueNaoViramComanda)
{
    struct {
        QByteArray resposta;
        const char* mensagem;
    } casos[] = {
        {QByteArray(), "Não foi possível obter o peso."}, // silent scale
        {quadro("00000"), "Não foi possível obter o peso."}, // nothing on it
        {quadro("IIIII"), "Não foi possível obter o peso."}, // unstable
    };
    for (const auto& c : casos) {
        dialogos.registros.clear();
        pty.Responder(c.resposta);
        int janelas = 0;
        lista->abrirPeso = [&](PesoSelfServiceLogica& peso) {
            // A plate wrongly saved would open the next plate's window: Esc ends the station.
            if (++janelas > 1)
                return peso.teclaEsc();
            peso.teclaEnter();
            EXPECT_FALSE(peso.FPesoCapturado);
            peso.teclaEnter(); // Enter again only reads again
            peso.teclaEsc();
        };
        lista->bbNovoClick();
        EXPECT_EQ(mensagens(), (QStringList {QString::fromUtf8(c.mensagem), QString::fromUtf8(c.mensagem)}));
        EXPECT_EQ(pedidos(), 0);
        EXPECT_TRUE(impressos.isEmpty());
    }
    // A plate of 100 kg cannot be written on the ticket.
    dialogos.registros.clear();
    pty.Responder(kSTX + "100000" + kETX);
    sql("UPDATE VENDAS_TERMINAIS SET BALANCA_MARCA = '0' WHERE NOME = 'CAIXA01'");
    bal.SetPosIni(2);
    bal.SetPosFim(6);
    int janelas = 0;
    lista->abrirPeso = [&](PesoSelfServiceLogica& peso) {
        if (++janelas > 1)
            return peso.teclaEsc();
        peso.teclaEnter();
        EXPECT_FALSE(peso.FPesoCapturado);
        peso.btnSalvarClick(); // nothing to save
        peso.teclaEsc();
    };
    lista->bbNovoClick();
    EXPECT_EQ(janelas, 1);
    EXPECT_EQ(mensagens(), QStringList {"Peso acima do limite da etiqueta (99,999 kg)."});
    EXPECT_EQ(pedidos(), 0);
}

TEST_F(SelfService, ConfiguracaoQueFalta)
{
    int janelas = 0;
    lista->abrirPeso = [&](PesoSelfServiceLogica&) { ++janelas; };
    sql("UPDATE EMPRESA SET CB_ID_PRODUTO_1 = 0 WHERE CODIGO = 1");
    lista->bbNovoClick();
    EXPECT_EQ(mensagens(), QStringList {"Produto do Self-Service não configurado. Configure no cadastro da "
                                        "Empresa->Paramentros->Comanda Self-Service."});
    sql("UPDATE EMPRESA SET CB_ID_PRODUTO_1 = 123 WHERE CODIGO = 1");
    dialogos.registros.clear();
    sql("UPDATE VENDAS_TERMINAIS SET BALANCA_PORTA = '/dev/ttyUSB97' WHERE NOME = 'CAIXA01'");
    lista->bbNovoClick();
    ASSERT_EQ(mensagens().size(), 1);
    EXPECT_TRUE(mensagens()[0].startsWith(u"Balança Habilitada! Verifique a configuração da Balança:\r\n")) << mensagens()[0].toStdString();
    EXPECT_EQ(janelas, 0);
    EXPECT_EQ(pedidos(), 0);
    // Without rights to insert, F2 does nothing.
    sql("UPDATE PEMISSOES SET INCLUIR = 'N', EDITAR = 'N'");
    SelfServiceLogica semDireito(dados, dialogos);
    semDireito.FormCreate();
    EXPECT_FALSE(semDireito.botaoVisivel(QStringLiteral("bbNovo")));
    EXPECT_FALSE(semDireito.botaoVisivel(QStringLiteral("bbAlterar")));
    EXPECT_FALSE(semDireito.botaoVisivel(QStringLiteral("btnCancelar")));
    EXPECT_TRUE(lista->botaoVisivel(QStringLiteral("bbNovo")));
}

TEST_F(SelfService, ListaAbasBuscaCancelarEPesarDeNovo)
{
    const QDate hoje = QDate::currentDate();
    auto comanda = [&](int codigo, const QDate& dia, const char* situacao, int empresa = 1) {
        sql("INSERT INTO PEDIDO_SELFSEVICE (CODIGO, FK_EMPRESA, FK_PRODUTO, DATA_LANCAMENTO, HORA_LANCAMENTO, SITUACAO, PRECO_QUILO, "
            "PESO, TOTAL, CODIGO_BARRAS) VALUES (?, ?, 123, ?, '12:00:00', ?, 59.90, 0.5, 29.95, '2000123005009')",
            {codigo, empresa, dia, QString::fromLatin1(situacao)});
    };
    comanda(101, hoje, "A");
    comanda(102, hoje, "C");
    comanda(113, hoje, "A");
    comanda(104, hoje.addDays(-1), "A");
    comanda(105, hoje, "A", 2); // another company's
    auto numeros = [&] {
        QList<int> r;
        for (const auto& l : lista->linhas())
            r << l.codigo;
        return r;
    };
    ASSERT_TRUE(lista->localiza());
    EXPECT_EQ(numeros(), (QList<int> {101, 102, 113}));
    lista->mudarAba(SelfServiceLogica::Aba::Aberto);
    EXPECT_EQ(numeros(), (QList<int> {101, 113}));
    lista->mudarAba(SelfServiceLogica::Aba::Cancelado);
    EXPECT_EQ(numeros(), (QList<int> {102}));
    lista->mudarAba(SelfServiceLogica::Aba::Todos);
    lista->edtLoc = QStringLiteral("11");
    ASSERT_TRUE(lista->localiza());
    EXPECT_EQ(numeros(), (QList<int> {113}));
    lista->edtLoc = QStringLiteral("1a");
    ASSERT_TRUE(lista->localiza());
    EXPECT_TRUE(numeros().isEmpty());
    lista->edtLoc = QStringLiteral("%");
    ASSERT_TRUE(lista->localiza());
    EXPECT_TRUE(numeros().isEmpty());
    lista->edtLoc.clear();
    lista->dataInicio = hoje.addDays(-1).toString(QStringLiteral("dd/MM/yyyy"));
    ASSERT_TRUE(lista->localiza());
    EXPECT_EQ(numeros(), (QList<int> {101, 102, 104, 113}));
    // A date that is not a date: its message, the list as it was.
    lista->dataFim = QStringLiteral("31/02/2026");
    EXPECT_FALSE(lista->localiza());
    EXPECT_EQ(mensagens(), QStringList {"'31/02/2026' não é uma data válida"});
    EXPECT_EQ(numeros(), (QList<int> {101, 102, 104, 113}));
    lista->dataFim = hoje.toString(QStringLiteral("dd/MM/yyyy"));
    dialogos.registros.clear();

    // Cancel: asked, then 'C'; a second time refused without asking.
    lista->atual = 0; // 101
    dialogos.confirmacoes = {true};
    lista->btnCancelarClick();
    EXPECT_EQ(mensagens(), QStringList {"Comanda Cancelada Com Sucesso!"});
    EXPECT_EQ(texto("SELECT SITUACAO FROM PEDIDO_SELFSEVICE WHERE CODIGO = 101"), u"C");
    ASSERT_EQ(lista->corrente()->codigo, 101);
    dialogos.registros.clear();
    lista->btnCancelarClick();
    EXPECT_EQ(mensagens(), QStringList {"Comanda já está CANCELADA!"});
    EXPECT_EQ(dialogos.registros.size(), 1); // no question
    // "Não" leaves it open.
    dialogos.registros.clear();
    lista->atual = 2; // 104
    ASSERT_EQ(lista->corrente()->codigo, 104);
    lista->btnCancelarClick();
    EXPECT_EQ(texto("SELECT SITUACAO FROM PEDIDO_SELFSEVICE WHERE CODIGO = 104"), u"A");

    // F3 on a cancelled order is refused; on an open one the plate is weighed again.
    int janelas = 0;
    lista->abrirPeso = [&](PesoSelfServiceLogica& peso) {
        ++janelas;
        peso.teclaEnter();
        peso.teclaEnter();
    };
    dialogos.registros.clear();
    lista->atual = 0; // 101, cancelled
    lista->bbAlterarClick();
    EXPECT_EQ(mensagens(), QStringList {"Comanda já está CANCELADA!"});
    EXPECT_EQ(janelas, 0);
    lista->atual = 3; // 113
    ASSERT_EQ(lista->corrente()->codigo, 113);
    pty.Responder(quadro("00620"));
    lista->bbAlterarClick();
    EXPECT_EQ(janelas, 1);
    EXPECT_EQ(pedidos(), 5);
    EXPECT_EQ(decimal("SELECT PESO FROM PEDIDO_SELFSEVICE WHERE CODIGO = 113"), u"0.620");
    EXPECT_EQ(texto("SELECT CODIGO_BARRAS FROM PEDIDO_SELFSEVICE WHERE CODIGO = 113").left(12), u"200012300620");
    ASSERT_EQ(impressos.size(), 1); // its new ticket
    EXPECT_EQ(lista->corrente()->codigo, 113);
}

} // namespace
