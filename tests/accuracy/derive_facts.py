#!/usr/bin/env python3
"""Derives the facts of the accuracy test from a laid-out cask corpus.

usage: derive_facts.py CORPUS ROOT [CASKS] > facts.json

CORPUS is the folder of the cask corpus (its casks are read through the
corpus's own reader, never copied); ROOT is the tree its lay-out script wrote
with the seed the test uses, holding truth.json. The facts are what the test
needs to lay out the same Mac and score a scan of it: per application its
name, bundle identifier, bundle, version and whether it is installed; per
laid-out path its owner (none where two applications claim it), whether it is
a folder, whether the truth lists it, and for a launchd job the program it
names.

CASKS is the folder of casks the tree was laid out from (--casks of the
lay-out script; CORPUS/casks when left out).

The knowledge base is tuned on one half of the casks and judged on the other,
split by a fixed hash of the casks' file names: a cask whose file name's SHA-1
begins with an odd byte is held back from tuning (`half` below prints the
halves). corpus-facts.json holds every cask, corpus-facts-heldback.json the
held-back half alone, so the test measures what the rules do on layouts they
were not tuned on.

To derive them again (the test uses seed 1):
  CORPUS/lay_out.py /tmp/corpus-root --seed 1
  tests/accuracy/derive_facts.py CORPUS /tmp/corpus-root > tests/accuracy/corpus-facts.json
  mkdir /tmp/held && for f in $(tests/accuracy/derive_facts.py --half held CORPUS); do ln -s "$f" /tmp/held/; done
  CORPUS/lay_out.py /tmp/held-root --seed 1 --casks /tmp/held
  tests/accuracy/derive_facts.py CORPUS /tmp/held-root /tmp/held > tests/accuracy/corpus-facts-heldback.json
"""
import hashlib
import json
import os
import plistlib
import sys


def held_back(file_name):
    """Whether the cask of this file name is held back from tuning."""
    return hashlib.sha1(file_name.encode("utf-8")).digest()[0] % 2 == 1


def half(which, corpus):
    """Prints the cask files of one half ("tune" or "held")."""
    folder = os.path.join(corpus, "casks")
    for name in sorted(os.listdir(folder)):
        if name.endswith(".rb") and held_back(name) == (which == "held"):
            print(os.path.join(folder, name))


def main():
    if sys.argv[1] == "--half":
        half(sys.argv[2], sys.argv[3])
        return
    corpus, root = sys.argv[1], sys.argv[2]
    casks_folder = sys.argv[3] if len(sys.argv) > 3 else os.path.join(corpus, "casks")
    sys.path.insert(0, corpus)
    import lay_out  # the corpus's own cask reader

    with open(os.path.join(root, "truth.json"), encoding="utf-8") as f:
        truth = json.load(f)
    home = "/Users/" + truth["user"]
    casks = sorted(lay_out.read_casks(casks_folder, home), key=lambda c: c.token)
    installed = {a["cask"]: bundle for bundle, a in truth["apps"].items()}

    listed = {}
    for bundle, app in truth["apps"].items():
        for p in app["files"]:
            listed[p.lower()] = app["cask"]
    remains_keys = {}
    for key, paths in truth["remains"].items():
        for p in paths:
            listed[p.lower()] = key
    ambiguous = {p.lower() for p in truth["ambiguous"]}

    applications = []
    paths = {}
    used_ids = set()
    for cask in casks:
        if cask.bundle_id and cask.bundle_id.lower() in used_ids:
            continue  # left out by the lay-out, as a second cask of one identifier
        if cask.bundle_id:
            used_ids.add(cask.bundle_id.lower())
        key = cask.token
        applications.append({
            "key": key,
            "name": cask.name or "",
            "id": cask.bundle_id or "",
            "bundle": cask.app_path or "",
            "version": (cask.version.text or "1.0").split(",")[0],
            "installed": key in installed,
        })
        for p in cask.paths:
            k = p.lower()
            if k in paths:
                continue
            physical = root + p
            fact = {"owner": None if k in ambiguous else key,
                    "folder": os.path.isdir(physical) and not os.path.islink(physical),
                    "listed": k in listed and k not in ambiguous}
            if not fact["folder"] and p.endswith(".plist") and ("/LaunchAgents/" in p or "/LaunchDaemons/" in p):
                with open(physical, "rb") as f:
                    fact["program"] = plistlib.load(f)["ProgramArguments"][0]
            paths[p] = fact
    for p in truth["ambiguous"]:
        assert p in paths or any(q.lower() == p.lower() for q in paths), p
    json.dump({"user": truth["user"], "seed": truth["seed"], "applications": applications,
               "paths": dict(sorted(paths.items()))}, sys.stdout, indent=0, sort_keys=True, ensure_ascii=False)
    sys.stdout.write("\n")


if __name__ == "__main__":
    main()
