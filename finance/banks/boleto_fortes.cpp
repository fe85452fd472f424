/*
 * Turns the title list into a paged document and sends it to a printer, a PDF, page images or an
 * HTML page. The work has two halves: definicao builds the page layout, whose elements hold fixed
 * captions or expressions such as [Boleto.LINHA], and documento fills a dataset with one row of
 * finished values for each printed title. The report engine joins the two, and imprimirInterno
 * picks the output from Filtro. Both Imprimir overloads run the base checks first. A new printed
 * field needs its name in kCampos, its value at the same position in the row and an element in the
 * layout.
 */
#include "finance/banks/boleto_fortes.h"

#include "base/errors.h"
#include "finance/banks/banco.h"
#include "finance/banks/boleto.h"
#include "finance/banks/util.h"
#include "fiscal/core/tables/formatacao.h"
#include "report/definicao.h"
#include "report/motor.h"
#include "report/pintor.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>

namespace quorel::bancos {

using relatorio::Banda;
using relatorio::Elemento;
using relatorio::TipoElemento;

namespace {

// The currency printed in the slip's "Espécie" box. The settings' "Moeda" often holds the code the
// bank's manual gives for the real in the bar code and the files ("9"): a payer reads "R$".
QString especieMoedaImpressa(const QString& especie)
{
    // Just a blank text and these two codes are replaced; anything else, such as "US$", prints
    // trimmed as it was typed.
    const QString e = especie.trimmed();
    if (e.isEmpty() || e == QLatin1String("9") || e == QLatin1String("09"))
        return QStringLiteral("R$");
    return e;
}

// Shared by the dataset, the section and every field expression, which must all carry the same
// name to meet.
const QString kConjunto = QStringLiteral("Boleto");

// The dataset's fields, one row per title; every value already written as printed.
const QStringList kCampos = {
    QStringLiteral("TITULO"),
    QStringLiteral("BANCO"),
    QStringLiteral("LOGO"),
    QStringLiteral("LINHA"),
    QStringLiteral("BARRAS"),
    QStringLiteral("LOCAL"),
    QStringLiteral("BENEF"),
    QStringLiteral("BENEF_END"),
    QStringLiteral("DATA_DOC"),
    QStringLiteral("NUM_DOC"),
    QStringLiteral("ESPECIE_DOC"),
    QStringLiteral("ACEITE"),
    QStringLiteral("DATA_PROC"),
    QStringLiteral("USO_BANCO"),
    QStringLiteral("CARTEIRA"),
    QStringLiteral("ESPECIE"),
    QStringLiteral("VENCIMENTO"),
    QStringLiteral("AG_COD"),
    QStringLiteral("NOSSO_NUM"),
    QStringLiteral("VALOR"),
    QStringLiteral("INSTRUCOES"),
    QStringLiteral("PAGADOR"),
    QStringLiteral("PAGADOR_END"),
    QStringLiteral("PAGADOR_DOC"),
    QStringLiteral("AVALISTA"),
    QStringLiteral("AVALISTA_END"),
    QStringLiteral("ORIENTACOES"),
    QStringLiteral("CIP"),
    QStringLiteral("PIX_NOME"),
    QStringLiteral("PIX_DOC"),
    QStringLiteral("PIX_END"),
    QStringLiteral("PIX_VALOR"),
    QStringLiteral("PIX_QR"),
    QStringLiteral("PIX_LEGENDA"),
    QStringLiteral("LOGO_EMP"),
    QStringLiteral("SOFTWARE_HOUSE"),
    QStringLiteral("BENEF_L1"),
    QStringLiteral("BENEF_L2"),
    QStringLiteral("PAGADOR_L1"),
    QStringLiteral("ESPECIE_ENTREGA"),
};

// campoBoleto("LINHA") gives "[Boleto.LINHA]"; the name has to be one of kCampos.
QString campoBoleto(const char* nome) { return u'[' + kConjunto + u'.' + QLatin1StringView(nome) + u']'; }

// A missing date prints as an empty box instead of an error.
QString dataBoleto(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

// Cuts the first three characters, the length of "R$ ", because the boxes print the bare number.
// PIX_VALOR puts the symbol back itself, so this depends on formatarReais starting with a prefix
// of that length.
QString valorBoleto(Currency v) { return formatarReais(v).mid(3); }

// Appends elements to one band, measured in millimetres from its top left corner. It holds the
// band by reference, so the band must outlive it.
class Construtor {
public:
    explicit Construtor(Banda& banda)
        : m_banda(banda)
    {
    }

    Elemento& texto(double x, double y, double w, double h, const QString& t, double tamanho = 8, bool negrito = false,
                    Qt::Alignment alinhamento = Qt::AlignLeft)
    {
        Elemento e;
        e.tipo = TipoElemento::Texto;
        e.caixa = QRectF(x, y, w, h);
        e.texto = t;
        e.fonte.tamanho = tamanho;
        e.fonte.negrito = negrito;
        // Vertical centring is added to whatever the caller asks for. A text that must start at
        // the top has its alinhamento overwritten afterwards through the returned reference.
        e.alinhamento = alinhamento | Qt::AlignVCenter;
        e.fonteMinima = 5;
        m_banda.elementos << e;
        // The reference is good only until the next element is appended, which may move the stored
        // ones. Change the element at once and do not keep it.
        return m_banda.elementos.last();
    }
    void retangulo(double x, double y, double w, double h, double espessura = 0.2)
    {
        Elemento e;
        e.tipo = TipoElemento::Retangulo;
        e.caixa = QRectF(x, y, w, h);
        e.espessura = espessura;
        m_banda.elementos << e;
    }
    void linha(double x, double y, double w, double espessura = 0.2)
    {
        Elemento e;
        e.tipo = TipoElemento::Linha;
        e.caixa = QRectF(x, y, w, 0);
        e.espessura = espessura;
        m_banda.elementos << e;
    }
    // A framed field: its caption at the top, its value below.
    void caixa(double x, double y, double w, double h, const QString& rotulo, const QString& valor,
               Qt::Alignment alinhamento = Qt::AlignLeft, bool negrito = false)
    {
        // The caption takes 0.3 to 2.9 mm from the top and the value the rest, less 0.3 mm at the
        // bottom: in an 8 mm box the value is 4.8 mm tall and ends at 7.7. A box much lower than
        // that has no room for a value.
        retangulo(x, y, w, h);
        texto(x + 0.8, y + 0.3, w - 1.6, 2.6, rotulo, 5.5);
        // With an empty value just the frame and caption are drawn, for boxes filled in by hand. A
        // field expression is never empty here, even when its row value is.
        if (!valor.isEmpty())
            texto(x + 0.8, y + 2.9, w - 1.6, h - 3.2, valor, 8.5, negrito, alinhamento);
    }
    void imagem(double x, double y, double w, double h, const QString& expressao)
    {
        Elemento e;
        e.tipo = TipoElemento::Imagem;
        e.caixa = QRectF(x, y, w, h);
        // The expression may yield image bytes or a file path: LOGO carries PNG data, LOGO_EMP the
        // name of a file.
        e.texto = expressao;
        m_banda.elementos << e;
    }
    void codigo(TipoElemento tipo, double x, double y, double w, double h, const QString& expressao)
    {
        Elemento e;
        e.tipo = tipo;
        e.caixa = QRectF(x, y, w, h);
        e.texto = expressao;
        // Interleaved 2 of 5, the symbology of the slip's bar code. It is set on QR elements as
        // well; tipo tells the two apart.
        e.simbologia = QStringLiteral("I2OF5");
        m_banda.elementos << e;
    }
    // Cut line between two parts of the page.
    void corte(double y)
    {
        Elemento e;
        e.tipo = TipoElemento::Linha;
        e.caixa = QRectF(0, y, kLargura, 0);
        e.espessura = 0.1;
        m_banda.elementos << e;
    }

    static constexpr double kLargura = 203; // A4 less the 4 mm and 3 mm margins

private:
    Banda& m_banda;
};

// Logo, bank code and, on the right, a heading or the digitable line.
double cabecalhoBanco(Construtor& c, double y, const QString& direita, bool linhaDigitavel)
{
    c.imagem(0, y, 32, 8, campoBoleto("LOGO"));
    c.linha(33, y + 1, 0);
    c.texto(34, y, 20, 8, campoBoleto("BANCO"), 14, true, Qt::AlignHCenter);
    // The digitable line and a plain heading share the place and differ only in font size.
    if (linhaDigitavel)
        c.texto(56, y, Construtor::kLargura - 56, 8, direita, 11, true, Qt::AlignRight);
    else
        c.texto(56, y, Construtor::kLargura - 56, 8, direita, 10, true, Qt::AlignRight);
    c.linha(0, y + 8.5, Construtor::kLargura, 0.5);
    // The rule lies at 8.5 mm, so the next box starts half a millimetre below it. entrega counts
    // on these 9 mm to find the top of the heading again.
    return y + 9;
}

// The payer's receipt (compensacao false) or the compensation form (true): the same fields.
double ficha(Construtor& c, double y, bool compensacao, bool cip)
{
    const double W = Construtor::kLargura;
    // The left part takes 150 mm and the right column the other 53. The boxes of each row must add
    // up to d on the left for the frames to meet.
    const double d = 150; // the right column
    const double wd = W - d;
    y = cabecalhoBanco(c, y, compensacao ? campoBoleto("LINHA") : QStringLiteral("Recibo do Pagador"), compensacao);
    c.caixa(0, y, d, 8, QStringLiteral("Local de Pagamento"), campoBoleto("LOCAL"));
    c.caixa(d, y, wd, 8, QStringLiteral("Vencimento"), campoBoleto("VENCIMENTO"), Qt::AlignRight, true);
    y += 8;
    c.retangulo(0, y, d, 11);
    c.texto(0.8, y + 0.3, d - 1.6, 2.6, QStringLiteral("Beneficiário"), 5.5);
    c.texto(0.8, y + 2.9, d - 1.6, 4, campoBoleto("BENEF"), 8.5);
    c.texto(0.8, y + 6.8, d - 1.6, 3.8, campoBoleto("BENEF_END"), 7);
    c.caixa(d, y, wd, 11, QStringLiteral("Agência / Código Beneficiário"), campoBoleto("AG_COD"), Qt::AlignRight);
    y += 11;
    c.caixa(0, y, 30, 8, QStringLiteral("Data do Documento"), campoBoleto("DATA_DOC"));
    c.caixa(30, y, 40, 8, QStringLiteral("Numero do Documento"), campoBoleto("NUM_DOC"));
    c.caixa(70, y, 20, 8, QStringLiteral("Especie Doc."), campoBoleto("ESPECIE_DOC"));
    c.caixa(90, y, 15, 8, QStringLiteral("Aceite"), campoBoleto("ACEITE"));
    c.caixa(105, y, d - 105, 8, QStringLiteral("Data do Processamento"), campoBoleto("DATA_PROC"));
    c.caixa(d, y, wd, 8, QStringLiteral("Nosso Número"), campoBoleto("NOSSO_NUM"), Qt::AlignRight);
    y += 8;
    // The CIP box is carved out of the bank's box, 22 + 8 mm instead of 30, so the boxes after it
    // keep their places either way.
    if (cip) {
        c.caixa(0, y, 22, 8, QStringLiteral("Uso do Banco"), campoBoleto("USO_BANCO"));
        c.caixa(22, y, 8, 8, QStringLiteral("CIP"), campoBoleto("CIP"));
    } else {
        c.caixa(0, y, 30, 8, QStringLiteral("Uso do Banco"), campoBoleto("USO_BANCO"));
    }
    c.caixa(30, y, 20, 8, QStringLiteral("Carteira"), campoBoleto("CARTEIRA"));
    c.caixa(50, y, 20, 8, compensacao ? QStringLiteral("Espécie Moeda") : QStringLiteral("Especie"), campoBoleto("ESPECIE"));
    c.caixa(70, y, 40, 8, QStringLiteral("Quantidade"), QString());
    c.caixa(110, y, d - 110, 8, QStringLiteral("Valor"), QString());
    c.caixa(d, y, wd, 8, QStringLiteral("( = ) Valor do Documento"), campoBoleto("VALOR"), Qt::AlignRight, true);
    y += 8;
    // The 30 mm height equals the five boxes of 6 mm stacked beside it; a sixth box or another
    // height needs both changed.
    c.retangulo(0, y, d, 30);
    c.texto(0.8, y + 0.3, d - 1.6, 2.6, QStringLiteral("Instruções (Texto de responsabilidade do beneficiário.)"), 5.5);
    Elemento& instrucoes = c.texto(0.8, y + 3.2, d - 1.6, 26.5, campoBoleto("INSTRUCOES"), 8);
    // Several lines of instructions start at the top of the area. This has to come before the next
    // call on c, which may invalidate the reference.
    instrucoes.alinhamento = Qt::AlignLeft | Qt::AlignTop;
    instrucoes.fonteMinima = 0;
    // The captions are UTF-8 bytes, hence fromUtf8 in the loop. Their boxes stay blank for amounts
    // written by hand.
    const char* const direita[] = {"( - ) Desconto / Abatimento", "( - ) Outras Deducoes", "( + ) Mora / Multa / Juros",
                                   "( + ) Outros Acrescimos", "( = ) Valor Cobrado"};
    for (int i = 0; i < 5; ++i)
        c.caixa(d, y + 6 * i, wd, 6, QString::fromUtf8(direita[i]), QString());
    y += 30;
    // Holds two pairs of lines, payer above and final beneficiary below; the last ends at 10.5 +
    // 3.2 = 13.7 mm, just inside the 14 mm frame.
    c.retangulo(0, y, W, 14);
    c.texto(0.8, y + 0.3, 12, 3, QStringLiteral("Pagador:"), 5.5);
    c.texto(13, y + 0.3, 135, 3.6, campoBoleto("PAGADOR"), 8, true);
    c.texto(13, y + 3.9, 135, 3.4, campoBoleto("PAGADOR_END"), 7);
    c.texto(d, y + 0.3, wd - 1, 2.6, QStringLiteral("CPF / CNPJ"), 5.5);
    c.texto(d, y + 2.9, wd - 1, 3.8, campoBoleto("PAGADOR_DOC"), 8);
    c.texto(0.8, y + 7.4, 24, 3, QStringLiteral("Beneficiário Final:"), 5.5);
    c.texto(25, y + 7.4, 123, 3.2, campoBoleto("AVALISTA"), 7);
    c.texto(25, y + 10.5, 123, 3.2, campoBoleto("AVALISTA_END"), 7);
    c.texto(d, y + 10.5, wd - 1, 3.2, QStringLiteral("Código de Baixa"), 5.5);
    y += 14;
    // Only the compensation form carries the bar code. Its size comes from pixels: 432 / 96 x 25.4
    // = 114.3 mm wide and 58 / 96 x 25.4 = 15.35 mm tall, so it ends at 18.85 mm, above the line
    // at 19.5.
    if (compensacao) {
        c.texto(W - 80, y + 0.3, 80, 3, QStringLiteral("Autenticação Mecânica - Ficha de Compensação"), 6, false, Qt::AlignRight);
        // 432 x 58 pixels at 96 per inch, 5 mm from the left.
        c.codigo(TipoElemento::CodigoBarras, 5, y + 3.5, 114.3, 15.35, campoBoleto("BARRAS"));
        c.texto(0, y + 19.5, 120, 2.5, campoBoleto("SOFTWARE_HOUSE"), 5);
        y += 22;
    } else {
        Elemento& o = c.texto(0.8, y + 0.3, 120, 6, campoBoleto("ORIENTACOES"), 6);
        o.alinhamento = Qt::AlignLeft | Qt::AlignTop;
        c.texto(0.8, y + 6.5, 120, 3, QStringLiteral("Recebimento através do cheque número ________ do banco ________"), 6);
        c.texto(W - 60, y + 0.3, 60, 3, QStringLiteral("Autenticação Mecânica"), 6, false, Qt::AlignRight);
        y += 10;
    }
    return y;
}

// The delivery receipt; `segundo` adds the digitable line, the two-line payee and payer and the
// document date.
double entrega(Construtor& c, double y, bool segundo)
{
    const double W = Construtor::kLargura;
    y = cabecalhoBanco(c, y, QStringLiteral("Comprovante de Entrega"), false);
    // y has already moved past the heading, so y - 9 is the heading's top and the company logo
    // sits inside it.
    c.imagem(W - 60, y - 9, 18, 8, campoBoleto("LOGO_EMP"));
    // The digitable line takes 4 mm of its own below the heading, and everything after it moves
    // down.
    if (segundo) {
        c.texto(56, y, W - 56, 4, campoBoleto("LINHA"), 9, true, Qt::AlignRight);
        y += 4;
    }
    // The second form needs 11 mm for a name line and an address line; the first has the name
    // alone in 8 mm. Both rows below use the same height.
    const double h = segundo ? 11 : 8;
    c.retangulo(0, y, 100, h);
    c.texto(0.8, y + 0.3, 98, 2.6, QStringLiteral("Beneficiário"), 5.5);
    c.texto(0.8, y + 2.9, 98, 3.8, segundo ? campoBoleto("BENEF_L1") : campoBoleto("BENEF"), 7.5);
    if (segundo)
        c.texto(0.8, y + 6.8, 98, 3.8, campoBoleto("BENEF_L2"), 7);
    c.caixa(100, y, 50, h, QStringLiteral("Agencia / Codigo Beneficiário"), campoBoleto("AG_COD"));
    c.caixa(150, y, W - 150, h, QStringLiteral("Nosso Número"), campoBoleto("NOSSO_NUM"));
    y += h;
    c.retangulo(0, y, 100, h);
    c.texto(0.8, y + 0.3, 98, 2.6, QStringLiteral("Pagador"), 5.5);
    c.texto(0.8, y + 2.9, 98, 3.8, segundo ? campoBoleto("PAGADOR_L1") : campoBoleto("PAGADOR"), 7.5);
    if (segundo)
        c.texto(0.8, y + 6.8, 98, 3.8, campoBoleto("PAGADOR_END"), 7);
    c.caixa(100, y, 28, h, QStringLiteral("Vencimento"), campoBoleto("VENCIMENTO"));
    c.caixa(128, y, 35, h, QStringLiteral("Número do Documento"), campoBoleto("NUM_DOC"));
    c.caixa(163, y, 12, h, QStringLiteral("Espécie"), campoBoleto("ESPECIE_ENTREGA"));
    c.caixa(175, y, W - 175, h, QStringLiteral("Valor do Documento"), campoBoleto("VALOR"), Qt::AlignRight);
    y += h;
    c.caixa(0, y, 100, 8, QStringLiteral("Local de Pagamento"), campoBoleto("LOCAL"));
    if (segundo) {
        c.caixa(100, y, 50, 8, QStringLiteral("Data do Processamento"), campoBoleto("DATA_PROC"));
        c.caixa(150, y, W - 150, 8, QStringLiteral("Data do Documento"), campoBoleto("DATA_DOC"));
    } else {
        c.caixa(100, y, W - 100, 8, QStringLiteral("Data do Processamento"), campoBoleto("DATA_PROC"));
    }
    y += 8;
    c.retangulo(0, y, 100, 16);
    c.texto(0.8, y + 0.5, 98, 3, QStringLiteral("Recebemos o Titulo "), 6.5);
    c.texto(0.8, y + 3.5, 98, 3, QStringLiteral("com as características acima"), 6.5);
    c.texto(0.8, y + 8, 30, 3, QStringLiteral("Data"), 5.5);
    c.texto(32, y + 8, 66, 3, QStringLiteral("Assinatura"), 5.5);
    c.texto(0.8, y + 12.5, 30, 3, QStringLiteral("Data"), 5.5);
    c.texto(32, y + 12.5, 66, 3, QStringLiteral("Assinatura"), 5.5);
    c.retangulo(100, y, W - 100, 16);
    c.texto(100.8, y + 0.3, W - 102, 3, QStringLiteral("Motivo de nao entrega. (Para uso da empresa entregadora)"), 6);
    const char* const motivos[] = {"[   ] Mudou-se", "[   ] Recusado", "[   ] Desconhecido", "[   ] Ausente", "[   ] Não procurado",
                                   "[   ] Falecido", "[   ] Não existe nº. indicado", "[   ] Endereço insuficiente",
                                   "[   ] Outros (anotar no verso)"};
    // Fills a grid of three columns and three rows from left to right. Item 5 is in column 2, row
    // 1, at x = 101 + 68 = 169 and y + 8; the last row ends at 15.5 mm, inside the 16 mm frame.
    for (int i = 0; i < 9; ++i)
        c.texto(101 + 34 * (i % 3), y + 4 + 4 * (i / 3), 34, 3.5, QString::fromUtf8(motivos[i]), 5.5);
    y += 16;
    // The cut runs midway in a 4 mm gap, so the part below starts 2 mm after it.
    c.corte(y + 2);
    return y + 4;
}

// The block is part of the layout, not of a title, so its frame, payee and amount print even for a
// title without a PIX code; only the code text and the caption above it come out blank.
double pix(Construtor& c, double y)
{
    const double W = Construtor::kLargura;
    c.retangulo(0, y, W, 46);
    c.texto(2, y + 1, 150, 4.5, campoBoleto("PIX_NOME"), 10, true);
    c.texto(2, y + 6, 150, 3.5, campoBoleto("PIX_DOC"), 8);
    c.texto(2, y + 10, 150, 3.5, campoBoleto("PIX_END"), 7);
    c.texto(2, y + 15, 60, 3, QStringLiteral("Valor do Documento"), 6);
    c.texto(2, y + 18, 60, 5, campoBoleto("PIX_VALOR"), 11, true);
    c.texto(2, y + 25, 150, 3.5, campoBoleto("PIX_LEGENDA"), 8, true);
    // The same text is printed in full and drawn as the QR code, so a payer can also type or copy
    // it. It wraps over several lines and therefore starts at the top.
    Elemento& texto = c.texto(2, y + 29, 150, 16, campoBoleto("PIX_QR"), 6);
    texto.alinhamento = Qt::AlignLeft | Qt::AlignTop;
    texto.fonteMinima = 0;
    // 42 mm square with 2 mm left above, below and to the right inside the 46 mm frame.
    c.codigo(TipoElemento::QRCode, W - 44, y + 2, 42, 42, campoBoleto("PIX_QR"));
    c.corte(y + 48);
    return y + 50;
}

relatorio::Definicao definicao(TVORaBoletoFCClass::TLayOut layout, bool cip)
{
    relatorio::Definicao def;
    def.nome = QStringLiteral("Boleto");
    // Left, top, right and bottom. The 4 and 3 at the sides are what leaves Construtor::kLargura
    // of the A4 width, 210 - 7 = 203, so the two must change together.
    def.margens = QMarginsF(4, 5, 3, 5);
    relatorio::Secao s;
    s.conjunto = kConjunto;
    relatorio::Grupo g;
    // TITULO is the title's index, different in every row, so each title forms its own group and
    // starts a new page.
    g.expressao = campoBoleto("TITULO");
    g.novaPagina = true;
    // The header needs a band before its flag can be set; it holds no elements, since the whole
    // slip is in the detail band.
    g.cabecalho = Banda();
    g.cabecalho->novaPagina = true;
    s.grupos << g;
    // Draws straight into s.detalhe, so all drawing must be done before s is added to def at the
    // end.
    Construtor c(s.detalhe);
    double y = 0;
    // The three tests are exclusive, and each adds one block on top. Every other layout value
    // gives the plain page: the receipt and the compensation form.
    if (layout == TVORaBoletoFCClass::lPadraoEntrega2)
        y = entrega(c, y, true);
    if (layout == TVORaBoletoFCClass::lPadraoPIX)
        y = pix(c, y);
    if (layout == TVORaBoletoFCClass::lPadraoEntrega)
        y = entrega(c, y, false);
    y = ficha(c, y, false, cip);
    c.corte(y + 2.5);
    y = ficha(c, y + 5, true, cip);
    // The sum of the blocks. The plain page is 98 + 5 + 110 = 213 mm; the PIX block adds 50, the
    // delivery receipts 53 or 63. The tallest, 276 mm, still fits the 287 mm that A4 leaves
    // between the margins, so a taller block needs this sum checked.
    s.detalhe.altura = y;
    def.secoes << s;
    return def;
}

// The separators are written whatever is empty: with no complement "Rua A 10" is followed by two
// spaces and the dash.
QString enderecoSacado(const QString& logradouro, const QString& numero, const QString& complemento, const QString& bairro,
                       const QString& cidade, const QString& uf, const QString& cep)
{
    return logradouro + u' ' + numero + u' ' + complemento + QStringLiteral(" - ") + bairro + QStringLiteral(", ") + cidade
        + QStringLiteral(" / ") + uf + QStringLiteral(" - ") + cep;
}

// A person kind that is neither one, such as a guarantor's default pNenhum, is labelled "DOC.: ".
QString rotuloPessoa(TVORaPessoa p)
{
    return p == pFisica ? QStringLiteral("CPF: ") : p == pJuridica ? QStringLiteral("CNPJ: ")
                                                                   : QStringLiteral("DOC.: ");
}

} // namespace

// Builds the whole document in memory and writes nothing. It checks the link again, but the empty
// list is refused in Imprimir, not here.
relatorio::Documento TVORaBoletoFCFortes::documento() const
{
    TVORaBoleto* b = VORaBoleto();
    if (!b)
        throw Erro(QStringLiteral("Componente não está associado a VORaBoleto"));
    TVORaBanco& banco = b->Banco();
    const TVORaCedente& ced = b->Cedente;
    const bool cip = banco.TipoCobranca() == cobBradesco || banco.TipoCobranca() == cobBradescoSICOOB;
    // Encoded once and put in every row. CarregaLogo leaves img null when it finds no logo, and
    // the bytes then stay empty.
    QByteArray logo;
    {
        QImage img;
        CarregaLogo(img, banco.Numero());
        if (!img.isNull()) {
            QBuffer buf(&logo);
            buf.open(QIODevice::WriteOnly);
            img.save(&buf, "PNG");
        }
    }
    // Bank 1 with check digit 9 prints "001-9"; a digit above 9 prints as "X".
    const QString codigoBanco = QStringLiteral("%1").arg(banco.Numero(), 3, 10, QChar(u'0')) + u'-'
        + (banco.Digito() > 9 ? QStringLiteral("X") : QString::number(banco.Digito()));
    const QString linhaBenef = ced.Nome + QStringLiteral(" - ") + rotuloPessoa(ced.TipoInscricao) + ced.CNPJCPF();
    // The complement brings its own trailing space, so an empty one leaves no double space.
    const QString endBenef = ced.Logradouro + u',' + ced.NumeroRes + u' '
        + (ced.Complemento.isEmpty() ? QString() : ced.Complemento + u' ') + ced.Bairro + QStringLiteral(", ") + ced.Cidade + u'/'
        + ced.UF + u' ' + ced.CEP + QStringLiteral(" Fone: ") + ced.Telefone;

    relatorio::ConjuntoDados dados(kConjunto, kCampos);
    const int n = b->ListadeBoletos.Count();
    // Negative prints all titles. An index past the end matches none and leaves the dataset
    // without rows.
    const int unico = IndiceImprimirIndividual;
    for (int i = 0; i < n; ++i) {
        if (unico >= 0 && i != unico)
            continue;
        // The const matters: it selects the read-only Sacado(), QrCode() and the like, which show
        // blank values where the writing versions would make the title's seldom-held part.
        const TVORaTitulo& t = b->ListadeBoletos[i];
        const QString barras = banco.MontarCodigoBarras(t);
        // Derived from the bar code text, so that has to be made first.
        const QString linhaDig = banco.MontarLinhaDigitavel(barras, &t);
        const TVORaSacado& s = t.Sacado();
        // Reduced to digits first, so a number stored with or without punctuation prints the same.
        const QString docPagador = fiscal::FormatarCNPJouCPF(soDigitos(s.CNPJCPF));
        // A copy: the standard messages are added to it and not to the title, so printing twice
        // does not repeat them.
        QStringList instrucoes = t.Mensagem;
        b->AdicionarMensagensPadroes(t, instrucoes);
        const TVORaSacadoAvalista& av = s.SacadoAvalista;
        QString avalista, avalistaEnd;
        // The name decides: without it the document and address are not printed, even when filled.
        if (!av.NomeAvalista.isEmpty()) {
            avalista = av.NomeAvalista + QStringLiteral(" - ") + rotuloPessoa(av.TipoPessoa).trimmed() + u' '
                + fiscal::FormatarCNPJouCPF(soDigitos(av.CNPJCPF));
            avalistaEnd = enderecoSacado(av.Logradouro, av.Numero, av.Complemento, av.Bairro, av.Cidade, av.UF, av.CEP);
        }
        const QString endPagador = enderecoSacado(s.Logradouro, s.Numero, s.Complemento, s.Bairro, s.Cidade, s.UF, s.CEP);
        const QString emv = t.QrCode().emv.trimmed();
        const QString pixEndereco = ced.Logradouro + u' ' + ced.NumeroRes + u' ' + ced.Complemento + QStringLiteral("  CEP: ")
            + ced.CEP + QStringLiteral(",  ") + ced.Bairro + QStringLiteral(", ") + ced.Cidade + u' ' + ced.UF;
        const QString pagadorL1 = s.NomeSacado + QStringLiteral(" - ")
            + (s.CNPJCPF.size() < 12 ? QStringLiteral("CPF: ") : QStringLiteral("CNPJ: ")) + docPagador;
        // A title without a processing date prints today's.
        const QDate processamento = t.DataProcessamento.isValid() ? t.DataProcessamento.date() : QDate::currentDate();
        // Values are matched to kCampos by position alone, 40 of each; one out of place shifts all
        // that follow into the wrong boxes. VALOR is left blank when the amount is zero or
        // negative, while PIX_VALOR is always written.
        dados.adicionar({
            i,
            codigoBanco,
            logo,
            linhaDig,
            barras,
            t.LocalPagamento,
            linhaBenef,
            endBenef,
            dataBoleto(t.DataDocumento),
            t.NumeroDocumento,
            t.EspecieDoc,
            DefineAceiteImpressao(t),
            dataBoleto(processamento),
            t.UsoBanco(),
            banco.MontarCampoCarteira(t),
            especieMoedaImpressa(t.EspecieMod()),
            dataBoleto(t.Vencimento()),
            banco.MontarCampoCodigoCedente(t),
            banco.MontarCampoNossoNumero(t),
            t.ValorDocumento() > Currency() ? valorBoleto(t.ValorDocumento()) : QString(),
            instrucoes.join(u'\n'),
            s.NomeSacado,
            endPagador,
            docPagador,
            avalista,
            avalistaEnd,
            banco.OrientacoesBanco().join(u'\n'),
            banco.CIP,
            ced.Nome.toUpper(),
            ced.CNPJCPF(),
            pixEndereco,
            QString(QStringLiteral("R$ ") + valorBoleto(t.ValorDocumento())),
            emv,
            emv.isEmpty() ? QString() : QStringLiteral("Pague esta cobrança com PIX"),
            QFile::exists(t.ArquivoLogoEmp()) ? QVariant(t.ArquivoLogoEmp()) : QVariant(QString()),
            SoftwareHouse,
            linhaBenef,
            enderecoSacado(ced.Logradouro, ced.NumeroRes, ced.Complemento, ced.Bairro, ced.Cidade, ced.UF, ced.CEP),
            pagadorL1,
            QStringLiteral("R$"),
        });
        if (unico >= 0)
            break;
    }
    // dados is moved from here and must not be used afterwards.
    relatorio::Dados d;
    d.adicionar(std::move(dados));
    relatorio::Documento doc = relatorio::gerarRelatorio(definicao(LayOut, cip), d);
    // Also becomes the title of the PDF and of the HTML page.
    doc.titulo = TituloRelatorio();
    return doc;
}

void TVORaBoletoFCFortes::Imprimir()
{
    TVORaBoletoFCClass::Imprimir();
    imprimirInterno(nullptr);
}

void TVORaBoletoFCFortes::Imprimir(QIODevice& AStream)
{
    TVORaBoletoFCClass::Imprimir(AStream);
    // Only the PDF branch writes to the stream; the others would ignore it and go to the printer
    // or to NomeArquivo.
    if (Filtro != fiPDF)
        throw Erro(QStringLiteral("Impressão por Stream apenas para o Filtro PDF."));
    imprimirInterno(&AStream);
}

void TVORaBoletoFCFortes::imprimirInterno(QIODevice* stream)
{
    // Built before any output is opened, so a title that cannot be laid out leaves an existing
    // file as it was.
    const relatorio::Documento doc = documento();
    const int paginas = static_cast<int>(doc.paginas.size());
    // Reports the pages done out of the total. Images and HTML report after each page, PDF once at
    // the end, and printing not at all.
    const auto avancar = [&](int p) {
        if (MostrarProgresso && progresso)
            progresso(p, paginas);
    };
    switch (Filtro) {
    case fiNenhum: {
        // A handler in saida takes over the whole print and receives the preview and setup flags;
        // the direct print below looks at neither.
        if (saida) {
            saida(doc, MostrarPreview, MostrarSetup);
            return;
        }
        QPrinter impressora(PrinterName.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(PrinterName));
        // Zero copies means the printer's own setting is kept.
        if (NumCopias() > 0 && impressora.copyCount() != NumCopias())
            impressora.setCopyCount(NumCopias());
        impressora.setDocName(QStringLiteral("boleto ") + VORaBoleto()->Banco().Nome());
        relatorio::imprimir(doc, impressora);
        return;
    }
    case fiPDF: {
        relatorio::InformacaoPdf info;
        info.titulo = doc.titulo;
        if (stream)
            relatorio::salvarPdf(doc, *stream, info);
        else
            relatorio::salvarPdf(doc, NomeArquivo(), info);
        avancar(paginas);
        return;
    }
    case fiJPG: {
        // NomeArquivo gives only the folder and base name. Each page is a file of its own:
        // "out/jan.jpg" with two pages gives "out/jan001.jpeg" and "out/jan002.jpeg".
        const QFileInfo f(NomeArquivo());
        const QString base = f.path() + u'/' + f.completeBaseName();
        for (int p = 0; p < paginas; ++p) {
            // JPEG has no transparency, so the page is turned into an opaque format before saving.
            const QImage pagina = relatorio::imagemPagina(doc, p, 150).convertToFormat(QImage::Format_RGB32);
            const QString nome = base + QStringLiteral("%1.jpeg").arg(p + 1, 3, 10, QChar(u'0'));
            // A failure stops the run here; pages saved before it stay on disk.
            if (!pagina.save(nome, "JPEG", 100))
                throw Erro(QStringLiteral("Não foi possível gravar o arquivo ") + nome);
            avancar(p + 1);
        }
        return;
    }
    case fiHTML: {
        QFile arquivo(NomeArquivo());
        if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw Erro(QStringLiteral("Não foi possível gravar o arquivo ") + NomeArquivo());
        // The title holds names typed by users, so it is escaped: a "&" in one would otherwise be
        // read as markup.
        QByteArray html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + doc.titulo.toHtmlEscaped().toUtf8()
            + "</title></head><body>\n";
        for (int p = 0; p < paginas; ++p) {
            // Each page goes into the text as base64 PNG, so the HTML is one file with no images
            // beside it. The whole text is held in memory and written at the end.
            QByteArray png;
            QBuffer buf(&png);
            buf.open(QIODevice::WriteOnly);
            relatorio::imagemPagina(doc, p, 110).save(&buf, "PNG");
            html += "<div><img alt=\"Página " + QByteArray::number(p + 1) + "\" src=\"data:image/png;base64," + png.toBase64()
                + "\"></div>\n";
            avancar(p + 1);
        }
        html += "</body></html>\n";
        arquivo.write(html);
        return;
    }
    }
}

} // namespace quorel::bancos
