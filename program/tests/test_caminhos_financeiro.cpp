// The money roads of a new shop's back office, through the program as it is wired and from the
// keyboard: a receivable created, received and reversed; a payable made for a supplier the shop
// did not have yet and paid; a bank slip printed, sent in a remittance and settled by the bank's
// return. Each step checks what the owner checks: the totals the list shows against the
// database, the cash book, and the files where the screen says they are. With QUOREL_CAPTURA set
// (under Xvfb) every window met is saved as a picture.
#include "finance/cobranca/remessa.h"
#include "finance/cobranca/retorno.h"
#include "finance/cobranca/telas_cobranca.h"
#include "finance/payables/telas_pagar.h"
#include "finance/receivables/telas_receber.h"
#include "finance/receber_widget.h"
#include "finance/tests/retorno_bb.h"
#include "people/telas.h"
#include "program/tests/caminhos_loja.h"
#include "report/ui/visualizacao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>

namespace quorel::teste {
namespace {

using financeiro::TfrmBaixaTitulo;
using financeiro::TfrmCadPagar;
using financeiro::TfrmCadReceber;
using financeiro::TfrmConsPagar;
using financeiro::TfrmConsReceber;

class CaminhosFinanceiros : public LojaDosCaminhos {
protected:
    // A person through "Administrativo > Pessoas" (F2, the register typed in, F5); its code.
    int cadastrarPessoaNoMenu(const QString& nome, const QString& cpf)
    {
        auto* pessoas = abrirNoMenu<pessoas::TfrmPessoas>("MnPessoas");
        EXPECT_NE(pessoas, nullptr);
        if (!pessoas)
            return 0;
        quandoAberta<pessoas::TfrmCadPessoa>([&](pessoas::TfrmCadPessoa* editor) { preencherPessoaLoja(editor, nome, cpf); });
        apertarLoja(Qt::Key_F2);
        return valorLoja("SELECT CODIGO FROM PESSOA WHERE RAZAO = ?", {nome}).toInt();
    }

    // The receivables list's footer against the database: what is left and what was received.
    void conferirTotaisReceber(TfrmConsReceber* lista)
    {
        EXPECT_EQ(lista->rotuloTotalSaldo()->text(), dinheiroLoja("SELECT SUM(VL_RESTANTE) FROM CRECEBER WHERE FKEMPRESA = 1"));
        EXPECT_EQ(lista->rotuloTotalBaixado()->text(), dinheiroLoja("SELECT SUM(VRECEBIDO) FROM CRECEBER WHERE FKEMPRESA = 1"));
    }

    // F2 on the receivables list: the register typed from its first field, F5.
    void lancarReceber(const QString& tipo, const QString& doc, const QString& cliente, const QDate& vencimento, const QString& valor)
    {
        quandoAberta<TfrmCadReceber>([&](TfrmCadReceber* cad) {
            retratoLoja(cad, "caminho-receber-cadastro");
            digitarLoja(tipo); // the kind, chosen by its first letters
            apertarLoja(Qt::Key_Return);
            digitarLoja(doc);
            apertarLoja(Qt::Key_Return);
            digitarLoja(cliente);
            apertarLoja(Qt::Key_Return);
            substituirLoja(vencimento.toString(QStringLiteral("ddMMyyyy")));
            apertarLoja(Qt::Key_Return);
            digitarLoja(QStringLiteral("VENDA A PRAZO"));
            apertarLoja(Qt::Key_Return);
            substituirLoja(valor);
            retratoLoja(cad, "caminho-receber-cadastro-preenchido");
            apertarLoja(Qt::Key_F5);
            EXPECT_EQ(cad->result(), QDialog::Accepted) << ultimaMensagem().toStdString();
        });
        apertarLoja(Qt::Key_F2);
    }
};

// A receivable typed in, received in full, and the receipt taken back with F11: the receivable
// is open again and the cash book holds what it held before.
TEST_F(CaminhosFinanceiros, ReceberLancadoRecebidoEEstornado)
{
    const int cliente = cadastrarPessoaNoMenu(QStringLiteral("ANA PAULA COSTA"), QStringLiteral("52998224725"));
    ASSERT_GT(cliente, 0) << ultimaMensagem().toStdString();
    const QString caixaAntes = dinheiroLoja("SELECT SUM(ENTRADA - SAIDA) FROM CAIXA");

    auto* lista = abrirNoMenu<TfrmConsReceber>("MnCR");
    ASSERT_NE(lista, nullptr);
    lancarReceber(QStringLiteral("CART"), QStringLiteral("PED 101"), QStringLiteral("ANA"), QDate::currentDate().addDays(30),
                  QStringLiteral("150,00"));
    const int conta = valorLoja("SELECT MAX(CODIGO) FROM CRECEBER").toInt();
    ASSERT_GT(conta, 0) << ultimaMensagem().toStdString();
    EXPECT_EQ(valorLoja("SELECT FKCLIENTE FROM CRECEBER WHERE CODIGO = ?", {conta}).toInt(), cliente);
    ASSERT_EQ(lista->grade()->model()->rowCount(), 1);
    // The list's titles say what each column holds.
    EXPECT_EQ(lista->grade()->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Histórico"));
    EXPECT_EQ(lista->grade()->model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Documento"));
    EXPECT_EQ(lista->grade()->model()->index(0, 3).data().toString(), QStringLiteral("VENDA A PRAZO"));
    EXPECT_EQ(lista->grade()->model()->index(0, 4).data().toString(), QStringLiteral("PED 101"));
    conferirTotaisReceber(lista);
    EXPECT_EQ(lista->rotuloTotalSaldo()->text(), QStringLiteral("150,00"));
    retratoLoja(lista, "caminho-receber-lista");

    // F8: the receipt opens with the whole amount due as the amount received.
    quandoAberta<TfrmBaixaTitulo>([&](TfrmBaixaTitulo* b) {
        EXPECT_EQ(b->objectName(), QStringLiteral("TfrmBaixaReceber"));
        apertarLoja(Qt::Key_Down); // the first income entry of the chart of accounts
        EXPECT_GT(b->cbPlano()->currentData().toInt(), 0);
        EXPECT_EQ(b->campo(QStringLiteral("TSALDO"))->text(), QStringLiteral("150,00"));
        EXPECT_EQ(b->campo(QStringLiteral("VALOR_RECEBIDO"))->text(), QStringLiteral("150,00"));
        retratoLoja(b, "caminho-receber-baixa");
        dialogos.confirmacoes = {false}; // no receipt print
        apertarLoja(Qt::Key_F5);
        EXPECT_EQ(b->result(), QDialog::Accepted) << ultimaMensagem().toStdString();
    });
    apertarLoja(Qt::Key_F8);
    EXPECT_EQ(valorLoja("SELECT SITUACAO FROM CRECEBER WHERE CODIGO = ?", {conta}).toString().trimmed(), QStringLiteral("T"));
    const int recebimento = valorLoja("SELECT MAX(CODIGO) FROM CRRECEBIMENTO WHERE FKRECEBER = ?", {conta}).toInt();
    ASSERT_GT(recebimento, 0);
    EXPECT_EQ(dinheiroLoja("SELECT SUM(ENTRADA) FROM CAIXA WHERE FKRECEBER = ?", {recebimento}), QStringLiteral("150,00"));
    conferirTotaisReceber(lista);
    EXPECT_EQ(lista->rotuloTotalBaixado()->text(), QStringLiteral("150,00"));
    // Received in full, F11 still answers.
    EXPECT_TRUE(lista->botao(Qt::Key_F11)->isEnabled());
    lista->paginas()->setCurrentIndex(1);
    ASSERT_EQ(lista->gradeBaixas()->rowCount(), 1);
    retratoLoja(lista, "caminho-receber-desdobramentos");

    // F11 on the receipt: the receivable is open again, the receipt and its cash-book rows gone.
    const QString contaRecebida = valorLoja("SELECT C.DESCRICAO FROM CAIXA X JOIN CONTAS C ON C.CODIGO = X.FKCONTA WHERE X.FKRECEBER = ?",
                                            {recebimento})
                                      .toString()
                                      .trimmed();
    dialogos.confirmacoes = {true};
    apertarLoja(Qt::Key_F11);
    // The reversal says what it took back from the cash book, as every cancellation does: the
    // account and the amount.
    EXPECT_TRUE(ultimaMensagem().startsWith(QStringLiteral("Estorno de título efetuado com sucesso!"))) << ultimaMensagem().toStdString();
    EXPECT_FALSE(contaRecebida.isEmpty());
    EXPECT_TRUE(ultimaMensagem().contains(QStringLiteral("Estornada do caixa, conta %1, a entrada de R$ 150,00.").arg(contaRecebida)))
        << ultimaMensagem().toStdString();
    EXPECT_EQ(valorLoja("SELECT SITUACAO FROM CRECEBER WHERE CODIGO = ?", {conta}).toString().trimmed(), QStringLiteral("A"));
    EXPECT_EQ(dinheiroLoja("SELECT VL_RESTANTE FROM CRECEBER WHERE CODIGO = ?", {conta}), QStringLiteral("150,00"));
    EXPECT_TRUE(valorLoja("SELECT DATA_RECEBIMENTO FROM CRECEBER WHERE CODIGO = ?", {conta}).isNull());
    EXPECT_EQ(valorLoja("SELECT COUNT(*) FROM CRRECEBIMENTO WHERE FKRECEBER = ?", {conta}).toInt(), 0);
    EXPECT_EQ(valorLoja("SELECT COUNT(*) FROM CAIXA WHERE FKRECEBER = ?", {recebimento}).toInt(), 0);
    EXPECT_EQ(dinheiroLoja("SELECT SUM(ENTRADA - SAIDA) FROM CAIXA"), caixaAntes);
    conferirTotaisReceber(lista);
    EXPECT_EQ(lista->gradeBaixas()->rowCount(), 0);
    retratoLoja(lista, "caminho-receber-estornado");

    // Nothing left to reverse: F11 says so.
    apertarLoja(Qt::Key_F11);
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("A conta %1 não tem recebimento a estornar!").arg(conta));
}

// A payable of a shop with no supplier yet: the register offers to make one, and the payment
// leaves from the cash account the screen names as its origin.
TEST_F(CaminhosFinanceiros, PagarComFornecedorNovoEPago)
{
    ASSERT_EQ(valorLoja("SELECT COUNT(*) FROM PESSOA WHERE FORN = 'S'").toInt(), 0) << "a new shop has no supplier";
    const QString caixaAntes = dinheiroLoja("SELECT SUM(ENTRADA - SAIDA) FROM CAIXA");
    auto* lista = abrirNoMenu<TfrmConsPagar>("MNCP");
    ASSERT_NE(lista, nullptr);
    EXPECT_EQ(lista->grade()->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Histórico"));

    quandoAberta<TfrmCadPagar>([&](TfrmCadPagar* cad) {
        retratoLoja(cad, "caminho-pagar-cadastro");
        EXPECT_TRUE(cad->findChild<QPushButton*>(QStringLiteral("btnNovoFornecedor"))->isVisible());
        // F5 at once: no supplier exists, the register offers the people register.
        dialogos.confirmacoes = {true};
        quandoAberta<pessoas::TfrmCadPessoa>([&](pessoas::TfrmCadPessoa* editor) {
            preencherPessoaLoja(editor, QStringLiteral("DISTRIBUIDORA CENTRAL"), QStringLiteral("11222333000181"));
        });
        apertarLoja(Qt::Key_F5);
        EXPECT_TRUE(cad->isVisible()) << "the document is still missing";
        EXPECT_EQ(ultimaMensagem(), QStringLiteral("Digite o DOCUMENTO!"));
        EXPECT_EQ(cad->cbFornecedor()->currentText().section(QStringLiteral(" | "), 0, 0), QStringLiteral("DISTRIBUIDORA CENTRAL"));
        // The focus is on the document: the rest typed from there.
        digitarLoja(QStringLiteral("NF 5521"));
        apertarLoja(Qt::Key_Return); // the supplier, already chosen
        apertarLoja(Qt::Key_Return);
        substituirLoja(QDate::currentDate().addDays(15).toString(QStringLiteral("ddMMyyyy")));
        apertarLoja(Qt::Key_Return);
        digitarLoja(QStringLiteral("MERCADORIAS"));
        apertarLoja(Qt::Key_Return);
        substituirLoja(QStringLiteral("320,40"));
        retratoLoja(cad, "caminho-pagar-cadastro-preenchido");
        apertarLoja(Qt::Key_F5);
        EXPECT_EQ(cad->result(), QDialog::Accepted) << ultimaMensagem().toStdString();
    });
    apertarLoja(Qt::Key_F2);
    const int conta = valorLoja("SELECT MAX(CODIGO) FROM CPAGAR").toInt();
    ASSERT_GT(conta, 0);
    EXPECT_EQ(valorLoja("SELECT P.RAZAO FROM CPAGAR C JOIN PESSOA P ON P.CODIGO = C.FKFORNECE WHERE C.CODIGO = ?", {conta}).toString(),
              QStringLiteral("DISTRIBUIDORA CENTRAL"));
    ASSERT_EQ(lista->grade()->model()->rowCount(), 1);
    EXPECT_EQ(lista->rotuloTotalSaldo()->text(), dinheiroLoja("SELECT SUM(VL_RESTANTE) FROM CPAGAR WHERE FKEMPRESA = 1"));
    EXPECT_EQ(lista->rotuloTotalSaldo()->text(), QStringLiteral("320,40"));
    retratoLoja(lista, "caminho-pagar-lista");

    // F7: paid in full from the general cash account, named as where the money leaves from.
    quandoAberta<TfrmBaixaTitulo>([&](TfrmBaixaTitulo* b) {
        EXPECT_EQ(b->objectName(), QStringLiteral("TfrmBaixaPagar"));
        apertarLoja(Qt::Key_Down); // the first expense entry of the chart of accounts
        bool origem = false;
        for (QLabel* l : b->findChildren<QLabel*>())
            origem = origem || l->text() == QStringLiteral("Conta de Origem:");
        EXPECT_TRUE(origem);
        EXPECT_EQ(b->campo(QStringLiteral("VALOR_RECEBIDO"))->text(), QStringLiteral("320,40"));
        retratoLoja(b, "caminho-pagar-baixa");
        apertarLoja(Qt::Key_F5);
        EXPECT_EQ(b->result(), QDialog::Accepted) << ultimaMensagem().toStdString();
    });
    apertarLoja(Qt::Key_F7);
    EXPECT_EQ(valorLoja("SELECT SITUACAO FROM CPAGAR WHERE CODIGO = ?", {conta}).toString().trimmed(), QStringLiteral("T"));
    const int pagamento = valorLoja("SELECT MAX(CODIGO) FROM CPPAGAMENTO WHERE FKPAGAR = ?", {conta}).toInt();
    EXPECT_EQ(dinheiroLoja("SELECT SUM(SAIDA) FROM CAIXA WHERE FKPAGAR = ?", {pagamento}), QStringLiteral("320,40"));
    EXPECT_EQ(valorLoja("SELECT FKCONTA FROM CAIXA WHERE FKPAGAR = ?", {pagamento}).toInt(),
              valorLoja("SELECT ID_CAIXA_GERAL FROM EMPRESA WHERE CODIGO = 1").toInt());
    EXPECT_EQ(lista->rotuloTotalBaixado()->text(), dinheiroLoja("SELECT SUM(VLPAGO) FROM CPAGAR WHERE FKEMPRESA = 1"));
    EXPECT_EQ(lista->rotuloTotalSaldo()->text(), QStringLiteral("0,00"));
    const Currency antes = Currency::parse(QString(caixaAntes).remove(u'.').replace(u',', u'.')).value_or(Currency());
    EXPECT_EQ(dinheiroLoja("SELECT SUM(ENTRADA - SAIDA) FROM CAIXA"), (antes - *Currency::parse(QStringLiteral("320.40"))).toStringBR(2));
    retratoLoja(lista, "caminho-pagar-pago");
}

// The road of a bank slip: the bank set up in "Boleto > Configuração" (the bank chosen by its
// name, its number filled in for it), a BOLETO receivable printed with F7 on the receivables
// list, "Boleto > Remessa" writing its file where the screen says, and the bank's return read in
// "Boleto > Retorno" settling the receivable into the cash book.
TEST_F(CaminhosFinanceiros, BoletoRemessaERetorno)
{
    quandoAberta<QDialog>([&](QDialog* config) {
        EXPECT_EQ(config->objectName(), QStringLiteral("TfrmCBRconfig"));
        const auto em = [config](const char* nome) { return config->findChild<QWidget*>(QString::fromLatin1(nome)); };
        auto* tipo = config->findChild<QComboBox*>(QStringLiteral("TIPOCOBRANCA"));
        ASSERT_NE(tipo, nullptr);
        for (int i = 0; i < tipo->count(); ++i)
            EXPECT_FALSE(tipo->itemText(i).startsWith(QStringLiteral("cob"))) << "an internal name on the screen";
        digitarEm(tipo, QStringLiteral("Banco")); // the first bank whose name starts so
        EXPECT_EQ(tipo->currentText(), QStringLiteral("Banco do Brasil (001)"));
        EXPECT_EQ(config->findChild<QLineEdit*>(QStringLiteral("CODBANCO"))->text(), QStringLiteral("1"));
        const std::pair<const char*, const char*> campos[] = {
            {"AGENCIA", "1234"},
            {"AGENCIAD", "5"},
            {"CONTA", "12345"},
            {"CONTADIG", "6"},
            {"CONVENIO", "1234567"},
            {"CARTEIRA", "17"},
            {"MODALIDADE", "19"},
            {"ESPECIEDOC", "DM"},
        };
        for (const auto& [campo, texto] : campos)
            digitarEm(em(campo), QString::fromLatin1(texto));
        em("CNAB")->setFocus(Qt::MouseFocusReason);
        apertarLoja(Qt::Key_Down);
        EXPECT_EQ(config->findChild<QComboBox*>(QStringLiteral("CNAB"))->currentText(), QStringLiteral("CNAB 400"));
        retratoLoja(config, "caminho-boleto-configuracao");
        apertarLoja(Qt::Key_F5);
        EXPECT_EQ(config->result(), QDialog::Accepted) << ultimaMensagem().toStdString();
    });
    janela->executar(QStringLiteral("Configurao1"));
    ASSERT_EQ(valorLoja("SELECT TIPOCOBRANCA || '|' || CODBANCO || '|' || CNAB FROM CBR_CONFIG WHERE ID_EMPRESA = 1").toString(),
              QStringLiteral("cobBancoDoBrasil|1|CNAB 400"));

    ASSERT_GT(cadastrarPessoaNoMenu(QStringLiteral("CARLOS MENDES"), QStringLiteral("52998224725")), 0);
    auto* lista = abrirNoMenu<TfrmConsReceber>("MnCR");
    ASSERT_NE(lista, nullptr);
    lancarReceber(QStringLiteral("BOL"), QStringLiteral("PED 202"), QStringLiteral("CARLOS"), QDate::currentDate().addDays(20),
                  QStringLiteral("250,00"));
    const int conta = valorLoja("SELECT MAX(CODIGO) FROM CRECEBER").toInt();
    ASSERT_GT(conta, 0) << ultimaMensagem().toStdString();
    EXPECT_EQ(valorLoja("SELECT TIPO FROM CRECEBER WHERE CODIGO = ?", {conta}).toString().trimmed(), QStringLiteral("B"));
    const int nboleto = valorLoja("SELECT NBOLETO FROM CRECEBER WHERE CODIGO = ?", {conta}).toInt();
    ASSERT_GT(nboleto, 0);

    // F7 on the list the receivable was made in ("Todos"): its slip, no customer to choose first.
    ASSERT_TRUE(lista->botao(Qt::Key_F7)->isVisible());
    int paginas = 0;
    quandoAberta<relatorio::JanelaVisualizacao>([&](relatorio::JanelaVisualizacao* v) {
        paginas = v->paginas();
        retratoLoja(v, "caminho-boleto-impresso");
        apertarLoja(Qt::Key_Escape);
    });
    dialogos.confirmacoes = {true, false}; // generate the slip; no e-mail
    apertarLoja(Qt::Key_F7);
    EXPECT_EQ(paginas, 1) << ultimaMensagem().toStdString();
    EXPECT_EQ(dialogos.registros.last().texto, QStringLiteral("Deseja enviar boleto(s) para o email do cliente?"));

    // "Boleto > Remessa": F2 opens the new remittance with the slip in it; F5 writes its file.
    QWidget* remessas = abrirNoMenu("Remessa1", "TfrmREMESSAmanutencao");
    ASSERT_NE(remessas, nullptr);
    quandoAberta<QDialog>([&](QDialog* editor) {
        auto* titulos = editor->findChild<QTableWidget*>(QStringLiteral("gradeTitulos"));
        ASSERT_NE(titulos, nullptr);
        ASSERT_EQ(titulos->rowCount(), 1);
        EXPECT_EQ(titulos->item(0, 0)->text(), QString::number(conta));
        retratoLoja(editor, "caminho-remessa-editor");
        apertarLoja(Qt::Key_F5);
        EXPECT_EQ(editor->result(), QDialog::Accepted) << ultimaMensagem().toStdString();
    });
    apertarLoja(Qt::Key_F2);
    const QString aviso = ultimaMensagem();
    ASSERT_TRUE(aviso.startsWith(QStringLiteral("Arquivo de Remessa Gerado com Sucesso!"))) << aviso.toStdString();
    const QString arquivo = aviso.section(QStringLiteral("\r\n"), 1, 1);
    EXPECT_TRUE(QFile::exists(arquivo)) << arquivo.toStdString();
    EXPECT_EQ(QFileInfo(arquivo).absolutePath(), QFileInfo(Home::caminho(QStringLiteral("Boleto/Remessa"))).absoluteFilePath());
    EXPECT_EQ(valorLoja("SELECT LOCAL_ARQUIVO FROM CBR_REMESSA").toString(), arquivo);
    auto* gradeRemessas = remessas->findChild<QTableWidget*>(QStringLiteral("gradeRemessas"));
    ASSERT_EQ(gradeRemessas->rowCount(), 1);
    EXPECT_EQ(gradeRemessas->item(0, 9)->text(), arquivo) << "the list shows the file where it is";
    EXPECT_EQ(valorLoja("SELECT REMESSA FROM CRECEBER WHERE CODIGO = ?", {conta}).toString().trimmed(), QStringLiteral("S"));
    retratoLoja(remessas, "caminho-remessa-lista");

    // The bank's return, dropped in the return folder the settings name, read with F2.
    const QString pastaRetorno = valorLoja("SELECT DIRRECEBE FROM CBR_CONFIG WHERE ID_EMPRESA = 1").toString();
    {
        QFile ret(pastaRetorno + QStringLiteral("/CBR0001.RET"));
        ASSERT_TRUE(ret.open(QIODevice::WriteOnly));
        ret.write(retornoBB400(arquivo, {{nboleto, bancos::toRetornoLiquidado, "25000"}}));
    }
    const QString caixaAntes = dinheiroLoja("SELECT SUM(ENTRADA - SAIDA) FROM CAIXA");
    QWidget* retornos = abrirNoMenu("Retorno1", "TfrmRETORNOmanutencao");
    ASSERT_NE(retornos, nullptr);
    apertarLoja(Qt::Key_F2);
    EXPECT_EQ(valorLoja("SELECT COUNT(*) FROM CBR_RETORNO").toInt(), 1) << ultimaMensagem().toStdString();
    EXPECT_EQ(valorLoja("SELECT SITUACAO FROM CRECEBER WHERE CODIGO = ?", {conta}).toString().trimmed(), QStringLiteral("T"));
    EXPECT_EQ(dinheiroLoja("SELECT VRECEBIDO FROM CRECEBER WHERE CODIGO = ?", {conta}), QStringLiteral("250,00"));
    const int recebimento = valorLoja("SELECT MAX(CODIGO) FROM CRRECEBIMENTO WHERE FKRECEBER = ?", {conta}).toInt();
    ASSERT_GT(recebimento, 0);
    EXPECT_EQ(dinheiroLoja("SELECT SUM(ENTRADA) FROM CAIXA WHERE FKRECEBER = ?", {recebimento}), QStringLiteral("250,00"));
    EXPECT_FALSE(QFile::exists(pastaRetorno + QStringLiteral("/CBR0001.RET")));
    EXPECT_TRUE(QFile::exists(pastaRetorno + QStringLiteral("/BKP/CBR0001.RET"))) << "kept in the backup folder";
    auto* itens = retornos->findChild<QTableWidget*>(QStringLiteral("gradeItens"));
    ASSERT_EQ(itens->rowCount(), 1);
    EXPECT_EQ(itens->item(0, 13)->text(), QStringLiteral("Título Liquidado."));
    retratoLoja(retornos, "caminho-retorno");
    dialogos.confirmacoes = {true};
    apertarLoja(Qt::Key_F3);
    EXPECT_EQ(valorLoja("SELECT SITUACAO FROM CBR_RETORNO").toInt(), 1) << ultimaMensagem().toStdString();

    // Back on the receivables: the list read again shows what the database holds.
    lista = abrirNoMenu<TfrmConsReceber>("MnCR");
    ASSERT_NE(lista, nullptr);
    apertarLoja(Qt::Key_F5);
    conferirTotaisReceber(lista);
    EXPECT_EQ(lista->rotuloTotalBaixado()->text(), QStringLiteral("250,00"));
    EXPECT_EQ(dinheiroLoja("SELECT SUM(ENTRADA - SAIDA) FROM CAIXA"),
              (Currency::parse(QString(caixaAntes).remove(u'.').replace(u',', u'.')).value_or(Currency()) + Currency::fromInt(250))
                  .toStringBR(2));
    retratoLoja(lista, "caminho-receber-boleto-liquidado");
}

} // namespace
} // namespace quorel::teste
