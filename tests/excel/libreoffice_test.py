#!/usr/bin/env python3
"""Opens the exported workbooks in LibreOffice Calc without a display, as a user's office
suite would: each must convert without a repair, and after a full recalculation rows 33
and 34 must equal the results the program cached, and T5 the program's own text. Runs
only where `soffice` is installed (exit 77 otherwise).

usage: libreoffice_test.py KSR BUILD_DIR
"""
import csv
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

soffice = shutil.which("soffice") or shutil.which("libreoffice")
if not soffice:
    print("soffice is not installed: skipped")
    sys.exit(77)
try:
    import openpyxl
except ImportError:
    print("openpyxl is not installed: skipped")
    sys.exit(77)

KSR, BUILD = sys.argv[1:3]
DEMO = os.path.join(BUILD, "demo", "ВЛ 110 кВ Северная - Заречная.ksr")

# A profile of its own that recalculates every formula of an .xlsx on load.
RECALC_ALWAYS = """<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema"
 xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" oor:op="fuse">
<value>0</value></prop></item>
</oor:items>
"""

failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)


def to_csv(tmp, xlsx):
    out = os.path.join(tmp, "csv")
    os.makedirs(out, exist_ok=True)
    r = subprocess.run([soffice, "-env:UserInstallation=file://" + os.path.join(tmp, "profile"), "--headless",
                        "--norestore", "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1", "--outdir", out,
                        xlsx], capture_output=True, text=True, timeout=300)
    path = os.path.join(out, os.path.splitext(os.path.basename(xlsx))[0] + ".csv")
    check(r.returncode == 0 and os.path.exists(path), "%s converts: %s %s" % (xlsx, r.stdout, r.stderr))
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as f:
        return list(csv.reader(f))


def cell(rows, r, c):
    return rows[r - 1][c - 1] if r <= len(rows) and c <= len(rows[r - 1]) else ""


def number(text):
    return float(text.replace(",", ".")) if text.strip() else None


def main():
    tmp = tempfile.mkdtemp(prefix="ksr_soffice_")
    try:
        os.makedirs(os.path.join(tmp, "profile", "user"))
        with open(os.path.join(tmp, "profile", "user", "registrymodifications.xcu"), "w") as f:
            f.write(RECALC_ALWAYS)
        line = os.path.join(tmp, "line.xlsx")
        r = subprocess.run([KSR, "export", DEMO, "--line", "1", "--out", line, "--data", BUILD], capture_output=True)
        assert r.returncode == 0, r.stderr
        cached = openpyxl.load_workbook(line, data_only=True).active
        rows = to_csv(tmp, line)
        for r_ in (33, 34):
            got = [number(cell(rows, r_, c)) for c in range(6, 20)]
            want = [cached.cell(r_, c).value for c in range(6, 20)]
            check(got == want, "row %d after recalculation %s, cached %s" % (r_, got, want))
        check(cell(rows, 5, 20) == cached["T5"].value and cell(rows, 5, 20).startswith("ДДТН при +25 °С"),
              "T5 %r" % cell(rows, 5, 20))
        check(all(not cell(rows, r_, c) for r_ in range(35, 63) for c in range(1, 18)), "A35:Q62 empty")

        # The same workbook with wrong cached results: what Calc shows is its own calculation.
        stale = os.path.join(tmp, "stale.xlsx")
        with zipfile.ZipFile(line) as src, zipfile.ZipFile(stale, "w", zipfile.ZIP_DEFLATED) as dst:
            for item in src.infolist():
                body = src.read(item.filename)
                if item.filename == "xl/worksheets/sheet1.xml":
                    body = re.sub(rb'(<c r="[F-S]3[34]"[^>]*><f>[^<]*</f><v>)[^<]*', rb"\g<1>1", body)
                dst.writestr(item, body)
        rows = to_csv(tmp, stale)
        got = [number(cell(rows, 33, c)) for c in range(6, 20)]
        check(got == [cached.cell(33, c).value for c in range(6, 20)], "stale cache recalculated: %s" % got)

        for args, name in ((["--line", "1", "--min"], "min.xlsx"), (["--all"], "all.xlsx")):
            out = os.path.join(tmp, name)
            r = subprocess.run([KSR, "export", DEMO, *args, "--out", out, "--data", BUILD], capture_output=True)
            assert r.returncode == 0, r.stderr
            rows = to_csv(tmp, out)
            check(len(rows) >= 5 and cell(rows, 5, 2) != "", "%s opens with its values" % name)
    finally:
        shutil.rmtree(tmp)
    if failures:
        sys.exit(1)
    print("LibreOffice reads the exported workbooks and computes the cached values")


main()
