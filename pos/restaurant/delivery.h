#pragma once
// The delivery page of the sale screen: the caller is found by the mobile number typed in the
// phone field, their open order is reopened or one is started for them, an unknown number opens
// the quick customer registration, and the order's notes are kept in the sale. The widget
// (pedidos_tela.h) wires the phone field, the matches grid, the customer label, the address
// panel and the notes; tests drive this class on a real database.
//
// The caller's open order of this company's delivery page is reopened whoever typed it; otherwise
// the order on the screen takes the caller while it is still on the default customer, or a new
// order is started for them (PDVLogica::NovaVendaCliente).
#include <QList>
#include <QString>
#include <functional>

namespace quorel {

class Dialogos;
class TDados;

namespace pos {

class PDVLogica;

// One person whose mobile number holds the typed digits (the matches grid).
struct ClienteFone {
    int codigo = 0;
    QString fantasia, endereco, numero, bairro, municipio, uf, cep, complemento, celular;
};

class DeliveryLogica {
public:
    DeliveryLogica(TDados& dados, Dialogos& dialogos, PDVLogica& pdv);

    // The quick customer registration for a person code (0: a new person), shown modally.
    // Unset, nothing opens.
    std::function<void(int codigo)> cadastroRapido;

    // The phone field's text without blanks and punctuation (" (),-./_").
    static QString digitos(const QString& fone);

    // Every change of the phone field: the matches, shown while the field holds a digit.
    void edtFoneChange(const QString& fone);
    bool gradeVisivel() const { return m_gradeVisivel; }
    // "%" + digits + "%" against every person's CELULAR1, by trade name. True when any matched.
    bool PesquisaCliente(const QString& fone);
    const QList<ClienteFone>& encontrados() const { return m_encontrados; }

    // Leaving the phone field: the first match's open order is reopened, or the screen's sale
    // takes the customer, or a new order is started for them; an unknown number opens the quick
    // registration. Raises "Número de Telefone Inválido!" for a number that is not nine digits.
    void edtFoneExit(const QString& fone);
    // Opens the quick registration for a person, after checking the number has nine digits.
    void CadPessoaRapido(const QString& fone, int codigo);
    // Raises "Número de Telefone Inválido!" unless the number has exactly nine digits.
    static void VerificaFone(const QString& fone);
    // "Clientes" on the delivery page: the quick registration of the first person whose number
    // holds the typed digits.
    void btnClientesClick(const QString& fone);

    // What the page shows of the sale's customer: "CLIENTE NÃO FOI LOCALIZADO" while the sale is
    // on the default customer (the address then empty), else name | mobile and the address.
    struct Exibicao {
        bool padrao = true;
        QString cliente, endereco;
    };
    Exibicao exibicao() const;

    // The order's notes (the sale's OBSERVACOES, at most 580 characters).
    static constexpr int MaxObservacoes = 580;
    QString observacoes() const;
    void gravarObservacoes(const QString& texto);

    // The item note typed on the delivery page: upper case, at most 200 characters (the item
    // keeps the first 150).
    static constexpr int MaxNotaItem = 200;
    static QString notaItem(const QString& texto);

private:
    void ReabrirPedido();
    int clientePadrao() const;

    TDados& m_dados;
    Dialogos& m_dialogos;
    PDVLogica& m_pdv;
    QList<ClienteFone> m_encontrados;
    bool m_gradeVisivel = false;
};

} // namespace pos
} // namespace quorel
