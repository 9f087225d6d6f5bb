// The histories of the open-from-the-web dialog (URLs, agents, POST bodies,
// languages, user names) with their built-in entries and the agent-list
// upgrade, and the request the dialog's values make. No widgets here.
#pragma once

#include "foundation/StringArrayStoreW.h"

#include <QString>

#include <cstdint>

class fileinfoextraclass;
class interfaceclass;
class QVRegistryExW;

namespace vandrel::web {

inline constexpr char16_t kUrlsKey[] = u"Software\\Orvane\\Vandrel Lite v6\\Editor\\OpenFromWeb";
inline constexpr char16_t kAgentsKey[] = u"Software\\Orvane\\Vandrel Lite v6\\Editor\\OpenFromWebAgents";
inline constexpr char16_t kPostDataKey[] = u"Software\\Orvane\\Vandrel Lite v6\\Editor\\OpenFromWebPOSTData";
inline constexpr char16_t kLanguagesKey[] =
    u"Software\\Orvane\\Vandrel Lite v6\\Editor\\OpenFromWebAcceptLanguages";

inline constexpr int32_t kAgentListVersion = 150209;
inline constexpr int32_t kPostDataListVersion = 150205;
inline constexpr int32_t kLanguageListVersion = 90191;

// Interface option bits the dialog uses.
inline constexpr uint32_t kUseCredentialsFlag40 = 0x80000;
inline constexpr uint32_t kDefaultHttp11Flag4 = 0x20000000;
inline constexpr uint32_t kEnableCookiesFlag5 = 0x100000;
inline constexpr uint32_t kPasswordSecurityFlag3 = 0x40;

// Loads the five lists from the registry, adds the built-in entries to the
// empty ones and upgrades an old agent list (written back at once).
void loadOpenFromWebLists(interfaceclass &iface, QVRegistryExW *registry);
// Adds the built-in entries of a list that is empty (each at the front).
void addBuiltInAgents(StringArrayStoreW &agents);
void addBuiltInLanguages(StringArrayStoreW &languages);
// The upgrade of a stored agent list below kAgentListVersion; true when it
// changed the list.
bool upgradeAgentList(StringArrayStoreW &agents);

// What the dialog's fields hold when OK is pressed.
struct OpenFromWebValues {
    QString url;
    QString agent;
    QString postData;
    QString language;
    QString user;
    QString password;
    bool useCredentials = false;
    bool http11 = true;
};

// The URL as OK makes it: trimmed, "http://" in front unless it begins with
// "http" (any case).
QString normaliseWebUrl(const QString &url);
// Puts each value at the front of its history and writes the lists
// ("(not specified)" and "(none)" stand for empty values). Passwords are
// never written to the registry. False when a list could not be written.
bool rememberOpenFromWebValues(interfaceclass &iface, QVRegistryExW *registry, const OpenFromWebValues &values);
// The request record the values make (flags5: cookies allowed by 0x100000).
fileinfoextraclass *buildRequest(const OpenFromWebValues &values, uint32_t flags5);

} // namespace vandrel::web
