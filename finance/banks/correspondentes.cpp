/*
 * Holds the steps of writing and reading CNAB 400 files that several banks share, with each bank's
 * differences passed in as arguments or small structs. For a return, lerCabecalho400 checks the
 * file and settles the payee, then lerDetalhes400 rebuilds the title list from the same lines; the
 * latter repeats none of those checks, so the header has to come first. For a remittance, the
 * totals gathered along the way end in gerarTrailerComTotais, which has to run after the details
 * because it numbers itself from the lines already collected. Results of a reading land in the
 * TVORaBoleto reached through the bank object.
 */
#include "finance/banks/correspondentes.h"

#include "base/errors.h"
#include "finance/banks/banco.h"
#include "finance/banks/boleto.h"
#include "finance/banks/padrao.h"
#include "finance/banks/registro.h"
#include "finance/banks/tabelas.h"
#include "finance/banks/util.h"

namespace quorel::bancos::correspondentes {

namespace {

using F = Formato;

// The tables' rows are data, in tabelas/correspondentes.tsv, made into these arrays at build time.
#include "finance/banks/tabelas/correspondentes.inc"

} // namespace

int restoModulo11(QStringView texto, int pesoMaximo)
{
    // With "1234" and a top weight of 3 the sum is 4*2 + 3*3 + 2*2 + 1*3 = 24, which gives 2. An
    // empty text gives 0.
    int soma = 0;
    int peso = 2;
    for (qsizetype i = texto.size() - 1; i >= 0; --i) {
        // A character that is not a digit adds nothing but still uses up a weight: "1-2" with a
        // top weight of 7 sums 2*2 + 0*3 + 1*4 = 8, not the 7 of "12".
        const QChar c = texto.at(i);
        soma += (c.isDigit() ? c.digitValue() : 0) * peso;
        peso = peso == pesoMaximo ? 2 : peso + 1;
    }
    return soma % 11;
}

QString especie400(const QString& especie, std::span<const CodigoEspecie> tabela, bool ignorarCaixa)
{
    const QString e = especie.trimmed();
    const Qt::CaseSensitivity caixa = ignorarCaixa ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (const CodigoEspecie& c : tabela)
        if (e.compare(QLatin1StringView(c.nome), caixa) == 0)
            return QLatin1StringView(c.codigo).toString();
    // The unmatched name goes back trimmed, in the case it was given.
    return e;
}

std::span<const CodigoEspecie> especiesSafra() { return kEspeciesSafra; }
std::span<const CodigoEspecie> especiesBic() { return kEspeciesBic; }

QString tipoSacado(TVORaPessoa p, const char* outro)
{
    switch (p) {
    case pFisica: return QStringLiteral("01");
    case pJuridica: return QStringLiteral("02");
    default: return QLatin1StringView(outro).toString();
    }
}

QString caracteristicaTitulo(const QString& nomeBanco, TVORaCaracTitulo c)
{
    switch (c) {
    case tcSimples: return QStringLiteral("1");
    case tcVinculada: return QStringLiteral("2");
    // The refusals must not come back: there is no return after them, and control would run on
    // into the next case.
    case tcCaucionada: recusarSemCodigo(nomeBanco, "a característica do título (posição 108)", "caucionada");
    case tcDescontada: recusarSemCodigo(nomeBanco, "a característica do título (posição 108)", "descontada");
    case tcVendor: recusarSemCodigo(nomeBanco, "a característica do título (posição 108)", "vendor");
    default: recusarSemCodigo(nomeBanco, "a característica do título (posição 108)", "outra");
    }
}

const LayoutRegistro& trailerComTotais400()
{
    // The fields follow one another without a gap: blanks 2-368, count 369-376, sum 377-391,
    // remittance number 392-394. A change of one width moves those after it.
    static const LayoutRegistro l("Trailer CNAB 400 com totais", kPadraoTrailer400, {
                                                                                        {2, 367, F::Brancos, ""},
                                                                                        {369, 8, F::N, "Quantidade"},
                                                                                        {377, 15, F::N, "Total"},
                                                                                        {392, 3, F::N, "NumeroRemessa"},
                                                                                    });
    return l;
}

void gerarTrailerComTotais(const Totais400& totais, QStringList& remessa)
{
    Registro r(trailerComTotais400());
    // The sequence is the trailer's own line number, so it is taken before the append: with 5
    // lines collected the trailer is number 6. Remittance 1234 is written as 234.
    r.set("Quantidade", totais.quantidade)
        .set("Total", centavosCurto(totais.total))
        .set("NumeroRemessa", totais.numeroTresDigitos())
        .set("Sequencia", static_cast<int>(remessa.size()) + 1);
    remessa.append(r.montar());
}

QString lerCabecalho400(TVORaBancoClass& b, const LinhasRetorno& linhas, const Cabecalho400& c)
{
    TVORaBoleto& boleto = b.Boleto();
    const LinhaRetorno h = linhas.at(0);
    // The caller must pass at least the header line, which is read before the number of lines is
    // checked.
    if (paraInteiro(posicao(h, 77, 3), nullptr, -1) != c.banco)
        throw Erro(boleto.NomeArqRetorno + QStringLiteral(" não é um arquivo de retorno do ") + b.Nome);
    if (linhas.size() < 2)
        throw Erro(QStringLiteral("O Arquivo de Retorno:\r\n%1\r\nnão tem registros de títulos.").arg(boleto.NomeArqRetorno));
    const QString empresa = posicao(h, 27, c.tamCodigo).trimmed().toString();
    boleto.NumeroArquivo = static_cast<int>(paraInteiro(posicao(h, c.posNumeroArquivo, c.tamNumeroArquivo)));
    boleto.DataArquivo = data6Retorno(posicao(h, 95, 6));
    b.ValidarDadosRetorno(c.agencia, c.conta, QString());
    TVORaCedente& cedente = boleto.Cedente;
    // The bank answers with the code zero-filled; a remittance may have sent it as typed.
    if (!boleto.LeCedenteRetorno && empresa != padEsquerda(cedente.CodigoCedente, c.tamCodigo)
        && empresa != cedente.CodigoCedente.trimmed())
        throw Erro(QStringLiteral("Código da Empresa do arquivo inválido."));
    const LinhaRetorno d1 = linhas.at(1);
    // The first detail decides for the whole file; any kind other than 1 counts as a company.
    const bool fisica = paraInteiro(posicao(d1, 2, 2)) == 1;
    cedente.TipoInscricao = fisica ? pFisica : pJuridica;
    if (boleto.LeCedenteRetorno) {
        // A CPF fills only the last 11 of the 14 positions: 7-17 instead of 4-17.
        cedente.setCNPJCPF((fisica ? posicao(d1, 7, 11) : posicao(d1, 4, 14)).toString());
        cedente.CodigoCedente = empresa;
        cedente.Nome = posicao(h, 47, 30).trimmed().toString();
    }
    return empresa;
}

QString codigoCedenteImpresso(const TVORaBancoClass& b)
{
    const TVORaCedente& c = b.Cedente();
    return c.Agencia() + u'-' + c.AgenciaDigito + u'/' + c.Conta() + u'-' + c.ContaDigito;
}

QDate data6Retorno(LinhaRetorno s)
{
    // Zeros mean no date, so they give a null one without reaching lerData6.
    if (paraInteiro(s) == 0)
        return {};
    return lerData6(s);
}

void lerDetalhes400(TVORaBancoClass& b, const LinhasRetorno& linhas, const Leitura400& l)
{
    TVORaBoleto& boleto = b.Boleto();
    boleto.ListadeBoletos.Clear();
    // Leaves out the header and the trailer, so there must be at least two lines, as
    // lerCabecalho400 ensures.
    boleto.ListadeBoletos.Reservar(linhas.size() - 2);
    TextosRetorno textos;
    MemoriaDoRetorno memoria(b);
    // The last line is skipped by its position, whatever it starts with.
    for (qsizetype i = 1; i + 1 < linhas.size(); ++i) {
        const LinhaRetorno d = linhas.at(i);
        if (!d.startsWith(u'1'))
            continue;
        const int n = static_cast<int>(i) + 1;
        TVORaTitulo& t = boleto.CriarTituloNaLista();
        t.SeuNumero = textos.texto(posicao(d, 38, 25));
        t.NumeroDocumento = textos.texto(posicao(d, 117, 10));
        const int codigo = lerCodigoRetorno(posicao(d, 109, 2), n, "CodigoOcorrencia", 109, b.Nome);
        t.OcorrenciaOriginal.Tipo = memoria.tipo(codigo);
        const LinhaRetorno motivo = posicao(d, l.posMotivo, l.tamMotivo);
        // A blank reason is passed over before it is read as a code, since blanks are not a number
        // and are no error here.
        if (!motivo.trimmed().isEmpty() && (!l.motivoSoRecusado || codigo == 3)) {
            const int m = lerCodigoRetorno(motivo, n, "MotivoRejeicao", l.posMotivo, b.Nome);
            // A reason of "00" is kept only with motivoZeroConta; "05" is kept either way.
            if (m > 0 || l.motivoZeroConta)
                memoria.acrescentarMotivo(t, CampoCurto(motivo.trimmed()), m);
        }
        t.DataOcorrencia = data6Retorno(posicao(d, 111, 6));
        // A day of "00" means no due date was sent, and the title's due date is then left
        // untouched.
        if (posicao(d, 147, 2) != u"00")
            t.setVencimento(data6Retorno(posicao(d, 147, 6)));
        t.setValorDocumento(lerValorFixo<13>(d, 153));
        lerValoresRetorno400(d, t);
        if (l.lerOutrosCreditos)
            t.ValorOutrosCreditos = lerValorFixo<13>(d, 280);
        t.setNossoNumero(posicao(d, 63, l.tamNossoNumero), textos);
        t.setCarteira(QStringView(CampoCurto(posicao(d, 108, 1))));
        if (l.lerDataCredito)
            t.DataCredito = data6Retorno(posicao(d, 296, 6));
    }
}

} // namespace quorel::bancos::correspondentes
