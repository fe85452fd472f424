#include "base/biblioteca_dinamica.h"

#include <dlfcn.h>

namespace quorel {

BibliotecaDinamica::BibliotecaDinamica(const char* arquivo, std::vector<const char*> funcoes, AoAbrir aoAbrir)
    : m_arquivo(arquivo)
    , m_nomes(std::move(funcoes))
    , m_aoAbrir(std::move(aoAbrir))
{
}

void BibliotecaDinamica::abrir()
{
    // RTLD_NOW makes unresolved symbols fail here, where they can be reported, instead of at a
    // later call.
    void* h = dlopen(m_arquivo, RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char* detalhe = dlerror();
        m_erro = QStringLiteral("A biblioteca %1 não pôde ser carregada: %2")
                     .arg(QString::fromLocal8Bit(m_arquivo), QString::fromLocal8Bit(detalhe ? detalhe : "motivo desconhecido"));
        return;
    }
    std::vector<void*> funcoes;
    funcoes.reserve(m_nomes.size());
    for (const char* nome : m_nomes) {
        void* f = dlsym(h, nome);
        if (!f) {
            m_erro = QStringLiteral("A biblioteca %1 não tem a função %2 (versão incompatível).")
                         .arg(QString::fromLocal8Bit(m_arquivo), QString::fromLatin1(nome));
            dlclose(h);
            return;
        }
        funcoes.push_back(f);
    }
    // Never closed: the library's own threads and exit handlers may run until the process ends.
    m_funcoes = std::move(funcoes);
    // The table is already in place because the callback receives this object and may call
    // funcao(). It must not call carregar(), which is still inside call_once.
    if (m_aoAbrir) {
        m_erro = m_aoAbrir(*this);
        if (!m_erro.isEmpty())
            return;
    }
    m_pronta = true;
}

BibliotecaDoProcesso::BibliotecaDoProcesso(const char* arquivo, std::initializer_list<const char*> funcoes,
                                           BibliotecaDinamica::AoAbrir aoAbrir)
    : m_propria(arquivo, funcoes, aoAbrir)
    , m_nomes(funcoes)
    , m_aoAbrir(std::move(aoAbrir))
{
}

BibliotecaDoProcesso::Substituta::Substituta(BibliotecaDoProcesso& biblioteca, const char* arquivo)
    : m_biblioteca(biblioteca)
    , m_anterior(biblioteca.m_substituta.exchange(new BibliotecaDinamica(arquivo, biblioteca.m_nomes, biblioteca.m_aoAbrir),
                                                  std::memory_order_acq_rel))
{
}

BibliotecaDoProcesso::Substituta::~Substituta()
{
    delete m_biblioteca.m_substituta.exchange(m_anterior, std::memory_order_acq_rel);
}

} // namespace quorel
