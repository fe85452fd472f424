/*
 * Decides from plain values what a note's situation permits, how a typed bar-code text splits,
 * which letters a search accepts and how a recipient changes the header. LetrasPesquisa is the one
 * type here that keeps state between calls; the free functions answer from their arguments and
 * constant tables. An unknown situation or an unreadable quantity gives a default and not an
 * exception.
 */
#include "desks/nfe/regras_nfe.h"

#include <QRegularExpression>

namespace quorel::issuing {

QString rotuloSituacaoNFe(QChar codigo)
{
    for (const SituacaoNFe& s : kSituacoesNFe)
        if (s.codigo == codigo)
            return QString::fromUtf8(s.rotulo);
    return {};
}

PermissoesSituacao permissoesSituacao(QChar situacao, int fkVenda)
{
    PermissoesSituacao p;
    p.gravar = situacao == kNFeAberta;
    p.transmitir = situacao == u'7';
    p.imprimir = situacao == u'2' || situacao == u'7';
    p.editar = situacao == kNFeAberta;
    // Holds for a fkVenda of 0 or less whatever the situation; the editor combines it with editar.
    p.dinheiro = fkVenda <= 0;
    return p;
}

TextoCodigoBarras lerCodigoBarras(const QString& texto)
{
    TextoCodigoBarras r;
    r.quantidade = Currency::fromInt(1);
    const qsizetype estrela = texto.indexOf(u'*');
    if (estrela < 0) {
        r.codigo = texto.trimmed();
        return r;
    }
    // For "2,5*789" the code is 789 and the quantity 2.5; for "x*789" the quantity stays 1.
    r.codigo = texto.mid(estrela + 1).trimmed();
    // The installation's decimal separator is the comma: "2,5" is two and a half, "2.5" no number.
    static const QRegularExpression numero(QStringLiteral("^\\s*\\d+(,\\d+)?\\s*$"));
    const QString qtd = texto.left(estrela);
    if (numero.match(qtd).hasMatch())
        if (const std::optional<Currency> q = Currency::parse(qtd.trimmed()))
            r.quantidade = RoundHalfEven(*q, DecimaisQuantidade);
    return r;
}

bool LetrasPesquisa::tecla(bool backspace, const QString& texto)
{
    if (backspace) {
        if (m_texto.isEmpty())
            return false;
        m_texto.chop(1);
        return true;
    }
    static const QString recusados = QStringLiteral("\"',<>\\^_`|~");
    QString novos;
    for (const QChar c : texto)
        if (c.isPrint() && !recusados.contains(c))
            novos += c.toUpper();
    m_texto += novos;
    // False when the key's characters were all refused, so the caller need not search again.
    return !novos.isEmpty();
}

CfopDestinatario cfopAoEscolherDestinatario(int cfop, QChar movimento, const QString& ufEmpresa, const QString& ufDestinatario)
{
    CfopDestinatario r {cfop, movimento};
    const QChar primeiro = QString::number(cfop).at(0);
    if (movimento == u'S') {
        if (ufDestinatario.trimmed() == ufEmpresa.trimmed() && primeiro != u'5')
            r.cfop = 5102;
    } else {
        if (primeiro != u'6')
            r.cfop = 6102;
        r.movimento = u'S';
    }
    return r;
}

bool documentoEhCpf(const QString& documento)
{
    int digitos = 0;
    for (const QChar c : documento)
        if (c.isDigit())
            ++digitos;
        else if (!QStringLiteral(" (),-./").contains(c))
            return false;
    // 000.000.000-00 counts 11 digits and passes; a 14-digit document or one with a letter does
    // not.
    return digitos == 11;
}

} // namespace quorel::issuing
