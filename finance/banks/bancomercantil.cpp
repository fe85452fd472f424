/*
 * Builds Banco Mercantil's our-number block once and reuses it in the bar code, the slip box and
 * the CNAB 400 detail, so a change to the block reaches all three. The two record layouts list
 * what differs from the engine's standard header and detail; the writers fill them by field name
 * and append the finished line to the remittance. The header has to be appended before the titles,
 * because a title takes its sequence number from the lines already there. Instruction codes come
 * from a table shared with other banks, used in both directions.
 */
#include "finance/banks/bancomercantil.h"

#include "base/errors.h"
#include "finance/banks/padrao.h"
#include "finance/banks/registro.h"
#include "finance/banks/tabelas.h"
#include "finance/banks/util.h"

#include <cmath>

namespace quorel::bancos {

namespace {

using F = Formato;

} // namespace

const LayoutRegistro& TVORaBancoMercantil::LayoutHeader400()
{
    // These rows are laid over kPadraoHeader400. Columns 47 to 76 and 95 to 100 have no row here
    // and keep the standard fields, which is why the writer can set NomeCedente and Data. Start
    // plus width of a row gives the next free column: 382 + 8 = 390, where NumeroRemessa begins.
    static const LayoutRegistro l("Banco Mercantil - header CNAB 400", kPadraoHeader400, {
                                                                                             {12, 15, F::A, "Servico"},
                                                                                             {27, 4, F::A, "Agencia"},
                                                                                             {31, 15, F::N, "CNPJCPF"},
                                                                                             {46, 1, F::Brancos, ""},
                                                                                             {77, 3, F::Literal, "389"},
                                                                                             {80, 15, F::Literal, "BANCO MERCANTIL"},
                                                                                             {101, 281, F::Brancos, ""},
                                                                                             {382, 8, F::Literal, "01600   "},
                                                                                             {390, 5, F::N, "NumeroRemessa"},
                                                                                         });
    return l;
}

const LayoutRegistro& TVORaBancoMercantil::LayoutDetalhe400()
{
    // Fields the writer sets but that have no row here, such as Vencimento and Ocorrencia, belong
    // to the standard detail underneath. ValorTitulo has ten positions, so in cents it holds at
    // most 99,999,999.99. The literal 01 at 148 is fixed: the title's EspecieDoc does not reach
    // the record.
    static const LayoutRegistro l("Banco Mercantil - detalhe CNAB 400", kPadraoDetalhe400, {
                                                                                               {2, 3, F::A, "CodigoMulta"},
                                                                                               {5, 13, F::N, "ValorMulta"},
                                                                                               {18, 6, F::N, "DataMulta"},
                                                                                               {24, 5, F::Brancos, ""},
                                                                                               {29, 9, F::N, "CodigoCedente"},
                                                                                               {38, 25, F::N, "SeuNumero"},
                                                                                               {63, 15, F::A, "NossoNumero"},
                                                                                               {78, 5, F::Brancos, ""},
                                                                                               {83, 15, F::N, "CNPJCPF"},
                                                                                               {98, 10, F::N, "ValorTitulo"},
                                                                                               {108, 1, F::Literal, "1"},
                                                                                               {140, 3, F::Literal, "389"},
                                                                                               {148, 2, F::Literal, "01"},
                                                                                               {193, 26, F::Zeros, ""},
                                                                                               {382, 12, F::Brancos, ""},
                                                                                               {394, 1, F::Literal, "1"},
                                                                                           });
    return l;
}

TVORaBancoMercantil::TVORaBancoMercantil(TVORaBanco* AOwner)
    : TVORaBancoClass(AOwner)
{
    // The sizes must agree with the block FormataNossoNumero builds: a wallet of two characters
    // and an our number of six.
    Digito = 1;
    Nome = QStringLiteral("Banco Mercantil");
    Numero = 389;
    TamanhoMaximoNossoNum = 6;
    TamanhoCarteira = 2;
}

QString TVORaBancoMercantil::modalidade() const
{
    // The block reserves exactly two positions for the modality, so a trimmed value of any other
    // length, empty included, gives way to 22: "5" becomes "22", " 05 " becomes "05".
    const QString m = Cedente().Modalidade.trimmed();
    return m.size() == 2 ? m : QStringLiteral("22");
}

QString TVORaBancoMercantil::CalcularDigitoVerificador(const TVORaTitulo& t)
{
    // Modulo belongs to the object and keeps its settings between calls, so the standard setup
    // comes first and the start multiplier after it. The digit covers agency, modality, wallet and
    // the our number padded to six, the same parts that precede it in the block.
    Modulo.CalculoPadrao();
    Modulo.setMultiplicadorAtual(2);
    Modulo.setDocumento(Cedente().Agencia() + modalidade() + t.Carteira() + padDireita(t.NossoNumero(), 6, u'0'));
    Modulo.Calcular();
    return QString::number(Modulo.DigitoFinal());
}

QString TVORaBancoMercantil::FormataNossoNumero(const TVORaTitulo& t)
{
    // The widths add up to 4 + 2 + 2 + 6 + 1 = 15. The wallet is taken as it is, so that total
    // holds only for a wallet of two characters; with three, the block has 16 and
    // MontarCodigoBarras refuses it.
    return padDireita(Cedente().Agencia(), 4, u'0') + modalidade() + t.Carteira()
        + padDireita(t.NossoNumero(), 6, u'0') + CalcularDigitoVerificador(t);
}

QString TVORaBancoMercantil::MontarCodigoBarras(const TVORaTitulo& t)
{
    // The free field is the 15-character block, the beneficiary code in nine positions and one
    // discount flag, 2 when the title has a discount and 0 when it has none: 15 + 9 + 1 = 25.
    const QString campoLivre = FormataNossoNumero(t) + padDireita(Cedente().CodigoCedente, 9, u'0')
        + (t.ValorDesconto > Currency() ? u'2' : u'0');
    // A free field of another width would shift the code: refused like the engine's own.
    if (campoLivre.size() != 25)
        throw Erro(QStringLiteral("%1: o campo livre do código de barras tem %2 posições, são 25.")
                       .arg(Nome)
                       .arg(campoLivre.size()));
    // The prefix is the bank number 389 followed by 9, the bar code's currency digit for the real.
    return CodigoBarrasComCampoLivre(u"3899", t, campoLivre);
}

// The slip box drops the agency, the first four characters of the block, and leaves 11: modality,
// wallet, our number and digit. Changing the agency width in FormataNossoNumero means changing
// this offset too.
QString TVORaBancoMercantil::MontarCampoNossoNumero(const TVORaTitulo& t) { return FormataNossoNumero(t).mid(4); }

QString TVORaBancoMercantil::MontarCampoCodigoCedente(const TVORaTitulo&)
{
    const TVORaCedente& c = Cedente();
    return c.Agencia() + u'-' + c.AgenciaDigito + u'/' + c.CodigoCedente;
}

// The detail writes, and reads back, the instruction codes several banks share.
QString TVORaBancoMercantil::CodigoInstrucao(TVORaTipoOcorrencia t) { return codigoRemessa(codigosRemessaComuns(), t); }

TVORaTipoOcorrencia TVORaBancoMercantil::CodOcorrenciaToTipoRemessa(int codigo)
{
    // Looks in the same table CodigoInstrucao writes from, so a code put in a remittance reads
    // back through the matching list.
    return tipoRemessa(codigosRemessaComuns(), codigo);
}

void TVORaBancoMercantil::GerarRegistroHeader400(int NumeroRemessa, QStringList& ARemessa)
{
    // Written first, this record makes the list one line long, and the first title then numbers
    // itself 2.
    const TVORaCedente& c = Cedente();
    Registro r(LayoutHeader400());
    r.set("Servico", "COBRANCA")
        .setSoDigitos("Agencia", c.Agencia())
        .setSoDigitos("CNPJCPF", c.CNPJCPF())
        .set("NomeCedente", c.Nome)
        .set("Data", Boleto().agora().date().toString(QStringLiteral("ddMMyy")))
        .set("NumeroRemessa", NumeroRemessa);
    ARemessa.append(maiusculasAscii(r.montar()));
}

void TVORaBancoMercantil::GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa)
{
    const TVORaCedente& c = Cedente();
    const TVORaSacado& s = t.Sacado();
    // Without a fine the code is 000 and the amount 0, yet DataMulta still gets the day after the
    // due date. The percentage goes out in hundredths, 2% as 200. It is rounded rather than cut
    // because 0.29 * 100 is slightly below 29 in floating point and would lose a hundredth.
    const bool multa = t.PercentualMulta > 0;
    // 99 stands for a payer that is neither a person nor a company; 01 and 02 replace it below.
    QString tipoSacado = QStringLiteral("99");
    if (s.Pessoa == pFisica)
        tipoSacado = QStringLiteral("01");
    else if (s.Pessoa == pJuridica)
        tipoSacado = QStringLiteral("02");
    Registro r(LayoutDetalhe400());
    // Instructions are numbers: "9" is 09. Filled on the right it would be 90, another
    // instruction altogether.
    r.set("CodigoMulta", multa ? "092" : "000")
        .set("ValorMulta", QString::number(static_cast<qint64>(std::nearbyint(t.PercentualMulta * 100.0))))
        .set("DataMulta", data6Curto(t.Vencimento().addDays(1)))
        .set("CodigoCedente", c.CodigoCedente)
        .set("SeuNumero", t.SeuNumero)
        .set("NossoNumero", FormataNossoNumero(t))
        .setSoDigitos("CNPJCPF", c.CNPJCPF())
        .set("ValorTitulo", centavosCurto(t.ValorDocumento()))
        .set("Ocorrencia", CodigoInstrucao(t.OcorrenciaOriginal.Tipo))
        .set("NumeroDocumento", t.NumeroDocumento)
        .set("Vencimento", data6Curto(t.Vencimento()))
        .set("Valor", centavosCurto(t.ValorDocumento()))
        .set("Aceite", t.Aceite == atSim ? "S" : "N")
        .set("DataDocumento", data6Curto(t.DataDocumento))
        .set("Instrucao1", aparado(t.Instrucao1))
        .set("Instrucao2", aparado(t.Instrucao2))
        .set("ValorMora", centavosCurto(t.ValorMoraJuros))
        .set("DataDesconto", t.DataDesconto.isValid() ? data6(t.DataDesconto) : QStringLiteral("0"))
        .set("ValorDesconto", centavosCurto(t.ValorDesconto))
        .set("TipoSacado", tipoSacado)
        .setSoDigitos("CNPJCPFSacado", s.CNPJCPF)
        .set("NomeSacado", s.NomeSacado)
        .set("Endereco", s.Logradouro + s.Numero)
        .set("Bairro", s.Bairro)
        .set("CEP", cep8Curto(s.CEP))
        .set("Cidade", s.Cidade)
        .set("UF", s.UF)
        .set("NomeAvalista", s.Avalista())
        .set("Sequencia", static_cast<int>(ARemessa.size()) + 1);
    // Appended after the sequence was taken from the list's size, so the number equals the line's
    // own place in the file.
    ARemessa.append(maiusculasAscii(r.montar()));
}

QUOREL_CLASSE_DE_BANCO(TVORaBancoMercantil)

} // namespace quorel::bancos
