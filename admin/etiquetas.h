#pragma once
// Label layouts (ETIQUETAS and its field rows ETIQUETA_CAMPOS): the tab "Etiquetas" of the
// settings screen edits them, the ".etq" exchange file carries them between installations, and
// a test print sends sample labels through TVORaETQ. The stock subsystem's label printing reads
// the stored layout.
//
// The ".etq" file: lines of fields separated by "|", no quoting; the header
// CAB|DESCRICAO|LARGURA|ALTURA|ESQUERDA|TOPO|COLUNAS|ESPACAMENTO|BARRA_ALTURA|BARRA_LARGURA|BARRA_FINA|DPI|BACKFEED|PORTA|MODELO
// then one DET|CAMPO|COLUNA|LINHA|FONTES|CARACTERES|DESCRICAO|MULT_VERTICAL|MULT_HORIZONTAL per
// field row. Numbers are written with a decimal comma whatever the machine's locale ("50,5";
// whole numbers without decimals). Empty fields keep their place (a blank port stays the port).
// A line with fewer fields than its kind stops the import, naming the line, and nothing of that
// file is kept. Written in Windows-1252, the shops' older files' code page; UTF-8 is read too.
#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

namespace quorel {

class TDados;
class TVORaETQ;

struct CampoEtiqueta {
    QString descricao; // one of the field list's names ("CÓDIGO", "PREÇO", ...)
    QString campo; // product column derived from descricao when saved
    int coluna = 0;
    int linha = 0;
    QString fontes;
    int caracteres = 0;
    int multHorizontal = 0;
    int multVertical = 0;
    QString visivel;
    bool operator==(const CampoEtiqueta&) const = default;
};

struct LayoutEtiqueta {
    int codigo = 0;
    QString descricao;
    double largura = 0, altura = 0, esquerda = 0, topo = 0;
    int colunas = 0;
    double espacamento = 0, barraAltura = 0, barraLargura = 0, barraFina = 0;
    QString dpi, backfeed, porta, modelo;
    QList<CampoEtiqueta> campos;
    bool operator==(const LayoutEtiqueta&) const = default;
};

// One element of the preview, which the test print follows: a sample text or the sample bar code
// of one column, at its field row's place.
struct ElementoPrevia {
    int coluna = 0; // 0, 1, 2
    int indice = 0; // the field row (0..4)
    bool barras = false; // the bar code instead of a text
    QString texto; // the sample text, or the bar code's digits
};

class EtiquetasLogica {
public:
    static constexpr int kMaximoCampos = 5;

    explicit EtiquetasLogica(TDados& dados)
        : m_dados(dados)
    {
    }

    // The field list, in the editor's order, and the product column of a name ("" when unknown).
    static QStringList nomesCampos();
    static QString campoDe(const QString& descricao);

    // The layouts by code, each with its field rows in their order.
    QList<LayoutEtiqueta> listar();
    LayoutEtiqueta carregar(int codigo);
    // Saves the layout and its rows in one transaction (a new one, codigo 0, gets the next code,
    // written back). CAMPO is derived from DESCRICAO. More than five rows are refused.
    void gravar(LayoutEtiqueta& layout);
    // Removes the layout with its field rows.
    void remover(int codigo);

    static QByteArray exportar(const LayoutEtiqueta& layout);
    // Reads a whole file; throws Erro with a Portuguese message naming the line at fault.
    static QList<LayoutEtiqueta> lerEtq(const QByteArray& conteudo);
    // Reads and saves every layout of the file in one transaction; returns the new codes.
    QList<int> importar(const QByteArray& conteudo);

    // Numbers as the file writes and reads them.
    static QString numero(double v);
    static double lerNumero(const QString& texto);

    // What the preview draws and the test print sends: one column of samples for COLUNAS 0 or
    // 1, two for 2, three for 3, none above; in each, row n places sample text n, or the bar
    // code when the row is "CÓDIGO DE BARRA".
    static QList<ElementoPrevia> previa(const LayoutEtiqueta& layout);
    // Sets the printer up from the layout (port, language, resolution, back-feed, millimetres)
    // and prints `copias` copies of the sample labels.
    static void imprimirTeste(const LayoutEtiqueta& layout, TVORaETQ& etq, int copias);

    // The ports offered: serial ports found, "RAW:" + each print queue, USB printers.
    static QStringList portas();

private:
    TDados& m_dados;
};

} // namespace quorel
