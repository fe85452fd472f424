// The scanner at the counter, through the real sale screen: keys carry their own timestamps, as
// the windowing system stamps them, so a scanner's burst (characters a few milliseconds apart,
// then Enter) is told from a cashier's typing without any time passing. The cashier's road of
// the owner's walk: scan, Quantidade, Preço (three Enters an item), a second scan while the
// focus is in Quantidade, a bar code typed by hand into Quantidade, and the F4 button clicked.
#include "base/errors.h"
#include "pos/sale/dialogos_item_widget.h"
#include "pos/sale/itens.h"
#include "pos/sale/itens_tela.h"
#include "pos/sale/leitor_codigo.h"
#include "pos/sale/pdv_widget.h"
#include "pos/tests/ambiente_pdv.h"
#include "testsupport/captura.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>

using namespace quorel;
using namespace quorel::pos;
using quorel::teste::AmbientePDV;
using quorel::teste::exibir;

namespace {

// A key sent to whatever has the focus, stamped with `ms` as the windowing system would.
void teclaLeitor(int key, const QString& texto, quint64 ms)
{
    QWidget* alvo = QApplication::focusWidget();
    ASSERT_NE(alvo, nullptr) << "nada tem o foco";
    QKeyEvent p(QEvent::KeyPress, key, Qt::NoModifier, texto);
    p.setTimestamp(ms);
    QCoreApplication::sendEvent(alvo, &p);
    QKeyEvent r(QEvent::KeyRelease, key, Qt::NoModifier, texto);
    r.setTimestamp(ms);
    QCoreApplication::sendEvent(alvo, &r);
    QCoreApplication::processEvents();
}

int teclaDoCaractere(QChar c)
{
    return c.isDigit() ? Qt::Key_0 + c.digitValue() : c == u',' ? Qt::Key_Comma
                                                                : Qt::Key_A + (c.toUpper().unicode() - u'A');
}

// The characters `passo` ms apart from `ms`, then Enter `passo` ms later; answers the time after.
quint64 rajada(const QString& texto, quint64 ms, quint64 passo)
{
    for (const QChar c : texto) {
        teclaLeitor(teclaDoCaractere(c), QString(c), ms);
        ms += passo;
    }
    teclaLeitor(Qt::Key_Return, QStringLiteral("\r"), ms);
    return ms + 1000;
}

void clicar(QWidget* w)
{
    const QPointF centro(w->width() / 2.0, w->height() / 2.0);
    QMouseEvent p(QEvent::MouseButtonPress, centro, w->mapToGlobal(centro), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &p);
    QMouseEvent r(QEvent::MouseButtonRelease, centro, w->mapToGlobal(centro), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &r);
    QCoreApplication::processEvents();
}

constexpr quint64 kScanner = 8; // ms between a scanner's characters
constexpr quint64 kPessoa = 180; // ms between a cashier's keys

class JanelaLeitor : public AmbientePDV {
protected:
    void SetUp() override
    {
        AmbientePDV::SetUp();
        // Not quick checkout: Enter goes from the product to Quantidade, then to Preço.
        sql("UPDATE EMPRESA SET CAIXA_RAPIDO = 'N'");
        sql("INSERT INTO PRODUTO (CODIGO, DESCRICAO, CODBARRA, PR_VENDA, QTD_ATUAL, UNIDADE, EMPRESA) "
            "VALUES (10, 'ARROZ TIPO 1 5KG', '7891000100103', 25.90, 50, 'UN', 1)");
        sql("INSERT INTO PRODUTO (CODIGO, DESCRICAO, CODBARRA, PR_VENDA, QTD_ATUAL, UNIDADE, EMPRESA) "
            "VALUES (11, 'LEITE INTEGRAL 1L', '7894900011517', 4.99, 50, 'UN', 1)");
    }

    QString nomeFocado() const
    {
        QWidget* f = QApplication::focusWidget();
        return f ? f->objectName() : QStringLiteral("(nada)");
    }
};

} // namespace

TEST(LeitorCodigo, DistingueRajadaDeDigitacao)
{
    struct Caso {
        const char* nome;
        QString texto;
        quint64 passo; // between characters
        quint64 ateEnter; // from the last character to Enter
        quint64 inicio; // the first key's timestamp (0: the key carries none)
        bool leitura;
    };
    const Caso casos[] = {
        {"EAN-13 do leitor", QStringLiteral("7894900011517"), 8, 8, 5000, true},
        {"EAN-8 do leitor", QStringLiteral("96385074"), 15, 10, 5000, true},
        {"no limite do intervalo", QStringLiteral("96385074"), LeitorCodigo::IntervaloMaximoMs, LeitorCodigo::IntervaloMaximoMs, 5000, true},
        {"digitado à mão", QStringLiteral("7894900011517"), 180, 200, 5000, false},
        {"curto demais", QStringLiteral("1234567"), 8, 8, 5000, false},
        {"Enter demorado", QStringLiteral("7894900011517"), 8, 400, 5000, false},
        {"com letras", QStringLiteral("ABC12345678"), 8, 8, 5000, false},
        {"sem horário", QStringLiteral("7894900011517"), 0, 0, 0, false},
    };
    for (const Caso& c : casos) {
        LeitorCodigo l;
        quint64 ms = c.inicio;
        for (qsizetype i = 0; i < c.texto.size(); ++i) {
            l.caractere(c.texto.at(i), static_cast<qint64>(ms), QStringLiteral("1") + c.texto.left(i));
            if (i + 1 < c.texto.size())
                ms += c.passo;
        }
        const auto r = l.enter(static_cast<qint64>(c.inicio ? ms + c.ateEnter : 0));
        EXPECT_EQ(r.has_value(), c.leitura) << c.nome;
        if (c.leitura && r) {
            EXPECT_EQ(*r, c.texto) << c.nome;
            EXPECT_EQ(l.textoAntes(), QStringLiteral("1")) << c.nome;
        }
    }

    // Typed slowly, then a burst: only the burst is the code, and the field's text before it is
    // what the cashier had typed.
    LeitorCodigo l;
    l.caractere(u'2', 1000, QString());
    l.caractere(u'7', 1400, QStringLiteral("2"));
    for (int i = 1; i < 8; ++i)
        l.caractere(QChar(u'0' + i), 1400 + 8 * i, QStringLiteral("27"));
    const auto r = l.enter(1400 + 8 * 7 + 10);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, QStringLiteral("71234567"));
    EXPECT_EQ(l.textoAntes(), QStringLiteral("2"));
    // Backspace in the middle breaks the gathering.
    LeitorCodigo b;
    for (int i = 0; i < 10; ++i)
        b.caractere(u'5', 100 + i, QString());
    b.interromper();
    EXPECT_FALSE(b.enter(111).has_value());
}

TEST_F(JanelaLeitor, SegundaLeituraNaQuantidadeVaiParaOProduto)
{
    ASSERT_TRUE(abrirCaixa());
    TFrmPDV tela(dados, dialogos, estoque.get());
    tela.executarModal = [](QDialog& d) { return d.result(); };
    ASSERT_TRUE(exibir(&tela));
    tela.timerCaixaFechado()->stop();
    auto* grade = qobject_cast<QTableWidget*>(tela.componente(QStringLiteral("DBGridP")));
    auto* qtd = qobject_cast<QLineEdit*>(tela.componente(QStringLiteral("edtQtdP")));
    auto* total = qobject_cast<QLabel*>(tela.componente(QStringLiteral("lblValorTotal")));
    tela.campoProduto()->setFocus();
    QCoreApplication::processEvents();

    // The first scan: the product is found and the focus goes to Quantidade.
    quint64 ms = 10'000;
    ms = rajada(QStringLiteral("7891000100103"), ms, kScanner);
    ASSERT_EQ(nomeFocado(), QStringLiteral("edtQtdP")) << dialogos.mensagens().join(u'|').toStdString();
    EXPECT_EQ(grade->rowCount(), 0);

    // A second scan while the focus is in Quantidade: the first item is sold with its quantity
    // and the code goes to the product field as a scan of its own.
    ms = rajada(QStringLiteral("7894900011517"), ms, kScanner);
    EXPECT_TRUE(dialogos.mensagens().isEmpty()) << dialogos.mensagens().join(u'|').toStdString();
    ASSERT_EQ(grade->rowCount(), 1);
    EXPECT_EQ(grade->item(0, 2)->text(), QStringLiteral("ARROZ TIPO 1 5KG"));
    EXPECT_EQ(grade->item(0, 3)->text(), QStringLiteral("1,000"));
    EXPECT_EQ(qtd->text(), QStringLiteral("1"));
    EXPECT_EQ(tela.campoProduto()->text(), QStringLiteral("7894900011517"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(tela.componente(QStringLiteral("edtPrecoP")))->text(), QStringLiteral("4,99"));
    EXPECT_EQ(nomeFocado(), QStringLiteral("edtQtdP"));

    // Three Enters finish the second item typed by the cashier: quantity 2, the price proposed.
    qtd->selectAll();
    teclaLeitor(Qt::Key_2, QStringLiteral("2"), ms);
    ms += kPessoa;
    teclaLeitor(Qt::Key_Return, QStringLiteral("\r"), ms);
    ms += kPessoa;
    ASSERT_EQ(nomeFocado(), QStringLiteral("edtPrecoP"));
    teclaLeitor(Qt::Key_Return, QStringLiteral("\r"), ms);
    ms += kPessoa;
    ASSERT_EQ(grade->rowCount(), 2) << dialogos.mensagens().join(u'|').toStdString();
    EXPECT_EQ(grade->item(1, 3)->text(), QStringLiteral("2,000"));
    EXPECT_EQ(total->text(), QStringLiteral("35,88"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM VENDAS_DETALHE"), 2);
    EXPECT_EQ(nomeFocado(), tela.campoProduto()->objectName());
    teste::capturar(&tela, QStringLiteral("pdv-duas-leituras"));
}

TEST_F(JanelaLeitor, QuantidadeAbsurdaRecusadaNaHoraEFocoVoltaAoProduto)
{
    ASSERT_TRUE(abrirCaixa());
    TFrmPDV tela(dados, dialogos, estoque.get());
    tela.executarModal = [](QDialog& d) { return d.result(); };
    ASSERT_TRUE(exibir(&tela));
    tela.timerCaixaFechado()->stop();
    auto* grade = qobject_cast<QTableWidget*>(tela.componente(QStringLiteral("DBGridP")));
    tela.campoProduto()->setFocus();
    QCoreApplication::processEvents();

    quint64 ms = 50'000;
    ms = rajada(QStringLiteral("7891000100103"), ms, kScanner);
    ASSERT_EQ(nomeFocado(), QStringLiteral("edtQtdP"));
    // A bar code typed by hand into Quantidade (too slow for a scanner): refused at the first
    // Enter, nothing written, and the cashier is back in the product field.
    qobject_cast<QLineEdit*>(QApplication::focusWidget())->selectAll();
    ms = rajada(QStringLiteral("7894900011517"), ms, kPessoa);
    ASSERT_EQ(dialogos.mensagens().size(), 1);
    EXPECT_TRUE(dialogos.mensagens().first().startsWith(QStringLiteral("Quantidade inválida!")))
        << dialogos.mensagens().first().toStdString();
    EXPECT_EQ(nomeFocado(), tela.campoProduto()->objectName());
    EXPECT_EQ(grade->rowCount(), 0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM VENDAS_DETALHE"), 0);

    // Enter works again at once: the next scan sells, three Enters later.
    ms = rajada(QStringLiteral("7891000100103"), ms, kScanner);
    ASSERT_EQ(nomeFocado(), QStringLiteral("edtQtdP"));
    teclaLeitor(Qt::Key_Return, QStringLiteral("\r"), ms);
    teclaLeitor(Qt::Key_Return, QStringLiteral("\r"), ms + kPessoa);
    EXPECT_EQ(grade->rowCount(), 1) << dialogos.mensagens().join(u'|').toStdString();
    EXPECT_EQ(nomeFocado(), tela.campoProduto()->objectName());

    // The item's own check refuses the same quantity if it reaches the write another way.
    ItensLogica& itens = tela.entradaItens().logica();
    itens.entrada.quantidade = QStringLiteral("7894900011517");
    EXPECT_THROW(itens.conferirQuantidade(), Erro);
    itens.entrada.quantidade = QStringLiteral("99999,999");
    EXPECT_NO_THROW(itens.conferirQuantidade());
}

TEST_F(JanelaLeitor, BotaoF4ClicadoAbreABuscaEOFocoVoltaAoProduto)
{
    ASSERT_TRUE(abrirCaixa());
    TFrmPDV tela(dados, dialogos, estoque.get());
    QString aberto;
    tela.executarModal = [&](QDialog& d) {
        aberto = d.windowTitle();
        if (auto* p = qobject_cast<TfrmPesquisa*>(&d))
            p->vDescricao = QStringLiteral("LEITE INTEGRAL 1L");
        return d.result();
    };
    ASSERT_TRUE(exibir(&tela));
    tela.timerCaixaFechado()->stop();
    auto* f4 = qobject_cast<QPushButton*>(tela.componente(QStringLiteral("btnAvancada")));
    ASSERT_NE(f4, nullptr);
    ASSERT_TRUE(f4->isVisible());
    clicar(f4);
    EXPECT_EQ(aberto, QStringLiteral("Pesquisa Detalhada"));
    EXPECT_EQ(tela.campoProduto()->text(), QStringLiteral("LEITE INTEGRAL 1L"));
    EXPECT_EQ(nomeFocado(), tela.campoProduto()->objectName());
    // A scan right after it replaces the description with the code: the scanned product is found.
    rajada(QStringLiteral("7891000100103"), 90'000, kScanner);
    EXPECT_EQ(tela.campoProduto()->text(), QStringLiteral("7891000100103")) << dialogos.mensagens().join(u'|').toStdString();
    EXPECT_EQ(qobject_cast<QLineEdit*>(tela.componente(QStringLiteral("edtPrecoP")))->text(), QStringLiteral("25,90"));
    EXPECT_EQ(nomeFocado(), QStringLiteral("edtQtdP"));
}
