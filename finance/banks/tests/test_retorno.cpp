#include "finance/banks/bancobrasil.h"
#include "finance/banks/segmentos240.h"
#include "finance/banks/util.h"
#include "apoio.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <random>
#include <utility>
#include <vector>

using namespace quorel;
using namespace quorel::bancos;
using teste::lerRetorno;
using teste::mensagemDe;

namespace {

QByteArray linha(QByteArray inicio, int tamanho)
{
    inicio.append(QByteArray(tamanho - inicio.size(), ' '));
    return inicio + "\r\n";
}

// A bank that keeps every generic routine, to read a real bank's file with them.
class BancoGenerico : public TVORaBancoClass {
public:
    BancoGenerico(TVORaBanco* owner, int numero, int tamanhoNossoNumero)
        : TVORaBancoClass(owner)
    {
        Numero = numero;
        TamanhoMaximoNossoNum = tamanhoNossoNumero;
        TamanhoConta = 7;
        TamanhoCarteira = 3;
    }
    TVORaTipoOcorrencia CodOcorrenciaToTipo(int codigo) override
    {
        return codigo == 6 ? toRetornoLiquidado : codigo == 2 ? toRetornoRegistroConfirmado
                                                              : toRetornoOutrasOcorrencias;
    }
    int DefineTamanhoContaRemessa() override { return 7; }
    QString CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia, int codigo) override
    {
        return QStringLiteral("motivo %1").arg(codigo);
    }
};

} // namespace

TEST(RetornoGenerico, ArquivosRecusadosComMensagem)
{
    TVORaBoleto b;
    teste::configurarBB(b);
    b.NomeArqRetorno = QStringLiteral("ret.txt");
    struct Caso {
        QByteArray conteudo;
        const char* mensagem;
    };
    const Caso casos[] = {
        {QByteArray(), "O Arquivo de Retorno:\r\nret.txt\r\nestá vazio.\r\n Não há dados para processar"},
        {"\r\n   \r\n", "O Arquivo de Retorno:\r\nret.txt\r\nestá vazio.\r\n Não há dados para processar"},
        {linha("001", 399), "ret.txt\r\nNão é um arquivo de Retorno de cobrança CNAB240 ou CNAB400: a linha 1 tem 399 "
                            "posições e não é um cabeçalho de retorno"},
        {linha("00100001", 240), "ret.txt\r\nNão é um arquivo de Retorno de cobrança CNAB240 ou CNAB400: a linha 1 tem "
                                 "240 posições e não é um cabeçalho de retorno"},
        {linha("00100000" + QByteArray(134, ' ') + "1", 200),
         "ret.txt\r\nNão é um arquivo de Retorno de cobrança com layout CNAB240: o cabeçalho (linha 1) é de uma "
         "remessa (posição 143: \"1\")"},
        {linha("00100000" + QByteArray(134, ' ') + "1", 240),
         "ret.txt\r\nNão é um arquivo de Retorno de cobrança com layout CNAB240: o cabeçalho (linha 1) é de uma "
         "remessa (posição 143: \"1\")"},
        {linha("01REMESSA", 400), "ret.txt\r\nNão é um arquivo de Retorno de cobrança com layout CNAB400: o cabeçalho "
                                  "(linha 1) é de uma remessa"},
        {linha("01REMESSA", 380), "ret.txt\r\nNão é um arquivo de Retorno de cobrança com layout CNAB400: o cabeçalho "
                                  "(linha 1) é de uma remessa"},
        {linha("02COBRANCA", 400), "ret.txt\r\nNão é um arquivo de Retorno de cobrança com layout CNAB400: o cabeçalho "
                                   "(linha 1) não começa com \"02RETORNO\""},
        {linha("02RETORNO", 401), "ret.txt\r\nA linha 1 tem 401 posições, mais que as 400 do layout CNAB400: o arquivo "
                                  "não é um retorno de cobrança válido"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(lerRetorno(b, c.conteudo), QString::fromUtf8(c.mensagem)) << c.conteudo.left(20).toStdString();

    // A real return whose header lost positions after the payee's name is still a CNAB 240
    // return (lot 0000, record 0): it is refused only for being another bank's.
    QFile aparado(teste::compartilhado(QStringLiteral("fixtures/cnab/CNAB240SICOOB.RET")));
    ASSERT_TRUE(aparado.open(QIODevice::ReadOnly)) << aparado.fileName().toStdString();
    EXPECT_EQ(lerRetorno(b, aparado.readAll()), QStringLiteral("Arquivo de retorno de banco diferente do Cedente"));

    QByteArray outroBanco = linha("02RETORNO01COBRANCA       00000000000004540691NOME DA EMPRESA               655", 400);
    EXPECT_EQ(lerRetorno(b, outroBanco), QStringLiteral("Arquivo de retorno de banco diferente do Cedente"));
    EXPECT_EQ(b.Banco().TipoCobranca(), cobBancoDoBrasil);
    // Asked to take the payee from the file, the engine switches to that bank's class, whose
    // reader then reads the file (here a header alone: no titles).
    b.LeCedenteRetorno = true;
    lerRetorno(b, outroBanco);
    EXPECT_EQ(b.Banco().TipoCobranca(), cobBancoVotorantim);
    EXPECT_EQ(b.ListadeBoletos.Count(), 0);
}

TEST(RetornoGenerico, NomeECaminhoDoArquivo)
{
    TVORaBoleto b;
    teste::configurarBB(b);
    EXPECT_EQ(mensagemDe([&] { b.LerRetorno(); }), QStringLiteral("NomeArqRetorno deve ser informado."));
    QTemporaryDir dir;
    b.DirArqRetorno = dir.path();
    b.NomeArqRetorno = QStringLiteral("nao_existe.ret");
    EXPECT_EQ(mensagemDe([&] { b.LerRetorno(); }),
              QStringLiteral("Arquivo não encontrado:\r\n") + dir.filePath(QStringLiteral("nao_existe.ret")));
    QFile f(dir.filePath(QStringLiteral("vazio.ret")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    b.NomeArqRetorno = QStringLiteral("vazio.ret");
    EXPECT_TRUE(mensagemDe([&] { b.LerRetorno(); }).contains(QStringLiteral("está vazio.")));
}

// The generic CNAB 400 reader on a real return file of bank 237.
TEST(RetornoGenerico, LeitorGenerico400ComArquivoReal)
{
    QFile f(teste::compartilhado(QStringLiteral("fixtures/cnab/CNAB400BRADESCO.RET")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "arquivo de exemplo ausente: " << f.fileName().toStdString();
    QStringList linhas = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    TVORaBoleto b;
    b.LayoutRemessa = c400;
    b.LeCedenteRetorno = true;
    BancoGenerico banco(&b.Banco(), 237, 11);
    b.Banco().setTamanhoMaximoNossoNum(11); // the titles ask the facade for the width
    banco.LerRetorno400(linhas);
    EXPECT_EQ(b.DataArquivo, QDate(2015, 5, 15));
    EXPECT_EQ(b.Cedente.Nome, QStringLiteral("NOME DA EMPRESA"));
    EXPECT_EQ(b.Cedente.CodigoCedente, QStringLiteral("00000000000004540691"));
    ASSERT_EQ(b.ListadeBoletos.Count(), static_cast<int>(linhas.size()) - 2);
    const TVORaTitulo& t = b.ListadeBoletos[0];
    EXPECT_EQ(t.OcorrenciaOriginal.Tipo, toRetornoRegistroConfirmado);
    EXPECT_EQ(t.Carteira(), QStringLiteral("009"));
    EXPECT_EQ(t.Vencimento(), QDate(2015, 5, 25));
    EXPECT_EQ(t.ValorDocumento(), Currency::fromRaw(14500000));
    EXPECT_EQ(t.ValorRecebido, Currency::fromRaw(14500000));
    EXPECT_EQ(t.ValorDespesaCobranca, Currency::fromRaw(16000));
    EXPECT_EQ(t.NossoNumero(), QStringLiteral("00000000030"));
    // Occurrence 02 always carries its first reason, even "00".
    EXPECT_EQ(t.MotivoRejeicaoComando, QStringList {QStringLiteral("00")});
    EXPECT_EQ(t.DescricaoMotivoRejeicaoComando, QStringList {QStringLiteral("motivo 0")});
    EXPECT_EQ(b.ListadeBoletos[5].OcorrenciaOriginal.Tipo, toRetornoOutrasOcorrencias);
    EXPECT_EQ(b.ListadeBoletos[5].MotivoRejeicaoComando, QStringList {QStringLiteral("00")});
    EXPECT_EQ(b.ListadeBoletos[5].DescricaoMotivoRejeicaoComando, QStringList {QStringLiteral("motivo 0")}) << "code 10 too";

    // Checking the payee instead: the company code of the file must be the payee's.
    b.LeCedenteRetorno = false;
    b.Cedente.CodigoCedente = QStringLiteral("999");
    EXPECT_EQ(mensagemDe([&] { banco.LerRetorno400(linhas); }), QStringLiteral("Código da Empresa do arquivo inválido"));
}

TEST(TabelasBancoDoBrasil, OcorrenciasEMotivosPorLayout)
{
    TVORaBoleto b;
    teste::configurarBB(b);
    TVORaBanco& bb = b.Banco();
    b.LayoutRemessa = c240;
    EXPECT_EQ(bb.CodMotivoRejeicaoToDescricao(toRetornoBaixaAutomatica, 14), QStringLiteral("14-Protestado"));
    EXPECT_EQ(bb.CodMotivoRejeicaoToDescricao(toRetornoBaixaAutomatica, 1), QStringLiteral("01-Por saldo"));
    EXPECT_EQ(bb.CodMotivoRejeicaoToDescricao(toRetornoLiquidado, 50), QString());
    EXPECT_EQ(bb.CodMotivoRejeicaoToDescricao(toRetornoBaixaSolicitada, 50), QStringLiteral("50 - Outros Motivos"));
    EXPECT_EQ(bb.CodMotivoRejeicaoToDescricao(toRetornoRegistroRecusado, 105),
              QStringLiteral("Registro Rejeitado – Título já Liquidado"));
    EXPECT_EQ(bb.CodOcorrenciaToTipo(99), toRetornoOutrasOcorrencias);
    EXPECT_EQ(bb.CodOcorrenciaToTipo(3), toRetornoRegistroRecusado);
    EXPECT_EQ(bb.TipoOcorrenciaToDescricao(toRetornoRegistroConfirmado), QStringLiteral("02 – Entrada confirmada"));
    // An occurrence the bank does not report is never taken for a confirmed entry.
    EXPECT_EQ(bb.TipoOcorrenciaToDescricao(toRetornoOutrasOcorrencias), QStringLiteral("Ocorrência não identificada"));
    EXPECT_TRUE(bb.TipoOCorrenciaToCod(toRetornoOutrasOcorrencias).isEmpty());

    b.LayoutRemessa = c400;
    EXPECT_EQ(bb.CodMotivoRejeicaoToDescricao(toRetornoComandoRecusado, 78), QString());
    EXPECT_EQ(bb.CodMotivoRejeicaoToDescricao(toRetornoRegistroConfirmado, 5), QStringLiteral("05 - Outros Motivos"));
    EXPECT_EQ(bb.CodMotivoRejeicaoToDescricao(toRetornoInclusaoNegativacao, 1), QStringLiteral("01-Negativação aceita no BB"));
    EXPECT_EQ(bb.CodOcorrenciaToTipo(97), toRetornoProtestoSustado);
    EXPECT_EQ(bb.TipoOCorrenciaToCod(toRetornoProtestoSustado), QStringLiteral("24"));
    EXPECT_EQ(bb.TipoOCorrenciaToCod(toRetornoDespesasSustacaoProtesto), QStringLiteral("97"));
    EXPECT_EQ(bb.CodOcorrenciaToTipo(99), toRetornoOutrasOcorrencias);
    EXPECT_EQ(bb.CodOcorrenciaToTipoRemessa(40), toRemessaAlterarModalidade);
    EXPECT_EQ(bb.CodOcorrenciaToTipoRemessa(41), toRemessaRegistrar);
    EXPECT_EQ(bb.TipoOcorrenciaToCodRemessa(toRemessaBaixar), QStringLiteral("01"));
}

// The return is read line by line from its bytes: each line decoded on its own in the file's code
// page (one character a byte, so fields stay where the layout puts them), a line that lost its
// trailing blanks padded back, LF alone or CR LF, and blank lines after the trailer (a no-break
// space included) left out; a line wider than the layout is refused by its number.
TEST(RetornoGenerico, LinhasLidasDosBytesDoArquivo)
{
    TVORaBoleto b;
    teste::configurarBB(b);
    b.LayoutRemessa = c240;
    for (int i = 1; i <= 3; ++i)
        teste::novoTitulo(b, i);
    const QStringList rem = teste::linhasDaRemessa(b, 240);
    QString cabecalho = rem.first();
    cabecalho[142] = u'2';
    QByteArray arquivo = teste::retorno240DaRemessa(rem, TVORaBancoBrasil::LayoutSegmentoP(), cabecalho, "06", "",
                                                    QStringLiteral("NOTA Ç€"));
    QList<QByteArray> linhas = arquivo.split('\n');
    linhas.removeLast();
    ASSERT_EQ(linhas.size(), 10);
    // The second title's U segment without its trailing blanks and with LF alone; a no-break space
    // and blanks after the trailer.
    linhas[5] = linhas[5].left(160);
    QByteArray bytes;
    for (const QByteArray& l : std::as_const(linhas))
        bytes += l + "\n";
    // The document in Windows-1252: "Ç" and the euro sign, a byte each.
    bytes.replace(QByteArray("NOTA \xC7?"), QByteArray("NOTA \xC7\x80"));
    bytes += "\xA0  \r\n\r\n";
    ASSERT_EQ(teste::lerRetorno(b, bytes), QStringLiteral("<sem erro>"));
    ASSERT_EQ(b.ListadeBoletos.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        const TVORaTitulo& t = b.ListadeBoletos[i];
        EXPECT_EQ(t.NumeroDocumento, QStringLiteral("NOTA Ç€") + QString(8, u' '));
        EXPECT_EQ(t.SeuNumero, QStringLiteral("REC%1").arg(i + 1).leftJustified(25));
        EXPECT_EQ(t.ValorDocumento(), Currency::fromRaw(1234500 + 100 * (i + 1)));
        EXPECT_EQ(t.ValorMoraJuros, Currency::fromRaw(15000));
        EXPECT_EQ(t.DataCredito, QDate(2024, 5, 27));
        EXPECT_EQ(t.Vencimento(), QDate(2024, 6, 10).addDays(i + 1));
    }

    QByteArray largo = arquivo;
    largo.insert(largo.indexOf("\r\n", largo.indexOf("\r\n", largo.indexOf("\r\n") + 2) + 2), 'X');
    EXPECT_EQ(teste::lerRetorno(b, largo),
              QStringLiteral("\r\nA linha 3 tem 241 posições, mais que as 240 do layout CNAB240: o arquivo não é um "
                             "retorno de cobrança válido"));
}

// Fields of a return read as numbers and dates: digits alone are read at once, anything else
// (blanks around, a sign, a letter, more digits than fit) the general way, with the same result.
TEST(RetornoGenerico, NumerosEDatasDosCampos)
{
    struct Caso {
        const char* texto;
        qint64 inteiro; // paraInteiro with -1 for "not a number"
    };
    const Caso casos[] = {
        {"000000000012345", 12345},
        {"0", 0},
        {" 42 ", 42},
        {"+7", 7},
        {"-15", -15},
        {"12a", -1},
        {"", -1},
        {"   ", -1},
        {"999999999999999999", 999999999999999999LL},
        {"1234567890123456789", 1234567890123456789LL},
        {"99999999999999999999", -1},
    };
    for (const Caso& c : casos) {
        const QString s = QString::fromLatin1(c.texto);
        bool ok = false;
        EXPECT_EQ(paraInteiro(s, &ok, -1), c.inteiro) << c.texto;
        EXPECT_EQ(ok, c.inteiro != -1 || s.trimmed() == u"-1") << c.texto;
        if (c.inteiro >= 0 && c.inteiro < 10000000000000LL) {
            EXPECT_EQ(lerValor(s), Currency::fromRaw(c.inteiro * 100)) << c.texto;
        }
    }
    EXPECT_EQ(lerValor(u"-15"), Currency::fromRaw(-1500));
    EXPECT_EQ(lerValor(u"1x"), Currency());
    EXPECT_EQ(lerData8(u"27052024"), QDate(2024, 5, 27));
    EXPECT_EQ(lerData8(u"00000000"), QDate());
    EXPECT_EQ(lerData8(u"31022024"), QDate());
    EXPECT_EQ(lerData8(u" 1052024"), QDate(2024, 5, 1));
    EXPECT_EQ(lerData8(u"2705202"), QDate());
    EXPECT_EQ(lerData8(u"27/05/24"), QDate());
    EXPECT_EQ(lerData6(u"270524"), QDate(2024, 5, 27));
    EXPECT_EQ(lerData6(u"000000"), QDate());
}

// Eight-digit dates read as QDate(year, month, day) makes them, valid or not: every day and month
// of two digits (0, 13 and 99 among them) over years around the leap rules, and the last days of
// February and December over every year of four digits, year 0 included.
TEST(RetornoGenerico, DatasDeOitoAlgarismosComoOCalendario)
{
    const auto conferir = [](int dia, int mes, int ano) {
        const QByteArray b = QByteArray::number(dia).rightJustified(2, '0') + QByteArray::number(mes).rightJustified(2, '0')
            + QByteArray::number(ano).rightJustified(4, '0');
        const QDate esperada(ano, mes, dia);
        ASSERT_EQ(lerData8(LinhaRetorno(b.constData(), b.size())), esperada) << b.constData();
        ASSERT_EQ(lerData8(QString::fromLatin1(b)), esperada) << b.constData();
    };
    for (const int ano : {0, 1, 4, 99, 100, 400, 1582, 1600, 1899, 1900, 2000, 2023, 2024, 2100, 2400, 9999})
        for (int mes = 0; mes < 100; ++mes)
            for (int dia = 0; dia < 100; ++dia)
                conferir(dia, mes, ano);
    for (int ano = 0; ano <= 9999; ++ano)
        for (const auto& [dia, mes] : {std::pair {28, 2}, {29, 2}, {30, 2}, {1, 3}, {31, 12}, {1, 1}})
            conferir(dia, mes, ano);
}

// A text kept for the whole run reads as the text it was made from, after that one is gone; equal
// texts share one place, and a copy changed leaves the kept one as it was.
TEST(RetornoGenerico, TextosPermanentes)
{
    QString a = QStringLiteral("Pagável em qualquer banco ") + QString::number(4242);
    const QString guardado = textoPermanente(a);
    const QString igual = textoPermanente(QString(a));
    a.clear();
    EXPECT_EQ(guardado, QStringLiteral("Pagável em qualquer banco 4242"));
    EXPECT_EQ(igual.constData(), guardado.constData());
    EXPECT_EQ(guardado.constData()[guardado.size()], u'\0');
    QString mudado = guardado;
    mudado[0] = u'p';
    mudado.append(u'!');
    EXPECT_EQ(guardado, QStringLiteral("Pagável em qualquer banco 4242"));
    EXPECT_EQ(mudado, QStringLiteral("pagável em qualquer banco 4242!"));
    EXPECT_TRUE(textoPermanente(QString()).isNull());
    EXPECT_FALSE(textoPermanente(QStringLiteral("")).isNull());
}

// The same fields read straight from a line's bytes, against the decoded text's reading: every
// width around the eight-digit words, digits and other bytes mixed, zeros alone or but for one
// character, and the field set among other
// bytes (digits too), so a reader that looked past either end of its field would read a
// different number.
TEST(RetornoGenerico, NumerosDosBytesConferemComOTexto)
{
    std::mt19937 sorte(20261214);
    // Besides digits, signs and blanks: bytes no number has, ASCII (a letter, a point, a comma) or
    // not (a superscript two), and blanks in the wider sense (a tab, a no-break space).
    const QByteArray outros("0123456789 -+a9/.,\t\xa0\xb2");
    for (int volta = 0; volta < 40000; ++volta) {
        const int tamanho = static_cast<int>(sorte() % 21);
        const bool soDigitos = sorte() % 3 != 0;
        QByteArray linha;
        const int antes = static_cast<int>(sorte() % 9);
        for (int j = 0; j < antes + tamanho + 9; ++j)
            linha += static_cast<char>('0' + sorte() % 10);
        // Zeros alone, as most amounts are, or zeros but for one character anywhere.
        const int zeros = static_cast<int>(sorte() % 3);
        for (int j = antes; j < antes + tamanho; ++j) {
            if (zeros != 0)
                linha[j] = '0';
            else if (!soDigitos && sorte() % 4 == 0)
                linha[j] = outros.at(static_cast<qsizetype>(sorte() % static_cast<unsigned>(outros.size())));
        }
        if (zeros == 2 && tamanho > 0)
            linha[antes + static_cast<int>(sorte() % static_cast<unsigned>(tamanho))] = outros.at(static_cast<qsizetype>(sorte() % static_cast<unsigned>(outros.size())));
        const LinhaRetorno campo = LinhaRetorno(linha.constData(), linha.size()).mid(antes, tamanho);
        const QString texto = QString::fromLatin1(linha.constData() + antes, tamanho);
        ASSERT_EQ(campo.toString(), texto);
        bool lidoBytes = false, lidoTexto = false;
        ASSERT_EQ(paraInteiro(campo, &lidoBytes, -3), paraInteiro(texto, &lidoTexto, -3)) << texto.toStdString();
        ASSERT_EQ(lidoBytes, lidoTexto) << texto.toStdString();
        if (tamanho <= 15) {
            ASSERT_EQ(lerValor(campo), lerValor(texto)) << texto.toStdString();
        }
        if (tamanho == 8) {
            ASSERT_EQ(lerData8(campo), lerData8(texto)) << texto.toStdString();
        }
    }
}

// Fields trimmed on the bytes as the decoded text is, over runs of blanks longer than a word at
// either end, blanks alone, and blanks in the wider sense next to them.
TEST(RetornoGenerico, CamposAparadosComoOTexto)
{
    const char* const casos[] = {
        "",
        " ",
        "        ",
        "                         ",
        "a",
        "  a  ",
        "         a",
        "a         ",
        "                 12345                 ",
        "\t         x",
        "x         \t",
        "          \xa0",
        "\xa0        y        \xa0",
        "ab        cd",
        "        \t        ",
    };
    for (const char* c : casos) {
        const QByteArray b(c);
        const LinhaRetorno campo(b.constData(), b.size());
        EXPECT_EQ(campo.trimmed().toString(), campo.toString().trimmed()) << '"' << c << '"';
    }
}

// Inside a return's reading each distinct six-place date is worked out once: every field, read
// again and among many others (every day of three years and some that are no dates, far more than
// the dates kept), gives the date the reading outside gives, the two-digit year placed alike.
TEST(RetornoGenerico, DatasDoArquivoComoForaDele)
{
    std::vector<QByteArray> campos = {"000000", "      ", "999999", "290224", "290223", "290200", "310425",
                                      "12A456", " 10524", "01/05/", "150176", "150175", "150126", "150177"};
    for (QDate d(2023, 1, 1); d.year() < 2026; d = d.addDays(1))
        campos.push_back(d.toString(u"ddMMyy").toLatin1());
    std::vector<QDate> fora;
    for (const QByteArray& c : campos)
        fora.push_back(lerData6(QString::fromLatin1(c)));
    EXPECT_EQ(fora[3], QDate(2024, 2, 29));
    EXPECT_EQ(fora[4], QDate());
    const DatasDoRetorno datas;
    for (int volta = 0; volta < 2; ++volta)
        for (std::size_t i = 0; i < campos.size(); ++i) {
            const std::size_t k = volta == 0 ? i : campos.size() - 1 - i;
            ASSERT_EQ(lerData6(LinhaRetorno(campos[k].constData(), 6)), fora[k]) << campos[k].constData();
        }
}

// A narrow number's field made at its width in the shared texts reads as the zeros padded ahead of
// it would, ended by a null, among many (across blocks); a field of other bytes, or already as wide,
// is its own text.
TEST(RetornoGenerico, NumerosComZerosNosTextosCompartilhados)
{
    std::vector<QByteArray> campos;
    for (int i = 0; i < 2000; ++i)
        campos.push_back(QByteArray::number(i * 7919 % 10000000).rightJustified(7, '0'));
    campos.insert(campos.end(), {"12 4567", "1234-67", "", "123456789012", "1234567890123"});
    TextosRetorno fabrica;
    std::vector<QString> feitos;
    for (const QByteArray& c : campos)
        feitos.push_back(fabrica.textoComZeros(LinhaRetorno(c.constData(), c.size()), 12));
    for (std::size_t i = 0; i < campos.size(); ++i) {
        const QString campo = QString::fromLatin1(campos[i]);
        const bool digitos = !campo.isEmpty() && std::all_of(campo.cbegin(), campo.cend(), [](QChar c) { return c.isDigit(); });
        ASSERT_EQ(feitos[i], digitos ? campo.rightJustified(12, u'0') : campo) << campos[i].constData();
        ASSERT_EQ(feitos[i].utf16() ? feitos[i].utf16()[feitos[i].size()] : u'\0', u'\0');
    }
}

// Texts made in shared blocks read as the fields' own texts, end with a null as every text does,
// and stay apart: changing one (while it shares its block, or once it is the last there) leaves
// the others as they were, and a text outlives the maker and every other text of its block.
TEST(RetornoGenerico, TextosEmBlocosCompartilhados)
{
    QByteArray bytes;
    for (int i = 0; i < 3000; ++i)
        bytes += QByteArray::number(i * 7919) + (i % 5 == 0 ? "\xC7\x80 " : "X");
    bytes += QByteArray(900, 'L');
    const LinhaRetorno linha(bytes.constData(), bytes.size());
    std::vector<QString> textos;
    std::vector<qsizetype> inicios;
    {
        TextosRetorno fabrica;
        EXPECT_TRUE(fabrica.texto(linha.mid(0, 0)).isNull());
        for (qsizetype k = 0, n = 1; k + n <= linha.size(); k += n, n = n % 23 + 1) {
            textos.push_back(fabrica.texto(linha.mid(k, n)));
            inicios.push_back(k);
        }
        // Longer than a block's share: a text of its own.
        textos.push_back(fabrica.texto(linha.right(900)));
        inicios.push_back(linha.size() - 900);
    }
    ASSERT_GT(textos.size(), 1000u);
    for (std::size_t i = 0; i < textos.size(); ++i) {
        const QString& t = textos[i];
        ASSERT_EQ(t, linha.mid(inicios[i], t.size()).toString()) << i;
        ASSERT_EQ(t.utf16()[t.size()], u'\0') << i;
    }
    std::vector<QString> copias(textos.begin(), textos.end());
    // Changed while its block is shared: the neighbours keep their characters.
    textos[10].append(QStringLiteral("ZZZZZZZZ"));
    textos[11][0] = u'#';
    textos[12].prepend(u'<');
    for (std::size_t i = 9; i < 14; ++i)
        if (i < 10 || i > 12) {
            ASSERT_EQ(textos[i], copias[i]) << i;
        }
    EXPECT_EQ(textos[10], copias[10] + QStringLiteral("ZZZZZZZZ"));
    EXPECT_EQ(textos[11].mid(1), copias[11].mid(1));
    EXPECT_EQ(textos[12], u'<' + copias[12]);
    // Blank fields of every width around the words read eight at a time, and past the longest kept
    // blank: blanks alone, ended by a null, changed apart from each other and from a text made next.
    {
        const QByteArray brancos = QByteArray(70, ' ') + "7 ";
        const LinhaRetorno l(brancos.constData(), brancos.size());
        TextosRetorno fabrica;
        for (const qsizetype n : {1, 7, 8, 9, 15, 16, 63, 64, 65, 70}) {
            QString t = fabrica.texto(l.mid(0, n));
            ASSERT_EQ(t, QString(n, u' ')) << n;
            ASSERT_EQ(t.constData()[n], u'\0') << n;
            QString outro = fabrica.texto(l.mid(0, n));
            t[0] = u'x';
            ASSERT_EQ(outro, QString(n, u' ')) << n;
            ASSERT_EQ(fabrica.texto(l.mid(0, n)), QString(n, u' ')) << n;
        }
        // Not all blank: the field's own characters.
        EXPECT_EQ(fabrica.texto(l.mid(63, 9)), QStringLiteral("       7 "));
        EXPECT_EQ(fabrica.texto(l.mid(70, 2)), QStringLiteral("7 "));
    }
    // The last one standing in its block grows in place, over its dead neighbours' room.
    QString ultimo = textos[400];
    const QString esperado = ultimo + QString(300, u'y');
    // The last short text made: its block was still the maker's when the maker went.
    const QString derradeiro = textos[textos.size() - 2];
    textos.clear();
    copias.clear();
    // Alone in its block once the others and the maker are gone: the block counts no holder
    // that is not there (it would never be freed).
    EXPECT_TRUE(ultimo.isDetached());
    EXPECT_TRUE(derradeiro.isDetached());
    ultimo.append(QString(300, u'y'));
    EXPECT_EQ(ultimo, esperado);
    EXPECT_EQ(ultimo.utf16()[ultimo.size()], u'\0');
}

// An amount read at its width known in the reader is the amount the field's view gives, wherever
// the line ends: whole, cut inside the field, right at its start or before it; with digits alone,
// zeros, blanks, signs and other bytes in any of its places.
TEST(RetornoGenerico, ValoresDeLarguraFixaComoOCampo)
{
    std::mt19937 sorte(20261217);
    const QByteArray bytes("0000000000123456789    -+,.a\xa0");
    for (int volta = 0; volta < 20000; ++volta) {
        QByteArray l(static_cast<int>(sorte() % 48), '0');
        const int forma = static_cast<int>(sorte() % 4);
        for (char& c : l)
            c = forma == 0 ? '0' : forma == 1 ? ' '
                                              : bytes.at(static_cast<qsizetype>(sorte() % static_cast<unsigned>(bytes.size())));
        if (forma < 2 && !l.isEmpty() && sorte() % 2)
            l[static_cast<qsizetype>(sorte() % static_cast<unsigned>(l.size()))] = '7';
        const LinhaRetorno linha(l.constData(), l.size());
        const int inicio = 1 + static_cast<int>(sorte() % 34);
        ASSERT_EQ(lerValorFixo<15>(linha, inicio), lerValor(posicao(linha, inicio, 15))) << l.constData() << " @" << inicio;
        ASSERT_EQ(lerValorFixo<13>(linha, inicio), lerValor(posicao(linha, inicio, 13))) << l.constData() << " @" << inicio;
    }
}

// A reader's our number set from the field's bytes is the one set from the field's text: digits
// alone (the bank's width then depends on how many, for Banco do Brasil), among blanks or other
// characters, in whole words of eight or not, none at all, more than the bank takes (the same
// refusal) and more than the digits gathered on the stack.
TEST(RetornoGenerico, NossoNumeroDosBytesComoDoTexto)
{
    TVORaBoleto b;
    teste::configurarBB(b);
    const QByteArray casos[] = {
        "",
        "1",
        "12345678",
        "0000012345",
        "12345678901",
        "   12345  ",
        "        12345678        ",
        "1234 678 0",
        "AB12CD",
        "ABC",
        "        ",
        "12345678901234567890123",
        "1234567\xb2"
        "89",
        "12345678\xa0",
        QByteArray(70, '1'),
        QByteArray(60, ' ') + "42" + QByteArray(10, ' '),
        QByteArray(70, 'x'),
        // The places after the last whole word: digits after a word of digits, or not.
        "123456789012345",
        "12345678901234567",
        "1234567890123456789",
        "12345678 234567",
        "1234567890123 5",
        "        1234567",
        "1234 678901234X",
    };
    TextosRetorno textos;
    for (const QByteArray& c : casos) {
        const LinhaRetorno campo(c.constData(), c.size());
        TVORaTitulo& dosBytes = b.CriarTituloNaLista();
        TVORaTitulo& doTexto = b.CriarTituloNaLista();
        dosBytes.setCarteira(QStringLiteral("17"));
        doTexto.setCarteira(QStringLiteral("17"));
        const QString erroBytes = mensagemDe([&] { dosBytes.setNossoNumero(campo, textos); });
        const QString erroTexto = mensagemDe([&] { doTexto.setNossoNumero(textos.texto(campo), textos); });
        EXPECT_EQ(erroBytes, erroTexto) << c.constData();
        EXPECT_EQ(dosBytes.NossoNumero(), doTexto.NossoNumero()) << c.constData();
    }
    EXPECT_EQ(b.ListadeBoletos[6].NossoNumero(), QStringLiteral("0000012345"));
    EXPECT_EQ(b.ListadeBoletos[8].NossoNumero(), QStringLiteral("00000012345678901")) << "eleven digits take seventeen places";
}

// The walk the CNAB 240 readers share: which lines make titles and which are handed with the title
// being read, where a reader takes the lines after its T itself, passes lines over, starts the list
// again at a header met again, or walks other lines than those between the header and the trailer.
TEST(RetornoGenerico, CaminhadaDosSegmentos240)
{
    TVORaBoleto b;
    teste::configurarBB(b);
    // Line by line: the record type at 008 and the segment at 014.
    const auto registro = [](char tipo, char segmento) {
        QString l(240, u' ');
        l[7] = QChar::fromLatin1(tipo);
        l[13] = QChar::fromLatin1(segmento);
        return l;
    };
    const LinhasRetorno linhas {registro('0', ' '), registro('1', ' '), registro('3', 'U'), registro('3', 'T'),
                                registro('3', 'U'), registro('5', 'U'), registro('3', 'T'), registro('3', 'T'),
                                registro('3', 'Y'), registro('0', ' '), registro('3', 'T'), registro('3', 'U'),
                                registro('9', ' ')};
    // What each reading saw: "T3" a title made at line 3, "U4@3" line 4 handed with that title.
    QStringList vistos;
    const auto segmentoT = [&](TVORaTitulo* t, LinhaRetorno, int i) {
        t->SeuNumero = QString::number(i);
        vistos << QStringLiteral("T%1").arg(i);
    };
    const auto outro = [&](TVORaTitulo* t, LinhaRetorno, char segmento, int i) {
        vistos << QStringLiteral("%1%2@%3").arg(QChar::fromLatin1(segmento)).arg(i).arg(t->SeuNumero);
    };
    const auto titulos = [&] {
        QStringList r;
        for (int k = 0; k < b.ListadeBoletos.Count(); ++k)
            r << b.ListadeBoletos[k].SeuNumero;
        return r.join(u' ');
    };
    struct Caso {
        const char* nome;
        std::function<void()> ler;
        const char* vistos;
        const char* titulos;
    };
    const Caso casos[] = {
        {"every line between header and trailer", [&] { lerTitulos240(b, linhas, false, segmentoT, outro); },
         "T3 U4@3 U5@3 T6 T7 Y8@7  9@7 T10 U11@10", "3 6 7 10"},
        {"detail records alone", [&] { lerTitulos240(b, linhas, true, segmentoT, outro); },
         "T3 U4@3 T6 T7 Y8@7 T10 U11@10", "3 6 7 10"},
        {"a T that takes the line after it",
         [&] {
        lerTitulos240(
            b, linhas, false, [&](TVORaTitulo* t, LinhaRetorno l, int i) {
                segmentoT(t, l, i);
                return 1;
            },
            outro);
         },
         "T3 U5@3 T6 Y8@6  9@6 T10", "3 6 10"},
        {"a header met again starts the list again; every line walked",
         [&] {
        lerTitulos240(
            b, linhas, Caminhada240 {0, 0},
            [](LinhaRetorno l, int) { return l.byte(7) == '0' ? Linha240::recomecar : l.byte(7) == '3' ? Linha240::ler
                                                                                                       : Linha240::passar; },
            segmentoT, outro);
         },
         "T3 U4@3 T6 T7 Y8@7 T10 U11@10", "10"},
               {"from the third line to the fourth from the end", [&] { lerTitulos240(
                                                                            b, linhas, Caminhada240 {2, 3}, [](LinhaRetorno, int) { return Linha240::ler; }, segmentoT, outro); }, "T3 U4@3 U5@3 T6 T7 Y8@7  9@7", "3 6 7"},
               };
    for (const Caso& c : casos) {
        teste::novoTitulo(b, 1);
        vistos.clear();
        c.ler();
        EXPECT_EQ(vistos.join(u' '), QString::fromLatin1(c.vistos)) << c.nome;
        EXPECT_EQ(titulos(), QString::fromLatin1(c.titulos)) << c.nome << ": the list emptied first";
    }
}
