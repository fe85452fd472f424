/*
 * Turns a CF-e sale, or its cancellation, into a list of bands, stacks them on roll-width pages
 * and sends the result to the preview or printer, to a stream or to a file. Each print operation
 * runs the base class's operation first and then imprimir, which takes the receipt, layout and
 * stream from the object's accessors instead of parameters. GerarExtrato and GerarCancelamento
 * create a Formulario for that one print and hand its bands to paginar; their order in the list is
 * their order on paper. Inside a band, y is a running height that moves down by what each text
 * reports. Formulario refers to the component's settings throughout and may store a freshly loaded
 * logo back into it.
 */
#include "fiscal/sat/impressao/extrato_fortes.h"

#include "base/errors.h"
#include "fiscal/core/tables/chave.h"
#include "fiscal/core/fiscalutil.h"
#include "fiscal/core/tables/formatacao.h"
#include "fiscal/impressao/dfe_report.h"
#include "fiscal/impressao/folha.h"
#include "fiscal/impressao/textos.h"
#include "fiscal/sat/cfe.h"
#include "fiscal/sat/cfecanc.h"
#include "fiscal/sat/sat_registros.h"
#include "report/fontes.h"
#include "report/pintor.h"

#include <QBuffer>
#include <QFileInfo>
#include <QSaveFile>

#include <cmath>

namespace quorel::sat {

using namespace impressao;
using relatorio::Fonte;

namespace {

const QString CRLF = QStringLiteral("\r\n");
// Layout units per millimetre: 96 per inch divided by 25.4 mm gives about 3.7795.
constexpr double PixelsPorMm = 3.7795275590551181103;

Fonte arial(double altura, bool negrito = false)
{
    return fonteAltura(QStringLiteral("Arial"), altura, negrito);
}

// Item lines are monospaced: the layout counts their room in characters.
Fonte courier(double altura, bool negrito = false)
{
    return fonteAltura(QStringLiteral("Courier New"), altura, negrito);
}

QString dinheiro(Currency v)
{
    return Dinheiro(v.toDouble());
}

// The sign of a discount or surcharge comes from the mask ("-,0.00" or "+,0.00"), so callers pass
// the amount itself as a positive value.
QString comMascara(const char* mascara, Currency v)
{
    return FormatarNumero(QString::fromLatin1(mascara), v.toDouble());
}

// The text cut to w characters, trimmed, and each "|" replaced by a run of blanks so that the
// line fills w characters; the runs differ by one blank at most, the longer ones first.
QString ajustarColunas(const QString& texto, int w)
{
    // The lower limit of zero matters: QString::left returns the whole text for a negative count,
    // and caracteresItem can return -1.
    const QString t = texto.left(std::max(0, w)).trimmed();
    const qsizetype separadores = t.count(QLatin1Char('|'));
    if (separadores == 0)
        return t;
    // Blanks to share out are w less the characters that are not bars. For "a|b|c" and w = 10 that
    // is 10 - 3 = 7, so base is 3 and sobra 1: the bars become 4 and 3 blanks and the line has 10
    // characters. As the text was already cut to w, each bar gets at least one blank.
    const int livres = std::max(0, w - int(t.size() - separadores));
    const int base = livres / int(separadores);
    int sobra = livres % int(separadores);
    QString r;
    for (const QChar ch : t) {
        if (ch != QLatin1Char('|')) {
            r += ch;
            continue;
        }
        r += QString(base + (sobra > 0 ? 1 : 0), QLatin1Char(' '));
        if (sobra > 0)
            --sobra;
    }
    return r;
}

// The receipt being drawn: one object per print, as the report form of the layout.
class Formulario {
public:
    Formulario(TVORaSATExtratoFortes& dono, const cfe::TCFe& venda)
        : m_dono(dono)
        , m_cfe(venda)
    {
        const double margens = dono.MargemEsquerda + dono.MargemDireita;
        // The printable width in layout units, from which the bands take their horizontal
        // measures. With the default roll, 80 mm less margins of 2 + 2 leaves 76 mm, about 287
        // units. The floor of 60 keeps the width positive when the margins take up nearly all the
        // paper.
        m_largura = std::max(60.0, unidades(dono.LarguraPapel() - margens));
        carregarLogo();
    }

    QList<Banda> venda(bool resumido);
    QList<Banda> cancelamento(const cfe::TCFeCanc& canc);

private:
    void carregarLogo();
    Banda emitente(int nCFe, bool semZeros, bool cancelamentoTitulo);
    Banda teste();
    // The consumer's lines, or an empty band when none is printed.
    Banda consumidor();
    Banda itens(int indice, bool ultimo);
    Banda valor(const QString& legenda, const QString& texto, const Fonte& fonte, double altura);
    Banda intervalo(double altura) { return Banda(altura); }
    Banda textoLivre(const QString& texto, const Fonte& fonte, Qt::Alignment alinhamento = Qt::AlignLeft);
    // SAT serial and emission time, key, the key's two bar codes, the QR code and its texts.
    Banda rodape(const QString& chave, int nserieSAT, QDate dEmi, QTime hEmi, const QString& qrcode, bool consumidorLateral,
                 bool asteriscoLateral);
    QString textoConsumidor() const;
    // Sistema and Site, each on a line of its own.
    Banda creditos();
    QString textoConsumidorLateral() const;
    // The room of an item line in characters: "*" counted while they fit the memo.
    int caracteresItem(double larguraMemo) const;

    // Not const, because carregarLogo stores the picture it reads in the component.
    TVORaSATExtratoFortes& m_dono;
    // In both layouts this is the sale; a cancellation reaches only the cancelamento method, as
    // its parameter. It is a reference, so the receipt must outlive this object.
    const cfe::TCFe& m_cfe;
    double m_largura = 0;
    // Stays null when the logo is hidden or there is none; emitente takes that as the sign to
    // leave out the logo box.
    QImage m_logo;
};

void Formulario::carregarLogo()
{
    // Returning here leaves m_logo null even if the component already holds a picture.
    if (!m_dono.LogoVisible)
        return;
    if (!m_dono.Logo.trimmed().isEmpty()) {
        // A logo that cannot be read counts as none given.
        const QImage lida = TDFeReportFortes::CarregarLogo(m_dono.Logo);
        if (!lida.isNull())
            m_dono.setPictureLogo(lida);
    }
    // Runs whether or not a file was read, so a picture set directly on the component is used when
    // Logo is blank or its file cannot be read.
    if (m_dono.PictureLogo().width() > 0 || m_dono.PictureLogo().height() > 0)
        m_logo = m_dono.PictureLogo();
}

// Builds the head of both layouts: logo, issuer, tax registrations and receipt number. The issuer
// comes from the sale even on a cancellation, while nCFe is passed in because the cancellation has
// a number of its own.
Banda Formulario::emitente(int nCFe, bool semZeros, bool cancelamentoTitulo)
{
    const cfe::TEmit& e = m_cfe.Emit;
    const cfe::TenderEmit& a = e.EnderEmit;
    QString endereco = a.xLgr;
    if (!a.nro.isEmpty())
        endereco += QStringLiteral(", ") + a.nro;
    if (!a.xCpl.isEmpty())
        endereco += QStringLiteral(" - ") + a.xCpl;
    endereco += CRLF;
    if (!a.xBairro.isEmpty())
        endereco += a.xBairro;
    if (!a.xMun.isEmpty())
        endereco += QStringLiteral(" - ") + a.xMun;
    if (a.CEP != 0) {
        // CEP is held as a number and so loses its leading zeros; they are put back before the
        // split. 1234567 becomes "01234567" and is printed as "01234-567".
        const QString cep = QString::number(a.CEP).rightJustified(8, QLatin1Char('0'));
        endereco += QStringLiteral(" - ") + cep.left(5) + QLatin1Char('-') + cep.mid(5);
    }

    // The logo box and the cliché beside it or under it.
    const double lw = m_dono.LogoWidth, lh = m_dono.LogoHeigth;
    const bool logo = !m_logo.isNull();
    const bool lateral = logo && m_dono.ImprimeLogoLateral;
    // Beside the logo, the issuer's text starts 4 units to its right and has the remaining width.
    // Under it, the text has the full width and starts 2 units below the box. Without a logo both
    // offsets are zero.
    const double xCliche = lateral ? lw + 4 : 0;
    const double yCliche = logo && !lateral ? lh + 2 : 0;
    const double wCliche = m_largura - xCliche;
    Banda b;
    if (logo) {
        QSizeF tamanho(lw, lh);
        // Without LogoStretch the picture keeps its proportions. A 40 x 30 picture fits the
        // default 77 x 50 box and stays as it is while LogoAutoSize is on; with it off the picture
        // grows to about 66.7 x 50. A 200 x 100 picture exceeds the box and shrinks to 77 x 38.5
        // in either case.
        if (!m_dono.LogoStretch) {
            tamanho = QSizeF(m_logo.size());
            if (tamanho.width() > lw || tamanho.height() > lh || !m_dono.LogoAutoSize)
                tamanho.scale(QSizeF(lw, lh), Qt::KeepAspectRatio);
        }
        const double xCaixa = lateral ? 0 : (m_largura - lw) / 2;
        double x = xCaixa, y = 0;
        // Centres the picture inside its box. Vertically this happens only in the side layout;
        // above the text the picture stays at the top of the box. In the 77 x 50 box, a picture of
        // 77 x 38.5 moves down 5.75 units.
        if (m_dono.LogoCenter) {
            x += (lw - tamanho.width()) / 2;
            y += lateral ? (lh - tamanho.height()) / 2 : 0;
        }
        b.imagem(x, y, tamanho.width(), tamanho.height(), m_logo, false);
    }
    double y = yCliche;
    if (!e.xFant.trimmed().isEmpty())
        y += b.texto(xCliche, y, wCliche, 0, e.xFant, arial(13, true), Qt::AlignHCenter | Qt::AlignTop, true);
    y += b.texto(xCliche, y, wCliche, 0, e.xNome, arial(11), Qt::AlignHCenter | Qt::AlignTop, true);
    y += b.texto(xCliche, y, wCliche, 0, endereco, arial(10), Qt::AlignHCenter | Qt::AlignTop, true);
    // What follows uses the full width again, so it must start below the taller of text and side
    // logo; otherwise a short name and address would let the registrations run into the picture.
    y = std::max(y, lateral ? lh : 0.0) + 2;

    QString cliche = QStringLiteral("CNPJ:") + e.CNPJ;
    if (!e.IE.isEmpty())
        cliche += QStringLiteral(" IE:") + e.IE;
    if (!e.IM.isEmpty())
        cliche += QStringLiteral(" IM:") + e.IM;
    Fonte f = arial(11);
    // The line is written without wrapping, so the font is reduced to fit the width instead; the
    // title below is handled the same way.
    f.tamanho = TDFeReportFortes::DiminuirFonteSeNecessario(f, cliche, m_largura, 6);
    y += b.texto(0, y, m_largura, 0, cliche, f, Qt::AlignHCenter | Qt::AlignTop);
    b.linha(0, y + 2, m_largura, y + 2);
    y += 4;

    const bool homologacao = m_cfe.ide.tpAmb == TpcnTipoAmbiente::taHomologacao;
    // The unpadded number is used only outside the test environment. In homologação NumeroExtrato
    // decides the text, even when semZeros is set.
    const QString numero = semZeros && !homologacao ? QString::number(nCFe) : TVORaSATExtratoClass::NumeroExtrato(homologacao, nCFe);
    const QString titulo = QStringLiteral("EXTRATO N° <NUMERO> do CUPOM FISCAL ELETRÔNICO - SAT")
                               .replace(QStringLiteral("<NUMERO>"), numero);
    Fonte fn = arial(11, true);
    fn.tamanho = TDFeReportFortes::DiminuirFonteSeNecessario(fn, titulo, m_largura, 6);
    y += b.texto(0, y, m_largura, 0, titulo, fn, Qt::AlignHCenter | Qt::AlignTop);
    if (cancelamentoTitulo)
        y += b.texto(0, y + 2, m_largura, 0, QStringLiteral("CANCELAMENTO"), arial(13, true), Qt::AlignHCenter | Qt::AlignTop) + 2;
    b.setAltura(y + 3);
    return b;
}

// Marks a receipt issued in the test environment. The rows of arrows share one font size, reduced
// until a single row of 45 fits the width, so they do not wrap.
Banda Formulario::teste()
{
    Banda b;
    const QString setas(45, QLatin1Char('>'));
    Fonte f = arial(9);
    f.tamanho = TDFeReportFortes::DiminuirFonteSeNecessario(f, setas, m_largura, 4);
    const QString linhas = setas + CRLF + setas + CRLF + setas;
    double y = b.texto(0, 2, m_largura, 0, linhas, f, Qt::AlignHCenter | Qt::AlignTop) + 2;
    y += b.texto(0, y, m_largura, 0, QStringLiteral("= T E S T E ="), arial(13, true), Qt::AlignHCenter | Qt::AlignTop);
    y += b.texto(0, y, m_largura, 0, linhas, f, Qt::AlignHCenter | Qt::AlignTop);
    b.setAltura(y + 3);
    return b;
}

QString Formulario::textoConsumidor() const
{
    const QString documento = m_cfe.Dest.CNPJCPF.trimmed();
    return documento.isEmpty() ? QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO") : fiscal::FormatarCNPJouCPF(documento);
}

Banda Formulario::consumidor()
{
    const bool documento = !m_cfe.Dest.CNPJCPF.trimmed().isEmpty();
    // With the side layout, rodape writes the consumer next to the QR code, so this band stays
    // empty to avoid printing it twice. Otherwise a consumer without a document is printed only if
    // ImprimeCPFNaoInformado is on.
    if (m_dono.ImprimeQRCodeLateral || (!documento && !m_dono.ImprimeCPFNaoInformado))
        return Banda();
    Banda b;
    double y = 2;
    y += b.texto(0, y, m_largura, 0, QStringLiteral("CPF/CNPJ Consumidor: ") + textoConsumidor(), arial(10), Qt::AlignLeft | Qt::AlignTop,
                 true);
    if (!m_cfe.Dest.xNome.trimmed().isEmpty())
        y += b.texto(0, y, m_largura, 0, QStringLiteral("Razão Social/Nome: ") + m_cfe.Dest.xNome, arial(10),
                     Qt::AlignLeft | Qt::AlignTop, true);
    b.linha(0, y + 2, m_largura, y + 2);
    b.setAltura(y + 4);
    return b;
}

int Formulario::caracteresItem(double larguraMemo) const
{
    // The memo wraps a line wider than its room less the text's side margins.
    const double disponivel = mm(larguraMemo) - 0.8;
    const Fonte f = courier(9);
    int n = 0;
    // Stops at the first count that no longer fits, hence the n - 1 below: if 30 asterisks fit and
    // 31 do not, the loop ends at 31 and 30 is returned. If there is no room at all it ends at 0
    // and the result is -1, which callers must accept. The limit of 500 bounds the search.
    while (n < 500 && relatorio::Medidor::largura(f, QString(n, QLatin1Char('*'))) < disponivel)
        ++n;
    return n - 1;
}

Banda Formulario::valor(const QString& legenda, const QString& texto, const Fonte& fonte, double altura)
{
    Banda b(altura);
    // The caption may use 70% of the width and the amount the right half, so the two boxes overlap
    // between 50% and 70%. This gives a long caption more room and works because the amount is
    // aligned right and is normally short.
    b.texto(0, 0, m_largura * 0.7, altura, legenda, fonte);
    b.texto(m_largura * 0.5, 0, m_largura * 0.5, altura, texto, fonte, Qt::AlignRight | Qt::AlignTop);
    return b;
}

Banda Formulario::textoLivre(const QString& texto, const Fonte& fonte, Qt::Alignment alinhamento)
{
    Banda b;
    b.texto(0, 0, m_largura, 0, texto, fonte, alinhamento | Qt::AlignTop, true);
    // The text is given no fixed height, so the band's height at this point already follows the
    // wrapped text; one unit is added beneath it.
    b.setAltura(b.altura() + 1);
    return b;
}

// Draws one item in three columns: number, text and total. Optional adjustment lines are attached
// below. The printed number is the item's own nItem, while indice only selects it from the
// collection.
Banda Formulario::itens(int indice, bool ultimo)
{
    const cfe::TDetCollectionItem& det = m_cfe.Det[indice];
    const cfe::TProd& p = det.Prod;
    const double wSeq = 20, wTotal = 46;
    // The text column takes what the fixed columns leave: on the default roll about 287 - 20 - 46
    // = 221 units. The character count w is derived from this width, so changing a column also
    // changes how much of the description is printed.
    const double wMemo = m_largura - wSeq - wTotal;
    const int w = caracteresItem(wMemo);
    const Fonte f = courier(9);

    // The EAN is printed only when the setting asks for it and the item has one; otherwise the
    // product's own code is used.
    const QString codigo = !p.cEAN.trimmed().isEmpty() && m_dono.ImprimeCodigoEan ? p.cEAN.trimmed() : p.cProd.trimmed();
    const QString quantidade = m_dono.FormatarQuantidade(p.qCom.toDouble(), false);
    // Fuel unit prices are shown with three decimals whatever the configured mask says.
    const QString unitario = p.EhCombustivel ? FormatarNumero(QStringLiteral(",0.000"), p.vUnCom)
                                             : FormatarNumero(m_dono.CasasDecimais().MaskvUnCom, p.vUnCom);
    const QString tributo = det.Imposto.vItem12741 > Currency()
        ? QStringLiteral(" (") + dinheiro(det.Imposto.vItem12741) + QStringLiteral(") ")
        : QString();
    QString memo;
    if (m_dono.ImprimeEmUmaLinha) {
        const QString marca = QStringLiteral("[DesProd]");
        memo = codigo + QLatin1Char(' ') + marca + QLatin1Char(' ') + quantidade + QLatin1Char(' ') + p.uCom.trimmed()
            + QStringLiteral(" X ") + unitario + tributo;
        // The description takes the room the rest of the line leaves: the placeholder it
        // replaces is no part of that rest.
        const int espaco = w - int(memo.size() - marca.size());
        // With w = 40 and 30 characters besides the placeholder, the description is cut or padded
        // to exactly 10, so the quantity starts at the same distance from the line's end. With no
        // room left the placeholder is removed. The check on espaco is needed because left with a
        // negative count would return the whole description.
        memo.replace(marca, espaco > 0 ? PadRight(p.xProd.trimmed().left(espaco), espaco) : QString());
    } else {
        memo = codigo + QLatin1Char(' ') + p.xProd.trimmed();
        if (!det.infAdProd.trimmed().isEmpty())
            memo += QLatin1Char('-') + QString(det.infAdProd).replace(QLatin1Char(';'), CRLF);
        // Quantity, price and tax go on their own line below the description. The two closing bars
        // take a share of the blanks and so keep the columns away from the right edge. With w =
        // 40, quantity "2", "UN X 5,00" and no tax, there are 10 characters and 4 bars: 30 blanks
        // are shared as 8, 8, 7 and 7.
        memo += CRLF
            + ajustarColunas(quantidade + QLatin1Char('|') + p.uCom + QStringLiteral(" X ") + unitario + QLatin1Char('|')
                                 + tributo + QStringLiteral("||"),
                             w);
    }
    Banda b;
    const double h = b.texto(wSeq, 1, wMemo, 0, memo, f, Qt::AlignLeft | Qt::AlignTop, true);
    b.texto(0, 1, wSeq, 0, IntToStrZero(det.nItem, 3), f);
    b.texto(m_largura - wTotal, 1, wTotal, 0, dinheiro(p.vProd), f, Qt::AlignRight | Qt::AlignTop);
    // The height follows the wrapped text, not the one-line number and total. It must be set
    // before the optional lines, since these are attached at b.altura().
    b.setAltura(h + 2);

    // The item's optional lines.
    bool ajustes = false;
    // Attaches one caption and amount at the current foot of the item's band, so the lines appear
    // in the order of the calls below. They belong to the item's band rather than being bands of
    // their own. ajustes records that at least one was added.
    auto linha = [&](const QString& legenda, const QString& texto) {
        b.anexar(valor(legenda, texto, courier(9), 11), b.altura());
        ajustes = true;
    };
    const Currency zero;
    if (m_dono.ImprimeDescAcrescItem) {
        if (p.vDesc > zero)
            linha(QStringLiteral("desconto sobre item"), comMascara("-,0.00", p.vDesc));
        if (p.vOutro > zero)
            linha(QStringLiteral("acréscimo sobre item"), comMascara("+,0.00", p.vOutro));
        if (p.vRatDesc > zero)
            linha(QStringLiteral("rateio de desconto sobre subtotal"), comMascara("-,0.00", p.vRatDesc));
        if (p.vRatAcr > zero)
            linha(QStringLiteral("rateio de acréscimo sobre subtotal"), comMascara("+,0.00", p.vRatAcr));
    }
    const cfe::TISSQN& iss = det.Imposto.ISSQN;
    // The tax base is printed only together with a deduction. These two lines do not depend on
    // ImprimeDescAcrescItem.
    if (iss.vDeducISSQN > zero) {
        linha(QStringLiteral("Dedução para ISSQN"), comMascara("-,0.00", iss.vDeducISSQN));
        linha(QStringLiteral("Base de cálculo ISSQN"), dinheiro(iss.vBC));
    }
    // Separates an item with adjustment lines from the next one. The last item needs no such gap
    // because venda adds its own space after the list.
    if (ajustes && !ultimo)
        b.anexar(intervalo(5), b.altura());
    return b;
}

Banda Formulario::creditos()
{
    QStringList linhas;
    if (!m_dono.Sistema.isEmpty())
        linhas << m_dono.Sistema;
    if (!m_dono.Site.isEmpty())
        linhas << m_dono.Site;
    // With neither text set, the empty band also leaves out the separating rule.
    if (linhas.isEmpty())
        return Banda();
    Banda b;
    b.linha(0, 2, m_largura, 2);
    b.texto(0, 4, m_largura, 0, linhas.join(CRLF), courier(8), Qt::AlignHCenter | Qt::AlignTop, true);
    b.setAltura(b.altura() + 2);
    return b;
}

// Gives the consumer's text for the side layout: document and name joined by " - ", or whichever
// of the two exists. With neither, it is the "not identified" text if ImprimeCPFNaoInformado is
// on, else an empty string, on which rodape skips the whole consumer block.
QString Formulario::textoConsumidorLateral() const
{
    const QString documento = m_cfe.Dest.CNPJCPF.trimmed();
    QString texto = m_cfe.Dest.xNome.trimmed();
    if (texto.isEmpty() && m_dono.ImprimeCPFNaoInformado && documento.isEmpty())
        texto = QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO");
    if (documento.isEmpty())
        return texto;
    return fiscal::FormatarCNPJouCPF(documento) + (texto.isEmpty() ? QString() : QStringLiteral(" - ") + texto);
}

// Used once for a sale and twice for a cancellation, with the key, serial, time and QR content of
// the document concerned. consumidorLateral and asteriscoLateral have an effect only in the side
// layout, where those texts have no band of their own.
Banda Formulario::rodape(const QString& chave, int nserieSAT, QDate dEmi, QTime hEmi, const QString& qrcode,
                         bool consumidorLateral, bool asteriscoLateral)
{
    const bool lateral = m_dono.ImprimeQRCodeLateral;
    const QString serie = TVORaSATExtratoClass::FormatarSerieSAT(nserieSAT);
    const QString emissao = TVORaSATExtratoClass::FormatarDataHoraEmissao(dEmi, hEmi);
    Banda b;
    double y = 2;
    // In the side layout, serial and emission time are written next to the QR code further down
    // instead of here.
    if (!lateral) {
        y += b.texto(0, y, m_largura, 0, QStringLiteral("SAT N°: ") + serie, arial(11, true), Qt::AlignHCenter | Qt::AlignTop);
        y += b.texto(0, y, m_largura, 0, emissao, arial(10), Qt::AlignHCenter | Qt::AlignTop);
    }
    y += b.texto(0, y + 1, m_largura, 0, FormatarChaveAcesso(chave), arial(9), Qt::AlignHCenter | Qt::AlignTop) + 3;
    // Each half of the key in Code 128 (digits in pairs), quiet zones kept inside the band.
    b.codigoBarras(10, y, m_largura - 20, 30, QStringLiteral("CODE128"), chave.left(22));
    y += 34;
    // The second half of the 44-digit key: positions 0 to 21 are in the code above, 22 to 43 in
    // this one. Both codes are 30 units high, and the steps of 34 and 36 add the gaps below them.
    b.codigoBarras(10, y, m_largura - 20, 30, QStringLiteral("CODE128"), chave.mid(22, 22));
    y += 36;

    // The QR code, with its texts beside it or the message under it.
    const double lado = lateral ? m_largura / 2 : 150;
    // Centred under the bar codes, or at the left edge in the side layout. There, on a width of
    // 287, lado is 143.5: the code runs from 4 to 139.5 and the texts start at 145.5, so they do
    // not touch.
    const double xQR = lateral ? 4 : (m_largura - lado) / 2;
    double yTexto = y;
    if (lateral) {
        const double x = m_largura / 2 + 2, w = m_largura / 2 - 2;
        const Fonte f = arial(8), fn = arial(8, true);
        // Writes one wrapped text in the right-hand column and moves yTexto below it. y itself
        // stays at the top of the QR code, which is drawn afterwards from that height.
        auto escrever = [&](const QString& t, const Fonte& fonte) {
            yTexto += b.texto(x, yTexto, w, 0, t, fonte, Qt::AlignLeft | Qt::AlignTop, true);
        };
        if (!m_dono.MsgAppQRCode.isEmpty()) {
            escrever(m_dono.MsgAppQRCode, f);
            yTexto += 4;
        }
        const QString consumidor = textoConsumidorLateral();
        if (consumidorLateral && !consumidor.isEmpty()) {
            escrever(QStringLiteral("Consumidor"), fn);
            escrever(consumidor, f);
            yTexto += 4;
        }
        escrever(QStringLiteral("N° Série SAT ") + serie, fn);
        escrever(emissao, f);
        if (asteriscoLateral) {
            yTexto += 4;
            escrever(QStringLiteral("* Valor Aproximado dos Tributos dos Itens"), arial(7));
        }
    }
    if (m_dono.ImprimeQRCode)
        b.qrcode(xQR, y + 2, lado - 8, lado - 8, qrcode);
    // The footer ends below the longer of the two columns. Without the QR code only the texts
    // count, and outside the side layout yTexto is still equal to y.
    y = std::max(yTexto, m_dono.ImprimeQRCode ? y + lado : y);
    b.setAltura(y + 2);
    return b;
}

// Lists the bands of a sale from top to bottom. The summary leaves out the item header and the
// items but keeps totals, payments, notes and footer.
QList<Banda> Formulario::venda(bool resumido)
{
    const cfe::TCFe& c = m_cfe;
    const cfe::TTotal& t = c.Total;
    const Currency zero;
    const bool homologacao = c.ide.tpAmb == TpcnTipoAmbiente::taHomologacao;
    const bool lateral = m_dono.ImprimeQRCodeLateral;
    QList<Banda> r;
    r << emitente(c.ide.nCFe, false, false);
    if (homologacao)
        r << teste();
    r << consumidor();
    if (!resumido) {
        Banda legenda;
        const Fonte f = arial(9, true);
        const double h = legenda.texto(
            0, 1, m_largura, 0,
            TDFeReportFortes::EspacejarTextoGrafico(QStringLiteral("#|COD|DESC|QTD|UN| VL UN R$|(VLTR R$)*| VL ITEM R$"),
                                                    m_largura, f),
            f);
        legenda.linha(0, h + 2, m_largura, h + 2);
        legenda.setAltura(h + 4);
        r << legenda;
        for (int i = 0; i < c.Det.Count(); ++i)
            r << itens(i, i == c.Det.Count() - 1);
        r << intervalo(6);
    }

    // Totals.
    const Fonte f11 = arial(11);
    // Item surcharges and discounts are netted into one figure. With vOutro 2 and vDesc 5, d is -3
    // and is printed as an absolute 3 under the minus mask. If both are equal, d is zero and the
    // line is left out.
    const Currency d = t.ICMSTot.vOutro - t.ICMSTot.vDesc;
    // The gross total is printed only if some adjustment separates it from the final total.
    if (!d.isZero() || !t.DescAcrEntr.vDescSubtot.isZero() || !t.DescAcrEntr.vAcresSubtot.isZero())
        r << valor(QStringLiteral("Total Bruto de Itens"), dinheiro(t.ICMSTot.vProd), f11, 14);
    if (!d.isZero())
        r << valor(QStringLiteral("Total de descontos / acréscimos sobre item"),
                   comMascara(d.isNegative() ? "-,0.00" : "+,0.00", d.abs()), f11, 14);
    if (t.DescAcrEntr.vDescSubtot > zero)
        r << valor(QStringLiteral("Desconto sobre subtotal"), comMascara("-,0.00", t.DescAcrEntr.vDescSubtot), f11, 14);
    if (t.DescAcrEntr.vAcresSubtot > zero)
        r << valor(QStringLiteral("Acréscimo sobre subtotal"), comMascara("+,0.00", t.DescAcrEntr.vAcresSubtot), f11, 14);
    r << valor(QStringLiteral("TOTAL R$"), dinheiro(t.vCFe), arial(13, true), 18);

    // Payments and change.
    r << intervalo(5);
    for (int i = 0; i < c.Pagto.Count(); ++i)
        r << valor(CodigoMPToDescricao(c.Pagto[i].cMP), dinheiro(c.Pagto[i].vMP), f11, 14);
    if (c.Pagto.vTroco > zero)
        r << valor(QStringLiteral("Troco R$"), dinheiro(c.Pagto.vTroco), arial(13), 17);

    // Notes to the tax authority.
    const QStringList notas = TVORaSATExtratoClass::ObservacoesFisco(c);
    if (!notas.isEmpty())
        r << intervalo(4);
    for (const QString& n : notas)
        r << textoLivre(n, arial(9));

    // Delivery address.
    const cfe::TEntrega& e = c.Entrega;
    // UF alone does not bring up the delivery address; it is printed only as the ending of the
    // city's name.
    if (!e.xLgr.isEmpty() || !e.nro.isEmpty() || !e.xCpl.isEmpty() || !e.xBairro.isEmpty() || !e.xMun.isEmpty()) {
        QString texto = QStringLiteral("ENDEREÇO DE ENTREGA: ") + e.xLgr;
        if (!e.nro.isEmpty())
            texto += QStringLiteral(", ") + e.nro;
        if (!e.xCpl.isEmpty())
            texto += QLatin1Char(' ') + e.xCpl;
        if (!e.xBairro.isEmpty())
            texto += QLatin1Char(' ') + e.xBairro;
        if (!e.xMun.isEmpty())
            texto += QLatin1Char(' ') + e.xMun + QLatin1Char('-') + e.UF;
        r << intervalo(4) << textoLivre(texto, arial(9));
    }

    // The contributor's notes and the approximate taxes.
    const bool tributos = m_dono.ImprimeMsgOlhoNoImposto && t.vCFeLei12741 > zero;
    // Either part is enough to open the block: the contributor's text, or the approximate taxes
    // when they are enabled and above zero.
    if (!c.InfAdic.infCpl.isEmpty() || tributos) {
        Banda b;
        double y = 4;
        y += b.texto(0, y, m_largura, 0, QStringLiteral("OBSERVAÇÕES DO CONTRIBUINTE"), arial(10, true), Qt::AlignHCenter | Qt::AlignTop);
        if (!c.InfAdic.infCpl.isEmpty())
            y += b.texto(0, y, m_largura, 0, QString(c.InfAdic.infCpl).replace(QLatin1Char(';'), CRLF), arial(9),
                         Qt::AlignLeft | Qt::AlignTop, true);
        if (tributos) {
            y += 2;
            // Caption and amount share one line, so only the amount's call moves y down.
            b.texto(0, y, m_largura * 0.75, 0, QStringLiteral("Valor aproximado dos Tributos deste Cupom"), arial(9, true));
            y += b.texto(m_largura * 0.6, y, m_largura * 0.4, 0, dinheiro(t.vCFeLei12741), arial(9, true),
                         Qt::AlignRight | Qt::AlignTop);
            y += b.texto(0, y, m_largura, 0, QStringLiteral("(Conforme Lei Fed. 12.741/2012)"), arial(9));
        }
        // Explains the asterisk in the item header, so the summary, which has no such header, does
        // without it. In the side layout rodape writes this note instead.
        if (!resumido && !lateral)
            y += b.texto(0, y + 2, m_largura, 0, QStringLiteral("* Valor Aproximado dos Tributos dos Itens"), arial(8)) + 2;
        b.setAltura(y + 2);
        r << b;
    }

    // Footer.
    Banda linha(5);
    linha.linha(0, 3, m_largura, 3);
    r << linha;
    r << rodape(TVORaSATExtratoClass::Chave(c.infCFe.ID), c.ide.nserieSAT, c.ide.dEmi(), c.ide.hEmi(),
                TVORaSATExtratoClass::ConteudoQRCode(c), true, !resumido && m_dono.ImprimeMsgOlhoNoImposto);
    // In the side layout rodape has already written this message next to the QR code.
    if (!lateral && !m_dono.MsgAppQRCode.isEmpty())
        r << textoLivre(m_dono.MsgAppQRCode, arial(9), Qt::AlignHCenter);
    r << creditos();
    return r;
}

// Prints the cancelled sale first and the cancellation after it, each with its own footer. The
// issuer, test mark, consumer and total come from the sale; the number in the title comes from the
// cancellation.
QList<Banda> Formulario::cancelamento(const cfe::TCFeCanc& canc)
{
    const cfe::TCFe& c = m_cfe;
    const bool lateral = m_dono.ImprimeQRCodeLateral;
    QList<Banda> r;
    r << emitente(canc.ide.nCFe, true, true);
    if (c.ide.tpAmb == TpcnTipoAmbiente::taHomologacao)
        r << teste();
    {
        Banda b;
        double y = 2;
        y += b.texto(0, y, m_largura, 0, QStringLiteral("DADOS DO CUPOM FISCAL ELETRÔNICO CANCELADO"), arial(10, true),
                     Qt::AlignHCenter | Qt::AlignTop, true);
        b.setAltura(y + 2);
        r << b << consumidor() << valor(QStringLiteral("TOTAL R$   "), dinheiro(c.Total.vCFe), arial(13, true), 18);
    }
    r << rodape(TVORaSATExtratoClass::Chave(c.infCFe.ID), c.ide.nserieSAT, c.ide.dEmi(), c.ide.hEmi(),
                TVORaSATExtratoClass::ConteudoQRCode(c), true, false);
    {
        Banda b;
        b.linha(0, 3, m_largura, 3);
        const QString titulo = QStringLiteral("DADOS DO CUPOM FISCAL ELETRÔNICO DE CANCELAMENTO");
        Fonte f = arial(10, true);
        f.tamanho = TDFeReportFortes::DiminuirFonteSeNecessario(f, titulo, m_largura, 5);
        const double y = 6 + b.texto(0, 6, m_largura, 0, titulo, f, Qt::AlignHCenter | Qt::AlignTop, true);
        b.setAltura(y + 2);
        r << b;
    }
    // consumidorLateral is false here because the sale's footer above has already shown the
    // consumer. Neither footer asks for the asterisk note, as this layout lists no items.
    r << rodape(TVORaSATExtratoClass::Chave(canc.infCFe.ID), canc.ide.nserieSAT, canc.ide.dEmi(), canc.ide.hEmi(),
                TVORaSATExtratoClass::ConteudoQRCode(canc), false, false);
    if (!lateral && !m_dono.MsgAppQRCode.isEmpty())
        r << textoLivre(m_dono.MsgAppQRCode, arial(9), Qt::AlignHCenter);
    r << creditos();
    return r;
}

} // namespace

// ---- component --------------------------------------------------------------------------------

TVORaSATExtratoReportClass::TVORaSATExtratoReportClass()
{
    // Margins in millimetres: LarguraPapel is in millimetres too, and Formulario subtracts the
    // side margins from it before converting to layout units.
    MargemInferior = 4;
    MargemSuperior = 2;
    MargemEsquerda = 2;
    MargemDireita = 2;
}

double TVORaSATExtratoFortes::LarguraPapel() const
{
    // Rounded to whole millimetres: the default 302 / 3.7795 is about 79.9 and gives 80.
    return std::round(LarguraBobina / PixelsPorMm);
}

QString TVORaSATExtratoFortes::Titulo(const QString& prefixo, const QString& ID)
{
    // Replacing the blanks keeps the title free of spaces, as imprimir also uses it as the file
    // name when NomeDocumento is empty.
    return prefixo + QLatin1Char('-') + FormatarChaveAcesso(Chave(ID)).replace(QLatin1Char(' '), QLatin1Char('_'));
}

namespace {

// The bands on roll-width pages: one page as long as the receipt on continuous paper, else
// pages of a fixed length.
relatorio::Documento paginar(const QList<Banda>& bandas, double largura, const QMarginsF& margens, bool continuo,
                             double espacoFinal, const QString& titulo)
{
    QList<Banda> todas = bandas;
    // The final space is added as a band, in layout units, so it counts in the length of a
    // continuous page and takes up room on fixed pages.
    if (espacoFinal > 0)
        todas << Banda(espacoFinal);
    double altura = 297;
    if (continuo) {
        double soma = 0;
        for (const Banda& b : todas)
            soma += b.altura();
        // Band heights are summed in layout units and the margins are in millimetres, so the sum
        // is converted first. 500 units are about 132.3 mm; with margins of 2 and 4 that is 138.3,
        // rounded up to 139, plus 1 gives 140. The slack keeps rounding from pushing the last band
        // onto a second page.
        altura = std::ceil(mm(soma) + margens.top() + margens.bottom()) + 1;
    }
    Paginador pag(QSizeF(largura, altura), margens);
    for (const Banda& b : todas)
        pag.colocar(b);
    return pag.terminar(titulo);
}

} // namespace

relatorio::Documento TVORaSATExtratoFortes::GerarExtrato(const cfe::TCFe& ACFe, bool AResumido)
{
    // Lives only for this call and refers to ACFe without copying it. Creating it may also load
    // the logo into this component.
    Formulario f(*this, ACFe);
    return paginar(f.venda(AResumido), LarguraPapel(), TDFeReportFortes::AjustarMargem(*this), FormularioContinuo,
                   EspacoFinal, Titulo(QStringLiteral("CFe"), ACFe.infCFe.ID));
}

relatorio::Documento TVORaSATExtratoFortes::GerarCancelamento(const cfe::TCFe& ACFe, const cfe::TCFeCanc& ACFeCanc)
{
    Formulario f(*this, ACFe);
    return paginar(f.cancelamento(ACFeCanc), LarguraPapel(), TDFeReportFortes::AjustarMargem(*this),
                   FormularioContinuo, EspacoFinal, Titulo(QStringLiteral("CFeCan"), ACFeCanc.infCFe.ID));
}

namespace {

// The pages as an HTML file of page pictures (written whole or not at all).
void salvarHtml(const relatorio::Documento& doc, const QString& arquivo)
{
    QByteArray html = "<!DOCTYPE html>\n<html lang=\"pt-BR\"><head><meta charset=\"utf-8\"><title>"
        + doc.titulo.toHtmlEscaped().toUtf8() + "</title></head>\n<body>\n";
    for (qsizetype i = 0; i < doc.paginas.size(); ++i) {
        // A new buffer for each page, so that one picture's bytes do not run into the next.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        relatorio::imagemPagina(doc, i, 150).save(&buffer, "PNG");
        const QSizeF papel = doc.papelDa(i);
        // The picture is embedded as base64, so the HTML needs no image files beside it. The width
        // is given in millimetres from the page's paper, which keeps the printed size independent
        // of the picture's resolution.
        html += "<div><img alt=\"Página " + QByteArray::number(i + 1) + "\" style=\"width:"
            + QByteArray::number(papel.width(), 'f', 1) + "mm\" src=\"data:image/png;base64," + png.toBase64()
            + "\"></div>\n";
    }
    html += "</body></html>\n";
    // QSaveFile writes to a temporary file and replaces the target only on commit. If opening,
    // writing or committing fails, the exception leaves an existing file as it was.
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(html) != html.size() || !f.commit())
        throw Erro(QStringLiteral("Erro ao gravar o arquivo ") + arquivo + QStringLiteral(": ") + f.errorString());
}

} // namespace

// Relies on the base class's print operation having run just before: LayOut, CFe, CFeCanc and
// Stream must describe the receipt, and the pointers are dereferenced without a check.
void TVORaSATExtratoFortes::imprimir()
{
    // Its destructor clears the stream on every way out, including the early returns and
    // exceptions, so a later print does not write into a stream from an earlier one.
    struct Fim {
        TVORaSATExtratoFortes& e;
        ~Fim() { e.LimparStream(); }
    } fim {*this};

    const bool cancelamento = LayOut() == TVORaSATExtratoLayOut::lCancelamento;
    relatorio::Documento doc = cancelamento ? GerarCancelamento(*CFe(), *CFeCanc())
                                            : GerarExtrato(*CFe(), LayOut() == TVORaSATExtratoLayOut::lResumido);
    const QString titulo = doc.titulo;
    // This is tested before the stream, so with fiNenhum a stream would be ignored; that is why
    // paraStream switches Filtro to fiPDF first.
    if (Filtro == TVORaSATExtratoFiltro::fiNenhum) {
        TDFeReportFortes::MostrarOuImprimir(doc, *this);
        return;
    }
    relatorio::InformacaoPdf info;
    info.titulo = titulo;
    info.autor = Sistema;
    // A stream takes precedence over a file, and its earlier content is emptied before the PDF is
    // written.
    if (Stream()) {
        TDFeReportFortes::EsvaziarStream(*Stream());
        TDFeReportFortes::SalvarPDF(doc, *Stream(), info);
        return;
    }
    if (Filtro != TVORaSATExtratoFiltro::fiPDF && Filtro != TVORaSATExtratoFiltro::fiHTML)
        return;
    QString nome = NomeDocumento().isEmpty() ? titulo : NomeDocumento();
    // A name equal to its own file part carries no folder and is placed in PathPDF; a name with a
    // path is used as given.
    if (NomeArquivo(nome) == nome)
        nome = PathPDF() + nome;
    const QFileInfo fi(nome);
    const QString extensao = Filtro == TVORaSATExtratoFiltro::fiPDF ? QStringLiteral(".pdf") : QStringLiteral(".html");
    // Only a known extension is replaced: the key's groups never look like one.
    QString base = nome;
    const QString sufixo = fi.suffix().toLower();
    // With fiHTML, "venda.pdf" loses its 3 + 1 characters and becomes "venda.html". "venda.v2"
    // keeps its ending, as "v2" is not in the list, and becomes "venda.v2.html".
    if (sufixo == u"pdf" || sufixo == u"html" || sufixo == u"htm")
        base.chop(fi.suffix().size() + 1);
    const QString arquivo = TDFeReportFortes::AjustarFiltroPDF(*this, base + extensao);
    if (Filtro == TVORaSATExtratoFiltro::fiPDF)
        TDFeReportFortes::SalvarPDF(doc, arquivo, info);
    else
        salvarHtml(doc, arquivo);
    // Set only after the file has been written, so a failed save leaves the previous value. It
    // receives the path of an HTML file as well.
    setArquivoPDF(arquivo);
}

void TVORaSATExtratoFortes::ImprimirExtrato(cfe::TCFe* ACFe)
{
    // The base call comes first because imprimir has no parameters and reads the receipt and
    // layout from the object. The explicit class name is also needed: an unqualified call would
    // come back to this override without end.
    TVORaSATExtratoReportClass::ImprimirExtrato(ACFe);
    imprimir();
}

void TVORaSATExtratoFortes::ImprimirExtratoResumido(cfe::TCFe* ACFe)
{
    TVORaSATExtratoReportClass::ImprimirExtratoResumido(ACFe);
    imprimir();
}

void TVORaSATExtratoFortes::ImprimirExtratoCancelamento(cfe::TCFe* ACFe, cfe::TCFeCanc* ACFeCanc)
{
    TVORaSATExtratoReportClass::ImprimirExtratoCancelamento(ACFe, ACFeCanc);
    imprimir();
}

// Shared by the three stream operations: chamada runs the matching base operation, which must come
// before imprimir. Filtro is changed only for the duration of the call.
template <typename F>
void TVORaSATExtratoFortes::paraStream(QIODevice* AStream, F&& chamada)
{
    if (!AStream)
        throw EVORaSATErro(QStringLiteral("AStream precisa estar definido"));
    const TVORaSATExtratoFiltro filtro = Filtro;
    Filtro = TVORaSATExtratoFiltro::fiPDF;
    try {
        chamada();
        imprimir();
    } catch (...) {
        // Restores the caller's Filtro before the exception goes on. The stream is cleared here
        // too, because chamada may throw before imprimir, whose own guard does that job, has
        // started.
        Filtro = filtro;
        LimparStream();
        throw;
    }
    Filtro = filtro;
}

void TVORaSATExtratoFortes::ImprimirExtrato(QIODevice* AStream, cfe::TCFe* ACFe)
{
    // The lambda defers the base call until paraStream has checked AStream and set Filtro, so a
    // null stream is rejected before the base operation runs.
    paraStream(AStream, [&] { TVORaSATExtratoReportClass::ImprimirExtrato(AStream, ACFe); });
}

void TVORaSATExtratoFortes::ImprimirExtratoResumido(QIODevice* AStream, cfe::TCFe* ACFe)
{
    paraStream(AStream, [&] { TVORaSATExtratoReportClass::ImprimirExtratoResumido(AStream, ACFe); });
}

void TVORaSATExtratoFortes::ImprimirExtratoCancelamento(QIODevice* AStream, cfe::TCFe* ACFe, cfe::TCFeCanc* ACFeCanc)
{
    paraStream(AStream, [&] { TVORaSATExtratoReportClass::ImprimirExtratoCancelamento(AStream, ACFe, ACFeCanc); });
}

} // namespace quorel::sat
