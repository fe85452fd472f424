#include "fiscal/core/xml/validador.h"

#include "base/errors.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace quorel::fiscal;

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }

struct CasoDocumento {
    TVORaValTipoDocto tipo;
    const char* documento;
    const char* complemento;
    const char* mensagem; // "" = valid
};

void conferir(const CasoDocumento* ini, const CasoDocumento* fim)
{
    for (const CasoDocumento* c = ini; c != fim; ++c)
        EXPECT_EQ(ValidarDocumento(c->tipo, S(c->documento), S(c->complemento)).toStdString(), std::string(c->mensagem))
            << "tipo " << int(c->tipo) << " documento [" << c->documento << "] complemento [" << c->complemento << "]";
}

} // namespace

TEST(Validador, CPF)
{
    const CasoDocumento casos[] = {
        {docCPF, "52998224725", "", ""},
        {docCPF, "529.982.247-25", "", ""},
        {docCPF, "000.000.001-91", "", ""},
        {docCPF, "529 982 247 25", "", "CPF deve ter 11 dígitos. (Apenas números)"},
        {docCPF, "5299822472", "", "CPF deve ter 11 dígitos. (Apenas números)"},
        {docCPF, "529982247251", "", "CPF deve ter 11 dígitos. (Apenas números)"},
        {docCPF, "5299822472A", "", "CPF deve ter 11 dígitos. (Apenas números)"},
        {docCPF, "11111111111", "", "CPF inválido !"},
        {docCPF, "000.000.000-00", "", "CPF inválido !"},
        {docCPF, "99999999999", "", "CPF inválido !"},
        {docCPF, "52998224724", "", "CPF inválido."},
        {docCPF, "52998224715", "", "CPF inválido."},
        {docCPF, "", "", "CPF não pode ser vazio."},
        {docCPF, " ./- ", "", "CPF não pode ser vazio."},
    };
    conferir(std::begin(casos), std::end(casos));
}

TEST(Validador, CNPJeCAEPF)
{
    const CasoDocumento casos[] = {
        {docCNPJ, "11.222.333/0001-81", "", ""},
        {docCNPJ, "11222333000181", "", ""},
        {docCNPJ, "11222333000182", "", "CNPJ inválido."},
        {docCNPJ, "00000000000000", "", "CNPJ inválido."},
        // fourteen equal digits other than zero are judged by their digits alone
        {docCNPJ, "11111111111111", "", "CNPJ inválido."},
        {docCNPJ, "1122233300018", "", "CNPJ deve ter 14 dígitos. (Apenas números)"},
        {docCNPJ, "11AB2333000181", "", "CNPJ deve ter 14 dígitos. (Apenas números)"},
        {docCAEPF, "123.456.789/012-42", "", ""},
        {docCAEPF, "00123456000161", "", ""},
        {docCAEPF, "12345678901243", "", "CAEPF inválido."},
        {docCAEPF, "00000000000000", "", "CAEPF inválido."},
        {docCAEPF, "1234567890124", "", "CAEPF deve ter 14 dígitos. (Apenas números)"},
        {docCAEPF, "", "", "CAEPF não pode ser vazio."},
    };
    conferir(std::begin(casos), std::end(casos));
}

TEST(Validador, UFeCEP)
{
    const CasoDocumento casos[] = {
        {docUF, "SP", "", ""},
        {docUF, "sp", "", ""},
        {docUF, "EX", "", ""},
        {docUF, "TO", "", ""},
        {docUF, "XX", "", "UF inválido: XX"},
        {docUF, "S", "", "UF inválido: S"},
        {docUF, "AC,AL", "", "UF inválido: AC,AL"}, // the list's separator is no state
        {docUF, ",", "", "UF inválido: ,"},
        {docUF, "", "", "UF não pode ser vazio."},

        {docCEP, "01310-100", "SP", ""},
        {docCEP, "01310100", "", ""},
        {docCEP, "01000000", "SP", ""},
        {docCEP, "19999999", "SP", ""},
        {docCEP, "01310100", "RJ", "CEP inválido para RJ !"},
        {docCEP, "01310100", " RJ ", "CEP inválido para RJ !"}, // complement trimmed
        {docCEP, "00999999", "", "CEP inválido !"},
        {docCEP, "00000000", "SP", "CEP inválido para SP !"},
        {docCEP, "01310100", "XY", "UF inválido: XY"},
        {docCEP, "01310100", "sp", "UF inválido: sp"},
        {docCEP, "01310100", "EX", "CEP inválido para EX !"},
        {docCEP, "69301000", "RR", ""},
        {docCEP, "69400000", "AM", ""},
        {docCEP, "69000000", "AM", ""},
        {docCEP, "72800000", "GO", ""},
        {docCEP, "73000000", "DF", ""},
        {docCEP, "73000000", "GO", "CEP inválido para GO !"},
        {docCEP, "68900000", "AP", ""},
        {docCEP, "68899999", "PA", ""},
        {docCEP, "99999999", "RS", ""},
        {docCEP, "88015600", "SC", ""},
        {docCEP, "1310100", "SP", "CEP deve ter 8 dígitos. (Apenas números)"},
        {docCEP, "0131010A", "SP", "CEP deve ter 8 dígitos. (Apenas números)"},
        {docCEP, "", "SP", "CEP não pode ser vazio."},
    };
    conferir(std::begin(casos), std::end(casos));
}

TEST(Validador, PISChequeCartaoSuframa)
{
    const CasoDocumento casos[] = {
        {docPIS, "12045678905", "", ""},
        {docPIS, "120.4567.890-5", "", ""},
        {docPIS, "17000000005", "", ""},
        {docPIS, "12045678906", "", "PIS inválido."},
        {docPIS, "1204567890", "", "PIS deve ter 11 dígitos. (Apenas números)"},

        {docNumCheque, "1234560", "", ""},
        {docNumCheque, "123456-0", "", ""},
        {docNumCheque, "1234561", "", "Número de Cheque inválido."},
        {docNumCheque, "12345X0", "", "Digite apenas os números do Cheque"},
        {docNumCheque, "0", "", ""}, // nothing to weigh: digit 0

        {docCartaoCredito, "4111111111111111", "", ""},
        {docCartaoCredito, "4111111111111112", "", "Numero do Cartão Inválido."},
        {docCartaoCredito, "6011111111111117", "", ""},
        // 15-digit cards: the doubling starts from the rightmost data digit
        {docCartaoCredito, "378282246310005", "", ""},
        {docCartaoCredito, "378282246310006", "", "Numero do Cartão Inválido."},
        {docCartaoCredito, "4111 1111 1111 1111", "", "Cartão deve ter apenas Números"},

        {docSuframa, "200001230", "", ""},
        {docSuframa, "1001234570000", "", ""}, // digits after the ninth do not count
        {docSuframa, "200001231", "", "Número SUFRAMA inválido."},
        {docSuframa, "20000123", "", "Código SUFRAMA deve ter no mínimo 9 dígitos. (Apenas números)"},
        {docSuframa, "20000123X", "", "Código SUFRAMA deve ter no mínimo 9 dígitos. (Apenas números)"},
    };
    conferir(std::begin(casos), std::end(casos));
}

TEST(Validador, GTINePrefixo)
{
    const CasoDocumento casos[] = {
        {docGTIN, "7891000315507", "", ""},
        {docGTIN, "7891000315508", "", "Código GTIN inválido."},
        {docGTIN, "00000000", "", ""},
        {docGTIN, "036000291452", "", ""},
        {docGTIN, "17898765432101", "", ""},
        {docGTIN, "123456789", "", "Código GTIN inválido, o código GTIN deve ter 8, 12, 13 ou 14 caracteres."},
        {docGTIN, "1234567890", "", "Código GTIN inválido, o código GTIN deve ter 8, 12, 13 ou 14 caracteres."},
        {docGTIN, "12345678901", "", "Código GTIN inválido, o código GTIN deve ter 8, 12, 13 ou 14 caracteres."},
        {docGTIN, "000000000000000", "", "Código GTIN inválido, o código GTIN deve ter 8, 12, 13 ou 14 caracteres."},
        {docGTIN, "SEM GTIN", "", "Código GTIN inválido, o código GTIN deve conter somente números."},
        {docGTIN, "", "", "GTIN não pode ser vazio."},

        {docPrefixoGTIN, "7891000315507", "", ""},
        {docPrefixoGTIN, "1401234567892", "", "Prefixo \"140\" do GTIN \"1401234567892\" informado inválido"},
        {docPrefixoGTIN, "14012341", "", "Prefixo \"140\" do GTIN \"14012341\" informado inválido"},
        {docPrefixoGTIN, "78912342", "", ""}, // GTIN-8: its own first three digits
        {docPrefixoGTIN, "036000291452", "", ""},
        {docPrefixoGTIN, "17898765432101", "", ""},
        {docPrefixoGTIN, "7891000315508", "", "Código GTIN inválido."},
        {docPrefixoGTIN, "", "", "Prefixo do Código GTIN não pode ser vazio."},
    };
    conferir(std::begin(casos), std::end(casos));
    EXPECT_EQ(ValidarGTIN(S("7891000315507")), S(""));
    EXPECT_EQ(ValidarPrefixoGTIN(S("1401234567892")), S("Prefixo \"140\" do GTIN \"1401234567892\" informado inválido"));
}

// The item check, which tells plain valid codes apart by itself, answers as the validator does for
// every last digit of codes of each size, with and without separators, blanks, letters or a bad size.
TEST(Validador, GTINDoItemComoOValidador)
{
    const char* bases[] = {"9638507", "0360002914", "03600029145", "789100031550", "1789876543210", "0000000",
                           "789-100031550", "789.1000.3155", " 789100031550", "78910003155A", "178987654321012",
                           "7891000315", ""};
    for (const char* base : bases) {
        int aceitos = 0;
        for (char d = '0'; d <= '9'; ++d) {
            const QString codigo = S(base) + QLatin1Char(d);
            const QString esperado = ValidarDocumento(docGTIN, codigo);
            EXPECT_EQ(ValidarGTIN(codigo), esperado) << "[" << qPrintable(codigo) << "]";
            aceitos += esperado.isEmpty();
        }
        // Codes of a valid size (separators and blanks apart) have exactly one right check digit;
        // the rest have none.
        QString limpo = S(base);
        limpo.remove(u'.');
        limpo.remove(u'-');
        limpo = limpo.trimmed();
        const qsizetype n = limpo.size() + 1;
        const bool tamanhoValido = n == 8 || n == 12 || n == 13 || n == 14;
        const bool soDigitos = std::all_of(limpo.cbegin(), limpo.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        EXPECT_EQ(aceitos, tamanhoValido && soDigitos ? 1 : 0) << "[" << base << "]";
    }
    EXPECT_EQ(ValidarGTIN(S("7891000315508")), S("Código GTIN inválido."));
    EXPECT_EQ(ValidarGTIN(S("96385074")), S(""));
    EXPECT_EQ(ValidarGTIN(S("96385075")), S("Código GTIN inválido."));
}

// Every prefix the table's union accepts, and nothing else.
TEST(Validador, TabelaDePrefixosGS1)
{
    const int uniao[][2] = {
        {0, 139},
        {200, 380},
        {383, 383},
        {385, 385},
        {387, 387},
        {389, 389},
        {400, 440},
        {450, 471},
        {474, 509},
        {520, 521},
        {528, 531},
        {535, 535},
        {539, 549},
        {560, 560},
        {569, 579},
        {590, 590},
        {594, 594},
        {599, 601},
        {603, 604},
        {608, 609},
        {611, 611},
        {613, 613},
        {615, 616},
        {618, 629},
        {640, 649},
        {690, 709},
        {729, 746},
        {750, 750},
        {754, 755},
        {759, 771},
        {773, 773},
        {775, 775},
        {777, 780},
        {784, 784},
        {786, 786},
        {789, 790},
        {800, 850},
        {858, 860},
        {865, 865},
        {867, 880},
        {884, 885},
        {888, 888},
        {890, 890},
        {893, 893},
        {896, 896},
        {899, 919},
        {930, 951},
        {955, 955},
        {958, 958},
        {960, 969},
        {977, 984},
        {990, 999},
    };
    auto aceito = [&](int p) {
        for (const auto& f : uniao)
            if (p >= f[0] && p <= f[1])
                return true;
        return false;
    };
    for (int p = 0; p <= 999; ++p) {
        // a GTIN-13 with that prefix and a right check digit
        QString dados = QStringLiteral("%1").arg(p, 3, 10, QLatin1Char('0')) + QStringLiteral("123456789");
        int soma = 0;
        for (int i = 0; i < 12; ++i)
            soma += (dados.at(i).unicode() - '0') * (i % 2 == 0 ? 1 : 3);
        const QString gtin = dados + QString::number((10 - soma % 10) % 10);
        ASSERT_EQ(ValidarGTIN(gtin), S("")) << gtin.toStdString();
        const QString msg = ValidarPrefixoGTIN(gtin);
        if (aceito(p))
            EXPECT_EQ(msg, S("")) << p;
        else
            EXPECT_EQ(msg, S("Prefixo \"") + QString::number(p) + S("\" do GTIN \"") + gtin + S("\" informado inválido"))
                << p;
    }
    EXPECT_EQ(ARRAY_PREFIX_GTIN.front().De, 0);
    EXPECT_EQ(ARRAY_PREFIX_GTIN.back().Ate, 999);
}

TEST(Validador, RenavamCNHCNSPlaca)
{
    const CasoDocumento casos[] = {
        {docRenavam, "00639884962", "", ""},
        {docRenavam, "12345678900", "", ""},
        {docRenavam, "00639884963", "", "RENAVAM inválido."},
        {docRenavam, "639884962", "", "RENAVAM deve ter 11 dígitos. (Apenas números)"},

        {docCNH, "12345678900", "", ""},
        {docCNH, "98765432109", "", ""}, // first remainder 10: second digit adjusted by -2
        {docCNH, "76842684603", "", ""},
        {docCNH, "98765432100", "", "C.N.H. Inválida !!"},
        {docCNH, "12345678901", "", "C.N.H. Inválida !!"},
        {docCNH, "22222222222", "", "C.N.H. não deve conter números repetidos !"},
        {docCNH, "1234567890", "", "C.N.H. deve ter 11 dígitos. (Apenas números)"},

        {docCNS, "123456789010000", "", ""},
        {docCNS, "200000000000003", "", ""},
        {docCNS, "196245957110018", "", ""}, // remainder 1: only the 001 form
        {docCNS, "196245957110007", "", "O número do Cartão Nacional do SUS informado é inválido!"},
        {docCNS, "837990751163726", "", ""},
        {docCNS, "837990751163727", "", "O número do Cartão Nacional do SUS informado é inválido!"},
        {docCNS, "023456789010000", "", "O número do Cartão Nacional do SUS informado é inválido!"},
        {docCNS, "323456789010000", "", "O número do Cartão Nacional do SUS informado é inválido!"},
        {docCNS, "623456789010000", "", "O número do Cartão Nacional do SUS informado é inválido!"},
        {docCNS, "12345678901000", "", "O número do Cartão Nacional do SUS deve ter 15 dígitos"},
        // letters weigh nothing in the sum; they must not make a card number
        {docCNS, "1AAAAAAAAAA0007", "", "O número do Cartão Nacional do SUS informado é inválido!"},

        {docPlacaMercosul, "ABC1D23", "", ""},
        {docPlacaMercosul, "abc-1234", "", ""},
        {docPlacaMercosul, "ABC 123", "", "Placa deve ter 7 dígitos. (Somente letras e números)"},
        {docPlacaMercosul, "ABÇ1234", "", "Placa deve ter 7 dígitos. (Somente letras e números)"},
        {docPlacaMercosul, "ABC12345", "", "Placa deve ter 7 dígitos. (Somente letras e números)"},
    };
    conferir(std::begin(casos), std::end(casos));
}

TEST(Validador, Email)
{
    const CasoDocumento casos[] = {
        {docEmail, "fulano@empresa.com.br", "", ""},
        {docEmail, "a@b.com", "", "e-mail não pode conter menos do que 8 caracteres!"},
        {docEmail, "fulano.empresa.com", "", "e-mail inválido!"},
        {docEmail, "fulano@@empresa.com", "", "e-mail inválido!"},
        {docEmail, "fu@lano@empresa.com", "", "e-mail inválido!"},
        {docEmail, "fulano@empresacom", "", "e-mail inválido!"},
        {docEmail, "fulano.x@empresacom", "", "e-mail inválido!"}, // no "." after the "@"
        {docEmail, "fulano@empresa..com", "", "e-mail inválido!"},
        {docEmail, ".fulano@empresa.com", "", "e-mail inválido!"},
        {docEmail, "fulano@empresa.com.", "", "e-mail inválido!"},
        {docEmail, "@fulanoempresa.com", "", "e-mail inválido!"},
        {docEmail, "fulano.empresa.com@", "", "e-mail inválido!"},
        {docEmail, "fulano@.empresa.com", "", "e-mail inválido!"},
        {docEmail, "fulano.@empresa.com", "", "e-mail inválido!"},
        {docEmail, "joão@empresa.com", "", "e-mail inválido!"},
        {docEmail, "ful ano@empresa.com", "", "e-mail inválido!"},
        {docEmail, "fulano@empresa.com ", "", "e-mail inválido!"}, // read untrimmed
        {docEmail, "fulano+x@empresa.com", "", "e-mail inválido!"},
        {docEmail, "fulano#x@empresa.com", "", "e-mail inválido!"},
        {docEmail, "fulano§@empresa.com", "", "e-mail inválido!"},
        {docEmail, "fulano²@empresa.com", "", "e-mail inválido!"},
        {docEmail, "   ", "", "E-Mail não pode ser vazio."},
    };
    conferir(std::begin(casos), std::end(casos));

    EXPECT_EQ(ValidarEmail(S("fulano@empresa.com;ciclano@empresa.com")), S(""));
    EXPECT_EQ(ValidarEmail(S("fulano@empresa.com; ciclano@empresa.com")), S("e-mail inválido!"));
    EXPECT_EQ(ValidarEmail(S("fulano@empresa.com,ciclano@empresa.com")), S(""));
    EXPECT_EQ(ValidarEmail(S("fulano@empresa.com|ciclano@empresa.com")), S(""));
    EXPECT_EQ(ValidarEmail(S("fulano@empresa.com|a@b.c")), S("e-mail não pode conter menos do que 8 caracteres!"));
    // ";" wins over ",": the comma stays inside the item
    EXPECT_EQ(ValidarEmail(S("fulano@empresa.com;ci,clano@empresa.com")), S(""));
    EXPECT_EQ(ValidarEmail(S("\"fulano@empresa.com\";\"ciclano@empresa.com\"")), S(""));
    EXPECT_EQ(ValidarEmail(S("fulano@empresa.com;")), S("E-Mail não pode ser vazio."));
    EXPECT_EQ(ValidarEmail(S("a@b.c")), S("e-mail não pode conter menos do que 8 caracteres!"));
}

// Plain CNPJ and CPF numbers that are right are answered without the validator: of every check-digit
// pair of a few numbers only the right one passes, and each answer, right or wrong, is the validator's
// own; so are the answers to numbers of one digit repeated, wrong sizes, letters and blanks.
TEST(Validador, CNPJeCPFSemMascaraRespondemComoOValidador)
{
    struct Numero {
        TVORaValTipoDocto tipo;
        const char* corpo;
        const char* digitos;
    };
    const Numero numeros[] = {
        {docCNPJ, "112223330001", "81"},
        {docCNPJ, "061572500001", "16"},
        {docCNPJ, "000000000001", "91"},
        {docCNPJ, "987654320001", "98"},
        {docCPF, "529982247", "25"},
        {docCPF, "123456789", "09"},
        {docCPF, "000000001", "91"},
        {docCPF, "111444777", "35"},
    };
    auto livre = [](TVORaValTipoDocto tipo, const QString& doc) {
        return tipo == docCNPJ ? ValidarCNPJ(doc) : ValidarCPF(doc);
    };
    for (const Numero& n : numeros) {
        QStringList aceitos;
        for (int dv = 0; dv < 100; ++dv) {
            const QString doc = S(n.corpo) + QString::number(dv).rightJustified(2, u'0');
            const QString resposta = livre(n.tipo, doc);
            EXPECT_EQ(resposta, ValidarDocumento(n.tipo, doc)) << doc.toStdString();
            if (resposta.isEmpty()) aceitos.append(doc);
        }
        EXPECT_EQ(aceitos, QStringList {S(n.corpo) + S(n.digitos)});
    }
    const std::pair<TVORaValTipoDocto, const char*> outros[] = {
        {docCNPJ, "00000000000000"},
        {docCNPJ, "11111111111111"},
        {docCNPJ, "99999999999999"},
        {docCNPJ, "1122233300018"},
        {docCNPJ, "112223330001810"},
        {docCNPJ, "1122233300018A"},
        {docCNPJ, " 1222333000181"},
        {docCNPJ, "11222333000181 "},
        {docCNPJ, ""},
        {docCPF, "00000000000"},
        {docCPF, "11111111111"},
        {docCPF, "99999999999"},
        {docCPF, "5299822472"},
        {docCPF, "529982247250"},
        {docCPF, "5299822472a"},
        {docCPF, "52998224725\n"},
        {docCPF, ""},
    };
    for (const auto& [tipo, doc] : outros)
        EXPECT_EQ(livre(tipo, S(doc)), ValidarDocumento(tipo, S(doc))) << doc;
}

TEST(Validador, FuncoesLivres)
{
    EXPECT_EQ(ValidarCPF(S("529.982.247-25")), S(""));
    EXPECT_EQ(ValidarCNPJ(S("11.222.333/0001-81")), S(""));
    EXPECT_EQ(ValidarCNPJouCPF(S("11.222.333/0001-81")), S(""));
    EXPECT_EQ(ValidarCNPJouCPF(S("11.222.333/0001-82")), S("CNPJ inválido."));
    EXPECT_EQ(ValidarCNPJouCPF(S("529.982.247-25")), S(""));
    EXPECT_EQ(ValidarCNPJouCPF(S("529.982.247-24")), S("CPF inválido."));
    // 12 digits already go to the CNPJ check
    EXPECT_EQ(ValidarCNPJouCPF(S("529982247251")), S("CNPJ deve ter 14 dígitos. (Apenas números)"));
    EXPECT_EQ(ValidarCNPJouCPF(S("")), S("CPF não pode ser vazio."));
    EXPECT_EQ(ValidarIE(S("110.042.490.114"), S("SP")), S(""));

    EXPECT_EQ(Modulo11(S("12345678")), S("9"));
    EXPECT_EQ(Modulo11(S("529982247"), 2, 11), S("2"));
    EXPECT_EQ(Modulo11(S("5299822472"), 2, 11), S("5"));
    EXPECT_EQ(Modulo11(S("")), S("0"));
}

TEST(Validador, MensagensComDigitoCorreto)
{
    struct Caso {
        TVORaValTipoDocto tipo;
        const char* documento;
        const char* mensagem;
        const char* digito;
    };
    const Caso casos[] = {
        {docCPF, "52998224715", "CPF inválido... Dígito calculado: 25", "25"},
        {docCNPJ, "11222333000182", "CNPJ inválido... Digito calculado: 81", "81"},
        {docCAEPF, "12345678901243", "CAEPF inválido... Digito calculado: 42", "42"},
        {docPIS, "12045678906", "PIS inválido... Dígito calculado: 5", "5"},
        {docNumCheque, "1234561", "Número de Cheque inválido... Dígito correto: 0", "0"},
        {docCartaoCredito, "4111111111111112", "Numero do Cartão Inválido... Dígito calculado: 1", "1"},
        {docSuframa, "200001231", "Número SUFRAMA inválido. Dígito calculado: 0", "0"},
        {docGTIN, "7891000315508", "Código GTIN inválido. Dígito calculado: 7", "7"},
        {docRenavam, "00639884963", "RENAVAM inválido... Dígito calculado: 2", "2"},
        {docCNH, "12345678901", "C.N.H. Inválida !!", ""},
        // all zeros: refused before any digit is computed
        {docCNPJ, "00000000000000", "CNPJ inválido.", ""},
    };
    for (const Caso& c : casos) {
        TVORaValidador v;
        v.setTipoDocto(c.tipo);
        v.setExibeDigitoCorreto(true);
        v.setDocumento(S(c.documento));
        EXPECT_FALSE(v.Validar()) << c.documento;
        EXPECT_EQ(v.MsgErro(), S(c.mensagem)) << c.documento;
        EXPECT_EQ(v.DigitoCalculado(), S(c.digito)) << c.documento;
    }
}

TEST(Validador, CicloDeVidaDoDocumento)
{
    TVORaValidador v;
    EXPECT_EQ(v.TipoDocto(), docCPF);
    EXPECT_EQ(v.IgnorarChar(), S("./-"));
    EXPECT_TRUE(v.MsgErro().isEmpty());

    v.setDocumento(S("529.982.247-25"));
    EXPECT_EQ(v.MsgErro(), S("Função Validar não foi chamada"));
    EXPECT_EQ(v.DoctoValidado(), S("52998224725"));
    EXPECT_TRUE(v.Validar());
    EXPECT_TRUE(v.MsgErro().isEmpty());
    EXPECT_EQ(v.DigitoCalculado(), S("25"));

    // the same text keeps the outcome; a different one clears it
    v.setDocumento(S("529.982.247-25"));
    EXPECT_TRUE(v.MsgErro().isEmpty());
    EXPECT_EQ(v.DigitoCalculado(), S("25"));
    v.setDocumento(S("52998224724"));
    EXPECT_EQ(v.MsgErro(), S("Função Validar não foi chamada"));
    EXPECT_TRUE(v.DigitoCalculado().isEmpty());
    EXPECT_FALSE(v.Validar());
    EXPECT_EQ(v.MsgErro(), S("CPF inválido."));

    // kind and ignored characters may change after the document: Validar re-normalises
    v.setDocumento(S("11-222-333-0001-81"));
    v.setTipoDocto(docCNPJ);
    EXPECT_TRUE(v.Validar());
    v.setIgnorarChar(S(""));
    EXPECT_FALSE(v.Validar());
    EXPECT_EQ(v.MsgErro(), S("CNPJ deve ter 14 dígitos. (Apenas números)"));
    v.setIgnorarChar(S("-"));
    EXPECT_TRUE(v.Validar());

    // the calculator keeps the settings of the last check
    v.setTipoDocto(docCPF);
    v.setDocumento(S("52998224725"));
    v.Validar();
    EXPECT_EQ(v.Modulo().MultiplicadorFinal(), 11);
}

TEST(Validador, AjustarTamanho)
{
    TVORaValidador v;
    v.setAjustarTamanho(true);
    v.setDocumento(S("1-91"));
    EXPECT_TRUE(v.Validar()) << v.MsgErro().toStdString();
    EXPECT_EQ(v.DoctoValidado(), S("00000000191"));

    v.setDocumento(S("529982247251")); // 12 digits: the first 11 are checked
    EXPECT_TRUE(v.Validar()) << v.MsgErro().toStdString();
    EXPECT_EQ(v.DoctoValidado(), S("52998224725"));

    v.setTipoDocto(docCNPJ);
    v.setDocumento(S("1222333000181"));
    EXPECT_FALSE(v.Validar());
    EXPECT_EQ(v.DoctoValidado(), S("01222333000181"));
    v.setDocumento(S("191"));
    EXPECT_TRUE(v.Validar()) << v.MsgErro().toStdString();
    EXPECT_EQ(v.DoctoValidado(), S("00000000000191"));

    v.setTipoDocto(docCEP);
    v.setDocumento(S("1310100"));
    v.setComplemento(S("SP"));
    EXPECT_TRUE(v.Validar()) << v.MsgErro().toStdString();
    EXPECT_EQ(v.DoctoValidado(), S("01310100"));
}

TEST(Validador, VazioEventoEExcecao)
{
    TVORaValidador v;
    QStringList ouvidas;
    v.setOnMsgErro([&ouvidas](const QString& m) { ouvidas << m; });

    v.setTipoDocto(docInscEst);
    EXPECT_FALSE(v.Validar());
    EXPECT_EQ(v.MsgErro(), S("Inscrição Estadual não pode ser vazio."));
    ASSERT_EQ(ouvidas.size(), 1);
    EXPECT_EQ(ouvidas.front(), v.MsgErro());

    v.setPermiteVazio(true);
    EXPECT_TRUE(v.Validar());
    EXPECT_TRUE(v.MsgErro().isEmpty());
    EXPECT_EQ(ouvidas.size(), 1); // no event for an allowed empty document

    v.setRaiseExcept(true);
    v.setTipoDocto(docCPF);
    v.setDocumento(S("11111111111"));
    try {
        v.Validar();
        ADD_FAILURE() << "esperava exceção";
    } catch (const quorel::Erro& e) {
        EXPECT_EQ(e.mensagem(), S("CPF inválido !"));
    }
    ASSERT_EQ(ouvidas.size(), 2); // the event hears it before the exception
    EXPECT_EQ(ouvidas.back(), S("CPF inválido !"));

    v.setDocumento(S("52998224725"));
    EXPECT_NO_THROW(EXPECT_TRUE(v.Validar()));

    // the free functions never raise and never allow empty
    EXPECT_EQ(ValidarDocumento(docCNS, S("")), S("Número Cartão Nacional do SUS não pode ser vazio."));
    EXPECT_EQ(NomeTipoDocto(docCNH), S("Carteira Nacional de Habilitação"));
    EXPECT_EQ(NomeTipoDocto(docCartaoCredito), S("Número de Cartão"));
}

TEST(Validador, Formatar)
{
    struct Caso {
        TVORaValTipoDocto tipo;
        const char* documento;
        const char* complemento;
        const char* formatado;
    };
    const Caso casos[] = {
        {docCPF, "529.982.247-25", "", "529.982.247-25"},
        {docCPF, "191", "", "000.000.001-91"},
        {docCNPJ, "11222333000181", "", "11.222.333/0001-81"},
        {docCAEPF, "12345678901242", "", "123.456.789/012-42"},
        {docInscEst, "110042490114", "SP", "110.042.490.114"},
        {docInscEst, "isento", "SP", "ISENTO"},
        {docNumCheque, "1234560", "", "123456-0"},
        {docPIS, "12045678905", "", "12.04567.890.5"},
        {docCEP, "01310-100", "", "01310-100"},
        {docSuframa, "20.000.123-0", "", "200001230"},
        {docPlacaMercosul, "abc1d23", "", "ABC-1D23"},
        {docGTIN, " 7891000315507 ", "", "7891000315507"},
        {docEmail, " Fulano@Empresa.com ", "", "Fulano@Empresa.com"},
    };
    for (const Caso& c : casos) {
        TVORaValidador v;
        v.setTipoDocto(c.tipo);
        v.setDocumento(S(c.documento));
        v.setComplemento(S(c.complemento));
        EXPECT_EQ(v.Formatar(), S(c.formatado)) << c.documento;
    }
}

// Whatever arrives from a screen or a file must give a verdict, never a crash.
TEST(Validador, EntradaRuimNuncaDerruba)
{
    QRandomGenerator rng(20240611);
    const QString alfabeto = S("0123456789 ./-,;|@\"'PXisento\tçÇ²\u00a0\u200b\U0001F600");
    const QStringList ufs = {S(""), S("SP"), S("sp"), S("EX"), S("BA"), S("MG"), S("GO"), S("XX"), S(","), S(" ")};
    for (int rodada = 0; rodada < 6000; ++rodada) {
        const int tamanho = rodada % 50 == 0 ? 2000 : int(rng.bounded(25));
        QString doc;
        for (int i = 0; i < tamanho; ++i)
            doc += alfabeto.at(int(rng.bounded(int(alfabeto.size()))));
        TVORaValidador v;
        v.setTipoDocto(TVORaValTipoDocto(rodada % 17));
        v.setAjustarTamanho(rng.bounded(2) == 1);
        v.setExibeDigitoCorreto(rng.bounded(2) == 1);
        v.setPermiteVazio(rng.bounded(2) == 1);
        v.setDocumento(doc);
        v.setComplemento(ufs.at(int(rng.bounded(int(ufs.size())))));
        const bool ok = v.Validar();
        EXPECT_EQ(ok, v.MsgErro().isEmpty()) << doc.toStdString();
        v.Formatar();
        ValidarEmail(doc);
        ValidarCNPJouCPF(doc);
        FormatarFone(doc, doc.left(3));
        FormatarIE(doc, v.Complemento());
        FormatarCEP(doc);
        FormatarCNPJouCPF(doc);
        FormatarPlaca(doc);
    }
}
