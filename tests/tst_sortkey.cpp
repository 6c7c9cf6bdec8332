// The byte sort keys of the film list order texts as the display collator
// does: for every text of one or two characters of the stored code page and
// for longer Russian and Latin titles.
#include "base/FilmModel.h"
#include "base/SortKey.h"
#include "base/Win1251.h"

#include <QTest>
#include <algorithm>
#include <random>

namespace {

int Sign(int v) {
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

// Sorts the texts by their keys and checks every neighbour with the
// collator: in order, and equal keys exactly where the collator sees equal
// texts. Returns the first text pair that disagrees, empty when none.
QString FirstDisagreement(const QStringList& texts) {
    std::vector<std::pair<QByteArray, QString>> keyed;
    keyed.reserve(size_t(texts.size()));
    for (const QString& text : texts)
        keyed.emplace_back(DisplaySortKey(text), text);
    std::sort(keyed.begin(), keyed.end());
    for (size_t i = 1; i < keyed.size(); ++i) {
        const int byKey = Sign(keyed[i - 1].first.compare(keyed[i].first));
        const int byCollator = Sign(DisplayCollator().compare(keyed[i - 1].second, keyed[i].second));
        if (byKey != byCollator)
            return keyed[i - 1].second + QStringLiteral(" | ") + keyed[i].second;
    }
    return {};
}

} // namespace

class TestSortKey : public QObject {
    Q_OBJECT

private slots:
    void keysCompareAsTheCollator_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        QTest::newRow("case is ignored") << "Брат" << "БРАТ" << 0;
        QTest::newRow("Latin case") << "Matrix" << "matrix" << 0;
        QTest::newRow("ё after е") << "елка" << "ёлка" << -1;
        QTest::newRow("prefix first") << "Брат" << "Брат 2" << -1;
        QTest::newRow("Cyrillic before Latin") << "Яблоко" << "Apple" << -1;
        QTest::newRow("digits before letters") << "9 рота" << "Амели" << -1;
        QTest::newRow("blank before letters") << "Я и ты" << "Яблоко" << -1;
    }
    void keysCompareAsTheCollator() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        QCOMPARE(Sign(DisplayCollator().compare(a, b)), order);
        QCOMPARE(Sign(DisplaySortKey(a).compare(DisplaySortKey(b))), order);
    }

    // Every character of the code page alone and before every other one.
    void everyPairOfTheCodePageAgrees() {
        QStringList texts;
        for (int a = 0; a < 256; ++a) {
            const char first = char(a);
            texts << Win1251::Decode(&first, 1);
            for (int b = 0; b < 256; ++b) {
                const char pair[2] = {char(a), char(b)};
                texts << Win1251::Decode(pair, 2);
            }
        }
        QCOMPARE(FirstDisagreement(texts), QString());
    }

    void longerTitlesAgree() {
        const QString letters =
            QStringLiteral("абвгдеёжзийклмнопрстуфхцчшщъыьэюяАБЕЁЙЯabcdeABCDE0123 -.,:!ʼ«»№");
        std::mt19937 random(11);
        QStringList texts;
        for (int i = 0; i < 20000; ++i) {
            QString text;
            for (int n = 1 + int(random() % 14); n > 0; --n)
                text += letters[qsizetype(random() % letters.size())];
            texts << text;
        }
        QCOMPARE(FirstDisagreement(texts), QString());
    }
};

QTEST_MAIN(TestSortKey)
#include "tst_sortkey.moc"
