#pragma once
// What the sale CF-e and the cancellation CF-e share: the writer's own options, the text and file
// handling of their XML, the observation groups and the signature choice.
#include "base/currency.h"
#include "fiscal/core/signing/assinatura.h"
#include "fiscal/core/xml/gerador.h"
#include "fiscal/core/xml/leitor.h"
#include "fiscal/core/tables/tabelas.h"

#include <QByteArray>
#include <QString>

namespace quorel::cfe {

struct TobsFiscoCollectionItem;

// The writer's own options (apart from the generic writer's options of the same name); the CF-e
// writers read AjustarTagNro, GerarTagAssinatura and ValidarListaServicos.
struct TGeradorOpcoes {
    bool AjustarTagNro = true;
    bool GerarTagIPIparaNaoTributado = true;
    bool GerarTXTSimultaneamente = false;
    bool NormatizarMunicipios = false;
    TpcnTagAssinatura GerarTagAssinatura = TpcnTagAssinatura::taSomenteSeAssinada;
    QString PathArquivoMunicipios;
    bool ValidarInscricoes = false;
    bool ValidarListaServicos = false;
};

namespace detalhe {

inline const QString kDeclaracaoUtf8 = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

// Whether the first 50 characters declare the encoding "utf-8" (without regard to case).
bool declaraUtf8(const QByteArray& texto);
// The writer's text as UTF-8 with the declaration in front (unless it already declares UTF-8).
QByteArray comDeclaracaoUtf8(const QString& xml);
// A text decoded as the model's setter reads it: UTF-8 without its declaration when declared so,
// otherwise the single-byte code page as it stands.
QString textoParaLeitura(const QByteArray& valor, bool removerDeclaracaoUtf8);

QString digitos(const QString& s);
// A layout version as written in attributes: two decimals, ".".
QString versaoTexto(const Currency& v);

// Observation groups ("obsFisco xCampo=..." holding xTexto): the count alert under idGrupo, the
// xCampo alerts under idCampo, xTexto under idTexto. Every item is written.
template <typename Lista>
void escreverObsFisco(TGerador& g, const Lista& lista, const QString& idGrupo, const QString& idCampo,
                      const QString& idTexto);

// Appends the Signature element after the document when the option asks for it; the reference
// is the digits of the key.
void escreverAssinatura(TGerador& g, TSignature& assinatura, TpcnTagAssinatura quando, const QString& chave);
// The four signature values from anywhere in the text (each empty when absent).
void lerAssinatura(TLeitor& leitor, TSignature& assinatura);

// Whole-file reading and writing; failures throw quorel::Erro with the file name.
QByteArray lerArquivo(const QString& caminho);
void gravarArquivo(const QString& caminho, const QByteArray& bytes);

// Restores the generic writer's RetirarEspacos on leaving the scope (also on an exception).
class EspacosPreservados {
public:
    explicit EspacosPreservados(TGerador& g)
        : m_g(g)
        , m_antes(g.Opcoes.RetirarEspacos)
    {
        g.Opcoes.RetirarEspacos = false;
    }
    ~EspacosPreservados() { m_g.Opcoes.RetirarEspacos = m_antes; }
    EspacosPreservados(const EspacosPreservados&) = delete;
    EspacosPreservados& operator=(const EspacosPreservados&) = delete;

private:
    TGerador& m_g;
    bool m_antes;
};

template <typename Lista>
void escreverObsFisco(TGerador& g, const Lista& lista, const QString& idGrupo, const QString& idCampo,
                      const QString& idTexto)
{
    if (lista.Count() > 10)
        g.wAlerta(idGrupo, u"obsFisco", u"Observação do Fisco",
                  u"Número de ocorrências maior que o máximo permitido - Máximo 10");
    for (qsizetype i = 0; i < lista.Count(); ++i) {
        const auto& obs = lista.Items(i);
        const QString campo = obs.xCampo.trimmed();
        if (campo.size() > 20)
            g.wAlerta(idCampo, u"xCampo", u"Identificação do campo", u"Tamanho maior que o máximo permitido");
        else if (campo.isEmpty())
            g.wAlerta(idCampo, u"xCampo", u"Identificação do campo", u"Nenhum valor informado");
        g.wGrupo(QString(QStringLiteral("obsFisco xCampo=\"") + campo + u'"'), idGrupo);
        g.wCampo(tcStr, idTexto, u"xTexto", 1, 60, 1, obs.xTexto, u"Conteúdo do campo");
        g.wGrupo(u"/obsFisco");
    }
}

} // namespace detalhe
} // namespace quorel::cfe
