"""Command line of sefaz-sim."""
import argparse
import json
import os
import signal
import sys
import tempfile
import textwrap
import threading

from . import codes, faults, pki, soap
from .util import UF_BY_CODE, UF_CODES, Clock, cnpj_valid

TOOL_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SERVICES_FILE = os.path.join(TOOL_DIR, 'services.txt')
DEFAULT_SCHEMAS = os.path.normpath(os.path.join(TOOL_DIR, '..', '..', 'fixtures', 'schemas', 'nfe'))
DEFAULT_STATE = os.path.join(tempfile.gettempdir(), 'sefaz-sim')


def _epilog():
    services = soap.load_services(SERVICES_FILE)
    lines = ['services (path on https://127.0.0.1:PORT; SOAP action namespace '
             'http://www.portalfiscal.inf.br/nfe/wsdl/NAME):']
    lines += ['  %-22s %-28s %s' % (n, s.path, ' '.join(s.operations)) for n, s in services.items()]
    lines += ['', 'checks, in order (first failure answers):',
              '  message: size 500 KB (214), well-formed (243), UTF-8 (402), gzip+base64 (244), '
              'root (516),',
              '    versao (517, 239), no namespace prefix (404), official schema (225 batch, 215 '
              'others),',
              '    no line breaks/tabs between tags of enviNFe (588), indSinc=1 with one NF-e '
              '(452)',
              '  each NF-e: signing certificate (290, 291, 292), signature standard (298) and value '
              '(297),',
              '    certificate CNPJ root = issuer (213), Id = key fields (502), key check digit '
              '(253), UF (226),',
              '    cNF (897), dhEmi ahead >5 min (703), NFC-e late >5 min (704), NF-e >30 days '
              '(228), tpAmb (252),',
              '    contingency dhCont/xJust (556, 557, 558), issuer CNPJ (207), recipient (719), '
              'homologação',
              '    names (598, 373), vProd (564), vNF (610), NFC-e payments (865, 866, 869), NFC-e '
              'QR code',
              '    (394, 398, 397, 462, 464), voided number (206), duplicate key (204) or number '
              '(539)',
              '  events: tpAmb, tpEvento, verEvento, detEvento schema (252, 491, 492, 493), '
              'signature, Id (572),',
              '    key (236, 226), cOrgao (455), dhEvento (578, 577), NF-e known (494), author '
              '(574, 575),',
              '    duplicate (573), then per type (222, 501/155, 580, 784, 650, 651, 655)',
              '', 'fault kinds (--fault and POST /faults):']
    for kind, desc in faults.KINDS.items():
        lines += textwrap.wrap(desc, 92, initial_indent='  %-11s' % kind, subsequent_indent=' ' * 13)
    lines += ['',
              'fault description: KIND[,once|,times=N][,service=NAME][,code=N][,limit=N][,seconds=S]'
              '[,status=N]',
              '  persistent unless once/times=N is given; service defaults to every service.',
              '  e.g. --fault timeout,once,service=NFeAutorizacao4  --fault cstat,code=109',
              '',
              'control API (plain HTTP on 127.0.0.1:CONTROL_PORT, JSON):',
              '  GET    /status            ports, environment, active faults, request count',
              '  GET    /faults            active faults',
              '  POST   /faults            add: a JSON object {"kind":..,"times":..,"service":..,'
              '"code":..,',
              '                            "limit":..,"seconds":..,"status":..}, a list of them, '
              'or a description string',
              '  DELETE /faults[/ID]       remove all faults, or one',
              '  GET    /log?since=SEQ     request log entries after SEQ (JSON lines)',
              '  GET    /clock             simulator time; POST /clock {"offset":S} or '
              '{"advance":S}',
              '  POST   /reset             forget documents, events, voided ranges, receipts, NSUs',
              '',
              'request log: one JSON object per line (--log): seq, time, remote, path, service, '
              'action,',
              '  http_status, cStat, xMotivo, key, keys, results [{chNFe, cStat, nProt, detail}], '
              'client_cnpj,',
              '  client_cpf, client_subject, fault, compressed, detail, ms.',
              '',
              'cStat codes answered: ' + ' '.join(str(c) for c in sorted(codes.TEXTS)),
              '  (--codes prints them with their texts)',
              '',
              'On start one JSON line goes to stdout: {"https_port", "control_port", "state", "ca", '
              '"env"}.']
    return '\n'.join(lines)


def build_parser():
    p = argparse.ArgumentParser(
        prog='sefaz-sim', formatter_class=argparse.RawDescriptionHelpFormatter,
        description='Simulator of the NF-e/NFC-e 4.00 web services of the Brazilian tax '
                    'authorities (SOAP 1.2 over HTTPS with client certificate), for client tests.',
        epilog=_epilog())
    p.add_argument('--port', type=int, default=0,
                   help='HTTPS port on 127.0.0.1 (0 = pick a free one; printed at start)')
    p.add_argument('--control-port', type=int, default=0,
                   help='plain-HTTP control port on 127.0.0.1 (0 = pick; -1 = no control API)')
    p.add_argument('--state', default=DEFAULT_STATE,
                   help='state folder: test CA (ca.pem), server certificate, store, log '
                        '(default %(default)s)')
    p.add_argument('--schemas', default=DEFAULT_SCHEMAS,
                   help='folder of the official NF-e XSDs (default %(default)s)')
    p.add_argument('--client-ca', metavar='FILE',
                   help='trust only client certificates issued by these CA certificates (PEM); '
                        'default: any client certificate is accepted and recorded')
    p.add_argument('--no-client-cert', action='store_true',
                   help='do not require a client certificate (one presented is still recorded)')
    p.add_argument('--env', choices=('1', '2'), default='2',
                   help='environment answered: 1 production, 2 homologação (default 2); other '
                        'tpAmb -> 252')
    p.add_argument('--uf', help='UF of the simulated authority (code or letters): documents and '
                                'requests of other UFs get 226; default: any UF')
    p.add_argument('--csc', action='append', default=[], metavar='CNPJ:ID:TOKEN',
                   help='CSC of an NFC-e issuer for QR-code checks (repeatable; CNPJ * = any '
                        'issuer); NFC-e whose CSC id is not configured get 462')
    p.add_argument('--taxpayer', action='append', default=[], metavar='CNPJ[:IE[:UF[:NAME]]]',
                   help='registered taxpayer for CadConsultaCadastro4 (repeatable); issuers of '
                        'authorised documents are registered automatically')
    p.add_argument('--polls', type=int, default=1,
                   help='consReciNFe polls answered 105 before 104 for each receipt (default 1)')
    p.add_argument('--cancel-minutes-55', type=float, default=1440,
                   help='NF-e cancellation in time (135) within this many minutes of '
                        'authorisation, later 155, after 7 days 501 (default 1440)')
    p.add_argument('--cancel-minutes-65', type=float, default=30,
                   help='same for NFC-e (default 30)')
    p.add_argument('--dist-full', action='store_true',
                   help='distribution gives the recipient the full nfeProc at once instead of a '
                        'resNFe summary until its 210200/210210 manifestation')
    p.add_argument('--fault', action='append', default=[], metavar='FAULT',
                   help='fault injected from the start (repeatable); see below')
    p.add_argument('--clock-offset', type=float, default=0,
                   help='seconds added to the simulator clock (also POST /clock)')
    p.add_argument('--log', metavar='FILE', help='request log (default STATE/requests.jsonl)')
    p.add_argument('--verbose', action='store_true', help='also print each log line to stderr')
    p.add_argument('--reset', action='store_true', help='forget stored documents at start')
    p.add_argument('--port-file', metavar='FILE',
                   help='also write the start-up JSON line to FILE')
    p.add_argument('--issue-cert', metavar='CNPJ',
                   help='issue a client/signing certificate for CNPJ from the state CA '
                        '(ICP-Brasil otherName and CN "NAME:CNPJ"), write --out and exit')
    p.add_argument('--out', metavar='FILE.pfx',
                   help='PKCS#12 written by --issue-cert (FILE.pem and FILE.key beside it)')
    p.add_argument('--password', default='', help='password of the --out PKCS#12')
    p.add_argument('--cert-name', default='EMPRESA DE TESTE', help='holder name for --issue-cert')
    p.add_argument('--codes', action='store_true', help='print the cStat codes and texts and exit')
    return p


def _uf_code(value):
    if value is None:
        return None
    value = value.strip().upper()
    if value in UF_CODES:
        return UF_CODES[value]
    if value in UF_BY_CODE:
        return value
    raise SystemExit('sefaz-sim: unknown UF %r' % value)


def _csc_table(items):
    table = {}
    for item in items:
        parts = item.split(':', 2)
        if len(parts) != 3 or not parts[1].isdigit() or not parts[2]:
            raise SystemExit('sefaz-sim: --csc expects CNPJ:ID:TOKEN, got %r' % item)
        table[(parts[0], int(parts[1]))] = parts[2]
    return table


def main(argv=None):
    args = build_parser().parse_args(argv)
    if args.codes:
        for code, txt in sorted(codes.TEXTS.items()):
            print('%d\t%s' % (code, txt))
        return 0
    args.state = os.path.abspath(args.state)
    os.makedirs(args.state, exist_ok=True)
    if args.issue_cert:
        if not args.out:
            raise SystemExit('sefaz-sim: --issue-cert needs --out FILE.pfx')
        if not cnpj_valid(args.issue_cert):
            print('sefaz-sim: warning: %s has invalid check digits' % args.issue_cert,
                  file=sys.stderr)
        print(pki.issue_client_cert(args.state, args.issue_cert, args.out, args.password,
                                    args.cert_name))
        return 0

    from .authority import Authority
    from .schemas import Schemas
    from .server import App, RequestLog, SoapServer, control_server
    from .store import Store

    args.uf = _uf_code(args.uf)
    args.csc = _csc_table(args.csc)
    args.cancel_minutes = {'55': args.cancel_minutes_55, '65': args.cancel_minutes_65}
    pki_paths = pki.ensure_server_pki(args.state)
    args.ca_path = pki_paths['ca.pem']
    services = soap.load_services(SERVICES_FILE)
    schemas = Schemas(args.schemas)
    store = Store(args.state)
    if args.reset:
        store.reset()
    for item in args.taxpayer:
        doc, ie, uf, name = (item.split(':', 3) + [None] * 3)[:4]
        store.add_taxpayer(doc, ie, uf.upper() if uf else None, name)
    fault_table = faults.Faults(services)
    for text in args.fault:
        try:
            fault_table.add(text)
        except ValueError as exc:
            raise SystemExit('sefaz-sim: --fault %s: %s' % (text, exc))
    clock = Clock(args.clock_offset)
    authority = Authority(args, store, schemas, services)
    authority.faults = fault_table
    log = RequestLog(args.log or os.path.join(args.state, 'requests.jsonl'), args.verbose)
    app = App(args, authority, fault_table, log, clock, store, services)

    context = pki.server_context(pki_paths, args.client_ca, not args.no_client_cert)
    app.soap_server = SoapServer(app, args.port, context)
    threads = [threading.Thread(target=app.soap_server.serve_forever, daemon=True)]
    if args.control_port >= 0:
        app.control_server = control_server(app, args.control_port)
        threads.append(threading.Thread(target=app.control_server.serve_forever, daemon=True))
    for thread in threads:
        thread.start()

    ready = {'https_port': app.soap_server.port,
             'control_port': app.control_server.server_address[1] if app.control_server else None,
             'state': args.state, 'ca': args.ca_path,
             'env': args.env}
    line = json.dumps(ready)
    if args.port_file:
        with open(args.port_file, 'w') as f:
            f.write(line + '\n')
    print(line, flush=True)
    print('sefaz-sim: https://127.0.0.1:%d%s (CA %s)%s' % (
        ready['https_port'], services['NFeStatusServico4'].path, ready['ca'],
        ', control http://127.0.0.1:%d/status' % ready['control_port']
        if ready['control_port'] else ''), file=sys.stderr, flush=True)

    stop = threading.Event()
    for sig in (signal.SIGTERM, signal.SIGINT):
        signal.signal(sig, lambda *_: stop.set())
    stop.wait()
    app.soap_server.stop()
    # The control loop is not waited for (its shutdown() waits up to half a second for the loop's
    # next look, on every stop of every test's simulator): the process ends, and the loop's
    # daemon thread with it.
    if app.control_server:
        app.control_server.server_close()
    return 0
