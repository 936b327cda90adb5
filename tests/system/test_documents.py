"""The XML and JSON documents against xmllint and Python's parsers, on generated well-formed input."""

import json
import random
import xml.etree.ElementTree as ElementTree

from harness.convert import convert
from harness.programs import run, tool


def ask(kind, document, paths):
    """The text that each path selects, or the events for the empty path; None where nothing is selected."""
    return [None if a is None else a.decode() for a in convert(kind, [f"{path}\n{document}".encode() for path in paths])]


def escaped(text):
    return text.replace("\\", "\\\\").replace("\n", "\\n")


def some_text(rng):
    return "x" + "".join(rng.choices("ab \n\t<>&\"'\\/é漢😀", k=rng.randrange(8))) + "y"


def some_json(rng, depth):
    if depth == 0:
        return rng.choice([some_text(rng), rng.random() * 1e30, -rng.randrange(99), True, False, None, {}, []])
    values = [some_json(rng, rng.randrange(depth)) for _ in range(6)]
    return values if rng.random() < 0.5 else {f"k{i}é😀": value for i, value in enumerate(values)}


def json_nodes(value, xpath="/json", jsonpath="$"):
    yield value, xpath, jsonpath
    if isinstance(value, dict):
        for name, member in value.items():
            yield from json_nodes(member, f"{xpath}/{name}", f"{jsonpath}['{name}']")
    elif isinstance(value, list):
        for i, element in enumerate(value):
            yield from json_nodes(element, f"{xpath}/[{i + 1}]", f"{jsonpath}[{i}]")


def json_events(value, name):
    yield f"start {name}"
    if isinstance(value, dict | list):
        for inner_name, inner in value.items() if isinstance(value, dict) else (("", element) for element in value):
            yield from json_events(inner, inner_name)
    else:
        yield "value " + escaped(value if isinstance(value, str) else json.dumps(value))
    yield f"end {name}"


def test_json_agrees_with_python():
    rng = random.Random(1)
    for style in [{}, {"indent": 2}, {"ensure_ascii": False, "separators": ",:"}]:
        value = some_json(rng, 4)
        document = json.dumps(value, **style)
        events = [line for line in ask("json", document, [""])[0].split("\n") if not line.startswith("blank")]
        assert events == ["begin", *json_events(value, "json"), "finish", ""]

        values, xpaths, jsonpaths = zip(*json_nodes(value))
        for paths in xpaths, jsonpaths:
            answers = ask("json", document, paths)
            assert tuple(a if isinstance(v, str) else json.loads(a) for v, a in zip(values, answers)) == values


def some_element(rng, depth):
    element = ElementTree.Element(rng.choice(["a", "b", "{urn:x}c"]), id=rng.choice(["1", "<2/&>"]))
    if depth == 0:
        element.text = rng.choice([None, some_text(rng)])
    else:
        element.extend(some_element(rng, rng.randrange(depth)) for _ in range(5))
    return element


def xml_events(element):
    name = element.tag[1:].replace("}", " ") if "}" in element.tag else f" {element.tag}"
    return [f"start {name}", *(event for child in element for event in xml_events(child)), f"end {name}"]


def test_xml_agrees_with_xmllint():
    rng = random.Random(1)
    root = ElementTree.Element("top")
    root.extend(some_element(rng, depth % 3) for depth in range(30))
    steps = ["a", "b[2]", "a[3]", "b[@id='1']", "a[@id='<2/&>']", "b[@other]", "[4]", "[7]", "[last()]", "[last()-2]"]
    paths = [f"/top/{step}" for step in steps] + [f"/top/{a}/{b}" for a in ("[2]", "[5]", "[8]") for b in steps + ["../[1]"]]

    for encoding in "utf-8", "us-ascii":
        document = ElementTree.tostring(root, encoding).decode()
        events = [line for line in ask("xml", document, [""])[0].split("\n") if line.startswith(("start", "end"))]
        assert events == xml_events(ElementTree.fromstring(document))

        def xmllint(path):
            first = f"({path.replace('/[', '/*[')})[1]"
            query = f"concat(count({first}), {first}/text())"
            answer = run(tool("xmllint"), "--xpath", query, "-", input=document).stdout.decode().removesuffix("\n")
            return answer[1:] if answer[0] == "1" else None

        expected = [xmllint(path) for path in paths]
        assert sum(map(bool, expected)) > 5
        assert ask("xml", document, paths) == expected
