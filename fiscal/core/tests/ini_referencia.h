#pragma once
// The INI files the settings trees wrote while every setting was still read, written and copied by
// a hand-written line of its own, kept as reference files in fiscal/core/tests/ini_referencia/
// ("<tree>-<case>.ini", the bytes UpdateFile wrote), and the comparison of what a tree writes today
// with them. Four cases a tree:
//   padrao     a new tree, nothing set;
//   completo   the tree after reading iniCompleto (every setting away from its default);
//   copia      a new tree given that one by Assign;
//   irregular  a new tree after reading iniIrregular (a file edited by hand: names in another
//              case, values that do not parse, values the setters mend, keys missing).
// Passwords are ciphered under a fixed key and compared by what they decipher to (every writing
// draws a new salt); every other line is compared as it stands.
#include "fiscal/core/tests/ini_completo.h"
#include "testsupport/fontes.h"

#include <QFile>
#include <QList>
#include <QPair>

#include <memory>

namespace quorel::teste {

inline const QByteArray kChaveReferencia = QByteArrayLiteral("chave-das-referencias");

// A file edited by hand; 'proprias' are the family's own keys, added to its section.
inline QStringList iniIrregular(const QString& secao, const QStringList& proprias = {})
{
    QStringList l {"; editado à mão",
                   "[dfe]",
                   "sslcryptlib=1",
                   "SSLHttpLib=abc",
                   "UF=XX",
                   "TimeZone.Modo=",
                   "ArquivoPFX= /certificados/loja.pfx ",
                   "DadosPFX=%%%",
                   "Senha=senha-em-claro",
                   "NumeroSerie= 3a 4b 5c ",
                   "VerificarValidade=sim",
                   "",
                   "[PROXY]",
                   "servidor=proxy.loja",
                   "Porta= 3128 ",
                   "Senha=QC1:AAAA",
                   "",
                   "[" + secao.toLower() + "]",
                   "FormaEmissao= 5 ",
                   "SalvarGer=2",
                   "ExibirErroSchema=0x1",
                   "FormatoAlerta=sem marcas",
                   "Ambiente=",
                   "Timeout=-5",
                   "Tentativas=0",
                   "IntervaloTentativas=10",
                   "AguardarConsultaRet=-1",
                   "SSLType=tls",
                   "QuebradeLinha=",
                   "PathSalvar=/sem/barra",
                   "SepararPorMes=0",
                   "SepararPorDia=1",
                   "Download.SepararPorNome=1",
                   "IdCSRT=12x",
                   "CSRT= TOKEN "};
    l << proprias;
    return l;
}

// The lines a tree writes to a new INI file.
inline QStringList gravado(const TConfiguracoes& c)
{
    TMemIniFile ini;
    c.GravarIni(ini);
    return ini.GetStrings();
}

// What a tree made by 'nova' (a callable giving std::unique_ptr of a tree) writes in each case
// above, by case.
template <class Nova>
QList<QPair<QString, QStringList>> escritosDosCasos(Nova nova, const QStringList& geral, const QStringList& arquivos,
                                                    const QStringList& irregulares)
{
    const auto preparar = [&] {
        auto c = nova();
        c->ChaveCryptINI = kChaveReferencia;
        return c;
    };
    QList<QPair<QString, QStringList>> r;
    r.append({QStringLiteral("padrao"), gravado(*preparar())});
    auto lida = preparar();
    TMemIniFile completo;
    completo.SetStrings(iniCompleto(*lida, geral, arquivos));
    lida->LerIni(completo);
    r.append({QStringLiteral("completo"), gravado(*lida)});
    auto copia = preparar();
    copia->Assign(*lida);
    r.append({QStringLiteral("copia"), gravado(*copia)});
    auto irregular = preparar();
    TMemIniFile editado;
    editado.SetStrings(iniIrregular(irregular->SessaoIni, irregulares));
    irregular->LerIni(editado);
    r.append({QStringLiteral("irregular"), gravado(*irregular)});
    return r;
}

inline QString arquivoReferencia(const QString& arvore, const QString& caso)
{
    return caminhoFonte(QStringLiteral("/fiscal/core/tests/ini_referencia/%1-%2.ini").arg(arvore, caso));
}

// "case: section/key" of every line the tree 'arvore' writes today unlike its reference file
// ("case: <arquivo>" where the file is missing).
template <class Nova>
QStringList diferencasDaReferencia(const QString& arvore, Nova nova, const QStringList& geral = {},
                                   const QStringList& arquivos = {}, const QStringList& irregulares = {})
{
    auto chave = nova();
    chave->ChaveCryptINI = kChaveReferencia;
    QStringList r;
    for (const auto& [caso, escrito] : escritosDosCasos(nova, geral, arquivos, irregulares)) {
        QFile f(arquivoReferencia(arvore, caso));
        if (!f.open(QIODevice::ReadOnly)) {
            r << caso + QStringLiteral(": <arquivo>");
            continue;
        }
        const QStringList referencia = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
        for (const QString& d : diferencasIni(referencia, escrito, *chave))
            r << caso + QStringLiteral(": ") + d;
    }
    return r;
}

} // namespace quorel::teste
