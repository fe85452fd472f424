/*
 * Serves one bank's CNAB 400 collection files and the fields its payment slip prints. Two layout
 * tables give the columns of the header and detail records; the writers fill them by field name
 * and append the finished text to the remittance list, header first, because each detail takes its
 * sequence number from the list's size. The return reader goes the other way, from fixed columns
 * of the file into new titles, with its own positions, which mostly differ from those of the
 * remittance. Codes for occurrences and rejection reasons come from tables included at build time,
 * and the CNAB 240 operations throw.
 */
#include "finance/banks/bancovotorantim.h"

#include "base/errors.h"
#include "finance/banks/numerocampo.h"
#include "finance/banks/padrao.h"
#include "finance/banks/registro.h"
#include "finance/banks/tabelas.h"
#include "finance/banks/util.h"

namespace quorel::bancos {

namespace {

using F = Formato;

// The tables' rows are data, in tabelas/votorantim.tsv, made into these arrays at build time.
#include "finance/banks/tabelas/votorantim.inc"

// The first two members stay empty and only the return table is filled; TabelaDeOcorrencias hands
// out this object's address together with c400.
const TabelaOcorrencias kOcorrencias {{}, {}, kRetorno};

// A day of "00" means the date was not given, so "000000" becomes a null QDate without reaching
// lerData6. Used for due and credit dates, which a return may leave out.
QDate data6SeHouver(LinhaRetorno s) { return s.left(2) == u"00" ? QDate() : lerData6(s); }

} // namespace

// Built once, on the first call, and shared by reference afterwards. The rows here go on top of
// kPadraoHeader400: a field such as NomeCedente, which the header writer sets, is not listed here
// and so has to come from that base. Each row is a one-based start, a width, a kind and the name
// that set() uses.
const LayoutRegistro& TVORaBancoVotorantim::LayoutHeader400()
{
    static const LayoutRegistro l("Banco Votorantim - header CNAB 400", kPadraoHeader400, {
                                                                                              {27, 20, F::Brancos, ""},
                                                                                              {77, 3, F::Literal, "655"},
                                                                                              {80, 20, F::Literal, "BANCO VOTORANTIM S/A"},
                                                                                              {100, 6, F::N, "Data"},
                                                                                              {106, 284, F::Brancos, ""},
                                                                                              {390, 2, F::Literal, "CL"},
                                                                                              {392, 3, F::N, "NumeroRemessa"},
                                                                                          });
    return l;
}

// Unlike the header, this record has no base, so its rows cover all 400 places themselves. Each
// row starts where the one before ends: Valor at 94 with 13 places leads to Banco at 107, and
// Sequencia at 395 with 6 ends at 400. Changing a width means moving every later row. The names
// must match those used in GerarRegistroTransacao400.
const LayoutRegistro& TVORaBancoVotorantim::LayoutDetalhe400()
{
    static const LayoutRegistro l("Banco Votorantim - detalhe CNAB 400", 400, {
                                                                                  {1, 1, F::Literal, "1"},
                                                                                  {2, 2, F::N, "TipoInscricao"},
                                                                                  {4, 14, F::N, "CNPJCPF"},
                                                                                  {18, 2, F::Zeros, ""},
                                                                                  {20, 10, F::N, "Convenio"},
                                                                                  {30, 8, F::Brancos, ""},
                                                                                  {38, 25, F::R, "NumeroDocumento"},
                                                                                  {63, 10, F::N, "NossoNumero"},
                                                                                  {73, 3, F::N, "Carteira"},
                                                                                  {76, 2, F::N, "Ocorrencia"},
                                                                                  {78, 10, F::N, "Documento"},
                                                                                  {88, 6, F::N, "Vencimento"},
                                                                                  {94, 13, F::N, "Valor"},
                                                                                  {107, 3, F::N, "Banco"},
                                                                                  {110, 5, F::N, "Agencia"},
                                                                                  {115, 2, F::N, "Especie"},
                                                                                  {117, 1, F::A, "Aceite"},
                                                                                  {118, 6, F::N, "DataDocumento"},
                                                                                  {124, 2, F::N, "Instrucao1"},
                                                                                  {126, 2, F::N, "Instrucao2"},
                                                                                  {128, 10, F::Brancos, ""},
                                                                                  {138, 13, F::N, "ValorMora"},
                                                                                  {151, 6, F::N, "DataDesconto"},
                                                                                  {157, 13, F::N, "ValorDesconto"},
                                                                                  {170, 13, F::N, "ValorIOF"},
                                                                                  {183, 13, F::N, "ValorAbatimento"},
                                                                                  {196, 2, F::N, "TipoSacado"},
                                                                                  {198, 14, F::N, "CNPJCPFSacado"},
                                                                                  {212, 40, F::T, "NomeSacado"},
                                                                                  {252, 37, F::T, "Endereco"},
                                                                                  {289, 3, F::Brancos, ""},
                                                                                  {292, 12, F::T, "Bairro"},
                                                                                  {304, 8, F::N, "CEP"},
                                                                                  {312, 15, F::T, "Cidade"},
                                                                                  {327, 2, F::A, "UF"},
                                                                                  {329, 40, F::T, "NomeAvalista"},
                                                                                  {369, 6, F::N, "DataProtesto"},
                                                                                  {375, 2, F::N, "DiasProtesto"},
                                                                                  {377, 1, F::Literal, "0"},
                                                                                  {378, 17, F::Brancos, ""},
                                                                                  {395, 6, F::N, "Sequencia"},
                                                                              });
    return l;
}

TVORaBancoVotorantim::TVORaBancoVotorantim(TVORaBanco* AOwner)
    : TVORaBancoClass(AOwner)
{
    Numero = 655;
    Digito = 6;
    Nome = QStringLiteral("Banco Votorantim");
    // The payee's setters pad to these sizes: with 5, an agency typed as "123" is kept as "00123".
    // They act when a value is set, not when it is written.
    TamanhoAgencia = 5;
    TamanhoConta = 10;
    TamanhoCarteira = 1;
    // Titles pad their number to the bank's maximum, and ten is also the width of NossoNumero in
    // the detail record and in the return. The slip and the bar code have one place less; see
    // nossoNumeroNove.
    TamanhoMaximoNossoNum = 10;
    LayoutVersaoArquivo = 87;
    LayoutVersaoLote = 45;
}

// Modulo is a member shared between calls, so the standard parameters are set again before the
// document, and the results are read only after Calcular. A final modulus of 0 gives "1" whatever
// DigitoFinal holds; otherwise the computed digit is used.
QString TVORaBancoVotorantim::CalcularDigitoVerificador(const TVORaTitulo& t)
{
    Modulo.CalculoPadrao();
    Modulo.setDocumento(t.NossoNumero());
    Modulo.Calcular();
    return Modulo.ModuloFinal() == 0 ? QStringLiteral("1") : QString::number(Modulo.DigitoFinal());
}

QString TVORaBancoVotorantim::nossoNumeroNove(const TVORaTitulo& t) const
{
    // Ten significant digits would lose the first on the slip: two titles would print alike.
    return numeroNoCampo(Nome, "Nosso Número", t.NossoNumero(), 9);
}

// The free field must come to 25 digits: 10 of agreement, "500", a "0", 9 of the number and "00"
// (10 + 3 + 1 + 9 + 2). The first argument is the bank in three places followed by the currency
// digit 9, here "6559".
QString TVORaBancoVotorantim::MontarCodigoBarras(const TVORaTitulo& t)
{
    const QString convenio = numeroNoCampo(Nome, "Convênio", Cedente().Convenio, 10);
    const QString livre = convenio + QStringLiteral("500") + u'0' + nossoNumeroNove(t) + QStringLiteral("00");
    return CodigoBarrasComCampoLivre(QString(QStringLiteral("%1").arg(VORaBanco->Numero(), 3, 10, QLatin1Char('0')) + u'9'), t, livre);
}

QString TVORaBancoVotorantim::MontarCampoNossoNumero(const TVORaTitulo& t) { return nossoNumeroNove(t); }

// Prints agency, " / ", account and check digit, the last two with nothing between them. The
// agency keeps its last five characters, and the account goes into eight places although
// TamanhoConta pads it to ten, so its leading zeros must not count as digits.
QString TVORaBancoVotorantim::MontarCampoCodigoCedente(const TVORaTitulo&)
{
    const TVORaCedente& c = Cedente();
    return padEsquerda(c.Agencia().right(5), 5) + QStringLiteral(" / ") + numeroNoCampo(Nome, "Conta", c.Conta(), 8)
        + padEsquerda(c.ContaDigito, 1);
}

TVORaBancoClass::OcorrenciasDoBanco TVORaBancoVotorantim::TabelaDeOcorrencias() { return {&kOcorrencias, c400}; }

// Both the occurrence kind and the code must match, since the same number can stand for different
// reasons under different occurrences. The first matching row wins, and a pair not in the table
// gives a null string rather than an error.
QString TVORaBancoVotorantim::CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, int codigo)
{
    for (const MotivoBanco& m : kMotivos)
        if (m.tipo == t && m.codigo == codigo)
            return QString::fromUtf8(m.texto);
    return {};
}

// Reading and writing use separate tables, kRemessaLida and kRemessaEscrita, so a code turned into
// a kind and back need not give the same code. A new occurrence may need a row in both.
TVORaTipoOcorrencia TVORaBancoVotorantim::CodOcorrenciaToTipoRemessa(int codigo) { return tipoRemessa(kRemessaLida, codigo); }
QString TVORaBancoVotorantim::CodigoOcorrenciaRemessa(TVORaTipoOcorrencia t) { return codigoRemessa(kRemessaEscrita, t); }

// The remittance asks for the header before any title and writes its file after all records are
// made, so throwing here leaves no file behind.
QString TVORaBancoVotorantim::GerarRegistroHeader240(int) { throw Erro(QStringLiteral("CNAB 240 não implementado.")); }
QString TVORaBancoVotorantim::GerarRegistroTransacao240(TVORaTitulo&) { throw Erro(QStringLiteral("CNAB 240 não implementado.")); }
QString TVORaBancoVotorantim::GerarRegistroTrailler240(QStringList&) { throw Erro(QStringLiteral("CNAB 240 não implementado.")); }
// LerRetorno has already emptied the title list by the time it calls this, so after the error the
// earlier titles are gone.
void TVORaBancoVotorantim::LerRetorno240(const LinhasRetorno&) { throw Erro(QStringLiteral("CNAB 240 não implementado.")); }

// Appends one item, which makes the list's size 1 and gives the first title sequence 2. The date
// comes from agora(), so setting DataHoraGeracao fixes it and makes the output repeatable.
// Upper-casing is applied here to the whole record; the detail writer appends its text as montar()
// returns it.
void TVORaBancoVotorantim::GerarRegistroHeader400(int NumeroRemessa, QStringList& ARemessa)
{
    Registro r(LayoutHeader400());
    // Three places count the files of the day: the last three digits go, as 1234 continues 233.
    r.set("NomeCedente", Cedente().Nome)
        .set("Data", Boleto().agora().date().toString(QStringLiteral("ddMMyy")))
        .set("NumeroRemessa", NumeroRemessa % 1000);
    ARemessa.append(maiusculasAscii(r.montar()));
}

// Must append exactly one item for each title: montarRemessa refuses the bank if the list did not
// grow, and the next sequence number is counted from its size. Earlier entries may already have
// been emptied to save memory, so their text cannot be relied on here, only their count.
void TVORaBancoVotorantim::GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa)
{
    const TVORaCedente& c = Cedente();
    const TVORaSacado& s = t.Sacado();
    const QString especieDoc = t.EspecieDoc.trimmed();
    // "01" also covers every kind of document not named below, not just "DM". On the way back the
    // reader turns "01" into "DM", so such a kind does not survive the round trip. The comparison
    // is case-sensitive, after trimming.
    QString especie = QStringLiteral("01");
    if (especieDoc == u"DS")
        especie = QStringLiteral("08");
    else if (especieDoc == u"CC")
        especie = QStringLiteral("31");
    // "03" is for a payer who is neither a person nor a company. The payee's own type, set below,
    // has no such third case: anything but pFisica is written "02".
    QString tipoSacado = QStringLiteral("03");
    if (s.Pessoa == pFisica)
        tipoSacado = QStringLiteral("01");
    else if (s.Pessoa == pJuridica)
        tipoSacado = QStringLiteral("02");
    Registro r(LayoutDetalhe400());
    // NumeroDocumento fills two fields, the 25 places at 38 and the 10 at 78. NossoNumero goes in
    // at its full ten places, unlike on the slip. A missing discount date is sent as "0" for the
    // numeric field to fill. Sequencia is the list's size plus one, taken before this record is
    // appended: with the header alone in the list, the title gets 2.
    r.set("TipoInscricao", c.TipoInscricao == pFisica ? "01" : "02")
        .setSoDigitos("CNPJCPF", c.CNPJCPF())
        .set("Convenio", numeroNoCampo(Nome, "Convênio", c.Convenio, 10))
        .set("NumeroDocumento", t.NumeroDocumento)
        .set("NossoNumero", t.NossoNumero())
        .set("Carteira", t.Carteira())
        .set("Ocorrencia", CodigoOcorrenciaRemessa(t.OcorrenciaOriginal.Tipo))
        .set("Documento", t.NumeroDocumento)
        .set("Vencimento", data6Curto(t.Vencimento()))
        .set("Valor", centavosCurto(t.ValorDocumento()))
        .set("Banco", VORaBanco->Numero())
        .set("Agencia", numeroNoCampo(Nome, "Agência", c.Agencia(), 5))
        .set("Especie", especie)
        .set("Aceite", t.Aceite == atSim ? "A" : "N")
        .set("DataDocumento", data6Curto(t.DataDocumento))
        .set("Instrucao1", aparado(t.Instrucao1))
        .set("Instrucao2", aparado(t.Instrucao2))
        .set("ValorMora", centavosCurto(t.ValorMoraJuros))
        .set("DataDesconto", t.DataDesconto.isValid() ? data6(t.DataDesconto) : QStringLiteral("0"))
        .set("ValorDesconto", centavosCurto(t.ValorDesconto))
        .set("ValorIOF", centavosCurto(t.ValorIOF))
        .set("ValorAbatimento", centavosCurto(t.ValorAbatimento))
        .set("TipoSacado", tipoSacado)
        .setSoDigitos("CNPJCPFSacado", s.CNPJCPF)
        .set("NomeSacado", s.NomeSacado)
        .set("Endereco", s.Logradouro.trimmed() + u' ' + s.Numero.trimmed())
        .set("Bairro", s.Bairro)
        .set("CEP", cep8Curto(s.CEP))
        .set("Cidade", s.Cidade)
        .set("UF", s.UF)
        .set("NomeAvalista", s.Avalista())
        .set("DataProtesto", data6Curto(t.Vencimento()))
        .set("DiasProtesto", t.DiasDeProtesto())
        .set("Sequencia", static_cast<int>(ARemessa.size()) + 1);
    ARemessa.append(r.montar());
}

// Called by LerRetorno once the lines are known to fit 400 places. Checks the header, takes the
// payee's data from the first detail, then makes one title per record of type 1. Positions given
// to posicao are one-based, as in the layout.
void TVORaBancoVotorantim::LerRetorno400(const LinhasRetorno& ARetorno)
{
    TVORaBoleto& b = Boleto();
    const LinhaRetorno h = ARetorno.first();
    ConferirBancoRetorno(posicao(h, 77, 3));
    b.DataArquivo = lerData6(posicao(h, 100, 6));
    b.NumeroArquivo = static_cast<int>(paraInteiro(posicao(h, 395, 6)));
    TVORaCedente& c = b.Cedente;
    const QString codigo = posicao(h, 27, 10).trimmed().toString();
    // The configured code is padded to ten places before comparing, so "12345" matches
    // "0000012345" in the file. With LeCedenteRetorno the check is skipped and the file's code
    // replaces the configured one further down.
    if (!b.LeCedenteRetorno && codigo != padEsquerda(c.CodigoCedente, 10))
        throw Erro(QStringLiteral("Código do Cedente do arquivo inválido ") + codigo);
    if (ARetorno.size() < 3)
        throw Erro(QStringLiteral("O Arquivo de Retorno:\r\n%1\r\nnão tem registros de títulos.").arg(b.NomeArqRetorno));
    const LinhaRetorno d1 = ARetorno.at(1);
    // Set before the CNPJ or CPF, because setCNPJCPF chooses which of the two to validate by
    // TipoInscricao. It is taken from the file even when LeCedenteRetorno is off.
    c.TipoInscricao = posicao(d1, 2, 2) == u"01" ? pFisica : pJuridica;
    if (b.LeCedenteRetorno) {
        c.CodigoCedente = codigo;
        // setCNPJCPF throws before storing an invalid number, so the payee keeps the number it had
        // and the titles are still read.
        try {
            c.setCNPJCPF(posicao(d1, 4, 14).toString());
        } catch (const Erro&) {
        }
    }

    b.ListadeBoletos.Clear();
    // Room for every line but the header and the trailer, so the titles are built in one block.
    // Skipped lines just leave some of it unused.
    b.ListadeBoletos.Reservar(ARetorno.size() - 2);
    // These two live for the whole loop, so that titles can share texts and occurrence lookups
    // instead of repeating them for each line.
    TextosRetorno textos;
    MemoriaDoRetorno memoria(*this);
    // The header and the trailer are left out by position, first and last. The index counts from
    // zero, hence the i + 1 passed on below as the line number.
    for (int i = 1; i < ARetorno.size() - 1; ++i) {
        const LinhaRetorno l = ARetorno.at(i);
        if (!l.startsWith(u'1'))
            continue;
        // The line has to be fetched before the title is created: CriarTituloNaLista fills
        // LinhaArquivo from the last line read.
        TVORaTitulo& t = b.CriarTituloNaLista();
        t.SeuNumero = textos.texto(posicao(l, 38, 25));
        t.setNossoNumero(posicao(l, 63, 10), textos);
        // The file has two places for the wallet while the bank's size is 1, so "06" is stored as
        // "6"; "00" stays "00", because zero is not adjusted.
        t.setCarteira(QStringView(CampoCurto(posicao(l, 99, 2))));
        const int ocorrencia = lerCodigoRetorno(posicao(l, 101, 2), i + 1, "Ocorrencia", 101, Nome);
        t.OcorrenciaOriginal.Tipo = memoria.tipo(ocorrencia);
        // Read directly, without the "00" test of data6SeHouver used for the due and credit dates.
        t.DataOcorrencia = lerData6(posicao(l, 111, 6));
        t.NumeroDocumento = textos.texto(posicao(l, 117, 10));
        t.setVencimento(data6SeHouver(posicao(l, 147, 6)));
        t.setValorDocumento(lerValorFixo<13>(l, 153));
        // The reverse of the codes the detail writes; a code outside these three is kept as its
        // two characters.
        const QString especie = posicao(l, 174, 2).toString();
        t.EspecieDoc = especie == u"01" ? QStringLiteral("DM") : especie == u"08" ? QStringLiteral("DS")
            : especie == u"31"                                                    ? QStringLiteral("CC")
                                                                                  : especie;
        t.ValorDespesaCobranca = lerValorFixo<13>(l, 176);
        t.ValorOutrasDespesas = lerValorFixo<13>(l, 189);
        // From here to ValorOutrosCreditos the amounts are six adjoining fields of 13 places, 215
        // to 292; places 202 to 214 before them are not read.
        t.ValorIOF = lerValorFixo<13>(l, 215);
        t.ValorAbatimento = lerValorFixo<13>(l, 228);
        t.ValorDesconto = lerValorFixo<13>(l, 241);
        t.ValorPago = lerValorFixo<13>(l, 254);
        t.ValorMoraJuros = lerValorFixo<13>(l, 267);
        t.ValorOutrosCreditos = lerValorFixo<13>(l, 280);
        t.DataCredito = data6SeHouver(posicao(l, 296, 6));
        // Rejection reasons are read for these two bank codes only, tested on the number in the
        // file and not on the kind it maps to.
        if (ocorrencia == 3 || ocorrencia == 16) {
            // Four reasons of two places each, at 367, 369, 371 and 373. A zero skips just that
            // slot, so a reason after an empty one is still found.
            for (int p = 367; p <= 373; p += 2) {
                const int m = lerCodigoRetorno(posicao(l, p, 2), i + 1, "MotivoRejeicao", p, Nome);
                if (m == 0)
                    continue;
                // The code is kept as written, leading zero included, and its description is
                // appended right after, so both lists stay in step. The description depends on the
                // occurrence kind, which must already be set on the title.
                t.MotivoRejeicaoComando.append(posicao(l, p, 2).toString());
                t.DescricaoMotivoRejeicaoComando.append(memoria.descricaoMotivo(t.OcorrenciaOriginal.Tipo, m));
            }
        }
    }
}

QUOREL_CLASSE_DE_BANCO(TVORaBancoVotorantim)

} // namespace quorel::bancos
