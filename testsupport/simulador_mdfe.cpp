/*
 * Plays the MDF-e service on a loopback HTTP port. One thread accepts connections and gives each
 * its own thread, which reads one request, takes the pending fault if there is one, answers and
 * closes. Atender cuts the message out of the SOAP envelope, checks it with xmllint and, where it
 * is signed, xmlsec1, then reads or changes the manifests kept by access key. A synchronous
 * sending is authorised at once, while a batch gets a receipt and is judged when that receipt is
 * queried. The connection threads share manifests, batches, the number sequence and the list of
 * refusals under m_trava.
 */
#include "testsupport/simulador_mdfe.h"

#include "testsupport/descompactar.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace quorel::teste {

namespace {

const QString kNS = QStringLiteral("http://www.portalfiscal.inf.br/mdfe");

// The text between the first 'abre' and the next 'fecha' after it. In "<a>5</a>" the opening tag
// is found at 0 and the closing one at 4, so one character is taken from position 3, "5". A
// missing mark gives an empty string, which callers cannot tell from an empty element.
QString entre(const QString& t, const QString& abre, const QString& fecha)
{
    const qsizetype i = t.indexOf(abre);
    if (i < 0) return {};
    const qsizetype f = t.indexOf(fecha, i + abre.size());
    return f < 0 ? QString() : t.mid(i + abre.size(), f - i - abre.size());
}

// The element with its tags (attributes allowed), first occurrence.
QString elemento(const QString& t, const QString& nome)
{
    // Matches the start of the tag only, so a name that begins another element's name would also
    // find that one. "<enviMDFe" is no match for MDFe, because the "<" must come right before the
    // name.
    const qsizetype i = t.indexOf(u'<' + nome);
    if (i < 0) return {};
    const QString fecha = QStringLiteral("</") + nome + u'>';
    const qsizetype f = t.indexOf(fecha, i);
    return f < 0 ? QString() : t.mid(i, f + fecha.size() - i);
}

QString agora()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QStringLiteral("-03:00");
}

// Runs a program without a shell, so arguments need no quoting, and returns what it printed. 'ok'
// is true only for a normal end with exit code 0.
QString rodar(const QString& programa, const QStringList& args, bool* ok)
{
    QProcess p;
    // The tools write their complaints to stderr; merging the channels brings them into the text
    // that ends up in Recusas().
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programa, args);
    // False after 60 seconds, and also when the program could not be started, so a machine without
    // the tool sees refusals rather than messages passing unchecked.
    const bool terminou = p.waitForFinished(60000);
    *ok = terminou && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return QString::fromUtf8(p.readAll());
}

} // namespace

SimuladorMDFe::SimuladorMDFe(const QString& pastaSchemas)
    : m_schemas(pastaSchemas)
{
    m_escuta = ::socket(AF_INET, SOCK_STREAM, 0);
    int um = 1;
    ::setsockopt(m_escuta, SOL_SOCKET, SO_REUSEADDR, &um, sizeof um);
    // The port is left at zero, so the system picks a free one and simulators running side by side
    // do not collide.
    sockaddr_in end {};
    end.sin_family = AF_INET;
    end.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(m_escuta, reinterpret_cast<sockaddr*>(&end), sizeof end) != 0 || ::listen(m_escuta, 16) != 0)
        throw std::runtime_error("simulador MDF-e: porta indisponível");
    // Reads back the port the system chose, which url() needs.
    socklen_t tam = sizeof end;
    ::getsockname(m_escuta, reinterpret_cast<sockaddr*>(&end), &tam);
    m_porta = ntohs(end.sin_port);
    // Started last: the thread uses the listening socket, which must be ready by then.
    m_aceitador = std::thread([this] { aceitar(); });
}

SimuladorMDFe::~SimuladorMDFe()
{
    // Set before anything is joined, since the loops of the other threads end by looking at it. A
    // connection in the middle of xmllint or xmlsec1 finishes that work first, so destruction can
    // wait for it.
    m_parar = true;
    ::shutdown(m_escuta, SHUT_RDWR);
    ::close(m_escuta);
    // The accepting thread goes first because it is the one that appends to m_conexoes; once it
    // has ended, the list can be walked without the lock.
    if (m_aceitador.joinable()) m_aceitador.join();
    for (std::thread& t : m_conexoes)
        if (t.joinable()) t.join();
}

QString SimuladorMDFe::url() const
{
    // The request line is not looked at when answering, so the path makes no difference: the
    // message in the body decides the service.
    return QStringLiteral("http://127.0.0.1:%1/ws/mdfe").arg(m_porta);
}

// Leaves one fault for the next connection to take, whatever service it asks for, so it has to be
// set right before the request it is meant for. A second call before then replaces the first.
// 'atrasoMs' counts only with Falha::Atraso.
void SimuladorMDFe::Injetar(Falha falha, int atrasoMs)
{
    std::lock_guard g(m_trava);
    m_falha = falha;
    m_atraso = atrasoMs;
}

QStringList SimuladorMDFe::Recusas() const
{
    std::lock_guard g(m_trava);
    return m_recusas;
}

void SimuladorMDFe::aceitar()
{
    while (!m_parar) {
        pollfd p {m_escuta, POLLIN, 0};
        // Waits in steps of 100 ms instead of blocking in accept, so that m_parar is noticed soon.
        if (::poll(&p, 1, 100) <= 0) continue;
        const int fd = ::accept(m_escuta, nullptr, nullptr);
        if (fd < 0) continue;
        std::lock_guard g(m_trava);
        // Finished threads stay in the list until the destructor joins them.
        m_conexoes.emplace_back([this, fd] { conexao(fd); });
    }
}

// Serves one request and closes; there is no keep-alive, as the answer's "Connection: close" says.
// The steps are reading up to the promised length, taking the fault, answering through Atender and
// writing.
void SimuladorMDFe::conexao(int fd)
{
    QByteArray buffer;
    char bloco[16384];
    qsizetype fimCabeca = -1;
    qsizetype tamanho = -1;
    // A request that stops short of what its header promised is dropped after a while, and said
    // so in Recusas(): waiting on it for ever would hang the client that sent it with no deadline.
    const auto prazo = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool completo = false;
    while (!m_parar) {
        if (std::chrono::steady_clock::now() > prazo) break;
        pollfd p {fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        const ssize_t n = ::read(fd, bloco, sizeof bloco);
        if (n <= 0) break;
        buffer.append(bloco, n);
        // The whole buffer is searched again after each read until the blank line turns up, so a
        // mark split between two reads is still found.
        if (fimCabeca < 0 && (fimCabeca = buffer.indexOf("\r\n\r\n")) >= 0) {
            static const QRegularExpression re(QStringLiteral("content-length:\\s*(\\d+)"),
                                               QRegularExpression::CaseInsensitiveOption);
            const auto m = re.match(QString::fromLatin1(buffer.left(fimCabeca)));
            // Without a Content-Length the body counts as empty and the request is complete at the
            // end of its header.
            tamanho = m.hasMatch() ? m.captured(1).toLongLong() : 0;
        }
        // The 4 is the blank line's "\r\n\r\n". With the header ending at 200 and a length of
        // 1000, the request is complete at 1204 bytes.
        if (fimCabeca >= 0 && buffer.size() >= fimCabeca + 4 + tamanho) {
            completo = true;
            break;
        }
    }
    // A connection that closed without sending a byte is not recorded, nor is one cut off because
    // the simulator is stopping.
    if (!completo && !m_parar && !buffer.isEmpty()) {
        std::lock_guard g(m_trava);
        m_recusas << QStringLiteral("pedido incompleto: ") + QString::fromLatin1(buffer.left(200));
    }
    // Counts connections, so incomplete and empty ones are included.
    ++m_requisicoes;
    Falha falha;
    int atraso;
    {
        std::lock_guard g(m_trava);
        falha = m_falha;
        atraso = m_atraso;
        // Taken and cleared under the same lock, so two simultaneous connections cannot both get
        // the fault. An incomplete request uses it up too.
        m_falha = Falha::Nenhuma;
    }
    if (falha == Falha::SemResposta || !completo) {
        ::close(fd);
        return;
    }
    if (falha == Falha::Atraso) {
        // The message is handled after the wait, not before. A manifest sent with this fault is
        // therefore still recorded, even if the client has given up by then, which is the case
        // where the client must ask what became of it.
        const auto fim = std::chrono::steady_clock::now() + std::chrono::milliseconds(atraso);
        while (!m_parar && std::chrono::steady_clock::now() < fim) {
            pollfd p {fd, POLLIN, 0};
            ::poll(&p, 1, 50);
        }
    }
    // Bytes beyond the declared length are left out.
    const QByteArray corpo = Atender(buffer.mid(fimCabeca + 4, tamanho), falha);
    // Content-Length is a count of bytes, and 'corpo' is already UTF-8 here, so accented letters
    // in the reasons count as two.
    const QByteArray resposta = "HTTP/1.1 200 OK\r\nContent-Type: application/soap+xml; charset=utf-8\r\n"
                                "Connection: close\r\nContent-Length: "
        + QByteArray::number(corpo.size()) + "\r\n\r\n" + corpo;
    // A write may take only part of the data, so it goes on from where the last one stopped.
    for (qsizetype feito = 0; feito < resposta.size();) {
        const ssize_t n = ::write(fd, resposta.constData() + feito, resposta.size() - feito);
        if (n <= 0) break;
        feito += n;
    }
    ::close(fd);
}

// Empty when the message passes. Otherwise the text starts with the status to answer, "215:" for
// the schema or "297:" for the signature, followed by the tool's output; callers read the code
// from its first three characters. It runs outside programs, so it is called before m_trava is
// taken, to keep other connections from waiting on them.
QString SimuladorMDFe::recusa(const QString& conteudo, const QString& esquema, const QString& elementoAssinado)
{
    // Each call has a folder of its own, removed on return, so messages checked at the same time
    // do not overwrite each other.
    QTemporaryDir dir;
    const QString arq = dir.filePath(QStringLiteral("msg.xml"));
    QFile f(arq);
    if (!f.open(QIODevice::WriteOnly)) return QStringLiteral("sem arquivo");
    f.write(conteudo.toUtf8());
    // Closed before the tools run, so that they read the complete text and not what was flushed so
    // far.
    f.close();
    bool ok = false;
    const QString schema = rodar(QStringLiteral("xmllint"),
                                 {QStringLiteral("--noout"), QStringLiteral("--nonet"), QStringLiteral("--schema"),
                                  m_schemas + u'/' + esquema, arq},
                                 &ok);
    if (!ok) return QStringLiteral("215:") + schema;
    // The signature is checked only on a message the schema accepted, and only where the caller
    // names the signed element.
    if (!elementoAssinado.isEmpty()) {
        // The signature refers to its element by Id. Without a DTD xmlsec1 does not know that
        // attribute is an identifier, so --id-attr names it and the element that has it. With
        // --insecure the certificate chain is not checked, which lets test certificates through.
        const QString assinatura = rodar(QStringLiteral("xmlsec1"),
                                         {QStringLiteral("--verify"), QStringLiteral("--insecure"),
                                          QStringLiteral("--id-attr:Id"), elementoAssinado, arq},
                                         &ok);
        if (!ok) return QStringLiteral("297:") + assinatura;
    }
    return {};
}

// Wraps an answer in the SOAP envelope, inside the result element that goes with its root.
QString SimuladorMDFe::responder(const QString& mensagem)
{
    static const QMap<QString, QString> resultados = {
        {QStringLiteral("retConsMDFeNaoEnc"), QStringLiteral("mdfeConsNaoEncResult")},
        {QStringLiteral("retConsSitMDFe"), QStringLiteral("mdfeConsultaMDFResult")},
        {QStringLiteral("retEventoMDFe"), QStringLiteral("mdfeRecepcaoEventoResult")},
        {QStringLiteral("retEnviMDFe"), QStringLiteral("mdfeRecepcaoLoteResult")},
        {QStringLiteral("retConsReciMDFe"), QStringLiteral("mdfeRetRecepcaoResult")},
        {QStringLiteral("retMDFe"), QStringLiteral("mdfeRecepcaoResult")},
        {QStringLiteral("retConsStatServMDFe"), QStringLiteral("mdfeStatusServicoMDFResult")},
    };
    // The root name is what lies between "<" and the first space: in "<retMDFe xmlns=" the space
    // is at 8, so seven characters are taken from position 1. The message must therefore have an
    // attribute right after the name. A root outside the table goes into mdfeResult.
    const QString raiz = mensagem.mid(1, mensagem.indexOf(u' ') - 1);
    const QString resultado = resultados.value(raiz, QStringLiteral("mdfeResult"));
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap12:Envelope "
                          "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body><")
        + resultado + QStringLiteral(" xmlns=\"") + kNS + QStringLiteral("/wsdl\">") + mensagem + QStringLiteral("</")
        + resultado + QStringLiteral("></soap12:Body></soap12:Envelope>");
}

// The protocol of an authorised manifest. The number is given on the first call and kept in the
// manifest, so later answers repeat it: a sequence of 7 gives 9412600000 followed by 00007. It
// changes 'm' and m_sequencia, so the caller must hold m_trava.
QString SimuladorMDFe::protocolo(const QString& chave, Manifesto& m)
{
    if (m.nProt.isEmpty()) m.nProt = QStringLiteral("9412600000%1").arg(++m_sequencia, 5, 10, QLatin1Char('0'));
    return QStringLiteral("<protMDFe versao=\"3.00\"><infProt><tpAmb>2</tpAmb><verAplic>SIMULADOR</verAplic><chMDFe>")
        + chave + QStringLiteral("</chMDFe><dhRecbto>") + agora() + QStringLiteral("</dhRecbto><nProt>") + m.nProt
        + QStringLiteral("</nProt><digVal>") + m.digVal + QStringLiteral("</digVal><cStat>100</cStat>"
                                                                         "<xMotivo>Autorizado o uso do MDF-e</xMotivo></infProt></protMDFe>");
}

// Takes the body of one request and returns the SOAP answer. The kind of message is told by how
// its text starts. Except for the two faults answered first, a message is checked before it
// touches any manifest.
QByteArray SimuladorMDFe::Atender(const QByteArray& envelope, Falha falha)
{
    const QString texto = QString::fromUtf8(envelope);
    // The message inside mdfeDadosMsg, whatever prefix and attributes the envelope gives it.
    QString dados;
    if (const qsizetype i = texto.indexOf(QStringLiteral("mdfeDadosMsg")); i >= 0) {
        const qsizetype ini = texto.indexOf(u'>', i) + 1;
        // Finds the closing tag by its name and steps back to its "<", which leaves out any
        // prefix, as in "</ns:mdfeDadosMsg>".
        const qsizetype fim = texto.lastIndexOf(u'<', texto.indexOf(QStringLiteral("mdfeDadosMsg>"), ini));
        // Trimmed because the branches below compare the very first characters.
        if (ini > 0 && fim > ini) dados = texto.mid(ini, fim - ini).trimmed();
    }
    // Builds an answer from its root name and content. The namespace written after the name also
    // provides the space responder() looks for.
    const auto ret = [&](const QString& raiz, const QString& corpo) {
        return responder(u'<' + raiz + QStringLiteral(" xmlns=\"") + kNS + QStringLiteral("\" versao=\"3.00\">") + corpo
                         + QStringLiteral("</") + raiz + u'>')
            .toUtf8();
    };
    // The opening fields shared by most answers, in the order the consumer gets them; the receipt
    // query inserts nRec into this text by looking for "<cStat>".
    const auto cabeca = [](int cStat, const QString& motivo) {
        return QStringLiteral("<tpAmb>2</tpAmb><verAplic>SIMULADOR</verAplic><cStat>%1</cStat><xMotivo>%2</xMotivo>"
                              "<cUF>43</cUF>")
            .arg(cStat)
            .arg(motivo);
    };
    // Records the refusal and answers with its code. It takes m_trava itself, so the branches call
    // it before locking.
    const auto recusado = [&](const QString& raiz, const QString& erro) {
        std::lock_guard g(m_trava);
        m_recusas << erro;
        const int cStat = erro.left(3).toInt();
        const QString c = cabeca(cStat, cStat == 297 ? QStringLiteral("Rejeição: Assinatura difere do calculado") : QStringLiteral("Rejeição: Falha no Schema XML"));
        // An event answer carries its status inside infEvento.
        return ret(raiz, raiz == u"retEventoMDFe" ? QStringLiteral("<infEvento>") + c + QStringLiteral("</infEvento>") : c);
    };

    // Both faults are answered before any check, so the message is neither validated nor stored,
    // and a retry finds the manifests as they were.
    if (falha == Falha::ConsumoIndevido || falha == Falha::RespostaComDoctype) {
        // The answer of the message asked, refused for excessive use, or carrying a DOCTYPE.
        static const QMap<QString, QString> respostas = {
            {QStringLiteral("consMDFeNaoEnc"), QStringLiteral("retConsMDFeNaoEnc")},
            {QStringLiteral("consSitMDFe"), QStringLiteral("retConsSitMDFe")},
            {QStringLiteral("eventoMDFe"), QStringLiteral("retEventoMDFe")},
            {QStringLiteral("enviMDFe"), QStringLiteral("retEnviMDFe")},
            {QStringLiteral("consReciMDFe"), QStringLiteral("retConsReciMDFe")},
        };
        const QString pedido = dados.mid(1, dados.indexOf(u' ') - 1);
        // A message outside the table, such as the Base64 text of a synchronous sending, is
        // answered as a status query.
        const QString raiz = respostas.value(pedido, QStringLiteral("retConsStatServMDFe"));
        // The reason is an entity declared in the DOCTYPE, so a client that expanded it would read
        // "1". As the text starts with "<!DOCTYPE", responder() finds no known root and uses
        // mdfeResult.
        if (falha == Falha::RespostaComDoctype)
            return responder(QStringLiteral("<!DOCTYPE x [<!ENTITY e \"1\">]><") + raiz + QStringLiteral(" xmlns=\"")
                             + kNS + QStringLiteral("\" versao=\"3.00\">") + cabeca(111, QStringLiteral("&e;"))
                             + QStringLiteral("</") + raiz + u'>')
                .toUtf8();
        const QString c = cabeca(656, QStringLiteral("Rejeição: Consumo Indevido"));
        return ret(raiz, raiz == u"retEventoMDFe" ? QStringLiteral("<infEvento>") + c + QStringLiteral("</infEvento>") : c);
    }
    if (dados.startsWith(u"<consMDFeNaoEnc")) {
        if (const QString r = recusa(dados, QStringLiteral("consMDFeNaoEnc_v3.00.xsd"), {}); !r.isEmpty())
            return recusado(QStringLiteral("retConsMDFeNaoEnc"), r);
        // The issuer is identified by CNPJ or, failing that, CPF; the same choice is made when a
        // manifest is stored, so the two can be compared.
        QString doc = entre(dados, QStringLiteral("<CNPJ>"), QStringLiteral("</CNPJ>"));
        if (doc.isEmpty()) doc = entre(dados, QStringLiteral("<CPF>"), QStringLiteral("</CPF>"));
        QString itens;
        std::lock_guard g(m_trava);
        for (auto it = m_manifestos.cbegin(); it != m_manifestos.cend(); ++it)
            if (it->autorizado && !it->cancelado && !it->encerrado && it->cnpjcpf == doc)
                itens += QStringLiteral("<infMDFe><chMDFe>") + it.key() + QStringLiteral("</chMDFe><nProt>") + it->nProt
                    + QStringLiteral("</nProt></infMDFe>");
        // The list decides the status: 112 when no open manifest was found, 111 followed by the
        // entries otherwise.
        return ret(QStringLiteral("retConsMDFeNaoEnc"),
                   itens.isEmpty() ? cabeca(112, QStringLiteral("Consulta não encerrados não localizou MDF-e nessa situação"))
                                   : cabeca(111, QStringLiteral("Consulta não encerrados localizou MDF-e nessa situação"))
                           + itens);
    }
    if (dados.startsWith(u"<consSitMDFe")) {
        if (const QString r = recusa(dados, QStringLiteral("consSitMDFe_v3.00.xsd"), {}); !r.isEmpty())
            return recusado(QStringLiteral("retConsSitMDFe"), r);
        const QString chave = entre(dados, QStringLiteral("<chMDFe>"), QStringLiteral("</chMDFe>"));
        std::lock_guard g(m_trava);
        // A manifest sent in a batch is known but not authorised until its receipt is queried, so
        // it gets 217 as well. contains() comes first because operator[] would add an entry for an
        // unknown key.
        if (!m_manifestos.contains(chave) || !m_manifestos[chave].autorizado)
            return ret(QStringLiteral("retConsSitMDFe"), cabeca(217, QStringLiteral("Rejeição: MDF-e não consta na base de dados da SEFAZ")));
        Manifesto& m = m_manifestos[chave];
        // Just one of the two can apply, since an event is refused once the manifest is cancelled
        // or closed.
        const int cStat = m.cancelado ? 101 : m.encerrado ? 132
                                                          : 100;
        const QString prot = protocolo(chave, m);
        // The status in front tells the present situation, while the protocol still says 100, as
        // it is the one of the authorisation. The registered events follow in order of arrival.
        return ret(QStringLiteral("retConsSitMDFe"),
                   cabeca(cStat, cStat == 100 ? QStringLiteral("Autorizado o uso do MDF-e") : cStat == 101 ? QStringLiteral("Cancelamento de MDF-e homologado")
                                                                                                           : QStringLiteral("Encerramento de MDF-e homologado"))
                       + prot + m.eventos);
    }
    if (dados.startsWith(u"<eventoMDFe")) {
        if (const QString r = recusa(dados, QStringLiteral("eventoMDFe_v3.00.xsd"), QStringLiteral("infEvento")); !r.isEmpty())
            return recusado(QStringLiteral("retEventoMDFe"), r);
        const QString chave = entre(dados, QStringLiteral("<chMDFe>"), QStringLiteral("</chMDFe>"));
        const QString tipo = entre(dados, QStringLiteral("<tpEvento>"), QStringLiteral("</tpEvento>"));
        std::lock_guard g(m_trava);
        int cStat = 135;
        QString motivo = QStringLiteral("Evento registrado e vinculado a MDF-e");
        // An event needs a manifest that is authorised and still open; the first condition that
        // fails gives the code.
        if (!m_manifestos.contains(chave) || !m_manifestos[chave].autorizado) {
            cStat = 217;
            motivo = QStringLiteral("Rejeição: MDF-e não consta na base de dados da SEFAZ");
        } else if (m_manifestos[chave].cancelado) {
            cStat = 218;
            motivo = QStringLiteral("Rejeição: MDF-e já está cancelado na base de dados da SEFAZ");
        } else if (m_manifestos[chave].encerrado) {
            cStat = 580;
            motivo = QStringLiteral("Rejeição: MDF-e já está encerrado na base de dados da SEFAZ");
        }
        // Drawn from the same sequence as the protocols and used even for a refused event, whose
        // infEvento needs an Id. Only a registered one also shows it as nProt.
        const QString nProt = QStringLiteral("9432600000%1").arg(++m_sequencia, 5, 10, QLatin1Char('0'));
        const QString infEvento = QStringLiteral("<infEvento Id=\"ID%1\"><tpAmb>2</tpAmb><verAplic>SIMULADOR</verAplic>"
                                                 "<cOrgao>43</cOrgao><cStat>%2</cStat><xMotivo>%3</xMotivo><chMDFe>%4</chMDFe>"
                                                 "<tpEvento>%5</tpEvento><xEvento>Evento</xEvento><nSeqEvento>1</nSeqEvento>"
                                                 "<dhRegEvento>%6</dhRegEvento>%7</infEvento>")
                                      .arg(nProt, QString::number(cStat), motivo, chave, tipo, agora(),
                                           cStat == 135 ? QStringLiteral("<nProt>") + nProt + QStringLiteral("</nProt>")
                                                        : QString());
        // Types 110111 and 110112 change the situation of the manifest; others are just kept. The
        // event is stored as it was received, together with its answer, for consSitMDFe to return.
        if (cStat == 135) {
            Manifesto& m = m_manifestos[chave];
            if (tipo == u"110111") m.cancelado = true;
            if (tipo == u"110112") m.encerrado = true;
            m.eventos += QStringLiteral("<procEventoMDFe versao=\"3.00\">") + dados
                + QStringLiteral("<retEventoMDFe versao=\"3.00\">") + infEvento
                + QStringLiteral("</retEventoMDFe></procEventoMDFe>");
        }
        return ret(QStringLiteral("retEventoMDFe"), infEvento);
    }
    // Text that does not start with "<" is taken for Base64. An empty message is left for the
    // unknown ones at the end.
    if (!dados.isEmpty() && !dados.startsWith(u'<')) {
        // The synchronous sending: one manifest, gzip of its UTF-8 bytes in Base64.
        const QString manifesto = QString::fromUtf8(gunzip(QByteArray::fromBase64(dados.toLatin1(),
                                                                                  QByteArray::AbortOnBase64DecodingErrors)));
        // Has its own text because cUF comes before verAplic here, unlike in cabeca().
        const auto retMDFe = [&](int cStat, const QString& motivo, const QString& prot) {
            return responder(QStringLiteral("<retMDFe xmlns=\"") + kNS
                             + QStringLiteral("\" versao=\"3.00\"><tpAmb>2</tpAmb><cUF>43</cUF><verAplic>SIMULADOR</verAplic>"
                                              "<cStat>%1</cStat><xMotivo>%2</xMotivo>")
                                   .arg(cStat)
                                   .arg(motivo)
                             + prot + QStringLiteral("</retMDFe>"))
                .toUtf8();
        };
        // Catches whatever did not decode into a manifest. The text must start with the element
        // itself, so an XML declaration in front is refused too.
        if (!manifesto.startsWith(u"<MDFe")) {
            std::lock_guard g(m_trava);
            m_recusas << QStringLiteral("244 área de dados não descompactada");
            return retMDFe(244, QStringLiteral("Rejeição: Falha na descompactação da área de dados"), {});
        }
        if (const QString r = recusa(manifesto, QStringLiteral("mdfe_v3.00.xsd"), QStringLiteral("infMDFe")); !r.isEmpty()) {
            std::lock_guard g(m_trava);
            m_recusas << r;
            return retMDFe(r.left(3).toInt(), QStringLiteral("Rejeição: Falha no Schema XML"), {});
        }
        const QString chave = entre(manifesto, QStringLiteral("Id=\"MDFe"), QStringLiteral("\""));
        std::lock_guard g(m_trava);
        Manifesto& m = m_manifestos[chave];
        const QString emitente = entre(manifesto, QStringLiteral("<emit>"), QStringLiteral("</emit>"));
        m.cnpjcpf = entre(emitente, QStringLiteral("<CNPJ>"), QStringLiteral("</CNPJ>"));
        if (m.cnpjcpf.isEmpty()) m.cnpjcpf = entre(emitente, QStringLiteral("<CPF>"), QStringLiteral("</CPF>"));
        m.digVal = entre(manifesto, QStringLiteral("<DigestValue>"), QStringLiteral("</DigestValue>"));
        // Answers with the status of a batch around a protocol that says 100, and returns before
        // the manifest is marked authorised.
        if (falha == Falha::SincronoComoLote)
            return retMDFe(104, QStringLiteral("Lote processado"), protocolo(chave, m));
        m.autorizado = true;
        return retMDFe(100, QStringLiteral("Autorizado o uso do MDF-e"), protocolo(chave, m));
    }
    if (dados.startsWith(u"<enviMDFe")) {
        if (const QString r = recusa(dados, QStringLiteral("enviMDFe_v3.00.xsd"), {}); !r.isEmpty())
            return recusado(QStringLiteral("retEnviMDFe"), r);
        // Cut out to be checked as a document of its own, so the manifest must declare its
        // namespace itself instead of inheriting it from enviMDFe. Only the first manifest of the
        // batch is taken.
        const QString manifesto = elemento(dados, QStringLiteral("MDFe"));
        if (const QString r = recusa(manifesto, QStringLiteral("mdfe_v3.00.xsd"), QStringLiteral("infMDFe")); !r.isEmpty())
            return recusado(QStringLiteral("retEnviMDFe"), r);
        const QString chave = entre(manifesto, QStringLiteral("Id=\"MDFe"), QStringLiteral("\""));
        std::lock_guard g(m_trava);
        // A sequence of 3 gives 43100000 followed by 0000003.
        const QString recibo = QStringLiteral("43100000%1").arg(++m_sequencia, 7, 10, QLatin1Char('0'));
        Manifesto& m = m_manifestos[chave];
        m.recibo = recibo;
        const QString emitente = entre(manifesto, QStringLiteral("<emit>"), QStringLiteral("</emit>"));
        m.cnpjcpf = entre(emitente, QStringLiteral("<CNPJ>"), QStringLiteral("</CNPJ>"));
        if (m.cnpjcpf.isEmpty()) m.cnpjcpf = entre(emitente, QStringLiteral("<CPF>"), QStringLiteral("</CPF>"));
        // An authorised manifest keeps the digest it was authorised with.
        if (!m.autorizado)
            m.digVal = entre(manifesto, QStringLiteral("<DigestValue>"), QStringLiteral("</DigestValue>"));
        // Nothing is authorised yet: the receipt only leads to the key, and the decision is made
        // when it is queried.
        m_lotes[recibo] << chave;
        return ret(QStringLiteral("retEnviMDFe"),
                   cabeca(103, QStringLiteral("Lote recebido com sucesso")) + QStringLiteral("<infRec><nRec>") + recibo
                       + QStringLiteral("</nRec><dhRecbto>") + agora() + QStringLiteral("</dhRecbto><tMed>1</tMed></infRec>"));
    }
    if (dados.startsWith(u"<consReciMDFe")) {
        if (const QString r = recusa(dados, QStringLiteral("consReciMDFe_v3.00.xsd"), {}); !r.isEmpty())
            return recusado(QStringLiteral("retConsReciMDFe"), r);
        const QString recibo = entre(dados, QStringLiteral("<nRec>"), QStringLiteral("</nRec>"));
        // Returns without touching the batch. The fault lasts for one request, so the next query
        // of the same receipt is processed.
        if (falha == Falha::EmProcessamento)
            return ret(QStringLiteral("retConsReciMDFe"), cabeca(105, QStringLiteral("Lote em processamento")));
        std::lock_guard g(m_trava);
        if (!m_lotes.contains(recibo))
            return ret(QStringLiteral("retConsReciMDFe"), cabeca(106, QStringLiteral("Rejeição: Lote não localizado")));
        QString protocolos;
        for (const QString& chave : std::as_const(m_lotes[recibo])) {
            Manifesto& m = m_manifestos[chave];
            // As the authority: a number is authorised once. The same key again is 204; another
            // key of the same number (state, issuer, model, series, number) is 539, naming it.
            QString duplicado;
            int cStat = 0;
            // Asking again with the receipt that authorised the manifest repeats its protocol;
            // another receipt with the same key gets 204. A manifest first authorised by a
            // synchronous sending has no receipt, so a batch with it also gets 204.
            if (m.autorizado && m.autorizadoNoRecibo != recibo) {
                cStat = 204;
                duplicado = QStringLiteral("Rejeição: Duplicidade de MDF-e [nProt:%1]").arg(m.nProt);
            }
            // Compares characters 0 to 1 and 6 to 33 of the keys. Those from 2 to 5 and from 34 on
            // are left out, so two keys that differ only there are the same number. The search
            // ends at the first match and is skipped when 204 was already chosen.
            for (auto it = m_manifestos.cbegin(); it != m_manifestos.cend() && cStat == 0; ++it)
                if (it->autorizado && it.key() != chave && it.key().left(2) == chave.left(2) && it.key().mid(6, 28) == chave.mid(6, 28)) {
                    cStat = 539;
                    duplicado = QStringLiteral("Rejeição: Duplicidade de MDF-e, com diferença na Chave de Acesso [chMDFe:%1][nProt:%2]")
                                    .arg(it.key(), it->nProt);
                }
            // The refusal goes in the manifest's own protMDFe, without nProt or digVal, while the
            // batch as a whole still answers 104. The client has to read the inner status to
            // notice it.
            if (cStat != 0) {
                protocolos += QStringLiteral("<protMDFe versao=\"3.00\"><infProt><tpAmb>2</tpAmb><verAplic>SIMULADOR</verAplic><chMDFe>")
                    + chave + QStringLiteral("</chMDFe><dhRecbto>") + agora() + QStringLiteral("</dhRecbto><cStat>%1</cStat><xMotivo>").arg(cStat)
                    + duplicado + QStringLiteral("</xMotivo></infProt></protMDFe>");
                continue;
            }
            if (!m.autorizado)
                m.autorizadoNoRecibo = recibo;
            m.autorizado = true;
            protocolos += protocolo(chave, m);
        }
        const QString c = cabeca(104, QStringLiteral("Lote processado"));
        // nRec goes between verAplic and cStat in this answer.
        QString corpo = c;
        corpo.insert(corpo.indexOf(QStringLiteral("<cStat>")), QStringLiteral("<nRec>") + recibo + QStringLiteral("</nRec>"));
        return ret(QStringLiteral("retConsReciMDFe"), corpo + protocolos);
    }
    {
        // The block releases the lock before the answer is built. An envelope without mdfeDadosMsg
        // also ends here, with nothing after the colon.
        std::lock_guard g(m_trava);
        m_recusas << QStringLiteral("mensagem desconhecida: ") + dados.left(80);
    }
    return ret(QStringLiteral("retConsStatServMDFe"), cabeca(244, QStringLiteral("Rejeição: Falha na descompactação da área de dados")));
}

} // namespace quorel::teste
