"""Real web servers on loopback, each serving the files that a test puts into its `root`.

    with nginx(locations="location = /old { return 301 /new; }") as site:
        (site.root / "new").write_bytes(b"text")
        fetch(site.url("/old"))
"""

import contextlib
import tempfile
from pathlib import Path
from typing import NamedTuple

from .programs import run, tool
from .servers import LOOPBACK, free_port, server

_NGINX = """
daemon off;
master_process off;
pid {folder}/nginx.pid;
events {{}}
http {{
  access_log off;
  client_body_temp_path {folder}/temp;
  proxy_temp_path {folder}/temp;
  fastcgi_temp_path {folder}/temp;
  scgi_temp_path {folder}/temp;
  uwsgi_temp_path {folder}/temp;
  server {{
    listen {address}:{port} {listen};
    root {folder}/root;
    default_type text/plain;
    client_max_body_size 0;
    dav_methods PUT DELETE;
    add_header X-Connection $connection always;
    location /gzip/ {{ alias {folder}/root/; gzip on; gzip_types *; gzip_min_length 1; }}
    {locations}
  }}
}}
"""

_APACHE = """
ServerName localhost
ServerRoot {folder}
DefaultRuntimeDir {folder}
PidFile {folder}/apache.pid
ErrorLog {folder}/error.log
Listen {address}:{port}
User nobody
Group nogroup
{modules}
DocumentRoot {folder}/root
{configuration}
"""

_APACHE_MODULES = ["mpm_event", "authn_core", "authn_file", "authz_core", "authz_user"]


class Site(NamedTuple):
    port: int
    root: Path
    scheme: str = "http"

    def url(self, path="/", *, scheme=None, host=LOOPBACK):
        return f"{scheme or self.scheme}://{host}:{self.port}{path}"


@contextlib.contextmanager
def _new_site():
    """Its folder is one that a server can read after it has dropped its privileges."""
    with tempfile.TemporaryDirectory(prefix="tamble-web-") as name:
        folder = Path(name)
        folder.chmod(0o755)
        (folder / "root").mkdir()
        yield Site(free_port(), folder / "root"), folder


@contextlib.contextmanager
def nginx(*, locations="", listen=""):
    """Takes PUT and DELETE, serves every file compressed below /gzip/, and numbers connections in X-Connection.

    `locations` goes into the server block, and `listen` behind the address (such as "ssl http2").
    """
    with _new_site() as (site, folder):
        text = _NGINX.format(folder=folder, address=LOOPBACK, port=site.port, listen=listen, locations=locations)
        (folder / "nginx.conf").write_text(text)
        with server([tool("nginx"), "-e", "stderr", "-p", folder, "-c", folder / "nginx.conf"], port=site.port):
            yield site


@contextlib.contextmanager
def nginx_tls(identity, *, protocols="TLSv1.2", locations="", listen=""):
    """`nginx` over TLS, presenting an `Identity` of harness/pki.py. `listen` may be "http2"."""
    tls = f"ssl_certificate {identity.file}; ssl_certificate_key {identity.file}; ssl_protocols {protocols};"
    with nginx(locations=f"{tls}\n{locations}", listen=f"ssl {listen}") as site:
        yield site._replace(scheme="https")


@contextlib.contextmanager
def nghttpd(identity, *options):
    """A server that speaks only HTTP/2, and answers an upload with its body."""
    with _new_site() as (site, _):
        place = [f"--address={LOOPBACK}", f"--htdocs={site.root}", site.port, identity.file, identity.file]
        with server([tool("nghttpd"), "--echo-upload", *options, *place], port=site.port):
            yield site._replace(scheme="https")


@contextlib.contextmanager
def apache(configuration, *, modules=(), users=None, env=None):
    """`users` maps names to passwords, which go into the file "users" of the server's folder."""
    with _new_site() as (site, folder):
        names = [*_APACHE_MODULES, *modules]
        loads = "\n".join(f"LoadModule {name}_module /usr/lib/apache2/modules/mod_{name}.so" for name in names)
        text = _APACHE.format(
            folder=folder, address=LOOPBACK, port=site.port, modules=loads, configuration=configuration
        )
        (folder / "apache.conf").write_text(text)
        (folder / "users").touch()
        for user, password in (users or {}).items():
            run(tool("htpasswd"), "-b", folder / "users", user, password)
        with server([tool("apache2"), "-DFOREGROUND", "-f", folder / "apache.conf"], port=site.port, env=env):
            yield site
