// The Help menu's web links: each item's name, caption and the address it
// opens, built on the configured sites (https only).
#pragma once

#include <QString>

#include <span>
#include <string_view>

namespace vandrel::mainwindow {

enum class LinkSite { Maker, WebCheck, W3C, Section508 };

struct HelpLink {
    const char *name;    // the item's name: "LinksSpecsHTML5"
    const char *caption; // "HTML5"
    LinkSite site;
    const char *path;    // "/TR/html5/"
};

std::span<const HelpLink> helpLinks();
const HelpLink *findHelpLink(std::string_view name);

struct LinkSites {
    QString maker;    // "https://www.orvane.com"
    QString webCheck; // the maker's web-checking service
};

// The full address of a link; the accessibility site is given the product's
// name in its "source" query key.
QString helpLinkAddress(const HelpLink &link, const LinkSites &sites);

} // namespace vandrel::mainwindow
