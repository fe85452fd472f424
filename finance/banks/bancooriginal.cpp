/*
 * Makes the slip numbers, bar code and CNAB 400 remittance of bank 212, and reads its CNAB 400
 * return back into titles. The writers fill a Registro by field name and append the finished line
 * to ARemessa, whose size gives the next sequence number, so the header goes in first and each
 * title's message record straight after its detail. The reader checks the header, takes the payee
 * from it and from the first record, then makes one title for each line starting with "1". The
 * check digit and the agreement code are made in one place each and shared by the methods that
 * need them.
 */
#include "finance/banks/bancooriginal.h"

#include "base/errors.h"
#include "finance/banks/numerocampo.h"
#include "finance/banks/padrao.h"
#include "finance/banks/registro.h"
#include "finance/banks/tabelas.h"
#include "finance/banks/util.h"

#include <cmath>
#include <cstdlib>

namespace quorel::bancos {

namespace {

using F = Formato;

// One row of a reason table. The struct has to stand above the include, whose arrays are made of
// it, and the text is UTF-8 because motivoOriginal decodes it so.
struct MotivoTexto {
    const char* codigo;
    const char* texto;
};

// The tables' rows are data, in tabelas/original.tsv, made into these arrays at build time.
#include "finance/banks/tabelas/original.inc"

// The third list alone is filled, and the lookups below ask for it with c400.
const TabelaOcorrencias kOcorrencias {{}, {}, kRetorno};

// Finds a reason by value when the code is a number, so "7" meets a row "07", and by exact text
// when it is not, provided letras allows it. The first matching row wins. A code that no row
// answers keeps its first two characters in front of "Outros motivos", so the user still sees what
// the bank sent.
QString motivoOriginal(std::span<const MotivoTexto> tabela, const QString& codigo, bool letras)
{
    bool numero = false;
    const qint64 n = paraInteiro(codigo, &numero);
    for (const MotivoTexto& m : tabela) {
        const QLatin1StringView chave(m.codigo);
        // Rows with a letter code are kept out of the numeric comparison by this test; without it
        // the value read from a text that is no number could be taken for a match.
        const bool chaveNumerica = m.codigo[0] >= '0' && m.codigo[0] <= '9';
        if (numero ? (chaveNumerica && paraInteiro(QString(chave)) == n) : (letras && codigo == chave))
            return QString::fromUtf8(m.texto);
    }
    return padEsquerda(codigo, 2).left(2) + QStringLiteral(" - Outros motivos");
}

// A date field of zeros means no date: "000000" has the value 0 and gives a null QDate instead of
// being read as a day.
QDate data6SeHouver(LinhaRetorno s) { return paraInteiro(s) > 0 ? lerData6(s) : QDate(); }

} // namespace

// Each row is start, width, format and name, counted from 1, and is laid over the standard header.
// The blank after ORIGINAL matters: the text must fill its fifteen places, 80 to 94, as the date
// is read from 95 in the return.
const LayoutRegistro& TVORaBancoOriginal::LayoutHeader400()
{
    static const LayoutRegistro l("Banco Original - header CNAB 400", kPadraoHeader400, {
                                                                                            {27, 20, F::A, "Convenio"},
                                                                                            {80, 15, F::Literal, "BANCO ORIGINAL "},
                                                                                        });
    return l;
}

// Our number takes places 63 to 72, its digit 73 and the blanks 74 to 89, so widening one field
// means moving its neighbours. Literal, blank and zero rows need no value from
// GerarRegistroTransacao400; that is why the movement "01" and the bank "212" are not set there.
const LayoutRegistro& TVORaBancoOriginal::LayoutDetalhe400()
{
    static const LayoutRegistro l("Banco Original - detalhe CNAB 400", kPadraoDetalhe400, {
                                                                                              {18, 20, F::A, "Convenio"},
                                                                                              {63, 10, F::N, "NossoNumero"},
                                                                                              {73, 1, F::A, "DigitoNossoNumero"},
                                                                                              {74, 16, F::Brancos, ""},
                                                                                              {108, 1, F::A, "Emissao"},
                                                                                              {109, 2, F::Literal, "01"},
                                                                                              {111, 10, F::T, "SeuNumeroCurto"},
                                                                                              {140, 3, F::Literal, "212"},
                                                                                              {148, 2, F::N, "Especie"},
                                                                                              {159, 2, F::Zeros, ""},
                                                                                              {193, 13, F::Zeros, ""},
                                                                                              {219, 2, F::N, "TipoSacado"},
                                                                                              {235, 30, F::T, "NomeSacado"},
                                                                                              {265, 10, F::Brancos, ""},
                                                                                              {352, 40, F::Brancos, ""},
                                                                                              {394, 1, F::Literal, "0"},
                                                                                          });
    return l;
}

// Replaces just the opening two places of the standard message record; the names Linha1 to Linha5
// and Sequencia come from kPadraoMensagem400.
const LayoutRegistro& TVORaBancoOriginal::LayoutMensagem400()
{
    static const LayoutRegistro l("Banco Original - mensagem CNAB 400", kPadraoMensagem400, {
                                                                                                {1, 2, F::Literal, "20"},
                                                                                            });
    return l;
}

TVORaBancoOriginal::TVORaBancoOriginal(TVORaBanco* AOwner)
    : TVORaBancoClass(AOwner)
{
    Nome = QStringLiteral("ORIGINAL");
    Numero = 212;
    Digito = 7;
    // LerRetorno400 cuts our number out of the line at this width and the check digit is computed
    // over it. The literal 10 in MontarCampoNossoNumero, MontarCodigoBarras and the detail layout
    // has to change with it.
    TamanhoMaximoNossoNum = 10;
    TamanhoAgencia = 4;
    TamanhoConta = 7;
    TamanhoCarteira = 3;
}

// Brings the number to the ten places it has in the detail before the sum, so four, three and ten
// digits go in. The slip, the free field and the remittance all take their digit from here and
// therefore agree.
QString TVORaBancoOriginal::CalcularDigitoVerificador(const TVORaTitulo& t)
{
    return digitoModulo10(Modulo, Cedente().Agencia() + t.Carteira() + padEsquerda(t.NossoNumero(), TamanhoMaximoNossoNum));
}

// The printed form, with separators: agency 0001 with digit 9, wallet 112 and number 0000012345
// give "00019/112/0000012345-" and then the check digit.
QString TVORaBancoOriginal::MontarCampoNossoNumero(const TVORaTitulo& t)
{
    const TVORaCedente& c = Cedente();
    return c.Agencia() + c.AgenciaDigito + u'/' + t.Carteira() + u'/' + padEsquerda(t.NossoNumero(), 10) + u'-'
        + CalcularDigitoVerificador(t);
}

// Agency and its digit are run together: 0001, 9 and payee code 1234567 print as "00019/1234567".
// Nothing here depends on the title.
QString TVORaBancoOriginal::MontarCampoCodigoCedente(const TVORaTitulo&)
{
    const TVORaCedente& c = Cedente();
    return c.Agencia() + c.AgenciaDigito + u'/' + c.CodigoCedente;
}

// Stops a slip that cannot have a valid bar code before the base class builds it. A number whose
// value is zero is refused first, with a message of its own, and then the width of each part is
// checked.
QString TVORaBancoOriginal::MontarCodigoBarras(const TVORaTitulo& t)
{
    if (paraInteiro(t.NossoNumero()) == 0)
        throw Erro(QStringLiteral("Banco ") + VORaBanco->Nome() + QStringLiteral(":: Nosso Número não Informado"));
    const TVORaCedente& c = Cedente();
    // Each part is copied as the payee keeps it: one of another width would shift the code.
    exigirLargura(Nome, "Agência", c.Agencia(), 4);
    exigirLargura(Nome, "Carteira", t.Carteira(), 3);
    exigirLargura(Nome, "Operação", c.Operacao, 7);
    exigirLargura(Nome, "Nosso Número", t.NossoNumero(), 10);
    // The checks have to come before this call, because DefineCampoLivreCodigoBarras joins the
    // parts without looking at them. 4 + 3 + 7 + 10 places and one check digit make the 25 of the
    // free field.
    return TVORaBancoClass::MontarCodigoBarras(t);
}

// Relies on MontarCodigoBarras having checked the widths: the operation and our number go in
// unpadded, so a direct caller must make sure of them itself.
QString TVORaBancoOriginal::DefineCampoLivreCodigoBarras(const TVORaTitulo& t)
{
    const TVORaCedente& c = Cedente();
    return c.Agencia() + t.Carteira() + c.Operacao + t.NossoNumero() + CalcularDigitoVerificador(t);
}

// Fifteen characters in all: agency 0001, digit 9 and operation 1234567 give "090000191234567".
// The header and each detail carry the same text, and LerRetorno400 counts on its order to find
// the operation again.
QString TVORaBancoOriginal::MontarConvenio()
{
    const TVORaCedente& c = Cedente();
    return QStringLiteral("090") + numeroNoCampo(Nome, "Agência", c.Agencia(), 4)
        + numeroNoCampo(Nome, "Dígito da agência", c.AgenciaDigito, 1) + numeroNoCampo(Nome, "Operação", c.Operacao, 7);
}

// Writes the first line of the file. The details count their sequence from the size of the list,
// so after this line alone the next record is number 2.
void TVORaBancoOriginal::GerarRegistroHeader400(int, QStringList& ARemessa)
{
    Registro r(LayoutHeader400());
    r.set("Convenio", MontarConvenio())
        .set("NomeCedente", Cedente().Nome)
        .set("Banco", VORaBanco->Numero())
        .set("Data", Boleto().agora().date().toString(QStringLiteral("ddMMyy")));
    ARemessa.append(maiusculasAscii(r.montar()));
}

// Works out the coded values first, then writes one detail and, if the title has informative
// lines, a message record behind it.
void TVORaBancoOriginal::GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa)
{
    const TVORaCedente& c = Cedente();
    const TVORaSacado& s = t.Sacado();
    // A fixed fine goes as its amount under code 1; a percentage with two decimals under code 2.
    QString codigoMulta = QStringLiteral("0");
    qint64 valorMulta = 0;
    if (t.PercentualMulta > 0) {
        codigoMulta = t.MultaValorFixo ? QStringLiteral("1") : QStringLiteral("2");
        // Rounded, not cut: 2.3 * 100 in floating point falls just under 230 and a plain cast
        // would send 229. The same factor serves both codes, 5.50 in money going as 550 and 2
        // percent as 200.
        valorMulta = static_cast<qint64>(std::nearbyint(t.PercentualMulta * 100.0));
    }
    // Both kinds of issue by the bank give "1"; whatever else ResponEmissao holds gives "D".
    const QString emissao = (c.ResponEmissao == tbBancoEmite || c.ResponEmissao == tbBancoReemite) ? QStringLiteral("1")
                                                                                                   : QStringLiteral("D");
    static const std::pair<const char*, const char*> kEspecies[] = {{"DM", "01"}, {"NP", "02"}, {"CH", "03"}, {"LC", "04"}, {"RC", "05"}, {"AP", "08"}, {"DS", "12"}};
    // Stays "99" when the table has no such kind, so an unlisted kind is still sent. The
    // comparison is exact: "DS" becomes "12", but "DS" with a blank after it stays "99".
    QString especie = QStringLiteral("99");
    for (const auto& [sigla, codigo] : kEspecies)
        if (t.EspecieDoc == QLatin1StringView(sigla))
            especie = QLatin1StringView(codigo).toString();
    // The title's own count of days wins. If it is zero and there is a protest date, the days
    // between due date and protest are used, without sign: due on the 10th and protest on the 15th
    // give 5.
    int diasProtesto = t.DiasDeProtesto();
    if (diasProtesto == 0 && t.DataProtesto().isValid())
        diasProtesto = std::abs(diasCorridos(t.Vencimento(), t.DataProtesto()));

    Registro r(LayoutDetalhe400());
    // The names tie each value to its place, so the order of these calls does not shape the line.
    // Instrucao1 and DiasProtesto both follow diasProtesto and must stay in step: 5 days send "00"
    // and 5, no days send "10" and 0. Likewise DiasMulta is 1 exactly when a fine amount is sent.
    r.set("TipoInscricao", c.TipoInscricao == pFisica ? "01" : "02")
        .setSoDigitos("CNPJCPF", c.CNPJCPF())
        .set("Convenio", MontarConvenio())
        .set("SeuNumero", t.SeuNumero)
        .set("NossoNumero", t.NossoNumero())
        .set("DigitoNossoNumero", CalcularDigitoVerificador(t))
        .set("CodigoMulta", codigoMulta)
        .set("ValorMulta", valorMulta)
        .set("DiasMulta", valorMulta > 0 ? 1 : 0)
        .set("Emissao", emissao)
        .set("SeuNumeroCurto", t.SeuNumero)
        .set("Vencimento", data6Curto(t.Vencimento()))
        .set("Valor", centavosCurto(t.ValorDocumento()))
        .set("Especie", especie)
        .set("Aceite", t.Aceite == atSim ? "A" : "N")
        .set("DataDocumento", data6Curto(t.DataDocumento))
        .set("Instrucao1", diasProtesto > 0 ? "00" : "10")
        .set("ValorMora", centavosCurto(t.ValorMoraJuros))
        .set("DataDesconto", t.DataDesconto.isValid() ? data6(t.DataDesconto) : QStringLiteral("0"))
        .set("ValorDesconto", centavosCurto(t.ValorDesconto))
        .set("ValorAbatimento", centavosCurto(t.ValorAbatimento))
        .set("TipoSacado", s.Pessoa == pFisica ? "01" : "02")
        .setSoDigitos("CNPJCPFSacado", s.CNPJCPF)
        .set("NomeSacado", removerAcentos(s.NomeSacado))
        .set("Endereco", removerAcentos(s.Logradouro + u' ' + s.Numero + u' ' + s.Complemento))
        .set("Bairro", removerAcentos(s.Bairro))
        .set("CEP", cep8Curto(s.CEP))
        .set("Cidade", removerAcentos(s.Cidade))
        .set("UF", removerAcentos(s.UF))
        .set("DiasProtesto", diasProtesto)
        .set("Sequencia", static_cast<int>(ARemessa.size()) + 1);
    ARemessa.append(maiusculasAscii(r.montar()));
    // Comes after the append above, since the message takes its sequence from the list's size:
    // with the detail as record 2, the message is 3.
    MontarRegistroMensagem400(t, ARemessa);
}

void TVORaBancoOriginal::MontarRegistroMensagem400(const TVORaTitulo& t, QStringList& ARemessa)
{
    // The lines are joined before the test, so a list holding nothing but empty strings also
    // writes no record.
    if (t.Informativo().join(QString()).isEmpty())
        return;
    // The record has five lines whatever the title has; an index past the end gives an empty text
    // instead of reading outside the list, and a sixth line is not sent.
    const auto linha = [&t](int i) { return i < t.Informativo().size() ? removerAcentos(t.Informativo().at(i)) : QString(); };
    Registro r(LayoutMensagem400());
    r.set("Linha1", linha(0))
        .set("Linha2", linha(1))
        .set("Linha3", linha(2))
        .set("Linha4", linha(3))
        .set("Linha5", linha(4))
        .set("Sequencia", static_cast<int>(ARemessa.size()) + 1);
    ARemessa.append(maiusculasAscii(r.montar()));
}

// Turns the table's answer toRetornoOutrasOcorrencias into no kind at all, so such a title also
// gets no rejection reasons in LerRetorno400.
TVORaTipoOcorrencia TVORaBancoOriginal::CodOcorrenciaToTipo(int codigo)
{
    const TVORaTipoOcorrencia t = kOcorrencias.tipo(c400, codigo);
    return t == toRetornoOutrasOcorrencias ? toTipoOcorrenciaNenhum : t;
}

// Asks whether the kind has a code in the CNAB 400 table; one without a code is described as
// "Outras ocorrências", whatever text the table gave.
QString TVORaBancoOriginal::TipoOcorrenciaToDescricao(TVORaTipoOcorrencia t)
{
    const QString d = kOcorrencias.descricao(c400, t);
    return kOcorrencias.codigo(c400, t).isEmpty() ? QStringLiteral("Outras ocorrências") : d;
}

// The kind picks the table, as the bank's reason codes depend on what was refused. Letter codes
// are looked up for refused instructions and registrations; for a refused write-off they end in
// "Outros motivos". Other kinds have no reasons and give an empty text.
QString TVORaBancoOriginal::CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, const QString& codigo)
{
    switch (t) {
    case toRetornoBaixaRejeitada: return motivoOriginal(kBaixaRejeitada, codigo, false);
    case toRetornoInstrucaoRejeitada: return motivoOriginal(kInstrucaoRejeitada, codigo, true);
    case toRetornoRegistroRecusado: return motivoOriginal(kRegistroRecusado, codigo, true);
    default: return {};
    }
}

// Needs at least the header line, which is read before the size is tested. The bank is checked
// before the payee or the list of titles is touched.
void TVORaBancoOriginal::LerRetorno400(const LinhasRetorno& ARetorno)
{
    TVORaBoleto& b = Boleto();
    const LinhaRetorno h = ARetorno.first();
    ConferirBancoRetorno(posicao(h, 77, 3));
    if (ARetorno.size() < 2)
        throw Erro(QStringLiteral("O Arquivo de Retorno:\r\n%1\r\nnão tem registros de títulos.").arg(b.NomeArqRetorno));
    b.DataArquivo = lerData6(posicao(h, 95, 6));
    const LinhaRetorno d1 = ARetorno.at(1);
    TVORaCedente& c = b.Cedente;
    c.Nome = posicao(h, 47, 30).trimmed().toString();
    c.setCNPJCPF(posicao(d1, 4, 14).trimmed().toString());
    // The agreement code starts at place 18 with "090" (3), agency (4) and digit (1), so the
    // operation begins at 18 + 8 = 26. The twelve places run to the end of that twenty-place
    // field, and the trim drops what follows the seven digits.
    c.Operacao = posicao(d1, 26, 12).trimmed().toString();
    c.TipoInscricao = paraInteiro(posicao(d1, 2, 2)) == 1 ? pFisica : pJuridica;

    b.ListadeBoletos.Clear();
    b.ListadeBoletos.Reservar(ARetorno.size() - 2);
    // Made once for the whole file and shared by its titles; moving these two into the loop would
    // lose what they hold from one line to the next.
    TextosRetorno textos;
    MemoriaDoRetorno memoria(*this);
    // Leaves out the first and last lines, the header and the trailer.
    for (int i = 1; i < ARetorno.size() - 1; ++i) {
        const LinhaRetorno l = ARetorno.at(i);
        if (!l.startsWith(u'1'))
            continue;
        TVORaTitulo& t = b.CriarTituloNaLista();
        // The kind of title is a digit; a blank or letter is a file of another layout, not "simple".
        const QChar carac = l.size() >= 108 ? l.at(107) : QChar(u' ');
        // An error here ends the reading of the whole file. The message gives i + 1 because people
        // count lines from one: i = 1 is the second line.
        if (carac < u'0' || carac > u'9')
            throw Erro(QStringLiteral("Linha %1 do arquivo de retorno, campo CaracTitulo (posição 108): \"%2\" não é um "
                                      "número. O arquivo não segue o layout do %3.")
                           .arg(i + 1)
                           .arg(carac)
                           .arg(Nome));
        // A 0 or a 5 to 9 passes the digit test above but leaves the kind the title was created
        // with.
        switch (carac.unicode()) {
        case u'1': t.CaracTitulo = tcSimples; break;
        case u'2': t.CaracTitulo = tcVinculada; break;
        case u'3': t.CaracTitulo = tcCaucionada; break;
        case u'4': t.CaracTitulo = tcDescontada; break;
        default: break;
        }
        t.SeuNumero = textos.texto(posicao(l, 117, 10));
        t.NumeroDocumento = textos.texto(posicao(l, 38, 25));
        t.setCarteira(QStringView(CampoCurto(posicao(l, 83, 3))));
        t.OcorrenciaOriginal.Tipo = memoria.tipo(static_cast<int>(paraInteiro(posicao(l, 109, 2))));
        const TVORaTipoOcorrencia tipo = t.OcorrenciaOriginal.Tipo;
        // The same three kinds that CodMotivoRejeicaoToDescricao has tables for; a kind added
        // there has to be added here too.
        if (tipo == toRetornoBaixaRejeitada || tipo == toRetornoInstrucaoRejeitada || tipo == toRetornoRegistroRecusado) {
            // Three codes of two characters, at 378, 380 and 382.
            for (int p = 378; p <= 382; p += 2) {
                const QString m = posicao(l, p, 2).toString();
                // A blank reason is none, as "00" is.
                if (m == u"00" || m.trimmed().isEmpty())
                    continue;
                // Code and text are appended together, so the same index in both lists speaks of
                // the same reason.
                t.MotivoRejeicaoComando.append(m);
                t.DescricaoMotivoRejeicaoComando.append(CodMotivoRejeicaoToDescricao(tipo, m));
            }
        }
        t.DataOcorrencia = lerData6(posicao(l, 111, 6));
        // Compared by value, so "01" is 1. A code not listed leaves EspecieDoc untouched.
        switch (paraInteiro(posicao(l, 174, 2))) {
        case 1: t.EspecieDoc = QStringLiteral("DM"); break;
        case 2: t.EspecieDoc = QStringLiteral("NP"); break;
        case 3: t.EspecieDoc = QStringLiteral("CH"); break;
        case 4: t.EspecieDoc = QStringLiteral("LC"); break;
        case 5: t.EspecieDoc = QStringLiteral("RC"); break;
        case 8: t.EspecieDoc = QStringLiteral("AS"); break;
        case 12: t.EspecieDoc = QStringLiteral("DS"); break;
        case 31: t.EspecieDoc = QStringLiteral("CC"); break;
        case 99: t.EspecieDoc = QStringLiteral("Outros"); break;
        default: break;
        }
        t.setVencimento(data6SeHouver(posicao(l, 147, 6)));
        t.setValorDocumento(lerValorFixo<13>(l, 153));
        t.ValorRecebido = lerValorFixo<13>(l, 254);
        t.ValorAbatimento = lerValorFixo<13>(l, 228);
        t.ValorDesconto = lerValorFixo<13>(l, 241);
        t.ValorMoraJuros = lerValorFixo<13>(l, 267);
        t.ValorDespesaCobranca = lerValorFixo<13>(l, 176);
        // Takes places 63 to 72; the check digit at 73 stays out, as the title keeps the number
        // without it.
        t.setNossoNumero(posicao(l, 63, TamanhoMaximoNossoNum), textos);
        t.DataCredito = data6SeHouver(posicao(l, 386, 6));
    }
}

QUOREL_CLASSE_DE_BANCO(TVORaBancoOriginal)

} // namespace quorel::bancos
