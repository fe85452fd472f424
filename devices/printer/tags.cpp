/*
 * Turns receipt text with tags into the bytes sent to the printer, and holds the printer's tag
 * table. DecodificarTagsFormatacao scans the text from left to right: plain text is copied, single
 * tags and blocks are looked up in Tags and their bytes are requested from the client's callbacks.
 * A block's content is decoded first, by recursion, and its result is handed to the block
 * callback. Output goes through passar, which also reports the outermost pieces to the client. The
 * table has to be filled before decoding, and in the order of TagPos, because a tag's number is
 * its position in the list.
 */
#include "devices/printer/tags.h"

#include <cstring>

namespace quorel {

namespace {

// Folds A to Z only, whatever the locale, so accented bytes of the printer's code page pass
// through unchanged.
inline char minuscula(char c) { return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c; }

// First occurrence of `agulha` (already lower case) in `texto` from `de`, ignoring ASCII case.
qsizetype acharSemCaixa(const QByteArray& texto, const QByteArray& agulha, qsizetype de)
{
    const qsizetype n = texto.size();
    const qsizetype m = agulha.size();
    const char* t = texto.constData();
    const char* a = agulha.constData();
    qsizetype i = de;
    while (i + m <= n) {
        // Only the bytes after the first are compared without case; this one must match exactly.
        // That is enough for the closing tags searched here, which start with "<". The needle must
        // not be empty.
        const void* lt = std::memchr(t + i, a[0], std::size_t(n - i));
        if (!lt)
            return -1;
        i = static_cast<const char*>(lt) - t;
        // The jump to the next candidate may leave fewer bytes than the needle needs, and the
        // comparison below would then read past the end.
        if (i + m > n)
            return -1;
        qsizetype k = 1;
        while (k < m && minuscula(t[i + k]) == a[k])
            ++k;
        if (k == m)
            return i;
        // A failed candidate moves the search on by one byte only, so in "<</ce>" the needle
        // "</ce>" is still found at index 1.
        ++i;
    }
    return -1;
}

} // namespace

// Sets the text name and the byte name together, because the index and the decoder compare bytes
// only. " CE " becomes "<ce>" and "/lf" becomes "</lf>"; an empty name becomes "<>". A tag renamed
// after indexar stays in the index under its old name.
void TVORaTag::setNome(const QString& nome)
{
    QString n = nome.trimmed().toLower();
    if (!n.startsWith(QLatin1Char('<')))
        n.prepend(QLatin1Char('<'));
    if (!n.endsWith(QLatin1Char('>')))
        n.append(QLatin1Char('>'));
    m_nome = n;
    m_nomeBytes = n.toLatin1(); // tag names are plain ASCII
}

// The returned reference stays valid as the list grows, because the vector holds pointers and the
// tags themselves do not move. The new tag has no name yet and cannot be found until setNome and
// then indexar have been called.
TVORaTag& TVORaTags::New()
{
    m_tags.push_back(std::make_unique<TVORaTag>());
    TVORaTag& t = *m_tags.back();
    t.Sequencia = int(m_tags.size());
    return t;
}

void TVORaTags::indexar(const TVORaTag& tag)
{
    // The first tag with a given name keeps the entry. The receipt table has "<qrcode>" at
    // positions 52 and 57: the index keeps 51, the zero-based place of the first, and the second
    // one is only listed.
    if (!m_indice.contains(tag.NomeBytes()))
        m_indice.insert(tag.NomeBytes(), tag.Sequencia - 1);
}

const TVORaTag* TVORaTags::AcharTag(const QString& nome) const
{
    // The name needs its angle brackets, as none are added here: "CE" finds nothing while "<CE>"
    // finds "<ce>". The temporary byte array lives until the whole expression ends, so the view is
    // valid during the call.
    return AcharTag(QByteArrayView(nome.toLower().toLatin1()));
}

const TVORaTag* TVORaTags::AcharTag(QByteArrayView nomeMinusculo) const
{
    // Wraps the caller's bytes as a key without copying them, which matters as this runs for each
    // tag in a text. The key is used for this lookup only. The bytes must already be lower case,
    // since the hash compares them exactly.
    auto it = m_indice.constFind(QByteArray::fromRawData(nomeMinusculo.data(), nomeMinusculo.size()));
    if (it == m_indice.constEnd())
        return nullptr;
    return m_tags[std::size_t(*it)].get();
}

// Appends after the tags already present, so the order of calls decides each tag's Sequencia.
void TVORaTagProcessor::AddTags(const QStringList& nomes, bool EhBloco, const QStringList& ajudas)
{
    for (int i = 0; i < nomes.size(); ++i) {
        TVORaTag& t = Tags.New();
        t.setNome(nomes[i]);
        t.EhBloco = EhBloco;
        // Help texts pair with names by position; a name beyond the end of the help list keeps an
        // empty help.
        if (i < ajudas.size())
            t.Ajuda = ajudas[i];
        // Indexing has to follow setNome, because the name is the key.
        Tags.indexar(t);
    }
}

// Lists tags in registration order, duplicates included. With help, a block reads like "<ce> -
// Bloco - Texto Centralizado".
void TVORaTagProcessor::RetornarTags(QStringList& lista, bool IncluiAjuda) const
{
    lista.clear();
    for (int i = 0; i < Tags.Count(); ++i) {
        const TVORaTag& t = Tags[i];
        QString linha = t.Nome();
        if (IncluiAjuda) {
            if (t.EhBloco)
                linha += QStringLiteral(" - Bloco");
            linha += QStringLiteral(" - ") + t.Ajuda;
        }
        lista.append(linha);
    }
}

// Single exit for output at every depth: appends the piece and, at the outermost level, reports it
// to the client. Empty pieces are neither appended nor reported.
void TVORaTagProcessor::passar(QByteArray& saida, const char* p, qsizetype n)
{
    if (n <= 0)
        return;
    saida.append(p, n);
    // Pieces from inner levels are not reported, because they come back as part of the enclosing
    // block's translation and would otherwise reach the client twice. The client receives its own
    // copy of the bytes.
    if (m_profundidade == 1 && OnAdicionarBlocoResposta)
        OnAdicionarBlocoResposta(QByteArray(p, n));
}

void TVORaTagProcessor::passar(QByteArray& saida, const QByteArray& pedaco)
{
    passar(saida, pedaco.constData(), pedaco.size());
}

QByteArray TVORaTagProcessor::DecodificarTagsFormatacao(const QByteArray& texto)
{
    // With translation off the text is returned untouched and none of the callbacks run.
    if (!TraduzirTags)
        return texto;
    QByteArray saida;
    // Room for the bytes that tags expand to, so that the buffer seldom has to grow: a text of 200
    // bytes reserves 364. It is a starting size, not a limit.
    saida.reserve(texto.size() + texto.size() / 2 + 64);
    decodificar(texto, saida);
    return saida;
}

// Decodes one level of text into saida and calls itself for the content of each block. The text
// between inicio and the next tag is still pending, so each branch below must move inicio past
// what it has handled.
void TVORaTagProcessor::decodificar(const QByteArray& texto, QByteArray& saida)
{
    // Restores the depth on every way out, including an exception thrown by a client callback.
    // Otherwise the next decoding would start too deep and report nothing to
    // OnAdicionarBlocoResposta.
    struct Profundidade {
        int& p;
        explicit Profundidade(int& v)
            : p(v)
        {
            ++p;
        }
        ~Profundidade() { --p; }
    } profundidade(m_profundidade);

    const char* t = texto.constData();
    const qsizetype n = texto.size();
    qsizetype inicio = 0; // end of the previous tag
    char nomeMin[64];
    // Where each closing tag was last looked for and what was found. Tags are read left to
    // right, so a later search for the same closing tag can reuse the answer: a text full of
    // unclosed blocks is then read once instead of once per opening tag.
    struct Busca {
        qsizetype de;
        qsizetype achado;
    };
    // The remembered positions are offsets into this call's texto, so each recursion level needs a
    // table of its own.
    QHash<QByteArray, Busca> buscas;
    auto acharFechamento = [&](const QByteArray& fechamento, qsizetype de) {
        auto it = buscas.find(fechamento);
        // A search from 10 that found 40 also answers a search from 25, but not one from 45, which
        // has to look again. A search that found nothing answers any later start.
        if (it != buscas.end() && it->de <= de && (it->achado < 0 || it->achado >= de))
            return it->achado;
        const qsizetype achado = acharSemCaixa(texto, fechamento, de);
        buscas.insert(fechamento, Busca {de, achado});
        return achado;
    };

    for (;;) {
        const void* lt = inicio < n ? std::memchr(t + inicio, '<', std::size_t(n - inicio)) : nullptr;
        if (!lt)
            break;
        qsizetype abre = static_cast<const char*>(lt) - t;
        // Without a ">" in the rest of the text no further tag can be complete, so the loop ends
        // and the remainder is copied as plain text.
        const void* gt = std::memchr(t + abre + 1, '>', std::size_t(n - abre - 1));
        if (!gt)
            break;
        const qsizetype fecha = static_cast<const char*>(gt) - t;
        // Another "<" before the ">": the tag starts at the last one.
        for (qsizetype k = fecha - 1; k > abre; --k)
            if (t[k] == '<') {
                abre = k;
                break;
            }

        // Includes any stray "<" skipped above: in "a < b <n>" the plain text is "a < b " and the
        // tag is "<n>".
        passar(saida, t + inicio, abre - inicio);
        const qsizetype tam = fecha - abre + 1;
        const TVORaTag* tag = nullptr;
        // A tag longer than the 64-byte buffer, brackets included, is not looked up and counts as
        // unknown. Longer names registered in Tags would never be found.
        if (tam <= qsizetype(sizeof nomeMin)) {
            for (qsizetype k = 0; k < tam; ++k)
                nomeMin[k] = minuscula(t[abre + k]);
            tag = Tags.AcharTag(QByteArrayView(nomeMin, tam));
        }

        if (!tag) {
            passar(saida, t + abre, tam); // unknown tags print as written
            inicio = fecha + 1;
            continue;
        }

        if (!tag->EhBloco) {
            // When tags are ignored, or no callback is set, a single tag is removed from the text
            // and produces no bytes.
            if (!IgnorarTags && OnTraduzirTag)
                passar(saida, OnTraduzirTag(*tag));
            inicio = fecha + 1;
            continue;
        }

        QByteArray fechamento;
        fechamento.reserve(tag->NomeBytes().size() + 1);
        // Inserts the slash by skipping the name's own "<": "<ce>" gives "</" followed by "ce>",
        // that is "</ce>".
        fechamento.append("</", 2).append(tag->NomeBytes().constData() + 1, tag->NomeBytes().size() - 1);
        // The first closing tag after the opening one ends the block, so blocks of the same name
        // do not nest. Blocks of different names do, through the recursion below.
        const qsizetype fim = acharFechamento(fechamento, fecha + 1);
        if (fim < 0) {
            // No closing tag: the opening tag is dropped and the rest reads as ordinary text.
            inicio = fecha + 1;
            continue;
        }
        const QByteArray conteudo = texto.mid(fecha + 1, fim - fecha - 1);
        // The content is copied without decoding, so tags inside it come out as written.
        if (IgnorarTags || tag->NomeBytes() == "<ignorar_tags>") {
            passar(saida, conteudo);
        } else {
            QByteArray decodificado;
            decodificado.reserve(conteudo.size() + 32);
            // Decodes from the inside out: the callback receives content whose inner tags have
            // already become printer bytes. The recursion writes to a separate buffer, as the
            // callback may replace or wrap that content.
            decodificar(conteudo, decodificado);
            if (OnTraduzirTagBloco)
                passar(saida, OnTraduzirTagBloco(*tag, decodificado));
            else
                passar(saida, decodificado);
        }
        // The closing tag in the text may differ in case but has the same length as the one built
        // above.
        inicio = fim + fechamento.size();
    }
    passar(saida, t + inicio, n - inicio);
}

// The order in these lists is fixed by TagPos and by the help texts in preencherTagsPosPrinter,
// which pair with them by position. Inserting or moving a name shifts the number of each tag after
// it.
const QStringList cTAGS_CARACTER = {
    QStringLiteral("<e>"), QStringLiteral("</e>"), QStringLiteral("<a>"), QStringLiteral("</a>"),
    QStringLiteral("<n>"), QStringLiteral("</n>"), QStringLiteral("<s>"), QStringLiteral("</s>"),
    QStringLiteral("<c>"), QStringLiteral("</c>"), QStringLiteral("<i>"), QStringLiteral("</i>"),
    QStringLiteral("</fn>")};
// "</ae>", "</ce>" and "</ad>" are registered here as single tags, although they also close the
// alignment blocks. A block consumes its own closing tag, so the single form takes effect only
// where no block is open for it.
const QStringList CTAGS_TIPOFONTE = {QStringLiteral("</fa>"), QStringLiteral("</fb>"), QStringLiteral("<in>"),
                                     QStringLiteral("</in>"), QStringLiteral("</ae>"), QStringLiteral("</ce>"),
                                     QStringLiteral("</ad>")};
const QStringList cTAGS_LINHAS = {QStringLiteral("</linha_simples>"), QStringLiteral("</linha_dupla>"),
                                  QStringLiteral("</pular_linhas>")};
// "</abre_gaveta>" is a single tag, distinct from the block "<abre_gaveta>" registered further
// down; the slash is part of the name, so both can be found.
const QStringList cTAGS_FUNCOES = {
    QStringLiteral("</logo>"), QStringLiteral("</corte>"), QStringLiteral("</corte_parcial>"),
    QStringLiteral("</corte_total>"), QStringLiteral("</abre_gaveta>"), QStringLiteral("</beep>"),
    QStringLiteral("</zera>"), QStringLiteral("</lf>"), QStringLiteral("</cr>"), QStringLiteral("</reset>")};
const QStringList cTAGS_ALINHAMENTO = {QStringLiteral("<ad>"), QStringLiteral("<ae>"), QStringLiteral("<ce>")};
const QStringList cTAGS_BARRAS = {
    QStringLiteral("<ean8>"), QStringLiteral("<ean13>"), QStringLiteral("<std>"),
    QStringLiteral("<inter>"), QStringLiteral("<code11>"), QStringLiteral("<code39>"),
    QStringLiteral("<code93>"), QStringLiteral("<code128>"), QStringLiteral("<upca>"),
    QStringLiteral("<upce>"), QStringLiteral("<codabar>"), QStringLiteral("<msi>"),
    QStringLiteral("<code128a>"), QStringLiteral("<code128b>"), QStringLiteral("<code128c>"),
    QStringLiteral("<qrcode>")};

// Expects a processor without tags, as numbering continues from those already there. The six lists
// take 13, 7, 3, 10, 3 and 16 places, which makes 52, and the 26 entries of the local table fill
// 53 to 78.
void preencherTagsPosPrinter(TVORaTagProcessor& p)
{
    p.AddTags(cTAGS_CARACTER, false,
              {QStringLiteral("Liga Expandido"), QStringLiteral("Desliga Expandido"),
               QStringLiteral("Liga Altura Dupla"), QStringLiteral("Desliga Altura Dupla"),
               QStringLiteral("Liga Negrito"), QStringLiteral("Desliga Negrito"), QStringLiteral("Liga Sublinhado"),
               QStringLiteral("Desliga Sublinhado"), QStringLiteral("Liga Condensado"),
               QStringLiteral("Desliga Condensado"), QStringLiteral("Liga Italico"),
               QStringLiteral("Desliga Italico"), QStringLiteral("Fonte Normal")});
    p.AddTags(CTAGS_TIPOFONTE, false,
              {QStringLiteral("Liga Fonte Tipo A (normal)"), QStringLiteral("Liga Fonte Tipo B (condensada)"),
               QStringLiteral("Liga Fonte Invertida (Fundo Preto)"), QStringLiteral("Desliga Fonte Invertida"),
               QStringLiteral("Liga Alinhamento a Esquerda"), QStringLiteral("Liga Alinhamento ao Centro"),
               QStringLiteral("Liga Alinhamento a Direita")});
    p.AddTags(cTAGS_LINHAS, false,
              {QStringLiteral("Imprime Linha Simples"), QStringLiteral("Imprime Linha Dupla"),
               QStringLiteral("Pula N Linhas de acordo com propriedade do componente")});
    p.AddTags(cTAGS_FUNCOES, false,
              {QStringLiteral("Imprime Logotipo já gravado na Impressora (use utilitário do fabricante)"),
               QStringLiteral("Efetua Corte, conforme configuração de \"ctTotal\""),
               QStringLiteral("Efetua Corte Parcial no Papel (não disponivel em alguns modelos)"),
               QStringLiteral("Efetua Corte Total no papel"),
               QStringLiteral("Aciona a abertura da Gaveta de Dinheiro"),
               QStringLiteral("Emite um Beep na Impressora (não disponivel em alguns modelos)"),
               QStringLiteral("Reseta as configurações de Fonte Alinhamento.<LF>Ajusta Página de Código e "
                              "Espaço entre Linhas"),
               QStringLiteral("Pula para a própxima linha"), QStringLiteral("Retorna para o Inicio da Linha"),
               QStringLiteral("Reseta as configurações de Fonte Alinhamento")});
    // From here on the lists hold blocks, whose content goes to OnTraduzirTagBloco.
    p.AddTags(cTAGS_ALINHAMENTO, true,
              {QStringLiteral("Texto Alinhado a Direita"), QStringLiteral("Texto Alinhado a Esquerda"),
               QStringLiteral("Texto Centralizado")});
    p.AddTags(cTAGS_BARRAS, true,
              {QStringLiteral("Cod.Barras EAN8 - 7 numeros e 1 dig.verificador"),
               QStringLiteral("Cod.Barras EAN13 - 12 numeros e 1 dig.verificador"),
               QStringLiteral("Cod.Barras \"Standard 2 of 5\" - apenas números, tamanho livre"),
               QStringLiteral("Cod.Barras \"Interleaved 2 of 5\" - apenas números, tamanho PAR"),
               QStringLiteral("Cod.Barras Code11 - apenas números, tamanho livre"),
               QStringLiteral("Cod.Barras Code39 - Aceita: 0..9,A..Z, ,$,%,*,+,-,.,/, tamanho livre"),
               QStringLiteral("Cod.Barras Code93 - Aceita: 0..9,A..Z,-,., ,$,/,+,%, tamanho livre"),
               QStringLiteral("Cod.Barras Code128 - Todos os caracteres ASCII, tamanho livre"),
               QStringLiteral("Cod.Barras UPCA - 11 numeros e 1 dig.verificador"),
               QStringLiteral("Cod.Barras UPCE - 11 numeros e 1 dig.verificador"),
               QStringLiteral("Cod.Barras CodaBar - Aceita: 0..9,A..D,a..d,$,+,-,.,/,:, tamanho livre"),
               QStringLiteral("Cod.Barra MSI - Apenas números, 1 dígito verificador"),
               QStringLiteral("Cod.Barras Code128 - Subtipo A"),
               QStringLiteral("Cod.Barras Code128 - Subtipo B (padrão) = <code128>"),
               QStringLiteral("Cod.Barras Code128 - Subtipo C (informar valores em BCD)"),
               QStringLiteral("Cod.Barras QrCode")});

    // Unlike the shared lists, this table keeps name, kind and help in one row, because it mixes
    // blocks with single tags.
    struct Propria {
        const char* nome;
        bool bloco;
        const char* ajuda;
    };
    static const Propria proprias[] = {
        {"<abre_gaveta>", true, "Abertura de Gaveta Específica (1 ou 2)"},
        {"<barra_mostrar>", true, "Configura se deve exibir conteudo abaixo do Cod.Barras: 0-NAO; 1-SIM"},
        {"<barra_largura>", true, "Configura a Largura das Barras do Cod.Barras: 0 a 5. (0=default)"},
        {"<barra_altura>", true, "Configura a Altura do Cod.Barras: 0 a 255. (0=default)"},
        {"<qrcode>", true, "Imprime QRCode de acordo com \"Tipo:2, LarguraModulo:4, ErrorLevel:0\""},
        {"<qrcode_tipo>", true, "Configura o Tipo de QRCode: 1,2"},
        {"<qrcode_largura>", true, "Configura a Largura do QRCode: 1 a 16"},
        {"<qrcode_error>", true, "Configura o Error Level do QRCode: 0 a 3"},
        {"<bmp>", true,
         "Imprime Imagem BMP monocromática. Conteúdo pode ser: Path da Imagem, Stream em Base64 ou AscII Art (0 e 1)"},
        {"<mp>", false, "Liga Modo de Impressão em Página (em memória)"},
        {"</mp>", false, "Desliga Modo de Impressão Página (em memória)"},
        {"</mp_imprimir>", false, "Comanda a Impressão da Página na memória"},
        {"<mp_direcao>", true,
         "Direção Texto no Modo Página: 0-Esquerda/Direta, 1-Topo/Baixo, 2-Direita/Esquerda, 3-Baixo/Topo"},
        {"<mp_esquerda>", true, "Posição Inicial Horizontal Modo Página (Esquerda)"},
        {"<mp_topo>", true, "Posição Inicial Vertical Modo Página (Topo)"},
        {"<mp_largura>", true, "Largura da Região no Modo Página"},
        {"<mp_altura>", true, "Altura da Região no Modo Página"},
        {"<mp_espaco>", true, "Espaço entre Linhas na Região no Modo Página"},
        {"</mp_configurar>", false, "Envia a configuração de Coordenadas da Região e direção do Modo Página"},
        {"<mp_pos>", true, "Define Posição X,Y no Modo Página"},
        {"<logo_imprimir>", true, "Configura a Impressão ou não do Logo Tipo: 0-NÃO, 1-SIM (default = 1)"},
        {"<logo_kc1>", true, "Configura a posição KC1 do Logo a ser impresso. Ex: 0=48"},
        {"<logo_kc2>", true, "Configura a posição KC2 do Logo a ser impresso. Ex: 1=49"},
        {"<logo_fatorx>", true, "Configura o aumento Horizonal do Logo, de 1 a 4"},
        {"<logo_fatory>", true, "Configura o aumento Vertical do Logo, de 1 a 4"},
        {"<ignorar_tags>", true, "Ignora todas as Tags contidas no Bloco"},
    };
    // Added one by one since each row has its own block flag. The help texts contain accented
    // letters and are therefore read as UTF-8.
    for (const Propria& pr : proprias)
        p.AddTags({QString::fromUtf8(pr.nome)}, pr.bloco, {QString::fromUtf8(pr.ajuda)});
}

} // namespace quorel
