"""An SMTP server for the mail tests: TLS by STARTTLS (required), from the start or none, AUTH LOGIN or
PLAIN required, each message written to OUTDIR as N.json, parsed by Python's own email package,
and each login attempt appended to OUTDIR/auth.log. Recipients whose mailbox starts with
"refused" are refused. The password comes in QUORLIN_TEST_SMTP_PASSWORD, not on the command line.

Usage: smtp_server.py starttls|tls|plain PORT CERT KEY USER OUTDIR
Prints "listening" once it accepts connections."""

import email
import email.policy
import json
import logging
import os
import ssl
import sys
import threading
import warnings

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword

mode, port, cert, key, user, outdir = sys.argv[1:7]
password = os.environ["QUORLIN_TEST_SMTP_PASSWORD"].encode()
lock = threading.Lock()
# Refused handshakes and logins are what the tests are after; their tracebacks are noise.
logging.getLogger("mail.log").setLevel(logging.CRITICAL)
warnings.simplefilter("ignore")


def authenticator(server, session, envelope, mechanism, auth_data):
    ok = isinstance(auth_data, LoginPassword) and auth_data.login == user.encode() and auth_data.password == password
    with lock, open(os.path.join(outdir, "auth.log"), "a") as log:
        log.write("%s %s\n" % (mechanism, "accepted" if ok else "refused"))
    return AuthResult(success=ok, handled=False, auth_data=auth_data if ok else None)


class Handler:
    count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.startswith("refused"):
            return "550 5.1.1 No such mailbox"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        raw = envelope.original_content
        message = email.message_from_bytes(raw, policy=email.policy.default)
        parts = []
        for part in message.walk():
            if not part.is_multipart():
                parts.append({"type": part.get_content_type(), "charset": part.get_content_charset(),
                              "body": part.get_content()})
        transport = server.transport
        record = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "login": session.auth_data.login.decode() if isinstance(session.auth_data, LoginPassword) else None,
            "tls": transport.get_extra_info("ssl_object") is not None,
            "content_type": message.get_content_type(),
            "headers": [[name, str(value)] for name, value in message.items()],
            "parts": parts,
            "defects": [str(d) for d in message.defects],
            "ascii": all(b < 128 for b in raw),
            "raw": raw.decode("ascii", "replace"),
        }
        with lock:
            Handler.count += 1
            path = os.path.join(outdir, "%d.json" % Handler.count)
        with open(path + ".part", "w") as out:
            json.dump(record, out)
        os.rename(path + ".part", path)
        return "250 Message accepted"


context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
common = dict(hostname="127.0.0.1", port=int(port), authenticator=authenticator, auth_required=True)
if mode == "starttls":
    controller = Controller(Handler(), tls_context=context, require_starttls=True, auth_require_tls=True, **common)
elif mode == "tls":
    controller = Controller(Handler(), ssl_context=context, auth_require_tls=False, **common)
else:
    # No encryption at all, and a login in clear text offered: what a client must never take.
    controller = Controller(Handler(), auth_require_tls=False, **common)
controller.start()
print("listening", flush=True)
threading.Event().wait()
