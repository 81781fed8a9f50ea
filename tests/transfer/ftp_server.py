"""A real FTP server for the transfer tests: pyftpdlib on 127.0.0.1.

Usage: ftp_server.py HOME USER PASSWORD PASV_FIRST PASV_LAST LOGFILE
Prints the port it listens on, then serves until killed. The user may read,
write and replace files but not create directories, as at the laboratory.
Every command except PASS is appended to LOGFILE.
"""
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

home, user, password, first, last, logfile = sys.argv[1:7]

authorizer = DummyAuthorizer()
authorizer.add_user(user, password, home, perm="elrawf")


class Handler(FTPHandler):
    def pre_process_command(self, line, cmd, arg):
        with open(logfile, "a", encoding="utf-8") as log:
            log.write((cmd if cmd == "PASS" else line) + "\n")
        return super().pre_process_command(line, cmd, arg)


Handler.authorizer = authorizer
Handler.passive_ports = range(int(first), int(last) + 1)
Handler.permit_foreign_addresses = True
logging.basicConfig(level=logging.CRITICAL)

server = FTPServer(("127.0.0.1", 0), Handler)
print(server.socket.getsockname()[1], flush=True)
server.serve_forever()
