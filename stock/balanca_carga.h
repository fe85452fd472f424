#pragma once
// The scale load files from the product register (TfrmBalanca without its window): every product
// with a scale prefix, of every company and active or not, becomes one scale item of the chosen
// family, and the writer (devices/scales/cargabal.h) puts the family's files into the chosen folder.
//
// Each item goes to sector 1 with an empty name and label layout 1; the sale kind comes from the
// company setting TIPO_BALANCA (1 weighed, 2 by unit, 3 EAN-13, else weighed); the price is the
// promotional one only while the promotion runs today and has a price. Success and every failure
// (the writer's checks, a value that does not fit, a file or database error) end in one message.
#include "devices/scales/cargabal.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

namespace quorel {

class Dialogos;
class TDados;

namespace estoque {

class BalancaLogica {
public:
    BalancaLogica(TDados& dados, Dialogos& dialogos);

    // The families in the order of their ordinals, by their display names.
    static QStringList modelos();
    int modelo() const { return int(m_carga.Modelo); }
    void setModelo(int indice);
    const QString& diretorio() const { return m_diretorio; }
    void setDiretorio(const QString& pasta) { m_diretorio = pasta; }
    // The folder chooser; true when a folder was chosen.
    bool escolherDiretorio();

    // "Gerar arquivo": true when the files were written ("Arquivo gerado com sucesso!"); otherwise
    // "Ocorreu o seguinte erro:" and the reason were shown.
    bool gerar();

    // The writer's progress (text, position, maximum), for the window.
    std::function<void(const QString&, int, int)> aoProgresso;
    // Today, for the promotions (tests fix it).
    std::function<QDate()> hoje = [] { return QDate::currentDate(); };
    const TVORaCargaBal& carga() const { return m_carga; }

private:
    void preencher();

    TDados& m_dados;
    Dialogos& m_dialogos;
    TVORaCargaBal m_carga;
    QString m_diretorio;
};

} // namespace estoque
} // namespace quorel
