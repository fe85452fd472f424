#pragma once
// Cresol and Uniprime: one CNAB 400 family. Cresol SC/RS collects through Bradesco (files as 237,
// correspondent 133) and writes only CNAB 400; Cresol (133) inherits it and adds its own CNAB 240
// segments P, Q and R and their return. Uniprime (099) and Uniprime Norte PR (084) write the same
// family of records with columns of their own (bancouniprime.h). What the family shares, the
// our-number digit with its "P", the free field, the CNAB 400 header, detail and message records
// and both return readers, lives here once and is steered by each layout's differences.
#include "finance/banks/banco.h"

#include <functional>

namespace quorel::bancos {

class LayoutRegistro;

namespace familia_cresol {

// Modulus 11 with weights 2 to 7 over wallet and our number: remainder 1 is "P", 0 is "0".
QString digitoNossoNumero(const QString& carteira, const QString& nossoNumero);
// Agency (4 digits), wallet, our number, the last seven of the account and "0". The agency is
// its digits, or with `agenciaNumerica` the whole text read as a number (0 when it is not one).
QString campoLivre(const TVORaBancoClass& b, const TVORaTitulo& t, bool agenciaNumerica);
// The our number and digit a detail writes: eleven zeros and "0" for a title the bank numbers.
void nossoNumeroDoDetalhe(TVORaBancoClass& b, const TVORaTitulo& t, QString& nn, QString& dv);

// "01", "02" or "99" for the payer's kind.
QString tipoSacado(const TVORaSacado& s);

// The columns where the family's CNAB 400 details differ, already formatted.
struct Detalhe400 {
    QString uso063; // 063-065
    QString multaPercentual; // 067-070, the percentage times 100
    QString descontoAntDia; // 083-092
    QString uso094; // 094-108
    QString especie; // 148-149
    QString uso140; // 140-147
    QString uso150; // 150
    QString instrucao; // 157-160
    QString iof; // 193-205
    QString endereco; // 275-314
    QString cauda; // 335-394
};
void gerarHeader400(TVORaBancoClass& b, int numeroRemessa, QStringList& remessa, const QString& codigo,
                    const QString& nomeCedente, const QString& nomeBanco, const QString& parametro);
void gerarDetalhe400(TVORaBancoClass& b, TVORaTitulo& t, QStringList& remessa, const Detalhe400& d);
// The message record (type 2) from the lines of Mensagem starting at `primeira` (0 or 1), when
// there are any; `meio` fills 322-366 and, when `nossoNumero` is not empty, 367-394 repeat the
// detail's wallet, agency, account, our number (eleven characters) and digit.
QString mensagem400(TVORaBancoClass& b, const TVORaTitulo& t, int linhasAntes, int primeira, const QString& meio,
                    const QString& nossoNumero = {}, const QString& digito = {});
// 322-366 of the message record of the Bradesco family: zeroed dates and amounts, seven blanks.
QString meioMensagemZerado();

// How a layout of the family reads its CNAB 400 return.
struct Retorno400 {
    int posAgencia = 25;
    int tamAgencia = 5;
    QString codigoEmpresa; // what 027-046 must hold (zero-filled to 20)
    bool motivosNumericos = false; // reasons read as numbers (blank is none), else as text
    bool lerCodigoCedente = false; // with LeCedenteRetorno the payee's code is the company code
};
void lerRetorno400(TVORaBancoClass& b, const LinhasRetorno& linhas, const Retorno400& r);

// How a layout of the family reads its CNAB 240 return.
struct Retorno240 {
    int posCarteira = 39;
    int tamCarteira = 2;
    bool caracteristica = true; // 058 is the kind of collection
    bool motivoZeroConta = false; // a reason "00" is kept (with its text)
    std::function<QString(TVORaTipoOcorrencia, const QString&)> textoMotivo;
};
void lerRetorno240(TVORaBancoClass& b, const LinhasRetorno& linhas, const Retorno240& r);

} // namespace familia_cresol

class TVORaBancoCresolSCRS : public TVORaBancoClass {
public:
    explicit TVORaBancoCresolSCRS(TVORaBanco* AOwner);

    QUOREL_CAMPOS_DO_BOLETO;
    QString DefineCampoLivreCodigoBarras(const TVORaTitulo& t) override;
    OcorrenciasDoBanco TabelaDeOcorrencias() override;
    using TVORaBancoClass::CodMotivoRejeicaoToDescricao;
    QString CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, const QString& codigo) override;
    CodigosDeRemessa InstrucoesDaRemessa() override;
    void GerarRegistroHeader400(int NumeroRemessa, QStringList& ARemessa) override;
    void GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa) override;
    QString GerarRegistroTransacao240(TVORaTitulo& t) override;
    void LerRetorno400(const LinhasRetorno& ARetorno) override;

    // The species code of the CNAB 400 detail ("DM" 02 ... "OU" 99; another as written, cut to 2).
    static QString EspecieCnab400(const QString& especie);
};

class TVORaBancoCresol : public TVORaBancoCresolSCRS {
public:
    explicit TVORaBancoCresol(TVORaBanco* AOwner);

    QString DefineCodigoMulta(const TVORaTitulo& t) override;
    int DefinePosicaoNossoNumeroRetorno() override;
    QString MontarCampoNossoNumero(const TVORaTitulo& t) override;
    QString GerarRegistroTransacao240(TVORaTitulo& t) override;
    void LerRetorno240(const LinhasRetorno& ARetorno) override;

    static const LayoutRegistro& LayoutSegmentoP();
    static const LayoutRegistro& LayoutSegmentoQ();
    static const LayoutRegistro& LayoutSegmentoR();
};

} // namespace quorel::bancos
