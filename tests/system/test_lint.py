"""The layer check of scripts/lint, on a small tree of its own: every way of writing an include is seen."""

import importlib.machinery
import importlib.util
from pathlib import Path

import pytest

LINT = Path(__file__).resolve().parents[2] / "scripts" / "lint"


@pytest.fixture
def lint(tmp_path, monkeypatch):
    loader = importlib.machinery.SourceFileLoader("lint", str(LINT))
    module = importlib.util.module_from_spec(importlib.util.spec_from_loader("lint", loader))
    loader.exec_module(module)
    monkeypatch.setattr(module, "ROOT", tmp_path)
    (tmp_path / "CMakeLists.txt").write_text("set(layers framework net)\n")
    files = {
        "net/CMakeLists.txt": 'set(net_folders "proxy schannel" transport http)\n'
                              "set(net_upward_definitions http/revocation_fetch.cpp)\n",
        "framework/text.h": "", "net/url.h": "", "net/revocation_fetch.h": "", "net/proxy/tunnel.h": "",
        "net/schannel/credentials.h": "", "net/transport/tcp.h": "", "net/http/http.h": "",
        "net/http/revocation_fetch.cpp": '#include "net/revocation_fetch.h"\n',
    }
    for name, text in files.items():
        (tmp_path / "src" / name).parent.mkdir(parents=True, exist_ok=True)
        (tmp_path / "src" / name).write_text(text)
    return module


@pytest.mark.parametrize("source, line, refused", [
    ("net/url.cpp", '#include "framework/text.h"', False),
    ("net/url.cpp", "#include <string_view>", False),
    ("net/url.cpp", "// #include <net/http/http.h>", False),
    ("net/http/http.cpp", '#include "net/transport/tcp.h"', False),
    ("net/http/revocation_fetch.cpp", '#include "net/revocation_fetch.h"', False),
    ("net/url.cpp", '#include "net/transport/tcp.h"', True),
    ("net/url.cpp", '  #  include\t"net/http/http.h"', True),
    ("net/url.cpp", '#include"net/http/http.h"', True),
    ("net/url.cpp", "#include <net/http/http.h>", True),
    ("net/url.cpp", "#include<net/url.h>", True),
    ("net/url.cpp", '/* the parser */ #include "net/http/http.h"', True),
    ("net/url.cpp", '#include ABOVE', True),
    ("net/url.cpp", '#include ""', True),
    ("net/url.cpp", '#include \\\n"net/http/http.h"', True),
    ("net/proxy/tunnel.h", '#include "net/schannel/credentials.h"', True),
    ("net/transport/tcp.cpp", '#include "net/http/../url.h"', True),
    ("net/http/url.cpp", '#include "net/url.h"', True),
    ("net/url.cpp", '#include "url.h"', True),
])
def test_an_include_against_the_order_is_refused_however_it_is_written(lint, source, line, refused):
    path = Path("src", source)
    (lint.ROOT / path).parent.mkdir(parents=True, exist_ok=True)
    (lint.ROOT / path).write_text(f"// A file.\n{line}\n")
    faults = lint.check_layers([path])
    assert bool(faults) == refused, faults
    if refused:
        assert faults.startswith(f"{path}:2: ")


def test_the_order_may_be_written_over_several_lines(lint):
    (lint.ROOT / "src/net/CMakeLists.txt").write_text(
        'set(net_folders\n  "proxy schannel"  # side by side\n  transport\n  http\n)\n'
        "set(net_upward_definitions\n  http/revocation_fetch.cpp\n)\n")
    for source, line in [("net/url.cpp", '#include "net/http/http.h"'), ("net/http/url.cpp", '#include "net/url.h"')]:
        (lint.ROOT / "src" / source).write_text(f"{line}\n")
        assert lint.check_layers([Path("src", source)]).startswith(f"src/{source}:1: ")
    assert lint.check_layers([Path("src/net/http/revocation_fetch.cpp")]) == ""
