// The CT-e component: its settings, its link with the DACTE printer, model names and states.
#include "comum.h"

#include "fiscal/transport/cte/componente_cte.h"
#include "fiscal/transport/cte/dacte.h"
#include "fiscal/transport/cte/excecao.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <memory>

using namespace quorel;
using namespace quorel::cte;

using cte_teste::mensagemDe;

TEST(CTeComponente, LigacaoComODACTENosDoisSentidos)
{
    TVORaCTe a, b;
    TVORaCTeDACTEClass d;
    // From the component's side.
    a.SetDACTE(&d);
    EXPECT_EQ(a.DACTE(), &d);
    EXPECT_EQ(d.VORaCTE(), &a);
    // From the printer's side: the old component lets go.
    d.SetVORaCTE(&b);
    EXPECT_EQ(d.VORaCTE(), &b);
    EXPECT_EQ(b.DACTE(), &d);
    EXPECT_EQ(a.DACTE(), nullptr);
    // Another printer on b: the first is left without a component.
    TVORaCTeDACTEClass d2;
    b.SetDACTE(&d2);
    EXPECT_EQ(d.VORaCTE(), nullptr);
    EXPECT_EQ(d2.VORaCTE(), &b);
    // Unlinking from the printer.
    d2.SetVORaCTE(nullptr);
    EXPECT_EQ(b.DACTE(), nullptr);
}

TEST(CTeComponente, ALigacaoSeDesfazQuandoUmLadoSeVai)
{
    TVORaCTe c;
    {
        TVORaCTeDACTEClass d;
        c.SetDACTE(&d);
    }
    EXPECT_EQ(c.DACTE(), nullptr);

    TVORaCTeDACTEClass d;
    {
        TVORaCTe c2;
        d.SetVORaCTE(&c2);
        ASSERT_EQ(c2.DACTE(), &d);
    }
    EXPECT_EQ(d.VORaCTE(), nullptr);
}

TEST(CTeComponente, DACTERecusaOutroComponente)
{
    RAVOrIVi outro; // a fiscal component of another family
    TVORaCTe c;
    TVORaCTeDACTEClass d;
    c.SetDACTE(&d);
    EXPECT_EQ(mensagemDe([&] { d.SetVORaCTE(&outro); }), u"DACTE deve ser do tipo TVORaCTE");
    EXPECT_EQ(d.VORaCTE(), &c); // unchanged
}

TEST(CTeComponente, OperacoesDaBaseDizemSeuNome)
{
    TVORaCTeDACTEClass d;
    QBuffer b;
    const std::pair<const char*, std::function<void()>> casos[] = {
        {"ImprimirDACTE", [&] { d.ImprimirDACTe(); }},
        {"ImprimirDACTEPDF", [&] { d.ImprimirDACTePDF(); }},
        {"ImprimirDACTEPDF", [&] { d.ImprimirDACTePDF(b); }},
        {"ImprimirEVENTO", [&] { d.ImprimirEVENTO(); }},
        {"ImprimirEVENTOPDF", [&] { d.ImprimirEVENTOPDF(); }},
        {"ImprimirINUTILIZACAO", [&] { d.ImprimirINUTILIZACAO(); }},
        {"ImprimirINUTILIZACAOPDF", [&] { d.ImprimirINUTILIZACAOPDF(); }},
    };
    for (const auto& [nome, f] : casos)
        EXPECT_EQ(mensagemDe(f), QString::fromLatin1(nome));
    // The printer is a fiscal printout: it has the shared PDF folder rules.
    d.setPathPDF(QStringLiteral("/tmp/pdfs/x.pdf"));
    EXPECT_EQ(d.NomeDocumento(), u"x.pdf");
}
