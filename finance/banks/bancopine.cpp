/*
 * Makes the slip fields and CNAB 400 remittance of Banco Pine, and reads its return, both for Pine
 * itself and for slips that go through Bradesco. TVORaBancoPine holds the whole writer and reader;
 * TVORaBancoPineBradesco changes the constants, the check digit, the free field, the printed
 * numbers and the small methods that fill or read our number and wallet. A title may give several
 * records, in the order detail, message, guarantor and invoices, each numbered from the size of
 * ARemessa when it is built. The reader checks bank and payee before it clears the old titles.
 */
#include "finance/banks/bancopine.h"

#include "base/errors.h"
#include "finance/banks/estaduais.h"
#include "finance/banks/numerocampo.h"
#include "finance/banks/padrao.h"
#include "finance/banks/registro.h"
#include "finance/banks/tabelas.h"
#include "finance/banks/util.h"

#include <cmath>

namespace quorel::bancos {

namespace {

using F = Formato;

// The tables' rows are data, in tabelas/pine.tsv, made into these arrays at build time.
#include "finance/banks/tabelas/pine.inc"

// Lives as long as the program, as it must: TabelaDeOcorrencias hands out its address.
const TabelaOcorrencias kOcorrencias {{}, {}, kRetorno};

// A kind outside the table comes back trimmed but otherwise unchanged, so a title may already hold
// a two-digit code. The caller then checks the width: "DM" goes as "01", "31" stays "31" and "DMI"
// is refused.
QString especiePine(const QString& especie)
{
    static const std::pair<const char*, const char*> k[] = {{"DM", "01"}, {"NP", "02"}, {"CH", "03"}, {"LC", "04"}, {"RE", "05"}, {"AS", "08"}, {"DS", "12"}, {"CD", "31"}, {"OU", "99"}};
    const QString e = especie.trimmed();
    for (const auto& [sigla, codigo] : k)
        if (e == QLatin1StringView(sigla))
            return QLatin1StringView(codigo).toString();
    return e;
}

// The way back from especiePine: each code of that table returns to its own letters, and an
// unknown one becomes "OU", as 99 does. A kind added to one belongs in the other.
QString especieLida(qint64 codigo)
{
    switch (codigo) {
    case 1: return QStringLiteral("DM");
    case 2: return QStringLiteral("NP");
    case 3: return QStringLiteral("CH");
    case 4: return QStringLiteral("LC");
    case 5: return QStringLiteral("RE");
    case 8: return QStringLiteral("AS");
    case 12: return QStringLiteral("DS");
    case 31: return QStringLiteral("CD");
    default: return QStringLiteral("OU");
    }
}

// Looks at the day alone: a field that begins with "00" holds no date and gives a null QDate. The
// size test comes first because two bytes are read.
QDate data6SeHouver(LinhaRetorno s)
{
    return s.size() >= 2 && s.byte(0) == '0' && s.byte(1) == '0' ? QDate() : lerData6(s);
}

// First index the place in the record, second the field: number, value, issue date, key. The
// writer picks the fields by these positions, so the column order and the names must match
// LayoutNotasFiscais400.
const char* const kCampoNfe[3][4] = {{"NumNFe1", "ValorNFe1", "EmissaoNFe1", "ChaveNFe1"},
                                     {"NumNFe2", "ValorNFe2", "EmissaoNFe2", "ChaveNFe2"},
                                     {"NumNFe3", "ValorNFe3", "EmissaoNFe3", "ChaveNFe3"}};

} // namespace

// One literal of eighteen places, 77 to 94, covers both bank number and name, so its trailing
// blanks count. It stays 643 through Bradesco too, while the detail asks the bank object for its
// number.
const LayoutRegistro& TVORaBancoPine::LayoutHeader400()
{
    static const LayoutRegistro l("Banco Pine - header CNAB 400", kPadraoHeader400, {
                                                                                        {27, 20, F::A, "CodigoCedente"},
                                                                                        {77, 18, F::Literal, "643BANCO PINE     "},
                                                                                    });
    return l;
}

// Our number is a single field of 27 places, 63 to 89, because Pine and the Bradesco variant
// divide it differently; each one's CalcularNossoNumero has to return all 27 characters.
const LayoutRegistro& TVORaBancoPine::LayoutDetalhe400()
{
    static const LayoutRegistro l("Banco Pine - detalhe CNAB 400", kPadraoDetalhe400, {
                                                                                          {18, 20, F::A, "CodigoCedente"},
                                                                                          {38, 25, F::A, "NumeroDocumento"},
                                                                                          {63, 27, F::A, "NossoNumero"},
                                                                                          {109, 2, F::N, "Movimento"},
                                                                                          {111, 10, F::T, "SeuNumero"},
                                                                                          {140, 3, F::N, "Banco"},
                                                                                          {219, 2, F::N, "TipoSacado"},
                                                                                          {235, 30, F::T, "NomeSacado"},
                                                                                          {265, 10, F::Brancos, ""},
                                                                                          {327, 8, F::R, "CEP"},
                                                                                          {352, 40, F::T, "AvalistaOuMensagem"},
                                                                                          {394, 1, F::Literal, "0"},
                                                                                      });
    return l;
}

const LayoutRegistro& TVORaBancoPine::LayoutMensagem400()
{
    static const LayoutRegistro l("Banco Pine - mensagem CNAB 400", kPadraoMensagem400, {
                                                                                            {1, 2, F::Literal, "20"},
                                                                                        });
    return l;
}

// Spelled out in full, with no standard record beneath it, so the widths themselves must add up:
// the blanks from 215 take 180 places and the sequence fills 395 to 400. There is no place for the
// guarantor's name, which the detail carries unless instruction 94 puts a message there.
const LayoutRegistro& TVORaBancoPine::LayoutAvalista400()
{
    static const LayoutRegistro l("Banco Pine - sacador avalista CNAB 400", 400, {
                                                                                     {1, 1, F::Literal, "5"},
                                                                                     {2, 120, F::Brancos, ""},
                                                                                     {122, 2, F::N, "TipoAvalista"},
                                                                                     {124, 14, F::N, "CNPJCPF"},
                                                                                     {138, 40, F::T, "Endereco"},
                                                                                     {178, 12, F::T, "Bairro"},
                                                                                     {190, 8, F::N, "CEP"},
                                                                                     {198, 15, F::T, "Cidade"},
                                                                                     {213, 2, F::A, "UF"},
                                                                                     {215, 180, F::Brancos, ""},
                                                                                     {395, 6, F::N, "Sequencia"},
                                                                                 });
    return l;
}

// Three equal blocks of 15 + 13 + 8 + 44 = 80 places, starting at 2, 82 and 162. The blanks from
// 242 reach 394, just before the sequence.
const LayoutRegistro& TVORaBancoPine::LayoutNotasFiscais400()
{
    static const LayoutRegistro l("Banco Pine - notas fiscais CNAB 400", 400, {
                                                                                  {1, 1, F::Literal, "4"},
                                                                                  {2, 15, F::A, "NumNFe1"},
                                                                                  {17, 13, F::N, "ValorNFe1"},
                                                                                  {30, 8, F::N, "EmissaoNFe1"},
                                                                                  {38, 44, F::N, "ChaveNFe1"},
                                                                                  {82, 15, F::A, "NumNFe2"},
                                                                                  {97, 13, F::N, "ValorNFe2"},
                                                                                  {110, 8, F::N, "EmissaoNFe2"},
                                                                                  {118, 44, F::N, "ChaveNFe2"},
                                                                                  {162, 15, F::A, "NumNFe3"},
                                                                                  {177, 13, F::N, "ValorNFe3"},
                                                                                  {190, 8, F::N, "EmissaoNFe3"},
                                                                                  {198, 44, F::N, "ChaveNFe3"},
                                                                                  {242, 153, F::Brancos, ""},
                                                                                  {395, 6, F::N, "Sequencia"},
                                                                              });
    return l;
}

TVORaBancoPine::TVORaBancoPine(TVORaBanco* AOwner)
    : TVORaBancoClass(AOwner)
{
    Nome = QStringLiteral("Pine");
    Numero = 643;
    Digito = 2;
    // The Bradesco variant runs this constructor first and then replaces most of these values. The
    // account width of 6 plays no part in Pine's own free field, which uses the operation instead.
    TamanhoMaximoNossoNum = 10;
    TamanhoAgencia = 4;
    TamanhoConta = 6;
    TamanhoCarteira = 3;
}

// fCorrespondente, set by the Bradesco variant, chooses the network the slip names.
QString TVORaBancoPine::GetLocalPagamento()
{
    return fCorrespondente ? QStringLiteral("Pagável preferencialmente na Rede Bradesco ou Bradesco Expresso")
                           : QStringLiteral("Canais eletrônicos, agências ou correspondentes bancários de todo o BRASIL");
}

// Our number enters the sum as the title holds it, with no padding. It should already have its ten
// places, since another width can move the agency and wallet digits to other weights.
QString TVORaBancoPine::CalcularDigitoVerificador(const TVORaTitulo& t)
{
    return digitoModulo10(Modulo, Cedente().Agencia() + t.Carteira() + t.NossoNumero());
}

QString TVORaBancoPine::MontarCampoNossoNumero(const TVORaTitulo& t) { return t.NossoNumero() + u'-' + CalcularDigitoVerificador(t); }

QString TVORaBancoPine::MontarCampoCodigoCedente(const TVORaTitulo&)
{
    return Cedente().Agencia() + u'/' + Cedente().CodigoCedente;
}

// 4 + 3 + 7 + 10 + 1 places make the 25 of the free field. The operation keeps its last seven
// characters, so "123456789" goes in as "3456789", and a shorter one is filled on the left. The
// wallet is not fitted but must be exactly three wide.
QString TVORaBancoPine::DefineCampoLivreCodigoBarras(const TVORaTitulo& t)
{
    const TVORaCedente& c = Cedente();
    exigirLargura(Nome, "Carteira", t.Carteira(), 3);
    return numeroNoCampo(Nome, "Agência", soDigitos(c.Agencia()), 4) + t.Carteira()
        + padEsquerda(c.Operacao.right(7), 7) + numeroNoCampo(Nome, "Nosso Número", t.NossoNumero(), 10)
        + CalcularDigitoVerificador(t);
}

// Fills the detail's 27 places: ten of number, one of digit and sixteen blanks. If the payee does
// not issue the slip, eleven zeros stand in for number and digit.
QString TVORaBancoPine::CalcularNossoNumero(const TVORaTitulo& t)
{
    const QString nn = Cedente().ResponEmissao == tbCliEmite ? t.NossoNumero() + CalcularDigitoVerificador(t)
                                                             : QString(11, u'0');
    return nn + QString(16, u' ');
}

// Follows the same test of ResponEmissao as CalcularNossoNumero, so "D" goes with a filled number
// and "1" with zeros. Changing one test without the other would send a pair that disagrees.
QString TVORaBancoPine::CalcularCarteira(const TVORaTitulo&)
{
    return Cedente().ResponEmissao == tbCliEmite ? QStringLiteral("D") : QStringLiteral("1");
}

void TVORaBancoPine::LerNossoNumero(LinhaRetorno linha, TVORaTitulo& t, TextosRetorno& textos)
{
    // Made at the title's width (eleven places through Bradesco) in the file's shared texts.
    t.setNossoNumero(textos.textoComZeros(posicao(linha, 63, 10),
                                          CalcularTamMaximoNossoNumero(t.Carteira(), QString(), Cedente().Convenio)),
                     textos);
}

QString TVORaBancoPine::CodigoMovimento(TVORaTipoOcorrencia t) { return codigoRemessa(kMovimento, t); }

// Read in CNAB 400 whatever the file's layout; a code the table does not hold is no kind.
TVORaBancoClass::OcorrenciasDoBanco TVORaBancoPine::TabelaDeOcorrencias() { return {&kOcorrencias, c400, toTipoOcorrenciaNenhum}; }

// One list of reasons serves whatever the kind. It is searched by number, which is why
// LerRetorno400 turns each code into a number before asking.
QString TVORaBancoPine::CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, int codigo)
{
    return motivoRejeicao({kMotivos}, t, codigo);
}

// Bank number and name are literals of the layout, so just the payee and the day are set. It must
// be the first record, as the others count their sequence from the list.
void TVORaBancoPine::GerarRegistroHeader400(int, QStringList& ARemessa)
{
    Registro r(LayoutHeader400());
    r.set("CodigoCedente", Cedente().CodigoCedente)
        .set("NomeCedente", Cedente().Nome)
        .set("Data", Boleto().agora().date().toString(QStringLiteral("ddMMyy")));
    ARemessa.append(maiusculasAscii(r.montar()));
}

// Writes from one record upwards for a title. Each is appended before the next is built, because
// Sequencia is the list's size plus one; building two ahead of their appends would give them the
// same number.
void TVORaBancoPine::GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa)
{
    const TVORaCedente& c = Cedente();
    const TVORaSacado& s = t.Sacado();
    const TVORaSacadoAvalista& a = s.SacadoAvalista;

    QString codigoMulta = QStringLiteral("0");
    qint64 valorMulta = 0;
    int diasMulta = 0;
    if (t.PercentualMulta > 0) {
        const bool fixa = t.CodigoMulta == cmValorFixo;
        codigoMulta = fixa ? QStringLiteral("1") : QStringLiteral("2");
        // The two forms have different scales: a fixed 5.50 goes as 550, with two decimals, and 2
        // percent as 20000, with four. Rounding keeps a product that falls just short of a whole
        // number from losing a unit.
        valorMulta = static_cast<qint64>(std::nearbyint(t.PercentualMulta * (fixa ? 100.0 : 10000.0)));
        // Days from the due date to the date of the fine. Without a valid date the count stays 0,
        // though the fine itself is still sent.
        if (t.DataMulta.isValid())
            diasMulta = diasCorridos(t.Vencimento(), t.DataMulta);
    }
    // Either instruction will do, but the text must be exactly "94". The flag decides two things
    // that must agree: what fills AvalistaOuMensagem, and from which line the message record
    // starts.
    const bool instrucao94 = t.Instrucao1 == u"94" || t.Instrucao2 == u"94";
    const int diasProtesto = t.DataProtesto().isValid() ? diasCorridos(t.Vencimento(), t.DataProtesto()) : 0;
    const QString especie = especiePine(t.EspecieDoc);
    // Species and state go as they are: another width would shift every field after them.
    exigirLargura(Nome, "Espécie do documento", especie, 2);
    exigirLargura(Nome, "UF do sacado", s.UF, 2);

    Registro r(LayoutDetalhe400());
    // Our number and wallet come from the two methods the Bradesco variant replaces, which lets
    // one writer serve both. SeuNumero falls back on the document number when empty, and the
    // discount date is sent only with a discount above zero and a valid date, "0" otherwise.
    r.set("TipoInscricao", c.TipoInscricao == pFisica ? "01" : "02")
        .setSoDigitos("CNPJCPF", c.CNPJCPF())
        .set("CodigoCedente", c.CodigoCedente)
        .set("NumeroDocumento", t.NumeroDocumento)
        .set("NossoNumero", CalcularNossoNumero(t))
        .set("CodigoMulta", codigoMulta)
        .set("ValorMulta", valorMulta)
        .set("DiasMulta", diasMulta)
        .set("Carteira", CalcularCarteira(t))
        .set("Movimento", CodigoMovimento(t.OcorrenciaOriginal.Tipo))
        .set("SeuNumero", t.SeuNumero.isEmpty() ? t.NumeroDocumento : t.SeuNumero)
        .set("Vencimento", data6Curto(t.Vencimento()))
        .set("Valor", centavosCurto(t.ValorDocumento()))
        .set("Banco", VORaBanco->Numero())
        .set("Especie", especie)
        .set("Aceite", t.Aceite == atSim ? "A" : "N")
        .set("DataDocumento", data6Curto(t.DataDocumento))
        .set("Instrucao1", aparado(t.Instrucao1))
        .set("Instrucao2", aparado(t.Instrucao2))
        .set("ValorMora", centavosCurto(t.ValorMoraJuros))
        .set("DataDesconto", t.ValorDesconto > Currency() && t.DataDesconto.isValid() ? data6(t.DataDesconto) : QStringLiteral("0"))
        .set("ValorDesconto", centavosCurto(t.ValorDesconto))
        .set("ValorIOF", centavosCurto(t.ValorIOF))
        .set("ValorAbatimento", centavosCurto(t.ValorAbatimento))
        .set("TipoSacado", s.Pessoa == pFisica ? "01" : "02")
        .setSoDigitos("CNPJCPFSacado", s.CNPJCPF)
        .set("NomeSacado", s.NomeSacado)
        .set("Endereco", s.Logradouro + u' ' + s.Numero + u' ' + s.Complemento)
        .set("Bairro", s.Bairro)
        .setSoDigitos("CEP", s.CEP)
        .set("Cidade", s.Cidade)
        .set("UF", s.UF)
        .set("AvalistaOuMensagem", instrucao94 ? t.Mensagem.value(0) : a.NomeAvalista)
        .set("DiasProtesto", diasProtesto)
        .set("Sequencia", static_cast<int>(ARemessa.size()) + 1);
    ARemessa.append(maiusculasAscii(r.montar()));

    // Messages: with instruction 94 the first line is already in the detail.
    const int primeira = instrucao94 ? 1 : 0;
    // Counts what is left after the detail's share: with instruction 94 and a single message no
    // record is written, and with three messages the second and third go out as Linha1 and Linha2.
    if (t.Mensagem.size() > primeira) {
        Registro m(LayoutMensagem400());
        static const char* const kLinhas[] = {"Linha1", "Linha2", "Linha3", "Linha4", "Linha5"};
        // value() gives an empty text past the end of the list, so all five lines can be set
        // without a test of the size.
        for (int i = 0; i < 5; ++i)
            m.set(kLinhas[i], t.Mensagem.value(primeira + i));
        m.set("Sequencia", static_cast<int>(ARemessa.size()) + 1);
        ARemessa.append(maiusculasAscii(m.montar()));
    }

    // Written for Pine itself and not through Bradesco, and only if the guarantor has a name that
    // is more than blanks. The state is checked here, so titles without such a guarantor need
    // none.
    if (!fCorrespondente && !a.NomeAvalista.trimmed().isEmpty()) {
        exigirLargura(Nome, "UF do sacador avalista", a.UF, 2);
        Registro g(LayoutAvalista400());
        g.set("TipoAvalista", a.TipoPessoa == pFisica ? "01" : "02")
            .setSoDigitos("CNPJCPF", a.CNPJCPF)
            .set("Endereco", a.Logradouro + u' ' + a.Numero + u' ' + a.Complemento)
            .set("Bairro", a.Bairro)
            .set("CEP", cep8Curto(a.CEP))
            .set("Cidade", a.Cidade)
            .set("UF", a.UF)
            .set("Sequencia", static_cast<int>(ARemessa.size()) + 1);
        ARemessa.append(maiusculasAscii(g.montar()));
    }

    // Invoices three to a record; an empty place is blanks and zeros.
    const std::size_t notas = t.ListaDadosNFe().size();
    // Four invoices give two records, the first with 0, 1 and 2, the second with 3 and two empty
    // places. With no invoices the loop does not run.
    for (std::size_t inicio = 0; inicio < notas; inicio += 3) {
        Registro n(LayoutNotasFiscais400());
        for (std::size_t k = 0; k < 3; ++k) {
            const char* const* campo = kCampoNfe[k];
            // Tells a filled place from an empty one in the last record and keeps the index inside
            // the list.
            if (inicio + k < notas) {
                const TVORaDadosNFe& nf = t.ListaDadosNFe()[inicio + k];
                n.set(campo[0], nf.NumNFe).set(campo[1], centavos(nf.ValorNFe)).set(campo[2], data8(nf.EmissaoNFe)).set(campo[3], soDigitos(nf.ChaveNFe));
            } else {
                n.set(campo[0], QString()).set(campo[1], 0).set(campo[2], 0).set(campo[3], 0);
            }
        }
        n.set("Sequencia", static_cast<int>(ARemessa.size()) + 1);
        // Appended as built: unlike the other records, this one is not turned to upper case.
        ARemessa.append(n.montar());
    }
}

// Checks first and stores later: bank, number of lines and payee are settled before the list is
// cleared, so a file refused by them leaves the earlier titles in place. The file's number and
// date are the exception, being set before the size is tested.
void TVORaBancoPine::LerRetorno400(const LinhasRetorno& ARetorno)
{
    TVORaBoleto& b = Boleto();
    const LinhaRetorno h = ARetorno.first();
    // The -1 is the value for a field that cannot be read, so it is refused like another bank's
    // number. The Bradesco variant uses this test too, and so also expects 643 here rather than
    // its own 237.
    if (paraInteiro(posicao(h, 77, 3), nullptr, -1) != 643)
        throw Erro(b.NomeArqRetorno + QStringLiteral("não é um arquivo de retorno do Banco Pine"));
    const QString codigo = posicao(h, 27, 20).trimmed().toString();
    const QString nome = posicao(h, 47, 30).trimmed().toString();
    b.NumeroArquivo = static_cast<int>(paraInteiro(posicao(h, 109, 5)));
    b.DataArquivo = lerData6(posicao(h, 95, 6));
    // Asks for three lines, a header, at least one record and a trailer, since the second line is
    // read for the payee's document.
    if (ARetorno.size() < 3)
        throw Erro(QStringLiteral("O Arquivo de Retorno:\r\n%1\r\nnão tem registros de títulos.").arg(b.NomeArqRetorno));
    const LinhaRetorno d1 = ARetorno.at(1);
    const bool fisica = paraInteiro(posicao(d1, 2, 2)) == 1;
    // The field has fourteen places, 4 to 17. A person's document has eleven digits and sits at
    // the right, so it starts at 4 + 3 = 7.
    const QString cnpj = (fisica ? posicao(d1, 7, 11) : posicao(d1, 4, 14)).toString();
    ValidarDadosRetorno(QString(), QString(), cnpj);
    TVORaCedente& c = b.Cedente;
    // Unless the payee is to be taken from the file, the file has to be this payee's: the codes
    // are compared without the blanks around them. With LeCedenteRetorno set, the payee is
    // overwritten below instead.
    if (!b.LeCedenteRetorno && codigo != c.CodigoCedente.trimmed())
        throw Erro(QStringLiteral("Código da Empresa do arquivo inválido ") + codigo + QStringLiteral(" c:") + c.CodigoCedente);
    c.TipoInscricao = fisica ? pFisica : pJuridica;
    if (b.LeCedenteRetorno) {
        c.setCNPJCPF(cnpj);
        c.CodigoCedente = codigo;
        c.Nome = nome;
    }

    b.ListadeBoletos.Clear();
    b.ListadeBoletos.Reservar(ARetorno.size() - 2);
    TextosRetorno textos;
    MemoriaDoRetorno memoria(*this);
    for (int i = 1; i < ARetorno.size() - 1; ++i) {
        const LinhaRetorno l = ARetorno.at(i);
        // Message, guarantor, invoice and other lines that do not begin with "1" make no title.
        if (!l.startsWith(u'1'))
            continue;
        TVORaTitulo& t = b.CriarTituloNaLista();
        t.NumeroDocumento = textos.texto(posicao(l, 38, 25));
        t.SeuNumero = textos.texto(posicao(l, 117, 10));
        t.setCarteira(QStringView(CampoCurto(posicao(l, 83, 3))));
        const qint64 especie = paraInteiro(posicao(l, 174, 2));
        t.EspecieDoc = memoria.porCodigo(0, CampoCurto(posicao(l, 174, 2)), [especie](QStringView) { return especieLida(especie); });
        // Has to follow setCarteira: the width our number is brought to is asked for with the
        // title's wallet.
        LerNossoNumero(l, t, textos);
        const LinhaRetorno carac = posicao(l, 108, 1);
        // Codes other than 1, 2 and 3, a blank among them, count as tcDireta; no line is refused
        // for this field.
        t.CaracTitulo = carac == u"1" ? tcSimples : carac == u"2" ? tcVinculada
            : carac == u"3"                                       ? tcCaucionada
                                                                  : tcDireta;
        t.setValorDocumento(lerValorFixo<13>(l, 153));
        t.ValorAbatimento = lerValorFixo<13>(l, 228);
        t.ValorDesconto = lerValorFixo<13>(l, 241);
        t.ValorPago = lerValorFixo<13>(l, 254);
        t.ValorMoraJuros = lerValorFixo<13>(l, 267);
        // The paid amount leaves the interest out, so the two are added: 100.00 paid and 1.50 of
        // interest give 101.50 received. Both have to be read before this line.
        t.ValorRecebido = t.ValorPago + t.ValorMoraJuros;
        t.setVencimento(data6SeHouver(posicao(l, 147, 6)));
        t.DataCredito = data6SeHouver(posicao(l, 386, 6));
        t.DataOcorrencia = lerData6(posicao(l, 111, 6));
        // Line, field name and position are passed along so that a complaint about the code can
        // say where it stands; i + 1 counts lines from one.
        const int ocorrencia = lerCodigoRetorno(posicao(l, 109, 2), i + 1, "Ocorrencia", 109, Nome);
        t.OcorrenciaOriginal.Tipo = memoria.tipo(ocorrencia);
        // Reasons are read for these three codes alone. For the others the line ends here, so a
        // field that all titles need must be read above this test.
        if (ocorrencia != 3 && ocorrencia != 15 && ocorrencia != 16)
            continue;
        for (int p = 378; p <= 386; p += 2) {
            // Letter codes are not Pine's: they count as none.
            const qint64 m = paraInteiro(posicao(l, p, 2));
            if (m <= 0)
                continue;
            // Keeps the code as the file has it, next to its text, so that the two lists match
            // index by index.
            t.MotivoRejeicaoComando.append(posicao(l, p, 2).toString());
            t.DescricaoMotivoRejeicaoComando.append(CodMotivoRejeicaoToDescricao(t.OcorrenciaOriginal.Tipo, static_cast<int>(m)));
        }
    }
}

// ---------------------------------------------------------------- Pine through Bradesco

TVORaBancoPineBradesco::TVORaBancoPineBradesco(TVORaBanco* AOwner)
    : TVORaBancoPine(AOwner)
{
    // These replace the values Pine's constructor has just set; Digito is not among them and stays
    // 2.
    Nome = QStringLiteral("Bradesco");
    Numero = 237;
    TamanhoMaximoNossoNum = 11;
    TamanhoAgencia = 4;
    TamanhoConta = 6;
    TamanhoCarteira = 2;
    // Changes the place of payment on the slip and drops the guarantor record from the remittance.
    fCorrespondente = true;
    NumeroCorrespondente = 643;
}

// Modulus 11 over wallet and number, weights 2 to 7 from the right. Wallet 19 with number
// 00000000002 sums 4 + 63 + 2 = 69, remainder 3, digit 8. With number 00000000001 the sum is 67
// and the remainder 1, which would need the digit 10, so it is written "P". Remainder 0 gives "0"
// instead of 11.
QString TVORaBancoPineBradesco::CalcularDigitoVerificador(const TVORaTitulo& t)
{
    // Modulo is a shared calculator, so the standard settings come first and the last weight is
    // lowered after them.
    Modulo.CalculoPadrao();
    Modulo.setMultiplicadorFinal(7);
    Modulo.setDocumento(t.Carteira() + t.NossoNumero());
    Modulo.Calcular();
    if (Modulo.ModuloFinal() == 1)
        return QStringLiteral("P");
    return Modulo.ModuloFinal() == 0 ? QStringLiteral("0") : QString::number(Modulo.DigitoFinal());
}

// 4 + 2 + 11 + 7 places and a closing zero make 25. Unlike Pine's own field it carries the account
// in place of the operation, and no check digit of our number.
QString TVORaBancoPineBradesco::DefineCampoLivreCodigoBarras(const TVORaTitulo& t)
{
    const TVORaCedente& c = Cedente();
    exigirLargura(Nome, "Carteira", t.Carteira(), 2);
    return numeroNoCampo(Nome, "Agência", soDigitos(c.Agencia()), 4) + t.Carteira()
        + numeroNoCampo(Nome, "Nosso Número", t.NossoNumero(), 11) + numeroNoCampo(Nome, "Conta", c.Conta(), 7) + u'0';
}

// Puts the wallet in front, as Pine's own form does not: "19/00000000002-8".
QString TVORaBancoPineBradesco::MontarCampoNossoNumero(const TVORaTitulo& t)
{
    return t.Carteira() + u'/' + t.NossoNumero() + u'-' + CalcularDigitoVerificador(t);
}

QString TVORaBancoPineBradesco::MontarCampoCodigoCedente(const TVORaTitulo&)
{
    const TVORaCedente& c = Cedente();
    return c.Agencia() + u'-' + c.AgenciaDigito + u'/' + c.Conta() + u'-' + c.ContaDigito;
}

// Eleven zeros, thirteen places of number and three blanks fill the same 27 places as Pine's
// version. Number and digit come to 11 + 1 = 12 characters and are fitted to thirteen. When the
// payee does not issue the slip, those thirteen are zeros.
QString TVORaBancoPineBradesco::CalcularNossoNumero(const TVORaTitulo& t)
{
    const QString nn = Cedente().ResponEmissao == tbCliEmite
        ? numeroNoCampo(Nome, "Nosso Número", t.NossoNumero() + CalcularDigitoVerificador(t), 13)
        : QString(13, u'0');
    return QString(11, u'0') + nn + QString(3, u' ');
}

// Tied to the same test as CalcularNossoNumero above: "4" goes with a number the payee gave, "7"
// with zeros.
QString TVORaBancoPineBradesco::CalcularCarteira(const TVORaTitulo&)
{
    return Cedente().ResponEmissao == tbCliEmite ? QStringLiteral("4") : QStringLiteral("7");
}

// Keeps Pine's number from place 63 as the title's own and adds the one at 95 to 105 as the
// correspondent's, so the title can be found by either.
void TVORaBancoPineBradesco::LerNossoNumero(LinhaRetorno linha, TVORaTitulo& t, TextosRetorno& textos)
{
    TVORaBancoPine::LerNossoNumero(linha, t, textos);
    t.NossoNumeroCorrespondente() = textos.texto(posicao(linha, 95, 11));
}

QUOREL_CLASSE_DE_BANCO(TVORaBancoPine)
QUOREL_CLASSE_DE_BANCO(TVORaBancoPineBradesco)

} // namespace quorel::bancos
