#include "devices/scales/cargabal.h"

#include "base/textcodec.h"
#include "devices/scales/cargabal_layouts.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QMultiHash>

#include <cstring>

#include <string>

namespace quorel {

void TVORaCargaBalNutricional::Limpar()
{
    Codigo = 0;
    Qtd = 0;
    PartInteira = 0;
    UndPorcao = TVORaCargaBalNutriUndPorcao::tpGramas;
    PartDecimal = TVORaCargaBalNutriPartdecimal::tpPara0;
    MedCaseira = TVORaCargaBalNutriMedCaseira::tpColherSopa;
    ValorEnergetico = 0;
    Carboidrato = Proteina = GorduraTotal = GorduraSaturada = GorduraTrans = Fibra = Sodio = Currency();
}

qint32 TVORaCargaBalItem::ObterCodigoInfoExtra(TVORaCargaBalModelo Modelo)
{
    using M = TVORaCargaBalModelo;
    switch (Modelo) {
    case M::modFilizola:
    case M::modToledo:
    case M::modToledoMGV5:
    case M::modToledoMGV6:
    case M::modToledoMGV7:
        if (InformacaoExtra.Receita.size() < 3)
            InformacaoExtra.Codigo = 0;
        else if (InformacaoExtra.Codigo == 0)
            InformacaoExtra.Codigo = Codigo;
        break;
    default:
        break;
    }
    return InformacaoExtra.Codigo;
}

TVORaCargaBalItem& TVORaCargaBalItens::New()
{
    m_itens.push_back(std::make_unique<TVORaCargaBalItem>());
    return *m_itens.back();
}

QString CalcularSoma(const QString& texto, bool minusculas)
{
    quint64 soma = 0;
    for (const char c : paraAnsi(texto))
        soma += static_cast<unsigned char>(c);
    const QString h = QString::number(soma, 16).rightJustified(4, u'0');
    return minusculas ? h : h.toUpper();
}

QString NomeModeloCargaBal(TVORaCargaBalModelo m)
{
    static const char* const nomes[QtdModelosCargaBal] = {
        "Filizola",
        "Toledo",
        "Urano",
        "Urano (S)",
        "Toledo MGV5",
        "Toledo MGV6",
        "Toledo MGV7",
        "Urano URF32",
        "Ramuza",
        "Toledo MGV5 (ver. 1)",
    };
    const int i = int(m);
    return i >= 0 && i < QtdModelosCargaBal ? QString::fromLatin1(nomes[i]) : QString();
}

namespace {

// One file's bytes during a run, every line followed by CR LF. For the steps that do not repeat
// a line, the lines already written are found by their hash and compared in place (keeping a
// copy of each would double the run's memory).
struct LinhasArquivo {
    std::string bytes; // grows geometrically whatever the Qt version's QByteArray does
    QMultiHash<size_t, std::pair<size_t, size_t>> vistas; // hash -> (start, length) in bytes

    bool acrescentar(const QByteArray& linha, bool semRepetir)
    {
        const size_t n = size_t(linha.size());
        if (semRepetir) {
            const size_t h = qHash(linha);
            for (auto it = vistas.constFind(h); it != vistas.cend() && it.key() == h; ++it)
                if (it->second == n && std::memcmp(bytes.data() + it->first, linha.constData(), n) == 0)
                    return false;
            vistas.insert(h, {bytes.size(), n});
        }
        bytes.append(linha.constData(), n);
        bytes.append("\r\n", 2);
        return true;
    }
};

} // namespace

void TVORaCargaBal::GerarArquivos(const QString& ADiretorio)
{
    using namespace cargabal;
    if (ADiretorio.trimmed().isEmpty())
        throw EVORaCargaBal(QStringLiteral("Informe o diretório onde serão gerados os arquivos de carga!"));
    if (!QFileInfo(ADiretorio).isDir())
        throw EVORaCargaBal(QStringLiteral("Diretorio informado não existe!"));
    if (Produtos.Count() == 0)
        throw EVORaCargaBal(QStringLiteral("Não foram informados os produtos para a geração!"));
    if (int(Modelo) < 0 || int(Modelo) >= QtdModelosCargaBal)
        throw EVORaCargaBal(QStringLiteral("Modelo de balança desconhecido: %1").arg(int(Modelo)));

    m_gerados.clear();
    const int total = Produtos.Count();
    if (OnProgresso)
        OnProgresso(QStringLiteral("Iniciando a geração dos arquivos"), 0, total);

    const Familia& fam = familia(Modelo);
    std::array<LinhasArquivo, QtdArquivos> arquivos;
    LinhasArquivo notas; // the keyboard notes, placed first in the keyboard file
    QByteArray linha; // one record at a time
    // Room for the largest possible files at once: growing a buffer of megabytes step by step
    // copies it and touches fresh memory at every step, while room never written costs nothing.
    for (const Etapa& e : fam.etapas)
        if (!e.notas)
            arquivos[size_t(e.arquivo)].bytes.reserve(arquivos[size_t(e.arquivo)].bytes.capacity()
                                                      + size_t(total) * size_t(e.registro->largura + 2));
    for (int i = 0; i < total; ++i) {
        TVORaCargaBalItem& item = Produtos.Items(i);
        const Contexto ctx {Modelo, i + 1};
        bool anterior = false;
        for (const Etapa& e : fam.etapas) {
            if ((e.condicao && !e.condicao(item)) || (e.seAnteriorGravou && !anterior)) {
                anterior = false;
                continue;
            }
            LinhasArquivo& destino = e.notas ? notas : arquivos[size_t(e.arquivo)];
            linha.resize(0);
            montar(*e.registro, item, ctx, linha);
            anterior = destino.acrescentar(linha, e.semRepetir);
        }
        if (OnProgresso)
            OnProgresso(QStringLiteral("Gerando produto %1 %2").arg(item.Codigo, 6, 10, QChar(u'0')).arg(item.Descricao),
                        i, total);
    }
    std::string& teclado = arquivos[size_t(Arquivo::Teclado)].bytes;
    teclado.insert(0, notas.bytes);

    // Every file is written beside its name first; only when all were written whole are they
    // renamed over the old ones, so a failure replaces nothing.
    QString pasta = ADiretorio;
    if (!pasta.endsWith(u'/') && !pasta.endsWith(QDir::separator()))
        pasta += u'/';
    std::vector<std::pair<QString, std::unique_ptr<QSaveFile>>> saidas;
    auto falha = [](const QString& caminho, const QString& motivo) {
        return EVORaCargaBal(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(QDir::toNativeSeparators(caminho), motivo));
    };
    for (int k = 0; k < QtdArquivos; ++k) {
        const std::string& bytes = arquivos[size_t(k)].bytes;
        if (bytes.empty())
            continue;
        const char* nome = nomeArquivo(Modelo, Arquivo(k));
        if (!nome)
            continue;
        const QString caminho = pasta + QString::fromLatin1(nome);
        const QFileInfo alvo(caminho);
        if (alvo.exists() && !alvo.isFile())
            throw falha(caminho, QStringLiteral("já existe algo com esse nome que não é um arquivo."));
        auto f = std::make_unique<QSaveFile>(caminho);
        if (!f->open(QIODevice::WriteOnly))
            throw falha(caminho, f->errorString());
        if (f->write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
            throw falha(caminho, f->errorString());
        saidas.emplace_back(caminho, std::move(f));
    }
    for (auto& [caminho, f] : saidas) {
        if (!f->commit())
            throw falha(caminho, f->errorString());
        m_gerados.append(caminho);
    }

    if (OnProgresso)
        OnProgresso(QStringLiteral("Terminado"), total, total);
}

} // namespace quorel
