#pragma once
// Names in the order people expect: runs of digits compared as numbers ("2_x" before
// "10_x"), letters without regard to case, so that lists read from folders come in the
// same order on every file system.

#include <QString>
#include <QStringList>

// True when `a` comes before `b`. Equal numbers with different leading zeros and names
// that differ only in case are ordered by their plain text, so the order is total.
bool NaturalLess(const QString& a, const QString& b);

// The permutation that sorts `names` with NaturalLess (stable): element i is the index
// in `names` of the i-th name in order.
QList<qsizetype> NaturalOrder(const QStringList& names);
