/*
 * Stores label layouts with their field rows, turns them into ".etq" text and back, and sends
 * sample labels to a printer. The database side works on whole layouts: carregar builds one from
 * its row and field rows, gravar writes one back. importar parses the complete file through lerEtq
 * and then hands the layouts one by one to gravar. previa turns a layout into a list of placed
 * samples, and imprimirTeste walks that same list, so the screen and the paper show the same
 * elements. No layout is kept between calls; callers own the ones they pass.
 */
#include "admin/etiquetas.h"

#include "app/data/dados.h"
#include "base/errors.h"
#include "base/textcodec.h"
#include "db/conexao.h"
#include "devices/ports/device.h"
#include "devices/labels/etiqueta.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QStringDecoder>

namespace quorel {

namespace {
// The field list: the name the operator picks and the product column it stands for.
struct CampoProdutoEtq {
    // Accented UTF-8 text, so it is read with fromUtf8; coluna is plain ASCII and goes through
    // fromLatin1.
    const char* nome;
    const char* coluna;
};
// The order here is the order of nomesCampos, and so of the editor's list. The names are also what
// the field rows and the files store, so renaming one leaves older rows without a match in
// campoDe.
constexpr CampoProdutoEtq kCamposEtq[] = {
    {"CÓDIGO", "FK_PRODUTO"},
    {"DESCRIÇÃO", "DESCRICAO"},
    {"CÓDIGO DE BARRA", "CODBARRA"},
    {"REFERÊNCIA", "REFERENCIA"},
    {"PREÇO", "PR_VENDA"},
    {"PREÇO ATACADO", "PRECO_ATACADO"},
    {"LOCALIZAÇÃO", "LOCALIZACAO"},
    {"UNIDADE", "UNIDADE"},
    {"GRUPO", "GRUPO"},
};
// Must stay equal to the entry of the same name in kCamposEtq: previa compares a row's DESCRICAO
// with it to choose the bar code over a text.
const QString kCodigoBarraEtq = QStringLiteral("CÓDIGO DE BARRA");

// The sample texts of each preview column, and its bar code's digits.
const QStringList kAmostrasEtq[3] = {
    {QStringLiteral("001"), QStringLiteral("BATATA"), QStringLiteral("05 UN"), QStringLiteral("R$ 10,00"), QStringLiteral("REF. 102030")},
    {QStringLiteral("002"), QStringLiteral("MELANCIA"), QStringLiteral("10 UN"), QStringLiteral("R$ 10,00"), QStringLiteral("REF. 102030")},
    {QStringLiteral("003"), QStringLiteral("BANANA"), QStringLiteral("10 UN"), QStringLiteral("R$ 10,00"), QStringLiteral("REF. 102030")},
};
const QString kBarrasEtq[3] = {QStringLiteral("9788543105932"), QStringLiteral("9788543105933"), QStringLiteral("9788543105933")};

// The tag plus 14 values. lerEtq reads c[1] to c[14] of a CAB line, and this bound keeps those
// indexes valid.
constexpr int kCamposCabEtq = 15;
// The tag plus 8 values, c[1] to c[8] of a DET line.
constexpr int kCamposDetEtq = 9;

// Text that is not a whole number gives 0: " 12 " reads as 12, while "12,5" and "" read as 0.
int inteiroEtq(const QString& t)
{
    bool ok = false;
    const int v = t.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// The position in nomes is cast to E, so each array below has to follow the numeric order of its
// enum: "dpi300", at position 1, becomes TVORaETQDPI(1). Case and outer blanks are ignored, and an
// unknown or empty name gives padrao.
template <class E, std::size_t N>
E porNomeEtq(const QString& nome, const char* const (&nomes)[N], E padrao)
{
    for (std::size_t i = 0; i < N; ++i)
        if (nome.trimmed().compare(QLatin1String(nomes[i]), Qt::CaseInsensitive) == 0)
            return E(i);
    return padrao;
}
const char* const kDpiEtq[] = {"dpi203", "dpi300", "dpi600"};
const char* const kBackFeedEtq[] = {"bfNone", "bfOn", "bfOff"};
const char* const kModelosEtq[] = {"etqNenhum", "etqPpla", "etqPplb", "etqZPLII", "etqEpl2", "etqEscLabel"};

QString textoArquivoEtq(const QByteArray& bytes)
{
    // UTF-8 when the bytes are valid UTF-8; otherwise the code page older files were written in.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder returns a lazy result, and storing it in a QString is what runs the decoding;
    // hasError has no answer before that. "PREÇO" in the older code page holds the byte 0xC7
    // followed by the letter O, which is not valid UTF-8, so that file takes the fallback.
    const QString t = utf8(bytes);
    if (!utf8.hasError())
        return t;
    return deAnsi(bytes);
}

// Inserts without clearing: gravar has already deleted the old rows and holds the transaction
// open. carregar sorts by CODIGO, so the rows keep their order as long as Numerador, called here
// once per row in list order, hands out rising codes.
void inserirCamposEtq(Conexao& c, TDados& dados, int layout, const QList<CampoEtiqueta>& campos)
{
    for (const CampoEtiqueta& f : campos) {
        // A known DESCRICAO decides CAMPO; with an unknown one the row's own campo is stored as
        // given. FONTES and VISIVEL keep their first character, and an empty VISIVEL is stored as
        // NULL.
        const QString campo = EtiquetasLogica::campoDe(f.descricao);
        c.executar(QStringLiteral("INSERT INTO ETIQUETA_CAMPOS (CODIGO, FK_ETIQUETAS, DESCRICAO, CAMPO, COLUNA, LINHA, "
                                  "FONTES, CARACTERES, MULT_HORIZONTAL, MULT_VERTICAL, VISIVEL) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {dados.Numerador(QStringLiteral("ETIQUETA_CAMPOS")), layout, f.descricao,
                    campo.isEmpty() ? f.campo : campo, f.coluna, f.linha, f.fontes.left(1), f.caracteres,
                    f.multHorizontal, f.multVertical, f.visivel.isEmpty() ? QVariant() : QVariant(f.visivel.left(1))});
    }
}
} // namespace

QStringList EtiquetasLogica::nomesCampos()
{
    QStringList r;
    for (const CampoProdutoEtq& c : kCamposEtq)
        r << QString::fromUtf8(c.nome);
    return r;
}

// Case and accents must match after trimming: " PREÇO " gives PR_VENDA, "Preço" gives an empty
// string. gravar and lerEtq take the empty result as a sign to keep the campo the row already has.
QString EtiquetasLogica::campoDe(const QString& descricao)
{
    for (const CampoProdutoEtq& c : kCamposEtq)
        if (descricao.trimmed() == QString::fromUtf8(c.nome))
            return QString::fromLatin1(c.coluna);
    return {};
}

QList<LayoutEtiqueta> EtiquetasLogica::listar()
{
    QList<LayoutEtiqueta> r;
    // The codes are gathered and the query finished before carregar runs its own two queries per
    // layout, so this cursor is not held open across them.
    QList<int> codigos;
    QSqlQuery q = m_dados.Conexao.executar(QStringLiteral("SELECT CODIGO FROM ETIQUETAS ORDER BY CODIGO"));
    while (q.next())
        codigos << q.value(0).toInt();
    q.finish();
    for (int c : std::as_const(codigos))
        r << carregar(c);
    return r;
}

LayoutEtiqueta EtiquetasLogica::carregar(int codigo)
{
    LayoutEtiqueta l;
    QSqlQuery q = m_dados.Conexao.executar(
        QStringLiteral("SELECT CODIGO, DESCRICAO, LARGURA, ALTURA, ESQUERDA, TOPO, COLUNAS, ESPACAMENTO, BARRA_ALTURA, "
                       "BARRA_LARGURA, BARRA_FINA, DPI, BACKFEED, PORTA, MODELO FROM ETIQUETAS WHERE CODIGO = ?"),
        {codigo});
    // A code without a row is an error and not an empty layout, so a caller that gets a result can
    // use it without a test.
    if (!q.next())
        throw Erro(QStringLiteral("Etiqueta %1 não encontrada.").arg(codigo));
    // Values are read by position: this block and the SELECT list above have to change together.
    l.codigo = q.value(0).toInt();
    l.descricao = q.value(1).toString();
    l.largura = q.value(2).toDouble();
    l.altura = q.value(3).toDouble();
    l.esquerda = q.value(4).toDouble();
    l.topo = q.value(5).toDouble();
    l.colunas = q.value(6).toInt();
    l.espacamento = q.value(7).toDouble();
    l.barraAltura = q.value(8).toDouble();
    l.barraLargura = q.value(9).toDouble();
    l.barraFina = q.value(10).toDouble();
    l.dpi = q.value(11).toString();
    l.backfeed = q.value(12).toString();
    l.porta = q.value(13).toString();
    l.modelo = q.value(14).toString();
    q.finish();
    QSqlQuery c = m_dados.Conexao.executar(
        QStringLiteral("SELECT DESCRICAO, CAMPO, COLUNA, LINHA, FONTES, CARACTERES, MULT_HORIZONTAL, MULT_VERTICAL, VISIVEL "
                       "FROM ETIQUETA_CAMPOS WHERE FK_ETIQUETAS = ? ORDER BY CODIGO"),
        {codigo});
    while (c.next()) {
        CampoEtiqueta f;
        f.descricao = c.value(0).toString();
        f.campo = c.value(1).toString();
        f.coluna = c.value(2).toInt();
        f.linha = c.value(3).toInt();
        f.fontes = c.value(4).toString().trimmed();
        f.caracteres = c.value(5).toInt();
        f.multHorizontal = c.value(6).toInt();
        f.multVertical = c.value(7).toInt();
        f.visivel = c.value(8).toString().trimmed();
        l.campos << f;
    }
    return l;
}

void EtiquetasLogica::gravar(LayoutEtiqueta& layout)
{
    // Checked before the transaction opens, so a refused layout writes nothing and uses up no
    // code.
    if (layout.campos.size() > kMaximoCampos)
        throw Erro(QStringLiteral("Uma etiqueta tem no máximo %1 campos.").arg(kMaximoCampos));
    Conexao& c = m_dados.Conexao;
    Transacao t(c);
    const bool nova = layout.codigo <= 0;
    const int codigo = nova ? m_dados.Numerador(QStringLiteral("ETIQUETAS")) : layout.codigo;
    const QVariantList valores {layout.descricao, layout.largura, layout.altura, layout.esquerda, layout.topo,
                                layout.colunas, layout.espacamento, layout.barraAltura, layout.barraLargura,
                                layout.barraFina, layout.dpi, layout.backfeed, layout.porta, layout.modelo, codigo};
    // One statement serves both cases: MATCHING (CODIGO) updates the row when the code exists and
    // inserts it otherwise. CODIGO comes last in the column list, which is why codigo ends
    // valores.
    c.executar(QStringLiteral("UPDATE OR INSERT INTO ETIQUETAS (DESCRICAO, LARGURA, ALTURA, ESQUERDA, TOPO, COLUNAS, "
                              "ESPACAMENTO, BARRA_ALTURA, BARRA_LARGURA, BARRA_FINA, DPI, BACKFEED, PORTA, MODELO, CODIGO) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) MATCHING (CODIGO)"),
               valores);
    // The field rows are replaced as a whole, so a changed, dropped or moved row needs no
    // comparison with the stored ones. Their own codes therefore change at each save.
    c.executar(QStringLiteral("DELETE FROM ETIQUETA_CAMPOS WHERE FK_ETIQUETAS = ?"), {codigo});
    inserirCamposEtq(c, m_dados, codigo, layout.campos);
    t.commit();
    // Written back after the commit: if a statement above throws, a new layout still has codigo 0
    // and can be saved again as new.
    layout.codigo = codigo;
    for (CampoEtiqueta& f : layout.campos)
        if (const QString campo = campoDe(f.descricao); !campo.isEmpty())
            f.campo = campo;
}

void EtiquetasLogica::remover(int codigo)
{
    Conexao& c = m_dados.Conexao;
    Transacao t(c);
    // The field rows go first, so at no point does a row refer to a layout already deleted. A code
    // that does not exist deletes nothing and raises no error.
    c.executar(QStringLiteral("DELETE FROM ETIQUETA_CAMPOS WHERE FK_ETIQUETAS = ?"), {codigo});
    c.executar(QStringLiteral("DELETE FROM ETIQUETAS WHERE CODIGO = ?"), {codigo});
    t.commit();
}

// 50.5 becomes "50.50", loses its last zero and ends as "50,5"; 50 becomes "50.00" and then "50".
// The pattern is tied to the end of the text, so the zero inside "50" stays. Further decimals are
// rounded to two.
QString EtiquetasLogica::numero(double v)
{
    // The column's text: shortest form, decimal comma, no thousands separator.
    return QString::number(v, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$"))).replace(u'.', u',');
}

double EtiquetasLogica::lerNumero(const QString& texto)
{
    QString t = texto.trimmed();
    // Dots count as thousands separators when a comma is present: "1.234,5" reads as 1234.5.
    // Without a comma the dot is the decimal point, so "50.5" reads as 50.5. Unreadable or empty
    // text gives 0.
    if (t.contains(u','))
        t = t.remove(u'.').replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : 0.0;
}

// lerEtq reads these fields by index, so their order is fixed; the vertical multiplier comes
// before the horizontal one, the reverse of the SELECT in carregar. The code and VISIVEL are not
// written, so an imported layout has neither.
QByteArray EtiquetasLogica::exportar(const LayoutEtiqueta& l)
{
    QStringList linhas;
    linhas << QStringList {QStringLiteral("CAB"), l.descricao, numero(l.largura), numero(l.altura), numero(l.esquerda),
                           numero(l.topo), QString::number(l.colunas), numero(l.espacamento), numero(l.barraAltura),
                           numero(l.barraLargura), numero(l.barraFina), l.dpi, l.backfeed, l.porta, l.modelo}
                  .join(u'|');
    for (const CampoEtiqueta& f : l.campos)
        linhas << QStringList {QStringLiteral("DET"), f.campo, QString::number(f.coluna), QString::number(f.linha), f.fontes,
                               QString::number(f.caracteres), f.descricao, QString::number(f.multVertical),
                               QString::number(f.multHorizontal)}
                      .join(u'|');
    QByteArray saida;
    for (const QString& linha : std::as_const(linhas))
        saida += paraAnsi(linha) + "\r\n";
    return saida;
}

// A DET line belongs to the CAB line read last, which is r.last(). The result is local, so an
// exception at any line hands the caller no partial list.
QList<LayoutEtiqueta> EtiquetasLogica::lerEtq(const QByteArray& conteudo)
{
    QList<LayoutEtiqueta> r;
    const QStringList linhas = textoArquivoEtq(conteudo).split(u'\n');
    for (qsizetype n = 0; n < linhas.size(); ++n) {
        QString linha = linhas[n];
        if (linha.endsWith(u'\r'))
            linha.chop(1);
        if (linha.trimmed().isEmpty())
            continue;
        // Empty fields keep their place: "CAB|X|50||..." has an empty ALTURA, not a shifted one.
        const QStringList c = linha.split(u'|', Qt::KeepEmptyParts);
        const QString tipo = c.first().trimmed();
        // Has to run before any index above 0 is used. It sets a minimum: extra fields at the end
        // of a line are ignored. The line number starts at 1 and counts blank lines too, so it
        // matches what a text editor shows.
        const auto curta = [&](int precisa) {
            if (c.size() < precisa)
                throw Erro(QStringLiteral("Arquivo de etiquetas inválido: a linha %1 tem %2 campos, e uma linha %3 precisa de %4. "
                                          "Nada foi importado.")
                               .arg(n + 1)
                               .arg(c.size())
                               .arg(tipo)
                               .arg(precisa));
        };
        if (tipo == u"CAB") {
            curta(kCamposCabEtq);
            LayoutEtiqueta l;
            l.descricao = c[1];
            l.largura = lerNumero(c[2]);
            l.altura = lerNumero(c[3]);
            l.esquerda = lerNumero(c[4]);
            l.topo = lerNumero(c[5]);
            l.colunas = int(lerNumero(c[6]));
            l.espacamento = lerNumero(c[7]);
            l.barraAltura = lerNumero(c[8]);
            l.barraLargura = lerNumero(c[9]);
            l.barraFina = lerNumero(c[10]);
            l.dpi = c[11];
            l.backfeed = c[12];
            l.porta = c[13];
            l.modelo = c[14];
            r << l;
        } else if (tipo == u"DET") {
            curta(kCamposDetEtq);
            if (r.isEmpty())
                throw Erro(QStringLiteral("Arquivo de etiquetas inválido: a linha %1 traz um campo antes do cabeçalho (CAB). "
                                          "Nada foi importado.")
                               .arg(n + 1));
            // Tested before the append, so a fifth field row is accepted and a sixth is refused.
            // gravar has the same limit, but here the message can name the line.
            if (r.last().campos.size() >= kMaximoCampos)
                throw Erro(QStringLiteral("Arquivo de etiquetas inválido: a linha %1 passa de %2 campos na etiqueta %3. "
                                          "Nada foi importado.")
                               .arg(n + 1)
                               .arg(kMaximoCampos)
                               .arg(r.last().descricao));
            CampoEtiqueta f;
            f.campo = c[1];
            f.coluna = inteiroEtq(c[2]);
            f.linha = inteiroEtq(c[3]);
            f.fontes = c[4];
            f.caracteres = inteiroEtq(c[5]);
            f.descricao = c[6];
            f.multVertical = inteiroEtq(c[7]);
            f.multHorizontal = inteiroEtq(c[8]);
            // A known DESCRICAO overrides the CAMPO written in the file; otherwise the file's
            // value stays.
            if (const QString campo = campoDe(f.descricao); !campo.isEmpty())
                f.campo = campo;
            r.last().campos << f;
        }
        // Lines of any other kind are not ours and are passed over.
    }
    // An empty file ends here too, as does one made up of lines of other kinds.
    if (r.isEmpty())
        throw Erro(QStringLiteral("O arquivo não é um arquivo de etiquetas: nenhuma linha CAB encontrada. Nada foi importado."));
    return r;
}

QList<int> EtiquetasLogica::importar(const QByteArray& conteudo)
{
    // Parsed before the transaction opens, so a malformed file fails without touching the
    // database.
    QList<LayoutEtiqueta> layouts = lerEtq(conteudo);
    QList<int> codigos;
    Transacao t(m_dados.Conexao);
    for (LayoutEtiqueta& l : layouts) {
        // Code 0 makes gravar insert, so importing the same file twice adds its layouts twice and
        // never overwrites a stored one. gravar opens its own Transacao inside the one held here.
        l.codigo = 0;
        gravar(l);
        codigos << l.codigo;
    }
    t.commit();
    return codigos;
}

QList<ElementoPrevia> EtiquetasLogica::previa(const LayoutEtiqueta& layout)
{
    QList<ElementoPrevia> r;
    // 0 and 1 give one column, 2 and 3 give themselves, 4 and above give none. A negative value
    // passes through unchanged, and the loop below then does not run. The result cannot exceed 3,
    // the length of the sample arrays indexed by col.
    const int colunas = layout.colunas <= 1 && layout.colunas >= 0 ? 1 : (layout.colunas <= 3 ? layout.colunas : 0);
    for (int col = 0; col < colunas; ++col) {
        ElementoPrevia barras;
        bool temBarras = false;
        // The limit of five also keeps i inside the five sample texts of a column. The text
        // follows the row's position and not its field: row 0 shows "001" even when it is
        // "DESCRIÇÃO".
        for (int i = 0; i < layout.campos.size() && i < kMaximoCampos; ++i) {
            if (layout.campos[i].descricao.trimmed() == kCodigoBarraEtq) {
                // Held back until the column's texts are done. With the rows DESCRIÇÃO, CÓDIGO DE
                // BARRA and PREÇO, a column gives indexes 0, 2 and then 1. A second bar code row
                // replaces the first.
                barras = {col, i, true, kBarrasEtq[col]};
                temBarras = true;
            } else {
                r << ElementoPrevia {col, i, false, kAmostrasEtq[col][i]};
            }
        }
        // The bar code comes after the texts of its column, as the print walks them.
        if (temBarras)
            r << barras;
    }
    return r;
}

void EtiquetasLogica::imprimirTeste(const LayoutEtiqueta& layout, TVORaETQ& etq, int copias)
{
    // The device is closed before its settings change and opened again by Ativar once they are all
    // in place.
    etq.Desativar();
    // Names that are not in the tables fall back to etqNenhum, dpi203 and bfNone.
    const TVORaETQModelo modelo = porNomeEtq(layout.modelo, kModelosEtq, TVORaETQModelo::etqNenhum);
    etq.SetModelo(modelo);
    etq.ETQ().DPI = porNomeEtq(layout.dpi, kDpiEtq, TVORaETQDPI::dpi203);
    etq.SetPorta(layout.porta);
    etq.ETQ().LimparMemoria = true;
    etq.ETQ().Temperatura = 15;
    etq.ETQ().Velocidade = -1;
    etq.ETQ().BackFeed = porNomeEtq(layout.backfeed, kBackFeedEtq, TVORaETQBackFeed::bfNone);
    etq.ETQ().Unidade = TVORaETQUnidade::etqMilimetros;
    etq.Ativar();
    const bool fonteNumerica = modelo == TVORaETQModelo::etqPpla || modelo == TVORaETQModelo::etqPplb;
    for (const ElementoPrevia& e : previa(layout)) {
        const CampoEtiqueta& f = layout.campos[e.indice];
        // Each label column is shifted by the whole part of the width: with coluna 3 and largura
        // 35.5, the third column prints at 3 + 2 * 35 = 73.
        const int horizontal = f.coluna + e.coluna * int(layout.largura);
        if (e.barras) {
            etq.ImprimirBarras(TVORaETQOrientacao::orNormal, TVORaTipoCodBarra::barEAN13, int(layout.barraLargura),
                               int(layout.barraFina), f.linha, horizontal, e.texto, int(layout.barraAltura),
                               TVORaETQBarraExibeCodigo::becSIM);
        } else if (fonteNumerica && e.indice > 0) {
            // The first text sends the font as typed; the others as a number (2 when it is not one).
            bool ok = false;
            const int fonte = f.fontes.trimmed().toInt(&ok);
            etq.ImprimirTexto(TVORaETQOrientacao::orNormal, ok ? fonte : 2, 1, 1, f.linha, horizontal, e.texto, 0, false);
        } else {
            etq.ImprimirTexto(TVORaETQOrientacao::orNormal, f.fontes, 1, 1, f.linha, horizontal, e.texto, 0, false);
        }
    }
    // Ends the label built by the calls above and prints it; zero or negative copies count as one.
    etq.Imprimir(qMax(1, copias), 0);
    etq.Desativar();
}

QStringList EtiquetasLogica::portas()
{
    QStringList r;
    TVORaDevice d;
    // The three searches fill the same list, so the order of the calls is the order in which the
    // ports are offered.
    d.AcharPortasSeriais(r);
    d.AcharPortasRAW(r);
    d.AcharPortasUSB(r);
    return r;
}

} // namespace quorel
