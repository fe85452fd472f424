#pragma once
// What the settings tests share: a database with one company (state SP) in use, the fields of
// the screens' tables by column, and the shared fixtures.
#include "admin/campos.h"
#include "admin/empresa.h"
#include "app/tests/ambiente.h"
#include "issuing/componentes_nfe.h"
#include "testsupport/simulador_sefaz.h"

#include <QFile>
#include <QRegularExpression>

namespace quorel::teste {

// The field of a column among a screen's pages (sub-pages included); nullptr when absent.
inline const admin::Campo* campoDe(std::span<const admin::Pagina> paginas, const QString& coluna)
{
    for (const admin::Pagina& p : paginas) {
        for (const admin::Campo& c : p.campos)
            if (c.nome() == coluna)
                return &c;
        if (const admin::Campo* c = campoDe(p.subpaginas, coluna))
            return c;
    }
    return nullptr;
}

inline QString fixture(const QString& relativo)
{
    return SimuladorSefaz::pastaCompartilhada() + QStringLiteral("/fixtures/") + relativo;
}

// The NF-e component as the set-up left it, pointed at the simulator: every service address of
// the program's table on its host, its authority trusted.
inline void apontarParaSimulador(issuing::ComponentesNFe& c, const SimuladorSefaz& sim)
{
    TWebServicesConf& ws = c.VORaNFe.Configuracoes().WebServices();
    ws.Params.clear();
    ws.LerParams();
    static const QRegularExpression host(QStringLiteral("=https://[^/\\s]+/"));
    for (QString& linha : ws.Params)
        linha.replace(host, QStringLiteral("=") + sim.url() + u'/');
    c.VORaNFe.LerParamsIni(false);
    c.VORaNFe.SSL().ArquivoCertificadosCA = sim.ca();
}

// A database with company 1 ("MERCEARIA TESTE", SP, CNPJ 11.222.333/0001-81) in use.
struct ComEmpresa : DadosConectados {
    ComEmpresa()
    {
        conectar();
        auto q = TControllerEmpresa::CriarQuery(dados);
        TControllerEmpresa::New(dados, *q);
        q->definir(QStringLiteral("RAZAO"), QStringLiteral("MERCEARIA TESTE LTDA"));
        q->definir(QStringLiteral("FANTASIA"), QStringLiteral("MERCEARIA TESTE"));
        q->definir(QStringLiteral("TIPO"), QStringLiteral("JURÍDICA"));
        q->definir(QStringLiteral("CNPJ"), QStringLiteral("11222333000181"));
        q->definir(QStringLiteral("IE"), QStringLiteral("110042490114"));
        q->definir(QStringLiteral("UF"), QStringLiteral("SP"));
        q->definir(QStringLiteral("CRT"), 1);
        q->gravar();
        dados.idEmpresa = q->valor(QStringLiteral("CODIGO")).toInt();
        dados.nometerminal = QStringLiteral("CAIXA-01");
    }
    // Through a connection of its own: what another terminal would read.
    QVariant lido(const QString& sql, const QVariantList& p = {}) { return banco.conexao().valor(sql, p); }
};

} // namespace quorel::teste
