/*
 * Holds the fixed table of web links and turns an entry into a full address. A caller finds an
 * entry by its name and passes it to helpLinkAddress with the two sites that can vary, the maker's
 * and the checker's; the other two are fixed there. The table lasts for the whole run, so the span
 * and the pointers handed out stay valid.
 */
#include "mainwindow/HelpLinkTable.h"

#include <QUrl>
#include <QUrlQuery>

namespace vandrel::mainwindow {

namespace {

// The first text is the key for findHelpLink, where the first match wins, so it must not occur
// twice. Each path starts with a slash because joining adds none.
constexpr HelpLink kLinks[] = {
    {"LinksZNTHome", "&Vandrel Home Page", LinkSite::Maker, "/"},
    {"LinksSupport", "&Support Page", LinkSite::Maker, "/vandrel/support.html"},
    {"LinksSupportForum", "Support &Forum", LinkSite::Maker, "/ZNTForum/"},
    {"LinksWhatsNew", "&What's New?", LinkSite::Maker, "/vandrel/history.html"},
    {"LinksRecommendedResources", "&Recommended Resources", LinkSite::Maker, "/vandrel/resources.html"},
    {"HelpOnline", "O&nline Help Contents", LinkSite::Maker, "/v150/docs/"},
    {"HelpWebCheck", "Orvane &Web Check", LinkSite::WebCheck, "/"},
    {"LinksWorldWideWebConsortium", "World Wide We&b Consortium", LinkSite::W3C, "/"},
    {"LinksSection508Accessibility", "Section 508 Accessibility", LinkSite::Section508, "/"},
    {"LinksWCAG10", "Web Content Accessibility Guidelines 1.0 (WCAG)", LinkSite::W3C, "/TR/WAI-WEBCONTENT/"},
    {"LinksWCAG20", "Web Content Accessibility Guidelines 2.0 (WCAG)", LinkSite::W3C, "/TR/WCAG20/"},
    {"LinksSpecsCSS3", "CSS", LinkSite::W3C, "/Style/CSS/"},
    {"LinksSpecsCSS1", "CSS1", LinkSite::W3C, "/TR/REC-CSS1"},
    {"LinksSpecsCSS21", "CSS2.1", LinkSite::W3C, "/TR/CSS21/"},
    {"LinksSpecsHTML401", "HTML 4.01", LinkSite::W3C, "/TR/html401/"},
    {"LinksSpecsHTML5", "HTML5", LinkSite::W3C, "/TR/html5/"},
    {"LinksSpecsXHTML10", "XHTML 1.0", LinkSite::W3C, "/TR/xhtml1/"},
    {"LinksSpecsXHTML11", "XHTML 1.1", LinkSite::W3C, "/TR/xhtml11/"},
};

QString withoutTrailingSlash(QString site)
{
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    return site;
}

} // namespace

std::span<const HelpLink> helpLinks()
{
    return kLinks;
}

// The comparison is exact, upper and lower case included; an unknown name gives null.
const HelpLink *findHelpLink(std::string_view name)
{
    for (const HelpLink &link : kLinks)
        if (name == link.name)
            return &link;
    return nullptr;
}

QString helpLinkAddress(const HelpLink &link, const LinkSites &sites)
{
    QString site;
    switch (link.site) {
    case LinkSite::Maker: site = sites.maker; break;
    case LinkSite::WebCheck: site = sites.webCheck; break;
    case LinkSite::W3C: site = QStringLiteral("https://www.w3.org"); break;
    case LinkSite::Section508: site = QStringLiteral("https://www.section508.gov"); break;
    }
    QUrl url(withoutTrailingSlash(site) + QLatin1String(link.path));
    if (link.site == LinkSite::Section508) {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("source"), QStringLiteral("Vandrel Lite"));
        url.setQuery(query);
    }
    // Full encoding leaves no blanks in the address: the one in the source value comes out as %20.
    return url.toString(QUrl::FullyEncoded);
}

} // namespace vandrel::mainwindow
