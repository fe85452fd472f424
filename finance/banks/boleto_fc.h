#pragma once
// The slip print component's base: output settings, file names, bank logos and the export entry
// points (PDF, HTML, JPEG), each of which switches the output filter for one call and runs the
// derived class's Imprimir. Every export puts the settings it changed back, also on failure.
// The layout itself is drawn by a derived class (boleto_fortes.h).
#include <QIODevice>
#include <QImage>
#include <QString>

#include <functional>

namespace quorel::bancos {

class TVORaBoleto;
class TVORaTitulo;

class TVORaBoletoFCClass {
public:
    enum TLayOut {
        lPadrao,
        lCarne,
        lFatura,
        lPadraoEntrega,
        lReciboTopo,
        lPadraoEntrega2,
        lFaturaDetal,
        lTermica80mm,
        lPadraoPIX,
        lPrestaServicos,
        lCarneA5
    };
    enum TFiltro {
        fiNenhum,
        fiPDF,
        fiHTML,
        fiJPG
    };

    TVORaBoletoFCClass() = default;
    virtual ~TVORaBoletoFCClass();
    TVORaBoletoFCClass(const TVORaBoletoFCClass&) = delete;
    TVORaBoletoFCClass& operator=(const TVORaBoletoFCClass&) = delete;

    // The linked component; the link is mutual and cleared on both sides when either goes.
    TVORaBoleto* VORaBoleto() const { return m_boleto; }
    void setVORaBoleto(TVORaBoleto* boleto);

    TLayOut LayOut = lPadrao;
    TFiltro Filtro = fiNenhum;
    bool MostrarPreview = true;
    bool MostrarSetup = true;
    bool MostrarProgresso = true;
    int NumCopias() const { return m_copias; }
    void setNumCopias(int n) { m_copias = n < 0 ? 0 : n; }
    QString PrinterName;
    // Trimmed, without a trailing delimiter; read empty it is the installation folder + "Logos".
    QString DirLogo() const;
    void setDirLogo(const QString& pasta);
    // The resolved output file (see resolverNomeArquivo); setting it clears the cache.
    QString NomeArquivo() const;
    void setNomeArquivo(const QString& nome);
    QString SoftwareHouse;
    bool CalcularNomeArquivoPDFIndividual = true;
    QString PdfSenha; // kept; the standard layout does not apply it
    bool AlterarEscalaPadrao = false;
    int NovaEscala = 96;
    QString TituloPreview;
    // Supplies the bank logo (picture, bank number) instead of the logo file.
    std::function<void(QImage&, int)> OnObterLogo;
    int IndiceImprimirIndividual = -1;
    // DirLogo + "/" + the bank number as 3 digits + ".bmp".
    QString ArquivoLogo() const;

    // The base checks: a linked component and a title list that is not empty.
    virtual void Imprimir();
    virtual void Imprimir(QIODevice& AStream);
    virtual void GerarPDF();
    void GerarPDF(int AIndex);
    virtual void GerarPDF(QIODevice& AStream);
    void GerarPDF(int AIndex, QIODevice& AStream);
    virtual void GerarHTML();
    virtual void GerarJPG();

    // file name without extension + "_" + the digits of the title's document number + ".pdf";
    // with no file name, the installation folder + those digits + ".pdf".
    QString GetNomeArquivoPdfIndividual(const QString& nomeArquivo, int indice) const;
    // "Boleto - <bank> Ag:<agency>-<digit> Conta:<account>-<digit>".
    QString TituloRelatorio() const;
    void CarregaLogo(QImage& imagem, int numeroBanco) const;
    QString DefineAceiteImpressao(const TVORaTitulo& titulo) const;

private:
    // GerarHTML / GerarJPG: the name takes the extension (and keeps it), the filter is set for the call.
    void exportar(const QString& extensao, TFiltro filtro);
    TVORaBoleto* m_boleto = nullptr;
    int m_copias = 1;
    QString m_dirLogo, m_nomeArquivo;
    mutable QString m_pathNomeArquivo;
};

} // namespace quorel::bancos
