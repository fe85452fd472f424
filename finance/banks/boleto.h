#pragma once
// The bank-slip component: payee, payer, titles and the entry points for slips, remittance
// files and return files. Bank-independent; every bank rule is asked of the bank class that
// the facade TVORaBanco holds (banco.h).
//
// Remittances are written in Windows-1252 with CR LF after every record, into a temporary file
// renamed over the target, so a failure never leaves half a file. DataHoraGeracao fixes the clock
// for the golden files (tests/golden/, rewritten with QUOREL_REGRAVAR_REFERENCIAS=1).
#include "base/currency.h"
#include "finance/banks/boleto_fc.h"
#include "finance/banks/tipos.h"

#include <QDate>
#include <QDateTime>
#include <QIODevice>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace quorel::bancos {

class TVORaBoleto;
class TVORaBanco;
class TVORaTitulo;
class TextosRetorno;
class LinhaRetorno;
class LinhasRetorno;

struct TVORaBoletoChavePIX {
    TVORaPIXTipoChave TipoChavePIX = tchNenhuma;
    QString Chave;
};

class TVORaCedente {
public:
    explicit TVORaCedente(TVORaBoleto* boleto)
        : VORaBoleto(boleto)
    {
    }
    TVORaBoleto* VORaBoleto;

    QString Nome, FantasiaCedente, CodigoCedente, CodigoTransmissao, AgenciaDigito, ContaDigito,
        Modalidade, Convenio, Logradouro, NumeroRes, Complemento, Bairro, Cidade, UF, CEP, Telefone,
        DigitoVerificadorAgenciaConta, Operacao;
    TVORaPessoa TipoInscricao = pJuridica;
    TVORaTipoCarteira TipoCarteira = tctSimples;
    TVORaResponEmissao ResponEmissao = tbCliEmite;
    TVORaCaracTitulo CaracTitulo = tcSimples;
    TVORaIdentDistribuicao IdentDistribuicao = tbClienteDistribui;
    int TipoDocumento = 1;
    TVORaBoletoChavePIX PIX;

    const QString& CNPJCPF() const { return m_cnpjcpf; }
    // Keeps the digits, checks them as CNPJ (legal person) or CPF and stores them formatted.
    void setCNPJCPF(const QString& valor);
    const QString& Agencia() const { return m_agencia; }
    void setAgencia(const QString& valor);
    const QString& Conta() const { return m_conta; }
    void setConta(const QString& valor);

private:
    QString m_cnpjcpf, m_agencia, m_conta;
};

struct TVORaSacadoAvalista {
    TVORaPessoa TipoPessoa = pNenhum;
    QString NomeAvalista, CNPJCPF, Logradouro, Numero, Complemento, Bairro, Cidade, UF, CEP, Email,
        Fone, InscricaoNr;
};

struct TVORaSacado {
    TVORaPessoa Pessoa = pFisica;
    QString NomeSacado, CNPJCPF, Logradouro, Numero, Complemento, Bairro, Cidade, UF, CEP, Email, Fone,
        Mensagem;
    TVORaSacadoAvalista SacadoAvalista;
    const QString& Avalista() const { return SacadoAvalista.NomeAvalista; }
    void setAvalista(const QString& v) { SacadoAvalista.NomeAvalista = v; }
};

class TVORaOcorrencia {
public:
    explicit TVORaOcorrencia(TVORaTitulo* titulo)
        : m_titulo(titulo)
    {
    }
    TVORaTipoOcorrencia Tipo = toRemessaRegistrar;
    TVORaComplementoOcorrenciaOutrosDados ComplementoOutrosDados = TCompDesconto;
    // The bank's code and text for Tipo, from the current bank class.
    QString CodigoBanco() const;
    QString Descricao() const;

private:
    TVORaTitulo* m_titulo;
};

struct TVORaTituloLiquidacao {
    int Banco = 0;
    QString Agencia, Origem, FormaPagto;
};

struct TVORaDadosNFe {
    QString ChaveNFe;
    QDate EmissaoNFe;
    QString NumNFe;
    Currency ValorNFe;
};

struct TVORaBoletoPIXQRCode {
    QString emv, url, txId;
    // Builds the dynamic BR Code of a PIX location and transaction id into emv.
    void PIXQRCodeDinamico(const QString& AURL, const QString& ATxId);
};

// What a title seldom holds: the payer and guarantor, the PIX code, the invoices, the slip's extra
// texts and the partial-payment bounds. A return fills almost none of it, so its thousands of titles
// stay small; a title makes this part on the first write into it.
struct TVORaTituloRaros {
    TVORaSacado Sacado;
    std::vector<TVORaDadosNFe> ListaDadosNFe;
    TVORaBoletoPIXQRCode QrCode;
    QStringList Informativo, Instrucoes, Detalhamento;
    QString NossoNumeroCorrespondente, EspecieMod, UsoBanco, Referencia, Competencia, TextoLivre,
        ArquivoLogoEmp, LinhaDigitada, OrgaoNegativador, Instrucao3;
    Currency ValorMinPagamento, ValorMaxPagamento, PercentualMinPagamento, PercentualMaxPagamento;

    // The blank part every title without one reads.
    static const TVORaTituloRaros& vazios();
};

// Room for the seldom-held parts of a list's titles: a return that names each payer makes
// thousands of them, and one piece of memory for each (and its release) cost as much as reading the
// rest of the title. Parts are made in blocks; each is destroyed by its title, the blocks are given
// back (the largest kept for the next list) when the list is emptied.
class ReservaRaros {
public:
    ReservaRaros() = default;
    ReservaRaros(const ReservaRaros&) = delete;
    ReservaRaros& operator=(const ReservaRaros&) = delete;
    ~ReservaRaros();
    // A blank part in the room.
    TVORaTituloRaros* criar();
    // Once every part made here was destroyed: the room is empty again, its memory kept in one
    // block as large as all the list needed, so the next list of the same size makes no block.
    void esvaziar();

private:
    struct Bloco {
        TVORaTituloRaros* partes;
        std::size_t capacidade, usados;
    };
    std::vector<Bloco> m_blocos;
};

class TVORaTitulo {
public:
    explicit TVORaTitulo(TVORaBoleto* boleto);
    TVORaBoleto* VORaBoleto;

    // Identification
    const QString& NossoNumero() const { return m_nossoNumero; }
    void setNossoNumero(const QString& valor);
    // The same taking the text itself: digits already at the bank's width are kept with no copy.
    void setNossoNumero(QString&& valor);
    // The same for a return's reader: the digits taken out of the text and the zeros put ahead of
    // them are made in the file's shared texts, not as a text of their own for every title.
    void setNossoNumero(QString&& valor, TextosRetorno& textos);
    // The same from the field of the line itself, as setNossoNumero(textos.texto(campo), textos)
    // sets it: the digits are taken from the bytes, so the field's own text is made only when the
    // title keeps it as it is.
    void setNossoNumero(LinhaRetorno campo, TextosRetorno& textos);
    const QString& Carteira() const { return m_carteira; }
    void setCarteira(const QString& valor);
    void setCarteira(QStringView valor);
    QString NumeroDocumento, SeuNumero;
    TVORaCarteiraEnvio CarteiraEnvio = tceCedente;
    QString EspecieDoc = QStringLiteral("DM");
    TVORaAceiteTitulo Aceite = atNao;
    QString LocalPagamento, Versao;
    bool Verso = false;
    TVORaTipoImpressao TipoImpressao = tipNormal;
    TVORaCaracTitulo CaracTitulo = tcSimples;
    int Parcela() const { return m_parcela; }
    void setParcela(int v);
    int TotalParcelas() const { return m_totalParcelas; }
    void setTotalParcelas(int v);

    // Dates (a null date is "no date")
    const QDate& Vencimento() const { return m_vencimento; }
    void setVencimento(const QDate& d);
    QDate DataDocumento;
    QDateTime DataProcessamento;
    QDate DataOcorrencia, DataCredito, DataAbatimento, DataDesconto, DataDesconto2, DataDesconto3,
        DataMoraJuros, DataMulta;
    const QDate& DataProtesto() const { return m_dataProtesto; }
    void setDataProtesto(const QDate& d);
    const QDate& DataNegativacao() const { return m_dataNegativacao; }
    void setDataNegativacao(const QDate& d);
    QDate DataBaixa, DataLimitePagto;

    // Money
    Currency ValorDocumento() const { return m_valorDocumento; }
    void setValorDocumento(Currency v);
    Currency ValorDespesaCobranca, ValorAbatimento, ValorDesconto, ValorDesconto2, ValorDesconto3,
        ValorDescontoAntDia, ValorMoraJuros, ValorIOF, ValorOutrasDespesas, ValorOutrosCreditos,
        ValorPago, ValorRecebido;
    // What a return says the payer paid, for whatever settles the receivable: the amount paid,
    // or the amount received when the bank reports no amount paid (Banco do Brasil's CNAB 400
    // returns fill only the latter).
    Currency ValorPagoOuRecebido() const { return ValorPago != Currency() ? ValorPago : ValorRecebido; }

    // Rates and codes
    double PercentualMulta = 0; // a percentage, or money when MultaValorFixo
    bool MultaValorFixo = false;
    const QString& CodigoMora() const { return m_codigoMora; }
    void setCodigoMora(const QString& v);
    TVORaCodigoJuros CodigoMoraJuros = cjValorDia;
    TVORaCodigoMulta CodigoMulta = cmValorFixo;
    TVORaCodigoDesconto CodigoDesconto = cdSemDesconto;
    TVORaTipoDesconto TipoDesconto = tdNaoConcederDesconto, TipoDesconto2 = tdNaoConcederDesconto,
                      TipoDesconto3 = tdNaoConcederDesconto;
    const QString& CodigoGeracao() const { return m_codigoGeracao; }
    void setCodigoGeracao(const QString& v);
    TVORaCodigoNegativacao CodigoNegativacao = cnNenhum;
    TTipo_Pagamento TipoPagamento = tpAceita_Qualquer_Valor;
    int QtdePagamentoParcial = 0, QtdeParcelas = 0;

    // Protest and negativation
    int DiasDeProtesto() const { return m_diasProtesto; }
    void setDiasDeProtesto(int v);
    TVORaTipoDiasIntrucao TipoDiasProtesto() const { return m_tipoDiasProtesto; }
    void setTipoDiasProtesto(TVORaTipoDiasIntrucao v);
    int DiasDeNegativacao() const { return m_diasNegativacao; }
    void setDiasDeNegativacao(int v);
    TVORaTipoDiasIntrucao TipoDiasNegativacao() const { return m_tipoDiasNegativacao; }
    void setTipoDiasNegativacao(TVORaTipoDiasIntrucao v);

    // Texts
    QString Instrucao1, Instrucao2;
    QStringList Mensagem;

    // Return results
    // The line of the return file (from 1) whose record started this title; 0 when not read.
    int LinhaArquivo = 0;
    TVORaOcorrencia OcorrenciaOriginal;
    QStringList MotivoRejeicaoComando, DescricaoMotivoRejeicaoComando;
    QString CodigoLiquidacao, CodigoLiquidacaoDescricao;
    TVORaTituloLiquidacao Liquidacao;

    // The parts a title seldom holds, kept apart (TVORaTituloRaros): a write through these makes
    // the part, a read of a title without it sees blank values.
#define QUOREL_TITULO_RARO(Tipo, Nome)    \
    Tipo& Nome() { return raros().Nome; } \
    const Tipo& Nome() const { return lerRaros().Nome; }
    QUOREL_TITULO_RARO(TVORaSacado, Sacado)
    QUOREL_TITULO_RARO(std::vector<TVORaDadosNFe>, ListaDadosNFe)
    QUOREL_TITULO_RARO(TVORaBoletoPIXQRCode, QrCode)
    QUOREL_TITULO_RARO(QStringList, Informativo)
    QUOREL_TITULO_RARO(QStringList, Instrucoes)
    QUOREL_TITULO_RARO(QStringList, Detalhamento)
    QUOREL_TITULO_RARO(QString, NossoNumeroCorrespondente)
    QUOREL_TITULO_RARO(QString, EspecieMod)
    QUOREL_TITULO_RARO(QString, UsoBanco)
    QUOREL_TITULO_RARO(QString, Referencia)
    QUOREL_TITULO_RARO(QString, Competencia)
    QUOREL_TITULO_RARO(QString, TextoLivre)
    QUOREL_TITULO_RARO(QString, ArquivoLogoEmp)
    QUOREL_TITULO_RARO(QString, LinhaDigitada)
    QUOREL_TITULO_RARO(QString, OrgaoNegativador)
    QUOREL_TITULO_RARO(QString, Instrucao3)
    QUOREL_TITULO_RARO(Currency, ValorMinPagamento)
    QUOREL_TITULO_RARO(Currency, ValorMaxPagamento)
    QUOREL_TITULO_RARO(Currency, PercentualMinPagamento)
    QUOREL_TITULO_RARO(Currency, PercentualMaxPagamento)
#undef QUOREL_TITULO_RARO
    TVORaDadosNFe& CriarNFeNaLista();
    // The payer a return's reader gives a title it has just made: its name and, where the file has
    // them, its CNPJ/CPF and kind of person (the others as a new title has them). Kept in the title
    // itself, with no seldom-held part made for it: the part is made, these three in it, only when
    // anything reads or writes the part (Sacado() or any other of its values).
    void setSacadoDoRetorno(QString nome, QString cnpjcpf = QString(), TVORaPessoa pessoa = pFisica);
    // Whether the seldom-held part was ever written (a return's titles mostly have none; a payer a
    // return gave counts).
    bool temRaros() const { return m_raros.get() != nullptr || m_sacadoLido.pendente; }

    // Position of this title in its component's list (-1 when not there).
    int indice() const;
    void Imprimir();
    void GerarPDF();

private:
    friend class TListadeBoletos;
    void AtualizaDadosProtesto();
    void AtualizaDadosNegativacao();
    TVORaTituloRaros& raros() { return m_sacadoLido.pendente ? guardarSacadoLido() : m_raros.fazer(); }
    const TVORaTituloRaros& lerRaros() const
    {
        if (m_sacadoLido.pendente)
            return guardarSacadoLido();
        return m_raros.get() ? *m_raros.get() : TVORaTituloRaros::vazios();
    }
    // The part made with the payer a return gave in it (the first use of the part after a reader
    // set it): a const read sees the same payer a write would.
    TVORaTituloRaros& guardarSacadoLido() const;

    // A title of a list makes its part in the list's room for them (ReservaRaros); any other, or
    // a copy or move of one, holds its own on the heap, so no part outlives the room it was made in.
    class ParteRara {
    public:
        ParteRara() = default;
        ParteRara(const ParteRara& o)
            : m_p(o.m_p ? new TVORaTituloRaros(*o.m_p) : nullptr)
        {
        }
        ParteRara(ParteRara&& o);
        ParteRara& operator=(const ParteRara& o);
        ParteRara& operator=(ParteRara&& o);
        // Most titles never made the part: no call for them.
        ~ParteRara()
        {
            if (m_p)
                largar();
        }
        TVORaTituloRaros* get() const { return m_p; }
        TVORaTituloRaros& fazer()
        {
            if (!m_p)
                criar();
            return *m_p;
        }

    private:
        friend class TListadeBoletos;
        void criar();
        void largar();
        TVORaTituloRaros* m_p = nullptr;
        ReservaRaros* m_reserva = nullptr; // where a list's title makes its part
        bool m_daReserva = false; // m_p lives in m_reserva's room
    };
    // Made on the first use, a read included (lerRaros with a payer a return gave).
    mutable ParteRara m_raros;
    // The payer a return gave, until the part is made (setSacadoDoRetorno): a return of thousands of
    // titles that name their payers makes no part for any of them.
    struct SacadoLido {
        QString nome, cnpjcpf;
        TVORaPessoa pessoa = pFisica;
        bool pendente = false;
    };
    mutable SacadoLido m_sacadoLido;

    QString m_nossoNumero, m_carteira, m_codigoMora, m_codigoGeracao = QStringLiteral("2");
    int m_parcela = 1, m_totalParcelas = 1;
    QDate m_vencimento, m_dataProtesto, m_dataNegativacao;
    Currency m_valorDocumento;
    int m_diasProtesto = 0, m_diasNegativacao = 0;
    TVORaTipoDiasIntrucao m_tipoDiasProtesto = diCorridos, m_tipoDiasNegativacao = diCorridos;
};

class TListadeBoletos {
public:
    TListadeBoletos() = default;
    TListadeBoletos(const TListadeBoletos&) = delete;
    TListadeBoletos& operator=(const TListadeBoletos&) = delete;
    ~TListadeBoletos();

    int Count() const { return static_cast<int>(m_itens.size()); }
    TVORaTitulo& operator[](int i) const { return *m_itens.at(static_cast<std::size_t>(i)); }
    TVORaTitulo* Objects(int i) const { return m_itens.at(static_cast<std::size_t>(i)); }
    int IndexOf(const TVORaTitulo* t) const;
    // Empties the list; the memory of its largest block stays for the titles made next.
    void Clear();
    TVORaTitulo& Add(std::unique_ptr<TVORaTitulo> t);
    // A new title at the end of the list. Titles are made in blocks: a return of thousands of
    // titles allocates a few blocks, not one piece of memory for each title.
    TVORaTitulo& Criar(TVORaBoleto* boleto);
    // Room for n more titles in one block (a reader knows about how many its file holds).
    void Reservar(qsizetype n);

private:
    struct Bloco {
        TVORaTitulo* titulos;
        std::size_t capacidade, usados;
    };
    std::vector<TVORaTitulo*> m_itens;
    std::vector<std::unique_ptr<TVORaTitulo>> m_avulsos; // those handed in by Add
    std::vector<Bloco> m_blocos;
    ReservaRaros m_raros; // emptied by Clear once its titles are gone
};

class TVORaBoleto {
public:
    TVORaBoleto();
    ~TVORaBoleto();
    TVORaBoleto(const TVORaBoleto&) = delete;
    TVORaBoleto& operator=(const TVORaBoleto&) = delete;

    TListadeBoletos ListadeBoletos;
    TVORaBanco& Banco() { return *m_banco; }
    const TVORaBanco& Banco() const { return *m_banco; }
    TVORaCedente Cedente;

    TVORaBoletoFCClass* VORaBoletoFC = nullptr;
    QString DirArqRemessa, NomeArqRemessa, PrefixArqRemessa, DirArqRetorno, NomeArqRetorno;
    int NumeroArquivo = 0;
    QDate DataArquivo, DataCreditoLanc;
    bool LeCedenteRetorno = false;
    TVORaLayoutRemessa LayoutRemessa = c400;
    bool ImprimirMensagemPadrao = true;
    bool RemoveAcentosArqRemessa = false;
    bool LerNossoNumeroCompleto = false;
    bool Homologacao = false;

    // The moment written into remittance headers: now, unless fixed (golden files, tests).
    std::optional<QDateTime> DataHoraGeracao;
    QDateTime agora() const;
    // The same for a new title's processing date, read on every title a return makes: the local
    // date and time are worked out once a second, the same value for every title made in it.
    QDateTime agoraDoTitulo() const;

    TVORaTitulo& CriarTituloNaLista();
    void ChecarDadosObrigatorios();
    void Imprimir();
    void Imprimir(int AIndice);
    void GerarPDF();
    void GerarPDF(int AIndice);
    void GerarHTML();
    void GerarJPG();
    // (kind, description) of the remittance instructions: 77 pairs, the first 48 filled.
    static std::vector<std::pair<int, QString>> GetOcorrenciasRemessa();
    void AdicionarMensagensPadroes(const TVORaTitulo& titulo, QStringList& AStringList) const;
    static Currency CalcularPercentualValor(Currency AValor, double APercentual);

    // Writes the remittance file and returns its full name.
    QString GerarRemessa(int NumeroRemessa);
    // Writes the remittance into the device; returns the file name the content is meant for.
    QString GerarRemessaStream(int NumeroRemessa, QIODevice& AStream);
    // Reads NomeArqRetorno (or the device) into a fresh title list.
    void LerRetorno(QIODevice* AStream = nullptr);

    static TVORaTipoCobranca GetTipoCobranca(int NumeroBanco, const QString& Carteira = QString());

private:
    mutable QDateTime m_agoraDoTitulo; // what agoraDoTitulo gave last, and the second of it
    mutable qint64 m_segundoDoTitulo = -1;
    // The remittance's bytes and the file name they are meant for.
    QByteArray montarRemessa(int NumeroRemessa, QString& nome);

    std::unique_ptr<TVORaBanco> m_banco;
    // The lines of the return being read, while LerRetorno runs.
    const LinhasRetorno* m_lendo = nullptr;
};

} // namespace quorel::bancos
