#!/usr/bin/env python3
"""Writes validator/src/HelpTables.cpp: the element, CSS property and function
tables behind dynamic help (lookups 21003, 21006-21010 and texts 24008,
24009, 24011).

- Elements: every element of gen_html_elements.py's table (the HTML
  standard's elements, with the obsolete ones), void or not as that table
  says, each with a short text written here, plus the doctype and comment
  declarations.
- CSS properties: every property of npm's @webref/css css.json (the W3C's
  consolidated CSS definitions) without a vendor prefix. The text is the one
  written here, else one made from the definition (old name of, shorthand
  for, the value syntax), with its initial value and whether it is
  inherited.
- Functions: the CSS functions of css.json and the functions of JavaScript's
  built-in objects (the ECMAScript standard), with a few of the HTML, DOM and
  Fetch standards, written here. A name that both know gets both texts.

Run once, from the top of the tree (css.json as for gen_css_tables.py):
  npm install --prefix /tmp/webref @webref/css
  python3 validator/tools/gen_help_tables.py \\
      /tmp/webref/node_modules/@webref/css/css.json > validator/src/HelpTables.cpp
"""
import contextlib
import io
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
with contextlib.redirect_stdout(io.StringIO()):
    import gen_html_elements  # noqa: E402  (prints its own table when imported)

ELEMENT_TEXTS = {
    '!--': 'Comment: text between <!-- and --> is not shown.',
    '!DOCTYPE': 'Document type declaration: <!DOCTYPE html> puts the page in standards mode.',
    'a': 'Anchor: a hyperlink or the target of one.',
    'abbr': 'Abbreviation.',
    'acronym': 'Acronym (obsolete: use abbr).',
    'address': 'Contact information for the page or article.',
    'applet': 'Java applet (obsolete: use object).',
    'area': 'Area of an image map.',
    'article': 'Self-contained composition.',
    'aside': 'Content aside from the main content.',
    'audio': 'Sound or audio stream.',
    'b': 'Text in bold, without extra importance.',
    'base': 'Base URL and default target of the document.',
    'basefont': 'Base font (obsolete).',
    'bdi': 'Text isolated from the surrounding text direction.',
    'bdo': 'Overrides the text direction.',
    'bgsound': 'Background sound (obsolete: use audio).',
    'big': 'Larger text (obsolete).',
    'blink': 'Blinking text (obsolete: use CSS animations).',
    'blockquote': 'Quotation set off as a block.',
    'body': 'Document body.',
    'br': 'Forced line break.',
    'button': 'Push button.',
    'canvas': 'Scriptable bitmap drawing area.',
    'caption': 'Table caption.',
    'center': 'Centred block (obsolete: use CSS).',
    'cite': 'Title of a cited work.',
    'code': 'Fragment of computer code.',
    'col': 'Table column.',
    'colgroup': 'Group of table columns.',
    'data': 'Content with a machine-readable value.',
    'datalist': 'Predefined options for an input.',
    'dd': 'Description in a description list.',
    'del': 'Deleted text.',
    'details': 'Disclosure widget.',
    'dfn': 'Defining instance of a term.',
    'dialog': 'Dialog box or window.',
    'dir': 'Directory list (obsolete: use ul).',
    'div': 'Generic block container.',
    'dl': 'Description list.',
    'dt': 'Term in a description list.',
    'em': 'Emphasised text.',
    'embed': 'Embedded external content.',
    'fieldset': 'Group of form controls.',
    'figcaption': 'Caption of a figure.',
    'figure': 'Self-contained figure.',
    'font': 'Font change (obsolete: use CSS).',
    'footer': 'Footer of a section or page.',
    'form': 'Form for user input.',
    'frame': 'Frame of a frameset (obsolete).',
    'frameset': 'Set of frames (obsolete).',
    'h1': 'Heading, level 1.',
    'h2': 'Heading, level 2.',
    'h3': 'Heading, level 3.',
    'h4': 'Heading, level 4.',
    'h5': 'Heading, level 5.',
    'h6': 'Heading, level 6.',
    'head': 'Document head: title, metadata, scripts and style sheets.',
    'header': 'Introductory content of a section or page.',
    'hgroup': 'Heading group.',
    'hr': 'Thematic break (horizontal rule).',
    'html': 'Root element of the document.',
    'i': 'Text in an alternate voice, usually italic.',
    'iframe': 'Inline frame: a nested browsing context.',
    'image': 'Misspelling of img (obsolete: use img).',
    'img': 'Image.',
    'input': 'Form input control.',
    'ins': 'Inserted text.',
    'isindex': 'Single-line prompt (obsolete).',
    'kbd': 'Keyboard input.',
    'keygen': 'Key-pair generator control (obsolete).',
    'label': 'Caption of a form control.',
    'legend': 'Caption of a fieldset.',
    'li': 'List item.',
    'link': 'Link to an external resource such as a style sheet.',
    'listing': 'Preformatted listing (obsolete: use pre and code).',
    'main': 'Main content of the document.',
    'map': 'Image map.',
    'mark': 'Highlighted text.',
    'marquee': 'Scrolling text (obsolete: use CSS animations).',
    'math': 'MathML formula embedded in the page.',
    'menu': 'List of commands.',
    'menuitem': 'Command in a menu (obsolete).',
    'meta': 'Document metadata.',
    'meter': 'Scalar measurement within a known range.',
    'multicol': 'Columns of text (obsolete: use CSS columns).',
    'nav': 'Navigation links.',
    'nextid': 'Next identifier of a generator (obsolete).',
    'nobr': 'Text that is not broken across lines (obsolete: use CSS white-space).',
    'noembed': 'Content for browsers without embed (obsolete: use object).',
    'noframes': 'Content for browsers without frames (obsolete).',
    'noscript': 'Content for browsers without scripting.',
    'object': 'Embedded object.',
    'ol': 'Ordered list.',
    'optgroup': 'Group of options in a select list.',
    'option': 'Option in a select list.',
    'output': 'Result of a calculation.',
    'p': 'Paragraph.',
    'param': 'Parameter of an object.',
    'picture': 'Container of image sources.',
    'plaintext': 'Rest of the page as plain text (obsolete: use the text/plain type).',
    'pre': 'Preformatted text.',
    'progress': 'Progress of a task.',
    'q': 'Inline quotation.',
    'rb': 'Ruby base (obsolete).',
    'rp': 'Fallback parenthesis of a ruby annotation.',
    'rt': 'Ruby text.',
    'rtc': 'Ruby text container (obsolete).',
    'ruby': 'Ruby annotation.',
    's': 'Text that is no longer accurate.',
    'samp': 'Sample output of a program.',
    'script': 'Script.',
    'search': 'Search or filtering controls.',
    'section': 'Generic section of a document.',
    'select': 'Selection list.',
    'slot': 'Placeholder in a web component.',
    'small': 'Side comment, small print.',
    'source': 'Media source of a picture, audio or video element.',
    'spacer': 'Blank space (obsolete: use CSS).',
    'span': 'Generic inline container.',
    'strike': 'Struck-through text (obsolete: use s or del).',
    'strong': 'Text of strong importance.',
    'style': 'Style sheet.',
    'sub': 'Subscript.',
    'summary': 'Summary of a details element.',
    'sup': 'Superscript.',
    'svg': 'SVG graphic embedded in the page.',
    'table': 'Table.',
    'tbody': 'Body rows of a table.',
    'td': 'Table data cell.',
    'template': 'Template content for scripts.',
    'textarea': 'Multi-line text input.',
    'tfoot': 'Footer rows of a table.',
    'th': 'Table header cell.',
    'thead': 'Header rows of a table.',
    'time': 'Date or time.',
    'title': 'Document title.',
    'tr': 'Table row.',
    'track': 'Timed text track of a media element.',
    'tt': 'Teletype text (obsolete).',
    'u': 'Unarticulated annotation, usually underlined.',
    'ul': 'Unordered list.',
    'var': 'Variable.',
    'video': 'Video.',
    'wbr': 'Line-break opportunity.',
    'xmp': 'Example text shown as written (obsolete: use pre and code).',
}


PROPERTY_TEXTS = {
    'accent-color': 'Accent colour of form controls.',
    'align-content': 'Alignment of flex or grid lines.',
    'align-items': 'Cross-axis alignment of items.',
    'align-self': 'Cross-axis alignment of one item.',
    'all': 'Resets all properties.',
    'animation': 'Shorthand for the animation properties.',
    'animation-delay': 'Delay before an animation starts.',
    'animation-direction': 'Direction of an animation.',
    'animation-duration': 'Length of one animation cycle.',
    'animation-fill-mode': 'Styles before and after an animation.',
    'animation-iteration-count': 'Number of animation cycles.',
    'animation-name': 'Keyframes of an animation.',
    'animation-play-state': 'Running or paused animation.',
    'animation-timing-function': 'Pace of an animation.',
    'appearance': 'Native appearance of a control.',
    'aspect-ratio': 'Preferred aspect ratio of the box.',
    'backdrop-filter': 'Effects behind the element.',
    'backface-visibility': 'Visibility of the back of a transformed element.',
    'background': 'Shorthand for the background properties.',
    'background-attachment': 'Whether the background scrolls.',
    'background-blend-mode': 'Blending of background layers.',
    'background-clip': 'Painting area of the background.',
    'background-color': 'Background colour.',
    'background-image': 'Background image(s).',
    'background-origin': 'Positioning area of the background.',
    'background-position': 'Position of the background image.',
    'background-repeat': 'Tiling of the background image.',
    'background-size': 'Size of the background image.',
    'block-size': 'Size in the block direction.',
    'border': 'Shorthand for width, style and colour of all borders.',
    'border-bottom': 'Bottom border.',
    'border-bottom-color': 'Colour of the bottom border.',
    'border-bottom-left-radius': 'Rounding of the bottom-left corner.',
    'border-bottom-right-radius': 'Rounding of the bottom-right corner.',
    'border-bottom-style': 'Style of the bottom border.',
    'border-bottom-width': 'Width of the bottom border.',
    'border-collapse': 'Collapsed or separate table borders.',
    'border-color': 'Colour of the borders.',
    'border-image': 'Image used for the borders.',
    'border-left': 'Left border.',
    'border-left-color': 'Colour of the left border.',
    'border-left-style': 'Style of the left border.',
    'border-left-width': 'Width of the left border.',
    'border-radius': 'Rounding of the corners.',
    'border-right': 'Right border.',
    'border-right-color': 'Colour of the right border.',
    'border-right-style': 'Style of the right border.',
    'border-right-width': 'Width of the right border.',
    'border-spacing': 'Spacing between table cell borders.',
    'border-style': 'Style of the borders.',
    'border-top': 'Top border.',
    'border-top-color': 'Colour of the top border.',
    'border-top-left-radius': 'Rounding of the top-left corner.',
    'border-top-right-radius': 'Rounding of the top-right corner.',
    'border-top-style': 'Style of the top border.',
    'border-top-width': 'Width of the top border.',
    'border-width': 'Width of the borders.',
    'bottom': 'Offset from the bottom of the containing block.',
    'box-shadow': 'Shadows of the box.',
    'box-sizing': 'Which box width and height apply to.',
    'break-after': 'Page or column break after the element.',
    'break-before': 'Page or column break before the element.',
    'break-inside': 'Page or column break inside the element.',
    'caption-side': 'Position of a table caption.',
    'caret-color': 'Colour of the text caret.',
    'clear': 'Sides on which floats are not allowed.',
    'clip': 'Clipping rectangle (deprecated).',
    'clip-path': 'Clipping region.',
    'color': 'Text colour.',
    'column-count': 'Number of columns.',
    'column-gap': 'Gap between columns.',
    'column-rule': 'Rule between columns.',
    'column-span': 'Spanning of columns.',
    'column-width': 'Ideal column width.',
    'columns': 'Shorthand for column width and count.',
    'contain': 'Containment of the element.',
    'content': 'Generated content.',
    'counter-increment': 'Increments counters.',
    'counter-reset': 'Resets counters.',
    'cursor': 'Mouse cursor.',
    'direction': 'Text direction.',
    'display': 'Display type of the box.',
    'empty-cells': 'Borders of empty table cells.',
    'filter': 'Graphical effects.',
    'flex': 'Shorthand for flex grow, shrink and basis.',
    'flex-basis': 'Initial main size of a flex item.',
    'flex-direction': 'Direction of flex items.',
    'flex-flow': 'Shorthand for flex direction and wrap.',
    'flex-grow': 'Growth factor of a flex item.',
    'flex-shrink': 'Shrink factor of a flex item.',
    'flex-wrap': 'Wrapping of flex items.',
    'float': 'Floats the box to the left or right.',
    'font': 'Shorthand for the font properties.',
    'font-family': 'Font family list.',
    'font-feature-settings': 'OpenType feature settings.',
    'font-kerning': 'Use of kerning.',
    'font-size': 'Font size.',
    'font-stretch': 'Font width.',
    'font-style': 'Italic or oblique font.',
    'font-variant': 'Font variant, such as small capitals.',
    'font-weight': 'Font weight.',
    'gap': 'Gaps between rows and columns.',
    'grid': 'Shorthand for the grid properties.',
    'grid-area': 'Grid area of an item.',
    'grid-auto-columns': 'Size of implicit grid columns.',
    'grid-auto-flow': 'Placement of auto-placed items.',
    'grid-auto-rows': 'Size of implicit grid rows.',
    'grid-column': 'Column placement of a grid item.',
    'grid-column-end': 'End column of a grid item.',
    'grid-column-gap': 'Gap between grid columns (old name).',
    'grid-column-start': 'Start column of a grid item.',
    'grid-gap': 'Gaps of the grid (old name).',
    'grid-row': 'Row placement of a grid item.',
    'grid-row-end': 'End row of a grid item.',
    'grid-row-gap': 'Gap between grid rows (old name).',
    'grid-row-start': 'Start row of a grid item.',
    'grid-template': 'Shorthand for the grid template.',
    'grid-template-areas': 'Named grid areas.',
    'grid-template-columns': 'Grid columns.',
    'grid-template-rows': 'Grid rows.',
    'height': 'Height of the box.',
    'hyphens': 'Hyphenation.',
    'image-rendering': 'Scaling algorithm of images.',
    'inline-size': 'Size in the inline direction.',
    'inset': 'Shorthand for top, right, bottom and left.',
    'isolation': 'New stacking context.',
    'justify-content': 'Main-axis alignment of items.',
    'justify-items': 'Inline-axis alignment of items.',
    'justify-self': 'Inline-axis alignment of one item.',
    'left': 'Offset from the left of the containing block.',
    'letter-spacing': 'Spacing between letters.',
    'line-height': 'Height of a line box.',
    'list-style': 'Shorthand for the list-style properties.',
    'list-style-image': 'Image of list markers.',
    'list-style-position': 'Position of list markers.',
    'list-style-type': 'Type of list markers.',
    'margin': 'Shorthand for the four margins.',
    'margin-block': 'Block-direction margins.',
    'margin-block-end': 'Block-end margin.',
    'margin-block-start': 'Block-start margin.',
    'margin-bottom': 'Bottom margin.',
    'margin-inline': 'Inline-direction margins.',
    'margin-inline-end': 'Inline-end margin.',
    'margin-inline-start': 'Inline-start margin.',
    'margin-left': 'Left margin.',
    'margin-right': 'Right margin.',
    'margin-top': 'Top margin.',
    'mask': 'Masking of the element.',
    'max-block-size': 'Maximum block size.',
    'max-height': 'Maximum height.',
    'max-inline-size': 'Maximum inline size.',
    'max-width': 'Maximum width.',
    'min-block-size': 'Minimum block size.',
    'min-height': 'Minimum height.',
    'min-inline-size': 'Minimum inline size.',
    'min-width': 'Minimum width.',
    'mix-blend-mode': 'Blending with the backdrop.',
    'object-fit': 'Fitting of replaced content.',
    'object-position': 'Position of replaced content.',
    'opacity': 'Opacity.',
    'order': 'Order of a flex or grid item.',
    'orphans': 'Minimum lines at the bottom of a page.',
    'outline': 'Shorthand for the outline properties.',
    'outline-color': 'Outline colour.',
    'outline-offset': 'Space between outline and border.',
    'outline-style': 'Outline style.',
    'outline-width': 'Outline width.',
    'overflow': 'Handling of overflowing content.',
    'overflow-wrap': 'Breaking of long words.',
    'overflow-x': 'Horizontal overflow.',
    'overflow-y': 'Vertical overflow.',
    'padding': 'Shorthand for the four paddings.',
    'padding-block': 'Block-direction padding.',
    'padding-bottom': 'Bottom padding.',
    'padding-inline': 'Inline-direction padding.',
    'padding-left': 'Left padding.',
    'padding-right': 'Right padding.',
    'padding-top': 'Top padding.',
    'page-break-after': 'Page break after (old name).',
    'page-break-before': 'Page break before (old name).',
    'page-break-inside': 'Page break inside (old name).',
    'perspective': 'Perspective of 3D transforms.',
    'perspective-origin': 'Origin of the perspective.',
    'place-content': 'Shorthand for align-content and justify-content.',
    'place-items': 'Shorthand for align-items and justify-items.',
    'place-self': 'Shorthand for align-self and justify-self.',
    'pointer-events': 'Whether the element receives pointer events.',
    'position': 'Positioning scheme.',
    'quotes': 'Quotation marks.',
    'resize': 'Whether the user can resize the element.',
    'right': 'Offset from the right of the containing block.',
    'rotate': 'Rotation.',
    'row-gap': 'Gap between rows.',
    'scale': 'Scaling.',
    'scroll-behavior': 'Smooth or instant scrolling.',
    'scroll-margin': 'Scroll snap margin.',
    'scroll-padding': 'Scroll snap padding.',
    'scroll-snap-align': 'Snap position of a box.',
    'scroll-snap-type': 'Scroll snapping.',
    'tab-size': 'Width of a tab character.',
    'table-layout': 'Table layout algorithm.',
    'text-align': 'Horizontal alignment of text.',
    'text-decoration': 'Shorthand for text decoration.',
    'text-decoration-color': 'Colour of text decoration.',
    'text-decoration-line': 'Kind of text decoration.',
    'text-decoration-style': 'Style of text decoration.',
    'text-indent': 'Indentation of the first line.',
    'text-overflow': 'Marking of clipped text.',
    'text-shadow': 'Shadows of text.',
    'text-transform': 'Capitalisation of text.',
    'text-underline-offset': 'Offset of underlines.',
    'top': 'Offset from the top of the containing block.',
    'touch-action': 'Touch gestures handled by the browser.',
    'transform': '2D or 3D transformation.',
    'transform-origin': 'Origin of transformations.',
    'transform-style': '3D rendering of children.',
    'transition': 'Shorthand for the transition properties.',
    'transition-delay': 'Delay before a transition.',
    'transition-duration': 'Length of a transition.',
    'transition-property': 'Properties that transition.',
    'transition-timing-function': 'Pace of a transition.',
    'translate': 'Translation.',
    'unicode-bidi': 'Bidirectional embedding.',
    'user-select': 'Whether text can be selected.',
    'vertical-align': 'Vertical alignment.',
    'visibility': 'Visibility of the box.',
    'white-space': 'Handling of white space.',
    'widows': 'Minimum lines at the top of a page.',
    'width': 'Width of the box.',
    'will-change': 'Hint of expected changes.',
    'word-break': 'Line breaking within words.',
    'word-spacing': 'Spacing between words.',
    'word-wrap': 'Breaking of long words (old name).',
    'writing-mode': 'Block flow direction.',
    'z-index': 'Stacking order.',
    'zoom': 'Magnification.',
}


CSS_FUNCTION_TEXTS = {
    'abs': 'absolute value of a calculation.',
    'attr': 'value of an attribute.',
    'blur': 'Gaussian blur filter.',
    'calc': 'calculated value.',
    'clamp': 'value clamped between a minimum and a maximum.',
    'color-mix': 'colour mixed from two colours in a colour space.',
    'conic-gradient': 'conic gradient image.',
    'counter': 'value of a counter.',
    'counters': 'values of nested counters, joined by a string.',
    'cubic-bezier': 'timing function by a cubic Bézier curve.',
    'drop-shadow': 'drop-shadow filter.',
    'env': 'value of an environment variable of the user agent.',
    'filter': 'image with filters applied.',
    'fit-content': 'size that fits the content up to a limit.',
    'hsl': 'colour by hue, saturation and lightness.',
    'hsla': 'colour by hue, saturation, lightness and alpha.',
    'hwb': 'colour by hue, whiteness and blackness.',
    'image-set': 'image chosen by resolution or type from a set.',
    'lab': 'colour in the CIE Lab colour space.',
    'lch': 'colour in the CIE LCH colour space.',
    'light-dark': 'one of two colours by the used colour scheme.',
    'linear-gradient': 'linear gradient image.',
    'matrix': '2D transformation matrix.',
    'max': 'largest of the values.',
    'min': 'smallest of the values.',
    'minmax': 'size range of a grid track.',
    'oklab': 'colour in the Oklab colour space.',
    'oklch': 'colour in the Oklch colour space.',
    'radial-gradient': 'radial gradient image.',
    'repeat': 'repeated grid tracks.',
    'repeating-linear-gradient': 'repeating linear gradient image.',
    'repeating-radial-gradient': 'repeating radial gradient image.',
    'rgb': 'colour by red, green and blue.',
    'rgba': 'colour by red, green, blue and alpha.',
    'rotate': 'rotation transform.',
    'round': 'rounded value of a calculation.',
    'scale': 'scaling transform.',
    'skew': 'skew transform.',
    'steps': 'timing function in equal steps.',
    'translate': 'translation transform.',
    'translateX': 'horizontal translation transform.',
    'translateY': 'vertical translation transform.',
    'url': 'reference to a resource.',
    'var': 'value of a custom property.',
}


# Functions of JavaScript's built-in objects (the ECMAScript standard's
# global object, its constructors and their methods), and the few functions
# of the HTML, DOM and Fetch standards that pages call most. The word before
# "(" is all the editor sees, so a name stands for every object that has it.
JAVASCRIPT = {
    # Functions of the global object.
    "eval": "global function: runs a string as script code.",
    "isFinite": "global function: true when the value converts to a finite number.",
    "isNaN": "global function: true when the value converts to NaN (not a number).",
    "parseFloat": "global function: reads a floating-point number at the start of a string.",
    "parseInt": "global function: reads an integer at the start of a string, in the radix given.",
    "decodeURI": "global function: decodes the escape sequences of a URI.",
    "decodeURIComponent": "global function: decodes the escape sequences of a URI component.",
    "encodeURI": "global function: escapes the characters a URI may not hold.",
    "encodeURIComponent": "global function: escapes a URI component, reserved characters included.",
    # Constructors of the global object.
    "Array": "constructor: a new array.",
    "ArrayBuffer": "constructor: a fixed-length buffer of bytes.",
    "BigInt": "function: converts a value to a BigInt (an integer of any size).",
    "Boolean": "constructor: converts a value to true or false.",
    "DataView": "constructor: reads and writes numbers of any type in an ArrayBuffer.",
    "Date": "constructor: a date and time; called as a function, the current time as a string.",
    "Error": "constructor: an error object with a message.",
    "Function": "constructor: a function made from strings of parameters and body.",
    "Map": "constructor: a collection of key-value pairs in insertion order.",
    "Number": "constructor: converts a value to a number.",
    "Object": "constructor: converts a value to an object.",
    "Promise": "constructor: the eventual result of an asynchronous operation.",
    "Proxy": "constructor: an object whose operations a handler intercepts.",
    "RegExp": "constructor: a regular expression.",
    "Set": "constructor: a collection of unique values in insertion order.",
    "String": "constructor: converts a value to a string.",
    "Symbol": "function: a new unique symbol.",
    "TypeError": "constructor: an error for a value of the wrong type.",
    "RangeError": "constructor: an error for a value out of its range.",
    "SyntaxError": "constructor: an error for code that cannot be parsed.",
    "ReferenceError": "constructor: an error for a reference to an unknown name.",
    "URIError": "constructor: an error of a URI function.",
    "WeakMap": "constructor: a map whose object keys are held weakly.",
    "WeakSet": "constructor: a set whose objects are held weakly.",
    "Uint8Array": "constructor: an array of 8-bit unsigned integers.",
    "Int32Array": "constructor: an array of 32-bit signed integers.",
    "Float64Array": "constructor: an array of 64-bit floating-point numbers.",
    # Math.
    "abs": "Math.abs: absolute value.",
    "acos": "Math.acos: arc cosine, in radians.",
    "asin": "Math.asin: arc sine, in radians.",
    "atan": "Math.atan: arc tangent, in radians.",
    "atan2": "Math.atan2: angle of the point (x, y) from the x axis, in radians.",
    "cbrt": "Math.cbrt: cube root.",
    "ceil": "Math.ceil: smallest integer not less than the number.",
    "cos": "Math.cos: cosine of an angle in radians.",
    "exp": "Math.exp: e raised to the power of the number.",
    "floor": "Math.floor: largest integer not greater than the number.",
    "hypot": "Math.hypot: square root of the sum of the squares of the arguments.",
    "log": "Math.log: natural logarithm; console.log: writes to the console.",
    "log10": "Math.log10: base-10 logarithm.",
    "log2": "Math.log2: base-2 logarithm.",
    "max": "Math.max: largest of the numbers.",
    "min": "Math.min: smallest of the numbers.",
    "pow": "Math.pow: base raised to the exponent.",
    "random": "Math.random: a pseudo-random number from 0 up to but not including 1.",
    "round": "Math.round: the number rounded to the nearest integer.",
    "sign": "Math.sign: 1, -1 or 0 by the sign of the number.",
    "sin": "Math.sin: sine of an angle in radians.",
    "sqrt": "Math.sqrt: square root.",
    "tan": "Math.tan: tangent of an angle in radians.",
    "trunc": "Math.trunc: the integer part of the number.",
    # JSON.
    "parse": "JSON.parse: the value a JSON text describes; Date.parse: the time a date string gives.",
    "stringify": "JSON.stringify: the JSON text of a value.",
    # Object.
    "assign": "Object.assign: copies own enumerable properties onto a target object.",
    "create": "Object.create: a new object with the given prototype.",
    "defineProperty": "Object.defineProperty: defines or changes a property with its attributes.",
    "entries": "Object.entries and the entries method of collections: key-value pairs.",
    "freeze": "Object.freeze: makes an object's properties read-only and its shape fixed.",
    "fromEntries": "Object.fromEntries: an object made from key-value pairs.",
    "getOwnPropertyNames": "Object.getOwnPropertyNames: the names of an object's own properties.",
    "getPrototypeOf": "Object.getPrototypeOf: the prototype of an object.",
    "hasOwn": "Object.hasOwn: true when the object has the property as its own.",
    "hasOwnProperty": "Object.prototype.hasOwnProperty: true when the object has the property as its own.",
    "is": "Object.is: true when both values are the same value.",
    "keys": "Object.keys and the keys method of collections: the keys.",
    "values": "Object.values and the values method of collections: the values.",
    "toString": "toString: a string for the value.",
    "valueOf": "valueOf: the primitive value of an object.",
    # Arrays.
    "from": "Array.from: a new array from an iterable or array-like object.",
    "isArray": "Array.isArray: true when the value is an array.",
    "of": "Array.of: a new array of the arguments.",
    "at": "Array and String at: the element at an index; negative counts from the end.",
    "concat": "Array and String concat: the values joined into a new array or string.",
    "every": "Array every: true when the function is true for every element.",
    "fill": "Array fill: sets elements to a value.",
    "filter": "Array filter: a new array of the elements for which the function is true.",
    "find": "Array find: the first element for which the function is true.",
    "findIndex": "Array findIndex: the index of the first element for which the function is true, or -1.",
    "findLast": "Array findLast: the last element for which the function is true.",
    "flat": "Array flat: a new array with nested arrays flattened.",
    "flatMap": "Array flatMap: maps each element, then flattens one level.",
    "forEach": "forEach: calls the function once for each element.",
    "includes": "Array and String includes: true when the value occurs.",
    "indexOf": "Array and String indexOf: the first index of the value, or -1.",
    "join": "Array join: the elements joined into a string with a separator.",
    "lastIndexOf": "Array and String lastIndexOf: the last index of the value, or -1.",
    "map": "Array map: a new array of the function's results for each element.",
    "pop": "Array pop: removes and returns the last element.",
    "push": "Array push: adds elements at the end; returns the new length.",
    "reduce": "Array reduce: combines the elements from the first to one value.",
    "reduceRight": "Array reduceRight: combines the elements from the last to one value.",
    "reverse": "Array reverse: reverses the elements in place.",
    "shift": "Array shift: removes and returns the first element.",
    "slice": "Array and String slice: a copy of a part, from start up to end.",
    "some": "Array some: true when the function is true for some element.",
    "sort": "Array sort: sorts the elements in place.",
    "splice": "Array splice: removes, replaces or inserts elements in place.",
    "unshift": "Array unshift: adds elements at the start; returns the new length.",
    # Strings.
    "charAt": "String charAt: the character at an index.",
    "charCodeAt": "String charCodeAt: the UTF-16 code unit at an index.",
    "codePointAt": "String codePointAt: the code point at an index.",
    "endsWith": "String endsWith: true when the string ends with the text.",
    "fromCharCode": "String.fromCharCode: a string of UTF-16 code units.",
    "fromCodePoint": "String.fromCodePoint: a string of code points.",
    "localeCompare": "String localeCompare: compares two strings in the current locale.",
    "match": "String match: the matches of a regular expression.",
    "matchAll": "String matchAll: an iterator over all matches of a regular expression.",
    "normalize": "String normalize: the Unicode normalization form of the string.",
    "padEnd": "String padEnd: pads the end to a length.",
    "padStart": "String padStart: pads the start to a length.",
    "repeat": "String repeat: the string repeated a number of times.",
    "replace": "String replace: the string with the first match (or every match of a global expression) replaced.",
    "replaceAll": "String replaceAll: the string with every match replaced.",
    "search": "String search: the index of the first match of a regular expression, or -1.",
    "split": "String split: the parts of the string between separators.",
    "startsWith": "String startsWith: true when the string starts with the text.",
    "substring": "String substring: the characters between two indexes.",
    "toLowerCase": "String toLowerCase: the string in lower case.",
    "toUpperCase": "String toUpperCase: the string in upper case.",
    "trim": "String trim: the string without white space at both ends.",
    "trimEnd": "String trimEnd: the string without white space at the end.",
    "trimStart": "String trimStart: the string without white space at the start.",
    # Numbers.
    "isInteger": "Number.isInteger: true when the value is an integer.",
    "isSafeInteger": "Number.isSafeInteger: true when the value is an integer that a number holds exactly.",
    "toFixed": "Number toFixed: the number in fixed-point notation.",
    "toPrecision": "Number toPrecision: the number with a number of significant digits.",
    "toLocaleString": "toLocaleString: a string for the value in the current locale.",
    # Dates.
    "now": "Date.now: the current time in milliseconds since 1 January 1970 UTC.",
    "getDate": "Date getDate: day of the month (1-31), local time.",
    "getDay": "Date getDay: day of the week (0 Sunday - 6), local time.",
    "getFullYear": "Date getFullYear: the year, local time.",
    "getHours": "Date getHours: the hour (0-23), local time.",
    "getMinutes": "Date getMinutes: the minutes (0-59), local time.",
    "getMonth": "Date getMonth: the month (0 January - 11), local time.",
    "getSeconds": "Date getSeconds: the seconds (0-59), local time.",
    "getTime": "Date getTime: milliseconds since 1 January 1970 UTC.",
    "toISOString": "Date toISOString: the date in the ISO 8601 format, UTC.",
    # Regular expressions.
    "exec": "RegExp exec: the next match of the expression, or null.",
    "test": "RegExp test: true when the expression matches the string.",
    # Maps, sets and promises.
    "add": "Set add: adds a value.",
    "clear": "Map and Set clear: removes every entry.",
    "delete": "Map and Set delete: removes an entry; true when there was one.",
    "get": "Map get: the value of a key.",
    "has": "Map and Set has: true when the key or value is present.",
    "set": "Map set: sets the value of a key.",
    "all": "Promise.all: a promise of all results, rejected when one is rejected.",
    "allSettled": "Promise.allSettled: a promise of every outcome.",
    "any": "Promise.any: a promise of the first fulfilled result.",
    "race": "Promise.race: a promise settled as the first one settles.",
    "reject": "Promise.reject: a promise rejected with the reason.",
    "resolve": "Promise.resolve: a promise fulfilled with the value.",
    "then": "Promise then: runs functions when the promise is fulfilled or rejected.",
    "catch": "Promise catch: runs a function when the promise is rejected.",
    "finally": "Promise finally: runs a function when the promise settles.",
    # Functions.
    "apply": "Function apply: calls the function with a this value and an array of arguments.",
    "bind": "Function bind: a function bound to a this value and leading arguments.",
    "call": "Function call: calls the function with a this value and arguments.",
    # The window (HTML standard), the DOM and fetching.
    "alert": "window.alert: shows a message box.",
    "confirm": "window.confirm: asks a question to answer with OK or Cancel.",
    "prompt": "window.prompt: asks for a text.",
    "setTimeout": "setTimeout: runs a function once after a delay in milliseconds.",
    "setInterval": "setInterval: runs a function repeatedly, a delay in milliseconds apart.",
    "clearTimeout": "clearTimeout: cancels a timer set with setTimeout.",
    "clearInterval": "clearInterval: cancels a timer set with setInterval.",
    "requestAnimationFrame": "requestAnimationFrame: runs a function before the next repaint.",
    "queueMicrotask": "queueMicrotask: runs a function as a microtask.",
    "structuredClone": "structuredClone: a deep copy of a value.",
    "atob": "atob: decodes a base64 string.",
    "btoa": "btoa: encodes a string as base64.",
    "fetch": "fetch: starts a network request; a promise of the response.",
    "addEventListener": "addEventListener: calls a function when the event happens on the target.",
    "removeEventListener": "removeEventListener: removes a listener added with addEventListener.",
    "getElementById": "document.getElementById: the element with the ID, or null.",
    "getElementsByTagName": "getElementsByTagName: the elements with the tag name.",
    "getElementsByClassName": "getElementsByClassName: the elements with the class names.",
    "querySelector": "querySelector: the first element that matches a CSS selector, or null.",
    "querySelectorAll": "querySelectorAll: every element that matches a CSS selector.",
    "createElement": "document.createElement: a new element with the tag name.",
    "appendChild": "appendChild: adds a node as the last child.",
    "setAttribute": "setAttribute: sets an attribute of the element.",
    "getAttribute": "getAttribute: the value of an attribute, or null.",
    "preventDefault": "Event preventDefault: cancels the event's default action.",
}

# Functions a script writes as keywords before "(": not CSS help there.
NOT_FUNCTIONS = {"if"}

DECLARATIONS = {"!--": ELEMENT_TEXTS["!--"], "!doctype": ELEMENT_TEXTS["!DOCTYPE"]}


def cxx(text):
    assert "\n" not in text
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def sentence_list(names):
    names = list(names)
    if len(names) > 6:
        return ", ".join(names[:5]) + " and others"
    if len(names) == 1:
        return names[0]
    return ", ".join(names[:-1]) + " and " + names[-1]


def property_text(p):
    text = PROPERTY_TEXTS.get(p["name"])
    if not text:
        if p.get("legacyAliasOf"):
            text = "Old name of %s." % p["legacyAliasOf"]
        elif p.get("longhands"):
            text = "Shorthand for %s." % sentence_list(p["longhands"])
        elif p.get("syntax") and len(p["syntax"]) <= 80:
            text = "Value: %s." % p["syntax"]
        else:
            text = "CSS property."
    initial = p.get("initial", "")
    if isinstance(initial, str) and initial and len(initial) <= 40 and not initial.startswith("see "):
        text += " Initial value: %s." % initial
    inherited = p.get("inherited")
    if inherited == "yes":
        text += " Inherited."
    elif inherited == "no":
        text += " Not inherited."
    return text


def css_function_text(name, entries):
    if name in CSS_FUNCTION_TEXTS:
        return CSS_FUNCTION_TEXTS[name]
    for f in entries:
        syntax = f.get("syntax", "")
        if syntax.startswith(name + "(") and len(syntax) <= 80:
            return "function %s." % syntax
    return "function of CSS values."


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: gen_help_tables.py css.json > HelpTables.cpp")
    with open(sys.argv[1], encoding="utf-8") as f:
        css = json.load(f)

    elements = {}
    for name, row in gen_html_elements.E.items():
        assert name in ELEMENT_TEXTS, "no text for element %s" % name
        elements[name] = ("void" in row[3].split(), ELEMENT_TEXTS[name])
    for name in ELEMENT_TEXTS:
        assert name in elements or name in ("!DOCTYPE", "!--"), "text for an unknown element %s" % name

    properties = {}
    for p in css["properties"]:
        name = p["name"]
        if name.startswith("-") or name in properties:
            continue
        properties[name] = property_text(p)
    for name in PROPERTY_TEXTS:
        assert name in properties, "text for an unknown property %s" % name

    css_functions = {}
    for f in css["functions"]:
        name = f["name"]
        assert name.endswith("()"), name
        name = name[:-2]
        if name.startswith("-") or name in NOT_FUNCTIONS:
            continue
        css_functions.setdefault(name, []).append(f)
    for name in CSS_FUNCTION_TEXTS:
        assert name in css_functions, "text for an unknown CSS function %s" % name
    functions = {}
    for name in sorted(set(css_functions) | set(JAVASCRIPT)):
        parts = []
        if name in css_functions:
            parts.append("CSS: " + css_function_text(name, css_functions[name]))
        if name in JAVASCRIPT:
            parts.append("JavaScript: " + JAVASCRIPT[name])
        functions[name] = " ".join(parts)

    out = []
    w = out.append
    w("// Generated by validator/tools/gen_help_tables.py; do not edit.")
    w('#include "HelpTables.h"')
    w("")
    w("#include <iterator>")
    w("")
    w("namespace zntengine {")
    w("")
    elements = {name: ("true" if void else "false", text) for name, (void, text) in elements.items()}
    for kind, table, rows in (("HelpElement", "kHelpElements", elements),
                              ("HelpEntry", "kHelpDeclarations", DECLARATIONS),
                              ("HelpEntry", "kHelpCssProperties", properties),
                              ("HelpEntry", "kHelpFunctions", functions)):
        w("const %s %s[%d] = {" % (kind, table, len(rows)))
        for name in sorted(rows):
            row = rows[name]
            fields = [row[0], cxx(row[1])] if isinstance(row, tuple) else [cxx(row)]
            w("    {%s}," % ", ".join([cxx(name)] + fields))
        w("};")
        w("")
    for table, count in (("kHelpElements", "kHelpElementCount"), ("kHelpDeclarations", "kHelpDeclarationCount"),
                         ("kHelpCssProperties", "kHelpCssPropertyCount"), ("kHelpFunctions", "kHelpFunctionCount")):
        w("const std::size_t %s = std::size(%s);" % (count, table))
    w("")
    w("} // namespace zntengine")
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
