/*
 * Forms the our number and free field of bank 399, writes its CNAB 400 remittance and reads its
 * CNAB 400 and CNAB 240 returns. The wallet steers the number's size and digits, the printed payee
 * code and the free field. MontarCampoNossoNumero supplies the number to the printed slip, the CSB
 * free field and the remittance detail, so a change there reaches all three. The digit calculator
 * Modulo is shared state that each calculation sets up again. Both return readers check the bank
 * first, then deal with the payee and then fill titles, using text and code caches that last for
 * one file.
 */
#include "finance/banks/bancohsbc.h"

#include "base/errors.h"
#include "finance/banks/padrao.h"
#include "finance/banks/registro.h"
#include "finance/banks/segmentos240.h"
#include "finance/banks/tabelas.h"
#include "finance/banks/util.h"

#include <cmath>
#include <cstdlib>

namespace quorel::bancos {

namespace {

using F = Formato;

// The tables' rows are data, in tabelas/hsbc.tsv, made into these arrays at build time.
#include "finance/banks/tabelas/hsbc.inc"

const TabelaOcorrencias kTabela {{}, {}, kOcorrencias};

// A wallet is known by its letters or by its number; the returns bring it as a single character,
// so "1" has to count as CSB. The comparison is exact: "001" or a value with spaces does not match
// unless the caller trims it first.
bool csb(QStringView carteira) { return carteira == u"CSB" || carteira == u"1"; }
bool cnr(const QString& carteira) { return carteira == u"CNR" || carteira == u"2"; }

// N(k): right-aligned in k, "0" on the left; a longer value keeps its first k.
QString nk(const QString& v, int k) { return v.size() >= k ? v.left(k) : padEsquerda(v, k); }

// Columns count from 1, as in the layouts below: pos(h, 77, 3) reads the columns that the header
// layout describes as {77, 3}.
template <typename Linha>
[[gnu::always_inline]] inline auto pos(const Linha& linha, int inicio, int tamanho) { return posicao(linha, inicio, tamanho); }

QDate data6Retorno(LinhaRetorno l, int inicio) { return lerData6(pos(l, inicio, 6)); }
QDate data8Retorno(LinhaRetorno l, int inicio) { return lerData8(pos(l, inicio, 8)); }

const std::pair<const char*, const char*> kEspecies[] = {{"DP", "01"}, {"NP", "02"}, {"NS", "03"}, {"RC", "05"}, {"DS", "10"}, {"SD", "08"}, {"CE", "09"}, {"PD", "98"}};

// Spaces are ignored when looking for the abbreviation, so "DP " gives "01". A species outside the
// list is passed on unchanged, which lets a title carry the bank's code directly.
QString especie(const QString& e)
{
    for (const auto& [sigla, codigo] : kEspecies)
        if (e.trimmed() == QLatin1StringView(sigla))
            return QLatin1StringView(codigo).toString();
    return e;
}

// Gives the distance in days without its sign, so the order of the two dates does not matter: five
// days before or after is "5".
QString dias(const QDate& a, const QDate& b) { return QString::number(std::abs(diasCorridos(a, b))); }

} // namespace

TVORaBancoHSBC::TVORaBancoHSBC(TVORaBanco* AOwner)
    : TVORaBancoClass(AOwner)
{
    Digito = 9;
    Nome = QStringLiteral("HSBC");
    Numero = 399;
    TamanhoMaximoNossoNum = 13;
    TamanhoAgencia = 4;
    TamanhoConta = 5;
    TamanhoCarteira = 3;
}

// The size follows the title's own wallet: five digits for CSB, thirteen for the others. It is
// never kept from one title to the next, which would refuse a CNR number after a CSB title.
int TVORaBancoHSBC::CalcularTamMaximoNossoNumero(const QString& carteira, const QString&, const QString&)
{
    // Seen trimmed in place: a return asks this of every title it reads.
    const QStringView w = aparado(carteira);
    // Without a wallet there is no way to choose between five and thirteen digits, so the title is
    // refused instead of being given a default size.
    if (w.isEmpty())
        throw Erro(QStringLiteral("Banco HSBC requer que a carteira seja informada antes do Nosso Número."));
    return csb(w) ? 5 : TamanhoMaximoNossoNum;
}

// Modulo keeps its settings between calls, and MontarCampoNossoNumero gives it another final
// multiplier. The defaults are therefore asked for before the document is set; without that, the
// digit could depend on which title was handled before.
QString TVORaBancoHSBC::CalcularDigito(const QString& digitos)
{
    Modulo.CalculoPadrao();
    Modulo.setDocumento(digitos);
    Modulo.Calcular();
    return QString::number(Modulo.DigitoFinal());
}

// D1 over the our number, "4", then D2 over the sum of the number with D1 and 4, the payee
// code and the due date.
QString TVORaBancoHSBC::CalcularDigitoVerificador(const TVORaTitulo& t)
{
    // Longer numbers keep their last thirteen digits and shorter ones get zeros on the left: "123"
    // becomes "0000000000123". D1 is taken over this form, so the padding is part of the
    // calculation.
    const QString n13 = padEsquerda(t.NossoNumero().right(13), 13);
    const QString d1 = CalcularDigito(n13);
    bool ok = false;
    const qint64 cedente = Cedente().CodigoCedente.trimmed().toLongLong(&ok);
    // A code that cannot be read would enter the sum as zero and give a digit that looks right but
    // belongs to another payee, so it stops here with the field named.
    if (!ok)
        throw Erro(QStringLiteral("HSBC: o código do cedente \"%1\" não é um número (campo CodigoCedente do dígito "
                                  "do Nosso Número).")
                       .arg(Cedente().CodigoCedente));
    // Number, D1 and "4" are joined as text and then read as one number of fifteen digits, which
    // fits in 64 bits. With number 123, a D1 of 5, payee 1234567 and due date 15/03/2024, the sum
    // is 12354 + 1234567 + 150324 = 1397245, and D2 is taken over that. A title without a due date
    // adds 0.
    const qint64 soma = QString(n13 + d1 + u'4').toLongLong() + cedente
        + (t.Vencimento().isValid() ? dataNoFormato(t.Vencimento(), QLatin1StringView("ddMMyy")).toLongLong() : 0);
    return d1 + u'4' + CalcularDigito(QString::number(soma));
}

// Outside CSB the result is the number, a dash and the three characters D1, "4" and D2. For CSB it
// is ten digits and one check digit with no dash, eleven characters in all when the parts have
// their full size.
QString TVORaBancoHSBC::MontarCampoNossoNumero(const TVORaTitulo& t)
{
    const QString& nn = t.NossoNumero();
    if (!csb(t.Carteira()))
        return nn + u'-' + CalcularDigitoVerificador(t);
    // A CSB number of six or more characters is taken as already holding the agreement, and its
    // last ten are used. A shorter one gets the five digits of Convenio in front: "12345" and
    // "00007" give "1234500007". The number itself is not padded here, so it has to arrive with
    // its five digits.
    const QString n = nn.size() >= 6 ? nn.right(10) : nk(Cedente().Convenio.trimmed(), 5) + nn.right(5);
    Modulo.CalculoPadrao();
    // This has to come after CalculoPadrao and before Calcular: CSB takes its weights up to 7 in
    // place of the default, and the reverse order would let the defaults replace it.
    Modulo.setMultiplicadorFinal(7);
    Modulo.setDocumento(n);
    Modulo.Calcular();
    return n.right(10) + QString::number(Modulo.DigitoFinal());
}

// CSB prints the agency before the payee code, other wallets the code alone.
QString TVORaBancoHSBC::MontarCampoCodigoCedente(const TVORaTitulo& t)
{
    const TVORaCedente& c = Cedente();
    return csb(t.Carteira()) ? c.Agencia() + u'-' + c.CodigoCedente : c.CodigoCedente;
}

// Day of the year in three digits, then the last digit of the year: 15/03/2024 is day 75, so
// "0754". A missing date gives "0000", keeping the four places that the CNR free field counts on.
QString TVORaBancoHSBC::DataToJuliano(const QDate& data)
{
    if (!data.isValid())
        return QStringLiteral("0000");
    return QStringLiteral("%1").arg(data.dayOfYear(), 3, 10, QLatin1Char('0')) + QString::number(data.year()).right(1);
}

QString TVORaBancoHSBC::DefineCampoLivreCodigoBarras(const TVORaTitulo& t)
{
    const TVORaCedente& c = Cedente();
    // Eleven digits of our number, four of agency, five of account, two of account digit and "001"
    // make the 25 of the free field. A one-character account digit such as "7" is written "07".
    // The our number is filled to 13 and cut back to its last 11, so a short one still takes
    // eleven places.
    if (csb(t.Carteira()))
        return padEsquerda(MontarCampoNossoNumero(t), 13).right(11) + nk(soDigitos(c.Agencia()), 4)
            + nk(soDigitos(c.Conta()), 5) + nk(soDigitos(c.ContaDigito), 2) + QStringLiteral("001");
    // Seven digits of payee code, thirteen of our number, four of date and "2" also make 25. Here
    // the our number goes without its three check characters.
    if (cnr(t.Carteira()))
        return nk(c.CodigoCedente.trimmed(), 7) + nk(t.NossoNumero().right(13), 13) + DataToJuliano(t.Vencimento())
            + u'2';
    // Other wallets have no free field, so the slip stops here, although MontarCampoNossoNumero
    // would still format a number for them the CNR way.
    throw Erro(QStringLiteral("Carteira Inválida.\r\nUtilize \"CSB\", \"CNR\", \"1\" ou \"2\""));
}

TVORaBancoClass::OcorrenciasDoBanco TVORaBancoHSBC::TabelaDeOcorrencias() { return {&kTabela, c400}; }
// Uses the same table as GerarRegistroTransacao400, which looks it up the other way round, so an
// instruction written by one is recognized by the other.
TVORaTipoOcorrencia TVORaBancoHSBC::CodOcorrenciaToTipoRemessa(int codigo)
{
    return tipoRemessa(codigosRemessaComuns(), codigo);
}

QString TVORaBancoHSBC::CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, int codigo)
{
    return motivoRejeicao({motivosRejeicaoComuns()}, t, codigo);
}

// ---------------------------------------------------------------- CNAB 400

const LayoutRegistro& TVORaBancoHSBC::LayoutHeader400()
{
    // A complete layout, not laid over a base like the detail. The agency is written twice, and
    // since fields are filled by name each place has a name of its own. LerRetorno400 reads agency
    // and account from these same columns, 28 and 38. The fixed "000001" at the end requires this
    // to be the first line of the file.
    static const LayoutRegistro l("HSBC - header CNAB 400", 400, {
                                                                     {1, 11, F::Literal, "01REMESSA01"},
                                                                     {12, 15, F::A, "Servico"},
                                                                     {27, 1, F::Literal, "0"},
                                                                     {28, 4, F::N, "Agencia"},
                                                                     {32, 2, F::Literal, "55"},
                                                                     {34, 4, F::N, "Agencia2"},
                                                                     {38, 7, F::N, "ContaEDigito"},
                                                                     {45, 2, F::Brancos, ""},
                                                                     {47, 30, F::T, "NomeCedente"},
                                                                     {77, 3, F::Literal, "399"},
                                                                     {80, 15, F::A, "NomeBanco"},
                                                                     {95, 6, F::N, "Data"},
                                                                     {101, 5, F::Literal, "01600"},
                                                                     {106, 3, F::Literal, "BPI"},
                                                                     {109, 2, F::Brancos, ""},
                                                                     {111, 7, F::Literal, "LANCV08"},
                                                                     {118, 277, F::Brancos, ""},
                                                                     {395, 6, F::Literal, "000001"},
                                                                 });
    return l;
}

const LayoutRegistro& TVORaBancoHSBC::LayoutDetalhe400()
{
    // Laid over kPadraoDetalhe400, which supplies fields set by the writer but not listed here,
    // such as SeuNumero and Vencimento. Columns 206 to 218 are a single text field because their
    // content changes form with the instruction.
    static const LayoutRegistro l("HSBC - detalhe CNAB 400", kPadraoDetalhe400, {
                                                                                    {1, 3, F::Literal, "102"},
                                                                                    {4, 14, F::N, "CNPJCPFCedente"},
                                                                                    {18, 1, F::Literal, "0"},
                                                                                    {19, 4, F::N, "Agencia"},
                                                                                    {23, 2, F::Literal, "55"},
                                                                                    {25, 4, F::N, "Agencia2"},
                                                                                    {29, 7, F::N, "ContaEDigito"},
                                                                                    {36, 2, F::Brancos, ""},
                                                                                    {63, 11, F::N, "NossoNumero"},
                                                                                    {74, 6, F::N, "DataDesconto"},
                                                                                    {80, 11, F::N, "ValorDesconto"},
                                                                                    {91, 6, F::N, "DataDesconto2"},
                                                                                    {97, 11, F::N, "ValorDesconto2"},
                                                                                    {108, 1, F::Literal, "1"},
                                                                                    {109, 2, F::N, "Instrucao"},
                                                                                    {140, 3, F::Literal, "399"},
                                                                                    {143, 5, F::Literal, "00000"},
                                                                                    {150, 1, F::Literal, "N"},
                                                                                    {174, 6, F::N, "DataDesconto3"},
                                                                                    {180, 13, F::N, "ValorDesconto3"},
                                                                                    {206, 13, F::A, "AbatimentoOuMulta"},
                                                                                    {219, 2, F::N, "TipoSacado"},
                                                                                    {275, 38, F::T, "Endereco"},
                                                                                    {313, 2, F::Brancos, ""},
                                                                                    {327, 5, F::N, "CEP"},
                                                                                    {332, 3, F::N, "SufixoCEP"},
                                                                                    {352, 39, F::T, "Avalista"},
                                                                                    {391, 1, F::A, "EmissaoBanco"},
                                                                                    {392, 2, F::R, "DiasProtesto"},
                                                                                    {394, 1, F::Literal, "9"},
                                                                                });
    return l;
}

// The remittance number passed in is not used, since this header has no column for it.
void TVORaBancoHSBC::GerarRegistroHeader400(int, QStringList& ARemessa)
{
    const TVORaCedente& c = Cedente();
    Registro r(LayoutHeader400());
    // Account and digit share seven columns: five digits of account leave room for two of digit.
    r.set("Servico", "COBRANCA")
        .setSoDigitos("Agencia", c.Agencia())
        .setSoDigitos("Agencia2", c.Agencia())
        .set("ContaEDigito", soDigitos(c.Conta()) + c.ContaDigito)
        .set("NomeCedente", c.Nome)
        .set("NomeBanco", "HSBC")
        .set("Data", data6Curto(Boleto().agora().date()));
    ARemessa.append(maiusculasAscii(r.montar()));
}

void TVORaBancoHSBC::GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa)
{
    const TVORaCedente& c = Cedente();
    const TVORaSacado& s = t.Sacado();
    const QString instrucao = codigoRemessa(codigosRemessaComuns(), t.OcorrenciaOriginal.Tipo);
    // A discount date before the year 2000 is treated as no date and written as zeros, as an
    // invalid one is.
    const QString dataDesconto = t.DataDesconto.isValid() && t.DataDesconto >= QDate(2000, 1, 1) ? data6(t.DataDesconto)
                                                                                                 : QStringLiteral("000000");
    // Rebate of an abatement instruction, or the fine the first instruction asks for.
    const QString i1 = t.Instrucao1.trimmed();
    const double pm = t.PercentualMulta;
    // Value times percentage is already the fine in cents, because the division by 100 and the
    // conversion to cents cancel out: 200.00 at 2% gives 400, that is 4.00.
    const QString multaCentavos = QString::number(static_cast<qint64>(std::nearbyint(t.ValorDocumento().toDouble() * pm)));
    // The percentage with two decimals in four digits: 2% is "0200". It holds values below 100%,
    // since nk keeps the first four digits of a longer one.
    const QString percentual = nk(QString::number(static_cast<qint64>(std::nearbyint(pm * 100))), 4);
    // Thirteen zeros stand when there is neither rebate nor fine. Every form below also has to
    // fill thirteen columns: date, percentage and three blanks (6 + 4 + 3), amount and days (10 +
    // 3), or six blanks, percentage and days.
    QString bloco = QString(13, u'0');
    // The rebate is tested first, so on instructions 04 and 05 it takes the columns even if a fine
    // is also set. Otherwise Instrucao1 picks the form: with "22", 200.00 at 2% and an interest
    // date five days after the due date, the block is "0000000400" and "005".
    if ((instrucao == u"04" || instrucao == u"05") && t.ValorAbatimento > Currency())
        bloco = padEsquerda(centavos(t.ValorAbatimento), 13);
    else if ((i1 == u"15" || i1 == u"16") && pm > 0)
        bloco = data6(t.DataMoraJuros) + percentual + QStringLiteral("   ");
    else if (i1 == u"22" && pm > 0)
        bloco = padEsquerda(multaCentavos, 10) + padEsquerda(dias(t.DataMoraJuros, t.Vencimento()), 3);
    else if (i1 == u"24" && pm > 0)
        bloco = padEsquerda(multaCentavos, 10) + QStringLiteral("000");
    else if ((i1 == u"73" || i1 == u"74") && pm > 0)
        bloco = QString(6, u' ') + percentual + padEsquerda(dias(t.DataMoraJuros, t.Vencimento()), 3);

    const QString cep = cep8(s.CEP);
    // A payer who is neither a person nor a company is written as "99".
    const QString tipoSacado = s.Pessoa == pFisica ? QStringLiteral("01")
        : s.Pessoa == pJuridica                    ? QStringLiteral("02")
                                                   : QStringLiteral("99");
    Registro r(LayoutDetalhe400());
    // DiasProtesto stays empty when the title has no protest date, which keeps "no protest" apart
    // from "00" days.
    r.setSoDigitos("CNPJCPFCedente", c.CNPJCPF())
        .setSoDigitos("Agencia", c.Agencia())
        .setSoDigitos("Agencia2", c.Agencia())
        .set("ContaEDigito", soDigitos(c.Conta()) + c.ContaDigito)
        .set("SeuNumero", t.SeuNumero)
        // A CNR number with its three digits has 16: refused by name, never a longer line.
        .setSoDigitos("NossoNumero", MontarCampoNossoNumero(t))
        .set("DataDesconto", dataDesconto)
        .set("ValorDesconto", centavosCurto(t.ValorDesconto))
        .set("DataDesconto2", dataDesconto)
        .set("ValorDesconto2", centavosCurto(t.ValorDesconto))
        .set("Instrucao", instrucao)
        .set("NumeroDocumento", t.NumeroDocumento)
        .set("Vencimento", data6Curto(t.Vencimento()))
        .set("Valor", centavosCurto(t.ValorDocumento()))
        .set("Especie", especie(t.EspecieDoc))
        .set("DataDocumento", data6Curto(t.DataDocumento))
        .set("Instrucao1", i1)
        .set("Instrucao2", aparado(t.Instrucao2))
        .set("ValorMora", centavosCurto(t.ValorMoraJuros))
        .set("DataDesconto3", dataDesconto)
        .set("ValorDesconto3", centavosCurto(t.ValorDesconto))
        .set("ValorIOF", centavosCurto(t.ValorIOF))
        .set("AbatimentoOuMulta", bloco)
        .set("TipoSacado", tipoSacado)
        .setSoDigitos("CNPJCPFSacado", s.CNPJCPF)
        .set("NomeSacado", s.NomeSacado)
        // Street, number and complement apart: run together they make another address.
        .set("Endereco", QStringList({s.Logradouro, s.Numero, s.Complemento}).join(u' ').trimmed())
        .set("Bairro", s.Bairro)
        .set("CEP", cep.left(5))
        .set("SufixoCEP", cep.mid(5))
        .set("Cidade", s.Cidade)
        .set("UF", s.UF)
        .set("Avalista", s.Avalista())
        .set("EmissaoBanco", c.ResponEmissao == tbCliEmite ? " " : "S")
        .set("DiasProtesto", t.DataProtesto().isValid() ? padEsquerda(dias(t.Vencimento(), t.DataProtesto()), 2) : QString())
        .set("Sequencia", static_cast<int>(ARemessa.size()) + 1);
    // The record's number was taken from the list's size, so the line has to be appended before
    // the next title is formatted.
    ARemessa.append(maiusculasAscii(r.montar()));
}

namespace {

// The reasons of a return detail: the acceptance flag of an occurrence 19, else up to five
// two-character codes (blank reads as "00").
void lerMotivos400(TVORaBancoHSBC& banco, MemoriaDoRetorno& memoria, LinhaRetorno l, int linha, int codigo,
                   TVORaTitulo& t)
{
    // For this occurrence, column 295 replaces the list of reasons, and columns 319 onwards are
    // not read. A flag other than "A", a blank included, is recorded as "Desprezado".
    if (codigo == 19) {
        static const QString kAceito = QStringLiteral("A - Aceito"), kDesprezado = QStringLiteral("D - Desprezado");
        const LinhaRetorno r = pos(l, 295, 1);
        t.MotivoRejeicaoComando.append(r.toString());
        t.DescricaoMotivoRejeicaoComando.append(r == u"A" ? kAceito : kDesprezado);
        return;
    }
    // For these occurrences a first code of "00" is looked up like other reasons; for the rest it
    // means that there is none.
    const bool sempre = codigo == 2 || codigo == 6 || codigo == 9 || codigo == 10 || codigo == 15 || codigo == 17;
    // The five codes are at 319, 321, 323, 325 and 327.
    for (int k = 0; k < 5; ++k) {
        const int n = lerCodigoRetorno(pos(l, 319 + 2 * k, 2), linha, "MotivoRejeicao", 319 + 2 * k, banco.Nome);
        // "Sem Motivo" does not end the loop: on occurrence 3, "0004000000" records "00" with this
        // text and then reason "04".
        if (k == 0 && !sempre && n == 0) {
            static const QString kSemMotivo = QStringLiteral("Sem Motivo");
            t.MotivoRejeicaoComando.append(MemoriaDoRetorno::doisDigitos(n));
            t.DescricaoMotivoRejeicaoComando.append(kSemMotivo);
        } else if (k == 0 || n != 0) {
            // Zeros after the first code are filler and are skipped, so they do not become
            // reasons.
            memoria.acrescentarMotivo(t, MemoriaDoRetorno::doisDigitos(n), n);
        }
    }
}

} // namespace

void TVORaBancoHSBC::LerRetorno400(const LinhasRetorno& ARetorno)
{
    TVORaBoleto& b = Boleto();
    const LinhaRetorno h = ARetorno.first();
    // The bank is checked before a field of the slip is changed.
    ConferirBancoRetorno(pos(h, 77, 3));
    const QString nome = pos(h, 47, 30).trimmed().toString();
    const QString codigoCedente = pos(h, 109, 11).toString();
    const QString agencia = pos(h, 28, 4).trimmed().toString();
    const QString conta = pos(h, 38, 5).trimmed().toString();
    const QString digitoConta = pos(h, 43, 2).toString();
    b.NumeroArquivo = static_cast<int>(paraInteiro(pos(h, 389, 5)));
    b.DataArquivo = data6Retorno(h, 95);
    // The service name in the header separates the two kinds of file, which place the title's
    // number, the our number and the credit date differently. The flag steers those reads down to
    // the end of the method.
    const bool arquivoCnr = pos(h, 12, 15).trimmed() == u"COBRANCA CNR";
    if (!arquivoCnr)
        b.DataCreditoLanc = data6Retorno(h, 120);

    const LinhaRetorno d1 = ARetorno.value(1);
    // The payee's document is read from the first line after the header. It ends at column 17 in
    // both sizes, so 11 digits begin at 7 and 14 begin at 4. Any other kind leaves it empty, and
    // the document check below is then skipped.
    const qint64 k = paraInteiro(pos(d1, 2, 2));
    const QString cnpj = k == 11 ? pos(d1, 7, 11).toString() : k == 14 ? pos(d1, 4, 14).toString()
                                                                       : QString();

    TVORaCedente& c = b.Cedente;
    // The payee is compared with the file only when the caller has not asked for it to be taken
    // from the file.
    if (!b.LeCedenteRetorno) {
        if (!cnpj.isEmpty() && cnpj != soDigitos(c.CNPJCPF()))
            throw Erro(QStringLiteral("CNPJ\\CPF do arquivo inválido"));
        // Compared as numbers, so leading zeros do not matter: "00000012345" equals "12345". Text
        // that cannot be read on the file's side counts as -1 and so does not pass as a code of
        // zero.
        if (paraInteiro(codigoCedente, nullptr, -1) != paraInteiro(soDigitos(c.CodigoCedente)))
            throw Erro(QStringLiteral("Cedente do arquivo inválido\r\rInformado = %1\rEsperado = %2")
                           .arg(soDigitos(c.CodigoCedente), codigoCedente));
        // The agency is compared as text, unlike the code and the account: "0012" and "12" are
        // different here.
        if (agencia != soDigitos(c.Agencia()))
            throw Erro(QStringLiteral("Agencia do arquivo inválido\r\rInformado = %1\rEsperado = %2")
                           .arg(soDigitos(c.Agencia()), agencia));
        if (paraInteiro(conta, nullptr, -1) != paraInteiro(c.Conta()))
            throw Erro(QStringLiteral("Conta do arquivo inválido\r\rInformado = %1\rEsperado = %2")
                           .arg(paraInteiro(c.Conta()))
                           .arg(paraInteiro(conta, nullptr, -1)));
    }
    // From here the file's data replaces the payee's in both modes, after the checks have passed.
    // LerRetorno240 differs: it does this only with LeCedenteRetorno.
    c.Nome = nome;
    // A CNR file leaves the document already registered for the payee.
    if (!arquivoCnr)
        c.setCNPJCPF(cnpj);
    c.setAgencia(agencia);
    c.AgenciaDigito.clear();
    c.setConta(conta);
    c.ContaDigito = digitoConta;
    c.TipoInscricao = k == 11 ? pFisica : pJuridica;

    b.ListadeBoletos.Clear();
    // Header and trailer are not titles, hence the two lines less.
    b.ListadeBoletos.Reservar(ARetorno.size() - 2);
    TextosRetorno textos;
    MemoriaDoRetorno memoria(*this);
    // Starts after the header and stops before the last line, the trailer; lines in between that
    // do not begin with "1" are skipped.
    for (int i = 1; i < ARetorno.size() - 1; ++i) {
        const LinhaRetorno l = ARetorno.at(i);
        if (!l.startsWith(u'1'))
            continue;
        TVORaTitulo& t = b.CriarTituloNaLista();
        t.SeuNumero = textos.texto(arquivoCnr ? pos(l, 117, 6) : pos(l, 38, 25));
        t.NumeroDocumento = textos.texto(pos(l, 117, 10));
        // i counts from 0, so i + 1 is the line a user sees when an unreadable code is reported.
        const int codigo = lerCodigoRetorno(pos(l, 109, 2), i + 1, "Ocorrencia", 109, Nome);
        t.OcorrenciaOriginal.Tipo = memoria.tipo(codigo);
        t.DataOcorrencia = data6Retorno(l, 111);
        t.setVencimento(data6Retorno(l, 147));
        t.setValorDocumento(lerValorFixo<13>(l, 153));
        t.ValorAbatimento = lerValorFixo<13>(l, 228);
        t.ValorDesconto = lerValorFixo<13>(l, 241);
        t.ValorMoraJuros = lerValorFixo<13>(l, 267);
        t.ValorRecebido = lerValorFixo<13>(l, 254);
        t.ValorDespesaCobranca = lerValorFixo<13>(l, 176);
        t.ValorIOF = Currency();
        t.ValorOutrosCreditos = Currency();
        t.ValorOutrasDespesas = Currency();
        // The wallet is set before the our number, because the size allowed for the number is
        // worked out from the wallet and an empty one is refused.
        t.setCarteira(QStringView(CampoCurto(pos(l, 108, 1))));
        t.setNossoNumero(arquivoCnr ? pos(l, 63, 13) : pos(l, 127, 11), textos);
        // The credit date of a CNR file comes with each title; for other files it was read once
        // from the header. A zeroed date leaves the title's field as it was.
        if (arquivoCnr && paraInteiro(pos(l, 83, 6)) != 0)
            t.DataCredito = data6Retorno(l, 83);
        lerMotivos400(*this, memoria, l, i + 1, codigo, t);
    }
}

// ---------------------------------------------------------------- CNAB 240 return

void TVORaBancoHSBC::LerRetorno240(const LinhasRetorno& ARetorno)
{
    TVORaBoleto& b = Boleto();
    const LinhaRetorno h = ARetorno.first();
    ConferirBancoRetorno(pos(h, 1, 3));
    const LinhaRetorno lote = ARetorno.value(1);
    b.NumeroArquivo = static_cast<int>(paraInteiro(pos(h, 158, 6)));
    b.DataArquivo = data8Retorno(h, 144);
    // A date filled with zeros means no credit date, and the earlier value stays.
    if (paraInteiro(pos(lote, 200, 6)) != 0)
        b.DataCreditoLanc = data8Retorno(lote, 200);
    const QString agencia = pos(h, 53, 5).trimmed().toString();
    const QString conta = pos(h, 59, 12).trimmed().toString();
    const QString digitoConta = pos(h, 71, 1).toString();
    const QString nome = pos(h, 73, 30).trimmed().toString();
    TVORaCedente& c = b.Cedente;
    // The kind the payee has before the reading decides how the document is cut: the last 14 or
    // the last 11 digits, both ending at column 33. The kind is updated from the file further
    // down, after this cut.
    const QString cnpj = c.TipoInscricao == pJuridica ? pos(lote, 19, 15).trimmed().right(14).toString()
                                                      : pos(lote, 23, 11).trimmed().right(11).toString();
    // Account and digit are checked as one joined text, and the check comes before the payee is
    // changed.
    ValidarDadosRetorno(agencia, conta + digitoConta, cnpj, true);
    if (b.LeCedenteRetorno) {
        c.Nome = nome;
        c.setCNPJCPF(cnpj);
        c.setAgencia(agencia);
        c.AgenciaDigito = QStringLiteral("0");
        c.setConta(conta);
        c.ContaDigito = digitoConta;
        // The payee code is formed from account and digit: "12345" and "67" would give "1234567".
        c.CodigoCedente = conta + digitoConta;
        c.TipoInscricao = pos(lote, 18, 1) == u"1" ? pFisica : pJuridica;
    }

    // The titles' texts go into the file's shared texts, and kinds and reasons are asked of the
    // bank's tables once per code, as the common reading does.
    TextosRetorno textos;
    MemoriaDoRetorno memoria(*this);
    const auto segmentoT = [&](TVORaTitulo* t, LinhaRetorno l, int i) {
        t->OcorrenciaOriginal.Tipo = memoria.tipo(lerCodigoRetorno(pos(l, 16, 2), i + 1, "Ocorrencia", 16, Nome));
        // As in the CNAB 400 reading, the wallet goes in before the number whose size depends on
        // it.
        t->setCarteira(QStringView(CampoCurto(pos(l, 58, 1))));
        t->setNossoNumero(pos(l, 38, 13), textos);
        t->SeuNumero = textos.texto(pos(l, 59, 15).trimmed());
        t->NumeroDocumento = textos.texto(pos(l, 59, 15));
        t->setVencimento(data8Retorno(l, 74));
        t->setValorDocumento(lerValorFixo<15>(l, 82));
        // A bank of zero means the title was paid at this bank, so 399 is stored; an unreadable
        // one stays as -1.
        const int banco = static_cast<int>(paraInteiro(pos(l, 97, 3), nullptr, -1));
        t->Liquidacao.Banco = banco == 0 ? Numero : banco;
        t->Liquidacao.Agencia = textos.texto(pos(l, 100, 5));
        t->Liquidacao.Origem.clear();
        t->Liquidacao.FormaPagto.clear();
        t->ValorDespesaCobranca = lerValorFixo<15>(l, 199);
        // The ten characters are kept whole here and also split below into up to five reasons.
        t->CodigoLiquidacao = textos.texto(pos(l, 214, 10));
        // A reason that is not a number stops the reading naming its line and places.
        paraCadaMotivo(l, 214, 5, [&](LinhaRetorno codigo, int p) {
            // Blanks are dropped before the number is read, since a blank would otherwise read as
            // code 0 and add a reason "00".
            if (!codigo.emBranco())
                memoria.acrescentarMotivo(*t, QStringView(CampoCurto(codigo)), lerCodigoRetorno(codigo, i + 1, "MotivoRejeicao", p, Nome));
        });
    };
    // Takes the segments other than T. Only U is used: it completes the title passed in with the
    // amounts and dates that segment T lacks.
    const auto outro = [&](TVORaTitulo* t, LinhaRetorno l, char segmento, int) {
        if (segmento == 'U') {
            lerValoresSegmentoU(l, *t);
            // A zeroed date is not read, so the title keeps the value it had; the credit date
            // below follows the same rule.
            if (paraInteiro(pos(l, 138, 6)) != 0)
                t->DataOcorrencia = data8Retorno(l, 138);
            if (paraInteiro(pos(l, 146, 6)) != 0)
                t->DataCredito = data8Retorno(l, 146);
        }
    };
    // Both functions hold references to this method's local caches, so they may be used only
    // during this call.
    lerTitulos240(b, ARetorno, false, segmentoT, outro);
}

QUOREL_CLASSE_DE_BANCO(TVORaBancoHSBC)

} // namespace quorel::bancos
