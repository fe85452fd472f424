/*
 * Moves a register between its list page and its edit page, keeping the list query, the open
 * record and the current page in step. iniciar runs first; novo or alterar then opens a record,
 * definir changes its fields, and gravar or cancelar returns to the list. A call that does not fit
 * the current page is refused without touching the record. A step that changes the page ends in
 * avisar, so the callback sees the final state.
 */
#include "finance/cadastro_lista.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/errors.h"

namespace quorel::financeiro {

// The record part: hands the new-row defaults to the register.
class CadastroListaLogica::Registro : public CadastroLogica {
public:
    Registro(TDados& d, Dialogos& g, CadastroListaLogica& dono)
        : CadastroLogica(d, g)
        , m_dono(dono)
    {
    }

protected:
    void aoNovo(Dataset& ds) override { m_dono.aoNovo(ds); }

private:
    CadastroListaLogica& m_dono;
};

CadastroListaLogica::CadastroListaLogica(TDados& dados, Dialogos& dialogos)
    : m_dados(dados)
    , m_dialogos(dialogos)
    , m_lista(std::make_unique<ListaLogica>(dados, dialogos))
    , m_registro(std::make_unique<Registro>(dados, dialogos, *this))
{
}

CadastroListaLogica::~CadastroListaLogica() = default;

void CadastroListaLogica::avisar()
{
    if (aoMudar)
        aoMudar();
}

void CadastroListaLogica::iniciar(const QString& menu, const QString& tela)
{
    m_dados.aMenu = menu;
    m_lista->carregarDireitos(tela);
    m_lista->AbrirConsulta(); // the first column, ascending
    m_pagina = Pagina::Lista;
    avisar();
}

bool CadastroListaLogica::novo()
{
    if (m_pagina != Pagina::Lista || !podeNovo())
        return false;
    m_foco.clear();
    // The page changes only after incluir has returned, so an exception here leaves the list page
    // open.
    m_registro->incluir();
    m_pagina = Pagina::Cadastro;
    avisar();
    return true;
}

bool CadastroListaLogica::alterar()
{
    if (m_pagina != Pagina::Lista || !podeAlterar() || m_lista->linhaAtual() < 0)
        return false;
    const QVariant chave = m_lista->chave(m_lista->linhaAtual());
    antesDeAlterar(chave);
    m_foco.clear();
    m_registro->alterar(chave);
    m_pagina = Pagina::Cadastro;
    avisar();
    return true;
}

bool CadastroListaLogica::gravar()
{
    if (m_pagina != Pagina::Cadastro)
        return false;
    const Dataset& ds = m_registro->dtsDefault();
    if (const auto r = checar(ds)) {
        m_foco = r->campo;
        m_dialogos.mensagem(r->mensagem, Dialogos::Tipo::Aviso);
        avisar();
        return false;
    }
    m_foco.clear();
    try {
        prepararGravacao(m_registro->dtsDefault());
        m_registro->confirmar();
    } catch (const Erro& e) {
        m_dialogos.mensagem(e.mensagem(), Dialogos::Tipo::Erro);
        avisar();
        return false;
    }
    // The key is read after confirmar, since a new record gets it on saving. The list is queried
    // again before localizar looks the key up, because the rows read earlier would not hold a new
    // record.
    const QVariant chave = m_registro->retorno().Identificador;
    m_pagina = Pagina::Lista;
    m_lista->AbrirConsulta();
    m_lista->localizar(chave);
    avisar();
    return true;
}

void CadastroListaLogica::cancelar()
{
    if (m_pagina != Pagina::Cadastro)
        return;
    m_registro->cancelar();
    m_foco.clear();
    m_pagina = Pagina::Lista;
    avisar();
}

QVariant CadastroListaLogica::valor(const QString& campo) const
{
    Dataset& ds = m_registro->dtsDefault();
    if (!ds.ativo() || (ds.vazio() && !ds.editando()) || !ds.temCampo(campo))
        return {};
    return ds.valor(campo);
}

void CadastroListaLogica::definir(const QString& campo, const QVariant& valor)
{
    if (m_pagina != Pagina::Cadastro || !m_registro->dtsDefault().editando())
        return;
    // The old value is taken before the write to tell a real change: 5 and the text "5" compare
    // equal, while null and 0 differ.
    const QVariant antes = this->valor(campo);
    m_registro->definir(campo, valor);
    // A register's rule may set other fields; those changes do not run the rules again.
    if (!m_definindo && (antes.isNull() != valor.isNull() || antes.toString() != valor.toString())) {
        m_definindo = true;
        try {
            campoAlterado(campo);
        } catch (...) {
            // Without this reset one failed rule would keep the rules off for later changes.
            m_definindo = false;
            throw;
        }
        m_definindo = false;
    }
    avisar();
}

} // namespace quorel::financeiro
