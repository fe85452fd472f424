// The bank stand-in of the simulated month answers the program's own remittance: the slips the
// program wrote are read back by the stand-in from the bank's published positions, answered as
// paid, paid late with interest and refused, and the return it writes is read and settled by the
// program's return screen. What the program settles is what the stand-in said it paid.
#include "finance/cobranca/remessa.h"
#include "finance/cobranca/retorno.h"
#include "finance/tests/ambiente_financeiro.h"
#include "testsupport/banco_ficticio.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace quorel::teste {
namespace {

class BancoFicticio : public AmbienteFinanceiro {
protected:
    QTemporaryDir pastas;
    QString envia, recebe;

    void SetUp() override
    {
        AmbienteFinanceiro::SetUp();
        envia = pastas.filePath(QStringLiteral("Remessa"));
        recebe = pastas.filePath(QStringLiteral("Retorno"));
        QDir().mkpath(envia);
        QDir().mkpath(recebe);
        sql("UPDATE EMPRESA SET ID_PLANO_BOLETO = 10 WHERE CODIGO = 1");
        sql("INSERT INTO CBR_CONFIG (ID_EMPRESA, TIPOCOBRANCA, CODBANCO, AGENCIA, AGENCIAD, CONTA, CONTADIG, CONVENIO, CARTEIRA, "
            "MODALIDADE, ESPECIEDOC, COBMOEDA, LOCALPAGTO, INSTRUCAO1, INSTRUCAO2, CNAB, DIRENVIA, DIRRECEBE) VALUES (1, "
            "'cobBancoDoBrasil', 1, 1234, '5', '12345', '6', '1234567', '17', '19', 'DM', 'R$', 'PAGAVEL EM QUALQUER BANCO', '', "
            "'', 'CNAB 400', ?, ?)",
            {envia, recebe});
        // Three slips of José, due on 10, 11 and 12 June.
        for (int i = 1; i <= 3; ++i)
            sql("INSERT INTO CRECEBER (CODIGO, DATA, FKCLIENTE, DOC, VALOR, DTVENCIMENTO, VL_RESTANTE, VRECEBIDO, JUROS, DESCONTO, "
                "SITUACAO, FKEMPRESA, TIPO, NBOLETO, REMESSA, REMESSA_REENVIAR) VALUES (?, DATE '2026-06-01', 20, ?, ?, ?, ?, 0, 0, 0, "
                "'A', 1, 'B', ?, 'N', 'N')",
                {i, QStringLiteral("B%1").arg(i), QStringLiteral("%1.00").arg(100 * i), QDate(2026, 6, 9 + i),
                 QStringLiteral("%1.00").arg(100 * i), 500 + i});
    }
};

TEST_F(BancoFicticio, RetornoDaRemessaDoProgramaLidoELiquidado)
{
    // The remittance, written by the program.
    financeiro::RemessaLogica remessa(dados, dialogos);
    remessa.direitos = {true, true, true, true};
    remessa.editor = [](financeiro::RemessaCadastro& c) {
        c.incluirTitulos();
        c.gravar();
        return true;
    };
    const qint64 id = remessa.novo();
    ASSERT_GT(id, 0) << dialogos.mensagens().join(u'|').toStdString();
    const QString arquivo = valor("SELECT LOCAL_ARQUIVO FROM CBR_REMESSA WHERE ID_CBR_REMESSA = ?", {id}).toString();
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << arquivo.toStdString();

    // The bank reads it: the three slips, their values, due dates, payer and agreement.
    const RemessaLida lida = lerRemessaBB400(f.readAll());
    ASSERT_TRUE(lida.erro.isEmpty()) << lida.erro.toStdString();
    EXPECT_EQ(lida.convenio, QStringLiteral("1234567"));
    EXPECT_EQ(lida.agencia, QStringLiteral("1234"));
    ASSERT_EQ(lida.titulos.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lida.titulos[i].numeroDocumento, QString::number(501 + i));
        EXPECT_EQ(lida.titulos[i].valor, Currency::fromInt(100 * (i + 1)));
        EXPECT_EQ(lida.titulos[i].vencimento, QDate(2026, 6, 10 + i));
        EXPECT_TRUE(lida.titulos[i].nossoNumero.startsWith(QLatin1String("1234567"))) << lida.titulos[i].nossoNumero.toStdString();
        EXPECT_EQ(lida.titulos[i].documentoSacado.right(11), QStringLiteral("52998224725"));
    }
    EXPECT_FALSE(lerRemessaBB400("01REMESSA01 um arquivo qualquer").erro.isEmpty());

    // Its answer on 15 June: the first paid on its due date, the second late, the third refused.
    QList<TituloRespondido> respostas;
    const QByteArray retorno = retornoBB400(
        lida, [](const TituloRemetido& t) {
            const int n = t.numeroDocumento.toInt();
            return n == 501 ? RespostaBanco::Pago : n == 502 ? RespostaBanco::PagoComAtraso
                                                             : RespostaBanco::Recusado;
        },
        QDate(2026, 6, 15), 77, &respostas);
    ASSERT_EQ(respostas.size(), 3);
    EXPECT_EQ(respostas[0].pagamento, QDate(2026, 6, 10));
    EXPECT_EQ(respostas[0].recebido, Currency::fromInt(100));
    EXPECT_EQ(respostas[1].pagamento, QDate(2026, 6, 15));
    EXPECT_EQ(respostas[1].juros, jurosDeAtraso(Currency::fromInt(200), 4)); // 4 days past the 11th
    EXPECT_EQ(respostas[1].juros.toString(2), QStringLiteral("0.26"));
    EXPECT_EQ(respostas[2].ocorrencia, 3);
    for (const QByteArray& l : retorno.split('\n')) {
        if (!l.isEmpty()) {
            EXPECT_EQ(l.size(), 401) << "400 positions and the CR";
        }
    }
    QFile r(recebe + QStringLiteral("/RET77.RET"));
    ASSERT_TRUE(r.open(QIODevice::WriteOnly));
    r.write(retorno);
    r.close();

    // The program reads the return and settles what the bank paid, for the amount it paid.
    financeiro::RetornoLogica leitura(dados, dialogos);
    leitura.direitos = {true, true, true, true};
    ASSERT_EQ(leitura.lerArquivos(), 1) << dialogos.mensagens().join(u'|').toStdString();
    EXPECT_EQ(texto("SELECT SITUACAO || '|' || CAST(VL_RESTANTE AS NUMERIC(18,2)) || '|' || DATA_RECEBIMENTO FROM CRECEBER WHERE CODIGO = 1"),
              QStringLiteral("T|0.00|2026-06-10"));
    EXPECT_EQ(texto("SELECT SITUACAO || '|' || CAST(VL_RESTANTE AS NUMERIC(18,2)) || '|' || CAST(VRECEBIDO AS NUMERIC(18,2)) FROM CRECEBER "
                    "WHERE CODIGO = 2"),
              QStringLiteral("T|0.00|200.26"))
        << "paid late: the principal settled, the interest received on top";
    EXPECT_EQ(texto("SELECT SITUACAO FROM CRECEBER WHERE CODIGO = 3"), QStringLiteral("A")) << "refused: still owed";
    EXPECT_EQ(dinheiro("SELECT SUM(ENTRADA) FROM CAIXA WHERE FKCONTA = 1"), QStringLiteral("300.26"));
}

} // namespace
} // namespace quorel::teste
