#pragma once
// Cheques on a receipt printer's slip station: where each field of a bank's cheque goes
// (TVORaPosCheques, read from "VORaPosCheque.ini" beside the program or from the table built into
// it) and the cheque's CMC-7 magnetic line (TVORaCMC7). The printing itself is the receipt
// printer's (posprinter.h: ImprimirCheque, ImprimirTextoCheque, LerCMC7).
#include "base/errors.h"

#include <QList>
#include <QPoint>
#include <QString>

namespace quorel {

enum class TVORaPosOperacaoCheque {
    agcCancelado,
    agcConcluido,
    agcSleep,
    agcImpressao,
    agcLerCMC7
};

// One bank's layout: each field's point in millimetres.
struct TVORaPosCheque {
    int CodBanco = 0;
    QString Nome;
    QPoint Valor, Extenso, Favorecido, Cidade, Dia, Mes, Ano, Complemento;
};

class TVORaPosCheques {
public:
    TVORaPosCheques();

    QPoint Dimensao {154, 93};
    int BancoPadrao = 0;
    QString ResourceName = QStringLiteral("VORaPosCheque");

    const QString& FileName() const { return m_fileName; }
    // A different, non-empty name of a missing file fails with "Arquivo: <name> não encontrado";
    // otherwise the name is kept and the table is read again on next use.
    void SetFileName(const QString& nome);
    bool Loaded() const { return m_loaded; }
    // Reads the file when it exists, else the built-in table of that resource name; neither:
    // "Erro ao carregar Posições de Cheques".
    void Load();
    // The layout of the bank; without one, and `usarPadrao`, the default bank's; nullptr when none.
    const TVORaPosCheque* FindPosCheque(int banco, bool usarPadrao);
    const QList<TVORaPosCheque>& Itens() const { return m_itens; }

    // The built-in layouts: the cheque's size, the default bank and bank 001.
    static QByteArray TextoEmbutido();

private:
    QList<TVORaPosCheque> m_itens;
    QString m_fileName;
    bool m_loaded = false;
};

// The 30 digits of a cheque's CMC-7 line, in its three fields: bank (3), branch (4), check digit
// (1); clearing house (3), cheque number (6), type (1); check digit (1), account (10), check
// digit (1). Separators and blanks are ignored.
class TVORaCMC7 {
public:
    // False (and nothing kept) when the line does not hold exactly thirty digits.
    bool Carregar(const QString& linha);
    const QString& Digitos() const { return m_digitos; }
    int Banco() const { return m_digitos.left(3).toInt(); }
    QString Agencia() const { return m_digitos.mid(3, 4); }
    QString Compensacao() const { return m_digitos.mid(8, 3); }
    QString Numero() const { return m_digitos.mid(11, 6); }
    QString Conta() const { return m_digitos.mid(19, 10); }

private:
    QString m_digitos;
};

} // namespace quorel
