/*
 * Writes Banco Rendimento's CNAB 400 remittance and reads its return, mixing layouts of its own
 * with rules shared with other banks. Each remittance method fills a Registro by field name over a
 * static layout, then appends the upper-cased line to the caller's list. That list is the only
 * running state: record sequence numbers come from its size, so the header has to be appended
 * before the titles. The our number digit and the free field come from the Cresol family helpers,
 * and the remittance codes from Bradesco's. The return goes through the shared CNAB 400 readers,
 * header first and details after.
 */
#include "finance/banks/bancorendimento.h"

#include "base/errors.h"
#include "finance/banks/bancobradesco.h"
#include "finance/banks/bancocresol.h"
#include "finance/banks/correspondentes.h"
#include "finance/banks/padrao.h"
#include "finance/banks/registro.h"
#include "finance/banks/tabelas.h"
#include "finance/banks/util.h"

#include <cmath>

namespace quorel::bancos {

namespace {

using F = Formato;
using namespace correspondentes;

// The tables' rows are data, in tabelas/rendimento.tsv, made into these arrays at build time.
#include "finance/banks/tabelas/rendimento.inc"

// The first two tables are left empty and only the return rows are supplied. The remittance side
// is answered separately by InstrucoesDaRemessa.
const TabelaOcorrencias kOcorrencias {{}, {}, kRetorno};

} // namespace

// The rows listed here are laid over kPadraoHeader400. Fields that GerarRegistroHeader400 sets but
// this list lacks, such as NomeCedente and Data, come from that base, so a change to the base
// reaches this bank too.
const LayoutRegistro& TVORaBancoRendimento::LayoutHeader400()
{
    static const LayoutRegistro l("Banco Rendimento - header CNAB 400", kPadraoHeader400, {
                                                                                              {1, 26, F::Literal, "01REMESSA01COBRANCA       "},
                                                                                              {27, 14, F::N, "CodigoCedente"},
                                                                                              {77, 18, F::Literal, "633RENDIMENTO     "},
                                                                                          });
    return l;
}

// Each row gives start, width, format and then a field name or fixed text. The names must match
// those set in GerarRegistroTransacao400; Vencimento, Valor and others not listed here come from
// kPadraoDetalhe400. Sequencia takes seven places, 394 to 400, one more than in the message
// record.
const LayoutRegistro& TVORaBancoRendimento::LayoutDetalhe400()
{
    static const LayoutRegistro l("Banco Rendimento - detalhe CNAB 400", kPadraoDetalhe400, {
                                                                                                {2, 2, F::N, "TipoSacado"},
                                                                                                {18, 14, F::N, "CodigoCedente"},
                                                                                                {32, 31, F::Brancos, ""},
                                                                                                {63, 11, F::Zeros, ""},
                                                                                                {74, 16, F::Brancos, ""},
                                                                                                {90, 1, F::N, "CodigoMulta"},
                                                                                                {91, 13, F::N, "TaxaMulta"},
                                                                                                {104, 2, F::Literal, "01"},
                                                                                                {108, 1, F::A, "Caracteristica"},
                                                                                                {111, 9, F::A, "NumeroDocumento"},
                                                                                                {120, 1, F::Brancos, ""},
                                                                                                {140, 8, F::Literal, "63300000"},
                                                                                                {150, 1, F::Literal, "N"},
                                                                                                {157, 4, F::Zeros, ""},
                                                                                                {219, 2, F::N, "TipoSacadoDetalhe"},
                                                                                                {394, 7, F::N, "Sequencia"},
                                                                                            });
    return l;
}

// Built without a base layout, so its rows must cover all 400 places themselves: 2 for the type,
// four texts of 80, 72 blanks and 6 for the sequence. Widening one row means shrinking another.
const LayoutRegistro& TVORaBancoRendimento::LayoutMensagem400()
{
    static const LayoutRegistro l("Banco Rendimento - mensagens CNAB 400", 400, {
                                                                                    {1, 2, F::Literal, "20"},
                                                                                    {3, 80, F::T, "Mensagem2"},
                                                                                    {83, 80, F::T, "Mensagem3"},
                                                                                    {163, 80, F::T, "Mensagem4"},
                                                                                    {243, 80, F::T, "Mensagem5"},
                                                                                    {323, 72, F::Brancos, ""},
                                                                                    {395, 6, F::N, "Sequencia"},
                                                                                });
    return l;
}

TVORaBancoRendimento::TVORaBancoRendimento(TVORaBanco* AOwner)
    : TVORaBancoClass(AOwner)
{
    // Numero is also handed to the header reader in LerRetorno400, and the agency and account
    // sizes set below are the widths that method cuts from the return header.
    Numero = 633;
    Digito = 2;
    Nome = QStringLiteral("RENDIMENTO");
    TamanhoMaximoNossoNum = 11;
    TamanhoAgencia = 4;
    TamanhoConta = 7;
    TamanhoCarteira = 2;
}

// The digit is worked out from the wallet together with the our number, by the rule shared with
// the Cresol family. A change to that helper changes this bank's slips as well.
QString TVORaBancoRendimento::CalcularDigitoVerificador(const TVORaTitulo& t)
{
    return familia_cresol::digitoNossoNumero(t.Carteira(), t.NossoNumero());
}

QString TVORaBancoRendimento::DefineCampoLivreCodigoBarras(const TVORaTitulo& t)
{
    return familia_cresol::campoLivre(*this, t, false);
}

// Joins wallet, number and digit for printing: wallet 09 with number 00000000123 gives
// "09/00000000123-" followed by the computed digit.
QString TVORaBancoRendimento::MontarCampoNossoNumero(const TVORaTitulo& t)
{
    return t.Carteira() + u'/' + t.NossoNumero() + u'-' + CalcularDigitoVerificador(t);
}

QString TVORaBancoRendimento::MontarCampoCodigoCedente(const TVORaTitulo&) { return codigoCedenteImpresso(*this); }

TVORaBancoClass::OcorrenciasDoBanco TVORaBancoRendimento::TabelaDeOcorrencias() { return {&kOcorrencias}; }
// The second table is Bradesco's own, so editing its remittance codes also changes what is offered
// here.
TVORaBancoClass::CodigosDeRemessa TVORaBancoRendimento::InstrucoesDaRemessa() { return {kRemessaLida, CodigosRemessa400Bradesco()}; }

QString TVORaBancoRendimento::CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, int codigo)
{
    // Only these three kinds carry reasons in this bank's table; for any other kind the text is
    // empty.
    if (t != toRetornoRegistroRecusado && t != toRetornoLiquidadoEmCartorio && t != toRetornoBaixadoFrancoPagamento)
        return {};
    // The first row matching both kind and code wins, since one code may mean different things
    // under different kinds.
    for (const MotivoBanco& m : kMotivos)
        if (m.tipo == t && m.codigo == codigo)
            return QString::fromUtf8(m.texto);
    // An unlisted code still yields a text, padded to three digits: 7 becomes "007 - Outros
    // Motivos".
    return QStringLiteral("%1 - Outros Motivos").arg(codigo, 3, 10, QLatin1Char('0'));
}

// Gives the fine as a percentage with four implied decimals, without a separator: 2% becomes
// "20000".
QString TVORaBancoRendimento::TaxaMulta(const TVORaTitulo& t)
{
    double taxa = t.PercentualMulta;
    // Here PercentualMulta holds an amount of money, so it is turned into a share of the title's
    // value: 5.00 on 250.00 is 2%, written "20000". A title of zero value gives 0, which avoids
    // the division by zero.
    if (t.MultaValorFixo) {
        const double valor = t.ValorDocumento().toDouble();
        taxa = valor == 0 ? 0 : t.PercentualMulta / valor * 100.0;
    }
    return QString::number(std::llround(taxa * 10000.0));
}

void TVORaBancoRendimento::GerarRegistroHeader400(int, QStringList& ARemessa)
{
    const TVORaCedente& c = Cedente();
    Registro r(LayoutHeader400());
    r.set("CodigoCedente", c.CodigoCedente).set("NomeCedente", c.Nome).set("Data", data6Curto(Boleto().agora().date()));
    ARemessa.append(maiusculasAscii(r.montar()));
}

void TVORaBancoRendimento::GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa)
{
    const TVORaCedente& c = Cedente();
    const TVORaSacado& s = t.Sacado();
    const QString tipo = tipoSacado(s.Pessoa, "04");
    // Days are counted only when both dates are valid and the protest falls strictly after the due
    // date; otherwise the field gets 0.
    const int diasProtesto = t.DataProtesto().isValid() && t.Vencimento().isValid() && t.DataProtesto() > t.Vencimento()
        ? diasCorridos(t.Vencimento(), t.DataProtesto())
        : 0;
    // Taken before anything is appended, because both records of the title number themselves from
    // it. With just the header in the list it is 1, so the detail is 2, its message 3 and the next
    // title's detail 4.
    const int antes = static_cast<int>(ARemessa.size());
    Registro r(LayoutDetalhe400());
    // The species "OU" is swapped for "99" before the table lookup. The discount date is written
    // only from 1 January 2000 on; an invalid QDate compares below any valid one, so an unset date
    // also ends up as "0".
    r.set("TipoSacado", tipo)
        .setSoDigitos("CNPJCPF", c.CNPJCPF())
        .set("CodigoCedente", c.CodigoCedente)
        .set("CodigoMulta", t.PercentualMulta > 0 ? "2" : "0")
        .set("TaxaMulta", TaxaMulta(t))
        .set("Caracteristica", caracteristicaTitulo(Nome, t.CaracTitulo))
        .set("Ocorrencia", TipoOcorrenciaToCodRemessa(t.OcorrenciaOriginal.Tipo))
        .set("NumeroDocumento", t.NumeroDocumento)
        .set("Vencimento", data6Curto(t.Vencimento()))
        .set("Valor", centavosCurto(t.ValorDocumento()))
        .set("Especie", especie400(t.EspecieDoc.trimmed() == u"OU" ? QStringLiteral("99") : t.EspecieDoc, especiesBic(), false))
        .set("DataDocumento", data6Curto(t.DataDocumento))
        .set("ValorMora", centavosCurto(t.ValorMoraJuros))
        .set("DataDesconto", t.DataDesconto >= QDate(2000, 1, 1) ? data6(t.DataDesconto) : QStringLiteral("0"))
        .set("ValorDesconto", centavosCurto(t.ValorDesconto))
        .set("ValorIOF", centavosCurto(t.ValorIOF))
        .set("ValorAbatimento", centavosCurto(t.ValorAbatimento))
        .set("TipoSacadoDetalhe", tipo)
        .setSoDigitos("CNPJCPFSacado", s.CNPJCPF)
        .set("NomeSacado", s.NomeSacado)
        .set("Endereco", s.Logradouro + u' ' + s.Numero + u' ' + s.Complemento)
        .set("Bairro", s.Bairro)
        .set("CEP", cep8Curto(s.CEP))
        .set("Cidade", s.Cidade)
        .set("UF", s.UF)
        .set("NomeAvalista", s.Avalista())
        .set("DiasProtesto", diasProtesto)
        .set("Sequencia", antes + 1);
    ARemessa.append(maiusculasAscii(r.montar()));
    // Lines two to five of the message go in a record of their own; the first is not sent.
    if (t.Mensagem.size() > 1) {
        Registro m(LayoutMensagem400());
        // The value() calls return an empty text past the end of the list, so a message of three
        // lines simply leaves Mensagem4 and Mensagem5 empty.
        m.set("Mensagem2", t.Mensagem.value(1))
            .set("Mensagem3", t.Mensagem.value(2))
            .set("Mensagem4", t.Mensagem.value(3))
            .set("Mensagem5", t.Mensagem.value(4))
            .set("Sequencia", antes + 2);
        ARemessa.append(maiusculasAscii(m.montar()));
    }
}

void TVORaBancoRendimento::LerRetorno400(const LinhasRetorno& ARetorno)
{
    lerCabecalho400(*this, ARetorno, {Numero, 14, 109, 5, {}, {}});
    TVORaBoleto& b = Boleto();
    // When asked to take the beneficiary from the file, the agency is read from places 27 to 30
    // and the account from 31 to 37. The account's start is fixed at 31, so it follows the agency
    // only while TamanhoAgencia stays 4. This runs before the details are read, and at(0) needs a
    // first line to exist.
    if (b.LeCedenteRetorno) {
        const LinhaRetorno h = ARetorno.at(0);
        b.Cedente.setAgencia(posicao(h, 27, TamanhoAgencia).trimmed().toString());
        b.Cedente.setConta(posicao(h, 31, TamanhoConta).trimmed().toString());
    }
    lerDetalhes400(*this, ARetorno, {9, 378, 8, false, false, true, true});
}

QUOREL_CLASSE_DE_BANCO(TVORaBancoRendimento)

} // namespace quorel::bancos
