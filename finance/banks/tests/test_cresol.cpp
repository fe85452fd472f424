/*
 * Tests the two Cresol billing variants, one sent under bank number 237 and one under 133, through
 * the generic title component that hosts them. Most tests fill a component with titles, generate a
 * remittance in memory and check it by column, some also against a reference file and independent
 * layout tables read through node. The return tests close the loop: a return file is derived from
 * the remittance just generated, read back into the same component, and the titles must come out
 * with the numbers and values they were sent with. Refused input must raise a given message and,
 * when generating, leave the output buffer empty.
 */
#include "finance/banks/bancocresol.h"
#include "finance/banks/registro.h"
#include "finance/banks/util.h"
#include "testsupport/juizes.h"
#include "apoio.h"

using namespace quorel;
using namespace quorel::bancos;
using teste::brancos;
using teste::em;
using teste::mensagemDe;

namespace {

// Gives the tests one common account, agency 1234-5 and account 1234567-8, which the expected
// columns below rely on. The result refers to the assignor held inside the component, so a later
// change through it affects the next file generated.
TVORaCedente& configurarCresol(TVORaBoleto& b, TVORaTipoCobranca tipo, TVORaLayoutRemessa layout = c400)
{
    TVORaCedente& c = teste::configurarCedente(b, tipo, "1234", "5", "1234567", "8");
    c.Convenio = QStringLiteral("4455667");
    b.LayoutRemessa = layout;
    return c;
}

// Wallet 09 is more than a label here: it enters the check digit and the barcode, so changing it
// would invalidate the expected values in the tests.
TVORaTitulo& titulo(TVORaBoleto& b, int n) { return teste::novoTitulo(b, n, QStringLiteral("09")); }

// Overwrites text in place from a column counted from 1, as bank layouts count. Direct indexing
// with at() counts from 0, so at(13) in the tests below is column 14.
void gravar(QString& linha, int inicio, const QString& v) { teste::gravarEm(linha, inicio, v); }

// Yields the error text as a string, or "<sem erro>" when reading succeeds, so success and refusal
// are checked with the same comparison.
QString lerArquivo(TVORaBoleto& b, const QStringList& linhas) { return teste::lerRetorno(b, teste::arquivoDe(linhas)); }

} // namespace

TEST(Cresol, FabricaDigitoCodigoDeBarrasECampos)
{
    // Both variants share the digit, the barcode body and the length limit; they differ in class
    // name, bank number and whether the printed number carries the wallet.
    for (const auto& [tipo, nome, numero] : {std::tuple {cobBancoCresolSCRS, "TVORaBancoCresolSCRS", 237},
                                             std::tuple {cobBancoCresol, "TVORaBancoCresol", 133}}) {
        TVORaBoleto b;
        configurarCresol(b, tipo);
        EXPECT_EQ(NomeClasseBanco(tipo), QLatin1StringView(nome));
        EXPECT_EQ(b.Banco().Numero(), numero);
        TVORaTitulo& t = titulo(b, 1);
        struct Caso {
            const char* nosso;
            const char* digito;
        };
        // The digits follow modulus 11 over wallet plus eleven-digit number, with weights 2 to 7
        // from the right. The 9 of the wallet gives 9 x 7 = 63. Number 1 adds 2: 65 leaves 10, and
        // 11 - 10 = 1. Number 2 adds 4: 67 leaves 1, the result is 10, written P. Number 7 gives
        // 77, which leaves 0 and the digit 0. Number 3 gives 69, which leaves 3 and the digit 8.
        for (const Caso& c : {Caso {"1", "1"}, Caso {"2", "P"}, Caso {"7", "0"}, Caso {"3", "8"}}) {
            t.setNossoNumero(QLatin1StringView(c.nosso).toString());
            EXPECT_EQ(b.Banco().CalcularDigitoVerificador(t), QLatin1StringView(c.digito)) << c.nosso;
        }
        t.setNossoNumero(QStringLiteral("2"));
        EXPECT_EQ(b.Banco().MontarCampoNossoNumero(t), numero == 237 ? u"09/00000000002-P" : u"00000000002-P");
        // Agency as a whole number in four digits, the account's last seven.
        b.Cedente.setAgencia(QStringLiteral("12345"));
        // Nine digits are longer than the barcode allows for. The printed code keeps them whole,
        // while the barcode drops the leading two and carries 3456789.
        b.Cedente.setConta(QStringLiteral("123456789"));
        EXPECT_EQ(b.Banco().MontarCampoCodigoCedente(t), u"1234-5/123456789-8");
        const QString cb = b.Banco().MontarCodigoBarras(t);
        EXPECT_EQ(cb.left(4), QStringLiteral("%1").arg(numero) + u'9');
        // The free field starts after 19 characters and is 25 long: agency 4, wallet 2, our number
        // 11, account 7 and a closing zero. Together they make the 44 digits of a barcode.
        EXPECT_EQ(cb.mid(19), u"1234"
                              u"09"
                              u"00000000002"
                              u"3456789"
                              u"0");
        // An agency typed with its digit is not a whole number, so it becomes 0000 instead of
        // 0123. The short account shows the opposite case to the one above: 123 is filled with
        // zeros on the left to seven digits.
        b.Cedente.setAgencia(QStringLiteral("0123-4"));
        b.Cedente.setConta(QStringLiteral("123"));
        EXPECT_EQ(b.Banco().MontarCampoCodigoCedente(t).left(4), u"0000");
        EXPECT_EQ(b.Banco().MontarCodigoBarras(t).mid(19), u"0000"
                                                           u"09"
                                                           u"00000000002"
                                                           u"0000123"
                                                           u"0");
        // Twelve digits are refused by the setter itself, before any code is built from them.
        EXPECT_EQ(mensagemDe([&] { t.setNossoNumero(QStringLiteral("123456789012")); }),
                  QStringLiteral("Tamanho Máximo do Nosso Número é: 11"));
    }
    for (const TVORaTipoCobranca tipo : {cobBancoCresolSCRS, cobBancoCresol}) {
        TVORaBoleto b;
        configurarCresol(b, tipo);
        // Spreads the eight numbers from 13 to 104, so the codes are checked over varied digits
        // and not just for the four cases above.
        for (int n = 1; n <= 8; ++n)
            titulo(b, n * 13);
        teste::validarCodigosDosTitulos(b, QStringLiteral("%1").arg(b.Banco().Numero(), 3, 10, QLatin1Char('0')));
    }
}

TEST(Cresol, TabelasDeOcorrenciasEMotivos)
{
    TVORaBoleto b;
    configurarCresol(b, cobBancoCresolSCRS);
    teste::conferirOcorrencias(b, "cresol", "Cresol.TabelasDeOcorrenciasEMotivos");
    // An unknown code is never shown as an entry confirmed.
    EXPECT_EQ(b.Banco().CodOcorrenciaToTipo(99), toRetornoOutrasOcorrencias);
    EXPECT_NE(b.Banco().TipoOcorrenciaToDescricao(toRetornoOutrasOcorrencias), u"02-Entrada Confirmada");
    EXPECT_EQ(b.Banco().TipoOcorrenciaToCodRemessa(toRemessaAlterarValorTitulo), u"20");
    // The two directions are not inverses. Changing the title's value is sent as 20, yet reading
    // 20 as a remittance code gives a registration, so a code cannot be converted back and forth
    // without loss.
    EXPECT_EQ(b.Banco().CodOcorrenciaToTipoRemessa(20), toRemessaRegistrar);
    EXPECT_EQ(b.Banco().CodOcorrenciaToTipoRemessa(68), toRemessaAcertarRateioCredito);
    EXPECT_EQ(b.Banco().TipoOcorrenciaToCodRemessa(toRemessaSustarProtesto), u"01");

    struct Motivo {
        TVORaTipoOcorrencia tipo;
        const char* codigo;
        const char* texto;
    };
    TVORaBancoClass& k = b.Banco().BancoClass();
    // The same reason code means different things under different occurrences, so the lookup needs
    // both. A lone digit is completed to two, 7 becoming 07, but a lone letter such as A stays as
    // it is. Unknown codes still return a text that begins with the code, and its wording depends
    // on the occurrence: XY gives "Outros Motivos" under a refused registration, S2 "Motivos não
    // identificados" under a rejected negative listing.
    for (const Motivo& m : {Motivo {toRetornoRegistroRecusado, "A5", "A5-Registro Rejeitado - Título já Liquidado"},
                            Motivo {toRetornoRegistroRecusado, "7", "07-Agência/Conta/DV Inválido"},
                            Motivo {toRetornoRegistroRecusado, "07", "07-Agência/Conta/DV Inválido"},
                            Motivo {toRetornoRegistroRecusado, "XY", "XY - Outros Motivos"},
                            Motivo {toRetornoTituloEmSer, "3", "03 - Motivos não identificados"},
                            Motivo {toRetornoLiquidado, "08", "08-Em Cartório"},
                            Motivo {toRetornoRecebimentoInstrucaoProtestar, "A", "A-Aceito"},
                            Motivo {toRetornoEntradaNegativacaoRejeitada, "S1",
                                    "S1 – Rejeitado pela empresa de negativação parceira."},
                            Motivo {toRetornoEntradaNegativacaoRejeitada, "S2", "S2 - Motivos não identificados"}})
        EXPECT_EQ(k.CodMotivoRejeicaoToDescricao(m.tipo, QLatin1StringView(m.codigo).toString()), QString::fromUtf8(m.texto))
            << m.codigo;
}

TEST(CresolSCRS, Remessa400ConfereComAsTabelasDoBanco237)
{
    TVORaBoleto b;
    TVORaCedente& c = configurarCresol(b, cobBancoCresolSCRS);
    c.Nome = QStringLiteral("ACME");
    TVORaTitulo& t1 = titulo(b, 1);
    // Three message lines force an extra record for this title. The second title has a single line
    // and gets none, which is why the file below has five lines and not six.
    t1.Mensagem = {QStringLiteral("Primeira"), QStringLiteral("Segunda"), QStringLiteral("Terceira")};
    t1.MultaValorFixo = true;
    t1.PercentualMulta = 5;
    t1.setValorDocumento(Currency::fromInt(200));
    t1.DataDesconto = QDate(1999, 12, 31);
    TVORaTitulo& t2 = titulo(b, 2);
    t2.Mensagem = {QStringLiteral("Só uma")};
    t2.OcorrenciaOriginal.Tipo = toRemessaCancelarInstrucaoProtestoBaixa;
    t2.Sacado().CEP = QStringLiteral("80010-000");
    const QStringList l = teste::linhasDaRemessa(b, 400, 7);
    // The order is header, first title, its message record, second title, trailer. The indexes
    // below depend on it: the second title is at 3, not at 2.
    ASSERT_EQ(l.size(), 5);
    EXPECT_EQ(em(l[0], 27, 20), u"00000000000004455667");
    EXPECT_EQ(em(l[0], 47, 30), brancos(26) + u"ACME");
    EXPECT_EQ(em(l[0], 77, 18), u"237BRADESCO       ");
    EXPECT_EQ(em(l[0], 111, 7), u"0000007");
    // The leading 2 marks a percentage and 0250 is 2.50. The layout carries a rate, so the fixed
    // amount is converted: 5 / 200 = 2.5 %.
    EXPECT_EQ(em(l[1], 66, 5), u"20250") << "a fixed fine of 5.00 on 200.00 is 2.5 %";
    // The discount date of 31 December 1999 set above does not reach the file; the six columns
    // stay zero.
    EXPECT_EQ(em(l[1], 174, 6), u"000000");
    EXPECT_TRUE(l[2].startsWith(u"2SEGUNDA")) << "lines two and on of the message";
    EXPECT_EQ(em(l[2], 82, 8), u"TERCEIRA");
    // Message lines take 80 columns apiece, from 2 and from 82. The 160 blanks are the two places
    // left unused.
    EXPECT_EQ(em(l[2], 162, 160), brancos(160));
    // The message record repeats the keys of the title it belongs to: 16 columns identifying the
    // account and 12 with our number and its digit, copied from the detail line before it.
    EXPECT_EQ(em(l[2], 367, 28), em(l[1], 22, 16) + em(l[1], 71, 12));
    EXPECT_EQ(em(l[3], 395, 6), u"000004");
    EXPECT_EQ(em(l[4], 395, 6), u"000005");
    EXPECT_EQ(em(l[3], 109, 2), u"10");
    teste::conferirReferencia(l, "cresol_scrs400.rem");

    struct Especie {
        const char* especie;
        const char* codigo;
    };
    // The leading blank in " DM" must not prevent a match, and OU is written as 99.
    for (const Especie& e : {Especie {"BDP", "BD"}, Especie {"OU", "99"}, Especie {" DM", "02"}, Especie {"DAM", "28"}})
        EXPECT_EQ(TVORaBancoCresolSCRS::EspecieCnab400(QLatin1StringView(e.especie).toString()), QLatin1StringView(e.codigo));

    // Emitted by the bank without a number: eleven zeros and the digit 0.
    c.ResponEmissao = tbBancoEmite;
    t1.setNossoNumero(QStringLiteral("0"));
    EXPECT_EQ(em(teste::linhasDaRemessa(b, 400, 7)[1], 71, 12), u"000000000000");
    c.ResponEmissao = tbCliEmite;
    // The number has to be put back, because the lines in l were generated with 1 and are compared
    // with this title again further down.
    t1.setNossoNumero(QStringLiteral("1"));

    // An account digit of two characters would shift every later column: refused by name.
    c.ContaDigito = QStringLiteral("12");
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    EXPECT_TRUE(mensagemDe([&] { b.GerarRemessaStream(1, buf); }).contains(u"\"DigitoConta\""));
    EXPECT_EQ(buf.size(), 0);
    // With the valid digit restored, the next refusal can come from the layout alone. The buffer
    // is still empty, so it can be reused for that check.
    c.ContaDigito = QStringLiteral("8");

    // No CNAB 240 remittance of its own.
    b.LayoutRemessa = c240;
    EXPECT_EQ(mensagemDe([&] { b.GerarRemessaStream(1, buf); }), u"CNAB 240 não implementado para esse Banco!");
    EXPECT_EQ(buf.size(), 0);
    b.LayoutRemessa = c400;

    if (!teste::nodeCom("@banco-br/cnab_yaml") || !teste::nodeCom("js-yaml"))
        QUOREL_JUIZ_AUSENTE() << "node ou as tabelas de leiaute independentes ausentes";
    // Chooses the layout by the first character of the line. Message records, type 2, get an empty
    // name because no table is assigned to them here.
    const auto campos = teste::campos(l, [](const QString& linha) {
        switch (linha.at(0).unicode()) {
        case u'0': return QStringLiteral("cnab400/237/remessa/header_arquivo");
        case u'1': return QStringLiteral("cnab400/237/remessa/detalhe");
        case u'9': return QStringLiteral("cnab400/237/remessa/trailer_arquivo");
        default: return QString();
        }
    },
                                      {QStringLiteral("dados_conta_pagador"), QStringLiteral("zeros02"), QStringLiteral("digito_nosso_numero"), QStringLiteral("desconto_por_dia"), QStringLiteral("emissao_para_debito"), QStringLiteral("codigo_banco"), QStringLiteral("agencia_cobradora"), QStringLiteral("instrucao1"), QStringLiteral("instrucao2")});
    EXPECT_EQ(teste::campo(campos[0], "codigo_banco"), u"237");
    EXPECT_EQ(teste::campo(campos[0], "sequencial_remessa"), u"0000007");
    for (const int i : {1, 3}) {
        const QJsonObject& d = campos[static_cast<std::size_t>(i)];
        const TVORaTitulo& t = b.ListadeBoletos[i == 1 ? 0 : 1];
        EXPECT_EQ(teste::campo(d, "numero_carteira"), u"009");
        EXPECT_EQ(teste::campo(d, "agencia"), u"01234");
        EXPECT_EQ(teste::campo(d, "conta") + teste::campo(d, "conta_dv"), u"12345678");
        EXPECT_EQ(teste::campo(d, "nosso_numero"), t.NossoNumero());
        // The raw amount has four decimals and the file has two, hence the division by 100: 200.00
        // is 2000000 raw and 20000 in the file.
        EXPECT_EQ(teste::campo(d, "valor_titulo").toLongLong(), t.ValorDocumento().raw() / 100);
        EXPECT_EQ(teste::campo(d, "cep"), u"80010000");
        EXPECT_EQ(teste::campo(d, "numero_sequencial").toInt(), i + 1);
    }
}

TEST(CresolSCRS, Retorno400IdaEVolta)
{
    TVORaBoleto b;
    configurarCresol(b, cobBancoCresolSCRS);
    for (int n = 1; n <= 3; ++n)
        titulo(b, n);
    const QStringList rem = teste::linhasDaRemessa(b, 400, 1);
    // Copies what was sent before the return is read, because reading it rewrites the titles in
    // this same component.
    std::vector<std::tuple<QString, QString, Currency>> enviados;
    for (int i = 0; i < b.ListadeBoletos.Count(); ++i) {
        const TVORaTitulo& t = b.ListadeBoletos[i];
        enviados.emplace_back(t.NossoNumero(), t.SeuNumero, t.ValorDocumento());
    }

    // Builds a return in which the titles are paid, occurrence 06, with the reasons 00 and 08. The
    // next lines turn the second title into a 19 and the third into a 03, so three ways of taking
    // reasons are covered in one file.
    QStringList ret = teste::retorno400De(rem, QStringLiteral("237"), b.Cedente.Convenio, QStringLiteral("06"), QStringLiteral("0008"));
    gravar(ret[2], 109, QStringLiteral("19"));
    gravar(ret[2], 295, QStringLiteral("D"));
    gravar(ret[3], 109, QStringLiteral("03"));
    ASSERT_EQ(lerArquivo(b, ret), u"<sem erro>");
    ASSERT_EQ(b.ListadeBoletos.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        const TVORaTitulo& t = b.ListadeBoletos[i];
        const auto& [nosso, seu, valor] = enviados[static_cast<std::size_t>(i)];
        EXPECT_EQ(t.NossoNumero(), nosso);
        EXPECT_EQ(t.SeuNumero.trimmed(), seu);
        EXPECT_EQ(t.ValorDocumento(), valor);
        EXPECT_EQ(t.ValorRecebido, valor);
        EXPECT_EQ(t.Carteira(), u"09");
        EXPECT_EQ(t.DataCredito, QDate(2024, 6, 17));
    }
    // The text 0008 is cut into pairs, and 00 is kept as a reason of its own. Under 06 it reads as
    // a normal settlement, under 03 as "Sem Motivo".
    EXPECT_EQ(b.ListadeBoletos[0].MotivoRejeicaoComando, (QStringList {QStringLiteral("00"), QStringLiteral("08")}));
    EXPECT_EQ(b.ListadeBoletos[0].DescricaoMotivoRejeicaoComando,
              (QStringList {QStringLiteral("00-Ocorrência aceita, liquidação normal"), QStringLiteral("08-Em Cartório")}));
    // For occurrence 19 the reason is the single letter in column 295, and the pairs 00 and 08 are
    // not taken.
    EXPECT_EQ(b.ListadeBoletos[1].MotivoRejeicaoComando, QStringList {QStringLiteral("D")});
    EXPECT_EQ(b.ListadeBoletos[1].DescricaoMotivoRejeicaoComando, QStringList {QStringLiteral("D - Desprezado")});
    EXPECT_EQ(b.ListadeBoletos[2].MotivoRejeicaoComando.first(), u"00");
    EXPECT_EQ(b.ListadeBoletos[2].DescricaoMotivoRejeicaoComando.first(), u"Sem Motivo");
    EXPECT_EQ(b.NumeroArquivo, 42);

    // The correspondent's number passes the engine's check but not the layout's, which takes 237 only.
    b.NomeArqRetorno = QStringLiteral("RET01.RET");
    // Every damaged file starts from a fresh copy of ret, so one fault cannot hide behind another.
    // The file name set above opens the message directly, with no space after it.
    QStringList de133 = ret;
    gravar(de133[0], 77, QStringLiteral("133"));
    EXPECT_EQ(lerArquivo(b, de133), u"RET01.RETnão é um arquivo de retorno do Bradesco");
    QStringList outraEmpresa = ret;
    gravar(outraEmpresa[0], 27, padEsquerda(QStringLiteral("1"), 20));
    EXPECT_EQ(lerArquivo(b, outraEmpresa), u"Código da Empresa do arquivo inválido");
    // Only a header and a trailer: the list is emptied.
    EXPECT_EQ(lerArquivo(b, {ret.first(), ret.last()}), u"<sem erro>");
    EXPECT_EQ(b.ListadeBoletos.Count(), 0);
}

TEST(Cresol, Remessa240NumeraSegmentosEConfereComTabelas)
{
    TVORaBoleto b;
    configurarCresol(b, cobBancoCresol, c240);
    // The three titles cover different branches: protest after five days, a CNPJ marked as a
    // natural person, and a fine with monthly interest.
    TVORaTitulo& t1 = titulo(b, 1);
    t1.setNossoNumero(QStringLiteral("2"));
    t1.setDiasDeProtesto(5);
    t1.Sacado().CEP = QStringLiteral("12345-678");
    TVORaTitulo& t2 = titulo(b, 2);
    t2.setCarteira(QStringLiteral("01"));
    t2.Sacado().CNPJCPF = QStringLiteral("06.157.250/0001-16");
    t2.Sacado().Pessoa = pFisica;
    TVORaTitulo& t3 = titulo(b, 3);
    t3.PercentualMulta = 2;
    t3.ValorMoraJuros = Currency::fromInt(1);
    t3.CodigoMoraJuros = cjTaxaMensal;

    const QStringList l = teste::linhasDaRemessa(b, 240, 2);
    // Two headers, seven segments and two trailers make eleven lines. The third title is the one
    // with a fine, so it alone has an R segment after its P and Q.
    ASSERT_EQ(l.size(), 11);
    const QString segmentos = QStringLiteral("PQPQPQR");
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(l[2 + i].at(13), segmentos.at(i));
        // The sequence runs on through the batch and does not restart with a new title.
        EXPECT_EQ(em(l[2 + i], 9, 5).toInt(), i + 1);
    }
    // The batch trailer counts its own header and trailer, 7 + 2 = 9, while the file trailer
    // counts the whole file, 11 lines.
    EXPECT_EQ(em(l[9], 18, 6).toInt(), 9);
    EXPECT_EQ(em(l[10], 24, 6).toInt(), 11);
    const LayoutRegistro& p = TVORaBancoCresol::LayoutSegmentoP();
    EXPECT_EQ(p.ler(l[2], "NossoNumero"), u"00000000002P");
    EXPECT_EQ(p.ler(l[4], "Carteira"), u"0");
    // Code and days are read together: 1 with 05 asks for protest after five days, 3 with 00 asks
    // for none.
    EXPECT_EQ(p.ler(l[2], "CodigoProtesto").toString() + p.ler(l[2], "DiasProtesto"), u"105");
    EXPECT_EQ(p.ler(l[4], "CodigoProtesto").toString() + p.ler(l[4], "DiasProtesto"), u"300");
    EXPECT_EQ(p.ler(l[6], "CodigoMora"), u"2");
    // The code is also readable on the title after generation, so the refusal case further down
    // must clear it before changing the interest type.
    EXPECT_EQ(t3.CodigoMora(), u"2");
    EXPECT_EQ(TVORaBancoCresol::LayoutSegmentoQ().ler(l[3], "CEP"), u"12345678") << "a CEP as its digits";
    EXPECT_EQ(TVORaBancoCresol::LayoutSegmentoQ().ler(l[5], "TipoInscricao"), u"2");
    // The payer was marked as a natural person after the CNPJ was assigned. The fourteen-digit
    // document wins, in the file and afterwards on the title itself.
    EXPECT_EQ(t2.Sacado().Pessoa, pJuridica);
    const LayoutRegistro& r = TVORaBancoCresol::LayoutSegmentoR();
    // Code 2 is a percentage, the date is the day after the due date, and fifteen digits ending in
    // 200 stand for 2.00 %.
    EXPECT_EQ(r.ler(l[8], "CodigoMulta").toString() + r.ler(l[8], "DataMulta") + r.ler(l[8], "ValorMulta"),
              u"2" + data8(t3.Vencimento().addDays(1)) + u"000000000000200");
    teste::conferirReferencia(l, "cresol240.rem");
    // A second file starts its numbering again.
    const QStringList deNovo = teste::linhasDaRemessa(b, 240, 3);
    EXPECT_EQ(em(deNovo[2], 9, 5), u"00001");
    EXPECT_EQ(em(deNovo[9], 18, 6).toInt(), 9);

    struct Recusa {
        std::function<void()> estragar;
        const char* mensagem;
    };
    // The changes are not undone between cases, so the second runs with the interest of t3 still
    // broken and must nevertheless report the issuing mode. The checks after this loop use the
    // lines generated earlier and just the due dates of the titles, which neither case touches.
    for (const Recusa& rc : {Recusa {[&] { t3.setCodigoMora(QString()); t3.CodigoMoraJuros = cjTaxaDiaria; },
                                     "Informar CodigoMoraJuros (cjValordia/cjTaxaMensal) !"},
                             Recusa {[&] { b.Cedente.ResponEmissao = tbBancoPreEmite; }, "tbBancoPreEmite"}}) {
        rc.estragar();
        QBuffer buf;
        buf.open(QIODevice::WriteOnly);
        EXPECT_TRUE(mensagemDe([&] { b.GerarRemessaStream(1, buf); }).contains(QString::fromUtf8(rc.mensagem)));
        EXPECT_EQ(buf.size(), 0);
    }

    if (!teste::nodeCom("@banco-br/cnab_yaml") || !teste::nodeCom("js-yaml"))
        QUOREL_JUIZ_AUSENTE() << "node ou as tabelas de leiaute independentes ausentes";
    const auto campos = teste::campos(l, [](const QString& linha) -> QString {
        // Column 8 holds the record type, and 3 is a detail. Headers and trailers get no layout;
        // details are matched by their segment letter in lower case.
        if (linha.at(7) != u'3')
            return QString();
        return QStringLiteral("cnab240/generic/remessa/detalhe_segmento_") + linha.at(13).toLower();
    },
                                      {QStringLiteral("agencia_dv"), QStringLiteral("codigo_cedente_dv"), QStringLiteral("agencia_mais_cedente_dv"), QStringLiteral("nosso_numero"), QStringLiteral("agencia_cobradora_dv"), QStringLiteral("codigo_juros_mora"), QStringLiteral("codigo_baixa"), QStringLiteral("prazo_baixa"), QStringLiteral("sacador_numero_inscricao")});
    for (int i = 2; i < 9; ++i) {
        const QJsonObject& c = campos[static_cast<std::size_t>(i)];
        EXPECT_EQ(teste::campo(c, "codigo_banco"), u"133");
        EXPECT_EQ(teste::campo(c, "numero_sequencial_lote").toInt(), i - 1);
        if (l[i].at(13) == u'P') {
            EXPECT_EQ(teste::campo(c, "agencia"), u"01234");
            EXPECT_EQ(teste::campo(c, "codigo_cedente"), u"000001234567");
            EXPECT_EQ(teste::campo(c, "vencimento"), data8(b.ListadeBoletos[(i - 2) / 2].Vencimento()));
        }
    }
}

TEST(Cresol, Retorno240IdaEVolta)
{
    TVORaBoleto b;
    configurarCresol(b, cobBancoCresol, c240);
    for (int n = 1; n <= 2; ++n)
        titulo(b, n);
    const QStringList rem = teste::linhasDaRemessa(b, 240, 1);
    const QStringList nossos {b.ListadeBoletos[0].NossoNumero(), b.ListadeBoletos[1].NossoNumero()};
    // The header is written by hand: bank 133, batch 0000 and record type 0, then the company's
    // CNPJ, then a 2 that marks a return. The batch header is taken over from the remittance.
    QString h = brancos(240);
    gravar(h, 1, QStringLiteral("13300000"));
    gravar(h, 18, QStringLiteral("206157250000116"));
    gravar(h, 143, QStringLiteral("215062024000042"));
    QStringList ret {h, em(rem[1], 1, 240)};
    QString solto = brancos(240);
    gravar(solto, 1, QStringLiteral("1330001300000U 06"));
    ret << solto; // a U segment before any T fills nothing
    int seq = 0;
    for (const QString& l : rem) {
        // Takes the P segments alone, one per title, and builds a T and U pair from each. The
        // length test keeps at(13) within the line.
        if (l.size() < 14 || l.at(13) != u'P')
            continue;
        QString t = brancos(240);
        gravar(t, 1, QStringLiteral("1330001300001T 03"));
        gravar(t, 9, QStringLiteral("%1").arg(++seq, 5, 10, QLatin1Char('0')));
        // Copies the eleven digits without the check digit. Columns 39 and 40 therefore hold the
        // second and third digits of our number, both zero for these small numbers.
        gravar(t, 38, em(l, 46, 11));
        // Document number, due date and value, 15 + 8 + 15 columns, are separate reads from the P
        // segment but sit side by side from column 59 here.
        gravar(t, 59, em(l, 63, 15) + em(l, 78, 8) + em(l, 86, 15));
        // Two reasons, 08 and 00. The expected list has just 08, so here, unlike in the CNAB 400
        // return, the 00 is dropped.
        gravar(t, 214, QStringLiteral("0800  "));
        QString u = brancos(240);
        gravar(u, 1, QStringLiteral("1330001300001U 03"));
        // The title's own value is written as the amount paid, which the check on ValorRecebido
        // below relies on.
        gravar(u, 78, em(l, 86, 15));
        // Two dates in a row, day first: the occurrence on 15 June 2024 and the credit on 17 June
        // 2024.
        gravar(u, 138, QStringLiteral("1506202417062024"));
        ret << t << u;
    }
    ret << QStringLiteral("13300015") + brancos(232) << QStringLiteral("13399999") + brancos(232);
    ASSERT_EQ(lerArquivo(b, ret), u"<sem erro>");
    ASSERT_EQ(b.ListadeBoletos.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        const TVORaTitulo& t = b.ListadeBoletos[i];
        EXPECT_EQ(t.NossoNumero(), nossos[i]);
        EXPECT_EQ(t.OcorrenciaOriginal.Tipo, toRetornoRegistroRecusado);
        // Reasons of a CNAB 240 return are named, from the same table as CNAB 400's.
        EXPECT_EQ(t.MotivoRejeicaoComando, QStringList {QStringLiteral("08")});
        EXPECT_EQ(t.DescricaoMotivoRejeicaoComando, QStringList {QStringLiteral("08-Nosso Número Inválido")});
        EXPECT_EQ(t.DataCredito, QDate(2024, 6, 17));
        EXPECT_EQ(t.Carteira(), u"00") << "039-040, inside the our number, as the bank's layout has it";
    }
    EXPECT_EQ(b.ListadeBoletos[0].ValorRecebido, b.ListadeBoletos[0].ValorDocumento());

    b.NomeArqRetorno = QStringLiteral("RET02.RET");
    QStringList de237 = ret;
    gravar(de237[0], 1, QStringLiteral("237"));
    // Passes the lines straight to the bank class, so the message comes from this layout's own
    // reader.
    EXPECT_EQ(mensagemDe([&] { b.Banco().BancoClass().LerRetorno240(de237); }), u"RET02.RETnão é um arquivo de retorno do Cresol");
    // Switched on only for this last read, which may then replace the assignor. The name comes
    // from column 73; of 043215 in column 53, the first five digits are the agency.
    b.LeCedenteRetorno = true;
    gravar(ret[0], 73, QStringLiteral("OUTRA EMPRESA"));
    gravar(ret[0], 53, QStringLiteral("043215"));
    ASSERT_EQ(lerArquivo(b, ret), u"<sem erro>");
    EXPECT_EQ(b.Cedente.Nome, u"OUTRA EMPRESA");
    EXPECT_EQ(b.Cedente.Agencia(), u"04321");
}
