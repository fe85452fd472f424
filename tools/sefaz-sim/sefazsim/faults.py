"""Fault injection: what requests get instead of a normal answer, one-shot or persistent."""
import collections
import itertools
import threading
import time

KINDS = {
    'refuse': 'connections are refused: the listening socket is closed while the fault lasts '
              '(`seconds`, or until it is removed; once = 2 seconds)',
    'reset': 'the TCP connection is accepted, then reset before TLS',
    'timeout': 'the request is read and never answered; the connection is held open up to '
               '`seconds` (default 300) or until the client gives up',
    'http500': 'HTTP 500 (or `status`) with an HTML body',
    'soapfault': 'HTTP 500 with a SOAP 1.2 Fault (env:Receiver)',
    'nonxml': 'HTTP 200 (or `status`) with a body that is not XML',
    'cstat': "the service's usual reply with cStat `code` (default 108 Serviço Paralisado "
             "Momentaneamente; 109 Serviço Paralisado sem Previsão)",
    'ratelimit': '656 Consumo Indevido for each request beyond `limit` (default 10) per minute '
                 'from one client to one service',
    'processing': 'consReciNFe polls answer 105 Lote em processamento',
}
CONNECTION_KINDS = ('refuse', 'reset')
INT_FIELDS = ('times', 'code', 'limit', 'status')


def parse_fault(text):
    """'KIND[,once][,times=N][,service=NAME][,code=N][,limit=N][,seconds=S][,status=N]' -> dict"""
    parts = [p.strip() for p in text.split(',') if p.strip()]
    if not parts:
        raise ValueError('empty fault description')
    fault = {'kind': parts[0]}
    for part in parts[1:]:
        if part == 'once':
            fault['times'] = 1
        elif part in ('persistent', 'always'):
            fault['times'] = None
        elif '=' in part:
            key, value = part.split('=', 1)
            fault[key.strip()] = value.strip()
        else:
            raise ValueError('unknown fault option %r' % part)
    return fault


class Faults:
    def __init__(self, services):
        self._services = {s.lower(): s for s in services}
        self._lock = threading.Lock()
        self._faults = []
        self._ids = itertools.count(1)
        self._hits = collections.defaultdict(collections.deque)

    def add(self, text):
        """Add a fault from a dict (JSON) or a description string; return it as a dict."""
        data = parse_fault(text) if isinstance(text, str) else dict(text)
        kind = data.pop('kind', None)
        if kind not in KINDS:
            raise ValueError('unknown fault kind %r (one of %s)' % (kind, ', '.join(KINDS)))
        fault = {'kind': kind, 'service': '*', 'times': None, 'fired': 0}
        if data.pop('once', False):
            fault['times'] = 1
        service = data.pop('service', '*') or '*'
        if service != '*':
            if service.lower() not in self._services:
                raise ValueError('unknown service %r' % service)
            service = self._services[service.lower()]
        fault['service'] = service
        for key, value in data.items():
            if key not in INT_FIELDS + ('seconds',):
                raise ValueError('unknown fault field %r' % key)
            if value is None:
                fault[key] = None
                continue
            fault[key] = float(value) if key == 'seconds' else int(value)
        if fault['times'] is not None and fault['times'] < 1:
            raise ValueError('times must be >= 1')
        if kind == 'cstat':
            fault.setdefault('code', 108)
        if kind == 'ratelimit':
            fault.setdefault('limit', 10)
            fault['since'] = time.monotonic()   # requests before the fault do not count
        if kind == 'timeout':
            fault.setdefault('seconds', 300.0)
        if kind == 'refuse':
            # Refused attempts cannot be counted: a one-shot refusal lasts `seconds` (default 2).
            if fault['times'] is not None:
                fault['times'] = None
                fault.setdefault('seconds', 2.0)
            if fault.get('seconds'):
                fault['until'] = time.monotonic() + fault['seconds']
        with self._lock:
            fault['id'] = next(self._ids)
            self._faults.append(fault)
        return self._public(fault)

    @staticmethod
    def _public(fault):
        return {k: v for k, v in fault.items() if k not in ('until', 'since')}

    def list(self):
        with self._lock:
            self._expire()
            return [self._public(f) for f in self._faults]

    def remove(self, fault_id):
        with self._lock:
            before = len(self._faults)
            self._faults = [f for f in self._faults if f['id'] != fault_id]
            return len(self._faults) != before

    def clear(self):
        with self._lock:
            self._faults = []

    def _expire(self):
        now = time.monotonic()
        self._faults = [f for f in self._faults if f.get('until') is None or f['until'] > now]

    def _fire(self, fault):
        fault['fired'] += 1
        if fault['times'] is not None:
            fault['times'] -= 1
            if fault['times'] <= 0:
                self._faults.remove(fault)
        return self._public(fault)

    def refusing(self):
        with self._lock:
            self._expire()
            return any(f['kind'] == 'refuse' for f in self._faults)

    def take(self, kinds, service=None):
        """The first active fault of these kinds for this service, counted as fired."""
        with self._lock:
            self._expire()
            for fault in self._faults:
                if fault['kind'] in kinds and (fault['service'] == '*' or service is None
                                               or fault['service'] == service):
                    return self._fire(fault)
        return None

    def rate_limited(self, service, client):
        """Record a request; the firing ratelimit fault when this client is over its limit."""
        now = time.monotonic()
        with self._lock:
            hits = self._hits[(client, service)]
            hits.append(now)
            while hits and hits[0] < now - 60:
                hits.popleft()
            for fault in self._faults:
                if (fault['kind'] == 'ratelimit' and fault['service'] in ('*', service)
                        and sum(1 for t in hits if t >= fault['since']) > fault['limit']):
                    return self._fire(fault)
        return None
