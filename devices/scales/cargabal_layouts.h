#pragma once
// The record layouts of the scale item-load files, as data: for each family the steps it takes
// per item (which record, under which condition, whether a line already in the file is written
// again), each record a table of fields with width and format, and the file names. The writer
// (cargabal.cpp) walks these tables; the tests read written lines back by them.
#include "devices/scales/cargabal.h"

#include <QByteArray>
#include <QList>

#include <array>
#include <vector>

namespace quorel::cargabal {

// The kinds of file, in the order they are written.
enum class Arquivo {
    Itens,
    Setores,
    Receitas,
    Nutricional,
    ProdutosNutricional,
    ProdutosReceitas,
    Taras,
    Fornecedores,
    Fracionadores,
    Extra1,
    Extra2,
    Conservacao,
    Teclado
};
inline constexpr int QtdArquivos = 13;

enum class Formato {
    A, // text, blanks on the right
    N, // integer, zeros on the left
    B, // integer, blanks on the left
    Z, // text, zeros on the left
    M, // value x 10^decimais truncated, as N
    D, // one digit
    Codigo, // an enumeration through the field's code table
    Fixo, // the field's fixed text
    PrecoUrano, // "000000.00" with the field's fixed text as the decimal separator
    PrecoURF32, // "###,###,##0.00" right-aligned in blanks, every separator a comma
    Soma, // check sum of the line so far from byte `decimais` (fixed text "x": lower case)
};

struct Valor {
    enum Tipo {
        Inteiro,
        Dinheiro,
        Real,
        Texto
    } tipo = Inteiro;
    qint64 inteiro = 0;
    Currency dinheiro;
    double real = 0;
    QString texto;
};

struct Contexto {
    TVORaCargaBalModelo modelo;
    int posicao; // the item's position in the list, from 1
};

using Fonte = Valor (*)(TVORaCargaBalItem&, const Contexto&);

// Codes by ordinal; an empty entry (or an ordinal past the end) has no code.
struct TabelaCodigos {
    const char* descricao; // what the value is, for the message ("tipo de venda")
    QList<QByteArray> codigos;
};

struct Campo {
    const char* nome; // the item's property, for messages and the tests' read-back
    int largura;
    Formato formato;
    Fonte fonte = nullptr;
    int decimais = 0;
    const char* fixo = nullptr;
    const TabelaCodigos* tabela = nullptr;
};

struct Registro {
    const char* nome;
    int largura; // the sum of the field widths
    std::vector<Campo> campos;
};

using Condicao = bool (*)(const TVORaCargaBalItem&);

struct Etapa {
    const Registro* registro;
    Arquivo arquivo;
    Condicao condicao = nullptr; // none: always
    bool semRepetir = false; // a line already in the file is not written again
    bool notas = false; // collected apart and placed first in the file at the end
    bool seAnteriorGravou = false; // only when the step before added its line
};

struct Familia {
    std::vector<Etapa> etapas;
    std::array<const char*, QtdArquivos> nomes; // nullptr: the family writes no such file
};

const Familia& familia(TVORaCargaBalModelo m);
const char* nomeArquivo(TVORaCargaBalModelo m, Arquivo a);

// Appends one record of one item to `linha`: exactly `registro.largura` bytes (plus the extra
// digits of an Urano check sum past FFFF; its sum covers only what this call appended); raises
// EVORaCargaBal naming the item and the field.
void montar(const Registro& registro, TVORaCargaBalItem& item, const Contexto& ctx, QByteArray& linha);

} // namespace quorel::cargabal
