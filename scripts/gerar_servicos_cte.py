#!/usr/bin/env python3
"""Writes the program's CT-e / CT-e OS / GTV-e service table (INI).

Usage: gerar_servicos_cte.py <output .ini>

The layout of the table (which sections exist, which redirect with "Usar", which keys each
holds) is fixed here; the addresses are those at hand. A state whose addresses are not at hand
keeps its keys empty, so asking for one of its services names the section and the file instead
of sending to a wrong place (README.md lists the states filled). Run again after editing the
addresses below; the output is committed.
"""
import sys

ESTADOS = ['AC', 'AL', 'AM', 'AP', 'BA', 'CE', 'DF', 'ES', 'GO', 'MA', 'MG', 'MS', 'MT', 'PA', 'PB', 'PE',
           'PI', 'PR', 'RJ', 'RN', 'RO', 'RR', 'RS', 'SC', 'SE', 'SP', 'TO']
PROPRIOS = ['MG', 'MS', 'MT', 'PR', 'SP']          # authorise on their own servers
VIA_SP = ['AP', 'PE', 'RR']                          # served by SP's authoriser
VIA_SVRS = [e for e in ESTADOS if e not in PROPRIOS + VIA_SP]
AMBIENTES = ['P', 'H']
SETE = ['RecepcaoEvento', 'CTeRecepcao', 'CTeRetRecepcao', 'CTeInutilizacao', 'CTeConsultaProtocolo',
        'CTeStatusServico', 'CTeConsultaCadastro']
# Services of layout 4.00 (no asynchronous reception and no voiding of numbers any more).
QUATRO = ['CTeRecepcaoSinc', 'CTeConsultaProtocolo', 'CTeStatusServico', 'RecepcaoEvento', 'CTeRecepcaoOS',
          'CTeRecepcaoGTVe']


def svrs(amb):
    host = 'https://cte.svrs.rs.gov.br' if amb == 'P' else 'https://cte-homologacao.svrs.rs.gov.br'
    portal = 'https://dfe-portal.svrs.rs.gov.br/cte'
    v3 = {
        'RecepcaoEvento': host + '/ws/cterecepcaoevento/cterecepcaoevento.asmx',
        'CTeRecepcao': host + '/ws/cterecepcao/CteRecepcao.asmx',
        'CTeRetRecepcao': host + '/ws/cteretrecepcao/cteRetRecepcao.asmx',
        'CTeInutilizacao': host + '/ws/cteinutilizacao/cteinutilizacao.asmx',
        'CTeConsultaProtocolo': host + '/ws/cteconsulta/CteConsulta.asmx',
        'CTeStatusServico': host + '/ws/ctestatusservico/CteStatusServico.asmx',
        'CTeConsultaCadastro': '',
        'CTeRecepcaoOS': host + '/ws/cterecepcaoos/cterecepcaoos.asmx',
        'CTeRecepcaoSinc': host + '/ws/cterecepcaosinc/cterecepcaosinc.asmx',
        'CTeRecepcaoGTVe': host + '/ws/cterecepcaogtve/cterecepcaogtve.asmx',
    }
    v4 = {
        'CTeRecepcaoSinc': host + '/ws/CTeRecepcaoSincV4/CTeRecepcaoSincV4.asmx',
        'CTeConsultaProtocolo': host + '/ws/CTeConsultaV4/CTeConsultaV4.asmx',
        'CTeStatusServico': host + '/ws/CTeStatusServicoV4/CTeStatusServicoV4.asmx',
        'RecepcaoEvento': host + '/ws/CTeRecepcaoEventoV4/CTeRecepcaoEventoV4.asmx',
        'CTeRecepcaoOS': host + '/ws/CTeRecepcaoOSV4/CTeRecepcaoOSV4.asmx',
        'CTeRecepcaoGTVe': host + '/ws/CTeRecepcaoGTVeV4/CTeRecepcaoGTVeV4.asmx',
    }
    return v3, v4, portal + '/qrCode', portal


def sp(amb):
    host = 'https://nfe.fazenda.sp.gov.br' if amb == 'P' else 'https://homologacao.nfe.fazenda.sp.gov.br'
    ws = host + '/CTeWS/WS/'
    v3 = {
        'RecepcaoEvento': ws + 'CTeRecepcaoEvento.asmx',
        'CTeRecepcao': ws + 'CTeRecepcao.asmx',
        'CTeRetRecepcao': ws + 'CTeRetRecepcao.asmx',
        'CTeInutilizacao': ws + 'CTeInutilizacao.asmx',
        'CTeConsultaProtocolo': ws + 'CTeConsulta.asmx',
        'CTeStatusServico': ws + 'CTeStatusServico.asmx',
        'CTeConsultaCadastro': '',
        'CTeRecepcaoOS': ws + 'CTeRecepcaoOS.asmx',
        'CTeRecepcaoSinc': '',
        'CTeRecepcaoGTVe': ws + 'CTeRecepcaoGTVe.asmx',
        'RecepcaoEventoAN': '',
    }
    v4 = {
        'CTeRecepcaoSinc': ws + 'CTeRecepcaoSincV4.asmx',
        'CTeConsultaProtocolo': ws + 'CTeConsultaV4.asmx',
        'CTeStatusServico': ws + 'CTeStatusServicoV4.asmx',
        'RecepcaoEvento': ws + 'CTeRecepcaoEventoV4.asmx',
        'CTeRecepcaoOS': ws + 'CTeRecepcaoOSV4.asmx',
        'CTeRecepcaoGTVe': ws + 'CTeRecepcaoGTVeV4.asmx',
    }
    return v3, v4, host + '/CTeConsulta/qrCode', host + '/CTeConsulta'


def vazio():
    return {s: '' for s in SETE + ['CTeRecepcaoOS', 'CTeRecepcaoSinc', 'CTeRecepcaoGTVe', 'RecepcaoEventoAN']}, \
           {s: '' for s in QUATRO}, '', ''


def secao(linhas, nome, chaves):
    linhas.append('[%s]' % nome)
    linhas.extend('%s=%s' % kv for kv in chaves)
    linhas.append('')


def autorizador(v3, v4, qr, consulta, com_an, com_gtve, vazias_svcsp=False):
    chaves = []
    for s in SETE + (['RecepcaoEventoAN'] if com_an else []):
        for v in ('2.00', '3.00'):
            valor = v3.get(s, '')
            if vazias_svcsp and s in ('CTeInutilizacao', 'CTeConsultaCadastro'):
                valor = ''
            chaves.append(('%s_%s' % (s, v), valor))
    chaves.append(('CTeRecepcaoOS_3.00', v3.get('CTeRecepcaoOS', '')))
    chaves.append(('CTeRecepcaoSinc_3.00', '' if vazias_svcsp else v3.get('CTeRecepcaoSinc', '')))
    if com_gtve:
        chaves.append(('CTeRecepcaoGTVe_3.00', v3.get('CTeRecepcaoGTVe', '')))
    for s in QUATRO:
        if s == 'CTeRecepcaoGTVe' and not com_gtve:
            continue
        chaves.append(('%s_4.00' % s, v4.get(s, '')))
    chaves.append(('URL-QRCode', qr))
    chaves.append(('URL-ConsultaCTe', consulta))
    return chaves


def main():
    saida = sys.argv[1]
    linhas = [
        '; Service table of CT-e (model 57), CT-e OS (67) and GTV-e (64), layouts 2.00, 3.00 and 4.00.',
        '; Sections: <CTe | CTeOS | GTVe>_<state or authoriser>_<P production | H test>. "Usar" names',
        '; the section searched when a service has no address in this one. Keys: <service>_<version> =',
        '; address; "URL-QRCode" and "URL-ConsultaCTe" have no version. Empty keys: address not at hand.',
        '; Generated by scripts/gerar_servicos_cte.py.',
        '',
    ]
    for amb in AMBIENTES:
        for uf in ESTADOS:
            if uf in PROPRIOS:
                v3, v4, qr, consulta = sp(amb) if uf == 'SP' else vazio()
                chaves = autorizador(v3, v4, qr, consulta, True, uf in ('MG', 'SP'))
                if uf in ('MG', 'PR', 'SP'):
                    chaves = [(k, '' if k == 'CTeRecepcaoSinc_3.00' else v) for k, v in chaves]
                secao(linhas, 'CTe_%s_%s' % (uf, amb), chaves)
            else:
                destino = 'CTe_SVRS_%s' % amb if uf in VIA_SVRS else 'CTe_SP_%s' % amb
                chaves = [('Usar', destino)]
                if uf != 'RS':
                    for v in ('2.00', '3.00'):
                        chaves.append(('RecepcaoEventoAN_%s' % v, ''))
                    for v in ('2.00', '3.00'):
                        chaves.append(('CTeConsultaCadastro_%s' % v, ''))
                secao(linhas, 'CTe_%s_%s' % (uf, amb), chaves)
        v3, v4, qr, consulta = svrs(amb)
        secao(linhas, 'CTe_SVRS_%s' % amb, autorizador(v3, v4, qr, consulta, False, True))
        # SVC-RS runs on the SVRS servers; SVC-SP on SP's, without voiding, registry and synchronous reception.
        secao(linhas, 'CTe_SVC-RS_%s' % amb, autorizador(v3, v4, qr, consulta, False, False))
        v3, v4, qr, consulta = sp(amb)
        secao(linhas, 'CTe_SVC-SP_%s' % amb, autorizador(v3, v4, qr, consulta, False, False, vazias_svcsp=True))
        an = ('https://www1.cte.fazenda.gov.br' if amb == 'P' else 'https://hom1.cte.fazenda.gov.br') + \
             '/CTeDistribuicaoDFe/CTeDistribuicaoDFe.asmx'
        secao(linhas, 'CTe_AN_%s' % amb, [('CTeDistribuicaoDFe_1.00', an)])
        for prefixo in ('CTeOS', 'GTVe'):
            for lugar in ESTADOS + ['SVRS', 'SVC-RS', 'SVC-SP']:
                chaves = [('Usar', 'CTe_%s_%s' % (lugar, amb))]
                if lugar == 'MG' and amb == 'H':
                    chaves.append(('URL-QRCode', ''))
                secao(linhas, '%s_%s_%s' % (prefixo, lugar, amb), chaves)
    with open(saida, 'w', encoding='utf-8', newline='\n') as f:
        f.write('\n'.join(linhas))


if __name__ == '__main__':
    main()
