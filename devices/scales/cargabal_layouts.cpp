/*
 * Describes the fixed-width text records that several models of shop scale take, and turns one
 * item into the bytes of one record. A layout is a list of fields, and each field pairs a width
 * and a format with a fixed text or a function that reads the item or the context. The model
 * tables near the end tie layouts to output files and conditions, and the lookups hand them out.
 * montar then appends a layout's fields in order: text is cut to fit, while a number that is
 * negative or too wide, or a choice without a code, raises EVORaCargaBal.
 */
#include "devices/scales/cargabal_layouts.h"

#include "base/textcodec.h"

#include <cstring>
#include <deque>

namespace quorel::cargabal {

namespace {

using It = TVORaCargaBalItem;
using Ctx = Contexto;

// The member set here must suit the format of the field that reads the value, because montar picks
// the member by format: A and Z read `texto`, while N, D, B and Codigo read `inteiro`. The money
// formats go through comoDinheiro, which is where the tag is looked at.
Valor vInt(qint64 v)
{
    Valor r;
    r.tipo = Valor::Inteiro;
    r.inteiro = v;
    return r;
}
Valor vDin(Currency v)
{
    Valor r;
    r.tipo = Valor::Dinheiro;
    r.dinheiro = v;
    return r;
}
Valor vReal(double v)
{
    Valor r;
    r.tipo = Valor::Real;
    r.real = v;
    return r;
}
Valor vTxt(const QString& v)
{
    Valor r;
    r.tipo = Valor::Texto;
    r.texto = v;
    return r;
}

// A source reading one expression of the item (`it`) or of the context (`ctx`).
#define CB_INT(expr) +[](It& it, const Ctx& ctx) { (void)it; (void)ctx; return vInt(qint64(expr)); }
// The unary plus turns the captureless lambda into a plain function pointer, so the expression may
// name `it`, `ctx` and globals but no local variable.
#define CB_DIN(expr) +[](It& it, const Ctx& ctx) { (void)it; (void)ctx; return vDin(expr); }
// For members kept as double. comoDinheiro turns them into Currency before they are scaled, so an
// M field accepts this source as well as CB_DIN.
#define CB_REAL(expr) +[](It& it, const Ctx& ctx) { (void)it; (void)ctx; return vReal(expr); }
#define CB_TXT(expr) +[](It& it, const Ctx& ctx) { (void)it; (void)ctx; return vTxt(expr); }

// The name is kept as a pointer and shown in error messages, so it must be a literal or come from
// guardarNome. Text longer than `w` is cut without an error, unlike the numeric formats.
Campo cA(const char* nome, int w, Fonte f)
{
    return {nome, w, Formato::A, f};
}
// Zero-filled on the left: 42 in six positions gives "000042", and 1234567 raises because it needs
// seven.
Campo cN(const char* nome, int w, Fonte f) { return {nome, w, Formato::N, f}; }
// The same range rules as cN, but filled with blanks: 42 in six positions gives "    42".
Campo cB(const char* nome, int w, Fonte f) { return {nome, w, Formato::B, f}; }
// Text, not a number, aligned right behind zeros: "A12" in twelve positions gives "000000000A12",
// and an empty text gives twelve zeros.
Campo cZ(const char* nome, int w, Fonte f) { return {nome, w, Formato::Z, f}; }
Campo cM(const char* nome, int w, int d, Fonte f) { return {nome, w, Formato::M, f, d}; }
// A flag in one position. It is written as a number, so any value from 0 to 9 passes and 10
// raises.
Campo cD(const char* nome, Fonte f) { return {nome, 1, Formato::D, f}; }
// The width is that of the longest code, read from the table while the layouts are being
// initialised. The table must therefore be defined above the layouts that use it, and it must
// outlive them, since the field keeps its address.
Campo cCod(const char* nome, const TabelaCodigos& t, Fonte f)
{
    int w = 0;
    for (const QByteArray& c : t.codigos)
        w = std::max(w, int(c.size()));
    return {nome, w, Formato::Codigo, f, 0, nullptr, &t};
}
// The length comes from strlen, so the text cannot contain a zero byte. The field keeps the
// pointer, so pass a literal.
Campo cFixo(const char* texto) { return {"", int(std::strlen(texto)), Formato::Fixo, nullptr, 0, texto}; }
// With neither a text nor a source, montar takes the branch that writes blanks.
Campo cBrancos(int w) { return {"", w, Formato::Fixo}; }
// Points into the tail of one shared run of zeros, so that exactly `w` of them remain: w = 4
// points at the last four. `w` must not exceed the length of that run, or the pointer would fall
// before the array.
Campo cZeros(int w)
{
    static const char zeros[] = "0000000000000000000000000000000000000000";
    return {"", w, Formato::Fixo, nullptr, 0, zeros + (sizeof(zeros) - 1 - size_t(w))};
}
// Two members are reused here: `decimais` holds the offset within the record where the sum starts,
// and the letter in `fixo` chooses lower or upper case for the hexadecimal digits.
Campo cSoma(int inicio, bool minusculas) { return {"soma", 4, Formato::Soma, nullptr, inicio, minusculas ? "x" : "X"}; }

// Makes codes that equal their own index, padded with zeros: ordinais(27, 2) gives "00" to "26". A
// table built this way serves mainly as a range check on the value.
QList<QByteArray> ordinais(int quantos, int largura)
{
    QList<QByteArray> r;
    for (int i = 0; i < quantos; ++i)
        r.append(QByteArray::number(i).rightJustified(largura, '0'));
    return r;
}

// --- code tables -----------------------------------------------------------------------------
const TabelaCodigos tvToledo {"tipo de venda", {"0", "1", "2", "5"}};
// The item's ordinal is the index into the list, so the order of the codes is the mapping itself.
// Here 1 gives "U" and 2 raises, while in the Toledo table 2 gives "2" and 3 gives "5". Inserting
// a code in the middle would shift the meaning of those after it.
const TabelaCodigos tvFilizolaUrano {"tipo de venda", {"P", "U"}};
const TabelaCodigos tvRamuza {"tipo de venda", {"0", "1"}};
const TabelaCodigos tvURF32 {"tipo de venda", {"0", "6"}};
const TabelaCodigos validadeURF32 {"unidade da validade", {"D", "M"}};
const TabelaCodigos undPorcao {"unidade da porção", {"0", "1", "2"}};
const TabelaCodigos undPorcao429 {"unidade da porção", {"0", "1"}};
const TabelaCodigos partDecimal {"parte decimal da medida caseira", ordinais(6, 1)};
const TabelaCodigos medCaseira {"medida caseira", ordinais(27, 2)};
// Two entries longer than medCaseira: ordinals 27 and 28 pass here but raise in the shorter table.
const TabelaCodigos medCaseira429 {"medida caseira", ordinais(29, 2)};
const TabelaCodigos simNao {"porção automática", {"0", "1"}};

// --- Filizola --------------------------------------------------------------------------------
const Registro filizolaItem {"item Filizola", 169, {
                                                       cN("Codigo", 6, CB_INT(it.Codigo)),
                                                       cCod("Tipo", tvFilizolaUrano, CB_INT(it.Tipo)),
                                                       cA("Descricao", 22, CB_TXT(it.Descricao)),
                                                       cM("ValorVenda", 7, 2, CB_DIN(it.ValorVenda)),
                                                       cN("Validade", 3, CB_INT(it.Validade)),
                                                       cBrancos(126),
                                                       cM("Tara.Valor", 4, 3, CB_DIN(it.Tara.Valor)),
                                                   }};
// The number after the name is the width of the whole record, here 12 + 6 + 4 + 3 = 25. montar
// does not compare it with the fields, so change both together. The position comes from the
// context, which the caller must set for each item.
const Registro filizolaSetor {"setor Filizola", 25, {
                                                        cA("Setor.Descricao", 12, CB_TXT(it.Setor.Descricao)),
                                                        cN("Codigo", 6, CB_INT(it.Codigo)),
                                                        cN("posição na lista", 4, CB_INT(ctx.posicao)),
                                                        cN("Teclado.Tecla", 3, CB_INT(it.Teclado.Tecla)),
                                                    }};
// After the code and the description come ten groups of five plus four positions: 6 + 35 + 10 * 9
// = 131. The two groups of asterisks take nothing from the item but must stay, or sodium would
// move to the left.
const Registro filizolaNutri {"nutricional Filizola", 131, {
                                                               cN("Codigo", 6, CB_INT(it.Codigo)),
                                                               cA("Nutricional.Descricao", 35, CB_TXT(it.Nutricional.Descricao)),
                                                               cN("Nutricional.ValorEnergetico", 5, CB_INT(it.Nutricional.ValorEnergetico)),
                                                               cZeros(4),
                                                               cM("Nutricional.Carboidrato", 5, 1, CB_DIN(it.Nutricional.Carboidrato)),
                                                               cZeros(4),
                                                               cM("Nutricional.Proteina", 5, 1, CB_DIN(it.Nutricional.Proteina)),
                                                               cZeros(4),
                                                               cM("Nutricional.GorduraTotal", 5, 1, CB_DIN(it.Nutricional.GorduraTotal)),
                                                               cZeros(4),
                                                               cM("Nutricional.GorduraSaturada", 5, 1, CB_DIN(it.Nutricional.GorduraSaturada)),
                                                               cZeros(4),
                                                               cM("Nutricional.GorduraTrans", 5, 1, CB_DIN(it.Nutricional.GorduraTrans)),
                                                               cZeros(4),
                                                               cM("Nutricional.Fibra", 5, 1, CB_DIN(it.Nutricional.Fibra)),
                                                               cZeros(4),
                                                               cFixo("*****"),
                                                               cFixo("****"),
                                                               cFixo("*****"),
                                                               cFixo("****"),
                                                               cM("Nutricional.Sodio", 5, 1, CB_DIN(it.Nutricional.Sodio)),
                                                               cZeros(4),
                                                           }};
// The recipe is filled with blanks up to 840 positions, so the closing "@" lands on the last byte
// however short the text is. The extra-information code is asked for per model, which is why the
// source needs the context.
const Registro filizolaReceita {"receita Filizola", 865, {
                                                             cBrancos(12),
                                                             cN("Codigo", 6, CB_INT(it.Codigo)),
                                                             cN("InformacaoExtra.Codigo", 6, CB_INT(it.ObterCodigoInfoExtra(ctx.modelo))),
                                                             cA("InformacaoExtra.Receita", 840, CB_TXT(it.InformacaoExtra.Receita)),
                                                             cFixo("@"),
                                                         }};

// --- Toledo ----------------------------------------------------------------------------------
const Registro toledoItem {"item Toledo", 320, {
                                                   cN("Setor.Codigo", 2, CB_INT(it.Setor.Codigo)),
                                                   cN("ModeloEtiqueta", 2, CB_INT(it.ModeloEtiqueta)),
                                                   cCod("Tipo", tvToledo, CB_INT(it.Tipo)),
                                                   cN("Codigo", 6, CB_INT(it.Codigo)),
                                                   cM("ValorVenda", 6, 2, CB_DIN(it.ValorVenda)),
                                                   cN("Validade", 3, CB_INT(it.Validade)),
                                                   cA("Descricao", 50, CB_TXT(it.Descricao)),
                                                   cA("InformacaoExtra.Receita", 250, CB_TXT(it.InformacaoExtra.Receita)),
                                               }};

// --- Toledo MGV ------------------------------------------------------------------------------
std::vector<Campo> mgvItem(bool extras)
{
    // These fields are common to both item layouts and take 126 of the 150 positions. The fillers
    // between them keep the later fields at their offsets.
    std::vector<Campo> c {
        cN("Setor.Codigo", 2, CB_INT(it.Setor.Codigo)),
        cCod("Tipo", tvToledo, CB_INT(it.Tipo)),
        cN("Codigo", 6, CB_INT(it.Codigo)),
        cM("ValorVenda", 6, 2, CB_DIN(it.ValorVenda)),
        cN("Validade", 3, CB_INT(it.Validade)),
        cA("Descricao", 50, CB_TXT(it.Descricao)),
        cN("InformacaoExtra.Codigo", 6, CB_INT(it.ObterCodigoInfoExtra(ctx.modelo))),
        cZeros(4),
        cN("Nutricional.Codigo", 6, CB_INT(it.Nutricional.Codigo)),
        cD("ImpValidade", CB_INT(it.ImpValidade)),
        cD("ImpEmbalagem", CB_INT(it.ImpEmbalagem)),
        cN("CodigoFornecedor", 4, CB_INT(it.CodigoFornecedor)),
        cZ("Lote", 12, CB_TXT(it.Lote)),
        cZeros(11),
        cFixo("0"),
        cZeros(4),
        cN("CodigoTara", 4, CB_INT(it.CodigoTara)),
        cN("CodigoFracionador", 4, CB_INT(it.CodigoFracionador)),
    };
    // Both branches add eight positions, so the storage code and the supplier's EAN that follow
    // start at the same offset with or without the extra codes.
    if (extras) {
        c.push_back(cN("CodigoExtra1", 4, CB_INT(it.CodigoExtra1)));
        c.push_back(cN("CodigoExtra2", 4, CB_INT(it.CodigoExtra2)));
    } else {
        c.push_back(cZeros(4));
        c.push_back(cZeros(4));
    }
    c.push_back(cN("CodigoConservacao", 4, CB_INT(it.CodigoConservacao)));
    c.push_back(cZ("EAN13Fornecedor", 12, CB_TXT(it.EAN13Fornecedor)));
    return c;
}
const Registro mgv5Item {"item MGV5", 150, mgvItem(false)};
const Registro mgv6Item {"item MGV6/MGV7", 150, mgvItem(true)};

// The fields before the trailing blanks take 36 positions, and the 255 blanks bring the record to
// 291. The description is cut to 24 characters here, against 50 in the item record.
const Registro mgvTecla {"tecla MGV", 291, {
                                               cN("Teclado.Codigo_Teclado", 2, CB_INT(it.Teclado.Codigo_Teclado)),
                                               cN("Teclado.Pagina_Teclado", 1, CB_INT(it.Teclado.Pagina_Teclado)),
                                               cN("Teclado.Tecla", 2, CB_INT(it.Teclado.Tecla)),
                                               cN("Codigo", 6, CB_INT(it.Codigo)),
                                               cFixo("0"),
                                               cA("Descricao", 24, CB_TXT(it.Descricao)),
                                               cBrancos(255),
                                           }};
// The keyboard number is written twice: as two digits after "OBS", and inside a text such as
// "TECLADO 3" that is filled with blanks to 100 positions.
const Registro mgvNotaTeclado {"nota do teclado MGV", 105, {
                                                               cFixo("OBS"),
                                                               cN("Teclado.Codigo_Teclado", 2, CB_INT(it.Teclado.Codigo_Teclado)),
                                                               cA("Teclado.Codigo_Teclado", 100, CB_TXT(QStringLiteral("TECLADO ") + QString::number(it.Teclado.Codigo_Teclado))),
                                                           }};
// The key comes from the same call that fills the extra-information code in mgvItem, so the item
// and its recipe can be joined. Changing the call in one place alone would break that link.
const Registro mgvInfo {"informação extra MGV", 946, {
                                                         cN("InformacaoExtra.Codigo", 6, CB_INT(it.ObterCodigoInfoExtra(ctx.modelo))),
                                                         cA("InformacaoExtra.Observacao", 100, CB_TXT(it.InformacaoExtra.Observacao)),
                                                         cA("InformacaoExtra.Receita", 840, CB_TXT(it.InformacaoExtra.Receita)),
                                                     }};
// Keyed by the item's own code instead. It pairs with mgv5v1Item, which writes `Codigo` a second
// time where mgvItem has the extra-information code.
const Registro mgv5v1Info {"informação extra MGV5 versão 1", 946, {
                                                                      cN("Codigo", 6, CB_INT(it.Codigo)),
                                                                      cA("InformacaoExtra.Observacao", 100, CB_TXT(it.InformacaoExtra.Observacao)),
                                                                      cA("InformacaoExtra.Receita", 840, CB_TXT(it.InformacaoExtra.Receita)),
                                                                  }};

std::vector<Campo> mgvNutri(bool rdc429)
{
    // The first 45 positions, the same in both nutritional layouts. One-decimal values in three
    // positions reach 99.9 at most; carbohydrate has four positions and sodium five.
    std::vector<Campo> c {
        cFixo("N"),
        cN("Nutricional.Codigo", 6, CB_INT(it.Nutricional.Codigo)),
        cFixo("0"),
        cN("Nutricional.Qtd", 3, CB_INT(it.Nutricional.Qtd)),
        cCod("Nutricional.UndPorcao", undPorcao, CB_INT(it.Nutricional.UndPorcao)),
        cN("Nutricional.PartInteira", 2, CB_INT(it.Nutricional.PartInteira)),
        cCod("Nutricional.PartDecimal", partDecimal, CB_INT(it.Nutricional.PartDecimal)),
        cCod("Nutricional.MedCaseira", medCaseira, CB_INT(it.Nutricional.MedCaseira)),
        cN("Nutricional.ValorEnergetico", 4, CB_INT(it.Nutricional.ValorEnergetico)),
        cM("Nutricional.Carboidrato", 4, 1, CB_DIN(it.Nutricional.Carboidrato)),
        cM("Nutricional.Proteina", 3, 1, CB_DIN(it.Nutricional.Proteina)),
        cM("Nutricional.GorduraTotal", 3, 1, CB_DIN(it.Nutricional.GorduraTotal)),
        cM("Nutricional.GorduraSaturada", 3, 1, CB_DIN(it.Nutricional.GorduraSaturada)),
        cM("Nutricional.GorduraTrans", 3, 1, CB_DIN(it.Nutricional.GorduraTrans)),
        cM("Nutricional.Fibra", 3, 1, CB_DIN(it.Nutricional.Fibra)),
        cM("Nutricional.Sodio", 5, 1, CB_DIN(it.Nutricional.Sodio)),
    };
    // The shorter layout stops here. The longer one adds 65 positions behind these 45 and leaves
    // the offsets of the first part unchanged.
    if (!rdc429)
        return c;
    // The nutrient amounts in this part, apart from carbohydrate, are doubles and so use CB_REAL.
    // An amount of 99.9 in three positions gives "999", and 100 raises because it needs four
    // digits. The portion flag is a boolean turned into ordinal 0 or 1 for its code table.
    const std::vector<Campo> ext {
        cZeros(4),
        cFixo("|"),
        cCod("Nutricional.QtdeAutomaticaPorcao429", simNao, CB_INT(it.Nutricional.QtdeAutomaticaPorcao429 ? 1 : 0)),
        cN("Nutricional.QtdePorcEmb429", 3, CB_INT(it.Nutricional.QtdePorcEmb429)),
        cN("Nutricional.QtdePorcao429", 3, CB_INT(it.Nutricional.QtdePorcao429)),
        cCod("Nutricional.UndPorcao429", undPorcao429, CB_INT(it.Nutricional.UndPorcao429)),
        cN("Nutricional.PartIntMedidaCaseira429", 2, CB_INT(it.Nutricional.PartIntMedidaCaseira429)),
        cCod("Nutricional.PartDecMedidaCaseira429", partDecimal, CB_INT(it.Nutricional.PartDecMedidaCaseira429)),
        cCod("Nutricional.MedCaseira429", medCaseira429, CB_INT(it.Nutricional.MedCaseira429)),
        cN("Nutricional.ValorEnergetico429", 4, CB_INT(it.Nutricional.ValorEnergetico429)),
        cM("Nutricional.Carboidrato429", 4, 1, CB_DIN(it.Nutricional.Carboidrato429)),
        cM("Nutricional.AcucaresTotais429", 3, 1, CB_REAL(it.Nutricional.AcucaresTotais429)),
        cM("Nutricional.AcucaresAdicionados429", 3, 1, CB_REAL(it.Nutricional.AcucaresAdicionados429)),
        cM("Nutricional.Proteinas429", 3, 1, CB_REAL(it.Nutricional.Proteinas429)),
        cM("Nutricional.GordurasTotais429", 3, 1, CB_REAL(it.Nutricional.GordurasTotais429)),
        cM("Nutricional.GordurasSaturadas429", 3, 1, CB_REAL(it.Nutricional.GordurasSaturadas429)),
        cM("Nutricional.GordurasTrans429", 3, 1, CB_REAL(it.Nutricional.GordurasTrans429)),
        cM("Nutricional.FibraAlimentar429", 3, 1, CB_REAL(it.Nutricional.FibraAlimentar429)),
        cM("Nutricional.Sodio429", 5, 1, CB_REAL(it.Nutricional.Sodio429)),
        cN("Nutricional.AltoAcucar429", 1, CB_INT(it.Nutricional.AltoAcucar429)),
        cN("Nutricional.AltoGordura429", 1, CB_INT(it.Nutricional.AltoGordura429)),
        cN("Nutricional.AltoSodio429", 1, CB_INT(it.Nutricional.AltoSodio429)),
        cM("Nutricional.Lactose429", 5, 1, CB_REAL(it.Nutricional.Lactose429)),
        cM("Nutricional.Galactose429", 5, 1, CB_REAL(it.Nutricional.Galactose429)),
    };
    c.insert(c.end(), ext.begin(), ext.end());
    return c;
}
const Registro mgvNutri5 {"nutricional MGV5/MGV6", 45, mgvNutri(false)};
const Registro mgvNutri7 {"nutricional MGV7", 110, mgvNutri(true)};

const Registro mgvTara {"tara MGV", 30, {
                                            cN("Tara.Codigo", 4, CB_INT(it.Tara.Codigo)),
                                            cM("Tara.Valor", 6, 3, CB_DIN(it.Tara.Valor)),
                                            cA("Tara.Descricao", 20, CB_TXT(it.Tara.Descricao)),
                                        }};
// The MGV text records (supplier, packer, storage, extra fields): a code, an observation and
// lines of 56 characters, read from one attached record of the item.
const char* guardarNome(const QByteArray& nome)
{
    // Adding to the end of a deque leaves the earlier elements in place, so pointers already
    // handed out stay valid. As a local static it is built on the first call, while the layouts
    // below are being initialised. Nothing is removed from it.
    static std::deque<QByteArray> nomes; // the fields keep pointers to these
    nomes.push_back(nome);
    return nomes.back().constData();
}
// The member pointer is a template argument, so each attached record gets a function of its own. A
// field stores just a function pointer and has no room to say which record to read.
template <auto Anexo>
Valor codigoAnexo(It& it, const Ctx&) { return vInt((it.*Anexo).Codigo); }
// Follows two member pointers: the first picks the attached record within the item, the second
// picks the text within that record.
template <auto Anexo, auto Texto>
Valor textoAnexo(It& it, const Ctx&) { return vTxt((it.*Anexo).*Texto); }

// The template arguments decide which members are read and in what order; `anexo` and `linha` just
// build the names shown in errors. Nothing ties the two together, so a wrong name would compile
// and then mislead whoever reads the message.
template <auto Anexo, auto Observacao, auto... Linhas>
Registro textosMgv(const char* nome, int largura, const char* anexo, const char* linha)
{
    const QByteArray p = QByteArray(anexo) + '.';
    std::vector<Campo> c {cN(guardarNome(p + "Codigo"), 4, &codigoAnexo<Anexo>),
                          cA(guardarNome(p + "Observacao"), 100, &textoAnexo<Anexo, Observacao>)};
    // The fold over the comma operator runs from left to right and raises `i` before each use, so
    // the first line is named with 1. Each line adds 56 positions: five lines give 4 + 100 + 280 =
    // 384, and three give 272.
    int i = 0;
    (c.push_back(cA(guardarNome(p + linha + QByteArray::number(++i)), 56, &textoAnexo<Anexo, Linhas>)), ...);
    return {nome, largura, std::move(c)};
}
using Forn = TVORaCargaBalFornecedor;
using Frac = TVORaCargaBalFracionador;
using Ext = TVORaCargaBalExtra1;
const Registro mgvFornecedor = textosMgv<&It::Fornecedor, &Forn::Observacao, &Forn::Descricao1, &Forn::Descricao2,
                                         &Forn::Descricao3, &Forn::Descricao4, &Forn::Descricao5>(
    "fornecedor MGV", 384, "Fornecedor", "Descricao");
const Registro mgvFracionador = textosMgv<&It::Fracionador, &Frac::Observacao, &Frac::Descricao1, &Frac::Descricao2,
                                          &Frac::Descricao3>("fracionador MGV", 272, "Fracionador", "Descricao");
// Reads through the packer's member pointers, so the storage record must be of that type or
// derived from it.
const Registro mgvConservacao = textosMgv<&It::Conservacao, &Frac::Observacao, &Frac::Descricao1, &Frac::Descricao2,
                                          &Frac::Descricao3>("conservação MGV", 272, "Conservacao", "Descricao");
const Registro mgvExtra1 = textosMgv<&It::Extra1, &Ext::Observacao, &Ext::Linha1, &Ext::Linha2, &Ext::Linha3, &Ext::Linha4,
                                     &Ext::Linha5>("campo extra 1 MGV", 384, "Extra1", "Linha");
const Registro mgvExtra2 = textosMgv<&It::Extra2, &Ext::Observacao, &Ext::Linha1, &Ext::Linha2, &Ext::Linha3, &Ext::Linha4,
                                     &Ext::Linha5>("campo extra 2 MGV", 384, "Extra2", "Linha");
const Registro mgvSetor {"setor MGV", 42, {
                                              cN("Setor.Codigo", 2, CB_INT(it.Setor.Codigo)),
                                              cA("Setor.Descricao", 40, CB_TXT(it.Setor.Descricao)),
                                          }};
// The nutritional code has four positions here, against six in the nutritional record it refers
// to, so a code above 9999 raises while the item is being written.
const Registro mgv5v1Item {"item MGV5 versão 1", 113, {
                                                          cN("Setor.Codigo", 2, CB_INT(it.Setor.Codigo)),
                                                          cCod("Tipo", tvToledo, CB_INT(it.Tipo)),
                                                          cN("Codigo", 6, CB_INT(it.Codigo)),
                                                          cM("ValorVenda", 6, 2, CB_DIN(it.ValorVenda)),
                                                          cN("Validade", 3, CB_INT(it.Validade)),
                                                          cA("Descricao", 50, CB_TXT(it.Descricao)),
                                                          cN("Codigo", 6, CB_INT(it.Codigo)),
                                                          cZeros(3),
                                                          cN("Nutricional.Codigo", 4, CB_INT(it.Nutricional.Codigo)),
                                                          cD("ImpValidade", CB_INT(it.ImpValidade)),
                                                          cD("ImpEmbalagem", CB_INT(it.ImpEmbalagem)),
                                                          cN("CodigoFornecedor", 4, CB_INT(it.CodigoFornecedor)),
                                                          cZ("Lote", 12, CB_TXT(it.Lote)),
                                                          cZeros(11),
                                                          cFixo("0"),
                                                          cZeros(2),
                                                      }};

// --- Urano -----------------------------------------------------------------------------------
// The head every Urano record shares after its two control characters.
std::vector<Campo> uranoCabeca(const char* inicio, std::vector<Campo> resto)
{
    // The head takes 42 positions: 2 control characters, 5 for the code, 1 for the type, 20 for
    // the description, 9 for the price, 4 for the validity and the letter D. `resto` starts right
    // after it.
    std::vector<Campo> c {
        cFixo(inicio),
        cN("Codigo", 5, CB_INT(it.Codigo)),
        cCod("Tipo", tvFilizolaUrano, CB_INT(it.Tipo)),
        cA("Descricao", 20, CB_TXT(it.Descricao)),
        {"ValorVenda", 9, Formato::PrecoUrano, CB_DIN(it.ValorVenda), 0, ","},
        cN("Validade", 4, CB_INT(it.Validade)),
        cFixo("D"),
    };
    c.insert(c.end(), resto.begin(), resto.end());
    // The sum covers the bytes already appended, from the first control character on. It must
    // therefore come after `resto` and before the closing character, which stays out of the sum.
    c.push_back(cSoma(0, false));
    c.push_back(cFixo("\x03"));
    return c;
}
const Registro uranoItem {"item Urano", 47, uranoCabeca("\x0a\x02", {})};
const Registro uranoNutri {"variante nutricional Urano", 256, uranoCabeca("\x0b\x02", {cBrancos(209)})};
// The 209 blanks fill the same area as in the nutritional variant, so the recipe starts at offset
// 251. In the layout below there is no such area, and the recipe starts at offset 42.
const Registro uranoReceita {"receita Urano", 871, uranoCabeca("\x0c\x02", {cBrancos(209), cA("InformacaoExtra.Receita", 615, CB_TXT(it.InformacaoExtra.Receita))})};
const Registro uranoReceitaNutri {"receita Urano com nutricional", 662, uranoCabeca("\x0c\x02", {cA("InformacaoExtra.Receita", 615, CB_TXT(it.InformacaoExtra.Receita))})};
// Does not use the shared head: the code has six positions instead of five, the price has a point
// instead of a comma, and the sum skips the two control characters and is written in lower case.
const Registro uranoSItem {"item Urano S", 90, {
                                                   cFixo("\x10\x02"),
                                                   cN("Codigo", 6, CB_INT(it.Codigo)),
                                                   cCod("Tipo", tvFilizolaUrano, CB_INT(it.Tipo)),
                                                   cA("Descricao", 30, CB_TXT(it.Descricao)),
                                                   {"ValorVenda", 9, Formato::PrecoUrano, CB_DIN(it.ValorVenda), 0, "."},
                                                   cN("Validade", 4, CB_INT(it.Validade)),
                                                   cFixo("D0000"),
                                                   cBrancos(28),
                                                   cSoma(2, true),
                                                   cFixo("\x03"),
                                               }};

// --- Urano URF32 -----------------------------------------------------------------------------
const Registro urf32Item {"item Urano URF32", 43, {
                                                      cB("Codigo", 6, CB_INT(it.Codigo)),
                                                      cFixo("*"),
                                                      cCod("Tipo", tvURF32, CB_INT(it.Tipo)),
                                                      cA("Descricao", 20, CB_TXT(it.Descricao)),
                                                      {"ValorVenda", 9, Formato::PrecoURF32, CB_DIN(it.ValorVenda)},
                                                      cB("Validade", 5, CB_INT(it.Validade)),
                                                      cCod("TipoValidade", validadeURF32, CB_INT(it.TipoValidade)),
                                                  }};
// The code is filled with blanks, while the amounts are filled with zeros. Sodium has two decimals
// in five positions, so 999.99 is its limit; the other nutrients have one decimal in six.
const Registro urf32Nutri {"nutricional Urano URF32", 57, {
                                                              cB("Codigo", 5, CB_INT(it.Codigo)),
                                                              cN("Nutricional.Qtd", 6, CB_INT(it.Nutricional.Qtd)),
                                                              cN("Nutricional.ValorEnergetico", 5, CB_INT(it.Nutricional.ValorEnergetico)),
                                                              cM("Nutricional.Carboidrato", 6, 1, CB_DIN(it.Nutricional.Carboidrato)),
                                                              cM("Nutricional.Proteina", 6, 1, CB_DIN(it.Nutricional.Proteina)),
                                                              cM("Nutricional.GorduraTotal", 6, 1, CB_DIN(it.Nutricional.GorduraTotal)),
                                                              cM("Nutricional.GorduraSaturada", 6, 1, CB_DIN(it.Nutricional.GorduraSaturada)),
                                                              cM("Nutricional.GorduraTrans", 6, 1, CB_DIN(it.Nutricional.GorduraTrans)),
                                                              cM("Nutricional.Fibra", 6, 1, CB_DIN(it.Nutricional.Fibra)),
                                                              cM("Nutricional.Sodio", 5, 2, CB_DIN(it.Nutricional.Sodio)),
                                                          }};
// Both columns hold the item's code, because the nutritional and recipe records are keyed by it as
// well. Code 42 gives "    42   42". One layout serves both link files, and its second column
// limits codes to 99999.
const Registro urf32Vinculo {"vínculo Urano URF32", 11, {
                                                            cB("Codigo", 6, CB_INT(it.Codigo)),
                                                            cB("Codigo", 5, CB_INT(it.Codigo)),
                                                        }};
// The code has four positions, so an item with a recipe raises here when its code is above 9999,
// even though the item record has room for six digits.
const Registro urf32Receita {"receita Urano URF32", 259, {
                                                             cN("Codigo", 4, CB_INT(it.Codigo)),
                                                             cBrancos(1),
                                                             cA("InformacaoExtra.Receita", 254, CB_TXT(it.InformacaoExtra.Receita)),
                                                         }};

// --- Ramuza ----------------------------------------------------------------------------------
std::vector<Campo> ramuza()
{
    // This part ends with the first nutritional group, "01", written out by hand because energy is
    // a whole number. The loop below adds the groups whose values have decimals.
    std::vector<Campo> c {
        cN("posição na lista", 4, CB_INT(ctx.posicao)),
        cFixo("A"),
        cFixo("0"),
        cN("Codigo", 6, CB_INT(it.Codigo)),
        cM("ValorVenda", 6, 2, CB_DIN(it.ValorVenda)),
        cCod("Tipo", tvRamuza, CB_INT(it.Tipo)),
        cN("Validade", 3, CB_INT(it.Validade)),
        cZeros(13),
        cM("Tara.Valor", 5, 4, CB_DIN(it.Tara.Valor)),
        cN("ModeloEtiqueta", 2, CB_INT(it.ModeloEtiqueta)),
        cFixo("01"),
        cN("Nutricional.Qtd", 5, CB_INT(it.Nutricional.Qtd)),
        cN("Nutricional.ValorEnergetico", 3, CB_INT(it.Nutricional.ValorEnergetico)),
    };
    // A local type is enough: the fields copy pointers to literals and to functions, and those
    // outlive the array.
    struct Grupo {
        const char* codigo;
        const char* nome;
        Fonte fonte;
    };
    const Grupo grupos[] = {
        {"02", "Nutricional.Carboidrato", CB_DIN(it.Nutricional.Carboidrato)},
        {"03", "Nutricional.Proteina", CB_DIN(it.Nutricional.Proteina)},
        {"04", "Nutricional.GorduraTotal", CB_DIN(it.Nutricional.GorduraTotal)},
        {"05", "Nutricional.GorduraSaturada", CB_DIN(it.Nutricional.GorduraSaturada)},
        {"06", "Nutricional.GorduraTrans", CB_DIN(it.Nutricional.GorduraTrans)},
        {"07", "Nutricional.Fibra", CB_DIN(it.Nutricional.Fibra)},
        {"08", "Nutricional.Sodio", CB_DIN(it.Nutricional.Sodio)},
    };
    // Each pass adds ten positions: the group's code, the portion quantity again, and the amount
    // with two implied decimals. An amount of 2.5 gives "250", and 9.99 is the largest that fits.
    for (const Grupo& g : grupos) {
        c.push_back(cFixo(g.codigo));
        c.push_back(cN("Nutricional.Qtd", 5, CB_INT(it.Nutricional.Qtd)));
        c.push_back(cM(g.nome, 3, 2, g.fonte));
    }
    // Forty zeros follow the seven groups. With the closing part the record adds up to 52 + 70 +
    // 40 + 30 = 192.
    for (int i = 0; i < 4; ++i)
        c.push_back(cZeros(10));
    c.push_back(cFixo("##"));
    c.push_back(cA("Descricao", 24, CB_TXT(it.Descricao)));
    c.push_back(cFixo("##"));
    c.push_back(cFixo("##"));
    return c;
}
const Registro ramuzaItem {"item Ramuza", 192, ramuza()};

// --- conditions ------------------------------------------------------------------------------
bool receitaLonga(const It& it) { return it.InformacaoExtra.Receita.size() > 2; }
bool comTecla(const It& it) { return it.Teclado.Tecla > 0; }
// Tests the code rather than the quantity, because the MGV nutritional record is keyed by it. The
// Urano conditions below use the quantity instead.
bool comNutriCodigo(const It& it) { return it.Nutricional.Codigo > 0; }
bool comNutriQtd(const It& it) { return it.Nutricional.Qtd > 0; }
// This and the next condition split the items with a recipe at a quantity of 1, so at most one
// holds for an item and it gets one recipe record. A recipe of one or two characters counts here,
// while receitaLonga rejects it.
bool comReceitaSemNutri(const It& it) { return !it.InformacaoExtra.Receita.isEmpty() && it.Nutricional.Qtd < 1; }
bool comReceitaComNutri(const It& it) { return !it.InformacaoExtra.Receita.isEmpty() && it.Nutricional.Qtd > 0; }

using A = Arquivo;

// The steps keep the addresses of the three layouts, so they must be the long-lived objects
// defined above; a temporary would leave dangling pointers. The flags switch on the steps in which
// the MGV models differ.
std::vector<Etapa> mgv(const Registro& item, const Registro& nutri, bool teclado, bool notas, bool extras,
                       const Registro& info)
{
    std::vector<Etapa> e {{&item, A::Itens}};
    // The note and the keys share one file and one condition. The note is listed first, so keep
    // this order when adding keyboard steps.
    if (notas)
        e.push_back({&mgvNotaTeclado, A::Teclado, comTecla, true, true});
    if (teclado)
        e.push_back({&mgvTecla, A::Teclado, comTecla});
    e.push_back({&info, A::Receitas, receitaLonga, true});
    e.push_back({&nutri, A::Nutricional, comNutriCodigo, true});
    // From here on the conditions test the code that the record itself writes first, so an item
    // whose attached record has code 0 fails them.
    e.push_back({&mgvTara, A::Taras, [](const It& it) { return it.Tara.Codigo > 0; }, true});
    e.push_back({&mgvFornecedor, A::Fornecedores, [](const It& it) { return it.Fornecedor.Codigo > 0; }, true});
    e.push_back({&mgvFracionador, A::Fracionadores, [](const It& it) { return it.Fracionador.Codigo > 0; }, true});
    e.push_back({&mgvConservacao, A::Conservacao, [](const It& it) { return it.Conservacao.Codigo > 0; }, true});
    // Goes together with mgvItem(true), which writes the codes of these two records. With the flag
    // off, the item layout has zeros in those positions and nothing would refer to them.
    if (extras) {
        e.push_back({&mgvExtra1, A::Extra1, [](const It& it) { return it.Extra1.Codigo > 0; }, true});
        e.push_back({&mgvExtra2, A::Extra2, [](const It& it) { return it.Extra2.Codigo > 0; }, true});
    }
    e.push_back({&mgvSetor, A::Setores, [](const It& it) { return it.Setor.Codigo > 0; }, true});
    return e;
}

// Indexed by Arquivo, so the order must follow that enumeration. A null entry means the model has
// no file of that kind, and a step must not send records there.
constexpr std::array<const char*, QtdArquivos> nomesMgv {
    "ITENSMGV.TXT", "DEPTO.TXT", "TXINFO.TXT", "INFNUTRI.TXT", nullptr, nullptr, "TARA.TXT", "TXFORN.TXT",
    "FRACIONA.TXT", "CAMPEXT1.TXT", "CAMPEXT2.TXT", "CONSERVA.TXT", "TXTECLAS.TXT"};
constexpr std::array<const char*, QtdArquivos> nomesUrano {
    "PRODUTOS.TXT", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr};

// Built once, on the first call. The steps point to the layouts above, which are initialised at
// program start, so code that runs during another file's static initialisation should not rely on
// them.
const std::array<Familia, QtdModelosCargaBal>& familias()
{
    // Urano records all go to the one products file.
    static const std::vector<Etapa> urano {
        {&uranoNutri, A::Itens, comNutriQtd},
        {&uranoReceita, A::Itens, comReceitaSemNutri},
        {&uranoReceitaNutri, A::Itens, comReceitaComNutri},
    };
    // Takes the list by value, so each Urano model gets its own copy with its item record in front
    // and the shared list stays as it was for the next call.
    auto comItem = [](const Registro& item, std::vector<Etapa> resto) {
        resto.insert(resto.begin(), Etapa {&item, A::Itens});
        return resto;
    };
    // The position in this array is the model's number, since familia indexes it directly. The
    // entries must stay in the order of the model enumeration, as the notes beside them show;
    // swapping two would give one scale the other's files.
    static const std::array<Familia, QtdModelosCargaBal> f {{
        // modFilizola
        {{{&filizolaItem, A::Itens},
          {&filizolaSetor, A::Setores, [](const It& it) { return !it.Setor.Descricao.isEmpty() || it.Teclado.Tecla > 0; }},
          {&filizolaNutri, A::Nutricional, [](const It& it) { return !it.Nutricional.Descricao.isEmpty(); }},
          {&filizolaReceita, A::Receitas, receitaLonga, true}},
         {"CADTXT.TXT", "SETORTXT.TXT", "REC_ASS.TXT", "NUTRI.TXT", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
          nullptr, nullptr, nullptr}},
        // modToledo (its tare file name exists, but no tare lines are written)
        {{{&toledoItem, A::Itens}},
         {"TXITENS.TXT", nullptr, nullptr, nullptr, nullptr, nullptr, "TARA.TXT", nullptr, nullptr, nullptr, nullptr,
          nullptr, nullptr}},
        // modUrano, modUranoS
        {comItem(uranoItem, urano), nomesUrano},
        {comItem(uranoSItem, urano), nomesUrano},
        // modToledoMGV5, MGV6, MGV7
        {mgv(mgv5Item, mgvNutri5, true, false, false, mgvInfo), nomesMgv},
        {mgv(mgv6Item, mgvNutri5, true, true, true, mgvInfo), nomesMgv},
        {mgv(mgv6Item, mgvNutri7, true, true, true, mgvInfo), nomesMgv},
        // modUranoURF32
        {{{&urf32Item, A::Itens},
          {&urf32Nutri, A::Nutricional},
          {&urf32Vinculo, A::ProdutosNutricional, comNutriQtd},
          {&urf32Receita, A::Receitas, receitaLonga, true},
          {&urf32Vinculo, A::ProdutosReceitas, receitaLonga, false, false, true}},
         {"PRODUTOS.TXT", nullptr, "RECEITAS.TXT", "INFORMACOESNUTRICIONAIS.TXT", "PRODUTOSINFORMACOESNUTRICIONAIS.TXT",
          "PRODUTOSRECEITAS.TXT", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}},
        // modRamuza
        {{{&ramuzaItem, A::Itens}},
         {"RAMUZA_ORIGINAL.TXT", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
          nullptr, nullptr}},
        // modToledoMGV5Ver1: MGV5's steps without the keyboard, its own item and recipe code, MGV5's names
        {mgv(mgv5v1Item, mgvNutri5, false, false, false, mgv5v1Info), nomesMgv},
    }};
    return f;
}

[[noreturn]] void recusar(const It& item, const Campo& campo, const QString& motivo)
{
    // The three texts go in with a single arg call, so a percent sign followed by a digit in the
    // description or the reason is not taken for a placeholder.
    throw EVORaCargaBal(QStringLiteral("Produto %1 (%2), campo %3: %4")
                            .arg(item.Codigo)
                            .arg(item.Descricao.trimmed(), QString::fromUtf8(campo.nome), motivo));
}

// An unsigned number as digits filled to the field's width; wider or negative raises.
void numero(QByteArray& linha, qint64 v, const It& item, const Campo& campo, char enchimento)
{
    // Must come before the digit loop: the remainder of a negative number is negative and would
    // give characters below '0'.
    if (v < 0)
        recusar(item, campo, QStringLiteral("o valor %1 é negativo").arg(v));
    // The digits come out with the lowest first, so the buffer is filled from its end. The largest
    // qint64 has 19 digits, which fits. The do-while makes zero yield one digit.
    char d[24];
    int n = 0;
    do {
        d[sizeof(d) - 1 - n++] = char('0' + v % 10);
        v /= 10;
    } while (v > 0);
    // By now the loop has divided `v` down to zero, so the message takes the number from the
    // digits in the buffer.
    if (n > campo.largura)
        recusar(item, campo, QStringLiteral("o valor %1 não cabe em %2 posições").arg(QLatin1String(d + sizeof(d) - n, n)).arg(campo.largura));
    linha.append(campo.largura - n, enchimento);
    linha.append(d + sizeof(d) - n, n);
}

// A text in Windows-1252, cut or filled with `enchimento` to the field's width (on the right, or
// on the left when `aDireita`), its control characters as blanks (they would split or end a
// record). Plain ASCII, nearly every text, is copied without converting.
void textoNoCampo(QByteArray& linha, const QString& t, int largura, char enchimento, bool aDireita)
{
    const char16_t* u = reinterpret_cast<const char16_t*>(t.constData());
    const qsizetype n = t.size();
    bool ascii = true;
    for (qsizetype i = 0; i < n && ascii; ++i)
        ascii = u[i] < 0x80;
    QByteArray convertido;
    if (!ascii)
        convertido = paraAnsi(t);
    // The limit applies to the converted bytes, not to the QString's characters. The cut keeps the
    // start of the text even when it is aligned right, so a thirteen-character text in a
    // twelve-position Z field loses its last character.
    const qsizetype tamanho = std::min<qsizetype>(largura, ascii ? n : convertido.size());
    if (aDireita)
        linha.append(largura - tamanho, enchimento);
    const qsizetype de = linha.size();
    linha.resize(de + tamanho);
    // Taken after the resize, which may move the buffer; a pointer taken earlier could be stale.
    char* destino = linha.data() + de;
    for (qsizetype i = 0; i < tamanho; ++i) {
        const auto c = ascii ? static_cast<unsigned char>(u[i]) : static_cast<unsigned char>(convertido.at(i));
        // Just the byte values below 0x20 and 0x7f are replaced, one for one, so the width does
        // not change and accented letters, which lie above 0x7f, are kept.
        destino[i] = c < 0x20 || c == 0x7f ? ' ' : char(c);
    }
    if (!aDireita)
        linha.append(largura - tamanho, enchimento);
}

Currency comoDinheiro(const Valor& v)
{
    // The values kept as doubles are first taken as money (four decimals).
    return v.tipo == Valor::Real ? Currency::fromDouble(v.real) : v.dinheiro;
}

qint64 potencia10(int d)
{
    qint64 p = 1;
    while (d-- > 0)
        p *= 10;
    return p;
}

// The integer and cent digits of a price rounded to two decimals; negative raises.
std::pair<qint64, int> precoEmCentavos(const Valor& v, const It& item, const Campo& campo)
{
    // Prices are rounded here, while an M field truncates: 12.349 becomes 12.35 in this path and
    // 1234 in an M field with two decimals. The sign is tested after the rounding.
    const Currency r = SimpleRoundTo(comoDinheiro(v), -2);
    if (r.isNegative())
        recusar(item, campo, QStringLiteral("o valor %1 é negativo").arg(r.toDouble(), 0, 'f', 2));
    // The raw value counts ten-thousandths, so dividing by 100 gives cents: 12.35 is 123500 raw,
    // then 1235 cents, returned as 12 and 35.
    const qint64 centavos = r.raw() / 100;
    return {centavos / 100, int(centavos % 100)};
}

} // namespace

// A model outside the table makes `at` throw std::out_of_range instead of reading past the end.
const Familia& familia(TVORaCargaBalModelo m) { return familias().at(size_t(m)); }

// Returns null when the model has no file of that kind, so test the result before building a path
// from it.
const char* nomeArquivo(TVORaCargaBalModelo m, Arquivo a) { return familia(m).nomes.at(size_t(a)); }

// Appends to `linha` without clearing it and adds no line break, so the caller handles both. If a
// field raises, the fields before it are already in the buffer, and the caller must drop that
// partial record.
void montar(const Registro& registro, It& item, const Contexto& ctx, QByteArray& linha)
{
    // Marks where this record begins, so the checksum offset is counted from here even when the
    // buffer already holds other records.
    const qsizetype inicio = linha.size();
    for (const Campo& campo : registro.campos) {
        const Valor v = campo.fonte ? campo.fonte(item, ctx) : Valor {};
        switch (campo.formato) {
        case Formato::A:
            textoNoCampo(linha, v.texto, campo.largura, ' ', false);
            break;
        case Formato::Z:
            textoNoCampo(linha, v.texto, campo.largura, '0', true);
            break;
        case Formato::N:
        // A flag is a number one position wide, so it shares the number's path and its errors.
        case Formato::D:
            numero(linha, v.inteiro, item, campo, '0');
            break;
        case Formato::B:
            numero(linha, v.inteiro, item, campo, ' ');
            break;
        case Formato::M: {
            // Multiplying before dividing keeps the decimals: a tare of 0.125 with three decimals
            // is 1250 * 1000 / 10000 = 125, which gives "0125" in four positions.
            const Currency c = comoDinheiro(v);
            // Truncated toward zero: 12.349 at two decimals is 1234.
            numero(linha, c.raw() * potencia10(campo.decimais) / Currency::Escala, item, campo, '0');
            break;
        }
        case Formato::Codigo: {
            const qint64 ordinal = v.inteiro;
            // An ordinal outside the table yields an empty code, and so does an empty entry within
            // it, so the one test below refuses both with the same message.
            const QByteArray c = ordinal >= 0 && ordinal < campo.tabela->codigos.size() ? campo.tabela->codigos.at(ordinal)
                                                                                        : QByteArray();
            if (c.isEmpty())
                throw EVORaCargaBal(QStringLiteral("Produto %1 (%2): a balança %3 não tem código para %4 %5.")
                                        .arg(item.Codigo)
                                        .arg(item.Descricao.trimmed(), NomeModeloCargaBal(ctx.modelo),
                                             QString::fromUtf8(campo.tabela->descricao))
                                        .arg(ordinal));
            // The field is as wide as the table's longest code, so a shorter one is filled with
            // blanks to hold the offsets of the fields behind it.
            linha.append(c.leftJustified(campo.largura, ' '));
            break;
        }
        case Formato::Fixo:
            // The length is passed explicitly and equals what remains of the text, both for cFixo
            // and for the tail of zeros that cZeros points to.
            if (campo.fixo)
                linha.append(campo.fixo, campo.largura);
            else
                linha.append(campo.largura, ' ');
            break;
        case Formato::PrecoUrano: {
            // Six digits, a separator and two digits make up the nine positions: 12.5 gives
            // "000012,50", or "000012.50" in the Urano S item. That is why the whole part is
            // limited to 999999.
            const auto [inteiro, centavos] = precoEmCentavos(v, item, campo);
            if (inteiro > 999999)
                recusar(item, campo, QStringLiteral("o preço %1 não cabe em %2 posições").arg(comoDinheiro(v).toDouble(), 0, 'f', 2).arg(campo.largura));
            linha.append(QByteArray::number(inteiro).rightJustified(6, '0'));
            linha.append(campo.fixo[0]);
            linha.append(QByteArray::number(centavos).rightJustified(2, '0'));
            break;
        }
        case Formato::PrecoURF32: {
            const auto [inteiro, centavos] = precoEmCentavos(v, item, campo);
            QByteArray d = QByteArray::number(inteiro);
            // Walks from the right in steps of three and stops before position 0, so "123" gets no
            // leading comma and "1234" becomes "1,234".
            for (qsizetype i = d.size() - 3; i > 0; i -= 3)
                d.insert(i, ',');
            // Cents follow a comma too: 1234.5 gives "1,234,50", then one blank on the left to
            // fill nine positions. The separators count towards the width, so 99999.99 is the
            // largest price that fits.
            d += ',' + QByteArray::number(centavos).rightJustified(2, '0');
            if (d.size() > campo.largura)
                recusar(item, campo, QStringLiteral("o preço %1 não cabe em %2 posições").arg(comoDinheiro(v).toDouble(), 0, 'f', 2).arg(campo.largura));
            linha.append(d.rightJustified(campo.largura, ' '));
            break;
        }
        case Formato::Soma: {
            quint64 soma = 0;
            // Adds the bytes from the chosen offset up to the end of the buffer, so just the
            // fields placed before this one count. In the Urano S item the offset is 2, which
            // leaves out the opening control characters.
            for (qsizetype i = inicio + campo.decimais; i < linha.size(); ++i)
                soma += static_cast<unsigned char>(linha.at(i));
            // The total is written in hexadecimal with zeros in front: 753 gives "02f1", or "02F1"
            // in upper case.
            QByteArray h = QByteArray::number(soma, 16).rightJustified(4, '0');
            linha.append(campo.fixo[0] == 'x' ? h : h.toUpper());
            break;
        }
        }
    }
}

} // namespace quorel::cargabal
