/*
 * Produces the slip fields, bar code and CNAB 240 remittance of one bank and reads its CNAB 240
 * and CNAB 400 returns. The wallet and the length of the assignor's agreement number steer most
 * choices: how wide the our number is, whether it shows a digit, and where a return holds it. A
 * CNAB 240 remittance is built in order, header, titles, trailer, each call giving several lines
 * joined in one text. QtdRegsLote links them: the header zeroes it, each title adds three, and the
 * trailer, which counts the lines themselves, zeroes it again.
 */
#include "finance/banks/bancoamazonia.h"

#include "base/errors.h"
#include "finance/banks/padrao.h"
#include "finance/banks/registro.h"
#include "finance/banks/tabelas.h"
#include "finance/banks/util.h"

#include <QFileInfo>

#include <cmath>

namespace quorel::bancos {

namespace {

using F = Formato;

// Compared as exact text, so a wallet written 1 is not this one. It takes a 20-place our number
// filled on the right, prints no digit and has its own bar code form.
const QString kCarteiraAvulsa = QStringLiteral("001");

QString data8OuZeros(const QDate& d) { return d.isValid() ? data8(d) : QStringLiteral("0"); }
// Right-aligned text fields of segment Q: accents removed and cut to the field, as the layout says.
QString textoQ(const QString& s, int tamanho)
{
    // One character from 128 up sends the whole text through removerAcentos. The cut comes after
    // it, so it counts the replaced characters.
    for (QChar c : s)
        if (c.unicode() >= 128)
            return removerAcentos(s).left(tamanho);
    return s.left(tamanho); // plain text, nothing to replace: no copy
}

// The tables' rows are data, in tabelas/amazonia_remessa.tsv, made into these arrays at build time.
#include "finance/banks/tabelas/amazonia_remessa.inc"

} // namespace

// ---------------------------------------------------------------- record tables

const LayoutRegistro& TVORaBancoAmazonia::LayoutHeaderArquivo240()
{
    static const LayoutRegistro l("Banco da Amazônia - header de arquivo CNAB 240", kPadraoHeaderArquivo240, {
                                                                                                                 {103, 30, F::A, "NomeBanco"},
                                                                                                                 {164, 3, F::Literal, "090"},
                                                                                                                 {172, 20, F::Brancos, ""},
                                                                                                                 {192, 20, F::A, "Ambiente"},
                                                                                                                 {212, 29, F::Brancos, ""},
                                                                                                             });
    return l;
}

const LayoutRegistro& TVORaBancoAmazonia::LayoutHeaderLote240()
{
    static const LayoutRegistro l("Banco da Amazônia - header de lote CNAB 240", kPadraoHeaderLote240, {
                                                                                                           {14, 3, F::Literal, "047"},
                                                                                                       });
    return l;
}

const LayoutRegistro& TVORaBancoAmazonia::LayoutSegmentoP()
{
    static const LayoutRegistro l("Banco da Amazônia - segmento P", kPadraoSegmentoP, {
                                                                                          {60, 1, F::N, "TipoDocumento"},
                                                                                          {101, 5, F::N, "AgenciaCobradora"},
                                                                                          {106, 1, F::A, "DigitoAgenciaCobradora"},
                                                                                      });
    return l;
}

const LayoutRegistro& TVORaBancoAmazonia::LayoutSegmentoQ()
{
    // These rows join without a gap from column 34 to 209. From 154 on they are constants, so
    // nothing of the title is written there.
    static const LayoutRegistro l("Banco da Amazônia - segmento Q", kPadraoSegmentoQ, {
                                                                                          {34, 40, F::R, "NomeSacado"},
                                                                                          {74, 40, F::R, "Endereco"},
                                                                                          {114, 15, F::R, "Bairro"},
                                                                                          {129, 8, F::R, "CEP"},
                                                                                          {137, 15, F::R, "Cidade"},
                                                                                          {152, 2, F::R, "UF"},
                                                                                          {154, 1, F::Literal, "0"},
                                                                                          {155, 15, F::Zeros, ""},
                                                                                          {170, 40, F::Brancos, ""},
                                                                                      });
    return l;
}

const LayoutRegistro& TVORaBancoAmazonia::LayoutSegmentoR()
{
    // Columns 18 to 41 and 43 to 65 are constants, where the standard segment has its further
    // discounts; of the title's amounts only the fine is filled in by GerarRegistroTransacao240.
    static const LayoutRegistro l("Banco da Amazônia - segmento R", kPadraoSegmentoR, {
                                                                                          {18, 1, F::Literal, "0"},
                                                                                          {19, 23, F::Zeros, ""},
                                                                                          {43, 23, F::Zeros, ""},
                                                                                          {90, 110, F::Brancos, ""},
                                                                                          {200, 32, F::Zeros, ""},
                                                                                      });
    return l;
}

const LayoutRegistro& TVORaBancoAmazonia::LayoutTrailerLote240()
{
    static const LayoutRegistro l("Banco da Amazônia - trailer de lote CNAB 240", kPadraoTrailerLote240, {
                                                                                                             {24, 92, F::Zeros, ""},
                                                                                                         });
    return l;
}

const LayoutRegistro& TVORaBancoAmazonia::LayoutTrailerArquivo240()
{
    // QtdLotes is a text field here so that the empty value GerarRegistroTrailler240 may pass
    // stays blank and does not turn into zeros.
    static const LayoutRegistro l("Banco da Amazônia - trailer de arquivo CNAB 240", kPadraoTrailerArquivo240, {
                                                                                                                   {30, 6, F::A, "QtdLotes"},
                                                                                                               });
    return l;
}

// ---------------------------------------------------------------- identity, our number, slip

TVORaBancoAmazonia::TVORaBancoAmazonia(TVORaBanco* AOwner)
    : TVORaBancoClass(AOwner)
{
    Digito = 5;
    Nome = QStringLiteral("Banco da Amazônia");
    Numero = 3;
    TamanhoMaximoNossoNum = 16;
    TamanhoConta = 7;
    TamanhoAgencia = 3;
    TamanhoCarteira = 3;
    CodigosMoraAceitos = QStringLiteral("123");
}

int TVORaBancoAmazonia::CalcularTamMaximoNossoNumero(const QString& carteira, const QString&, const QString&)
{
    // The width comes from the wallet and the assignor's own agreement; the other two arguments
    // are ignored. The agreement is demanded before the wallet is looked at, so wallet 001 needs
    // it too. Agreement 1234 gives 16 places, 123456 gives 10, and wallet 001 gives 20 with
    // either.
    const QString& convenio = Cedente().Convenio;
    if (convenio.isEmpty())
        throw Erro(QStringLiteral("Banco da Amazonia requer que o número do convênio seja informado."));
    if (carteira == kCarteiraAvulsa)
        return 20;
    return aparado(convenio).size() <= 4 ? 16 : 10;
}

QString TVORaBancoAmazonia::FormataNossoNumero(const TVORaTitulo& t)
{
    const int l = CalcularTamMaximoNossoNumero(t.Carteira(), t.NossoNumero(), Cedente().Convenio);
    // Wallet 001 is filled on the right, the others on the left: number 123 under a six-character
    // agreement becomes 0000000123. Calling left(l) afterwards holds the result to the width when
    // the number is longer.
    if (t.Carteira() == kCarteiraAvulsa)
        return padDireita(t.NossoNumero(), l).left(l);
    return padEsquerda(t.NossoNumero(), l).left(l);
}

QString TVORaBancoAmazonia::Modulo11BB(const QString& texto)
{
    // One weight for each of the first eleven characters; a missing place or a character that is
    // not a digit adds nothing. For 00000000012 the sum is 1 x 8 + 2 x 9 = 26, and the remainder
    // returned is 4, not yet the digit.
    static const int pesos[] = {7, 8, 9, 2, 3, 4, 5, 6, 7, 8, 9};
    int soma = 0;
    for (int i = 0; i < 11; ++i) {
        const QChar c = i < texto.size() ? texto.at(i) : QChar(u' ');
        soma += (c.isDigit() ? c.digitValue() : 0) * pesos[i];
    }
    return QString::number(soma % 11);
}

QString TVORaBancoAmazonia::CalcularDigitoVerificador(const TVORaTitulo& t)
{
    const int w = VORaBanco->TamanhoMaximoNossoNum();
    const QString digitos = soDigitos(t.NossoNumero());
    const QString n = t.Carteira() == kCarteiraAvulsa ? padDireita(digitos, w) : padEsquerda(digitos, w);
    const int resto = Modulo11BB(n).toInt();
    if (resto == 0)
        return QStringLiteral("0");
    if (resto == 1)
        return QStringLiteral("X");
    // Remainders 2 to 10 give 9 down to 1, so 4 gives 7. Remainder 1 would give 10 and is written
    // X above, which keeps the digit to one character.
    return QString::number(11 - resto);
}

QString TVORaBancoAmazonia::MontarCampoNossoNumero(const TVORaTitulo& t)
{
    const QString f = FormataNossoNumero(t);
    // Only a four-character agreement outside wallet 001 shows the digit, after a dot; the others
    // print the number alone.
    if (Cedente().Convenio.size() == 4 && t.Carteira() != kCarteiraAvulsa)
        return f + u'.' + CalcularDigitoVerificador(t);
    return f;
}

QString TVORaBancoAmazonia::MontarCampoCodigoCedente(const TVORaTitulo&)
{
    const TVORaCedente& c = Cedente();
    // The account passes through a number and loses its leading zeros: agency 123, digit 4,
    // account 0000567 and digit 8 print as 123-4 / 567-8.
    return c.Agencia() + u'-' + c.AgenciaDigito + QStringLiteral(" / ") + QString::number(paraInteiro(c.Conta()))
        + u'-' + c.ContaDigito;
}

QString TVORaBancoAmazonia::MontarCodigoBarras(const TVORaTitulo& t)
{
    const TVORaCedente& c = Cedente();
    const QString valor = padEsquerda(centavos(t.ValorDocumento()), 10);
    // padEsquerda widens but does not cut, so a value above 99.999.999,99 comes out with eleven
    // digits or more. It has to stop here, or it would push the fields after it out of place.
    if (valor.size() != 10)
        throw Erro(QStringLiteral("Valor do título grande demais para o código de barras: %1").arg(t.ValorDocumento().toStringBR()));
    QString texto = QStringLiteral("0039") + CalcularFatorVencimento(t.Vencimento()) + valor;
    if (t.Carteira() == kCarteiraAvulsa) {
        // With a three-digit agency this part has 3 + 1 + 7 + 6 + 8 = 25 places, which after the
        // 18 of bank, currency, due factor and value makes 43.
        texto += c.Agencia() + c.AgenciaDigito + soDigitos(t.NossoNumero()).right(7)
            + dataNoFormato(t.Vencimento(), QLatin1StringView("ddMMyy")) + QStringLiteral("00000000");
    } else {
        // Under a four-digit agreement the widths are 3 + 1 + 4 + 16 + 1 = 25, the same total as
        // the other form.
        texto += padEsquerda(soDigitos(c.Agencia()), TamanhoAgencia) + padEsquerda(soDigitos(c.AgenciaDigito), 1)
            + padEsquerda(soDigitos(c.Convenio), 4)
            + padEsquerda(soDigitos(t.NossoNumero()), VORaBanco->TamanhoMaximoNossoNum()) + u'8';
    }
    texto = texto.left(43);
    // The check digit is worked out over the 43 places without it and then goes in as the fifth: 4
    // places, the digit and the remaining 39 make 44.
    return QStringLiteral("0039") + CalcularDigitoCodigoBarras(texto) + texto.mid(4);
}

QString TVORaBancoAmazonia::CalcularNomeArquivoRemessa()
{
    const TVORaBoleto& b = Boleto();
    const QString sufixo = b.LayoutRemessa == c400 ? QStringLiteral("_CNAB400REM") : QStringLiteral("_CNAB240REM");
    if (!b.NomeArqRemessa.isEmpty())
        return b.DirArqRemessa + u'/' + b.NomeArqRemessa;
    const QString base = b.DirArqRemessa + QStringLiteral("/VAN_AMZ") + b.agora().date().toString(QStringLiteral("yyyyMMdd"))
        + padEsquerda(Cedente().CodigoCedente, 10).left(10) + sufixo;
    // Takes the first number with no file on disk: with .001 and .002 there, the name ends in
    // .003. Nothing is reserved, so two calls before the file is written return the same name.
    for (int n = 1; n <= 999; ++n) {
        const QString nome = base + QStringLiteral(".%1").arg(n, 3, 10, QLatin1Char('0'));
        if (!QFileInfo::exists(nome))
            return nome;
    }
    // Three positions hold 999 files; a thousandth would overwrite or lengthen the name.
    throw Erro(QStringLiteral("Já existem 999 arquivos de remessa de hoje em:\r\n") + b.DirArqRemessa);
}

// ---------------------------------------------------------------- CNAB 400: no remittance

void TVORaBancoAmazonia::GerarRegistroHeader400(int, QStringList&) { throw Erro(QStringLiteral("CNAB 400 não implementado.")); }
// Each of the three CNAB 400 remittance hooks throws, so the first one reached stops the
// remittance. The CNAB 400 return is still read, by LerRetorno400.
void TVORaBancoAmazonia::GerarRegistroTransacao400(TVORaTitulo&, QStringList&)
{
    throw Erro(QStringLiteral("CNAB 400 não implementado."));
}
void TVORaBancoAmazonia::GerarRegistroTrailler400(QStringList&) { throw Erro(QStringLiteral("CNAB 400 não implementado.")); }

// ---------------------------------------------------------------- CNAB 240 remittance

QString TVORaBancoAmazonia::tipoInscricaoCedente() const
{
    switch (Cedente().TipoInscricao) {
    case pFisica: return QStringLiteral("1");
    case pJuridica: return QStringLiteral("2");
    default:
        // The bank has a code only for a person or a company; leaving the column out would
        // shift every field after it.
        throw Erro(QStringLiteral("Banco da Amazônia: o tipo de inscrição do cedente (%1) não tem código no "
                                  "arquivo CNAB 240; informe pessoa física ou jurídica.")
                       .arg(Cedente().TipoInscricao == pOutras ? QStringLiteral("Outras") : QStringLiteral("Nenhum")));
    }
}

QString TVORaBancoAmazonia::GerarRegistroHeader240(int NumeroRemessa)
{
    // Titles number their segments from this counter, so it has to be zero before the first one,
    // even if an earlier remittance stopped before its trailer.
    QtdRegsLote = 0;
    const TVORaCedente& c = Cedente();
    // Read once, so that both headers carry the same day even when midnight falls between them.
    const QDateTime agora = Boleto().agora();
    const QString tipo = tipoInscricaoCedente();
    Registro a(LayoutHeaderArquivo240());
    a.set("Banco", Numero)
        .set("TipoInscricao", tipo)
        .setSoDigitos("CNPJCPF", c.CNPJCPF())
        .setSoDigitos("Convenio", c.Convenio)
        .setSoDigitos("Agencia", c.Agencia())
        .set("DigitoAgencia", primeiroOuZero(c.AgenciaDigito))
        .set("Conta", c.Conta())
        .set("DigitoConta", primeiroOuZero(c.ContaDigito))
        .set("NomeCedente", removerAcentos(c.Nome))
        .set("NomeBanco", "BANCO DA AMAZONIA")
        .set("Data", agora.toString(QStringLiteral("ddMMyyyy")))
        .set("Hora", agora.toString(QStringLiteral("hhmmss")))
        .set("NumeroRemessa", NumeroRemessa)
        .set("Ambiente", Boleto().Homologacao ? "REMESSA-TESTE" : "REMESSA-PRODUCAO");
    Registro l(LayoutHeaderLote240());
    l.set("Banco", Numero)
        .set("TipoInscricao", tipo)
        .setSoDigitos("CNPJCPF", c.CNPJCPF())
        .setSoDigitos("Convenio", c.Convenio)
        .setSoDigitos("Agencia", c.Agencia())
        .set("DigitoAgencia", primeiroOuZero(c.AgenciaDigito))
        .set("Conta", c.Conta())
        .set("DigitoConta", primeiroOuZero(c.ContaDigito))
        .set("NomeCedente", removerAcentos(c.Nome))
        .set("NumeroRemessa", NumeroRemessa)
        .set("Data", agora.toString(QStringLiteral("ddMMyyyy")));
    return a.montar() + u'\n' + l.montar();
}

QString TVORaBancoAmazonia::GerarRegistroTransacao240(TVORaTitulo& t)
{
    const TVORaCedente& c = Cedente();
    const TVORaSacado& s = t.Sacado();
    const QString movimento = codigoRemessa(kRemessa, t.OcorrenciaOriginal.Tipo);

    const QString emissao = codigoEmissao240(Nome, c.ResponEmissao, t);

    // The our-number block: zeros and no digit when the bank numbers the title.
    QString nn, dv;
    static const int carteirasDoBanco[] = {11, 31, 51, 12, 15, 17};
    const qint64 carteira = paraInteiro(t.Carteira());
    bool numeradoPeloBanco = false;
    // The bank numbers the title only when three things hold: the client does not issue the slip,
    // the our number is zero, and the wallet is in the list. If one fails, the title's own number
    // goes out.
    if (c.ResponEmissao != tbCliEmite && paraInteiro(t.NossoNumero()) == 0)
        for (int k : carteirasDoBanco)
            numeradoPeloBanco = numeradoPeloBanco || carteira == k;
    if (numeradoPeloBanco) {
        nn = QString(20, u'0');
        dv = QStringLiteral(" ");
    } else {
        nn = FormataNossoNumero(t);
        // Wallet 001, known by its width of 20, and agreements of seven characters send the number
        // without a digit.
        const bool semDigito = CalcularTamMaximoNossoNumero(t.Carteira(), t.NossoNumero(), c.Convenio) == 20
            || c.Convenio.size() == 7;
        dv = semDigito ? QString() : CalcularDigitoVerificador(t);
    }
    // Leading zeros are dropped and the block is filled on the right: 0000000000000123 with digit
    // 7 starts as 1237. The loop stops before the last character, so a number made only of zeros
    // keeps one.
    qsizetype zeros = 0;
    while (zeros < nn.size() - 1 && nn.at(zeros) == u'0')
        ++zeros;
    const QString bloco = padDireita(nn.mid(zeros) + dv, 20);

    // The kind of document becomes the bank's code and stays in the title.
    static const std::pair<const char*, const char*> especies[] = {
        {"DM", "02"}, {"RC", "17"}, {"NP", "12"}, {"NS", "16"}, {"ND", "19"}, {"DS", "04"}};
    // Writing the code back into the title does no harm on a second pass: DM became 02, which is
    // no key of the table and stays as it is. Kinds outside the table also go out unchanged.
    for (const auto& [k, v] : especies)
        if (t.EspecieDoc == QLatin1StringView(k)) {
            t.EspecieDoc = QLatin1StringView(v).toString();
            break;
        }

    const QDate& venc = t.Vencimento();
    const QDate& protesto = t.DataProtesto();
    QString codigoProtesto = QStringLiteral("3");
    int diasProtesto = 0;
    // Only a protest date after the due date counts; otherwise code 3 and 0 days stand. Due on the
    // 10th, a protest on the 15th is 5 days and gives code 2, one on the 16th is 6 days and gives
    // code 1.
    if (protesto.isValid() && protesto > venc) {
        diasProtesto = diasCorridos(venc, protesto);
        codigoProtesto = diasProtesto > 5 ? QStringLiteral("1") : QStringLiteral("2");
    }
    const bool baixaDepois = t.DataBaixa.isValid() && venc < t.DataBaixa;
    QString codigoBaixa;
    // The order of the tests decides. Movement 31 with a write-off date after the due date gives
    // 3; such a date under another movement gives 1, as does a title with no protest date after
    // the due date. Code 2 is left for a usable protest with no such write-off.
    if (movimento == QLatin1String("31") && baixaDepois)
        codigoBaixa = QStringLiteral("3");
    else if (!protesto.isValid() || !(venc < protesto) || baixaDepois)
        codigoBaixa = QStringLiteral("1");
    else
        codigoBaixa = QStringLiteral("2");

    const bool mora = t.ValorMoraJuros > Currency();
    // Three cases follow from this in segment P: no discount sends code 0, a discount with a valid
    // date code 1 and that date, a discount without one code 3 and date 0.
    const bool desconto = t.ValorDesconto > Currency();
    // Three segments a title, numbered through the lot from the header on: the n-th title of
    // the list starts at 3n + 1.
    const auto inicio = [&](Registro& r, int k) -> Registro& {
        return r.set("Banco", Numero).set("Sequencia", QtdRegsLote + k).set("Movimento", movimento);
    };
    Registro p(LayoutSegmentoP());
    // The wallet goes in as the first digit of its number, so 31 gives 3 and 001 gives 1. An unset
    // TipoDocumento, 0, is sent as 1.
    inicio(p, 1)
        .setSoDigitos("Agencia", c.Agencia())
        .set("DigitoAgencia", primeiroOuZero(c.AgenciaDigito))
        .set("Conta", c.Conta())
        .set("DigitoConta", primeiroOuZero(c.ContaDigito))
        .set("NossoNumero", bloco)
        .set("Carteira", QString::number(carteira).left(1))
        .set("TipoDocumento", c.TipoDocumento == 0 ? 1 : c.TipoDocumento)
        .set("Emissao", emissao)
        .set("NumeroDocumento", t.NumeroDocumento)
        .set("Vencimento", data8Curto(venc))
        .set("Valor", centavosCurto(t.ValorDocumento()))
        .setSoDigitos("AgenciaCobradora", c.Agencia())
        .set("DigitoAgenciaCobradora", primeiroOuZero(c.AgenciaDigito))
        .set("Especie", t.EspecieDoc)
        .set("Aceite", t.Aceite == atSim ? "A" : "N")
        .set("DataDocumento", data8Curto(t.DataDocumento))
        .set("CodigoMora", mora ? "1" : "3")
        .set("DataMora", mora && t.DataMoraJuros.isValid() ? data8(t.DataMoraJuros) : QStringLiteral("0"))
        .set("ValorMora", centavosSePositivo(t.ValorMoraJuros))
        .set("CodigoDesconto", desconto ? (t.DataDesconto.isValid() ? "1" : "3") : "0")
        .set("DataDesconto", desconto && t.DataDesconto.isValid() ? data8(t.DataDesconto) : QStringLiteral("0"))
        .set("ValorDesconto", centavosSePositivo(t.ValorDesconto))
        .set("ValorIOF", centavosCurto(t.ValorIOF))
        .set("ValorAbatimento", centavosCurto(t.ValorAbatimento))
        .set("SeuNumero", t.SeuNumero)
        .set("CodigoProtesto", codigoProtesto)
        .set("DiasProtesto", diasProtesto)
        .set("CodigoBaixa", codigoBaixa)
        .set("DiasBaixa", baixaDepois ? diasCorridos(venc, t.DataBaixa) : 0);

    Registro q(LayoutSegmentoQ());
    // The widths given to textoQ repeat those of LayoutSegmentoQ, so the two have to change
    // together. Any payer that is not a company is sent as type 1.
    inicio(q, 2)
        .set("TipoSacado", s.Pessoa == pJuridica ? "2" : "1")
        .setSoDigitos("CNPJCPFSacado", s.CNPJCPF)
        .set("NomeSacado", textoQ(s.NomeSacado, 40))
        .set("Endereco", textoQ(s.Logradouro + u' ' + s.Numero + u' ' + s.Complemento, 40))
        .set("Bairro", textoQ(s.Bairro, 15))
        .set("CEP", cep8Curto(s.CEP))
        .set("Cidade", textoQ(s.Cidade, 15))
        .set("UF", textoQ(s.UF, 2));

    // The percentage is sent in hundredths, rounded to a whole number: 2.5 becomes 250. The fine
    // has no date of its own here and takes that of the late interest, or 0 when it is not valid;
    // without a fine all three fields are zero.
    const bool multa = t.PercentualMulta > 0;
    Registro r(LayoutSegmentoR());
    inicio(r, 3)
        .set("CodigoMulta", multa ? "2" : "0")
        .set("DataMulta", multa ? data8OuZeros(t.DataMoraJuros) : QStringLiteral("0"))
        .set("ValorMulta", multa ? QString::number(static_cast<qint64>(std::nearbyint(t.PercentualMulta * 100.0))) : QStringLiteral("0"));
    QString texto = p.montar() + u'\n' + q.montar() + u'\n' + r.montar();
    // Advanced only after the three records are built, so an error in one of them leaves the
    // numbering where it was.
    QtdRegsLote += 3;
    return texto;
}

QString TVORaBancoAmazonia::GerarRegistroTrailler240(QStringList& ARemessa)
{
    // The trailers count the lines written: the lot its header, its segments and its trailer,
    // the file those and its own header and trailer.
    qsizetype linhas = 0;
    // An item may hold several lines, hence the count of breaks plus one. Two titles give 2 header
    // lines and 6 segments, 8 in all; the lot also has 8, its header, 6 segments and its trailer,
    // and the file has 10.
    for (const QString& item : std::as_const(ARemessa))
        linhas += item.count(u'\n') + 1;
    const int lote = static_cast<int>(linhas); // file header out, lot trailer in
    Registro l(LayoutTrailerLote240());
    l.set("Banco", Numero).set("QtdRegistros", lote);
    Registro a(LayoutTrailerArquivo240());
    a.set("Banco", Numero)
        .set("QtdRegistros", lote + 2)
        .set("QtdLotes", VORaBanco->TamanhoMaximoNossoNum() == 20 ? "000003" : "");
    QtdRegsLote = 0;
    return l.montar() + u'\n' + a.montar();
}

// ---------------------------------------------------------------- CNAB 240 return

void TVORaBancoAmazonia::LerRetorno240(const LinhasRetorno& ARetorno)
{
    lerCabecalhoRetorno240(*this, ARetorno.first(), 20);
    // Declared after the header is read and kept alive to the end of the function, so the width of
    // 20 holds while the segments are read.
    LarguraNossoNumero largura(VORaBanco, 20);
    // The field ends where the wallet starts (58): read from 44, twenty characters would take the
    // wallet and the document number into the our number.
    const int posNossoNumero = Cedente().Convenio.size() == 6 ? 44 : 38;
    // The length is whatever remains before column 58: an agreement of six characters reads 14
    // from column 44, the others 20 from column 38.
    lerSegmentosTU(*this, ARetorno, {posNossoNumero, 58 - posNossoNumero, true});
}

// ---------------------------------------------------------------- CNAB 400 return

void TVORaBancoAmazonia::LerRetorno400(const LinhasRetorno& ARetorno)
{
    // Agreements of up to six characters, an empty one included, take the first form and longer
    // ones the second; blanks around the number do not count.
    if (Cedente().Convenio.trimmed().size() < 7)
        LerRetorno400Pos6(ARetorno);
    else
        LerRetorno400Pos7(ARetorno);
}

void TVORaBancoAmazonia::LerRetorno400Pos6(const LinhasRetorno& ARetorno)
{
    // Both forms go through the same reader and differ only in these figures, which fill the
    // members of FormaRetorno400 by position, so their order must follow its declaration.
    static const FormaRetorno400 f {11, 41, 6, "1", 38, 63, 11, 81, false};
    lerRetorno400PorForma(*this, ARetorno, f);
}

void TVORaBancoAmazonia::LerRetorno400Pos7(const LinhasRetorno& ARetorno)
{
    static const FormaRetorno400 f {20, 150, 7, "17", 39, 71, 10, 87, true};
    lerRetorno400PorForma(*this, ARetorno, f);
}

QUOREL_CLASSE_DE_BANCO(TVORaBancoAmazonia)

} // namespace quorel::bancos
