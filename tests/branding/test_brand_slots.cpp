/*
 * Checks how the raw bytes of a branding slot become text, and which texts may be opened as a web
 * link. Slots built by hand go through BrandSlotValue; the program's own slots, read with
 * ReadBrandSlot, and a list of literal strings go through WebLinkTarget, which must give an empty
 * URL for anything that is not a web address with a host. Qt Test runs a test method once for each
 * row of the method with the same name and "_data" at the end.
 */
#include "branding/brand_slots.h"
#include "common/web_address.h"
#include "tests/support/widget_test_main.h"

using namespace quorlin;

namespace {

// "XITEM1" followed by the value and then `fill` up to 86 bytes.
QByteArray Slot(const QByteArray &value, char fill = ' ')
{
    // A value over 80 bytes is not cut, so the slot then grows past 86 bytes. "Value" makes 6 + 5
    // bytes and gets 75 fill bytes.
    QByteArray slot = QByteArrayLiteral("XITEM1") + value;
    if (slot.size() < 86)
        slot.append(86 - slot.size(), fill);
    return slot;
}

} // namespace

class TestBrandSlots : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void brandSlotValue_data()
    {
        QTest::addColumn<QByteArray>("slot");
        QTest::addColumn<QString>("value");

        // 1 + 78 + 1 = 80 characters leave no fill byte, so the value has to end with the slot and
        // not at a blank.
        const QByteArray full = "A" + QByteArray(78, 'b') + "Z";
        QTest::newRow("all 80 characters used") << Slot(full) << QString::fromLatin1(full);
        QTest::newRow("inner spaces kept") << Slot("Two  words   apart") << QStringLiteral("Two  words   apart");
        QTest::newRow("leading blanks and controls dropped")
            << Slot(QByteArray("  \t\x01\x1f", 5) + "Value") << QStringLiteral("Value");
        QTest::newRow("trailing line break dropped") << Slot("Value\r\n") << QStringLiteral("Value");
        QTest::newRow("zero bytes instead of spaces") << Slot("Value", '\0') << QStringLiteral("Value");
        // The explicit length keeps the zero byte, at which a plain literal would end.
        QTest::newRow("zero byte inside kept as it is")
            << Slot(QByteArray("a\0b", 3)) << QString::fromLatin1("a\0b", 3);
        QTest::newRow("all blank") << Slot(QByteArray()) << QString();
        QTest::newRow("all zero bytes") << Slot(QByteArray(), '\0') << QString();
        QTest::newRow("marker is not looked at")
            << QByteArray("Qqqqqq") + Slot("Value").mid(6) << QStringLiteral("Value");
        QTest::newRow("shorter than a marker") << QByteArray("XITEM") << QString();
        // 300 characters go in and 255 come out, so the reader must have a limit even for input
        // longer than a slot.
        QTest::newRow("at most 255 characters")
            << QByteArray("XITEM1") + QByteArray(300, 'a') << QString(255, QLatin1Char('a'));
        // Bytes above 127 are text, not blanks, also where char is signed.
        QTest::newRow("accented text at both ends") << Slot("\xC3\xA9t\xC3\xA9") << QStringLiteral("\u00E9t\u00E9");
    }

    void brandSlotValue()
    {
        QFETCH(QByteArray, slot);
        QFETCH(QString, value);
        QCOMPARE(BrandSlotValue(slot), value);
    }

    // The defaults ship in every unbranded copy: addresses must be web addresses on reserved hosts.
    void defaultSlots_data()
    {
        QTest::addColumn<BrandSlot>("slot");
        QTest::addColumn<bool>("address");
        QTest::newRow("link1") << BrandSlot::Link1 << true;
        QTest::newRow("link2") << BrandSlot::Link2 << true;
        QTest::newRow("link3") << BrandSlot::Link3 << true;
        QTest::newRow("link4") << BrandSlot::Link4 << true;
        QTest::newRow("link5") << BrandSlot::Link5 << true;
        QTest::newRow("link6") << BrandSlot::Link6 << true;
        QTest::newRow("item1") << BrandSlot::Item1 << false;
        QTest::newRow("item2") << BrandSlot::Item2 << false;
        QTest::newRow("item3") << BrandSlot::Item3 << false;
        QTest::newRow("item4") << BrandSlot::Item4 << false;
    }

    void defaultSlots()
    {
        QFETCH(BrandSlot, slot);
        QFETCH(bool, address);
        const QString value = ReadBrandSlot(slot);
        QVERIFY(!value.isEmpty());
        // Below 80 bytes at least one blank stays behind the default; VerifySlotsOnce in the
        // tool's test expects that blank in the last byte.
        QVERIFY(value.toUtf8().size() < 80);
        const QUrl url = WebLinkTarget(value);
        // This works both ways: a link must give a URL, and an item must not pass as one.
        QCOMPARE(!url.isEmpty(), address);
        if (address)
            QVERIFY2(url.host().endsWith(QLatin1String(".example")), qPrintable(value));
    }

    void sponsorHomeIsSchemeAndHostOnly()
    {
        const QUrl url = WebLinkTarget(ReadBrandSlot(BrandSlot::Link5));
        QVERIFY(!url.isEmpty());
        // Even a single slash after the host would make the path "/" and fail.
        QCOMPARE(url.path(), QString());
        QVERIFY(!url.hasQuery());
    }

    void brandLinkTarget_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("opened");
        const QString tracked = QStringLiteral("https://shop.sponsor.example/go?offer=A1&partner=7&next=%2Fx");
        QTest::newRow("web address as it is") << tracked << tracked;
        QTest::newRow("plain http") << QStringLiteral("http://sponsor.example")
                                    << QStringLiteral("http://sponsor.example");
        QTest::newRow("blank") << QString() << QString();
        QTest::newRow("spaces") << QStringLiteral("   ") << QString();
        QTest::newRow("local file") << QStringLiteral("file:///usr/bin/xterm") << QString();
        QTest::newRow("bare path") << QStringLiteral("/usr/bin/xterm") << QString();
        QTest::newRow("program name") << QStringLiteral("xterm") << QString();
        QTest::newRow("script") << QStringLiteral("javascript:alert(1)") << QString();
        QTest::newRow("other scheme") << QStringLiteral("smb://files.example/share") << QString();
        // Three slashes leave the host empty, so the right scheme alone is not enough.
        QTest::newRow("web scheme without host") << QStringLiteral("https:///etc/passwd") << QString();
    }

    void brandLinkTarget()
    {
        QFETCH(QString, value);
        QFETCH(QString, opened);
        // An empty QUrl turns into an empty string, which is what the refused rows expect.
        QCOMPARE(WebLinkTarget(value).toString(QUrl::FullyEncoded), opened);
    }
};

QUORLIN_WIDGET_TEST_MAIN(TestBrandSlots)
#include "test_brand_slots.moc"
