// ErrorStoreW: recording, accumulating and the text form.
#include "foundation/ErrorStoreW.h"

#include <gtest/gtest.h>

namespace {

std::u16string form(const ErrorStoreW &e)
{
    // The old content shows that getErrorText replaces the buffer's text rather than appending to
    // it.
    StrStoreW out(u"old text");
    e.getErrorText(out);
    return std::u16string(out.view());
}

} // namespace

TEST(ErrorStoreW, TextForms)
{
    struct Case {
        const char *name;
        int code;
        const char16_t *text; // null: no text recorded
        std::u16string expected;
    };
    // A code of 0 or above is printed before the text, a negative one is left out. Null text gives
    // the placeholder, but an empty text counts as recorded and stays empty, so code 5 reads "5:
    // ".
    const Case cases[] = {
        {"fresh", 0, nullptr, u"0: (no error text)"},
        {"negative code", -1, u"cannot read", u"cannot read"},
        {"negative code without text", -5, nullptr, u"(no error text)"},
        {"positive code", 2006040600, u"file not found", u"2006040600: file not found"},
        {"empty text", 5, u"", u"5: "},
        {"percent signs kept", 7, u"C:/100%d%s.txt", u"7: C:/100%d%s.txt"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ErrorStoreW e;
        if (c.text) {
            EXPECT_EQ(e.setError(c.code, c.text), 1);
            EXPECT_TRUE(e.isSet == (c.code != 0));
        } else {
            // The fields are set directly, because this case needs a code with no text recorded.
            e.code = c.code;
            e.isSet = c.code != 0;
        }
        EXPECT_EQ(form(e), c.expected);
    }
}

TEST(ErrorStoreW, AddErrorAccumulates)
{
    ErrorStoreW e;
    e.addError(2006040600, u"first");
    // The second call turns the earlier record into text, number included, and puts it before the
    // new message. The code becomes the latest one, so the full form shows both numbers.
    e.addError(2006040604, u"second");
    EXPECT_EQ(e.code, 2006040604);
    EXPECT_EQ(e.text->view(), u"2006040600: first; second");
    EXPECT_EQ(form(e), u"2006040604: 2006040600: first; second");

    ErrorStoreW blank;
    blank.addError(-3, nullptr);
    EXPECT_EQ(form(blank), u"(no error text)");

    ErrorStoreW combined;
    combined.addError(e);
    EXPECT_EQ(combined.code, 2006040604);
    ErrorStoreW unset;
    combined.addError(unset); // an unset record adds nothing
    EXPECT_EQ(combined.code, 2006040604);
    ErrorStoreW noText;
    noText.code = 9;
    noText.isSet = true;
    ErrorStoreW target;
    // A set record without text leaves the placeholder in the target as real text.
    target.addError(noText);
    EXPECT_EQ(target.text->view(), u"(no error text)");
}

TEST(ErrorStoreW, KeepFirstError)
{
    ErrorStoreW e(ErrorStoreW::KeepFirstError);
    e.setError(1, u"first");
    e.setError(2, u"second");
    e.addError(3, u"third");
    EXPECT_EQ(e.code, 1);
    EXPECT_EQ(form(e), u"1: first");
}

TEST(ErrorStoreW, TemplateArgumentsAreInsertedAsTheyStand)
{
    ErrorStoreW e;
    // Strings and numbers are separate argument groups, used in the order of their own markers:
    // the first %d takes 13 though a %s precedes it. Inserted text isn't scanned again, so its
    // percent signs survive.
    e.setError(4, u"can't open %s (%d), then %s (%d)", u"a%s%d.txt", u"b.txt", 13, -2);
    EXPECT_EQ(e.text->view(), u"can't open a%s%d.txt (13), then b.txt (-2)");
    // A null string is inserted as nothing, and unused numbers are ignored.
    e.setError(4, u"%s and %s", nullptr, u"x", 0, 1);
    EXPECT_EQ(e.text->view(), u" and x");
}

TEST(ErrorStoreW, Assignment)
{
    ErrorStoreW source;
    source.setError(12, u"text");
    source.text2 = new StrStoreW(u"second");
    ErrorStoreW copy;
    copy.setError(1, u"replaced");
    copy = source;
    EXPECT_EQ(copy.code, 12);
    EXPECT_TRUE(copy.isSet);
    EXPECT_EQ(copy.text->view(), u"text");
    EXPECT_EQ(copy.text2->view(), u"second");
    // Each record needs its own text object, as sharing one would tie the copy to the source's
    // lifetime.
    EXPECT_NE(copy.text, source.text);

    ErrorStoreW empty;
    // Assigning an empty record must also clear the texts copied before.
    copy = empty;
    EXPECT_EQ(copy.text, nullptr);
    EXPECT_EQ(copy.text2, nullptr);
    EXPECT_FALSE(copy.isSet);
}
