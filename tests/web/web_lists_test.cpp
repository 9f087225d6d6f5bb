// The open-from-the-web histories, the agent-list upgrade, the request the
// dialog's values make, the list editor's text and the names of web
// documents.
#include "web_test_support.h"

#include "web/ListEditorCodec.h"
#include "web/OpenFromWebLists.h"
#include "web/fileinfoextraclass.h"

#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "documents/fileinfoclass.h"
#include "foundation/QVRegistryExW.h"

#include <gtest/gtest.h>

using namespace vandrel::test;
using namespace vandrel::web;

namespace {

// Checks the data side of opening from the web, with no window and no network. The list tests load
// or store histories through the registry and compare them as plain strings, which texts() takes
// out of the list objects. One follows typed values from normalising through remembering to the
// finished request. The editor and caption tests call conversion functions that need no set-up, so
// they do without the fixture.
QStringList texts(const StringArrayStoreW &list)
{
    QStringList out;
    // Slots without an object are skipped, so the result can be shorter than extent().
    for (uint32_t i = 0; i < list.extent(); ++i)
        if (list.at(i))
            out << list.at(i)->text.toQString();
    return out;
}

class WebLists : public testing::Test {
protected:
    void SetUp() override { setUpWebWorld(); }
    void TearDown() override { tearDownWebWorld(); }
};

TEST_F(WebLists, EmptyListsGetTheirBuiltInEntries)
{
    interfaceclass &iface = *prgptr->iface;
    loadOpenFromWebLists(iface, prgptr->globalConfig.registry);
    const QStringList agents = texts(iface.userAgents);
    ASSERT_EQ(agents.size(), 22);
    EXPECT_TRUE(agents.first().startsWith("Vandrel Lite ("));
    EXPECT_EQ(agents[1], "Mozilla/2.0 (compatible; MSIE 3.02; Windows CE; 240x320)");
    EXPECT_EQ(agents.last(), "Mozilla/2.0 (compatible)");
    // The built-in list carries the current version, so it isn't taken for an old one that needs
    // an upgrade.
    EXPECT_EQ(iface.userAgents.version, kAgentListVersion);
    EXPECT_EQ(texts(iface.acceptLanguages),
              (QStringList{"(not specified)", "pt", "fr", "ja", "it", "es", "en-us", "en-gb", "en-ca", "en", "de"}));
    EXPECT_EQ(texts(iface.postData), QStringList{"(none)"});
    EXPECT_TRUE(texts(iface.webAddresses).isEmpty());
}

TEST_F(WebLists, AnOldAgentListIsUpgradedAndWrittenBack)
{
    struct Case {
        int32_t version;
        int storedCount;
        QStringList lastAgents; // the end of the list after the upgrade
        int count;
    };
    const QString ipod = "Mozilla/5.0 (iPod touch; CPU iPhone OS 8_2 like Mac OS X) AppleWebKit/600.1.4 (KHTML, like "
                         "Gecko) Version/8.0 Mobile/12D508 Safari/600.1.4";
    const QString armTouch = "Mozilla/5.0 (Windows NT 6.3; ARM; Trident/7.0; Touch; rv:11.0) like Gecko";
    const QString msie11 = "Mozilla/5.0 (Windows NT 6.3; WOW64; Trident/7.0; rv:11.0) like Gecko";
    // The counts follow from a limit of 30. Five agents at 131029 gain three and make 8, while a
    // full list drops three and gains three. At 131028 five gain six and three, making 14; at
    // 131000 a full list drops nine and gets nine. The last case keeps its five as stored.
    const Case cases[] = {
        // The last group only: a short list takes three agents.
        {131029, 5, {msie11}, 8},
        // A full list loses its last three first.
        {131029, 30, {msie11}, 30},
        // Below 131029 as well: nine go from a full list, six and three come.
        {131028, 5, {armTouch, msie11}, 14},
        {131000, 30, {armTouch, msie11}, 30},
        {150209, 5, {"agent 4"}, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        StringArrayStoreW stored(30);
        for (int i = 0; i < c.storedCount; ++i)
            stored.addPointer(new StringArrayStoreObject(QString("agent %1").arg(i).toStdU16String().c_str()));
        stored.version = c.version;
        QVRegistryExW *registry = prgptr->globalConfig.registry;
        ASSERT_TRUE(stored.saveToRegistry(registry, HKEY_CURRENT_USER, kAgentsKey, -1, 0));
        interfaceclass &iface = *prgptr->iface;
        // Empties the list left from the round before, so that what is loaded comes from the
        // registry.
        iface.userAgents.deleteAll();
        loadOpenFromWebLists(iface, registry);
        const QStringList agents = texts(iface.userAgents);
        EXPECT_EQ(agents.size(), c.count);
        // Agents are dropped from the end of the list, so the first stored one survives even when
        // nine have to go.
        EXPECT_EQ(agents.first(), "agent 0");
        // Each listed agent comes right before the last three (or is last).
        for (const QString &agent : c.lastAgents) {
            // With 14 agents the limit is index 10: the six take places 5 to 10 and the three 11
            // to 13, so the last of the six just fits. A missing agent gives -1 and fails, since
            // no list here has fewer than 5.
            EXPECT_TRUE(agents.indexOf(agent) >= agents.size() - 4) << agent.toStdString();
        }
        EXPECT_EQ(iface.userAgents.version, kAgentListVersion);
        if (c.version < kAgentListVersion) {
            EXPECT_EQ(agents.last(), ipod);
        }
        // Reading the key again shows that the upgrade was saved and not just made in memory, so
        // the next load finds the current version.
        StringArrayStoreW reread(30);
        reread.loadFromRegistry(registry, HKEY_CURRENT_USER, kAgentsKey, -1, 0);
        EXPECT_EQ(texts(reread), agents);
        EXPECT_EQ(reread.version, kAgentListVersion);
    }
}

TEST_F(WebLists, OkRemembersValuesAndTheRequestFollowsThem)
{
    struct Case {
        OpenFromWebValues values;
        uint32_t flags5;
        QString url;
        QString agent;
        bool post;
        QString language;
        int requestFlags;
    };
    const Case cases[] = {
        {{"  example.invalid/a  ", "(not specified)", "(none)", "(NOT SPECIFIED)", "", "", false, true}, 0x100000,
         "http://example.invalid/a", "", false, "", 0},
        {{"HTTP://example.invalid/", "Agent/2", "a=1", "de", "ann", "pw", true, false}, 0, "HTTP://example.invalid/",
         "Agent/2", true, "de", 0x1 | 0x4 | 0x8},
        {{"httpx.invalid", "", "", "", "", "", false, true}, 0x100000, "httpx.invalid", "", false, "", 0},
    };
    interfaceclass &iface = *prgptr->iface;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        OpenFromWebValues values = c.values;
        values.url = normaliseWebUrl(values.url);
        EXPECT_EQ(values.url, c.url);
        ASSERT_TRUE(rememberOpenFromWebValues(iface, prgptr->globalConfig.registry, values));
        // The latest address goes to the front of the history.
        EXPECT_EQ(texts(iface.webAddresses).first(), c.url);
        std::unique_ptr<fileinfoextraclass> record(buildRequest(values, c.flags5));
        EXPECT_EQ(record->url.toQString(), c.url);
        // The placeholder and an empty field both come out as an empty agent. The language
        // placeholder is matched without regard to case, as the capitals in the first case show.
        EXPECT_EQ(QString::fromUtf16(record->agentText()), c.agent);
        EXPECT_EQ(record->postData != nullptr, c.post);
        EXPECT_EQ(record->acceptLanguage.toQString(), c.language);
        EXPECT_EQ(record->requestFlags, c.requestFlags);
    }
    // Empty fields are remembered by their stand-ins; no password is kept.
    EXPECT_EQ(texts(iface.userAgents).first(), "(not specified)");
    EXPECT_EQ(texts(iface.postData).first(), "(none)");
    EXPECT_EQ(texts(iface.userNames), QStringList{"ann"});
    EXPECT_EQ(iface.passwords.count, 0u);
    // The history is saved as part of remembering, in the same order as in memory.
    StringArrayStoreW stored(30);
    stored.loadFromRegistry(prgptr->globalConfig.registry, HKEY_CURRENT_USER, kUrlsKey, -1, 0);
    EXPECT_EQ(texts(stored), texts(iface.webAddresses));
}

TEST(ListEditor, EveryCharacterRoundTrips)
{
    struct Case {
        QString text;      // as stored
        QStringList lines; // as shown
    };
    const Case cases[] = {
        {"a=1&b=two%20words", {"a=1", "b=two words"}},
        {"path=%2Fdir%5Cfile&q=%22%27", {"path=/dir\\\\file", "q=\"'"}},
        {"x=a%2Bb%3Dc%26d&flag", {"x=a+b=c&d", "flag"}},
        {"t=line%0Abreak%09tab", {"t=line\\nbreak\\ttab"}},
        {"u=J%C3%BCrgen%20%F0%9F%98%80", {QString::fromUtf8("u=J\xc3\xbcrgen \xf0\x9f\x98\x80")}},
        {"(none)", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // A line break or tab inside a value is shown as an escape, \n or \t, so one pair stays on
        // one line. Percent codes are read as UTF-8: %C3%BC is the single letter ü.
        const QStringList lines = listEditorLines(c.text, ListMode::NameValue);
        EXPECT_EQ(lines, c.lines);
        // Collecting no lines gives an empty text, not the (none) that stood for the empty list,
        // so that case can't return to its own start.
        EXPECT_EQ(collectListEditorLines(lines, ListMode::NameValue), c.text == "(none)" ? "" : c.text);
    }
    // Every printable ASCII character and the escapes, typed in a value.
    QString all; // a backslash is typed as its escape
    // Runs from ! to ~, 94 characters. The space is left out here, and the stored form must not
    // contain one.
    for (char16_t ch = 0x21; ch < 0x7f; ++ch)
        all.append(ch == u'\\' ? QStringLiteral("\\\\") : QString(QChar(ch)));
    const QString typed = "v=" + all + "\\t\\n\\\\";
    const QString stored = collectListEditorLines({typed}, ListMode::NameValue);
    EXPECT_FALSE(stored.contains(' '));
    // Getting a single line back proves that & and = inside the value were encoded, as a bare &
    // would have split it in two.
    EXPECT_EQ(listEditorLines(stored, ListMode::NameValue), QStringList{typed});
    // Plain mode keeps items as they are.
    EXPECT_EQ(listEditorLines("a;;b c;", ListMode::Plain), (QStringList{"a", "b c"}));
    // Plain items are trimmed and empty ones dropped, and a space inside an item is kept without
    // encoding.
    EXPECT_EQ(collectListEditorLines({" a ", "", "b c"}, ListMode::Plain), "a;b c");
}

TEST(WebDocumentNames, CaptionsComeFromTheUrl)
{
    struct Case {
        std::u16string url;
        std::u16string caption;
    };
    // A short page name is used without its query and fragment. Otherwise the caption is three
    // dots and the last 25 characters: of the 27 in the directory address the first two are lost,
    // and the 33-character page name loses eight. An address shorter than 25 gets the dots too.
    const Case cases[] = {
        {u"http://example.invalid/dir/page.html?x=1#top", u"page.html"},
        {u"http://example.invalid/dir/", u"...tp://example.invalid/dir/"},
        {u"http://a.b/", u"...http://a.b/"},
        {u"http://example.invalid/a-very-long-page-name-indeed.html", u"...ong-page-name-indeed.html"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(documents::webDisplayName(c.url), c.caption) << QString::fromStdU16String(c.url).toStdString();
}

} // namespace
