// How a run of one style too long to measure in one go is cut into pieces.
#include "platform/LongRun.h"

#include <QByteArray>
#include <QSet>
#include <QTest>

#include <random>

using namespace vandrel;

namespace {

constexpr char kStyle = 5, kTwin = 9;

QByteArray styled(const QByteArray &text)
{
    QByteArray out(text.size(), '\0');
    longrun::write(reinterpret_cast<const unsigned char *>(text.constData()), out.data(), text.size(), kStyle, kTwin);
    return out;
}

// The pieces as the editor sees them: stretches of one style, each with its style.
QList<QByteArray> piecesOf(const QByteArray &text, const QByteArray &styles)
{
    QList<QByteArray> pieces;
    for (qsizetype i = 0; i < text.size();) {
        qsizetype j = i + 1;
        while (j < text.size() && styles[j] == styles[i])
            ++j;
        pieces << styles.mid(i, 1) + text.mid(i, j - i);
        i = j;
    }
    return pieces;
}

bool wordByte(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_';
}

QByteArray base64Text(std::mt19937 &random, qsizetype n)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < n * 3 / 4; ++i)
        bytes += static_cast<char>(random() & 0xff);
    return bytes.toBase64();
}

// Text in a script written without spaces, a full-width comma now and then:
// one stretch of word bytes however long.
QByteArray prose(std::mt19937 &random, qsizetype n)
{
    QByteArray text;
    for (int i = 0; text.size() < n; ++i) {
        const char32_t c = U'\u4e00' + char32_t(random() % 3000);
        text += QString::fromUcs4(&c, 1).toUtf8();
        if (i % 17 == 0)
            text += "\xef\xbc\x8c";
    }
    return text;
}

QByteArray hexDump(std::mt19937 &random, int words)
{
    QByteArray hex;
    for (int i = 0; i < words; ++i)
        hex += QByteArray::number(static_cast<unsigned>(random()), 16);
    return hex;
}

QList<long> chunkStarts(const QByteArray &text)
{
    QList<long> starts;
    const auto *bytes = reinterpret_cast<const unsigned char *>(text.constData());
    for (long p = 0; p < text.size(); ++p) {
        if (longrun::startsChunk(bytes, text.size(), p))
            starts << p;
    }
    return starts;
}

QByteArray minifiedScript(std::mt19937 &random, qsizetype n)
{
    const char *const words[] = {"createElement", "push", "a", "length", "x1", "caf\xc3\xa9", "_$", "getItem", "JSON"};
    const char *const between[] = {".", "(", "){", ";", "+=", ",\"", "\");", " ", "=====================================",
                                   "\xe2\x82\xac"};
    QByteArray text;
    while (text.size() < n) {
        text += words[random() % 9];
        if (random() % 4 == 0)
            text += QByteArray::number(static_cast<int>(random() % 100000));
        text += between[random() % 10];
    }
    return text;
}

} // namespace

class LongRunTest : public QObject {
    Q_OBJECT
private slots:
    // Whatever the text: no piece reaches thirty bytes (the editor remembers
    // only shorter ones), a piece starts on a character's first byte, only
    // the run's style and its twin are used, and each stretch of one kind
    // starts and ends in its own style, words in the run's, the rest in the
    // twin, so no piece runs across the edge between two stretches.
    void piecesAreShortWholeAndKeepToTheirStretch_data()
    {
        QTest::addColumn<QByteArray>("text");
        std::mt19937 random(17);
        QTest::newRow("minified script") << minifiedScript(random, 20000);
        QTest::newRow("base64") << base64Text(random, 20000);
        QTest::newRow("hex") << hexDump(random, 5000);
        QTest::newRow("text beyond ASCII") << QByteArray("\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82, \xe4\xb8\x96\xe7\x95\x8c! ").repeated(400);
        QTest::newRow("one long word") << QByteArray("a").repeated(1000) + "B" + QByteArray("c").repeated(100);
        QTest::newRow("one character") << QByteArray("q");
    }
    void piecesAreShortWholeAndKeepToTheirStretch()
    {
        QFETCH(QByteArray, text);
        const QByteArray styles = styled(text);
        qsizetype run = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            QVERIFY(styles[i] == kStyle || styles[i] == kTwin);
            const bool edge = i == 0 || wordByte(text[i]) != wordByte(text[i - 1]);
            if (edge || i + 1 == text.size() || wordByte(text[i + 1]) != wordByte(text[i]))
                QVERIFY2(styles[i] == (wordByte(text[i]) ? kStyle : kTwin), qPrintable(QStringLiteral("byte %1").arg(i)));
            run = i > 0 && styles[i] == styles[i - 1] ? run + 1 : 1;
            QVERIFY2(run < 30, qPrintable(QStringLiteral("a piece of 30 bytes ends at byte %1").arg(i)));
            if (run == 1)
                QVERIFY2((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80, qPrintable(QStringLiteral("byte %1").arg(i)));
        }
    }

    // Encoded data holds words that never recur; cut into pairs of
    // characters it comes down to a few thousand different pieces, which
    // the editor's table of widths holds, however long the data. So does
    // text in a script written without spaces, cut into its characters.
    // Names in a script are cut where their words meet, a short name of
    // capitals and digits as data.
    void dataAndTextWithoutSpacesComeDownToRecurringPieces()
    {
        std::mt19937 random(3);
        const QByteArray data = base64Text(random, 400000);
        const QList<QByteArray> pieces = piecesOf(data, styled(data));
        const QSet<QByteArray> different(pieces.begin(), pieces.end());
        // 64 characters in pairs, in two styles, and what ends a stretch
        QVERIFY2(different.size() < 2 * 64 * 64 + 600, qPrintable(QString::number(different.size())));
        QVERIFY(pieces.size() > data.size() / 3);

        // text in a script written without spaces: its characters recur
        const QByteArray text = prose(random, 300000);
        const QList<QByteArray> characters = piecesOf(text, styled(text));
        const QSet<QByteArray> differentCharacters(characters.begin(), characters.end());
        // (and a chunk that is to end in the twin but holds an odd number of
        // characters ends in a pair of them)
        QVERIFY2(differentCharacters.size() <= 2 * 3001 + chunkStarts(text).size(),
                 qPrintable(QString::number(differentCharacters.size())));

        const QByteArray script = "var JSON2=x.createElement(\"p\").getItem(42);";
        QList<QByteArray> words;
        for (const QByteArray &p : piecesOf(script, styled(script)))
            words << p.mid(1);
        // a word of two pieces takes a third, so that it ends in the style it starts in
        QCOMPARE(words, (QList<QByteArray>{"var", " ", "JS", "ON", "2", "=", "x", ".", "create", "E", "lement", "(\"",
                                           "p", "\").", "get", "I", "tem", "(", "42", ");"}));
    }

    // After any edit, writing the stretches around it gives the styles
    // writing the whole run gives, so the rest of the run keeps its styles.
    void stylesAfterAnEditAreThoseOfAFreshWrite_data()
    {
        QTest::addColumn<QByteArray>("text");
        std::mt19937 random(5);
        QTest::newRow("minified script") << minifiedScript(random, 6000);
        QTest::newRow("base64") << base64Text(random, 6000);
        QTest::newRow("script and data") << minifiedScript(random, 3000) + "\"data:image/png;base64," + base64Text(random, 3000) + "\";";
        QTest::newRow("text without spaces") << QByteArray("\xe4\xb8\x96\xe7\x95\x8c\xe4\xbd\xa0\xe5\xa5\xbd\xef\xbc\x8c").repeated(300) + "<b>x</b>";
        // stretches long enough to be written in chunks
        QTest::newRow("prose in chunks") << prose(random, 60000) + "<b>x</b>" + prose(random, 3000);
        QTest::newRow("hex in chunks") << hexDump(random, 8000);
    }
    void stylesAfterAnEditAreThoseOfAFreshWrite()
    {
        QFETCH(QByteArray, text);
        QByteArray styles = styled(text);
        // removes `removed` bytes at `at` and puts `typed` there, writes the
        // window again and compares with a fresh write
        auto edit = [&](qsizetype at, qsizetype removed, const QByteArray &typed) {
            removed = std::min(removed, text.size() - at);
            text.remove(at, removed).insert(at, typed);
            styles.remove(at, removed).insert(at, QByteArray(typed.size(), '\0'));
            const auto *bytes = reinterpret_cast<const unsigned char *>(text.constData());
            const long inserted = typed.size();
            const longrun::Window window = longrun::editWindow(bytes, text.size(), at, inserted);
            const long end = longrun::writeWindow(bytes, styles.data(), text.size(), kStyle, kTwin, window);
            return window.from <= at && window.to >= at + inserted && end >= window.to && styles == styled(text);
        };
        std::mt19937 random(11);
        const char alphabet[] = "aZ9_.(\" \xc3\xa9+/=";
        for (int round = 0; round < 400; ++round) {
            const QString where = QStringLiteral("round %1").arg(round);
            const QList<long> starts = round % 2 ? chunkStarts(text) : QList<long>();
            if (!starts.isEmpty()) {
                // a byte between words just before where a chunk starts: the
                // chunk start goes, and comes back when the byte goes
                const qsizetype at = starts[random() % starts.size()] - 1 - random() % longrun::kChunkDepth;
                QVERIFY2(edit(at, 0, "."), qPrintable(where));
                QVERIFY2(edit(at, 1, {}), qPrintable(where));
                continue;
            }
            const qsizetype at = random() % (text.size() + 1);
            QByteArray typed;
            if (random() % 2) {
                for (int k = 1 + random() % 3; k > 0; --k) {
                    const int c = random() % (sizeof alphabet - 1);
                    // a character beyond ASCII goes in whole
                    typed += alphabet[c] == '\xc3' ? QByteArray("\xc3\xa9") : QByteArray(1, alphabet[c] == '\xa9' ? 'q' : alphabet[c]);
                }
            }
            QVERIFY2(edit(at, typed.isEmpty() ? 1 + random() % 3 : 0, typed), qPrintable(where));
        }
    }

    // An edit deep in a stretch of a megabyte restyles the chunks around it
    // (some kilobytes), not the stretch, and the chunks come at about the
    // rate meant: their spacing is what an edit costs.
    void anEditInALongStretchRestylesTheChunksAroundIt_data()
    {
        QTest::addColumn<QByteArray>("text");
        std::mt19937 random(23);
        QTest::newRow("prose") << prose(random, 1 << 20);
        QTest::newRow("hex") << hexDump(random, (1 << 20) / 8);
    }
    void anEditInALongStretchRestylesTheChunksAroundIt()
    {
        QFETCH(QByteArray, text);
        const QList<long> starts = chunkStarts(text);
        // one place in 4096 qualifies; in prose only the first byte of a
        // character can start a chunk
        QVERIFY2(starts.size() > text.size() / 16384 && starts.size() < text.size() / 2048,
                 qPrintable(QString::number(starts.size())));
        std::mt19937 random(29);
        QByteArray styles = styled(text);
        for (int round = 0; round < 20; ++round) {
            const qsizetype at = text.size() / 4 + random() % (text.size() / 2);
            text.insert(at, "\xe4\xb8\x96");
            styles.insert(at, QByteArray(3, '\0'));
            const auto *bytes = reinterpret_cast<const unsigned char *>(text.constData());
            const longrun::Window window = longrun::editWindow(bytes, text.size(), at, 3);
            QVERIFY2(window.to - window.from < 131072, qPrintable(QStringLiteral("%1 bytes").arg(window.to - window.from)));
            longrun::writeWindow(bytes, styles.data(), text.size(), kStyle, kTwin, window);
            QVERIFY(styles == styled(text));
        }
    }
};

QTEST_APPLESS_MAIN(LongRunTest)
#include "long_run_test.moc"
