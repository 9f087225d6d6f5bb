// Documents opened from the web: the request record a document keeps, and
// the names taken from its URL.
#include "documents/fileinfoclass.h"

#include "core/ForeignParts.h"

#include <string>

void fileinfoclass::setWebOrigin(fileinfoextraclass **record, unsigned f)
{
    if (webOrigin)
        PointerArrayDeleter<fileinfoextraclass>::destroy(webOrigin);
    webOrigin = nullptr;
    if (!record)
        return;
    webOrigin = *record;
    *record = nullptr;
    if (webOrigin && !(f & 0x2) && webAccess.codePage)
        codePage = webAccess.codePage(webOrigin, codePage);
}

StrStoreW fileinfoclass::webUrl() const
{
    return webOrigin && webAccess.url ? webAccess.url(webOrigin) : StrStoreW();
}

namespace documents {

// The display name of a web document: the last path segment of its URL
// without query and fragment; "..." and the URL's last 25 characters when
// that is empty or longer than 25.
std::u16string webDisplayName(std::u16string_view url)
{
    std::u16string_view path = url.substr(0, url.find_first_of(u"?#"));
    const size_t slash = path.rfind(u'/');
    std::u16string_view segment = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
    if (!segment.empty() && segment.size() <= 25)
        return std::u16string(segment);
    return u"..." + std::u16string(url.size() > 25 ? url.substr(url.size() - 25) : url);
}

// Steps 0x8 and 0x10 of getName for a document with a request record;
// false when the record gives no text.
bool webName(const fileinfoclass &doc, std::u16string &out, unsigned flags)
{
    if (!doc.webOrigin || doc.isFile == 1)
        return false;
    const StrStoreW url = doc.webUrl();
    if (flags & 0x10) {
        if (url.isEmpty())
            return false;
        out = webDisplayName(url.view());
        return true;
    }
    StrStoreW chosen = url;
    if ((flags & 0x20) && fileinfoclass::webAccess.location) {
        const StrStoreW location = fileinfoclass::webAccess.location(doc.webOrigin);
        if (!location.isEmpty())
            chosen = location;
    }
    if (chosen.isEmpty())
        return false;
    out = std::u16string(chosen.view());
    return true;
}

} // namespace documents
