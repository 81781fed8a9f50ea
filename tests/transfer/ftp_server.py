"""A real FTP server for the transfer tests: pyftpdlib on 127.0.0.1.

Usage: ftp_server.py HOME USER PASSWORD PASV_FIRST PASV_LAST LOGFILE
Prints the port it listens on, then serves until killed. The user may read,
write and replace files but not create directories, as at the laboratory.
"Anonymous" (any letter case) may log in with any password and only read, like
the laboratory's download area. Every command is appended to LOGFILE, PASS
with its argument only for the anonymous login (its password is an e-mail form).
"""
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

home, user, password, first, last, logfile = sys.argv[1:7]

authorizer = DummyAuthorizer()
authorizer.add_user(user, password, home, perm="elrawf")
authorizer.add_anonymous(home, perm="elr")


class Handler(FTPHandler):
    def pre_process_command(self, line, cmd, arg):
        anonymous = cmd == "PASS" and self.username == "anonymous"
        with open(logfile, "a", encoding="utf-8") as log:
            log.write((cmd if cmd == "PASS" and not anonymous else line) + "\n")
        return super().pre_process_command(line, cmd, arg)

    def ftp_USER(self, line):
        return super().ftp_USER("anonymous" if line.lower() == "anonymous" else line)


Handler.authorizer = authorizer
Handler.passive_ports = range(int(first), int(last) + 1)
Handler.permit_foreign_addresses = True
logging.basicConfig(level=logging.CRITICAL)

server = FTPServer(("127.0.0.1", 0), Handler)
print(server.socket.getsockname()[1], flush=True)
server.serve_forever()
