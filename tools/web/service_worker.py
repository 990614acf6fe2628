#!/usr/bin/env python3
"""Write the site's list of files and its version into the service worker.

Usage: python3 tools/web/service_worker.py SITE

SITE/sw.js comes in with @FILES@ and @VERSION@ in it: the list becomes every file of the site
(and the site's own address, ./), the version a digest of all of them, so that a site built
anew replaces the copy a player's browser keeps.
"""

import hashlib
import json
import os
import sys


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    out = argv[1]
    files = sorted(name for name in os.listdir(out)
                   if name != "sw.js" and os.path.isfile(os.path.join(out, name)))
    digest = hashlib.sha256()
    for name in files:
        with open(os.path.join(out, name), "rb") as f:
            digest.update(name.encode() + b"\0" + f.read())
    path = os.path.join(out, "sw.js")
    with open(path, encoding="utf-8") as f:
        text = f.read()
    text = text.replace("@VERSION@", digest.hexdigest()[:16]).replace("@FILES@", json.dumps(["./"] + files))
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
