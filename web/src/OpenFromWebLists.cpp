/*
 * Manages the histories behind the open-from-the-web dialog and turns its values into a request.
 * Loading fills the lists held by interfaceclass from the registry, supplies built-in entries and
 * upgrades old agents; accepting the dialog puts the new values in the same lists and saves them.
 * Empty values are kept in the histories as "(none)" or "(not specified)", and buildRequest turns
 * these placeholders back into absent values, so both sides must use the same words.
 */
#include "web/OpenFromWebLists.h"

#include "web/HttpSettings.h"
#include "web/fileinfoextraclass.h"

#include "core/Settings.h"
#include "core/interfaceclass.h"
#include "foundation/QVRegistryExW.h"

namespace vandrel::web {

namespace {

// These named agents appear both in the built-in list and in the upgrade groups. Sharing one
// constant keeps the two texts identical.
constexpr const char16_t *kFirefox10 = u"Mozilla/5.0 (Windows NT 6.2; WOW64; rv:10.0.2) Gecko/20100101 Firefox/10.0.2";
constexpr const char16_t *kChrome17 = u"Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/535.11 (KHTML, like Gecko) "
                                      u"Chrome/17.0.963.78 Safari/535.11";
constexpr const char16_t *kOpera1160 = u"Opera/9.80 (Windows NT 6.1; U; en) Presto/2.10.229 Version/11.60";
constexpr const char16_t *kMsie8Trident = u"Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 6.0; Trident/4.0)";
constexpr const char16_t *kMsie9 = u"Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; Trident/5.0)";
constexpr const char16_t *kMsie10 = u"Mozilla/5.0 (compatible; MSIE 10.0; Windows NT 6.2; WOW64; Trident/6.0)";
constexpr const char16_t *kMsie11Wow64 = u"Mozilla/5.0 (Windows NT 6.3; WOW64; Trident/7.0; rv:11.0) like Gecko";
constexpr const char16_t *kAndroid502 =
    u"Mozilla/5.0 (Linux; Android 5.0.2; VS980 4G Build/LRX22G) AppleWebKit/537.36 (KHTML, like Gecko) "
    u"Chrome/42.0.2311.109 Mobile Safari/537.36";
constexpr const char16_t *kIpodTouch =
    u"Mozilla/5.0 (iPod touch; CPU iPhone OS 8_2 like Mac OS X) AppleWebKit/600.1.4 (KHTML, like Gecko) "
    u"Version/8.0 Mobile/12D508 Safari/600.1.4";

// Built-in agents in the order they are added (each at the front); the
// product's agent without version comes last.
const char16_t *const kBuiltInAgents[] = {
    u"Mozilla/2.0 (compatible)",
    u"Mozilla/3.0 (compatible)",
    u"Mozilla/4.0 (compatible)",
    u"Mozilla/4.5 (compatible)",
    u"Mozilla/4.7 [en]",
    u"Mozilla/5.0 (compatible)",
    u"Mozilla/5.0 (Windows; U; Windows NT 5.1; en-US; rv:1.7.7) Gecko/20050414 Firefox/1.0.3",
    u"Mozilla/5.0 (Windows; U; Windows NT 5.1; en-US; rv:1.8.0.4) Gecko/20060508 Firefox/1.5.0.4",
    kFirefox10,
    kChrome17,
    u"Mozilla/4.0 (compatible; MSIE 5.0; Windows XP) Opera 6.05  [en]",
    u"Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; en) Opera 8.54",
    u"Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 5.1; en) Opera 8.54",
    kOpera1160,
    kMsie8Trident,
    kMsie9,
    kMsie10,
    kMsie11Wow64,
    kAndroid502,
    kIpodTouch,
    u"Mozilla/2.0 (compatible; MSIE 3.02; Windows CE; 240x320)",
};

// Each entry goes in at the front, so the list ends up in reverse: "(not specified)" comes first
// and "de" last.
const char16_t *const kBuiltInLanguages[] = {u"de", u"en", u"en-ca", u"en-gb", u"en-us", u"es",
                                             u"it", u"ja", u"fr",    u"pt",    u"(not specified)"};

// The upgrade's groups: below which version each is appended.
struct UpgradeGroup {
    // A stored list whose version is lower than this number receives the group's agents.
    int32_t below;
    std::initializer_list<const char16_t *> agents;
};
// Each group is tested on its own, so an old list collects several: version 120000 gets the last
// two groups, six agents and then three.
const UpgradeGroup kUpgradeGroups[] = {
    {90230,
     {u"(not specified)",
      u"Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 6.0; WOW64; Trident/4.0; SLCC1; .NET CLR 2.0.50727; Media "
      u"Center PC 5.0; .NET CLR 3.5.30729; .NET CLR 3.0.30729)"}},
    {110110, {kFirefox10, kChrome17, kOpera1160, kMsie8Trident, kMsie9, kMsie10}},
    {131029,
     {u"Mozilla/5.0 (Windows NT 6.3; WOW64; rv:24.0) Gecko/20100101 Firefox/24.0",
      u"Mozilla/5.0 (Windows NT 6.3; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/30.0.1599.101 "
      u"Safari/537.36",
      u"Mozilla/5.0 (Windows NT 6.3; Trident/7.0; rv:11.0) like Gecko",
      u"Mozilla/5.0 (iPad; CPU OS 6_1_3 like Mac OS X) AppleWebKit/536.26 (KHTML, like Gecko) Version/6.0 "
      u"Mobile/10B329 Safari/8536.25",
      u"Mozilla/5.0 (Linux; Android 4.3; Nexus 7 Build/JSS15R) AppleWebKit/537.36 (KHTML, like Gecko) "
      u"Chrome/30.0.1599.92 Safari/537.36",
      u"Mozilla/5.0 (Windows NT 6.3; ARM; Trident/7.0; Touch; rv:11.0) like Gecko"}},
    {150209, {kMsie11Wow64, kAndroid502, kIpodTouch}},
};

void addFront(StringArrayStoreW &list, const char16_t *text)
{
    int index = -1;
    list.addStringEx2(text, StringArrayStoreW::WideText, &index, 0x2 | 0x4);
}

bool addToHistory(StringArrayStoreW &list, const QString &value)
{
    const std::u16string text = value.toStdU16String();
    int index = -1;
    // Only a result of 1 counts as success; rememberOpenFromWebValues passes a failure on to its
    // caller.
    return list.addStringEx2(text.c_str(), StringArrayStoreW::WideText, &index, 0x2 | 0x4 | 0x100) == 1;
}

bool isNoCase(const QString &text, const char *word)
{
    return text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

} // namespace

void addBuiltInAgents(StringArrayStoreW &agents)
{
    // A list with even one entry is left alone, so built-ins are never mixed into a user's own
    // history.
    if (agents.count > 0)
        return;
    for (const char16_t *agent : kBuiltInAgents)
        addFront(agents, agent);
    StrStoreW product;
    userAgentText(product, 1 | 2);
    // Added last and therefore at the front, which puts the product's own agent before the
    // browsers' agents.
    addFront(agents, product.text());
    // Marks the list as current, so upgradeAgentList would return at once for it.
    agents.version = kAgentListVersion;
}

void addBuiltInLanguages(StringArrayStoreW &languages)
{
    if (languages.count > 0)
        return;
    for (const char16_t *language : kBuiltInLanguages)
        addFront(languages, language);
    languages.version = kLanguageListVersion;
}

bool upgradeAgentList(StringArrayStoreW &agents)
{
    const int32_t version = agents.version;
    if (version >= kAgentListVersion)
        return false;
    // In a list with a size limit, entries at the end give way to the agents appended below. With
    // maxCount 50 and version 120000, n is 3 + 6 = 9, so the items from index 41 on are removed.
    if (agents.maxCount > 0) {
        int n = 3;
        if (version < 131029)
            n += 6;
        if (version < 90230)
            n += 2;
        const int from = agents.maxCount - n;
        // A list that does not reach that index loses nothing, and a limit smaller than n removes
        // nothing either.
        if (from >= 0 && uint32_t(from) < agents.count)
            agents.removeItemsFrom(unsigned(from));
    }
    for (const UpgradeGroup &group : kUpgradeGroups) {
        if (version >= group.below)
            continue;
        for (const char16_t *agent : group.agents) {
            int index = -1;
            agents.addStringEx2(agent, StringArrayStoreW::WideText, &index, 0x20 | 0x2 | 0x4 | 0x40);
        }
    }
    // Stamped even if some agents could not be added, so the upgrade is not tried again on this
    // list.
    agents.version = kAgentListVersion;
    return true;
}

void loadOpenFromWebLists(interfaceclass &iface, QVRegistryExW *registry)
{
    // Without a registry the lists stay exactly as they are; not even the built-in entries are
    // added.
    if (!registry)
        return;
    iface.webAddresses.loadFromRegistry(registry, HKEY_CURRENT_USER, kUrlsKey, -1, 0);
    iface.userAgents.loadFromRegistry(registry, HKEY_CURRENT_USER, kAgentsKey, -1, 0);
    iface.postData.loadFromRegistry(registry, HKEY_CURRENT_USER, kPostDataKey, -1, 0);
    iface.acceptLanguages.loadFromRegistry(registry, HKEY_CURRENT_USER, kLanguagesKey, -1, 0);
    iface.userNames.loadFromRegistry(registry, HKEY_CURRENT_USER, vandrel::settings::kWebUserNamesKey, -1, 0);
    // Must be read before the next call, which fills an empty list and would hide that nothing had
    // been stored.
    const bool emptyAgents = iface.userAgents.count == 0;
    addBuiltInAgents(iface.userAgents);
    if (iface.postData.count == 0) {
        addFront(iface.postData, u"(none)");
        iface.postData.version = kPostDataListVersion;
    }
    addBuiltInLanguages(iface.acceptLanguages);
    // Only an upgraded list is written back. Built-in entries added to empty lists stay in memory
    // as far as this function goes.
    if (!emptyAgents && upgradeAgentList(iface.userAgents))
        iface.userAgents.saveToRegistry(registry, HKEY_CURRENT_USER, kAgentsKey, -1, 0);
}

QString normaliseWebUrl(const QString &url)
{
    const QString trimmed = url.trimmed();
    if (trimmed.startsWith(QLatin1String("http"), Qt::CaseInsensitive))
        return trimmed;
    return QStringLiteral("http://") + trimmed;
}

bool rememberOpenFromWebValues(interfaceclass &iface, QVRegistryExW *registry, const OpenFromWebValues &values)
{
    // The address has no placeholder and is stored as it comes, so it should already have passed
    // through normaliseWebUrl.
    bool ok = addToHistory(iface.webAddresses, values.url);
    // The call stands to the left of "&& ok" here and below. The other way round, one failure
    // would short-circuit the rest, and the remaining values would be neither added nor saved.
    ok = addToHistory(iface.userAgents, values.agent.isEmpty() ? QStringLiteral("(not specified)") : values.agent) &&
         ok;
    ok = addToHistory(iface.postData, values.postData.isEmpty() ? QStringLiteral("(none)") : values.postData) && ok;
    ok = addToHistory(iface.acceptLanguages,
                      values.language.isEmpty() ? QStringLiteral("(not specified)") : values.language) &&
         ok;
    // A name typed while credentials are switched off is not remembered.
    if (values.useCredentials && !values.user.isEmpty())
        ok = addToHistory(iface.userNames, values.user) && ok;
    // Without a registry the values still enter the lists in memory, and the result then tells
    // only whether the additions worked.
    if (registry) {
        ok = iface.webAddresses.saveToRegistry(registry, HKEY_CURRENT_USER, kUrlsKey, -1, 0) && ok;
        ok = iface.userAgents.saveToRegistry(registry, HKEY_CURRENT_USER, kAgentsKey, -1, 0) && ok;
        ok = iface.postData.saveToRegistry(registry, HKEY_CURRENT_USER, kPostDataKey, -1, 0) && ok;
        ok = iface.acceptLanguages.saveToRegistry(registry, HKEY_CURRENT_USER, kLanguagesKey, -1, 0) && ok;
        if (values.useCredentials)
            ok = iface.userNames.saveToRegistry(registry, HKEY_CURRENT_USER, vandrel::settings::kWebUserNamesKey, -1,
                                                0) &&
                 ok;
    }
    return ok;
}

// Makes a new record on the heap and hands it to the caller, who owns it from then on. The values
// are taken as they are, so the address must be normalised beforehand.
fileinfoextraclass *buildRequest(const OpenFromWebValues &values, uint32_t flags5)
{
    auto *record = new fileinfoextraclass;
    record->url = StrStoreW(values.url.toStdU16String().c_str());
    const QString agent = isNoCase(values.agent, "(not specified)") ? QString() : values.agent;
    // The record only points at the pooled text, which other records may share, so it must not be
    // freed or changed through this pointer.
    record->agent = poolText(UserAgentPool(), agent.toStdU16String().c_str());
    // Without a body postData stays null rather than empty, a difference that matters to
    // setPostData: null selects GET, an empty text POST.
    if (values.postData != QLatin1String("(none)") && !values.postData.isEmpty())
        record->postData = new StrStoreW(values.postData.toStdU16String().c_str());
    if (!isNoCase(values.language, "(not specified)"))
        record->acceptLanguage = StrStoreW(values.language.toStdU16String().c_str());
    // Filled in even when credentials are off; SendCredentials below is what records whether they
    // are to be used.
    record->auth = new QVAuthStore{StrStoreW(values.user.toStdU16String().c_str()),
                                   StrStoreW(values.password.toStdU16String().c_str())};
    // The senses are opposite: flags5 allows cookies, the record's flag forbids them. With flags5
    // 0, HTTP/1.0 and no credentials, requestFlags becomes 0x8 | 0x4 = 0xC; with cookies allowed,
    // HTTP/1.1 and credentials it is 0x1.
    if (!(flags5 & kEnableCookiesFlag5))
        record->requestFlags |= fileinfoextraclass::NoCookies;
    if (!values.http11)
        record->requestFlags |= fileinfoextraclass::Http10;
    if (values.useCredentials)
        record->requestFlags |= fileinfoextraclass::SendCredentials;
    return record;
}

} // namespace vandrel::web
