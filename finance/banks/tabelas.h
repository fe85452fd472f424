#pragma once
// What the bank layouts share beyond the record tables: occurrence and reason tables as data
// with their lookups, the CEP field, the strict reading of return codes and the refusal of a
// format a bank does not write. A layout keeps its own rows; these routines read them.
#include "finance/banks/retorno.h"
#include "finance/banks/tipos.h"
#include "finance/banks/util.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <initializer_list>
#include <span>
#include <vector>

namespace quorel::bancos {

class TVORaBancoClass;

// A reason text by its code, for the kinds a group of reasons names.
struct TextoMotivo {
    int codigo;
    const char* texto;
};

// One occurrence of a return: the bank's code, the kind it means and the text shown. A row
// without text is read only: the code reads as the kind, but the kind goes back to another row.
// A row whose text is kTextoDoCodigo is shown as its code is worded in the table's texts, which
// several banks share (textosOcorrenciasModeloBB).
struct OcorrenciaBanco {
    int codigo;
    TVORaTipoOcorrencia tipo;
    const char* texto;
};
inline constexpr char kTextoDoCodigo[] = "";

// A rejection (or settlement) reason under an occurrence kind.
struct MotivoBanco {
    TVORaTipoOcorrencia tipo;
    int codigo;
    const char* texto;
};

// A bank's return occurrences: one list per layout and one for both. Each lookup reads the
// current layout's list first, then the common one.
struct TabelaOcorrencias {
    std::span<const OcorrenciaBanco> lista240;
    std::span<const OcorrenciaBanco> lista400;
    std::span<const OcorrenciaBanco> comum;
    // The texts by code of the rows worded kTextoDoCodigo, read in a CNAB 240 and a CNAB 400 file.
    std::span<const TextoMotivo> textos240 = {};
    std::span<const TextoMotivo> textos400 = {};

    std::span<const OcorrenciaBanco> doLayout(TVORaLayoutRemessa layout) const
    {
        return layout == c240 ? lista240 : lista400;
    }

    // `desconhecido` (toRetornoOutrasOcorrencias unless told) for a code no list holds.
    TVORaTipoOcorrencia tipo(TVORaLayoutRemessa layout, int codigo,
                             TVORaTipoOcorrencia desconhecido = toRetornoOutrasOcorrencias) const;
    // Two digits; empty for a kind the bank does not report, which is never passed off as
    // "02" (entry confirmed): that would settle a title on an occurrence nobody knows.
    QString codigo(TVORaLayoutRemessa layout, TVORaTipoOcorrencia tipo) const;
    // "Ocorrência não identificada" for a kind without a code.
    QString descricao(TVORaLayoutRemessa layout, TVORaTipoOcorrencia tipo) const;
};

// The code of a remittance instruction, "01" (register) for a kind the list does not hold.
QString codigoRemessa(std::span<const CodigoRemessa> lista, TVORaTipoOcorrencia tipo);
// The kind of a remittance code, toRemessaRegistrar for a code the list does not hold.
TVORaTipoOcorrencia tipoRemessa(std::span<const CodigoRemessa> lista, int codigo);

// The nine instruction codes several banks write in their CNAB 400 detail (and read back):
// write-off 02, rebate 04 and 05, due date 06, control number 08, protest 09, cancellations 18
// and 19, other occurrences 31.
std::span<const CodigoRemessa> codigosRemessaComuns();

// The text of a reason under its kind, looked up in the lists in order; a reason no list
// holds is its code in two digits (a longer one keeps its first two) and " - Outros Motivos", and
// so is one whose first row has no text (a bank's departure from a later, shared list: a code the
// shared list words and the bank does not).
QString motivoRejeicao(std::initializer_list<std::span<const MotivoBanco>> listas, TVORaTipoOcorrencia tipo,
                       int codigo);
// The rejection reasons HSBC and Banco do Nordeste read from their returns, and Bradesco with
// one row of its own.
std::span<const MotivoBanco> motivosRejeicaoComuns();

// The text of `codigo` in a list that follows one several banks share: the bank's own rows (its
// departures) are read first, a row without text being a code the shared list words and the bank
// does not, then the shared list; null when neither holds the code.
const char* textoComDesvios(std::span<const TextoMotivo> desvios, std::span<const TextoMotivo> comum, int codigo);

// The reasons a bank gives under some occurrence kinds, in one layout or both. `semTexto` is what
// a code the list does not hold reads as (null: nothing of this group's own). With `comum`, the
// group's list is that shared list with `textos` as the bank's departures (textoComDesvios).
struct MotivosPorTipo {
    bool em240;
    bool em400;
    std::initializer_list<TVORaTipoOcorrencia> tipos;
    std::span<const TextoMotivo> textos;
    const char* semTexto;
    std::span<const TextoMotivo> comum = {};
};

// The text of a reason under its kind in a layout: of the groups naming the kind, the last that
// holds the code gives it (so a later group words a code again); when none holds it, the first
// group's `semTexto`; empty when no group names the kind.
QString textoMotivo(std::span<const MotivosPorTipo> grupos, TVORaLayoutRemessa layout, TVORaTipoOcorrencia tipo,
                    int codigo);

// The CNAB 400 instruction codes CrediSIS writes in its files modelled on Banco do Brasil's (10
// stands for both cancellations of a protest; read back, it is the first). Banco Cecred writes and
// reads back the same but 40 (change of modality), the list's last.
std::span<const CodigoRemessa> codigosRemessa400ModeloBB(bool comModalidade);

// Reason lists that the files modelled on Banco do Brasil's word alike (Banco da Amazônia, CrediSIS,
// Banco Cecred): charges 01 to 20, CNAB 400 settlements, entry confirmations, write-offs (15
// "Protestado"), refused commands of CNAB 400 and the change of kind of collection.
std::span<const TextoMotivo> motivosTarifasCobranca();
std::span<const TextoMotivo> motivosLiquidacao400();
std::span<const TextoMotivo> motivosConfirmacaoEntrada();
std::span<const TextoMotivo> motivosBaixa();
// The one write-off reason a CNAB 240 file words otherwise: 15 "Título Excluído".
std::span<const TextoMotivo> motivosBaixa240();
// The settlement and write-off reasons of the CNAB 240 standard: 01 "Por Saldo" to 15, 30 to 37
// (Banco Cecred, BTG Pactual).
std::span<const TextoMotivo> motivosLiquidacao240();
// The refusal reasons of the CNAB 240 standard, 01 to 95, in its older wording ("Cedente", "Sacado",
// "Bloqueto"); a bank with the newer words lists those codes again in a later group.
std::span<const TextoMotivo> motivosRejeicao240();
std::span<const TextoMotivo> motivosComandoRecusado400();
std::span<const TextoMotivo> motivosTransferenciaCobranca();
// The CNAB 240 refusal reasons as CrediSIS and Santander word them, unaccented and without the code
// in front (tabelas_comuns.cpp); each bank departs from them in the codes it words otherwise.
std::span<const TextoMotivo> motivosRecusa240Simples();
// The occurrence texts by code of Banco do Brasil's files in each layout (tabelas_comuns.cpp), which
// Banco da Amazônia and SICOOB through Banco do Brasil word alike.
std::span<const TextoMotivo> textosOcorrenciasModeloBB(TVORaLayoutRemessa layout);
// Santander's remittance instructions in each layout (tabelas_comuns.cpp), which Safra writes in its
// CNAB 240 files and ABC Brasil in the correspondent's CNAB 400 frame.
std::span<const CodigoRemessa> codigosRemessaSantander(TVORaLayoutRemessa layout);

class TVORaTitulo;

// What a return reader asks of the bank's tables for thousands of titles, answered once per file:
// the kind of each occurrence code, and the reasons a title is given. A reason's code and text are
// kept for the whole run (a title's copy of them costs nothing), and the lists of one reason most
// titles of a file share are made once and shared by them, where each title would otherwise make
// two lists and two texts of its own. What a title gets reads exactly as if it had made its own.
class MemoriaDoRetorno {
public:
    explicit MemoriaDoRetorno(TVORaBancoClass& banco)
        : m_banco(banco)
    {
    }
    MemoriaDoRetorno(const MemoriaDoRetorno&) = delete;
    MemoriaDoRetorno& operator=(const MemoriaDoRetorno&) = delete;

    // CodOcorrenciaToTipo of the bank, asked once per code.
    TVORaTipoOcorrencia tipo(int codigo);
    // CodMotivoRejeicaoToDescricao of the bank, asked once per kind and reason.
    QString descricaoMotivo(TVORaTipoOcorrencia tipo, int codigo);
    // Appends the reason `codigo` (its text as the file gives it: "00", "A4") with its description
    // under the title's kind; a title's first reason takes the lists shared by every title with it.
    void acrescentarMotivo(TVORaTitulo& t, QStringView codigo, int numero);
    // The same with the description given (a bank whose reasons are read by their text), which
    // must be the one the title's kind and the code always give.
    void acrescentarMotivo(TVORaTitulo& t, QStringView codigo, const QString& descricao);
    // A reason's number in two digits ("00" to "99"), kept for the run.
    static QString doisDigitos(int n);
    // The text `texto(codigo)` gives for a short code of the file (a settlement channel, a kind of
    // document), asked once per code and kept for the run; `tabela` tells the reader's tables apart.
    template <typename Texto>
    QString porCodigo(int tabela, QStringView codigo, Texto&& texto)
    {
        for (const TextoDoCodigo& x : m_textos)
            if (x.tabela == tabela && mesmoTexto(x.codigo, codigo))
                return x.texto;
        m_textos.push_back({tabela, codigo.toString(), textoPermanente(texto(codigo))});
        return m_textos.back().texto;
    }

private:
    struct Descricao {
        TVORaTipoOcorrencia tipo;
        int codigo;
        QString texto;
    };
    struct Listas {
        TVORaTipoOcorrencia tipo;
        QString codigo;
        QStringList codigos, descricoes;
    };
    struct TextoDoCodigo {
        int tabela;
        QString codigo, texto;
    };
    TVORaBancoClass& m_banco;
    std::vector<TextoDoCodigo> m_textos;
    std::array<TVORaTipoOcorrencia, 100> m_tipos {};
    std::array<bool, 100> m_tipoSabido {};
    std::vector<Descricao> m_descricoes;
    std::vector<Listas> m_listas;
};

// The amounts of a CNAB 400 return detail at their usual columns (charges 176, other expenses
// 189, IOF 215, rebate 228, discount 241, received 254, interest 267).
void lerValoresRetorno400(LinhaRetorno linha, TVORaTitulo& t);

// The kind-of-document code of the CNAB 240 table most banks share ("CH" 1, "DM" 2 ... "DD" 24,
// "CPR" 25), compared as given; 0 for a kind the table does not hold. Each bank writes its own code
// for those (99 mostly) and may stop the table short.
int especieCnab240(const QString& especie);

class TListadeBoletos;
// The position of a title in the list, for layouts that number their records by it. The engine
// writes the titles in list order, so the one after the last found is tried first: a remittance
// of thousands of titles is not searched from the start for each.
int posicaoNaLista(const TListadeBoletos& lista, const TVORaTitulo& t, int& ultima);

// A CEP as its digits zero-filled to 8 ("01310-100" gives 01310100, "12345" 00012345): the
// record fields take these, never the text as typed.
QString cep8(const QString& cep);
// The same on the stack, for the records written once a title.
TextoCurto cep8Curto(const QString& cep);

// A code field of a return line read as a number; blank is 0 (no code). Anything else that is
// not a number stops the reading with a message naming the line, the field and its positions.
int lerCodigoRetorno(QStringView valor, int linha, const char* campo, int inicio, const QString& banco);
int lerCodigoRetornoDosBytes(LinhaRetorno valor, int linha, const char* campo, int inicio, const QString& banco);
// Two digits or two blanks, as nearly every code is, read in the reader itself.
inline int lerCodigoRetorno(LinhaRetorno valor, int linha, const char* campo, int inicio, const QString& banco)
{
    if (valor.size() == 2) {
        const unsigned a = valor.byte(0) - unsigned('0'), b = valor.byte(1) - unsigned('0');
        if (a <= 9 && b <= 9)
            return static_cast<int>(10 * a + b);
        if (valor.byte(0) == ' ' && valor.byte(1) == ' ')
            return 0;
    }
    return lerCodigoRetornoDosBytes(valor, linha, campo, inicio, banco);
}

// The payer's kind in a CNAB 400 detail: "01" person, "02" company, "00" any other.
QString tipoPessoa400(TVORaPessoa p);
// The variation of wallets 11 and 17 in a CNAB 400 detail of the files modelled on Banco do Brasil's:
// "02VIN" linked, "04DSC" discounted, "08VDR" vendor; five blanks for any other title or wallet. As
// bytes: a detail writes it on every title.
const char* variacaoCarteira400(qint64 carteira, TVORaCaracTitulo caracteristica);

// The issue code of a CNAB 240 slip by who prints it: "22" the payee, "11" the bank, "41" the bank
// reprints, "52" the bank does not. A slip pre-printed by the bank has no code: the file stops
// naming the value and the title (the field would otherwise come out two characters short).
QString codigoEmissao240(const QString& nomeBanco, TVORaResponEmissao emissao, const TVORaTitulo& t);

class TVORaBanco;
// Puts back the our-number width a return reading widened for the bank's longer numbers, however
// the reading ends: a title or bar code made after a return gets the payee's width again.
class LarguraNossoNumero {
public:
    LarguraNossoNumero(TVORaBanco* banco, int largura);
    ~LarguraNossoNumero();
    LarguraNossoNumero(const LarguraNossoNumero&) = delete;
    LarguraNossoNumero& operator=(const LarguraNossoNumero&) = delete;

private:
    TVORaBanco* m_banco;
    int m_anterior;
};

// The CNAB 400 return modelled on Banco do Brasil's that Banco da Amazônia and CrediSIS read in two
// forms chosen by the payee's agreement (up to six characters, or seven and more): where each
// form keeps the payee code, the details, the our number and the reason.
struct FormaRetorno400 {
    int largura; // our-number width while reading
    int posCodigo; // payee code and agreement in the header
    int tamCodigo;
    const char* detalhes; // first characters of the detail lines
    int posSeuNumero;
    int posNossoNumero;
    int tamNossoNumero;
    int posMotivo;
    bool liquidacaoDoisCaracteres; // the settlement code as read ("05"), else as a number ("5")
    int posRecebido = 254;
    // A detail whose values the title cannot hold stops the reading naming its line and field,
    // never booked: no occurrence code, an amount or a date that is not one, an IOF, rebate or
    // discount above the title's face value.
    bool recusarValoresImpossiveis = false;
};
// Reads such a return into the bank's title list. Codes that are not numbers stop the reading
// naming the line and the field; a blank reason is none.
void lerRetorno400PorForma(TVORaBancoClass& banco, const LinhasRetorno& linhas, const FormaRetorno400& forma);
// The details alone, between the header and the trailer, into a cleared title list: the part
// Banco Cecred reads the same way after a header of its own.
void lerDetalhesRetorno400(TVORaBancoClass& banco, const LinhasRetorno& linhas, const FormaRetorno400& forma);

// The header of a CNAB 240 return as Banco da Amazônia and CrediSIS write it: another bank's file is
// refused; file date and number; unless the payee is taken from the file its CNPJ/CPF must be the
// payee's ("CNPJ\CPF do arquivo inválido"), and with it name, CNPJ/CPF, agreement (the
// `tamConvenio` characters at 33, leading zeros out), agency, account and their digits come from
// the header; the payee's kind of person always does.
void lerCabecalhoRetorno240(TVORaBancoClass& banco, LinhaRetorno cabecalho, int tamConvenio);

// Where a CNAB 240 return's segment T keeps the our number, whether its segment U carries other
// expenses at 108 and other credits at 123 (else other credits at 108), and whether it gives the
// amount paid (078) and the amount credited (093) apart (else 078 is the amount credited).
struct FormaRetorno240 {
    int posNossoNumero;
    int tamNossoNumero;
    bool outrasDespesas;
    bool pagoECreditado = false;
};
// Reads the segments T and U of a CNAB 240 return into a cleared title list: a T starts a title, a
// U completes the last one; other segments, and a U before any T, are skipped. Codes that are not
// numbers stop the reading naming the line and the field; blank reasons are none.
void lerSegmentosTU(TVORaBancoClass& banco, const LinhasRetorno& linhas, const FormaRetorno240& forma);

// The refusal of a value a layout has no code for (a payee neither person nor company, a slip
// issuer the bank does not name): a record never comes out short or with a guessed code.
[[noreturn]] void recusarSemCodigo(const QString& nomeBanco, const char* campo, const char* valor);

// The refusal of what a bank neither writes nor reads ("CNAB 240", "Retorno CNAB 400"...).
[[noreturn]] void recusarNaoImplementado(const char* oQue, const QString& nomeBanco, int numeroBanco);

} // namespace quorel::bancos
