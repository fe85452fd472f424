// The MDF-e editor's builder and its F3 and F4: the stored manifest checked, turned into the
// engine's model, signed, validated, stored and sent; the answer stored in MDFE_MASTER.
#include "desks/transport/editor_mdfe.h"

#include "app/data/dados.h"
#include "app/forms/dialogos.h"
#include "base/dinheiro.h"
#include "base/errors.h"
#include "db/conexao.h"
#include "fiscal/core/tables/chave.h"
#include "desks/transport/autoridade_mdfe.h"
#include "fiscal/transport/mdfe/webservices_mdfe.h"

#include <QDate>
#include <QRegularExpression>

namespace quorel::mdfe {

namespace {

// A missing column, a null and a text of blanks all give an empty string, so one isEmpty() test
// covers the three.
QString textoDoCampo(const QVariantMap& m, const char* campo)
{
    return m.value(QString::fromLatin1(campo)).toString().trimmed();
}

// Gives 0 for a missing, null or non-numeric value; where 0 is itself a valid value, the caller
// has to test the text.
int inteiro(const QVariantMap& m, const char* campo)
{
    return m.value(QString::fromLatin1(campo)).toInt();
}

// An Erro keeps its message as a QString; the what() of other exceptions is read as UTF-8.
QString mensagemDe(const std::exception& e)
{
    if (const auto* erro = dynamic_cast<const Erro*>(&e))
        return erro->mensagem();
    return QString::fromUtf8(e.what());
}

// Asks for the driver and the carrier together, so a driver registered under another carrier is
// not found.
const QString kDriver = QStringLiteral("SELECT * FROM TRANSPORTADORA_MOTORISTA WHERE CODIGO = ? AND FK_TRANSPORTADORA = ?");

// A carrier as the owner of a vehicle of the manifest (the vehicle's RNTRC).
void proprietario(Tprop& p, const QVariantMap& transportadora, const QString& rntrc)
{
    p.RNTRC = rntrc;
    p.xNome = textoDoCampo(transportadora, "NOME");
    p.CNPJCPF = TiraPontos(textoDoCampo(transportadora, "CNPJ"));
    p.IE = TiraPontos(textoDoCampo(transportadora, "IE"));
    p.UF = textoDoCampo(transportadora, "UF");
    p.tpProp = TpcteProp::tpOutros;
}

} // namespace

// Returns the first problem found, or an empty string when the manifest can be built; it changes
// nothing. The order matters in places: plate, carrier and driver are known to be filled before
// the queries that use them. transmitir() calls it to show the problem as a message, and
// GerarMDFE() calls it again and throws, so no caller can build from an incomplete record.
QString EditorMDFe::conferir() const
{
    Conexao& c = m_dados.Conexao;
    const QVariantMap& h = m_cab;
    if (textoDoCampo(h, "PLACA").isEmpty())
        return QStringLiteral("Informe a Placa");
    // The query returns a constant, so a valid QVariant means just that the plate is registered.
    if (!c.valor(QStringLiteral("SELECT 1 FROM VEICULOS_CAVALO WHERE PLACA = ?"), {textoDoCampo(h, "PLACA")}).isValid())
        return QStringLiteral("Veículo não foi encontrado! (Placa Principal %1)").arg(textoDoCampo(h, "PLACA"));
    if (textoDoCampo(h, "FK_TRANSPORTADOR").isEmpty())
        return QStringLiteral("Informe a Transportadora");
    if (textoDoCampo(h, "FK_MOTORISTA").isEmpty())
        return QStringLiteral("Informe o Motorista");
    if (lerLinha(c, kDriver, {h.value(QStringLiteral("FK_MOTORISTA")), h.value(QStringLiteral("FK_TRANSPORTADOR"))}).isEmpty())
        return QStringLiteral("Motorista não foi encontrado! (Motorista %1 não é da Transportadora %2)")
            .arg(textoDoCampo(h, "FK_MOTORISTA"), textoDoCampo(h, "FK_TRANSPORTADOR"));
    // Every vehicle that names its owner carries the owner's RNTRC: the tractor unless the cargo
    // is the emitter's own, every trailer always.
    static const QRegularExpression rntrc(QStringLiteral("^[0-9]{8}$"));
    if (textoDoCampo(h, "CARGA_PROPRIA") != QLatin1String("S")) {
        const QString r = c.valor(QStringLiteral("SELECT RNTC FROM VEICULOS_CAVALO WHERE PLACA = ?"), {textoDoCampo(h, "PLACA")}).toString().trimmed();
        // The number is tested as text, which keeps leading zeros: "01234567" passes and "1234567"
        // does not. A null RNTC reads as empty and fails too.
        if (!rntrc.match(r).hasMatch())
            return QStringLiteral("O veículo %1 não tem RNTRC de 8 dígitos (\"%2\"): informe-o no cadastro de veículos.").arg(textoDoCampo(h, "PLACA"), r);
    }
    for (const QVariantMap& r : lerLinhas(c, QStringLiteral("SELECT PLACA, RNTC FROM VEICULOS_REBOQUE WHERE PLACA_CAVALO = ? ORDER BY CODIGO"),
                                          {textoDoCampo(h, "PLACA")}))
        if (!rntrc.match(textoDoCampo(r, "RNTC")).hasMatch())
            return QStringLiteral("O reboque %1 não tem RNTRC de 8 dígitos (\"%2\"): informe-o no cadastro de veículos.")
                .arg(textoDoCampo(r, "PLACA"), textoDoCampo(r, "RNTC"));
    if (textoDoCampo(h, "ID_ORIGEM").isEmpty() || inteiro(h, "ID_ORIGEM") <= 0)
        return QStringLiteral("Informe a Origem do Carregamento");
    bool ok = false;
    const int unidade = textoDoCampo(h, "UNIDADE_CARGA").toInt(&ok);
    // Converted with ok and not through inteiro(), which would turn a blank or "KG" into 0, a
    // value the range 0 to 5 accepts. GerarMDFE() casts this number to the unit's enum without
    // another test.
    if (!ok || unidade < 0 || unidade > 5)
        return QStringLiteral("Unidade de Carga inválida: \"%1\"").arg(textoDoCampo(h, "UNIDADE_CARGA"));
    const QList<QVariantMap> docs = itens();
    if (docs.isEmpty())
        return QStringLiteral("Informe os itens da NF-e");
    // GerarMDFE() reaches the documents through a JOIN with their consignees and groups them by
    // city. An item without a consignee would drop out of the manifest silently, and one without a
    // city code would form a group with no municipality, so both are stopped here.
    for (const QVariantMap& d : docs) {
        const QVariantMap dest = lerLinha(c, QStringLiteral("SELECT ID_CIDADE FROM CTE_DESTINATARIO WHERE CODIGO = ?"),
                                          {d.value(QStringLiteral("FK_DESTINATARIO"))});
        if (dest.isEmpty() || inteiro(dest, "ID_CIDADE") <= 0)
            return QStringLiteral("O item Nº %1 (chave %2) não tem destinatário com o código IBGE da cidade: informe a cidade do "
                                  "destinatário no seu cadastro.")
                .arg(textoDoCampo(d, "NUMERO"), textoDoCampo(d, "CHAVE"));
    }
    const QString cep = c.valor(QStringLiteral("SELECT CEP FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa}).toString();
    static const QRegularExpression oitoDigitos(QStringLiteral("^[0-9]{8}$"));
    // Tested on the text TiraPontos returns, the same that GerarMDFE() turns into a number, while
    // the message shows the CEP as it is stored.
    if (!oitoDigitos.match(TiraPontos(cep)).hasMatch())
        return QStringLiteral("O CEP da empresa (\"%1\") deve ter 8 dígitos: corrija-o no cadastro da empresa.").arg(cep);
    return {};
}

// Adds one manifest to the component and fills it from the header in m_cab, the lists of this
// editor and the registration tables. It writes nothing to the database and neither signs nor
// validates: transmitir() does that next, in that order. The check comes before the Add(), so a
// refused record leaves no half-filled manifest in the list. The list is not cleared here; the
// caller does it, because it then takes the manifest at index 0.
void EditorMDFe::GerarMDFE(TVORaMDFe& mdfe)
{
    const QString problema = conferir();
    if (!problema.isEmpty())
        throw Erro(problema);
    Conexao& c = m_dados.Conexao;
    const QVariantMap& h = m_cab;
    const QVariantMap emp = lerLinha(c, QStringLiteral("SELECT * FROM EMPRESA WHERE CODIGO = ?"), {m_dados.idEmpresa});
    const QVariantMap par = lerLinha(c, QStringLiteral("SELECT * FROM VENDAS_PARAMETROS WHERE EMPRESA = ?"), {m_dados.idEmpresa});
    auto cidade = [&c](const QVariant& codigo) {
        return c.valor(QStringLiteral("SELECT DESCRICAO FROM CIDADE WHERE CODIGO = ?"), {codigo}).toString().trimmed();
    };
    // Decides which key list and which total are filled, and whether insurers and contractor are
    // sent.
    const bool cte = textoDoCampo(h, "TIPO_MDFE") == QLatin1String("CTE");

    Manifesto& man = mdfe.Manifestos().Add();
    TMDFe& m = man.MDFe();
    m.infMDFe.versao = mdfe.Configuracoes().Geral().VersaoDF == TVersaoMDFe::ve100 ? 1 : 3;

    TIde& ide = m.Ide;
    ide.cUF = inteiro(emp, "ID_UF");
    ide.tpAmb = transporte::ambienteDoParametro(par.value(QStringLiteral("AMBIENTE")));
    ide.tpEmit = textoDoCampo(h, "TIPO_MDFE") == QLatin1String("NFE") ? TTpEmitenteMDFe::teTranspCargaPropria : TTpEmitenteMDFe::teTransportadora;
    ide.modelo = QStringLiteral("58");
    // The series the manifest was numbered in: a series changed in the settings afterwards
    // would send its number under another series.
    ide.serie = inteiro(h, "SERIE");
    ide.nMDF = inteiro(h, "NUMERO_MDFE");
    // This code is part of the access key, so building the manifest again can give it a different
    // key even though series and number are the same.
    ide.cMDF = GerarCodigoDFe(ide.nMDF, 8);
    ide.modal = TModalMDFe::moRodoviario;
    ide.dhEmi = QDateTime::currentDateTime();
    ide.tpEmis = TpcnTipoEmissao::teNormal;
    static const struct {
        const char* tipo;
        TTransportadorMDFe valor;
    } kTipos[] = {
        {"NENHUM", TTransportadorMDFe::ttNenhum}, {"TAC", TTransportadorMDFe::ttTAC}, {"ETC", TTransportadorMDFe::ttETC}, {"CTC", TTransportadorMDFe::ttCTC}};
    // A TIPO that is not in the table leaves tpTransp as the model created it.
    for (const auto& t : kTipos)
        if (textoDoCampo(h, "TIPO") == QLatin1String(t.tipo))
            ide.tpTransp = t.valor;
    ide.procEmi = TpcnProcessoEmissao::peAplicativoContribuinte;
    ide.verProc = QStringLiteral("1.0");
    ide.UFIni = textoDoCampo(h, "UF_INICIO");
    ide.UFFim = textoDoCampo(h, "UF_FIM");
    for (const QVariantMap& p : percursos())
        ide.infPercurso.New().UFPer = textoDoCampo(p, "UF");
    auto& carrega = ide.infMunCarrega.New();
    carrega.cMunCarrega = inteiro(h, "ID_ORIGEM");
    // The name is looked up by the same code that was sent, so the two always agree, whatever text
    // the header may hold.
    carrega.xMunCarrega = cidade(h.value(QStringLiteral("ID_ORIGEM")));

    Temit& e = m.Emit;
    e.CNPJCPF = TiraPontos(textoDoCampo(emp, "CNPJ"));
    e.IE = TiraPontos(textoDoCampo(emp, "IE"));
    e.xNome = textoDoCampo(emp, "RAZAO");
    e.xFant = textoDoCampo(emp, "FANTASIA");
    e.enderEmit.xLgr = textoDoCampo(emp, "ENDERECO");
    e.enderEmit.nro = textoDoCampo(emp, "NUMERO");
    e.enderEmit.xCpl = textoDoCampo(emp, "COMPLEMENTO");
    e.enderEmit.xBairro = textoDoCampo(emp, "BAIRRO");
    e.enderEmit.cMun = inteiro(emp, "ID_CIDADE");
    e.enderEmit.xMun = textoDoCampo(emp, "CIDADE");
    // The model keeps the CEP as a number, so "01310100" becomes 1310100. The conversion cannot
    // fail, because conferir() has already required eight digits.
    e.enderEmit.CEP = TiraPontos(textoDoCampo(emp, "CEP")).toInt();
    e.enderEmit.UF = textoDoCampo(emp, "UF");
    e.enderEmit.fone = TiraPontos(textoDoCampo(emp, "FONE"));

    Trodo& rodo = m.rodo;
    rodo.CIOT.clear();
    const QVariantMap veic = lerLinha(c, QStringLiteral("SELECT * FROM VEICULOS_CAVALO WHERE PLACA = ?"), {textoDoCampo(h, "PLACA")});
    const QVariantMap transp = lerLinha(c, QStringLiteral("SELECT * FROM TRANSPORTADORA WHERE CODIGO = ?"), {h.value(QStringLiteral("FK_TRANSPORTADOR"))});
    // The query conferir() used, so the driver is known to exist under this carrier.
    const QVariantMap motorista = lerLinha(c, kDriver, {h.value(QStringLiteral("FK_MOTORISTA")), h.value(QStringLiteral("FK_TRANSPORTADOR"))});
    TveicTracao& tr = rodo.veicTracao;
    tr.cInt = QStringLiteral("001");
    tr.placa = textoDoCampo(veic, "PLACA");
    tr.UF = textoDoCampo(veic, "UF");
    tr.RENAVAM = textoDoCampo(veic, "RENAVAM");
    tr.tara = inteiro(veic, "TARA");
    tr.capKG = inteiro(veic, "PESO");
    tr.capM3 = 0;
    const int rodado = inteiro(veic, "TIPO");
    // The stored number is checked against the enum's last value before the cast. One outside the
    // range leaves the field as the model created it, and a null reads as 0, the enum's first
    // value. The body type, the trailers' body type and the cargo type below follow the same rule.
    if (rodado >= 0 && rodado <= int(TpcteTipoRodado::trOutros))
        tr.tpRod = TpcteTipoRodado(rodado);
    const int carroceria = inteiro(veic, "CARROCERIA");
    if (carroceria >= 0 && carroceria <= int(TpcteTipoCarroceria::tcSider))
        tr.tpCar = TpcteTipoCarroceria(carroceria);
    auto& condutor = tr.condutor.New();
    condutor.xNome = textoDoCampo(motorista, "NOME");
    condutor.CPF = TiraPontos(textoDoCampo(motorista, "CPF"));
    // The same condition under which conferir() demands the tractor's RNTRC: with the emitter's
    // own cargo neither the number nor the owner is needed, and the owner stays unfilled.
    if (textoDoCampo(h, "CARGA_PROPRIA") != QLatin1String("S"))
        proprietario(tr.prop, transp, textoDoCampo(veic, "RNTC"));
    int n = 1;
    for (const QVariantMap& r : lerLinhas(c, QStringLiteral("SELECT * FROM VEICULOS_REBOQUE WHERE PLACA_CAVALO = ? ORDER BY CODIGO"), {tr.placa})) {
        auto& rb = rodo.veicReboque.New();
        // The tractor is "001", so the counter starts at 1 and is raised before use: the first
        // trailer is "002" and the second "003". The trailers come in CODIGO order, which keeps
        // these numbers the same from one build to the next.
        rb.cInt = QStringLiteral("00") + QString::number(++n);
        rb.placa = textoDoCampo(r, "PLACA");
        rb.RENAVAM = textoDoCampo(r, "RENAVAM");
        rb.UF = textoDoCampo(r, "UF");
        rb.tara = inteiro(r, "TARA");
        rb.capKG = inteiro(r, "PESO");
        rb.capM3 = 0;
        const int tc = inteiro(r, "CARROCERIA");
        if (tc >= 0 && tc <= int(TpcteTipoCarroceria::tcSider))
            rb.tpCar = TpcteTipoCarroceria(tc);
        // A trailer always names its owner, whoever owns the cargo.
        proprietario(rb.prop, transp, textoDoCampo(r, "RNTC"));
    }

    // One unloading municipality per IBGE code: the same city spelled two ways by two
    // consignees is still one municipality, listing every document bound there.
    const QList<QVariantMap> grupos = lerLinhas(
        c, QStringLiteral("SELECT de.ID_CIDADE, MIN(de.CIDADE) AS CIDADE, MIN(md.CODIGO) AS PRIMEIRO FROM MDFE_DETALHE md "
                          "JOIN CTE_DESTINATARIO de ON de.CODIGO = md.FK_DESTINATARIO "
                          "WHERE md.FK_MDFE_MASTER = ? GROUP BY de.ID_CIDADE ORDER BY 3"),
        {m_codigo});
    // ORDER BY 3 sorts the cities by their lowest item code, so they appear in the order the items
    // were entered. With items 10 and 12 bound for one city and 11 for another, the first city
    // comes first and lists 10 and 12, then the second lists 11.
    for (const QVariantMap& g : grupos) {
        auto& desc = m.infDoc.infMunDescarga.New();
        desc.cMunDescarga = inteiro(g, "ID_CIDADE");
        desc.xMunDescarga = cidade(g.value(QStringLiteral("ID_CIDADE")));
        // A city missing from CIDADE falls back on the consignee's own spelling; the MIN() in the
        // query picks one when several differ.
        if (desc.xMunDescarga.isEmpty())
            desc.xMunDescarga = textoDoCampo(g, "CIDADE");
        for (const QVariantMap& d : lerLinhas(c, QStringLiteral("SELECT md.CHAVE FROM MDFE_DETALHE md "
                                                                "JOIN CTE_DESTINATARIO de ON de.CODIGO = md.FK_DESTINATARIO "
                                                                "WHERE md.FK_MDFE_MASTER = ? AND de.ID_CIDADE = ? ORDER BY md.CODIGO"),
                                              {m_codigo, g.value(QStringLiteral("ID_CIDADE"))})) {
            // CHAVE holds the document's key in both cases; the manifest's type tells whether it
            // is a CT-e or an NF-e.
            if (cte)
                desc.infCTe.New().chCTe = textoDoCampo(d, "CHAVE");
            else
                desc.infNFe.New().chNFe = textoDoCampo(d, "CHAVE");
        }
    }

    if (cte) {
        TRspSegMDFe resp = TRspSegMDFe::rsEmitente;
        for (const QVariantMap& s : seguradoras()) {
            const QString r = textoDoCampo(s, "RESPONSAVEL");
            if (r == QLatin1String("Emitente"))
                resp = TRspSegMDFe::rsEmitente;
            else if (r == QLatin1String("Tomador"))
                resp = TRspSegMDFe::rsTomadorServico;
            auto& seg = m.seg.New();
            seg.respSeg = resp;
            seg.xSeg = textoDoCampo(s, "NOME");
            seg.CNPJCPF = seg.CNPJ = TiraPontos(textoDoCampo(s, "CNPJ"));
            seg.nApol = textoDoCampo(s, "APOLICE");
            // Endorsements are read by the insurer row's CODIGO, so each goes under its own
            // policy.
            for (const QVariantMap& a : averbacoes(s.value(QStringLiteral("CODIGO")).toInt()))
                seg.aver.New().nAver = textoDoCampo(a, "AVERBACAO");
        }
        const QString contratante = TiraPontos(textoDoCampo(h, "CNPJ_RESPONSAVEL"));
        // With no contractor recorded the element is not created at all, instead of being sent
        // empty.
        if (!contratante.isEmpty())
            rodo.infANTT.infContratante.New().CNPJCPF = contratante;
    }

    TprodPred& prod = m.prodPred;
    const int tipoCarga = inteiro(h, "TIPO_CARGA");
    if (tipoCarga >= 0 && tipoCarga <= int(TCarga::tcPerigosaCargaGeral))
        prod.tpCarga = TCarga(tipoCarga);
    prod.xProd = textoDoCampo(h, "PRODUTO_PREDOMINANTE");
    prod.cEAN = textoDoCampo(h, "COD_BARRA");
    prod.NCM = textoDoCampo(h, "NCM");

    // The consignees may download the manifest (the layout takes the digits alone).
    for (const QVariantMap& d : lerLinhas(c, QStringLiteral("SELECT DISTINCT de.CNPJ FROM MDFE_DETALHE md "
                                                            "JOIN CTE_DESTINATARIO de ON de.CODIGO = md.FK_DESTINATARIO "
                                                            "WHERE md.FK_MDFE_MASTER = ?"),
                                          {m_codigo})) {
        // A consignee without a CNPJ gets no entry; the manifest goes out without that permission.
        const QString cnpj = TiraPontos(textoDoCampo(d, "CNPJ"));
        if (!cnpj.isEmpty())
            m.autXML.New().CNPJCPF = cnpj;
    }

    Ttot& tot = m.tot;
    // QTD_CTE counts the documents of either type, so the same column feeds one total or the
    // other.
    if (cte)
        tot.qCTe = inteiro(h, "QTD_CTE");
    else
        tot.qNFe = inteiro(h, "QTD_CTE");
    // The model keeps the layout's decimals in floating point; the stored values are read as
    // exact decimals first.
    tot.vCarga = dinheiroDe(h.value(QStringLiteral("VALOR_CARGA"))).toDouble();
    // Cast without a test because conferir() has already limited the value to 0 to 5.
    tot.cUnid = TUnidMed(textoDoCampo(h, "UNIDADE_CARGA").toInt());
    tot.qCarga = dinheiroDe(h.value(QStringLiteral("QTD_CARGA"))).toDouble();

    m.infAdic.infCpl = textoDoCampo(h, "INFCPL");
    m.infAdic.infAdFisco = textoDoCampo(h, "INFADFISCO");

    // An empty map means there is no technical contact to declare, and the group is left
    // untouched.
    const QVariantMap resp = transporte::responsavelTecnico(c, emp);
    if (!resp.isEmpty()) {
        m.infRespTec.CNPJ = textoDoCampo(resp, "CNPJ");
        m.infRespTec.xContato = textoDoCampo(resp, "CONTATO");
        m.infRespTec.email = textoDoCampo(resp, "EMAIL");
        m.infRespTec.fone = textoDoCampo(resp, "FONE");
    }
}

// Sends the open manifest and returns true only once it is recorded as transmitted. That happens
// in three ways: a stored key turns out to be authorised, the sending succeeds, or a duplicate
// refusal leads to an authorised key. Before sending, either the stored signed manifest is loaded
// again or a new one is built, signed and stored. A failed sending is shown in a dialog and gives
// false, but a failure in one of the consultations is not caught here and reaches the caller.
bool EditorMDFe::transmitir(TDmMDFe& dm, AutoridadeMDFe& autoridade)
{
    if (!aberto() || !m_gravado)
        return false;
    // Another terminal may have transmitted or cancelled it meanwhile: what the database says
    // decides, and a manifest that is no longer open is never changed by a key.
    const QString naBase = m_dados.Conexao.valor(QStringLiteral("SELECT SITUACAO FROM MDFE_MASTER WHERE CODIGO = ? AND FK_EMPRESA = ?"),
                                                 {m_codigo, m_dados.idEmpresa})
                               .toString()
                               .trimmed();
    // A deleted row and a null status read as empty text, which is not 'A' either, so they take
    // this path too.
    if (naBase != QLatin1String("A")) {
        recarregar();
        m_transmitirHabilitado = false;
        return false;
    }
    m_transmitirHabilitado = false;
    dm.ConfiguraMDFe();
    TVORaMDFe& mdfe = dm.VORaMDFe;
    mdfe.Manifestos().Clear();

    // Records the authorisation with today's date and status 'T'. gravarSeAberto() tells whether
    // the row was still open: if so the same values are copied into m_cab, and if not the record
    // is reread, so the screen shows what the database holds. Saving is switched off in both
    // cases.
    auto registrarAutorizado = [&](Manifesto& man) {
        const QVariantMap campos {{QStringLiteral("PROTOCOLO"), man.MDFe().procMDFe.nProt},
                                  {QStringLiteral("CHAVE"), man.NumID()},
                                  {QStringLiteral("XML"), man.XMLOriginal()},
                                  {QStringLiteral("DATA_EMISSAO"), QDate::currentDate()},
                                  {QStringLiteral("SITUACAO"), QStringLiteral("T")}};
        Transacao t(m_dados.Conexao);
        const bool gravou = gravarSeAberto(campos);
        t.commit();
        if (gravou)
            for (auto it = campos.cbegin(); it != campos.cend(); ++it)
                m_cab.insert(it.key(), it.value());
        else
            recarregar();
        m_gravarHabilitado = false;
    };

    // A key stored by an earlier attempt may be authorised already (its answer was lost): the
    // authority is asked first, and an authorised manifest is recorded as transmitted with its
    // protocol instead of being sent again.
    const QString chave = textoDoCampo(m_cab, "CHAVE");
    const QString xml = textoDoCampo(m_cab, "XML");
    const bool incerto = envioIncerto();
    // Needs a full 44-digit key and the XML, since the consultation works on the manifest loaded
    // from it. An answer of 100 means authorised and ends here. After another answer, an uncertain
    // manifest is sent again as stored, and one that is not uncertain is built anew.
    if (chave.size() == 44 && !xml.isEmpty()) {
        mdfe.Manifestos().LoadFromString(m_cab.value(QStringLiteral("XML")).toString());
        if (mdfe.Manifestos().Count() > 0 && autoridade.consultar(mdfe) == 100) {
            m_dialogos.mensagem(QStringLiteral("MDFe já transmitido!"));
            registrarAutorizado(mdfe.Manifestos().Items(0));
            return true;
        }
    }
    if (incerto) {
        // Not found at the authority: the stored signed manifest goes again exactly as it left,
        // under its key (never rebuilt under a new code while the first sending may still arrive).
        mdfe.Manifestos().Clear();
        // The list already held this manifest for the consultation; it is loaded again so that
        // what leaves comes from the stored text and not from an object the consultation has
        // worked on.
        mdfe.Manifestos().LoadFromString(xml);
        if (mdfe.Manifestos().Count() == 0) {
            m_transmitirHabilitado = true;
            m_dialogos.mensagem(QStringLiteral("ERRO:O XML assinado guardado deste MDFe não pôde ser lido."));
            return false;
        }
    } else {
        // Pending edits are posted first, because the check and the builder also read the
        // database. When posting fails nothing is sent.
        if (!postar())
            return false;
        // Checked here although GerarMDFE() checks again: the operator gets the plain message,
        // without the "ERRO:" put before a caught exception.
        const QString problema = conferir();
        if (!problema.isEmpty()) {
            m_dialogos.mensagem(problema);
            return false;
        }
        mdfe.Manifestos().Clear();
        // The order is fixed: the XML is generated from the model, the signature covers that XML,
        // and validation looks at the signed result. A change to the model after Assinar() would
        // not be covered. A failure in any step empties the list, with nothing stored or sent.
        try {
            GerarMDFE(mdfe);
            mdfe.Manifestos().GerarMDFe();
            mdfe.Manifestos().Assinar();
            mdfe.Manifestos().Validar();
        } catch (const std::exception& e) {
            mdfe.Manifestos().Clear();
            m_dialogos.mensagem(QStringLiteral("ERRO:") + mensagemDe(e));
            return false;
        }
        Manifesto& novo = mdfe.Manifestos().Items(0);
        // The key and the signed manifest are kept before they leave.
        const QVariantMap campos {{QStringLiteral("PROTOCOLO"), novo.MDFe().procMDFe.nProt},
                                  {QStringLiteral("CHAVE"), novo.NumID()},
                                  {QStringLiteral("XML"), novo.XMLOriginal()}};
        // Committed before the sending, so that if the program stops during the exchange the row
        // already holds the key and the signed XML, and the next attempt can consult them. If the
        // row is no longer open, the throw leaves before the commit and goes to the caller, not to
        // the catch below.
        Transacao t(m_dados.Conexao);
        if (!gravarSeAberto(campos))
            throw Erro(QStringLiteral("Este MDFe não está mais aberto e não foi enviado."));
        t.commit();
        for (auto it = campos.cbegin(); it != campos.cend(); ++it)
            m_cab.insert(it.key(), it.value());
    }
    Manifesto& man = mdfe.Manifestos().Items(0);
    // Emptied so that the status and reason read in the catch belong to this sending and not to an
    // earlier exchange.
    mdfe.WebServices().Retorno.Clear();
    try {
        autoridade.enviar(mdfe);
    } catch (const std::exception& e) {
        m_transmitirHabilitado = true;
        // Gives 0 for a failure that is not a refusal, so a broken connection never enters the
        // duplicate branch.
        const int recusa = transporte::codigoDaRecusa(e);
        if (recusa == transporte::kDuplicidade || recusa == transporte::kDuplicidadeOutraChave) {
            // The number is at the authority: what it holds is recorded (the same key consulted,
            // or the other key its answer names); unresolved, the sending stays unknown.
            const QString minha = man.NumID();
            // The other key may be named in the manifest's own message or in the reason of the
            // return, so both are joined; outraChaveAutorizada() adds the exception's reason. The
            // manifest's key is copied beforehand, as the consultation works on the same object.
            const QString motivos = man.Msg() + u' ' + mdfe.WebServices().Retorno.xMotivo;
            // Only 204 speaks of this same key, so only then is it consulted. When the answer is
            // not 100, the search for another key still follows. If that finds nothing either, the
            // error is shown and the signed XML stays stored.
            if (recusa == transporte::kDuplicidade && autoridade.consultar(mdfe) == 100) {
                m_dialogos.mensagem(QStringLiteral("MDFe já transmitido!"));
                registrarAutorizado(mdfe.Manifestos().Items(0));
                return true;
            }
            if (const auto outra = transporte::outraChaveAutorizada(autoridade, mdfe, e, motivos, minha)) {
                // The manifest under the other key is not the one kept here: its key and protocol
                // are recorded, the signed manifest that did not go is dropped.
                const QVariantMap campos {{QStringLiteral("PROTOCOLO"), outra->protocolo},
                                          {QStringLiteral("CHAVE"), outra->chave},
                                          {QStringLiteral("XML"), QVariant()},
                                          {QStringLiteral("DATA_EMISSAO"), QDate::currentDate()},
                                          {QStringLiteral("SITUACAO"), QStringLiteral("T")}};
                Transacao t(m_dados.Conexao);
                const bool gravou = gravarSeAberto(campos);
                t.commit();
                // Reread whether or not the row was written, instead of patching m_cab. A false
                // result without a message means the row was no longer open, and the screen now
                // shows its current state.
                recarregar();
                m_transmitirHabilitado = false;
                m_gravarHabilitado = false;
                if (gravou)
                    m_dialogos.mensagem(transporte::mensagemOutraChave(*outra));
                return gravou;
            }
        } else if (!transporte::podeTerChegado(e)) {
            // Refused: the manifest is not authorised; the signed one is dropped and the manifest
            // is open for changes again. A failure that may have reached the authority keeps it.
            Transacao t(m_dados.Conexao);
            // Only the XML is dropped and the key stays in the row. The consultation at the start
            // needs both, so the next transmission skips it and builds a new manifest. Without
            // this, the row would still count as an uncertain sending and the refused document
            // would go out again.
            if (gravarSeAberto({{QStringLiteral("XML"), QVariant()}}))
                m_cab.insert(QStringLiteral("XML"), QVariant());
            t.commit();
        }
        QString msg = QStringLiteral("ERRO:") + mensagemDe(e);
        if (mdfe.WebServices().Retorno.cStat == 686)
            msg += u'\n' + QStringLiteral("Motivo:") + mdfe.WebServices().Retorno.xMotivo;
        m_dialogos.mensagem(msg);
        return false;
    }
    // man is the object just sent, so protocol and XML are read as the exchange left them, not as
    // they were stored before it.
    registrarAutorizado(man);
    m_dialogos.mensagem(QStringLiteral(" MDFe transmitido com sucesso!"));
    return true;
}

// Prints, makes the PDF and saves the XML, but just for status 'T'; for another status it returns
// false without a message, before the engine is configured.
bool EditorMDFe::imprimir(TDmMDFe& dm)
{
    if (situacao() != QLatin1String("T"))
        return false;
    dm.ConfiguraMDFe();
    TVORaMDFe& mdfe = dm.VORaMDFe;
    mdfe.Manifestos().Clear();
    // Loaded from the stored XML and not rebuilt from the record, so the print shows what was sent
    // even if registrations have changed since.
    mdfe.Manifestos().LoadFromString(m_cab.value(QStringLiteral("XML")).toString());
    mdfe.Manifestos().Imprimir();
    // The PDF folder is read from the company's settings on each print and has to be set before
    // ImprimirPDF().
    dm.DAMDFE().setPathPDF(
        m_dados.Conexao.valor(QStringLiteral("SELECT MDFE_PATH_MDFE FROM VENDAS_PARAMETROS WHERE EMPRESA = ?"), {m_dados.idEmpresa})
            .toString());
    mdfe.Manifestos().ImprimirPDF();
    mdfe.Manifestos().GravarXML();
    return true;
}

} // namespace quorel::mdfe
