// Bank-slip collection on a real database with Banco do Brasil: remittances bound, written as
// CNAB 240 and 400 files, cancelled and flagged; returns built from the remittance through the
// engine's record tables (entry confirmed, refused, paid, paid below value, written off) read,
// recorded, settled and processed; real returns of banks not built yet refused.
#include "testsupport/fontes.h"
#include "base/home.h"
#include "db/conexao.h"
#include "finance/banks/bancobrasil.h"
#include "finance/banks/boleto.h"
#include "finance/banks/registro.h"
#include "finance/cobranca/config_cbr.h"
#include "finance/cobranca/dmcbr.h"
#include "finance/cobranca/remessa.h"
#include "finance/cobranca/retorno.h"
#include "finance/tests/ambiente_financeiro.h"
#include "finance/tests/retorno_bb.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quorel::teste {
namespace {

using namespace financeiro;
using bancos::LayoutRegistro;
using bancos::Registro;
using bancos::TVORaBancoBrasil;

class Colecao : public AmbienteFinanceiro {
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
            "'cobBancoDoBrasil', 1, 1234, '5', '12345', '6', '1234567', '17', '19', 'DM', 'R$', 'PAGAVEL EM QUALQUER BANCO', '1', "
            "'', 'CNAB 400', ?, ?)",
            {envia, recebe});
    }
    void boleto(int codigo, const QVariant& nboleto, const char* valor, int empresa = 1, int cliente = 20, const char* situacao = "A")
    {
        sql("INSERT INTO CRECEBER (CODIGO, DATA, FKCLIENTE, DOC, VALOR, DTVENCIMENTO, VL_RESTANTE, VRECEBIDO, JUROS, DESCONTO, "
            "SITUACAO, FKEMPRESA, TIPO, NBOLETO, REMESSA, REMESSA_REENVIAR) VALUES (?, DATE '2026-05-02', ?, 'D', ?, DATE '2026-06-10', "
            "?, 0, 0, 0, ?, ?, 'B', ?, 'N', 'N')",
            {codigo, cliente, QString::fromLatin1(valor), QString::fromLatin1(valor), QString::fromLatin1(situacao), empresa, nboleto});
    }
    // A new remittance with every eligible slip of the company, confirmed; its number.
    qint64 novaRemessa()
    {
        RemessaCadastro c(dados, dialogos);
        c.incluirTitulos();
        return c.gravar();
    }
    QString gerar(qint64 id)
    {
        RemessaLogica l(dados, dialogos);
        l.abrir();
        EXPECT_TRUE(l.localizar(id));
        return l.gerarArquivo();
    }
    QString erroDe(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const Erro& e) {
            return e.mensagem();
        }
        return QStringLiteral("<sem erro>");
    }
};

TEST_F(Colecao, RemessaVinculaSoOsBoletosElegiveisDaEmpresaEGeraCnab400)
{
    boleto(1, 101, "100.00");
    boleto(2, 102, "250.75");
    boleto(3, 103, "80.00", 2); // another company's
    boleto(4, 104, "70.00", 1, 20, "T"); // paid
    sql("UPDATE CRECEBER SET REMESSA = 'S' WHERE CODIGO = 2"); // sent already...
    boleto(5, 105, "60.00");
    sql("UPDATE CRECEBER SET REMESSA = 'S', REMESSA_REENVIAR = 'S' WHERE CODIGO = 5"); // ...but to be sent again
    RemessaCadastro c(dados, dialogos);
    c.incluirTitulos();
    ASSERT_EQ(c.titulos().size(), 2);
    EXPECT_EQ(c.titulos()[0].codigo, 1);
    EXPECT_EQ(c.titulos()[1].codigo, 5);
    EXPECT_TRUE(c.titulos()[1].reenvio) << texto("SELECT REMESSA_REENVIAR FROM CRECEBER WHERE CODIGO = 5").toStdString();
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CRECEBER WHERE ID_CBR_REMESSA_UUID IS NOT NULL"), 0) << "nothing bound before confirm";
    const qint64 id = c.gravar();
    EXPECT_EQ(id, 1) << "the first remittance of a fresh database";
    const QString uuid = texto("SELECT ID_CBR_REMESSA_UUID FROM CBR_REMESSA WHERE ID_CBR_REMESSA = 1");
    EXPECT_EQ(uuid.size(), 38);
    EXPECT_TRUE(uuid.startsWith(u'{'));
    EXPECT_EQ(texto("SELECT LIST(CODIGO, ',') FROM (SELECT CODIGO FROM CRECEBER WHERE ID_CBR_REMESSA_UUID = ? ORDER BY CODIGO)", {uuid}),
              QStringLiteral("1,5"));
    EXPECT_EQ(texto("SELECT IDBANCO || '|' || AGENCIA || '|' || CONTA || '|' || CARTEIRA || '|' || CANCELADA FROM CBR_REMESSA"),
              QStringLiteral("1|1234|12345|17|N"));

    const QString arquivo = gerar(id);
    ASSERT_TRUE(QFile::exists(arquivo)) << arquivo.toStdString();
    EXPECT_TRUE(arquivo.startsWith(envia));
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Arquivo de Remessa Gerado com Sucesso!\r\n") + arquivo + QStringLiteral("\r\nEnvie o Arquivo acima para o Banco!"));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const QList<QByteArray> linhas = bytes.split('\n');
    ASSERT_GE(linhas.size(), 4);
    for (qsizetype i = 0; i + 1 < linhas.size(); ++i)
        EXPECT_EQ(linhas[i].size(), 401) << "400 columns and CR, line " << i;
    const LayoutRegistro& det = TVORaBancoBrasil::LayoutDetalhe400Convenio7();
    const QString primeiro = QString::fromLatin1(linhas[1].chopped(1));
    EXPECT_EQ(det.lerTrim(primeiro, "NumeroDocumento"), QStringLiteral("101"));
    EXPECT_EQ(det.lerTrim(primeiro, "NossoNumero"), QStringLiteral("12345670000017101")) << "the wallet before the slip number";
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CBR_REMESSA_TITULOS WHERE ID_CBR_REMESSA = 1"), 2);
    EXPECT_EQ(texto("SELECT CLI_CNPJCPF || '|' || CLI_ENDCEP || '|' || NBOLETO FROM CBR_REMESSA_TITULOS WHERE ID_CBR_TITULOS = 1"),
              QStringLiteral("52998224725|13020000|101"));
    EXPECT_EQ(texto("SELECT LIST(REMESSA || REMESSA_REENVIAR, ',') FROM (SELECT REMESSA, REMESSA_REENVIAR FROM CRECEBER WHERE CODIGO IN "
                    "(1, 5) ORDER BY CODIGO)"),
              QStringLiteral("SN,SN"));
    EXPECT_EQ(texto("SELECT LOCAL_ARQUIVO FROM CBR_REMESSA"), arquivo);
    EXPECT_EQ(texto("SELECT ARQUIVO FROM CBR_REMESSA").toLatin1(), bytes.trimmed()) << "the file's content is kept";

    // Once written, the file is not written again.
    EXPECT_EQ(erroDe([&] { gerar(id); }), QStringLiteral("Arquivo de Remessa já foi gerado!") + arquivo);
    // Flagged as processed: committed, seen by another terminal; the row's keys go dark.
    RemessaLogica l(dados, dialogos);
    l.carregarDireitos();
    l.direitos = {true, true, true, true};
    l.abrir();
    dialogos.confirmacoes = {true};
    EXPECT_TRUE(l.tecla(Qt::Key_F7));
    auto outra = banco.outraConexao();
    EXPECT_EQ(outra->valor(QStringLiteral("SELECT COUNT(*) FROM CBR_REMESSA WHERE DATA_PROC_BANCO IS NOT NULL")).toInt(), 1);
    for (int t : {Qt::Key_F3, Qt::Key_F4, Qt::Key_F6, Qt::Key_F7}) {
        EXPECT_FALSE(l.habilitado(t));
        EXPECT_FALSE(l.tecla(t)) << "a disabled key does nothing";
    }
    EXPECT_TRUE(l.habilitado(Qt::Key_F8));
    const relatorio::Documento rel = l.relatorio(id);
    EXPECT_FALSE(rel.paginas.isEmpty());
}

TEST_F(Colecao, RemessaCnab240EReenvioDepoisDeCancelar)
{
    sql("UPDATE CBR_CONFIG SET CNAB = 'CNAB 240'");
    boleto(1, 101, "100.00");
    const qint64 id = novaRemessa();
    const QString arquivo = gerar(id);
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> linhas = f.readAll().split('\n');
    for (qsizetype i = 0; i + 1 < linhas.size(); ++i)
        EXPECT_EQ(linhas[i].size(), 241) << "240 columns and CR, line " << i;
    EXPECT_EQ(linhas[0].left(3), QByteArray("001"));

    // Cancelled: gone from the list, the receivable free again with its flags as they were.
    RemessaLogica l(dados, dialogos);
    l.direitos = {true, true, true, true};
    l.abrir();
    dialogos.confirmacoes = {true};
    EXPECT_TRUE(l.tecla(Qt::Key_F4));
    EXPECT_TRUE(l.lista().isEmpty());
    EXPECT_EQ(texto("SELECT CANCELADA FROM CBR_REMESSA WHERE ID_CBR_REMESSA = ?", {id}), QStringLiteral("S"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CRECEBER WHERE ID_CBR_REMESSA_UUID IS NOT NULL"), 0);
    EXPECT_TRUE(QFile::exists(arquivo));
    // Sent and not to be sent again: not eligible until flagged.
    RemessaCadastro c(dados, dialogos);
    c.incluirTitulos();
    EXPECT_TRUE(c.titulos().isEmpty());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Não foram encontrados Titulos em condição para envio para remessa!\r\n\r\n"
                                                          "Os boletos em aberto já foram enviados ao banco em remessas anteriores."));
    sql("UPDATE CRECEBER SET REMESSA_REENVIAR = 'S' WHERE CODIGO = 1");
    c.incluirTitulos();
    ASSERT_EQ(c.titulos().size(), 1);
    // "Limpar" on confirm releases and flags the title to be sent again; nothing is bound.
    dialogos.confirmacoes = {true};
    c.limpar();
    EXPECT_EQ(c.gravar(), id + 1) << "numbers continue";
    EXPECT_EQ(texto("SELECT REMESSA || REMESSA_REENVIAR || COALESCE(ID_CBR_REMESSA_UUID, '-') FROM CRECEBER WHERE CODIGO = 1"),
              QStringLiteral("NS-"));
    // A remittance whose titles were all freed gets no file, and nothing is written.
    l.abrir();
    ASSERT_TRUE(l.localizar(id + 1));
    EXPECT_EQ(erroDe([&] { l.gerarArquivo(); }), QStringLiteral("Ocorreu erro na geraçao do arquivo da remessa:\r\n\r\nNão foram "
                                                                "encontrados Títulos para Geração da Remessa, favor verificar!"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CBR_REMESSA_TITULOS WHERE ID_CBR_REMESSA = ?", {id + 1}), 0);
}

// The receivable screen makes instalment copies without a slip number (they get one when their
// slips are printed). Sent as they are, each would go out with the our number of slip 0, so the
// file would hold one number several times: each gets its own number as the file is written.
TEST_F(Colecao, CopiasSemNumeroDeBoletoSaemNumeradasNaRemessa)
{
    sql("UPDATE CBR_CONFIG SET CNAB = 'CNAB 240'");
    const QVariant semNumero(QMetaType::fromType<int>());
    boleto(1, 101, "100.00");
    boleto(2, semNumero, "100.00");
    boleto(3, semNumero, "100.00");
    const qint64 id = novaRemessa();
    const QString arquivo = gerar(id);
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList nossos;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.size() > 57 && l.at(13) == 'P')
            nossos << QString::fromLatin1(l.mid(37, 20)).trimmed();
    ASSERT_EQ(nossos.size(), 3);
    EXPECT_EQ(QSet<QString>(nossos.begin(), nossos.end()).size(), 3) << nossos.join(u' ').toStdString();
    EXPECT_EQ(contar("SELECT COUNT(DISTINCT NBOLETO) FROM CRECEBER WHERE NBOLETO > 101"), 2) << "the copies numbered after the last slip";
    EXPECT_EQ(texto("SELECT LIST(T.NBOLETO, ',') FROM (SELECT T.NBOLETO FROM CBR_REMESSA_TITULOS T JOIN CRECEBER C ON C.CODIGO = "
                    "T.ID_CBR_TITULOS AND C.NBOLETO = T.NBOLETO WHERE T.ID_CBR_REMESSA = ? ORDER BY T.ID_CBR_TITULOS) T",
                    {id}),
              texto("SELECT LIST(NBOLETO, ',') FROM (SELECT NBOLETO FROM CRECEBER ORDER BY CODIGO)"))
        << "the titles kept for the return carry the numbers the receivables now have";
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(nossos[i].endsWith(texto("SELECT NBOLETO FROM CRECEBER WHERE CODIGO = ?", {i + 1})))
            << nossos[i].toStdString();
}

// A slip never sent is no resend, even as the receivable screen writes it (to be sent); the
// remittance keeps the settings' modality whole (019, the wallet's variation, not 01); and the
// success of the file is told as information, not as a warning.
TEST_F(Colecao, PrimeiraRemessaNaoEReenvioEGuardaAModalidadeInteira)
{
    struct ComTipo : DialogosRoteiro {
        QList<Dialogos::Tipo> tipos;
        void mensagem(const QString& texto, Tipo tipo, const QString& titulo) override
        {
            tipos << tipo;
            DialogosRoteiro::mensagem(texto, tipo, titulo);
        }
    } comTipo;
    sql("UPDATE CBR_CONFIG SET MODALIDADE = '019', CODCEDENTE = '123456789012'");
    boleto(1, 101, "100.00");
    sql("UPDATE CRECEBER SET REMESSA = 'N', REMESSA_REENVIAR = 'S' WHERE CODIGO = 1");
    RemessaCadastro c(dados, comTipo);
    c.incluirTitulos();
    ASSERT_EQ(c.titulos().size(), 1);
    EXPECT_FALSE(c.titulos()[0].reenvio) << "never sent";
    const qint64 id = c.gravar();
    EXPECT_EQ(texto("SELECT MODALIDADE || '|' || CODIGO_CEDENTE FROM CBR_REMESSA WHERE ID_CBR_REMESSA = ?", {id}),
              QStringLiteral("019|123456789012"));
    RemessaLogica l(dados, comTipo);
    l.abrir();
    ASSERT_TRUE(l.localizar(id));
    EXPECT_EQ(l.selecionada()->modalidade, QStringLiteral("019"));
    EXPECT_FALSE(RemessaCadastro(dados, comTipo, id).titulos()[0].reenvio);
    const QString arquivo = l.gerarArquivo();
    ASSERT_FALSE(comTipo.tipos.isEmpty());
    EXPECT_EQ(comTipo.tipos.last(), Dialogos::Tipo::Informacao);
    EXPECT_TRUE(comTipo.registros.last().texto.startsWith(QStringLiteral("Arquivo de Remessa Gerado com Sucesso!")));
    // Sent, then flagged to be sent again: now a resend.
    sql("UPDATE CRECEBER SET REMESSA_REENVIAR = 'S', ID_CBR_REMESSA_UUID = NULL WHERE CODIGO = 1");
    RemessaCadastro outra(dados, comTipo);
    outra.incluirTitulos();
    ASSERT_EQ(outra.titulos().size(), 1);
    EXPECT_TRUE(outra.titulos()[0].reenvio);
    EXPECT_TRUE(QFile::exists(arquivo));
}

TEST_F(Colecao, TituloVinculadoPorOutroTerminalParaAConfirmacao)
{
    boleto(1, 101, "100.00");
    boleto(2, 102, "50.00");
    RemessaCadastro a(dados, dialogos);
    RemessaCadastro b(dados, dialogos);
    a.incluirTitulos();
    b.incluirTitulos();
    a.gravar();
    EXPECT_EQ(erroDe([&] { b.gravar(); }), QStringLiteral("O título 1 foi incluído em outra remessa em outro terminal."));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CBR_REMESSA"), 1) << "the second remittance was not written at all";
}

TEST_F(Colecao, RemessaRecusadaNaoGravaNada)
{
    struct Caso {
        std::function<void()> preparar;
        const char* mensagem;
    };
    boleto(1, 101, "100.00");
    const Caso casos[] = {
        {[&] { sql("UPDATE PESSOA SET CNPJ = '5299822472' WHERE CODIGO = 20"); },
         "Ocorreu erro na geraçao do arquivo da remessa:\r\n\r\nErro com CPF/CNPJ Cliente: \r\n5299822472 | JOSE DA SILVA"},
        {[&] { sql("UPDATE PESSOA SET CNPJ = '529.982.247-251' WHERE CODIGO = 20"); },
         "Ocorreu erro na geraçao do arquivo da remessa:\r\n\r\nErro com CPF/CNPJ Cliente: \r\n529982247251 | JOSE DA SILVA"},
        {[&] { sql("UPDATE CBR_CONFIG SET TIPOCOBRANCA = 'COBBRADESCO', CODBANCO = 237"); },
         "Ocorreu erro na geraçao do arquivo da remessa:\r\n\r\nBanco gerado nesta remessa difere da configuração selecionada!"},
        {[&] { sql("UPDATE CBR_CONFIG SET DIRENVIA = ?", {QString(envia + QStringLiteral("/naoexiste"))}); },
         nullptr},
    };
    const qint64 id = novaRemessa();
    for (const Caso& caso : casos) {
        sql("UPDATE PESSOA SET CNPJ = '52998224725' WHERE CODIGO = 20");
        sql("UPDATE CBR_CONFIG SET TIPOCOBRANCA = 'cobBancoDoBrasil', CODBANCO = 1, DIRENVIA = ?", {envia});
        caso.preparar();
        const QString m = erroDe([&] { gerar(id); });
        if (caso.mensagem)
            EXPECT_EQ(m, QString::fromUtf8(caso.mensagem));
        else
            EXPECT_TRUE(m.contains(QStringLiteral("Diretório de Remessa não existe, favor verificar!"))) << m.toStdString();
        EXPECT_EQ(contar("SELECT COUNT(*) FROM CBR_REMESSA_TITULOS"), 0);
        EXPECT_EQ(texto("SELECT COALESCE(LOCAL_ARQUIVO, '-') FROM CBR_REMESSA"), QStringLiteral("-"));
        EXPECT_EQ(texto("SELECT REMESSA FROM CRECEBER WHERE CODIGO = 1"), QStringLiteral("N"));
        EXPECT_TRUE(QDir(envia).entryList(QDir::Files).isEmpty()) << "no file left behind";
    }
}

// --- returns -----------------------------------------------------------------------------------------

class Retornos : public Colecao {
protected:
    QByteArray retorno400(const QString& remessa, const QList<LinhaRetorno>& linhas) { return retornoBB400(remessa, linhas); }
    void colocar(const QString& nome, const QByteArray& conteudo)
    {
        QFile f(recebe + u'/' + nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
    }
};

TEST_F(Retornos, RetornoRegistraLiquidaEProcessa)
{
    for (int i = 1; i <= 5; ++i)
        boleto(i, 100 + i, "100.00");
    boleto(6, 106, "100.00", 2); // another company's slip
    // An earlier receipt of 104 stays.
    sql("INSERT INTO CRRECEBIMENTO (CODIGO, FKRECEBER, DATA, VALOR_PARCELA, VALOR_RECEBIDO, FKKEMPRESA) VALUES (900, 4, "
        "DATE '2026-06-01', 10, 10, 1)");
    sql("UPDATE CRECEBER SET VRECEBIDO = 10, VL_RESTANTE = 90, SITUACAO = 'P' WHERE CODIGO = 4");
    sql("UPDATE CRECEBER SET SITUACAO = 'A' WHERE CODIGO = 4"); // still open for the remittance
    const QString remessa = gerar(novaRemessa());
    sql("UPDATE CRECEBER SET SITUACAO = 'P' WHERE CODIGO = 4");
    colocar(QStringLiteral("RET1.RET"),
            retorno400(remessa, {{101, bancos::toRetornoRegistroConfirmado, "0"}, {102, bancos::toRetornoComandoRecusado, "0"}, {103, bancos::toRetornoLiquidado, "10000"}, {104, bancos::toRetornoLiquidado, "6000"}, {105, bancos::toRetornoBaixaAutomatica, "0"}, {106, bancos::toRetornoLiquidado, "10000"}, {999, bancos::toRetornoLiquidado, "10000"}, {101, bancos::toRetornoVencimentoAlterado, "0"}}));
    RetornoLogica l(dados, dialogos);
    l.direitos = {true, true, true, true};
    ASSERT_EQ(l.lerArquivos(), 1);
    ASSERT_EQ(l.lista().size(), 1);
    const RetornoResumo r = l.lista().first();
    EXPECT_EQ(r.id, 1);
    EXPECT_EQ(r.situacao, 0);
    EXPECT_EQ(r.quantidade, 8);
    EXPECT_EQ(r.numero, 7);
    EXPECT_EQ(r.md5.size(), 32);
    EXPECT_TRUE(QFile::exists(recebe + QStringLiteral("/BKP/RET1.RET")));
    EXPECT_FALSE(QFile::exists(recebe + QStringLiteral("/RET1.RET")));
    const QList<RetornoTitulo> t = l.titulos(r.id);
    ASSERT_EQ(t.size(), 8);
    const char* const historicos[] = {"Título Localizado.", "Título Localizado.", "Título Liquidado.", "Título Liquidado.",
                                      "Título Localizado.", "Título não Localizado.", "Título não Localizado.", "Título Localizado."};
    EXPECT_EQ(t[7].tipoOcorrencia, bancos::toRetornoVencimentoAlterado);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(t[i].historico, QString::fromUtf8(historicos[i])) << i;
    EXPECT_EQ(t[1].recusado, QStringLiteral("S"));
    EXPECT_EQ(t[3].valorRecebido, Currency::fromInt(60));
    EXPECT_EQ(t[3].valorPago, Currency()) << "the bank filled only the amount received";
    // Paid in full with the amount received, on the date the bank reports, on the general cash account.
    EXPECT_EQ(texto("SELECT SITUACAO || '|' || CAST(VRECEBIDO AS NUMERIC(18,2)) || '|' || CAST(VL_RESTANTE AS NUMERIC(18,2)) || '|' || "
                    "DATA_RECEBIMENTO FROM CRECEBER WHERE CODIGO = 3"),
              QStringLiteral("T|100.00|0.00|2026-06-12"));
    EXPECT_EQ(texto("SELECT CAST(VALOR_RECEBIDO AS NUMERIC(18,2)) || '|' || FKCONTA || '|' || FK_FORMA_PGTO || '|' || FKKEMPRESA FROM "
                    "CRRECEBIMENTO WHERE FKRECEBER = 3"),
              QStringLiteral("100.00|1|1|1"));
    EXPECT_EQ(texto("SELECT CAST(ENTRADA AS NUMERIC(18,2)) || '|' || FKCONTA || '|' || FKPLANO || '|' || TIPO_MOVIMENTO FROM CAIXA "
                    "WHERE FKRECEBER = (SELECT CODIGO FROM CRRECEBIMENTO WHERE FKRECEBER = 3)"),
              QStringLiteral("100.00|1|10|RE"));
    // Paid below value: partly settled; the earlier receipt kept beside the new one.
    EXPECT_EQ(texto("SELECT SITUACAO || '|' || CAST(VL_RESTANTE AS NUMERIC(18,2)) FROM CRECEBER WHERE CODIGO = 4"), QStringLiteral("P|30.00"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CRRECEBIMENTO WHERE FKRECEBER = 4"), 2);
    // Nothing settled for the others, nor for the other company's slip.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CRRECEBIMENTO WHERE FKRECEBER IN (1, 2, 5, 6)"), 0);
    EXPECT_EQ(texto("SELECT SITUACAO FROM CRECEBER WHERE CODIGO = 6"), QStringLiteral("A"));

    // F3: the occurrences reach the registration columns; the return is processed. The last line's
    // occurrence (due date changed) is not one the columns follow: passed over, not a failure.
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(l.tecla(Qt::Key_F3));
    EXPECT_EQ(texto("SELECT REGISTRO_STATUS || '|' || REGISTRO_ID_CBR_RETORNO || '|' || REGISTRO_ARQUIVO || '|' || "
                    "CAST(REGISTRO_DATA AS DATE) FROM CRECEBER WHERE CODIGO = 1"),
              QStringLiteral("R|1|RET1.RET|2026-06-12"));
    EXPECT_EQ(texto("SELECT REGISTRO_STATUS FROM CRECEBER WHERE CODIGO = 2"), QStringLiteral("E"));
    EXPECT_EQ(texto("SELECT RETORNO_ID_CBR_RETORNO FROM CRECEBER WHERE CODIGO = 3"), QStringLiteral("1"));
    EXPECT_EQ(texto("SELECT RETORNO_ID_CBR_RETORNO || '|' || COALESCE(REGISTRO_STATUS, '-') FROM CRECEBER WHERE CODIGO = 5"),
              QStringLiteral("1|-"))
        << "written off";
    EXPECT_EQ(texto("SELECT COALESCE(RETORNO_ID_CBR_RETORNO, 0) FROM CRECEBER WHERE CODIGO = 6"), QStringLiteral("0"));
    EXPECT_EQ(l.selecionada()->situacao, 1);
    EXPECT_FALSE(l.tecla(Qt::Key_F3)) << "processed once";
    EXPECT_FALSE(l.relatorio(r.id).paginas.isEmpty());

    // The same content again, under its own name and under another: not recorded, nothing settled
    // again (a part-paid title would take the payment twice), told to the owner and put away.
    for (const QString& outroNome : {QStringLiteral("RET1.RET"), QStringLiteral("OUTRO.RET")}) {
        QFile::copy(recebe + QStringLiteral("/BKP/RET1.RET"), recebe + u'/' + outroNome);
        const int registros = static_cast<int>(dialogos.registros.size());
        EXPECT_EQ(l.lerArquivos(), 0);
        EXPECT_EQ(contar("SELECT COUNT(*) FROM CBR_RETORNO"), 1);
        EXPECT_EQ(contar("SELECT COUNT(*) FROM CRRECEBIMENTO WHERE FKRECEBER = 4"), 2);
        ASSERT_EQ(dialogos.registros.size(), registros + 1) << "no question: a message";
        EXPECT_TRUE(dialogos.registros.last().texto.contains(QStringLiteral("\"%1\": o mesmo conteúdo já foi lido no retorno 1 "
                                                                            "(arquivo \"RET1.RET\"")
                                                                 .arg(outroNome)))
            << dialogos.registros.last().texto.toStdString();
        EXPECT_FALSE(QFile::exists(recebe + u'/' + outroNome));
    }
    // The earlier backup got the milliseconds appended.
    EXPECT_EQ(QDir(recebe + QStringLiteral("/BKP")).entryList(QDir::Files).size(), 3);
    // Another company's return of the same bytes is that company's own.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CBR_RETORNO WHERE ID_EMPRESA = 2"), 0);
    // Archived: state 2.
    colocar(QStringLiteral("RET2.RET"), retorno400(remessa, {{105, bancos::toRetornoBaixaAutomatica, "0"}}));
    ASSERT_EQ(l.lerArquivos(), 1);
    l.abrir();
    ASSERT_TRUE(l.localizar(2));
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(l.tecla(Qt::Key_F4));
    EXPECT_EQ(texto("SELECT SITUACAO || IIF(DTHORA_ARQUIVAMENTO IS NULL, 'N', 'S') FROM CBR_RETORNO WHERE ID_CBR_RETORNO = 2"),
              QStringLiteral("2S"));
}

// A damaged line settles nothing by itself: amounts beyond the title's reach and a detail cut
// short are refused naming the line and the field; the file is recorded only when the owner takes
// the other lines one by one, and then only the lines taken are settled.
TEST_F(Retornos, RetornoComLinhaRecusadaSoLiquidaOQueODonoAceita)
{
    boleto(1, 101, "40.76");
    boleto(2, 102, "100.00");
    boleto(3, 103, "100.00");
    const QString remessa = gerar(novaRemessa());
    const auto arquivo = [&](const std::function<void(QList<QByteArray>&)>& estragar) {
        QList<QByteArray> linhas = retorno400(remessa, {{101, bancos::toRetornoLiquidado, "4076"}, {102, bancos::toRetornoLiquidado, "10000"}, {103, bancos::toRetornoLiquidado, "10000"}})
                                       .split('\n');
        estragar(linhas);
        return linhas.join('\n');
    };
    struct Caso {
        const char* nome;
        std::function<void(QList<QByteArray>&)> estragar;
        int linha;
        QStringList campos;
    };
    const Caso casos[] = {
        // The case met: columns 150 to 400 of the R$ 40,76 title's line all '9'.
        {"NOVES.RET", [](QList<QByteArray>& l) { l[1].replace(149, 251, QByteArray(251, '9')); }, 2,
         // (this bank fills the amount received, not the amount paid)
         {QStringLiteral("valor do documento"), QStringLiteral("valor recebido"), QStringLiteral("juros de mora"), QStringLiteral("outros créditos (multa)"), QStringLiteral("desconto"), QStringLiteral("abatimento")}},
        // A detail cut to 200 characters (its amount received gone with the rest).
        {"CORTADO.RET", [](QList<QByteArray>& l) { l[2] = l[2].left(200) + "\r"; }, 3, {QStringLiteral("tamanho da linha")}},
        // Interest alone above half the face value.
        {"JUROS.RET", [](QList<QByteArray>& l) { l[3].replace(266, 13, "0000000005001"); }, 4, {QStringLiteral("juros de mora")}},
    };
    RetornoLogica l(dados, dialogos);
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const QString nome = QString::fromLatin1(caso.nome);
        colocar(nome, arquivo(caso.estragar));
        // The owner does not choose: nothing of the file is recorded nor settled; it stays.
        dialogos.registros.clear();
        dialogos.confirmacoes = {false};
        EXPECT_EQ(l.lerArquivos(), 0);
        EXPECT_EQ(contar("SELECT COUNT(*) FROM CBR_RETORNO"), 0);
        EXPECT_EQ(contar("SELECT COUNT(*) FROM CRRECEBIMENTO"), 0);
        EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA"), 0);
        EXPECT_TRUE(QFile::exists(recebe + u'/' + nome));
        ASSERT_GE(dialogos.registros.size(), 3);
        const QString recusa = dialogos.registros[0].texto;
        for (const QString& campo : caso.campos)
            EXPECT_TRUE(recusa.contains(QStringLiteral("Linha %1, %2: ").arg(caso.linha).arg(campo))) << recusa.toStdString();
        EXPECT_EQ(recusa.count(QStringLiteral("Linha ")), caso.campos.size()) << "only the damaged line: " << recusa.toStdString();
        EXPECT_TRUE(dialogos.registros.last().texto.contains(nome + QStringLiteral("\": tem linhas recusadas e não foi lido")));
        QFile::remove(recebe + u'/' + nome);
    }
    // The amounts of the line met, as the refusal names them.
    colocar(QStringLiteral("NOVES.RET"), arquivo(casos[0].estragar));
    dialogos.registros.clear();
    dialogos.confirmacoes = {false};
    l.lerArquivos();
    EXPECT_TRUE(dialogos.registros[0].texto.contains(
        QStringLiteral("Linha 2, valor recebido: R$ 99.999.999.999,99 passa do alcance do título (o título foi enviado com R$ 40,76; "
                       "o máximo aceito é R$ 61,14, o valor de face mais 50%)")))
        << dialogos.registros[0].texto.toStdString();

    // The owner takes the rest line by line: 102 yes, 103 no. Only 102 is settled; the refused
    // line and the one not taken are recorded apart from their receivables.
    dialogos.registros.clear();
    dialogos.confirmacoes = {true, true, false};
    ASSERT_EQ(l.lerArquivos(), 1);
    QStringList perguntas;
    for (const auto& r : dialogos.registros)
        if (r.tipo == QLatin1String("confirmar"))
            perguntas << r.texto;
    ASSERT_EQ(perguntas.size(), 3);
    EXPECT_TRUE(perguntas[1].startsWith(QStringLiteral("Linha 3 do arquivo \"NOVES.RET\": título 102,"))) << perguntas[1].toStdString();
    EXPECT_TRUE(perguntas[2].startsWith(QStringLiteral("Linha 4 do arquivo \"NOVES.RET\": título 103,"))) << perguntas[2].toStdString();
    EXPECT_EQ(texto("SELECT LIST(FKRECEBER) FROM CRRECEBIMENTO"), QStringLiteral("2"));
    EXPECT_EQ(texto("SELECT CAST(SUM(ENTRADA) AS NUMERIC(18,2)) || '' FROM CAIXA"), QStringLiteral("100.00"));
    EXPECT_EQ(texto("SELECT SITUACAO FROM CRECEBER WHERE CODIGO = 1"), QStringLiteral("A"));
    const QList<RetornoTitulo> t = l.titulos(1);
    ASSERT_EQ(t.size(), 3);
    EXPECT_TRUE(t[0].historico.startsWith(QStringLiteral("Linha recusada: Linha 2, valor do documento: "))) << t[0].historico.toStdString();
    EXPECT_EQ(t[0].receber, 0);
    EXPECT_EQ(t[1].historico, QStringLiteral("Título Liquidado."));
    EXPECT_EQ(t[2].historico, QStringLiteral("Linha 4 não aceita na leitura do arquivo."));
    EXPECT_EQ(t[2].receber, 0);
    // Processing follows only the line taken.
    l.abrir();
    dialogos.confirmacoes = {true};
    ASSERT_TRUE(l.processar());
    EXPECT_EQ(texto("SELECT LIST(CODIGO) FROM CRECEBER WHERE RETORNO_ID_CBR_RETORNO IS NOT NULL"), QStringLiteral("2"));
}

// A slip paid is money received: never booked under a debit entry of the chart. The starter chart's
// "BOLETO BANCÁRIO" came as a debit; the database update turns it into a credit while nothing was
// paid out under it, and only then is the return read.
TEST_F(Retornos, BoletoPagoNaoVaiParaPlanoDeDebito)
{
    sql("INSERT INTO PLANO (CODIGO, DESCRICAO, DC) VALUES (16, 'BOLETO BANCÁRIO', 'D')");
    sql("UPDATE EMPRESA SET ID_PLANO_BOLETO = 16 WHERE CODIGO = 1");
    boleto(1, 101, "100.00");
    const QString remessa = gerar(novaRemessa());
    colocar(QStringLiteral("PAGO.RET"), retorno400(remessa, {{101, bancos::toRetornoLiquidado, "10000"}}));
    RetornoLogica l(dados, dialogos);
    EXPECT_EQ(erroDe([&] { l.lerArquivos(); }),
              QStringLiteral("Erro ao processar os arquivos de retorno:\r\nO plano de contas de recebimento de boletos (16 - BOLETO "
                             "BANCÁRIO) é de débito, e o recebimento de um boleto é um crédito. Informe um plano de crédito no cadastro "
                             "da empresa."));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CBR_RETORNO"), 0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CAIXA"), 0);

    QFile f(caminhoFonte(u"/db/migrations/1041_plano_boleto_credito.sql"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList instrucao;
    for (const QString& linha : QString::fromUtf8(f.readAll()).split(u'\n'))
        if (!linha.trimmed().startsWith(QStringLiteral("--")))
            instrucao << linha;
    const QByteArray atualizacao = instrucao.join(u'\n').trimmed().chopped(1).toUtf8();
    // A shop that paid out under the entry keeps it as it is.
    sql("INSERT INTO CAIXA (CODIGO, SAIDA, FKPLANO, EMPRESA) VALUES (900, 10, 16, 1)");
    sql(atualizacao.constData());
    EXPECT_EQ(texto("SELECT DC FROM PLANO WHERE CODIGO = 16"), QStringLiteral("D"));
    sql("DELETE FROM CAIXA WHERE CODIGO = 900");
    sql(atualizacao.constData());
    EXPECT_EQ(texto("SELECT DC FROM PLANO WHERE CODIGO = 16"), QStringLiteral("C"));
    ASSERT_EQ(l.lerArquivos(), 1);
    EXPECT_EQ(texto("SELECT CAST(ENTRADA AS NUMERIC(18,2)) || '|' || FKPLANO FROM CAIXA"), QStringLiteral("100.00|16"));
}

// A return holding only its header and trailer is told to the owner and left in the folder.
TEST_F(Retornos, RetornoSemTitulosEAvisado)
{
    boleto(1, 101, "100.00");
    const QString remessa = gerar(novaRemessa());
    colocar(QStringLiteral("VAZIO.RET"), retorno400(remessa, {}));
    RetornoLogica l(dados, dialogos);
    EXPECT_EQ(l.lerArquivos(), 0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CBR_RETORNO"), 0);
    EXPECT_TRUE(QFile::exists(recebe + QStringLiteral("/VAZIO.RET")));
    ASSERT_FALSE(dialogos.registros.isEmpty());
    EXPECT_EQ(dialogos.registros.last().texto,
              QStringLiteral("0 de 1 arquivo(s) de retorno lido(s). Não lidos:\r\n\r\n\"VAZIO.RET\": o arquivo não tem nenhum título "
                             "(só o cabeçalho e o rodapé); nada foi lido dele e ele continua na pasta."));
}

TEST_F(Retornos, RetornosRecusadosNaoGravamNada)
{
    boleto(1, 101, "100.00");
    const QString remessa = gerar(novaRemessa());
    RetornoLogica l(dados, dialogos);
    // Real returns of banks whose layouts are not built yet: the engine's message, nothing recorded.
    for (const char* real : {"CNAB240SICOOB.RET", "CNAB400BRADESCO.RET"}) {
        const QString base = caminhoFonte();
        const QString origem = QDir(base).filePath(QStringLiteral("fixtures/cnab/") + QLatin1StringView(real));
        ASSERT_TRUE(QFile::exists(origem)) << "fixture ausente: " << origem.toStdString();
        QFile::copy(origem, recebe + QStringLiteral("/A.RET"));
        const QString m = erroDe([&] { l.lerArquivos(); });
        EXPECT_NE(m, QStringLiteral("<sem erro>"));
        EXPECT_FALSE(m.startsWith(QStringLiteral("Erro ao processar"))) << "the reader's own message: " << m.toStdString();
        EXPECT_EQ(contar("SELECT COUNT(*) FROM CBR_RETORNO"), 0);
        EXPECT_TRUE(QFile::exists(recebe + QStringLiteral("/A.RET"))) << "the file stays";
        QFile::remove(recebe + QStringLiteral("/A.RET"));
    }
    // An our-number that is not a number fails its file as a whole.
    QList<QByteArray> linhas = retorno400(remessa, {{101, bancos::toRetornoLiquidado, "10000"}}).split('\n');
    linhas[1].replace(116, 10, "10A       ");
    const QByteArray ruim = linhas.join('\n');
    colocar(QStringLiteral("B.RET"), ruim);
    const QString m = erroDe([&] { l.lerArquivos(); });
    EXPECT_EQ(m, QStringLiteral("Erro ao processar os arquivos de retorno:\r\nO número \"10A\" do título 1 do arquivo não é um número."));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CBR_RETORNO"), 0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CRRECEBIMENTO"), 0) << "the settlement went with the file";
    EXPECT_TRUE(QFile::exists(recebe + QStringLiteral("/B.RET")));
    QFile::remove(recebe + QStringLiteral("/B.RET"));
    // Missing prerequisites stop before anything.
    EXPECT_EQ(erroDe([&] { l.lerArquivos(); }), QStringLiteral("Não foi encontrado nenhum arquivo para processamento!"));
    sql("UPDATE CBR_CONFIG SET DIRRECEBE = ?", {QString(recebe + QStringLiteral("/nada"))});
    EXPECT_EQ(erroDe([&] { l.lerArquivos(); }),
              QStringLiteral("Aviso!!! Diretório \"%1/nada/\" configurado para retorno não existe, processo interronpido.").arg(recebe));
    sql("UPDATE EMPRESA SET ID_PLANO_BOLETO = 77 WHERE CODIGO = 1");
    EXPECT_EQ(erroDe([&] { l.lerArquivos(); }), QStringLiteral("Plano de Contas de Recebimento de Boletos não configurado!"));
}

// --- the data module and the settings ----------------------------------------------------------------

TEST_F(Colecao, ConfigurarBoletaLeTipoPorNomeEMantemLarguraDoBanco)
{
    TdtmCBR& cbr = TdtmCBR::global(dados);
    const int largura = [] {
        bancos::TVORaBoleto b;
        b.Banco().setTipoCobranca(bancos::cobBancoDoBrasil);
        return b.Banco().TamanhoMaximoNossoNum();
    }();
    struct Caso {
        const char* tipo;
        const char* cnab;
        bancos::TVORaTipoCobranca esperado;
        bancos::TVORaLayoutRemessa layout;
    };
    const Caso casos[] = {
        {"cobBancoDoBrasil", "CNAB 400", bancos::cobBancoDoBrasil, bancos::c400},
        {"COBBANCODOBRASIL", "CNAB 400 ", bancos::cobBancoDoBrasil, bancos::c240}, // upper-case name; trailing blank gives 240
        {"cobBradesco", "cnab 400", bancos::cobBradesco, bancos::c240},
    };
    for (const Caso& c : casos) {
        sql("UPDATE CBR_CONFIG SET TIPOCOBRANCA = ?, CNAB = ?", {QString::fromLatin1(c.tipo), QString::fromLatin1(c.cnab)});
        cbr.ConfigurarBoleta(true);
        EXPECT_EQ(cbr.boleto().Banco().TipoCobranca(), c.esperado) << c.tipo;
        EXPECT_EQ(cbr.boleto().LayoutRemessa, c.layout) << c.cnab;
    }
    // "Nenhum banco", as the screen starts: with no bank number it says where the bank is chosen;
    // with one, the number's bank.
    sql("UPDATE CBR_CONFIG SET TIPOCOBRANCA = 'cobNenhum', CODBANCO = NULL");
    EXPECT_EQ(erroDe([&] { cbr.ConfigurarBoleta(true); }),
              QStringLiteral("Nenhum banco foi escolhido para a cobrança.\r\nEscolha o banco (Tipo) em Boleto > Configuração."));
    sql("UPDATE CBR_CONFIG SET CODBANCO = 1");
    cbr.ConfigurarBoleta(true);
    EXPECT_EQ(cbr.boleto().Banco().TipoCobranca(), bancos::cobBancoDoBrasil);
    sql("UPDATE CBR_CONFIG SET TIPOCOBRANCA = 'cobBancoDoBrasil'");
    cbr.ConfigurarBoleta(true);
    EXPECT_EQ(cbr.boleto().Banco().TamanhoMaximoNossoNum(), largura) << "the bank class's own width, not 7";
    EXPECT_EQ(cbr.boleto().Cedente.Agencia().toInt(), 1234);
    sql("UPDATE CBR_CONFIG SET DIRRECEBE = '/nao/existe'");
    EXPECT_EQ(erroDe([&] { cbr.ConfigurarBoleta(true); }),
              QStringLiteral("Diretório de Retorno não existe, favor verificar!\r\n\r\n/nao/existe"));
    sql("DELETE FROM CBR_CONFIG");
    EXPECT_EQ(erroDe([&] { cbr.ConfigurarBoleta(); }), QStringLiteral("Configuração da cobrança não foi efetuada, favor corrigir.\r\n"
                                                                      "Informe o banco e a conta em Boleto > Configuração."));
    EXPECT_EQ(erroDe([&] { RemessaCadastro c(dados, dialogos); }),
              QStringLiteral("Erro, não foi localizado registro de configuração para gerar a remessa, favor conferir!\r\n"
                             "Informe o banco e a conta em Boleto > Configuração."));
    // Numbers from the generators: distinct and increasing.
    const qint64 a = cbr.GetNewIDRetorno(), b = cbr.GetNewIDRetorno();
    EXPECT_EQ(b, a + 1);
}

// Every way a remittance cannot be made says why in the owner's words: no BOLETO receivable open
// (and where to make one), all bound to another remittance, a key refused for the row chosen.
TEST_F(Colecao, RemessaSemTitulosOuTeclaRecusadaDizPorque)
{
    RemessaLogica l(dados, dialogos);
    l.direitos = {true, true, true, true};
    int editores = 0;
    l.editor = [&](RemessaCadastro&) { return ++editores > 0; };
    l.abrir();
    EXPECT_EQ(l.novo(), 0);
    EXPECT_EQ(editores, 0) << "an empty remittance is not opened";
    EXPECT_TRUE(dialogos.mensagens().last().endsWith(QStringLiteral("Não há contas à receber do tipo BOLETO em aberto.\r\nLance a conta "
                                                                    "em Financeiro > Contas à Receber com o tipo BOLETO (ou imprima o "
                                                                    "boleto com F7 | Boleto).")))
        << dialogos.mensagens().last().toStdString();
    boleto(1, 101, "100.00");
    sql("UPDATE CRECEBER SET ID_CBR_REMESSA_UUID = '{X}' WHERE CODIGO = 1");
    EXPECT_EQ(financeiro::motivoSemTitulos(dados), QStringLiteral("Os boletos em aberto (1) já estão em outra remessa (veja a lista de remessas)."));
    // F6 with no remittance chosen.
    EXPECT_FALSE(l.tecla(Qt::Key_F6));
    EXPECT_EQ(dialogos.mensagens().last(),
              QStringLiteral("Nenhuma remessa selecionada.\r\nPara enviar os boletos ao banco, crie a remessa com F2 | Novo."));
}

TEST_F(Colecao, EmpresaSemEmailAvisaQueNaoEnviou)
{
    TdtmCBR& cbr = TdtmCBR::global(dados);
    cbr.ConfigurarBoleta();
    EXPECT_EQ(cbr.EnviarEmal(QStringLiteral("ze@exemplo.com.br"), QStringLiteral("JOSE")),
              QStringLiteral("E-mail da empresa não configurado: boletos não enviados."));
}

TEST_F(Colecao, ConfiguracaoNovaComPadroesEPastaEscolhida)
{
    sql("DELETE FROM CBR_CONFIG");
    ConfigCBRLogica c(dados, dialogos);
    for (const char* p : {"Boleto", "Boleto/Remessa", "Boleto/Retorno", "Boleto/Backup"})
        EXPECT_TRUE(QDir(Home::caminho(QLatin1StringView(p))).exists()) << p;
    c.abrir();
    EXPECT_TRUE(c.novo());
    EXPECT_EQ(c.valores.dirEnvia, Home::caminho(QStringLiteral("Boleto/Remessa")));
    EXPECT_EQ(c.valores.localPagto, QStringLiteral("PAGAR EM QUALQUER BANCO OU NAS CASAS LOTERICAS"));
    EXPECT_EQ(c.valores.cnab, QStringLiteral("CNAB 240"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM CBR_CONFIG"), 0) << "nothing stored before F5";
    // The settings offer every kind of the list of the banks under its stored name, in the list's
    // order (a kind's place is its stored number), "no bank" first: a bank added at the end of the
    // list is offered with no change here.
    QStringList listados;
#define QUOREL_BANCO(tipo, ...) listados << QStringLiteral(#tipo);
#include "finance/banks/lista_bancos.h"
#undef QUOREL_BANCO
    EXPECT_EQ(ConfigCBRLogica::tipos(), listados);
    EXPECT_EQ(ConfigCBRLogica::tipos().first(), QStringLiteral("cobNenhum"));
    // On the screen the banks read in words with the number the engine gives them.
    for (int i = 0; i < ConfigCBRLogica::tipos().size(); ++i)
        EXPECT_FALSE(ConfigCBRLogica::rotuloTipo(i).contains(QStringLiteral("cob"))) << i;
    EXPECT_EQ(ConfigCBRLogica::rotuloTipo(0), QStringLiteral("Nenhum banco"));
    EXPECT_EQ(ConfigCBRLogica::rotuloTipo(1), QStringLiteral("Banco do Brasil (001)"));
    EXPECT_EQ(ConfigCBRLogica::rotuloTipo(5), QStringLiteral("Bradesco (237)"));
    EXPECT_EQ(ConfigCBRLogica::numeroBanco(2), 33);
    dialogos.respostas = {envia + QStringLiteral("/")};
    EXPECT_TRUE(c.escolherPasta(1));
    EXPECT_TRUE(c.alterado);
    c.valores.tipoCobranca = QStringLiteral("cobNenhum");
    c.valores.agencia = QStringLiteral("97");
    ASSERT_TRUE(c.gravar());
    EXPECT_EQ(texto("SELECT DIRRECEBE || '|' || TIPOCOBRANCA || '|' || AGENCIA || '|' || CNAB || '|' || VLRTARIFABOLETA FROM CBR_CONFIG"),
              envia + QStringLiteral("|cobNenhum|97|CNAB 240|0.00"));
    c.valores.agencia = QStringLiteral("12A");
    EXPECT_FALSE(c.gravar());
    EXPECT_TRUE(dialogos.mensagens().last().startsWith(QStringLiteral("Ocorreu o erro abaixo no processo, favor contactar suporte!\r\n\r\n")));
}

} // namespace
} // namespace quorel::teste
