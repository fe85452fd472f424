#pragma once
// The Sintegra file (the fixed-width magnetic file of the ICMS agreement 57/95): one record per
// line, every line 126 characters, no separators. Ten formatters, one per record type the shop
// writes, each taking the field values of one record and returning its line; record 90 returns
// one or two lines joined by "##".
//
// Each record's layout is a table of fields (name, width, filling), so the formatters, the
// width check and the line checker read the same description. A value that does not fit its
// field (a CNPJ of fifteen digits, an amount of a hundred billion, an item numbered 1000) or a
// negative amount is refused with ErroSintegra naming the record and the field: the state's
// validator rejects a line of the wrong width, and a dropped sign would turn a return into a
// sale, so nothing of such a file is written. Texts (names, descriptions) are cut to their
// width, as the layout allows.
#include "base/errors.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace quorel {

class ErroSintegra : public Erro {
public:
    using Erro::Erro;
};

// The width of every Sintegra line.
inline constexpr int kLarguraSintegra = 126;

QString GeraReg10(const QString& CNPJ, const QString& IE, const QString& RazaoSocial, const QString& UF, const QString& Cidade,
                  const QString& Fax, const QString& CodConvenio, const QString& CodNatureza, const QString& CodFinalidade,
                  const QDate& DataInicial, const QDate& DataFinal);
QString GeraReg11(const QString& Logradouro, const QString& Numero, const QString& Complemento, const QString& Bairro,
                  const QString& CEP, const QString& Contato, const QString& Telefone);
// The document date arrives as text in the short date format ("dd/MM/yyyy").
QString GerarReg50(const QString& CNPJ, const QString& IE, const QString& Data, const QString& UF, const QString& Modelo,
                   const QString& Serie, const QString& Numero, const QString& CFOP, const QString& Emitente, double ValorTotal,
                   double BaseICMS, double ValorICMS, double Isenta, double Outras, double Aliquota, const QString& Situacao);
QString GerarReg53(const QString& CNPJ, const QString& IE, const QString& Data, const QString& UF, const QString& Modelo,
                   const QString& Serie, const QString& Numero, const QString& CFOP, const QString& Emitente, double BaseST,
                   double ICMSRetido, double Despesas, const QString& Situacao, const QString& CodAntecipacao);
QString GerarReg54(const QString& CNPJ, const QString& Modelo, const QString& Serie, const QString& Numero, const QString& CFOP,
                   const QString& CST, const QString& CSOSN, const QString& NumeroItem, const QString& CodProduto, double Quantidade,
                   double ValorProduto, double Desconto, double BaseICMS, double BaseST, double ValorIPI, double Aliquota);
QString GerarReg61(const QDate& Data, const QString& Modelo, const QString& Serie, const QString& SubSerie,
                   const QString& NumeroInicial, const QString& NumeroFinal, double ValorTotal, double BaseICMS, double ValorICMS,
                   double Isenta, double Outras, double Aliquota);
QString GerarReg61R(const QString& MesAno, const QString& CodProduto, double Quantidade, double ValorBruto, double BaseICMS,
                    double Aliquota);
QString GerarReg74(const QDate& DataInventario, int CodProduto, double Quantidade, double Valor, const QString& CodPosse,
                   const QString& CNPJProprietario, const QString& IEProprietario, const QString& UFProprietario);
QString GerarReg75(const QDate& DataInicial, const QDate& DataFinal, const QString& CodProduto, const QString& NCM,
                   const QString& Descricao, const QString& Unidade, double AliquotaIPI, double AliquotaICMS, double Reducao,
                   double BaseST);
QString GerarReg90(const QString& CNPJ, const QString& IE, int Total50, int Total51, int Total53, int Total54, int Total61,
                   int Total61R, int Total74, int Total75);

// The lines of a GerarReg90 result: the part before "##" when not empty, then the part after it.
QStringList linhasReg90(const QString& texto);

// A Sintegra file as its bytes (the Windows code page, CR LF after every line), the lines
// appended as they are made: no text is kept per line (a busy month has a hundred thousand item
// lines), and the file is written from these bytes as they are. The bytes are kept in blocks of
// whole lines: the last block grows in place, and another file's lines are taken over by moving
// its blocks, not copying them. The lines can still be read back as the formatters made them.
class ArquivoSintegra {
public:
    // A line made by a formatter above.
    void acrescentar(QStringView linha);
    // Every line of another file, after these; the other file is left empty.
    void acrescentar(ArquivoSintegra&& outro);
    // GerarReg90's one or two lines.
    void acrescentarReg90(const QString& texto);
    // Record 54 formatted straight into the bytes: GerarReg54's line, or its refusal (then nothing
    // is appended).
    void acrescentarReg54(const QString& CNPJ, const QString& Modelo, const QString& Serie, const QString& Numero, const QString& CFOP,
                          const QString& CST, const QString& CSOSN, const QString& NumeroItem, const QString& CodProduto,
                          double Quantidade, double ValorProduto, double Desconto, double BaseICMS, double BaseST, double ValorIPI,
                          double Aliquota);

    // The file's bytes in order, block after block (what is written).
    const std::vector<QByteArray>& blocos() const { return m_blocos; }
    // The whole file's bytes joined in one array (a copy).
    QByteArray bytes() const;
    qsizetype quantidade() const { return static_cast<qsizetype>(m_fins.size()); }
    // Every line as text, in order, as it was made (before the code page).
    QStringList linhas() const;
    void limpar();

private:
    void acrescentarLinha(const char16_t* linha, qsizetype n);
    // Room for `n` more bytes in the last block; a new block when it has none.
    char* reservar(qsizetype n);
    std::vector<QByteArray> m_blocos;
    qsizetype m_tamanho = 0; // the bytes of all blocks
    std::vector<qsizetype> m_fins; // where each line's bytes end in the whole file, its CR LF included
    // The lines with a character outside ASCII, by their number: the code page may not hold it.
    std::vector<std::pair<qsizetype, QString>> m_outras;
};

// The faults of a file's lines, one message per fault ("Linha 3: ..."): a width other than 126,
// a record type this writer does not know, a numeric or date field that is not digits or not a
// date. Empty when every line is sound.
QStringList conferirLinhasSintegra(const QStringList& linhas);

} // namespace quorel
