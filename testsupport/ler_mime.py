"""Reads one e-mail message with Python's standard e-mail parser and prints what it understood
as JSON: decoded headers, the plain and HTML bodies, every part that carries a file name (its
bytes in Base64) and the defects the parser noticed. The mail tests use it as an outside judge
of the MIME text the program writes."""
import base64
import json
import sys
from email import policy
from email.parser import BytesParser


def main():
    with open(sys.argv[1], "rb") as f:
        msg = BytesParser(policy=policy.default).parse(f)
    saida = {"cabecalhos": {}, "tipo": msg.get_content_type(), "texto": "", "html": "",
             "anexos": [], "defeitos": []}
    for nome in msg.keys():
        chave = nome.lower()
        if chave not in saida["cabecalhos"]:
            saida["cabecalhos"][chave] = str(msg[nome])
    for parte in msg.walk():
        saida["defeitos"] += [type(d).__name__ for d in parte.defects]
        if parte.is_multipart():
            continue
        nome = parte.get_filename()
        if nome is not None:
            saida["anexos"].append({
                "nome": nome,
                "tipo": parte.get_content_type(),
                "disposicao": parte.get_content_disposition() or "",
                "descricao": str(parte.get("Content-Description", "")),
                "conteudo": base64.b64encode(parte.get_payload(decode=True) or b"").decode("ascii"),
            })
        elif parte.get_content_type() == "text/plain" and not saida["texto"]:
            saida["texto"] = parte.get_content()
        elif parte.get_content_type() == "text/html" and not saida["html"]:
            saida["html"] = parte.get_content()
    json.dump(saida, sys.stdout)


if __name__ == "__main__":
    main()
