#pragma once
// A shared library opened on first use instead of linked: libraries whose own dependencies the
// start-up never needs (the transfer and printing clients pull in some forty more libraries
// between them) cost the dynamic linker nothing until a transfer or a print asks for them.
//
// The library is opened once, whichever thread asks first, and every function named is looked
// up then; a library that cannot be opened, or lacks one of the functions, leaves a Portuguese
// text saying which, and no function at all (callers report the text, never call through).
#include <QString>

#include <atomic>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <vector>

namespace quorel {

class BibliotecaDinamica {
public:
    // Run once after the library and its functions were found; a text is the reason the
    // library cannot be used after all (its own initialisation failed).
    using AoAbrir = std::function<QString(const BibliotecaDinamica&)>;

    // `arquivo` as dlopen takes it ("libcurl.so.4"); `funcoes` the names resolved, in the order
    // funcao() indexes them. The names must outlive the object (string literals).
    BibliotecaDinamica(const char* arquivo, std::vector<const char*> funcoes, AoAbrir aoAbrir = {});
    BibliotecaDinamica(const BibliotecaDinamica&) = delete;
    BibliotecaDinamica& operator=(const BibliotecaDinamica&) = delete;

    // Opens the library the first time; true when it and every function were found.
    bool carregar()
    {
        std::call_once(m_uma, [this] { abrir(); });
        return m_pronta;
    }
    // The i-th function named, as type F; only after carregar() returned true.
    template <class F>
    F funcao(std::size_t i) const
    {
        return reinterpret_cast<F>(m_funcoes[i]);
    }
    // Why carregar() failed (empty when it did not).
    const QString& erro() const { return m_erro; }

private:
    void abrir();

    const char* m_arquivo;
    std::vector<const char*> m_nomes;
    AoAbrir m_aoAbrir;
    std::vector<void*> m_funcoes;
    std::once_flag m_uma;
    bool m_pronta = false;
    QString m_erro;
};

// The one copy of a library the whole process uses, which a test may stand another file in for
// (a name that does not exist, a library without the functions) to see the callers' failure.
class BibliotecaDoProcesso {
public:
    BibliotecaDoProcesso(const char* arquivo, std::initializer_list<const char*> funcoes,
                         BibliotecaDinamica::AoAbrir aoAbrir = {});

    // The library in use, opened; nullptr when it cannot be used (erro() says why).
    BibliotecaDinamica* carregada()
    {
        BibliotecaDinamica& b = atual();
        return b.carregar() ? &b : nullptr;
    }
    QString erro()
    {
        BibliotecaDinamica& b = atual();
        b.carregar();
        return b.erro();
    }

    // While it lives, `arquivo` stands in for the library (opened on first use, as the real one).
    // Not for use while another thread calls the library.
    class Substituta {
    public:
        Substituta(BibliotecaDoProcesso& biblioteca, const char* arquivo);
        ~Substituta();
        Substituta(const Substituta&) = delete;
        Substituta& operator=(const Substituta&) = delete;

    private:
        BibliotecaDoProcesso& m_biblioteca;
        BibliotecaDinamica* m_anterior;
    };

private:
    BibliotecaDinamica& atual()
    {
        BibliotecaDinamica* s = m_substituta.load(std::memory_order_acquire);
        return s ? *s : m_propria;
    }

    BibliotecaDinamica m_propria;
    std::vector<const char*> m_nomes;
    BibliotecaDinamica::AoAbrir m_aoAbrir;
    std::atomic<BibliotecaDinamica*> m_substituta {nullptr};
};

} // namespace quorel
