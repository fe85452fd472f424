/*
 * Computes the two ASBACE control digits and writes and reads the CNAB 400 records that Banese and
 * Banestes share. For a remittance, the header goes into the list of lines first and each title's
 * detail after it, because a detail takes its sequence number from the lines already there. For a
 * return, one function identifies the bank, checks or adopts the payee, then turns the detail
 * lines into titles on the bank's TVORaBoleto. The record layouts and the occurrence, rejection
 * and reason tables are constants shared by both banks, while Estadual400 and the reader's
 * parameters carry what differs.
 */
#include "finance/banks/estaduais.h"

#include "base/errors.h"
#include "finance/banks/banco.h"
#include "finance/banks/padrao.h"
#include "finance/banks/registro.h"
#include "finance/banks/tabelas.h"
#include "finance/banks/util.h"

#include <cmath>

namespace quorel::bancos {

namespace {

// Weighs the digits 2, 1, 2, 1... from the right and returns what is missing to the next multiple
// of 10. The key "16" gives 6 * 2 = 12, reduced to 3, plus 1 * 1, a sum of 4 and so the digit 6.
// The characters must already be digits, since the subtraction of '0' checks nothing.
int modulo10(QStringView chave)
{
    int soma = 0;
    int peso = 2;
    for (qsizetype i = chave.size() - 1; i >= 0; --i) {
        int p = (chave[i].unicode() - u'0') * peso;
        // A two-digit product counts as the sum of its digits, and for 10 to 18 taking 9 away
        // gives just that: 16 becomes 7, as 1 + 6.
        if (p > 9)
            p -= 9;
        soma += p;
        peso = peso == 2 ? 1 : 2;
    }
    // A sum that is already a multiple of 10 needs the digit 0; without this case the subtraction
    // would give 10, which is not a digit.
    const int r = soma % 10;
    return r == 0 ? 0 : 10 - r;
}

// Returns the modulus 11 remainder of the key followed by its first control digit, passed in
// `ultimo` so that no longer string has to be built. That digit takes weight 2, so the key itself
// starts at 3 from its last character. The caller turns the remainder into a digit, because a
// remainder of 1 calls for another first digit.
int resto11(QStringView chave, int ultimo)
{
    int soma = ultimo * 2;
    int peso = 3;
    for (qsizetype i = chave.size() - 1; i >= 0; --i) {
        soma += (chave[i].unicode() - u'0') * peso;
        // The weights run 3 to 7 on the first pass and then 2 to 7 over and over, the 2 having
        // gone to `ultimo` the first time.
        peso = peso == 7 ? 2 : peso + 1;
    }
    return soma % 11;
}

} // namespace

// The second digit depends on the first, so raising the first means weighing the key again. For
// "16" the first digit is 6 and the remainder (12 + 18 + 4) % 11 = 1; raised to 7, the remainder
// is 36 % 11 = 3, the second digit is 11 - 3 = 8 and the result is "78".
QString digitosASBACE(QStringView chave)
{
    // Only ASCII digits pass, because both sums subtract '0' from the raw character code; an empty
    // key passes and gives "00".
    for (QChar c : chave)
        if (c < u'0' || c > u'9')
            throw Erro(QStringLiteral("Chave ASBACE \"%1\" com caracteres que não são dígitos.").arg(chave.toString()));
    int d1 = modulo10(chave);
    int r = resto11(chave, d1);
    // Raising the first digit moves the remainder by 2 (or by 4 when 9 wraps to 0), so a
    // remainder of 1 never comes back: one raise is always enough.
    if (r == 1) {
        // The modulus wraps 9 to 0 so that the first control stays a single digit.
        d1 = (d1 + 1) % 10;
        r = resto11(chave, d1);
    }
    // With the remainder 1 ruled out above, 11 - r lies between 1 and 9 and fits one character; a
    // 1 would have given 10 here.
    const int d2 = r == 0 ? 0 : 11 - r;
    return QString(QChar(u'0' + d1)) + QChar(u'0' + d2);
}

// Checks the characters before the length, so a value that fails both is reported for its
// characters. With `tamanho` at 0 any length above zero is accepted.
void exigirDigitos(const QString& banco, const char* campo, const QString& valor, int tamanho)
{
    // Starting from the emptiness test makes an empty value fail even when no length is asked for,
    // as the loop below would find nothing wrong in it.
    bool digitos = !valor.isEmpty();
    for (QChar c : valor)
        digitos = digitos && c >= u'0' && c <= u'9';
    if (!digitos)
        throw Erro(QStringLiteral("%1: %2 \"%3\" deve ter só dígitos.").arg(banco, QString::fromUtf8(campo), valor));
    if (tamanho > 0 && valor.size() != tamanho)
        throw Erro(QStringLiteral("%1: %2 \"%3\" deve ter %4.")
                       .arg(banco, QString::fromUtf8(campo), valor,
                            tamanho == 1 ? QStringLiteral("um dígito") : QStringLiteral("%1 dígitos").arg(tamanho)));
}

namespace {

using F = Formato;

// The rejection reasons Banese and Banestes share, codes 1 to 68 in order.
const char* const kRejeicoesEstaduais[] = {
    "CODIGO DO BANCO INVALIDO",
    "CODIGO DO REGISTRO DETALHE INVALIDO",
    "CODIGO DE SEGMENTO INVALIDO",
    "CODIGO DE MOVIMENTO NÃO PERMITIDO PARA CARTEIRA",
    "CODIGO DE MOVIMENTO INVALIDO",
    "TIPO/NUMERO DE INCRIÇÃO DO CEDENTE INVALIDO",
    "AGENCIA/CONTA/DV INVALIDO",
    "NOSSO NUMERO INVALIDO",
    "NOSSO NUMERO DUPLICADO",
    "CARTEIRA INVALIDA",
    "FORMA DE CADASTRAMENTO DE TITULO INVALIDA",
    "TIPO DE DOCUMENTO INVALIDO",
    "IDENTIFICAÇÃO DA EMISSAO DE BOLETA INVALIDA",
    "IDENTIFICAÇÃO DA DISTRIBUIÇAO DA BOLETA INVALIDA",
    "CARACTERISTICAS DA COBRANÇA INCOMPATIVEIS",
    "DATA DE VENCIMENTO INVALIDA",
    "DATA DE VENCIMENTO ANTERIOR A DATA DE EMISSAO",
    "VENCIMENTO FORA DO PRAZO DE OPERAÇÃO",
    "TITULOS A CARGO DE BANCOS CORRESPODENTES COM VENCIMENTO INFERIOR A XX DIAS",
    "VALOR DO TITULO INVALIDO",
    "ESPECIE DO TITULO INVALIDO",
    "ESPECIE DO TITULO NAO PERMITIDO PARA A CARTEIRA",
    "ACEITE INVALIDO",
    "DATA DA EMISSÃO INVALIDA",
    "DATA DA EMISSÃO POSTERIOR A DATA DE ENTRADA",
    "CODIGO DE JUROS E MORA INVALIDO",
    "VALOR/TAXA JUROS INVALIDO",
    "CODIGO DO DESCONTO INVALIDO",
    "VALOR DO DESCONTO MAIOR OU IGUAL VALOR DO TITULO",
    "DESCONTO A CONCEDER NAO CONFERE",
    "CONCESSÃO DE DESCONTO - JA EXISTE DESCONTO ANTERIOR",
    "VALOR DO IOF INVALIDO",
    "VALOR DO ABATIMENTO INVALIDO",
    "VALOR DO ABATIMENTO MAIOR OU IGUAL AO TITULO",
    "VALOR A CONCEDER NAO CONFERE",
    "CONCESSÃO DE ABATIMENTO - JA EXISTE ABATIMENTO ANTERIOR",
    "CODIGO PARA PROTESTO INVALIDO",
    "PRAZO PARA PROTESTO INVALIDO",
    "PEDIDO DE PROTESTO NAO PERMITIDO PARA O TITULO",
    "TITULO COM ORDEM DE PROTESTO EMITIDA",
    "PEDIDO CANCELAMENTO/SUSTAÇÃO PARA TITULO SEM INSTRUÇÃO DE PROTESTO",
    "CODIGO PARA BAIXA/DEVOLUÇÃO INVALIDO",
    "PRAZO PARA BAIXA/DEVOLUÇÃO INVALIDO",
    "CODIGO DA MOEDA INVALIDO",
    "NOME DO SACADO NAO INFORMADO",
    "TIPO/NUMERO DE INSCRIÇÃO DO SACADO INVALIDO",
    "ENDEREÇO DO SACADO NÃO INFORMADO",
    "CEP INVALIDO",
    "CEP SEM PRAÇA DE COBRANÇA (NAO LOCALIZADO)",
    "CEP REFERENTE A UM BANCO CORRESPODENTE",
    "CEP INCOMPATIVEL COM A UNIDADE DA FEDERAÇÃO",
    "UNIDADE DA FEDERAÇÃO INVALIDA",
    "TIPO/NUMERO INSCRIÇÃO DO SACADOR/AVALISTA INVALIDO",
    "SACADOR AVALISTA NAO INFORMADO",
    "NOSSO NUMERO NO BANCO CORRESPODENTE NAO INFORMADO",
    "CODIGO DO BANCO CORRESPODENTE NAO INFORMADO",
    "CODIGO DA MULTA INVALIDO",
    "DATA DA MULTA INVALIDA",
    "VALOR PERCENTUAL DA MULTA INVALIDA",
    "MOVIMENTO PARA TITULO NAO CADASTRADO",
    "ALTERAÇÃO DA AGÊNCIA COBRADORA DV INVALIDO",
    "TIPO IMPRESSÃO INVALIDA",
    "ENTRADA TITULO JA CADASTRADO",
    "NUMERO LINHA INVALIDO",
    "CODIGO BANCO PARA DEBITO INVALIDO",
    "AGENCIA / CC /DV PARA DEBITO INVALIDO",
    "DADOS PARA DEBITO INCOMPATIVEL COM A IDENTIFICACAO DA EMISSAO DO BOLETO",
    "DEBITO AUTOMATICO AGENDADO",
};

// The tables' rows are data, in tabelas/estaduais.tsv, made into these arrays at build time.
#include "finance/banks/tabelas/estaduais.inc"

// The split and debit occurrences fill only the CNAB 240 list here, leaving the CNAB 400 one
// empty; the table below puts the same rows in both. The last list holds the occurrences common to
// the two layouts.
const TabelaOcorrencias kTabelaEstadual240 {kOcorrenciasRateioEstaduais, {}, kOcorrenciasEstaduais};
const TabelaOcorrencias kTabelaEstadual400 {kOcorrenciasRateioEstaduais, kOcorrenciasRateioEstaduais, kOcorrenciasEstaduais};

} // namespace

// Any value other than c400 picks the table that keeps the split and debit occurrences to CNAB
// 240. The reference is to a constant that lasts as long as the program, so callers may keep it.
const TabelaOcorrencias& ocorrenciasEstaduais(TVORaLayoutRemessa rateioTambemEm)
{
    return rateioTambemEm == c400 ? kTabelaEstadual400 : kTabelaEstadual240;
}

QString rejeicaoEstadual(int codigo)
{
    // Codes count from 1 and the array from 0, so code 1 reads entry 0 and code 68 entry 67. The
    // upper bound follows the array's size, which means a text inserted in the middle would shift
    // the code of all those after it.
    if (codigo >= 1 && codigo <= static_cast<int>(std::size(kRejeicoesEstaduais)))
        return QString::fromUtf8(kRejeicoesEstaduais[codigo - 1]);
    return {};
}

std::span<const MotivoBanco> motivosEstaduais() { return kMotivosEstaduais; }

// Adds to the common 400-column header the fields these banks place their own way. Each entry
// gives the first column, the width, the kind and the name; the names are what Registro::set looks
// for, so a rename here must be matched in gerarHeaderEstadual400. The layout is built once, on
// the first call.
const LayoutRegistro& layoutHeaderEstadual400()
{
    static const LayoutRegistro l("Header CNAB 400 (Banese, Banestes)", kPadraoHeader400, {
                                                                                              {27, 11, F::N, "Conta"},
                                                                                              {38, 9, F::Brancos, ""},
                                                                                              {80, 8, F::A, "NomeBanco"},
                                                                                              {88, 7, F::Brancos, ""},
                                                                                          });
    return l;
}

// The fields cover the 400 columns with no gap or overlap: each starts where the one before it
// ends, as "Valor" at 130 with width 10 leads to "Banco" at 140, and "Sequencia" at 395 with width
// 6 closes at 400. Changing a width means moving every field after it. This describes the
// remittance only; the return puts many fields in other columns and is read by position.
const LayoutRegistro& layoutDetalheEstadual400()
{
    static const LayoutRegistro l("Detalhe CNAB 400 (Banese, Banestes)", 400, {
                                                                                  {1, 1, F::Literal, "1"},
                                                                                  {2, 2, F::A, "TipoCedente"},
                                                                                  {4, 14, F::A, "CNPJCPF"},
                                                                                  {18, 11, F::N, "Conta"},
                                                                                  {29, 9, F::Brancos, ""},
                                                                                  {38, 25, F::A, "SeuNumero"},
                                                                                  {63, 10, F::A, "NossoNumero"},
                                                                                  {73, 1, F::A, "CodigoMulta"},
                                                                                  {74, 9, F::N, "Multa"},
                                                                                  {83, 6, F::Brancos, ""},
                                                                                  {89, 4, F::Literal, "0000"},
                                                                                  {93, 1, F::A, "TipoAvalista"},
                                                                                  {94, 14, F::N, "CNPJCPFAvalista"},
                                                                                  {108, 1, F::N, "Carteira"},
                                                                                  {109, 2, F::N, "Movimento"},
                                                                                  {111, 10, F::A, "NumeroDocumento"},
                                                                                  {121, 6, F::N, "Vencimento"},
                                                                                  {127, 3, F::Literal, "000"},
                                                                                  {130, 10, F::N, "Valor"},
                                                                                  {140, 3, F::N, "Banco"},
                                                                                  {143, 5, F::A, "Emissao"},
                                                                                  {148, 2, F::A, "Distribuicao"},
                                                                                  {150, 1, F::A, "Aceite"},
                                                                                  {151, 6, F::N, "DataDocumento"},
                                                                                  {157, 4, F::A, "Instrucoes"},
                                                                                  {161, 1, F::A, "CodigoMora"},
                                                                                  {162, 12, F::N, "ValorMora"},
                                                                                  {174, 6, F::N, "DataDesconto"},
                                                                                  {180, 13, F::N, "ValorDesconto"},
                                                                                  {193, 13, F::N, "ValorIOF"},
                                                                                  {206, 13, F::N, "ValorAbatimento"},
                                                                                  {219, 2, F::A, "TipoSacado"},
                                                                                  {221, 14, F::N, "CNPJCPFSacado"},
                                                                                  {235, 40, F::T, "NomeSacado"},
                                                                                  {275, 40, F::T, "Endereco"},
                                                                                  {315, 12, F::T, "Bairro"},
                                                                                  {327, 8, F::N, "CEP"},
                                                                                  {335, 15, F::T, "Cidade"},
                                                                                  {350, 2, F::A, "UF"},
                                                                                  {352, 40, F::T, "Mensagem"},
                                                                                  {392, 3, F::Literal, "000"},
                                                                                  {395, 6, F::N, "Sequencia"},
                                                                              });
    return l;
}

// Must run before any detail is added: as the first line of the list it makes the first title's
// sequence number 2. `NomeCedente`, `Banco` and `Data` are not among the fields added above; they
// belong to the common header layout.
void gerarHeaderEstadual400(TVORaBancoClass& banco, const QString& codigoConta, QStringList& remessa)
{
    Registro r(layoutHeaderEstadual400());
    r.set("Conta", codigoConta)
        .set("NomeCedente", banco.Cedente().Nome)
        .set("Banco", banco.Numero)
        .set("NomeBanco", banco.Nome)
        .set("Data", banco.Boleto().agora().date().toString(QStringLiteral("ddMMyy")));
    remessa.append(maiusculasAscii(r.montar()));
}

// Translates the payee's and title's enumerations into the banks' codes first, then fills the
// record field by field and appends it. The account, the instruction and the interest code arrive
// ready in `e`, as each bank works them out its own way.
void gerarDetalheEstadual400(TVORaBancoClass& banco, TVORaTitulo& t, const Estadual400& e, QStringList& remessa)
{
    const TVORaCedente& c = banco.Cedente();
    QString tipoCedente;
    switch (c.TipoInscricao) {
    case pFisica: tipoCedente = QStringLiteral("01"); break;
    case pJuridica: tipoCedente = QStringLiteral("02"); break;
    default: recusarSemCodigo(banco.Nome, "o tipo de inscrição do beneficiário", c.TipoInscricao == pOutras ? "pOutras" : "pNenhum");
    }
    // Both fields follow from who issues the slip: the client's own issue gives "00501" and "01",
    // the bank's gives "00000" and "21". They are set together so that the pair stays consistent.
    QString emissao, distribuicao;
    switch (c.ResponEmissao) {
    case tbCliEmite:
    case tbBancoNaoReemite:
        emissao = QStringLiteral("00501");
        distribuicao = QStringLiteral("01");
        break;
    case tbBancoEmite:
    case tbBancoReemite:
        emissao = QStringLiteral("00000");
        distribuicao = QStringLiteral("21");
        break;
    case tbBancoPreEmite: recusarSemCodigo(banco.Nome, "o emissor do boleto", "tbBancoPreEmite");
    }
    const TVORaSacadoAvalista& av = t.Sacado().SacadoAvalista;
    // The "0" stands when the guarantor has no document; the kind of person is looked at only when
    // there is one, and a kind that is neither of the two gives "9".
    QString tipoAvalista = QStringLiteral("0");
    if (!av.CNPJCPF.isEmpty())
        tipoAvalista = av.TipoPessoa == pFisica ? QStringLiteral("1") : av.TipoPessoa == pJuridica ? QStringLiteral("2")
                                                                                                   : QStringLiteral("9");
    // Protest counts only when its date is valid and later than the due date. It then takes all
    // four columns, "P6" and the days, so 15 days give "P615" and the title's own two instructions
    // are not sent; otherwise each of them fills two columns.
    const bool protesto = t.DataProtesto().isValid() && t.DataProtesto() > t.Vencimento();
    const auto dois = [](const QString& s) { return padEsquerda(s.trimmed(), 2); };
    // More than 99 days of protest does not fit the field: the record refuses it by name.
    const QString instrucoes = protesto
        ? QStringLiteral("P6") + dois(QString::number(diasCorridos(t.Vencimento(), t.DataProtesto())))
        : dois(t.Instrucao1) + dois(t.Instrucao2);
    const QString tipoSacado = t.Sacado().Pessoa == pFisica ? QStringLiteral("01")
        : t.Sacado().Pessoa == pJuridica                    ? QStringLiteral("02")
                                                            : QStringLiteral("99");
    // The percentage goes in hundredths, so 2.5 becomes 250. Rounding comes before the cast
    // because binary fractions can fall just short: 1.15 * 100 comes out slightly under 115 and a
    // bare cast would cut it to 114.
    const QString multa = QString::number(static_cast<qint64>(std::nearbyint(t.PercentualMulta * 100.0)));
    // Going through a number drops leading zeros, so "01" becomes "1" and fits the single column
    // of the field; cutting the text directly would have kept the "0".
    const QString carteira = QString::number(paraInteiro(t.Carteira().trimmed())).left(1);
    Registro r(layoutDetalheEstadual400());
    // Each name must exist in the layout above. A discount date that is invalid or earlier than
    // 2000 goes as empty text, the fine code is "1" only for a percentage above zero, and only the
    // first line of the message is sent.
    r.set("TipoCedente", tipoCedente)
        .set("CNPJCPF", padDireita(soDigitos(c.CNPJCPF()), 14, u'0'))
        .set("Conta", e.codigoConta)
        .set("SeuNumero", t.SeuNumero)
        // The last 8 digits, the ones the check digit weighs and the return gives back: the
        // first 8 of a 9-digit our number would drop its last digit and name another title.
        .set("NossoNumero", padDireita(t.NossoNumero().right(8) + banco.CalcularDigitoVerificador(t), 10, u'0'))
        .set("CodigoMulta", t.PercentualMulta > 0 ? "1" : "0")
        .set("Multa", multa)
        .set("TipoAvalista", tipoAvalista)
        .setSoDigitos("CNPJCPFAvalista", av.CNPJCPF)
        .set("Carteira", carteira)
        .set("Movimento", e.instrucao)
        .set("NumeroDocumento", t.NumeroDocumento)
        .set("Vencimento", data6Curto(t.Vencimento()))
        .set("Valor", centavosCurto(t.ValorDocumento()))
        .set("Banco", banco.Numero)
        .set("Emissao", emissao)
        .set("Distribuicao", distribuicao)
        .set("Aceite", t.Aceite == atSim ? "A" : "N")
        .set("DataDocumento", data6Curto(t.DataDocumento))
        .set("Instrucoes", instrucoes)
        .set("CodigoMora", e.codigoMora)
        .set("ValorMora", centavosCurto(t.ValorMoraJuros))
        .set("DataDesconto", t.DataDesconto.isValid() && t.DataDesconto >= QDate(2000, 1, 1) ? data6(t.DataDesconto) : QString())
        .set("ValorDesconto", centavosCurto(t.ValorDesconto))
        .set("ValorIOF", centavosCurto(t.ValorIOF))
        .set("ValorAbatimento", centavosCurto(t.ValorAbatimento))
        .set("TipoSacado", tipoSacado)
        .setSoDigitos("CNPJCPFSacado", t.Sacado().CNPJCPF)
        .set("NomeSacado", t.Sacado().NomeSacado)
        .set("Endereco", t.Sacado().Logradouro + t.Sacado().Numero)
        .set("Bairro", t.Sacado().Bairro)
        // The CEP as its eight digits: the text as typed ("49000-000") would lose its last digit.
        .set("CEP", cep8Curto(t.Sacado().CEP))
        .set("Cidade", t.Sacado().Cidade)
        .set("UF", t.Sacado().UF)
        .set("Mensagem", t.Mensagem.isEmpty() ? QString() : t.Mensagem.first())
        .set("Sequencia", static_cast<int>(remessa.size()) + 1);
    // The line is appended only once it has been built, so a title the record refuses leaves
    // nothing in the list and uses up no sequence number.
    remessa.append(maiusculasAscii(r.montar()));
}

namespace {

QDate dataCurtaEstadual(LinhaRetorno s) { return lerData6(s); }

// Maps a code and the same code plus 20 to one abbreviation: 2 and 22 both give "NP". A blank
// field is answered with "99" before any conversion to a number, and a code outside the list gives
// "DV".
QString especieEstadual400(LinhaRetorno codigo)
{
    if (codigo.trimmed().isEmpty())
        return QStringLiteral("99");
    switch (paraInteiro(codigo)) {
    case 1:
    case 21: return QStringLiteral("DM");
    case 2:
    case 22: return QStringLiteral("NP");
    case 3:
    case 23: return QStringLiteral("NS");
    case 4:
    case 24: return QStringLiteral("CS");
    case 5:
    case 25: return QStringLiteral("RC");
    case 10:
    case 30: return QStringLiteral("LC");
    case 11:
    case 31: return QStringLiteral("DS");
    default: return QStringLiteral("DV");
    }
}

} // namespace

// Needs at least one line, the header. The bank, the line count and the payee are all checked
// before the list of titles is cleared, so a refused file leaves the earlier titles in place. The
// payee's data and the titles are then replaced by what the file holds.
void lerRetornoEstadual400(TVORaBancoClass& banco, const LinhasRetorno& linhas, int posMotivos, int qtdMotivos,
                           bool recebidoLiquido)
{
    TVORaBoleto& b = banco.Boleto();
    const LinhaRetorno h = linhas.first();
    // Comes before anything is stored, so a file from another bank changes nothing in the
    // TVORaBoleto.
    if (paraInteiro(posicao(h, 77, 3), nullptr, -1) != banco.Numero)
        throw Erro(b.NomeArqRetorno + QStringLiteral("não é um arquivo de retorno do ") + banco.Nome);
    const QString nome = posicao(h, 47, 30).trimmed().toString();
    const QString conta = posicao(h, 27, 11).trimmed().toString();
    b.DataArquivo = dataCurtaEstadual(posicao(h, 95, 6));
    // A file of a header alone has no payee line to check and no titles: said so, never read
    // beyond its end.
    if (linhas.size() < 2)
        throw Erro(QStringLiteral("O Arquivo de Retorno:\r\n%1\r\nnão tem registros de títulos.").arg(b.NomeArqRetorno));
    // The payee's document comes from the first line after the header. Columns 4 to 17 hold a CNPJ
    // of 14 digits; a CPF takes the last 11 of them, from column 7, so the person type in columns
    // 2 and 3 has to be read first.
    const LinhaRetorno d1 = linhas.at(1);
    const bool fisica = paraInteiro(posicao(d1, 2, 2)) == 1;
    const QString documento = (fisica ? posicao(d1, 7, 11) : posicao(d1, 4, 14)).toString();
    TVORaCedente& c = b.Cedente;
    // With LeCedenteRetorno on, the payee is taken from the file without comparison. With it off,
    // document and account must match the configured ones; the account is compared by its ending,
    // cut to the length found in the file, so a longer configured account still matches.
    if (!b.LeCedenteRetorno) {
        if (documento != soDigitos(c.CNPJCPF()))
            throw Erro(QStringLiteral("CNPJ\\CPF do arquivo inválido"));
        if (conta != soDigitos(c.Conta()).right(conta.size()))
            throw Erro(QStringLiteral("Agencia\\Conta do arquivo inválido"));
    }
    // Reached in both modes, so even a payee that was checked takes its name and account as the
    // file writes them.
    c.TipoInscricao = fisica ? pFisica : pJuridica;
    c.Nome = nome;
    c.setCNPJCPF(documento);
    c.setConta(conta);

    b.ListadeBoletos.Clear();
    // The header and the last line are not titles, hence the 2; the size check above keeps the
    // result from going below zero.
    b.ListadeBoletos.Reservar(linhas.size() - 2);
    TextosRetorno textos;
    MemoriaDoRetorno memoria(banco);
    // Most titles come with every reason "00" (or blank, read so): one list of them for all.
    static const QString kZero = QStringLiteral("00");
    const QStringList semMotivo(qtdMotivos, kZero);
    // Starts after the header and stops before the last line; any line between them that does not
    // begin with '1' is skipped.
    for (int i = 1; i < linhas.size() - 1; ++i) {
        const LinhaRetorno l = linhas.at(i);
        if (!l.startsWith(u'1'))
            continue;
        TVORaTitulo& t = b.CriarTituloNaLista();
        t.SeuNumero = textos.texto(posicao(l, 38, 25));
        t.NumeroDocumento = textos.texto(posicao(l, 117, 10));
        // The occurrence is resolved before the reasons because the same reason code is described
        // according to the occurrence it comes with. `i + 1` is the line's number in the file
        // counted from 1.
        const int codigo = lerCodigoRetorno(posicao(l, 109, 2), i + 1, "Ocorrencia", 109, banco.Nome);
        t.OcorrenciaOriginal.Tipo = memoria.tipo(codigo);
        const auto semCodigo = [](LinhaRetorno m) { return m == QLatin1String("00") || m.trimmed().isEmpty(); };
        bool todosZero = true;
        // Reasons sit side by side in two columns each: with `posMotivos` at 301 and three
        // reasons, columns 301, 303 and 305 are looked at. The search stops at the first real
        // code.
        for (int k = 0; k < qtdMotivos && todosZero; ++k)
            todosZero = semCodigo(posicao(l, posMotivos + 2 * k, 2));
        if (todosZero) {
            t.MotivoRejeicaoComando = semMotivo;
        } else {
            // The list of codes keeps one entry per position, blanks included as "00", while
            // descriptions are added only for real codes. A line with "00", "07", "00" gives three
            // codes and one description, so the two lists must not be matched by index.
            for (int k = 0; k < qtdMotivos; ++k) {
                const int p = posMotivos + 2 * k;
                const LinhaRetorno m = posicao(l, p, 2);
                if (semCodigo(m)) {
                    t.MotivoRejeicaoComando.append(kZero);
                    continue;
                }
                t.MotivoRejeicaoComando.append(m.toString());
                t.DescricaoMotivoRejeicaoComando.append(memoria.descricaoMotivo(
                    t.OcorrenciaOriginal.Tipo, lerCodigoRetorno(m, i + 1, "MotivoRejeicao", p, banco.Nome)));
            }
        }
        t.DataOcorrencia = dataCurtaEstadual(posicao(l, 111, 6));
        // Asked once per code of the file (a code's text gives one kind).
        const LinhaRetorno especie = posicao(l, 174, 2);
        t.EspecieDoc = memoria.porCodigo(0, CampoCurto(especie), [especie](QStringView) { return especieEstadual400(especie); });
        t.setVencimento(dataCurtaEstadual(posicao(l, 147, 6)));
        // The template argument is the field's width and the last argument its first column: the
        // title's value takes columns 156 to 165. The 13-column amounts from 215 on follow one
        // another, IOF, abatement, discount, paid, interest and other credits, whatever the order
        // they are read in here.
        t.setValorDocumento(lerValorFixo<10>(l, 156));
        t.ValorIOF = lerValorFixo<13>(l, 215);
        t.ValorAbatimento = lerValorFixo<13>(l, 228);
        t.ValorDesconto = lerValorFixo<13>(l, 241);
        t.ValorMoraJuros = lerValorFixo<13>(l, 267);
        t.ValorOutrosCreditos = lerValorFixo<13>(l, 280);
        // Reads the 8 columns that the remittance fills with the last 8 digits of our number,
        // leaving out the check digit that follows them.
        t.setNossoNumero(posicao(l, 63, 8), textos);
        t.setCarteira(QStringView(CampoCurto(posicao(l, 108, 1))));
        t.ValorDespesaCobranca = lerValorFixo<13>(l, 176);
        const Currency pago = lerValorFixo<13>(l, 254);
        // With 100.00 paid and an expense of 2.50, the net form stores 100.00 in ValorPago and
        // 97.50 in ValorRecebido; the other stores 100.00 in ValorRecebido and does not touch
        // ValorPago. The expense must therefore be read before this point.
        if (recebidoLiquido) {
            t.ValorPago = pago;
            t.ValorRecebido = pago - t.ValorDespesaCobranca;
        } else {
            t.ValorRecebido = pago;
        }
        // The credit and write-off dates are both taken from the occurrence date's columns. A
        // field of zeros leaves the two as they were in the new title.
        if (paraInteiro(posicao(l, 111, 6)) != 0) {
            t.DataCredito = dataCurtaEstadual(posicao(l, 111, 6));
            t.DataBaixa = t.DataCredito;
        }
        t.CodigoLiquidacao = textos.texto(posicao(l, 83, 2));
    }
}

} // namespace quorel::bancos
