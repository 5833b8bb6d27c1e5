#!/usr/bin/env python3
"""Runs `ksr export` as a user would and reads the workbooks back with openpyxl, a reader
that shares no code with the program, against the cell map of the line sheet. The values
the cells must hold come from the batch tool's own line and span reports at the export's
conditions. Skips (exit 77) where openpyxl is not installed.

usage: export_test.py KSR MAKE_EXPORT_CASES BUILD_DIR
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

try:
    import openpyxl
except ImportError:
    print("openpyxl is not installed: skipped")
    sys.exit(77)

KSR, MAKER, BUILD = sys.argv[1:4]
DEMO = os.path.join(BUILD, "demo", "ВЛ 110 кВ Северная - Заречная.ksr")
TEMPS = [-20 + 5 * k for k in range(14)]
COLS = range(6, 20)  # F..S
NAMES = ["провод ВЛ", "кабельная вставка", "ошиновка 1", "шины 1", "выключатель 1", "разъединитель 1",
         "ВЧ заградитель 1", "трансформатор тока 1", "ошиновка 2", "шины 2", "выключатель 2", "разъединитель 2",
         "ВЧ заградитель 2", "трансформатор тока 2"]

failures = []
checks = [0]


def check(cond, what):
    checks[0] += 1
    if not cond:
        failures.append(what)
        print("FAIL:", what)


def ksr(*args, data=BUILD, exe=KSR):
    cmd = [exe, *args] + (["--data", data] if data else [])
    return subprocess.run(cmd, capture_output=True, text=True)


def as_number(text):
    return int(text.strip()) if text.strip().lstrip("-").isdigit() else float(text)


def printf0(x):
    """The cell value of a "%5.0f" text."""
    return as_number("%5.0f" % x)


def line_rows(case_prefix, cases):
    """Rows 5 and 6 at each temperature from `ksr line-report --json` of the demo at it."""
    long_term, emergency = [], []
    for k in range(14):
        r = ksr("line-report", os.path.join(cases, "%s%d.ksr" % (case_prefix, k)), "--line", "1", "--json")
        assert r.returncode == 0, r.stderr
        t = json.loads(r.stdout)["totals"]
        long_term.append(printf0(min(t["longTermCurrent"], t["clearanceCurrent"])))
        emergency.append(printf0(min(t["maxCurrent"], t["clearanceCurrent"])))
    return long_term, emergency


def bus_rows(cases, prefix, wires, ks):
    """A bus's rows at the temperatures ks from the span report of span 1 carrying it."""
    out = {}
    for k in ks:
        r = ksr("span-report", os.path.join(cases, "%s_%d.ksr" % (prefix, k)), "--line", "1", "--span", "1",
                "--menu", "--json")
        assert r.returncode == 0, r.stderr
        sec = json.loads(r.stdout)["sections"][0]
        out[k] = (printf0(wires * sec["longTermCurrent"]), printf0(wires * sec["maxCurrent"]))
    return out


def row(ws, r):
    return [ws.cell(r, c).value for c in COLS]


def numbers_min(ws, first):
    out = []
    for c in COLS:
        vals = [ws.cell(r, c).value for r in range(first, first + 28, 2)]
        vals = [v for v in vals if isinstance(v, (int, float))]
        out.append(min(vals) if vals else 0)
    return out


def limiting(ws, first):
    vals = [ws.cell(first + 2 * i, 15).value for i in range(14)]
    nums = [v for v in vals if isinstance(v, (int, float))]
    if not nums:
        return None
    return NAMES[vals.index(min(nums))]


def check_sheet(path, label, rows56, bus3, dump):
    wb = openpyxl.load_workbook(path)
    cached = openpyxl.load_workbook(path, data_only=True).active
    ws = wb.active
    line = dump["Lines"][0]
    title = "ВЛ 110кВ %s-%s" % (line["NameFrom"], line["NameTo"])
    # Header cells.
    check(ws["A5"].value == line["LineNo"], label + ": A5 is the line number, a number")
    check(ws["B5"].value == title and ws["C33"].value == title, label + ": B5 and C33")
    check(ws["C9"].value == "ПС 110 кВ " + line["NameFrom"], label + ": C9")
    check(ws["C21"].value == "ПС 110 кВ " + line["NameTo"], label + ": C21")
    pr = line["Spans"][0]["Pr"]
    mpr = line["Spans"][0]["Mpr"]
    conductor = ("%29s-%4.0f/%3.0f" % (pr["Mark"], pr["SAlNom"], pr["SStNom"])).strip()
    if mpr != 1:
        conductor = "%dx%s" % (mpr, conductor)
    check(ws["E5"].value == conductor, label + ": E5 %r, expected %r" % (ws["E5"].value, conductor))
    # Line rows at each temperature.
    check(row(ws, 5) == rows56[0], label + ": row 5 %s, expected %s" % (row(ws, 5), rows56[0]))
    check(row(ws, 6) == rows56[1], label + ": row 6 %s, expected %s" % (row(ws, 6), rows56[1]))
    # Bus rows of Bus3 (two wires) at the temperatures computed.
    for k, (dd, md) in bus3.items():
        check(ws.cell(11, 6 + k).value == dd and ws.cell(12, 6 + k).value == md,
              label + ": bus 3 at %d °C: %s/%s, expected %s/%s" % (
                  TEMPS[k], ws.cell(11, 6 + k).value, ws.cell(12, 6 + k).value, dd, md))
    # Terminal equipment: −20..+40 °C in F..R, S repeats R, an item without a name stays empty.
    for name, r in (("Switch1", 13), ("Disconnector1", 15), ("Transformer1", 19), ("Switch2", 25),
                    ("Disconnector2", 27), ("Minelayer2", 29), ("Transformer2", 31), ("Minelayer1", 17)):
        item = line[name]
        for rr, key in ((r, "DDTN"), (r + 1, "ADTN")):
            if not item["FullName"]:
                want = [None] * 14
            else:
                vals = [v if v != 500000 else None for v in item[key]]
                want = vals + [vals[-1]]
            check(row(ws, rr) == want, label + ": %s row %d %s, expected %s" % (name, rr, row(ws, rr), want))
    # Rows 33 and 34: formulas kept, their cached results the smallest numbers.
    check(str(ws["F33"].value).startswith("=MIN(F5,F7,"), label + ": F33 keeps its formula")
    check(str(ws["S34"].value).startswith("=MIN(S6,S8,"), label + ": S34 keeps its formula")
    check(row(cached, 33) == numbers_min(ws, 5), label + ": cached row 33 %s" % row(cached, 33))
    check(row(cached, 34) == numbers_min(ws, 6), label + ": cached row 34 %s" % row(cached, 34))
    # T5 names the limiting elements; the working block is cleared.
    want = "ДДТН при +25 °С ограничивает %s; АДТН при +25 °С ограничивает %s." % (limiting(ws, 5), limiting(ws, 6))
    check(ws["T5"].value == want, label + ": T5 %r, expected %r" % (ws["T5"].value, want))
    check(all(ws.cell(r, c).value is None for r in range(35, 63) for c in range(1, 18)), label + ": A35:Q62 cleared")
    # The template's form is kept: formats, borders, merged cells, widths, page, recalculation.
    check(ws["F5"].number_format == "0" and ws["F5"].border.left.style == "thin", label + ": F5 format")
    check(ws["F4"].number_format == "+0;-0;0", label + ": F4 format")
    merged = {str(m) for m in ws.merged_cells.ranges}
    check({"A1:T1", "F3:S3", "C9:C20", "T5:T32"} <= merged, label + ": merged cells %s" % sorted(merged))
    check(abs(ws.column_dimensions["B"].width - 26.7) < 0.1, label + ": column B width")
    check(ws.page_setup.orientation == "landscape" and str(ws.page_setup.paperSize) == "9", label + ": A4 landscape")
    check(wb.calculation.fullCalcOnLoad, label + ": full recalculation on open")
    return ws, cached


def main():
    tmp = tempfile.mkdtemp(prefix="ksr_export_")
    try:
        cases = os.path.join(tmp, "cases")
        r = subprocess.run([MAKER, DEMO, cases], capture_output=True, text=True)
        assert r.returncode == 0, r.stderr
        dump = json.loads(ksr("dump", DEMO, data=None).stdout)
        bus3 = bus_rows(cases, "bus3", 2, (0, 9, 13))

        # The demo line, with its own design conditions and with the source conditions.
        out = os.path.join(tmp, "out")
        os.mkdir(out)
        own = os.path.join(out, "own.xlsx")
        r = ksr("export", DEMO, "--line", "1", "--out", own)
        check(r.returncode == 0 and r.stdout.strip() == "wrote " + own, "export demo: %s %s" % (r.stdout, r.stderr))
        ws_own, cached_own = check_sheet(own, "own conditions", line_rows("t", cases), bus3, dump)
        src = os.path.join(out, "source.xlsx")
        r = ksr("export", DEMO, "--line", "1", "--out", src, "--source-conditions")
        check(r.returncode == 0, "export --source-conditions: " + r.stderr)
        rows_src = line_rows("st", cases)
        check_sheet(src, "source conditions", rows_src, bus3, dump)
        check(rows_src[0] != row(ws_own, 5), "the source conditions change row 5")
        check(ws_own["F7"].value is None and ws_own["F8"].value is None, "cable 0: rows 7 and 8 empty")

        # Cable values, an empty bus mark, wire count 0, "no limit", two conductors per phase.
        var = os.path.join(out, "variants.xlsx")
        r = ksr("export", os.path.join(cases, "variants.ksr"), "--line", "1", "--out", var)
        check(r.returncode == 0, "export variants: " + r.stderr)
        vdump = json.loads(ksr("dump", os.path.join(cases, "variants.ksr"), data=None).stdout)
        ws = openpyxl.load_workbook(var).active
        check(ws["E5"].value == "2xАС- 150/ 24", "two conductors: E5 %r" % ws["E5"].value)
        check(row(ws, 7) == [450.5] * 14 and row(ws, 8) == [None] * 14, "cable rows %s %s" % (row(ws, 7), row(ws, 8)))
        check(ws["E21"].value is None and row(ws, 21) == [None] * 14 and row(ws, 22) == [None] * 14,
              "an empty bus mark leaves its rows empty")
        bus4 = bus_rows(cases, "bus4one", 1, (0, 13))
        check(ws["E23"].value == "А", "wire count 0 becomes 1: E23 %r" % ws["E23"].value)
        for k, (dd, md) in bus4.items():
            check((ws.cell(23, 6 + k).value, ws.cell(24, 6 + k).value) == (dd, md), "bus 4 with one wire at k=%d" % k)
        check(row(ws, 25) == [None] * 14, "500000 cells are empty: %s" % row(ws, 25))
        check(row(ws, 26) == [600] * 12 + [None, None], "500000 at +40 °C empties R and S: %s" % row(ws, 26))
        check(row(ws, 17) == [None] * 14, "an item without a name leaves its rows empty")
        check(ws["R19"].value == 777 and ws["S19"].value == 777, "S repeats R")
        want = "ДДТН при +25 °С ограничивает %s; АДТН при +25 °С ограничивает %s." % (limiting(ws, 5), limiting(ws, 6))
        check(ws["T5"].value == want and "кабельная вставка" in want, "variants T5 %r" % ws["T5"].value)
        check(vdump["Lines"][0]["CountWireInBus4"] == 0, "the batch tool does not save the line file")

        # A failing bus row: the error boxes of every equal record, nothing written.
        failed = os.path.join(out, "fail.xlsx")
        r = ksr("export", os.path.join(cases, "busfail.ksr"), "--line", "1", "--out", failed)
        check(r.returncode == 2 and r.stderr.splitlines() == ["Ошибка при расчёте шины 1", "Ошибка при расчёте шины 2"],
              "failing bus rows: %r" % r.stderr)
        check(not os.path.exists(failed), "a failing bus row writes nothing")

        # A span the line calculation rejects: its message once, nothing written.
        r = ksr("export", os.path.join(cases, "reject.ksr"), "--line", "1", "--out", failed)
        check(r.returncode == 2 and r.stderr.splitlines() == [
            "не задан уровень моря в пролёте 43 - 44 по замеру в середине пролёта"], "rejected span: %r" % r.stderr)
        check(not os.path.exists(failed), "a rejected span writes nothing")

        # Names from the line: into the folder given, nowhere else.
        folder = os.path.join(tmp, "named")
        os.mkdir(folder)
        r = ksr("export", os.path.join(cases, "names.ksr"), "--line", "1", "--out", folder)
        check(r.returncode == 0, "export names: " + r.stderr)
        check(sorted(os.listdir(folder)) == ["_._ПС_Север CON.xlsx"], "safe name: %s" % os.listdir(folder))
        r = ksr("export", os.path.join(cases, "names.ksr"), "--line", "1", "--min", "--out", folder)
        minimal = os.path.join(folder, "_._ПС_Север CON (минимальная выгрузка).xlsx")
        check(r.returncode == 0 and os.path.exists(minimal), "minimal export name: %s" % os.listdir(folder))
        check(sorted(os.listdir(tmp)) == ["cases", "named", "out"], "nothing outside the folder: %s" % os.listdir(tmp))

        # The minimal export: A4 and the two rows the line sheet computes.
        mini = os.path.join(out, "min.xlsx")
        r = ksr("export", DEMO, "--line", "1", "--min", "--out", mini)
        check(r.returncode == 0, "export --min: " + r.stderr)
        ws = openpyxl.load_workbook(mini).active
        check(ws["A4"].value == ws_own["B5"].value, "minimal A4")
        check([ws.cell(4, c).value for c in range(2, 16)] == row(cached_own, 33), "minimal row 4")
        check([ws.cell(5, c).value for c in range(2, 16)] == row(cached_own, 34), "minimal row 5")

        # All lines: the head block of each line, 34 rows apart, with its form.
        shutil.copy(os.path.join(cases, "two.ksr"), os.path.join(tmp, "named", "two.ksr"))
        r = ksr("export", os.path.join(tmp, "named", "two.ksr"), "--all")
        summary = os.path.join(tmp, "named", "Все линии two.xlsx")
        check(r.returncode == 0 and os.path.exists(summary), "export --all: %s %s" % (r.stdout, r.stderr))
        ws = openpyxl.load_workbook(summary).active
        check(ws["A5"].value == 112 and ws["A39"].value == 7, "summary line numbers")
        check(ws["B39"].value == "ВЛ 110кВ ПС Северная-ПС Лесная", "summary B39 %r" % ws["B39"].value)
        check([ws.cell(5, c).value for c in range(1, 21)][5:] == row(ws_own, 5) + [ws_own["T5"].value],
              "summary row 5 is line 1's row 5")
        check(row(ws, 39) == row(ws_own, 5), "summary row 39 is line 2's row 5")
        check(all(ws.cell(r, c).value is None for r in range(6, 35) for c in range(1, 21)), "rows 6..34 empty")
        merged = {str(m) for m in ws.merged_cells.ranges}
        check({"A1:T1", "F3:S3", "A35:T35", "F37:S37"} <= merged, "summary merged cells %s" % sorted(merged))
        check(ws["F39"].number_format == "0" and ws["F39"].border.top.style == "thin", "summary F39 format")
        check(ws["F38"].number_format == "+0;-0;0" and ws["F38"].font.b, "summary F38 format")

        # Templates: damaged in the data folder (which comes first), or missing altogether.
        data = os.path.join(tmp, "data")
        os.mkdir(data)
        for f in ("glld.cat", "hdg7.cat", "hdg6.cat", "концевое оборудование.cat"):
            shutil.copy(os.path.join(BUILD, f), data)
        damaged = os.path.join(data, "шаблон экспорта.xlsx")
        with zipfile.ZipFile(os.path.join(BUILD, "шаблон экспорта.xlsx")) as src_zip, \
                zipfile.ZipFile(damaged, "w") as dst_zip:
            for item in src_zip.infolist():
                body = src_zip.read(item.filename)
                if item.filename == "xl/worksheets/sheet1.xml":
                    body = body[: len(body) // 2]
                dst_zip.writestr(item, body)
        target = os.path.join(out, "never.xlsx")
        r = ksr("export", DEMO, "--line", "1", "--out", target, data=data)
        check(r.returncode == 2 and len(r.stderr.splitlines()) == 1 and damaged in r.stderr,
              "damaged template: %r" % r.stderr)
        check(not os.path.exists(target), "a damaged template writes nothing")
        os.remove(damaged)
        bindir = os.path.join(tmp, "bin")
        os.mkdir(bindir)
        lone = shutil.copy(KSR, bindir)
        r = ksr("export", DEMO, "--line", "1", "--out", target, data=data, exe=lone)
        check(r.returncode == 2 and len(r.stderr.splitlines()) == 1 and "шаблон экспорта.xlsx" in r.stderr,
              "missing template: %r" % r.stderr)
        check(not os.path.exists(target), "a missing template writes nothing")
        r = ksr("export", DEMO, "--all", "--line", "1", data=data)
        check(r.returncode == 2 and "--all" in r.stderr, "--line with --all is refused: %r" % r.stderr)
    finally:
        shutil.rmtree(tmp)
    if failures:
        print("%d checks failed" % len(failures))
        sys.exit(1)
    print("export workbooks match the cell map (%d checks)" % checks[0])


main()
