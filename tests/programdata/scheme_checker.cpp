/*
 * Checks syntax scheme documents and the colour document they draw on, and returns one "path:line:
 * text" string per fault, or an empty list. checkSchemeDocuments puts colour documents in front
 * and hands the list to a Checker. Its run() first parses everything, which fills the shared
 * tables of schemes, aliases and colour tokens, then checks each syntax document against them, and
 * at last walks the inheritance from each root scheme. Rule expressions are compiled with PCRE2
 * just to learn whether they are valid and how many groups they have; nothing is matched against
 * text.
 */
#include "scheme_checker.h"

// Must stand before the include. Width 0 defines no unsuffixed function names, which suits this
// code because it calls both the 16-bit and the 32-bit library by their full names.
#define PCRE2_CODE_UNIT_WIDTH 0
#include <pcre2.h>

#include <QDomDocument>
#include <QDomElement>
#include <QRegularExpression>
#include <QSet>

#include <map>
#include <optional>
#include <set>

namespace vandrel::test {

namespace {

// Attribute names each element may carry; "#" stands for a number 0, 1, 2 ...
const std::map<QString, QStringList> kSyntaxAttributes = {
    {"SchemeList", {"root"}},
    {"TokenAlias", {"name", "baseToken"}},
    {"Scheme", {"name", "allIgnoreCase", "keywordsIgnoreCase", "moreWordSeparators", "moreWordChars",
                "inherit", "inherit#", "defaultToken", "syntaxTailMaxLength"}},
    {"MoreWordSeparators", {}},
    {"MoreWordChars", {}},
    {"Inherit", {"scheme"}},
    {"Regex", {"priority", "moreWordSeparators", "moreWordChars", "regex", "lineBound", "token#",
               "innerScheme", "innerContentGroup"}},
    {"RegexBlock", {"priority", "moreWordSeparators", "moreWordChars", "start", "end", "start_token#",
                    "end_token#", "start_moreWordSeparators", "start_moreWordChars",
                    "end_moreWordSeparators", "end_moreWordChars", "innerScheme", "closeInnerSchemes",
                    "innerContentGroup", "chainBlock", "lineBound"}},
    {"ChainBlock", {"name", "priority", "moreWordSeparators", "moreWordChars", "end", "end_token#",
                    "end_moreWordSeparators", "end_moreWordChars", "innerScheme", "closeInnerSchemes",
                    "innerContentGroup", "chainBlock", "lineBound"}},
    {"Keyword", {}},
    {"Keywords", {}},
    {"KeywordRegex", {"regex", "priority", "moreWordSeparators", "moreWordChars"}},
    {"SyntaxBlock", {"start", "end", "capture", "startGroupUsed", "endGroupUsed", "priority", "minLines"}},
    {"SkipSyntaxToken", {"token"}},
};

// An element without an entry here may hold no child elements. Each child named here needs an
// entry in kSyntaxAttributes too, except Start and End, whose attributes depend on their parent.
const std::map<QString, QStringList> kSyntaxChildren = {
    {"SchemeList", {"TokenAlias", "Scheme"}},
    {"Scheme", {"MoreWordSeparators", "MoreWordChars", "Inherit", "Regex", "RegexBlock", "ChainBlock",
                "Keyword", "Keywords", "KeywordRegex", "SyntaxBlock", "SkipSyntaxToken"}},
    {"RegexBlock", {"Start", "End"}},
    {"ChainBlock", {"End"}},
    {"SyntaxBlock", {"Start", "End"}},
};

// Elements whose text is their content.
const QSet<QString> kTextElements = {"MoreWordSeparators", "MoreWordChars", "Inherit", "Regex", "Keyword",
                                     "Keywords", "KeywordRegex", "SkipSyntaxToken", "Start", "End"};

// For Start and End inside RegexBlock and ChainBlock. Inside SyntaxBlock the two take no
// attributes, which checkVocabulary decides from the parent.
const QStringList kRuleBoundaryAttributes = {"token#", "moreWordSeparators", "moreWordChars"};

// validColour compares these without regard to case, so the spelling here is for reading only.
const QStringList kColourNames = {
    "Black", "Maroon", "Green", "Olive", "Navy", "Purple", "Teal", "Gray", "Silver", "Red", "Lime",
    "Yellow", "Blue", "Fuchsia", "Aqua", "White", "MoneyGreen", "SkyBlue", "Cream", "MedGray", "None",
    "Default", "ScrollBar", "Background", "ActiveCaption", "InactiveCaption", "Menu", "Window",
    "WindowFrame", "MenuText", "WindowText", "CaptionText", "ActiveBorder", "InactiveBorder",
    "AppWorkSpace", "Highlight", "HighlightText", "BtnFace", "BtnShadow", "GrayText", "BtnText",
    "InactiveCaptionText", "BtnHighlight", "3DDkShadow", "3DLight", "InfoText", "InfoBk", "HotLight",
    "GradientActiveCaption", "GradientInactiveCaption", "MenuHighlight", "MenuBar"};

// Tries the name as it is, then with its trailing digits replaced by "#". So "end_token12" becomes
// "end_token#" and is allowed where that is listed, while "lineBound1" becomes "lineBound#" and is
// refused.
bool nameAllowed(const QStringList &allowed, const QString &name)
{
    static const QRegularExpression number("[0-9]+$");
    if (allowed.contains(name))
        return true;
    QString stem = name;
    stem.replace(number, "#");
    return stem != name && allowed.contains(stem);
}

// Joins the direct text and CDATA children only. Comments add nothing, and neither does text
// inside nested elements.
QString elementText(const QDomElement &element)
{
    QString text;
    for (QDomNode n = element.firstChild(); !n.isNull(); n = n.nextSibling())
        if (n.isText() || n.isCDATASection())
            text += n.nodeValue();
    return text;
}

// Splits at any run of blanks, commas and semicolons: "a, b;;c" gives a, b and c. A text of
// separators alone gives an empty list, which callers use to detect empty content.
QStringList splitList(const QString &text)
{
    static const QRegularExpression separators("[ \\t\\r\\n,;]+");
    return text.split(separators, Qt::SkipEmptyParts);
}

// One compiled expression's facts.
struct Compiled {
    // Stays false for an expression that is empty or does not compile. groups is then 0 and means
    // nothing, so callers look at ok before they compare group numbers.
    bool ok = false;
    QString error;
    int groups = 0;  // group 0 included
};

Compiled compileRule(const QString &pattern, bool caseless)
{
    // A back-reference to the start match ($0 ... $9) becomes one literal
    // character, as the captured text will be at run time.
    QString text = pattern;
    // The lookbehind leaves an escaped dollar alone. Only one digit is taken, so "$12" is the
    // reference $1 followed by the character 2.
    static const QRegularExpression variable("(?<!\\\\)\\$[0-9]");
    text.replace(variable, "\\x{41}");
    Compiled result;
    int code = 0;
    PCRE2_SIZE offset = 0;
    // EXTENDED ignores blanks in the pattern and lets an unescaped # start a comment, so
    // parentheses in such a comment do not count as groups. DOLLAR_ENDONLY keeps $ from matching
    // before a final newline, and UCP makes \w and \d follow Unicode properties.
    uint32_t options = PCRE2_ANCHORED | PCRE2_EXTENDED | PCRE2_DOLLAR_ENDONLY | PCRE2_UCP;
    if (caseless)
        options |= PCRE2_CASELESS;
    pcre2_code_16 *re = pcre2_compile_16(reinterpret_cast<PCRE2_SPTR16>(text.utf16()), text.size(), options,
                                         &code, &offset, nullptr);
    if (!re) {
        PCRE2_UCHAR16 buffer[256];
        pcre2_get_error_message_16(code, buffer, 256);
        // The offset counts in the replaced text. A "$1" of two characters has become six there,
        // so after a reference the number lies further on than in the document.
        result.error = QString::fromUtf16(reinterpret_cast<const char16_t *>(buffer)) +
                       " at offset " + QString::number(offset);
        return result;
    }
    uint32_t captures = 0;
    pcre2_pattern_info_16(re, PCRE2_INFO_CAPTURECOUNT, &captures);
    pcre2_code_free_16(re);
    result.ok = true;
    // PCRE2 does not count group 0, hence the plus one. "(a)(b)" has 2 captures and gives 3
    // groups, so the valid numbers are 0 to 2 and callers test for n >= groups.
    result.groups = int(captures) + 1;
    return result;
}

struct Fault {
    QString path;
    int line;
    QString text;
};

// Holds the tables for one run over one set of documents. The list passed in is kept by reference
// and must live until run() has returned.
class Checker {
public:
    explicit Checker(const std::vector<SchemeDocument> &documents) : documents_(documents) {}

    std::vector<std::string> run()
    {
        // Every document is parsed before any syntax document is checked, because a scheme may
        // name a scheme of another document that comes later in the list.
        for (const SchemeDocument &d : documents_)
            parse(d);
        // parsed_ lacks documents that were not well-formed or had the wrong root element, so
        // these get no further checks. The order is that of the document names, not of the input.
        for (const auto &[name, parsed] : parsed_)
            if (!parsed.colour)
                checkSyntax(parsed);
        // Starts after the reference checks, which have by now reported unknown parents and inner
        // schemes; the walk itself passes over them in silence.
        for (const auto &[name, parsed] : parsed_)
            if (!parsed.colour)
                checkResolution(parsed);
        std::vector<std::string> lines;
        for (const Fault &f : faults_)
            lines.push_back((f.path + ":" + QString::number(f.line) + ": " + f.text).toStdString());
        return lines;
    }

private:
    // Keeps the DOM for as long as the Checker lives, since schemes_ holds elements that belong to
    // its tree.
    struct Parsed {
        QString name, path;
        bool colour = false;
        QDomDocument dom;
        QSet<QString> aliases;  // lower-case
    };

    void fault(const QString &path, int line, const QString &text) { faults_.push_back({path, line, text}); }

    void parse(const SchemeDocument &d)
    {
        Parsed p;
        p.name = d.name;
        p.path = d.path;
        p.colour = d.colour;
        QString message;
        int line = 0, column = 0;
        // On failure the document is dropped after this one fault. Its schemes and aliases are
        // then unknown, so documents that refer to them will report faults as well.
        if (!p.dom.setContent(d.text, &message, &line, &column)) {
            fault(d.path, line, "not well-formed XML: " + message);
            return;
        }
        const QDomElement root = p.dom.documentElement();
        const QString expected = d.colour ? "Attributes" : "SchemeList";
        if (root.tagName() != expected) {
            fault(d.path, root.lineNumber(), "root element is <" + root.tagName() + ">, expected <" + expected + ">");
            return;
        }
        if (d.colour) {
            checkColour(p);
        } else {
            for (QDomElement a = root.firstChildElement("TokenAlias"); !a.isNull();
                 a = a.nextSiblingElement("TokenAlias")) {
                // Aliases are compared in lower case, so "Comment" and "comment" count as the same
                // name defined twice.
                const QString name = a.attribute("name").trimmed();
                if (name.isEmpty())
                    fault(d.path, a.lineNumber(), "TokenAlias without a name");
                else if (p.aliases.contains(name.toLower()))
                    fault(d.path, a.lineNumber(), "TokenAlias '" + name + "' defined twice");
                p.aliases.insert(name.toLower());
            }
            for (QDomElement s = root.firstChildElement("Scheme"); !s.isNull(); s = s.nextSiblingElement("Scheme")) {
                // Schemes are known as document.scheme across all documents, for example
                // "Cpp.String". Unlike tokens, they keep their case.
                const QString qualified = d.name + "." + s.attribute("name");
                if (schemes_.count(qualified))
                    fault(d.path, s.lineNumber(), "scheme '" + qualified + "' defined twice");
                // After a double definition the later element takes the place of the earlier one,
                // and later lookups and walks see only that one.
                schemes_[qualified] = s;
            }
        }
        // Comes last because p is moved from. The elements stored in schemes_ stay usable, as QDom
        // nodes share their data and do not copy it.
        parsed_[d.name] = std::move(p);
    }

    // ---- colour document -------------------------------------------------

    void checkColour(Parsed &p)
    {
        const QDomElement root = p.dom.documentElement();
        checkNoAttributes(p.path, root);
        for (QDomNode n = root.firstChild(); !n.isNull(); n = n.nextSibling()) {
            if (n.isElement()) {
                const QDomElement e = n.toElement();
                if (e.tagName() != "Token") {
                    // An unknown element is reported once and not checked as a token, so its
                    // attributes raise no further faults.
                    fault(p.path, e.lineNumber(), "unknown element <" + e.tagName() + "> in <Attributes>");
                    continue;
                }
                checkToken(p.path, e);
            } else if (n.isText() && !n.toText().data().trimmed().isEmpty()) {
                fault(p.path, n.lineNumber(), "stray text in <Attributes>");
            }
        }
    }

    void checkToken(const QString &path, const QDomElement &e)
    {
        const QDomNamedNodeMap attrs = e.attributes();
        for (int i = 0; i < attrs.count(); ++i) {
            const QString name = attrs.item(i).nodeName();
            const QString value = attrs.item(i).nodeValue();
            if (name == "backgroundColor" || name == "textColor") {
                if (!validColour(value))
                    fault(path, e.lineNumber(), "invalid colour '" + value + "' in " + name);
            } else if (name == "fontStyle") {
                // Several styles may stand in one value, as in "bold, italic". An empty value has
                // no words and passes.
                for (const QString &word : splitList(value))
                    if (!QStringList{"bold", "italic", "underline", "strikeout"}.contains(word.toLower()))
                        fault(path, e.lineNumber(), "unknown font style '" + word + "'");
            } else if (name != "name") {
                // The name attribute is let through at this point because it is checked after the
                // loop.
                fault(path, e.lineNumber(), "unknown attribute '" + name + "' on <Token>");
            }
        }
        const QString name = e.attribute("name").trimmed();
        if (name.isEmpty()) {
            fault(path, e.lineNumber(), "<Token> without a name");
        } else if (colourTokens_.contains(name.toLower())) {
            fault(path, e.lineNumber(), "token '" + name + "' defined twice");
        }
        // Fills the table that token references of the syntax documents are looked up in. Names
        // are stored in lower case, as the lookups expect.
        colourTokens_.insert(name.toLower());
        // CustomAttributes is accepted without a look at what it contains.
        for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
            if (c.tagName() != "CustomAttributes")
                fault(path, c.lineNumber(), "unknown element <" + c.tagName() + "> in <Token>");
    }

    // An empty value is valid. A value that starts with # needs up to six hexadecimal digits after
    // it, so "#" and "#FFF" pass and "#1234567" does not. Anything else must be one of
    // kColourNames in any case.
    static bool validColour(const QString &raw)
    {
        const QString value = raw.trimmed();
        if (value.isEmpty())
            return true;
        if (value.startsWith('#')) {
            static const QRegularExpression hex("^#[0-9A-Fa-f]{0,6}$");
            return hex.match(value).hasMatch();
        }
        for (const QString &n : kColourNames)
            if (n.compare(value, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }

    // ---- syntax documents ------------------------------------------------

    void checkSyntax(const Parsed &p)
    {
        // Has to come first: qualify, tokenKnown and the fault reports below read the document
        // from here. The pointer stays good because entries of a std::map do not move.
        current_ = &p;
        const QDomElement root = p.dom.documentElement();
        // Goes through the whole tree for names and nesting. The checks after it run even when
        // this one found faults, so one pass reports both kinds.
        checkVocabulary(root);
        const QString rootName = root.attribute("root").trimmed();
        if (rootName.isEmpty())
            fault(p.path, root.lineNumber(), "<SchemeList> without a root");
        else if (!schemes_.count(qualify(rootName)))
            fault(p.path, root.lineNumber(), "root scheme '" + rootName + "' is not in the document");
        for (QDomElement a = root.firstChildElement("TokenAlias"); !a.isNull(); a = a.nextSiblingElement("TokenAlias")) {
            const QString name = a.attribute("name").trimmed();
            // An alias with the name of a colour token would be ambiguous, since tokenKnown
            // accepts either under the same bare name.
            if (colourTokens_.contains(name.toLower()))
                fault(p.path, a.lineNumber(), "TokenAlias '" + name + "' hides a colour token");
            if (a.hasAttribute("baseToken"))
                checkTokenReference(a, "baseToken", a.attribute("baseToken"));
        }
        for (QDomElement s = root.firstChildElement("Scheme"); !s.isNull(); s = s.nextSiblingElement("Scheme"))
            checkScheme(s);
    }

    void checkVocabulary(const QDomElement &e)
    {
        const QString tag = e.tagName();
        // Start and End occur under several elements with different rules, so their attributes
        // cannot be told from the tag alone.
        const QDomElement parent = e.parentNode().toElement();
        const bool boundary = (tag == "Start" || tag == "End");
        QStringList allowed;
        if (boundary)
            allowed = parent.tagName() == "SyntaxBlock" ? QStringList() : kRuleBoundaryAttributes;
        else if (kSyntaxAttributes.count(tag))
            allowed = kSyntaxAttributes.at(tag);
        else {
            fault(current_->path, e.lineNumber(), "unknown element <" + tag + ">");
            return;
        }
        const QDomNamedNodeMap attrs = e.attributes();
        for (int i = 0; i < attrs.count(); ++i)
            if (!nameAllowed(allowed, attrs.item(i).nodeName()))
                fault(current_->path, e.lineNumber(),
                      "unknown attribute '" + attrs.item(i).nodeName() + "' on <" + tag + ">");
        const QStringList children = kSyntaxChildren.count(tag) ? kSyntaxChildren.at(tag) : QStringList();
        for (QDomNode n = e.firstChild(); !n.isNull(); n = n.nextSibling()) {
            if (n.isElement()) {
                const QDomElement c = n.toElement();
                // A misplaced element is reported but not entered, which keeps one wrong nesting
                // from producing a fault for each thing inside it.
                if (!children.contains(c.tagName()))
                    fault(current_->path, c.lineNumber(), "<" + c.tagName() + "> does not belong in <" + tag + ">");
                else
                    checkVocabulary(c);
            } else if ((n.isText() || n.isCDATASection()) && !kTextElements.contains(tag) &&
                       !n.nodeValue().trimmed().isEmpty()) {
                fault(current_->path, e.lineNumber(), "stray text in <" + tag + ">");
            }
        }
    }

    void checkNoAttributes(const QString &path, const QDomElement &e)
    {
        if (e.attributes().count() > 0)
            fault(path, e.lineNumber(), "<" + e.tagName() + "> takes no attributes");
    }

    // Turns a reference into the key used by schemes_. In the document "Cpp", "String" becomes
    // "Cpp.String", while "Html.Tag" has a dot already and stays as it is.
    QString qualify(const QString &reference) const
    {
        const QString r = reference.trimmed();
        return r.contains('.') ? r : current_->name + "." + r;
    }

    void checkSchemeReference(const QDomElement &e, const QString &what, const QString &reference)
    {
        if (reference.trimmed().isEmpty()) {
            fault(current_->path, e.lineNumber(), "empty " + what);
            return;
        }
        const QString q = qualify(reference);
        // The message shows the reference as written and as qualified, so a missing document
        // prefix is easy to spot.
        if (!schemes_.count(q))
            fault(current_->path, e.lineNumber(), what + " '" + reference + "' names no scheme (" + q + ")");
    }

    // A token reference must name a colour token or an alias of this
    // document; anything else would silently become a token without colours.
    bool tokenKnown(const QString &reference) const
    {
        const QString r = reference.trimmed().toLower();
        if (colourTokens_.contains(r) || current_->aliases.contains(r))
            return true;
        // An alias may also carry the prefix of its own document. In "Cpp" the reference
        // "Cpp.Comment" becomes "cpp.comment", loses the four characters "cpp." and is looked up
        // as "comment". A prefix of another document does not match.
        const QString prefix = current_->name.toLower() + ".";
        return r.startsWith(prefix) && current_->aliases.contains(r.mid(prefix.size()));
    }

    void checkTokenReference(const QDomElement &e, const QString &what, const QString &reference)
    {
        if (reference.trimmed().isEmpty())
            fault(current_->path, e.lineNumber(), what + " is empty");
        else if (!tokenKnown(reference))
            fault(current_->path, e.lineNumber(), what + " '" + reference + "' names no token");
    }

    // Absence is fine, an empty value is not. Case and outer blanks do not matter, so " TRUE "
    // passes.
    void checkBoolean(const QDomElement &e, const QString &attribute)
    {
        if (!e.hasAttribute(attribute))
            return;
        const QString v = e.attribute(attribute).trimmed().toLower();
        if (v != "0" && v != "1" && v != "true" && v != "false")
            fault(current_->path, e.lineNumber(), "attribute " + attribute + " is no boolean");
    }

    // Gives no value both when the attribute is absent and when it is bad; the second case has
    // been reported here. Callers can therefore skip their own range check without losing a fault.
    // low is inclusive, and the upper limit is the largest signed 32-bit number.
    std::optional<long long> integer(const QDomElement &e, const QString &attribute, long long low)
    {
        if (!e.hasAttribute(attribute))
            return std::nullopt;
        bool ok = false;
        const long long v = e.attribute(attribute).trimmed().toLongLong(&ok);
        if (!ok || v < low || v > 2147483647LL) {
            fault(current_->path, e.lineNumber(), "attribute " + attribute + " is no integer in range");
            return std::nullopt;
        }
        return v;
    }

    // Reports nothing itself: a value that is no boolean reads as false, and checkBoolean is
    // called beforehand to report it. The fallback applies only when the attribute is absent.
    bool truth(const QDomElement &e, const QString &attribute, bool fallback) const
    {
        if (!e.hasAttribute(attribute))
            return fallback;
        const QString v = e.attribute(attribute).trimmed().toLower();
        return v == "1" || v == "true";
    }

    // Expression of a rule: attribute first, else the child element's (or
    // the element's own) text.
    QString expression(const QDomElement &e, const QString &attribute, const QString &child, bool &fromChild)
    {
        fromChild = false;
        // An attribute that is present but empty does not count, and the text of the element is
        // used instead.
        if (e.hasAttribute(attribute) && !e.attribute(attribute).isEmpty())
            return e.attribute(attribute);
        if (child.isEmpty())
            return elementText(e);
        // Without the child element the result is an empty string, which the callers then report
        // as an empty expression.
        const QDomElement c = e.firstChildElement(child);
        fromChild = !c.isNull();
        return c.isNull() ? QString() : elementText(c);
    }

    // Reports an empty or invalid expression once. What it returns then has ok set to false, which
    // turns off the group checks that would follow from the same mistake.
    Compiled compiled(const QDomElement &e, const QString &what, const QString &pattern, bool caseless)
    {
        if (pattern.trimmed().isEmpty()) {
            fault(current_->path, e.lineNumber(), what + " is empty");
            return {};
        }
        Compiled c = compileRule(pattern, caseless);
        if (!c.ok)
            fault(current_->path, e.lineNumber(), what + " does not compile: " + c.error);
        return c;
    }

    // Tokens of one side of a rule: from the child element when it names
    // any, else from the prefixed attributes of the rule.
    void checkTokens(const QDomElement &rule, const QString &child, const QString &prefix, const Compiled &c)
    {
        QDomElement source = rule;
        // The attribute name without its number. For the start side of a RegexBlock it is
        // "start_token", for a child element or a Regex it is "token".
        QString stem = prefix + "token";
        if (!child.isEmpty()) {
            const QDomElement ce = rule.firstChildElement(child);
            if (!ce.isNull()) {
                bool any = false;
                const QDomNamedNodeMap attrs = ce.attributes();
                for (int i = 0; i < attrs.count(); ++i)
                    any = any || attrs.item(i).nodeName().startsWith("token");
                // One token attribute on the child moves the whole side over to it: the prefixed
                // attributes of the rule are then not read at all.
                if (any) {
                    source = ce;
                    stem = "token";
                }
            }
        }
        const QDomNamedNodeMap attrs = source.attributes();
        for (int i = 0; i < attrs.count(); ++i) {
            const QString name = attrs.item(i).nodeName();
            if (!name.startsWith(stem))
                continue;
            bool ok = false;
            // The rest of the name after the stem is the group number, so "start_token2" gives 2.
            // A name without a number is skipped, since this is no token assignment and
            // checkVocabulary deals with names.
            const int n = name.mid(stem.size()).toInt(&ok);
            if (!ok)
                continue;
            checkTokenReference(source, name, attrs.item(i).nodeValue());
            // With the expression "(a)(b)" there are 3 groups: token2 is valid and token3 a fault.
            // When the expression did not compile, the token name above is still checked but the
            // number is not.
            if (c.ok && n >= c.groups)
                fault(current_->path, source.lineNumber(),
                      name + " names a group the expression does not have (" + QString::number(c.groups) + " groups)");
        }
    }

    void checkScheme(const QDomElement &s)
    {
        if (s.attribute("name").trimmed().isEmpty())
            fault(current_->path, s.lineNumber(), "<Scheme> without a name");
        checkBoolean(s, "allIgnoreCase");
        checkBoolean(s, "keywordsIgnoreCase");
        integer(s, "syntaxTailMaxLength", 0);
        const bool allCase = truth(s, "allIgnoreCase", false);
        // Keywords follow allIgnoreCase unless keywordsIgnoreCase is given, so a scheme can ignore
        // case everywhere except in its keywords.
        const bool keywordCase = truth(s, "keywordsIgnoreCase", allCase);
        if (s.hasAttribute("inherit"))
            checkSchemeReference(s, "inherit", s.attribute("inherit"));
        if (s.hasAttribute("inherit0"))
            checkSchemeReference(s, "inherit0", s.attribute("inherit0"));
        // The numbers run from 1 up to the first gap: with inherit1 and inherit3, only inherit1 is
        // read. parentsOf walks the attributes in the same way, and the two must be kept in step.
        for (int i = 1; s.hasAttribute("inherit" + QString::number(i)); ++i)
            checkSchemeReference(s, "inherit" + QString::number(i), s.attribute("inherit" + QString::number(i)));
        for (QDomElement i = s.firstChildElement("Inherit"); !i.isNull(); i = i.nextSiblingElement("Inherit"))
            checkSchemeReference(i, "Inherit", i.hasAttribute("scheme") ? i.attribute("scheme") : elementText(i));
        if (s.hasAttribute("defaultToken"))
            checkTokenReference(s, "defaultToken", s.attribute("defaultToken"));

        // The names are collected before the rules are checked, so that a chainBlock attribute may
        // name a ChainBlock further down in the scheme.
        QSet<QString> chainNames;
        for (QDomElement c = s.firstChildElement("ChainBlock"); !c.isNull(); c = c.nextSiblingElement("ChainBlock")) {
            const QString name = c.attribute("name").trimmed();
            if (name.isEmpty() || chainNames.contains(name))
                fault(current_->path, c.lineNumber(), "ChainBlock needs a name of its own");
            chainNames.insert(name);
        }

        for (QDomElement e = s.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            const QString tag = e.tagName();
            if (tag == "Regex" || tag == "RegexBlock" || tag == "ChainBlock" || tag == "KeywordRegex")
                checkRule(e, allCase, keywordCase, chainNames);
            else if (tag == "SyntaxBlock")
                checkSyntaxBlock(e);
            else if (tag == "Keyword" && elementText(e).trimmed().isEmpty())
                fault(current_->path, e.lineNumber(), "empty <Keyword>");
            else if (tag == "Keywords" && splitList(elementText(e)).isEmpty())
                fault(current_->path, e.lineNumber(), "empty <Keywords>");
            else if (tag == "SkipSyntaxToken") {
                // The attribute is preferred to the text, and either may list several tokens.
                const QString list = e.hasAttribute("token") ? e.attribute("token") : elementText(e);
                for (const QString &name : splitList(list))
                    if (!colourTokens_.contains(name.toLower()) && !qualifiedAliasKnown(name))
                        fault(current_->path, e.lineNumber(),
                              "SkipSyntaxToken '" + name + "' names no token (aliases need their document's prefix)");
            }
        }
    }

    bool qualifiedAliasKnown(const QString &name) const
    {
        // The first dot divides document and alias. For "Cpp.Comment" the document "Cpp" is looked
        // up with its case kept, and the alias as "comment", since aliases are stored in lower
        // case.
        const int dot = name.indexOf('.');
        if (dot < 0)
            return false;
        const auto it = parsed_.find(name.left(dot));
        return it != parsed_.end() && it->second.aliases.contains(name.mid(dot + 1).toLower());
    }

    void checkRule(const QDomElement &e, bool allCase, bool keywordCase, const QSet<QString> &chainNames)
    {
        const QString tag = e.tagName();
        integer(e, "priority", 0);
        checkBoolean(e, "lineBound");
        checkBoolean(e, "closeInnerSchemes");
        // A KeywordRegex follows the keyword setting of the scheme; the other rules follow
        // allIgnoreCase.
        const bool caseless = tag == "KeywordRegex" ? keywordCase : allCase;
        bool fromChild = false;
        if (tag == "Regex" || tag == "KeywordRegex") {
            const Compiled c = compiled(e, tag, expression(e, "regex", QString(), fromChild), caseless);
            // A KeywordRegex takes no tokens and no inner scheme, so its expression is all there
            // is to check.
            if (tag == "KeywordRegex")
                return;
            const bool inner = e.hasAttribute("innerScheme");
            // Without a child and a prefix, the tokens are the plain token0, token1 and so on of
            // the Regex itself.
            checkTokens(e, QString(), QString(), c);
            bool hasTokens = false;
            const QDomNamedNodeMap attrs = e.attributes();
            for (int i = 0; i < attrs.count(); ++i)
                hasTokens = hasTokens || attrs.item(i).nodeName().startsWith("token");
            // The text matched by a Regex is coloured either by its own tokens or by the inner
            // scheme, so having both is reported.
            if (inner && hasTokens)
                fault(current_->path, e.lineNumber(), "a Regex with innerScheme carries no tokens");
            if (inner) {
                checkSchemeReference(e, "innerScheme", e.attribute("innerScheme"));
                integer(e, "innerContentGroup", 0);
            }
            return;
        }
        // Remains at its defaults for a ChainBlock, which has no start expression of its own. ok
        // is then false, and the comparisons with the start's groups do not apply.
        Compiled start;
        if (tag == "RegexBlock") {
            start = compiled(e, "start expression", expression(e, "start", "Start", fromChild), caseless);
            checkTokens(e, "Start", "start_", start);
            // A start such as "(a)" has 2 groups, so innerContentGroup may be 0 or 1 and the value
            // 2 is a fault.
            if (const auto g = integer(e, "innerContentGroup", 0); g && start.ok && *g >= start.groups)
                fault(current_->path, e.lineNumber(), "innerContentGroup beyond the start expression's groups");
        } else {
            integer(e, "innerContentGroup", 0);
        }
        // Kept as written, because the search for references below needs the $ signs that
        // compileRule replaces in its own copy.
        const QString endText = expression(e, "end", "End", fromChild);
        const Compiled end = compiled(e, "end expression", endText, caseless);
        checkTokens(e, "End", "end_", end);
        if (tag == "RegexBlock" && start.ok) {
            static const QRegularExpression variable("(?<!\\\\)\\$([0-9])");
            // Each $n must be a group of the start. With the start "<(\w+)" there are 2 groups, so
            // $0 and $1 are fine and $2 is reported.
            for (auto it = variable.globalMatch(endText); it.hasNext();) {
                const int n = it.next().captured(1).toInt();
                if (n >= start.groups)
                    fault(current_->path, e.lineNumber(),
                          "end expression refers to $" + QString::number(n) + ", which the start does not capture");
            }
        }
        // A block cannot do without an inner scheme: when the attribute is missing, the empty
        // string passed here is reported as "empty innerScheme".
        checkSchemeReference(e, "innerScheme", e.attribute("innerScheme"));
        if (e.hasAttribute("chainBlock") && !chainNames.contains(e.attribute("chainBlock").trimmed()))
            fault(current_->path, e.lineNumber(), "chainBlock '" + e.attribute("chainBlock") + "' names no ChainBlock");
    }

    // Code expressions: atoms are token names, "token:word", "kw"/"sym"
    // shorthands, or any text in braces; the rest is regular-expression
    // syntax over codes.
    void checkSyntaxBlock(const QDomElement &e)
    {
        checkBoolean(e, "capture");
        integer(e, "priority", 0);
        // Counts from 1, unlike the priority and the group numbers, which may be 0.
        integer(e, "minLines", 1);
        const auto startUsed = integer(e, "startGroupUsed", 0);
        const auto endUsed = integer(e, "endGroupUsed", 0);
        bool fromChild = false;
        const int startGroups = codeExpression(e, "start", expression(e, "start", "Start", fromChild));
        const int endGroups = codeExpression(e, "end", expression(e, "end", "End", fromChild));
        // A count of 0 means that the expression was already reported as broken, so it gets no
        // second fault. For a start with one pair of parentheses the count is 2, and
        // startGroupUsed may be 0 or 1.
        if (startUsed && startGroups > 0 && *startUsed >= startGroups)
            fault(current_->path, e.lineNumber(), "startGroupUsed beyond the start expression's groups");
        if (endUsed && endGroups > 0 && *endUsed >= endGroups)
            fault(current_->path, e.lineNumber(), "endGroupUsed beyond the end expression's groups");
    }

    // Rewrites the expression so that each atom becomes one character code, then compiles it.
    // "(kw:begin | kw:case)" turns into two codes with the parentheses and the bar around them,
    // and the blanks are dropped. Returns the number of groups with group 0 included, so at least
    // 1 on success, and 0 after a fault.
    int codeExpression(const QDomElement &e, const QString &what, const QString &text)
    {
        if (text.trimmed().isEmpty()) {
            fault(current_->path, e.lineNumber(), "SyntaxBlock " + what + " is empty");
            return 0;
        }
        static const QString special = "^$.[()|?+*{\\";
        QString pattern;
        // The loop header does not advance i, so every branch has to move it forward or return;
        // one that did neither would loop forever.
        for (int i = 0; i < text.size();) {
            const QChar ch = text[i];
            if (ch.isSpace()) {
                ++i;
            } else if (ch == '{') {
                // Braces let an atom contain blanks and special characters, as in "{sym:(}". The
                // closing brace is the next one found, so an atom cannot contain one itself.
                const int close = text.indexOf('}', i + 1);
                if (close < 0) {
                    fault(current_->path, e.lineNumber(), "SyntaxBlock " + what + ": '{' without '}'");
                    return 0;
                }
                pattern += atom(e, text.mid(i + 1, close - i - 1));
                i = close + 1;
            } else if (ch == '$' && i + 1 < text.size() && text[i + 1].isDigit()) {
                // A reference to the start match becomes one fixed code. It lies below 256, where
                // the codes of the atoms begin, and so cannot be taken for one of them.
                pattern += "\\x{1}";
                i += 2;
            } else if (ch == '[' || ch == '\\') {
                fault(current_->path, e.lineNumber(), "SyntaxBlock " + what + ": '" + ch + "' has no meaning over codes");
                return 0;
            } else if (special.contains(ch)) {
                pattern += ch;
                ++i;
            } else {
                // A bare atom ends at a blank or a special character: in "kw:end)" it is "kw:end",
                // and the parenthesis is handled in the next turn. The first character is neither
                // of these, so j moves at least one step.
                int j = i;
                while (j < text.size() && !text[j].isSpace() && !special.contains(text[j]))
                    ++j;
                pattern += atom(e, text.mid(i, j - i));
                i = j;
            }
        }
        int code = 0;
        PCRE2_SIZE offset = 0;
        const QVector<uint> units = pattern.toUcs4();
        // The 32-bit library leaves ample room for codes above 255. EXTENDED is not needed because
        // blanks were dropped during the rewriting.
        pcre2_code_32 *re = pcre2_compile_32(reinterpret_cast<PCRE2_SPTR32>(units.data()), units.size(),
                                             PCRE2_ANCHORED | PCRE2_DOTALL | PCRE2_DOLLAR_ENDONLY, &code, &offset,
                                             nullptr);
        if (!re) {
            // Quotes the expression as the document has it, since the rewritten one consists of
            // codes a reader could not place.
            fault(current_->path, e.lineNumber(), "SyntaxBlock " + what + " does not compile: " + text);
            return 0;
        }
        uint32_t captures = 0;
        pcre2_pattern_info_32(re, PCRE2_INFO_CAPTURECOUNT, &captures);
        pcre2_code_free_32(re);
        return int(captures) + 1;
    }

    QString atom(const QDomElement &e, const QString &name)
    {
        const int colon = name.indexOf(':');
        // Only the part before the colon has to be a known token. For "kw:begin" this is "kw",
        // which is looked up as "keyword"; the word after the colon is not checked.
        QString token = (colon < 0 ? name : name.left(colon)).trimmed();
        if (token == "kw")
            token = "keyword";
        else if (token == "sym")
            token = "symbol";
        if (token.isEmpty())
            fault(current_->path, e.lineNumber(), "code name '" + name + "' has no token part");
        else
            checkTokenReference(e, "code name", token);
        // The whole atom is the key, so "kw:if" and "kw:else" get different codes, while the same
        // atom gets the same code wherever it occurs.
        const QString key = name.trimmed();
        if (!codes_.count(key))
            codes_[key] = int(codes_.size()) + 256;
        return "\\x{" + QString::number(codes_[key], 16) + "}";
    }

    // ---- resolution ----------------------------------------------------
    // Schemes are resolved depth first from the root: parents first, then
    // the inner schemes of the rules (skipping those being resolved). A
    // parent that is being resolved is a cycle, even when it was reached
    // through inner schemes. A scheme reached again is resolved again, so
    // the walk is counted to keep loading cheap.

    static QString documentOf(const QString &qualified) { return qualified.left(qualified.indexOf('.')); }

    // Does the same as qualify, but for a document given by name. The walk crosses from one
    // document into another, and current_ does not follow it.
    static QString qualifyIn(const QString &document, const QString &reference)
    {
        const QString r = reference.trimmed();
        return r.contains('.') ? r : document + "." + r;
    }

    // Lists the parents in the order in which checkScheme checks them. The scheme must be in
    // schemes_, because at() throws otherwise; names in the result need not be, and resolve passes
    // over those.
    QStringList parentsOf(const QString &scheme) const
    {
        const QDomElement s = schemes_.at(scheme);
        const QString d = documentOf(scheme);
        QStringList out;
        if (s.hasAttribute("inherit"))
            out << qualifyIn(d, s.attribute("inherit"));
        if (s.hasAttribute("inherit0"))
            out << qualifyIn(d, s.attribute("inherit0"));
        for (int i = 1; s.hasAttribute("inherit" + QString::number(i)); ++i)
            out << qualifyIn(d, s.attribute("inherit" + QString::number(i)));
        for (QDomElement i = s.firstChildElement("Inherit"); !i.isNull(); i = i.nextSiblingElement("Inherit"))
            out << qualifyIn(d, i.hasAttribute("scheme") ? i.attribute("scheme") : elementText(i));
        return out;
    }

    QStringList innerOf(const QString &scheme) const
    {
        const QDomElement s = schemes_.at(scheme);
        QStringList out;
        // Collects by element type, so the inner schemes of all Regex rules come before those of
        // the blocks, whatever their order in the document.
        for (const char *tag : {"Regex", "RegexBlock", "ChainBlock"})
            for (QDomElement r = s.firstChildElement(tag); !r.isNull(); r = r.nextSiblingElement(tag))
                if (r.hasAttribute("innerScheme"))
                    out << qualifyIn(documentOf(scheme), r.attribute("innerScheme"));
        return out;
    }

    void checkResolution(const Parsed &p)
    {
        const QString root = p.name + "." + p.dom.documentElement().attribute("root").trimmed();
        // A root that is missing has been reported by checkSyntax, so nothing is added here.
        if (!schemes_.count(root))
            return;
        QStringList path;
        // Holds the schemes on the way from the root to the current one, the same ones as path.
        // The set answers the membership test, and the list gives the order for the message.
        QSet<QString> loading;
        long steps = 0;
        resolve(root, path, loading, steps);
        if (steps > kResolutionBudget)
            fault(p.path, p.dom.documentElement().lineNumber(),
                  "resolving the schemes takes more than " + QString::number(kResolutionBudget) +
                      " steps: too many ways lead to the same schemes");
    }

    void resolve(const QString &scheme, QStringList &path, QSet<QString> &loading, long &steps)
    {
        // Returns before anything is entered in loading or path, so the two stay in balance. A
        // walk of exactly 20000 steps passes; the step after it pushes the count over the limit,
        // which checkResolution then reports.
        if (++steps > kResolutionBudget)
            return;
        loading.insert(scheme);
        path << scheme;
        for (const QString &parent : parentsOf(scheme)) {
            // If A inherits B and B inherits A in the document D, the walk reaches B with both in
            // loading, finds D.A again and reports "D.A -> D.B -> D.A" at the line of B.
            if (loading.contains(parent)) {
                const QString message = "cyclic inheritance: " + path.join(" -> ") + " -> " + parent;
                // The key is the pair of child and parent, so the same link is reported once even
                // when several routes or several root schemes lead to it.
                if (!reportedCycles_.contains(scheme + " " + parent)) {
                    reportedCycles_.insert(scheme + " " + parent);
                    const auto doc = parsed_.find(documentOf(scheme));
                    fault(doc != parsed_.end() ? doc->second.path : scheme, schemes_.at(scheme).lineNumber(), message);
                }
            } else if (schemes_.count(parent)) {
                resolve(parent, path, loading, steps);
            }
        }
        for (const QString &inner : innerOf(scheme))
            if (!loading.contains(inner) && schemes_.count(inner))
                resolve(inner, path, loading, steps);
        path.removeLast();
        // Taking the scheme out again keeps a second route to it from being mistaken for a cycle.
        // The price is that it is resolved anew on each route.
        loading.remove(scheme);
    }

    // If each scheme leads to the next in two ways, the visits double per level: 14 levels take
    // 16383 steps and pass, 15 levels take 32767 and are reported.
    static constexpr long kResolutionBudget = 20000;
    QSet<QString> reportedCycles_;

    const std::vector<SchemeDocument> &documents_;
    std::map<QString, Parsed> parsed_;
    // Keyed by document.scheme and filled by parse() alone; checks and walks only read it.
    std::map<QString, QDomElement> schemes_;
    QSet<QString> colourTokens_;
    std::map<QString, int> codes_;
    // Null until checkSyntax sets it. Methods that read it must not be called while parsing, which
    // is why parse() and the colour checks pass the path along instead.
    const Parsed *current_ = nullptr;
    std::vector<Fault> faults_;
};

} // namespace

std::vector<std::string> checkSchemeDocuments(const std::vector<SchemeDocument> &documents)
{
    // The colour document first: syntax documents refer to its tokens.
    std::vector<SchemeDocument> ordered;
    // Two passes over the input keep the given order within each group. The copies live in ordered
    // until run() has returned, as the Checker only refers to them.
    for (const SchemeDocument &d : documents)
        if (d.colour)
            ordered.push_back(d);
    for (const SchemeDocument &d : documents)
        if (!d.colour)
            ordered.push_back(d);
    return Checker(ordered).run();
}

} // namespace vandrel::test
