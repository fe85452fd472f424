// A signed NFC-e of the document list posted to the tax-authority simulator the way the
// authorisation service sends it (synchronous lote of one): the simulator checks schema,
// signature, key, totals and the QR-code hash against the CSC it was given, and authorises it.
#include "testsupport/juizes.h"
#include "apoio_leitura.h"
#include "documentos.h"
#include "dono_simulador.h"

#include <gtest/gtest.h>

using namespace quorel;
using namespace quorel::teste;
using namespace Qt::StringLiterals;

namespace {

TEST(NotasFiscaisSimulador, NFCeAssinadaEAutorizada)
{
    if (!SimuladorSefaz::disponivel())
        QUOREL_JUIZ_AUSENTE() << "simulador da SEFAZ indisponível";
    SimuladorSefaz sim(kEmitenteSimulador, opcoesSimulador());
    QString erro;
    ASSERT_TRUE(sim.iniciar(&erro)) << erro;

    DonoSimulador dono(sim.pfx(), sim.ca());
    TNotasFiscais notas(dono);
    NotaFiscal& nota = notas.Add();
    TNFe n = documentoBase(65);
    n.Emit.CNPJCPF = kEmitenteSimulador;
    n.Ide.tpAmb = TpcnTipoAmbiente::taHomologacao;
    n.Ide.dEmi = agoraSP();
    n.Ide.nNF = 321;
    n.Ide.cNF = 58203917;
    n.Det[0].Prod.xProd = u"NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"_s;
    nota.NFe() = n;
    nota.Assinar();
    nota.Validar();

    const QString resposta = autorizarNoSimulador(sim, dono.SSL(), nota.XMLAssinado());
    const QString prot = trecho(resposta, u"<infProt"_s, u"</infProt>"_s);
    EXPECT_TRUE(prot.contains(u"<cStat>100</cStat>"_s)) << resposta;
    EXPECT_TRUE(prot.contains(u"<chNFe>"_s + nota.NumID() + u"</chNFe>"_s)) << resposta;
}

} // namespace
