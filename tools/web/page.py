#!/usr/bin/env python3
"""Lays out the web build's folder, served at /play/: the page, the manifest, the service worker,
the icons and the game's three files under content-hashed names, each also precompressed (.br, .gz).

    page.py --build BUILD --page-src DIR --res RES --icons ICONS --brotli BROTLI --out OUT

ICONS is a desktop build's icon folder (hicolor/NxN/apps/anvil.png): the home screens of phones
take the 192 and 512 pixel pictures, and iOS the 192 one as its touch icon.
"""
import argparse
import gzip
import hashlib
import json
import os
import shutil
import subprocess


def hashed(src, out, stem, ext):
    data = open(src, "rb").read()
    name = f"{stem}.{hashlib.sha256(data).hexdigest()[:12]}{ext}"
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
    return name, len(data)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--page-src", required=True)
    ap.add_argument("--res", required=True)
    ap.add_argument("--brotli", required=True)
    ap.add_argument("--icons", required=True)
    ap.add_argument("--out", required=True)
    a = ap.parse_args()

    tmp = a.out + ".tmp"
    shutil.rmtree(tmp, ignore_errors=True)
    os.makedirs(tmp)
    js, js_size = hashed(os.path.join(a.build, "anvil.js"), tmp, "anvil", ".js")
    wasm, wasm_size = hashed(os.path.join(a.build, "anvil.wasm"), tmp, "anvil", ".wasm")
    data, data_size = hashed(os.path.join(a.build, "anvil.data"), tmp, "anvil", ".data")
    icon, _ = hashed(os.path.join(a.res, "Icon", "Logo", "anvil.svg"), tmp, "anvil", ".svg")
    pngs = {n: hashed(os.path.join(a.icons, "hicolor", f"{n}x{n}", "apps", "anvil.png"), tmp, f"anvil-{n}", ".png")[0]
            for n in (192, 512)}

    page = open(os.path.join(a.page_src, "index.html"), encoding="utf-8").read()
    for key, value in {"@JS@": js, "@WASM@": wasm, "@DATA@": data, "@ICON@": icon, "@TOUCH_ICON@": pngs[192],
                       "@TOTAL@": str(js_size + wasm_size + data_size)}.items():
        page = page.replace(key, value)
    open(os.path.join(tmp, "index.html"), "w", encoding="utf-8").write(page)

    manifest = {
        "name": "Anvil",
        "short_name": "Anvil",
        "description": "Strengthen a weapon grade by grade, up to +3900.",
        "start_url": "./",
        "scope": "./",
        "display": "standalone",
        "orientation": "portrait",
        "background_color": "#17141A",
        "theme_color": "#17141A",
        "icons": [{"src": icon, "sizes": "any", "type": "image/svg+xml", "purpose": "any"}] +
                 [{"src": pngs[n], "sizes": f"{n}x{n}", "type": "image/png", "purpose": "any"} for n in (192, 512)],
    }
    open(os.path.join(tmp, "manifest.webmanifest"), "w", encoding="utf-8").write(json.dumps(manifest, indent=2) + "\n")

    files = ["./", "manifest.webmanifest", icon, pngs[192], pngs[512], js, wasm, data]
    version = hashlib.sha256("".join(files).encode() + page.encode()).hexdigest()[:12]
    sw = open(os.path.join(a.page_src, "sw.js"), encoding="utf-8").read()
    sw = sw.replace("@VERSION@", version).replace("@FILES@", json.dumps(files))
    open(os.path.join(tmp, "sw.js"), "w", encoding="utf-8").write(sw)

    for name in sorted(os.listdir(tmp)):
        path = os.path.join(tmp, name)
        raw = open(path, "rb").read()
        with open(path + ".gz", "wb") as f:
            f.write(gzip.compress(raw, 9, mtime=0))
        subprocess.run([a.brotli, "-q", "11", "-f", "-o", path + ".br", path], check=True)

    shutil.rmtree(a.out, ignore_errors=True)
    os.replace(tmp, a.out)
    sizes = {n: os.path.getsize(os.path.join(a.out, n)) for n in os.listdir(a.out)}
    first = sum(sizes[n + ".br"]
                for n in ["index.html", "manifest.webmanifest", icon, pngs[192], pngs[512], js, wasm, data, "sw.js"])
    print(f"page.py: {a.out}: first visit {first / 1048576:.2f} MB with Brotli "
          f"(wasm {sizes[wasm + '.br'] / 1048576:.2f} MB, data {sizes[data + '.br'] / 1048576:.2f} MB)")


if __name__ == "__main__":
    main()
