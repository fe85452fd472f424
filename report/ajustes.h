#pragma once
// What every printout applies before it prints or writes its PDF: printer and copies, page
// margins, the PDF file, the logo and its placement. The fiscal printouts keep these settings
// (printer name, copies, margins in mm, logo, logo geometry) and hand them over here.
#include "report/definicao.h"

#include <QImage>
#include <QString>

class QPrinter;

namespace quorel::relatorio {

// Geometry that replaces the logo's box when any of the four values is above zero.
struct ExpandeLogoMarcaConfig {
    int Altura = 0;
    int Esquerda = 0;
    int Topo = 0;
    int Largura = 0;
    bool Dimensionar = false; // scale the picture into the box
    bool Esticar = true; // stretch it (ignore its proportions)
};

struct AjustesImpressao {
    QString Impressora; // empty: the default printer
    int NumCopias = 1;
    bool MostraSetup = false;
    bool MostraPreview = true;
    bool MostraStatus = true;
};

// Only when NumCopias is above 0: selects the named printer when it differs from the current
// one, switches duplex off and sets the copy count.
void ajustarImpressora(QPrinter& impressora, const AjustesImpressao& ajustes);

// Page margins (mm).
void ajustarMargem(Definicao& definicao, double superior, double inferior, double esquerda, double direita);

// The PDF file a printout writes: the trimmed name; a bare name goes to the program's folder;
// a missing folder is created. Errors: "Erro ao gerar PDF. Arquivo não informado" and
// "Erro ao gerar PDF. Diretório: " + folder + " não pode ser criado".
QString ajustarArquivoPdf(const QString& arquivo, const QString& pastaPrograma);

// The logo: a file name, or the picture data itself; a null image when neither.
QImage carregarLogo(const QString& logo);

// Applies the expansion settings to a logo element (geometry in mm).
void ajustarLogo(Elemento& imagem, const ExpandeLogoMarcaConfig& config, bool* dimensionar = nullptr, bool* esticar = nullptr);

} // namespace quorel::relatorio
