"""Writing or checking the JSON files a generator under tools/ owns.

`write_or_check(files, out)` writes each document of `files` (name -> JSON
value) under the folder `out`, in the committed layout (one-space indent,
UTF-8 as is, a final newline); with `--check` on the command line it writes
nothing and names each file that differs instead. Returns the exit code:
1 when a check found a difference, else 0.
"""
import json
import os
import sys


def write_or_check(files, out, argv=None):
    check = "--check" in (sys.argv if argv is None else argv)
    bad = 0
    for name, doc in files.items():
        text = json.dumps(doc, ensure_ascii=False, indent=1) + "\n"
        path = os.path.join(out, name)
        if check:
            try:
                with open(path, encoding="utf-8") as f:
                    same = f.read() == text
            except OSError:
                same = False
            if not same:
                print(f"{path} differs from the generator")
                bad += 1
        else:
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
    return 1 if bad else 0
