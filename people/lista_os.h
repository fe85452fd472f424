#pragma once
// The service-order list without its window: TfrmConsOS ("MNServicos"), and TfrmConsOS_Roupa in
// a garment shop (EMPRESA.LOJA_ROUPA 'S'), over the shared period list; the prints "RelOS",
// "RelOS_Otica", "RelOS80" and "RelOS_Roupas".
#include "people/lista_periodo.h"
#include "people/ordem_servico.h"
#include "report/dados.h"

#include <QHash>
#include <functional>

namespace quorel {

class Dialogos;
class TDados;

namespace pessoas {

// A report the logic puts together and the window shows.
struct ImpressaoOS {
    QString modelo;
    relatorio::Dados dados;
    QHash<QString, QString> variaveis;
    QStringList imagens; // garment print: the files for "Logo1" and "Logo2"
};

class ListaOS : public ListaPeriodoLogica {
public:
    ListaOS(TDados& dados, Dialogos& dialogos);
    bool roupa() const { return m_roupa; }
    bool otica() const { return m_otica; }

    // The current month up to today; general list newest first, garment list oldest first.
    void aoMostrar();
    // "TOTAL  |": the sum of TOTAL_GERAL of the listed orders.
    Currency total() const;

    // --- buttons by the user's rights (the garment list shows every button) ------------------
    bool podeNovo() const { return m_roupa || m_incluir; }
    bool podeAlterar() const { return m_roupa || m_editar; }
    void definirDireitos(bool incluir, bool editar)
    {
        m_incluir = incluir;
        m_editar = editar;
    }

    CicloOS& ciclo() { return m_ciclo; }
    bool alterar() { return codigoAtual() > 0 && m_ciclo.alterar(codigoAtual(), m_roupa); }
    bool cancelar();

    // "Visualizar" (A4: "RelOS" or, in an optical shop, "RelOS_Otica"), "Bobina" ("RelOS80"), or
    // the garment print "RelOS_Roupas" (pictures as "Logo1"/"Logo2", the variable "OS").
    ImpressaoOS impressao(int codigo, bool bobina = false) const;

private:
    bool m_roupa = false, m_otica = false;
    bool m_incluir = true, m_editar = true;
    CicloOS m_ciclo;
};

// Writes a prepared print to a PDF file (the preview writes the same document).
void salvarImpressaoPdf(const ImpressaoOS& impressao, const QString& arquivo);

} // namespace pessoas
} // namespace quorel
