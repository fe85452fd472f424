/*
 * Validates Brazilian document numbers, postal codes, bar codes, plates and e-mails by shape, by
 * check digit or by range tables. Validar cleans the raw text into fsDocto and runs the one rule
 * chosen by fsTipoDocto; a rule reports failure by filling fsMsgErro, and an empty message means
 * success. Several rules share the calculator fsModulo, so they must set its weights and formula
 * before each use. The free functions run a short-lived validator and return its message, empty
 * when the document is good; those for CPF, CNPJ and GTIN first try a shortcut that avoids
 * building it.
 */
#include "fiscal/core/xml/validador.h"

#include "base/errors.h"
#include "fiscal/core/xml/validadorutil.h"

#include <algorithm>

namespace quorel::fiscal {

using namespace detail;

namespace {

// The commas at both ends are needed as well: ufValida looks for the code with a comma on either
// side, so the first and last entries match like the others.
const QString& listaUFs()
{
    static const QString ufs = QStringLiteral(
        ",AC,AL,AP,AM,BA,CE,DF,ES,GO,MA,MT,MS,MG,PA,PB,PR,PE,PI,RJ,RN,RS,RO,RR,SC,SP,SE,TO,EX,");
    return ufs;
}

// GS1 check digit: the data digits, right-aligned in 13 positions, weigh 3
// and 1 alternately so that the rightmost data digit always weighs 3.
// Past 13 data digits only the first 13 count. The left padding is zeros, which add nothing.
int calcularDVGTIN(QStringView dados)
{
    const qsizetype n = std::min<qsizetype>(dados.size(), 13);
    // The offset fixes which weight the first digit gets. Twelve data digits give offset 1, so the
    // first weighs 1; seven give offset 6, so the first weighs 3.
    const qsizetype deslocamento = 13 - n;
    int soma = 0;
    for (qsizetype k = 0; k < n; ++k)
        soma += valorDigito(dados[k]) * (((deslocamento + k) % 2 == 0) ? 3 : 1);
    // The outer remainder turns 10 into 0 when the sum is a multiple of ten. For 123456789012 the
    // sum is 92, so the digit is 8.
    return (10 - soma % 10) % 10;
}

// An empty text is not a repeated digit; testing that first also keeps at(0) within range.
bool digitoRepetido(const QString& s)
{
    return !s.isEmpty() && s == QString(s.size(), s.at(0));
}

// Modulo-11 check digit of the digits, weighed 2, 3, ... pesoMaximo from the right and 2 again after
// pesoMaximo; remainders 0 and 1 give 0 (the rule of CNPJ and CPF).
int dvModulo11(QStringView digitos, int pesoMaximo)
{
    // For 123456789 with top weight 11 the sum is 210, remainder 1, digit 0. Running again over
    // 1234567890 gives 255, remainder 2, digit 9, so 12345678909 is a well-formed CPF.
    int soma = 0;
    int peso = 2;
    for (qsizetype i = digitos.size() - 1; i >= 0; --i) {
        soma += (digitos[i].unicode() - u'0') * peso;
        // With a top weight of 9, twelve digits are weighed 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2
        // from left to right. With 11, the nine or ten digits of a CPF never reach the restart.
        if (++peso > pesoMaximo) peso = 2;
    }
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

// 'tamanho' digits and nothing else, not one digit repeated throughout, both check digits right: a
// number the validator accepts. Every document checks its parties' numbers, nearly always good ones,
// and the validator's copies and messages are needed only when one is not.
bool numeroComDigitosCertos(const QString& doc, qsizetype tamanho, int pesoMaximo)
{
    // The size test comes first so that front() and the views below have digits to read. False is
    // no verdict: the callers then run the full validator, which also cleans the text, so a number
    // typed with punctuation takes that path.
    if (doc.size() != tamanho || !std::all_of(doc.cbegin(), doc.cend(), [](QChar c) { return ehDigito(c); })
        || std::all_of(doc.cbegin(), doc.cend(), [&doc](QChar c) { return c == doc.front(); }))
        return false;
    const QStringView v(doc);
    // The second sum runs over the document's own first check digit, which the left side of the &&
    // has just proved right.
    return dvModulo11(v.first(tamanho - 2), pesoMaximo) == v[tamanho - 2].unicode() - u'0'
        && dvModulo11(v.first(tamanho - 1), pesoMaximo) == v[tamanho - 1].unicode() - u'0';
}

} // namespace

// De and Ate are inclusive bounds of the three-digit prefix, and a prefix in a gap, such as 140 to
// 199, belongs to no row. The rows are not in strict order (490 stands before 460), so a lookup
// has to scan rather than bisect. Keep the array size equal to the number of rows: a spare slot
// would be filled with default values and act as one more row.
const std::array<TVORaPrefixoGTIN, 127> ARRAY_PREFIX_GTIN = {{
    {0, 19, false, "GS1 Estados Unidos"},
    {20, 29, true, "Circulação restrita dentro da região"},
    {30, 39, false, "GS1 Estados Unidos"},
    {40, 49, true, "Circulação restrita dentro da empresa"},
    {50, 59, true, "Cupons"},
    {60, 139, false, "GS1 Estados Unidos"},
    {200, 299, true, "Circulação restrita dentro da região"},
    {300, 379, false, "GS1 França"},
    {380, 380, false, "GS1 Bulgária"},
    {383, 383, false, "GS1 Eslovênia"},
    {385, 385, false, "GS1 Croácia"},
    {387, 387, false, "GS1 Bósnia e Herzegovina"},
    {389, 389, false, "GS1 Montenegro"},
    {400, 440, false, "GS1 Alemanha"},
    {450, 459, false, "GS1 Japão"},
    {490, 499, false, "GS1 Japão"},
    {460, 469, false, "GS1 Rússia"},
    {470, 470, false, "GS1 Quirguistão"},
    {471, 471, false, "GS1 Taiwan"},
    {474, 474, false, "GS1 Estônia"},
    {475, 475, false, "GS1 Letônia"},
    {476, 476, false, "GS1 Azerbaijão"},
    {477, 477, false, "GS1 Lituânia"},
    {478, 478, false, "GS1 Uzbequistão"},
    {479, 479, false, "GS1 Sri Lanka"},
    {480, 480, false, "GS1 Filipinas"},
    {481, 481, false, "GS1 Bielorrússia"},
    {482, 482, false, "GS1 Ucrânia"},
    {483, 483, false, "GS1 Turcomenistão"},
    {484, 484, false, "GS1 Moldávia"},
    {485, 485, false, "GS1 Armênia"},
    {486, 486, false, "GS1 Geórgia"},
    {487, 487, false, "GS1 Cazaquistão"},
    {488, 488, false, "GS1 Tajiquistão"},
    {489, 489, false, "GS1 Hong Kong"},
    {500, 509, false, "GS1 Reino Unido"},
    {520, 521, false, "GS1 Grécia"},
    {528, 528, false, "GS1 Líbano"},
    {529, 529, false, "GS1 Chipre"},
    {530, 530, false, "GS1 Albânia"},
    {531, 531, false, "GS1 Macedônia do Norte"},
    {535, 535, false, "GS1 Malta"},
    {539, 539, false, "GS1 Irlanda"},
    {540, 549, false, "GS1 Bélgica e Luxemburgo"},
    {560, 560, false, "GS1 Portugal"},
    {569, 569, false, "GS1 Islândia"},
    {570, 579, false, "GS1 Dinamarca"},
    {590, 590, false, "GS1 Polônia"},
    {594, 594, false, "GS1 Romênia"},
    {599, 599, false, "GS1 Hungria"},
    {600, 601, false, "GS1 África do Sul"},
    {603, 603, false, "GS1 Gana"},
    {604, 604, false, "GS1 Senegal"},
    {608, 608, false, "GS1 Bahrein"},
    {609, 609, false, "GS1 Maurício"},
    {611, 611, false, "GS1 Marrocos"},
    {613, 613, false, "GS1 Argélia"},
    {615, 615, false, "GS1 Nigéria"},
    {616, 616, false, "GS1 Quênia"},
    {618, 618, false, "GS1 Costa do Marfim"},
    {619, 619, false, "GS1 Tunísia"},
    {620, 620, false, "GS1 Tanzânia"},
    {621, 621, false, "GS1 Síria"},
    {622, 622, false, "GS1 Egito"},
    {623, 623, false, "GS1 Brunei"},
    {624, 624, false, "GS1 Líbia"},
    {625, 625, false, "GS1 Jordânia"},
    {626, 626, false, "GS1 Irã"},
    {627, 627, false, "GS1 Kuwait"},
    {628, 628, false, "GS1 Arábia Saudita"},
    {629, 629, false, "GS1 Emirados Árabes Unidos"},
    {640, 649, false, "GS1 Finlândia"},
    {690, 699, false, "GS1 China"},
    {700, 709, false, "GS1 Noruega"},
    {729, 729, false, "GS1 Israel"},
    {730, 739, false, "GS1 Suécia"},
    {740, 740, false, "GS1 Guatemala"},
    {741, 741, false, "GS1 El Salvador"},
    {742, 742, false, "GS1 Honduras"},
    {743, 743, false, "GS1 Nicarágua"},
    {744, 744, false, "GS1 Costa Rica"},
    {745, 745, false, "GS1 Panamá"},
    {746, 746, false, "GS1 República Dominicana"},
    {750, 750, false, "GS1 México"},
    {754, 755, false, "GS1 Canadá"},
    {759, 759, false, "GS1 Venezuela"},
    {760, 769, false, "GS1 Suíça"},
    {770, 771, false, "GS1 Colômbia"},
    {773, 773, false, "GS1 Uruguai"},
    {775, 775, false, "GS1 Peru"},
    {777, 777, false, "GS1 Bolívia"},
    {778, 779, false, "GS1 Argentina"},
    {780, 780, false, "GS1 Chile"},
    {784, 784, false, "GS1 Paraguai"},
    {786, 786, false, "GS1 Equador"},
    {789, 790, false, "GS1 Brasil"},
    {800, 839, false, "GS1 Itália"},
    {840, 849, false, "GS1 Espanha"},
    {850, 850, false, "GS1 Cuba"},
    {858, 858, false, "GS1 Eslováquia"},
    {859, 859, false, "GS1 República Tcheca"},
    {860, 860, false, "GS1 Sérvia"},
    {865, 865, false, "GS1 Mongólia"},
    {867, 867, false, "GS1 Coreia do Norte"},
    {868, 869, false, "GS1 Turquia"},
    {870, 879, false, "GS1 Países Baixos"},
    {880, 880, false, "GS1 Coreia do Sul"},
    {884, 884, false, "GS1 Camboja"},
    {885, 885, false, "GS1 Tailândia"},
    {888, 888, false, "GS1 Singapura"},
    {890, 890, false, "GS1 Índia"},
    {893, 893, false, "GS1 Vietnã"},
    {896, 896, false, "GS1 Paquistão"},
    {899, 899, false, "GS1 Indonésia"},
    {900, 919, false, "GS1 Áustria"},
    {930, 939, false, "GS1 Austrália"},
    {940, 949, false, "GS1 Nova Zelândia"},
    {950, 950, true, "GS1 Global Office"},
    {951, 951, true, "GS1 Global Office (EPC)"},
    {955, 955, false, "GS1 Malásia"},
    {958, 958, false, "GS1 Macau"},
    {960, 969, true, "GS1 Global Office (GTIN-8)"},
    {977, 977, true, "Publicações seriadas (ISSN)"},
    {978, 979, true, "Bookland (ISBN)"},
    {980, 980, true, "Recibos de devolução"},
    {981, 984, true, "Cupons em moeda comum"},
    {990, 999, true, "Cupons"},
}};

// Gives the label that Validar puts in front of its message for an empty document. A value outside
// the enumeration falls out of the switch and yields an empty label.
QString NomeTipoDocto(TVORaValTipoDocto tipo)
{
    switch (tipo) {
    case docCPF: return QStringLiteral("CPF");
    case docCNPJ: return QStringLiteral("CNPJ");
    case docUF: return QStringLiteral("UF");
    case docInscEst: return QStringLiteral("Inscrição Estadual");
    case docNumCheque: return QStringLiteral("Número de Cheque");
    case docPIS: return QStringLiteral("PIS");
    case docCEP: return QStringLiteral("CEP");
    case docCartaoCredito: return QStringLiteral("Número de Cartão");
    case docSuframa: return QStringLiteral("SUFRAMA");
    case docGTIN: return QStringLiteral("GTIN");
    case docRenavam: return QStringLiteral("Renavam");
    case docEmail: return QStringLiteral("E-Mail");
    case docCNH: return QStringLiteral("Carteira Nacional de Habilitação");
    case docPrefixoGTIN: return QStringLiteral("Prefixo do Código GTIN");
    case docCAEPF: return QStringLiteral("CAEPF");
    case docPlacaMercosul: return QStringLiteral("Placa");
    case docCNS: return QStringLiteral("Número Cartão Nacional do SUS");
    }
    return QString();
}

TVORaValidador::TVORaValidador(QObject* AOwner)
    : QObject(AOwner)
{
}

TVORaValidador::~TVORaValidador() = default;

void TVORaValidador::setDocumento(const QString& v)
{
    // Setting the same text again keeps the message and digit of the last validation.
    if (v == fsDocumento)
        return;
    fsDocumento = v;
    // Until Validar runs, the new document carries this message, so it cannot be taken for an
    // approved one.
    fsMsgErro = QStringLiteral("Função Validar não foi chamada");
    fsDigitoCalculado.clear();
    // Cleaning depends on the type and ignored characters in force now. Validar cleans again, so a
    // later change to them still counts there.
    fsDocto = LimpaDocto(fsDocumento);
}

QString TVORaValidador::LimpaDocto(const QString& s) const
{
    // An e-mail is trimmed and nothing more, since dropping ignored characters or changing case
    // would alter the address itself.
    if (fsTipoDocto == docEmail)
        return aparar(s);
    QString r;
    r.reserve(s.size());
    for (QChar c : s) {
        if (fsIgnorarChar.contains(c))
            continue;
        r.append(c);
    }
    return aparar(maiusculasAscii(r));
}

void TVORaValidador::ajustarTamanho(qsizetype n)
{
    // With the option off the text keeps its length, and a number that lost its leading zeros
    // fails the size test the callers make next.
    if (fsAjustarTamanho)
        fsDocto = ajustarZeros(fsDocto, n);
}

// fsDigitoCalculado must be filled before this is called. The suffixes that begin with two dots
// join the full stop of the message into an ellipsis, as in "CPF inválido... Dígito calculado:
// 09".
void TVORaValidador::comSufixo(const QString& msg, const QString& sufixo)
{
    fsMsgErro = msg;
    if (fsExibeDigitoCorreto)
        fsMsgErro += sufixo + fsDigitoCalculado;
}

// A state code is one of the 27 states or "EX" for abroad. The code must not
// hold the list's own separator: "AC,AL" is no state.
bool TVORaValidador::ufValida(const QString& uf)
{
    // Commas around the code make the match a whole entry: "P" is sought as ",P," and not found,
    // although "PA" is listed. The message is written here, so callers have nothing to add on
    // false.
    if (uf.isEmpty() || uf.contains(u',') || !listaUFs().contains(u',' + uf + u',')) {
        fsMsgErro = QStringLiteral("UF inválido: ") + uf;
        return false;
    }
    return true;
}

bool TVORaValidador::Validar()
{
    // The rules signal failure through this text alone, so whatever setDocumento or an earlier run
    // left in it has to go first.
    fsMsgErro.clear();
    fsDocto = LimpaDocto(fsDocumento);
    fsDigitoCalculado.clear();

    // Emptiness is judged after cleaning, so a text made up of ignored characters counts as empty.
    // When empty is allowed, neither the handler nor the exception comes into play.
    if (fsDocto.isEmpty()) {
        if (fsPermiteVazio)
            return true;
        fsMsgErro = NomeTipoDocto(fsTipoDocto) + QStringLiteral(" não pode ser vazio.");
    }

    // An empty document already has its message and skips the rules. They can therefore count on
    // at least one character, which the cheque and card rules need when they split off the last
    // digit.
    if (fsMsgErro.isEmpty()) {
        switch (fsTipoDocto) {
        case docCPF: ValidarCPF(); break;
        case docCNPJ: ValidarCNPJ(); break;
        case docUF: ValidarUF(); break;
        case docInscEst: ValidarIE(); break;
        case docNumCheque: ValidarCheque(); break;
        case docPIS: ValidarPIS(); break;
        case docCEP: ValidarCEP(); break;
        case docCartaoCredito: ValidarCartaoCredito(); break;
        case docSuframa: ValidarSuframa(); break;
        case docGTIN: ValidarGTIN(); break;
        case docRenavam: ValidarRenavam(); break;
        case docEmail: ValidarEmail(); break;
        case docCNH: ValidarCNH(); break;
        case docPrefixoGTIN: ValidarPrefixoGTIN(); break;
        case docCAEPF: ValidarCAEPF(); break;
        case docPlacaMercosul: ValidarPlaca(); break;
        case docCNS: ValidarCNS(); break;
        }
    }

    if (fsMsgErro.isEmpty())
        return true;
    // The handler runs before the throw, so it receives the message even when the caller gets an
    // exception.
    if (fsOnMsgErro)
        fsOnMsgErro(fsMsgErro);
    if (fsRaiseExcept)
        throw Erro(fsMsgErro);
    return false;
}

QString TVORaValidador::Formatar()
{
    // Cleans the raw text anew instead of using fsDocto, which a rule may have padded or which may
    // date from another type. Types without a formatter come back cleaned but unmasked.
    const QString doc = LimpaDocto(fsDocumento);
    switch (fsTipoDocto) {
    case docCPF: return FormatarCPF(doc);
    case docCNPJ: return FormatarCNPJ(doc);
    case docInscEst: return FormatarIE(doc, fsComplemento);
    case docNumCheque: return FormatarCheque(doc);
    case docPIS: return FormatarPIS(doc);
    case docCEP: return FormatarCEP(doc);
    case docSuframa: return FormatarSUFRAMA(doc);
    case docCAEPF: return FormatarCAEPF(doc);
    case docPlacaMercosul: return FormatarPlaca(doc);
    default: return doc;
    }
}

void TVORaValidador::ValidarCPF()
{
    ajustarTamanho(11);
    if (fsDocto.size() != 11 || !somenteDigitos(fsDocto)) {
        fsMsgErro = QStringLiteral("CPF deve ter 11 dígitos. (Apenas números)");
        return;
    }
    // Repeated digits can satisfy the arithmetic: in 11111111111 both check digits work out to 1,
    // so the sums alone would accept it.
    if (digitoRepetido(fsDocto)) {
        fsMsgErro = QStringLiteral("CPF inválido !");
        return;
    }
    // The second digit is worked out over ten digits, which need the weights 2 to 11. They are set
    // on every call because another rule may have left different ones in fsModulo.
    fsModulo.setMultiplicadorInicial(2);
    fsModulo.setMultiplicadorFinal(11);
    fsModulo.setFormulaDigito(frModulo11);
    fsModulo.setDocumento(fsDocto.left(9));
    fsModulo.Calcular();
    const QString d1 = QString::number(fsModulo.DigitoFinal());
    // The computed first digit is used here, not the typed one, so the pair shown in the message
    // is right even when both typed digits are wrong.
    fsModulo.setDocumento(fsDocto.left(9) + d1);
    fsModulo.Calcular();
    fsDigitoCalculado = d1 + QString::number(fsModulo.DigitoFinal());
    if (fsDocto.right(2) != fsDigitoCalculado)
        comSufixo(QStringLiteral("CPF inválido."), QStringLiteral(".. Dígito calculado: "));
}

void TVORaValidador::ValidarCNPJ()
{
    ajustarTamanho(14);
    if (fsDocto.size() != 14 || !somenteDigitos(fsDocto)) {
        fsMsgErro = QStringLiteral("CNPJ deve ter 14 dígitos. (Apenas números)");
        return;
    }
    // Fourteen zeros would pass their own check digits; refused up front, and
    // with no digit computed there is nothing to show after the message.
    if (fsDocto == QString(14, u'0')) {
        fsMsgErro = QStringLiteral("CNPJ inválido.");
        return;
    }
    // Puts the shared calculator back to its standard setup, since the CPF, PIS and CNS rules
    // change it.
    fsModulo.CalculoPadrao();
    fsModulo.setDocumento(fsDocto.left(12));
    fsModulo.Calcular();
    const QString d1 = QString::number(fsModulo.DigitoFinal());
    // As for CPF, the second digit builds on the computed first digit rather than on the typed
    // one.
    fsModulo.setDocumento(fsDocto.left(12) + d1);
    fsModulo.Calcular();
    fsDigitoCalculado = d1 + QString::number(fsModulo.DigitoFinal());
    if (fsDocto.right(2) != fsDigitoCalculado)
        comSufixo(QStringLiteral("CNPJ inválido."), QStringLiteral(".. Digito calculado: "));
}

void TVORaValidador::ValidarUF()
{
    // The result can be dropped because ufValida has already written the message that Validar
    // reads.
    ufValida(fsDocto);
}

void TVORaValidador::ValidarCheque()
{
    if (!somenteDigitos(fsDocto)) {
        fsMsgErro = QStringLiteral("Digite apenas os números do Cheque");
        return;
    }
    fsModulo.CalculoPadrao();
    // A cheque number has no fixed length here: the last digit is the check digit of everything
    // before it.
    fsModulo.setDocumento(fsDocto.left(fsDocto.size() - 1));
    fsModulo.Calcular();
    fsDigitoCalculado = QString::number(fsModulo.DigitoFinal());
    if (fsDocto.right(1) != fsDigitoCalculado)
        comSufixo(QStringLiteral("Número de Cheque inválido."), QStringLiteral(".. Dígito correto: "));
}

void TVORaValidador::ValidarPIS()
{
    ajustarTamanho(11);
    if (fsDocto.size() != 11 || !somenteDigitos(fsDocto)) {
        fsMsgErro = QStringLiteral("PIS deve ter 11 dígitos. (Apenas números)");
        return;
    }
    fsModulo.CalculoPadrao();
    // Has to follow CalculoPadrao, so that the standard setup cannot replace the PIS formula.
    fsModulo.setFormulaDigito(frModulo10PIS);
    fsModulo.setDocumento(fsDocto.left(10));
    fsModulo.Calcular();
    fsDigitoCalculado = QString::number(fsModulo.DigitoFinal());
    if (fsDocto.right(1) != fsDigitoCalculado)
        comSufixo(QStringLiteral("PIS inválido."), QStringLiteral(".. Dígito calculado: "));
}

void TVORaValidador::ValidarCEP()
{
    fsDocto = aparar(fsDocto);
    ajustarTamanho(8);
    if (fsDocto.size() != 8 || !somenteDigitos(fsDocto)) {
        fsMsgErro = QStringLiteral("CEP deve ter 8 dígitos. (Apenas números)");
        return;
    }

    // The complement is an optional state. When given, it must be a known code and the postal code
    // must lie in one of that state's ranges; when empty, any range will do. The trimmed value is
    // stored back in the field.
    fsComplemento = aparar(fsComplemento);
    if (!fsComplemento.isEmpty() && !ufValida(fsComplemento))
        return;

    // One inclusive range of postal codes and the state it belongs to; a state may own several.
    struct Faixa {
        const char16_t* de;
        const char16_t* ate;
        const char16_t* uf;
    };
    // The bounds are compared as text, which agrees with numeric order only because both sides
    // have eight digits, so leading zeros must stay. AM, DF and GO take more than one row, since
    // other states lie between their parts. Codes outside the rows, such as 78900000, are refused
    // even without a state.
    static const Faixa faixas[] = {
        {u"01000000", u"19999999", u"SP"},
        {u"20000000", u"28999999", u"RJ"},
        {u"29000000", u"29999999", u"ES"},
        {u"30000000", u"39999999", u"MG"},
        {u"40000000", u"48999999", u"BA"},
        {u"49000000", u"49999999", u"SE"},
        {u"50000000", u"56999999", u"PE"},
        {u"57000000", u"57999999", u"AL"},
        {u"58000000", u"58999999", u"PB"},
        {u"59000000", u"59999999", u"RN"},
        {u"60000000", u"63999999", u"CE"},
        {u"64000000", u"64999999", u"PI"},
        {u"65000000", u"65999999", u"MA"},
        {u"66000000", u"68899999", u"PA"},
        {u"68900000", u"68999999", u"AP"},
        {u"69000000", u"69299999", u"AM"},
        {u"69300000", u"69399999", u"RR"},
        {u"69400000", u"69899999", u"AM"},
        {u"69900000", u"69999999", u"AC"},
        {u"70000000", u"72799999", u"DF"},
        {u"72800000", u"72999999", u"GO"},
        {u"73000000", u"73699999", u"DF"},
        {u"73700000", u"76799999", u"GO"},
        {u"76800000", u"76999999", u"RO"},
        {u"77000000", u"77999999", u"TO"},
        {u"78000000", u"78899999", u"MT"},
        {u"79000000", u"79999999", u"MS"},
        {u"80000000", u"87999999", u"PR"},
        {u"88000000", u"89999999", u"SC"},
        {u"90000000", u"99999999", u"RS"},
    };
    for (const Faixa& f : faixas) {
        // A range that holds the code but names another state does not end the scan. 69350000 lies
        // in the RR row, so with "AM" the loop runs out and the code is refused. "EX" passes
        // ufValida but owns no row, so it ends the same way.
        if (fsDocto >= QStringView(f.de) && fsDocto <= QStringView(f.ate)
            && (fsComplemento.isEmpty() || fsComplemento == QStringView(f.uf)))
            return;
    }
    if (!fsComplemento.isEmpty())
        fsMsgErro = QStringLiteral("CEP inválido para ") + fsComplemento + QStringLiteral(" !");
    else
        fsMsgErro = QStringLiteral("CEP inválido !");
}

// Luhn: the data digits are weighed 2, 1, 2, ... starting from the rightmost
// one, so that cards of odd length (15-digit cards) are judged correctly too.
void TVORaValidador::ValidarCartaoCredito()
{
    if (!somenteDigitos(fsDocto)) {
        fsMsgErro = QStringLiteral("Cartão deve ter apenas Números");
        return;
    }
    // Number of data digits, the last digit being the check digit. The loop below starts at the
    // rightmost data digit, where k is 0 and the weight is 2.
    const qsizetype n = fsDocto.size() - 1;
    int soma = 0;
    for (qsizetype i = n - 1, k = 0; i >= 0; --i, ++k) {
        const int produto = valorDigito(fsDocto.at(i)) * ((k % 2 == 0) ? 2 : 1);
        // A doubled digit can reach 18, and its two digits are added separately: 9 gives 18, which
        // counts as 9. For the data 1234 the parts are 8, 3, 4 and 1, the sum is 16 and the check
        // digit is 4.
        soma += produto / 10 + produto % 10;
    }
    fsDigitoCalculado = QString::number((10 - soma % 10) % 10);
    if (fsDocto.right(1) != fsDigitoCalculado)
        comSufixo(QStringLiteral("Numero do Cartão Inválido."), QStringLiteral(".. Dígito calculado: "));
}

void TVORaValidador::ValidarSuframa()
{
    if (fsDocto.size() < 9 || !somenteDigitos(fsDocto)) {
        fsMsgErro = QStringLiteral("Código SUFRAMA deve ter no mínimo 9 dígitos. (Apenas números)");
        return;
    }
    fsModulo.CalculoPadrao();
    fsModulo.setDocumento(fsDocto.left(8));
    fsModulo.Calcular();
    fsDigitoCalculado = QString::number(fsModulo.DigitoFinal());
    // The ninth digit is checked against the first eight. Longer numbers are accepted, and the
    // digits after the ninth take no part.
    if (fsDocto.mid(8, 1) != fsDigitoCalculado)
        comSufixo(QStringLiteral("Número SUFRAMA inválido."), QStringLiteral(" Dígito calculado: "));
}

void TVORaValidador::ValidarGTIN()
{
    // No zeros are added here, unlike in the CPF or CNPJ rules, because the length itself tells
    // which kind of GTIN this is.
    if (!somenteDigitos(fsDocto)) {
        fsMsgErro = QStringLiteral("Código GTIN inválido, o código GTIN deve conter somente números.");
        return;
    }
    const qsizetype n = fsDocto.size();
    if (n != 8 && n != 12 && n != 13 && n != 14) {
        fsMsgErro = QStringLiteral("Código GTIN inválido, o código GTIN deve ter 8, 12, 13 ou 14 caracteres.");
        return;
    }
    // At most 13 data digits arrive here, so the limit inside calcularDVGTIN never cuts one off.
    fsDigitoCalculado = QString::number(calcularDVGTIN(QStringView(fsDocto).first(n - 1)));
    if (fsDocto.right(1) != fsDigitoCalculado)
        comSufixo(QStringLiteral("Código GTIN inválido."), QStringLiteral(" Dígito calculado: "));
}

void TVORaValidador::ValidarRenavam()
{
    ajustarTamanho(11);
    if (fsDocto.size() != 11 || !somenteDigitos(fsDocto)) {
        fsMsgErro = QStringLiteral("RENAVAM deve ter 11 dígitos. (Apenas números)");
        return;
    }
    // One weight per character for the first ten digits, from left to right.
    static const char pesos[] = "3298765432";
    int soma = 0;
    for (int i = 0; i < 10; ++i)
        soma += valorDigito(fsDocto.at(i)) * (pesos[i] - '0');
    // Multiplying by ten modulo 11 gives the same as 11 minus the remainder, without a separate
    // step. For 0012345678 the sum is 156, 1560 leaves 9, and the full number is 00123456789. A
    // result of 10 does not fit in one digit and becomes 0.
    int dv = (soma * 10) % 11;
    if (dv == 10)
        dv = 0;
    fsDigitoCalculado = QString::number(dv);
    if (fsDocto.right(1) != fsDigitoCalculado)
        comSufixo(QStringLiteral("RENAVAM inválido."), QStringLiteral(".. Dígito calculado: "));
}

void TVORaValidador::ValidarEmail()
{
    // Reads the text as it was given, not the trimmed fsDocto, so a space at either end is refused
    // by the list of forbidden characters below.
    const QString& e = fsDocumento;
    if (e.size() < 8) {
        fsMsgErro = QStringLiteral("e-mail não pode conter menos do que 8 caracteres!");
        return;
    }
    // Failure is assumed from here on and cleared at the very end, so every early return below is
    // a refusal. A new test must stand before that final clear.
    fsMsgErro = QStringLiteral("e-mail inválido!");

    static const QString proibidos = QStringLiteral(
        " àâêôûãõáéíóúçüñýÀÂÊÔÛÃÕÁÉÍÓÚÇÜÑÝ*;:\\|#$%&*§!()][{}<>˜ˆ´ªº+¹²³");
    const qsizetype arroba = e.indexOf(u'@');
    if (arroba < 0 || e.indexOf(u'@', arroba + 1) >= 0)
        return;
    if (!e.contains(u'.') || e.contains(QStringLiteral("..")))
        return;
    const QChar primeiro = e.front();
    const QChar ultimo = e.back();
    // Besides refusing these endings, this guarantees that the "@" is neither first nor last,
    // which keeps both neighbour lookups below within the text.
    if (primeiro == u'.' || primeiro == u'@' || ultimo == u'.' || ultimo == u'@')
        return;
    if (e.at(arroba + 1) == u'.' || e.at(arroba - 1) == u'.')
        return;
    // The earlier test accepts a dot anywhere; this one requires it in the domain, so
    // "nome.sobrenome@servidor" fails here.
    if (e.indexOf(u'.', arroba + 1) < 0)
        return;
    for (QChar c : e)
        if (proibidos.contains(c))
            return;
    fsMsgErro.clear();
}

void TVORaValidador::ValidarCNH()
{
    // There is no padding for this type, so a number that lost its leading zeros is refused.
    if (fsDocto.size() != 11 || !somenteDigitos(fsDocto)) {
        fsMsgErro = QStringLiteral("C.N.H. deve ter 11 dígitos. (Apenas números)");
        return;
    }
    if (digitoRepetido(fsDocto)) {
        fsMsgErro = QStringLiteral("C.N.H. não deve conter números repetidos !");
        return;
    }
    int soma1 = 0;
    int soma2 = 0;
    for (int i = 1; i <= 9; ++i) {
        const int d = valorDigito(fsDocto.at(i - 1));
        // The nine data digits are weighed 9 down to 1 for the first check digit and 1 up to 9 for
        // the second. For 123456789 the sums are 165 and 285, with remainders 0 and 10, so both
        // digits are 0.
        soma1 += d * (10 - i);
        soma2 += d * i;
    }
    const int resto1 = soma1 % 11;
    const int dv1 = resto1 > 9 ? 0 : resto1;
    // When the first remainder is 10, its digit is written as 0 and the second is lowered by 2.
    // For 000000018 the sums are 10 and 80: the first digit is 0, the second is 3 - 2 = 1, and the
    // number ends in 01.
    const int ajuste = resto1 == 10 ? -2 : 0;
    int dv2 = soma2 % 11 + ajuste;
    // Lowering a remainder of 0 or 1 goes below zero. Adding 11 gives 9 or 10, and the 10 then
    // becomes 0 below.
    if (dv2 < 0)
        dv2 += 11;
    if (dv2 > 9)
        dv2 = 0;
    if (valorDigito(fsDocto.at(9)) != dv1 || valorDigito(fsDocto.at(10)) != dv2)
        fsMsgErro = QStringLiteral("C.N.H. Inválida !!");
}

void TVORaValidador::ValidarPrefixoGTIN()
{
    // Size, digits and check digit come first; the prefix is looked up only in a code that passed
    // them.
    ValidarGTIN();
    if (!fsMsgErro.isEmpty())
        return;
    const QString s = ajustarZeros(aparar(fsDocto), 14);
    // In the 14-position form a 13-digit code starts at index 1, after the leading position, so
    // its prefix is there. If the first six positions are zero the code is an eight-digit one
    // starting at index 6: 12345670 becomes 00000012345670, prefix 123.
    const QString prefixoTexto = s.left(6).toLongLong() != 0 ? s.mid(1, 3) : s.mid(6, 3);
    bool ok = false;
    int prefixo = prefixoTexto.toInt(&ok);
    if (!ok)
        prefixo = 0;
    // Any row will do: ranges for restricted circulation, coupons or books pass like those of a
    // country, because the third field of the row is not read here.
    for (const TVORaPrefixoGTIN& f : ARRAY_PREFIX_GTIN)
        if (prefixo >= f.De && prefixo <= f.Ate)
            return;
    fsMsgErro = QStringLiteral("Prefixo \"") + QString::number(prefixo) + QStringLiteral("\" do GTIN \"")
        + fsDocumento + QStringLiteral("\" informado inválido");
}

void TVORaValidador::ValidarCAEPF()
{
    ajustarTamanho(14);
    if (fsDocto.size() != 14 || !somenteDigitos(fsDocto)) {
        fsMsgErro = QStringLiteral("CAEPF deve ter 14 dígitos. (Apenas números)");
        return;
    }
    // Refused before any digit is computed, so the message has no digit to show.
    if (fsDocto == QString(14, u'0')) {
        fsMsgErro = QStringLiteral("CAEPF inválido.");
        return;
    }
    fsModulo.CalculoPadrao();
    fsModulo.setDocumento(fsDocto.left(12));
    fsModulo.Calcular();
    const int d1 = fsModulo.DigitoFinal();
    fsModulo.setDocumento(fsDocto.left(12) + QString::number(d1));
    fsModulo.Calcular();
    const int d2 = fsModulo.DigitoFinal();
    // The two digits are computed as for a CNPJ, then read as one number and moved up by 12,
    // wrapping at 100. Digits 9 and 5 give 95 + 12 = 107, which becomes 7.
    int v = 10 * d1 + d2 + 12;
    if (v >= 100)
        v -= 100;
    // The leading zero matters because the comparison is between two-character texts: 7 must
    // become "07".
    fsDigitoCalculado = QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
    if (fsDocto.right(2) != fsDigitoCalculado)
        comSufixo(QStringLiteral("CAEPF inválido."), QStringLiteral(".. Digito calculado: "));
}

void TVORaValidador::ValidarPlaca()
{
    // Just the count and the kind of character are checked, not their positions, so ABC1234 and
    // ABC1D23 both pass.
    bool ok = fsDocto.size() == 7;
    for (QChar c : fsDocto)
        ok = ok && (ehDigito(c) || ehLetraAscii(c));
    if (!ok)
        fsMsgErro = QStringLiteral("Placa deve ter 7 dígitos. (Somente letras e números)");
}

void TVORaValidador::ValidarCNS()
{
    ajustarTamanho(15);
    if (fsDocto.size() != 15) {
        fsMsgErro = QStringLiteral("O número do Cartão Nacional do SUS deve ter 15 dígitos");
        return;
    }
    const QString invalido = QStringLiteral("O número do Cartão Nacional do SUS informado é inválido!");
    // Letters would weigh nothing and could slip through the sum: a card
    // number is digits only.
    if (!somenteDigitos(fsDocto)) {
        fsMsgErro = invalido;
        return;
    }
    const QChar primeiro = fsDocto.at(0);
    if (primeiro == u'1' || primeiro == u'2') {
        const QString base = fsDocto.left(11);
        // Eleven digits use each of the weights 5 to 15 once, leaving the lower weights 4 to 1 for
        // the last four positions.
        fsModulo.setMultiplicadorInicial(5);
        fsModulo.setMultiplicadorFinal(15);
        fsModulo.setFormulaDigito(frModulo11);
        fsModulo.setDocumento(base);
        fsModulo.Calcular();
        const int soma = fsModulo.SomaDigitos();
        QString esperado;
        // A remainder of 1 would call for a check digit of 10. Placing "001" before the last digit
        // adds 2 to the sum, since that position weighs 2; the remainder becomes 3 and the digit
        // 8.
        if (soma % 11 == 1)
            esperado = base + QStringLiteral("001") + QString::number(11 - ((soma + 2) % 11));
        else
            esperado = base + QStringLiteral("000") + QString::number(fsModulo.DigitoFinal());
        // The whole number is compared, so the three filler digits must be right as well as the
        // check digit.
        if (fsDocto != esperado)
            fsMsgErro = invalido;
    } else if (primeiro == u'7' || primeiro == u'8' || primeiro == u'9') {
        // Numbers starting with 7, 8 or 9 have no separate digit to compute: all fifteen digits
        // are weighed, check digit included, and the sum must be a multiple of 11.
        fsModulo.setMultiplicadorInicial(1);
        fsModulo.setMultiplicadorFinal(15);
        fsModulo.setFormulaDigito(frModulo11);
        fsModulo.setDocumento(fsDocto);
        fsModulo.Calcular();
        if (fsModulo.SomaDigitos() % 11 != 0)
            fsMsgErro = invalido;
    } else {
        fsMsgErro = invalido;
    }
}

// ---------------------------------------------------------------- free functions

QString ValidarDocumento(TVORaValTipoDocto TipoDocto, const QString& Documento, const QString& Complemento)
{
    // The validator lives for this one call, so no weights, message or document carry over from
    // another. Exceptions are turned off because the callers expect the problem as returned text.
    TVORaValidador v;
    v.setRaiseExcept(false);
    v.setPermiteVazio(false);
    // The type goes in before the document because setDocumento cleans the text by the rules of
    // the current type.
    v.setTipoDocto(TipoDocto);
    v.setDocumento(Documento);
    v.setComplemento(Complemento);
    if (v.Validar())
        return QString();
    return v.MsgErro();
}

QString ValidarCPF(const QString& Documento)
{
    // Eleven digits with weights up to 11. A false result still goes through the full validator,
    // which accepts forms the shortcut does not and supplies the message.
    if (numeroComDigitosCertos(Documento, 11, 11)) return QString();
    return ValidarDocumento(docCPF, Documento);
}
QString ValidarCNPJ(const QString& Documento)
{
    // Here the weights stop at 9 and start over at 2, unlike for a CPF.
    if (numeroComDigitosCertos(Documento, 14, 9)) return QString();
    return ValidarDocumento(docCNPJ, Documento);
}
QString ValidarGTIN(const QString& Documento)
{
    // A code of digits alone, of a valid size and with its check digit right, is the common case
    // (every item of every document): it is told apart without the validator and its copies.
    const qsizetype n = Documento.size();
    // The size is tested before anything else, so back() and first(n - 1) are never reached with
    // an empty text.
    if ((n == 8 || n == 12 || n == 13 || n == 14)
        && std::all_of(Documento.cbegin(), Documento.cend(), [](QChar c) { return ehDigito(c); })
        && calcularDVGTIN(QStringView(Documento).first(n - 1)) == Documento.back().unicode() - u'0')
        return QString();
    return ValidarDocumento(docGTIN, Documento);
}
QString ValidarPrefixoGTIN(const QString& Documento) { return ValidarDocumento(docPrefixoGTIN, Documento); }
// The state travels as the complement, which Formatar also hands to the state registration
// formatter.
QString ValidarIE(const QString& AIE, const QString& AUF) { return ValidarDocumento(docInscEst, AIE, AUF); }

QString ValidarCNPJouCPF(const QString& Documento)
{
    // A CPF has 11 digits, so 12 or more are judged as a CNPJ. Punctuation is left out of the
    // count, but the text is passed on as received.
    if (apenasDigitos(Documento).size() >= 12)
        return ValidarCNPJ(Documento);
    return ValidarCPF(Documento);
}

namespace {

// Splits a list at the delimiter; an item may be quoted with double quotes
// (a doubled quote inside stands for one). Spaces belong to the items.
QStringList separarLista(const QString& texto, QChar delimitador)
{
    QStringList itens;
    QString atual;
    qsizetype i = 0;
    const qsizetype n = texto.size();
    // Remembers whether the text ended right after a delimiter. Then one more empty item follows:
    // "a;b;" gives "a", "b" and an empty one, while an empty text gives no items at all.
    bool fimComDelimitador = false;
    while (i < n) {
        atual.clear();
        fimComDelimitador = false;
        if (texto.at(i) == u'"') {
            ++i;
            while (i < n) {
                if (texto.at(i) == u'"') {
                    // Two quotes in a row stand for one and do not close the item. A quote that is
                    // never closed takes in the rest of the text, delimiters included.
                    if (i + 1 < n && texto.at(i + 1) == u'"') {
                        atual.append(u'"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                atual.append(texto.at(i++));
            }
        }
        // Reads an unquoted item, and also whatever follows a closing quote up to the delimiter,
        // so that "a" in quotes followed by b yields the single item ab.
        while (i < n && texto.at(i) != delimitador)
            atual.append(texto.at(i++));
        if (i < n) {
            ++i;
            fimComDelimitador = true;
        }
        itens.append(atual);
    }
    if (fimComDelimitador)
        itens.append(QString());
    return itens;
}

} // namespace

QString ValidarEmail(const QString& Documento)
{
    QChar delimitador;
    // The first of these found in the text is the delimiter for the whole list, in this order of
    // preference. In "a,b;c" the split is at the semicolon, and "a,b" is judged as one address.
    for (QChar d : {QChar(u';'), QChar(u','), QChar(u'|')}) {
        if (Documento.contains(d)) {
            delimitador = d;
            break;
        }
    }
    if (delimitador.isNull())
        return ValidarDocumento(docEmail, Documento);
    // Stops at the first bad address and returns its message. An empty item is refused, so a list
    // ending in its delimiter fails, and so does an item with a space after the delimiter, because
    // spaces are kept.
    for (const QString& item : separarLista(Documento, delimitador)) {
        const QString msg = ValidarDocumento(docEmail, item);
        if (!msg.isEmpty())
            return msg;
    }
    return QString();
}

QString Modulo11(const QString& Documento, int Peso, int Base)
{
    TVORaValidador v;
    // A reference to the calculator inside v, valid as long as v lives. Validar is not called, so
    // the text reaches the calculator without the validator's cleaning or size tests.
    TVORaCalcDigito& calc = v.Modulo();
    calc.setDocumento(Documento);
    // Peso is the weight the calculation starts with and Base the one at which it ends, not the
    // modulus, which stays 11.
    calc.setMultiplicadorInicial(Peso);
    calc.setMultiplicadorFinal(Base);
    calc.setFormulaDigito(frModulo11);
    calc.Calcular();
    return QString::number(calc.DigitoFinal());
}

} // namespace quorel::fiscal
