#!/usr/bin/env bash
# The assessment page in headless Chromium: `dhbatch assess --html` over the samples and two
# sources with hostile names and lines, then a small script run in the page itself checks the
# DOM: every program of the scan has its section, the header's counts equal the digest's, a
# click on a chart bar and on a table row reaches the program's section, the filter narrows
# the rows, and no outside text became markup. Also: a page over --html-max-hits is refused
# with exit 2 while the other reports are written. Skips without chromium.
set -u
: "${SOURCE_DIR:?}" "${DHBATCH:?}"
[ -x "$DHBATCH" ] || { echo "no dhbatch at $DHBATCH"; exit 77; }
chromium=${CHROMIUM:-$(command -v chromium || command -v chromium-browser || true)}
[ -n "$chromium" ] || { echo "chromium is not installed (scripts/test installs it)"; exit 77; }
export LC_ALL=C
work=$(mktemp -d)
trap '[ -n "${KEEP_WORK:-}" ] || rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

data=$work/data
src=$work/src
mkdir -p "$data" "$src/<" "$src/x"
cp "$SOURCE_DIR"/samples/*.cbl "$src/"
# A name that holds "</script><script>" (its slash makes the folder "<") and one with an img tag.
hostile1="$src/</script><script>window.bad1=1;<!--.cbl"
hostile2="$src/x/<img src=q onerror=window.bad2=1>.cbl"
printf '       01 WS-DATE.  </script><script>window.bad3=1</script>\n' > "$hostile1"
printf '       01 WS-DATE. <img src=q onerror="window.bad4=1">\n       MOVE DATE TO X.\n' \
  > "$hostile2"
"$DHBATCH" --data-dir "$data" terms defaults > /dev/null || { echo "terms defaults failed"; exit 1; }

page=$work/page.html
"$DHBATCH" --data-dir "$data" assess --html "$page" "$src" > "$work/out" 2> "$work/err" \
  || { fail "assess --html exited $?"; cat "$work/err"; }
[ -s "$page" ] || { echo "FAIL: no page"; exit 1; }
files=$(sed -n 's/^Files scanned: *\([0-9]*\) of \([0-9]*\)$/\1 \2/p' "$work/out")
hits=$(sed -n 's/^Hits: *\([0-9]*\) on \([0-9]*\) lines$/\1 \2/p' "$work/out")
lines=$(sed -n 's/^Lines read: *\([0-9]*\)$/\1/p' "$work/out")

# The checks run in the page: appended to a copy, they leave their results in the DOM.
probe=$work/probe.html
sed '$d' "$page" | sed '$d' > "$probe"  # drops "</body>" and "</html>"
cat >> "$probe" <<'EOF'
<script>
(function(){
var R={};
function n(t){return String(t).replace(/,/g,"");}
function shown(sel){return Array.prototype.filter.call(document.querySelectorAll(sel),function(e){return !e.hidden;}).length;}
R.ready=document.documentElement.dataset.ready||"no";
R.sections=document.querySelectorAll("section.prog").length;
R.rows=document.querySelectorAll("#programs-table tbody tr").length;
R.files=n(document.getElementById("files-scanned").textContent)+" "+n(document.getElementById("files-listed").textContent);
R.hits=n(document.getElementById("hits").textContent)+" "+n(document.getElementById("distinct-lines").textContent);
R.lines=n(document.getElementById("lines").textContent);
var missing=0;
document.querySelectorAll("#programs-table tbody tr a").forEach(function(a){if(!document.getElementById(a.getAttribute("href").slice(1)))missing++;});
R.rowsWithoutSection=missing;
R.charts=document.querySelectorAll("svg[role=img] > title").length+" "+document.querySelectorAll("svg[role=img] > desc").length;
var bar=document.querySelector("#chart-programs a");
var barTarget=bar.getAttribute("href");
bar.dispatchEvent(new MouseEvent("click",{bubbles:true,cancelable:true,view:window}));
setTimeout(function(){
  R.barHash=location.hash===barTarget?"same":location.hash;
  R.barRendered=document.querySelectorAll(barTarget+" .hitline").length;
  var link=document.querySelector("#programs-table tbody tr:last-child a");
  var rowTarget=link.getAttribute("href");
  link.click();
  setTimeout(function(){
    R.rowHash=location.hash===rowTarget?"same":location.hash;
    R.rowRendered=document.querySelectorAll(rowTarget+" .hitline").length;
    var fp=document.getElementById("filter-program");
    fp.value="JULDATE";fp.dispatchEvent(new Event("input"));
    R.filteredRows=shown("#programs-table tbody tr");
    R.filteredSections=shown("section.prog");
    fp.value="";fp.dispatchEvent(new Event("input"));
    var fe=document.getElementById("filter-entry");
    fe.value="0";fe.dispatchEvent(new Event("change"));
    R.entryRows=shown("#programs-table tbody tr");
    R.entryTerms=shown("#terms tr[data-e]");
    fe.value="";fe.dispatchEvent(new Event("change"));
    R.allRows=shown("#programs-table tbody tr");
    R.bad=[window.bad1,window.bad2,window.bad3,window.bad4].filter(function(x){return x!==undefined;}).length;
    R.imgs=document.querySelectorAll("img").length;
    R.scripts=document.querySelectorAll("script").length;
    var texts=Array.prototype.map.call(document.querySelectorAll("section.prog h3"),function(h){return h.textContent;}).join("|");
    R.hostileNames=(texts.indexOf("\x3c/script>\x3cscript>window.bad1=1;\x3c!--.cbl")>=0?1:0)+(texts.indexOf("\x3cimg src=q onerror=window.bad2=1>.cbl")>=0?1:0);
    var out=document.createElement("pre");out.id="probe-result";
    out.textContent=Object.keys(R).map(function(k){return k+"="+R[k];}).join("\n");
    document.body.appendChild(out);
  },100);
},100);
})();
</script>
</body>
</html>
EOF

dom=$work/dom.html
timeout 120 "$chromium" --headless --no-sandbox --disable-gpu --no-first-run \
  --user-data-dir="$work/profile" --virtual-time-budget=15000 --window-size=1280,800 \
  --dump-dom "file://$probe" > "$dom" 2> "$work/chromium.err" \
  || { fail "chromium exited $?"; tail -5 "$work/chromium.err"; }
result=$(sed -n '/<pre id="probe-result">/,/<\/pre>/p' "$dom" | sed 's/<[^>]*>//g')
[ -n "$result" ] || { echo "FAIL: the probe left no result"; tail -5 "$work/chromium.err"; exit 1; }
value() { printf '%s\n' "$result" | sed -n "s/^$1=//p"; }
expect() { [ "$(value "$1")" = "$2" ] || fail "$1 is '$(value "$1")', not '$2'"; }

programs=$(ls "$src"/*.cbl "$src"/x/*.cbl "$src"/\</*.cbl 2>/dev/null | wc -l)
expect ready 1
expect sections "$programs"
expect rows "$programs"
expect rowsWithoutSection 0
expect files "$files"
expect hits "$hits"
expect lines "$lines"
expect charts "3 3"
expect barHash same
expect rowHash same
[ "$(value barRendered)" -gt 0 ] || fail "a click on a chart bar did not show its section's hits"
[ "$(value rowRendered)" -gt 0 ] || fail "a click on a table row did not show its section's hits"
expect filteredRows 1
expect filteredSections 1
entry_rows=$(value entryRows)
{ [ "$entry_rows" -ge 1 ] && [ "$entry_rows" -lt "$programs" ]; } \
  || fail "the entry filter left $entry_rows of $programs rows"
expect entryTerms 1
expect allRows "$programs"
expect bad 0
expect imgs 0
expect scripts 3
expect hostileNames 2

# With copybooks followed: the table's copybook columns hold what copyprt.txt gives each
# program (its copybook hits and those only under REPLACING), the estimate has the rows with
# and without copybooks, and a copybook named in a program's section links to its own section.
cdata=$work/cdata
csrc=$work/csrc
mkdir -p "$cdata" "$csrc/books"
printf '       05 WS-DATE PIC X(8).\n       05 WS-YEAR PIC 9(4).\n' > "$csrc/books/DATES.cpy"
printf '       05 FLG-(TAG)-SET PIC X.\n' > "$csrc/books/FLAGS.cpy"
printf '       COPY DATES.\n       COPY FLAGS REPLACING ==(TAG)== BY ==DUE-DATE==.\n' \
  > "$csrc/P.cbl"
printf '       COPY FLAGS REPLACING ==(TAG)== BY ==ACCT==.\n       MOVE DATE TO X.\n' > "$csrc/Q.cbl"
"$DHBATCH" --data-dir "$cdata" terms defaults > /dev/null || { echo "terms defaults failed"; exit 1; }
cpage=$work/cpage.html
"$DHBATCH" --data-dir "$cdata" assess --html "$cpage" --copybook-path "$csrc/books" \
  "$csrc/P.cbl" "$csrc/Q.cbl" > "$work/cout" 2> "$work/cerr" \
  || { fail "assess --html with copybooks exited $?"; cat "$work/cerr"; }
cprobe=$work/cprobe.html
sed '$d' "$cpage" | sed '$d' > "$cprobe"
cat >> "$cprobe" <<'EOF'
<script>
(function(){
var R={};
R.columns=document.querySelectorAll("#programs-table thead th").length;
R.estimateRows=document.querySelectorAll("#estimate-table tbody tr").length+" "+(document.getElementById("estimate-own")?1:0)+(document.getElementById("estimate-with-copybooks")?1:0);
var rows=[];
document.querySelectorAll("#programs-table tbody tr").forEach(function(tr){
  var name=tr.cells[0].textContent.replace(/^.*\//,"");
  rows.push(name+":"+tr.cells[6].textContent);
});
rows.sort();
R.copybookCells=rows.join(",");
var link=document.querySelector("p.copybooks a");
var target=link?link.getAttribute("href"):"none";
R.linkTarget=target==="none"?"none":document.querySelector(target+" h3").textContent.replace(/^.*\//,"");
if(link)link.click();
setTimeout(function(){
  R.linkHash=location.hash===target?"same":location.hash;
  var out=document.createElement("pre");out.id="probe-result";
  out.textContent=Object.keys(R).map(function(k){return k+"="+R[k];}).join("\n");
  document.body.appendChild(out);
},100);
})();
</script>
</body>
</html>
EOF
cdom=$work/cdom.html
timeout 120 "$chromium" --headless --no-sandbox --disable-gpu --no-first-run \
  --user-data-dir="$work/profile" --virtual-time-budget=15000 --window-size=1280,800 \
  --dump-dom "file://$cprobe" > "$cdom" 2> "$work/chromium.err" \
  || { fail "chromium exited $?"; tail -5 "$work/chromium.err"; }
cresult=$(sed -n '/<pre id="probe-result">/,/<\/pre>/p' "$cdom" | sed 's/<[^>]*>//g')
[ -n "$cresult" ] || { echo "FAIL: the copybook probe left no result"; exit 1; }
cvalue() { printf '%s\n' "$cresult" | sed -n "s/^$1=//p"; }
cexpect() { [ "$(cvalue "$1")" = "$2" ] || fail "$1 is '$(cvalue "$1")', not '$2'"; }
# What copyprt.txt gives each program: its copybook hits and its replaced hits, summed; a
# copybook's row says "copybook".
expected_cells=$(awk '
  /^Copybook / { n = $0; sub(/^Copybook /, "", n); sub(/^.*\//, "", n); print n ":copybook" }
  /^Program / { n = $0; sub(/^Program /, "", n); sub(/^.*\//, "", n) }
  /^Own hits: / { print n ":" ($6 + $9) }' "$cdata/copyprt.txt" | sort | paste -sd, -)
cexpect columns 9
cexpect estimateRows "4 11"
cexpect copybookCells "$expected_cells"
cexpect linkTarget DATES.cpy
cexpect linkHash same
grep -q '^Replaced 000002 .*FLAGS\.cpy:000001 ' "$cdata/copyprt.txt" \
  || fail "copyprt.txt has no hit only under the REPLACING of P.cbl's second line"

# Over the limit: no page, the other reports written, exit 2 and a message naming the limit.
rm -f "$data/statprt.txt"
"$DHBATCH" --data-dir "$data" assess --html "$work/refused.html" --html-max-hits 5 "$src" \
  > "$work/out2" 2> "$work/err2"
code=$?
[ "$code" -eq 2 ] || fail "assess over --html-max-hits exited $code, not 2"
[ -e "$work/refused.html" ] && fail "a refused page was written"
[ -s "$data/statprt.txt" ] || fail "the statistics were not written before the refusal"
grep -q -- "--html-max-hits" "$work/err2" && grep -q -- "--include" "$work/err2" \
  || { fail "the refusal does not name the limit and the filters"; cat "$work/err2"; }

[ "$failures" -eq 0 ] || { printf '%s\n' "$result" "$cresult"; exit 1; }
echo "html page checks passed"
