#include "finance/banks/bancocitibank.h"
#include "finance/banks/registro.h"
#include "finance/banks/util.h"
#include "testsupport/juizes.h"
#include "apoio.h"

using namespace quorel;
using namespace quorel::bancos;
using teste::mensagemDe;

namespace {

TVORaCedente& configurarCiti(TVORaBoleto& b)
{
    b.LayoutRemessa = c240;
    TVORaCedente& c = teste::configurarCedente(b, cobCitiBank, "00012", "", "0123456789", "3");
    c.CodigoCedente = QStringLiteral("CITI123");
    c.Modalidade = QStringLiteral("1");
    return c;
}

TVORaTitulo& titulo(TVORaBoleto& b, int n) { return teste::novoTitulo(b, n, QStringLiteral("100")); }

// Weights 2 to 9 from the right; 11 less the remainder, 0 for remainders 0 and 1.
QString digitoCiti(const QString& numero)
{
    int soma = 0;
    for (qsizetype i = 0; i < numero.size(); ++i)
        soma += numero.at(numero.size() - 1 - i).digitValue() * (2 + i % 8);
    const int resto = soma % 11;
    return QString::number(resto < 2 ? 0 : 11 - resto);
}

} // namespace

TEST(Citibank, NossoNumeroCamposECodigoDeBarras)
{
    TVORaBoleto b;
    configurarCiti(b);
    TVORaTitulo& t = titulo(b, 1234);
    EXPECT_EQ(t.NossoNumero(), u"00000001234");
    const QString d = b.Banco().CalcularDigitoVerificador(t);
    EXPECT_EQ(d, digitoCiti(t.NossoNumero()));
    EXPECT_EQ(b.Banco().MontarCampoNossoNumero(t), u"00000001234-" + d);
    EXPECT_EQ(b.Banco().MontarCampoCodigoCedente(t), u"00012/0123456789-3");
    b.Cedente.AgenciaDigito = QStringLiteral("7");
    EXPECT_EQ(b.Banco().MontarCampoCodigoCedente(t), u"00012-7/0123456789-3");

    t.setVencimento(QDate(2024, 6, 10));
    const QString cb = b.Banco().MontarCodigoBarras(t);
    ASSERT_EQ(cb.size(), 44);
    EXPECT_EQ(cb.left(4), u"7459");
    // "3", wallet, the last nine of the account with its digit as ten digits, our number and its digit.
    EXPECT_EQ(cb.mid(19), u"3"
                          u"100"
                          u"234567893"
                          u"00000001234"
                  + d);
    // An account typed shorter, zero-filled by the payee's twelve places or not, is the same
    // number: the bank's ten digits 0305080446 give 305080446.
    for (const auto& [conta, digito] : {std::pair {"30508044", "6"}, std::pair {"305080446", ""},
                                        std::pair {"0305080446", ""}, std::pair {"000030508044", "6"}}) {
        b.Cedente.setConta(QLatin1StringView(conta).toString());
        b.Cedente.ContaDigito = QLatin1StringView(digito).toString();
        EXPECT_EQ(b.Banco().MontarCodigoBarras(t).mid(23, 9), u"305080446") << conta;
    }
    b.Cedente.setConta(QStringLiteral("0123456789"));
    b.Cedente.ContaDigito = QStringLiteral("3");

    // Both agency and account check digits are optional.
    b.Cedente.ContaDigito.clear();
    b.Cedente.AgenciaDigito.clear();
    EXPECT_EQ(mensagemDe([&] { b.ChecarDadosObrigatorios(); }), u"<sem erro>");
    // An account longer than the bank's ten digits is named, never cut to another account.
    b.Cedente.setConta(QStringLiteral("12345678901"));
    EXPECT_EQ(mensagemDe([&] { b.Banco().MontarCodigoBarras(t); }),
              u"CITIBANK: a conta com dígito do beneficiário \"12345678901\" não cabe nas 10 posições do campo.");

    if (!teste::nodeCom("@mrmgomes/boleto-utils"))
        QUOREL_JUIZ_AUSENTE() << "node ou o validador de boletos ausentes";
    b.Cedente.setConta(QStringLiteral("0123456789"));
    b.Cedente.ContaDigito = QStringLiteral("3");
    QStringList codigos;
    for (int n : {1, 99999999}) {
        t.setNossoNumero(QString::number(n));
        t.setValorDocumento(Currency::fromRaw(n * 100));
        const QString codigo = b.Banco().MontarCodigoBarras(t);
        codigos << codigo << b.Banco().MontarLinhaDigitavel(codigo, &t);
    }
    teste::conferirPeloValidador(codigos);
}

TEST(Citibank, Remessa240)
{
    TVORaBoleto b;
    configurarCiti(b);
    TVORaTitulo& t1 = titulo(b, 1);
    t1.EspecieDoc = QStringLiteral("dmi");
    t1.Sacado().SacadoAvalista.CNPJCPF = QStringLiteral("90483926086");
    t1.Sacado().SacadoAvalista.TipoPessoa = pFisica;
    t1.Sacado().SacadoAvalista.NomeAvalista = QStringLiteral("Maria");
    TVORaTitulo& t2 = titulo(b, 2);
    t2.EspecieDoc = QStringLiteral("NP");
    t2.ValorDesconto = Currency::fromInt(3);
    t2.DataDesconto = QDate(2024, 6, 1);
    t2.setDataProtesto(t2.Vencimento().addDays(4));
    titulo(b, 3).Sacado().Numero.clear();
    const QStringList l = teste::linhasDaRemessa(b, 240, 5);
    teste::conferirReferencia(l, "citibank240.rem");
    ASSERT_EQ(l.size(), 10);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(l[2 + i].mid(8, 5).toInt(), i + 1);
        EXPECT_EQ(l[2 + i].at(13), i % 2 == 0 ? u'P' : u'Q');
    }
    EXPECT_EQ(l[8].mid(17, 12), u"000008000003");
    EXPECT_EQ(l[9].mid(23, 6), u"000010");
    EXPECT_EQ(l[2].mid(37, 12), t1.NossoNumero() + b.Banco().CalcularDigitoVerificador(t1));
    EXPECT_EQ(l[2].mid(106, 2), u"03");
    EXPECT_EQ(l[2].mid(142, 8), u"00000000");
    EXPECT_EQ(l[3].mid(153, 16), u"1"
                                 u"904839260860000");
    EXPECT_EQ(l[5].mid(153, 16), u"0"
                                 u"000000000000000");
    EXPECT_EQ(l[4].mid(106, 2), u"99");
    // Any discount is dated with the due date; the protest counts the days after it.
    EXPECT_EQ(l[4].mid(142, 8), t2.Vencimento().toString(QStringLiteral("ddMMyyyy")));
    EXPECT_EQ(l[4].mid(220, 3), u"104");
    EXPECT_EQ(l[7].mid(73, 40).trimmed(), u"Rua das Flores");
    EXPECT_EQ(l[3].mid(73, 40).trimmed(), u"Rua das Flores, 100");

    // A second file by the same object totals its own titles only.
    b.ListadeBoletos.Clear();
    TVORaTitulo& s = titulo(b, 9);
    const QStringList segunda = teste::linhasDaRemessa(b, 240, 6);
    EXPECT_EQ(segunda[4].mid(29, 17).toLongLong(), s.ValorDocumento().raw() / 100);
}

// Values and formats without a layout stop before anything is written.
TEST(Citibank, RecusasDeRemessa)
{
    struct Caso {
        TVORaLayoutRemessa layout;
        std::function<void(TVORaCedente&)> preparar;
        const char* mensagem;
    };
    const Caso casos[] = {
        {c400, [](TVORaCedente&) {}, "CNAB 400 não implementado para o banco CITIBANK (745)."},
        {c240, [](TVORaCedente& c) { c.TipoInscricao = pOutras; },
         "CITIBANK: o layout do banco não tem código para o tipo de inscrição do beneficiário \"pOutras\"; a remessa não foi gerada."},
        {c240, [](TVORaCedente& c) { c.ResponEmissao = tbBancoPreEmite; },
         "CITIBANK: o layout do banco não tem código para o emissor do boleto \"tbBancoPreEmite\"; a remessa não foi gerada."},
        {c240, [](TVORaCedente& c) { c.ResponEmissao = tbBancoReemite; },
         "CITIBANK: o layout do banco não tem código para o emissor do boleto \"tbBancoReemite\"; a remessa não foi gerada."},
    };
    for (const Caso& c : casos) {
        TVORaBoleto b;
        c.preparar(configurarCiti(b));
        b.LayoutRemessa = c.layout;
        titulo(b, 1);
        QBuffer buf;
        buf.open(QIODevice::WriteOnly);
        EXPECT_EQ(mensagemDe([&] { b.GerarRemessaStream(1, buf); }), QString::fromUtf8(c.mensagem));
        EXPECT_TRUE(buf.data().isEmpty());
    }
}

// Citibank names no return codes: whatever a return says is never an entry confirmed or a
// registration, so nothing is settled on a code nobody knows.
TEST(Citibank, CodigoDeRetornoDesconhecido)
{
    TVORaBoleto b;
    configurarCiti(b);
    for (int codigo : {0, 2, 6, 99})
        EXPECT_EQ(b.Banco().CodOcorrenciaToTipo(codigo), toRetornoOutrasOcorrencias) << codigo;
}

// The remittance cut by the independent generic CNAB 240 tables: what Citibank leaves blank by
// its layout aside, every field keeps its picture and each title's fields stand where the bank
// reads them.
TEST(Citibank, Remessa240ConfereComTabelasGenericas)
{
    if (!teste::nodeCom("@banco-br/cnab_yaml") || !teste::nodeCom("js-yaml"))
        QUOREL_JUIZ_AUSENTE() << "node ou as tabelas de leiaute independentes ausentes";
    TVORaBoleto b;
    configurarCiti(b);
    titulo(b, 1);
    titulo(b, 2);
    const QStringList l = teste::linhasDaRemessa(b, 240, 5);
    // Blanks the layout writes where the generic tables expect digits.
    const QStringList brancosDoLeiaute = {
        QStringLiteral("codigo_convenio"),
        QStringLiteral("agencia_dv"),
        QStringLiteral("codigo_cedente_dv"),
        QStringLiteral("agencia_mais_cedente_dv"),
        QStringLiteral("forma_lancamento"),
        QStringLiteral("nosso_numero"),
        QStringLiteral("identificacao_distribuicao"),
        QStringLiteral("agencia_cobradora_dv"),
        QStringLiteral("prazo_baixa"),
    };
    const auto c = teste::campos(
        l, [](const QString& linha) -> QString {
            switch (linha.at(7).unicode()) {
            case u'0': return QStringLiteral("cnab240/generic/header_arquivo");
            case u'1': return QStringLiteral("cnab240/generic/header_lote");
            case u'5': return QStringLiteral("cnab240/generic/trailer_lote");
            case u'9': return QStringLiteral("cnab240/generic/trailer_arquivo");
            default: break;
            }
            return QStringLiteral("cnab240/generic/remessa/detalhe_segmento_") + linha.at(13).toLower();
        },
        brancosDoLeiaute);
    using teste::campo;
    EXPECT_EQ(campo(c[0], "codigo_banco"), u"745");
    EXPECT_EQ(campo(c[0], "numero_sequencial_arquivo").toInt(), 5);
    for (int i = 0; i < 2; ++i) {
        const TVORaTitulo& t = b.ListadeBoletos[i];
        const QJsonObject& p = c[static_cast<std::size_t>(2 + 2 * i)];
        EXPECT_EQ(campo(p, "numero_sequencial_lote").toInt(), 2 * i + 1);
        EXPECT_EQ(campo(p, "vencimento"), t.Vencimento().toString(QStringLiteral("ddMMyyyy")));
        EXPECT_EQ(campo(p, "valor_titulo").toLongLong(), t.ValorDocumento().raw() / 100);
        const QJsonObject& q = c[static_cast<std::size_t>(3 + 2 * i)];
        EXPECT_EQ(campo(q, "cep"), u"80010000");
        EXPECT_EQ(campo(q, "estado"), u"PR");
    }
    EXPECT_EQ(campo(c[7], "qtde_registros").toInt(), 8);
}

// Citibank's returns go through the engine's generic CNAB 240 reader with the class's widths: the
// bank's answer to our remittance (segments T and U at that reader's positions) gives back the
// same titles, and its occurrence codes are never read as an entry confirmed.
TEST(Citibank, Retorno240DaRemessaVoltaAosMesmosTitulos)
{
    TVORaBoleto b;
    configurarCiti(b);
    for (int n = 1; n <= 3; ++n)
        titulo(b, n * 11);
    const QStringList rem = teste::linhasDaRemessa(b, 240, 5);
    const LayoutRegistro& p = TVORaBancoCitiBank::LayoutSegmentoP();
    QStringList ret {rem[0], rem[1]};
    ret[0].replace(142, 1, QStringLiteral("2")); // the bank's header says return
    int seq = 0;
    const auto numero = [&seq] { return QStringLiteral("%1").arg(++seq, 5, 10, QLatin1Char('0')); };
    for (const QString& l : rem) {
        if (l.mid(7, 1) != u"3" || l.mid(13, 1) != u"P")
            continue;
        ret << teste::linhaCom(240, {{1, QStringLiteral("74500013") + numero() + QStringLiteral("T ")}, {16, QStringLiteral("02")}, {39, QStringLiteral("100")}, {46, p.ler(l, "NossoNumero").toString().left(11)}, {58, QStringLiteral("1")}, {59, p.ler(l, "NumeroDocumento").toString()}, {74, p.ler(l, "Vencimento").toString()}, {82, p.ler(l, "Valor").toString()}, {106, p.ler(l, "NumeroDocumento2").toString()}, {199, QStringLiteral("000000000000350")}});
        ret << teste::linhaCom(240, {{1, QStringLiteral("74500013") + numero() + QStringLiteral("U ")}, {16, QStringLiteral("02")}, {78, p.ler(l, "Valor").toString()}, {138, QStringLiteral("2505202427052024")}});
    }
    ret << rem[rem.size() - 2] << rem.last();
    const std::vector<teste::Enviado> enviados = teste::enviadosDe(b);
    ASSERT_EQ(teste::lerRetorno(b, teste::arquivoDe(ret)), u"<sem erro>");
    ASSERT_NO_FATAL_FAILURE(teste::conferirDevolvidos(b, enviados, true));
    for (int i = 0; i < b.ListadeBoletos.Count(); ++i) {
        const TVORaTitulo& t = b.ListadeBoletos[i];
        const teste::Enviado& e = enviados[static_cast<std::size_t>(i)];
        EXPECT_EQ(t.Carteira(), u"100");
        EXPECT_EQ(t.NumeroDocumento.trimmed(), e.documento);
        EXPECT_EQ(t.SeuNumero.trimmed(), e.documento);
        EXPECT_EQ(t.ValorDespesaCobranca, Currency::fromRaw(35000));
        EXPECT_EQ(t.DataCredito, QDate(2024, 5, 27));
        EXPECT_EQ(t.OcorrenciaOriginal.Tipo, toRetornoOutrasOcorrencias) << "code 02 is no entry confirmed here";
    }
    EXPECT_EQ(b.NumeroArquivo, 5);
}
