// The style sheet and the index's script of the report folder, written into its assets folder.
#pragma once

#include <string_view>

namespace datehunt::report_folder_assets {

// Some rules here are bound to the index script. The 29px row height must equal its H, and the
// nowrap cells keep a row to one line; otherwise the gaps that stand for undrawn rows no longer
// match the scroll position. Cells of a gap row have no padding or border for the same reason. The
// scroll margin on elements with an id keeps a link's target clear of the sticky filter bar. Line
// numbers are excluded from selection, so copied source comes without them. For print the scroll
// box loses its height limit, so the rows the script then draws all show.
inline constexpr std::string_view kStyle = R"CSS(:root{color-scheme:light}
body{font:15px/1.45 system-ui,-apple-system,"Segoe UI",Roboto,"DejaVu Sans",sans-serif;color:#1a1a1a;background:#fff;margin:0 auto;max-width:1200px;padding:0 20px 40px}
h1{font-size:1.7em;margin:.8em 0 .2em;overflow-wrap:anywhere}
h2{font-size:1.3em;border-bottom:2px solid #2b4c7e;padding-bottom:.15em;margin-top:1.6em}
a{color:#0b4f9c}
a:focus,button:focus,input:focus,select:focus,[tabindex="0"]:focus{outline:3px solid #c35c00;outline-offset:1px}
[id]{scroll-margin-top:5em}
.muted{color:#505050}
.warn{background:#fff4d6;border-left:5px solid #a35a00;padding:.5em .8em;margin:.6em 0}
.warn ul{margin:.2em 0;padding-left:1.2em}
dl.facts{display:grid;grid-template-columns:max-content 1fr;gap:.15em 1em;margin:.5em 0}
dl.facts dt{font-weight:600}
dl.facts dd{margin:0;min-width:0}
#entries-used{list-style:none;padding:0;margin:0;display:flex;flex-wrap:wrap;gap:.25em}
#entries-used li{background:#e9eef5;border:1px solid #b7c3d4;border-radius:3px;padding:0 .35em;font-size:.9em}
table{border-collapse:collapse;margin:.5em 0;font-variant-numeric:tabular-nums}
th,td{border:1px solid #c8c8c8;padding:.25em .6em;text-align:left;vertical-align:top}
th{background:#e9eef5}
td.n,th.n{text-align:right}
th button{font:inherit;font-weight:600;background:none;border:0;padding:0;cursor:pointer;color:#1a1a1a}
th button::after{content:" \2195";color:#505050}
th[aria-sort=ascending] button::after{content:" \2191"}
th[aria-sort=descending] button::after{content:" \2193"}
.box{max-width:100%;overflow-x:auto;position:relative}
.charts{display:flex;flex-wrap:wrap;gap:24px}
figure{margin:0;flex:1 1 360px;min-width:0;break-inside:avoid}
figcaption{font-weight:600;margin-bottom:.3em;break-after:avoid}
figure svg{max-width:100%;height:auto;display:block}
svg text{font-family:inherit;font-size:12px;fill:#1a1a1a}
svg .bar{fill:#2b5d9c}
svg .bar-link{cursor:pointer}
svg .bar-link:hover .bar{fill:#c35c00}
svg .axis{stroke:#505050;stroke-width:1}
.chart-table table{font-size:.9em}
.filter{position:sticky;top:0;background:#f3f5f8;border:1px solid #c8c8c8;padding:.5em .8em;display:flex;gap:1em;flex-wrap:wrap;align-items:center;z-index:2}
.filter label{font-weight:600}
.vt{max-height:70vh;overflow:auto;border:1px solid #c8c8c8;max-width:100%;position:relative}
.vt table{margin:0;width:100%}
.vt thead th{position:sticky;top:0;z-index:1}
.vt tbody tr{height:29px}
.vt td{white-space:nowrap}
.vt tr.gap td{padding:0;border:0}
.plain-list{columns:3 16em;padding-left:1.2em}
#terms-table button{white-space:nowrap}
.crumbs{margin:.8em 0 0}
.hitline{margin:.5em 0 .9em}
.hl-head{margin:.1em 0;font-weight:600;font-size:1em;border:0;padding:0}
.tag{display:inline-block;background:#e9eef5;border:1px solid #b7c3d4;border-radius:3px;padding:0 .35em;margin-left:.4em;font-weight:400;font-size:.9em}
.new{background:#fde2e1;border-color:#b3261e;color:#7a1410}
.hits{overflow-x:auto}
pre.src{margin:0;padding:.3em .5em;background:#f7f7f7;border:1px solid #ddd;font:13px/1.4 "DejaVu Sans Mono","Liberation Mono",monospace;width:max-content;min-width:100%;box-sizing:border-box}
pre.src span.ctx,pre.src span.hit{display:inline}
pre.src .ctx{color:#454545}
pre.src .hit{background:#fffbe6}
pre.src .no{color:#505050;user-select:none}
mark{background:#ffd54f;color:#000}
.sr{position:absolute;width:1px;height:1px;overflow:hidden;clip:rect(0 0 0 0);white-space:nowrap}
@media (max-width:600px){body{padding:0 10px 30px}[id]{scroll-margin-top:8.5em}dl.facts{grid-template-columns:1fr}dl.facts dt{margin-top:.3em}}
@media print{
  .filter,.noprint,th button::after{display:none}
  body{max-width:none;padding:0;font-size:11pt}
  .vt{max-height:none;overflow:visible;border:0}
  .vt thead th{position:static}
  .box,.hits{overflow:visible}
  pre.src{white-space:pre-wrap;width:auto}
  a{color:inherit;text-decoration:none}
  details>*{display:block}
  .hitline{break-inside:avoid}
}
)CSS";

// Runs as soon as it is read, so the data and the elements it looks up must stand before it in the
// page. A sort reorders order, refilter copies the matching rows to shown, and draw puts a window
// of shown into the table between two gap rows. Scrolled to 2900px in a box 580px high, from is
// 100 - 10 = 90 and to is 90 + 20 + 20 = 130, with a gap of 90 * 29 = 2610px above. FIELD maps a
// column to its place in the row arrays, whose order AppendIndexData sets. Equal values fall back
// on the row number.
inline constexpr std::string_view kIndexScript = R"JS((function(){
"use strict";
// The program table draws only the rows in sight: a sort or a filter orders a list of row
// numbers and redraws the few rows that show, whatever the number of programs.
var D=JSON.parse(document.getElementById("dh-index").textContent);
var R=D.rows,box=document.getElementById("programs-box"),table=document.getElementById("programs-table");
var body=table.tBodies[0],cols=table.tHead.rows[0].cells.length,H=29,order=[],shown=[],all=false;
var fProg="",fEntry=-1,sortK=-1,sortAsc=true;
// The row fields: 0 page, 1 path, 2 name, 3 lines, 4 hits, 5 distinct, 6 share, 7 share shown,
// 8 estimate, 9 copybook hits, 10 copybook lines, 11 with copybooks, 12 entries.
var FIELD=[2,3,4,5,6,8,9,10,11];
function grouped(v){return String(v).replace(/\B(?=(\d{3})+(?!\d))/g,",");}
function cell(r,k){var v=r[FIELD[k]];if(k===4)return r[7];if(v<0)return k===6?"copybook":"\u2014";
  return (k===5||k===8?"$":"")+grouped(v);}
function el(tag,cls,text){var e=document.createElement(tag);if(cls)e.className=cls;if(text!=null)e.textContent=text;return e;}
function rowOf(i){var r=R[i],tr=document.createElement("tr");
  var td=el("td"),a=el("a",null,r[2]);a.href="programs/p"+r[0]+".html";a.title=r[1];td.appendChild(a);tr.appendChild(td);
  for(var k=1;k<cols;k++){var c=el("td","n",cell(r,k));if(k===6&&r[9]<0)c.title="a copybook: its hits count for the programs that include it";tr.appendChild(c);}
  tr.dataset.p=String(r[0]);return tr;}
function gap(h){var tr=el("tr","gap");tr.setAttribute("aria-hidden","true");var td=el("td");td.colSpan=cols;td.style.height=h+"px";tr.appendChild(td);return tr;}
function draw(){var from=0,to=shown.length;
  if(!all){from=Math.max(0,Math.floor(box.scrollTop/H)-10);to=Math.min(shown.length,from+Math.ceil((box.clientHeight||600)/H)+20);}
  var f=document.createDocumentFragment();if(from>0)f.appendChild(gap(from*H));
  for(var n=from;n<to;n++){var tr=rowOf(shown[n]);tr.setAttribute("aria-rowindex",String(n+2));f.appendChild(tr);}
  if(to<shown.length)f.appendChild(gap((shown.length-to)*H));
  body.textContent="";body.appendChild(f);table.setAttribute("aria-rowcount",String(shown.length+1));}
var pending=false;box.addEventListener("scroll",function(){if(pending)return;pending=true;requestAnimationFrame(function(){pending=false;draw();});});
function refilter(){shown=order.filter(function(i){var r=R[i];
    if(fProg&&r[1].toLowerCase().indexOf(fProg)<0)return false;if(fEntry>=0&&r[12].indexOf(fEntry)<0)return false;return true;});
  var st=document.getElementById("filter-status");if(st)st.textContent=shown.length+" of "+R.length+" programs shown";
  draw();}
for(var i=0;i<R.length;i++)order.push(i);
// The first click on a number column sorts from the largest, on the name from A; the next the
// other way.
table.querySelectorAll("th button").forEach(function(b){b.addEventListener("click",function(){
  var k=+b.dataset.k,th=b.parentNode;sortAsc=k===sortK?!sortAsc:k===0;sortK=k;
  table.querySelectorAll("th").forEach(function(x){x.setAttribute("aria-sort","none");});th.setAttribute("aria-sort",sortAsc?"ascending":"descending");
  var f=FIELD[k];order.sort(function(x,y){var a=R[x][f],b=R[y][f],r=k===0?(a<b?-1:a>b?1:0):a-b;if(r===0)r=x-y;return sortAsc?r:-r;});
  refilter();});});
var fp=document.getElementById("filter-program"),fe=document.getElementById("filter-entry");
fp.addEventListener("input",function(){fProg=fp.value.trim().toLowerCase();box.scrollTop=0;refilter();});
fe.addEventListener("change",function(){fEntry=fe.value===""?-1:+fe.value;box.scrollTop=0;refilter();});
document.querySelectorAll("#terms button[data-e]").forEach(function(b){b.addEventListener("click",function(){
  fe.value=b.dataset.e;fe.dispatchEvent(new Event("change"));document.getElementById("programs").scrollIntoView();});});
// A click on a chart's bar opens its page, as the link in the chart's table does.
document.querySelectorAll("svg .bar-link").forEach(function(g){g.addEventListener("click",function(){location.href=g.getAttribute("data-href");});});
// On paper every row.
window.addEventListener("beforeprint",function(){all=true;draw();});
window.addEventListener("afterprint",function(){all=false;draw();});
refilter();
document.documentElement.dataset.ready="1";
})();
)JS";

}  // namespace datehunt::report_folder_assets
