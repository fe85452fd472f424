#pragma once
// The collection settings screen's logic (TfrmCBRconfig): the current company's single CBR_CONFIG
// row, prefilled for a first use with the installation's Boleto folders, the payment-place text,
// "CNAB 240" and a fee of 0; nothing is stored until "F5 Gravar".
#include "finance/cobranca.h"

#include <QStringList>

namespace quorel {
class Dialogos;
class TDados;
} // namespace quorel

namespace quorel::financeiro {

class ConfigCBRLogica {
public:
    // Creates Boleto, Boleto/Remessa, Boleto/Retorno and Boleto/Backup in the installation folder.
    ConfigCBRLogica(TDados& dados, Dialogos& dialogos);

    // The bank kinds by the name stored in TIPOCOBRANCA, in the order of the list of the banks
    // (finance/banks/lista_bancos.h), cobNenhum first.
    static QStringList tipos();
    // What the screen shows for a kind (by ordinal): the bank's name in words and its number
    // ("Banco do Brasil (001)"); the stored name never reaches the screen.
    static QString rotuloTipo(int tipo);
    // The bank number of a kind, as the slip engine knows it (0 for none).
    static int numeroBanco(int tipo);
    static QStringList layouts() { return {QStringLiteral("CNAB 240"), QStringLiteral("CNAB 400")}; }

    // FormShow: the company's row, or a new one with its defaults.
    void abrir();
    ConfigCBR valores;
    bool novo() const { return m_novo; }
    // A field changed (or a folder chosen): the row is in edit mode and "F5 Gravar" stores it.
    bool alterado = false;

    // The folder buttons: 0 remittance, 1 return, 2 backup; "Selecione um diretório".
    bool escolherPasta(int qual);
    // "F5 Gravar": true when stored; a failure is told with "Ocorreu o erro abaixo no processo,
    // favor contactar suporte!" + two line breaks + the reason, and nothing is written.
    bool gravar();

private:
    TDados& m_dados;
    Dialogos& m_dialogos;
    bool m_novo = false;
};

} // namespace quorel::financeiro
