#!/usr/bin/env python3
"""Times the report folder in headless Chromium through the DevTools protocol, each run in a
fresh profile (a cold cache): the index's load event after navigation, a sort and a filter of
the program table (the click's work and the next frame), and the load of a program's page (the
one with most hits and a middling one). Prints one line of medians in milliseconds:

  index_load sort sort_frame filter filter_frame biggest_page middle_page

  report_folder_probe.py CHROMIUM SCRATCH FOLDER RUNS"""

import os
import shutil
import statistics
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "support"))
import cdp  # noqa: E402

chromium, scratch, folder, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
index = "file://" + os.path.abspath(os.path.join(folder, "index.html"))
LOADED = "performance.getEntriesByType('navigation')[0].loadEventStart"
# The work of an action and the time until the frame after it is drawn.
TIMED = """new Promise(function(done){var t0=performance.now();(%s)();var t1=performance.now();
requestAnimationFrame(function(){setTimeout(function(){done([t1-t0,performance.now()-t0]);},0);});})"""
figures = {k: [] for k in ("index", "sort", "sort_frame", "filter", "filter_frame", "big", "mid")}
for run in range(runs):
    profile = os.path.join(scratch, "profile-%d" % run)
    shutil.rmtree(profile, ignore_errors=True)
    b = cdp.Browser(chromium, profile)
    try:
        b.open(index, timeout=120)
        figures["index"].append(b.eval(LOADED))
        rows = b.eval("JSON.parse(document.getElementById('dh-index').textContent).rows"
                      ".map(function(r){return [r[0],r[4]];})")
        s, f = b.eval(TIMED % "function(){document.querySelector("
                      "'#programs-table th button[data-k=\"2\"]').click();}")
        figures["sort"].append(s)
        figures["sort_frame"].append(f)
        s, f = b.eval(TIMED % "function(){var x=document.getElementById('filter-program');"
                      "x.value='pay';x.dispatchEvent(new Event('input'));}")
        figures["filter"].append(s)
        figures["filter_frame"].append(f)
        rows.sort(key=lambda r: r[1])
        for key, row in (("big", rows[-1]), ("mid", rows[len(rows) // 2])):
            b.open("file://" + os.path.abspath(os.path.join(folder, "programs/p%d.html" % row[0])))
            figures[key].append(b.eval(LOADED))
    finally:
        b.close()
        shutil.rmtree(profile, ignore_errors=True)
print(" ".join("%.0f" % statistics.median(figures[k]) for k in
               ("index", "sort", "sort_frame", "filter", "filter_frame", "big", "mid")))
