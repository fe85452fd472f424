// The collection screens opened for real and driven from the keyboard: the settings dialog, the
// remittance list with its editor, the return list with its two pages. With QUOREL_CAPTURA set
// (a real display) each screen is saved as PNG.
#include "app/shell/menu.h"
#include "finance/cobranca/remessa.h"
#include "finance/cobranca/retorno.h"
#include "finance/cobranca/telas_cobranca.h"
#include "finance/tests/ambiente_financeiro.h"
#include "finance/tests/retorno_bb.h"
#include "finance/tests/titulos_teste.h"

#include <QDialog>
#include <QDir>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quorel::teste {
namespace {

using namespace financeiro;

// Searches all descendants and compares the whole label, double spaces included, as in "F6 |
// Remessa". It returns null when nothing matches, and the callers use the result unchecked, so a
// label changed on a screen must be changed here too.
QPushButton* botaoCom(QWidget* w, const QString& texto)
{
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text() == texto)
            return b;
    return nullptr;
}

// Prepares what the screens need before they open: the two exchange folders, access to both lists,
// and three open slips of 150.00.
class JanelasCobranca : public AmbienteFinanceiro {
protected:
    // Belongs to the fixture, so each test has its own folders, and they are removed with it.
    QTemporaryDir pastas;
    void SetUp() override
    {
        AmbienteFinanceiro::SetUp();
        QDir().mkpath(pastas.filePath(QStringLiteral("Remessa")));
        QDir().mkpath(pastas.filePath(QStringLiteral("Retorno")));
        sql("UPDATE EMPRESA SET ID_PLANO_BOLETO = 10 WHERE CODIGO = 1");
        liberarTela(*this, 900, "Remessa1", 7);
        liberarTela(*this, 901, "Retorno1", 7);
        // Keys 1 to 3 get slip numbers 201 to 203. The return file built later refers to the slips
        // by these numbers.
        for (int i = 1; i <= 3; ++i)
            sql("INSERT INTO CRECEBER (CODIGO, DATA, FKCLIENTE, DOC, VALOR, DTVENCIMENTO, VL_RESTANTE, VRECEBIDO, JUROS, DESCONTO, "
                "SITUACAO, FKEMPRESA, TIPO, NBOLETO, REMESSA, REMESSA_REENVIAR, HISTORICO) VALUES (?, DATE '2026-05-02', 20, 'D', 150, "
                "DATE '2026-06-10', 150, 0, 0, 0, 'A', 1, 'B', ?, 'N', 'S', 'VENDA 10/' || ?)",
                {i, 200 + i, i});
    }
};

TEST_F(JanelasCobranca, ConfiguracaoNovaGravadaComF5)
{
    std::unique_ptr<QWidget> w(criarTelaConfigCBR(dados, dialogos, nullptr));
    w->resize(1000, 700);
    ASSERT_TRUE(exibir(w.get()));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Configurações da Cobrança"));
    retrato(w.get(), "i66-configuracao");
    // Nothing was typed, so the row checked below holds the dialog's own defaults.
    tecla(w.get(), Qt::Key_F5);
    EXPECT_EQ(static_cast<QDialog*>(w.get())->result(), QDialog::Accepted);
    EXPECT_EQ(texto("SELECT CNAB || '|' || LOCALPAGTO || '|' || TIPOCOBRANCA FROM CBR_CONFIG WHERE ID_EMPRESA = 1"),
              QStringLiteral("CNAB 240|PAGAR EM QUALQUER BANCO OU NAS CASAS LOTERICAS|cobNenhum"));
}

TEST_F(JanelasCobranca, RemessaERetornoPeloTeclado)
{
    const QString envia = pastas.filePath(QStringLiteral("Remessa")), recebe = pastas.filePath(QStringLiteral("Retorno"));
    // The settings must be stored before the screens are used: they name the bank layout and the
    // folders where files are written and looked for.
    sql("INSERT INTO CBR_CONFIG (ID_EMPRESA, TIPOCOBRANCA, CODBANCO, AGENCIA, AGENCIAD, CONTA, CONTADIG, CONVENIO, CARTEIRA, "
        "MODALIDADE, ESPECIEDOC, CNAB, DIRENVIA, DIRRECEBE) VALUES (1, 'cobBancoDoBrasil', 1, 1234, '5', '12345', '6', '1234567', "
        "'17', '019', 'DM', 'CNAB 400', ?, ?)",
        {envia, recebe});
    std::unique_ptr<QWidget> w(criarTelaRemessa(dados, dialogos, nullptr));
    w->resize(1024, 700);
    RemessaLogica* l = logicaRemessa(w.get());
    ASSERT_TRUE(l);
    // Takes the place of opening the editor window: F2 on the list ends up here, and the returned
    // value tells the list whether the remittance was saved. The checks use EXPECT because ASSERT
    // returns void, which a lambda returning bool does not allow.
    l->editor = [&](RemessaCadastro& c) {
        std::unique_ptr<QWidget> e(criarEditorRemessa(c, dialogos, nullptr));
        exibir(e.get());
        auto* grade = e->findChild<QTableWidget*>(QStringLiteral("gradeTitulos"));
        EXPECT_EQ(grade->rowCount(), 3) << "a new remittance opens with its slips";
        // Written by the receivable screen as "to be sent", never sent: no resend.
        for (int i = 0; i < grade->rowCount(); ++i)
            EXPECT_EQ(grade->item(i, 5)->text(), QStringLiteral("Não")) << i;
        EXPECT_TRUE(botaoCom(e.get(), QStringLiteral("F5  | Gravar"))->isVisible());
        retrato(e.get(), "i66-remessa-editor");
        tecla(e.get(), Qt::Key_F5);
        return static_cast<QDialog*>(e.get())->result() == QDialog::Accepted;
    };
    ASSERT_TRUE(exibir(w.get()));
    EXPECT_FALSE(botaoCom(w.get(), QStringLiteral("F6 |  Remessa"))->isEnabled()) << "nothing selected";
    // The editor opens, is saved with F5 and closes within this one key press, so the list can be
    // checked right after it.
    tecla(w.get(), Qt::Key_F2);
    ASSERT_EQ(l->lista().size(), 1);
    EXPECT_FALSE(l->lista().first().localArquivo.isEmpty()) << "the new remittance's file is written at once";
    EXPECT_EQ(w->findChild<QTableWidget*>(QStringLiteral("gradeRemessas"))->rowCount(), 1);
    EXPECT_EQ(w->findChild<QTableWidget*>(QStringLiteral("gradeRemessas"))->item(0, 7)->text(), QStringLiteral("019"))
        << "the modality as the settings and the file have it";
    retrato(w.get(), "i66-remessa");
    // F7 flags it; F6 is then refused by its disabled button.
    dialogos.confirmacoes = {true};
    tecla(w.get(), Qt::Key_F7);
    EXPECT_FALSE(botaoCom(w.get(), QStringLiteral("F6 |  Remessa"))->isEnabled());
    tecla(w.get(), Qt::Key_F6);
    EXPECT_TRUE(dialogos.mensagens().last().startsWith(QStringLiteral("Arquivo de Remessa já foi gerado!")))
        << "a refused key says why: " << dialogos.mensagens().last().toStdString();

    QFile ret(recebe + QStringLiteral("/CBR001.RET"));
    ASSERT_TRUE(ret.open(QIODevice::WriteOnly));
    // Amounts are in cents. Slip 201 receives 15000, its full 150.00, and should end as T; slip
    // 203 receives 9000, 90.00 of 150.00, and should end as P. Slip 202 only has its registration
    // confirmed and brings no money.
    ret.write(retornoBB400(l->lista().first().localArquivo, {{201, bancos::toRetornoLiquidado, "15000"}, {202, bancos::toRetornoRegistroConfirmado, "0"}, {203, bancos::toRetornoLiquidado, "9000"}}));
    // Closing writes out the buffered bytes; the return screen reads the file from disk.
    ret.close();
    std::unique_ptr<QWidget> r(criarTelaRetorno(dados, dialogos, nullptr));
    r->resize(1024, 700);
    ASSERT_TRUE(exibir(r.get()));
    // F2 already imports the file and settles the slips: the situations are checked before F3 is
    // pressed.
    tecla(r.get(), Qt::Key_F2);
    RetornoLogica* lr = logicaRetorno(r.get());
    ASSERT_EQ(lr->lista().size(), 1);
    EXPECT_EQ(texto("SELECT SITUACAO FROM CRECEBER WHERE CODIGO = 1"), QStringLiteral("T"));
    EXPECT_EQ(texto("SELECT SITUACAO FROM CRECEBER WHERE CODIGO = 3"), QStringLiteral("P"));
    retrato(r.get(), "i66-retorno");
    auto* paginas = r->findChild<QTabWidget*>();
    paginas->setCurrentIndex(1);
    EXPECT_EQ(r->findChild<QTableWidget*>(QStringLiteral("gradeItens"))->rowCount(), 3);
    retrato(r.get(), "i66-retorno-itens");
    // F3 asks for confirmation, so the answer must be queued before the key is sent.
    dialogos.confirmacoes = {true};
    tecla(r.get(), Qt::Key_F3);
    EXPECT_EQ(lr->selecionada()->situacao, 1);
    // Key 2 is slip 202, whose entry in the return was a registration and not a payment.
    EXPECT_EQ(texto("SELECT REGISTRO_STATUS FROM CRECEBER WHERE CODIGO = 2"), QStringLiteral("R"));
    // Once processed, the return cannot be processed a second time from this screen.
    EXPECT_FALSE(botaoCom(r.get(), QStringLiteral("F3 | Processar"))->isEnabled());
}

} // namespace
} // namespace quorel::teste
