/*
 * Writes Banco do Nordeste's CNAB 400 remittance, reads its CNAB 400 return and builds the bar
 * code and slip boxes. Small tables turn wallets, document kinds and collection types into the
 * bank's codes, and the check digit over the our number is shared by the bar code, the slip and
 * the detail record. The return reader works by column: it checks the file, replaces the
 * beneficiary's data and the title list with the file's, then makes one title per detail line.
 * Rejection reasons there are flags, one column per reason, not codes. A CNAB 240 header request
 * is refused.
 */
#include "finance/banks/banconordeste.h"

#include "base/errors.h"
#include "finance/banks/padrao.h"
#include "finance/banks/registro.h"
#include "finance/banks/tabelas.h"
#include "finance/banks/util.h"

#include <cstring>

#include <cmath>

namespace quorel::bancos {

namespace {

using F = Formato;

// Pairs a document kind's abbreviation with the code the detail record carries; especie() searches
// the rows.
struct Especie {
    const char* sigla;
    const char* codigo;
};

// The tables' rows are data, in tabelas/nordeste.tsv, made into these arrays at build time.
#include "finance/banks/tabelas/nordeste.inc"

// The lists for CNAB 240 and for CNAB 400 stay empty, and the bank's occurrences go in the third,
// common one.
const TabelaOcorrencias kTabela {{}, {}, kOcorrencias};

// Ties a flag column of the return's detail line to the text of the reason it stands for.
struct Coluna {
    int coluna;
    const char* texto;
};

// The column is always 279 plus the reason number that opens the text: column 296 is reason 17,
// column 356 is reason 77. The 77 rows run without a gap, matching the 77 columns LerRetorno400
// scans, so a new row means widening that scan too.
const Coluna kColunas[] = {
    {280, "01-Falta valor do IOC."},
    {281, "02-Não permite desconto/ abatimento."},
    {282, "03-Código do serviço inválido"},
    {283, "04-Novo vencimento igual/ menor que o da entrada."},
    {284, "05-Novo vencimento igual ao do Título."},
    {285, "06-Espécie Documento Inválida."},
    {286, "07-Espécie Documento Inexistente."},
    {287, "08-Tipo Operação Inválida."},
    {288, "09-Tipo Operação Inexistente."},
    {289, "10-Contrato Proibido para esta Carteira."},
    {290, "11-Falta Número do Contrato."},
    {291, "12-Proibido Informar Tipo de Conta."},
    {292, "13-Tipo de Conta do Contrato Inexistente."},
    {293, "14-Dígito de Contrato não confere."},
    {294, "15-Contrato Inexistente."},
    {295, "16-Data de Emissão Inválida."},
    {296, "17-Falta Valor do Título."},
    {297, "18-Vencimento Inválido."},
    {298, "19-Data Vencimento Anterior a Emissão."},
    {299, "20-Falta Vencimento Desconto."},
    {300, "21-Data Desconto Inválida."},
    {301, "22-Data Desconto Posterior ao Vencimento."},
    {302, "23-Falta Valor Desconto."},
    {303, "24-Falta Mora-1-Dia."},
    {304, "25-Banco/Agência Cobrador Inexistente."},
    {305, "26-BCO/AGE Cobrador não Cadastrado."},
    {306, "27-Código Pessoa Inválido."},
    {307, "28-Falta CEP, Banco e Agência Cobrador."},
    {308, "29-Falta Nome Sacado."},
    {309, "30-Falta Endereço."},
    {310, "31-Falta Cidade."},
    {311, "32-Falta Estado."},
    {312, "33-Estado Inválido."},
    {313, "34-Falta CPF/ CGC do Sacado."},
    {314, "35-Falta numeração - Bloquete emitido."},
    {315, "36-Título Pré-Numerado já Existente."},
    {316, "37-Dígito do Título Não Confere."},
    {317, "38-Proibido Protestar."},
    {318, "39-Proibido título pré-numerado p/ Correspondente."},
    {319, "40-Dígito Cliente/ Contrato com Erro."},
    {320, "41-Dígito Nosso Número com Erro."},
    {321, "42-Título Inexistente."},
    {322, "43-Título Liquidado."},
    {323, "44-Título Não Pode Ser Baixado."},
    {324, "45-Valor Nominal Incorreto."},
    {325, "46-Proibido Taxa – Multa p/ Correspondente."},
    {326, "47-Falta Tipo de Conta do Contrato."},
    {327, "48-Tipo de Conta Inexistente."},
    {328, "49-Dígito Contrato Não Confere."},
    {329, "50-Dígito do Título Não Confere."},
    {330, "51-Título Inexistente ou Liquidado."},
    {331, "52-Valor Abatimento Inválido."},
    {332, "53-Data Vencimento Inválida."},
    {333, "54-Estado Inválido."},
    {334, "55-Falta Tipo de Pessoa P/ Alteração de CGC/ CPF."},
    {335, "56-CPF/ CGC com Erro."},
    {336, "57-Data Emissão Inválida."},
    {337, "58-Data Vencimento Desconto Inválida."},
    {338, "59-Aceite Inválido para Espécie Documento."},
    {339, "60-Não Aceite Inválido para Espécie Documento."},
    {340, "61-Banco/ Agência Cobrador Inválido."},
    {341, "62-Limite Operacional Não Cadastrado."},
    {342, "63-Título já em situação de protesto."},
    {343, "64-Proibido alterar vencimento título descontado."},
    {344, "65-Proibido informar nosso número p/ cod. carteira."},
    {345, "66-Falta vencimento desconto-2."},
    {346, "67-Data desconto-2 inválida."},
    {347, "68-Data desconto-2 posterior ao vencimento."},
    {348, "69-Falta valor desconto-2."},
    {349, "70-Data vencimento desconto-2 inválida."},
    {350, "71-IOC maior que valor do título."},
    {351, "72-CEP não pertence ao Estado."},
    {352, "73-Seu número já existente."},
    {353, "74-Moeda Inválida para o tipo de Operação."},
    {354, "75-Moeda inexistente."},
    {355, "76-Nosso número/ dígito com erro."},
    {356, "77-Dias vencidos superior ao prazo de devolução."},
};

QString especie(const QString& e)
{
    // The match ignores surrounding blanks but not letter case. An abbreviation missing from the
    // table is returned as it came, untrimmed, which lets a title already holding the bank's code
    // pass through.
    const QString s = e.trimmed();
    for (const Especie& k : kEspecies)
        if (s == QLatin1StringView(k.sigla))
            return QLatin1StringView(k.codigo).toString();
    return e;
}

QString tipoCobranca(const TVORaCedente& c)
{
    // Who issues the slip chooses between two digits: simple collection gives 1 when the bank
    // issues and 4 otherwise, linked collection 2 or 5. Any other kind gives I, whoever issues.
    const bool banco = c.ResponEmissao == tbBancoEmite;
    switch (c.CaracTitulo) {
    case tcSimples: return banco ? QStringLiteral("1") : QStringLiteral("4");
    case tcVinculada: return banco ? QStringLiteral("2") : QStringLiteral("5");
    default: return QStringLiteral("I");
    }
}

// Short name for posicao in the readers below. Starts are the one-based columns the layouts use:
// the our number is at 63 in both.
template <typename Linha>
[[gnu::always_inline]] inline auto pos(const Linha& linha, int inicio, int tamanho) { return posicao(linha, inicio, tamanho); }

QDate dataRetorno(LinhaRetorno linha, int inicio)
{
    // The date begins with its day, so 00 there means the column was left empty, and the result is
    // a null date instead of a parse of zeros.
    return pos(linha, inicio, 2) == u"00" ? QDate() : lerData6(pos(linha, inicio, 6));
}

} // namespace

TVORaBancoNordeste::TVORaBancoNordeste(TVORaBanco* AOwner)
    : TVORaBancoClass(AOwner)
{
    // TamanhoAgencia and TamanhoConta also set how many characters LerRetorno400 cuts from the
    // return's header, so changing them changes what it reads. The our number's seven positions
    // match column 63 of the detail and its share of the bar code.
    Digito = 3;
    Nome = QStringLiteral("Banco do Nordeste");
    Numero = 4;
    TamanhoMaximoNossoNum = 7;
    TamanhoAgencia = 4;
    TamanhoConta = 7;
    TamanhoCarteira = 2;
}

QString TVORaBancoNordeste::CarteiraToTipoOperacao(const QString& carteira)
{
    // The comparison is exact, so "1" does not match "01". A wallet outside the table comes back
    // unchanged and serves as its own operation type; MontarCodigoBarras then accepts it only if
    // it has two characters.
    static const std::pair<const char*, const char*> k[] = {{"01", "21"}, {"02", "41"}, {"04", "21"}, {"05", "41"}, {"06", "31"}, {"I", "51"}};
    for (const auto& [w, o] : k)
        if (carteira == QLatin1StringView(w))
            return QLatin1StringView(o).toString();
    return carteira;
}

QString TVORaBancoNordeste::MotivoRejeicaoColuna(int coluna)
{
    // A column outside 280 to 356 gives an empty text. The texts have accents and are decoded as
    // UTF-8, unlike the plain codes of the other tables.
    for (const Coluna& c : kColunas)
        if (c.coluna == coluna)
            return QString::fromUtf8(c.texto);
    return {};
}

// The digit weighs the our number alone, 2 to 8 from the right; remainders 0 and 1 give 0.
QString TVORaBancoNordeste::CalcularDigitoVerificador(const TVORaTitulo& t)
{
    // Modulo keeps its settings between calls, so the standard ones are restored before the last
    // weight is set to 8. Seven digits then use each weight once: 1234567 gives 1*8 + 2*7 + 3*6 +
    // 4*5 + 5*4 + 6*3 + 7*2 = 112.
    Modulo.CalculoPadrao();
    Modulo.setMultiplicadorFinal(8);
    Modulo.setDocumento(t.NossoNumero());
    Modulo.Calcular();
    return QString::number(Modulo.DigitoFinal());
}

QString TVORaBancoNordeste::MontarCodigoBarras(const TVORaTitulo& t)
{
    const TVORaCedente& c = Cedente();
    const QString operacao = CarteiraToTipoOperacao(t.Carteira());
    // The operation type has two positions in the bar code; a wallet outside the table that
    // is not two characters long would shift every digit after it.
    if (operacao.size() != 2)
        throw Erro(QStringLiteral("Banco do Nordeste: a carteira \"%1\" não tem tipo de operação de duas posições "
                                  "(campo TipoOperacao do código de barras).")
                       .arg(t.Carteira()));
    // The free field adds up to 25: agency 4, account 7, account digit 1, our number 7, its check
    // digit 1, operation type 2 and three zeros. Agency and account lose their punctuation before
    // being padded, and left() cuts any excess. The our number is not padded here, so it must
    // already have its seven digits.
    const QString livre = padEsquerda(soDigitos(c.Agencia()), 4).left(4) + padEsquerda(soDigitos(c.Conta()), 7).left(7)
        + padEsquerda(c.ContaDigito, 1).left(1) + t.NossoNumero() + CalcularDigitoVerificador(t) + operacao
        + QStringLiteral("000");
    // The prefix is the bank number 4 in three digits, 004, followed by 9, the bar code's currency
    // digit for the real.
    return CodigoBarrasComCampoLivre(u"0049", t, livre);
}

QString TVORaBancoNordeste::MontarCampoNossoNumero(const TVORaTitulo& t)
{
    // The digit is worked out again at each call rather than stored, so it follows any change to
    // the our number.
    return t.NossoNumero() + u'-' + CalcularDigitoVerificador(t);
}

QString TVORaBancoNordeste::MontarCampoCodigoCedente(const TVORaTitulo&)
{
    const TVORaCedente& c = Cedente();
    return c.Agencia() + QStringLiteral(" / ") + c.Conta() + u'-' + c.ContaDigito;
}

// The slip shows the operation type and not the wallet: 01 appears as 21, the same value the bar
// code carries.
QString TVORaBancoNordeste::MontarCampoCarteira(const TVORaTitulo& t) { return CarteiraToTipoOperacao(t.Carteira()); }

TVORaBancoClass::OcorrenciasDoBanco TVORaBancoNordeste::TabelaDeOcorrencias() { return {&kTabela, c400}; }
TVORaTipoOcorrencia TVORaBancoNordeste::CodOcorrenciaToTipoRemessa(int codigo)
{
    // Reads the table from which the detail record takes its Instrucao code, so written codes can
    // be turned back into kinds.
    return tipoRemessa(codigosRemessaComuns(), codigo);
}

QString TVORaBancoNordeste::CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, int codigo)
{
    // Looks a reason up by its code in the lists common to several banks. The CNAB 400 reader does
    // not come through here; its reasons are found by column in MotivoRejeicaoColuna.
    return motivoRejeicao({motivosRejeicaoComuns()}, t, codigo);
}

// The bank has no CNAB 240 layout: refused at once rather than written as empty titles.
QString TVORaBancoNordeste::GerarRegistroHeader240(int) { recusarNaoImplementado("CNAB 240", Nome, Numero); }

// ---------------------------------------------------------------- CNAB 400

const LayoutRegistro& TVORaBancoNordeste::LayoutHeader400()
{
    // Adds the account fields to the standard header, which supplies the others the writer sets,
    // such as Agencia, Banco and Data. The account at 33 and its digit at 40 are also where
    // LerRetorno400 looks for them in the return.
    static const LayoutRegistro l("Banco do Nordeste - header CNAB 400", kPadraoHeader400, {
                                                                                               {12, 15, F::A, "Servico"},
                                                                                               {31, 2, F::Literal, "00"},
                                                                                               {33, 7, F::N, "Conta"},
                                                                                               {40, 1, F::N, "DigitoConta"},
                                                                                           });
    return l;
}

const LayoutRegistro& TVORaBancoNordeste::LayoutDetalhe400()
{
    // Rows cover what differs from the standard detail; SeuNumero, Vencimento, DiasProtesto and
    // others set by the writer come from there. Multa has two positions, room for a whole
    // percentage and no decimals. The collection type at 108 is the column the return reader takes
    // the wallet from.
    static const LayoutRegistro l("Banco do Nordeste - detalhe CNAB 400", kPadraoDetalhe400, {
                                                                                                 {2, 16, F::Brancos, ""},
                                                                                                 {18, 4, F::N, "Agencia"},
                                                                                                 {22, 2, F::Literal, "00"},
                                                                                                 {24, 7, F::N, "Conta"},
                                                                                                 {31, 1, F::N, "DigitoConta"},
                                                                                                 {32, 2, F::N, "Multa"},
                                                                                                 {34, 4, F::Brancos, ""},
                                                                                                 {63, 7, F::N, "NossoNumero"},
                                                                                                 {70, 1, F::A, "DigitoNossoNumero"},
                                                                                                 {71, 16, F::Zeros, ""},
                                                                                                 {87, 13, F::N, "ValorDescontoAntes"},
                                                                                                 {100, 8, F::Brancos, ""},
                                                                                                 {108, 1, F::A, "TipoCobranca"},
                                                                                                 {109, 2, F::N, "Instrucao"},
                                                                                                 {140, 7, F::Zeros, ""},
                                                                                                 {147, 1, F::Brancos, ""},
                                                                                                 {157, 4, F::N, "Instrucoes"},
                                                                                                 {219, 2, F::N, "TipoSacado"},
                                                                                                 {315, 12, F::T, "Complemento"},
                                                                                                 {352, 40, F::T, "Mensagem"},
                                                                                                 {394, 1, F::Literal, "0"},
                                                                                             });
    return l;
}

void TVORaBancoNordeste::GerarRegistroHeader400(int, QStringList& ARemessa)
{
    // The remittance number has no field in this header, so the parameter is left unnamed.
    const TVORaCedente& c = Cedente();
    Registro r(LayoutHeader400());
    r.set("Servico", "COBRANCA")
        .setSoDigitos("Agencia", c.Agencia())
        .setSoDigitos("Conta", c.Conta())
        .set("DigitoConta", c.ContaDigito)
        .set("NomeCedente", c.Nome)
        .set("Banco", Numero)
        .set("NomeBanco", "B. DO NORDESTE")
        .set("Data", data6Curto(Boleto().agora().date()));
    ARemessa.append(maiusculasAscii(r.montar()));
}

void TVORaBancoNordeste::GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa)
{
    const TVORaCedente& c = Cedente();
    const TVORaSacado& s = t.Sacado();
    double multa = t.PercentualMulta;
    // With MultaValorFixo, PercentualMulta holds an amount of money and is turned into a
    // percentage of the title: 8.00 on 400.00 gives 2. A title without a value gives 0 instead of
    // a division by zero.
    if (t.MultaValorFixo) {
        const double valor = t.ValorDocumento().toDouble();
        multa = valor > 0 ? t.PercentualMulta / valor * 100.0 : 0.0;
    }
    // The two instructions share one field of four positions, so each is padded to two before they
    // are joined. Otherwise 5 and 12 would run together as 512 and shift. With neither present the
    // field is four zeros.
    const QString i1 = t.Instrucao1.trimmed(), i2 = t.Instrucao2.trimmed();
    const QString instrucoes = i1.isEmpty() && i2.isEmpty() ? QStringLiteral("0000")
                                                            : padEsquerda(i1, 2) + padEsquerda(i2, 2);
    // A discount date before 1 January 2000 counts as none and is written as 0, the same as an
    // invalid one.
    const QDate dataDesconto = t.DataDesconto.isValid() && t.DataDesconto >= QDate(2000, 1, 1) ? t.DataDesconto : QDate();
    const QString tipoSacado = s.Pessoa == pFisica ? QStringLiteral("01")
        : s.Pessoa == pJuridica                    ? QStringLiteral("02")
                                                   : QStringLiteral("99");
    Registro r(LayoutDetalhe400());
    // Agency and account go in as numbers, so zeros in front are dropped here and the numeric
    // fields fill their own width. The discount is written twice, in ValorDescontoAntes and
    // ValorDesconto. Fewer than one day of protest is sent as 99. The sequence counts the lines
    // already in the list, so with the header there the first title is number 2.
    r.set("Agencia", paraInteiro(soDigitos(c.Agencia())))
        .set("Conta", paraInteiro(soDigitos(c.Conta())))
        .set("DigitoConta", c.ContaDigito)
        .set("Multa", static_cast<qint64>(std::trunc(multa)))
        .set("SeuNumero", t.SeuNumero)
        .set("NossoNumero", t.NossoNumero())
        .set("DigitoNossoNumero", CalcularDigitoVerificador(t))
        .set("ValorDescontoAntes", centavosCurto(t.ValorDesconto))
        .set("TipoCobranca", tipoCobranca(c))
        .set("Instrucao", codigoRemessa(codigosRemessaComuns(), t.OcorrenciaOriginal.Tipo))
        .set("NumeroDocumento", t.NumeroDocumento)
        .set("Vencimento", data6Curto(t.Vencimento()))
        .set("Valor", centavosCurto(t.ValorDocumento()))
        .set("Especie", especie(t.EspecieDoc))
        .set("Aceite", t.Aceite == atSim ? "S" : "N")
        .set("DataDocumento", data6Curto(t.DataDocumento))
        .set("Instrucoes", instrucoes)
        .set("ValorMora", centavosCurto(t.ValorMoraJuros))
        .set("DataDesconto", dataDesconto.isValid() ? data6(dataDesconto) : QStringLiteral("0"))
        .set("ValorDesconto", centavosCurto(t.ValorDesconto))
        .set("ValorIOF", centavosCurto(t.ValorIOF))
        .set("ValorAbatimento", centavosCurto(t.ValorAbatimento))
        .set("TipoSacado", tipoSacado)
        .setSoDigitos("CNPJCPFSacado", s.CNPJCPF)
        .set("NomeSacado", s.NomeSacado)
        .set("Endereco", s.Logradouro + u' ' + s.Numero)
        .set("Complemento", s.Complemento)
        .set("CEP", cep8Curto(s.CEP))
        .set("Cidade", s.Cidade)
        .set("UF", s.UF)
        .set("Mensagem", t.Mensagem.isEmpty() ? QString() : t.Mensagem.first())
        .set("DiasProtesto", t.DiasDeProtesto() >= 1 ? QString::number(t.DiasDeProtesto()) : QStringLiteral("99"))
        .set("Sequencia", static_cast<int>(ARemessa.size()) + 1);
    ARemessa.append(maiusculasAscii(r.montar()));
}

void TVORaBancoNordeste::LerRetorno400(const LinhasRetorno& ARetorno)
{
    TVORaBoleto& b = Boleto();
    const LinhaRetorno h = ARetorno.first();
    // The bank number is checked before anything from the file is stored in the slip component.
    ConferirBancoRetorno(pos(h, 77, 3));
    const QString nome = pos(h, 47, 30).trimmed().toString();
    const QString agencia = pos(h, 27, TamanhoAgencia).trimmed().toString();
    const QString conta = pos(h, 33, TamanhoConta).trimmed().toString();
    const QString digitoConta = pos(h, 40, 1).toString();
    b.NumeroArquivo = static_cast<int>(paraInteiro(pos(h, 109, 5)));
    // A day of 00 leaves the date as it was before the read; it is not cleared. The credit date
    // below follows the same rule.
    if (pos(h, 95, 2) != u"00")
        b.DataArquivo = lerData6(pos(h, 95, 6));
    if (pos(h, 120, 2) != u"00")
        b.DataCreditoLanc = lerData6(pos(h, 120, 6));

    // The beneficiary's registration number is taken from the line after the header. Both slices
    // end at column 17: type 11 reads the 11 digits from 7, anything else the 14 from 4.
    const LinhaRetorno d1 = ARetorno.value(1);
    const int inscricao = static_cast<int>(paraInteiro(pos(d1, 2, 2)));
    const QString cnpj = (inscricao == 11 ? pos(d1, 7, 11) : pos(d1, 4, 14)).toString();
    // This has to run before the assignments below, which overwrite the configured agency, account
    // and registration with the file's own.
    ValidarDadosRetorno(agencia, conta, cnpj);

    TVORaCedente& c = b.Cedente;
    c.Nome = nome;
    c.setCNPJCPF(cnpj);
    c.setAgencia(agencia);
    c.AgenciaDigito = QStringLiteral("0");
    c.setConta(conta);
    c.ContaDigito = digitoConta;
    // The type is accepted both as a plain code, 1 or 2, and as the length of the number, 11 or
    // 14. Any other value leaves TipoInscricao unchanged.
    if (inscricao == 1 || inscricao == 11)
        c.TipoInscricao = pFisica;
    else if (inscricao == 2 || inscricao == 14)
        c.TipoInscricao = pJuridica;

    // Titles from before the read are discarded. The reserve leaves out two lines, the header and
    // the trailer.
    b.ListadeBoletos.Clear();
    b.ListadeBoletos.Reservar(ARetorno.size() - 2);
    TextosRetorno textos;
    MemoriaDoRetorno memoria(*this);
    // The first and last lines are skipped by position, and any line between them that does not
    // start with 1 is passed over without making a title.
    for (int i = 1; i < ARetorno.size() - 1; ++i) {
        const LinhaRetorno l = ARetorno.at(i);
        if (!l.startsWith(u'1'))
            continue;
        TVORaTitulo& t = b.CriarTituloNaLista();
        t.SeuNumero = textos.texto(pos(l, 38, 25));
        t.NumeroDocumento = textos.texto(pos(l, 117, 10));
        // i + 1 is the line's number counted from one, handed over with the field's name and
        // column to identify where the code was read.
        t.OcorrenciaOriginal.Tipo = memoria.tipo(lerCodigoRetorno(pos(l, 109, 2), i + 1, "Ocorrencia", 109, Nome));
        const bool liquidado = t.OcorrenciaOriginal.Tipo == toRetornoLiquidado;
        // The flag columns: only those holding "1" (the byte itself) name a reason.
        const LinhaRetorno colunas = pos(l, 280, 77);
        // memchr jumps from one flag to the next instead of testing all 77 columns. The ++p steps
        // past the flag just handled; without it the same one would be found forever. At the end
        // of the slice the length is zero and the search returns null, which ends the loop.
        for (const char* p = colunas.data(); (p = static_cast<const char*>(std::memchr(
                                                  p, '1', static_cast<std::size_t>(colunas.data() + colunas.size() - p))));
             ++p) {
            // Turns the offset back into a column of the line: offset 0 is 280, offset 16 is 296,
            // reason 17.
            const int coluna = 280 + static_cast<int>(p - colunas.data());
            // A credit date such as 110324 begins with two ones, which would otherwise be listed
            // as reasons 17 and 18.
            if (liquidado && coluna >= 296 && coluna <= 301)
                continue; // the credit date of a paid title
            t.DescricaoMotivoRejeicaoComando.append(
                memoria.porCodigo(coluna, QStringView(), [coluna](QStringView) { return MotivoRejeicaoColuna(coluna); }));
        }
        // A missing occurrence date is stored as a null date, while a missing due date just below
        // is not set at all.
        t.DataOcorrencia = dataRetorno(l, 111);
        if (pos(l, 147, 2) != u"00")
            t.setVencimento(lerData6(pos(l, 147, 6)));
        t.setValorDocumento(lerValorFixo<13>(l, 153));
        lerValoresRetorno400(l, t);
        t.setNossoNumero(pos(l, 63, 7), textos);
        t.setCarteira(QStringView(CampoCurto(pos(l, 108, 1))));
        // The same six columns hold flags on other occurrences, so they are read as a date only
        // when the title is paid, and zeros there leave the credit date unset.
        if (liquidado && paraInteiro(pos(l, 296, 6)) > 0)
            t.DataCredito = lerData6(pos(l, 296, 6));
    }
}

QUOREL_CLASSE_DE_BANCO(TVORaBancoNordeste)

} // namespace quorel::bancos
