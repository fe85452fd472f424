"""The simulated authority: message checks in the manual's order, then each service's rules."""
import datetime
import traceback

from . import codes, dsig, soap
from .util import (NS, UF_BY_CODE, UF_CODES, VER_APLIC, cnpj_valid, cpf_valid, find, findall,
                   first_local_text, fmt_dh, from_bytes, local, mod11_dv, new_root, sub, text,
                   to_bytes)

MAX_MESSAGE = 500 * 1024

# service -> (root element, {versao: schema name}, schema rejection code)
MESSAGES = {
    'NFeStatusServico4': ('consStatServ', {'4.00': 'consStatServ'}, 215),
    'NFeAutorizacao4': ('enviNFe', {'4.00': 'enviNFe'}, 225),
    'NFeRetAutorizacao4': ('consReciNFe', {'4.00': 'consReciNFe'}, 215),
    'NFeConsultaProtocolo4': ('consSitNFe', {'4.00': 'consSitNFe'}, 215),
    'NFeInutilizacao4': ('inutNFe', {'4.00': 'inutNFe'}, 215),
    'NFeRecepcaoEvento4': ('envEvento', {'1.00': 'envEvento'}, 215),
    'NFeDistribuicaoDFe': ('distDFeInt', {'1.01': 'distDFeInt-1.01', '1.00': 'distDFeInt-1.00'}, 215),
    'CadConsultaCadastro4': ('ConsCad', {'2.00': 'ConsCad'}, 215),
}


class Call:
    """One request being answered."""

    def __init__(self, service, msg, client, now):
        self.service, self.msg, self.client, self.now = service, msg, client or {}, now
        self.data = msg.data if msg else None
        self.log = {'key': None, 'keys': [], 'results': [], 'detail': None}

    @property
    def client_doc(self):
        return self.client.get('cnpj') or self.client.get('cpf')


class Outcome:
    def __init__(self, status, body, log, content_type='application/soap+xml; charset=utf-8'):
        self.status, self.body, self.log, self.content_type = status, body, log, content_type


class Authority:
    def __init__(self, cfg, store, schemas, services):
        from .dist import Distribution
        from .events import Events
        from .nfe_rules import NFeRules
        self.cfg, self.store, self.schemas, self.services = cfg, store, schemas, services
        self.faults = None
        self.rules = NFeRules(self)
        self.events = Events(self)
        self.dist = Distribution(self)
        self.handlers = {
            'NFeStatusServico4': self.status, 'NFeAutorizacao4': self.authorize,
            'NFeRetAutorizacao4': self.receipt, 'NFeConsultaProtocolo4': self.consult,
            'NFeInutilizacao4': self.void, 'NFeRecepcaoEvento4': self.events.handle,
            'NFeDistribuicaoDFe': self.dist.handle, 'CadConsultaCadastro4': self.registry,
        }

    # -- entry points -----------------------------------------------------------------------
    def handle(self, service_name, body, client, now, forced=None):
        """Answer one SOAP request; forced = cStat imposed by fault injection."""
        service = self.services[service_name]
        try:
            msg = soap.parse(service, body) if len(body) <= MAX_MESSAGE else None
        except soap.SoapError as exc:
            return Outcome(exc.status, soap.fault(exc.code, exc.reason),
                           {'detail': exc.reason, 'soap_fault': exc.code})
        call = Call(service_name, msg, client, now)
        try:
            with self.store.transaction():
                if forced:
                    ret = self.reply(call, forced)
                elif msg is None:
                    ret = self.reply(call, 214)
                elif msg.error:
                    call.log['detail'] = msg.detail
                    ret = self.reply(call, msg.error)
                else:
                    code = self.message_checks(call)
                    ret = self.reply(call, code) if code else self.handlers[service_name](call)
        except Exception:  # a simulator bug: say so loudly
            detail = traceback.format_exc()
            return Outcome(500, soap.fault('Receiver', 'sefaz-sim internal error: ' + detail),
                           {'detail': detail, 'soap_fault': 'Receiver'})
        log = dict(call.log)
        log['cStat'] = first_local_text(ret, 'cStat')
        log['xMotivo'] = first_local_text(ret, 'xMotivo')
        log['compressed'] = bool(msg and msg.compressed)
        if not log['key'] and log['keys']:
            log['key'] = log['keys'][0]
        return Outcome(200, soap.envelope(service, ret), log)

    def message_checks(self, call):
        root_name, versions, schema_code = MESSAGES[call.service]
        data = call.data
        if local(data) != root_name or not data.tag.startswith('{%s}' % NS):
            call.log['detail'] = 'root %s, expected {%s}%s' % (data.tag, NS, root_name)
            return 516
        versao = data.get('versao')
        if versao is None:
            return 517
        if versao not in versions:
            call.log['detail'] = 'versao %s not in %s' % (versao, sorted(versions))
            return 239
        for el in data.iter():
            if isinstance(el.tag, str) and el.prefix is not None:
                call.log['detail'] = 'prefix %s: on %s' % (el.prefix, local(el))
                return 404
        ok, err = self.schemas.validate(versions[versao], data)
        if not ok:
            call.log['detail'] = err
            return schema_code
        return None

    # -- common helpers ----------------------------------------------------------------------
    @property
    def env(self):
        return self.cfg.env

    def cuf(self, call):
        """UF code of the answer: the simulator's UF, else the request's, else 35."""
        if self.cfg.uf:
            return self.cfg.uf
        for value in (first_local_text(call.data, 'cUF'), first_local_text(call.data, 'cUFAutor'),
                      (first_local_text(call.data, 'chNFe') or '')[:2]):
            if value in UF_BY_CODE:
                return value
        return '35'

    def new_prot(self, cuf, now):
        seq = self.store.next_value('prot')
        return '1%s%02d%010d' % (cuf, now.year % 100, seq)

    def new_receipt(self, cuf):
        return '%s1%012d' % (cuf, self.store.next_value('nrec'))

    def signed_check(self, root, signed, now, owner_doc):
        """Certificate and signature (290-298), then the CNPJ root (213): (code, result, detail)."""
        res = dsig.check(root, signed, now)
        if res.code:
            return res.code, res, res.detail
        cert_doc = res.ident['cnpj'] or res.ident['cpf']
        same = (cert_doc and owner_doc and len(cert_doc) == len(owner_doc)
                and (cert_doc[:8] == owner_doc[:8] if len(owner_doc) == 14 else cert_doc == owner_doc))
        if not same:
            return 213, res, 'certificate %s, document %s' % (cert_doc, owner_doc)
        return None, res, None

    def reply(self, call, code, **fmt):
        """The service's answer element carrying only a status (rejections, faults)."""
        return self.base_reply(call, code, codes.motivo(code, **fmt) if fmt else codes.motivo(code))

    def base_reply(self, call, code, motivo):
        d, now, cuf = call.data, call.now, self.cuf(call)
        service = call.service
        if service == 'NFeStatusServico4':
            ret = self._head('retConsStatServ', '4.00', code, motivo)
            sub(ret, 'cUF', cuf)
            sub(ret, 'dhRecbto', fmt_dh(now))
            if int(code) == 107:
                sub(ret, 'tMed', 1)
            elif int(code) == 108:
                sub(ret, 'dhRetorno', fmt_dh(now + datetime.timedelta(minutes=5)))
            return ret
        if service == 'NFeAutorizacao4':
            ret = self._head('retEnviNFe', '4.00', code, motivo)
            sub(ret, 'cUF', cuf)
            sub(ret, 'dhRecbto', fmt_dh(now))
            return ret
        if service == 'NFeRetAutorizacao4':
            ret = new_root('retConsReciNFe', versao='4.00')
            sub(ret, 'tpAmb', self.env)
            sub(ret, 'verAplic', VER_APLIC)
            nrec = first_local_text(d, 'nRec') or ''
            sub(ret, 'nRec', nrec if len(nrec) == 15 and nrec.isdigit() else '0' * 15)
            self._status(ret, code, motivo)
            sub(ret, 'cUF', cuf)
            sub(ret, 'dhRecbto', fmt_dh(now))
            return ret
        if service == 'NFeConsultaProtocolo4':
            ret = self._head('retConsSitNFe', '4.00', code, motivo)
            sub(ret, 'cUF', cuf)
            sub(ret, 'dhRecbto', fmt_dh(now))
            key = first_local_text(d, 'chNFe') or ''
            sub(ret, 'chNFe', key if len(key) == 44 and key.isdigit() else '0' * 44)
            return ret
        if service == 'NFeInutilizacao4':
            ret = new_root('retInutNFe', versao='4.00')
            inf = sub(ret, 'infInut')
            sub(inf, 'tpAmb', self.env)
            sub(inf, 'verAplic', VER_APLIC)
            self._status(inf, code, motivo)
            sub(inf, 'cUF', cuf)
            sub(inf, 'dhRecbto', fmt_dh(now))
            return ret
        if service == 'NFeRecepcaoEvento4':
            ret = new_root('retEnvEvento', versao='1.00')
            lote = first_local_text(d, 'idLote') or '0'
            sub(ret, 'idLote', lote if lote.isdigit() and len(lote) <= 15 else '0')
            sub(ret, 'tpAmb', self.env)
            sub(ret, 'verAplic', VER_APLIC)
            org = first_local_text(d, 'cOrgao')
            sub(ret, 'cOrgao', org if org in UF_BY_CODE or org in ('90', '91', '92') else cuf)
            self._status(ret, code, motivo)
            return ret
        if service == 'NFeDistribuicaoDFe':
            ret = self._head('retDistDFeInt', '1.01', code, motivo)
            sub(ret, 'dhResp', fmt_dh(now))
            sub(ret, 'ultNSU', '0' * 15)
            sub(ret, 'maxNSU', '0' * 15)
            return ret
        if service == 'CadConsultaCadastro4':
            ret = new_root('retConsCad', versao='2.00')
            inf = sub(ret, 'infCons')
            sub(inf, 'verAplic', VER_APLIC)
            self._status(inf, code, motivo)
            uf = first_local_text(d, 'UF')
            uf = uf if uf in UF_CODES else UF_BY_CODE[cuf]
            sub(inf, 'UF', uf)
            for tag, size in (('CNPJ', 14), ('CPF', 11), ('IE', 0)):
                value = first_local_text(d, tag)
                if value and value.isdigit() and (not size or len(value) == size):
                    sub(inf, tag, value)
                    break
            else:
                sub(inf, 'CNPJ', '0' * 14)
            sub(inf, 'dhCons', fmt_dh(now))
            sub(inf, 'cUF', UF_CODES[uf])
            return ret
        raise KeyError(service)

    def _head(self, tag, versao, code, motivo):
        ret = new_root(tag, versao=versao)
        sub(ret, 'tpAmb', self.env)
        sub(ret, 'verAplic', VER_APLIC)
        self._status(ret, code, motivo)
        return ret

    @staticmethod
    def _status(parent, code, motivo):
        sub(parent, 'cStat', '%03d' % int(code))
        sub(parent, 'xMotivo', motivo)

    # -- NFeStatusServico4 ------------------------------------------------------------------
    def status(self, call):
        d = call.data
        if text(d, 'tpAmb') != self.env:
            return self.reply(call, 252)
        if self.cfg.uf and text(d, 'cUF') != self.cfg.uf:
            return self.reply(call, 226)
        return self.reply(call, 107)

    # -- NFeAutorizacao4 --------------------------------------------------------------------
    def authorize(self, call):
        d = call.data
        for el in d.iter():
            for chunk in (el.text, el.tail if el is not d else None):
                if chunk and not chunk.strip() and any(c in chunk for c in '\r\n\t'):
                    call.log['detail'] = 'edit characters between tags in <%s>' % local(el)
                    return self.reply(call, 588)
        nfes = findall(d, 'NFe')
        sync = text(d, 'indSinc') == '1'
        if sync and len(nfes) > 1:
            return self.reply(call, 452)
        prots = [self.rules.process(nfe, call) for nfe in nfes]
        if sync:
            ret = self.reply(call, 104)
            ret.append(prots[0])
            return ret
        cuf = self.cuf(call)
        nrec = self.new_receipt(cuf)
        holder = new_root('lote')
        for prot in prots:
            holder.append(prot)
        self.store.add_receipt(nrec, cuf, self.env, fmt_dh(call.now), self.cfg.polls,
                               call.client_doc, to_bytes(holder))
        call.log['nRec'] = nrec
        ret = self.reply(call, 103)
        rec = sub(ret, 'infRec')
        sub(rec, 'nRec', nrec)
        sub(rec, 'tMed', 1)
        return ret

    # -- NFeRetAutorizacao4 -----------------------------------------------------------------
    def receipt(self, call):
        d = call.data
        nrec = text(d, 'nRec')
        call.log['nRec'] = nrec
        if text(d, 'tpAmb') != self.env:
            return self.reply(call, 252)
        row = self.store.receipt(nrec)
        if row is None:
            return self.reply(call, 106)
        if row['sender'] and call.client_doc and row['sender'][:8] != call.client_doc[:8]:
            return self.reply(call, 223)
        if self.faults and self.faults.take(('processing',), call.service):
            call.log['fault'] = 'processing'
            return self.reply(call, 105)
        if row['polls_left'] > 0:
            self.store.poll_receipt(nrec)
            return self.reply(call, 105)
        ret = self.reply(call, 104)
        for prot in from_bytes(row['prot_xml']):
            ret.append(prot)
            call.log['results'].append({'chNFe': first_local_text(prot, 'chNFe'),
                                        'cStat': first_local_text(prot, 'cStat'),
                                        'nProt': first_local_text(prot, 'nProt')})
            call.log['keys'].append(first_local_text(prot, 'chNFe'))
        return ret

    # -- NFeConsultaProtocolo4 --------------------------------------------------------------
    def key_problem(self, key):
        """Rejection for a malformed access key in a consult or event, or None."""
        if mod11_dv(key[:43]) != int(key[43]):
            return 236
        if self.cfg.uf and key[:2] != self.cfg.uf:
            return 226
        return None

    def consult(self, call):
        d = call.data
        key = text(d, 'chNFe')
        call.log['key'] = key
        if text(d, 'tpAmb') != self.env:
            return self.reply(call, 252)
        code = self.key_problem(key)
        if code:
            return self.reply(call, code)
        row = self.store.nfe(key)
        if row is None:
            return self.reply(call, 217)
        ret = self.reply(call, 100 if row['status'] == 100 else 101)
        ret.find('{%s}cUF' % NS).text = key[:2]
        ret.append(from_bytes(row['prot_xml']))
        for event in self.store.events(key):
            ret.append(from_bytes(event['proc_xml']))
        return ret

    # -- NFeInutilizacao4 -------------------------------------------------------------------
    def void(self, call):
        d = call.data
        inf = find(d, 'infInut')
        cnpj = text(inf, 'CNPJ')
        code, _, detail = self.signed_check(d, inf, call.now, cnpj)
        if code:
            call.log['detail'] = detail
            return self.reply(call, code)
        if text(inf, 'tpAmb') != self.env:
            return self.reply(call, 252)
        if self.cfg.uf and text(inf, 'cUF') != self.cfg.uf:
            return self.reply(call, 226)
        ano = int(text(inf, 'ano'))
        if ano < 6:
            return self.reply(call, 454)
        if ano > call.now.year % 100:
            return self.reply(call, 453)
        mod, serie = text(inf, 'mod'), int(text(inf, 'serie'))
        ini, fin = int(text(inf, 'nNFIni')), int(text(inf, 'nNFFin'))
        if ini > fin:
            return self.reply(call, 224)
        if self.store.voided_exact(cnpj, mod, serie, ini, fin):
            return self.reply(call, 563)
        if self.store.voided_overlap(cnpj, mod, serie, ini, fin):
            return self.reply(call, 256)
        used = self.store.numbers_used(cnpj, mod, serie, ini, fin)
        if used:
            call.log['detail'] = 'used by %s' % used['chave']
            return self.reply(call, 241)
        nprot = self.new_prot(text(inf, 'cUF'), call.now)
        ret = new_root('retInutNFe', versao='4.00')
        out = sub(ret, 'infInut', Id='ID' + nprot)
        sub(out, 'tpAmb', self.env)
        sub(out, 'verAplic', VER_APLIC)
        self._status(out, 102, codes.motivo(102))
        for tag in ('cUF', 'ano', 'CNPJ', 'mod', 'serie', 'nNFIni', 'nNFFin'):
            sub(out, tag, text(inf, tag))
        sub(out, 'dhRecbto', fmt_dh(call.now))
        sub(out, 'nProt', nprot)
        proc = new_root('ProcInutNFe', versao='4.00')
        proc.append(d)
        proc.append(from_bytes(to_bytes(ret)))
        self.store.add_voided(cnpj, mod, serie, ini, fin, text(inf, 'ano'), nprot,
                              fmt_dh(call.now), to_bytes(proc))
        call.log['results'].append({'nProt': nprot, 'range': [ini, fin], 'serie': serie})
        return ret

    # -- CadConsultaCadastro4 ---------------------------------------------------------------
    def registry(self, call):
        inf = find(call.data, 'infCons')
        uf = text(inf, 'UF')
        if self.cfg.uf and uf != UF_BY_CODE[self.cfg.uf]:
            return self.reply(call, 265)
        cnpj, cpf, ie = text(inf, 'CNPJ'), text(inf, 'CPF'), text(inf, 'IE')
        if cnpj and not cnpj_valid(cnpj):
            return self.reply(call, 258)
        if cpf and not cpf_valid(cpf):
            return self.reply(call, 263)
        row = self.store.taxpayer(doc=cnpj or cpf) if (cnpj or cpf) else self.store.taxpayer(ie=ie)
        if row is None or (row['uf'] and row['uf'] != uf):
            return self.reply(call, 259 if cnpj else 264 if cpf else 261)
        ret = self.reply(call, 111)
        cad = sub(ret.find('{%s}infCons' % NS), 'infCad')
        sub(cad, 'IE', row['ie'] or 'ISENTO')
        sub(cad, 'CNPJ' if len(row['doc']) == 14 else 'CPF', row['doc'])
        sub(cad, 'UF', uf)
        sub(cad, 'cSit', '1')
        sub(cad, 'indCredNFe', '1')
        sub(cad, 'indCredCTe', '4')
        sub(cad, 'xNome', row['name'] or 'CONTRIBUINTE ' + row['doc'])
        return ret
