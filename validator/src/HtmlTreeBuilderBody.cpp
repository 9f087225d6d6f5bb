// The "in body" insertion mode and the adoption agency algorithm, as the
// HTML standard gives them (with <select> read the current way: its content
// is parsed in the body's mode, and a select element bounds the scope).
#include "HtmlTreeBuilder.h"

#include "Text.h"

#include <algorithm>

namespace zntengine {

// Characters, comments, doctypes and the end of the text are handled here, while tags go to
// inBodyStartTag and inBodyEndTag. A run of characters is cut at its NULs and each piece inserted
// with its offset in the token: "a", NUL, "b" gives "a" at 0 and "b" at 2.
void HtmlTreeBuilder::inBody(HtmlToken &t)
{
    switch (t.kind) {
    case HtmlTokenKind::Characters: {
        // NUL characters are dropped (the tokenizer has reported them).
        size_t from = 0;
        while (from < t.data.size()) {
            size_t to = t.data.find(char16_t(0), from);
            if (to == std::u16string::npos)
                to = t.data.size();
            // A leading NUL or two in a row give an empty piece. Skipping it keeps a run of
            // nothing but NULs from reopening formatting elements for text that does not exist.
            if (to > from) {
                reconstructFormatting();
                if (stopped_)
                    return;
                const std::u16string_view part = std::u16string_view(t.data).substr(from, to - from);
                // White space leaves framesetOk_ alone, so a later <frameset> may still replace
                // the body. Other text rules that out.
                if (framesetOk_ && !std::all_of(part.begin(), part.end(), isWhite))
                    framesetOk_ = false;
                insertCharacters(part, t, from);
            }
            // When no NUL was found, to equals the size, so from ends one past it and the loop
            // stops.
            from = to + 1;
        }
        return;
    }
    case HtmlTokenKind::Comment: insertComment(t); return;
    case HtmlTokenKind::Doctype: error(HtmlError::UnexpectedDoctype, t); return;
    case HtmlTokenKind::StartTag: inBodyStartTag(t); return;
    case HtmlTokenKind::EndTag: inBodyEndTag(t); return;
    case HtmlTokenKind::EndOfFile:
        // With a template still open, its mode has to deal with the end of the text first, so
        // stopped_ is not set on this path.
        if (!templateModes_.empty()) {
            inTemplate(t);
            return;
        }
        // One element that may not stay open is enough for the summary error. The call after it
        // then reports the unclosed elements one by one, so the loop must stop at the first hit or
        // they would be reported again.
        for (size_t i = 0; i < open_.size(); ++i)
            if (!mayStayOpen(open_[i])) {
                error(HtmlError::EofWithOpenElements, t, nameOf(current()));
                reportUnclosedAbove(0);
                break;
            }
        stopped_ = true;
        return;
    }
}

void HtmlTreeBuilder::inBodyStartTag(HtmlToken &t)
{
    // Merges a start tag's attributes into an element that has them not yet.
    auto mergeAttributes = [&](uint32_t n) {
        const auto had = tree().attributes(n);
        std::vector<HtmlAttribute> merged(had.begin(), had.end());
        // An attribute the element already has keeps its value. <body class="a"> followed by <body
        // class="b" id="x"> ends up with class "a" and id "x".
        for (HtmlAttribute &a : t.attributes)
            if (std::none_of(merged.begin(), merged.end(), [&](const HtmlAttribute &b) { return b.name == a.name; }))
                merged.push_back(std::move(a));
        HtmlNode &x = node(n);
        // The count has to be read before the next line moves the vector away.
        x.count = uint32_t(merged.size());
        x.first = tree().addAttributes(std::move(merged));
    };
    // openCount_ is indexed by tag here and by a node's name index elsewhere, so for the known
    // tags the two numbers must agree. The test is true for a template at any depth of the stack,
    // not just the current node.
    const bool templateOpen = openCount_[size_t(HtmlTag::Template)] > 0;
    const HtmlTag tag = t.tag;
    switch (tag) {
    case HtmlTag::Html:
        error(HtmlError::SecondHtml, t);
        if (!templateOpen)
            mergeAttributes(open_.front());
        return;
    case HtmlTag::Base: case HtmlTag::Basefont: case HtmlTag::Bgsound: case HtmlTag::Link: case HtmlTag::Meta:
    case HtmlTag::Noframes: case HtmlTag::Script: case HtmlTag::Style: case HtmlTag::Template:
    case HtmlTag::Title:
        inHead(t);
        return;
    case HtmlTag::Body:
        error(HtmlError::SecondBody, t);
        // The body sits at index 1, right above the root. The size check comes first because the
        // stack may hold the root alone, as it can when a fragment is parsed.
        if (open_.size() < 2 || !is(open_[1], HtmlTag::Body) || templateOpen)
            return;
        framesetOk_ = false;
        mergeAttributes(open_[1]);
        return;
    case HtmlTag::Frameset:
        error(HtmlError::StrayStartTag, t);
        if (open_.size() < 2 || !is(open_[1], HtmlTag::Body) || !framesetOk_)
            return;
        // The body must be detached while open_[1] still names it. popTo(1) then takes it and all
        // above it off the stack, which leaves the root as the parent of the frameset.
        tree().detach(open_[1]);
        popTo(1);
        insertElement(t);
        mode_ = Mode::InFrameset;
        return;
    case HtmlTag::Address: case HtmlTag::Article: case HtmlTag::Aside: case HtmlTag::Blockquote:
    case HtmlTag::Center: case HtmlTag::Details: case HtmlTag::Dialog: case HtmlTag::Dir: case HtmlTag::Div:
    case HtmlTag::Dl: case HtmlTag::Fieldset: case HtmlTag::Figcaption: case HtmlTag::Figure:
    case HtmlTag::Footer: case HtmlTag::Header: case HtmlTag::Hgroup: case HtmlTag::Main: case HtmlTag::Menu:
    case HtmlTag::Nav: case HtmlTag::Ol: case HtmlTag::P: case HtmlTag::Search: case HtmlTag::Section:
    case HtmlTag::Summary: case HtmlTag::Ul:
        // An open paragraph ends before a block: <p>a<div> makes the div a sibling of the p. The
        // button scope stops the search at a <button>, so a paragraph around the button stays
        // open.
        if (inScope(HtmlTag::P, Scope::Button))
            closeParagraph();
        insertElement(t);
        return;
    case HtmlTag::H1: case HtmlTag::H2: case HtmlTag::H3: case HtmlTag::H4: case HtmlTag::H5: case HtmlTag::H6:
        if (inScope(HtmlTag::P, Scope::Button))
            closeParagraph();
        // Just the current node is tested. <h1><h2> closes the h1, but in <h1><b><h2> the current
        // node is the b, so the h2 nests inside both.
        if (current() != kNone && tree().node(current()).ns == HtmlNamespace::Html &&
            isHeadingTag(tree().node(current()).tag)) {
            error(HtmlError::HeadingInHeading, t, nameOf(current()));
            pop();
        }
        insertElement(t);
        return;
    case HtmlTag::Pre:
    case HtmlTag::Listing:
        if (inScope(HtmlTag::P, Scope::Button))
            closeParagraph();
        insertElement(t);
        // Makes a line feed right after the tag vanish: <pre>, a line feed and "x" leave the text
        // "x".
        ignoreNextLineFeed_ = true;
        framesetOk_ = false;
        return;
    case HtmlTag::Form:
        // The test reads form_ and not the stack. Inside a template form_ is neither consulted nor
        // set, so forms there can't disturb the one outside.
        if (form_ != kNone && !templateOpen) {
            error(HtmlError::NestedForm, t);
            return;
        }
        if (inScope(HtmlTag::P, Scope::Button))
            closeParagraph();
        {
            const uint32_t n = insertElement(t);
            if (!templateOpen)
                form_ = n;
        }
        return;
    case HtmlTag::Li:
    case HtmlTag::Dd:
    case HtmlTag::Dt: {
        framesetOk_ = false;
        // Looks from the innermost element outwards for an item this tag ends: li ends li, while
        // dd and dt end each other. In <li>a<ul><li> the search stops at the inner ul, so the
        // outer li stays open and the lists nest.
        for (size_t i = open_.size(); i-- > 0;) {
            const uint32_t n = open_[i];
            const HtmlNode &x = tree().node(n);
            const bool item = x.ns == HtmlNamespace::Html &&
                              (tag == HtmlTag::Li ? x.tag == HtmlTag::Li
                                                  : (x.tag == HtmlTag::Dd || x.tag == HtmlTag::Dt));
            if (item) {
                // The item's own tag is exempt, so the item is still on the stack for the
                // comparison below and index i stays valid for popTo.
                generateImpliedEndTags(x.tag);
                if (current() != n) {
                    errorAt(HtmlError::StartTagClosesOpenElements, t.begin, t.end, nameOf(n), nameOf(current()));
                    reportUnclosedAbove(i);
                }
                popTo(i);
                break;
            }
            // address, div and p are special but do not end the search, so in <li><div><li> the
            // second li still closes the first, together with the div.
            if (isSpecial(n) && !(x.ns == HtmlNamespace::Html && (x.tag == HtmlTag::Address ||
                                                                  x.tag == HtmlTag::Div || x.tag == HtmlTag::P)))
                break;
        }
        if (inScope(HtmlTag::P, Scope::Button))
            closeParagraph();
        insertElement(t);
        return;
    }
    case HtmlTag::Plaintext:
        if (inScope(HtmlTag::P, Scope::Button))
            closeParagraph();
        insertElement(t);
        // The tokenizer has no way out of this state, so the rest of the input arrives as
        // characters. mode_ stays as it is, and this mode goes on inserting them.
        tokenizer_.setState(HtmlTokenizer::State::Plaintext);
        return;
    case HtmlTag::Button:
        // Buttons do not nest: the open one is closed along with what it holds, and the new one
        // becomes its successor instead of its child.
        if (inScope(HtmlTag::Button)) {
            error(HtmlError::NestedElement, t);
            generateImpliedEndTags();
            popUntil(HtmlTag::Button);
        }
        reconstructFormatting();
        insertElement(t);
        framesetOk_ = false;
        return;
    case HtmlTag::A: {
        // A link still in the list since the last marker is ended as if </a> stood here. For
        // <a><b>x<a> the agency pops the a and the b but leaves the b listed, so the
        // reconstruction below reopens it and the new a goes inside the new b.
        for (size_t i = formatting_.size(); i-- > 0;) {
            const uint32_t e = formatting_[i];
            if (e == kMarker)
                break;
            if (is(e, HtmlTag::A)) {
                error(HtmlError::NestedElement, t);
                HtmlToken end = madeTag(HtmlTokenKind::EndTag, HtmlTag::A, t.begin, t.end);
                adoptionAgency(end);
                // The agency can return early and leave the element listed or open, for instance
                // when it is not in scope. Both indexes are looked up afresh because the agency
                // may have changed both lists.
                const size_t listed = formattingIndexOf(e);
                if (listed != SIZE_MAX)
                    formatting_.erase(formatting_.begin() + std::ptrdiff_t(listed));
                const size_t stacked = stackIndexOf(e);
                if (stacked != SIZE_MAX) {
                    // Taken out of the middle, so what the old link holds stays open. The flag and
                    // openCount_ must change with it, since onStack and anyOtherEndTag rely on
                    // them.
                    open_.erase(open_.begin() + std::ptrdiff_t(stacked));
                    node(e).flags &= uint16_t(~kOnStack);
                    --openCount_[size_t(HtmlTag::A)];
                }
                break;
            }
        }
        reconstructFormatting();
        pushFormatting(insertElement(t));
        return;
    }
    case HtmlTag::B: case HtmlTag::Big: case HtmlTag::Code: case HtmlTag::Em: case HtmlTag::Font: case HtmlTag::I:
    case HtmlTag::S: case HtmlTag::Small: case HtmlTag::Strike: case HtmlTag::Strong: case HtmlTag::Tt:
    case HtmlTag::U:
        // Reopening comes first, so that the new element goes inside the reopened ones and follows
        // them in the list.
        reconstructFormatting();
        pushFormatting(insertElement(t));
        return;
    case HtmlTag::Nobr:
        // Reconstruction comes before the scope test because it may itself reopen a nobr. It runs
        // again after the agency, which can close other formatting elements along with the old
        // nobr.
        reconstructFormatting();
        if (inScope(HtmlTag::Nobr)) {
            error(HtmlError::NestedElement, t);
            HtmlToken end = madeTag(HtmlTokenKind::EndTag, HtmlTag::Nobr, t.begin, t.end);
            adoptionAgency(end);
            reconstructFormatting();
        }
        pushFormatting(insertElement(t));
        return;
    case HtmlTag::Applet:
    case HtmlTag::Marquee:
    case HtmlTag::Object:
        reconstructFormatting();
        insertElement(t);
        // The marker shuts off the formatting elements listed before it, so they are not reopened
        // inside this element. It is pushed after the reconstruction, which still has to see them.
        formatting_.push_back(kMarker);
        framesetOk_ = false;
        return;
    case HtmlTag::Table:
        // In quirks mode the paragraph stays open and the table becomes part of it.
        if (!out_.quirks && inScope(HtmlTag::P, Scope::Button))
            closeParagraph();
        insertElement(t);
        framesetOk_ = false;
        mode_ = Mode::InTable;
        return;
    case HtmlTag::Input:
        if (fragment() && is(context_, HtmlTag::Select)) {
            error(HtmlError::InputInSelect, t);
            return;
        }
        // An input can't live inside a select: the select is closed and the input follows it. When
        // the select is the fragment's context there is nothing to pop, so the tag is dropped
        // above.
        if (inScope(HtmlTag::Select)) {
            error(HtmlError::InputInSelect, t);
            popUntil(HtmlTag::Select);
        }
        [[fallthrough]];
    case HtmlTag::Area: case HtmlTag::Br: case HtmlTag::Embed: case HtmlTag::Img: case HtmlTag::Keygen:
    case HtmlTag::Wbr: {
        reconstructFormatting();
        bool hidden = false;
        for (const HtmlAttribute &a : t.attributes)
            if (a.name == u"type" && asciiLower(a.value) == u"hidden")
                hidden = true;
        // A void element is popped as soon as it is inserted, so later content can't become its
        // child.
        insertElement(t);
        pop();
        acknowledgeSelfClosing(t);
        // A hidden input shows nothing and so does not stand in the way of a later <frameset>. A
        // type of "hidden" on any other tag of this group makes no difference.
        if (tag != HtmlTag::Input || !hidden)
            framesetOk_ = false;
        return;
    }
    case HtmlTag::Param:
    case HtmlTag::Source:
    case HtmlTag::Track:
        insertElement(t);
        pop();
        acknowledgeSelfClosing(t);
        return;
    case HtmlTag::Hr:
        if (inScope(HtmlTag::P, Scope::Button))
            closeParagraph();
        // Ends an open option and optgroup so that the rule becomes a child of the select. If one
        // is still in scope afterwards, some other element inside it is holding it open, which is
        // reported.
        if (inScope(HtmlTag::Select)) {
            generateImpliedEndTags();
            if (inScope(HtmlTag::Option) || inScope(HtmlTag::Optgroup))
                error(HtmlError::OptionNotClosed, t);
        }
        insertElement(t);
        pop();
        acknowledgeSelfClosing(t);
        framesetOk_ = false;
        return;
    case HtmlTag::Image:
        error(HtmlError::ImageStartTag, t);
        // Both the tag and the name are rewritten, and the second pass then takes the img branch.
        // Attributes are kept because it is the same token.
        t.tag = HtmlTag::Img;
        t.name = u"img";
        inBodyStartTag(t);
        return;
    case HtmlTag::Textarea:
        insertElement(t);
        ignoreNextLineFeed_ = true;
        tokenizer_.setState(HtmlTokenizer::State::Rcdata);
        // The mode to return to must be saved before mode_ is overwritten two lines down.
        originalMode_ = mode_;
        framesetOk_ = false;
        mode_ = Mode::Text;
        return;
    case HtmlTag::Xmp:
        if (inScope(HtmlTag::P, Scope::Button))
            closeParagraph();
        reconstructFormatting();
        framesetOk_ = false;
        parseText(t, HtmlTokenizer::State::Rawtext);
        return;
    case HtmlTag::Iframe:
        framesetOk_ = false;
        parseText(t, HtmlTokenizer::State::Rawtext);
        return;
    case HtmlTag::Noembed:
        parseText(t, HtmlTokenizer::State::Rawtext);
        return;
    case HtmlTag::Noscript:
        // With scripting the content is read as raw text. Without it the break leads to the end of
        // the function, where noscript is inserted like an ordinary element.
        if (options_.scripting) {
            parseText(t, HtmlTokenizer::State::Rawtext);
            return;
        }
        break;
    case HtmlTag::Select:
        if (fragment() && is(context_, HtmlTag::Select)) {
            error(HtmlError::SelectInSelect, t);
            return;
        }
        // A <select> inside a select acts as its end tag and inserts nothing: in
        // <select><option>a<select>b the "b" lands after the select.
        if (inScope(HtmlTag::Select)) {
            error(HtmlError::SelectInSelect, t);
            popUntil(HtmlTag::Select);
            return;
        }
        reconstructFormatting();
        insertElement(t);
        framesetOk_ = false;
        return;
    case HtmlTag::Optgroup:
    case HtmlTag::Option:
        if (inScope(HtmlTag::Select)) {
            // An option leaves an open optgroup alone and goes inside it, while an optgroup ends
            // both. An option still in scope after this is held open by some other element, as in
            // <option><div><option>, and the new one nests there.
            generateImpliedEndTags(tag == HtmlTag::Option ? HtmlTag::Optgroup : HtmlTag::Other);
            if (inScope(HtmlTag::Option) || (tag == HtmlTag::Optgroup && inScope(HtmlTag::Optgroup)))
                error(HtmlError::OptionNotClosed, t);
        } else if (currentIs(HtmlTag::Option)) {
            pop();
        }
        reconstructFormatting();
        insertElement(t);
        return;
    case HtmlTag::Rb:
    case HtmlTag::Rtc:
        if (inScope(HtmlTag::Ruby)) {
            generateImpliedEndTags();
            if (!currentIs(HtmlTag::Ruby))
                error(HtmlError::RubyChildMisplaced, t, nameOf(current()));
        }
        insertElement(t);
        return;
    case HtmlTag::Rp:
    case HtmlTag::Rt:
        if (inScope(HtmlTag::Ruby)) {
            // An open rtc is kept because rt and rp may be its children, whereas rb and rtc above
            // end it.
            generateImpliedEndTags(HtmlTag::Rtc);
            if (!currentIs(HtmlTag::Rtc) && !currentIs(HtmlTag::Ruby))
                error(HtmlError::RubyChildMisplaced, t, nameOf(current()));
        }
        insertElement(t);
        return;
    case HtmlTag::Math:
    case HtmlTag::Svg: {
        reconstructFormatting();
        insertForeign(t, tag == HtmlTag::Math ? HtmlNamespace::MathMl : HtmlNamespace::Svg);
        return;
    }
    case HtmlTag::Caption: case HtmlTag::Col: case HtmlTag::Colgroup: case HtmlTag::Frame: case HtmlTag::Head:
    case HtmlTag::Tbody: case HtmlTag::Td: case HtmlTag::Tfoot: case HtmlTag::Th: case HtmlTag::Thead:
    case HtmlTag::Tr:
        // Table parts and the other tags here mean nothing in this mode. The tag alone is dropped
        // and its content goes on in the current node: <div><td>x leaves "x" in the div.
        error(HtmlError::StrayStartTag, t);
        return;
    default: break;
    }
    reconstructFormatting();
    insertElement(t);
}

void HtmlTreeBuilder::inBodyEndTag(HtmlToken &t)
{
    // Elements that need no end tag of their own, which a </body> or
    // </html> may leave open.
    auto reportOpenAtBodyEnd = [&] {
        for (size_t i = 0; i < open_.size(); ++i)
            if (!mayStayOpen(open_[i])) {
                error(HtmlError::EndTagWithOpenElements, t, nameOf(current()));
                reportUnclosedAbove(0);
                return;
            }
    };
    // Closes the innermost open element of the token's tag, reporting what
    // it leaves open.
    auto closeInScope = [&](HtmlTag tag, Scope scope, HtmlTag except) {
        // Returns false when the tag was ignored, so that a caller can skip follow-up work. The
        // scope test also guarantees that lastOnStack below has something to find.
        if (!inScope(tag, scope)) {
            error(HtmlError::StrayEndTag, t);
            return false;
        }
        // A tag whose element has an implied end (p, li, dd, dt) must be passed as its own
        // exception, otherwise the element would be popped here before lastOnStack looks for it.
        generateImpliedEndTags(except);
        const size_t index = lastOnStack({tag});
        if (!currentIs(tag)) {
            error(HtmlError::EndTagWithOpenElements, t, nameOf(current()));
            reportUnclosedAbove(index);
        }
        node(open_[index]).flags |= kHtmlEndTag;
        popTo(index);
        return true;
    };
    const HtmlTag tag = t.tag;
    switch (tag) {
    case HtmlTag::Template: inHead(t); return;
    case HtmlTag::Body:
    case HtmlTag::Html:
        if (!inScope(HtmlTag::Body)) {
            error(HtmlError::StrayEndTag, t);
            return;
        }
        reportOpenAtBodyEnd();
        if (tag == HtmlTag::Body)
            node(open_[1]).flags |= kHtmlEndTag;
        // The body is not popped; the mode alone changes. </html> first does the work of </body>
        // and is then handed on to the mode just set.
        mode_ = Mode::AfterBody;
        if (tag == HtmlTag::Html)
            afterBody(t);
        return;
    case HtmlTag::Address: case HtmlTag::Article: case HtmlTag::Aside: case HtmlTag::Blockquote:
    case HtmlTag::Button: case HtmlTag::Center: case HtmlTag::Details: case HtmlTag::Dialog: case HtmlTag::Dir:
    case HtmlTag::Div: case HtmlTag::Dl: case HtmlTag::Fieldset: case HtmlTag::Figcaption: case HtmlTag::Figure:
    case HtmlTag::Footer: case HtmlTag::Header: case HtmlTag::Hgroup: case HtmlTag::Listing: case HtmlTag::Main:
    case HtmlTag::Menu: case HtmlTag::Nav: case HtmlTag::Ol: case HtmlTag::Pre: case HtmlTag::Search:
    case HtmlTag::Section: case HtmlTag::Select: case HtmlTag::Summary: case HtmlTag::Ul:
        closeInScope(tag, Scope::Default, HtmlTag::Other);
        return;
    case HtmlTag::Form: {
        if (openCount_[size_t(HtmlTag::Template)] == 0) {
            const uint32_t n = form_;
            // Cleared before the scope test, so that even a stray </form> lets the next <form>
            // through.
            form_ = kNone;
            if (n == kNone || !nodeInScope(n)) {
                error(HtmlError::StrayEndTag, t);
                return;
            }
            generateImpliedEndTags();
            const size_t index = stackIndexOf(n);
            if (current() != n) {
                error(HtmlError::EndTagWithOpenElements, t, nameOf(current()));
                reportUnclosedAbove(index);
            }
            // Only the form leaves the stack; what it holds stays open.
            open_.erase(open_.begin() + std::ptrdiff_t(index));
            HtmlNode &x = node(n);
            // The form is erased without pop, so its flags, the place where it was closed and the
            // count are set by hand. After <form><div></form>x the "x" still goes into the open
            // div.
            x.flags = uint16_t((x.flags & ~kOnStack) | kHtmlEndTag);
            x.closeBegin = t.begin;
            x.closeEnd = t.end;
            --openCount_[size_t(HtmlTag::Form)];
            return;
        }
        // Inside a template form_ is not kept, so the form is found by its tag, as a div would be.
        closeInScope(HtmlTag::Form, Scope::Default, HtmlTag::Other);
        return;
    }
    case HtmlTag::P:
        if (!inScope(HtmlTag::P, Scope::Button)) {
            error(HtmlError::EndTagWithoutParagraph, t);
            // A </p> with no paragraph leaves an empty one. Its start tag has zero width at
            // t.begin, and closeInScope then closes it like a written one.
            HtmlToken p = madeTag(HtmlTokenKind::StartTag, HtmlTag::P, t.begin, t.begin);
            node(insertElement(p)).flags |= kHtmlImplied;
        }
        closeInScope(HtmlTag::P, Scope::Button, HtmlTag::P);
        return;
    case HtmlTag::Li: closeInScope(HtmlTag::Li, Scope::ListItem, HtmlTag::Li); return;
    case HtmlTag::Dd:
    case HtmlTag::Dt: closeInScope(tag, Scope::Default, tag); return;
    case HtmlTag::H1: case HtmlTag::H2: case HtmlTag::H3: case HtmlTag::H4: case HtmlTag::H5: case HtmlTag::H6: {
        // Any heading end tag closes any open heading: <h1>a</h3> ends the h1. Just an exact match
        // with the current node sets kHtmlEndTag.
        if (!headingInScope()) {
            error(HtmlError::StrayEndTag, t);
            return;
        }
        generateImpliedEndTags();
        if (!currentIs(tag)) {
            const HtmlNode &x = tree().node(current());
            if (x.ns == HtmlNamespace::Html && isHeadingTag(x.tag)) {
                error(HtmlError::HeadingEndTagMismatch, t, nameOf(current()));
            } else {
                error(HtmlError::EndTagWithOpenElements, t, nameOf(current()));
                reportUnclosedAbove(lastOnStack({HtmlTag::H1, HtmlTag::H2, HtmlTag::H3, HtmlTag::H4, HtmlTag::H5,
                                                 HtmlTag::H6}));
            }
        } else {
            node(current()).flags |= kHtmlEndTag;
        }
        popUntilHeading();
        return;
    }
    case HtmlTag::A: case HtmlTag::B: case HtmlTag::Big: case HtmlTag::Code: case HtmlTag::Em: case HtmlTag::Font:
    case HtmlTag::I: case HtmlTag::Nobr: case HtmlTag::S: case HtmlTag::Small: case HtmlTag::Strike:
    case HtmlTag::Strong: case HtmlTag::Tt: case HtmlTag::U:
        adoptionAgency(t);
        return;
    case HtmlTag::Applet:
    case HtmlTag::Marquee:
    case HtmlTag::Object:
        // A stray end tag must not clear the list, or it would remove the marker of an element
        // further out that is still open.
        if (closeInScope(tag, Scope::Default, HtmlTag::Other))
            clearFormattingToMarker();
        return;
    case HtmlTag::Br: {
        error(HtmlError::BrEndTag, t);
        // </br> is read as <br>. The made token carries none of the attributes the end tag may
        // have had.
        HtmlToken br = madeTag(HtmlTokenKind::StartTag, HtmlTag::Br, t.begin, t.end);
        inBodyStartTag(br);
        return;
    }
    default: break;
    }
    anyOtherEndTag(t);
}

void HtmlTreeBuilder::anyOtherEndTag(HtmlToken &t)
{
    // Elements are matched by name index, because unknown ones share HtmlTag::Other and their tag
    // could not tell them apart. An index beyond openCount_ is a name that no open element has.
    const uint32_t name = tree().nameIndex(t.name);
    if (name >= openCount_.size() || openCount_[name] == 0) {
        // None open: the search below would end at a special element.
        error(HtmlError::StrayEndTag, t);
        return;
    }
    for (size_t i = open_.size(); i-- > 0;) {
        const uint32_t n = open_[i];
        const HtmlNode &x = tree().node(n);
        if (x.ns == HtmlNamespace::Html && x.name == name) {
            generateImpliedEndTags(x.tag == HtmlTag::Other ? HtmlTag::Count : x.tag);
            if (current() != n) {
                error(HtmlError::EndTagWithOpenElements, t, nameOf(current()));
                reportUnclosedAbove(i);
            } else {
                node(n).flags |= kHtmlEndTag;
            }
            popTo(i);
            return;
        }
        // A special element shields what lies outside it: in <span><div></span> the search stops
        // at the div, the end tag is ignored and the span stays open.
        if (isSpecial(n)) {
            error(HtmlError::StrayEndTag, t, nameOf(n));
            return;
        }
    }
}

// Ends a formatting element that may overlap blocks, by splitting it. In <b>1<p>2</b>3 the p moves
// out of the b and a copy of the b takes over its content, giving <b>1</b><p><b>2</b>3</p>. The
// second round finds that copy as the current node and pops it.
void HtmlTreeBuilder::adoptionAgency(HtmlToken &t)
{
    const HtmlTag subject = t.tag;
    // An element that is not in the list can't be reopened later, so a plain pop does.
    if (currentIs(subject) && formattingIndexOf(current()) == SIZE_MAX) {
        node(current()).flags |= kHtmlEndTag;
        pop();
        return;
    }
    // Takes an element off the stack wherever it is.
    auto removeFromStack = [&](size_t index) {
        const uint32_t n = open_[index];
        open_.erase(open_.begin() + std::ptrdiff_t(index));
        HtmlNode &x = node(n);
        x.flags &= uint16_t(~kOnStack);
        x.closeBegin = t.begin;
        x.closeEnd = t.end;
        if (x.ns == HtmlNamespace::Html)
            --openCount_[x.name];
    };
    auto insertIntoStack = [&](size_t index, uint32_t n) {
        open_.insert(open_.begin() + std::ptrdiff_t(index), n);
        HtmlNode &x = node(n);
        x.flags |= kOnStack;
        if (x.ns == HtmlNamespace::Html)
            ++openCount_[x.name];
    };
    // The limit bounds the work on deeply misnested input, since each full round moves the
    // formatting past one block and leaves a fresh copy for the next to find.
    for (int outer = 0; outer < 8; ++outer) {
        size_t listIndex = SIZE_MAX;
        for (size_t i = formatting_.size(); i-- > 0;) {
            if (formatting_[i] == kMarker)
                break;
            if (is(formatting_[i], subject)) {
                listIndex = i;
                break;
            }
        }
        if (listIndex == SIZE_MAX) {
            anyOtherEndTag(t);
            return;
        }
        const uint32_t formattingElement = formatting_[listIndex];
        const size_t stackIndex = stackIndexOf(formattingElement);
        // Listed but no longer open. Taking it off the list keeps it from being reopened for later
        // text.
        if (stackIndex == SIZE_MAX) {
            error(HtmlError::MisnestedEndTag, t);
            formatting_.erase(formatting_.begin() + std::ptrdiff_t(listIndex));
            return;
        }
        if (!nodeInScope(formattingElement)) {
            error(HtmlError::StrayEndTag, t);
            return;
        }
        if (formattingElement != current() && outer == 0)
            error(HtmlError::MisnestedEndTag, t, nameOf(current()));
        size_t furthestIndex = SIZE_MAX;
        // Despite its name, this is the first special element above the formatting element, that
        // is, the outermost one inside it.
        for (size_t i = stackIndex + 1; i < open_.size(); ++i)
            if (isSpecial(open_[i])) {
                furthestIndex = i;
                break;
            }
        // With no block inside, popping is enough. For <b><i>x</b> both leave the stack but just
        // the b leaves the list, so the i is reopened for the text that follows.
        if (furthestIndex == SIZE_MAX) {
            if (formattingElement == current())
                node(formattingElement).flags |= kHtmlEndTag;
            popTo(stackIndex);
            formatting_.erase(formatting_.begin() + std::ptrdiff_t(listIndex));
            return;
        }
        const uint32_t furthestBlock = open_[furthestIndex];
        // stackIndex is at least 1, because the root sits at the bottom of the stack and is not a
        // formatting element.
        const uint32_t commonAncestor = open_[stackIndex - 1];
        // The position in the list where the final copy goes. Every erasure in front of it must
        // move it back by one.
        size_t bookmark = listIndex;
        uint32_t lastNode = furthestBlock;
        size_t index = furthestIndex; // of node on the stack
        // Walks down the stack from the block to the formatting element. Listed elements between
        // them are replaced by copies that wrap lastNode; the others leave the stack.
        for (int inner = 1;; ++inner) {
            --index;
            uint32_t n = open_[index];
            if (n == formattingElement)
                break;
            size_t listed = formattingIndexOf(n);
            // From the fourth element on, listed ones are dropped from the list too, so one end
            // tag makes at most three copies here per round.
            if (inner > 3 && listed != SIZE_MAX) {
                formatting_.erase(formatting_.begin() + std::ptrdiff_t(listed));
                if (listed < bookmark)
                    --bookmark;
                listed = SIZE_MAX;
            }
            if (listed == SIZE_MAX) {
                // The erasure shifts just the elements above index, so the decrement at the top of
                // the loop still reaches the next one down.
                removeFromStack(index);
                continue;
            }
            const uint32_t copy = copyElement(n, t.begin);
            // The copy takes the original's slot in both the list and the stack. The original
            // keeps the content before the block, the copy gets the block.
            formatting_[listed] = copy;
            node(n).flags &= uint16_t(~kOnStack);
            if (tree().node(n).ns == HtmlNamespace::Html)
                --openCount_[tree().node(n).name];
            node(n).closeBegin = t.begin;
            node(n).closeEnd = t.end;
            open_[index] = copy;
            node(copy).flags |= kOnStack;
            ++openCount_[tree().node(copy).name];
            n = copy;
            // The final copy belongs right after this one. In <b><i>x<p>y</b> the list is b, i:
            // the bookmark goes from 0 to 2, then to 1 once the b is erased, and the list ends as
            // the new i, the new b.
            if (lastNode == furthestBlock)
                bookmark = listed + 1;
            tree().detach(lastNode);
            tree().append(n, lastNode);
            lastNode = n;
        }
        tree().detach(lastNode);
        // The common ancestor is only the target. The place may differ from its end, so both
        // parent and before have to be honoured.
        const Place place = appropriatePlace(commonAncestor);
        tree().insertBefore(place.parent, lastNode, place.before);
        const uint32_t fresh = copyElement(formattingElement, t.begin);
        // The children move before the copy is appended. In the other order the copy would be
        // among the children moved into itself.
        tree().moveChildren(furthestBlock, fresh);
        tree().append(furthestBlock, fresh);
        // listIndex may be out of date, because the inner loop can have erased entries in front of
        // it.
        const size_t oldListIndex = formattingIndexOf(formattingElement);
        formatting_.erase(formatting_.begin() + std::ptrdiff_t(oldListIndex));
        if (oldListIndex < bookmark)
            --bookmark;
        formatting_.insert(formatting_.begin() + std::ptrdiff_t(std::min(bookmark, formatting_.size())), fresh);
        // The old element goes first, as its removal shifts the block's index. The copy then sits
        // directly above the block, matching its place in the tree as the block's child.
        removeFromStack(stackIndexOf(formattingElement));
        insertIntoStack(stackIndexOf(furthestBlock) + 1, fresh);
    }
}

} // namespace zntengine
