/*
 * Builds the our number, check digit and bar code field of bank 707, writes its CNAB 400
 * remittance and reads the CNAB 400 return. The ten-digit our number and its digit are computed in
 * one place each and feed both the printed number and the free field. The writers fill named
 * columns of the static layouts and append one finished line at a time. Record numbers come from
 * the size of the list being filled, so the header goes in first, and a title's invoice records go
 * in directly after the title.
 */
#include "finance/banks/bancodaycoval.h"

#include "base/errors.h"
#include "finance/banks/bancoitau.h"
#include "finance/banks/correspondentes.h"
#include "finance/banks/padrao.h"
#include "finance/banks/registro.h"
#include "finance/banks/tabelas.h"
#include "finance/banks/util.h"

#include <QFileInfo>

namespace quorel::bancos {

namespace {

using F = Formato;
using namespace correspondentes;

// The tables' rows are data, in tabelas/daycoval.tsv, made into these arrays at build time.
#include "finance/banks/tabelas/daycoval.inc"

const TabelaOcorrencias kOcorrencias {{}, {}, kRetorno};

// Wallets whose digit is taken over the wallet and our number alone (no agency).
constexpr int kCarteirasSemAgencia[] = {116, 117, 119, 134, 135, 136, 104, 147, 105,
                                        112, 212, 166, 113, 126, 131, 145, 150, 168};

} // namespace

// The columns listed here are laid over kPadraoHeader400. Fields the header writer sets but this
// list lacks, such as NomeCedente and Data, come from that base, so a change to the base also
// reaches this bank.
const LayoutRegistro& TVORaBancoDaycoval::LayoutHeader400()
{
    static const LayoutRegistro l("Banco Daycoval - header CNAB 400", kPadraoHeader400, {
                                                                                            {1, 26, F::Literal, "01REMESSA01COBRANCA       "},
                                                                                            {27, 20, F::A, "CodigoCedente"},
                                                                                            {77, 18, F::Literal, "707BANCO DAYCOVAL "},
                                                                                        });
    return l;
}

// Also laid over a shared base. Columns 63 to 108 are described without a gap: eight for the
// number, thirteen for Versao, 24 blanks and the collection code, so widening one of them means
// moving those after it.
const LayoutRegistro& TVORaBancoDaycoval::LayoutDetalhe400()
{
    static const LayoutRegistro l("Banco Daycoval - detalhe CNAB 400", kPadraoDetalhe400, {
                                                                                              {18, 20, F::A, "CodigoCedente"},
                                                                                              {63, 8, F::N, "NossoNumero"},
                                                                                              {71, 13, F::A, "Versao"},
                                                                                              {84, 24, F::Brancos, ""},
                                                                                              {108, 1, F::N, "CodigoCobranca"},
                                                                                              {140, 8, F::Literal, "70700000"},
                                                                                              {150, 1, F::Literal, "N"},
                                                                                              {157, 17, F::Zeros, ""},
                                                                                              {193, 26, F::Zeros, ""},
                                                                                              {219, 2, F::N, "TipoSacado"},
                                                                                              {235, 30, F::T, "NomeSacado"},
                                                                                              {265, 10, F::Brancos, ""},
                                                                                              {392, 3, F::Literal, "000"},
                                                                                          });
    return l;
}

// One invoice in a record "4": number, value, issue date and access key, 80 characters.
const LayoutRegistro& TVORaBancoDaycoval::LayoutNotaFiscal()
{
    static const LayoutRegistro l("Banco Daycoval - nota fiscal", 80, {
                                                                          {1, 15, F::A, "NumNFe"},
                                                                          {16, 13, F::N, "ValorNFe"},
                                                                          {29, 8, F::N, "EmissaoNFe"},
                                                                          {37, 44, F::N, "ChaveNFe"},
                                                                      });
    return l;
}

// Three blocks of 80 start at 2, 82 and 162 and end at 241, which is why LayoutNotaFiscal has to
// stay exactly 80 characters long (15 + 13 + 8 + 44).
const LayoutRegistro& TVORaBancoDaycoval::LayoutNFe400()
{
    static const LayoutRegistro l("Banco Daycoval - notas fiscais CNAB 400", 400, {
                                                                                      {1, 1, F::Literal, "4"},
                                                                                      {2, 80, F::A, "Nota1"},
                                                                                      {82, 80, F::A, "Nota2"},
                                                                                      {162, 80, F::A, "Nota3"},
                                                                                      {242, 153, F::Brancos, ""},
                                                                                      {395, 6, F::N, "Sequencia"},
                                                                                  });
    return l;
}

TVORaBancoDaycoval::TVORaBancoDaycoval(TVORaBanco* AOwner)
    : TVORaBancoClass(AOwner)
{
    Numero = 707;
    Digito = 2;
    Nome = QStringLiteral("Banco Daycoval");
    TamanhoMaximoNossoNum = 10;
    TamanhoAgencia = 4;
    TamanhoConta = 7;
    TamanhoCarteira = 3;
}

// Zero-filled on the left to ten: "123" becomes "0000000123". The digit, the printed number, the
// free field and the detail all start from this form.
QString TVORaBancoDaycoval::nossoNumero10(const TVORaTitulo& t) const { return padEsquerda(t.NossoNumero(), TamanhoMaximoNossoNum); }

// Modulus 10 with weights 2, 1, 2... from the right, adding the digits of each product. Agency
// "0001", wallet "121" and number "0000000001" give 2 from the number, 2 + 2 + 2 from the wallet
// and 1 from the agency: 9, so the digit is 1.
QString TVORaBancoDaycoval::CalcularDigitoVerificador(const TVORaTitulo& t)
{
    const QString carteira = t.Carteira().trimmed();
    bool semAgencia = false;
    // The wallet is compared as text after trimming, so "116" is found but "0116" is not and would
    // bring the agency into the sum.
    for (const int c : kCarteirasSemAgencia)
        semAgencia = semAgencia || carteira == QString::number(c);
    const QString texto = (semAgencia ? QString() : Cedente().Agencia()) + carteira + nossoNumero10(t);
    int soma = 0;
    int peso = 2;
    for (qsizetype i = texto.size() - 1; i >= 0; --i) {
        // A character that is not a digit counts as zero but still uses up a weight, so the digits
        // to its left keep their weights.
        const int p = (texto.at(i).isDigit() ? texto.at(i).digitValue() : 0) * peso;
        soma += p / 10 + p % 10;
        peso = peso == 2 ? 1 : 2;
    }
    // The outer remainder turns 10 into 0 when the sum is a multiple of ten.
    return QString::number((10 - soma % 10) % 10);
}

// A bar code free field has 25 digits. Agency (4), wallet (3), our number (10) and check digit (1)
// make 18, so Operacao has to bring exactly seven; nothing is padded here.
QString TVORaBancoDaycoval::DefineCampoLivreCodigoBarras(const TVORaTitulo& t)
{
    const TVORaCedente& c = Cedente();
    return c.Agencia() + t.Carteira() + c.Operacao + nossoNumero10(t) + CalcularDigitoVerificador(t);
}

QString TVORaBancoDaycoval::MontarCampoNossoNumero(const TVORaTitulo& t)
{
    return t.Carteira() + u'/' + nossoNumero10(t) + u'-' + CalcularDigitoVerificador(t);
}

QString TVORaBancoDaycoval::MontarCampoCodigoCedente(const TVORaTitulo&) { return codigoCedenteImpresso(*this); }

TVORaBancoClass::OcorrenciasDoBanco TVORaBancoDaycoval::TabelaDeOcorrencias() { return {&kOcorrencias}; }
TVORaBancoClass::CodigosDeRemessa TVORaBancoDaycoval::InstrucoesDaRemessa() { return {CodigosRemessaLidosItau(false), kRemessaEscrita}; }

// A name set by the user is returned as it is, even when that file exists. Otherwise the prefix,
// day and month are followed by the first free counter: on 15 March, with "2HQ15031.txt" present,
// the result is "2HQ15032.txt".
QString TVORaBancoDaycoval::CalcularNomeArquivoRemessa()
{
    const TVORaBoleto& b = Boleto();
    if (!b.NomeArqRemessa.isEmpty())
        return b.DirArqRemessa + u'/' + b.NomeArqRemessa;
    const QString prefixo = b.PrefixArqRemessa.isEmpty() ? QStringLiteral("2HQ") : b.PrefixArqRemessa;
    const QString base = b.DirArqRemessa + u'/' + prefixo + b.agora().date().toString(QStringLiteral("ddMM"));
    for (int n = 1;; ++n) {
        const QString nome = base + QString::number(n) + QStringLiteral(".txt");
        // The name is looked up but not reserved, so the file has to be written before another
        // name is asked for, or both calls return the same one.
        if (!QFileInfo::exists(nome))
            return nome;
    }
}

void TVORaBancoDaycoval::GerarRegistroHeader400(int, QStringList& ARemessa)
{
    const TVORaCedente& c = Cedente();
    Registro r(LayoutHeader400());
    r.set("CodigoCedente", c.CodigoCedente).set("NomeCedente", c.Nome).set("Data", data6Curto(Boleto().agora().date()));
    ARemessa.append(maiusculasAscii(r.montar()));
}

void TVORaBancoDaycoval::GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa)
{
    const TVORaCedente& c = Cedente();
    const TVORaSacado& s = t.Sacado();
    const QString nn = nossoNumero10(t);
    // This choice changes two fields together: layout 4 writes "00000" plus the eight digits in
    // Versao, filling its thirteen columns, with code "4"; other versions leave Versao blank with
    // code "6".
    const bool versao4 = VORaBanco->LayoutVersaoLote() == 4;
    Registro r(LayoutDetalhe400());
    r.set("TipoInscricao", DefineTipoInscricao())
        .setSoDigitos("CNPJCPF", c.CNPJCPF())
        .set("CodigoCedente", c.CodigoCedente)
        .set("SeuNumero", t.SeuNumero)
        .set("NossoNumero", nn.mid(2, 8))
        .set("Versao", versao4 ? QStringLiteral("00000") + nn.mid(2, 8) : QString())
        .set("CodigoCobranca", versao4 ? "4" : "6")
        .set("Ocorrencia", TipoOcorrenciaToCodRemessa(t.OcorrenciaOriginal.Tipo))
        .set("NumeroDocumento", t.NumeroDocumento.isEmpty() ? t.SeuNumero : t.NumeroDocumento)
        .set("Vencimento", data6Curto(t.Vencimento()))
        .set("Valor", centavosCurto(t.ValorDocumento()))
        .set("Especie", especie400(t.EspecieDoc, especiesSafra(), true))
        .set("DataDocumento", data6Curto(t.DataDocumento))
        .set("DataDesconto", t.DataDesconto.isValid() ? data6(t.DataDesconto) : QStringLiteral("0"))
        .set("ValorDesconto", centavosCurto(t.ValorDesconto))
        .set("TipoSacado", tipoSacado(s.Pessoa, "03"))
        .setSoDigitos("CNPJCPFSacado", s.CNPJCPF)
        .set("NomeSacado", s.NomeSacado)
        .set("Endereco", s.Logradouro + u' ' + s.Numero + u' ' + s.Complemento)
        .set("Bairro", s.Bairro)
        .set("CEP", padDireita(soDigitos(s.CEP), 8, u'0'))
        .set("Cidade", s.Cidade)
        .set("UF", s.UF)
        .set("NomeAvalista", s.Avalista())
        .set("Sequencia", static_cast<int>(ARemessa.size()) + 1);
    // Sequencia was taken as the list's size plus one just before this append: with the header
    // alone in the list, the first title is record 2. Lines added between the two steps would
    // break the numbering.
    ARemessa.append(maiusculasAscii(r.montar()));
    // The invoices follow their title at once because they take the next record numbers, and the
    // next title counts on from them.
    if (!t.ListaDadosNFe().empty())
        GerarRegistrosNFe(t, ARemessa);
}

void TVORaBancoDaycoval::GerarRegistrosNFe(const TVORaTitulo& t, QStringList& ARemessa)
{
    static const char* const kNotas[] = {"Nota1", "Nota2", "Nota3"};
    const std::size_t total = t.ListaDadosNFe().size();
    // Every invoice goes: three to a record, in the list's order.
    for (std::size_t inicio = 0; inicio < total; inicio += 3) {
        Registro r(LayoutNFe400());
        // The second condition ends a record that is not full: four invoices give one record with
        // three and another with just Nota1 set.
        for (std::size_t k = 0; k < 3 && inicio + k < total; ++k) {
            const TVORaDadosNFe& n = t.ListaDadosNFe()[inicio + k];
            // Each invoice is mounted as a record of its own and the resulting 80 characters go
            // into one Nota field of the outer record.
            Registro nota(LayoutNotaFiscal());
            nota.set("NumNFe", n.NumNFe)
                .set("ValorNFe", centavosCurto(n.ValorNFe))
                .set("EmissaoNFe", data8Curto(n.EmissaoNFe))
                .setSoDigitos("ChaveNFe", n.ChaveNFe);
            r.set(kNotas[k], nota.montar());
        }
        r.set("Sequencia", static_cast<int>(ARemessa.size()) + 1);
        ARemessa.append(r.montar());
    }
}

// Both steps use the shared CNAB 400 readers; the lists passed below hold this bank's differences,
// so a change of column for this return belongs there.
void TVORaBancoDaycoval::LerRetorno400(const LinhasRetorno& ARetorno)
{
    // No agency or account check: the company code names the payee.
    lerCabecalho400(*this, ARetorno, {Numero, 20, 109, 5, {}, {}});
    lerDetalhes400(*this, ARetorno, {10, 378, 2, false, true, false, false});
}

QUOREL_CLASSE_DE_BANCO(TVORaBancoDaycoval)

} // namespace quorel::bancos
