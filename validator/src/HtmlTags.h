// The tag names the HTML parser tells apart: every name its tree-building
// rules mention, HTML's and the few of SVG and MathML. Any other name is
// HtmlTag::Other and is compared by its text.
#pragma once

#include <cstdint>
#include <string_view>

namespace zntengine {

// Ordered by name, as kHtmlTagNames lists them.
enum class HtmlTag : uint16_t {
    Other,
    A, Address, AnnotationXml, Applet, Area, Article, Aside, B, Base, Basefont, Bgsound, Big, Blockquote, Body, Br,
    Button, Caption, Center, Code, Col, Colgroup, Dd, Desc, Details, Dialog, Dir, Div, Dl, Dt, Em, Embed, Fieldset,
    Figcaption, Figure, Font, Footer, ForeignObject, Form, Frame, Frameset, H1, H2, H3, H4, H5, H6, Head, Header,
    Hgroup, Hr, Html, I, Iframe, Image, Img, Input, Keygen, Li, Link, Listing, Main, Malignmark, Marquee, Math,
    Menu, Meta, Mglyph, Mi, Mn, Mo, Ms, Mtext, Nav, Nobr, Noembed, Noframes, Noscript, Object, Ol, Optgroup,
    Option, P, Param, Plaintext, Pre, Rb, Rp, Rt, Rtc, Ruby, S, Script, Search, Section, Select, Small, Source,
    Span, Strike, Strong, Style, Sub, Summary, Sup, Svg, Table, Tbody, Td, Template, Textarea, Tfoot, Th, Thead,
    Title, Tr, Track, Tt, U, Ul, Var, Wbr, Xmp,
    Count
};

// The lower-case names, indexed by HtmlTag ("" for Other).
extern const std::string_view kHtmlTagNames[size_t(HtmlTag::Count)];

// The tag of a name already in ASCII lower case; Other for any name not in
// the list.
HtmlTag htmlTagOf(std::u16string_view lowerName);

inline bool isHeadingTag(HtmlTag t) { return t >= HtmlTag::H1 && t <= HtmlTag::H6; }

} // namespace zntengine
