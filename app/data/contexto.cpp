#include "app/data/contexto.h"

#include "app/forms/dialogos.h"

#include <QHash>

namespace quorel {

namespace {
Contexto* g_atual = nullptr;

QHash<QString, std::function<std::unique_ptr<Modulo>(Contexto&)>>& fabricas()
{
    static QHash<QString, std::function<std::unique_ptr<Modulo>(Contexto&)>> f;
    return f;
}

// The modules in the order start-up creates them, each marked when it is made on its first use
// instead: moduloDe makes one for the TDados and keeps it there, destroyed with it while its
// connection is open. Those only set up their own components (the receipt printer, the fiscal
// documents' engines and their reports) and read their settings again before every action, so
// nothing at start waits on them; made at start, they were some 3 MB of memory and code in use at
// the first window, also where no sale is ever made.
struct EntradaModulo {
    const char* nome;
    bool noPrimeiroUso;
};
constexpr EntradaModulo kModulos[] {
    {"TDadosSped", false},
    {"TDadosWeb", false},
    {"TDMRotinas", false},
    {"TdtmCBR", false},
    {"TDMImpressao", true},
    {"TdmNFe", true},
    {"TDMSat", true},
    {"TDmMDFe", true},
    {"TdmCTe", false},
    {"TdmPDV", false},
    {"TDMEstoque", false},
    {"TfrmPrincipal", false},
    {"TFEmpresaReduzido", false},
    {"TFDmDashboard", false},
};
} // namespace

const QStringList& Contexto::ordemModulos()
{
    static const QStringList ordem = [] {
        QStringList l;
        for (const EntradaModulo& m : kModulos)
            l << QString::fromLatin1(m.nome);
        return l;
    }();
    return ordem;
}

Contexto::Contexto(Dialogos& dialogos)
    : m_dialogos(dialogos)
    , m_dados(std::make_unique<TDados>(dialogos))
{
    g_atual = this;
}

Contexto::~Contexto()
{
    // Modules go in the reverse order of their creation; TDados (and its connection) last.
    while (!m_modulos.empty())
        m_modulos.pop_back();
    m_dados.reset();
    if (g_atual == this)
        g_atual = nullptr;
}

Contexto* Contexto::atual()
{
    return g_atual;
}

void Contexto::registrar(const QString& nome, std::function<std::unique_ptr<Modulo>(Contexto&)> fabrica)
{
    fabricas().insert(nome, std::move(fabrica));
}

bool Contexto::iniciar()
{
    if (!m_dados->DataModuleCreate())
        return false;
    for (const EntradaModulo& m : kModulos) {
        const QString nome = QString::fromLatin1(m.nome);
        const auto f = fabricas().value(nome);
        if (!f || m.noPrimeiroUso)
            continue;
        m_modulos.emplace_back(nome, f(*this));
        if (m_dados->vFechaPrograma)
            return false;
    }
    return true;
}

Modulo* Contexto::modulo(const QString& nome) const
{
    for (const auto& [n, m] : m_modulos)
        if (n == nome)
            return m.get();
    return nullptr;
}

QStringList Contexto::criados() const
{
    QStringList r {QStringLiteral("TDados")};
    for (const auto& [n, m] : m_modulos)
        r << n;
    return r;
}

} // namespace quorel
