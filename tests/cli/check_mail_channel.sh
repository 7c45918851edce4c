#!/usr/bin/env bash
# A watch's news by e-mail, end to end: the mail account set from the command line with its password
# from a variable, the password in the secret service and nowhere in the settings, a watch run
# that mails its new results through a real SMTP server (STARTTLS and a login required, on a
# certificate of a CA the test makes), and a wrong password said as such, the search done all the
# same. Runs inside secret_session.sh.
# Usage: check_mail_channel.sh QUORLIN_EXECUTABLE SMTP_SERVER_SCRIPT
set -euo pipefail
program=$1
smtp_server=$2
work=$QUORLIN_SESSION_WORK
fail() { echo "FAIL: $*" >&2; exit 1; }
free_port() { /usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

certs=$work/certs
mkdir -p "$certs" "$work/mail" "$work/site"
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$certs/ca.key" -out "$certs/ca.pem" -days 2 \
  -subj "/CN=Quorlin test CA" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -keyout "$certs/server.key" -out "$certs/server.csr" -subj "/CN=127.0.0.1" \
  2>/dev/null
printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\nextendedKeyUsage=serverAuth\n' >"$certs/ext"
openssl x509 -req -in "$certs/server.csr" -CA "$certs/ca.pem" -CAkey "$certs/ca.key" -CAcreateserial \
  -out "$certs/server.pem" -days 2 -extfile "$certs/ext" 2>/dev/null

smtp_port=$(free_port)
site_port=$(free_port)
QUORLIN_TEST_SMTP_PASSWORD='s3cret pass' /usr/bin/python3 "$smtp_server" starttls "$smtp_port" \
  "$certs/server.pem" "$certs/server.key" quorlin "$work/mail" >"$work/smtp.log" 2>&1 &
smtp=$!
printf '<a href="/t1">Apple pie</a> <a href="/t2">Pears</a> <a href="/t3">Apple &lt;b&gt;crumble&lt;/b&gt;</a>\n' \
  >"$work/site/index.html"
/usr/bin/python3 -m http.server "$site_port" --bind 127.0.0.1 --directory "$work/site" >/dev/null 2>&1 &
site=$!
trap 'kill $smtp $site 2>/dev/null || true' EXIT
for _ in $(seq 100); do grep -q listening "$work/smtp.log" 2>/dev/null && break; sleep 0.1; done
grep -q listening "$work/smtp.log" || fail "the SMTP server did not start: $(cat "$work/smtp.log")"

store=$XDG_CONFIG_HOME/Quorlin/Quorlin.conf
mkdir -p "$(dirname "$store")"
printf '[General]\nURL1=http://127.0.0.1:%s/\nMenu1=*\n' "$site_port" >"$store"

MAIL_PASSWORD='s3cret pass' "$program" mail set --server "smtp://127.0.0.1:$smtp_port" --user quorlin \
  --from quorlin@example.com --to me@example.com --ca-file "$certs/ca.pem" --password-env MAIL_PASSWORD \
  || fail "mail set failed"
! grep -rq "s3cret" "$XDG_CONFIG_HOME" || fail "the password is in the settings"
[ "$(secret-tool lookup server Quorlin user "smtp:quorlin@127.0.0.1")" = "s3cret pass" ] ||
  fail "the password is not in the secret service"

"$program" watch add --notify email pies apple >/dev/null || fail "watch add failed"
status=0
"$program" watch run >"$work/run.out" 2>"$work/run.err" || status=$?
[ "$status" -eq 0 ] || fail "watch run exited $status: $(cat "$work/run.err")"
[ -f "$work/mail/1.json" ] || fail "no message arrived: $(cat "$work/run.err")"
/usr/bin/python3 - "$work/mail/1.json" <<'PY' || fail "the message is not as it should be: $(cat "$work/mail/1.json")"
import json, sys
message = json.load(open(sys.argv[1]))
headers = dict(message["headers"])
parts = json.dumps(message["parts"])
assert message["tls"] and message["login"] == "quorlin", message
assert message["rcpt_tos"] == ["me@example.com"], message["rcpt_tos"]
assert "pies" in headers["Subject"], headers["Subject"]
assert "Apple pie" in parts and "Pears" not in parts, parts
assert "&lt;b&gt;crumble" in parts, parts  # the caption's markup escaped in the HTML part
PY

# A wrong password: said as a refused login, kept on the watch's row, and no failed search.
printf 'wrong\n' | "$program" mail set --server "smtp://127.0.0.1:$smtp_port" --user quorlin \
  --from quorlin@example.com --to me@example.com --ca-file "$certs/ca.pem" --password-stdin >/dev/null ||
  fail "mail set with standard input failed"
status=0
"$program" watch test pies >/dev/null 2>"$work/test.err" || status=$?
[ "$status" -eq 2 ] || fail "a test with a wrong password exited $status"
grep -qi "log" "$work/test.err" || fail "the refused login is not said: $(cat "$work/test.err")"
! grep -q "wrong" "$work/test.err" || fail "the password is in the error"
echo "ok: the mail channel, end to end"
