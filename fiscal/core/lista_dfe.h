#pragma once
// TListaDFe: what the document lists of the transport components (CT-e documents, MDF-e
// manifests) share: the owned items in order, running an operation over each, gathering the
// failures of the signature and business-rule checks, loading files and streams, and writing
// every item's file. Item is the list's document class, built from the list; it provides
// VerificarAssinatura, ErroValidacao, ValidarRegrasdeNegocios, ErroRegrasdeNegocios,
// GravarXML(name, folder), Assinar, Validar, LerXML, GerarXML and the public NomeArq. The derived
// list provides LoadFromString, cutting its text into documents for Carregar.
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace quorel {

template <typename Item, typename Dono>
class TListaDFe {
public:
    explicit TListaDFe(Dono& ADono)
        : FDono(ADono)
    {
    }
    virtual ~TListaDFe() = default;
    TListaDFe(const TListaDFe&) = delete;
    TListaDFe& operator=(const TListaDFe&) = delete;

    int Count() const { return static_cast<int>(FItens.size()); }
    // Raises std::out_of_range outside 0 to Count() - 1.
    Item& Items(int Index) { return *FItens.at(static_cast<size_t>(Index)); }
    Item& operator[](int Index) { return Items(Index); }
    Item& Add()
    {
        FItens.push_back(std::make_unique<Item>(static_cast<typename Item::Lista&>(*this)));
        return *FItens.back();
    }
    Item& Insert(int Index)
    {
        auto it = FItens.insert(FItens.begin() + Index,
                                std::make_unique<Item>(static_cast<typename Item::Lista&>(*this)));
        return **it;
    }
    void Clear() { FItens.clear(); }

    // Cuts the text into documents; true when the list is not empty afterwards.
    virtual bool LoadFromString(const QString& AXMLString, bool AGerar = false) = 0;
    // Sets NomeArq of the documents this call added. A file that cannot be read raises.
    bool LoadFromFile(const QString& CaminhoArquivo, bool AGerar = false)
    {
        QFile f(CaminhoArquivo);
        if (!f.open(QIODevice::ReadOnly))
            Falhar(QStringLiteral("Arquivo não encontrado ou sem permissão de leitura: ") + CaminhoArquivo);
        const int antes = Count();
        QString texto = QString::fromUtf8(f.readAll());
        if (texto.startsWith(u'\xFEFF'))
            texto.remove(0, 1);
        const bool ok = LoadFromString(texto, AGerar);
        if (ok)
            for (int i = antes; i < Count(); ++i)
                Items(i).NomeArq = CaminhoArquivo;
        return ok;
    }
    bool LoadFromStream(QIODevice& AStream, bool AGerar = false)
    {
        AStream.seek(0);
        return LoadFromString(QString::fromUtf8(AStream.readAll()), AGerar);
    }
    // A name with a file gives that one name to every document; stops at the first failure.
    bool GravarXML(const QString& PathNomeArquivo = {})
    {
        QString nome, pasta;
        if (!PathNomeArquivo.isEmpty()) {
            const QFileInfo info(PathNomeArquivo);
            nome = info.fileName();
            pasta = PathNomeArquivo.contains(u'/') ? info.path() : QString();
        }
        for (auto& d : FItens)
            if (!d->GravarXML(nome, pasta))
                return false;
        return true;
    }
    void Assinar()
    {
        ParaCada([](Item& d) { d.Assinar(); });
    }
    // Stops at the first document that fails.
    void Validar()
    {
        ParaCada([](Item& d) { d.Validar(); });
    }
    bool ValidarRegrasdeNegocios(QString& Erros)
    {
        Erros.clear();
        bool ok = true;
        for (auto& d : FItens)
            if (!d->ValidarRegrasdeNegocios()) {
                ok = false;
                Erros += d->ErroRegrasdeNegocios() + QStringLiteral("\r\n");
            }
        return ok;
    }

protected:
    // Raises the family's own exception with the text.
    [[noreturn]] virtual void Falhar(const QString& mensagem) const = 0;
    // The empty list's failure is the family's own text ("Nenhum CTe carregado" ...).
    bool VerificarAssinaturas(QString& Erros, const QString& listaVazia)
    {
        Erros.clear();
        if (FItens.empty()) {
            Erros = listaVazia;
            return false;
        }
        bool ok = true;
        for (auto& d : FItens)
            if (!d->VerificarAssinatura()) {
                ok = false;
                Erros += d->ErroValidacao() + QStringLiteral("\r\n");
            }
        return ok;
    }
    // Appends one document a piece, generating each again when asked. A piece that cannot be
    // read adds nothing, nor do the ones before it: a half-read document left in the list would
    // be signed and sent with the next batch. True when the list is not empty afterwards.
    bool Carregar(const QStringList& pecas, bool AGerar)
    {
        const size_t antes = FItens.size();
        try {
            for (const QString& peca : pecas) {
                Item& d = Add();
                d.LerXML(peca);
                if (AGerar)
                    d.GerarXML();
            }
        } catch (...) {
            FItens.resize(antes);
            throw;
        }
        return !FItens.empty();
    }
    template <typename Operacao>
    void ParaCada(Operacao op)
    {
        for (auto& d : FItens)
            op(*d);
    }

    Dono& FDono;
    std::vector<std::unique_ptr<Item>> FItens;
};

} // namespace quorel
