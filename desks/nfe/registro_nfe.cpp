/*
 * Connects the NF-e screens to the program by handing it functions that open the browser and draw
 * the preview.
 */
#include "desks/nfe/registro_nfe.h"

#include "app/data/dados.h"
#include "app/shell/menu.h"
#include "issuing/dmnfe.h"
#include "desks/nfe/importacao_lote_widget.h"
#include "desks/nfe/montagem_nfe.h"
#include "desks/nfe/nfe_consulta_widget.h"
#include "desks/nfe/tela_nfe.h"
#include "desks/nfe/telas_nfe_entrada.h"

namespace quorel::issuing {

void registrarNFe()
{
    // "F3 | Preview": the document built as F4 builds it, shown through the DANFE the set-up links.
    definirPreviewNFe([](EditorNFe& editor, QWidget*) {
        // GerarNFCe takes the note by its code, so the note has to be stored before; the module is
        // configured and loaded with the document before ImprimirDocumentos prints.
        TdmNFe& modulo = TdmNFe::global(editor.dados());
        modulo.configurar(QStringLiteral("NFe"));
        GerarNFCe(editor.dados(), modulo.componentes(), editor.codigo());
        modulo.ImprimirDocumentos();
    });
    registrarTela(QStringLiteral("MnNFe"), QStringLiteral("TfrmConsNFe"),
                  [](TDados& d, Dialogos& g, QWidget* pai) -> QWidget* { return new TfrmConsNFe(d, g, TdmNFe::global(d), pai); });
    registrarNotasFornecedor();
    registrarImportacaoLote();
}

} // namespace quorel::issuing
