// The tokenizer's tokens against the tokenizer cases of html5lib's test
// suite (fixtures/html5lib-tests/tokenizer): each case's input from each of
// its start states (and its last start tag) gives the tokens it lists,
// adjacent characters joined. The parse errors of these cases are counted in
// an older way than the standard's named ones and are left to
// html_tokenizer_test.
#include "HtmlTokenizer.h"
#include "Text.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <filesystem>
#include <map>

using namespace zntengine;

namespace {

// A "doubleEscaped" case writes its texts with \uXXXX escapes (lone
// surrogates among them).
std::u16string unescaped(const QString &text, bool doubleEscaped)
{
    std::u16string s = text.toStdU16String();
    if (!doubleEscaped)
        return s;
    std::u16string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == u'\\' && i + 5 < s.size() && s[i + 1] == u'u') {
            out.push_back(char16_t(std::stoul(toUtf8(s.substr(i + 2, 4)), nullptr, 16)));
            i += 5;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

QJsonValue text(const std::u16string &s)
{
    return QString::fromStdU16String(s);
}

// Tokens as the cases write them, adjacent characters joined into one.
class TokenList {
public:
    void characters(std::u16string_view data) { pending_ += data; }
    void token(const QJsonArray &token)
    {
        flush();
        out_.append(token);
    }
    QJsonArray done()
    {
        flush();
        return out_;
    }

private:
    void flush()
    {
        if (!pending_.empty())
            out_.append(QJsonArray{"Character", text(pending_)});
        pending_.clear();
    }
    QJsonArray out_;
    std::u16string pending_;
};

// The tokens of an input as the cases write them.
QJsonArray tokensOf(const std::u16string &input, HtmlTokenizer::State state, const std::u16string &lastStartTag)
{
    std::vector<HtmlParseError> errors;
    HtmlTokenizer tokenizer(input, errors);
    tokenizer.setState(state);
    tokenizer.setLastStartTag(lastStartTag);
    TokenList out;
    while (true) {
        HtmlToken &t = tokenizer.next();
        switch (t.kind) {
        case HtmlTokenKind::Characters: out.characters(t.data); break;
        case HtmlTokenKind::StartTag: {
            QJsonObject attributes;
            for (const HtmlAttribute &a : t.attributes)
                attributes.insert(QString::fromStdU16String(a.name), text(a.value));
            QJsonArray tag{"StartTag", text(t.name), attributes};
            if (t.selfClosing)
                tag.append(true);
            out.token(tag);
            break;
        }
        case HtmlTokenKind::EndTag: out.token(QJsonArray{"EndTag", text(t.name)}); break;
        case HtmlTokenKind::Comment: out.token(QJsonArray{"Comment", text(t.data)}); break;
        case HtmlTokenKind::Doctype:
            out.token(QJsonArray{"DOCTYPE", t.hasName ? text(t.doctype.name) : QJsonValue(),
                                 t.doctype.hasPublicId ? text(t.doctype.publicId) : QJsonValue(),
                                 t.doctype.hasSystemId ? text(t.doctype.systemId) : QJsonValue(), !t.forceQuirks});
            break;
        case HtmlTokenKind::EndOfFile: return out.done();
        }
    }
}

// The expected tokens without the parse errors, adjacent characters joined.
QJsonArray expectedOf(const QJsonArray &output, bool doubleEscaped)
{
    TokenList out;
    for (const QJsonValue &v : output) {
        if (!v.isArray())
            continue; // "ParseError"
        QJsonArray token = v.toArray();
        const QString kind = token[0].toString();
        if (kind == "Character") {
            out.characters(unescaped(token[1].toString(), doubleEscaped));
            continue;
        }
        for (qsizetype i = 1; i < token.size(); ++i)
            if (token[i].isString())
                token[i] = text(unescaped(token[i].toString(), doubleEscaped));
        if (kind == "StartTag") {
            QJsonObject attributes;
            const QJsonObject given = token[2].toObject();
            for (auto it = given.begin(); it != given.end(); ++it)
                attributes.insert(QString::fromStdU16String(unescaped(it.key(), doubleEscaped)),
                                  text(unescaped(it.value().toString(), doubleEscaped)));
            token[2] = attributes;
            if (token.size() > 3 && !token[3].toBool())
                token.removeAt(3);
        }
        out.token(token);
    }
    return out.done();
}

// Cases of the copy that the HTML standard has since changed: a lone
// surrogate in the text is an error that the character stays as it is (the
// copy has it replaced by U+FFFD).
bool changedSinceTheCopy(const std::filesystem::path &file, const QString &description)
{
    return file.filename() == "unicodeCharsProblematic.test" && description.startsWith("Invalid Unicode character U+D");
}

const std::map<QString, HtmlTokenizer::State> kStates = {
    {"Data state", HtmlTokenizer::State::Data},          {"PLAINTEXT state", HtmlTokenizer::State::Plaintext},
    {"RCDATA state", HtmlTokenizer::State::Rcdata},      {"RAWTEXT state", HtmlTokenizer::State::Rawtext},
    {"Script data state", HtmlTokenizer::State::ScriptData},
    {"CDATA section state", HtmlTokenizer::State::CdataSection},
};

TEST(HtmlTokenizerCases, Html5libCasesGiveTheirTokens)
{
    const auto folder = vandrel::test::fixture("validator/fixtures/html5lib-tests/tokenizer");
    std::vector<std::filesystem::path> files;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".test")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    for (const auto &file : files) {
        const QByteArray bytes = QByteArray::fromStdString(vandrel::test::readBytes(file));
        const QJsonObject root = QJsonDocument::fromJson(bytes).object();
        const QJsonArray cases = root.value("tests").toArray();
        for (const QJsonValue &v : cases) {
            const QJsonObject c = v.toObject();
            if (changedSinceTheCopy(file, c.value("description").toString()))
                continue;
            const bool doubleEscaped = c.value("doubleEscaped").toBool();
            const std::u16string input = unescaped(c.value("input").toString(), doubleEscaped);
            const QJsonArray expected = expectedOf(c.value("output").toArray(), doubleEscaped);
            QJsonArray states = c.value("initialStates").toArray();
            if (states.isEmpty())
                states.append("Data state");
            for (const QJsonValue &s : states) {
                const QString description = c.value("description").toString();
                const auto state = kStates.at(s.toString());
                const QJsonArray got =
                    tokensOf(input, state, c.value("lastStartTag").toString().toStdU16String());
                EXPECT_EQ(QJsonDocument(got).toJson(QJsonDocument::Compact).toStdString(),
                          QJsonDocument(expected).toJson(QJsonDocument::Compact).toStdString())
                    << file.filename().string() << ": " << description.toStdString() << " (" << s.toString().toStdString()
                    << ")";
            }
        }
    }
}

} // namespace
