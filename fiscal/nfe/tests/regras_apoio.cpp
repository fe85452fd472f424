/*
 * Runs the table of business-rule cases, each a single change to a note that starts out valid.
 * conferirCasos() builds a fresh note and settings for each case, proves that they bring no
 * rejection, applies the change and compares the rejections exactly. The clock is a fixed date, so
 * results do not depend on the day the tests run.
 */
#include "regras_apoio.h"

#include "fiscal/core/tables/chave.h"

#include <gtest/gtest.h>

namespace quorel::teste {

// The parse result is used unchecked, so the text must be a well-formed amount.
Currency dinheiro(const char* texto) { return *Currency::parse(QString::fromLatin1(texto)); }

TParametrosRegrasNegocio parametrosRegras()
{
    TParametrosRegrasNegocio p;
    p.UFCodigo = 35;
    p.Ambiente = TpcnTipoAmbiente::taProducao;
    p.FormaEmissao = TpcnTipoEmissao::teNormal;
    p.Agora = QDateTime(QDate(2026, 7, 15), QTime(10, 31, 0));
    return p;
}

void regerarChave(TNFe& n)
{
    const TIde& i = n.Ide;
    n.infNFe.ID = QStringLiteral("NFe")
        + GerarChaveAcesso(i.cUF, i.dEmi, n.Emit.CNPJCPF, i.serie, i.nNF, TpEmisToStr(i.tpEmis).toInt(), i.cNF,
                           i.modelo);
}

TNFe notaValida(int modelo)
{
    TNFe n = documentoBase(modelo);
    n.Ide.cNF = 58203917;
    n.Dest.indIEDest = TpcnindIEDest::inNaoContribuinte;
    for (TDetCollectionItem& d : n.Det)
        d.Prod.cEAN = d.Prod.cEANTrib = QStringLiteral("SEM GTIN");
    regerarChave(n);
    return n;
}

void conferirCasos(const std::vector<CasoRegra>& casos)
{
    for (const CasoRegra& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TNFe n = notaValida(caso.modelo);
        TParametrosRegrasNegocio p = parametrosRegras();
        // Any rejection here would be mixed with those of the change, so it ends the whole run,
        // whereas a mismatch below lets the next case go on.
        ASSERT_TRUE(RegrasdeNegociosNFe(n, p).isEmpty()) << RegrasdeNegociosNFe(n, p).join(u'\n');
        caso.mudar(n, p);
        // A changed key field, such as the series, would otherwise leave the old key behind and
        // could bring a rejection the case is not about.
        if (!caso.manterChave)
            regerarChave(n);
        const QStringList obtido = RegrasdeNegociosNFe(n, p);
        EXPECT_EQ(obtido, caso.esperado) << "obtido:\n"
                                         << obtido.join(u'\n') << "\nesperado:\n"
                                         << caso.esperado.join(u'\n');
    }
}

} // namespace quorel::teste
