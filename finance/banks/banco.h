#pragma once
// The bank facade and the bank-class contract. The facade holds exactly one bank class,
// created by the factory when TipoCobranca is set; the base class is a complete generic
// bank (default sizes and codes, generic CNAB 240/400 frame and return readers, the
// interbank bar code) whose virtual hooks let a bank change single columns.
//
// A bank is a class derived from TVORaBancoClass whose records are tables (registro.h), most of them
// the standard records with the bank's departures (padrao.h); its occurrence and reason texts are
// data arrays too (bancobrasil_tabelas.cpp). A new bank takes its own files (class, records,
// occurrence tables, QUOREL_CLASSE_DE_BANCO for its class), one row at the end of the list of the
// banks (lista_bancos.h: the kinds of tipos.h and the factory are made from it) and, for its tests
// and the bench, a row in tests/tabela_layouts.h: README.md says each in full.
#include "base/currency.h"
#include "finance/banks/boleto.h"
#include "finance/banks/retorno.h"
#include "finance/banks/tipos.h"
#include "base/calcdigito.h"

#include <QStringList>

#include <memory>
#include <optional>
#include <span>

namespace quorel::bancos {

class TVORaBancoClass;
class MemoriaDoRetorno;
class Registro;
struct TabelaOcorrencias;

class TVORaBanco {
public:
    explicit TVORaBanco(TVORaBoleto* AOwner);
    ~TVORaBanco();

    TVORaBoleto* VORaBoleto;
    TVORaTipoCobranca TipoCobranca() const { return m_tipo; }
    void setTipoCobranca(TVORaTipoCobranca valor);
    TVORaBancoClass& BancoClass() const { return *m_classe; }

    int Numero() const;
    int Digito() const;
    QString Nome() const;
    int TamanhoMaximoNossoNum() const;
    void setTamanhoMaximoNossoNum(int v);
    int TamanhoAgencia() const;
    int TamanhoConta() const;
    int TamanhoCarteira() const;
    int TamanhoNumeroDocumento() const;
    QString CodigosMoraAceitos() const;
    QString CodigosGeracaoAceitos() const;
    int NumeroCorrespondente() const;
    int LayoutVersaoArquivo() const;
    void setLayoutVersaoArquivo(int v);
    int LayoutVersaoLote() const;
    void setLayoutVersaoLote(int v);
    int CasasDecimaisMoraJuros() const;
    void setCasasDecimaisMoraJuros(int v);
    QString DensidadeGravacao() const;
    void setDensidadeGravacao(const QString& v);
    const QStringList& OrientacoesBanco() const;
    void setOrientacoesBanco(const QStringList& v);

    QString LocalPagamento();
    void setLocalPagamento(const QString& v);
    QString CIP;

    // Forwarders to the bank class.
    QString MontarCodigoBarras(const TVORaTitulo& t) const;
    QString MontarLinhaDigitavel(const QString& codigoBarras, const TVORaTitulo* t) const;
    QString CalcularDigitoVerificador(const TVORaTitulo& t) const;
    int CalcularTamMaximoNossoNumero(const QString& carteira, const QString& nossoNumero,
                                     const QString& convenio) const;
    QString MontarCampoNossoNumero(const TVORaTitulo& t) const;
    QString MontarCampoCodigoCedente(const TVORaTitulo& t) const;
    QString MontarCampoCarteira(const TVORaTitulo& t) const;
    QString TipoOcorrenciaToDescricao(TVORaTipoOcorrencia t) const;
    TVORaTipoOcorrencia CodOcorrenciaToTipo(int codigo) const;
    QString TipoOCorrenciaToCod(TVORaTipoOcorrencia t) const;
    QString CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, int codigo) const;
    TVORaTipoOcorrencia CodOcorrenciaToTipoRemessa(int codigo) const;
    QString TipoOcorrenciaToCodRemessa(TVORaTipoOcorrencia t) const;
    // The 47-digit line of a bar code, digits only.
    QString ConverterCodigoBarrasITF25ParaLinhaDigitavel(const QString& ACodigoBarras) const;

private:
    TVORaTipoCobranca m_tipo = cobNenhum;
    std::unique_ptr<TVORaBancoClass> m_classe;
    QString m_localPagamento;
};

class TVORaBancoClass {
public:
    explicit TVORaBancoClass(TVORaBanco* AOwner);
    virtual ~TVORaBancoClass();
    TVORaBancoClass(const TVORaBancoClass&) = delete;
    TVORaBancoClass& operator=(const TVORaBancoClass&) = delete;

    TVORaBanco* VORaBanco;
    TVORaBoleto& Boleto() const { return *VORaBanco->VORaBoleto; }
    TVORaCedente& Cedente() const { return Boleto().Cedente; }

    int Numero = 0;
    int Digito = 0;
    QString Nome = QStringLiteral("Não definido");
    fiscal::TVORaCalcDigito Modulo;
    int TamanhoMaximoNossoNum = 10;
    int TamanhoAgencia = 4;
    int TamanhoConta = 10;
    int TamanhoCarteira = 0;
    int TamanhoNumeroDocumento = 15;
    QStringList OrientacoesBanco;
    QString CodigosMoraAceitos = QStringLiteral("12");
    QString CodigosGeracaoAceitos = QStringLiteral("0123456789");
    int NumeroCorrespondente = 0;
    int LayoutVersaoArquivo = 0;
    int LayoutVersaoLote = 0;
    int CasasDecimaisMoraJuros = 2;
    int ModuloMultiplicadorInicial = 0, ModuloMultiplicadorFinal = 0, ModuloMultiplicadorAtual = 0;
    QString CodParametroMovimento;
    QString DensidadeGravacao;
    int QtdRegsLote = 0;
    int QtdRegsCobranca = 0;
    Currency VlrRegsCobranca;
    // The remittance being written: a number no other file of the process is given, 0 outside one.
    // A writer keeps the fields that stay the same through a file under it (Registro::fixar): a
    // record asked for outside a remittance writes every field.
    quint64 ArquivoDaRemessa = 0;
    // What breaks a title's CNAB 240 records in GerarRegistroTransacao240's text (the file puts
    // CR LF after each record whatever it is).
    QStringView QuebraTransacao240 = u"\n";

    QString LocalPagamento() { return GetLocalPagamento(); }

    virtual QString GetLocalPagamento();
    // Bar code and digitable line
    virtual QString CalcularFatorVencimento(const QDate& vencimento);
    virtual QString CalcularDigitoCodigoBarras(const QString& codigoBarras);
    virtual QString FormatarMoraJurosRemessa(int tamanho, const TVORaTitulo& t);
    virtual QString DefineNumeroDocumentoModulo(const TVORaTitulo& t);
    virtual QString ConverterDigitoModuloFinal();
    virtual QString DefineCampoLivreCodigoBarras(const TVORaTitulo& t);
    virtual void ValidaNossoNumeroResponsavel(QString& nossoNumero, QString& digito, const TVORaTitulo& t);
    // Remittance hooks
    virtual QString MontaInstrucoesCNAB400(const TVORaTitulo& t, int nRegistro);
    virtual QString DefineEspecieDoc(const TVORaTitulo& t);
    virtual QString DefineTipoSacado(const TVORaTitulo& t);
    virtual QString DefineTipoSacadoAvalista(const TVORaTitulo& t);
    virtual QString DefineTipoBoleto(const TVORaTitulo& t);
    virtual QString InstrucoesProtesto(const TVORaTitulo& t);
    virtual QString DefineCaracTitulo(const TVORaTitulo& t);
    virtual QString DefineCodigoProtesto(const TVORaTitulo& t);
    virtual QString DefineTipoDiasProtesto(const TVORaTitulo& t);
    virtual QString DefineAceite(const TVORaTitulo& t);
    virtual QString DefineCodigoMoraJuros(const TVORaTitulo& t);
    virtual QString DefineDataMoraJuros(const TVORaTitulo& t, const QString& formato);
    virtual QString DefineCodigoDesconto(const TVORaTitulo& t);
    virtual QString DefineDataDesconto(const TVORaTitulo& t, const QString& formato);
    virtual QString DefineCodigoMulta(const TVORaTitulo& t);
    virtual QString DefineDataMulta(const TVORaTitulo& t, const QString& formato);
    // Return hooks. The fields a reader keeps as texts are given as views of the line, so the
    // shared reading makes them in the file's shared texts (TextosRetorno), not one text a title.
    virtual LinhaRetorno DefineNossoNumeroRetorno(LinhaRetorno linha);
    virtual int DefineTamanhoContaRemessa();
    virtual int DefineTamanhoAgenciaRemessa();
    virtual int DefinePosicaoNossoNumeroRetorno();
    virtual int DefineTamanhoNossoNumeroRetorno();
    virtual int DefinePosicaoCarteiraRetorno();
    // The CNAB 240 occurrence date, ddmmyyyy (segment U, 138-145 by default).
    virtual LinhaRetorno DefineDataOcorrencia(LinhaRetorno linha);
    virtual LinhaRetorno DefineSeuNumeroRetorno(LinhaRetorno linha);
    virtual QString DefinerCnpjCPFRetorno240(LinhaRetorno linha);
    virtual LinhaRetorno DefineNumeroDocumentoRetorno(LinhaRetorno linha);
    // The reasons of a CNAB 240 segment T; their texts asked of the bank's tables once per file.
    virtual void DefineRejeicaoComplementoRetorno(LinhaRetorno linha, TVORaTitulo& t, MemoriaDoRetorno& memoria);
    virtual QString DefineTipoInscricao();
    virtual QString DefineResponsEmissao();
    virtual QString DefineCampoConvenio(int tamanho);
    virtual QString DefineCampoDigitoAgencia();
    virtual QString DefineCampoDigitoConta();
    virtual QString DefineCampoDigitoAgenciaConta();
    virtual QString DefinePosicaoUsoExclusivo();
    virtual QString DefineCodBeneficiarioHeader();
    virtual QString DefineTipoDocumento();
    virtual QString DefineAceiteImpressao(const TVORaTitulo& t);
    // Mandatory data
    virtual void EhObrigatorioAgencia();
    virtual void EhObrigatorioAgenciaDV();
    virtual void EhObrigatorioConta();
    virtual void EhObrigatorioContaDV();
    virtual void EhObrigatorioNomeBeneficiario();
    // Our number
    virtual QString CalcularDigitoVerificador(const TVORaTitulo& t);
    virtual int CalcularTamMaximoNossoNumero(const QString& carteira, const QString& nossoNumero,
                                             const QString& convenio);
    virtual QString TipoDescontoToString(TVORaTipoDesconto t);
    // Occurrence tables. A bank whose return occurrences are a table (tabelas.h) gives it here, and
    // the three lookups below read it: in the file's layout, or in the one layout named when the
    // bank reads the same codes in both. Without a table they know no occurrence.
    struct OcorrenciasDoBanco {
        const TabelaOcorrencias* tabela = nullptr;
        std::optional<TVORaLayoutRemessa> layout;
        // What a code no list holds reads as: "other occurrences", or no kind at all for a bank
        // that tells a code it never sends from one it words as other occurrences.
        TVORaTipoOcorrencia codigoDesconhecido = toRetornoOutrasOcorrencias;
        // The text of a kind the bank has no code for (null: "Ocorrência não identificada").
        const char* semCodigo = nullptr;
    };
    virtual OcorrenciasDoBanco TabelaDeOcorrencias() { return {}; }
    virtual QString TipoOcorrenciaToDescricao(TVORaTipoOcorrencia t);
    virtual TVORaTipoOcorrencia CodOcorrenciaToTipo(int codigo);
    virtual QString TipoOCorrenciaToCod(TVORaTipoOcorrencia t);
    virtual QString CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, int codigo);
    virtual QString CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, const QString& codigo);
    virtual QString CompOcorrenciaOutrosDadosToDescricao(TVORaComplementoOcorrenciaOutrosDados c);
    virtual QString CompOcorrenciaOutrosDadosToCodigo(TVORaComplementoOcorrenciaOutrosDados c);
    // The remittance instructions a bank reads back and writes, as lists of codes (tabelas.h): the
    // two lookups below read them. Without lists every code reads as a registration and every kind
    // is written "01". (Both hooks serve only where no bank between answers the lookup itself: a
    // bank whose parent overrides a lookup overrides it too.)
    struct CodigosDeRemessa {
        std::span<const CodigoRemessa> lidos;
        std::span<const CodigoRemessa> escritos;
    };
    virtual CodigosDeRemessa InstrucoesDaRemessa() { return {}; }
    virtual TVORaTipoOcorrencia CodOcorrenciaToTipoRemessa(int codigo);
    virtual QString TipoOcorrenciaToCodRemessa(TVORaTipoOcorrencia t);
    // Slip fields
    virtual QString MontarCodigoBarras(const TVORaTitulo& t);
    // The 44 digits of a bar code from its first four (the bank's number and the currency digit,
    // "1049") and the bank's free field: the due-date factor and the value in ten places between
    // them, the check digit after the fourth. A value too large for its ten places is refused.
    QString CodigoBarrasComCampoLivre(QStringView inicio, const TVORaTitulo& t, const QString& campoLivre);
    virtual QString MontarCampoNossoNumero(const TVORaTitulo& t);
    virtual QString MontarLinhaDigitavel(const QString& codigoBarras, const TVORaTitulo* t);
    virtual QString MontarCampoCodigoCedente(const TVORaTitulo& t);
    virtual QString MontarCampoCarteira(const TVORaTitulo& t);
    // Remittance records
    virtual void GerarRegistroHeader400(int NumeroRemessa, QStringList& ARemessa);
    virtual QString GerarRegistroHeader240(int NumeroRemessa);
    virtual void GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa);
    // The title's CNAB 240 records as one item's text, a record a line (broken by
    // QuebraTransacao240). The default joins the records RegistrosTransacao240 gives; empty when
    // the bank writes no detail in this format.
    virtual QString GerarRegistroTransacao240(TVORaTitulo& t);
    // The title's CNAB 240 records written straight into the file's bytes, each with its CR LF;
    // false when the bank writes no detail in this format. The records RegistrosTransacao240 gives
    // go in as made, every one checked before any goes in, with no text of the whole title to join
    // and then split again; a bank that makes its item as a text has that text taken, a record a line.
    virtual bool AcrescentarTransacao240(TVORaTitulo& t, QByteArray& arquivo, bool semAcentos);
    // A bank that makes a title's CNAB 240 records in lines of its own (Registro, registro.h) hands
    // them here in file order and gives how many (at most kRegistrosTransacao240); they are the
    // bank's, made again for the next title: read before the next call. -1, the default: the bank
    // makes its item as a text of its own (GerarRegistroTransacao240).
    static constexpr int kRegistrosTransacao240 = 5;
    virtual int RegistrosTransacao240(TVORaTitulo&, const Registro* (&/*registros*/)[kRegistrosTransacao240]) { return -1; }
    // The title's CNAB 400 records written straight into the file's bytes, each with its CR LF, as
    // AcrescentarTransacao240 does; `registros` is the count of records before them in the file
    // (what their sequence numbers go on from). Gives how many records it wrote, or -1 when the
    // bank makes its records as texts (GerarRegistroTransacao400, the default).
    virtual int AcrescentarTransacao400(TVORaTitulo&, int /*registros*/, QByteArray&, bool /*semAcentos*/) { return -1; }
    virtual void GerarRegistroTrailler400(QStringList& ARemessa);
    virtual QString GerarRegistroTrailler240(QStringList& ARemessa);
    // The remittance writes each item into the file's bytes once the next one is written, so the
    // list a trailer gets holds the newest item's text and an empty entry for each earlier one (its
    // count is the file's). A bank whose CNAB 240 trailer reads or rewrites the records themselves
    // says so here, and keeps every item's text until then.
    virtual bool TrailerReleRegistros240() const { return false; }
    // Return
    virtual void LerRetorno400(const LinhasRetorno& ARetorno);
    virtual void LerRetorno240(const LinhasRetorno& ARetorno);
    virtual QString CalcularNomeArquivoRemessa();
    // The shop's own collection (finance/cobranca) makes titles from its numbers and settings:
    // the our number a title takes from the shop's number, and the second instruction a
    // remittance sends for the one set up. A bank that fixes either says so here.
    virtual QString NossoNumeroDoNumero(const QString& carteira, const QString& numero) const
    {
        Q_UNUSED(carteira);
        return numero;
    }
    virtual QString SegundaInstrucaoDaRemessa(const QString& configurada) const { return configurada; }
    // A return of another bank stops the reading: the file's name and the bank's.
    void ConferirBancoRetorno(QStringView numeroNoArquivo);
    void ConferirBancoRetorno(LinhaRetorno numeroNoArquivo) { ConferirBancoRetorno(QStringView(numeroNoArquivo.toString())); }
    // Whether a return file carrying this bank number is this bank's: its own number or its
    // correspondent's; a bank known by a second number says so.
    virtual bool AceitaBancoRetorno(int numero);
    virtual bool ValidarDadosRetorno(const QString& AAgencia, const QString& AContaCedente,
                                     const QString& ACNPJCPF, bool AValidaCodCedente = false);
};

// The overrides most banks make alike, declared once. A bank's class names the roles it takes and
// declares one by one only the hooks it departs in, so its header reads as what the bank does
// differently. Each macro declares, in the class where it stands, exactly the members listed (the
// same overrides as written out, so dispatch is unchanged), and the bank's .cpp defines every one
// of them as usual (`QString TVORaBancoX::MontarCampoNossoNumero(...)`): grep a hook's name in
// the bank's .cpp, or the macro's here. Written as `QUOREL_REMESSA_400;` in the class. A bank that
// takes only part of a role declares those members itself.
//
// The slip's our-number digit, our-number field and payee-code field.
#define QUOREL_CAMPOS_DO_BOLETO                                       \
    QString CalcularDigitoVerificador(const TVORaTitulo& t) override; \
    QString MontarCampoNossoNumero(const TVORaTitulo& t) override;    \
    QString MontarCampoCodigoCedente(const TVORaTitulo& t) override
// The bank's table of return occurrences and its reasons by numeric code (the text-code overload
// stays the base class's).
#define QUOREL_TABELA_DE_OCORRENCIAS                     \
    OcorrenciasDoBanco TabelaDeOcorrencias() override;   \
    using TVORaBancoClass::CodMotivoRejeicaoToDescricao; \
    QString CodMotivoRejeicaoToDescricao(TVORaTipoOcorrencia t, int codigo) override
// The three occurrence lookups answered by the bank's own code instead of a table.
#define QUOREL_OCORRENCIAS_PROPRIAS                                    \
    QString TipoOcorrenciaToDescricao(TVORaTipoOcorrencia t) override; \
    TVORaTipoOcorrencia CodOcorrenciaToTipo(int codigo) override;      \
    QString TipoOCorrenciaToCod(TVORaTipoOcorrencia t) override
// A CNAB 400 remittance written by the bank: header, each title's records and trailer.
#define QUOREL_REMESSA_400                                                          \
    void GerarRegistroHeader400(int NumeroRemessa, QStringList& ARemessa) override; \
    void GerarRegistroTransacao400(TVORaTitulo& t, QStringList& ARemessa) override; \
    void GerarRegistroTrailler400(QStringList& ARemessa) override
// A CNAB 240 remittance written by the bank: the file's and lot's headers, each title's segments and
// the trailers.
#define QUOREL_REMESSA_240                                      \
    QString GerarRegistroHeader240(int NumeroRemessa) override; \
    QString GerarRegistroTransacao240(TVORaTitulo& t) override; \
    QString GerarRegistroTrailler240(QStringList& ARemessa) override
// A CNAB 240 remittance whose titles the base class writes from the records the bank gives
// (RegistrosTransacao240, declared by the bank beside what its records are): the bank writes
// the file's and lot's headers and the trailers.
#define QUOREL_REMESSA_240_EM_REGISTROS                         \
    QString GerarRegistroHeader240(int NumeroRemessa) override; \
    QString GerarRegistroTrailler240(QStringList& ARemessa) override
// Returns of both formats read by the bank's own readers.
#define QUOREL_RETORNO_PROPRIO                                  \
    void LerRetorno400(const LinhasRetorno& ARetorno) override; \
    void LerRetorno240(const LinhasRetorno& ARetorno) override
// The record tables of a CNAB 240 remittance (registro.h) that the writers and the tests share: the
// file's and lot's headers, the segments P, Q and R and the two trailers (a bank's other segments
// are declared beside it).
#define QUOREL_LAYOUTS_240                                 \
    static const LayoutRegistro& LayoutHeaderArquivo240(); \
    static const LayoutRegistro& LayoutHeaderLote240();    \
    static const LayoutRegistro& LayoutSegmentoP();        \
    static const LayoutRegistro& LayoutSegmentoQ();        \
    static const LayoutRegistro& LayoutSegmentoR();        \
    static const LayoutRegistro& LayoutTrailerLote240();   \
    static const LayoutRegistro& LayoutTrailerArquivo240()
// The CNAB 400 header's and detail's record tables.
#define QUOREL_LAYOUTS_400                          \
    static const LayoutRegistro& LayoutHeader400(); \
    static const LayoutRegistro& LayoutDetalhe400()

// The factory makes a bank's class through criar<Classe>(owner), which the class's own .cpp
// defines (QUOREL_CLASSE_DE_BANCO(Classe)): the list of the banks (lista_bancos.h) names the class
// alone, so the factory needs none of the banks' headers.
#define QUOREL_CLASSE_DE_BANCO(Classe)                                 \
    std::unique_ptr<TVORaBancoClass> criar##Classe(TVORaBanco* owner); \
    std::unique_ptr<TVORaBancoClass> criar##Classe(TVORaBanco* owner) { return std::make_unique<Classe>(owner); }

// The bank class the factory creates for a kind (the base class for cobNenhum and unknown
// values). Banks whose layouts are not built yet get a class that knows their number and
// name and refuses slips, remittances and returns with a clear message.
std::unique_ptr<TVORaBancoClass> CriarBancoClass(TVORaTipoCobranca tipo, TVORaBanco* owner);
// The class name registered for a kind ("TVORaBancoBrasil").
QString NomeClasseBanco(TVORaTipoCobranca tipo);

// One remittance record into the file's bytes, with its CR LF: plain ASCII goes straight in; other
// text loses its accents when asked and takes the one-byte code page.
void acrescentarRegistro(QByteArray& arquivo, QStringView registro, bool semAcentos);
// The same for a text holding several records, one a line (LF or CR LF between them).
void acrescentarRegistros(QByteArray& arquivo, QStringView registros, bool semAcentos);

} // namespace quorel::bancos
