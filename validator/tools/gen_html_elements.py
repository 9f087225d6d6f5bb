#!/usr/bin/env python3
"""Writes validator/src/HtmlElementTable.cpp: what each HTML element is, what
it may hold and which attributes (and attribute values) it takes.

Authored from the element definitions of the HTML standard: each element's
categories, content model, content attributes, and the obsolete elements and
attributes of its "Obsolete features" section.

Attribute lists are space-separated; a name may carry a value rule:
  name=v1|v2|...   one of these keywords (ASCII case-insensitive)
  name=#int        a valid non-negative integer
  name=#pint       a valid integer greater than zero
  name=#url        a URL: no white space inside
  name=#id         an ID: not empty, no white space
  name=#sint       a valid integer (a sign allowed)
  name=#bool       a boolean attribute: empty, or the attribute's own name
  name=#float      a valid floating-point number
  name=#nnfloat    a valid floating-point number that is not negative
  name=#step       "any", or a floating-point number greater than zero
  name=#datetime   a <time> value: a date, time, date and time, month, week,
                   year, yearless date, time-zone offset or duration
  name=#dateortime a date, or a date and a time
  name=#lang       a language tag (BCP 47), or empty
  name=#langtag    a language tag (BCP 47)
  name=#mime       a MIME type
  name=#mimes      a comma-separated list of MIME types and file extensions
  name=#srcset     image candidates: URLs with a width or density each
  name=#sizes      source sizes: media conditions with a length each
  name=#media      a media query list
  name=#hashname   "#" and a map's name
  name=#accesskey  single characters separated by spaces
  name=#urls       URLs separated by spaces
  name=#target     a navigable's name, or one of the keywords _blank,
                   _self, _parent and _top
  name=#sandbox    sandbox keywords separated by spaces
  name=#autofill   "on", "off", or an autofill field name with its section,
                   address kind and contact kind

Run: python3 gen_html_elements.py > ../src/HtmlElementTable.cpp
"""

# Categories: F flow, P phrasing, H heading, M metadata, S script-supporting.
# Models: any, flow, phrasing, empty, text, transparent, list (the children
# named, plus script-supporting elements), flow+ (flow and the children
# named), phrasing+ (phrasing and the children named).
# Flags: void, obsolete, foreign, optend (the end tag may be left out),
# closep (a start tag that closes an open <p>), raw (text only, not parsed).

URL = "#url"
CROSSORIGIN = "anonymous|use-credentials|"
REFERRER = ("|no-referrer|no-referrer-when-downgrade|same-origin|origin|"
            "strict-origin|origin-when-cross-origin|strict-origin-when-cross-origin|unsafe-url")
FETCHPRIORITY = "high|low|auto"
LOADING = "lazy|eager"
INPUT_TYPES = ("button|checkbox|color|date|datetime-local|email|file|hidden|image|month|number|"
               "password|radio|range|reset|search|submit|tel|text|time|url|week")
FORM_OVERRIDES = ("formaction=%s formenctype=application/x-www-form-urlencoded|multipart/form-data|text/plain "
                  "formmethod=get|post|dialog formnovalidate=#bool formtarget=#target" % URL)
TABLE_OBSOLETE = "align char charoff valign"
CELL_OBSOLETE = "abbr axis align bgcolor char charoff height nowrap valign width"

GLOBAL = (
    "accesskey=#accesskey autocapitalize autocorrect autofocus=#bool class contenteditable=true|false|plaintext-only| "
    "dir=ltr|rtl|auto draggable=true|false enterkeyhint=enter|done|go|next|previous|search|send "
    "hidden=|hidden|until-found id=#id inert=#bool inputmode=none|text|decimal|numeric|tel|search|email|url is itemid itemprop "
    "itemref itemscope=#bool itemtype lang=#lang nonce popover=auto|manual|hint| role slot "
    "spellcheck=true|false| style tabindex=#sint title translate=yes|no| writingsuggestions=true|false| "
    "xml:lang=#lang xml:space xml:base xmlns xmlns:xlink "
    # RDFa Lite, which HTML documents may carry.
    "vocab typeof property resource prefix")

# <area> is phrasing content only inside a <map>: the checker knows that.
# name: (categories, model, children, flags, attributes, obsolete attributes, required attributes)
E = {}


def el(name, cats, model, children="", flags="", attrs="", obsolete="", required=""):
    assert name not in E, name
    E[name] = (cats, model, children, flags, attrs, obsolete, required)


# The document and its metadata.
el("html", "", "list", "head body", "optend", "manifest=#url", "version")
el("head", "", "list", "title base link meta style noscript", "optend", "", "profile")
el("title", "M", "text", "", "raw")
el("base", "M", "empty", "", "void", "href=#url target=#target")
el("link", "M", "empty", "", "void",
   "href=#url crossorigin=%s rel media=#media integrity hreflang=#langtag type=#mime referrerpolicy=%s sizes "
   "imagesrcset=#srcset imagesizes=#sizes as blocking color disabled=#bool fetchpriority=%s" % (CROSSORIGIN, REFERRER, FETCHPRIORITY),
   "charset methods rev target urn")
el("meta", "M", "empty", "", "void", "name http-equiv content charset media=#media", "scheme")
el("style", "M", "text", "", "raw", "media=#media blocking type")
# Sections.
el("body", "", "flow", "", "optend", "", "alink background bgcolor link marginbottom marginheight marginleft "
   "marginright margintop marginwidth text vlink bottommargin leftmargin rightmargin topmargin")
for s in ("article", "section", "nav", "aside"):
    el(s, "F", "flow", "", "closep")
for h in ("h1", "h2", "h3", "h4", "h5", "h6"):
    el(h, "FH", "phrasing", "", "closep", "", "align")
el("hgroup", "FH", "list", "p h1 h2 h3 h4 h5 h6", "closep")
el("header", "F", "flow", "", "closep")
el("footer", "F", "flow", "", "closep")
el("address", "F", "flow", "", "closep")
# Grouping content.
el("p", "F", "phrasing", "", "optend closep", "", "align")
el("hr", "F", "empty", "", "void closep", "", "align color noshade size width")
el("pre", "F", "phrasing", "", "closep", "", "width")
el("blockquote", "F", "flow", "", "closep", "cite=#url")
el("ol", "F", "list", "li", "closep", "reversed=#bool start=#sint type=1|a|A|i|I", "compact")
el("ul", "F", "list", "li", "closep", "", "compact type")
el("menu", "F", "list", "li", "closep", "", "compact label type")
el("li", "", "flow", "", "optend", "value=#sint", "type")
el("dl", "F", "list", "dt dd div", "closep", "", "compact")
el("dt", "", "flow", "", "optend")
el("dd", "", "flow", "", "optend", "", "nowrap")
el("figure", "F", "flow+", "figcaption", "closep")
el("figcaption", "", "flow")
el("main", "F", "flow", "", "closep")
el("search", "F", "flow", "", "closep")
el("div", "F", "flow", "", "closep", "", "align datafld dataformatas datasrc")
# Text-level semantics.
el("a", "FP", "transparent", "", "",
   "href=#url target=#target download ping=#urls rel hreflang=#langtag type=#mime referrerpolicy=%s" % REFERRER,
   "charset coords datafld datasrc methods name rev shape urn")
for t in ("em", "strong", "small", "s", "cite", "dfn", "abbr", "code", "var", "samp", "kbd", "sub", "sup",
          "i", "b", "u", "mark", "bdi", "span"):
    el(t, "FP", "phrasing", "", "", "", "datafld dataformatas datasrc" if t == "span" else "")
el("q", "FP", "phrasing", "", "", "cite=#url")
el("ruby", "FP", "phrasing+", "rt rp")
el("rt", "", "phrasing", "", "optend")
el("rp", "", "text", "", "optend")
el("data", "FP", "phrasing", "", "", "value", "", "value")
el("time", "FP", "phrasing", "", "", "datetime=#datetime")
el("bdo", "FP", "phrasing", "", "", "", "", "dir")
el("br", "FP", "empty", "", "void", "", "clear")
el("wbr", "FP", "empty", "", "void")
el("ins", "FP", "transparent", "", "", "cite=#url datetime=#dateortime")
el("del", "FP", "transparent", "", "", "cite=#url datetime=#dateortime")
# Embedded content.
el("picture", "FP", "list", "source img")
el("source", "", "empty", "", "void", "type=#mime media=#media src=#url srcset=#srcset sizes=#sizes width=#int height=#int")
el("img", "FP", "empty", "", "void",
   "alt src=#url srcset=#srcset sizes=#sizes crossorigin=%s usemap=#hashname ismap=#bool width=#int height=#int referrerpolicy=%s "
   "decoding=sync|async|auto loading=%s fetchpriority=%s" % (CROSSORIGIN, REFERRER, LOADING, FETCHPRIORITY),
   "align border datafld datasrc hspace longdesc lowsrc name vspace", "src")
el("iframe", "FP", "empty", "", "",
   "src=#url srcdoc name sandbox=#sandbox allow allowfullscreen=#bool width=#int height=#int referrerpolicy=%s loading=%s"
   % (REFERRER, LOADING),
   "align allowtransparency datafld datasrc frameborder framespacing longdesc marginheight marginwidth scrolling")
el("embed", "FP", "empty", "", "void", "src=#url type=#mime width=#int height=#int", "align hspace name vspace")
el("object", "FP", "transparent", "", "", "data=#url type=#mime name form width=#int height=#int",
   "align archive border classid code codebase codetype datafld dataformatas datasrc declare hspace standby "
   "typemustmatch usemap vspace")
el("param", "", "empty", "", "void", "name value", "datafld type valuetype")
el("video", "FP", "transparent", "", "",
   "src=#url crossorigin=%s poster=#url preload=none|metadata|auto| autoplay=#bool playsinline=#bool loop=#bool "
   "muted=#bool controls=#bool "
   "width=#int height=#int" % CROSSORIGIN)
el("audio", "FP", "transparent", "", "",
   "src=#url crossorigin=%s preload=none|metadata|auto| autoplay=#bool loop=#bool muted=#bool controls=#bool"
   % CROSSORIGIN)
el("track", "", "empty", "", "void",
   "kind=subtitles|captions|descriptions|chapters|metadata src=#url srclang=#langtag label default=#bool", "", "src")
el("map", "FP", "transparent", "", "", "name", "", "name")
el("area", "", "empty", "", "void",
   "alt coords shape=circle|circ|default|poly|polygon|rect|rectangle href=#url target=#target download "
   "ping=#urls rel "
   "referrerpolicy=%s" % REFERRER, "hreflang nohref type")
el("svg", "FP", "any", "", "foreign")
el("math", "FP", "any", "", "foreign")
# Tabular data.
el("table", "F", "list", "caption colgroup col thead tbody tfoot tr", "closep", "",
   "align bgcolor border cellpadding cellspacing dataformatas datapagesize datasrc frame height rules summary width")
el("caption", "", "flow", "", "optend", "", "align")
el("colgroup", "", "list", "col", "optend", "span=#pint", "align char charoff valign width")
el("col", "", "empty", "", "void", "span=#pint", "align char charoff valign width")
el("tbody", "", "list", "tr", "optend", "", TABLE_OBSOLETE)
el("thead", "", "list", "tr", "optend", "", TABLE_OBSOLETE)
el("tfoot", "", "list", "tr", "optend", "", TABLE_OBSOLETE)
el("tr", "", "list", "td th", "optend", "", TABLE_OBSOLETE + " bgcolor height")
el("td", "", "flow", "", "optend", "colspan=#pint rowspan=#int headers", CELL_OBSOLETE + " scope")
el("th", "", "flow", "", "optend",
   "colspan=#pint rowspan=#int headers scope=row|col|rowgroup|colgroup abbr", CELL_OBSOLETE.replace("abbr ", ""))
# Forms.
el("form", "F", "flow", "", "closep",
   "accept-charset action=#url autocomplete=on|off enctype=application/x-www-form-urlencoded|multipart/form-data|"
   "text/plain method=get|post|dialog name novalidate=#bool target=#target rel", "accept")
el("label", "FP", "phrasing", "", "", "for", "datafld datasrc")
el("input", "FP", "empty", "", "void",
   "accept=#mimes alpha=#bool alt autocomplete=#autofill checked=#bool colorspace dirname disabled=#bool form %s height=#int "
   "list max maxlength=#int min minlength=#int multiple=#bool name pattern placeholder popovertarget "
   "popovertargetaction=toggle|show|hide readonly=#bool required=#bool size=#pint src=#url step=#step type=%s "
   "value width=#int" % (FORM_OVERRIDES, INPUT_TYPES),
   "align datafld dataformatas datasrc hspace ismap usemap vspace")
el("button", "FP", "phrasing", "", "",
   "command commandfor disabled=#bool form %s name popovertarget popovertargetaction=toggle|show|hide "
   "type=submit|reset|button value" % FORM_OVERRIDES, "datafld dataformatas datasrc")
el("select", "FP", "list", "option optgroup hr", "",
   "autocomplete=#autofill disabled=#bool form multiple=#bool name required=#bool size=#pint", "datafld dataformatas datasrc")
el("datalist", "FP", "phrasing+", "option")
el("optgroup", "", "list", "option", "optend", "disabled=#bool label")
el("option", "", "text", "", "optend", "disabled=#bool label selected=#bool value", "dataformatas datasrc name")
el("textarea", "FP", "text", "", "raw",
   "autocomplete=#autofill cols=#pint dirname disabled=#bool form maxlength=#int minlength=#int name placeholder "
   "readonly=#bool required=#bool rows=#pint wrap=soft|hard", "datafld datasrc")
el("output", "FP", "phrasing", "", "", "for form name")
el("progress", "FP", "phrasing", "", "", "value=#nnfloat max=#nnfloat")
el("meter", "FP", "phrasing", "", "", "value=#float min=#float max=#float low=#float high=#float optimum=#float")
el("fieldset", "F", "flow+", "legend", "closep", "disabled=#bool form name", "datafld")
el("legend", "", "phrasing+", "h1 h2 h3 h4 h5 h6", "", "", "align")
# Interactive elements.
el("details", "F", "flow+", "summary", "closep", "open=#bool name")
el("summary", "", "phrasing+", "h1 h2 h3 h4 h5 h6 hgroup")
el("dialog", "F", "flow", "", "closep", "open=#bool closedby=any|closerequest|none")
# Scripting.
el("script", "MFPS", "text", "", "raw",
   "src=#url type nomodule=#bool async=#bool defer=#bool crossorigin=%s integrity referrerpolicy=%s blocking fetchpriority=%s"
   % (CROSSORIGIN, REFERRER, FETCHPRIORITY), "charset event for language")
el("noscript", "MFP", "any")
el("template", "MFPS", "any", "", "",
   "shadowrootmode=open|closed shadowrootdelegatesfocus shadowrootclonable shadowrootserializable")
el("slot", "FP", "transparent", "", "", "name")
el("canvas", "FP", "transparent", "", "", "width=#int height=#int")
# Obsolete elements: reported, and their content left unchecked.
for o in ("applet", "acronym", "bgsound", "dir", "frame", "frameset", "noframes", "isindex", "keygen",
          "listing", "menuitem", "nextid", "noembed", "plaintext", "rb", "rtc", "strike", "xmp", "basefont",
          "big", "blink", "center", "font", "marquee", "multicol", "nobr", "spacer", "tt", "image"):
    void = " void" if o in ("basefont", "bgsound", "frame", "isindex", "keygen", "nextid", "spacer", "image") else ""
    el(o, "FP", "any", "", "obsolete" + void + (" closep" if o in ("center", "dir", "listing", "xmp", "plaintext")
                                                else ""))

FLAG_BITS = {"void": 0x1, "obsolete": 0x2, "foreign": 0x4, "optend": 0x8, "closep": 0x10, "raw": 0x20}
CAT_BITS = {"F": 0x100, "P": 0x200, "H": 0x400, "M": 0x800, "S": 0x1000}
MODELS = ["any", "flow", "phrasing", "empty", "text", "transparent", "list", "flow+", "phrasing+"]


def check_attrs(text, where):
    names = []
    for a in text.split():
        name, _, rule = a.partition("=")
        assert name and name == name.lower(), (where, a)
        if rule.startswith("#"):
            assert rule in ("#int", "#pint", "#url", "#id", "#sint", "#bool", "#float", "#nnfloat", "#step",
                            "#datetime", "#dateortime", "#lang", "#langtag", "#mime", "#mimes", "#srcset",
                            "#sizes", "#media", "#hashname", "#accesskey", "#urls", "#target", "#sandbox",
                            "#autofill"), (where, a)
        names.append(name)
    assert len(names) == len(set(names)), where
    return " ".join(sorted(text.split()))


def c_string(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


out = []
w = out.append
w("// Generated by validator/tools/gen_html_elements.py; do not edit.")
w('#include "HtmlElementTable.h"')
w("")
w("namespace zntengine {")
w("")
w("const char *const kGlobalAttributes = %s;" % c_string(check_attrs(GLOBAL, "global")))
w("")
w("const HtmlElementInfo kHtmlElements[%d] = {" % len(E))
for name in sorted(E):
    cats, model, children, flags, attrs, obsolete, required = E[name]
    bits = 0
    for f in flags.split():
        bits |= FLAG_BITS[f]
    for c in cats:
        bits |= CAT_BITS[c]
    for child in children.split():
        assert child in E, (name, child)
    assert model in MODELS, name
    attrs = check_attrs(attrs, name)
    obsolete = check_attrs(obsolete, name + " obsolete")
    for r in required.split():
        assert r in [a.partition("=")[0] for a in (attrs + " " + GLOBAL).split()], (name, r)
    w("    {%s, 0x%04X, HtmlModel(%d), %s, %s, %s, %s}," % (
        c_string(name), bits, MODELS.index(model), c_string(children), c_string(attrs), c_string(obsolete),
        c_string(required)))
w("};")
w("")
w("} // namespace zntengine")
print("\n".join(out))
