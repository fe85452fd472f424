#pragma once
// TAvisosLiberacao: the holders of a pointer to an object they do not own (a mail sender, the
// MF-e integrator client, a receipt linked to the SAT component) register here and are told when
// that object goes away, so that no pointer outlives its object.
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace quorel {

class TAvisosLiberacao {
public:
    TAvisosLiberacao() = default;
    TAvisosLiberacao(const TAvisosLiberacao&) = delete;
    TAvisosLiberacao& operator=(const TAvisosLiberacao&) = delete;
    ~TAvisosLiberacao()
    {
        auto avisos = std::move(m_avisos);
        m_avisos.clear();
        for (auto& a : avisos)
            a.second();
    }

    // One notice per holder: a second registration replaces the first.
    void registrar(const void* quem, std::function<void()> aviso)
    {
        cancelar(quem);
        m_avisos.emplace_back(quem, std::move(aviso));
    }
    void cancelar(const void* quem)
    {
        std::erase_if(m_avisos, [quem](const auto& a) { return a.first == quem; });
    }

private:
    std::vector<std::pair<const void*, std::function<void()>>> m_avisos;
};

} // namespace quorel
