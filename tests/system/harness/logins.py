"""Servers and proxies that demand a Digest, NTLM or Negotiate login, and check its password."""

import base64
import contextlib
import hashlib
import re
import subprocess
import tempfile
from pathlib import Path

from .programs import tool
from .scripted_http import answer, scripted_http
from .squid import squid
from .web import apache

REALM = "private area"

_AUTHENTICATED = """
<Location />
  {login}
  Require valid-user
  Header always set X-User "expr=%{{REMOTE_USER}}"
  Header always set X-Length "expr=%{{req:Content-Length}}"
</Location>
"""


def md5(*parts):
    return hashlib.md5(b":".join(part if isinstance(part, bytes) else part.encode() for part in parts)).hexdigest()


@contextlib.contextmanager
def readable_file(text):
    """A file that a server can read after it has dropped its privileges."""
    with tempfile.NamedTemporaryFile("w", encoding="utf-8") as file:
        file.write(text)
        file.flush()
        Path(file.name).chmod(0o644)
        yield file.name


@contextlib.contextmanager
def _apache_with(login, module, env=None):
    """Serves "/page", and tells the user's name in X-User and the length of the request's body in X-Length."""
    with apache(_AUTHENTICATED.format(login=login), modules=[module, "headers"], env=env) as site:
        (site.root / "page").write_bytes(b"welcome")
        yield site


@contextlib.contextmanager
def digest_apache(users):
    with readable_file("".join(f"{user}:{REALM}:{md5(user, REALM, word)}\n" for user, word in users.items())) as file:
        with _apache_with(f'AuthType Digest\nAuthName "{REALM}"\nAuthUserFile {file}', "auth_digest") as site:
            yield site


@contextlib.contextmanager
def ntlm_apache(users):
    """Takes only NTLMv2, from users of the domain CORP whose names are ASCII, and only one login for each connection."""
    login = "AuthType GSSAPI\nAuthName site\nGssapiAllowedMech ntlmssp\nGssapiConnectionBound On"
    with readable_file("".join(f"CORP:{user}:{word}\n" for user, word in users.items())) as file:
        env = {"NTLM_USER_FILE": file, "LM_COMPAT_LEVEL": "5"}
        with _apache_with(login, "auth_gssapi", env) as site:
            yield site


def kerberos_apache(realm, keytab):
    login = f"AuthType GSSAPI\nAuthName site\nGssapiAllowedMech krb5\nGssapiCredStore keytab:{keytab}"
    return _apache_with(login, "auth_gssapi", realm.env)


def kerberos_squid(realm, keytab):
    """Yields the port of a proxy that takes any user of the realm under Negotiate."""
    env = " ".join(f"{name}={value}" for name, value in realm.env.items())
    helper = f"{tool('env')} {env} /usr/lib/squid/negotiate_kerberos_auth -k {keytab} -s GSS_C_NO_NAME"
    return squid(f"auth_param negotiate program {helper}\nacl known proxy_auth REQUIRED\nhttp_access allow known\n")


def digest_parameters(value):
    pairs = re.findall(r'(\w+)=(?:"((?:[^"\\]|\\.)*)"|(\w+))', value or "")
    return {name: re.sub(r"\\(.)", r"\1", quoted) or plain for name, quoted, plain in pairs}


def digest_guard(password, *challenges, proxy=False):
    """An answer for a scripted server that takes each nonce count once, and echoes the body of a request that passes."""
    seen = set()

    def respond(request):
        request.read_body()
        got = digest_parameters(request.header("Proxy-Authorization" if proxy else "Authorization"))
        if got and ("nc" not in got or (got["cnonce"], got["nc"]) not in seen):
            seen.add((got.get("cnonce"), got.get("nc")))
            a1 = md5(got["username"], got["realm"], password)
            if got.get("algorithm") == "MD5-sess":
                a1 = md5(a1, got["nonce"], got["cnonce"])
            a2 = md5(request.method, got["uri"], *([md5(request.body)] if got.get("qop") == "auth-int" else []))
            counted = [got["nc"], got["cnonce"], got["qop"]] if "qop" in got else []
            if got["response"] == md5(a1, got["nonce"], *counted, a2):
                return answer(request.body)
        header, status = ("Proxy-Authenticate", "407 Log in") if proxy else ("WWW-Authenticate", "401 Log in")
        return answer(b"", *(f"{header}: {challenge}" for challenge in challenges), status=status)

    return respond


def _ntlm_helper(user, password):
    """The command of Samba's acceptor for one account, which needs no daemon."""
    options = ["--configfile=/dev/null", "--option=ntlmauth=yes", "--helper-protocol=squid-2.5-ntlmssp"]
    return [str(tool("ntlm_auth")), *options, f"--username={user}", f"--password={password}"]


@contextlib.contextmanager
def ntlm_samba(user, password, session_security=True, tls=None):
    """A server like those above that also takes NTLMv1, with or without extended session security."""
    pipes = {"stdin": subprocess.PIPE, "stdout": subprocess.PIPE, "encoding": "utf-8", "bufsize": 1}
    with subprocess.Popen(_ntlm_helper(user, password), **pipes) as helper:

        def respond(request):
            request.keep_open = True
            request.read_body()
            token = bytearray(base64.b64decode(request.header("Authorization").split()[1]))
            is_first = token[8] == 1
            if is_first and not session_security:
                token[14] &= ~0x08
            print("YR" if is_first else "KK", base64.b64encode(token).decode(), file=helper.stdin)
            verdict, _, text = helper.stdout.readline().strip().partition(" ")
            if verdict == "AF":
                return answer(b"welcome", f"X-User: {text.encode().decode('latin-1')}", f"X-Length: {len(request.body)}")
            return answer(b"", f"WWW-Authenticate: NTLM {text if verdict == 'TT' else ''}", status="401 Unauthorized")

        with scripted_http({"/page": respond}, tls=tls) as site:
            yield site


@contextlib.contextmanager
def login_squid(user, password):
    """Yields the port of a proxy that takes that one account under Digest, NTLM and Negotiate (with NTLM tokens)."""
    with readable_file(f"{user}:{password}\n") as file:
        ntlm = " ".join(_ntlm_helper(user, password))
        with squid(
            f"auth_param digest program /usr/lib/squid/digest_file_auth {file}\n"
            "auth_param digest realm gateway\n"
            f"auth_param ntlm program {ntlm}\n"
            f"auth_param negotiate program /usr/lib/squid/negotiate_wrapper_auth --ntlm {ntlm} --kerberos /bin/cat\n"
            "acl known proxy_auth REQUIRED\n"
            "http_access allow known\n"
        ) as port:
            yield port
