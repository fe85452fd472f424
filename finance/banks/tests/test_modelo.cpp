/*
 * Exercises the slip model apart from any one file layout: defaults of new titles, lazy and
 * list-owned storage, setters that normalise or refuse, the checks before printing, the factory
 * that maps kinds of collection to bank classes, and the standard messages. A TVORaBoleto owns the
 * payee, the bank and the title list, and new titles take values from the first two, so the tests
 * set these before calling CriarTituloNaLista. Refusals are exceptions, which mensagemDe turns
 * into text, with "<sem erro>" standing for none. Where a read must not create anything, the title
 * is reached through a const reference.
 */
#include "finance/banks/bancoamazonia.h"
#include "finance/banks/bancobrasil.h"
#include "finance/banks/bancobrb.h"
#include "finance/banks/bancocecred.h"
#include "finance/banks/bancocredisis.h"
#include "finance/banks/bancohsbc.h"
#include "finance/banks/bancoitau.h"
#include "finance/banks/bancomercantil.h"
#include "finance/banks/banconordeste.h"
#include "finance/banks/bancosantander.h"
#include "apoio.h"

#include <QBuffer>
#include <thread>
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

using namespace quorel;
using namespace quorel::bancos;
using teste::mensagemDe;

// A component on which no kind was set still answers through Banco(), as bank 0, so callers can
// ask for the bank's values without a check first.
TEST(ModeloBoleto, ComponenteNovoNaoTemBanco)
{
    TVORaBoleto b;
    EXPECT_EQ(b.Banco().Numero(), 0);
    EXPECT_EQ(b.Banco().Nome(), QStringLiteral("Não definido"));
    EXPECT_EQ(b.LayoutRemessa, c400);
    EXPECT_EQ(b.Cedente.TipoInscricao, pJuridica);
    EXPECT_EQ(b.Cedente.ResponEmissao, tbCliEmite);
}

TEST(ModeloBoleto, TituloNovoTemOsPadroes)
{
    TVORaBoleto b;
    teste::configurarBB(b);
    // Set before the title is made, because CarteiraEnvio is taken from the issuer at creation:
    // tbBancoEmite gives tceBanco here, and the title made after the change to tbCliEmite gets
    // tceCedente.
    b.Cedente.ResponEmissao = tbBancoEmite;
    TVORaTitulo& t = b.CriarTituloNaLista();
    EXPECT_EQ(t.EspecieDoc, QStringLiteral("DM"));
    EXPECT_EQ(t.Aceite, atNao);
    EXPECT_EQ(t.CodigoGeracao(), QStringLiteral("2"));
    EXPECT_EQ(t.TipoImpressao, tipNormal);
    EXPECT_EQ(t.CarteiraEnvio, tceBanco);
    // The setup helper leaves a fixed clock in DataHoraGeracao, which is why it can be
    // dereferenced here. The next test has to reset it to reach the real clock.
    EXPECT_EQ(t.DataProcessamento, *b.DataHoraGeracao);
    EXPECT_EQ(t.LocalPagamento, QStringLiteral("Pagar preferencialmente nas agencias do Banco do Brasil"));
    b.Cedente.ResponEmissao = tbCliEmite;
    EXPECT_EQ(b.CriarTituloNaLista().CarteiraEnvio, tceCedente);
    EXPECT_EQ(b.ListadeBoletos.Count(), 2);
    EXPECT_EQ(b.ListadeBoletos[1].indice(), 1);
}

// With no fixed clock a title takes the local date and time of the moment it is made, to the
// second: the titles of one second share a value, and a title made once the second has turned
// carries the new one (a value kept too long would put yesterday's date on a return read past midnight).
TEST(ModeloBoleto, TituloSemRelogioFixoLevaAHoraLocalDoSegundo)
{
    TVORaBoleto b;
    teste::configurarBB(b);
    b.DataHoraGeracao.reset();
    const auto segundoDe = [](const QDateTime& d) { return d.toMSecsSinceEpoch() / 1000; };
    const auto confere = [&](const QDateTime& antes, const QDateTime& valor, const QDateTime& depois) {
        EXPECT_EQ(valor.timeSpec(), Qt::LocalTime);
        EXPECT_EQ(valor.offsetFromUtc(), depois.offsetFromUtc());
        // The lower bound is compared in whole seconds, because the value may have been read
        // earlier in the same second: one taken at .200 is right even when antes was taken at
        // .700. The upper bound can be exact, since a reading cannot lie after depois.
        EXPECT_GE(segundoDe(valor), segundoDe(antes));
        EXPECT_LE(valor, depois);
        // Midnight may pass between the two outer readings, so the date of either one is accepted.
        EXPECT_TRUE(valor.date() == antes.date() || valor.date() == depois.date());
    };
    const QDateTime antes = QDateTime::currentDateTime();
    const QDateTime primeiro = b.CriarTituloNaLista().DataProcessamento;
    const QDateTime segundo = b.CriarTituloNaLista().DataProcessamento;
    const QDateTime depois = QDateTime::currentDateTime();
    confere(antes, primeiro, depois);
    confere(antes, segundo, depois);
    // The two titles may fall on either side of a second's turn, so equality is asked for only
    // when they share the second.
    if (segundoDe(primeiro) == segundoDe(segundo)) {
        EXPECT_EQ(primeiro, segundo);
    }

    // The clock's turn is the event awaited: no fixed pause, the thread only gives way meanwhile.
    while (segundoDe(QDateTime::currentDateTime()) == segundoDe(depois))
        std::this_thread::yield();
    const QDateTime virou = QDateTime::currentDateTime();
    const QDateTime novo = b.CriarTituloNaLista().DataProcessamento;
    confere(virou, novo, QDateTime::currentDateTime());
    EXPECT_GT(segundoDe(novo), segundoDe(primeiro));

    // A fixed clock still wins over the cached reading.
    b.DataHoraGeracao = QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59));
    EXPECT_EQ(b.CriarTituloNaLista().DataProcessamento, *b.DataHoraGeracao);
}

TEST(ModeloBoleto, ParteRaraDoTituloFeitaNaPrimeiraEscrita)
{
    TVORaBoleto b;
    teste::configurarBB(b);
    TVORaTitulo& t = b.CriarTituloNaLista();
    // The const view picks the overloads that only read. The non-const Sacado(), UsoBanco() and
    // QrCode() create the rare part when they are called, so reading through t would spoil the
    // temRaros check below.
    const TVORaTitulo& lido = t;
    EXPECT_TRUE(lido.Sacado().NomeSacado.isEmpty());
    EXPECT_EQ(lido.Sacado().Pessoa, pFisica);
    EXPECT_TRUE(lido.ListaDadosNFe().empty());
    EXPECT_TRUE(lido.QrCode().emv.isEmpty());
    EXPECT_EQ(lido.ValorMaxPagamento(), Currency());
    EXPECT_FALSE(t.temRaros()) << "reading makes nothing";

    t.Sacado().NomeSacado = QStringLiteral("Maria");
    t.CriarNFeNaLista().NumNFe = QStringLiteral("55");
    t.UsoBanco() = QStringLiteral("X");
    EXPECT_TRUE(t.temRaros());
    EXPECT_EQ(lido.Sacado().NomeSacado, QStringLiteral("Maria"));
    EXPECT_EQ(lido.ListaDadosNFe().size(), 1u);
    EXPECT_EQ(lido.UsoBanco(), QStringLiteral("X"));
    // Adding a title here also shows that the list does not move the earlier ones: lido still
    // refers to the first title and is read again further down.
    EXPECT_TRUE(std::as_const(b.CriarTituloNaLista()).Sacado().NomeSacado.isEmpty()) << "another title's payer is its own";
    // Titles without a rare part have these blank values to show, so a write that landed in them
    // would appear in every such title. The writes through t must have gone to a part of its own.
    EXPECT_TRUE(TVORaTituloRaros::vazios().Sacado.NomeSacado.isEmpty());

    // A copy has its own part: changing one leaves the other.
    TVORaTitulo copia = t;
    EXPECT_EQ(std::as_const(copia).Sacado().NomeSacado, QStringLiteral("Maria"));
    EXPECT_EQ(std::as_const(copia).ListaDadosNFe().size(), 1u);
    copia.Sacado().NomeSacado = QStringLiteral("Ana");
    EXPECT_EQ(lido.Sacado().NomeSacado, QStringLiteral("Maria"));
    // Assigning from a title with no rare part has to drop the one copia already had, or the payer
    // Ana would stay behind. The assignment after it then builds the part anew.
    copia = b.ListadeBoletos[1];
    EXPECT_FALSE(copia.temRaros());
    copia = t;
    EXPECT_EQ(std::as_const(copia).Sacado().NomeSacado, QStringLiteral("Maria"));
}

// The payer a return gives stays in the title until the part is used; whichever way the part is
// then reached (a read, a write of the payer or of another of its values, a copy), the payer is
// the one the return gave, and a title that already had its part takes the payer into it.
TEST(ModeloBoleto, PagadorDoRetornoGuardadoNaParteQuandoUsada)
{
    TVORaBoleto b;
    teste::configurarBB(b);
    // Reads through as_const, so that a check does not go through the non-const accessor, which is
    // one of the paths under test.
    const auto lido = [&b](int i) -> const TVORaSacado& { return std::as_const(b.ListadeBoletos[i]).Sacado(); };
    // Titles 0 to 3 each take a different path to the waiting payer: a read, a write to the payer,
    // a write to the QR code and a copy. Title 4 is left alone, so Clear also meets a payer that
    // nobody used.
    for (int i = 0; i < 5; ++i)
        b.CriarTituloNaLista().setSacadoDoRetorno(QStringLiteral("Pagador %1").arg(i), QStringLiteral("1234567890%1").arg(i), pJuridica);
    // A payer still waiting already counts as a rare part, although nothing has been read or
    // written yet.
    EXPECT_TRUE(b.ListadeBoletos[0].temRaros());
    EXPECT_EQ(lido(0).NomeSacado, QStringLiteral("Pagador 0"));
    EXPECT_EQ(lido(0).CNPJCPF, QStringLiteral("12345678900"));
    EXPECT_EQ(lido(0).Pessoa, pJuridica);
    b.ListadeBoletos[1].Sacado().Logradouro = QStringLiteral("Rua A");
    EXPECT_EQ(lido(1).NomeSacado, QStringLiteral("Pagador 1"));
    EXPECT_EQ(lido(1).Logradouro, QStringLiteral("Rua A"));
    // Writing the QR code creates the whole part, and the waiting payer must move into it at that
    // moment, or it would be lost.
    b.ListadeBoletos[2].QrCode().url = QStringLiteral("u");
    EXPECT_EQ(lido(2).CNPJCPF, QStringLiteral("12345678902"));
    EXPECT_EQ(std::as_const(b.ListadeBoletos[2]).QrCode().url, QStringLiteral("u"));
    TVORaTitulo copia = b.ListadeBoletos[3];
    EXPECT_EQ(std::as_const(copia).Sacado().NomeSacado, QStringLiteral("Pagador 3"));
    EXPECT_EQ(lido(3).NomeSacado, QStringLiteral("Pagador 3")) << "the copy's read leaves the original's";

    // Only the name: the kind and the CNPJ/CPF stay a new title's; over a part already made, the
    // payer goes into it and the part's other values stay.
    TVORaTitulo& t = b.CriarTituloNaLista();
    t.UsoBanco() = QStringLiteral("X");
    t.setSacadoDoRetorno(QStringLiteral("Só o nome"));
    EXPECT_EQ(lido(5).NomeSacado, QStringLiteral("Só o nome"));
    EXPECT_EQ(lido(5).Pessoa, pFisica);
    // The document was not given, so it stays a null string, which QString tells apart from one
    // that is merely empty.
    EXPECT_TRUE(lido(5).CNPJCPF.isNull());
    EXPECT_EQ(std::as_const(t).UsoBanco(), QStringLiteral("X"));
    b.ListadeBoletos.Clear();
    EXPECT_TRUE(std::as_const(b.CriarTituloNaLista()).Sacado().NomeSacado.isEmpty());
    EXPECT_EQ(std::as_const(copia).Sacado().NomeSacado, QStringLiteral("Pagador 3"));
}

// A list's titles make their payers in the list's own room: a title copied or moved out keeps
// its payer after the list is emptied and its room used again, and a payer made after Clear starts
// blank, never with an earlier title's texts.
TEST(ModeloBoleto, PagadoresDaListaNaMemoriaDaLista)
{
    TVORaBoleto b;
    teste::configurarBB(b);
    for (int i = 1; i <= 40; ++i)
        b.CriarTituloNaLista().Sacado().NomeSacado = QStringLiteral("Pagador %1").arg(i);
    // Names count from 1 and indexes from 0, so index 3 holds Pagador 4, index 7 Pagador 8 and
    // index 9 Pagador 10. These three leave the list by copy, move construction and move
    // assignment.
    TVORaTitulo copia = b.ListadeBoletos[3];
    TVORaTitulo movido = std::move(b.ListadeBoletos[7]);
    TVORaTitulo atribuido(&b);
    atribuido = std::move(b.ListadeBoletos[9]);
    b.ListadeBoletos[11] = b.ListadeBoletos[12];
    // The source is changed after the assignment between two list titles. If both shared one
    // payer, index 11 would now read Mudado instead of Pagador 13.
    b.ListadeBoletos[12].Sacado().NomeSacado = QStringLiteral("Mudado");
    EXPECT_EQ(std::as_const(b.ListadeBoletos[11]).Sacado().NomeSacado, QStringLiteral("Pagador 13"));
    b.ListadeBoletos.Clear();
    // Sixty titles after forty fill the room used before and go past it. A title outside the list
    // that still pointed into that room would then read one of the new names.
    for (int i = 1; i <= 60; ++i) {
        TVORaTitulo& t = b.CriarTituloNaLista();
        EXPECT_TRUE(t.Sacado().NomeSacado.isEmpty()) << i;
        EXPECT_TRUE(t.Sacado().SacadoAvalista.NomeAvalista.isEmpty()) << i;
        t.Sacado().NomeSacado = QStringLiteral("Novo %1").arg(i);
        t.Sacado().SacadoAvalista.NomeAvalista = QStringLiteral("Avalista %1").arg(i);
    }
    // Checked after the refill and not straight after Clear, when the old texts could still be
    // lying in memory and hide a dangling reference.
    EXPECT_EQ(std::as_const(copia).Sacado().NomeSacado, QStringLiteral("Pagador 4"));
    EXPECT_EQ(std::as_const(movido).Sacado().NomeSacado, QStringLiteral("Pagador 8"));
    EXPECT_EQ(std::as_const(atribuido).Sacado().NomeSacado, QStringLiteral("Pagador 10"));
    for (int i = 0; i < 60; ++i)
        EXPECT_EQ(std::as_const(b.ListadeBoletos[i]).Sacado().NomeSacado, QStringLiteral("Novo %1").arg(i + 1));
    // The titles still in the list make their parts in its room again after a move into them.
    b.ListadeBoletos[0] = std::move(movido);
    EXPECT_EQ(std::as_const(b.ListadeBoletos[0]).Sacado().NomeSacado, QStringLiteral("Pagador 8"));
    b.ListadeBoletos.Clear();
    EXPECT_TRUE(std::as_const(b.CriarTituloNaLista()).Sacado().NomeSacado.isEmpty());
}

TEST(ModeloBoleto, ListaLimpaFazTitulosNovosNaMesmaMemoria)
{
    TVORaBoleto b;
    teste::configurarBB(b);
    // These pointers are only compared after Clear, never dereferenced, since the titles they
    // pointed to are gone by then.
    std::vector<const TVORaTitulo*> antes;
    for (int i = 1; i <= 40; ++i) {
        TVORaTitulo& t = teste::novoTitulo(b, i);
        // Gives the old title a message, so that a reused place that kept its former contents
        // would show up in the checks on novo.
        t.Mensagem << QStringLiteral("m");
        antes.push_back(&t);
    }
    b.ListadeBoletos.Clear();
    EXPECT_EQ(b.ListadeBoletos.Count(), 0);
    const TVORaTitulo& novo = b.CriarTituloNaLista();
    EXPECT_NE(std::find(antes.begin(), antes.end(), &novo), antes.end()) << "a kept block is used again";
    EXPECT_TRUE(novo.SeuNumero.isEmpty());
    EXPECT_TRUE(novo.NossoNumero().isEmpty());
    EXPECT_TRUE(novo.Mensagem.isEmpty());
    EXPECT_FALSE(novo.temRaros());
    EXPECT_EQ(novo.EspecieDoc, QStringLiteral("DM"));

    // More titles than the kept block holds, asked for at once or one by one.
    b.ListadeBoletos.Clear();
    // Room for 100 is asked for at once and 150 titles are made, so the last fifty go beyond the
    // reservation. Text and index are then checked for each one, across the join between blocks.
    b.ListadeBoletos.Reservar(100);
    for (int i = 1; i <= 150; ++i)
        teste::novoTitulo(b, i);
    ASSERT_EQ(b.ListadeBoletos.Count(), 150);
    for (int i = 0; i < 150; ++i) {
        EXPECT_EQ(b.ListadeBoletos[i].SeuNumero, QStringLiteral("REC%1").arg(i + 1));
        EXPECT_EQ(b.ListadeBoletos[i].indice(), i);
    }
}

TEST(ModeloBoleto, NossoNumeroCarteiraContaENormalizacao)
{
    TVORaBoleto b;
    teste::configurarBB(b, QStringLiteral("1234"));
    TVORaTitulo& t = b.CriarTituloNaLista();
    t.setCarteira(QStringLiteral("9"));
    // A single digit is filled to two, but a lone 0 stays as it is. The account below follows the
    // same exception for 0.
    EXPECT_EQ(t.Carteira(), QStringLiteral("09"));
    t.setCarteira(QStringLiteral("0"));
    EXPECT_EQ(t.Carteira(), QStringLiteral("0"));
    t.setCarteira(QStringLiteral("18"));
    t.setNossoNumero(QStringLiteral("12-3"));
    // The dash is dropped and the remaining 123 is filled to the seven positions that the bank
    // allows with this payee. Eight digits do not fit and are refused.
    EXPECT_EQ(t.NossoNumero(), QStringLiteral("0000123"));
    EXPECT_EQ(mensagemDe([&] { t.setNossoNumero(QStringLiteral("12345678")); }),
              QStringLiteral("Tamanho Máximo do Nosso Número é: 7"));
    EXPECT_EQ(t.NossoNumero(), QStringLiteral("0000123")) << "a refused value keeps the old one";

    b.Cedente.setConta(QStringLiteral("123"));
    EXPECT_EQ(b.Cedente.Conta(), QStringLiteral("000000000123"));
    b.Cedente.setConta(QStringLiteral("0"));
    EXPECT_EQ(b.Cedente.Conta(), QStringLiteral("0"));
    b.Cedente.setConta(QStringLiteral("12-3"));
    // An account that is not purely digits is kept as typed, neither stripped nor filled. This
    // differs from our number, where the dash is removed.
    EXPECT_EQ(b.Cedente.Conta(), QStringLiteral("12-3"));
    b.Cedente.setAgencia(QStringLiteral("12"));
    EXPECT_EQ(b.Cedente.Agencia(), QStringLiteral("0012"));

    t.setValorDocumento(Currency::fromRaw(1234565)); // 123,4565 rounds to 123,46 (ABNT)
    EXPECT_EQ(t.ValorDocumento(), Currency::fromRaw(1234600));
}

TEST(ModeloBoleto, CodigosDeMoraEGeracaoSaoDoBanco)
{
    TVORaBoleto b;
    teste::configurarBB(b);
    TVORaTitulo& t = b.CriarTituloNaLista();
    // configurarBB has already chosen the bank, and that choice decides which codes pass: 3 is
    // accepted and 5 refused. With another bank these expectations need not hold.
    t.setCodigoMora(QStringLiteral("3"));
    EXPECT_EQ(t.CodigoMora(), QStringLiteral("3"));
    EXPECT_EQ(mensagemDe([&] { t.setCodigoMora(QStringLiteral("5")); }),
              QStringLiteral("Código de Mora/Juros informado não é permitido para este banco!"));
    EXPECT_EQ(mensagemDe([&] { t.setCodigoGeracao(QStringLiteral("X")); }), QStringLiteral("Código de Geração Inválido!"));
}

TEST(ModeloBoleto, CedenteValidaEFormataODocumento)
{
    TVORaBoleto b;
    // A new payee is a company (pJuridica), so fourteen digits are expected and the mask is put
    // in. The number ending in 7 has a wrong check digit: it is refused and the earlier document
    // stays.
    b.Cedente.setCNPJCPF(QStringLiteral("06157250000116"));
    EXPECT_EQ(b.Cedente.CNPJCPF(), QStringLiteral("06.157.250/0001-16"));
    EXPECT_NE(mensagemDe([&] { b.Cedente.setCNPJCPF(QStringLiteral("06157250000117")); }), QStringLiteral("<sem erro>"));
    EXPECT_EQ(b.Cedente.CNPJCPF(), QStringLiteral("06.157.250/0001-16"));
    // The kind is changed before the number is set, since eleven digits are to be taken and masked
    // as a CPF.
    b.Cedente.TipoInscricao = pFisica;
    b.Cedente.setCNPJCPF(QStringLiteral("90483926086"));
    EXPECT_EQ(b.Cedente.CNPJCPF(), QStringLiteral("904.839.260-86"));
    // Text with no digit in it clears the document and is not treated as an invalid one.
    b.Cedente.setCNPJCPF(QStringLiteral("--"));
    EXPECT_TRUE(b.Cedente.CNPJCPF().isEmpty());
}

TEST(ModeloBoleto, ProtestoEmDiasUteisECorridos)
{
    TVORaBoleto b;
    teste::configurarBB(b);
    TVORaTitulo& t = b.CriarTituloNaLista();
    t.setVencimento(QDate(2024, 6, 3)); // Monday
    t.setTipoDiasProtesto(diUteis);
    t.setDataProtesto(QDate(2024, 6, 8)); // Saturday: moved to Monday the 10th
    EXPECT_EQ(t.DataProtesto(), QDate(2024, 6, 10));
    // The working days after Monday the 3rd are the 4th, 5th, 6th, 7th and 10th, so the answer is
    // 5 although seven calendar days pass.
    EXPECT_EQ(t.DiasDeProtesto(), 5);

    TVORaTitulo& u = b.CriarTituloNaLista();
    u.setVencimento(QDate(2024, 6, 3));
    u.setDiasDeProtesto(5);
    // This title keeps the default calendar days: 3 + 5 gives Saturday the 8th, and the date is
    // not moved to a working day.
    EXPECT_EQ(u.DataProtesto(), QDate(2024, 6, 8));
    u.setVencimento(QDate(2024, 6, 4));
    EXPECT_EQ(u.DiasDeProtesto(), 4) << "the date stays, the days follow the new due date";

    TVORaTitulo& n = b.CriarTituloNaLista();
    n.setVencimento(QDate(2024, 6, 3));
    n.setTipoDiasNegativacao(diUteis);
    n.setDiasDeNegativacao(3);
    // Counted from Monday the 3rd, three working days end on Thursday the 6th.
    EXPECT_EQ(n.DataNegativacao(), QDate(2024, 6, 6));
}

TEST(ModeloBoleto, DadosObrigatoriosNaOrdem)
{
    struct FC : TVORaBoletoFCClass {
        int chamadas = 0;
        int indiceVisto = -2;
        void Imprimir() override
        {
            ++chamadas;
            indiceVisto = IndiceImprimirIndividual;
        }
        void Imprimir(QIODevice&) override { }
        // Throws so that the test can see whether the index is put back when printing ends by an
        // exception.
        void GerarPDF() override { throw Erro(QStringLiteral("falha do PDF")); }
        void GerarPDF(QIODevice&) override { }
        int html = 0, jpg = 0;
        void GerarHTML() override { ++html; }
        void GerarJPG() override { ++jpg; }
    } fc;
    TVORaBoleto b;
    EXPECT_EQ(mensagemDe([&] { b.Imprimir(); }), QStringLiteral("Nenhum componente \"VORaBoletoFC\" associado"));
    EXPECT_EQ(mensagemDe([&] { b.GerarHTML(); }), QStringLiteral("Nenhum componente \"VORaBoletoFC\" associado"));
    // b only points at fc. fc is declared before b and so is destroyed after it, which keeps the
    // pointer valid for the whole life of b.
    b.VORaBoletoFC = &fc;
    // Without a bank the HTML and picture outputs still run their data checks, not the bank check.
    EXPECT_EQ(mensagemDe([&] { b.GerarJPG(); }), QStringLiteral("Nome do cedente não informado"));
    EXPECT_EQ(fc.jpg, 0);
    EXPECT_EQ(mensagemDe([&] { b.Imprimir(); }), QStringLiteral("Banco não definido, impossivel listar boleto"));
    b.Banco().setTipoCobranca(cobBancoDoBrasil);
    struct Caso {
        std::function<void(TVORaCedente&)> preencher;
        const char* mensagem;
    };
    // The rows build on each other: each fills one more field of the same payee and expects the
    // complaint about the next gap. This fixes the order of the checks as name, account, account
    // digit, agency and agency digit, so the rows cannot be reordered.
    const Caso casos[] = {
        {[](TVORaCedente&) {}, "Nome do cedente não informado"},
        {[](TVORaCedente& c) { c.Nome = QStringLiteral("X"); }, "Conta não informada"},
        {[](TVORaCedente& c) { c.setConta(QStringLiteral("1")); }, "Dígito da conta não informado"},
        {[](TVORaCedente& c) { c.ContaDigito = QStringLiteral("1"); }, "Agência não informada"},
        {[](TVORaCedente& c) { c.setAgencia(QStringLiteral("1")); }, "Dígito da agência não informado"},
    };
    for (const Caso& caso : casos) {
        caso.preencher(b.Cedente);
        EXPECT_EQ(mensagemDe([&] { b.Imprimir(); }), QString::fromUtf8(caso.mensagem));
    }
    b.Cedente.AgenciaDigito = QStringLiteral("1");
    b.Imprimir(3);
    EXPECT_EQ(fc.chamadas, 1);
    EXPECT_EQ(fc.indiceVisto, 3);
    EXPECT_EQ(fc.IndiceImprimirIndividual, -1) << "the index is put back";
    // A value other than the idle -1 shows that the previous index is restored and not simply
    // reset.
    fc.IndiceImprimirIndividual = 7;
    EXPECT_EQ(mensagemDe([&] { b.GerarPDF(2); }), QStringLiteral("falha do PDF"));
    EXPECT_EQ(fc.IndiceImprimirIndividual, 7) << "also when the print fails";
    b.GerarHTML();
    b.GerarJPG();
    EXPECT_EQ(fc.html, 1);
    EXPECT_EQ(fc.jpg, 1);

    // The bank's own variant: with the API kind the digits are not required.
    b.Cedente.AgenciaDigito.clear();
    b.Banco().setTipoCobranca(cobBancoDoBrasilAPI);
    EXPECT_NO_THROW(b.ChecarDadosObrigatorios());

    // An installment above the total is refused only for a booklet layout.
    TVORaTitulo& t = b.CriarTituloNaLista();
    t.setTotalParcelas(2);
    EXPECT_NO_THROW(t.setParcela(3));
    // Returns to a valid installment before the booklet layout is set. The title learns of that
    // layout through b and its printer, so the same call with 3 that passed above is now refused.
    t.setParcela(1);
    fc.LayOut = TVORaBoletoFCClass::lCarne;
    EXPECT_EQ(mensagemDe([&] { t.setParcela(3); }),
              QStringLiteral("Numero da Parcela Atual deve ser menor que o Total de Parcelas do Carnê"));
}

TEST(FabricaDeBancos, CadaTipoTemSuaClasse)
{
    TVORaBoleto b;
    // One b passes through the kinds in turn, so each step also replaces the bank left by the step
    // before.
    for (int i = 0; i < kQtdTiposCobranca; ++i) {
        const auto tipo = static_cast<TVORaTipoCobranca>(i);
        b.Banco().setTipoCobranca(tipo);
        EXPECT_EQ(b.Banco().TipoCobranca(), tipo);
        EXPECT_FALSE(NomeClasseBanco(tipo).isEmpty());
        if (tipo != cobNenhum) {
            EXPECT_GT(b.Banco().Numero(), 0) << NomeTipoCobranca(i).toStdString();
            // The name has to lead back to the same number. The bank number could not serve for
            // this, since several kinds share one: four of the rows below have number 1.
            EXPECT_EQ(TipoCobrancaPorNome(NomeTipoCobranca(i)), i);
        }
    }
    struct Caso {
        TVORaTipoCobranca tipo;
        const char* classe;
        int numero;
    };
    const Caso casos[] = {
        {cobNenhum, "TVORaBancoClass", 0},
        {cobBancoDoBrasil, "TVORaBancoBrasil", 1},
        {cobBancoDoBrasilAPI, "TVORaBancoBrasil", 1},
        {cobBancoDoBrasilWS, "TVORaBancoBrasil", 1},
        {cobBradesco, "TVORaBancoBradesco", 237},
        {cobBancoob, "TVORaBancoob", 756},
        {cobSantander, "TVORaBancoSantander", 33},
        {cobPenseBankAPI, "TVORaBancoPenseBank", 1},
        {cobBancoFibra, "TVORaBancoFibra", 224},
    };
    for (const Caso& c : casos) {
        b.Banco().setTipoCobranca(c.tipo);
        EXPECT_EQ(NomeClasseBanco(c.tipo), QLatin1StringView(c.classe));
        EXPECT_EQ(b.Banco().Numero(), c.numero) << c.classe;
    }
    b.Banco().setTipoCobranca(cobBancoDoBrasilAPI);
    // NomeClasseBanco gives only a text. The cast shows that the object really held is of that
    // class, here for the API kind, which shares it with the plain one.
    EXPECT_NE(dynamic_cast<TVORaBancoBrasil*>(&b.Banco().BancoClass()), nullptr);
}

// Each bank's class as the factory makes it for its kind: the class, its number, digit and name.
template <class Classe>
bool daClasse(TVORaBancoClass& k)
{
    return dynamic_cast<Classe*>(&k) != nullptr;
}

TEST(FabricaDeBancos, ClasseNumeroDigitoENomeDeCadaBanco)
{
    struct Caso {
        TVORaTipoCobranca tipo;
        const char* classe;
        bool (*eDaClasse)(TVORaBancoClass&);
        int numero;
        int digito;
        const char* nome;
    };
    const Caso casos[] = {
        {cobBancoDaAmazonia, "TVORaBancoAmazonia", &daClasse<TVORaBancoAmazonia>, 3, 5, "Banco da Amazônia"},
        {cobBRB, "TVORaBancoBRB", &daClasse<TVORaBancoBRB>, 70, 1, "BRB"},
        {cobBancoCECRED, "TVORaBancoCecred", &daClasse<TVORaBancoCecred>, 85, 1, "Banco Cecred"},
        {cobCrediSIS, "TVORaBancoCredisis", &daClasse<TVORaBancoCredisis>, 97, 3, "CrediSIS"},
        {cobHSBC, "TVORaBancoHSBC", &daClasse<TVORaBancoHSBC>, 399, 9, "HSBC"},
        {cobItau, "TVORaBancoItau", &daClasse<TVORaBancoItau>, 341, 7, "BANCO ITAU SA"},
        {cobBancoMercantil, "TVORaBancoMercantil", &daClasse<TVORaBancoMercantil>, 389, 1, "Banco Mercantil"},
        {cobBancoDoNordeste, "TVORaBancoNordeste", &daClasse<TVORaBancoNordeste>, 4, 3, "Banco do Nordeste"},
        {cobSantander, "TVORaBancoSantander", &daClasse<TVORaBancoSantander>, 33, 7, "BANCO SANTANDER"},
    };
    for (const Caso& c : casos) {
        // A fresh component for each row, so that nothing set for one bank can carry over to the
        // next.
        TVORaBoleto b;
        b.Banco().setTipoCobranca(c.tipo);
        TVORaBancoClass& k = b.Banco().BancoClass();
        EXPECT_EQ(NomeClasseBanco(c.tipo), QLatin1StringView(c.classe));
        EXPECT_TRUE(c.eDaClasse(k)) << c.classe;
        EXPECT_EQ(k.Numero, c.numero) << c.classe;
        EXPECT_EQ(k.Digito, c.digito) << c.classe;
        // The names have accents and are read as UTF-8. A Latin-1 view, good enough for the plain
        // class names, would garble Amazônia.
        EXPECT_EQ(k.Nome, QString::fromUtf8(c.nome)) << c.classe;
    }
}

// The kinds are stored by number and by name in the collection settings: the list of the banks
// they are made from may only grow at its end.
TEST(FabricaDeBancos, TiposGuardadosMantemNumeroENome)
{
    // The position in this list is the stored number: cobSantander is 2 because it stands third. A
    // kind put in the middle would shift all those after it and make saved settings point to other
    // banks.
    const char* const guardados[] = {
        "cobNenhum",
        "cobBancoDoBrasil",
        "cobSantander",
        "cobCaixaEconomica",
        "cobCaixaSicob",
        "cobBradesco",
        "cobItau",
        "cobBancoMercantil",
        "cobSicred",
        "cobBancoob",
        "cobBanrisul",
        "cobBanestes",
        "cobHSBC",
        "cobBancoDoNordeste",
        "cobBRB",
        "cobBicBanco",
        "cobBradescoSICOOB",
        "cobBancoSafra",
        "cobSafraBradesco",
        "cobBancoCECRED",
        "cobBancoDaAmazonia",
        "cobBancoDoBrasilSICOOB",
        "cobUniprime",
        "cobUnicredRS",
        "cobBanese",
        "cobCrediSIS",
        "cobUnicredES",
        "cobBancoCresolSCRS",
        "cobCitiBank",
        "cobBancoABCBrasil",
        "cobDaycoval",
        "cobUniprimeNortePR",
        "cobBancoPine",
        "cobBancoPineBradesco",
        "cobUnicredSC",
        "cobBancoAlfa",
        "cobBancoDoBrasilAPI",
        "cobBancoDoBrasilWS",
        "cobBancoCresol",
        "cobMoneyPlus",
        "cobBancoC6",
        "cobBancoRendimento",
        "cobBancoInter",
        "cobBancoSofisaSantander",
        "cobBS2",
        "cobPenseBankAPI",
        "cobBTGPactual",
        "cobBancoOriginal",
        "cobBancoVotorantim",
        "cobBancoPefisa",
        "cobBancoFibra",
    };
    // Runs over this list and not up to kQtdTiposCobranca, so a kind added at the end does not
    // fail the test.
    for (int i = 0; i < static_cast<int>(std::size(guardados)); ++i) {
        EXPECT_EQ(NomeTipoCobranca(i), QLatin1StringView(guardados[i])) << i;
        EXPECT_EQ(TipoCobrancaPorNome(QLatin1StringView(guardados[i])), i) << guardados[i];
    }
    EXPECT_EQ(static_cast<int>(cobBancoFibra), 50);
    // The first number past the end gives an empty name.
    EXPECT_EQ(NomeTipoCobranca(kQtdTiposCobranca), QString());
}

// Every kind of collection has a bank class of its own; only "no bank" falls to the engine's
// base, which refuses slips and files with a message instead of writing something no bank takes.
TEST(FabricaDeBancos, CadaTipoTemSuaClasseESemBancoNadaEGerado)
{
    for (int k = cobBancoDoBrasil; k < kQtdTiposCobranca; ++k) {
        const auto tipo = static_cast<TVORaTipoCobranca>(k);
        EXPECT_NE(NomeClasseBanco(tipo), QStringLiteral("TVORaBancoClass")) << "tipo " << k;
    }
    TVORaBoleto b;
    b.Banco().setTipoCobranca(cobNenhum);
    // The payee is filled in completely so that the refusals below come from having no bank and
    // not from a gap in the payee's data.
    b.Cedente.Nome = QStringLiteral("X");
    b.Cedente.setConta(QStringLiteral("1"));
    b.Cedente.ContaDigito = b.Cedente.AgenciaDigito = QStringLiteral("1");
    b.Cedente.setAgencia(QStringLiteral("1"));
    TVORaTitulo& t = b.CriarTituloNaLista();
    const QString semBanco = mensagemDe([&] { b.Banco().MontarCodigoBarras(t); });
    EXPECT_NE(semBanco, QStringLiteral("<sem erro>"));
    for (const auto layout : {c240, c400}) {
        b.LayoutRemessa = layout;
        QBuffer buf;
        buf.open(QIODevice::WriteOnly);
        EXPECT_NE(mensagemDe([&] { b.GerarRemessaStream(1, buf); }), QStringLiteral("<sem erro>"));
        // The refusal has to come before the first byte is written, so that no partial file is
        // left behind.
        EXPECT_TRUE(buf.data().isEmpty());
    }
}

TEST(FabricaDeBancos, TrocaDeBancoMantemOuRenovaOsValores)
{
    TVORaBoleto b;
    b.Banco().setTipoCobranca(cobBancoDoBrasil);
    // The place of payment follows the bank as long as nobody has set it. Once set by hand it
    // survives a change of bank, without its trailing spaces.
    EXPECT_EQ(b.Banco().LocalPagamento(), QStringLiteral("Pagar preferencialmente nas agencias do Banco do Brasil"));
    b.Banco().setTipoCobranca(cobBradesco);
    EXPECT_EQ(b.Banco().LocalPagamento(), QStringLiteral("Pagar preferencialmente nas agencias do BRADESCO"));
    b.Banco().setLocalPagamento(QStringLiteral("Pagável em qualquer banco   "));
    b.Banco().setTipoCobranca(cobBancoDoBrasil);
    EXPECT_EQ(b.Banco().LocalPagamento(), QStringLiteral("Pagável em qualquer banco"));

    b.Banco().setLayoutVersaoArquivo(84);
    b.Banco().setTipoCobranca(cobBancoDoBrasil);
    EXPECT_EQ(b.Banco().LayoutVersaoArquivo(), 84) << "the same kind keeps the instance";
    // The WS kind uses the same class as the plain one, yet a new object is built, so the 84 set
    // by hand is gone.
    b.Banco().setTipoCobranca(cobBancoDoBrasilWS);
    EXPECT_EQ(b.Banco().LayoutVersaoArquivo(), 0) << "another kind builds a new class";
}

TEST(FabricaDeBancos, TipoDeCobrancaPeloNumeroDoBanco)
{
    // Several numbers may lead to one kind, as 8, 33 and 353 do. The way back is not exact either:
    // number 1 gives the plain kind, not the API or WS one that share it.
    const std::pair<int, TVORaTipoCobranca> casos[] = {
        {1, cobBancoDoBrasil},
        {8, cobSantander},
        {33, cobSantander},
        {353, cobSantander},
        {237, cobBradesco},
        {756, cobBancoob},
        {748, cobSicred},
        {104, cobCaixaEconomica},
    };
    for (const auto& [numero, tipo] : casos)
        EXPECT_EQ(TVORaBoleto::GetTipoCobranca(numero), tipo) << numero;
    // For 643 the number alone does not settle the kind, and the wallet decides: 9 gives
    // cobBancoPineBradesco, 1 gives cobBancoPine, and a wallet such as X is refused.
    EXPECT_EQ(TVORaBoleto::GetTipoCobranca(643, QStringLiteral("9")), cobBancoPineBradesco);
    EXPECT_EQ(TVORaBoleto::GetTipoCobranca(643, QStringLiteral("1")), cobBancoPine);
    EXPECT_EQ(mensagemDe([] { TVORaBoleto::GetTipoCobranca(2); }),
              QStringLiteral("Erro ao configurar o tipo de cobrança.\r\nNúmero do Banco inválido: 2"));
    // A return file names no wallet: Pine's reader serves both of its kinds.
    EXPECT_EQ(TVORaBoleto::GetTipoCobranca(643, QString()), cobBancoPine);
    EXPECT_NE(mensagemDe([] { TVORaBoleto::GetTipoCobranca(643, QStringLiteral("X")); }), QStringLiteral("<sem erro>"));
}

TEST(MensagensPadroes, UmaLinhaPorCondicao)
{
    TVORaBoleto b;
    teste::configurarBB(b);
    TVORaTitulo& t = b.CriarTituloNaLista();
    t.setVencimento(QDate(2024, 6, 10));
    t.setValorDocumento(Currency::fromInt(200));
    t.TipoDesconto = tdPercentualAteDataInformada;
    // With a percentage type this is 10 per cent and not an amount: 10% of 200,00 gives the 20,00
    // of the message. The fine works the same way, 2% giving 4,00.
    t.ValorDesconto = Currency::fromInt(10);
    t.DataDesconto = QDate(2024, 6, 5);
    t.ValorDesconto2 = Currency::fromInt(5);
    t.TipoDesconto2 = tdCancelamentoDesconto;
    // Raw values count ten-thousandths, so 5000 is 0,50.
    t.ValorMoraJuros = Currency::fromRaw(5000);
    t.DataMoraJuros = QDate(2024, 6, 10);
    t.PercentualMulta = 2;
    // The message states days and not the date: from 10 June to 10 July are 30.
    t.DataLimitePagto = QDate(2024, 7, 10);
    t.setDiasDeProtesto(5);
    QStringList linhas;
    // The lines come in a fixed order whatever the order of the assignments above: protest, first
    // discount, second discount, interest, fine and payment limit.
    b.AdicionarMensagensPadroes(t, linhas);
    const QStringList esperado = {
        QStringLiteral("Protestar em 5 dias corridos após o vencimento"),
        QStringLiteral("Conceder desconto de R$ 20,00 para pagamento até 05/06/2024"),
        QString(), // a cancelled discount still takes its line
        QStringLiteral("Cobrar juros de R$ 0,50 por dia de atraso para pagamento após o vencimento."),
        QStringLiteral("Cobrar multa de R$4,00 para pagamento após o vencimento."),
        QStringLiteral("Não Receber após 30 dias"),
    };
    EXPECT_EQ(linhas, esperado);

    // The switch turns the whole set off, even for a title that has every one of these conditions.
    b.ImprimirMensagemPadrao = false;
    QStringList nenhuma;
    b.AdicionarMensagensPadroes(t, nenhuma);
    EXPECT_TRUE(nenhuma.isEmpty());
}

TEST(ModeloBoleto, OcorrenciasDeRemessaPorExtenso)
{
    const auto lista = TVORaBoleto::GetOcorrenciasRemessa();
    // Stops the test when the size differs, because the fixed indexes below would otherwise read
    // past the end.
    ASSERT_EQ(lista.size(), 77u);
    EXPECT_EQ(lista[0].second, QStringLiteral("Remessa Registrar"));
    EXPECT_EQ(lista[3].second, QStringLiteral("Remessa Conceder Abatimento"));
    EXPECT_EQ(lista[47].first, 47);
    EXPECT_EQ(lista[47].second, QStringLiteral("Remessa Negativacao Serasa"));
    // An entry with no text keeps its place, so the numbers of those after it do not shift.
    EXPECT_TRUE(lista[48].second.isEmpty());
}
