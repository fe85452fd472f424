/*
 * Writes titles as CNAB 240 and CNAB 400 remittance records and reads the bank's return lines back
 * into titles. Both directions rest on the modality, a two-digit code made from the wallet and the
 * issuer, which also opens our number and so reaches the check digits and the barcode. In the 240
 * layout the header, the titles and the trailer share QtRegLote and ValorTotalDocs, so they must
 * run in that order: the header zeroes them, each accepted title adds to them, and the trailer
 * writes and clears them. The 400 layout numbers its records from the size of the list being
 * built. The two layout version numbers decide whether the payee code has six or seven places.
 */
#include "finance/banks/bancocaixa.h"

#include "base/errors.h"
#include "finance/banks/registro.h"
#include "finance/banks/segmentos240.h"
#include "finance/banks/tabelas.h"
#include "finance/banks/util.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quorel::bancos {

namespace {

// Separates the two records that the 240 header and the 240 trailer each return as one text.
const QString kQuebra = QStringLiteral("\r\n");

// Shorthand for posicao. Positions count from 1, as in the bank's layouts: column 138 is the byte
// at data() + 137.
template <typename Linha>
[[gnu::always_inline]] inline auto pos(const Linha& linha, int inicio, int tamanho) { return posicao(linha, inicio, tamanho); }
// A rate or amount with two implied decimals, halves to even.
QString vezesCem(double v) { return QString::number(static_cast<qint64>(std::nearbyint(v * 100.0))); }

// "1" a person, "2" a company; the layout has no code for any other kind of payee.
QString inscricaoCedente(const TVORaCedente& c, const QString& banco)
{
    // No return follows the refusals, so recusarSemCodigo must not come back to its caller. Both
    // CNAB layouts take the payee's type from here, so they refuse the same payees.
    switch (c.TipoInscricao) {
    case pFisica: return QStringLiteral("1");
    case pJuridica: return QStringLiteral("2");
    case pOutras: recusarSemCodigo(banco, "o tipo de inscrição do beneficiário", "pOutras");
    case pNenhum: break;
    }
    recusarSemCodigo(banco, "o tipo de inscrição do beneficiário", "pNenhum");
}

// Supplies the text that names the issuer when a remittance refuses it. The last value leaves the
// switch by break, so the function returns a name on every path.
const char* nomeResponEmissao(TVORaResponEmissao r)
{
    switch (r) {
    case tbCliEmite: return "tbCliEmite";
    case tbBancoEmite: return "tbBancoEmite";
    case tbBancoReemite: return "tbBancoReemite";
    case tbBancoNaoReemite: return "tbBancoNaoReemite";
    case tbBancoPreEmite: break;
    }
    return "tbBancoPreEmite";
}

// Day/month/two-digit year taken from three places of a return line; "00/00/00" is no date.
// Made in each reading's place, where the places are known: the three dates of every title are read
// with the branches and the loop over the places worked out for their own fields.
[[gnu::always_inline]] inline QDate dataRetorno(LinhaRetorno l, int dia, int mes, int ano, int tamanhoAno = 2)
{
    // Day, month and year side by side (the details' dates): read where they stand.
    if (mes == dia + 2 && ano == mes + 2) {
        // One view covers the whole date, so nothing is joined or copied. A field whose number is
        // zero returns a null date, which callers test with isValid before they replace a value
        // they already hold.
        const LinhaRetorno v = pos(l, dia, 4 + tamanhoAno);
        if (paraInteiro(v) == 0)
            return {};
        return tamanhoAno == 2 ? lerData6(v) : lerData8(v);
    }
    if (tamanhoAno == 2) {
        // The three parts lie apart in the line, for example when a four-digit year is read by its
        // last two digits, and are brought together here as one field of day, month and year.
        const DataEmPartes partes(l, dia, mes, ano);
        // Six digits (every date a file gives): zeros alone are no date, any other the date they are.
        if (const LinhaRetorno c = partes.campo(); c.size() == 6) {
            // The six bytes behind two zeros, read as one word.
            quint64 seis = 0;
            // Only six bytes are copied, so nothing past the field is read; the two upper bytes of
            // the word stay zero until the shift below.
            std::memcpy(&seis, c.data(), 6);
            // The shift frees the two lowest bytes, which come first in memory on a little-endian
            // machine, and 0x3030 fills them with two '0' characters: "150324" is read as
            // "00150324", giving 150324. A negative result means that some byte is not a digit,
            // and the general reading below decides.
            if (const qint64 v = bytesDoRetorno::oitoAlgarismos((seis << 16) | 0x3030U); v >= 0)
                return v != 0 ? lerData6(c) : QDate();
        }
        if (paraInteiro(partes.campo()) == 0)
            return {};
        return lerData6(partes.campo());
    }
    // A four-digit year that does not stand beside the month: the parts are joined into eight
    // characters, which lerData8 takes as day, month and year.
    const QString texto = pos(l, dia, 2).toString() + pos(l, mes, 2) + pos(l, ano, tamanhoAno);
    if (paraInteiro(texto) == 0)
        return {};
    return lerData8(texto);
}

// A segment U's date of eight places at `inicio`, set when its first six are not zeros, as
// dataRetorno reads it: eight digits (every date a file gives) are worked out from one word here,
// with no call for each of the checks.
[[gnu::always_inline]] inline void dataDoSegmentoU(LinhaRetorno l, int inicio, QDate& destino)
{
    // The line must hold all eight bytes before they are copied: a date at column 138 needs at
    // least 145. A shorter line goes to the slower reading at the end.
    if (l.size() >= inicio - 1 + 8) {
        quint64 x;
        std::memcpy(&x, l.data() + inicio - 1, 8);
        if (const qint64 v = bytesDoRetorno::oitoAlgarismos(x); v >= 0) {
            // Dividing by 100 drops the last two digits and leaves the first six: 15032024 gives
            // 150320 and is a date, while 00000020 gives 0 and is none. In that second case the
            // function returns with destino as it was.
            if (v / 100 != 0)
                destino = lerData8(LinhaRetorno(l.data() + inicio - 1, 8));
            return;
        }
    }
    // Reached for a short line or a field with something other than digits. Here destino takes
    // whatever dataRetorno returns, which may be a null date.
    if (paraInteiro(pos(l, inicio, 6)) != 0)
        destino = dataRetorno(l, inicio, inicio + 2, inicio + 4, 4);
}

// The reader's own table of texts by code: the wallet of each modality.
constexpr int kCarteiraDaModalidade = 1;

} // namespace

// Fills the title's part of a 400 detail record and returns the same record, so the caller can go
// on chaining. The two instructions are read from the title, so they must be set there before the
// call. The discount date and the postal code come in ready as text. A payer that is not pFisica
// goes out as "02", and an acceptance other than atSim as "N".
Registro& titulo400Caixa(Registro& d, const TVORaTitulo& t, int especie, const QString& dataDesconto, const QString& cep)
{
    const TVORaSacado& s = t.Sacado();
    return d.set("NumeroDocumento", t.NumeroDocumento)
        .set("Vencimento", data6Curto(t.Vencimento()))
        .set("Valor", centavosCurto(t.ValorDocumento()))
        .set("Especie", especie)
        .set("Aceite", t.Aceite == atSim ? "A" : "N")
        .set("DataDocumento", data6Curto(t.DataDocumento))
        .set("Instrucao1", t.Instrucao1)
        .set("Instrucao2", t.Instrucao2)
        .set("ValorMora", centavosCurto(t.ValorMoraJuros))
        .set("DataDesconto", dataDesconto)
        .set("ValorDesconto", centavosCurto(t.ValorDesconto))
        .set("ValorIOF", centavosCurto(t.ValorIOF))
        .set("ValorAbatimento", centavosCurto(t.ValorAbatimento))
        .set("TipoSacado", s.Pessoa == pFisica ? "01" : "02")
        .setSoDigitos("CNPJCPFSacado", s.CNPJCPF)
        .set("NomeSacado", s.NomeSacado)
        .set("Endereco", s.Logradouro.trimmed() + QStringLiteral(", ") + s.Numero.trimmed() + u' ' + s.Complemento.trimmed())
        .set("Bairro", s.Bairro)
        .set("CEP", cep)
        .set("Cidade", aparado(s.Cidade))
        .set("UF", s.UF);
}

// The flag changes only how the site address is attached: on a line of its own, or after a dash on
// the last line. This class asks for the second form.
QString orientacoesCaixa(bool enderecoEmLinhaPropria)
{
    const QString sac = QStringLiteral("SAC CAIXA: 0800 726 0101 (informações, reclamações, sugestões e elogios) \r\n"
                                       "Para pessoas com deficiência auditiva ou de fala: 0800 726 2492 \r\n"
                                       "Ouvidoria: 0800 725 7474");
    return enderecoEmLinhaPropria ? sac + QStringLiteral("\r\n www.caixa.gov.br ")
                                  : sac + QStringLiteral(" - www.caixa.gov.br");
}

TVORaCaixaEconomica::TVORaCaixaEconomica(TVORaBanco* AOwner)
    : TVORaBancoClass(AOwner)
{
    Digito = 0;
    Nome = QStringLiteral("Caixa Economica Federal");
    Numero = 104;
    TamanhoAgencia = 5;
    TamanhoMaximoNossoNum = 15;
    TamanhoCarteira = 2;
    // These two versions also choose the width of the payee code: with 50 and 30
    // DefineCodigoCedente gives six places. Changing them changes the barcode and both remittance
    // layouts.
    LayoutVersaoArquivo = 50;
    LayoutVersaoLote = 30;
    CodigosMoraAceitos = QStringLiteral("123");
    OrientacoesBanco = {orientacoesCaixa(false)};
    QuebraTransacao240 = u"\r\n";
}

QString TVORaCaixaEconomica::GetLocalPagamento()
{
    return QStringLiteral("Preferencialmente nas Casas Lotéricas até o valor limite");
}

QString TVORaCaixaEconomica::DefineAceiteImpressao(const TVORaTitulo& t)
{
    return t.Aceite == atSim ? QStringLiteral("A") : QStringLiteral("N");
}

// ---------------------------------------------------------------- our number and payee code

QString TVORaCaixaEconomica::RetornaModalidade(const TVORaTitulo& t) const
{
    // The modality as text, always two characters, since RetornaCodCarteira returns 11, 14, 21 or
    // 24 and throws for any other wallet.
    return QString::number(RetornaCodCarteira(t.Carteira(), t));
}

// The tens come from the wallet and the units from who sends the slip: "RG" sent by the payee is
// 10 + 4 = 14, otherwise 10 + 1 = 11; "SR" gives 24 or 21. The comparison is exact, so "rg" or an
// empty wallet throws.
int TVORaCaixaEconomica::RetornaCodCarteira(const QString& carteira, const TVORaTitulo& t) const
{
    const int emissor = t.CarteiraEnvio == tceCedente ? 4 : 1;
    if (carteira == u"RG")
        return 10 + emissor;
    if (carteira == u"SR")
        return 20 + emissor;
    throw Erro(QStringLiteral("Carteira Inválida.\r\nUtilize \"RG\" ou \"SR\""));
}

// The way back from RetornaCodCarteira, used when reading returns. The issuer is lost, as 11 and
// 14 both give "RG". Zero throws like any unknown code, so both readers turn it into an empty
// wallet before they get here.
QString TVORaCaixaEconomica::ConverteModalidadeEmCodCarteira(int modalidade) const
{
    switch (modalidade) {
    case 11:
    case 14: return QStringLiteral("RG");
    case 21:
    case 24: return QStringLiteral("SR");
    default: break;
    }
    throw Erro(QStringLiteral("Código de Modalidade Inválido para Carteira \"RG\" ou \"SR\""));
}

// Gives 17 characters: two of modality, then 15 of our number. The number loses whatever is not a
// digit, is filled on the left when short and keeps its first 15 places when long. The barcode and
// the remittance records cut this text at fixed places, so its length must not change.
QString TVORaCaixaEconomica::FormataNossoNumero(const TVORaTitulo& t) const
{
    return RetornaModalidade(t) + padEsquerda(soDigitos(t.NossoNumero()), 15).left(15);
}

// Seven places when the file version is 107 with batch version 67, or when the file version is 7;
// six in every other case. A longer code keeps its first places. The 400 header repeats the same
// condition to choose its version text, so the two must change together.
QString TVORaCaixaEconomica::DefineCodigoCedente(const TVORaCedente& c) const
{
    const bool sete = (LayoutVersaoArquivo == 107 && LayoutVersaoLote == 67) || LayoutVersaoArquivo == 7;
    const int n = sete ? 7 : 6;
    return padEsquerda(c.CodigoCedente, n).left(n);
}

// Modulo is shared by the whole object, so every setting is made again on each call, and the
// multipliers are set after CalculoPadrao so that 2 and 9 are the ones in force when Calcular
// runs. A result of 10 or more becomes "0", which keeps the answer to one character: 7 gives "7",
// 11 gives "0".
QString TVORaCaixaEconomica::restoModulo11(const QString& texto)
{
    Modulo.CalculoPadrao();
    Modulo.setMultiplicadorFinal(2);
    Modulo.setMultiplicadorInicial(9);
    Modulo.setDocumento(texto);
    Modulo.Calcular();
    return Modulo.ModuloFinal() >= 10 ? QStringLiteral("0") : QString::number(Modulo.ModuloFinal());
}

// The digit covers all 17 characters, modality included, so the same number under another wallet
// or issuer is worked out from a different text.
QString TVORaCaixaEconomica::CalcularDigitoVerificador(const TVORaTitulo& t)
{
    return restoModulo11(FormataNossoNumero(t));
}

// The title plays no part: the digit is taken over the payee code as padded or cut by
// DefineCodigoCedente.
QString TVORaCaixaEconomica::CalcularDVCedente(const TVORaTitulo&) { return restoModulo11(DefineCodigoCedente(Cedente())); }

QString TVORaCaixaEconomica::MontarCampoNossoNumero(const TVORaTitulo& t)
{
    return FormataNossoNumero(t) + u'-' + CalcularDigitoVerificador(t);
}

// The code is shown as it is registered, while its check digit is worked out over the form given
// by DefineCodigoCedente. Only the last four characters of the branch are shown.
QString TVORaCaixaEconomica::MontarCampoCodigoCedente(const TVORaTitulo& t)
{
    const TVORaCedente& c = Cedente();
    return c.Agencia().right(4) + u'/' + c.CodigoCedente + u'-' + CalcularDVCedente(t);
}

QString TVORaCaixaEconomica::MontarCodigoBarras(const TVORaTitulo& t)
{
    const QString n17 = FormataNossoNumero(t);
    const QString codigo = DefineCodigoCedente(Cedente());
    // Seven characters either way: a seven-place code stands alone, a six-place one is followed by
    // its check digit.
    const QString bloco = codigo.size() == 7 ? codigo : codigo + CalcularDVCedente(t);
    // The number is split in three groups with the two modality digits set between them. For
    // "14000000000000123" the pieces after the payee block are "000", "1", "000", "4" and
    // "000000123". That makes 7 + 3 + 1 + 3 + 1 + 9 = 24 characters.
    QString livre = bloco + n17.mid(2, 3) + n17.at(0) + n17.mid(5, 3) + n17.at(1) + n17.mid(8, 9);
    // The last place is a check digit over the 24 before it, so it must be worked out when they
    // are complete; it brings the free field to 25.
    livre += restoModulo11(livre);
    return CodigoBarrasComCampoLivre(u"1049", t, livre);
}

// ---------------------------------------------------------------- CNAB 240

QString TVORaCaixaEconomica::GerarRegistroHeader240(int NumeroRemessa)
{
    // A new file starts counting from zero, even if an earlier one stopped before its trailer.
    QtRegLote = 0;
    ValorTotalDocs = Currency();
    const TVORaCedente& c = Cedente();
    const QString inscricao = inscricaoCedente(c, Nome);
    const QString codigo = DefineCodigoCedente(c);
    // Both header records use a field of seven places, so a six-place code gets a zero on the
    // right: "123456" becomes "1234560". Segment P writes the same form.
    const QString codigo7 = padDireita(codigo, 7, u'0');
    const QString digitoAgencia = padDireita(c.AgenciaDigito.left(1), 1, u'0');
    // Read once, so the file header and the batch header carry the same date even when midnight
    // passes between them.
    const QDateTime agora = Boleto().agora();
    Registro a(LayoutHeaderArquivo240());
    a.set("TipoInscricao", inscricao)
        .setSoDigitos("CNPJCPF", c.CNPJCPF())
        .setSoDigitos("Agencia", c.Agencia())
        .set("DigitoAgencia", digitoAgencia)
        .set("CodigoCedente", codigo7)
        .set("Nome", c.Nome)
        .set("Data", data8Curto(agora.date()))
        .set("Hora", agora.time().toString(QStringLiteral("hhmmss")))
        .set("NumeroRemessa", NumeroRemessa)
        .set("Versao", LayoutVersaoArquivo)
        .set("Ambiente", Boleto().Homologacao ? "REMESSA-TESTE" : "REMESSA-PRODUCAO");
    // The batch header repeats the payee's data, since each record stands by itself. The field of
    // exactly six places takes the code only when it has six; a seven-place code leaves "0" there.
    Registro l(LayoutHeaderLote240());
    l.set("Versao", LayoutVersaoLote)
        .set("TipoInscricao", inscricao)
        .setSoDigitos("CNPJCPF", c.CNPJCPF())
        .set("CodigoCedente", codigo7)
        .setSoDigitos("Agencia", c.Agencia())
        .set("DigitoAgencia", digitoAgencia)
        .set("CodigoCedente6", codigo.size() == 6 ? codigo : QStringLiteral("0"))
        .set("Nome", c.Nome)
        .set("NumeroRemessa", NumeroRemessa)
        .set("Data", data8Curto(agora.date()));
    // Two records go back as one text, which becomes a single entry of the remittance list. The
    // trailer relies on this when it counts the titles as the list's size less one.
    return a.montar() + kQuebra + l.montar();
}

// Fills the array with segments P, Q and R, plus one of messages when the title has them, and
// returns how many were set. The pointers lead to records kept per thread and used again for the
// next title, so the caller must write them out before calling again on the same thread.
int TVORaCaixaEconomica::RegistrosTransacao240(TVORaTitulo& t, const Registro* (&registros)[kRegistrosTransacao240])
{
    const TVORaCedente& c = Cedente();
    // Everything that can refuse the title comes first: a refused title is neither written nor
    // counted.
    const QString modalidade = RetornaModalidade(t);
    // A title without a number of its own is allowed: the text stays empty and segment P writes
    // "0" in its place.
    const QString numero = t.NossoNumero().trimmed().isEmpty() ? QString() : FormataNossoNumero(t);
    QString emissao;
    switch (c.ResponEmissao) {
    case tbCliEmite: emissao = QStringLiteral("20"); break;
    case tbBancoEmite: emissao = QStringLiteral("11"); break;
    case tbBancoReemite: emissao = QStringLiteral("41"); break;
    case tbBancoNaoReemite: emissao = QStringLiteral("50"); break;
    case tbBancoPreEmite: recusarSemCodigo(Nome, "o emissor do boleto", nomeResponEmissao(c.ResponEmissao));
    }
    const QString movimento = TipoOcorrenciaToCodRemessa(t.OcorrenciaOriginal.Tipo);
    const int especie = especieCnab240(t.EspecieDoc.toUpper());
    const QDate& venc = t.Vencimento();

    // The title's own code wins, cut to its first character. Without one, an interest amount above
    // zero gives "1" and no interest gives "3".
    QString codigoMora = t.CodigoMora().isEmpty() ? QStringLiteral("3") : t.CodigoMora().left(1);
    if (t.ValorMoraJuros > Currency() && t.CodigoMora().isEmpty())
        codigoMora = QStringLiteral("1");
    const bool desconto = t.ValorDesconto > Currency();
    const bool multa = t.PercentualMulta > 0;
    // Both the date and a positive number of days are needed; with only one of them the title goes
    // out with protest code "3" and zero days.
    const bool protesto = t.DataProtesto().isValid() && t.DiasDeProtesto() > 0;
    const bool baixa = t.DataBaixa.isValid() && t.DataBaixa > venc;
    // Also true when there is no protest date at all. It feeds the write-off code below, which is
    // then "1" even when no write-off date is given.
    const bool semProtestoAposVencimento = !t.DataProtesto().isValid() || t.DataProtesto() <= venc;

    ValorTotalDocs = ValorTotalDocs + t.ValorDocumento();
    // A title's segments are made in the same lines each time (thousands of titles a file); the
    // payee's agency and code are the same on every title of a file, written on the first and kept
    // in the file's line of the segment P. The fields every title sets are found in the tables once.
    thread_local Registro p(LayoutSegmentoP()), q(LayoutSegmentoQ()), r(LayoutSegmentoR()), s12(LayoutSegmentoS12()),
        s3(LayoutSegmentoS3());
    using Alvo = LayoutRegistro::Alvo;
    // Built once, on the first title, and then shared. The base part is made before these members,
    // so the layout it holds is ready when they look up their fields by name.
    static const struct : AlvosSegmentoP {
        Alvo movimento = l.alvo("Movimento"), modalidade = l.alvo("Modalidade"), emissao = l.alvo("Emissao"),
             codigoMora = l.alvo("CodigoMora"), codigoDesconto = l.alvo("CodigoDesconto"),
             codigoProtesto = l.alvo("CodigoProtesto"), diasProtesto = l.alvo("DiasProtesto"),
             codigoBaixa = l.alvo("CodigoBaixa"), diasBaixa = l.alvo("DiasBaixa");
    } cp {AlvosSegmentoP(LayoutSegmentoP())};
    static const struct : AlvosSegmentoQ {
        Alvo movimento = l.alvo("Movimento"), tipoAvalista = l.alvo("TipoAvalista"),
             correspondente = l.alvo("BancoCorrespondente");
    } cq {AlvosSegmentoQ(LayoutSegmentoQ())};
    // Members are initialised in the order they are declared, so the layout must stay first: the
    // lookups after it use it.
    static const struct {
        const LayoutRegistro& l = LayoutSegmentoR();
        Alvo sequencia = l.alvo("Sequencia"), movimento = l.alvo("Movimento"), codigoMulta = l.alvo("CodigoMulta"),
             dataMulta = l.alvo("DataMulta"), valorMulta = l.alvo("ValorMulta"), email = l.alvo("Email");
    } cr;
    // An amount above zero in cents, else the field's zeros.
    const auto positivo = [](Currency x) { return x > Currency() ? x : Currency(); };
    const quint64 arquivo = ArquivoDaRemessa;

    // A false result means that the record does not yet hold this file's fixed fields. Only values
    // equal for every title of the file belong in this block, since later titles skip it; anything
    // that varies must be set after it.
    if (!p.reiniciarNoArquivo(arquivo))
        p.setSoDigitos("Agencia", c.Agencia())
            .set("DigitoAgencia", padDireita(c.AgenciaDigito.left(1), 1, u'0'))
            .set("CodigoCedente", padDireita(DefineCodigoCedente(c), 7, u'0'))
            .fixar(arquivo);
    // The sequence runs through the whole batch and not per title: a first title without messages
    // takes 1, 2 and 3, and the next one starts at 4. Our number goes in without its first two
    // characters, as the modality has its own field. A kind that especieCnab240 gives as zero is
    // written as 99.
    p.set(cp.sequencia, ++QtRegLote)
        .set(cp.movimento, movimento)
        .set(cp.modalidade, modalidade)
        .set(cp.nossoNumero, numero.isEmpty() ? QStringView(u"0") : QStringView(numero).mid(2))
        .set(cp.emissao, emissao)
        .set(cp.numeroDocumento, t.NumeroDocumento)
        .setData8(cp.vencimento, venc)
        .setCentavos(cp.valor, t.ValorDocumento())
        .set(cp.especie, especie ? especie : 99)
        .set(cp.aceite, t.Aceite == atSim ? "A" : "N")
        .setData8(cp.dataDocumento, t.DataDocumento)
        .set(cp.codigoMora, codigoMora);
    // The record is used again for each title, so the empty date is written explicitly. A date
    // without an interest amount is not sent.
    if (t.ValorMoraJuros > Currency() && t.DataMoraJuros.isValid())
        p.setData8(cp.dataMora, t.DataMoraJuros);
    else
        p.set(cp.dataMora, "00000000");
    // The discount code is "0" without a discount, "2" for a percentage up to a date and "1" for
    // every other kind. The interest amount passes through positivo, so a negative one is written
    // as zero.
    p.setCentavos(cp.valorMora, positivo(t.ValorMoraJuros))
        .set(cp.codigoDesconto, !desconto ? "0" : t.TipoDesconto == tdPercentualAteDataInformada ? "2"
                                                                                                 : "1");
    if (desconto && t.DataDesconto.isValid())
        p.setData8(cp.dataDesconto, t.DataDesconto);
    else
        p.set(cp.dataDesconto, "00000000");
    // The days of write-off are counted from the due date and sent only when the write-off date
    // falls after it. Such a date also forces write-off code "1", even when a protest date follows
    // the due date. An empty SeuNumero is replaced by the document number.
    p.setCentavos(cp.valorDesconto, positivo(t.ValorDesconto))
        .setCentavos(cp.valorIOF, t.ValorIOF)
        .setCentavos(cp.valorAbatimento, t.ValorAbatimento)
        .set(cp.seuNumero, t.SeuNumero.isEmpty() ? t.NumeroDocumento : t.SeuNumero)
        .set(cp.codigoProtesto, protesto ? "1" : "3")
        .set(cp.diasProtesto, protesto ? t.DiasDeProtesto() : 0)
        .set(cp.codigoBaixa, semProtestoAposVencimento || baixa ? "1" : "2")
        .set(cp.diasBaixa, baixa ? diasCorridos(venc, t.DataBaixa) : 0);

    const TVORaSacado& s = t.Sacado();
    const TVORaSacadoAvalista& av = s.SacadoAvalista;
    // A guarantor counts as present only when it has a name; without one its type is "0". The
    // correspondent bank field is left blank under file version 50 and filled with "000" under any
    // other. A payer that is not pJuridica is written as "1".
    q.reiniciar()
        .set(cq.sequencia, ++QtRegLote)
        .set(cq.movimento, movimento)
        .set(cq.tipoSacado, s.Pessoa == pJuridica ? "2" : "1")
        .setSoDigitos(cq.cnpjcpf, s.CNPJCPF)
        .set(cq.nome, s.NomeSacado)
        // Street, number and complement joined on the stack: the field keeps their first 40.
        .set(cq.endereco, JuncaoCurta({s.Logradouro, s.Numero, s.Complemento}, u" "))
        .set(cq.bairro, s.Bairro)
        .set(cq.cep, cep8Curto(s.CEP))
        .set(cq.cidade, s.Cidade)
        .set(cq.uf, s.UF)
        .set(cq.tipoAvalista, av.NomeAvalista.isEmpty() ? "0" : av.TipoPessoa == pJuridica ? "2"
                                                                                           : "1")
        .setSoDigitos(cq.cnpjcpfAvalista, av.CNPJCPF)
        .set(cq.nomeAvalista, av.NomeAvalista)
        .set(cq.correspondente, LayoutVersaoArquivo == 50 ? "" : "000");

    // Segment R is produced for every title, even without a fine, since it also carries the
    // payer's e-mail.
    r.reiniciar()
        .set(cr.sequencia, ++QtRegLote)
        .set(cr.movimento, movimento)
        .set(cr.codigoMulta, !multa ? "0" : t.MultaValorFixo ? "1"
                                                             : "2");
    // A fine without a date of its own starts on the day after the due date.
    if (multa)
        r.setData8(cr.dataMulta, t.DataMulta.isValid() ? t.DataMulta : venc.addDays(1));
    else
        r.set(cr.dataMulta, "00000000");
    // The value goes out with two implied decimals: 2.5 becomes "250".
    r.set(cr.valorMulta, multa ? vezesCem(t.PercentualMulta) : QStringLiteral("0")).set(cr.email, s.Email);
    registros[0] = &p;
    registros[1] = &q;
    registros[2] = &r;

    const QStringList& m = t.Mensagem;
    if (m.isEmpty())
        return 3;
    // Every segment before it checked first, as when they were joined before it was made.
    for (const Registro* feito : {&p, &q, &r})
        feito->conferir();
    // One or two messages share a single field: "A" and "B" are written as "A / B".
    if (m.size() <= 2) {
        s12.reiniciar()
            .set("Sequencia", ++QtRegLote)
            .set("Movimento", movimento)
            .set("Mensagem", m.size() == 2 ? m.at(0) + QStringLiteral(" / ") + m.at(1) : m.at(0));
        registros[3] = &s12;
    } else {
        static const char* const kLinhas[] = {"Mensagem3", "Mensagem4", "Mensagem5", "Mensagem6", "Mensagem7"};
        s3.reiniciar().set("Sequencia", ++QtRegLote).set("Movimento", movimento);
        for (int i = 0; i < 5; ++i)
            s3.set(kLinhas[i], m.value(2 + i));
        registros[3] = &s3;
    }
    return 4;
}

// QtRegLote holds only the titles' segments. The batch total adds the batch's header and trailer,
// and the file total adds the file's own two as well: two titles of three segments each give 6 + 2
// = 8 and 6 + 4 = 10. The list is only read for its size; the caller receives the text.
QString TVORaCaixaEconomica::GerarRegistroTrailler240(QStringList& ARemessa)
{
    Registro lote(LayoutTrailerLote240());
    lote.set("QtdRegistros", QtRegLote + 2)
        .set("QtdTitulos", static_cast<qint64>(ARemessa.size() - 1))
        .set("ValorTotal", centavosCurto(ValorTotalDocs));
    Registro arquivo(LayoutTrailerArquivo240());
    arquivo.set("QtdRegistros", QtRegLote + 4);
    const QString texto = lote.montar() + kQuebra + arquivo.montar();
    // Cleared after both records are made, as the totals were still needed until then.
    QtRegLote = 0;
    ValorTotalDocs = Currency();
    return texto;
}

void TVORaCaixaEconomica::LerRetorno240(const LinhasRetorno& ARetorno)
{
    TVORaBoleto& b = Boleto();
    const LinhaRetorno h = ARetorno.first();
    // The bank is checked first, before the payee, the dates or the titles are touched.
    ConferirBancoRetorno(pos(h, 1, 3));
    const LinhaRetorno lote = ARetorno.value(1);
    TVORaCedente& c = b.Cedente;
    // Set before the registration number is read, because it decides which columns hold it: a
    // company's is the last 14 characters of columns 19 to 33, a person's is columns 23 to 33 of
    // the batch header.
    c.TipoInscricao = pos(h, 18, 1) == u"1" ? pFisica : pJuridica;
    const QString agencia = pos(h, 53, 5).trimmed().toString();
    // With "047" in this field the account has six places and its digit is in column 65; otherwise
    // it has five and the digit is in column 64. The digit always follows the account directly, so
    // the two choices must agree.
    const bool contaSeis = pos(h, 164, 3) == u"047";
    const QString conta = pos(h, 59, contaSeis ? 6 : 5).trimmed().toString();
    const QString digitoConta = pos(h, contaSeis ? 65 : 64, 1).toString();
    const QString nome = pos(h, 73, 30).trimmed().toString();
    b.NumeroArquivo = static_cast<int>(paraInteiro(pos(h, 158, 6)));
    const QString inscricao = c.TipoInscricao == pJuridica ? pos(lote, 19, 15).trimmed().right(14).toString()
                                                           : pos(lote, 23, 11).trimmed().right(11).toString();
    // The field holds a four-digit year, of which only the last two digits are read: in "15032024"
    // columns 192, 194 and 198 give 15, 03 and 24. Without a valid date the previous value stays.
    if (const QDate d = dataRetorno(lote, 192, 194, 198); d.isValid())
        b.DataArquivo = d;
    if (const QDate d = dataRetorno(lote, 200, 202, 206); d.isValid())
        b.DataCreditoLanc = d;

    // Runs while the payee still has its own name, branch and account, before the values of the
    // file may replace them below.
    ValidarDadosRetorno(agencia, conta + digitoConta, inscricao, true);
    if (b.LeCedenteRetorno) {
        c.Nome = nome;
        c.setCNPJCPF(inscricao);
        c.setAgencia(agencia);
        c.AgenciaDigito = QStringLiteral("0");
        c.setConta(conta);
        c.ContaDigito = digitoConta;
        // The payee code is put together from the account and its digit, the same text that was
        // just passed to ValidarDadosRetorno.
        c.CodigoCedente = conta + digitoConta;
        c.TipoInscricao = pos(lote, 18, 1) == u"1" ? pFisica : pJuridica;
    }

    // The titles' texts go into the file's shared texts, and kinds, reasons, wallets and settlement
    // channels are asked of the bank's tables once per code.
    TextosRetorno textos;
    // This and the shared texts are captured by reference in the readers below, so both must live
    // until lerTitulos240 returns.
    MemoriaDoRetorno memoria(*this);
    // Reads a title's segment T. The kind of occurrence is read early because it decides, further
    // down, how the reason columns are understood.
    const auto segmentoT = [&](TVORaTitulo* t, LinhaRetorno l, int) {
        t->SeuNumero = textos.texto(pos(l, 106, 25).trimmed());
        t->NumeroDocumento = textos.texto(pos(l, 59, 11));
        const LinhaRetorno ocorrencia = pos(l, 16, 2);
        t->OcorrenciaOriginal.Tipo = memoria.tipo(static_cast<int>(paraInteiro(ocorrencia)));
        // A kind other than 0, 1 or 2 leaves a new title's.
        const LinhaRetorno pessoa = pos(l, 133, 1);
        t->setSacadoDoRetorno(textos.texto(pos(l, 149, 40)), textos.texto(pos(l, 134, 15)),
                              pessoa == u"0" ? pOutras : pessoa == u"2" ? pJuridica
                                                                        : pFisica);
        if (const QDate d = dataRetorno(l, 74, 76, 80); d.isValid())
            t->setVencimento(d);
        t->setValorDocumento(lerValorFixo<15>(l, 82));
        t->ValorDespesaCobranca = lerValorFixo<15>(l, 199);
        // Only the 15 places of the number are stored; the two modality digits just before them,
        // in columns 40 and 41, become the wallet instead.
        t->setNossoNumero(pos(l, 42, 15), textos);
        // The wallet of a modality asked once per code in the file, a modality that is no number
        // (or zero) none.
        t->setCarteira(memoria.porCodigo(kCarteiraDaModalidade, QStringView(CampoCurto(pos(l, 40, 2))), [&](QStringView lido) {
            const int modalidade = static_cast<int>(paraInteiro(lido));
            return modalidade == 0 ? QString() : ConverteModalidadeEmCodCarteira(modalidade);
        }));
        // Settlements take their details through lerLiquidacaoModeloCaixa. The other four
        // occurrences use the two columns from 214 as one reason number, where zero means that
        // none was given. Any remaining occurrence reads no reason.
        if (ocorrencia == u"06" || ocorrencia == u"09" || ocorrencia == u"17") {
            lerLiquidacaoModeloCaixa(l, *t, textos, memoria, [](int codigo) { return CodigoLiquidacao_Descricao(codigo); });
        } else if (ocorrencia == u"02" || ocorrencia == u"03" || ocorrencia == u"26" || ocorrencia == u"30") {
            const int motivo = static_cast<int>(paraInteiro(pos(l, 214, 2)));
            if (motivo != 0)
                memoria.acrescentarMotivo(*t, QString::number(motivo), motivo);
        }
        t->Liquidacao.Origem.clear();
        const int banco = static_cast<int>(paraInteiro(pos(l, 97, 3), nullptr, -1));
        // A bank number of zero stands for this bank: "000" gives 104, while "999" stays 999.
        t->Liquidacao.Banco = banco == 0 ? 104 : banco;
        t->Liquidacao.Agencia = textos.texto(pos(l, 100, 5));
    };
    // Completes a title with the segments that follow its T. Dates of zeros in segment U leave the
    // title's dates as they were, and segments other than U and W are ignored here.
    const auto outro = [&](TVORaTitulo* t, LinhaRetorno l, char segmento, int i) {
        if (segmento == 'U') {
            dataDoSegmentoU(l, 138, t->DataOcorrencia);
            dataDoSegmentoU(l, 146, t->DataCredito);
            lerValoresSegmentoU(l, *t);
        } else if (segmento == 'W') {
            // A reason that is not a number is named with its line and field, never passed on
            // as a bare conversion error.
            lerMotivoSegmentoW(l, i + 1, "Motivo do segmento W", *t, textos, memoria, Nome);
        }
    };
    lerTitulos240(b, ARetorno, false, segmentoT, outro);
}

// ---------------------------------------------------------------- CNAB 400

void TVORaCaixaEconomica::GerarRegistroHeader400(int NumeroRemessa, QStringList& ARemessa)
{
    const TVORaCedente& c = Cedente();
    // The same condition as in DefineCodigoCedente: "007" tells the reader of the file that the
    // code beside it has seven places.
    const bool sete = (LayoutVersaoArquivo == 107 && LayoutVersaoLote == 67) || LayoutVersaoArquivo == 7;
    Registro r(LayoutHeader400());
    r.set("Agencia", c.Agencia().right(4))
        .set("CodigoCedente", DefineCodigoCedente(c))
        .set("Nome", c.Nome)
        .set("Data", data6Curto(Boleto().agora().date()))
        .set("Versao", sete ? "007" : "")
        .set("NumeroRemessa", NumeroRemessa);
    ARemessa.append(maiusculasAscii(r.montar()));
}

// Appends one detail record and, when the title has messages, a second record after it. The
// wallet, the payee's type and the issuer are checked before the title is changed or anything is
// appended, so a title refused by those checks leaves the list as it was.
void TVORaCaixaEconomica::GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa)
{
    const TVORaCedente& c = Cedente();
    const QString modalidade = RetornaModalidade(t);
    // Under modality 11 the number is sent as zeros: the cut of 15 places from the third one falls
    // inside the 20 zeros. The other modalities send the title's own number.
    const QString numero = RetornaCodCarteira(t.Carteira(), t) == 11 ? QString(20, u'0') : FormataNossoNumero(t);
    const QString tipoCedente = inscricaoCedente(c, Nome) == u"1" ? QStringLiteral("01") : QStringLiteral("02");
    QString emissao;
    // This layout takes two issuers only; the re-issue and no re-issue choices that the 240
    // records can express are refused here.
    if (c.ResponEmissao == tbCliEmite)
        emissao = QStringLiteral("20");
    else if (c.ResponEmissao == tbBancoEmite)
        emissao = QStringLiteral("11");
    else
        recusarSemCodigo(Nome, "o emissor do boleto", nomeResponEmissao(c.ResponEmissao));

    static const CodigoRemessa kOcorrencias400[] = {
        {2, toRemessaBaixar},
        {3, toRemessaConcederAbatimento},
        {4, toRemessaCancelarAbatimento},
        {5, toRemessaAlterarVencimento},
        {6, toRemessaAlterarUsoEmpresa},
        {7, toRemessaAlterarPrazoProtesto},
        {8, toRemessaAlterarPrazoDevolucao},
        {9, toRemessaAlterarOutrosDados},
        {10, toRemessaAlterarDadosEmissaoBloqueto},
        {11, toRemessaAlterarProtestoDevolucao},
        {12, toRemessaAlterarDevolucaoProtesto},
        {13, toRemessaAlterarValorTitulo},
    };
    const QString ocorrencia = codigoRemessa(kOcorrencias400, t.OcorrenciaOriginal.Tipo);
    // Looked up with the exact text of the title's kind; one that is not in the table goes out as
    // 0.
    static const QHash<QString, int> kEspecies = {
        {QStringLiteral("DM"), 1},
        {QStringLiteral("NP"), 2},
        {QStringLiteral("DS"), 3},
        {QStringLiteral("NS"), 5},
        {QStringLiteral("LC"), 6},
        {QStringLiteral("OU"), 9},
    };
    const QDate& venc = t.Vencimento();
    const QString dataMora = t.ValorMoraJuros > Currency() && t.DataMoraJuros.isValid() ? data6(t.DataMoraJuros)
                                                                                        : QStringLiteral("000000");
    QString dataMulta = QStringLiteral("000000");
    // A fine without a date takes the interest date, which may itself be "000000".
    if (t.PercentualMulta > 0)
        dataMulta = t.DataMulta.isValid() ? data6(t.DataMulta) : dataMora;
    const bool protestoAposVencimento = t.DataProtesto().isValid() && t.DataProtesto() > venc;
    QString descontoCodigo = QStringLiteral("0");
    QString descontoData = QStringLiteral("000000");
    if (t.ValorDesconto > Currency()) {
        // A date up to 1 January 2000 counts as not given, and the field then takes "777777".
        // Without a discount amount the date stays at zeros and the code at "0", whatever the
        // title's discount type.
        descontoData = t.DataDesconto.isValid() && t.DataDesconto > QDate(2000, 1, 1) ? data6(t.DataDesconto)
                                                                                      : QStringLiteral("777777");
        switch (t.TipoDesconto) {
        case tdPercentualAteDataInformada: descontoCodigo = QStringLiteral("2"); break;
        case tdValorAntecipacaoDiaCorrido: descontoCodigo = QStringLiteral("3"); break;
        case tdValorAntecipacaoDiaUtil: descontoCodigo = QStringLiteral("4"); break;
        case tdPercentualSobreValorNominalDiaCorrido: descontoCodigo = QStringLiteral("5"); break;
        case tdPercentualSobreValorNominalDiaUtil: descontoCodigo = QStringLiteral("6"); break;
        default: descontoCodigo = QStringLiteral("1"); break;
        }
    }
    // Protest comes first: the write-off date is looked at only when no protest date follows the
    // due date. With neither the term stays at 99.
    int prazo = 99;
    if (protestoAposVencimento)
        prazo = diasCorridos(venc, t.DataProtesto());
    else if (t.DataBaixa.isValid() && t.DataBaixa > venc)
        prazo = diasCorridos(venc, t.DataBaixa);
    const QString codigo = DefineCodigoCedente(c);
    const QString agencia4 = soDigitos(c.Agencia()).right(4);
    // The fine is the percentage applied to the face value, in cents.
    const double multa = t.PercentualMulta * t.ValorDocumento().toDouble();
    const TVORaSacado& s = t.Sacado();

    // Written into the title, as the bank reads them back: protest when a protest date follows
    // the due date, otherwise return the title.
    t.Instrucao1 = protestoAposVencimento ? QStringLiteral("01") : QStringLiteral("02");
    t.Instrucao2 = QStringLiteral("00");

    Registro d(LayoutDetalhe400());
    // The branch field gets ten characters in both cases: "000" before a seven-place code, or the
    // four digits of the branch before a six-place one.
    d.set("TipoCedente", tipoCedente)
        .setSoDigitos("CNPJCPF", c.CNPJCPF())
        .set("AgenciaCedente", codigo.size() == 7 ? QStringLiteral("000") + codigo : agencia4 + codigo)
        .set("Emissao", emissao)
        .set("SeuNumero", t.SeuNumero)
        .set("Modalidade", modalidade)
        .set("NossoNumero", numero.mid(2, 15))
        .set("DataMora", dataMora)
        .set("CodigoDesconto", descontoCodigo)
        .set("Ocorrencia", ocorrencia);
    // The number of the record is the size of the list plus one: with only the header in the list,
    // the first title becomes record 2. It holds as long as each entry is exactly one record.
    titulo400Caixa(d, t, kEspecies.value(t.EspecieDoc, 0), descontoData, cep8(s.CEP))
        .set("DataMulta", dataMulta)
        .set("ValorMulta", QString::number(static_cast<qint64>(std::nearbyint(multa))))
        .set("NomeAvalista", s.SacadoAvalista.NomeAvalista)
        .set("Instrucao3", t.Instrucao3())
        .set("Prazo", prazo)
        .set("Sequencia", static_cast<qint64>(ARemessa.size() + 1));
    ARemessa.append(maiusculasAscii(d.montar()));

    if (!t.Mensagem.isEmpty()) {
        static const char* const kLinhas[] = {"Mensagem1", "Mensagem2", "Mensagem3", "Mensagem4", "Mensagem5", "Mensagem6"};
        Registro m(LayoutMensagem400());
        // The message record repeats the payee, the modality, our number and the occurrence, so it
        // points to the same title as the detail before it.
        m.set("TipoCedente", tipoCedente)
            .setSoDigitos("CNPJCPF", c.CNPJCPF())
            .set("Agencia", agencia4)
            .set("CodigoCedente", codigo)
            .set("Modalidade", modalidade)
            .set("NossoNumero", numero.mid(2, 15))
            .set("Ocorrencia", ocorrencia);
        // Past the end of the list value gives an empty text, so the remaining fields are blank.
        // The record has room for six messages.
        for (int i = 0; i < 6; ++i)
            m.set(kLinhas[i], t.Mensagem.value(i));
        // The detail is already in the list: the message record takes the number after it.
        m.set("Sequencia", static_cast<qint64>(ARemessa.size() + 1));
        ARemessa.append(maiusculasAscii(m.montar()));
    }
}

void TVORaCaixaEconomica::GerarRegistroTrailler400(QStringList& ARemessa) { TVORaBancoClass::GerarRegistroTrailler400(ARemessa); }

void TVORaCaixaEconomica::LerRetorno400(const LinhasRetorno& ARetorno)
{
    TVORaBoleto& b = Boleto();
    TamanhoMaximoNossoNum = 15;
    const LinhaRetorno h = ARetorno.first();
    // The bank is checked before the list of titles is emptied further down, so a file refused
    // here leaves the titles already loaded.
    ConferirBancoRetorno(pos(h, 77, 3));
    const QString nome = pos(h, 47, 30).trimmed().toString();
    const QString agencia = pos(h, 27, 4).toString();
    const QString codigo = pos(h, 31, 7).trimmed().toString();
    b.NumeroArquivo = static_cast<int>(paraInteiro(pos(h, 390, 5)));
    if (const QDate d = dataRetorno(h, 95, 97, 99); d.isValid())
        b.DataArquivo = d;
    // The registration number goes in empty, as this reader does not take one from the header.
    ValidarDadosRetorno(agencia, codigo, QString(), true);
    if (b.LeCedenteRetorno) {
        b.Cedente.Nome = nome;
        b.Cedente.setAgencia(agencia);
        b.Cedente.CodigoCedente = codigo;
    }

    b.ListadeBoletos.Clear();
    // The first and the last line are the header and the trailer, so at most the size less two can
    // become titles.
    b.ListadeBoletos.Reservar(ARetorno.size() - 2);
    // The fields found once for the whole file, not by name on every line.
    struct Campos {
        LayoutRegistro::Lugar seuNumero, numeroDocumento, ocorrencia, valor, iof, abatimento, desconto, recebido, juros,
            outros, modalidade, nossoNumero, tarifa, motivo;
    };
    // Built on the first file read and kept for later ones, as the layout's columns do not change
    // between files.
    static const Campos k = [] {
        const LayoutRegistro& lr = LayoutRetorno400();
        return Campos {lr.lugar("SeuNumero"), lr.lugar("NumeroDocumento"), lr.lugar("Ocorrencia"), lr.lugar("Valor"),
                       lr.lugar("IOF"), lr.lugar("Abatimento"), lr.lugar("Desconto"), lr.lugar("Recebido"),
                       lr.lugar("Juros"), lr.lugar("OutrosCreditos"), lr.lugar("Modalidade"), lr.lugar("NossoNumero"),
                       lr.lugar("Tarifa"), lr.lugar("Motivo")};
    }();
    TextosRetorno textos;
    MemoriaDoRetorno memoria(*this);
    for (int i = 1; i < ARetorno.size() - 1; ++i) {
        const LinhaRetorno l = ARetorno.at(i);
        // Only lines that begin with 1 or 7 become titles; any other kind of line between header
        // and trailer is passed over.
        if (!l.startsWith(u'1') && !l.startsWith(u'7'))
            continue;
        TVORaTitulo& t = b.CriarTituloNaLista();
        t.SeuNumero = textos.texto(k.seuNumero.em(l));
        t.NumeroDocumento = textos.texto(k.numeroDocumento.em(l));
        t.OcorrenciaOriginal.Tipo = memoria.tipo(static_cast<int>(paraInteiro(k.ocorrencia.em(l))));
        // Assigned directly, so a date of zeros leaves the title with a null date; the due date
        // below is set only when the line gives a valid one.
        t.DataOcorrencia = dataRetorno(l, 111, 113, 115);
        if (const QDate d = dataRetorno(l, 147, 149, 151); d.isValid())
            t.setVencimento(d);
        t.setValorDocumento(lerValor(k.valor.em(l)));
        t.ValorIOF = lerValor(k.iof.em(l));
        t.ValorAbatimento = lerValor(k.abatimento.em(l));
        t.ValorDesconto = lerValor(k.desconto.em(l));
        t.ValorRecebido = lerValor(k.recebido.em(l));
        t.ValorMoraJuros = lerValor(k.juros.em(l));
        t.ValorOutrosCreditos = lerValor(k.outros.em(l));
        const int modalidade = static_cast<int>(paraInteiro(k.modalidade.em(l)));
        // Zero gives an empty wallet. Any other modality without a wallet throws, which ends the
        // reading with the titles up to this one already in the list.
        t.setCarteira(modalidade != 0 ? ConverteModalidadeEmCodCarteira(modalidade) : QString());
        t.setNossoNumero(k.nossoNumero.em(l), textos);
        t.ValorDespesaCobranca = lerValor(k.tarifa.em(l));
        t.DataCredito = dataRetorno(l, 294, 296, 298);
        // The reason column is read only for a refused registration; for other occurrences it is
        // ignored.
        if (t.OcorrenciaOriginal.Tipo == toRetornoRegistroRecusado) {
            const int motivo = static_cast<int>(paraInteiro(k.motivo.em(l)));
            if (motivo != 0) {
                // The code and its description are appended together, so the two lists keep the
                // same index for each reason.
                t.MotivoRejeicaoComando.append(QString::number(motivo));
                t.DescricaoMotivoRejeicaoComando.append(memoria.descricaoMotivo(t.OcorrenciaOriginal.Tipo, motivo));
            }
        }
    }
    TamanhoMaximoNossoNum = 15;
}

QUOREL_CLASSE_DE_BANCO(TVORaCaixaEconomica)

} // namespace quorel::bancos
