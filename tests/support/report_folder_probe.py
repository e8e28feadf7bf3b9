#!/usr/bin/env python3
"""Drives the report folder in headless Chromium through the DevTools protocol: the index's rows
against its programs, a sort, a filter, a jump into a program page and back, the heading a link
jumps to clear of the sticky filter, the phone width, print, and axe-core when AXE names its
script (then those checks alone). Prints one line per failed check and exits 1 when any failed.

  report_folder_probe.py CHROMIUM PROFILE FOLDER PROGRAMS [AXE]"""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import faulthandler  # noqa: E402
import cdp  # noqa: E402
if os.environ.get("PROBE_TRACE"):
    faulthandler.dump_traceback_later(int(os.environ["PROBE_TRACE"]))

chromium, profile, folder, programs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
axe = sys.argv[5] if len(sys.argv) > 5 and sys.argv[5] else None
index = "file://" + os.path.abspath(os.path.join(folder, "index.html"))
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL: " + what)


b = cdp.Browser(chromium, profile)
try:
    if not axe:
        b.open(index)
        check(b.eval("document.documentElement.dataset.ready") == "1", "the index's script did not run")
        data = b.eval("JSON.parse(document.getElementById('dh-index').textContent).rows")
        check(len(data) == programs, "the index holds %d programs, not %d" % (len(data), programs))
        drawn = b.eval("document.querySelectorAll('#programs-table tbody tr[data-p]').length")
        check(0 < drawn < 200, "the table drew %d rows of %d, not the rows in sight" % (drawn, programs))
        check(b.eval("document.getElementById('programs-table').getAttribute('aria-rowcount')")
              == str(programs + 1), "the table's aria-rowcount is not every row")

        # A sort by hits: the first click from the largest, the second from the smallest.
        first_hits = "+document.querySelector('#programs-table tbody tr[data-p] td:nth-child(3)')" \
                     ".textContent.replace(/,/g,'')"
        b.eval("document.querySelector('#programs-table th button[data-k=\"2\"]').click()")
        check(b.eval(first_hits) == max(r[4] for r in data), "the first click on Hits is not largest first")
        check(b.eval("document.querySelector('#programs-table th:nth-child(3)').getAttribute('aria-sort')")
              == "descending", "the Hits heading does not say descending")
        b.eval("document.querySelector('#programs-table th button[data-k=\"2\"]').click()")
        check(b.eval(first_hits) == min(r[4] for r in data), "the second click on Hits is not smallest first")
        b.eval("document.querySelector('#programs-table th button[data-k=\"0\"]').click()")
        first_name = b.eval("document.querySelector('#programs-table tbody tr[data-p] a').textContent")
        check(first_name == min(r[2] for r in data), "the first click on File is not A first")

        # Scrolled far down: the rows there are drawn.
        b.eval("var x=document.getElementById('programs-box');x.scrollTop=x.scrollHeight/2;"
               "new Promise(function(r){requestAnimationFrame(function(){setTimeout(r,50);});})")
        row_index = b.eval("+document.querySelector('#programs-table tbody tr[data-p]')"
                           ".getAttribute('aria-rowindex')")
        check(row_index > programs // 4, "scrolled half way, the first drawn row is %s" % row_index)

        # The names: the two programs of the same file name show the folder that tells them apart,
        # the whole path in the tooltip.
        dup = [r for r in data if "/dup/" in r[1]]
        check(len(dup) == 1 and dup[0][2].startswith("dup/"),
              "the copy in dup/ is not named by its folder: %s" % (dup[0][2] if dup else "none"))
        b.eval("var f=document.getElementById('filter-program');f.value='/dup/';"
               "f.dispatchEvent(new Event('input'))")
        check(b.eval("document.getElementById('filter-status').textContent")
              == "1 of %d programs shown" % programs, "the filter by path did not leave one program")
        check(b.eval("document.querySelector('#programs-table tbody tr[data-p] a').title") == dup[0][1],
              "the row's tooltip is not the whole path")
        b.eval("var f=document.getElementById('filter-program');f.value='';"
               "f.dispatchEvent(new Event('input'));var e=document.getElementById('filter-entry');"
               "e.value='0';e.dispatchEvent(new Event('change'))")
        with_entry = sum(1 for r in data if 0 in r[12])
        check(b.eval("document.getElementById('filter-status').textContent")
              == "%d of %d programs shown" % (with_entry, programs), "the entry filter's count")
        check(b.eval("+document.querySelector('#t-0 td:nth-child(4)').textContent.replace(/,/g,'')")
              == with_entry, "the term index's programs of the first entry differ from the filter's")

        # Into the page of the program with most hits and back.
        target = max(data, key=lambda r: r[4])
        b.open(index)
        b.eval("document.querySelector('#programs-table th button[data-k=\"2\"]').click();"
               "document.querySelector('#programs-table tbody tr[data-p] a').click()")
        b.wait_event("Page.loadEventFired")
        check(b.eval("location.pathname").endswith("/programs/p%d.html" % target[0]),
              "the row's link did not open the program's page")
        check(b.eval("document.querySelector('h1').textContent") == target[1], "the page's heading")
        check(b.eval("document.querySelectorAll('.hitline').length") == target[5],
              "the page does not show each hit line once")
        check(b.eval("document.querySelectorAll('.hitline mark').length") > 0, "no word marked")
        b.eval("document.querySelector('a[href=\"../index.html#programs\"]').click()")
        b.wait_event("Page.loadEventFired")
        check(b.eval("location.hash") == "#programs", "the link back does not reach the table")

        def heading_clear(where):
            for anchor, heading in (("#programs", "programs-h"), ("#terms", "terms-h"),
                                    ("#no-hits", "no-hits-h")):
                b.eval("location.hash='';location.hash='%s';"
                       "new Promise(function(r){setTimeout(r,50);})" % anchor)
                top = b.eval("document.getElementById('%s').getBoundingClientRect().top" % heading)
                bottom = b.eval("document.getElementById('filter').getBoundingClientRect().bottom")
                check(top >= bottom - 0.5, "%s: the heading of %s (at %.0f) is under the sticky filter "
                      "(to %.0f)" % (where, anchor, top, bottom))

        heading_clear("desktop")

        # The program page without hits says so, on paper too.
        none = [r for r in data if r[4] == 0]
        if none:
            b.open("file://" + os.path.abspath(os.path.join(folder, "programs/p%d.html" % none[0][0])))
            b.page("Emulation.setEmulatedMedia", {"media": "print"})
            check(b.eval("(function(){var p=document.querySelector('.no-hits');return !!p&&"
                         "getComputedStyle(p).display!=='none'&&p.textContent;})()") == "No hits.",
                  "a program without hits does not print No hits.")
            check(b.pdf()[:5] == b"%PDF-", "no PDF of a program page")
            b.page("Emulation.setEmulatedMedia", {"media": ""})

        # Print: each chart's title kept with its chart, the programs without hits one list, every
        # row of the table on paper.
        b.open(index)
        b.page("Emulation.setEmulatedMedia", {"media": "print"})
        b.eval("window.dispatchEvent(new Event('beforeprint'))")
        check(b.eval("Array.prototype.every.call(document.querySelectorAll('figure'),function(f){"
                     "return getComputedStyle(f).breakInside==='avoid'&&getComputedStyle("
                     "f.querySelector('figcaption')).breakAfter==='avoid';})"),
              "a chart's title may part from its chart on paper")
        check(b.eval("document.querySelectorAll('#programs-table tbody tr[data-p]').length") == programs,
              "on paper the table does not hold every program")
        check(b.eval("document.querySelectorAll('#no-hits ul').length") <= 1,
              "the programs without hits are not one list")
        pdf = b.pdf()
        check(pdf[:5] == b"%PDF-", "no PDF of the index")
        b.eval("window.dispatchEvent(new Event('afterprint'))")
        b.page("Emulation.setEmulatedMedia", {"media": ""})

        # A phone: nothing wider than the screen but inside its own scrolling box.
        b.size(390, 844, True)
        b.open(index)
        check(b.eval("document.documentElement.scrollWidth") <= 390,
              "at 390 px the index is %s px wide" % b.eval("document.documentElement.scrollWidth"))
        check(b.eval("Array.prototype.every.call(document.querySelectorAll('figure svg, .box, .vt'),"
                     "function(e){var r=e.getBoundingClientRect();return r.left>=0&&r.right<=390;})"),
              "at 390 px a chart or a table's box is cut")
        heading_clear("phone")
        b.open("file://" + os.path.abspath(os.path.join(folder, "programs/p%d.html" % target[0])))
        check(b.eval("document.documentElement.scrollWidth") <= 390,
              "at 390 px the program page is wider than the screen")

    # axe-core, at the desktop's width and the phone's, on the index and a program page.
    else:
        b.open(index)
        data = b.eval("JSON.parse(document.getElementById('dh-index').textContent).rows")
        target = max(data, key=lambda r: r[4])
        source = open(axe, encoding="utf-8").read()
        for width, height, mobile in ((1280, 800, False), (390, 844, True)):
            b.size(width, height, mobile)
            for url in (index, "file://" + os.path.abspath(
                    os.path.join(folder, "programs/p%d.html" % target[0]))):
                b.open(url)
                b.eval(source + "\n;0")
                found = b.eval("axe.run(document,{resultTypes:['violations']}).then(function(r){"
                               "return r.violations.map(function(v){return v.id+' ('+v.nodes.length"
                               "+'): '+v.nodes.slice(0,2).map(function(n){return n.target.join("
                               "' ')}).join(', ');});})", timeout=120)
                check(found == [], "axe-core at %d px on %s: %s" % (width, url.rsplit("/", 1)[-1],
                                                                   json.dumps(found)))
finally:
    b.close()

sys.exit(1 if failures else 0)
