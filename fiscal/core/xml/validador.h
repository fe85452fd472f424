#pragma once
// Checks of Brazilian document numbers (CPF, CNPJ, CAEPF, state registration,
// CEP by state, PIS, GTIN and its GS1 prefix, RENAVAM, CNH, CNS, plate,
// e-mail, cheque and card numbers). A check reports its outcome as a
// Portuguese message (empty when valid); it raises only when asked to.
#include "base/calcdigito.h"
#include "fiscal/core/tables/formatacao.h"

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

namespace quorel::fiscal {

// Stored in one byte; the ordinal order is fixed.
enum TVORaValTipoDocto : std::uint8_t {
    docCPF = 0,
    docCNPJ = 1,
    docUF = 2,
    docInscEst = 3,
    docNumCheque = 4,
    docPIS = 5,
    docCEP = 6,
    docCartaoCredito = 7,
    docSuframa = 8,
    docGTIN = 9,
    docRenavam = 10,
    docEmail = 11,
    docCNH = 12,
    docPrefixoGTIN = 13,
    docCAEPF = 14,
    docPlacaMercosul = 15,
    docCNS = 16,
};

// Name of the kind as the empty-document message shows it ("CPF", "Inscrição Estadual", ...).
QString NomeTipoDocto(TVORaValTipoDocto tipo);

// GS1 prefix ranges accepted for a GTIN; only De and Ate are consulted.
struct TVORaPrefixoGTIN {
    int De;
    int Ate;
    bool Restrito;
    const char* Descricao; // UTF-8
};
extern const std::array<TVORaPrefixoGTIN, 127> ARRAY_PREFIX_GTIN;

using TVORaValidadorMsg = std::function<void(const QString& Mensagem)>;

class TVORaValidador : public QObject {
public:
    explicit TVORaValidador(QObject* AOwner = nullptr);
    ~TVORaValidador() override;

    TVORaValTipoDocto TipoDocto() const { return fsTipoDocto; }
    void setTipoDocto(TVORaValTipoDocto v) { fsTipoDocto = v; }

    const QString& Documento() const { return fsDocumento; }
    // A different text invalidates the last outcome until Validar runs again.
    void setDocumento(const QString& v);

    // The state code (UF) for docInscEst and docCEP.
    const QString& Complemento() const { return fsComplemento; }
    void setComplemento(const QString& v) { fsComplemento = v; }

    bool ExibeDigitoCorreto() const { return fsExibeDigitoCorreto; }
    void setExibeDigitoCorreto(bool v) { fsExibeDigitoCorreto = v; }
    const QString& IgnorarChar() const { return fsIgnorarChar; }
    void setIgnorarChar(const QString& v) { fsIgnorarChar = v; }
    bool AjustarTamanho() const { return fsAjustarTamanho; }
    void setAjustarTamanho(bool v) { fsAjustarTamanho = v; }
    bool PermiteVazio() const { return fsPermiteVazio; }
    void setPermiteVazio(bool v) { fsPermiteVazio = v; }
    bool RaiseExcept() const { return fsRaiseExcept; }
    void setRaiseExcept(bool v) { fsRaiseExcept = v; }
    const TVORaValidadorMsg& OnMsgErro() const { return fsOnMsgErro; }
    void setOnMsgErro(TVORaValidadorMsg v) { fsOnMsgErro = std::move(v); }

    const QString& DoctoValidado() const { return fsDocto; }
    const QString& MsgErro() const { return fsMsgErro; }
    TVORaCalcDigito& Modulo() { return fsModulo; }
    const QString& DigitoCalculado() const { return fsDigitoCalculado; }

    // True when the document is valid. Otherwise MsgErro says why, OnMsgErro
    // hears it and, with RaiseExcept, a quorel::Erro carrying it is thrown.
    bool Validar();
    // The normalised document with the usual mask of its kind (no check).
    QString Formatar();

private:
    QString LimpaDocto(const QString& s) const;
    void ajustarTamanho(qsizetype n);
    void comSufixo(const QString& msg, const QString& sufixo);
    bool ufValida(const QString& uf);

    void ValidarCPF();
    void ValidarCNPJ();
    void ValidarUF();
    void ValidarIE();
    void ValidarCheque();
    void ValidarPIS();
    void ValidarCEP();
    void ValidarCartaoCredito();
    void ValidarSuframa();
    void ValidarGTIN();
    void ValidarRenavam();
    void ValidarEmail();
    void ValidarCNH();
    void ValidarPrefixoGTIN();
    void ValidarCAEPF();
    void ValidarPlaca();
    void ValidarCNS();

    TVORaValTipoDocto fsTipoDocto = docCPF;
    QString fsDocumento;
    QString fsComplemento;
    bool fsExibeDigitoCorreto = false;
    QString fsIgnorarChar = QStringLiteral("./-");
    bool fsAjustarTamanho = false;
    bool fsPermiteVazio = false;
    bool fsRaiseExcept = false;
    TVORaValidadorMsg fsOnMsgErro;

    QString fsDocto;
    QString fsMsgErro;
    QString fsDigitoCalculado;
    TVORaCalcDigito fsModulo;
};

// Each wraps a throw-away validator (never raising, empty not allowed) and
// returns its message: empty text means valid.
QString ValidarDocumento(TVORaValTipoDocto TipoDocto, const QString& Documento,
                         const QString& Complemento = QString());
QString ValidarCPF(const QString& Documento);
QString ValidarCNPJ(const QString& Documento);
QString ValidarGTIN(const QString& Documento);
QString ValidarPrefixoGTIN(const QString& Documento);
QString ValidarIE(const QString& AIE, const QString& AUF);
// 12 or more digits are checked as a CNPJ, fewer as a CPF.
QString ValidarCNPJouCPF(const QString& Documento);
// Accepts a list separated by ";", "," or "|"; the first bad address answers.
QString ValidarEmail(const QString& Documento);
// Decimal text of the modulus-11 check digit of Documento with weights Peso to Base.
QString Modulo11(const QString& Documento, int Peso = 2, int Base = 9);

} // namespace quorel::fiscal
