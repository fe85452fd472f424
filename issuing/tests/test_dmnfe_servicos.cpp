// The services of the NF-e data module against the tax-authority simulator, on a real database:
// recovery by consult (authorised, late, cancelled, unknown), cancellation (on time, late, too
// late), number voiding (102, 563, 256, 241), the correction letter's author and its refusal for
// an NFC-e, the NF-e by e-mail through a loopback SMTP server, the registry consult through the
// module's component, the recording and the status texts.
#include "apoio_sefaz_nfce.h"
#include "base/errors.h"
#include "db/dataset.h"
#include "issuing/consultacadastro.h"
#include "fiscal/nfe/messages/evento.h"
#include "fiscal/nfe/impressao/danfe_base.h"
#include "report/operacoes.h"
#include "testsupport/espera.h"
#include "testsupport/servidor_smtp.h"

#include <QDir>
#include <QJsonDocument>
#include <iostream>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::issuing;
using namespace quorel::teste;

namespace {

TEST(TdmNFeStatus, TextosDaJanelaDeStatus)
{
    using S = TStatusVORaNFe;
    // Each status is paired with the exact text shown to the user; a change of wording in the
    // module has to be repeated here.
    const struct {
        S status;
        const char* texto;
    } casos[] = {
        {S::stNFeStatusServico, "Verificando Status do servico..."},
        {S::stNFeRecepcao, "Enviando dados da NFe..."},
        {S::stNFeRetRecepcao, "Recebendo dados da NFe..."},
        {S::stNFeConsulta, "Consultando NFe..."},
        {S::stNFeCancelamento, "Enviando cancelamento de NFe..."},
        {S::stNFeInutilizacao, "Enviando pedido de Inutilização..."},
        {S::stNFeRecibo, "Consultando Recibo de Lote..."},
        {S::stNFeCadastro, "Consultando Cadastro..."},
        {S::stNFeEmail, "Enviando Email..."},
        {S::stNFeCCe, "Enviando Carta de Correção..."},
        {S::stNFeEvento, "Enviando Evento..."},
    };
    for (const auto& k : casos)
        EXPECT_EQ(TdmNFe::textoStatus(k.status), QString::fromUtf8(k.texto));
    // Idle hides the window (an empty text); the others change nothing (no text at all).
    EXPECT_TRUE(TdmNFe::textoStatus(S::stIdle).isEmpty());
    // isEmpty is true for a null string as well, so the check above cannot tell the two apart. A
    // caller that hides its window on an empty text and ignores a null one depends on this
    // difference.
    EXPECT_FALSE(TdmNFe::textoStatus(S::stIdle).isNull());
    EXPECT_TRUE(TdmNFe::textoStatus(S::stDistDFeInt).isNull());
    EXPECT_EQ(TdmNFe::StrToPaginaCodigo(QStringLiteral("pc860")), TVORaPosPaginaCodigo::pc860);
}

// Works on row 7 of NFCE_MASTER throughout. The tests first bring it to the state they need, then
// call one service of the module and compare the row, the fiscal stock and the simulator's request
// log.
class ServicosNFe : public AmbienteSefazNFCe {
protected:
    void SetUp() override
    {
        AmbienteSefazNFCe::SetUp();
        // A fatal failure or a skip in the base set-up ends just that function, not this one, so
        // it has to be asked for here before the database is touched.
        if (HasFatalFailure() || IsSkipped())
            return;
        // 'D' is the state a recovery starts from in these tests; it then becomes 'T' for
        // authorised or 'C' for cancelled.
        sql("UPDATE NFCE_MASTER SET SITUACAO = 'D', DATA_EMISSAO = CURRENT_DATE WHERE CODIGO = 7");
    }
    TdmNFe& m() { return modulo(); }
    QString xml7() { return coluna(7, "XML").toString(); }
    // Row 7 authorised at the authority and recorded, as a recovery leaves it.
    QString autorizado()
    {
        // Signing comes first, because the XML that the authority is given next is read back from
        // the row.
        const QString chave = assinarNaLoja(7);
        autorizarNaSefaz(xml7());
        // The fatal form of the check cannot be used in a function that returns a value, so a
        // failure here is reported and the test goes on.
        EXPECT_EQ(m().RecuperaNFe(7, xml7(), QStringLiteral("NFCe"), {}, {}, {}), QStringLiteral("T"));
        return chave;
    }
    // Turns the outcome of a call into a text that can be compared. A call that raises nothing
    // gives "(sem erro)", so an expected error that does not come fails with a readable message.
    static QString erro(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const Erro& e) {
            // Erro is caught before the general exceptions so that its own message is used
            // unchanged.
            return e.mensagem();
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return QStringLiteral("(sem erro)");
    }
};

TEST_F(ServicosNFe, RecuperaAutorizadaUmaVezSoComPdf)
{
    // With printer type '1' the recovery also writes the PDF looked for below; the reprint test
    // shows that type '2' writes none.
    sql("UPDATE VENDAS_TERMINAIS SET TIPOIMPRESSORA = '1'");
    const QString chave = assinarNaLoja(7);
    autorizarNaSefaz(xml7());
    // The row's stored XML is still the signed one here. The recovery asks the authority by it
    // and, once authorised, replaces it with the nfeProc that joins document and protocol.
    EXPECT_EQ(m().RecuperaNFe(7, xml7(), QStringLiteral("NFCe"), c("1.00"), c("2.00"), c("3.00")), QStringLiteral("T"));
    EXPECT_EQ(situacao(7), QStringLiteral("T"));
    EXPECT_EQ(coluna(7, "CHAVE").toString(), chave);
    EXPECT_FALSE(coluna(7, "PROTOCOLO").toString().trimmed().isEmpty());
    EXPECT_TRUE(xml7().contains(QStringLiteral("<nfeProc")));
    // The product starts with 50 in fiscal stock and the sale takes one.
    EXPECT_EQ(estoqueFiscal(10), c("49"));
    // Its DANFE as PDF, under the NFC-e's PDF folder.
    QStringList pdfs;
    // Subfolders are searched as well, so the test does not depend on how the module arranges the
    // files below the PDF folder.
    for (QDirIterator it(saida.caminho(QStringLiteral("pdf")), {QStringLiteral("*.pdf")}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();)
        pdfs << it.next();
    ASSERT_EQ(pdfs.size(), 1);
    QProcess p;
    // The "-" sends the extracted text to standard output instead of to a file.
    p.start(QStringLiteral("pdftotext"), {pdfs[0], QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(-1)); // a hang is ended by the test runner's time limit
    // Spaces are removed first because the access key may be printed in groups. Its first twenty
    // digits are enough to tell that the PDF belongs to this document.
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput()).remove(u' ').contains(chave.left(20)));

    // Recovered again: recorded again, the stock moves no more.
    EXPECT_EQ(m().RecuperaNFe(7, xml7(), QStringLiteral("NFCe"), {}, {}, {}), QStringLiteral("T"));
    // Still 49 and not 48: a row that is already authorised must not take the goods out a second
    // time.
    EXPECT_EQ(estoqueFiscal(10), c("49"));
}

TEST_F(ServicosNFe, RecuperaDesconhecidaFalhaSemMudarNada)
{
    // The document is signed but never handed to the authority, which therefore answers 217.
    const QString chave = assinarNaLoja(7);
    const QString msg = erro([&] { m().RecuperaNFe(7, xml7(), QStringLiteral("NFCe"), {}, {}, {}); });
    // The message carries the status code, a dash and then the reason, after a lone carriage
    // return. Code that splits this text relies on that form.
    EXPECT_TRUE(msg.startsWith(QStringLiteral("Status:\r217-"))) << msg.toStdString();
    EXPECT_EQ(situacao(7), QStringLiteral("D"));
    EXPECT_TRUE(coluna(7, "PROTOCOLO").isNull());
    // The stock keeps its initial 50, since it moves with the authorisation and not with the
    // attempt.
    EXPECT_EQ(estoqueFiscal(10), c("50"));
    EXPECT_TRUE(erro([&] { m().RecuperaNFe(7, xml7(), QStringLiteral("NFSe"), {}, {}, {}); })
                    .startsWith(QStringLiteral("Tipo de documento desconhecido")));
}

TEST_F(ServicosNFe, RecuperaAutorizadaTardeECancelada)
{
    // 150 (authorised late) is authorised.
    assinarNaLoja(7);
    // The simulator is told to answer 150 to the next protocol consult and to that one alone. The
    // document was just signed, so without this the answer would be a refusal as in the test
    // above.
    ASSERT_TRUE(sim->falha(QStringLiteral("cstat,once,code=150,service=NFeConsultaProtocolo4")));
    EXPECT_EQ(m().RecuperaNFe(7, xml7(), QStringLiteral("NFCe"), {}, {}, {}), QStringLiteral("T"));
    EXPECT_EQ(situacao(7), QStringLiteral("T"));

    // Cancelled at the authority meanwhile: recorded "C" (and the stock taken back).
    sql("UPDATE NFCE_MASTER SET SITUACAO = 'D' WHERE CODIGO = 7");
    // The recovery above has already taken one unit. With the stock back at 50 and the row back at
    // 'D', autorizado takes it out again and the later counts start from a known value.
    sql("UPDATE PRODUTO SET QTD_FISCAL = 50");
    autorizado();
    m().ConfiguraNFCe();
    TNotasFiscais& notas = m().VORaNFe().NotasFiscais();
    // The component cancels what is in its list, so documents left over from earlier calls have to
    // go before this one is loaded.
    notas.Clear();
    notas.LoadFromString(xml7());
    // The cancellation goes through the component and not through CancelaNFe, so the authority
    // knows of it while the row does not. That is why the stock is still 49 on the next line.
    m().VORaNFe().Cancelamento(QStringLiteral("Cliente desistiu da compra"));
    EXPECT_EQ(estoqueFiscal(10), c("49"));
    // The consult now finds the cancellation; the recovery records it and gives the unit back,
    // from 49 to 50.
    EXPECT_EQ(m().RecuperaNFe(7, xml7(), QStringLiteral("NFCe"), {}, {}, {}), QStringLiteral("C"));
    EXPECT_EQ(situacao(7), QStringLiteral("C"));
    EXPECT_EQ(estoqueFiscal(10), c("50"));
}

TEST_F(ServicosNFe, CancelaNoPrazoForaDoPrazoETardeDemais)
{
    autorizado();
    EXPECT_EQ(estoqueFiscal(10), c("49"));
    // Fourteen characters are refused with the service's own message; fifteen go.
    EXPECT_EQ(erro([&] { m().CancelaNFe(xml7(), QStringLiteral("Desistiu compr"), 7, QStringLiteral("NFCe"), QStringLiteral("C")); }),
              QStringLiteral("Justificativa de cancelamento deve ter mais de 15 caracteres!"));
    // The short justification must be stopped before anything is recorded.
    EXPECT_EQ(situacao(7), QStringLiteral("T"));
    // The log position is taken just before the call, so that pedidos returns the requests sent
    // after it and not those of the set-up.
    const int antes = posicaoLog();
    EXPECT_TRUE(m().CancelaNFe(xml7(), QStringLiteral("Desistiu compra"), 7, QStringLiteral("NFCe"), QStringLiteral("C")));
    const QList<QJsonObject> eventos = pedidos(QStringLiteral("NFeRecepcaoEvento4"), antes);
    ASSERT_EQ(eventos.size(), 1);
    // 135 is the answer for an event registered in time; the late cancellation below gets 155
    // instead.
    EXPECT_EQ(eventos[0].value(QStringLiteral("results")).toArray().at(0).toObject().value(QStringLiteral("cStat")).toString(), QStringLiteral("135"));
    EXPECT_EQ(situacao(7), QStringLiteral("C"));
    // Cancelling must not replace the authorised XML, which is still needed to print the document
    // again.
    EXPECT_TRUE(xml7().contains(QStringLiteral("<nfeProc")));
    EXPECT_EQ(estoqueFiscal(10), c("50")) << "back into fiscal stock";

    // Another document, cancelled after the 30 minutes: 155, recorded all the same.
    sql("UPDATE NFCE_MASTER SET NUMERO = 322, CNF = '61029374', SITUACAO = 'D' WHERE CODIGO = 7");
    autorizado();
    // 31 × 60 = 1860 seconds, one minute past the limit. The simulator's clock is moved, not the
    // machine's.
    ASSERT_TRUE(sim->avancarRelogio(31 * 60));
    const int tarde = posicaoLog();
    EXPECT_TRUE(m().CancelaNFe(xml7(), QStringLiteral("Cliente desistiu da compra"), 7, QStringLiteral("NFCe"), QStringLiteral("C")));
    const QList<QJsonObject> tardio = pedidos(QStringLiteral("NFeRecepcaoEvento4"), tarde);
    ASSERT_EQ(tardio.size(), 1);
    EXPECT_EQ(tardio[0].value(QStringLiteral("results")).toArray().at(0).toObject().value(QStringLiteral("cStat")).toString(), QStringLiteral("155"));
    // 155 counts as success as well: the document is cancelled at the authority, so the row has to
    // say so.
    EXPECT_EQ(situacao(7), QStringLiteral("C"));

    // A third one, after seven days: refused, the row stays authorised.
    ASSERT_TRUE(sim->avancarRelogio(-31 * 60));
    sql("UPDATE NFCE_MASTER SET NUMERO = 323, CNF = '27183940', SITUACAO = 'D' WHERE CODIGO = 7");
    autorizado();
    // 8 × 24 × 3600 = 691200 seconds, one day beyond the limit. The clock was set back by the same
    // 31 minutes first, so the two shifts do not add up.
    ASSERT_TRUE(sim->avancarRelogio(8 * 24 * 3600));
    const QString msg
        = erro([&] { m().CancelaNFe(xml7(), QStringLiteral("Cliente desistiu da compra"), 7, QStringLiteral("NFCe"), QStringLiteral("C")); });
    EXPECT_TRUE(msg.startsWith(QStringLiteral("Erro:\r\n"))) << msg.toStdString();
    EXPECT_TRUE(msg.contains(QStringLiteral("intempestivo"))) << msg.toStdString();
    // The authority still holds the document as valid, so a refused cancellation must leave the
    // row as it was.
    EXPECT_EQ(situacao(7), QStringLiteral("T"));
}

TEST_F(ServicosNFe, InutilizaSo102E563)
{
    const QString just = QStringLiteral("QUEBRA DE SEQUÊNCIA DE NUMERAÇÃO");
    // The request takes the year with two digits: 2026 gives "26".
    const QString ano = QString::number(QDate::currentDate().year() % 100);
    const QString cnpj = QStringLiteral("06.157.250/0001-16");
    // Voids the numbers 15 to 17. The ranges tried later are chosen around it: 16 to 18 shares two
    // numbers with it, and 30 lies outside.
    EXPECT_TRUE(m().Inutilizar(just, cnpj, ano, QStringLiteral("65"), QStringLiteral("1"), 15, 17, QStringLiteral("NFCe")));
    // The same request again: the authority already has it.
    EXPECT_TRUE(m().Inutilizar(just, cnpj, ano, QStringLiteral("65"), QStringLiteral("1"), 15, 17, QStringLiteral("NFCe")));
    // A range overlapping a voided one was not voided.
    const QString sobreposta
        = erro([&] { m().Inutilizar(just, cnpj, ano, QStringLiteral("65"), QStringLiteral("1"), 16, 18, QStringLiteral("NFCe")); });
    // Here the code and the reason are joined by a bar, unlike the "Status:" form used by the
    // recovery.
    EXPECT_TRUE(sobreposta.startsWith(QStringLiteral("256|Rejeição: Uma NF-e da faixa já está inutilizada"))) << sobreposta.toStdString();
    // A number already used.
    autorizado();
    const QString usada
        = erro([&] { m().Inutilizar(just, cnpj, ano, QStringLiteral("65"), QStringLiteral("1"), 320, 322, QStringLiteral("NFCe")); });
    // The range 320 to 322 includes the number just authorised in row 7, and a single used number
    // is enough to refuse all of it.
    EXPECT_TRUE(usada.startsWith(QStringLiteral("241|"))) << usada.toStdString();
    // Checked before anything is sent. The simulator records a request after answering it: the
    // four requests above are waited for, so none of them is counted as sent by the checks below.
    ASSERT_TRUE(teste::esperarAte([&] { return pedidos(QStringLiteral("NFeInutilizacao4")).size() == 4; }))
        << pedidos(QStringLiteral("NFeInutilizacao4")).size();
    const int antes = posicaoLog();
    // Twelve characters, below the fifteen required. The number 30 is free, so nothing but the
    // justification can be the cause of the error.
    EXPECT_EQ(erro([&] { m().Inutilizar(QStringLiteral("curta demais"), cnpj, ano, QStringLiteral("65"), QStringLiteral("1"), 30, 30,
                                        QStringLiteral("NFCe")); }),
              QStringLiteral("Justificativa de Inutilização deve ter mais de 15 caracteres!"));
    // The justification is valid this time, so the check of the year is reached; its message
    // quotes the text that could not be read as a number.
    EXPECT_EQ(erro([&] { m().Inutilizar(just, cnpj, QStringLiteral("2x"), QStringLiteral("65"), QStringLiteral("1"), 30, 30,
                                        QStringLiteral("NFCe")); }),
              QStringLiteral("'2x' não é um valor inteiro válido para o ano."));
    // Both errors must come from the module itself: no voiding request may appear in the log after
    // the position taken above.
    EXPECT_TRUE(pedidos(QStringLiteral("NFeInutilizacao4"), antes).isEmpty());
}

TEST_F(ServicosNFe, CartaDeCorrecaoAutorEFalhas)
{
    const QString chave = autorizado();
    // An NFC-e takes no correction letter: the authority's reason, after "Erro:".
    const QString msg = erro([&] {
        m().CartaCorrecao(chave, QStringLiteral("06.157.250/0001-16"), QStringLiteral("NFCe"), QStringLiteral("Endereço do cliente"), 1);
    });
    EXPECT_TRUE(msg.startsWith(QStringLiteral("Erro:\r\n"))) << msg.toStdString();
    EXPECT_TRUE(msg.contains(QStringLiteral("Carta de Correção"))) << msg.toStdString();
    // The event stays in the component after the refusal, so what was sent can still be examined
    // field by field.
    const TInfEvento& e = m().VORaNFe().EventoNFe().Evento[0].InfEvento;
    EXPECT_EQ(e.CNPJ, QStringLiteral("06157250000116"));
    EXPECT_EQ(e.tpEvento, TpcnTpEvento::teCCe);
    // The sequence number is the last argument of CartaCorrecao, passed on unchanged.
    EXPECT_EQ(e.nSeqEvento, 1);
    EXPECT_EQ(e.detEvento.xCorrecao, QStringLiteral("Endereço do cliente"));

    // A company registered as a natural person signs with "000" and its CPF's eleven digits.
    sql("UPDATE EMPRESA SET TIPO = 'FÍSICA' WHERE CODIGO = 1");
    // The letter is refused again and the returned text is left aside; what matters is the event
    // that was built on the way.
    erro([&] {
        m().CartaCorrecao(chave, QStringLiteral("904.839.260-86"), QStringLiteral("NFCe"), QStringLiteral("Endereço do cliente"), 2);
    });
    // Three zeros and the eleven digits of the CPF fill the fourteen places of a CNPJ.
    EXPECT_EQ(m().VORaNFe().EventoNFe().Evento[0].InfEvento.CNPJ, QStringLiteral("00090483926086"));
}

// Reprint from the stored XML: an authorised document on an A4 terminal prints and also writes
// its PDF; on a receipt-printer terminal it writes none; a cancelled one prints flagged as
// cancelled and writes no PDF.
TEST_F(ServicosNFe, ReimpressaoCanceladaEPdfSoDaAutorizadaNoA4)
{
    sql("UPDATE VENDAS_TERMINAIS SET TIPOIMPRESSORA = '1'");
    const QString chave = autorizado();
    QList<relatorio::Documento> impressos;
    ASSERT_NE(m().DANFeLigado(), nullptr);
    // Collects each printed document as a list of drawing operations, so its text can be searched
    // without a printer.
    m().DANFeLigado()->OnImprimirDocumento = [&](const relatorio::Documento& d) { impressos << d; };
    const QString pastaPdf = saida.caminho(QStringLiteral("pdf")); // the NFC-e's own
    const auto pdfs = [&] {
        QStringList r;
        for (QDirIterator it(pastaPdf, {QStringLiteral("*.pdf")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            r << it.next();
        return r;
    };
    // Needed before each case because the recovery in autorizado has already written a PDF, which
    // would otherwise be counted as the result of a reprint.
    const auto esvaziar = [&] {
        for (const QString& f : pdfs())
            QFile::remove(f);
    };
    // Searches the text of each operation on each page; one mention of "CANCELADA" is enough.
    const auto cancelada = [](const relatorio::Documento& d) {
        for (const auto& pagina : d.paginas)
            for (const auto& op : pagina.operacoes)
                if (op.texto().contains(QStringLiteral("CANCELADA")))
                    return true;
        return false;
    };
    // The cancelled case stands between two others on purpose: the 'G' case after it would show
    // the mark if the flag were carried over. It also shows that a state other than 'T' writes no
    // PDF even on an A4 terminal.
    const struct {
        const char* tipoImpressora;
        const char* situacao;
        bool pdf;
        bool cancelada;
    } casos[] = {{"1", "T", true, false}, {"1", "C", false, true}, {"1", "G", false, false}};
    for (const auto& k : casos) {
        sql("UPDATE VENDAS_TERMINAIS SET TIPOIMPRESSORA = ?", {QString::fromLatin1(k.tipoImpressora)});
        esvaziar();
        impressos.clear();
        m().ImprimirNFe(xml7(), QString::fromLatin1(k.situacao), QStringLiteral("NFCe"), c("1.00"), c("2.00"), c("3.00"));
        // Fatal, because the next line reads the first printed document.
        ASSERT_EQ(impressos.size(), 1) << k.situacao;
        EXPECT_EQ(cancelada(impressos[0]), k.cancelada) << k.situacao;
        const QStringList gerados = pdfs();
        EXPECT_EQ(gerados.size(), k.pdf ? 1 : 0) << k.situacao;
        // The count above is checked without stopping the test, so the size is asked again before
        // the file is indexed.
        if (k.pdf && gerados.size() == 1) {
            QProcess p;
            p.start(QStringLiteral("pdftotext"), {gerados[0], QStringLiteral("-")});
            ASSERT_TRUE(p.waitForFinished(-1)); // a hang is ended by the test runner's time limit
            EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput()).remove(u' ').contains(chave.left(20)));
        }
    }
    // The flag does not stay on the printout for the next document.
    EXPECT_FALSE(m().DANFeLigado()->Cancelada);

    // A receipt-printer terminal prints the authorised document on paper and writes no PDF.
    sql("UPDATE VENDAS_TERMINAIS SET TIPOIMPRESSORA = '2'");
    esvaziar();
    // Output from an earlier print would make the size check below pass by itself, so the file is
    // removed first.
    QFile::remove(arquivoImpressora());
    m().ImprimirNFe(xml7(), QStringLiteral("T"), QStringLiteral("NFCe"), {}, {}, {});
    EXPECT_TRUE(pdfs().isEmpty());
    QFile papel(arquivoImpressora());
    ASSERT_TRUE(papel.open(QIODevice::ReadOnly));
    EXPECT_GT(papel.size(), 0);
}

TEST_F(ServicosNFe, ConsultaIEPeloComponente)
{
    Dataset& p = dados.qry(QStringLiteral("qryPessoas"));
    // As in the direct tests of ConsultaIE, the person row must be in the middle of an insert for
    // the answer to be written to it.
    p.abrir();
    p.inserir();
    p.definir(QStringLiteral("IE"), QStringLiteral("DIGITADA"));
    const int antes = posicaoLog();
    const QString motivo = m().ConsultaIE(QStringLiteral("11.222.333/0001-81"), QStringLiteral("sp"));
    EXPECT_FALSE(motivo.isEmpty());
    // One consult to the user is one request to the authority.
    EXPECT_EQ(pedidos(QStringLiteral("CadConsultaCadastro4"), antes).size(), 1);
    EXPECT_EQ(p.texto(QStringLiteral("IE")), QStringLiteral("110042490114"));
    // An unknown taxpayer changes nothing.
    p.definir(QStringLiteral("IE"), QStringLiteral("DIGITADA"));
    m().ConsultaIE(QStringLiteral("06.990.590/0001-23"), QStringLiteral("SP"));
    EXPECT_EQ(p.texto(QStringLiteral("IE")), QStringLiteral("DIGITADA"));
    // Drops the unfinished insert, so this row never reaches the database.
    p.cancelar();
}

TEST_F(ServicosNFe, RegistroDoRetornoSoNaEmpresaEmUso)
{
    // The recording is called directly with made-up values, without the authority, to look at the
    // update of the row alone.
    m().AtualizaNFCe(QStringLiteral("CHAVE1"), QStringLiteral("PROT1"), QStringLiteral("<x/>"), QStringLiteral("T"),
                     QStringLiteral("N"), 7);
    EXPECT_EQ(coluna(7, "PROTOCOLO").toString(), QStringLiteral("PROT1"));
    EXPECT_EQ(situacao(7), QStringLiteral("T"));
    // Gives the row to another company while the one in use stays the same.
    sql("UPDATE NFCE_MASTER SET FKEMPRESA = 2 WHERE CODIGO = 7");
    // An update that matches no row must be an error: the caller would otherwise believe that the
    // authority's answer had been stored.
    EXPECT_THROW(m().AtualizaNFCe(QStringLiteral("CHAVE2"), QStringLiteral("PROT2"), QStringLiteral("<x/>"), QStringLiteral("C"),
                                  QStringLiteral("N"), 7),
                 Erro);
    // The first protocol is still there, so the refused call wrote nothing, neither protocol nor
    // state.
    EXPECT_EQ(coluna(7, "PROTOCOLO").toString(), QStringLiteral("PROT1"));
}

// Adds a loopback SMTP server to the services. The server is a member, so it is listening before
// SetUp writes its port into the parameters.
class EmailNFe : public ServicosNFe {
protected:
    ServidorSmtpTeste servidor {ServidorSmtpTeste::Opcoes {.usuario = "loja@mercearia.test", .senha = "segredo"}};

    void SetUp() override
    {
        ServicosNFe::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // The password is stored encrypted, as the module expects to find it, while the server is
        // given the plain one. The user name has capitals here and none at the server, so the
        // login depends on the module lowering the case.
        sql("UPDATE VENDAS_PARAMETROS SET EMAILHOST = '127.0.0.1', EMAILPORTA = ?, EMAILUSER = 'Loja@Mercearia.test', "
            "EMAILSENHA = ?, EMAILSSL = 'N', EMAILTLS = 'N'",
            {QString::number(servidor.porta()), TDados::Crypt(QStringLiteral("C"), QStringLiteral("segredo"))});
        sql("UPDATE EMPRESA SET EMAIL = 'Contato@Mercearia.test' WHERE CODIGO = 1");
    }
};

TEST_F(EmailNFe, XmlEDanfeParaOClienteOuParaALoja)
{
    autorizado();
    m().EnviarEmal(QStringLiteral("Cliente@Exemplo.test"), QStringLiteral("321"), QStringLiteral("José da Silva"), xml7());
    // With no recipient the message goes to the company's own address, set in SetUp.
    m().EnviarEmal(QString(), QStringLiteral("321"), QStringLiteral("José da Silva"), xml7());
    const QList<MensagemSmtp> msgs = servidor.mensagens();
    ASSERT_EQ(msgs.size(), 2);
    // Addresses are lowered in case before sending, for the customer and for the company alike.
    EXPECT_EQ(msgs[0].para, QList<QByteArray> {"cliente@exemplo.test"});
    EXPECT_EQ(msgs[1].para, QList<QByteArray> {"contato@mercearia.test"});
    // The sender is the login user of the SMTP account and not the company's contact address.
    EXPECT_EQ(msgs[0].de, QByteArray("loja@mercearia.test"));
    const MimeDecodificado lido = decodificarMime(msgs[0].dados);
    EXPECT_TRUE(lido.defeitos.isEmpty()) << lido.defeitos.join(u'|').toStdString();
    // The accent has to survive the header encoding, so the subject is compared after decoding.
    EXPECT_EQ(lido.cabecalho(QStringLiteral("Subject")), QStringLiteral("NFE-José da Silva"));
    EXPECT_TRUE(lido.texto.contains(QStringLiteral("SEGUE EM ANEXO XML e DANFE NFE nº 321"))) << lido.texto.toStdString();
    // Name and type of each attachment, gathered so that a failed check shows what was really
    // attached.
    QStringList nomes;
    for (const auto& a : lido.anexos)
        nomes << a.nome + u':' + a.tipo;
    ASSERT_EQ(lido.anexos.size(), 2) << nomes.join(u'|').toStdString();
    EXPECT_TRUE(nomes.join(u'|').contains(QStringLiteral("-nfe.xml"))) << nomes.join(u'|').toStdString();
    EXPECT_TRUE(nomes.join(u'|').contains(QStringLiteral(".pdf"))) << nomes.join(u'|').toStdString();

    // A company without an address sends nothing.
    sql("UPDATE EMPRESA SET EMAIL = NULL WHERE CODIGO = 1");
    // A customer address is given, yet the company's missing address is enough to stop the
    // sending, and it does so without an exception.
    m().EnviarEmal(QStringLiteral("cliente@exemplo.test"), QStringLiteral("321"), QStringLiteral("José"), xml7());
    // Still the two messages from before.
    EXPECT_EQ(servidor.mensagens().size(), 2);
}

} // namespace
