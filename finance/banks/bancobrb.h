#pragma once
// BRB, Banco de Brasília (070-1). Its slips carry the ASBACE key: agency, account, modality,
// sequential number and bank, closed by two check digits of the bank's own, which is the bar
// code's free field and the source of the printed our number. Its remittance is the bank's DCB
// file, written on the CNAB 400 road (a 39-character header, 400-character details, the standard
// trailer); it has no CNAB 240 remittance.
#include "finance/banks/banco.h"

namespace quorel::bancos {

class LayoutRegistro;

class TVORaBancoBRB : public TVORaBancoClass {
public:
    explicit TVORaBancoBRB(TVORaBanco* AOwner);

    QString DefineCampoLivreCodigoBarras(const TVORaTitulo& t) override;
    void EhObrigatorioAgenciaDV() override;
    // The DCB return's occurrences (00, 02, 05, 06 and 09), in either layout setting: the bank has
    // one return. A code outside them is "Ocorrência não identificada" with no code.
    OcorrenciasDoBanco TabelaDeOcorrencias() override;
    QString MontarCampoNossoNumero(const TVORaTitulo& t) override;
    QString MontarCampoCodigoCedente(const TVORaTitulo& t) override;
    void GerarRegistroHeader400(int NumeroRemessa, QStringList& ARemessa) override;
    QString GerarRegistroHeader240(int NumeroRemessa) override;
    void GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa) override;
    void LerRetorno400(const LinhasRetorno& ARetorno) override;

    // The 25 digits: the 23 of the body and its two check digits.
    QString MontarChaveASBACE(const TVORaTitulo& t);
    // The two check digits of a 23-digit key body.
    static QString CalculaDigitosChaveASBACE(const QString& corpo);
    // Modulus 11 with weights 2 up to `pesoMaximo` from the right: the remainder itself, or the
    // digit ("1" for remainders 0, 1 and 10).
    static QString Modulo11(const QString& digitos, int pesoMaximo, bool resto);

    static const LayoutRegistro& LayoutHeaderDCB();
    static const LayoutRegistro& LayoutDetalheDCB();

private:
    // The account as digits; a text that is not a number stops with a message naming it.
    QString contaNumerica() const;
};

} // namespace quorel::bancos
