#pragma once
// The registers written from a table: one list of fields per register gives both the register's
// class (one member per field, one owned list per child register) and its line (see
// spedfiscal_escrita.h). A field is `X(type, NAME, format)`; a child is `F(CODE)`. The format is
// only read where the line is written.
#include "bookkeeping/sped.h"
#include "bookkeeping/spedfiscal_linha.h"
#include "base/listadona.h"

#include <optional>

#define QSPED_CAMPO_DECL(tipo, nome, formato) tipo nome {};
#define QSPED_LISTA_DECL(filho) TListaDona<TRegistro##filho> Registro##filho;
#define QSPED_SEM_FILHOS(F)
// struct TRegistroXXXX and its list class TRegistroXXXXList.
#define QSPED_REGISTRO(cod)                                                       \
    struct TRegistro##cod {                                                       \
        QSPED_CAMPOS_##cod(QSPED_CAMPO_DECL) QSPED_FILHOS_##cod(QSPED_LISTA_DECL) \
    };                                                                            \
    using TRegistro##cod##List = TListaDona<TRegistro##cod>;

namespace quorel::spedfiscal {

// A child register that is a single object instead of a list: written only when the caller
// created it.
template <class R>
class TRegistroUnico {
public:
    R& New()
    {
        if (!m_r) m_r.emplace();
        return *m_r;
    }
    bool Atribuido() const { return m_r.has_value(); }
    R* operator->() { return &New(); }
    const R* get() const { return m_r ? &*m_r : nullptr; }

private:
    std::optional<R> m_r;
};

// The base of the block writers whose registers come from the tables: the line protocol of
// sped::TVORaSPED opened to the table writer.
class TBlocoRegistros : public sped::TVORaSPED {
public:
    void GravarLinha(QString texto, const sped::TWriteRegistroEvent& on = {}) { linha(std::move(texto), on); }
    void GravarLinha(const sped::Linha& l, const sped::TWriteRegistroEvent& on = {}) { linha(l, on); }
    void GravarExtra(const sped::TWriteRegistroEvent& evento) { extra(evento); }
    void Somar(const QString& registro, int n) { contar(registro, n); }
    void Somar(const char* registro, int n) { contar(registro, n); }
    // The closing line of a block counts itself; its count is every line of the block.
    void GravarX990(const QString& codigo, int& QTD_LIN_X)
    {
        ++QTD_LIN;
        QTD_LIN_X = QTD_LIN;
        GravarLinha(sped::Linha(*this, codigo).N(QTD_LIN));
    }
};

} // namespace quorel::spedfiscal
