"""Fault injection, from the command line and through the control API."""
import socket
import ssl
import time
import unittest

from lxml import etree

from .support import (EMIT, SimTestCase, build_event, build_inut, build_nfe, env_evento,
                      envi_nfe, simple)

STATUS = 'NFeStatusServico4'


class FaultTest(SimTestCase):
    sim_args = ('--fault', 'cstat,code=109,once,service=NFeStatusServico4', '--polls', '0')

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.at_start = [cls.sim.status().cstat for _ in range(2)]

    def setUp(self):
        self.sim.control('DELETE', '/faults')

    def add(self, text):
        status, fault = self.sim.control('POST', '/faults', text)
        self.assertEqual(status, 201, fault)
        return fault

    def test_command_line_fault_is_one_shot(self):
        self.assertEqual(self.at_start, ['109', '107'])

    def test_http_answers(self):
        cases = [  # text, kind logged, HTTP status, body check
            ('http500,once', 'http500', 500,
             lambda r: r.headers['Content-Type'].startswith('text/html')),
            ({'kind': 'soapfault', 'times': 1}, 'soapfault', 500,
             lambda r: etree.fromstring(r.body).find('.//{*}Fault/{*}Code/{*}Value').text
             == 'soap:Receiver'),
            ('nonxml,once', 'nonxml', 200, lambda r: r.ret is None and b'<br>' in r.body),
        ]
        for text, kind, status, check in cases:
            with self.subTest(kind=kind):
                self.add(text)
                reply = self.sim.status()
                self.assertEqual(reply.status, status)
                self.assertTrue(check(reply), reply.body[:200])
                self.assertEqual(self.sim.status().cstat, '107')   # one-shot
                self.assertEqual(self.sim.log()[-2]['fault'], kind)

    def test_persistent_until_removed(self):
        fault = self.add({'kind': 'cstat', 'code': 108, 'service': STATUS})
        answers = [self.sim.status() for _ in range(2)]
        self.assertEqual([(r.cstat, r.text('xMotivo')) for r in answers],
                         [('108', 'Serviço Paralisado Momentaneamente (curto prazo)')] * 2)
        self.assertEqual(self.sim.control('GET', '/faults')[1][0]['fired'], 2)
        self.assertEqual(self.sim.control('DELETE', '/faults/%d' % fault['id'])[0], 200)
        self.assertEqual(self.sim.status().cstat, '107')

    def test_service_filter(self):
        self.add('cstat,code=109,service=NFeConsultaProtocolo4')
        self.assertEqual(self.sim.status().cstat, '107')
        self.assertEqual(self.consult('3' * 44).cstat, '109')

    def test_timeout_never_answers(self):
        self.add({'kind': 'timeout', 'once': True, 'seconds': 20})
        # The client's own time-out only has to run out: an answer that was merely slow would
        # not be logged as the fault's below.
        with self.assertRaises((socket.timeout, TimeoutError)):
            self.sim.status(timeout=0.5)
        self.assertEqual(self.sim.log()[-1]['fault'], 'timeout')
        self.assertEqual(self.sim.status().cstat, '107')

    def test_refuse_and_reset(self):
        self.add('refuse')
        with self.assertRaises(ConnectionRefusedError):
            self.sim.status()
        self.sim.control('DELETE', '/faults')
        self.assertEqual(self.sim.status().cstat, '107')
        self.add('refuse,once,seconds=1')
        with self.assertRaises(ConnectionRefusedError):
            self.sim.status()
        # The refusal ends by itself after its second: poll for the first answer (the deadline
        # only guards against a hang on a busy machine).
        deadline = time.monotonic() + 60
        while True:
            try:
                answer = self.sim.status()
                break
            except ConnectionRefusedError:
                self.assertLess(time.monotonic(), deadline, 'the timed refusal never ended')
                time.sleep(0.05)
        self.assertEqual(answer.cstat, '107')
        self.add('reset,once')
        with self.assertRaises((ConnectionError, ssl.SSLError)):
            self.sim.status()
        self.assertEqual(self.sim.status().cstat, '107')

    def test_rate_limit_656(self):
        self.add({'kind': 'ratelimit', 'limit': 2, 'service': STATUS})
        answers = [self.sim.status() for _ in range(3)]
        self.assertEqual([r.cstat for r in answers], ['107', '107', '656'])
        self.assertEqual(answers[2].text('xMotivo'), 'Rejeição: Consumo Indevido')

    def test_processing_keeps_105(self):
        reply = self.authorize([build_nfe(self.emit)], sync=False)
        nrec = reply.text('infRec/nRec')
        self.add('processing,times=2')
        poll = simple('consReciNFe', '4.00', [('tpAmb', '2'), ('nRec', nrec)])
        self.assertEqual([self.sim.call('NFeRetAutorizacao4', poll).cstat for _ in range(3)],
                         ['105', '105', '104'])

    def test_cstat_reply_of_every_service_is_schema_valid(self):
        event = build_event(self.emit, '3' * 44, '110110')
        requests = [
            ('NFeStatusServico4', simple('consStatServ', '4.00', [('tpAmb', '2'), ('cUF', '35'),
                                                                  ('xServ', 'STATUS')]),
             'retConsStatServ_v4.00.xsd'),
            ('NFeAutorizacao4', envi_nfe([build_nfe(self.emit)]), 'retEnviNFe_v4.00.xsd'),
            ('NFeRetAutorizacao4', simple('consReciNFe', '4.00', [('tpAmb', '2'),
                                                                  ('nRec', '3' * 15)]),
             'retConsReciNFe_v4.00.xsd'),
            ('NFeConsultaProtocolo4', simple('consSitNFe', '4.00', [
                ('tpAmb', '2'), ('xServ', 'CONSULTAR'), ('chNFe', '3' * 44)]),
             'retConsSitNFe_v4.00.xsd'),
            ('NFeInutilizacao4', build_inut(self.emit, 1, 1), 'retInutNFe_v4.00.xsd'),
            ('NFeRecepcaoEvento4', env_evento([event]), 'retEnvEvento_v1.00.xsd'),
            ('NFeDistribuicaoDFe', simple('distDFeInt', '1.01', [('tpAmb', '2'), ('CNPJ', EMIT)]),
             'retDistDFeInt_v1.01.xsd'),
            ('CadConsultaCadastro4', simple('ConsCad', '2.00', []), 'retConsCad_v2.00.xsd'),
        ]
        for service, data, schema in requests:
            with self.subTest(service=service):
                self.add('cstat,code=108,once,service=' + service)
                reply = self.sim.call(service, data)
                self.assertEqual(reply.text('cStat') or reply.text('infCons/cStat')
                                 or reply.text('infInut/cStat'), '108')
                self.assertValid(schema, reply.ret)

    def test_control_api_rejects_bad_faults(self):
        for text in ({'kind': 'nope'}, 'timeout,service=NoSuchService', 'cstat,times=0',
                     {'kind': 'cstat', 'colour': 'red'}):
            with self.subTest(text=text):
                self.assertEqual(self.sim.control('POST', '/faults', text)[0], 400)
        self.assertEqual(self.sim.control('GET', '/faults'), (200, []))


if __name__ == '__main__':
    unittest.main()
