#!/usr/bin/env python3
"""Reads the tree and fails when an include runs against the layers.

    platform <- core <- documents <- printing <- payments <- app
    stockedit uses platform only

and when a file under printing/layout/ (the headless layout model) includes a
window: a Qt Widgets header, or a header of ours that declares a widget
class or includes one. Some sub-folders are libraries of their own used one
way only; they must not include their siblings. A header whose first lines
say "// Used only inside <folder>/." is included by no file outside that
folder (tests apart).

usage: check_layers.py SOURCE_ROOT QT_WIDGETS_INCLUDE_DIR
"""
import os
import re
import sys

RANK = {"platform": 0, "core": 1, "documents": 2, "printing": 3, "payments": 4, "app": 5}
# A sub-folder that is a library of its own may include nothing from these.
ONE_WAY = {
    "platform/db": ["platform/files/"],
    "printing/layout": ["printing/"],
    "payments/transfers": ["payments/"],
    "payments/cashdesk": ["payments/"],
}
HEADLESS = "printing/layout/"
SOURCE = (".h", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s+([<"])([^">]+)[">]', re.M)
CLASS = re.compile(r"\bclass\s+(\w+)\s*(?:final\s*)?:\s*([^{;]+)\{")
INTERNAL = re.compile(r"^// Used only inside ([\w/]+)/\.$", re.M)
# Programs beside the layers; they too keep out of a folder's own headers.
OTHERS = ["tools", "bench"]


def project_files(root, tops=None):
    out = []
    for top in tops or list(RANK) + ["stockedit"]:
        for d, _, files in os.walk(os.path.join(root, top)):
            for f in files:
                if f.endswith(SOURCE):
                    out.append(os.path.relpath(os.path.join(d, f), root))
    return sorted(out)


def includes(root, path):
    with open(os.path.join(root, path), encoding="utf-8") as f:
        text = f.read()
    return text, [(m.group(1), m.group(2)) for m in INCLUDE.finditer(text)]


def resolve(root, path, name):
    for cand in (os.path.normpath(os.path.join(os.path.dirname(path), name)), name):
        if os.path.isfile(os.path.join(root, cand)):
            return cand
    return None


def main():
    root, widgets_dir = sys.argv[1], sys.argv[2]
    qt_widgets = {n for n in os.listdir(widgets_dir) if n.startswith("Q") and "." not in n}
    files = project_files(root)
    texts, incs = {}, {}
    for f in files:
        texts[f], incs[f] = includes(root, f)

    # Our window headers: a class derived from a Qt widget class or from one
    # of ours, or a header that includes such a header or a Qt Widgets one.
    window_classes = set(qt_widgets)
    changed = True
    while changed:
        changed = False
        for f in files:
            for m in CLASS.finditer(texts[f]):
                bases = re.findall(r"\w+", m.group(2))
                if m.group(1) not in window_classes and window_classes.intersection(bases):
                    window_classes.add(m.group(1))
                    changed = True
    window_headers = {}
    for f in files:
        if not f.endswith(".h"):
            continue
        for m in CLASS.finditer(texts[f]):
            if m.group(1) in window_classes:
                window_headers[f] = f"declares the window class {m.group(1)}"
                break
        else:
            for kind, name in incs[f]:
                if kind == "<" and os.path.basename(name) in qt_widgets and name.split("/")[0] in ("QtWidgets", name):
                    window_headers[f] = f"includes <{name}>"
                    break
    changed = True
    while changed:
        changed = False
        for f in files:
            if f.endswith(".h") and f not in window_headers:
                for kind, name in incs[f]:
                    target = resolve(root, f, name) if kind == '"' else None
                    if target in window_headers:
                        window_headers[f] = f"includes {target}"
                        changed = True
                        break

    faults = []
    for f in files:
        top = f.split("/")[0]
        for kind, name in incs[f]:
            if f.startswith(HEADLESS) and kind == "<" and os.path.basename(name) in qt_widgets \
                    and name.split("/")[0] in ("QtWidgets", name):
                faults.append(f"{f}: includes <{name}>, a window header, in the headless layout model")
            if kind != '"':
                continue
            target = resolve(root, f, name)
            if target is None or target.split("/")[0] not in RANK and target.split("/")[0] != "stockedit":
                continue
            ttop = target.split("/")[0]
            if top == "stockedit":
                if ttop not in ("platform", "stockedit"):
                    faults.append(f"{f}: includes {target}; Stockwyn uses platform/ only")
            elif ttop == "stockedit" and top != "app" or ttop != "stockedit" and RANK[ttop] > RANK[top]:
                faults.append(f"{f}: includes {target}, which lies in a higher layer")
            for sub, banned in ONE_WAY.items():
                if f.startswith(sub + "/") and any(target.startswith(b) for b in banned) \
                        and not target.startswith(sub + "/"):
                    faults.append(f"{f}: includes {target}; {sub}/ is a library of its own used one way")
            if f.startswith(HEADLESS) and target in window_headers:
                faults.append(f"{f}: includes {target}, which {window_headers[target]}; "
                              "the layout model must stay headless")
    internal = {}
    for f in files:
        if f.endswith(".h"):
            m = INTERNAL.search("\n".join(texts[f].split("\n")[:3]))
            if m:
                internal[f] = m.group(1) + "/"
    for f in files + project_files(root, OTHERS):
        for kind, name in (incs[f] if f in incs else includes(root, f)[1]):
            target = resolve(root, f, name) if kind == '"' else None
            if target in internal and not f.startswith(internal[target]):
                faults.append(f"{f}: includes {target}, which is used only inside {internal[target]}")
    for line in faults:
        print(line)
    if faults:
        print(f"{len(faults)} include(s) against the layers")
        return 1
    print(f"{len(files)} files checked; the layers hold; {len(internal)} headers kept to their folder")
    return 0


if __name__ == "__main__":
    sys.exit(main())
