// The rejection reasons that HSBC, Banco do Nordeste and Bradesco read from their returns,
// and the lookups every bank's occurrence tables go through.
#include "finance/banks/tabelas.h"

#include "base/errors.h"
#include "finance/banks/banco.h"
#include "finance/banks/boleto.h"
#include "finance/banks/segmentos240.h"
#include "finance/banks/util.h"

#include <algorithm>
#include <cstring>

namespace quorel::bancos {

namespace {

// The tables' rows are data, in tabelas/gerais.tsv, made into these arrays at build time.
#include "finance/banks/tabelas/gerais.inc"

// At least two digits: 7 gives "07", while 123 keeps its three.
QString dois(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// A plain scan in table order, so the first row wins when a code is repeated. Null tells
// TabelaOcorrencias to go on to its next list.
const OcorrenciaBanco* porCodigo(std::span<const OcorrenciaBanco> l, int codigo)
{
    for (const OcorrenciaBanco& o : l)
        if (o.codigo == codigo)
            return &o;
    return nullptr;
}

// Rows without a text are passed over here but not by porCodigo: such a row turns a code into a
// kind, yet is never picked when going from the kind back to a code or description.
const OcorrenciaBanco* porTipo(std::span<const OcorrenciaBanco> l, TVORaTipoOcorrencia tipo)
{
    for (const OcorrenciaBanco& o : l)
        if (o.tipo == tipo && o.texto)
            return &o;
    return nullptr;
}

} // namespace

std::span<const MotivoBanco> motivosRejeicaoComuns() { return kMotivosComuns; }
std::span<const CodigoRemessa> codigosRemessa400ModeloBB(bool comModalidade)
{
    // The row left out without the modality is the last one, whatever it holds, so a row added to
    // this table must go before it.
    const std::span<const CodigoRemessa> lista(kRemessa400ModeloBB);
    return comModalidade ? lista : lista.first(lista.size() - 1);
}
std::span<const TextoMotivo> motivosTarifasCobranca() { return kTarifasCobranca; }
std::span<const TextoMotivo> motivosLiquidacao400() { return kLiquidacao400; }
std::span<const TextoMotivo> motivosConfirmacaoEntrada() { return kConfirmacaoEntrada; }
std::span<const TextoMotivo> motivosBaixa() { return kBaixa; }
std::span<const TextoMotivo> motivosBaixa240() { return kBaixa240; }
std::span<const TextoMotivo> motivosLiquidacao240() { return kLiquidacao240; }
std::span<const TextoMotivo> motivosRejeicao240() { return kRejeicao240; }
std::span<const TextoMotivo> motivosComandoRecusado400() { return kComandoRecusado400; }
std::span<const TextoMotivo> motivosTransferenciaCobranca() { return kTransferenciaCobranca; }

// Goes through every group that serves the layout and the kind. The last of them with a text for
// the code wins, but the fallback text comes from the first of them. With groups A and B both
// matching, a code found in both takes B's text and a code found in neither takes A's semTexto.
QString textoMotivo(std::span<const MotivosPorTipo> grupos, TVORaLayoutRemessa layout, TVORaTipoOcorrencia tipo,
                    int codigo)
{
    const char* texto = nullptr;
    const MotivosPorTipo* primeiro = nullptr;
    for (const MotivosPorTipo& g : grupos) {
        // A layout other than c240 counts as 400. A group must pass both tests, its layout flag
        // and its list of kinds.
        if (!(layout == c240 ? g.em240 : g.em400) || std::find(g.tipos.begin(), g.tipos.end(), tipo) == g.tipos.end())
            continue;
        if (!primeiro)
            primeiro = &g;
        if (const char* t = textoComDesvios(g.textos, g.comum, codigo))
            texto = t;
    }
    // The fallback is looked at only after the whole loop, since a later group may still have the
    // text.
    if (!texto && primeiro)
        texto = primeiro->semTexto;
    // Null when no group matched, or when the first one has no fallback either; the caller then
    // gets an empty string.
    return texto ? QString::fromUtf8(texto) : QString();
}

// The deviations are searched before the common list, so a bank states only the codes where it
// differs. The first row with the code ends the search even if its text is null, which hides the
// common text for that code.
const char* textoComDesvios(std::span<const TextoMotivo> desvios, std::span<const TextoMotivo> comum, int codigo)
{
    for (const TextoMotivo& m : desvios)
        if (m.codigo == codigo)
            return m.texto;
    for (const TextoMotivo& m : comum)
        if (m.codigo == codigo)
            return m.texto;
    return nullptr;
}

std::span<const CodigoRemessa> codigosRemessaComuns() { return kRemessaComum; }

// The bank is asked once for each code from 0 to 99. m_tipoSabido marks the slots already filled,
// because no value in m_tipos could itself mean "not asked yet". Codes outside that range have no
// slot and go to the bank on every call.
TVORaTipoOcorrencia MemoriaDoRetorno::tipo(int codigo)
{
    if (codigo < 0 || codigo >= 100)
        return m_banco.CodOcorrenciaToTipo(codigo);
    const auto k = static_cast<std::size_t>(codigo);
    if (!m_tipoSabido[k]) {
        m_tipos[k] = m_banco.CodOcorrenciaToTipo(codigo);
        m_tipoSabido[k] = true;
    }
    return m_tipos[k];
}

// A linear search over the pairs met so far in this reading. The kind is part of the key because
// the same reason code can have a different text under another occurrence.
QString MemoriaDoRetorno::descricaoMotivo(TVORaTipoOcorrencia tipo, int codigo)
{
    for (const Descricao& d : m_descricoes)
        if (d.tipo == tipo && d.codigo == codigo)
            return d.texto;
    m_descricoes.push_back({tipo, codigo, textoPermanente(m_banco.CodMotivoRejeicaoToDescricao(tipo, codigo))});
    return m_descricoes.back().texto;
}

// The description depends on the title's occurrence kind, so OcorrenciaOriginal.Tipo must be set
// before the first reason is added.
void MemoriaDoRetorno::acrescentarMotivo(TVORaTitulo& t, QStringView codigo, int numero)
{
    acrescentarMotivo(t, codigo, descricaoMotivo(t.OcorrenciaOriginal.Tipo, numero));
}

// A title's first reason takes ready-made one-item lists kept per kind and code, so titles with
// the same single reason share them. The key leaves the description out: within one reading, a
// kind and code must always come with the same description, or the first one given is used for
// later titles too.
void MemoriaDoRetorno::acrescentarMotivo(TVORaTitulo& t, QStringView codigo, const QString& descricao)
{
    const TVORaTipoOcorrencia tipo = t.OcorrenciaOriginal.Tipo;
    // From the second reason on, the title's lists are appended to. QStringList is copy-on-write,
    // so this detaches the title's own copy and the shared lists in m_listas stay at one item.
    if (!t.MotivoRejeicaoComando.isEmpty()) {
        t.MotivoRejeicaoComando.append(codigo.toString());
        t.DescricaoMotivoRejeicaoComando.append(descricao);
        return;
    }
    for (const Listas& l : m_listas) {
        if (l.tipo == tipo && l.codigo == codigo) {
            t.MotivoRejeicaoComando = l.codigos;
            t.DescricaoMotivoRejeicaoComando = l.descricoes;
            return;
        }
    }
    const QString texto = textoPermanente(codigo.toString());
    // The same permanent text serves as the search key and as the only item of the codes list.
    m_listas.push_back({tipo, texto, QStringList {texto}, QStringList {textoPermanente(descricao)}});
    t.MotivoRejeicaoComando = m_listas.back().codigos;
    t.DescricaoMotivoRejeicaoComando = m_listas.back().descricoes;
}

QString MemoriaDoRetorno::doisDigitos(int n)
{
    // Outside the table the text is made on the spot in the same format, so the caller sees no
    // difference in form.
    if (n < 0 || n > 99)
        return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
    // Filled once, on the first call; the initialisation of a function's static is thread-safe in
    // C++.
    static const std::array<QString, 100> k = [] {
        std::array<QString, 100> r;
        for (int i = 0; i < 100; ++i)
            r[static_cast<std::size_t>(i)] = textoPermanente(QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')));
        return r;
    }();
    return k[static_cast<std::size_t>(n)];
}

// Seven amounts of 13 places each. They run without a gap from 215 to 279, while 202 to 214 is
// passed over. The charge is at 176 here, whereas lerDetalhesRetorno400 reads a credit date at 176
// and a 7-place charge at 182, so the two column maps cannot be mixed.
void lerValoresRetorno400(LinhaRetorno l, TVORaTitulo& t)
{
    t.ValorDespesaCobranca = lerValorFixo<13>(l, 176);
    t.ValorOutrasDespesas = lerValorFixo<13>(l, 189);
    t.ValorIOF = lerValorFixo<13>(l, 215);
    t.ValorAbatimento = lerValorFixo<13>(l, 228);
    t.ValorDesconto = lerValorFixo<13>(l, 241);
    t.ValorRecebido = lerValorFixo<13>(l, 254);
    t.ValorMoraJuros = lerValorFixo<13>(l, 267);
}

// The layout's own list is asked before the common one, so a bank can give a code another meaning
// in just one layout. Rows without a text count here.
TVORaTipoOcorrencia TabelaOcorrencias::tipo(TVORaLayoutRemessa layout, int codigo, TVORaTipoOcorrencia desconhecido) const
{
    if (const OcorrenciaBanco* o = porCodigo(doLayout(layout), codigo))
        return o->tipo;
    if (const OcorrenciaBanco* o = porCodigo(comum, codigo))
        return o->tipo;
    return desconhecido;
}

// The way back from kind to code, in the same order of lists. An empty string means that neither
// list has a row with a text for the kind.
QString TabelaOcorrencias::codigo(TVORaLayoutRemessa layout, TVORaTipoOcorrencia t) const
{
    if (const OcorrenciaBanco* o = porTipo(doLayout(layout), t))
        return dois(o->codigo);
    if (const OcorrenciaBanco* o = porTipo(comum, t))
        return dois(o->codigo);
    return {};
}

QString TabelaOcorrencias::descricao(TVORaLayoutRemessa layout, TVORaTipoOcorrencia t) const
{
    const OcorrenciaBanco* o = porTipo(doLayout(layout), t);
    if (!o)
        o = porTipo(comum, t);
    if (!o)
        return QStringLiteral("Ocorrência não identificada");
    // This compares pointers, not characters: the marker says that the text is to be looked up by
    // the row's code in the layout's own list of texts. A code that list lacks gives an empty
    // description.
    if (o->texto == kTextoDoCodigo)
        return QString::fromUtf8(textoComDesvios({}, layout == c240 ? textos240 : textos400, o->codigo));
    return QString::fromUtf8(o->texto);
}

// The first row of the kind wins, so where several codes share a kind the table's order decides
// which one is written. A kind that is not listed goes out as "01".
QString codigoRemessa(std::span<const CodigoRemessa> lista, TVORaTipoOcorrencia tipo)
{
    for (const CodigoRemessa& c : lista)
        if (c.tipo == tipo)
            return dois(c.codigo);
    return QStringLiteral("01");
}

// The reverse of codigoRemessa, with a matching fallback: an unlisted code is read as
// toRemessaRegistrar.
TVORaTipoOcorrencia tipoRemessa(std::span<const CodigoRemessa> lista, int codigo)
{
    for (const CodigoRemessa& c : lista)
        if (c.codigo == codigo)
            return c.tipo;
    return toRemessaRegistrar;
}

// The lists are searched in the order given and the first row with both kind and code ends the
// search. A row with a null text gives the same generic text as a code not found, for example "07
// - Outros Motivos" for 7, and hides any text a later list has.
QString motivoRejeicao(std::initializer_list<std::span<const MotivoBanco>> listas, TVORaTipoOcorrencia tipo, int codigo)
{
    for (std::span<const MotivoBanco> l : listas)
        for (const MotivoBanco& m : l)
            if (m.tipo == tipo && m.codigo == codigo)
                return m.texto ? QString::fromUtf8(m.texto) : dois(codigo).left(2) + QStringLiteral(" - Outros Motivos");
    return dois(codigo).left(2) + QStringLiteral(" - Outros Motivos");
}

int especieCnab240(const QString& especie)
{
    // A kind's code is its place in this list counted from 1: "CH" is 1, "DM" is 2 and "CPR" is
    // 25. Inserting or reordering entries would change the codes of all that follow.
    static const char* const kEspecies[] = {"CH", "DM", "DMI", "DS", "DSI", "DR", "LC", "NCC", "NCE",
                                            "NCI", "NCR", "NP", "NPR", "TM", "TS", "NS", "RC", "FAT",
                                            "ND", "AP", "ME", "PC", "NF", "DD", "CPR"};
    // The match is exact and case-sensitive; anything else gives 0.
    for (std::size_t i = 0; i < std::size(kEspecies); ++i)
        if (especie == QLatin1StringView(kEspecies[i]))
            return static_cast<int>(i) + 1;
    return 0;
}

// `ultima` is the caller's and carries the last position found from call to call. A caller that
// goes through the titles in order gets each answer at the first test instead of a search of the
// list. Started at -1, the first title tried is number 0.
int posicaoNaLista(const TListadeBoletos& lista, const TVORaTitulo& t, int& ultima)
{
    const int proxima = ultima + 1;
    // Compared by address, so an equal copy of a title is not taken for the one in the list.
    if (proxima >= 0 && proxima < lista.Count() && lista.Objects(proxima) == &t)
        return ultima = proxima;
    return ultima = lista.IndexOf(&t);
}

QString cep8(const QString& cep) { return cep8Curto(cep).toString(); }

// "1310-100" has seven digits and becomes "01310100". With more than eight digits the later ones
// are dropped, and a text with no digit gives eight zeros.
TextoCurto cep8Curto(const QString& cep)
{
    // The digits alone, "0" ahead of them up to 8, the first 8 of them.
    char16_t digitos[8];
    qsizetype n = 0;
    for (const QChar ch : cep)
        if (ch >= u'0' && ch <= u'9' && n < 8)
            digitos[n++] = ch.unicode();
    TextoCurto r;
    r.encher(u'0', 8 - n);
    r.acrescentar(QStringView(digitos, n));
    return r;
}

namespace {

// A return line's field whose value the layout cannot take: named by line, field and positions.
[[noreturn]] void recusarCampoDoRetorno(int linha, const char* campo, int inicio, QStringView valor, const char* motivo,
                                        const QString& banco)
{
    // The last column is worked out from the value's length: two places at 109 are named as 109 to
    // 110. The value from the file goes into a single arg() call with the reason and the bank, so
    // a "%6" inside it is not taken for a placeholder.
    throw Erro(QStringLiteral("Linha %1 do arquivo de retorno, campo %2 (posições %3 a %4): \"%5\" %6. O arquivo não "
                              "segue o layout do %7.")
                   .arg(linha)
                   .arg(QString::fromLatin1(campo))
                   .arg(inicio)
                   .arg(inicio + valor.size() - 1)
                   .arg(valor.toString(), QString::fromUtf8(motivo), banco));
}

[[noreturn]] void recusarCampoDoRetorno(int linha, const char* campo, int inicio, LinhaRetorno valor, const char* motivo,
                                        const QString& banco)
{
    recusarCampoDoRetorno(linha, campo, inicio, QStringView(valor.toString()), motivo, banco);
}

} // namespace

// A blank field reads as 0, so the caller cannot tell it from "00" and must test for blanks first
// where that matters. The limit of 999999 also makes the cast to int exact.
int lerCodigoRetorno(QStringView valor, int linha, const char* campo, int inicio, const QString& banco)
{
    if (valor.trimmed().isEmpty())
        return 0;
    bool ok = false;
    const qint64 n = paraInteiro(valor, &ok);
    if (!ok || n < 0 || n > 999999)
        recusarCampoDoRetorno(linha, campo, inicio, valor, "não é um número", banco);
    return static_cast<int>(n);
}

// Reads straight from the bytes, so an ordinary code needs no QString. Only a value that fails
// here is turned into text and given to lerCodigoRetorno, which raises the error with the field's
// name and columns.
int lerCodigoRetornoDosBytes(LinhaRetorno valor, int linha, const char* campo, int inicio, const QString& banco)
{
    if (valor.trimmed().isEmpty())
        return 0;
    bool ok = false;
    const qint64 n = paraInteiro(valor, &ok);
    if (!ok || n < 0 || n > 999999)
        return lerCodigoRetorno(QStringView(valor.toString()), linha, campo, inicio, banco); // names the field
    return static_cast<int>(n);
}

QString tipoPessoa400(TVORaPessoa p)
{
    switch (p) {
    case pFisica: return QStringLiteral("01");
    case pJuridica: return QStringLiteral("02");
    default: return QStringLiteral("00");
    }
}

// Each result is five characters long, blanks included, so the field keeps its width whichever
// case applies. Only portfolios 11 and 17 have variations.
const char* variacaoCarteira400(qint64 carteira, TVORaCaracTitulo caracteristica)
{
    if (carteira == 11 || carteira == 17) {
        switch (caracteristica) {
        case tcVinculada: return "02VIN";
        case tcDescontada: return "04DSC";
        case tcVendor: return "08VDR";
        default: break;
        }
    }
    return "     ";
}

// The one kind of emission without a code leaves the switch and reaches the throw, so no file is
// written with an invented code.
QString codigoEmissao240(const QString& nomeBanco, TVORaResponEmissao emissao, const TVORaTitulo& t)
{
    switch (emissao) {
    case tbCliEmite: return QStringLiteral("22");
    case tbBancoEmite: return QStringLiteral("11");
    case tbBancoReemite: return QStringLiteral("41");
    case tbBancoNaoReemite: return QStringLiteral("52");
    case tbBancoPreEmite: break;
    }
    throw Erro(QStringLiteral("%1: a emissão do boleto \"pré-emitido pelo banco\" não tem código no arquivo CNAB 240 "
                              "(título %2).")
                   .arg(nomeBanco, t.NumeroDocumento));
}

// The old width is read in the initialisers, before the body sets the new one. The bank must
// outlive this object, which writes to it again when destroyed.
LarguraNossoNumero::LarguraNossoNumero(TVORaBanco* banco, int largura)
    : m_banco(banco)
    , m_anterior(banco->TamanhoMaximoNossoNum())
{
    m_banco->setTamanhoMaximoNossoNum(largura);
}

// Runs on an exception too, so a refused file does not leave the bank with the form's width.
LarguraNossoNumero::~LarguraNossoNumero() { m_banco->setTamanhoMaximoNossoNum(m_anterior); }

void lerRetorno400PorForma(TVORaBancoClass& banco, const LinhasRetorno& ARetorno, const FormaRetorno400& f)
{
    TVORaBoleto& b = banco.Boleto();
    // Needs a name: an unnamed temporary would put the old width back at once, before
    // lerDetalhesRetorno400 sets the titles' bank numbers.
    LarguraNossoNumero largura(banco.VORaBanco, f.largura);
    const LinhaRetorno h = ARetorno.first();
    banco.ConferirBancoRetorno(posicao(h, 77, 3));
    const QString agencia = posicao(h, 27, 4).trimmed().toString();
    const QString digitoAgencia = posicao(h, 31, 1).toString();
    const QString conta = posicao(h, 32, 8).trimmed().toString();
    const QString digitoConta = posicao(h, 40, 1).toString();
    const QString codigo = posicao(h, f.posCodigo, f.tamCodigo).toString();
    const QString nome = posicao(h, 47, 30).trimmed().toString();
    b.DataArquivo = lerData6(posicao(h, 95, 6));
    b.NumeroArquivo = static_cast<int>(paraInteiro(posicao(h, 101, 7)));
    // Called before the beneficiary's data is replaced, so a refusal here leaves b.Cedente
    // untouched.
    banco.ValidarDadosRetorno(agencia, conta, QString(), false);

    TVORaCedente& c = b.Cedente;
    if (b.LeCedenteRetorno) {
        c.Nome = nome;
        c.setAgencia(agencia);
        c.AgenciaDigito = digitoAgencia;
        c.setConta(conta);
        c.ContaDigito = digitoConta;
        c.CodigoCedente = codigo;
        c.Convenio = codigo;
    }

    lerDetalhesRetorno400(banco, ARetorno, f);
}

namespace {

// The amounts of a detail, where the reading takes them and named as a refusal names them.
struct CampoDoDetalhe {
    const char* nome;
    int inicio, tamanho;
};
// Rows are indexed by ValorDoDetalhe and must stay in its order. The charge is 7 places at 182
// because the credit date takes 176 to 181.
constexpr CampoDoDetalhe kValoresDoDetalhe[] = {
    {"ValorDocumento", 153, 13},
    {"ValorDespesaCobranca", 182, 7},
    {"ValorOutrasDespesas", 189, 13},
    {"ValorIOF", 215, 13},
    {"ValorAbatimento", 228, 13},
    {"ValorDesconto", 241, 13},
    {"ValorRecebido", 254, 13},
    {"ValorMoraJuros", 267, 13},
    {"ValorOutrosCreditos", 280, 13},
};
enum ValorDoDetalhe {
    vDocumento,
    vDespesaCobranca,
    vOutrasDespesas,
    vIOF,
    vAbatimento,
    vDesconto,
    vRecebido,
    vMora,
    vOutrosCreditos,
    kQuantosValores
};
// Checks only that the counts agree; two rows swapped would still compile and put amounts in the
// wrong fields.
static_assert(std::size(kValoresDoDetalhe) == kQuantosValores);

// Whether a field that is not digits alone or blanks alone (those lerValorDeDoisBlocos reads) is an
// amount still: digits in one run with blanks only around them, or blank in the wider sense (a tab,
// a no-break space).
bool valorEntreBrancos(LinhaRetorno v)
{
    // Counts runs of digits: "  123 " has one and is accepted, "12 34" has two and is not, and a
    // field of spaces has none and is accepted.
    int trechos = 0;
    bool antesDigito = false;
    for (qsizetype k = 0; k < v.size(); ++k) {
        const unsigned char c = v.byte(k);
        const bool digito = c >= '0' && c <= '9';
        // Any other character settles it at once: the field passes only if all of it is blank to
        // trimmed().
        if (!digito && c != ' ')
            return v.trimmed().isEmpty();
        trechos += digito && !antesDigito;
        antesDigito = digito;
    }
    return trechos <= 1;
}

// The amounts and dates of a detail, each read once for the check a form asks (see
// FormaRetorno400) and for its title alike. The check comes before the title is made, so a
// refused file leaves no half-read title behind; it refuses, in this order, a missing occurrence
// code, an amount that is not one, a date that is not one and an IOF, rebate or discount above
// the face value.
struct LeituraDoDetalhe {
    Currency valores[kQuantosValores];
    QDate ocorrencia, vencimento, credito;
    bool temCredito = false;

    LeituraDoDetalhe(LinhaRetorno l, const FormaRetorno400& f, int linha, const QString& banco)
    {
        const bool conferir = f.recusarValoresImpossiveis;
        if (conferir) {
            const LinhaRetorno codigo = posicao(l, 109, 2);
            // The subtraction is unsigned, so a byte below '0' wraps to a huge number and one
            // comparison tests both ends. Two digits skip the blank test; a code that is neither
            // digits nor blank passes here and is left to lerCodigoRetorno.
            if (!(codigo.size() == 2 && codigo.byte(0) - unsigned('0') <= 9 && codigo.byte(1) - unsigned('0') <= 9)
                && codigo.trimmed().isEmpty())
                recusarCampoDoRetorno(linha, "Ocorrencia", 109, codigo, "não tem código de ocorrência", banco);
        }
        for (int k = 0; k < kQuantosValores; ++k) {
            const CampoDoDetalhe& c = kValoresDoDetalhe[k];
            // The received amount's column comes from the form, not from the table, and the same
            // `inicio` is used if the field is refused.
            const int inicio = k == vRecebido ? f.posRecebido : c.inicio;
            const LinhaRetorno v = posicao(l, inicio, c.tamanho);
            // The quick reading handles the usual fields; only what it turns down pays for the
            // closer check and the slower reading.
            if (lerValorDeDoisBlocos(v, valores[k]))
                continue;
            if (conferir && !valorEntreBrancos(v))
                recusarCampoDoRetorno(linha, c.nome, inicio, v, "não é um valor", banco);
            valores[k] = lerValorDosBytes(v);
        }
        const LinhaRetorno diaOcorrencia = posicao(l, 111, 6), diaVencimento = posicao(l, 147, 6),
                           diaCredito = posicao(l, 176, 6);
        ocorrencia = lerData6(diaOcorrencia);
        vencimento = lerData6(diaVencimento);
        // A credit day of zeros or blanks is none: no date worked out.
        temCredito = paraInteiro(diaCredito) != 0;
        if (temCredito)
            credito = lerData6(diaCredito);
        if (!conferir)
            return;
        // Zeros or blanks mean no date and pass. Only a field with a number other than zero that
        // makes no valid date is refused.
        const auto data = [&](const QDate& d, LinhaRetorno v, const char* nome, int inicio) {
            if (!d.isValid() && paraInteiro(v) != 0 && !v.trimmed().isEmpty())
                recusarCampoDoRetorno(linha, nome, inicio, v, "não é uma data", banco);
        };
        data(ocorrencia, diaOcorrencia, "DataOcorrencia", 111);
        data(vencimento, diaVencimento, "Vencimento", 147);
        if (temCredito)
            data(credito, diaCredito, "DataCredito", 176);
        // A face value the title has: none of these can go past it.
        const Currency face = valores[vDocumento];
        // With no face value there is nothing to compare against. An amount equal to the face
        // value passes: on a title of 100.00, a discount of 100.00 is accepted and 100.01 is
        // refused.
        if (face > Currency()) {
            for (const int k : {vIOF, vAbatimento, vDesconto}) {
                const CampoDoDetalhe& c = kValoresDoDetalhe[k];
                if (valores[k] > face)
                    recusarCampoDoRetorno(
                        linha, c.nome, c.inicio, posicao(l, c.inicio, c.tamanho),
                        QStringLiteral("passa do valor do título (%1)").arg(formatarReais(face)).toUtf8().constData(), banco);
            }
        }
    }
};

// Whether a line's first character is one of the kinds of detail (Latin-1 characters) the form reads.
bool tipoDeDetalhe(const char* tipos, QChar c)
{
    // The cast matters for characters above 127: where char is signed they would be negative and
    // never equal the QChar's code.
    for (const char* p = tipos; *p; ++p)
        if (c.unicode() == static_cast<unsigned char>(*p))
            return true;
    return false;
}

} // namespace

void lerDetalhesRetorno400(TVORaBancoClass& banco, const LinhasRetorno& ARetorno, const FormaRetorno400& f)
{
    TVORaBoleto& b = banco.Boleto();
    const QString& nomeBanco = banco.Nome;
    b.ListadeBoletos.Clear();
    b.ListadeBoletos.Reservar(ARetorno.size() - 2);
    TextosRetorno textos;
    MemoriaDoRetorno memoria(banco);
    // The first and last lines are the file's header and trailer and are not offered as details.
    for (int i = 1; i < ARetorno.size() - 1; ++i) {
        const LinhaRetorno l = ARetorno.at(i);
        if (l.isEmpty() || !tipoDeDetalhe(f.detalhes, l.at(0)))
            continue;
        // The line number is 1-based for messages, hence i + 1. This must stay ahead of
        // CriarTituloNaLista, since the constructor may throw.
        const LeituraDoDetalhe lido(l, f, i + 1, nomeBanco);
        TVORaTitulo& t = b.CriarTituloNaLista();
        t.SeuNumero = textos.texto(posicao(l, f.posSeuNumero, 25));
        t.NumeroDocumento = textos.texto(posicao(l, 117, 10));
        const int ocorrencia = lerCodigoRetorno(posicao(l, 109, 2), i + 1, "Ocorrencia", 109, nomeBanco);
        t.OcorrenciaOriginal.Tipo = memoria.tipo(ocorrencia);
        if ((ocorrencia >= 5 && ocorrencia <= 8) || ocorrencia == 15 || ocorrencia == 46) {
            const TVORaTipoOcorrencia tipo = t.OcorrenciaOriginal.Tipo;
            // The form chooses between the two places as written, such as "06", and the plain
            // number "6". The latter is remembered under table 3006; descriptions use 2000 plus
            // the kind, so the two sets of keys stay apart.
            t.CodigoLiquidacao = f.liquidacaoDoisCaracteres
                ? textos.texto(posicao(l, 109, 2))
                : memoria.porCodigo(3000 + ocorrencia, QStringView(), [ocorrencia](QStringView) { return QString::number(ocorrencia); });
            t.CodigoLiquidacaoDescricao = memoria.porCodigo(2000 + static_cast<int>(tipo), QStringView(), [&](QStringView) {
                return banco.TipoOcorrenciaToDescricao(tipo);
            });
        }
        if (ocorrencia >= 2 && ocorrencia <= 10) {
            // A blank reason is none; anything else must be a number.
            const LinhaRetorno motivo = posicao(l, f.posMotivo, 2);
            if (!motivo.trimmed().isEmpty()) {
                // The kind was set above, as acrescentarMotivo reads it to find the description.
                const int n = lerCodigoRetorno(motivo, i + 1, "MotivoRejeicao", f.posMotivo, nomeBanco);
                memoria.acrescentarMotivo(t, CampoCurto(motivo), n);
            }
        }
        t.DataOcorrencia = lido.ocorrencia;
        t.setVencimento(lido.vencimento);
        t.setValorDocumento(lido.valores[vDocumento]);
        t.ValorIOF = lido.valores[vIOF];
        t.ValorAbatimento = lido.valores[vAbatimento];
        t.ValorDesconto = lido.valores[vDesconto];
        t.ValorRecebido = lido.valores[vRecebido];
        t.ValorMoraJuros = lido.valores[vMora];
        t.ValorOutrosCreditos = lido.valores[vOutrosCreditos];
        t.setCarteira(QStringView(CampoCurto(posicao(l, 107, 2))));
        t.setNossoNumero(posicao(l, f.posNossoNumero, f.tamNossoNumero), textos);
        t.ValorDespesaCobranca = lido.valores[vDespesaCobranca];
        t.ValorOutrasDespesas = lido.valores[vOutrasDespesas];
        if (lido.temCredito)
            t.DataCredito = lido.credito;
    }
}

void lerCabecalhoRetorno240(TVORaBancoClass& banco, LinhaRetorno h, int tamConvenio)
{
    TVORaBoleto& b = banco.Boleto();
    banco.ConferirBancoRetorno(posicao(h, 1, 3));
    b.DataArquivo = lerData8(posicao(h, 144, 8));
    b.NumeroArquivo = static_cast<int>(paraInteiro(posicao(h, 158, 6)));
    const QString cnpj = soDigitos(posicao(h, 19, 14));
    TVORaCedente& c = b.Cedente;
    // Both sides are reduced to digits, so punctuation in the stored number does not matter. The
    // check is made only when the beneficiary is not being taken from the file, as otherwise the
    // file's number replaces the stored one.
    if (!b.LeCedenteRetorno && cnpj != soDigitos(c.CNPJCPF()))
        throw Erro(QStringLiteral("CNPJ\\CPF do arquivo inválido"));
    if (b.LeCedenteRetorno) {
        QString convenio = posicao(h, 33, tamConvenio).toString();
        // Leading zeros go before the blanks are trimmed: "000123  " becomes "123", and an
        // agreement of zeros alone becomes empty.
        qsizetype z = 0;
        while (z < convenio.size() && convenio.at(z) == u'0')
            ++z;
        c.Nome = posicao(h, 73, 30).trimmed().toString();
        c.setCNPJCPF(cnpj);
        c.Convenio = convenio.mid(z).trimmed();
        c.setAgencia(posicao(h, 53, 5).trimmed().toString());
        c.AgenciaDigito = posicao(h, 58, 1).trimmed().toString();
        c.setConta(posicao(h, 59, 12).trimmed().toString());
        c.ContaDigito = posicao(h, 71, 1).trimmed().toString();
    }
    // Set whether or not the beneficiary is read from the file; anything but "1" counts as a
    // company.
    c.TipoInscricao = posicao(h, 18, 1) == u"1" ? pFisica : pJuridica;
}

void lerSegmentosTU(TVORaBancoClass& banco, const LinhasRetorno& ARetorno, const FormaRetorno240& f)
{
    TVORaBoleto& b = banco.Boleto();
    // Eight zeros are a date not given and become a null QDate without going through lerData8.
    const auto data = [](LinhaRetorno l, int p) -> QDate {
        const LinhaRetorno v = posicao(l, p, 8);
        return v == u"00000000" ? QDate() : lerData8(v);
    };
    // The titles' texts go into the file's shared texts, and kinds and reasons are asked of the
    // bank's tables once per code.
    TextosRetorno textos;
    MemoriaDoRetorno memoria(banco);
    const auto segmentoT = [&](TVORaTitulo* t, LinhaRetorno l, int i) {
        t->SeuNumero = textos.texto(posicao(l, 106, 25));
        t->NumeroDocumento = textos.texto(posicao(l, 59, 15));
        t->setCarteira(QStringView(CampoCurto(posicao(l, 58, 1))));
        // With zeros the setter is not called at all, so the title keeps the due date it was
        // created with.
        if (posicao(l, 74, 8) != u"00000000")
            t->setVencimento(data(l, 74));
        t->setValorDocumento(lerValorFixo<15>(l, 82));
        t->setNossoNumero(posicao(l, f.posNossoNumero, f.tamNossoNumero), textos);
        t->ValorDespesaCobranca = lerValorFixo<15>(l, 199);
        // Must come before the reasons below, whose descriptions depend on this kind.
        t->OcorrenciaOriginal.Tipo = memoria.tipo(lerCodigoRetorno(posicao(l, 16, 2), i + 1, "Ocorrencia", 16, banco.Nome));
        if (!motivosEmBranco(l, 214, 5))
            for (int p = 214; p <= 222; p += 2) {
                const LinhaRetorno codigo = posicao(l, p, 2);
                // A blank pair among filled ones is skipped, not taken as the end: with 214 and
                // 218 filled and 216 blank, both reasons are added.
                if (codigo.emBranco())
                    continue;
                const int n = lerCodigoRetorno(codigo, i + 1, "MotivoRejeicao", p, banco.Nome);
                memoria.acrescentarMotivo(*t, QStringView(CampoCurto(codigo)), n);
            }
    };
    // Receives the lines after a T together with that T's title; segments other than U are
    // ignored. A U has no link of its own to a title, so the order of lines in the file decides
    // which one it completes.
    const auto outro = [&](TVORaTitulo* t, LinhaRetorno l, char segmento, int) {
        if (segmento == 'U') {
            t->ValorMoraJuros = lerValorFixo<15>(l, 18);
            t->ValorDesconto = lerValorFixo<15>(l, 33);
            t->ValorAbatimento = lerValorFixo<15>(l, 48);
            t->ValorIOF = lerValorFixo<15>(l, 63);
            // Without a separate credited amount, the paid one at 78 is taken as received, and
            // ValorPago is not set.
            if (f.pagoECreditado) {
                t->ValorPago = lerValorFixo<15>(l, 78);
                t->ValorRecebido = lerValorFixo<15>(l, 93);
            } else {
                t->ValorRecebido = lerValorFixo<15>(l, 78);
            }
            // The form also decides what column 108 means: other expenses, with other credits
            // following at 123, or the other credits themselves.
            if (f.outrasDespesas) {
                t->ValorOutrasDespesas = lerValorFixo<15>(l, 108);
                t->ValorOutrosCreditos = lerValorFixo<15>(l, 123);
            } else {
                t->ValorOutrosCreditos = lerValorFixo<15>(l, 108);
            }
            t->DataOcorrencia = data(l, 138);
            t->DataCredito = data(l, 146);
        }
    };
    // `true` keeps the walk to detail records, so a "T" in column 14 of a batch header or trailer
    // does not start a title.
    lerTitulos240(b, ARetorno, true, segmentoT, outro);
}

void recusarSemCodigo(const QString& nomeBanco, const char* campo, const char* valor)
{
    throw Erro(QStringLiteral("%1: o layout do banco não tem código para %2 \"%3\"; a remessa não foi gerada.")
                   .arg(nomeBanco, QString::fromUtf8(campo), QString::fromUtf8(valor)));
}

void recusarNaoImplementado(const char* oQue, const QString& nomeBanco, int numeroBanco)
{
    // The number is padded to three places, so bank 1 is shown as 001.
    throw Erro(QStringLiteral("%1 não implementado para o banco %2 (%3).")
                   .arg(QLatin1StringView(oQue), nomeBanco)
                   .arg(numeroBanco, 3, 10, QLatin1Char('0')));
}

} // namespace quorel::bancos
