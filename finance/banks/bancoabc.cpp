/*
 * Writes collection remittances for one bank in CNAB 400 and CNAB 240, and reads its CNAB 240
 * returns. The layout functions describe each record as column ranges, and the generators fill
 * them by field name through Registro. For a remittance the header method must run first, since it
 * clears the totals and counters that the title methods build up and the trailer methods write. A
 * return goes the other way: the file header is checked against the payee, then two callbacks copy
 * the detail segments into titles, with occurrence and reason codes turned into kinds and texts by
 * lookup tables.
 */
#include "finance/banks/bancoabc.h"

#include "base/errors.h"
#include "finance/banks/bancosantander.h"
#include "finance/banks/estaduais.h"
#include "finance/banks/numerocampo.h"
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

// One row of a reason table. It has to be declared ahead of the include below, whose arrays are
// built from it. The code is compared as Latin-1 and the text is decoded as UTF-8, so accented
// descriptions are fine in the second field but not in the first.
struct MotivoTexto {
    const char* codigo;
    const char* texto;
};

// The tables' rows are data, in tabelas/abc.tsv, made into these arrays at build time.
#include "finance/banks/tabelas/abc.inc"

// Lookups in either direction pass the slip's LayoutRemessa along with the code or kind, so the
// table that answers depends on the layout set at that moment.
const TabelaOcorrencias kOcorrencias {kRetorno240, kRetorno400, kComum};

// Scans the rows in order, so with a duplicated code the first row wins. The match is exact: "1"
// does not find "01". A code without a row gives an empty string and no error.
QString textoDe(std::span<const MotivoTexto> tabela, const QString& codigo)
{
    for (const MotivoTexto& m : tabela)
        if (codigo == QLatin1StringView(m.codigo))
            return QString::fromUtf8(m.texto);
    return {};
}

// The correspondent's instructions (Santander's).
const std::span<const CodigoRemessa> kMovimento400 = codigosRemessaSantander(c400);

// A date before 2000 (an unset one included) is none.
QString data6Desde2000(const QDate& d) { return d.isValid() && d >= QDate(2000, 1, 1) ? data6(d) : QStringLiteral("0"); }

// Both callers first check that the second date is later than the first, so the count they write
// is above zero. Due on the 10th with protest on the 15th gives "5".
QString diasAte(const QDate& de, const QDate& ate) { return QString::number(diasCorridos(de, ate)); }

// The number returned is a position shared by three arrays: fpQtd, fpTotal and the kCaracteristica
// codes of segment P. The trailer also writes the four totals in this order, so changing a number
// here means changing all of them together.
int indiceCarac(TVORaCaracTitulo c)
{
    switch (c) {
    case tcSimples: return 0;
    case tcVinculada: return 1;
    case tcCaucionada: return 2;
    case tcDescontada: return 3;
    // Kinds without a place in the arrays give -1, which the caller must refuse before it indexes
    // anything.
    default: return -1;
    }
}

// The length chooses the reader: 8 columns for a date with a four-digit year, otherwise the
// six-column form.
QDate dataDe(LinhaRetorno s, int tamanho) { return tamanho == 8 ? lerData8(s) : lerData6(s); }

} // namespace

// ---------------------------------------------------------------- layouts

const LayoutRegistro& TVORaBancoABCBrasil::LayoutHeader400()
{
    // Each entry gives first column (counted from 1), width, format and field name. The entries
    // are laid over the standard record named before them, which supplies fields such as
    // NomeCedente and Data that the generator sets but this list lacks. The object is static, so
    // it is built on the first call and shared by later ones.
    static const LayoutRegistro l("ABC Brasil - header CNAB 400", kPadraoHeader400, {
                                                                                        {27, 20, F::N, "CodigoTransmissao"},
                                                                                        {77, 18, F::Literal, "033SANTANDER      "},
                                                                                        {101, 16, F::Zeros, ""},
                                                                                        {117, 275, F::Brancos, ""},
                                                                                        {392, 3, F::Zeros, ""},
                                                                                    });
    return l;
}

// Columns 63 to 110 are described without a gap, each entry starting where the one before ends: 63
// plus 7 is 70, 70 plus 1 is 71, and so on. Changing a width there means moving each entry after
// it. NossoNumero has 7 columns here, against 10 in segment P.
const LayoutRegistro& TVORaBancoABCBrasil::LayoutDetalhe400()
{
    static const LayoutRegistro l("ABC Brasil - detalhe CNAB 400", kPadraoDetalhe400, {
                                                                                          {18, 20, F::A, "CodigoTransmissao"},
                                                                                          {63, 7, F::N, "NossoNumero"},
                                                                                          {70, 1, F::A, "DigitoNossoNumero"},
                                                                                          {71, 6, F::N, "DataAbatimento"},
                                                                                          {77, 1, F::Brancos, ""},
                                                                                          {78, 1, F::A, "CodigoMulta"},
                                                                                          {79, 4, F::N, "PercentualMulta"},
                                                                                          {83, 2, F::Zeros, ""},
                                                                                          {85, 13, F::Zeros, ""},
                                                                                          {98, 4, F::Brancos, ""},
                                                                                          {102, 6, F::N, "DataMora"},
                                                                                          {108, 1, F::N, "Carteira"},
                                                                                          {109, 2, F::N, "Movimento"},
                                                                                          {143, 5, F::N, "Agencia"},
                                                                                          {150, 1, F::Literal, "N"},
                                                                                          {157, 2, F::A, "Instrucao1"},
                                                                                          {159, 2, F::A, "Instrucao2"},
                                                                                          {219, 2, F::N, "TipoSacado"},
                                                                                          {327, 8, F::A, "CEP"},
                                                                                          {382, 2, F::Literal, " I"},
                                                                                          {384, 1, F::A, "UltimoConta"},
                                                                                          {385, 1, F::A, "ContaDigito"},
                                                                                          {386, 6, F::Brancos, ""},
                                                                                      });
    return l;
}

// The message record and the trailer are the correspondent's (Santander's) own records.
const LayoutRegistro& TVORaBancoABCBrasil::LayoutMensagem400() { return TVORaBancoSantander::LayoutMensagem400(); }
const LayoutRegistro& TVORaBancoABCBrasil::LayoutTrailer400() { return TVORaBancoSantander::LayoutTrailer400(); }

// The first eight columns of the CNAB 240 records are fixed text: bank 246, four digits of lot and
// one of record type. The file header uses lot 0000 and type 0, the lot header 0001 and 1, the
// segments 0001 and 3, the lot trailer 0001 and 5, and the file trailer 9999 and 9. The lot number
// being a literal, a file holds a single lot.
const LayoutRegistro& TVORaBancoABCBrasil::LayoutHeaderArquivo240()
{
    static const LayoutRegistro l("ABC Brasil - header de arquivo CNAB 240", kPadraoHeaderArquivo240, {
                                                                                                          {1, 8, F::Literal, "24600000"},
                                                                                                          {53, 20, F::A, "Convenio2"},
                                                                                                          {103, 30, F::Literal, "BANCO ABC BRASIL              "},
                                                                                                          {164, 8, F::Literal, "04000000"},
                                                                                                      });
    return l;
}

const LayoutRegistro& TVORaBancoABCBrasil::LayoutHeaderLote240()
{
    // Convenio2 is a second place for the agreement, beside the Convenio field of the standard
    // record. The generator fills both with the same value.
    static const LayoutRegistro l("ABC Brasil - header de lote CNAB 240", kPadraoHeaderLote240, {
                                                                                                    {1, 11, F::Literal, "24600011R01"},
                                                                                                    {14, 3, F::Literal, "030"},
                                                                                                    {54, 20, F::A, "Convenio2"},
                                                                                                });
    return l;
}

// Columns 44 to 57 hold modality, number and check digit side by side as 3 + 10 + 1 positions. The
// number thus begins at column 47 with width 10, the same place from which LerRetorno240 reads it
// back in segment T.
const LayoutRegistro& TVORaBancoABCBrasil::LayoutSegmentoP()
{
    static const LayoutRegistro l("ABC Brasil - segmento P", kPadraoSegmentoP, {
                                                                                   {1, 8, F::Literal, "24600013"},
                                                                                   {18, 20, F::A, "Convenio"},
                                                                                   {38, 1, F::Literal, "5"},
                                                                                   {39, 5, F::Zeros, ""},
                                                                                   {44, 3, F::N, "Modalidade"},
                                                                                   {47, 10, F::N, "NossoNumero"},
                                                                                   {57, 1, F::A, "DigitoNossoNumero"},
                                                                                   {58, 1, F::A, "Caracteristica"},
                                                                                   {59, 3, F::Literal, "122"},
                                                                                   {62, 1, F::A, "Distribuicao"},
                                                                                   {63, 15, F::T, "SeuNumero"},
                                                                                   {101, 6, F::Zeros, ""},
                                                                                   {107, 2, F::Literal, "02"},
                                                                                   {196, 25, F::A, "IdentificacaoTitulo"},
                                                                                   {228, 12, F::Literal, "090000000000"},
                                                                               });
    return l;
}

const LayoutRegistro& TVORaBancoABCBrasil::LayoutSegmentoQ()
{
    // The postal code is cut in two fields, five digits and then three, so the generator has to
    // split it before setting them.
    static const LayoutRegistro l("ABC Brasil - segmento Q", kPadraoSegmentoQ, {
                                                                                   {1, 8, F::Literal, "24600013"},
                                                                                   {129, 5, F::N, "CEP"},
                                                                                   {134, 3, F::N, "SufixoCEP"},
                                                                                   {210, 3, F::Zeros, ""},
                                                                               });
    return l;
}

// Replaces columns 18 to 65 with zeros and 180 to 240 with blanks. What the generator sets between
// them, such as the fine and the two messages, uses fields of the standard segment.
const LayoutRegistro& TVORaBancoABCBrasil::LayoutSegmentoR()
{
    static const LayoutRegistro l("ABC Brasil - segmento R", kPadraoSegmentoR, {
                                                                                   {1, 8, F::Literal, "24600013"},
                                                                                   {18, 48, F::Zeros, ""},
                                                                                   {180, 61, F::Brancos, ""},
                                                                               });
    return l;
}

// This record has no standard one beneath it: the 240 given instead is its width, and the entries
// must cover every column themselves. They do, from 1 up to 184 + 57 - 1 = 240. The invoice group
// of 82 columns (15 + 15 + 8 + 44) appears twice, at 20 and at 102.
const LayoutRegistro& TVORaBancoABCBrasil::LayoutSegmentoY()
{
    static const LayoutRegistro l("ABC Brasil - segmento Y", 240, {
                                                                      {1, 8, F::Literal, "24600013"},
                                                                      {9, 5, F::N, "Sequencia"},
                                                                      {14, 1, F::Literal, "Y"},
                                                                      {15, 1, F::Brancos, ""},
                                                                      {16, 2, F::N, "Movimento"},
                                                                      {18, 2, F::Literal, "52"},
                                                                      {20, 15, F::A, "NumNFe1"},
                                                                      {35, 15, F::N, "ValorNFe1"},
                                                                      {50, 8, F::N, "EmissaoNFe1"},
                                                                      {58, 44, F::A, "ChaveNFe1"},
                                                                      {102, 15, F::A, "NumNFe2"},
                                                                      {117, 15, F::N, "ValorNFe2"},
                                                                      {132, 8, F::N, "EmissaoNFe2"},
                                                                      {140, 44, F::A, "ChaveNFe2"},
                                                                      {184, 57, F::Brancos, ""},
                                                                  });
    return l;
}

const LayoutRegistro& TVORaBancoABCBrasil::LayoutTrailerLote240()
{
    // Described in full rather than over a standard record, ending at 116 + 125 - 1 = 240. After
    // the record count come four pairs of quantity (6 columns) and total (17 columns), in the
    // order given by indiceCarac.
    static const LayoutRegistro l("ABC Brasil - trailer de lote CNAB 240", 240, {
                                                                                    {1, 8, F::Literal, "24600015"},
                                                                                    {9, 9, F::Brancos, ""},
                                                                                    {18, 6, F::N, "QtdRegistros"},
                                                                                    {24, 6, F::N, "QtdSimples"},
                                                                                    {30, 17, F::N, "TotalSimples"},
                                                                                    {47, 6, F::N, "QtdVinculada"},
                                                                                    {53, 17, F::N, "TotalVinculada"},
                                                                                    {70, 6, F::N, "QtdCaucionada"},
                                                                                    {76, 17, F::N, "TotalCaucionada"},
                                                                                    {93, 6, F::N, "QtdDescontada"},
                                                                                    {99, 17, F::N, "TotalDescontada"},
                                                                                    {116, 125, F::Brancos, ""},
                                                                                });
    return l;
}

const LayoutRegistro& TVORaBancoABCBrasil::LayoutTrailerArquivo240()
{
    static const LayoutRegistro l("ABC Brasil - trailer de arquivo CNAB 240", kPadraoTrailerArquivo240, {
                                                                                                            {1, 8, F::Literal, "24699999"},
                                                                                                        });
    return l;
}

// ---------------------------------------------------------------- identity and slip

TVORaBancoABCBrasil::TVORaBancoABCBrasil(TVORaBanco* AOwner)
    : TVORaBancoClass(AOwner)
{
    // These values are also used by the code below: TamanhoMaximoNossoNum is the width read for
    // the number in a return, and Nome goes into the error messages. Numero must agree with the
    // "246" written as text in the layouts and tested in LerRetorno240, because those do not take
    // it from here.
    Digito = 2;
    Nome = QStringLiteral("ABC Brasil");
    Numero = 246;
    TamanhoMaximoNossoNum = 10;
    TamanhoAgencia = 4;
    TamanhoConta = 8;
    TamanhoCarteira = 3;
}

QString TVORaBancoABCBrasil::GetLocalPagamento()
{
    return QStringLiteral("Pagável preferencialmente na Rede Bradesco ou Bradesco Expresso");
}

// The digit is computed over branch, modality and title number joined in that order with no
// separator. The bar code, the printed number and both remittance layouts take it from here, so a
// change in the order or in any of the three parts changes the digit in all of them.
QString TVORaBancoABCBrasil::CalcularDigitoVerificador(const TVORaTitulo& t)
{
    return digitoModulo10(Modulo, Cedente().Agencia() + Cedente().Modalidade + t.NossoNumero());
}

// The modality must have 3 digits and the operation 7, because the bar code field joins both as
// they are, with no padding.
void TVORaBancoABCBrasil::conferirModalidadeOperacao()
{
    exigirDigitos(Nome, "Modalidade", Cedente().Modalidade, 3);
    exigirDigitos(Nome, "Operação", Cedente().Operacao, 7);
}

QString TVORaBancoABCBrasil::DefineCampoLivreCodigoBarras(const TVORaTitulo& t)
{
    // Modality and operation go as the payee keeps them: of another length they would shift the code.
    conferirModalidadeOperacao();
    // The parts add up to the 25 positions of the bar code's free field: branch 4, modality 3,
    // operation 7, title number 10 and check digit 1. Nothing separates them, so their order and
    // widths are the whole format.
    const TVORaCedente& c = Cedente();
    return numeroNoCampo(Nome, "Agência", soDigitos(c.Agencia()), 4) + c.Modalidade + c.Operacao
        + numeroNoCampo(Nome, "Nosso Número", t.NossoNumero(), 10) + CalcularDigitoVerificador(t);
}

QString TVORaBancoABCBrasil::MontarCampoNossoNumero(const TVORaTitulo& t)
{
    // With modality 110, number 0000012345 and check digit 7 the slip shows "110/0000012345-7".
    // The number is printed as the title holds it, without padding.
    return Cedente().Modalidade + u'/' + t.NossoNumero() + u'-' + CalcularDigitoVerificador(t);
}

QString TVORaBancoABCBrasil::MontarCampoCodigoCedente(const TVORaTitulo&)
{
    // Gives branch-digit/account-digit, for example "0001-9/00123456-7". An empty digit still
    // leaves its hyphen in place.
    const TVORaCedente& c = Cedente();
    return c.Agencia() + u'-' + c.AgenciaDigito + u'/' + c.Conta() + u'-' + c.ContaDigito;
}

// ---------------------------------------------------------------- occurrences

TVORaTipoOcorrencia TVORaBancoABCBrasil::CodOcorrenciaToTipo(int codigo) { return kOcorrencias.tipo(Boleto().LayoutRemessa, codigo); }

// Throws for a kind the tables do not know, with one exception: toRetornoOutrasOcorrencias may
// come back as an empty string. Callers must therefore be ready for an empty code, as
// CodMotivoRejeicaoToDescricao is.
QString TVORaBancoABCBrasil::TipoOCorrenciaToCod(TVORaTipoOcorrencia t)
{
    const QString c = kOcorrencias.codigo(Boleto().LayoutRemessa, t);
    // A code the bank did not report (read as "other occurrences") has no code of its own; any
    // other kind is not this bank's.
    if (c.isEmpty() && t != toRetornoOutrasOcorrencias)
        throw Erro(QStringLiteral("Tipo de Ocorrência de Retorno não suportada!"));
    return c;
}

QString TVORaBancoABCBrasil::TipoOcorrenciaToDescricao(TVORaTipoOcorrencia t)
{
    // Called for its exception alone and the result is dropped: an unsupported kind is refused
    // here before a description is looked up.
    TipoOCorrenciaToCod(t);
    return kOcorrencias.descricao(Boleto().LayoutRemessa, t);
}

// The same reason code means different things under different occurrences, so the occurrence picks
// the table first. An unsupported kind throws inside TipoOCorrenciaToCod before any table is
// consulted.
QString TVORaBancoABCBrasil::CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, const QString& codigo)
{
    // The -1 stands in for a code that is not a number, such as the empty one of "other
    // occurrences", and leads to the default branch.
    const int ocorrencia = static_cast<int>(paraInteiro(TipoOCorrenciaToCod(t), nullptr, -1));
    switch (ocorrencia) {
    case 2:
    case 3:
    case 26:
    // In the listed cases a reason missing from its table gives an empty text. The default branch
    // differs: it keeps the code visible, so "05" becomes "05 - Outros Motivos".
    case 30: return textoDe(kRejeicao, codigo);
    case 28: return textoDe(kTarifas, codigo);
    case 6:
    case 9:
    case 17: return textoDe(kLiquidacaoBaixa, codigo);
    default: return codigo + QStringLiteral(" - Outros Motivos");
    }
}

// ---------------------------------------------------------------- CNAB 400

void TVORaBancoABCBrasil::GerarRegistroHeader400(int, QStringList& ARemessa)
{
    // The title method adds to this sum and the trailer writes it. Without the reset, a second
    // file made by the same object would also carry the value of the first.
    vTotalTitulos = Currency();
    Registro r(LayoutHeader400());
    r.set("CodigoTransmissao", Cedente().CodigoTransmissao)
        .set("NomeCedente", Cedente().Nome)
        .set("Data", Boleto().agora().date().toString(QStringLiteral("ddMMyy")));
    ARemessa.append(maiusculasAscii(r.montar()));
}

// Appends one detail record and then one message record for each entry of t.Mensagem, and adds the
// title's value to the sum for the trailer. The title itself may be changed: a protest date can
// put "06" into one of its instructions, and that stays after the call.
void TVORaBancoABCBrasil::GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa)
{
    const TVORaCedente& c = Cedente();
    const TVORaSacado& s = t.Sacado();
    // The three-digit wallets become the one-digit codes of this layout: 101 goes as 5, 201 as 6
    // and 102 as 4. Other values pass unchanged if they fit one position, so 5 stays 5, while 109
    // is refused below.
    qint64 carteira = paraInteiro(t.Carteira());
    if (carteira == 101)
        carteira = 5;
    else if (carteira == 201)
        carteira = 6;
    else if (carteira == 102)
        carteira = 4;
    // One place for the wallet, two for the state, one for the account digit: a value of another
    // width would shift the rest of the record.
    if (carteira > 9)
        throw Erro(QStringLiteral("%1: a carteira \"%2\" não tem código de uma posição no CNAB 400.").arg(Nome, t.Carteira()));
    exigirLargura(Nome, "UF do sacado", s.UF, 2);
    exigirLargura(Nome, "Dígito da conta", c.ContaDigito, 1);
    // Wallet 5 sends branch and branch digit together in the five-column field: "0001" and "9"
    // give "00019". The other wallets send zero. The test uses the converted code, so it must come
    // after the mapping above.
    const QString agencia = carteira == 5 ? soDigitos(c.Agencia()) + c.AgenciaDigito : QStringLiteral("0");
    vTotalTitulos += t.ValorDocumento();

    static const std::pair<const char*, const char*> kEspecies[] = {{"DM", "01"}, {"NP", "02"}, {"NS", "03"}, {"RC", "05"}, {"DS", "06"}, {"LC", "07"}};
    // A known abbreviation is replaced by its number, "DM" by "01". Anything else is kept as
    // written, which lets a title that already holds "01" through, and must still be two
    // characters wide for its field.
    QString especie = t.EspecieDoc;
    for (const auto& [sigla, codigo] : kEspecies)
        if (t.EspecieDoc.trimmed() == QLatin1StringView(sigla))
            especie = QLatin1StringView(codigo).toString();
    exigirLargura(Nome, "Espécie do documento", especie, 2);

    // Protest counts when its date is later than the due date; otherwise the days stay at zero and
    // the instructions are left alone. Due on 10 March with protest on 15 March gives 5 days.
    QString diasProtesto = QStringLiteral("0");
    if (t.DataProtesto().isValid() && t.DataProtesto() > t.Vencimento()) {
        diasProtesto = diasAte(t.Vencimento(), t.DataProtesto());
        // Instruction "06" goes with the days of protest. If neither field has it, it goes into
        // the first when that is blank and into the second otherwise. Because the test looks for
        // it first, generating the same title twice does not insert it again.
        if (t.Instrucao1.trimmed() != u"06" && t.Instrucao2.trimmed() != u"06") {
            if (t.Instrucao1.trimmed().isEmpty())
                t.Instrucao1 = QStringLiteral("06");
            else
                t.Instrucao2 = QStringLiteral("06");
        }
    }
    // "99" is what remains for a payer who is neither a person nor a company, so this layout
    // refuses no kind of payer, unlike the CNAB 240 one.
    QString tipoSacado = QStringLiteral("99");
    if (s.Pessoa == pFisica)
        tipoSacado = QStringLiteral("01");
    else if (s.Pessoa == pJuridica)
        tipoSacado = QStringLiteral("02");
    // The last digit of the account travels apart from the check digit, in the column just before
    // it: account "00123456" with digit "7" gives "6" in column 384 and "7" in 385. The message
    // records carry the same pair.
    const QString ultimoConta = c.Conta().right(1);
    const QString transmissao = padDireita(c.CodigoTransmissao.trimmed(), 20, u'0');
    // Must be read before anything is appended, since the sequence numbers derive from it. With
    // just the header in the list it is 1, so the detail is record 2 and its messages are 3, 4 and
    // so on.
    const int antes = static_cast<int>(ARemessa.size());

    Registro r(LayoutDetalhe400());
    // The type of registration follows the length: an 11-digit CPF gives "01" and a 14-digit CNPJ
    // "02". The fine is sent in hundredths of a percent, 2.5 as 250. It is rounded rather than cut
    // because binary fractions fall short: 0.29 times 100 is 28.999999999999996, which a plain
    // conversion would turn into 28. Blank instructions go as "00".
    r.set("TipoInscricao", c.CNPJCPF().size() > 12 ? "02" : "01")
        .setSoDigitos("CNPJCPF", c.CNPJCPF())
        .set("CodigoTransmissao", transmissao)
        .set("SeuNumero", t.SeuNumero)
        .set("NossoNumero", numeroNoCampo(Nome, "Nosso Número", t.NossoNumero(), 7))
        .set("DigitoNossoNumero", CalcularDigitoVerificador(t))
        .set("DataAbatimento", data6Desde2000(t.DataAbatimento))
        .set("CodigoMulta", t.PercentualMulta > 0 ? "4" : "0")
        .set("PercentualMulta", static_cast<qint64>(std::nearbyint(t.PercentualMulta * 100.0)))
        .set("DataMora", data6Desde2000(t.DataMoraJuros))
        .set("Carteira", carteira)
        .set("Movimento", codigoRemessa(kMovimento400, t.OcorrenciaOriginal.Tipo))
        .set("NumeroDocumento", t.NumeroDocumento)
        .set("Vencimento", data6Curto(t.Vencimento()))
        .set("Valor", centavosCurto(t.ValorDocumento()))
        .set("Agencia", agencia)
        .set("Especie", especie)
        .set("DataDocumento", data6Curto(t.DataDocumento))
        .set("Instrucao1", padDireita(t.Instrucao1.trimmed(), 2, u'0'))
        .set("Instrucao2", padDireita(t.Instrucao2.trimmed(), 2, u'0'))
        .set("ValorMora", centavosCurto(t.ValorMoraJuros))
        .set("DataDesconto", data6Desde2000(t.DataDesconto))
        .set("ValorDesconto", centavosCurto(t.ValorDesconto))
        .set("ValorIOF", centavosCurto(t.ValorIOF))
        .set("ValorAbatimento", centavosCurto(t.ValorAbatimento))
        .set("TipoSacado", tipoSacado)
        .setSoDigitos("CNPJCPFSacado", s.CNPJCPF)
        .set("NomeSacado", s.NomeSacado)
        .set("Endereco", s.Logradouro + u' ' + s.Numero)
        .set("Bairro", s.Bairro)
        .setSoDigitos("CEP", s.CEP)
        .set("Cidade", s.Cidade)
        .set("UF", s.UF)
        .set("NomeAvalista", c.TipoInscricao == pJuridica ? QString() : s.Avalista())
        .set("UltimoConta", ultimoConta)
        .set("ContaDigito", c.ContaDigito)
        .set("DiasProtesto", diasProtesto)
        .set("Sequencia", antes + 1);
    ARemessa.append(maiusculasAscii(r.montar()));
    // A title without messages skips this loop. The + 2 places message i after the detail record,
    // which took antes + 1.
    for (int i = 0; i < t.Mensagem.size(); ++i) {
        Registro m(LayoutMensagem400());
        m.set("CodigoTransmissao", padDireita(c.CodigoTransmissao, 20, u'0'))
            .set("Mensagem", t.Mensagem.at(i))
            .set("FinalConta", ultimoConta)
            .set("DigitoConta", c.ContaDigito)
            .set("Sequencia", antes + i + 2);
        ARemessa.append(maiusculasAscii(m.montar()));
    }
}

void TVORaBancoABCBrasil::GerarRegistroTrailler400(QStringList& ARemessa)
{
    // The last record's number is read back from its final six columns, so the list must not be
    // empty and the trailer must come after the last title. With a header, one detail and two
    // messages the last number is 4, and both the quantity and the trailer's own sequence are 5.
    const int ultima = static_cast<int>(paraInteiro(ARemessa.last().right(6)));
    Registro r(LayoutTrailer400());
    r.set("Quantidade", ultima + 1)
        .set("Total", centavosCurto(vTotalTitulos))
        .set("Sequencia", static_cast<int>(ARemessa.size()) + 1);
    ARemessa.append(r.montar());
}

void TVORaBancoABCBrasil::LerRetorno400(const LinhasRetorno&)
{
    // The bank sends its returns in CNAB 240 only: reading nothing would pass for a file without
    // titles.
    recusarNaoImplementado("Retorno CNAB 400", Nome, Numero);
}

// ---------------------------------------------------------------- CNAB 240

QString TVORaBancoABCBrasil::GerarRegistroHeader240(int NumeroRemessa)
{
    // State of one file: the title method advances it and the trailer method writes it. Left
    // uncleared, the next file would start its lot at the previous sequence and add its titles to
    // the old quantities and totals.
    ISequencia = 0;
    for (int i = 0; i < 4; ++i) {
        fpQtd[i] = 0;
        fpTotal[i] = Currency();
    }
    const TVORaCedente& c = Cedente();
    // The clock is read once and the value reused, so the file header and the lot header cannot
    // show different dates when the file is made around midnight.
    const QDateTime agora = Boleto().agora();
    const QString tipo = c.TipoInscricao == pJuridica ? QStringLiteral("2") : QStringLiteral("1");
    const QString nome = removerAcentos(c.Nome).toUpper();
    Registro a(LayoutHeaderArquivo240());
    a.set("TipoInscricao", tipo)
        .setSoDigitos("CNPJCPF", c.CNPJCPF())
        .set("Convenio", c.Convenio)
        .set("Convenio2", c.Convenio)
        .set("NomeCedente", nome)
        .set("Data", agora.toString(QStringLiteral("ddMMyyyy")))
        .set("Hora", agora.toString(QStringLiteral("hhmmss")))
        .set("NumeroRemessa", NumeroRemessa);
    Registro l(LayoutHeaderLote240());
    l.set("TipoInscricao", tipo)
        .setSoDigitos("CNPJCPF", c.CNPJCPF())
        .set("Convenio", c.Convenio)
        .set("Convenio2", c.Convenio)
        .set("NomeCedente", nome)
        .set("NumeroRemessa", NumeroRemessa)
        .set("Data", agora.toString(QStringLiteral("ddMMyyyy")));
    // Both headers come back as one string with a line break between them. They are not counted in
    // ISequencia; the trailer adds them to its counts.
    return a.montar() + u'\n' + l.montar();
}

// Returns the segments of one title, P, Q and R, plus Y when there are invoices, joined by line
// breaks. It also leaves changes behind: the title's two instructions receive their final codes,
// the payee gets three fixed settings, and the sequence, quantities and totals move forward.
QString TVORaBancoABCBrasil::GerarRegistroTransacao240(TVORaTitulo& t)
{
    TVORaCedente& c = Cedente();
    const TVORaSacado& s = t.Sacado();
    const TVORaSacadoAvalista& a = s.SacadoAvalista;
    const QString movimento = codigoRemessa(kMovimento240, t.OcorrenciaOriginal.Tipo);
    const QString digito = CalcularDigitoVerificador(t);

    // Codes by the index of indiceCarac, not in numeric order: simple is "1", linked "5", pledged
    // "3" and discounted "4". The refusal below keeps the -1 of an unknown kind from being used as
    // an index here and in fpQtd and fpTotal.
    static const char* const kCaracteristica[] = {"1", "5", "3", "4"};
    const int k = indiceCarac(t.CaracTitulo);
    if (k < 0)
        recusarSemCodigo(Nome, "característica do título", "outra");
    static const char* const kPessoa[] = {"1", "2", "9"};
    // Checked before the index is chosen, because the expression below treats whatever is neither
    // a person nor a company as the third entry, "9".
    if (s.Pessoa != pFisica && s.Pessoa != pJuridica && s.Pessoa != pOutras)
        recusarSemCodigo(Nome, "tipo de pessoa do sacado", "nenhum");
    const int pessoa = s.Pessoa == pFisica ? 0 : s.Pessoa == pJuridica ? 1
                                                                       : 2;
    // The payee is held by a non-const reference, so these settings outlive the call and are seen
    // by whatever uses the payee next.
    c.TipoCarteira = tctRegistrada;
    c.TipoDocumento = 2;
    c.ResponEmissao = tbCliEmite;

    // Interest depends on the amount alone: with none, its code is "3" and its date zero. A
    // discount needs both an amount and a valid date before its code becomes "1".
    const bool mora = t.ValorMoraJuros > Currency();
    const bool desconto = t.ValorDesconto > Currency() && t.DataDesconto.isValid();

    // In this layout the two instructions hold the protest code and the write-off code, not the
    // two-digit instructions of CNAB 400. A "06" is refused in the second field, and in the first
    // as well when the title has a valid protest date after the due date.
    t.Instrucao1 = t.Instrucao1.trimmed();
    t.Instrucao2 = t.Instrucao2.trimmed();
    QString diasProtesto = QStringLiteral("0");
    if (!t.DataProtesto().isValid() || t.DataProtesto() <= t.Vencimento()) {
        // Without a protest date later than the due date the code becomes "3" whatever the title
        // held before, and the days stay at zero.
        t.Instrucao1 = QStringLiteral("3");
    } else {
        // With a protest date, a blank code becomes "1", and one already given must be among the
        // five listed. Due on the 10th with protest on the 15th and no code gives "1" and 5 days.
        if (t.Instrucao1.isEmpty())
            t.Instrucao1 = QStringLiteral("1");
        else if (!QStringList {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                               QStringLiteral("9")}
                      .contains(t.Instrucao1))
            throw Erro(QStringLiteral("Código de protesto informado incorretamente!"));
        diasProtesto = diasAte(t.Vencimento(), t.DataProtesto());
    }
    // The write-off code is settled apart from the protest: blank becomes "2", and values other
    // than "1", "2" and "3" stop the title.
    if (t.Instrucao2.isEmpty())
        t.Instrucao2 = QStringLiteral("2");
    else if (t.Instrucao2 != u"1" && t.Instrucao2 != u"2" && t.Instrucao2 != u"3")
        throw Erro(QStringLiteral("Código de Baixa/Devolução informado incorretamente!"));
    // The distance in days between due date and write-off, without sign: due on 1 April and
    // written off on 1 May gives 30. No write-off date gives zero.
    const QString diasBaixa = t.DataBaixa.isValid() ? QString::number(std::abs(diasCorridos(t.Vencimento(), t.DataBaixa)))
                                                    : QStringLiteral("0");
    QString tipoAvalista = QStringLiteral("0");
    // The guarantor's kind is examined only if a document was given. A title without a guarantor
    // keeps "0" and does not fail over a kind that nobody filled in.
    if (!a.CNPJCPF.isEmpty()) {
        switch (a.TipoPessoa) {
        case pFisica: tipoAvalista = QStringLiteral("1"); break;
        case pJuridica: tipoAvalista = QStringLiteral("2"); break;
        case pOutras: tipoAvalista = QStringLiteral("9"); break;
        default: recusarSemCodigo(Nome, "tipo de pessoa do sacador avalista", "nenhum");
        }
    }
    const QString endereco = QString(s.Logradouro.trimmed() + u' ' + s.Numero.trimmed() + s.Complemento.trimmed()).trimmed();
    // Brought to one form before the split, so 01310100 goes out as "01310" and "100".
    const QString cep = cep8(s.CEP);

    // Every check passed: only now does the title count in the lot.
    ++fpQtd[k];
    fpTotal[k] += t.ValorDocumento();

    Registro p(LayoutSegmentoP());
    // Each segment takes the next number as it is filled, so the order in which P, Q, R and Y are
    // filled must match the order in which they are joined below. The first title of a file uses
    // 1, 2 and 3, and 4 if it has invoices. IdentificacaoTitulo repeats the title number followed
    // by its check digit.
    p.set("Sequencia", ++ISequencia)
        .set("Movimento", movimento)
        .set("Convenio", c.Convenio)
        .set("Modalidade", numeroNoCampo(Nome, "Modalidade", c.Modalidade, 3))
        .set("NossoNumero", t.NossoNumero())
        .set("DigitoNossoNumero", digito)
        .set("Caracteristica", kCaracteristica[k])
        .set("Distribuicao", c.IdentDistribuicao == tbBancoDistribui ? "1" : "2")
        .set("SeuNumero", t.SeuNumero)
        .set("Vencimento", data8Curto(t.Vencimento()))
        .set("Valor", centavosCurto(t.ValorDocumento()))
        .set("Aceite", t.Aceite == atSim ? "S" : "N")
        .set("DataDocumento", data8Curto(t.DataDocumento))
        .set("CodigoMora", mora ? "1" : "3")
        .set("DataMora", mora && t.DataMoraJuros.isValid() ? data8(t.DataMoraJuros) : QStringLiteral("0"))
        .set("ValorMora", centavosCurto(t.ValorMoraJuros))
        .set("CodigoDesconto", desconto ? "1" : "0")
        .set("DataDesconto", desconto ? data8(t.DataDesconto) : QStringLiteral("0"))
        .set("ValorDesconto", centavosCurto(t.ValorDesconto))
        .set("ValorIOF", centavosCurto(t.ValorIOF))
        .set("ValorAbatimento", centavosCurto(t.ValorAbatimento))
        .set("IdentificacaoTitulo", t.NossoNumero() + digito)
        .set("CodigoProtesto", t.Instrucao1)
        .set("DiasProtesto", diasProtesto)
        .set("CodigoBaixa", t.Instrucao2)
        .set("DiasBaixa", diasBaixa);
    Registro q(LayoutSegmentoQ());
    // Payer and guarantor share this record. The movement code is the one already used in segment
    // P, so the segments of a title agree on what is asked of the bank.
    q.set("Sequencia", ++ISequencia)
        .set("Movimento", movimento)
        .set("TipoSacado", kPessoa[pessoa])
        .setSoDigitos("CNPJCPFSacado", s.CNPJCPF)
        .set("NomeSacado", aparado(s.NomeSacado))
        .set("Endereco", endereco)
        .set("Bairro", aparado(s.Bairro))
        .set("CEP", cep.left(5))
        .set("SufixoCEP", cep.mid(5, 3))
        .set("Cidade", aparado(s.Cidade))
        .set("UF", s.UF)
        .set("TipoAvalista", tipoAvalista)
        .setSoDigitos("CNPJCPFAvalista", a.CNPJCPF)
        .set("NomeAvalista", a.NomeAvalista);
    const bool multa = t.PercentualMulta > 0;
    Registro r(LayoutSegmentoR());
    // The fine is scaled by 10000 here, not by 100 as in CNAB 400: 2.5 percent is sent as 25000.
    // Only the first two messages are written, and value() gives an empty text where at() would
    // require the entry to exist.
    r.set("Sequencia", ++ISequencia)
        .set("Movimento", movimento)
        .set("CodigoMulta", multa ? "2" : "0")
        .set("DataMulta", multa ? data8(t.DataMulta) : QStringLiteral("0"))
        .set("ValorMulta", multa ? static_cast<qint64>(std::nearbyint(t.PercentualMulta * 10000.0)) : 0)
        .set("Mensagem1", t.Mensagem.value(0))
        .set("Mensagem2", t.Mensagem.value(1));
    QString texto = p.montar() + u'\n' + q.montar() + u'\n' + r.montar();
    // Segment Y exists only for titles with invoices. Without them no sequence number is spent on
    // it, so the lot's numbering stays free of gaps.
    if (!t.ListaDadosNFe().empty()) {
        Registro y(LayoutSegmentoY());
        y.set("Sequencia", ++ISequencia).set("Movimento", movimento);
        const TVORaDadosNFe& n1 = t.ListaDadosNFe()[0];
        y.set("NumNFe1", n1.NumNFe).set("ValorNFe1", centavosCurto(n1.ValorNFe)).set("EmissaoNFe1", data8Curto(n1.EmissaoNFe)).set("ChaveNFe1", n1.ChaveNFe);
        // The record has room for two invoices, so the size is tested before the second one is
        // read.
        if (t.ListaDadosNFe().size() > 1) {
            const TVORaDadosNFe& n2 = t.ListaDadosNFe()[1];
            y.set("NumNFe2", n2.NumNFe).set("ValorNFe2", centavosCurto(n2.ValorNFe)).set("EmissaoNFe2", data8Curto(n2.EmissaoNFe)).set("ChaveNFe2", n2.ChaveNFe);
        } else {
            // The empty second group is still filled in: zero for amount and issue date, and 44
            // zeros for the key, which is a text field and gets its zeros from this string.
            y.set("NumNFe2", QString()).set("ValorNFe2", 0).set("EmissaoNFe2", 0).set("ChaveNFe2", QString(44, u'0'));
        }
        texto += u'\n' + y.montar();
    }
    return texto;
}

// Closes the lot and the file, returning both trailers joined by a line break. It works from the
// counters kept by the earlier calls, not from the list passed in, so it must follow the last
// title and precede the next header.
QString TVORaBancoABCBrasil::GerarRegistroTrailler240(QStringList&)
{
    Registro l(LayoutTrailerLote240());
    // ISequencia counts the segments; the 2 added are the lot's own header and trailer. One title
    // without invoices has 3 segments, so the lot reports 5 records.
    l.set("QtdRegistros", ISequencia + 2)
        .set("QtdSimples", fpQtd[0])
        .set("TotalSimples", centavosCurto(fpTotal[0]))
        .set("QtdVinculada", fpQtd[1])
        .set("TotalVinculada", centavosCurto(fpTotal[1]))
        .set("QtdCaucionada", fpQtd[2])
        .set("TotalCaucionada", centavosCurto(fpTotal[2]))
        .set("QtdDescontada", fpQtd[3])
        .set("TotalDescontada", centavosCurto(fpTotal[3]));
    Registro a(LayoutTrailerArquivo240());
    // The 4 are the lot's header and trailer plus the file's header and trailer: with 3 segments
    // the file has 7 lines.
    a.set("QtdRegistros", ISequencia + 4);
    return l.montar() + u'\n' + a.montar();
}

// Works in two stages: the header line is checked and its data stored in the slip, then the
// remaining work goes to lerTitulos240 with two callbacks, one for segment T and one for the other
// segments.
void TVORaBancoABCBrasil::LerRetorno240(const LinhasRetorno& ARetorno)
{
    TVORaBoleto& b = Boleto();
    // Takes the first line as the file header, so the list must hold at least one line.
    const LinhaRetorno h = ARetorno.first();
    if (posicao(h, 1, 3) != u"246")
        throw Erro(b.NomeArqRetorno + QStringLiteral(" não é um arquivo de retorno do banco\r\nBanco ABC Brasil"));
    const QString convenio = posicao(h, 33, 20).trimmed().toString();
    const QString nome = posicao(h, 73, 30).toString();
    const QString cnpj = soDigitos(posicao(h, 19, 14));
    TVORaCedente& c = b.Cedente;
    // The registration number must match unless the payee is to be read from the file. This test
    // and the bank test come before the first assignment, so a file refused by either leaves the
    // payee as it was.
    if (!b.LeCedenteRetorno && cnpj != soDigitos(c.CNPJCPF()))
        throw Erro(QStringLiteral("CNPJ\\CPF do arquivo inválido"));
    // From here on the payee is overwritten with the header's name, registration number and kind,
    // even when it was already known and merely had to match.
    c.Nome = nome;
    // The payee's code stays: the header carries the agreement, which is taken only when the payee
    // comes from the file.
    if (b.LeCedenteRetorno)
        c.Convenio = convenio;
    c.setCNPJCPF(cnpj);
    // "1" is a person and any other value is taken as a company, the reverse of the codes written
    // by GerarRegistroHeader240.
    c.TipoInscricao = paraInteiro(posicao(h, 18, 1)) == 1 ? pFisica : pJuridica;
    b.DataArquivo = dataDe(posicao(h, 144, 8), 8);
    b.NumeroArquivo = static_cast<int>(paraInteiro(posicao(h, 158, 6)));

    // The titles' texts go into the file's shared texts, and kinds and reasons are asked of the
    // bank's tables once per code.
    TextosRetorno textos;
    MemoriaDoRetorno memoria(*this);
    // Fills a title from segment T. Like the next one, this callback captures by reference the
    // texts and the memory declared above, so both must outlive the reading, which ends before
    // this method returns.
    const auto segmentoT = [&](TVORaTitulo* t, LinhaRetorno l, int i) {
        t->setNossoNumero(posicao(l, 47, TamanhoMaximoNossoNum), textos);
        t->SeuNumero = textos.texto(posicao(l, 59, 15));
        // The segment gives one text for the title's reference, so the document number receives
        // the same value.
        t->NumeroDocumento = t->SeuNumero;
        t->setCarteira(QStringView(CampoCurto(posicao(l, 58, 1))));
        t->setValorDocumento(lerValorFixo<15>(l, 82));
        t->ValorDespesaCobranca = lerValorFixo<15>(l, 199);
        t->setVencimento(dataDe(posicao(l, 74, 8), 8));
        t->setSacadoDoRetorno(textos.texto(posicao(l, 149, 40).trimmed()), textos.texto(posicao(l, 134, 15).trimmed()),
                              posicao(l, 133, 1) == u"1" ? pFisica : pJuridica);
        // The occurrence is resolved before the reasons are read, since the reason texts depend on
        // the kind: under code 28 a reason is looked up among the tariffs, under code 6 among
        // settlements and write-offs.
        const int ocorrencia = lerCodigoRetorno(posicao(l, 16, 2), i + 1, "Ocorrencia", 16, Nome);
        t->OcorrenciaOriginal.Tipo = memoria.tipo(ocorrencia);
        // Both lists are emptied first, so the title ends up with the reasons of this segment
        // alone. They stay empty when the field has no reason.
        t->MotivoRejeicaoComando.clear();
        t->DescricaoMotivoRejeicaoComando.clear();
        // A reason "00" is none; the text by the code as written.
        lerMotivosPorTipo(
            l, 214, 5, *t, memoria, [](LinhaRetorno campo) { return campo == u"00" || campo.emBranco(); },
            [this](TVORaTipoOcorrencia tipo, QStringView lido) { return CodMotivoRejeicaoToDescricao(tipo, lido.toString()); });
    };
    // Receives the segments other than T and uses only U, which brings the amounts and the dates
    // of occurrence and credit. The rest pass without effect.
    const auto outro = [&](TVORaTitulo* t, LinhaRetorno l, char segmento, int) {
        if (segmento == 'U') {
            // Must run before the copy below, which takes ValorPago from the title after the
            // segment's amounts have been read into it.
            lerValoresSegmentoU(l, *t);
            // The amount credited is the one paid.
            t->ValorRecebido = t->ValorPago;
            t->DataOcorrencia = dataDe(posicao(l, 138, 8), 8);
            t->DataCredito = dataDe(posicao(l, 146, 8), 8);
        }
    };
    lerTitulos240(b, ARetorno, false, segmentoT, outro);
}

QUOREL_CLASSE_DE_BANCO(TVORaBancoABCBrasil)

} // namespace quorel::bancos
