#pragma once
// The INI file of a fiscal settings tree with every setting away from its default, as the tree
// writes it (sections in the order they are first written, keys in the order of the rows, a blank
// line after each section), and the comparison of a file written back with it. The families' tests
// add their own keys where the tree writes them: the general ones after ValidarDigest, the file
// ones after Download.SepararPorNome.
#include "fiscal/core/configuracao.h"

#include <QPair>
#include <QString>
#include <QStringList>

namespace quorel::teste {

// Passwords are written "{senha}text" and ciphered here with the tree's key.
inline QStringList iniCompleto(const TConfiguracoes& c, const QStringList& geral = {}, const QStringList& arquivos = {})
{
    const QString s = c.SessaoIni;
    QStringList l {"[DFe]",
                   "SSLCryptLib=1",
                   "SSLHttpLib=3",
                   "SSLXmlSignLib=4",
                   "UF=MG",
                   "TimeZone.Modo=2",
                   "TimeZone.Str=-04:00",
                   "URLPFX=https://certificados.exemplo/loja",
                   "ArquivoPFX=/certificados/loja.pfx",
                   "DadosPFX=AAFwZng=",
                   "Senha={senha}senhaCertificado",
                   "NumeroSerie=3A4B5C",
                   "VerificarValidade=0",
                   "",
                   "[" + s + "]",
                   "FormaEmissao=1",
                   "SalvarGer=0",
                   "ExibirErroSchema=0",
                   "FormatoAlerta=%TAG%: %MSG%",
                   "RetirarAcentos=0",
                   "RetirarEspacos=0",
                   "IdentarXML=1",
                   "ValidarDigest=0"};
    l << geral;
    l << QStringList {"Ambiente=0",
                      "SalvarWS=1",
                      "Timeout=9000",
                      "TimeoutPorThread=1",
                      "Visualizar=1",
                      "AjustaAguardaConsultaRet=1",
                      "AguardarConsultaRet=3000",
                      "IntervaloTentativas=2500",
                      "Tentativas=8",
                      "SSLType=6",
                      "QuebradeLinha=;",
                      "PathSalvar=/dados/fiscal/",
                      "PathSchemas=/dados/esquemas/",
                      "IniServicos=/dados/servicos.ini",
                      "SalvarArq=0",
                      "AdicionarLiteral=1",
                      "SepararPorCNPJ=1",
                      "SepararPorIE=1",
                      "SepararPorModelo=1",
                      "SepararPorAno=1",
                      "SepararPorMes=1",
                      "SepararPorDia=1",
                      "Download.PathDownload=/dados/baixados",
                      "Download.SepararPorNome=1"};
    l << arquivos;
    l << QStringList {"IdCSRT=3", "CSRT=TOKEN-CSRT", "", "[Proxy]", "Servidor=proxy.loja", "Porta=3128", "Usuario=caixa",
                      "Senha={senha}senhaProxy", ""};
    for (QString& linha : l)
        if (const qsizetype i = linha.indexOf(QLatin1String("{senha}")); i >= 0)
            linha = linha.left(i) + c.CifrarSenhaIni(linha.mid(i + 7).toUtf8());
    return l;
}

// The "section/key" of each line of 'escrito' that differs from 'esperado' (a password compared by
// what it deciphers to, as each writing draws a new salt), and of each line one has and the other not.
inline QStringList diferencasIni(const QStringList& esperado, const QStringList& escrito, const TConfiguracoes& c)
{
    QStringList r;
    QString secao;
    for (qsizetype i = 0; i < qMax(esperado.size(), escrito.size()); ++i) {
        const QString a = esperado.value(i, QStringLiteral("<nada>")), b = escrito.value(i, QStringLiteral("<nada>"));
        if (a.startsWith(u'['))
            secao = a.mid(1, a.size() - 2);
        if (a == b)
            continue;
        const QString chave = a.section(u'=', 0, 0);
        const bool senhas = chave == b.section(u'=', 0, 0) && a.section(u'=', 1).startsWith(QLatin1String("QC1:"))
            && c.DecifrarSenhaIni(a.section(u'=', 1)) == c.DecifrarSenhaIni(b.section(u'=', 1));
        if (!senhas)
            r << secao + u'/' + chave;
    }
    return r;
}

// A tree made by 'nova' (a callable giving a std::unique_ptr to a tree) reads iniCompleto and
// writes it back, and a new tree given it by Assign writes too: the "section/key" of the lines
// unlike the file, first of the one, then of the copy.
template <class Nova>
QPair<QStringList, QStringList> idaEVoltaECopia(Nova nova, const QStringList& geral = {}, const QStringList& arquivos = {})
{
    const auto lida = nova();
    const QStringList arquivo = iniCompleto(*lida, geral, arquivos);
    TMemIniFile ini;
    ini.SetStrings(arquivo);
    lida->LerIni(ini);
    TMemIniFile escrito;
    lida->GravarIni(escrito);
    const auto copia = nova();
    copia->Assign(*lida);
    TMemIniFile copiado;
    copia->GravarIni(copiado);
    return {diferencasIni(arquivo, escrito.GetStrings(), *lida), diferencasIni(arquivo, copiado.GetStrings(), *lida)};
}

} // namespace quorel::teste
