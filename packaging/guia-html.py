#!/usr/bin/python3
"""guia-html.py SOURCE OUT: the user guide's Markdown pages as HTML pages, images copied.

Links between pages are written to the .md files, so that the guide reads the same on the
repository's web view; here they become links to the .html files.
"""
import html
import pathlib
import re
import shutil
import sys

import markdown

PAGE = """<!DOCTYPE html>
<html lang="pt-BR">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>{title} - Guia do usuário do KELM</title>
<style>
body {{ font-family: "Liberation Sans", Arial, sans-serif; max-width: 52em; margin: 2em auto;
       padding: 0 1em; line-height: 1.5; color: #1b1b1b; }}
h1, h2, h3 {{ color: #1a4480; }}
img {{ max-width: 100%; border: 1px solid #c7d7ec; }}
table {{ border-collapse: collapse; }}
th, td {{ border: 1px solid #c7d7ec; padding: 0.3em 0.6em; text-align: left; vertical-align: top; }}
code {{ background: #f0f4f8; padding: 0 0.2em; }}
nav {{ margin-bottom: 2em; font-size: 0.9em; }}
</style>
</head>
<body>
<nav><a href="index.html">Guia do usuário do KELM</a></nav>
{body}
</body>
</html>
"""


def main():
    source = pathlib.Path(sys.argv[1])
    out = pathlib.Path(sys.argv[2])
    if out.exists():
        shutil.rmtree(out)
    out.mkdir(parents=True)
    for page in sorted(source.glob("*.md")):
        text = page.read_text(encoding="utf-8")
        text = re.sub(r"\]\(([\w-]+)\.md(#[\w-]*)?\)", r"](\1.html\2)", text)
        body = markdown.markdown(text, extensions=["tables", "toc", "fenced_code"])
        heading = re.search(r"^# (.+)$", text, re.MULTILINE)
        title = heading.group(1) if heading else page.stem
        target = out / (page.stem + ".html")
        target.write_text(PAGE.format(title=html.escape(title), body=body), encoding="utf-8")
    images = source / "imagens"
    if images.is_dir():
        shutil.copytree(images, out / "imagens")
    samples = sorted((source / "exemplos").glob("*.xls"))
    if samples:
        (out / "exemplos").mkdir()
        for sample in samples:
            shutil.copy2(sample, out / "exemplos" / sample.name)


if __name__ == "__main__":
    main()
