/*
 * Puts a list window and an edit window for one table on top of the base forms. TfrmGrupos owns a
 * ListaLogica that configurarListaGrupo sets up, and its callback opens TfrmCadGrupo with the
 * operation and the key of the row. That form owns a CadastroGrupo, which supplies the query, the
 * starting value and the check.
 */
#pragma once
// A small register and list over the product groups (GRUPO), built on the base forms as every
// real register and list screen is: the fixture of the base-form tests and of the screenshots.
#include "app/forms/cadastro_base.h"
#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "app/forms/lista_base.h"
#include "base/errors.h"

namespace quorel::teste {

class CadastroGrupo : public CadastroLogica {
public:
    CadastroGrupo(TDados& d, Dialogos& g)
        : CadastroLogica(d, g)
    {
        configurar(QStringLiteral("SELECT * FROM GRUPO WHERE CODIGO = :CODIGO"), QStringLiteral("GRUPO"),
                   QStringLiteral("CODIGO"));
        setCampoEmpresa(QStringLiteral("EMPRESA"));
    }

protected:
    // Sets ATIVO on a new row, so the user starts from "S" and may change it in the form.
    void aoNovo(Dataset& ds) override { ds.definir(QStringLiteral("ATIVO"), QStringLiteral("S")); }
    void validar(Dataset& ds) override
    {
        // Trimming makes a description of blanks count as empty. The check reports failure by
        // throwing, not by a return value.
        if (ds.texto(QStringLiteral("DESCRICAO")).trimmed().isEmpty())
            throw Erro(QStringLiteral("Informe a descrição do grupo."));
    }
};

inline void configurarListaGrupo(ListaLogica& l)
{
    // Both markers are SQL comments, so the statement is also valid exactly as written.
    l.setSqlPadrao(QStringLiteral("SELECT CODIGO, DESCRICAO, ATIVO FROM GRUPO /*where*/ /*ordem*/"));
    l.setColunas({
        {QStringLiteral("Código"), QStringLiteral("CODIGO"), QString(), TipoColuna::Inteiro, 80},
        {QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"), QString(), TipoColuna::Texto, 300},
        {QStringLiteral("Ativo"), QStringLiteral("ATIVO"), QString(), TipoColuna::Texto, 60},
    });
    l.setChave(QStringLiteral("CODIGO"));
}

class TfrmCadGrupo : public TfrmDefaultCadastro {
public:
    TfrmCadGrupo(TDados& d, Dialogos& g, QWidget* pai)
        : TfrmDefaultCadastro(std::make_unique<CadastroGrupo>(d, g), QStringLiteral("Cadastro de Grupos"), pai)
    {
        adicionarCampo(QStringLiteral("Código"), QStringLiteral("CODIGO"), {8, 0, true, true});
        adicionarCampo(QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"), {35, 35, true, false});
        adicionarCampo(QStringLiteral("Ativo (S/N)"), QStringLiteral("ATIVO"), {2, 1, true, false});
        resize(520, 240);
    }
};

class TfrmGrupos : public TfrmDefaultConsulta {
public:
    TfrmGrupos(TDados& d, Dialogos& g, QWidget* pai)
        : TfrmDefaultConsulta(std::make_unique<ListaLogica>(d, g), QStringLiteral("Grupos"), pai)
    {
        configurarListaGrupo(logica());
        logica().carregarDireitos(QStringLiteral("TfrmGrupos"));
        // The callback holds d and g by reference and uses them long after the constructor
        // returns, so both must outlive this window.
        logica().setFormCadastro([this, &d, &g](OperacaoCadastro op, const QVariant& chave) {
            return TfrmDefaultCadastro::executar([&d, &g](QWidget* p) { return new TfrmCadGrupo(d, g, p); }, op, chave,
                                                 this);
        });
        // Comes last, when the columns, key, rights and register callback are already set.
        iniciar();
    }
};

} // namespace quorel::teste
