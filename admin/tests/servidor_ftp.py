#!/usr/bin/python3
# A loopback FTP server for the updater's tests: serves one folder read-only to one account on a
# free port, and prints that port on its first output line once it listens.
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

pasta, usuario, senha = sys.argv[1], sys.argv[2], sys.argv[3]
autorizador = DummyAuthorizer()
autorizador.add_user(usuario, senha, pasta, perm="elr")
FTPHandler.authorizer = autorizador
FTPHandler.banner = "teste"
servidor = FTPServer(("127.0.0.1", 0), FTPHandler)
print(servidor.socket.getsockname()[1], flush=True)
servidor.serve_forever()
