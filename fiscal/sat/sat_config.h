#pragma once
// The SAT component's settings: what goes into every new CF-e (TVORaSATConfig) and where the
// CF-e files are saved (TVORaSATConfigArquivos). Both belong to one TVORaSAT.
#include "fiscal/core/signing/dfessl.h"
#include "fiscal/core/tables/tabelas.h"

#include <QDateTime>
#include <QString>

namespace quorel::sat {

class TVORaSAT;

class TVORaSATConfig {
public:
    explicit TVORaSATConfig(TVORaSAT& AOwner)
        : FOwner(AOwner)
    {
    }

    double infCFe_versaoDadosEnt = 0.07;
    QString ide_CNPJ; // the company that developed the application
    int ide_numeroCaixa = 0;
    TpcnTipoAmbiente ide_tpAmb = TpcnTipoAmbiente::taHomologacao;
    QString emit_CNPJ;
    QString emit_IE;
    QString emit_IM;
    TpcnRegTrib emit_cRegTrib = TpcnRegTrib::RTSimplesNacional;
    TpcnRegTribISSQN emit_cRegTribISSQN = TpcnRegTribISSQN::RTISSMicroempresaMunicipal;
    TpcnindRatISSQN emit_indRatISSQN = TpcnindRatISSQN::irSim;

    // Code page of the texts exchanged with the device (0: the single-byte page, 65001: UTF-8).
    quint16 PaginaDeCodigo = 0;
    // True exactly when the code page is 65001. Setting false leaves any other page as it is.
    bool EhUTF8() const { return PaginaDeCodigo == 65001; }
    void setEhUTF8(bool valor);

    QString ArqSchema; // schema of the sale data, for ValidarDadosVenda
    TSSLXmlSignLib XmlSignLib() const { return FXmlSignLib; }
    // Also sets the signature library of the owner's SSL.
    void setXmlSignLib(TSSLXmlSignLib valor);

private:
    TVORaSAT& FOwner;
    TSSLXmlSignLib FXmlSignLib = xsNone;
};

class TVORaSATConfigArquivos {
public:
    explicit TVORaSATConfigArquivos(TVORaSAT& AOwner)
        : FOwner(AOwner)
    {
    }

    bool SalvarCFe = false; // each sale CF-e returned by the device
    bool SalvarCFeCanc = false; // each cancellation CF-e returned
    bool SalvarEnvio = false; // each request sent
    bool SepararPorCNPJ = false;
    bool SepararPorModelo = false;
    bool SepararPorAno = false;
    bool SepararPorMes() const { return FSepararPorMes; }
    void setSepararPorMes(bool valor); // false also clears the day
    bool SepararPorDia() const { return FSepararPorDia; }
    void setSepararPorDia(bool valor); // true also sets the month

    // Folders, kept without a trailing separator; an empty one reads (and from then on is) the
    // installation folder followed by "Vendas", "Cancelamentos" or "Enviado".
    QString PastaCFeVenda();
    void setPastaCFeVenda(const QString& valor);
    QString PastaCFeCancelamento();
    void setPastaCFeCancelamento(const QString& valor);
    QString PastaEnvio();
    void setPastaEnvio(const QString& valor);

    QString PrefixoArqCFe = QStringLiteral("AD");
    QString PrefixoArqCFeCanc = QStringLiteral("ADC");

    // The folder of a CF-e file, with a trailing separator: APath (or PastaCFeVenda), then one
    // level per separation that is on (CNPJ digits, model, year, month or "yyyymm", day); the
    // owner's OnCalcPath has the last word. A null date means now.
    QString CalcPath(const QString& APath, QString CNPJ, QDateTime Data);

private:
    QString pastaPadrao(QString& pasta, const char16_t* nome);

    TVORaSAT& FOwner;
    bool FSepararPorMes = false;
    bool FSepararPorDia = false;
    QString FPastaCFeVenda, FPastaCFeCancelamento, FPastaEnvio;
};

} // namespace quorel::sat
