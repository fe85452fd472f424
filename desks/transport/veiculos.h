#pragma once
// The road vehicles of the MDF-e and the road CT-e: traction or rigid vehicles keyed by their
// plate (the shared vehicle query of TDados), each with its trailers (the shared trailer
// query, every trailer keyed by the generator and tied to its vehicle's plate), and the wheel
// and body types. Vehicles belong to no company.
#include "app/shell/permissoes.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace quorel {

class Dataset;
class Dialogos;
class TDados;

namespace cte {

class VeiculosLogica {
public:
    VeiculosLogica(TDados& dados, Dialogos& dialogos);

    Dataset& veiculos();
    Dataset& reboques();
    Dataset& tipos();
    Dataset& carrocerias();

    void carregarDireitos();
    bool podeNovo() const { return m_direitos.incluir; }
    bool podeAlterar() const { return m_direitos.editar; }

    // The column titles and the search: "Placa" (the whole plate), "Descrição", "RENAVAM" and
    // "RNTC" (from their start); the typed text is bound.
    static const QStringList& titulos();
    int coluna() const { return m_coluna; }
    const QString& ordem() const { return m_ordem; }
    QString legendaPesquisa() const;

    // On show: the types read, ordered by plate ascending. An editor that asked for a new
    // vehicle (novoAoMostrar) gets it started instead of the list.
    void aoMostrar();
    bool novoAoMostrar = false;
    void localiza();
    void setTexto(const QString& texto);
    const QString& texto() const { return m_texto; }
    void cliqueTitulo(int coluna);

    bool novo();
    bool alterar();
    // F5: "Digite a Placa!", "Digite o Descrição!"; true when stored or nothing was edited.
    bool gravar();
    const QString& foco() const { return m_foco; }
    bool sair();
    void cancelar();
    bool imprimir(QWidget* pai = nullptr);

    // The trailers of the current vehicle read again (after any change of the vehicle list).
    void abrirReboques();
    // A trailer row for the current vehicle; false while the vehicle has no plate yet.
    bool novoReboque();
    void gravarReboque();

private:
    bool informar(const QString& texto, const QString& foco);

    TDados& m_dados;
    Dialogos& m_dialogos;
    Direitos m_direitos;
    int m_coluna = -1;
    QString m_ordem = QStringLiteral(" ASC");
    QString m_texto;
    QString m_foco;
};

} // namespace cte
} // namespace quorel
