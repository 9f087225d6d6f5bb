// Reading the colour document and the syntax documents into the model.
#include "ParserCore.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

#include <climits>

namespace vandrel::schemes {

namespace {

const QString kCRLF = QStringLiteral("\r\n");

// Joins the element's direct text and CDATA pieces. Text inside child elements and comments is
// left out, so text split by a comment comes out in one piece.
QString elementText(const QDomElement &el)
{
    QString s;
    for (QDomNode n = el.firstChild(); !n.isNull(); n = n.nextSibling())
        if (n.isText() || n.isCDATASection())
            s += n.nodeValue();
    return s;
}

std::vector<QDomElement> children(const QDomElement &el, const QString &name)
{
    std::vector<QDomElement> out;
    for (QDomElement c = el.firstChildElement(name); !c.isNull(); c = c.nextSiblingElement(name))
        out.push_back(c);
    return out;
}

// The element written back as XML. Rules and blocks keep it, and the error messages quote it as
// the code being read.
QString markup(const QDomElement &el)
{
    QString s;
    QTextStream ts(&s);
    el.save(ts, 0);
    return s;
}

std::u16string u16(const QString &s)
{
    return std::u16string(reinterpret_cast<const char16_t *>(s.utf16()), static_cast<size_t>(s.size()));
}

QStringList splitList(const QString &s)
{
    static const QRegularExpression sep(QStringLiteral("[ \\t,;]+"));
    return s.split(sep, Qt::SkipEmptyParts);
}

// Accepts a name that can stand as a file name inside the scheme folder: no separators, no parent
// steps, not absolute, not empty. obtain() asks this when it opens a file itself; a loader gets
// the name as it is.
bool nameIsSafe(const QString &name)
{
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && !name.contains(QStringLiteral(".."))
        && !QDir::isAbsolutePath(name);
}

// A document's text with the place it came from: the path of the file, or the name where a loader
// supplied it. Error messages show that place.
struct Obtained {
    QByteArray text;
    QString pathOrName;
};

// Reads a scheme document by name through the loader, else from the folder.
// Throws the "alone" message through fail(kind, message).
template <typename Fail>
Obtained obtain(const QString &name, const SchemeLoader &loader, const QString &dir, Fail fail)
{
    // fail has to throw: after a refused name or a file that did not open, nothing here returns
    // early, and the code would go on to read.
    Obtained o;
    if (loader) {
        // Whatever the loader throws of these types is passed to fail as a kind and a text, so the
        // caller's own exception type leaves this function.
        try {
            o.text = loader(name);
        } catch (const ELMDEditDocumentError &e) {
            fail(QString::fromLatin1(e.className()), e.message());
        } catch (const ELMDEditParserError &e) {
            fail(QString::fromLatin1(e.className()), e.message());
        } catch (const std::exception &e) {
            fail(QStringLiteral("Exception"), QString::fromUtf8(e.what()));
        }
        o.pathOrName = name;
        return o;
    }
    // With dir schemes and name cpp the path is schemes/cpp.xml; an empty dir leaves cpp.xml,
    // relative to the current folder.
    QString path = dir;
    if (!path.isEmpty() && !path.endsWith(u'/'))
        path += u'/';
    path += name + QStringLiteral(".xml");
    if (!nameIsSafe(name))
        fail(QStringLiteral("EFOpenError"), QStringLiteral("Cannot open file \"%1\". Not a plain scheme name").arg(path));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        fail(QStringLiteral("EFOpenError"), QStringLiteral("Cannot open file \"%1\". %2").arg(path, f.errorString()));
    o.text = f.readAll();
    o.pathOrName = path;
    return o;
}

// Scheme documents nest a few levels. QDomDocument takes time in the square
// of the nesting (tens of thousands of open elements took it minutes), so a
// document nested deeper than this is refused before it is read.
constexpr int kMaxXmlDepth = 256;

// Reads the text twice: a streaming pass that counts open elements, then the DOM parse. Malformed
// text ends the streaming pass without a message, and setContent() then reports it with its line
// and column. As with obtain(), fail has to throw.
template <typename Fail>
QDomDocument parseXml(const QByteArray &text, Fail fail)
{
    QXmlStreamReader reader(text);
    // depth is 1 inside the root element, so level 256 is still accepted and the start of level
    // 257 fails. End elements count down again, so siblings do not add up.
    for (int depth = 0; !reader.atEnd();) {
        const QXmlStreamReader::TokenType t = reader.readNext();
        if (t == QXmlStreamReader::EndElement)
            --depth;
        else if (t == QXmlStreamReader::StartElement && ++depth > kMaxXmlDepth)
            fail(QStringLiteral("EXmlParseError"), QStringLiteral("Elements are nested more than %1 levels deep "
                                                                  "(line %2, column %3)")
                                                       .arg(kMaxXmlDepth)
                                                       .arg(reader.lineNumber())
                                                       .arg(reader.columnNumber()));
    }
    QDomDocument doc;
    QString message;
    int line = 0, column = 0;
    if (!doc.setContent(text, false, &message, &line, &column))
        fail(QStringLiteral("EXmlParseError"),
             QStringLiteral("%1 (line %2, column %3)").arg(message).arg(line).arg(column));
    return doc;
}

// Turns #RRGGBB or a colour name into a number with red in the lowest byte. out is written only on
// success, so the caller's value stays when the text is not a colour.
bool parseColor(QString v, uint32_t &out)
{
    struct Named {
        const char *name;
        uint32_t value;
    };
    // These values have red in the lowest byte already, so Red is 0xFF just as #FF0000 becomes
    // 0xFF. They are returned without conversion.
    static const Named names[] = {
        {"Black", 0x0}, {"Maroon", 0x80}, {"Green", 0x8000}, {"Olive", 0x8080}, {"Navy", 0x800000},
        {"Purple", 0x800080}, {"Teal", 0x808000}, {"Gray", 0x808080}, {"Silver", 0xC0C0C0}, {"Red", 0xFF},
        {"Lime", 0xFF00}, {"Yellow", 0xFFFF}, {"Blue", 0xFF0000}, {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00},
        {"White", 0xFFFFFF}, {"MoneyGreen", 0xC0DCC0}, {"SkyBlue", 0xF0CAA6}, {"Cream", 0xF0FBFF},
        {"MedGray", 0xA4A0A0}, {"None", 0x1FFFFFFF}, {"Default", 0x20000000},
        {"ScrollBar", 0xFF000000}, {"Background", 0xFF000001}, {"ActiveCaption", 0xFF000002},
        {"InactiveCaption", 0xFF000003}, {"Menu", 0xFF000004}, {"Window", 0xFF000005},
        {"WindowFrame", 0xFF000006}, {"MenuText", 0xFF000007}, {"WindowText", 0xFF000008},
        {"CaptionText", 0xFF000009}, {"ActiveBorder", 0xFF00000A}, {"InactiveBorder", 0xFF00000B},
        {"AppWorkSpace", 0xFF00000C}, {"Highlight", 0xFF00000D}, {"HighlightText", 0xFF00000E},
        {"BtnFace", 0xFF00000F}, {"BtnShadow", 0xFF000010}, {"GrayText", 0xFF000011}, {"BtnText", 0xFF000012},
        {"InactiveCaptionText", 0xFF000013}, {"BtnHighlight", 0xFF000014}, {"3DDkShadow", 0xFF000015},
        {"3DLight", 0xFF000016}, {"InfoText", 0xFF000017}, {"InfoBk", 0xFF000018}, {"HotLight", 0xFF00001A},
        {"GradientActiveCaption", 0xFF00001B}, {"GradientInactiveCaption", 0xFF00001C},
        {"MenuHighlight", 0xFF00001D}, {"MenuBar", 0xFF00001E},
    };
    v = v.trimmed();
    if (v.startsWith(u'#')) {
        QString digits = v.mid(1);
        if (digits.size() > 6)
            return false;
        // Checked digit by digit before toUInt(), so a sign, a blank or a 0x prefix is refused.
        for (QChar c : digits)
            if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
                return false;
        // Short values are filled with zeros on the left: #FF is read as #0000FF, which is blue,
        // and # alone is black.
        digits = QString(6 - digits.size(), u'0') + digits;
        bool ok = false;
        uint32_t rgb = digits.toUInt(&ok, 16);
        if (!ok)
            return false;
        // Swaps red and blue: #FF8000 gives r 0xFF, g 0x80 and b 0, and out becomes 0x0080FF.
        uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
        out = r | (g << 8) | (b << 16);
        return true;
    }
    for (const Named &n : names) {
        if (v.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0) {
            out = n.value;
            return true;
        }
    }
    return false;
}

} // namespace

// main used in document cpp becomes cpp.main, while html.main stays as it is. A dot anywhere marks
// the reference as qualified already.
QString qualify(const QString &reference, const QString &document)
{
    return reference.contains(u'.') ? reference : document + u'.' + reference;
}

// The part before the first dot: cpp for cpp.main. An unqualified name gives an empty string,
// which findOrLoad() treats as an error.
QString documentPart(const QString &qualified)
{
    int dot = qualified.indexOf(u'.');
    return dot < 0 ? QString() : qualified.left(dot);
}

ParserCore::~ParserCore() = default;

// ---------------- errors ----------------

void ParserCore::schemeError(const QString &message) const
{
    // Collects the document, scheme, rule and block being read and throws. It does not return, and
    // callers depend on that: readBool() and blockExpression() end in this call without a return
    // value.
    QString s = QStringLiteral("Scheme loading error: ") + kCRLF + message + kCRLF + QStringLiteral("--------")
        + QStringLiteral("Current document: ") + FCurDocName + QStringLiteral(", ") + FCurDocPath + kCRLF
        + QStringLiteral("Current scheme name: ") + FCurSchemeName + kCRLF;
    // Quoted while a rule is being read. The readers clear FCurRule and FCurBlock when they
    // finish, or a later error would show code that has nothing to do with it.
    if (!FCurRule.isEmpty())
        s += QStringLiteral("Current rule code: ") + kCRLF + QStringLiteral("--------") + FCurRule + kCRLF
            + QStringLiteral("--------");
    if (!FCurBlock.isEmpty())
        s += QStringLiteral("Current block code: ") + kCRLF + QStringLiteral("--------") + FCurBlock + kCRLF
            + QStringLiteral("--------");
    throw ELMDSyntaxSchemeLoadError(s);
}

void ParserCore::documentError(const QString &message) const
{
    throw ELMDSyntaxSchemeLoadError(QStringLiteral("Schemes document loading error: ") + kCRLF + message + kCRLF
                                    + QStringLiteral("--------") + QStringLiteral("Current document: ") + FCurDocName
                                    + QStringLiteral(", ") + FCurDocPath);
}

// ---------------- token registry ----------------

int ParserCore::RegisterToken(std::unique_ptr<TTokenProps> token)
{
    // The ID is the token's index in FTokenProps and FTokenFacts, so taking a single token out
    // would shift the IDs after it.
    int id = static_cast<int>(FTokenProps.size());
    token->ID = id;
    // Codes come from one counter that ResolveCode() also uses for token contents, so a code names
    // one token or one content. ID and code drift apart: after three tokens with codes 0 to 2 and
    // a content with code 3, the next token has ID 3 and code 4.
    token->DefaultContentID = ++FTokenID;
    QString key = token->Name.toLower();
    if (!FTokenIndex.contains(key))
        FTokenIndex.insert(key, id);
    FTokenProps.push_back(std::move(token));
    FTokenFacts.emplace_back();
    refreshTokenFacts(id);
    return id;
}

// Copies a token's attributes, default code and one-unit contents into flat records. It has to run
// again after the token's attributes or content words change, as ResolveCode() does for a new
// word.
void ParserCore::refreshTokenFacts(int id)
{
    const TTokenProps &t = *FTokenProps[static_cast<size_t>(id)];
    TokenFacts &f = FTokenFacts[static_cast<size_t>(id)];
    f.Background = t.Attributes.BackgroundColor;
    f.Text = t.Attributes.TextColor;
    f.FontStyle = t.Attributes.FontStyle;
    f.Set = t.Attributes.AttributesSet;
    f.Custom = t.Attributes.CustomAttributes != nullptr;
    f.HasContent = t.ContentMap.Count() > 0 || t.ContentMapCI.Count() > 0;
    f.ContentID = static_cast<uint32_t>(t.DefaultContentID);
    // All the content codes held here are reset, not this token's alone, so none can outlast a
    // change of words.
    for (ContentCode &c : contentCodes_)
        c = ContentCode{};
    if (!f.HasContent)
        return;
    // UINT32_MAX marks a token without a row. A row is taken once, when the token first has
    // content, and later calls write over it in place.
    if (unitRows_.size() <= static_cast<size_t>(id))
        unitRows_.resize(FTokenProps.size(), UINT32_MAX);
    uint32_t &row = unitRows_[static_cast<size_t>(id)];
    if (row == UINT32_MAX) {
        row = static_cast<uint32_t>(unitCodes_.size());
        unitCodes_.resize(unitCodes_.size() + 2 * kUnitCodes);
    }
    // A row has two halves of kUnitCodes entries, case-sensitive first, then caseless. The entry
    // for a unit is the code of the word made of that single unit, or the token's default code
    // when there is none, so a lookup needs no search in the maps.
    for (int caseless = 0; caseless < 2; ++caseless) {
        const TKeywordMap &map = caseless ? t.ContentMapCI : t.ContentMap;
        for (char16_t u = 0; u < kUnitCodes; ++u) {
            const int found = map.Find(&u, 1);
            unitCodes_[row + static_cast<size_t>(caseless * kUnitCodes + u)] =
                found >= 0 ? static_cast<uint32_t>(map.IdAt(found)) : f.ContentID;
        }
    }
}

int ParserCore::FindTokenID(const QString &name) const
{
    return FTokenIndex.value(name.toLower(), -1);
}

// Tries the reference as written, then with the current document's name before it, and registers a
// new token when both fail. With comment in document cpp that means comment, then cpp.comment,
// then a new cpp.comment without attributes. An unknown name is thus not an error, and the result
// is always a valid index.
int ParserCore::ResolveTokenId(const QString &reference)
{
    int id = FindTokenID(reference);
    if (id >= 0)
        return id;
    QString q = FCurDocName + u'.' + reference;
    id = FindTokenID(q);
    if (id >= 0)
        return id;
    auto t = std::make_unique<TTokenProps>();
    t->Name = q;
    return RegisterToken(std::move(t));
}

// Turns a name like symbol:{ into the code for that content, or a bare token name into the token's
// default code. Unknown tokens and contents are created on the way, so compiling a syntax block
// can add to the registry.
uint32_t ParserCore::ResolveCode(const QString &codeName)
{
    // The first colon separates, so symbol:: means the content : of symbol.
    int colon = codeName.indexOf(u':');
    QString tokenPart = (colon < 0 ? codeName : codeName.left(colon)).trimmed();
    QString content = colon < 0 ? QString() : codeName.mid(colon + 1).trimmed();
    if (tokenPart == QLatin1String("kw"))
        tokenPart = QStringLiteral("keyword");
    else if (tokenPart == QLatin1String("sym"))
        tokenPart = QStringLiteral("symbol");
    if (tokenPart.isEmpty())
        schemeError(QStringLiteral("Malformed int-code name: ") + codeName);
    const int id = ResolveTokenId(tokenPart);
    TTokenProps &t = *FTokenProps[static_cast<size_t>(id)];
    if (colon < 0)
        return static_cast<uint32_t>(t.DefaultContentID);
    // The lookup minds case, so Begin and begin get separate codes here, and a word seen before
    // gives back its old code.
    std::u16string w = u16(content);
    int found = t.ContentMap.Find(w.data(), static_cast<int>(w.size()));
    if (found >= 0)
        return static_cast<uint32_t>(t.ContentMap.IdAt(found));
    int code = ++FTokenID;
    t.ContentMap.AddWord(w, code);
    // In the caseless map the entry that AddWord() returns is given the new code in either case,
    // whether the word was new there or not.
    int ci = t.ContentMapCI.AddWord(w, code);
    t.ContentMapCI.SetIdAt(ci, code);
    refreshTokenFacts(id);
    return static_cast<uint32_t>(code);
}

// Unlike FindTokenID() this minds case. comment finds comment and cpp.comment, but not
// linecomment, since the suffix tested begins with the dot. The list is empty until a load has
// finished.
std::vector<int> ParserCore::GetAllTokenIDs(const QString &name) const
{
    std::vector<int> out;
    if (!FSchemeLoaded)
        return out;
    const QString suffix = u'.' + name;
    for (const auto &t : FTokenProps)
        if (t->Name == name || t->Name.endsWith(suffix))
            out.push_back(t->ID);
    return out;
}

// ---------------- colour document ----------------

void ParserCore::readColorDocument(const QString &name)
{
    // Used until the document has been read and parsed; the later fail adds the path or name that
    // obtain() reports.
    auto failAlone = [&](const QString &kind, const QString &message) {
        throw ELMDColorSchemeLoadError(
            QStringLiteral("Error %1 on loading color scheme contents. Original message: %2").arg(kind, message));
    };
    // When no loader is set, the colour document comes from a folder of its own, or from the
    // scheme folder if that one is empty.
    Obtained o = obtain(name, FColorLoader, FAttrsDir.isEmpty() ? FSchemesDir : FAttrsDir, failAlone);
    QDomDocument doc = parseXml(o.text, failAlone);
    auto fail = [&](const QString &message) {
        throw ELMDColorSchemeLoadError(message + kCRLF + QStringLiteral("Attributes document: ") + o.pathOrName);
    };
    QDomElement root = doc.firstChildElement(QStringLiteral("Attributes"));
    if (root.isNull())
        fail(QStringLiteral("Can't find root <Attributes> node."));
    for (const QDomElement &el : children(root, QStringLiteral("Token"))) {
        auto readErr = [&](const QString &inner) { fail(QStringLiteral("<Token> node reading error: ") + inner); };
        auto t = std::make_unique<TTokenProps>();
        t->Name = el.attribute(QStringLiteral("name")).trimmed();
        if (t->Name.isEmpty())
            readErr(QStringLiteral("<Token> node should have 'name' attribute"));
        TLMDEditAttributes &a = t->Attributes;
        for (const char *attr : {"backgroundColor", "textColor"}) {
            QString v = el.attribute(QLatin1String(attr)).trimmed();
            // An empty attribute counts as absent. The Set bit records that a colour was given,
            // which the value alone can't show, since black is 0.
            if (v.isEmpty())
                continue;
            uint32_t c = 0;
            if (!parseColor(v, c))
                readErr(QStringLiteral("Invalid color format for attribute '%1'").arg(QLatin1String(attr)));
            if (attr[0] == 'b') {
                a.BackgroundColor = c;
                a.AttributesSet |= TLMDEditAttributes::SetBackground;
            } else {
                a.TextColor = c;
                a.AttributesSet |= TLMDEditAttributes::SetText;
            }
        }
        if (el.hasAttribute(QStringLiteral("fontStyle"))) {
            // fontStyle given but empty still sets the bit with style 0, so the token states plain
            // text explicitly and differs from one that says nothing.
            uint8_t style = 0;
            for (const QString &w : splitList(el.attribute(QStringLiteral("fontStyle")))) {
                QString word = w.trimmed().toLower();
                if (word == QLatin1String("bold"))
                    style |= TLMDEditAttributes::Bold;
                else if (word == QLatin1String("italic"))
                    style |= TLMDEditAttributes::Italic;
                else if (word == QLatin1String("underline"))
                    style |= TLMDEditAttributes::Underline;
                else if (word == QLatin1String("strikeout"))
                    style |= TLMDEditAttributes::Strikeout;
                else
                    readErr(QStringLiteral("Invalid 'fontStyle' attribute value: ") + w.trimmed());
            }
            a.FontStyle = style;
            a.AttributesSet |= TLMDEditAttributes::SetFontStyle;
        }
        // The attributes of all CustomAttributes children go into one table. It is attached only
        // when it holds something, so a null pointer means there is none.
        auto custom = std::make_shared<CustomAttributeTable>();
        for (const QDomElement &c : children(el, QStringLiteral("CustomAttributes"))) {
            QDomNamedNodeMap attrs = c.attributes();
            for (int i = 0; i < attrs.count(); ++i) {
                QDomAttr at = attrs.item(i).toAttr();
                custom->insert(at.name().trimmed(), at.value().trimmed());
            }
        }
        if (!custom->isEmpty()) {
            a.CustomAttributes = std::move(custom);
            a.AttributesSet |= TLMDEditAttributes::SetCustom;
        }
        // Has to come before RegisterToken(), which accepts a second token of the same name and
        // leaves the first in the index.
        if (FindTokenID(t->Name) >= 0)
            fail(QStringLiteral("Attribute 'name' of node <Token> or <TokenAlias> should be unique. Found duplicate: %1")
                     .arg(t->Name));
        RegisterToken(std::move(t));
    }
}

// ---------------- syntax documents ----------------

class SchemeDocReader {
public:
    // The reader works on the parser's own state: it sets FCurRule and FCurBlock for error
    // messages, and registers tokens and codes as it meets them.
    SchemeDocReader(ParserCore &p) : p_(p) {}

    bool readBool(const QDomElement &el, const QString &attr, bool def)
    {
        if (!el.hasAttribute(attr))
            return def;
        QString v = el.attribute(attr).trimmed().toLower();
        if (v == QLatin1String("1") || v == QLatin1String("true"))
            return true;
        if (v == QLatin1String("0") || v == QLatin1String("false"))
            return false;
        p_.schemeError(QStringLiteral("Malformed boolean attribute %1. 0/1 of \"true\"/\"false\" required").arg(attr));
    }

    // def is returned without the range check, so a caller can use a value outside the range, such
    // as -1 with a lower bound of 0, to mean not given. Reading as 64 bits lets 3000000000 be
    // reported as out of range and not as malformed.
    int readInt(const QDomElement &el, const QString &attr, int def, int lo, int hi)
    {
        if (!el.hasAttribute(attr))
            return def;
        bool ok = false;
        qlonglong v = el.attribute(attr).trimmed().toLongLong(&ok);
        if (!ok)
            p_.schemeError(QStringLiteral("Malformed int attribute %1").arg(attr));
        if (v < lo || v > hi)
            p_.schemeError(QStringLiteral("Int attribute %1 should be in range (%2 given instead): [%3, %4]")
                               .arg(attr)
                               .arg(v)
                               .arg(lo)
                               .arg(hi));
        return static_cast<int>(v);
    }

    // Expression of a rule: attribute, else the element's own text.
    QString ruleExpression(const QDomElement &el, const QString &attr, bool *fromText)
    {
        // The text is returned untrimmed; trimming serves just to see whether there is anything in
        // it. fromText lets the caller word its error message.
        QString v = el.attribute(attr);
        *fromText = false;
        if (v.trimmed().isEmpty()) {
            v = elementText(el);
            *fromText = true;
        }
        if (v.trimmed().isEmpty())
            p_.schemeError(QStringLiteral("Regex attribute '%1' and node text is empty in regex node '%2'")
                               .arg(attr, el.tagName()));
        return v;
    }

    // Expression of a block part: attribute, else the child's text.
    QString blockExpression(const QDomElement &el, const QString &attr, const QString &child, bool *fromChild)
    {
        // The attribute wins when both are there. The child may still matter then, because
        // readBlock() also takes word and token attributes from it.
        QString v = el.attribute(attr);
        QDomElement c = el.firstChildElement(child);
        *fromChild = !c.isNull();
        if (!v.trimmed().isEmpty())
            return v;
        if (!c.isNull()) {
            v = elementText(c);
            if (v.trimmed().isEmpty())
                p_.schemeError(QStringLiteral("Regex subnode '%1' is empty in node '%2'").arg(child, el.tagName()));
            return v;
        }
        p_.schemeError(QStringLiteral("Regex attribute '%1' is empty in node '%2'").arg(attr, el.tagName()));
    }

    std::shared_ptr<const RuleRegex> compileRule(const QString &expr, bool caseless, const QString &seps,
                                                 const QString &chars, const std::function<QString(const QString &)> &msg)
    {
        QString error;
        auto r = RuleRegex::compileShared(u16(expr), caseless, u16(seps), u16(chars), &error);
        if (!r)
            p_.schemeError(msg(error));
        return r;
    }

    // token<n> attributes (with a prefix) for groups below the count.
    bool readTokens(const QDomElement &el, const QString &prefix, int groups, std::vector<int> &row)
    {
        // One entry per group, -1 for a group without a token: with three groups and token1 alone
        // the row is -1, id, -1. The row is reset first, so a second call for the same row
        // replaces the first.
        row.assign(static_cast<size_t>(groups), -1);
        bool any = false;
        for (int n = 0; n < groups; ++n) {
            QString name = QStringLiteral("%1token%2").arg(prefix).arg(n);
            if (!el.hasAttribute(name))
                continue;
            QString v = el.attribute(name).trimmed();
            if (v.isEmpty())
                p_.schemeError(QStringLiteral("Token attribute '%1' should be valid token reference!").arg(name));
            row[static_cast<size_t>(n)] = p_.ResolveTokenId(v);
            any = true;
        }
        return any;
    }

    static bool hasAnyTokenAttribute(const QDomElement &el)
    {
        static const QRegularExpression re(QStringLiteral("^token\\d+$"));
        QDomNamedNodeMap attrs = el.attributes();
        for (int i = 0; i < attrs.count(); ++i)
            if (re.match(attrs.item(i).toAttr().name()).hasMatch())
                return true;
        return false;
    }

    // The element's own characters are added to the scheme's; they do not replace them.
    QString wordAttr(const QDomElement &el, const QString &name, const QString &schemeValue)
    {
        return el.attribute(name) + schemeValue;
    }

    void readRegex(TScheme *s, const QDomElement &el)
    {
        p_.FCurRule = markup(el);
        auto r = std::make_unique<TRule>();
        r->Kind = RuleKind::Regex;
        r->FXml = p_.FCurRule;
        r->FScheme = s;
        r->Priority = readInt(el, QStringLiteral("priority"), 0, 0, INT_MAX);
        QString seps = wordAttr(el, QStringLiteral("moreWordSeparators"), QString::fromStdU16String(s->MoreWordSeparators));
        QString chars = wordAttr(el, QStringLiteral("moreWordChars"), QString::fromStdU16String(s->MoreWordChars));
        bool fromText = false;
        QString expr = ruleExpression(el, QStringLiteral("regex"), &fromText);
        r->StartRegex = compileRule(expr, s->AllIgnoreCase, seps, chars, [&](const QString &err) {
            return fromText ? QStringLiteral("Error in regex node text in regex node '%1': regex: %2, error: %3")
                                  .arg(el.tagName(), expr, err)
                            : QStringLiteral("Error in '%1' attribute in %2 node: regex: %3, error: %4")
                                  .arg(QStringLiteral("regex"), el.tagName(), expr, err);
        });
        // Used as the key in the rule hash that resolveScheme() builds: the rule is filed under
        // the characters that can begin its match.
        r->Accepted = r->StartRegex->firstChars();
        r->LineBound = readBool(el, QStringLiteral("lineBound"), false);
        // A rule hands its match to an inner scheme or colours its groups by token, not both. A
        // group number past the last one falls back to -1, and the token row is still filled with
        // -1 for each group, so it has the same length either way.
        if (el.hasAttribute(QStringLiteral("innerScheme"))) {
            if (hasAnyTokenAttribute(el))
                p_.schemeError(QStringLiteral("Regex node can't contain both 'innerScheme' and 'token' attributes!"));
            r->InnerSchemeName = el.attribute(QStringLiteral("innerScheme")).trimmed();
            if (r->InnerSchemeName.isEmpty())
                p_.schemeError(QStringLiteral("innerScheme should be set and be valid scheme reference!"));
            int g = readInt(el, QStringLiteral("innerContentGroup"), -1, 0, INT_MAX);
            r->FInnerContentGroup = g < r->StartRegex->groupCount() ? g : -1;
            r->Tokens[0].assign(static_cast<size_t>(r->StartRegex->groupCount()), -1);
        } else {
            r->HasTokens[0] = readTokens(el, QString(), r->StartRegex->groupCount(), r->Tokens[0]);
        }
        s->FRules.push_back(std::move(r));
        p_.FCurRule.clear();
    }

    // Reads a block rule. A chain block has a name and an end but no start: it is entered through
    // the chainBlock attribute of a rule in the same scheme, which resolveScheme() links by name.
    void readBlock(TScheme *s, const QDomElement &el, bool chain)
    {
        p_.FCurRule = markup(el);
        auto r = std::make_unique<TRule>();
        r->Kind = chain ? RuleKind::ChainBlock : RuleKind::RegexBlock;
        r->IsBlockRule = true;
        r->FXml = p_.FCurRule;
        r->FScheme = s;
        r->Priority = readInt(el, QStringLiteral("priority"), 0, 0, INT_MAX);
        const QString tag = el.tagName();
        if (chain) {
            QString name = el.attribute(QStringLiteral("name")).trimmed();
            QString q = s->Name + u'.' + name;
            bool dup = false;
            for (const auto &other : s->FRules)
                dup = dup || other->Name == q;
            if (name.isEmpty() || dup)
                p_.schemeError(QStringLiteral("Chain block should have unique name in scheme"));
            r->Name = q;
        }
        QDomElement startEl = el.firstChildElement(QStringLiteral("Start"));
        QDomElement endEl = el.firstChildElement(QStringLiteral("End"));
        // With a Start or End child the attribute is read from the child; without one, from the
        // block under a prefix, as in start_moreWordChars. The scheme's characters are added in
        // both cases.
        auto words = [&](const QDomElement &child, const QString &prefix, const QString &attr, const std::u16string &sc) {
            QString v = child.isNull() ? el.attribute(prefix + attr) : child.attribute(attr);
            return v + QString::fromStdU16String(sc);
        };
        QString startExpr;
        if (!chain) {
            bool fromChild = false;
            startExpr = blockExpression(el, QStringLiteral("start"), QStringLiteral("Start"), &fromChild);
            QString seps = words(startEl, QStringLiteral("start_"), QStringLiteral("moreWordSeparators"), s->MoreWordSeparators);
            QString chars = words(startEl, QStringLiteral("start_"), QStringLiteral("moreWordChars"), s->MoreWordChars);
            r->StartRegex = compileRule(startExpr, s->AllIgnoreCase, seps, chars, [&](const QString &err) {
                return fromChild ? QStringLiteral("Error in '%1' subnode in %2 node: regex: %3, error: %4")
                                       .arg(QStringLiteral("Start"), tag, startExpr, err)
                                 : QStringLiteral("Error in '%1' attribute in %2 node: regex: %3, error: %4")
                                       .arg(QStringLiteral("start"), tag, startExpr, err);
            });
            r->Accepted = r->StartRegex->firstChars();
        }
        bool endFromChild = false;
        QString endExpr = blockExpression(el, QStringLiteral("end"), QStringLiteral("End"), &endFromChild);
        r->EndSeparators = u16(words(endEl, QStringLiteral("end_"), QStringLiteral("moreWordSeparators"), s->MoreWordSeparators));
        r->EndWordChars = u16(words(endEl, QStringLiteral("end_"), QStringLiteral("moreWordChars"), s->MoreWordChars));
        r->EndPattern = u16(endExpr);
        r->EndCaseless = s->AllIgnoreCase;
        // An end with $n references can't be compiled for good until the start has matched. It is
        // compiled here with nothing to put in for them, which checks the syntax and gives the
        // group count, and the pattern, case flag and word characters are kept in the rule.
        r->EndNeedsVariables = RuleRegex::refersToVariables(r->EndPattern);
        {
            QString error;
            std::u16string pat = r->EndNeedsVariables ? RuleRegex::substitute(r->EndPattern, nullptr) : r->EndPattern;
            r->EndRegex = RuleRegex::compileShared(pat, r->EndCaseless, r->EndSeparators, r->EndWordChars, &error);
            if (!r->EndRegex)
                p_.schemeError(endFromChild ? QStringLiteral("Error in '%1' subnode in %2 node: regex: %3, error: %4")
                                                  .arg(QStringLiteral("End"), tag, endExpr, error)
                                            : QStringLiteral("Error in '%1' attribute in %2 node: regex: %3, error: %4")
                                                  .arg(QStringLiteral("end"), tag, endExpr, error));
            // The text put in for a reference can begin with anything, so all characters have to
            // be accepted. A fixed end uses the set for matches before the end of the text, which
            // is narrower for an end like x|$.
            if (r->EndNeedsVariables)
                r->EndAccepted.setAll();
            else
                r->EndAccepted = r->EndRegex->firstCharsBeforeEnd();
        }
        if (!chain) {
            int groups = r->StartRegex->groupCount();
            // Token attributes on the child win as a group: the prefixed ones on the block are
            // read when the child has none at all, and are not mixed in.
            bool any = !startEl.isNull() && readTokens(startEl, QString(), groups, r->Tokens[0]);
            if (!any)
                any = readTokens(el, QStringLiteral("start_"), groups, r->Tokens[0]);
            r->HasTokens[0] = any;
        }
        {
            int groups = r->EndRegex->groupCount();
            bool any = !endEl.isNull() && readTokens(endEl, QString(), groups, r->Tokens[1]);
            if (!any)
                any = readTokens(el, QStringLiteral("end_"), groups, r->Tokens[1]);
            r->HasTokens[1] = any;
        }
        r->InnerSchemeName = el.attribute(QStringLiteral("innerScheme")).trimmed();
        if (r->InnerSchemeName.isEmpty())
            p_.schemeError(QStringLiteral("innerScheme should be set and be valid scheme reference!"));
        r->CloseInnerSchemesOnMatchEnd = readBool(el, QStringLiteral("closeInnerSchemes"), false);
        int g = readInt(el, QStringLiteral("innerContentGroup"), -1, 0, INT_MAX);
        if (!chain && g >= r->StartRegex->groupCount())
            p_.schemeError(QStringLiteral("innerContentGroup should be < %1 (start regex sub-expressions count)!")
                               .arg(r->StartRegex->groupCount()));
        r->FInnerContentGroup = chain ? -1 : g;
        // The name is completed with this scheme's own, so a chain stays within one scheme. The
        // target may come later in the document; it is looked up once all the rules are read.
        QString chainName = el.attribute(QStringLiteral("chainBlock")).trimmed();
        if (!chainName.isEmpty())
            r->ChainedBlockRuleName = s->Name + u'.' + chainName;
        r->LineBound = readBool(el, QStringLiteral("lineBound"), false);
        s->FRules.push_back(std::move(r));
        p_.FCurRule.clear();
    }

    void readKeywordRegex(TScheme *s, const QDomElement &el)
    {
        p_.FCurRule = markup(el);
        auto r = std::make_unique<TRule>();
        r->Kind = RuleKind::Keywords;
        r->FXml = p_.FCurRule;
        r->FScheme = s;
        // -1 can't be written in the document, where the range starts at 0, so it sets a rule
        // without a priority apart from the others.
        r->Priority = readInt(el, QStringLiteral("priority"), -1, 0, INT_MAX);
        QString seps = wordAttr(el, QStringLiteral("moreWordSeparators"), QString::fromStdU16String(s->MoreWordSeparators));
        QString chars = wordAttr(el, QStringLiteral("moreWordChars"), QString::fromStdU16String(s->MoreWordChars));
        bool fromText = false;
        QString expr = ruleExpression(el, QStringLiteral("regex"), &fromText);
        r->StartRegex = compileRule(expr, s->KeywordsIgnoreCase, seps, chars, [&](const QString &err) {
            return fromText ? QStringLiteral("Error in regex node text in regex node '%1': regex: %2, error: %3")
                                  .arg(el.tagName(), expr, err)
                            : QStringLiteral("Error in '%1' attribute in %2 node: regex: %3, error: %4")
                                  .arg(QStringLiteral("regex"), el.tagName(), expr, err);
        });
        r->Accepted = r->StartRegex->firstChars();
        // Fixed roles by group: group 1 gets the keyword token, group 2 the id token, and the
        // whole match none. ResolveTokenId() creates the tokens if they are not known yet.
        r->Tokens[0] = {-1, p_.ResolveTokenId(QStringLiteral("keyword")), p_.ResolveTokenId(QStringLiteral("id"))};
        r->WordTokens[0] = {r->Tokens[0][1]};
        r->WordTokens[1] = {r->Tokens[0][2]};
        r->HasTokens[0] = true;
        s->FRules.push_back(std::move(r));
        p_.FCurRule.clear();
    }

    void readSyntaxBlock(TScheme *s, const QDomElement &el)
    {
        p_.FCurBlock = markup(el);
        auto b = std::make_unique<TSyntaxBlock>();
        b->FXml = p_.FCurBlock;
        auto resolver = [this](const QString &name) { return p_.ResolveCode(name); };
        auto compile = [&](const QString &attr, const QString &child, bool isEnd) {
            bool fromChild = false;
            QString expr = blockExpression(el, attr, child, &fromChild);
            QString error;
            // Only an end is searched for references. The expression is compiled with them as
            // empty sequences, and for an end its source text is kept beside the result.
            bool vars = isEnd && CodeRegex::refersToVariables(expr);
            auto re = CodeRegex::compile(expr, resolver, nullptr, &error);
            if (!re)
                p_.schemeError(fromChild ? QStringLiteral("Error in '%1' subnode in %2 node: regex: %3, error: %4")
                                               .arg(child, el.tagName(), expr, error)
                                         : QStringLiteral("Error in '%1' attribute in %2 node: regex: %3, error: %4")
                                               .arg(attr, el.tagName(), expr, error));
            if (isEnd) {
                b->EndExpression = expr;
                b->EndNeedsVariables = vars;
            }
            return re;
        };
        b->StartRegex = compile(QStringLiteral("start"), QStringLiteral("Start"), false);
        b->EndRegex = compile(QStringLiteral("end"), QStringLiteral("End"), true);
        b->Accepted = b->StartRegex->firstChars();
        if (b->EndNeedsVariables)
            b->EndAccepted.setAll();
        else
            b->EndAccepted = b->EndRegex->firstChars();
        b->Capture = readBool(el, QStringLiteral("capture"), false);
        b->StartGroupUsed = readInt(el, QStringLiteral("startGroupUsed"), 0, 0, INT_MAX);
        if (b->StartGroupUsed >= b->StartRegex->groupCount())
            p_.schemeError(QStringLiteral("startGroupUsed should be >=0  and < (regex groups count: %1)")
                               .arg(b->StartRegex->groupCount()));
        b->EndGroupUsed = readInt(el, QStringLiteral("endGroupUsed"), 0, 0, INT_MAX);
        if (b->EndGroupUsed >= b->EndRegex->groupCount())
            p_.schemeError(QStringLiteral("endGroupUsed should be >=0  and < (regex groups count: %1)")
                               .arg(b->EndRegex->groupCount()));
        b->Priority = readInt(el, QStringLiteral("priority"), 0, 0, INT_MAX);
        // 1 is accepted and raised to 2, so MinLines is at least 2. FMaxMinLines keeps the largest
        // value over all blocks read.
        int minLines = readInt(el, QStringLiteral("minLines"), 2, 1, INT_MAX);
        b->MinLines = minLines < 2 ? 2 : minLines;
        p_.FMaxMinLines = std::max(p_.FMaxMinLines, b->MinLines);
        s->FSyntaxBlocks.push_back(std::move(b));
        p_.FCurBlock.clear();
    }

    std::unique_ptr<TScheme> readScheme(const QDomElement &el)
    {
        p_.FCurScheme = nullptr;
        p_.FCurSchemeName.clear();
        p_.FCurRule.clear();
        p_.FCurBlock.clear();
        QString name = el.attribute(QStringLiteral("name")).trimmed();
        if (name.isEmpty())
            p_.schemeError(QStringLiteral("Scheme has no name!"));
        auto s = std::make_unique<TScheme>();
        s->Name = p_.FCurDocName + u'.' + name;
        p_.FCurScheme = s.get();
        p_.FCurSchemeName = s->Name;
        // The case flags and word sets come first because the rules below read them from the
        // scheme, and setIgnoreCase() is called before the first keyword is added.
        s->AllIgnoreCase = readBool(el, QStringLiteral("allIgnoreCase"), false);
        s->KeywordsIgnoreCase = readBool(el, QStringLiteral("keywordsIgnoreCase"), s->AllIgnoreCase);
        s->Keywords.setIgnoreCase(s->KeywordsIgnoreCase);
        // The attribute, even when empty, or else the child of the same name with a capital:
        // moreWordChars and MoreWordChars.
        auto wordSet = [&](const QString &attr) {
            if (el.hasAttribute(attr))
                return el.attribute(attr);
            QDomElement c = el.firstChildElement(attr.left(1).toUpper() + attr.mid(1));
            return c.isNull() ? QString() : elementText(c);
        };
        s->MoreWordSeparators = u16(wordSet(QStringLiteral("moreWordSeparators")));
        s->MoreWordChars = u16(wordSet(QStringLiteral("moreWordChars")));
        auto parentAttr = [&](const QString &attr) {
            QString v = el.attribute(attr).trimmed();
            if (v.isEmpty())
                p_.schemeError(QStringLiteral("Empty 'inherit' attribute! Should be valid scheme reference!"));
            s->ParentSchemeNames << v;
        };
        if (el.hasAttribute(QStringLiteral("inherit")))
            parentAttr(QStringLiteral("inherit"));
        if (el.hasAttribute(QStringLiteral("inherit0")))
            parentAttr(QStringLiteral("inherit0"));
        // Numbered parents are read up to the first gap: with inherit1 and inherit3, the loop ends
        // at 2. The order of the list matters, since resolveScheme() adds the rules of earlier
        // parents first.
        for (int i = 1; el.hasAttribute(QStringLiteral("inherit%1").arg(i)); ++i)
            parentAttr(QStringLiteral("inherit%1").arg(i));
        for (const QDomElement &c : children(el, QStringLiteral("Inherit"))) {
            QString v = c.hasAttribute(QStringLiteral("scheme")) ? c.attribute(QStringLiteral("scheme")).trimmed()
                                                                  : elementText(c).trimmed();
            if (v.isEmpty())
                p_.schemeError(QStringLiteral("Empty 'inherit' attribute! Should be valid scheme reference!"));
            s->ParentSchemeNames << v;
        }
        QString def = el.attribute(QStringLiteral("defaultToken")).trimmed();
        s->DefaultToken = p_.ResolveTokenId(def.isEmpty() ? QStringLiteral("default") : def);
        // Rules are gathered kind by kind, so FRules has plain expressions first, then blocks,
        // chain blocks and the keyword rule, whatever their order in the document.
        for (const QDomElement &c : children(el, QStringLiteral("Regex")))
            readRegex(s.get(), c);
        for (const QDomElement &c : children(el, QStringLiteral("RegexBlock")))
            readBlock(s.get(), c, false);
        for (const QDomElement &c : children(el, QStringLiteral("ChainBlock")))
            readBlock(s.get(), c, true);
        for (const QDomElement &c : children(el, QStringLiteral("Keyword"))) {
            QString w = elementText(c).trimmed();
            if (w.isEmpty())
                p_.schemeError(QStringLiteral("Empty 'Keyword' node!"));
            s->Keywords.AddWord(u16(w), -1);
        }
        for (const QDomElement &c : children(el, QStringLiteral("Keywords"))) {
            static const QRegularExpression ws(QStringLiteral("\\s+"));
            QStringList words = elementText(c).trimmed().split(ws, Qt::SkipEmptyParts);
            if (words.isEmpty())
                p_.schemeError(QStringLiteral("Empty keywords list in 'Keywords' node!"));
            for (const QString &w : words)
                s->Keywords.AddWord(u16(w), -1);
        }
        QDomElement kr = el.firstChildElement(QStringLiteral("KeywordRegex"));
        if (!kr.isNull())
            readKeywordRegex(s.get(), kr);
        for (const QDomElement &c : children(el, QStringLiteral("SyntaxBlock")))
            readSyntaxBlock(s.get(), c);
        for (const QDomElement &c : children(el, QStringLiteral("SkipSyntaxToken"))) {
            QString v = c.hasAttribute(QStringLiteral("token")) ? c.attribute(QStringLiteral("token")) : elementText(c);
            // Kept as text: the names are looked up in resolveScheme(), when the ancestors' lists
            // are joined to it. The leading blank keeps entries apart.
            s->FSynTokensToSkip += u' ' + v;
        }
        s->SyntaxTailMaxLength = readInt(el, QStringLiteral("syntaxTailMaxLength"), 500, 0, INT_MAX);
        return s;
    }

private:
    ParserCore &p_;
};

void ParserCore::readSyntaxDocument(const QString &name)
{
    // Set before the schemes are read, because scheme names, aliases and new tokens are qualified
    // with it.
    FCurDocName = name;
    FCurDocPath = name;
    auto failAlone = [&](const QString &kind, const QString &message) {
        throw ELMDSyntaxSchemeLoadError(
            QStringLiteral("Error %1 on loading syntax scheme contents. Original message: %2").arg(kind, message));
    };
    Obtained o = obtain(name, FSyntaxLoader, FSchemesDir, failAlone);
    FCurDocPath = o.pathOrName;
    QDomDocument doc = parseXml(o.text, failAlone);
    FCurScheme = nullptr;
    FCurSchemeName.clear();
    FCurRule.clear();
    FCurBlock.clear();
    QDomElement list = doc.firstChildElement(QStringLiteral("SchemeList"));
    if (list.isNull())
        documentError(QStringLiteral("Document should have SchemeList element!"));
    QString root = list.attribute(QStringLiteral("root")).trimmed();
    if (root.isEmpty())
        documentError(QStringLiteral("SchemeList element in document should have non-empty 'root' attribute!"));
    auto aliases = children(list, QStringLiteral("TokenAlias"));
    // All aliases are checked before the first is registered, so seen has to catch duplicates
    // within the document; FindTokenID() covers names that exist already, bare or qualified.
    QSet<QString> seen;
    for (const QDomElement &a : aliases) {
        QString n = a.attribute(QStringLiteral("name")).trimmed();
        if (n.isEmpty())
            documentError(QStringLiteral("Attribute 'name' of node <Token> should exist and be non-empty"));
        if (seen.contains(n.toLower()) || FindTokenID(n) >= 0 || FindTokenID(name + u'.' + n) >= 0)
            documentError(
                QStringLiteral("Attribute 'name' of node <Token> or <TokenAlias> should be unique. Found duplicate: %1").arg(n));
        seen.insert(n.toLower());
    }
    for (const QDomElement &a : aliases) {
        auto t = std::make_unique<TTokenProps>();
        t->Name = name + u'.' + a.attribute(QStringLiteral("name")).trimmed();
        // The attributes are copied as they are at this moment, and an alias without a base has
        // none set. The base is resolved like any reference.
        QString base = a.attribute(QStringLiteral("baseToken")).trimmed();
        if (!base.isEmpty())
            t->Attributes = FTokenProps[ResolveTokenId(base)]->Attributes;
        RegisterToken(std::move(t));
    }
    SchemeDocReader reader(*this);
    std::vector<TScheme *> read;
    for (const QDomElement &el : children(list, QStringLiteral("Scheme"))) {
        auto s = reader.readScheme(el);
        read.push_back(s.get());
        FSchemes.push_back(std::move(s));
    }
    FCurScheme = nullptr;
    FCurSchemeName.clear();
    QString qroot = qualify(root, name);
    TScheme *rootScheme = nullptr;
    for (TScheme *s : read)
        if (s->Name == qroot) {
            rootScheme = s;
            break;
        }
    if (!rootScheme)
        documentError(QStringLiteral("Can't find root Scheme element with name '%1' in document!").arg(root));
    // The first document read decides the root scheme. Documents loaded later through references
    // need a valid root too, but it does not replace the first.
    if (!FRootSc)
        FRootSc = rootScheme;
}

TScheme *ParserCore::findScheme(const QString &name) const
{
    for (const auto &s : FSchemes)
        if (s->Name == name)
            return s.get();
    return nullptr;
}

// Loads the whole document named by the reference's first part when the scheme is not known yet.
// With html.main that is document html, and main must then be among its schemes.
TScheme *ParserCore::findOrLoad(const QString &q)
{
    if (TScheme *s = findScheme(q))
        return s;
    QString doc = documentPart(q);
    if (doc.isEmpty())
        schemeError(QStringLiteral("Scheme reference <%1> does not have corresponding document").arg(q));
    // readSyntaxDocument() resets these, and the caller is still in the middle of its own scheme.
    TScheme *cur = FCurScheme;
    QString curName = FCurSchemeName, curRule = FCurRule;
    readSyntaxDocument(doc);
    FCurScheme = cur;
    FCurSchemeName = curName;
    FCurRule = curRule;
    TScheme *s = findScheme(q);
    if (!s)
        schemeError(QStringLiteral("Can't find referrent scheme for name '%1'!").arg(q));
    return s;
}

namespace {
// Depth first, each ancestor once, at its first place. If s has parents A and B and both inherit
// C, the order is A, C, B.
void collectAncestors(TScheme *s, std::vector<TScheme *> &out)
{
    for (TScheme *p : s->ParentSchemes) {
        if (std::find(out.begin(), out.end(), p) != out.end())
            continue;
        out.push_back(p);
        collectAncestors(p, out);
    }
}
} // namespace

void ParserCore::resolveScheme(TScheme *s)
{
    // A scheme reached again resolves to the same chains: do the work once.
    if (s->Resolved)
        return;
    // FLoading marks a scheme that is still on the call stack, which is how a cycle is noticed.
    s->FLoading = true;
    FCurScheme = s;
    FCurSchemeName = s->Name;
    FCurRule.clear();
    FCurBlock.clear();
    const QString e = documentPart(s->Name);
    s->ParentSchemes.clear();
    for (const QString &raw : s->ParentSchemeNames) {
        QString n = raw.trimmed();
        FInheritPath << n;
        TScheme *p = findOrLoad(qualify(n, e));
        // Resolving a parent that is still being resolved would recurse without end. FInheritPath
        // holds the names that led here, for the message.
        if (p->FLoading)
            schemeError(QStringLiteral("Cyclic reference in inherit chain! ==> Chain: ") + FInheritPath.join(QStringLiteral(" -> ")));
        resolveScheme(p);
        s->ParentSchemes.push_back(p);
        FInheritPath.removeLast();
        FCurScheme = s;
        FCurSchemeName = s->Name;
    }
    for (auto &r : s->FRules) {
        if (r->InnerSchemeName.isEmpty())
            continue;
        FCurRule = r->FXml;
        TScheme *inner = findOrLoad(qualify(r->InnerSchemeName, e));
        FCurRule.clear();
        // Inner schemes may contain each other or themselves, so one still being resolved is not
        // an error: the call that began it will finish it.
        if (!inner->FLoading)
            resolveScheme(inner);
        FCurScheme = s;
        FCurSchemeName = s->Name;
        r->InnerScheme = inner;
    }
    // rule chains: own rules first, then every ancestor's
    std::vector<TScheme *> line{s};
    collectAncestors(s, line);
    // Chain blocks are left out: they have no start expression and are reached through
    // ChainedBlockRule. Rules are not copied; the hash of an heir points to the ancestor's rule.
    for (TScheme *x : line)
        for (auto &r : x->FRules)
            if (r->Kind != RuleKind::ChainBlock)
                s->RulesHash.Add(r.get(), nullptr, r->Accepted);
    s->RulesHash.Seal();
    for (TScheme *x : line)
        for (auto &b : x->FSyntaxBlocks)
            s->SynBlocksHash.Add(nullptr, b.get(), b->Accepted);
    QString skip;
    for (TScheme *x : line)
        skip += u' ' + x->FSynTokensToSkip;
    s->SkipSyntaxTokens.assign(FTokenProps.size() + 1, false);
    // FindTokenID() and not ResolveTokenId(): an unknown name is passed over and creates no token.
    for (const QString &n : splitList(skip)) {
        int id = FindTokenID(n);
        if (id >= 0)
            s->SkipSyntaxTokens[static_cast<size_t>(id)] = true;
    }
    s->DefaultCodes = s->hasSyntaxBlocks() && !s->skips(s->DefaultToken);
    for (auto &r : s->FRules) {
        if (r->ChainedBlockRuleName.isEmpty())
            continue;
        // Looks among the scheme's own rules, matching how readBlock() completed the name, so a
        // chain block of an ancestor is not found.
        for (auto &o : s->FRules)
            if (o->Name == r->ChainedBlockRuleName)
                r->ChainedBlockRule = o.get();
        if (!r->ChainedBlockRule)
            documentError(QStringLiteral("Can't find chain block by name '%1'").arg(r->ChainedBlockRuleName));
    }
    s->FLoading = false;
    s->Resolved = true;
}

// Order matters: the old schemes go first, then colours are read so that references in the syntax
// document find their tokens, then schemes are resolved. A failure throws out of here with
// FSchemeLoaded still false.
void ParserCore::LoadSchemeDoc(const QString &syntaxName, const QString &colorName)
{
    UnloadSchemes();
    FTokenID = -1;
    readColorDocument(colorName);
    readSyntaxDocument(syntaxName);
    FInheritPath.clear();
    resolveScheme(FRootSc);
    // Done after all resolving, since with inner schemes in a loop a rule can be linked before the
    // inner hash is complete. InnerStops joins the characters that can begin a rule of the inner
    // scheme with those that can begin the block's own end.
    for (const auto &s : FSchemes)
        for (const auto &r : s->FRules)
            if (r->InnerScheme && r->InnerScheme->Resolved) {
                r->InnerStops = r->InnerScheme->RulesHash.keys();
                if (r->IsBlockRule) {
                    r->InnerStops.ansi |= r->EndAccepted.ansi;
                    r->InnerStops.unicode = r->InnerStops.unicode || r->EndAccepted.unicode;
                }
                r->InnerStops.listFew();
            }
    FTokenKeyword = ResolveTokenId(QStringLiteral("keyword"));
    FMaxLnTokens = {-1, ResolveTokenId(QStringLiteral("default")), -1};
    for (int id = 0; id < static_cast<int>(FTokenProps.size()); ++id)
        refreshTokenFacts(id);
    FSchemeLoaded = true;
}

void ParserCore::UnloadSchemes()
{
    // Parser contexts hold plain pointers to schemes, rules and blocks, so the caches and the work
    // context go before FSchemes is cleared.
    InvalidateFrom(0);
    FContextCache.clear();
    FWork = TParserContext();
    boundRules_.clear();
    lastBound_ = {};
    boundBlocks_.clear();
    FSchemes.clear();
    FTokenProps.clear();
    FTokenFacts.clear();
    unitCodes_.clear();
    unitRows_.clear();
    FTokenIndex.clear();
    FTokenID = -1;
    FTokenKeyword = -1;
    FRootSc = nullptr;
    FCurScheme = nullptr;
    FCurSchemeName.clear();
    FCurRule.clear();
    FCurBlock.clear();
    FMaxLnTokens.clear();
    FMaxMinLines = 2;
    FSchemeLoaded = false;
    FParseTree.Clear();
}

} // namespace vandrel::schemes
