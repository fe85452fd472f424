"""Test helpers: a throw-away PKI, NF-e/NFC-e/event/voiding builders signed with xmlsec, the
simulator as a child process and a SOAP 1.2 client with a client certificate."""
import atexit
import base64
import copy
import datetime
import gzip
import hashlib
import http.client
import itertools
import json
import os
import re
import shutil
import ssl
import subprocess
import tempfile
import time
import unittest

import xmlsec
from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import rsa
from cryptography.hazmat.primitives.serialization import pkcs12
from cryptography.x509.oid import NameOID
from lxml import etree

TOOL = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SIM = os.path.join(TOOL, 'sefaz-sim')
SIM_CMD = [SIM] if os.access(SIM, os.X_OK) else ['/usr/bin/python3', SIM]
FIXTURES = os.path.normpath(os.path.join(TOOL, '..', '..', 'fixtures'))
SCHEMAS = os.path.join(FIXTURES, 'schemas', 'nfe')
FIXTURE_PFX = os.path.join(FIXTURES, 'certs', 'cert_cnpj_06157250000116_senha_minhasenha.pfx')

NS = 'http://www.portalfiscal.inf.br/nfe'
DS = 'http://www.w3.org/2000/09/xmldsig#'
SOAP12 = 'http://www.w3.org/2003/05/soap-envelope'
NSMAP = {'n': NS, 'ds': DS}
BRT = datetime.timezone(datetime.timedelta(hours=-3))
HOMOLOG_NAME = 'NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL'
HOMOLOG_ITEM = 'NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL'
QR_URL = 'https://www.homologacao.nfce.fazenda.sp.gov.br/NFCeConsultaPublica/Paginas/ConsultaQRCode.aspx'
URL_CHAVE = 'https://www.homologacao.nfce.fazenda.sp.gov.br/NFCeConsultaPublica'
CSC_ID, CSC = '1', 'A1B2C3D4E5F60718293A4B5C6D7E8F901234'


def with_dv(base12):
    """A CNPJ: 12 digits plus their check digits."""
    def dv(digits, weights):
        rest = sum(int(d) * w for d, w in zip(digits, weights)) % 11
        return '0' if rest < 2 else str(11 - rest)
    w1 = [5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2]
    first = dv(base12, w1)
    return base12 + first + dv(base12 + first, [6] + w1)


EMIT = with_dv('112223330001')
DEST = with_dv('445556660001')
OTHER = with_dv('778889990001')


def now():
    return datetime.datetime.now(BRT).replace(microsecond=0)


def dh(moment):
    return moment.isoformat()


def key_dv(digits43):
    total, weight = 0, 2
    for ch in reversed(digits43):
        total += int(ch) * weight
        weight = 2 if weight == 9 else weight + 1
    return 0 if total % 11 < 2 else 11 - total % 11


# -- PKI ----------------------------------------------------------------------------------
class Identity:
    """Key and certificate of a party, as PEM files for TLS and PEM bytes for signing."""

    def __init__(self, key_pem, cert_pem, folder, name):
        self.key_pem, self.cert_pem = key_pem, cert_pem
        self.key_path = os.path.join(folder, name + '.key')
        self.cert_path = os.path.join(folder, name + '.pem')
        with open(self.key_path, 'wb') as f:
            f.write(self.key_pem)
        with open(self.cert_path, 'wb') as f:
            f.write(self.cert_pem)

    @classmethod
    def of(cls, key, cert, folder, name):
        return cls(key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                                     serialization.NoEncryption()),
                   cert.public_bytes(serialization.Encoding.PEM), folder, name)


class PKI:
    """A throw-away CA issuing e-CNPJ-like certificates, each handed over as PKCS#12."""

    def __init__(self, folder):
        self.folder = folder
        self.ca_key = rsa.generate_private_key(public_exponent=65537, key_size=2048)
        name = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, 'Test CA')])
        self.ca_cert = self._cert(name, name, self.ca_key, self.ca_key, ca=True)
        self.ca_path = os.path.join(folder, 'test-ca.pem')
        with open(self.ca_path, 'wb') as f:
            f.write(self.ca_cert.public_bytes(serialization.Encoding.PEM))

    @staticmethod
    def _cert(subject, issuer, key, signer, ca=False, days=365, start_days=-1, san=None):
        moment = datetime.datetime.utcnow()
        builder = (x509.CertificateBuilder().subject_name(subject).issuer_name(issuer)
                   .public_key(key.public_key()).serial_number(x509.random_serial_number())
                   .not_valid_before(moment + datetime.timedelta(days=start_days))
                   .not_valid_after(moment + datetime.timedelta(days=days))
                   .add_extension(x509.BasicConstraints(ca=ca, path_length=None), critical=True))
        if san:
            builder = builder.add_extension(x509.SubjectAlternativeName(san), critical=False)
        return builder.sign(signer, hashes.SHA256())

    def issue(self, cnpj, name='EMPRESA TESTE LTDA', days=365, start_days=-1, otherName=True):
        key = rsa.generate_private_key(public_exponent=65537, key_size=2048)
        subject = x509.Name([x509.NameAttribute(NameOID.COUNTRY_NAME, 'BR'),
                             x509.NameAttribute(NameOID.COMMON_NAME, '%s:%s' % (name, cnpj))])
        san = [x509.OtherName(x509.ObjectIdentifier('2.16.76.1.3.3'),
                              b'\x04\x0e' + cnpj.encode())] if otherName else None
        cert = self._cert(subject, self.ca_cert.subject, key, self.ca_key, days=days,
                          start_days=start_days, san=san)
        pfx = pkcs12.serialize_key_and_certificates(
            b'test', key, cert, [self.ca_cert], serialization.BestAvailableEncryption(b'senha'))
        label = '%s-%d' % (cnpj, days)
        with open(os.path.join(self.folder, label + '.pfx'), 'wb') as f:
            f.write(pfx)
        key2, cert2, _ = pkcs12.load_key_and_certificates(pfx, b'senha')
        return Identity.of(key2, cert2, self.folder, label)


def read(path):
    with open(path, 'rb') as f:
        return f.read()


def fixture_identity(folder, name='cert_cnpj_06157250000116_senha_minhasenha.pfx',
                     password='minhasenha'):
    """A fixture certificate (legacy PKCS#12): via cryptography, else openssl -legacy
    (which also reads certificates that strict DER parsers refuse)."""
    path = os.path.join(FIXTURES, 'certs', name)
    label = os.path.splitext(name)[0]
    try:
        key, cert, _ = pkcs12.load_key_and_certificates(read(path), password.encode())
        return Identity.of(key, cert, folder, label)
    except ValueError:
        pem = subprocess.run(['openssl', 'pkcs12', '-legacy', '-nodes', '-clcerts', '-in', path,
                              '-passin', 'pass:' + password], check=True, capture_output=True).stdout
        key_pem = re.search(rb'-----BEGIN [A-Z ]*PRIVATE KEY-----.*?-----END [A-Z ]*PRIVATE KEY-----',
                            pem, re.S).group(0)
        cert_pem = re.search(rb'-----BEGIN CERTIFICATE-----.*?-----END CERTIFICATE-----',
                             pem, re.S).group(0)
        return Identity(key_pem + b'\n', cert_pem + b'\n', folder, label)


# -- signing and documents ----------------------------------------------------------------
def sign(root, signed, ident):
    """Enveloped XML-DSig of `signed` (by its Id) appended to root, as the manual requires."""
    sig = xmlsec.template.create(root, xmlsec.constants.TransformInclC14N,
                                 xmlsec.constants.TransformRsaSha1)
    root.append(sig)
    ref = xmlsec.template.add_reference(sig, xmlsec.constants.TransformSha1,
                                        uri='#' + signed.get('Id'))
    xmlsec.template.add_transform(ref, xmlsec.constants.TransformEnveloped)
    xmlsec.template.add_transform(ref, xmlsec.constants.TransformInclC14N)
    xmlsec.template.x509_data_add_certificate(
        xmlsec.template.add_x509_data(xmlsec.template.ensure_key_info(sig)))
    for node in sig.iter():   # no line breaks between tags (588), before SignedInfo is signed
        node.tail = None if node is not sig else node.tail
        if len(node):
            node.text = None
    key = xmlsec.Key.from_memory(ident.key_pem, xmlsec.constants.KeyDataFormatPem, None)
    key.load_cert_from_memory(ident.cert_pem, xmlsec.constants.KeyDataFormatPem)
    ctx = xmlsec.SignatureContext()
    ctx.key = key
    xmlsec.tree.add_ids(root, ['Id'])
    ctx.sign(sig)
    for tag in ('SignatureValue', 'X509Certificate'):
        node = sig.find('.//ds:' + tag, NSMAP)
        node.text = ''.join(node.text.split())
    return root


def E(parent, tag, value=None, **attrib):
    node = etree.SubElement(parent, '{%s}%s' % (NS, tag), **attrib)
    if value is not None:
        node.text = str(value)
    return node


def fill(parent, pairs):
    for tag, value in pairs:
        E(parent, tag, value)


def get(node, path):
    return node.find('/'.join('n:' + p for p in path.split('/')), NSMAP)


def set_text(node, path, value):
    get(node, path).text = value


def remove(node, path):
    el = get(node, path)
    el.getparent().remove(el)


def qr_code(key, tp_amb, csc_id=CSC_ID, csc=CSC, offline=None):
    """QR code version 2: online, or offline with (day, vNF, DigestValue)."""
    params = [key, '2', tp_amb]
    if offline:
        day, v_nf, digest = offline
        params += [day, v_nf, digest.encode('ascii').hex()]
    params.append(str(int(csc_id)))
    digest = hashlib.sha1(('|'.join(params) + csc).encode()).hexdigest().upper()
    return '%s?p=%s|%s' % (QR_URL, '|'.join(params), digest)


_numbers = itertools.count(int(time.time()) % 100000 * 1000)


def next_number():
    return next(_numbers) % 999999999 or 1


def build_nfe(ident, mod='55', nNF=None, cNF=None, serie='1', dhEmi=None, tpEmis='1',
              tpAmb='2', emit=EMIT, dest=DEST, price='10.00', pays=None, change=None,
              contingency=None, autxml=(), csc_id=CSC_ID, csc=CSC, qr=True, wrong_dv=False,
              edit=None, after_key=None, after_sign=None):
    """A minimal schema-valid NF-e (55) or NFC-e (65), signed by ident.

    edit(inf) changes fields before the access key is composed, after_key(inf) after it
    (before signing), after_sign(nfe) after signing.
    """
    nNF = nNF or next_number()
    moment = dhEmi or now()
    cNF = cNF or '%08d' % ((nNF * 7919 + 13) % 89999999 + 10000000)
    nfe = etree.Element('{%s}NFe' % NS, nsmap={None: NS})
    inf = E(nfe, 'infNFe', versao='4.00', Id='NFe' + '0' * 44)
    ide = E(inf, 'ide')
    fill(ide, [('cUF', '35'), ('cNF', cNF), ('natOp', 'VENDA'), ('mod', mod), ('serie', serie),
               ('nNF', nNF), ('dhEmi', dh(moment)), ('tpNF', '1'), ('idDest', '1'),
               ('cMunFG', '3550308'), ('tpImp', '1' if mod == '55' else '4'),
               ('tpEmis', tpEmis), ('cDV', '0'), ('tpAmb', tpAmb), ('finNFe', '1'),
               ('indFinal', '1'), ('indPres', '1'), ('procEmi', '0'), ('verProc', 'tests 1.0')])
    if contingency:
        fill(ide, [('dhCont', dh(contingency)), ('xJust', 'SEM CONEXAO COM A SEFAZ AUTORIZADORA')])
    em = E(inf, 'emit')
    fill(em, [('CNPJ', emit), ('xNome', 'EMPRESA TESTE LTDA')])
    addr = E(em, 'enderEmit')
    fill(addr, [('xLgr', 'RUA A'), ('nro', '1'), ('xBairro', 'CENTRO'), ('cMun', '3550308'),
                ('xMun', 'SAO PAULO'), ('UF', 'SP'), ('CEP', '01001000')])
    fill(em, [('IE', '111222333444'), ('CRT', '3')])
    if dest:
        de = E(inf, 'dest')
        fill(de, [('CNPJ', dest), ('xNome', HOMOLOG_NAME)])
        addr = E(de, 'enderDest')
        fill(addr, [('xLgr', 'RUA B'), ('nro', '2'), ('xBairro', 'CENTRO'), ('cMun', '3550308'),
                    ('xMun', 'SAO PAULO'), ('UF', 'SP'), ('CEP', '01001000')])
        E(de, 'indIEDest', '9')
    for doc in autxml:
        E(E(inf, 'autXML'), 'CNPJ', doc)
    det = E(inf, 'det', nItem='1')
    prod = E(det, 'prod')
    fill(prod, [('cProd', '1'), ('cEAN', 'SEM GTIN'),
                ('xProd', HOMOLOG_ITEM if mod == '65' else 'PRODUTO TESTE'), ('NCM', '61091000'),
                ('CFOP', '5102'), ('uCom', 'UN'), ('qCom', '1.0000'), ('vUnCom', price),
                ('vProd', price), ('cEANTrib', 'SEM GTIN'), ('uTrib', 'UN'), ('qTrib', '1.0000'),
                ('vUnTrib', price), ('indTot', '1')])
    tax = E(det, 'imposto')
    icms = E(E(tax, 'ICMS'), 'ICMS00')
    fill(icms, [('orig', '0'), ('CST', '00'), ('modBC', '3'), ('vBC', price), ('pICMS', '0.00'),
                ('vICMS', '0.00')])
    E(E(E(tax, 'PIS'), 'PISNT'), 'CST', '07')
    E(E(E(tax, 'COFINS'), 'COFINSNT'), 'CST', '07')
    tot = E(E(inf, 'total'), 'ICMSTot')
    fill(tot, [('vBC', price), ('vICMS', '0.00'), ('vICMSDeson', '0.00'), ('vFCP', '0.00'),
               ('vBCST', '0.00'), ('vST', '0.00'), ('vFCPST', '0.00'), ('vFCPSTRet', '0.00'),
               ('vProd', price), ('vFrete', '0.00'), ('vSeg', '0.00'), ('vDesc', '0.00'),
               ('vII', '0.00'), ('vIPI', '0.00'), ('vIPIDevol', '0.00'), ('vPIS', '0.00'),
               ('vCOFINS', '0.00'), ('vOutro', '0.00'), ('vNF', price)])
    E(E(inf, 'transp'), 'modFrete', '9')
    pag = E(inf, 'pag')
    for value in pays or [price]:
        fill(E(pag, 'detPag'), [('tPag', '01'), ('vPag', value)])
    if change is not None:
        E(pag, 'vTroco', change)
    if edit:
        edit(inf)
    g = {c.tag.split('}')[1]: c.text for c in ide}
    body = (g['cUF'] + g['dhEmi'][2:4] + g['dhEmi'][5:7] + get(inf, 'emit/CNPJ').text + g['mod']
            + g['serie'].zfill(3) + g['nNF'].zfill(9) + g['tpEmis'] + g['cNF'])
    digit = (key_dv(body) + (1 if wrong_dv else 0)) % 10
    set_text(ide, 'cDV', str(digit))
    key = body + str(digit)
    inf.set('Id', 'NFe' + key)
    if after_key:
        after_key(inf)
    sign(nfe, inf, ident)
    if mod == '65' and qr:
        digest = nfe.find('.//ds:DigestValue', NSMAP).text
        offline = (g['dhEmi'][8:10], get(inf, 'total/ICMSTot/vNF').text, digest) \
            if g['tpEmis'] == '9' else None
        supl = etree.Element('{%s}infNFeSupl' % NS)
        fill(supl, [('qrCode', qr_code(key, g['tpAmb'], csc_id, csc, offline)),
                    ('urlChave', URL_CHAVE)])
        nfe.find('ds:Signature', NSMAP).addprevious(supl)
    if after_sign:
        after_sign(nfe)
    return nfe


def key_of(nfe):
    return nfe.find('n:infNFe', NSMAP).get('Id')[3:]


def digest_of(nfe):
    return nfe.find('.//ds:DigestValue', NSMAP).text


def envi_nfe(nfes, sync=True, id_lote='1', prefix=False):
    envi = etree.Element('{%s}enviNFe' % NS, nsmap={'nfe' if prefix else None: NS}, versao='4.00')
    E(envi, 'idLote', id_lote)
    E(envi, 'indSinc', '1' if sync else '0')
    for nfe in nfes:
        envi.append(copy.deepcopy(nfe))
    return envi


CCE_CONDITIONS = (
    'A Carta de Correcao e disciplinada pelo paragrafo 1o-A do art. 7o do Convenio S/N, de 15 de '
    'dezembro de 1970 e pode ser utilizada para regularizacao de erro ocorrido na emissao de '
    'documento fiscal, desde que o erro nao esteja relacionado com: I - as variaveis que '
    'determinam o valor do imposto tais como: base de calculo, aliquota, diferenca de preco, '
    'quantidade, valor da operacao ou da prestacao; II - a correcao de dados cadastrais que '
    'implique mudanca do remetente ou do destinatario; III - a data de emissao ou de saida.')


def build_event(ident, key, tp, seq=1, author=EMIT, nprot=None, cOrgao=None, dhEvento=None,
                edit=None):
    """A signed evento: 110111 (needs nprot), 110110, or a manifestation 2102xx."""
    ev = etree.Element('{%s}evento' % NS, nsmap={None: NS}, versao='1.00')
    inf = E(ev, 'infEvento', Id='ID%s%s%02d' % (tp, key, seq))
    org = cOrgao or (key[:2] if tp.startswith('1101') else '91')
    fill(inf, [('cOrgao', org), ('tpAmb', '2'), ('CNPJ', author), ('chNFe', key),
               ('dhEvento', dh(dhEvento or now())), ('tpEvento', tp), ('nSeqEvento', seq),
               ('verEvento', '1.00')])
    det = E(inf, 'detEvento', versao='1.00')
    if tp == '110111':
        fill(det, [('descEvento', 'Cancelamento'), ('nProt', nprot),
                   ('xJust', 'ERRO NA DIGITACAO DO PEDIDO')])
    elif tp == '110110':
        fill(det, [('descEvento', 'Carta de Correcao'),
                   ('xCorrecao', 'CORRECAO NUMERO %d DO ENDERECO' % seq),
                   ('xCondUso', CCE_CONDITIONS)])
    else:
        desc = {'210200': 'Confirmacao da Operacao', '210210': 'Ciencia da Operacao',
                '210220': 'Desconhecimento da Operacao', '210240': 'Operacao nao Realizada'}[tp]
        E(det, 'descEvento', desc)
        if tp == '210240':
            E(det, 'xJust', 'MERCADORIA NAO ENTREGUE')
    if edit:
        edit(inf)
    return sign(ev, inf, ident)


def env_evento(events, id_lote='1'):
    env = etree.Element('{%s}envEvento' % NS, nsmap={None: NS}, versao='1.00')
    E(env, 'idLote', id_lote)
    for ev in events:
        env.append(ev)
    return env


def build_inut(ident, ini, fin, cnpj=EMIT, mod='55', serie='1', ano=None):
    ano = ano or '%02d' % (now().year % 100)
    inut = etree.Element('{%s}inutNFe' % NS, nsmap={None: NS}, versao='4.00')
    inf = E(inut, 'infInut', Id='ID35%s%s%s%03d%09d%09d' % (ano, cnpj, mod, int(serie), ini, fin))
    fill(inf, [('tpAmb', '2'), ('xServ', 'INUTILIZAR'), ('cUF', '35'), ('ano', ano),
               ('CNPJ', cnpj), ('mod', mod), ('serie', serie), ('nNFIni', ini), ('nNFFin', fin),
               ('xJust', 'NUMERACAO PULADA POR FALHA DO SISTEMA')])
    return sign(inut, inf, ident)


def simple(tag, versao, pairs):
    root = etree.Element('{%s}%s' % (NS, tag), nsmap={None: NS}, versao=versao)
    fill(root, pairs)
    return root


# -- the simulator and the client -----------------------------------------------------------
def envelope(service, data, zipped=False):
    wsdl = 'http://www.portalfiscal.inf.br/nfe/wsdl/' + service
    env = etree.Element('{%s}Envelope' % SOAP12, nsmap={'soap12': SOAP12})
    holder = etree.SubElement(env, '{%s}Body' % SOAP12)
    if service == 'NFeDistribuicaoDFe':
        holder = etree.SubElement(holder, '{%s}nfeDistDFeInteresse' % wsdl, nsmap={None: wsdl})
    if zipped:
        msg = etree.SubElement(holder, '{%s}nfeDadosMsgZip' % wsdl, nsmap={None: wsdl})
        msg.text = base64.b64encode(gzip.compress(etree.tostring(data, encoding='utf-8'))).decode()
    else:
        msg = etree.SubElement(holder, '{%s}nfeDadosMsg' % wsdl, nsmap={None: wsdl})
        msg.append(copy.deepcopy(data))
    return etree.tostring(env, xml_declaration=True, encoding='utf-8')


class Reply:
    def __init__(self, status, headers, body):
        self.status, self.headers, self.body = status, headers, body
        self.ret = None
        try:
            root = etree.fromstring(body)
            holder = root.find('{%s}Body' % SOAP12)[0]
            while holder is not None and not holder.tag.startswith('{%s}' % NS):
                holder = holder[0] if len(holder) else None
            self.ret = holder
        except (etree.XMLSyntaxError, TypeError, IndexError):
            pass

    def text(self, path):
        node = get(self.ret, path) if path else self.ret
        return None if node is None else node.text

    @property
    def cstat(self):
        return self.text('cStat')

    def prots(self):
        return self.ret.findall('n:protNFe', NSMAP)


def _run_folder():
    """A folder for the whole test run, removed when it ends."""
    folder = tempfile.mkdtemp(prefix='sefaz-sim-run-')
    atexit.register(shutil.rmtree, folder, True)
    return folder


# The simulator's own CA and server certificate, kept from its first start in a fresh state folder
# (where it makes them) and put in every later fresh state folder: each start would otherwise
# make two RSA keys of its own, the greater part of its start-up. A restart on a state folder
# (PersistenceTest) still finds what that folder holds.
SERVER_PKI_FILES = ('ca.pem', 'ca.key', 'server.pem', 'server.key')
_server_pki = []


class Simulator:
    """sefaz-sim as a child process on free ports with its own state folder."""

    def __init__(self, *args, client=None, state=None):
        self.folder = tempfile.mkdtemp(prefix='sefaz-sim-test-')
        self.state = state or os.path.join(self.folder, 'state')
        if state is None and _server_pki:
            os.makedirs(self.state)
            for name in SERVER_PKI_FILES:
                shutil.copy2(os.path.join(_server_pki[0], name), self.state)
        self.client = client
        self.errors = open(os.path.join(self.folder, 'stderr.txt'), 'w+')
        self.proc = subprocess.Popen(
            SIM_CMD + ['--state', self.state, '--schemas', SCHEMAS, '--csc', '%s:%s:%s' % (EMIT, CSC_ID, CSC)]
            + list(args), stdout=subprocess.PIPE, stderr=self.errors, text=True)
        line = self.proc.stdout.readline()
        if not line:
            self.errors.seek(0)
            raise RuntimeError('sefaz-sim did not start: ' + self.errors.read())
        self.info = json.loads(line)
        self.port, self.control_port = self.info['https_port'], self.info['control_port']
        if state is None and not _server_pki:
            kept = os.path.join(_run_folder(), 'server-pki')
            os.makedirs(kept)
            for name in SERVER_PKI_FILES:
                shutil.copy2(os.path.join(self.state, name), kept)
            _server_pki.append(kept)

    def stop(self):
        self.proc.terminate()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self.proc.stdout.close()
        self.errors.close()

    def cleanup(self):
        self.stop()
        shutil.rmtree(self.folder, ignore_errors=True)

    def context(self, client='default'):
        ctx = ssl.create_default_context(cafile=self.info['ca'])
        ident = self.client if client == 'default' else client
        if ident is not None:
            ctx.load_cert_chain(ident.cert_path, ident.key_path)
        return ctx

    def post(self, path, body, content_type='application/soap+xml; charset=utf-8', client='default',
             timeout=15):
        conn = http.client.HTTPSConnection('127.0.0.1', self.port, timeout=timeout,
                                           context=self.context(client))
        try:
            conn.request('POST', path, body=body, headers={'Content-Type': content_type})
            resp = conn.getresponse()
            return Reply(resp.status, dict(resp.getheaders()), resp.read())
        finally:
            conn.close()

    def call(self, service, data, zipped=False, **kw):
        return self.post('/ws/' + service, envelope(service, data, zipped), **kw)

    def status(self, **kw):
        return self.call('NFeStatusServico4', simple('consStatServ', '4.00', [
            ('tpAmb', '2'), ('cUF', '35'), ('xServ', 'STATUS')]), **kw)

    def control(self, method, path, data=None):
        conn = http.client.HTTPConnection('127.0.0.1', self.control_port, timeout=10)
        try:
            body = None if data is None else (data if isinstance(data, str) else json.dumps(data))
            conn.request(method, path, body=body)
            resp = conn.getresponse()
            raw = resp.read().decode()
            if resp.getheader('Content-Type', '').startswith('application/x-ndjson'):
                return resp.status, [json.loads(x) for x in raw.splitlines() if x]
            return resp.status, json.loads(raw)
        finally:
            conn.close()

    def log(self):
        return self.control('GET', '/log')[1]


_SCHEMAS = {}
_shared = {}


def shared_pki():
    """The test PKI with the issuer's and the recipient's identities, made once for the run: the
    classes only read them (one that issues more gives them names of their own), and each made
    three RSA keys again."""
    if not _shared:
        pki = PKI(_run_folder())
        _shared.update(pki=pki, emit=pki.issue(EMIT), dest=pki.issue(DEST, 'DESTINATARIO LTDA'))
    return _shared['pki'], _shared['emit'], _shared['dest']


class SimTestCase(unittest.TestCase):
    """One simulator per test class; PKI with the issuer's certificate as the client's."""
    sim_args = ()

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix='sefaz-sim-pki-')
        cls.pki, cls.emit, cls.dest = shared_pki()
        cls.sim = Simulator(*cls.sim_args, client=cls.emit)

    @classmethod
    def tearDownClass(cls):
        cls.sim.cleanup()
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def authorize(self, nfes, sync=True, **kw):
        return self.sim.call('NFeAutorizacao4', envi_nfe(nfes, sync), **kw)

    def authorized(self, **kw):
        """An NF-e authorised by the simulator: (nfe, protocol number)."""
        nfe = build_nfe(self.emit, **kw)
        reply = self.authorize([nfe])
        self.assertEqual(reply.text('protNFe/infProt/cStat'), '100', reply.text('protNFe/infProt/xMotivo'))
        return nfe, reply.text('protNFe/infProt/nProt')

    def consult(self, key):
        return self.sim.call('NFeConsultaProtocolo4', simple('consSitNFe', '4.00', [
            ('tpAmb', '2'), ('xServ', 'CONSULTAR'), ('chNFe', key)]))

    def event(self, events, **kw):
        return self.sim.call('NFeRecepcaoEvento4', env_evento(events), **kw)

    def assertValid(self, schema_file, element):
        if schema_file not in _SCHEMAS:
            path = os.path.join(SCHEMAS, schema_file)
            _SCHEMAS[schema_file] = etree.XMLSchema(etree.fromstring(read(path), base_url=path))
        schema = _SCHEMAS[schema_file]
        doc = etree.fromstring(etree.tostring(element))
        self.assertTrue(schema.validate(doc), '%s: %s' % (schema_file, schema.error_log))
