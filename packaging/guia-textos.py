#!/usr/bin/python3
"""guia-textos.py ROOT: every text the user guide quotes ("...") is the program's own.

The guide quotes menu captions, window titles and messages between double quotes; each quoted
text (an ellipsis stands for a variable part) must occur in a string of the program's sources,
so that a renamed caption or a reworded message shows up here rather than in a clerk's hands.
"""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1])
sources = ""
for path in sorted((root / "src").rglob("*")):
    if path.suffix in (".cpp", ".h"):
        sources += path.read_text(encoding="utf-8")
sources = sources.replace('\\"', '"')
# Adjacent literals ("abc" "def") are one text.
sources = re.sub(r'"\s*\n\s*"', "", sources)
# A caption's mnemonic marker ("&Salvar") is not part of what a person reads.
sources += "\n" + re.sub(r"&(?=\w)", "", sources)

missing = []
for page in sorted((root / "docs" / "guia").glob("*.md")):
    text = re.sub(r"\s*\n\s*", " ", page.read_text(encoding="utf-8"))
    for quoted in re.findall(r'"([^"]+)"', text):
        for part in (p.strip() for p in quoted.split("...")):
            if part and part not in sources:
                missing.append(f'{page.name}: "{quoted}"')
for line in missing:
    print("Texto citado no guia que o programa não tem:", line, file=sys.stderr)
sys.exit(1 if missing else 0)
