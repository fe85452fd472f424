/*
 * Builds CNAB 400 and CNAB 240 remittance records and reads the bank's return files for two
 * related bank classes, the second derived from the first. The shared work sits in familia_cresol:
 * free functions that take the bank object, ask it for its check digit and tables, and fill column
 * layouts built once and reused. The classes supply the bank's constants and the options that
 * vary. On output, sequence numbers come from the size of the growing list in CNAB 400 and from
 * the batch counter QtdRegsLote in CNAB 240, so records must be produced in file order, header
 * first. On input, bank and account data are checked before the titles are read.
 */
#include "finance/banks/bancocresol.h"

#include "base/errors.h"
#include "finance/banks/padrao.h"
#include "finance/banks/registro.h"
#include "finance/banks/segmentos240.h"
#include "finance/banks/tabelas.h"
#include "finance/banks/util.h"

#include <cmath>

namespace quorel::bancos {

namespace {

using F = Formato;

// A whole number with n digits: zero-filled, a longer one keeping its first n.
QString numeroCom(qint64 n, int digitos) { return padEsquerda(QString::number(n), digitos).left(digitos); }

// Percentage in hundredths, as the fine columns take it: 2.5 gives "250". Rounding comes before
// the cast because the product may fall just under the whole number: 0.29 * 100.0 is 28.999...,
// which the cast alone would cut to 28.
QString percentualX100(double p) { return QString::number(static_cast<qint64>(std::nearbyint(p * 100.0))); }

// Column map of the CNAB 400 header: start column, width, format and field name, laid over
// kPadraoHeader400. The gaps left here, such as 77 to 79 for the bank number and 95 to 100 for the
// date, belong to the base layout.
const LayoutRegistro& header400()
{
    // A function-local static is built on the first call and then shared, so the returned
    // reference stays valid for Registro objects made from it.
    static const LayoutRegistro l("Cresol/Uniprime - header CNAB 400", kPadraoHeader400, {
                                                                                             {12, 15, F::A, "Servico"},
                                                                                             {27, 20, F::N, "CodigoEmpresa"},
                                                                                             {47, 30, F::A, "NomeCedente"},
                                                                                             {80, 15, F::T, "NomeBanco"},
                                                                                             {101, 8, F::Brancos, ""},
                                                                                             {109, 2, F::A, "Parametro"},
                                                                                             {111, 7, F::N, "NumeroRemessa"},
                                                                                             {118, 277, F::Brancos, ""},
                                                                                         });
    return l;
}

// The title record's own columns on top of kPadraoDetalhe400. Fields that gerarDetalhe400 sets but
// this list lacks, such as Valor or Vencimento, come from the base. A field name changed here must
// change in gerarDetalhe400 too, since the two are matched by text.
const LayoutRegistro& detalhe400()
{
    static const LayoutRegistro l("Cresol/Uniprime - detalhe CNAB 400", kPadraoDetalhe400, {
                                                                                               {2, 19, F::Brancos, ""},
                                                                                               {63, 3, F::A, "Uso063"},
                                                                                               {82, 1, F::A, "Digito"},
                                                                                               {83, 10, F::A, "DescontoAntDia"},
                                                                                               {93, 1, F::A, "TipoBoleto"},
                                                                                               {94, 15, F::A, "Uso094"},
                                                                                               {140, 8, F::A, "Uso140"},
                                                                                               {150, 1, F::A, "Uso150"},
                                                                                               {157, 4, F::A, "Instrucao"},
                                                                                               {193, 13, F::A, "IOF"},
                                                                                               {221, 14, F::N, "CNPJCPF"},
                                                                                               {315, 12, F::Brancos, ""},
                                                                                               {335, 60, F::T, "Cauda"},
                                                                                           });
    return l;
}

// Unlike the other two, this layout starts from a bare length of 400 with no base, so its entries
// must cover the whole line themselves: each start is the previous start plus width, ending with
// 395 + 6 = 401, one past the last column. Meio is 45 wide, the length that meioMensagemZerado
// produces.
const LayoutRegistro& mensagem400Layout()
{
    static const LayoutRegistro l("Cresol/Uniprime - mensagem CNAB 400", 400, {
                                                                                  {1, 1, F::Literal, "2"},
                                                                                  {2, 80, F::T, "Linha1"},
                                                                                  {82, 80, F::T, "Linha2"},
                                                                                  {162, 80, F::T, "Linha3"},
                                                                                  {242, 80, F::T, "Linha4"},
                                                                                  {322, 45, F::A, "Meio"},
                                                                                  {367, 3, F::A, "Carteira"},
                                                                                  {370, 5, F::A, "Agencia"},
                                                                                  {375, 7, F::A, "Conta"},
                                                                                  {382, 1, F::A, "DigitoConta"},
                                                                                  {383, 11, F::A, "NossoNumero"},
                                                                                  {394, 1, F::A, "Digito"},
                                                                                  {395, 6, F::N, "Sequencia"},
                                                                              });
    return l;
}

// A six-digit date whose field reads as zero gives an invalid QDate, the mark for "no date" here,
// instead of being handed to lerData6.
QDate data400(LinhaRetorno v)
{
    if (paraInteiro(v) <= 0)
        return {};
    return lerData6(v);
}

// Here just the exact text of eight zeros counts as no date; anything else goes to lerData8.
// Callers test isValid() where a missing date must not overwrite one already read.
QDate data240(LinhaRetorno v)
{
    if (v == u"00000000")
        return {};
    return lerData8(v);
}

} // namespace

// ---------------------------------------------------------------- the family's shared pieces

namespace familia_cresol {

// Modulo 11 check digit over the carteira followed by the number, with weights 2 to 7 repeating
// from the right. Carteira "06" with "00000000012" sums 2*2 + 1*3 + 6*7 = 49; 49 % 11 is 5, so the
// digit is 6. The carteira takes part in the sum, so the same number under another carteira can
// get another digit.
QString digitoNossoNumero(const QString& carteira, const QString& nossoNumero)
{
    const QString texto = carteira + nossoNumero;
    int soma = 0;
    int peso = 2;
    // A character that is not a digit adds nothing but still uses up a weight, so it shifts the
    // weights of everything to its left.
    for (qsizetype i = texto.size() - 1; i >= 0; --i) {
        const QChar c = texto.at(i);
        soma += (c.isDigit() ? c.digitValue() : 0) * peso;
        peso = peso == 7 ? 2 : peso + 1;
    }
    const int r = soma % 11;
    // A remainder of 1 would give 11 - 1 = 10, which does not fit one column, so the letter P
    // stands for it: "06" with "00000000010" sums 3 + 42 = 45, and 45 % 11 is 1. A remainder of 0
    // would give 11 and is written as 0. The digit is therefore text, not a number.
    if (r == 1)
        return QStringLiteral("P");
    return r == 0 ? QStringLiteral("0") : QString::number(11 - r);
}

// Barcode free field: agency 4, carteira 2, number 11, account 7 and a closing zero, 25 characters
// in all. The carteira and the number are joined as they stand, so the total holds only if they
// already have their full widths. With agenciaNumerica the agency is parsed directly; otherwise
// its non-digits are dropped first.
QString campoLivre(const TVORaBancoClass& b, const TVORaTitulo& t, bool agenciaNumerica)
{
    const TVORaCedente& c = b.Cedente();
    // Going through a number drops leading zeros before the cut to four digits: agency "01234"
    // becomes 1234 and fits, while "12345" keeps "1234". The account instead keeps its last seven
    // characters.
    return numeroCom(paraInteiro(agenciaNumerica ? c.Agencia() : soDigitos(c.Agencia())), 4) + t.Carteira() + t.NossoNumero()
        + padEsquerda(c.Conta().right(7), 7) + u'0';
}

// Decides the number and check digit that go into a record. GerarRegistroTransacao400 calls it
// again for the message record, so both records of a title carry the same pair.
void nossoNumeroDoDetalhe(TVORaBancoClass& b, const TVORaTitulo& t, QString& nn, QString& dv)
{
    const QString digitos = padEsquerda(soDigitos(t.NossoNumero()), 11).left(11);
    // When the bank issues the slip and the title has no number yet, eleven zeros go out with
    // digit 0. Without this branch the digit would be calculated over the carteira and the zeros,
    // and might not be 0.
    if (b.Cedente().ResponEmissao == tbBancoEmite && paraInteiro(digitos) == 0) {
        nn = digitos;
        dv = QStringLiteral("0");
    } else {
        nn = t.NossoNumero();
        dv = b.CalcularDigitoVerificador(t);
    }
    // Covers an empty number when the bank is not the issuer: nn stays empty, which mensagem400
    // also takes as a sign to leave out the account fields, and the calculated digit is replaced
    // by 0.
    if (t.NossoNumero().isEmpty())
        dv = QStringLiteral("0");
}

// Two-digit payer type for CNAB 400. Any value of Pessoa other than the two named kinds falls to
// 99.
QString tipoSacado(const TVORaSacado& s)
{
    if (s.Pessoa == pFisica)
        return QStringLiteral("01");
    return s.Pessoa == pJuridica ? QStringLiteral("02") : QStringLiteral("99");
}

// Appends the header as the first line of the file. It must run before any title record, because
// gerarDetalhe400 numbers a record by the lines already in the list. The bank number and the
// current date are taken from b, the rest from the caller.
void gerarHeader400(TVORaBancoClass& b, int numeroRemessa, QStringList& remessa, const QString& codigo,
                    const QString& nomeCedente, const QString& nomeBanco, const QString& parametro)
{
    Registro r(header400());
    r.set("Servico", "COBRANCA")
        .set("CodigoEmpresa", codigo)
        .set("NomeCedente", nomeCedente)
        .set("Banco", b.Numero)
        .set("NomeBanco", nomeBanco)
        .set("Data", b.Boleto().agora().date().toString(QStringLiteral("ddMMyy")))
        .set("Parametro", parametro)
        .set("NumeroRemessa", numeroRemessa);
    // Upper-casing is done on the assembled line, so it reaches the fixed texts of the layout as
    // well as the values.
    remessa.append(maiusculasAscii(r.montar()));
}

// Builds one title record from the title, the account holder and the caller's Detalhe400, which
// carries the columns whose content differs between banks of the family. Exactly one line is
// appended per call.
void gerarDetalhe400(TVORaBancoClass& b, TVORaTitulo& t, QStringList& remessa, const Detalhe400& d)
{
    const TVORaCedente& c = b.Cedente();
    const TVORaSacado& s = t.Sacado();
    QString nn, dv;
    nossoNumeroDoDetalhe(b, t, nn, dv);
    const bool multa = t.PercentualMulta > 0;
    // The discount date is written only when valid and from the year 2000 on; an older or missing
    // one goes out as "0". The column has a two-digit year, so an earlier century could not be
    // told apart.
    const bool desconto2000 = t.DataDesconto.isValid() && t.DataDesconto >= QDate(2000, 1, 1);
    Registro r(detalhe400());
    r.set("Carteira", QString::number(paraInteiro(t.Carteira().trimmed())))
        .set("Agencia", QString::number(paraInteiro(soDigitos(c.Agencia()))))
        .set("Conta", QString::number(paraInteiro(soDigitos(c.Conta()))))
        .set("DigitoConta", c.ContaDigito)
        .set("SeuNumero", t.SeuNumero)
        .set("Uso063", d.uso063)
        .set("CodigoMulta", multa ? "2" : "0")
        .set("PercentualMulta", d.multaPercentual)
        .set("NossoNumero", nn)
        .set("Digito", dv)
        .set("DescontoAntDia", d.descontoAntDia)
        .set("TipoBoleto", t.CarteiraEnvio == tceCedente ? "2" : "1")
        .set("Uso094", d.uso094)
        .set("Ocorrencia", b.TipoOcorrenciaToCodRemessa(t.OcorrenciaOriginal.Tipo))
        .set("NumeroDocumento", t.NumeroDocumento)
        .set("Vencimento", data6Curto(t.Vencimento()))
        .set("Valor", centavosCurto(t.ValorDocumento()))
        .set("Uso140", d.uso140)
        .set("Especie", d.especie)
        .set("Uso150", d.uso150)
        .set("DataDocumento", data6Curto(t.DataDocumento))
        .set("Instrucao", d.instrucao)
        .set("ValorMora", centavosCurto(t.ValorMoraJuros))
        .set("DataDesconto", desconto2000 ? data6(t.DataDesconto) : QStringLiteral("0"))
        .set("ValorDesconto", centavosCurto(t.ValorDesconto))
        .set("IOF", d.iof)
        .set("ValorAbatimento", centavosCurto(t.ValorAbatimento))
        .set("TipoSacado", tipoSacado(s))
        .setSoDigitos("CNPJCPF", s.CNPJCPF)
        .set("NomeSacado", s.NomeSacado)
        .set("Endereco", d.endereco)
        .set("CEP", cep8Curto(s.CEP))
        .set("Cauda", d.cauda)
        .set("Sequencia", static_cast<int>(remessa.size()) + 1);
    remessa.append(maiusculasAscii(r.montar()));
}

// Filler for the 45 columns of Meio: 6 + 13 + 6 + 13 zeros and 7 spaces. Its length has to follow
// the width in mensagem400Layout.
QString meioMensagemZerado()
{
    return QStringLiteral("000000") + QString(13, u'0') + QStringLiteral("000000") + QString(13, u'0') + QString(7, u' ');
}

// Returns the message record that follows a title, or an empty string when Mensagem has no line at
// index primeira, so the caller must test before appending. Up to four lines are taken from that
// index on; with primeira at 1, indexes 1 to 4 are used and index 0 is left out. Text is returned
// without upper-casing.
QString mensagem400(TVORaBancoClass& b, const TVORaTitulo& t, int linhasAntes, int primeira, const QString& meio,
                    const QString& nossoNumero, const QString& digito)
{
    if (t.Mensagem.size() <= primeira)
        return {};
    const auto linha = [&t, primeira](int i) {
        const int k = primeira + i;
        // A title with fewer than four remaining lines gets empty text in the rest instead of an
        // index past the end of the list.
        return k < t.Mensagem.size() ? t.Mensagem.at(k) : QString();
    };
    Registro r(mensagem400Layout());
    r.set("Linha1", linha(0)).set("Linha2", linha(1)).set("Linha3", linha(2)).set("Linha4", linha(3)).set("Meio", meio);
    // An empty number leaves carteira, agency, account and digit unset, so the record carries just
    // the message lines, the middle block and the sequence.
    if (!nossoNumero.isEmpty()) {
        const TVORaCedente& c = b.Cedente();
        r.set("Carteira", numeroCom(paraInteiro(t.Carteira().trimmed()), 3))
            .set("Agencia", numeroCom(paraInteiro(soDigitos(c.Agencia())), 5))
            .set("Conta", numeroCom(paraInteiro(soDigitos(c.Conta())), 7))
            .set("DigitoConta", c.ContaDigito)
            .set("NossoNumero", nossoNumero)
            .set("Digito", digito);
    }
    // linhasAntes is the count of lines before the title's own record. With header and title in
    // the list the caller passes 2 - 1 = 1 and this line becomes number 3; the next title then
    // gets 3 + 1 = 4.
    r.set("Sequencia", linhasAntes + 2);
    return r.montar();
}

// Reads a CNAB 400 return into the Boleto's title list. The list of lines must not be empty, since
// the first one is read at once. The header is taken first, then the account data from the first
// title line, and the old titles are cleared only after those checks, so a file refused by them
// leaves the previous list in place, though file number and dates are already replaced.
void lerRetorno400(TVORaBancoClass& b, const LinhasRetorno& linhas, const Retorno400& opcoes)
{
    TVORaBoleto& bol = b.Boleto();
    const LinhaRetorno h = linhas.first();
    b.ConferirBancoRetorno(posicao(h, 77, 3));
    const QString codigoEmpresa = posicao(h, 27, 20).trimmed().toString();
    const QString nomeCedente = posicao(h, 47, 30).trimmed().toString();
    bol.NumeroArquivo = static_cast<int>(paraInteiro(posicao(h, 109, 5)));
    bol.DataArquivo = data400(posicao(h, 95, 6));
    bol.DataCreditoLanc = data400(posicao(h, 380, 6));
    if (linhas.size() < 2)
        throw Erro(QStringLiteral("O Arquivo de Retorno:\r\n%1\r\nnão tem registros de títulos.").arg(bol.NomeArqRetorno));

    // The account holder is repeated on the title lines, so agency, account and document are taken
    // from the line after the header. This is why fewer than two lines is an error above.
    const LinhaRetorno d1 = linhas.at(1);
    const bool fisica = posicao(d1, 2, 2) == u"11";
    const QString agencia = posicao(d1, opcoes.posAgencia, opcoes.tamAgencia).trimmed().toString();
    const QString conta = posicao(d1, 30, 7).trimmed().toString();
    const QString digitoConta = posicao(d1, 37, 1).toString();
    // Type "11" marks a person, whose 11-digit document ends in the same column as a 14-digit
    // company one: 7 + 11 and 4 + 14 both give 18. Reading from column 4 for a person would bring
    // in three extra characters.
    const QString cnpj = (fisica ? posicao(d1, 7, 11) : posicao(d1, 4, 14)).trimmed().toString();
    b.ValidarDadosRetorno(agencia, conta, QString());
    TVORaCedente& c = bol.Cedente;
    // Compared only when the account holder is not to be taken from the file. The expected code is
    // zero-filled to 20 places and must match the header field as text, leading zeros included.
    if (!bol.LeCedenteRetorno && codigoEmpresa != padEsquerda(opcoes.codigoEmpresa, 20))
        throw Erro(QStringLiteral("Código da Empresa do arquivo inválido"));
    c.TipoInscricao = fisica ? pFisica : pJuridica;
    if (bol.LeCedenteRetorno) {
        // A document number that setCNPJCPF refuses does not stop the import: the name, agency and
        // account are still filled in.
        try {
            c.setCNPJCPF(cnpj);
        } catch (const Erro&) {
        }
        c.Nome = nomeCedente;
        c.setAgencia(agencia);
        c.AgenciaDigito = QStringLiteral("0");
        c.setConta(conta);
        c.ContaDigito = digitoConta;
        if (opcoes.lerCodigoCedente)
            c.CodigoCedente = codigoEmpresa;
    }

    bol.ListadeBoletos.Clear();
    // Room for the lines between header and trailer. The earlier check guarantees at least two
    // lines, so the size cannot be negative.
    bol.ListadeBoletos.Reservar(linhas.size() - 2);
    TextosRetorno textos;
    MemoriaDoRetorno memoria(b);
    // The first and last lines are left out by position; among the rest, only those starting with
    // 1 become titles. The index i counts from 0, so i + 1 is the line number passed on for error
    // messages.
    for (int i = 1; i < linhas.size() - 1; ++i) {
        const LinhaRetorno l = linhas.at(i);
        if (!l.startsWith(u'1'))
            continue;
        TVORaTitulo& t = bol.CriarTituloNaLista();
        t.SeuNumero = textos.texto(posicao(l, 38, 25));
        t.NumeroDocumento = textos.texto(posicao(l, 117, 10));
        const int codigo = lerCodigoRetorno(posicao(l, 109, 2), i + 1, "Ocorrencia", 109, b.Nome);
        t.OcorrenciaOriginal.Tipo = memoria.tipo(codigo);
        t.DataOcorrencia = data400(posicao(l, 111, 6));
        // A day of 00 means no due date, and the title keeps the value it was created with.
        if (posicao(l, 147, 2) != u"00")
            t.setVencimento(data400(posicao(l, 147, 6)));
        t.setValorDocumento(lerValorFixo<13>(l, 153));
        lerValoresRetorno400(l, t);
        t.ValorOutrosCreditos = lerValorFixo<13>(l, 280);
        t.setNossoNumero(posicao(l, 71, 11), textos);
        t.setCarteira(QStringView(CampoCurto(posicao(l, 22, 3))));
        if (paraInteiro(posicao(l, 296, 6)) != 0)
            t.DataCredito = data400(posicao(l, 296, 6));

        // For occurrence 19 the reason is a single letter in column 295, not the five two-digit
        // codes. The letter is kept as read; A is described as accepted and any other character as
        // dismissed. The continue keeps the code columns from being read for this title.
        if (codigo == 19) {
            static const QString kAceito = QStringLiteral("A - Aceito"), kDesprezado = QStringLiteral("D - Desprezado");
            const LinhaRetorno r = posicao(l, 295, 1);
            t.MotivoRejeicaoComando.append(r.toString());
            t.DescricaoMotivoRejeicaoComando.append(r == QLatin1String("A") ? kAceito : kDesprezado);
            continue;
        }
        // For these occurrences "00" in the first position is a real reason with its own entry in
        // the bank's table. For the others it means there is none.
        const bool sempre = codigo == 2 || codigo == 6 || codigo == 9 || codigo == 10 || codigo == 15 || codigo == 17;
        const TVORaTipoOcorrencia tipo = t.OcorrenciaOriginal.Tipo;
        for (int k = 0; k < 5; ++k) {
            // Five codes of two columns each, starting at 319, 321, 323, 325 and 327.
            const int inicio = 319 + 2 * k;
            const LinhaRetorno m = posicao(l, inicio, 2);
            // A blank reason is no reason: read as "00" in every layout of the family.
            const int n = lerCodigoRetorno(m, i + 1, "MotivoRejeicao", inicio, b.Nome);
            const bool branco = m.trimmed().isEmpty();
            // In numeric mode emptiness is judged by the parsed value, otherwise by the text
            // itself, where blanks and "00" both count as empty.
            const bool vazio = opcoes.motivosNumericos ? n == 0 : (branco || m == QLatin1String("00"));
            // Gives the title one "00" entry when the first position is empty. With occurrence 3
            // and "00" the title gets "Sem Motivo"; with occurrence 2 the same "00" passes both
            // tests and is looked up in the bank's table. Later positions are still examined after
            // this continue.
            if (k == 0 && vazio && !sempre) {
                static const QString kZero = QStringLiteral("00"), kSemMotivo = QStringLiteral("Sem Motivo");
                t.MotivoRejeicaoComando.append(kZero);
                t.DescricaoMotivoRejeicaoComando.append(kSemMotivo);
                continue;
            }
            // An empty code after the first position adds nothing. In the first position only a
            // blank is skipped, so "00" can still reach the table for the occurrences in sempre.
            if (vazio && (k > 0 || branco))
                continue;
            const CampoCurto codigoMotivo(m);
            if (opcoes.motivosNumericos)
                memoria.acrescentarMotivo(t, codigoMotivo, n);
            else
                memoria.acrescentarMotivo(t, codigoMotivo,
                                          memoria.porCodigo(1000 + static_cast<int>(tipo), codigoMotivo, [&](QStringView codigoLido) {
                                              return b.CodMotivoRejeicaoToDescricao(tipo, codigoLido.toString());
                                          }));
        }
    }
}

// Reads the titles of a CNAB 240 return. lerTitulos240 receives two callbacks: segmentoT fills
// identity, amounts and reasons of a title, and outro adds the paid values and dates. Both capture
// locals by reference, so they may be used only during this call. Header checks are left to the
// caller, as LerRetorno240 does.
void lerRetorno240(TVORaBancoClass& b, const LinhasRetorno& linhas, const Retorno240& opcoes)
{
    TVORaBoleto& bol = b.Boleto();
    // The titles' texts go into the file's shared texts, and kinds and reasons are asked of the
    // bank's tables once per code.
    TextosRetorno textos;
    MemoriaDoRetorno memoria(b);
    const auto segmentoT = [&](TVORaTitulo* t, LinhaRetorno l, int i) {
        t->SeuNumero = textos.texto(posicao(l, 106, 25));
        t->NumeroDocumento = textos.texto(posicao(l, 59, 15));
        t->setCarteira(QStringView(CampoCurto(posicao(l, opcoes.posCarteira, opcoes.tamCarteira))));
        if (opcoes.caracteristica) {
            static const TVORaCaracTitulo kCarac[] = {tcSimples, tcVinculada, tcCaucionada, tcDescontada, tcVendor};
            const int n = lerCodigoRetorno(posicao(l, 58, 1), i + 1, "Caracteristica", 58, b.Nome);
            // Digits 1 to 5 select an entry at n - 1, so 3 gives tcCaucionada. Any other value
            // leaves CaracTitulo as it was and keeps the index inside the array.
            if (n >= 1 && n <= 5)
                t->CaracTitulo = kCarac[n - 1];
        }
        t->setVencimento(data240(posicao(l, 74, 8)));
        t->setValorDocumento(lerValorFixo<15>(l, 82));
        t->ValorDespesaCobranca = lerValorFixo<15>(l, 199);
        t->setNossoNumero(posicao(l, 38, 11), textos);
        t->OcorrenciaOriginal.Tipo = memoria.tipo(lerCodigoRetorno(posicao(l, 16, 2), i + 1, "Ocorrencia", 16, b.Nome));
        lerMotivosPorTipo(
            l, 214, 5, *t, memoria,
            [&](LinhaRetorno campo) { return campo.emBranco() || (campo == u"00" && !opcoes.motivoZeroConta); },
            [&](TVORaTipoOcorrencia tipo, QStringView lido) { return opcoes.textoMotivo(tipo, lido.toString()); });
    };
    const auto outro = [&](TVORaTitulo* t, LinhaRetorno l, char, int) {
        lerValoresSegmentoUPagoComoRecebido(l, *t);
        // The dates are assigned only when present, so a zero field does not erase a date the
        // title already holds.
        if (const QDate d = data240(posicao(l, 138, 8)); d.isValid())
            t->DataOcorrencia = d;
        if (const QDate d = data240(posicao(l, 146, 8)); d.isValid())
            t->DataCredito = d;
    };
    lerTitulos240(bol, linhas, true, segmentoT, outro);
}

} // namespace familia_cresol

// ---------------------------------------------------------------- Cresol SC/RS

TVORaBancoCresolSCRS::TVORaBancoCresolSCRS(TVORaBanco* AOwner)
    : TVORaBancoClass(AOwner)
{
    // These values feed the shared functions: Numero and Nome go into the header, and Numero is
    // the bank number written to the file. The lengths of 11 for the number and 2 for the carteira
    // are what bring campoLivre to 25 characters.
    Digito = 2;
    Nome = QStringLiteral("Bradesco");
    Numero = 237;
    NumeroCorrespondente = 133;
    TamanhoMaximoNossoNum = 11;
    TamanhoAgencia = 5;
    TamanhoConta = 7;
    TamanhoCarteira = 2;
}

QString TVORaBancoCresolSCRS::CalcularDigitoVerificador(const TVORaTitulo& t)
{
    return familia_cresol::digitoNossoNumero(t.Carteira(), t.NossoNumero());
}

QString TVORaBancoCresolSCRS::DefineCampoLivreCodigoBarras(const TVORaTitulo& t) { return familia_cresol::campoLivre(*this, t, true); }

// Printed form with the carteira in front: carteira 06 and number 00000000012 give
// "06/00000000012-6".
QString TVORaBancoCresolSCRS::MontarCampoNossoNumero(const TVORaTitulo& t)
{
    return t.Carteira() + u'/' + t.NossoNumero() + u'-' + CalcularDigitoVerificador(t);
}

// Agency and account as printed. The agency passes through a number, so "01234" shows as 1234, in
// the same four digits campoLivre puts in the barcode.
QString TVORaBancoCresolSCRS::MontarCampoCodigoCedente(const TVORaTitulo&)
{
    const TVORaCedente& c = Cedente();
    return numeroCom(paraInteiro(c.Agencia()), 4) + u'-' + c.AgenciaDigito + u'/' + c.Conta() + u'-' + c.ContaDigito;
}

// Translates a document kind into its CNAB 400 code. The comparison ignores surrounding spaces but
// not case: "DM " gives "02". A kind not in the table passes through cut to two characters, so a
// code already given as "08" is kept and "XYZ" becomes "XY".
QString TVORaBancoCresolSCRS::EspecieCnab400(const QString& especie)
{
    static const std::pair<const char*, const char*> kEspecies[] = {
        {"CH", "01"},
        {"DM", "02"},
        {"DS", "04"},
        {"DR", "06"},
        {"LC", "07"},
        {"NP", "12"},
        {"RC", "17"},
        {"ND", "19"},
        {"WR", "26"},
        {"DE", "27"},
        {"DAM", "28"},
        {"DU", "29"},
        {"EC", "30"},
        {"OU", "99"},
    };
    const QString e = especie.trimmed();
    for (const auto& [sigla, codigo] : kEspecies)
        if (e == QLatin1StringView(sigla))
            return QLatin1StringView(codigo).toString();
    return especie.left(2);
}

void TVORaBancoCresolSCRS::GerarRegistroHeader400(int NumeroRemessa, QStringList& ARemessa)
{
    const TVORaCedente& c = Cedente();
    // The name is cut to 30 characters and padded on the left with spaces, so it stands
    // right-aligned in its column.
    familia_cresol::gerarHeader400(*this, NumeroRemessa, ARemessa, c.Convenio, padEsquerda(c.Nome.left(30), 30, u' '),
                                   Nome, QString());
}

// Appends the title record and, if the title has more than one message line, a message record
// right after it. The order matters: mensagem400 derives its sequence from a list that already
// contains the title record.
void TVORaBancoCresolSCRS::GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa)
{
    // A fixed fine is an amount: written as its percentage of the face value.
    double percentual = t.PercentualMulta;
    // A fixed fine of 10.00 on a face value of 400.00 is 2.5 percent, written as "250". A face
    // value of zero gives 0.0 and avoids the division.
    if (t.MultaValorFixo)
        percentual = t.ValorDocumento() > Currency() ? t.PercentualMulta / t.ValorDocumento().toDouble() * 100.0 : 0.0;
    const TVORaSacado& s = t.Sacado();
    familia_cresol::Detalhe400 d;
    d.multaPercentual = percentualX100(percentual);
    d.uso094 = QStringLiteral("            2");
    d.especie = EspecieCnab400(t.EspecieDoc);
    d.iof = centavos(t.ValorIOF);
    d.iof = padEsquerda(d.iof, 13);
    d.endereco = s.Logradouro + u' ' + s.Numero + u' ' + s.Bairro + u' ' + s.Cidade + u' ' + s.UF;
    familia_cresol::gerarDetalhe400(*this, t, ARemessa, d);
    QString nn, dv;
    familia_cresol::nossoNumeroDoDetalhe(*this, t, nn, dv);
    // The title record just appended is taken off the size, and index 0 of Mensagem is skipped by
    // starting at 1.
    const QString m = familia_cresol::mensagem400(*this, t, static_cast<int>(ARemessa.size()) - 1, 1,
                                                  familia_cresol::meioMensagemZerado(), nn, dv);
    if (!m.isEmpty())
        ARemessa.append(maiusculasAscii(m));
}

// This class handles CNAB 400 only, so the call ends in an error; TVORaBancoCresol overrides it
// with a real implementation.
QString TVORaBancoCresolSCRS::GerarRegistroTransacao240(TVORaTitulo&)
{
    throw Erro(QStringLiteral("CNAB 240 não implementado para esse Banco!"));
}

// The company code expected in the file is the digits of Convenio; lerRetorno400 zero-fills it to
// 20 places before comparing. The other options keep their defaults.
void TVORaBancoCresolSCRS::LerRetorno400(const LinhasRetorno& ARetorno)
{
    familia_cresol::Retorno400 r;
    r.codigoEmpresa = soDigitos(Cedente().Convenio);
    familia_cresol::lerRetorno400(*this, ARetorno, r);
}

// ---------------------------------------------------------------- Cresol (133)

const LayoutRegistro& TVORaBancoCresol::LayoutSegmentoP()
{
    static const LayoutRegistro l("Cresol - segmento P", kPadraoSegmentoP, {
                                                                               {23, 1, F::Literal, "0"},
                                                                               {38, 8, F::Zeros, ""},
                                                                               {46, 12, F::A, "NossoNumero"},
                                                                               {59, 2, F::Literal, "00"},
                                                                               {61, 1, F::A, "Emissao"},
                                                                               {62, 1, F::A, "Distribuicao"},
                                                                               {63, 15, F::T, "NumeroDocumento"},
                                                                               {107, 2, F::N, "Especie"},
                                                                               {196, 25, F::T, "SeuNumero"},
                                                                               {224, 1, F::Literal, "0"},
                                                                               {225, 3, F::Brancos, ""},
                                                                               {230, 11, F::Zeros, ""},
                                                                           });
    return l;
}

const LayoutRegistro& TVORaBancoCresol::LayoutSegmentoQ()
{
    static const LayoutRegistro l("Cresol - segmento Q", kPadraoSegmentoQ, {
                                                                               {18, 1, F::A, "TipoInscricao"},
                                                                               {19, 15, F::N, "CNPJCPF"},
                                                                               {154, 1, F::Literal, "0"},
                                                                               {155, 15, F::Zeros, ""},
                                                                               {170, 40, F::Brancos, ""},
                                                                           });
    return l;
}

// Adds the third discount's type and the fixed columns to kPadraoSegmentoR. The segment is
// optional and is written by GerarRegistroTransacao240 only for a title with an extra discount or
// a fine.
const LayoutRegistro& TVORaBancoCresol::LayoutSegmentoR()
{
    static const LayoutRegistro l("Cresol - segmento R", kPadraoSegmentoR, {
                                                                               {42, 1, F::A, "TipoDesconto3"},
                                                                               {90, 110, F::Brancos, ""},
                                                                               {200, 8, F::Zeros, ""},
                                                                               {208, 3, F::Literal, "000"},
                                                                               {211, 5, F::Zeros, ""},
                                                                           });
    return l;
}

// The base constructor has already run, so these lines replace its name and numbers, while the
// field lengths it set for number, agency, account and carteira stay in force.
TVORaBancoCresol::TVORaBancoCresol(TVORaBanco* AOwner)
    : TVORaBancoCresolSCRS(AOwner)
{
    Nome = QStringLiteral("Cresol");
    Numero = 133;
    Digito = 3;
    CodigosMoraAceitos = QStringLiteral("012");
    NumeroCorrespondente = 0;
    LayoutVersaoArquivo = 84;
    LayoutVersaoLote = 42;
}

// "1" is returned for a title with no fine, which happens when segment R is written only for a
// second or third discount.
QString TVORaBancoCresol::DefineCodigoMulta(const TVORaTitulo& t)
{
    return t.PercentualMulta > 0 ? QStringLiteral("2") : QStringLiteral("1");
}

// The two columns are those at which the shared readers take the number: 38 in lerRetorno240 and
// 71 in lerRetorno400. A change there has to be repeated here.
int TVORaBancoCresol::DefinePosicaoNossoNumeroRetorno() { return Boleto().LayoutRemessa == c240 ? 38 : 71; }

// The carteira is not shown but still takes part in the check digit. GerarRegistroTransacao240
// removes the hyphen from this text to fill its column, so another separator here would end up in
// the file.
QString TVORaBancoCresol::MontarCampoNossoNumero(const TVORaTitulo& t)
{
    return t.NossoNumero() + u'-' + CalcularDigitoVerificador(t);
}

// Returns segments P and Q, plus R when needed, as one string with line breaks between them. It
// also changes its title: the payer's Pessoa and, when missing, CodigoMora are filled in. The
// cases refused for issuer and interest type are settled before the first segment takes a sequence
// number, so such a refusal leaves QtdRegsLote unchanged.
QString TVORaBancoCresol::GerarRegistroTransacao240(TVORaTitulo& t)
{
    const TVORaCedente& c = Cedente();
    const TVORaSacado& s = t.Sacado();
    // A number equal to zero goes out without a check digit and is padded to 12; otherwise number
    // and digit are joined, 11 + 1 characters.
    const QString campoNosso = paraInteiro(t.NossoNumero()) == 0 ? t.NossoNumero() : MontarCampoNossoNumero(t).remove(u'-');
    // Entry of a title is the starting value, and any occurrence without a case of its own keeps
    // it.
    QString movimento = QStringLiteral("01");
    switch (t.OcorrenciaOriginal.Tipo) {
    case toRemessaBaixar: movimento = QStringLiteral("02"); break;
    case toRemessaConcederAbatimento: movimento = QStringLiteral("04"); break;
    case toRemessaCancelarAbatimento: movimento = QStringLiteral("05"); break;
    case toRemessaAlterarVencimento: movimento = QStringLiteral("06"); break;
    case toRemessaProtestar: movimento = QStringLiteral("09"); break;
    case toRemessaCancelarInstrucaoProtestoBaixa: movimento = QStringLiteral("10"); break;
    case toRemessaCancelarInstrucaoProtesto: movimento = QStringLiteral("11"); break;
    default: break;
    }
    const char* emissao = nullptr;
    switch (c.ResponEmissao) {
    case tbCliEmite: emissao = "2"; break;
    case tbBancoEmite: emissao = "1"; break;
    case tbBancoReemite: emissao = "3"; break;
    case tbBancoNaoReemite: emissao = "4"; break;
    case tbBancoPreEmite: break;
    }
    // The bank names no code for a slip it pre-issues: segment P would be a column short.
    if (!emissao)
        recusarSemCodigo(Nome, "ResponEmissao", "tbBancoPreEmite");
    // The payer type follows from the document length, replacing what the title had: 11 digits
    // make a person and 14 a company. An empty document counts as a person.
    t.Sacado().Pessoa = soDigitos(s.CNPJCPF).size() < 12 ? pFisica : pJuridica;
    static const std::pair<const char*, const char*> kEspecies[] = {
        {"CH", "01"},
        {"DM", "02"},
        {"DMI", "02"},
        {"DS", "04"},
        {"DSI", "04"},
        {"DR", "06"},
        {"LC", "07"},
        {"NP", "12"},
        {"RC", "17"},
        {"ND", "19"},
        {"BDP", "32"},
    };
    // Kinds not in the table, compared without trimming, are sent as 99.
    QString especie = QStringLiteral("99");
    for (const auto& [sigla, codigo] : kEspecies)
        if (t.EspecieDoc == QLatin1StringView(sigla))
            especie = QLatin1StringView(codigo).toString();
    // A code already on the title is kept. Only when interest is due and no code was given is it
    // derived from CodigoMoraJuros, and an interest type that is neither daily amount nor monthly
    // rate stops the title, since the column could not be filled.
    if (t.CodigoMora().isEmpty() && t.ValorMoraJuros > Currency()) {
        if (t.CodigoMoraJuros == cjValorDia)
            t.setCodigoMora(QStringLiteral("1"));
        else if (t.CodigoMoraJuros == cjTaxaMensal)
            t.setCodigoMora(QStringLiteral("2"));
        else
            throw Erro(QStringLiteral("Informar CodigoMoraJuros (cjValordia/cjTaxaMensal) !"));
    }
    const bool protesto = t.DiasDeProtesto() > 0;
    const auto data8Se = [](bool condicao, const QDate& d) { return condicao && d.isValid() ? data8(d) : QStringLiteral("0"); };
    // Common start of the segments. Each call advances QtdRegsLote, so it must run once per
    // segment and in the order in which the segments are joined.
    const auto inicio = [&](Registro& r) {
        r.set("Banco", Numero).set("Sequencia", ++QtdRegsLote).set("Movimento", movimento);
    };

    Registro p(LayoutSegmentoP());
    inicio(p);
    p.setSoDigitos("Agencia", c.Agencia())
        .setSoDigitos("Conta", c.Conta())
        .set("DigitoConta", padEsquerda(c.ContaDigito, 1).left(1))
        .set("NossoNumero", padEsquerda(campoNosso, 12))
        .set("Carteira", padDireita(t.Carteira().left(1), 1))
        .set("Emissao", emissao)
        .set("Distribuicao", t.CarteiraEnvio == tceCedente ? "2" : "1")
        .set("NumeroDocumento", t.NumeroDocumento)
        .set("Vencimento", data8Curto(t.Vencimento()))
        .set("Valor", centavosCurto(t.ValorDocumento()))
        .set("Especie", especie)
        .set("Aceite", t.Aceite == atSim ? "A" : "N")
        .set("DataDocumento", data8Curto(t.DataDocumento))
        .set("CodigoMora", t.CodigoMora().isEmpty() ? QStringLiteral("0") : t.CodigoMora().left(1))
        .set("DataMora", data8Se(t.ValorMoraJuros > Currency(), t.DataMoraJuros))
        .set("ValorMora", centavosCurto(t.ValorMoraJuros))
        .set("CodigoDesconto", TipoDescontoToString(t.TipoDesconto))
        .set("DataDesconto", data8Se(t.ValorDesconto > Currency(), t.DataDesconto))
        .set("ValorDesconto", t.ValorDesconto > Currency() ? centavos(t.ValorDesconto) : QStringLiteral("0"))
        .set("ValorIOF", centavosCurto(t.ValorIOF))
        .set("ValorAbatimento", centavosCurto(t.ValorAbatimento))
        .set("SeuNumero", t.SeuNumero)
        .set("CodigoProtesto", protesto ? "1" : "3")
        .set("DiasProtesto", protesto ? t.DiasDeProtesto() : 0);

    Registro q(LayoutSegmentoQ());
    inicio(q);
    q.set("TipoInscricao", t.Sacado().Pessoa == pFisica ? "1" : "2")
        .setSoDigitos("CNPJCPF", s.CNPJCPF)
        .set("NomeSacado", s.NomeSacado)
        .set("Endereco", s.Logradouro + u' ' + s.Numero + u' ' + s.Complemento)
        .set("Bairro", s.Bairro)
        .set("CEP", cep8Curto(s.CEP))
        .set("Cidade", s.Cidade)
        .set("UF", s.UF);
    QString segmentos = p.montar() + u'\n' + q.montar();

    const bool desconto2 = t.TipoDesconto2 != tdNaoConcederDesconto;
    const bool desconto3 = t.TipoDesconto3 != tdNaoConcederDesconto;
    // A title with no second or third discount and no fine ends after segment Q, and no sequence
    // number is spent on R.
    if (desconto2 || desconto3 || t.PercentualMulta > 0) {
        const bool multa = t.PercentualMulta > 0;
        Registro r(LayoutSegmentoR());
        inicio(r);
        r.set("TipoDesconto2", TipoDescontoToString(t.TipoDesconto2))
            .set("DataDesconto2", data8Se(desconto2, t.DataDesconto2))
            .set("ValorDesconto2", desconto2 && t.ValorDesconto2 > Currency() ? centavos(t.ValorDesconto2) : QStringLiteral("0"))
            .set("TipoDesconto3", TipoDescontoToString(t.TipoDesconto3))
            .set("DataDesconto3", data8Se(desconto3, t.DataDesconto3))
            .set("ValorDesconto3", desconto3 && t.ValorDesconto3 > Currency() ? centavos(t.ValorDesconto3) : QStringLiteral("0"))
            .set("CodigoMulta", DefineCodigoMulta(t))
            .set("DataMulta", multa ? (t.DataMulta.isValid() ? data8(t.DataMulta) : data8(t.Vencimento().addDays(1))) : QStringLiteral("0"))
            .set("ValorMulta", multa ? percentualX100(t.PercentualMulta) : QStringLiteral("0"));
        segmentos += u'\n' + r.montar();
    }
    return segmentos;
}

// Handles the file header, then hands the lines to the shared reader. ARetorno must have at least
// one line. The bank number and the document are checked before the account holder is touched, and
// the holder's data is overwritten only when LeCedenteRetorno asks for it.
void TVORaBancoCresol::LerRetorno240(const LinhasRetorno& ARetorno)
{
    TVORaBoleto& b = Boleto();
    const LinhaRetorno h = ARetorno.first();
    ConferirBancoRetorno(posicao(h, 1, 3));
    b.DataArquivo = lerData8(posicao(h, 144, 8));
    b.NumeroArquivo = static_cast<int>(paraInteiro(posicao(h, 158, 6)));
    const QString cnpj = soDigitos(posicao(h, 19, 14));
    ValidarDadosRetorno(QString(), QString(), cnpj);
    if (b.LeCedenteRetorno) {
        TVORaCedente& c = b.Cedente;
        c.Nome = posicao(h, 73, 30).trimmed().toString();
        // As in the CNAB 400 reader, a refused document number does not keep the remaining header
        // fields from being read.
        try {
            c.setCNPJCPF(cnpj);
        } catch (const Erro&) {
        }
        c.Convenio = posicao(h, 33, 20).trimmed().toString();
        c.setAgencia(posicao(h, 53, 5).trimmed().toString());
        c.AgenciaDigito = posicao(h, 58, 1).trimmed().toString();
        c.setConta(posicao(h, 59, 12).trimmed().toString());
        c.ContaDigito = posicao(h, 71, 1).trimmed().toString();
        c.TipoInscricao = paraInteiro(posicao(h, 18, 1)) == 1 ? pFisica : pJuridica;
    }
    familia_cresol::Retorno240 r;
    // The reasons of a CNAB 240 return are named from the same table as those of CNAB 400.
    r.textoMotivo = [this](TVORaTipoOcorrencia tipo, const QString& m) { return CodMotivoRejeicaoToDescricao(tipo, m); };
    familia_cresol::lerRetorno240(*this, ARetorno, r);
}

QUOREL_CLASSE_DE_BANCO(TVORaBancoCresolSCRS)
QUOREL_CLASSE_DE_BANCO(TVORaBancoCresol)

} // namespace quorel::bancos
