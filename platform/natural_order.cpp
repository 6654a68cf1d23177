#include "platform/natural_order.h"

#include <algorithm>
#include <numeric>

namespace {

// Compares the digit runs a[i..) and b[j..), advancing both past them; <0, 0 or >0.
int compareNumbers(const QString& a, qsizetype& i, const QString& b, qsizetype& j)
{
    // Leading zeros do not change the value.
    while (i < a.size() && a[i] == u'0' && i + 1 < a.size() && a[i + 1].isDigit())
        ++i;
    while (j < b.size() && b[j] == u'0' && j + 1 < b.size() && b[j + 1].isDigit())
        ++j;
    qsizetype ea = i, eb = j;
    while (ea < a.size() && a[ea].isDigit())
        ++ea;
    while (eb < b.size() && b[eb].isDigit())
        ++eb;
    // Without leading zeros, a longer run is a larger number; runs of one length
    // compare digit by digit.
    int result = 0;
    if (ea - i != eb - j)
        result = ea - i < eb - j ? -1 : 1;
    else
        for (qsizetype k = 0; k < ea - i && result == 0; ++k)
            if (a[i + k] != b[j + k]) result = a[i + k] < b[j + k] ? -1 : 1;
    i = ea;
    j = eb;
    return result;
}

} // namespace

bool NaturalLess(const QString& a, const QString& b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            if (const int c = compareNumbers(a, i, b, j); c != 0) return c < 0;
            continue;
        }
        const QChar ca = a[i].toCaseFolded(), cb = b[j].toCaseFolded();
        if (ca != cb) return ca < cb;
        ++i;
        ++j;
    }
    if ((i < a.size()) != (j < b.size())) return j < b.size();
    return a < b;
}

QList<qsizetype> NaturalOrder(const QStringList& names)
{
    QList<qsizetype> order(names.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype x, qsizetype y) { return NaturalLess(names[x], names[y]); });
    return order;
}
