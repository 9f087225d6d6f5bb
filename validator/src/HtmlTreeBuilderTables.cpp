// The table insertion modes, "in template", and the rules for foreign content
// (SVG and MathML), as the HTML standard gives them.
#include "HtmlTreeBuilder.h"

#include "Text.h"

#include <algorithm>
#include <iterator>

namespace zntengine {
namespace {

// One spelling pair: from is the lower-case form that findRename searches for, and to is the
// spelling written into the token. Both are views of string literals, so the tables own no memory
// and a Rename can be passed around by pointer.
struct Rename {
    std::u16string_view from, to;
};

// SVG element names that the DOM spells with capitals. Sorted.
constexpr Rename kSvgNames[] = {
    {u"altglyph", u"altGlyph"}, {u"altglyphdef", u"altGlyphDef"}, {u"altglyphitem", u"altGlyphItem"},
    {u"animatecolor", u"animateColor"}, {u"animatemotion", u"animateMotion"},
    {u"animatetransform", u"animateTransform"}, {u"clippath", u"clipPath"}, {u"feblend", u"feBlend"},
    {u"fecolormatrix", u"feColorMatrix"}, {u"fecomponenttransfer", u"feComponentTransfer"},
    {u"fecomposite", u"feComposite"}, {u"feconvolvematrix", u"feConvolveMatrix"},
    {u"fediffuselighting", u"feDiffuseLighting"}, {u"fedisplacementmap", u"feDisplacementMap"},
    {u"fedistantlight", u"feDistantLight"}, {u"fedropshadow", u"feDropShadow"}, {u"feflood", u"feFlood"},
    {u"fefunca", u"feFuncA"}, {u"fefuncb", u"feFuncB"}, {u"fefuncg", u"feFuncG"}, {u"fefuncr", u"feFuncR"},
    {u"fegaussianblur", u"feGaussianBlur"}, {u"feimage", u"feImage"}, {u"femerge", u"feMerge"},
    {u"femergenode", u"feMergeNode"}, {u"femorphology", u"feMorphology"}, {u"feoffset", u"feOffset"},
    {u"fepointlight", u"fePointLight"}, {u"fespecularlighting", u"feSpecularLighting"},
    {u"fespotlight", u"feSpotLight"}, {u"fetile", u"feTile"}, {u"feturbulence", u"feTurbulence"},
    {u"foreignobject", u"foreignObject"}, {u"glyphref", u"glyphRef"}, {u"lineargradient", u"linearGradient"},
    {u"radialgradient", u"radialGradient"}, {u"textpath", u"textPath"},
};

// SVG attribute names that the DOM spells with capitals. Sorted.
constexpr Rename kSvgAttributes[] = {
    {u"attributename", u"attributeName"}, {u"attributetype", u"attributeType"},
    {u"basefrequency", u"baseFrequency"}, {u"baseprofile", u"baseProfile"}, {u"calcmode", u"calcMode"},
    {u"clippathunits", u"clipPathUnits"}, {u"diffuseconstant", u"diffuseConstant"}, {u"edgemode", u"edgeMode"},
    {u"filterunits", u"filterUnits"}, {u"glyphref", u"glyphRef"}, {u"gradienttransform", u"gradientTransform"},
    {u"gradientunits", u"gradientUnits"}, {u"kernelmatrix", u"kernelMatrix"},
    {u"kernelunitlength", u"kernelUnitLength"}, {u"keypoints", u"keyPoints"}, {u"keysplines", u"keySplines"},
    {u"keytimes", u"keyTimes"}, {u"lengthadjust", u"lengthAdjust"}, {u"limitingconeangle", u"limitingConeAngle"},
    {u"markerheight", u"markerHeight"}, {u"markerunits", u"markerUnits"}, {u"markerwidth", u"markerWidth"},
    {u"maskcontentunits", u"maskContentUnits"}, {u"maskunits", u"maskUnits"}, {u"numoctaves", u"numOctaves"},
    {u"pathlength", u"pathLength"}, {u"patterncontentunits", u"patternContentUnits"},
    {u"patterntransform", u"patternTransform"}, {u"patternunits", u"patternUnits"}, {u"pointsatx", u"pointsAtX"},
    {u"pointsaty", u"pointsAtY"}, {u"pointsatz", u"pointsAtZ"}, {u"preservealpha", u"preserveAlpha"},
    {u"preserveaspectratio", u"preserveAspectRatio"}, {u"primitiveunits", u"primitiveUnits"}, {u"refx", u"refX"},
    {u"refy", u"refY"}, {u"repeatcount", u"repeatCount"}, {u"repeatdur", u"repeatDur"},
    {u"requiredextensions", u"requiredExtensions"}, {u"requiredfeatures", u"requiredFeatures"},
    {u"specularconstant", u"specularConstant"}, {u"specularexponent", u"specularExponent"},
    {u"spreadmethod", u"spreadMethod"}, {u"startoffset", u"startOffset"}, {u"stddeviation", u"stdDeviation"},
    {u"stitchtiles", u"stitchTiles"}, {u"surfacescale", u"surfaceScale"}, {u"systemlanguage", u"systemLanguage"},
    {u"tablevalues", u"tableValues"}, {u"targetx", u"targetX"}, {u"targety", u"targetY"},
    {u"textlength", u"textLength"}, {u"viewbox", u"viewBox"}, {u"viewtarget", u"viewTarget"},
    {u"xchannelselector", u"xChannelSelector"}, {u"ychannelselector", u"yChannelSelector"},
    {u"zoomandpan", u"zoomAndPan"},
};

// Binary search over one of the tables above. It needs the rows in ascending order of from, in
// code unit order; a row added out of place could be missed, or could hide its neighbours, without
// any message. The comparison is exact, so the name has to be in lower case already. The pointer
// returned refers to the static table, and null means that the name keeps its spelling.
template <size_t N>
const Rename *findRename(const Rename (&table)[N], std::u16string_view name)
{
    const Rename *it = std::lower_bound(std::begin(table), std::end(table), name,
                                        [](const Rename &r, std::u16string_view key) { return r.from < key; });
    // lower_bound gives the first row that is not less than the name, which may be a different
    // name or the end of the table. Looking up "fecolor" stops at the row for "fecolormatrix", and
    // the equality test turns that into null.
    return it != std::end(table) && it->from == name ? it : nullptr;
}

// Start tags that end foreign content (with <font> only when it has a
// color, face or size).
bool breaksOutOfForeignContent(const HtmlToken &t)
{
    // Decides by tag and ignores the namespace, because the start tag has not been given one yet.
    // inForeignContent asks this before it inserts anything: a yes closes the open SVG or MathML
    // elements, a no makes the tag a foreign element.
    switch (t.tag) {
    case HtmlTag::B: case HtmlTag::Big: case HtmlTag::Blockquote: case HtmlTag::Body: case HtmlTag::Br:
    case HtmlTag::Center: case HtmlTag::Code: case HtmlTag::Dd: case HtmlTag::Div: case HtmlTag::Dl:
    case HtmlTag::Dt: case HtmlTag::Em: case HtmlTag::Embed: case HtmlTag::H1: case HtmlTag::H2:
    case HtmlTag::H3: case HtmlTag::H4: case HtmlTag::H5: case HtmlTag::H6: case HtmlTag::Head: case HtmlTag::Hr:
    case HtmlTag::I: case HtmlTag::Img: case HtmlTag::Li: case HtmlTag::Listing: case HtmlTag::Menu:
    case HtmlTag::Meta: case HtmlTag::Nobr: case HtmlTag::Ol: case HtmlTag::P: case HtmlTag::Pre:
    case HtmlTag::Ruby: case HtmlTag::S: case HtmlTag::Small: case HtmlTag::Span: case HtmlTag::Strong:
    case HtmlTag::Strike: case HtmlTag::Sub: case HtmlTag::Sup: case HtmlTag::Table: case HtmlTag::Tt:
    case HtmlTag::U: case HtmlTag::Ul: case HtmlTag::Var:
        return true;
    // A <font> without one of these three attributes stays in the foreign content as an element of
    // that namespace.
    case HtmlTag::Font:
        return std::any_of(t.attributes.begin(), t.attributes.end(), [](const HtmlAttribute &a) {
            return a.name == u"color" || a.name == u"face" || a.name == u"size";
        });
    default:
        return false;
    }
}

} // namespace

// Rewrites the attribute names of a start tag in place, before insertForeign hands the token to
// insertElement. Spelling comes first and prefixes second: names such as "viewbox" regain their
// capitals, then the known xlink:, xml: and xmlns names get a namespace. A prefixed name that is
// not listed here, such as "xlink:foo", keeps its full name and gets no namespace.
void HtmlTreeBuilder::adjustForeignAttributes(HtmlToken &t, HtmlNamespace ns)
{
    for (HtmlAttribute &a : t.attributes) {
        if (ns == HtmlNamespace::MathMl && a.name == u"definitionurl")
            a.name = u"definitionURL";
        if (ns == HtmlNamespace::Svg)
            if (const Rename *r = findRename(kSvgAttributes, a.name))
                a.name = r->to;
        // This view is taken after the renaming above, because an assignment to a.name may move
        // its characters. For the same reason nothing reads name or local once a branch below has
        // assigned a.name.
        const std::u16string_view name = a.name;
        if (name.starts_with(u"xlink:")) {
            const std::u16string_view local = name.substr(6);
            if (local == u"actuate" || local == u"arcrole" || local == u"href" || local == u"role" ||
                local == u"show" || local == u"title" || local == u"type") {
                a.ns = HtmlAttributeNamespace::XLink;
                // local points into a.name itself, so a separate string is built from it before
                // a.name is overwritten. For "xlink:href" the six characters of the prefix go and
                // "href" stays.
                a.name = std::u16string(local);
            }
        } else if (name == u"xml:lang" || name == u"xml:space") {
            a.ns = HtmlAttributeNamespace::Xml;
            // The prefix "xml:" has four characters, so "xml:lang" becomes "lang" and the
            // namespace alone records where it came from.
            a.name = a.name.substr(4);
        } else if (name == u"xmlns") {
            // A plain "xmlns" keeps its name and gains the namespace, while "xmlns:xlink" below is
            // cut down to "xlink".
            a.ns = HtmlAttributeNamespace::Xmlns;
        } else if (name == u"xmlns:xlink") {
            a.ns = HtmlAttributeNamespace::Xmlns;
            a.name = u"xlink";
        }
    }
}

// Must run before insertForeign, which creates the element from the token. A name that is not in
// the table is left as it is. End tags are not passed through here, which is why inForeignContent
// lowers the names of the open elements when it looks for a match.
void HtmlTreeBuilder::adjustSvgName(HtmlToken &t)
{
    if (const Rename *r = findRename(kSvgNames, t.name))
        t.name = r->to;
}

// Inserts a start tag as an SVG or MathML element. In foreign content "/>" really closes an
// element, so a self-closing tag is taken off the stack of open elements at once and its slash is
// acknowledged as meaningful. Without the pop, whatever follows <path/> would become its child.
void HtmlTreeBuilder::insertForeign(HtmlToken &t, HtmlNamespace ns)
{
    adjustForeignAttributes(t, ns);
    insertElement(t, ns);
    if (t.selfClosing) {
        pop();
        acknowledgeSelfClosing(t);
    }
}

// Pops open elements until the current one is an HTML element with one of the given tags. Html and
// Template stop it as well, so it cannot climb out of a template or empty the stack below the
// root. With html, body, table, tbody, tr open and {Table} given, tr and tbody go and table is
// left as the current element.
void HtmlTreeBuilder::clearStackBackTo(std::initializer_list<HtmlTag> tags)
{
    while (!open_.empty()) {
        const HtmlNode &x = tree().node(current());
        // The namespace is part of the test so that a foreign element with the same tag value does
        // not count as table structure.
        if (x.ns == HtmlNamespace::Html &&
            (x.tag == HtmlTag::Html || x.tag == HtmlTag::Template ||
             std::find(tags.begin(), tags.end(), x.tag) != tags.end()))
            return;
        pop();
    }
}

// Ends the open td or th when a tag arrives that implies its end, then leaves the mode at InRow so
// that the caller can pass the same token to inRow. It expects a cell to be open. Elements still
// open inside the cell are reported before the pops, because the report reads them from the stack.
void HtmlTreeBuilder::closeCell()
{
    generateImpliedEndTags();
    // After the implied end tags the cell itself should be current. If it is not, something such
    // as a <div> was left open inside it, and the innermost cell on the stack is the one being
    // closed.
    if (!currentIs(HtmlTag::Td) && !currentIs(HtmlTag::Th)) {
        const size_t index = lastOnStack({HtmlTag::Td, HtmlTag::Th});
        errorAt(HtmlError::EndTagWithOpenElements, tokenBegin_, tokenEnd_, nameOf(open_[index]), nameOf(current()));
        reportUnclosedAbove(index);
    }
    while (!open_.empty()) {
        // The test is made before the pop, since afterwards current() is a different element. The
        // loop therefore removes the cell too and stops right behind it, leaving the cells of an
        // outer table alone.
        const bool cell = currentIs(HtmlTag::Td) || currentIs(HtmlTag::Th);
        pop();
        if (cell)
            break;
    }
    // inRow pushed a marker when the cell was opened. Clearing back to it forgets the <b> or <i>
    // that were opened in this cell, so that they are not reopened in the next one.
    clearFormattingToMarker();
    mode_ = Mode::InRow;
}

// Handles a token directly inside a table. inCaption, inColumnGroup, inTableBody and inRow also
// pass tokens here, so mode_ may still be InTableBody or InRow on entry. Table parts first cut the
// stack back to the table and open the level that is missing; whatever does not belong in a table
// goes to anythingElse.
void HtmlTreeBuilder::inTable(HtmlToken &t)
{
    const HtmlTag tag = t.tag;
    // Runs the "in body" rules with foster parenting switched on, which places the new nodes
    // before the table instead of inside it. The flag has to be switched off again straight away,
    // or later content that is properly inside the table would be moved out too.
    auto anythingElse = [&] {
        if (t.kind == HtmlTokenKind::StartTag)
            error(HtmlError::ElementInTable, t, writtenCurrentName());
        fosterParenting_ = true;
        inBody(t);
        fosterParenting_ = false;
    };
    switch (t.kind) {
    case HtmlTokenKind::Characters:
        // Text directly inside table structure cannot be placed yet: white space stays in the
        // table, other text moves out, and the run may continue in further tokens. So the run is
        // collected in InTableText.
        if (currentIs(HtmlTag::Table) || currentIs(HtmlTag::Tbody) || currentIs(HtmlTag::Template) ||
            currentIs(HtmlTag::Tfoot) || currentIs(HtmlTag::Thead) || currentIs(HtmlTag::Tr)) {
            pendingTableText_.clear();
            // This saves the mode that was really active, which may be InTableBody or InRow,
            // because inTableText returns to it once the run has ended.
            originalMode_ = mode_;
            mode_ = Mode::InTableText;
            inTableText(t);
            return;
        }
        anythingElse();
        return;
    case HtmlTokenKind::Comment: insertComment(t); return;
    case HtmlTokenKind::Doctype: error(HtmlError::UnexpectedDoctype, t); return;
    case HtmlTokenKind::StartTag:
        switch (tag) {
        case HtmlTag::Caption:
            clearStackBackTo({HtmlTag::Table});
            // The marker fences off the formatting elements opened inside the caption.
            // closeCaption in inCaption clears the list back to it.
            formatting_.push_back(kMarker);
            insertElement(t);
            mode_ = Mode::InCaption;
            return;
        case HtmlTag::Colgroup:
            clearStackBackTo({HtmlTag::Table});
            insertElement(t);
            mode_ = Mode::InColumnGroup;
            return;
        case HtmlTag::Col:
            clearStackBackTo({HtmlTag::Table});
            // A <col> with no <colgroup> gets one implied. The mode changes first, and then the
            // same token is handled again by inColumnGroup, which inserts the col.
            insertImplied(HtmlTag::Colgroup);
            mode_ = Mode::InColumnGroup;
            inColumnGroup(t);
            return;
        case HtmlTag::Tbody:
        case HtmlTag::Tfoot:
        case HtmlTag::Thead:
            clearStackBackTo({HtmlTag::Table});
            insertElement(t);
            mode_ = Mode::InTableBody;
            return;
        case HtmlTag::Td:
        case HtmlTag::Th:
        case HtmlTag::Tr:
            clearStackBackTo({HtmlTag::Table});
            // A row or cell straight inside the table gets an implied tbody, and the token then
            // goes down one level. For <table><td> this adds tbody, inTableBody adds tr, and inRow
            // finally inserts the td.
            insertImplied(HtmlTag::Tbody);
            mode_ = Mode::InTableBody;
            inTableBody(t);
            return;
        case HtmlTag::Table:
            error(HtmlError::NestedElement, t);
            // A <table> directly inside a table ends the open one and then starts a sibling. With
            // no table in scope there is nothing to end, and the tag is dropped.
            if (!inScope(HtmlTag::Table, Scope::Table))
                return;
            popUntil(HtmlTag::Table);
            // The old table has left the stack, so the mode has to be worked out afresh before the
            // token is handled again. With the old mode the new tag would come back to this case.
            resetInsertionMode();
            processIn(mode_, t);
            return;
        case HtmlTag::Style:
        case HtmlTag::Script:
        case HtmlTag::Template: inHead(t); return;
        case HtmlTag::Input: {
            // A hidden input shows nothing, so it may stay inside the table, although it is still
            // reported. The value is compared without regard to case, so type="HIDDEN" counts too.
            // Any other input leaves the switch and is moved out by anythingElse.
            const bool hidden = std::any_of(t.attributes.begin(), t.attributes.end(), [](const HtmlAttribute &a) {
                return a.name == u"type" && asciiLower(a.value) == u"hidden";
            });
            if (!hidden)
                break;
            error(HtmlError::ElementInTable, t, writtenCurrentName());
            insertElement(t);
            // An input has no content, so it leaves the stack as soon as it is inserted.
            pop();
            acknowledgeSelfClosing(t);
            return;
        }
        case HtmlTag::Form:
            error(HtmlError::ElementInTable, t, writtenCurrentName());
            // Forms do not nest: the tag is dropped when a form is already recorded in form_, or
            // when a template is open.
            if (openCount_[size_t(HtmlTag::Template)] > 0 || form_ != kNone)
                return;
            form_ = insertElement(t);
            // The form element stays in the tree, empty, and form_ remembers it. It is popped at
            // once so that the rows and cells that follow are not put inside it.
            pop();
            return;
        default: break;
        }
        anythingElse();
        return;
    case HtmlTokenKind::EndTag:
        switch (tag) {
        case HtmlTag::Table:
            if (!inScope(HtmlTag::Table, Scope::Table)) {
                error(HtmlError::StrayEndTag, t);
                return;
            }
            {
                // The table is looked up and marked as having a written end tag before the stack
                // is cut, because open_[index] is what leads to its node.
                const size_t index = lastOnStack({HtmlTag::Table});
                node(open_[index]).flags |= kHtmlEndTag;
                popTo(index);
            }
            resetInsertionMode();
            return;
        // These end tags match nothing at this level and are ignored. inTableBody, inRow and
        // inCell act on the ones that concern them before they pass a token on.
        case HtmlTag::Body: case HtmlTag::Caption: case HtmlTag::Col: case HtmlTag::Colgroup: case HtmlTag::Html:
        case HtmlTag::Tbody: case HtmlTag::Td: case HtmlTag::Tfoot: case HtmlTag::Th: case HtmlTag::Thead:
        case HtmlTag::Tr:
            error(HtmlError::StrayEndTag, t);
            return;
        case HtmlTag::Template: inHead(t); return;
        default: break;
        }
        anythingElse();
        return;
    case HtmlTokenKind::EndOfFile: inBody(t); return;
    }
}

// Gathers a run of text inside a table, and settles it when the first token of another kind
// arrives. The decision covers the whole run: if it is nothing but white space it goes into the
// table, otherwise each piece, white space included, goes to "in body" with foster parenting. The
// token that ended the run is then handled in the saved mode.
void HtmlTreeBuilder::inTableText(HtmlToken &t)
{
    if (t.kind == HtmlTokenKind::Characters) {
        // NUL characters are dropped (the tokenizer has reported them).
        if (t.data.find(char16_t(0)) != std::u16string::npos) {
            std::erase(t.data, char16_t(0));
            // With characters removed, positions in data no longer match positions in the source.
            // Clearing verbatim stops the error below from computing a position out of them.
            t.verbatim = false;
        }
        if (!t.data.empty())
            pendingTableText_.push_back(std::move(t));
        return;
    }
    bool white = true;
    for (const HtmlToken &p : pendingTableText_)
        white = white && allWhite(p);
    if (white) {
        for (const HtmlToken &p : pendingTableText_)
            insertCharacters(p);
    } else {
        // Text in a table is put before the table, as "in body" would put it.
        bool reported = false;
        for (HtmlToken &p : pendingTableText_) {
            // One error is enough for the whole run, and it is placed on its first character that
            // is not white space.
            if (!reported && !allWhite(p)) {
                uint32_t at = p.begin;
                if (p.verbatim)
                    for (size_t i = 0; i < p.data.size(); ++i)
                        if (!isWhite(p.data[i])) {
                            // For a verbatim piece that begins at 40 and holds two spaces and then
                            // "x", i is 2, so the error covers 42 to 43. A piece that is not
                            // verbatim is reported at its beginning.
                            at = uint32_t(p.begin + i);
                            break;
                        }
                errorAt(HtmlError::TextInTable, at, at + 1, writtenCurrentName());
                reported = true;
            }
            fosterParenting_ = true;
            inBody(p);
            fosterParenting_ = false;
        }
    }
    // The run is emptied and the mode restored before the ending token is processed, since that
    // token may itself change the mode or lead to a new run.
    pendingTableText_.clear();
    mode_ = originalMode_;
    processIn(mode_, t);
}

// Handles tokens inside a caption. Mostly that is ordinary body content, so the end of this method
// is inBody; the tags picked out before it either close the caption or are ignored.
void HtmlTreeBuilder::inCaption(HtmlToken &t)
{
    const HtmlTag tag = t.tag;
    const bool start = t.kind == HtmlTokenKind::StartTag, end = t.kind == HtmlTokenKind::EndTag;
    // Closes the caption for its own end tag and for tags that imply it. It returns false when no
    // caption is in scope, and the caller must then drop the token. On success the mode is
    // InTable, ready for the same token to be passed on.
    auto closeCaption = [&] {
        if (!inScope(HtmlTag::Caption, Scope::Table)) {
            error(HtmlError::StrayEndTag, t);
            return false;
        }
        generateImpliedEndTags();
        if (!currentIs(HtmlTag::Caption)) {
            const size_t index = lastOnStack({HtmlTag::Caption});
            error(HtmlError::EndTagWithOpenElements, t, nameOf(current()));
            reportUnclosedAbove(index);
        } else if (end && tag == HtmlTag::Caption) {
            // The mark for a written end tag is set when </caption> itself does the closing and
            // nothing else was still open inside.
            node(current()).flags |= kHtmlEndTag;
        }
        popUntil(HtmlTag::Caption);
        clearFormattingToMarker();
        mode_ = Mode::InTable;
        return true;
    };
    if (end && tag == HtmlTag::Caption) {
        closeCaption();
        return;
    }
    if ((start && (tag == HtmlTag::Caption || tag == HtmlTag::Col || tag == HtmlTag::Colgroup ||
                   tag == HtmlTag::Tbody || tag == HtmlTag::Td || tag == HtmlTag::Tfoot || tag == HtmlTag::Th ||
                   tag == HtmlTag::Thead || tag == HtmlTag::Tr)) ||
        (end && tag == HtmlTag::Table)) {
        // The tag that ended the caption still has its own work to do. A <tr> here, for example,
        // closes the caption and then gets its implied tbody from inTable.
        if (closeCaption())
            inTable(t);
        return;
    }
    if (end && (tag == HtmlTag::Body || tag == HtmlTag::Col || tag == HtmlTag::Colgroup || tag == HtmlTag::Html ||
                tag == HtmlTag::Tbody || tag == HtmlTag::Td || tag == HtmlTag::Tfoot || tag == HtmlTag::Th ||
                tag == HtmlTag::Thead || tag == HtmlTag::Tr)) {
        error(HtmlError::StrayEndTag, t);
        return;
    }
    inBody(t);
}

// Handles tokens inside a colgroup, where just col and template have a place. Anything that
// reaches the code below the switch closes the colgroup and is handled again by inTable, as though
// </colgroup> had been written.
void HtmlTreeBuilder::inColumnGroup(HtmlToken &t)
{
    if (commonRules(t))
        return;
    switch (t.kind) {
    case HtmlTokenKind::Characters:
    case HtmlTokenKind::Comment:
    case HtmlTokenKind::Doctype: break;
    case HtmlTokenKind::StartTag:
        if (t.tag == HtmlTag::Col) {
            insertElement(t);
            // A col is a void element and holds nothing, so it does not stay on the stack.
            pop();
            acknowledgeSelfClosing(t);
            return;
        }
        if (t.tag == HtmlTag::Template) {
            inHead(t);
            return;
        }
        break;
    case HtmlTokenKind::EndTag:
        if (t.tag == HtmlTag::Colgroup) {
            if (!currentIs(HtmlTag::Colgroup)) {
                error(HtmlError::StrayEndTag, t);
                return;
            }
            node(current()).flags |= kHtmlEndTag;
            pop();
            mode_ = Mode::InTable;
            return;
        }
        if (t.tag == HtmlTag::Col) {
            error(HtmlError::StrayEndTag, t);
            return;
        }
        if (t.tag == HtmlTag::Template) {
            inHead(t);
            return;
        }
        break;
    case HtmlTokenKind::EndOfFile: inBody(t); return;
    }
    // The current element may be a template instead, because inTemplate selects this mode for a
    // <col>. There is then no colgroup to close, and the token is reported and dropped.
    if (!currentIs(HtmlTag::Colgroup)) {
        error(t.kind == HtmlTokenKind::EndTag ? HtmlError::StrayEndTag : HtmlError::ElementInTable, t, u"colgroup");
        return;
    }
    pop();
    mode_ = Mode::InTable;
    inTable(t);
}

// Handles tokens inside thead, tbody or tfoot, and directly inside a template whose content begins
// with a row. What is not dealt with here falls through to inTable, which also takes care of text.
void HtmlTreeBuilder::inTableBody(HtmlToken &t)
{
    const HtmlTag tag = t.tag;
    const bool start = t.kind == HtmlTokenKind::StartTag, end = t.kind == HtmlTokenKind::EndTag;
    auto rowGroupInScope = [&] {
        return inScope(HtmlTag::Tbody, Scope::Table) || inScope(HtmlTag::Thead, Scope::Table) ||
               inScope(HtmlTag::Tfoot, Scope::Table);
    };
    if (start && tag == HtmlTag::Tr) {
        // This also stops at a template, so a <tr> there is inserted directly, without an implied
        // tbody.
        clearStackBackTo({HtmlTag::Tbody, HtmlTag::Tfoot, HtmlTag::Thead});
        insertElement(t);
        mode_ = Mode::InRow;
        return;
    }
    if (start && (tag == HtmlTag::Th || tag == HtmlTag::Td)) {
        error(HtmlError::CellOutsideRow, t);
        clearStackBackTo({HtmlTag::Tbody, HtmlTag::Tfoot, HtmlTag::Thead});
        // A cell needs a row, so one is added and inRow inserts the cell from the same token.
        insertImplied(HtmlTag::Tr);
        mode_ = Mode::InRow;
        inRow(t);
        return;
    }
    if (end && (tag == HtmlTag::Tbody || tag == HtmlTag::Tfoot || tag == HtmlTag::Thead)) {
        if (!inScope(tag, Scope::Table)) {
            error(HtmlError::StrayEndTag, t);
            return;
        }
        clearStackBackTo({HtmlTag::Tbody, HtmlTag::Tfoot, HtmlTag::Thead});
        node(current()).flags |= kHtmlEndTag;
        pop();
        mode_ = Mode::InTable;
        return;
    }
    if ((start && (tag == HtmlTag::Caption || tag == HtmlTag::Col || tag == HtmlTag::Colgroup ||
                   tag == HtmlTag::Tbody || tag == HtmlTag::Tfoot || tag == HtmlTag::Thead)) ||
        (end && tag == HtmlTag::Table)) {
        // Without a row group in scope, as in a template, there is nothing that these tags could
        // close, and they are dropped.
        if (!rowGroupInScope()) {
            error(end ? HtmlError::StrayEndTag : HtmlError::StrayStartTag, t);
            return;
        }
        // Ends the row group on behalf of a tag that belongs further out. With tbody open, a
        // <thead> start tag pops tbody here and is then inserted by inTable beside it; </table>
        // takes the same path and ends the table there.
        clearStackBackTo({HtmlTag::Tbody, HtmlTag::Tfoot, HtmlTag::Thead});
        pop();
        mode_ = Mode::InTable;
        inTable(t);
        return;
    }
    if (end && (tag == HtmlTag::Body || tag == HtmlTag::Caption || tag == HtmlTag::Col || tag == HtmlTag::Colgroup ||
                tag == HtmlTag::Html || tag == HtmlTag::Td || tag == HtmlTag::Th || tag == HtmlTag::Tr)) {
        error(HtmlError::StrayEndTag, t);
        return;
    }
    inTable(t);
}

void HtmlTreeBuilder::inRow(HtmlToken &t)
{
    const HtmlTag tag = t.tag;
    const bool start = t.kind == HtmlTokenKind::StartTag, end = t.kind == HtmlTokenKind::EndTag;
    // Ends the current row and goes back to InTableBody. Callers check first that a tr is in
    // scope, because the flag and the pop act on whatever is current once the stack has been
    // cleared.
    auto closeRow = [&] {
        clearStackBackTo({HtmlTag::Tr});
        if (end && tag == HtmlTag::Tr)
            node(current()).flags |= kHtmlEndTag;
        pop();
        mode_ = Mode::InTableBody;
    };
    if (start && (tag == HtmlTag::Th || tag == HtmlTag::Td)) {
        clearStackBackTo({HtmlTag::Tr});
        insertElement(t);
        mode_ = Mode::InCell;
        // The marker for this cell. inCell and closeCell clear the formatting list back to it when
        // the cell ends.
        formatting_.push_back(kMarker);
        return;
    }
    if (end && tag == HtmlTag::Tr) {
        if (!inScope(HtmlTag::Tr, Scope::Table)) {
            error(HtmlError::StrayEndTag, t);
            return;
        }
        closeRow();
        return;
    }
    if ((start && (tag == HtmlTag::Caption || tag == HtmlTag::Col || tag == HtmlTag::Colgroup ||
                   tag == HtmlTag::Tbody || tag == HtmlTag::Tfoot || tag == HtmlTag::Thead || tag == HtmlTag::Tr)) ||
        (end && tag == HtmlTag::Table)) {
        if (!inScope(HtmlTag::Tr, Scope::Table)) {
            error(end ? HtmlError::StrayEndTag : HtmlError::StrayStartTag, t);
            return;
        }
        closeRow();
        // The row is gone, and the token moves one level out. A <tr> is inserted there as the next
        // row, while </table> goes on through inTableBody to inTable.
        inTableBody(t);
        return;
    }
    if (end && (tag == HtmlTag::Tbody || tag == HtmlTag::Tfoot || tag == HtmlTag::Thead)) {
        // Two conditions are needed: the named group must be open, or the end tag is stray, and
        // there must be a row to close. If just the row is missing, the tag is dropped without an
        // error.
        if (!inScope(tag, Scope::Table)) {
            error(HtmlError::StrayEndTag, t);
            return;
        }
        if (!inScope(HtmlTag::Tr, Scope::Table))
            return;
        closeRow();
        inTableBody(t);
        return;
    }
    if (end && (tag == HtmlTag::Body || tag == HtmlTag::Caption || tag == HtmlTag::Col || tag == HtmlTag::Colgroup ||
                tag == HtmlTag::Html || tag == HtmlTag::Td || tag == HtmlTag::Th)) {
        error(HtmlError::StrayEndTag, t);
        return;
    }
    inTable(t);
}

void HtmlTreeBuilder::inCell(HtmlToken &t)
{
    const HtmlTag tag = t.tag;
    const bool start = t.kind == HtmlTokenKind::StartTag, end = t.kind == HtmlTokenKind::EndTag;
    if (end && (tag == HtmlTag::Td || tag == HtmlTag::Th)) {
        // The scope is asked for the very tag that was written, so </th> does not close an open
        // td.
        if (!inScope(tag, Scope::Table)) {
            error(HtmlError::StrayEndTag, t);
            return;
        }
        generateImpliedEndTags();
        if (!currentIs(tag)) {
            const size_t index = lastOnStack({tag});
            error(HtmlError::EndTagWithOpenElements, t, nameOf(current()));
            reportUnclosedAbove(index);
        } else {
            node(current()).flags |= kHtmlEndTag;
        }
        popUntil(tag);
        clearFormattingToMarker();
        mode_ = Mode::InRow;
        return;
    }
    if (start && (tag == HtmlTag::Caption || tag == HtmlTag::Col || tag == HtmlTag::Colgroup ||
                  tag == HtmlTag::Tbody || tag == HtmlTag::Td || tag == HtmlTag::Tfoot || tag == HtmlTag::Th ||
                  tag == HtmlTag::Thead || tag == HtmlTag::Tr)) {
        if (!inScope(HtmlTag::Td, Scope::Table) && !inScope(HtmlTag::Th, Scope::Table)) {
            error(HtmlError::StrayStartTag, t);
            return;
        }
        // The end tags of cells are optional. In <td>a<td>b the second tag closes the first cell
        // here, and inRow then opens the new one with a marker of its own.
        closeCell();
        inRow(t);
        return;
    }
    if (end && (tag == HtmlTag::Body || tag == HtmlTag::Caption || tag == HtmlTag::Col || tag == HtmlTag::Colgroup ||
                tag == HtmlTag::Html)) {
        error(HtmlError::StrayEndTag, t);
        return;
    }
    if (end && (tag == HtmlTag::Table || tag == HtmlTag::Tbody || tag == HtmlTag::Tfoot || tag == HtmlTag::Thead ||
                tag == HtmlTag::Tr)) {
        if (!inScope(tag, Scope::Table)) {
            error(HtmlError::StrayEndTag, t);
            return;
        }
        // An end tag from further out closes the cell and climbs level by level. For </table>,
        // inRow closes the row, inTableBody the row group and inTable the table itself.
        closeCell();
        inRow(t);
        return;
    }
    inBody(t);
}

// Picks the mode for a template's content from its first telling tag. Text, comments and head
// elements leave the choice open, so a template may begin with them and still turn out to hold
// table rows.
void HtmlTreeBuilder::inTemplate(HtmlToken &t)
{
    // Replaces the entry of the innermost template, so the number of entries stays the same, and
    // sets mode_ to match. The token is then handled again in that mode: for a <td> that is InRow,
    // which accepts the cell without a table, tbody or tr around it.
    auto switchTo = [&](Mode mode) {
        templateModes_.pop_back();
        templateModes_.push_back(mode);
        mode_ = mode;
        processIn(mode, t);
    };
    switch (t.kind) {
    case HtmlTokenKind::Characters:
    case HtmlTokenKind::Comment:
    case HtmlTokenKind::Doctype: inBody(t); return;
    case HtmlTokenKind::StartTag:
        switch (t.tag) {
        case HtmlTag::Base: case HtmlTag::Basefont: case HtmlTag::Bgsound: case HtmlTag::Link: case HtmlTag::Meta:
        case HtmlTag::Noframes: case HtmlTag::Script: case HtmlTag::Style: case HtmlTag::Template:
        case HtmlTag::Title:
            inHead(t);
            return;
        case HtmlTag::Caption: case HtmlTag::Colgroup: case HtmlTag::Tbody: case HtmlTag::Tfoot:
        case HtmlTag::Thead:
            switchTo(Mode::InTable);
            return;
        case HtmlTag::Col: switchTo(Mode::InColumnGroup); return;
        case HtmlTag::Tr: switchTo(Mode::InTableBody); return;
        case HtmlTag::Td:
        case HtmlTag::Th: switchTo(Mode::InRow); return;
        default: switchTo(Mode::InBody); return;
        }
    case HtmlTokenKind::EndTag:
        if (t.tag == HtmlTag::Template) {
            inHead(t);
            return;
        }
        error(HtmlError::StrayEndTag, t);
        return;
    case HtmlTokenKind::EndOfFile:
        // Each open template is closed in turn, in a loop: whatever mode the
        // content of the next one is in sends the end of the text back here
        // ("in body" does while a template is open), once per nested one.
        if (openCount_[size_t(HtmlTag::Template)] == 0) {
            stopped_ = true;
            return;
        }
        error(HtmlError::EofWithOpenElements, t, u"template");
        while (openCount_[size_t(HtmlTag::Template)] > 0) {
            // The report and the position are read from the stack, so they come before the pops.
            // The loop ends because popUntil lowers the count of open templates.
            const size_t index = lastOnStack({HtmlTag::Template});
            errorAt(HtmlError::UnclosedElement, tree().node(open_[index]).begin, tree().node(open_[index]).end,
                    u"template");
            reportUnclosedAbove(index);
            popUntil(HtmlTag::Template);
            clearFormattingToMarker();
            templateModes_.pop_back();
            // The entry of the closed template must be gone before this, so that the mode is not
            // chosen from it.
            resetInsertionMode();
        }
        processIn(mode_, t);
        return;
    }
}

// Handles a token while the content is SVG or MathML. Tags either stay in the foreign namespace
// or, when they belong to HTML, go to the rules of mode_, which foreign content leaves unchanged.
void HtmlTreeBuilder::inForeignContent(HtmlToken &t)
{
    switch (t.kind) {
    case HtmlTokenKind::Characters: {
        for (char16_t &c : t.data) {
            if (c == 0) {
                // A NUL is replaced here, whereas inTableText drops it. The data then differs from
                // the source, so verbatim is cleared, and the replaced character does not affect
                // framesetOk_.
                c = 0xFFFD; // the tokenizer has reported it
                t.verbatim = false;
            } else if (!isWhite(c)) {
                framesetOk_ = false;
            }
        }
        insertCharacters(t);
        return;
    }
    case HtmlTokenKind::Comment: insertComment(t); return;
    case HtmlTokenKind::Doctype: error(HtmlError::UnexpectedDoctype, t); return;
    case HtmlTokenKind::StartTag: {
        if (breaksOutOfForeignContent(t)) {
            error(HtmlError::HtmlInForeignContent, t, nameOf(current()));
            // Leaves the foreign elements up to the nearest place where HTML may stand: an HTML
            // element or an integration point such as an SVG foreignObject. For <svg><g><div>, g
            // and svg are popped and the div is then inserted by the ordinary rules.
            while (!open_.empty() && !isMathMlTextIntegrationPoint(current()) &&
                   !isHtmlIntegrationPoint(current()) && tree().node(current()).ns != HtmlNamespace::Html)
                pop();
            processIn(mode_, t);
            return;
        }
        // The namespace comes from the adjusted current element, so a foreign element inherits
        // that of the place it is in. A <g> within <svg> becomes SVG in this way.
        const HtmlNamespace ns = tree().node(adjustedCurrent()).ns;
        if (ns == HtmlNamespace::Svg)
            adjustSvgName(t);
        insertForeign(t, ns);
        return;
    }
    case HtmlTokenKind::EndTag: {
        // These two end tags have an effect in HTML even without a matching start tag, so they
        // leave the foreign content just as the start tags above do.
        if (t.tag == HtmlTag::Br || t.tag == HtmlTag::P) {
            error(HtmlError::HtmlInForeignContent, t, nameOf(current()));
            while (!open_.empty() && !isMathMlTextIntegrationPoint(current()) &&
                   !isHtmlIntegrationPoint(current()) && tree().node(current()).ns != HtmlNamespace::Html)
                pop();
            processIn(mode_, t);
            return;
        }
        size_t i = open_.size() - 1;
        // Open elements may have names with capitals, such as "linearGradient", while the name in
        // the token is in lower case, so the name is lowered for the comparison. A mismatch with
        // the innermost element is reported once, and the search goes on outwards.
        if (asciiLower(tree().name(open_[i])) != t.name)
            error(HtmlError::ForeignEndTagMismatch, t, nameOf(open_[i]));
        // With html, body, svg, g, path open, </svg> fails to match at 4 and 3, matches at 2, and
        // cuts the stack there. The element at index 0 is not compared, so the root is not closed
        // from here.
        while (i > 0) {
            const uint32_t n = open_[i];
            if (asciiLower(tree().name(n)) == t.name) {
                node(n).flags |= kHtmlEndTag;
                popTo(i);
                return;
            }
            --i;
            // The search may not pass an HTML element by foreign rules. With div, svg, g open,
            // </div> passes g and svg, meets the div, and the ordinary rules of mode_ close it.
            if (tree().node(open_[i]).ns == HtmlNamespace::Html) {
                processIn(mode_, t);
                return;
            }
        }
        return;
    }
    case HtmlTokenKind::EndOfFile: processIn(mode_, t); return;
    }
}

} // namespace zntengine
