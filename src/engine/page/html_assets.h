// The style sheet and the script of the assessment page, inlined into every page.
#pragma once

#include <string_view>

namespace datehunt::html_assets {

// Several class names here are shared with kScript and must change in both: it builds the hit
// lines from hitline, hl-head, tag, new, src, ctx, hit and no, and a heading of class n is not
// only right-aligned but also sorted as a number. The sort arrows follow the aria-sort value that
// the script sets. Line numbers cannot be selected, so that copied source comes without them. In
// print the filter and the arrows go, each program section starts a new page, and long source
// lines wrap instead of scrolling, since paper cannot scroll.
inline constexpr std::string_view kStyle = R"CSS(
:root{color-scheme:light}
body{font:15px/1.45 system-ui,-apple-system,"Segoe UI",Roboto,"DejaVu Sans",sans-serif;color:#1a1a1a;background:#fff;margin:0 auto;max-width:1200px;padding:0 20px 40px}
h1{font-size:1.7em;margin:.8em 0 .2em}
h2{font-size:1.3em;border-bottom:2px solid #2b4c7e;padding-bottom:.15em;margin-top:1.6em}
h3{font-size:1.1em;margin:1.2em 0 .3em}
a{color:#0b4f9c}
a:focus,button:focus,input:focus,select:focus{outline:3px solid #c35c00;outline-offset:1px}
.muted{color:#505050}
.warn{background:#fff4d6;border-left:5px solid #a35a00;padding:.5em .8em;margin:.6em 0}
.warn ul{margin:.2em 0;padding-left:1.2em}
dl.facts{display:grid;grid-template-columns:max-content 1fr;gap:.15em 1em;margin:.5em 0}
dl.facts dt{font-weight:600}
dl.facts dd{margin:0}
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
.charts{display:flex;flex-wrap:wrap;gap:24px}
figure{margin:0;flex:1 1 360px}
figcaption{font-weight:600;margin-bottom:.3em}
svg text{font-family:inherit;font-size:12px;fill:#1a1a1a}
svg .bar{fill:#2b5d9c}
svg a:hover .bar,svg a:focus .bar{fill:#c35c00}
svg .axis{stroke:#505050;stroke-width:1}
.filter{position:sticky;top:0;background:#f3f5f8;border:1px solid #c8c8c8;padding:.5em .8em;display:flex;gap:1em;flex-wrap:wrap;align-items:center;z-index:2}
.filter label{font-weight:600}
section.prog{border-top:1px solid #c8c8c8;margin-top:1em}
.hitline{margin:.5em 0 .9em}
.hl-head{margin:.1em 0;font-weight:600}
.tag{display:inline-block;background:#e9eef5;border:1px solid #b7c3d4;border-radius:3px;padding:0 .35em;margin-left:.4em;font-weight:400;font-size:.9em}
.new{background:#fde2e1;border-color:#b3261e;color:#7a1410}
pre.src{margin:0;padding:.3em .5em;background:#f7f7f7;border:1px solid #ddd;overflow-x:auto;font:13px/1.4 "DejaVu Sans Mono","Liberation Mono",monospace}
pre.src .ctx{color:#454545}
pre.src .hit{background:#fffbe6}
pre.src .no{color:#505050;user-select:none}
mark{background:#ffd54f;color:#000}
.refs{columns:3 16em;margin:.3em 0;padding-left:1.2em}
.sr{position:absolute;width:1px;height:1px;overflow:hidden;clip:rect(0 0 0 0);white-space:nowrap}
@media print{
  .filter,.noprint,th button::after{display:none}
  body{max-width:none;padding:0;font-size:11pt}
  section.prog{break-before:page}
  pre.src{white-space:pre-wrap;overflow:visible}
  a{color:inherit;text-decoration:none}
  details>*{display:block}
}
)CSS";

// Sections start without hit lines; renderSection fills each one once, when it comes within 800
// pixels of view, is the target of a link, or the page is printed. So go() must render a section
// before it looks up a line's id, and renderSection must apply the entry filter itself, as apply()
// reaches only lines already built. A line's entry numbers are kept with a space on both sides, so
// that a search for " 1 " does not hit " 12 ". Marks are pairs of start and length in ascending
// order: 8,4 highlights characters 8 to 11, counted from 0.
inline constexpr std::string_view kScript = R"JS(
(function(){
"use strict";
// The sections' data is parsed when a section or the term index first needs it, not before the
// page is shown.
var D=null;
function data(){if(D)return D;D=JSON.parse(document.getElementById("dh-data").textContent);
  D.programs.forEach(function(p){p.es={};p.h.forEach(function(h){h[1].forEach(function(e){p.es[e]=1;});});});return D;}
var fEntry=-1,fProg="";
function el(tag,cls,text){var e=document.createElement(tag);if(cls)e.className=cls;if(text!=null)e.textContent=text;return e;}
function pad(n){var s=String(n);while(s.length<6)s="0"+s;return s;}
function progShown(i){var p=data().programs[i];
  if(fProg&&p.n.toLowerCase().indexOf(fProg)<0)return false;
  if(fEntry>=0&&!p.es[fEntry])return false;return true;}
function lineText(box,text,marks){var at=0;for(var i=0;i<marks.length;i+=2){var s=marks[i],l=marks[i+1];
  if(s>at)box.appendChild(document.createTextNode(text.slice(at,s)));box.appendChild(el("mark",null,text.slice(s,s+l)));at=s+l;}
  if(at<text.length)box.appendChild(document.createTextNode(text.slice(at)));}
function renderSection(sec){
  if(!sec||sec.dataset.done)return;sec.dataset.done="1";
  var E=data().entries,i=+sec.dataset.p,p=D.programs[i],box=sec.querySelector(".hits"),lines=new Map(p.l),frag=document.createDocumentFragment();
  p.h.forEach(function(h){var num=h[0],ents=h[1],marks=h[2],news=h[3];
    var g=el("div","hitline");g.id="p-"+i+"-l"+num;g.dataset.e=" "+ents.join(" ")+" ";
    var head=el("p","hl-head","Line "+num);
    ents.forEach(function(e){var t=el("span","tag"+(news.indexOf(e)>=0?" new":""),E[e]);if(news.indexOf(e)>=0)t.title="new since the baseline";head.appendChild(t);});
    if(news.length)head.appendChild(el("span","tag new","new"));
    g.appendChild(head);var pre=el("pre","src");
    for(var n=num-2;n<=num+2;n++){
      if(n===num){var s=el("span","hit");s.appendChild(el("span","no",pad(n)+"  "));lineText(s,lines.get(n)||"",marks);pre.appendChild(s);pre.appendChild(document.createTextNode("\n"));}
      else if(lines.has(n)){var c=el("span","ctx");c.appendChild(el("span","no",pad(n)+"  "));c.appendChild(document.createTextNode(lines.get(n)));pre.appendChild(c);pre.appendChild(document.createTextNode("\n"));}
    }
    g.appendChild(pre);
    if(fEntry>=0&&g.dataset.e.indexOf(" "+fEntry+" ")<0)g.hidden=true;
    frag.appendChild(g);});
  box.textContent="";box.appendChild(frag);
}
var secs=Array.prototype.slice.call(document.querySelectorAll("section.prog"));
if("IntersectionObserver" in window){
  var io=new IntersectionObserver(function(list){list.forEach(function(x){if(x.isIntersecting){renderSection(x.target);io.unobserve(x.target);}});},{rootMargin:"800px 0px"});
  secs.forEach(function(s){io.observe(s);});
}else{secs.forEach(renderSection);}
window.addEventListener("beforeprint",function(){secs.forEach(renderSection);});
function go(){var h=decodeURIComponent(location.hash.slice(1));var m=/^p-(\d+)/.exec(h);if(!m)return;
  var sec=document.getElementById("p-"+m[1]);if(!sec)return;sec.hidden=false;renderSection(sec);
  var t=document.getElementById(h)||sec;t.scrollIntoView();if(t.tabIndex<0)t.tabIndex=-1;t.focus({preventScroll:true});}
window.addEventListener("hashchange",go);if(location.hash)go();
// Sorting the program table by a column.
var table=document.getElementById("programs-table");
if(table){table.querySelectorAll("th button").forEach(function(b){b.addEventListener("click",function(){
  var th=b.parentNode,k=+b.dataset.k,num=th.classList.contains("n"),asc=th.getAttribute("aria-sort")!=="ascending";
  table.querySelectorAll("th").forEach(function(x){x.setAttribute("aria-sort","none");});th.setAttribute("aria-sort",asc?"ascending":"descending");
  var body=table.tBodies[0],rows=Array.prototype.slice.call(body.rows);
  rows.sort(function(a,b){var x=a.cells[k].dataset.v,y=b.cells[k].dataset.v,r=num?(+x)-(+y):(x<y?-1:x>y?1:0);return asc?r:-r;});
  rows.forEach(function(r){body.appendChild(r);});});});}
// The term index fills an entry's references when it is opened.
document.querySelectorAll("#terms details").forEach(function(d){d.addEventListener("toggle",function(){if(d.open)fillRefs(d);});});
function fillRefs(d){var e=+d.dataset.e,ul=d.querySelector("ul");ul.textContent="";
  data().programs.forEach(function(p,i){if(!p.es[e]||!progShown(i))return;p.h.forEach(function(h){if(h[1].indexOf(e)<0)return;
    var li=el("li"),a=el("a",null,p.n+" : "+h[0]);a.href="#p-"+i+"-l"+h[0];li.appendChild(a);ul.appendChild(li);});});}
// The filter box narrows the program table, the sections, the term index and the hit lines.
function apply(){var shown=0,total=0;
  document.querySelectorAll("tr[data-p]").forEach(function(r){var ok=progShown(+r.dataset.p);r.hidden=!ok;});
  secs.forEach(function(s){var ok=progShown(+s.dataset.p);s.hidden=!ok;total++;if(ok)shown++;
    s.querySelectorAll(".hitline").forEach(function(g){g.hidden=fEntry>=0&&g.dataset.e.indexOf(" "+fEntry+" ")<0;});});
  document.querySelectorAll("#terms tr[data-e]").forEach(function(r){r.hidden=fEntry>=0&&+r.dataset.e!==fEntry;});
  document.querySelectorAll("#terms details[open]").forEach(fillRefs);
  var st=document.getElementById("filter-status");if(st)st.textContent=shown+" of "+total+" programs shown";}
var fp=document.getElementById("filter-program"),fe=document.getElementById("filter-entry");
if(fp)fp.addEventListener("input",function(){fProg=fp.value.trim().toLowerCase();apply();});
if(fe)fe.addEventListener("change",function(){fEntry=fe.value===""?-1:+fe.value;apply();});
document.documentElement.dataset.ready="1";
})();
)JS";

}  // namespace datehunt::html_assets
