#include "Lookups.h"

#include "Text.h"

#include <algorithm>
#include <array>

namespace zntengine {
namespace {

struct ElementInfo {
    std::string_view name;
    bool endTag; // false: a void element, never closed
    std::string_view description;
};

// HTML elements, sorted by name.
constexpr ElementInfo kElements[] = {
    {"a", true, "Anchor: a hyperlink or the target of one."},
    {"abbr", true, "Abbreviation."},
    {"acronym", true, "Acronym (obsolete; use abbr)."},
    {"address", true, "Contact information for the page or article."},
    {"applet", true, "Java applet (obsolete; use object)."},
    {"area", false, "Area of an image map."},
    {"article", true, "Self-contained composition."},
    {"aside", true, "Content aside from the main content."},
    {"audio", true, "Sound or audio stream."},
    {"b", true, "Text in bold, without extra importance."},
    {"base", false, "Base URL and default target of the document."},
    {"basefont", false, "Base font (obsolete)."},
    {"bdi", true, "Text isolated from the surrounding text direction."},
    {"bdo", true, "Overrides the text direction."},
    {"big", true, "Larger text (obsolete)."},
    {"blockquote", true, "Quotation set off as a block."},
    {"body", true, "Document body."},
    {"br", false, "Forced line break."},
    {"button", true, "Push button."},
    {"canvas", true, "Scriptable bitmap drawing area."},
    {"caption", true, "Table caption."},
    {"center", true, "Centred block (obsolete; use CSS)."},
    {"cite", true, "Title of a cited work."},
    {"code", true, "Fragment of computer code."},
    {"col", false, "Table column."},
    {"colgroup", true, "Group of table columns."},
    {"data", true, "Content with a machine-readable value."},
    {"datalist", true, "Predefined options for an input."},
    {"dd", true, "Description in a description list."},
    {"del", true, "Deleted text."},
    {"details", true, "Disclosure widget."},
    {"dfn", true, "Defining instance of a term."},
    {"dialog", true, "Dialog box or window."},
    {"dir", true, "Directory list (obsolete; use ul)."},
    {"div", true, "Generic block container."},
    {"dl", true, "Description list."},
    {"dt", true, "Term in a description list."},
    {"em", true, "Emphasised text."},
    {"embed", false, "Embedded external content."},
    {"fieldset", true, "Group of form controls."},
    {"figcaption", true, "Caption of a figure."},
    {"figure", true, "Self-contained figure."},
    {"font", true, "Font change (obsolete; use CSS)."},
    {"footer", true, "Footer of a section or page."},
    {"form", true, "Form for user input."},
    {"frame", false, "Frame of a frameset (obsolete)."},
    {"frameset", true, "Set of frames (obsolete)."},
    {"h1", true, "Heading, level 1."},
    {"h2", true, "Heading, level 2."},
    {"h3", true, "Heading, level 3."},
    {"h4", true, "Heading, level 4."},
    {"h5", true, "Heading, level 5."},
    {"h6", true, "Heading, level 6."},
    {"head", true, "Document head: title, metadata, scripts and style sheets."},
    {"header", true, "Introductory content of a section or page."},
    {"hgroup", true, "Heading group."},
    {"hr", false, "Thematic break (horizontal rule)."},
    {"html", true, "Root element of the document."},
    {"i", true, "Text in an alternate voice, usually italic."},
    {"iframe", true, "Inline frame: a nested browsing context."},
    {"img", false, "Image."},
    {"input", false, "Form input control."},
    {"ins", true, "Inserted text."},
    {"isindex", false, "Single-line prompt (obsolete)."},
    {"kbd", true, "Keyboard input."},
    {"label", true, "Caption of a form control."},
    {"legend", true, "Caption of a fieldset."},
    {"li", true, "List item."},
    {"link", false, "Link to an external resource such as a style sheet."},
    {"main", true, "Main content of the document."},
    {"map", true, "Image map."},
    {"mark", true, "Highlighted text."},
    {"menu", true, "List of commands."},
    {"meta", false, "Document metadata."},
    {"meter", true, "Scalar measurement within a known range."},
    {"nav", true, "Navigation links."},
    {"noframes", true, "Content for browsers without frames (obsolete)."},
    {"noscript", true, "Content for browsers without scripting."},
    {"object", true, "Embedded object."},
    {"ol", true, "Ordered list."},
    {"optgroup", true, "Group of options in a select list."},
    {"option", true, "Option in a select list."},
    {"output", true, "Result of a calculation."},
    {"p", true, "Paragraph."},
    {"param", false, "Parameter of an object."},
    {"picture", true, "Container of image sources."},
    {"pre", true, "Preformatted text."},
    {"progress", true, "Progress of a task."},
    {"q", true, "Inline quotation."},
    {"rp", true, "Fallback parenthesis of a ruby annotation."},
    {"rt", true, "Ruby text."},
    {"ruby", true, "Ruby annotation."},
    {"s", true, "Text that is no longer accurate."},
    {"samp", true, "Sample output of a program."},
    {"script", true, "Script."},
    {"search", true, "Search or filtering controls."},
    {"section", true, "Generic section of a document."},
    {"select", true, "Selection list."},
    {"slot", true, "Placeholder in a web component."},
    {"small", true, "Side comment, small print."},
    {"source", false, "Media source of a picture, audio or video element."},
    {"span", true, "Generic inline container."},
    {"strike", true, "Struck-through text (obsolete; use s or del)."},
    {"strong", true, "Text of strong importance."},
    {"style", true, "Style sheet."},
    {"sub", true, "Subscript."},
    {"summary", true, "Summary of a details element."},
    {"sup", true, "Superscript."},
    {"table", true, "Table."},
    {"tbody", true, "Body rows of a table."},
    {"td", true, "Table data cell."},
    {"template", true, "Template content for scripts."},
    {"textarea", true, "Multi-line text input."},
    {"tfoot", true, "Footer rows of a table."},
    {"th", true, "Table header cell."},
    {"thead", true, "Header rows of a table."},
    {"time", true, "Date or time."},
    {"title", true, "Document title."},
    {"tr", true, "Table row."},
    {"track", false, "Timed text track of a media element."},
    {"tt", true, "Teletype text (obsolete)."},
    {"u", true, "Unarticulated annotation, usually underlined."},
    {"ul", true, "Unordered list."},
    {"var", true, "Variable."},
    {"video", true, "Video."},
    {"wbr", false, "Line-break opportunity."},
};

struct NamedText {
    std::string_view name;
    std::string_view description;
};

// CSS properties, sorted by name.
constexpr NamedText kCssProperties[] = {
    {"accent-color", "Accent colour of form controls."},
    {"align-content", "Alignment of flex or grid lines."},
    {"align-items", "Cross-axis alignment of items."},
    {"align-self", "Cross-axis alignment of one item."},
    {"all", "Resets all properties."},
    {"animation", "Shorthand for the animation properties."},
    {"animation-delay", "Delay before an animation starts."},
    {"animation-direction", "Direction of an animation."},
    {"animation-duration", "Length of one animation cycle."},
    {"animation-fill-mode", "Styles before and after an animation."},
    {"animation-iteration-count", "Number of animation cycles."},
    {"animation-name", "Keyframes of an animation."},
    {"animation-play-state", "Running or paused animation."},
    {"animation-timing-function", "Pace of an animation."},
    {"appearance", "Native appearance of a control."},
    {"aspect-ratio", "Preferred aspect ratio of the box."},
    {"backdrop-filter", "Effects behind the element."},
    {"backface-visibility", "Visibility of the back of a transformed element."},
    {"background", "Shorthand for the background properties."},
    {"background-attachment", "Whether the background scrolls."},
    {"background-blend-mode", "Blending of background layers."},
    {"background-clip", "Painting area of the background."},
    {"background-color", "Background colour."},
    {"background-image", "Background image(s)."},
    {"background-origin", "Positioning area of the background."},
    {"background-position", "Position of the background image."},
    {"background-repeat", "Tiling of the background image."},
    {"background-size", "Size of the background image."},
    {"block-size", "Size in the block direction."},
    {"border", "Shorthand for width, style and colour of all borders."},
    {"border-bottom", "Bottom border."},
    {"border-bottom-color", "Colour of the bottom border."},
    {"border-bottom-left-radius", "Rounding of the bottom-left corner."},
    {"border-bottom-right-radius", "Rounding of the bottom-right corner."},
    {"border-bottom-style", "Style of the bottom border."},
    {"border-bottom-width", "Width of the bottom border."},
    {"border-collapse", "Collapsed or separate table borders."},
    {"border-color", "Colour of the borders."},
    {"border-image", "Image used for the borders."},
    {"border-left", "Left border."},
    {"border-left-color", "Colour of the left border."},
    {"border-left-style", "Style of the left border."},
    {"border-left-width", "Width of the left border."},
    {"border-radius", "Rounding of the corners."},
    {"border-right", "Right border."},
    {"border-right-color", "Colour of the right border."},
    {"border-right-style", "Style of the right border."},
    {"border-right-width", "Width of the right border."},
    {"border-spacing", "Spacing between table cell borders."},
    {"border-style", "Style of the borders."},
    {"border-top", "Top border."},
    {"border-top-color", "Colour of the top border."},
    {"border-top-left-radius", "Rounding of the top-left corner."},
    {"border-top-right-radius", "Rounding of the top-right corner."},
    {"border-top-style", "Style of the top border."},
    {"border-top-width", "Width of the top border."},
    {"border-width", "Width of the borders."},
    {"bottom", "Offset from the bottom of the containing block."},
    {"box-shadow", "Shadows of the box."},
    {"box-sizing", "Which box width and height apply to."},
    {"break-after", "Page or column break after the element."},
    {"break-before", "Page or column break before the element."},
    {"break-inside", "Page or column break inside the element."},
    {"caption-side", "Position of a table caption."},
    {"caret-color", "Colour of the text caret."},
    {"clear", "Sides on which floats are not allowed."},
    {"clip", "Clipping rectangle (deprecated)."},
    {"clip-path", "Clipping region."},
    {"color", "Text colour."},
    {"column-count", "Number of columns."},
    {"column-gap", "Gap between columns."},
    {"column-rule", "Rule between columns."},
    {"column-span", "Spanning of columns."},
    {"column-width", "Ideal column width."},
    {"columns", "Shorthand for column width and count."},
    {"contain", "Containment of the element."},
    {"content", "Generated content."},
    {"counter-increment", "Increments counters."},
    {"counter-reset", "Resets counters."},
    {"cursor", "Mouse cursor."},
    {"direction", "Text direction."},
    {"display", "Display type of the box."},
    {"empty-cells", "Borders of empty table cells."},
    {"filter", "Graphical effects."},
    {"flex", "Shorthand for flex grow, shrink and basis."},
    {"flex-basis", "Initial main size of a flex item."},
    {"flex-direction", "Direction of flex items."},
    {"flex-flow", "Shorthand for flex direction and wrap."},
    {"flex-grow", "Growth factor of a flex item."},
    {"flex-shrink", "Shrink factor of a flex item."},
    {"flex-wrap", "Wrapping of flex items."},
    {"float", "Floats the box to the left or right."},
    {"font", "Shorthand for the font properties."},
    {"font-family", "Font family list."},
    {"font-feature-settings", "OpenType feature settings."},
    {"font-kerning", "Use of kerning."},
    {"font-size", "Font size."},
    {"font-stretch", "Font width."},
    {"font-style", "Italic or oblique font."},
    {"font-variant", "Font variant, such as small capitals."},
    {"font-weight", "Font weight."},
    {"gap", "Gaps between rows and columns."},
    {"grid", "Shorthand for the grid properties."},
    {"grid-area", "Grid area of an item."},
    {"grid-auto-columns", "Size of implicit grid columns."},
    {"grid-auto-flow", "Placement of auto-placed items."},
    {"grid-auto-rows", "Size of implicit grid rows."},
    {"grid-column", "Column placement of a grid item."},
    {"grid-column-end", "End column of a grid item."},
    {"grid-column-gap", "Gap between grid columns (old name)."},
    {"grid-column-start", "Start column of a grid item."},
    {"grid-gap", "Gaps of the grid (old name)."},
    {"grid-row", "Row placement of a grid item."},
    {"grid-row-end", "End row of a grid item."},
    {"grid-row-gap", "Gap between grid rows (old name)."},
    {"grid-row-start", "Start row of a grid item."},
    {"grid-template", "Shorthand for the grid template."},
    {"grid-template-areas", "Named grid areas."},
    {"grid-template-columns", "Grid columns."},
    {"grid-template-rows", "Grid rows."},
    {"height", "Height of the box."},
    {"hyphens", "Hyphenation."},
    {"image-rendering", "Scaling algorithm of images."},
    {"inline-size", "Size in the inline direction."},
    {"inset", "Shorthand for top, right, bottom and left."},
    {"isolation", "New stacking context."},
    {"justify-content", "Main-axis alignment of items."},
    {"justify-items", "Inline-axis alignment of items."},
    {"justify-self", "Inline-axis alignment of one item."},
    {"left", "Offset from the left of the containing block."},
    {"letter-spacing", "Spacing between letters."},
    {"line-height", "Height of a line box."},
    {"list-style", "Shorthand for the list-style properties."},
    {"list-style-image", "Image of list markers."},
    {"list-style-position", "Position of list markers."},
    {"list-style-type", "Type of list markers."},
    {"margin", "Shorthand for the four margins."},
    {"margin-block", "Block-direction margins."},
    {"margin-block-end", "Block-end margin."},
    {"margin-block-start", "Block-start margin."},
    {"margin-bottom", "Bottom margin."},
    {"margin-inline", "Inline-direction margins."},
    {"margin-inline-end", "Inline-end margin."},
    {"margin-inline-start", "Inline-start margin."},
    {"margin-left", "Left margin."},
    {"margin-right", "Right margin."},
    {"margin-top", "Top margin."},
    {"mask", "Masking of the element."},
    {"max-block-size", "Maximum block size."},
    {"max-height", "Maximum height."},
    {"max-inline-size", "Maximum inline size."},
    {"max-width", "Maximum width."},
    {"min-block-size", "Minimum block size."},
    {"min-height", "Minimum height."},
    {"min-inline-size", "Minimum inline size."},
    {"min-width", "Minimum width."},
    {"mix-blend-mode", "Blending with the backdrop."},
    {"object-fit", "Fitting of replaced content."},
    {"object-position", "Position of replaced content."},
    {"opacity", "Opacity."},
    {"order", "Order of a flex or grid item."},
    {"orphans", "Minimum lines at the bottom of a page."},
    {"outline", "Shorthand for the outline properties."},
    {"outline-color", "Outline colour."},
    {"outline-offset", "Space between outline and border."},
    {"outline-style", "Outline style."},
    {"outline-width", "Outline width."},
    {"overflow", "Handling of overflowing content."},
    {"overflow-wrap", "Breaking of long words."},
    {"overflow-x", "Horizontal overflow."},
    {"overflow-y", "Vertical overflow."},
    {"padding", "Shorthand for the four paddings."},
    {"padding-block", "Block-direction padding."},
    {"padding-bottom", "Bottom padding."},
    {"padding-inline", "Inline-direction padding."},
    {"padding-left", "Left padding."},
    {"padding-right", "Right padding."},
    {"padding-top", "Top padding."},
    {"page-break-after", "Page break after (old name)."},
    {"page-break-before", "Page break before (old name)."},
    {"page-break-inside", "Page break inside (old name)."},
    {"perspective", "Perspective of 3D transforms."},
    {"perspective-origin", "Origin of the perspective."},
    {"place-content", "Shorthand for align-content and justify-content."},
    {"place-items", "Shorthand for align-items and justify-items."},
    {"place-self", "Shorthand for align-self and justify-self."},
    {"pointer-events", "Whether the element receives pointer events."},
    {"position", "Positioning scheme."},
    {"quotes", "Quotation marks."},
    {"resize", "Whether the user can resize the element."},
    {"right", "Offset from the right of the containing block."},
    {"rotate", "Rotation."},
    {"row-gap", "Gap between rows."},
    {"scale", "Scaling."},
    {"scroll-behavior", "Smooth or instant scrolling."},
    {"scroll-margin", "Scroll snap margin."},
    {"scroll-padding", "Scroll snap padding."},
    {"scroll-snap-align", "Snap position of a box."},
    {"scroll-snap-type", "Scroll snapping."},
    {"tab-size", "Width of a tab character."},
    {"table-layout", "Table layout algorithm."},
    {"text-align", "Horizontal alignment of text."},
    {"text-decoration", "Shorthand for text decoration."},
    {"text-decoration-color", "Colour of text decoration."},
    {"text-decoration-line", "Kind of text decoration."},
    {"text-decoration-style", "Style of text decoration."},
    {"text-indent", "Indentation of the first line."},
    {"text-overflow", "Marking of clipped text."},
    {"text-shadow", "Shadows of text."},
    {"text-transform", "Capitalisation of text."},
    {"text-underline-offset", "Offset of underlines."},
    {"top", "Offset from the top of the containing block."},
    {"touch-action", "Touch gestures handled by the browser."},
    {"transform", "2D or 3D transformation."},
    {"transform-origin", "Origin of transformations."},
    {"transform-style", "3D rendering of children."},
    {"transition", "Shorthand for the transition properties."},
    {"transition-delay", "Delay before a transition."},
    {"transition-duration", "Length of a transition."},
    {"transition-property", "Properties that transition."},
    {"transition-timing-function", "Pace of a transition."},
    {"translate", "Translation."},
    {"unicode-bidi", "Bidirectional embedding."},
    {"user-select", "Whether text can be selected."},
    {"vertical-align", "Vertical alignment."},
    {"visibility", "Visibility of the box."},
    {"white-space", "Handling of white space."},
    {"widows", "Minimum lines at the top of a page."},
    {"width", "Width of the box."},
    {"will-change", "Hint of expected changes."},
    {"word-break", "Line breaking within words."},
    {"word-spacing", "Spacing between words."},
    {"word-wrap", "Breaking of long words (old name)."},
    {"writing-mode", "Block flow direction."},
    {"z-index", "Stacking order."},
    {"zoom", "Magnification."},
};

// CSS and JavaScript functions, sorted by name.
constexpr NamedText kFunctions[] = {
    {"alert", "JavaScript: shows a message box."},
    {"attr", "CSS: value of an attribute."},
    {"calc", "CSS: calculated value."},
    {"clamp", "CSS: value clamped between a minimum and a maximum."},
    {"clearInterval", "JavaScript: cancels a repeating timer."},
    {"clearTimeout", "JavaScript: cancels a timer."},
    {"confirm", "JavaScript: asks a yes/no question."},
    {"counter", "CSS: value of a counter."},
    {"cubic-bezier", "CSS: timing function by a cubic Bézier curve."},
    {"decodeURIComponent", "JavaScript: decodes a URI component."},
    {"encodeURIComponent", "JavaScript: encodes a URI component."},
    {"fetch", "JavaScript: starts a network request."},
    {"hsl", "CSS: colour by hue, saturation and lightness."},
    {"hsla", "CSS: colour by hue, saturation, lightness and alpha."},
    {"isNaN", "JavaScript: tests for not-a-number."},
    {"linear-gradient", "CSS: linear gradient image."},
    {"max", "CSS: largest of the values."},
    {"min", "CSS: smallest of the values."},
    {"minmax", "CSS: size range of a grid track."},
    {"parseFloat", "JavaScript: reads a floating-point number."},
    {"parseInt", "JavaScript: reads an integer."},
    {"prompt", "JavaScript: asks for a text."},
    {"radial-gradient", "CSS: radial gradient image."},
    {"repeat", "CSS: repeated grid tracks."},
    {"rgb", "CSS: colour by red, green and blue."},
    {"rgba", "CSS: colour by red, green, blue and alpha."},
    {"rotate", "CSS: rotation transform."},
    {"scale", "CSS: scaling transform."},
    {"setInterval", "JavaScript: runs a function repeatedly."},
    {"setTimeout", "JavaScript: runs a function after a delay."},
    {"translate", "CSS: translation transform."},
    {"url", "CSS: reference to a resource."},
    {"var", "CSS: value of a custom property."},
};

template <typename T, size_t N>
const T *findName(const T (&table)[N], std::u16string_view name, bool ignoreCase)
{
    if (name.empty() || name.size() > 64)
        return nullptr;
    std::string key;
    for (char16_t c : name) {
        if (c > 0x7F)
            return nullptr;
        key.push_back(char(ignoreCase ? asciiLower(c) : c));
    }
    auto it = std::lower_bound(std::begin(table), std::end(table), key,
                               [](const T &entry, const std::string &k) { return entry.name < k; });
    return (it != std::end(table) && it->name == key) ? &*it : nullptr;
}

} // namespace

bool isKnownElement(std::u16string_view name) { return findName(kElements, name, true) != nullptr; }

bool elementTakesEndTag(std::u16string_view name)
{
    const ElementInfo *e = findName(kElements, name, true);
    return !e || e->endTag;
}

std::string_view elementDescription(std::u16string_view name)
{
    const ElementInfo *e = findName(kElements, name, true);
    return e ? e->description : std::string_view();
}

bool isKnownCssProperty(std::u16string_view name)
{
    if (name.size() > 2 && name[0] == u'-' && name[1] == u'-')
        return true; // custom property
    if (!name.empty() && name[0] == u'-') {
        // Vendor prefixes (-webkit-, -moz-, -ms-, -o-) name browser-specific properties.
        const size_t dash = name.find(u'-', 1);
        return dash != std::u16string_view::npos && dash > 1;
    }
    return findName(kCssProperties, name, true) != nullptr;
}

std::string_view cssPropertyDescription(std::u16string_view name)
{
    const NamedText *e = findName(kCssProperties, name, true);
    return e ? e->description : std::string_view();
}

bool isKnownFunction(std::u16string_view name) { return findName(kFunctions, name, false) != nullptr; }

std::string_view functionDescription(std::u16string_view name)
{
    const NamedText *e = findName(kFunctions, name, false);
    return e ? e->description : std::string_view();
}

bool isBinaryMediaType(std::u16string_view mediaType)
{
    std::u16string type = asciiLower(mediaType);
    while (!type.empty() && isSpace(type.back()))
        type.pop_back();
    size_t start = 0;
    while (start < type.size() && isSpace(type[start]))
        ++start;
    type.erase(0, start);
    if (type.empty())
        return false;
    if (type.ends_with(u"+xml") || type.ends_with(u"+json") || type.starts_with(u"text/"))
        return false;
    for (std::u16string_view prefix : {u"image/", u"audio/", u"video/", u"font/", u"model/"})
        if (type.starts_with(prefix))
            return true;
    static constexpr std::u16string_view kBinary[] = {
        u"application/octet-stream", u"application/pdf", u"application/zip", u"application/gzip",
        u"application/x-gzip", u"application/x-tar", u"application/x-7z-compressed",
        u"application/x-rar-compressed", u"application/vnd.rar", u"application/x-bzip2",
        u"application/msword", u"application/vnd.ms-excel", u"application/vnd.ms-powerpoint",
        u"application/x-shockwave-flash", u"application/java-archive", u"application/x-msdownload",
        u"application/wasm", u"application/ogg", u"application/x-executable"};
    for (std::u16string_view b : kBinary)
        if (type == b)
            return true;
    return type.starts_with(u"application/vnd.openxmlformats") || type.starts_with(u"application/vnd.oasis");
}

} // namespace zntengine
