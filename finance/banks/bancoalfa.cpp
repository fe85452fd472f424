/*
 * Supplies one bank's numbers, slip fields and CNAB 400 records by overriding the hooks of
 * TVORaBancoClass. ValidaNossoNumeroResponsavel settles the our number and its digit; the free
 * field, the detail record and the message record all ask it, so the three agree for a title. In a
 * remittance GerarRegistroTransacao400 appends the detail and then asks MontaInstrucoesCNAB400 for
 * an optional second record. A return goes to the inherited reader with TamanhoAgencia narrowed
 * for the length of the call; that width is shared state, and the remittance needs it back at
 * five.
 */
#include "finance/banks/bancoalfa.h"

#include "base/errors.h"
#include "finance/banks/estaduais.h"
#include "finance/banks/numerocampo.h"
#include "finance/banks/padrao.h"
#include "finance/banks/registro.h"
#include "finance/banks/tabelas.h"
#include "finance/banks/util.h"

namespace quorel::bancos {

namespace {

using F = Formato;

// The tables' rows are data, in tabelas/alfa.tsv, made into these arrays at build time.
#include "finance/banks/tabelas/alfa.inc"

const TabelaOcorrencias kOcorrencias {{}, {}, kRetorno};

} // namespace

const LayoutRegistro& TVORaBancoAlfa::LayoutDetalhe400()
{
    // Each row gives first column, width, format and field name or literal, laid over the standard
    // detail: {63, 3} puts 025 in columns 63 to 65 and {66, 5} zeroes 66 to 70. Fields set by
    // GerarRegistroTransacao400 without a row here, such as Valor, come from the standard table.
    static const LayoutRegistro l("Banco Alfa - detalhe CNAB 400", kPadraoDetalhe400, {
                                                                                          {2, 19, F::Brancos, ""},
                                                                                          {37, 1, F::N, "ContaDigito"},
                                                                                          {63, 3, F::Literal, "025"},
                                                                                          {66, 5, F::Zeros, ""},
                                                                                          {83, 10, F::N, "DescontoAntecipacao"},
                                                                                          {93, 1, F::A, "TipoBoleto"},
                                                                                          {94, 1, F::Brancos, ""},
                                                                                          {95, 10, F::A, "Operacao"},
                                                                                          {105, 4, F::Brancos, ""},
                                                                                          {140, 3, F::Zeros, ""},
                                                                                          {157, 4, F::N, "Instrucoes"},
                                                                                          {219, 2, F::N, "TipoSacado"},
                                                                                          {315, 12, F::Brancos, ""},
                                                                                          {335, 15, F::N, "CNPJCPFAvalista"},
                                                                                          {350, 2, F::Brancos, ""},
                                                                                          {352, 43, F::T, "NomeAvalista"},
                                                                                      });
    return l;
}

const LayoutRegistro& TVORaBancoAlfa::LayoutMensagem400()
{
    // No standard table stands behind this one, so its rows must cover all 400 columns: four texts
    // of 80 run from 2 to 321, blanks reach 366, and the title's identification and the sequence
    // fill 367 to 400.
    static const LayoutRegistro l("Banco Alfa - mensagem CNAB 400", 400, {
                                                                             {1, 1, F::Literal, "2"},
                                                                             {2, 80, F::T, "Linha2"},
                                                                             {82, 80, F::T, "Linha3"},
                                                                             {162, 80, F::T, "Linha4"},
                                                                             {242, 80, F::T, "Linha5"},
                                                                             {322, 45, F::Brancos, ""},
                                                                             {367, 3, F::N, "Carteira"},
                                                                             {370, 5, F::N, "Agencia"},
                                                                             {375, 7, F::N, "Conta"},
                                                                             {382, 1, F::N, "ContaDigito"},
                                                                             {383, 11, F::N, "NossoNumero"},
                                                                             {394, 1, F::A, "DigitoNossoNumero"},
                                                                             {395, 6, F::N, "Sequencia"},
                                                                         });
    return l;
}

TVORaBancoAlfa::TVORaBancoAlfa(TVORaBanco* AOwner)
    : TVORaBancoClass(AOwner)
{
    Digito = 2;
    Nome = QStringLiteral("BANCO ALFA S.A.");
    Numero = 25;
    TamanhoMaximoNossoNum = 11;
    TamanhoAgencia = 5;
    TamanhoConta = 7;
    TamanhoCarteira = 2;
    CodParametroMovimento = QStringLiteral("32");
    ModuloMultiplicadorInicial = 0;
    ModuloMultiplicadorFinal = 7;
}

QString TVORaBancoAlfa::GetLocalPagamento() { return QStringLiteral("Pagável em qualquer Banco, mesmo após o vencimento."); }

QString TVORaBancoAlfa::DefineNumeroDocumentoModulo(const TVORaTitulo& t)
{
    // Wallets 11, 21, 31 and 41 enter the check digit as 00, the others as they are written:
    // wallet 21 with number 123 gives 00 and then 00000000123.
    const QString c = t.Carteira().toUpper();
    const bool semCarteira = c == u"11" || c == u"21" || c == u"31" || c == u"41";
    return (semCarteira ? QStringLiteral("00") : t.Carteira()) + padEsquerda(t.NossoNumero(), 11);
}

QString TVORaBancoAlfa::ConverterDigitoModuloFinal()
{
    // In modulus 11 a remainder of 1 leaves 11 - 1 = 10, which does not fit the single column the
    // digit has in the records, so it becomes 0.
    return Modulo.ModuloFinal() == 1 ? QStringLiteral("0") : QString::number(Modulo.DigitoFinal());
}

void TVORaBancoAlfa::ValidaNossoNumeroResponsavel(QString& nossoNumero, QString& digito, const TVORaTitulo& t)
{
    // When the bank issues the slip, zeros over the full width and digit 0 go out, whatever number
    // the title holds.
    if (Cedente().ResponEmissao == tbBancoEmite) {
        nossoNumero = QString(CalcularTamMaximoNossoNumero(t.Carteira(), t.NossoNumero(), QString()), u'0');
        digito = QStringLiteral("0");
        return;
    }
    nossoNumero = padEsquerda(t.NossoNumero(), 11);
    digito = CalcularDigitoVerificador(t);
}

QString TVORaBancoAlfa::nossoNumeroDez(const QString& nossoNumero) const
{
    // The slip's ten places take any our number up to 2147483647; a larger one would be printed
    // as another title's or as zeros, so it stops the slip naming the field.
    bool ok = false;
    const qint64 n = paraInteiro(soDigitos(nossoNumero), &ok);
    if (n > 2147483647)
        throw Erro(QStringLiteral("%1: Nosso Número \"%2\" acima de 2147483647 não cabe no boleto.").arg(Nome, nossoNumero));
    // Going through a number sheds the leading zeros of the eleven-place form: 00000012345 becomes
    // 12345 and then 0000012345. The limit above has ten digits itself, so the result is never
    // wider than ten.
    return padEsquerda(QString::number(ok ? n : 0), 10);
}

QString TVORaBancoAlfa::DefineCampoLivreCodigoBarras(const TVORaTitulo& t)
{
    QString nn, dv;
    ValidaNossoNumeroResponsavel(nn, dv, t);
    const TVORaCedente& c = Cedente();
    exigirDigitos(Nome, "Agência", c.Agencia());
    exigirDigitos(Nome, "Carteira", t.Carteira());
    // The widths add up to the 25 places of the free field: agency 4, wallet 2, our number 10, its
    // digit 1, account with its digit 7, and a closing 0. Changing one width alone breaks the
    // length of the bar code.
    return numeroNoCampo(Nome, "Agência", c.Agencia(), 4) + numeroNoCampo(Nome, "Carteira", t.Carteira(), 2)
        + nossoNumeroDez(nn) + dv + numeroNoCampo(Nome, "Conta", soDigitos(c.Conta()) + soDigitos(c.ContaDigito), 7)
        + u'0';
}

QString TVORaBancoAlfa::MontarCampoNossoNumero(const TVORaTitulo& t)
{
    return nossoNumeroDez(t.NossoNumero()) + u'-' + CalcularDigitoVerificador(t);
}

QString TVORaBancoAlfa::MontarCampoCodigoCedente(const TVORaTitulo&)
{
    const TVORaCedente& c = Cedente();
    bool ok = false;
    const qint64 agencia = paraInteiro(c.Agencia(), &ok);
    // Agency 12 with account 345 and digit 6 prints 0012/00003456. An agency that does not convert
    // prints as 0000.
    return padEsquerda(QString::number(ok ? agencia : 0), 4) + u'/'
        + padEsquerda(QString::number(paraInteiro(soDigitos(c.Conta()))), 7) + c.ContaDigito;
}

QString TVORaBancoAlfa::DefineEspecieDoc(const TVORaTitulo& t)
{
    static const std::pair<const char*, const char*> k[] = {{"DM", "01"}, {"NP", "02"}, {"RC", "03"}, {"NS", "04"}, {"CH", "05"}};
    const QString e = t.EspecieDoc.trimmed();
    // The trimmed text has to match a key exactly, capitals included: DM between blanks gives 01,
    // while dm falls to 99 like any kind outside the table. The title keeps its own text.
    for (const auto& [sigla, codigo] : k)
        if (e == QLatin1StringView(sigla))
            return QLatin1StringView(codigo).toString();
    return QStringLiteral("99");
}

int TVORaBancoAlfa::DefineTamanhoAgenciaRemessa()
{
    // Setting the member matters as much as the returned 5: the guard in LerRetorno400 calls this
    // for that effect alone and ignores the result.
    TamanhoAgencia = 5;
    return 5;
}

TVORaBancoClass::OcorrenciasDoBanco TVORaBancoAlfa::TabelaDeOcorrencias() { return {&kOcorrencias, c400}; }

QString TVORaBancoAlfa::CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, int codigo)
{
    // A confirmed registration looks its reason up in the common table as well; other occurrences
    // use the bank's own alone.
    if (t == toRetornoRegistroConfirmado)
        return motivoRejeicao({kMotivos, motivosRejeicaoComuns()}, t, codigo);
    return motivoRejeicao({kMotivos}, t, codigo);
}

TVORaBancoClass::CodigosDeRemessa TVORaBancoAlfa::InstrucoesDaRemessa() { return {kRemessa, kRemessa}; }

void TVORaBancoAlfa::GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa)
{
    const TVORaCedente& c = Cedente();
    const TVORaSacado& s = t.Sacado();
    QString nn, dv;
    ValidaNossoNumeroResponsavel(nn, dv, t);
    Registro r(LayoutDetalhe400());
    r.set("Carteira", paraInteiro(t.Carteira()))
        .set("Agencia", paraInteiro(soDigitos(c.Agencia())))
        .set("Conta", paraInteiro(soDigitos(c.Conta())))
        .set("ContaDigito", aparado(c.ContaDigito))
        .set("SeuNumero", t.SeuNumero)
        .set("NossoNumero", nn)
        .set("DigitoNossoNumero", dv)
        .set("DescontoAntecipacao", centavosCurto(t.ValorDescontoAntDia))
        .set("TipoBoleto", DefineTipoBoleto(t))
        .set("Operacao", c.Operacao)
        .set("Ocorrencia", TipoOcorrenciaToCodRemessa(t.OcorrenciaOriginal.Tipo))
        .set("NumeroDocumento", t.NumeroDocumento)
        .set("Vencimento", data6Curto(t.Vencimento()))
        .set("Valor", centavosCurto(t.ValorDocumento()))
        .set("Especie", DefineEspecieDoc(t))
        .set("Aceite", DefineAceite(t))
        .set("DataDocumento", data6Curto(t.DataDocumento))
        .set("Instrucoes", InstrucoesProtesto(t))
        .set("ValorMora", centavosCurto(t.ValorMoraJuros))
        .set("DataDesconto", DefineDataDesconto(t, QStringLiteral("ddMMyy")))
        .set("ValorDesconto", centavosCurto(t.ValorDesconto))
        .set("ValorIOF", centavosCurto(t.ValorIOF))
        .set("ValorAbatimento", centavosCurto(t.ValorAbatimento))
        .set("TipoSacado", DefineTipoSacado(t))
        .setSoDigitos("CNPJCPFSacado", s.CNPJCPF)
        .set("NomeSacado", s.NomeSacado)
        .set("Endereco", s.Logradouro + u' ' + s.Numero + u' ' + s.Complemento)
        .set("CEP", cep8Curto(s.CEP))
        .setSoDigitos("CNPJCPFAvalista", s.SacadoAvalista.CNPJCPF)
        .set("NomeAvalista", s.Avalista())
        .set("Sequencia", static_cast<int>(ARemessa.size()) + 1);
    // The sequence was taken from the list's size before this append: with only the header in the
    // list, size 1 gives record 2.
    ARemessa.append(maiusculasAscii(r.montar()));
    // Called after the append because it takes the detail's own number and adds 1: the list now
    // holds 2 records, so the message becomes record 3.
    const QString mensagem = MontaInstrucoesCNAB400(t, static_cast<int>(ARemessa.size()));
    if (!mensagem.isEmpty())
        ARemessa.append(maiusculasAscii(mensagem));
}

QString TVORaBancoAlfa::MontaInstrucoesCNAB400(const TVORaTitulo& t, int nRegistro)
{
    // The first line of the message goes on the slip only; lines two to five make the record.
    if (t.Mensagem.size() < 2)
        return {};
    // Indexes count from 0, so linha(1) is the second line. Past the end it gives an empty text: a
    // message of three lines fills Linha2 and Linha3 and leaves the other two empty, and a sixth
    // line is not read.
    const auto linha = [&t](int i) { return i < t.Mensagem.size() ? removerAcentos(t.Mensagem.at(i)) : QString(); };
    const TVORaCedente& c = Cedente();
    QString nn, dv;
    ValidaNossoNumeroResponsavel(nn, dv, t);
    Registro r(LayoutMensagem400());
    r.set("Linha2", linha(1))
        .set("Linha3", linha(2))
        .set("Linha4", linha(3))
        .set("Linha5", linha(4))
        .set("Carteira", paraInteiro(t.Carteira()))
        .set("Agencia", paraInteiro(soDigitos(c.Agencia())))
        .set("Conta", paraInteiro(soDigitos(c.Conta())))
        .set("ContaDigito", paraInteiro(soDigitos(c.ContaDigito)))
        .set("NossoNumero", nn)
        .set("DigitoNossoNumero", dv)
        .set("Sequencia", nRegistro + 1);
    return r.montar();
}

void TVORaBancoAlfa::LerRetorno400(const LinhasRetorno& ARetorno)
{
    // The return keeps a four-digit agency where the remittance writes five; the width goes back
    // however the reading ends.
    struct Voltar {
        TVORaBancoAlfa* b;
        ~Voltar() { b->DefineTamanhoAgenciaRemessa(); }
    } voltar {this};
    // Set once the guard exists and before the call: the inherited reader receives only the lines,
    // so the narrower width has to reach it through this member.
    TamanhoAgencia = 4;
    TVORaBancoClass::LerRetorno400(ARetorno);
}

QUOREL_CLASSE_DE_BANCO(TVORaBancoAlfa)

} // namespace quorel::bancos
